// The sandbox's board without a window: the deal from a seed, the mouse and
// keys it passes to the layout, and the swap and remover runs it ends at
// once (there are no flights or removal effects to end them later); each
// tile's shadow; in the headless application's loop, what a still board
// costs against a moving one.
#include "tests/support/AppTestSupport.h"
#include "tests/game/layout/LayoutDrawTestSupport.h"
#include "tests/game/layout/LayoutPlaySupport.h"
#include "tests/game/layout/sandbox/SandboxBoard.h"

#include "game/effects/Picture.h"
#include "game/effects/SpriteDescr.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace layouttest {
namespace {

using boardsandbox::SandboxBoard;

// A row of free plain tiles 0 to 4, tile 5 covered by 6, and the bonus
// tiles 7 swap and 8 remover.
const std::vector<Tile> kBoard = {
    {0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}, {0, 0, 12, 1, 0}, {0, 0, 16, 1, 0},
    {0, 4, 0, 1, 0}, {1, 4, 0, 1, 0}, {0, 8, 0, 2, 0},  {0, 8, 4, 5, 0},
};
enum { kSwap = 7, kRemover = 8 };

struct Sandbox {
    LayoutFolder folder;
    SandboxBoard board;

    explicit Sandbox(uint32_t seed = 1)
    {
        folder.Write("Row.lay", LayoutText(2, 12, 38, kBoard));
        EXPECT_TRUE(board.Start("Row", seed));
    }
    Layout_t& L() { return *board.GetLayout(); }
    // Faces 1 and 2 twice each, 3 once; 28 and 29 are one family.
    void GiveFaces()
    {
        const int faces[] = {1, 2, 1, 2, 3, 28, 29};
        for (int i = 0; i < 7; ++i)
            L().SetItemFace(i, faces[i]);
        L().RebuildPairs();
    }
    int Face(int i) { return L().Item(i)->q[0].face; }
    bool Active(int i) { return L().Item(i)->q[0].active; }
    // The pointer on the tile, then a button let go there.
    void ClickOn(int tile, int button = 0)
    {
        int x = 0, y = 0;
        ASSERT_TRUE(PointOn(L(), tile, x, y)) << tile;
        board.MouseMove(x, y);
        board.MouseUp(x, y, button, 1);
    }
};

TEST(BoardSandbox, StartsTheNamedLayoutDealtFromTheSeedAndFadingIn)
{
    LayoutFolder folder;
    folder.Write("Row.lay", LayoutText(2, 12, 38, kBoard));
    std::set<std::vector<int>> deals;
    for (uint32_t seed = 1; seed <= 5; ++seed)
        for (const char* name : {"Row", "Row.lay"}) {
            SandboxBoard board;
            ASSERT_TRUE(board.Start(name, seed)) << name;
            Layout_t& l = *board.GetLayout();
            EXPECT_EQ(l.GetItemCount(), 9);
            EXPECT_EQ(l.mFadeMode, 0);
            EXPECT_EQ(l.mListener, &board);
            std::vector<int> faces;
            for (int i = 0; i < l.GetItemCount(); ++i)
                faces.push_back(l.Item(i)->q[0].face);
            deals.insert(faces);
        }
    // Either spelling gives one deal per seed, and the seeds do not all deal alike.
    EXPECT_GT(deals.size(), 1u);
    EXPECT_LE(deals.size(), 5u);

    SandboxBoard missing;
    EXPECT_FALSE(missing.Start("Nowhere", 1));

    // Each game type plays by its own layout class, which may refuse a
    // layout (one tile on a layer has no pair); there is no fourth type.
    folder.Write("Pair.lay", LayoutText(1, 4, 12, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}}));
    SandboxBoard layers;
    ASSERT_TRUE(layers.Start("Pair", 1, 2));
    EXPECT_NE(dynamic_cast<LayoutOneColl_t*>(layers.GetLayout()), nullptr);
    EXPECT_FALSE(layers.Start("Row", 1, 2));
    SandboxBoard none;
    EXPECT_FALSE(none.Start("Pair", 1, 3));
}

