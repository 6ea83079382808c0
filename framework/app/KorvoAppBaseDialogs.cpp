// The application's dialogs by id, the system's message boxes and the
// screensaver's error log.

#include "core/StringUtil.h"
#include "framework/widgets/Dialog.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/resources/ResourceManager.h"
#include "graphics/display/DDInterface.h"
#include "platform/files/BesideProgram.h"
#include "platform/system/Clock.h"
#include "platform/display/DirectDraw.h"
#include "platform/files/Files.h"
#include "platform/window/MessageBox.h"
#include "platform/window/Window.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>

namespace Korvo {

namespace {

// Set until the run's first line of the screensaver's error log.
std::atomic<bool> gFirstScreenSaverError{true};

// The text in the 8-bit code page; a character it lacks shows as '?' rather
// than losing the whole message.
std::string ToCodePage(const std::u16string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c == 0)
            break;
        // The code unit is kept as its own low byte: U+00E9 becomes the byte 0xE9, while U+20AC
        // becomes '?'. A character stored as a surrogate pair gives two of them.
        out.push_back(c < 256 ? char(c) : '?');
    }
    return out;
}

} // namespace

// --- Dialogs by id ---------------------------------------------------------------------------

Dialog* KorvoAppBase::NewDialog(int id, bool isModal, const std::u16string& header, const std::u16string& lines,
                                const std::u16string& footer, int buttonMode)
{
    return new Dialog(nullptr, nullptr, id, isModal, header, lines, footer, buttonMode);
}

Dialog* KorvoAppBase::DoDialog(int id, bool isModal, const std::u16string& header, const std::u16string& lines,
                               const std::u16string& footer, int buttonMode)
{
    // The old dialog of this id goes before the new one is made, so NewDialog never runs with both
    // registered. The returned pointer stays the application's: a later kill of the id deletes it.
    KillDialog(id);
    Dialog* dialog = NewDialog(id, isModal, header, lines, footer, buttonMode);
    AddDialog(id, dialog);
    return dialog;
}

Dialog* KorvoAppBase::GetDialog(int id)
{
    auto it = mDialogMap.find(id);
    return it != mDialogMap.end() ? it->second : nullptr;
}

void KorvoAppBase::AddDialogWidget(Dialog* dialog)
{
    AddDialog(dialog->mId, dialog);
}

void KorvoAppBase::AddDialog(int id, Dialog* dialog)
{
    // A dialog registered again is first taken off its old entry without
    // being deleted: killing its id below must not delete the dialog that is
    // being registered.
    if (std::find(mDialogList.begin(), mDialogList.end(), dialog) != mDialogList.end()) {
        for (const auto& [oldId, registered] : mDialogMap) {
            if (registered == dialog) {
                // Leaving the loop straight after this call is required, since it erases the map
                // entry that the loop stands on.
                KillDialogEx(oldId, true, false);
                break;
            }
        }
    }
    KillDialog(id);

    // A width of 0 means the dialog was not laid out yet. On an 800x600 screen it gets 400 wide at
    // x 200, y 120, with the height it asks for at that width. A dialog already sized keeps its
    // place.
    if (dialog->mWidth == 0) {
        int width = mWidth / 2;
        int height = dialog->GetPreferredHeight(width);
        dialog->Resize((mWidth - width) / 2, mHeight / 5, width, height);
    }

    // The map finds a dialog by id, the list by pointer. Both must be changed together, or the
    // check for a repeated registration above goes wrong.
    mDialogMap[id] = dialog;
    mDialogList.push_back(dialog);

    mWidgetManager->AddWidget(dialog);
    if (dialog->IsModal()) {
        mWidgetManager->AddBaseModalDefault(dialog);
        // Balanced by the ModalClose in KillDialogEx.
        ModalOpen();
    }
}

bool KorvoAppBase::KillDialogWidget(Dialog* dialog)
{
    return KillDialog(dialog->mId);
}

bool KorvoAppBase::KillDialog(int id)
{
    return KillDialogEx(id, true, true);
}

bool KorvoAppBase::KillDialogEx(int id, bool removeWidget, bool deleteWidget)
{
    auto it = mDialogMap.find(id);
    if (it == mDialogMap.end())
        return false;
    Dialog* dialog = it->second;

    // A dialog killed while its result is still -1 leaves with 0; any other result is kept.
    if (dialog->mResult == -1)
        dialog->mResult = 0;

    // Both entries go before the widget manager and ModalClose are called, so a GetDialog made
    // from there no longer finds this dialog.
    auto listed = std::find(mDialogList.begin(), mDialogList.end(), dialog);
    if (listed != mDialogList.end())
        mDialogList.erase(listed);
    mDialogMap.erase(it);

    // Deleting implies removing, since the widget manager must not be left with a pointer to a
    // deleted widget.
    if (removeWidget || deleteWidget)
        mWidgetManager->RemoveWidget(dialog);
    if (dialog->IsModal()) {
        ModalClose();
        mWidgetManager->RemoveBaseModal(dialog);
    }
    // Only queued here: the dialog may be killed from its own handler, which still has to return
    // through it.
    if (deleteWidget)
        SafeDeleteWidget(dialog);
    return true;
}

