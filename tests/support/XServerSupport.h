// Helpers of the tests that show frames in a real window: a private X server
// (Xvfb) on a free display number, scoped environment variables, and the
// window's pixels read back from the X server with ImageMagick's import.
#pragma once

#include "tests/support/TestSupport.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// Starts Xvfb for its lifetime; Display() is "" when it could not start.
// Xvfb picks a free display itself (-displayfd) and writes its number once
// it accepts clients, so no polling is needed.
class XServer {
public:
    explicit XServer(const TempDir& dir);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& Display() const { return mDisplay; }

private:
    std::string mPid;
    std::string mDisplay;
};

// SDL leaves process-wide state of the libraries it loads behind when it
// quits; the leak checker, when there is one, ignores what is allocated
// while this object lives.
class LeakCheckPause {
public:
    LeakCheckPause();
    ~LeakCheckPause();
    LeakCheckPause(const LeakCheckPause&) = delete;
    LeakCheckPause& operator=(const LeakCheckPause&) = delete;
};

// What a test of SDL in a real window stands on: a scratch folder, a private
// X server, SDL pointed at it (and at a sound driver that plays nothing, so
// no test reaches a sound card), and the leak checker paused. Started() is false
// when Xvfb could not start; the test then fails with kNoXServer.
class SdlXSession {
public:
    SdlXSession()
        : mServer(mDir), mDisplay("DISPLAY", mServer.Display()), mDriver("SDL_VIDEODRIVER", "x11"),
          mAudio("SDL_AUDIODRIVER", "dummy")
    {
    }
    bool Started() const { return !mServer.Display().empty(); }
    const TempDir& Dir() const { return mDir; }

private:
    TempDir mDir;
    XServer mServer;
    ScopedEnv mDisplay;
    ScopedEnv mDriver;
    ScopedEnv mAudio;
    LeakCheckPause mPause;
};

inline constexpr const char* kNoXServer = "Xvfb could not be started (is the xvfb package installed?)";

// A window's pixels, 8-bit RGB.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    uint32_t At(int x, int y) const
    {
        const uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
};

// The client pixels of the window with this title; an empty shot (width 0)
// when they cannot be read or are not width x height.
Shot GrabWindow(const TempDir& dir, const std::string& title, int width, int height);

} // namespace testsupport
