/*
 * Owns the DirectSound device, the loaded sounds by id and the playing instances by channel.
 * Loading tries several readers in turn; they deliver samples through CreateLockedBuffer and
 * UnlockBuffer into the id's buffer, and decoded results are written back to disk as a WAV cache.
 * GetSoundInstance then puts a duplicate of that buffer in a free channel, and finished instances
 * are reclaimed when a later request looks for one. Without a device, loading reports success and
 * instances are silent, so callers need no special case.
 */
#include "audio/DSoundManager.h"

#include "audio/DSoundInstance.h"
#include "audio/MusicLibraryLoaders.h"
#include "audio/SoundLoader.h"
#include "core/StringUtil.h"
#include "platform/system/Clock.h"
#include "platform/sound/DirectSound.h"
#include "platform/system/Modules.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace Korvo {

namespace {

// One level for the whole program, from 0 to 65535, starting at full.
std::atomic<uint32_t> gWaveOutVolume{65535};

using DirectSoundCreateFn = int32_t (*)(const void* device, platform::DirectSound** out, void* outer);

// A static buffer that follows the pan, volume and frequency it is given and
// keeps playing while another window has the focus.
constexpr uint32_t kSoundBufferFlags = platform::dsbcaps::kStatic | platform::dsbcaps::kLocSoftware |
                                       platform::dsbcaps::kCtrlFrequency | platform::dsbcaps::kCtrlPan |
                                       platform::dsbcaps::kCtrlVolume | platform::dsbcaps::kGlobalFocus;
static_assert(kSoundBufferFlags == 0x80EA);

// The smaller buffer description, without the 3D algorithm.
constexpr uint32_t kShortBufferDescSize = 20;

} // namespace

uint32_t GetWaveOutVolume()
{
    return gWaveOutVolume;
}

void SetWaveOutVolume(uint32_t value)
{
    gWaveOutVolume = std::min<uint32_t>(value, 65535);
}

// The samples of one id, as the readers fill them: the id's buffer, locked.
class IdBufferTarget : public SoundTarget {
public:
    IdBufferTarget(DSoundManager& manager, unsigned int id) : mManager(manager), mId(id) {}
    void SetSampleSize(uint32_t bytes) override { mManager.mSourceDataSizes[mId] = bytes; }
    uint8_t* Begin(const PcmFormat& format, uint32_t bytes) override
    {
        // Pointer and size are kept because End must unlock exactly what was locked here.
        mBytes = bytes;
        mSamples = mManager.CreateLockedBuffer(mId, format, bytes);
        return mSamples;
    }
    bool End() override { return mManager.UnlockBuffer(mId, mSamples, mBytes); }

private:
    DSoundManager& mManager;
    unsigned int mId;
    uint8_t* mSamples = nullptr;
    uint32_t mBytes = 0;
};

DSoundManager::DSoundManager(const void* window, bool useFModDecoder) : mLoadFModSounds(useFModDecoder)
{
    // Done before the early returns, so base volumes are valid without a device too.
    std::fill(std::begin(mBaseVolumes), std::end(mBaseVolumes), 1.0);
    if (window == nullptr)
        return;

    // The application holds "dsound.dll" for the whole run; this is one more
    // hold on the same module while the device lives.
    mDSoundModule = platform::LoadModule("dsound.dll");
    auto create = reinterpret_cast<DirectSoundCreateFn>(platform::GetModuleProc(mDSoundModule, "DirectSoundCreate"));
    // Any failure leaves mDirectSound null and the module released; the rest of the class takes
    // that null as running without sound.
    if (create == nullptr || create(nullptr, &mDirectSound, nullptr) != platform::DS_OK) {
        mDirectSound = nullptr;
        if (mDSoundModule != nullptr)
            platform::FreeModule(mDSoundModule);
        mDSoundModule = nullptr;
        return;
    }

    if (mLoadFModSounds) {
        // Reached only with a working device. mHoldsFMod records the load so that the destructor
        // gives back only what was taken. The window and buffer size are set before FSOUND_Init,
        // as FMOD requires.
        LoadFModDll();
        mHoldsFMod = true;
        gFModInstance->FSOUND_SetHWND(window);
        gFModInstance->FSOUND_SetBufferSize(200);
        gFModInstance->FSOUND_Init(44100, 64, 2);
    }

    // Setting the primary buffer's format needs the priority level. If only the normal level can
    // be had, the primary buffer is left out and sounds still play.
    if (mDirectSound->SetCooperativeLevel(window, platform::dsscl::kPriority) < 0) {
        mDirectSound->SetCooperativeLevel(window, platform::dsscl::kNormal);
        return;
    }

    platform::DSBufferDesc desc;
    desc.size = kShortBufferDescSize;
    desc.flags = platform::dsbcaps::kPrimaryBuffer;
    if (mDirectSound->CreateSoundBuffer(desc, &mPrimaryBuffer, nullptr) >= 0 && mPrimaryBuffer != nullptr) {
        platform::WaveFormat format;
        format.formatTag = platform::kWaveFormatPcm;
        format.channels = 2;
        format.samplesPerSec = 44100;
        // Two channels of 16 bits make 4 bytes per frame, and 44100 * 4 = 176400 bytes per second.
        // A changed format must keep these fields in step.
        format.avgBytesPerSec = 176400;
        format.blockAlign = 4;
        format.bitsPerSample = 16;
        mPrimaryBuffer->SetFormat(format);
    } else {
        mPrimaryBuffer = nullptr;
    }
}

