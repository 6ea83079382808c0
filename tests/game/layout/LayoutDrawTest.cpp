// Drawing a layout: the order of layers, diagonals and tiles, the steps of
// one tile, the fade, the highlights, the shading of tiles that may not be
// picked, the per-layer lists every tile must be in, and pixels.
#include "game/layout/LayoutMemory.h"
#include "tests/game/layout/LayoutDrawTestSupport.h"
#include "tests/game/layout/LayoutPlaySupport.h"

#include "game/effects/Picture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace layouttest {
namespace {

using Calls = std::vector<std::string>;
using gfxtest::Fmt;

// The blit of tile i's face (record i) at its corner, with a colour alpha.
std::string FaceBlit(int tile, int layer, int row, int col, int alpha = 255)
{
    const Layout_t::Position p = CornerOf(layer, row, col);
    return Fmt("Blit(r%d %d,%d src=0,0,%d,%d #%02xffffff m0)", tile, p.x, p.y, kFaceWidth, kFaceHeight, alpha);
}

// The calls that draw the named image.
Calls CallsOf(const Calls& calls, const std::string& image)
{
    Calls out;
    std::string key = "(";
    key += image;
    key += " ";
    for (const std::string& c : calls)
        if (c.find(key) != std::string::npos)
            out.push_back(c);
    return out;
}

// The alpha of the colour in a logged call ("#aarrggbb"); -1 without one.
int AlphaOf(const std::string& call)
{
    const size_t at = call.find('#');
    if (at == std::string::npos)
        return -1;
    return static_cast<int>(std::strtol(call.substr(at + 1, 2).c_str(), nullptr, 16));
}

TEST(LayoutDraw, LayersBackToFrontDiagonalsFromTheTopRightHooksAroundEachTile)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    // Row 3 holds col 4 (diagonal 2) and col 10 (diagonal 8); the tile at
    // row 1, col 8 shares diagonal 8 and comes later by index; layer 1 last.
    auto layout = folder.Load(2, 8, 30, {{0, 3, 4, 1, 0}, {0, 3, 10, 1, 0}, {0, 1, 8, 1, 0}, {1, 3, 4, 1, 0}});
    FaceByIndex(*layout);
    gfxtest::RecordingImage dest(1024, 768);
    DrawHookListener listener(dest);
    layout->mListener = &listener;
    Korvo::Graphics g(&dest);
    layout->Draw(&g);
    EXPECT_EQ(dest.Take(), (Calls{"Overlay 1", FaceBlit(1, 0, 3, 10), "Overlay 2", FaceBlit(2, 0, 1, 8), "Overlay 0",
                                  FaceBlit(0, 0, 3, 4), "DrawLayer 0", "Overlay 3", FaceBlit(3, 1, 3, 4),
                                  "DrawLayer 1"}));
}

TEST(LayoutDraw, TilesOffTheBoardHiddenOrWithoutPictureAreSkippedButEveryLayerIsAnnounced)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load(3, 8, 30, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}, {2, 4, 0, 1, 0}});
    FaceByIndex(*layout);
    layout->Item(0)->SetActive(false);
    layout->Item(1)->q[0].visible = false;
    gfxtest::RecordingImage dest(1024, 768);
    DrawHookListener listener(dest);
    layout->mListener = &listener;
    Korvo::Graphics g(&dest);
    layout->Draw(&g);
    EXPECT_EQ(dest.Take(), (Calls{"Overlay 2", FaceBlit(2, 0, 0, 8), "DrawLayer 0", "DrawLayer 1", "Overlay 3",
                                  FaceBlit(3, 2, 4, 0), "DrawLayer 2"}));

    // Without a listener the tiles are drawn all the same.
    layout->mListener = nullptr;
    layout->Draw(&g);
    EXPECT_EQ(dest.Take(), (Calls{FaceBlit(2, 0, 0, 8), FaceBlit(3, 2, 4, 0)}));
    layout->Draw(nullptr);
}

