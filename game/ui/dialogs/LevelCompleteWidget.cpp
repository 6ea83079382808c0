#include "game/ui/dialogs/LevelCompleteWidget.h"

#include "core/StringUtil.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/base/GameSound.h"
#include "game/base/ScoreSum.h"
#include "game/base/TextTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/effects/EffectScene.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ProgressRecord.h"
#include "game/ui/dialogs/ButtonColumn.h"
#include "graphics/Graphics.h"

#include <cmath>

using namespace Korvo;

namespace {

constexpr const char* kValueNames[TallyReveal::kSteps] = {"ScoreLblValue", "TimeLblValue", "PearlsLblValue",
                                                          "TotalScoreLblValue", "GameScoreLblValue"};
constexpr const char* kCaptionNames[] = {"ScoreLbl", "TimeLbl", "PearlsLbl", "TotalScoreLbl", "GameScoreLbl",
                                         "LevelLbl"};

int CurrentTotalScore()
{
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    return record != nullptr ? record->totalScore : 0;
}

} // namespace

LevelCompleteWidget_t::LevelCompleteWidget_t(const std::string& uiFileName, const LevelTally& tally,
                                             RevealProgressSource* progress)
    : FlyWidget_t(uiFileName, kDialogId, true), mTally(tally), mProgress(progress != nullptr ? progress : this),
      mReveal(*mProgress, tally.timeBonus, [this](int step) {
          if (HyperlinkWidget* label = mValueLabels[static_cast<size_t>(step)])
              label->SetVisible(true);
      },
              [this](int points) { AddTimeBonus(points); })
{
    mEffects.mOwning = true;
    for (int i = 0; i < TallyReveal::kSteps; ++i) {
        mValueLabels[static_cast<size_t>(i)] = dynamic_cast<HyperlinkWidget*>(mUI->GetWidget(kValueNames[i]));
        mFadedLabels[static_cast<size_t>(i)] = mValueLabels[static_cast<size_t>(i)];
    }
    for (size_t i = 0; i < std::size(kCaptionNames); ++i)
        mFadedLabels[TallyReveal::kSteps + i] = dynamic_cast<HyperlinkWidget*>(mUI->GetWidget(kCaptionNames[i]));
    mOk = dynamic_cast<ButtonWidget*>(mUI->GetWidget("Ok"));
    // Escape leads on as the one button does.
    mEscapeId = 0;
    mEnterId = 0;
    // The captions go down their column and the values down theirs, each
    // spread evenly from its top and centred across its width.
    const auto captions = mFadedLabels.begin() + TallyReveal::kSteps;
    ArrangeColumn("ButtonsXY", "ButtonsWH", {captions, captions + TallyReveal::kSteps});
    ArrangeColumn("Buttons2XY", "Buttons2WH", {mValueLabels.begin(), mValueLabels.end()});

    auto setText = [this](int step, const std::u16string& text) {
        if (HyperlinkWidget* label = mValueLabels[static_cast<size_t>(step)])
            label->mLabel = text;
    };
    setText(0, FormatWithCommas(tally.levelScore));
    setText(1, FormatWithCommas(tally.timeBonus));
    setText(2, FormatWithCommas(tally.jewelsFound) + u"/" + FormatWithCommas(tally.jewelsTotal));
    setText(3, FormatWithCommas(AddScores(tally.levelScore, tally.timeBonus)));
    setText(4, FormatWithCommas(AddScores(CurrentTotalScore(), tally.timeBonus)));
    for (HyperlinkWidget* label : mValueLabels)
        if (label != nullptr)
            label->SetVisible(false);
    if (HyperlinkWidget* caption = mFadedLabels[TallyReveal::kSteps + 4])
        mGameScoreCaption = caption->mLabel;

    // The heroine as the player dressed her, standing in her place in the
    // box: with "GirlSize", scaled down to fit the area it gives from
    // "GirlPos", for she is drawn for the clothes screen's full height.
    if (const ProgressRecord* record = ProfileManager::Instance().GetProgress())
        mDoll.Dress(gClothesCatalog, record->ownedClothes, record->ownedClothes.size());
    else
        mDoll.Dress(gClothesCatalog, {}, 0);
    if (const Point* at = mUI->GetPoint("GirlPos")) {
        if (const Point* size = mUI->GetPoint("GirlSize")) {
            mDoll.FitInto(Rect(at->mX, at->mY, size->mX, size->mY));
        } else {
            mDoll.x = at->mX;
            mDoll.y = at->mY;
        }
    }
    // Her wings beat behind her while the tally counts.
    mDoll.AddWings();
}

