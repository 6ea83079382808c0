// The sound library's sound objects: one secondary buffer each, the wave
// source that fills it, volumes, fades, an end callback and a handle. A
// static sound holds the whole wave in its buffer; a streaming sound uses its
// buffer as a ring of segments refilled from the source while it plays. The
// manager calls every operation under its lock (see SoundMgr.h).
#pragma once

#include "core/Matrix4.h"
#include "platform/sound/DirectSound.h"
#include "platform/system/Sync.h"

#include <cstdint>
#include <memory>

namespace Sound {

class SoundMgr_t;
class Sound_t;
class WaveFile_t;

// Called once when a sound ends, with the sound's handle and the argument
// given with it.
using EndFunction = void (*)(uint32_t handle, uint32_t argument);

// Volumes are hundredths of a decibel of attenuation; a sound's buffer plays
// its own volume plus its group's, kept within this range.
constexpr int32_t kMinSoundVolume = -9000;
constexpr int32_t kMaxSoundVolume = 0;
// One fade step per tick of the manager's timer.
constexpr uint32_t kFadeTickMs = 20;

// The event a sound's buffer signals (end of a static sound, end of a
// segment of a stream), and the sound it belongs to.
class NotifyEvent {
public:
    // Raises Sync_t::BadName_e when the event cannot be made.
    NotifyEvent();
    ~NotifyEvent();
    NotifyEvent(const NotifyEvent&) = delete;
    NotifyEvent& operator=(const NotifyEvent&) = delete;

    platform::Event* GetEvent() const { return mEvent.get(); }
    Sound_t* GetOwner() const { return mOwner; }
    void SetOwner(Sound_t* owner) { mOwner = owner; }
    void Clear();
    // Frees the event; the holder stays.
    void Close();

private:
    std::unique_ptr<platform::Event> mEvent;
    Sound_t* mOwner = nullptr;
};

// An object a sound can be placed relative to: it gives its current
// transform and is told when the sound is done with it.
class SoundModel_t {
public:
    virtual const Math::Matrix4& GetTransform() = 0;
    virtual void ReleaseTransform() = 0;

protected:
    ~SoundModel_t() = default;
};

class Sound_t {
public:
    // Takes over the buffer, the source and the notification event, also when
    // it raises. With a buffer, fills it (repeating the wave when looping)
    // and puts the play cursor at 0. Then takes the next handle.
    Sound_t(int32_t group, SoundMgr_t* manager, platform::DirectSoundBuffer* buffer, uint32_t bufferSize,
            WaveFile_t* source, NotifyEvent* notify, bool loop, bool releaseWhenFinished);
    virtual ~Sound_t();
    Sound_t(const Sound_t&) = delete;
    Sound_t& operator=(const Sound_t&) = delete;

    virtual void Play(uint32_t fadeInMs);
    virtual void Stop();
    virtual void Pause();
    virtual void Resume();
    virtual void Rewind();
    virtual NotifyEvent* GetNotifyEvent() { return mNotify; }
    // The buffer's event fired. False: the manager's rebuild is asked for
    // through its event instead.
    virtual bool OnNotify();
    virtual void SetEndCallback(EndFunction function, uint32_t argument);
    // Calls the end function once: it is cleared before the call.
    virtual void CallEndCallback();
    virtual void FadeOut(uint32_t fadeOutMs);
    // One fade step. True when a fade-out has just ended and stopped the sound.
    virtual bool UpdateFade(uint32_t elapsedMs);
    virtual uint32_t GetDurationMs();
    virtual bool IsStreaming() const { return false; }

    bool IsPlaying();
    void SetVolume(int32_t volume, bool apply);
    void SetGroupVolume(int32_t volume, bool apply);
    void SetPositionMs(uint32_t ms);
    // Restores a lost buffer, trying a bounded number of times (errSnd_e 10
    // after that); *lost tells whether it was lost and must be refilled.
    void RestoreIfLost(bool* lost);
    void FillBuffer(bool loop);
    // The buffer's 3D interface; the caller releases it.
    void GetBuffer3D(platform::DirectSound3DBuffer** out);
    void AttachToModel(SoundModel_t* model, const Math::Vector3& position, const Math::Vector3& coneOrientation);

