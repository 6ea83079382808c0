#include "tests/support/XServerSupport.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern "C" __attribute__((weak)) void __lsan_disable();
extern "C" __attribute__((weak)) void __lsan_enable();

extern char** environ;

namespace testsupport {

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How long a stopped process may take to end before it is killed outright.
constexpr milliseconds kStopLimit{10000};

// The descriptor Xvfb writes its display number on.
constexpr int kDisplayFd = 3;

// The process has ended and is reaped; its status in status.
bool Reaped(pid_t pid, int& status)
{
    pid_t r;
    do {
        r = waitpid(pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // ECHILD: reaped already, or never ours; either way it is gone.
    return r == pid || (r < 0 && errno == ECHILD);
}

// Asks the process to end, kills it when it does not in time, and reaps it.
int Stop(pid_t pid)
{
    int status = 0;
    if (Reaped(pid, status))
        return status;
    kill(pid, SIGTERM);
    if (WaitUntil([&] { return Reaped(pid, status); }, kStopLimit, milliseconds(10)))
        return status;
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// argv of posix_spawn over strings that outlive the call.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& s : strings)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A started process's signals as a fresh program's: none blocked, the
// usual ones at their default action.
struct SpawnAttributes {
    SpawnAttributes()
    {
        posix_spawnattr_init(&attr);
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attr, &none);
        sigset_t usual;
        sigemptyset(&usual);
        for (int s : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGCHLD})
            sigaddset(&usual, s);
        posix_spawnattr_setsigdefault(&attr, &usual);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr); }
    posix_spawnattr_t attr;
};

struct FileActions {
    FileActions() { posix_spawn_file_actions_init(&actions); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions); }
    posix_spawn_file_actions_t actions;
};

// What Xvfb writes on the descriptor: the display number and a newline.
std::string ReadDisplayNumber(int fd)
{
    std::string text;
    const auto end = steady_clock::now() + kWindowWaitLimit;
    while (text.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<milliseconds>(end - steady_clock::now()).count();
        if (left <= 0)
            return {};
        pollfd p{fd, POLLIN, 0};
        const int r = poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            return {};
        char buf[32];
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // Xvfb ended without a display
            return {};
        text.append(buf, size_t(n));
    }
    text.resize(text.find('\n'));
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), digit))
        return {};
    return text;
}

// LSAN_OPTIONS of a started program: the suppressions first, so that what the
// test's own LSAN_OPTIONS says still wins.
std::string LeakOptions()
{
    std::string options = "LSAN_OPTIONS=suppressions=" KORVO_LSAN_SUPPRESSIONS ":print_suppressions=0";
    if (const char* own = std::getenv("LSAN_OPTIONS"); own != nullptr && own[0] != '\0')
        options += std::string(":") + own;
    return options;
}

} // namespace

bool WaitUntil(const std::function<bool()>& done, milliseconds limit, milliseconds poll)
{
    const auto end = steady_clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        const auto now = steady_clock::now();
        if (now >= end)
            return false;
        std::this_thread::sleep_for(std::min<steady_clock::duration>(poll, end - now));
    }
}

XServer::XServer(const TempDir& dir, LastClientLeaves lastClient, int depth) : mLog(dir / "xvfb.log")
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    // Moved to kDisplayFd in Xvfb only; here out of its way.
    const int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, kDisplayFd + 1);
    close(fds[1]);
    if (writeEnd < 0) {
        close(fds[0]);
        return;
    }
    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, 1, mLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files.actions, 1, 2);
    posix_spawn_file_actions_adddup2(&files.actions, writeEnd, kDisplayFd);
    std::vector<std::string> args = {"Xvfb",   "-displayfd", std::to_string(kDisplayFd), "-screen", "0",
                                     "1280x1024x" + std::to_string(depth), "-nolisten", "tcp"};
    const bool keepServing = lastClient == LastClientLeaves::KeepServing;
    if (keepServing)
        args.push_back("-noreset");
    std::vector<char*> argv = Pointers(args);
    SpawnAttributes attributes;
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "Xvfb", &files.actions, &attributes.attr, argv.data(), environ);
    close(writeEnd);
    if (rc != 0) {
        close(fds[0]);
        return;
    }
    mPid = pid;
    const std::string number = ReadDisplayNumber(fds[0]);
    close(fds[0]);
    // It listens once it has told its number; a first client proves it, where
    // its leaving does not make the server reset under the test's own client.
    if (!number.empty() && (!keepServing || WaitUntil([&] { return XServerAnswers(":" + number); })))
        mDisplay = ":" + number;
}

