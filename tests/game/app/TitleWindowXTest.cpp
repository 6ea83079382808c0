// The game's first minute as a player sees it, in a real window on a private
// X server: a splash logo, then the title picture whose bar fills while the
// game loads (full at once when loading ended behind the logos), then the
// main menu, to which the title hands over as soon as loading is done. Every check compares grabs of the window with later grabs of
// the same window, never with a picture drawn elsewhere, so the skinned
// button's font and the window's renderer may draw as they like. The
// program's debug output says which phase a grab belongs to.
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include "core/IniFile.h"
#include "graphics/ImageLib.h"
#include "platform/files/Registry.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testsupport;

const std::string kProgramDir = KORVO_PROGRAM_DIR;
const std::string kProgram = kProgramDir + "/tessaline-mahjong";
constexpr const char* kTitle = "Tessaline Mahjong - 1.0";
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The window's renderer may round a blend differently from one frame to the
// next one only by this much in a channel.
constexpr int kChannelTolerance = 8;

// Where the title's UI file puts the button and the bar, and the bar
// picture's size.
struct TitleLayout {
    Box button;
    Box bar;
};

bool ReadTitleLayout(TitleLayout& layout)
{
    IniFile_t file;
    if (!file.LoadFromFile(kProgramDir + "/ui/title.txt", true) || file.GetSection("Continue") == nullptr ||
        file.GetSection("Slider") == nullptr)
        return false;
    std::string position;
    file.GetSection("Continue")->GetString("Position", "", position);
    if (std::sscanf(position.c_str(), "%d,%d,%d,%d", &layout.button.x, &layout.button.y, &layout.button.width,
                    &layout.button.height) != 4)
        return false;
    layout.bar.x = file.GetSection("Slider")->GetInt("X", -1);
    layout.bar.y = file.GetSection("Slider")->GetInt("Y", -1);
    const auto picture = Korvo::ImageLib::GetImage(kProgramDir + "/images/title/title_progress.png");
    if (picture == nullptr)
        return false;
    layout.bar.width = picture->mWidth;
    layout.bar.height = picture->mHeight;
    return layout.bar.x >= 0 && layout.bar.y >= 0 && layout.bar.x + layout.bar.width <= kWidth &&
           layout.bar.y + layout.bar.height <= kHeight;
}

bool Close(uint32_t a, uint32_t b)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > kChannelTolerance)
            return false;
    return true;
}

// Pixels brighter than the dark of an empty window.
int Lit(const Shot& shot)
{
    int n = 0;
    for (size_t i = 0; i + 2 < shot.rgb.size(); i += 3)
        n += std::max({shot.rgb[i], shot.rgb[i + 1], shot.rgb[i + 2]}) > 48 ? 1 : 0;
    return n;
}

// The rows of the grab that are dark nearly from edge to edge between two
// rows that are not: a seam where a picture drawn in pieces left a row out.
std::vector<int> SeamRows(const Shot& shot)
{
    std::vector<double> dark(size_t(shot.height), 0.0);
    for (int y = 0; y < shot.height; ++y) {
        int n = 0;
        for (int x = 0; x < shot.width; ++x) {
            const uint32_t c = shot.At(x, y);
            n += std::max({c >> 16 & 0xFF, c >> 8 & 0xFF, c & 0xFF}) <= 24 ? 1 : 0;
        }
        dark[size_t(y)] = double(n) / double(shot.width);
    }
    std::vector<int> rows;
    for (int y = 1; y + 1 < shot.height; ++y)
        if (dark[size_t(y)] >= 0.9 && dark[size_t(y - 1)] < 0.5 && dark[size_t(y + 1)] < 0.5)
            rows.push_back(y);
    return rows;
}

// The title picture where neither the button, the bar nor the pointer (in
// the top left corner) can change it.
int DifferingBackground(const Shot& a, const Shot& b, const TitleLayout& layout)
{
    const Box pointer{0, 0, 64, 64};
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (!layout.button.Holds(x, y) && !layout.bar.Holds(x, y) && !pointer.Holds(x, y))
                n += Close(a.At(x, y), b.At(x, y)) ? 0 : 1;
    return n;
}

// The bar's middle rows of a grab, as 0xRRGGBB.
std::vector<uint32_t> BarMiddle(const Shot& shot, const Box& bar)
{
    std::vector<uint32_t> out;
    for (int y = bar.y + bar.height / 3; y < bar.y + bar.height - bar.height / 3; ++y)
        for (int x = bar.x; x < bar.x + bar.width; ++x)
            out.push_back(shot.At(x, y));
    return out;
}