TEST(LayoutDraw, OneTileFaceOwnedEffectShadeShuffleEffectThenHighlight)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    // Tile 1 is hemmed in between tiles 0 and 2.
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}});
    FaceByIndex(*layout);
    gfxtest::RecordingImage dest(1024, 768);
    DrawHookListener listener(dest);
    layout->mListener = &listener;

    Korvo::MemoryImage shade(nullptr);
    shade.Create(40, 50);
    shade.mFileName = "shade";
    layout->mBlockedShade->SetImage(&shade);
    layout->mShowBlocked = true;
    HighlightSprite selectSprite("select");
    selectSprite.Use(*layout->mSelectAnim);
    layout->mSelectAnim->SetPositionF(layout->Item(1)->q[0].x, layout->Item(1)->q[0].y);

    LayoutCell& tile = layout->Item(1)->q[0];
    tile.ownedObject = new LoggingTileEffect(dest.mCalls, "owned", 100);
    LoggingTileEffect shuffle(dest.mCalls, "shuffle", 100);
    tile.effect = &shuffle;
    layout->mSelected = 1;
    layout->mFadeAlpha = 200.0f;

    Korvo::Graphics g(&dest);
    layout->Draw(&g);
    const Calls calls = dest.Take();
    const Calls selectCalls = CallsOf(calls, "select");
    ASSERT_EQ(selectCalls.size(), 1u);
    EXPECT_EQ(AlphaOf(selectCalls[0]), 200) << "the highlight fades with the tiles";
    const int shadeX = static_cast<int>(tile.x) - 20, shadeY = static_cast<int>(tile.y) - 25;
    EXPECT_EQ(calls, (Calls{"Overlay 2", FaceBlit(2, 0, 0, 4, 200), "Overlay 1", FaceBlit(1, 0, 0, 2, 200),
                            "owned draw fade=200", Fmt("Blit(shade %d,%d src=0,0,40,50 #c8ffffff m0)", shadeX, shadeY),
                            "shuffle drawTransformed", selectCalls[0], "Overlay 0", FaceBlit(0, 0, 0, 0, 200),
                            "DrawLayer 0"}));
    tile.effect = nullptr;
}

TEST(LayoutDraw, ASelectedTileShowsOnlyTheSelectionEvenWhenHovered)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}});
    FaceByIndex(*layout);
    HighlightSprite hoverSprite("hover"), selectSprite("select");
    hoverSprite.Use(*layout->mHoverAnim);
    selectSprite.Use(*layout->mSelectAnim);
    struct Case {
        int selected, hovered;
        size_t selects, hovers;
    };
    const Case cases[] = {
        {0, 0, 1, 0}, // the same tile: the selection only
        {-1, 0, 0, 1},
        {0, -1, 1, 0},
        {0, 1, 1, 1}, // two tiles: each its own
        {-1, -1, 0, 0},
    };
    for (const Case& c : cases) {
        layout->mSelected = c.selected;
        layout->mHovered = c.hovered;
        gfxtest::RecordingImage dest(1024, 768);
        Korvo::Graphics g(&dest);
        layout->Draw(&g);
        const Calls calls = dest.Take();
        EXPECT_EQ(CallsOf(calls, "select").size(), c.selects) << c.selected << " " << c.hovered;
        EXPECT_EQ(CallsOf(calls, "hover").size(), c.hovers) << c.selected << " " << c.hovered;
    }
}

TEST(LayoutDraw, AMemoryLayoutShowsOnlyTheTwoTurnedTilesFaceUpAndNoSelection)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load<LayoutMemory_t>(1, 4, 30, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}});
    FaceByIndex(*layout);
    HighlightSprite selectSprite("select");
    selectSprite.Use(*layout->mSelectAnim);
    layout->mSelected = 0;
    layout->mSecond = 2;
    layout->mFadeAlpha = 128.0f;
    gfxtest::RecordingImage dest(1024, 768);
    Korvo::Graphics g(&dest);
    layout->Draw(&g);
    const Calls calls = dest.Take();
    // Tiles 0 and 2 their own faces, tile 1 the neutral face (record 42) at
    // its corner, all at the fade's alpha; the selection is not drawn.
    EXPECT_EQ(CallsOf(calls, "r0"), (Calls{FaceBlit(0, 0, 0, 0, 128)}));
    EXPECT_EQ(CallsOf(calls, "r2"), (Calls{FaceBlit(2, 0, 0, 8, 128)}));
    const Layout_t::Position p = CornerOf(0, 0, 4);
    EXPECT_EQ(CallsOf(calls, "r42"), (Calls{Fmt("Blit(r42 %d,%d src=0,0,%d,%d #80ffffff m0)", p.x, p.y, kFaceWidth,
                                                 kFaceHeight)}));
    EXPECT_TRUE(CallsOf(calls, "r1").empty());
    EXPECT_TRUE(CallsOf(calls, "select").empty());
}

