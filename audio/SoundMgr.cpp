/*
 * Runs the sound library's worker thread and the device behind it. The worker sleeps on a table of
 * events (stop, rebuild, fade timer, then the watched sounds) and handles the entry that woke it.
 * Init makes the thread first but holds it at mResumeEvent until device setup has ended. While it
 * runs, the worker alone rebuilds the table and deletes finished sounds as it does so; other
 * threads work on mSounds under mLock and ask for a rebuild through mRebuildEvent. Stopping goes
 * in a fixed order: join the worker, delete the sounds, release the device.
 */
#include "audio/SoundMgr.h"

#include "audio/SndError.h"
#include "audio/Sound.h"
#include "core/ThreadSync.h"
#include "core/Timer.h"
#include "platform/system/Clock.h"
#include "platform/crash/CrashCapture.h"
#include "platform/system/Process.h"

#include <system_error>

namespace Sound {

namespace {

bool Failed(int32_t result)
{
    return result < 0;
}

constexpr uint32_t kStopSleepMs = 150;
constexpr uint32_t kStopWaitMs = 150;

} // namespace

SoundMgr_t::SoundMgr_t()
{
    try {
        mStopEvent = std::make_unique<platform::Event>(true, false);
        mStoppedEvent = std::make_unique<platform::Event>(true, false);
        mRebuildEvent = std::make_unique<platform::Event>(true, false);
        mFadeTimer = std::make_unique<platform::WaitableTimer>();
        mResumeEvent = std::make_unique<platform::Event>(true, false);
    } catch (...) {
        throw Sync_t::kBadName;
    }
    mListenerParams.size = 64;
    mListenerParams.position = {0, -10000, 0};
    mListenerParams.velocity = {0, 0, 0};
    mListenerParams.orientFront = {0, 0, -1};
    mListenerParams.orientTop = {0, 1, 0};
    mListenerParams.distanceFactor = 1;
    mListenerParams.rolloffFactor = 1;
    mListenerParams.dopplerFactor = 1;
    // The order must match kStopIndex, kRebuildIndex and kTimerIndex (0, 1, 2), since ThreadProc
    // picks its branch by the number alone. RebuildWaitHandles adds them in the same order.
    AddWaitEntry(mStopEvent.get(), nullptr);
    AddWaitEntry(mRebuildEvent.get(), nullptr);
    AddWaitEntry(mFadeTimer.get(), nullptr);
}

SoundMgr_t::~SoundMgr_t()
{
    Shutdown();
}

// Both vectors grow together, so the index a wait returns finds the handle in one and its owner in
// the other. The manager's own three entries have a null owner.
void SoundMgr_t::AddWaitEntry(platform::Waitable* handle, NotifyEvent* owner)
{
    // The platform's wait has no limit on its size, so every sound's event is
    // watched, however many sounds there are.
    mWaitHandles.push_back(handle);
    mWaitOwners.push_back(owner);
}

void SoundMgr_t::Init(platform::DSWindow window, uint32_t cooperativeLevel, uint32_t channels,
                      uint32_t samplesPerSec, uint32_t bitsPerSample)
{
    // After StopThread the manager can be started again, so the flag and the event of an earlier
    // run are cleared before the new thread can wait on them. A second Init with the worker
    // running keeps that thread and only reopens the device.
    if (!mThread.joinable()) {
        mResumed = false;
        mResumeEvent->Reset();
        mPacing = std::make_unique<platform::PacedWorker>();
        try {
            mThread = std::thread([this] { ThreadProc(); });
        } catch (const std::system_error&) {
            mPacing.reset();
            throw Thread_t::kNotCreated;
        }
    }

    ReleaseDevice();
    platform::DirectSound* device = nullptr;
    if (Failed(platform::DirectSoundCreate(nullptr, &device, nullptr)) || !device) {
        ResumeWorker(); // silent: no device, no sounds
        return;
    }
    mDevice = device;
    if (Failed(mDevice->SetCooperativeLevel(window, cooperativeLevel))) {
        ReleaseDevice();
        throw errSnd_e(errSnd_e::kCooperativeLevel);
    }
    CreatePrimaryBuffer(channels, samplesPerSec, bitsPerSample);
    CreateListener();
    mListener->SetAllParameters(mListenerParams, platform::DS3D_IMMEDIATE);
    ResumeWorker();
}

void SoundMgr_t::CreatePrimaryBuffer(uint32_t channels, uint32_t samplesPerSec, uint32_t bitsPerSample)
{
    if (mPrimary) {
        mPrimary->Release();
        mPrimary = nullptr;
    }
    platform::DSBufferDesc desc;
    desc.size = 36;
    // DirectSound hands out the 3D listener only from a primary buffer made with 3D control, so
    // CreateListener depends on this flag.
    desc.flags = platform::dsbcaps::kPrimaryBuffer | platform::dsbcaps::kCtrl3D;
    platform::DirectSoundBuffer* primary = nullptr;
    if (!mDevice || Failed(mDevice->CreateSoundBuffer(desc, &primary, nullptr)) || !primary) {
        ReleaseDevice();
        throw errSnd_e(errSnd_e::kCreatePrimary);
    }
    mPrimary = primary;
    platform::WaveFormat format;
    format.formatTag = platform::kWaveFormatPcm;
    format.channels = static_cast<uint16_t>(channels);
    format.samplesPerSec = samplesPerSec;
    // Bytes for one sample on all channels: 2 channels of 16 bits give 2 * (16 / 8) = 4, and at
    // 22050 Hz the average rate becomes 22050 * 4 = 88200 bytes per second.
    format.blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
    format.avgBytesPerSec = samplesPerSec * format.blockAlign;
    format.bitsPerSample = static_cast<uint16_t>(bitsPerSample);
    format.extraSize = 0;
    if (Failed(mPrimary->SetFormat(format))) {
        ReleaseDevice();
        throw errSnd_e(errSnd_e::kPrimaryFormat);
    }
    // DirectSound volumes are attenuations in hundredths of a decibel, so 0 is full volume, not
    // silence.
    mPrimary->SetVolume(0);
}

void SoundMgr_t::CreateListener()
{
    void* found = nullptr;
    if (!mPrimary || Failed(mPrimary->QueryInterface(platform::DSInterfaceId::Listener3D, &found)) || !found) {
        ReleaseDevice();
        throw errSnd_e(errSnd_e::kCreateListener);
    }
    mListener = static_cast<platform::DirectSound3DListener*>(found);
}

// Releases in the reverse order of creation and sets the pointers to null, so a repeated call does
// nothing and GetDevice shows the manager as silent.
void SoundMgr_t::ReleaseDevice()
{
    if (mListener)
        mListener->Release();
    mListener = nullptr;
    if (mPrimary)
        mPrimary->Release();
    mPrimary = nullptr;
    if (mDevice)
        mDevice->Release();
    mDevice = nullptr;
}

void SoundMgr_t::ResumeWorker()
{
    mResumed = true;
    mResumeEvent->Set();
}

void SoundMgr_t::StopThread()
{
    if (mThread.joinable()) {
        mStopEvent->Set();
        // A worker that Init never let go (its device failed) is let go now:
        // the stop event comes first in its table, so it ends at once instead
        // of being waited for without end.
        if (!mResumed)
            ResumeWorker();
        // The sleep and the timed wait give the worker up to about 300 ms to finish; the result is
        // not looked at because join is what guarantees that the thread has ended.
        platform::SleepMs(kStopSleepMs);
        platform::WaitFor(*mStoppedEvent, kStopWaitMs);
        mThread.join();
        mPacing.reset();
        mStoppedEvent->Reset();
        mStopEvent->Reset();
    }
    {
        Korvo::CritSectLock lock(mLock);
        for (Sound_t* sound : mSounds)
            delete sound;
        mSounds.clear();
        // No entry may point at an event of a deleted sound.
        mWaitHandles.resize(kFirstSoundIndex);
        mWaitOwners.resize(kFirstSoundIndex);
    }
    ReleaseDevice();
}

void SoundMgr_t::Shutdown()
{
    if (mShutDown)
        return;
    StopThread();
    mShutDown = true;
}

Sound_t* SoundMgr_t::FindSound(uint32_t handle)
{
    for (Sound_t* sound : mSounds)
        if (sound->GetHandle() == handle)
            return sound;
    return nullptr;
}

void SoundMgr_t::RequestRebuild()
{
    Korvo::CritSectLock lock(mLock);
    mRebuildEvent->Set();
}

bool SoundMgr_t::OnStreamEnd(StreamingSound_t* sound)
{
    if (!sound)
        return false;
    sound->CallEndCallback();
    sound->MarkFinished();
    // Asked for, not done here: a rebuild may delete this very sound, now marked finished, while
    // the caller still uses it.
    RequestRebuild();
    return false;
}

void SoundMgr_t::AddSound(Sound_t* sound)
{
    if (!sound)
        return;
    Korvo::CritSectLock lock(mLock);
    mSounds.push_back(sound);
}

void SoundMgr_t::RebuildWaitHandles()
{
    Korvo::CritSectLock lock(mLock);
    mWaitHandles.clear();
    mWaitOwners.clear();
    AddWaitEntry(mStopEvent.get(), nullptr);
    // Reset before the list is walked: a change requested after this wakes the worker again, and
    // one made before it is already in the list.
    mRebuildEvent->Reset();
    AddWaitEntry(mRebuildEvent.get(), nullptr);
    AddWaitEntry(mFadeTimer.get(), nullptr);
    for (auto it = mSounds.begin(); it != mSounds.end();) {
        Sound_t* sound = *it;
        // Both conditions are needed: a finished sound without the release flag stays listed, so
        // PlayHandle can still find it by its handle.
        if (sound->IsFinished() && sound->GetReleaseWhenFinished()) {
            delete sound;
            it = mSounds.erase(it);
            continue;
        }
        if (NotifyEvent* notify = sound->GetNotifyEvent()) {
            if (notify->GetEvent()) {
                AddWaitEntry(notify->GetEvent(), notify);
                if (sound->IsFinished())
                    notify->Clear();
            }
        }
        ++it;
    }
    ++mRebuilds;
}

// Called from the worker's catch blocks, so one failing sound does not end the thread. With no
// sound to blame, the rebuild event is set again, since a failed rebuild may already have reset
// it.
void SoundMgr_t::OnWorkerFault(Sound_t* sound)
{
    {
        Korvo::CritSectLock lock(mLock);
        if (sound)
            sound->Abandon();
        else
            mRebuildEvent->Set();
    }
    ++mFaults;
}

uint32_t SoundMgr_t::ThreadProc()
{
    platform::ThreadCrashStack crashStack;
    platform::PacedWorker::Scope pacing(*mPacing);
    // Waits to be let go, as a thread created suspended.
    platform::WaitFor(*mResumeEvent, platform::kWaitInfinite);
    platform::SetCurrentThreadPriority(platform::ThreadPriority::AboveNormal);
    mFadeTimer->Start(kFadeTickMs, kFadeTickMs);
    gTimer->Start();
    mStarted = true;

    for (;;) {
        // Only this thread changes the table, and only between waits.
        int count = static_cast<int>(mWaitHandles.size());
        int index = platform::WaitForAny(mWaitHandles.data(), mWaitHandles.size(), platform::kWaitInfinite);
        if (index < 0 || index >= count)
            continue;
        if (index == kStopIndex)
            break;
        if (index == kRebuildIndex) {
            try {
                RebuildWaitHandles();
            } catch (...) {
                OnWorkerFault(nullptr);
            }
            continue;
        }
        if (index == kTimerIndex) {
            bool ended = false;
            Sound_t* current = nullptr;
            try {
                Korvo::CritSectLock lock(mLock);
                double lap = gTimer->Lap();
                // Whole milliseconds, with the rest cut off: a lap of 0.0209 s gives 20. A lap
                // that is zero or negative counts as 0, as a negative value must not be cast to
                // unsigned.
                uint32_t elapsedMs = lap > 0 ? static_cast<uint32_t>(lap * 1000.0) : 0;
                for (Sound_t* sound : mSounds) {
                    current = sound;
                    if (sound->UpdateFade(elapsedMs)) {
                        // The rebuild waits until the walk is over, because it erases from mSounds
                        // and could invalidate this loop's iterator.
                        ended = true;
                        break;
                    }
                }
                current = nullptr;
            } catch (...) {
                OnWorkerFault(current);
                ended = true;
            }
            if (ended) {
                try {
                    RebuildWaitHandles();
                } catch (...) {
                    OnWorkerFault(nullptr);
                }
            }
            ++mTicks;
            continue;
        }

        NotifyEvent* owner = mWaitOwners[static_cast<size_t>(index)];
        bool rebuild = false;
        Sound_t* sound = nullptr;
        try {
            Korvo::CritSectLock lock(mLock);
            sound = owner ? owner->GetOwner() : nullptr;
            if (sound)
                rebuild = sound->OnNotify();
            else if (owner)
                owner->Clear();
        } catch (...) {
            OnWorkerFault(sound);
            rebuild = true;
        }
        if (rebuild) {
            try {
                RebuildWaitHandles();
            } catch (...) {
                OnWorkerFault(nullptr);
            }
        }
        ++mNotifications;
    }

    mFadeTimer->Cancel();
    mStarted = false;
    mStoppedEvent->Set();
    mStopEvent->Reset();
    return 0;
}

// The counters are read one after another without the lock, so the set may mix moments before and
// after an event; each value by itself is whole.
SoundMgr_t::WorkerCounts SoundMgr_t::GetWorkerCounts() const
{
    WorkerCounts counts;
    counts.ticks = mTicks.load();
    counts.notifications = mNotifications.load();
    counts.rebuilds = mRebuilds.load();
    counts.faults = mFaults.load();
    counts.started = mStarted.load();
    return counts;
}

size_t SoundMgr_t::GetWaitCount()
{
    Korvo::CritSectLock lock(mLock);
    return mWaitHandles.size();
}

} // namespace Sound
