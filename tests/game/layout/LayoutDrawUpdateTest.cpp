// The layout's update tick: the tick count, the combo mode countdown, the
// highlights, and the effects the tiles own (updated, drawn, deleted when
// finished), with the blink the layout puts on a tile.
#include "tests/game/layout/LayoutDrawTestSupport.h"

#include "game/effects/EffectBlinkCell.h"
#include "game/effects/Picture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace layouttest {
namespace {

// LoadLayout is called again on the same object, because a fresh layout would not show that
// loading sets mTick back to 0.
TEST(LayoutUpdate, EveryTickCounts)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}});
    for (int k = 1; k <= 5; ++k) {
        layout->Update();
        EXPECT_EQ(layout->mTick, k);
    }
    // A new level starts counting again.
    EXPECT_TRUE(layout->LoadLayout("t.lay"));
    EXPECT_EQ(layout->mTick, 0);
}

// Each case sets the three combo fields directly and names the tick on which the mode must end.
// Either condition is enough: no ticks left or no count left. Ending also clears the count, so
// "runs out of ticks" starts with a count of 2 and finishes with 0.
TEST(LayoutUpdate, ComboModeEndsWhenItsTicksRunOutOrItsCountIsUsedUp)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}});
    struct Case {
        const char* what;
        bool on;
        int ticks, count;
        int ticksToEnd; // -1: never within the test
        int countAfter;
    };
    const Case cases[] = {
        {"runs out of ticks", true, 3, 2, 3, 0},
        {"count used up", true, 3000, 0, 1, 0},
        {"full length", true, 3000, 3, 3000, 0},
        {"outside combo mode the count stays", false, 0, 2, -1, 2},
        // A mode left on without ticks still ends instead of counting below 0.
        {"on without ticks", true, 0, 2, 1, 0},
    };
    for (const Case& c : cases) {
        layout->mComboModeOn = c.on;
        layout->mComboModeTicks = c.ticks;
        layout->mComboCount = c.count;
        // A case that never ends gets 50 ticks. The loop makes limit - 1 updates in which the mode
        // may not change, and the update after it is the deciding one. With 3 ticks the mode is
        // still on after updates 1 and 2 and off after the third.
        const int limit = c.ticksToEnd < 0 ? 50 : c.ticksToEnd;
        for (int k = 1; k < limit; ++k) {
            layout->Update();
            EXPECT_EQ(layout->mComboModeOn, c.on) << c.what << " tick " << k;
        }
        layout->Update();
        // This holds for the case outside combo mode too, since there the mode was off from the
        // start and must not switch itself on.
        EXPECT_FALSE(layout->mComboModeOn) << c.what;
        EXPECT_EQ(layout->mComboCount, c.countAfter) << c.what;
        EXPECT_GE(layout->mComboModeTicks, 0) << c.what;
    }
}

TEST(LayoutUpdate, OnlyTheHighlightsInUseAdvance)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}});
    HighlightSprite hoverSprite("hover"), selectSprite("select");
    hoverSprite.Use(*layout->mHoverAnim);
    selectSprite.Use(*layout->mSelectAnim);
    struct Case {
        int selected, hovered;
        int selectTicks, hoverTicks;
    };
    // An index of -1 means no tile, and that highlight must stand still. In the last case one tile
    // is both selected and hovered: both animations advance, although drawing shows only the
    // selection.
    const Case cases[] = {{-1, -1, 0, 0}, {0, -1, 1, 0}, {-1, 1, 0, 1}, {0, 0, 1, 1}};
    for (const Case& c : cases) {
        // The animations are shared by all cases, so their tick totals must go back to 0 before
        // each single update is measured.
        layout->mSelectAnim->Restart();
        layout->mHoverAnim->Restart();
        layout->mSelected = c.selected;
        layout->mHovered = c.hovered;
        layout->Update();
        EXPECT_EQ(layout->mSelectAnim->totalTicks, c.selectTicks) << c.selected << " " << c.hovered;
        EXPECT_EQ(layout->mHoverAnim->totalTicks, c.hoverTicks) << c.selected << " " << c.hovered;
    }
}

