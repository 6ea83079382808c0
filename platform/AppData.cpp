#include "platform/AppData.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace platform {

namespace {

std::string WithoutTrailingSeparators(std::string path)
{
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
    if (getpwuid_r(getuid(), &pw, buf, sizeof buf, &result) == 0 && result && pw.pw_dir && pw.pw_dir[0])
        return pw.pw_dir;
    return {};
}

} // namespace

std::string AppDataFolder()
{
    // Relative values are not valid data homes and are ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return WithoutTrailingSeparators(xdg);
    std::string home = WithoutTrailingSeparators(HomeFolder());
    if (home.empty())
        return {};
    return (home == "/" ? std::string() : home) + "/.local/share";
}

} // namespace platform
