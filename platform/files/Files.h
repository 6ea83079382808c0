// Disk access for the layers above: every name the game reaches the disk with
// goes through here. Names use either separator and may differ in case from
// what is stored on disk.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The path the operating system should open for a name as the game writes it.
// '\' and '/' both separate, runs of separators count as one, "." and ".." are
// taken literally and relative names stay relative to the current folder.
// When the name as written does not exist, each component is looked up again
// among the entries of the folder resolved so far, ignoring ASCII case: an
// exact match wins, else the first match in byte order; a component with no
// match is kept as written, and so is everything after it.
// forWrite: the last component may be missing and is then created as written;
// an existing file or folder that matches ignoring case is reused.
std::string DiskPath(std::string_view name, bool forWrite = false);

// C stdio open of the resolved name; modes as fopen's ("t" is accepted and
// means nothing: text mode is binary mode). Null when it fails, and for a
// folder opened for reading.
FILE* OpenFile(std::string_view name, const char* mode);

// Reads the whole of the regular file a name resolves to. False when it
// could not, with error set to why (an errno): ENOENT or ENOTDIR when
// nothing of that name is there, EISDIR for a folder in its place, EINVAL
// for anything but a regular file (a pipe or a device is never read, so the
// call never waits on one), EFBIG for a file larger than maxBytes, else the
// system's own (EACCES, EIO...). bytes is empty unless it was read.
bool ReadWholeFile(std::string_view name, std::vector<unsigned char>& bytes, int& error, std::size_t maxBytes);
// The errno of a failed read says that nothing of that name is there.
inline bool IsMissingError(int error) { return error == ENOENT || error == ENOTDIR; }
// Whether something may be there under the name: false only when looking
// it up says surely not (a folder on the way that cannot be searched may
// hide one). Opens no file.
bool MayBeThere(std::string_view name);

// The mode of every folder this layer makes, less the umask (which can only
// take bits away): never writable by anyone but its owner.
constexpr unsigned kFolderMode = 0755;

// Writes the whole content to a temporary file beside the target, flushes it to
// disk and renames it over the target, creating missing folders first. A reader
// sees the old file or the new one, never half of it. False when any step fails;
// the target is then left as it was, the temporary file is removed, and errno
// tells why (WriteFailureOf).
// The steps are those of BeginReplace and FinishReplace below.
bool WriteFileAtomic(std::string_view name, const void* data, std::size_t size);

// WriteFileAtomic for writers that put their content out through a C stdio
// stream (the image encoders, the sound cache): write gets a stream on the
// temporary file and answers whether it wrote all it meant to. The target is
// replaced only when it did and every byte reached the disk; otherwise it is
// left as it was and the temporary file is removed.
bool WriteFileAtomicStream(std::string_view name, const std::function<bool(std::FILE* stream)>& write);

// A file being replaced, for writers that make their content piece by piece:
// everything goes to a temporary file beside the target, and only
// FinishReplace puts it in the target's place, in one step.
struct Replacement {
    int fd = -1;        // the temporary file, open for writing
    std::string temp;   // its path
    std::string target; // the path it replaces
};

// Prepares the replacement of the file a name resolves to (a folder is
// refused). Missing folders are made with kFolderMode when makeFolders is set
// (else they fail the call); temporary files that interrupted saves of the
// same target left behind are removed (never one a running save still
// holds); then the temporary file ".<name>.tmp-<process>-<n>" is made beside
// the target with the target's permission bits, or 0644 (less the umask) for
// a new file. A symbolic link as target is itself replaced: what it points to
// is never written. False when a step fails; nothing is left behind then.
bool BeginReplace(std::string_view name, Replacement& replacement, bool makeFolders = true);
// Flushes the temporary file to disk, renames it over the target and closes
// it. False when a step fails: the temporary file is removed and the
// target stays as it was.
bool FinishReplace(Replacement& replacement);
// Closes and removes the temporary file; the target stays as it was.
void AbandonReplace(Replacement& replacement);

// Moves the file a name resolves to (a regular file or a symbolic link) to a
// new name beside it, "<name>.<tag>-<n>" with the lowest n from 1 that is
// free: an earlier copy is never overwritten. The new path, or empty when the
// file could not be moved (or is missing, or a folder).
std::string KeepFileAside(std::string_view name, std::string_view tag);

// Keeps a copy of a file's content beside it, under the name KeepFileAside
// would give it, and leaves the file itself in place: the bytes go to a
// temporary file that is flushed and then takes the lowest free name in one
// step. Missing folders are not made. The new path, or empty when no copy
// could be made (errno then tells why).
std::string KeepCopyAside(std::string_view name, std::string_view tag, const void* data, std::size_t size);

// How a failed write reads to the player: the kind of the errno it failed
// with.
enum class WriteFailure { Other, NoRoom, NoPermission, NoFolder };
WriteFailure WriteFailureOf(int error);

} // namespace platform
