// Opening a web address in the user's browser.
#pragma once

#include <functional>
#include <string>

namespace platform {

// Hands the address on to be opened. Only "http://" and "https://" addresses
// (the scheme in any case, something after the "//") without control
// characters or blanks are handed on; anything else gives false at once, as a
// system refusing the request would. The address goes to the opener a test
// installed when there is one, else to the current host (the window host
// starts the desktop's opener, StartDesktopOpener; the headless host records
// it); no host gives false. True means the system took the request, not that
// a browser came up.
bool OpenURL(const std::string& url);

// Where OpenURL hands the addresses it accepts; null hands them to the host.
// Returns the opener that was installed.
using UrlOpener = std::function<bool(const std::string& url)>;
UrlOpener SetUrlOpener(UrlOpener opener);

// Installs an opener for a scope and puts the previous one back.
class ScopedUrlOpener {
public:
    explicit ScopedUrlOpener(UrlOpener opener) : mPrevious(SetUrlOpener(std::move(opener))) {}
    ~ScopedUrlOpener() { SetUrlOpener(std::move(mPrevious)); }
    ScopedUrlOpener(const ScopedUrlOpener&) = delete;
    ScopedUrlOpener& operator=(const ScopedUrlOpener&) = delete;

private:
    UrlOpener mPrevious;
};

// Starts the desktop's opener, "xdg-open" as found on PATH, with the address
// as its one argument: no shell ever sees it. Its standard input is
// /dev/null; it is waited for in the background so that it leaves no zombie.
// True when the program started.
bool StartDesktopOpener(const std::string& url);

} // namespace platform
