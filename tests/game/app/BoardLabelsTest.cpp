// The board's labels in the real game run headless from a first start: on
// every way a player comes to a level (Play on the map, the tally's OK to
// the next level, Replay from the in-game menu and from the lost level,
// Another Level, the level list, a saved level resumed, after a mini-game,
// after the stage's story, the developer's level keys), the level's name
// pop-up comes, and once the tiles are in the top frame reads the level's
// name and its game type and the frames' other labels show at full
// strength, in the frame the player gets.
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/TextLooks.h"

#include "framework/widgets/HyperlinkWidget.h"
#include "game/base/TextTable.h"
#include "game/catalogs/StageList.h"
#include "game/screens/MainScreen.h"
#include "game/screens/SimpleWidget.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "platform/codecs/ImageCodecs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace boardlabelstest {

namespace {

bool ProgramFolderBuilt() { return std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/termins.txt"); }

constexpr int kAwayX = 1000, kAwayY = 400;


bool WritePng(const platform::HeadlessFrame& frame, const std::string& path)
{
    std::vector<uint32_t> pixels(frame.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = frame.pixels[i] | 0xFF000000u;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = platform::EncodePng(file, pixels.data(), frame.width, frame.height);
    return std::fclose(file) == 0 && written;
}

// The share of the box of the label's letters (where its words are written,
// as it aligns them) whose pixels come within a small step of the label's
// own colour: its letters, as drawn in the frame. The letters' box and not
// the label's whole box, so that a short word in a wide box counts as well
// as a long one, and an ornament of a like colour beside the words counts
// for nothing.
double InkShare(const platform::HeadlessFrame& frame, Korvo::HyperlinkWidget& label)
{
    const Korvo::Color colour = label.mColor;
    const testsupport::Box box = textlooks::TextBox(label);
    int ink = 0, all = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            ++all;
            const uint32_t p = frame.At(x, y);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            ink += std::abs(r - colour.mRed) + std::abs(g - colour.mGreen) + std::abs(b - colour.mBlue) < 40;
        }
    return all > 0 ? static_cast<double>(ink) / all : 0.0;
}

class BoardLabels : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!ProgramFolderBuilt())
            GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
        std::filesystem::create_directories(mPictures);
    }

    // A first start, a new adventure, the first level in play.
    void ToBoard()
    {
        ASSERT_NO_FATAL_FAILURE(player.FirstStartToTheFirstLevel());
    }
    BoardWidjet_t& Board() { return c.Board(); }
    void DeveloperKeysOn()
    {
        if (!Board().Developer().On())
            c.PressKey(SDLK_BACKQUOTE);
        ASSERT_TRUE(Board().Developer().On());
    }

    // The developer's Delete completes the level; the tally's OK then
    // leads on.
    void CompleteLevel()
    {
        ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
        c.PressKey(SDLK_DELETE);
        c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog); }, 0, "the tally's OK");
    }
    // A key with Ctrl held.
    void WithCtrl(SDL_Keycode key)
    {
        SDL_Event down = campaign::Key(true, SDLK_LCTRL);
        down.key.keysym.mod = KMOD_LCTRL;
        c.mEnv.mHost.QueueSdlEvent(down);
        SDL_Event press = campaign::Key(true, key), release = campaign::Key(false, key);
        press.key.keysym.mod = release.key.keysym.mod = KMOD_LCTRL;
        c.mEnv.mHost.QueueSdlEvent(press);
        c.mEnv.mHost.QueueSdlEvent(release);
        // Ctrl comes up once the key has been heard.
        c.RunFor(200);
        c.mEnv.mHost.QueueSdlEvent(campaign::Key(false, SDLK_LCTRL));
        c.NextFrame();
    }
    // The keypad's key of the game's id (0 to 9), Num Lock on, hosts it.
    void HostGame(int id)
    {
        const SDL_Keycode pad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                   SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
        for (bool down : {true, false}) {
            SDL_Event e = campaign::Key(down, pad[id]);
            e.key.keysym.mod = KMOD_NUM;
            c.mEnv.mHost.QueueSdlEvent(e);
        }
        c.NextFrame();
        ASSERT_TRUE(c.RunUntil([&] { return Board().GetBoardState() == BoardWidjet_t::kMiniGame; }, 30000));
    }

    // The level came in as every level does: its name's pop-up showed, then
    // the tiles, and four seconds into play the top frame reads the level's
    // name and game type, and every label of the frames is at full strength
    // in the frame presented.
    void ExpectLabelsShown(const std::string& how, bool sawName)
    {
        SCOPED_TRACE(how);
        EXPECT_TRUE(sawName) << "the level's name never came";
        ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(4000);
        player.DismissTip();
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(200);
        c.NextFrame();
        const platform::HeadlessFrame frame = c.mEnv.mHost.LastFrame();
        WritePng(frame, mPictures + "/" + how + ".png");
        BoardWidjet_t& board = Board();
        const char* const names[] = {"GameTypeLbl", "LevelNameLbl", "TimeLbl", "MatchesLbl",
                                     "TimeLblCap", "ShowFree1Lbl", "ShowFree2Lbl", "TilesRemainingLbl"};
        ASSERT_EQ(board.Frames().FadeGroup().size(), std::size(names));
        for (size_t i = 0; i < board.Frames().FadeGroup().size(); ++i) {
            ASSERT_NE(board.Frames().FadeGroup()[i], nullptr) << names[i];
            EXPECT_EQ(board.Frames().FadeGroup()[i]->mAlpha, 255.0f) << names[i];
        }
        ASSERT_NE(board.Level().PlayedLevel(), nullptr);
        EXPECT_EQ(board.UIWidget<Korvo::HyperlinkWidget>("LevelNameLbl")->mLabel, GetText(board.Level().PlayedLevel()->mName));
        const char* const types[] = {"GameUsual", "GameSwapColl", "GameOneColl"};
        EXPECT_EQ(board.UIWidget<Korvo::HyperlinkWidget>("GameTypeLbl")->mLabel, GetText(types[board.Level().GameType()]));
        EXPECT_GT(InkShare(frame, *board.UIWidget<Korvo::HyperlinkWidget>("LevelNameLbl")), 0.02) << "the level's name does not show";
        EXPECT_GT(InkShare(frame, *board.UIWidget<Korvo::HyperlinkWidget>("GameTypeLbl")), 0.02) << "the game type does not show";
    }

    // Runs until the level's name pop-up shows (true), through the story
    // and the mini-game that come before it; false when it has not come
    // within a minute of the game's time.
    bool LevelNameComes()
    {
        return c.RunUntil(
            [&] {
                player.DismissTip();
                player.PlayHostedMiniGame();
                return c.Dialog(BoardConstants::kLevelNameDialog) != nullptr;
            },
            60000);
    }

    // Where the test keeps the frames it looked at: its working folder, as
    // it was before the game's environment took another.
    std::string mPictures = std::filesystem::absolute("board_labels_pictures").string();
    campaign::Campaign c{"Ann"};
    campaign::CampaignPlayer player{c};
};

