// The music a player hears, measured on the mixer's output of the real game
// (the program folder the build assembles, headless, the sound mixed on the
// virtual clock): the menu's tune goes on for as long as the menu shows, the
// stage map and the level list start it when they come after a level, and a
// level goes on with its own music after each kind of mini-game, and the
// story's ending has music under its pages. Each stretch
// listened to is longer than any of the game's tracks, so a track that plays
// once and stops is heard stopping. The mixed sound never clips, and no loop
// point clicks.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/game/app/TheEnding.h"
#include "tests/support/AudioLevels.h"


#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace musicinplay {
namespace {

using campaign::Campaign;
using campaign::CampaignPlayer;

// Longer than the longest of the game's tracks (the puzzle's, 28.8 s).
constexpr int kListenMs = 36000;
// A music that starts fades in over two seconds; its first second is quiet.
constexpr int kFadeInMs = 2000;
// The mixer's output kept: more than a minute.
constexpr int kKeptSeconds = 75;

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

// What came out of the mixer over a stretch of play.
struct Heard {
    std::vector<int16_t> samples; // from the stretch's start
    int longestQuietMs = 0;       // after the first fade-in
    int audibleMs = 0;
    double levelDb = -200.0;
    double peakDb = -200.0;
    size_t clipped = 0;

    std::string Describe() const
    {
        char text[160];
        std::snprintf(text, sizeof text, "%.1f s heard of %.1f s, longest silence %.1f s, level %.1f dBFS, peak %.1f dBFS",
                      audibleMs / 1000.0, static_cast<double>(audiolevels::Frames(samples)) / audiolevels::kRate,
                      longestQuietMs / 1000.0, levelDb, peakDb);
        return text;
    }
};

// Runs the game for ms of its clock and measures what it played.
Heard Listen(Campaign& c, int ms)
{
    c.mEnv.mHost.ClearAudioOutput();
    c.RunFor(static_cast<uint32_t>(ms));
    Heard heard;
    heard.samples = c.mEnv.mHost.AudioOutput();
    const std::vector<int16_t> settled =
        audiolevels::Slice(heard.samples, audiolevels::kRate * kFadeInMs / 1000, audiolevels::Frames(heard.samples));
    heard.longestQuietMs = audiolevels::LongestQuietMs(settled);
    heard.audibleMs = audiolevels::AudibleMs(heard.samples);
    heard.levelDb = audiolevels::LevelDb(settled);
    heard.peakDb = audiolevels::PeakDb(heard.samples);
    heard.clipped = audiolevels::ClippedSamples(heard.samples);
    return heard;
}

// Music all through (past its fade-in), and none of it cut off at the top.
void ExpectMusicThroughout(const Heard& heard, const std::string& where)
{
    std::printf("Music: %s: %s\n", where.c_str(), heard.Describe().c_str());
    std::fflush(stdout);
    EXPECT_LT(heard.longestQuietMs, 1000) << where << ": the music stops (" << heard.Describe() << ")";
    EXPECT_LT(heard.peakDb, -1.0) << where << ": " << heard.Describe();
    EXPECT_EQ(heard.clipped, 0u) << where << ": " << heard.Describe();
}

// Presses the key left of "1" once, when the board's developer keys are off.
void BoardKeysOn(Campaign& c)
{
    if (!c.Board().Developer().On())
        c.PressKey(SDLK_BACKQUOTE);
    ASSERT_TRUE(c.Board().Developer().On());
}

TEST(MusicInPlay, TheMenuTunePlaysOnForAMinuteWithoutASeam)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Ann", kKeptSeconds);
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    const Heard heard = Listen(c, 60000);
    ExpectMusicThroughout(heard, "the menu for a minute");

    // The tune comes round at least twice in the minute. Its loop point is
    // no louder a step than the tune's own: the largest jump between two
    // neighbouring samples over the minute is that of one pass through it.
    const size_t pass = audiolevels::kRate * 24;
    const size_t firstPass = audiolevels::kRate * kFadeInMs / 1000 + pass;
    ASSERT_GT(audiolevels::Frames(heard.samples), firstPass + pass);
    const int ownStep = audiolevels::LargestStep(
        audiolevels::Slice(heard.samples, audiolevels::kRate * kFadeInMs / 1000, firstPass));
    const int step = audiolevels::LargestStep(
        audiolevels::Slice(heard.samples, audiolevels::kRate * kFadeInMs / 1000, audiolevels::Frames(heard.samples)));
    std::printf("Music: the menu's largest step %d over the minute, %d within one pass\n", step, ownStep);
    EXPECT_LE(step, ownStep + ownStep / 4) << "a click where the tune comes round";
}

