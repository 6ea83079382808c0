// Catching the fatal faults of the process (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGABRT) and uncaught C++ exceptions, and the facts a crash report
// is made of.
//
// The signal handler runs on an alternate stack and only does what is safe
// there: it copies the fault's facts (kind, address, registers, the raw
// return addresses of the stack, the thread id) into memory reserved at
// installation and wakes a reporter thread that was started at installation.
// The reporter thread calls the reporter function with those facts, outside
// the signal context, while the faulting thread waits. The process then ends
// by the same signal with the default action (an uncaught exception ends
// through abort), so its exit status tells what happened.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Exception codes the report's name table knows, as the faults map to them.
namespace crashcode {
constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;
constexpr uint32_t kMisalignment = 0x80000002;
constexpr uint32_t kBreakpoint = 0x80000003;
constexpr uint32_t kIllegalInstruction = 0xC000001D;
constexpr uint32_t kPrivilegedInstruction = 0xC0000096;
constexpr uint32_t kStackOverflow = 0xC00000FD;
constexpr uint32_t kIntDivideByZero = 0xC0000094;
constexpr uint32_t kIntOverflow = 0xC0000095;
constexpr uint32_t kFloatDivideByZero = 0xC000008E;
constexpr uint32_t kFloatInexact = 0xC000008F;
constexpr uint32_t kFloatInvalid = 0xC0000090;
constexpr uint32_t kFloatOverflow = 0xC0000091;
constexpr uint32_t kFloatUnderflow = 0xC0000093;
// An abort or an uncaught C++ exception: a code with no name.
constexpr uint32_t kCppException = 0xE06D7363;
} // namespace crashcode

// The kinds of fault, so callers above need no signal numbers.
enum class CrashKind { Segv, Bus, Fpe, Ill, Trap, Abort, UncaughtException };

// The fine detail of a fault, as the system gives it.
enum class CrashDetail {
    None,
    BusMisaligned,
    IntDivide,
    IntOverflow,
    FloatDivide,
    FloatOverflow,
    FloatUnderflow,
    FloatInexact,
    FloatInvalid,
    PrivilegedOpcode,
};

// The exception code a fault gives; a segment fault near the stack pointer
// counts as a stack overflow.
uint32_t CrashExceptionCode(CrashKind kind, CrashDetail detail, bool nearStackPointer);

// This machine's registers at the fault (x86-64), all zero when unknown.
struct CrashRegisters {
    uint64_t rax = 0, rbx = 0, rcx = 0, rdx = 0, rsi = 0, rdi = 0;
    uint64_t r8 = 0, r9 = 0, r10 = 0, r11 = 0, r12 = 0, r13 = 0, r14 = 0, r15 = 0;
    uint64_t rip = 0, rsp = 0, rbp = 0;
    uint32_t cs = 0, ss = 0, ds = 0, es = 0, fs = 0, gs = 0;
    uint64_t flags = 0;
};

constexpr int kMaxCrashFrames = 64;

// Everything the handler captures, in memory reserved beforehand.
struct CrashFacts {
    CrashKind kind = CrashKind::Segv;
    uint32_t code = 0;        // exception code (crashcode)
    uint64_t address = 0;     // where the fault happened (program counter)
    uint64_t dataAddress = 0; // the address touched, for memory faults
    uint32_t threadId = 0;
    bool hasRegisters = false;
    CrashRegisters registers;
    int frameCount = 0; // return addresses, the faulting one first
    uint64_t frames[kMaxCrashFrames] = {};
};

// Called on the reporter thread with the facts of the crash; when it returns
// the process ends. It may take as long as it needs (a window waiting for the
// user): the faulting thread waits for it without limit once
// CrashReportWaitsForUser has been called, and otherwise gives it 30 s, so a
// reporter stuck on a lock the crashed thread held cannot keep the process alive.
using CrashReporterFn = void (*)(const CrashFacts& facts);

// Installs the handlers (keeping the previous ones), the alternate stack of
// the calling thread, the terminate handler, and starts the reporter thread.
// A second call only changes the reporter. False when the thread or the
// pipes could not be made (nothing is installed then).
bool InstallCrashCapture(CrashReporterFn reporter);
// Puts the previous handlers back; the reporter thread stays parked.
void UninstallCrashCapture();
bool CrashCaptureInstalled();
// Gives the calling thread an alternate stack of its own, so that a stack
// overflow on it can still be reported (for up to 64 threads; the stacks are
// kept for the life of the process). Threads without one report other
// faults as usual.
void GiveThreadCrashStack();
// An alternate stack for the calling thread while the object lives, for
// threads that end before the process does: what the thread had before (a
// sanitizer's own stack, say) is put back, and the stack freed, when the
// object goes. Made and destroyed on the same thread.
class ThreadCrashStack {
public:
    ThreadCrashStack();
    ~ThreadCrashStack();
    ThreadCrashStack(const ThreadCrashStack&) = delete;
    ThreadCrashStack& operator=(const ThreadCrashStack&) = delete;

private:
    void* mMemory = nullptr;
    // The stack the thread had before.
    void* mOldStack = nullptr;
    std::size_t mOldSize = 0;
    int mOldFlags = 0;
};
// From the reporter: the report is done and now waits on the user.
void CrashReportWaitsForUser();

// Where an address lies: the file name (with its folder) of the module, and
// its loaded segment counted from 1 with the distance from that segment's
// start. False when no loaded module holds it (the name is then empty).
struct CrashLocation {
    std::string module;
    int section = 0;
    uint64_t offset = 0;
};
bool LocateCrashAddress(uint64_t address, CrashLocation& out);

// The name of the function holding the address, demangled, from the
// program's own symbol table or the dynamic symbols of a shared library, and
// the distance from its start. Empty when none is known.
std::string CrashSymbolName(uint64_t address, uint64_t& displacement);

// A function symbol of an ELF symbol table: its address in the file's own
// numbering, its size and its raw (mangled) name.
struct ElfFunction {
    uint64_t address = 0;
    uint64_t size = 0;
    std::string name;
};
// Reads the function symbols of a 64-bit little-endian ELF image held whole
// in memory (".symtab", else ".dynsym"), sorted by address. Any damage gives
// what was read before it; the work is bounded by the image's size, and at
// most kMaxElfFunctions symbols are kept.
constexpr std::size_t kMaxElfFunctions = 1u << 20;
std::vector<ElfFunction> ReadElfFunctions(const uint8_t* data, std::size_t size);

// The operating system line of a report: sysname, release, version, machine
// from uname, separated by blanks ("" when uname fails).
std::string OperatingSystemText();
// The media library's lines of a report: its version and the video and audio
// drivers in use ("none" for one not started), each line ending in "\r\n".
std::string MediaLibraryText();

} // namespace platform
