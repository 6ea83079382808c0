#include "platform/files/Files.h"

#include "platform/files/AsciiCase.h"
#include "platform/files/FileReads.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}



bool EntryExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, std::string_view component)
{
    std::string r = folder;
    if (!r.empty() && r.back() != '/')
        r += '/';
    r += component;
    return r;
}

// The entry of the folder whose name equals the component ignoring ASCII case,
// the first in byte order when several do; empty when there is none. Only the
// folder's own entries are looked at.
std::string FindIgnoringCase(const std::string& folder, std::string_view component)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return {};
    std::string best;
    bool found = false;
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name == "." || name == "..")
            continue;
        if (!EqualIgnoringAsciiCase(name, component))
            continue;
        if (!found || name < std::string_view(best)) {
            best.assign(name);
            found = true;
        }
    }
    closedir(dir);
    return best;
}

} // namespace

std::string DiskPath(std::string_view name, bool /*forWrite*/)
{
    // Reads and writes resolve alike: a missing last component is kept as
    // written, so a write creates it and a read fails to open it.
    std::size_t nul = name.find('\0');
    if (nul != std::string_view::npos)
        name = name.substr(0, nul);
    if (name.empty())
        return {};

    const bool absolute = IsSeparator(name.front());
    const bool trailing = IsSeparator(name.back());
    std::vector<std::string_view> components;
    for (std::size_t i = 0; i < name.size();) {
        while (i < name.size() && IsSeparator(name[i]))
            ++i;
        std::size_t start = i;
        while (i < name.size() && !IsSeparator(name[i]))
            ++i;
        if (i > start)
            components.push_back(name.substr(start, i - start));
    }

    std::string root = absolute ? std::string(1, '/') : std::string();
    auto finish = [&](std::string path) {
        if (trailing && !components.empty())
            path += '/';
        return path;
    };

    // The name as written, when it exists, is taken without listing anything.
    std::string exact = root;
    for (std::string_view c : components)
        exact = Join(exact, c);
    if (EntryExists(exact))
        return finish(exact);

    std::string path = root;
    bool lost = false; // a component matched nothing: the rest stays as written
    for (std::string_view c : components) {
        std::string candidate = Join(path, c);
        if (lost || c == "." || c == ".." || EntryExists(candidate)) {
            path = std::move(candidate);
            continue;
        }
        std::string match = FindIgnoringCase(path, c);
        if (match.empty()) {
            path = std::move(candidate);
            lost = true;
        } else {
            path = Join(path, match);
        }
    }
    return finish(path);
}

bool ReadWholeFile(std::string_view name, std::vector<unsigned char>& bytes, int& error, std::size_t maxBytes)
{
    bytes.clear();
    CountFileOpenedForReading(name);
    const std::string path = DiskPath(name);
    if (path.empty()) {
        error = ENOENT;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (S_ISDIR(st.st_mode))
        error = EISDIR;
    else if (!S_ISREG(st.st_mode))
        error = EINVAL;
    unsigned char chunk[16384];
    while (error == 0) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0)
            break;
        if (got < 0) {
            if (errno != EINTR)
                error = errno;
            continue;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > maxBytes)
            error = EFBIG;
        else
            bytes.insert(bytes.end(), chunk, chunk + got);
    }
    ::close(fd);
    if (error != 0)
        bytes.clear();
    return error == 0;
}

bool MayBeThere(std::string_view name)
{
    const std::string path = DiskPath(name);
    if (path.empty())
        return false;
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 || !IsMissingError(errno);
}

FILE* OpenFile(std::string_view name, const char* mode)
{
    if (!mode || !mode[0])
        return nullptr;
    const bool forWrite = mode[0] != 'r' || std::string_view(mode).find('+') != std::string_view::npos;
    if (!forWrite)
        CountFileOpenedForReading(name);
    std::string path = DiskPath(name, forWrite);
    if (path.empty())
        return nullptr;
    FILE* f = std::fopen(path.c_str(), mode);
    if (!f)
        return nullptr;
    // A folder opens for reading here but not on the system the game was
    // written for; callers treat it as a missing file.
    struct stat st;
    if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
        std::fclose(f);
        return nullptr;
    }
    return f;
}

