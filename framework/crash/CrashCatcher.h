// The crash catcher: turns a fatal fault or an uncaught exception on any
// thread into a text report, writes it to "crash.txt", puts it on the
// clipboard, closes and keeps a demo being recorded, and hands the report to
// the report window when one is set. Every step that needs the application
// object is skipped when there is none.
#pragma once

#include "platform/crash/CrashCapture.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Korvo {

class KorvoAppBase;

// One line of the stack: a return address and what is known about it.
struct CrashFrame {
    uint64_t address = 0;
    std::string symbol; // demangled; empty when unknown
    uint64_t displacement = 0;
    std::string module; // file name without its folder
    int section = 0;
    uint64_t offset = 0;
};

// Everything a report is built from, once the addresses have been looked up.
struct CrashReportInput {
    uint32_t code = 0;
    uint64_t address = 0;
    uint32_t threadId = 0;
    std::string module; // file name of the faulting module, "" when none
    int section = 0;
    uint64_t offset = 0;
    std::vector<CrashFrame> frames;
    platform::CrashRegisters registers;
    std::string systemText; // the system lines, each ending in "\r\n"
    std::string appText;    // the application's crash information, may be empty
};

class CrashCatcher {
public:
    // Installs the capture with the catcher as its reporter. Run by a global
    // initialiser before the program's entry point; again is harmless.
    static bool Install();
    // Puts the previous handlers back (at process exit).
    static void SetFilter();

    // The application object, set by its constructor and never cleared.
    static void SetApplication(KorvoAppBase* app);
    static KorvoAppBase* Application();

    // Builds and handles the report of one crash (on the reporter thread).
    static void HandleException(const platform::CrashFacts& facts);

    // --- The report's pieces ---------------------------------------------------------
    // The name of an exception code, nullptr for a code with no name.
    static const char* ExceptionName(uint32_t code);
    static std::string HeaderText(uint32_t code, uint64_t address, uint32_t threadId);
    static std::string ErrorTitle(int section, uint64_t offset);
    static std::string StackText(const std::vector<CrashFrame>& frames);
    static std::string RegisterText(const platform::CrashRegisters& registers);
    // The "OS Ver: " line, and with an application the media library's lines.
    static std::string GetSysInfo();
    static std::string BuildReport(const CrashReportInput& input);
    // Looks the captured addresses up in the loaded modules.
    static CrashReportInput Resolve(const platform::CrashFacts& facts);
    // Where "crash.txt" goes: the application's data folder, the one it
    // will name before it has, or one of the program's own name in the
    // per-user data folder without an application; beside the program only
    // when there is no per-user data folder. Missing folders are made when
    // the report is written.
    static std::string ReportFilePath();
    static bool WriteReportFile(const std::string& report);

    // The report window: given the error title and the report, it returns
    // once the user has closed it. The crash windows by default; nothing is
    // shown while it is unset.
    using ReportWindowFn = void (*)(const std::string& errorTitle, const std::string& report);
    static ReportWindowFn sShowReportWindow;
    static void ShowReportWindow(const std::string& errorTitle, const std::string& report);

    // Settings and the state of the last crash.
    static bool sShowReportWindowOn;
    static bool sOfferUpload;
    static std::string sUploadHost;
    static std::string sErrorTitle;
    static std::string sErrorText;
    static bool sDemoAttached;
    static std::string sAttachedDemoName;
    // The report window puts the report on the clipboard (and serves it to
    // other programs while it is open); not when the crash came in a
    // playback, which leaves the clipboard alone.
    static bool sReportToClipboard;
};

} // namespace Korvo
