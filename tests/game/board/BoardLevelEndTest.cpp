// The end of a level driven without a board: a small stand-in answers what
// the level's end asks (its state, clock, banners, pop-ups and the next
// level's start), and the player, the tally and the player's file are the
// game's own. The level's score reaches the total once, the tally shows
// the sum the player's file keeps, and the closed tally asks for the state
// its outcome leads to.
#include "game/board/BoardLevelEnd.h"

#include "core/StringUtil.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/board/BoardClock.h"
#include "game/board/BoardConstants.h"
#include "game/board/BoardFrames.h"
#include "game/board/BoardLevelEndHost.h"
#include "game/board/BoardStates.h"
#include "game/effects/ObjectsManager.h"
#include "game/layout/Layouts.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "tests/game/board/BoardWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// Answers the level's end as the board does, and keeps what it was asked.
class FakeLevelEndHost : public BoardLevelEndHost, public Korvo::DialogListener {
public:
    // The banners are the fake's own, as the board's effects over it are.
    FakeLevelEndHost() { banners.mOwning = true; }

    // --- BoardLevelEndHost ---
    int GetBoardState() const override { return state; }
    void EnterState(int next) override
    {
        state = next;
        statesAsked.push_back(next);
    }
    Layout_t* CurrentLayout() const override { return layout; }
    BoardClock& LevelClock() override { return clock; }
    void UpdateTimerText(int value) override { timerTexts.push_back(value); }
    BoardFrames& Frames() override { return frames; }
    int LevelMinutes() const override { return 3; }
    int LevelGlobalIndex() const override { return 0; }
    int JewelsTotal() const override { return 4; }
    int JewelsFound() const override { return 1; }
    int JewelPoints() const override { return 100; }
    uint32_t PlaySound(const std::string& name) override
    {
        sounds.push_back(name);
        return 0;
    }
    int BoardWidth() const override { return 1024; }
    int BoardHeight() const override { return 768; }
    void ShowBanner(EffectGo* banner) override { banners.Add(banner); }
    void DropModeCursor() override { ++cursorDrops; }
    void FadeTile(LayoutItem*, int, int) override { ++tileFades; }
    void FadeGameTypeOut() override { ++gameTypeFades; }
    void HoldPause() override { ++holds; }
    void FadeShadowOut() override { ++shadowFades; }
    void Darken(int alpha) override { darkenings.push_back(alpha); }
    Korvo::DialogListener* TallyListener() override { return this; }
    void ShowNoMovesDialog() override { ++noMovesOffers; }
    void ShowLoseDialog() override { ++loseDialogs; }
    void FlyNoMoreMoves() override { ++noMoreMoves; }
    bool StartLevel(bool fresh) override
    {
        levelStarts.push_back(fresh);
        return true;
    }
    bool HostingMiniGame() const override { return hosting; }
    bool StoryShowing() const override { return storyShowing; }
    void StartMiniGame() override { ++miniGameStarts; }

    // --- The tally's listener: the board's answer to its close ---
    void DialogButtonDepress(int dialogId, int) override
    {
        if (dialogId == BoardConstants::kLevelCompleteDialog && end != nullptr)
            end->OnTallyClosed();
    }

    // The banner of the tag among those shown, or null.
    EffectGo* Banner(int tag) const
    {
        for (const auto& entry : banners.mEntries)
            if (entry->object->mTag == tag)
                return dynamic_cast<EffectGo*>(entry->object);
        return nullptr;
    }
    int Count(const std::string& sound) const
    {
        return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound));
    }

    BoardLevelEnd* end = nullptr;
    int state = BoardStates::kPlay;
    std::vector<int> statesAsked;
    Layout_t* layout = nullptr;
    BoardClock clock;
    BoardFrames frames;
    std::vector<int> timerTexts;
    std::vector<std::string> sounds;
    ObjectsManager banners;
    int cursorDrops = 0;
    int tileFades = 0;
    int gameTypeFades = 0;
    int holds = 0;
    int shadowFades = 0;
    std::vector<int> darkenings;
    int noMovesOffers = 0;
    int loseDialogs = 0;
    int noMoreMoves = 0;
    std::vector<bool> levelStarts;
    bool hosting = false;
    bool storyShowing = false;
    int miniGameStarts = 0;
};

