// The end of a level on the board headless: the level-complete handler
// once, the wait before the tally and its time bonus, the shuffle offer and
// the lost level, the board's answer to every dialog it hears, the in-game
// menu's quit question in both modes, and a stage played through its levels
// with the layout's own pair list to the map.
#include "game/board/BoardWidjet.h"

#include "framework/widgets/Checkbox.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "game/base/ImagesManager.h"
#include "game/base/TextTable.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/effects/SpriteDescr.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/GameMenuWidjet.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/HighScoresDialog.h"
#include "game/ui/dialogs/LevelCompleteWidget.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/MemoryImage.h"
#include "platform/files/FileReads.h"
#include "tests/game/board/BoardWorld.h"

#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using B = BoardWidjet_t;

struct BoardEnd : boardtest::BoardLevel {
    BoardEnd()
    {
        WriteSmallLayout();
        WriteStage("stages/a.txt", "Small", 2);
        WriteStage("stages/b.txt", "Small", 1);
        LoadList(gStagesAdventure, "stages/list.txt", {"stages/a.txt", "stages/b.txt"});
        LoadList(gStagesSimple, "stages/simple.txt", {"stages/a.txt", "stages/b.txt"});
        ScoreTable::Instance().Load(env.mDir / "scoretable.dat");
        Write("ui/OneParaLeft.txt", "[Main]\nID=102\n[DontShow]\nType=CheckBox\nID=4\nPosition=0,0,20,20\n"
                                    "[Message1]\nType=Link\nID=-1\nPosition=0,0,100,20\n");
        ProfileManager::Instance().StartNewGame();
    }
    ~BoardEnd() override { ScoreTable::DestroyInstance(); }

    // From Activate (or the next level's name) to play: the level-name
    // pop-up answered, the tiles shown.
    void ToPlay(B& board)
    {
        ASSERT_TRUE(UpdateUntil(board, [&] { return board.GetBoardState() == B::kLevelName; }));
        MarkHelpSeen();
        board.DialogButtonDepress(BoardConstants::kLevelNameDialog, 0);
        ASSERT_TRUE(UpdateUntil(board, [&] { return board.GetBoardState() == B::kPlay; }));
    }

    // Clears the layout pair by pair from its own pair list, then waits for
    // the banner and the count-down until the tally opens.
    void ClearToTally(B& board)
    {
        Layout_t* layout = board.CurrentLayout();
        while (layout->CountActive() > 0) {
            ASSERT_FALSE(layout->mPairs.empty());
            RemoveFirstPair(board);
        }
        ASSERT_TRUE(UpdateUntil(board, [&] { return app.GetDialog(BoardConstants::kLevelCompleteDialog) != nullptr; }));
    }

    std::unique_ptr<B> PlayingBoard()
    {
        auto board = MakeBoard();
        board->Activate();
        ToPlay(*board);
        return board;
    }

    int Count(const std::string& sound) const { return static_cast<int>(std::count(sounds.begin(), sounds.end(), sound)); }
};

TEST_F(BoardEnd, AClearedLevelCompletesOnceHoweverManyEffectsEndAfterwards)
{
    auto board = PlayingBoard();
    Layout_t* layout = board->CurrentLayout();
    while (layout->CountActive() > 0)
        RemoveFirstPair(*board);
    // Every end of the tile effects checks again.
    for (int i = 0; i < 5; ++i) {
        board->EffectEnds().OnAllFinished();
        board->CheckEndOfPlay();
    }
    EXPECT_TRUE(board->LevelEnd().Completed());
    EXPECT_EQ(Count("LevelComplete"), 1);
    EXPECT_EQ(Player().levelPosition, 1); // completed once: one step on
    int banners = 0;
    for (const auto& entry : board->Effects().Overlay().mEntries)
        banners += entry->object->mTag == BoardConstants::kCompleteBannerTag ? 1 : 0;
    EXPECT_EQ(banners, 1);
}

TEST_F(BoardEnd, TheTallyWaitsAHundredTicksAndTheCountDownAndCarriesTheTimeBonus)
{
    auto board = PlayingBoard();
    board->LevelClock().Set(3000); // thirty seconds left, standing while the last tiles fade
    board->LevelClock().SetStopped(true);
    Layout_t* layout = board->CurrentLayout();
    while (layout->CountActive() > 0)
        RemoveFirstPair(*board);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelComplete; }));
    EXPECT_EQ(board->LevelClock().Shown(), 3000);
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(app.GetDialog(BoardConstants::kLevelCompleteDialog), nullptr) << i;
        board->Update();
    }
    EXPECT_EQ(board->LevelClock().Shown(), 0);
    board->Update();
    auto* tally = dynamic_cast<LevelCompleteWidget_t*>(app.GetDialog(BoardConstants::kLevelCompleteDialog));
    ASSERT_NE(tally, nullptr);
    EXPECT_EQ(board->LevelEnd().TimeBonus(), 500);
    EXPECT_EQ(tally->mTally.timeBonus, 500);
    EXPECT_EQ(tally->mTally.levelScore, Player().levelScore);
    EXPECT_FALSE(tally->IsGameFinished());
    EXPECT_EQ(board->LevelClock().Ticks(), 0);
}

