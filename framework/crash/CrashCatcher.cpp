/*
 * Turns the raw facts of a crash into a text report, stores it on disk and shows it to the user.
 * Installation happens in a global initialiser, so a crash can arrive before an application object
 * exists, and steps that need one test the pointer first. For each crash the addresses are
 * resolved to modules and symbols, the text pieces are joined, and the file is written before the
 * clipboard, demo and window steps run. Those later steps share their results with the window
 * through the class's static members.
 */
#include "framework/crash/CrashCatcher.h"

#include "core/StringUtil.h"
#include "framework/crash/CrashReportWindows.h"
#include "framework/app/KorvoAppBase.h"
#include "platform/files/AppData.h"
#include "platform/files/BesideProgram.h"
#include "platform/files/Files.h"
#include "platform/system/ProgramImage.h"

#include <atomic>
#include <cstdlib>

namespace Korvo {

namespace {

// Set by the application and read while a crash is handled, possibly on another thread, hence
// atomic. The constant initial value is in place before dynamic initialisers run, so an early
// crash reads null.
std::atomic<KorvoAppBase*> gCatcherApp{nullptr};

struct NamedCode {
    uint32_t code;
    const char* name;
};

// Searched from the front by ExceptionName, so the order of entries carries no meaning.
constexpr NamedCode kExceptionNames[] = {
    {0x40000005, "Segment Notification"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single step"},
    {0x00000000, "Wait 0"},
    {0x00000080, "Abandoned Wait 0"},
    {0x000000C0, "User APC"},
    {0x00000102, "Timeout"},
    {0x00000103, "Pending"},
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000017, "No Memory"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Noncontinuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide by Zero"},
    {0xC000008F, "Float Inexact Result"},
    {0xC0000090, "Float Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide by Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Ctrl+C Exit"},
};

using ull = unsigned long long;

void ReportCrash(const platform::CrashFacts& facts)
{
    CrashCatcher::HandleException(facts);
}

void RestoreAtExit()
{
    CrashCatcher::SetFilter();
}

// Installed before the program's entry point, in every program that holds an
// application object.
const bool gCatcherInstalled = CrashCatcher::Install();

// The crash windows, with what the catcher knows of the crash: the demo
// that goes with an upload, and the server when one is set and offered.
void ShowCrashWindows(const std::string& errorTitle, const std::string& report)
{
    // sAttachedDemoName may still hold the name from an earlier crash, so sDemoAttached decides
    // whether it is passed on; otherwise the request gets an empty name.
    CrashReportRequest request = MakeCrashReportRequest(
        CrashCatcher::Application(), errorTitle, report,
        CrashCatcher::sDemoAttached ? CrashCatcher::sAttachedDemoName : std::string(), CrashCatcher::sUploadHost);
    request.mOfferUpload = CrashCatcher::sOfferUpload;
    if (CrashCatcher::sReportToClipboard)
        request.mClipboardText = report;
    ShowCrashReportWindows(request);
}

} // namespace

CrashCatcher::ReportWindowFn CrashCatcher::sShowReportWindow = ShowCrashWindows;
// Tested by HandleException alone: calling ShowReportWindow directly shows the window whatever
// this says.
bool CrashCatcher::sShowReportWindowOn = true;
bool CrashCatcher::sOfferUpload = true;
std::string CrashCatcher::sUploadHost;
std::string CrashCatcher::sErrorTitle;
std::string CrashCatcher::sErrorText;
bool CrashCatcher::sDemoAttached = false;
std::string CrashCatcher::sAttachedDemoName;
bool CrashCatcher::sReportToClipboard = true;

// The exit hook is registered only after the capture has been installed, so a failed attempt
// leaves nothing to undo and may be repeated.
bool CrashCatcher::Install()
{
    // Remembers the registration across calls, since std::atexit would otherwise run the hook once
    // for each successful Install.
    static bool exitHookSet = false;
    if (!platform::InstallCrashCapture(ReportCrash))
        return false;
    if (!exitHookSet) {
        exitHookSet = true;
        std::atexit(RestoreAtExit);
    }
    return true;
}

// Leaves the exit hook registered, so a later Install can capture again and is still undone at
// exit.
void CrashCatcher::SetFilter()
{
    platform::UninstallCrashCapture();
}

// The cast to void merely uses the constant, which is otherwise unreferenced; the capture was
// installed by its initialiser, not by this call.
void CrashCatcher::SetApplication(KorvoAppBase* app)
{
    (void)gCatcherInstalled;
    gCatcherApp.store(app);
}

KorvoAppBase* CrashCatcher::Application()
{
    return gCatcherApp.load();
}

const char* CrashCatcher::ExceptionName(uint32_t code)
{
    for (const NamedCode& named : kExceptionNames)
        if (named.code == code)
            return named.name;
    return nullptr;
}

// The address is padded to eight digits but not cut. Code 0xC0000005 at 0x7FF612345678 in thread
// 0x1A2C gives "Exception: Access Violation (code 0xc0000005) at address 7FF612345678 in thread
// 1A2C".
std::string CrashCatcher::HeaderText(uint32_t code, uint64_t address, uint32_t threadId)
{
    if (const char* name = ExceptionName(code))
        return StrFormat("Exception: %s (code 0x%x) at address %08llX in thread %X\r\n", name, unsigned(code),
                         ull(address), unsigned(threadId));
    return StrFormat("Unknown exception: (code 0x%x) at address %08llX in thread %X\r\n", unsigned(code),
                     ull(address), unsigned(threadId));
}

// Section 1 and offset 0x2A40 give "Exception at 0001:00002A40", the same section and offset form
// as the report's "Logical Address" line.
std::string CrashCatcher::ErrorTitle(int section, uint64_t offset)
{
    return StrFormat("Exception at %04X:%08llX", unsigned(section), ull(offset));
}

// A frame with a symbol prints as name and displacement, such as "0000000140001234 Foo+14"; one
// without falls back to section, offset and module, which are zeros and an empty name when the
// address lies in no known module.
std::string CrashCatcher::StackText(const std::vector<CrashFrame>& frames)
{
    std::string text;
    for (const CrashFrame& frame : frames) {
        if (!frame.symbol.empty()) {
            text += StrFormat("%016llX ", ull(frame.address));
            text += frame.symbol;
            text += StrFormat("+%llX\r\n", ull(frame.displacement));
        } else {
            text += StrFormat("%016llX %04X:%08llX ", ull(frame.address), unsigned(frame.section),
                              ull(frame.offset));
            text += frame.module;
            text += "\r\n";
        }
    }
    return text;
}

std::string CrashCatcher::RegisterText(const platform::CrashRegisters& r)
{
    std::string text;
    text += StrFormat("RAX:%016llX RBX:%016llX RCX:%016llX RDX:%016llX RSI:%016llX RDI:%016llX\r\n", ull(r.rax),
                      ull(r.rbx), ull(r.rcx), ull(r.rdx), ull(r.rsi), ull(r.rdi));
    text += StrFormat("R8:%016llX R9:%016llX R10:%016llX R11:%016llX\r\n", ull(r.r8), ull(r.r9), ull(r.r10),
                      ull(r.r11));
    text += StrFormat("R12:%016llX R13:%016llX R14:%016llX R15:%016llX\r\n", ull(r.r12), ull(r.r13), ull(r.r14),
                      ull(r.r15));
    text += StrFormat("RIP:%016llX RSP:%016llX  RBP:%016llX\r\n", ull(r.rip), ull(r.rsp), ull(r.rbp));
    text += StrFormat("CS:%04X SS:%04X DS:%04X ES:%04X FS:%04X GS:%04X\r\n", r.cs, r.ss, r.ds, r.es, r.fs, r.gs);
    text += StrFormat("Flags:%08llX\r\n", ull(r.flags));
    return text;
}

std::string CrashCatcher::GetSysInfo()
{
    std::string text = "OS Ver: ";
    text += platform::OperatingSystemText();
    text += "\r\n";
    if (Application() != nullptr)
        text += platform::MediaLibraryText();
    return text;
}

// Each piece ends its own last line, so a lone "\r\n" between two pieces makes the blank line that
// separates them. The module is cut to its file name here because Resolve stores it as the lookup
// returned it.
std::string CrashCatcher::BuildReport(const CrashReportInput& input)
{
    std::string report = HeaderText(input.code, input.address, input.threadId);
    report += "Module: ";
    report += GetFileNameFromPath(input.module);
    report += "\r\n";
    report += StrFormat("Logical Address: %04X:%08llX\r\n", unsigned(input.section), ull(input.offset));
    report += "\r\n";
    report += StackText(input.frames);
    report += "\r\n";
    report += RegisterText(input.registers);
    report += "\r\n";
    report += input.systemText;
    // Without application text its separating blank line is dropped too, so the report ends with
    // the system lines.
    if (!input.appText.empty()) {
        report += "\r\n";
        report += input.appText;
    }
    return report;
}

// Frame 0 is looked up at its exact address and later frames as return addresses. Whatever cannot
// be resolved keeps its default of zero or an empty string, and the report is still built.
CrashReportInput CrashCatcher::Resolve(const platform::CrashFacts& facts)
{
    CrashReportInput input;
    input.code = facts.code;
    input.address = facts.address;
    input.threadId = facts.threadId;
    input.registers = facts.registers;
    platform::CrashLocation location;
    if (platform::LocateCrashAddress(facts.address, location)) {
        input.module = location.module;
        input.section = location.section;
        input.offset = location.offset;
    } else {
        // Whatever module text a failed lookup left is kept, while section and offset stay 0.
        input.module = location.module;
    }
    // The second bound stops the loop at the capture's limit even if the frame count were larger.
    for (int i = 0; i < facts.frameCount && i < platform::kMaxCrashFrames; ++i) {
        CrashFrame frame;
        frame.address = facts.frames[i];
        // A return address points after its call; the call's own address
        // names the right function (and line) when a call ends a function.
        const uint64_t lookup = i > 0 && frame.address > 0 ? frame.address - 1 : frame.address;
        frame.symbol = platform::CrashSymbolName(lookup, frame.displacement);
        // The displacement was measured from the address one byte lower, so one is added back. For
        // a function at 0x1000 and a return address of 0x1020, the lookup at 0x101F gives 0x1F,
        // and the report shows +20.
        if (i > 0 && !frame.symbol.empty())
            ++frame.displacement;
        platform::CrashLocation where;
        // Uses the unshifted address, so section and offset match the address printed on the same
        // line.
        if (platform::LocateCrashAddress(frame.address, where)) {
            frame.module = GetFileNameFromPath(where.module);
            frame.section = where.section;
            frame.offset = where.offset;
        }
        input.frames.push_back(frame);
    }
    // With no captured frames, the crash address itself becomes the single stack line. It is no
    // return address, so it is looked up without stepping back a byte.
    if (input.frames.empty()) {
        CrashFrame frame;
        frame.address = input.address;
        frame.module = GetFileNameFromPath(input.module);
        frame.section = input.section;
        frame.offset = input.offset;
        frame.symbol = platform::CrashSymbolName(input.address, frame.displacement);
        input.frames.push_back(frame);
    }
    return input;
}

std::string CrashCatcher::ReportFilePath()
{
    // The data folder once the application has named it (also after the
    // application has gone); before that, the one it will name; without an
    // application at all, one of the program's own name. The program's
    // folder (read-only where the game is installed) only when there is no
    // per-user data folder.
    std::string folder = GetAppDataFolder();
    if (folder.empty()) {
        const std::string base = platform::AppDataFolder();
        KorvoAppBase* app = Application();
        if (!base.empty())
            folder = app != nullptr ? app->AppDataFolderUnder(base)
                                    : base + "/" + GetFileNameFromPath(platform::ProgramPath());
    }
    // Also reached when the application's own choice of folder came back empty.
    if (folder.empty())
        folder = platform::FolderForFilesBesideProgram("");
    // Either slash counts as a separator already present. An empty folder gets none, which leaves
    // the relative path "crash.txt" rather than one in the root.
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\')
        folder += '/';
    return folder + "crash.txt";
}

// The extra newline goes into the file alone; the clipboard and window get the report without it.
// HandleException ignores the result, so a failed write does not hold up the later steps.
bool CrashCatcher::WriteReportFile(const std::string& report)
{
    std::string content = report;
    content += "\n";
    return platform::WriteFileAtomic(ReportFilePath(), content.data(), content.size());
}

void CrashCatcher::ShowReportWindow(const std::string& errorTitle, const std::string& report)
{
    sErrorTitle = errorTitle;
    sErrorText = report;
    if (sShowReportWindow != nullptr) {
        // Must come before the window function, which returns only once the user has closed the
        // window.
        platform::CrashReportWaitsForUser();
        sShowReportWindow(errorTitle, report);
    }
}

void CrashCatcher::HandleException(const platform::CrashFacts& facts)
{
    // The faulting thread waits for this report and may hold a lock of the
    // program's (the display lock, held through every frame). The report is
    // made of what takes none of them and written first, so it is never
    // lost; what follows only tries the display lock (the cursor) or keeps
    // away from it (the windows' images), so the report never waits on it.
    KorvoAppBase* app = Application();
    CrashReportInput input = Resolve(facts);
    input.systemText = GetSysInfo();
    if (app != nullptr)
        input.appText = app->GetCrashInfoText();
    const std::string report = BuildReport(input);
    const std::string title = ErrorTitle(input.section, input.offset);
    WriteReportFile(report);

    // A playback leaves the clipboard alone, the report window's too.
    sReportToClipboard = app == nullptr || !app->mPlayingDemoBuffer;
    if (app != nullptr) {
        app->CrashOccurred();
        app->CopyToClipboard(report);
    }

    // Cleared for each crash, so that a demo attached to an earlier one is not offered again.
    sDemoAttached = false;
    if (app != nullptr) {
        // The idle event is prepared before the file is written, and the file's name is then taken
        // for the upload.
        if (app->mRecordingDemoBuffer) {
            app->PrepareDemoEvent(DEMO_IDLE);
            app->WriteDemoFile();
            sAttachedDemoName = app->mDemoFileName;
            sDemoAttached = true;
        }
        const std::string crashDemo = app->GetCrashDemoFileName();
        // Runs after the recording step and overwrites its name, so the application's crash demo
        // wins when both exist.
        if (!crashDemo.empty()) {
            sAttachedDemoName = crashDemo;
            sDemoAttached = true;
        }
        // Cleared last: the clipboard choice and the recording step above still need these flags
        // as they were at the crash.
        app->mRecordingDemoBuffer = false;
        app->mPlayingDemoBuffer = false;
    }

    // Stored here as well as in ShowReportWindow, so title and text can be read even when the
    // window is switched off.
    sErrorTitle = title;
    sErrorText = report;
    if (sShowReportWindowOn)
        ShowReportWindow(title, report);
}

} // namespace Korvo
