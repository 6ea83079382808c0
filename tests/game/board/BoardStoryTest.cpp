// The story a stage tells before a level, on the board headless: it comes
// once per level position for a player and never again, a click reveals the
// text or ends the item, "SkipDialog" ends the whole story, its end brings
// the level's mini-game or else the level's name, simple mode tells none, a
// game resumed into its started mini-game passes it by, and a pause holds it.
#include "game/board/BoardWidjet.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/ui/dialogs/FocusPause.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/board/BoardWorld.h"
#include "tests/support/HeardSounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using B = BoardWidjet_t;

struct BoardStory : boardtest::BoardLevel {
    BoardStory()
    {
        WriteSmallLayout();
        WriteBoardUi();
        // Two pages: two items, then one; each typed in 20 updates and held 10.
        Write("data/dialogs/intro.txt", "[Main]\nPagesCount=2\nX=40\nY=300\nShowGirl=1\nRect0=270,420,300,60\n"
                                        "[Page0]\nText0=0,Dlg1,0x3A2A20,0,20,10\nText1=0,Dlg2,0x3A2A20,0,20,10\n"
                                        "[Page1]\nText0=0,Dlg3,0x3A2A20,0,20,10\n");
        Texts("Matches=Matches\nTilesRemaining=Tiles\nDlg1=Hello there\nDlg2=Who goes\nDlg3=Off we go\n");
        UseStage("", "Levels=1\nDialogs=intro\n");
        ProfileManager::Instance().StartNewGame();
    }

    // A stage of three levels with its "Games" and story lines.
    void UseStage(const std::string& games, const std::string& story)
    {
        std::string text = "[Main]\nName=Small\nGames=" + games + "\n" + story;
        for (int i = 1; i <= 3; ++i)
            text += "[Level0" + std::to_string(i) + "]\nName=SmallL0" + std::to_string(i) + "\nLayout=Small.lay\n";
        Write("stages/g.txt", text);
        LoadList(gStagesAdventure, "stages/list.txt", {"stages/g.txt"});
        LoadList(gStagesSimple, "stages/simple.txt", {"stages/g.txt"});
    }

    // A board whose mini-games are plain games that only count themselves.
    std::unique_ptr<B> StoryBoard()
    {
        auto board = MakeBoard();
        board->HostedGame().SetMaker([this](int id) -> MiniGame* {
            made.push_back(id);
            return new MiniGame();
        });
        return board;
    }

    // From Activate to the story on show.
    std::unique_ptr<B> StoryShown()
    {
        auto board = StoryBoard();
        board->Activate();
        EXPECT_EQ(board->GetBoardState(), B::kStoryStarting);
        EXPECT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kStoryShown; }));
        return board;
    }

    size_t Said(const std::string& text) const
    {
        const std::string all = output.Text();
        size_t count = 0;
        for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++count;
        return count;
    }

    std::vector<int> made;
    platform::DebugOutputCapture output;
};

TEST_F(BoardStory, IsToldOnceAtItsLevelPositionAndNeverAgain)
{
    auto board = StoryShown();
    EXPECT_TRUE(board->Story().Active());
    EXPECT_TRUE(board->UIWidget<Korvo::ButtonWidget>("SkipDialog")->mVisible);
    EXPECT_EQ(Said("Board: story data/dialogs/intro.txt shown\n"), 1u) << output.Text();
    EXPECT_FALSE(ProfileManager::Instance().HasSeenDialog("intro"));
    // Nothing else meanwhile: no level name, no play.
    EXPECT_EQ(app.GetDialog(BoardConstants::kLevelNameDialog), nullptr);
    // Told to its end by itself, then the level's name.
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_TRUE(board->Story().Popup()->IsFinished());
    EXPECT_EQ(Said("Board: story done\n"), 1u) << output.Text();
    EXPECT_TRUE(ProfileManager::Instance().HasSeenDialog("intro"));
    EXPECT_FALSE(board->UIWidget<Korvo::ButtonWidget>("SkipDialog")->mVisible);
    EXPECT_NE(app.GetDialog(BoardConstants::kLevelNameDialog), nullptr);
    app.KillDialog(BoardConstants::kLevelNameDialog);
    app.ProcessSafeDeleteList();

    // The same level again, for this player: the usual wait, then its name.
    board->Activate();
    EXPECT_EQ(board->GetBoardState(), B::kWaitingToStart);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(Said("Board: story data/dialogs/intro.txt shown\n"), 1u) << output.Text();
    EXPECT_FALSE(board->Story().Active());
}

