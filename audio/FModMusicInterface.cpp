/*
 * Plays songs by id through the library entry points in gFModInstance. The loaders fill mMusicMap;
 * the playback methods look the id up there and do nothing for an unknown one. A song is either a
 * module, addressed by its own handle, or a sample, addressed by the channel whose number is the
 * song id, so the methods branch on mHMusic. Fades store a volume step in the song's entry, and
 * Update must be called repeatedly to move the volume and send it on through SetLevel.
 */
#include "audio/FModMusicInterface.h"

#include "audio/MusicLibraryLoaders.h"
#include "audio/SoundLoader.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Korvo {

namespace {

// Bytes per frame of a sample of this mode.
unsigned FrameSize(unsigned mode)
{
    // Channels times bytes per channel: 16-bit stereo gives 2 * 2 = 4, 8-bit mono 1 * 1 = 1.
    return ((mode & kFSoundMono) ? 1u : 2u) * ((mode & kFSound8Bits) ? 1u : 2u);
}

constexpr unsigned kLoopOff = 1;
constexpr unsigned kLoopNormal = 2;

} // namespace

FModMusicInterface::FModMusicInterface(const void* /*window*/)
{
    // The other methods use gFModInstance without testing it, which works because this call either
    // leaves it set or ends the program.
    LoadFModDll();
    mMasterVolume = 1.0;
    mMaxMusicVolume = 100;
    mMaxSampleVolume = 100;
}

FModMusicInterface::~FModMusicInterface()
{
    FreeFModDll();
    mMusicMap.clear();
}

// The pointer leads into mMusicMap itself, so it shows later volume changes; an unknown id gives
// null.
const FModMusicInfo* FModMusicInterface::FindSong(int songId) const
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

// The level sent is the maximum times the master volume times the song's own volume: 100 * 0.5 *
// 0.5 gives 25. A change to one of these factors reaches the library only when this runs again.
void FModMusicInterface::SetLevel(int songId, const FModMusicInfo& info)
{
    if (info.mHMusic != nullptr)
        gFModInstance->FMUSIC_SetMasterVolume(info.mHMusic, ScaledMusicValue(mMaxMusicVolume * mMasterVolume * info.mVolume));
    else
        gFModInstance->FSOUND_SetVolume(songId, ScaledMusicValue(mMaxSampleVolume * mMasterVolume * info.mVolume));
}

bool FModMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    FMUSIC_MODULE* module = gFModInstance->FMUSIC_LoadSong(fileName.c_str());
    if (module == nullptr)
        return false;
    FModMusicInfo info;
    info.mHMusic = module;
    mMusicMap.emplace(songId, info); // an id in use keeps its song
    return true;
}

bool FModMusicInterface::LoadSampleMusic(int songId, const std::string& fileName, bool repeat)
{
    FSOUND_SAMPLE* sample = LoadCachedSample(fileName);
    if (sample == nullptr)
        return false;
    FModMusicInfo info;
    info.mHSample = sample;
    info.mRepeats = repeat;
    mMusicMap.emplace(songId, info);
    return true;
}

