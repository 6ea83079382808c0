// The board's controls headless: the hint's partner first and then the
// pairs, the undo and what it costs, the pause on the space bar, Escape's
// menu, the right button, and the developer's keys with their bounds.
#include "game/board/BoardWidjet.h"

#include "game/effects/HintEffect.h"
#include "tests/game/board/BoardWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using B = BoardWidjet_t;

struct BoardControls : boardtest::BoardLevel {
    std::unique_ptr<B> PlayingBoard()
    {
        // Activate and then OnAllShown bring the board to kPlay, the state the tests below start
        // from.
        auto board = MakeBoard();
        board->Activate();
        board->OnAllShown();
        return board;
    }

    // Where the hint effects stand.
    static std::vector<Korvo::Point> HintPlaces(B& board)
    {
        // The places keep the order of the effect list and are cut to whole pixels, so comparing
        // the vectors checks the number and order of the hints too.
        std::vector<Korvo::Point> places;
        for (const auto& entry : board.Effects().Hints().mEntries)
            if (auto* hint = dynamic_cast<HintEffect*>(entry->object))
                places.push_back(Korvo::Point(static_cast<int>(hint->mAnim.x), static_cast<int>(hint->mAnim.y)));
        return places;
    }

    static Korvo::Point HintAt(const LayoutItem* tile)
    {
        // A hint stands 5 pixels right of the tile's centre and 5 above it: a centre at (300, 200)
        // gives (305, 195).
        const Korvo::Point c = TileCentre(tile);
        return Korvo::Point(c.mX + 5, c.mY - 5);
    }
};

TEST_F(BoardControls, HintShowsTheSelectedTilesPartnerFirstThenTheNextPair)
{
    auto board = PlayingBoard();
    Layout_t* layout = board->CurrentLayout();
    const LayoutPair pair = layout->mPairs.front();
    const LayoutCell& cell = layout->Item(pair.first)->First();
    // A tile of a listed pair is selected with the mouse, so there is a partner for the first hint
    // to show.
    layout->MouseMove(static_cast<int>(cell.x), static_cast<int>(cell.y));
    ASSERT_TRUE(layout->MouseDown(static_cast<int>(cell.x), static_cast<int>(cell.y)));
    LayoutItem* partner = layout->PartnerOfSelected();
    ASSERT_NE(partner, nullptr);

    board->ButtonDepress(BoardConstants::kHint);
    EXPECT_EQ(HintPlaces(*board), std::vector<Korvo::Point>{HintAt(partner)});
    board->ButtonDepress(BoardConstants::kHint);
    // The pair is read after the second press, which chose it. The whole list is compared, so the
    // partner's single glow must have been replaced, not joined, by the two new ones.
    const std::vector<Korvo::Point> next = {HintAt(layout->HintPairItem(0)), HintAt(layout->HintPairItem(1))};
    EXPECT_EQ(HintPlaces(*board), next);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "Hint"), 2);
}

TEST_F(BoardControls, TheHintsGlowFadesWithTheTilesUnderAPauseAndBack)
{
    auto board = PlayingBoard();
    board->ButtonDepress(BoardConstants::kHint);
    // Nothing is selected here, so the hint goes straight to a pair, and two effects are followed
    // through the fade.
    ASSERT_EQ(board->Effects().Hints().mEntries.size(), 2u);
    auto alphas = [&] {
        std::vector<int> seen;
        for (const auto& entry : board->Effects().Hints().mEntries)
            if (auto* hint = dynamic_cast<HintEffect*>(entry->object))
                seen.push_back(hint->mAlpha);
        return seen;
    };
    board->ShowPauseDialog(true);
    Layout_t* layout = board->CurrentLayout();
    // Mode 2 is reached at the end of a fade in either direction: the alpha is 0 under the pause
    // and 255 after it.
    ASSERT_TRUE(UpdateUntil(*board, [&] { return layout->mFadeMode == 2; }, 100));
    EXPECT_EQ(alphas(), (std::vector<int>{0, 0})) << "the glow stays over the hidden tiles";
    board->ShowPauseDialog(false);
    board->Update();
    // One update after the resume the fade is still under way. The glow is compared with the
    // layout's own alpha, cut to a whole number, so the test does not depend on the speed of the
    // fade.
    const int midway = static_cast<int>(layout->mFadeAlpha);
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 255);
    EXPECT_EQ(alphas(), (std::vector<int>{midway, midway}));
    ASSERT_TRUE(UpdateUntil(*board, [&] { return layout->mFadeMode == 2; }, 100));
    EXPECT_EQ(alphas(), (std::vector<int>{255, 255}));
}

