// The level-complete dialog: the heroine in her clothes beside the level's
// tally, whose five numbers (level score, time bonus, jewels found, level
// total, game total) appear one after another, each under a burst of
// particles ("particles/levelcomplete.ini"). The captions and the values
// stand in two columns (the rectangles "ButtonsXY"/"ButtonsWH" and
// "Buttons2XY"/"Buttons2WH"). Everything, "Ok" with it, fades in over 50
// updates; "Ok" fades it out again, and once the fade is back at 0 the
// pop-up flies out with result 1 for its listener (the board).
//
// The time bonus reaches the player's total score when its number is
// revealed, or when the dialog closes before that: the tally's last line has
// already shown the total with the bonus in it.
#pragma once

#include "game/ui/ClothesDoll.h"
#include "game/effects/ObjectsManager.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/NumberLabelWidget.h"
#include "game/ui/dialogs/TallyReveal.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Korvo {
class HyperlinkWidget;
class ButtonWidget;
} // namespace Korvo

class LevelCompleteWidget_t : public FlyWidget_t, public NumberLabelListener, public RevealProgressSource {
public:
    static constexpr int kDialogId = 15;
    static constexpr const char* kUiFile = "ui/LevelComplete.txt";
    static constexpr const char* kEffectFile = "particles/levelcomplete.ini";
    static constexpr float kFadeStep = 5.1f;

    // progress: where the reveal's progress comes from; null: the dialog's
    // own particle bursts.
    LevelCompleteWidget_t(const std::string& uiFileName, const LevelTally& tally,
                          RevealProgressSource* progress = nullptr);
    ~LevelCompleteWidget_t() override;

    // The board tells the dialog whether this level finished the whole game:
    // the last line then reads as the final score.
    void SetGameFinished(bool finished);
    bool IsGameFinished() const { return mGameFinished; }

    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    // None while what it animates reaches past its box (see
    // MarkMovingAreas), until that frame is drawn.
    Korvo::Rect CoveredArea() const override;
    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void OnNumberReached(NumberLabelWidget*) override {}
    void StartRevealEffect(int step, ParticleSystemListener& listener) override;

    TallyReveal& Reveal() { return mReveal; }
    float Fade() const { return mFade; }
    bool Closing() const { return mFadeTarget == 0.0f; }
    Korvo::HyperlinkWidget* ValueLabel(int step) const { return mValueLabels[static_cast<size_t>(step)]; }

    LevelTally mTally;
    ClothesDoll mDoll;
    ObjectsManager mEffects;
    // The last line's caption as the file gave it, and in its final form.
    std::u16string mGameScoreCaption;

protected:
    // In place at full strength it changes only where it animates (her
    // wings, their sparkles, the bursts) and where a widget of it marks
    // itself; flying or fading it is drawn whole, with the board under it.
    bool StillInPlace() const override;

private:
    // Marks what changed in this update for the next frame: the areas it
    // animates, each where it was and where it is, when the opaque middle
    // of its box lies under all of them (nothing under it shows there, so
    // it alone is drawn again); otherwise, or while it is not still in
    // place or an effect plays over her, the whole pop-up.
    void MarkMovingAreas();
    // Fade to 0 over 50 updates; at 0 the dialog closes.
    void BeginFadeOut();
    // The labels placed by a ButtonColumn in the rectangle of the two
    // points; nothing when the file lacks them.
    void ArrangeColumn(const char* place, const char* size, const std::vector<Korvo::HyperlinkWidget*>& labels);
    void AddTimeBonus(int points);

    std::array<Korvo::HyperlinkWidget*, TallyReveal::kSteps> mValueLabels{};
    std::array<Korvo::HyperlinkWidget*, 11> mFadedLabels{};
    Korvo::ButtonWidget* mOk = nullptr;
    float mFade = 0.0f;
    float mFadeTarget = 255.0f;
    float mFadeStep = kFadeStep;
    int mStartMarker = 5;
    bool mGameFinished = false;
    RevealProgressSource* mProgress;
    TallyReveal mReveal;
    // Where the wings and the bursts were in the last frame (see
    // MarkMovingAreas).
    DollMoves mDollMoves;
    Korvo::Rect mBurstsShown;
    static constexpr int kAreaMargin = 4;
    bool mReachesPastBox = false;
    bool mDrawnSinceMarked = false;
};
