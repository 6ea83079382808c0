/*
 * Plays waves through DirectSound buffers; each sound object owns its buffer, the wave source that
 * fills it and its notification event. Construction fills the buffer, PrepareToPlay recovers a
 * lost one and sets the starting volume, and Play starts it. OnNotify then ends a static sound
 * that does not loop, or refills one ring segment of a stream, while UpdateFade moves the volume
 * one step per call. Device failures are mostly raised as errSnd_e codes. Nothing here takes a
 * lock, so the caller must serialise calls on one sound.
 */
#include "audio/Sound.h"

#include "audio/SndError.h"
#include "audio/SoundMgr.h"
#include "audio/WaveFile.h"
#include "core/ThreadSync.h"
#include "platform/system/Clock.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

namespace Sound {

namespace {

// Handles count up from 1 for the life of the process and are never reused.
std::atomic<uint32_t> gLastHandle{0};

// Bounds a buffer that keeps answering that it is lost: about one second of
// tries before the restore gives up.
constexpr int kMaxRestoreAttempts = 100;
constexpr uint32_t kRestoreRetryMs = 10;

// DirectSound results are negative on failure; zero and positive values both count as success.
bool Failed(int32_t result)
{
    return result < 0;
}

// A locked region of a buffer, unlocked however the scope is left.
class BufferLock {
public:
    explicit BufferLock(platform::DirectSoundBuffer* buffer) : mBuffer(buffer) {}
    ~BufferLock() { Unlock(); }
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;

    // A lock that runs past the end of the buffer comes back as two regions, the second starting
    // at the buffer's beginning. Without a wrap, region1 covers the whole request and n2 is 0. On
    // false nothing is locked and the regions stay null.
    bool Lock(uint32_t offset, uint32_t bytes, uint32_t flags)
    {
        void* p1 = nullptr;
        void* p2 = nullptr;
        if (Failed(mBuffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, flags)))
            return false;
        region1 = static_cast<uint8_t*>(p1);
        region2 = static_cast<uint8_t*>(p2);
        mLocked = true;
        return true;
    }
    void Unlock()
    {
        // The flag makes a second call, or one after a failed Lock, do nothing. The device must
        // get back the same pointers and sizes it gave out, so callers must not change the region
        // fields.
        if (mLocked)
            mBuffer->Unlock(region1, n1, region2, n2);
        mLocked = false;
    }

    uint8_t* region1 = nullptr;
    uint8_t* region2 = nullptr;
    uint32_t n1 = 0;
    uint32_t n2 = 0;

private:
    platform::DirectSoundBuffer* mBuffer;
    bool mLocked = false;
};

// An interface that is released however the scope is left.
class Buffer3DRef {
public:
    ~Buffer3DRef()
    {
        if (ptr)
            ptr->Release();
    }
    platform::DirectSound3DBuffer* ptr = nullptr;
};

} // namespace

// ---------------------------------------------------------------------------

NotifyEvent::NotifyEvent()
{
    // Whatever goes wrong here, memory shortage included, reaches the caller as the one Sync_t
    // error.
    try {
        mEvent = std::make_unique<platform::Event>(true, false);
    } catch (...) {
        throw Sync_t::kBadName;
    }
}

NotifyEvent::~NotifyEvent() = default;

// Does nothing once Close has freed the event, so the order of the two calls cannot crash.
void NotifyEvent::Clear()
{
    if (mEvent)
        mEvent->Reset();
}

void NotifyEvent::Close()
{
    mEvent.reset();
}

// ---------------------------------------------------------------------------

Sound_t::Sound_t(int32_t group, SoundMgr_t* manager, platform::DirectSoundBuffer* buffer, uint32_t bufferSize,
                 WaveFile_t* source, NotifyEvent* notify, bool loop, bool releaseWhenFinished)
    : mBuffer(buffer), mBufferSize(bufferSize), mSource(source), mLoop(loop),
      mReleaseWhenFinished(releaseWhenFinished), mNotify(notify), mManager(manager), mGroup(group)
{
    if (mBuffer) {
        try {
            // The destructor does not run for an object whose constructor raised, so the parts
            // taken over are freed here before the error goes on. No handle has been used up at
            // that point.
            FillBuffer(mLoop);
            mBuffer->SetCurrentPosition(0);
        } catch (...) {
            FreeParts();
            throw;
        }
    }
    mHandle = ++gLastHandle;
}

Sound_t::~Sound_t()
{
    FreeParts();
}

