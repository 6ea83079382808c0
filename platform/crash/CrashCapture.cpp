/*
 * Turns a fatal signal or an uncaught exception into one crash report, then lets the process die.
 * The failing thread claims the crash, fills one shared record of facts and wakes a parked thread
 * through a pipe; that thread runs the reporter and answers on a second pipe, which the failing
 * thread polls. Installation has to come first, since it makes the pipes, starts the thread and
 * loads the unwinder ahead of a fault. The remaining functions do work unfit for a signal handler:
 * they place addresses in modules, read function symbols from ELF data and build text about the
 * system.
 */
#include "platform/crash/CrashCapture.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <exception>
#include <execinfo.h>
#include <fcntl.h>
#include <link.h>
#include <mutex>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/utsname.h>
#include <thread>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

// The stack flag counts for Segv alone, and the detail for Bus, Fpe and Ill; the other kinds
// ignore both.
uint32_t CrashExceptionCode(CrashKind kind, CrashDetail detail, bool nearStackPointer)
{
    switch (kind) {
    case CrashKind::Segv:
        return nearStackPointer ? crashcode::kStackOverflow : crashcode::kAccessViolation;
    case CrashKind::Bus:
        return detail == CrashDetail::BusMisaligned ? crashcode::kMisalignment : crashcode::kInPageError;
    case CrashKind::Fpe:
        switch (detail) {
        case CrashDetail::IntOverflow: return crashcode::kIntOverflow;
        case CrashDetail::FloatDivide: return crashcode::kFloatDivideByZero;
        case CrashDetail::FloatOverflow: return crashcode::kFloatOverflow;
        case CrashDetail::FloatUnderflow: return crashcode::kFloatUnderflow;
        case CrashDetail::FloatInexact: return crashcode::kFloatInexact;
        case CrashDetail::FloatInvalid: return crashcode::kFloatInvalid;
        // IntDivide and None both land here, so a floating-point signal with no known detail is
        // reported as an integer divide by zero.
        default: return crashcode::kIntDivideByZero;
        }
    case CrashKind::Ill:
        return detail == CrashDetail::PrivilegedOpcode ? crashcode::kPrivilegedInstruction
                                                       : crashcode::kIllegalInstruction;
    case CrashKind::Trap: return crashcode::kBreakpoint;
    case CrashKind::Abort:
    case CrashKind::UncaughtException: return crashcode::kCppException;
    }
    return crashcode::kCppException;
}

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT};
constexpr int kSignalCount = int(sizeof(kSignals) / sizeof(kSignals[0]));
// Time the faulting thread gives the reporter before it waits on the user.
constexpr int kReportTimeoutMs = 30000;
// A segment fault this close to the stack pointer is taken for a stack overflow.
constexpr uint64_t kStackOverflowReach = 64 * 1024;

// Entry i holds the action that kSignals[i] had before installation, so both arrays must keep the
// same order.
struct sigaction gPrevious[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
std::atomic<bool> gInstalled{false};
std::atomic<CrashReporterFn> gReporter{nullptr};
std::atomic<pid_t> gOwnerPid{0};
std::atomic<pid_t> gReporterTid{0};
// Zero until a thread claims the crash. It is not set back afterwards, so a process makes at most
// one report.
std::atomic<pid_t> gCrashingTid{0};
// In both pipes element 0 is the read end and element 1 the write end. A read end of -1 here tells
// InstallCrashCapture that the pipes and the thread are still to be made.
int gWakePipe[2] = {-1, -1};
int gDonePipe[2] = {-1, -1};
// Filled by the claiming thread before it writes the wake byte and read by the reporter thread
// after it has read that byte, so the pipe keeps the two apart without a lock.
CrashFacts gFacts;
std::mutex gInstallLock;

pid_t CurrentTid()
{
    return pid_t(syscall(SYS_gettid));
}

void WriteStderr(const char* text)
{
    // A plain write can be called in a signal handler, which stdio cannot.
    ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

// Every crash signal back to its default action, so the next one ends the process.
void ResetToDefault()
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals)
        sigaction(sig, &action, nullptr);
}