// The layout owns the effects it is given, so the test learns of a deletion through the flags that
// the effects' destructors set. The raw pointers may be used only while their effect lives:
// shortLived is not touched after the second update.
TEST(LayoutUpdate, OwnedEffectsAreUpdatedDrawnWithTheFadeAndDeletedWhenFinished)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}});
    FaceByIndex(*layout);
    std::vector<std::string> log;
    bool shortGone = false, longGone = false, offGone = false;
    auto* shortLived = new LoggingTileEffect(log, "short", 2, &shortGone);
    auto* longLived = new LoggingTileEffect(log, "long", 5, &longGone);
    layout->Item(0)->q[0].ownedObject = shortLived;
    layout->Item(1)->q[0].ownedObject = longLived;
    layout->Item(2)->q[0].ownedObject = new LoggingTileEffect(log, "off", 100, &offGone);

    // Fade mode 0 starts at alpha 0 and adds 12 a tick, so after one update each effect is handed
    // a fade of 12.
    layout->SetFadeMode(0);
    layout->Update();
    EXPECT_EQ(shortLived->mUpdates, 1);
    EXPECT_EQ(longLived->mUpdates, 1);
    gfxtest::RecordingImage dest(1024, 768);
    Korvo::Graphics g(&dest);
    layout->Draw(&g);
    // Tiles are drawn from the highest diagonal (col - row) down. All three are in row 0, so
    // columns 8, 4, 0 give off, long, short.
    EXPECT_EQ(log, (std::vector<std::string>{"off draw fade=12", "long draw fade=12", "short draw fade=12"}));

    // This is the second update for "short", whose life is 2. It finishes and is deleted within
    // the same tick, and the tile's pointer is cleared.
    layout->Update();
    EXPECT_TRUE(shortGone);
    EXPECT_EQ(layout->Item(0)->q[0].ownedObject, nullptr);
    EXPECT_FALSE(longGone);
    // Two updates are done, and three more bring "long" to its life of 5.
    for (int k = 0; k < 3; ++k)
        layout->Update();
    EXPECT_TRUE(longGone);
    EXPECT_EQ(layout->Item(1)->q[0].ownedObject, nullptr);

    // A tile leaving the board takes its effect with it.
    EXPECT_FALSE(offGone);
    layout->Item(2)->SetActive(false);
    EXPECT_TRUE(offGone);
    EXPECT_EQ(layout->Item(2)->q[0].ownedObject, nullptr);
}

TEST(LayoutUpdate, APlainOwnedObjectIsDrawnWithoutAFade)
{
    LayoutFolder folder;
    GiveFaceImages(folder.mTileset);
    auto layout = folder.Load(1, 4, 30, {{0, 0, 0, 1, 0}});
    FaceByIndex(*layout);
    // Derives from DrawObject directly, not from TileEffect, so it has no fade to receive. The
    // layout must still draw it once while the tiles are partly faded.
    class Plain : public DrawObject {
    public:
        explicit Plain(int& draws) : mDraws(draws) {}
        void Draw(Korvo::Graphics*) override { ++mDraws; }
        int& mDraws;
    };
    int draws = 0;
    layout->Item(0)->q[0].ownedObject = new Plain(draws);
    layout->mFadeAlpha = 100.0f;
    gfxtest::RecordingImage dest(1024, 768);
    Korvo::Graphics g(&dest);
    layout->Draw(&g);
    EXPECT_EQ(draws, 1);
}

