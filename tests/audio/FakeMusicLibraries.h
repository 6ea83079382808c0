// Stand-ins for "fmod.dll" and "bass.dll", registered as modules by the tests
// that need them: every call is written to a log ("Name arg arg ..."), and
// the files and samples they answer for are set up by the test.
#pragma once

#include "audio/DSoundManager.h"
#include "audio/MusicLibraryLoaders.h"
#include "platform/system/Modules.h"

#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace fakelibs {

using namespace Korvo;

// --- "fmod.dll" --------------------------------------------------------------------------------

struct FakeSample {
    // SampleLock hands out pointers straight into these bytes.
    std::vector<uint8_t> data;
    unsigned mode = 0;
    int frequency = 44100;
    // The length in frames, not bytes: 100 frames of 16-bit stereo take 400 bytes of data.
    unsigned frames = 0;
    // Freeing only sets this flag. The sample stays in the list, so a test can still inspect it
    // afterwards.
    bool freed = false;
    // -1 in both fields means that no loop points were set.
    int loopStart = -1;
    int loopEnd = -1;
};

// The library functions are plain function pointers without a context argument, so all they know
// is kept here and reached through FMod().
struct FModState {
    std::vector<std::string> log;
    // What Sample_Load answers for a name: the sample it copies.
    std::map<std::string, FakeSample> files;
    // A sample's address serves as its handle. A deque does not move its elements on push_back, so
    // earlier handles stay valid; a vector could move them.
    std::deque<FakeSample> samples; // every sample handed out
    std::map<std::string, int> songs; // module files by name
    // One element for each loaded song, in a deque for the same reason: the element's address is
    // the module handle.
    std::deque<int> modules;
    // Counts down by one with each refused lock, so 2 makes two locks fail and the third work.
    int failLocks = 0;                // the next n locks fail
    std::map<int, bool> channelPlaying;
    std::map<int, int> channelVolume;
    std::map<const void*, bool> modulePlaying;
    std::map<const void*, int> moduleVolume;

    void Log(const std::string& s) { log.push_back(s); }
    // Compares whole lines, arguments included: "FSOUND_StopSound 3" is not found by asking for
    // "FSOUND_StopSound".
    bool Logged(const std::string& s) const
    {
        for (const auto& l : log)
            if (l == s)
                return true;
        return false;
    }
};

// A static inside an inline function is one object for the whole program, so every source file
// that includes this header sees the same state.
inline FModState& FMod()
{
    static FModState state;
    return state;
}

// Turns a handle back into the sample it points to. The handle must come from SampleLoad or
// SampleAlloc, and from before the state was last reset.
inline FakeSample* Sample(FSOUND_SAMPLE* s)
{
    return reinterpret_cast<FakeSample*>(s);
}

inline FakeSample MakeSample(unsigned mode, int frequency, unsigned frames)
{
    FakeSample s;
    s.mode = mode;
    s.frequency = frequency;
    s.frames = frames;
    // Bytes per frame: 1 for 8-bit mono, 2 for 16-bit mono or 8-bit stereo, 4 for 16-bit stereo,
    // which is what a mode with neither flag means.
    const unsigned frame = ((mode & kFSoundMono) ? 1u : 2u) * ((mode & kFSound8Bits) ? 1u : 2u);
    s.data.resize(size_t(frames) * frame);
    // The pattern depends on offset and frequency, so misplaced bytes can be noticed. At 44100 it
    // starts with 68, 81, 94, as 44100 modulo 256 is 68.
    for (size_t i = 0; i < s.data.size(); ++i)
        s.data[i] = uint8_t(i * 13 + frequency);
    return s;
}

