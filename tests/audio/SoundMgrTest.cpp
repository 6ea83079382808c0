/*
 * Runs the sound manager with its real worker thread on a headless device whose clock moves only
 * when a test moves it. A test adds sounds, starts them under the manager's lock, advances the
 * clock and then waits until the worker's counters or the sounds' state show that it has reacted.
 * End functions run on the worker and leave their results in globals, which the fixture resets
 * before each of its tests. The last group builds managers without the fixture to check starting,
 * failed starts and shutting down.
 */
#include "audio/SndError.h"
#include "core/ThreadSync.h"
#include "tests/audio/SoundTestRig.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

using namespace audiotest;
using Sound::Sound_t;
using Sound::SoundMgr_t;
using Sound::StreamingSound_t;

namespace {

// End functions run on the worker; the test reads what they saw.
std::mutex gEndLock;
// Counts calls by the argument given to SetEndCallback, so one recording function can serve many
// sounds. Touch it only with gEndLock held.
std::map<uint32_t, int> gEndsByArgument;
// Set before Init and cleared after Shutdown, so it is valid for as long as the worker can run an
// end function.
SoundMgr_t* gManager = nullptr;
// Not covered by gEndLock itself. The worker writes it before RecordEnd takes that lock, and the
// test reads it after EndsOf has seen the count, which puts the write before the read.
bool gFoundItselfInTheList = false;

void RecordEnd(uint32_t /*handle*/, uint32_t argument)
{
    std::lock_guard<std::mutex> guard(gEndLock);
    ++gEndsByArgument[argument];
}

// Looks the argument up instead of indexing the map, so asking about a sound that has not ended
// gives 0 without adding an entry.
int EndsOf(uint32_t argument)
{
    std::lock_guard<std::mutex> guard(gEndLock);
    auto it = gEndsByArgument.find(argument);
    return it == gEndsByArgument.end() ? 0 : it->second;
}

// An end function that works on the manager from the worker, as a music end
// function that starts the next track does.
void EndThatUsesTheManager(uint32_t handle, uint32_t argument)
{
    Korvo::CritSectLock lock(gManager->GetLock());
    // The lookup succeeds only if the sound is still in the list while its end function runs,
    // which means that deletion has to come afterwards.
    gFoundItselfInTheList = gManager->FindSound(handle) != nullptr;
    gManager->RequestRebuild();
    RecordEnd(handle, argument);
}

// Records first and throws second, so the test can tell a call that threw from one that was not
// made.
void EndThatThrows(uint32_t handle, uint32_t argument)
{
    RecordEnd(handle, argument);
    throw errSnd_e(errSnd_e::kBadParams);
}

const Bytes& ShortTone()
{
    // 22050 / 20 is 1102 frames of 4 bytes, 4408 bytes of samples. Built once and kept until the
    // program ends, so no sound can outlive it.
    static const Bytes wav = Wav16(2, 22050, CountingSamples(22050 / 20, 2)); // 50 ms
    return wav;
}

class SoundManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        {
            std::lock_guard<std::mutex> guard(gEndLock);
            gEndsByArgument.clear();
        }
        // The globals outlive a fixture, so they are reset before Init starts a worker that could
        // write them.
        gManager = &mManager;
        gFoundItselfInTheList = false;
        mManager.Init(nullptr, platform::dsscl::kPriority, 2, 22050, 16);
        ASSERT_NE(mManager.GetDevice(), nullptr);
        // Waits for the worker, so that the counters a test reads first come from a running loop.
        ASSERT_TRUE(WaitUntil([&] { return mManager.GetWorkerCounts().started; }));
    }
    void TearDown() override
    {
        // Shutdown comes first: once the worker is gone, no end function can use gManager.
        // Leftover injected failures are cleared so that they do not hit the next test.
        mManager.Shutdown();
        platform::ClearSoundFailures();
        gManager = nullptr;
    }

    // The manager takes the sound over and the tests do not delete it. With release set, the
    // worker deletes it after its end, so take its handle beforehand and do not use the pointer
    // after that.
    Sound_t* AddStatic(const Bytes& wav, bool loop, bool release = false, int32_t group = 1)
    {
        Sound_t* s = MakeStatic(&mManager, mManager.GetDevice(), wav, loop, release, group);
        mManager.AddSound(s);
        return s;
    }
    StreamingSound_t* AddStream(const Bytes& file, bool ogg, bool loop, bool release = false)
    {
        StreamingSound_t* s = MakeStream(&mManager, mManager.GetDevice(), file, ogg, loop, release);
        mManager.AddSound(s);
        return s;
    }
    // Starts a sound as the manager's play by handle does.
    void Play(Sound_t* s, uint32_t fadeInMs = 0)
    {
        {
            // The worker walks the same sounds, so the state may change only under the lock. The
            // rebuild is requested after the lock is given back and makes the worker take the
            // sound's event into its wait table.
            Korvo::CritSectLock lock(mManager.GetLock());
            s->Play(fadeInMs);
        }
        mManager.RequestRebuild();
    }
    void WaitForTable(size_t sounds)
    {
        // The table begins with the worker's own events, so the sounds count from
        // kFirstSoundIndex. A finished sound that is kept still has its place. A failed ASSERT
        // here leaves only this helper and the test goes on.
        ASSERT_TRUE(WaitUntil([&] { return mManager.GetWaitCount() == SoundMgr_t::kFirstSoundIndex + sounds; }));
    }
    // One tick of the fade timer, handled.
    void Tick()
    {
        // Read before the clock moves. Read afterwards, it could already include the new tick, and
        // the wait would then look for one that does not come.
        uint64_t before = mManager.GetWorkerCounts().ticks;
        mRig.clock.AdvanceMs(20);
        ASSERT_TRUE(WaitUntil([&] { return mManager.GetWorkerCounts().ticks > before; }));
    }
    // T has to be written out by the caller, because a lambda does not let the compiler deduce it
    // through std::function. The lambda must return a plain value, since the lock is gone once
    // this returns.
    template <class T>
    T Locked(const std::function<T()>& read)
    {
        Korvo::CritSectLock lock(mManager.GetLock());
        return read();
    }

    // Declared before the manager so that the device and clock exist first and are destroyed last.
    HeadlessSound mRig;
    SoundMgr_t mManager;
};

