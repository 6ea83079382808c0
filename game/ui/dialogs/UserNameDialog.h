// The pop-up that asks a new player's name: one edit field of at most 12
// characters, OK (button 1, or Enter in the field) and Cancel. OK with a
// name of blanks only does nothing; any other button flies the pop-up out
// and tells its listener (GameServices::ShowNewUserDialog names it).
//
// Escape cancels (the field has the keys: it hears Escape first).
//
// A player's name is stored in 8 bits; a name that does not fit would be
// saved as an empty one. So the field takes only Latin-1 characters as they
// are typed or pasted, and no control characters.
#pragma once

#include "game/ui/FlyWidget.h"

#include <memory>
#include <string>

namespace Korvo {
class EditWidget;
}
class ProfileManager;
class UserProfile;

class UserNameDialog : public FlyWidget_t {
public:
    static constexpr int kMaxChars = 12;
    static constexpr int kOkButton = 1;
    static constexpr int kCancelButton = 2;
    // The UI file the game gives it.
    static constexpr const char* kGameUiFile = "UI/NewUser.txt";

    // Reads the UI file ("UI/NewUser.txt" in the game); its element "Edit"
    // is the name field.
    explicit UserNameDialog(const std::string& uiFileName);

    // The field gets the keyboard focus on the first update.
    void Update() override;
    void Draw(Korvo::Graphics* g) override;
    void EditWidgetText(int id, const std::u16string& text) override;
    bool AllowChar(int id, char16_t c) override;
    bool AllowText(int id, const std::u16string& text) override;
    // Escape in the name field cancels, as it does over the dialog.
    bool AllowKey(int id, int key) override;
    void ButtonDepress(int id) override;

    // The name as typed (trimmed once a button was pressed); empty without a
    // field.
    std::u16string GetName() const;

    Korvo::EditWidget* mEdit = nullptr;
    bool mFocusPending = true;
    // Kept for the opener (the main menu reads it back); not read here.
    int mFlag = 0;
};

// Whether a character may stand in a player's name: Latin-1, not a control
// character.
bool IsNameChar(char16_t c);

// The name dialog registered with the application, or null.
UserNameDialog* OpenUserNameDialog();

// A new player of that name, with the application's current volumes and
// fresh records, added to the list and made current.
UserProfile* AddNewPlayer(ProfileManager& profiles, const std::u16string& name);
