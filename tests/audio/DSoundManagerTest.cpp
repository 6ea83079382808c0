// The framework's sound manager over the sound stand-in: sound ids,
// channels and instances, attenuation, pan and pitch, and the mode without
// a device that the game runs in.
#include "audio/DSoundInstance.h"
#include "audio/DSoundManager.h"
#include "platform/window/MessageBox.h"
#include "platform/system/Process.h"
#include "tests/support/SoundTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Korvo;
using namespace soundtest;

// Every test gets its own machine with two sound files and a manager opened on a window. Tests
// that need a failing or missing device build a further manager of their own.
class DSoundManagerTest : public ::testing::Test {
protected:
    DSoundManagerTest()
    {
        // A short mono sound of 22050 Hz (0.1 s) and a stereo one of 44100 Hz.
        mMachine.Write("beep.wav", PlainWav(1, 22050, 16, Ramp(4410)));
        // Ramp counts bytes here: 4410 at 2 bytes a frame is 2205 frames, and 17640 at 4 bytes a
        // frame is 4410 frames, 0.1 s in both files.
        mMachine.Write("wide.wav", PlainWav(2, 44100, 16, Ramp(17640)));
        mManager = std::make_unique<DSoundManager>(FakeWindow(), false);
    }

    // Loads "beep" into an id and answers it.
    unsigned LoadBeep(unsigned id = 0)
    {
        EXPECT_TRUE(mManager->LoadSoundAt(id, "beep"));
        return id;
    }

    // The cast is unchecked, so the instance must really be a DSoundInstance. The value starts at
    // 1, which no test expects, so a getter that writes nothing shows up as a mismatch. The two
    // helpers below work the same way.
    static int32_t BufferVolume(SoundInstance* instance)
    {
        int32_t v = 1;
        static_cast<DSoundInstance*>(instance)->GetBuffer()->GetVolume(&v);
        return v;
    }
    static int32_t BufferPan(SoundInstance* instance)
    {
        int32_t v = 1;
        static_cast<DSoundInstance*>(instance)->GetBuffer()->GetPan(&v);
        return v;
    }
    static uint32_t BufferFrequency(SoundInstance* instance)
    {
        uint32_t v = 1;
        static_cast<DSoundInstance*>(instance)->GetBuffer()->GetFrequency(&v);
        return v;
    }

    // Declared before the manager, so it is destroyed after it and the manager never outlives the
    // machine it runs on.
    SoundMachine mMachine;
    std::unique_ptr<DSoundManager> mManager;
};

TEST(DSoundAttenuationTest, FollowsTheLogarithmicCurveAndSilencesTheBottom)
{
    // Volumes are in hundredths of a decibel, so -605 is 6.05 dB down. Between 0.0432 and 0.043
    // the result drops from -2000 straight to -10000, DirectSound's silence, and negative input
    // ends there too.
    const struct {
        double p;
        int32_t want;
    } cases[] = {
        {1.0, 0},     {0.85, -146},   {0.5, -605},    {0.1, -1682},  {0.05, -1956},
        {0.0432, -2000}, {0.043, -10000}, {0.0, -10000}, {-5.0, -10000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DSoundInstance::Attenuation(c.p), c.want) << c.p;
    EXPECT_GT(DSoundInstance::Attenuation(1.5), 0); // refused by the buffer, not clamped here
}

TEST(DSoundPitchTest, ScalesBySemitonesWithinTheDeviceRange)
{
    // Twelve semitones are one octave and double the rate. 100 semitones down would be about 68 Hz
    // and is raised to 100; 100 up would be over 14 million and is held at 100000.
    EXPECT_EQ(DSoundInstance::PitchFrequency(12, 22050), 44100u);
    EXPECT_EQ(DSoundInstance::PitchFrequency(-100, 22050), 100u);
    EXPECT_EQ(DSoundInstance::PitchFrequency(100, 44100), 100000u);
    EXPECT_EQ(DSoundInstance::PitchFrequency(0, 11025), 11025u);
}

TEST_F(DSoundManagerTest, OpensTheDeviceWithAStereoPrimaryBuffer)
{
    ASSERT_TRUE(mManager->Initialized());
    ASSERT_NE(mManager->GetPrimaryBuffer(), nullptr);
    platform::WaveFormat format;
    ASSERT_EQ(mManager->GetPrimaryBuffer()->GetFormat(&format), platform::DS_OK);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.bitsPerSample, 16);
}

