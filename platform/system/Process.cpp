#include "platform/system/Process.h"

#include "platform/files/Files.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <mutex>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::mutex gCommandLineLock;
std::string gCommandLine;

std::mutex gExitLock;
std::function<void()> gExitHook;
ExitHandler gExitHandler;
// Set while the exit hook runs, so an exit asked for from inside it (a failure
// while closing down) does not run the hook again.
std::atomic<bool> gInExitHook{false};

} // namespace

int CurrentProcessId()
{
    return static_cast<int>(getpid());
}

uint32_t SetFileCreationMask(uint32_t mask)
{
    return static_cast<uint32_t>(::umask(static_cast<mode_t>(mask & 0777)));
}

std::string CurrentFolder()
{
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return std::string(buf.data());
        if (errno != ERANGE || buf.size() > (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
}

bool SetCurrentFolder(const std::string& folder)
{
    if (folder.empty())
        return false;
    return chdir(DiskPath(folder).c_str()) == 0;
}

void SetCommandLineArgs(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 0; argv && i < argc; ++i) {
        std::string_view arg = argv[i] ? argv[i] : "";
        if (i > 0)
            line += ' ';
        // The reader splits at blanks outside double quotes and drops the
        // quotes, so quoting keeps such an element (and an empty one) whole.
        if (arg.empty() || arg.find(' ') != std::string_view::npos) {
            line += '"';
            line += arg;
            line += '"';
        } else {
            line += arg;
        }
    }
    std::lock_guard<std::mutex> guard(gCommandLineLock);
    gCommandLine = std::move(line);
}

std::string CommandLine()
{
    std::lock_guard<std::mutex> guard(gCommandLineLock);
    return gCommandLine;
}

uint32_t CurrentThreadId()
{
    // Linux thread ids are positive and fit in 32 bits.
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

double ProcessAgeMs()
{
    // The start is the 22nd field of /proc/self/stat, in clock ticks after
    // boot, on the boot clock.
    static const double start = [] {
        std::FILE* file = std::fopen("/proc/self/stat", "r");
        if (file == nullptr)
            return -1.0;
        char text[1024] = {};
        const size_t got = std::fread(text, 1, sizeof text - 1, file);
        std::fclose(file);
        text[got] = '\0';
        // The fields after the command's closing bracket.
        const char* field = std::strrchr(text, ')');
        for (int n = 2; field != nullptr && n < 22; ++n)
            field = std::strchr(field + 1, ' ');
        const long ticks = sysconf(_SC_CLK_TCK);
        return field != nullptr && ticks > 0 ? std::strtod(field + 1, nullptr) * 1000.0 / double(ticks) : -1.0;
    }();
    timespec now{};
    if (start < 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6 - start;
}

double CurrentThreadCpuMs()
{
    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) != 0)
        return 0;
    return double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6;
}

void SetCurrentThreadPriority(ThreadPriority priority)
{
    // Linux keeps a nice value per thread. Steps are taken from the process's
    // value at first use; raising above it usually needs a privilege, and a
    // refusal is simply ignored.
    static const int base = [] {
        errno = 0;
        int v = getpriority(PRIO_PROCESS, 0);
        return errno ? 0 : v;
    }();
    int nice = base;
    switch (priority) {
    case ThreadPriority::BelowNormal:
        nice = base + 2;
        break;
    case ThreadPriority::Normal:
        break;
    case ThreadPriority::AboveNormal:
        nice = base - 2;
        break;
    case ThreadPriority::Highest:
        nice = base - 5;
        break;
    }
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(CurrentThreadId()), nice);
}

void ExitProcess(int code)
{
    std::function<void()> hook;
    ExitHandler handler;
    {
        std::lock_guard<std::mutex> guard(gExitLock);
        hook = gExitHook;
        handler = gExitHandler;
    }
    if (hook && !gInExitHook.exchange(true)) {
        struct Reset {
            ~Reset() { gInExitHook.store(false); }
        } reset;
        hook();
    }
    if (handler)
        handler(code);
    // A handler that returns does not keep the process alive.
    std::exit(code);
}

void SetExitHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> guard(gExitLock);
    gExitHook = std::move(hook);
}

ExitHandler SetExitHandler(ExitHandler handler)
{
    std::lock_guard<std::mutex> guard(gExitLock);
    ExitHandler old = std::move(gExitHandler);
    gExitHandler = std::move(handler);
    return old;
}

void KeepLargeBlocksApart(std::size_t fromBytes)
{
#ifdef __GLIBC__
    // A fixed threshold also stops the library from raising it on its own
    // each time such a block is freed.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(std::min<std::size_t>(fromBytes, 32u << 20)));
#else
    (void)fromBytes;
#endif
}

} // namespace platform
