// The game's message boxes as a player meets them: the assembled game on a
// private X server, its boxes real windows of their own with their text
// drawn. An unknown option ends the game behind a fatal box that waits for
// OK, and a box goes with a game that is killed; the developer's "Video
// Stats" box (Ctrl+Alt+D, F8) waits over the running game, and the game goes
// on once it is answered. The grabs of the boxes are kept in
// message_boxes_pictures/ of the working folder.
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace messageboxesxtest {

namespace {

using namespace testsupport;

const std::string kProgram = std::string(KORVO_PROGRAM_DIR) + "/tessaline-mahjong";
const std::string kTitle = "Tessaline Mahjong - 1.0";
constexpr const char* kKeepFolder = "message_boxes_pictures";
constexpr const char* kNoBox = "no box came (SDL draws its X11 boxes with the X server's core fonts: is the "
                               "package xfonts-base installed?)";

// A window straight under the root, where the X server has it.
struct TopWindow {
    std::string id;
    int x = 0, y = 0, width = 0, height = 0;
};

// The top-level window named exactly so, from the server's own window tree
// (xwininfo): SDL's box names itself in a way xdotool's search misses.
std::optional<TopWindow> FindTopWindow(const std::string& display, const TempDir& dir, const std::string& name)
{
    const std::string list = dir / "tree.txt";
    const std::string command = "DISPLAY=" + ShellQuote(display) + " xwininfo -root -children > " +
                                ShellQuote(list) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return std::nullopt;
    std::istringstream lines(ReadFile(list));
    const std::string quoted = "\"" + name + "\":";
    for (std::string line; std::getline(lines, line);) {
        if (line.find(quoted) == std::string::npos)
            continue;
        // "     0x800002 "FATAL ERROR": ()  289x100+623+478  +623+478"
        std::istringstream words(line);
        std::vector<std::string> tokens;
        for (std::string word; words >> word;)
            tokens.push_back(word);
        if (tokens.size() < 3)
            continue;
        TopWindow window;
        window.id = tokens.front();
        int relX = 0, relY = 0;
        if (std::sscanf(tokens[tokens.size() - 2].c_str(), "%dx%d%d%d", &window.width, &window.height, &relX,
                        &relY) != 4 ||
            std::sscanf(tokens.back().c_str(), "%d%d", &window.x, &window.y) != 2)
            continue;
        return window;
    }
    return std::nullopt;
}

// The window's pixels, read by its id.
Shot GrabById(const std::string& display, const TempDir& dir, const TopWindow& window)
{
    Shot shot;
    const std::string file = dir / "box.rgb";
    const std::string command = "DISPLAY=" + ShellQuote(display) + " import -window " + window.id +
                                " -depth 8 " + ShellQuote("rgb:" + file) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0)
        return shot;
    const std::string bytes = ReadFile(file);
    if (window.width <= 0 || bytes.size() != size_t(window.width) * size_t(window.height) * 3)
        return shot;
    shot.width = window.width;
    shot.height = window.height;
    shot.rgb.assign(bytes.begin(), bytes.end());
    return shot;
}

bool FarFrom(uint32_t p, uint32_t q, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > tolerance)
            return true;
    return false;
}

// The pixels of a part of the box that stand out from its background (its
// top left pixel): the text's, the button's.
struct Marks {
    int count = 0;
    int left = 0, top = 0, right = -1, bottom = -1; // their bounds
};

Marks MarksIn(const Shot& shot, int top, int bottom)
{
    Marks marks;
    const uint32_t background = shot.At(0, 0);
    marks.left = shot.width;
    marks.top = shot.height;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (FarFrom(shot.At(x, y), background, 48)) {
                ++marks.count;
                marks.left = std::min(marks.left, x);
                marks.right = std::max(marks.right, x);
                marks.top = std::min(marks.top, y);
                marks.bottom = std::max(marks.bottom, y);
            }
    return marks;
}