TEST_F(DSoundManagerTest, RefusedPriorityLevelLeavesNoPrimaryBuffer)
{
    // Injected before the second manager is built, because the level is requested during
    // construction. The refusal costs only the primary buffer: the device still counts as
    // initialized and sounds still load.
    platform::InjectSoundFailure(platform::DSOperation::SetCooperativeLevel, platform::DSERR_ALLOCATED);
    DSoundManager manager(FakeWindow(), false);
    EXPECT_TRUE(manager.Initialized());
    EXPECT_EQ(manager.GetPrimaryBuffer(), nullptr);
    EXPECT_TRUE(manager.LoadSoundAt(1, "beep"));
}

TEST_F(DSoundManagerTest, InstanceVolumeIsTheProductOfOverallBaseAndOwn)
{
    const unsigned id = LoadBeep();
    mManager->SetBaseVolume(id, 0.5);
    SoundInstance* a = mManager->GetSoundInstance(id);
    ASSERT_NE(a, nullptr);
    // Overall 1.0, base 0.5 and own 1.0 multiply to 0.5, which the attenuation table above maps to
    // -605.
    EXPECT_EQ(BufferVolume(a), -605);

    a->SetVolume(0.2); // 0.1 in all
    EXPECT_EQ(BufferVolume(a), -1682);
    // This replaces the 0.5 the instance took over from its sound id; its own volume of 0.2 stays.
    a->SetBaseVolume(1.0); // 0.2
    EXPECT_DOUBLE_EQ(a->GetVolume(), 0.2);
    EXPECT_EQ(BufferVolume(a), DSoundInstance::Attenuation(0.2));

    // A new overall volume reaches the instances already playing.
    mManager->SetVolume(0.0);
    EXPECT_EQ(BufferVolume(a), -10000);
    mManager->SetVolume(1.0);
    a->SetVolume(1.0);
    EXPECT_EQ(BufferVolume(a), 0);
}