void ReporterThread()
{
    // This also tells InstallCrashCapture, which spins until the id is nonzero, that the thread is
    // running.
    gReporterTid.store(CurrentTid());
    for (;;) {
        char byte = 0;
        // The thread stays blocked here until a crash writes the wake byte.
        const ssize_t got = read(gWakePipe[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return;
        if (CrashReporterFn reporter = gReporter.load())
            reporter(gFacts);
        // Sent even when no reporter is set, so the faulting thread does not sit out its whole
        // timeout.
        const char done = 'd';
        ssize_t ignored = write(gDonePipe[1], &done, 1);
        (void)ignored;
    }
}

// Hands the facts to the reporter thread and waits for it (all of it safe in
// a signal handler).
void HandOffAndWait()
{
    const char wake = 'w';
    if (write(gWakePipe[1], &wake, 1) != 1)
        return;
    // The limit applies to one poll call and starts afresh after an interruption. It becomes -1,
    // meaning no limit, once the reporter says that it waits on the user.
    int timeout = kReportTimeoutMs;
    for (;;) {
        struct pollfd waiting = {gDonePipe[0], POLLIN, 0};
        const int ready = poll(&waiting, 1, timeout);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            WriteStderr("crash report: the reporter did not finish in time\n");
            return;
        }
        char byte = 0;
        const ssize_t got = read(gDonePipe[0], &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        // A report that shows a window sends 'u' and later 'd': the first byte lifts the limit and
        // loops, the second ends the wait. A closed pipe or a read error ends it too.
        if (got <= 0 || byte == 'd')
            return;
        if (byte == 'u')
            timeout = -1;
    }
}

// True when this thread may report: the reporter runs in this process, it is
// not the reporter itself that failed, and no other report is under way (a
// second faulting thread waits here until the first report ends the process).
bool ClaimCrash()
{
    // A forked child inherits the handlers but not the reporter thread, so with another process id
    // nobody would answer the pipe.
    if (!gInstalled.load() || gOwnerPid.load() != getpid() || gReporterTid.load() == 0)
        return false;
    const pid_t self = CurrentTid();
    // The reporter thread would be waiting for an answer that only it can send.
    if (self == gReporterTid.load())
        return false;
    pid_t expected = 0;
    // On failure the exchange puts the id of the thread that already claimed the crash into
    // expected, which the next test relies on.
    if (gCrashingTid.compare_exchange_strong(expected, self))
        return true;
    if (expected == self)
        return false; // a fault while this thread was capturing its first one
    // Returning instead would let the caller reset the handlers and end the process while the
    // first report is still being made.
    for (;;)
        pause();
}

// The same code number means different things for different signals: 1 is BUS_ADRALN for SIGBUS
// but FPE_INTDIV for SIGFPE. The signal is therefore checked along with the code.
CrashDetail DetailOf(int sig, int code)
{
    if (sig == SIGBUS && code == BUS_ADRALN)
        return CrashDetail::BusMisaligned;
    if (sig == SIGILL && code == ILL_PRVOPC)
        return CrashDetail::PrivilegedOpcode;
    if (sig == SIGFPE) {
        switch (code) {
        case FPE_INTDIV: return CrashDetail::IntDivide;
        case FPE_INTOVF: return CrashDetail::IntOverflow;
        case FPE_FLTDIV: return CrashDetail::FloatDivide;
        case FPE_FLTOVF: return CrashDetail::FloatOverflow;
        case FPE_FLTUND: return CrashDetail::FloatUnderflow;
        case FPE_FLTRES: return CrashDetail::FloatInexact;
        case FPE_FLTINV: return CrashDetail::FloatInvalid;
        default: break;
        }
    }
    return CrashDetail::None;
}

CrashKind KindOf(int sig)
{
    switch (sig) {
    case SIGSEGV: return CrashKind::Segv;
    case SIGBUS: return CrashKind::Bus;
    case SIGFPE: return CrashKind::Fpe;
    case SIGILL: return CrashKind::Ill;
    case SIGTRAP: return CrashKind::Trap;
    // Of the signals in kSignals only SIGABRT is left for this case.
    default: return CrashKind::Abort;
    }
}

// With no context, or on another processor, hasRegisters stays false and the registers stay zero;
// OnSignal depends on both.
void CaptureRegisters(void* context, CrashFacts& facts)
{
#if defined(__x86_64__)
    if (context == nullptr)
        return;
    const auto* uc = static_cast<const ucontext_t*>(context);
    const greg_t* g = uc->uc_mcontext.gregs;
    CrashRegisters& r = facts.registers;
    r.rax = uint64_t(g[REG_RAX]);
    r.rbx = uint64_t(g[REG_RBX]);
    r.rcx = uint64_t(g[REG_RCX]);
    r.rdx = uint64_t(g[REG_RDX]);
    r.rsi = uint64_t(g[REG_RSI]);
    r.rdi = uint64_t(g[REG_RDI]);
    r.r8 = uint64_t(g[REG_R8]);
    r.r9 = uint64_t(g[REG_R9]);
    r.r10 = uint64_t(g[REG_R10]);
    r.r11 = uint64_t(g[REG_R11]);
    r.r12 = uint64_t(g[REG_R12]);
    r.r13 = uint64_t(g[REG_R13]);
    r.r14 = uint64_t(g[REG_R14]);
    r.r15 = uint64_t(g[REG_R15]);
    r.rip = uint64_t(g[REG_RIP]);
    r.rsp = uint64_t(g[REG_RSP]);
    r.rbp = uint64_t(g[REG_RBP]);
    r.flags = uint64_t(g[REG_EFL]);
    // cs, gs and fs share one word, 16 bits each; ss, ds and es are not kept.
    const uint64_t segments = uint64_t(g[REG_CSGSFS]);
    // For example, the word 0x0000000200010033 gives cs 0x33, gs 1 and fs 2.
    r.cs = uint32_t(segments & 0xFFFF);
    r.gs = uint32_t((segments >> 16) & 0xFFFF);
    r.fs = uint32_t((segments >> 32) & 0xFFFF);
    facts.hasRegisters = true;
#else
    (void)context;
    (void)facts;
#endif
}

// The stack's return addresses from the given one on (the handler's own
// frames dropped); all of them when it is not among them.
__attribute__((noinline)) void CaptureFrames(uint64_t from, int skipWhenNotFound, CrashFacts& facts)
{
    // The 8 spare entries make up for the handler's own frames, which are dropped below: with 72
    // addresses read and 3 dropped, 69 remain and the full 64 can still be kept.
    void* raw[kMaxCrashFrames + 8];
    const int count = backtrace(raw, int(sizeof(raw) / sizeof(raw[0])));
    int first = -1;
    // A from of 0 skips the search, and skipWhenNotFound then decides where the copy starts.
    for (int i = 0; i < count && from != 0; ++i) {
        if (uint64_t(reinterpret_cast<uintptr_t>(raw[i])) == from) {
            first = i;
            break;
        }
    }
    // The minimum keeps the start inside what backtrace filled in: with 1 address and a skip of 2,
    // first becomes 1 and no frames are copied.
    if (first < 0)
        first = std::min(skipWhenNotFound, count);
    facts.frameCount = 0;
    for (int i = first; i < count && facts.frameCount < kMaxCrashFrames; ++i)
        facts.frames[facts.frameCount++] = uint64_t(reinterpret_cast<uintptr_t>(raw[i]));
}

// Fills gFacts step by step, since later steps use earlier ones: the registers give the program
// counter and stack pointer, these give the code, and the program counter marks where the frame
// list begins. When the claim is refused, the signal goes straight to its default action.
void OnSignal(int sig, siginfo_t* info, void* context)
{
    const int savedErrno = errno;
    if (ClaimCrash()) {
        gFacts = CrashFacts();
        gFacts.kind = KindOf(sig);
        gFacts.threadId = uint32_t(CurrentTid());
        CaptureRegisters(context, gFacts);
        gFacts.address = gFacts.registers.rip;
        if (info != nullptr && (sig == SIGSEGV || sig == SIGBUS))
            gFacts.dataAddress = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
        if (!gFacts.hasRegisters && info != nullptr)
            gFacts.address = uint64_t(reinterpret_cast<uintptr_t>(info->si_addr));
        const uint64_t sp = gFacts.registers.rsp;
        // A stack pointer of 0 means that no registers were captured. The smaller address is taken
        // from the larger because both are unsigned. With sp 0x50000, a fault at 0x4FFF8 is 8
        // bytes away and counts as a stack overflow; one at 0x30000 is 131072 away and does not.
        const bool nearStack = sig == SIGSEGV && sp != 0 &&
                               (gFacts.dataAddress > sp ? gFacts.dataAddress - sp : sp - gFacts.dataAddress) <
                                   kStackOverflowReach;
        gFacts.code = CrashExceptionCode(gFacts.kind, DetailOf(sig, info != nullptr ? info->si_code : 0), nearStack);
        CaptureFrames(gFacts.address, 0, gFacts);
        HandOffAndWait();
    }
    // The default action ends the process once the handler returns: a fault
    // comes again at the same instruction, a raised signal is delivered then.
    ResetToDefault();
    // The signal is blocked while its own handler runs, because SA_NODEFER is not set, so this one
    // stays pending until the return.
    raise(sig);
    errno = savedErrno;
}

// Must stay out of line, as CaptureFrames must: the skip of 2 below counts one frame for each of
// them, and inlining either would drop a frame of the caller.
[[noreturn]] __attribute__((noinline)) void OnTerminate()
{
    if (ClaimCrash()) {
        gFacts = CrashFacts();
        gFacts.kind = CrashKind::UncaughtException;
        gFacts.code = crashcode::kCppException;
        gFacts.threadId = uint32_t(CurrentTid());
        // Without a fault address, this function and the capture itself are dropped.
        CaptureFrames(0, 2, gFacts);
        // The nearest thing to a fault address here is the first return address kept.
        gFacts.address = gFacts.frameCount > 0 ? gFacts.frames[0] : 0;
        HandOffAndWait();
    }
    // Without this, the SIGABRT from abort would enter OnSignal first.
    ResetToDefault();
    std::abort();
}

bool MakePipe(int fds[2])
{
    // The close-on-exec flag keeps the pipe ends out of programs that this process starts.
    return pipe2(fds, O_CLOEXEC) == 0;
}

} // namespace

namespace {
// The alternate stacks handed out, kept for the life of the process (a
// signal may still come while a thread ends), up to a fixed number of threads.
constexpr int kMaxCrashStacks = 64;
// A thread writes only the slot whose index it drew from the counter, so the array needs no lock.
void* gCrashStacks[kMaxCrashStacks] = {};
std::atomic<int> gCrashStackCount{0};
} // namespace

void GiveThreadCrashStack()
{
    const int slot = gCrashStackCount.fetch_add(1);
    if (slot >= kMaxCrashStacks)
        return;
    // The larger of the two sizes wins: a SIGSTKSZ of 8192 gives 32768, so 65536 is used, while
    // one of 20000 gives 80000.
    const std::size_t size = std::max<std::size_t>(64 * 1024, std::size_t(SIGSTKSZ) * 4);
    void* memory = std::malloc(size);
    if (memory == nullptr)
        return;
    gCrashStacks[slot] = memory;
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = memory;
    stack.ss_size = size;
    if (sigaltstack(&stack, nullptr) != 0) {
        gCrashStacks[slot] = nullptr;
        std::free(memory);
    }
}

// If the memory or the switch fails, mMemory stays null: the thread keeps the stack it had, and
// the destructor does nothing.
ThreadCrashStack::ThreadCrashStack()
{
    const std::size_t size = std::max<std::size_t>(64 * 1024, std::size_t(SIGSTKSZ) * 4);
    void* memory = std::malloc(size);
    if (memory == nullptr)
        return;
    stack_t stack;
    std::memset(&stack, 0, sizeof(stack));
    stack.ss_sp = memory;
    stack.ss_size = size;
    stack_t old;
    std::memset(&old, 0, sizeof(old));
    if (sigaltstack(&stack, &old) != 0) {
        std::free(memory);
        return;
    }
    mMemory = memory;
    mOldStack = old.ss_sp;
    mOldSize = old.ss_size;
    // SS_DISABLE says that the thread had no alternate stack before; handing it back in the
    // destructor turns the feature off again.
    mOldFlags = old.ss_flags & SS_DISABLE;
}

// If the old stack cannot be put back, the memory stays allocated, because a later signal could
// still run on it.
ThreadCrashStack::~ThreadCrashStack()
{
    if (mMemory == nullptr)
        return;
    stack_t old;
    std::memset(&old, 0, sizeof(old));
    old.ss_sp = mOldStack;
    old.ss_size = mOldSize;
    old.ss_flags = mOldFlags;
    // Freed only once the thread no longer uses it.
    if (sigaltstack(&old, nullptr) == 0)
        std::free(mMemory);
}

bool InstallCrashCapture(CrashReporterFn reporter)
{
    std::lock_guard<std::mutex> lock(gInstallLock);
    // Stored before the installed check, which is how a second call changes the reporter and
    // nothing else.
    gReporter.store(reporter);
    if (gInstalled.load())
        return true;
    // The pipes and the thread outlive UninstallCrashCapture, so a later installation skips this
    // block and only puts the handlers back.
    if (gWakePipe[0] < 0) {
        if (!MakePipe(gWakePipe))
            return false;
        if (!MakePipe(gDonePipe)) {
            close(gWakePipe[0]);
            close(gWakePipe[1]);
            // Back to -1, so that a later call tries to make both pipes again.
            gWakePipe[0] = gWakePipe[1] = -1;
            return false;
        }
        // The unwinder loads on first use; it must not load in a signal handler.
        void* warm[4];
        (void)backtrace(warm, 4);
        gOwnerPid.store(getpid());
        try {
            std::thread(ReporterThread).detach();
        } catch (...) {
            return false;
        }
        // A fault right after installation is reported too.
        while (gReporterTid.load() == 0)
            std::this_thread::yield();
    }
    GiveThreadCrashStack();
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = OnSignal;
    // SA_SIGINFO selects the three-argument handler. SA_ONSTACK runs it on the thread's alternate
    // stack where there is one, and on the ordinary stack otherwise.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &action, &gPrevious[i]);
    gPreviousTerminate = std::set_terminate(OnTerminate);
    // Set last: a fault before this point fails ClaimCrash and gets the default action without a
    // report.
    gInstalled.store(true);
    return true;
}

void UninstallCrashCapture()
{
    std::lock_guard<std::mutex> lock(gInstallLock);
    if (!gInstalled.load())
        return;
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kSignals[i], &gPrevious[i], nullptr);
    std::set_terminate(gPreviousTerminate);
    gInstalled.store(false);
}

