// The two optional audio libraries, "bass.dll" and "fmod.dll", reached only
// through entry points looked up by name when the library is loaded. Each
// loader exists at most once per process and is shared by its users through a
// user count. A missing library, or a missing entry point it must have, ends
// the program with a message.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {
struct Module;
}

namespace Korvo {

// Handles the libraries give out; only they look inside.
struct FSOUND_SAMPLE;
struct FMUSIC_MODULE;
struct FSOUND_STREAM;

using LibraryProc = void (*)();

// --- "bass.dll" --------------------------------------------------------------------------------

using BassBool = int;
using BassInitNewerFn = BassBool (*)(int device, uint32_t frequency, uint32_t flags, const void* window,
                                     const void* classId);
using BassInitOlderFn = BassBool (*)(int device, uint32_t frequency, uint32_t flags, const void* window);
using BassVoidFn = BassBool (*)();
using BassSetGlobalVolumesFn = BassBool (*)(int music, int samples, int streams);
using BassSetVolumeFn = BassBool (*)(uint32_t volume);
using BassSetConfigFn = uint32_t (*)(uint32_t option, uint32_t value);
using BassGetConfigFn = uint32_t (*)(uint32_t option);
using BassChannelFn = BassBool (*)(uint32_t channel);
using BassChannelPlayFn = BassBool (*)(uint32_t channel, BassBool restart);
using BassChannelSetAttributesFn = BassBool (*)(uint32_t channel, int frequency, int volume, int pan);
using BassChannelSetPositionFn = BassBool (*)(uint32_t channel, uint64_t position);
using BassChannelIsActiveFn = uint32_t (*)(uint32_t channel);
using BassChannelSetFlagsFn = BassBool (*)(uint32_t channel, uint32_t flags);
using BassMusicLoadNewerFn = uint32_t (*)(BassBool fromMemory, const void* file, uint32_t offset, uint32_t length,
                                          uint32_t flags, uint32_t frequency);
using BassMusicLoadOlderFn = uint32_t (*)(BassBool fromMemory, const void* file, uint32_t offset, uint32_t length,
                                          uint32_t flags);
using BassMusicFreeFn = void (*)(uint32_t handle);
using BassMusicSetAttributeFn = uint32_t (*)(uint32_t handle, uint32_t attribute, uint32_t value);
using BassStreamCreateFileFn = uint32_t (*)(BassBool fromMemory, const void* file, uint32_t offset,
                                            uint32_t length, uint32_t flags);
using BassStreamFreeFn = void (*)(uint32_t handle);

class BASS_INSTANCE {
public:
    // Loads the library; a library that does not load leaves mModule null
    // (the caller reports it). A missing required entry point ends the
    // program.
    explicit BASS_INSTANCE(const char* fileName);
    virtual ~BASS_INSTANCE();

    platform::Module* mModule = nullptr;
    // Set for the newer generation of the library (it exports BASS_SetConfig).
    bool mVersion2 = false;