TEST_F(DSoundManagerTest, PanIsTheSumOfBaseAndOwnPan)
{
    const unsigned id = LoadBeep();
    mManager->SetBasePan(id, 500);
    SoundInstance* a = mManager->GetSoundInstance(id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(BufferPan(a), 500);
    // The instance's base pan replaces the 500 it got from the id, so the sum is -1000 + 3000 =
    // 2000 and not 2500.
    a->SetBasePan(-1000);
    a->SetPan(3000);
    EXPECT_EQ(BufferPan(a), 2000);
}

TEST_F(DSoundManagerTest, PitchIsMeasuredFromTheSoundsOwnRate)
{
    SoundInstance* a = mManager->GetSoundInstance(LoadBeep());
    ASSERT_NE(a, nullptr);
    a->AdjustPitch(12);
    EXPECT_EQ(BufferFrequency(a), 44100u);
    a->AdjustPitch(12); // not on top of the last change
    EXPECT_EQ(BufferFrequency(a), 44100u);
    a->AdjustPitch(-100);
    EXPECT_EQ(BufferFrequency(a), 100u);
    // Zero brings back the file's rate even from the 100 Hz limit, so the rate cannot have been
    // worked out from the buffer's current frequency.
    a->AdjustPitch(0);
    EXPECT_EQ(BufferFrequency(a), 22050u);

    ASSERT_TRUE(mManager->LoadSoundAt(1, "wide"));
    SoundInstance* b = mManager->GetSoundInstance(1);
    b->AdjustPitch(100);
    EXPECT_EQ(BufferFrequency(b), 100000u);
}

TEST_F(DSoundManagerTest, ThirtyTwoHeldInstancesFillEveryChannel)
{
    const unsigned id = LoadBeep();
    std::vector<SoundInstance*> held;
    // None of these instances is played or released, so each one keeps its channel and the next
    // request finds none free.
    for (int i = 0; i < DSoundManager::kMaxChannels; ++i) {
        SoundInstance* s = mManager->GetSoundInstance(id);
        ASSERT_NE(s, nullptr) << i;
        held.push_back(s);
    }
    EXPECT_EQ(mManager->GetSoundInstance(id), nullptr);

    // Channels are filled from 0 upwards, so the eighth instance sits in channel 7. That is the
    // only free place the next search can find.
    held[7]->Release();
    SoundInstance* again = mManager->GetSoundInstance(id);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(mManager->GetChannel(7), again);
}

TEST_F(DSoundManagerTest, IdsOutsideTheTableAreRefused)
{
    const unsigned id = LoadBeep();
    // 256 is the first id past the table, and unsigned(-1) is 4294967295, which would pass a check
    // made on a signed value.
    for (unsigned bad : {256u, 257u, unsigned(-1)}) {
        EXPECT_EQ(mManager->GetSoundInstance(bad), nullptr) << bad;
        EXPECT_FALSE(mManager->SetBaseVolume(bad, 0.5));
        EXPECT_FALSE(mManager->SetBasePan(bad, 10));
        EXPECT_FALSE(mManager->LoadSoundAt(bad, "beep"));
    }
    // The refused requests must not have used up a channel on the way.
    for (int c = 0; c < DSoundManager::kMaxChannels; ++c)
        EXPECT_EQ(mManager->GetChannel(c), nullptr);
    EXPECT_NE(mManager->GetSoundInstance(id), nullptr);
}

TEST_F(DSoundManagerTest, NamedSoundsFillFromTheTopAndAreLoadedOnce)
{
    // Named sounds take the highest free id, while GetFreeSoundId searches from 0, so the two
    // kinds of id grow towards each other.
    EXPECT_EQ(mManager->LoadSound("beep"), 255);
    EXPECT_EQ(mManager->GetFreeSoundId(), 0);
    EXPECT_EQ(mManager->LoadSound("beep"), 255);
    EXPECT_EQ(mManager->GetNumSounds(), 1);
    // Names compare exactly: another spelling is another sound.
    EXPECT_EQ(mManager->LoadSound("BEEP"), 254);
    EXPECT_EQ(mManager->GetNumSounds(), 2);

    // Releasing a single id clears its name as well, unlike ReleaseSounds, which keeps the names.
    mManager->ReleaseSound(255);
    EXPECT_EQ(mManager->GetFileName(255), "");
    EXPECT_EQ(mManager->GetNumSounds(), 1);
}

TEST_F(DSoundManagerTest, FailedLoadLeavesTheIdEmptySoTheNameLoadsLater)
{
    // No such file exists yet. If the name stayed behind in id 255, the later LoadSound could
    // match it and answer 255 without loading anything, since names are matched before files are
    // opened.
    EXPECT_EQ(mManager->LoadSound("late"), -1);
    EXPECT_EQ(mManager->GetFileName(255), "");
    EXPECT_EQ(mManager->GetNumSounds(), 0);
    EXPECT_EQ(mManager->GetSoundInstance(255), nullptr);

    mMachine.Write("late.wav", PlainWav(1, 8000, 8, Ramp(800)));
    const int id = mManager->LoadSound("late");
    ASSERT_EQ(id, 255);
    EXPECT_NE(mManager->GetSoundBuffer(255), nullptr);
    EXPECT_NE(mManager->GetSoundInstance(unsigned(id)), nullptr);
}

TEST_F(DSoundManagerTest, FailedLoadAfterABufferWasMadeLeavesNoBuffer)
{
    // The buffer is made, then cannot be locked for the samples.
    mMachine.Write("short.wav", PlainWav(1, 22050, 16, Ramp(400)));
    platform::InjectSoundFailure(platform::DSOperation::Lock, platform::DSERR_INVALIDCALL);
    EXPECT_FALSE(mManager->LoadSoundAt(3, "short"));
    EXPECT_EQ(mManager->GetSoundBuffer(3), nullptr);
    EXPECT_EQ(mManager->GetFileName(3), "");
    // The injected failure was used up by the first attempt, so the same id and file load now.
    EXPECT_TRUE(mManager->LoadSoundAt(3, "short"));
}

TEST_F(DSoundManagerTest, PlayingAndTheAutoReleaseLifecycle)
{
    SoundInstance* s = mManager->GetSoundInstance(LoadBeep());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->IsPlaying()); // before the first play
    // The first argument loops the sound; the second lets the manager reclaim the instance once it
    // has stopped.
    EXPECT_TRUE(s->Play(false, true));
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(s->IsReleased());
    // The first instance is still playing in channel 0, so this one goes to channel 1.
    SoundInstance* held = mManager->GetSoundInstance(0);
    ASSERT_EQ(mManager->GetChannel(1), held);

    mMachine.mClock.AdvanceMs(200); // the 0.1 s sound has ended
    EXPECT_FALSE(s->IsPlaying());
    // The next search finds the finished instance's channel.
    SoundInstance* next = mManager->GetSoundInstance(0);
    // The search deleted the finished instance, so the first pointer must not be used from here
    // on.
    EXPECT_EQ(mManager->GetChannel(0), next);
    EXPECT_EQ(mManager->GetChannel(1), held); // never played: kept
}

