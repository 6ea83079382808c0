/*
 * Runs a paged dialog in the middle of the screen: one file gives the layout with its buttons,
 * another the pages drawn over it. Next, Enter and a click turn on through the page set's
 * NextPage, and when that returns false the dialog ends in Close, which notes the button and tells
 * the listener. The caption of Next and the showing of Prev follow from the current page, so a
 * change of page is followed by UpdateButtons.
 */
#include "game/ui/dialogs/HelpWidget.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/effects/EffectsApp.h"
#include "game/profile/ProfileManager.h"
#include "graphics/MemoryImage.h"
#include "platform/window/WindowMessages.h"

using namespace Korvo;

namespace {

void ShowWidget(Widget* widget, bool visible)
{
    // GetWidget's result comes here unchecked, so a layout without the named widget simply goes
    // without it.
    if (widget != nullptr)
        widget->SetVisible(visible);
}

} // namespace

HelpWidget_t::HelpWidget_t(bool showDontShow, const std::string& uiFile, const std::string& pagesFile)
    : BaseDialogWidget(kDialogId, true)
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    // The dialog is the help panel, in the middle of the screen: its layout
    // and pages stand on the panel, and a click beside it reaches no page.
    const int screenWidth = gKorvoAppBase != nullptr ? gKorvoAppBase->mWidth : 1024;
    const int screenHeight = gKorvoAppBase != nullptr ? gKorvoAppBase->mHeight : 768;
    const MemoryImage* panel = GetImageById(IMAGE_HELP_BACK);
    const int width = panel != nullptr ? panel->GetWidth() : kPanelWidth;
    const int height = panel != nullptr ? panel->GetHeight() : kPanelHeight;
    // On a 1024 by 768 screen the fallback panel of 640 by 480 stands at (192, 144).
    Resize((screenWidth - width) / 2, (screenHeight - height) / 2, width, height);
    mUI.Load(uiFile, this);
    mPages.Load(pagesFile);
    ShowWidget(mUI.GetWidget("DontShow"), showDontShow);
    ShowWidget(mUI.GetWidget("DontShowLbl"), showDontShow);
    ShowWidget(mUI.GetWidget("Close"), false);
    UpdateButtons();
}

HelpWidget_t::~HelpWidget_t() = default;

void HelpWidget_t::KeepFiles(const std::string& uiFile, const std::string& pagesFile)
{
    effects::KeepParticleFile(uiFile); // the layout, and its background made ready
    HelpPages::KeepFile(pagesFile);
}

void HelpWidget_t::SetSinglePageMode(bool single)
{
    mSinglePage = single;
    ShowWidget(mUI.GetWidget("Close"), single);
    ShowWidget(mUI.GetWidget("Next"), !single);
    // Prev is only hidden here; whether it shows again depends on the page, and UpdateButtons
    // decides that.
    if (single)
        ShowWidget(mUI.GetWidget("Prev"), false);
}

void HelpWidget_t::SkipPages(int n)
{
    for (int i = 0; i < n; ++i)
        mPages.NextPage();
    UpdateButtons();
}

void HelpWidget_t::UpdateButtons()
{
    // Compared unsigned, as the count of pages is: without pages the first
    // page still says "next".
    const bool beforeLast =
        static_cast<unsigned>(mPages.mCurrentPage) < static_cast<unsigned>(mPages.GetPageCount()) - 1u;
    // With three pages, page 1 is below 2 and reads HelpNext, page 2 reads HelpDone; with none, 0
    // - 1 wraps to the largest unsigned value.
    if (auto* next = dynamic_cast<ButtonWidget*>(mUI.GetWidget("Next"))) {
        next->mLabel = GetText(beforeLast ? "HelpNext" : "HelpDone");
        next->MarkDirty();
    }
    ShowWidget(mUI.GetWidget("Prev"), !mSinglePage && mPages.mCurrentPage != 0);
    MarkDirty();
}

void HelpWidget_t::Close(int button)
{
    // Set before the listener is told, so that it can already ask ClosedWith; from here on KeyUp
    // no longer acts on Escape or Enter.
    mClosedWith = button;
    mResult = 1000;
    if (mDialogListener != nullptr)
        mDialogListener->DialogButtonDepress(kDialogId, button);
}

void HelpWidget_t::ButtonDepress(int id)
{
    gamesound::PlayByName("MouseDown", true);
    switch (id) {
    case kNext:
        if (mPages.NextPage()) {
            UpdateButtons();
            return;
        }
        Close(kNext);
        break;
    case kClose:
        Close(kClose);
        break;
    case kPrev:
        mPages.PrevPage();
        break;
    default:
        return;
    }
    UpdateButtons();
}

void HelpWidget_t::MouseDown(int x, int y, int button, int clickCount)
{
    BaseDialogWidget::MouseDown(x, y, button, clickCount);
    // In single-page mode the click turns nothing. Past the last page NextPage refuses, and
    // ButtonDepress, where it refuses again, closes the dialog as Next does.
    if (!mSinglePage && !mPages.NextPage()) {
        ButtonDepress(kNext);
        return;
    }
    UpdateButtons();
}

void HelpWidget_t::KeyUp(int key)
{
    BaseDialogWidget::KeyUp(key);
    if (key == platform::vk::kEscape && mClosedWith == 0)
        ButtonDepress(kClose);
    // Enter is Next, which on the last page is Done.
    else if (key == platform::vk::kReturn && mClosedWith == 0)
        ButtonDepress(kNext);
}

void HelpWidget_t::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}

void HelpWidget_t::CheckboxChecked(int, bool checked)
{
    // Without a progress record the choice is dropped.
    if (ProgressRecord* record = ProfileManager::Instance().GetProgress())
        record->helpDontShow = checked;
}

void HelpWidget_t::Draw(Graphics* g)
{
    mUI.DrawImages(*g, 0);
    mPages.DrawPage(mPages.mCurrentPage, g);
}
