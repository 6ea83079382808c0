// The mini-game a stage puts before a level, hosted on the board headless
// with a stand-in game that counts what the board asks of it: it comes in
// once, is told of its end once, pays its bonus only when solved, is not
// played again once done, comes back without the story when it was left
// unfinished, hears nothing while the board is paused, is drawn again only
// when it says it moves or the pointer reaches it, and an id that is no
// game (or a game that cannot be made) leaves the level to go on as without
// one.
#include "game/board/BoardWidjet.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/base/Bonuses.h"
#include "game/ui/ButtonHint.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/board/BoardWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using B = BoardWidjet_t;

// What the board asked of the stand-in games.
struct Calls {
    int made = 0, starts = 0, stops = 0, updates = 0, frameSteps = 0, draws = 0;
    int moves = 0, downs = 0, ups = 0, drags = 0, skips = 0, hints = 0, destroyed = 0;
    std::vector<int> ids;
};

class StandInGame : public MiniGame {
public:
    explicit StandInGame(Calls& calls) : mCalls(calls) {}
    ~StandInGame() override { ++mCalls.destroyed; }
    void Start() override { ++mCalls.starts; }
    void Stop() override { ++mCalls.stops; }
    void Update() override { ++mCalls.updates; }
    void UpdateF(float) override { ++mCalls.frameSteps; }
    void Draw(Korvo::Graphics*) override { ++mCalls.draws; }
    void MouseMove(int, int) override { ++mCalls.moves; }
    void MouseDown(int, int, int) override { ++mCalls.downs; }
    void MouseUp(int, int, int) override { ++mCalls.ups; }
    void MouseDrag(int, int) override { ++mCalls.drags; }
    void Hint() override { ++mCalls.hints; }
    // As the games do: skipped, then over at once.
    void Skip() override
    {
        ++mCalls.skips;
        skipped = 1;
        listener->OnMiniGameFinished();
    }
    // The player solves it.
    void Solve() { listener->OnMiniGameFinished(); }
    bool Moving() const override { return moving; }

    bool moving = true; // what it tells the board of its picture

private:
    Calls& mCalls;
};

struct BoardHosting : boardtest::BoardLevel {
    BoardHosting()
    {
        WriteSmallLayout();
        WriteBoardUi();
        UseGames("1,0;2,11");
        ProfileManager::Instance().StartNewGame();
    }

    // A stage of three levels whose "Games" value is given.
    void UseGames(const std::string& games, const std::string& story = "")
    {
        std::string text = "[Main]\nName=Small\nGames=" + games + "\n" + story;
        for (int i = 1; i <= 3; ++i)
            text += "[Level0" + std::to_string(i) + "]\nName=SmallL0" + std::to_string(i) + "\nLayout=Small.lay\n";
        Write("stages/g.txt", text);
        LoadList(gStagesAdventure, "stages/list.txt", {"stages/g.txt"});
    }

    // A board whose games are stand-ins (null for the ids in `none`); like
    // the factory it starts every game but the hidden-object rooms.
    std::unique_ptr<B> HostingBoard(std::vector<int> none = {})
    {
        auto board = MakeBoard();
        board->HostedGame().SetMaker([this, none](int id) -> MiniGame* {
            calls.ids.push_back(id);
            if (std::find(none.begin(), none.end(), id) != none.end())
                return nullptr;
            ++calls.made;
            auto* game = new StandInGame(calls);
            if (id != 10 && id != 11)
                game->Start();
            return game;
        });
        return board;
    }

    // From Activate to the running game.
    std::unique_ptr<B> RunningGame()
    {
        auto board = HostingBoard();
        board->Activate();
        EXPECT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kMiniGame; }));
        return board;
    }

    StandInGame* Game(B& board) { return dynamic_cast<StandInGame*>(board.HostedGame().Game()); }
    int Banners(B& board, int tag)
    {
        int count = 0;
        for (const auto& entry : board.Effects().Overlay().mEntries)
            count += entry->object != nullptr && entry->object->mTag == tag ? 1 : 0;
        return count;
    }
    int Sounds(const std::string& name) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), name)); }
    uint8_t GameState(int id) { return Player().miniGameState[static_cast<size_t>(id)]; }

    Calls calls;
    platform::DebugOutputCapture output;
};

