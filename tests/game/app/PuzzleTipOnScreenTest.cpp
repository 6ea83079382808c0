// A picture puzzle's tip as the player sees it: the real game over the
// program folder, headless, with a swap puzzle over the menu as the
// developer's switch shows one. The rules tip opens under the board once
// the pieces have faded in; a click on its OK takes it off the screen, and
// the pieces show, each with its part of the picture.
#include "tests/e2e/CampaignDriver.h"

#include "game/minigames/factory/MiniGameFactory.h"
#include "game/minigames/puzzles/PuzzleWidjet.h"
#include "game/ui/dialogs/TipWidget.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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

// The picture's pieces show on the screen as cut from it: once the tip is
// closed, every piece resting unturned on the board shows the picture's
// pixels of its part (a game of each of the three kinds of boards; the
// sliding puzzle's hole shows nothing), on the 3D device and on the 2D
// display alike.
void ThePiecesShowTheirParts(bool accelerated)
{
    campaign::Campaign c("Ann");
    c.mOnNewApp = [accelerated](campaign::Campaign& run) { run.mApp->RegistryWriteBoolean("Is3D", accelerated); };
    ASSERT_NO_FATAL_FAILURE(c.Start());
    ASSERT_EQ(c.mApp->Is3DAccelerated(), accelerated);
    c.mApp->mDrawEvery = 1;
    struct Host : MiniGameListener {
        void OnMiniGameWon() override {}
        void OnMiniGameFinished() override {}
    } host;
    for (const int id : {0, 2, 5}) {
        SCOPED_TRACE("mini-game " + std::to_string(id));
        MiniGame* game = MiniGameFactory::Create(id);
        auto* puzzle = dynamic_cast<PuzzleGameWidget*>(game);
        ASSERT_NE(puzzle, nullptr);
        game->listener = &host;
        c.mApp->AddDialogWidget(puzzle); // the application's from here on
        puzzle->Resize(0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight);
        c.mApp->mWidgetManager->SetFocus(puzzle);
        game->Start();
        // The rules tip opens once the pieces have faded in, beside the
        // board: the pieces look the same with it and once its OK has taken
        // it away.
        TipWidget* tip = nullptr;
        ASSERT_TRUE(c.RunUntil(
            [&] { return (tip = dynamic_cast<TipWidget*>(c.Dialog(TipWidget::kDialogId))) != nullptr; }, 10000));
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(500);
        c.NextFrame();
        const platform::HeadlessFrame withTip = c.mEnv.mHost.LastFrame();
        c.Click(tip->mOkButton);
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(TipWidget::kDialogId) == nullptr; }, 2000));
        c.MoveTo(kAwayX, kAwayY);
        c.RunFor(500);
        c.NextFrame();
        const platform::HeadlessFrame frame = c.mEnv.mHost.LastFrame();

        const PuzzleBoardBase& board = puzzle->Board();
        ASSERT_NE(board.picture, nullptr);
        const uint32_t* bits = board.picture->GetBits();
        ASSERT_NE(bits, nullptr);
        long sampled = 0, alike = 0, hidden = 0;
        for (const PuzzlePiece& piece : board.pieces) {
            if (!piece.visible || piece.hole || piece.quarters != 0 || piece.Turning() || piece.Moving())
                continue;
            // Inside the outline, every fourth pixel each way.
            for (int dy = 2; dy < piece.source.mHeight - 2; dy += 4)
                for (int dx = 2; dx < piece.source.mWidth - 2; dx += 4) {
                    const uint32_t want = bits[size_t(piece.source.mY + dy) * size_t(board.picture->GetWidth()) +
                                               size_t(piece.source.mX + dx)];
                    const uint32_t got = frame.At(static_cast<int>(piece.x) + dx, static_cast<int>(piece.y) + dy);
                    bool close = true;
                    for (int shift : {0, 8, 16})
                        close = close && std::abs(int((want >> shift) & 0xFF) - int((got >> shift) & 0xFF)) <= 24;
                    ++sampled;
                    alike += close ? 1 : 0;
                    const uint32_t underTip =
                        withTip.At(static_cast<int>(piece.x) + dx, static_cast<int>(piece.y) + dy);
                    hidden += (underTip & 0xFFFFFF) != (got & 0xFFFFFF) ? 1 : 0;
                }
        }
        ASSERT_GT(sampled, 0) << "no piece rests unturned";
        EXPECT_GE(alike * 10, sampled * 9) << "only " << alike << " of " << sampled
                                           << " sampled pixels of the pieces show the picture";
        EXPECT_EQ(hidden, 0) << "the rules tip lay over " << hidden << " sampled pixels of the pieces";
        game->Stop();
        c.mApp->KillDialog(puzzle->mId);
        c.RunFor(500);
    }
}

TEST(PuzzleTipOnScreen, ThePiecesShowTheirPartsOfThePicture)
{
    for (const bool accelerated : {false, true}) {
        SCOPED_TRACE(accelerated ? "3D" : "2D");
        ThePiecesShowTheirParts(accelerated);
    }
}

} // namespace

} // namespace puzzletiponscreentest
