/*
 * Plays songs through the BASS library, with one record per song id in mMusicMap. LoadMusic turns
 * a file into a module or stream handle, and the later calls look the id up and do nothing when it
 * is unknown. A song's volume lives in its record and reaches the channel through SetLevel. The
 * fade calls only store a step; the movement happens in Update, so fades stand still unless Update
 * is called regularly. All library calls go through the global gBassInstance, which the
 * constructor sets up and the destructor gives back.
 */
#include "audio/BassMusicInterface.h"

#include "audio/DSoundManager.h"
#include "audio/MusicLibraryLoaders.h"
#include "core/PakFile.h"
#include "core/StringUtil.h"

#include <algorithm>
#include <cmath>
#include <climits>

namespace Korvo {

namespace {

// The position of a module's order: the order in the low 16 bits, flagged
// as an order, and all ones above.
uint64_t OrderPosition(int offset)
{
    // Order 3 gives 0xFFFFFFFF80000003. The mask keeps larger or negative offsets from spilling
    // into the flag bit, so 0x12345 selects order 0x2345.
    return (uint64_t(0xFFFFFFFFu) << 32) | (0x80000000u | (uint32_t(offset) & 0xFFFFu));
}

// The two BASS_ChannelIsActive results that matter here. A stopped channel matches neither, so
// PauseAllMusic and ResumeAllMusic pass over it.
constexpr uint32_t kBassActivePlaying = 1;
constexpr uint32_t kBassActivePaused = 3;

} // namespace

BassMusicInterface::BassMusicInterface(const void* window)
{
    // Must come first, because the next line dereferences gBassInstance.
    LoadBassDll();
    BASS_INSTANCE& bass = *gBassInstance;
    // Starting the library must leave the system volume as it was.
    const uint32_t systemVolume = GetWaveOutVolume();
    // The two generations of the library start through different entry points; mVersion2 makes the
    // same choice wherever their calls or flags differ.
    if (bass.mVersion2) {
        bass.BASS_Init2(1, 44100, 0, window, nullptr);
        bass.BASS_SetConfig(0, 2000);
    } else {
        bass.BASS_Init(-1, 44100, 0, window);
    }
    SetWaveOutVolume(systemVolume);
    bass.BASS_Start();
    // Read only by SetVolume, and there only for an older library that has BASS_SetGlobalVolumes.
    mMaxMusicVolume = 40;
}

// The library is stopped and freed while its functions can still be called, and only then
// unloaded. BASS_Free also frees the streams and modules, so the map is cleared without freeing
// each handle.
BassMusicInterface::~BassMusicInterface()
{
    if (gBassInstance != nullptr) {
        gBassInstance->BASS_Stop();
        gBassInstance->BASS_Free();
    }
    FreeBassDll();
    mMusicMap.clear();
}

// The pointer leads into the map. Loading other songs leaves it valid; unloading this one does
// not.
const BassMusicInfo* BassMusicInterface::FindSong(int songId) const
{
    auto it = mMusicMap.find(songId);
    return it == mMusicMap.end() ? nullptr : &it->second;
}

// The -1 and -101 tell BASS to keep the channel's frequency and pan, so only the volume changes. A
// volume of 0.5 goes into ScaledMusicValue as 50.
void BassMusicInterface::SetLevel(const BassMusicInfo& info)
{
    gBassInstance->BASS_ChannelSetAttributes(info.GetHandle(), -1, ScaledMusicValue(info.mVolume * 100), -101);
}

bool BassMusicInterface::LoadMusic(int songId, const std::string& fileName)
{
    BASS_INSTANCE& bass = *gBassInstance;
    std::string extension;
    // Only the text after the last dot counts, in lower case: "theme.v2.OGG" gives "ogg". A name
    // without a dot keeps an empty extension and is tried as a module.
    const std::size_t dot = fileName.rfind('.');
    if (dot != std::string::npos)
        extension = StringToLower(fileName.substr(dot + 1));

    uint32_t module = 0;
    uint32_t stream = 0;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        stream = bass.BASS_StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
        if (stream == 0)
            return false;
    } else {
        // Opened only to learn whether the file is there; the library gets the name, not this
        // handle.
        PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
        if (file == nullptr)
            return false;
        PakFClose(file);
        if (bass.mVersion2)
            module = bass.BASS_MusicLoad2(0, fileName.c_str(), 0, 0, 0x204, 0);
        else
            module = bass.BASS_MusicLoad(0, fileName.c_str(), 0, 0, 4);
        if (module == 0)
            return false;
    }

    // Exactly one of the two handles is non-zero here, which GetHandle and the unload calls rely
    // on. The volume starts at 0, so a first FadeIn rises from silence.
    BassMusicInfo info;
    info.mHMusic = module;
    info.mHStream = stream;
    mMusicMap.emplace(songId, info); // an id in use keeps its song
    return true;
}

