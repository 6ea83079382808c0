// The music players: the silent base, the two library-backed players driven
// through fake libraries, their fade model, and the loaders of the libraries
// with the way a missing library or entry point ends the program.
#include "audio/BassMusicInterface.h"
#include "audio/DSoundManager.h"
#include "audio/FModMusicInterface.h"
#include "audio/MusicInterface.h"
#include "audio/MusicLibraryLoaders.h"
#include "platform/window/MessageBox.h"
#include "platform/system/Modules.h"
#include "platform/system/Process.h"
#include "tests/audio/FakeMusicLibraries.h"
#include "tests/support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Korvo;
using namespace soundtest;
using fakelibs::Bass;
using fakelibs::FMod;

// Runs `body` with boxes and exits captured; answers the exit code (-1 when
// the program was not ended) and the boxes shown.
int RunCapturingExit(const std::function<void()>& body, std::vector<platform::MessageBoxRequest>& boxes)
{
    // Both handlers are swapped for the length of one call. The box handler holds `boxes` by
    // reference, so it has to be taken out again before the caller's vector goes away.
    auto oldBox = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& b) { boxes.push_back(b); });
    // Throwing is what makes the exit stick: control leaves the code that asked to end the program
    // instead of returning into it, and the catch below picks up the code.
    auto oldExit = platform::SetExitHandler([](int code) { throw ExitCalled{code}; });
    int code = -1;
    try {
        body();
    } catch (const ExitCalled& e) {
        code = e.code;
    }
    platform::SetExitHandler(oldExit);
    platform::SetMessageBoxHandler(oldBox);
    return code;
}

TEST(SilentMusicTest, DoesNothingAndAnswersFalse)
{
    MusicInterface music;
    EXPECT_FALSE(music.LoadMusic(1, "song.mod"));
    music.PlayMusic(1, 0, false);
    music.FadeIn(1, -1, 0.1, false);
    music.SetVolume(0.5);
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));
    music.StopAllMusic();
    music.UnloadAllMusic();
}

// --- Loaders -------------------------------------------------------------------------------------

TEST(MusicLibraryLoaderTest, AMissingLibraryEndsTheProgramWithAFailureCode)
{
    // The first flag stands for "fmod.dll" and the second for "bass.dll", as the two fixtures
    // further down show. With both false, neither library can be found.
    fakelibs::ScopedFakeLibraries libs(false, false);
    const struct {
        std::function<void()> load;
        const char* text;
    } cases[] = {
        {[] { BassMusicInterface music(FakeWindow()); }, "Can't find bass.dll."},
        {[] { FModMusicInterface music(FakeWindow()); }, "Can't find fmod.dll."},
        {[] { LoadFModDll(); }, "Can't find fmod.dll."},
    };
    for (const auto& c : cases) {
        std::vector<platform::MessageBoxRequest> boxes;
        const int code = RunCapturingExit(c.load, boxes);
        EXPECT_EQ(code, kMissingLibraryExitCode) << c.text;
        EXPECT_NE(code, 0);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.text);
        EXPECT_EQ(boxes[0].caption, "Error");
        EXPECT_EQ(boxes[0].icon, platform::MessageBoxIcon::Error);
        // The exit is thrown out of a constructor in the first two cases, and C++ runs no
        // destructor for an object whose constructor threw. Nobody gives the user count back, so
        // the shared instance and count are cleared by hand before the next case. Deleting a null
        // instance does nothing.
        delete gBassInstance;
        gBassInstance = nullptr;
        gBassUsers = 0;
        delete gFModInstance;
        gFModInstance = nullptr;
        gFModUsers = 0;
    }
}