DSoundManager::~DSoundManager()
{
    // Order matters: instances and buffers go before the device that made them, and the module
    // last, since the code behind those objects lives in it.
    ReleaseChannels();
    ReleaseSounds();
    if (mPrimaryBuffer != nullptr)
        mPrimaryBuffer->Release();
    mPrimaryBuffer = nullptr;
    if (mDirectSound != nullptr) {
        if (mLoadFModSounds && gFModInstance != nullptr)
            gFModInstance->FSOUND_Close();
        mDirectSound->Release();
        mDirectSound = nullptr;
        if (mHoldsFMod)
            FreeFModDll();
    }
    if (mDSoundModule != nullptr)
        platform::FreeModule(mDSoundModule);
}

bool DSoundManager::Initialized()
{
    return mDirectSound != nullptr;
}

int DSoundManager::LoadSound(const std::string& fileName)
{
    // A name already loaded gives back its id, so asking twice does not load twice.
    for (unsigned int id = 0; id < kMaxSounds; ++id)
        if (mSourceFileNames[id] == fileName)
            return int(id);
    // Sounds loaded by name fill the table from the top.
    for (int id = int(kMaxSounds) - 1; id >= 0; --id) {
        // The first free id from the top is the only one tried; a failed load returns -1 without
        // going on to the next. Without a device nothing is stored, so each non-empty name gets
        // the top id.
        if (mSourceSounds[id] == nullptr)
            return LoadSoundAt(unsigned(id), fileName) ? id : -1;
    }
    return -1;
}

bool DSoundManager::LoadSoundAt(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds)
        return false;
    // The old sound goes first, so a failed load leaves the id empty rather than with its former
    // sound.
    ReleaseSound(id);
    if (mDirectSound == nullptr)
        return true;

    mSourceFileNames[id] = fileName;

    // Only relative names are cached, below the application-data folder.
    std::string cachePath;
    // Rules out rooted paths and drive letters such as "C:". The length test makes both indexes
    // valid and also keeps names of one or two characters out of the cache.
    if (fileName.size() > 2 && fileName[0] != '\\' && fileName[0] != '/' && fileName[1] != ':') {
        cachePath = GetAppDataFolder();
        cachePath += "cached\\";
        cachePath += fileName;
        cachePath += ".wav";
        // A cached copy wins over the source files and saves decoding them again.
        if (LoadWAVSound(id, cachePath))
            return true;
        // The cache missed, so its folder is made ready for WriteWAVCache at the end.
        MakeDirectories(GetFileDir(cachePath));
    }

    if (LoadWAVSound(id, fileName + ".wav"))
        return true; // a plain WAV file is never cached

    std::string source;
    // The first reader that succeeds decides the source name, which is passed on to the cache
    // file. When FMOD is not in use LoadFModSound fails at once, which leaves only the ".au" file
    // to try.
    if (LoadFModSound(id, fileName + ".mp3"))
        source = fileName + ".mp3";
    else if (LoadFModSound(id, fileName + ".ogg"))
        source = fileName + ".ogg";
    else if (LoadAUSound(id, fileName + ".au"))
        source = fileName + ".au";

    if (source.empty()) {
        // Nothing of this name loaded: the id is left empty, so that neither
        // its name nor a half-made buffer passes for a loaded sound.
        ReleaseSound(id);
        // ReleaseSound returns early when no buffer was made and would then leave the name in
        // place, so it is cleared here as well.
        mSourceFileNames[id].clear();
        return false;
    }

    // The result is ignored on purpose: the sound is already loaded, and without a cache file it
    // is simply decoded again next time. An empty cachePath writes nothing.
    WriteWAVCache(id, cachePath, source);
    return true;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    // Base volume and pan are not reset, so they also apply to the next sound loaded at this id.
    if (id >= kMaxSounds || mSourceSounds[id] == nullptr)
        return;
    mSourceSounds[id]->Release();
    mSourceSounds[id] = nullptr;
    mSourceFileNames[id].clear();
}