void Sound_t::FreeParts()
{
    // The buffer is released before the event it signals is closed. Each pointer is nulled
    // afterwards, so a second call finds nothing to free.
    if (mBuffer)
        mBuffer->Release();
    mBuffer = nullptr;
    delete mSource;
    mSource = nullptr;
    if (mNotify) {
        mNotify->Clear();
        mNotify->Close();
        delete mNotify;
    }
    mNotify = nullptr;
}

int32_t Sound_t::TargetVolume() const
{
    // The sum is made in 64 bits so that two extreme volumes cannot overflow before the clamp. For
    // example, -6000 and a group volume of -5000 give -11000, which is held at -9000.
    int64_t sum = int64_t(mVolume) + mGroupVolume;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, kMinSoundVolume, kMaxSoundVolume));
}

uint8_t Sound_t::SilenceByte() const
{
    // 8-bit PCM is unsigned with its middle at 0x80, while wider samples are signed around 0.
    // Filling 8-bit sound with zeros would give a full negative level instead of silence.
    return mSource && mSource->GetFormat().bitsPerSample == 8 ? 0x80 : 0;
}

void Sound_t::SetVolume(int32_t volume, bool apply)
{
    mVolume = volume;
    if (mBuffer && apply)
        mBuffer->SetVolume(TargetVolume());
}

void Sound_t::SetGroupVolume(int32_t volume, bool apply)
{
    mGroupVolume = volume;
    if (!mBuffer || !apply)
        return;
    // The sign of the step tells the direction of the fade. The new group volume is stored in
    // either case, so TargetVolume uses it from now on.
    if (mFading) {
        if (mFadeStep <= 0)
            return; // a fade-out goes on from where it is
        mFading = false; // a fade-in jumps to the new target
    }
    mBuffer->SetVolume(TargetVolume());
}

bool Sound_t::IsPlaying()
{
    if (!mBuffer)
        return false;
    uint32_t status = 0;
    // A buffer whose status cannot be read counts as not playing; no error is raised.
    if (Failed(mBuffer->GetStatus(&status)))
        return false;
    return (status & platform::dsbstatus::kPlaying) != 0;
}

void Sound_t::SetPositionMs(uint32_t ms)
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    // Without a source the rate is 0, so every position becomes byte 0. With 176400 bytes per
    // second, 500 ms becomes byte 88200.
    uint32_t rate = mSource ? mSource->GetFormat().avgBytesPerSec : 0;
    // In 64 bits: positions past about 48 s of CD-rate stereo overflow 32.
    uint64_t bytes = uint64_t(ms) * rate / 1000u;
    if (bytes > UINT32_MAX || Failed(mBuffer->SetCurrentPosition(static_cast<uint32_t>(bytes))))
        throw errSnd_e(errSnd_e::kSetCurrentPosition);
}

uint32_t Sound_t::GetDurationMs()
{
    if (!mBuffer || !mSource)
        throw errSnd_e(errSnd_e::kBadInit);
    return mSource->GetDurationMs();
}

void Sound_t::GetBuffer3D(platform::DirectSound3DBuffer** out)
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    if (!out)
        throw errSnd_e(errSnd_e::kBadParams);
    void* found = nullptr;
    if (Failed(mBuffer->QueryInterface(platform::DSInterfaceId::Buffer3D, &found)) || !found)
        throw errSnd_e(errSnd_e::kQueryInterface);
    *out = static_cast<platform::DirectSound3DBuffer*>(found);
}

void Sound_t::SetEndCallback(EndFunction function, uint32_t argument)
{
    mEndFunction = function;
    mEndArgument = argument;
}

void Sound_t::CallEndCallback()
{
    if (!mEndFunction)
        return;
    // The pointer is copied and cleared first, so a callback that stops this sound again does not
    // call itself, and one that sets a new end function does not have it wiped on return.
    EndFunction function = mEndFunction;
    mEndFunction = nullptr;
    function(mHandle, mEndArgument);
}

void Sound_t::Pause()
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    if (mPaused)
        return;
    mPaused = true;
    mBuffer->Stop();
}

void Sound_t::Resume()
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    if (!mPaused)
        return;
    mPaused = false;
    mBuffer->Play(0, 0, mLoop ? platform::DSBPLAY_LOOPING : 0);
}

void Sound_t::Stop()
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    // The device's result is kept until the end: even when the stop fails, the end function runs,
    // the sound is marked finished and the manager is asked to rebuild. Only then is the failure
    // raised.
    int32_t result = mBuffer->Stop();
    if (mNotify)
        mNotify->Clear();
    CallEndCallback();
    mFinished = true;
    if (mManager)
        mManager->RequestRebuild();
    if (Failed(result))
        throw errSnd_e(errSnd_e::kStop);
}

