#include "platform/Files.h"

#include "platform/AsciiCase.h"

#include <atomic>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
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

FILE* OpenFile(std::string_view name, const char* mode)
{
    if (!mode || !mode[0])
        return nullptr;
    const bool forWrite = mode[0] != 'r' || std::string_view(mode).find('+') != std::string_view::npos;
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

} // namespace

bool WriteFileAtomic(std::string_view name, const void* data, std::size_t size)
{
    if (size > 0 && !data)
        return false;
    std::string target = DiskPath(name, true);
    while (target.size() > 1 && target.back() == '/')
        target.pop_back();
    if (target.empty() || target == "/")
        return false;

    std::size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash == 0 ? 1 : slash);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec)
            return false;
    }

    // The temporary file lives beside the target so that the rename stays on
    // one file system and is atomic.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = Join(folder, "." + base + ".tmp" + std::to_string(getpid()) + "-" +
                                std::to_string(gTempCounter.fetch_add(1)));
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;

    bool ok = WriteAll(fd, static_cast<const unsigned char*>(data), size);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the content is already safe, so a
    // failure here does not fail the save.
    int dirFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

} // namespace platform
