/*
 * Serves data files from mounted packs and falls back to the disk. AddPakFile maps a pack, reads
 * its directory and fills mEntries, which FOpen and the find functions then search by upper-cased
 * key. An open yields a record that holds either a pack entry with its own position or a FILE, and
 * the stdio-like calls branch on mFile. A pack must be mounted before the opens that should see
 * it. The mapping is read-only, so bytes are unscrambled while they are copied out.
 */
#include "core/PakInterface.h"

#include "platform/files/FileReads.h"
#include "platform/files/Files.h"
#include "platform/system/NamedBlock.h"
#include "platform/system/Process.h"

#include <algorithm>
#include <atomic>

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

char AsciiUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = AsciiUpper(c);
    return r;
}

// Plain reading, in either letter case such as "rb" or "RT", may be served from a pack. Modes like
// "r+" or "w" can write, so they go to the disk.
bool IsReadMode(const char* mode)
{
    std::string m = UpperCase(mode);
    return m == "R" || m == "RB" || m == "RT";
}

// Where the published pointer lives: a named block per process, so that every
// part of the program that opens data finds the same instance.
PakInterfaceBase** PublishedSlot()
{
    // The static is set up on first use, so the slot is there even when the constructor of a
    // global object asks for it. A null result is kept too, and the callers test for it.
    static PakInterfaceBase** slot = [] {
        char name[32];
        std::snprintf(name, sizeof name, "gPakInterfaceP_%d", platform::CurrentProcessId());
        return static_cast<PakInterfaceBase**>(platform::OpenNamedBlock(name, sizeof(PakInterfaceBase*)));
    }();
    return slot;
}

const uint8_t* EntryBytes(const PakFileHandle* h)
{
    return h->mEntry->mArchive->mMap.Data() + h->mEntry->mStart;
}

int64_t Remaining(const PakFileHandle* h)
{
    return std::max<int64_t>(0, h->mEntry->mSize - h->mPos);
}

// Reads exactly n bytes through the unscrambling reader; false when the
// entry ends first.
bool ReadExact(PakInterface& pak, PakFileHandle* h, void* dest, std::size_t n)
{
    return n == 0 || pak.FRead(dest, 1, n, h) == n;
}

uint32_t LittleEndian32(const uint8_t* b)
{
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

} // namespace

PakInterfaceBase* GetPakInterface()
{
    PakInterfaceBase** slot = PublishedSlot();
    if (!slot)
        return nullptr;
    // Acquire pairs with the exchange in the constructor, so a thread that sees the pointer also
    // sees the members set up before it was published.
    return std::atomic_ref<PakInterfaceBase*>(*slot).load(std::memory_order_acquire);
}

PakInterface* gPakInterface = new PakInterface;

PakInterface::PakInterface()
{
    // A later instance never replaces the first.
    if (PakInterfaceBase** slot = PublishedSlot()) {
        PakInterfaceBase* expected = nullptr;
        std::atomic_ref<PakInterfaceBase*>(*slot).compare_exchange_strong(
            expected, this, std::memory_order_acq_rel);
    }
}

PakInterface::~PakInterface()
{
    if (PakInterfaceBase** slot = PublishedSlot()) {
        PakInterfaceBase* expected = this;
        std::atomic_ref<PakInterfaceBase*>(*slot).compare_exchange_strong(
            expected, nullptr, std::memory_order_acq_rel);
    }
}