// Does the work of Stop without raising: the device's result is ignored and errors from the end
// function are swallowed. The finished flag is set before that function runs, so it already sees
// the sound as ended.
void Sound_t::Abandon()
{
    if (mBuffer)
        mBuffer->Stop();
    if (mNotify)
        mNotify->Clear();
    mFading = false;
    mFinished = true;
    try {
        CallEndCallback();
    } catch (...) {
    }
    if (mManager)
        mManager->RequestRebuild();
}

void Sound_t::Rewind()
{
    SetPositionMs(0);
}

void Sound_t::RestoreIfLost(bool* lost)
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    if (lost)
        *lost = false;
    uint32_t status = 0;
    if (Failed(mBuffer->GetStatus(&status)))
        throw errSnd_e(errSnd_e::kGetStatus);
    if (!(status & platform::dsbstatus::kBufferLost))
        return;
    // Sleeps only when the device answers that the buffer is still lost; other failures are
    // retried at once. With 100 tries there are at most 99 waits of 10 ms, spent on the calling
    // thread.
    for (int attempt = 0;; ++attempt) {
        int32_t result = mBuffer->Restore();
        if (!Failed(result))
            break;
        if (attempt + 1 >= kMaxRestoreAttempts)
            throw errSnd_e(errSnd_e::kRestoreBuffer);
        if (result == platform::DSERR_BUFFERLOST)
            platform::SleepMs(kRestoreRetryMs);
    }
    if (lost)
        *lost = true;
}

void Sound_t::FillBuffer(bool loop)
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    // Whether the buffer was lost does not matter here, since all of it is written again below.
    RestoreIfLost(nullptr);
    BufferLock lock(mBuffer);
    if (!lock.Lock(0, mBufferSize, platform::dsblock::kEntireBuffer))
        throw errSnd_e(errSnd_e::kLockBuffer);
    uint8_t* dst = lock.region1;
    const uint32_t size = lock.n1;
    const uint8_t silence = SilenceByte();
    uint32_t filled = 0;
    if (mSource) {
        mSource->Rewind();
        mSource->Read(dst, size, &filled);
        // Limits the count to the region's size, so a source that reports too much cannot push
        // later writes past the end. When looping, a 1000-byte wave in a 2500-byte buffer fills to
        // 1000, 2000 and then 2500. The source stays where the last read ended, which is where a
        // stream's next segment goes on.
        filled = std::min(filled, size);
        // A looping wave repeats until the buffer is full; a source that
        // gives nothing after its rewind ends the repeat (silence follows).
        while (loop && filled > 0 && filled < size) {
            mSource->Rewind();
            uint32_t got = 0;
            mSource->Read(dst + filled, size - filled, &got);
            if (got == 0)
                break;
            filled += std::min(got, size - filled);
        }
    }
    if (filled < size)
        std::memset(dst + filled, silence, size - filled);
    if (lock.region2 && lock.n2)
        std::memset(lock.region2, silence, lock.n2);
}

void Sound_t::PrepareToPlay(uint32_t fadeInMs)
{
    if (!mBuffer)
        throw errSnd_e(errSnd_e::kBadInit);
    bool lost = false;
    // Restoring brings back the buffer's memory but not its contents, so a lost buffer is filled
    // again. Rewind is virtual: a stream also resets its ring counters here.
    RestoreIfLost(&lost);
    if (lost) {
        FillBuffer(false);
        Rewind();
    }
    if (fadeInMs > 0) {
        // Times below one tick still get one step, which also keeps the division below from
        // dividing by zero. For example, 200 ms to a target of 0 gives 10 steps of 900, starting
        // at -9000.
        mFadeSteps = std::max<int32_t>(1, static_cast<int32_t>(fadeInMs / kFadeTickMs));
        mFadeStepsDone = 0;
        mFadeVolume = kMinSoundVolume;
        mFadeStep = (TargetVolume() - kMinSoundVolume) / mFadeSteps;
        mFading = true;
        mFadeEndsInStop = false;
    } else {
        mFadeVolume = TargetVolume();
    }
    // Set before the caller starts the buffer, so a fade-in does not open with a moment at the old
    // volume.
    mBuffer->SetVolume(mFadeVolume);
}