TEST_F(SoundManager, TwoFadeOutsEndingOnOneTickStopOneAfterTheOther)
{
    // Both tones loop, so a finished state can come only from the fade and not from the 50 ms
    // running out.
    Sound_t* a = AddStatic(ShortTone(), true);
    Sound_t* b = AddStatic(ShortTone(), true);
    Play(a);
    Play(b);
    {
        Korvo::CritSectLock lock(mManager.GetLock());
        // One lock around both calls makes the fades start together. 40 ms are two steps of 20 ms,
        // so both are due to stop on the third tick. The worker stops one sound in that tick and
        // the second in the next.
        a->FadeOut(40);
        b->FadeOut(40);
    }
    Tick();
    Tick();
    Tick(); // both fades are over: the first in the list stops now
    EXPECT_TRUE(Locked<bool>([&] { return a->IsFinished(); }));
    EXPECT_FALSE(Locked<bool>([&] { return b->IsFinished(); }));
    Tick();
    EXPECT_TRUE(Locked<bool>([&] { return b->IsFinished(); }));
}

TEST_F(SoundManager, FinishedSoundsFlaggedForReleaseAreDeletedTheOthersKeptForAnotherPlay)
{
    Sound_t* dropped = AddStatic(ShortTone(), false, true);
    Sound_t* kept = AddStatic(ShortTone(), false, false);
    // Taken now because the worker deletes this sound after its end and the pointer must not be
    // used then.
    uint32_t droppedHandle = dropped->GetHandle();
    uint32_t keptHandle = kept->GetHandle();
    dropped->SetEndCallback(RecordEnd, 1);
    kept->SetEndCallback(RecordEnd, 2);
    Play(dropped);
    Play(kept);
    WaitForTable(2);
    mRig.clock.AdvanceMs(100);
    ASSERT_TRUE(WaitUntil([&] { return EndsOf(1) == 1 && EndsOf(2) == 1; }));
    WaitForTable(1);
    EXPECT_EQ(Locked<Sound_t*>([&] { return mManager.FindSound(droppedHandle); }), nullptr);
    EXPECT_EQ(Locked<Sound_t*>([&] { return mManager.FindSound(keptHandle); }), kept);
    // The event of a kept sound stays in the wait table, so if it remained set the worker would
    // wake for it again and again.
    EXPECT_FALSE(Locked<bool>([&] { return kept->GetNotifyEvent()->GetEvent()->IsSet(); }));
}

