/*
 * Tests a DirectSound-style device whose buffers are mixed in software into 16-bit stereo at 44100
 * Hz. Most tests build buffers through the SoundTest fixture, start them and pull frames with
 * MixSoundFrames, so cursors, notifications and levels depend on the number of frames pulled and
 * not on real time. The device needs a current host with audio output when it is created. The
 * headless tests let a virtual clock do the pulling instead. Injected failures and the current
 * host are state outside the buffers, so the fixture and scoped objects put them back after each
 * test.
 */
#include "platform/sound/DirectSound.h"

#include "platform/system/Clock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/system/Modules.h"
#include "platform/system/Sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

using namespace platform;

namespace {

// Tests rely on these flags giving volume, pan and frequency control and the Notify interface, but
// no 3D interface.
constexpr uint32_t kStatic2D = 0x101E8;      // the sound library's static buffers
// Buffers made with these flags answer QueryInterface for Buffer3D, which Make3D depends on.
constexpr uint32_t kStatic3D = 0x101B8;
// Differs from the static 2D set in having no pan control, so SetPan gives DSERR_CONTROLUNAVAIL
// while SetVolume works.
constexpr uint32_t kStreaming = 0x101A0 | 0x8;

// Derives the two dependent fields from the other three: 22050 Hz, 16 bits and 2 channels give 2 *
// 16 / 8 = 4 bytes a frame and 88200 bytes a second. It checks nothing, so tests also use it to
// build formats that must be refused, such as 3 channels or 12 bits.
WaveFormat Pcm(uint32_t rate, uint16_t bits, uint16_t channels)
{
    WaveFormat f;
    f.formatTag = kWaveFormatPcm;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.bitsPerSample = bits;
    f.blockAlign = uint16_t(channels * bits / 8);
    f.avgBytesPerSec = rate * f.blockAlign;
    return f;
}

// A device on a headless host whose audio the test pulls by hand.
class SoundTest : public ::testing::Test {
protected:
    // The host members are already constructed here, so a current host with audio exists when the
    // device is created. Priority level is what later allows SetFormat on a primary buffer.
    void SetUp() override
    {
        ASSERT_EQ(DirectSoundCreate(nullptr, &mDevice, nullptr), DS_OK);
        ASSERT_EQ(mDevice->SetCooperativeLevel(nullptr, dsscl::kPriority), DS_OK);
    }
    // Clears injected failures first, since they would otherwise reach the next test. The buffers
    // go before the device. A test that releases the device itself must set mDevice to null, or it
    // would be released twice.
    void TearDown() override
    {
        ClearSoundFailures();
        for (DirectSoundBuffer* b : mBuffers)
            b->Release();
        if (mDevice)
            mDevice->Release();
    }

    // The reference returned by creation belongs to mBuffers, and TearDown gives it back. A test
    // that releases such a buffer itself must first take it out of the list. When creation fails,
    // the expectation records it and the caller gets null.
    DirectSoundBuffer* Make(uint32_t flags, const WaveFormat& format, uint32_t bytes)
    {
        DSBufferDesc desc;
        desc.flags = flags;
        desc.bufferBytes = bytes;
        desc.format = &format;
        DirectSoundBuffer* b = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
        if (b)
            mBuffers.push_back(b);
        return b;
    }

    // Writes the bytes through a lock of the whole buffer.
    static void Fill(DirectSoundBuffer* b, const void* data, uint32_t bytes)
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // A lock that starts at 0 and stays within the size cannot wrap, so all the data goes into
        // the first region. The check of n1 keeps memcpy from writing past a shorter region.
        ASSERT_EQ(b->Lock(0, bytes, &p1, &n1, &p2, &n2, 0), DS_OK);
        ASSERT_EQ(n1, bytes);
        std::memcpy(p1, data, bytes);
        ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    }

    // A 16-bit mono buffer holding `frames` samples of one value.
    DirectSoundBuffer* Constant(int16_t value, uint32_t frames, uint32_t rate = 44100, uint32_t flags = kStatic2D)
    {
        // With equal samples, interpolation at any rate gives the same value again, so a change in
        // the mixed level comes from volume, pan or 3D and not from resampling. One frame is 2
        // bytes.
        std::vector<int16_t> samples(frames, value);
        DirectSoundBuffer* b = Make(flags, Pcm(rate, 16, 1), frames * 2);
        Fill(b, samples.data(), frames * 2);
        return b;
    }

    // Pulls output frames by hand, which is what moves the cursors of the playing buffers. The
    // result is interleaved: frame n has its left sample at 2n and its right at 2n + 1.
    static std::vector<int16_t> Mix(size_t frames)
    {
        // The filler 12345 shows up in the comparisons if the mixer leaves a sample unwritten; a
        // zero would pass for silence.
        std::vector<int16_t> out(frames * 2, 12345);
        MixSoundFrames(out.data(), frames);
        return out;
    }

    // The position is in bytes, not frames, so tests multiply frames by the frame size before
    // comparing.
    static uint32_t PlayCursor(DirectSoundBuffer* b)
    {
        uint32_t play = 0, write = 0;
        EXPECT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
        return play;
    }

    // The status is a set of bits; 0 means neither playing, looping nor lost.
    static uint32_t Status(DirectSoundBuffer* b)
    {
        uint32_t s = 0;
        EXPECT_EQ(b->GetStatus(&s), DS_OK);
        return s;
    }

    // The order matters: mScope takes the address of mHost, and being declared later it is
    // destroyed first, so the current host is not left pointing at a dead object.
    HeadlessHost mHost;
    ScopedCurrentHost mScope{&mHost};
    DirectSound* mDevice = nullptr;
    // One reference per entry, in order of creation; some tests pick their buffers by index.
    std::vector<DirectSoundBuffer*> mBuffers;
};

// --- Device and buffers -------------------------------------------------------------------------

TEST(SoundDevice, CreateFailsWithoutAnAudioOutputSoTheGameRunsSilent)
{
    // Starts as a non-null value, so that finding null afterwards proves the failing call cleared
    // it.
    DirectSound* device = reinterpret_cast<DirectSound*>(1);
    {
        ScopedCurrentHost none(nullptr);
        EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
        EXPECT_EQ(device, nullptr);
    }
    // The second way to fail: a host is current but offers no audio. Plain TEST is used because
    // the fixture's SetUp needs a device to succeed.
    HeadlessHostSettings settings;
    settings.audio = HeadlessAudio::None;
    HeadlessHost silent(settings);
    ScopedCurrentHost scope(&silent);
    EXPECT_FALSE(silent.HasAudioOutput());
    EXPECT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DSERR_NODRIVER);
}

TEST(SoundDevice, IsTheDirectSoundCreateEntryOfTheBuiltInModule)
{
    Module* module = LoadModule("DSOUND.DLL");
    ASSERT_NE(module, nullptr);
    // The cast is not checked by the compiler, so this pointer type must match the signature and
    // calling convention of DirectSoundCreate exactly.
    auto create = reinterpret_cast<int32_t (*)(const void*, DirectSound**, void*)>(
        GetModuleProc(module, "DirectSoundCreate"));
    ASSERT_NE(create, nullptr);
    HeadlessHost host;
    ScopedCurrentHost scope(&host);
    DirectSound* device = nullptr;
    ASSERT_EQ(create(nullptr, &device, nullptr), DS_OK);
    // Nothing else holds the device, so its single reference goes down to 0. This happens before
    // the module is freed.
    EXPECT_EQ(device->Release(), 0u);
    FreeModule(module);
}

