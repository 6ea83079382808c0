// The board's answers that no click of the shipped levels reaches on its
// own: a collection's tiles moving to new places (each flies its own
// picture from the place it left), a scattered tile's points, and the
// message of a board with no more moves.
#include "game/board/BoardWidjet.h"
#include "game/layout/Layouts.h"
#include "game/effects/FloatingNumbers.h"
#include "game/effects/LineMoveObj.h"
#include "game/effects/SpriteDescr.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/ui/FlyWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/game/board/BoardWorld.h"
#include "tests/game/layout/LayoutDrawTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using boardtest::BoardLevel;

// Face record k is an opaque colour of its own.
uint32_t FaceColour(int k) { return 0xFF000000u | static_cast<uint32_t>(40 + 3 * k) << 16 | 0x60u << 8 | 0x20u; }

struct BoardCallbacks : BoardLevel {
    ~BoardCallbacks() override { gLayoutSwapColl.mListener = nullptr; }

    // The collection-swap layout of the board: two tiles side by side at
    // the top and a third alone far below them, with the faces given; and
    // the flight animation as the game ships it (one cell of a tile's size).
    void LayOutALoneTile(BoardWidjet_t& board, const std::vector<int>& faces)
    {
        Write("data/coll.anim", "[Main]\nSprite=Tile\nNeverEnding=1\nFrames=0\nFrameDelay=5\n"
                                "[Tile]\nImageFile=images/coll.png\nRects=0,0,58,69\n");
        layouttest::GiveFaceImages(tileset, FaceColour);
        testsupport::WriteFile(env.mDir / "Layouts/Lone.lay",
                               layouttest::LayoutText(1, 20, 38, {{0, 0, 0, 1, 0}, {0, 0, 2, 1, 0}, {0, 8, 2, 1, 0}}));
        if (gLayoutSwapColl.GetGraphicsInitCount() == 0)
            gLayoutSwapColl.InitGraphics();
        ASSERT_TRUE(gLayoutSwapColl.LoadLayout("Lone.lay"));
        for (int i = 0; i < 3; ++i)
            gLayoutSwapColl.SetItemFace(i, faces[static_cast<size_t>(i)]);
        gLayoutSwapColl.RebuildPairs();
        board.Level().SetGameType(1);
        gLayoutSwapColl.mListener = &board.Play();
        ASSERT_EQ(board.CurrentLayout(), &gLayoutSwapColl);
    }
};

// The same colour, but for the rounding of a draw.
bool Near(uint32_t a, uint32_t b)
{
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 2)
            return false;
    return true;
}

LineMoveObj* OnlyMover(BoardWidjet_t& board)
{
    LineMoveObj* mover = nullptr;
    int count = 0;
    for (const auto& entry : board.Effects().Overlay().mEntries)
        if (auto* m = dynamic_cast<LineMoveObj*>(entry->object)) {
            mover = m;
            ++count;
        }
    return count == 1 ? mover : nullptr;
}

