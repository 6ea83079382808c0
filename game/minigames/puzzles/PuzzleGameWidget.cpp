/*
 * Runs one picture puzzle around its board: the mouse reaches the board only while the game plays,
 * and the board answers through its listener calls with sounds, tips and the finish. Update
 * carries the sequence from play through the particle scene and the closing fade to the report
 * that the game has finished. mState stays kPlaying while the scene runs, so the board's kSolved
 * state and mScene tell the finish apart from play. SetPuzzle relies on the origin the constructor
 * reads from the layout. Stirring, taken before and after each step, tells the host how much to
 * redraw.
 */
#include "game/minigames/puzzles/PuzzleGameWidget.h"

#include "audio/SoundLib.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/Widget.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDImage.h"

using namespace Korvo;

namespace {

// An alpha of 255 falls to 0 in 100 updates at this step (100 x 2.55), as long as the board's own
// closing fade.
constexpr float kImageFadeStep = 2.55f;

void SetShown(Widget* widget, bool shown)
{
    if (widget != nullptr)
        widget->SetVisible(shown);
}

} // namespace

PuzzleGameWidget::PuzzleGameWidget(std::unique_ptr<PuzzleBoardBase> board)
    : MiniGameDialog(kDialogId), mBoard(std::move(board))
{
    mIsModal = true;
    Resize(0, 0, kScreenWidth, kScreenHeight);
    mBoard->listener = this;
    mUI.Load(kUiFile, this);
    mDone = mUI.GetWidget("Done");
    mSkip = mUI.GetWidget("Skip");
    SetShown(mSkip, true);
    SetShown(mDone, false);
    if (const Point* at = mUI.GetPoint("Puzzle")) {
        mBoard->originX = at->mX;
        mBoard->originY = at->mY;
    }
    if (const Point* at = mUI.GetPoint("Preview")) {
        mPreview.x = static_cast<float>(at->mX);
        mPreview.y = static_cast<float>(at->mY);
    }
}

// mPicture is declared after mBoard, so member destruction alone would free the picture before the
// board.
PuzzleGameWidget::~PuzzleGameWidget()
{
    // The pieces' images go with the board, before the picture they were cut from.
    mBoard.reset();
}

void PuzzleGameWidget::SetPuzzle(const PuzzleInfo& info)
{
    mInfo = info;
    mPicture.reset();
    // mPictureShown is the picture that is cut and drawn; mPicture owns it only when the game read
    // the file itself. A kept image belongs to its keeper and must not be freed here. When neither
    // source gives a picture, null reaches Build and the pieces are plain.
    mPictureShown = nullptr;
    if (!info.postCard.empty()) {
        mPictureShown = effects::FindKeptImage(info.postCard);
        if (mPictureShown == nullptr && gKorvoAppBase != nullptr) {
            mPicture.reset(gKorvoAppBase->GetImage(info.postCard, true));
            mPictureShown = mPicture.get();
        }
    }
    mBoard->shadowImage = GetImageById(IMAGE_PUZZLE_SHADOW);
    if (!info.postCard.empty()) {
        if (MemoryImage* kept = effects::FindKeptImage(info.PreviewName()))
            mPreview.SetImage(kept);
        else
            mPreview.Load(info.PreviewName());
    }
    mBoard->Build(mPictureShown, info.rows, info.cols, info.rotate, true);
    mComplete.SetImage(mPictureShown);
    // The whole picture lies exactly on the board's origin, so it takes the place of the pieces
    // without a jump once the puzzle is solved.
    mComplete.x = static_cast<float>(mBoard->originX);
    mComplete.y = static_cast<float>(mBoard->originY);
    mPostcardShadow = GetImageById(IMAGE_POSTCARD_SHADOW);
    mShadow.SetImage(mPostcardShadow);
    mShadow.x = mComplete.x + 10.0f;
    mShadow.y = mComplete.y + 10.0f;
    mShadow.alpha = mShadow.target = 255.0f;
}

void PuzzleGameWidget::KeepFiles(const PuzzleInfo& info)
{
    effects::KeepParticleFile(kUiFile);
    effects::KeepParticleFile(kFinishEffect);
    if (!info.postCard.empty()) {
        effects::KeepImageFile(info.postCard);
        effects::KeepImageFile(info.PreviewName());
    }
}

void PuzzleGameWidget::LetGoFiles(const PuzzleInfo& info)
{
    if (info.postCard.empty())
        return;
    effects::LetGoKeptImage(info.postCard);
    effects::LetGoKeptImage(info.PreviewName());
}

