// The application's clipboard on a real X server: what it copies another
// program pastes, and what another program copied it pastes.

#include "tests/framework/AppTestSupport.h"

#include "platform/SdlHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace KorvoTest {
namespace {

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    quoted += text;
    quoted += "'";
    return quoted;
}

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
    // X hands the text over only while the owner answers the request, so the
    // events are pumped until xclip has it.
    const std::string out = session.Dir() / "pasted.txt";
    const std::string rc = session.Dir() / "rc.txt";
    std::string read = "( xclip -o -selection clipboard > ";
    read += Quote(out);
    read += " 2>&1; echo $? > ";
    read += Quote(rc);
    read += " ) &";
    ASSERT_EQ(std::system(read.c_str()), 0);
    for (int i = 0; i < 1000 && ReadFile(rc).find('\n') == std::string::npos; ++i) {
        host->PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(ReadFile(rc), "0\n") << ReadFile(out);
    EXPECT_EQ(ReadFile(out), "Caf\xC3\xA9 \xC2\xBD \xC3\xBFnd");

    // Another program's copy; xclip stays behind to serve it until the X
    // server ends. It takes the clipboard a moment after its command has
    // returned; until then the application still has its own text (or,
    // while the hand-over is under way, none).
    ASSERT_EQ(std::system("printf 'na\\303\\257ve \\342\\202\\254 5' | xclip -selection clipboard -i > /dev/null 2>&1"), 0);
    std::string pasted;
    for (int i = 0; i < 400; ++i) {
        pasted = app.GetClipboard();
        if (!pasted.empty() && pasted != "Caf\xE9 \xBD \xFFnd")
            break;
        host->PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    EXPECT_EQ(pasted, "na\xEFve ? 5");
}

} // namespace
} // namespace KorvoTest