TEST(MusicInPlay, TheMapAndTheLevelListStartTheMenuTuneAfterALevel)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Ann", kKeptSeconds);
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    ExpectMusicThroughout(Listen(c, kListenMs), "the map after the comic");

    // A level, left for the map by the board's developer key (the next
    // stage): the board fades its music out as it goes.
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ASSERT_TRUE(player.WaitForScreen("board"));
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    ExpectMusicThroughout(Listen(c, 5000), "the board");
    ASSERT_NO_FATAL_FAILURE(BoardKeysOn(c));
    c.PressKey(SDLK_PAGEDOWN);
    ASSERT_TRUE(player.WaitForScreen("map"));
    ExpectMusicThroughout(Listen(c, kListenMs), "the map after a level");

    // The level list after a level of the simple mode, finished by the
    // board's developer key (Delete) and the tally's OK.
    player.ClickOnScreen("map", MapWidget_t::kBack, "Back");
    player.ClickOnScreen("menu", MainScreen::kSimple, "Levels");
    ASSERT_TRUE(player.WaitForScreen("list"));
    player.ClickOnScreen("list", SimpleWidget_t::kPlay, "Play");
    ASSERT_TRUE(player.WaitForScreen("board"));
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    ASSERT_NO_FATAL_FAILURE(BoardKeysOn(c));
    c.PressKey(SDLK_DELETE);
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog); }, 0, "the tally's Ok");
    ASSERT_TRUE(player.WaitForScreen("list"));
    ExpectMusicThroughout(Listen(c, kListenMs), "the level list after a level");
}

// The level goes on with its music after each kind of game the board hosts,
// solved by its auto-player.
TEST(MusicInPlay, ALevelHasItsMusicAfterEachKindOfMiniGame)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Ann", kKeptSeconds);
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());

    const struct {
        int id;
        const char* kind;
    } games[] = {
        {0, "the swap puzzle"}, {2, "the sliding puzzle"}, {12, "the memory game"},
        {9, "the jewel game"},  {11, "a hidden-object room"}, {4, "the great tree"},
    };
    for (const auto& game : games) {
        SCOPED_TRACE(game.kind);
        c.Board().HostMiniGame(game.id);
        ASSERT_TRUE(c.Board().HostingMiniGame()) << game.kind << " is not hosted";
        ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
        ExpectMusicThroughout(Listen(c, kListenMs), std::string("the level after ") + game.kind);
    }
    // Every track was read at the start: the songs that follow one another
    // in play, and the level's music coming back after a game, read none.
    c.ExpectNoFileReadInPlay();
}

// On a machine too busy to give the thread behind the menu a turn, the
// board's tracks are not kept yet when the level starts: the level keeps
// them in its loading update, so that neither its next song nor its music
// coming back after a mini-game reads a file in play.
TEST(MusicInPlay, ALevelStartedBeforeItsTracksAreKeptReadsNoTrackInPlay)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Ann", kKeptSeconds);
    CampaignPlayer player(c);
    c.mOnTitle = [](Campaign& run) { run.mApp->HoldLateMusic(); };
    ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());

    // The swap puzzle plays its own tune; the level's comes back after it
    // and goes on to its next song.
    c.Board().HostMiniGame(0);
    ASSERT_TRUE(c.Board().HostingMiniGame());
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    ExpectMusicThroughout(Listen(c, kListenMs), "the level after the swap puzzle, its tracks kept at its start");
    c.ExpectNoFileReadInPlay();
}

} // namespace
// The board's music fades out with the last level; the game-over pages
// that follow have music of their own for as long as they show (the
// player reads them, and waits on the last one).
TEST(MusicInPlay, TheEndingsPagesHaveMusicUnderThem)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    Campaign c("Ann", kKeptSeconds);
    CampaignPlayer player(c);
    ASSERT_NO_FATAL_FAILURE(theending::PlayToTheEnding(c, player, 5000));
    ExpectMusicThroughout(Listen(c, kListenMs), "the ending's pages");
    EXPECT_EQ(c.Screen(), "gameover") << "the pages left by themselves";
}

} // namespace musicinplay
