#include "game/ui/dialogs/MessageDialog.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/TextTable.h"
#include "graphics/Graphics.h"
#include "platform/window/WindowMessages.h"

using namespace Korvo;

MessageDialog::MessageDialog(const std::string& uiFileName, const std::u16string& caption,
                             const std::u16string& message)
    : FlyWidget_t(uiFileName, 0, true), mMessage(message)
{
    mStillInPlace = true;
    if (auto* label = dynamic_cast<ButtonWidget*>(mUI->GetWidget("Caption")))
        label->mLabel = caption;
    if (auto* label = dynamic_cast<ButtonWidget*>(mUI->GetWidget("Message"))) {
        label->mLabel = message;
        label->SetVisible(false);
    }
}

void MessageDialog::Draw(Graphics* g)
{
    FlyWidget_t::Draw(g);
    auto* label = dynamic_cast<HyperlinkWidget*>(mUI->GetWidget("Message"));
    if (label == nullptr)
        return;
    if (label->mFont != nullptr)
        g->SetFont(label->mFont);
    g->SetColor(label->mColor);
    WriteWordWrapped(g, Rect(label->mX, label->mY, label->mWidth, label->mHeight), mMessage, 20, 0);
}

void MessageDialog::KeyUp(int key)
{
    FlyWidget_t::KeyUp(key);
    if (mState != kFlyingIn && mState != kShown)
        return;
    // Escape answers a question as Cancel (the answer that keeps things as
    // they are) and closes a box that only tells as its OK.
    if (key == platform::vk::kEscape && mUI->GetWidget("Cancel") != nullptr)
        CloseAs(kCancel);
    else if ((key == platform::vk::kReturn || key == platform::vk::kEscape) && mUI->GetWidget("Ok") != nullptr)
        CloseAs(kOk);
}

void MessageDialog::CloseAs(int id)
{
    // The result is set at once, so that the box reports as soon as it has
    // flown out, as a click would.
    mResult = id;
    mPressedId = id;
    mState = kFlyingOut;
}

const MessageBoxKind* FindMessageBoxKind(int kind)
{
    static const MessageBoxKind kinds[] = {
        {"SureExit", "Quit", "UI/messageboxOKC.txt"},
        {"EnterCorrectName", "Warning", "UI/messagebox.txt"},
        {"DeleteWarning", "", "UI/messageboxOKC.txt"},
        {"ResetHighScores", "", "UI/messageboxOKC.txt"},
        {"Error1", "NotSupported", "UI/messagebox.txt"},
        {"Error2", "NotSupported", "UI/messagebox.txt"},
        {"Error3", "NoWindowedMode", "UI/messagebox.txt"},
        {"NewGameWarning", "NewGameCaption", "UI/messageboxOKC.txt"},
    };
    if (kind < 1 || kind > kMessageBoxKinds)
        return nullptr;
    return &kinds[kind - 1];
}

MessageDialog* MakeMessageBox(int kind)
{
    const MessageBoxKind* what = FindMessageBoxKind(kind);
    if (what == nullptr)
        return nullptr;
    const std::u16string caption = what->captionKey[0] != '\0' ? GetText(what->captionKey) : std::u16string();
    return new MessageDialog(what->uiFile, caption, GetText(what->messageKey));
}

bool RunMessageBox(int kind)
{
    KorvoAppBase* app = gKorvoAppBase;
    if (FindMessageBoxKind(kind) == nullptr || app == nullptr || app->mShutdown || app->mWidgetManager == nullptr)
        return false;
    MessageDialog* box = MakeMessageBox(kind);
    box->mDialogListener = nullptr;
    app->AddDialogWidget(box);
    app->mWidgetManager->SetFocus(box);
    // The wait runs the application's loop: it returns when the box has
    // flown out, when the box was killed meanwhile (then with the result it
    // had, never OK before it flew out) or when the application is shutting
    // down. A box that flew out with OK while the application began to shut
    // down is still not taken as a yes: the caller is about to be torn down.
    const int result = box->WaitForResult(true);
    if (app->mShutdown)
        return false;
    return result == MessageDialog::kOk;
}
