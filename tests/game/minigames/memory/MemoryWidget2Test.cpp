// The memory game on a small board of six tiles: the board it loads and
// deals, the end that waits for the last tiles to fade, Skip's particles and
// fade before the one report of the end, the input it takes, what it tells
// its host of its picture (moving while tiles fade or wait, not at rest),
// and the rules tip shown once per game even to a player who has seen it.
#include "game/minigames/memory/MemoryWidget2.h"

#include "game/effects/EffectScene.h"
#include "game/effects/SimpleEffect2.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/dialogs/TipWidget.h"
#include "tests/game/minigames/memory/MemoryTestSupport.h"
#include "tests/game/profile/ProfileTestSupport.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using layouttest::Tile;
using memorytest::CountingListener;
using memorytest::MemoryPlayer;

// Six tiles apart from each other on one layer: three couples.
const std::vector<Tile> kSix = {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 8, 1, 0},
                                {0, 4, 0, 1, 0}, {0, 4, 4, 1, 0}, {0, 4, 8, 1, 0}};

// A scratch program folder with the board as "mem001.lay" and a game on a
// layout of its own.
struct MemoryGame {
    MemoryGame()
    {
        folder.Write("mem001.lay", layouttest::LayoutText(1, 20, 38, kSix, "six"));
        // Closing particles that last a moment.
        folder.WriteData("particles/finishpuzzle.ini",
                         "[Main]\r\nTime=0.3\r\n[Item1]\r\nImage=spark\r\nLife=0.2\r\nNumber=5\r\n");
        layout->InitGraphics();
        game = std::make_unique<MemoryWidget2>(*layout);
        game->listener = &listener;
    }
    // Loads board 0 and starts the game.
    void Begin()
    {
        ASSERT_TRUE(game->SetLayoutNumber(0));
        game->Start();
    }
    void Tick(int n = 1)
    {
        for (int k = 0; k < n; ++k)
            game->Update();
    }
    // Updates until the game has reported its end (or a generous limit).
    int TicksToFinish()
    {
        int ticks = 0;
        while (listener.finished == 0 && ticks < 10000) {
            game->Update();
            ++ticks;
        }
        return ticks;
    }

    layouttest::LayoutFolder folder;
    testsupport::FakeGameServices services;
    std::unique_ptr<LayoutMemory_t> layout = std::make_unique<LayoutMemory_t>();
    CountingListener listener;
    std::unique_ptr<MemoryWidget2> game;
};

TEST(MemoryGame, BoardNumbersNameTheFilesOneToFour)
{
    const char* names[] = {"mem001.lay", "mem002.lay", "mem003.lay", "mem004.lay"};
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(MemoryWidget2::LayoutFileName(n), names[n]);
}

TEST(MemoryGame, LoadsAndDealsItsBoardAsTheLayoutsListener)
{
    MemoryGame g;
    ASSERT_TRUE(g.game->SetLayoutNumber(0));
    EXPECT_EQ(g.layout->mLayoutName, "six");
    EXPECT_EQ(g.layout->mListener, g.game.get());
    EXPECT_EQ(g.layout->CountActive(), 6);
    EXPECT_FALSE(g.layout->mPairs.empty());
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(g.layout->Item(i)->q[0].face, 0) << i;
    EXPECT_FALSE(g.game->IsComplete());
    EXPECT_EQ(g.game->GetState(), MemoryWidget2::kPlaying);
    // Starting fades the board in from nothing.
    g.game->Start();
    EXPECT_EQ(g.layout->mFadeAlpha, 0.0f);
}

TEST(MemoryGame, AMissingBoardFileIsRefused)
{
    MemoryGame g;
    EXPECT_FALSE(g.game->SetLayoutNumber(1));
}

TEST(MemoryGame, TheEndWaitsForTheLastTilesToFade)
{
    MemoryGame g;
    g.Begin();
    MemoryPlayer player(*g.game, *g.layout);
    // All couples but the last.
    while (g.layout->CountActive() > 2 && !::testing::Test::HasFatalFailure())
        player.PlayTurn();
    ASSERT_EQ(g.layout->CountActive(), 2);
    EXPECT_FALSE(g.game->IsComplete());

    // The last couple: the tiles leave at the 50th tick, each fading where
    // it stood over 20 ticks; the particles start only once both are gone.
    std::vector<int> left;
    for (int i = 0; i < 6; ++i)
        if (g.layout->Item(i)->q[0].active)
            left.push_back(i);
    player.Turn(left[0]);
    player.Turn(left[1]);
    g.Tick(LayoutMemory_t::kTurnBackTicks);
    EXPECT_EQ(g.layout->CountActive(), 0);
    EXPECT_TRUE(g.layout->IsCleared());
    EXPECT_EQ(g.game->mTileEffects.GetCount(), 2);
    EXPECT_FALSE(g.game->IsComplete());
    int ticks = 0;
    while (!g.game->IsComplete() && ticks < 1000) {
        EXPECT_FALSE(g.game->mTileEffects.IsEmpty()) << "complete only after the fade, tick " << ticks;
        g.Tick();
        ++ticks;
    }
    EXPECT_TRUE(g.game->mTileEffects.IsEmpty());
    EXPECT_GE(ticks, MemoryWidget2::kTileFadeTicks - 1);
    EXPECT_NE(g.game->FinishScene(), nullptr);

    g.TicksToFinish();
    EXPECT_EQ(g.listener.finished, 1);
    EXPECT_EQ(g.listener.won, 0) << "the memory game never reports a win";
    EXPECT_FALSE(g.game->skipped);
}