void DSoundManager::SetVolume(double volume)
{
    // Instances made later read this value in ApplyVolume; those already in a channel have to be
    // told. SetMasterVolume is separate and changes the program-wide level instead.
    mMasterVolume = volume;
    for (DSoundInstance* instance : mPlayingSounds)
        if (instance != nullptr && instance->GetBuffer() != nullptr)
            instance->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(unsigned int id, double volume)
{
    if (id >= kMaxSounds)
        return false;
    // Reaches only instances made from now on, because GetSoundInstance copies the value; the same
    // holds for SetBasePan.
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= kMaxSounds)
        return false;
    mBasePans[id] = pan;
    return true;
}

SoundInstance* DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= kMaxSounds)
        return nullptr;
    // Null comes back for a bad id, when all channels are busy, or when the id holds no sound. The
    // manager keeps ownership of the instance: it deletes it once IsReleased reports true, so
    // callers must not delete it or use it after that.
    const int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;

    DSoundInstance* instance;
    if (mDirectSound != nullptr) {
        if (mSourceSounds[id] == nullptr)
            return nullptr;
        instance = new DSoundInstance(this, mSourceSounds[id]);
    } else {
        instance = new DSoundInstance(this, nullptr);
    }
    mPlayingSounds[channel] = instance;
    // The base values go in before the caller sees the instance, so its first Play already has
    // them.
    instance->SetBasePan(mBasePans[id]);
    instance->SetBaseVolume(mBaseVolumes[id]);
    return instance;
}

void DSoundManager::ReleaseSounds()
{
    for (platform::DirectSoundBuffer*& buffer : mSourceSounds) {
        if (buffer != nullptr)
            buffer->Release();
        buffer = nullptr;
    }
}