TEST(MusicLibraryLoaderTest, TheFirstMissingEntryPointIsNamed)
{
    // The second row takes away two entry points and expects BASS_GetVolume in the text, so the
    // order in which the loader looks them up is part of what is checked: BASS_GetVolume comes
    // before BASS_ChannelPlay. The third row removes both volume calls from the older export set,
    // because the message appears when neither of the two is there.
    const struct {
        const char* library;
        std::vector<platform::ModuleExport> exports;
        const char* text;
    } cases[] = {
        {"bass.dll", fakelibs::Without(fakelibs::BassExports(true), "BASS_ChannelStop"),
         "BASS_ChannelStop function not found in bass.dll"},
        {"bass.dll",
         fakelibs::Without(fakelibs::Without(fakelibs::BassExports(true), "BASS_ChannelPlay"), "BASS_GetVolume"),
         "BASS_GetVolume function not found in bass.dll"},
        {"bass.dll",
         fakelibs::Without(fakelibs::Without(fakelibs::BassExports(false), "BASS_SetVolume"), "BASS_SetGlobalVolumes"),
         "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll"},
        {"fmod.dll", fakelibs::Without(fakelibs::FModExports(), "_FSOUND_Sample_Lock@28"),
         "\"_FSOUND_Sample_Lock@28\" function not found in fmod.dll"},
    };
    for (const auto& c : cases) {
        // Each case begins with no library at all and then registers one under its real name with
        // the cut-down export list, so exports from the case before cannot fill the gap.
        fakelibs::ScopedFakeLibraries libs(false, false);
        platform::RegisterModule(c.library, c.exports);
        std::vector<platform::MessageBoxRequest> boxes;
        const bool bass = std::string(c.library) == "bass.dll";
        // The two arms are different kinds of callable, so one is wrapped in std::function by name
        // to give the conditional a common type.
        const int code = RunCapturingExit(bass ? std::function<void()>(LoadBassDll) : LoadFModDll, boxes);
        EXPECT_EQ(code, kMissingLibraryExitCode) << c.text;
        ASSERT_EQ(boxes.size(), 1u) << c.text;
        EXPECT_EQ(boxes[0].text, c.text);
    }
}

TEST(MusicLibraryLoaderTest, UsersShareOneLoadAndTheLastFreesIt)
{
    fakelibs::ScopedFakeLibraries libs(true, true);
    {
        auto first = std::make_unique<BassMusicInterface>(FakeWindow());
        auto second = std::make_unique<BassMusicInterface>(FakeWindow());
        EXPECT_EQ(platform::ModuleLoadCount("bass.dll"), 1);
        EXPECT_EQ(gBassUsers, 2);
        // Dropping one of two users must leave the library loaded. The second player lets go at
        // the end of the block, and that release brings the load count from 1 to 0 and clears the
        // instance.
        first.reset();
        EXPECT_NE(gBassInstance, nullptr);
        EXPECT_EQ(platform::ModuleLoadCount("bass.dll"), 1);
    }
    EXPECT_EQ(gBassInstance, nullptr);
    EXPECT_EQ(platform::ModuleLoadCount("bass.dll"), 0);

    // The sound manager's decoder and the music player share "fmod.dll".
    SoundMachine machine;
    {
        // Locals are destroyed in reverse order, so the music player releases "fmod.dll" first and
        // the sound manager is the last user. The machine is declared outside the block and
        // outlives both.
        DSoundManager manager(FakeWindow(), true);
        FModMusicInterface music(FakeWindow());
        EXPECT_EQ(gFModUsers, 2);
        EXPECT_EQ(platform::ModuleLoadCount("fmod.dll"), 1);
    }
    EXPECT_EQ(gFModInstance, nullptr);
    EXPECT_EQ(platform::ModuleLoadCount("fmod.dll"), 0);
    EXPECT_TRUE(FMod().Logged("FSOUND_Close"));
}

// --- "bass.dll" ----------------------------------------------------------------------------------

class BassMusicTest : public ::testing::Test {
protected:
    // The default argument lets gtest build the fixture without arguments, while the derived
    // fixture can ask for the older library. The player is made in the body, after the fakes are
    // in place and the module file is written.
    explicit BassMusicTest(bool newer = true) : mLibs(false, true, newer)
    {
        mMachine.Write("song.mod", "module");
        mMusic = std::make_unique<BassMusicInterface>(FakeWindow());
    }
    // Reads the level that reached the fake channel, on a scale of 0 to 100, not the 0 to 1 volume
    // kept in the song. FindSong answers null for an id that is not loaded, so these helpers may
    // be used for loaded songs only.
    int Level(int id) { return Bass().level[mMusic->FindSong(id)->GetHandle()]; }
    uint32_t Handle(int id) { return mMusic->FindSong(id)->GetHandle(); }
    std::string H(int id) { return std::to_string(Handle(id)); }

