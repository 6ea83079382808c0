// The board sandbox in a real window, once for each board game type: started
// on a private X server with a fixed seed, played with real X pointer events
// (one move), and its window grabbed and compared with the same board drawn
// off screen by the game's own display on the headless host: a face at its
// tile, the highlight after a click, and what the move left at the places of
// its two tiles (the background, where a usual pair stood). A failed comparison keeps the grab
// and the off-screen picture as PNG files in a folder the message names.
#include "tests/support/GameAppTestSupport.h"
#include "tests/game/layout/LayoutPlaySupport.h"
#include "tests/game/layout/sandbox/SandboxBoard.h"
#include "tests/support/SandboxWindow.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XServerSupport.h"

#include "game/effects/AnimObject2.h"
#include "graphics/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace boardsandboxxtest {

namespace {

using namespace testsupport;
using boardsandbox::SandboxBoard;

// A shipped layout of a game type.
struct Game {
    const char* layout;
    int type;
};
constexpr Game kUsual{"Pagoda", 0};
constexpr uint32_t kSeed = 7;
constexpr const char* kTitle = "Board Sandbox";
constexpr int kWidth = GameApp::kScreenWidth;
constexpr int kHeight = GameApp::kScreenHeight;
// Ticks enough for the board's fade in (22) with room to spare.
constexpr int kSettleTicks = 40;
// The window's renderer may blend and round a little differently from the
// headless one: a channel may differ by this much...
constexpr int kChannelTolerance = 8;
// ...and this share of a region's pixels (in thousandths) may differ more.
constexpr int kOutlierPerMille = 5;

// A tile's picture on screen.
Box TileBox(Layout_t& layout, int tile)
{
    const LayoutCell& c = layout.Item(tile)->q[0];
    const Layout_t::Position p = layout.PositionOf(c.layer, c.row, c.col);
    return {p.x, p.y, Layout_t::kTileWidth, Layout_t::kTileHeight};
}

// The highlight's picture (80 x 91), centred on the tile.
Box HighlightBox(Layout_t& layout, int tile)
{
    const Box t = TileBox(layout, tile);
    return {t.x + Layout_t::kCentreX - 40, t.y + Layout_t::kCentreY - 45, 80, 91};
}

// A region's pixels as 0xRRGGBB.
struct Region {
    Box box;
    std::vector<uint32_t> rgb;
};

Region Cut(const std::function<uint32_t(int, int)>& at, const Box& box)
{
    Region r{box, {}};
    for (int y = box.y; y < box.y + box.height; ++y)
        for (int x = box.x; x < box.x + box.width; ++x)
            r.rgb.push_back(at(x, y) & 0xFFFFFF);
    return r;
}

Region Cut(const platform::HeadlessFrame& frame, const Box& box)
{
    return Cut([&frame](int x, int y) { return frame.At(x, y); }, box);
}

Region Cut(const Shot& shot, const Box& box)
{
    return Cut([&shot](int x, int y) { return shot.At(x, y); }, box);
}

// How far a region of the window is from a picture: the pixels whose
// channels differ by more than the tolerance, and the largest difference.
struct Difference {
    size_t outliers = 0;
    int largest = 0;
};

Difference Compare(const Region& a, const Region& b)
{
    Difference d;
    for (size_t i = 0; i < a.rgb.size() && i < b.rgb.size(); ++i) {
        int worst = 0;
        for (int shift = 0; shift < 24; shift += 8)
            worst = std::max(worst, std::abs(int((a.rgb[i] >> shift) & 0xFF) - int((b.rgb[i] >> shift) & 0xFF)));
        d.largest = std::max(d.largest, worst);
        if (worst > kChannelTolerance)
            ++d.outliers;
    }
    return d;
}

bool Near(const Region& a, const Region& b)
{
    return a.rgb.size() == b.rgb.size() && !a.rgb.empty() &&
           Compare(a, b).outliers * 1000 <= a.rgb.size() * kOutlierPerMille;
}

bool NearAny(const Region& grab, const std::vector<Region>& candidates)
{
    for (const Region& c : candidates)
        if (Near(grab, c))
            return true;
    return false;
}

void WritePng(const std::string& path, const Region& region)
{
    Korvo::ImageLib::Image image;
    image.mWidth = region.box.width;
    image.mHeight = region.box.height;
    image.mBits = static_cast<uint32_t*>(std::malloc(sizeof(uint32_t) * region.rgb.size()));
    for (size_t i = 0; i < region.rgb.size(); ++i)
        image.mBits[i] = 0xFF000000u | region.rgb[i];
    Korvo::ImageLib::WritePNGImage(path, image);
}

// The same board drawn by the game's display on the headless host, over the
// same program folder.
class OffScreenBoard {
public:
    explicit OffScreenBoard(Game game = kUsual) : mEnv(gametest::WideHost()), mApp(KORVO_PROGRAM_DIR)
    {
        // Unscaled and on the 2D road, as the sandbox's window.
        mApp.mIsWindowed = true;
        mApp.mAutoEnable3D = false;
        mApp.Init();
        mApp.OnLogosFinished(); // as the splash logos do at their end
        mApp.WaitForLoadingThread();
        mApp.DoUpdateFrames();
        mStarted = mBoard->Start(game.layout, kSeed, game.type);
        mBoard->Resize(0, 0, kWidth, kHeight);
    }
    ~OffScreenBoard()
    {
        // The board's layout refers to the application's images: it goes first.
        mBoard.reset();
        mApp.Shutdown();
    }

