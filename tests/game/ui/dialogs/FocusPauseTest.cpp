// Losing the window's focus pauses the board: only a board on screen, then
// either while it shows a story pop-up, or with a game in progress and
// nothing over it. A fake board stands for the one to come.
#include "game/ui/dialogs/FocusPause.h"

#include "game/ui/FlyWidget.h"

#include "tests/game/ui/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class FakeBoard : public FocusPausableBoard {
public:
    bool IsShownOnScreen() const override { return mShown; }
    int GetBoardState() const override { return mState; }
    bool IsLevelCompleteShowing() const override { return mLevelComplete; }
    void ShowPauseDialog(bool fromFocusLoss) override
    {
        ++mPauses;
        mFromFocusLoss = fromFocusLoss;
    }

    bool mShown = true;
    int mState = 3; // in play
    bool mLevelComplete = false;
    int mPauses = 0;
    bool mFromFocusLoss = false;
};

TEST(FocusLoss, DecisionTable)
{
    struct Case {
        const char* what;
        FocusLossFacts facts;
        bool pauses;
    };
    //                                   shown  state  complete blocking player progress
    const Case cases[] = {
        {"play with a game in progress", {true, 3, false, false, true, true}, true},
        {"board not shown", {false, 3, false, false, true, true}, false},
        {"not shown, story pop-up", {false, 14, false, false, true, true}, false},
        {"story pop-up starting, nothing else", {true, 13, false, false, false, false}, true},
        {"story pop-up shown, over a dialog", {true, 14, true, true, false, false}, true},
        {"no game in progress", {true, 3, false, false, true, false}, false},
        {"no player", {true, 3, false, false, false, true}, false},
        {"level complete showing", {true, 3, true, false, true, true}, false},
        {"help, scores or lost level open", {true, 3, false, true, true, true}, false},
        {"another state, game in progress", {true, 5, false, false, true, true}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FocusLossPauses(c.facts), c.pauses) << c.what;
}

struct FocusFixture : ::testing::Test, dialogstest::RunningDialogsApp {
    FakeBoard board;
    // A dialog registered under an id, as the help or the scores would be.
    void OpenDialog(int id)
    {
        Write("ui/any.txt", "[Main]\nID=" + std::to_string(id) + "\n");
        app.AddDialogWidget(new FlyWidget_t("ui/any.txt", id, false));
    }
};

using FocusLost = FocusFixture;

TEST_F(FocusLost, GathersTheFactsAndPausesTheBoardOnce)
{
    EXPECT_FALSE(PauseBoardOnFocusLost(nullptr)); // no board: the main menu, the map...
    EXPECT_FALSE(PauseBoardOnFocusLost(&board));  // no player
    AddPlayer();
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    ASSERT_NE(record, nullptr);
    EXPECT_FALSE(PauseBoardOnFocusLost(&board)); // no game in progress
    record->gameStarted = true;
    record->levelSaved = true;
    EXPECT_TRUE(PauseBoardOnFocusLost(&board));
    EXPECT_EQ(board.mPauses, 1);
    EXPECT_TRUE(board.mFromFocusLoss);

    for (int id : {kHelpDialogId, kHighScoresDialogId, kLostLevelDialogId}) {
        OpenDialog(id);
        EXPECT_FALSE(PauseBoardOnFocusLost(&board)) << id;
        board.mState = FocusPausableBoard::kStoryShown; // a story pop-up pauses all the same
        EXPECT_TRUE(PauseBoardOnFocusLost(&board)) << id;
        board.mState = 3;
        app.KillDialog(id);
    }
    board.mShown = false;
    EXPECT_FALSE(PauseBoardOnFocusLost(&board));
    EXPECT_EQ(board.mPauses, 4);
}

TEST_F(FocusLost, ALevelOfAnotherTypeInProgressCountsToo)
{
    AddPlayer();
    ProgressRecord* record = ProfileManager::Instance().GetProgress();
    record->gameStarted = true; // its board is not kept: levelSaved stays clear
    EXPECT_TRUE(PauseBoardOnFocusLost(&board));
}

TEST_F(FocusLost, TheRegisteredBoardIsTheOneAsked)
{
    EXPECT_EQ(GetFocusPausableBoard(), nullptr);
    SetFocusPausableBoard(&board);
    EXPECT_EQ(GetFocusPausableBoard(), &board);
    SetFocusPausableBoard(nullptr);
    EXPECT_EQ(GetFocusPausableBoard(), nullptr);
}

} // namespace