TEST_F(BoardEnd, TheTimeBonusIsAddedExactlyOnceWhenTheTallyClosesEarly)
{
    auto board = PlayingBoard();
    board->LevelClock().Set(3000);
    board->LevelClock().SetStopped(true);
    ClearToTally(*board);
    const int total = Player().totalScore;
    // Closed before its reveal reached the bonus: the board hears 15 and
    // kills the dialog.
    board->DialogButtonDepress(BoardConstants::kLevelCompleteDialog, 1);
    app.ProcessSafeDeleteList();
    EXPECT_EQ(Player().totalScore, total + 500);
    EXPECT_EQ(app.GetDialog(BoardConstants::kLevelCompleteDialog), nullptr);
}

// A level played at a player's pace (no combo's points), a score jewel
// found on the way: the tally shows the level's score with the jewel's
// points in it, the time bonus, their sum, and as the game total the total
// the level began with plus that sum. Once the tally has closed, the total
// the player keeps, in memory and in the player's file, is the one it
// showed.
TEST_F(BoardEnd, TheTallyShowsTheTotalTheLevelAddsAndThePlayersFileKeepsIt)
{
    std::string ui = "[Main]\nID=15\nModal=1\nPosition=512,384,600,500\n"
                     "[Ok]\nType=Button\nID=0\nPosition=250,440,100,40\n";
    for (const char* name :
         {"ScoreLblValue", "TimeLblValue", "PearlsLblValue", "TotalScoreLblValue", "GameScoreLblValue"})
        ui += std::string("[") + name + "]\nType=Link\nID=-1\nPosition=300,100,200,30\n";
    Write(BoardConstants::kLevelCompleteFile, ui);
    Player().totalScore = 12000;
    auto board = PlayingBoard();
    board->LevelClock().Set(3000); // thirty seconds left, standing: a bonus of 500
    board->LevelClock().SetStopped(true);
    // One score jewel, shown in full where the player clicks.
    Korvo::MemoryImage picture;
    picture.Create(12, 10);
    JewelCatalog catalog;
    catalog.mTypes.resize(1);
    catalog.mTypes[0].mName = "jade";
    catalog.mTypes[0].mImage.Borrow(&picture);
    board->Jewels().OnBoard().Place(1, 0, {Korvo::Point(200, 200)}, {"jade"}, catalog);
    ASSERT_EQ(board->Jewels().OnBoard().jewels.size(), 1u);
    board->Jewels().OnBoard().jewels[0].image.alpha = 255.0f;
    board->Jewels().OnBoard().jewels[0].image.step = 0.0f;

    Layout_t* layout = board->CurrentLayout();
    int pairPoints = 0;
    while (layout->CountActive() > 0) {
        // Slower than a combo: only the pairs and the jewel score.
        for (int tick = 0; tick < Layout_t::kComboWindow + 10; ++tick)
            board->Update();
        if (board->Jewels().Found() == 0) {
            ASSERT_TRUE(board->Jewels().OnBoard().HitTest(200, 200));
            ASSERT_TRUE(UpdateUntil(*board, [&] { return board->Jewels().Found() == 1; }));
        }
        const int before = Player().levelScore;
        RemoveFirstPair(*board);
        pairPoints += Player().levelScore - before;
    }
    ASSERT_EQ(board->Jewels().Score(), 100);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return app.GetDialog(BoardConstants::kLevelCompleteDialog) != nullptr; }));
    auto* tally = dynamic_cast<LevelCompleteWidget_t*>(app.GetDialog(BoardConstants::kLevelCompleteDialog));
    ASSERT_NE(tally, nullptr);
    const int level = pairPoints + 100;
    const int total = 12000 + level + 500;
    const std::u16string shown[] = {Korvo::FormatWithCommas(level), u"500",
                                    u"1/" + Korvo::FormatWithCommas(board->Jewels().Total()),
                                    Korvo::FormatWithCommas(level + 500), Korvo::FormatWithCommas(total)};
    for (int step = 0; step < TallyReveal::kSteps; ++step) {
        ASSERT_NE(tally->ValueLabel(step), nullptr) << step;
        EXPECT_EQ(tally->ValueLabel(step)->mLabel, shown[step]) << "line " << step << " of the tally";
    }

    // The numbers revealed one by one, then Ok: the tally fades, flies out
    // and the board takes the next level.
    for (int i = 0; i < 200 && !tally->Reveal().Shown(TallyReveal::kSteps - 1); ++i)
        tally->Update();
    ASSERT_TRUE(tally->Reveal().Shown(TallyReveal::kSteps - 1));
    tally->ButtonDepress(0);
    for (int i = 0; i < 400 && board->GetBoardState() == B::kLevelComplete; ++i)
        tally->Update();
    ASSERT_EQ(board->GetBoardState(), B::kLevelName);
    app.KillDialog(BoardConstants::kLevelCompleteDialog);
    app.ProcessSafeDeleteList();
    EXPECT_EQ(Player().totalScore, total);

    EXPECT_EQ(boardtest::SavedAdventureTotal(env.mDir.Path(), u"Ann"), total) << "the total in the player's file";
}