void BassMusicInterface::PlayMusic(int songId, int offset, bool noLoop)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    BASS_INSTANCE& bass = *gBassInstance;
    BassMusicInfo& info = it->second;
    // Starts at the song's cap and clears the fade step, so a fade still under way cannot go on
    // changing the new playback.
    info.mVolume = info.mVolumeCap;
    info.mVolumeAdd = 0;
    info.mStopOnFade = noLoop;
    SetLevel(info);
    bass.BASS_ChannelStop(info.GetHandle());
    if (info.mHMusic != 0) {
        bass.BASS_ChannelSetPosition(info.mHMusic, OrderPosition(offset));
        // Within each pair the values differ only by 4, the loop flag, which noLoop leaves out.
        const uint32_t flags = bass.mVersion2 ? (noLoop ? 0x8200u : 0x8204u) : (noLoop ? 0u : 4u);
        bass.BASS_ChannelSetFlags(info.mHMusic, flags);
        bass.BASS_ChannelPlay(info.mHMusic, 0);
    } else {
        bass.BASS_ChannelSetFlags(info.mHStream, noLoop ? 0 : 4);
        // The second argument asks for a restart: an offset of -1 carries on from the stream's
        // present position, any other starts again from the beginning. A positive offset is set
        // afterwards, since the restart would undo it.
        bass.BASS_ChannelPlay(info.mHStream, offset != -1 ? 1 : 0);
        if (offset > 0)
            bass.BASS_ChannelSetPosition(info.mHStream, uint64_t(offset));
    }
}

void BassMusicInterface::StopMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    // Zero volume makes a later FadeIn start from silence and lets FadeOut see that there is
    // nothing to fade.
    it->second.mVolume = 0;
    gBassInstance->BASS_ChannelStop(it->second.GetHandle());
}

void BassMusicInterface::PauseMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it != mMusicMap.end())
        gBassInstance->BASS_ChannelPause(it->second.GetHandle());
}

void BassMusicInterface::ResumeMusic(int songId)
{
    // Playing without a restart goes on from where PauseMusic left the channel.
    auto it = mMusicMap.find(songId);
    if (it != mMusicMap.end())
        gBassInstance->BASS_ChannelPlay(it->second.GetHandle(), 0);
}

void BassMusicInterface::StopAllMusic()
{
    for (auto& [id, info] : mMusicMap) {
        info.mVolume = 0;
        gBassInstance->BASS_ChannelStop(info.GetHandle());
    }
}

void BassMusicInterface::UnloadMusic(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    // StopMusic does not touch the map's structure, so the iterator stays valid for the free and
    // the erase. The handle is read from the record, so the erase comes last.
    StopMusic(songId);
    if (it->second.mHStream != 0)
        gBassInstance->BASS_StreamFree(it->second.mHStream);
    else
        gBassInstance->BASS_MusicFree(it->second.mHMusic);
    mMusicMap.erase(it);
}

void BassMusicInterface::UnloadAllMusic()
{
    StopAllMusic();
    for (auto& [id, info] : mMusicMap) {
        if (info.mHStream != 0)
            gBassInstance->BASS_StreamFree(info.mHStream);
        else
            gBassInstance->BASS_MusicFree(info.mHMusic);
    }
    // Clearing after the loop avoids erasing entries while the map is being walked.
    mMusicMap.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    for (auto& [id, info] : mMusicMap)
        if (gBassInstance->BASS_ChannelIsActive(info.GetHandle()) == kBassActivePlaying)
            gBassInstance->BASS_ChannelPause(info.GetHandle());
}

void BassMusicInterface::ResumeAllMusic()
{
    // Stopped songs stay stopped, but a song paused on its own through PauseMusic is resumed along
    // with the rest.
    for (auto& [id, info] : mMusicMap)
        if (gBassInstance->BASS_ChannelIsActive(info.GetHandle()) == kBassActivePaused)
            gBassInstance->BASS_ChannelPlay(info.GetHandle(), 0);
}