TEST_F(BoardControls, UndoTakesThePairsValueOffTheScoreNeverBelowZero)
{
    auto board = PlayingBoard();
    Layout_t* layout = board->CurrentLayout();
    // The first free pair made a pair of flowers (face 28, group 1): 2 x 350
    // on and off again.
    const LayoutPair pair = layout->mPairs.front();
    // Face and record have to change together: faces count from 1 and records from 0, so face 28
    // goes with record 27.
    for (int index : {pair.first, pair.second}) {
        layout->Item(index)->First().face = 28;
        layout->Item(index)->First().faceRecord = tileset.Record(27);
    }
    RemoveFirstPair(*board);
    EXPECT_EQ(Player().levelScore, 700);
    // A round score makes the penalty plain: 1000 - 700 leaves 300, and the count of 144 shows
    // that both tiles are back.
    Player().levelScore = 1000;
    board->ButtonDepress(BoardConstants::kUndo);
    EXPECT_EQ(Player().levelScore, 300);
    EXPECT_EQ(layout->CountActive(), 144);
    // Again, with less than the penalty on the score.
    RemoveFirstPair(*board);
    // Here the subtraction would go below zero, so the score stops at 0.
    Player().levelScore = 100;
    board->ButtonDepress(BoardConstants::kUndo);
    EXPECT_EQ(Player().levelScore, 0);
}

TEST_F(BoardControls, SpaceTwicePausesAndResumesAndASecondPauseIsIgnored)
{
    auto board = PlayingBoard();
    board->KeyUp(' ');
    EXPECT_EQ(board->Dialogs().PauseCount(), 1);
    EXPECT_TRUE(board->LevelClock().Stopped());
    EXPECT_NE(app.GetDialog(BoardConstants::kPauseDialog), nullptr);
    // A pause asked for during a pause is not counted again, so a single space is enough to
    // resume.
    board->ShowPauseDialog(true); // the window loses the focus meanwhile
    EXPECT_EQ(board->Dialogs().PauseCount(), 1);
    EXPECT_EQ(app.GetDialogCount(), 1);
    // Frozen: the clock does not move.
    const int clock = board->LevelClock().Ticks();
    for (int i = 0; i < 10; ++i)
        board->Update();
    EXPECT_EQ(board->LevelClock().Ticks(), clock);
    board->KeyUp(' ');
    EXPECT_EQ(board->Dialogs().PauseCount(), 0);
    EXPECT_FALSE(board->LevelClock().Stopped());
    EXPECT_EQ(app.GetDialog(BoardConstants::kPauseDialog), nullptr);
    board->Update();
    // The clock counts down by one an update. Only the update after the resume counts; the ten
    // frozen ones are not made up for.
    EXPECT_EQ(board->LevelClock().Ticks(), clock - 1);
}

TEST_F(BoardControls, TheBoardIsWhatTheApplicationPausesOnAFocusLoss)
{
    {
        auto board = PlayingBoard();
        EXPECT_EQ(GetFocusPausableBoard(), board.get());
        EXPECT_EQ(GetFocusPausableBoard()->GetBoardState(), B::kPlay);
        GetFocusPausableBoard()->ShowPauseDialog(true);
        EXPECT_EQ(board->Dialogs().PauseCount(), 1);
    }
    // The board was destroyed with the scope above, and the pointer has to be cleared with it, or
    // a later focus loss would call a board that no longer exists.
    EXPECT_EQ(GetFocusPausableBoard(), nullptr);
}

