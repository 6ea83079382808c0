// The framework's sound-effect player over the DirectSound stand-in: 256
// sound ids, each one static buffer holding the whole sound, and 32 channels
// of playing instances, each a duplicate of its sound's buffer (duplicates
// share the samples). Made without a window, it has no device and every
// operation is inert: loads answer true and instances are silent.
#pragma once

#include "audio/SoundManager.h"

#include <cstdint>
#include <string>

namespace platform {
class DirectSound;
class DirectSoundBuffer;
struct Module;
} // namespace platform

namespace Korvo {

class DSoundInstance;
struct PcmFormat;

class DSoundManager : public SoundManager {
public:
    static constexpr unsigned kMaxSounds = 256;
    static constexpr int kMaxChannels = 32;

    // With a window, opens the device through the "DirectSoundCreate" entry
    // of "dsound.dll". With the decoder flag, "fmod.dll" decodes ".mp3" and
    // ".ogg" sounds (and a missing one ends the program).
    DSoundManager(const void* window, bool useFModDecoder);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool Initialized() override;
    // A name already given to an id answers that id; otherwise the highest
    // free id is loaded.
    int LoadSound(const std::string& fileName) override;
    // The name comes without an extension: a cache file, ".wav", the
    // decoded formats and ".au" are tried in turn.
    bool LoadSoundAt(unsigned int id, const std::string& fileName) override;
    void ReleaseSound(unsigned int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(unsigned int id, double volume) override;
    bool SetBasePan(unsigned int id, int pan) override;
    SoundInstance* GetSoundInstance(unsigned int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Reserved() override;
    void SetCooperativeWindow(const void* window, bool isWindowed) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;

    // The loaders of one id, each trying one file; see LoadSoundAt.
    bool LoadWAVSound(unsigned int id, const std::string& path);
    bool LoadFModSound(unsigned int id, const std::string& path);
    bool LoadAUSound(unsigned int id, const std::string& path);
    // Writes the id's loaded samples as a cache file that names its source.
    bool WriteWAVCache(unsigned int id, const std::string& cachePath, const std::string& sourceName);

    // The channel an instance can go in, reclaiming finished ones; -1 when
    // all are busy.
    int FindFreeChannel();
    void ReleaseFinishedChannels();

    // What tests and the debug overlay read.
    platform::DirectSoundBuffer* GetSoundBuffer(unsigned int id) const
    {
        return id < kMaxSounds ? mSourceSounds[id] : nullptr;
    }
    const std::string& GetFileName(unsigned int id) const { return mSourceFileNames[id]; }
    uint32_t GetSampleSize(unsigned int id) const { return mSourceDataSizes[id]; }
    DSoundInstance* GetChannel(int channel) const { return mPlayingSounds[channel]; }
    double GetOverallVolume() const { return mMasterVolume; }
    platform::DirectSound* GetDevice() const { return mDirectSound; }
    platform::DirectSoundBuffer* GetPrimaryBuffer() const { return mPrimaryBuffer; }

private:
    friend class DSoundInstance;
    friend class IdBufferTarget;

    // Makes the id's static buffer for samples of this format (releasing
    // any buffer it held) and locks it; null when either step fails.
    uint8_t* CreateLockedBuffer(unsigned int id, const PcmFormat& format, uint32_t bytes);
    bool UnlockBuffer(unsigned int id, uint8_t* samples, uint32_t bytes);

    platform::DirectSoundBuffer* mSourceSounds[kMaxSounds] = {};
    std::string mSourceFileNames[kMaxSounds];
    platform::DirectSoundBuffer* mPrimaryBuffer = nullptr;
    uint32_t mSourceDataSizes[kMaxSounds] = {};
    double mBaseVolumes[kMaxSounds];
    int mBasePans[kMaxSounds] = {};
    DSoundInstance* mPlayingSounds[kMaxChannels] = {};
    double mMasterVolume = 1.0;
    uint32_t mLastReleaseTick = 0;
    platform::DirectSound* mDirectSound = nullptr;
    bool mLoadFModSounds = false;
    // Held while the device exists; the application holds it too.
    platform::Module* mDSoundModule = nullptr;
    // Set when this manager is one of the decoder library's users.
    bool mHoldsFMod = false;
};

// The system's wave-out volume control, as a raw value 0 to 65535. This
// platform never changes the volume other programs hear: the value is kept
// for the process only, starting at full.
uint32_t GetWaveOutVolume();
void SetWaveOutVolume(uint32_t value);

} // namespace Korvo
