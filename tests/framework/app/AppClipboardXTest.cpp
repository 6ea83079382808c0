// The application's clipboard on a real X server: what it copies another
// program pastes, and what another program copied it pastes.

#include "tests/support/AppTestSupport.h"
#include "tests/framework/widgets/EditWidgetTestSupport.h"
#include "tests/framework/app/XclipPaste.h"

#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/host/SdlHost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace KorvoTest {
namespace {

TEST(AppClipboardX, CopiedTextReachesOtherProgramsAndTheirsComesBack)
{
    SdlXSession session;
    ASSERT_TRUE(session.Started()) << kNoXServer;
    ASSERT_EQ(std::system("command -v xclip > /dev/null"), 0) << "xclip is missing (tools/install-deps.sh)";
    AppEnvironment env;
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("Korvo Clipboard", 320, 240, &error);
    ASSERT_TRUE(host) << error;
    platform::ScopedCurrentHost current(host.get());
    TestKorvoApp app;

    app.CopyToClipboard("Caf\xE9 \xBD \xFFnd");
    EXPECT_EQ(PasteInXclip(session, [&] { host->PumpEvents(); }), "Caf\xC3\xA9 \xC2\xBD \xC3\xBFnd");

    // Another program's copy; xclip stays behind to serve it until the X
    // server ends. It takes the clipboard a moment after its command has
    // returned; until then the application still has its own text (or,
    // while the hand-over is under way, none).
    ASSERT_EQ(std::system("printf 'na\\303\\257ve \\342\\202\\254 5' | xclip -selection clipboard -i > /dev/null 2>&1"), 0);
    std::string pasted;
    WaitUntil([&] {
        pasted = app.GetClipboard();
        if (!pasted.empty() && pasted != "Caf\xE9 \xBD \xFFnd")
            return true;
        host->PumpEvents();
        return false;
    });
    EXPECT_EQ(pasted, "na\xEFve ? 5");
}

TEST(AppClipboardX, AnEditFieldCopiesToOtherProgramsAndPastesTheirText)
{
    SdlXSession session;
    ASSERT_TRUE(session.Started()) << kNoXServer;
    ASSERT_EQ(std::system("command -v xclip > /dev/null"), 0) << "xclip is missing (tools/install-deps.sh)";
    AppEnvironment env;
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("Korvo Edit Clipboard", 320, 240, &error);
    ASSERT_TRUE(host) << error;
    platform::ScopedCurrentHost current(host.get());
    TestKorvoApp app;
    WidgetManager manager(&app);
    manager.Resize(Rect(0, 0, 320, 240), Rect(0, 0, 320, 240));
    edittest::CellFont font;
    EditWidget field(7, nullptr);
    field.SetFont(&font);
    field.Resize(10, 10, 280, 24);
    manager.AddWidget(&field);
    manager.SetFocus(&field);
    auto control = [&manager](int letter) {
        manager.KeyDown(17);
        manager.KeyDown(letter);
        manager.KeyChar(char16_t(letter - 'A' + 1));
        manager.KeyUp(letter);
        manager.KeyUp(17);
    };

    // All of the field's text, selected from its start, copied with Ctrl+C.
    field.SetText(u"Gr\u00FC\u00DFe");
    manager.KeyDown(36); // Home
    manager.KeyUp(36);
    manager.KeyDown(16); // Shift+End
    manager.KeyDown(35);
    manager.KeyUp(35);
    manager.KeyUp(16);
    control('C');
    EXPECT_EQ(PasteInXclip(session, [&] { host->PumpEvents(); }), "Gr\xC3\xBC\xC3\x9F" "e");

    // Another program's copy pasted with Ctrl+V over the selection.
    ASSERT_EQ(std::system("printf 'na\\303\\257ve \\342\\202\\254 5' | xclip -selection clipboard -i > /dev/null 2>&1"), 0);
    EXPECT_TRUE(WaitUntil([&] {
        host->PumpEvents();
        return app.GetClipboard() == "na\xEFve ? 5";
    }));
    manager.KeyDown(36);
    manager.KeyUp(36);
    manager.KeyDown(16);
    manager.KeyDown(35);
    manager.KeyUp(35);
    manager.KeyUp(16);
    control('V');
    EXPECT_EQ(field.mString, u"na\u00EFve ? 5");
    manager.RemoveAllWidgets();
}

} // namespace
} // namespace KorvoTest
