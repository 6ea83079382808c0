/*
 * Turns description text into sound settings and finds, reads and decodes the wave each
 * description names. Text goes from Parse through ParseText to HandleLine, which fills in the
 * fields one line at a time. Loading runs in two steps, ReadWave and then KeepReadWave, and
 * finished waves go into one process-wide map under its own mutex, so descriptions share the same
 * bytes. The list owns the descriptions by name and can fill that map ahead of playing. Wave bytes
 * are not altered once stored: a decode or a new read builds a fresh buffer and swaps the pointer.
 */
#include "audio/SoundDescr.h"

#include "audio/SndError.h"
#include "audio/SoundLib.h"
#include "audio/WaveFile.h"
#include "core/StrParser.h"
#include "core/storage/Stg.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace Sound {

namespace {

char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNoCase(const char* a, const char* b)
{
    // The loop stops at the first terminator, so the final comparison is true only when both
    // strings end together: "Mode" against "Mod" compares 'e' with the terminator and fails.
    for (; *a && *b; ++a, ++b)
        if (LowerAscii(*a) != LowerAscii(*b))
            return false;
    return *a == *b;
}

// Optional sign and decimal digits, 0 when there are none. Values beyond the
// 32-bit range stay at its ends rather than wrapping.
int32_t ReadInteger(const char* text)
{
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        // Stopping here keeps the 64-bit value from overflowing on long digit runs. "99999999999"
        // stops after ten digits at 9999999999, and the clamp below turns that into 2147483647.
        if (value > int64_t{1} << 32)
            break; // already beyond either end
    }
    if (negative)
        value = -value;
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    return static_cast<int32_t>(value);
}

// Decimal floating-point text at *text: [sign] digits [. digits] [e [sign]
// digits], as far as it goes. False when no digit starts it. Words such as
// "inf" and "nan" and hexadecimal forms are no numbers here, and the value
// stays within the float range, so what reaches the mixer is always finite.
bool ReadNumber(const char*& text, float& out)
{
    const char* p = text;
    if (*p == '+' || *p == '-')
        ++p;
    bool digits = false;
    while (*p >= '0' && *p <= '9') {
        ++p;
        digits = true;
    }
    if (*p == '.') {
        ++p;
        while (*p >= '0' && *p <= '9') {
            ++p;
            digits = true;
        }
    }
    if (!digits)
        return false;
    // An exponent counts only when a digit follows it. "2em" yields 2 and leaves the text at "em".
    if (*p == 'e' || *p == 'E') {
        const char* e = p + 1;
        if (*e == '+' || *e == '-')
            ++e;
        if (*e >= '0' && *e <= '9') {
            while (*e >= '0' && *e <= '9')
                ++e;
            p = e;
        }
    }
    // strtod gets a copy of just the scanned characters, because on the full text it would accept
    // more than the scan did: "0x10" is 0 here, not 16.
    std::string number(text, p);
    double value = std::strtod(number.c_str(), nullptr);
    // "1e999" overflows double to infinity and becomes the largest float of its sign. A finite
    // double such as 1e300 is caught by the clamp below, since converting it to float unclamped
    // would be undefined.
    if (!std::isfinite(value))
        value = value < 0 ? -FLT_MAX : FLT_MAX;
    out = static_cast<float>(std::clamp<double>(value, -FLT_MAX, FLT_MAX));
    text = p;
    return true;
}

// One number, 0 when the value does not start with one.
float ReadSingleNumber(const char* text)
{
    // ReadNumber leaves its output alone when it fails, so this 0 is the result for text that is
    // no number.
    float value = 0;
    ReadNumber(text, value);
    return value;
}

// Up to three numbers separated by ','; reading stops at the first that is
// missing, and the ones before it are kept.
void ReadVector(const char* text, platform::DSVector& v)
{
    float* parts[3] = {&v.x, &v.y, &v.z};
    for (int i = 0; i < 3; ++i) {
        // Spaces are skipped before a number but not before the comma: "1, 2" sets x and y, while
        // "1 ,2" sets only x. Components not reached keep the values they had.
        while (*text == ' ')
            ++text;
        float value = 0;
        if (!ReadNumber(text, value))
            return;
        *parts[i] = value;
        if (*text != ',')
            return;
        ++text;
    }
}