TEST_F(BoardHosting, TheLevelsGameComesInOnceAfterTheWaitAndIsToldOfItsEndOnce)
{
    auto board = HostingBoard();
    board->Activate();
    for (int i = 0; i < BoardConstants::kStartDelayTicks - 1; ++i)
        board->Update();
    EXPECT_EQ(calls.made, 0);
    EXPECT_EQ(board->GetBoardState(), B::kWaitingToStart);
    board->Update();
    ASSERT_EQ(board->GetBoardState(), B::kMiniGame);
    ASSERT_EQ(calls.ids, std::vector<int>{0});
    EXPECT_EQ(GameState(0), ProgressRecord::kMiniGameStarted);
    EXPECT_TRUE(board->UIWidget<Korvo::ButtonWidget>("SkipGame")->mVisible);
    EXPECT_FALSE(board->UIWidget<Korvo::ButtonWidget>("Shuffle")->mVisible);
    EXPECT_NE(output.Text().find("MiniGame 0 started\n"), std::string::npos) << output.Text();
    for (int i = 0; i < 40; ++i)
        board->Update();
    EXPECT_EQ(calls.starts, 1);
    EXPECT_EQ(calls.updates, 40);
    StandInGame* game = Game(*board);
    ASSERT_NE(game, nullptr);
    game->Solve();
    game->Solve();
    EXPECT_EQ(calls.stops, 1);
    EXPECT_TRUE(game->closing);
    EXPECT_EQ(GameState(0), ProgressRecord::kMiniGameCompleted);
    EXPECT_EQ(Banners(*board, BoardConstants::kMiniGameBannerTag), 1);
    EXPECT_EQ(Player().levelScore, gBonusMinigame);
    const std::string said = output.Text();
    EXPECT_NE(said.find("MiniGame 0 finished\n"), std::string::npos) << said;
    EXPECT_EQ(said.find("finished"), said.rfind("finished")) << said;
    EXPECT_NE(said.find("MiniGame 0 bonus 2000 score 2000\n"), std::string::npos) << said;
}

TEST_F(BoardHosting, ASolvedGamePaysTheBonusAndItsBannerThenTheLevelsName)
{
    auto board = RunningGame();
    Game(*board)->Solve();
    // The closing game stays on, updated and drawn, behind the banner.
    EXPECT_EQ(board->GetBoardState(), B::kMiniGame);
    EXPECT_EQ(app.GetDialog(BoardConstants::kLevelNameDialog), nullptr);
    const int updates = calls.updates;
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_GE(calls.updates, updates + 2 * BoardConstants::kMiniGameBannerTicks);
    EXPECT_NE(app.GetDialog(BoardConstants::kLevelNameDialog), nullptr);
    EXPECT_EQ(Player().levelScore, gBonusMinigame);
    // The level then begins as any other, the game done with.
    board->DialogButtonDepress(BoardConstants::kLevelNameDialog, 0);
    EXPECT_EQ(board->HostedGame().Game(), nullptr);
    EXPECT_EQ(calls.destroyed, 1);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kPlay; }));
    EXPECT_EQ(Player().levelScore, gBonusMinigame);
}

TEST_F(BoardHosting, SkippingPaysNothingAndGoesStraightToTheLevelsName)
{
    auto board = RunningGame();
    board->ButtonDepress(BoardConstants::kSkipGame);
    EXPECT_EQ(calls.skips, 1);
    EXPECT_EQ(board->GetBoardState(), B::kLevelName);
    EXPECT_EQ(Player().levelScore, 0);
    EXPECT_EQ(Banners(*board, BoardConstants::kMiniGameBannerTag), 0);
    EXPECT_FALSE(board->UIWidget<Korvo::ButtonWidget>("SkipGame")->mVisible);
    // Skipped counts as done: it is not offered again.
    EXPECT_EQ(GameState(0), ProgressRecord::kMiniGameCompleted);
    EXPECT_NE(output.Text().find("MiniGame 0 finished skipped\n"), std::string::npos) << output.Text();
    EXPECT_EQ(output.Text().find("bonus"), std::string::npos) << output.Text();
    // A second press has no game to skip.
    board->ButtonDepress(BoardConstants::kSkipGame);
    EXPECT_EQ(calls.skips, 1);
}