    // What went wrong while the worker drove this sound cannot be reported to
    // anyone: the sound is stopped quietly, marked finished and its end
    // function called (if not yet), so that a music chain goes on.
    void Abandon();
    void MarkFinished() { mFinished = true; }

    uint32_t GetHandle() const { return mHandle; }
    int32_t GetGroup() const { return mGroup; }
    bool IsLoop() const { return mLoop; }
    bool IsFinished() const { return mFinished; }
    bool IsPaused() const { return mPaused; }
    bool GetReleaseWhenFinished() const { return mReleaseWhenFinished; }
    void SetReleaseWhenFinished(bool release) { mReleaseWhenFinished = release; }
    int32_t GetVolume() const { return mVolume; }
    int32_t GetGroupVolume() const { return mGroupVolume; }
    bool IsFading() const { return mFading; }
    bool FadeEndsInStop() const { return mFadeEndsInStop; }
    int32_t GetFadeSteps() const { return mFadeSteps; }
    int32_t GetFadeStepsDone() const { return mFadeStepsDone; }
    int32_t GetFadeVolume() const { return mFadeVolume; }
    int32_t GetFadeStep() const { return mFadeStep; }
    SoundModel_t* GetModel() const { return mModel; }
    platform::DirectSoundBuffer* GetBuffer() const { return mBuffer; }
    uint32_t GetBufferSize() const { return mBufferSize; }
    WaveFile_t* GetSource() const { return mSource; }
    SoundMgr_t* GetManager() const { return mManager; }

    // Own plus group volume within the playing range.
    int32_t TargetVolume() const;

protected:
    // The byte of silence of the source's sample size.
    uint8_t SilenceByte() const;
    // What every start shares: a lost buffer restored and refilled, the
    // fade-in (or the target volume) set. The caller then starts the buffer.
    void PrepareToPlay(uint32_t fadeInMs);

    platform::DirectSoundBuffer* mBuffer;
    uint32_t mBufferSize;
    WaveFile_t* mSource;
    bool mLoop;
    bool mReleaseWhenFinished;
    NotifyEvent* mNotify;
    SoundMgr_t* mManager;
    EndFunction mEndFunction = nullptr;
    uint32_t mEndArgument = 0;
    int32_t mVolume = 0;
    int32_t mGroupVolume = 0;
    int32_t mGroup;
    bool mFinished = false;
    bool mFading = false;
    bool mFadeEndsInStop = false;
    int32_t mFadeSteps = 0;
    int32_t mFadeStepsDone = 0;
    int32_t mFadeVolume = 0;
    int32_t mFadeStep = 0;
    bool mPaused = false;
    SoundModel_t* mModel = nullptr;
    Math::Vector3 mRelativePosition{0, 0, 0};
    Math::Vector3 mRelativeCone{0, 0, 0};
    uint32_t mHandle = 0;

private:
    void FreeParts();
};

class StreamingSound_t : public Sound_t {
public:
    StreamingSound_t(int32_t group, SoundMgr_t* manager, platform::DirectSoundBuffer* buffer, uint32_t bufferSize,
                     WaveFile_t* source, uint32_t segmentSize, NotifyEvent* notify, bool loop,
                     bool releaseWhenFinished);
    ~StreamingSound_t() override;

    void Play(uint32_t fadeInMs) override;
    // Back to the start: counters cleared and the ring filled again from the
    // wave's start, as when the sound was made.
    void Rewind() override;
    // Refills the segment the play cursor has just left, and ends the sound
    // once a non-looping wave has played out.
    bool OnNotify() override;
    bool IsStreaming() const override { return true; }

    uint32_t GetSegmentSize() const { return mSegmentSize; }
    uint32_t GetWriteOffset() const { return mWriteOffset; }
    uint32_t GetBytesPlayed() const { return mBytesPlayed; }
    bool IsSourceEnded() const { return mSourceEnded; }

private:
    uint32_t mLastPlayCursor = 0;
    uint32_t mBytesPlayed = 0;
    uint32_t mSegmentSize;
    uint32_t mWriteOffset = 0;
    bool mSourceEnded = false;
};

} // namespace Sound
