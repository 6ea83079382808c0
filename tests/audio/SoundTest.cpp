/*
 * Checks single sounds and streams by what reaches the headless device: buffer bytes, volume, play
 * position and the codes of raised errors. Time passes only when a test advances the clock, after
 * which the test calls UpdateFade or OnNotify itself, so each step can be looked at alone. Streams
 * are compared with the same wave decoded separately or built from known samples. Device faults
 * are injected just before the call that should meet them.
 */
#include "audio/SndError.h"
#include "tests/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <memory>

using namespace audiotest;
using Sound::Sound_t;
using Sound::StreamingSound_t;

namespace {

// Plain globals are enough because the end functions run on the test's own thread. SetUp resets
// just the counter, so the handle and argument mean something only after a call has been counted.
int gEndCalls = 0;
uint32_t gEndHandle = 0;
uint32_t gEndArgument = 0;

void CountEnd(uint32_t handle, uint32_t argument)
{
    ++gEndCalls;
    gEndHandle = handle;
    gEndArgument = argument;
}

// Sounds on a device of their own, driven by the test itself (no worker):
// the test moves the clock and calls the sound's notification as the worker
// would. A manager that is never started takes the stream ends.
class SoundObjects : public ::testing::Test {
protected:
    void SetUp() override
    {
        gEndCalls = 0;
        ASSERT_EQ(platform::DirectSoundCreate(nullptr, &mDevice, nullptr), platform::DS_OK);
        platform::DSBufferDesc primary;
        primary.flags = platform::dsbcaps::kPrimaryBuffer;
        ASSERT_EQ(mDevice->CreateSoundBuffer(primary, &mPrimary, nullptr), platform::DS_OK);
        // The primary buffer gets the format that most streams here use: 4 bytes to a block and
        // 88200 bytes a second, so one second is exactly one segment.
        platform::WaveFormat f;
        f.formatTag = 1;
        f.channels = 2;
        f.samplesPerSec = 22050;
        f.bitsPerSample = 16;
        f.blockAlign = 4;
        f.avgBytesPerSec = 88200;
        mPrimary->SetFormat(f);
    }
    // The order follows who uses whom. The sounds go first, since they hold device buffers and the
    // streams were given the manager's pointer. Then come the manager, the primary buffer and
    // finally the device. The null checks cover a SetUp that failed halfway.
    void TearDown() override
    {
        platform::ClearSoundFailures();
        mSounds.clear();
        mManager.reset();
        if (mPrimary)
            mPrimary->Release();
        if (mDevice)
            mDevice->Release();
    }

    // Keeps a copy of the file for the sound, so a caller may pass a temporary. The returned
    // pointer belongs to mSounds and must not be deleted.
    Sound_t* Static(const Bytes& wav, bool loop)
    {
        mKept.push_back(wav);
        mSounds.emplace_back(MakeStatic(nullptr, mDevice, mKept.back(), loop));
        return mSounds.back().get();
    }
    StreamingSound_t* Stream(const Bytes& file, bool ogg, bool loop)
    {
        auto* s = MakeStream(mManager.get(), mDevice, file, ogg, loop);
        mSounds.emplace_back(s);
        return s;
    }
    // One second of the clock: one segment of a 22050 Hz stereo stream.
    void Second() { mRig.clock.AdvanceMs(1000); }