TEST_F(SoundManager, EverySoundIsWatchedHoweverManyThereAre)
{
    // One Windows wait call takes at most 64 handles, so 70 sounds and a stream force the worker
    // to spread its waiting over several.
    constexpr uint32_t kStatics = 70;
    std::vector<Sound_t*> statics;
    for (uint32_t i = 0; i < kStatics; ++i) {
        Sound_t* s = AddStatic(ShortTone(), false);
        s->SetEndCallback(RecordEnd, i);
        statics.push_back(s);
    }
    // The stream comes last in the list, far beyond 63 waits.
    StreamingSound_t* stream = AddStream(Wav16(2, 22050, CountingSamples(22050 * 10, 2)), false, true);
    for (Sound_t* s : statics)
        Play(s);
    Play(stream);
    WaitForTable(kStatics + 1);

    // 100 ms is past the end of the 50 ms tones but well inside the stream's first one-second
    // segment, so the tones' ends are tested apart from the refills.
    mRig.clock.AdvanceMs(100);
    ASSERT_TRUE(WaitUntil([&] {
        for (uint32_t i = 0; i < kStatics; ++i)
            if (EndsOf(i) != 1)
                return false;
        return true;
    }));
    // The stream is now at 1100 ms, past the end of its first segment, so one refill moves the
    // write offset from 0 to kSegmentBytes. The next second moves it to twice that.
    mRig.clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitUntil([&] { return Locked<uint32_t>([&] { return stream->GetWriteOffset(); }) == kSegmentBytes; }));
    mRig.clock.AdvanceMs(1000);
    ASSERT_TRUE(
        WaitUntil([&] { return Locked<uint32_t>([&] { return stream->GetWriteOffset(); }) == 2 * kSegmentBytes; }));
    for (uint32_t i = 0; i < kStatics; ++i)
        EXPECT_EQ(EndsOf(i), 1) << i; // never twice
}

TEST_F(SoundManager, AnErrorInTheWorkerEndsOnlyTheSoundConcerned)
{
    const Bytes wav = Wav16(2, 22050, CountingSamples(22050 * 10, 2));
    StreamingSound_t* first = AddStream(wav, false, true);
    StreamingSound_t* second = AddStream(wav, false, true);
    first->SetEndCallback(RecordEnd, 1);
    second->SetEndCallback(RecordEnd, 2);
    Play(first);
    Play(second);
    WaitForTable(2);

    // The next refill, whichever stream's it is, cannot lock its segment.
    platform::InjectSoundFailure(platform::DSOperation::Lock, platform::DSERR_GENERIC);
    // Both streams started at the same clock time, so both refills fall due in this one step and
    // the injected failure hits one of them.
    mRig.clock.AdvanceMs(1000);
    ASSERT_TRUE(WaitUntil([&] { return mManager.GetWorkerCounts().faults == 1; }));
    // Which stream the worker serves first is not fixed, so the roles are read from the result
    // instead of being assumed.
    bool firstFailed = Locked<bool>([&] { return first->IsFinished(); });
    StreamingSound_t* failing = firstFailed ? first : second;
    StreamingSound_t* healthy = firstFailed ? second : first;
    const uint32_t failingArgument = firstFailed ? 1 : 2;
    // The healthy stream still gets the refill that was due in the same step, so the fault did not
    // cost the other sound its turn.
    ASSERT_TRUE(WaitUntil([&] { return Locked<uint32_t>([&] { return healthy->GetWriteOffset(); }) == kSegmentBytes; }));
    EXPECT_TRUE(Locked<bool>([&] { return failing->IsFinished(); }));
    EXPECT_FALSE(Locked<bool>([&] { return healthy->IsFinished(); }));
    EXPECT_FALSE(Locked<bool>([&] { return failing->IsPlaying(); }));
    EXPECT_EQ(EndsOf(failingArgument), 1);

    mRig.clock.AdvanceMs(1000);
    ASSERT_TRUE(
        WaitUntil([&] { return Locked<uint32_t>([&] { return healthy->GetWriteOffset(); }) == 2 * kSegmentBytes; }));
    // The sum covers two cases at once: the failed stream is not ended twice, and the healthy
    // looping one is not ended at all.
    EXPECT_EQ(EndsOf(1) + EndsOf(2), 1);
    EXPECT_EQ(mManager.GetWorkerCounts().faults, 1u);

    // An end function that throws is caught too, and later sounds still end.
    Sound_t* throwing = AddStatic(ShortTone(), false);
    throwing->SetEndCallback(EndThatThrows, 3);
    Play(throwing);
    WaitForTable(3);
    mRig.clock.AdvanceMs(100);
    ASSERT_TRUE(WaitUntil([&] { return mManager.GetWorkerCounts().faults == 2; }));
    EXPECT_EQ(EndsOf(3), 1);
    EXPECT_TRUE(Locked<bool>([&] { return throwing->IsFinished(); }));
    // A sound added after two faults must still reach its end, which shows that the worker's loop
    // survived both exceptions.
    Sound_t* after = AddStatic(ShortTone(), false);
    after->SetEndCallback(RecordEnd, 4);
    Play(after);
    mRig.clock.AdvanceMs(100);
    ASSERT_TRUE(WaitUntil([&] { return EndsOf(4) == 1; }));
}

