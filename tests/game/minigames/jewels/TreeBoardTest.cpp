// The jewel game's board rules: which piece a press takes, where a dropped
// stone goes, how a dragged jewel carries its stones, and the completion.
#include "tests/game/minigames/jewels/JewelsTestBoard.h"

#include <gtest/gtest.h>

#include <algorithm>

using jewelstest::LaidOutBoard;
using jewelstest::SmallBoard;

TEST(TreeBoardLayOut, CentresComeFromTheFileTopLeftAndTheBoardCentresOnTheLastJewel)
{
    JewelsXmlBoard description = SmallBoard();
    JewelsXmlJewel second = description.jewels.front();
    second.x = 600;
    second.y = 100;
    second.stones.clear();
    description.jewels.push_back(second);
    LaidOutBoard t(description);
    EXPECT_EQ(t.Stone(1).centreX, 50);
    EXPECT_EQ(t.Stone(1).centreY, 10);
    EXPECT_EQ(t.Stone(1).homeX, 50);
    EXPECT_EQ(t.board.centreX, 650);
    EXPECT_EQ(t.board.centreY, 150);
    EXPECT_EQ(t.board.width, 100);
    // Stones close before their jewel: the pieces keep that order.
    ASSERT_EQ(t.board.pieces.size(), 5u);
    EXPECT_EQ(t.board.pieces[3]->isJewel, 1);
    EXPECT_EQ(t.board.pieces[2]->imageName, "pearl");
}

TEST(TreeBoardPick, TheLastPieceOfTheListWinsAndMovesToItsEnd)
{
    JewelsXmlBoard description = SmallBoard();
    description.jewels.front().stones[1].x = 10; // the second stone half over the first
    LaidOutBoard t(description);
    TreePiece& first = t.Stone(0);
    TreePiece& second = t.Stone(1);
    t.board.Pick(15, 10);
    EXPECT_EQ(t.board.dragged, &second);
    t.board.Drop();
    // Picking the first where only it lies brings it to the end, so it is
    // the one taken where both lie from then on.
    t.board.Pick(5, 10);
    ASSERT_EQ(t.board.dragged, &first);
    EXPECT_EQ(t.board.pieces.back(), &first);
    t.board.Drop();
    t.board.Pick(15, 10);
    EXPECT_EQ(t.board.dragged, &first);
    EXPECT_EQ(t.recorder.Count("selected"), 3);
}

TEST(TreeBoardPick, ATransparentPixelMissesAndLetsThePieceBelowBeTaken)
{
    LaidOutBoard t(SmallBoard());
    TreePiece& stone = t.Stone(2);
    t.images[2]->GetBits()[0] = 0x00FFFFFFu; // top-left pixel of the third stone
    t.board.Pick(80, 0);
    EXPECT_EQ(t.board.dragged, nullptr);
    t.board.Pick(81, 0);
    EXPECT_EQ(t.board.dragged, &stone);
    // Outside the box nothing is hit, even one past its edge.
    t.board.Pick(100, 10);
    EXPECT_EQ(t.board.dragged, nullptr);
}

TEST(TreeBoardPick, APlacedStoneStaysAndHidesWhatLiesBelowIt)
{
    LaidOutBoard t(SmallBoard(true));
    t.Move(t.Stone(0), 215, 215);
    ASSERT_TRUE(t.Stone(0).placed);
    t.recorder.events.clear();
    // The jewel lies below the placed stone; the press takes nothing.
    t.board.Pick(220, 220);
    EXPECT_EQ(t.board.dragged, nullptr);
    EXPECT_TRUE(t.recorder.events.empty());
    // Beside the stone the movable jewel is taken.
    t.board.Pick(290, 290);
    EXPECT_EQ(t.board.dragged, &t.Jewel());
}