struct LevelEndAlone : boardtest::BoardLevel {
    LevelEndAlone()
    {
        ScoreTable::Instance().Load(env.mDir / "scoretable.dat");
        ProfileManager::Instance().StartNewGame();
        layout = std::make_unique<Layout_t>();
        layout->InitGraphics();
        EXPECT_TRUE(layout->LoadLayout("One.lay"));
        host.layout = layout.get();
        host.end = &end;
        host.clock.SetStopped(true);
    }
    ~LevelEndAlone() override { ScoreTable::DestroyInstance(); }

    // The tally's description with its five values.
    void WriteTallyUi()
    {
        std::string ui = "[Main]\nID=15\nModal=1\nPosition=512,384,600,500\n"
                         "[Ok]\nType=Button\nID=0\nPosition=250,440,100,40\n";
        for (const char* name :
             {"ScoreLblValue", "TimeLblValue", "PearlsLblValue", "TotalScoreLblValue", "GameScoreLblValue"})
            ui += std::string("[") + name + "]\nType=Link\nID=-1\nPosition=300,100,200,30\n";
        Write(BoardConstants::kLevelCompleteFile, ui);
    }

    // From the completed level to the open tally: the banner's end, then the
    // count-down of state 8.
    LevelCompleteWidget_t* ToTally()
    {
        EffectGo* banner = host.Banner(BoardConstants::kCompleteBannerTag);
        EXPECT_NE(banner, nullptr);
        end.OnEffectGoDone(banner);
        for (int i = 0; i < 1000 && Tally() == nullptr; ++i)
            end.Tick();
        return Tally();
    }
    LevelCompleteWidget_t* Tally()
    {
        return dynamic_cast<LevelCompleteWidget_t*>(app.GetDialog(BoardConstants::kLevelCompleteDialog));
    }

    std::unique_ptr<Layout_t> layout;
    FakeLevelEndHost host;
    BoardLevelEnd end{host};
};

TEST_F(LevelEndAlone, TheLevelScoreReachesTheTotalOnceAndTheTallyShowsTheSumTheFileKeeps)
{
    WriteTallyUi();
    Player().totalScore = 12000;
    Player().levelScore = 1500;
    host.clock.Set(3000); // thirty seconds left: a bonus of 500

    // The layout cleared, and every later check completes nothing more.
    for (int i = 0; i < 3; ++i)
        end.Complete();
    EXPECT_TRUE(end.Completed());
    EXPECT_EQ(Player().totalScore, 13500);
    EXPECT_EQ(Player().levelPosition, 1) << "the level completed once: one step on";
    EXPECT_EQ(end.CompleteResult(), 1);
    EXPECT_EQ(host.Count("LevelComplete"), 1);
    EXPECT_EQ(host.banners.GetCount(), 1);
    EXPECT_EQ(host.cursorDrops, 1);

    // The banner ends: state 8 asked for, the tiles still standing fade.
    const int standing = layout->CountActive();
    auto* tally = ToTally();
    ASSERT_NE(tally, nullptr);
    ASSERT_FALSE(host.statesAsked.empty());
    EXPECT_EQ(host.statesAsked.front(), BoardStates::kLevelComplete);
    EXPECT_EQ(host.tileFades, standing);
    EXPECT_EQ(host.gameTypeFades, 1);
    EXPECT_EQ(host.clock.Shown(), 0) << "the label counted the clock down";
    EXPECT_EQ(host.clock.Ticks(), 0);
    EXPECT_EQ(host.darkenings, std::vector<int>{BoardConstants::kTallyShadowAlpha});

    // The tally carries the level's figures.
    EXPECT_EQ(tally->mTally.levelScore, 1500);
    EXPECT_EQ(tally->mTally.timeBonus, 500);
    EXPECT_EQ(end.TimeBonus(), 500);
    EXPECT_EQ(tally->mTally.jewelsTotal, 4);
    EXPECT_EQ(tally->mTally.jewelsFound, 1);
    EXPECT_EQ(tally->mTally.jewelPoints, 100);
    const int total = 12000 + 1500 + 500;
    ASSERT_NE(tally->ValueLabel(TallyReveal::kSteps - 1), nullptr);
    EXPECT_EQ(tally->ValueLabel(TallyReveal::kSteps - 1)->mLabel, Korvo::FormatWithCommas(total));

    // Revealed to the end and closed with Ok: the next level is asked for.
    for (int i = 0; i < 200 && !tally->Reveal().Shown(TallyReveal::kSteps - 1); ++i)
        tally->Update();
    tally->ButtonDepress(0);
    for (int i = 0; i < 400 && host.state == BoardStates::kLevelComplete; ++i)
        tally->Update();
    EXPECT_EQ(host.state, BoardStates::kNextLevel);
    EXPECT_EQ(host.levelStarts, std::vector<bool>{true});
    app.KillDialog(BoardConstants::kLevelCompleteDialog);
    app.ProcessSafeDeleteList();

    // The total shown is the one kept, in memory and in the player's file.
    EXPECT_EQ(Player().totalScore, total);
    EXPECT_EQ(boardtest::SavedAdventureTotal(env.mDir.Path(), u"Ann"), total) << "the total in the player's file";
}

