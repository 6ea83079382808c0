/*
 * Keeps a tree of named files and folders in memory. For file calls a path is normalized and
 * split, Descend walks the folder part starting at the storage that was called, and the last
 * component is looked up without regard to case among the files of the folder reached. A
 * descriptor stays in that folder's list until the file is deleted or the storage destroyed, so
 * closing and reopening only toggle a flag on its buffer. The bytes and the single position live
 * in MemFileBuffer_t, hence one opener at a time. Storage calls report failure by throwing
 * errStg_e, while a buffer just ignores calls it cannot serve.
 */
#include "core/storage/MemStg.h"

#include "core/StringUtil.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr uint64_t kMaxU32 = std::numeric_limits<uint32_t>::max();

// Doubles from start until needed fits; never beyond what 32 bits can count.
uint32_t GrowCapacity(uint32_t start, uint32_t needed)
{
    // Counts in 64 bits because a 32-bit capacity would wrap to 0 past 2147483648 and the loop
    // would never end. From 1, a need of 5 gives 1, 2, 4, 8; a need of 2147483649 doubles to
    // 4294967296 and is cut to 4294967295. A start of 0 must become 1, as doubling 0 gets nowhere.
    uint64_t capacity = start ? start : 1;
    while (capacity < needed)
        capacity *= 2;
    return static_cast<uint32_t>(std::min(capacity, kMaxU32));
}

} // namespace

// ---------------------------------------------------------------------------
// MemFileBuffer_t

MemFileBuffer_t::~MemFileBuffer_t()
{
    if (mOwnsData)
        delete[] mData;
}

void MemFileBuffer_t::Init(const uint8_t* data, uint32_t size, bool copy)
{
    if (mOwnsData)
        delete[] mData;
    if (copy) {
        // Even a size of 0 gets a one-byte block, so a new empty file already owns its data and
        // can be written. With null data the block keeps its size but its bytes are left unset.
        mCapacity = GrowCapacity(1, size);
        mData = new uint8_t[mCapacity];
        if (data && size)
            std::memcpy(mData, data, size);
        mOwnsData = true;
    } else {
        mData = const_cast<uint8_t*>(data); // borrowed: never written or freed
        mCapacity = 0;
        mOwnsData = false;
    }
    mSize = size;
    mPosition = 0;
    mOpen = true;
}

void MemFileBuffer_t::Read(uint8_t* dst, uint32_t length, uint32_t* outLength)
{
    if (!mOpen)
        return;
    // Seek and Write leave the position at or below the size, so this subtraction cannot wrap. At
    // the end the count is 0, which is how a caller recognises the end of the file.
    uint32_t count = std::min(length, mSize - mPosition);
    if (count)
        std::memcpy(dst, mData + mPosition, count);
    mPosition += count;
    if (outLength)
        *outLength = count;
}

void MemFileBuffer_t::Seek(int origin, int offset, int* outPosition)
{
    if (!mOpen)
        return;
    // Unsigned arithmetic lets negative offsets work: with size 10, origin 2 and offset -3 give 7.
    // A move to before the start wraps to a huge number, so position 4 with offset -6 becomes
    // 4294967294, fails the size test below and ends at 0, like a target past the end.
    uint32_t target;
    switch (origin) {
    case 0: target = static_cast<uint32_t>(offset); break;
    case 1: target = mPosition + static_cast<uint32_t>(offset); break;
    case 2: target = mSize + static_cast<uint32_t>(offset); break;
    default: target = mPosition; break;
    }
    mPosition = target > mSize ? 0 : target;
    if (outPosition)
        *outPosition = static_cast<int>(mPosition);
}

void MemFileBuffer_t::Reserve(uint32_t needed)
{
    if (mCapacity < needed) {
        uint32_t capacity = GrowCapacity(mCapacity, needed);
        auto* block = new uint8_t[capacity];
        // Only the old size is carried over, so this must run before mSize changes. Bytes between
        // the old size and needed stay unset until the caller fills them.
        if (mSize)
            std::memcpy(block, mData, mSize);
        delete[] mData;
        mData = block;
        mCapacity = capacity;
    }
    mSize = needed;
}

void MemFileBuffer_t::Write(const uint8_t* src, uint32_t length, uint32_t* outLength)
{
    // A refused write leaves outLength untouched, so a caller that tests it must set it
    // beforehand.
    if (!mOpen || !mOwnsData)
        return;
    uint64_t end = uint64_t(mPosition) + length;
    if (end > kMaxU32) {
        // A file cannot grow beyond what its 32-bit size counts: nothing is written.
        if (outLength)
            *outLength = 0;
        return;
    }
    // This sets the size even when it shrinks: writing 2 bytes at position 3 of a 10-byte file
    // leaves 5 bytes, and a write of length 0 there cuts it to 3. Overwriting the middle of a file
    // therefore drops its tail.
    Reserve(static_cast<uint32_t>(end));
    if (length)
        std::memcpy(mData + mPosition, src, length);
    mPosition += length;
    if (outLength)
        *outLength = length;
}