// Each tile's shadow ("data/shadow.spr") is drawn centred on the tile just
// before the tile: it shows round the tile, on what lies below and beside
// it, and fades with the board.
TEST(BoardSandbox, EachTileHasItsShadowDrawnUnderItCentredOnIt)
{
    LayoutFolder folder;
    folder.WriteData("data/shadow.spr", "[Main]\r\nImageFile=images/shadow.png\r\nRects=0,0,74,85\r\n");
    GiveFaceImages(folder.mTileset, [](int) { return 0xFFFFFFFFu; });
    folder.Write("One.lay", LayoutText(1, 4, 12, {{0, 0, 0, 1, 0}, {0, 0, 8, 1, 0}}));
    SandboxBoard board;
    ASSERT_TRUE(board.Start("One", 1));
    board.Resize(0, 0, 1024, 768);
    SpriteDescr* shadow = SpriteCache::Find("data/shadow.spr");
    ASSERT_NE(shadow, nullptr);
    Korvo::MemoryImage shade(nullptr);
    std::vector<uint32_t> black(74 * 85, 0xFF000000u);
    shade.SetBits(black.data(), 74, 85, true);
    shadow->image = &shade;

    Layout_t& l = *board.GetLayout();
    const int cx = static_cast<int>(l.Item(0)->q[0].x), cy = static_cast<int>(l.Item(0)->q[0].y);
    auto drawn = [&](float fade, int x, int y) {
        l.mFadeAlpha = fade;
        Korvo::MemoryImage screen(nullptr);
        screen.Create(1024, 768);
        Korvo::Graphics g(&screen);
        board.Draw(&g);
        return screen.GetBits()[y * 1024 + x] & 0xFFFFFF;
    };
    l.SetFadeMode(2);
    EXPECT_GE(drawn(255, cx, cy) & 0xFF, 0xF0u);                            // the tile over its shadow
    EXPECT_EQ(drawn(255, cx - 29 - 4, cy), 0u);                             // the shadow beside the tile
    EXPECT_EQ(drawn(255, cx, cy + 35 + 4), 0u);                             // and below it
    EXPECT_EQ(drawn(255, cx - 37 - 2, cy), boardsandbox::kBackground);      // past the shadow
    const uint32_t half = drawn(128, cx - 29 - 4, cy);                      // half faded: half dark
    EXPECT_GT(half & 0xFF, 0u);
    EXPECT_LT(half & 0xFF, boardsandbox::kBackground & 0xFF);
    shadow->image = nullptr;
}

TEST(BoardSandbox, ALeftClickPlaysAPairAndUndoBringsItBack)
{
    Sandbox s;
    s.GiveFaces();
    s.ClickOn(0);
    EXPECT_EQ(s.L().mSelected, 0);
    s.ClickOn(2);
    EXPECT_FALSE(s.Active(0));
    EXPECT_FALSE(s.Active(2));
    s.board.KeyUp(SandboxBoard::kKeyUndo);
    EXPECT_TRUE(s.Active(0));
    EXPECT_TRUE(s.Active(2));
    EXPECT_TRUE(s.L().mUndoSteps.empty());
    EXPECT_EQ(s.L().mSelected, -1);
    // The pointer still stands on the last tile: it is hovered again.
    EXPECT_EQ(s.L().mHovered, 2);
}

TEST(BoardSandbox, ASwapEndsAtOnceAndUndoesInOneStep)
{
    Sandbox s;
    s.GiveFaces();
    s.ClickOn(kSwap);
    ASSERT_EQ(s.L().mBonusMode, 1);
    s.ClickOn(0);
    s.ClickOn(4);
    EXPECT_EQ(s.Face(0), 3);
    EXPECT_EQ(s.Face(4), 1);
    EXPECT_TRUE(s.L().Item(0)->q[0].picture->visible);
    EXPECT_TRUE(s.L().Item(4)->q[0].picture->visible);
    EXPECT_FALSE(s.Active(kSwap));
    EXPECT_EQ(s.L().mBonusMode, 0);
    ASSERT_EQ(s.L().mUndoSteps.size(), 1u);

    s.board.KeyUp(SandboxBoard::kKeyUndo);
    EXPECT_EQ(s.Face(0), 1);
    EXPECT_EQ(s.Face(4), 3);
    EXPECT_TRUE(s.Active(kSwap));
}

TEST(BoardSandbox, ARemoverRunEndsAtOnceAndUndoesInOneStep)
{
    Sandbox s;
    s.GiveFaces();
    s.ClickOn(kRemover);
    ASSERT_EQ(s.L().mBonusMode, 3);
    s.ClickOn(6); // face 29: tile 5 below it is of the same family
    EXPECT_FALSE(s.Active(5));
    EXPECT_FALSE(s.Active(6));
    EXPECT_FALSE(s.Active(kRemover));
    EXPECT_TRUE(s.Active(0));
    EXPECT_EQ(s.L().mBonusMode, 0);
    EXPECT_TRUE(s.L().mRemoverTargets.empty());
    ASSERT_EQ(s.L().mUndoSteps.size(), 1u);

    s.board.KeyUp(SandboxBoard::kKeyUndo);
    EXPECT_TRUE(s.Active(5));
    EXPECT_TRUE(s.Active(6));
    EXPECT_TRUE(s.Active(kRemover));
}

TEST(BoardSandbox, TheRightButtonLeavesABonusModeAndPlayGoesOn)
{
    Sandbox s;
    s.GiveFaces();
    s.ClickOn(kSwap);
    ASSERT_EQ(s.L().mBonusMode, 1);
    s.ClickOn(0, 1);
    EXPECT_EQ(s.L().mBonusMode, 0);
    EXPECT_TRUE(s.Active(kSwap));
    // Back in normal play two matching tiles go as a pair.
    s.ClickOn(1);
    s.ClickOn(3);
    EXPECT_FALSE(s.Active(1));
    EXPECT_FALSE(s.Active(3));
}

