// Escape leaves every pop-up of the game, in the real game run headless
// from a first start, as the button it stands for would: Cancel where
// there is one (for a question, the answer that keeps the player's work),
// else Close, else OK. The first start's name dialog; the menu's options,
// players and help; on the board
// the pause, the in-game menu with its options, help and quit question,
// the shuffle offer, the message that no move is left, the lost level, the
// tally and the help page offered
// at the first level; a tip on the board and in a mini-game; the room a
// hidden-object game leaves clear.
#include "tests/e2e/BoardInPlay.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/HostedMiniGames.h"

#include "game/minigames/ISpy/RoomClearMessage.h"
#include "game/screens/MainScreen.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/NewUserDialog.h"
#include "game/ui/dialogs/TipWidget.h"
#include "game/ui/dialogs/UserNameDialog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace escapeleavespopupstest {

namespace {

class EscapeLeaves : public campaign::BoardInPlayTest {
protected:
    int EscapeFrom(int id, const std::string& what) { return PressOnPopup(id, SDLK_ESCAPE, what); }
};

// The name a first start asks for: Escape cancels it (no player made, the
// game not left), and a mode button asks again.
TEST_F(EscapeLeaves, TheFirstStartsNameDialog)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    c.RunFor(1000);
    EXPECT_EQ(EscapeFrom(GameServices::kUserNameDialogId, "the name dialog"), UserNameDialog::kCancelButton);
    EXPECT_EQ(ProfileManager::Instance().GetUserCount(), 0);
    EXPECT_FALSE(c.mApp->mShutdown.load());
    EXPECT_EQ(c.Screen(), "menu");
    player.ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
    EXPECT_TRUE(c.RunUntil([&] { return c.ShownPopup(GameServices::kUserNameDialogId) != nullptr; }, 10000))
        << "the menu does not ask for a name again";
}

TEST_F(EscapeLeaves, TheMenusPopUps)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());

    // The options leave as with their one button, OK.
    player.ClickOnScreen("menu", MainScreen::kOptions, "Options");
    EXPECT_EQ(EscapeFrom(302, "the options"), 1);
    EXPECT_EQ(c.Screen(), "menu");
    EXPECT_FALSE(c.mApp->mShutdown.load()) << "Escape went on to the menu and quit";

    player.ClickOnScreen("menu", MainScreen::kChangePlayer, "Players");
    EXPECT_EQ(EscapeFrom(MainScreen::kPlayersDialogId, "the players"), NewUserDialog::kCancelButton);

    player.ClickOnScreen("menu", MainScreen::kHelp, "Help");
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kHelpDialog) != nullptr; }, 10000));
    c.RunFor(1000);
    c.PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kHelpDialog) == nullptr; }, 5000))
        << "Escape does not leave the help";
    EXPECT_FALSE(c.mApp->mShutdown.load());
}

TEST_F(EscapeLeaves, TheBoardsPopUps)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());

    c.PressKey(SDLK_SPACE);
    EXPECT_EQ(EscapeFrom(BoardConstants::kPauseDialog, "the pause"), 1);
    ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().PauseCount() == 0; }, 5000)) << "the board stays paused";

    // The in-game menu's pop-ups leave back to the menu, which Escape
    // then leaves as Continue.
    c.PressKey(SDLK_ESCAPE);
    ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kMenuDialog) != nullptr; }, 10000));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kOptions, "Options");
    EXPECT_EQ(EscapeFrom(302, "the in-game menu's options"), 1);
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kHelp, "Help");
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kHelpDialog) != nullptr; }, 10000));
    c.RunFor(1000);
    c.PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kHelpDialog) == nullptr; }, 5000))
        << "Escape does not leave the in-game menu's help";
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kQuit, "Quit");
    // The quit question: the answer that stays with the level.
    EXPECT_EQ(EscapeFrom(GameMenuWidjet_t::kQuitDialogId, "the quit question"), 3);
    EXPECT_EQ(EscapeFrom(BoardConstants::kMenuDialog, "the in-game menu"), GameMenuWidjet_t::kContinue);
    ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().PauseCount() == 0; }, 5000));
    EXPECT_EQ(c.Screen(), "board");
    EXPECT_EQ(Board().GetBoardState(), BoardWidjet_t::kPlay);

    ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
    // F6: the shuffle offer.
    c.PressKey(SDLK_F6);
    EXPECT_EQ(EscapeFrom(BoardConstants::kNoMovesOffer, "the shuffle offer"), 1);
    ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().PauseCount() == 0; }, 5000));

    // A dead end: the message that no move is left goes at Escape, and the
    // lost level comes.
    Board().LevelEnd().ShowDeadEnd();
    EXPECT_NE(EscapeFrom(BoardConstants::kNoMovesMessage, "the message that no move is left"), -1);
    EXPECT_EQ(EscapeFrom(BoardConstants::kLoseDialog, "the lost level"), BoardConstants::kLoseReplay);
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());

    // End: the level lost; Escape plays it again.
    c.PressKey(SDLK_END);
    EXPECT_EQ(EscapeFrom(BoardConstants::kLoseDialog, "the lost level"), BoardConstants::kLoseReplay);
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());

    // Delete: the level complete; Escape takes the tally's OK (which fades
    // the tally out before it flies).
    c.PressKey(SDLK_DELETE);
    EXPECT_NE(EscapeFrom(BoardConstants::kLevelCompleteDialog, "the tally"), -1);
    ASSERT_NO_FATAL_FAILURE(player.WaitForPlay());
    EXPECT_EQ(Board().Level().LevelPosition(), 1) << "the tally's OK leads to the next level";
}