TEST(LayoutDraw, AFadeTakes22TicksAndTheHighlightsFadeWithTheTiles)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}});
    FaceByIndex(*layout);
    HighlightSprite hoverSprite("hover");
    hoverSprite.Use(*layout->mHoverAnim);
    layout->mHovered = 0;
    struct Case {
        int mode;
        int (*alphaAfter)(int ticks);
    };
    const Case cases[] = {
        {0, [](int k) { return std::min(12 * k, 255); }},
        {1, [](int k) { return std::max(255 - 12 * k, 0); }},
    };
    for (const Case& c : cases) {
        layout->SetFadeMode(c.mode);
        for (int k = 0; k <= 24; ++k) {
            const int expected = c.alphaAfter(k);
            EXPECT_EQ(static_cast<int>(layout->mFadeAlpha), expected) << c.mode << " tick " << k;
            EXPECT_EQ(layout->mFadeMode, k < 22 ? c.mode : 2) << c.mode << " tick " << k;
            gfxtest::RecordingImage dest(1024, 768);
            Korvo::Graphics g(&dest);
            layout->Draw(&g);
            const Calls calls = dest.Take();
            const Calls face = CallsOf(calls, "r0");
            const Calls hover = CallsOf(calls, "hover");
            // A fully transparent image may be left out by the blitter.
            if (expected > 0) {
                ASSERT_EQ(face.size(), 1u) << c.mode << " tick " << k;
                ASSERT_EQ(hover.size(), 1u) << c.mode << " tick " << k;
                EXPECT_EQ(AlphaOf(face[0]), expected) << c.mode << " tick " << k;
                EXPECT_EQ(AlphaOf(hover[0]), expected) << c.mode << " tick " << k;
            } else {
                for (const std::string& call : face)
                    EXPECT_EQ(AlphaOf(call), 0) << call;
                for (const std::string& call : hover)
                    EXPECT_EQ(AlphaOf(call), 0) << call;
            }
            layout->Update();
        }
    }
    // Steady: the alpha stays.
    layout->SetFadeMode(2);
    layout->Update();
    EXPECT_EQ(layout->mFadeAlpha, 255.0f);
}

TEST(LayoutDraw, TilesThatMayNotBePickedAreShadedButNeverAGoalTile)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    Korvo::MemoryImage shade(nullptr);
    shade.Create(58, 69);
    shade.mFileName = "shade";
    struct Case {
        const char* what;
        std::vector<Tile> tiles;
        bool show;
        std::set<int> shaded; // tile indices
    };
    const Case cases[] = {
        {"hemmed in plain tile", {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}}, true, {1}},
        {"hemmed in goal tile", {{0, 0, 0, 1, 0}, {0, 0, 2, 7, 0}, {0, 0, 4, 1, 0}}, true, {}},
        {"covered plain tile", {{0, 0, 4, 1, 0}, {1, 0, 4, 1, 0}}, true, {0}},
        {"covered goal tile", {{0, 0, 4, 7, 0}, {1, 0, 4, 1, 0}}, true, {}},
        {"option off", {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}}, false, {}},
    };
    for (const Case& c : cases) {
        auto layout = folder.Load(2, 4, 30, c.tiles);
        FaceByIndex(*layout);
        layout->mBlockedShade->SetImage(&shade);
        layout->mShowBlocked = c.show;
        gfxtest::RecordingImage dest(1024, 768);
        Korvo::Graphics g(&dest);
        layout->Draw(&g);
        std::set<int> shaded;
        const Calls calls = dest.Take();
        for (size_t k = 0; k + 1 < calls.size(); ++k)
            if (calls[k + 1].find("(shade ") != std::string::npos)
                shaded.insert(std::atoi(calls[k].c_str() + 6)); // the face drawn just before: "Blit(r<i> ..."
        EXPECT_EQ(shaded, c.shaded) << c.what;
    }
}

// --- The per-layer lists ---------------------------------------------------------------------

// Every active tile in exactly one list, the list of its layer.
void ExpectEveryTileListedOnItsLayer(const Layout_t& layout)
{
    std::vector<int> seen(static_cast<size_t>(layout.GetItemCount()), 0);
    for (size_t l = 0; l < layout.mDrawLists.size(); ++l)
        for (const LayoutItem* item : layout.mDrawLists[l]) {
            const int i = layout.IndexOf(item);
            ASSERT_GE(i, 0);
            ++seen[static_cast<size_t>(i)];
            EXPECT_EQ(item->q[0].layer, static_cast<int>(l)) << i;
        }
    for (int i = 0; i < layout.GetItemCount(); ++i)
        if (layout.Item(i)->IsActive()) {
            EXPECT_EQ(seen[static_cast<size_t>(i)], 1) << i;
            EXPECT_TRUE(layout.Item(i)->q[0].listed) << i;
        }
}