// Builds the lookup key in one pass over the name. "Images//Sub/../logo.png" grows to IMAGES\SUB\,
// the ".." cuts that back to IMAGES\, and the result is IMAGES\LOGO.PNG. FOpen and FindFirstFile
// both come through here, so they agree on the keys.
std::string PakInterface::NormalizeName(std::string_view name)
{
    // A full path inside the current folder becomes relative: a drive path as
    // the data was written, or a rooted path of this system.
    if ((name.size() >= 2 && name[1] == ':') || (!name.empty() && name[0] == '/')) {
        std::string folder = platform::CurrentFolder();
        if (!folder.empty() && folder.size() <= 256) {
            // The closing separator makes the prefix end at a whole component: with the folder
            // C:\game, the name C:\game2\a is not taken as inside.
            if (!IsSeparator(folder.back()))
                folder += '\\';
            bool inside = name.size() >= folder.size();
            for (std::size_t i = 0; inside && i < folder.size(); ++i) {
                char a = name[i], b = folder[i];
                inside = IsSeparator(a) ? IsSeparator(b) : AsciiUpper(a) == AsciiUpper(b);
            }
            if (inside)
                name.remove_prefix(folder.size());
        }
    }

    std::string out;
    out.reserve(name.size());
    bool afterSeparator = false;
    std::size_t i = 0;
    while (i < name.size()) {
        char c = name[i];
        if (IsSeparator(c)) {
            while (i < name.size() && IsSeparator(name[i]))
                ++i;
            out += '\\';
            afterSeparator = true;
            continue;
        }
        if (afterSeparator && c == '.' && i + 1 < name.size() && name[i + 1] == '.' &&
            (i + 2 == name.size() || IsSeparator(name[i + 2]))) {
            // ".." takes back the last component written, and its separator is dropped.
            if (!out.empty() && out.back() == '\\')
                out.pop_back();
            // Without an earlier separator the first component goes and nothing remains. A ".."
            // with nothing left to take back disappears, so a/../../b gives B.
            std::size_t sep = out.rfind('\\');
            out.resize(sep == std::string::npos ? 0 : sep + 1);
            i += 2;
            while (i < name.size() && IsSeparator(name[i]))
                ++i;
            continue;
        }
        out += AsciiUpper(c);
        afterSeparator = false;
        ++i;
    }
    return out;
}

// Each directory record is a flag byte, a length byte, the name, a 4-byte size and an 8-byte time.
// No position is stored, so positions are summed up from the sizes, and a second pass makes them
// positions in the file once the directory's length is known.
bool PakInterface::AddPakFile(const std::string& path)
{
    platform::MemoryMap map;
    if (!map.Open(path))
        return false;
    // A list never moves its elements, so the archive pointers in the entries stay good when more
    // packs are mounted.
    PakArchive& archive = mArchives.emplace_back();
    archive.mMap = std::move(map);
    const int64_t fileSize = static_cast<int64_t>(archive.mMap.Size());

    PakEntry& own = mEntries[UpperCase(path)];
    own = PakEntry{&archive, path, 0, 0, 0, fileSize};

    // The header and directory go through the same unscrambling reader as any
    // entry. The reader works on a copy: a directory record with the pack's
    // own key replaces the map's node while the directory is still being read.
    PakEntry whole = own;
    PakFileHandle reader{&whole, 0, nullptr};

    uint8_t header[8] = {};
    // The result need not be checked: a file that is too short leaves zeros in the header, and the
    // magic test fails.
    ReadExact(*this, &reader, header, sizeof header);
    if (LittleEndian32(header) != kPakMagic || LittleEndian32(header + 4) != kPakVersion)
        return false;

    int64_t offset = 0; // running data offset, kept within the file
    for (;;) {
        uint8_t flags = 0;
        if (!ReadExact(*this, &reader, &flags, 1) || (flags & 0x80))
            break;
        uint8_t length = 0;
        if (!ReadExact(*this, &reader, &length, 1))
            break;
        std::string name(length, '\0');
        uint8_t size[4];
        uint8_t time[8];
        // A record cut short by the end of the file is not entered.
        if (!ReadExact(*this, &reader, name.data(), length) || !ReadExact(*this, &reader, size, 4) ||
            !ReadExact(*this, &reader, time, 8))
            break;
        const int64_t entrySize = LittleEndian32(size);
        PakEntry& e = mEntries[UpperCase(name)];
        e = PakEntry{&archive, std::move(name), LittleEndian32(time), LittleEndian32(time + 4), offset, entrySize};
        // Moves on even when a repeated name replaced an entry, since the data follows the order
        // of the records. Sizes 100 and 50 put the entries at 0 and 100.
        offset = std::min(offset + entrySize, fileSize);
    }

    // Data starts after the end byte. No entry may reach past the mapped file,
    // whatever sizes the directory claims.
    const int64_t dataStart = reader.mPos;
    for (auto& [key, e] : mEntries) {
        if (e.mArchive != &archive)
            continue;
        // In a file of 1000 bytes with data from 200, an entry at offset 700 that claims 500 bytes
        // starts at 900 and is cut to 100.
        e.mStart = std::min(e.mStart + dataStart, fileSize);
        e.mSize = std::clamp<int64_t>(e.mSize, 0, fileSize - e.mStart);
    }
    return true;
}