struct FlagKey {
    const char* key;
    uint32_t bit;
};

constexpr FlagKey kFlagKeys[] = {
    {"Is3D", kFlagIs3D},
    {"IsStreamed", kFlagIsStreamed},
    {"IsLoop", kFlagIsLoop},
    {"PlayOnStart", kFlagPlayOnStart},
    {"PlayIfPlay", kFlagPlayIfPlay},
    {"LoadOnStart", kFlagLoadOnStart},
    {"DelAfterPlay", kFlagDelAfterPlay},
    {"MuteAfterMaxDistance", kFlagMuteAfterMaxDistance},
};

// Closes a storage file on every way out.
class OpenFileGuard {
public:
    explicit OpenFileGuard(FileDescr_t* file) : mFile(file) {}
    ~OpenFileGuard() { CloseWaveFile(mFile); }
    // A copy would close the same file a second time.
    OpenFileGuard(const OpenFileGuard&) = delete;
    OpenFileGuard& operator=(const OpenFileGuard&) = delete;

private:
    FileDescr_t* mFile;
};

// Writing byte by byte makes the block little-endian on any host and allows unaligned offsets,
// such as the sample size at 18. Only the low 16 bits of v are stored.
void PutLe16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

int32_t PercentToVolume(int32_t percent)
{
    // Handled apart because log10 of 0 or less has no finite value to convert. The scale jumps
    // here: 1 percent gives 2000 * -2 = -4000, and 0 gives -10000.
    if (percent <= 0)
        return kSilentVolume;
    if (percent > 100)
        return 0;
    return static_cast<int32_t>(std::trunc(2000.0 * std::log10(percent / 100.0)));
}

int32_t ParseSoundGroup(const std::string& text)
{
    // The index of a name is returned as its group id, so the order must match SoundGroup.
    static const char* const kNames[] = {"Dialog", "Effect", "World", "Music", "Interf"};
    std::string trimmed = text;
    while (!trimmed.empty() && trimmed.back() == ' ')
        trimmed.pop_back();
    std::size_t first = trimmed.find_first_not_of(' ');
    trimmed = first == std::string::npos ? std::string() : trimmed.substr(first);
    for (int32_t id = 0; id < 5; ++id)
        if (SameNoCase(trimmed.c_str(), kNames[id]))
            return id;
    return kGroupNone;
}

// ---------------------------------------------------------------- SoundDescr_t

SoundDescr_t::SoundDescr_t()
{
    // DirectSound's 3D buffer structure states its own size: seven single values and three vectors
    // of three make 16 four-byte values, 64 bytes. The settings below hold for whichever keys a
    // description leaves out.
    m3DParams.size = 64;
    m3DParams.position = {0, 0, 0};
    m3DParams.velocity = {0, 0, 0};
    m3DParams.insideConeAngle = 0;
    m3DParams.outsideConeAngle = 360;
    m3DParams.coneOrientation = {0, 1, 0};
    m3DParams.coneOutsideVolume = 0;
    m3DParams.minDistance = 0.1f;
    m3DParams.maxDistance = 15.0f;
    m3DParams.mode = platform::ds3dmode::kNormal;
}

SoundDescr_t::~SoundDescr_t() = default;

// Only the names and the cached wave are reset. Flags, group, volume, times and 3D settings carry
// over from before, so LoadAllFrom parses each file into a new object.
bool SoundDescr_t::Parse(FileDescr_t* file)
{
    mName.clear();
    mWaveName.clear();
    mHasWaveName = false;
    FreeCachedWave();

    uint32_t size = StgFileSize(file);
    std::vector<char> text(size);
    uint32_t got = 0;
    if (size > 0)
        StgReadFile(file, reinterpret_cast<uint8_t*>(text.data()), size, &got);
    // Only the bytes that arrived are parsed. After a short read the rest of the buffer is still
    // zeros.
    bool valid = ParseText(text.data(), std::min(got, size));

    mName = file->mName;
    // Must follow ParseText: the wave name, the group that picks the storage and the streaming
    // flag all come from the text.
    if (HasFlag(kFlagLoadOnStart))
        LoadWave();
    return valid;
}