// Every tile of every kind in every shipped layout is drawn with its own
// face right after the load and the deal, before anyone applies a tileset,
// and the pointer finds every one that may be picked.
TEST(LayoutDrawShipped, EveryTileOfEveryKindShowsItsFaceAndCanBePointedAt)
{
    const std::filesystem::path dir = std::filesystem::path(KORVO_DATA_DIR) / "Layouts";
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_FALSE(names.empty()) << dir;

    FakeTileset tileset;
    GiveFaceImages(tileset);
    testsupport::ScopedChdir chdir(KORVO_DATA_DIR);
    auto layout = std::make_unique<Layout_t>();
    layout->InitGraphics();
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(layout->LoadLayout(name));
        layout->SetRandSeed(1);
        layout->Deal(true);
        gfxtest::RecordingImage dest(1024, 768);
        Korvo::Graphics g(&dest);
        layout->Draw(&g);
        const Calls calls = dest.Take();
        std::set<int> kinds, kindsDrawn;
        for (int i = 0; i < layout->GetItemCount(); ++i) {
            const LayoutCell& c = layout->Item(i)->q[0];
            kinds.insert(c.kind);
            if (!c.visible)
                continue; // buried under the layer above: neither drawn nor found
            const int face = c.kind == 0 ? c.face : Layout_t::FaceForKind(c.kind);
            ASSERT_GT(face, 0) << "tile " << i;
            EXPECT_EQ(c.face, face) << "tile " << i;
            const Layout_t::Position p = CornerOf(c.layer, c.row, c.col);
            const std::string blit = Fmt("Blit(r%d %d,%d ", face - 1, p.x, p.y);
            const bool drawn = std::any_of(calls.begin(), calls.end(),
                                           [&blit](const std::string& call) { return call.rfind(blit, 0) == 0; });
            EXPECT_TRUE(drawn) << "tile " << i << " of kind " << c.kind << " is not drawn";
            if (drawn)
                kindsDrawn.insert(c.kind);
            // A tile that may be picked can be clicked.
            int x = 0, y = 0;
            if (layout->IsSelectable(i)) {
                EXPECT_TRUE(PointOn(*layout, i, x, y)) << "tile " << i << " of kind " << c.kind;
            }
        }
        EXPECT_EQ(kindsDrawn, kinds);
    }
}

TEST(LayoutDrawLists, ATallNarrowLayoutListsAndDrawsEveryTile)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    // Four columns of half cells, 24 rows: the lower tiles stand on
    // diagonals far below minus the column count.
    std::vector<Tile> tiles;
    for (int row = 0; row + 1 < 24; row += 2)
        tiles.push_back({0, row, row % 4 == 0 ? 0 : 2, 1, 0});
    auto layout = folder.Load(1, 24, 4, tiles);
    FaceByIndex(*layout);
    ExpectEveryTileListedOnItsLayer(*layout);
    ASSERT_EQ(layout->mDrawLists.size(), 1u);
    const std::vector<LayoutItem*>& list = layout->mDrawLists[0];
    ASSERT_EQ(list.size(), tiles.size());
    for (size_t k = 1; k < list.size(); ++k) {
        const LayoutCell& a = list[k - 1]->q[0];
        const LayoutCell& b = list[k]->q[0];
        const int da = a.col - a.row, db = b.col - b.row;
        EXPECT_TRUE(da > db || (da == db && a.index < b.index)) << k;
    }

    gfxtest::RecordingImage dest(1024, 768);
    Korvo::Graphics g(&dest);
    layout->Draw(&g);
    EXPECT_EQ(dest.Take().size(), tiles.size());
}

TEST(LayoutDrawLists, ATileOnADiagonalOfItsOwnIsInTheListAndTheOrderStays)
{
    LayoutFolder folder;
    // Column count 6: diagonals -6 .. 5 were the only ones walked. Tile 2
    // (row 20, col 0) stands on diagonal -19 and tile 3 (row 0, col 30) on
    // diagonal 31.
    auto layout = folder.Load(1, 24, 6,
                              {{0, 0, 2, 1, 0}, {0, 4, 4, 1, 0}, {0, 20, 0, 1, 0}, {0, 0, 30, 1, 0}, {0, 2, 4, 1, 0}});
    ExpectEveryTileListedOnItsLayer(*layout);
    std::vector<int> order;
    for (const LayoutItem* item : layout->mDrawLists[0])
        order.push_back(item->q[0].index);
    // Diagonals 31, 3, 3, 1, -19: ties in index order.
    EXPECT_EQ(order, (std::vector<int>{3, 0, 4, 1, 2}));
}

