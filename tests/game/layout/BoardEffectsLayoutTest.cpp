// The board effects built from a layout: the board's appear effect over the
// draw lists (every plain tile once, in draw order, the listener told once)
// and the change bonus's flash over a list of tiles, which reports done from
// its update and never from its destructor.
#include "tests/game/layout/LayoutDrawTestSupport.h"

#include "game/layout/BoardAppearEffect2.h"
#include "game/layout/EffectBonusChange.h"
#include "game/effects/ObjectsManager.h"
#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace layouttest;

namespace {

struct ShownCounter : BoardAppearEffect2Listener {
    int shown = 0;
    void OnAllShown() override { ++shown; }
};

struct DoneCounter : BonusChangeListener {
    int done = 0;
    void OnBonusChangeDone() override { ++done; }
};

// Two layers: five plain tiles, one of another kind (file kind 2) and one
// taken off the board.
std::vector<Tile> SmallBoard()
{
    return {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 4, 0, 1, 0}, {0, 4, 4, 2, 0},
            {0, 8, 0, 1, 0}, {1, 2, 2, 1, 0}, {0, 8, 4, 1, 0}};
}

} // namespace

TEST(BoardAppearEffect2, EveryPlainTileFadesInOnceAndTheListenerHearsOnce)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load(2, 12, 10, SmallBoard());
    FaceByIndex(*layout);
    layout->Item(6)->SetActive(false);
    layout->SetRandSeed(11);

    ShownCounter listener;
    BoardAppearEffect2 appear(layout.get(), &listener);
    // Layer 0 in draw order (diagonals from the top right), then layer 1;
    // the tile of another kind and the one off the board are left out.
    EXPECT_EQ(appear.TileIndices(), (std::vector<int>{1, 0, 2, 4, 5}));
    int latest = 0;
    for (const AlphaStaticImage& picture : appear.Pictures()) {
        EXPECT_EQ(picture.alpha, 0.0f);
        EXPECT_GE(picture.delay, 0);
        EXPECT_LE(picture.delay, BoardAppearEffect2::kMaxDelay);
        EXPECT_TRUE(picture.centred);
        latest = std::max(latest, picture.delay);
    }

    int ticks = 0;
    while (listener.shown == 0 && ticks < 1000) {
        appear.Update();
        ++ticks;
    }
    EXPECT_EQ(listener.shown, 1);
    // The last tile waits its delay, rises in 25 or 26 ticks, and the next
    // update sees them all shown.
    EXPECT_GE(ticks, latest + 26);
    EXPECT_LE(ticks, latest + 28);
    for (const AlphaStaticImage& picture : appear.Pictures())
        EXPECT_EQ(picture.alpha, 255.0f);
    for (int k = 0; k < 50; ++k)
        appear.Update();
    EXPECT_EQ(listener.shown, 1) << "told once";

    // Each tile is drawn once, on its own place.
    gfxtest::RecordingImage dest(1024, 768);
    Korvo::Graphics g(&dest);
    appear.Draw(&g);
    const std::vector<std::string> calls = dest.Take();
    ASSERT_EQ(calls.size(), 5u);
    const Layout_t::Position corner = CornerOf(1, 2, 2);
    EXPECT_NE(calls[4].find("r5 " + std::to_string(corner.x) + "," + std::to_string(corner.y)), std::string::npos)
        << calls[4];
}

TEST(BoardAppearEffect2, TheSameSeedGivesTheSameMomentsAndAnEmptyBoardIsShownAtOnce)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load(2, 12, 10, SmallBoard());
    FaceByIndex(*layout);
    std::vector<int> first, second;
    for (std::vector<int>* delays : {&first, &second}) {
        layout->SetRandSeed(5);
        BoardAppearEffect2 appear(layout.get(), nullptr);
        for (const AlphaStaticImage& picture : appear.Pictures())
            delays->push_back(picture.delay);
    }
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.size(), 6u);

    ShownCounter listener;
    BoardAppearEffect2 none(nullptr, &listener);
    none.Update();
    EXPECT_EQ(listener.shown, 1);
}

TEST(EffectBonusChange, ReportsDoneFromTheUpdateThatEndsItsLastBurst)
{
    LayoutFolder folder; // no particle scenes here: every burst ends at once
    auto layout = folder.Load(1, 4, 10, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}});
    platform::DebugOutputCapture quiet;
    DoneCounter listener;
    LayoutListener::ItemList tiles{layout->Item(0), layout->Item(1)};
    auto* change = new EffectBonusChange(tiles, &listener);
    EXPECT_EQ(change->GetBurstCount(), 8) << "four bursts a tile";
    ObjectsManager manager;
    manager.mOwning = true;
    manager.Add(change);
    EXPECT_EQ(listener.done, 0);
    manager.Update();
    EXPECT_EQ(listener.done, 1);
    EXPECT_TRUE(manager.IsEmpty()) << "finished and deleted";
    EXPECT_EQ(listener.done, 1) << "deleting it tells nobody again";
}

TEST(EffectBonusChange, ClearingOrDestroyingItCallsNoListener)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 10, {{0, 0, 0, 1, 0}});
    platform::DebugOutputCapture quiet;
    LayoutListener::ItemList tiles{layout->Item(0)};
    {
        // A level starts over the change: its manager is cleared.
        DoneCounter listener;
        ObjectsManager manager;
        manager.mOwning = true;
        manager.Add(new EffectBonusChange(tiles, &listener));
        manager.Clear();
        EXPECT_EQ(listener.done, 0);
    }
    {
        // The game exits: the owning manager goes with the board.
        DoneCounter listener;
        {
            ObjectsManager manager;
            manager.mOwning = true;
            manager.Add(new EffectBonusChange(tiles, &listener));
        }
        EXPECT_EQ(listener.done, 0);
    }
    {
        // Detached, it finishes without a call.
        DoneCounter listener;
        ObjectsManager manager;
        manager.mOwning = true;
        manager.Add(new EffectBonusChange(tiles, &listener));
        manager.DetachListeners();
        manager.Update();
        EXPECT_TRUE(manager.IsEmpty());
        EXPECT_EQ(listener.done, 0);
    }
}
