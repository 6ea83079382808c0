// The application's sound front: the stored music and effects volumes, the
// counted mutes (the program's own and the user's), playing sound ids, and
// which sound manager and music player the application makes.
#include "tests/support/AppTestSupport.h"

#include "audio/DSoundInstance.h"
#include "audio/DSoundManager.h"
#include "audio/FModMusicInterface.h"
#include "audio/MusicLibraryLoaders.h"
#include "audio/MusicInterface.h"
#include "platform/sound/DirectSound.h"
#include "tests/support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace KorvoTest {
namespace {

// Remembers every volume handed to it and every update.
class RecordingMusic : public MusicInterface {
public:
    // Keeps the values in order, so tests can check how many calls came as well as the last value.
    void SetVolume(double volume) override { mVolumes.push_back(volume); }
    void Update() override { ++mUpdates; }
    void StopAllMusic() override { ++mStops; }
    std::vector<double> mVolumes;
    int mUpdates = 0;
    int mStops = 0;
};

// A sound manager without a device that remembers the volumes handed to it.
class RecordingSounds : public DSoundManager {
public:
    RecordingSounds() : DSoundManager(nullptr, false) {}
    void SetVolume(double volume) override
    {
        mVolumes.push_back(volume);
        // The base still gets the volume, so its own state stays the same as without the
        // recording.
        DSoundManager::SetVolume(volume);
    }
    std::vector<double> mVolumes;
};

class AppSoundTest : public ::testing::Test {
protected:
    // The app and the fixture point at the same two objects, and the fixture does not delete them.
    // Init is not called, so both volume lists start empty.
    AppSoundTest()
    {
        mApp.mMusicInterface = mMusic = new RecordingMusic;
        mApp.mSoundManager = mSounds = new RecordingSounds;
    }
    // -1 means that no volume has arrived yet, which keeps that case apart from the 0.0 of a mute.
    double LastMusic() const { return mMusic->mVolumes.empty() ? -1 : mMusic->mVolumes.back(); }
    double LastSfx() const { return mSounds->mVolumes.empty() ? -1 : mSounds->mVolumes.back(); }

