// The campaign's player: what it clicks on each screen, how it clears a
// board (the first pair of the layout's own list of available pairs, the
// board's shuffle when none is left), and what it checks after each step
// against the player's file and the score table on the disk.
//
// It plays as a player who looks and listens: it stays a moment on every
// screen with music before choosing; once a level it turns the shading box
// and presses Hint, and each must change the tiles' pixels in the frame it
// gets; it closes every tip and help page by its own button, which must
// close it; in the adventure it waits for the jewels and takes them (the
// stage's clothes are bought with them, the board shows the clothes screen
// for each item), and it reads the jewels found off the tally and the
// clothes off the player's file.
#pragma once

#include "framework/widgets/Checkbox.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/base/Bonuses.h"
#include "game/base/GameServices.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/effects/Shadow.h"
#include "game/screens/SimplePaging.h"
#include "game/ui/RadioButton.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "game/ui/dialogs/TipWidget.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "tests/e2e/CampaignDriver.h"
#include "tests/e2e/BoardLooks.h"
#include "tests/e2e/HostedMiniGames.h"
#include "tests/e2e/JewelsInPlay.h"
#include "tests/game/layout/LayoutPlaySupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace campaign {

// How long a player stays on a screen with music before choosing (past
// the silence the run allows), and once, at the end, on the menu: past the
// end of the menu's track.
constexpr uint32_t kLingerMs = 2600;
constexpr uint32_t kLongLingerMs = 32000;
// One frame in this many is drawn while the player only waits (every five
// seconds: the frames are still looked over, and cost little).
constexpr int kDrawEveryWaiting = 300;
// One frame in this many is drawn while a clothes jewel flies to the bar,
// and while a move's tiles leave or fly.
constexpr int kDrawEveryFlying = 48;
constexpr int kDrawEveryMoving = 12;
// The adventure's player plays a level down to this many tiles, then waits
// for the jewels to show (a minute or two after the level's start).
constexpr int kJewelWaitTiles = 16;
// A pixel counts as changed by the shading or a hint when a channel moved
// by more than this.
constexpr int kPixelChange = 8;
// The points a pair that starts the combo mode adds to the total.
constexpr int kComboModePoints = 100;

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

    // A new adventure from the menu, through the comic and the map, to its
    // first level in play.
    void PlayTheFirstLevel()
    {
        ASSERT_NO_FATAL_FAILURE(BeginAdventure());
        ClickOnScreen("map", MapWidget_t::kPlay, "Play");
        ASSERT_TRUE(WaitForScreen("board"));
        ASSERT_NO_FATAL_FAILURE(WaitForPlay());
    }

    // A first start: the game started, its first player named and the first
    // level of a new adventure in play.
    void FirstStartToTheFirstLevel()
    {
        ASSERT_NO_FATAL_FAILURE(c.Start());
        ASSERT_NO_FATAL_FAILURE(NameFirstPlayer());
        ASSERT_NO_FATAL_FAILURE(PlayTheFirstLevel());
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
                        Board().LevelEnd().CompleteResult() == 2)
                << "stage " << saved.stageIndex << " level " << saved.levelPosition;
            EXPECT_TRUE(saved.gameStarted || Board().LevelEnd().CompleteResult() == 2);
            if (saved.stageIndex > before.stageIndex || Board().LevelEnd().CompleteResult() == 2)
                ExpectStageJewelsAndClothes(before.stageIndex);
            if (Board().LevelEnd().CompleteResult() == 2)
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
                if (Korvo::Widget* done = ButtonById(c.mApp->Screen<ScreenRole::GameOver>(), 1))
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
        mLitBoard = boardlooks::Frame(c);
        for (int pairs = 0; pairs < 3; ++pairs)
            ASSERT_NO_FATAL_FAILURE(TakeOnePair());
        // The pause (Space) and the in-game menu (Escape) darken the board
        // behind them, and leave it as they came (the same keys).
        c.PressKey(SDLK_SPACE);
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kPauseDialog) != nullptr; }, 10000));
        ExpectShadowDarkens("pause", BoardConstants::kDialogShadowAlpha);
        c.PressKey(SDLK_SPACE);
        ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().DialogShadow() == nullptr && Board().Dialogs().PauseCount() == 0; }, 10000));
        c.PressKey(SDLK_ESCAPE);
        ASSERT_TRUE(c.RunUntil([&] { return c.ShownPopup(BoardConstants::kMenuDialog) != nullptr; }, 10000));
        ExpectShadowDarkens("in-game menu", BoardConstants::kDialogShadowAlpha);
        c.PressKey(SDLK_ESCAPE);
        ASSERT_TRUE(c.RunUntil([&] { return Board().Dialogs().DialogShadow() == nullptr && Board().Dialogs().PauseCount() == 0; }, 10000));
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
            SimpleWidget_t* list = c.mApp->Screen<ScreenRole::SimpleList>();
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
        // The player stays on the menu past the end of its track: the menu's
        // music goes on.
        Linger(kLongLingerMs);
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
        mLevelJewels = 0;
        mJewelsAwaited = false;
        ASSERT_NO_FATAL_FAILURE(CheckShadingAndHint());
        Layout_t* layout = Board().CurrentLayout();
        const int limit = layout->GetItemCount() * 8 + 80;
        const bool jewels = CurrentGameMode() == GameMode::Adventure;
        // The total changes in play only by a combo's points, which a move
        // gives when its pair starts the combo mode: the total the level's
        // end adds to is the one before the last move, and those points.
        int totalAtEnd = ProfileManager::Instance().GetProgress()->totalScore;
        for (int moves = 0; !layout->IsCleared(); ++moves) {
            ASSERT_LT(moves, limit) << "the board " << layout->mLayoutName << " does not clear";
            const int totalBefore = ProfileManager::Instance().GetProgress()->totalScore;
            const bool comboBefore = layout->mComboModeOn;
            if (jewels) {
                ASSERT_NO_FATAL_FAILURE(TakeJewels());
            }
            ASSERT_NO_FATAL_FAILURE(TakeOnePair());
            totalAtEnd = totalBefore + (!comboBefore && layout->mComboModeOn ? kComboModePoints : 0);
            if (Board().LevelEnd().DeadEnd()) {
                ASSERT_NO_FATAL_FAILURE(ReplayLostLevel());
                layout = Board().CurrentLayout();
                moves = 0;
            }
        }
        // The tally, once it has flown in.
        ASSERT_TRUE(c.RunUntil(
            [&] {
                DismissTip();
                return c.ShownPopup(BoardConstants::kLevelCompleteDialog) != nullptr;
            },
            120000))
            << "no tally after " << layout->mLayoutName;
        c.Note("tally");
        ExpectShadowDarkens("tally", BoardConstants::kTallyShadowAlpha);
        ExpectTallyJewels();
        if (CurrentGameMode() == GameMode::Adventure)
            TellLevelJewels();
        const ProgressRecord& progress = *ProfileManager::Instance().GetProgress();
        std::printf("Campaign: %s level %d-%d (%s) cleared, level score %d, total %d\n",
                    CurrentGameMode() == GameMode::Adventure ? "adventure" : "simple", Board().Level().StageIndex() + 1,
                    Board().Level().LevelPosition() + 1, layout->mLayoutName.c_str(), progress.levelScore,
                    progress.totalScore);
        const int shownTotal = ExpectTallyAddsUp(totalAtEnd);
        const std::string cleared = layout->mLayoutName;
        c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLevelCompleteDialog); }, 0, "the tally's Ok");
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kLevelCompleteDialog) == nullptr; }, 20000));
        // The total the tally showed is the player's, in the game and in
        // the player's file.
        const int mode = CurrentGameMode() == GameMode::Adventure ? UserProfile::kAdventure : UserProfile::kSimple;
        EXPECT_EQ(ProfileManager::Instance().GetProgress()->totalScore, shownTotal)
            << "the total after the tally of " << cleared;
        EXPECT_EQ(c.SavedProgress(mode).totalScore, shownTotal)
            << "the total in the player's file after the tally of " << cleared;
    }

    // The tally's lines as it shows them: the level's score (its jewels'
    // points in it) as the board counted it, the time bonus the board
    // gave, their sum, and the game's total: the total as the level ended
    // plus that sum. Returns the game's total shown.
    int ExpectTallyAddsUp(int totalAtEnd)
    {
        auto* tally = dynamic_cast<LevelCompleteWidget_t*>(c.Dialog(BoardConstants::kLevelCompleteDialog));
        if (tally == nullptr) {
            ADD_FAILURE() << "no tally on " << c.Where();
            return -1;
        }
        int shown[TallyReveal::kSteps] = {};
        for (int step = 0; step < TallyReveal::kSteps; ++step)
            if (step != 2)
                shown[step] = TallyNumber(*tally, step);
        const std::string where = " on the tally of " + Board().CurrentLayout()->mLayoutName;
        EXPECT_EQ(shown[0], ProfileManager::Instance().GetProgress()->levelScore) << "the level's score" << where;
        EXPECT_EQ(shown[1], Board().LevelEnd().TimeBonus()) << "the time bonus" << where;
        EXPECT_EQ(shown[3], shown[0] + shown[1]) << "the level's total" << where;
        EXPECT_EQ(shown[4], totalAtEnd + shown[3]) << "the game's total" << where << ": " << totalAtEnd
                                                   << " before the level's end";
        return shown[4];
    }
    // The number a line of the tally shows ("12,345"); -1 when it shows none.
    static int TallyNumber(LevelCompleteWidget_t& tally, int step)
    {
        const Korvo::HyperlinkWidget* label = tally.ValueLabel(step);
        if (label == nullptr)
            return -1;
        std::string digits;
        for (char16_t ch : label->mLabel)
            if (ch != u',')
                digits += ch >= u'0' && ch <= u'9' ? static_cast<char>(ch) : '?';
        if (digits.empty() || digits.find('?') != std::string::npos)
            return -1;
        return std::stoi(digits);
    }

    // A dead end that no shuffle can mend loses the level: Replay, as a
    // player would, on a fresh deal, with other pairs taken first.
    void ReplayLostLevel()
    {
        ASSERT_LT(++mLevelReplays, 8) << "the level is lost again and again";
        ++mLostLevels;
        c.ClickButton([&] { return c.ShownPopup(BoardConstants::kLoseDialog); }, BoardConstants::kLoseReplay,
                      "the lost level's Replay");
        ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kLoseDialog) == nullptr; }, 20000));
        ASSERT_NO_FATAL_FAILURE(WaitForPlay());
        ASSERT_FALSE(Board().LevelEnd().DeadEnd());
        // A fresh deal: its own jewels (those not yet found), its own tally.
        mLevelJewels = 0;
        mJewelsAwaited = false;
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
                return c.Screen() == "board" && Board().GetBoardState() == BoardWidjet_t::kPlay && Board().Dialogs().PauseCount() == 0;
            },
            60000))
            << "the board never came into play (state " << Board().GetBoardState() << ", pause " << Board().Dialogs().PauseCount()
            << ", mini-game " << Board().HostedGame().Id() << ")";
        c.Note("board");
    }

    // One pair of the layout's own list taken by two clicks; with no pair
    // left, the board's shuffle.
    void TakeOnePair()
    {
        BoardWidjet_t& board = Board();
        Layout_t* layout = board.CurrentLayout();
        DismissTip();
        if (c.ShownPopup(BoardConstants::kNoMovesOffer) != nullptr) {
            c.ClickButton([&] { return c.ShownPopup(BoardConstants::kNoMovesOffer); }, 1, "the offer's Ok");
            ASSERT_TRUE(c.RunUntil([&] { return c.Dialog(BoardConstants::kNoMovesOffer) == nullptr; }, 10000));
        }
        if (board.LevelEnd().DeadEnd())
            return; // no shuffle can mend it: the level is lost, and played again
        ASSERT_EQ(c.Dialog(BoardConstants::kLoseDialog), nullptr) << "the level was lost";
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
                        return c.Dialog(BoardConstants::kNoMovesOffer) == nullptr &&
                               ButtonById(&board, BoardConstants::kUndo) != nullptr;
                    },
                    20000))
                    << "no Undo to press";
                c.Click(ButtonById(&board, BoardConstants::kUndo));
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
                    return (c.Dialog(BoardConstants::kNoMovesOffer) == nullptr &&
                            ButtonById(&board, BoardConstants::kShuffle) != nullptr) ||
                           layout->IsCleared();
                },
                20000))
                << "type " << board.Level().GameType() << " state " << board.GetBoardState() << " pause " << board.Dialogs().PauseCount()
                << " nongoal " << layout->CountNonGoal() << " shuffle " << layout->mShuffleState << " removable "
                << layout->CountRemovable() << " offer " << (c.Dialog(BoardConstants::kNoMovesOffer) != nullptr)
                << " dontshow " << ProfileManager::Instance().GetProgress()->pairLeftDontShow << " tiles "
                << TilesOf(*layout).size();
            if (layout->IsCleared())
                return;
            c.Click(ButtonById(&board, BoardConstants::kShuffle));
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
        } else if (mJewelsAwaited) {
            choice = PairOverAJewel();
        }
        const LayoutPair pair = layout->mPairs[choice];
        // The list counts a pair that the last one taken frees; the pointer
        // picks its tiles once that one has left the board, and where the
        // board hears it (a tip flying in over a tile is closed first).
        c.RunUntil([&] { return layout->IsSelectable(pair.first) && layout->IsSelectable(pair.second); }, 5000);
        // A tip that opens under the pointer as it clicks takes the click:
        // the tile is clicked again once the tip is closed.
        int x = 0, y = 0;
        const size_t steps = layout->mUndoSteps.size();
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
        // The pair leaves (or a bonus starts its work), watched with frames
        // drawn sparsely: the flights and bursts of a move are alike from
        // one move to the next.
        ASSERT_TRUE(c.RunSparselyUntil(
            [&] {
                // The collecting game types move tiles instead: their two
                // tiles fly across, and the list is made anew once they
                // land (until then it still offers the move taken).
                const bool landed = layout->mSwapFirst < 0 &&
                                    (layout->mUndoSteps.size() != steps || layout->mPairs.empty() ||
                                     std::find(layout->mPairs.begin(), layout->mPairs.end(), pair) ==
                                         layout->mPairs.end());
                return layout->IsCleared() || !layout->Item(pair.first)->IsActive() || layout->mBonusMode != 0 ||
                       landed || board.GetBoardState() != BoardWidjet_t::kPlay;
            },
            5000, kDrawEveryMoving))
            << "the pair " << pair.first << "," << pair.second << " stayed (board state " << board.GetBoardState() << ", pause "
            << board.Dialogs().PauseCount() << ", mini-game " << board.HostedGame().Id() << ", under the pointer "
            << (c.WidgetAt(x, y) == &board ? "the board" : "another widget") << ", selected " << layout->mSelected
            << ")";
        if (mPairPauseMs > 0)
            c.RunFor(mPairPauseMs);
    }

    // The board's offer to shuffle when no pair is left, once it has flown
    // in: its Ok.
    void CloseNoMovesOffer()
    {
        if (FlyWidget_t* offer = c.ShownPopup(BoardConstants::kNoMovesOffer))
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
        if (Korvo::Dialog* tip = c.Dialog(GameServices::kTipDialogId))
            if (Korvo::Widget* ok = ButtonById(tip, 1)) {
                auto* tipWidget = dynamic_cast<TipWidget*>(tip);
                const int tipId = tipWidget != nullptr ? tipWidget->mTipId : -1;
                const int shown = tipWidget != nullptr ? tipWidget->mShownUpdates : 0;
                c.Click(ok);
                // The next tip may open in the memory of the one closed:
                // the same tip is the one of the same id, shown as long.
                ExpectClosedByItsButton(
                    [&] {
                        auto* now = dynamic_cast<TipWidget*>(c.Dialog(GameServices::kTipDialogId));
                        return now != nullptr && now == tip && now->mTipId == tipId && now->mShownUpdates >= shown;
                    },
                    "tip " + std::to_string(tipId), "OK");
            }
        if (Korvo::Dialog* help = c.Dialog(BoardConstants::kHelpDialog))
            if (Korvo::Widget* close = ButtonById(help, HelpWidget_t::kClose)) {
                ++mHelpPages;
                c.Click(close);
                ExpectClosedByItsButton([&] { return c.Dialog(BoardConstants::kHelpDialog) == help; }, "help page",
                                        "Close");
            }
    }

    // Hosts mini-game `id` over the board in play, in place of any game
    // before it, and waits until it is in: its tip read, its cover gone and
    // the board's frames faded away and still.
    void HostMiniGameSettled(int id, const std::string& kind)
    {
        BoardWidjet_t& board = c.Board();
        board.HostMiniGame(id);
        ASSERT_TRUE(board.HostingMiniGame()) << kind << " is not hosted";
        ASSERT_TRUE(c.RunUntil(
            [&] {
                DismissTip();
                return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.HostedGame().Cover() == nullptr &&
                       !board.Frames().Fading() && !board.Pictures().Moving() &&
                       c.Dialog(GameServices::kTipDialogId) == nullptr;
            },
            30000))
            << kind << " never settled in";
    }

    // A pop-up whose own button was pressed has gone (or given way to the
    // next one) within a moment; one that stays is a fault, told once for
    // that pop-up, and the run goes on (the game may close it otherwise).
    void ExpectClosedByItsButton(const std::function<bool()>& stillOpen, const std::string& what,
                                 const std::string& button)
    {
        if (mStuckDialogs.count(what) != 0)
            return;
        if (c.RunUntil([&] { return !stillOpen(); }, 1000))
            return;
        mStuckDialogs.insert(what);
        c.Fault("stays open: " + what + (c.Screen() == "board" && Board().HostingMiniGame()
                                              ? " over mini-game " + std::to_string(Board().HostedGame().Id())
                                              : " on " + c.Screen()),
                "on " + c.Where() + ", " + c.FrameName() + ": the " + what + " stayed open after its own " + button +
                    " was pressed",
                true);
    }
    std::set<std::string> mStuckDialogs;

    // A story told on the board before a level: its "SkipDialog" button,
    // found by name, when the board shows it (boards without stories never
    // do).
    void SkipStory()
    {
        if (c.Screen() != "board")
            return;
        auto* skip = dynamic_cast<Korvo::ButtonWidget*>(Board().UI().GetWidget("SkipDialog"));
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
        if (game == nullptr || Board().GetBoardState() != BoardWidjet_t::kMiniGame)
            return;
        if (mSolving != game) {
            mSolving = game;
            mSkipWanted = !SolveHostedMiniGame(*game);
        }
        if (mSkipWanted)
            if (Korvo::Widget* skip = ButtonById(&Board(), BoardConstants::kSkipGame)) {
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
                           Board().GetBoardState() == BoardWidjet_t::kPlay;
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
        const int id = Board().HostedGame().Id();
        // The game's rules tip, when it has one, opens as the game has
        // faded in: closed by its own OK before the game is played.
        c.RunUntil([&] { return c.Dialog(GameServices::kTipDialogId) != nullptr; }, 5000);
        DismissTip();
        if (auto* room = dynamic_cast<ISpyWidget*>(&game))
            CheckRoomHint(*room);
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

    // --- What the board shows -----------------------------------------------------------------
    static void PointAtMiddle(Campaign& c, Korvo::Widget* widget)
    {
        const Korvo::Point at = widget->GetAbsPos();
        c.MoveTo(at.mX + widget->mWidth / 2, at.mY + widget->mHeight / 2);
    }
    // The pixels of the boxes that differ between the two frames.
    static long ChangedInBoxes(const boardlooks::Shot& a, const boardlooks::Shot& b,
                               const std::vector<boardlooks::Box>& boxes)
    {
        long changed = 0;
        for (const boardlooks::Box& box : boxes)
            changed += boardlooks::ChangesIn(a, b, box, {}, kPixelChange).changed;
        return changed;
    }

    // Once a level, before the first pair: the box "Shade the blocked
    // tiles" turned over changes the blocked tiles, and Hint lights its pair
    // (both in the frame the player gets, against the frame before).
    void CheckShadingAndHint()
    {
        BoardWidjet_t& board = Board();
        Layout_t* layout = board.CurrentLayout();
        c.RunUntil(
            [&] {
                DismissTip();
                return layout->mFadeMode == 2 && layout->mShuffleState == 0;
            },
            5000);
        if (board.GetBoardState() != BoardWidjet_t::kPlay || board.Dialogs().PauseCount() != 0 ||
            c.Dialog(GameServices::kTipDialogId) != nullptr)
            return;
        // The blocked tiles whose faces show: one under a tile of the layer
        // above on every quarter shows nothing of its shade.
        std::vector<boardlooks::Box> blocked;
        for (const boardlooks::TileShade& tile : boardlooks::TilesOnBoard(*layout))
            if (tile.blocked && !tile.hidden)
                blocked.push_back(tile.box);
        Korvo::Checkbox* shade = board.UIWidget<Korvo::Checkbox>("FreeTiles");
        if (!blocked.empty() && shade != nullptr && shade->mVisible && !shade->mDisabled) {
            // Turned over and back: each turn changes the blocked tiles, and
            // the board is left shaded as it was.
            PointAtMiddle(c, shade);
            for (int turn = 0; turn < 2; ++turn) {
                const boardlooks::Shot before = boardlooks::Frame(c);
                c.Click(shade);
                c.RunFor(100);
                const boardlooks::Shot after = boardlooks::Frame(c);
                ++mShadingTurns;
                if (ChangedInBoxes(before, after, blocked) == 0)
                    c.Fault("shading changes nothing",
                            "on " + c.Where() + ", " + c.FrameName() + ": the box \"Shade the blocked tiles\" turned " +
                                (shade->mChecked ? "on" : "off") + " and no pixel of the " +
                                std::to_string(blocked.size()) + " blocked tiles changed",
                            true);
            }
        }
        Korvo::Widget* hint = ButtonById(&board, BoardConstants::kHint);
        if (hint == nullptr || layout->mPairs.empty())
            return;
        PointAtMiddle(c, hint);
        const boardlooks::Shot before = boardlooks::Frame(c);
        mLitBoard = before;
        c.Click(hint);
        ++mHintPresses;
        const LayoutItem* first = layout->HintPairItem(0);
        const LayoutItem* second = layout->HintPairItem(1);
        if (first == nullptr || second == nullptr) {
            c.Fault("hint gives no pair", "on " + c.Where() + ", " + c.FrameName() +
                                              ": Hint was pressed with free pairs on the board and showed none",
                    true);
            return;
        }
        // The glow on the pair it shows (nothing else moves there while
        // the pointer rests on the button).
        const std::vector<boardlooks::Box> glows = {boardlooks::HintGlowBox(*first), boardlooks::HintGlowBox(*second)};
        long changed = 0;
        for (int look = 0; look < 3 && changed == 0; ++look) {
            c.RunFor(150);
            changed = ChangedInBoxes(before, boardlooks::Frame(c), glows);
        }
        if (changed == 0)
            c.Fault("hint shows nothing", "on " + c.Where() + ", " + c.FrameName() +
                                              ": Hint was pressed and no pixel about the two tiles of its pair "
                                              "changed within half a second",
                    true);
    }

    // The bottom frame under the board's buttons: the same on every level,
    // and no pop-up covers it.
    static constexpr boardlooks::Box kUnderButtons{600, 742, 260, 24};
    // A pop-up over the board darkens it behind itself: once its shadow is
    // at its darkness (alpha), the bottom frame keeps the light the shadow
    // leaves of what it had at the level's start (mLitBoard).
    void ExpectShadowDarkens(const std::string& popup, int alpha)
    {
        if (mLitBoard.width == 0)
            return;
        c.RunUntil([&] { return Board().Dialogs().DialogShadow() != nullptr && Board().Dialogs().DialogShadow()->alpha >= alpha; }, 10000);
        ++mShadowsSeen;
        const double lit = boardlooks::Brightness(mLitBoard, kUnderButtons);
        const double dark = boardlooks::Brightness(boardlooks::Frame(c), kUnderButtons);
        const double left = lit > 0.0 ? dark / lit : 1.0;
        const double expected = 1.0 - alpha / 255.0;
        if (std::abs(left - expected) > 0.05)
            c.Fault("shadow of " + popup, "on " + c.Where() + ", " + c.FrameName() + ": behind the " + popup +
                                              " the board keeps " + std::to_string(int(left * 100.0 + 0.5)) +
                                              "% of its light, not the shadow's " +
                                              std::to_string(int(expected * 100.0 + 0.5)) + "%",
                    true);
    }

    // Once a hidden-object room: the board's Hint rings an item still to
    // be found, in the frame the player gets.
    void CheckRoomHint(ISpyWidget& room)
    {
        BoardWidjet_t& board = Board();
        c.RunUntil(
            [&] {
                DismissTip();
                return board.GetBoardState() == BoardWidjet_t::kMiniGame && board.Dialogs().PauseCount() == 0 &&
                       board.HostedGame().Cover() == nullptr;
            },
            10000);
        Korvo::Widget* hint = ButtonById(&board, BoardConstants::kHint);
        if (hint == nullptr || board.GetBoardState() != BoardWidjet_t::kMiniGame)
            return;
        PointAtMiddle(c, hint);
        const boardlooks::Shot before = boardlooks::Frame(c);
        c.Click(hint);
        ++mRoomHints;
        if (room.hint == nullptr) {
            c.Fault("room hint gives nothing", "on " + c.Where() + ", " + c.FrameName() +
                                                   ": Hint was pressed in a room with items to find and rang none",
                    true);
            return;
        }
        // The ring turns about the item, 128 pixels wide at most 1.1 times.
        const std::vector<boardlooks::Box> ring = {
            boardlooks::Box{room.hint->posX - 75, room.hint->posY - 75, 150, 150}};
        long changed = 0;
        for (int look = 0; look < 3 && changed == 0; ++look) {
            c.RunFor(150);
            changed = ChangedInBoxes(before, boardlooks::Frame(c), ring);
        }
        if (changed == 0)
            c.Fault("room hint shows nothing", "on " + c.Where() + ", " + c.FrameName() +
                                                   ": Hint was pressed in the room and no pixel about the item it "
                                                   "rang changed within half a second",
                    true);
    }

    // --- Jewels --------------------------------------------------------------------------------
    bool JewelsLeft() const
    {
        const std::vector<JewelOnBoard>& jewels = Board().Jewels().OnBoard().jewels;
        return std::any_of(jewels.begin(), jewels.end(), [](const JewelOnBoard& j) { return !j.found; });
    }
    // Every jewel not found has faded in far enough to be clicked.
    bool JewelsShown() const
    {
        for (const JewelOnBoard& jewel : Board().Jewels().OnBoard().jewels)
            if (!jewel.found && int(jewel.image.alpha) <= JewelsOnBoard::kClickableAlpha)
                return false;
        return true;
    }
    // With few tiles left the player waits for the level's jewels (once
    // a deal); then, before each pair, takes every jewel in sight that the
    // pointer reaches.
    void TakeJewels()
    {
        Layout_t* layout = Board().CurrentLayout();
        // The pairs game thins its board two tiles at a time: the wait
        // comes near its end. The collections and the layers may clear
        // many tiles at once, and a board with goal tiles ends with its
        // last goal tile, however many others are left: the wait comes at
        // the start.
        const bool goals = layout->CountNonGoal() != layout->CountActive();
        const bool waitNow = Board().Level().GameType() != 0 || goals || layout->CountActive() <= kJewelWaitTiles;
        if (!mJewelsAwaited && JewelsLeft() && waitNow) {
            // The jewels stand still while the board is paused (the offer
            // to shuffle when no pair is left, a pop-up): the offer is
            // taken, anything else ends the wait until the next move.
            c.RunSparselyUntil(
                [&] {
                    DismissTip();
                    CloseNoMovesOffer();
                    return JewelsShown() || c.Screen() != "board" || Board().GetBoardState() != BoardWidjet_t::kPlay ||
                           (Board().Dialogs().PauseCount() != 0 && c.Dialog(BoardConstants::kNoMovesOffer) == nullptr);
                },
                240000, kDrawEveryWaiting);
            mJewelsAwaited = JewelsShown();
        }
        if (!mJewelsAwaited)
            return;
        for (;;) {
            DismissTip();
            if (c.Screen() != "board" || Board().GetBoardState() != BoardWidjet_t::kPlay || Board().Dialogs().PauseCount() != 0)
                return;
            JewelOnBoard* jewel = JewelUnderReach(c, -1);
            if (jewel == nullptr)
                return;
            const bool clothes = Board().Jewels().JewelKind(*jewel) == kClothesJewel;
            const size_t owned = ProfileManager::Instance().GetProgress()->ownedClothes.size();
            if (!CollectJewel(c, *jewel)) {
                const Korvo::Point at = BoardJewels::JewelCentre(*jewel);
                ADD_FAILURE() << "a click on the jewel at " << at.mX << "," << at.mY << " did not take it, on "
                              << c.Where();
                return;
            }
            ++mLevelJewels;
            ++(clothes ? mStageClothesJewels : mStageScoreJewels);
            ++mJewelsTaken;
            // A clothes jewel flies to the clothes bar in a trail of sparks:
            // the player watches it land (frames drawn sparsely: the
            // sparks cost a software renderer dear, and the frames drawn
            // are still looked over).
            if (clothes)
                c.RunSparselyUntil(
                    [&] {
                        DismissTip();
                        return c.Screen() != "board" || Board().Jewels().Flights().IsEmpty();
                    },
                    10000, kDrawEveryFlying);
            const std::vector<int>& nowOwned = ProfileManager::Instance().GetProgress()->ownedClothes;
            if (clothes && nowOwned.size() > owned) {
                ASSERT_NO_FATAL_FAILURE(VisitClothesScreen(nowOwned.back()));
            }
        }
    }
    // Once the jewels show, the pair to take first is one whose tile lies
    // over a jewel still to find (the first of the list when none does).
    size_t PairOverAJewel() const
    {
        Layout_t* layout = Board().CurrentLayout();
        for (size_t p = 0; p < layout->mPairs.size(); ++p) {
            const LayoutPair pair = layout->mPairs[p];
            int x = 0, y = 0;
            if (!layout->IsSelectable(pair.first) || !layout->IsSelectable(pair.second) ||
                !layouttest::PointOn(*layout, pair.first, x, y) || !layouttest::PointOn(*layout, pair.second, x, y))
                continue;
            for (int tile : {pair.first, pair.second}) {
                const boardlooks::Box box = boardlooks::TileBox(*layout->Item(tile));
                for (const JewelOnBoard& jewel : Board().Jewels().OnBoard().jewels) {
                    const Korvo::Point centre = BoardJewels::JewelCentre(jewel);
                    if (!jewel.found && box.Holds(centre.mX, centre.mY))
                        return p;
                }
            }
        }
        return 0;
    }
    // The clothes jewel that bought an item fills the bar: the board shows
    // the clothes screen, where the heroine puts the item on; Back returns
    // to the level.
    void VisitClothesScreen(int item)
    {
        ASSERT_TRUE(c.RunUntil(
            [&] {
                DismissTip();
                return c.Screen() == "clothes";
            },
            30000))
            << "the item " << item << " was bought, but the board never showed the clothes screen; on " << c.Where();
        c.Note("clothes");
        ++mStageClothesVisits;
        ClothesWidget_t* clothes = c.mApp->Screen<ScreenRole::Clothes>();
        const ClothesItem* bought = gClothesCatalog.ItemById(item);
        EXPECT_TRUE(c.RunUntil([&] { return clothes->Doll().IsWorn(bought); }, 20000))
            << "the clothes screen never dressed the heroine in the new " << (bought != nullptr ? bought->mName : "?");
        ClickOnScreen("clothes", 1, "Back");
        ASSERT_TRUE(c.RunUntil(
            [&] {
                DismissTip();
                return c.Screen() == "board" && Board().GetBoardState() == BoardWidjet_t::kPlay && Board().Dialogs().PauseCount() == 0;
            },
            30000))
            << "the clothes screen's Back did not return to the level; on " << c.Where();
        c.Note("board");
    }
    // How the level's jewels went: taken, and of those left, the ones that
    // never showed.
    void TellLevelJewels() const
    {
        int left = 0, hidden = 0;
        for (const JewelOnBoard& jewel : Board().Jewels().OnBoard().jewels) {
            left += jewel.found ? 0 : 1;
            hidden += !jewel.found && int(jewel.image.alpha) <= JewelsOnBoard::kClickableAlpha ? 1 : 0;
        }
        std::printf("Campaign: level %d-%d, %d jewels taken, %d left (%d never shown)\n", Board().Level().StageIndex() + 1,
                    Board().Level().LevelPosition() + 1, mLevelJewels, left, hidden);
    }
    // The tally's count of jewels: those the player took in the level, of
    // the level's own number.
    void ExpectTallyJewels()
    {
        const StageLevel* level = Board().Level().PositionRecord();
        if (c.Dialog(BoardConstants::kLevelCompleteDialog) == nullptr || level == nullptr)
            return;
        const std::u16string shown = TallyJewelsText(c);
        const std::string expected =
            std::to_string(mLevelJewels) + "/" + std::to_string(level->mClothesCount + level->mBonusCount);
        EXPECT_EQ(std::string(shown.begin(), shown.end()), expected) << "the tally's jewels found, on " << c.Where();
    }
    // At a stage's end: a score jewel and a clothes jewel were taken in it,
    // its clothes are in the player's file, and each was shown on the
    // clothes screen from the board.
    void ExpectStageJewelsAndClothes(int stageIndex)
    {
        const Stage* stage = gStagesAdventure->GetStage(stageIndex);
        ASSERT_NE(stage, nullptr);
        const std::string name = "stage " + std::to_string(stageIndex + 1);
        EXPECT_GE(mStageScoreJewels, 1) << name << ": no score jewel taken";
        EXPECT_GE(mStageClothesJewels, 1) << name << ": no clothes jewel taken";
        // The clothes bought in the stage are in the player's file, and
        // each was shown on the clothes screen from the board; jewels
        // enough for the stage's first piece bought it.
        const std::vector<int>& owned = ProfileManager::Instance().GetProgress()->ownedClothes;
        const std::vector<int> saved = c.SavedPlayer().progress[UserProfile::kAdventure].ownedClothes;
        EXPECT_EQ(saved, owned) << name << ": the clothes in the player's file";
        const int bought = static_cast<int>(owned.size()) - mOwnedAtStageStart;
        EXPECT_EQ(mStageClothesVisits, bought) << name << ": the clothes screen shown from the board, once for each piece bought";
        if (!stage->mClothes.empty()) {
            const ClothesItem* first = gClothesCatalog.FindItem(stage->mClothes.front());
            ASSERT_NE(first, nullptr) << name << " offers " << stage->mClothes.front() << ", which the catalog lacks";
            if (mStageClothesJewels >= first->mCost) {
                EXPECT_NE(std::find(saved.begin(), saved.end(), first->mId), saved.end())
                    << name << ": " << mStageClothesJewels << " clothes jewels taken, and the " << first->mName
                    << " (" << first->mCost << ") is not in the player's file";
            }
        }
        mOwnedAtStageStart = static_cast<int>(owned.size());
        std::printf("Campaign: %s, %d score jewels and %d clothes jewels taken, %d of its %zu clothes bought and shown\n",
                    name.c_str(), mStageScoreJewels, mStageClothesJewels, mStageClothesVisits, stage->mClothes.size());
        mStageScoreJewels = mStageClothesJewels = mStageClothesVisits = 0;
    }

    // A player stays a moment on a screen with music before choosing
    // (once a visit): long enough to hear it.
    void Linger(uint32_t ms)
    {
        if (mLingeredAt == c.mReached.size() || !c.ScreenHasMusic())
            return;
        mLingeredAt = c.mReached.size();
        c.RunSparselyUntil(
            [&] {
                DismissTip();
                return false;
            },
            ms, kDrawEveryWaiting);
    }
    size_t mLingeredAt = 0;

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
        Linger(kLingerMs);
        c.ClickButton([&]() -> Korvo::WidgetContainer* { return ScreenWidget(screen); }, id, what);
    }
    Korvo::WidgetContainer* ScreenWidget(const std::string& screen) const
    {
        GameApp& app = *c.mApp;
        if (screen == "menu")
            return app.Screen<ScreenRole::MainMenu>();
        if (screen == "map")
            return app.Screen<ScreenRole::Map>();
        if (screen == "list")
            return app.Screen<ScreenRole::SimpleList>();
        if (screen == "comic")
            return app.Screen<ScreenRole::Comix>();
        if (screen == "gameover")
            return app.Screen<ScreenRole::GameOver>();
        if (screen == "scores")
            return app.Screen<ScreenRole::HighScores>();
        if (screen == "clothes")
            return app.Screen<ScreenRole::Clothes>();
        return app.Screen<ScreenRole::Board>();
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
    // Jewels: taken in the level (since its last deal), in the stage by
    // kind, in all; whether the level's jewels have been waited for; the
    // clothes screen's showings in the stage.
    int mLevelJewels = 0;
    int mStageScoreJewels = 0;
    int mStageClothesJewels = 0;
    int mStageClothesVisits = 0;
    int mOwnedAtStageStart = 0;
    int mJewelsTaken = 0;
    bool mJewelsAwaited = false;
    int mShadingTurns = 0;
    int mHintPresses = 0;
    int mRoomHints = 0;
    int mShadowsSeen = 0;
    // The board at a level's start, before any pop-up.
    boardlooks::Shot mLitBoard;
};

} // namespace campaign
