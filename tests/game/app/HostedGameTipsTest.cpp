// A hosted mini-game's tips go with the game, in the real game run headless
// on the program folder: whichever way the game ends (another game hosted
// over it, a level started over it, Skip, solved, the level left through
// the in-game menu, the board left for the map), no tip of it stays on the
// screen, and a click where its OK stood is harmless. A tip that outlived
// its game called a game that was gone when its OK was clicked.
#include "tests/e2e/BoardInPlay.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/CampaignPlayer.h"
#include "tests/e2e/HostedMiniGames.h"

#include "game/minigames/puzzles/PuzzleWidjet.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/TipWidget.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace hostedgametips {

namespace {

// A key of the numeric keypad with Num Lock on, as the board's developer
// keys take it.
SDL_Event PadKey(bool down, SDL_Keycode sym)
{
    SDL_Event e = campaign::Key(down, sym);
    e.key.keysym.mod = KMOD_NUM;
    return e;
}

class HostedGameTips : public campaign::BoardInPlayTest {
protected:
    // The keypad's key of the game's id (0 to 9) hosts that game.
    void HostGame(int id)
    {
        ASSERT_NO_FATAL_FAILURE(DeveloperKeysOn());
        const SDL_Keycode pad[] = {SDLK_KP_0, SDLK_KP_1, SDLK_KP_2, SDLK_KP_3, SDLK_KP_4,
                                   SDLK_KP_5, SDLK_KP_6, SDLK_KP_7, SDLK_KP_8, SDLK_KP_9};
        c.mEnv.mHost.QueueSdlEvent(PadKey(true, pad[id]));
        c.mEnv.mHost.QueueSdlEvent(PadKey(false, pad[id]));
        c.NextFrame();
        ASSERT_TRUE(c.RunUntil([&] { return Board().GetBoardState() == BoardWidjet_t::kMiniGame && Board().HostedGame().Id() == id; },
                               30000))
            << "game " << id << " never came on the board (state " << Board().GetBoardState() << ")";
    }
    // Waits for the screen without touching a tip (the campaign's player
    // closes every tip it sees).
    bool ReachScreen(const std::string& screen)
    {
        return c.RunUntil([&] { return c.Screen() == screen; }, 60000);
    }
    TipWidget* OpenTip() { return dynamic_cast<TipWidget*>(c.Dialog(TipWidget::kDialogId)); }
    // The puzzle's rules tip, and where its OK is (for a click once the
    // game has gone).
    struct GameTip {
        TipWidget* tip = nullptr;
        Korvo::Point ok;
    };
    // Hosts the swap puzzle (game 0) and waits for its rules tip, which it
    // shows every time once its pieces have faded in.
    GameTip PuzzleWithItsTip()
    {
        HostGame(0);
        if (::testing::Test::HasFatalFailure())
            return {};
        MiniGame* game = Board().HostedGame().Game();
        EXPECT_TRUE(c.RunUntil([&] { return OpenTip() != nullptr; }, 30000)) << "the puzzle's rules tip never opened";
        TipWidget* tip = OpenTip();
        if (tip == nullptr || tip->mOkButton == nullptr) {
            ADD_FAILURE() << "no tip with an OK";
            return {};
        }
        EXPECT_EQ(tip->GetTipId(), PuzzleWidjet_t::kTipRules);
        EXPECT_EQ(tip->mDialogListener, dynamic_cast<Korvo::DialogListener*>(game)) << "the tip is the game's";
        const Korvo::Point at = tip->mOkButton->GetAbsPos();
        return {tip, Korvo::Point(at.mX + tip->mOkButton->mWidth / 2, at.mY + tip->mOkButton->mHeight / 2)};
    }
    // The tip of the game that ended is gone, and no open tip reports to
    // anything but the game the board hosts now or the board itself.
    // Checked at once: a tip of the next game may come a moment later.
    void ExpectNoTipOutlivesItsGame(const GameTip& old, const std::string& how)
    {
        TipWidget* tip = OpenTip();
        if (tip == nullptr)
            return;
        EXPECT_NE(tip, old.tip) << how << ": the ended game's tip is still open";
        auto* game = dynamic_cast<Korvo::DialogListener*>(Board().HostedGame().Game());
        const bool board = tip->mDialogListener == static_cast<Korvo::DialogListener*>(&Board());
        EXPECT_TRUE(board || (game != nullptr && tip->mDialogListener == game && Board().HostingMiniGame()))
            << how << ": tip " << tip->GetTipId() << " reports to no game on the board";
    }
};

TEST_F(HostedGameTips, AGameHostedOverAnotherTakesTheOldGamesTipAway)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const GameTip old = PuzzleWithItsTip();
    ASSERT_FALSE(HasFatalFailure());
    // The sliding puzzle shows its own tip only once its pieces are in.
    ASSERT_NO_FATAL_FAILURE(HostGame(2));
    ExpectNoTipOutlivesItsGame(old, "another game hosted over it");
    // A click where the old tip's OK stood reaches nothing that is gone.
    c.ClickAt(old.ok.mX, old.ok.mY);
    c.RunFor(500);
    EXPECT_EQ(Board().HostedGame().Id(), 2);
}

