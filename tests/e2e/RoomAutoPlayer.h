// Plays a hidden-object room hosted on the board as a player with sharp
// eyes: for each item still to be found, in the room's own order, it clicks
// a pixel where the item shows and where a click finds it (the picture's
// opaque pixels at the item's place, as the room the game plays has them
// loaded; no item drawn over it, no earlier item taking the click), above
// the names' panel and where the board hears the pointer (no button of the
// board or pop-up over it). Every click goes through the window's input.
// Once the last found item has flown off, the room-clear pop-up's button
// ends the game.
#pragma once

#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/RoomClearMessage.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/game/minigames/ISpy/ISpyTestSupport.h"

#include <functional>
#include <string>

namespace campaign {

class RoomAutoPlayer {
public:
    RoomAutoPlayer(ISpyWidget& game, Campaign& campaign) : mGame(game), c(campaign) {}

    // Finds every item and closes the room-clear pop-up; false with the
    // reason when an item cannot be clicked or the room does not clear.
    // step() runs the program one step, tips closed.
    bool Play(const std::function<void()>& step, std::string& why)
    {
        if (mGame.state != 1 || mGame.room == nullptr) {
            why = "the room was never dealt";
            return false;
        }
        Room& room = *mGame.room;
        // Below the panel's top the names cover the room.
        const int panelTop =
            mGame.panel.GetImage() != nullptr ? static_cast<int>(mGame.panel.y) : GameApp::kScreenHeight;
        auto seen = [&](int x, int y) { return y < panelTop && c.WidgetAt(x, y) == &c.Board(); };
        BoardWidjet_t& board = c.Board();
        auto takesClicks = [&] { return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.Dialogs().PauseCount() == 0; };
        while (room.CountRemaining() > 0) {
            Item_t* target = nullptr;
            for (const auto& item : room.items)
                if (item->IsActive() && item->listed && !item->found) {
                    target = item.get();
                    break;
                }
            if (target == nullptr) {
                why = "items are left to find but none may be clicked";
                return false;
            }
            int x = 0, y = 0;
            if (!ispytest::VisiblePoint(room, *target, x, y, seen)) {
                why = "no pixel of " + target->name + " shows where a click finds it";
                return false;
            }
            if (!RunSteps(takesClicks, step, 10000)) {
                why = "the board never took the pointer for the room (state " + std::to_string(board.GetBoardState()) +
                      ", pause " + std::to_string(board.Dialogs().PauseCount()) + ")";
                return false;
            }
            c.ClickAt(x, y);
            if (!RunSteps([&] { return target->found; }, step, 2000)) {
                why = "a click at " + std::to_string(x) + "," + std::to_string(y) + " did not find " + target->name;
                return false;
            }
            ++mFound;
        }
        // The last flight ends, then the pop-up flies in.
        FlyWidget_t* message = nullptr;
        if (!RunSteps([&] { return (message = c.ShownPopup(RoomClearMessage::kDialogId)) != nullptr; }, step, 20000)) {
            why = "no room-clear pop-up after the last item";
            return false;
        }
        if (mLeaveClearMessage)
            return mGame.roomCleared;
        Korvo::Widget* ok = ButtonById(message, 1);
        if (ok == nullptr) {
            why = "the room-clear pop-up has no button";
            return false;
        }
        c.Click(ok);
        if (!RunSteps([&] { return board.GetBoardState() != BoardWidjet_t::kMiniGame; }, step, 20000)) {
            why = "the room-clear pop-up's button did not end the game";
            return false;
        }
        return !mGame.skipped && mGame.roomCleared;
    }

    int mFound = 0;
    // The room-clear pop-up is left open for the caller once it is in place.
    bool mLeaveClearMessage = false;

private:
    // Steps until done() holds or the virtual clock has moved ms.
    bool RunSteps(const std::function<bool()>& done, const std::function<void()>& step, uint32_t ms)
    {
        const uint32_t end = platform::TickCountMs() + ms;
        while (!done()) {
            if (int32_t(platform::TickCountMs() - end) >= 0 || ::testing::Test::HasFatalFailure())
                return false;
            step();
        }
        return true;
    }

    ISpyWidget& mGame;
    Campaign& c;
};

} // namespace campaign