    // The order of these members matters. The player is declared last and so destroyed first,
    // while the fake library it still calls into is there.
    SoundMachine mMachine;
    fakelibs::ScopedFakeLibraries mLibs;
    std::unique_ptr<BassMusicInterface> mMusic;
};

// TEST_F needs a fixture with a default constructor, so the choice of the older library is passed
// up from here.
class OlderBassMusicTest : public BassMusicTest {
protected:
    OlderBassMusicTest() : BassMusicTest(false) {}
};

TEST_F(BassMusicTest, StartsTheNewerLibraryAndLeavesTheSystemVolumeAlone)
{
    EXPECT_TRUE(Bass().Logged("BASS_Init 1 44100 0 5"));
    EXPECT_TRUE(Bass().Logged("BASS_SetConfig 0 2000"));
    EXPECT_TRUE(Bass().Logged("BASS_Start"));

    // Another player is created just to run the start-up again with a volume set in the fake. The
    // system wave volume must read the same before and after.
    const uint32_t before = GetWaveOutVolume();
    Bass().volumeOnInit = 1234;
    BassMusicInterface another(FakeWindow());
    EXPECT_EQ(GetWaveOutVolume(), before);

    // A volume of 0.5 goes out as 50, once for each of two config options.
    mMusic->SetVolume(0.5);
    EXPECT_TRUE(Bass().Logged("BASS_SetConfig 6 50"));
    EXPECT_TRUE(Bass().Logged("BASS_SetConfig 5 50"));
}

TEST_F(OlderBassMusicTest, UsesTheOlderCallForms)
{
    EXPECT_TRUE(Bass().Logged("BASS_Init -1 44100 0 4"));
    ASSERT_TRUE(mMusic->LoadMusic(1, "song.mod"));
    EXPECT_TRUE(Bass().Logged("BASS_MusicLoad song.mod 4 5"));
    mMusic->SetVolume(0.5);
    // The same 0.5 that the newer library receives as 50 is sent here as 20, three times in a
    // single call, so the two call forms do not share a scale.
    EXPECT_TRUE(Bass().Logged("BASS_SetGlobalVolumes 20 20 20"));
    mMusic->PlayMusic(1, 2, false);
    EXPECT_TRUE(Bass().Logged("BASS_ChannelSetFlags " + H(1) + " 4"));
}

TEST_F(BassMusicTest, LoadsStreamsByExtensionAndModulesThatExist)
{
    // The upper-case extension must still choose the stream call. A non-zero mHStream shows that
    // the song was opened as a stream and not as a module.
    EXPECT_TRUE(mMusic->LoadMusic(1, "Music/Theme.OGG"));
    EXPECT_TRUE(Bass().Logged("BASS_StreamCreateFile Music/Theme.OGG"));
    EXPECT_NE(mMusic->FindSong(1)->mHStream, 0u);
    EXPECT_FALSE(mMusic->LoadMusic(2, "missing.mp3"));
    EXPECT_FALSE(mMusic->LoadMusic(3, "absent.mod"));
    EXPECT_TRUE(mMusic->LoadMusic(4, "song.mod"));
    EXPECT_TRUE(Bass().Logged("BASS_MusicLoad song.mod 516 6"));
    // An id in use keeps its song.
    const uint32_t first = Handle(4);
    // Loading onto an id in use answers true without replacing anything, which the unchanged
    // handle proves. The failed load of id 2 must leave no entry behind.
    EXPECT_TRUE(mMusic->LoadMusic(4, "other.wav"));
    EXPECT_EQ(Handle(4), first);
    EXPECT_EQ(mMusic->FindSong(2), nullptr);
}