namespace {

bool WriteAll(int fd, const unsigned char* p, std::size_t size)
{
    while (size > 0) {
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::atomic<unsigned> gTempCounter{0};

// Makes every missing folder of a path. False when one cannot be made or a
// component is not a folder.
bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    for (std::size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != '/')
            continue;
        std::string prefix = folder.substr(0, i);
        if (::mkdir(prefix.c_str(), kFolderMode) != 0 && errno != EEXIST)
            return false;
    }
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

// "<digits>" as a process id; false for anything else.
bool ParsePid(std::string_view digits, long& pid)
{
    if (digits.empty() || digits.size() > 9)
        return false;
    pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0;
}

// The owning process of a temporary file of the target 'base', when 'entry'
// is one: ".<base>.tmp-<pid>-<n>" (or ".<base>.tmp<pid>-<n>", as earlier
// versions named them).
bool IsTempOf(std::string_view entry, std::string_view base, long& pid)
{
    // Built by appending in place: GCC 12 misreads "literal" + temporary as an
    // overlapping copy in Release builds.
    std::string prefix = ".";
    prefix.append(base).append(".tmp");
    if (entry.size() <= prefix.size() || entry.substr(0, prefix.size()) != prefix)
        return false;
    std::string_view rest = entry.substr(prefix.size());
    if (!rest.empty() && rest.front() == '-')
        rest.remove_prefix(1);
    std::size_t dash = rest.find('-');
    if (dash == std::string_view::npos)
        return false;
    std::string_view tail = rest.substr(dash + 1);
    if (tail.empty() || tail.size() > 10 || tail.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
    return ParsePid(rest.substr(0, dash), pid);
}

bool ProcessAlive(long pid)
{
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

// Removes the temporary files that saves of this target left behind when they
// were interrupted. A save holds a lock on its temporary file while it runs,
// and its process is alive: a file is removed only when neither holds, so a
// save running meanwhile (in this process or another) keeps its file.
void RemoveStaleTemps(const std::string& folder, const std::string& base)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    std::vector<std::string> stale;
    const long self = static_cast<long>(getpid());
    while (dirent* e = readdir(dir)) {
        long pid = 0;
        if (IsTempOf(e->d_name, base, pid) && pid != self && !ProcessAlive(pid))
            stale.emplace_back(e->d_name);
    }
    closedir(dir);
    for (const std::string& name : stale) {
        std::string path = Join(folder, name);
        int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The folder part and the last component of a resolved path.
void SplitPath(const std::string& target, std::string& folder, std::string& base)
{
    std::size_t slash = target.rfind('/');
    folder = slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash);
    base = slash == std::string::npos ? target : target.substr(slash + 1);
}

} // namespace

bool BeginReplace(std::string_view name, Replacement& r, bool makeFolders)
{
    r = Replacement();
    std::string target = DiskPath(name, true);
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    if (target.empty() || target == "/")
        return false;

    std::string folder, base;
    SplitPath(target, folder, base);
    if (makeFolders && !MakeFolders(folder))
        return false;

    // A replaced file keeps its permission bits, as it did when written in place.
    mode_t mode = 0644;
    struct stat st;
    bool keepMode = false;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return false;
        }
        if (S_ISREG(st.st_mode)) {
            mode = st.st_mode & 0777;
            keepMode = true;
        }
    }

    RemoveStaleTemps(folder, base);

    // The temporary file lives beside the target so that the rename stays on
    // one file system and is atomic.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = Join(folder, "." + base + ".tmp-" + std::to_string(getpid()) + "-" +
                                std::to_string(gTempCounter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // Held until the file is renamed or removed: tells a later save that this
    // one is still running. Where the file system has no locks, the running
    // process alone says so.
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    // The umask took bits from the mode open applied; the target had them.
    if (keepMode)
        (void)::fchmod(fd, mode);
    r.fd = fd;
    r.temp = std::move(temp);
    r.target = std::move(target);
    return true;
}

bool FinishReplace(Replacement& r)
{
    if (r.fd < 0)
        return false;
    // Renamed while still open (and so still locked), so no later save can
    // take it for a left-over in between. Once fsync has seen the content to
    // disk the close has nothing left to report.
    bool ok = ::fsync(r.fd) == 0 && ::rename(r.temp.c_str(), r.target.c_str()) == 0;
    const int error = errno;
    ::close(r.fd);
    r.fd = -1;
    if (!ok) {
        ::unlink(r.temp.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable; the content is already safe, so a
    // failure here does not fail the save.
    std::string folder, base;
    SplitPath(r.target, folder, base);
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

void AbandonReplace(Replacement& r)
{
    if (r.fd < 0)
        return;
    // The caller tells why it gave up by errno: the clean-up keeps it.
    const int error = errno;
    ::close(r.fd);
    r.fd = -1;
    ::unlink(r.temp.c_str());
    errno = error;
}

bool WriteFileAtomic(std::string_view name, const void* data, std::size_t size)
{
    if (size > 0 && !data)
        return false;
    Replacement r;
    if (!BeginReplace(name, r))
        return false;
    if (!WriteAll(r.fd, static_cast<const unsigned char*>(data), size)) {
        AbandonReplace(r);
        return false;
    }
    return FinishReplace(r);
}

bool WriteFileAtomicStream(std::string_view name, const std::function<bool(std::FILE* stream)>& write)
{
    Replacement r;
    if (!BeginReplace(name, r))
        return false;
    // The stream has a descriptor of its own, so that closing it (which
    // flushes it) leaves the replacement's descriptor to FinishReplace.
    const int fd = ::fcntl(r.fd, F_DUPFD_CLOEXEC, 0);
    std::FILE* stream = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!stream) {
        if (fd >= 0)
            ::close(fd);
        AbandonReplace(r);
        return false;
    }
    bool ok = write(stream);
    ok = std::fclose(stream) == 0 && ok;
    if (!ok) {
        AbandonReplace(r);
        return false;
    }
    return FinishReplace(r);
}

std::string KeepCopyAside(std::string_view name, std::string_view tag, const void* data, std::size_t size)
{
    if (size > 0 && !data)
        return {};
    Replacement r;
    if (!BeginReplace(name, r, false))
        return {};
    if (!WriteAll(r.fd, static_cast<const unsigned char*>(data), size) || ::fsync(r.fd) != 0) {
        AbandonReplace(r);
        return {};
    }
    for (unsigned n = 1; n <= 100000; ++n) {
        std::string copy = r.target + "." + std::string(tag) + "-" + std::to_string(n);
        // The whole copy takes the free name in one step, never an earlier
        // copy's.
        bool placed = ::renameat2(AT_FDCWD, r.temp.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0;
        if (!placed && (errno == EINVAL || errno == ENOSYS) && ::link(r.temp.c_str(), copy.c_str()) == 0) {
            ::unlink(r.temp.c_str());
            placed = true;
        }
        if (placed) {
            ::close(r.fd);
            r.fd = -1;
            std::string folder, base;
            SplitPath(copy, folder, base);
            int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (dirFd >= 0) {
                ::fsync(dirFd);
                ::close(dirFd);
            }
            return copy;
        }
        if (errno != EEXIST)
            break;
    }
    AbandonReplace(r);
    return {};
}

std::string KeepFileAside(std::string_view name, std::string_view tag)
{
    std::string path = DiskPath(name);
    struct stat st;
    if (path.empty() || ::lstat(path.c_str(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return {};
    for (unsigned n = 1; n <= 100000; ++n) {
        std::string copy = path + "." + std::string(tag) + "-" + std::to_string(n);
        // Moved, never copied over an existing name.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, copy.c_str(), RENAME_NOREPLACE) == 0)
            return copy;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return {};
        // A file system that cannot refuse to replace on rename: a second
        // link refuses an existing name, then the first one goes.
        if (::link(path.c_str(), copy.c_str()) == 0) {
            ::unlink(path.c_str());
            return copy;
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace platform

namespace platform {

WriteFailure WriteFailureOf(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return WriteFailure::NoRoom;
    case EACCES:
    case EPERM:
    case EROFS:
        return WriteFailure::NoPermission;
    case ENOENT:
    case ENOTDIR:
        return WriteFailure::NoFolder;
    default:
        return WriteFailure::Other;
    }
}

} // namespace platform