TEST(LayoutBlink, ABlinkOnATileSitsOnItsPictureAndReplacesWhatItOwned)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 30, {{0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}});
    std::vector<std::string> log;
    bool oldGone = false;
    layout->Item(0)->q[0].ownedObject = new LoggingTileEffect(log, "old", 100, &oldGone);

    // 3000 / 100 is 30 blinks, the value GetBlinks must return below.
    layout->StartBlinkOnTile(0, 3000 / 100);
    EXPECT_TRUE(oldGone);
    auto* blink = dynamic_cast<EffectBlinkCell*>(layout->Item(0)->q[0].ownedObject);
    ASSERT_NE(blink, nullptr);
    const LayoutCell& tile = layout->Item(0)->q[0];
    // The blink's position is the tile picture's position cut to whole pixels, hence the cast to
    // int and back to float.
    EXPECT_EQ(blink->mPicture.x, static_cast<float>(static_cast<int>(tile.picture->GetX())));
    EXPECT_EQ(blink->mPicture.y, static_cast<float>(static_cast<int>(tile.picture->GetY())));
    EXPECT_TRUE(blink->mPicture.centred);
    EXPECT_EQ(blink->mPicture.delay, 0);
    EXPECT_EQ(blink->GetStep(), 255 / Layout_t::kBlinkHalfTicks);
    EXPECT_EQ(blink->GetBlinks(), 30);
    EXPECT_EQ(layout->Item(1)->q[0].ownedObject, nullptr);

    // Tiles off the board or out of range get nothing.
    layout->Item(1)->SetActive(false);
    layout->StartBlinkOnTile(1, 3);
    EXPECT_EQ(layout->Item(1)->q[0].ownedObject, nullptr);
    // Below the range, one past the two loaded tiles, and at the item limit: each call must return
    // without creating a blink.
    layout->StartBlinkOnTile(-1, 3);
    layout->StartBlinkOnTile(2, 3);
    layout->StartBlinkOnTile(Layout_t::kMaxItems, 3);
    EXPECT_EQ(layout->Item(2)->q[0].ownedObject, nullptr);
}

TEST(LayoutBlink, TheLayoutDeletesABlinkOnceItHasBlinkedItsCount)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 30, {{0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}});
    layout->StartBlinkOnTile(0, 2);
    layout->StartBlinkOnTile(1, 0);
    // 255 / 50 = 5 a tick: 51 ticks up, 51 down.
    const int blinkTicks = 2 * ((255 + 4) / 5);
    // Two blinks take 204 ticks. The loop makes 203 updates, after which the blink must still be
    // there, and the single update after it must remove it.
    for (int k = 1; k < 2 * blinkTicks; ++k)
        layout->Update();
    ASSERT_NE(layout->Item(0)->q[0].ownedObject, nullptr);
    layout->Update();
    EXPECT_EQ(layout->Item(0)->q[0].ownedObject, nullptr);
    // Blink count 0: on until the tile goes.
    for (int k = 0; k < 10 * blinkTicks; ++k)
        layout->Update();
    EXPECT_NE(layout->Item(1)->q[0].ownedObject, nullptr);
}

// The blink count is the ticks left divided by 100, but no less than 1. 250 gives 2, while 99
// would give 0 and is raised to 1. The minimum matters because a count of 0 means a blink that
// goes on until its tile leaves the board.
TEST(LayoutBlink, TheComboBlinkMarksTheFirstPairForTheTicksLeftAndAtLeastOnce)
{
    LayoutFolder folder;
    auto layout = folder.Load(1, 4, 30, {{0, 0, 4, 1, 0}, {0, 0, 8, 1, 0}});
    layout->Deal(false);
    // The loop below reads mPairs[0], so the test stops here if the deal found no pair.
    ASSERT_FALSE(layout->mPairs.empty());
    const struct {
        int ticksLeft;
        int blinks;
    } cases[] = {{3000, 30}, {250, 2}, {99, 1}, {0, 1}};
    for (const auto& c : cases) {
        layout->mComboModeTicks = c.ticksLeft;
        // From the second case on, both tiles still own the blink of the case before, so the new
        // count shows that the old blink was replaced.
        layout->StartComboBlink();
        for (int tile : {layout->mPairs[0].first, layout->mPairs[0].second}) {
            auto* blink = dynamic_cast<EffectBlinkCell*>(layout->Item(tile)->q[0].ownedObject);
            ASSERT_NE(blink, nullptr) << c.ticksLeft;
            EXPECT_EQ(blink->GetBlinks(), c.blinks) << c.ticksLeft;
        }
    }
}

} // namespace
} // namespace layouttest
