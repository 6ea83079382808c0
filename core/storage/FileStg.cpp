/*
 * Implements a storage over a folder on disk. Folders that have been opened form a tree of
 * FileStg_t nodes owned by their parents, and Descend walks this tree and extends it for the
 * methods that open files or storages. The presence, listing and file deletion methods build a
 * disk path directly instead. An open file is a FileDescr_t with either a plain handle or a
 * PackFile_t, and the read, write, seek, size and close methods branch on mPack. Failures are
 * thrown as errStg_e through Fail.
 */
#include "core/storage/FileStg.h"

#include "core/storage/PackFile.h"
#include "platform/files/FileHandle.h"

namespace {

StgRetryPrompt gRetryPrompt = nullptr;

// Without a prompt the answer is no, so the delete loops below give up after one failed round
// instead of spinning.
bool AskRetry(const std::string& text, const char* caption)
{
    return gRetryPrompt && gRetryPrompt(text, caption);
}

// Deletes a file, clearing its read-only attribute when that is in the way;
// asks before giving up. False when the file stays.
bool DeleteFileLoop(const std::string& diskPath)
{
    for (;;) {
        if (platform::RemoveFile(diskPath))
            return true;
        uint32_t attrs = platform::GetAttributes(diskPath);
        // With no attributes to read there is nothing to clear, so the loop gives up here without
        // asking.
        if (attrs == platform::kFileAttrInvalid)
            return false;
        platform::SetAttributes(diskPath, attrs & ~platform::kFileAttrReadOnly);
        if (platform::RemoveFile(diskPath))
            return true;
        if (!AskRetry(diskPath, "Cannot delete file"))
            return false;
    }
}

// Removes an empty folder; asks before giving up. False when it stays.
bool RemoveFolderLoop(const std::string& diskPath)
{
    while (!platform::RemoveFolder(diskPath))
        if (!AskRetry(diskPath, "Cannot delete Directory"))
            return false;
    return true;
}

} // namespace

// Gives back the prompt it replaces, so a caller can restore it later; null turns asking off.
StgRetryPrompt SetStgRetryPrompt(StgRetryPrompt prompt)
{
    StgRetryPrompt old = gRetryPrompt;
    gRetryPrompt = prompt;
    return old;
}

FileStg_t::FileStg_t(Stg_t* parent, const std::string& name, bool packed)
    : Stg_t(parent, name, packed)
{
}

FileStg_t::~FileStg_t()
{
    // Detach comes before delete because a sub-storage that still has mParent calls
    // RemoveSubStorage on it from its destructor, while the parent's list is being walked here.
    for (Stg_t* sub : mSubStorages) {
        Detach(sub);
        delete sub;
    }
    // Sub-storages whose folders were deleted were kept for their holders
    // until now; they go with their parent like the others.
    for (Stg_t* sub : mDropped) {
        Detach(sub);
        delete sub;
    }
    if (mParent)
        mParent->RemoveSubStorage(mName);
}

// Does not return. Callers rely on that: they use a handle right after testing it for null and
// calling this.
void FileStg_t::Fail(int code, int mode, const std::string& fileName) const
{
    throw errStg_e(mFullPath, fileName, code, mode);
}

std::string FileStg_t::DiskName(const std::string& relative) const
{
    return mFullPath + "\\" + relative;
}

void FileStg_t::Reserved()
{
}

// Each node handles one component and passes the rest to the node it found or made. For the
// components a and b, this node supplies a, a supplies b, and b receives index 2 and returns
// itself.
FileStg_t* FileStg_t::Descend(const StgPathList& components, std::size_t index, int create)
{
    if (index == components.size())
        return this;
    const std::string& component = components[index];
    Stg_t* sub = FindSubStorage(component);
    if (!sub) {
        std::string location = mFullPath;
        // Missing folders are made only when create is exactly 1. On failure this throws before a
        // node is added, though nodes for the components before it stay in the tree.
        if (!EnterDirectory(location, component, create == 1))
            Fail(errStg_e::kInvalidDirectory, errStg_e::kModeNone, component);
        // The new node takes over this storage's packed setting. Nodes added here are FileStg_t
        // objects, which the cast below relies on.
        sub = new FileStg_t(this, component, mPacked);
        mSubStorages.push_back(sub);
    }
    return static_cast<FileStg_t*>(sub)->Descend(components, index + 1, create);
}