// The box's button: the bounds of the colour that fills most of the box's
// bottom third after its background (the button's face; the letters are
// thin).
Marks ButtonIn(const Shot& shot)
{
    const uint32_t background = shot.At(0, 0);
    const int top = shot.height * 2 / 3;
    std::map<uint32_t, int> colours;
    for (int y = top; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) != background)
                ++colours[shot.At(x, y)];
    Marks face;
    if (colours.empty())
        return face;
    const uint32_t fill = std::max_element(colours.begin(), colours.end(), [](const auto& a, const auto& b) {
                              return a.second < b.second;
                          })->first;
    face.left = shot.width;
    face.top = shot.height;
    for (int y = top; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x)
            if (shot.At(x, y) == fill) {
                ++face.count;
                face.left = std::min(face.left, x);
                face.right = std::max(face.right, x);
                face.top = std::min(face.top, y);
                face.bottom = std::max(face.bottom, y);
            }
    return face;
}

// SDL's box: the text above, one button below. A box drawn at all has
// letters in its upper part.
bool ShowsText(const Shot& shot)
{
    return shot.width > 0 && MarksIn(shot, 0, shot.height / 2).count >= 40;
}

class Boxes {
public:
    explicit Boxes(const std::vector<std::string>& args)
        : mServer(mDir), mGame(mDir, mServer.Display(), kProgram, args, kTitle, 1024, 768, {"KORVO_DEBUG_OUTPUT=1"})
    {
    }
    // A box a failed test leaves open is answered (Escape) before the game
    // is stopped: a game waiting on its box would not end on the request.
    ~Boxes()
    {
        if (mServer.Display().empty())
            return;
        for (const char* caption : {"FATAL ERROR", "Video Stats"})
            if (const std::optional<TopWindow> box = FindTopWindow(mServer.Display(), mDir, caption))
                Xdotool(mServer.Display(), "key --window " + box->id + " Escape");
    }
    bool Started() { return !mServer.Display().empty() && mGame.Program().Started(); }
    std::string Why() const { return mServer.Display().empty() ? std::string(kNoXServer) : mGame.Output(); }
    ChildProgram& Program() { return mGame.Program(); }
    SandboxWindow& Game() { return mGame; }

    // The box, once it shows with its text drawn; its grab kept as name.
    std::optional<TopWindow> WaitForBox(const std::string& caption, const std::string& name, Shot& shot)
    {
        std::optional<TopWindow> box;
        WaitUntil([&] {
            box = FindTopWindow(mServer.Display(), mDir, caption);
            return box.has_value() || mGame.Program().Ended();
        });
        if (!box)
            return box;
        // Mapped and drawn a moment after it exists, on a busy server.
        WaitUntil([&] {
            shot = GrabById(mServer.Display(), mDir, *box);
            return ShowsText(shot) || mGame.Program().Ended();
        });
        KeepShot(kKeepFolder, name + ".ppm", shot);
        return box;
    }

    // Clicks the box's one button as a player would, in the root window's
    // coordinates; true once the box is gone.
    bool ClickTheButton(const TopWindow& box, const Shot& shot, const std::string& caption)
    {
        const Marks button = ButtonIn(shot);
        if (button.count == 0) {
            ADD_FAILURE() << "no button in the grab of the box";
            return false;
        }
        const int x = box.x + (button.left + button.right) / 2;
        const int y = box.y + (button.top + button.bottom) / 2;
        const std::string click = "mousemove " + std::to_string(x) + " " + std::to_string(y) + " sleep 0.1 click 1";
        // Asked again while xdotool fails (a busy machine), never once it
        // clicked: a second click would land on the game.
        bool clicked = false;
        if (!WaitUntil([&] { return clicked || (clicked = Xdotool(mServer.Display(), click)); })) {
            ADD_FAILURE() << "xdotool " << click << " failed";
            return false;
        }
        return BoxGoes(caption);
    }

    // True once no box of the caption is left.
    bool BoxGoes(const std::string& caption)
    {
        return WaitUntil([&] { return !FindTopWindow(mServer.Display(), mDir, caption); });
    }

    // The whole screen kept as name, to see the box over the game.
    void KeepScreen(const std::string& name) const
    {
        std::filesystem::create_directories(kKeepFolder);
        const std::string command = "DISPLAY=" + ShellQuote(mServer.Display()) + " import -window root " +
                                    ShellQuote(std::string(kKeepFolder) + "/" + name) + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
    }

private:
    TempDir mDir;
    XServer mServer;
    SandboxWindow mGame;
};