TEST_F(BoardStory, AnotherLevelPositionOrAnotherStageTellsNone)
{
    Player().levelPosition = 1;
    auto board = StoryBoard();
    board->Activate();
    EXPECT_EQ(board->GetBoardState(), B::kWaitingToStart);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(Said("Board: story"), 0u) << output.Text();
}

TEST_F(BoardStory, AClickRevealsTheTextThenEndsTheItem)
{
    auto board = StoryShown();
    PagedPopup& story = *board->Story().Popup();
    board->Update();
    board->Update();
    ASSERT_EQ(story.GetCurrentItem(), 0);
    ASSERT_LT(story.GetCharsShown(), 11); // "Hello there" is still being typed
    board->MouseDownCount(300, 300, 1);
    EXPECT_GE(story.GetCharsShown(), 11);
    EXPECT_EQ(story.GetCurrentItem(), 0);
    board->MouseDownCount(300, 300, 1);
    board->Update();
    EXPECT_EQ(story.GetCurrentItem(), 1);
    // Two more clicks each: the second item, then the next page.
    for (int i = 0; i < 2; ++i)
        board->MouseDownCount(300, 300, 1);
    board->Update();
    EXPECT_EQ(story.GetCurrentPage(), 1);
    EXPECT_EQ(board->GetBoardState(), B::kStoryShown);
    // While paused the clicks and the clock of the story wait.
    board->ShowPauseDialog(true);
    const int tick = story.GetItemTick();
    const int shown = story.GetCharsShown();
    board->MouseDownCount(300, 300, 1);
    for (int i = 0; i < 50; ++i)
        board->Update();
    EXPECT_EQ(story.GetItemTick(), tick);
    EXPECT_EQ(story.GetCharsShown(), shown);
    EXPECT_EQ(board->GetBoardState(), B::kStoryShown);
}

// Each line is heard once ("tipwindow"), as it shows: none while the story
// waits for the character to come in, none more for the clicks through it.
TEST_F(BoardStory, EachLineIsHeardOnceAsItShows)
{
    testsupport::HeardSounds heard;
    auto board = StoryBoard();
    board->Activate();
    ASSERT_EQ(board->GetBoardState(), B::kStoryStarting);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kStoryShown; }));
    EXPECT_EQ(heard.Count("tipwindow"), 0u);
    board->Update();
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    PagedPopup& story = *board->Story().Popup();
    // The three lines, two clicks each: the second and third lines are
    // heard as they show, once.
    for (int line = 1; line < 3; ++line) {
        board->MouseDownCount(300, 300, 1);
        board->MouseDownCount(300, 300, 1);
        board->Update();
        board->Update();
        EXPECT_EQ(heard.Count("tipwindow"), static_cast<size_t>(line + 1)) << "line " << line;
    }
    EXPECT_EQ(story.GetCurrentPage(), 1);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(heard.Count("tipwindow"), 3u);
}

TEST_F(BoardStory, SkipDialogEndsTheWholeStoryButOnlyOnShow)
{
    auto board = StoryBoard();
    board->Activate();
    ASSERT_EQ(board->GetBoardState(), B::kStoryStarting);
    // Not yet up: the button is hidden and does nothing.
    EXPECT_FALSE(board->UIWidget<Korvo::ButtonWidget>("SkipDialog")->mVisible);
    board->ButtonDepress(BoardConstants::kSkipDialog);
    EXPECT_EQ(board->GetBoardState(), B::kStoryStarting);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kStoryShown; }));
    board->ButtonDepress(BoardConstants::kSkipDialog);
    EXPECT_EQ(board->GetBoardState(), B::kLevelName);
    EXPECT_TRUE(ProfileManager::Instance().HasSeenDialog("intro"));
    EXPECT_FALSE(board->UIWidget<Korvo::ButtonWidget>("SkipDialog")->mVisible);
    EXPECT_EQ(Said("Board: story done\n"), 1u) << output.Text();
    // The heroine's picture beside the story leaves.
    EXPECT_TRUE(board->Story().HasPicture());
    EXPECT_EQ(board->Story().Picture().target, 0.0f);
    EXPECT_LT(board->Story().Picture().step, 0.0f);
    // Its end heard again (a late report) changes nothing.
    board->Story().OnAllElementsShown();
    EXPECT_EQ(Said("Board: story done\n"), 1u);
}

