// The crash report window in a real window of its own on a private X server:
// the window of the title at its client size, with the face and the report
// field drawn by the toolkit, and the report on the clipboard for other
// programs while it is open.

#include "framework/crash/CrashReportWindows.h"
#include "framework/widgets/WidgetManager.h"
#include "tests/framework/app/XclipPaste.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace KorvoTest {
namespace {

using namespace Korvo;
using namespace testsupport;

TEST(CrashReportWindowsX, TheReportWindowIsARealWindowOfItsOwn)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer << "\n" << x.Server().Log();
    CrashReportRequest request;
    request.mReport = "Exception: Access Violation\r\n";
    CrashReportWindows windows(request);
    ASSERT_FALSE(windows.IsDone());
    uint32_t step = 0;
    // Redrawn before each grab, so that the first frame after the window
    // maps is shown.
    Shot shot = GrabWindowWhen(
        x.Dir(), "Fatal Error!", 400, 300,
        [&] {
            windows.GetWindow(CrashReportWindows::WINDOW_REPORT)->mManager->MarkAllDirty();
            windows.Step(step++ * CrashReportWindows::kPollMs);
        },
        [](const Shot& s) { return s.At(2, 2) == 0xD4D0C8u && s.At(20, 250) == 0xFFFFFFu; });
    ASSERT_EQ(shot.width, 400);
    EXPECT_EQ(shot.At(2, 2), 0xD4D0C8u);     // the face
    EXPECT_EQ(shot.At(20, 250), 0xFFFFFFu);  // inside the report field
    EXPECT_EQ(shot.At(8 + 150, 92), 0x808080u); // its border
    // The title line's text is drawn in black on the face.
    int dark = 0;
    for (int y = 8; y < 30; ++y)
        for (int x = 8; x < 392; ++x)
            dark += shot.At(x, y) == 0u;
    EXPECT_GT(dark, 50);
}

TEST(CrashReportWindowsX, OtherProgramsPasteTheReportWhileTheWindowIsOpen)
{
    SdlXSession x;
    ASSERT_TRUE(x.Started()) << kNoXServer << "\n" << x.Server().Log();
    ASSERT_EQ(std::system("command -v xclip > /dev/null"), 0) << "xclip is missing (tools/install-deps.sh)";
    CrashReportRequest request;
    request.mReport = "Exception: Access Violation\r\nProduct: Caf\xE9\r\n";
    request.mClipboardText = request.mReport;
    CrashReportWindows windows(request);
    uint32_t now = 0;
    const auto step = [&] {
        now += CrashReportWindows::kPollMs;
        windows.Step(now);
    };
    // Asked again later: the window goes on answering while it is open.
    for (int paste = 0; paste < 2; ++paste) {
        SCOPED_TRACE(paste);
        EXPECT_EQ(PasteInXclip(x, step), "Exception: Access Violation\r\nProduct: Caf\xC3\xA9\r\n");
        EXPECT_FALSE(windows.IsDone());
    }
}

} // namespace
} // namespace KorvoTest
