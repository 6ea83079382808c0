// The level tally's reveal: five numbers shown one after another, each when
// the effect played at its label has nearly run (progress above 0.95), the
// next effect starting once the previous one has ended (progress exactly 1).
// Where the progress comes from is a RevealProgressSource: the dialog's
// particle bursts in the game, a fake in the tests.
//
// The time bonus the tally shows belongs to the player once it is seen: it
// is added to the total score when its number is revealed, or when the
// dialog closes before that (a player who closes early keeps the points the
// tally promised), and never twice.
#pragma once

#include "game/effects/Emitter.h"

#include <array>
#include <functional>

// The level's figures, as the board collects them.
struct LevelTally {
    int jewelsTotal = 0;
    int jewelsFound = 0;
    int jewelPoints = 0;
    int levelScore = 0;
    int timeBonus = 0;
};

// Starts the effect that reveals one number; the effect reports its
// progress to the listener (fractions rising, exactly 1.0 once at its end).
class RevealProgressSource {
public:
    virtual ~RevealProgressSource() = default;
    virtual void StartRevealEffect(int step, ParticleSystemListener& listener) = 0;
};

class TallyReveal : public ParticleSystemListener {
public:
    static constexpr int kSteps = 5;
    // The step whose number is the time bonus.
    static constexpr int kTimeBonusStep = 1;

    // showValue(step) makes the step's number visible; addTimeBonus(points)
    // gives the player the bonus (and saves).
    TallyReveal(RevealProgressSource& source, int timeBonus, std::function<void(int)> showValue,
                std::function<void(int)> addTimeBonus);

    // The first effect; later calls do nothing.
    void Start();
    void OnParticleProgress(int emitterIndex, float fraction) override;
    // The dialog closes: the bonus is added now unless it was already.
    void Close();

    int Step() const { return mStep; }
    bool Started() const { return mStarted; }
    bool BonusAdded() const { return mBonusAdded; }
    bool Shown(int step) const { return step >= 0 && step < kSteps && mShown[step]; }

private:
    void AddBonusOnce();

    RevealProgressSource& mSource;
    int mTimeBonus;
    std::function<void(int)> mShowValue;
    std::function<void(int)> mAddTimeBonus;
    int mStep = 0;
    bool mStepShown = false;
    bool mStarted = false;
    bool mBonusAdded = false;
    std::array<bool, kSteps> mShown{};
};