bool CrashCaptureInstalled()
{
    return gInstalled.load();
}

void CrashReportWaitsForUser()
{
    // A 'u' from another thread could sit in the pipe with nobody reading it and lift the time
    // limit of a later crash.
    if (CurrentTid() != gReporterTid.load())
        return;
    const char user = 'u';
    ssize_t ignored = write(gDonePipe[1], &user, 1);
    (void)ignored;
}

namespace {

std::string OwnProgramPath()
{
    char path[4096];
    // readlink adds no terminating zero, so the string is built from the returned length. A
    // failure gives an empty path.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    return length > 0 ? std::string(path, std::size_t(length)) : std::string();
}

// Carries the address into the dl_iterate_phdr callback and the answer out of it.
struct LocateSearch {
    uint64_t address = 0;
    bool found = false;
    bool isMain = false;
    CrashLocation location;
};

int LocateInObject(struct dl_phdr_info* info, std::size_t, void* data)
{
    auto* search = static_cast<LocateSearch*>(data);
    int segment = 0;
    for (int i = 0; i < int(info->dlpi_phnum); ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        if (header.p_type != PT_LOAD)
            continue;
        // Counts loadable segments only, so the number can differ from the header's index.
        ++segment;
        const uint64_t start = uint64_t(info->dlpi_addr) + uint64_t(header.p_vaddr);
        // Testing the start first keeps the subtraction from wrapping. A segment loaded at 0x12000
        // with size 0x500 holds 0x12040 at offset 0x40, but not 0x12500.
        if (search->address >= start && search->address - start < uint64_t(header.p_memsz)) {
            search->found = true;
            // The main program is listed with an empty name, so its path has to come from
            // OwnProgramPath.
            search->isMain = info->dlpi_name == nullptr || info->dlpi_name[0] == '\0';
            search->location.module = search->isMain ? OwnProgramPath() : std::string(info->dlpi_name);
            search->location.section = segment;
            search->location.offset = search->address - start;
            // A nonzero result stops dl_iterate_phdr.
            return 1;
        }
    }
    return 0;
}

// Copying the bytes allows an address of any alignment. The caller must have checked that 8 bytes
// are there; the two readers below have the same rule for 4 and 2.
uint64_t Read64(const uint8_t* p)
{
    uint64_t value = 0;
    std::memcpy(&value, p, 8);
    return value;
}
uint32_t Read32(const uint8_t* p)
{
    uint32_t value = 0;
    std::memcpy(&value, p, 4);
    return value;
}
uint16_t Read16(const uint8_t* p)
{
    uint16_t value = 0;
    std::memcpy(&value, p, 2);
    return value;
}

// Written with a subtraction because offset plus length could wrap around. With size 100 and
// offset 90, a length of 10 fits and 11 does not.
bool InRange(uint64_t offset, uint64_t length, std::size_t size)
{
    return offset <= size && length <= size - offset;
}

// The program's own function symbols and where it is loaded, read once.
struct OwnSymbols {
    std::once_flag once;
    // Sorted by address in the file's own numbering, as the binary search in CrashSymbolName
    // requires.
    std::vector<ElfFunction> functions;
    // What the loader added to the file's addresses; subtracting it from a running address gives
    // the file's.
    uint64_t bias = 0;
};
OwnSymbols gOwnSymbols;

int FindMainBias(struct dl_phdr_info* info, std::size_t, void* data)
{
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') {
        *static_cast<uint64_t*>(data) = uint64_t(info->dlpi_addr);
        return 1;
    }
    return 0;
}

