/*
 * Walks the player through a stage's story pages and then asks for the map screen. Activate picks
 * the file from the player's progress and builds a fresh pop-up, which Update and Draw run until
 * Deactivate drops it. The button and a click on the screen both end in Next, and the label
 * follows the page through mLabelPage.
 */
#include "game/screens/HistoryWidjet2.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/TextTable.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ProgressRecord.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/Graphics.h"

#include <memory>

using namespace Korvo;

HistoryWidjet2_t::HistoryWidjet2_t() : BaseDialogWidget(1, false)
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    mUI.Load(kUiFile, this);
    mNext = dynamic_cast<ButtonWidget*>(mUI.GetWidget("Next"));
}

HistoryWidjet2_t::~HistoryWidjet2_t() = default;

// The index counts from 0 and the files from 1, so index 0 gives "history/history1.txt".
std::string HistoryWidjet2_t::HistoryFileOf(int stageIndex)
{
    return "history/history" + std::to_string(stageIndex + 1) + ".txt";
}

void HistoryWidjet2_t::Activate()
{
    mBackground.Load(kBackground);
    mBackground.x = 0.0f;
    mBackground.y = 0.0f;
    mBackground.centred = false;
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    // Without a progress record the first stage's history is shown.
    mHistoryFile = HistoryFileOf(record != nullptr ? record->stageIndex : 0);
    mPopup = std::make_unique<PagedPopup>();
    mPopup->Load(mHistoryFile, nullptr);
    mLeaving = false;
    // Must follow the load: the label and mLabelPage may still hold the last visit's page.
    UpdateNextLabel();
}

void HistoryWidjet2_t::Deactivate()
{
    mPopup.reset();
    mBackground.ReleaseImage();
}

void HistoryWidjet2_t::UpdateNextLabel()
{
    // With no pop-up the page is -1 and the label reads as "next".
    mLabelPage = mPopup != nullptr ? mPopup->GetCurrentPage() : -1;
    if (mNext == nullptr)
        return;
    const bool beforeLast = mPopup == nullptr || mPopup->IsBeforeLastPage();
    mNext->mLabel = GetText(beforeLast ? "HistoryNext" : "HistoryDone");
}

void HistoryWidjet2_t::Update()
{
    BaseDialogWidget::Update();
    if (mPopup != nullptr) {
        mPopup->Update();
        // The pages also turn by themselves as their lines run out.
        if (mPopup->GetCurrentPage() != mLabelPage)
            UpdateNextLabel();
    }
    MarkDirty();
}

void HistoryWidjet2_t::Draw(Graphics* g)
{
    g->SetColor(Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    mBackground.Draw(*g, 255.0f);
    if (mPopup != nullptr)
        mPopup->Draw(g);
}

void HistoryWidjet2_t::Next()
{
    // NextPage turns the page, and its false result asks for the map. mLeaving keeps
    // SwitchScreen's answer, so a refused switch can be asked for again by a later press.
    if (mPopup != nullptr && !mPopup->NextPage() && !mLeaving && gGameServices != nullptr)
        mLeaving = gGameServices->SwitchScreen(ScreenCode::kHistoryToMap);
    UpdateNextLabel();
}

void HistoryWidjet2_t::ButtonDepress(int id)
{
    gamesound::PlayByName("MouseDown", true);
    if (id == 1)
        Next();
}

void HistoryWidjet2_t::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}

void HistoryWidjet2_t::MouseDownCount(int x, int y, int clickCount)
{
    BaseDialogWidget::MouseDownCount(x, y, clickCount);
    // Goes straight to Next, without the sound ButtonDepress plays.
    Next();
}
