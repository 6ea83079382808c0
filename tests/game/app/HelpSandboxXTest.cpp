// The help dialog in a real window: the sandbox opens it on the program
// folder's help pages on a private X server; clicks on the page turn it
// page by page (the picture changes each time) to the last page, whose
// button then reads "Done", shows "Back", and closes the help with button 1.
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace helpsandboxxtest {

namespace {

using namespace testsupport;

constexpr const char* kTitle = "Help, Tip and Story Sandbox";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kChannelTolerance = 24;
// A turned page changes at least this many pixels of the panel.
constexpr size_t kPageChange = 3000;

size_t Differing(const Shot& a, const Shot& b)
{
    size_t count = 0;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i)
        if (std::abs(int(a.rgb[i]) - int(b.rgb[i])) > kChannelTolerance)
            ++count;
    return count;
}

// How many pages the program folder's help has.
int ShippedPageCount()
{
    std::ifstream file(std::string(KORVO_PROGRAM_DIR) + "/data/help.txt");
    const std::regex count("\\s*PagesCount\\s*=\\s*(\\d+)\\s*");
    std::smatch match;
    for (std::string line; std::getline(file, line);)
        if (std::regex_match(line, match, count))
            return std::stoi(match[1].str());
    return 0;
}

TEST(HelpSandboxX, ClicksTurnTheHelpToItsLastPageAndDoneClosesIt)
{
    if (!std::filesystem::exists(KORVO_HELP_SANDBOX) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/data/help.txt"))
        GTEST_SKIP() << "no sandbox or no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (build the targets help_tip_story_sandbox and program_folder)";
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!ToolInstalled(tool))
            GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, imagemagick)";

    const int pages = ShippedPageCount();
    ASSERT_GE(pages, 2);
    const std::string of = "/" + std::to_string(pages);
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    SandboxWindow sandbox(dir, server.Display(), KORVO_HELP_SANDBOX, {"help"}, kTitle, kWidth, kHeight);
    ASSERT_TRUE(sandbox.Program().Started());
    ASSERT_TRUE(sandbox.Program().WaitToSay("ready")) << sandbox.Output();
    ASSERT_TRUE(sandbox.Program().WaitToSay("help page 1" + of + " next=Next prev=hidden")) << sandbox.Output();
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = sandbox.Window();
        return !window.empty();
    })) << sandbox.Output();
    ASSERT_TRUE(sandbox.Xdotool("mousemove 1279 1023"));

    Shot before = sandbox.WaitForGrab();
    ASSERT_NE(before.width, 0);
    for (int page = 2; page <= pages; ++page) {
        // A click on the page, away from its buttons, turns it. The pointer
        // leaves at once: on a busy machine the game takes the click after
        // it has gone, and the next click must still land where it is made.
        ASSERT_TRUE(sandbox.Xdotool("mousemove --window " + window + " 300 300 click 1 mousemove 1279 1023"));
        const std::string said = "help page " + std::to_string(page) + of + " next=" + (page == pages ? "Done" : "Next") +
                                 " prev=shown";
        ASSERT_TRUE(sandbox.Program().WaitToSay(said)) << sandbox.Output();
        Shot after;
        EXPECT_TRUE(WaitUntil([&] {
            after = sandbox.WaitForGrab();
            return Differing(after, before) > kPageChange;
        })) << "page " << page << " looks like the page before it";
        before = after;
    }
    EXPECT_EQ(sandbox.Count("help closed"), 0u) << sandbox.Output();

    // "Done" on the last page closes the help with button 1.
    ASSERT_TRUE(sandbox.Xdotool("mousemove --window " + window + " 732 580 click 1 mousemove 1279 1023"));
    ASSERT_TRUE(sandbox.Program().WaitToSay("help closed with 1")) << sandbox.Output();

    ASSERT_TRUE(sandbox.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(sandbox.Program().WaitToEnd()) << "the sandbox did not end: " << sandbox.Output();
    EXPECT_EQ(sandbox.Program().ExitCode(), 0) << sandbox.Output();
}

} // namespace

} // namespace helpsandboxxtest