bool CanRun()
{
    return std::filesystem::exists(kProgram) &&
           std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml") &&
           ToolInstalled("xdotool") && ToolInstalled("xwininfo") && ToolInstalled("import");
}

constexpr const char* kCannotRun = "needs the assembled program folder (build the target program_folder), "
                                   "xdotool, xwininfo (x11-utils) and ImageMagick's import";

TEST(MessageBoxesX, AnUnknownOptionEndsTheGameBehindAFatalBoxAnsweredWithOk)
{
    if (!CanRun())
        GTEST_SKIP() << kCannotRun;
    Boxes run({"-Play"});
    ASSERT_TRUE(run.Started()) << run.Why();

    Shot shot;
    const std::optional<TopWindow> box = run.WaitForBox("FATAL ERROR", "fatal-error", shot);
    ASSERT_TRUE(box.has_value()) << kNoBox << "\n" << run.Program().Output();
    EXPECT_TRUE(ShowsText(shot)) << "the box shows no text (see " << kKeepFolder << "/fatal-error.ppm)";
    // It waits for the player: the game has not ended behind it.
    EXPECT_FALSE(run.Program().Ended()) << run.Program().Output();
    EXPECT_TRUE(run.Program().Says("[FATAL ERROR] Invalid command line parameter: -Play")) << run.Program().Output();

    ASSERT_TRUE(run.ClickTheButton(*box, shot, "FATAL ERROR")) << "the box did not go with its OK";
    ASSERT_TRUE(run.Program().WaitToEnd()) << run.Program().Output();
    EXPECT_EQ(run.Program().ExitCode(), 1) << run.Program().Output();
}

// The box is a process of its own (SDL's): it goes with its game.
TEST(MessageBoxesX, ABoxGoesWhenItsGameIsKilled)
{
    if (!CanRun())
        GTEST_SKIP() << kCannotRun;
    Boxes run({"-Play"});
    ASSERT_TRUE(run.Started()) << run.Why();
    Shot shot;
    ASSERT_TRUE(run.WaitForBox("FATAL ERROR", "fatal-error-of-a-killed-game", shot).has_value())
        << kNoBox << "\n" << run.Program().Output();
    ASSERT_TRUE(run.Program().Signal(SIGKILL));
    ASSERT_TRUE(run.Program().WaitToEnd());
    EXPECT_TRUE(run.BoxGoes("FATAL ERROR")) << "the box outlived its game";
}

TEST(MessageBoxesX, TheDevelopersVideoStatsBoxWaitsOverTheGameWhichGoesOnOnceAnswered)
{
    if (!CanRun())
        GTEST_SKIP() << kCannotRun;
    Boxes run({});
    ASSERT_TRUE(run.Started()) << run.Why();
    ASSERT_TRUE(run.Program().WaitToSay("Start-up: title told")) << run.Program().Output();
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = run.Game().Window();
        return !window.empty() || run.Program().Ended();
    }));
    ASSERT_FALSE(window.empty()) << run.Program().Output();

    // The developer's keys on, then the video statistics.
    ASSERT_TRUE(run.Game().PressKeys(window, "ctrl+alt+d F8"));
    Shot shot;
    const std::optional<TopWindow> box = run.WaitForBox("Video Stats", "video-stats", shot);
    ASSERT_TRUE(box.has_value()) << kNoBox << "\n" << run.Program().Output();
    EXPECT_TRUE(ShowsText(shot)) << "the box shows no text (see " << kKeepFolder << "/video-stats.ppm)";
    run.KeepScreen("video-stats-over-the-game.png");

    ASSERT_TRUE(run.ClickTheButton(*box, shot, "Video Stats")) << "the box did not go with its OK";
    // The game runs on: it takes the close of its window and ends in order.
    EXPECT_FALSE(run.Program().Ended()) << run.Program().Output();
    ASSERT_TRUE(run.Game().PressKeys(window, "alt+F4"));
    ASSERT_TRUE(run.Program().WaitToEnd()) << run.Program().Output();
    EXPECT_EQ(run.Program().ExitCode(), 0) << run.Program().Output();
    EXPECT_TRUE(run.Program().Says("Start-up: shut down")) << run.Program().Output();
}

} // namespace

} // namespace messageboxesxtest
