// Helpers of the tests that show frames in a real window: a private X server
// (Xvfb) on a free display number, waits on conditions counted in real time,
// programs started beside the test, scoped environment variables, and the
// window's pixels read back from the X server with ImageMagick's import.
//
// Window tests never sleep a fixed time: each waits on a condition (the
// server answers, the window exists, a program wrote a line, a grab shows the
// picture) up to kWindowWaitLimit of real time, so that a loaded machine only
// makes them slower.
#pragma once

#include "tests/support/TestSupport.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// How long a window test waits for anything: generous enough for a 2-core
// machine busy with builds and other window tests.
inline constexpr std::chrono::milliseconds kWindowWaitLimit{90000};

// Asks done() again every poll until it holds or the limit of real time has
// passed (the time done() itself takes counts too); true when it held. done()
// is asked once more at the limit, so a slow last check still counts.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = kWindowWaitLimit,
               std::chrono::milliseconds poll = std::chrono::milliseconds(50));

// What the server does when its last client leaves: keep serving (-noreset),
// or reset, as X servers may outside the tests; a reset hangs up a client
// connecting meanwhile, such as a test polling with short-lived xdotool
// calls. Only a test of a program's own answer to such a server wants one.
enum class LastClientLeaves { KeepServing, Reset };

// Starts Xvfb for its lifetime; Display() is "" when it could not start.
// Xvfb picks the display number itself (-displayfd): it takes the first
// number whose lock file it can create, so two servers never share one, and
// writes the number once it listens. A server that keeps serving is also
// asked once that a client gets through.
class XServer {
public:
    // depth: the bits per pixel of the screen's windows (24, or 16 to see
    // a program draw into pixels of another layout).
    explicit XServer(const TempDir& dir, LastClientLeaves lastClient = LastClientLeaves::KeepServing,
                     int depth = 24);
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    const std::string& Display() const { return mDisplay; }
    // What Xvfb wrote on its error output (why it did not start).
    std::string Log() const { return ReadFile(mLog); }

private:
    pid_t mPid = -1;
    std::string mDisplay;
    std::string mLog;
};

// One X client's connection set-up on the display (":N"), closed at once:
// true when the server accepted it.
bool XServerAnswers(const std::string& display);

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
    explicit SdlXSession(LastClientLeaves lastClient = LastClientLeaves::KeepServing, int depth = 24)
        : mServer(mDir, lastClient, depth), mDisplay("DISPLAY", mServer.Display()), mDriver("SDL_VIDEODRIVER", "x11"),
          mAudio("SDL_AUDIODRIVER", "dummy")
    {
    }
    bool Started() const { return !mServer.Display().empty(); }
    const TempDir& Dir() const { return mDir; }
    const XServer& Server() const { return mServer; }

private:
    TempDir mDir;
    XServer mServer;
    ScopedEnv mDisplay;
    ScopedEnv mDriver;
    ScopedEnv mAudio;
    LeakCheckPause mPause;
};

inline constexpr const char* kNoXServer = "Xvfb could not be started (is the xvfb package installed?)";

// The text in single quotes, for a shell command.
std::string ShellQuote(const std::string& text);

// The program is on the PATH.
bool ToolInstalled(const std::string& tool);

// A program the test starts beside itself (not through a shell), its
// standard output and error into one file; stopped (SIGTERM, then SIGKILL)
// when the object goes while it still runs. Under AddressSanitizer the
// program's leak checker reads the suppressions of the system libraries'
// leaks (tools/lsan-suppressions.txt), so our own leaks still fail it.
class ChildProgram {
public:
    struct Options {
        std::vector<std::string> args;        // after the program's path
        std::vector<std::string> environment; // "NAME=value" set over the test's own
        std::string folder;                   // the working folder; "" keeps the test's
    };
    ChildProgram(const std::string& program, const Options& options, const std::string& outputFile);
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    // The program could be started (its output file opened, the file found).
    bool Started() const { return mPid > 0; }
    pid_t Pid() const { return mPid; }
    std::string Output() const { return ReadFile(mOutput); }
    bool Says(const std::string& text) const { return Output().find(text) != std::string::npos; }
    // Waits until the output holds the text, or the program ended, or the limit.
    bool WaitToSay(const std::string& text, std::chrono::milliseconds limit = kWindowWaitLimit);
    bool Ended();
    bool WaitToEnd(std::chrono::milliseconds limit = kWindowWaitLimit);
    // Once ended: the exit code, or 128 + the signal that ended it.
    std::optional<int> ExitCode() const { return mExitCode; }
    bool Signal(int signal) const;
    // While it runs: the most memory the program has held in RAM so far
    // (the kernel's high-water mark), in KiB; 0 when it cannot be read.
    long PeakMemoryKiB() const;

private:
    pid_t mPid = -1;
    std::string mOutput;
    std::optional<int> mExitCode;
};

// The newest window whose title matches the pattern (xdotool search --name),
// as xdotool's window id; "" while there is none. dir keeps xdotool's answer.
std::string NewestWindow(const std::string& display, const TempDir& dir, const std::string& titlePattern);

// Runs xdotool with the arguments (commands that chain, so no "type") on the
// display; true when it succeeded. It returns once the X server has carried
// the commands out: xdotool itself only sends them, and a busy server may
// still hold a key down, or a pointer move, when the next program starts.
bool Xdotool(const std::string& display, const std::string& args);

// Presses the keys (xdotool's names, such as "alt+F4" or "o k") as a user
// would: the pointer is moved into the window's top left corner first, and
// the keys go to the window under it. xdotool's own --window checks before each
// key event whether the window still has the focus and otherwise sends the
// event to the window alone, so a key whose press closed the window stayed
// down in the server, for the next program to see. Like Xdotool it returns
// once the server has carried the keys out, and it succeeds even when they
// closed or reframed the window.
bool PressKeys(const std::string& display, const std::string& window, const std::string& keys);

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

// A rectangle of a shot.
struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool Holds(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

// The share of the box's pixels (per thousand) in which some channel differs
// by more than the tolerance between the two shots.
int ChangedPerMille(const Shot& a, const Shot& b, const Box& box, int tolerance = 24);

// The shot as a binary PPM file, to look at when a comparison fails.
void WritePpm(const std::string& path, const Shot& shot);
// The shot kept as folder/name in the test's working folder; nothing for an
// empty shot.
void KeepShot(const std::string& folder, const std::string& name, const Shot& shot);

// The client pixels of the window with this title; an empty shot (width 0)
// when they cannot be read or are not width x height.
Shot GrabWindow(const TempDir& dir, const std::string& title, int width, int height);

// Grabs the window, calling show() before each grab (a test that draws
// itself presents its frame again there), until looks(shot) holds or the
// limit passed; the last grab. A window that has just been made is mapped,
// and shows what it is given, only a moment later on a busy server.
Shot GrabWindowWhen(const TempDir& dir, const std::string& title, int width, int height,
                    const std::function<void()>& show, const std::function<bool(const Shot&)>& looks,
                    std::chrono::milliseconds limit = kWindowWaitLimit);

} // namespace testsupport
