// A picture puzzle's tip as the player sees it: the real game over the
// program folder, headless, with a swap puzzle over the menu as the
// developer's switch shows one. The rules tip opens over the pieces once
// they have faded in; a click on its OK takes it off the screen, and the
// pieces show where it stood.
#include "tests/e2e/CampaignDriver.h"

#include "game/minigames/factory/MiniGameFactory.h"
#include "game/minigames/puzzles/PuzzleWidjet.h"
#include "game/ui/dialogs/TipWidget.h"

#include <gtest/gtest.h>

// Apart from the helpers of the other test files built beside this one.
namespace puzzletiponscreentest {

namespace {

// Where the pointer waits: over nothing that lights up under it.
constexpr int kAwayX = 1000, kAwayY = 20;

// The share of the pixels inside the box that differ between two frames.
double ChangedShare(const platform::HeadlessFrame& a, const platform::HeadlessFrame& b, const Korvo::Rect& box)
{
    int changed = 0;
    for (int y = box.mY; y < box.mY + box.mHeight; ++y)
        for (int x = box.mX; x < box.mX + box.mWidth; ++x)
            changed += (a.At(x, y) & 0xFFFFFF) != (b.At(x, y) & 0xFFFFFF);
    return static_cast<double>(changed) / (box.mWidth * box.mHeight);
}

TEST(PuzzleTipOnScreen, TheRulesTipLeavesTheScreenWithItsOk)
{
    campaign::Campaign c("Ann");
    ASSERT_NO_FATAL_FAILURE(c.Start());
    c.mApp->mDrawEvery = 1;
    struct Host : MiniGameListener {
        void OnMiniGameWon() override {}
        void OnMiniGameFinished() override {}
    } host;
    MiniGame* game = MiniGameFactory::Create(0);
    auto* dialog = dynamic_cast<Korvo::Dialog*>(game);
    ASSERT_NE(dialog, nullptr);
    game->listener = &host;
    c.mApp->AddDialogWidget(dialog); // the application's from here on
    dialog->Resize(0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight);
    c.mApp->mWidgetManager->SetFocus(dialog);
    game->Start();
    TipWidget* tip = nullptr;
    ASSERT_TRUE(c.RunUntil(
        [&] { return (tip = dynamic_cast<TipWidget*>(c.Dialog(TipWidget::kDialogId))) != nullptr; }, 10000))
        << "the rules tip opens once the pieces have faded in";
    EXPECT_EQ(tip->GetTipId(), PuzzleWidjet_t::kTipRules);
    ASSERT_NE(tip->mOkButton, nullptr);
    const Korvo::Rect box(tip->mX, tip->mY, tip->mWidth, tip->mHeight);
    c.MoveTo(kAwayX, kAwayY);
    c.RunFor(500);
    c.NextFrame();
    const platform::HeadlessFrame withTip = c.mEnv.mHost.LastFrame();

    c.Click(tip->mOkButton);
    EXPECT_TRUE(c.RunUntil([&] { return c.Dialog(TipWidget::kDialogId) == nullptr; }, 2000))
        << "the tip is still open after its OK";
    c.MoveTo(kAwayX, kAwayY);
    c.RunFor(500);
    c.NextFrame();
    const platform::HeadlessFrame after = c.mEnv.mHost.LastFrame();
    EXPECT_GT(ChangedShare(withTip, after, box), 0.5) << "the tip's box still shows on the screen";
    game->Stop();
}

} // namespace

} // namespace puzzletiponscreentest
