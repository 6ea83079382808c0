/*
 * Closes a modal pop-up by button 1 or by key, recording the pressed id and starting the fly-out.
 */
#include "game/minigames/ISpy/RoomClearMessage.h"

#include "game/base/GameSound.h"

namespace {

constexpr int kEnter = 13;
constexpr int kEscape = 27;

} // namespace

RoomClearMessage::RoomClearMessage() : FlyWidget_t(kUiFile, kDialogId, true)
{
    mIsModal = true;
}

void RoomClearMessage::ButtonDepress(int id)
{
    if (id != 1)
        return;
    mPressedId = 1;
    mState = kFlyingOut;
}

void RoomClearMessage::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}

void RoomClearMessage::KeyUp(int key)
{
    FlyWidget_t::KeyUp(key);
    // Going through ButtonDepress gives keys and button the same closing path.
    if (key == kEscape || key == kEnter)
        ButtonDepress(1);
}
