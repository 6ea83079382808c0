#include "platform/net/Browser.h"

#include "platform/files/AsciiCase.h"
#include "platform/host/Host.h"

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <system_error>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace platform {

namespace {

std::mutex gOpenerLock;
UrlOpener gOpener;

bool HasWebScheme(const std::string& url)
{
    for (std::string_view prefix : {std::string_view("http://"), std::string_view("https://")}) {
        if (url.size() > prefix.size() && EqualIgnoringAsciiCase(std::string_view(url).substr(0, prefix.size()), prefix))
            return true;
    }
    return false;
}

} // namespace

UrlOpener SetUrlOpener(UrlOpener opener)
{
    std::lock_guard<std::mutex> guard(gOpenerLock);
    UrlOpener previous = std::move(gOpener);
    gOpener = std::move(opener);
    return previous;
}

bool OpenURL(const std::string& url)
{
    // Other schemes (file:, javascript:, program names) could start anything.
    if (!HasWebScheme(url))
        return false;
    // A blank or a control character has no place in an address, and could
    // be read as a break between arguments by whatever handles it next.
    for (char c : url) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    UrlOpener opener;
    {
        std::lock_guard<std::mutex> guard(gOpenerLock);
        opener = gOpener;
    }
    if (opener)
        return opener(url);
    Host* host = CurrentHost();
    return host != nullptr && host->OpenUrl(url);
}

bool StartDesktopOpener(const std::string& url)
{
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return false;
    }
    // The opener starts with no signal blocked or ignored on our behalf.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);

    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return false;
    try {
        std::thread([pid] {
            int status = 0;
            while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to wait with: the opener is reaped when we end.
    }
    return true;
}

} // namespace platform
