// The sound library's manager: its own DirectSound device with the primary
// buffer and 3D listener, the list of every sound it made, and a worker
// thread that steps fades every 20 ms, lets sounds react to their buffer
// events (end of a static sound, a stream's segment to refill) and drops
// finished sounds. One recursive lock guards all of it; the front end's
// operations and the worker take it, and end functions run with it held.
#pragma once

#include "audio/Sound.h"
#include "core/CritSect.h"
#include "platform/sound/DirectSound.h"
#include "platform/system/Sync.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <thread>
#include <vector>

class FileDescr_t;

namespace Sound {

class SoundDescr_t;
// The cached bytes of a description's wave, shared with the sounds made
// from it (see audio/SoundDescr.h).
using SharedWave = std::shared_ptr<const std::vector<uint8_t>>;

class SoundMgr_t {
public:
    // The first entries of the wait table.
    static constexpr int kStopIndex = 0;
    static constexpr int kRebuildIndex = 1;
    static constexpr int kTimerIndex = 2;
    static constexpr int kFirstSoundIndex = 3;

    // Raises Sync_t::BadName_e when an event or the timer cannot be made.
    SoundMgr_t();
    // Shuts down when that was not done.
    ~SoundMgr_t();
    SoundMgr_t(const SoundMgr_t&) = delete;
    SoundMgr_t& operator=(const SoundMgr_t&) = delete;

    // Starts the worker and opens the device. Without a device (none can be
    // opened) the manager runs silent and makes no sounds; that is no error.
    // Raises Thread_t::NotCreated_e, or errSnd_e 2 to 5 for a device that
    // cannot be set up (the worker then stays idle until shut down).
    void Init(platform::DSWindow window, uint32_t cooperativeLevel, uint32_t channels, uint32_t samplesPerSec,
              uint32_t bitsPerSample);
    // Stops the worker and frees everything; safe after a failed Init and
    // when called again.
    void Shutdown();
    // Stops the worker, deletes every sound and releases DirectSound.
    void StopThread();

    // The first sound with that handle, or null. Callers hold the lock.
    Sound_t* FindSound(uint32_t handle);
    void RequestRebuild();
    // The end of a stream: end function, finished, rebuild. False.
    bool OnStreamEnd(StreamingSound_t* sound);
    // Worker only: drops finished sounds flagged for release and rebuilds the
    // wait table (every other sound's event, without a limit on their number).
    void RebuildWaitHandles();
    uint32_t ThreadProc();

    void CreatePrimaryBuffer(uint32_t channels, uint32_t samplesPerSec, uint32_t bitsPerSample);
    void CreateListener();

    // For making sounds and acting on them: the device (null when silent),
    // the listener, the lock, and the list.
    platform::DirectSound* GetDevice() const { return mDevice; }
    platform::DirectSoundBuffer* GetPrimaryBuffer() const { return mPrimary; }
    platform::DirectSound3DListener* GetListener() const { return mListener; }
    const platform::DS3DListenerParams& GetListenerParams() const { return mListenerParams; }
    Korvo::CritSect& GetLock() { return mLock; }
    // Appends a made sound under the lock; the manager owns it from now on.
    void AddSound(Sound_t* sound);
    // Every sound in creation order. Callers hold the lock.
    const std::list<Sound_t*>& GetSounds() const { return mSounds; }

    // Making sounds from descriptions and acting on them by handle. These
    // belong to the sound-creation code built on this class (SoundMgrPlay.cpp);
    // they are declared here so that the class stays one. A static sound
    // holds the description's cached wave for as long as it exists.
    Sound_t* PlayStatic(const SoundDescr_t* descr, EndFunction end, uint32_t endArgument);
    // Takes over the open file, also when it fails.
    Sound_t* PlayStreamed(const SoundDescr_t* descr, FileDescr_t* file);
    void CreateStaticSound(int32_t group, Sound_t** out, const SharedWave& wave, int32_t waveKind,
                           uint32_t flags, bool loop, bool releaseWhenFinished, bool decoded);
    // Takes over the open file, also when it fails.
    void CreateStreamingSound(int32_t group, Sound_t** out, FileDescr_t* file, int32_t waveKind, uint32_t flags,
                              uint32_t segmentCount, uint32_t segmentSize, bool loop, bool releaseWhenFinished);
    void PlayHandle(uint32_t handle, uint32_t fadeInMs);
    void StopSound(uint32_t handle, uint32_t fadeOutMs, bool release);
    void StopGroup(int32_t group, uint32_t fadeOutMs);
    void SetGroupVolume(int32_t group, int32_t volume);
    bool IsPlaying(uint32_t handle);
    void SetEndCallback(uint32_t handle, EndFunction end, uint32_t endArgument);
    void Set3DParams(uint32_t handle, const platform::DS3DBufferParams* params);
    void Apply3D(Sound_t* sound, const platform::DS3DBufferParams* params);

    // What the worker has done so far, for whoever waits on it (tests).
    struct WorkerCounts {
        uint64_t ticks = 0;         // fade timer ticks handled
        uint64_t notifications = 0; // sound events handled
        uint64_t rebuilds = 0;      // wait tables rebuilt
        uint64_t faults = 0;        // errors caught while driving a sound
        bool started = false;       // the worker runs and its timer is armed
    };
    WorkerCounts GetWorkerCounts() const;
    // Entries in the wait table (the three own ones and one per watched sound).
    size_t GetWaitCount();
    bool IsWorkerRunning() const { return mThread.joinable(); }

private:
    void AddWaitEntry(platform::Waitable* handle, NotifyEvent* owner);
    void ResumeWorker();
    void ReleaseDevice();
    // An error escaped while the worker drove this sound (null: no one sound).
    void OnWorkerFault(Sound_t* sound);

    platform::DirectSound* mDevice = nullptr;
    platform::DirectSoundBuffer* mPrimary = nullptr;
    platform::DirectSound3DListener* mListener = nullptr;
    platform::DS3DListenerParams mListenerParams;
    std::thread mThread;
    bool mResumed = false;
    bool mShutDown = false;
    std::vector<platform::Waitable*> mWaitHandles;
    std::vector<NotifyEvent*> mWaitOwners;
    std::list<Sound_t*> mSounds;
    std::unique_ptr<platform::Event> mStopEvent;
    std::unique_ptr<platform::Event> mStoppedEvent;
    std::unique_ptr<platform::Event> mRebuildEvent;
    std::unique_ptr<platform::WaitableTimer> mFadeTimer;
    // Lets the worker go: the thread is made first and waits here, as a
    // thread created suspended would.
    std::unique_ptr<platform::Event> mResumeEvent;
    // Under a virtual clock the worker keeps pace with it: a move of the
    // clock returns once the worker has done what the move woke it for.
    std::unique_ptr<platform::PacedWorker> mPacing;
    Korvo::CritSect mLock;

    std::atomic<uint64_t> mTicks{0};
    std::atomic<uint64_t> mNotifications{0};
    std::atomic<uint64_t> mRebuilds{0};
    std::atomic<uint64_t> mFaults{0};
    std::atomic<bool> mStarted{false};
};

} // namespace Sound
