// A level on the board headless: the clock a level starts with, pairs
// removed by clicks found from the layout's own pair list with their score
// and sounds, a layout that cannot be read, and a saved game resumed with
// its board and clock.
#include "game/base/Bonuses.h"
#include "game/board/BoardWidjet.h"
#include "game/layout/Layouts.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/effects/EffectRemover.h"
#include "game/effects/FloatingNumbers.h"
#include "game/profile/SaveFiles.h"
#include "game/ui/FlyWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/ui/ScreenSwitch.h"
#include "tests/game/layout/LayoutTestSupport.h"
#include "tests/game/board/BoardWorld.h"

#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using boardtest::BoardLevel;

TEST_F(BoardLevel, AnAdventureLevelStartsItsClockFromTheLevelTime)
{
    auto board = MakeBoard();
    board->Activate();
    EXPECT_EQ(board->GetBoardState(), BoardWidjet_t::kWaitingToStart);
    EXPECT_EQ(board->LevelClock().Ticks(), 120050); // Time 20
    EXPECT_EQ(board->LevelClock().Step(), -1);
    EXPECT_EQ(gLayoutUsual.CountActive(), 144);
    board->UpdateTimerText(board->LevelClock().Ticks());
    EXPECT_EQ(board->LevelClock().Label(), nullptr); // no UI file here: the label is simply missing
}

TEST_F(BoardLevel, ASimpleLevelCountsUpFromOne)
{
    services.mMode = GameMode::Simple;
    LoadList(gStagesSimple, "stages/simple.txt", {"stages/s1.txt"});
    auto board = MakeBoard();
    board->Activate();
    EXPECT_EQ(board->LevelClock().Ticks(), 1);
    EXPECT_EQ(board->LevelClock().Step(), 1);
}

TEST_F(BoardLevel, PairsRemovedByClicksScoreAndSoundInOrder)
{
    auto board = MakeBoard();
    board->Activate();
    board->OnAllShown();
    ASSERT_EQ(board->GetBoardState(), BoardWidjet_t::kPlay);
    sounds.clear();
    int expected = 0;
    for (int i = 0; i < 3; ++i) {
        const LayoutPair pair = gLayoutUsual.mPairs.front();
        const LayoutItem* tile = gLayoutUsual.Item(pair.first);
        const int group = tile->First().faceRecord != nullptr ? tile->First().faceRecord->mGroup : 0;
        const int value = group == 0 ? 150 : group == 1 ? 350 : group == 2 ? 400 : 500;
        expected += 2 * value;
        RemoveFirstPair(*board);
    }
    EXPECT_EQ(Player().levelScore, expected);
    EXPECT_EQ(gLayoutUsual.CountActive(), 138);
    const std::vector<std::string> one = {"SelectColl", "RemoveColl"};
    std::vector<std::string> all;
    for (int i = 0; i < 3; ++i)
        all.insert(all.end(), one.begin(), one.end());
    EXPECT_EQ(sounds, all);
    // Every pair shows its own two numbers, the first pair too (three quick
    // pairs also start the combo banner).
    int numbers = 0;
    for (const auto& entry : board->Effects().Overlay().mEntries)
        numbers += dynamic_cast<ScoreEffect2*>(entry->object) != nullptr ? 1 : 0;
    EXPECT_EQ(numbers, 6);
}

TEST_F(BoardLevel, TheFirstPairShowsItsOwnTilesNotThePairBefore)
{
    auto board = MakeBoard();
    board->Activate();
    board->OnAllShown();
    RemoveFirstPair(*board);
    // A fade and a burst for each of the two tiles, from the step being
    // recorded (the history held no step yet).
    EXPECT_EQ(board->Effects().Tiles().GetCount(), 4);
    EXPECT_EQ(board->Effects().Overlay().GetCount(), 2);
}

TEST_F(BoardLevel, ALayoutThatCannotBeReadNeverRuns)
{
    std::filesystem::remove(env.mDir / "Layouts/One.lay");
    Write("ui/messagebox.txt", "[Main]\nID=320\nModal=1\n[Ok]\nType=DialogButton\nID=1\n");
    auto board = MakeBoard();
    board->Activate();
    EXPECT_EQ(board->GetBoardState(), BoardWidjet_t::kLoadFailed);
    EXPECT_EQ(board->Level().FailedLayout(), "One.lay");
    // The message names the layout; its answer leads back to the map.
    Korvo::Dialog* box = app.GetDialog(BoardConstants::kLoadFailedDialog);
    ASSERT_NE(box, nullptr);
    // It has the keys: Escape takes its OK.
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, box);
    box->KeyUp(27);
    EXPECT_EQ(dynamic_cast<FlyWidget_t*>(box)->mPressedId, 1);
    board->DialogButtonDepress(BoardConstants::kLoadFailedDialog, 1);
    EXPECT_EQ(board->GetBoardState(), BoardWidjet_t::kIdle);
    ASSERT_FALSE(services.mSwitches.empty());
    EXPECT_EQ(services.mSwitches.back(), ScreenCode::kBoardToMap);
}

