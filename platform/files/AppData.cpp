/*
 * Finds the user's data folder from the environment, falling back to the user database, and also
 * hands it out through a folder-id call that fills a caller's buffer. An empty string means no
 * folder was found; nothing is created or checked on disk.
 */
#include "platform/files/AppData.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

std::string WithoutTrailingSeparators(std::string path)
{
    // The size test keeps the root: "/data//" becomes "/data", but "/" stays.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home && home[0])
        return home;
    // No $HOME (a service or a stripped environment): ask the user database.
    struct passwd pw;
    struct passwd* result = nullptr;
    char buf[4096];
    // A missing user entry also returns 0, but with result null. pw_dir points into buf, so the
    // returned string must copy it.
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && pw.pw_dir && pw.pw_dir[0])
        return pw.pw_dir;
    return {};
}

} // namespace

std::string UserBaseFolder(const char* variable, const char* homeRelative)
{
    // Relative values are not valid base folders and are ignored.
    const char* xdg = std::getenv(variable);
    if (xdg && xdg[0] == '/')
        return WithoutTrailingSeparators(xdg);
    std::string home = WithoutTrailingSeparators(HomeFolder());
    if (home.empty())
        return {};
    // A root home would otherwise give "//.local/share".
    return (home == "/" ? std::string() : home) + homeRelative;
}

std::string AppDataFolder()
{
    return UserBaseFolder("XDG_DATA_HOME", "/.local/share");
}

} // namespace platform

namespace platform {

int32_t GetSharedFolderPath(const void* /*window*/, int folderId, const void* /*token*/, uint32_t /*flags*/,
                            char* path)
{
    constexpr int kCommonAppData = 0x23;
    constexpr int32_t kFail = int32_t(0x80004005u);
    if (path == nullptr)
        return kFail;
    // Cleared first, so the later failures leave an empty string.
    path[0] = '\0';
    if (folderId != kCommonAppData)
        return kFail;
    std::string folder = AppDataFolder();
    // A length equal to kMaxPathLength is refused too, as the terminator needs a place.
    if (folder.empty() || folder.size() >= std::size_t(kMaxPathLength))
        return kFail;
    folder.copy(path, folder.size());
    path[folder.size()] = '\0';
    return 0;
}

} // namespace platform
