// Storages: folder-like containers of files and nested sub-storages, kept in a
// disk folder (FileStg_t) or in memory (MemStg_t), behind one interface.
// Every failure throws errStg_e. The library has no locks: one thread at a time.
#pragma once

#include "core/storage/StgError.h"

#include <cstdint>
#include <string>
#include <vector>

class Stg_t;
class PackFile_t;
class MemFileBuffer_t;
namespace platform {
struct FileHandle;
}

// Path components in order, as SplitStgPath gives them.
using StgPathList = std::vector<std::string>;
// Names as ListFiles appends them.
using StgNameList = std::vector<std::string>;

// An open file of a storage, or a free-standing memory file (no storage).
class FileDescr_t {
public:
    enum Kind { kPlain = 0, kPacked = 1 };

    FileDescr_t() = default;
    FileDescr_t(const FileDescr_t&) = delete;
    FileDescr_t& operator=(const FileDescr_t&) = delete;
    // Frees whatever body is still attached (a closed file has none).
    virtual ~FileDescr_t();

    // Through the storage when there is one, else on the memory buffer.
    void Read(uint8_t* dst, uint32_t length, uint32_t* outLength);
    void Seek(int origin, int offset, int* outPosition);
    uint32_t GetSize();
    // Through the storage's CloseFile (a folder storage deletes this object);
    // a free-standing memory file frees its buffer and stays allocated.
    void Close();

    Stg_t* mStorage = nullptr;  // the storage OpenFile was called on
    std::string mName;          // last component of the normalised path
    bool mWritable = false;
    int mKind = kPlain;
    // The body: one of these, by storage and kind.
    platform::FileHandle* mHandle = nullptr;
    PackFile_t* mPack = nullptr;
    MemFileBuffer_t* mMem = nullptr;
};

class Stg_t {
public:
    Stg_t(Stg_t* parent, const std::string& name, bool packed);
    Stg_t(const Stg_t&) = delete;
    Stg_t& operator=(const Stg_t&) = delete;

    // The operations, in their fixed order.
    virtual ~Stg_t();
    virtual void Reserved();
    // Descends one component at a time; null or empty gives this storage.
    virtual Stg_t* OpenSubStorage(const StgPathList* components, int create) = 0;
    // Unlinks the first open sub-storage named exactly so (not deleted).
    virtual void RemoveSubStorage(const std::string& name);
    virtual FileDescr_t* OpenFile(const std::string& path, int write) = 0;
    virtual void CloseFile(FileDescr_t*& handle) = 0;
    virtual void ReadFile(FileDescr_t*& handle, uint8_t* dst, uint32_t length, uint32_t* outLength) = 0;
    virtual void WriteFile(FileDescr_t*& handle, const uint8_t* src, uint32_t length, uint32_t* outLength) = 0;
    // origin 0 from the start, 1 from the position, 2 from the end.
    virtual int SeekFile(FileDescr_t*& handle, int origin, int offset, int* outPosition) = 0;
    virtual uint32_t FileSize(FileDescr_t*& handle) = 0;
    virtual bool FilePresent(const std::string& path) = 0;
    virtual bool DirPresent(const std::string& path) = 0;
    virtual void CreateDir(const std::string& path) = 0;
    virtual void DeleteDir(const std::string& path) = 0;
    virtual void DeleteTree() = 0;
    virtual void DeleteFile(const std::string& path) = 0;
    // Appends the lower-cased names of matching files and/or sub-storages.
    virtual void ListFiles(const std::string& mask, bool files, bool dirs, StgNameList& out) = 0;
    virtual Stg_t* OpenStoragePath(const char* path, bool packed) = 0;
    virtual void Release() = 0;
    virtual Stg_t* CreateStoragePath(const char* path, bool packed) = 0;
    virtual void CopyFileTo(Stg_t* dest, const std::string& destName, const std::string& srcName);
    virtual void CopyTo(Stg_t* dest, const char* skipName);
    virtual void CopyNoOverwrite(Stg_t* dest);
    virtual bool IsMemory() const = 0;