// Runs once through call_once, so a file that could not be read leaves the list empty for good.
void LoadOwnSymbols()
{
    constexpr long kMaxImage = 1L << 30;
    const std::string path = OwnProgramPath();
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return;
    std::vector<uint8_t> image;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        const long size = std::ftell(file);
        if (size > 0 && size <= kMaxImage && std::fseek(file, 0, SEEK_SET) == 0) {
            image.resize(std::size_t(size));
            if (std::fread(image.data(), 1, image.size(), file) != image.size())
                image.clear();
        }
    }
    std::fclose(file);
    // After a failed read the size is 0, which gives an empty list.
    gOwnSymbols.functions = ReadElfFunctions(image.data(), image.size());
    dl_iterate_phdr(FindMainBias, &gOwnSymbols.bias);
}

// The demangler allocates its result with malloc, so it is copied and freed here. A name that it
// rejects, such as a plain C one, is returned unchanged.
std::string Demangle(const char* name)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    if (status != 0 || plain == nullptr)
        return name;
    std::string result(plain);
    std::free(plain);
    return result;
}

} // namespace

bool LocateCrashAddress(uint64_t address, CrashLocation& out)
{
    LocateSearch search;
    search.address = address;
    dl_iterate_phdr(LocateInObject, &search);
    // An address that is not found clears out, so no earlier result remains in it.
    out = search.found ? search.location : CrashLocation();
    return search.found;
}