    HeadlessSound mRig;
    platform::DirectSound* mDevice = nullptr;
    platform::DirectSoundBuffer* mPrimary = nullptr;
    std::unique_ptr<Sound::SoundMgr_t> mManager = std::make_unique<Sound::SoundMgr_t>();
    // A list and not a vector, because adding a file must not move the bytes of the earlier ones
    // that sounds may still read.
    std::list<Bytes> mKept;
    std::vector<std::unique_ptr<Sound_t>> mSounds;
};

const Bytes& Tone()
{
    // 2205 frames of 4 bytes are 8820 bytes of samples, which start 44 bytes into the file.
    static const Bytes wav = Wav16(2, 22050, CountingSamples(22050 / 10, 2)); // 100 ms
    return wav;
}

// --- Fades ----------------------------------------------------------------------------------------

TEST_F(SoundObjects, AFadeOutOf300MsFromFullTakes15StepsAndStopsOnThe16thTick)
{
    Sound_t* s = Static(Tone(), true);
    s->Play(0);
    ASSERT_EQ(BufferVolume(s->GetBuffer()), 0);
    s->SetEndCallback(CountEnd, 7);
    s->FadeOut(300);
    // 300 ms at 20 ms a tick are 15 steps, and the way from 0 to -9000 divided by 15 is -600. The
    // 15th tick reaches -9000 with the sound still playing.
    EXPECT_EQ(s->GetFadeSteps(), 15);
    EXPECT_EQ(s->GetFadeStep(), -600);
    for (int tick = 1; tick <= 15; ++tick) {
        EXPECT_FALSE(s->UpdateFade(20)) << tick;
        EXPECT_EQ(BufferVolume(s->GetBuffer()), -600 * tick);
        EXPECT_TRUE(s->IsPlaying());
    }
    // True is the answer of the one tick that stops the sound. The manager's worker can use it to
    // stop a single sound in a tick.
    EXPECT_TRUE(s->UpdateFade(20));
    EXPECT_FALSE(s->IsPlaying());
    EXPECT_TRUE(s->IsFinished());
    EXPECT_FALSE(s->IsFading());
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_EQ(gEndArgument, 7u);
    EXPECT_FALSE(s->UpdateFade(20)); // nothing more to do
}

TEST_F(SoundObjects, AFadeInOf2000MsToMinus602TakesStepsOf83AndEndsAtMinus617)
{
    Sound_t* s = Static(Tone(), true);
    s->SetVolume(-602, false);
    s->Play(2000);
    EXPECT_EQ(BufferVolume(s->GetBuffer()), -9000);
    EXPECT_EQ(s->GetFadeSteps(), 100);
    // The way from -9000 to -602 is 8398, and divided by 100 steps it gives 83, with the remainder
    // dropped.
    EXPECT_EQ(s->GetFadeStep(), 83);
    for (int tick = 1; tick <= 100; ++tick)
        ASSERT_FALSE(s->UpdateFade(20)) << tick;
    EXPECT_TRUE(s->IsFading());
    EXPECT_FALSE(s->UpdateFade(20)); // the 101st tick ends it
    EXPECT_FALSE(s->IsFading());
    // After 100 ticks the volume is -9000 + 8300 = -700. The tick that ends the fade adds one more
    // step and gives -617, so the sound stays 15 below its target because of the dropped
    // remainder.
    EXPECT_EQ(BufferVolume(s->GetBuffer()), -617);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(s->IsFinished());
}

TEST_F(SoundObjects, AShortFadeInHasOneStepAndNeverEndsAboveItsTarget)
{
    Sound_t* s = Static(Tone(), true);
    s->SetVolume(-5000, false);
    s->Play(10); // 10 / 20 is 0 steps, raised to 1
    EXPECT_EQ(s->GetFadeSteps(), 1);
    // With a single step the whole way from -9000 to -5000 is taken at once, so the first tick
    // already reaches the target and the second has to be held there.
    EXPECT_EQ(s->GetFadeStep(), 4000);
    EXPECT_FALSE(s->UpdateFade(20));
    EXPECT_EQ(BufferVolume(s->GetBuffer()), -5000);
    EXPECT_FALSE(s->UpdateFade(20));
    EXPECT_FALSE(s->IsFading());
    // The step added once more would give -1000, louder than the sound.
    EXPECT_EQ(BufferVolume(s->GetBuffer()), -5000);
}

TEST_F(SoundObjects, AGroupVolumeChangeLeavesAFadeOutAloneAndEndsAFadeIn)
{
    Sound_t* out = Static(Tone(), true);
    out->Play(0);
    out->FadeOut(1000);
    out->UpdateFade(20);
    // 1000 ms are 50 steps of -180, so one tick has brought the buffer to -180. The new group
    // volume is stored, but must not pull the buffer away from that course.
    int32_t before = BufferVolume(out->GetBuffer());
    out->SetGroupVolume(-1204, true);
    EXPECT_EQ(out->GetGroupVolume(), -1204);
    EXPECT_EQ(BufferVolume(out->GetBuffer()), before);
    EXPECT_TRUE(out->IsFading());

    Sound_t* in = Static(Tone(), true);
    in->Play(1000);
    in->UpdateFade(20);
    in->SetGroupVolume(-602, true);
    // A fade-in would go on towards a target worked out from the old group volume, so the change
    // ends it and sets own plus group volume at once: 0 - 602.
    EXPECT_FALSE(in->IsFading());
    EXPECT_EQ(BufferVolume(in->GetBuffer()), -602);

    // Own plus group volume stays within -9000..0.
    in->SetVolume(-8500, true);
    // -8500 - 602 = -9102, which is held at -9000. The group volume of -10000 below passes the
    // limit on its own and is held at the same place.
    EXPECT_EQ(BufferVolume(in->GetBuffer()), -9000);
    in->SetGroupVolume(-10000, true);
    EXPECT_EQ(BufferVolume(in->GetBuffer()), -9000);
}

// --- Ends -----------------------------------------------------------------------------------------

TEST_F(SoundObjects, EndFunctionsRunAtMostOnce)
{
    Sound_t* s = Static(Tone(), false);
    s->SetEndCallback(CountEnd, 3);
    s->CallEndCallback();
    // The first call uses the end function up, so the second finds nothing to run.
    s->CallEndCallback();
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_EQ(gEndHandle, s->GetHandle());

    // Setting a function again arms the sound for one more end. Of the two stops the first runs
    // it, bringing the count from 1 to 2.
    s->SetEndCallback(CountEnd, 4);
    s->Play(0);
    s->Stop();
    s->Stop();
    EXPECT_EQ(gEndCalls, 2);
    EXPECT_TRUE(s->IsFinished());
}

TEST_F(SoundObjects, ANonLoopingSoundSignalsItsEndOnceAndIsRewound)
{
    Sound_t* s = Static(Tone(), false);
    ASSERT_NE(s->GetNotifyEvent(), nullptr);
    platform::Event* event = s->GetNotifyEvent()->GetEvent();
    s->SetEndCallback(CountEnd, 0);
    s->Play(0);
    // Half of the 100 ms tone: the event must not come early. The next step goes to 150 ms, past
    // the end.
    mRig.clock.AdvanceMs(50);
    EXPECT_FALSE(event->IsSet());
    mRig.clock.AdvanceMs(100);
    ASSERT_TRUE(event->IsSet());
    EXPECT_FALSE(s->OnNotify());
    // OnNotify has to reset the event itself, or a waiting worker would be woken again for the
    // same end.
    EXPECT_FALSE(event->IsSet());
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_TRUE(s->IsFinished());
    // Starts at 1 so that a position call that wrote nothing cannot pass for a rewound buffer.
    uint32_t play = 1, write = 0;
    s->GetBuffer()->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);