TEST_F(BoardStory, ItsEndBringsTheLevelsMiniGame)
{
    UseStage("1,0", "Levels=1\nDialogs=intro\n");
    auto board = StoryShown();
    EXPECT_TRUE(made.empty());
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() != B::kStoryShown; }));
    EXPECT_EQ(board->GetBoardState(), B::kMiniGame);
    EXPECT_EQ(made, std::vector<int>{0});
    EXPECT_TRUE(ProfileManager::Instance().HasSeenDialog("intro"));
    EXPECT_LT(output.Text().find("Board: story done"), output.Text().find("MiniGame 0 started")) << output.Text();
}

TEST_F(BoardStory, SimpleModeTellsNone)
{
    services.mMode = GameMode::Simple;
    Player();
    auto board = StoryBoard();
    board->Activate();
    EXPECT_EQ(board->GetBoardState(), B::kWaitingToStart);
    EXPECT_FALSE(board->Story().Active());
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(Said("Board: story"), 0u) << output.Text();
    EXPECT_EQ(board->Story().Popup(), nullptr);
}

TEST_F(BoardStory, AResumedGameInsideItsMiniGamePassesTheStoryBy)
{
    UseStage("1,0", "Levels=1\nDialogs=intro\n");
    ProfileManager::Instance().MarkMiniGameStarted(0);
    auto board = StoryBoard();
    board->Activate();
    EXPECT_EQ(board->GetBoardState(), B::kMiniGame);
    EXPECT_EQ(made, std::vector<int>{0});
    EXPECT_FALSE(board->UIWidget<Korvo::ButtonWidget>("SkipDialog")->mVisible);
    for (int i = 0; i < 20; ++i)
        board->Update();
    EXPECT_EQ(board->GetBoardState(), B::kMiniGame);
    EXPECT_EQ(Said("Board: story"), 0u) << output.Text();
}

TEST_F(BoardStory, TheNextLevelsStoryComesAfterTheTally)
{
    UseStage("", "Levels=2\nDialogs=intro\n");
    auto board = StoryBoard();
    board->Activate();
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
    EXPECT_EQ(Said("Board: story"), 0u);
    // The level is won and its tally closed: the next level's story.
    board->LevelEnd().SetCompleteResult(1);
    Player().levelPosition = 1;
    board->DialogButtonDepress(BoardConstants::kLevelCompleteDialog, 0);
    EXPECT_EQ(board->GetBoardState(), B::kStoryStarting);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kStoryShown; }));
}

TEST_F(BoardStory, LosingTheFocusDuringTheStoryPausesWithoutAGameInProgress)
{
    auto board = StoryBoard();
    board->Activate();
    Player().gameStarted = false;
    for (const int state : {B::kStoryStarting, B::kStoryShown}) {
        SCOPED_TRACE(state);
        ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == state; }, 1000));
        FocusLossFacts facts;
        facts.boardShown = true;
        facts.boardState = board->GetBoardState();
        facts.hasPlayer = true;
        EXPECT_TRUE(FocusLossPauses(facts));
        board->ShowPauseDialog(true);
        EXPECT_EQ(board->Dialogs().PauseCount(), 1);
        const int ticks = board->StateTicks();
        for (int i = 0; i < 20; ++i)
            board->Update();
        EXPECT_EQ(board->StateTicks(), ticks);
        board->ShowPauseDialog(false);
        app.KillDialog(BoardConstants::kPauseDialog);
        app.ProcessSafeDeleteList();
    }
}

} // namespace
