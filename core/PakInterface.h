// The pack-file layer: every data file is opened through one stdio-like object
// that reads names from the mounted pack files first (straight out of a
// read-only mapping) and from disk otherwise. Exactly one instance exists per
// process; it is made before main runs and published under a per-process name,
// where GetPakInterface finds it.
#pragma once

#include "platform/files/FindFile.h"
#include "platform/files/MemoryMap.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <string_view>

// Every byte of a pack file, header and directory included, is stored combined
// with this byte by exclusive or.
constexpr uint8_t kPakScrambleKey = 0xF7;
constexpr uint32_t kPakMagic = 0xBAC04AC0;
constexpr uint32_t kPakVersion = 0;

// One mounted pack: the read-only view of the whole file.
struct PakArchive {
    platform::MemoryMap mMap;
};

struct PakEntry {
    PakArchive* mArchive = nullptr;
    std::string mName;          // as stored in the pack, case kept
    uint32_t mFileTimeLow = 0;  // Windows FILETIME, low half first
    uint32_t mFileTimeHigh = 0;
    // Start of the data from the start of the pack file, and its size. Both are
    // kept within the mapped file, so no read through an entry leaves the view.
    int64_t mStart = 0;
    int64_t mSize = 0;
};

// The open-file record every open returns: a pack entry (no FILE) or a file on
// disk (no entry). Disk files opened before the instance exists use the same
// record, so a handle opened either way may be closed either way.
struct PakFileHandle {
    PakEntry* mEntry = nullptr;
    int64_t mPos = 0;           // read position within the entry
    FILE* mFile = nullptr;
};

// Search handle of the find operations.
struct PakFindRecord {
    platform::FindHandle* mFindHandle = nullptr; // null while pack entries are walked
    std::string mLastKey;       // key of the last pack entry reported
    bool mReportedAny = false;  // whether mLastKey is set (an empty key is a valid key)
    std::string mPattern;       // normalised
};

// What FindFirstFile answers when nothing matches.
inline PakFindRecord* const kPakInvalidFindHandle = nullptr;

// The abstract interface, in the order of its table of operations. It has no
// virtual destructor: the one instance is never destroyed through it.
class PakInterfaceBase {
public:
    virtual int Reserved1(void* a, void* b) = 0;
    virtual PakFileHandle* FOpen(const char* name, const char* mode) = 0;
    virtual int FClose(PakFileHandle* handle) = 0;
    virtual int FSeek(PakFileHandle* handle, long offset, int origin) = 0;
    virtual long FTell(PakFileHandle* handle) = 0;
    virtual std::size_t FRead(void* dest, std::size_t elemSize, std::size_t count, PakFileHandle* handle) = 0;
    virtual int FGetC(PakFileHandle* handle) = 0;
    virtual int UnGetC(int c, PakFileHandle* handle) = 0;
    virtual void* Reserved2(void* first, int second, PakFileHandle* third) = 0;
    virtual char* FGetS(char* buffer, int length, PakFileHandle* handle) = 0;
    virtual int FEof(PakFileHandle* handle) = 0;
    virtual PakFindRecord* FindFirstFile(const char* pattern, platform::FindData* data) = 0;
    virtual int FindNextFile(PakFindRecord* search, platform::FindData* data) = 0;
    virtual int FindClose(PakFindRecord* search) = 0;

protected:
    ~PakInterfaceBase() = default;
};

class PakInterface final : public PakInterfaceBase {
public:
    // Publishes this instance when no instance is published yet.
    PakInterface();
    ~PakInterface();
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Mounts a pack file; its entries replace those of the same name from
    // packs mounted earlier. True when the pack was mounted.
    bool AddPakFile(const std::string& path);

    int Reserved1(void* a, void* b) override;
    PakFileHandle* FOpen(const char* name, const char* mode) override;
    int FClose(PakFileHandle* handle) override;
    int FSeek(PakFileHandle* handle, long offset, int origin) override;
    long FTell(PakFileHandle* handle) override;
    std::size_t FRead(void* dest, std::size_t elemSize, std::size_t count, PakFileHandle* handle) override;
    int FGetC(PakFileHandle* handle) override;
    int UnGetC(int c, PakFileHandle* handle) override;
    void* Reserved2(void* first, int second, PakFileHandle* third) override;
    char* FGetS(char* buffer, int length, PakFileHandle* handle) override;
    int FEof(PakFileHandle* handle) override;
    PakFindRecord* FindFirstFile(const char* pattern, platform::FindData* data) override;
    int FindNextFile(PakFindRecord* search, platform::FindData* data) override;
    int FindClose(PakFindRecord* search) override;

    // The key a name is looked up under: separators made one '\', ".." after a
    // separator applied, letters upper-cased; a name inside the current folder
    // given with its full path becomes relative.
    static std::string NormalizeName(std::string_view name);

    // Mounted packs in mount order, and every entry by key (the name upper-cased),
    // in byte order.
    std::list<PakArchive> mArchives;
    std::map<std::string, PakEntry> mEntries;

private:
    bool FindInPacks(PakFindRecord* search, platform::FindData* data);
};

// The published instance, or null before it exists.
PakInterfaceBase* GetPakInterface();

// The one instance, made by a static initialiser.
extern PakInterface* gPakInterface;