void Sound_t::Play(uint32_t fadeInMs)
{
    PrepareToPlay(fadeInMs);
    if (Failed(mBuffer->Play(0, 0, mLoop ? platform::DSBPLAY_LOOPING : 0)))
        throw errSnd_e(errSnd_e::kPlay);
}

void Sound_t::FadeOut(uint32_t fadeOutMs)
{
    mFadeSteps = std::max<int32_t>(1, static_cast<int32_t>(fadeOutMs / kFadeTickMs));
    mFadeStepsDone = 0;
    // Starts from the volume the buffer has now, so a fade-out that interrupts a fade-in does not
    // jump. If it cannot be read, 0 is used. From 0, 100 ms gives 5 steps of -1800.
    int32_t current = 0;
    if (mBuffer && Failed(mBuffer->GetVolume(&current)))
        current = 0;
    mFadeVolume = current;
    mFadeStep = (kMinSoundVolume - mFadeVolume) / mFadeSteps;
    mFading = true;
    mFadeEndsInStop = true;
}

bool Sound_t::UpdateFade(uint32_t /*elapsedMs*/)
{
    if (!mFading)
        return false;
    ++mFadeStepsDone;
    if (mBuffer) {
        mFadeVolume += mFadeStep;
        // The last step of a fade-in can overshoot its target by up to a
        // whole step (a 10 ms fade-in to -5000 would end at -1000): the
        // buffer never plays louder than the sound's volume, nor outside
        // the device's range.
        int32_t volume = mFadeEndsInStop ? mFadeVolume : std::min(mFadeVolume, TargetVolume());
        mBuffer->SetVolume(std::clamp(volume, platform::DSBVOLUME_MIN, platform::DSBVOLUME_MAX));
    }
    // The fade ends on the tick after its last counted step, so 5 steps take 6 calls. Integer
    // division can leave the steps slightly short of the end, and the extra tick covers that
    // remainder.
    if (mFadeStepsDone <= mFadeSteps)
        return false;
    // Cleared before Stop, which can raise, so that a failed stop is not tried again on the next
    // tick.
    mFading = false;
    if (!mFadeEndsInStop)
        return false;
    Stop();
    return true;
}

bool Sound_t::OnNotify()
{
    if (mNotify)
        mNotify->Clear();
    // A static sound that does not loop has reached its end: Stop reports it, then Rewind puts the
    // cursor back at 0 for a later Play. A looping one goes on untouched.
    if (!mLoop) {
        Stop();
        Rewind();
    }
    return false;
}

void Sound_t::AttachToModel(SoundModel_t* model, const Math::Vector3& position, const Math::Vector3& coneOrientation)
{
    // The placement is stored first, so it stays set even when the buffer has no 3D interface and
    // GetBuffer3D raises. A null model clears the link and leaves the buffer's 3D position as it
    // was.
    mModel = model;
    mRelativePosition = position;
    mRelativeCone = coneOrientation;
    Buffer3DRef buffer3D;
    GetBuffer3D(&buffer3D.ptr);
    if (!model)
        return;
    // This is a reference to the model's own matrix, so both projections must be done before
    // ReleaseTransform.
    const Math::Matrix4& transform = model->GetTransform();
    Math::Vector3 at = Math::ProjectPoint(position, transform);
    buffer3D.ptr->SetPosition(at.x, at.y, at.z, platform::DS3D_IMMEDIATE);
    Math::Vector3 cone = Math::ProjectPointChecked(coneOrientation, transform);
    buffer3D.ptr->SetConeOrientation(cone.x, cone.y, cone.z, platform::DS3D_IMMEDIATE);
    model->ReleaseTransform();
}

// ---------------------------------------------------------------------------

StreamingSound_t::StreamingSound_t(int32_t group, SoundMgr_t* manager, platform::DirectSoundBuffer* buffer,
                                   uint32_t bufferSize, WaveFile_t* source, uint32_t segmentSize,
                                   NotifyEvent* notify, bool loop, bool releaseWhenFinished)
    : Sound_t(group, manager, buffer, bufferSize, source, notify, loop, releaseWhenFinished),
      mSegmentSize(segmentSize)
{
}

StreamingSound_t::~StreamingSound_t() = default;

void StreamingSound_t::Play(uint32_t fadeInMs)
{
    // Unlike a static sound, which starts from its current position, a stream goes back to byte 0
    // on each Play.
    PrepareToPlay(fadeInMs);
    if (Failed(mBuffer->SetCurrentPosition(0)))
        throw errSnd_e(errSnd_e::kSetCurrentPosition);
    // The ring always wraps.
    if (Failed(mBuffer->Play(0, 0, platform::DSBPLAY_LOOPING)))
        throw errSnd_e(errSnd_e::kPlay);
}

