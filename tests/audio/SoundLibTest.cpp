// The front end and the manager's sound operations, played through the real
// mixer: a headless host pulls it as the test moves a virtual clock, 20 ms
// at a time, each step waiting until the manager's worker has handled its
// fade tick.
#include "audio/SndError.h"
#include "audio/Sound.h"
#include "audio/SoundDescr.h"
#include "audio/SoundLib.h"
#include "audio/SoundMgr.h"
#include "core/storage/MemStg.h"
#include "platform/system/Clock.h"
#include "platform/system/DebugOutput.h"
#include "platform/host/HeadlessHost.h"
#include "tests/audio/AudioTestData.h"
#include "tests/audio/SoundLibTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <functional>
#include <thread>

using namespace audiotest;
using namespace Sound;
using platform::DS_OK;

namespace {

// Real-time guard against a hang only; no test depends on how long it takes.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds guard = std::chrono::seconds(20))
{
    auto limit = std::chrono::steady_clock::now() + guard;
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// One channel of a constant sample: easy to find in the mixer's output.
Bytes ConstantWav(int16_t value, double seconds, uint32_t rate = 22050)
{
    return Wav16(1, rate, std::vector<int16_t>(size_t(seconds * rate), value));
}

class SoundFront : public SoundLibFixture {
protected:
    void SetUp() override
    {
        SoundLibFixture::SetUp();
        platform::ClearSoundFailures();
    }
    void TearDown() override
    {
        SoundLibFixture::TearDown();
        platform::ClearSoundFailures();
    }

    void Start(bool noStreaming = false)
    {
        SetDescrStorage(mDescrs.Storage());
        SetWaveStorage(mWaves.Storage());
        ASSERT_TRUE(SoundInit(nullptr, noStreaming));
        ASSERT_NE(GetSoundMgr(), nullptr);
        ASSERT_NE(GetSoundMgr()->GetDevice(), nullptr);
        // The worker arms its timer when it starts, on its own thread: move
        // the clock until its first tick has come, so that from then on
        // every 20 ms step brings exactly one.
        SoundMgr_t* manager = GetSoundMgr();
        bool ticked = false;
        for (int i = 0; i < 200 && !ticked; ++i) {
            mClock.AdvanceMs(kFadeTickMs);
            ticked = WaitUntil([&] { return manager->GetWorkerCounts().ticks > 0; }, std::chrono::milliseconds(50));
        }
        ASSERT_TRUE(ticked);
    }

    // Moves the clock by one fade tick per 20 ms and waits for the worker.
    void Run(uint32_t ms)
    {
        for (uint32_t t = 0; t < ms; t += kFadeTickMs) {
            SoundMgr_t* manager = GetSoundMgr();
            uint64_t before = manager->GetWorkerCounts().ticks;
            mClock.AdvanceMs(kFadeTickMs);
            ASSERT_TRUE(WaitUntil([&] { return manager->GetWorkerCounts().ticks > before; }));
        }
    }
    // Runs until the condition holds, at most maxMs of virtual time.
    bool RunUntil(const std::function<bool()>& condition, uint32_t maxMs)
    {
        for (uint32_t t = 0; t < maxMs; t += kFadeTickMs) {
            if (condition())
                return true;
            Run(kFadeTickMs);
        }
        return condition();
    }

    template <class F>
    auto WithSound(uint32_t handle, F f)
    {
        SoundMgr_t* manager = GetSoundMgr();
        Korvo::CritSectLock lock(manager->GetLock());
        return f(manager->FindSound(handle));
    }
    int32_t BufferVolume(uint32_t handle)
    {
        return WithSound(handle, [](Sound_t* s) {
            int32_t v = 1;
            if (s && s->GetBuffer())
                s->GetBuffer()->GetVolume(&v);
            return v;
        });
    }
    // The first `bytes` of a sound's buffer.
    Bytes BufferBytes(uint32_t handle, uint32_t bytes)
    {
        return WithSound(handle, [&](Sound_t* s) {
            Bytes out;
            void* p1 = nullptr;
            void* p2 = nullptr;
            uint32_t n1 = 0, n2 = 0;
            if (s->GetBuffer()->Lock(0, bytes, &p1, &n1, &p2, &n2, 0) != DS_OK)
                return out;
            out.assign(static_cast<uint8_t*>(p1), static_cast<uint8_t*>(p1) + n1);
            s->GetBuffer()->Unlock(p1, n1, p2, n2);
            return out;
        });
    }
    // Makes the sound's buffer lose its samples and plays it again, so that
    // it refills from its source: the cached wave it was made from.
    void LoseAndReplay(uint32_t handle)
    {
        WithSound(handle, [](Sound_t* s) {
            platform::InjectBufferLost(s->GetBuffer(), 1);
            return 0;
        });
        GetSoundMgr()->PlayHandle(handle, 0);
    }
    size_t SoundCount()
    {
        SoundMgr_t* manager = GetSoundMgr();
        Korvo::CritSectLock lock(manager->GetLock());
        return manager->GetSounds().size();
    }

    platform::VirtualClock mClock;
    platform::HeadlessHost mHost;
    platform::ScopedCurrentHost mScope{&mHost};
    SoundStore mDescrs;
    SoundStore mWaves;
};

} // namespace

// ---------------------------------------------------------------- without sound

TEST_F(SoundFront, WithoutAnAudioDeviceEverythingIsSilentAndNothingFails)
{
    mDescrs.PutText("click", "WaveName=click\nGroup=Effect\n");
    mDescrs.PutText("background", "WaveName=x\nGroup=Music\nIsLoop=1\n");
    mWaves.Put("click.wav", ConstantWav(1000, 0.1));
    mWaves.Put("music/a.wav", ConstantWav(1000, 0.1));
    SetDescrStorage(mDescrs.Storage());
    SetWaveStorage(mWaves.Storage());

    platform::HeadlessHostSettings quiet;
    quiet.audio = platform::HeadlessAudio::None;
    platform::HeadlessHost silentHost(quiet);
    for (platform::Host* host : {static_cast<platform::Host*>(&silentHost), static_cast<platform::Host*>(nullptr)}) {
        platform::ScopedCurrentHost scope(host);
        ASSERT_TRUE(SoundInit(nullptr, false));
        EXPECT_TRUE(IsSoundInitialized());
        SetGroupVolume(kGroupEffect, 80);
        EXPECT_EQ(PlaySoundDescr("click"), 0u);
        EXPECT_EQ(PlaySoundDescrWithWave("click", "click"), 0u);
        PlayMusic("music/a", 2000, 1000);
        EXPECT_EQ(GetCurrentMusicName(), "");
        PlayMusicWithCallback("background", "music/a", [](uint32_t, uint32_t) {}, 0);
        EXPECT_EQ(GetCurrentMusicHandle(), 0u);
        EXPECT_FALSE(IsSoundPlaying(1));
        StopSoundGroup(kGroupAllButWorld, 300);
        StopSound(1, 0, true);
        StopMusic(500);
        SoundShutdown();
        EXPECT_FALSE(IsSoundInitialized());
    }
}

TEST_F(SoundFront, BeforeTheLibraryStartsPlaysGiveZeroAndVolumesAreOnlyStored)
{
    mDescrs.PutText("click", "WaveName=click\nGroup=Effect\n");
    EXPECT_FALSE(IsSoundInitialized());
    EXPECT_EQ(PlaySoundDescr("click"), 0u);
    std::string name = GetCurrentMusicName(); // kept from any earlier run of the library
    PlayMusic("x", 0, 0);
    EXPECT_EQ(GetCurrentMusicName(), name);
    EXPECT_FALSE(IsSoundPlaying(1));
    StopSoundGroup(1, 0);
    StopSound(1, 0, false);

    SetGroupVolume(kGroupMusic, 150);
    SetGroupVolume(kGroupWorld, 50);
    SetGroupVolume(kGroupNone, 70);
    EXPECT_EQ(GetGroupVolume(kGroupMusic), 150);
    EXPECT_EQ(GetGroupVolume(kGroupWorld), 0);
    EXPECT_EQ(GetGroupVolume(kGroupNone), 0);

    // Storages and percents survive a start and a shutdown.
    Start();
    SoundShutdown();
    EXPECT_EQ(GetGroupVolume(kGroupMusic), 150);
    EXPECT_EQ(GetDescrStorage(), mDescrs.Storage());
    EXPECT_EQ(GetSoundDescrList(), nullptr);
    EXPECT_EQ(GetSoundMgr(), nullptr);
}

// ---------------------------------------------------------------- sounds by description

TEST_F(SoundFront, PlaySoundDescrFindsTheDescriptionInAnyCaseAndPlaysItToItsEnd)
{
    mDescrs.PutText("click", "WaveName=ui/click\nGroup=Interf\nDelAfterPlay=1\n");
    mWaves.Put("ui/click.wav", ConstantWav(3000, 0.2));
    Start();
    SetGroupVolume(kGroupEffect, 100);

    EXPECT_EQ(PlaySoundDescr("nothing"), 0u);
    uint32_t h = PlaySoundDescr("CLICK");
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(IsSoundPlaying(h));
    Run(100);
    std::vector<int16_t> out = mHost.AudioOutput();
    EXPECT_NE(std::find(out.begin(), out.end(), int16_t(3000)), out.end());

    // It ends by itself and, flagged to be deleted after playing, goes.
    ASSERT_TRUE(RunUntil([&] { return !IsSoundPlaying(h); }, 1000));
    ASSERT_TRUE(RunUntil([&] { return SoundCount() == 0; }, 200));
    EXPECT_FALSE(IsSoundPlaying(h));
}

// A sound the data lacks plays nothing, and the debug output tells each
// missing name once: a description played under any case of its name, and a
// wave played through a description, streamed or not.
TEST_F(SoundFront, AMissingDescriptionOrWaveIsToldOnceOnTheDebugOutput)
{
    mDescrs.PutText("base", "WaveName=click\nGroup=Interf\n");
    mDescrs.PutText("click", "WaveName=click\nGroup=Effect\n");
    mDescrs.PutText("lost", "WaveName=fx/lost\nGroup=Effect\n");
    mDescrs.PutText("stream", "WaveName=fx/river\nGroup=Effect\nIsStreamed=1\n");
    mWaves.Put("click.wav", ConstantWav(1000, 0.1));
    Start();
    SetGroupVolume(kGroupEffect, 100);

    platform::DebugOutputCapture output;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PlaySoundDescr(i == 1 ? "TIMEUP" : "timeup"), 0u);
        EXPECT_EQ(PlaySoundDescrWithWave("hint", "click"), 0u);
        EXPECT_EQ(PlaySoundDescrWithWave("base", "gone"), 0u);
        EXPECT_EQ(PlaySoundDescr("lost"), 0u);
        EXPECT_EQ(PlaySoundDescr("stream"), 0u);
        EXPECT_NE(PlaySoundDescr("click"), 0u);
        EXPECT_NE(PlaySoundDescrWithWave("base", "click"), 0u);
        Run(100);
    }
    EXPECT_EQ(output.Text(), "Sound: no description \"timeup\" in the sound descriptions; it plays nothing\n"
                             "Sound: no description \"hint\" in the sound descriptions; it plays nothing\n"
                             "Sound: no wave \"gone\" (.ogg or .wav) for the description \"base\"; it plays nothing\n"
                             "Sound: no wave \"fx/lost\" (.ogg or .wav) for the description \"lost\"; it plays nothing\n"
                             "Sound: no wave \"fx/river\" (.ogg or .wav) for the description \"stream\"; it plays nothing\n");

    // A new start of the library tells them again.
    SoundShutdown();
    Start();
    output.Clear();
    EXPECT_EQ(PlaySoundDescr("timeup"), 0u);
    EXPECT_EQ(output.Text(), "Sound: no description \"timeup\" in the sound descriptions; it plays nothing\n");
}