int KorvoAppBase::GetDialogCount()
{
    return int(mDialogMap.size());
}

// --- Message boxes -----------------------------------------------------------------------------

void KorvoAppBase::BeginPopup()
{
    // In full screen a system box would stay hidden behind the flipped surfaces, so the one that
    // GDI draws on is brought to the front.
    if (!mPhysWindowed && mDDInterface != nullptr && mDDInterface->mDD != nullptr) {
        mDDInterface->mDD->FlipToGDISurface();
        mInPopup = true;
    }
}

void KorvoAppBase::EndPopup()
{
    if (!mPhysWindowed)
        mInPopup = false;
    // The time spent in the box is not caught up with updates.
    RestartFrameTiming();
    // Keys and buttons let go while the box was open were reported to the box, so without this
    // they would seem to be held down still.
    ClearKeysDown();
    if (mWidgetManager != nullptr && mWidgetManager->mDownButtons != 0) {
        mWidgetManager->ReleaseHeldMouseButtons();
        platform::ReleaseMouseCapture();
    }
}

int KorvoAppBase::MsgBox(const std::u16string& text, const std::u16string& caption, uint32_t flags)
{
    // No box opens over a screensaver. The caller gets kIdOk whatever buttons the flags asked for,
    // so a yes/no question can come back with neither.
    if (mIsScreenSaver) {
        LogScreenSaverError(ToCodePage(text));
        return platform::mb::kIdOk;
    }
    BeginPopup();
    int answer = platform::AskMessageBox(ToCodePage(text), ToCodePage(caption), flags);
    EndPopup();
    return answer;
}

int KorvoAppBase::MsgBoxAnsi(const std::string& text, const std::string& caption, uint32_t flags)
{
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return platform::mb::kIdOk;
    }
    BeginPopup();
    int answer = platform::AskMessageBox(text, caption, flags);
    EndPopup();
    return answer;
}

void KorvoAppBase::Popup(const std::u16string& text)
{
    if (mIsScreenSaver) {
        LogScreenSaverError(ToCodePage(text));
        return;
    }
    BeginPopup();
    // Once shutdown has begun no box is shown, but EndPopup still runs to match BeginPopup.
    if (!mShutdown)
        platform::ShowMessageBox(ToCodePage(text), ToCodePage(GetString("FATAL_ERROR", u"FATAL ERROR")),
                                 platform::MessageBoxIcon::Error);
    EndPopup();
}

void KorvoAppBase::PopupAnsi(const std::string& text)
{
    if (mIsScreenSaver) {
        LogScreenSaverError(text);
        return;
    }
    BeginPopup();
    if (!mShutdown)
        platform::ShowMessageBox(text, ToCodePage(GetString("FATAL_ERROR", u"FATAL ERROR")),
                                 platform::MessageBoxIcon::Error);
    EndPopup();
}

bool KorvoAppBase::ShowResourceError(bool exit)
{
    PopupAnsi(mResourceManager != nullptr ? mResourceManager->GetErrorText() : std::string());
    // A program that cannot have its resources has failed; its exit code
    // says so.
    if (exit)
        DoExit(1);
    // Reached with true only if DoExit returns.
    return exit;
}

void KorvoAppBase::LoadResourceManifest()
{
    if (!mResourceManager->ParseResourcesFile("properties\\resources.xml"))
        ShowResourceError(true);
}

void KorvoAppBase::LogScreenSaverError(const std::string& text)
{
    // The exchange reads and clears the flag in one step, so even with two threads only one opens
    // the file with "w" and empties it; later calls append.
    const bool first = gFirstScreenSaverError.exchange(false);

    std::string folder = platform::FolderForFilesBesideProgram(GetAppDataFolder());
    if (!folder.empty())
        MakeDirectories(folder);
    // A log that cannot be opened loses its line silently, since there is no box to report it in.
    FILE* file = platform::OpenFile(folder + "ScrError.txt", first ? "w" : "a+");
    if (file == nullptr)
        return;
    const std::tm now = platform::LocalTime();
    std::fprintf(file, "%s %02d:%02d:%02d %u\n", text.c_str(), now.tm_hour, now.tm_min, now.tm_sec,
                 unsigned(platform::TickCountMs()));
    std::fclose(file);
}

void KorvoAppBase::DeleteAllDialogs()
{
    // Unlike KillDialogEx this deletes at once, with no ModalClose and no change to the result. It
    // must not be called from a handler of one of these dialogs.
    for (auto& [id, dialog] : mDialogMap) {
        mWidgetManager->RemoveWidget(dialog);
        delete dialog;
    }
    mDialogMap.clear();
    mDialogList.clear();
    // Widgets still waiting for deletion (no step ran since) go now.
    ProcessSafeDeleteList();
}

} // namespace Korvo

