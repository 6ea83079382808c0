#include "game/minigames/jewels/JewelsWidget.h"

#include "core/CRandom.h"
#include "framework/app/KorvoAppBase.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/SceneEffects.h"
#include "game/minigames/jewels/JewelsXml.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "platform/system/DebugOutput.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kBurstOffset = 130;
constexpr int kBurstJitter = 25;
constexpr const char* kBursts[4] = {"particles/blinks.ini", "particles/blinksred.ini", "particles/blinksgreen.ini",
                                    "particles/blinksblue.ini"};

void PlayWave(const char* name) { gamesound::PlayByName(name, true); }

void CloseTip()
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
}

} // namespace

JewelsWidget::JewelsWidget(const std::string& boardFile) : MiniGameDialog(kDialogId)
{
    Resize(0, 0, kScreenWidth, kScreenHeight);
    effects.mOwning = true;
    if (!ui.Load(kUiFile, this))
        Say(std::string(kUiFile) + " cannot be read; the board stands at the screen's centre");
    if (const Korvo::Point* puzzle = ui.GetPoint("Puzzle")) {
        board.centreX = puzzle->mX;
        board.centreY = puzzle->mY;
    }
    JewelsXmlBoard description;
    std::string error;
    mHasBoard = JewelsXml::Read(boardFile, description, error);
    if (!mHasBoard) {
        mProblem = error;
        Say(error + "; no jewel game");
        return;
    }
    board.Build(description);
    board.listener = this;
}

JewelsWidget::~JewelsWidget()
{
    // No effect that is still torn down may call back into the widget.
    effects.DetachListeners();
    effects.Clear();
    board.listener = nullptr;
}

void JewelsWidget::Say(const std::string& what) { platform::OutputDebugText("JewelsWidget: " + what + "\r\n"); }

void JewelsWidget::Activate() { LoadPictures(); }

void JewelsWidget::Deactivate() { CloseTip(); }

void JewelsWidget::ReleasePictures()
{
    board.ReleasePictures();
    mPicturesLoaded = false;
}

void JewelsWidget::LoadPictures()
{
    if (!mHasBoard)
        return;
    std::string missing;
    mPicturesLoaded = board.LoadPictures(kPictureFolder, missing);
    if (!mPicturesLoaded) {
        mProblem = "the picture " + missing + " cannot be loaded";
        Say(mProblem + "; no jewel game");
        return;
    }
    amuletImage.Load(std::string(kPictureFolder) + "amulet");
    strokesImage.Load(std::string(kPictureFolder) + "strokes");
    // The amulet and its strokes show first in the middle of play, as the
    // tree is completed: made ready to draw here, as the game is made, not
    // in the frame that first shows them.
    effects::PrepareForDrawing(amuletImage.Get());
    effects::PrepareForDrawing(strokesImage.Get());
}

void JewelsWidget::Update()
{
    board.Update();
    if (!tipShown) {
        tipShown = true;
        const Korvo::Point at = RulesTipPlace();
        ShowTip(this, kTipId, at.mX, at.mY, false, false);
    }
    effects.Update();
    if (board.complete && effects.IsEmpty() && !finishReported) {
        finishReported = true;
        if (listener != nullptr)
            listener->OnMiniGameFinished();
    }
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
}

Korvo::Point JewelsWidget::RulesTipPlace() const
{
    // The board stands about the amulet once its pictures are laid out.
    if (board.width <= 0 || board.height <= 0)
        return Korvo::Point(kScreenWidth / 2, kScreenHeight / 2);
    return TipUnder(Korvo::Rect(board.centreX - board.width / 2, board.centreY - board.height / 2, board.width,
                                board.height));
}

// Between the player's moves the stones lie still: only the fades and the
// completion's effects move.
bool JewelsWidget::Moving() const { return !effects.IsEmpty() || board.Fading(); }

void JewelsWidget::UpdateF(float step) { effects.UpdateF(step); }

void JewelsWidget::Draw(Korvo::Graphics* g)
{
    if (g == nullptr)
        return;
    board.Draw(*g);
    effects.Draw(g);
}

void JewelsWidget::MouseDownCount(int x, int y, int) { board.Pick(x, y); }

void JewelsWidget::MouseUpCount(int, int, int clickCount)
{
    // The release of a double click leaves the stone where it was dragged;
    // the next single release drops it.
    if (clickCount == 1)
        board.Drop();
}

void JewelsWidget::MouseDrag(int x, int y) { board.Drag(x, y); }

void JewelsWidget::Skip()
{
    skipped = 1;
    CloseTip();
    // A board already complete runs its completion once only.
    if (!board.complete)
        board.PlaceAll();
}

void JewelsWidget::OnPartSelected() { PlayWave("jewelselect"); }

void JewelsWidget::OnPartPlaced() { PlayWave("jewelright"); }

void JewelsWidget::OnPartReturned() { PlayWave("puzzlemove"); }

void JewelsWidget::OnTreeCompleted()
{
    PlayWave("jewelcomplete");
    const int cx = board.centreX;
    const int cy = board.centreY;
    const int offsets[4][2] = {
        {-kBurstOffset, -kBurstOffset}, {kBurstOffset, -kBurstOffset}, {-kBurstOffset, kBurstOffset}, {kBurstOffset, kBurstOffset}};
    for (int k = 0; k < 4; ++k) {
        const int dx = Korvo::RandomInRange(-kBurstJitter, kBurstJitter);
        const int dy = Korvo::RandomInRange(-kBurstJitter, kBurstJitter);
        const float x = static_cast<float>(cx + offsets[k][0] + dx);
        const float y = static_cast<float>(cy + offsets[k][1] + dy);
        effects.Add(new EffectParticle(x, y, kBursts[(2 * k + 1) % 4]), 100 + Korvo::RandomInRange(0, 100));
        effects.Add(new EffectParticle(x, y, kBursts[(2 * k + 2) % 4]), 200 + Korvo::RandomInRange(0, 200));
    }
    // The strokes fade without growing; the amulet waits, then shows and
    // grows as it fades.
    auto* strokes = new EffectGo(strokesImage.Get(), static_cast<float>(cx), static_cast<float>(cy), 50, nullptr, 100);
    strokes->SetLeave(1.0f, 100);
    effects.Add(strokes);
    auto* amulet = new EffectGo(amuletImage.Get(), static_cast<float>(cx), static_cast<float>(cy), 50, this, 400);
    amulet->mTag = kAmuletTag;
    amulet->SetNotifyTick(kWinDelayTicks);
    amulet->SetLeave(1.8f, 400);
    effects.Add(amulet);
}

void JewelsWidget::OnEffectGoCount(EffectGo* effect)
{
    if (effect == nullptr || effect->mTag != kAmuletTag)
        return;
    board.FadeOut();
    if (listener != nullptr && !skipped)
        listener->OnMiniGameWon();
}

void JewelsWidget::DialogButtonDepress(int, int) { CloseTip(); }
