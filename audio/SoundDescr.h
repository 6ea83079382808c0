// Sound descriptions: small text files of key=value lines in the description
// storage that say which wave a sound plays, how loud, in which group, and
// whether it loops, streams or is placed in 3D. The list maps each file's
// name to its description; lookups ignore case. A description caches the
// wave of its non-streamed sounds so that repeated plays read no file.
//
// The cached wave is shared: every static sound made from it holds it too,
// so dropping it from the description (a new wave name, a play-if-play start)
// never pulls the samples from under a sound that is still playing them.
#pragma once

#include "core/StringUtil.h"
#include "platform/sound/DirectSound.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class FileDescr_t;
class Stg_t;

namespace Sound {

// Sound groups: the names in description files are "Dialog", "Effect",
// "World", "Music" and "Interf".
enum SoundGroup : int32_t {
    kGroupDialog = 0,
    kGroupEffect = 1,
    kGroupWorld = 2,
    kGroupMusic = 3,
    kGroupInterf = 4,
    kGroupAllButWorld = 5, // only when stopping groups
    kGroupNone = 6,
};

// Flag keys of a description and their bits.
enum DescrFlag : uint32_t {
    kFlagIs3D = 1,
    kFlagIsStreamed = 2,
    kFlagIsLoop = 4,
    kFlagPlayOnStart = 8, // kept; nothing acts on it
    kFlagPlayIfPlay = 16,
    kFlagLoadOnStart = 32,
    kFlagDelAfterPlay = 64,
    kFlagMuteAfterMaxDistance = 128,
};

enum WaveKind : int32_t {
    kWaveWav = 0,
    kWaveOgg = 1,
    kWaveUnknown = 2,
};

// Volumes are hundredths of a decibel of attenuation, 0 being full.
constexpr int32_t kSilentVolume = -10000;

// A percent as a volume: 0 or less is silent, above 100 is full, otherwise
// 2000 * log10(p / 100) truncated toward zero (50 gives -602).
int32_t PercentToVolume(int32_t percent);

// "Dialog", "Effect", "World", "Music" or "Interf" (ignoring case and
// surrounding blanks) as 0 to 4; anything else is kGroupNone.
int32_t ParseSoundGroup(const std::string& text);

// The secondary-buffer flags of a description's static and streaming sounds.
class SoundDescr_t;
uint32_t StaticBufferFlags(const SoundDescr_t& descr);
uint32_t StreamingBufferFlags(const SoundDescr_t& descr);

// The cached bytes of a wave: a WAV file image, or a decoded wave block (the
// 18-byte format record, the 4-byte sample size and the samples).
using WaveBytes = std::vector<uint8_t>;
using SharedWave = std::shared_ptr<const WaveBytes>;

class SoundDescr_t {
public:
    SoundDescr_t();
    virtual ~SoundDescr_t();
    SoundDescr_t(const SoundDescr_t&) = delete;
    SoundDescr_t& operator=(const SoundDescr_t&) = delete;

    // Reads one open description file (read whole; see ParseText). The name
    // becomes the file's name; LoadOnStart loads the wave now. True when the
    // last "Group" line named a valid group.
    bool Parse(FileDescr_t* file);
    // The line rules alone, over a text: keys ignore case, unknown keys and
    // lines without '=' are skipped, a later line overrides an earlier one.
    // True when the last "Group" line named a valid group.
    bool ParseText(const char* text, std::size_t length);