XServer::~XServer()
{
    if (mPid > 0)
        Stop(mPid);
}

bool XServerAnswers(const std::string& display)
{
    if (display.size() < 2 || display[0] != ':')
        return false;
    const std::string path = "/tmp/.X11-unix/X" + display.substr(1, display.find('.') - 1);
    // As Xlib: the abstract socket of that name first, then the file.
    for (bool abstract : {true, false}) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() + 1 >= sizeof address.sun_path)
            return false;
        std::memcpy(address.sun_path + (abstract ? 1 : 0), path.data(), path.size());
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return false;
        const timeval limit{10, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
            close(fd);
            continue;
        }
        // The set-up request, least significant byte first: protocol 11.0
        // without authorisation. The answer's first byte is 1 when accepted.
        const unsigned char request[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        bool accepted = send(fd, request, sizeof request, MSG_NOSIGNAL) == ssize_t(sizeof request);
        unsigned char answer[8] = {};
        size_t got = 0;
        while (accepted && got < sizeof answer) {
            const ssize_t n = recv(fd, answer + got, sizeof answer - got, 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                accepted = false; // hung up, or no answer in time
            else
                got += size_t(n);
        }
        close(fd);
        return accepted && answer[0] == 1;
    }
    return false;
}

LeakCheckPause::LeakCheckPause()
{
    if (__lsan_disable)
        __lsan_disable();
}

LeakCheckPause::~LeakCheckPause()
{
    if (__lsan_enable)
        __lsan_enable();
}

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += "'";
    return quoted;
}