TEST_F(BoardHosting, TheBoardsHintGoesToTheRunningGameOnly)
{
    auto board = RunningGame();
    board->ButtonDepress(BoardConstants::kHint);
    EXPECT_EQ(calls.hints, 1);
    EXPECT_EQ(Sounds("Shuffle"), 1);
    Game(*board)->Solve();
    board->ButtonDepress(BoardConstants::kHint);
    EXPECT_EQ(calls.hints, 1);
}

TEST_F(BoardHosting, AHiddenObjectRoomComesAndGoesBehindTheBlackCover)
{
    UseGames("1,11");
    auto board = HostingBoard();
    board->Activate();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kMiniGameCovering; }));
    ASSERT_NE(board->HostedGame().Cover(), nullptr);
    EXPECT_EQ(calls.made, 0);
    // Black in about 128 ticks, then the room is made and started by the
    // board, once.
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kMiniGame; }, 200));
    EXPECT_EQ(calls.made, 1);
    EXPECT_EQ(calls.starts, 1);
    EXPECT_TRUE(board->Buttons().Hint()->mVisible);
    EXPECT_TRUE(board->UIWidget<Korvo::ButtonWidget>("SkipGame")->mVisible);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->HostedGame().Cover() == nullptr; }, 300));
    Game(*board)->Solve();
    EXPECT_EQ(board->GetBoardState(), B::kMiniGameClosing);
    EXPECT_EQ(calls.stops, 0);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kMiniGameUncovering; }, 200));
    EXPECT_EQ(calls.stops, 1);
    EXPECT_TRUE(Game(*board)->closing);
    EXPECT_EQ(Player().levelScore, 0);
    // The bonus only once the cover has lifted.
    ASSERT_TRUE(UpdateUntil(*board, [&] { return Banners(*board, BoardConstants::kMiniGameBannerTag) == 1; }, 300));
    EXPECT_EQ(Player().levelScore, gBonusMinigame);
    EXPECT_EQ(board->HostedGame().Cover(), nullptr);
    EXPECT_FALSE(board->UIWidget<Korvo::ButtonWidget>("SkipGame")->mVisible);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(calls.starts, 1);
}

TEST_F(BoardHosting, HintsTakenInARoomLeaveTheHintButtonReadyForTheLevel)
{
    UseGames("1,11");
    auto board = HostingBoard();
    board->Activate();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kMiniGame && board->HostedGame().Cover() == nullptr; },
                            600));
    // Two clicks on the button as the player makes them: the room hears
    // both, for its hints do not refill.
    Korvo::WidgetManager* manager = app.mWidgetManager;
    board->Resize(0, 0, 1024, 768);
    manager->AddWidget(board.get());
    manager->mHasFocus = true; // the game's window is the active one
    const Korvo::Point at = board->Buttons().Hint()->GetAbsPos();
    for (int click = 0; click < 2; ++click) {
        manager->MouseMove(at.mX + 5, at.mY + 5);
        manager->MouseDown(at.mX + 5, at.mY + 5, 1);
        manager->MouseUp(at.mX + 5, at.mY + 5, 1);
        board->Update();
        EXPECT_FALSE(board->Buttons().Hint()->mDisabled);
    }
    manager->RemoveWidget(board.get());
    EXPECT_EQ(calls.hints, 2);
    // Nothing of them is left to refill into the level after the room.
    Game(*board)->Solve();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }, 1000));
    EXPECT_FALSE(board->Buttons().Hint()->mRefilling) << "the level would begin with the Hint button greyed";
}

