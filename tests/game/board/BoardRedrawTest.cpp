// The board is drawn as its picture changes: a board in play that stands
// still is not drawn again (nor are its buttons, told their state only when
// it changes), its clock draws it once a second, and what moves on it (a
// glow under the pointer, a pair taken) draws it at every update. Under the
// shadow of a pop-up the board is drawn while the shadow and the tiles fade,
// then not again until something under it changes.
#include "game/board/BoardWidjet.h"

#include "tests/game/board/BoardWorld.h"

#include <gtest/gtest.h>

namespace {

using B = BoardWidjet_t;

struct BoardRedraw : boardtest::BoardLevel {
    std::unique_ptr<B> PlayingBoard()
    {
        WriteBoardUi();
        auto board = MakeBoard();
        board->Activate();
        board->OnAllShown();
        return board;
    }
    // One update of the board and the widgets on it, as the widget manager
    // makes it.
    static void Tick(B& board)
    {
        board.Update();
        for (Korvo::Widget* child : board.mWidgets)
            child->Update();
    }
    // Updates the board `count` times, each from a drawn board (nothing on
    // it marked); how many of them marked it for drawing.
    static int DirtyUpdates(B& board, int count)
    {
        int dirty = 0;
        for (int i = 0; i < count; ++i) {
            board.mDirty = false;
            for (Korvo::Widget* child : board.mWidgets)
                child->mDirty = false;
            Tick(board);
            dirty += board.mDirty ? 1 : 0;
        }
        return dirty;
    }
    // The buttons have a look of their own when disabled, as the game's do:
    // telling them their state marks them for drawing.
    static void GiveButtonsADisabledLook(B& board)
    {
        for (Korvo::ButtonWidget* button :
             {board.UIWidget<Korvo::ButtonWidget>("Shuffle"), board.UIWidget<Korvo::ButtonWidget>("Undo"),
              static_cast<Korvo::ButtonWidget*>(board.Buttons().Hint())})
            if (button != nullptr)
                button->mDisabledRect = Korvo::Rect(0, 0, 10, 10);
    }
    // Updates the board until nothing on it moves; false if it never stops.
    static bool Settle(B& board)
    {
        for (int updates = 0; board.Moving() && updates < 2000; ++updates)
            Tick(board);
        return !board.Moving();
    }
};

TEST_F(BoardRedraw, AStillBoardIsDrawnOnlyWhenItsPictureChanges)
{
    auto board = PlayingBoard();
    ASSERT_EQ(board->GetBoardState(), B::kPlay);
    ASSERT_NE(board->LevelClock().Label(), nullptr);
    ASSERT_NE(board->UIWidget<Korvo::HyperlinkWidget>("MatchesLbl"), nullptr);
    ASSERT_NE(board->UIWidget<Korvo::HyperlinkWidget>("TilesRemainingLbl"), nullptr);
    GiveButtonsADisabledLook(*board);
    int updates = 0;
    while (board->Moving() && updates++ < 2000)
        Tick(*board);
    ASSERT_FALSE(board->Moving()) << "the board never stands still";

    // Three seconds: the clock's text changes three times, nothing else.
    const std::u16string clockBefore = board->LevelClock().Label()->mLabel;
    EXPECT_LE(DirtyUpdates(*board, 300), 4);
    EXPECT_NE(board->LevelClock().Label()->mLabel, clockBefore);

    // The counts of pairs and tiles are not marked while they stay.
    board->UIWidget<Korvo::HyperlinkWidget>("MatchesLbl")->mDirty = false;
    board->UIWidget<Korvo::HyperlinkWidget>("TilesRemainingLbl")->mDirty = false;
    board->Update();
    EXPECT_FALSE(board->UIWidget<Korvo::HyperlinkWidget>("MatchesLbl")->mDirty);
    EXPECT_FALSE(board->UIWidget<Korvo::HyperlinkWidget>("TilesRemainingLbl")->mDirty);

    // The pointer over a free tile lights it up: drawn at every update.
    Layout_t* layout = board->CurrentLayout();
    const LayoutCell& cell = layout->Item(layout->mPairs.front().first)->First();
    layout->MouseMove(static_cast<int>(cell.x), static_cast<int>(cell.y));
    EXPECT_EQ(DirtyUpdates(*board, 50), 50);

    // A pair taken: the counts change and the tiles' effects run.
    RemoveFirstPair(*board);
    EXPECT_EQ(DirtyUpdates(*board, 20), 20);
    EXPECT_TRUE(board->UIWidget<Korvo::HyperlinkWidget>("MatchesLbl")->mDirty || board->UIWidget<Korvo::HyperlinkWidget>("TilesRemainingLbl")->mDirty || board->mDirty);
}

TEST_F(BoardRedraw, UnderAShadowAtItsDarknessTheBoardIsDrawnOnlyWhenSomethingUnderItChanges)
{
    struct Case {
        const char* name;
        void (*open)(B&);
        void (*close)(B&);
        int stillMarks; // in 100 updates once the shadow stands
    };
    const Case cases[] = {
        {"pause", [](B& b) { b.ShowPauseDialog(true); }, [](B& b) { b.ShowPauseDialog(false); }, 0},
        {"in-game menu", [](B& b) { b.Dialogs().OpenMenu(); }, [](B& b) { b.Dialogs().OnMenuClosed(0); }, 0},
        // A message darkens the board without pausing it: its clock still
        // draws it once a second.
        {"message", [](B& b) { b.Dialogs().ShowFlyMessage("Shuffle", 900); },
         [](B& b) { b.Dialogs().FadeShadowOut(); }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto board = PlayingBoard();
        GiveButtonsADisabledLook(*board);
        ASSERT_TRUE(Settle(*board)) << "the board never stands still";
        c.open(*board);
        ASSERT_NE(board->Dialogs().DialogShadow(), nullptr);
        // The shadow darkens: the board is drawn under it at every update.
        EXPECT_EQ(DirtyUpdates(*board, 10), 10);
        ASSERT_TRUE(Settle(*board)) << "the board under the shadow never stands still";
        ASSERT_NE(board->Dialogs().DialogShadow(), nullptr);
        EXPECT_LE(DirtyUpdates(*board, 100), c.stillMarks);
        // The pop-up goes: the shadow lightens (and the tiles come back).
        c.close(*board);
        EXPECT_EQ(DirtyUpdates(*board, 10), 10);
        ASSERT_TRUE(Settle(*board));
        EXPECT_EQ(board->Dialogs().DialogShadow(), nullptr);
    }
}

} // namespace