bool ToolInstalled(const std::string& tool)
{
    return std::system(("command -v " + ShellQuote(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

ChildProgram::ChildProgram(const std::string& program, const Options& options, const std::string& outputFile)
    : mOutput(outputFile)
{
    std::vector<std::string> environment;
    auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> overrides = {LeakOptions()};
    overrides.insert(overrides.end(), options.environment.begin(), options.environment.end());
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (std::none_of(overrides.begin(), overrides.end(),
                         [&](const std::string& o) { return nameOf(o) == nameOf(entry); }))
            environment.push_back(entry);
    }
    for (const std::string& entry : overrides) {
        // A later assignment of the same name wins, as in a shell.
        environment.erase(std::remove_if(environment.begin(), environment.end(),
                                         [&](const std::string& e) { return nameOf(e) == nameOf(entry); }),
                          environment.end());
        environment.push_back(entry);
    }
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(environment);

    FileActions files;
    posix_spawn_file_actions_addopen(&files.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files.actions, 1, mOutput.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files.actions, 1, 2);
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&files.actions, options.folder.c_str());
    SpawnAttributes attributes;
    pid_t pid = -1;
    if (posix_spawnp(&pid, program.c_str(), &files.actions, &attributes.attr, argv.data(), envp.data()) == 0)
        mPid = pid;
}

ChildProgram::~ChildProgram()
{
    if (mPid > 0 && !mExitCode)
        Stop(mPid);
}

bool ChildProgram::WaitToSay(const std::string& text, milliseconds limit)
{
    return WaitUntil([&] { return Says(text) || Ended(); }, limit) && Says(text);
}

bool ChildProgram::Ended()
{
    if (mExitCode)
        return true;
    if (mPid <= 0)
        return false;
    int status = 0;
    if (!Reaped(mPid, status))
        return false;
    mExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
    return true;
}

bool ChildProgram::WaitToEnd(milliseconds limit)
{
    return WaitUntil([this] { return Ended(); }, limit);
}

bool ChildProgram::Signal(int signal) const
{
    return mPid > 0 && !mExitCode && kill(mPid, signal) == 0;
}

long ChildProgram::PeakMemoryKiB() const
{
    if (mPid <= 0 || mExitCode)
        return 0;
    const std::string status = ReadFile("/proc/" + std::to_string(mPid) + "/status");
    const size_t at = status.find("VmHWM:");
    return at == std::string::npos ? 0 : std::strtol(status.c_str() + at + 6, nullptr, 10);
}

std::string NewestWindow(const std::string& display, const TempDir& dir, const std::string& titlePattern)
{
    const std::string list = dir / "windows.txt";
    const std::string find = "DISPLAY=" + ShellQuote(display) + " xdotool search --name " + ShellQuote(titlePattern) +
                             " > " + ShellQuote(list) + " 2>/dev/null";
    if (std::system(find.c_str()) != 0)
        return {};
    std::string ids = ReadFile(list);
    while (!ids.empty() && ids.back() == '\n')
        ids.pop_back();
    return ids.substr(ids.rfind('\n') + 1);
}

bool Xdotool(const std::string& display, const std::string& args)
{
    // The pointer's place is asked last: the server answers it only after
    // everything sent before on the same connection.
    const std::string command = "DISPLAY=" + ShellQuote(display) + " xdotool " + args + " getmouselocation >/dev/null";
    return std::system(command.c_str()) == 0;
}

bool PressKeys(const std::string& display, const std::string& window, const std::string& keys)
{
    // xdotool waits for the server after each key event it sends, so the
    // keys are carried out when it returns. Asking for the pointer's place
    // afterwards, as Xdotool does, would look up the window under it, which
    // the keys may have just replaced (a screen mode switch reframes it): the
    // server refuses that look-up, and xdotool fails after the keys worked.
    const std::string command = "DISPLAY=" + ShellQuote(display) + " xdotool mousemove --window " + window +
                                " 1 1 key --delay 30 " + keys;
    return std::system(command.c_str()) == 0;
}

Shot GrabWindow(const TempDir& dir, const std::string& title, int width, int height)
{
    Shot shot;
    const std::string file = dir / "shot.rgb";
    const std::string command =
        "import -window " + ShellQuote(title) + " -depth 8 " + ShellQuote("rgb:" + file) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return shot;
    const std::string bytes = ReadFile(file);
    if (bytes.size() != size_t(width) * size_t(height) * 3)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.assign(bytes.begin(), bytes.end());
    return shot;
}

Shot GrabWindowWhen(const TempDir& dir, const std::string& title, int width, int height,
                    const std::function<void()>& show, const std::function<bool(const Shot&)>& looks,
                    milliseconds limit)
{
    Shot shot;
    WaitUntil(
        [&] {
            show();
            shot = GrabWindow(dir, title, width, height);
            return shot.width == width && looks(shot);
        },
        limit);
    return shot;
}

int ChangedPerMille(const Shot& a, const Shot& b, const Box& box, int tolerance)
{
    long changed = 0;
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x) {
            const uint32_t p = a.At(x, y), q = b.At(x, y);
            int worst = 0;
            for (int shift = 0; shift < 24; shift += 8)
                worst = std::max(worst, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
            if (worst > tolerance)
                ++changed;
        }
    return int(changed * 1000 / (long(box.width) * box.height));
}

void WritePpm(const std::string& path, const Shot& shot)
{
    std::string data = "P6\n" + std::to_string(shot.width) + " " + std::to_string(shot.height) + "\n255\n";
    data.append(shot.rgb.begin(), shot.rgb.end());
    WriteFile(path, data);
}

void KeepShot(const std::string& folder, const std::string& name, const Shot& shot)
{
    if (shot.width == 0)
        return;
    std::filesystem::create_directories(folder);
    WritePpm(folder + "/" + name, shot);
}

} // namespace testsupport