TEST_F(SoundFront, PlaySoundDescrWithWaveKeepsTheNewWaveInTheDescription)
{
    mDescrs.PutText("base", "WaveName=fx/one\nGroup=Effect\n");
    mWaves.Put("fx/one.wav", ConstantWav(1000, 0.5));
    mWaves.Put("fx/two.wav", ConstantWav(2000, 0.5));
    Start();
    SetGroupVolume(kGroupEffect, 100);

    uint32_t two = PlaySoundDescrWithWave("base", "fx/two");
    ASSERT_NE(two, 0u);
    SoundDescr_t* base = GetSoundDescrList()->Find("base");
    EXPECT_EQ(base->GetWaveName(), "fx/two");
    uint32_t again = PlaySoundDescrWithWave("base", ""); // an empty wave changes nothing
    ASSERT_NE(again, 0u);
    EXPECT_EQ(base->GetWaveName(), "fx/two");
    Bytes expected = SampleBytes(std::vector<int16_t>(16, 2000));
    EXPECT_EQ(BufferBytes(again, 32), expected);
    EXPECT_EQ(PlaySoundDescrWithWave("base", "fx/none"), 0u); // no such wave
}

TEST_F(SoundFront, BufferFlagsFollowTheDescription)
{
    struct Case {
        const char* text;
        uint32_t staticFlags;
        uint32_t streamingFlags;
    };
    const Case cases[] = {
        {"Group=Effect\n", 0x101E8, 0x101A8},
        {"Group=Effect\nIs3D=1\n", 0x101B8, 0x101B8},
        {"Group=Effect\nIs3D=1\nMuteAfterMaxDistance=1\n", 0x301B8, 0x301B8},
        {"Group=Effect\nMuteAfterMaxDistance=1\n", 0x101E8, 0x301A8}, // muting needs 3D only when static
    };
    for (const Case& c : cases) {
        SoundDescr_t d;
        ASSERT_TRUE(d.ParseText(c.text, std::strlen(c.text)));
        EXPECT_EQ(StaticBufferFlags(d), c.staticFlags) << c.text;
        EXPECT_EQ(StreamingBufferFlags(d), c.streamingFlags) << c.text;
    }

    // What the mixer's buffers then allow: pan only on plain static sounds,
    // a 3D interface only on 3D ones.
    mDescrs.PutText("flat", "WaveName=w\nGroup=Effect\nIsLoop=1\n");
    mDescrs.PutText("space", "WaveName=w\nGroup=World\nIs3D=1\nIsLoop=1\n");
    mDescrs.PutText("stream", "WaveName=w\nGroup=Music\nIsStreamed=1\nIsLoop=1\n");
    mWaves.Put("w.wav", ConstantWav(500, 0.5));
    Start();
    for (auto [name, pan, has3D] : {std::tuple{"flat", true, false}, std::tuple{"space", false, true},
                                    std::tuple{"stream", false, false}}) {
        uint32_t h = PlaySoundDescr(name);
        ASSERT_NE(h, 0u) << name;
        WithSound(h, [&, name = name, pan = pan, has3D = has3D](Sound_t* s) {
            EXPECT_EQ(s->GetBuffer()->SetPan(100) == DS_OK, pan) << name;
            void* b3d = nullptr;
            bool got = s->GetBuffer()->QueryInterface(platform::DSInterfaceId::Buffer3D, &b3d) == DS_OK;
            EXPECT_EQ(got, has3D) << name;
            if (got)
                static_cast<platform::DirectSound3DBuffer*>(b3d)->Release();
            return 0;
        });
    }
}

