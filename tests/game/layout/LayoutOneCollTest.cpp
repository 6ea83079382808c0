// The layer-by-layer layout: one pair per layer in its deal, the pointer
// kept to the layer in play, the pair taken however hemmed in, the layer
// cleared with it, undo down to the bottom, and the layouts it refuses.
#include "game/layout/LayoutOneColl.h"
#include "tests/game/layout/LayoutPlaySupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace layouttest {
// Apart from the helpers of the other test files built beside this one.
namespace layoutonecolltest {
namespace {

// Layer 0: a row of five (1, 2, 3 hemmed in); layer 1: a row of three on it.
const std::vector<Tile> kTwoLayers = {
    {0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 6, 1, 0},
    {0, 0, 8, 1, 0}, {1, 0, 2, 1, 0}, {1, 0, 4, 1, 0}, {1, 0, 6, 1, 0},
};

struct Board {
    LayoutFolder folder;
    std::unique_ptr<LayoutOneColl_t> layout;
    RecordingListener listener;

    explicit Board(uint32_t seed = 1)
    {
        layout = folder.Load<LayoutOneColl_t>(2, 20, 38, kTwoLayers);
        layout->mListener = &listener;
        layout->SetRandSeed(seed);
        layout->Deal(true);
    }
    // Takes the pair of the layer in play through the pointer.
    void TakePair()
    {
        ASSERT_EQ(layout->mPairs.size(), 1u);
        const LayoutPair pair = layout->mPairs[0];
        ClickOn(*layout, listener, pair.first);
        ASSERT_EQ(listener.mLog, (Log{Entry("SelectionChanged", pair.first)}));
        ASSERT_TRUE(ClickOn(*layout, listener, pair.second));
    }
};

// Per layer, how many tiles show each face.
std::map<int, std::map<int, int>> FacesByLayer(const Layout_t& layout)
{
    std::map<int, std::map<int, int>> out;
    for (int i = 0; i < layout.GetItemCount(); ++i) {
        const LayoutCell& c = layout.Item(i)->q[0];
        if (c.active)
            ++out[c.layer][c.face];
    }
    return out;
}

void ExpectOnePairPerLayer(const Layout_t& layout)
{
    for (const auto& [layer, faces] : FacesByLayer(layout)) {
        int pairs = 0;
        for (const auto& [face, count] : faces) {
            EXPECT_NE(face, 0) << "layer " << layer;
            EXPECT_LE(count, 2) << "layer " << layer << " face " << face;
            pairs += count == 2 ? 1 : 0;
        }
        EXPECT_EQ(pairs, 1) << "layer " << layer;
    }
}

TEST(LayoutOneColl, EveryLayerIsDealtOnePairAmongDistinctFaces)
{
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        Board b(seed);
        ExpectOnePairPerLayer(*b.layout);
        EXPECT_EQ(b.layout->mCurrentLayer, 1);
        // The pair list holds the top layer's pair only.
        ASSERT_EQ(b.layout->mPairs.size(), 1u);
        EXPECT_EQ(b.layout->Item(b.layout->mPairs[0].first)->q[0].layer, 1);
    }

    const std::vector<std::string> names = ShippedLayouts(Made::OneColl);
    ASSERT_GE(names.size(), 2u);
    FakeTileset tileset;
    testsupport::ScopedChdir chdir(KORVO_DATA_DIR);
    auto layout = std::make_unique<LayoutOneColl_t>();
    layout->InitGraphics();
    for (const std::string& name : names)
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SCOPED_TRACE(name + " seed " + std::to_string(seed));
            ASSERT_TRUE(layout->LoadLayout(name)) << layout->LoadError();
            layout->SetRandSeed(seed);
            EXPECT_TRUE(layout->Deal(true));
            ExpectOnePairPerLayer(*layout);
        }
}

TEST(LayoutOneColl, TilesBelowTheLayerInPlayTakeNoHover)
{
    Board b;
    // Tile 0 stands in column 0 of layer 0, uncovered.
    MoveTo(*b.layout, 0);
    EXPECT_EQ(b.layout->mHovered, -1);
    EXPECT_EQ(b.layout->mUnderPointer, 0);
    EXPECT_TRUE(b.listener.mLog.empty());
    EXPECT_TRUE(b.layout->IsBlocked(nullptr, 0));
    // A tile of the layer in play is hovered, free or not.
    MoveTo(*b.layout, 6);
    EXPECT_EQ(b.layout->mHovered, 6);
    EXPECT_EQ(b.listener.mLog, (Log{Entry("HoverChanged", 6)}));
    EXPECT_FALSE(b.layout->IsBlocked(nullptr, 6));
}