void DSoundManager::ReleaseChannels()
{
    for (DSoundInstance*& instance : mPlayingSounds) {
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetMasterVolume()
{
    return GetWaveOutVolume() * (1.0 / 65535);
}

void DSoundManager::SetMasterVolume(double volume)
{
    const double raw = volume * 65535;
    // Limited before the conversion, since casting an out-of-range double to an integer is
    // undefined. 0.5 gives 32767.5, stored as 32767; negative values and NaN give 0.
    SetWaveOutVolume(raw >= 65535 ? 65535u : raw > 0 ? uint32_t(raw) : 0u);
}

void DSoundManager::Reserved() {}

void DSoundManager::SetCooperativeWindow(const void* window, bool /*isWindowed*/)
{
    if (mDirectSound != nullptr)
        mDirectSound->SetCooperativeLevel(window, platform::dsscl::kNormal);
}

void DSoundManager::StopAllSounds()
{
    // Stopping clears auto-release; it is put back so that the stopped
    // instances are reclaimed like finished ones.
    for (DSoundInstance* instance : mPlayingSounds) {
        if (instance == nullptr)
            continue;
        // With the flag restored, the next IsReleased finds the instance silent and releases it.
        const bool autoRelease = instance->mAutoRelease;
        instance->Stop();
        instance->mAutoRelease = autoRelease;
    }
}

int DSoundManager::GetFreeSoundId()
{
    // Searches from the bottom, away from the ids LoadSound fills. Nothing is reserved: the same
    // id comes back until a sound is loaded there.
    for (unsigned int id = 0; id < kMaxSounds; ++id)
        if (mSourceSounds[id] == nullptr)
            return int(id);
    return -1;
}

int DSoundManager::GetNumSounds()
{
    int count = 0;
    for (platform::DirectSoundBuffer* buffer : mSourceSounds)
        if (buffer != nullptr)
            ++count;
    return count;
}

int DSoundManager::FindFreeChannel()
{
    const uint32_t now = platform::TickCountMs();
    // Sweeps all channels at most about once a second. Unsigned subtraction survives the tick
    // counter wrapping: from 0xFFFFFF00 to 0x300 the difference is 0x400, or 1024, and the sweep
    // runs.
    if (now - mLastReleaseTick > 1000) {
        ReleaseFinishedChannels();
        mLastReleaseTick = now;
    }
    for (int channel = 0; channel < kMaxChannels; ++channel) {
        DSoundInstance*& instance = mPlayingSounds[channel];
        if (instance == nullptr)
            return channel;
        // Checked again here, so a channel that finished since the last sweep can be used at once.
        // A playing sound is never cut off for a new one; with no channel left the result is -1.
        if (instance->IsReleased()) {
            delete instance;
            instance = nullptr;
            return channel;
        }
    }
    return -1;
}

void DSoundManager::ReleaseFinishedChannels()
{
    for (DSoundInstance*& instance : mPlayingSounds) {
        if (instance != nullptr && instance->IsReleased()) {
            delete instance;
            instance = nullptr;
        }
    }
}

uint8_t* DSoundManager::CreateLockedBuffer(unsigned int id, const PcmFormat& format, uint32_t bytes)
{
    if (mDirectSound == nullptr || id >= kMaxSounds)
        return nullptr;
    // An earlier reader may have left a buffer here before failing, and it must be released before
    // the slot is reused.
    if (mSourceSounds[id] != nullptr) {
        mSourceSounds[id]->Release();
        mSourceSounds[id] = nullptr;
    }

    platform::WaveFormat wave;
    wave.formatTag = platform::kWaveFormatPcm;
    wave.channels = format.channels;
    wave.samplesPerSec = format.samplesPerSec;
    wave.blockAlign = format.BlockAlign();
    wave.avgBytesPerSec = format.BytesPerSec();
    wave.bitsPerSample = format.bitsPerSample;
    platform::DSBufferDesc desc;
    desc.size = kShortBufferDescSize;
    desc.flags = kSoundBufferFlags;
    desc.bufferBytes = bytes;
    desc.format = &wave;
    platform::DirectSoundBuffer* buffer = nullptr;
    if (mDirectSound->CreateSoundBuffer(desc, &buffer, nullptr) < 0 || buffer == nullptr)
        return nullptr;
    // Stored before locking, so a failed lock returns null but leaves the buffer in the table.
    // LoadSoundAt releases it, or the next reader replaces it.
    mSourceSounds[id] = buffer;

    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    // DirectSound can hand out a locked range in two pieces when it wraps round the end of the
    // buffer. On success the buffer stays locked until UnlockBuffer is called.
    if (buffer->Lock(0, bytes, &first, &firstBytes, &second, &secondBytes, 0) < 0)
        return nullptr;
    if (first == nullptr || firstBytes < bytes) {
        // The samples must go in one piece.
        buffer->Unlock(first, firstBytes, second, secondBytes);
        return nullptr;
    }
    return static_cast<uint8_t*>(first);
}

bool DSoundManager::UnlockBuffer(unsigned int id, uint8_t* samples, uint32_t bytes)
{
    if (id >= kMaxSounds || mSourceSounds[id] == nullptr)
        return false;
    // The second piece is null because CreateLockedBuffer accepts only a lock in one piece.
    return mSourceSounds[id]->Unlock(samples, bytes, nullptr, 0) >= 0;
}

bool DSoundManager::LoadWAVSound(unsigned int id, const std::string& path)
{
    if (id >= kMaxSounds)
        return false;
    // The reader fills the id's buffer through this target, which is needed only for the length of
    // the call.
    IdBufferTarget target(*this, id);
    return ReadWavSound(path, target);
}

bool DSoundManager::LoadAUSound(unsigned int id, const std::string& path)
{
    if (id >= kMaxSounds)
        return false;
    IdBufferTarget target(*this, id);
    return ReadAuSound(path, target);
}

bool DSoundManager::LoadFModSound(unsigned int id, const std::string& path)
{
    if (!mLoadFModSounds || gFModInstance == nullptr || id >= kMaxSounds)
        return false;
    FMOD_INSTANCE& fmod = *gFModInstance;
    FSOUND_SAMPLE* sample = fmod.FSOUND_Sample_Load(-1, path.c_str(), 0, 0);
    if (sample == nullptr)
        return false;

    const unsigned mode = fmod.FSOUND_Sample_GetMode(sample);
    int frequency = 0;
    fmod.FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    PcmFormat format;
    format.channels = (mode & kFSoundMono) ? 1 : 2;
    format.bitsPerSample = (mode & kFSound8Bits) ? 8 : 16;
    format.samplesPerSec = uint32_t(frequency);
    // The length counts sample frames: 44100 frames of 16-bit stereo take 44100 * 4 = 176400
    // bytes. The product is made in 64 bits so that a size beyond 32 bits is refused rather than
    // wrapped.
    const uint64_t dataSize = uint64_t(fmod.FSOUND_Sample_GetLength(sample)) * format.BlockAlign();
    if (dataSize > UINT32_MAX) {
        fmod.FSOUND_Sample_Free(sample);
        return false;
    }
    const uint32_t size = uint32_t(dataSize);
    // WriteWAVCache later uses this as the number of bytes to read back.
    mSourceDataSizes[id] = size;

    // A sample that could not be copied is a failed load, not a silent sound.
    bool copied = false;
    uint8_t* samples = CreateLockedBuffer(id, format, size);
    if (samples == nullptr && mSourceSounds[id] == nullptr) {
        fmod.FSOUND_Sample_Free(sample);
        return false;
    }
    if (samples != nullptr) {
        void* first = nullptr;
        void* second = nullptr;
        unsigned firstLength = 0;
        unsigned secondLength = 0;
        if (fmod.FSOUND_Sample_Lock(sample, 0, int(size), &first, &second, &firstLength, &secondLength)) {
            // Copies no more than either side holds.
            const uint32_t n = std::min<uint32_t>(firstLength, size);
            if (first != nullptr && n > 0)
                std::memcpy(samples, first, n);
            fmod.FSOUND_Sample_Unlock(sample, first, second, firstLength, secondLength);
            copied = true;
        }
        // UnlockBuffer stands first so that it runs even when the copy failed; the other way
        // round, && would skip it and leave the buffer locked.
        copied = UnlockBuffer(id, samples, size) && copied;
    }
    // The samples now live in the DirectSound buffer, so FMOD's copy is no longer needed.
    fmod.FSOUND_Sample_Free(sample);
    return copied;
}

bool DSoundManager::WriteWAVCache(unsigned int id, const std::string& cachePath, const std::string& sourceName)
{
    if (cachePath.empty() || id >= kMaxSounds || mSourceSounds[id] == nullptr)
        return false;
    platform::DirectSoundBuffer* buffer = mSourceSounds[id];
    const uint32_t size = mSourceDataSizes[id];
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstBytes = 0;
    uint32_t secondBytes = 0;
    // Reads the samples back from the id's buffer, so one writer serves every decoder.
    if (buffer->Lock(0, size, &first, &firstBytes, &second, &secondBytes, 0) < 0)
        return false;

    platform::WaveFormat wave;
    buffer->GetFormat(&wave);
    PcmFormat format;
    format.channels = wave.channels;
    format.samplesPerSec = wave.samplesPerSec;
    format.bitsPerSample = wave.bitsPerSample;

    bool written = false;
    // Written only when the whole sound came in the first piece.
    if (first != nullptr && firstBytes >= size)
        written = WriteSoundCacheFile(cachePath, format, sourceName, static_cast<uint8_t*>(first), size);
    // Runs whether or not the file was written, as a buffer left locked could not be used
    // normally.
    const bool unlocked = buffer->Unlock(first, firstBytes, second, secondBytes) >= 0;
    return written && unlocked;
}

} // namespace Korvo