    BassInitOlderFn BASS_Init = nullptr;      // older call form
    BassInitNewerFn BASS_Init2 = nullptr;     // newer call form
    BassVoidFn BASS_Free = nullptr;
    BassVoidFn BASS_Stop = nullptr;
    BassVoidFn BASS_Start = nullptr;
    BassSetGlobalVolumesFn BASS_SetGlobalVolumes = nullptr;
    BassSetVolumeFn BASS_SetVolume = nullptr;
    BassSetConfigFn BASS_SetConfig = nullptr;
    BassGetConfigFn BASS_GetConfig = nullptr;
    LibraryProc BASS_GetVolume = nullptr;
    LibraryProc BASS_GetInfo = nullptr;
    LibraryProc BASS_GetVersion = nullptr;
    BassChannelFn BASS_ChannelStop = nullptr;
    BassChannelPlayFn BASS_ChannelPlay = nullptr;
    BassChannelFn BASS_ChannelPause = nullptr;
    BassChannelSetAttributesFn BASS_ChannelSetAttributes = nullptr;
    LibraryProc BASS_ChannelGetAttributes = nullptr;
    BassChannelSetPositionFn BASS_ChannelSetPosition = nullptr;
    LibraryProc BASS_ChannelGetPosition = nullptr;
    BassChannelIsActiveFn BASS_ChannelIsActive = nullptr;
    BassChannelSetFlagsFn BASS_ChannelSetFlags = nullptr;
    LibraryProc BASS_ChannelSlideAttributes = nullptr;
    LibraryProc BASS_ChannelIsSliding = nullptr;
    LibraryProc BASS_ChannelGetLevel = nullptr;
    LibraryProc BASS_ChannelSetSync = nullptr;
    LibraryProc BASS_ChannelRemoveSync = nullptr;
    LibraryProc BASS_ChannelGetData = nullptr;
    LibraryProc BASS_FXSetParameters = nullptr;
    LibraryProc BASS_FXGetParameters = nullptr;
    LibraryProc BASS_ChannelSetFX = nullptr;
    LibraryProc BASS_ChannelRemoveFX = nullptr;
    BassMusicLoadOlderFn BASS_MusicLoad = nullptr;  // older call form
    BassMusicLoadNewerFn BASS_MusicLoad2 = nullptr; // newer call form
    BassMusicFreeFn BASS_MusicFree = nullptr;
    LibraryProc BASS_MusicGetAttribute = nullptr;
    BassMusicSetAttributeFn BASS_MusicSetAttribute = nullptr;
    BassStreamCreateFileFn BASS_StreamCreateFile = nullptr;
    BassStreamFreeFn BASS_StreamFree = nullptr;
    LibraryProc BASS_MusicGetOrders = nullptr;
    LibraryProc BASS_MusicGetOrderPosition = nullptr;
    LibraryProc BASS_SampleLoad = nullptr;
    LibraryProc BASS_SampleFree = nullptr;
    LibraryProc BASS_SampleSetInfo = nullptr;
    LibraryProc BASS_SampleGetInfo = nullptr;
    LibraryProc BASS_SampleGetChannel = nullptr;
    LibraryProc BASS_SampleStop = nullptr;
    LibraryProc BASS_ErrorGetCode = nullptr;
    LibraryProc BASS_PluginLoad = nullptr;
    LibraryProc BASS_ChannelGetLength = nullptr;
    LibraryProc BASS_ChannelPreBuf = nullptr;
};

// --- "fmod.dll" --------------------------------------------------------------------------------

using FModBool = int;
using FSoundSetBufferSizeFn = FModBool (*)(int ms);
using FSoundSetHWNDFn = FModBool (*)(const void* window);
using FSoundInitFn = FModBool (*)(int mixRate, int maxChannels, unsigned flags);
using FSoundCloseFn = void (*)();
using FSoundSampleLoadFn = FSOUND_SAMPLE* (*)(int index, const char* name, unsigned mode, int memLength);
using FSoundSampleAllocFn = FSOUND_SAMPLE* (*)(int index, int length, unsigned mode, int frequency, int volume,
                                               int pan, int priority);
using FSoundSampleFreeFn = void (*)(FSOUND_SAMPLE* sample);
using FSoundSampleLockFn = FModBool (*)(FSOUND_SAMPLE* sample, int offset, int length, void** first,
                                        void** second, unsigned* firstLength, unsigned* secondLength);
using FSoundSampleUnlockFn = FModBool (*)(FSOUND_SAMPLE* sample, void* first, void* second, unsigned firstLength,
                                          unsigned secondLength);
using FSoundSampleSetLoopPointsFn = FModBool (*)(FSOUND_SAMPLE* sample, int start, int end);
using FSoundSampleGetLengthFn = unsigned (*)(FSOUND_SAMPLE* sample);
using FSoundSampleGetDefaultsFn = FModBool (*)(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan,
                                               int* priority);
using FSoundSampleGetModeFn = unsigned (*)(FSOUND_SAMPLE* sample);
using FSoundPlaySoundFn = int (*)(int channel, FSOUND_SAMPLE* sample);
using FSoundChannelFn = FModBool (*)(int channel);
using FSoundSetVolumeFn = FModBool (*)(int channel, int volume);
using FSoundSetPausedFn = FModBool (*)(int channel, FModBool paused);
using FSoundSetLoopModeFn = FModBool (*)(int channel, unsigned mode);
using FMusicLoadSongFn = FMUSIC_MODULE* (*)(const char* name);
using FMusicModuleFn = FModBool (*)(FMUSIC_MODULE* module);
using FMusicSetIntFn = FModBool (*)(FMUSIC_MODULE* module, int value);

// Mode bits of a sample.
constexpr unsigned kFSoundLoopNormal = 0x2;
constexpr unsigned kFSound8Bits = 0x08;
constexpr unsigned kFSoundMono = 0x20;

class FMOD_INSTANCE {
public:
    // Loads the library; a library that does not load leaves mModule null
    // (the caller reports it). Any missing entry point ends the program.
    explicit FMOD_INSTANCE(const char* fileName);
    virtual ~FMOD_INSTANCE();