TEST_F(BoardEnd, NoPairLeftSoundsAndOffersAShuffleUnlessTickedAway)
{
    auto board = PlayingBoard();
    Layout_t* layout = board->CurrentLayout();
    layout->mPairs.clear();
    board->CheckEndOfPlay();
    EXPECT_EQ(Count("nomoremoves"), 1);
    auto* offer = dynamic_cast<FlyWidget_t*>(app.GetDialog(BoardConstants::kNoMovesOffer));
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(board->Dialogs().PauseCount(), 1);
    // Open already: no second one.
    board->CheckEndOfPlay();
    EXPECT_EQ(board->Dialogs().PauseCount(), 1);
    // The player ticks "don't show" and closes it.
    auto* box = dynamic_cast<Korvo::Checkbox*>(offer->GetUIDescription().GetWidget("DontShow"));
    ASSERT_NE(box, nullptr);
    box->mChecked = true;
    board->DialogButtonDepress(BoardConstants::kNoMovesOffer, 1);
    EXPECT_EQ(board->Dialogs().PauseCount(), 0);
    EXPECT_TRUE(Player().pairLeftDontShow);
    app.ProcessSafeDeleteList();
    board->CheckEndOfPlay();
    EXPECT_EQ(Count("nomoremoves"), 3);
    EXPECT_EQ(app.GetDialog(BoardConstants::kNoMovesOffer), nullptr);
    EXPECT_EQ(board->Dialogs().PauseCount(), 0);
}

// The pop-ups that open in the middle of play (the shuffle offer, a tip)
// find their layouts read when the level started: opening them reads no
// file, which the player would see as a hitch.
TEST_F(BoardEnd, PopupsOfPlayOpenWithoutReadingAFile)
{
    Write("ui/tip.txt", "[Ok]\nType=Button\nID=1\nPosition=0,0,60,20\n");
    Write("ui/LoseGameUI.txt", "[Main]\nID=305\n[Caption]\nType=Link\nID=-1\nPosition=20,22,420,30\n");
    auto board = PlayingBoard();
    board->CurrentLayout()->mPairs.clear();
    // The fonts' files are read by the first pop-up the program shows (here
    // a tip), long before play; a tip's layout is not kept by showing it.
    board->ShowTip(19, 100, 100, true, true);
    const uint64_t before = platform::FilesOpenedForReading();
    board->CheckEndOfPlay();
    ASSERT_NE(app.GetDialog(BoardConstants::kNoMovesOffer), nullptr);
    board->ShowTip(19, 100, 100, true, true);
    ASSERT_NE(app.GetDialog(TipWidget::kDialogId), nullptr);
    // The level lost (to the clock or to the tiles).
    board->ShowLoseDialog();
    ASSERT_NE(app.GetDialog(BoardConstants::kLoseDialog), nullptr);
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
}

// The help the board offers at the start of play, or the in-game menu
// opens, finds its layout, its pages and their pictures kept when the level
// started: opening it reads no file.
TEST_F(BoardEnd, TheHelpOfPlayOpensWithoutReadingAFile)
{
    Write("ui/Help.txt", "[Back]\nType=Image\nImage=images/helpback\nPosition=0,0,64,48\nLevel=0\n"
                         "[Close]\nType=Button\nID=2\nPosition=0,60,60,20\n");
    Write("data/help.txt", "[Main]\nPagesCount=1\n[Page0]\nText0=0,0,100,20,HelpOne,0xFF000000,-1\n"
                           "Image0=10,10,images/helptile\n");
    for (const char* picture : {"images/helpback.png", "images/helptile.png"})
        KorvoTest::WritePicture(env.mDir / picture, 16, 16);
    // Kept pictures are the game's images manager's.
    struct GameImages {
        explicit GameImages(Korvo::KorvoAppBase* app) : manager(app) { gImagesManager = &manager; }
        ~GameImages() { gImagesManager = nullptr; }
        ImagesManager manager;
    } images(&app);
    auto board = PlayingBoard();
    // The fonts' files are read by the first pop-up the program shows (here
    // a tip), long before play; so is the fallback font the pages' texts
    // take, whichever pop-up came first.
    board->ShowTip(19, 100, 100, true, true);
    UIDescription::GetFont(-1, "");
    Player().tipSeen.fill(false);
    const uint64_t before = platform::FilesOpenedForReading();
    board->Dialogs().OfferHelpPage();
    auto* help = dynamic_cast<HelpWidget_t*>(app.GetDialog(BoardConstants::kHelpDialog));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
    ASSERT_EQ(help->Pages().GetPageCount(), 1);
    EXPECT_NE(help->Pages().Pages()[0].pictures[0]->GetImage(), nullptr) << "the kept picture is shown";
    app.KillDialog(BoardConstants::kHelpDialog);
    app.ProcessSafeDeleteList();
}