TEST_F(SoundManager, AStreamThatPlaysOutCallsItsEndOnceAndIsDeletedWhenFlagged)
{
    StreamingSound_t* s = AddStream(OggTone(2, 22050, 1.5), true, false, true);
    uint32_t handle = s->GetHandle();
    s->SetEndCallback(EndThatUsesTheManager, 5);
    Play(s);
    WaitForTable(1);
    for (int second = 0; second < 2; ++second) {
        // Waiting for a notification in each round keeps the two segment ends apart. Moving the
        // clock 2000 ms at once could merge them into one wake-up. The wave lasts 1.5 s, so it
        // runs out inside the second segment.
        uint64_t before = mManager.GetWorkerCounts().notifications;
        mRig.clock.AdvanceMs(1000);
        ASSERT_TRUE(WaitUntil([&] { return mManager.GetWorkerCounts().notifications > before; }));
    }
    ASSERT_TRUE(WaitUntil([&] { return EndsOf(5) == 1; }));
    EXPECT_TRUE(gFoundItselfInTheList);
    WaitForTable(0);
    EXPECT_EQ(Locked<Sound_t*>([&] { return mManager.FindSound(handle); }), nullptr);
    // More time passes after the deletion to catch a late second call of the end function.
    mRig.clock.AdvanceMs(2000);
    EXPECT_EQ(EndsOf(5), 1);
}

// --- Start and end ------------------------------------------------------------------------------

TEST(SoundManagerStart, WithoutAnAudioOutputTheManagerRunsSilentAndShutsDown)
{
    platform::HeadlessHostSettings settings;
    settings.audio = platform::HeadlessAudio::None;
    HeadlessSound rig(settings);
    SoundMgr_t manager;
    // A missing output is not an error: Init does not throw, the device stays null and the worker
    // runs all the same. Callers therefore have to check GetDevice before using it.
    manager.Init(nullptr, platform::dsscl::kPriority, 2, 22050, 16);
    EXPECT_EQ(manager.GetDevice(), nullptr);
    EXPECT_TRUE(WaitUntil([&] { return manager.GetWorkerCounts().started; }));
    manager.Shutdown();
    EXPECT_FALSE(manager.IsWorkerRunning());
    manager.Shutdown(); // again: nothing left to do
}

TEST(SoundManagerStart, ADeviceThatCannotBeSetUpRaisesItsCodeAndShutDownStillEnds)
{
    struct Case {
        platform::DSOperation operation;
        uint32_t code;
    };
    // Each row makes one step of Init fail. The codes identify the step, so a new step must not
    // renumber these.
    const Case cases[] = {
        {platform::DSOperation::SetCooperativeLevel, 2},
        {platform::DSOperation::CreateSoundBuffer, 3},
        {platform::DSOperation::SetFormat, 4},
        {platform::DSOperation::QueryListener3D, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        HeadlessSound rig;
        SoundMgr_t manager;
        platform::InjectSoundFailure(c.operation, platform::DSERR_GENERIC);
        try {
            manager.Init(nullptr, platform::dsscl::kPriority, 2, 22050, 16);
            // Does not leave the test as FAIL would, so the cleanup below still runs and the
            // remaining rows are still tried.
            ADD_FAILURE() << "no error";
        } catch (const errSnd_e& e) {
            EXPECT_EQ(e.GetCode(), c.code);
        }
        platform::ClearSoundFailures();
        // A failure in a later step must also undo the earlier ones: the device was already open
        // when the buffer, format or listener failed, yet none may be visible here.
        EXPECT_EQ(manager.GetDevice(), nullptr);
        EXPECT_FALSE(manager.GetWorkerCounts().started); // never let go
        manager.Shutdown(); // must not wait for a worker that never ran
        EXPECT_FALSE(manager.IsWorkerRunning());
    }
}

TEST(SoundManagerStart, TheListenerGetsTheLibrarysParameters)
{
    HeadlessSound rig;
    SoundMgr_t manager;
    manager.Init(nullptr, platform::dsscl::kPriority, 2, 22050, 16);
    ASSERT_NE(manager.GetListener(), nullptr);
    platform::DS3DListenerParams p;
    ASSERT_EQ(manager.GetListener()->GetAllParameters(&p), platform::DS_OK);
    // The listener sits far below the origin, looks along negative z and has y as its upward
    // direction. Sounds placed in space are heard relative to this, so changing it shifts them
    // all.
    EXPECT_EQ(p.position.y, -10000.0f);
    EXPECT_EQ(p.orientFront.z, -1.0f);
    EXPECT_EQ(p.orientTop.y, 1.0f);
    platform::WaveFormat f;
    ASSERT_EQ(manager.GetPrimaryBuffer()->GetFormat(&f), platform::DS_OK);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.channels, 2);
    EXPECT_EQ(f.blockAlign, 4);
    // 2 channels of 16 bits make a block of 4 bytes, and 22050 * 4 = 88200.
    EXPECT_EQ(f.avgBytesPerSec, 88200u);
    manager.Shutdown();
}

} // namespace