void StreamingSound_t::Rewind()
{
    if (!mBuffer || !mSource)
        throw errSnd_e(errSnd_e::kBadInit);
    // These counters describe the ring's contents and must be reset together with the refill and
    // the cursor. With the write offset at 0, the first notification refills the first segment,
    // which has just been played.
    mLastPlayCursor = 0;
    mBytesPlayed = 0;
    mWriteOffset = 0;
    mSourceEnded = false;
    // The ring still holds the end of the last play; it gets the wave's
    // first segments again, or a replay would start with them.
    FillBuffer(mLoop);
    if (Failed(mBuffer->SetCurrentPosition(0)))
        throw errSnd_e(errSnd_e::kSetCurrentPosition);
}

bool StreamingSound_t::OnNotify()
{
    if (mNotify)
        mNotify->Clear();
    if (!mBuffer || !mSource)
        throw errSnd_e(errSnd_e::kBadInit);
    bool lost = false;
    RestoreIfLost(&lost);
    if (lost)
        FillBuffer(false);

    {
        // The inner scope unlocks the segment before the end handling below, where Rewind locks
        // the whole buffer again. A segment must come back in one piece, so the ring size has to
        // be a multiple of the segment size; a wrapped or short region is raised as an error.
        BufferLock lock(mBuffer);
        if (!lock.Lock(mWriteOffset, mSegmentSize, 0) || lock.n2 != 0 || lock.n1 < mSegmentSize)
            throw errSnd_e(errSnd_e::kLockBuffer);
        uint8_t* dst = lock.region1;
        const uint8_t silence = SilenceByte();
        // Once the wave has run out, later segments get silence while the ring plays what it still
        // holds.
        if (mSourceEnded) {
            std::memset(dst, silence, mSegmentSize);
        } else {
            uint32_t filled = 0;
            try {
                mSource->Read(dst, mSegmentSize, &filled);
            } catch (...) {
                throw errSnd_e(errSnd_e::kReadFile);
            }
            filled = std::min(filled, mSegmentSize);
            if (filled < mSegmentSize) {
                if (mLoop) {
                    while (filled < mSegmentSize) {
                        try {
                            mSource->Rewind();
                        } catch (...) {
                            throw errSnd_e(errSnd_e::kResetFile);
                        }
                        uint32_t got = 0;
                        try {
                            mSource->Read(dst + filled, mSegmentSize - filled, &got);
                        } catch (...) {
                            throw errSnd_e(errSnd_e::kReadAfterRewind);
                        }
                        if (got == 0) {
                            // A wave with no samples: silence rather than
                            // rewinding for ever.
                            std::memset(dst + filled, silence, mSegmentSize - filled);
                            break;
                        }
                        filled += std::min(got, mSegmentSize - filled);
                    }
                } else {
                    std::memset(dst + filled, silence, mSegmentSize - filled);
                    mSourceEnded = true;
                }
            }
        }
    }

    uint32_t cursor = 0;
    uint32_t write = 0;
    if (Failed(mBuffer->GetCurrentPosition(&cursor, &write)))
        throw errSnd_e(errSnd_e::kGetPosition);
    // Adds the distance the cursor moved since the last call, allowing for one wrap. In a
    // 40000-byte ring, going from 35000 to 5000 adds 10000. A full extra turn between two calls
    // would go uncounted.
    if (cursor >= mLastPlayCursor)
        mBytesPlayed += cursor - mLastPlayCursor;
    else
        mBytesPlayed += mBufferSize + cursor - mLastPlayCursor;
    mLastPlayCursor = cursor;

    // Reading the last data is not the end of the sound, because the ring still has segments to
    // play. It ends once the bytes played also reach the wave's size.
    if (mSourceEnded && mBytesPlayed >= mSource->GetDataSize()) {
        mBuffer->Stop();
        // Refills the ring and clears the counters before the manager is told, so the stream is
        // ready to be played again. The event is cleared last to drop a signal raised in the
        // meantime.
        Rewind();
        if (mNotify)
            mNotify->Clear();
        return mManager ? mManager->OnStreamEnd(this) : false;
    }
    // Moves on one segment and wraps: with 16384-byte segments in a 65536-byte ring the offsets
    // run 0, 16384, 32768, 49152 and back to 0.
    mWriteOffset = (mWriteOffset + mSegmentSize) % mBufferSize;
    return false;
}

} // namespace Sound