    // Ready to play again; finished stays set.
    s->Play(0);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_TRUE(s->IsFinished());
}

TEST_F(SoundObjects, ALoopingStaticSoundHasNoEventAndPlaysOn)
{
    Sound_t* s = Static(Tone(), true);
    // A looping static sound has no end to signal and no ring to refill, so it gets no event. Code
    // that takes GetNotifyEvent must allow for null.
    EXPECT_EQ(s->GetNotifyEvent(), nullptr);
    s->Play(0);
    mRig.clock.AdvanceMs(1000);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(s->IsFinished());
}

TEST_F(SoundObjects, AStopTheDeviceRefusesStillEndsTheSoundThenReports31)
{
    Sound_t* s = Static(Tone(), true);
    s->SetEndCallback(CountEnd, 0);
    s->Play(0);
    // The failure is raised after the end has been handled: a caller that catches code 31 finds
    // the sound finished and its end function already run.
    platform::InjectSoundFailure(platform::DSOperation::Stop, platform::DSERR_GENERIC);
    try {
        s->Stop();
        FAIL() << "no error";
    } catch (const errSnd_e& e) {
        EXPECT_EQ(e.GetCode(), 31u);
    }
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_TRUE(s->IsFinished());
}

// --- Buffer faults and missing parts ---------------------------------------------------------------