// The help page the board offers the first time a game type shows.
TEST_F(EscapeLeaves, TheHelpPageOfferedAtTheFirstLevel)
{
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_NO_FATAL_FAILURE(player.NameFirstPlayer());
    ASSERT_NO_FATAL_FAILURE(player.BeginAdventure());
    player.ClickOnScreen("map", MapWidget_t::kPlay, "Play");
    ASSERT_TRUE(c.RunUntil(
        [&] {
            player.SkipStory();
            return c.Dialog(BoardConstants::kHelpDialog) != nullptr;
        },
        60000))
        << "no help page offered";
    c.RunFor(1000);
    c.PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kHelpDialog) == nullptr; }, 5000))
        << "Escape does not leave the help page";
    EXPECT_TRUE(c.RunUntil([&] { return Board().Dialogs().PauseCount() == 0 && Board().GetBoardState() == BoardWidjet_t::kPlay; }, 5000));
    EXPECT_EQ(c.Dialog(BoardConstants::kMenuDialog), nullptr) << "the same Escape opened the in-game menu";
}

// A mini-game's tip: Escape closes it (as its OK), and the game goes on,
// the in-game menu not opened by the same key.
TEST_F(EscapeLeaves, AMiniGamesTip)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
    SDL_Event pad = campaign::Key(true, SDLK_KP_0);
    pad.key.keysym.mod = KMOD_NUM;
    c.mEnv.mHost.QueueSdlEvent(pad);
    pad = campaign::Key(false, SDLK_KP_0);
    pad.key.keysym.mod = KMOD_NUM;
    c.mEnv.mHost.QueueSdlEvent(pad);
    ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(TipWidget::kDialogId) != nullptr; }, 30000))
        << "the puzzle's rules tip never opened";
    c.RunFor(500);
    c.PressKey(SDLK_ESCAPE);
    EXPECT_TRUE(c.RunUntil([&] { return c.Dialog(TipWidget::kDialogId) == nullptr; }, 5000))
        << "Escape does not leave the tip";
    c.RunFor(1000);
    EXPECT_EQ(c.Dialog(BoardConstants::kMenuDialog), nullptr) << "the same Escape opened the in-game menu";
    EXPECT_EQ(Board().GetBoardState(), BoardWidjet_t::kMiniGame);
}

// The message of a hidden-object room cleared.
TEST_F(EscapeLeaves, TheClearedRoomsMessage)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
    Board().HostMiniGame(11);
    ASSERT_TRUE(c.RunUntil([&] { return Board().GetBoardState() == BoardWidjet_t::kMiniGame && Board().HostedGame().Game(); },
                           30000));
    auto* room = dynamic_cast<ISpyWidget*>(Board().HostedGame().Game());
    ASSERT_NE(room, nullptr);
    // Every item found, the message left to the test.
    campaign::RoomAutoPlayer finder(*room, c);
    std::string why;
    finder.mLeaveClearMessage = true;
    ASSERT_TRUE(finder.Play([&] { player.DismissTip(); c.Step(); }, why)) << why;
    EXPECT_EQ(EscapeFrom(RoomClearMessage::kDialogId, "the cleared room's message"), 1);
    EXPECT_EQ(c.Dialog(BoardConstants::kMenuDialog), nullptr) << "the same Escape opened the in-game menu";
}

} // namespace

} // namespace escapeleavespopupstest