// The first level of the adventure, after its stage's story.
TEST_F(BoardLabels, PlayOnTheMapAfterTheStagesStory)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    const bool sawName = LevelNameComes();
    EXPECT_EQ(player.mStories, 1) << "the first level comes after the stage's story";
    ExpectLabelsShown("play-on-the-map", sawName);
}

// The tally's OK to the next level, and on to the level whose mini-game
// comes first (solved).
TEST_F(BoardLabels, TheTallysOkToTheNextLevelAndAfterAMiniGame)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const Stage* stage = gStagesAdventure->GetStage(0);
    ASSERT_NE(stage, nullptr);
    bool afterGame = false;
    for (int level = 1; level < stage->GetLevelCount(0) && !afterGame; ++level) {
        ASSERT_NO_FATAL_FAILURE(CompleteLevel());
        const int games = player.mMiniGamesSolved;
        const bool sawName = LevelNameComes();
        ASSERT_EQ(Board().Level().LevelPosition(), level);
        afterGame = player.mMiniGamesSolved > games;
        ExpectLabelsShown(afterGame ? "after-a-mini-game" : "the-tallys-ok-" + std::to_string(level + 1), sawName);
    }
    EXPECT_TRUE(afterGame) << "no level of the first stage came after a mini-game";
}

TEST_F(BoardLabels, ReplayFromTheInGameMenu)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    c.PressKey(SDLK_ESCAPE);
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kReplay, "Replay");
    ExpectLabelsShown("replay-from-the-menu", LevelNameComes());
}

TEST_F(BoardLabels, ReplayAndAnotherLevelFromTheLostLevel)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
    for (int answer : {BoardConstants::kLoseReplay, BoardConstants::kLoseNewBoard}) {
        // The developer's End loses the level.
        c.PressKey(SDLK_END);
        c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLoseDialog); }, answer, "the lost level's answer");
        ExpectLabelsShown(answer == BoardConstants::kLoseReplay ? "replay-the-lost-level" : "another-level",
                          LevelNameComes());
    }
}

TEST_F(BoardLabels, TheLevelList)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    player.ClickOnScreen("menu", MainScreen::kSimple, "Levels");
    ASSERT_TRUE(player.WaitForScreen("list"));
    c.Click(c.mApp->Screen<ScreenRole::SimpleList>()->Card(0));
    player.ClickOnScreen("list", SimpleWidget_t::kPlay, "Play");
    ExpectLabelsShown("the-level-list", LevelNameComes());
}

TEST_F(BoardLabels, ASavedLevelResumed)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    for (int pairs = 0; pairs < 3; ++pairs)
        ASSERT_NO_FATAL_FAILURE(player.TakeOnePair());
    c.RunFor(500);
    c.Quit();
    ASSERT_NO_FATAL_FAILURE(c.Start());
    player.ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
    c.ClickButton([&] { return c.ShownPopup(MainScreen::kSelectGameDialogId); }, MainScreen::kContinueButton,
                  "Continue");
    ExpectLabelsShown("a-saved-level-resumed", LevelNameComes());
}

// The developer's "3", Ctrl+"2", F5 and Page Down (then Play on the map).
TEST_F(BoardLabels, TheDevelopersLevelKeys)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
    c.PressKey(SDLK_3);
    ExpectLabelsShown("developer-key-3", LevelNameComes());
    c.PressKey(SDLK_F5);
    ExpectLabelsShown("developer-key-f5", LevelNameComes());
    WithCtrl(SDLK_2);
    EXPECT_EQ(Board().Level().StageIndex(), 1);
    ExpectLabelsShown("developer-key-ctrl-2", LevelNameComes());
    c.PressKey(SDLK_PAGEDOWN);
    ASSERT_TRUE(player.WaitForScreen("map"));
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ExpectLabelsShown("developer-key-page-down", LevelNameComes());
}

// A level the developer's keys start over a hosted game: the frames the
// game faded away come back with the level.
TEST_F(BoardLabels, ALevelStartedOverAHostedGame)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
    ASSERT_NO_FATAL_FAILURE(HostGame(0));
    c.RunFor(1000);
    c.PressKey(SDLK_3);
    ExpectLabelsShown("a-level-over-a-game", LevelNameComes());
    EXPECT_EQ(Board().Frames().Top().alpha, 255.0f);
    EXPECT_EQ(Board().Frames().Bottom().alpha, 255.0f);
}

} // namespace

} // namespace boardlabelstest