TEST_F(BoardCallbacks, ACollectionsMovingTileFliesItsOwnPictureFromThePlaceItLeftToItsNewOne)
{
    auto board = MakeBoard();
    ASSERT_NO_FATAL_FAILURE(LayOutALoneTile(*board, {2, 1, 1}));
    const Korvo::Point left = TileCentre(gLayoutSwapColl.Item(2));

    // The lone tile goes next to the two (the layout's move step); the
    // board flies it across.
    gLayoutSwapColl.StartMoves();
    ASSERT_EQ(gLayoutSwapColl.mMoves.size(), 1u);
    LayoutItem* tile = gLayoutSwapColl.Item(2);
    const Korvo::Point taken = TileCentre(tile);
    ASSERT_NE(taken.mY, left.mY);
    EXPECT_FALSE(tile->First().picture->visible) << "hidden on its new place while it flies";
    LineMoveObj* mover = OnlyMover(*board);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(mover->sprite, nullptr);
    EXPECT_EQ(mover->sprite->image, tile->First().picture->GetImage()) << "the flight shows another picture";
    EXPECT_EQ(mover->startX, static_cast<float>(left.mX));
    EXPECT_EQ(mover->startY, static_cast<float>(left.mY));
    EXPECT_EQ(mover->endX, static_cast<float>(taken.mX));
    EXPECT_EQ(mover->endY, static_cast<float>(taken.mY));
    EXPECT_EQ(mover->x, mover->startX) << "it starts where the tile was";

    // Halfway, the tile's colour is drawn where the flight is, between
    // the two places.
    int steps = 0;
    const float whole = std::hypot(mover->endX - mover->startX, mover->endY - mover->startY);
    while (std::hypot(mover->x - mover->startX, mover->y - mover->startY) < whole / 2 && steps < 100) {
        board->Effects().Overlay().Update();
        board->Effects().Overlay().UpdateF(1.0f);
        ++steps;
    }
    EXPECT_GE(steps, 10) << "the flight should take its time";
    EXPECT_LT(steps, 20) << "thirty steps make the whole way";
    Korvo::MemoryImage screen(nullptr);
    screen.Create(1024, 768);
    Korvo::Graphics g(&screen);
    board->Effects().Overlay().Draw(&g);
    const int x = static_cast<int>(mover->x), y = static_cast<int>(mover->y);
    EXPECT_TRUE(Near(screen.GetBits()[y * 1024 + x], FaceColour(tile->First().face - 1)))
        << "the flying tile is not seen halfway at (" << x << ", " << y << ")";

    // On its arrival the tile shows on its new place; it stands next to the
    // tile of its face, and the two go.
    for (int k = 0; k < 100 && !board->Effects().Overlay().IsEmpty(); ++k) {
        board->Effects().Overlay().Update();
        board->Effects().Overlay().UpdateF(1.0f);
    }
    EXPECT_TRUE(board->Effects().Overlay().IsEmpty() ||
                std::none_of(board->Effects().Overlay().mEntries.begin(), board->Effects().Overlay().mEntries.end(),
                             [](const auto& e) { return dynamic_cast<LineMoveObj*>(e->object) != nullptr; }));
    EXPECT_TRUE(tile->First().picture->visible);
    EXPECT_EQ(gLayoutSwapColl.CountActive(), 1);
}

TEST_F(BoardCallbacks, AScatteredTilesPointsGoByItsKindAndShowWhereItLanded)
{
    auto board = MakeBoard();
    board->Activate();
    struct Case {
        int kind;
        int value; // the default "Bonuses"
    };
    const Case cases[] = {{0, 150}, {1, 350}, {2, 400}, {3, 500}, {9, 500}, {-1, 500}};
    int total = Player().levelScore;
    for (const Case& c : cases) {
        board->Effects().Overlay().Clear();
        board->EffectEnds().OnRazlet(c.kind, 300, 200);
        total += c.value;
        EXPECT_EQ(Player().levelScore, total) << "kind " << c.kind;
        ASSERT_EQ(board->Effects().Overlay().GetCount(), 1) << "kind " << c.kind;
        auto* number = dynamic_cast<ScoreEffect2*>(board->Effects().Overlay().mEntries[0]->object);
        ASSERT_NE(number, nullptr) << "kind " << c.kind;
        EXPECT_EQ(number->GetText(), std::to_string(c.value));
        EXPECT_EQ(number->GetX(), 300.0f);
        EXPECT_EQ(number->GetY(), 200.0f);
    }
}

TEST_F(BoardCallbacks, NoMoreMovesDropsTheGameInProgressAndFliesItsMessageInWhoseEndLosesTheLevel)
{
    Texts("NoMoreMoves=No more moves!\n");
    Write("ui/flywindowUI.txt", "[Main]\nPosition=512,384,300,120\n[Label]\nType=Link\n");
    auto board = MakeBoard();
    board->Activate();
    board->OnAllShown();
    ASSERT_TRUE(Player().levelSaved) << "the usual game's board is saved as it is played";

    board->Play().OnNoMoreMoves();
    EXPECT_FALSE(Player().levelSaved) << "a board with no more moves is not resumed";
    auto* message = dynamic_cast<FlyMessage*>(app.GetDialog(BoardConstants::kNoMovesMessage));
    ASSERT_NE(message, nullptr) << "no message flew in";
    auto* label = dynamic_cast<Korvo::ButtonWidget*>(message->GetUIDescription().GetWidget("Label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->mLabel, u"No more moves!");
    ASSERT_NE(board->Dialogs().DialogShadow(), nullptr) << "the board darkens behind it";

    board->DialogButtonDepress(BoardConstants::kNoMovesMessage, 0);
    EXPECT_NE(app.GetDialog(BoardConstants::kLoseDialog), nullptr) << "its end brings the lost level";
}

} // namespace