namespace fmodfn {
inline int SetBufferSize(int ms) { FMod().Log("FSOUND_SetBufferSize " + std::to_string(ms)); return 1; }
inline int SetHWND(const void*) { FMod().Log("FSOUND_SetHWND"); return 1; }
inline int Init(int rate, int channels, unsigned flags)
{
    FMod().Log("FSOUND_Init " + std::to_string(rate) + " " + std::to_string(channels) + " " + std::to_string(flags));
    return 1;
}
inline void Close() { FMod().Log("FSOUND_Close"); }
// The call is logged even when the name is unknown and the answer is null. A hit is copied, so
// writing to the loaded sample leaves the entry in files as the test set it up.
inline FSOUND_SAMPLE* SampleLoad(int, const char* name, unsigned, int)
{
    FMod().Log(std::string("FSOUND_Sample_Load ") + name);
    auto it = FMod().files.find(name);
    if (it == FMod().files.end())
        return nullptr;
    FMod().samples.push_back(it->second);
    return reinterpret_cast<FSOUND_SAMPLE*>(&FMod().samples.back());
}
// The length is in frames. MakeSample works out the byte size; its pattern is then cleared, so
// whatever is nonzero later was written by the caller.
inline FSOUND_SAMPLE* SampleAlloc(int, int length, unsigned mode, int frequency, int, int, int)
{
    FMod().Log("FSOUND_Sample_Alloc " + std::to_string(length) + " " + std::to_string(mode));
    FakeSample s = MakeSample(mode, frequency, unsigned(length));
    std::fill(s.data.begin(), s.data.end(), 0);
    FMod().samples.push_back(s);
    return reinterpret_cast<FSOUND_SAMPLE*>(&FMod().samples.back());
}
inline void SampleFree(FSOUND_SAMPLE* s) { Sample(s)->freed = true; }
// Gives direct access to the sample's bytes. The length is cut to what is left: offset 300 and
// length 200 in a 400-byte sample give 100 bytes. The second part stays empty, because the data is
// one flat block that never wraps.
inline int SampleLock(FSOUND_SAMPLE* s, int offset, int length, void** first, void** second, unsigned* firstLength,
                      unsigned* secondLength)
{
    *first = nullptr;
    *second = nullptr;
    *firstLength = 0;
    *secondLength = 0;
    // Checked before the sample is touched, and the outputs are already cleared, so a refused lock
    // leaves null pointers and zero lengths.
    if (FMod().failLocks > 0) {
        --FMod().failLocks;
        return 0;
    }
    FakeSample* f = Sample(s);
    // An offset equal to the size is accepted and gives a length of 0.
    if (offset < 0 || size_t(offset) > f->data.size())
        return 0;
    *first = f->data.data() + offset;
    *firstLength = unsigned(std::min<size_t>(size_t(length), f->data.size() - size_t(offset)));
    return 1;
}
// There is nothing to copy back, since the lock pointed into the data itself.
inline int SampleUnlock(FSOUND_SAMPLE*, void*, void*, unsigned, unsigned) { return 1; }
inline int SetLoopPoints(FSOUND_SAMPLE* s, int start, int end)
{
    Sample(s)->loopStart = start;
    Sample(s)->loopEnd = end;
    return 1;
}
inline unsigned GetLength(FSOUND_SAMPLE* s) { return Sample(s)->frames; }
// Only the frequency is filled in; the other outputs keep whatever the caller had in them.
inline int GetDefaults(FSOUND_SAMPLE* s, int* frequency, int*, int*, int*)
{
    if (frequency)
        *frequency = Sample(s)->frequency;
    return 1;
}
inline unsigned GetMode(FSOUND_SAMPLE* s) { return Sample(s)->mode; }
// Answers the requested channel number as it is, even a negative one, and does not pick a free
// channel. Later calls must use that same number.
inline int PlaySound(int channel, FSOUND_SAMPLE*)
{
    FMod().Log("FSOUND_PlaySound " + std::to_string(channel));
    FMod().channelPlaying[channel] = true;
    return channel;
}
inline int StopSound(int channel)
{
    FMod().Log("FSOUND_StopSound " + std::to_string(channel));
    FMod().channelPlaying[channel] = false;
    return 1;
}
// Kept as a value and not logged, so tests read channelVolume instead of searching the log.
inline int SetVolume(int channel, int volume)
{
    FMod().channelVolume[channel] = volume;
    return 1;
}
// Pausing does not change channelPlaying, so a paused channel still counts as playing.
inline int SetPaused(int channel, int paused)
{
    FMod().Log("FSOUND_SetPaused " + std::to_string(channel) + " " + std::to_string(paused));
    return 1;
}
inline int SetLoopMode(int channel, unsigned mode)
{
    FMod().Log("FSOUND_SetLoopMode " + std::to_string(channel) + " " + std::to_string(mode));
    return 1;
}
// A channel that was never played reads as false, and the lookup adds an entry for it.
inline int IsPlaying(int channel) { return FMod().channelPlaying[channel] ? 1 : 0; }
// Stands behind names that have to be found but have no behaviour in this fake.
inline void Unused() {}
// Unlike a sample load, this leaves no log line. Two loads of one name give two handles with
// separate playing states and volumes.
inline FMUSIC_MODULE* LoadSong(const char* name)
{
    auto it = FMod().songs.find(name);
    if (it == FMod().songs.end())
        return nullptr;
    FMod().modules.push_back(it->second);
    return reinterpret_cast<FMUSIC_MODULE*>(&FMod().modules.back());
}
inline int PlaySong(FMUSIC_MODULE* m)
{
    FMod().Log("FMUSIC_PlaySong");
    FMod().modulePlaying[m] = true;
    return 1;
}
inline int StopSong(FMUSIC_MODULE* m)
{
    FMod().Log("FMUSIC_StopSong");
    FMod().modulePlaying[m] = false;
    return 1;
}
inline int SetLooping(FMUSIC_MODULE*, int v) { FMod().Log("FMUSIC_SetLooping " + std::to_string(v)); return 1; }
inline int SetOrder(FMUSIC_MODULE*, int v) { FMod().Log("FMUSIC_SetOrder " + std::to_string(v)); return 1; }
inline int SetModulePaused(FMUSIC_MODULE*, int v) { FMod().Log("FMUSIC_SetPaused " + std::to_string(v)); return 1; }
inline int SetMasterVolume(FMUSIC_MODULE* m, int v)
{
    FMod().moduleVolume[m] = v;
    return 1;
}
inline int ModuleIsPlaying(FMUSIC_MODULE* m) { return FMod().modulePlaying[m] ? 1 : 0; }
} // namespace fmodfn