FileDescr_t* NewMemFileDescr(const uint8_t* data, uint32_t size, bool copy)
{
    auto* file = new FileDescr_t;
    file->mMem = new MemFileBuffer_t;
    file->mMem->Init(data, size, copy);
    return file;
}

// ---------------------------------------------------------------------------
// MemStg_t

MemStg_t::MemStg_t(Stg_t* parent, const std::string& name)
    : Stg_t(parent, name, false)
{
}

MemStg_t::~MemStg_t()
{
    // Sub-storages outlive their parent for whoever holds them; each is then
    // a top-level storage that its own Release deletes.
    for (Stg_t* sub : mSubStorages)
        Detach(sub);
    for (Stg_t* sub : mDropped)
        Detach(sub);
    for (FileDescr_t* file : mFiles)
        delete file; // frees the buffer and its data
    // The parent holds a plain pointer to this storage and has to forget it before the memory
    // goes.
    if (mParent)
        mParent->RemoveSubStorage(mName);
}

void MemStg_t::Fail(int code, const std::string& fileName) const
{
    throw errStg_e(mName, fileName, code, errStg_e::kModeNone);
}

void MemStg_t::Reserved()
{
}

// Walks one component per call and returns the storage at the end of the list; an empty list gives
// this storage itself. Only a create of exactly 1 adds missing folders, any other value throws
// kInvalidDirectory naming the component that was not found.
MemStg_t* MemStg_t::Descend(const StgPathList& components, std::size_t index, int create)
{
    if (index == components.size())
        return this;
    const std::string& component = components[index];
    Stg_t* sub = FindSubStorage(component);
    if (!sub) {
        if (create != 1)
            Fail(errStg_e::kInvalidDirectory, component);
        sub = new MemStg_t(this, component);
        mSubStorages.push_back(sub);
    }
    // The cast is unchecked: it relies on sub-storages of a memory storage being MemStg_t, as
    // those made above are.
    return static_cast<MemStg_t*>(sub)->Descend(components, index + 1, create);
}

Stg_t* MemStg_t::OpenSubStorage(const StgPathList* components, int create)
{
    if (!components)
        return this;
    return Descend(*components, 0, create);
}

FileDescr_t* MemStg_t::OpenFile(const std::string& path, int write)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, "");
    std::string last;
    StgPathList folders = SplitStgPath(NormalizeStgPath(path), &last);
    if (last.empty())
        Fail(errStg_e::kInvalidArgument, path);
    // The write flag doubles as the create argument. With 1, missing folders are made on the way;
    // another nonzero value still creates a missing file below, but only in a folder that exists.
    MemStg_t* folder = Descend(folders, 0, write);

    for (FileDescr_t* file : folder->mFiles) {
        if (!EqualsNoCase(file->mName, last))
            continue;
        if (file->mMem->IsOpen())
            Fail(errStg_e::kOpenFile, path);
        // Reopening for writing does not empty the file. The old bytes stay readable from position
        // 0 until the first write sets a new size.
        file->mMem->SetOpen(true);
        file->mMem->Rewind();
        return file;
    }
    if (!write)
        Fail(errStg_e::kOpenFile, path);
    FileDescr_t* file = NewMemFileDescr(nullptr, 0, true);
    file->mName = last;
    file->mWritable = true;
    // The descriptor is owned by the folder it lies in, which may be several levels below the
    // storage that was asked to open it.
    file->mStorage = folder;
    folder->mFiles.push_back(file);
    return file;
}

// The descriptor and its contents stay in the folder's list for the next OpenFile. The caller's
// pointer is not cleared and must not be deleted by the caller.
void MemStg_t::CloseFile(FileDescr_t*& handle)
{
    if (!handle || !handle->mMem)
        Fail(errStg_e::kInvalidArgument, "");
    handle->mMem->SetOpen(false);
}

void MemStg_t::ReadFile(FileDescr_t*& handle, uint8_t* dst, uint32_t length, uint32_t* outLength)
{
    if (!handle || !handle->mMem)
        Fail(errStg_e::kInvalidArgument, "");
    handle->mMem->Read(dst, length, outLength);
}

void MemStg_t::WriteFile(FileDescr_t*& handle, const uint8_t* src, uint32_t length, uint32_t* outLength)
{
    if (!handle || !handle->mMem)
        Fail(errStg_e::kInvalidArgument, "");
    if (!handle->mWritable)
        Fail(errStg_e::kInvalidFileMode, "");
    handle->mMem->Write(src, length, outLength);
}