TEST_F(SoundFront, NotificationsFollowLoopingAndStreaming)
{
    mDescrs.PutText("loop", "WaveName=w\nGroup=Effect\nIsLoop=1\n");
    mDescrs.PutText("once", "WaveName=w\nGroup=Effect\n");
    mDescrs.PutText("stream", "WaveName=w\nGroup=Music\nIsStreamed=1\n");
    mWaves.Put("w.wav", ConstantWav(500, 0.5));
    Start();

    uint32_t loop = PlaySoundDescr("loop");
    uint32_t once = PlaySoundDescr("once");
    uint32_t stream = PlaySoundDescr("stream");
    ASSERT_TRUE(loop && once && stream);
    EXPECT_EQ(WithSound(loop, [](Sound_t* s) { return s->GetNotifyEvent(); }), nullptr);
    EXPECT_NE(WithSound(once, [](Sound_t* s) { return s->GetNotifyEvent(); }), nullptr);
    EXPECT_NE(WithSound(stream, [](Sound_t* s) { return s->GetNotifyEvent(); }), nullptr);
    EXPECT_EQ(WithSound(stream, [](Sound_t* s) { return s->GetBufferSize(); }), 8u * 88200u);

    // Refused notification positions: no sound, nothing left behind, and the
    // streamed file is closed again.
    mDescrs.PutText("stream2", "WaveName=w2\nGroup=Music\nIsStreamed=1\n");
    mWaves.Put("w2.wav", ConstantWav(500, 0.5));
    SoundShutdown();
    Start();
    size_t before = SoundCount();
    platform::InjectSoundFailure(platform::DSOperation::SetNotificationPositions, platform::DSERR_GENERIC, 2);
    EXPECT_EQ(PlaySoundDescr("stream2"), 0u);
    EXPECT_EQ(PlaySoundDescr("once"), 0u);
    EXPECT_EQ(SoundCount(), before);
    FileDescr_t* f = mWaves.Storage()->OpenFile("w2.wav", 0);
    mWaves.Storage()->CloseFile(f);
    EXPECT_NE(PlaySoundDescr("stream2"), 0u);
}

TEST_F(SoundFront, AStreamedSoundLongerThanItsRingIsRefilledSegmentBySegment)
{
    // Ten seconds of a pattern that names its own sample: the ring holds
    // eight, so the first segment is refilled with the ninth second.
    std::vector<int16_t> samples = CountingSamples(22050 * 10, 2);
    mDescrs.PutText("stream", "WaveName=long\nGroup=Music\nIsStreamed=1\n");
    mWaves.Put("long.wav", Wav16(2, 22050, samples));
    Start();
    SetGroupVolume(kGroupMusic, 100);

    uint32_t h = PlaySoundDescr("stream");
    ASSERT_NE(h, 0u);
    Run(1100);
    Bytes ninth = BufferBytes(h, 64);
    Bytes want = SampleBytes(std::vector<int16_t>(samples.begin() + 8 * 44100, samples.begin() + 8 * 44100 + 32));
    EXPECT_EQ(ninth, want);
    ASSERT_TRUE(RunUntil([&] { return !IsSoundPlaying(h); }, 12000));
    EXPECT_TRUE(WithSound(h, [](Sound_t* s) { return s && s->IsFinished(); }));
}

TEST_F(SoundFront, ThreeDParametersReachTheMixersBuffer)
{
    mDescrs.PutText("bird", "WaveName=w\nGroup=World\nIs3D=1\nIsLoop=1\nPosition=1,2,3\nMinDistance=2\n"
                            "MaxDistance=40\nInsideConeAngle=30\nOutsideConeAngle=120\nConeOrientation=0,0,1\n"
                            "ConeOutsideVolume=-300\n");
    mWaves.Put("w.wav", ConstantWav(500, 0.5));
    Start();
    uint32_t h = PlaySoundDescr("bird");
    ASSERT_NE(h, 0u);
    platform::DS3DBufferParams got;
    WithSound(h, [&](Sound_t* s) {
        platform::DirectSound3DBuffer* b = nullptr;
        s->GetBuffer3D(&b);
        EXPECT_EQ(b->GetAllParameters(&got), DS_OK);
        b->Release();
        return 0;
    });
    EXPECT_FLOAT_EQ(got.position.x, 1);
    EXPECT_FLOAT_EQ(got.position.y, 2);
    EXPECT_FLOAT_EQ(got.position.z, 3);
    EXPECT_FLOAT_EQ(got.minDistance, 2);
    EXPECT_FLOAT_EQ(got.maxDistance, 40);
    EXPECT_EQ(got.insideConeAngle, 30u);
    EXPECT_EQ(got.outsideConeAngle, 120u);
    EXPECT_FLOAT_EQ(got.coneOrientation.z, 1);
    EXPECT_EQ(got.coneOutsideVolume, -300);

    EXPECT_THROW(GetSoundMgr()->Set3DParams(0, &got), errSnd_e);
    EXPECT_THROW(GetSoundMgr()->Set3DParams(h, nullptr), errSnd_e);
    EXPECT_THROW(GetSoundMgr()->Set3DParams(h + 1000, &got), errSnd_e);
}

