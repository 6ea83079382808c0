// A program on the framework in a real window: started on a private X
// server, its button clicked through real X events, then closed with Alt+F4;
// it must see the click and end in order with exit code 0.

#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace {

using namespace testsupport;

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

// Polls until the file holds the text, up to the time-out.
bool WaitForText(const std::string& path, const std::string& text, int timeoutMs)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (FileExists(path) && ReadFile(path).find(text) != std::string::npos)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(AppWindowX, ARealClickReachesTheButtonAndClosingEndsInOrder)
{
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << "Xvfb could not be started (is the xvfb package installed?)";

    // The program's runtime folder must be private to be used.
    std::filesystem::create_directory(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const std::string out = dir / "out.txt";
    const std::string rc = dir / "rc.txt";
    const std::string env = "DISPLAY=" + server.Display() + " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy" +
                            " XDG_DATA_HOME=" + Quote(dir / "data") + " XDG_CONFIG_HOME=" +
                            Quote(dir / "config") + " XDG_RUNTIME_DIR=" + Quote(dir / "run") +
                            " ASAN_OPTIONS=detect_leaks=0";
    const std::string start = "( " + env + " " + Quote(KORVO_FRAMEWORK_SAMPLE) + " > " + Quote(out) +
                              " 2>&1; echo $? > " + Quote(rc) + " ) &";
    ASSERT_EQ(std::system(start.c_str()), 0);

    // The window exists once the program has made it.
    const std::string window = dir / "window.txt";
    const std::string find = "DISPLAY=" + server.Display() +
                             " timeout 20 xdotool search --sync --name 'Korvo Framework Sample' > " +
                             Quote(window) + " 2>/dev/null";
    ASSERT_EQ(std::system(find.c_str()), 0) << ReadFile(out);
    ASSERT_TRUE(WaitForText(out, "loaded", 20000)) << ReadFile(out);
    // Asked again once loaded: the display may have made its window anew
    // while it started (a busy machine can see the first one), and the
    // newest window is the one that stays.
    ASSERT_EQ(std::system(find.c_str()), 0) << ReadFile(out);
    std::string id = ReadFile(window);
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    id = id.substr(id.rfind('\n') + 1);
    ASSERT_FALSE(id.empty());

    const std::string xdo = "DISPLAY=" + server.Display() + " xdotool ";
    std::string click = xdo + "mousemove --window " + id + " 320 240 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    EXPECT_TRUE(WaitForText(out, "pressed 1", 10000)) << ReadFile(out);

    std::string close = xdo + "key --window " + id + " alt+F4";
    ASSERT_EQ(std::system(close.c_str()), 0);
    ASSERT_TRUE(WaitForText(rc, "\n", 20000)) << "the program did not end: " << ReadFile(out);
    EXPECT_EQ(ReadFile(rc), "0\n") << ReadFile(out);
    EXPECT_NE(ReadFile(out).find("closed"), std::string::npos) << ReadFile(out);
}

} // namespace