    platform::Module* mModule = nullptr;

    FSoundSetBufferSizeFn FSOUND_SetBufferSize = nullptr;
    FSoundSetHWNDFn FSOUND_SetHWND = nullptr;
    FSoundInitFn FSOUND_Init = nullptr;
    FSoundCloseFn FSOUND_Close = nullptr;
    FSoundSampleLoadFn FSOUND_Sample_Load = nullptr;
    FSoundSampleAllocFn FSOUND_Sample_Alloc = nullptr;
    FSoundSampleFreeFn FSOUND_Sample_Free = nullptr;
    FSoundSampleLockFn FSOUND_Sample_Lock = nullptr;
    FSoundSampleUnlockFn FSOUND_Sample_Unlock = nullptr;
    FSoundSampleSetLoopPointsFn FSOUND_Sample_SetLoopPoints = nullptr;
    FSoundSampleGetLengthFn FSOUND_Sample_GetLength = nullptr;
    FSoundSampleGetDefaultsFn FSOUND_Sample_GetDefaults = nullptr;
    FSoundSampleGetModeFn FSOUND_Sample_GetMode = nullptr;
    FSoundPlaySoundFn FSOUND_PlaySound = nullptr;
    FSoundChannelFn FSOUND_StopSound = nullptr;
    FSoundSetVolumeFn FSOUND_SetVolume = nullptr;
    FSoundSetPausedFn FSOUND_SetPaused = nullptr;
    FSoundSetLoopModeFn FSOUND_SetLoopMode = nullptr;
    FSoundChannelFn FSOUND_IsPlaying = nullptr;
    LibraryProc FSOUND_Stream_OpenFile = nullptr;
    LibraryProc FSOUND_Stream_Close = nullptr;
    LibraryProc FSOUND_Stream_Play = nullptr;
    FMusicLoadSongFn FMUSIC_LoadSong = nullptr;
    FMusicModuleFn FMUSIC_PlaySong = nullptr;
    FMusicModuleFn FMUSIC_StopSong = nullptr;
    FMusicSetIntFn FMUSIC_SetLooping = nullptr;
    FMusicSetIntFn FMUSIC_SetOrder = nullptr;
    FMusicSetIntFn FMUSIC_SetPaused = nullptr;
    FMusicSetIntFn FMUSIC_SetMasterVolume = nullptr;
    FMusicModuleFn FMUSIC_IsPlaying = nullptr;
};

// The process-wide loaders and their user counts.
extern BASS_INSTANCE* gBassInstance;
extern FMOD_INSTANCE* gFModInstance;
extern std::atomic<int> gBassUsers;
extern std::atomic<int> gFModUsers;

// A user announces itself; the first one loads the library. A library that
// cannot be loaded ends the program with a message.
void LoadBassDll();
void LoadFModDll();
// A user is done; the last one frees the library.
void FreeBassDll();
void FreeFModDll();

// Nothing when the entry point was found; otherwise the message naming it
// and the end of the program.
void CheckBassFunction(LibraryProc proc, const char* name);
void CheckFModFunction(LibraryProc proc, const char* name);

// The exit code of a program ended for a missing library or entry point.
constexpr int kMissingLibraryExitCode = 1;

// A value on a music library's integer scale, truncated toward zero; NaN
// gives 0 and the ends of the int range hold what lies beyond them.
int ScaledMusicValue(double value);

} // namespace Korvo
