// Enter takes every pop-up's default button, in the real game run headless
// from a first start, as a click on that button would: OK where there is
// one, Continue where the pop-up goes on with the game, Next in the help
// (Done on its last page), and for the question whether to leave a level
// the answer that stays with it. The menu's options, players and help; on
// the board the pause, the in-game menu with its options, help and quit
// question, the shuffle offer, the lost level and the tally; a tip on the
// board's mini-game; and the rules tip of a picture puzzle started alone
// over the menu, as the developer's switch starts one, where the puzzle has
// the keys.
#include "tests/e2e/BoardInPlay.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"

#include "game/minigames/puzzles/PuzzleWidjet.h"
#include "game/screens/MainScreen.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/NewUserDialog.h"
#include "game/ui/dialogs/TipWidget.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace entertakesthedefaulttest {

namespace {

class EnterTakes : public campaign::BoardInPlayTest {
protected:
    int EnterOn(int id, const std::string& what) { return PressOnPopup(id, SDLK_RETURN, what); }
    // The help, at its last page: Enter turns it page by page, then Done
    // closes it.
    void EnterThroughTheHelp(const std::string& what)
    {
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kHelpDialog) != nullptr; }, 10000));
        c.RunFor(1000);
        for (int page = 0; page < 20 && c.Dialog(BoardConstants::kHelpDialog) != nullptr; ++page) {
            c.PressKey(SDLK_RETURN);
            c.RunFor(300);
        }
        EXPECT_EQ(c.Dialog(BoardConstants::kHelpDialog), nullptr) << "Enter does not turn " << what << " to its end";
    }
};

TEST_F(EnterTakes, TheMenusPopUps)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());

    player.ClickOnScreen("menu", MainScreen::kOptions, "Options");
    EXPECT_EQ(EnterOn(302, "the options"), 1);

    // The players: the player chosen in the list is the one who plays.
    player.ClickOnScreen("menu", MainScreen::kChangePlayer, "Players");
    EXPECT_EQ(EnterOn(MainScreen::kPlayersDialogId, "the players"), NewUserDialog::kSelectButton);

    player.ClickOnScreen("menu", MainScreen::kHelp, "Help");
    ASSERT_NO_FATAL_FAILURE(EnterThroughTheHelp("the help"));
    EXPECT_EQ(c.Screen(), "menu");
    EXPECT_FALSE(c.mApp->mShutdown.load());
}

TEST_F(EnterTakes, TheBoardsPopUps)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());

    c.PressKey(SDLK_SPACE);
    EXPECT_EQ(EnterOn(BoardConstants::kPauseDialog, "the pause"), 1);
    ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().PauseCount() == 0; }, 5000)) << "the board stays paused";

    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kMenuDialog) != nullptr; }, 10000));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kOptions, "Options");
    EXPECT_EQ(EnterOn(302, "the in-game menu's options"), 1);
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kHelp, "Help");
    ASSERT_NO_FATAL_FAILURE(EnterThroughTheHelp("the in-game menu's help"));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kQuit, "Quit");
    // The quit question: a stray Enter stays with the level.
    EXPECT_EQ(EnterOn(GameMenuWidjet_t::kQuitDialogId, "the quit question"), 3);
    EXPECT_EQ(EnterOn(BoardConstants::kMenuDialog, "the in-game menu"), GameMenuWidjet_t::kContinue);
    ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().PauseCount() == 0; }, 5000));
    EXPECT_EQ(c.Screen(), "board");
    EXPECT_EQ(Board().GetBoardState(), BoardWidjet_t::kPlay);

    ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
    c.PressKey(SDLK_F6);
    EXPECT_EQ(EnterOn(BoardConstants::kNoMovesOffer, "the shuffle offer"), 1);
    ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().PauseCount() == 0; }, 5000));

    c.PressKey(SDLK_END);
    EXPECT_EQ(EnterOn(BoardConstants::kLoseDialog, "the lost level"), BoardConstants::kLoseReplay);
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());

    c.PressKey(SDLK_DELETE);
    EXPECT_NE(EnterOn(BoardConstants::kLevelCompleteDialog, "the tally"), -1);
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    EXPECT_EQ(Board().Level().LevelPosition(), 1) << "the tally's OK leads to the next level";
}

// A mini-game's tip on the board: Enter closes it as its OK, and the game
// goes on.
TEST_F(EnterTakes, AMiniGamesTipOnTheBoard)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    Board().HostMiniGame(0);
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(TipWidget::kDialogId) != nullptr; }, 30000))
        << "the puzzle's rules tip never opened";
    c.RunFor(500);
    c.PressKey(SDLK_RETURN);
    EXPECT_TRUE(c.RunUntil([&] { return c.Dialog(TipWidget::kDialogId) == nullptr; }, 5000))
        << "Enter does not take the tip's OK";
    EXPECT_TRUE(ProfileManager::Instance().IsTipSeen(PuzzleWidjet_t::kTipRules)) << "closed as its OK closes it";
    EXPECT_EQ(Board().GetBoardState(), BoardWidjet_t::kMiniGame);
}

// A picture puzzle over the menu, as KORVO_MINIGAME starts one: the puzzle
// has the keys, and hands Enter to its rules tip.
TEST(EnterTakesTheDefault, ThePuzzlesRulesTipOverTheMenu)
{
    if (!campaign::ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    testsupport::ScopedEnv asked("KORVO_MINIGAME", "0");
    campaign::Campaign c("Ann");
    ASSERT_NO_FATAL_FAILURE(c.Start());
    TipWidget* tip = nullptr;
    ASSERT_TRUE(c.RunUntil([&] { return (tip = dynamic_cast<TipWidget*>(c.Dialog(TipWidget::kDialogId))) != nullptr; },
                           30000))
        << "the rules tip never opened";
    EXPECT_EQ(tip->GetTipId(), PuzzleWidjet_t::kTipRules);
    c.RunFor(500);
    c.PressKey(SDLK_RETURN);
    EXPECT_TRUE(c.RunUntil([&] { return c.Dialog(TipWidget::kDialogId) == nullptr; }, 5000))
        << "Enter leaves the rules tip up";
}

} // namespace

} // namespace entertakesthedefaulttest