// The pause (Space) and the in-game menu (Escape, Menu), with the menu's
// quit question and options, open in play on layouts read when the level
// started: opening them reads no file.
TEST_F(BoardEnd, ThePauseAndTheInGameMenuOpenWithoutReadingAFile)
{
    Write("ui/pauseDialog.txt", "[Main]\nID=103\n[Caption]\nType=Link\nID=-1\nPosition=0,0,100,20\n");
    Write("ui/GameMenuUI.txt", "[Main]\nID=55\n[Continue]\nType=Button\nID=4\nPosition=0,0,60,20\n");
    Write(GameMenuWidjet_t::kQuitFile, "[Main]\nID=301\n[Yes]\nType=Button\nID=2\nPosition=0,0,60,20\n");
    Write(GameMenuWidjet_t::kOptionsFile, "[Main]\nID=302\n[Ok]\nType=Button\nID=1\nPosition=0,0,60,20\n");
    auto board = PlayingBoard();
    // The fonts' files are read by the first pop-up the program shows (here
    // a tip), long before play; so is the fallback font the options' texts
    // take, whichever pop-up came first.
    board->ShowTip(19, 100, 100, true, true);
    UIDescription::GetFont(-1, "");
    app.KillDialog(TipWidget::kDialogId);
    app.ProcessSafeDeleteList();
    const uint64_t before = platform::FilesOpenedForReading();
    board->ShowPauseDialog(true);
    ASSERT_NE(app.GetDialog(BoardConstants::kPauseDialog), nullptr);
    board->ShowPauseDialog(false);
    app.ProcessSafeDeleteList();
    board->Dialogs().OpenMenu();
    auto* menu = dynamic_cast<GameMenuWidjet_t*>(app.GetDialog(BoardConstants::kMenuDialog));
    ASSERT_NE(menu, nullptr);
    menu->ButtonDepress(GameMenuWidjet_t::kQuit);
    menu->ButtonDepress(GameMenuWidjet_t::kOptions);
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
}

// Hint lights the two tiles of its pair with the glow's animation, read
// when the level started: pressing it in play reads no file (the player
// would see the board stop for it).
TEST_F(BoardEnd, AHintInPlayReadsNoFile)
{
    Write("data/hint.anim", "[Main]\nSprite=Glow\nNeverEnding=1\nFrames=0\nFrameDelay=6\n"
                            "[Glow]\nImageFile=images/hint.png\nRects=0,0,8,8\nColCount=1\nRowCount=1\n");
    KorvoTest::WritePicture(env.mDir / "images/hint.png", 8, 8);
    auto board = PlayingBoard();
    ASSERT_FALSE(board->CurrentLayout()->mPairs.empty());
    const uint64_t before = platform::FilesOpenedForReading();
    board->ButtonDepress(BoardConstants::kHint);
    EXPECT_EQ(board->Effects().Hints().GetCount(), 2) << "the glow on both tiles of the pair";
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
}

// Jewels won in play, a score jewel and one towards the clothes, each
// collected by a click: their pictures came with the level's start, and
// the points, the flight to the clothes bar and the sounds read no file.
TEST_F(BoardEnd, JewelsWonInPlayReadNoFile)
{
    Write("ui/tip.txt", "[Ok]\nType=Button\nID=1\nPosition=0,0,60,20\n");
    Write("particles/girlwings.ini", "[Main]\nTime=0.08\n[Item1]\nNUMBER=0,2\nLIFE=0,0.2\n");
    Write("data/remover.anim", "[Main]\nSprite=Bolt\nFrames=0,1\nFrameDelay=4\n"
                               "[Bolt]\nImageFile=images/lightning.png\nRects=0,0,8,8\nColCount=2\nRowCount=1\n");
    KorvoTest::WritePicture(env.mDir / "images/lightning.png", 16, 8);
    // The pictures the game keeps go to its images manager.
    ImagesManager manager(&app);
    gImagesManager = &manager;
    struct JewelKeepRestore {
        ImagesManager& manager;
        ~JewelKeepRestore()
        {
            // No cached sprite is left pointing at a picture that goes.
            for (auto& [key, sprite] : SpriteCache::Entries())
                if (sprite != nullptr)
                    sprite->image = nullptr;
            manager.DeleteResources("");
            gImagesManager = nullptr;
        }
    } restore{manager};
    auto board = PlayingBoard();
    // The fonts' files are read by the first pop-up the program shows (here
    // the jewels' tip, which a found jewel closes), long before play.
    board->ShowTip(19, 100, 100, true, true);
    Korvo::MemoryImage picture;
    picture.Create(12, 10);
    JewelCatalog catalog;
    catalog.mTypes.resize(1);
    catalog.mTypes[0].mName = "jade";
    catalog.mTypes[0].mImage.Borrow(&picture);
    board->Jewels().SetClothesCost(4);
    board->Jewels().OnBoard().Place(1, 1, {Korvo::Point(200, 200), Korvo::Point(400, 300)}, {"jade"}, catalog);
    ASSERT_EQ(board->Jewels().OnBoard().jewels.size(), 2u);
    for (JewelOnBoard& jewel : board->Jewels().OnBoard().jewels) {
        jewel.image.alpha = 255.0f;
        jewel.image.step = 0.0f;
    }

    const uint64_t before = platform::FilesOpenedForReading();
    for (const Korvo::Point at : {Korvo::Point(200, 200), Korvo::Point(400, 300)}) {
        ASSERT_TRUE(board->Jewels().OnBoard().HitTest(at.mX, at.mY));
        for (int i = 0; i < 200; ++i)
            board->Update();
    }
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
    EXPECT_EQ(board->Jewels().Found(), 2);
    EXPECT_EQ(Player().clothesValue, 1);
    EXPECT_EQ(Count("jewelfound"), 1);
    EXPECT_EQ(Count("jewelfoundscore"), 1);
}