TEST_F(HostedGameTips, ALevelStartedOverAGameTakesItsTipAway)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const GameTip old = PuzzleWithItsTip();
    ASSERT_FALSE(HasFatalFailure());
    // The developer's "3" starts the stage's third level (which has no game
    // of its own) over the game.
    c.PressKey(SDLK_3);
    ExpectNoTipOutlivesItsGame(old, "a level started over it");
    c.ClickAt(old.ok.mX, old.ok.mY);
    c.RunFor(500);
    EXPECT_FALSE(Board().HostingMiniGame());
}

TEST_F(HostedGameTips, SkippingAGameTakesItsTipAway)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const GameTip old = PuzzleWithItsTip();
    ASSERT_FALSE(HasFatalFailure());
    c.Click(Board().UIWidget<Korvo::ButtonWidget>("SkipGame"));
    ExpectNoTipOutlivesItsGame(old, "skipped");
}

TEST_F(HostedGameTips, ASolvedGameTakesItsTipAway)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const GameTip old = PuzzleWithItsTip();
    ASSERT_FALSE(HasFatalFailure());
    MiniGame* game = Board().HostedGame().Game();
    ASSERT_NE(game, nullptr);
    // Solved with the tip left open.
    ASSERT_TRUE(campaign::SolveMiniGame(*game, c, [&] { c.Step(); }));
    ASSERT_TRUE(c.RunUntil([&] { return !Board().HostingMiniGame() || Board().HostedGame().Game()->closing; }, 30000));
    ExpectNoTipOutlivesItsGame(old, "solved");
}

TEST_F(HostedGameTips, LeavingTheLevelThroughTheMenuTakesTheGamesTipAway)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    const GameTip old = PuzzleWithItsTip();
    ASSERT_FALSE(HasFatalFailure());
    // The board's Menu (Escape would first close the tip).
    c.Click(Board().UIWidget<Korvo::ButtonWidget>("Menu"));
    c.ClickButton([&] { return c.ShownPopup(BoardConstants::kMenuDialog); }, GameMenuWidjet_t::kQuit, "Quit");
    c.ClickButton([&] { return c.ShownPopup(GameMenuWidjet_t::kQuitDialogId); }, GameMenuWidjet_t::kQuitToMainMenu,
                  "the quit question's main menu");
    ASSERT_TRUE(ReachScreen("menu"));
    EXPECT_EQ(OpenTip(), nullptr) << "the game's tip stays over the main menu";
    // The level comes back with its game; the old game's tip is nowhere.
    c.ClickButton([&] { return c.mApp->Screen<ScreenRole::MainMenu>(); }, MainScreen::kAdventure, "Adventure");
    c.ClickButton([&] { return c.ShownPopup(MainScreen::kSelectGameDialogId); }, MainScreen::kContinueButton,
                  "Continue");
    ASSERT_TRUE(ReachScreen("board"));
    ExpectNoTipOutlivesItsGame(old, "the level left and resumed");
}

TEST_F(HostedGameTips, TheBoardLeftForTheMapTakesTheGamesTipAway)
{
    ASSERT_NO_FATAL_FAILURE(ToBoard());
    PuzzleWithItsTip();
    ASSERT_FALSE(HasFatalFailure());
    // The developer's Page Down: the next stage, back on the map.
    c.PressKey(SDLK_PAGEDOWN);
    ASSERT_TRUE(ReachScreen("map"));
    EXPECT_EQ(OpenTip(), nullptr) << "the game's tip stays over the map";
}

} // namespace

} // namespace hostedgametips