TEST_F(BoardHosting, AGameThePlayerHasFinishedIsNotPlayedAgain)
{
    ProfileManager::Instance().MarkMiniGameCompleted(0);
    auto board = HostingBoard();
    board->Activate();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(calls.made, 0);
    // Replayed after a loss: still without it.
    board->DialogButtonDepress(BoardConstants::kLoseDialog, BoardConstants::kLoseReplay);
    EXPECT_EQ(board->GetBoardState(), B::kLevelName);
    EXPECT_TRUE(calls.ids.empty());
}

TEST_F(BoardHosting, AGameLeftUnfinishedComesBackAtOnceWithoutTheStory)
{
    UseGames("1,0", "Levels=1\nDialogs=intro\n");
    ProfileManager::Instance().MarkMiniGameStarted(0);
    auto board = HostingBoard();
    board->Activate();
    // Straight in: no wait, no story, no level name.
    EXPECT_EQ(board->GetBoardState(), B::kMiniGame);
    EXPECT_EQ(calls.made, 1);
    EXPECT_EQ(app.GetDialog(BoardConstants::kLevelNameDialog), nullptr);
    board->Update();
    // The labels and frames go at once.
    EXPECT_LE(board->Frames().Top().alpha, 1.0f);
    EXPECT_LE(board->LevelClock().Label()->mTargetAlpha, 1.0f);
    EXPECT_LE(board->LevelClock().Label()->mAlphaStep, -254.0f);
    EXPECT_TRUE(ProfileManager::Instance().HasSeenDialog("intro"));
}

TEST_F(BoardHosting, NothingReachesTheGameWhilePausedOrOutsideItsState)
{
    auto board = HostingBoard();
    board->Activate();
    auto pointer = [&] {
        board->MouseMove(10, 10);
        board->MouseDownCount(10, 10, 1);
        board->MouseDrag(12, 12);
        board->MouseUpCount(12, 12, 1);
    };
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kMiniGame; }));
    board->ShowPauseDialog(true);
    const int updates = calls.updates;
    pointer();
    for (int i = 0; i < 10; ++i)
        board->Update();
    EXPECT_EQ(calls.moves + calls.downs + calls.drags + calls.ups, 0);
    EXPECT_EQ(calls.updates, updates);
    board->ShowPauseDialog(false);
    pointer();
    EXPECT_EQ(calls.moves, 1);
    EXPECT_EQ(calls.downs, 1);
    EXPECT_EQ(calls.drags, 1);
    EXPECT_EQ(calls.ups, 1);
    // Keys never reach a game; after its end the pointer no longer does.
    Game(*board)->Solve();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    pointer();
    EXPECT_EQ(calls.moves, 1);
}

TEST_F(BoardHosting, AGameAtRestIsDrawnAgainOnlyWhenItMovesOrThePointerReachesIt)
{
    auto board = RunningGame();
    ASSERT_NE(Game(*board), nullptr);
    // One update of the board and the widgets on it (the labels fade in
    // their own), as the widget manager makes it.
    auto tick = [&] {
        board->Update();
        for (Korvo::Widget* child : board->mWidgets)
            child->Update();
    };
    // Of `count` updates from a drawn board, how many marked it for drawing.
    auto dirtyUpdates = [&](int count) {
        int dirty = 0;
        for (int i = 0; i < count; ++i) {
            board->mDirty = false;
            tick();
            dirty += board->mDirty ? 1 : 0;
        }
        return dirty;
    };
    // A game that moves is drawn at every update.
    EXPECT_EQ(dirtyUpdates(20), 20);
    Game(*board)->moving = false;
    // The board's bands and labels fade away as the game comes in; then
    // nothing moves.
    for (int i = 0; i < 2000 && board->Moving(); ++i)
        tick();
    ASSERT_FALSE(board->Moving());
    EXPECT_EQ(dirtyUpdates(100), 0);
    // What the pointer does shows at once.
    for (const auto& input : std::vector<std::function<void(B&)>>{
             [](B& b) { b.MouseMove(20, 20); }, [](B& b) { b.MouseDownCount(20, 20, 1); },
             [](B& b) { b.MouseDrag(22, 22); }, [](B& b) { b.MouseUpCount(22, 22, 1); }}) {
        board->mDirty = false;
        input(*board);
        EXPECT_TRUE(board->mDirty);
    }
    EXPECT_EQ(dirtyUpdates(10), 0);
    Game(*board)->moving = true;
    EXPECT_EQ(dirtyUpdates(10), 10);
}