Stg_t* FileStg_t::OpenSubStorage(const StgPathList* components, int create)
{
    if (!components)
        return this;
    return Descend(*components, 0, create);
}

FileDescr_t* FileStg_t::OpenFile(const std::string& path, int write)
{
    int mode = write ? errStg_e::kModeOpenFileWrite : errStg_e::kModeOpenFileRead;
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, mode, "");
    std::string last;
    StgPathList folders = SplitStgPath(NormalizeStgPath(path), &last);
    if (last.empty())
        Fail(errStg_e::kInvalidArgument, mode, path);
    // The write flag doubles as the create flag, so opening a file for writing with 1 also makes
    // the folders on its path.
    FileStg_t* folder = Descend(folders, 0, write);
    std::string diskPath = folder->DiskName(last);

    int kind = PackedKindOfName(diskPath);
    // Checked before the open so that a refused write leaves an existing file whole.
    if (kind == 2 && write)
        Fail(errStg_e::kNotRealized, errStg_e::kModeNone, path);

    platform::FileHandle* handle = nullptr;
    if (write) {
        handle = platform::FileOpenWrite(diskPath);
        if (!handle) {
            // The read-only attribute may be what blocks the write. If the file exists the
            // attribute is cleared and the open tried once more, without asking anyone.
            uint32_t attrs = platform::GetAttributes(diskPath);
            if (attrs != platform::kFileAttrInvalid) {
                platform::SetAttributes(diskPath, attrs & ~platform::kFileAttrReadOnly);
                handle = platform::FileOpenWrite(diskPath);
            }
        }
    } else {
        handle = platform::FileOpenRead(diskPath);
    }
    if (!handle)
        Fail(errStg_e::kInvalidArgument, mode, path);
    // Only a read gets this far with kind 2. As the open came first, a file that cannot be opened
    // reports kInvalidArgument and one that can reports kNotRealized.
    if (kind == 2) {
        platform::FileClose(handle);
        Fail(errStg_e::kNotRealized, errStg_e::kModeNone, path);
    }

    auto* file = new FileDescr_t;
    file->mStorage = this;
    file->mName = last;
    file->mWritable = write != 0;
    // Either the file's name or this storage's own setting selects packing; the setting of the
    // folder reached by Descend is not consulted.
    if (kind == 1 || mPacked) {
        file->mPack = new PackFile_t(handle, write == 1);
        file->mKind = FileDescr_t::kPacked;
    } else {
        file->mHandle = handle;
        file->mKind = FileDescr_t::kPlain;
    }
    return file;
}

void FileStg_t::CloseFile(FileDescr_t*& handle)
{
    if (!handle)
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeCloseFile, "");
    FileDescr_t* file = handle;
    handle = nullptr; // the descriptor is gone after this call, whatever happens
    bool writeFailed = false;
    if (file->mPack) {
        // Closing a packed file is what writes it; its failure must be seen.
        writeFailed = !file->mPack->Close() && file->mPack->IsWriteMode();
        delete file->mPack;
        file->mPack = nullptr;
    }
    // Closing a plain file written here is what puts it in place of the old
    // one; a failure leaves the old file whole and must be seen as well.
    if (!platform::FileClose(file->mHandle) && file->mWritable)
        writeFailed = true;
    file->mHandle = nullptr;
    // The name is copied before the descriptor is deleted because the error needs it. Throwing
    // comes last, when everything has been released.
    std::string name = file->mName;
    delete file;
    if (writeFailed)
        Fail(errStg_e::kWrite, errStg_e::kModeNone, name);
}