// How far from its left end the bar's columns differ between two grabs: the
// last column that differs, plus one (0 when none does).
int ChangedColumns(const std::vector<uint32_t>& middle, const std::vector<uint32_t>& first, int width)
{
    const int rows = width > 0 ? int(middle.size()) / width : 0;
    int reach = 0;
    for (int x = 0; x < width; ++x)
        for (int r = 0; r < rows; ++r)
            if (!Close(middle[size_t(r * width + x)], first[size_t(r * width + x)]))
                reach = x + 1;
    return reach;
}

// Reads the window's pixels straight from the X server: quick enough to
// watch a bar that fills in a second or two, where a grab through a program
// started for it takes about as long.
class QuickGrabber {
public:
    QuickGrabber(const std::string& display, const std::string& window)
        : mDisplay(XOpenDisplay(display.c_str())), mWindow(std::strtoul(window.c_str(), nullptr, 10))
    {
        // A window gone or not yet shown makes a read fail; that is no
        // reason to end the test's process.
        XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    }
    ~QuickGrabber()
    {
        if (mDisplay != nullptr)
            XCloseDisplay(mDisplay);
    }
    QuickGrabber(const QuickGrabber&) = delete;
    QuickGrabber& operator=(const QuickGrabber&) = delete;

    bool Open() const { return mDisplay != nullptr && mWindow != 0; }
    // The whole window; an empty shot when it cannot be read.
    Shot Grab() const
    {
        Shot shot;
        if (!Open())
            return shot;
        XImage* image = XGetImage(mDisplay, mWindow, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr)
            return shot;
        shot.width = kWidth;
        shot.height = kHeight;
        shot.rgb.resize(size_t(kWidth) * kHeight * 3);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const unsigned long pixel = XGetPixel(image, x, y);
                uint8_t* out = &shot.rgb[(size_t(y) * kWidth + size_t(x)) * 3];
                out[0] = uint8_t((pixel & image->red_mask) >> Shift(image->red_mask));
                out[1] = uint8_t((pixel & image->green_mask) >> Shift(image->green_mask));
                out[2] = uint8_t((pixel & image->blue_mask) >> Shift(image->blue_mask));
            }
        XDestroyImage(image);
        return shot;
    }

private:
    static int Shift(unsigned long mask)
    {
        int shift = 0;
        while (mask != 0 && (mask & 1) == 0) {
            mask >>= 1;
            ++shift;
        }
        return shift;
    }

    ::Display* mDisplay;
    ::Window mWindow;
};

// The settings store of the fresh home says "window", as a player's earlier
// run that left the full screen would have.
void StoreWindowedMode(const TempDir& dir)
{
    ScopedEnv config("XDG_CONFIG_HOME", dir / "config");
    platform::ResetRegistryCache();
    platform::RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\Tessaline");
    ASSERT_NE(key, nullptr);
    const uint32_t window = 0;
    EXPECT_TRUE(platform::SetRegistryValue(key, "ScreenMode", platform::reg::kDword, &window, sizeof window));
    platform::CloseRegistryKey(key);
    platform::ResetRegistryCache();
}