int PakInterface::Reserved1(void*, void*)
{
    return 0;
}

void* PakInterface::Reserved2(void* first, int, PakFileHandle*)
{
    return first;
}

PakFileHandle* PakInterface::FOpen(const char* name, const char* mode)
{
    if (!name || !mode)
        return nullptr;
    if (IsReadMode(mode)) {
        auto it = mEntries.find(NormalizeName(name));
        if (it != mEntries.end()) {
            // Read out of the mapping, but a data file all the same.
            platform::CountFileOpenedForReading(name);
            // The handle points into the map, whose nodes do not move when later mounts insert
            // more.
            return new PakFileHandle{&it->second, 0, nullptr};
        }
    }
    FILE* f = platform::OpenFile(name, mode);
    if (!f)
        return nullptr;
    return new PakFileHandle{nullptr, 0, f};
}

int PakInterface::FClose(PakFileHandle* h)
{
    if (!h)
        return EOF;
    if (h->mFile)
        std::fclose(h->mFile);
    delete h;
    return 0;
}

int PakInterface::FSeek(PakFileHandle* h, long offset, int origin)
{
    if (!h)
        return -1;
    if (h->mFile)
        return std::fseek(h->mFile, offset, origin);
    // Wide enough that no sum below can overflow; the result is clamped anyway.
    constexpr int64_t kLimit = int64_t(1) << 62;
    const int64_t off = std::clamp<int64_t>(offset, -kLimit, kLimit);
    const int64_t size = h->mEntry->mSize;
    int64_t pos = h->mPos;
    switch (origin) {
    case 0: pos = off; break;
    case 1: pos += off; break;
    case 2: pos = size - off; break;
    default: break;
    }
    // A target outside the entry is not an error. Seeking to 500 in an entry of 300 bytes stops at
    // 300 and still returns 0.
    if (pos <= 0 || size <= 0)
        pos = 0;
    else if (pos > size)
        pos = size;
    h->mPos = pos;
    return 0;
}

long PakInterface::FTell(PakFileHandle* h)
{
    if (!h)
        return -1;
    if (h->mFile)
        return std::ftell(h->mFile);
    return static_cast<long>(h->mPos);
}

// Comparing count with avail / elemSize avoids a product that could overflow. With 10 bytes left,
// elements of 4 and a count of 3, the test 3 > 2 holds, so all 10 bytes are copied, the position
// moves by 10 and the result is 2.
std::size_t PakInterface::FRead(void* dest, std::size_t elemSize, std::size_t count, PakFileHandle* h)
{
    if (!h || !dest)
        return 0;
    if (h->mFile)
        return std::fread(dest, elemSize, count, h->mFile);
    if (elemSize == 0 || count == 0)
        return 0;
    const std::size_t avail = static_cast<std::size_t>(Remaining(h));
    // A trailing part of an element is copied and counted in the position,
    // but not in the result.
    const std::size_t bytes = count > avail / elemSize ? avail : elemSize * count;
    const uint8_t* src = EntryBytes(h) + h->mPos;
    uint8_t* out = static_cast<uint8_t*>(dest);
    for (std::size_t i = 0; i < bytes; ++i)
        out[i] = src[i] ^ kPakScrambleKey;
    h->mPos += static_cast<int64_t>(bytes);
    return bytes / elemSize;
}

// Made for text: carriage returns are dropped wherever they stand, so CR LF reads as LF, and
// binary data has to go through FRead. The value is an unsigned byte, so 0xFF is not mistaken for
// EOF.
int PakInterface::FGetC(PakFileHandle* h)
{
    if (!h)
        return EOF;
    if (h->mFile)
        return std::fgetc(h->mFile);
    const uint8_t* bytes = EntryBytes(h);
    while (h->mPos < h->mEntry->mSize) {
        uint8_t c = bytes[h->mPos++] ^ kPakScrambleKey;
        if (c != '\r')
            return c;
    }
    return EOF;
}