// The last two tiles of a face stacked one on the other: no shuffle can
// free them, so instead of offering one the board says there are no more
// moves, and the message's end brings the lost level, lost to the tiles.
TEST_F(BoardEnd, ADeadEndNoShuffleCanMendLosesTheLevelInsteadOfOfferingAShuffle)
{
    // Two tiles apart, and a stack of two in a deal group of its own, which
    // the deal makes a pair all the same.
    testsupport::WriteFile(env.mDir / "Layouts/Stack.lay",
                           layouttest::LayoutText(2, 4, 16, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}, {0, 0, 10, 1, 1},
                                                             {1, 0, 10, 1, 1}}));
    Write("ui/flywindowUI.txt", "[Main]\nModal=1\nBeginX=512\nBeginY=-120\nEndX=512\nEndY=900\nSpeed=50\n"
                                "Position=512,384,520,120\n[Label]\nType=Link\nID=-1\nPosition=30,30,460,60\n");
    Write("ui/LoseGameUI.txt", "[Main]\nID=305\n[Caption]\nType=Link\nID=-1\nPosition=20,22,420,30\n"
                               "[Text]\nType=Link\nID=-1\nPosition=30,62,400,60\n");
    WriteStage("stages/stack.txt", "Stack", 2);
    LoadList(gStagesAdventure, "stages/list.txt", {"stages/stack.txt"});
    ProfileManager::Instance().StartNewGame();
    auto board = PlayingBoard();
    Layout_t* layout = board->CurrentLayout();
    ASSERT_EQ(layout->CountActive(), 4);
    ASSERT_EQ(layout->mPairs.size(), 1u);
    EXPECT_TRUE(Player().levelSaved);
    RemoveFirstPair(*board);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return app.GetDialog(BoardConstants::kNoMovesMessage) != nullptr; }));
    EXPECT_EQ(layout->CountActive(), 2);
    EXPECT_EQ(Count("nomoremoves"), 1);
    EXPECT_EQ(app.GetDialog(BoardConstants::kNoMovesOffer), nullptr);
    EXPECT_EQ(board->Dialogs().PauseCount(), 1);
    // The lost board is not resumed.
    EXPECT_FALSE(Player().levelSaved);
    // Checked again as effects end: one message still.
    board->CheckEndOfPlay();
    EXPECT_EQ(Count("nomoremoves"), 1);

    // The message leaves by itself; its end brings the lost level.
    Korvo::Widget* message = app.GetDialog(BoardConstants::kNoMovesMessage);
    for (int i = 0; i < 5000 && app.GetDialog(BoardConstants::kLoseDialog) == nullptr; ++i)
        message->Update();
    auto* lose = dynamic_cast<FlyWidget_t*>(app.GetDialog(BoardConstants::kLoseDialog));
    ASSERT_NE(lose, nullptr);
    auto* caption = dynamic_cast<Korvo::HyperlinkWidget*>(lose->GetUIDescription().GetWidget("Caption"));
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->mLabel, GetText("LoseDeadEndCaption"));
    EXPECT_EQ(board->Dialogs().PauseCount(), 0);
    app.ProcessSafeDeleteList();
    EXPECT_EQ(app.GetDialog(BoardConstants::kNoMovesMessage), nullptr);

    // Replay deals the level afresh, and a later dead end is told again.
    board->DialogButtonDepress(BoardConstants::kLoseDialog, BoardConstants::kLoseReplay);
    EXPECT_EQ(board->GetBoardState(), B::kLevelName);
    EXPECT_EQ(layout->CountActive(), 4);
    EXPECT_FALSE(board->LevelEnd().DeadEnd());
}

TEST_F(BoardEnd, TimeUpShowsItsBannerThenTheLostLevel)
{
    auto board = PlayingBoard();
    board->LevelClock().Set(1);
    board->Update();
    EXPECT_TRUE(board->LevelEnd().TimeIsUp());
    EXPECT_EQ(Count("timeup"), 1);
    EXPECT_FALSE(Player().levelSaved);
    ASSERT_TRUE(UpdateUntil(*board, [&] { return app.GetDialog(BoardConstants::kLoseDialog) != nullptr; }));
    EXPECT_EQ(Count("timeup"), 1);
    // Two levels left in the stage: a new board is offered.
    auto* lose = dynamic_cast<FlyWidget_t*>(app.GetDialog(BoardConstants::kLoseDialog));
    ASSERT_NE(lose, nullptr);
    if (Korvo::Widget* other = lose->GetUIDescription().GetWidget("ReplayNewBoard")) {
        EXPECT_TRUE(other->mVisible);
    }
}