// Addresses in the main program are looked up in its own symbol table, which can name functions
// that are not exported; those in libraries go through dladdr. An address in the main program that
// no symbol covers gives an empty name without trying dladdr.
std::string CrashSymbolName(uint64_t address, uint64_t& displacement)
{
    displacement = 0;
    LocateSearch search;
    search.address = address;
    dl_iterate_phdr(LocateInObject, &search);
    if (search.found && search.isMain) {
        std::call_once(gOwnSymbols.once, LoadOwnSymbols);
        const std::vector<ElfFunction>& functions = gOwnSymbols.functions;
        const uint64_t fileAddress = address - gOwnSymbols.bias;
        // Finds the first function that starts beyond the address; the one before it is the last
        // to start at or below. With starts 0x1000 and 0x2000, address 0x2010 steps back to 0x2000
        // and the displacement is 0x10.
        auto after = std::upper_bound(functions.begin(), functions.end(), fileAddress,
                                      [](uint64_t value, const ElfFunction& f) { return value < f.address; });
        if (after != functions.begin()) {
            const ElfFunction& function = *(after - 1);
            // A symbol without a size is taken to reach to the next one.
            if (function.size == 0 || fileAddress - function.address < function.size) {
                displacement = fileAddress - function.address;
                return Demangle(function.name.c_str());
            }
        }
        return {};
    }
    Dl_info info;
    // dladdr can succeed with the module alone, and then the symbol name is null.
    if (dladdr(reinterpret_cast<void*>(uintptr_t(address)), &info) != 0 && info.dli_sname != nullptr) {
        displacement = address - uint64_t(reinterpret_cast<uintptr_t>(info.dli_saddr));
        return Demangle(info.dli_sname);
    }
    return {};
}