TEST_F(SoundObjects, ALostBufferIsRestoredAndRefilledButNotTriedForEver)
{
    Sound_t* s = Static(Tone(), true);
    // The buffer is reported lost three times before it recovers. A restored buffer has lost its
    // contents, so the check below compares its first 8 bytes with the wave after the 44-byte
    // header.
    platform::InjectBufferLost(s->GetBuffer(), 3);
    s->Play(0);
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_EQ(BufferBytes(s->GetBuffer(), 0, 8), Bytes(Tone().begin() + 44, Tone().begin() + 52));

    Sound_t* stuck = Static(Tone(), true);
    // Far more losses than a retry loop should sit through. Play has to give up with code 10
    // instead of spinning.
    platform::InjectBufferLost(stuck->GetBuffer(), 1000000);
    try {
        stuck->Play(0);
        FAIL() << "no error";
    } catch (const errSnd_e& e) {
        EXPECT_EQ(e.GetCode(), 10u);
    }
    // Ends the injected losses so that the cleanup meets a normal buffer.
    platform::InjectBufferLost(stuck->GetBuffer(), 0);
}

TEST_F(SoundObjects, DeviceFailuresGiveTheirCodes)
{
    Sound_t* s = Static(Tone(), false);
    struct Case {
        platform::DSOperation operation;
        uint32_t code;
        void (*call)(Sound_t*);
    };
    // Each row pairs a device operation with the sound's call that reaches it. All rows share one
    // sound, so a failed call must leave it usable for the next.
    const Case cases[] = {
        {platform::DSOperation::Play, 32, [](Sound_t* x) { x->Play(0); }},
        {platform::DSOperation::SetCurrentPosition, 30, [](Sound_t* x) { x->Rewind(); }},
        {platform::DSOperation::GetStatus, 16, [](Sound_t* x) { x->RestoreIfLost(nullptr); }},
        {platform::DSOperation::Lock, 11, [](Sound_t* x) { x->FillBuffer(false); }},
        {platform::DSOperation::QueryBuffer3D, 23,
         [](Sound_t* x) {
             platform::DirectSound3DBuffer* b = nullptr;
             x->GetBuffer3D(&b);
         }},
    };
    for (const Case& c : cases) {
        platform::InjectSoundFailure(c.operation, platform::DSERR_GENERIC);
        try {
            c.call(s);
            ADD_FAILURE() << "no error for " << c.code;
        } catch (const errSnd_e& e) {
            EXPECT_EQ(e.GetCode(), c.code);
        }
        platform::ClearSoundFailures();
    }
    try {
        // A null result pointer is the caller's mistake and has its own code, 7, apart from code
        // 23 for a device that refuses the interface.
        s->GetBuffer3D(nullptr);
        FAIL();
    } catch (const errSnd_e& e) {
        EXPECT_EQ(e.GetCode(), 7u);
    }
}

TEST(SoundWithoutBuffer, EveryBufferOperationRaisesBadInitialization)
{
    // Built without device, buffer or source. The listed calls must notice this themselves and
    // raise code 8 before touching the missing buffer, Stop included.
    Sound_t s(1, nullptr, nullptr, 0, nullptr, nullptr, false, false);
    const std::function<void()> calls[] = {
        [&] { s.Play(0); },           [&] { s.Stop(); },
        [&] { s.Pause(); },           [&] { s.Resume(); },
        [&] { s.SetPositionMs(10); }, [&] { s.GetDurationMs(); },
        [&] { s.RestoreIfLost(nullptr); },
        [&] { s.FillBuffer(true); },
        [&] {
            platform::DirectSound3DBuffer* b = nullptr;
            s.GetBuffer3D(&b);
        },
    };
    for (const auto& call : calls) {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const errSnd_e& e) {
            EXPECT_EQ(e.GetCode(), 8u);
        }
    }
    // Asking for the state is allowed without a buffer and simply gives false.
    EXPECT_FALSE(s.IsPlaying());
    // Fades without a buffer only count.
    s.FadeOut(20);
    EXPECT_FALSE(s.UpdateFade(20));
}

// The next sound gets exactly the next number. This holds because no other sound is made between
// the two, so the test must stay free of worker threads that make sounds.
TEST(SoundHandles, CountUpAndAreNeverReused)
{
    Sound_t a(1, nullptr, nullptr, 0, nullptr, nullptr, false, false);
    uint32_t first = a.GetHandle();
    EXPECT_GE(first, 1u);
    Sound_t b(1, nullptr, nullptr, 0, nullptr, nullptr, false, false);
    EXPECT_EQ(b.GetHandle(), first + 1);
}

