// The board's jewels headless: the long first wait drawn from the game's own
// generator, which jewel is in sight (the one the jewel tip points at and a
// click reaches), and the clothes bar counting toward the piece the next
// jewels can buy.
#include "game/board/BoardWidjet.h"

#include "core/CRandom.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/effects/EffectRemover.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/MemoryImage.h"
#include "platform/system/CRand.h"
#include "tests/game/board/BoardWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace boardjewelstest {

namespace {

using B = BoardWidjet_t;

struct BoardJewels : boardtest::BoardLevel {
    ~BoardJewels() override { gClothesCatalog.Clear(); }

    // A board in play on the first level.
    std::unique_ptr<B> PlayingBoard()
    {
        auto board = MakeBoard();
        board->Resize(0, 0, 1024, 768); // full screen, as the game makes it
        board->Activate();
        board->OnAllShown();
        EXPECT_EQ(board->GetBoardState(), B::kPlay);
        return board;
    }

    // Two jewels of one kind (a 20 x 20 picture), the first a clothes
    // jewel, centred on the points in this order, both fully shown.
    void PlaceTwo(B& board, Korvo::Point first, Korvo::Point second)
    {
        picture.Create(20, 20);
        catalog.mTypes.resize(1);
        catalog.mTypes[0].mName = "jade";
        catalog.mTypes[0].mImage.Borrow(&picture);
        board.Jewels().OnBoard().Place(1, 1, {first, second}, {"jade"}, catalog);
        ASSERT_EQ(board.Jewels().OnBoard().jewels.size(), 2u);
        // The list is shuffled: put it back in the order of the points.
        if (board.Jewels().OnBoard().jewels[0].x != first.mX - 10)
            std::swap(board.Jewels().OnBoard().jewels[0], board.Jewels().OnBoard().jewels[1]);
        board.Jewels().OnBoard().jewels[0].counted = 1;
        board.Jewels().OnBoard().jewels[1].counted = 0;
        for (JewelOnBoard& jewel : board.Jewels().OnBoard().jewels) {
            jewel.image.alpha = 255.0f;
            jewel.image.step = 0.0f;
        }
    }

    Korvo::MemoryImage picture;
    Korvo::MemoryImage arrow; // the tip's arrow, the game's size
    JewelCatalog catalog;
};

// The jewels' first wait: RandomInRange(60, 120) hundreds of ticks and one,
// drawn from the game's own generator, so that a seeded game waits the same
// and the draws after it follow the same sequence.
TEST_F(BoardJewels, TheJewelsFirstWaitIsDrawnFromTheGamesGenerator)
{
    auto board = MakeBoard();
    for (const uint32_t seed : {1u, 47u, 1234u, 99999u}) {
        platform::CSRand(seed);
        const int expected = Korvo::RandomInRange(60, 120) * 100 + 1;
        const int next = platform::CRand();
        platform::CSRand(seed);
        std::srand(seed + 1); // the C library's own generator plays no part
        ASSERT_TRUE(board->StartLevel(true));
        EXPECT_EQ(board->Jewels().OnBoard().appearCountdown, expected) << "seed " << seed;
        EXPECT_EQ(platform::CRand(), next) << "seed " << seed << ": the draws after it";
    }
}

// In sight: shown more than the click limit, not under a tile, on the
// screen; the kind asked for.
TEST_F(BoardJewels, AJewelIsInSightOnlyWhenItShowsAndNoTileCoversIt)
{
    auto board = PlayingBoard();
    // Where no tile lies: far left and far right of the board's tiles.
    PlaceTwo(*board, Korvo::Point(60, 700), Korvo::Point(990, 700));
    JewelOnBoard& clothes = board->Jewels().OnBoard().jewels[0];
    JewelOnBoard& score = board->Jewels().OnBoard().jewels[1];
    EXPECT_EQ(board->Jewels().JewelInSight(), &clothes);
    EXPECT_EQ(board->Jewels().JewelInSight(1), &clothes);
    EXPECT_EQ(board->Jewels().JewelInSight(0), &score);
    EXPECT_EQ(::BoardJewels::JewelCentre(score).mX, 990);
    EXPECT_EQ(::BoardJewels::JewelCentre(score).mY, 700);

    // Still fading in: out of sight up to the click limit.
    clothes.image.alpha = 20.0f;
    EXPECT_EQ(board->Jewels().JewelInSight(), &score);
    clothes.image.alpha = 21.0f;
    EXPECT_EQ(board->Jewels().JewelInSight(), &clothes);
    // Found.
    clothes.found = true;
    EXPECT_EQ(board->Jewels().JewelInSight(1), nullptr);
    // Under a tile.
    const LayoutCell& tile = gLayoutUsual.Item(gLayoutUsual.mPairs.front().first)->First();
    score.x = static_cast<int>(tile.x) - 10;
    score.y = static_cast<int>(tile.y) - 10;
    EXPECT_EQ(board->Jewels().JewelInSight(), nullptr);
}

// The jewel tip points at a jewel the player sees: not at one still
// waiting to fade in, even when it comes first in the list. It stands
// beside the jewel, its arrow ending just off it, and wholly on the
// screen, also for a jewel near a side or a corner of it.
TEST_F(BoardJewels, TheJewelTipPointsAtAJewelThatShowsFromBesideItAndOnTheScreen)
{
    Write("ui/tip.txt", "[Ok]\nType=Button\nID=1\nPosition=0,0,60,20\n");
    arrow.Create(40, 48);
    app.mWidth = 1024; // the game's screen
    app.mHeight = 768;
    for (const Korvo::Point at : {Korvo::Point(990, 650), Korvo::Point(60, 650), Korvo::Point(990, 200),
                                  Korvo::Point(1000, 60), Korvo::Point(60, 720)}) {
        const std::string where = std::to_string(at.mX) + "," + std::to_string(at.mY);
        auto board = PlayingBoard();
        // The jewel first in the list still waits to fade in.
        PlaceTwo(*board, Korvo::Point(512, 60), at);
        board->Jewels().OnBoard().jewels[0].image.alpha = 0.0f;
        const JewelOnBoard& shown = board->Jewels().OnBoard().jewels[1];
        board->Jewels().ArmTip();
        ASSERT_TRUE(UpdateUntil(*board, [&] { return app.GetDialog(GameServices::kTipDialogId) != nullptr; }, 300))
            << where;
        auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(GameServices::kTipDialogId));
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->mTipId, 19);
        EXPECT_FALSE(board->Jewels().TipArmed());
        const Korvo::Rect screen(0, 0, 1024, 768);
        EXPECT_EQ(tip->WindowBox().Intersection(screen), tip->WindowBox()) << where << ": the tip leaves the screen";
        // The fixture has no arrow picture: placed again with one of the
        // game's size, as the board places it.
        tip->mArrowImage = &arrow;
        tip->PlaceBeside(::BoardJewels::JewelBox(shown), board->Jewels().KeptBesideTip(&shown));