TEST(BoardSandbox, HintBlinksAPairAndShuffleStarts)
{
    Sandbox s;
    s.GiveFaces();
    s.board.KeyUp(SandboxBoard::kKeyHint);
    ASSERT_GE(s.L().mHintIndex, 0);
    const LayoutPair pair = s.L().mPairs[static_cast<size_t>(s.L().mHintIndex)];
    for (int i = 0; i < s.L().GetItemCount(); ++i)
        EXPECT_EQ(s.L().Item(i)->q[0].ownedObject != nullptr, i == pair.first || i == pair.second) << i;

    s.board.KeyUp('X');
    EXPECT_EQ(s.L().mShuffleState, 0);
    s.board.KeyUp(SandboxBoard::kKeyShuffle);
    EXPECT_NE(s.L().mShuffleState, 0);
}

// The sandbox board alone on the headless application's screen, its draws
// counted, the loop run on the virtual clock.
struct LoopedBoard {
    class CountedBoard : public SandboxBoard {
    public:
        void Draw(Korvo::Graphics* g) override
        {
            ++mDraws;
            SandboxBoard::Draw(g);
        }
        int mDraws = 0;
    };

    LoopedBoard()
    {
        folder.Write("Row.lay", LayoutText(2, 12, 38, kBoard));
        // The glow of the pointed tile: eight pictures of seven ticks each.
        folder.WriteData("data/over.anim", "[Main]\r\nSprite=Glow\r\nFrames=0,1,2,3,4,5,6,7\r\nFrameDelay=7\r\n"
                                           "[Glow]\r\nImageFile=images/over\r\nRects=0,0,8,8\r\nColCount=8\r\n"
                                           "RowCount=1\r\n");
        app.mChangeDirTo = folder.mDir.Path();
        app.Init();
        EXPECT_TRUE(board.Start("Row", 1));
        board.Resize(0, 0, 640, 480);
        app.mWidgetManager->AddWidget(&board);
        app.mLoaded = true;
        app.mRunning = true;
        app.RestartFrameTiming();
    }
    ~LoopedBoard() { app.mWidgetManager->RemoveWidget(&board); }

    // What ms of the loop cost: the board's draws and the frames presented.
    struct Cost {
        int updates;
        int draws;
        size_t presents;
    };
    Cost Run(uint32_t ms)
    {
        const int ticks = board.GetLayout()->mTick;
        const int draws = board.mDraws;
        const size_t presents = env.mHost.PresentCount();
        KorvoTest::RunLoopFor(env, app, ms);
        return {board.GetLayout()->mTick - ticks, board.mDraws - draws, env.mHost.PresentCount() - presents};
    }

    KorvoTest::AppEnvironment env;
    LayoutFolder folder;
    KorvoTest::TestKorvoApp app;
    CountedBoard board;
};

TEST(BoardSandboxIdle, AStillBoardIsNotDrawnAgainWhileAMovingOneIsDrawnAsItMoves)
{
    LoopedBoard b;
    // Fading in: every update moves the tiles.
    LoopedBoard::Cost fading = b.Run(150);
    EXPECT_GE(fading.updates, 14);
    EXPECT_GE(fading.draws, fading.updates - 1);
    b.Run(500);
    ASSERT_EQ(b.board.GetLayout()->mFadeAlpha, 255.0f);

    // Still: no draw at all, and only the loop's present once a second.
    LoopedBoard::Cost still = b.Run(3000);
    EXPECT_GE(still.updates, 290);
    EXPECT_EQ(still.draws, 0);
    EXPECT_LE(still.presents, 4u);

    // A hint blinks: drawn at every update while it runs.
    b.board.KeyUp(SandboxBoard::kKeyHint);
    LoopedBoard::Cost blinking = b.Run(1000);
    EXPECT_GE(blinking.draws, blinking.updates - 1);
    EXPECT_GE(blinking.presents, size_t(blinking.updates) - 1);

    // The blinks end: still again once the last look is drawn.
    b.Run(3000);
    EXPECT_EQ(b.Run(2000).draws, 0);
}

TEST(BoardSandboxIdle, APointedTilesGlowIsDrawnWhenItTurnsToItsNextPicture)
{
    LoopedBoard b;
    b.Run(1000);
    int x = 0, y = 0;
    ASSERT_TRUE(PointOn(*b.board.GetLayout(), 0, x, y));
    b.board.MouseMove(x, y);
    ASSERT_EQ(b.board.GetLayout()->mHovered, 0);
    // Seven ticks a picture: about one draw in seven updates, never one each.
    LoopedBoard::Cost glowing = b.Run(2100);
    EXPECT_GE(glowing.draws, glowing.updates / 7 - 1);
    EXPECT_LE(glowing.draws, glowing.updates / 7 + 2);
}

} // namespace
} // namespace layouttest