// The board's answer to each dialog it hears, from play.
TEST_F(BoardEnd, AnswersEveryDialogItHears)
{
    struct Case {
        int id;
        int result;
        int state;         // the board's state afterwards (-1: any)
        int switchCode;    // the last switch asked for (0: none)
        int dialogOpened;  // a dialog the answer opens (0: none)
    };
    const Case cases[] = {
        {BoardConstants::kNoMovesMessage, 1, B::kPlay, 0, BoardConstants::kLoseDialog},
        {BoardConstants::kTryMoreAsk, 1, B::kPlay, 0, BoardConstants::kTryMoreMessage},
        {BoardConstants::kQuietDialog, 1, B::kPlay, 0, 0},
        {BoardConstants::kTryMoreMessage, 1, B::kBackToMap, 0, 0},
        {BoardConstants::kNoMovesOffer, 1, B::kPlay, 0, 0},
        {BoardConstants::kLeaveToMenu, 1, B::kIdle, ScreenCode::kBoardToMainMenu, 0},
        {BoardConstants::kLoseDialog, BoardConstants::kLoseReplay, B::kLevelName, 0, BoardConstants::kLevelNameDialog},
        {BoardConstants::kLoseDialog, BoardConstants::kLoseNewBoard, B::kLevelName, 0, BoardConstants::kLevelNameDialog},
        {BoardConstants::kLoseDialog, BoardConstants::kLoseToMenu, B::kIdle, ScreenCode::kBoardToMainMenu, 0},
        {BoardConstants::kLoseDialog, 7, B::kPlay, 0, 0},
        {BoardConstants::kHelpDialog, 1, B::kPlay, 0, 0},
        {BoardConstants::kLevelNameDialog, 1, B::kAppearing, 0, 0},
        {BoardConstants::kHighScoresRequest, 1, B::kPlay, 0, HighScoresDialog::kDialogId},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + "/" + std::to_string(c.result));
        ProfileManager::Instance().StartNewGame();
        Player().totalScore = 50000; // enters the table
        services.mSwitches.clear();
        auto board = PlayingBoard();
        const std::vector<int> orderBefore = Player().levelOrder;
        board->DialogButtonDepress(c.id, c.result);
        if (c.state >= 0) {
            EXPECT_EQ(board->GetBoardState(), c.state);
        }
        if (c.switchCode != 0) {
            ASSERT_FALSE(services.mSwitches.empty());
            EXPECT_EQ(services.mSwitches.back(), c.switchCode);
        } else {
            EXPECT_TRUE(services.mSwitches.empty());
        }
        if (c.dialogOpened != 0) {
            EXPECT_NE(app.GetDialog(c.dialogOpened), nullptr);
        }
        if (c.id == BoardConstants::kLoseDialog && c.result == BoardConstants::kLoseNewBoard) {
            EXPECT_NE(Player().levelOrder, orderBefore); // this level goes to the end
        }
        // Whatever the answer, the dialog is gone.
        if (c.id != c.dialogOpened) {
            EXPECT_EQ(app.GetDialog(c.id), nullptr);
        }
        while (app.GetDialogCount() > 0)
            app.KillDialog(app.mDialogList.front()->mId);
        app.ProcessSafeDeleteList();
    }
}

TEST_F(BoardEnd, TheHighScoresPopupLeavesThroughTheBoard)
{
    Player().totalScore = 50000;
    auto board = PlayingBoard();
    board->DialogButtonDepress(BoardConstants::kHighScoresRequest, 1);
    auto* scores = dynamic_cast<HighScoresDialog*>(app.GetDialog(HighScoresDialog::kDialogId));
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(scores->mHighlightRow, 0);
    scores->ButtonDepress(HighScoresDialog::kBackButton);
    // The board's answer to 111: to the main menu, the pop-up killed.
    ASSERT_FALSE(services.mSwitches.empty());
    EXPECT_EQ(services.mSwitches.back(), ScreenCode::kBoardToMainMenu);
    EXPECT_EQ(board->GetBoardState(), B::kIdle);
    EXPECT_EQ(app.GetDialog(HighScoresDialog::kDialogId), nullptr);
}

TEST_F(BoardEnd, AHighScoresRequestWithoutARowGoesToTheMainMenu)
{
    Player().totalScore = 0;
    auto board = PlayingBoard();
    board->DialogButtonDepress(BoardConstants::kHighScoresRequest, 1);
    EXPECT_EQ(app.GetDialog(HighScoresDialog::kDialogId), nullptr);
    ASSERT_FALSE(services.mSwitches.empty());
    EXPECT_EQ(services.mSwitches.back(), ScreenCode::kBoardToMainMenu);
}