void PuzzleGameWidget::Activate()
{
    // The finish's burst starts in the middle of play: read it now.
    effects::KeepParticleFile(kFinishEffect);
    mMoved = false;
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->SetCursorImage(0, GetImageById(IMAGE_CUSTOM_POINTER));
    Sound::PlayMusic(gamesound::kPuzzleMusic, 2000, 1000);
    mBoard->SetAlphaFade(0.0f, 255.0f, 50);
    mPreview.alpha = 0.0f;
    mPreview.target = 255.0f;
    // 255 / 5.1 = 50 updates, so the preview and the board fade in together.
    mPreview.step = 5.1f;
    for (AlphaStaticImage* image : {&mComplete, &mShadow})
        image->alpha = image->target = 255.0f;
}

void PuzzleGameWidget::Deactivate()
{
    CloseGameTip();
    // Whatever points at the picture lets go of it before mPicture is reset, since the picture may
    // be the widget's own.
    mComplete.ReleaseImage();
    mBoard->picture = nullptr;
    mPicture.reset();
    mPictureShown = nullptr;
    mShadow.ReleaseImage();
    mPostcardShadow = nullptr;
}

void PuzzleGameWidget::ShowGameTip(int tipId, int x, int y, bool force, bool withArrow)
{
    ShowTip(this, tipId, x, y, force, withArrow);
}

Korvo::Point PuzzleGameWidget::TipUnderBoard() const
{
    return TipUnder(Korvo::Rect(mBoard->originX, mBoard->originY, mBoard->cols * mBoard->pieceWidth,
                                mBoard->rows * mBoard->pieceHeight));
}

void PuzzleGameWidget::CloseGameTip()
{
    if (gGameServices != nullptr)
        gGameServices->CloseTipWindow(false);
}

void PuzzleGameWidget::PlayGameSound(const char* name)
{
    gamesound::PlayByName(name);
}

void PuzzleGameWidget::ReportWon()
{
    // Completion itself, progress calls from 70 % on and the call for an empty scene can all lead
    // here. The flag lets one report through; a skipped game gives none.
    if (mWonReported || skipped)
        return;
    mWonReported = true;
    if (listener != nullptr)
        listener->OnMiniGameWon();
}

void PuzzleGameWidget::Update()
{
    // Taken before anything moves: a piece that comes to rest in this update no longer counts as
    // moving afterwards, yet its area must be drawn again.
    const Stir before = Stirring();
    MiniGameDialog::Update();
    if (mState == kFinished)
        return;
    mBoard->Update();
    mPreview.Update();
    mShadow.Update();
    const bool completeDone = mComplete.Update();
    if (!mRulesTipShown && mBoard->alpha == 255.0f) {
        mRulesTipShown = true;
        const Korvo::Point at = TipUnderBoard();
        ShowGameTip(RulesTip(), at.mX, at.mY, true, false);
    }
    // The count grows from update to update and no move here sets it back, so the equality shows
    // the reminder once. With a preview of 200 x 150 pixels at (40, 60) the tip goes to (140,
    // 210), the middle of the lower edge; without an image it goes to the preview's corner.
    if (++mIdle == kIdleTipTicks && mBoard->state != PuzzleBoardBase::kSolved) {
        const int width = mPreview.image.Get() != nullptr ? mPreview.image.Get()->GetWidth() : 0;
        const int height = mPreview.image.Get() != nullptr ? mPreview.image.Get()->GetHeight() : 0;
        ShowGameTip(kTipCompletePicture, static_cast<int>(mPreview.x) + width / 2, static_cast<int>(mPreview.y) + height,
                    true, true);
    }
    if (mScene != nullptr) {
        mScene->Update();
        if (mScene->IsFinished()) {
            mScene.reset();
            // completeDone was read before this fade began. The else below leaves the test for the
            // closing's end to the next update, so an old result cannot end it at once.
            mState = kClosing;
            mBoard->SetAlphaFade(255.0f, 0.0f, 100);
            for (AlphaStaticImage* image : {&mPreview, &mComplete, &mShadow}) {
                image->alpha = 255.0f;
                image->target = 0.0f;
                image->step = -kImageFadeStep;
            }
        }
    } else if (mState == kClosing && completeDone) {
        mState = kFinished;
        if (listener != nullptr)
            listener->OnMiniGameFinished();
        return;
    }
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
    // When UpdateF was called above, it noted only its own shorter span; this note replaces that
    // with the whole update.
    NoteStir(before);
}

PuzzleGameWidget::Stir PuzzleGameWidget::Stirring() const
{
    Stir s;
    s.board = mBoard->Moving();
    s.rest = mState != kPlaying || mScene != nullptr || mBoard->state == PuzzleBoardBase::kSolved ||
             mPreview.Fading() || mComplete.Fading() || mShadow.Fading();
    return s;
}

void PuzzleGameWidget::NoteStir(const Stir& before)
{
    const Stir now = Stirring();
    mStirred.board = before.board || now.board;
    mStirred.rest = before.rest || now.rest;
    mStirNoted = true;
}

