// The pop-up that manages the players: a list whose first line creates a
// new player and whose other lines are the players in list order, and the
// buttons Delete (1), Select (2) and Cancel (3); Escape cancels. Opened by
// the main menu from "UI/ChangeUser.txt".
//
// The list's line i + 1 is player i. Deleting asks first (message box 3)
// and removes the player's file; the current player stays the same player,
// or there is none when it was the one deleted (ProfileManager::DeleteUser).
// Select makes the selected player current, reads its file and saves.
#pragma once

#include "game/ui/FlyWidget.h"

#include <string>

namespace Korvo {
class ListWidget;
class ScrollbarWidget;
class Widget;
} // namespace Korvo
class ProfileManager;

class NewUserDialog : public FlyWidget_t {
public:
    enum { kDeleteButton = 1, kSelectButton = 2, kCancelButton = 3 };
    static constexpr int kListId = 0;
    static constexpr int kScrollbarId = 1;
    static constexpr int kDeleteQuestion = 3; // message box "DeleteWarning"
    static constexpr int kNameTaken = 2;      // message box "EnterCorrectName"

    // Reads the UI file: the buttons "Delete", "Select", "Cancel", and the
    // points "LBPos" and "LBSize" that place the list.
    NewUserDialog(const std::string& uiFileName, ProfileManager& profiles);
    ~NewUserDialog() override;

    // The "CreateNewUser" line, then every player; the current player's
    // line is selected (none without a current player) and scrolled into
    // view.
    void FillList();
    // Delete and Select are enabled only while there are players.
    void UpdateButtons();

    void ListClicked(int id, int line, int clickCount) override;
    void ButtonDepress(int id) override;
    // The name dialog's answer.
    void DialogButtonDepress(int dialogId, int result) override;

    Korvo::ListWidget* mUserList = nullptr;
    Korvo::ScrollbarWidget* mScrollbar = nullptr;
    Korvo::Widget* mDeleteButton = nullptr;
    Korvo::Widget* mSelectButton = nullptr;
    Korvo::Widget* mCancelButton = nullptr;

private:
    // The player of the selected line, or -1 when no player's line is.
    int SelectedPlayer() const;
    void DeleteSelected();
    void SelectAndLeave();
    void CreatePlayer(const std::u16string& name);
    // Scrolls the list so that the selected line shows (a new player is
    // selected at the list's end, the current one may stand far down).
    void ShowSelectedLine();

    ProfileManager& mProfiles;
};
