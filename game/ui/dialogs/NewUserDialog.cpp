#include "game/ui/dialogs/NewUserDialog.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/PaletteLooks.h"
#include "game/ui/dialogs/UserNameDialog.h"

#include <algorithm>

using namespace Korvo;

namespace {

constexpr int kScrollbarWidth = 25;
// Added to the font's height for each line of the list.
constexpr int kLineSpacing = 8;

} // namespace

NewUserDialog::NewUserDialog(const std::string& uiFileName, ProfileManager& profiles)
    : FlyWidget_t(uiFileName, 0, true), mProfiles(profiles)
{
    mStillInPlace = true;
    mDeleteButton = mUI->GetWidget("Delete");
    mSelectButton = mUI->GetWidget("Select");
    mCancelButton = mUI->GetWidget("Cancel");
    mEscapeId = kCancelButton;
    mEnterId = kSelectButton;

    mUserList = new ListWidget(kListId, GetFontById(FONT_DEFAULT), this);
    const Point* at = mUI->GetPoint("LBPos");
    const Point* size = mUI->GetPoint("LBSize");
    const int x = at != nullptr ? at->mX : 0;
    const int y = at != nullptr ? at->mY : 0;
    const int width = size != nullptr ? size->mX : 0;
    const int height = size != nullptr ? size->mY : 0;
    // In the colours of the pop-up's picture, not the toolkit's, with room
    // around each name.
    DressListInPalette(*mUserList);
    if (mUserList->mItemHeight > 0)
        mUserList->mItemHeight += kLineSpacing;

    mScrollbar = new ScrollbarWidget(kScrollbarId, mUserList);
    mScrollbar->SetLook(ScrollbarInPalette());
    mScrollbar->ResizeScrollbar(x + width, y, kScrollbarWidth, height);
    mScrollbar->SetInvisIfNoScroll(true);
    mUserList->mScrollbar = mScrollbar;
    // Sized once its bar is attached, so the bar learns how many lines the
    // list shows and stays hidden until there are more players than that.
    mUserList->Resize(x, y, width, height);
    AddWidget(mUserList);
    AddWidget(mScrollbar);

    UpdateButtons();
    FillList();
}

NewUserDialog::~NewUserDialog()
{
    RemoveWidget(mScrollbar);
    RemoveWidget(mUserList);
    mUserList->mScrollbar = nullptr;
    delete mScrollbar;
    delete mUserList;
}

void NewUserDialog::FillList()
{
    mUserList->RemoveAll();
    mUserList->AddLine(GetText("CreateNewUser"), false);
    for (int i = 0; i < mProfiles.GetUserCount(); ++i)
        mUserList->AddLine(mProfiles.GetUser(i)->name, false);
    const int current = mProfiles.GetCurrentUserIndex();
    mUserList->SetSelect(current >= 0 && current < mProfiles.GetUserCount() ? current + 1 : -1);
    ShowSelectedLine();
}

void NewUserDialog::UpdateButtons()
{
    const bool players = mProfiles.GetUserCount() > 0;
    for (Widget* button : {mDeleteButton, mSelectButton})
        if (button != nullptr)
            button->SetDisabled(!players);
}

int NewUserDialog::SelectedPlayer() const
{
    const int player = mUserList->mSelectIdx - 1;
    return player >= 0 && player < mProfiles.GetUserCount() ? player : -1;
}

void NewUserDialog::ListClicked(int id, int line, int clickCount)
{
    if (id != kListId || line < 0 || line >= mUserList->GetLineCount())
        return;
    if (line == 0) {
        if (clickCount == 1) {
            if (gGameServices != nullptr)
                gGameServices->ShowNewUserDialog(this, 0);
        } else if (clickCount == 2) {
            mUserList->SetSelect(0);
        }
        return;
    }
    mUserList->SetSelect(line);
    if (clickCount == 2)
        ButtonDepress(kSelectButton);
}

void NewUserDialog::ButtonDepress(int id)
{
    switch (id) {
    case kDeleteButton:
        gamesound::PlayByName("MouseDown", true);
        DeleteSelected();
        break;
    case kSelectButton:
        SelectAndLeave();
        break;
    case kCancelButton:
        FlyWidget_t::ButtonDepress(id);
        break;
    default:
        break;
    }
}

void NewUserDialog::DeleteSelected()
{
    // Only a player's line can go: the first line is the way to a new player.
    const int player = SelectedPlayer();
    if (mUserList->GetLineCount() <= 1 || player < 0)
        return;
    if (gGameServices == nullptr || !gGameServices->ShowMessageBox(kDeleteQuestion))
        return;
    mProfiles.DeleteUser(player);
    mProfiles.SaveCurrentUser();
    mUserList->RemoveLine(player + 1);
    mUserList->SetSelect(mUserList->GetLineCount() >= 2 ? 1 : -1);
    UpdateButtons();
}

void NewUserDialog::SelectAndLeave()
{
    // With the first line (or none) selected the current player stays: it
    // would otherwise be left with none without a word.
    const int player = SelectedPlayer();
    if (player >= 0) {
        mProfiles.SetCurrentUser(player);
        mProfiles.LoadCurrentUser();
        mProfiles.SaveCurrentUser();
    }
    FlyWidget_t::ButtonDepress(kSelectButton);
}

void NewUserDialog::DialogButtonDepress(int dialogId, int result)
{
    if (dialogId == GameServices::kUserNameDialogId && result == UserNameDialog::kOkButton) {
        const UserNameDialog* dialog = OpenUserNameDialog();
        const std::u16string name = dialog != nullptr ? dialog->GetName() : std::u16string();
        if (!name.empty()) {
            if (mProfiles.FindUserByName(name)) {
                // The name dialog opens again in place of this one.
                if (gGameServices != nullptr) {
                    gGameServices->ShowMessageBox(kNameTaken);
                    gGameServices->ShowNewUserDialog(this, 0);
                }
                return;
            }
            CreatePlayer(name);
        }
    }
    if (gKorvoAppBase == nullptr)
        return;
    gKorvoAppBase->KillDialog(dialogId);
    // The keys come back here (when the pop-up is on the screen), so that
    // Escape still cancels.
    if (mWidgetManager != nullptr && !gKorvoAppBase->mShutdown)
        mWidgetManager->SetFocus(this);
}

void NewUserDialog::CreatePlayer(const std::u16string& name)
{
    AddNewPlayer(mProfiles, name);
    mUserList->AddLine(name, false);
    mUserList->SetSelect(mUserList->GetLineCount() - 1);
    ShowSelectedLine();
    UpdateButtons();
}

void NewUserDialog::ShowSelectedLine()
{
    const int line = mUserList->mSelectIdx;
    if (line < 0 || mScrollbar == nullptr)
        return;
    // The whole lines the list shows from its first visible one.
    const int shown = std::max(1, static_cast<int>(mUserList->mPageSize));
    const double first = mScrollbar->mValue;
    if (line < first)
        mScrollbar->SetValue(line);
    else if (line >= first + shown)
        mScrollbar->SetValue(line - shown + 1);
}
