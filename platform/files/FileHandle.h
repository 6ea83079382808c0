// Disk files opened by handle, file attributes, and the plain create, delete
// and remove-folder calls of the storage library. Every name goes through
// DiskPath, so either separator works and letter case may differ from the disk.
#pragma once

#include "platform/files/FindFile.h"

#include <cstdint>
#include <string_view>

namespace platform {

// An open disk file. Owned by whoever opened it; FileClose frees it.
struct FileHandle;

// Opens an existing file for reading (others may read it meanwhile).
// Null when it is missing, is a folder or cannot be read.
FileHandle* FileOpenRead(std::string_view name);
// Opens a file for writing, empty. The content goes to a temporary file beside
// it (BeginReplace of Files.h) that FileClose puts in its place in one step:
// until then, and after a crash or a failed write, an existing file stays
// whole and a new one does not exist. An existing file keeps its permission
// bits; a symbolic link is replaced, never written through; a device or pipe
// is written in place. A read-only file (see kFileAttrReadOnly) cannot be
// opened this way: null, and it is left as it was.
FileHandle* FileOpenWrite(std::string_view name);

// Reads up to length bytes at the position; *done gets the count read, which is
// short at the end of the file. False on a read error.
bool FileRead(FileHandle* file, void* dst, uint32_t length, uint32_t* done);
// Writes length bytes at the position; *done gets the count written. False when
// not everything could be written (the file opened for writing is then never
// put in its target's place).
bool FileWrite(FileHandle* file, const void* src, uint32_t length, uint32_t* done);

enum FileOrigin { kFileBegin = 0, kFileCurrent = 1, kFileEnd = 2 };
constexpr uint32_t kFileSeekFailed = 0xFFFFFFFFu;
// Moves the position; the new position, or kFileSeekFailed (e.g. before the start).
uint32_t FileSeek(FileHandle* file, int32_t offset, FileOrigin origin);

constexpr uint32_t kFileSizeFailed = 0xFFFFFFFFu;
// Size in bytes (low 32 bits), or kFileSizeFailed.
uint32_t FileSize(FileHandle* file);

// Closes and frees the handle (null does nothing); a file opened for writing
// replaces its target now, unless a write failed. False when the system
// reports a failure, or the target could not be replaced (it is then as it
// was before the file was opened).
bool FileClose(FileHandle* file);

// Attribute bits are those of FindFile.h: kFileAttrReadOnly, kFileAttrDirectory,
// kFileAttrNormal when neither applies. Read-only means the owner has no write bit.
constexpr uint32_t kFileAttrInvalid = 0xFFFFFFFFu;
uint32_t GetAttributes(std::string_view name);
// Only the read-only bit is applied: set removes every write bit, clear gives
// the owner write permission back. False when the name cannot be changed, and
// for a symbolic link (what it points to is never changed through it).
bool SetAttributes(std::string_view name, uint32_t attributes);

// Deletes a file (not a folder).
bool RemoveFile(std::string_view name);
// Removes an empty folder.
bool RemoveFolder(std::string_view name);
// Creates one folder, with kFolderMode of Files.h; fails when it exists already
// or its parent is missing.
bool MakeFolder(std::string_view name);

} // namespace platform
