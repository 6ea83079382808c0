// The framework's sound-effect player, as the application and the resource
// manager see it: sound ids 0 to 255, each a loaded sound, and instances of
// them playing on up to 32 channels. Volumes are 0 to 1; pans are -10000
// (left) to 10000 (right).
#pragma once

#include <string>

namespace Korvo {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    // Stops the instance; the manager deletes it later.
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    // Semitones up (or down, when negative) from the sound's own rate.
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
};

class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual bool Initialized() = 0;
    virtual int LoadSound(const std::string& fileName) = 0;
    virtual bool LoadSoundAt(unsigned int id, const std::string& fileName) = 0;
    virtual void ReleaseSound(unsigned int id) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual bool SetBaseVolume(unsigned int id, double volume) = 0;
    virtual bool SetBasePan(unsigned int id, int pan) = 0;
    // The caller uses the instance and never deletes it; null when the id
    // holds no sound or every channel is busy.
    virtual SoundInstance* GetSoundInstance(unsigned int id) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void ReleaseChannels() = 0;
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void Reserved() = 0;
    virtual void SetCooperativeWindow(const void* window, bool isWindowed) = 0;
    virtual void StopAllSounds() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int GetNumSounds() = 0;
};

} // namespace Korvo