    // Declared before the app, so the environment is built first and destroyed last.
    AppEnvironment mEnv;
    TestKorvoApp mApp;
    RecordingMusic* mMusic;
    RecordingSounds* mSounds;
};

// Two mutes need two unmutes: the first leaves one mute standing and the output at 0.0, the second
// hands the stored 0.4 and 0.85 out again. The exact comparisons hold because the values are
// passed on unscaled.
TEST_F(AppSoundTest, NestedMutesHoldUntilTheLastUnmute)
{
    mApp.SetMusicVolume(0.4);
    mApp.SetSfxVolume(0.85);
    EXPECT_EQ(LastMusic(), 0.4);
    EXPECT_EQ(LastSfx(), 0.85);

    mApp.Mute(false);
    mApp.Mute(false);
    EXPECT_EQ(LastMusic(), 0.0);
    EXPECT_EQ(LastSfx(), 0.0);
    mApp.Unmute(false);
    EXPECT_TRUE(mApp.IsMuted());
    EXPECT_EQ(LastMusic(), 0.0);
    mApp.Unmute(false);
    EXPECT_FALSE(mApp.IsMuted());
    EXPECT_EQ(LastMusic(), 0.4);
    EXPECT_EQ(LastSfx(), 0.85);
    // The stored volumes never changed.
    EXPECT_EQ(mApp.GetMusicVolume(), 0.4);
    EXPECT_EQ(mApp.GetSfxVolume(), 0.85);
}

// While muted, the setters store the new value but hand 0.0 to the players, so a volume change
// cannot break the silence.
TEST_F(AppSoundTest, AVolumeSetWhileMutedIsHeardAfterTheLastUnmute)
{
    mApp.Mute(true);
    mApp.SetMusicVolume(0.5);
    mApp.SetSfxVolume(0.3);
    EXPECT_EQ(LastMusic(), 0.0);
    EXPECT_EQ(LastSfx(), 0.0);
    EXPECT_EQ(mApp.GetMusicVolume(), 0.5);
    mApp.Unmute(true);
    EXPECT_EQ(LastMusic(), 0.5);
    EXPECT_EQ(LastSfx(), 0.3);
}

TEST_F(AppSoundTest, UnmuteBeyondZeroOnlyReappliesTheVolumes)
{
    mApp.SetMusicVolume(0.7);
    // Taken after SetMusicVolume, so that only the call made by Unmute is counted below.
    const size_t calls = mMusic->mVolumes.size();
    mApp.Unmute(true);
    EXPECT_EQ(mApp.mMuteCount, 0);
    EXPECT_EQ(mApp.mAutoMuteCount, 0);
    EXPECT_EQ(mMusic->mVolumes.size(), calls + 1);
    EXPECT_EQ(LastMusic(), 0.7);
}

// mMuteCount and mAutoMuteCount are kept apart, and the flag passed to Mute and Unmute decides
// whether the second one moves too. Here Mute(true) followed by Unmute(false) leaves them at 0 and
// 1, which is stored as not muted. Two user mutes then raise mMuteCount to 2, more than the
// automatic 1, and that is stored as muted.
TEST_F(AppSoundTest, OnlyTheUsersOwnMutesAreStoredAsMuted)
{
    mApp.mRegKey = "Studio\\KorvoTest";
    // Starts at a value the registry should not give, so a read that leaves it alone is not taken
    // for 0.
    int muted = -1;

    mApp.Mute(true); // the program's own, then lifted as if by the user
    mApp.Unmute(false);
    EXPECT_EQ(mApp.mMuteCount, 0);
    EXPECT_EQ(mApp.mAutoMuteCount, 1);
    mApp.WriteToRegistry();
    ASSERT_TRUE(mApp.RegistryReadInteger("Muted", &muted));
    EXPECT_EQ(muted, 0);

    mApp.Mute(false);
    mApp.Mute(false);
    mApp.WriteToRegistry();
    ASSERT_TRUE(mApp.RegistryReadInteger("Muted", &muted));
    EXPECT_EQ(muted, 1);
}

TEST_F(AppSoundTest, MasterVolumeIsTheSystemVolumeAndTheEffectsVolumeFollowsIt)
{
    // The master volume belongs to the system and outlives the app, so the old value is put back
    // at the end.
    const double old = mApp.GetMasterVolume();
    mApp.SetMasterVolume(0.25);
    // The tolerance is one step of a 16-bit volume: 0.25 * 65535 is 16383.75, which no whole step
    // can hold. The effects volume below keeps the exact number.
    EXPECT_NEAR(mApp.GetMasterVolume(), 0.25, 1.0 / 65535);
    EXPECT_EQ(mApp.GetSfxVolume(), 0.25);
    mApp.SetMasterVolume(old);
}

// The first sample takes channel 0 and leaves it released, so the second one uses it again and
// channel 1 stays empty.
TEST_F(AppSoundTest, PlayingASampleWithoutADeviceTakesAndFreesASilentChannel)
{
    mApp.PlaySample(3);
    DSoundInstance* instance = mSounds->GetChannel(0);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_TRUE(instance->IsReleased());
    mApp.PlaySampleWithPan(3, 500);
    EXPECT_NE(mSounds->GetChannel(0), nullptr);
    EXPECT_EQ(mSounds->GetChannel(1), nullptr);
}

TEST_F(AppSoundTest, PlayingASampleOnADevicePansAndPlaysIt)
{
    // Only the address matters, as a window that is not null. It is static because the app, and
    // the manager with it, outlives this function's locals.
    static int window;
    auto* device = new DSoundManager(&window, false);
    // The app holds a plain pointer, so the old manager has to be deleted before it is replaced.
    // From here on mSounds dangles, and LastSfx must not be called.
    delete mApp.mSoundManager;
    mApp.mSoundManager = device;
    ASSERT_TRUE(device->Initialized());
    WriteFile(mEnv.mDir / "tick.wav", soundtest::PlainWav(1, 8000, 16, std::string(8, '\x10')));
    // The name is given without its extension, and the loader finds tick.wav in the environment's
    // folder.
    ASSERT_TRUE(device->LoadSoundAt(2, "tick"));
    mApp.PlaySampleWithPan(2, -700);
    DSoundInstance* instance = device->GetChannel(0);
    ASSERT_NE(instance, nullptr);
    int32_t pan = 0;
    // Read from the buffer itself, which shows that the pan reached the device; the starting 0
    // cannot pass for -700.
    instance->GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, -700);
    EXPECT_TRUE(instance->IsPlaying());
}