TEST(TitleWindowX, LogosThenTheTitleFillsItsBarAndHandsOverToTheMainMenu)
{
    if (!std::filesystem::exists(kProgram) || !std::filesystem::exists(kProgramDir + "/properties/resources.xml"))
        GTEST_SKIP() << "no assembled program folder at " << kProgramDir << " (build the target program_folder)";
    if (!ToolInstalled("xdotool") || !ToolInstalled("import"))
        GTEST_SKIP() << "xdotool or ImageMagick's import is not installed";
    TitleLayout layout;
    ASSERT_TRUE(ReadTitleLayout(layout)) << "the title's UI file or bar picture does not read";

    LeakCheckPause xlibKeepsItsOwn;
    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    StoreWindowedMode(dir);
    ScopedEnv debug("KORVO_DEBUG_OUTPUT", "1"); // the child takes it over
    SandboxWindow game(dir, server.Display(), kProgram, {}, kTitle, kWidth, kHeight);
    ASSERT_TRUE(game.Program().Started());

    // The pointer goes into the window's corner as soon as there is one:
    // the game draws its own pointer, which must stay off the button and
    // the bar, and a move is no click, so the logos run their course.
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = game.Window();
        return !window.empty() || game.Program().Ended();
    }));
    ASSERT_FALSE(window.empty()) << game.Output();
    ASSERT_TRUE(game.Xdotool("mousemove --window " + window + " 4 4"));

    // A splash logo: lit pixels in a grab taken wholly before the logos
    // handed over.
    bool logoSeen = false;
    ASSERT_TRUE(WaitUntil([&] {
        if (game.Program().Ended())
            return true;
        const Shot shot = game.Grab();
        if (game.Program().Says("Start-up: logos finished"))
            return true;
        logoSeen = shot.width != 0 && Lit(shot) > 2000;
        return logoSeen;
    }));
    EXPECT_TRUE(logoSeen) << "no logo in the window before the title\n" << game.Output();

    // While loading: grabs taken wholly before the title was told that
    // loading is done. Their bars are judged against the first one.
    ASSERT_TRUE(game.Program().WaitToSay("Start-up: title shown")) << game.Output();
    const QuickGrabber quick(server.Display(), window);
    ASSERT_TRUE(quick.Open()) << "no connection to the X server";
    std::vector<std::vector<uint32_t>> loadingBars;
    Shot firstLoading, lastLoading;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (game.Program().Ended())
                return true;
            Shot shot = quick.Grab();
            if (game.Program().Says("Start-up: title told"))
                return true;
            if (shot.width != 0) {
                std::vector<uint32_t> bar = BarMiddle(shot, layout.bar);
                if (loadingBars.empty() || bar != loadingBars.back())
                    loadingBars.push_back(std::move(bar));
                if (firstLoading.width == 0)
                    firstLoading = shot;
                lastLoading = std::move(shot);
            }
            return false;
        },
        kWindowWaitLimit, std::chrono::milliseconds(10)));
    ASSERT_FALSE(game.Program().Ended()) << game.Output();
    // The game loads behind the logos: on a quick machine loading is done
    // when the title comes, which shows its bar full for a frame and hands
    // over on the next update, too soon for a grab. Then the order of the
    // steps and a lit menu are what can be judged.
    if (loadingBars.empty()) {
        const std::string out = game.Output();
        const size_t logosEnd = out.find("Start-up: logos finished"), shown = out.find("Start-up: title shown"),
                     told = out.find("Start-up: title told");
        EXPECT_TRUE(logosEnd < shown && shown < told && told != std::string::npos) << out;
        ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 13 done")) << out;
        Shot menu;
        EXPECT_TRUE(WaitUntil([&] {
            menu = game.Grab();
            return game.Program().Ended() || (menu.width != 0 && Lit(menu) > kWidth * kHeight / 2);
        })) << "the main menu did not show\n"
            << game.Output();
        ASSERT_TRUE(game.PressKeys(window, "alt+F4"));
        ASSERT_TRUE(game.Program().WaitToEnd()) << game.Output();
        EXPECT_EQ(game.Program().ExitCode(), 0) << game.Output();
        return;
    }

    // Loading done: the title hands over to the main menu at once.
    ASSERT_TRUE(game.Program().WaitToSay("Screen switch: code 13 done")) << game.Output();
    Shot menu;
    EXPECT_TRUE(WaitUntil([&] {
        menu = game.Grab();
        return game.Program().Ended() ||
               (menu.width != 0 && DifferingBackground(lastLoading, menu, layout) > kWidth * kHeight / 2);
    })) << "the main menu did not take the title's place\n"
        << game.Output();
    ASSERT_FALSE(game.Program().Ended()) << game.Output();
    EXPECT_EQ(SeamRows(lastLoading), std::vector<int>{}) << "the title picture shows seams";

    // The title stood on the screen while loading (its picture the same in
    // the first grab and the last), with the bar at least begun: the last
    // bar differs from the first one from its left end part of the way.
    EXPECT_LT(DifferingBackground(firstLoading, lastLoading, layout), kWidth) << "the title was not shown while loading";
    int widest = 0;
    for (const std::vector<uint32_t>& bar : loadingBars)
        widest = std::max(widest, ChangedColumns(bar, loadingBars.front(), layout.bar.width));
    // Only one bar picture in all the loading grabs: loading ended before the
    // window showed the bar move (a quick machine); nothing to judge then.
    if (loadingBars.size() > 1) {
        EXPECT_GE(widest, layout.bar.width / 20)
            << "the bar did not fill while loading (" << loadingBars.size() << " grabs; the last one's left end "
            << std::hex << loadingBars.back()[0] << " " << loadingBars.back()[10] << " " << loadingBars.back()[40]
            << ", the first one's " << loadingBars.front()[0] << " " << loadingBars.front()[10] << " "
            << loadingBars.front()[40] << std::dec << ")";
    }

    ASSERT_TRUE(game.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(game.Program().WaitToEnd()) << game.Output();
    EXPECT_EQ(game.Program().ExitCode(), 0) << game.Output();
}

} // namespace