TEST(MemoryGame, SkipRunsTheParticlesThenTheFadeThenReportsTheEndOnce)
{
    MemoryGame g;
    g.Begin();
    g.Tick(30);
    g.game->Skip();
    EXPECT_TRUE(g.game->skipped);
    EXPECT_TRUE(g.game->IsComplete());
    ASSERT_NE(g.game->FinishScene(), nullptr);
    EXPECT_EQ(g.services.mTipCloses.size(), 1u) << "Skip closes the open tip";
    // The tiles stay where they are under the particles.
    EXPECT_EQ(g.layout->CountActive(), 6);
    EXPECT_EQ(g.layout->mFadeAlpha, 255.0f);

    int particleTicks = 0;
    while (g.game->FinishScene() != nullptr && particleTicks < 5000) {
        EXPECT_EQ(g.game->GetState(), MemoryWidget2::kPlaying);
        g.Tick();
        ++particleTicks;
    }
    EXPECT_GT(particleTicks, 1);
    EXPECT_EQ(g.game->GetState(), MemoryWidget2::kClosingFade);
    EXPECT_EQ(g.listener.finished, 0);
    // Then the board fades out; the end comes when it is gone.
    float alpha = g.layout->mFadeAlpha;
    while (g.listener.finished == 0 && g.layout->mFadeAlpha > 0.0f) {
        g.Tick();
        EXPECT_LT(g.layout->mFadeAlpha, alpha);
        alpha = g.layout->mFadeAlpha;
    }
    g.Tick();
    EXPECT_EQ(g.listener.finished, 1);
    EXPECT_EQ(g.game->GetState(), MemoryWidget2::kFinished);
    EXPECT_EQ(g.layout->CountActive(), 6);
    g.Tick(300);
    EXPECT_EQ(g.listener.finished, 1);
    EXPECT_EQ(g.listener.won, 0);
}

TEST(MemoryGame, ASecondSkipOrCompletionNeverReportsTheEndTwice)
{
    // Skip again while the particles run, during the fade, and after the end.
    for (int when : {0, 1, 2}) {
        MemoryGame g;
        g.Begin();
        g.game->Skip();
        if (when == 0)
            g.game->Skip();
        while (g.game->GetState() == MemoryWidget2::kPlaying)
            g.Tick();
        if (when == 1) {
            g.game->Skip();
            g.game->OnLevelComplete();
        }
        g.TicksToFinish();
        if (when == 2)
            g.game->Skip();
        g.Tick(1000);
        EXPECT_EQ(g.listener.finished, 1) << when;
    }
}

TEST(MemoryGame, OnlyAReleaseWithOneClickTurnsATile)
{
    MemoryGame g;
    g.Begin();
    int x = 0, y = 0;
    ASSERT_TRUE(layouttest::PointOn(*g.layout, 0, x, y));
    g.game->MouseMove(x, y);
    EXPECT_EQ(g.layout->mHovered, 0);
    MiniGame& game = *g.game;
    game.MouseDown(x, y, 1);
    game.MouseUp(x, y, 2);
    game.MouseUp(x, y, -1);
    game.MouseUp(x, y, 3);
    game.MouseDrag(x, y);
    EXPECT_EQ(g.layout->mSelected, -1);
    game.MouseUp(x, y, 1);
    EXPECT_EQ(g.layout->mSelected, 0);
}

TEST(MemoryGame, TellsItsHostWhileItsPictureMovesAndNotAtRest)
{
    MemoryGame g;
    g.Begin();
    MemoryPlayer player(*g.game, *g.layout);
    EXPECT_TRUE(g.game->Moving()) << "the board fades in";
    for (int i = 0; i < 1000 && g.game->Moving(); ++i)
        g.Tick();
    EXPECT_FALSE(g.game->Moving());
    // The two tiles up wait to be judged, then leave or turn back.
    player.Turn(0);
    player.Turn(1);
    for (int t = 0; t < LayoutMemory_t::kTurnBackTicks; ++t) {
        ASSERT_TRUE(g.game->Moving()) << "tick " << t;
        g.Tick();
    }
    // The pointer leaves the tiles: nothing glows under it.
    g.game->MouseMove(-1000, -1000);
    ASSERT_EQ(g.layout->mHovered, -1);
    for (int i = 0; i < 1000 && g.game->Moving(); ++i)
        g.Tick();
    EXPECT_FALSE(g.game->Moving()) << "the tiles never come to rest";
    EXPECT_EQ(g.layout->mSelected, -1);
    EXPECT_EQ(g.layout->mSecond, -1);
}

