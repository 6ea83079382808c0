// The application's clipboard copy, product versions, crash information and
// the places of the desktop's windows around a mode change.

#include "tests/support/AppTestSupport.h"

#include "platform/system/Modules.h"
#include "platform/system/ProgramImage.h"
#include "platform/system/VersionInfo.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <map>
#include <string>
#include <vector>

namespace KorvoTest {
namespace {

// The app's strings hold one byte per character while the host's clipboard holds UTF-8, so 0xE9
// goes out as C3 A9 and 0xBD as C2 BD. The host's text is checked as well as the round trip,
// because two conversions with matching mistakes would still read back correctly.
TEST(AppClipboard, CopiesEightBitTextAndReadsItBack)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.CopyToClipboard("Caf\xE9 \xBD price");
    EXPECT_EQ(env.mHost.ClipboardTextUtf8(), "Caf\xC3\xA9 \xC2\xBD price");
    EXPECT_EQ(app.GetClipboard(), "Caf\xE9 \xBD price");

    // A clipboard that cannot be taken keeps what it had, and nothing fails.
    env.mHost.SetClipboardRefused(true);
    app.CopyToClipboard("other");
    EXPECT_EQ(app.GetClipboard(), "Caf\xE9 \xBD price");
}

// While mPlayingDemoBuffer is set, CopyToClipboard must not reach the host at all. The write count
// shows this more strictly than the text does, since it would also catch a write of unchanged
// text.
TEST(AppClipboard, APlaybackLeavesTheClipboardAlone)
{
    AppEnvironment env;
    env.mHost.SetClipboardTextUtf8("the user's");
    TestKorvoApp app;
    app.mPlayingDemoBuffer = true;
    app.CopyToClipboard("from the demo");
    app.mPlayingDemoBuffer = false;
    EXPECT_EQ(env.mHost.ClipboardTextUtf8(), "the user's");
    EXPECT_EQ(env.mHost.ClipboardWrites(), 1); // the test's own
}

// Puts the built-in modules back when a test has changed them.
struct ModulesRestored {
    // The destructor also runs when a failed ASSERT leaves the test early. Declare the guard
    // before the app, so that the app is destroyed first and the built-in modules come back after
    // it.
    ~ModulesRestored() { platform::RestoreBuiltInModules(); }
};

TEST(AppProductVersion, TheProgramsOwnFileGivesTheBuildsVersion)
{
    AppEnvironment env;
    TestKorvoApp app;
    const std::string version = platform::BuildProductVersion();
    // Without this stop, an empty build version would equal an empty result and the comparisons
    // below would prove nothing.
    ASSERT_FALSE(version.empty());
    // Init has not been called, so the constructor must have read the version already.
    EXPECT_EQ(app.mProductVersion, version);
    EXPECT_EQ(app.GetProductVersion(platform::ProgramPath()), version);

    // A file that carries no version data and a file that does not exist give the same empty
    // answer, so callers cannot tell the two apart.
    testsupport::WriteFile(env.mDir / "readme.txt", "text");
    EXPECT_EQ(app.GetProductVersion(env.mDir / "readme.txt"), "");
    EXPECT_EQ(app.GetProductVersion(env.mDir / "missing.exe"), "");
}

TEST(AppProductVersion, WithoutTheVersionLibraryTheVersionIsEmpty)
{
    AppEnvironment env;
    ModulesRestored restore;
    // The library has to go before the app is built, because the constructor looks the version up
    // and keeps the result.
    platform::RemoveModule("version.dll");
    TestKorvoApp app;
    EXPECT_EQ(app.mProductVersion, "");
    EXPECT_EQ(app.GetProductVersion(platform::ProgramPath()), "");

    // A library that lacks one of its entry points counts as missing.
    platform::RegisterModule(
        "version.dll",
        {platform::MakeModuleExport("GetFileVersionInfoSizeA",
                                    static_cast<platform::GetFileVersionInfoSizeFn>(&platform::GetFileVersionInfoSize)),
         platform::MakeModuleExport("VerQueryValueA", static_cast<platform::VerQueryValueFn>(&platform::VerQueryValue))});
    // A second app is needed, as the first one fixed its mProductVersion while the library was
    // absent. The module now offers the size and query functions but not GetFileVersionInfoA.
    TestKorvoApp partial;
    EXPECT_EQ(partial.mProductVersion, "");
}

// A version library whose files hold the string tables a test chooses.
std::vector<std::pair<std::string, std::string>> gFakeTables;

// Ignores the path and returns the size of a block built from gFakeTables, or 0 when there are no
// tables, which is how the real function reports a file without version data. FakeInfo builds the
// block again, so the tables must not change between the two calls.
uint32_t FakeSize(const char* /*path*/, uint32_t* handle)
{
    *handle = 0;
    return gFakeTables.empty() ? 0 : uint32_t(platform::MakeVersionBlock(gFakeTables).size());
}

// Fills the caller's buffer with the block whose size FakeSize reported. A buffer that is too
// short gets 0 for failure and no partial copy; a longer one is accepted and its tail left
// untouched.
int FakeInfo(const char* /*path*/, uint32_t /*handle*/, uint32_t length, void* data)
{
    std::vector<uint8_t> block = platform::MakeVersionBlock(gFakeTables);
    if (block.size() > length)
        return 0;
    std::memcpy(data, block.data(), block.size());
    return 1;
}

// Feeds chosen string tables through the two fakes and the platform's real query function, so the
// app's own choice of table is what gets tested.
TEST(AppProductVersion, TheWindowsLatin1TableAnswersWhenTheUnicodeOneIsMissing)
{
    AppEnvironment env;
    ModulesRestored restore;
    platform::RegisterModule(
        "version.dll",
        {platform::MakeModuleExport("GetFileVersionInfoSizeA", static_cast<platform::GetFileVersionInfoSizeFn>(&FakeSize)),
         platform::MakeModuleExport("GetFileVersionInfoA", static_cast<platform::GetFileVersionInfoFn>(&FakeInfo)),
         platform::MakeModuleExport("VerQueryValueA", static_cast<platform::VerQueryValueFn>(&platform::VerQueryValue))});
    // The two paths differ only in the code page half of the table name: 04B0 is Unicode and 04E4
    // is Windows Latin-1, both under language 0409.
    const std::string b0 = "\\StringFileInfo\\040904B0\\ProductVersion";
    const std::string e4 = "\\StringFileInfo\\040904E4\\ProductVersion";
    struct Case {
        std::vector<std::pair<std::string, std::string>> tables;
        std::string version;
    };
    // The second case lists the Latin-1 table first and still expects 4.2, so the preference
    // cannot come from the order in the file. A table for another language, or the right table
    // without a ProductVersion, gives an empty string, and so does a file with no tables.
    const std::vector<Case> cases = {
        {{{e4, "3.1"}}, "3.1"},
        {{{e4, "3.1"}, {b0, "4.2"}}, "4.2"},
        {{{"\\StringFileInfo\\040704B0\\ProductVersion", "5.0"}}, ""},
        {{{"\\StringFileInfo\\040904B0\\FileVersion", "5.0"}}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // Set before the app is built, because its constructor already asks the fake library for a
        // version.
        gFakeTables = c.tables;
        TestKorvoApp app;
        // The path need not name a real file, since both fakes ignore it.
        EXPECT_EQ(app.GetProductVersion("/any/program"), c.version) << c.version;
    }
    // The tables are global and would otherwise still be there for a later test.
    gFakeTables.clear();
}

TEST(AppCrashInfo, NamesTheProductItsRunTimeScreenAndMainThread)
{
    struct Case {
        uint32_t start;
        uint32_t runMs;
        bool windowed;
        uint32_t threadId;
        const char* lines;
    };
    // In the first case 3725 s is 1 h, 2 min and 5 s, and the extra 999 ms are dropped, not
    // rounded up. In the last the 32-bit tick starts at 2^32 - 1000 and reads 60000 after 61000
    // ms; unsigned subtraction still gives 61000, shown as 00:01:01. Thread ids are upper-case
    // hexadecimal without leading zeros.
    const Case cases[] = {
        {5000, 3725 * 1000 + 999, false, 0x1A2C,
         "Time Loaded: 01:02:05\r\nFullscreen: Yes\r\nPrimary ThreadId: 1A2C\r\n"},
        {5000, 0, true, 0xABCDEF01, "Time Loaded: 00:00:00\r\nFullscreen: No\r\nPrimary ThreadId: ABCDEF01\r\n"},
        // Hours go on past a day.
        {5000, 100 * 3600 * 1000 + 59 * 1000, true, 7, "Time Loaded: 100:00:59\r\nFullscreen: No\r\nPrimary ThreadId: 7\r\n"},
        // The tick wrapped since the start.
        {UINT32_MAX - 999, 61 * 1000, true, 7, "Time Loaded: 00:01:01\r\nFullscreen: No\r\nPrimary ThreadId: 7\r\n"},
    };
    for (const Case& c : cases) {
        AppEnvironment env; // its clock stands at 1000
        // Brings the clock to c.start before the app is built, since the run time counts from
        // construction. Each start must be at least 1000, or the unsigned subtraction would wrap.
        env.mClock.AdvanceMs(c.start - 1000);
        TestKorvoApp app;
        // A fixed version keeps the expected text independent of the build.
        app.mProductVersion = "1.0";
        env.mClock.AdvanceMs(c.runMs);
        app.mIsWindowed = c.windowed;
        app.mPrimaryThreadId = c.threadId;
        std::string expected = "Product: KorvoTest\r\nVersion: 1.0\r\n";
        expected += c.lines;
        EXPECT_EQ(app.GetCrashInfoText(), expected);
    }
}

TEST(AppCrashInfo, TheBaseAddsNoReportFields)
{
    AppEnvironment env;
    TestKorvoApp app;
    // The entry already present shows that the call neither clears the map nor adds to it.
    std::map<std::string, std::string> fields = {{"existing", "kept"}};
    app.GetCrashReportFields(fields);
    EXPECT_EQ(fields, (std::map<std::string, std::string>{{"existing", "kept"}}));
}

intptr_t OtherProc(platform::AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    return platform::DefaultAppWindowProc(window, message, wParam, lParam);
}

struct Place {
    int left, top, right, bottom;
    // Lets one EXPECT_EQ compare all four edges.
    bool operator==(const Place&) const = default;
};

Place PlaceOf(platform::AppWindow* window)
{
    Place p{};
    platform::GetAppWindowRect(window, p.left, p.top, p.right, p.bottom);
    return p;
}

// GoogleTest uses this to print the edges when a comparison fails; without it the message would
// show raw bytes.
std::ostream& operator<<(std::ostream& out, const Place& p)
{
    return out << p.left << "," << p.top << "," << p.right << "," << p.bottom;
}

// RememberWindowRect is called without an app object, so what it remembers lasts from one pass to
// the next. With false it stores a shown window it has not met and moves a known one back; the
// final pass with true moves the known ones back. It returns true for hidden, minimised and
// destroyed windows too.
TEST(AppWindowPlaces, ShownWindowsAreRememberedAndPutBackAroundAModeChange)
{
    AppEnvironment env;
    ASSERT_TRUE(platform::RegisterAppWindowClass("OtherProgram", OtherProc));
    auto make = [](int x, int y) {
        // The last two numbers are width and height, so a window made at 10, 20 has its right and
        // bottom edges at 310 and 220.
        platform::AppWindow* w = platform::CreateAppWindow("OtherProgram", u"other", 0, 0, x, y, 300, 200);
        platform::ShowAppWindow(w, platform::sw::kShowNoActivate);
        return w;
    };
    platform::AppWindow* shown = make(10, 20);
    platform::AppWindow* minimised = make(30, 40);
    platform::ShowAppWindow(minimised, platform::sw::kShowMinimized);
    platform::AppWindow* hidden = platform::CreateAppWindow("OtherProgram", u"hidden", 0, 0, 50, 60, 300, 200);
    platform::AppWindow* closed = make(70, 80);

    // Before the desktop's mode changes.
    for (platform::AppWindow* w : {shown, minimised, hidden, closed})
        EXPECT_TRUE(KorvoAppBase::RememberWindowRect(w, false));
    // Destroyed after it was remembered, so the last pass meets a stored window that no longer
    // exists.
    platform::DestroyAppWindow(closed);

    // The mode change squeezes everything into the corner.
    for (platform::AppWindow* w : {shown, minimised, hidden})
        platform::MoveAppWindow(w, 0, 0, 100, 100, false);
    // Made after the squeeze, so the next pass stores its place as 90, 100, 390, 300.
    platform::AppWindow* opened = make(90, 100); // opened since

    // At exit: new windows are remembered, known ones moved back.
    for (platform::AppWindow* w : {shown, minimised, hidden, opened})
        EXPECT_TRUE(KorvoAppBase::RememberWindowRect(w, false));
    EXPECT_EQ(PlaceOf(shown), (Place{10, 20, 310, 220}));
    // Neither window was showing normally when first met, so no place was stored and both stay
    // where the squeeze left them.
    EXPECT_EQ(PlaceOf(minimised), (Place{0, 0, 100, 100}));
    EXPECT_EQ(PlaceOf(hidden), (Place{0, 0, 100, 100}));

    // The desktop's mode is restored, which moves windows again; the last
    // pass puts every remembered window back.
    for (platform::AppWindow* w : {shown, opened})
        platform::MoveAppWindow(w, 5, 5, 50, 50, false);
    for (platform::AppWindow* w : {shown, minimised, hidden, opened, closed})
        EXPECT_TRUE(KorvoAppBase::RememberWindowRect(w, true));
    EXPECT_EQ(PlaceOf(shown), (Place{10, 20, 310, 220}));
    EXPECT_EQ(PlaceOf(opened), (Place{90, 100, 390, 300}));
    EXPECT_EQ(PlaceOf(minimised), (Place{0, 0, 100, 100}));
    EXPECT_FALSE(platform::IsAppWindow(closed));

    // The windows go first, so that their class is no longer in use when it is unregistered.
    for (platform::AppWindow* w : {shown, minimised, hidden, opened})
        platform::DestroyAppWindow(w);
    platform::UnregisterAppWindowClass("OtherProgram");
}

} // namespace
} // namespace KorvoTest
