// The picture puzzles' frame: the rules tip once the board has faded in,
// the reminder after 3000 updates, the sounds and tips of each game's
// moves, what it tells its host of its picture (moving while a piece slides
// or pulses, not at rest, and while only its pieces move, areas that hold
// every pixel that changed), and the finishing sequence (the win once the
// particles are 70 % through, Finished once after the 100-update fade; a
// skip finishes without the win).
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Widget.h"
#include "game/base/ImagesManager.h"
#include "game/effects/EffectScene.h"
#include "game/effects/EffectsApp.h"
#include "game/minigames/puzzles/P15Board.h"
#include "game/minigames/puzzles/P15Widjet.h"
#include "game/minigames/puzzles/PuzzleAnyWidjet.h"
#include "game/minigames/puzzles/PuzzleWidjet.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/TipWidget.h"
#include "platform/files/FileReads.h"
#include "tests/game/minigames/puzzles/PuzzleTestSupport.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace puzzletest;

namespace {

struct TipShown {
    int id;
    bool force;
    bool withArrow;
};

// A game whose tips and sounds are written down instead of shown.
template <typename Game>
struct Recorded : Game {
    void ShowGameTip(int id, int, int, bool force, bool withArrow) override { tips.push_back({id, force, withArrow}); }
    void CloseGameTip() override { ++tipCloses; }
    void PlayGameSound(const char* name) override { sounds.emplace_back(name); }
    bool Heard(const std::string& name) const { return std::find(sounds.begin(), sounds.end(), name) != sounds.end(); }
    std::vector<TipShown> tips;
    std::vector<std::string> sounds;
    int tipCloses = 0;
};

struct Host : MiniGameListener {
    void OnMiniGameFinished() override { ++finished; }
    void OnMiniGameWon() override { ++won; }
    int finished = 0;
    int won = 0;
};

// A one-second particle scene: 100 updates.
constexpr const char* kOneSecondScene = "[Main]\nTime=1\n[Item1]\nNUMBER=0,2\nLIFE=0,0.2\n";

struct PuzzleFrame : ::testing::Test, uitest::RunningApp {
    PuzzleFrame()
    {
        Write("ui/puzzle.txt", "[Main]\nID=6\n"
                               "[Done]\nType=Button\nID=1\nPosition=800,650,120,40\n"
                               "[Skip]\nType=Button\nID=2\nPosition=800,650,120,40\n"
                               "[Puzzle]\nType=Point\nX=100\nY=80\n"
                               "[Preview]\nType=Point\nX=760\nY=120\n");
        Write("particles/finishpuzzle.ini", kOneSecondScene);
        info.rows = 2;
        info.cols = 2;
    }
    template <typename Game>
    void Start(Game& game)
    {
        game.SetPuzzle(info);
        game.Activate();
        game.listener = &host;
    }
    // Updates until the condition holds; the number of updates, or -1.
    template <typename Game, typename Condition>
    int UpdateUntil(Game& game, Condition done, int limit = 5000)
    {
        for (int i = 1; i <= limit; ++i) {
            game.Update();
            if (done())
                return i;
        }
        return -1;
    }
    // Puts the board one swap away from solved: the first two pieces exchanged.
    static void OneSwapAway(PuzzleBoardBase& board)
    {
        for (int i = 0; i < board.Count(); ++i)
            board.pieces[static_cast<size_t>(i)].id = i;
        std::swap(board.pieces[0].id, board.pieces[1].id);
    }
    // Every piece on its own cell, the board still in play.
    static void PutInOrder(PuzzleBoardBase& board)
    {
        std::sort(board.pieces.begin(), board.pieces.end(),
                  [](const PuzzlePiece& a, const PuzzlePiece& b) { return a.id < b.id; });
        board.Layout(false);
    }
    template <typename Game>
    void ClickCell(Game& game, int col, int row, int clickCount = 1)
    {
        game.MouseDown(CellCentreX(game.Board(), col), CellCentreY(game.Board(), row), clickCount);
        game.MouseUp(CellCentreX(game.Board(), col), CellCentreY(game.Board(), row), clickCount);
    }