std::vector<ElfFunction> ReadElfFunctions(const uint8_t* data, std::size_t size)
{
    std::vector<ElfFunction> functions;
    constexpr std::size_t kHeaderSize = 64;
    // The size is tested before the bytes are compared, and it also covers the fixed header fields
    // read below.
    if (data == nullptr || size < kHeaderSize || std::memcmp(data, ELFMAG, SELFMAG) != 0 ||
        data[EI_CLASS] != ELFCLASS64 || data[EI_DATA] != ELFDATA2LSB)
        return functions;
    const uint64_t sectionTable = Read64(data + 0x28);
    const uint16_t sectionEntry = Read16(data + 0x3A);
    const uint16_t sectionCount = Read16(data + 0x3C);
    constexpr uint16_t kSectionHeaderSize = 64;
    // The product is made in 64 bits, since two large 16-bit values would overflow an int. After
    // this check, a section header with an index below sectionCount can be read.
    if (sectionEntry < kSectionHeaderSize || !InRange(sectionTable, uint64_t(sectionEntry) * sectionCount, size))
        return functions;

    struct Section {
        uint32_t type;
        uint64_t offset;
        uint64_t length;
        uint32_t link;
        uint64_t entry;
    };
    auto section = [&](uint32_t index) {
        const uint8_t* p = data + sectionTable + uint64_t(index) * sectionEntry;
        return Section{Read32(p + 4), Read64(p + 0x18), Read64(p + 0x20), Read32(p + 0x28), Read64(p + 0x38)};
    };
    // The full table when there is one, else the dynamic symbols.
    int chosen = -1;
    for (uint32_t i = 0; i < sectionCount; ++i) {
        const uint32_t type = section(i).type;
        if (type == SHT_SYMTAB) {
            chosen = int(i);
            break;
        }
        if (type == SHT_DYNSYM && chosen < 0)
            chosen = int(i);
    }
    if (chosen < 0)
        return functions;
    const Section symbols = section(uint32_t(chosen));
    // The link field is the index of the section with the names. Requiring entries of at least 24
    // bytes covers the fields read below and rules out a division by zero.
    if (symbols.link >= sectionCount || symbols.entry < 24 || !InRange(symbols.offset, symbols.length, size))
        return functions;
    const Section names = section(symbols.link);
    if (!InRange(names.offset, names.length, size))
        return functions;
    // A partial entry at the end is dropped: 50 bytes of 24-byte entries make 2 symbols.
    const uint64_t count = symbols.length / symbols.entry;
    for (uint64_t i = 0; i < count && functions.size() < kMaxElfFunctions; ++i) {
        const uint8_t* p = data + symbols.offset + i * symbols.entry;
        const uint32_t nameOffset = Read32(p);
        const uint8_t info = p[4];
        const uint16_t sectionIndex = Read16(p + 6);
        const uint64_t value = Read64(p + 8);
        const uint64_t length = Read64(p + 16);
        // Keeps functions defined in this file; undefined ones are imports and have no address
        // here.
        if (ELF64_ST_TYPE(info) != STT_FUNC || sectionIndex == SHN_UNDEF || value == 0 || nameOffset >= names.length)
            continue;
        const char* name = reinterpret_cast<const char*>(data + names.offset + nameOffset);
        const std::size_t room = std::size_t(names.length - nameOffset);
        const void* end = std::memchr(name, 0, room);
        // A name with no terminating zero ends where the string table does.
        const std::size_t nameLength = end != nullptr ? std::size_t(static_cast<const char*>(end) - name) : room;
        if (nameLength == 0)
            continue;
        functions.push_back(ElfFunction{value, length, std::string(name, nameLength)});
    }
    // Among symbols with one address the largest comes first, so the step back in CrashSymbolName
    // meets the smallest.
    std::sort(functions.begin(), functions.end(), [](const ElfFunction& a, const ElfFunction& b) {
        return a.address < b.address || (a.address == b.address && a.size > b.size);
    });
    return functions;
}

std::string OperatingSystemText()
{
    struct utsname names;
    if (uname(&names) != 0)
        return {};
    std::string text = names.sysname;
    text += ' ';
    text += names.release;
    text += ' ';
    text += names.version;
    text += ' ';
    text += names.machine;
    return text;
}

std::string MediaLibraryText()
{
    SDL_version version;
    // Asks the SDL library that is running, whose version may differ from the headers used in the
    // build.
    SDL_GetVersion(&version);
    const char* video = SDL_GetCurrentVideoDriver();
    const char* audio = SDL_GetCurrentAudioDriver();
    std::string text = "SDL Ver: ";
    text += std::to_string(int(version.major));
    text += '.';
    text += std::to_string(int(version.minor));
    text += '.';
    text += std::to_string(int(version.patch));
    text += "\r\n";
    text += "Video Driver: ";
    text += video != nullptr ? video : "none";
    text += "\r\nAudio Driver: ";
    text += audio != nullptr ? audio : "none";
    text += "\r\n";
    return text;
}

} // namespace platform