TEST_F(BassMusicTest, PlayingAModuleStartsAtItsOrderAtTheCap)
{
    ASSERT_TRUE(mMusic->LoadMusic(1, "song.mod"));
    mMusic->PlayMusic(1, 3, false);
    EXPECT_EQ(Level(1), 100);
    // The start order 3 is carried in the low bits of 0x80000003. Widened to 64 bits with its
    // sign, that value reads ffffffff80000003.
    EXPECT_TRUE(Bass().Logged("BASS_ChannelSetPosition " + H(1) + " ffffffff80000003"));
    // 33284 is 32768 + 516, so the flags given at load time (516) are still set when the song is
    // played.
    EXPECT_TRUE(Bass().Logged("BASS_ChannelSetFlags " + H(1) + " 33284"));
    EXPECT_TRUE(Bass().Logged("BASS_ChannelPlay " + H(1) + " 0"));
    EXPECT_TRUE(mMusic->IsPlaying(1));

    mMusic->PauseAllMusic();
    EXPECT_FALSE(mMusic->IsPlaying(1));
    mMusic->ResumeAllMusic();
    EXPECT_TRUE(mMusic->IsPlaying(1));
    mMusic->StopMusic(1);
    EXPECT_FALSE(mMusic->IsPlaying(1));
    EXPECT_EQ(mMusic->FindSong(1)->mVolume, 0.0);

    mMusic->UnloadMusic(1);
    // The song can no longer be asked for its handle once it is unloaded. It is the only song
    // loaded in this test, so the last handle given out is its own.
    EXPECT_TRUE(Bass().Logged("BASS_MusicFree " + std::to_string(Bass().nextHandle)));
    EXPECT_EQ(mMusic->FindSong(1), nullptr);
    mMusic->PlayMusic(1, 0, false); // absent: nothing
    EXPECT_FALSE(mMusic->IsPlaying(1));
}

TEST_F(BassMusicTest, FadeInClimbsBySpeedAndStopsAtTheCap)
{
    ASSERT_TRUE(mMusic->LoadMusic(1, "a.ogg"));
    mMusic->FadeIn(1, -1, 0.3, false);
    EXPECT_EQ(Level(1), 0);
    // Each Update adds 0.3. The fourth would reach 1.2 and is cut to 1.0, which also clears the
    // step, so the fifth changes nothing.
    const double want[] = {0.3, 0.6, 0.9, 1.0, 1.0};
    for (double v : want) {
        mMusic->Update();
        EXPECT_NEAR(mMusic->FindSong(1)->mVolume, v, 1e-12);
        // The level is cut down to a whole number, not rounded. Three additions of 0.3 give
        // slightly less than 0.9 in a double, so the level is 89 there and a literal 90 would
        // fail.
        EXPECT_EQ(Level(1), int(mMusic->FindSong(1)->mVolume * 100));
    }
    EXPECT_EQ(Level(1), 100);
    EXPECT_EQ(mMusic->FindSong(1)->mVolumeAdd, 0.0);
}

TEST_F(BassMusicTest, FadeOutStopsOneUpdateAfterReachingZero)
{
    ASSERT_TRUE(mMusic->LoadMusic(1, "a.ogg"));
    mMusic->PlayMusic(1, -1, false);
    mMusic->FadeOut(1, true, 0.25);
    // Steps of 0.25 are exact in binary, so four updates bring 1.0 to exactly 0.0. The song still
    // plays at that point, and the stop comes with the fifth update.
    for (int i = 0; i < 4; ++i)
        mMusic->Update();
    EXPECT_EQ(mMusic->FindSong(1)->mVolume, 0.0);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    mMusic->Update();
    EXPECT_FALSE(mMusic->IsPlaying(1));
}

TEST_F(BassMusicTest, FadeOutOfASilentSongOnlyStoresTheFlag)
{
    ASSERT_TRUE(mMusic->LoadMusic(1, "a.ogg"));
    // A song that was loaded but not played has volume 0, so there is nothing to fade and no step
    // is set.
    mMusic->FadeOut(1, true, 0.1);
    EXPECT_EQ(mMusic->FindSong(1)->mVolumeAdd, 0.0);
    EXPECT_TRUE(mMusic->FindSong(1)->mStopOnFade);
}

