#include "platform/files/FileHandle.h"

#include "platform/files/FileReads.h"
#include "platform/files/Files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

struct FileHandle {
    int fd = -1;
    // Set for a file opened for writing: the writes go to a temporary file
    // that FileClose puts in the target's place.
    bool replacing = false;
    Replacement replacement;
    bool writeFailed = false; // a failed write is never published
};

namespace {

FileHandle* Wrap(int fd)
{
    if (fd < 0)
        return nullptr;
    auto* h = new FileHandle;
    h->fd = fd;
    return h;
}

} // namespace

FileHandle* FileOpenRead(std::string_view name)
{
    CountFileOpenedForReading(name);
    std::string path = DiskPath(name);
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    // A folder is not a file here, although the system lets it be opened.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return Wrap(fd);
}

FileHandle* FileOpenWrite(std::string_view name)
{
    std::string path = DiskPath(name, true);
    struct stat st;
    if (::lstat(path.c_str(), &st) == 0) {
        // Read-only is the missing owner write bit, and it holds even for a
        // privileged user, so the caller's clear-and-retry path behaves the same.
        if (S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR)) {
            errno = EACCES;
            return nullptr;
        }
        // A device or a pipe cannot be replaced: it is written in place.
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode))
            return Wrap(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    }
    auto* h = new FileHandle;
    if (!BeginReplace(path, h->replacement, false)) {
        delete h;
        return nullptr;
    }
    h->fd = h->replacement.fd;
    h->replacing = true;
    return h;
}

bool FileRead(FileHandle* file, void* dst, uint32_t length, uint32_t* done)
{
    uint32_t total = 0;
    bool ok = file != nullptr;
    while (ok && total < length) {
        ssize_t n = ::read(file->fd, static_cast<char*>(dst) + total, length - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else if (n == 0) {
            break; // end of file: a short count, not a failure
        } else {
            total += static_cast<uint32_t>(n);
        }
    }
    if (done)
        *done = total;
    return ok;
}

bool FileWrite(FileHandle* file, const void* src, uint32_t length, uint32_t* done)
{
    uint32_t total = 0;
    bool ok = file != nullptr;
    while (ok && total < length) {
        ssize_t n = ::write(file->fd, static_cast<const char*>(src) + total, length - total);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ok = false;
        } else if (n == 0) {
            ok = false;
        } else {
            total += static_cast<uint32_t>(n);
        }
    }
    if (!ok && file)
        file->writeFailed = true;
    if (done)
        *done = total;
    return ok;
}

uint32_t FileSeek(FileHandle* file, int32_t offset, FileOrigin origin)
{
    if (!file)
        return kFileSeekFailed;
    int whence = origin == kFileCurrent ? SEEK_CUR : origin == kFileEnd ? SEEK_END : SEEK_SET;
    off_t pos = ::lseek(file->fd, offset, whence);
    if (pos < 0)
        return kFileSeekFailed;
    return static_cast<uint32_t>(pos);
}

uint32_t FileSize(FileHandle* file)
{
    struct stat st;
    if (!file || ::fstat(file->fd, &st) != 0)
        return kFileSizeFailed;
    return static_cast<uint32_t>(st.st_size);
}

bool FileClose(FileHandle* file)
{
    if (!file)
        return true;
    bool ok;
    if (!file->replacing) {
        ok = ::close(file->fd) == 0;
    } else if (file->writeFailed) {
        AbandonReplace(file->replacement);
        ok = false;
    } else {
        ok = FinishReplace(file->replacement);
    }
    delete file;
    return ok;
}

uint32_t GetAttributes(std::string_view name)
{
    struct stat st;
    if (::stat(DiskPath(name).c_str(), &st) != 0)
        return kFileAttrInvalid;
    uint32_t attrs = 0;
    if (S_ISDIR(st.st_mode))
        attrs |= kFileAttrDirectory;
    if (!(st.st_mode & S_IWUSR))
        attrs |= kFileAttrReadOnly;
    return attrs ? attrs : kFileAttrNormal;
}

bool SetAttributes(std::string_view name, uint32_t attributes)
{
    std::string path = DiskPath(name);
    struct stat st;
    // A link's own mode means nothing, and the file it points to is not ours
    // to change through it.
    if (::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    mode_t mode = st.st_mode & 07777;
    if (attributes & kFileAttrReadOnly)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    return ::chmod(path.c_str(), mode) == 0;
}

bool RemoveFile(std::string_view name)
{
    return ::unlink(DiskPath(name).c_str()) == 0;
}

bool RemoveFolder(std::string_view name)
{
    return ::rmdir(DiskPath(name).c_str()) == 0;
}

bool MakeFolder(std::string_view name)
{
    return ::mkdir(DiskPath(name, true).c_str(), kFolderMode) == 0;
}

} // namespace platform