TEST_F(AppSoundTest, TheMainLoopUpdatesTheMusicAndShutDownStopsIt)
{
    mApp.UpdateFrames();
    mApp.UpdateFrames();
    EXPECT_EQ(mMusic->mUpdates, 2);
    mApp.Shutdown();
    // Read after Shutdown, so the player has to survive that call.
    EXPECT_EQ(mMusic->mStops, 1);
}

TEST(AppSoundCreation, WithTheNoSoundFlagThePlayerIsSilentWhateverTheFModFlag)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mNoSoundNeeded = true;
    // Both flags are set to show that mNoSoundNeeded wins over mWantFMod.
    app.mWantFMod = true;
    std::unique_ptr<MusicInterface> music(app.CreateMusicInterface(nullptr));
    ASSERT_NE(music, nullptr);
    MusicInterface& player = *music;
    // Through a reference to a polymorphic class, typeid gives the object's real type, so a player
    // of a derived class would fail here.
    EXPECT_EQ(typeid(player), typeid(MusicInterface));
    EXPECT_FALSE(music->LoadMusic(1, "song.mod"));
}

TEST(AppSoundCreation, InitMakesASilentManagerAndPlayerAndAppliesTheVolumes)
{
    AppEnvironment env;
    TestKorvoApp app;
    // Both volumes are set before Init, which hands them to the manager and player it makes.
    app.mMusicVolume = 0.4;
    app.mSfxVolume = 0.6;
    app.mMuteOnLostFocus = false; // the headless window may start without focus
    app.Init();
    ASSERT_NE(app.mSoundManager, nullptr);
    ASSERT_NE(app.mMusicInterface, nullptr);
    auto* manager = dynamic_cast<DSoundManager*>(app.mSoundManager);
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->Initialized());
    // The manager keeps the volume even though it has no device.
    EXPECT_EQ(manager->GetOverallVolume(), 0.6);
    EXPECT_EQ(typeid(*app.mMusicInterface), typeid(MusicInterface));
}

// The test environment turns the program's exit into a thrown ExitCalled, so the code can be
// examined here. The starting -1 stands for no exit at all, which is why both -1 and 0 are ruled
// out.
TEST(AppSoundCreation, WithoutTheMusicLibraryTheProgramEndsWithAFailureCode)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mNoSoundNeeded = false;
    int code = -1;
    try {
        std::unique_ptr<MusicInterface> music(app.CreateMusicInterface(nullptr));
    } catch (const ExitCalled& e) {
        code = e.code;
    }
    EXPECT_NE(code, -1);
    EXPECT_NE(code, 0);
    // Stops the test unless there is exactly one message box, so that the index below is valid.
    ASSERT_EQ(env.mBoxes.size(), 1u);
    EXPECT_EQ(env.mBoxes[0].text, "Can't find bass.dll.");
    // Leave the loader as a fresh process would have it.
    delete gBassInstance;
    // Deleting alone would leave a dangling pointer for later tests in the same process.
    gBassInstance = nullptr;
    gBassUsers = 0;
}

} // namespace
} // namespace KorvoTest
