/*
 * Asks for a player's name in a pop-up and turns an accepted name into a profile. The field
 * consults AllowChar, AllowText and AllowKey; Enter and Escape in it both lead to ButtonDepress,
 * which trims the field and then either drops the press or hands it to the base class.
 * AddNewPlayer is a separate step that takes the name as given, without trimming or checking it.
 */
#include "game/ui/dialogs/UserNameDialog.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/profile/ProfileManager.h"
#include "platform/system/DebugOutput.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>

using namespace Korvo;

namespace {

// The no-break space (0xA0) counts as blank because IsNameChar admits it; otherwise a name made of
// such spaces would look filled in.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == 0xA0; }

std::u16string Trimmed(const std::u16string& text)
{
    size_t first = 0;
    size_t last = text.size();
    // The bound is tested before the index: in a text of blanks first reaches last and the result
    // is empty.
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

bool IsNameChar(char16_t c) { return c >= 0x20 && c <= 0xFF && !(c >= 0x7F && c < 0xA0); }

UserNameDialog::UserNameDialog(const std::string& uiFileName)
    : FlyWidget_t(uiFileName, GameServices::kUserNameDialogId, true)
{
    // The application finds its name dialog by this id, whatever the file says.
    mId = GameServices::kUserNameDialogId;
    mEdit = dynamic_cast<EditWidget*>(mUI->GetWidget("Edit"));
    if (mEdit != nullptr)
        mEdit->mMaxChars = kMaxChars;
    if (mUI->GetWidget("Cancel") != nullptr)
        mEscapeId = kCancelButton;
    // Enter is OK, in the name field and on the pop-up alike.
    if (mUI->GetWidget("Ok") != nullptr)
        mEnterId = kOkButton;
}

void UserNameDialog::Update()
{
    // The flag falls before the checks, so focus is tried once, even when the field or the widget
    // manager is absent.
    if (mFocusPending) {
        mFocusPending = false;
        if (mEdit != nullptr && gKorvoAppBase != nullptr && gKorvoAppBase->mWidgetManager != nullptr) {
            gKorvoAppBase->mWidgetManager->SetFocus(mEdit);
            platform::OutputDebugText("Players: name field ready\n");
        }
    }
    FlyWidget_t::Update();
}

void UserNameDialog::Draw(Graphics* g)
{
    FlyWidget_t::Draw(g);
    mUI->DrawImages(*g, 0);
}

void UserNameDialog::EditWidgetText(int, const std::u16string&) { ButtonDepress(kOkButton); }

bool UserNameDialog::AllowChar(int, char16_t c) { return IsNameChar(c); }

bool UserNameDialog::AllowText(int, const std::u16string& text)
{
    // One unfit character refuses the whole text; an empty text passes.
    return text.size() <= static_cast<size_t>(kMaxChars) && std::all_of(text.begin(), text.end(), IsNameChar);
}

bool UserNameDialog::AllowKey(int, int key)
{
    if (key != platform::vk::kEscape)
        return true;
    // Once the pop-up is neither flying in nor shown, a further Escape presses nothing, yet it is
    // still kept from the field.
    if (mEscapeId != -1 && (mState == kFlyingIn || mState == kShown))
        ButtonDepress(mEscapeId);
    return false;
}

void UserNameDialog::ButtonDepress(int id)
{
    // Trimming comes before the test for an empty name, so OK on three blanks empties the field
    // and stops there.
    if (mEdit != nullptr) {
        const std::u16string name = Trimmed(mEdit->mString);
        if (name != mEdit->mString)
            mEdit->SetText(name);
    }
    if (id == kOkButton && GetName().empty())
        return;
    FlyWidget_t::ButtonDepress(id);
}

std::u16string UserNameDialog::GetName() const { return mEdit != nullptr ? mEdit->mString : std::u16string(); }

UserNameDialog* OpenUserNameDialog()
{
    if (gKorvoAppBase == nullptr)
        return nullptr;
    return dynamic_cast<UserNameDialog*>(gKorvoAppBase->GetDialog(GameServices::kUserNameDialogId));
}

UserProfile* AddNewPlayer(ProfileManager& profiles, const std::u16string& name)
{
    auto user = std::make_unique<UserProfile>(name);
    if (gKorvoAppBase != nullptr) {
        user->effectsVolume = static_cast<float>(gKorvoAppBase->GetSfxVolume());
        user->musicVolume = static_cast<float>(gKorvoAppBase->GetMusicVolume());
    }
    // Taken before the move, after which user can't be relied on to hold the profile.
    UserProfile* added = user.get();
    profiles.AddUser(std::move(user));
    return added;
}
