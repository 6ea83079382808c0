#include "game/screens/GameOverWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/TextTable.h"

#include <utility>

using namespace Korvo;

GameOverWidget::GameOverWidget(std::function<bool()> scoreEntered, StoryPagerFactory makePager)
    : BaseDialogWidget(kDialogId, true), mScoreEntered(std::move(scoreEntered)), mMakePager(std::move(makePager))
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_MARK_DIRTY;
    mUI.Load(kUiFile, this);
    mDone = dynamic_cast<ButtonWidget*>(mUI.GetWidget("Done"));
    UpdateDoneLabel();
}

GameOverWidget::~GameOverWidget() = default;

void GameOverWidget::Activate()
{
    mPager = mMakePager();
    mPager->Load(kStoryFile, nullptr);
    mLeaving = false;
    UpdateDoneLabel();
}

void GameOverWidget::Deactivate() { mPager.reset(); }

void GameOverWidget::UpdateDoneLabel()
{
    if (mDone == nullptr)
        return;
    const bool beforeLast = mPager == nullptr || IsBeforeLastPage(*mPager);
    mDone->mLabel = GetText(beforeLast ? "HelpNext" : "HelpDone");
}

void GameOverWidget::Update()
{
    BaseDialogWidget::Update();
    if (mPager != nullptr)
        mPager->Update();
    MarkDirty();
}

void GameOverWidget::Draw(Graphics* g)
{
    // The pages' pictures are the screen's background.
    if (mPager != nullptr)
        mPager->Draw(g);
}

void GameOverWidget::Press()
{
    if (mPager != nullptr) {
        if (!mPager->IsPageDone()) {
            mPager->SkipText();
        } else if (!mPager->NextPage() && !mLeaving && gGameServices != nullptr) {
            const bool entered = mScoreEntered && mScoreEntered();
            mLeaving = gGameServices->SwitchScreen(entered ? kToHighScoresCode : kToMainMenuCode);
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