int PakInterface::UnGetC(int c, PakFileHandle* h)
{
    if (!h)
        return EOF;
    if (h->mFile)
        return std::ungetc(c, h->mFile);
    // The character is not kept: the entry's own byte is read again.
    if (h->mPos > 0)
        --h->mPos;
    return c;
}

char* PakInterface::FGetS(char* buffer, int length, PakFileHandle* h)
{
    if (!h || !buffer || length <= 0)
        return nullptr;
    if (h->mFile)
        return std::fgets(buffer, length, h->mFile);
    const uint8_t* bytes = EntryBytes(h);
    int stored = 0;
    while (stored < length - 1 && h->mPos < h->mEntry->mSize) {
        uint8_t c = bytes[h->mPos++] ^ kPakScrambleKey;
        if (c == '\r')
            continue;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (stored == 0 && h->mPos >= h->mEntry->mSize)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

int PakInterface::FEof(PakFileHandle* h)
{
    if (!h)
        return 1;
    if (h->mFile)
        return std::feof(h->mFile);
    // True as soon as the last byte is consumed, whereas feof on a disk file turns true only after
    // a read ran into the end.
    return h->mPos >= h->mEntry->mSize ? 1 : 0;
}

bool PakInterface::FindInPacks(PakFindRecord* search, platform::FindData* data)
{
    const std::string& pattern = search->mPattern;
    const std::size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string_view prefix = std::string_view(pattern).substr(0, star);
    const std::string_view suffix = std::string_view(pattern).substr(star + 1);

    auto it = mEntries.begin();
    if (search->mReportedAny) {
        it = mEntries.find(search->mLastKey);
        if (it == mEntries.end())
            return false;
        ++it;
    }
    for (; it != mEntries.end(); ++it) {
        const std::string_view key = it->first;
        if (!key.starts_with(prefix))
            continue;
        // The length test keeps prefix and suffix from sharing letters: AB*BC does not match ABC,
        // as 3 is less than 4.
        const bool match = suffix.empty() || suffix == ".*" ||
                           (key.size() >= prefix.size() + suffix.size() && key.ends_with(suffix));
        if (!match)
            continue;
        const PakEntry& e = it->second;
        const std::size_t sep = e.mName.rfind('\\');
        // Pack entries are always files, whatever folder they sit in.
        data->attributes = 0;
        data->name = sep == std::string::npos ? e.mName : e.mName.substr(sep + 1);
        data->lastWriteTime = static_cast<uint64_t>(e.mFileTimeHigh) << 32 | e.mFileTimeLow;
        data->sizeLow = static_cast<uint32_t>(e.mSize);
        search->mLastKey = it->first;
        search->mReportedAny = true;
        return true;
    }
    return false;
}

PakFindRecord* PakInterface::FindFirstFile(const char* pattern, platform::FindData* data)
{
    if (!pattern || !data)
        return kPakInvalidFindHandle;
    auto* search = new PakFindRecord;
    search->mPattern = NormalizeName(pattern);
    if (FindInPacks(search, data))
        return search;
    search->mFindHandle = platform::FindFirst(search->mPattern, *data);
    if (!search->mFindHandle) {
        delete search;
        return kPakInvalidFindHandle;
    }
    return search;
}

int PakInterface::FindNextFile(PakFindRecord* search, platform::FindData* data)
{
    if (!search || !data)
        return 0;
    // A disk handle means the pack entries are finished or had no match, so they are not searched
    // again. A file present in both places is reported by both parts.
    if (search->mFindHandle)
        return platform::FindNext(search->mFindHandle, *data) ? 1 : 0;
    if (FindInPacks(search, data))
        return 1;
    // Pack entries are done: the disk part starts.
    search->mFindHandle = platform::FindFirst(search->mPattern, *data);
    return search->mFindHandle ? 1 : 0;
}

int PakInterface::FindClose(PakFindRecord* search)
{
    if (!search)
        return 0;
    if (search->mFindHandle)
        platform::FindClose(search->mFindHandle);
    delete search;
    return 1;
}
