/*
 * Opens the BASS and FMOD libraries at run time and fills a table of function pointers for each.
 * LoadBassDll and LoadFModDll build the table for the first user and count the later ones; each
 * call is to be paired with its Free call, and the last of those unloads the library. A missing
 * library or required entry shows a message and ends the program, so users need not test the
 * required entries. ScaledMusicValue turns computed volumes into ints for the library calls.
 */
#include "audio/MusicLibraryLoaders.h"

#include "platform/window/MessageBox.h"
#include "platform/system/Modules.h"
#include "platform/system/Process.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace Korvo {

// Null while the library is not loaded. All users share the one table, so a copied pointer must
// not be used after the last Free call.
BASS_INSTANCE* gBassInstance = nullptr;
FMOD_INSTANCE* gFModInstance = nullptr;
std::atomic<int> gBassUsers{0};
std::atomic<int> gFModUsers{0};

namespace {

// Shows the message and ends the program. A program that cannot go on
// without its library ends with a failure code.
[[noreturn]] void LibraryFailure(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    platform::ShowMessageBox(text, "Error", platform::MessageBoxIcon::Error);
    platform::ExitProcess(kMissingLibraryExitCode);
}

// Looks the entry up and puts it in the field as the field's own type.
template <typename Fn>
void Resolve(platform::Module* module, Fn& field, const char* name)
{
    // The cast is not checked: the field's declared type has to match the entry's real signature.
    // A missing entry leaves null, which the callers for optional entries rely on.
    field = reinterpret_cast<Fn>(platform::GetModuleProc(module, name));
}

template <typename Fn>
void ResolveBass(platform::Module* module, Fn& field, const char* name)
{
    Resolve(module, field, name);
    CheckBassFunction(reinterpret_cast<LibraryProc>(field), name);
}

template <typename Fn>
void ResolveFMod(platform::Module* module, Fn& field, const char* name)
{
    Resolve(module, field, name);
    // The quotes become part of the message, which reads "_FSOUND_Init@12" function not found in
    // fmod.dll; the BASS messages carry the bare name.
    const std::string quoted = std::string("\"") + name + "\"";
    CheckFModFunction(reinterpret_cast<LibraryProc>(field), quoted.c_str());
}

} // namespace

void CheckBassFunction(LibraryProc proc, const char* name)
{
    if (proc == nullptr)
        LibraryFailure("%s function not found in bass.dll", name);
}

void CheckFModFunction(LibraryProc proc, const char* name)
{
    if (proc == nullptr)
        LibraryFailure("%s function not found in fmod.dll", name);
}