bool SoundDescr_t::ParseText(const char* text, std::size_t length)
{
    // Starting at kGroupNone makes a text with no "Group" line return false.
    int32_t groupResult = kGroupNone;
    com_string::StrParser_t parser(text, length);
    while (char* line = parser.NextLine())
        HandleLine(line, groupResult);
    return groupResult >= kGroupDialog && groupResult <= kGroupInterf;
}

void SoundDescr_t::HandleLine(char* line, int32_t& groupResult)
{
    // The first '=' divides the line, so a value may contain others. The line is cut in place and
    // must be writable.
    char* equals = std::strchr(line, '=');
    if (!equals)
        return;
    *equals = '\0';
    const char* key = Korvo::TrimBlanks(line);
    const char* value = Korvo::TrimBlanks(equals + 1);

    for (const FlagKey& flag : kFlagKeys) {
        if (SameNoCase(key, flag.key)) {
            // A 0 never clears a flag an earlier line set.
            if (ReadInteger(value) != 0)
                mFlags |= flag.bit;
            return;
        }
    }
    if (SameNoCase(key, "Position")) {
        ReadVector(value, m3DParams.position);
    } else if (SameNoCase(key, "InsideConeAngle")) {
        m3DParams.insideConeAngle = static_cast<uint32_t>(ReadInteger(value));
    } else if (SameNoCase(key, "OutsideConeAngle")) {
        m3DParams.outsideConeAngle = static_cast<uint32_t>(ReadInteger(value));
    } else if (SameNoCase(key, "ConeOrientation")) {
        ReadVector(value, m3DParams.coneOrientation);
    } else if (SameNoCase(key, "ConeOutsideVolume")) {
        m3DParams.coneOutsideVolume = ReadInteger(value);
    } else if (SameNoCase(key, "MinDistance")) {
        m3DParams.minDistance = ReadSingleNumber(value);
    } else if (SameNoCase(key, "MaxDistance")) {
        m3DParams.maxDistance = ReadSingleNumber(value);
    } else if (SameNoCase(key, "Mode")) {
        m3DParams.mode = static_cast<uint32_t>(ReadInteger(value));
    } else if (SameNoCase(key, "WaveName")) {
        // An empty value leaves an earlier wave name standing. The name is set without dropping a
        // cached wave, which Parse has already done before reading the text.
        if (*value) {
            mWaveName = value;
            mHasWaveName = true;
        }
    } else if (SameNoCase(key, "Volume")) {
        mVolume = ReadInteger(value);
    } else if (SameNoCase(key, "Group")) {
        // The last "Group" line decides even when its name is unknown: "Group=Music" followed by
        // "Group=Foo" ends as kGroupNone, and ParseText returns false.
        mGroup = ParseSoundGroup(value);
        groupResult = mGroup;
    } else if (SameNoCase(key, "MinTime")) {
        mMinTime = ReadInteger(value);
    } else if (SameNoCase(key, "MaxTime")) {
        mMaxTime = ReadInteger(value);
    }
}