TEST(MemoryGame, AFinishedGameTakesNoInput)
{
    MemoryGame g;
    g.Begin();
    g.game->Skip();
    g.TicksToFinish();
    ASSERT_EQ(g.game->GetState(), MemoryWidget2::kFinished);
    int x = 0, y = 0;
    ASSERT_TRUE(layouttest::PointOn(*g.layout, 0, x, y));
    g.game->MouseMove(x, y);
    g.game->MouseUp(x, y, 1);
    EXPECT_EQ(g.layout->mSelected, -1);
}

TEST(MemoryGame, RemovedCouplesFadeWhereTheyStoodWithTheirPictures)
{
    MemoryGame g;
    g.Begin();
    MemoryPlayer player(*g.game, *g.layout);
    while (g.game->mTileEffects.IsEmpty() && g.layout->CountActive() > 0 && !::testing::Test::HasFatalFailure())
        player.PlayTurn();
    ASSERT_EQ(g.game->mTileEffects.GetCount(), 2);
    std::vector<void*> shown;
    for (const auto& entry : g.game->mTileEffects.mEntries) {
        auto* fade = dynamic_cast<SimpleEffect2*>(entry->object);
        ASSERT_NE(fade, nullptr);
        auto* tile = static_cast<LayoutItem*>(fade->GetUser());
        EXPECT_FALSE(tile->q[0].active);
        EXPECT_EQ(fade->mPicture.x, tile->q[0].x);
        EXPECT_EQ(fade->mPicture.y, tile->q[0].y);
        shown.push_back(tile);
    }
    EXPECT_NE(shown[0], shown[1]);
}

// The rules tip needs the application's dialogs and a player.
struct MemoryTipFixture : ::testing::Test, uitest::RunningApp {
    MemoryTipFixture()
    {
        ProfileManager& profiles = ProfileManager::Instance();
        profiles.Load(saves.UsersPath());
        profiles.AddUser(std::make_unique<UserProfile>(u"Mia"));
        profiles.StartNewGame();
    }
    ~MemoryTipFixture() override { ProfileManager::DestroyInstance(); }
    profiletest::SavesFolder saves;
    profiletest::FakeStages stages{{3}};
};

TEST_F(MemoryTipFixture, TheRulesTipShowsOnceTheBoardHasFadedInEvenWhenSeen)
{
    ProfileManager::Instance().MarkTipSeen(MemoryWidget2::kRulesTip);
    testsupport::WriteFile(env.mDir / "Layouts/mem001.lay", layouttest::LayoutText(1, 20, 38, kSix, "six"));
    layouttest::FakeTileset tileset;
    auto layout = std::make_unique<LayoutMemory_t>();
    layout->InitGraphics();
    MemoryWidget2 game(*layout);
    ASSERT_TRUE(game.SetLayoutNumber(0));
    game.Start();
    int ticks = 0;
    while (layout->mFadeAlpha < 255.0f && ticks < 1000) {
        EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr);
        game.Update();
        ++ticks;
    }
    auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->GetTipId(), MemoryWidget2::kRulesTip);
    EXPECT_FALSE(tip->mWithArrow);
    EXPECT_TRUE(game.RulesTipShown());
    app.KillDialog(TipWidget::kDialogId);
    game.Update();
    game.Update();
    EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr) << "once per game";
}

// The rules tip opens under the tiles, centred on them: at the screen's
// centre it lay over a corner of the board the player is to read.
TEST_F(MemoryTipFixture, TheRulesTipStandsUnderTheTilesCentredOnThem)
{
    testsupport::WriteFile(env.mDir / "Layouts/mem001.lay", layouttest::LayoutText(1, 20, 38, kSix, "six"));
    layouttest::FakeTileset tileset;
    auto layout = std::make_unique<LayoutMemory_t>();
    layout->InitGraphics();
    MemoryWidget2 game(*layout);
    ASSERT_TRUE(game.SetLayoutNumber(0));
    game.Start();
    for (int ticks = 0; app.GetDialog(TipWidget::kDialogId) == nullptr && ticks < 1000; ++ticks)
        game.Update();
    auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
    ASSERT_NE(tip, nullptr);
    const Korvo::Rect tiles = game.TilesBox();
    ASSERT_GT(tiles.mWidth, 0) << "no tile shows";
    EXPECT_GT(tip->mY, tiles.mY + tiles.mHeight) << "the tip reaches up over the tiles";
    EXPECT_NEAR(tip->mX + tip->mWidth / 2, tiles.mX + tiles.mWidth / 2, 1) << "the tip is not centred under the tiles";
    app.KillDialog(TipWidget::kDialogId);
}

} // namespace
