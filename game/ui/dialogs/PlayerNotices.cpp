/*
 * Queues messages about save files and shows them one at a time in a message box. The Tell methods
 * build the text at once and pass it to Add; ShowNext opens a box when showing is allowed and none
 * is up, and closing that box brings the next. All boxes share kDialogId, which is how an open one
 * is recognised. mShownFile links the open box to the file whose saves wait for it.
 */
#include "game/ui/dialogs/PlayerNotices.h"

#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"
#include "game/profile/SaveFiles.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "platform/files/Files.h"

#include <cstring>
#include <utility>

using namespace Korvo;

namespace {

// The path the system opens, byte by byte as it stands (names are 8-bit on
// the disk).
std::u16string ShownPath(const std::string& path)
{
    // Falls back to the path as given when no path on the disk is found.
    const std::string onDisk = platform::DiskPath(path, true);
    return StringToWString(onDisk.empty() ? path : onDisk);
}

const char* SaveFailedKey(int error)
{
    switch (platform::WriteFailureOf(error)) {
    case platform::WriteFailure::NoRoom:
        return "SaveFailedNoRoom";
    case platform::WriteFailure::NoPermission:
        return "SaveFailedNoPermission";
    case platform::WriteFailure::NoFolder:
        return "SaveFailedNoFolder";
    case platform::WriteFailure::Other:
        break;
    }
    // Reached by failures of no special kind, which get the general message.
    return "SaveFailed";
}

} // namespace

std::u16string PlayerNotices::SaveFailedText(const std::string& fileName, int error)
{
    return FormatText(GetText(SaveFailedKey(error)), {ShownPath(fileName)});
}

std::u16string PlayerNotices::KeptAsideText(const std::string& fileName, const std::string& keptPath,
                                            const std::string& lostKey, const std::u16string& lostDetail)
{
    // Without a key for what was lost, that part of the message is left empty.
    const std::u16string lost = lostKey.empty() ? std::u16string() : FormatText(GetText(lostKey), {lostDetail});
    // An empty kept path means that no copy was put aside, which has a message of its own.
    if (keptPath.empty())
        return FormatText(GetText("FileNotKeptAside"), {ShownPath(fileName), lost});
    return FormatText(GetText("FileKeptAside"), {ShownPath(fileName), ShownPath(keptPath), lost});
}

void PlayerNotices::TellSaveFailed(const std::string& fileName, int error)
{
    // The empty last field means that no saves wait for this notice; only TellFileKeptAside names
    // a file there.
    Add({GetText("Warning"), SaveFailedText(fileName, error), std::string()});
}

std::u16string PlayerNotices::UnreadableText(const std::string& fileName, int error, const std::string& heldKey)
{
    const std::u16string held = heldKey.empty() ? std::u16string() : GetText(heldKey);
    return FormatText(GetText("FileUnreadable"), {ShownPath(fileName), StringToWString(std::strerror(error)), held});
}

void PlayerNotices::TellFileKeptAside(const std::string& fileName, const std::string& keptPath,
                                      const std::string& lostKey, const std::u16string& lostDetail)
{
    Add({GetText("DamagedFile"), KeptAsideText(fileName, keptPath, lostKey, lostDetail), fileName});
}

void PlayerNotices::TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey)
{
    Add({GetText("UnreadableFile"), UnreadableText(fileName, error, heldKey), std::string()});
}

bool PlayerNotices::Pending() const
{
    // A notice leaves the queue when its box opens, so the open box has to be counted too.
    return !mWaiting.empty() || (gKorvoAppBase != nullptr && gKorvoAppBase->GetDialog(kDialogId) != nullptr);
}

void PlayerNotices::SetCanShow(bool canShow)
{
    mCanShow = canShow;
    ShowNext();
}

void PlayerNotices::Add(Notice notice)
{
    mWaiting.push_back(std::move(notice));
    ShowNext();
}

void PlayerNotices::ShowNext()
{
    KorvoAppBase* app = gKorvoAppBase;
    // When any condition fails the notice simply stays in the queue, and a later Add, SetCanShow
    // or closed box tries again.
    if (!mCanShow || mWaiting.empty() || app == nullptr || app->mShutdown || app->mWidgetManager == nullptr ||
        app->GetDialog(kDialogId) != nullptr)
        return;
    Notice notice = std::move(mWaiting.front());
    mWaiting.pop_front();
    mShownFile = notice.seenFile;
    auto* box = new MessageDialog(kUiFile, notice.caption, notice.text);
    // The id must be set before the box is added, since GetDialog looks for it to keep a second
    // box from opening.
    box->mId = kDialogId;
    box->mDialogListener = this;
    app->AddDialogWidget(box);
    app->mWidgetManager->SetFocus(box);
}

void PlayerNotices::DialogButtonDepress(int dialogId, int /*buttonId*/)
{
    // Seen: the saves held back for that file may replace it now.
    if (!mShownFile.empty())
        savefiles::NoticeSeen(std::exchange(mShownFile, std::string()));
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->KillDialog(dialogId);
    ShowNext();
}