TEST_F(BoardControls, ThePauseBoxsAnswerEndsThePause)
{
    auto board = PlayingBoard();
    board->ShowPauseDialog(true);
    // The box's answer reaches the board through this handler, called here directly. It must both
    // take back the pause and close the box.
    board->DialogButtonDepress(BoardConstants::kPauseDialog, 1);
    EXPECT_EQ(board->Dialogs().PauseCount(), 0);
    EXPECT_EQ(app.GetDialog(BoardConstants::kPauseDialog), nullptr);
}

TEST_F(BoardControls, EscapeOpensTheMenuOnce)
{
    auto board = PlayingBoard();
    board->KeyUp(27);
    EXPECT_NE(app.GetDialog(BoardConstants::kMenuDialog), nullptr);
    // The menu holds a pause of its own. The second Escape neither closes it nor opens another, so
    // dialog and pause count both stay at 1.
    EXPECT_EQ(board->Dialogs().PauseCount(), 1);
    board->KeyUp(27);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_EQ(board->Dialogs().PauseCount(), 1);
}

TEST_F(BoardControls, ARightClickOnlyLeavesTheBonusMode)
{
    auto board = PlayingBoard();
    board->CurrentLayout()->mBonusMode = 2;
    // A click count of -1 stands for the right button. The bonus mode goes back to 0, and no tile
    // is taken.
    board->MouseUpCount(500, 400, -1);
    EXPECT_EQ(board->CurrentLayout()->mBonusMode, 0);
    EXPECT_EQ(board->CurrentLayout()->CountActive(), 144);
}

TEST_F(BoardControls, DeveloperKeysDoNothingUntilKey192)
{
    auto board = PlayingBoard();
    board->KeyUp(46); // Delete
    EXPECT_FALSE(board->LevelEnd().Completed());
    board->KeyUp(38); // Up
    // The step starts at -1, one tick down an update. With the keys off, Up leaves it there; once
    // they are on, Up adds 1 and the clock stands at 0.
    EXPECT_EQ(board->LevelClock().Step(), -1);
    board->KeyUp(192);
    board->KeyUp(38);
    EXPECT_EQ(board->LevelClock().Step(), 0);
    board->KeyUp(46);
    EXPECT_TRUE(board->LevelEnd().Completed());
    board->KeyUp(192);
    board->KeyUp(40);
    // Key 192 is a switch, and its second press turns the keys off. Were they still on, Down would
    // have brought the step back to -1.
    EXPECT_EQ(board->LevelClock().Step(), 0); // off again
}

TEST_F(BoardControls, DeveloperJumpsToLevelsAndStagesTheListDoesNotHoldDoNothing)
{
    auto board = PlayingBoard();
    board->KeyUp(192);
    // The stage holds three levels: "2" jumps, "9" and "0" do nothing.
    board->KeyUp('2');
    // Positions count from zero, so the key "2" leads to position 1.
    EXPECT_EQ(Player().levelPosition, 1);
    EXPECT_EQ(board->Level().LevelPosition(), 1);
    // The key "4" is the first beyond the three levels. Starting from position 1 also shows that
    // an ignored key does not send the player back to the first level.
    for (int key : {'9', '0', '4'}) {
        board->KeyUp(key);
        EXPECT_EQ(Player().levelPosition, 1) << key;
    }
    // One stage only: Ctrl with "2" is no stage.
    app.mCtrlDown = true;
    // With Ctrl held the digit picks a stage instead. The refused jump must leave the level's
    // position alone as well as the stage.
    board->KeyUp('2');
    EXPECT_EQ(Player().stageIndex, 0);
    EXPECT_EQ(Player().levelPosition, 1);
    app.mCtrlDown = false;
}

} // namespace