// The tally's close in each case of what the level completed.
TEST_F(BoardEnd, TheTallyClosesToTheNextLevelTheMapOrTheGameOver)
{
    struct Case {
        GameMode mode;
        int stage;
        int position;
        int state;
        int switchCode; // after the state's own wait
    };
    const Case cases[] = {
        {GameMode::Adventure, 0, 0, B::kLevelName, 0},             // the next level of the stage
        {GameMode::Adventure, 0, 1, B::kBackToMap, ScreenCode::kBoardToMap},     // the stage is finished
        {GameMode::Adventure, 1, 0, B::kGameFinished, ScreenCode::kBoardToGameOver}, // the last stage
        {GameMode::Simple, 0, 0, B::kIdle, ScreenCode::kBoardToSimpleList},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 100 + c.stage * 10 + c.position);
        services.mMode = c.mode;
        services.mSwitches.clear();
        services.mFinalScoreRows.clear();
        ProfileManager::Instance().StartNewGame();
        Player().stageIndex = c.stage;
        ProfileManager::Instance().RebuildLevelOrder(Player());
        Player().levelPosition = c.position;
        Player().totalScore = 50000;
        auto board = PlayingBoard();
        ClearToTally(*board);
        board->DialogButtonDepress(BoardConstants::kLevelCompleteDialog, 1);
        EXPECT_EQ(board->GetBoardState(), c.state);
        if (c.state == B::kBackToMap)
            UpdateUntil(*board, [&] { return !services.mSwitches.empty(); }, 200);
        if (c.switchCode != 0) {
            ASSERT_FALSE(services.mSwitches.empty());
            EXPECT_EQ(services.mSwitches.back(), c.switchCode);
        } else {
            EXPECT_TRUE(services.mSwitches.empty());
        }
        if (c.state == B::kGameFinished) {
            EXPECT_EQ(services.mFinalScoreRows, std::vector<int>{0}) << "50,000 tops the table";
            EXPECT_FALSE(Player().gameStarted);
        }
        while (app.GetDialogCount() > 0)
            app.KillDialog(app.mDialogList.front()->mId);
        app.ProcessSafeDeleteList();
    }
}

// The board held still behind the game-over pages is the same board the
// next game plays on: its first level comes into play.
TEST_F(BoardEnd, AfterTheLastLevelOfTheGameTheNextGameComesIntoPlay)
{
    Player().stageIndex = 1;
    ProfileManager::Instance().RebuildLevelOrder(Player());
    Player().levelPosition = 0;
    auto board = PlayingBoard();
    ClearToTally(*board);
    board->DialogButtonDepress(BoardConstants::kLevelCompleteDialog, 1);
    ASSERT_EQ(board->GetBoardState(), B::kGameFinished);
    app.KillDialog(BoardConstants::kLevelCompleteDialog);
    app.ProcessSafeDeleteList();

    services.mMode = GameMode::Simple;
    ProfileManager::Instance().StartNewGame();
    ProfileManager::Instance().AddLevelRecord(0);
    board->Activate();
    ToPlay(*board);
    EXPECT_EQ(board->Dialogs().PauseCount(), 0);
}

TEST_F(BoardEnd, ASimpleLevelKeepsItsBestResultAndAFastFinishOpensTwoLevels)
{
    services.mMode = GameMode::Simple;
    ProfileManager::Instance().StartNewGame();
    ProfileManager::Instance().AddLevelRecord(0);
    auto board = PlayingBoard();
    board->LevelClock().Set(6000); // a minute of twenty
    board->LevelClock().SetStopped(true);
    ClearToTally(*board);
    const LevelRecord* best = ProfileManager::Instance().FindLevelRecord(0);
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->bestTime, 6000);
    EXPECT_EQ(best->bestScore, Player().levelScore + board->LevelEnd().TimeBonus());
    EXPECT_TRUE(best->fast);
    EXPECT_NE(ProfileManager::Instance().FindLevelRecord(1), nullptr);
    EXPECT_NE(ProfileManager::Instance().FindLevelRecord(2), nullptr);
}

// The quit question of the in-game menu, each button in both modes, as the
// board hears the menu when it has flown out.
TEST_F(BoardEnd, TheMenusQuitAnswersLeadWhereTheySay)
{
    struct Case {
        GameMode mode;
        int quitButton;
        int menuResult;
        int switchCode; // 0: none, the level goes on
    };
    const Case cases[] = {
        {GameMode::Adventure, GameMenuWidjet_t::kQuitToMainMenu, GameMenuWidjet_t::kQuit, ScreenCode::kBoardToMainMenu},
        {GameMode::Adventure, GameMenuWidjet_t::kQuitAbandonGame, GameMenuWidjet_t::kQuit, ScreenCode::kBoardToMap},
        {GameMode::Adventure, 3, GameMenuWidjet_t::kContinue, 0},
        {GameMode::Simple, GameMenuWidjet_t::kQuitToMainMenu, GameMenuWidjet_t::kQuit, ScreenCode::kBoardToMainMenu},
        {GameMode::Simple, GameMenuWidjet_t::kQuitAbandonGame, GameMenuWidjet_t::kQuit, ScreenCode::kBoardToSimpleList},
        {GameMode::Simple, 3, GameMenuWidjet_t::kContinue, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode) * 10 + c.quitButton);
        services.mMode = c.mode;
        services.mSwitches.clear();
        ProfileManager::Instance().StartNewGame();
        auto board = PlayingBoard();
        board->ButtonDepress(BoardConstants::kMenu);
        auto* menu = dynamic_cast<GameMenuWidjet_t*>(app.GetDialog(BoardConstants::kMenuDialog));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(board->Dialogs().PauseCount(), 1);
        menu->DialogButtonDepress(GameMenuWidjet_t::kQuitDialogId, c.quitButton);
        board->DialogButtonDepress(BoardConstants::kMenuDialog, c.menuResult);
        EXPECT_EQ(board->Dialogs().PauseCount(), 0);
        if (c.switchCode != 0) {
            ASSERT_FALSE(services.mSwitches.empty());
            EXPECT_EQ(services.mSwitches.back(), c.switchCode);
            EXPECT_EQ(board->GetBoardState(), B::kIdle);
        } else {
            EXPECT_TRUE(services.mSwitches.empty());
            EXPECT_EQ(board->GetBoardState(), B::kPlay);
        }
        EXPECT_EQ(app.GetDialog(BoardConstants::kMenuDialog), nullptr);
        app.ProcessSafeDeleteList();
    }
}

