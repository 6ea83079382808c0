// The clothes screen in the real game, run headless on the 2D road: it is
// drawn only where its pixels change (her wings while they fold or open,
// their sparkles while any show, the whole screen while a new piece fades
// in with its sparkles or she is dressed anew), and the frame the player
// gets must be the one a whole redraw gives, pixel for pixel: through the
// newest piece's fade-in and a whole flap of her wings with its burst, with
// every update drawn and with a frame every few updates, with the pointer
// over Back, and as she is given a piece.
#include "tests/game/app/TwoDRoadFrames.h"

#include "game/catalogs/ClothesCatalog.h"
#include "game/effects/EffectWings.h"
#include "game/profile/ProfileManager.h"
#include "game/screens/ClothesWidget.h"
#include "game/ui/ScreenSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace clothesframestest {

namespace {

class ClothesFrames : public TwoDRoadFrames {
protected:
    ClothesWidget_t& Clothes() { return *c.mApp->Screen<ScreenRole::Clothes>(); }
    EffectWings& Wings() { return *Clothes().Doll().Wings(); }
    int Id(const char* name) const
    {
        const ClothesItem* item = gClothesCatalog.FindItem(name);
        return item != nullptr ? item->mId : -1;
    }
};

TEST_F(ClothesFrames, TheFrameDrawnByAreasIsTheWholeRedrawWhileAPieceFadesInAndHerWingsBeat)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_FALSE(c.mApp->Is3DAccelerated()) << "the 2D road keeps the screen between frames";

    // She owns boots and has just earned a hat: the screen opens as the
    // board opens it, and the hat fades in over her.
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    ASSERT_NE(record, nullptr);
    ASSERT_GE(Id("boots"), 0);
    ASSERT_GE(Id("hat"), 0);
    record->ownedClothes = {Id("boots"), Id("hat")};
    const int every = c.mApp->mDrawEvery;
    c.mApp->mDrawEvery = 1;
    ASSERT_TRUE(c.mApp->SwitchScreen(ScreenCode::kBoardToClothes));
    ASSERT_TRUE(c.RunUntil([&] { return c.Screen() == "clothes"; }, 20000)) << c.Screen();
    const ClothesItem* hat = gClothesCatalog.ItemById(Id("hat"));
    ASSERT_FALSE(Clothes().Doll().IsWorn(hat)) << "the frames must see the hat fade in";
    const int bursts = Wings().BurstCount();

    // Every update drawn: the hat's wait, its fade with its sparkles, and
    // each of her wings' rests and moves (a whole round of them), with the
    // bursts from their start to their end.
    EXPECT_EQ(c.StaleFrames("every update drawn", 800), 0);
    EXPECT_TRUE(Clothes().Doll().IsWorn(hat)) << "the hat was put on when its fade ended";
    EXPECT_GE(Wings().BurstCount(), bursts + 2) << "the frames saw her wings open twice, and their sparkles";

    // A frame every few updates: what moved in the updates between is all
    // drawn.
    c.mApp->mDrawEvery = std::max(every, 3);
    EXPECT_EQ(c.StaleFrames("a frame every few updates", 300), 0);

    // The pointer over Back lights it, and off it again.
    c.mApp->mDrawEvery = 1;
    Korvo::Widget* back = campaign::ButtonById(&Clothes(), ClothesWidget_t::kBack);
    ASSERT_NE(back, nullptr);
    const Korvo::Point at = back->GetAbsPos();
    c.MoveTo(at.mX + back->mWidth / 2, at.mY + back->mHeight / 2);
    EXPECT_EQ(c.StaleFrames("the pointer over Back", 60), 0);
    c.MoveTo(at.mX - 200, at.mY - 300);
    EXPECT_EQ(c.StaleFrames("the pointer off Back", 60), 0);

    // Given a piece (the developer's button): she is dressed anew, and the
    // piece fades in.
    const size_t owned = record->ownedClothes.size();
    Clothes().ButtonDepress(ClothesWidget_t::kGive);
    EXPECT_EQ(record->ownedClothes.size(), owned + 1) << "the first catalog piece is not worn yet";
    EXPECT_EQ(c.StaleFrames("a piece given", 250), 0);
}

} // namespace

} // namespace clothesframestest