// Every entry point of the library, in the order it is looked up.
inline std::vector<platform::ModuleExport> FModExports()
{
    using platform::MakeModuleExport;
    using namespace fmodfn;
    // The names carry 32-bit stdcall decoration: the number after @ is the size of the arguments
    // in bytes, 4 for each one here. Sample_Alloc takes 7 arguments, hence 28. A name has to match
    // exactly to be found.
    return {
        MakeModuleExport("_FSOUND_SetBufferSize@4", &SetBufferSize),
        MakeModuleExport("_FSOUND_SetHWND@4", &SetHWND),
        MakeModuleExport("_FSOUND_Init@12", &Init),
        MakeModuleExport("_FSOUND_Close@0", &Close),
        MakeModuleExport("_FSOUND_Sample_Load@16", &SampleLoad),
        MakeModuleExport("_FSOUND_Sample_Alloc@28", &SampleAlloc),
        MakeModuleExport("_FSOUND_Sample_Free@4", &SampleFree),
        MakeModuleExport("_FSOUND_Sample_Lock@28", &SampleLock),
        MakeModuleExport("_FSOUND_Sample_Unlock@20", &SampleUnlock),
        MakeModuleExport("_FSOUND_Sample_SetLoopPoints@12", &SetLoopPoints),
        MakeModuleExport("_FSOUND_Sample_GetLength@4", &GetLength),
        MakeModuleExport("_FSOUND_Sample_GetDefaults@20", &GetDefaults),
        MakeModuleExport("_FSOUND_Sample_GetMode@4", &GetMode),
        MakeModuleExport("_FSOUND_PlaySound@8", &PlaySound),
        MakeModuleExport("_FSOUND_StopSound@4", &StopSound),
        MakeModuleExport("_FSOUND_SetVolume@8", &SetVolume),
        MakeModuleExport("_FSOUND_SetPaused@8", &SetPaused),
        MakeModuleExport("_FSOUND_SetLoopMode@8", &SetLoopMode),
        MakeModuleExport("_FSOUND_IsPlaying@4", &IsPlaying),
        MakeModuleExport("_FSOUND_Stream_OpenFile@12", &Unused),
        MakeModuleExport("_FSOUND_Stream_Close@4", &Unused),
        MakeModuleExport("_FSOUND_Stream_Play@8", &Unused),
        MakeModuleExport("_FMUSIC_LoadSong@4", &LoadSong),
        MakeModuleExport("_FMUSIC_PlaySong@4", &PlaySong),
        MakeModuleExport("_FMUSIC_StopSong@4", &StopSong),
        MakeModuleExport("_FMUSIC_SetLooping@8", &SetLooping),
        MakeModuleExport("_FMUSIC_SetOrder@8", &SetOrder),
        MakeModuleExport("_FMUSIC_SetPaused@8", &SetModulePaused),
        MakeModuleExport("_FMUSIC_SetMasterVolume@8", &SetMasterVolume),
        MakeModuleExport("_FMUSIC_IsPlaying@4", &ModuleIsPlaying),
    };
}

