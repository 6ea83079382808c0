/*
 * Lists a folder's matching entries from a snapshot. FindFirst reads the whole folder, filters and
 * sorts it into a heap-allocated handle, then returns the first entry through FindNext, which from
 * then on only steps through the stored list. Changes on disk after FindFirst therefore don't show
 * up in a running listing. The caller owns a non-null handle and ends with FindClose.
 */
#include "platform/files/FindFile.h"

#include "platform/files/Files.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <sys/stat.h>
#include <vector>

namespace platform {

class FindHandle {
public:
    std::vector<FindData> entries;
    // Index of the entry FindNext hands out next.
    std::size_t next = 0;
};

namespace {

bool MatchFrom(std::string_view p, std::string_view n)
{
    // Iterative wildcard match with one back-track point for the last '*'.
    std::size_t pi = 0, ni = 0, starP = std::string_view::npos, starN = 0;
    while (ni < n.size()) {
        // Tested before the literal comparison, since a '*' in the name would otherwise use up the
        // pattern's '*' as an ordinary character.
        if (pi < p.size() && p[pi] == '*') {
            starP = pi++;
            starN = ni;
        } else if (pi < p.size() && (p[pi] == '?' ||
                   std::tolower(static_cast<unsigned char>(p[pi])) ==
                   std::tolower(static_cast<unsigned char>(n[ni])))) {
            ++pi;
            ++ni;
        } else if (starP != std::string_view::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes after it:
            // for "a*bc" and "abxbc", 'c' fails on 'x', the '*' grows to "b", then "bx", and the
            // final "bc" matches.
            pi = starP + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

} // namespace

bool MatchPattern(std::string_view pattern, std::string_view name)
{
    if (MatchFrom(pattern, name))
        return true;
    // A trailing ".*" also matches a name without that part ("*.*" matches "README").
    if (pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*")
        return MatchFrom(pattern.substr(0, pattern.size() - 2), name);
    return false;
}

uint64_t UnixTimeToFileTime(int64_t seconds, int64_t nanoseconds)
{
    constexpr int64_t kEpochDelta = 11644473600LL; // seconds from 1601 to 1970
    // 1 s and 250 ns give 116444736010000002; the remaining 50 ns are dropped.
    return static_cast<uint64_t>((seconds + kEpochDelta) * 10000000LL + nanoseconds / 100);
}

FindHandle* FindFirst(std::string_view pattern, FindData& out)
{
    std::size_t sep = pattern.find_last_of("\\/");
    std::string folderName = sep == std::string_view::npos ? std::string() : std::string(pattern.substr(0, sep + 1));
    std::string_view namePattern = sep == std::string_view::npos ? pattern : pattern.substr(sep + 1);
    std::string folder = folderName.empty() ? std::string(".") : DiskPath(folderName);
    if (folder.empty())
        folder.assign(1, '/');

    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return nullptr;
    auto* handle = new FindHandle;
    while (dirent* e = readdir(dir)) {
        std::string_view name = e->d_name;
        if (name == "." || name == ".." || !MatchPattern(namePattern, name))
            continue;
        std::string full = folder;
        if (full.back() != '/')
            full += '/';
        full += name;
        struct stat st;
        // lstat: a symbolic link is reported as a file, so walks never follow it.
        if (lstat(full.c_str(), &st) != 0)
            continue;
        FindData d;
        d.name = std::string(name);
        if (S_ISDIR(st.st_mode))
            d.attributes |= kFileAttrDirectory;
        if (!(st.st_mode & S_IWUSR))
            d.attributes |= kFileAttrReadOnly;
        if (d.attributes == 0)
            d.attributes = kFileAttrNormal;
        d.lastWriteTime = UnixTimeToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
        // A size of 5 GiB (0x140000000) is split into high 1 and low 0x40000000.
        d.sizeLow = static_cast<uint32_t>(size);
        d.sizeHigh = static_cast<uint32_t>(size >> 32);
        handle->entries.push_back(std::move(d));
    }
    closedir(dir);
    // The order is unspecified to callers; byte order keeps runs repeatable.
    std::sort(handle->entries.begin(), handle->entries.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    // An empty list makes FindNext fail, so the handle is freed here and the caller has none to
    // close.
    if (!FindNext(handle, out)) {
        delete handle;
        return nullptr;
    }
    return handle;
}

bool FindNext(FindHandle* handle, FindData& out)
{
    if (!handle || handle->next >= handle->entries.size())
        return false;
    out = handle->entries[handle->next++];
    return true;
}

void FindClose(FindHandle* handle)
{
    delete handle;
}

} // namespace platform