// --- Streams --------------------------------------------------------------------------------------

// The expected bytes of `size` bytes from offset `at` of a looping wave.
Bytes Cyclic(const Bytes& wave, uint64_t at, uint32_t size)
{
    // Offsets past the end wrap round to the start of the wave. With a 9-second wave, offset 8 *
    // 88200 gives its last second and 9 * 88200 its first again.
    Bytes out(size);
    for (uint32_t i = 0; i < size; ++i)
        out[i] = wave[(at + i) % wave.size()];
    return out;
}

// Uses the same decoder class as the stream, so the comparison tests how the ring is filled and
// not the decoding itself.
Bytes Decode(const Bytes& ogg)
{
    Sound::WaveOggFile_t source;
    source.Open(ogg.data(), uint32_t(ogg.size()));
    source.Rewind();
    Bytes out;
    Bytes buffer(65536);
    for (;;) {
        uint32_t got = 0;
        source.Read(buffer.data(), uint32_t(buffer.size()), &got);
        if (!got)
            break;
        // A read may return less than was asked for, so just the bytes reported are kept. A read
        // of 0 bytes is the end of the wave.
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    return out;
}

TEST_F(SoundObjects, ALoopingOggStreamRefillsItsRingAndLoopsWithoutAGap)
{
    const Bytes ogg = OggTone(2, 22050, 9.0);
    const Bytes wave = Decode(ogg);
    // The wave lasts 9 seconds and the ring 8, so the two wrap at different times. A refill into
    // the wrong segment or from the wrong offset then holds the wrong second of the wave.
    ASSERT_EQ(wave.size(), size_t(9 * 88200));
    StreamingSound_t* s = Stream(ogg, true, true);
    const uint32_t ring = kSegments * kSegmentBytes;
    EXPECT_EQ(BufferBytes(s->GetBuffer(), 0, ring), Cyclic(wave, 0, ring));
    platform::Event* event = s->GetNotifyEvent()->GetEvent();
    s->Play(0);
    // Twelve refills cross both joints: the wave starts again at refill 1 and the ring at refill
    // 8, which writes segment 0 a second time. The ring was filled with 8 segments beforehand, so
    // refill k continues at segment 8 + k of the endless wave.
    for (uint32_t k = 0; k < 12; ++k) {
        Second();
        ASSERT_TRUE(event->IsSet()) << k;
        EXPECT_FALSE(s->OnNotify());
        uint32_t segment = k % kSegments;
        EXPECT_EQ(BufferBytes(s->GetBuffer(), segment * kSegmentBytes, kSegmentBytes),
                  Cyclic(wave, uint64_t(kSegments + k) * kSegmentBytes, kSegmentBytes))
            << "refill " << k;
    }
    EXPECT_TRUE(s->IsPlaying());
    EXPECT_FALSE(s->IsFinished());
}

TEST_F(SoundObjects, AShortStreamPlaysOnceThenEndsWithAtMostOneSegmentOfSilence)
{
    const Bytes ogg = OggTone(2, 22050, 2.5);
    const Bytes wave = Decode(ogg);
    StreamingSound_t* s = Stream(ogg, true, false);
    s->SetEndCallback(CountEnd, 9);
    // The ring holds the wave, then silence.
    Bytes ring = BufferBytes(s->GetBuffer(), 0, kSegments * kSegmentBytes);
    EXPECT_TRUE(std::equal(wave.begin(), wave.end(), ring.begin()));
    EXPECT_TRUE(std::all_of(ring.begin() + long(wave.size()), ring.end(), [](uint8_t b) { return b == 0; }));

    s->Play(0);
    int seconds = 0;
    // The bound of 10 keeps a stream that does not end from looping here for ever. The count below
    // then fails instead.
    while (!s->IsFinished() && seconds < 10) {
        Second();
        ++seconds;
        s->OnNotify();
    }
    EXPECT_EQ(seconds, 3); // 2.5 s of wave end inside the third segment
    EXPECT_EQ(gEndCalls, 1);
    EXPECT_FALSE(s->IsPlaying());
    // At most one segment of silence played after the wave.
    EXPECT_LE(uint64_t(seconds) * kSegmentBytes - wave.size(), kSegmentBytes);
    // Rewound and refilled from the start, ready to play again.
    EXPECT_EQ(s->GetBytesPlayed(), 0u);
    // The end also rewinds the source and fills the ring anew, so a later Play needs no
    // preparation.
    EXPECT_EQ(BufferBytes(s->GetBuffer(), 0, 64), Bytes(wave.begin(), wave.begin() + 64));
}

TEST_F(SoundObjects, ALongNonLoopingStreamContinuesThenPadsWithSilence)
{
    // The bare samples without a header, as the expected contents. They must be made with the same
    // numbers as the file in the next line.
    const Bytes samples = SampleBytes(CountingSamples(22050 * 9 + 11025, 2)); // 9.5 s
    const Bytes wav = Wav16(2, 22050, CountingSamples(22050 * 9 + 11025, 2));
    StreamingSound_t* s = Stream(wav, false, false);
    s->SetEndCallback(CountEnd, 0);
    s->Play(0);
    Second();
    s->OnNotify(); // segment 0 gets 8 s to 9 s
    EXPECT_EQ(BufferBytes(s->GetBuffer(), 0, kSegmentBytes),
              Bytes(samples.begin() + 8 * kSegmentBytes, samples.begin() + 9 * kSegmentBytes));
    Second();
    s->OnNotify(); // segment 1 gets the last half second and silence
    Bytes second = BufferBytes(s->GetBuffer(), kSegmentBytes, kSegmentBytes);
    EXPECT_TRUE(std::equal(samples.begin() + 9 * kSegmentBytes, samples.end(), second.begin()));
    EXPECT_TRUE(std::all_of(second.begin() + kSegmentBytes / 2, second.end(), [](uint8_t b) { return b == 0; }));
    // The source is used up after 2 seconds of play, but the ring still holds 7.5 seconds that
    // have not been heard. An ended source is therefore not yet a finished sound.
    EXPECT_TRUE(s->IsSourceEnded());
    int more = 0;
    while (!s->IsFinished() && more < 12) {
        Second();
        s->OnNotify();
        ++more;
    }
    EXPECT_EQ(more, 8); // the end comes at 10 s, the first segment end past 9.5 s
    EXPECT_EQ(gEndCalls, 1);
}

TEST_F(SoundObjects, SilenceIsZeroFor16BitAnd0x80For8BitSources)
{
    // 100 bytes of sound in a far larger ring, so byte 99 is the last sample and byte 100 the
    // first of the padding. 8-bit samples are unsigned with their middle at 0x80, and zeros there
    // would be heard as a jump.
    Bytes eight = Riff({Chunk("fmt ", FormatBody(1, 22050, 8)), Chunk("data", Bytes(100, 0x10))});
    StreamingSound_t* s8 = Stream(eight, false, false);
    Bytes ring8 = BufferBytes(s8->GetBuffer(), 0, 300);
    EXPECT_EQ(ring8[99], 0x10);
    EXPECT_EQ(ring8[100], 0x80);
    EXPECT_EQ(ring8[299], 0x80);

    // 50 samples of 16 bits also end at byte 100. Both halves of 0x1010 are equal, so the check of
    // byte 99 does not depend on byte order.
    StreamingSound_t* s16 = Stream(Wav16(1, 22050, std::vector<int16_t>(50, 0x1010)), false, false);
    Bytes ring16 = BufferBytes(s16->GetBuffer(), 0, 300);
    EXPECT_EQ(ring16[99], 0x10);
    EXPECT_EQ(ring16[100], 0);
}

TEST_F(SoundObjects, StreamRefillFaultsGiveTheirCodes)
{
    const Bytes wav = Wav16(2, 22050, CountingSamples(22050 * 10, 2));
    StreamingSound_t* s = Stream(wav, false, true);
    s->Play(0);
    struct Case {
        platform::DSOperation operation;
        uint32_t code;
    };
    for (Case c : {Case{platform::DSOperation::Lock, 11}, Case{platform::DSOperation::GetCurrentPosition, 21},
                   Case{platform::DSOperation::GetStatus, 16}}) {
        // Another second makes a segment end due, so OnNotify has work to do and reaches the
        // injected operation. The same stream goes through the three rounds and must still answer
        // after an error.
        Second();
        platform::InjectSoundFailure(c.operation, platform::DSERR_GENERIC);
        try {
            s->OnNotify();
            ADD_FAILURE() << "no error for " << c.code;
        } catch (const errSnd_e& e) {
            EXPECT_EQ(e.GetCode(), c.code);
        }
        platform::ClearSoundFailures();
    }
}

} // namespace