// Where the closed tally leads, by the mode and what completing the level
// led to.
TEST_F(LevelEndAlone, TheClosedTallyAsksForTheStateItsOutcomeLeadsTo)
{
    struct Case {
        const char* name;
        GameMode mode;
        int result;
        bool storyShowing;
        int state;
        int screen; // the screen switched to, -1 for none
        int levelStarts;
        int miniGameStarts;
        const char* sound; // played once, or null
    };
    const Case cases[] = {
        {"next level", GameMode::Adventure, 1, false, BoardStates::kNextLevel, -1, 1, 1, nullptr},
        {"next level with its story", GameMode::Adventure, 1, true, BoardStates::kNextLevel, -1, 1, 0, nullptr},
        {"stage finished", GameMode::Adventure, 0, false, BoardStates::kBackToMap, -1, 0, 0, "StageComplete"},
        {"game finished", GameMode::Adventure, 2, false, BoardStates::kGameFinished, ScreenCode::kBoardToGameOver, 0,
         0, nullptr},
        {"simple mode", GameMode::Simple, 1, false, BoardStates::kIdle, ScreenCode::kBoardToSimpleList, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        services.mMode = c.mode;
        services.mSwitches.clear();
        FakeLevelEndHost fake;
        fake.layout = layout.get();
        fake.state = BoardStates::kLevelComplete;
        fake.storyShowing = c.storyShowing;
        BoardLevelEnd closing(fake);
        closing.SetCompleteResult(c.result);

        closing.OnTallyClosed();
        EXPECT_EQ(fake.statesAsked, std::vector<int>{c.state});
        EXPECT_EQ(services.mSwitches, c.screen < 0 ? std::vector<int>{} : std::vector<int>{c.screen});
        EXPECT_EQ(static_cast<int>(fake.levelStarts.size()), c.levelStarts);
        EXPECT_EQ(fake.miniGameStarts, c.miniGameStarts);
        if (c.sound != nullptr) {
            EXPECT_EQ(fake.Count(c.sound), 1);
        }
        // A finished game holds the board while the pages come.
        EXPECT_EQ(fake.holds, c.result == 2 && c.mode == GameMode::Adventure ? 1 : 0);
    }
}

// The clock running out: the banner, the level lost, and its end brings
// the lost level's pop-up; nothing is added to the total.
TEST_F(LevelEndAlone, TheClockRunningOutShowsTheBannerThenTheLostLevel)
{
    Player().totalScore = 12000;
    Player().levelScore = 1500;
    end.TimeUp();
    EXPECT_TRUE(end.TimeIsUp());
    EXPECT_TRUE(end.Lost());
    EXPECT_FALSE(end.Completed());
    EXPECT_EQ(host.Count("timeup"), 1);
    EffectGo* banner = host.Banner(BoardConstants::kTimeUpBannerTag);
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(host.loseDialogs, 0);
    end.OnEffectGoDone(banner);
    EXPECT_EQ(host.loseDialogs, 1);
    EXPECT_TRUE(host.statesAsked.empty());
    EXPECT_EQ(Player().totalScore, 12000);
}

} // namespace