TEST_F(BassMusicTest, MaxVolumeLowersALouderSongAndCapsLaterFades)
{
    ASSERT_TRUE(mMusic->LoadMusic(1, "a.ogg"));
    ASSERT_TRUE(mMusic->LoadMusic(2, "b.ogg"));
    mMusic->PlayMusic(1, -1, false);
    mMusic->SetSongMaxVolume(1, 0.5);
    EXPECT_EQ(Level(1), 50);

    // The cap of 0.5 lies above this song's 0.2 and must not raise it. The fade then goes on from
    // the current volume: 0.2, 0.4, then 0.6 cut to 0.5. Starting again from 0 would give 40 after
    // two updates.
    mMusic->SetSongVolume(2, 0.2);
    mMusic->SetSongMaxVolume(2, 0.5);
    EXPECT_EQ(Level(2), 20);
    mMusic->FadeIn(2, -1, 0.2, false);
    mMusic->Update();
    mMusic->Update();
    EXPECT_EQ(Level(2), 50);
}

// --- "fmod.dll" ----------------------------------------------------------------------------------

class FModMusicTest : public ::testing::Test {
protected:
    FModMusicTest() : mLibs(true, false)
    {
        // The last two numbers are sample rate and frame count. "slow" differs from "loop" in its
        // rate, which is what makes it unfit to be joined with the intro.
        FMod().files["music/intro.ogg"] = fakelibs::MakeSample(0, 44100, 10);
        FMod().files["music/loop.ogg"] = fakelibs::MakeSample(0, 44100, 20);
        FMod().files["music/slow.ogg"] = fakelibs::MakeSample(0, 22050, 20);
        FMod().songs["tune.xm"] = 1;
        mMusic = std::make_unique<FModMusicInterface>(FakeWindow());
    }

    SoundMachine mMachine;
    fakelibs::ScopedFakeLibraries mLibs;
    std::unique_ptr<FModMusicInterface> mMusic;
};

TEST_F(FModMusicTest, SampleSongsAreDecodedOnceIntoThePlainWavCache)
{
    // The name is given without an extension. The cached wav is tried first, then the ogg, and the
    // decoded data is written to the cache under the base name alone.
    ASSERT_TRUE(mMusic->LoadSampleMusic(3, "music/loop", true));
    const std::string cachePath = GetAppDataFolder() + "cached\\loop.wav";
    EXPECT_TRUE(FMod().Logged("FSOUND_Sample_Load " + cachePath));
    EXPECT_TRUE(FMod().Logged("FSOUND_Sample_Load music/loop.ogg"));
    const fakelibs::FakeSample& s = FMod().files["music/loop.ogg"];
    EXPECT_EQ(testsupport::ReadFile(mMachine.AppData() + "cached/loop.wav"),
              PlainWav(2, 44100, 16, std::string(s.data.begin(), s.data.end())));

    // Another folder, same base name: the same cache file is asked first.
    FMod().log.clear();
    // This load fails, but its log still shows the order: the cache path is asked before anything
    // in the other folder.
    EXPECT_FALSE(mMusic->LoadSampleMusic(4, "other/loop", false));
    ASSERT_FALSE(FMod().log.empty());
    EXPECT_EQ(FMod().log[0], "FSOUND_Sample_Load " + cachePath);

    // The song's id 3 is also the channel it plays on, so its volume is read from
    // channelVolume[3].
    mMusic->PlayMusic(3, 0, false);
    EXPECT_TRUE(FMod().Logged("FSOUND_PlaySound 3"));
    EXPECT_TRUE(FMod().Logged("FSOUND_SetLoopMode 3 2"));
    EXPECT_EQ(FMod().channelVolume[3], 100);
    mMusic->SetVolume(0.5);
    EXPECT_EQ(FMod().channelVolume[3], 50);
    EXPECT_TRUE(mMusic->IsPlaying(3));
}

