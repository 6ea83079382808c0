// The campaign's player: what it clicks on each screen, how it clears a
// board (the first pair of the layout's own list of available pairs, the
// board's shuffle when none is left), and what it checks after each step
// against the player's file and the score table on the disk.
#pragma once

#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/catalogs/StageList.h"
#include "game/screens/SimplePaging.h"
#include "game/ui/RadioButton.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/HostedMiniGames.h"
#include "tests/game/layout/LayoutPlaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace campaign {

// The tiles still on a board and their faces.
using TilesLeft = std::vector<std::pair<int, int>>;

inline TilesLeft TilesOf(Layout_t& layout)
{
    TilesLeft tiles;
    for (int i = 0; i < layout.GetItemCount(); ++i)
        if (layout.Item(i)->IsActive())
            tiles.push_back({i, layout.Item(i)->q[0].face});
    return tiles;
}

class CampaignPlayer {
public:
    explicit CampaignPlayer(Campaign& campaign) : c(campaign) {}

    // --- The first start ---------------------------------------------------------------
    void NameFirstPlayer()
    {
        ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(GameServices::kUserNameDialogId) != nullptr; }, 10000))
            << "a first start asks for a name";
        FlyWidget_t* dialog = c.ShownPopup(GameServices::kUserNameDialogId);
        c.Click(dialog->GetUIDescription().GetWidget("Edit"));
        c.Type(c.mPlayer.c_str());
        c.ClickButton([&] { return c.Dialog(GameServices::kUserNameDialogId); }, UserNameDialog::kOkButton, "OK");
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(GameServices::kUserNameDialogId) == nullptr; }, 5000));
        const UserProfile saved = c.SavedPlayer();
        EXPECT_EQ(saved.name, std::u16string(c.mPlayer.begin(), c.mPlayer.end()));
        EXPECT_FALSE(saved.progress[UserProfile::kAdventure].gameStarted);
        EXPECT_EQ(c.Screen(), "menu");
    }

    // --- The adventure ---------------------------------------------------------------------
    void BeginAdventure()
    {
        ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
        ASSERT_TRUE(WaitForScreen("comic"));
        // A new game: the first level of the first stage, nothing scored
        // (the game counts as under way once its first level starts).
        const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
        EXPECT_EQ(saved.stageIndex, 0);
        EXPECT_EQ(saved.levelPosition, 0);
        EXPECT_EQ(saved.totalScore, 0);
        // "Skip" leaves the comic for the map.
        ClickOnScreen("comic", 1, "Skip");
        ASSERT_TRUE(WaitForScreen("map"));
    }

    // Plays adventure levels from the map or the board: count of them, or
    // (-1) until the game-over pages show.
    void PlayAdventureLevels(int count)
    {
        StageList* stages = gStagesAdventure;
        ASSERT_NE(stages, nullptr);
        for (int played = 0; count < 0 || played < count;) {
            ASSERT_TRUE(WaitForAny({"map", "board", "clothes", "gameover"}));
            const std::string screen = c.Screen();
            if (screen == "gameover")
                return;
            if (screen == "clothes") {
                ClickOnScreen("clothes", 1, "Back");
                continue;
            }
            if (screen == "map") {
                ExpectDiskMatchesMemory(UserProfile::kAdventure);
                ClickOnScreen("map", MapWidget_t::kPlay, "Play");
                ASSERT_TRUE(WaitForScreen("board"));
            }
            const ProgressRecord before = *ProfileManager::Instance().GetProgress();
            ASSERT_NO_FATAL_FAILURE(PlayLevel());
            ++played;
            ++mAdventureLevels;
            // The finished level is on the disk: no board saved, the score
            // counted, the next level (or stage) current.
            ASSERT_NO_FATAL_FAILURE(ExpectDiskMatchesMemory(UserProfile::kAdventure));
            const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
            EXPECT_FALSE(saved.levelSaved);
            EXPECT_GT(saved.totalScore, before.totalScore);
            EXPECT_TRUE(saved.stageIndex > before.stageIndex ||
                        (saved.stageIndex == before.stageIndex && saved.levelPosition != before.levelPosition) ||
                        Board().mCompleteResult == 2)
                << "stage " << saved.stageIndex << " level " << saved.levelPosition;
            EXPECT_TRUE(saved.gameStarted || Board().mCompleteResult == 2);
            if (Board().mCompleteResult == 2)
                return;
            // No score enters the table before the game ends.
            const std::vector<ScoreEntry> rows = c.SavedScores();
            EXPECT_TRUE(std::none_of(rows.begin(), rows.end(),
                                     [&](const ScoreEntry& row) { return row.name == PlayerName(); }));
            HandleHostedMiniGame();
        }
    }

    // The game-over pages, then the high scores with the player's score.
    void FinishGame()
    {
        ASSERT_TRUE(WaitForScreen("gameover"));
        StageList* stages = gStagesAdventure;
        int levels = 0;
        for (int s = 0; s < stages->GetStageCount(); ++s)
            levels += stages->GetStage(s)->GetLevelCount(stages->mGameType);
        EXPECT_EQ(mAdventureLevels, levels) << "every level of every stage was played once";
        const int total = ProfileManager::Instance().GetProgress()->totalScore;
        const std::vector<ScoreEntry> rows = c.SavedScores();
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const ScoreEntry& row) { return row.name == PlayerName() && row.score == total; }))
            << "the final score " << total << " is in the table";
        // The pages' one button turns them, then leaves to the high scores.
        ASSERT_TRUE(c.RunUntil(
            [&] {
                if (c.Screen() != "gameover")
                    return c.Screen() != "switching";
                if (Korvo::Widget* done = ButtonById(c.mApp->mGameOverScreen, 1))
                    c.Click(done);
                c.RunFor(200);
                return false;
            },
            600000));
        c.Note(c.Screen());
        ASSERT_EQ(c.Screen(), "scores");
        EXPECT_FALSE(c.SavedProgress(UserProfile::kAdventure).levelSaved);
        ClickOnScreen("scores", HighScoresDialog::kBackButton, "Back");
        ASSERT_TRUE(WaitForScreen("menu"));
    }

    // --- A level left and resumed ----------------------------------------------------------
    void QuitMidLevelAndResume()
    {
        ASSERT_TRUE(WaitForAny({"map", "board"}));
        if (c.Screen() == "map")
            ClickOnScreen("map", MapWidget_t::kPlay, "Play");
        ASSERT_TRUE(WaitForScreen("board"));
        ASSERT_NO_FATAL_FAILURE(WaitForPlay());
        for (int pairs = 0; pairs < 3; ++pairs)
            ASSERT_NO_FATAL_FAILURE(TakeOnePair());
        c.RunFor(500);
        const TilesLeft left = TilesOf(*Board().CurrentLayout());
        const ProgressRecord before = *ProfileManager::Instance().GetProgress();
        ASSERT_FALSE(left.empty());

        c.Quit();
        const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
        EXPECT_TRUE(saved.levelSaved) << "the level left half played is kept";
        EXPECT_FALSE(saved.savedBoard.empty());
        EXPECT_EQ(saved.stageIndex, before.stageIndex);
        EXPECT_EQ(saved.levelPosition, before.levelPosition);

        ASSERT_NO_FATAL_FAILURE(c.Start());
        // A known player: no name asked.
        c.RunFor(500);
        EXPECT_EQ(c.Dialog(GameServices::kUserNameDialogId), nullptr);
        ClickOnScreen("menu", MainScreen::kAdventure, "Adventure");
        c.ClickButton([&] { return c.ShownPopup(MainScreen::kSelectGameDialogId); }, MainScreen::kContinueButton,
                      "Continue");
        ASSERT_TRUE(WaitForScreen("board"));
        ASSERT_NO_FATAL_FAILURE(WaitForPlay());
        EXPECT_EQ(TilesOf(*Board().CurrentLayout()), left) << "the same tiles are left on the resumed board";
        EXPECT_EQ(ProfileManager::Instance().GetProgress()->levelScore, before.levelScore);
    }

    // --- The level list -----------------------------------------------------------------------
    void PlayLevelList()
    {
        ClickOnScreen("menu", MainScreen::kSimple, "Levels");
        ASSERT_TRUE(WaitForScreen("list"));
        StageList* stages = gStagesSimple;
        ASSERT_NE(stages, nullptr);
        const int total = stages->GetTotalLevelCount();
        std::vector<int> played;
        for (;;) {
            ASSERT_TRUE(WaitForScreen("list"));
            ASSERT_NO_FATAL_FAILURE(ExpectDiskMatchesMemory(UserProfile::kSimple));
            const std::vector<LevelRecord>& records = ProfileManager::Instance().GetProgress()->levelRecords;
            int next = -1;
            for (size_t r = 0; r < records.size() && next < 0; ++r)
                if (records[r].bestScore == 0)
                    next = static_cast<int>(r);
            if (next < 0)
                break;
            const int level = records[static_cast<size_t>(next)].levelIndex;
            SimpleWidget_t* list = c.mApp->mSimpleScreen;
            while (list->mPage < next / simplepaging::kCardsPerPage)
                ClickOnScreen("list", SimpleWidget_t::kNextPage, "the next page");
            c.Click(list->Card(next % simplepaging::kCardsPerPage));
            ASSERT_EQ(list->ChosenRecord(), next);
            ClickOnScreen("list", SimpleWidget_t::kPlay, "Play");
            ASSERT_TRUE(WaitForScreen("board"));
            ASSERT_NO_FATAL_FAILURE(PlayLevel());
            played.push_back(level);
            ++mListLevels;
            ASSERT_TRUE(WaitForScreen("list"));
            const ProgressRecord& saved = c.SavedProgress(UserProfile::kSimple);
            ASSERT_GT(saved.levelRecords.size(), static_cast<size_t>(next));
            EXPECT_GT(saved.levelRecords[static_cast<size_t>(next)].bestScore, 0) << "level " << level;
        }
        std::sort(played.begin(), played.end());
        std::vector<int> every;
        for (int i = 0; i < total; ++i)
            every.push_back(i);
        EXPECT_EQ(played, every) << "every level of the list was opened and played";
        ClickOnScreen("list", SimpleWidget_t::kBack, "Back");
        ASSERT_TRUE(WaitForScreen("menu"));
    }

    // --- A level -------------------------------------------------------------------------------
    // From the board's start to the tally closed.
    void PlayLevel()
    {
        ASSERT_NO_FATAL_FAILURE(WaitForPlay());
        mLevelDeadEnds = 0;
        mFruitlessShuffles = 0;
        mOtherPairs = 0;
        mLevelReplays = 0;
        Layout_t* layout = Board().CurrentLayout();
        const int limit = layout->GetItemCount() * 8 + 80;
        for (int moves = 0; !layout->IsCleared(); ++moves) {
            ASSERT_LT(moves, limit) << "the board " << layout->mLayoutName << " does not clear";
            ASSERT_NO_FATAL_FAILURE(TakeOnePair());
            if (Board().mDeadEnd) {
                ASSERT_NO_FATAL_FAILURE(ReplayLostLevel());
                layout = Board().CurrentLayout();
                moves = 0;
            }
        }
        // The tally, once it has flown in.
        ASSERT_TRUE(c.RunUntil(
            [&] {
                DismissTip();
                return c.ShownPopup(BoardWidjet_t::kLevelCompleteDialog) != nullptr;
            },
            120000))
            << "no tally after " << layout->mLayoutName;
        c.Note("tally");
        const ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
        std::printf("Campaign: %s level %d-%d (%s) cleared, level score %d, total %d\n",
                    CurrentGameMode() == GameMode::Adventure ? "adventure" : "simple", Board().mStageIndex + 1,
                    Board().mLevelPosition + 1, layout->mLayoutName.c_str(), progress.levelScore,
                    progress.totalScore);
        c.ClickButton([&] { return c.ShownPopup(BoardWidjet_t::kLevelCompleteDialog); }, 0, "the tally's Ok");
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardWidjet_t::kLevelCompleteDialog) == nullptr; }, 20000));
    }

    // A dead end that no shuffle can mend loses the level: Replay, as a
    // player would, on a fresh deal, with other pairs taken first.
    void ReplayLostLevel()
    {
        ASSERT_LT(++mLevelReplays, 8) << "the level is lost again and again";
        ++mLostLevels;
        c.ClickButton([&] { return c.ShownPopup(BoardWidjet_t::kLoseDialog); }, BoardWidjet_t::kLoseReplay,
                      "the lost level's Replay");
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardWidjet_t::kLoseDialog) == nullptr; }, 20000));
        ASSERT_NO_FATAL_FAILURE(WaitForPlay());
        ASSERT_FALSE(Board().mDeadEnd);
        mFruitlessShuffles = 0;
        mOtherPairs = 3 * mLevelReplays;
    }

    // Waits for the board to take clicks: the level's name has gone and the
    // tiles are dealt.
    void WaitForPlay()
    {
        ASSERT_TRUE(c.RunUntil(
            [&] {
                DismissTip();
                PlayHostedMiniGame();
                return c.Screen() == "board" && Board().mState == BoardWidjet_t::kPlay && Board().mPauseCount == 0;
            },
            60000))
            << "the board never came into play (state " << Board().mState << ", pause " << Board().mPauseCount
            << ", mini-game " << Board().mMiniGameId << ")";
        c.Note("board");
    }

    // One pair of the layout's own list taken by two clicks; with no pair
    // left, the board's shuffle.
    void TakeOnePair()
    {
        BoardWidjet_t& board = Board();
        Layout_t* layout = board.CurrentLayout();
        DismissTip();
        if (c.ShownPopup(BoardWidjet_t::kNoMovesOffer) != nullptr) {
            c.ClickButton([&] { return c.ShownPopup(BoardWidjet_t::kNoMovesOffer); }, 1, "the offer's Ok");
            ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardWidjet_t::kNoMovesOffer) == nullptr; }, 10000));
        }
        if (board.mDeadEnd)
            return; // no shuffle can mend it: the level is lost, and played again
        ASSERT_EQ(c.Dialog(BoardWidjet_t::kLoseDialog), nullptr) << "the level was lost";
        if (layout->mBonusMode != 0) {
            // A bonus tile's mode waits for its target: a right click ends it.
            CancelBonusMode();
            return;
        }
        if (layout->mPairs.empty() && mFruitlessShuffles >= 2 && !layout->mUndoSteps.empty()) {
            // Shuffles that bring no pair (the last tiles stacked on one
            // another): moves taken back with Undo, a deeper each time, and
            // other pairs played.
            ++mDeadEnds;
            ++mLevelDeadEnds;
            mFruitlessShuffles = 0;
            const int depth = std::min(mLevelDeadEnds, 12);
            for (int k = 0; k < depth && !layout->mUndoSteps.empty(); ++k) {
                const size_t steps = layout->mUndoSteps.size();
                ASSERT_TRUE(c.RunUntil(
                    [&] {
                        DismissTip();
                        CloseNoMovesOffer();
                        return c.Dialog(BoardWidjet_t::kNoMovesOffer) == nullptr &&
                               ButtonById(&board, BoardWidjet_t::kUndo) != nullptr;
                    },
                    20000))
                    << "no Undo to press";
                c.Click(ButtonById(&board, BoardWidjet_t::kUndo));
                ASSERT_TRUE(c.RunUntil([&] { return layout->mUndoSteps.size() < steps; }, 10000)) << "Undo took nothing back";
                ++mUndos;
            }
            mOtherPairs = depth;
            c.NextFrame();
            return;
        }
        if (layout->mPairs.empty()) {
            ++mShuffles;
            ++mFruitlessShuffles;
            // The board's offer to shuffle may still be flying in: its Ok
            // is pressed once it shows, then the board's button.
            ASSERT_TRUE(c.RunUntil(
                [&] {
                    DismissTip();
                    CloseNoMovesOffer();
                    return (c.Dialog(BoardWidjet_t::kNoMovesOffer) == nullptr &&
                            ButtonById(&board, BoardWidjet_t::kShuffle) != nullptr) ||
                           layout->IsCleared();
                },
                20000))
                << "type " << board.mGameType << " state " << board.mState << " pause " << board.mPauseCount
                << " nongoal " << layout->CountNonGoal() << " shuffle " << layout->mShuffleState << " removable "
                << layout->CountRemovable() << " offer " << (c.Dialog(BoardWidjet_t::kNoMovesOffer) != nullptr)
                << " dontshow " << ProfileManager::Instance().GetProgress()->pairLeftDontShow << " tiles "
                << TilesOf(*layout).size();
            if (layout->IsCleared())
                return;
            c.Click(ButtonById(&board, BoardWidjet_t::kShuffle));
            // A shuffle may leave no pair again: the next turn shuffles again.
            ASSERT_TRUE(c.RunUntil([&] { return layout->mShuffleState == 0; }, 30000)) << "the shuffle never ends";
            c.NextFrame();
            return;
        }
        mFruitlessShuffles = 0;
        // After a dead end the next pairs are taken from elsewhere in the list.
        size_t choice = 0;
        if (mOtherPairs > 0) {
            --mOtherPairs;
            choice = static_cast<size_t>((mDeadEnds + mLostLevels) * 7 + mOtherPairs) % layout->mPairs.size();
        }
        const LayoutPair pair = layout->mPairs[choice];
        // The list counts a pair that the last one taken frees; the pointer
        // picks its tiles once that one has left the board, and where the
        // board hears it (a tip flying in over a tile is closed first).
        c.RunUntil([&] { return layout->IsSelectable(pair.first) && layout->IsSelectable(pair.second); }, 5000);
        // A tip that opens under the pointer as it clicks takes the click:
        // the tile is clicked again once the tip is closed.
        int x = 0, y = 0;
        for (int tile : {pair.first, pair.second}) {
            ASSERT_TRUE(layouttest::PointOn(*layout, tile, x, y)) << "tile " << tile << " shows no point";
            const int selected = layout->mSelected;
            for (int tries = 0; tries < 3 && layout->mSelected == selected; ++tries) {
                c.RunUntil(
                    [&] {
                        DismissTip();
                        return c.WidgetAt(x, y) == &board;
                    },
                    20000);
                c.ClickAt(x, y);
            }
        }
        // The pair leaves (or a bonus starts its work).
        ASSERT_TRUE(c.RunUntil(
            [&] {
                // The collecting game types move tiles instead: the list
                // then offers another move.
                return layout->IsCleared() || !layout->Item(pair.first)->IsActive() || layout->mBonusMode != 0 ||
                       layout->mPairs.empty() || !(layout->mPairs.front() == pair) ||
                       board.mState != BoardWidjet_t::kPlay;
            },
            5000))
            << "the pair " << pair.first << "," << pair.second << " stayed (board state " << board.mState << ", pause "
            << board.mPauseCount << ", mini-game " << board.mMiniGameId << ", under the pointer "
            << (c.WidgetAt(x, y) == &board ? "the board" : "another widget") << ", selected " << layout->mSelected
            << ")";
        if (mPairPauseMs > 0)
            c.RunFor(mPairPauseMs);
    }

    // The board's offer to shuffle when no pair is left, once it has flown
    // in: its Ok.
    void CloseNoMovesOffer()
    {
        if (FlyWidget_t* offer = c.ShownPopup(BoardWidjet_t::kNoMovesOffer))
            if (Korvo::Widget* ok = ButtonById(offer, 1))
                c.Click(ok);
    }

    void CancelBonusMode()
    {
        SDL_Event down = MouseButton(true, 512, 700);
        down.button.button = SDL_BUTTON_RIGHT;
        SDL_Event up = MouseButton(false, 512, 700);
        up.button.button = SDL_BUTTON_RIGHT;
        c.mEnv.mHost.QueueSdlEvent(down);
        c.mEnv.mHost.QueueSdlEvent(up);
        c.NextFrame();
    }

    // A tip, or the help page the board offers the first time a game type
    // shows: read, and closed.
    void DismissTip()
    {
        SkipStory();
        // A tip is a plain window (it does not fly in): its OK at once.
        if (Korvo::Widget* ok = ButtonById(c.Dialog(GameServices::kTipDialogId), 1))
            c.Click(ok);
        if (Korvo::Dialog* help = c.Dialog(BoardWidjet_t::kHelpDialog))
            if (Korvo::Widget* close = ButtonById(help, HelpWidget_t::kClose)) {
                ++mHelpPages;
                c.Click(close);
            }
    }

    // A story told on the board before a level: its "SkipDialog" button,
    // found by name, when the board shows it (boards without stories never
    // do).
    void SkipStory()
    {
        if (c.Screen() != "board")
            return;
        auto* skip = dynamic_cast<Korvo::ButtonWidget*>(Board().mUI.GetWidget("SkipDialog"));
        if (skip == nullptr || !skip->mVisible || skip->mDisabled) {
            mStoryShown = false;
            return;
        }
        if (!mStoryShown)
            ++mStories;
        mStoryShown = true;
        c.Click(skip);
    }
    bool mStoryShown = false;

    // --- Hosted mini-games --------------------------------------------------------------------
    // A game the board hosts before a level: solved by its auto-player, or
    // skipped through the board's Skip when that failed (the failure is the
    // test's).
    void PlayHostedMiniGame()
    {
        // A game gone is forgotten (the next one may take its place in memory).
        MiniGame* game = c.Screen() == "board" ? HostedMiniGame(Board()) : nullptr;
        if (game == nullptr)
            mSolving = nullptr;
        if (game == nullptr || Board().mState != BoardWidjet_t::kMiniGame)
            return;
        if (mSolving != game) {
            mSolving = game;
            mSkipWanted = !SolveHostedMiniGame(*game);
        }
        if (mSkipWanted)
            if (Korvo::Widget* skip = ButtonById(&Board(), BoardWidjet_t::kSkipGame)) {
                c.Click(skip);
                ++mMiniGamesSkipped;
                mSkipWanted = false;
            }
    }
    MiniGame* mSolving = nullptr;
    bool mSkipWanted = false;

    // After a level whose stage lists a game for it, the board hosts that
    // game (after the level's story, skipped): solved here by its
    // auto-player.
    void HandleHostedMiniGame()
    {
        if (!c.RunUntil(
                [&] {
                    DismissTip();
                    return HostedMiniGame(Board()) != nullptr || c.Screen() != "board" ||
                           Board().mState == BoardWidjet_t::kPlay;
                },
                60000))
            return;
        if (MiniGame* game = HostedMiniGame(Board())) {
            mSolving = game;
            mSkipWanted = !SolveHostedMiniGame(*game);
        }
    }

    // Solves the game the board hosts, then checks that the board paid the
    // mini-game bonus for it and recorded it completed, in memory and on the
    // disk. False when the game was not solved.
    bool SolveHostedMiniGame(MiniGame& game)
    {
        ++mMiniGames;
        const int id = Board().mMiniGameId;
        const ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
        const int before = progress.levelScore;
        const bool solved = SolveMiniGame(game, c, [&] {
            DismissTip();
            c.Step();
        });
        if (!solved || game.skipped)
            return false;
        ++mMiniGamesSolved;
        mSolvedMiniGames.push_back(id);
        // The bonus comes as the game ends; for a hidden-object room once
        // the screen has come back from black.
        EXPECT_TRUE(c.RunUntil(
            [&] {
                DismissTip();
                return progress.levelScore != before || !Board().HostingMiniGame();
            },
            20000))
            << "mini-game " << id << " ended but the board never went on";
        EXPECT_EQ(progress.levelScore, before + gBonusMinigame) << "the bonus for the solved mini-game " << id;
        const ProgressRecord& saved = c.SavedProgress(UserProfile::kAdventure);
        EXPECT_EQ(saved.levelScore, progress.levelScore) << "mini-game " << id;
        EXPECT_EQ(saved.miniGameState[static_cast<size_t>(id)], ProgressRecord::kMiniGameCompleted)
            << "mini-game " << id;
        return true;
    }

    // Every mini-game the stages place was met and solved, none skipped.
    void ExpectEveryMiniGameSolved()
    {
        StageList* stages = gStagesAdventure;
        ASSERT_NE(stages, nullptr);
        std::vector<int> placed;
        for (int s = 0; s < stages->GetStageCount(); ++s) {
            const Stage* stage = stages->GetStage(s);
            for (int position = 0; position < stage->GetLevelCount(stages->mGameType); ++position)
                if (const int id = stage->GetMiniGameForLevel(position); Stage::IsMiniGameId(id))
                    placed.push_back(id);
        }
        std::vector<int> solved = mSolvedMiniGames;
        std::sort(placed.begin(), placed.end());
        std::sort(solved.begin(), solved.end());
        EXPECT_EQ(solved, placed) << "the mini-games solved against those the stages place";
        EXPECT_EQ(mMiniGamesSkipped, 0) << "hosted mini-games skipped";
    }

    // --- Checks --------------------------------------------------------------------------------
    // The record of the mode on the disk says what the game holds.
    void ExpectDiskMatchesMemory(int mode)
    {
        const ProgressRecord* memory = ProfileManager::Instance().GetProgress();
        ASSERT_NE(memory, nullptr);
        const ProgressRecord& saved = c.SavedProgress(mode);
        // In the level list the place is only the card chosen.
        if (mode == UserProfile::kAdventure) {
            EXPECT_EQ(saved.stageIndex, memory->stageIndex);
            EXPECT_EQ(saved.levelPosition, memory->levelPosition);
        }
        EXPECT_EQ(saved.totalScore, memory->totalScore);
        EXPECT_EQ(saved.gameStarted, memory->gameStarted);
        EXPECT_EQ(saved.levelRecords, memory->levelRecords);
    }

    // --- Screens -------------------------------------------------------------------------------
    bool WaitForAny(const std::vector<std::string>& screens)
    {
        const bool reached = c.RunUntil(
            [&] {
                DismissTip();
                return std::find(screens.begin(), screens.end(), c.Screen()) != screens.end();
            },
            120000);
        if (reached)
            c.Note(c.Screen());
        else
            ADD_FAILURE() << "still on " << c.Screen();
        return reached;
    }
    bool WaitForScreen(const std::string& screen) { return WaitForAny(std::vector<std::string>{screen}); }

    void ClickOnScreen(const std::string& screen, int id, const std::string& what)
    {
        ASSERT_TRUE(WaitForScreen(screen));
        c.ClickButton([&]() -> Korvo::WidgetContainer* { return ScreenWidget(screen); }, id, what);
    }
    Korvo::WidgetContainer* ScreenWidget(const std::string& screen) const
    {
        GameApp& app = *c.mApp;
        if (screen == "menu")
            return app.mMainScreen;
        if (screen == "map")
            return app.mMapScreen;
        if (screen == "list")
            return app.mSimpleScreen;
        if (screen == "comic")
            return app.mComixScreen;
        if (screen == "gameover")
            return app.mGameOverScreen;
        if (screen == "scores")
            return app.mHighScoresScreen;
        if (screen == "clothes")
            return app.mClothesScreen;
        return app.mBoardScreen;
    }
    BoardWidjet_t& Board() const { return c.Board(); }
    std::u16string PlayerName() const { return std::u16string(c.mPlayer.begin(), c.mPlayer.end()); }

    Campaign& c;
    // Game time the player waits after each pair: 0 plays as fast as the
    // board lets it (the test's pace); a bench sets a player's pace.
    int mPairPauseMs = 0;
    int mAdventureLevels = 0;
    int mShuffles = 0;
    int mMiniGames = 0;
    int mMiniGamesSolved = 0;
    int mMiniGamesSkipped = 0;
    std::vector<int> mSolvedMiniGames; // their ids, in the order met
    int mHelpPages = 0;
    int mListLevels = 0;
    int mUndos = 0;
    int mStories = 0;
    int mDeadEnds = 0;
    int mLevelDeadEnds = 0;
    int mLostLevels = 0;   // dead ends no shuffle could mend, played again
    int mLevelReplays = 0;
    int mFruitlessShuffles = 0;
    int mOtherPairs = 0;
};

} // namespace campaign