TEST(LayoutOneColl, APairHemmedInOnBothSidesIsStillTaken)
{
    // The pair is 1 and 3 of layer 0, both hemmed in; 2 between them.
    LayoutFolder folder;
    auto layout = folder.Load<LayoutOneColl_t>(1, 20, 38, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 0, 4, 1, 0},
                                                           {0, 0, 6, 1, 0}, {0, 0, 8, 1, 0}});
    RecordingListener listener;
    layout->mListener = &listener;
    layout->Deal(true);
    const int faces[] = {5, 9, 6, 9, 7};
    for (int i = 0; i < 5; ++i)
        layout->SetItemFace(i, faces[i]);
    layout->RebuildPairs();
    ASSERT_EQ(layout->mPairs, (std::vector<LayoutPair>{{1, 3}}));
    ClickOn(*layout, listener, 1);
    // No blocked signal: the tile is the layer's to pick.
    EXPECT_EQ(listener.mLog, (Log{Entry("SelectionChanged", 1)}));
    ASSERT_TRUE(ClickOn(*layout, listener, 3));
    EXPECT_EQ(listener.mLog, (Log{Entry("PairRemoved", 1), "BoardChanged", "LayerCleared [4,2,0] []"}));
    EXPECT_EQ(layout->CountActive(), 0);
    EXPECT_EQ(layout->mCurrentLayer, -1);
    EXPECT_TRUE(layout->IsCleared());
}

TEST(LayoutOneColl, UndoAfterTheBottomLayerBringsItBack)
{
    Board b;
    const BoardSnapshot dealt(*b.layout);
    b.TakePair();
    EXPECT_EQ(b.layout->mCurrentLayer, 0);
    EXPECT_EQ(b.layout->CountActive(), 5);
    // The layer below is in play now, whatever stood on it.
    ExpectOnePairPerLayer(*b.layout);
    b.TakePair();
    EXPECT_TRUE(b.layout->IsCleared());

    b.layout->Undo();
    EXPECT_EQ(b.layout->mCurrentLayer, 0);
    EXPECT_EQ(b.layout->CountActive(), 5);
    EXPECT_FALSE(b.layout->IsCleared());
    ASSERT_EQ(b.layout->mPairs.size(), 1u);
    b.layout->Undo();
    EXPECT_EQ(b.layout->mCurrentLayer, 1);
    EXPECT_EQ(BoardSnapshot(*b.layout), dealt);
    // Nothing left to undo: the layer in play stays.
    b.layout->Undo();
    EXPECT_EQ(b.layout->mCurrentLayer, 1);
}

TEST(LayoutOneColl, ALayerTheDealCannotGiveOnePairIsRefusedAtLoad)
{
    auto layer = [](int layer, int count) {
        std::vector<Tile> tiles;
        for (int i = 0; i < count; ++i)
            tiles.push_back({layer, 2 * (i / 14), 2 * (i % 14), 1, 0});
        return tiles;
    };
    struct Case {
        const char* what;
        std::vector<Tile> tiles;
        int layers;
        const char* error; // empty: loads
    };
    std::vector<Tile> withGap = layer(0, 4);
    for (const Tile& t : layer(2, 4))
        withGap.push_back(t);
    std::vector<Tile> oneOnTop = layer(0, 6);
    oneOnTop.push_back({1, 0, 0, 1, 0});
    const Case cases[] = {
        {"42 tiles", layer(0, 42), 1, ""},
        {"2 tiles", layer(0, 2), 1, ""},
        {"43 tiles", layer(0, 43), 1, "Layouts/t.lay: layer 0 holds 43 tiles"},
        {"one tile on top", oneOnTop, 2, "Layouts/t.lay: layer 1 holds 1 tiles"},
        {"an empty layer between", withGap, 3, "Layouts/t.lay: layer 1 holds 0 tiles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LayoutFolder folder;
        // A good layout first: a refused one leaves it as it was.
        auto layout = folder.Load<LayoutOneColl_t>(1, 20, 38, layer(0, 4));
        folder.Write("t.lay", LayoutText(c.layers, 20, 38, c.tiles));
        const bool loaded = layout->LoadLayout("t.lay");
        EXPECT_EQ(loaded, c.error[0] == '\0');
        EXPECT_EQ(layout->LoadError().rfind(c.error, 0), 0u) << layout->LoadError();
        if (!loaded) {
            EXPECT_EQ(layout->GetItemCount(), 4);
            EXPECT_EQ(layout->CountActive(), 4);
        } else {
            layout->SetRandSeed(1);
            EXPECT_TRUE(layout->Deal(true));
            ExpectOnePairPerLayer(*layout);
        }
    }
}

} // namespace
} // namespace layoutonecolltest
} // namespace layouttest