namespace {

// Every wave loaded, kept for the run by storage and name (any case), as it
// was cached: a sound played again, or through another description, reads
// no file. The waves are shared, never changed.
struct KeptWave {
    // The kind and the decoded mark travel with the bytes, because a description that picks up the
    // wave needs them to know what the bytes are.
    SharedWave wave;
    int32_t kind = 0;
    bool decoded = false;
};

struct KeptWaves {
    std::mutex lock;
    // The storage pointer serves only as part of the key and is not followed. Entries must be
    // dropped when a storage goes away, or another one at the same address would match them.
    std::map<std::pair<const Stg_t*, std::string>, KeptWave> waves;
};

KeptWaves& Kept()
{
    // Built on first use, which the language makes thread-safe.
    static KeptWaves kept;
    return kept;
}

std::pair<const Stg_t*, std::string> KeptWaveKey(const Stg_t* storage, const std::string& name, bool streamed)
{
    std::string key = name;
    // The cast to unsigned char is needed because tolower is undefined for negative values other
    // than EOF. "Boom" becomes "boom|whole" or "boom|streamed", two separate entries.
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // A streamed description keeps the file's image, another the decoded samples.
    key += streamed ? "|streamed" : "|whole";
    return {storage, key};
}

} // namespace

// Releases only the map's share. Descriptions and sounds that hold a wave keep it, and a
// description with a cached wave goes on using it.
void ForgetKeptWaves()
{
    KeptWaves& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.waves.clear();
}

void SoundDescr_t::LoadWave()
{
    // False covers both a wave that is already at hand and one that cannot be found; neither
    // leaves anything to decode or keep.
    if (ReadWave())
        KeepReadWave();
}

bool SoundDescr_t::ReadWave()
{
    if (GetCachedWaveSize() != 0)
        return false;
    // The storage getters take the library's lock, so they are called before the map's mutex is
    // taken. Keep that order: SetWaveStorage holds the library's lock while ForgetKeptWaves takes
    // the mutex, and the reverse order here could deadlock.
    Stg_t* storage = mGroup == kGroupDialog ? GetDialogWaveStorage() : GetWaveStorage();
    if (!storage || !mHasWaveName || mWaveName.empty())
        return false;
    const auto key = KeptWaveKey(storage, mWaveName, HasFlag(kFlagIsStreamed));
    {
        // The mutex covers the lookup only, not the file reading. Two threads may therefore both
        // miss and read the same wave; the later one to finish replaces the entry.
        KeptWaves& kept = Kept();
        std::lock_guard<std::mutex> hold(kept.lock);
        auto it = kept.waves.find(key);
        if (it != kept.waves.end()) {
            mWave = it->second.wave;
            mWaveKind = it->second.kind;
            mDecoded = it->second.decoded;
            return false;
        }
    }
    ReadWaveFrom(storage);
    mReadFrom = storage;
    return GetCachedWaveSize() != 0;
}

void SoundDescr_t::KeepReadWave()
{
    Stg_t* storage = mReadFrom;
    // Cleared before decoding, so a decode that throws leaves no storage pending.
    mReadFrom = nullptr;
    // The kind stays kWaveOgg after decoding; mDecoded alone tells samples from a file image and
    // prevents a second decode.
    if (mWaveKind == kWaveOgg && !mDecoded && !HasFlag(kFlagIsStreamed) && GetCachedWaveSize() != 0)
        DecodeCachedOgg();
    if (GetCachedWaveSize() == 0 || storage == nullptr)
        return;
    // Must give the same key ReadWave looked up, so the streaming flag may not change between the
    // two halves. A changed wave name drops the cached wave, and then nothing is kept.
    const auto key = KeptWaveKey(storage, mWaveName, HasFlag(kFlagIsStreamed));
    KeptWaves& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.waves[key] = KeptWave{mWave, mWaveKind, mDecoded};
}

void SoundDescr_t::ReadWaveFrom(Stg_t* storage)
{
    std::string oggName = mWaveName;
    oggName += ".ogg";
    std::string wavName = mWaveName;
    wavName += ".wav";
    FileDescr_t* file = nullptr;
    if (storage->FilePresent(oggName)) {
        file = storage->OpenFile(oggName, 0);
        mWaveKind = kWaveOgg;
    } else if (storage->FilePresent(wavName)) {
        file = storage->OpenFile(wavName, 0);
        mWaveKind = kWaveWav;
    } else {
        // With neither file present, the wave and its kind stay as they were, and ReadWave reports
        // false from the empty cache.
        return;
    }
    OpenFileGuard guard(file);
    ReadWaveFile(file);
}

