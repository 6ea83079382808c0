// The tally's reveal with a progress source the test drives: which number
// shows when, when the next effect starts, and the time bonus given exactly
// once, also when the dialog closes before its number shows.
#include "game/ui/dialogs/TallyReveal.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the effects started; the test plays their progress.
struct FakeProgress : RevealProgressSource {
    void StartRevealEffect(int step, ParticleSystemListener& to) override
    {
        started.push_back(step);
        listener = &to;
    }
    // One effect from start to end: rising fractions, then 1.0 at its end.
    void Play(std::vector<float> fractions = {0.2f, 0.6f, 0.96f, 1.1f, 1.0f})
    {
        ParticleSystemListener* to = listener;
        for (float f : fractions)
            to->OnParticleProgress(0, f);
    }
    std::vector<int> started;
    ParticleSystemListener* listener = nullptr;
};

struct Reveal {
    Reveal()
        : reveal(progress, 700, [this](int step) { shown.push_back(step); },
                 [this](int points) { bonuses.push_back(points); })
    {
    }
    FakeProgress progress;
    std::vector<int> shown;
    std::vector<int> bonuses;
    TallyReveal reveal;
};

TEST(TallyReveal, EachNumberShowsNearTheEndOfItsEffectAndTheNextFollowsItsEnd)
{
    Reveal r;
    EXPECT_TRUE(r.progress.started.empty()); // nothing before the dialog is shown
    r.reveal.Start();
    r.reveal.Start(); // once
    EXPECT_EQ(r.progress.started, std::vector<int>{0});

    struct Step {
        float fraction;
        std::vector<int> shown;
        std::vector<int> started;
    };
    const Step steps[] = {
        {0.5f, {}, {0}},
        {0.95f, {}, {0}}, // not above 0.95 yet
        {0.951f, {0}, {0}},
        {0.99f, {0}, {0}}, // shown once
        {1.2f, {0}, {0}},  // the last particles play out
        {1.0f, {0}, {0, 1}},
    };
    for (const Step& s : steps) {
        r.progress.listener->OnParticleProgress(0, s.fraction);
        EXPECT_EQ(r.shown, s.shown) << s.fraction;
        EXPECT_EQ(r.progress.started, s.started) << s.fraction;
    }
    for (int i = 1; i < TallyReveal::kSteps; ++i)
        r.progress.Play();
    EXPECT_EQ(r.shown, (std::vector<int>{0, 1, 2, 3, 4}));
    // The fifth number starts no further effect.
    EXPECT_EQ(r.progress.started, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(r.reveal.Step(), 4);
}

TEST(TallyReveal, AnEffectThatEndsAtOnceStillShowsItsNumber)
{
    Reveal r;
    r.reveal.Start();
    r.progress.Play({1.0f});
    EXPECT_EQ(r.shown, std::vector<int>{0});
    EXPECT_EQ(r.progress.started, (std::vector<int>{0, 1}));
}

TEST(TallyReveal, TheTimeBonusIsGivenOnceWheneverTheDialogCloses)
{
    struct Case {
        const char* what;
        int effectsPlayed; // before the dialog closes
        bool closes;
    };
    const Case cases[] = {
        {"closed before anything shows", 0, true},
        {"closed with only the level score shown", 1, true},
        {"closed right after the bonus showed", 2, true},
        {"closed after the whole tally", 5, true},
        {"the whole tally, never closed", 5, false},
        {"closed before it was ever shown", -1, true},
    };
    for (const Case& c : cases) {
        Reveal r;
        if (c.effectsPlayed >= 0)
            r.reveal.Start();
        for (int i = 0; i < c.effectsPlayed; ++i)
            r.progress.Play();
        if (c.effectsPlayed >= 2) {
            EXPECT_EQ(r.bonuses, std::vector<int>{700}) << c.what << ": given when its number shows";
        }
        if (c.closes) {
            r.reveal.Close();
            r.reveal.Close();
        }
        EXPECT_EQ(r.bonuses, std::vector<int>{700}) << c.what;
        EXPECT_TRUE(r.reveal.BonusAdded()) << c.what;
    }
}

} // namespace