int MemStg_t::SeekFile(FileDescr_t*& handle, int origin, int offset, int* outPosition)
{
    if (!handle || !handle->mMem)
        Fail(errStg_e::kInvalidArgument, "");
    handle->mMem->Seek(origin, offset, outPosition);
    // Read back from the buffer rather than through outPosition, which may be null and is not set
    // when the buffer is closed.
    return static_cast<int>(handle->mMem->Position());
}

uint32_t MemStg_t::FileSize(FileDescr_t*& handle)
{
    if (!handle || !handle->mMem)
        Fail(errStg_e::kInvalidArgument, "");
    return handle->mMem->Size();
}

bool MemStg_t::FilePresent(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, "");
    std::string last;
    StgPathList folders = SplitStgPath(NormalizeStgPath(path), &last);
    if (last.empty())
        Fail(errStg_e::kInvalidArgument, path);
    MemStg_t* folder;
    // A missing folder on the way means the file is absent, so the exception from Descend becomes
    // false. The argument checks above stay outside the try and still throw.
    try {
        folder = Descend(folders, 0, 0);
    } catch (const errStg_e&) {
        return false;
    }
    return std::any_of(folder->mFiles.begin(), folder->mFiles.end(),
                       [&](const FileDescr_t* f) { return EqualsNoCase(f->mName, last); });
}

bool MemStg_t::DirPresent(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, "");
    try {
        Descend(SplitStgPath(NormalizeStgPath(path), nullptr), 0, 0);
    } catch (const errStg_e&) {
        return false;
    }
    return true;
}

void MemStg_t::CreateDir(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, "");
    if (DirPresent(path))
        return;
    if (!Descend(SplitStgPath(NormalizeStgPath(path), nullptr), 0, 1))
        Fail(errStg_e::kCreateStorage, path);
}

void MemStg_t::DeleteDir(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, path);
    std::string last;
    StgPathList folders = SplitStgPath(NormalizeStgPath(path), &last);
    MemStg_t* folder = Descend(folders, 0, 0);
    folder->DropSubStorage(last);
}

void MemStg_t::DeleteTree()
{
}

void MemStg_t::DeleteFile(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, "");
    std::string last;
    StgPathList folders = SplitStgPath(NormalizeStgPath(path), &last);
    if (last.empty())
        Fail(errStg_e::kInvalidArgument, path);
    MemStg_t* folder = Descend(folders, 0, 0);
    auto& files = folder->mFiles;
    auto it = std::find_if(files.begin(), files.end(),
                           [&](const FileDescr_t* f) { return EqualsNoCase(f->mName, last); });
    // A file that is already gone counts as deleted, whereas a missing folder has made Descend
    // throw. The delete below happens even if the file is open, so no handle to it may be used
    // afterwards.
    if (it == files.end())
        return;
    FileDescr_t* file = *it;
    files.erase(it);
    delete file; // closes: frees the buffer and its data
}

void MemStg_t::ListFiles(const std::string& mask, bool files, bool dirs, StgNameList& out)
{
    std::string last;
    StgPathList folders = SplitStgPath(NormalizeStgPath(mask), &last);
    // Only the last component acts as a mask; the folders before it are taken literally and must
    // exist.
    MemStg_t* folder = Descend(folders, 0, 0);
    ListMemStorage(folder->mSubStorages, folder->mFiles, last, files, dirs, out);
}

Stg_t* MemStg_t::OpenStoragePath(const char* path, bool /*packed: memory files are never packed*/)
{
    if (!path || !*path)
        Fail(errStg_e::kInvalidArgument, "");
    return Descend(SplitStgPath(NormalizeStgPath(path), nullptr), 0, 0);
}

void MemStg_t::Release()
{
    if (mParent)
        return; // a sub-storage belongs to its parent
    // A top-level storage must have been allocated with new, and the caller's pointer is dead
    // after this call.
    delete this;
}

Stg_t* MemStg_t::CreateStoragePath(const char* path, bool /*packed*/)
{
    if (!path || !*path)
        Fail(errStg_e::kInvalidArgument, "");
    return Descend(SplitStgPath(NormalizeStgPath(path), nullptr), 0, 1);
}

bool MemStg_t::IsMemory() const
{
    return true;
}

void ListMemStorage(const std::vector<Stg_t*>& subStorages, const std::vector<FileDescr_t*>& files,
                    const std::string& mask, bool wantFiles, bool wantDirs, StgNameList& out)
{
    // By the usual convention "*.*" means every name, with or without a dot, so it is replaced by
    // "*" before matching.
    std::string m = mask == "*.*" ? std::string("*") : NormalizeMask(mask, true);
    auto add = [&](const std::string& name) {
        if (!MatchMask(name, m))
            return;
        std::string lower = name;
        LowerString(lower);
        out.push_back(std::move(lower));
    };
    if (wantDirs)
        for (const Stg_t* sub : subStorages)
            add(sub->GetName());
    if (wantFiles)
        for (const FileDescr_t* file : files)
            add(file->mName);
}