void SoundDescr_t::DecodeCachedOgg()
{
    // Holds the Ogg image until the function ends, independent of mWave, because the decoder is
    // opened on these bytes.
    SharedWave image = mWave;
    auto block = std::make_shared<WaveBytes>();
    try {
        WaveOggFile_t source;
        source.Open(image->data(), static_cast<uint32_t>(image->size()));
        const WaveFormat& format = source.GetFormat();
        uint32_t frameBytes = format.blockAlign;
        // The rounding to whole frames below divides by this value.
        if (frameBytes == 0)
            throw errSnd_e(errSnd_e::kBadFileFormat);
        uint32_t wanted = source.GetDataSize();

        // The stream's own claim of its length only bounds the decoding: the
        // block grows with the samples really decoded, so a header that
        // promises hours of sound costs nothing until they are there.
        constexpr uint32_t kChunkFrames = 16384;
        const uint32_t chunkBytes = kChunkFrames * frameBytes;
        block->resize(kWaveBlockHeaderBytes);
        uint32_t total = 0;
        while (total < wanted) {
            uint32_t ask = std::min(chunkBytes, wanted - total);
            // Each request is whole frames. With 4-byte frames and 10 bytes left it asks for 8,
            // then the remaining 2 round down to 0 and the loop ends.
            ask -= ask % frameBytes;
            if (ask == 0)
                break;
            // May move the block, so the write address is taken from data() afresh on each pass.
            block->resize(kWaveBlockHeaderBytes + total + ask);
            uint32_t got = 0;
            source.Read(block->data() + kWaveBlockHeaderBytes + total, ask, &got);
            // The reported count is capped at the room provided, so total never runs past the
            // block. A count of 0 ends a stream shorter than it claimed.
            total += std::min(got, ask);
            if (got == 0)
                break;
        }
        block->resize(kWaveBlockHeaderBytes + total);
        block->shrink_to_fit();

        // Taken only after shrink_to_fit, which may reallocate. The fields fill bytes 0 to 17,
        // then the size of the samples really decoded, not the claimed one.
        uint8_t* h = block->data();
        PutLe16(h + 0, format.formatTag);
        PutLe16(h + 2, format.channels);
        PutLe32(h + 4, format.samplesPerSec);
        PutLe32(h + 8, format.avgBytesPerSec);
        PutLe16(h + 12, format.blockAlign);
        PutLe16(h + 14, format.bitsPerSample);
        PutLe16(h + 16, format.extraSize);
        PutLe32(h + 18, total);
    } catch (...) {
        // An image that cannot be decoded is of no use to anyone.
        FreeCachedWave();
        throw;
    }
    // Swapped in only after decoding succeeded. Others holding the Ogg image still have it
    // unchanged.
    mWave = std::move(block);
    mDecoded = true;
}

void SoundDescr_t::ReadWaveFile(FileDescr_t* file)
{
    uint32_t size = StgFileSize(file);
    auto bytes = std::make_shared<WaveBytes>(size);
    uint32_t got = 0;
    if (size > 0)
        StgReadFile(file, bytes->data(), size, &got);
    // A short read keeps only what arrived, and an empty result counts as no cached wave. The wave
    // kind is left for the caller to set.
    bytes->resize(std::min(got, size));
    mWave = std::move(bytes);
    mDecoded = false;
}

void SoundDescr_t::SetWaveName(const char* name)
{
    // Returns early when nothing would change: the same name in any case, or null when there is no
    // name. The cached wave then survives, along with the old spelling.
    if (name ? (mHasWaveName && SameNoCase(mWaveName.c_str(), name)) : !mHasWaveName)
        return;
    if (name) {
        mWaveName = name;
        mHasWaveName = true;
    } else {
        mWaveName.clear();
        mHasWaveName = false;
    }
    FreeCachedWave();
}

void SoundDescr_t::FreeCachedWave()
{
    // Sounds still playing these samples hold them until they go.
    mWave.reset();
    mDecoded = false;
}