TEST_F(FModMusicTest, IntroAndLoopAreJoinedWithTheLoopOverTheLoopPart)
{
    ASSERT_TRUE(mMusic->LoadMusicIntroLoop(7, "music/intro", "music/loop", true));
    const FModMusicInfo* song = mMusic->FindSong(7);
    ASSERT_NE(song, nullptr);
    const fakelibs::FakeSample& joined = *fakelibs::Sample(song->mHSample);
    EXPECT_EQ(joined.frames, 30u);
    EXPECT_EQ(joined.mode & kFSoundLoopNormal, kFSoundLoopNormal);
    // The intro has 10 frames and the loop 20, so the loop starts at frame 10 and ends at 10 + 20
    // - 1 = 29, the last frame itself and not one past it.
    EXPECT_EQ(joined.loopStart, 10);
    EXPECT_EQ(joined.loopEnd, 29);
    const auto& intro = FMod().files["music/intro.ogg"].data;
    const auto& loop = FMod().files["music/loop.ogg"].data;
    std::vector<uint8_t> want(intro);
    want.insert(want.end(), loop.begin(), loop.end());
    EXPECT_EQ(joined.data, want);
    int freed = 0;
    for (const auto& s : FMod().samples)
        freed += s.freed ? 1 : 0;
    EXPECT_EQ(freed, 2); // the intro and the loop

    EXPECT_FALSE(mMusic->LoadMusicIntroLoop(8, "music/intro", "music/slow", true));
    EXPECT_EQ(mMusic->FindSong(8), nullptr);
}

TEST_F(FModMusicTest, AFailedSampleLockFailsTheJoinedSong)
{
    // Both parts come from the cache, so the first lock is the joined one's.
    FMod().files[GetAppDataFolder() + "cached\\intro.wav"] = FMod().files["music/intro.ogg"];
    FMod().files[GetAppDataFolder() + "cached\\loop.wav"] = FMod().files["music/loop.ogg"];
    FMod().failLocks = 1;
    EXPECT_FALSE(mMusic->LoadMusicIntroLoop(7, "music/intro", "music/loop", true));
    EXPECT_EQ(mMusic->FindSong(7), nullptr);
    // No song exists to own the samples after the failure, so both parts and the joined sample
    // have to be freed on the way out.
    for (const auto& s : FMod().samples) {
        EXPECT_TRUE(s.freed);
    }
}

TEST_F(FModMusicTest, FadesStartInAnyCaseAndStopWhenSilent)
{
    ASSERT_TRUE(mMusic->LoadMusic(1, "tune.xm"));
    EXPECT_FALSE(mMusic->LoadMusic(2, "none.xm"));
    mMusic->FadeOut(1, true, 0.1); // at volume 0: still a fade
    EXPECT_EQ(mMusic->FindSong(1)->mVolumeAdd, -0.1);
    // One Update is enough here: the volume is already 0, and the step down stops the song in the
    // same call. The Bass player needs one more update after reaching zero.
    mMusic->Update();
    EXPECT_TRUE(FMod().Logged("FMUSIC_StopSong"));

    FMod().log.clear();
    mMusic->FadeIn(1, 4, 0.5, true);
    EXPECT_TRUE(FMod().Logged("FMUSIC_SetLooping 1"));
    EXPECT_TRUE(FMod().Logged("FMUSIC_PlaySong"));
    EXPECT_TRUE(FMod().Logged("FMUSIC_SetOrder 4"));
    // Two steps of 0.5 reach the cap, and the third update checks that the volume stays there.
    mMusic->Update();
    mMusic->Update();
    mMusic->Update();
    const auto* module = mMusic->FindSong(1)->mHMusic;
    EXPECT_EQ(FMod().moduleVolume[module], 100);
    EXPECT_TRUE(mMusic->IsPlaying(1));
    mMusic->StopAllMusic();
    EXPECT_FALSE(mMusic->IsPlaying(1));
}

} // namespace