namespace {

// A model whose matrix the test sets directly. It counts the releases, so a sound that reads the
// transform without giving it back is noticed.
struct Mover : Sound::SoundModel_t {
    Math::Matrix4 transform{};
    int released = 0;
    const Math::Matrix4& GetTransform() override { return transform; }
    void ReleaseTransform() override { ++released; }
};

TEST_F(SoundObjects, PauseAndResumeKeepThePlaceOfALoopingSound)
{
    Sound_t* s = Static(Tone(), true);
    s->Play(0);
    mRig.clock.AdvanceMs(30);
    s->Pause();
    EXPECT_TRUE(s->IsPaused());
    EXPECT_FALSE(s->IsPlaying());
    uint32_t paused = 0, write = 0;
    s->GetBuffer()->GetCurrentPosition(&paused, &write);
    // The clock also moves during the pause, so a sound that kept running silently would come back
    // at a later position.
    mRig.clock.AdvanceMs(30);
    s->Resume();
    EXPECT_FALSE(s->IsPaused());
    EXPECT_TRUE(s->IsPlaying());
    uint32_t resumed = 0;
    // Read straight after Resume with the clock standing still, which is why the two positions can
    // be compared for equality.
    s->GetBuffer()->GetCurrentPosition(&resumed, &write);
    EXPECT_EQ(resumed, paused);
}

TEST_F(SoundObjects, AnAttachedSoundTakesItsPlaceFromTheModel)
{
    // Mono, because DirectSound places only single-channel buffers in space. The file is kept in
    // mKept since the source reads from the pointer it is given.
    mKept.push_back(Wav16(1, 22050, CountingSamples(2205, 1)));
    auto* source = new Sound::WaveWavFile_t;
    source->Open(mKept.back().data(), uint32_t(mKept.back().size()));
    platform::DirectSoundBuffer* buffer =
        MakeBuffer(mDevice, source->GetFormat(), source->GetDataSize(), 0x101B8);
    mSounds.emplace_back(new Sound_t(2, nullptr, buffer, source->GetDataSize(), source, nullptr, true, false));
    Sound_t* s = mSounds.back().get();

    Mover model;
    // Sets the diagonal to one, and the offset goes into the fourth row. Points are multiplied as
    // rows, so the place (1, 2, 3) becomes (11, 2, 3).
    for (int i = 0; i < 4; ++i)
        model.transform.m[i][i] = 1;
    model.transform.m[3][0] = 10; // moved 10 along x
    s->AttachToModel(&model, {1, 2, 3}, {0, 0, 1});
    // The transform is read once on attaching and handed back once, so the place is set without
    // waiting for a later update.
    EXPECT_EQ(model.released, 1);
    EXPECT_EQ(s->GetModel(), &model);
    platform::DirectSound3DBuffer* b3d = nullptr;
    s->GetBuffer3D(&b3d);
    platform::DS3DBufferParams p;
    ASSERT_EQ(b3d->GetAllParameters(&p), platform::DS_OK);
    // GetBuffer3D hands out a reference that the caller has to release.
    b3d->Release();
    EXPECT_FLOAT_EQ(p.position.x, 11);
    EXPECT_FLOAT_EQ(p.position.y, 2);
    EXPECT_FLOAT_EQ(p.position.z, 3);
    // The direction passes through the whole matrix, offset included: (0, 0, 1) comes out as (10,
    // 0, 1).
    EXPECT_FLOAT_EQ(p.coneOrientation.x, 10);
    EXPECT_FLOAT_EQ(p.coneOrientation.z, 1);
}

} // namespace