// World and Interf use the Effect percent, since the library stores percents only for Dialog,
// Effect and Music. A description with no group gets 0 percent, which is kSilentVolume.
int32_t SoundDescr_t::UpdateGroupVolume()
{
    int32_t percent = 0;
    switch (mGroup) {
    case kGroupDialog:
        // The qualifier is needed because the member GetGroupVolume hides the library function of
        // that name.
        percent = Sound::GetGroupVolume(kGroupDialog);
        break;
    case kGroupEffect:
    case kGroupWorld:
    case kGroupInterf:
        percent = Sound::GetGroupVolume(kGroupEffect);
        break;
    case kGroupMusic:
        percent = Sound::GetGroupVolume(kGroupMusic);
        break;
    default:
        break;
    }
    mGroupVolume = PercentToVolume(percent);
    return percent;
}

// ---------------------------------------------------------------- SoundDescrList_t

SoundDescrList_t::~SoundDescrList_t() = default;

void SoundDescrList_t::LoadAll()
{
    LoadAllFrom(GetDescrStorage());
}

void SoundDescrList_t::LoadAllFrom(Stg_t* storage)
{
    if (!storage)
        return;
    StgNameList names;
    storage->ListFiles("*.*", true, false, names);
    for (const std::string& name : names) {
        auto descr = std::make_unique<SoundDescr_t>();
        bool valid = false;
        {
            // The inner scope closes each file before the next is opened, also when parsing
            // throws.
            FileDescr_t* file = storage->OpenFile(name, 0);
            OpenFileGuard guard(file);
            valid = descr->Parse(file);
        }
        // The map ignores case, so "Step" and "step" are one name. A duplicate is still parsed in
        // full, including any LoadOnStart load, before it is dropped.
        if (valid && mMap.find(name) == mMap.end())
            mMap.emplace(name, std::move(descr));
    }
}

void SoundDescrList_t::KeepWaves(const std::string& wavesDescr, Stg_t* waveStorage)
{
    // Only errSnd_e is absorbed, so one undecodable wave does not end the pass; other exceptions
    // reach the caller.
    auto keep = [](SoundDescr_t& descr) {
        try {
            descr.LoadWave();
        } catch (const errSnd_e&) {
            // A wave that cannot be read fails as it did when played.
        }
    };
    for (auto& [name, descr] : mMap)
        if (!descr->HasFlag(kFlagIsStreamed))
            keep(*descr);
    // This description is borrowed as a loader: its wave name is changed for each file and
    // restored at the end. waveStorage only supplies the listing; LoadWave reads from the storage
    // its group selects.
    SoundDescr_t* waves = Find(wavesDescr);
    if (!waves || !waveStorage || waves->HasFlag(kFlagIsStreamed))
        return;
    const bool named = waves->HasWaveName();
    // A copy, because GetWaveName returns a reference to the string SetWaveName overwrites.
    const std::string own = waves->GetWaveName();
    StgNameList files;
    waveStorage->ListFiles("*.*", true, false, files);
    for (const std::string& file : files) {
        const std::size_t dot = file.rfind('.');
        if (dot == std::string::npos)
            continue;
        const std::string extension = file.substr(dot);
        if (!SameNoCase(extension.c_str(), ".wav") && !SameNoCase(extension.c_str(), ".ogg"))
            continue;
        // "click.wav" is loaded as "click". Each new name drops the description's hold on the
        // previous wave, which lives on in the kept map. Where both "click.ogg" and "click.wav"
        // exist, the second finds the wave already there.
        waves->SetWaveName(file.substr(0, dot).c_str());
        keep(*waves);
    }
    waves->SetWaveName(named ? own.c_str() : nullptr);
}

// The list keeps ownership; the pointer is good for as long as the list exists, since entries are
// not removed or replaced.
SoundDescr_t* SoundDescrList_t::Find(const std::string& name) const
{
    auto it = mMap.find(name);
    return it == mMap.end() ? nullptr : it->second.get();
}

} // namespace Sound
