#include "game/screens/GameOverWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/TextTable.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/Graphics.h"

#include <memory>
#include <utility>

using namespace Korvo;

GameOverWidget::GameOverWidget(std::function<bool()> scoreEntered)
    : BaseDialogWidget(kDialogId, true), mScoreEntered(std::move(scoreEntered))
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    mUI.Load(kUiFile, this);
    mDone = dynamic_cast<ButtonWidget*>(mUI.GetWidget("Done"));
    UpdateDoneLabel();
}

GameOverWidget::~GameOverWidget() = default;

void GameOverWidget::Activate()
{
    mPopup = std::make_unique<PagedPopup>();
    mPopup->Load(kStoryFile, nullptr);
    mLeaving = false;
    UpdateDoneLabel();
    // The board's music has faded out with the last level: the story ends
    // to the game's own tune, which the high scores and the menu after the
    // pages go on with.
    gamesound::PlayMenuMusic();
}

void GameOverWidget::Deactivate() { mPopup.reset(); }

void GameOverWidget::UpdateDoneLabel()
{
    mLabelPage = mPopup != nullptr ? mPopup->GetCurrentPage() : -1;
    if (mDone == nullptr)
        return;
    const bool beforeLast = mPopup == nullptr || mPopup->IsBeforeLastPage();
    mDone->mLabel = GetText(beforeLast ? "HelpNext" : "HelpDone");
}

void GameOverWidget::Update()
{
    BaseDialogWidget::Update();
    if (mPopup != nullptr) {
        mPopup->Update();
        // The pages also turn by themselves as their lines run out: the
        // button says "done" as soon as the last page shows.
        if (mPopup->GetCurrentPage() != mLabelPage)
            UpdateDoneLabel();
    }
    MarkDirty();
}

void GameOverWidget::Draw(Graphics* g)
{
    // The pages' pictures are the screen's background. Once the story is
    // over the last page's pictures stay, without a bubble, until the player
    // leaves.
    g->SetColor(Color(0, 0, 0, 255));
    g->FillRect(0, 0, mWidth, mHeight);
    if (mPopup == nullptr)
        return;
    if (mPopup->IsFinished() && mPopup->GetPageCount() > 0) {
        for (const auto& picture : mPopup->Pages().back().pictures)
            picture->Draw(*g, 255.0f);
        return;
    }
    mPopup->Draw(g);
}

void GameOverWidget::Press()
{
    if (mPopup != nullptr) {
        if (!mPopup->IsPageDone()) {
            mPopup->SkipText();
        } else if (!mPopup->NextPage() && !mLeaving && gGameServices != nullptr) {
            const bool entered = mScoreEntered && mScoreEntered();
            mLeaving = gGameServices->SwitchScreen(entered ? ScreenCode::kGameOverToHighScores
                                                           : ScreenCode::kGameOverToMainMenu);
        }
    }
    UpdateDoneLabel();
}

void GameOverWidget::ButtonDepress(int id)
{
    gamesound::PlayByName("MouseDown", true);
    if (id == 1)
        Press();
}

void GameOverWidget::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}

void GameOverWidget::MouseDownCount(int x, int y, int clickCount)
{
    BaseDialogWidget::MouseDownCount(x, y, clickCount);
    ButtonDepress(1);
}

void GameOverWidget::KeyUp(int key)
{
    BaseDialogWidget::KeyUp(key);
    if (key == 27)
        ButtonDepress(1);
}
