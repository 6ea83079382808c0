// The crash report: its header, stack, register, system and application
// sections built from a crash's facts; the catcher's flow with an application
// (report file, clipboard, a recording demo closed and attached, the report
// window); and a real program crashing on purpose with "-crash".

#include "tests/support/AppTestSupport.h"

#include "core/StringUtil.h"
#include "framework/crash/CrashCatcher.h"
#include "framework/crash/CrashReportWindows.h"
#include "platform/crash/CrashCapture.h"
#include "platform/window/SmallWindow.h"
#include "platform/window/WindowMessages.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace KorvoTest {
namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
}

TEST(CrashReport, TheHeaderNamesTheExceptionOrCallsItUnknown)
{
    struct Case {
        uint32_t code;
        const char* header;
    };
    const Case cases[] = {
        {0xC0000005, "Exception: Access Violation (code 0xc0000005) at address 0040A1B2 in thread 1A2C\r\n"},
        {0xC00000FD, "Exception: Stack Overflow (code 0xc00000fd) at address 0040A1B2 in thread 1A2C\r\n"},
        {0x00000000, "Exception: Wait 0 (code 0x0) at address 0040A1B2 in thread 1A2C\r\n"},
        {0xC0000094, "Exception: Integer Divide by Zero (code 0xc0000094) at address 0040A1B2 in thread 1A2C\r\n"},
        {0xE06D7363, "Unknown exception: (code 0xe06d7363) at address 0040A1B2 in thread 1A2C\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrashCatcher::HeaderText(c.code, 0x40A1B2, 0x1A2C), c.header);
    // Addresses of this machine keep all their digits.
    EXPECT_EQ(CrashCatcher::HeaderText(0x80000003, 0x7F12345678AB, 7),
              "Exception: Breakpoint (code 0x80000003) at address 7F12345678AB in thread 7\r\n");
    EXPECT_EQ(CrashCatcher::ExceptionName(0xC000013A), std::string("Ctrl+C Exit"));
    EXPECT_EQ(CrashCatcher::ExceptionName(0xC0000001), nullptr);
    EXPECT_EQ(CrashCatcher::ErrorTitle(1, 0x1F0), "Exception at 0001:000001F0");
}

CrashReportInput SampleInput()
{
    CrashReportInput input;
    input.code = 0xC0000005;
    input.address = 0x55550000123A;
    input.threadId = 0x2A;
    input.module = "/opt/game/bin/korvo";
    input.section = 2;
    input.offset = 0x123A;
    CrashFrame named;
    named.address = 0x55550000123A;
    named.symbol = "Game::Update(int)";
    named.displacement = 0x1A;
    CrashFrame bare;
    bare.address = 0x7F0000004000;
    bare.module = "libc.so.6";
    bare.section = 3;
    bare.offset = 0x400;
    input.frames = {named, bare};
    input.registers.rax = 1;
    input.registers.rip = 0x55550000123A;
    input.registers.rsp = 0x7FFC00001000;
    input.registers.rbp = 0x7FFC00001040;
    input.registers.cs = 0x33;
    input.registers.flags = 0x10246;
    input.systemText = "OS Ver: Linux 6.1.0 #1 SMP x86_64\r\n";
    input.appText = "Product: Korvo\r\nVersion: 1.0\r\n";
    return input;
}

TEST(CrashReport, TheSectionsFollowEachOtherInTheirOrder)
{
    const std::vector<std::string> lines = Lines(CrashCatcher::BuildReport(SampleInput()));
    const std::vector<std::string> expected = {
        "Exception: Access Violation (code 0xc0000005) at address 55550000123A in thread 2A",
        "Module: korvo",
        "Logical Address: 0002:0000123A",
        "",
        "000055550000123A Game::Update(int)+1A",
        "00007F0000004000 0003:00000400 libc.so.6",
        "",
        "RAX:0000000000000001 RBX:0000000000000000 RCX:0000000000000000 RDX:0000000000000000 "
        "RSI:0000000000000000 RDI:0000000000000000",
        "R8:0000000000000000 R9:0000000000000000 R10:0000000000000000 R11:0000000000000000",
        "R12:0000000000000000 R13:0000000000000000 R14:0000000000000000 R15:0000000000000000",
        "RIP:000055550000123A RSP:00007FFC00001000  RBP:00007FFC00001040",
        "CS:0033 SS:0000 DS:0000 ES:0000 FS:0000 GS:0000",
        "Flags:00010246",
        "",
        "OS Ver: Linux 6.1.0 #1 SMP x86_64",
        "",
        "Product: Korvo",
        "Version: 1.0",
        "",
    };
    EXPECT_EQ(lines, expected);
}

TEST(CrashReport, AnEmptyApplicationTextAddsNothingNotEvenTheEmptyLine)
{
    CrashReportInput input = SampleInput();
    input.appText.clear();
    const std::string report = CrashCatcher::BuildReport(input);
    EXPECT_EQ(report.substr(report.size() - 37), "\r\nOS Ver: Linux 6.1.0 #1 SMP x86_64\r\n");
    // An address in no module: no name, logical address zero.
    input.module.clear();
    input.section = 0;
    input.offset = 0;
    const std::vector<std::string> lines = Lines(CrashCatcher::BuildReport(input));
    EXPECT_EQ(lines[1], "Module: ");
    EXPECT_EQ(lines[2], "Logical Address: 0000:00000000");
}

__attribute__((noinline)) uint64_t HereInTheProgram()
{
    return uint64_t(reinterpret_cast<uintptr_t>(__builtin_return_address(0)));
}

TEST(CrashReport, CapturedAddressesResolveToTheProgramsModuleAndFunctions)
{
    platform::CrashFacts facts;
    facts.code = 0xC0000005;
    facts.address = uint64_t(reinterpret_cast<uintptr_t>(&HereInTheProgram)) + 2;
    facts.frames[0] = facts.address;
    facts.frames[1] = HereInTheProgram(); // a return address in this test
    facts.frameCount = 2;
    const CrashReportInput input = CrashCatcher::Resolve(facts);
    EXPECT_EQ(input.module.substr(input.module.rfind('/') + 1), "framework_tests");
    EXPECT_GE(input.section, 1);
    ASSERT_EQ(input.frames.size(), 2u);
    EXPECT_NE(input.frames[0].symbol.find("HereInTheProgram"), std::string::npos) << input.frames[0].symbol;
    EXPECT_EQ(input.frames[0].displacement, 2u);
    EXPECT_NE(input.frames[1].symbol.find("CapturedAddressesResolve"), std::string::npos) << input.frames[1].symbol;
    EXPECT_EQ(input.frames[1].module, "framework_tests");

    // No frames captured: the fault's own address stands for the stack.
    facts.frameCount = 0;
    const CrashReportInput alone = CrashCatcher::Resolve(facts);
    ASSERT_EQ(alone.frames.size(), 1u);
    EXPECT_EQ(alone.frames[0].address, facts.address);
}

std::string gWindowTitle;
std::string gWindowReport;
void RecordReportWindow(const std::string& title, const std::string& report)
{
    gWindowTitle = title;
    gWindowReport = report;
}

TEST(CrashCatcherFlow, TheReportGoesToFileClipboardAndWindowAndARecordingIsClosed)
{
    AppEnvironment env;
    auto app = std::make_unique<TestKorvoApp>();
    const std::string appData = env.mData + "/Studio/KorvoTest/";
    SetAppDataFolder(appData);
    app->mRecordingDemoBuffer = true;
    app->mDemoFileName = appData + "last.dmo";
    ASSERT_EQ(CrashCatcher::Application(), app.get());

    gWindowTitle.clear();
    gWindowReport.clear();
    const CrashCatcher::ReportWindowFn shownBefore = CrashCatcher::sShowReportWindow;
    CrashCatcher::sShowReportWindow = RecordReportWindow;
    platform::CrashFacts facts;
    facts.code = 0xC0000005;
    facts.address = uint64_t(reinterpret_cast<uintptr_t>(&HereInTheProgram));
    CrashCatcher::HandleException(facts);

    const std::string file = ReadFile(appData + "crash.txt");
    EXPECT_EQ(file.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << file;
    EXPECT_NE(file.find("\r\nProduct: KorvoTest\r\n"), std::string::npos);
    EXPECT_EQ(file, gWindowReport + "\n");
    EXPECT_EQ(gWindowTitle.rfind("Exception at 000", 0), 0u) << gWindowTitle;
    EXPECT_EQ(CrashCatcher::sErrorText, gWindowReport);
    EXPECT_EQ(app->GetClipboard(), gWindowReport);
    EXPECT_TRUE(app->mCrashed);

    // The demo being recorded was written and goes with the report.
    EXPECT_TRUE(std::filesystem::exists(appData + "last.dmo"));
    EXPECT_TRUE(CrashCatcher::sDemoAttached);
    EXPECT_EQ(CrashCatcher::sAttachedDemoName, appData + "last.dmo");
    EXPECT_FALSE(app->mRecordingDemoBuffer);

    // Once the application object is gone (a crash in its destructor) a
    // crash no longer reaches it: the report has no application lines, and
    // goes to the data folder all the same, made again if it went too.
    app.reset();
    EXPECT_EQ(CrashCatcher::Application(), nullptr);
    std::filesystem::remove_all(appData);
    CrashCatcher::HandleException(facts);
    CrashCatcher::sShowReportWindow = shownBefore;
    EXPECT_FALSE(std::filesystem::exists(env.mDir.Path() + "/crash.txt"));
    const std::string alone = ReadFile(appData + "crash.txt");
    EXPECT_EQ(alone.rfind("Exception: Access Violation", 0), 0u) << alone;
    EXPECT_EQ(alone.find("Product:"), std::string::npos);
    EXPECT_EQ(alone.find("SDL Ver:"), std::string::npos);
    EXPECT_EQ(alone.substr(alone.size() - 3), "\r\n\n");
    EXPECT_FALSE(CrashCatcher::sDemoAttached);
}

TEST(CrashCatcherFlow, BeforeAnyDataFolderIsNamedTheReportGoesWhereItWillBe)
{
    AppEnvironment env;
    const CrashCatcher::ReportWindowFn shownBefore = CrashCatcher::sShowReportWindow;
    CrashCatcher::sShowReportWindow = RecordReportWindow;
    SetAppDataFolder("");
    platform::CrashFacts facts;
    facts.code = 0xC0000005;
    {
        // The application exists but has not named its folder yet: the one
        // it will name, made now.
        TestKorvoApp app;
        CrashCatcher::HandleException(facts);
    }
    const std::string named = ReadFile(env.mData + "/Studio/KorvoTest/crash.txt");
    EXPECT_EQ(named.rfind("Exception: Access Violation", 0), 0u) << named;
    EXPECT_NE(named.find("\r\nProduct: KorvoTest\r\n"), std::string::npos);
    // No application ever named one: a folder of the program's own name.
    CrashCatcher::HandleException(facts);
    CrashCatcher::sShowReportWindow = shownBefore;
    const std::string alone = ReadFile(env.mData + "/framework_tests/crash.txt");
    EXPECT_EQ(alone.rfind("Exception: Access Violation", 0), 0u) << alone;
    EXPECT_FALSE(std::filesystem::exists(env.mDir.Path() + "/crash.txt"));
}

// Runs one test of this program in a child process that ends by its crash:
// in the folder, with the child's own scratch folders made there, and the
// sanitizers' fault handling out of the way (the catcher is installed after
// it and takes the faults anyway; the leak check would only see a process
// that did not end in order). The exit code as the shell tells it: 128 +
// the signal for a death by signal; 124 when it did not end in time.
int RunCrashingChild(const TempDir& dir, const std::string& test, const std::string& environment = {})
{
    std::string command = "ulimit -c 0; cd '";
    command += dir.Path();
    command += "' && KORVO_CRASH_CHILD=1 TMPDIR='" + dir.Path() + "' XDG_DATA_HOME='" + (dir / "data") + "' " +
               environment +
               " ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_abort=0:detect_stack_use_after_return=0"
               " timeout 120 /proc/";
    command += std::to_string(::getpid());
    command += "/exe --gtest_filter=" + test + " > '";
    command += dir / "out.txt";
    command += "' 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The one "crash.txt" below the folder; empty when there is none.
std::string FindReport(const std::string& folder)
{
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error))
        if (it->path().filename() == "crash.txt")
            return ReadFile(it->path().string());
    return {};
}

// The crash windows as the catcher shows them, on headless windows that are
// closed at once; then a mark with the report they showed.
void CloseCrashWindowsAtOnce(const std::string& errorTitle, const std::string& report)
{
    CrashReportWindows windows(MakeCrashReportRequest(CrashCatcher::Application(), errorTitle, report, {}, {}),
                               [](const std::string& title, int x, int y, int width, int height) {
                                   auto window =
                                       std::make_unique<platform::HeadlessSmallWindow>(title, x, y, width, height);
                                   window->Post(platform::wm::kClose);
                                   return std::unique_ptr<platform::SmallWindow>(std::move(window));
                               });
    windows.Run();
    WriteFile(std::getenv("KORVO_CRASH_MARK"), report);
}

// Run by the test below in a child process: a fault while the program holds
// its display lock, which the report must never wait for. Skipped in a
// normal run.
TEST(CrashCatcherProgram, FaultInsideTheDisplayLockInAChild)
{
    if (std::getenv("KORVO_CRASH_CHILD") == nullptr)
        GTEST_SKIP() << "only run as a child";
    AppEnvironment env;
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    app.Init();
    ASSERT_NE(app.mDDInterface, nullptr);
    CrashCatcher::sShowReportWindow = CloseCrashWindowsAtOnce;
    CritSectLock lock(app.mDDInterface->mCritSect); // the display lock
    volatile int* volatile nowhere = reinterpret_cast<volatile int*>(uintptr_t(16));
    *nowhere = 0;
}

TEST(CrashCatcherProgram, AFaultInsideTheDisplayLockIsReportedAndItsWindowsShow)
{
    TempDir dir;
    const std::string mark = dir / "windows.txt";
    const int code =
        RunCrashingChild(dir, "CrashCatcherProgram.FaultInsideTheDisplayLockInAChild", "KORVO_CRASH_MARK='" + mark + "'");
    const std::string out = ReadFile(dir / "out.txt");
    EXPECT_EQ(code, 128 + SIGSEGV) << out;
    EXPECT_EQ(out.find("did not finish in time"), std::string::npos) << out;
    // In the data folder of the child's application (its scratch folder is
    // in this one).
    const std::string report = FindReport(dir.Path());
    EXPECT_EQ(report.rfind("Exception: Access Violation (code 0xc0000005)", 0), 0u) << out;
    EXPECT_NE(report.find("\r\nProduct: KorvoTest\r\n"), std::string::npos);
    // The windows came up with the report and closed.
    EXPECT_EQ(ReadFile(mark) + "\n", report);
}

// Run by the test below in a child process of this program: an exception no
// one catches, on a thread of its own. Skipped in a normal run.
TEST(CrashCatcherProgram, UncaughtExceptionInAChild)
{
    if (std::getenv("KORVO_CRASH_CHILD") == nullptr)
        GTEST_SKIP() << "only run as a child";
    std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
}

TEST(CrashCatcherProgram, AnUncaughtExceptionIsReportedAsUnknownAndEndsTheProcess)
{
    TempDir dir;
    const int code = RunCrashingChild(dir, "CrashCatcherProgram.UncaughtExceptionInAChild");
    EXPECT_EQ(code, 128 + SIGABRT) << ReadFile(dir / "out.txt");

    // No application object: in the data folder of the program's name, not
    // beside the program (the working folder), and without the
    // application's lines.
    EXPECT_FALSE(std::filesystem::exists(dir / "crash.txt"));
    const std::string report = ReadFile(dir / "data/framework_tests/crash.txt");
    EXPECT_EQ(report.rfind("Unknown exception: (code 0xe06d7363) at address ", 0), 0u) << report;
    EXPECT_NE(report.find("\r\n\r\nOS Ver: Linux "), std::string::npos) << report;
    EXPECT_EQ(report.find("Product:"), std::string::npos);
}

// Run by the test below in a child process: a thread with a crash stack of
// its own runs out of stack. Skipped in a normal run.
int Deeper(int depth)
{
    volatile char frame[512];
    frame[0] = char(depth);
    if (depth < 0)
        return 0;
    return Deeper(depth + 1) + frame[0];
}

TEST(CrashCatcherProgram, StackOverflowOnAThreadInAChild)
{
    if (std::getenv("KORVO_CRASH_CHILD") == nullptr)
        GTEST_SKIP() << "only run as a child";
    std::thread([] {
        platform::ThreadCrashStack crashStack;
        Deeper(0);
    }).join();
}

TEST(CrashCatcherProgram, AStackOverflowOnAnotherThreadIsReported)
{
    TempDir dir;
    const int code = RunCrashingChild(dir, "CrashCatcherProgram.StackOverflowOnAThreadInAChild");
    EXPECT_EQ(code, 128 + SIGSEGV) << ReadFile(dir / "out.txt");
    const std::string report = FindReport(dir / "data");
    EXPECT_EQ(report.rfind("Exception: Stack Overflow (code 0xc00000fd)", 0), 0u) << report;
}

#ifdef KORVO_FRAMEWORK_SAMPLE
TEST(CrashCatcherProgram, CrashingOnPurposeWritesTheReportAndEnds)
{
    TempDir dir;
    const std::string data = dir / "data";
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    // In a sanitizer build its own fault handlers stand aside (the catcher,
    // installed after them, takes the faults anyway), and its leak check is
    // off: the process ends by the fault, not in order.
    std::string command = "ulimit -c 0; cd '";
    command += dir.Path();
    command += "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME='";
    command += data;
    command += "' XDG_CONFIG_HOME='";
    command += dir / "config";
    command += "' XDG_RUNTIME_DIR='";
    command += dir / "run";
    command += "' ASAN_OPTIONS=detect_leaks=0:handle_segv=0:handle_abort=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0";
    command += " timeout 120 '" KORVO_FRAMEWORK_SAMPLE "' -crash > '";
    command += dir / "out.txt";
    command += "' 2>&1";
    const int status = std::system(command.c_str());
    // The shell tells a death by signal as 128 + the signal, or passes it on.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, 124) << "the crashed program did not end";
    EXPECT_EQ(code, 128 + SIGSEGV) << ReadFile(dir / "out.txt");

    const std::string report = FindReport(data);
    ASSERT_FALSE(report.empty()) << ReadFile(dir / "out.txt");
    EXPECT_FALSE(std::filesystem::exists(dir / "crash.txt"));

    const std::vector<std::string> lines = Lines(report);
    ASSERT_GT(lines.size(), 12u) << report;
    EXPECT_EQ(lines[0].rfind("Exception: Access Violation (code 0xc0000005) at address ", 0), 0u) << report;
    EXPECT_EQ(lines[1], "Module: framework_sample");
    EXPECT_EQ(lines[2].rfind("Logical Address: 000", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3], "");
    // The stack names the program's own functions, the faulting one first.
    EXPECT_NE(lines[4].find("HandleCommandLineParam"), std::string::npos) << report;
    EXPECT_NE(report.find("ParseCommandLine"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nRIP:"), std::string::npos);
    EXPECT_NE(report.find("\r\nFlags:"), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nOS Ver: Linux "), std::string::npos);
    EXPECT_NE(report.find("\r\nSDL Ver: 2."), std::string::npos);
    EXPECT_NE(report.find("\r\nVideo Driver: "), std::string::npos);
    EXPECT_NE(report.find("\r\n\r\nProduct: KorvoFrameworkSample\r\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\r\nPrimary ThreadId: "), std::string::npos);
}
#endif

} // namespace
} // namespace KorvoTest