LevelCompleteWidget_t::~LevelCompleteWidget_t()
{
    // However the dialog goes, the bonus the tally showed is the player's.
    mReveal.Close();
}

void LevelCompleteWidget_t::ArrangeColumn(const char* place, const char* size,
                                          const std::vector<HyperlinkWidget*>& labels)
{
    const Point* at = mUI->GetPoint(place);
    const Point* extent = mUI->GetPoint(size);
    if (at == nullptr || extent == nullptr)
        return;
    ButtonColumn column(at->mX, at->mY, extent->mX, extent->mY);
    for (HyperlinkWidget* label : labels)
        column.Add(label);
    column.Arrange(true, true, true, true);
}

void LevelCompleteWidget_t::SetGameFinished(bool finished)
{
    mGameFinished = finished;
    if (HyperlinkWidget* caption = mFadedLabels[TallyReveal::kSteps + 4])
        caption->mLabel = finished ? GetText("LevelCompleteFinalScore") : mGameScoreCaption;
}

void LevelCompleteWidget_t::AddTimeBonus(int points)
{
    ProfileManager& profiles = ProfileManager::Instance();
    if (profiles.GetProgress() == nullptr)
        return;
    profiles.AddTotalScore(points);
    profiles.SaveCurrentUser();
}

void LevelCompleteWidget_t::StartRevealEffect(int step, ParticleSystemListener& listener)
{
    HyperlinkWidget* label = mValueLabels[static_cast<size_t>(step)];
    auto* scene = new EffectScene();
    scene->LoadFromFile(kEffectFile);
    if (scene->EmitterCount() > 0 && label != nullptr) {
        Emitter* emitter = scene->GetEmitter(0);
        emitter->CurveOf(Emitter::kWidth).AddPoint(0.0f, static_cast<float>(label->mWidth), true);
        emitter->CurveOf(Emitter::kHeight).AddPoint(0.0f, static_cast<float>(label->mHeight), true);
    }
    float cx = static_cast<float>(mWidth) / 2.0f;
    float cy = static_cast<float>(mHeight) / 2.0f;
    if (label != nullptr) {
        cx = static_cast<float>(label->mX + label->mWidth / 2);
        cy = static_cast<float>(label->mY + label->mHeight / 2);
    }
    scene->StartAt(cx, cy);
    scene->SetListener(&listener);
    if (scene->EmitterCount() == 0) {
        // Without its burst the number still has to appear and the next one
        // to follow.
        delete scene;
        listener.OnParticleProgress(0, 1.0f);
        return;
    }
    mEffects.Add(scene);
    gamesound::PlayByName("scorecomplete");
}

void LevelCompleteWidget_t::BeginFadeOut()
{
    mFadeTarget = 0.0f;
    mFadeStep = -kFadeStep;
}

void LevelCompleteWidget_t::Update()
{
    FlyWidget_t::Update();
    mDoll.Update();
    if (mFade != mFadeTarget) {
        mFade += mFadeStep;
        if ((mFadeStep > 0.0f && mFade >= mFadeTarget) || (mFadeStep < 0.0f && mFade <= mFadeTarget))
            mFade = mFadeTarget;
    }
    if (mState == kShown) {
        if (Closing() && mFade == 0.0f) {
            mReveal.Close();
            mPressedId = 1;
            mState = kFlyingOut;
        } else if (mStartMarker == 5) {
            mStartMarker = 0;
            mReveal.Start();
        }
    }
    mEffects.Update();
    if (!AppDrivesFractionalUpdates())
        MarkMovingAreas();
}