// Tries the cache file first, and when that loads the ".ogg" is not opened. A failure to write the
// cache does not fail the load: the decoded sample is returned all the same, and null means that
// neither file could be loaded.
FSOUND_SAMPLE* FModMusicInterface::LoadCachedSample(const std::string& fileName)
{
    FMOD_INSTANCE& fmod = *gFModInstance;
    std::string cachePath = GetAppDataFolder();
    cachePath += "cached\\";
    cachePath += GetFileName(fileName, true);
    cachePath += ".wav";
    MakeDirectories(GetFileDir(cachePath));

    if (FSOUND_SAMPLE* cached = fmod.FSOUND_Sample_Load(-1, cachePath.c_str(), 0, 0))
        return cached;
    FSOUND_SAMPLE* sample = fmod.FSOUND_Sample_Load(-1, (fileName + ".ogg").c_str(), 0, 0);
    if (sample == nullptr)
        return nullptr;

    const unsigned mode = fmod.FSOUND_Sample_GetMode(sample);
    int frequency = 0;
    fmod.FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    PcmFormat format;
    format.channels = (mode & kFSoundMono) ? 1 : 2;
    format.bitsPerSample = (mode & kFSound8Bits) ? 8 : 16;
    format.samplesPerSec = uint32_t(frequency);
    // The length counts frames, so 1000 frames of 16-bit stereo make 4000 bytes. The product is
    // formed in 64 bits and tested against INT_MAX because the lock takes its size as an int; a
    // larger sample is returned uncached.
    const uint64_t dataSize = uint64_t(fmod.FSOUND_Sample_GetLength(sample)) * format.BlockAlign();

    void* first = nullptr;
    void* second = nullptr;
    unsigned firstLength = 0;
    unsigned secondLength = 0;
    if (dataSize <= uint64_t(INT_MAX) &&
        fmod.FSOUND_Sample_Lock(sample, 0, int(dataSize), &first, &second, &firstLength, &secondLength)) {
        // Only what the library handed over is written.
        const uint32_t size = uint32_t(std::min<uint64_t>(dataSize, firstLength));
        if (first != nullptr)
            WritePlainWavFile(cachePath, format, static_cast<const uint8_t*>(first), size);
        fmod.FSOUND_Sample_Unlock(sample, first, second, firstLength, secondLength);
    }
    return sample;
}