TEST_F(DSoundManagerTest, SweepOnceASecondReclaimsEveryFinishedInstance)
{
    const unsigned id = LoadBeep();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(mManager->GetSoundInstance(id)->Play(false, true));
    // Just over a second makes the sweep due. The sounds last 0.1 s, so all three have ended by
    // then.
    mMachine.mClock.AdvanceMs(1001);
    ASSERT_NE(mManager->GetSoundInstance(id), nullptr); // sweeps, then takes channel 0
    EXPECT_NE(mManager->GetChannel(0), nullptr);
    // Channels 1 and 2 are what prove the sweep: a search for one free channel could have stopped
    // at channel 0.
    EXPECT_EQ(mManager->GetChannel(1), nullptr);
    EXPECT_EQ(mManager->GetChannel(2), nullptr);
}

TEST_F(DSoundManagerTest, StopAllSoundsKeepsAutoReleaseSoStoppedInstancesAreReclaimed)
{
    const unsigned id = LoadBeep();
    SoundInstance* looping = mManager->GetSoundInstance(id);
    SoundInstance* kept = mManager->GetSoundInstance(id);
    ASSERT_TRUE(looping->Play(true, true));
    ASSERT_TRUE(kept->Play(true, false));
    // Three times the length of the sound, so an instance that still plays must be looping.
    mMachine.mClock.AdvanceMs(300);
    EXPECT_TRUE(looping->IsPlaying());

    mManager->StopAllSounds();
    EXPECT_FALSE(looping->IsPlaying());
    EXPECT_FALSE(kept->IsPlaying());
    SoundInstance* next = mManager->GetSoundInstance(id);
    EXPECT_EQ(mManager->GetChannel(0), next); // the looping one was deleted
    // Played without auto-release, so it keeps its channel even when stopped, until someone
    // releases it.
    EXPECT_EQ(mManager->GetChannel(1), kept);
}

TEST_F(DSoundManagerTest, FailedDuplicateShowsTheErrorAndEndsWithAFailureCode)
{
    const unsigned id = LoadBeep();
    std::vector<platform::MessageBoxRequest> boxes;
    // Both handlers are replaced so that the error path can run inside a test: the box is recorded
    // instead of shown, and the exit becomes an exception that leaves GetSoundInstance.
    auto oldBox = platform::SetMessageBoxHandler([&](const platform::MessageBoxRequest& b) { boxes.push_back(b); });
    auto oldExit = platform::SetExitHandler([](int code) { throw ExitCalled{code}; });
    platform::InjectSoundFailure(platform::DSOperation::DuplicateSoundBuffer, platform::E_OUTOFMEMORY);
    // Stays at -1 if the exit handler is never reached, which is why the code is checked against
    // -1 as well as 0.
    int code = -1;
    try {
        mManager->GetSoundInstance(id);
    } catch (const ExitCalled& e) {
        code = e.code;
    }
    // The old handlers go back before the checks, because a failing ASSERT leaves the test at once
    // and the box handler refers to a local vector.
    platform::SetExitHandler(oldExit);
    platform::SetMessageBoxHandler(oldBox);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, -1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Hey");
    // DirectSound defines DSERR_OUTOFMEMORY as the same value as E_OUTOFMEMORY, so the injected
    // code is shown under this name.
    EXPECT_EQ(boxes[0].text, "DSERR_OUTOFMEMORY");
}

TEST_F(DSoundManagerTest, ReleasingSoundsKeepsTheirNamesAndChannelsGoWithReleaseChannels)
{
    LoadBeep(4);
    SoundInstance* s = mManager->GetSoundInstance(4);
    ASSERT_NE(s, nullptr);
    // This ends the instance made above, so its pointer is not used again.
    mManager->ReleaseChannels();
    EXPECT_EQ(mManager->GetChannel(0), nullptr);
    mManager->ReleaseSounds();
    // The count goes by loaded sounds, not by names, so it falls to 0 while the name of id 4
    // remains.
    EXPECT_EQ(mManager->GetNumSounds(), 0);
    EXPECT_EQ(mManager->GetFileName(4), "beep");
    EXPECT_EQ(mManager->LoadSound("beep"), 4); // by name, though nothing is loaded there
}