    bool Started() const { return mStarted; }
    SandboxBoard& Board() { return *mBoard; }
    Layout_t& Layout() { return *mBoard->GetLayout(); }

    void Tick(int ticks)
    {
        for (int i = 0; i < ticks; ++i)
            mBoard->Update();
    }
    platform::HeadlessFrame Frame()
    {
        Korvo::Graphics g(mApp.mDDInterface->GetScreenImage());
        mBoard->Draw(&g);
        mApp.mDDInterface->Redraw();
        return mEnv.mHost.LastFrame();
    }

private:
    KorvoTest::AppEnvironment mEnv;
    gametest::TestGameApp mApp;
    std::unique_ptr<SandboxBoard> mBoard = std::make_unique<SandboxBoard>();
    bool mStarted = false;
};

// The pointer out of the way: in the window's top left corner, far from any
// tile, so that it hovers nothing. It stays in the window once there: each
// time it left and came back the X server and SDL exchanged crossing events,
// and on a busy machine SDL could take a later click for one outside.
std::string Away(const std::string& window)
{
    return "mousemove --window " + window + " 4 4";
}

// What one region of the window must show: one of the pictures.
struct Expected {
    std::string what;
    Box box;
    std::vector<Region> pictures;
};

// Grabs the window until every region matches one of its pictures, or the
// time-out passes; on failure writes the last grab's regions and the
// pictures into the folder and says where.
::testing::AssertionResult Shows(const SandboxWindow& sandbox, const std::vector<Expected>& expected,
                                 const std::filesystem::path& keep)
{
    std::vector<Region> last;
    if (WaitUntil([&] {
                const Shot shot = sandbox.Grab();
                if (shot.width == 0)
                    return false;
                last.clear();
                bool all = true;
                for (const Expected& e : expected) {
                    last.push_back(Cut(shot, e.box));
                    all = all && NearAny(last.back(), e.pictures);
                }
                return all;
            }))
        return ::testing::AssertionSuccess();
    std::filesystem::create_directories(keep);
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    if (last.empty())
        failure << "no grab of the window; ";
    for (size_t k = 0; k < expected.size(); ++k) {
        const Expected& e = expected[k];
        for (size_t i = 0; i < e.pictures.size(); ++i)
            WritePng(keep / (e.what + "-expected-" + std::to_string(i) + ".png"), e.pictures[i]);
        if (k >= last.size())
            continue;
        WritePng(keep / (e.what + "-window.png"), last[k]);
        failure << e.what << " at (" << e.box.x << ", " << e.box.y << ", " << e.box.width << " x " << e.box.height
                << "):";
        for (const Region& picture : e.pictures) {
            const Difference d = Compare(last[k], picture);
            failure << " " << d.outliers << " pixels off (largest " << d.largest << ")";
        }
        failure << "; ";
    }
    return failure << "pictures kept in " << keep.string() << "\n" << sandbox.Output();
}

std::string ClickAt(const std::string& window, int x, int y)
{
    return "mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1 " +
           Away(window);
}

class BoardSandboxX : public ::testing::TestWithParam<Game> {};

TEST_P(BoardSandboxX, TheWindowShowsTheBoardAsDrawnOffScreenWhileItIsPlayed)
{
    const Game game = GetParam();
    if (!std::filesystem::exists(KORVO_BOARD_SANDBOX) ||
        !std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/properties/resources.xml"))
        GTEST_SKIP() << "no sandbox or no assembled program folder at " << KORVO_PROGRAM_DIR
                     << " (build the targets board_sandbox and program_folder)";
    for (const char* tool : {"Xvfb", "xdotool", "import"})
        if (!ToolInstalled(tool))
            GTEST_SKIP() << tool << " is not installed (packages xvfb, xdotool, imagemagick)";
    const std::filesystem::path keep = std::filesystem::absolute("board_sandbox_pictures");
    std::filesystem::remove_all(keep);

    TempDir dir;
    XServer server(dir);
    ASSERT_FALSE(server.Display().empty()) << kNoXServer << "\n" << server.Log();
    SandboxWindow sandbox(dir, server.Display(), KORVO_BOARD_SANDBOX,
                          {game.layout, std::to_string(kSeed), std::to_string(game.type)}, kTitle, kWidth, kHeight);
    ASSERT_TRUE(sandbox.Program().Started());

    // Meanwhile the same deal off screen, and what each step must show.
    OffScreenBoard off(game);
    ASSERT_TRUE(off.Started());
    Layout_t& layout = off.Layout();
    // The usual game: a pair on the lowest layer, where nothing but the
    // background lies under it. The others: their first move.
    int a = -1, b = -1;
    for (const LayoutPair& pair : layout.mPairs)
        if (game.type != 0 ||
            (layout.Item(pair.first)->q[0].layer == 0 && layout.Item(pair.second)->q[0].layer == 0)) {
            a = pair.first;
            b = pair.second;
            break;
        }
    ASSERT_GE(a, 0) << "no move to play";
    int ax = 0, ay = 0, bx = 0, by = 0;
    ASSERT_TRUE(layouttest::PointOn(layout, a, ax, ay));
    ASSERT_TRUE(layouttest::PointOn(layout, b, bx, by));
    const Box faceBox = TileBox(layout, a);
    const Box glowBox = HighlightBox(layout, a);
    const Box goneA = TileBox(layout, a);
    const Box goneB = TileBox(layout, b);

    off.Tick(kSettleTicks);
    const platform::HeadlessFrame dealt = off.Frame();
    const Region face = Cut(dealt, faceBox);

    off.Board().Point(ax, ay);
    off.Board().Click(ax, ay);
    off.Board().Point(-100, -100);
    ASSERT_EQ(layout.mSelected, a);
    // Every picture of the highlight's animation, one per frame.
    std::vector<Region> glow;
    std::set<int> frames;
    for (int tick = 0; tick < 100; ++tick) {
        if (frames.insert(layout.mSelectAnim->frameIndex).second)
            glow.push_back(Cut(off.Frame(), glowBox));
        off.Tick(1);
    }
    ASSERT_FALSE(NearAny(Cut(dealt, glowBox), glow)) << "the highlight is not to be seen";

    const int before = layout.CountActive();
    off.Board().Point(bx, by);
    off.Board().Click(bx, by);
    off.Board().Point(-100, -100);
    // The move took tiles off the board: a pair, a collection, a layer.
    ASSERT_LE(layout.CountActive(), before - 2);
    off.Tick(kSettleTicks);
    const platform::HeadlessFrame cleared = off.Frame();
    const Region goneAt = Cut(cleared, goneA);
    const Region goneBt = Cut(cleared, goneB);
    ASSERT_FALSE(Near(Cut(dealt, goneA), goneAt));
    if (game.type == 0) {
        ASSERT_FALSE(layout.Item(a)->IsActive());
        ASSERT_FALSE(layout.Item(b)->IsActive());
        // The middle of the place shows the background, give or take the
        // rounding of what is blended over it.
        const uint32_t middle = cleared.At(goneA.x + goneA.width / 2, goneA.y + goneA.height / 2);
        for (int shift : {0, 8, 16})
            EXPECT_NEAR(int(middle >> shift & 0xFF), int(boardsandbox::kBackground >> shift & 0xFF), 2) << shift;
    }

    // The window.
    ASSERT_TRUE(sandbox.Program().WaitToSay("ready")) << sandbox.Output();
    std::string window;
    ASSERT_TRUE(WaitUntil([&] {
        window = sandbox.Window();
        return !window.empty();
    })) << sandbox.Output();
    // The pointer starts in the middle of the X screen, over the board.
    ASSERT_TRUE(sandbox.Xdotool(Away(window)));

    ASSERT_TRUE(Shows(sandbox, {{"face", faceBox, {face}}}, keep));
    ASSERT_TRUE(sandbox.Xdotool(ClickAt(window, ax, ay)));
    ASSERT_TRUE(Shows(sandbox, {{"highlight", glowBox, glow}}, keep));
    ASSERT_TRUE(sandbox.Xdotool(ClickAt(window, bx, by)));
    EXPECT_TRUE(Shows(sandbox, {{"first-place", goneA, {goneAt}}, {"second-place", goneB, {goneBt}}}, keep));

    // Closing the window ends the program in order.
    ASSERT_TRUE(sandbox.PressKeys(window, "alt+F4"));
    ASSERT_TRUE(sandbox.Program().WaitToEnd()) << "the sandbox did not end: " << sandbox.Output();
    EXPECT_EQ(sandbox.Program().ExitCode(), 0) << sandbox.Output();
}

INSTANTIATE_TEST_SUITE_P(GameTypes, BoardSandboxX,
                         ::testing::Values(kUsual, Game{"Courtyard", 1}, Game{"Lanterns", 2}),
                         [](const ::testing::TestParamInfo<Game>& info) { return std::string(info.param.layout); });

} // namespace
namespace {

// The S key plays the board's own shuffle over the program folder's
// animation: sparkles over the tiles first, the new faces at the
// animation's middle frame, and the end; no window needed.
TEST(BoardSandboxShuffle, TheShuffleKeyAnimatesAndDealsAtTheMiddleFrame)
{
    if (!std::filesystem::exists(std::string(KORVO_PROGRAM_DIR) + "/data/Shuffle.anim"))
        GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR << " (build the target program_folder)";
    OffScreenBoard off;
    ASSERT_TRUE(off.Started());
    Layout_t& layout = off.Layout();
    off.Tick(kSettleTicks);
    auto faces = [&layout] {
        std::vector<int> out;
        for (int i = 0; i < layout.GetItemCount(); ++i)
            out.push_back(layout.Item(i)->q[0].face);
        return out;
    };
    const std::vector<int> dealt = faces();
    const Box box = TileBox(layout, layout.mPairs[0].first);
    const Region still = Cut(off.Frame(), box);

    off.Board().KeyUp(SandboxBoard::kKeyShuffle);
    ASSERT_EQ(layout.mShuffleState, 1);
    int animated = 0;
    for (int i = 0; i < layout.GetItemCount(); ++i)
        animated += layout.Item(i)->q[0].effect != nullptr ? 1 : 0;
    EXPECT_GT(animated, 0);
    // Before the middle frame the faces stay and the sparkles show.
    off.Tick(5);
    EXPECT_EQ(faces(), dealt);
    EXPECT_FALSE(layout.mShuffleMidpointDone);
    EXPECT_FALSE(Near(Cut(off.Frame(), box), still)) << "no sparkles over the tile";
    int ticks = 5;
    while (!layout.mShuffleMidpointDone && ticks < 1000) {
        off.Tick(1);
        ++ticks;
    }
    EXPECT_TRUE(layout.mShuffleMidpointDone);
    EXPECT_NE(faces(), dealt);
    while (layout.mShuffleState != 0 && ticks < 1000) {
        off.Tick(1);
        ++ticks;
    }
    EXPECT_EQ(layout.mShuffleState, 0);
    EXPECT_FALSE(layout.mPairs.empty());
}

} // namespace

} // namespace boardsandboxxtest