void BassMusicInterface::FadeIn(int songId, int offset, double speed, bool noLoop)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    BASS_INSTANCE& bass = *gBassInstance;
    BassMusicInfo& info = it->second;
    // The step is per Update, not per second: 0.01 takes about 100 updates to go from 0 to a cap
    // of 1.0.
    info.mVolumeAdd = speed;
    info.mStopOnFade = noLoop;
    bass.BASS_ChannelStop(info.GetHandle());
    SetLevel(info); // from where the song's volume stands; 0 once stopped
    if (info.mHMusic != 0) {
        // For a module, -1 means play from the start with the loop flag left as it was; any other
        // offset selects an order and sets the flag from noLoop.
        if (offset == -1) {
            bass.BASS_ChannelPlay(info.mHMusic, 1);
        } else {
            bass.BASS_ChannelStop(info.mHMusic);
            bass.BASS_ChannelSetPosition(info.mHMusic, OrderPosition(offset));
            const uint32_t flags = bass.mVersion2 ? (noLoop ? 0x200u : 0x204u) : (noLoop ? 0u : 4u);
            bass.BASS_ChannelSetFlags(info.mHMusic, flags);
            bass.BASS_ChannelPlay(info.mHMusic, 0);
        }
    } else {
        bass.BASS_ChannelSetFlags(info.mHStream, noLoop ? 0 : 4);
        bass.BASS_ChannelPlay(info.mHStream, offset != -1 ? 1 : 0);
        if (offset > 0)
            bass.BASS_ChannelSetPosition(info.mHStream, uint64_t(offset));
    }
}

void BassMusicInterface::FadeOut(int songId, bool stopWhenSilent, double speed)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    // A song already at 0 gets no step, as it has nowhere to fade. The speed is given as a
    // positive number and negated here.
    if (it->second.mVolume != 0)
        it->second.mVolumeAdd = -speed;
    it->second.mStopOnFade = stopWhenSilent;
}

void BassMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    for (auto& [id, info] : mMusicMap) {
        // Silent songs get the step as well; the next Update brings them back to 0 and stops them
        // if stopWhenSilent is set.
        info.mVolumeAdd = -speed;
        info.mStopOnFade = stopWhenSilent;
    }
}

void BassMusicInterface::SetSongVolume(int songId, double volume)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    it->second.mVolume = volume;
    SetLevel(it->second);
}

void BassMusicInterface::SetSongMaxVolume(int songId, double volume)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return;
    it->second.mVolumeCap = volume;
    // Lowering the cap takes the volume down with it, but raising it does not bring the volume
    // back: 0.8 under a new cap of 0.5 becomes 0.5 and stays there when the cap returns to 1.0.
    it->second.mVolume = std::min(volume, it->second.mVolume);
    SetLevel(it->second);
}

bool BassMusicInterface::IsPlaying(int songId)
{
    auto it = mMusicMap.find(songId);
    if (it == mMusicMap.end())
        return false;
    return gBassInstance->BASS_ChannelIsActive(it->second.GetHandle()) == kBassActivePlaying;
}

void BassMusicInterface::SetVolume(double volume)
{
    // Sets the overall level in whichever way the loaded library offers; the volumes stored per
    // song are not changed. On the older scale a volume of 0.5 gives 40 * 0.5 = 20 before scaling.
    BASS_INSTANCE& bass = *gBassInstance;
    if (bass.mVersion2) {
        bass.BASS_SetConfig(6, uint32_t(ScaledMusicValue(volume * 100)));
        bass.BASS_SetConfig(5, uint32_t(ScaledMusicValue(volume * 100)));
    } else if (bass.BASS_SetGlobalVolumes != nullptr) {
        const int g = ScaledMusicValue(mMaxMusicVolume * volume);
        bass.BASS_SetGlobalVolumes(g, g, g);
    } else {
        // A library with only the output volume: the nearest thing there is.
        bass.BASS_SetVolume(uint32_t(ScaledMusicValue(volume * 100)));
    }
}

void BassMusicInterface::SetMusicAmplify(int songId, double amplify)
{
    auto it = mMusicMap.find(songId);
    if (it != mMusicMap.end())
        gBassInstance->BASS_MusicSetAttribute(it->second.GetHandle(), 0, uint32_t(ScaledMusicValue(amplify * 100)));
}

void BassMusicInterface::Update()
{
    for (auto& [id, info] : mMusicMap) {
        if (info.mVolumeAdd == 0)
            continue;
        // With a step of -0.3 a song at 1.0 goes to 0.7, 0.4 and 0.1; the fourth update falls
        // below 0, is set to 0 and ends the fade. Both limits are strict, so landing exactly on
        // one ends the fade an update later.
        info.mVolume += info.mVolumeAdd;
        if (info.mVolume > info.mVolumeCap) {
            info.mVolume = info.mVolumeCap;
            info.mVolumeAdd = 0;
        } else if (info.mVolume < 0) {
            info.mVolume = 0;
            info.mVolumeAdd = 0;
            // Only a fade downwards stops the channel. FadeIn and PlayMusic also set this flag,
            // but reaching the cap ignores it.
            if (info.mStopOnFade)
                gBassInstance->BASS_ChannelStop(info.GetHandle());
        }
        SetLevel(info);
    }
}

} // namespace Korvo