TEST(LayoutDrawLists, AfterALayoutIsMergedBelowEveryTileIsListedOnItsNewLayer)
{
    LayoutFolder folder;
    auto below = folder.Load(1, 8, 20, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}});
    auto layout = folder.Load(2, 8, 20, {{0, 0, 0, 1, 0}, {1, 0, 0, 1, 0}, {0, 4, 6, 1, 0}});
    layout->MergeLayoutBelow(below.get());
    ASSERT_EQ(layout->GetItemCount(), 5);
    ExpectEveryTileListedOnItsLayer(*layout);
    EXPECT_EQ(layout->mDrawLists.size(), static_cast<size_t>(layout->mLayerCount));
    for (int i = 0; i < layout->GetItemCount(); ++i)
        EXPECT_EQ(layout->Item(i)->q[0].visible, !layout->IsItemBuried(i)) << i;
}

// --- Pixels ----------------------------------------------------------------------------------

uint32_t FaceColour(int record)
{
    // Opaque, far apart per record.
    static const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    return colours[record % 4];
}

TEST(LayoutDrawPixels, FacesLandAtTheirTilesAndHigherLayersShiftRightAndUp)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset, FaceColour);
    // Tile 0 on layer 0, tile 1 on layer 1 over the same cell, tile 2 next
    // right of tile 0 on layer 0.
    auto layout = folder.Load(2, 8, 30, {{0, 2, 0, 1, 0}, {1, 2, 0, 1, 0}, {0, 2, 2, 1, 0}});
    FaceByIndex(*layout);
    Korvo::MemoryImage screen = gfxtest::Solid(400, 300, 0xFF000000u);
    Korvo::Graphics g(&screen);
    layout->Draw(&g);

    const Layout_t::Position p0 = CornerOf(0, 2, 0), p1 = CornerOf(1, 2, 0), p2 = CornerOf(0, 2, 2);
    ASSERT_EQ(p1.x, p0.x + 6);
    ASSERT_EQ(p1.y, p0.y - 5);
    // The lower tile shows in the strip left of the upper one and below it.
    EXPECT_EQ(gfxtest::At(screen, p0.x, p0.y + 20), FaceColour(0));
    EXPECT_EQ(gfxtest::At(screen, p0.x + 5, p0.y + kFaceHeight - 1), FaceColour(0));
    // The upper tile covers the rest, its corner 6 right and 5 up.
    EXPECT_EQ(gfxtest::At(screen, p1.x, p1.y), FaceColour(1));
    EXPECT_EQ(gfxtest::At(screen, p1.x + 30, p1.y + 30), FaceColour(1));
    EXPECT_EQ(gfxtest::At(screen, p1.x + kFaceWidth - 1, p1.y + kFaceHeight - 1), FaceColour(1));
    EXPECT_EQ(gfxtest::At(screen, p1.x - 1, p1.y), 0xFF000000u);
    EXPECT_EQ(gfxtest::At(screen, p1.x + kFaceWidth, p1.y + 10), FaceColour(2))
        << "the right tile starts where the upper one ends";
    // The next tile right, 48 pixels on, is drawn before the left tile of its
    // layer: the left face's 10-pixel overhang lies over it.
    EXPECT_EQ(p2.x, p0.x + 48);
    EXPECT_EQ(gfxtest::At(screen, p2.x + kFaceWidth - 1, p2.y + kFaceHeight - 1), FaceColour(2));
    EXPECT_EQ(gfxtest::At(screen, p2.x + 2, p2.y + kFaceHeight - 2), FaceColour(0));
    EXPECT_EQ(gfxtest::At(screen, p2.x + 10, p2.y + kFaceHeight - 2), FaceColour(2));
    EXPECT_EQ(gfxtest::At(screen, p2.x + kFaceWidth, p2.y), 0xFF000000u);
}

TEST(LayoutDrawPixels, AFadingLayoutBlendsItsFacesOverTheBackground)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset, [](int) { return 0xFFFFFFFFu; });
    auto layout = folder.Load(1, 8, 30, {{0, 2, 0, 1, 0}});
    FaceByIndex(*layout);
    const Layout_t::Position p = CornerOf(0, 2, 0);
    layout->SetFadeMode(0);
    int previous = -1;
    for (int tick = 0; tick <= 22; tick += 2) {
        Korvo::MemoryImage screen = gfxtest::Solid(400, 300, 0xFF000000u);
        Korvo::Graphics g(&screen);
        layout->Draw(&g);
        const int level = static_cast<int>(gfxtest::At(screen, p.x + 10, p.y + 10) & 0xFFu);
        const int expected = std::min(12 * tick, 255);
        EXPECT_NEAR(level, expected, 2) << tick;
        EXPECT_GE(level, previous) << tick;
        previous = level;
        layout->Update();
        layout->Update();
    }
}

} // namespace
} // namespace layouttest