void LevelCompleteWidget_t::UpdateF(float step)
{
    FlyWidget_t::UpdateF(step);
    mEffects.UpdateF(step);
    mDoll.UpdateF(step);
    if (AppDrivesFractionalUpdates())
        MarkMovingAreas();
}

bool LevelCompleteWidget_t::StillInPlace() const
{
    return mState == kShown && mFade == 255.0f && mFadeTarget == 255.0f;
}

void LevelCompleteWidget_t::MarkMovingAreas()
{
    std::vector<Rect> changed;
    mDollMoves.Look(mDoll, changed);
    const Rect bursts = ShownParticleBounds(mEffects);
    if (bursts != mBurstsShown || bursts.mWidth > 0)
        changed.push_back(mBurstsShown.Bounding(bursts));
    mBurstsShown = bursts;
    if (mDrawnSinceMarked) {
        mReachesPastBox = false;
        mDrawnSinceMarked = false;
    }
    if (!StillInPlace() || !mDoll.Effects().IsEmpty()) {
        MarkDirty();
        return;
    }
    // The boxes measured for her wings and the bursts may fall a pixel or
    // two short of what the tally's tinted, scaled drawing lays: each box
    // is grown, so that its edges cut only what stands still.
    const Rect covered = FlyWidget_t::CoveredArea();
    std::erase_if(changed, [](const Rect& area) { return area.mWidth <= 0 || area.mHeight <= 0; });
    for (Rect& area : changed) {
        area = Rect(area.mX - kAreaMargin, area.mY - kAreaMargin, area.mWidth + 2 * kAreaMargin,
                    area.mHeight + 2 * kAreaMargin);
        if (area.Intersection(covered) != area)
            mReachesPastBox = true;
    }
    // Inside the opaque middle of its box the tally alone is drawn again.
    // When anything reaches past it (the bursts reach beyond the box), the
    // board and its shadow under it are drawn too, each area as a whole:
    // the tally then tells no covered part, which would cut the area in
    // two along the box's edge, through the pictures that cross it.
    for (const Rect& area : changed) {
        if (mReachesPastBox)
            MarkDirtyAreaWithWhatLiesUnder(area);
        else
            MarkDirtyArea(area);
    }
}

void LevelCompleteWidget_t::Draw(Graphics* g)
{
    const int alpha = static_cast<int>(mFade);
    // The labels and the Ok come and go with the rest of the tally (a label
    // draws its colours with its own alpha).
    for (HyperlinkWidget* label : mFadedLabels)
        if (label != nullptr) {
            label->mAlpha = static_cast<float>(alpha);
            label->mColor.mAlpha = alpha;
            label->mOverColor.mAlpha = alpha;
        }
    if (mOk != nullptr)
        mOk->mButtonAlpha = alpha;
    g->PushState();
    g->ClearClipRect();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, alpha));
    FlyWidget_t::Draw(g);
    mUI->DrawImages(*g, 0);
    mDoll.Draw(*g);
    mEffects.Draw(g);
    g->PopState();
    mDrawnSinceMarked = true;
}

Rect LevelCompleteWidget_t::CoveredArea() const
{
    return mReachesPastBox ? Rect() : FlyWidget_t::CoveredArea();
}

void LevelCompleteWidget_t::ButtonDepress(int id)
{
    gamesound::PlayByName("MouseDown", true);
    if (id == 0 && !Closing())
        BeginFadeOut();
}

void LevelCompleteWidget_t::ButtonMouseEnter(int id)
{
    if (id != -1)
        gamesound::PlayByName("MouseEnter", true);
}