TEST(DSoundNoDeviceTest, EveryOperationIsInertWithoutAWindow)
{
    SoundMachine machine;
    machine.Write("beep.wav", PlainWav(1, 22050, 16, Ramp(100)));
    DSoundManager manager(nullptr, false);
    EXPECT_FALSE(manager.Initialized());
    // Without a device a load answers true without looking for the file, so a name that does not
    // exist succeeds too. Only the range of the id is still checked.
    EXPECT_TRUE(manager.LoadSoundAt(3, "beep"));
    EXPECT_TRUE(manager.LoadSoundAt(4, "nothing-of-this-name"));
    EXPECT_FALSE(manager.LoadSoundAt(256, "beep"));
    EXPECT_EQ(manager.GetFileName(3), "");
    EXPECT_EQ(manager.GetNumSounds(), 0);
    EXPECT_EQ(manager.GetFreeSoundId(), 0);
    // The first call records no name, so 255 is still the highest free id the second time.
    EXPECT_EQ(manager.LoadSound("beep"), 255);
    EXPECT_EQ(manager.LoadSound("beep"), 255);
    EXPECT_FALSE(testsupport::FileExists(machine.AppData() + "cached"));

    std::vector<SoundInstance*> held;
    for (int i = 0; i < DSoundManager::kMaxChannels; ++i) {
        // Most of these ids were never loaded, yet each request yields an instance, so callers
        // need no special case for silence.
        SoundInstance* s = manager.GetSoundInstance(unsigned(i));
        ASSERT_NE(s, nullptr);
        s->SetVolume(0.5);
        s->SetPan(100);
        s->AdjustPitch(3);
        EXPECT_FALSE(s->Play(false, false));
        EXPECT_FALSE(s->IsPlaying());
        EXPECT_FALSE(s->IsReleased());
        held.push_back(s);
    }
    // Silent instances occupy channels like real ones, and the same limit applies.
    EXPECT_EQ(manager.GetSoundInstance(0), nullptr);
    // Played as the application plays a sample, a silent instance is done at
    // once and its channel is free again.
    held[5]->Play(false, true);
    EXPECT_TRUE(held[5]->IsReleased());
    EXPECT_NE(manager.GetSoundInstance(0), nullptr);
    manager.SetVolume(0.3);
    manager.StopAllSounds();
    // Channel 5 was taken again above, so all channels are held until this release frees one.
    held[0]->Release();
    EXPECT_NE(manager.GetSoundInstance(0), nullptr);
}

TEST(DSoundNoDeviceTest, AHostWithoutAudioOutputGivesNoDevice)
{
    SoundMachine machine;
    platform::HeadlessHostSettings settings;
    settings.audio = platform::HeadlessAudio::None;
    platform::HeadlessHost silent(settings);
    // Destroyed in reverse order: first the manager, then this scope, which puts the earlier host
    // back, and only then the silent host itself.
    platform::ScopedCurrentHost scoped(&silent);
    DSoundManager manager(FakeWindow(), false);
    EXPECT_FALSE(manager.Initialized());
    EXPECT_TRUE(manager.LoadSoundAt(0, "anything"));
}

TEST(DSoundMasterVolumeTest, KeepsTheWaveOutValueInSixteenBits)
{
    DSoundManager manager(nullptr, false);
    // The master volume is kept outside the manager and would outlast this test, so the old value
    // is read first and put back at the end.
    const double old = manager.GetMasterVolume();
    manager.SetMasterVolume(0.5);
    // 0.5 * 65535 is 32767.5 and is cut to 32767, so the value read back is slightly below 0.5.
    EXPECT_NEAR(manager.GetMasterVolume(), 32767.0 / 65535, 1e-9);
    manager.SetMasterVolume(2.0);
    EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 1.0);
    manager.SetMasterVolume(-1.0);
    EXPECT_DOUBLE_EQ(manager.GetMasterVolume(), 0.0);
    manager.SetMasterVolume(old);
}

} // namespace