TEST_F(SoundTest, SecondaryFormatsOtherThanPcmOfOneOrTwoChannelsAndEightOrSixteenBitsAreRefused)
{
    struct Case {
        WaveFormat format;
        int32_t want;
    } cases[] = {
        {Pcm(22050, 16, 2), DS_OK},  {Pcm(11025, 8, 1), DS_OK},    {Pcm(8000, 8, 2), DS_OK},
        {Pcm(96000, 16, 1), DS_OK},  {Pcm(22050, 24, 2), DSERR_BADFORMAT},
        {Pcm(22050, 16, 3), DSERR_BADFORMAT}, {Pcm(22050, 16, 0), DSERR_BADFORMAT},
        {Pcm(50, 16, 1), DSERR_BADFORMAT},
    };
    // Only the tag is changed, so the sizes still agree with each other and the refusal must come
    // from the tag.
    WaveFormat adpcm = Pcm(22050, 16, 2);
    adpcm.formatTag = 2;
    // A 16-bit stereo frame takes 4 bytes; claiming 2 contradicts the other fields.
    WaveFormat badAlign = Pcm(22050, 16, 2);
    badAlign.blockAlign = 2;
    for (const Case& c : cases) {
        DSBufferDesc desc;
        desc.flags = kStatic2D;
        desc.bufferBytes = 4096;
        desc.format = &c.format;
        DirectSoundBuffer* b = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(desc, &b, nullptr), c.want)
            << c.format.channels << " channels, " << c.format.bitsPerSample << " bits";
        // The pointer must be set exactly when creation succeeds. The accepted buffers are
        // released at once and do not enter mBuffers.
        EXPECT_EQ(b != nullptr, c.want == DS_OK);
        if (b)
            b->Release();
    }
    for (const WaveFormat* f : {&adpcm, &badAlign}) {
        DSBufferDesc desc;
        desc.flags = kStatic2D;
        desc.bufferBytes = 4096;
        desc.format = f;
        DirectSoundBuffer* b = nullptr;
        EXPECT_EQ(mDevice->CreateSoundBuffer(desc, &b, nullptr), DSERR_BADFORMAT);
    }
}

TEST_F(SoundTest, ThePrimaryBufferTakesTheFormatOnlyAtPriorityLevel)
{
    DSBufferDesc desc;
    desc.size = 36;
    desc.flags = dsbcaps::kPrimaryBuffer | dsbcaps::kCtrl3D;
    DirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(mDevice->CreateSoundBuffer(desc, &primary, nullptr), DS_OK);
    mBuffers.push_back(primary);
    EXPECT_EQ(primary->SetVolume(0), DS_OK);

    WaveFormat f = Pcm(22050, 16, 2);
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    EXPECT_EQ(primary->SetFormat(f), DS_OK);
    WaveFormat got;
    EXPECT_EQ(primary->GetFormat(&got), DS_OK);
    EXPECT_EQ(got.samplesPerSec, 22050u);
    EXPECT_EQ(got.bitsPerSample, 16);
    EXPECT_EQ(got.channels, 2);

    // The level is looked at on each SetFormat call, not just when the buffer is made: the same
    // primary is refused at normal level and accepted again after the return to priority. The
    // 12-bit format then fails even at priority.
    EXPECT_EQ(mDevice->SetCooperativeLevel(nullptr, dsscl::kNormal), DS_OK);
    EXPECT_EQ(primary->SetFormat(Pcm(44100, 16, 2)), DSERR_PRIOLEVELNEEDED);
    EXPECT_EQ(mDevice->SetCooperativeLevel(nullptr, dsscl::kPriority), DS_OK);
    EXPECT_EQ(primary->SetFormat(Pcm(44100, 16, 2)), DS_OK);
    EXPECT_EQ(primary->SetFormat(Pcm(44100, 12, 2)), DSERR_BADFORMAT);

    // A primary has no samples of its own and no size.
    desc.bufferBytes = 1000;
    // The description still asks for a primary buffer; the size of 1000 bytes is the one thing
    // changed since it was accepted above.
    DirectSoundBuffer* bad = nullptr;
    EXPECT_EQ(mDevice->CreateSoundBuffer(desc, &bad, nullptr), DSERR_INVALIDPARAM);
    // A secondary has no format to set.
    DirectSoundBuffer* b = Constant(0, 100);
    EXPECT_EQ(b->SetFormat(Pcm(44100, 16, 2)), DSERR_INVALIDCALL);
}

TEST_F(SoundTest, ControlsNeedTheirCapabilityFlagAndStayInRange)
{
    DirectSoundBuffer* stream = Make(kStreaming, Pcm(22050, 16, 2), 4 * 1000); // no pan control
    EXPECT_EQ(stream->SetPan(100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(stream->SetVolume(-500), DS_OK);
    EXPECT_EQ(stream->SetVolume(1), DSERR_INVALIDPARAM);
    EXPECT_EQ(stream->SetVolume(-10001), DSERR_INVALIDPARAM);
    // Reading the volume back after the two refused values, 1 and -10001, shows that a refused
    // call leaves the earlier -500 in place.
    int32_t v = 0;
    EXPECT_EQ(stream->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, -500);

    DirectSoundBuffer* b = Constant(0, 100, 22050);
    // The values just outside the range, 99 and 100001, are refused, while the upper limit 100000
    // itself is accepted. Zero is no frequency but a request for the format's rate.
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(100001), DSERR_INVALIDPARAM);
    uint32_t hz = 0;
    EXPECT_EQ(b->SetFrequency(100000), DS_OK);
    EXPECT_EQ(b->GetFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 100000u);
    EXPECT_EQ(b->SetFrequency(0), DS_OK); // the format's own rate again
    EXPECT_EQ(b->GetFrequency(&hz), DS_OK);
    EXPECT_EQ(hz, 22050u);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(-10000), DS_OK);

    // The 3D interface needs a buffer made for 3D. The listener is refused here too; the 3D
    // fixture gets it from a primary buffer.
    void* iface = nullptr;
    EXPECT_EQ(b->QueryInterface(DSInterfaceId::Buffer3D, &iface), E_NOINTERFACE);
    EXPECT_EQ(iface, nullptr);
    EXPECT_EQ(b->QueryInterface(DSInterfaceId::Listener3D, &iface), E_NOINTERFACE);
}

// --- Lock ---------------------------------------------------------------------------------------