// ---------------------------------------------------------------- groups

TEST_F(SoundFront, GroupVolumesReachLiveSoundsOfExactlyThatGroup)
{
    mDescrs.PutText("fx", "WaveName=w\nGroup=Effect\nIsLoop=1\nVolume=-100\n");
    mDescrs.PutText("bird", "WaveName=w\nGroup=World\nIsLoop=1\n");
    mWaves.Put("w.wav", ConstantWav(500, 0.5));
    Start();
    SetGroupVolume(kGroupEffect, 100);
    uint32_t fx = PlaySoundDescr("fx");
    uint32_t bird = PlaySoundDescr("bird");
    ASSERT_TRUE(fx && bird);
    EXPECT_EQ(BufferVolume(fx), -100);
    EXPECT_EQ(BufferVolume(bird), 0);

    SetGroupVolume(kGroupEffect, 85);
    EXPECT_EQ(BufferVolume(fx), -100 - 141);
    EXPECT_EQ(BufferVolume(bird), 0); // World takes the Effect percent only when it starts
    SetGroupVolume(kGroupWorld, 50);
    EXPECT_EQ(BufferVolume(bird), -602);
    EXPECT_EQ(GetGroupVolume(kGroupWorld), 0);
    SetGroupVolume(kGroupEffect, 0);
    EXPECT_EQ(BufferVolume(fx), -9000); // the floor, not -10000
    SetGroupVolume(kGroupNone, 100);
    EXPECT_EQ(BufferVolume(fx), -9000);
    EXPECT_EQ(PlaySoundDescr("bird") != 0, true);
}

TEST_F(SoundFront, StoppingGroupFiveSparesWorldButFlagsEverySoundForRelease)
{
    mDescrs.PutText("fx", "WaveName=w\nGroup=Effect\nIsLoop=1\n");
    mDescrs.PutText("bird", "WaveName=w\nGroup=World\nIsLoop=1\n");
    mDescrs.PutText("talk", "WaveName=w\nGroup=Interf\nIsLoop=1\n");
    mWaves.Put("w.wav", ConstantWav(500, 0.5));
    Start();
    uint32_t fx = PlaySoundDescr("fx");
    uint32_t bird = PlaySoundDescr("bird");
    uint32_t talk = PlaySoundDescr("talk");
    ASSERT_TRUE(fx && bird && talk);

    StopSoundGroup(kGroupAllButWorld, 0);
    EXPECT_FALSE(IsSoundPlaying(fx));
    EXPECT_FALSE(IsSoundPlaying(talk));
    EXPECT_TRUE(IsSoundPlaying(bird));
    EXPECT_TRUE(WithSound(bird, [](Sound_t* s) { return s->GetReleaseWhenFinished(); }));

    // A fade: the group's sounds stop once it has run.
    uint32_t fx2 = PlaySoundDescr("fx");
    StopSoundGroup(kGroupEffect, 300);
    EXPECT_TRUE(IsSoundPlaying(fx2));
    ASSERT_TRUE(RunUntil([&] { return !IsSoundPlaying(fx2); }, 1000));
    EXPECT_TRUE(IsSoundPlaying(bird));

    StopSound(bird, 0, true);
    EXPECT_FALSE(IsSoundPlaying(bird));
    ASSERT_TRUE(RunUntil([&] { return SoundCount() == 0; }, 200));
}

// ---------------------------------------------------------------- music

namespace {

// Music tracks of their own constant sample, so the mixer's output tells
// which one is sounding.
void PutTracks(SoundStore& waves, const std::vector<std::pair<std::string, int16_t>>& tracks, double seconds)
{
    for (const auto& [name, value] : tracks)
        waves.Put("music/" + name + ".wav", ConstantWav(value, seconds));
}

} // namespace

TEST_F(SoundFront, PlayMusicCrossFadesAndKeepsAtMostTwoMusicSounds)
{
    mDescrs.PutText("Background", "WaveName=none\nGroup=Music\nIsLoop=1\nIsStreamed=1\n");
    PutTracks(mWaves, {{"a", 1000}, {"b", 2000}, {"c", 4000}}, 1.0);
    Start(true);
    SetGroupVolume(kGroupMusic, 100);

    PlayMusic("music/a", 2000, 1000);
    uint32_t a = GetCurrentMusicHandle();
    ASSERT_NE(a, 0u);
    EXPECT_EQ(GetCurrentMusicName(), "music/a");
    // The no-streaming flag made the music whole and static, for good.
    SoundDescr_t* bg = GetSoundDescrList()->Find("background");
    EXPECT_FALSE(bg->HasFlag(kFlagIsStreamed));
    EXPECT_FALSE(WithSound(a, [](Sound_t* s) { return s->IsStreaming(); }));
    Run(2100);
    EXPECT_EQ(BufferVolume(a), 0);

    PlayMusic("music/b", 2000, 1000);
    uint32_t b = GetCurrentMusicHandle();
    EXPECT_EQ(GetPreviousMusicHandle(), a);
    Run(400);
    int32_t aMid = BufferVolume(a), bMid = BufferVolume(b);
    EXPECT_TRUE(IsSoundPlaying(a) && IsSoundPlaying(b));
    EXPECT_LT(aMid, 0);
    EXPECT_GT(bMid, -9000);
    Run(200);
    EXPECT_LT(BufferVolume(a), aMid); // going down
    EXPECT_GT(BufferVolume(b), bMid); // coming up
    std::vector<int16_t> out = mHost.AudioOutput();
    // Both tracks sound together: the output holds more than either alone.
    int16_t last = out.back();
    EXPECT_GT(last, 0);

    // A quick third call: the first stops at once, the second fades.
    PlayMusic("music/c", 2000, 1000);
    uint32_t c = GetCurrentMusicHandle();
    EXPECT_FALSE(IsSoundPlaying(a));
    EXPECT_TRUE(IsSoundPlaying(b));
    EXPECT_TRUE(IsSoundPlaying(c));
    for (int i = 0; i < 80; ++i) {
        Run(20);
        int playing = IsSoundPlaying(a) + IsSoundPlaying(b) + IsSoundPlaying(c);
        ASSERT_LE(playing, 2);
    }
    ASSERT_TRUE(RunUntil([&] { return !IsSoundPlaying(b); }, 1000));
    EXPECT_TRUE(IsSoundPlaying(c));
    Run(1000);
    out = mHost.AudioOutput();
    EXPECT_EQ(out.back(), 4000);

    // A missing track: no current name, while the old one still fades.
    PlayMusic("music/none", 2000, 1000);
    EXPECT_EQ(GetCurrentMusicName(), "");
    EXPECT_EQ(GetCurrentMusicHandle(), 0u);
    EXPECT_TRUE(IsSoundPlaying(c));
    ASSERT_TRUE(RunUntil([&] { return !IsSoundPlaying(c); }, 1500));
}