    testsupport::FakeGameServices services;
    PuzzleInfo info;
    Host host;
};

TEST_F(PuzzleFrame, LaysTheBoardOutFromTheUiFile)
{
    Recorded<PuzzleWidjet_t> game;
    Start(game);
    EXPECT_EQ(game.mId, 6);
    EXPECT_EQ(game.Board().originX, 100);
    EXPECT_EQ(game.Board().originY, 80);
    EXPECT_EQ(game.Preview().x, 760.0f);
    ASSERT_NE(game.SkipButton(), nullptr);
    ASSERT_NE(game.DoneButton(), nullptr);
    EXPECT_TRUE(game.SkipButton()->mVisible);
    EXPECT_FALSE(game.DoneButton()->mVisible);
}

TEST_F(PuzzleFrame, ShowsTheRulesTipOnceTheBoardHasFadedIn)
{
    struct Case {
        const char* game;
        bool rotate;
        int tip;
    };
    const Case cases[] = {{"swap", false, 5}, {"swap", true, 6}, {"slide", false, 3}, {"any", false, 8}};
    for (const Case& c : cases) {
        info.rotate = c.rotate;
        std::unique_ptr<PuzzleGameWidget> game;
        std::vector<TipShown>* tips = nullptr;
        if (std::string(c.game) == "swap") {
            auto g = std::make_unique<Recorded<PuzzleWidjet_t>>();
            tips = &g->tips;
            game = std::move(g);
        } else if (std::string(c.game) == "slide") {
            auto g = std::make_unique<Recorded<P15Widjet_t>>();
            tips = &g->tips;
            game = std::move(g);
        } else {
            auto g = std::make_unique<Recorded<PuzzleAnyWidjet_t>>();
            tips = &g->tips;
            game = std::move(g);
        }
        Start(*game);
        const int after = UpdateUntil(*game, [&] { return !tips->empty(); });
        EXPECT_EQ(after, 50) << c.game << c.rotate;
        ASSERT_EQ(tips->size(), 1u);
        EXPECT_EQ((*tips)[0].id, c.tip) << c.game << c.rotate;
        EXPECT_TRUE((*tips)[0].force);
        for (int i = 0; i < 100; ++i)
            game->Update();
        EXPECT_EQ(tips->size(), 1u) << "shown once";
    }
}

TEST_F(PuzzleFrame, RemindsAfterThreeThousandUpdatesUnlessSolved)
{
    Recorded<PuzzleAnyWidjet_t> game;
    Start(game);
    for (int i = 0; i < 2999; ++i)
        game.Update();
    EXPECT_EQ(game.tips.size(), 1u); // the rules
    game.Update();
    ASSERT_EQ(game.tips.size(), 2u);
    EXPECT_EQ(game.tips[1].id, PuzzleGameWidget::kTipCompletePicture);
    EXPECT_TRUE(game.tips[1].force);
    EXPECT_TRUE(game.tips[1].withArrow);

    Recorded<PuzzleAnyWidjet_t> solved;
    Start(solved);
    solved.skipped = 1;
    solved.Skip();
    for (int i = 0; i < 3000; ++i)
        solved.Update();
    for (const auto& tip : solved.tips)
        EXPECT_NE(tip.id, PuzzleGameWidget::kTipCompletePicture);
}

TEST_F(PuzzleFrame, ASolvedPuzzleWinsOnceAtSeventyPercentAndFinishesAfterTheFade)
{
    Recorded<PuzzleWidjet_t> game;
    Start(game);
    OneSwapAway(game.Board());
    UpdateUntil(game, [&] { return game.Board().alpha == 255.0f; });
    ClickCell(game, 0, 0);
    ClickCell(game, 1, 0);
    EXPECT_TRUE(game.Heard("puzzleselect"));
    EXPECT_TRUE(game.Heard("puzzlemove"));
    EXPECT_TRUE(game.Moved());
    const int solvedAfter = UpdateUntil(game, [&] { return game.Board().state == PuzzleBoardBase::kSolved; });
    ASSERT_GT(solvedAfter, 0);
    EXPECT_TRUE(game.Heard("puzzlecomplete"));
    EXPECT_TRUE(game.DoneButton()->mVisible);
    EXPECT_FALSE(game.SkipButton()->mVisible);
    ASSERT_NE(game.Scene(), nullptr);
    EXPECT_EQ(host.won, 0);

    // The one-second scene is 70 % through after 70 updates.
    const int wonAfter = UpdateUntil(game, [&] { return host.won > 0; });
    EXPECT_GE(wonAfter, 69);
    EXPECT_LE(wonAfter, 71);
    const int closingAfter = UpdateUntil(game, [&] { return game.GetState() == PuzzleGameWidget::kClosing; });
    ASSERT_GT(closingAfter, 0);
    EXPECT_EQ(host.finished, 0);
    const int finishedAfter = UpdateUntil(game, [&] { return host.finished > 0; });
    EXPECT_EQ(finishedAfter, 100);
    EXPECT_EQ(game.GetState(), PuzzleGameWidget::kFinished);
    for (int i = 0; i < 300; ++i)
        game.Update();
    EXPECT_EQ(host.won, 1);
    EXPECT_EQ(host.finished, 1);
}

TEST_F(PuzzleFrame, ASkippedPuzzleFinishesWithoutTheWin)
{
    Recorded<P15Widjet_t> game;
    Start(game);
    game.skipped = 1;
    game.Skip();
    EXPECT_TRUE(game.Board().IsSolved());
    ASSERT_GT(UpdateUntil(game, [&] { return host.finished > 0; }), 0);
    EXPECT_EQ(host.won, 0);
    // A second Skip after the end changes nothing.
    game.Skip();
    for (int i = 0; i < 300; ++i)
        game.Update();
    EXPECT_EQ(host.finished, 1);
}

TEST_F(PuzzleFrame, WithoutItsParticlesASolvedPuzzleStillWins)
{
    testsupport::WriteFile(env.mDir / "particles/finishpuzzle.ini", "");
    Recorded<PuzzleAnyWidjet_t> game;
    Start(game);
    OneSwapAway(game.Board());
    ClickCell(game, 0, 0);
    ClickCell(game, 1, 0);
    ASSERT_GT(UpdateUntil(game, [&] { return host.finished > 0; }), 0);
    EXPECT_EQ(host.won, 1);
}

TEST_F(PuzzleFrame, TheSlidingPuzzleWinsAtCompletionOnce)
{
    Recorded<P15Widjet_t> game;
    Start(game);
    auto& board = static_cast<P15Board&>(game.Board());
    PutInOrder(board);
    board.Slide(1); // the hole up to (1, 0)
    ClickCell(game, 1, 1);
    ASSERT_GT(UpdateUntil(game, [&] { return board.state == PuzzleBoardBase::kSolved; }), 0);
    EXPECT_EQ(host.won, 1);
    ASSERT_GT(UpdateUntil(game, [&] { return host.finished > 0; }), 0);
    EXPECT_EQ(host.won, 1);
}

TEST_F(PuzzleFrame, TellsItsHostWhileAPieceMovesOrPulsesAndNotAtRest)
{
    Recorded<PuzzleWidjet_t> game;
    Start(game);
    PuzzleBoardBase& board = game.Board();
    PutInOrder(board);
    // The board and the preview fade in; then the pieces rest.
    ASSERT_GT(UpdateUntil(game, [&] { return !game.Moving(); }), 0);
    for (int i = 0; i < 100; ++i) {
        game.Update();
        ASSERT_FALSE(game.Moving()) << "update " << i;
    }
    // The chosen piece pulses.
    ClickCell(game, 0, 0);
    ASSERT_EQ(board.selectedCol, 0);
    EXPECT_TRUE(game.Moving());
    game.Update();
    EXPECT_TRUE(game.Moving());
    // Swapped with its neighbour: the two slide, then rest.
    ClickCell(game, 1, 0);
    ASSERT_EQ(board.state, PuzzleBoardBase::kMoving);
    EXPECT_TRUE(game.Moving());
    ASSERT_GT(UpdateUntil(game, [&] { return !game.Moving(); }), 0);
    EXPECT_EQ(board.state, PuzzleBoardBase::kIdle);
    EXPECT_NE(Ids(board), std::vector<int>({0, 1, 2, 3}));
}

// The game's picture, drawn alone onto a clear screen.
std::vector<uint32_t> GamePicture(MiniGame& game)
{
    Korvo::MemoryImage image(nullptr);
    image.Create(1024, 768);
    Korvo::Graphics g(&image);
    game.Draw(&g);
    const uint32_t* bits = image.GetBits();
    return std::vector<uint32_t>(bits, bits + size_t(1024) * 768);
}

// Over each update, every pixel of the picture that changed lies in an area
// the game tells; the first picture, and a game at rest, as the host needs.
template <typename Game>
void CheckToldAreasCoverTheChanges(Game& game, const std::function<void()>& move, const char* name)
{
    std::vector<Korvo::Rect> areas;
    game.Update();
    EXPECT_FALSE(game.ChangedAreas(areas)) << name << ": the first picture is drawn whole";
    for (int i = 0; i < 5000 && game.Moving(); ++i)
        game.Update();
    ASSERT_FALSE(game.Moving()) << name;
    game.Update();
    areas.clear();
    ASSERT_TRUE(game.ChangedAreas(areas)) << name;
    EXPECT_TRUE(areas.empty()) << name << ": nothing changes at rest";

    move();
    int changed = 0;
    for (int i = 0; i < 5000; ++i) {
        const std::vector<uint32_t> before = GamePicture(game);
        const bool wasMoving = game.Moving();
        game.Update();
        const std::vector<uint32_t> after = GamePicture(game);
        areas.clear();
        ASSERT_TRUE(game.ChangedAreas(areas)) << name << " update " << i;
        for (size_t p = 0; p < after.size(); ++p) {
            if (after[p] == before[p])
                continue;
            ++changed;
            const int x = int(p % 1024), y = int(p / 1024);
            const bool told = std::any_of(areas.begin(), areas.end(), [&](const Korvo::Rect& r) {
                return x >= r.mX && x < r.mX + r.mWidth && y >= r.mY && y < r.mY + r.mHeight;
            });
            ASSERT_TRUE(told) << name << " update " << i << ": pixel " << x << ", " << y << " changed untold";
        }
        if (!wasMoving && !game.Moving())
            break;
    }
    EXPECT_GT(changed, 0) << name;
}

TEST_F(PuzzleFrame, WhileOnlyThePiecesMoveEveryChangedPixelLiesInTheToldAreas)
{
    {
        Recorded<PuzzleWidjet_t> swap;
        Start(swap);
        PutInOrder(swap.Board());
        CheckToldAreasCoverTheChanges(swap, [&] {
            ClickCell(swap, 0, 0);
            ClickCell(swap, 1, 0);
        }, "swap");
    }
    {
        info.rotate = true;
        Recorded<PuzzleWidjet_t> turn;
        Start(turn);
        PuzzleBoardBase& board = turn.Board();
        PutInOrder(board);
        // Pictured pieces, which show their turn (plain ones are filled
        // upright).
        std::vector<uint32_t> texels(size_t(board.pieceWidth) * size_t(board.pieceHeight));
        for (size_t t = 0; t < texels.size(); ++t)
            texels[t] = 0xFF000000u | uint32_t(t * 2654435761u >> 8);
        for (PuzzlePiece& piece : board.pieces) {
            piece.image = std::make_unique<Korvo::MemoryImage>(nullptr);
            piece.image->SetBits(texels.data(), board.pieceWidth, board.pieceHeight);
        }
        // A click turns the piece a quarter.
        CheckToldAreasCoverTheChanges(turn, [&] { ClickCell(turn, 1, 1); }, "turn");
        info.rotate = false;
    }
    {
        Recorded<PuzzleAnyWidjet_t> any;
        Start(any);
        PutInOrder(any.Board());
        CheckToldAreasCoverTheChanges(any, [&] {
            ClickCell(any, 0, 0);
            ClickCell(any, 1, 1);
        }, "free swap");
    }
    {
        Recorded<P15Widjet_t> slide;
        Start(slide);
        CheckToldAreasCoverTheChanges(slide, [&] {
            P15Board& board = static_cast<P15Board&>(slide.Board());
            const int hole = board.HoleIndex();
            const int col = hole % board.cols, row = hole / board.cols;
            // A neighbour of the hole slides into it.
            ClickCell(slide, col == 0 ? 1 : col - 1, row);
        }, "slide");
    }
}

TEST_F(PuzzleFrame, EachGameAnswersAWrongMoveItsOwnWay)
{
    // The swap puzzle: the rule again, forced until the first good move.
    Recorded<PuzzleWidjet_t> swap;
    Start(swap);
    OneSwapAway(swap.Board());
    swap.Board().Layout(false);
    ClickCell(swap, 0, 0);
    ClickCell(swap, 1, 1);
    ASSERT_EQ(swap.tips.size(), 1u);
    EXPECT_EQ(swap.tips[0].id, PuzzleWidjet_t::kTipWrongSwap);
    EXPECT_TRUE(swap.tips[0].force);
    EXPECT_EQ(swap.tipCloses, 1);
    EXPECT_TRUE(swap.Heard("puzzlewrong"));
    ClickCell(swap, 1, 0); // (1, 0) beside the selection (1, 1): a move
    UpdateUntil(swap, [&] { return swap.Board().state != PuzzleBoardBase::kMoving; });
    ClickCell(swap, 0, 0);
    ClickCell(swap, 1, 1);
    ASSERT_EQ(swap.tips.size(), 2u);
    EXPECT_FALSE(swap.tips[1].force);

    // The sliding puzzle: the sound only.
    Recorded<P15Widjet_t> slide;
    Start(slide);
    PutInOrder(slide.Board());
    ClickCell(slide, 0, 0);
    EXPECT_TRUE(slide.tips.empty());
    EXPECT_TRUE(slide.Heard("puzzlewrong"));

    // The free swap: silence.
    Recorded<PuzzleAnyWidjet_t> any;
    Start(any);
    ClickCell(any, 0, 0);
    ClickCell(any, 0, 0);
    EXPECT_TRUE(any.tips.empty());
    EXPECT_FALSE(any.Heard("puzzlewrong"));
    EXPECT_EQ(any.Board().selectedCol, 0);
}

// The host keeps a puzzle's files when its level starts: the game made
// later (on the click that ends a story) and played to its end reads no
// file, and it leaves the kept pictures as they were.
TEST_F(PuzzleFrame, AGameOfKeptFilesIsMadeAndPlayedWithoutReadingAFile)
{
    KorvoTest::WritePicture(env.mDir / "images/puzzles/pond.png", 40, 30);
    KorvoTest::WritePicture(env.mDir / "images/puzzles/pond_prev.png", 8, 6);
    info.postCard = "images/puzzles/pond";
    ImagesManager manager(&app);
    gImagesManager = &manager;
    struct PuzzleKeepRestore {
        ImagesManager& manager;
        ~PuzzleKeepRestore()
        {
            manager.DeleteResources("");
            gImagesManager = nullptr;
        }
    } restore{manager};
    PuzzleGameWidget::KeepFiles(info);
    Korvo::MemoryImage* picture = effects::FindKeptImage("images/puzzles/pond");
    Korvo::MemoryImage* preview = effects::FindKeptImage("images/puzzles/pond_prev");
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(preview, nullptr);
    // The fallback font of the layout's texts is read by the first pop-up the
    // program shows, long before any game.
    UIDescription::GetFont(-1, "");

    const uint64_t before = platform::FilesOpenedForReading();
    {
        Recorded<PuzzleWidjet_t> game;
        Start(game);
        EXPECT_EQ(game.CompletePicture().image.Get(), picture);
        EXPECT_EQ(game.Preview().image.Get(), preview);
        EXPECT_EQ(game.Board().pieceWidth, 20);
        OneSwapAway(game.Board());
        UpdateUntil(game, [&] { return game.Board().alpha == 255.0f; });
        ClickCell(game, 0, 0);
        ClickCell(game, 1, 0);
        ASSERT_GT(UpdateUntil(game, [&] { return game.Board().state == PuzzleBoardBase::kSolved; }), 0);
        Korvo::Graphics g;
        game.Draw(&g);
        ASSERT_GT(UpdateUntil(game, [&] { return host.finished > 0; }), 0);
        EXPECT_EQ(host.won, 1);
        game.Deactivate();
    }
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
    EXPECT_EQ(effects::FindKeptImage("images/puzzles/pond"), picture);
    EXPECT_EQ(picture->GetWidth(), 40);

    // With the game gone (another level's game chosen), its pictures go;
    // kept again, they are read again.
    PuzzleGameWidget::LetGoFiles(info);
    EXPECT_EQ(effects::FindKeptImage("images/puzzles/pond"), nullptr);
    EXPECT_EQ(effects::FindKeptImage("images/puzzles/pond_prev"), nullptr);
    PuzzleGameWidget::KeepFiles(info);
    ASSERT_NE(effects::FindKeptImage("images/puzzles/pond"), nullptr);
    EXPECT_EQ(effects::FindKeptImage("images/puzzles/pond")->GetWidth(), 40);
}

// Each tip a picture puzzle shows (the rules, the wrong swap, the reminder
// under the preview) goes with its OK, as in the other games: the game is
// the tip's listener and closes it through the application.
TEST_F(PuzzleFrame, EachGamesTipClosesWithItsOk)
{
    // The application's own closing: the open tip goes (marked seen).
    struct ClosingServices : testsupport::FakeGameServices {
        void CloseTipWindow(bool keepYoungTip) override
        {
            FakeGameServices::CloseTipWindow(keepYoungTip);
            CloseOpenTip(*Korvo::gKorvoAppBase, keepYoungTip);
        }
    } closing;
    Write("ui/tip.txt", "[Main]\nID=1024\n[Ok]\nType=DialogButton\nCaption=Ok\nID=1\nPosition=0,0,96,40\n");
    auto press = [&](const char* what) {
        auto* tip = dynamic_cast<TipWidget*>(app.GetDialog(TipWidget::kDialogId));
        ASSERT_NE(tip, nullptr) << what;
        ASSERT_NE(tip->mOkButton, nullptr) << what;
        const int ok = dynamic_cast<Korvo::ButtonWidget*>(tip->mOkButton)->mId;
        tip->ButtonDepress(ok);
        EXPECT_EQ(app.GetDialog(TipWidget::kDialogId), nullptr) << what << ": the tip is still open after its OK";
    };
    std::vector<std::unique_ptr<PuzzleGameWidget>> games;
    games.push_back(std::make_unique<PuzzleWidjet_t>());
    games.push_back(std::make_unique<P15Widjet_t>());
    games.push_back(std::make_unique<PuzzleAnyWidjet_t>());
    for (size_t i = 0; i < games.size(); ++i) {
        PuzzleGameWidget* game = games[i].get();
        SCOPED_TRACE(i == 0 ? "swap" : i == 1 ? "slide" : "any");
        Start(*game);
        ASSERT_GT(UpdateUntil(*game, [&] { return app.GetDialog(TipWidget::kDialogId) != nullptr; }), 0);
        press("the rules tip");
        // The reminder under the preview, 30 seconds into the game.
        ASSERT_GT(UpdateUntil(*game, [&] { return app.GetDialog(TipWidget::kDialogId) != nullptr; }), 0);
        press("the reminder");
        game->Deactivate();
    }
    // The swap puzzle's wrong-swap tip.
    PuzzleWidjet_t swap;
    Start(swap);
    UpdateUntil(swap, [&] { return swap.Board().alpha == 255.0f; });
    press("the rules tip");
    PutInOrder(swap.Board());
    ClickCell(swap, 0, 0);
    ClickCell(swap, 1, 1);
    press("the wrong-swap tip");
    swap.Deactivate();
}

TEST_F(PuzzleFrame, AFinishedGameTakesNoInputAndDrawsNothing)
{
    Recorded<PuzzleWidjet_t> game;
    Start(game);
    game.skipped = 1;
    game.Skip();
    ASSERT_GT(UpdateUntil(game, [&] { return host.finished > 0; }), 0);
    const auto before = Ids(game.Board());
    ClickCell(game, 0, 0);
    EXPECT_EQ(game.Board().pressCount, 0);
    Korvo::Graphics g;
    game.Draw(&g);
    game.Deactivate();
    EXPECT_EQ(Ids(game.Board()), before);
}

} // namespace