TEST_F(BoardHosting, AGameStepsOncePerTickWhateverDrivesTheFrames)
{
    auto board = RunningGame();
    // Headless the framework sends no frame steps: the game steps itself
    // in its update, and the board passes on none of its own.
    for (int i = 0; i < 5; ++i)
        board->Update();
    EXPECT_EQ(calls.frameSteps, 0);
    app.mVSyncUpdates = true;
    board->UpdateF(0.5f);
    app.mVSyncUpdates = false;
    EXPECT_EQ(calls.frameSteps, 1);
}

// An id that is no mini-game, or a game the factory cannot make, leaves
// the level to go on as without one, and the player's record as it was.
TEST_F(BoardHosting, NoGameToBeHadLeavesTheLevelAsWithoutOne)
{
    struct Case {
        const char* name;
        int id;
        std::vector<int> none;
        bool asked; // the maker is asked for it
    };
    const Case cases[] = {
        {"id 16", 16, {}, false},
        {"id -1", -1, {}, false},
        {"id 99", 99, {}, false},
        {"no puzzle", 0, {0}, true},
        {"no room", 11, {11}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls = Calls();
        UseGames("");
        // Past the stage reader, which drops such pairs.
        gStagesAdventure->GetStage(0)->mGames.push_back({0, c.id});
        auto board = HostingBoard(c.none);
        board->Activate();
        ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }, 2000));
        EXPECT_EQ(!calls.ids.empty(), c.asked);
        EXPECT_EQ(calls.made, 0);
        EXPECT_EQ(board->HostedGame().Game(), nullptr);
        EXPECT_EQ(board->HostedGame().Cover(), nullptr);
        for (int id = 0; id < ProgressRecord::kMiniGameCount; ++id)
            EXPECT_EQ(GameState(id), 0) << id;
        board->DialogButtonDepress(BoardConstants::kLevelNameDialog, 0);
        ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kPlay; }));
        app.ProcessSafeDeleteList();
    }
    EXPECT_NE(output.Text().find("MiniGame 0 none\n"), std::string::npos) << output.Text();
}

TEST_F(BoardHosting, TheDevelopersKeypadStartsAGameByIdAndNoOtherId)
{
    UseGames("");
    auto board = HostingBoard();
    board->Activate();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    board->KeyUp(192);
    // Not under the level's name, which would take the board back.
    board->KeyUp(96);
    EXPECT_TRUE(calls.ids.empty());
    board->KeyUp(192);
    board->DialogButtonDepress(BoardConstants::kLevelNameDialog, 0);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kPlay; }));
    board->KeyUp(192);
    // Ctrl with keypad 6 to 9 would be ids 16 to 19: nothing.
    app.mCtrlDown = true;
    for (int key = 102; key <= 105; ++key)
        board->KeyUp(key);
    app.mCtrlDown = false;
    EXPECT_TRUE(calls.ids.empty());
    EXPECT_EQ(board->GetBoardState(), B::kPlay);
    // Keypad 3: game 3.
    board->KeyUp(99);
    EXPECT_EQ(calls.ids, std::vector<int>{3});
    EXPECT_EQ(board->GetBoardState(), B::kMiniGame);
    EXPECT_EQ(board->HostedGame().Id(), 3);
}

TEST_F(BoardHosting, TheFactorysOwnGameOfAnIdWithoutDataIsNoGame)
{
    // No "data/puzzles.txt" in the folder: the factory has no puzzle.
    auto board = MakeBoard();
    board->Activate();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(board->HostedGame().Game(), nullptr);
    EXPECT_EQ(GameState(0), 0);
    EXPECT_NE(output.Text().find("MiniGame 0 none\n"), std::string::npos) << output.Text();
}

} // namespace