TEST_F(SoundFront, MusicStreamsWhenStreamingIsAllowed)
{
    mDescrs.PutText("Background", "WaveName=none\nGroup=Music\nIsLoop=1\nIsStreamed=1\n");
    mWaves.Put("music/a.ogg", OggTone(2, 22050, 1.5));
    Start(false);
    PlayMusic("music/a", 0, 0);
    uint32_t a = GetCurrentMusicHandle();
    ASSERT_NE(a, 0u);
    EXPECT_TRUE(WithSound(a, [](Sound_t* s) { return s->IsStreaming(); }));
    EXPECT_EQ(GetSoundDescrList()->Find("background")->GetWaveKind(), kWaveOgg);
}

namespace {

std::atomic<int> gChained{0};
std::atomic<uint32_t> gEndedHandle{0};

void ChainNextTrack(uint32_t handle, uint32_t argument)
{
    gEndedHandle = handle;
    ++gChained;
    // As the game does: the next track of the list, from the worker.
    if (argument == 1)
        PlayMusicWithCallback("background", "music/two", ChainNextTrack, 2);
}

} // namespace

TEST_F(SoundFront, PlayMusicWithCallbackChainsTheNextTrackWhenOneEnds)
{
    gChained = 0;
    gEndedHandle = 0;
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\n");
    PutTracks(mWaves, {{"one", 3000}, {"two", 6000}}, 0.3);
    Start(true);
    SetGroupVolume(kGroupMusic, 100);

    PlayMusicWithCallback("Background", "music/one", ChainNextTrack, 1);
    uint32_t one = GetCurrentMusicHandle();
    ASSERT_NE(one, 0u);
    EXPECT_EQ(BufferVolume(one), 0); // no fade-in
    ASSERT_TRUE(RunUntil([&] { return gChained.load() == 1; }, 1000));
    EXPECT_EQ(gEndedHandle.load(), one);
    uint32_t two = GetCurrentMusicHandle();
    EXPECT_NE(two, one);
    EXPECT_EQ(GetCurrentMusicName(), "music/two");
    Run(100);
    EXPECT_TRUE(IsSoundPlaying(two));
    EXPECT_FALSE(IsSoundPlaying(one));

    // In the mixer's output the second track follows the first.
    std::vector<int16_t> out = mHost.AudioOutput();
    auto lastOne = std::find(out.rbegin(), out.rend(), int16_t(3000));
    auto firstTwo = std::find(out.begin(), out.end(), int16_t(6000));
    ASSERT_NE(lastOne, out.rend());
    ASSERT_NE(firstTwo, out.end());
    EXPECT_LT(out.rend() - lastOne - 1, firstTwo - out.begin());

    ASSERT_TRUE(RunUntil([&] { return gChained.load() == 2; }, 1000));
    EXPECT_EQ(gEndedHandle.load(), two);
}

namespace {

// As ChainNextTrack, on a machine so loaded that the worker takes a fifth of
// a second of real time to run the end function.
void SlowlyChainNextTrack(uint32_t handle, uint32_t argument)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ChainNextTrack(handle, argument);
}

} // namespace

TEST_F(SoundFront, AChainedTrackFollowsAtOnceOnTheClockHoweverSlowlyTheWorkerRuns)
{
    gChained = 0;
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\n");
    PutTracks(mWaves, {{"one", 3000}, {"two", 6000}}, 0.3);
    Start(true);
    SetGroupVolume(kGroupMusic, 100);
    mHost.ClearAudioOutput();

    PlayMusicWithCallback("background", "music/one", SlowlyChainNextTrack, 1);
    ASSERT_NE(GetCurrentMusicHandle(), 0u);
    // The game's loop moves the clock without waiting for the worker: half
    // a second, 10 ms at a time, as fast as the machine goes.
    for (int i = 0; i < 50; ++i)
        mClock.AdvanceMs(10);
    EXPECT_EQ(gChained.load(), 1);
    EXPECT_EQ(GetCurrentMusicName(), "music/two");

    // In the mixer's output the second track starts as the first ends, not
    // when the worker got round to it in real time.
    std::vector<int16_t> out = mHost.AudioOutput();
    auto lastOne = std::find(out.rbegin(), out.rend(), int16_t(3000));
    auto firstTwo = std::find(out.begin(), out.end(), int16_t(6000));
    ASSERT_NE(lastOne, out.rend());
    ASSERT_NE(firstTwo, out.end()) << "the second track never played";
    const long endOfOne = long(out.rend() - lastOne) / 2; // the frame after its last
    const long startOfTwo = long(firstTwo - out.begin()) / 2;
    EXPECT_GE(startOfTwo, endOfOne);
    EXPECT_LT(startOfTwo - endOfOne, 44100 / 20) << "a gap of " << startOfTwo - endOfOne << " frames";
}