TEST_F(BoardLevel, AResumedLevelGetsItsSavedBoardAndClockBack)
{
    std::vector<int> faces;
    std::vector<bool> active;
    size_t undoSteps = 0;
    int clock = 0;
    {
        auto board = MakeBoard();
        board->Activate();
        board->OnAllShown(); // the game is under way: its board is saved from now on
        for (int i = 0; i < 3; ++i)
            RemoveFirstPair(*board);
        board->LevelClock().Set(43210);
        for (int i = 0; i < 100; ++i)
            board->Update();
        clock = Player().boardClock;
        EXPECT_NE(clock, 0);
        ProfileManager::Instance().SaveCurrentUser();
        savefiles::Finish();
        for (int i = 0; i < gLayoutUsual.GetItemCount(); ++i) {
            faces.push_back(gLayoutUsual.Item(i)->First().face);
            active.push_back(gLayoutUsual.Item(i)->IsActive());
        }
        undoSteps = gLayoutUsual.mUndoSteps.size();
        ASSERT_EQ(undoSteps, 3u);
    }
    // Quit: the profile goes; another deal scrambles the layout.
    ProfileManager::DestroyInstance();
    gLayoutUsual.SetRandSeed(99);
    ASSERT_TRUE(gLayoutUsual.LoadLayout("One.lay"));
    gLayoutUsual.Deal(true);
    // Start again and resume.
    ProfileManager::Instance().Load(env.mDir / "users.dat");
    ASSERT_TRUE(Player().gameStarted);
    ASSERT_TRUE(Player().levelSaved);
    auto board = MakeBoard();
    board->Activate();
    EXPECT_EQ(board->LevelClock().Ticks(), clock);
    ASSERT_EQ(gLayoutUsual.GetItemCount(), static_cast<int>(faces.size()));
    for (int i = 0; i < gLayoutUsual.GetItemCount(); ++i) {
        EXPECT_EQ(gLayoutUsual.Item(i)->First().face, faces[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(gLayoutUsual.Item(i)->IsActive(), active[static_cast<size_t>(i)]) << i;
    }
    EXPECT_EQ(gLayoutUsual.mUndoSteps.size(), undoSteps);
    EXPECT_EQ(gLayoutUsual.CountActive(), 138);
    EXPECT_FALSE(gLayoutUsual.mPairs.empty());
}

TEST_F(BoardLevel, JewelsScoreOrBuyTheClothesItemOfExactlyTheirCount)
{
    auto board = MakeBoard();
    board->Activate();
    board->OnAllShown();
    ClothesItem dress;
    dress.mCost = 2;
    dress.mId = 5;
    board->Jewels().SetClothesItems({&dress});
    board->Jewels().SetClothesCost(2);
    sounds.clear();

    JewelOnBoard clothes;
    clothes.counted = 1;
    board->Jewels().OnJewelFound(&clothes);
    EXPECT_EQ(Player().clothesValue, 1);
    EXPECT_TRUE(Player().ownedClothes.empty()); // nothing costs exactly 1
    ASSERT_EQ(board->Jewels().Flights().GetCount(), 1);
    auto* flight = dynamic_cast<EffectRemover*>(board->Jewels().Flights().mEntries.front()->object);
    ASSERT_NE(flight, nullptr);
    EXPECT_FLOAT_EQ(flight->GetValueFloat(), 0.5f);

    // The clothes flight is no tile remover: a remover mode stays on.
    gLayoutUsual.mBonusMode = 3;
    flight->GetListener()->OnRemoverDone(flight);
    EXPECT_EQ(gLayoutUsual.mBonusMode, 3);
    gLayoutUsual.mBonusMode = 0;

    board->Jewels().OnJewelFound(&clothes);
    EXPECT_EQ(Player().ownedClothes, std::vector<int>{5});
    EXPECT_EQ(Player().clothesValue, 0);
    EXPECT_EQ(Player().clothesJewelsFound, 0);

    JewelOnBoard score;
    const int before = Player().levelScore;
    board->Jewels().OnJewelFound(&score);
    EXPECT_EQ(Player().levelScore, before + 100);
    EXPECT_EQ(Player().bonusJewelsFound, 1); // a found score jewel counts
    EXPECT_EQ(board->Jewels().Found(), 3);
    EXPECT_EQ(sounds, (std::vector<std::string>{"jewelfound", "jewelfound", "jewelfoundscore"}));
}

} // namespace