TEST(TreeBoardPick, OnlyAJewelWithoutRemovableIsDraggedAndComesToTheFront)
{
    for (bool movable : {false, true}) {
        JewelsXmlBoard description = SmallBoard(movable);
        JewelsXmlJewel other = description.jewels.front();
        other.x = 500;
        other.stones = {};
        description.jewels.insert(description.jewels.begin(), other);
        LaidOutBoard t(description);
        TreePiece* target = t.board.jewels.back();
        ASSERT_EQ(target->centreX, 250);
        std::swap(t.board.jewels.front(), t.board.jewels.back());
        t.board.Pick(290, 290);
        if (!movable) {
            EXPECT_EQ(t.board.dragged, nullptr);
            EXPECT_EQ(t.board.jewels.front(), target);
            continue;
        }
        EXPECT_EQ(t.board.dragged, target);
        EXPECT_EQ(t.board.jewels.back(), target);
        EXPECT_EQ(t.recorder.Count("selected"), 1);
    }
}

struct DropCase {
    const char* what;
    int stone;
    int x;
    int y;
    bool occupyFirstPlace; // stone 1 already on place 1
    bool placed;
    int endX;
    int endY;
};

TEST(TreeBoardDrop, AStoneSnapsToAnAllowedEmptyPlaceUnderItsCentreElseGoesHome)
{
    const DropCase cases[] = {
        {"inside its place", 0, 215, 215, false, true, 220, 220},
        {"at the place's last pixel", 0, 229, 229, false, true, 220, 220},
        {"one past the place", 0, 230, 215, false, false, 10, 10},
        {"on a place it may not take", 0, 265, 215, false, false, 10, 10},
        {"on a place another stone holds", 1, 215, 215, true, false, 50, 10},
        {"on its second place", 1, 275, 225, true, true, 270, 220},
        {"far from the jewel", 2, 600, 600, false, false, 90, 10},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.what);
        LaidOutBoard t(SmallBoard());
        if (c.occupyFirstPlace) {
            t.Move(t.Stone(0), 215, 215);
            ASSERT_TRUE(t.Stone(0).placed);
        }
        t.recorder.events.clear();
        TreePiece& stone = t.Stone(c.stone);
        t.Move(stone, c.x, c.y);
        EXPECT_EQ(stone.placed, c.placed);
        EXPECT_EQ(stone.centreX, c.endX);
        EXPECT_EQ(stone.centreY, c.endY);
        EXPECT_EQ(stone.picture.x, float(c.endX));
        EXPECT_EQ(t.board.dragged, nullptr);
        EXPECT_EQ(t.recorder.Count(c.placed ? "placed" : "returned"), 1);
    }
}

TEST(TreeBoardDrop, AStoneTakesOnePlaceEvenWhereTwoOfItsPlacesOverlap)
{
    JewelsXmlBoard description = SmallBoard();
    JewelsXmlJewel& jewel = description.jewels.front();
    // Place 2 overlaps place 1: after snapping to place 1 the stone's
    // centre lies inside place 2 as well.
    jewel.places[1] = {215, 215};
    jewel.stones[0].places = {{210, 210}, {215, 215}};
    jewel.stones[1].places = {{215, 215}};
    LaidOutBoard t(description);
    t.Move(t.Stone(0), 212, 212);
    ASSERT_TRUE(t.Stone(0).placed);
    EXPECT_EQ(t.Jewel().occupants[0], &t.Stone(0));
    EXPECT_EQ(t.Jewel().occupants[1], nullptr);
    // So the stone meant for place 2 still finds it free.
    t.Move(t.Stone(1), 226, 226);
    EXPECT_TRUE(t.Stone(1).placed);
}

TEST(TreeBoardDrop, ADraggedJewelIsSimplyReleased)
{
    LaidOutBoard t(SmallBoard(true));
    t.Move(t.Jewel(), 400, 300);
    EXPECT_EQ(t.Jewel().centreX, 400);
    EXPECT_EQ(t.Jewel().centreY, 300);
    EXPECT_EQ(t.board.dragged, nullptr);
    EXPECT_EQ(t.recorder.Count("returned"), 0);
}