// Checks that the two parts can share one sample, then copies them one behind the other. The parts
// are freed on each path out, the joined sample only when copying failed.
bool FModMusicInterface::LoadMusicIntroLoop(int songId, const std::string& introName, const std::string& loopName,
                                            bool repeat)
{
    FMOD_INSTANCE& fmod = *gFModInstance;
    FSOUND_SAMPLE* intro = LoadCachedSample(introName);
    FSOUND_SAMPLE* loop = LoadCachedSample(loopName);
    auto freeParts = [&] {
        if (intro != nullptr)
            fmod.FSOUND_Sample_Free(intro);
        if (loop != nullptr)
            fmod.FSOUND_Sample_Free(loop);
    };
    if (intro == nullptr || loop == nullptr) {
        freeParts();
        return false;
    }

    int introFrequency = 0;
    int loopFrequency = 0;
    fmod.FSOUND_Sample_GetDefaults(intro, &introFrequency, nullptr, nullptr, nullptr);
    fmod.FSOUND_Sample_GetDefaults(loop, &loopFrequency, nullptr, nullptr, nullptr);
    const unsigned introMode = fmod.FSOUND_Sample_GetMode(intro);
    const unsigned loopMode = fmod.FSOUND_Sample_GetMode(loop);
    const uint64_t introLength = fmod.FSOUND_Sample_GetLength(intro);
    const uint64_t loopLength = fmod.FSOUND_Sample_GetLength(loop);
    const uint64_t frame = FrameSize(introMode);
    // Frames are copied as raw bytes, so rate and mode must match exactly; equal modes also let
    // one frame size serve both parts. The byte limit keeps the int conversions below in range.
    if (introFrequency != loopFrequency || introMode != loopMode ||
        (introLength + loopLength) * frame > uint64_t(INT_MAX)) {
        freeParts();
        return false;
    }

    const int totalLength = int(introLength + loopLength);
    FSOUND_SAMPLE* joined =
        fmod.FSOUND_Sample_Alloc(-1, totalLength, introMode | kFSoundLoopNormal, introFrequency, 255, 128, 0);
    if (joined == nullptr) {
        freeParts();
        return false;
    }

    // Copies one part into the joined sample; false when it cannot be locked.
    auto copyPart = [&](FSOUND_SAMPLE* part, uint64_t partLength, uint8_t* to, uint64_t room) {
        void* first = nullptr;
        void* second = nullptr;
        unsigned firstLength = 0;
        unsigned secondLength = 0;
        if (!fmod.FSOUND_Sample_Lock(part, 0, int(partLength * frame), &first, &second, &firstLength,
                                     &secondLength))
            return false;
        // The smallest of what was locked, what the part holds and what the target has left, so
        // neither side is overrun.
        const uint64_t n = std::min<uint64_t>({firstLength, partLength * frame, room});
        if (first != nullptr && n > 0)
            std::memcpy(to, first, size_t(n));
        fmod.FSOUND_Sample_Unlock(part, first, second, firstLength, secondLength);
        return true;
    };

    // A part that could not be copied is a failed load, not a silent song.
    bool copied = false;
    void* first = nullptr;
    void* second = nullptr;
    unsigned firstLength = 0;
    unsigned secondLength = 0;
    const uint64_t total = uint64_t(totalLength) * frame;
    if (fmod.FSOUND_Sample_Lock(joined, 0, int(total), &first, &second, &firstLength, &secondLength)) {
        // Only the first locked region is written, so it must hold the whole joined sample;
        // otherwise copied stays false and the load fails.
        if (first != nullptr && firstLength >= total) {
            uint8_t* bytes = static_cast<uint8_t*>(first);
            const uint64_t introBytes = introLength * frame;
            // For 16-bit stereo with an intro of 1000 frames and a loop of 3000, the intro fills
            // bytes 0 to 3999 and the loop bytes 4000 to 15999. The loop points set below are then
            // frames 1000 and 3999.
            copied = copyPart(intro, introLength, bytes, introBytes);
            // The copy stands before the && so that it runs whatever the first result was; success
            // needs both.
            copied = copyPart(loop, loopLength, bytes + introBytes, total - introBytes) && copied;
        }
        fmod.FSOUND_Sample_Unlock(joined, first, second, firstLength, secondLength);
    }
    freeParts();
    if (!copied) {
        fmod.FSOUND_Sample_Free(joined);
        return false;
    }

    // The loop covers exactly the part copied from the loop sample; the end
    // is its last frame.
    fmod.FSOUND_Sample_SetLoopPoints(joined, int(introLength), totalLength - 1);

    FModMusicInfo info;
    info.mHSample = joined;
    // When this is false, the channel's loop mode is switched off at play time, so intro and loop
    // are played once despite the loop flag given at allocation.
    info.mRepeats = repeat;
    mMusicMap.emplace(songId, info);
    return true;
}

// Starts at the song's cap at once and cancels a running fade. A sample ignores offset and noLoop
// and repeats as it was loaded.
void FModMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    FMOD_INSTANCE& fmod = *gFModInstance;
    FModMusicInfo& info = it->second;
    info.mVolume = info.mVolumeCap;
    info.mVolumeAdd = 0;
    if (info.mHMusic != nullptr) {
        SetLevel(songId, info);
        fmod.FMUSIC_SetLooping(info.mHMusic, noLoop ? 1 : 2);
        fmod.FMUSIC_PlaySong(info.mHMusic);
        fmod.FMUSIC_SetOrder(info.mHMusic, offset);
    } else {
        // Loop mode and level are set on the channel, so the sample is put there first.
        fmod.FSOUND_PlaySound(songId, info.mHSample);
        fmod.FSOUND_SetLoopMode(songId, info.mRepeats ? kLoopNormal : kLoopOff);
        SetLevel(songId, info);
    }
}

void FModMusicInterface::StopMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    // FadeIn starts from the stored volume, so this zero makes the next fade rise from silence.
    it->second.mVolume = 0;
    if (it->second.mHMusic != nullptr)
        gFModInstance->FMUSIC_StopSong(it->second.mHMusic);
    else
        gFModInstance->FSOUND_StopSound(songId);
}