TEST_F(SoundTest, LockGivesTwoRegionsAcrossTheEnd)
{
    DirectSoundBuffer* b = Make(kStreaming, Pcm(22050, 16, 2), 1000);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 1000, &p1, &n1, &p2, &n2, 0), DS_OK);
    // The start of the buffer's memory. Later locks are compared with it, which relies on the
    // samples staying at the same address between locks.
    uint8_t* base = static_cast<uint8_t*>(p1);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(p2, nullptr);
    EXPECT_EQ(n2, 0u);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    // 800 + 400 = 1200 runs 200 bytes past the end of 1000, so the first region has the last 200
    // bytes and the second has the first 200.
    ASSERT_EQ(b->Lock(800, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(p1, base + 800);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(p2, base);
    EXPECT_EQ(n2, 200u);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    // The whole buffer whatever the size asked.
    ASSERT_EQ(b->Lock(0, 4, &p1, &n1, &p2, &n2, dsblock::kEntireBuffer), DS_OK);
    EXPECT_EQ(n1, 1000u);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    // From the write cursor, which lies ahead of a playing buffer's play cursor.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Nothing is mixed between this call and the lock, so the write cursor read here is the one
    // the lock starts from. The offset of 0 passed to that lock is ignored.
    uint32_t play = 0, write = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_NE(play, write);
    ASSERT_EQ(b->Lock(0, 100, &p1, &n1, &p2, &n2, dsblock::kFromWriteCursor), DS_OK);
    EXPECT_EQ(p1, base + write);
    EXPECT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);
    ASSERT_EQ(b->Stop(), DS_OK);

    // In turn: an offset equal to the size, an empty lock, one byte more than the buffer holds,
    // and an offset far outside. A size of 0 is refused here because kEntireBuffer is not given.
    struct Bad {
        uint32_t offset, bytes;
    } bad[] = {{1000, 4}, {0, 0}, {0, 1001}, {5000, 10}};
    for (const Bad& c : bad)
        EXPECT_EQ(b->Lock(c.offset, c.bytes, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM)
            << c.offset << "+" << c.bytes;
    // A wrapping lock with nowhere to put the second region.
    EXPECT_EQ(b->Lock(900, 200, &p1, &n1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
    // Regions that are not the buffer's.
    uint8_t other[16];
    EXPECT_EQ(b->Unlock(other, 16, nullptr, 0), DSERR_INVALIDPARAM);
    // Starts inside the buffer but would end at 1100, 100 bytes past its end, so a check of the
    // start alone would not be enough.
    EXPECT_EQ(b->Unlock(base + 900, 200, nullptr, 0), DSERR_INVALIDPARAM);
}

// --- Cursors, looping and notifications -----------------------------------------------------------

TEST_F(SoundTest, ThePlayCursorMovesOnlyWithMixedFramesAtTheBuffersRate)
{
    DirectSoundBuffer* b = Constant(1000, 22050, 22050); // one second, 2 bytes a frame
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    EXPECT_EQ(PlayCursor(b), 0u);
    // 4410 output frames are 0.1 s, in which a 22050 Hz buffer moves 2205 frames, or 4410 bytes.
    Mix(4410); // 0.1 s
    EXPECT_EQ(PlayCursor(b), 2205u * 2);
    uint32_t play = 0, write = 0;
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_GT(write, play);
    // The distance between the cursors must be whole frames of 2 bytes, or a writer starting at
    // the write cursor would split a sample.
    EXPECT_EQ((write - play) % 2, 0u);

    // Stopping keeps the position; the write cursor meets the play cursor.
    ASSERT_EQ(b->Stop(), DS_OK);
    // Mixing while the buffer is stopped must not move its cursor.
    Mix(4410);
    ASSERT_EQ(b->GetCurrentPosition(&play, &write), DS_OK);
    EXPECT_EQ(play, 2205u * 2);
    EXPECT_EQ(write, play);

    // Byte 1001 is the second byte of the frame that starts at 1000, so the position is rounded
    // down. The buffer has 22050 * 2 = 44100 bytes, which makes 44100 the first offset outside it.
    ASSERT_EQ(b->SetCurrentPosition(1001), DS_OK); // to the frame that holds the byte
    EXPECT_EQ(PlayCursor(b), 1000u);
    EXPECT_EQ(b->SetCurrentPosition(44100), DSERR_INVALIDPARAM);

    // Twice the rate, twice the speed.
    ASSERT_EQ(b->SetFrequency(44100), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // At 44100 Hz the buffer moves one frame per output frame: 100 frames, 200 bytes.
    Mix(100);
    EXPECT_EQ(PlayCursor(b), 1000u + 200u);
}

TEST_F(SoundTest, ANonLoopingBufferStopsAtItsEndAndALoopingOneWraps)
{
    DirectSoundBuffer* once = Constant(1000, 1000);
    DirectSoundBuffer* loop = Constant(1000, 1000);
    ASSERT_EQ(once->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(loop->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Status(once), dsbstatus::kPlaying);
    EXPECT_EQ(Status(loop), dsbstatus::kPlaying | dsbstatus::kLooping);

    // One pull runs past the 1000-frame end of both buffers. The single-shot buffer stops and its
    // cursor returns to 0; the loop goes on to frame 1500 - 1000 = 500, which is byte 1000.
    std::vector<int16_t> out = Mix(1500);
    EXPECT_EQ(Status(once), 0u);
    EXPECT_EQ(PlayCursor(once), 0u);
    EXPECT_EQ(Status(loop), dsbstatus::kPlaying | dsbstatus::kLooping);
    EXPECT_EQ(PlayCursor(loop), 500u * 2);
    // Both sound for the first 1000 frames, only the looping one after.
    EXPECT_EQ(out[2 * 999], 2000);
    EXPECT_EQ(out[2 * 1000], 1000);
    EXPECT_EQ(out[2 * 1499 + 1], 1000);
}

TEST_F(SoundTest, NotificationsFireWhenThePlayCursorPassesTheirOffsetAcrossTheWrapToo)
{
    // The streaming layout: eight segments with one shared event at the end
    // of each.
    constexpr uint32_t kSegment = 88200;
    // At 22050 Hz and 4 bytes a frame, a segment of 88200 bytes lasts one second, and the whole
    // buffer eight.
    DirectSoundBuffer* b = Make(kStreaming, Pcm(22050, 16, 2), 8 * kSegment);
    void* iface = nullptr;
    ASSERT_EQ(b->QueryInterface(DSInterfaceId::Notify, &iface), DS_OK);
    auto* notify = static_cast<DirectSoundNotify*>(iface);
    // The event stays set until Reset, so the loop below resets it after each hit to see the next
    // one separately.
    Event segmentDone(true, false);
    DSPositionNotify positions[8];
    for (uint32_t i = 0; i < 8; ++i)
        positions[i] = {kSegment * i + kSegment - 1, &segmentDone};
    ASSERT_EQ(notify->SetNotificationPositions(8, positions), DS_OK);

    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // Not while playing.
    EXPECT_EQ(notify->SetNotificationPositions(8, positions), DSERR_INVALIDCALL);

    // 10 seconds in quarters: each segment is one second of the buffer.
    std::vector<int> firedAt;
    for (int quarter = 1; quarter <= 40; ++quarter) {
        // A quarter second is 11025 output frames, or 5512.5 buffer frames. The half must be
        // carried over between pulls: dropping it would leave the cursor at 4 * 5512 * 4 = 88192
        // after four quarters, short of the offset 88199, and the event would come one quarter
        // late.
        Mix(44100 / 4);
        if (segmentDone.IsSet()) {
            firedAt.push_back(quarter);
            segmentDone.Reset();
        }
    }
    std::vector<int> want = {4, 8, 12, 16, 20, 24, 28, 32, 36, 40}; // 8 s wraps
    EXPECT_EQ(firedAt, want);
    // Ten seconds in an eight-second loop end two segments in.
    EXPECT_EQ(PlayCursor(b), 2 * kSegment);

    // One mix step that crosses the wrap and the offset just before it.
    ASSERT_EQ(b->Stop(), DS_OK);
    // Starts at byte 705200. 400 output frames are 200 buffer frames or 800 bytes, so the step
    // passes the last offset, 705599, wraps at 705600 and ends at byte 400. The first segment's
    // offset, 88199, is not reached, so the event can come only from the one before the wrap.
    ASSERT_EQ(b->SetCurrentPosition(8 * kSegment - 400), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Mix(400);
    EXPECT_TRUE(segmentDone.IsSet());
    EXPECT_EQ(PlayCursor(b), 400u);
    // The interface holds its own reference to the buffer and is not in mBuffers, so it must be
    // released here.
    notify->Release();
}

TEST_F(SoundTest, TheStopNotificationFiresWheneverThePlayingBufferStops)
{
    DirectSoundBuffer* b = Constant(500, 1000);
    void* iface = nullptr;
    ASSERT_EQ(b->QueryInterface(DSInterfaceId::Notify, &iface), DS_OK);
    auto* notify = static_cast<DirectSoundNotify*>(iface);
    Event stopped(true, false);
    DSPositionNotify stop{DSBPN_OFFSETSTOP, &stopped};
    ASSERT_EQ(notify->SetNotificationPositions(1, &stop), DS_OK);
    notify->Release(); // the buffer keeps its positions

    // At the end of a buffer that does not loop.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The buffer has 1000 frames at the output rate. After 999 it is still playing, and the event
    // comes with the pull that uses up the last frame, not with a later one.
    Mix(999);
    EXPECT_FALSE(stopped.IsSet());
    Mix(1);
    EXPECT_TRUE(stopped.IsSet());
    stopped.Reset();

    // On Stop (a pause) of a playing buffer, and not again when stopped.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // 5000 frames are five rounds of the loop; wrapping is not a stop.
    Mix(5000);
    EXPECT_FALSE(stopped.IsSet());
    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_TRUE(stopped.IsSet());
    stopped.Reset();
    ASSERT_EQ(b->Stop(), DS_OK);
    EXPECT_FALSE(stopped.IsSet());

    // When it becomes lost while playing.
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The 1 is the number of Restore calls until one succeeds, so the single Restore below works
    // at once.
    InjectBufferLost(b, 1);
    EXPECT_TRUE(stopped.IsSet());
    EXPECT_EQ(b->Restore(), DS_OK);
}

// --- Levels -------------------------------------------------------------------------------------

TEST_F(SoundTest, VolumeAndPanAttenuateInHundredthsOfADecibelAndAdd)
{
    // A value v in hundredths of a decibel scales samples by 10 to the power v / 2000: -602 gives
    // about 0.5, -2000 gives 0.1, and -10000 is silence. Pan lowers one side and leaves the other:
    // positive values lower the left, negative the right. With volume and pan both at -602 the
    // right side gets -1204 in all, a quarter.
    struct Case {
        int32_t volume, pan;
        double left, right; // share of the sample
    } cases[] = {
        {0, 0, 1, 1},
        {-602, 0, 0.5, 0.5},
        {-2000, 0, 0.1, 0.1},
        {-10000, 0, 0, 0},
        {0, -10000, 1, 0},
        {0, 10000, 0, 1},
        {0, 602, 0.5, 1},
        {-602, -602, 0.5, 0.25},
    };
    DirectSoundBuffer* b = Constant(16000, 1000);
    for (const Case& c : cases) {
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        ASSERT_EQ(b->SetCurrentPosition(0), DS_OK);
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        std::vector<int16_t> out = Mix(10);
        ASSERT_EQ(b->Stop(), DS_OK);
        // Index 10 is the left and 11 the right sample of the sixth frame. The tolerance covers
        // -602 being close to a half but not exactly one.
        EXPECT_NEAR(out[10], 16000 * c.left, 8) << c.volume << " " << c.pan;
        EXPECT_NEAR(out[11], 16000 * c.right, 8) << c.volume << " " << c.pan;
    }
}

// The mixed output, sample for sample, as it was first made: resampling at
// rates above, below and at the output's, both depths and channel counts,
// volume and pan (changed between two pulls), the end of a buffer that does
// not loop, a loop's wrap and the sum of two buffers, all pinned exactly.
TEST_F(SoundTest, TheMixedOutputStaysTheSameSampleForSample)
{
    // One buffer to play. The start is counted in frames and is converted to bytes before it
    // reaches SetCurrentPosition.
    struct Voice {
        uint32_t rate;
        uint16_t bits, channels;
        uint32_t frames;
        uint32_t frequency; // 0: the format's own rate
        int32_t volume, pan;
        bool looping;
        uint32_t start; // frame
    };
    struct Case {
        const char* what;
        std::vector<Voice> voices;
        // Set between the two pulls, so the first half of the expected samples has the old levels
        // and the second half the new ones.
        int32_t laterVolume, laterPan; // the first voice's, for the second pull
        std::vector<int16_t> want;     // two pulls of 12 frames
    };
    // The first case shows the ending rule. Output frame n reads position n * 32000 / 44100 of 16
    // samples: frames 21 and 22 fall at 15.24 and 15.96, beyond the last sample, and repeat it,
    // while frame 23 falls at 16.69 and is silent. Any change in rounding, interpolation or the
    // order of scaling can alter these numbers.
    const Case cases[] = {
        {"16-bit mono at 32000 Hz to its end", {{32000, 16, 1, 16, 0, -300, 0, false, 0}}, -900, 2500,
         {-11177, -11177, 8705, 8705, 11904, 11904, 8751, 8751, 17363, 17363, 19019, 19019,
          14299, 14299, 3832, 3832, -8100, -8100, -2566, -2566, 5003, 5003, 4540, 4540,
          -125, -2227, -344, -6122, -349, -6198, 317, 5642, 165, 2940, -30, -536,
          -55, -973, 369, 6556, -32, -570, -532, -9454, -532, -9454, 0, 0}},
        {"16-bit stereo at 22050 Hz looping", {{22050, 16, 2, 9, 0, 0, -2500, true, 3}}, -10000, 0,
         {-15972, 410, -4788, -119, 6397, -648, -9184, 273, -24766, 1193, -12375, 469,
          16, -255, 12364, -877, 24712, -1498, 14975, -793, 5238, -87, -5275, 601,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"8-bit mono at 11025 Hz, 16537 Hz, looping", {{11025, 8, 1, 7, 16537, -1000, 4000, true, 0}}, 0, -600,
         {-36, -3562, -2, -223, 31, 3117, 47, 4716, 28, 2834, 10, 951,
          -5, -546, -19, -1852, -32, -3157, -4, -395, 24, 2367, 28, 2754,
          -5115, -2564, -18939, -9492, -22784, -11419, -21633, -10842, -20481, -10265, -17026, -8533,
          -13570, -6801, -7750, -3884, 2810, 1408, 13369, 6701, 12932, 6481, 6980, 3498}},
        {"8-bit stereo at 48000 Hz to its end", {{48000, 8, 2, 22, 0, -50, 0, false, 0}}, -50, -10000,
         {-10634, 15951, 1993, -10558, 6925, -19413, -13051, -6027, -523, -11985, -2266, -6535,
          3433, -5450, 18886, -24766, -12194, 6839, -17993, 10057, 19213, -8965, -25687, -30396,
          -11906, 0, 5514, 0, 19127, 0, 8000, 0, 10430, 0, -23491, 0,
          -12286, 0, -2882, 0, -4350, 0, 0, 0, 0, 0, 0, 0}},
        {"16-bit stereo at 1.5 times 44100 Hz looping", {{44100, 16, 2, 13, 66150, -700, 700, true, 5}}, -1, 1,
         {-4941, 9478, 2467, -6963, 1045, -689, -2356, 6429, 235, 9244, -408, -653,
          1875, 11685, 1128, 3251, 1276, -5144, -2469, 3726, 4931, -11902, 1422, 4459,
          -32564, 7270, 6423, -2571, -15752, 22890, 18297, 16689, -15935, 7290, -9163, 4846,
          16, -4528, 14941, -14077, 8999, 21481, -15695, 13970, 11672, -25812, -3189, 24510}},
        {"16-bit mono at 44100 Hz", {{44100, 16, 1, 30, 0, -450, -450, false, 2}}, -3000, 9000,
         {5597, 3334, 15583, 9282, 16251, 9680, 4323, 2575, -9514, -5667, 4347, 2589,
          3810, 2270, -6859, -4086, -14752, -8787, 12639, 7528, 10, 6, -2700, -1608,
          0, 781, 0, -843, 0, 166, 0, -49, 0, 285, 0, 680,
          0, -1032, 0, 230, 0, 37, 0, 654, 0, 370, 0, -817}},
        {"two buffers summed and clipped",
         {{32000, 16, 1, 40, 0, 0, 0, true, 0}, {48000, 8, 2, 40, 0, 0, 300, true, 0}},
         -200,
         0,
         {-8539, -5292, -7211, -1341, 27550, 656, 22662, 29743, 32767, 32767, 26817, 25409,
          15335, 4473, 8978, 5413, -7247, 177, -4139, -14930, 13889, 31828, 18090, 32139,
          -2492, -23662, -16975, -10837, -636, -32768, 17327, 25670, 7138, 12568, 2624, 11600,
          -5200, 28855, 11977, 20146, -9510, 12986, -12028, 6442, -13257, 21129, -4718, -6284}},
    };
    for (const Case& c : cases) {
        std::vector<DirectSoundBuffer*> played;
        for (size_t v = 0; v < c.voices.size(); ++v) {
            const Voice& voice = c.voices[v];
            const WaveFormat format = Pcm(voice.rate, voice.bits, voice.channels);
            std::vector<uint8_t> bytes(voice.frames * format.blockAlign);
            // Loud samples of no pattern, the same on every run.
            uint32_t seed = 7919u * uint32_t(v + 1);
            for (size_t i = 0; i < bytes.size(); ++i) {
                seed = seed * 1103515245u + 12345u;
                bytes[i] = uint8_t(seed >> 16);
            }
            DirectSoundBuffer* b = Make(kStatic2D, format, uint32_t(bytes.size()));
            Fill(b, bytes.data(), uint32_t(bytes.size()));
            ASSERT_EQ(b->SetVolume(voice.volume), DS_OK);
            ASSERT_EQ(b->SetPan(voice.pan), DS_OK);
            // With 0 the call is left out, and the buffer plays at the rate of its format.
            if (voice.frequency) {
                ASSERT_EQ(b->SetFrequency(voice.frequency), DS_OK);
            }
            ASSERT_EQ(b->SetCurrentPosition(voice.start * format.blockAlign), DS_OK);
            played.push_back(b);
        }
        // Playback starts after all voices are filled and set up. Nothing is mixed in between, so
        // they begin on the same output frame.
        for (size_t v = 0; v < played.size(); ++v)
            ASSERT_EQ(played[v]->Play(0, 0, c.voices[v].looping ? DSBPLAY_LOOPING : 0), DS_OK);
        std::vector<int16_t> out = Mix(12);
        ASSERT_EQ(played[0]->SetVolume(c.laterVolume), DS_OK);
        ASSERT_EQ(played[0]->SetPan(c.laterPan), DS_OK);
        // Continues from where the first pull ended, including a position between two samples.
        std::vector<int16_t> second = Mix(12);
        out.insert(out.end(), second.begin(), second.end());
        // The buffers stay in mBuffers until TearDown, so a looping one left running would be
        // mixed into the next case.
        for (DirectSoundBuffer* b : played)
            ASSERT_EQ(b->Stop(), DS_OK);
        EXPECT_EQ(out, c.want) << c.what;
    }
}

TEST_F(SoundTest, EightBitSamplesAreRecentredAndStereoKeepsItsChannels)
{
    // Unsigned 8-bit samples have their middle at 128 and are scaled by 256: 0xC0 gives (192 -
    // 128) * 256 = 16384, 0x80 gives 0, 0x40 gives -16384 and 0xFF gives 32512. A mono sample goes
    // to both sides.
    const uint8_t mono8[] = {0xC0, 0x80, 0x40, 0xFF};
    DirectSoundBuffer* b8 = Make(kStatic2D, Pcm(44100, 8, 1), 4);
    Fill(b8, mono8, 4);
    ASSERT_EQ(b8->Play(0, 0, 0), DS_OK);
    // Exactly the length of the buffer, so it has ended and does not sound in the stereo part
    // below.
    std::vector<int16_t> out = Mix(4);
    const int16_t want8[] = {16384, 16384, 0, 0, -16384, -16384, 32512, 32512};
    EXPECT_EQ(out, std::vector<int16_t>(want8, want8 + 8));

    const int16_t stereo[] = {1000, -2000, 3000, -4000};
    DirectSoundBuffer* b16 = Make(kStatic2D, Pcm(44100, 16, 2), 8);
    Fill(b16, stereo, 8);
    ASSERT_EQ(b16->Play(0, 0, 0), DS_OK);
    // One frame more than the buffer has; the third must be silent.
    out = Mix(3);
    const int16_t want16[] = {1000, -2000, 3000, -4000, 0, 0};
    EXPECT_EQ(out, std::vector<int16_t>(want16, want16 + 6));
}

TEST_F(SoundTest, TheSumOfLoudBuffersClipsToSixteenBits)
{
    Constant(30000, 100);
    Constant(30000, 100);
    Constant(-30000, 100);
    Constant(-30000, 100);
    Constant(-30000, 100);
    mBuffers[0]->Play(0, 0, 0);
    mBuffers[1]->Play(0, 0, 0);
    // 30000 + 30000 = 60000 is clipped to 32767; cut to 16 bits without clipping it would turn
    // into -5536.
    std::vector<int16_t> out = Mix(1);
    EXPECT_EQ(out[0], 32767);
    // The loud positive pair must stop first. Otherwise the sum would be 60000 - 90000 = -30000,
    // which fits and would not test the lower limit.
    mBuffers[0]->Stop();
    mBuffers[1]->Stop();
    for (int i = 2; i < 5; ++i)
        mBuffers[size_t(i)]->Play(0, 0, 0);
    out = Mix(1);
    EXPECT_EQ(out[1], -32768);
}

TEST_F(SoundTest, SlowerBuffersAreResampledLinearly)
{
    const int16_t ramp[] = {0, 1000, 2000, 3000, 4000};
    DirectSoundBuffer* b = Make(kStatic2D, Pcm(22050, 16, 1), sizeof ramp);
    Fill(b, ramp, sizeof ramp);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Mix(10);
    // Each output frame moves half a sample, so every second value is the middle of two
    // neighbours. The tenth frame falls at 4.5, where no next sample exists, and repeats the last
    // one. After it the position is 5, the end, and the buffer has stopped.
    const int16_t want[] = {0, 500, 1000, 1500, 2000, 2500, 3000, 3500, 4000, 4000};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(out[2 * i], want[i]) << i;
    EXPECT_EQ(Status(b), 0u);

    // At a quarter of the output rate, across the loop back to the start.
    ASSERT_EQ(b->SetFrequency(11025), DS_OK);
    // Byte 8 is the fifth sample, 4000. In a loop its neighbour is the first sample, 0, so quarter
    // steps go down by 1000 each; a single-shot buffer would repeat 4000 here.
    ASSERT_EQ(b->SetCurrentPosition(8), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    out = Mix(5);
    const int16_t wrap[] = {4000, 3000, 2000, 1000, 0};
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(out[2 * i], wrap[i]) << i;
}

TEST_F(SoundTest, ADuplicateSharesTheSamplesButHasItsOwnCursorAndLevels)
{
    DirectSoundBuffer* original = Constant(0, 1000, 44100, 0x80EA);
    DirectSoundBuffer* copy = nullptr;
    ASSERT_EQ(mDevice->DuplicateSoundBuffer(original, &copy), DS_OK);
    mBuffers.push_back(copy);

    std::vector<int16_t> samples(1000, 8000);
    Fill(original, samples.data(), 2000); // written after duplicating
    ASSERT_EQ(copy->SetVolume(-602), DS_OK);
    ASSERT_EQ(copy->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Mix(100);
    // A share of about one half of 8000. The new samples are heard through the duplicate even
    // though they were written through the original.
    EXPECT_NEAR(out[0], 4000, 2);
    EXPECT_EQ(PlayCursor(copy), 200u);
    EXPECT_EQ(PlayCursor(original), 0u);
    int32_t v = 0;
    ASSERT_EQ(original->GetVolume(&v), DS_OK);
    EXPECT_EQ(v, 0);

    // Releasing the original leaves the duplicate its samples.
    mBuffers.erase(mBuffers.begin());
    // The count reaches 0 although the duplicate is still playing: the duplicate shares the
    // samples, not the reference count of the original.
    EXPECT_EQ(original->Release(), 0u);
    out = Mix(100);
    EXPECT_NEAR(out[0], 4000, 2);
}

TEST_F(SoundTest, ThePrimaryFormatOfOneChannelMixesBothSidesTogether)
{
    DSBufferDesc desc;
    desc.flags = dsbcaps::kPrimaryBuffer;
    DirectSoundBuffer* primary = nullptr;
    ASSERT_EQ(mDevice->CreateSoundBuffer(desc, &primary, nullptr), DS_OK);
    mBuffers.push_back(primary);
    ASSERT_EQ(primary->SetFormat(Pcm(22050, 16, 1)), DS_OK);
    DirectSoundBuffer* b = Constant(10000, 100);
    ASSERT_EQ(b->SetPan(-10000), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    std::vector<int16_t> out = Mix(1);
    // Pan -10000 leaves 10000 on the left and nothing on the right; the one-channel format puts
    // their mean, (10000 + 0) / 2 = 5000, on both sides.
    EXPECT_EQ(out[0], 5000);
    EXPECT_EQ(out[1], 5000);
    ASSERT_EQ(primary->SetFormat(Pcm(44100, 16, 2)), DS_OK);
}

// --- 3D -----------------------------------------------------------------------------------------

class Sound3DTest : public SoundTest {
protected:
    // The base must run first, since it creates the device. The listener comes from a primary
    // buffer made with 3D control, and its interface is a reference of its own, separate from the
    // one in mBuffers.
    void SetUp() override
    {
        SoundTest::SetUp();
        DSBufferDesc desc;
        desc.flags = dsbcaps::kPrimaryBuffer | dsbcaps::kCtrl3D;
        DirectSoundBuffer* primary = nullptr;
        ASSERT_EQ(mDevice->CreateSoundBuffer(desc, &primary, nullptr), DS_OK);
        mBuffers.push_back(primary);
        void* iface = nullptr;
        ASSERT_EQ(primary->QueryInterface(DSInterfaceId::Listener3D, &iface), DS_OK);
        mListener = static_cast<DirectSound3DListener*>(iface);
    }
    // The 3D interfaces are released before the base lets go of the buffers they came from and of
    // the device.
    void TearDown() override
    {
        if (mBuffer3D)
            mBuffer3D->Release();
        if (mListener)
            mListener->Release();
        SoundTest::TearDown();
    }

    // A 3D buffer of constant 16000 and its 3D interface.
    DirectSoundBuffer* Make3D(uint32_t flags)
    {
        // Constant puts the buffer in mBuffers, while its 3D interface is kept in mBuffer3D. There
        // is room for one, so a test may call this once: a second call would overwrite the first
        // interface without releasing it.
        DirectSoundBuffer* b = Constant(16000, 1000, 44100, flags);
        void* iface = nullptr;
        EXPECT_EQ(b->QueryInterface(DSInterfaceId::Buffer3D, &iface), DS_OK);
        mBuffer3D = static_cast<DirectSound3DBuffer*>(iface);
        return b;
    }

    // Plays the buffer from its start and gives the left and right samples of the second frame. It
    // leaves the buffer stopped with its cursor after two frames, at byte 4, so it can be called
    // again after each change of settings.
    std::pair<int, int> Level(DirectSoundBuffer* b)
    {
        EXPECT_EQ(b->SetCurrentPosition(0), DS_OK);
        EXPECT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        std::vector<int16_t> out = Mix(2);
        EXPECT_EQ(b->Stop(), DS_OK);
        return {out[2], out[3]};
    }

    DirectSound3DListener* mListener = nullptr;
    DirectSound3DBuffer* mBuffer3D = nullptr;
};

TEST_F(Sound3DTest, DistanceAttenuatesAsMinOverDistanceWithinMinAndMax)
{
    DirectSoundBuffer* b = Make3D(kStatic3D);
    ASSERT_EQ(mBuffer3D->SetMinDistance(1, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(mBuffer3D->SetMaxDistance(10, DS3D_IMMEDIATE), DS_OK);
    struct Case {
        // The distance is limited to the range 1 to 10 and the gain is 1 divided by it: 0.5 counts
        // as 1 and gives full level, 4 gives 0.25, and 40 counts as 10 and gives 0.1. At -4 the
        // sound is behind and equally loud as at 4.
        float z;
        double gain;
    } cases[] = {{0.5f, 1}, {1, 1}, {2, 0.5}, {4, 0.25}, {10, 0.1}, {40, 0.1}, {-4, 0.25}};
    for (const Case& c : cases) {
        ASSERT_EQ(mBuffer3D->SetPosition(0, 0, c.z, DS3D_IMMEDIATE), DS_OK);
        auto [l, r] = Level(b);
        EXPECT_NEAR(l, 16000 * c.gain, 8) << c.z; // straight ahead or behind: both ears alike
        EXPECT_NEAR(r, 16000 * c.gain, 8) << c.z;
    }

    // The sound library's listener far below a sound at the origin: the
    // maximum distance, 0.1 / 15, about -43.5 dB.
    DS3DListenerParams listener;
    // The distance of 10000 is limited to 15, so the level is 16000 * 0.1 / 15, about 107, and not
    // silence.
    listener.position = {0, -10000, 0};
    listener.orientFront = {0, 0, -1};
    ASSERT_EQ(mListener->SetAllParameters(listener, DS3D_IMMEDIATE), DS_OK);
    DS3DBufferParams params;
    params.minDistance = 0.1f;
    params.maxDistance = 15;
    ASSERT_EQ(mBuffer3D->SetAllParameters(params, DS3D_IMMEDIATE), DS_OK);
    EXPECT_NEAR(Level(b).first, 16000 * 0.1 / 15, 2);
    EXPECT_NEAR(20 * std::log10(0.1 / 15), -43.5, 0.05);

    // Mode 2 turns 3D processing off; mode 1 takes the position as relative.
    ASSERT_EQ(mBuffer3D->SetMode(ds3dmode::kDisable, DS3D_IMMEDIATE), DS_OK);
    // With 3D off the distance no longer counts, and the full 16000 comes through.
    EXPECT_NEAR(Level(b).first, 16000, 2);
    ASSERT_EQ(mBuffer3D->SetMode(ds3dmode::kHeadRelative, DS3D_IMMEDIATE), DS_OK);
    // Relative to the listener, the distance is 0.2 although the listener itself stands at -10000.
    // The minimum is still 0.1 from the parameters above, which gives 0.1 / 0.2 = 0.5.
    ASSERT_EQ(mBuffer3D->SetPosition(0, 0, 0.2f, DS3D_IMMEDIATE), DS_OK);
    EXPECT_NEAR(Level(b).first, 16000 * 0.5, 8);
}

TEST_F(Sound3DTest, AMutedBufferIsSilentBeyondItsMaximumDistance)
{
    DirectSoundBuffer* b = Make3D(kStatic3D | dsbcaps::kMute3DAtMaxDistance);
    ASSERT_EQ(mBuffer3D->SetMaxDistance(15, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(mBuffer3D->SetPosition(0, 0, 14, DS3D_IMMEDIATE), DS_OK);
    // No minimum was set, so this also pins its default of 1: the level at 14 is 16000 / 14, about
    // 1143.
    EXPECT_NEAR(Level(b).first, 16000 / 14.0, 2);
    // 16 lies just past the maximum of 15. Without the mute flag the sound would stay at a
    // fifteenth of its level.
    ASSERT_EQ(mBuffer3D->SetPosition(0, 16, 0, DS3D_IMMEDIATE), DS_OK);
    EXPECT_EQ(Level(b), std::make_pair(0, 0));
    // Its cursor still moves while muted.
    uint32_t before = PlayCursor(b);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    Mix(10);
    // Ten frames of 2 bytes. A sound that comes back into range therefore continues where it would
    // have been.
    EXPECT_EQ(PlayCursor(b), before + 20);
}

TEST_F(Sound3DTest, PanFollowsTheDirectionInTheListenersPlaneAndConesAttenuate)
{
    DirectSoundBuffer* b = Make3D(kStatic3D);
    // To the right of a listener looking along +z, then along -z.
    ASSERT_EQ(mBuffer3D->SetPosition(1, 0, 0, DS3D_IMMEDIATE), DS_OK);
    auto [l, r] = Level(b);
    // The distance equals the default minimum, so only direction acts: the near ear gets the full
    // level and the far ear a tenth. Turning the listener around swaps the two.
    EXPECT_EQ(r, 16000);
    EXPECT_NEAR(l, 1600, 2);
    ASSERT_EQ(mListener->SetOrientation(0, 0, -1, 0, 1, 0, DS3D_IMMEDIATE), DS_OK);
    std::tie(l, r) = Level(b);
    EXPECT_EQ(l, 16000);
    EXPECT_NEAR(r, 1600, 2);

    // A cone facing away from the listener: the outside volume.
    ASSERT_EQ(mBuffer3D->SetPosition(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
    // The angles are full widths, so full level reaches 45 degrees from the axis and the outside
    // volume begins at 90. The listener at the origin is 180 degrees off this first axis, and
    // -1000 means -10 dB, about 5060.
    ASSERT_EQ(mBuffer3D->SetConeAngles(90, 180, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(mBuffer3D->SetConeOutsideVolume(-1000, DS3D_IMMEDIATE), DS_OK);
    ASSERT_EQ(mBuffer3D->SetConeOrientation(0, 0, 1, DS3D_IMMEDIATE), DS_OK);
    EXPECT_NEAR(Level(b).first, 16000 * std::pow(10.0, -0.5), 4);
    // Facing it: full volume.
    ASSERT_EQ(mBuffer3D->SetConeOrientation(0, 0, -1, DS3D_IMMEDIATE), DS_OK);
    EXPECT_NEAR(Level(b).first, 16000, 2);
    // Halfway between the two angles (67.5 degrees off the axis): half the outside volume.
    ASSERT_EQ(mBuffer3D->SetConeOrientation(0, std::sin(67.5f * 3.14159265f / 180), -std::cos(67.5f * 3.14159265f / 180),
                                            DS3D_IMMEDIATE),
              DS_OK);
    EXPECT_NEAR(Level(b).first, 16000 * std::pow(10.0, -0.25), 8);

    DS3DBufferParams got;
    ASSERT_EQ(mBuffer3D->GetAllParameters(&got), DS_OK);
    EXPECT_EQ(got.insideConeAngle, 90u);
    EXPECT_EQ(got.coneOutsideVolume, -1000);
    EXPECT_EQ(mBuffer3D->SetMode(3, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
    // A position that is not a number is silent.
    ASSERT_EQ(mBuffer3D->SetPosition(std::nanf(""), 0, 1, DS3D_IMMEDIATE), DS_OK);
    // Comparisons with a NaN are false, so limiting the distance by comparisons does not catch it;
    // the result must still be silence and not a random sample.
    EXPECT_EQ(Level(b), std::make_pair(0, 0));
    EXPECT_EQ(mBuffer3D->SetMinDistance(0, DS3D_IMMEDIATE), DSERR_INVALIDPARAM);
}

// --- Failures -----------------------------------------------------------------------------------

TEST_F(SoundTest, InjectedFailuresComeOnceEachThenTheOperationWorks)
{
    DirectSoundBuffer* b = Constant(0, 100, 44100, kStatic2D);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0, play = 0, status = 0;
    void* iface = nullptr;
    DirectSoundBuffer* made = nullptr;
    DSBufferDesc desc;
    WaveFormat f = Pcm(22050, 16, 1);
    desc.flags = kStatic2D;
    desc.bufferBytes = 100;
    desc.format = &f;
    DSPositionNotify stop{DSBPN_OFFSETSTOP, nullptr};
    Event e(true, false);
    stop.event = &e;
    DirectSound* device = nullptr;

    // The order matters. Each call runs twice, failing and then working, and leaves its effect for
    // the next ones. Stop comes between Play and SetNotificationPositions because positions are
    // refused while the buffer plays.
    struct Case {
        DSOperation op;
        std::function<int32_t()> call;
    } cases[] = {
        {DSOperation::Create, [&] { return DirectSoundCreate(nullptr, &device, nullptr); }},
        {DSOperation::SetCooperativeLevel, [&] { return mDevice->SetCooperativeLevel(nullptr, 2); }},
        {DSOperation::CreateSoundBuffer, [&] { return mDevice->CreateSoundBuffer(desc, &made, nullptr); }},
        {DSOperation::SetFormat, [&] {
             // The primary is made and released inside the call. The single failure injected for
             // CreateSoundBuffer was used up by the case before, so creation works here and
             // SetFormat is what fails.
             DSBufferDesc p;
             p.flags = dsbcaps::kPrimaryBuffer;
             DirectSoundBuffer* primary = nullptr;
             mDevice->CreateSoundBuffer(p, &primary, nullptr);
             int32_t r = primary->SetFormat(Pcm(22050, 16, 2));
             primary->Release();
             return r;
         }},
        {DSOperation::QueryNotify, [&] { return b->QueryInterface(DSInterfaceId::Notify, &iface); }},
        {DSOperation::DuplicateSoundBuffer, [&] { return mDevice->DuplicateSoundBuffer(b, &made); }},
        {DSOperation::Lock, [&] { return b->Lock(0, 10, &p1, &n1, &p2, &n2, 0); }},
        {DSOperation::Play, [&] { return b->Play(0, 0, 0); }},
        {DSOperation::Stop, [&] { return b->Stop(); }},
        {DSOperation::SetNotificationPositions, [&] {
             void* n = nullptr;
             b->QueryInterface(DSInterfaceId::Notify, &n);
             int32_t r = static_cast<DirectSoundNotify*>(n)->SetNotificationPositions(1, &stop);
             static_cast<DirectSoundNotify*>(n)->Release();
             return r;
         }},
        {DSOperation::SetCurrentPosition, [&] { return b->SetCurrentPosition(0); }},
        {DSOperation::GetCurrentPosition, [&] { return b->GetCurrentPosition(&play, nullptr); }},
        {DSOperation::GetStatus, [&] { return b->GetStatus(&status); }},
    };
    for (Case& c : cases) {
        InjectSoundFailure(c.op, DSERR_GENERIC, 1);
        EXPECT_EQ(c.call(), DSERR_GENERIC) << int(c.op);
        EXPECT_EQ(c.call(), DS_OK) << int(c.op);
        // Releases what the successful second call made. Setting the pointers back to null keeps
        // the next round from releasing the same object again. The cast below holds because the
        // lambdas store just a Notify interface in iface.
        if (made) {
            made->Release();
            made = nullptr;
        }
        if (iface) {
            static_cast<DirectSoundNotify*>(iface)->Release();
            iface = nullptr;
        }
        if (device) {
            device->Release();
            device = nullptr;
        }
    }
    b->Stop();

    // Several failures in a row, and clearing them.
    InjectSoundFailure(DSOperation::Play, DSERR_OUTOFMEMORY, 3);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_OUTOFMEMORY);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_OUTOFMEMORY);
    // Two of the three failures have been used; clearing drops the third, so the next Play works.
    ClearSoundFailures();
    EXPECT_EQ(b->Play(0, 0, 0), DS_OK);
}

TEST_F(SoundTest, ALostBufferRefusesLockAndPlayUntilRestoredAndMustBeWrittenAgain)
{
    DirectSoundBuffer* b = Constant(7000, 100);
    // With 3, Restore fails twice and succeeds on the third call. The buffer stays lost in
    // between.
    InjectBufferLost(b, 3);
    EXPECT_EQ(Status(b), dsbstatus::kBufferLost);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    EXPECT_EQ(b->Lock(0, 10, &p1, &n1, &p2, &n2, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DSERR_BUFFERLOST);
    EXPECT_EQ(b->Restore(), DS_OK);
    EXPECT_EQ(Status(b), 0u);
    // Restoring a buffer that is not lost is no error.
    EXPECT_EQ(b->Restore(), DS_OK);
    // What was written is gone.
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Silence and not 7000: Restore brings back the memory but not the samples, so an owner has to
    // fill the buffer again before playing it.
    EXPECT_EQ(Mix(1)[0], 0);
}

TEST_F(SoundTest, ReleasingAPlayingBufferStopsItWithoutTouchingItsEvents)
{
    DirectSoundBuffer* b = Constant(3000, 1000);
    void* iface = nullptr;
    ASSERT_EQ(b->QueryInterface(DSInterfaceId::Notify, &iface), DS_OK);
    auto* notify = static_cast<DirectSoundNotify*>(iface);
    // Held by pointer so that it can be destroyed halfway through the test.
    auto stopped = std::make_unique<Event>(true, false);
    DSPositionNotify stop{DSBPN_OFFSETSTOP, stopped.get()};
    ASSERT_EQ(notify->SetNotificationPositions(1, &stop), DS_OK);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    // The test now releases the buffer itself, so TearDown must not do it again.
    mBuffers.clear();
    EXPECT_EQ(b->Release(), 1u); // the notify interface still holds it
    EXPECT_EQ(Mix(1)[0], 3000);
    // The last reference frees the playing buffer. Although a stop position is registered, this
    // end does not set the event, unlike Stop, reaching the end or becoming lost.
    EXPECT_EQ(notify->Release(), 0u);
    EXPECT_FALSE(stopped->IsSet());
    // The event is gone before the next pull. If the mixer still knew the buffer, it could touch
    // freed memory here.
    stopped.reset();
    EXPECT_EQ(Mix(1)[0], 0);
}

TEST_F(SoundTest, BuffersOutliveTheirDeviceButFallSilentWithIt)
{
    DirectSoundBuffer* b = Constant(3000, 1000);
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    EXPECT_EQ(Mix(1)[0], 3000);
    // The count reaches 0 while a buffer exists, so buffers do not keep their device alive. The
    // pointer is then cleared for TearDown.
    EXPECT_EQ(mDevice->Release(), 0u);
    mDevice = nullptr;
    EXPECT_EQ(Status(b), 0u);
    EXPECT_EQ(Mix(1)[0], 0);
    EXPECT_EQ(b->Play(0, 0, 0), DSERR_UNINITIALIZED);
    uint32_t play = 0;
    EXPECT_EQ(b->GetCurrentPosition(&play, nullptr), DS_OK);
    // One frame was mixed before the device went, and the pull after that no longer moved the
    // cursor.
    EXPECT_EQ(play, 2u);
}

TEST_F(SoundTest, BuffersAndTheirEventsMayGoWhileTheAudioThreadMixes)
{
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<int16_t> out(512 * 2);
        while (!done)
            MixSoundFrames(out.data(), 512);
    });
    for (int i = 0; i < 200; ++i) {
        // Odd rounds use 8-bit stereo and even ones 16-bit mono, at rates from 8000 to 47000 Hz.
        // Both formats have 2 bytes a frame, so the buffer is 128 bytes each time.
        WaveFormat f = Pcm(8000 + 1000 * uint32_t(i % 40), i % 2 ? 8 : 16, uint16_t(1 + i % 2));
        DSBufferDesc desc;
        desc.flags = kStatic2D;
        desc.bufferBytes = 64 * f.blockAlign;
        desc.format = &f;
        DirectSoundBuffer* b = nullptr;
        ASSERT_EQ(mDevice->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
        void* iface = nullptr;
        ASSERT_EQ(b->QueryInterface(DSInterfaceId::Notify, &iface), DS_OK);
        auto* notify = static_cast<DirectSoundNotify*>(iface);
        auto event = std::make_unique<Event>(true, false);
        // One event serves both the stop and the middle of the buffer, at byte 64, so the audio
        // thread can set it at several moments of a round.
        DSPositionNotify positions[] = {{DSBPN_OFFSETSTOP, event.get()}, {desc.bufferBytes / 2, event.get()}};
        ASSERT_EQ(notify->SetNotificationPositions(2, positions), DS_OK);
        // Released before the buffer, or the final Release below would not return 0.
        notify->Release();
        // Every third buffer plays once. Even at 8000 Hz its 64 frames last about 353 output
        // frames, less than one pull of 512, so the audio thread may end it at any point in the
        // calls that follow.
        ASSERT_EQ(b->Play(0, 0, i % 3 ? DSBPLAY_LOOPING : 0), DS_OK);
        void* p1 = nullptr;
        void* p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        // The lock starts at a write cursor the other thread may be moving, so where it wraps is
        // not known in advance. The second region may be absent and is tested before use.
        if (b->Lock(0, 0, &p1, &n1, &p2, &n2, dsblock::kFromWriteCursor | dsblock::kEntireBuffer) == DS_OK) {
            std::memset(p1, 0x40, n1);
            if (p2)
                std::memset(p2, 0x40, n2);
            b->Unlock(p1, n1, p2, n2);
        }
        b->SetVolume(-(i % 7) * 300);
        b->SetFrequency(0);
        if (i % 4 == 0)
            b->Stop();
        EXPECT_EQ(b->Release(), 0u);
        // This holds only if Release does not return while a mix can still set the event. With a
        // weaker guarantee the audio thread could write to a freed event.
        event.reset(); // at once, as a sound's owner frees its event after the buffer
    }
    done = true;
    audio.join();
}

// --- Headless host ------------------------------------------------------------------------------

TEST(HeadlessSound, TheMixerFollowsTheVirtualClockAndWakesAWaitingWorker)
{
    // Declared before the host, so the host counts its frames from this clock from the start and
    // the clock outlives it.
    VirtualClock clock;
    HeadlessHost host;
    ScopedCurrentHost scope(&host);
    DirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    WaveFormat f = Pcm(22050, 16, 1);
    DSBufferDesc desc;
    desc.flags = kStatic2D;
    desc.bufferBytes = 22050 * 2; // one second
    desc.format = &f;
    DirectSoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // A size of 0 is accepted here because kEntireBuffer replaces it with the full size.
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, dsblock::kEntireBuffer), DS_OK);
    std::vector<int16_t> samples(22050, 2500);
    std::memcpy(p1, samples.data(), n1);
    b->Unlock(p1, n1, p2, n2);
    void* iface = nullptr;
    ASSERT_EQ(b->QueryInterface(DSInterfaceId::Notify, &iface), DS_OK);
    Event ended(true, false);
    DSPositionNotify stop{DSBPN_OFFSETSTOP, &ended};
    ASSERT_EQ(static_cast<DirectSoundNotify*>(iface)->SetNotificationPositions(1, &stop), DS_OK);

    uint64_t before = host.AudioFramesMixed();
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // Moving the clock does the mixing: 100 ms are 4410 output frames, mixed by the time the
    // checks below run, without any sleep. The buffer runs at half that rate and advances 2205
    // frames.
    clock.AdvanceMs(100);
    EXPECT_EQ(host.AudioFramesMixed() - before, 4410u);
    uint32_t play = 0;
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 2205u * 2);
    std::vector<int16_t> kept = host.AudioOutput();
    ASSERT_GE(kept.size(), 2u);
    EXPECT_EQ(kept.back(), 2500);

    // A worker waiting for the end wakes once the test has moved the clock
    // past it, and not before.
    std::atomic<bool> woke{false};
    std::thread worker([&] {
        Waitable* set[] = {&ended};
        // The result is the index of the signalled object in the set, here the only one.
        EXPECT_EQ(WaitForAny(set, 1, kWaitInfinite), 0);
        woke = true;
    });
    // 900 ms in total, still short of the one-second buffer. The next 100 ms reach its end exactly
    // and set the event, which lets the worker return and the join finish.
    clock.AdvanceMs(800);
    EXPECT_FALSE(ended.IsSet());
    clock.AdvanceMs(100);
    worker.join();
    EXPECT_TRUE(woke);
    clock.AdvanceMs(10);
    kept = host.AudioOutput();
    // The 10 ms after the end are silent, so the newest sample kept is 0.
    EXPECT_EQ(kept.back(), 0);

    static_cast<DirectSoundNotify*>(iface)->Release();
    b->Release();
    device->Release();
}

TEST(HeadlessSound, APulledHostCountsFromTheVirtualClocksStartAndSkipsJumpsOfOverAMinute)
{
    HeadlessHost host; // made on the machine's clock
    // Takes over after the host was made, at a very different time. The frame count is read after
    // this, and the host must count from the new clock's start and not from the difference between
    // the two.
    VirtualClock clock(0, 5000000000);
    uint64_t before = host.AudioFramesMixed();
    clock.AdvanceMs(100);
    EXPECT_EQ(host.AudioFramesMixed() - before, 4410u);
    clock.AdvanceMs(61000);
    // The 61 seconds add no frames and are not made up later: the next 10 ms add just their own
    // 441.
    EXPECT_EQ(host.AudioFramesMixed() - before, 4410u);
    clock.AdvanceMs(10);
    EXPECT_EQ(host.AudioFramesMixed() - before, 4410u + 441u);
    // 4410 + 441 = 4851 frames of two samples each. Frames are counted and kept although no device
    // or buffer exists.
    EXPECT_EQ(host.AudioOutput().size(), size_t(2 * (4410 + 441)));
    host.ClearAudioOutput();
    EXPECT_TRUE(host.AudioOutput().empty());
}

// The host keeps the newest frames in a ring: read back, they come oldest
// first, in the order they were mixed, however often the ring came round.
TEST(HeadlessSound, TheKeptOutputIsTheNewestFramesInTheOrderTheyWereMixed)
{
    VirtualClock clock;
    HeadlessHostSettings settings;
    // Small on purpose of the checks below: the first step of 3 ms gives about 132 frames, already
    // more than the ring holds.
    settings.keptAudioFrames = 100;
    HeadlessHost host(settings);
    ScopedCurrentHost scope(&host);
    DirectSound* device = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &device, nullptr), DS_OK);
    // A rising ramp at the mixer's own rate, one step a frame.
    WaveFormat f = Pcm(44100, 16, 1);
    DSBufferDesc desc;
    desc.flags = kStatic2D;
    desc.bufferBytes = 44100 * 2;
    desc.format = &f;
    DirectSoundBuffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &b, nullptr), DS_OK);
    void* p1 = nullptr;
    void* p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, dsblock::kEntireBuffer), DS_OK);
    std::vector<int16_t> ramp(44100);
    // The remainder keeps the values within 16 bits. The 11 ms played use about 485 frames, far
    // from the drop back to 0 at frame 30000, so neighbouring samples differ by exactly 1.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<int16_t>(i % 30000);
    std::memcpy(p1, ramp.data(), n1);
    b->Unlock(p1, n1, p2, n2);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // The totals are about 132, 220, 441 and 485 frames, so the newest frame lands at a different
    // place in a ring of 100 each time.
    for (uint32_t ms : {3u, 2u, 5u, 1u}) {
        clock.AdvanceMs(ms);
        const std::vector<int16_t> kept = host.AudioOutput();
        ASSERT_EQ(kept.size(), 200u);
        // Compares left samples of neighbouring frames. A wrongly joined ring would show a jump at
        // the seam instead of a step of 1.
        for (size_t frame = 1; frame < 100; ++frame)
            ASSERT_EQ(kept[frame * 2] - kept[frame * 2 - 2], 1) << "frame " << frame << " after " << ms << " ms more";
        // Playback began before the clock first moved, so output frame n carries the ramp value n,
        // and the newest value is the number of frames mixed minus one.
        EXPECT_EQ(kept.back(), static_cast<int16_t>(host.AudioFramesMixed() - 1)) << "the newest frame last";
    }
    b->Release();
    device->Release();
}

} // namespace