TEST(TreeBoardDrag, AMovedJewelCarriesItsPlacedStonesAndItsPlaces)
{
    LaidOutBoard t(SmallBoard(true));
    t.Move(t.Stone(0), 215, 215);
    ASSERT_TRUE(t.Stone(0).placed);
    // Press the jewel beside the stone, 40 to the right and 10 down.
    t.board.Pick(290, 290);
    t.board.Drag(330, 300);
    t.board.Drop();
    EXPECT_EQ(t.Jewel().centreX, 290);
    EXPECT_EQ(t.Stone(0).centreX, 260);
    EXPECT_EQ(t.Stone(0).centreY, 230);
    EXPECT_EQ(t.Stone(1).centreX, 50); // not on the jewel: stays
    // Place 3 moved with the jewel: it now starts at (250, 270).
    t.Move(t.Stone(2), 255, 275);
    EXPECT_TRUE(t.Stone(2).placed);
    EXPECT_EQ(t.Stone(2).centreX, 260);
    EXPECT_EQ(t.Stone(2).centreY, 280);
}

TEST(TreeBoardCompletion, TheLastStoneCompletesTheBoardOnce)
{
    LaidOutBoard t(SmallBoard());
    t.Move(t.Stone(0), 215, 215);
    t.Move(t.Stone(1), 265, 215);
    EXPECT_FALSE(t.board.complete);
    t.Move(t.Stone(2), 215, 265);
    EXPECT_TRUE(t.board.complete);
    EXPECT_EQ(t.recorder.Count("placed"), 2);
    EXPECT_EQ(t.recorder.Count("completed"), 1);
    // Placed stones cannot be taken again, so nothing completes twice.
    for (TreePiece* stone : t.stones)
        t.Move(*stone, 600, 600);
    EXPECT_EQ(t.recorder.Count("completed"), 1);
}

TEST(TreeBoardCompletion, PlaceAllPutsEveryStoneOnItsFirstOwnPlace)
{
    LaidOutBoard t(SmallBoard());
    t.board.Pick(10, 10); // a stone in the hand is let go
    t.board.PlaceAll();
    EXPECT_EQ(t.board.dragged, nullptr);
    EXPECT_TRUE(t.board.complete);
    EXPECT_EQ(t.recorder.Count("completed"), 1);
    EXPECT_EQ(t.Stone(0).centreX, 220);
    EXPECT_EQ(t.Stone(1).centreX, 220); // its first own place is place 1 too
    EXPECT_EQ(t.Stone(2).centreY, 270);
    for (TreePiece* stone : t.stones)
        EXPECT_TRUE(stone->placed);
}

TEST(TreeBoardFades, StonesAndJewelsFadeInOver50UpdatesAndOutOver350)
{
    LaidOutBoard t(SmallBoard());
    EXPECT_EQ(t.Stone(0).picture.color.mAlpha, 0);
    for (int i = 0; i < 49; ++i)
        t.board.Update();
    EXPECT_LT(t.Stone(0).picture.color.mAlpha, 255);
    t.board.Update();
    EXPECT_EQ(t.Stone(0).picture.color.mAlpha, 255);
    EXPECT_EQ(t.Jewel().picture.color.mAlpha, 255);
    t.board.FadeOut();
    for (int i = 0; i < 349; ++i)
        t.board.Update();
    EXPECT_FALSE(t.board.stoneFade.done);
    EXPECT_FALSE(t.board.jewelFade.done);
    t.board.Update();
    EXPECT_TRUE(t.board.stoneFade.done);
    EXPECT_TRUE(t.board.jewelFade.done);
    EXPECT_EQ(t.Stone(0).picture.color.mAlpha, 0);
    EXPECT_EQ(t.Jewel().picture.color.mAlpha, 0);
}