void FModMusicInterface::PauseMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    if (it->second.mHMusic != nullptr)
        gFModInstance->FMUSIC_SetPaused(it->second.mHMusic, 1);
    else
        gFModInstance->FSOUND_SetPaused(songId, 1);
}

void FModMusicInterface::ResumeMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    if (it->second.mHMusic != nullptr)
        gFModInstance->FMUSIC_SetPaused(it->second.mHMusic, 0);
    else
        gFModInstance->FSOUND_SetPaused(songId, 0);
}

void FModMusicInterface::StopAllMusic()
{
    for (auto& [id, info] : mMusicMap)
        StopMusic(id);
}

// Starts the song if it is not playing and leaves the climb to Update. The stored volume is not
// reset, so a song caught halfway through a fade-out rises from there. From 0 with speed 0.3 and a
// cap of 1.0, the updates give 0.3, 0.6, 0.9 and then 1.0 instead of 1.2.
void FModMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    FMOD_INSTANCE& fmod = *gFModInstance;
    FModMusicInfo& info = it->second;
    info.mVolumeAdd = speed;
    if (info.mHMusic != nullptr) {
        SetLevel(songId, info);
        fmod.FMUSIC_SetLooping(info.mHMusic, noLoop ? 1 : 2);
        if (!fmod.FMUSIC_IsPlaying(info.mHMusic))
            fmod.FMUSIC_PlaySong(info.mHMusic);
        if (offset != -1)
            fmod.FMUSIC_SetOrder(info.mHMusic, offset);
    } else {
        if (!fmod.FSOUND_IsPlaying(songId)) {
            fmod.FSOUND_PlaySound(songId, info.mHSample);
            fmod.FSOUND_SetLoopMode(songId, info.mRepeats ? kLoopNormal : kLoopOff);
        }
        SetLevel(songId, info);
    }
}

// Only sets up the fade, which Update carries out. Without stopWhenSilent the song keeps playing
// at level zero.
void FModMusicInterface::FadeOut(int songId, bool stopWhenSilent, double speed)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    it->second.mStopOnFade = stopWhenSilent;
    it->second.mVolumeAdd = -speed;
}

void FModMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    for (auto& [id, info] : mMusicMap) {
        info.mStopOnFade = stopWhenSilent;
        info.mVolumeAdd = -speed;
    }
}

void FModMusicInterface::SetSongVolume(int songId, double volume)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    // The value is not held to the cap here; Update does that, and only while a fade is running.
    it->second.mVolume = volume;
    SetLevel(songId, it->second);
}

bool FModMusicInterface::IsPlaying(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return false;
    if (it->second.mHMusic != nullptr)
        return gFModInstance->FMUSIC_IsPlaying(it->second.mHMusic) != 0;
    return gFModInstance->FSOUND_IsPlaying(songId) != 0;
}

void FModMusicInterface::SetVolume(double volume)
{
    mMasterVolume = volume;
    for (auto& [id, info] : mMusicMap)
        SetLevel(id, info);
}

void FModMusicInterface::Update()
{
    for (auto& [id, info] : mMusicMap) {
        if (info.mVolumeAdd == 0)
            continue;
        info.mVolume += info.mVolumeAdd;
        // Both tests are strict, so a fade ends on the first update that passes the limit. From
        // 1.0 in steps of -0.25, the fourth update reaches exactly 0; the fifth gets -0.25, sets
        // it back to 0 and stops the song if asked to.
        if (info.mVolume > info.mVolumeCap) {
            info.mVolume = info.mVolumeCap;
            info.mVolumeAdd = 0;
        } else if (info.mVolume < 0) {
            info.mVolume = 0;
            info.mVolumeAdd = 0;
            if (info.mStopOnFade) {
                if (info.mHMusic != nullptr)
                    gFModInstance->FMUSIC_StopSong(info.mHMusic);
                else
                    gFModInstance->FSOUND_StopSound(id);
            }
        }
        SetLevel(id, info);
    }
}

} // namespace Korvo
