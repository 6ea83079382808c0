// Facts about the running process, and its command line, folder, threads and
// exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// The operating system's id of this process.
int CurrentProcessId();

// Sets the process's file-creation mask (the umask: permission bits taken
// away from every file and folder made) and answers the one it replaces.
uint32_t SetFileCreationMask(uint32_t mask);

// The current folder, without a trailing separator (except for the root);
// empty when it cannot be read.
std::string CurrentFolder();
// Makes the folder (resolved like every path) the current one; false when it
// cannot.
bool SetCurrentFolder(const std::string& folder);

// The command line as one 8-bit string, rebuilt from argv: elements joined by
// one blank, an element that is empty or holds a blank wrapped in double
// quotes. Empty until SetCommandLineArgs ran (the entry point calls it first).
void SetCommandLineArgs(int argc, const char* const* argv);
std::string CommandLine();

// A 32-bit id of the calling thread (never 0).
uint32_t CurrentThreadId();

// For timing traces: the time since this process began (ms, to the system's
// clock tick of its start; 0 when unknown) and the processor time the calling
// thread has had (ms).
double ProcessAgeMs();
double CurrentThreadCpuMs();

// Blocks of at least the given size (a picture's pixels, a texture) each get
// pages of their own from the system, given back when the block is freed,
// whatever the sizes freed before. Otherwise the C library's heap keeps what
// such a block leaves, a hole the next block of another size may not fit,
// and the process's memory grows with every screen's pictures. Best effort.
void KeepLargeBlocksApart(std::size_t fromBytes);

// Thread priorities, best effort: nothing depends on them.
enum class ThreadPriority { BelowNormal, Normal, AboveNormal, Highest };
void SetCurrentThreadPriority(ThreadPriority priority);

// Ends the process with the code through the C library's exit: the exit hook
// runs first (the host closes its window and stops its audio), then static
// objects are destroyed. A test may replace the ending itself with a handler
// (which then runs instead of exit, and may throw to unwind the test).
[[noreturn]] void ExitProcess(int code);
void SetExitHook(std::function<void()> hook);
using ExitHandler = std::function<void(int code)>;
ExitHandler SetExitHandler(ExitHandler handler);

} // namespace platform