    bool IsPacked() const { return mPacked; }
    void SetPacked(bool packed) { mPacked = packed; }
    Stg_t* GetParent() const { return mParent; }
    const std::string& GetFullPath() const { return mFullPath; }
    const std::string& GetName() const { return mName; }
    int GetRefCount() const { return mRefCount; }
    const std::vector<Stg_t*>& GetSubStorages() const { return mSubStorages; }

protected:
    // The sub-storage named exactly so in the open list, or null.
    Stg_t* FindSubStorage(const std::string& name) const;
    // Unlinks a sub-storage after its folder was deleted; it is kept aside
    // (mDropped) for whoever still holds it until this storage goes away.
    void DropSubStorage(const std::string& name);
    void DropAllSubStorages();
    static void Detach(Stg_t* stg);
    // The storage name errors carry: the full path of a folder storage, the
    // own name of a memory storage.
    const std::string& ErrorName() const;

    bool mPacked;
    Stg_t* mParent;
    std::vector<Stg_t*> mSubStorages;
    std::string mFullPath;
    std::string mName;
    int mRefCount = 0;
    std::vector<Stg_t*> mDropped;

    friend Stg_t* OpenStorage(const char* path, bool packed);
};

// A registered top-level folder storage for the path (counted once more), a new
// folder storage (folders created as needed; null when that fails), or, for a
// null or empty path, a new unregistered memory storage named "Mem".
Stg_t* OpenStorage(const char* path, bool packed);
// As OpenStorage, but an empty string gives null.
Stg_t* OpenStorageStr(const std::string& path, bool packed);
// The registered top-level folder storage whose full path equals the
// normalised path ignoring case, or null.
Stg_t* StgFindOpen(const std::string& normalisedPath);
// Takes a storage out of the registry (its Release does this at count 0).
void StgRegistryRemove(Stg_t* stg);

// Handle operations that also serve free-standing memory files.
void StgReadFile(FileDescr_t*& handle, uint8_t* dst, uint32_t length, uint32_t* outLength);
uint32_t StgFileSize(FileDescr_t*& handle);
// Same object, or two folder storages with equal full paths ignoring case.
bool SameStorage(const Stg_t* a, const Stg_t* b);

// Path helpers. Storage paths use '\' (either separator is accepted on input).
// '/' becomes '\', everything is lower-cased, one trailing '\' is dropped.
std::string NormalizeStgPath(const std::string& path);
// Splits a normalised path at every '\' (a leading '\' stays on the first
// component; an empty path gives no components). With lastOut the last
// component goes there instead of into the list.
StgPathList SplitStgPath(const std::string& path, std::string* lastOut);
// base + "\" + component; a component alone when base is empty (relative to
// the current folder, or rooted when it starts with '\').
std::string JoinStgPath(const std::string& base, const std::string& component);
// Moves location one folder down into component, creating the folder when
// asked. A component holding ':' is a drive, entered as component + "\" and
// never created; an empty component cannot be entered. The current folder of
// the process is never changed: location carries the walk.
bool EnterDirectory(std::string& location, const std::string& component, bool create);
// Walks from root (the current folder when empty) through every component.
bool EnterPath(const std::string& root, const StgPathList& components, bool create);
// Appends the lower-cased names of the disk entries matching the pattern.
void ListDirectory(const std::string& pattern, bool files, bool dirs, StgNameList& out);
// Lower-cases when asked, then drops every '?' before a '*', every '*' before
// a '?' or '*', and every '@' before another '@'.
std::string NormalizeMask(const std::string& mask, bool lower);
// '#' one digit, '?' one character, '*' any run, others exactly.
bool MatchMask(const std::string& name, const std::string& mask);
bool IsOutsideSvn(const std::string& path);
// 1 for ".cdf" anywhere in the path, else 2 for ".cda", else 0.
int PackedKindOfName(const std::string& path);
// ASCII lower-casing in place.
// Names of a storage compare ignoring ASCII case.
bool EqualsNoCase(const std::string& a, const std::string& b);
void LowerString(std::string& s);