        const Korvo::Rect jewel = ::BoardJewels::JewelBox(shown);
        const Korvo::Rect window = tip->WindowBox(), arrowBox = tip->ArrowBox();
        EXPECT_EQ(window.Intersection(screen), window) << where << ": the window leaves the screen";
        EXPECT_EQ(arrowBox.Intersection(screen), arrowBox) << where << ": the arrow leaves the screen";
        EXPECT_EQ(window.Intersection(jewel).mWidth * window.Intersection(jewel).mHeight, 0)
            << where << ": the window lies over the jewel";
        EXPECT_EQ(arrowBox.Intersection(jewel).mWidth * arrowBox.Intersection(jewel).mHeight, 0)
            << where << ": the arrow lies over the jewel";
        // The arrow ends just above or below the jewel, across from it.
        const int gap = std::min(std::abs(jewel.mY - (arrowBox.mY + arrowBox.mHeight)),
                                 std::abs(arrowBox.mY - (jewel.mY + jewel.mHeight)));
        EXPECT_LE(gap, 8) << where << ": the arrow stops short of the jewel";
        EXPECT_LT(arrowBox.mX, jewel.mX + jewel.mWidth) << where;
        EXPECT_GT(arrowBox.mX + arrowBox.mWidth, jewel.mX) << where << ": the arrow is not across from the jewel";
        app.KillDialog(GameServices::kTipDialogId);
        app.ProcessSafeDeleteList();
    }
}

// Clothes value carried over from a stage whose pieces were not all bought
// may stand above the next stage's first price: the bar counts toward the
// piece the next jewels can buy, and is full exactly when one is bought.
TEST_F(BoardJewels, CarriedOverClothesValueCountsTowardThePieceItCanStillBuy)
{
    Write("data/clothes.txt", "[Main]\n01=body\n[belt]\nCategory=body\nCount=8\n[gloves]\nCategory=body\nCount=12\n");
    ASSERT_TRUE(gClothesCatalog.Load("data/clothes.txt"));
    Write("stages/c.txt", "[Main]\nName=One\nClothes=belt,gloves\n[Level01]\nName=OneL01\nLayout=One.lay\n");
    LoadList(gStagesAdventure, "stages/list.txt", {"stages/c.txt"});
    Player().clothesValue = 11;
    auto board = PlayingBoard();
    EXPECT_EQ(board->Jewels().ClothesCost(), 12);
    EXPECT_FLOAT_EQ(board->Jewels().Bar().value, 11.0f / 12.0f);

    JewelOnBoard jewel;
    jewel.counted = 1;
    board->Jewels().OnJewelFound(&jewel);
    const ClothesItem* gloves = gClothesCatalog.FindItem("gloves");
    ASSERT_NE(gloves, nullptr);
    EXPECT_EQ(Player().ownedClothes, std::vector<int>{gloves->mId});
    EXPECT_EQ(Player().clothesValue, 0);
    ASSERT_EQ(board->Jewels().Flights().GetCount(), 1);
    auto* flight = dynamic_cast<EffectRemover*>(board->Jewels().Flights().mEntries.front()->object);
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->GetValueFloat(), 1.0f) << "the flight fills the bar: the piece is bought";
    // Now toward the belt.
    EXPECT_EQ(board->Jewels().ClothesCost(), 8);
}

} // namespace

} // namespace boardjewelstest
