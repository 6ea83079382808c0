// One playing copy of a loaded sound: a duplicate of the sound's buffer with
// its own volume, pan and pitch. Made and owned by DSoundManager; without a
// source buffer (the manager has no device) it is silent and accepts every
// call.
#pragma once

#include "audio/SoundManager.h"

#include <cstdint>

namespace platform {
class DirectSoundBuffer;
}

namespace Korvo {

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    DSoundInstance(DSoundManager* manager, platform::DirectSoundBuffer* source);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;

    // Sets the buffer's attenuation from the manager's overall volume, the
    // base volume and the instance volume.
    void ApplyVolume();

    platform::DirectSoundBuffer* GetBuffer() const { return mSoundBuffer; }
    bool GetAutoRelease() const { return mAutoRelease; }

    // The attenuation in hundredths of a decibel for a volume product p:
    // logarithmic, and silent below about 0.043.
    static int32_t Attenuation(double p);
    // The frequency for a pitch change of `semitones` from `defaultHz`,
    // kept within 100 to 100000 Hz.
    static uint32_t PitchFrequency(double semitones, uint32_t defaultHz);

private:
    friend class DSoundManager;

    DSoundManager* mManager;
    platform::DirectSoundBuffer* mSourceSoundBuffer;
    platform::DirectSoundBuffer* mSoundBuffer = nullptr;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int mBasePan = 0;
    double mBaseVolume = 1.0;
    int mPan = 0;
    double mVolume = 1.0;
    uint32_t mDefaultFrequency = 44100;
};

} // namespace Korvo