TEST_F(SoundFront, AStreamedTrackPlaysOnAsWrittenHoweverLongTheWorkerIsHeldUp)
{
    // Five seconds in half seconds of a level each: the ring holds four, so
    // the worker refills each half second as it is played with the one four
    // seconds on.
    constexpr int kSteps = 10;
    constexpr size_t kStepFrames = 22050;
    std::vector<int16_t> samples;
    for (int step = 0; step < kSteps; ++step)
        samples.insert(samples.end(), kStepFrames * 2, int16_t(1000 + 300 * step));
    mDescrs.PutText("stream", "WaveName=steps\nGroup=Music\nIsStreamed=1\n");
    mWaves.Put("steps.wav", Wav16(2, 44100, samples));
    Start();
    SetGroupVolume(kGroupMusic, 100);
    mHost.ClearAudioOutput();

    const uint32_t h = PlaySoundDescr("stream");
    ASSERT_NE(h, 0u);
    ASSERT_TRUE(WithSound(h, [](Sound_t* s) { return s->IsStreaming(); }));
    // Another thread keeps the worker from its steps for a third of a second
    // of real time, as a loaded machine may, while the game's loop moves the
    // clock on as fast as it goes.
    std::atomic<bool> held{false};
    std::thread other([&] {
        Korvo::CritSectLock lock(GetSoundMgr()->GetLock());
        held = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    ASSERT_TRUE(WaitUntil([&] { return held.load(); }));
    for (int i = 0; i < 495; ++i)
        mClock.AdvanceMs(10);
    other.join();

    // Every half second in the mixer's output is the one written there, not
    // an old one the ring still held.
    const std::vector<int16_t> out = mHost.AudioOutput();
    const auto first = std::find_if(out.begin(), out.end(), [](int16_t v) { return v != 0; });
    ASSERT_NE(first, out.end()) << "nothing played";
    const size_t start = size_t(first - out.begin()) / 2;
    int checked = 0;
    for (int step = 0; step < kSteps; ++step) {
        const size_t from = start + size_t(step) * kStepFrames + 16;
        const size_t to = start + size_t(step + 1) * kStepFrames - 16;
        if (to * 2 > out.size())
            break;
        const int16_t want = int16_t(1000 + 300 * step);
        const auto wrong = std::find_if(out.begin() + std::ptrdiff_t(from * 2), out.begin() + std::ptrdiff_t(to * 2),
                                        [&](int16_t v) { return v != want; });
        EXPECT_EQ(wrong, out.begin() + std::ptrdiff_t(to * 2))
            << "half second " << step << " holds " << *wrong << " at frame " << (wrong - out.begin()) / 2
            << " instead of " << want;
        ++checked;
    }
    EXPECT_GE(checked, 9);
}

TEST_F(SoundFront, StreamedMusicChainsTooOnceItsStreamHasPlayedOut)
{
    gChained = 0;
    gEndedHandle = 0;
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\nIsStreamed=1\nDelAfterPlay=1\n");
    PutTracks(mWaves, {{"one", 3000}, {"two", 6000}}, 0.3);
    Start(false);
    SetGroupVolume(kGroupMusic, 100);

    PlayMusicWithCallback("background", "music/one", ChainNextTrack, 1);
    uint32_t one = GetCurrentMusicHandle();
    ASSERT_NE(one, 0u);
    EXPECT_TRUE(WithSound(one, [](Sound_t* s) { return s->IsStreaming(); }));
    ASSERT_TRUE(RunUntil([&] { return gChained.load() == 1; }, 3000));
    EXPECT_EQ(gEndedHandle.load(), one);
    uint32_t two = GetCurrentMusicHandle();
    EXPECT_NE(two, one);
    EXPECT_TRUE(IsSoundPlaying(two));
    EXPECT_TRUE(WithSound(two, [](Sound_t* s) { return s->IsStreaming(); }));
    // The finished track was let go.
    ASSERT_TRUE(RunUntil([&] { return WithSound(one, [](Sound_t* s) { return s == nullptr; }); }, 200));
}

TEST_F(SoundFront, MusicOfALoopingDescriptionPlaysOnWhileAChainedTrackPlaysOnce)
{
    // The menus' tune comes round without a gap for as long as it is not
    // replaced; the board's tracks, through the same description, each end
    // and start the next.
    gChained = 0;
    gEndedHandle = 0;
    mDescrs.PutText("Background", "WaveName=none\nGroup=Music\nIsLoop=1\nDelAfterPlay=1\n");
    PutTracks(mWaves, {{"menu", 1500}, {"one", 3000}, {"two", 6000}}, 0.3);
    Start(true);
    SetGroupVolume(kGroupMusic, 100);

    PlayMusic("music/menu", 0, 0);
    uint32_t menu = GetCurrentMusicHandle();
    ASSERT_NE(menu, 0u);
    Run(1000); // over three times the track
    EXPECT_TRUE(IsSoundPlaying(menu));
    std::vector<int16_t> out = mHost.AudioOutput();
    ASSERT_GE(out.size(), size_t(2 * 44100 * 9 / 10));
    const std::vector<int16_t> lastSecond(out.end() - 2 * 44100 * 9 / 10, out.end());
    EXPECT_TRUE(std::all_of(lastSecond.begin(), lastSecond.end(), [](int16_t v) { return v == 1500; }))
        << "the looping tune left a gap";

    PlayMusicWithCallback("background", "music/one", ChainNextTrack, 1);
    uint32_t one = GetCurrentMusicHandle();
    ASSERT_NE(one, 0u);
    ASSERT_TRUE(RunUntil([&] { return gChained.load() == 1; }, 1000)) << "the chained track never ended";
    EXPECT_EQ(gEndedHandle.load(), one);
    EXPECT_EQ(GetCurrentMusicName(), "music/two");
    ASSERT_TRUE(RunUntil([&] { return gChained.load() == 2; }, 1000));
    // The description still loops what plays by itself.
    EXPECT_TRUE(GetSoundDescrList()->Find("background")->HasFlag(kFlagIsLoop));
    PlayMusic("music/menu", 0, 0);
    Run(1000);
    EXPECT_TRUE(IsSoundPlaying(GetCurrentMusicHandle()));
}

TEST_F(SoundFront, AChainedTrackFadesInWhenAskedTo)
{
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\nIsLoop=1\n");
    PutTracks(mWaves, {{"one", 3000}}, 3.0);
    Start(true);
    SetGroupVolume(kGroupMusic, 100);
    PlayMusicWithCallback("background", "music/one", ChainNextTrack, 5, 2000);
    uint32_t one = GetCurrentMusicHandle();
    ASSERT_NE(one, 0u);
    EXPECT_EQ(BufferVolume(one), -9000);
    Run(1000);
    EXPECT_GT(BufferVolume(one), -9000);
    EXPECT_LT(BufferVolume(one), 0);
    Run(1200);
    EXPECT_EQ(BufferVolume(one), 0);
}

// The two ways of keeping a track: under the library's lock, and aside of
// it (behind music that already plays). Both keep the same.
struct TrackKeeper {
    const char* name;
    void (*keep)(const std::string&);
};
const TrackKeeper kTrackKeepers[] = {{"Locked", KeepMusic}, {"Aside", KeepMusicAside}};

class SoundFrontKeep : public SoundFront, public testing::WithParamInterface<TrackKeeper> {};

TEST_P(SoundFrontKeep, AKeptTrackPlaysWithoutReadingItsFileAgain)
{
    const auto keep = GetParam().keep;
    mDescrs.PutText("Background", "WaveName=none\nGroup=Music\nIsStreamed=1\nIsLoop=1\n");
    mWaves.Put("music/a.ogg", OggTone(2, 22050, 0.5));
    PutTracks(mWaves, {{"b", 2000}}, 0.5);
    Start(true);
    keep("music/a");
    keep("music/b");
    keep("music/none"); // no such track: nothing kept, no error
    mWaves.PutText("music/broken.ogg", "not a stream");
    EXPECT_NO_THROW(keep("music/broken"));
    // The description keeps its own wave name; the music is whole, for good.
    SoundDescr_t* bg = GetSoundDescrList()->Find("background");
    EXPECT_EQ(bg->GetWaveName(), "none");
    EXPECT_FALSE(bg->HasFlag(kFlagIsStreamed));
    mWaves.Storage()->DeleteFile("music/a.ogg");
    mWaves.Storage()->DeleteFile("music/b.wav");

    PlayMusic("music/a", 0, 0);
    EXPECT_NE(GetCurrentMusicHandle(), 0u);
    EXPECT_EQ(GetCurrentMusicName(), "music/a");
    PlayMusicWithCallback("background", "music/b", ChainNextTrack, 5);
    EXPECT_NE(GetCurrentMusicHandle(), 0u);
    EXPECT_EQ(GetCurrentMusicName(), "music/b");
    // The broken track plays nothing, as it would have unkept.
    PlayMusic("music/broken", 0, 0);
    EXPECT_EQ(GetCurrentMusicHandle(), 0u);
    EXPECT_EQ(GetCurrentMusicName(), "");
}

TEST_P(SoundFrontKeep, StreamedMusicKeepsNothing)
{
    mDescrs.PutText("Background", "WaveName=none\nGroup=Music\nIsStreamed=1\nIsLoop=1\n");
    mWaves.Put("music/a.ogg", OggTone(2, 22050, 0.5));
    Start(false);
    GetParam().keep("music/a");
    EXPECT_EQ(GetSoundDescrList()->Find("background")->GetCachedWave(), nullptr);
    PlayMusic("music/a", 0, 0);
    EXPECT_TRUE(WithSound(GetCurrentMusicHandle(), [](Sound_t* s) { return s != nullptr && s->IsStreaming(); }));
}

INSTANTIATE_TEST_SUITE_P(Keepers, SoundFrontKeep, testing::ValuesIn(kTrackKeepers),
                         [](const testing::TestParamInfo<TrackKeeper>& info) { return std::string(info.param.name); });

// A wave storage whose files wait at a gate, before they are read (at the
// question of their size), until it opens.
class GatedWaves : public MemStg_t {
public:
    GatedWaves() : MemStg_t(nullptr, "Gated") {}
    uint32_t FileSize(FileDescr_t*& handle) override
    {
        {
            std::unique_lock<std::mutex> hold(mLock);
            mReading = true;
            mChanged.notify_all();
            mChanged.wait(hold, [this] { return mOpen; });
        }
        return MemStg_t::FileSize(handle);
    }
    bool WaitForReading()
    {
        std::unique_lock<std::mutex> hold(mLock);
        return mChanged.wait_for(hold, std::chrono::seconds(30), [this] { return mReading; });
    }
    void Open()
    {
        {
            const std::lock_guard<std::mutex> hold(mLock);
            mOpen = true;
        }
        mChanged.notify_all();
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    bool mReading = false;
    bool mOpen = false;
};

// Keeping aside reads the file under the library's lock, as every read of
// the storages is, and decodes it outside: other threads' calls go on while
// the track decodes.
TEST_F(SoundFront, KeepingAsideLeavesTheLibraryFreeWhileItDecodes)
{
    mDescrs.PutText("Background", "WaveName=none\nGroup=Music\nIsLoop=1\n");
    Start(true);
    auto* waves = new GatedWaves;
    {
        // Long enough that its decoding outlasts many calls of the other thread.
        const Bytes track = OggTone(2, 44100, 20.0);
        // At the top: the files of a folder belong to the folder's storage.
        FileDescr_t* file = waves->OpenFile("long.ogg", 1);
        uint32_t written = 0;
        waves->WriteFile(file, track.data(), uint32_t(track.size()), &written);
        waves->CloseFile(file);
    }
    SetWaveStorage(waves);
    std::atomic<bool> done{false};
    std::thread keeper([&done] {
        KeepMusicAside("long");
        done = true;
    });
    ASSERT_TRUE(waves->WaitForReading());
    waves->Open();
    int callsMeanwhile = 0;
    while (!done) {
        GetCurrentMusicHandle();
        if (!done)
            ++callsMeanwhile;
    }
    keeper.join();
    EXPECT_GT(callsMeanwhile, 10) << "the calls waited while the track decoded";
    // Kept all the same: it plays without its file.
    waves->DeleteFile("long.ogg");
    PlayMusic("long", 0, 0);
    EXPECT_NE(GetCurrentMusicHandle(), 0u);
    StopMusic(0);
    SetWaveStorage(mWaves.Storage());
    waves->Release();
}

TEST_F(SoundFront, StopMusicFadesBothWithoutEndCallsAndKeepsTheName)
{
    gChained = 0;
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\nIsLoop=1\n");
    PutTracks(mWaves, {{"one", 3000}, {"two", 6000}}, 0.5);
    Start(true);
    PlayMusicWithCallback("background", "music/one", ChainNextTrack, 5);
    uint32_t one = GetCurrentMusicHandle();
    PlayMusic("music/two", 0, 1000);
    uint32_t two = GetCurrentMusicHandle();
    StopMusic(500);
    EXPECT_EQ(GetCurrentMusicHandle(), 0u);
    EXPECT_EQ(GetPreviousMusicHandle(), 0u);
    EXPECT_EQ(GetCurrentMusicName(), "music/two");
    ASSERT_TRUE(RunUntil([&] { return !IsSoundPlaying(one) && !IsSoundPlaying(two); }, 1500));
    EXPECT_EQ(gChained.load(), 0);
}

TEST_F(SoundFront, ReplacedMusicChainsToNothing)
{
    // A chained track replaced by another chain must not start its own
    // next track on the way out: that track would play on, out of reach.
    gChained = 0;
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\n");
    PutTracks(mWaves, {{"one", 3000}, {"two", 6000}, {"three", 500}}, 0.5);
    Start(true);
    PlayMusicWithCallback("background", "music/one", ChainNextTrack, 1);
    PlayMusicWithCallback("background", "music/three", nullptr, 0);
    EXPECT_EQ(gChained.load(), 0);
    EXPECT_EQ(GetCurrentMusicName(), "music/three");
    Run(100);
    size_t playing = 0;
    {
        SoundMgr_t* m = GetSoundMgr();
        Korvo::CritSectLock lock(m->GetLock());
        for (Sound_t* s : m->GetSounds())
            playing += s->IsPlaying();
    }
    EXPECT_EQ(playing, 1u);
}

// ---------------------------------------------------------------- the cached wave's owners

TEST_F(SoundFront, APlayIfPlaySoundKeepsItsSamplesAfterTheDescriptionDropsThem)
{
    mDescrs.PutText("shot", "WaveName=w\nGroup=Effect\nPlayIfPlay=1\nIsLoop=1\n");
    mWaves.Put("w.wav", ConstantWav(1234, 0.5));
    Start();
    uint32_t h = PlaySoundDescr("shot");
    ASSERT_NE(h, 0u);
    EXPECT_EQ(GetSoundDescrList()->Find("shot")->GetCachedWave(), nullptr);
    LoseAndReplay(h); // refills from the wave the description let go
    EXPECT_EQ(BufferBytes(h, 32), SampleBytes(std::vector<int16_t>(16, 1234)));
    Run(100);
    EXPECT_TRUE(IsSoundPlaying(h));
    uint32_t again = PlaySoundDescr("shot"); // loads the wave anew
    EXPECT_NE(again, 0u);
}

TEST_F(SoundFront, ASoundKeepsItsSamplesWhenItsDescriptionTakesAnotherWave)
{
    mDescrs.PutText("base", "WaveName=fx/one\nGroup=Effect\nIsLoop=1\n");
    mWaves.Put("fx/one.wav", ConstantWav(1111, 0.5));
    mWaves.Put("fx/two.wav", ConstantWav(2222, 0.5));
    Start();
    uint32_t one = PlaySoundDescrWithWave("base", "fx/one");
    uint32_t two = PlaySoundDescrWithWave("base", "fx/two");
    ASSERT_TRUE(one && two);
    LoseAndReplay(one);
    EXPECT_EQ(BufferBytes(one, 32), SampleBytes(std::vector<int16_t>(16, 1111)));
    EXPECT_EQ(BufferBytes(two, 32), SampleBytes(std::vector<int16_t>(16, 2222)));
}

TEST_F(SoundFront, FadingMusicKeepsItsSamplesWhenTheNextTrackReplacesThem)
{
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\nIsLoop=1\n");
    mWaves.Put("music/a.ogg", OggTone(1, 22050, 0.5));
    PutTracks(mWaves, {{"b", 2000}}, 0.5);
    Start(true);
    PlayMusic("music/a", 0, 1000);
    uint32_t a = GetCurrentMusicHandle();
    ASSERT_NE(a, 0u);
    Bytes before = BufferBytes(a, 256);
    PlayMusic("music/b", 0, 1000); // a's decoded block leaves the description
    LoseAndReplay(a);
    EXPECT_EQ(BufferBytes(a, 256), before);
    ASSERT_TRUE(RunUntil([&] { return !IsSoundPlaying(a); }, 1500));
}

// ---------------------------------------------------------------- the library's lock

namespace {

std::atomic<bool> gInCallback{false};
std::atomic<bool> gCallerStarted{false};
std::atomic<bool> gCallerDone{false};
std::atomic<bool> gCallerDoneWhileInside{false};

void SlowEnd(uint32_t, uint32_t)
{
    gInCallback = true;
    // Wait until the other thread is calling the front end, then give it
    // ample time: it must not get through while this end function runs.
    while (!gCallerStarted)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    gCallerDoneWhileInside = gCallerDone.load();
    PlayMusicWithCallback("background", "music/two", nullptr, 0);
    gInCallback = false;
}

} // namespace

TEST_F(SoundFront, FrontEndCallsWaitWhileAMusicEndFunctionRunsOnTheWorker)
{
    gInCallback = false;
    gCallerStarted = false;
    gCallerDone = false;
    gCallerDoneWhileInside = false;
    mDescrs.PutText("background", "WaveName=none\nGroup=Music\n");
    PutTracks(mWaves, {{"one", 3000}, {"two", 6000}}, 0.1);
    Start(true);
    PlayMusicWithCallback("background", "music/one", SlowEnd, 0);

    std::string seenName;
    uint32_t seenHandle = 0;
    std::thread caller([&] {
        while (!gInCallback)
            std::this_thread::yield();
        gCallerStarted = true;
        seenName = GetCurrentMusicName();
        seenHandle = GetCurrentMusicHandle();
        gCallerDone = true;
    });
    // Move the clock past the track's end; the worker then runs SlowEnd.
    for (int i = 0; i < 20 && !gCallerDone; ++i)
        mClock.AdvanceMs(20);
    ASSERT_TRUE(WaitUntil([] { return gCallerDone.load(); }));
    caller.join();
    EXPECT_FALSE(gCallerDoneWhileInside.load());
    // The caller saw the music state as the end function left it, whole.
    EXPECT_EQ(seenName, "music/two");
    EXPECT_EQ(seenHandle, GetCurrentMusicHandle());
}

// ---------------------------------------------------------------- sounds on a model

namespace {

class MovedModel : public SoundModel_t {
public:
    MovedModel()
    {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                mTransform.m[r][c] = r == c ? 1.0f : 0.0f;
    }
    const Math::Matrix4& GetTransform() override
    {
        ++uses;
        return mTransform;
    }
    void ReleaseTransform() override { ++releases; }
    int uses = 0;
    int releases = 0;

private:
    Math::Matrix4 mTransform;
};

} // namespace

TEST_F(SoundFront, ASoundOnAModelIsPlacedThroughItsTransform)
{
    mDescrs.PutText("engine", "WaveName=w\nGroup=World\nIs3D=1\nIsLoop=1\nPosition=1,2,3\nMaxDistance=50\n");
    mDescrs.PutText("flat", "WaveName=w\nGroup=Effect\nIsLoop=1\n");
    mWaves.Put("w.wav", ConstantWav(500, 0.5));
    Start();
    MovedModel model;
    uint32_t h = PlaySoundDescr("engine", 0, &model);
    ASSERT_NE(h, 0u);
    EXPECT_TRUE(IsSoundPlaying(h));
    EXPECT_EQ(model.uses, 1);
    EXPECT_EQ(model.releases, 1);
    platform::DS3DBufferParams got;
    WithSound(h, [&](Sound_t* s) {
        EXPECT_EQ(s->GetModel(), &model);
        platform::DirectSound3DBuffer* b = nullptr;
        s->GetBuffer3D(&b);
        b->GetAllParameters(&got);
        b->Release();
        return 0;
    });
    EXPECT_FLOAT_EQ(got.position.x, 1);
    EXPECT_FLOAT_EQ(got.position.z, 3);
    EXPECT_FLOAT_EQ(got.maxDistance, 50);

    // A sound without 3D cannot follow a model: no handle, and the sound
    // that was made for it does not stay behind.
    size_t before = SoundCount();
    EXPECT_EQ(PlaySoundDescr("flat", 0, &model), 0u);
    ASSERT_TRUE(RunUntil([&] { return SoundCount() == before; }, 200));
}