// --- "bass.dll" --------------------------------------------------------------------------------

struct BassState {
    std::vector<std::string> log;
    // Raised before use, so the first handle is 101. Music and streams draw from the same counter,
    // and 0 is left to mean failure.
    uint32_t nextHandle = 100;
    // The calls below set 0 for stopped, 1 for playing and 3 for paused. A test can also write a
    // value here to act out a channel that ended by itself.
    std::map<uint32_t, uint32_t> active; // BASS_ChannelIsActive answers
    std::map<uint32_t, int> level;       // the volume last set per channel
    // 0 means that Init leaves the system volume alone.
    uint32_t volumeOnInit = 0;           // what Init does to the system volume

    void Log(const std::string& s) { log.push_back(s); }
    // Arguments are part of the line, so a test asks for text such as "BASS_ChannelPlay 101 1".
    bool Logged(const std::string& s) const
    {
        for (const auto& l : log)
            if (l == s)
                return true;
        return false;
    }
};

inline BassState& Bass()
{
    static BassState state;
    return state;
}

namespace bassfn {
// The newer form takes five arguments and the older one four. The number at the end of the log
// line tells a test which form was called.
inline int InitNewer(int device, uint32_t rate, uint32_t flags, const void*, const void*)
{
    // Imitates a library that changes the system volume while starting up, so a test can see
    // whether the caller puts it back.
    if (Bass().volumeOnInit != 0)
        SetWaveOutVolume(Bass().volumeOnInit);
    Bass().Log("BASS_Init " + std::to_string(device) + " " + std::to_string(rate) + " " + std::to_string(flags) +
               " 5");
    return 1;
}
inline int InitOlder(int device, uint32_t rate, uint32_t flags, const void*)
{
    Bass().Log("BASS_Init " + std::to_string(device) + " " + std::to_string(rate) + " " + std::to_string(flags) +
               " 4");
    return 1;
}
inline int Free() { Bass().Log("BASS_Free"); return 1; }
inline int Stop() { Bass().Log("BASS_Stop"); return 1; }
inline int Start() { Bass().Log("BASS_Start"); return 1; }
inline int SetGlobalVolumes(int a, int b, int c)
{
    Bass().Log("BASS_SetGlobalVolumes " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    return 1;
}
inline int SetVolume(uint32_t v) { Bass().Log("BASS_SetVolume " + std::to_string(v)); return 1; }
inline uint32_t SetConfig(uint32_t option, uint32_t value)
{
    Bass().Log("BASS_SetConfig " + std::to_string(option) + " " + std::to_string(value));
    return 1;
}
// Answers 0 for any option, whatever SetConfig was given before; values passed there are only
// logged.
inline uint32_t GetConfig(uint32_t) { return 0; }
inline void Unused() {}
inline int ChannelStop(uint32_t ch)
{
    Bass().Log("BASS_ChannelStop " + std::to_string(ch));
    Bass().active[ch] = 0;
    return 1;
}
inline int ChannelPlay(uint32_t ch, int restart)
{
    Bass().Log("BASS_ChannelPlay " + std::to_string(ch) + " " + std::to_string(restart));
    Bass().active[ch] = 1;
    return 1;
}
// A paused channel stays distinct from a stopped one, because 3 is neither 0 nor the playing value
// 1.
inline int ChannelPause(uint32_t ch)
{
    Bass().Log("BASS_ChannelPause " + std::to_string(ch));
    Bass().active[ch] = 3;
    return 1;
}
// The volume is also stored on its own, so a test can read the latest level without taking log
// lines apart. Frequency and pan appear only in the log.
inline int ChannelSetAttributes(uint32_t ch, int frequency, int volume, int pan)
{
    Bass().level[ch] = volume;
    Bass().Log("BASS_ChannelSetAttributes " + std::to_string(ch) + " " + std::to_string(frequency) + " " +
               std::to_string(volume) + " " + std::to_string(pan));
    return 1;
}
// The position is logged as 16 hex digits with leading zeros, so 16 reads 0000000000000010 and
// both 32-bit halves can be seen. The longest line takes 52 bytes with its terminator, which fits
// the buffer.
inline int ChannelSetPosition(uint32_t ch, uint64_t position)
{
    char text[64];
    std::snprintf(text, sizeof text, "BASS_ChannelSetPosition %u %016llx", ch, (unsigned long long)position);
    Bass().Log(text);
    return 1;
}
// A handle that was never played answers 0, the same as a stopped one.
inline uint32_t ChannelIsActive(uint32_t ch) { return Bass().active[ch]; }
inline int ChannelSetFlags(uint32_t ch, uint32_t flags)
{
    Bass().Log("BASS_ChannelSetFlags " + std::to_string(ch) + " " + std::to_string(flags));
    return 1;
}
// The file argument is read as a path string, and any name gets a handle. The final 6 or 5 in the
// log is the number of arguments, which differs between the two generations.
inline uint32_t MusicLoadNewer(int, const void* file, uint32_t, uint32_t, uint32_t flags, uint32_t)
{
    Bass().Log(std::string("BASS_MusicLoad ") + static_cast<const char*>(file) + " " + std::to_string(flags) + " 6");
    return ++Bass().nextHandle;
}
inline uint32_t MusicLoadOlder(int, const void* file, uint32_t, uint32_t, uint32_t flags)
{
    Bass().Log(std::string("BASS_MusicLoad ") + static_cast<const char*>(file) + " " + std::to_string(flags) + " 5");
    return ++Bass().nextHandle;
}
// Only logged: the channel's entry in active stays as it was, so stopping is a separate call.
inline void MusicFree(uint32_t h) { Bass().Log("BASS_MusicFree " + std::to_string(h)); }
inline uint32_t MusicSetAttribute(uint32_t h, uint32_t a, uint32_t v)
{
    Bass().Log("BASS_MusicSetAttribute " + std::to_string(h) + " " + std::to_string(a) + " " + std::to_string(v));
    return 1;
}
// A name with "missing" in it stands for a file that cannot be opened: the answer is 0 and no
// handle number is used up.
inline uint32_t StreamCreateFile(int, const void* file, uint32_t, uint32_t, uint32_t)
{
    const std::string name = static_cast<const char*>(file);
    Bass().Log("BASS_StreamCreateFile " + name);
    return name.find("missing") != std::string::npos ? 0 : ++Bass().nextHandle;
}
inline void StreamFree(uint32_t h) { Bass().Log("BASS_StreamFree " + std::to_string(h)); }
} // namespace bassfn

// The library's entry points; `newer` adds BASS_SetConfig (and the later
// entries), which makes it the newer generation.
inline std::vector<platform::ModuleExport> BassExports(bool newer)
{
    using platform::MakeModuleExport;
    using namespace bassfn;
    std::vector<platform::ModuleExport> e;
    // Both generations export the same name with different arguments, so the caller has to know
    // which library it holds before it calls Init.
    if (newer)
        e.push_back(MakeModuleExport("BASS_Init", &InitNewer));
    else
        e.push_back(MakeModuleExport("BASS_Init", &InitOlder));
    e.push_back(MakeModuleExport("BASS_Free", &Free));
    e.push_back(MakeModuleExport("BASS_Stop", &Stop));
    e.push_back(MakeModuleExport("BASS_Start", &Start));
    e.push_back(MakeModuleExport("BASS_SetGlobalVolumes", &SetGlobalVolumes));
    e.push_back(MakeModuleExport("BASS_SetVolume", &SetVolume));
    if (newer) {
        e.push_back(MakeModuleExport("BASS_SetConfig", &SetConfig));
        e.push_back(MakeModuleExport("BASS_GetConfig", &GetConfig));
        e.push_back(MakeModuleExport("BASS_PluginLoad", &Unused));
    }
    // These names only have to be present for the lookup; they all lead to the empty function.
    for (const char* name :
         {"BASS_GetVolume", "BASS_GetInfo", "BASS_GetVersion", "BASS_ChannelGetAttributes", "BASS_ChannelGetPosition",
          "BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding", "BASS_ChannelGetLevel", "BASS_ChannelSetSync",
          "BASS_ChannelRemoveSync", "BASS_ChannelGetData", "BASS_FXSetParameters", "BASS_FXGetParameters",
          "BASS_ChannelSetFX", "BASS_ChannelRemoveFX", "BASS_MusicGetAttribute", "BASS_MusicGetOrders",
          "BASS_MusicGetOrderPosition", "BASS_SampleLoad", "BASS_SampleFree", "BASS_SampleSetInfo",
          "BASS_SampleGetInfo", "BASS_SampleGetChannel", "BASS_SampleStop", "BASS_ErrorGetCode"})
        e.push_back(MakeModuleExport(name, &Unused));
    e.push_back(MakeModuleExport("BASS_ChannelStop", &ChannelStop));
    e.push_back(MakeModuleExport("BASS_ChannelPlay", &ChannelPlay));
    e.push_back(MakeModuleExport("BASS_ChannelPause", &ChannelPause));
    e.push_back(MakeModuleExport("BASS_ChannelSetAttributes", &ChannelSetAttributes));
    e.push_back(MakeModuleExport("BASS_ChannelSetPosition", &ChannelSetPosition));
    e.push_back(MakeModuleExport("BASS_ChannelIsActive", &ChannelIsActive));
    e.push_back(MakeModuleExport("BASS_ChannelSetFlags", &ChannelSetFlags));
    // As with Init, the name is the same but the newer form has one more argument.
    if (newer)
        e.push_back(MakeModuleExport("BASS_MusicLoad", &MusicLoadNewer));
    else
        e.push_back(MakeModuleExport("BASS_MusicLoad", &MusicLoadOlder));
    e.push_back(MakeModuleExport("BASS_MusicFree", &MusicFree));
    e.push_back(MakeModuleExport("BASS_MusicSetAttribute", &MusicSetAttribute));
    e.push_back(MakeModuleExport("BASS_StreamCreateFile", &StreamCreateFile));
    e.push_back(MakeModuleExport("BASS_StreamFree", &StreamFree));
    return e;
}

// Without the named entry point.
inline std::vector<platform::ModuleExport> Without(std::vector<platform::ModuleExport> exports,
                                                   const std::string& name)
{
    // The list is taken by value, so the caller's own stays complete. An unknown name gives it
    // back unchanged.
    for (auto it = exports.begin(); it != exports.end(); ++it) {
        if (it->name == name) {
            // Erasing invalidates the iterator, so the loop has to stop here and only the first
            // match goes.
            exports.erase(it);
            break;
        }
    }
    return exports;
}

// Registers the fakes for a test and puts the module table and the loaders
// back afterwards.
class ScopedFakeLibraries {
public:
    // Each flag decides whether that library is registered, so a test can have one, both or
    // neither.
    ScopedFakeLibraries(bool fmod, bool bass, bool bassNewer = true)
    {
        // Both states are reset before anything is registered, so the logs start empty. Handles
        // from an earlier test are dead after this. The destructor does not reset, so the logs can
        // still be read once the scope has ended.
        FMod() = FModState{};
        Bass() = BassState{};
        if (fmod)
            platform::RegisterModule("fmod.dll", FModExports());
        if (bass)
            platform::RegisterModule("bass.dll", BassExports(bassNewer));
    }
    ~ScopedFakeLibraries()
    {
        // The loader objects go while the fake modules are still registered. Clearing the pointers
        // and user counts keeps the next test from finding a deleted instance. Deleting null does
        // nothing, so this also suits a test that never loaded a library.
        delete gBassInstance;
        gBassInstance = nullptr;
        gBassUsers = 0;
        delete gFModInstance;
        gFModInstance = nullptr;
        gFModUsers = 0;
        platform::RestoreBuiltInModules();
    }
    // A copy would run the destructor twice and take the modules away while the other object still
    // relies on them.
    ScopedFakeLibraries(const ScopedFakeLibraries&) = delete;
    ScopedFakeLibraries& operator=(const ScopedFakeLibraries&) = delete;
};

} // namespace fakelibs