BASS_INSTANCE::BASS_INSTANCE(const char* fileName)
{
    // A failed load leaves mModule null and the entries unresolved; LoadBassDll tests for that and
    // ends the program.
    mModule = platform::LoadModule(fileName);
    if (mModule == nullptr)
        return;
    platform::Module* m = mModule;

    // Both call forms of BASS_Init start from the one entry point.
    LibraryProc init = nullptr;
    // Held untyped until the version is known at the end, since the older and newer forms have
    // different types.
    Resolve(m, init, "BASS_Init");
    CheckBassFunction(init, "BASS_Init");
    ResolveBass(m, BASS_Free, "BASS_Free");
    ResolveBass(m, BASS_Stop, "BASS_Stop");
    ResolveBass(m, BASS_Start, "BASS_Start");

    // Either volume entry will do, so both are looked up unchecked and only the absence of both is
    // fatal. Code that calls one of them has to test it for null first.
    Resolve(m, BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes");
    Resolve(m, BASS_SetVolume, "BASS_SetVolume");
    if (BASS_SetGlobalVolumes == nullptr && BASS_SetVolume == nullptr)
        LibraryFailure("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");

    // Not required: the presence of BASS_SetConfig is what marks the newer library below.
    Resolve(m, BASS_SetConfig, "BASS_SetConfig");
    Resolve(m, BASS_GetConfig, "BASS_GetConfig");

    ResolveBass(m, BASS_GetVolume, "BASS_GetVolume");
    ResolveBass(m, BASS_GetInfo, "BASS_GetInfo");
    ResolveBass(m, BASS_GetVersion, "BASS_GetVersion");
    ResolveBass(m, BASS_ChannelStop, "BASS_ChannelStop");
    ResolveBass(m, BASS_ChannelPlay, "BASS_ChannelPlay");
    ResolveBass(m, BASS_ChannelPause, "BASS_ChannelPause");
    ResolveBass(m, BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes");
    ResolveBass(m, BASS_ChannelGetAttributes, "BASS_ChannelGetAttributes");
    ResolveBass(m, BASS_ChannelSetPosition, "BASS_ChannelSetPosition");
    ResolveBass(m, BASS_ChannelGetPosition, "BASS_ChannelGetPosition");
    ResolveBass(m, BASS_ChannelIsActive, "BASS_ChannelIsActive");
    ResolveBass(m, BASS_ChannelSetFlags, "BASS_ChannelSetFlags");
    ResolveBass(m, BASS_ChannelSlideAttributes, "BASS_ChannelSlideAttributes");
    ResolveBass(m, BASS_ChannelIsSliding, "BASS_ChannelIsSliding");
    ResolveBass(m, BASS_ChannelGetLevel, "BASS_ChannelGetLevel");
    ResolveBass(m, BASS_ChannelSetSync, "BASS_ChannelSetSync");
    ResolveBass(m, BASS_ChannelRemoveSync, "BASS_ChannelRemoveSync");
    ResolveBass(m, BASS_ChannelGetData, "BASS_ChannelGetData");
    ResolveBass(m, BASS_FXSetParameters, "BASS_FXSetParameters");
    ResolveBass(m, BASS_FXGetParameters, "BASS_FXGetParameters");
    ResolveBass(m, BASS_ChannelSetFX, "BASS_ChannelSetFX");
    ResolveBass(m, BASS_ChannelRemoveFX, "BASS_ChannelRemoveFX");
    LibraryProc musicLoad = nullptr;
    Resolve(m, musicLoad, "BASS_MusicLoad");
    CheckBassFunction(musicLoad, "BASS_MusicLoad");
    ResolveBass(m, BASS_MusicFree, "BASS_MusicFree");
    ResolveBass(m, BASS_MusicGetAttribute, "BASS_MusicGetAttribute");
    ResolveBass(m, BASS_MusicSetAttribute, "BASS_MusicSetAttribute");
    ResolveBass(m, BASS_StreamCreateFile, "BASS_StreamCreateFile");
    ResolveBass(m, BASS_StreamFree, "BASS_StreamFree");
    ResolveBass(m, BASS_MusicGetOrders, "BASS_MusicGetOrders");
    ResolveBass(m, BASS_MusicGetOrderPosition, "BASS_MusicGetOrderPosition");
    ResolveBass(m, BASS_SampleLoad, "BASS_SampleLoad");
    ResolveBass(m, BASS_SampleFree, "BASS_SampleFree");
    ResolveBass(m, BASS_SampleSetInfo, "BASS_SampleSetInfo");
    ResolveBass(m, BASS_SampleGetInfo, "BASS_SampleGetInfo");
    ResolveBass(m, BASS_SampleGetChannel, "BASS_SampleGetChannel");
    ResolveBass(m, BASS_SampleStop, "BASS_SampleStop");
    ResolveBass(m, BASS_ErrorGetCode, "BASS_ErrorGetCode");

    // The newer library fills BASS_Init2 and BASS_MusicLoad2, the older one BASS_Init and
    // BASS_MusicLoad. Only the pair for the loaded version is set here, so callers have to choose
    // by mVersion2.
    mVersion2 = BASS_SetConfig != nullptr;
    if (mVersion2) {
        BASS_Init2 = reinterpret_cast<BassInitNewerFn>(init);
        BASS_MusicLoad2 = reinterpret_cast<BassMusicLoadNewerFn>(musicLoad);
        // These three are not checked, so each may be null even with the newer library.
        Resolve(m, BASS_PluginLoad, "BASS_PluginLoad");
        Resolve(m, BASS_ChannelGetLength, "BASS_ChannelGetLength");
        Resolve(m, BASS_ChannelPreBuf, "BASS_ChannelPreBuf");
    } else {
        BASS_Init = reinterpret_cast<BassInitOlderFn>(init);
        BASS_MusicLoad = reinterpret_cast<BassMusicLoadOlderFn>(musicLoad);
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    // The module is null when loading failed. Once it is freed, the function pointers taken from
    // it must not be called.
    if (mModule != nullptr)
        platform::FreeModule(mModule);
}

FMOD_INSTANCE::FMOD_INSTANCE(const char* fileName)
{
    mModule = platform::LoadModule(fileName);
    if (mModule == nullptr)
        return;
    platform::Module* m = mModule;
    // The names carry the 32-bit Windows stdcall decoration: an underscore in front and the size
    // of the arguments in bytes after the @. FSOUND_Sample_Lock takes seven arguments of 4 bytes,
    // hence @28. A name that does not match exactly is treated as a missing entry.
    ResolveFMod(m, FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4");
    ResolveFMod(m, FSOUND_SetHWND, "_FSOUND_SetHWND@4");
    ResolveFMod(m, FSOUND_Init, "_FSOUND_Init@12");
    ResolveFMod(m, FSOUND_Close, "_FSOUND_Close@0");
    ResolveFMod(m, FSOUND_Sample_Load, "_FSOUND_Sample_Load@16");
    ResolveFMod(m, FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    ResolveFMod(m, FSOUND_Sample_Free, "_FSOUND_Sample_Free@4");
    ResolveFMod(m, FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28");
    ResolveFMod(m, FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    ResolveFMod(m, FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    ResolveFMod(m, FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    ResolveFMod(m, FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    ResolveFMod(m, FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    ResolveFMod(m, FSOUND_PlaySound, "_FSOUND_PlaySound@8");
    ResolveFMod(m, FSOUND_StopSound, "_FSOUND_StopSound@4");
    ResolveFMod(m, FSOUND_SetVolume, "_FSOUND_SetVolume@8");
    ResolveFMod(m, FSOUND_SetPaused, "_FSOUND_SetPaused@8");
    ResolveFMod(m, FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8");
    ResolveFMod(m, FSOUND_IsPlaying, "_FSOUND_IsPlaying@4");
    ResolveFMod(m, FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    ResolveFMod(m, FSOUND_Stream_Close, "_FSOUND_Stream_Close@4");
    ResolveFMod(m, FSOUND_Stream_Play, "_FSOUND_Stream_Play@8");
    ResolveFMod(m, FMUSIC_LoadSong, "_FMUSIC_LoadSong@4");
    ResolveFMod(m, FMUSIC_PlaySong, "_FMUSIC_PlaySong@4");
    ResolveFMod(m, FMUSIC_StopSong, "_FMUSIC_StopSong@4");
    ResolveFMod(m, FMUSIC_SetLooping, "_FMUSIC_SetLooping@8");
    ResolveFMod(m, FMUSIC_SetOrder, "_FMUSIC_SetOrder@8");
    ResolveFMod(m, FMUSIC_SetPaused, "_FMUSIC_SetPaused@8");
    ResolveFMod(m, FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    ResolveFMod(m, FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4");
}

FMOD_INSTANCE::~FMOD_INSTANCE()
{
    if (mModule != nullptr)
        platform::FreeModule(mModule);
}

void LoadBassDll()
{
    // Counted on each call, also when the library is already loaded, so that the matching
    // FreeBassDll calls balance.
    ++gBassUsers;
    if (gBassInstance == nullptr) {
        gBassInstance = new BASS_INSTANCE(".\\bass.dll");
        if (gBassInstance->mModule == nullptr)
            LibraryFailure("Can't find bass.dll.");
    }
}

void LoadFModDll()
{
    ++gFModUsers;
    if (gFModInstance == nullptr) {
        gFModInstance = new FMOD_INSTANCE("fmod.dll");
        if (gFModInstance->mModule == nullptr)
            LibraryFailure("Can't find fmod.dll.");
    }
}

void FreeBassDll()
{
    // The count drops only while a table exists, so a surplus call after the unload leaves it
    // alone. With two users, the first call goes from 2 to 1 and keeps the library; the second
    // reaches 0 and unloads it.
    if (gBassInstance != nullptr && --gBassUsers <= 0) {
        delete gBassInstance;
        gBassInstance = nullptr;
    }
}

void FreeFModDll()
{
    if (gFModInstance != nullptr && --gFModUsers <= 0) {
        delete gFModInstance;
        // The null makes the next LoadFModDll build a new table.
        gFModInstance = nullptr;
    }
}

// Drops the fraction toward zero, so 99.9 becomes 99 and -0.5 becomes 0.
int ScaledMusicValue(double value)
{
    // Only a NaN differs from itself. It is caught here because it would fail both range tests and
    // reach the cast.
    if (!(value == value))
        return 0;
    // Converting a double outside the int range is undefined in C++, so such values are held at
    // the limits.
    if (value >= double(INT_MAX))
        return INT_MAX;
    if (value <= double(INT_MIN))
        return INT_MIN;
    return int(value);
}

} // namespace Korvo