TEST_F(BoardEnd, TheMenusReplayStartsTheLevelAgain)
{
    auto board = PlayingBoard();
    RemoveFirstPair(*board);
    board->ButtonDepress(BoardConstants::kMenu);
    board->DialogButtonDepress(BoardConstants::kMenuDialog, BoardConstants::kMenuReplay);
    EXPECT_EQ(board->GetBoardState(), B::kLevelName);
    EXPECT_EQ(board->CurrentLayout()->CountActive(), 8);
}

// A stage of two levels played with the layout's own pair list: the tally
// after each, the next level, then the map with the progress saved.
TEST_F(BoardEnd, AStagePlayedThroughReachesTheMapWithItsProgressSaved)
{
    auto board = MakeBoard();
    board->Activate();
    for (int level = 0; level < 2; ++level) {
        SCOPED_TRACE(level);
        ToPlay(*board);
        ClearToTally(*board);
        board->DialogButtonDepress(BoardConstants::kLevelCompleteDialog, 1);
        app.ProcessSafeDeleteList();
    }
    ASSERT_TRUE(UpdateUntil(*board, [&] { return !services.mSwitches.empty(); }, 500));
    EXPECT_EQ(services.mSwitches.back(), ScreenCode::kBoardToMap);
    EXPECT_EQ(Count("LevelComplete"), 2);
    const int total = Player().totalScore;
    EXPECT_GT(total, 0);
    // What the player's file holds.
    ProfileManager::Instance().SaveCurrentUser();
    savefiles::Finish();
    ProfileManager::DestroyInstance();
    ProfileManager::Instance().Load(env.mDir / "users.dat");
    EXPECT_EQ(Player().stageIndex, 1);
    EXPECT_EQ(Player().levelPosition, 0);
    EXPECT_EQ(Player().totalScore, total);
}

} // namespace

namespace {

// The help the board opens by itself at the start of play: on the page of
// the level's game type, once in a player's life, and never for a player
// who ticked it away or in the relaxed mode.
TEST_F(BoardEnd, TheGameTypesHelpPageOpensOnceAtTheFirstStartOfPlay)
{
    const struct {
        const char* what;
        GameMode mode;
        bool dontShow;
        bool opens;
    } cases[] = {
        {"a first adventure board", GameMode::Adventure, false, true},
        {"help ticked away", GameMode::Adventure, true, false},
        {"the relaxed mode", GameMode::Simple, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        services.mMode = c.mode;
        ProfileManager::Instance().StartNewGame();
        Player().tipSeen.fill(false);
        Player().helpDontShow = c.dontShow;
        for (int round = 0; round < 2; ++round) {
            auto board = MakeBoard();
            board->Activate();
            ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kLevelName; }));
            board->DialogButtonDepress(BoardConstants::kLevelNameDialog, 0);
            ASSERT_TRUE(UpdateUntil(*board, [&] { return board->GetBoardState() == B::kPlay; }));
            auto* help = dynamic_cast<HelpWidget_t*>(app.GetDialog(BoardConstants::kHelpDialog));
            if (!c.opens || round == 1) {
                EXPECT_EQ(help, nullptr) << "round " << round;
                EXPECT_EQ(board->Dialogs().PauseCount(), 0);
                continue;
            }
            ASSERT_NE(help, nullptr);
            EXPECT_TRUE(help->IsSinglePageMode());
            EXPECT_EQ(help->Pages().mCurrentPage, 0); // the pairs game's page
            EXPECT_EQ(board->Dialogs().PauseCount(), 1);
            EXPECT_TRUE(ProfileManager::Instance().IsTipSeen(BoardConstants::kHelpTipFirst));
            board->DialogButtonDepress(BoardConstants::kHelpDialog, HelpWidget_t::kClose);
            EXPECT_EQ(app.GetDialog(BoardConstants::kHelpDialog), nullptr);
            EXPECT_EQ(board->Dialogs().PauseCount(), 0);
        }
    }
}

} // namespace