// Getting fewer bytes than asked is not an error by itself, so a caller that needs the full length
// has to compare outLength with it.
void FileStg_t::ReadFile(FileDescr_t*& handle, uint8_t* dst, uint32_t length, uint32_t* outLength)
{
    if (!handle)
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeReadFile, "");
    uint32_t count = 0;
    bool ok;
    if (handle->mPack)
        ok = handle->mPack->Read(dst, length, &count) != -1;
    else
        ok = platform::FileRead(handle->mHandle, dst, length, &count);
    if (!ok)
        Fail(errStg_e::kRead, errStg_e::kModeNone, handle->mName);
    if (outLength)
        *outLength = count;
}

void FileStg_t::WriteFile(FileDescr_t*& handle, const uint8_t* src, uint32_t length, uint32_t* outLength)
{
    if (!handle)
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeWriteFile, "");
    // Tested before any write is tried, so a descriptor opened for reading reports
    // kInvalidFileMode and not kWrite.
    if (!handle->mWritable)
        Fail(errStg_e::kInvalidFileMode, errStg_e::kModeNone, "");
    uint32_t count = 0;
    bool ok;
    if (handle->mPack)
        ok = handle->mPack->Write(src, length, &count) != -1;
    else
        ok = platform::FileWrite(handle->mHandle, src, length, &count);
    if (!ok)
        Fail(errStg_e::kWrite, errStg_e::kModeNone, handle->mName);
    if (outLength)
        *outLength = count;
}

int FileStg_t::SeekFile(FileDescr_t*& handle, int origin, int offset, int* outPosition)
{
    if (!handle)
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeSeek, "");
    int position = 0;
    if (handle->mPack) {
        if (handle->mPack->Seek(origin, offset, &position) == -1)
            Fail(errStg_e::kSeek, errStg_e::kModeNone, handle->mName);
    } else {
        // 1 means from the current position, 2 from the end, and any other value from the
        // beginning. A packed file is given the number unchanged.
        platform::FileOrigin from = origin == 1 ? platform::kFileCurrent
                                  : origin == 2 ? platform::kFileEnd
                                                : platform::kFileBegin;
        uint32_t pos = platform::FileSeek(handle->mHandle, offset, from);
        if (pos == platform::kFileSeekFailed)
            Fail(errStg_e::kSeek, errStg_e::kModeNone, handle->mName);
        position = static_cast<int>(pos);
    }
    if (outPosition)
        *outPosition = position;
    return position;
}

uint32_t FileStg_t::FileSize(FileDescr_t*& handle)
{
    if (!handle)
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeSize, "");
    // A packed file reports its unpacked size, not the space it takes on disk.
    if (handle->mPack)
        return handle->mPack->UnpackedSize();
    uint32_t size = platform::FileSize(handle->mHandle);
    if (size == platform::kFileSizeFailed)
        Fail(errStg_e::kFileSize, errStg_e::kModeNone, handle->mName);
    return size;
}

bool FileStg_t::FilePresent(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeTestFilePresent, "");
    // Presence is tested by opening the file, so one that exists but cannot be opened for reading
    // counts as absent. No storage nodes are made on the way.
    platform::FileHandle* file = platform::FileOpenRead(DiskName(NormalizeStgPath(path)));
    if (!file)
        return false;
    platform::FileClose(file);
    return true;
}

bool FileStg_t::DirPresent(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeTestDirPresent, "");
    std::string folder = DiskName(NormalizeStgPath(path));
    // The attributes are asked for without a trailing backslash, so a path given as a folder name
    // plus a backslash is looked up by the bare name.
    if (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    uint32_t attrs = platform::GetAttributes(folder);
    return attrs != platform::kFileAttrInvalid && (attrs & platform::kFileAttrDirectory);
}