    // Loads and caches the wave from the wave storage (the dialog wave
    // storage for Dialog sounds) when none is cached: "<wave>.ogg" first,
    // then "<wave>.wav". A non-streamed Ogg wave is decoded whole into a
    // wave block. Raises errSnd_e 6 for an Ogg file that cannot be decoded.
    // A wave loaded once is kept for the run (see KeepWaves): loading it
    // again, here or in another description, reads no file.
    void LoadWave();
    // LoadWave in two halves, for a caller that reads under a lock and
    // decodes outside it: ReadWave reads the file as LoadWave does, undecoded
    // (false when a wave is cached or kept already, or there is none), and
    // KeepReadWave then decodes and keeps it as LoadWave would.
    bool ReadWave();
    void KeepReadWave();
    // Replaces the cached wave by the whole content of an open file.
    void ReadWaveFile(FileDescr_t* file);
    // A different name (ignoring case) replaces the wave name and drops the
    // cached wave; null removes the name.
    void SetWaveName(const char* name);
    void FreeCachedWave();
    // Sets the group volume from the front end's stored percent of this
    // description's group; returns the percent used.
    int32_t UpdateGroupVolume();

    const std::string& GetName() const { return mName; }
    void SetName(const std::string& name) { mName = name; }
    const std::string& GetWaveName() const { return mWaveName; }
    bool HasWaveName() const { return mHasWaveName; }
    const platform::DS3DBufferParams& Get3DParams() const { return m3DParams; }
    uint32_t GetFlags() const { return mFlags; }
    bool HasFlag(uint32_t flag) const { return (mFlags & flag) != 0; }
    void ClearFlag(uint32_t flag) { mFlags &= ~flag; }
    void SetFlag(uint32_t flag) { mFlags |= flag; }
    int32_t GetVolume() const { return mVolume; }
    int32_t GetGroupVolume() const { return mGroupVolume; }
    int32_t GetGroup() const { return mGroup; }
    int32_t GetMinTime() const { return mMinTime; }
    int32_t GetMaxTime() const { return mMaxTime; }
    int32_t GetWaveKind() const { return mWaveKind; }
    void SetWaveKind(int32_t kind) { mWaveKind = kind; }
    bool IsDecoded() const { return mDecoded; }
    // The cached wave, shared with whoever plays it; null when none.
    const SharedWave& GetCachedWave() const { return mWave; }
    uint32_t GetCachedWaveSize() const { return mWave ? static_cast<uint32_t>(mWave->size()) : 0; }

private:
    void HandleLine(char* line, int32_t& groupResult);
    // ReadWave's reading of the file, from that storage.
    void ReadWaveFrom(Stg_t* storage);
    // Decodes the cached Ogg file image whole into a wave block.
    void DecodeCachedOgg();

    std::string mName;
    std::string mWaveName;
    bool mHasWaveName = false;
    platform::DS3DBufferParams m3DParams;
    uint32_t mFlags = 0;
    int32_t mVolume = 0;
    int32_t mGroupVolume = 0;
    int32_t mGroup = kGroupNone;
    int32_t mMinTime = 0;
    int32_t mMaxTime = 0;
    SharedWave mWave;
    int32_t mWaveKind = kWaveUnknown;
    bool mDecoded = false;
    // The storage ReadWave read from, until KeepReadWave keeps the wave.
    Stg_t* mReadFrom = nullptr;
};

// Drops the waves kept by LoadWave (when the storages change or the
// library stops).
void ForgetKeptWaves();

class SoundDescrList_t {
public:
    using Map = std::map<std::string, std::unique_ptr<SoundDescr_t>, Korvo::StrILess>;

    SoundDescrList_t() = default;
    virtual ~SoundDescrList_t();
    SoundDescrList_t(const SoundDescrList_t&) = delete;
    SoundDescrList_t& operator=(const SoundDescrList_t&) = delete;

    // Reads every file of the description storage, in listing order; the
    // first description of a name wins. Storage errors pass through.
    void LoadAll();
    // The same over a given storage.
    void LoadAllFrom(Stg_t* storage);
    // Loads and keeps (LoadWave) the wave of every description that is not
    // streamed, and every wave file of the storage's own folder as the
    // description of that name plays it (the interface sounds played by
    // wave name): sounds played later read no file. Waves that cannot be
    // read are left out.
    void KeepWaves(const std::string& wavesDescr, Stg_t* waveStorage);
    SoundDescr_t* Find(const std::string& name) const;
    const Map& GetMap() const { return mMap; }

private:
    Map mMap;
};

} // namespace Sound