// While only the pieces move, what changed lies within the board's box:
// the host draws that again instead of the whole screen. The first
// picture, the fades of the pictures, the finish and the closing are drawn
// whole.
bool PuzzleGameWidget::ChangedAreas(std::vector<Korvo::Rect>& areas) const
{
    // False asks for the whole screen, also before a first step has been noted. True with no area
    // added means that neither the board nor the pictures moved.
    if (!mStirNoted || mStirred.rest || mState != kPlaying)
        return false;
    if (mStirred.board)
        areas.push_back(mBoard->DrawnBounds());
    return true;
}

// The pieces rest between the player's moves: the board's moves, turns,
// pulse and fade, the pictures' fades and the closing scene move.
bool PuzzleGameWidget::Moving() const
{
    if (mState == kFinished)
        return false;
    if (mState == kClosing || mScene != nullptr || mBoard->Moving())
        return true;
    return mPreview.Fading() || mComplete.Fading() || mShadow.Fading();
}

void PuzzleGameWidget::UpdateF(float step)
{
    const Stir before = Stirring();
    MiniGameDialog::UpdateF(step);
    if (mState != kPlaying)
        return;
    mBoard->UpdateF(step);
    if (mScene != nullptr)
        mScene->UpdateF(step);
    NoteStir(before);
}

void PuzzleGameWidget::Draw(Graphics* g)
{
    if (mState == kFinished)
        return;
    // The colour the pictures fade with stays here, away from the buttons.
    g->PushState();
    DrawGame(g);
    g->PopState();
}

void PuzzleGameWidget::DrawGame(Graphics* g)
{
    // The shadow goes under the finished picture and the particles over everything, so the order
    // of these calls matters.
    if (mBoard->state == PuzzleBoardBase::kSolved) {
        mShadow.Draw(*g, 255.0f);
        if (mComplete.image.Get() != nullptr) {
            mComplete.Draw(*g, 255.0f);
        } else {
            // No picture: the plain pieces stand for it.
            mBoard->alpha = mComplete.alpha;
            mBoard->Draw(g);
        }
        mPreview.Draw(*g, 255.0f);
        if (mScene != nullptr)
            mScene->Draw(g);
        return;
    }
    mBoard->Draw(g);
    mPreview.Draw(*g, 255.0f);
}

void PuzzleGameWidget::MouseMove(int x, int y)
{
    if (mState == kPlaying)
        mBoard->Hover(x, y);
}

void PuzzleGameWidget::MouseDownCount(int x, int y, int clickCount)
{
    if (mState == kPlaying)
        mBoard->MouseDown(x, y, clickCount);
}

void PuzzleGameWidget::MouseUpCount(int, int, int clickCount)
{
    if (mState == kPlaying && clickCount == 1)
        mBoard->ReleaseLeft();
}

void PuzzleGameWidget::MouseDrag(int x, int y)
{
    if (mState == kPlaying)
        mBoard->Drag(x, y);
}

void PuzzleGameWidget::Skip()
{
    // Set before the board is put together, so that a completion that follows finds it in
    // ReportWon. It is set on a solved board too: a win not yet reported then stays unreported.
    skipped = 1;
    if (mState != kPlaying || mBoard->state == PuzzleBoardBase::kSolved)
        return;
    mBoard->Skip();
}

void PuzzleGameWidget::ButtonDepress(int id)
{
    PlayGameSound("MouseDown");
    if (id == 1 || id == 2) {
        mResult = id;
        if (mDialogListener != nullptr)
            mDialogListener->DialogButtonDepress(mId, id);
    } else if (id == 3 && mState == kPlaying && mBoard->state == PuzzleBoardBase::kIdle) {
        // A new shuffle waits for an idle board, so it cannot catch pieces in the middle of a move
        // or scramble a solved picture.
        mBoard->Layout(true);
    }
}

void PuzzleGameWidget::DialogButtonDepress(int dialogId, int buttonId)
{
    if (dialogId == TipWidget::kDialogId && buttonId != -1)
        CloseGameTip();
}

void PuzzleGameWidget::OnPieceMoved()
{
    CloseGameTip();
    mMoved = true;
    PlayGameSound("puzzlemove");
}

void PuzzleGameWidget::OnPieceSelected()
{
    PlayGameSound("puzzleselect");
}

void PuzzleGameWidget::OnPuzzleCompleted()
{
    SetShown(mSkip, false);
    SetShown(mDone, true);
    // From here the scene leads: its progress calls report the win, and its end, seen in Update,
    // starts the closing.
    mScene = std::make_unique<EffectScene>();
    mScene->LoadFromFile(kFinishEffect);
    mScene->SetListener(this);
    mScene->StartAt(kScreenWidth * 0.5f, kScreenHeight * 0.5f);
    PlayGameSound("puzzlecomplete");
    if (WinsAtCompletion())
        ReportWon();
    // Without its particles the picture still counts as won.
    if (mScene->EmitterCount() == 0)
        OnParticleProgress(0, 1.0f);
}

void PuzzleGameWidget::OnParticleProgress(int, float fraction)
{
    if (fraction >= 0.7f)
        ReportWon();
}
