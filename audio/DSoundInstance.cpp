/*
 * Controls one duplicate of a loaded DirectSound buffer. Volume is the product of the manager's,
 * the base and the instance's own volume, turned into an attenuation; pan is the sum of base and
 * own pan. Release only marks the instance: DSoundManager polls IsReleased and deletes it later.
 * Without a buffer the setters still store their values and Play returns false.
 */
#include "audio/DSoundInstance.h"

#include "audio/DSoundManager.h"
#include "platform/sound/DirectSound.h"
#include "platform/window/MessageBox.h"
#include "platform/system/Process.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace Korvo {

namespace {

// A program whose sound device cannot copy a loaded sound cannot go on; it
// ends with a failure code.
constexpr int kDuplicateFailureExitCode = 1;

[[noreturn]] void DuplicateFailed(int32_t result)
{
    const char* name = nullptr;
    switch (result) {
    case platform::DSERR_ALLOCATED:
        name = "DSERR_ALLOCATED";
        break;
    case platform::DSERR_INVALIDCALL:
        name = "DSERR_INVALIDCALL";
        break;
    case platform::DSERR_UNINITIALIZED:
        name = "DSERR_UNINITIALIZED";
        break;
    case platform::E_OUTOFMEMORY:
        name = "DSERR_OUTOFMEMORY";
        break;
    case platform::DSERR_INVALIDPARAM:
        name = "DSERR_INVALIDPARAM";
        break;
    default:
        break;
    }
    // A result outside the list ends the program without a message.
    if (name != nullptr)
        platform::ShowMessageBox(name, "Hey", platform::MessageBoxIcon::None);
    platform::ExitProcess(kDuplicateFailureExitCode);
}

} // namespace

DSoundInstance::DSoundInstance(DSoundManager* manager, platform::DirectSoundBuffer* source)
    : mManager(manager), mSourceSoundBuffer(source)
{
    // The duplicate shares the source's samples but has its own play position and settings, so one
    // sound can play several times at once.
    if (mSourceSoundBuffer != nullptr) {
        const int32_t result = mManager->mDirectSound->DuplicateSoundBuffer(mSourceSoundBuffer, &mSoundBuffer);
        if (result < 0 || mSoundBuffer == nullptr) {
            mSoundBuffer = nullptr;
            DuplicateFailed(result);
        }
        // Kept as the fixed base for AdjustPitch, so that repeated changes do not build on each
        // other.
        mSoundBuffer->GetFrequency(&mDefaultFrequency);
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (mSoundBuffer != nullptr)
        mSoundBuffer->Release();
}

int32_t DSoundInstance::Attenuation(double p)
{
    // Maps p from 0..1 to 1..10, so the logarithm below runs from -1 to 0. p = 1 gives 0; p = 0.5
    // gives level 5.5 and about -605; p = 0 gives -2333, which is under the -2000 limit and
    // becomes silence.
    const double level = p * 9 + 1;
    // Written as a negation so that NaN also ends up silent.
    if (!(level > 0))
        return platform::DSBVOLUME_MIN;
    const double a = (std::log10(level) - 1) * 2333;
    if (a >= double(INT32_MAX))
        return INT32_MAX;
    const int32_t value = int32_t(a); // toward zero
    return value < -2000 ? platform::DSBVOLUME_MIN : value;
}

uint32_t DSoundInstance::PitchFrequency(double semitones, uint32_t defaultHz)
{
    // The factor is the twelfth root of 2, so 12 semitones double the rate: 44100 becomes 88200,
    // while 24 would give 176400 and is held at 100000.
    double f = std::pow(1.0594630943592953, semitones) * double(defaultHz);
    if (!(f >= 100))
        f = 100;
    else if (f > 100000)
        f = 100000;
    return uint32_t(f);
}

void DSoundInstance::ApplyVolume()
{
    if (mSoundBuffer == nullptr)
        return;
    mSoundBuffer->SetVolume(Attenuation(mManager->mMasterVolume * mVolume * mBaseVolume));
}

void DSoundInstance::Release()
{
    // The buffer itself stays until the destructor runs.
    Stop();
    mReleased = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    mBasePan = pan;
    // Added as unsigned, so extreme pans wrap instead of overflowing a signed int.
    if (mSoundBuffer != nullptr)
        mSoundBuffer->SetPan(int32_t(uint32_t(mBasePan) + uint32_t(mPan)));
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (mSoundBuffer != nullptr)
        mSoundBuffer->SetFrequency(PitchFrequency(semitones, mDefaultFrequency));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    if (mSoundBuffer != nullptr)
        mSoundBuffer->SetPan(int32_t(uint32_t(mBasePan) + uint32_t(mPan)));
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Rewinds the buffer and clears mAutoRelease, so the new value must be stored after this call.
    Stop();
    mHasPlayed = true;
    mAutoRelease = autoRelease;
    if (mSoundBuffer == nullptr)
        return false;
    return mSoundBuffer->Play(0, 0, looping ? platform::DSBPLAY_LOOPING : 0) >= 0;
}

void DSoundInstance::Stop()
{
    if (mSoundBuffer != nullptr) {
        mSoundBuffer->Stop();
        mSoundBuffer->SetCurrentPosition(0);
        // An instance stopped by hand is therefore not reclaimed until Release is called.
        mAutoRelease = false;
    }
}

bool DSoundInstance::IsPlaying()
{
    if (!mHasPlayed || mSoundBuffer == nullptr)
        return false;
    uint32_t status = 0;
    if (mSoundBuffer->GetStatus(&status) < 0)
        return false;
    return (status & platform::dsbstatus::kPlaying) != 0;
}

bool DSoundInstance::IsReleased()
{
    // The query itself releases an auto-release instance that has finished. Without a buffer
    // IsPlaying is false, so such an instance is released at the first query after Play.
    if (!mReleased && mAutoRelease && mHasPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume()
{
    return mVolume;
}

} // namespace Korvo