void FileStg_t::CreateDir(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeCreateDir, "");
    // A folder that is already there counts as success and is left as it is.
    if (DirPresent(path))
        return;
    if (!EnterPath(mFullPath, SplitStgPath(NormalizeStgPath(path), nullptr), true))
        Fail(errStg_e::kInvalidDirectory, errStg_e::kModeNone, path);
}

void FileStg_t::DeleteDir(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeDeleteDir, path);
    std::string folder = NormalizeStgPath(DiskName(path));
    // A folder refused by this test is left in place without an error, so a normal return does not
    // prove that it is gone.
    if (!IsOutsideSvn(folder))
        return;
    // Comes before the removal, so the sub-storage is dropped even when the removal then fails and
    // throws.
    DropSubStorage(path);
    if (!RemoveFolderLoop(folder))
        Fail(errStg_e::kInvalidDirectory, errStg_e::kModeNone, path);
}

// Empties the folder but leaves the folder itself. Files go first, then each subfolder is emptied
// by a recursive call before it is removed, because only an empty folder can be removed. An error
// stops the work midway, with what was deleted so far gone.
void FileStg_t::DeleteTree()
{
    std::string pattern = NormalizeStgPath(DiskName("*.*"));
    if (!IsOutsideSvn(pattern))
        return;

    StgNameList files;
    ListDirectory(pattern, true, false, files);
    for (const std::string& name : files) {
        std::string diskPath = DiskName(name);
        if (!DeleteFileLoop(diskPath))
            Fail(errStg_e::kDeleting, errStg_e::kModeNone, diskPath);
    }

    StgNameList dirs;
    ListDirectory(pattern, false, true, dirs);
    for (const std::string& name : dirs) {
        Stg_t* sub = OpenStoragePath(name.c_str(), false);
        sub->DeleteTree();
        // Has no effect on a storage with a parent; the node stays in the tree until the
        // sub-storages are dropped below.
        sub->Release();
        std::string diskPath = DiskName(name);
        if (!RemoveFolderLoop(diskPath))
            Fail(errStg_e::kInvalidDirectory, errStg_e::kModeNone, diskPath);
    }
    DropAllSubStorages();
}

void FileStg_t::DeleteFile(const std::string& path)
{
    if (path.empty())
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeDeleteFile, "");
    if (!DeleteFileLoop(DiskName(NormalizeStgPath(path))))
        Fail(errStg_e::kDeleting, errStg_e::kModeNone, path);
}

void FileStg_t::ListFiles(const std::string& mask, bool files, bool dirs, StgNameList& out)
{
    ListDirectory(DiskName(NormalizeStgPath(mask)), files, dirs, out);
}

Stg_t* FileStg_t::OpenStoragePath(const char* path, bool packed)
{
    if (!path || !*path)
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeOpenStg, "");
    // Passing 0 for create makes a missing folder an error here. The node may have been handed out
    // before, and then the packed setting below changes for its other holders too.
    Stg_t* stg = Descend(SplitStgPath(NormalizeStgPath(path), nullptr), 0, 0);
    stg->SetPacked(packed);
    return stg;
}

void FileStg_t::Release()
{
    if (mParent)
        return; // a sub-storage belongs to its parent
    // Only a storage without a parent is counted. It leaves the registry before it is deleted, so
    // that no later lookup can find a dead object.
    if (--mRefCount <= 0) {
        StgRegistryRemove(this);
        delete this;
    }
}

Stg_t* FileStg_t::CreateStoragePath(const char* path, bool packed)
{
    if (!path || !*path)
        Fail(errStg_e::kInvalidArgument, errStg_e::kModeOpenStg, "");
    // Differs from OpenStoragePath only in the 1, which has missing folders along the path made.
    Stg_t* stg = Descend(SplitStgPath(NormalizeStgPath(path), nullptr), 0, 1);
    stg->SetPacked(packed);
    return stg;
}

bool FileStg_t::IsMemory() const
{
    return false;
}
