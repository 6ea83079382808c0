// The main menu: which screen a mode button leads to and what it changes in
// the player's record (no player, a started game saved or not, a new game
// in each mode), the first start's name prompt (after any notice about the
// player's files), who is playing when no player is current, the column of its six
// buttons, and the sponsor's link.
#include "game/screens/MainScreen.h"

#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/ImagesManager.h"
#include "game/effects/EffectWingsMainMenu.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "game/ui/dialogs/NewUserDialog.h"
#include "game/ui/dialogs/PlayerNotices.h"
#include "framework/widgets/ListWidget.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/files/FileReads.h"
#include "platform/system/DebugOutput.h"
#include "tests/game/screens/ScreensWorld.h"
#include "tests/support/PictureRange.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using screenstest::ScreensWorld;

// Builds a main menu over layout, text and stage files written for the test, presses its buttons
// by calling its methods, and checks what the menu asked for. The results are read from the
// services object, which keeps the screen codes, name dialog requests and message boxes, from the
// player's record, and from the pop-ups the application holds. One fixture writes the files; a
// second adds what the wings and the help load, for the tests that count file reads. A layout or
// text must be written before the menu or pop-up that uses it is made. A killed dialog is checked,
// or left behind, after an UpdateApp call.
std::string MenuButton(const std::string& name, int id, int height)
{
    // The width grows with the ID, so the six buttons all differ: ID 11 is 111 wide and ID 5 is
    // 105. The column test needs that, since equal widths could not show that each button is
    // centred by its own width. The position 0,0 is a placeholder; the menu moves the buttons into
    // its column.
    return "[" + name + "]\nType=Button\nID=" + std::to_string(id) + "\nPosition=0,0," +
           std::to_string(100 + id) + "," + std::to_string(height) + "\n";
}

struct MainMenuFixture : ScreensWorld {
    MainMenuFixture()
    {
        // Expected positions rest on this size: the 640 x 480 help panel stands at (1024 - 640) /
        // 2 = 192 and (768 - 480) / 2 = 144.
        app.mWidth = 1024;
        app.mHeight = 768;
        app.mVSyncUpdates = false;
        // ButtonsXY and ButtonsWH give the column's corner and size. ChangePlayer and the two
        // links keep the positions written here and take no place in the column.
        Write("ui/main.txt", "[ButtonsXY]\nType=Point\nX=600\nY=200\n[ButtonsWH]\nType=Point\nX=300\nY=420\n"
                             "[Girl]\nType=Point\nX=110\nY=190\n"
                             "[NameLbl]\nType=Link\nID=-1\nPosition=10,700,200,30\n"
                             "[Sponsor]\nType=Link\nID=777\nPosition=700,700,200,30\n"
                             "[ChangePlayer]\nType=Button\nID=33\nPosition=300,700,120,48\n" +
                                 MenuButton("Game_Adventure", 11, 60) + MenuButton("Game_Simple", 1, 60) +
                                 MenuButton("Scores", 4, 60) + MenuButton("Help", 3, 60) +
                                 MenuButton("Options", 2, 60) + MenuButton("Exit", 5, 60));
        // The labels with no caption are filled by the menu. The two with one name a text key,
        // SelectGameScore or SelectGameLevel, and show the text found under it.
        Write("ui/SelectGame.txt", "[Main]\nID=303\nModal=1\nPosition=512,384,420,300\n"
                                   "[ScoreLbl]\nType=Link\nID=-1\nPosition=0,0,300,20\n"
                                   "[LevelNameLbl]\nType=Link\nID=-1\nPosition=0,30,300,20\n"
                                   "[StageLbl]\nType=Link\nID=-1\nPosition=0,60,300,20\n"
                                   "[ScoreCaption]\nType=Link\nID=-1\nCaption=SelectGameScore\nPosition=0,0,90,20\n"
                                   "[StageCaption]\nType=Link\nID=-1\nCaption=SelectGameLevel\nPosition=0,60,90,20\n"
                                   "[Continue]\nType=Button\nID=1\nPosition=0,100,100,40\n"
                                   "[NewGame]\nType=Button\nID=2\nPosition=200,100,100,40\n");
        Write("ui/NewUser.txt", "[Main]\nID=101\nModal=1\n[Edit]\nType=Edit\nID=1\nPosition=10,10,200,30\n");
        Write("ui/messageboxOKC.txt", "[Main]\nID=320\nModal=1\nPosition=512,384,420,240\n"
                                      "[Ok]\nType=Button\nID=1\nPosition=80,178,110,40\n"
                                      "[Cancel]\nType=Button\nID=2\nPosition=230,178,110,40\n");
        // The select-game captions and the sponsor's address come from here. A test that wants
        // other texts calls Texts again before it makes its menu.
        Texts("SponsorLink=https://orvane.example/tessaline\nLevelOne=The Pond's First Board\n"
              "SelectGameScore=Score\nSelectGameLevel=Level\nLevelIndex=Level %d-%d\n");
        WriteStage("stages/one.txt", "StageOne", 3);
        WriteStage("stages/two.txt", "StageTwo", 4);
        Write("stages/one.txt", "[Main]\nName=StageOne\n[Level01]\nName=LevelOne\nLayout=a.lay\n"
                                "[Level02]\nName=LevelTwo\nLayout=a.lay\n[Level03]\nName=LevelThree\nLayout=a.lay\n");
        // The modes have different lists: two stages for the adventure, one for the simple mode.
        // The second adventure stage has four levels, so stage index 1 with level position 2 is a
        // valid place in it.
        LoadList(gStagesAdventure, "stages/list.txt", {"stages/one.txt", "stages/two.txt"});
        LoadList(gStagesSimple, "stages/simple.txt", {"stages/two.txt"});
    }
    // This body runs before the base's destructor, while the application is still there to take
    // the calls. A test stopped early by a failed ASSERT may leave a pop-up open, so all three are
    // killed here, and UpdateApp finishes the work.
    ~MainMenuFixture() override
    {
        app.KillDialog(MainScreen::kSelectGameDialogId);
        app.KillDialog(MainScreen::kQuestionDialogId);
        app.KillDialog(GameServices::kUserNameDialogId);
        app.UpdateApp();
    }

    // Changes the services' mode as well as returning the record, and the mode stays changed. A
    // test that wants the menu to pick the mode itself must set another one after this call.
    ProgressRecord& RecordOf(GameMode mode)
    {
        services.mMode = mode;
        return Player();
    }
    // Gives null both when nothing is open under the ID and when the dialog there is no
    // FlyWidget_t, because dynamic_cast of a null pointer is null.
    FlyWidget_t* SelectGame()
    {
        return dynamic_cast<FlyWidget_t*>(app.GetDialog(MainScreen::kSelectGameDialogId));
    }
    // Link entries of a layout are button widgets too, so one cast serves labels and buttons.
    // Callers use the result without a check: the name must stand in the pop-up's layout.
    Korvo::ButtonWidget* Label(FlyWidget_t* popup, const char* name) const
    {
        return dynamic_cast<Korvo::ButtonWidget*>(popup->GetUIDescription().GetWidget(name));
    }
};

using MainScreenTest = MainMenuFixture;

TEST_F(MainScreenTest, AModeButtonLeadsByThePlayersRecord)
{
    // Each case: the mode button, the record as it stands, then the answer
    // given to the select-game pop-up (0: it must not open).
    struct Case {
        const char* what;
        // Also decides the mode expected after the press, adventure for kAdventure and simple
        // otherwise.
        int button;
        bool started;
        bool saved;
        // 1 continues and 2 asks for a new game, which the menu confirms with a second question.
        int answer;
        // The one screen switch expected: 7 leads to the board, 17 to the map, 18 to the list and
        // 27 to the comic, as the descriptions of the cases tell.
        int code;
        // True just where a saved board is continued; the map, the list and the comic keep the
        // music.
        bool fadesMusic;
    };
    const Case cases[] = {
        {"adventure, started and saved: continue on the board", MainScreen::kAdventure, true, true, 1, 7, true},
        {"adventure, started, not saved: continue on the map", MainScreen::kAdventure, true, false, 1, 17, false},
        {"simple, started and saved: continue on the board", MainScreen::kSimple, true, true, 1, 7, true},
        {"simple, started, not saved: continue in the list", MainScreen::kSimple, true, false, 1, 18, false},
        {"adventure, started: a new game opens with the comic", MainScreen::kAdventure, true, false, 2, 27, false},
        {"simple, started: a new game opens the list", MainScreen::kSimple, true, true, 2, 18, false},
        {"adventure, not started: a new game at once", MainScreen::kAdventure, false, false, 0, 27, false},
        {"simple, not started: a new game at once", MainScreen::kSimple, false, false, 0, 18, false},
    };
    for (const Case& c : cases) {
        const GameMode mode = c.button == MainScreen::kAdventure ? GameMode::Adventure : GameMode::Simple;
        MainScreen menu;
        ProgressRecord& record = RecordOf(mode);
        // The player and the record outlive a pass of the loop, so what the case before left must
        // be cleared before this case's flags are set.
        record.Reset();
        record.gameStarted = c.started;
        record.levelSaved = c.saved;
        // A mark to recognise the record by: 1234 still there means the game was kept, 0 means it
        // was begun anew.
        record.totalScore = 1234;
        services.mSwitches.clear();
        // The services are put in the opposite mode, undoing what RecordOf set. Without this the
        // mode check after the press would pass even if the button changed nothing.
        services.mMode = mode == GameMode::Adventure ? GameMode::Simple : GameMode::Adventure;

        menu.ButtonDepress(c.button);
        EXPECT_EQ(services.mMode, mode) << c.what;
        if (c.answer != 0) {
            ASSERT_NE(SelectGame(), nullptr) << c.what;
            EXPECT_TRUE(services.mSwitches.empty()) << c.what;
            // The answer goes straight to the menu as the pop-up's listener, so no click or flight
            // of the pop-up is needed here.
            menu.DialogButtonDepress(MainScreen::kSelectGameDialogId, c.answer);
            // The menu has asked for the pop-up to be killed; the check that it is gone comes
            // after the application's update.
            app.UpdateApp();
            EXPECT_EQ(app.GetDialog(MainScreen::kSelectGameDialogId), nullptr) << c.what << ": the pop-up is killed";
            if (c.answer == MainScreen::kNewGameButton) {
                // The game under way goes only on the question's OK.
                EXPECT_NE(dynamic_cast<MessageDialog*>(app.GetDialog(MainScreen::kQuestionDialogId)), nullptr)
                    << c.what << ": New Game asks first";
                EXPECT_TRUE(services.mSwitches.empty()) << c.what;
                EXPECT_EQ(RecordOf(mode).totalScore, 1234) << c.what << ": nothing is lost before the answer";
                menu.DialogButtonDepress(MainScreen::kQuestionDialogId, MessageDialog::kOk);
                app.UpdateApp();
                EXPECT_EQ(app.GetDialog(MainScreen::kQuestionDialogId), nullptr) << c.what;
            }
        } else {
            EXPECT_EQ(SelectGame(), nullptr) << c.what;
        }
        // Compares the whole list, so a second switch fails the case just as a wrong code does.
        EXPECT_EQ(services.mSwitches, std::vector<int>{c.code}) << c.what;
        EXPECT_EQ(menu.FadesMusicOnLeave(), c.fadesMusic) << c.what;
        // Leaving for any screen clears it again on the next entry.
        menu.Activate();
        EXPECT_FALSE(menu.FadesMusicOnLeave()) << c.what;

        // Holds for answer 2 and for answer 0 alike: a record with no game started goes the same
        // way as a confirmed new game, without the questions.
        const bool newGame = c.answer != 1;
        // Read from the profile manager and not through RecordOf, which would set the services'
        // mode again.
        ProgressRecord& after = *ProfileManager::Instance().GetProgress();
        if (newGame) {
            EXPECT_EQ(after.totalScore, 0) << c.what << ": the record starts afresh";
            EXPECT_EQ(after.gameType, 0) << c.what;
            std::vector<int> records;
            for (const LevelRecord& level : after.levelRecords)
                records.push_back(level.levelIndex);
            // The indices are compared in order. The simple mode starts with records for levels 0
            // and 1, the adventure with none.
            const std::vector<int> expected = mode == GameMode::Simple ? std::vector<int>{0, 1} : std::vector<int>{};
            EXPECT_EQ(records, expected) << c.what << ": the simple mode opens exactly its first two levels";
        } else {
            EXPECT_EQ(after.totalScore, 1234) << c.what << ": continuing keeps the record";
        }
    }
}

TEST_F(MainScreenTest, TheSelectGamePopUpShowsTheAdventuresPlaceAndHidesItInTheSimpleMode)
{
    MainScreen menu;
    ProgressRecord& record = RecordOf(GameMode::Adventure);
    record.gameStarted = true;
    record.totalScore = 12345;
    // Both places count from 0 and are shown from 1: stage 1 and level position 2 give "2-3", and
    // the name is that of the third level of the second stage.
    record.stageIndex = 1;
    record.levelPosition = 2;
    menu.ButtonDepress(MainScreen::kAdventure);
    FlyWidget_t* popup = SelectGame();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mDialogListener, &menu);
    // The bare figures, beside the captions of the file.
    EXPECT_EQ(Label(popup, "ScoreLbl")->mLabel, u"12,345");
    EXPECT_EQ(Label(popup, "StageLbl")->mLabel, u"2-3");
    EXPECT_EQ(Label(popup, "ScoreCaption")->mLabel, u"Score");
    EXPECT_EQ(Label(popup, "StageCaption")->mLabel, u"Level");
    EXPECT_EQ(Label(popup, "LevelNameLbl")->mLabel, u"StageTwoL03");
    for (const char* name : {"ScoreLbl", "LevelNameLbl", "StageLbl", "ScoreCaption", "StageCaption"})
        EXPECT_TRUE(Label(popup, name)->mVisible) << name;
    // 99 belongs to neither Continue nor New Game, yet the pop-up must still go away.
    menu.DialogButtonDepress(MainScreen::kSelectGameDialogId, 99); // only killed
    app.UpdateApp();
    EXPECT_EQ(SelectGame(), nullptr);

    // The simple mode's own record needs a started game too, or the press would begin a new game
    // at once and open no pop-up.
    RecordOf(GameMode::Simple).gameStarted = true;
    menu.ButtonDepress(MainScreen::kSimple);
    popup = SelectGame();
    ASSERT_NE(popup, nullptr);
    for (const char* name : {"ScoreLbl", "LevelNameLbl", "StageLbl", "ScoreCaption", "StageCaption"})
        EXPECT_FALSE(Label(popup, name)->mVisible) << name;
}

// The select-game pop-up and the Players pop-up take the keys when they
// open, and Escape sends them away: the game neither continued nor begun
// anew, no player changed.
TEST_F(MainScreenTest, EscapeLeavesTheSelectGameAndThePlayersPopUps)
{
    MainScreen menu;
    ProgressRecord& record = RecordOf(GameMode::Adventure);
    record.gameStarted = true;
    record.totalScore = 500;
    menu.ButtonDepress(MainScreen::kAdventure);
    FlyWidget_t* popup = SelectGame();
    ASSERT_NE(popup, nullptr);
    // The focus is what brings the keys to the pop-up; the test calls KeyUp on it directly, so
    // this is checked on its own.
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, popup);
    popup->KeyUp(27);
    // The pop-up flies out over many updates before it goes. The lookup comes before each Update,
    // so the pointer is not used once the dialog is gone, and the limit of 500 turns a pop-up that
    // never leaves into a failure instead of an endless loop.
    for (int i = 0; i < 500 && SelectGame() != nullptr; ++i)
        popup->Update();
    app.UpdateApp();
    EXPECT_EQ(SelectGame(), nullptr) << "Escape sends the pop-up away";
    EXPECT_TRUE(services.mSwitches.empty()) << "no screen follows";
    EXPECT_TRUE(Player().gameStarted);
    EXPECT_EQ(Player().totalScore, 500) << "the game stays as it was";

    // Cancel has ID 3 here, which is the number Escape must leave in mPressedId.
    Write("ui/ChangeUser.txt", "[Main]\nID=102\nModal=1\nPosition=512,384,560,440\n"
                               "[Cancel]\nType=DialogButton\nID=3\n");
    menu.ButtonDepress(MainScreen::kChangePlayer);
    auto* players = dynamic_cast<FlyWidget_t*>(app.GetDialog(102));
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(app.mWidgetManager->mFocusWidget, players);
    players->KeyUp(27);
    // The start of the flight is enough here; the pop-up is then killed directly instead of being
    // flown out.
    EXPECT_EQ(players->mState, FlyWidget_t::kFlyingOut);
    EXPECT_EQ(players->mPressedId, 3) << "as Cancel";
    app.KillDialog(102);
    app.UpdateApp();
}

// The name dialog as the application registers it, with a name typed.
UserNameDialog* OpenNameDialog(Korvo::KorvoAppBase& app, Korvo::DialogListener* listener, int flag,
                               const std::u16string& name)
{
    auto* dialog = new UserNameDialog("UI/NewUser.txt");
    dialog->mDialogListener = listener;
    // Tells the menu why the name was asked: with kFromMenuFlag the chosen mode starts once the
    // player is made, with 0 the menu just stays.
    dialog->mFlag = flag;
    // The edit comes from the layout file, so it can be missing; the dialog is then opened with no
    // name typed.
    if (dialog->mEdit != nullptr)
        dialog->mEdit->SetText(name, false);
    // From here the dialog is found and killed under kUserNameDialogId. Callers may look at the
    // returned pointer but do not delete it.
    app.AddDialogWidget(dialog);
    return dialog;
}

TEST_F(MainScreenTest, WithoutPlayersAModeButtonAsksANameAndTheModeStartsOnceThePlayerIsMade)
{
    MainScreen menu;
    menu.ButtonDepress(MainScreen::kSimple);
    // The services note the request, listener and flag, and open no dialog. The test therefore
    // opens one itself with OpenNameDialog before it gives an answer.
    ASSERT_EQ(services.mNameDialogs.size(), 1u);
    EXPECT_EQ(services.mNameDialogs[0].first, &menu);
    EXPECT_EQ(services.mNameDialogs[0].second, MainScreen::kFromMenuFlag);
    EXPECT_TRUE(services.mSwitches.empty());
    // The mode is set before the name is known, so the game that starts later is the one whose
    // button was pressed.
    EXPECT_EQ(services.mMode, GameMode::Simple);

    // An empty name makes no player.
    OpenNameDialog(app, &menu, MainScreen::kFromMenuFlag, u"");
    menu.DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    EXPECT_EQ(ProfileManager::Instance().GetUserCount(), 0);
    // The refused dialog must be gone before the next one is opened under the same ID.
    app.UpdateApp();
    EXPECT_EQ(app.GetDialog(GameServices::kUserNameDialogId), nullptr);

    OpenNameDialog(app, &menu, MainScreen::kFromMenuFlag, u"Mei");
    menu.DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    ASSERT_EQ(ProfileManager::Instance().GetUserCount(), 1);
    EXPECT_EQ(ProfileManager::Instance().GetCurrentUser()->name, u"Mei");
    EXPECT_EQ(services.mSwitches, std::vector<int>{18}) << "the simple mode starts for the new player";
    // The two records of a new simple game show that the game was begun for the new player, beyond
    // the switch of screens.
    EXPECT_EQ(ProfileManager::Instance().GetProgress()->levelRecords.size(), 2u);
}

TEST_F(MainScreenTest, TheNameDialogOpenedWithoutTheMenusFlagMakesThePlayerAndStaysInTheMenu)
{
    MainScreen menu;
    OpenNameDialog(app, &menu, 0, u"Ann");
    menu.DialogButtonDepress(GameServices::kUserNameDialogId, UserNameDialog::kOkButton);
    EXPECT_EQ(ProfileManager::Instance().GetUserCount(), 1);
    EXPECT_TRUE(services.mSwitches.empty());
    // The name label follows the current player when the menu is updated, so one update is needed
    // before it is read.
    menu.UpdateF(1.0f);
    EXPECT_EQ(dynamic_cast<Korvo::ButtonWidget*>(menu.GetUIDescription().GetWidget("NameLbl"))->mLabel, u"Ann");
}

TEST_F(MainScreenTest, AFirstStartAsksForANameOnceAndNotOverAnOpenNameDialog)
{
    {
        // The name dialog (101) is open already: the menu waits for it.
        MainScreen menu;
        UserNameDialog* open = OpenNameDialog(app, nullptr, 0, u"");
        ASSERT_EQ(app.GetDialog(GameServices::kUserNameDialogId), open);
        menu.UpdateF(1.0f);
        EXPECT_TRUE(services.mNameDialogs.empty());
        // The question is put off and not dropped: the menu still means to ask once the way is
        // free.
        EXPECT_TRUE(menu.AsksForPlayer());
        app.KillDialog(GameServices::kUserNameDialogId);
        app.UpdateApp();
    }
    {
        // A notice about the player's files is read first.
        MainScreen menu;
        // Its dialog ID is what holds the question back, so the notice needs no layout, and the
        // file named here is not written by the test.
        auto* notice = new FlyWidget_t("ui/none.txt", PlayerNotices::kDialogId, true);
        app.AddDialogWidget(notice);
        menu.UpdateF(1.0f);
        EXPECT_TRUE(services.mNameDialogs.empty());
        EXPECT_TRUE(menu.AsksForPlayer());
        app.KillDialog(PlayerNotices::kDialogId);
        app.UpdateApp();
    }
    MainScreen menu;
    // With neither dialog in the way, the first update asks.
    menu.Update();
    ASSERT_EQ(services.mNameDialogs.size(), 1u);
    EXPECT_EQ(services.mNameDialogs[0].first, &menu);
    // Flag 0, since no mode button was pressed: making the player must not start a game.
    EXPECT_EQ(services.mNameDialogs[0].second, 0);
    EXPECT_FALSE(menu.AsksForPlayer());
    // Cancelled (the dialog never registered here): the menu asks no more.
    for (int i = 0; i < 5; ++i)
        menu.Update();
    EXPECT_EQ(services.mNameDialogs.size(), 1u);

    // With a player there is nothing to ask.
    Player();
    MainScreen another;
    another.Update();
    EXPECT_EQ(services.mNameDialogs.size(), 1u);
}

TEST_F(MainScreenTest, WithPlayersButNoneCurrentTheMenuAsksWhoIsPlayingBeforeAnyGameStarts)
{
    // The heading's own caption key is ChangeUserCaption. The menu must put the question in its
    // place, which the check on Heading shows.
    Write("UI/ChangeUser.txt", "[Main]\nID=102\nModal=1\n[Heading]\nType=Link\nID=-1\nCaption=ChangeUserCaption\n"
                               "Position=0,0,300,30\n[LBPos]\nType=Point\nX=10\nY=40\n[LBSize]\nType=Point\n"
                               "X=200\nY=200\n[Select]\nType=Button\nID=2\nPosition=0,250,100,40\n"
                               "[Cancel]\nType=Button\nID=3\nPosition=200,250,100,40\n");
    Texts("WhoIsPlaying=Who is playing?\n");
    ProfileManager& profiles = ProfileManager::Instance();
    for (const char16_t* name : {u"Ann", u"Bob"})
        profiles.AddUser(std::make_unique<UserProfile>(name));
    // A list whose current player is out of range, or the current player
    // deleted in the players' pop-up.
    profiles.SetCurrentUser(5);
    MainScreen menu;
    // Looks the pop-up up afresh at each use. It is killed and opened again during the test, so a
    // pointer kept from the first time would be stale.
    auto players = [&] { return dynamic_cast<NewUserDialog*>(app.GetDialog(MainScreen::kPlayersDialogId)); };

    // As soon as the menu runs it asks, in the players' pop-up.
    menu.Update();
    ASSERT_NE(players(), nullptr);
    EXPECT_EQ(Label(players(), "Heading")->mLabel, u"Who is playing?");
    EXPECT_TRUE(services.mNameDialogs.empty());
    // Cancelled: nobody is playing, and a mode button asks again.
    menu.DialogButtonDepress(MainScreen::kPlayersDialogId, NewUserDialog::kCancelButton);
    app.UpdateApp();
    EXPECT_EQ(players(), nullptr);
    // The mode pressed here is kept while the pop-up is open; it decides which game starts when a
    // player is chosen below.
    menu.ButtonDepress(MainScreen::kAdventure);
    EXPECT_TRUE(services.mSwitches.empty()) << "no game starts for nobody";
    ASSERT_NE(players(), nullptr);

    // Bob is chosen: his game starts.
    players()->mUserList->SetSelect(2);
    // A press on Select has two halves, played here by hand in this order: the pop-up handles its
    // own button, then the menu receives the answer as the listener.
    players()->ButtonDepress(NewUserDialog::kSelectButton);
    menu.DialogButtonDepress(MainScreen::kPlayersDialogId, NewUserDialog::kSelectButton);
    ASSERT_NE(profiles.GetCurrentUser(), nullptr);
    EXPECT_EQ(profiles.GetCurrentUser()->name, u"Bob");
    EXPECT_EQ(services.mSwitches, std::vector<int>{ScreenCode::kMainMenuToComix});
    EXPECT_TRUE(profiles.GetProgress()->levelOrder.size() > 0);
    menu.UpdateF(1.0f);
    EXPECT_EQ(dynamic_cast<Korvo::ButtonWidget*>(menu.GetUIDescription().GetWidget("NameLbl"))->mLabel, u"Bob");
}

TEST_F(MainScreenTest, TheSixButtonsStandCentredDownTheColumnWithEqualGaps)
{
    MainScreen menu;
    // The order down the column, which is not the order of the IDs: 11, 1, 4, 3, 2, 5.
    const char* order[] = {"Game_Adventure", "Game_Simple", "Scores", "Help", "Options", "Exit"};
    // 420 high for six buttons of 60: a gap of 10 after each, the first at
    // the top.
    int y = 200;
    for (const char* name : order) {
        const Korvo::Widget* button = menu.GetUIDescription().GetWidget(name);
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->mY, y) << name;
        // Whole-number division: Game_Adventure is 111 wide, so (300 - 111) / 2 = 94 and its left
        // edge is at 694; Exit is 105 wide and stands at 697.
        EXPECT_EQ(button->mX, 600 + (300 - button->mWidth) / 2) << name;
        // The tops are 200, 270, 340, 410, 480 and 550. The last button ends at 610, and the gap
        // after it fills the column down to 620.
        y += 60 + 10;
    }
    EXPECT_EQ(menu.Column().mWidgets.size(), 6u);
}

TEST_F(MainScreenTest, KeysAndButtonsOpenTheirScreens)
{
    MainScreen menu;
    // No player has been made in this test: the scores open without one, unlike the game modes.
    menu.ButtonDepress(MainScreen::kScores);
    EXPECT_EQ(services.mSwitches, std::vector<int>{2});
    // Escape asks the quit question; answered no, the game goes on.
    menu.KeyUp(MainScreen::kEscapeKey);
    EXPECT_EQ(services.mMessageBoxes, std::vector<int>{1});
    EXPECT_FALSE(app.mShutdown);
    // Queued before the press, because the quit question takes its answer while the button is
    // being handled. With nothing queued, as for Escape above, the answer is no.
    services.mAnswers.push_back(true);
    menu.ButtonDepress(MainScreen::kExit);
    EXPECT_TRUE(app.mShutdown);
}

TEST(SponsorAddress, OnlyWebAddressesAreOpened)
{
    // An empty address means the text is refused. Accepted are http and https in either case,
    // given back just as written, with something after the slashes. Other schemes, plain paths,
    // spaces, line breaks and letters outside ASCII are refused, and a leading space is not
    // trimmed away.
    const struct {
        std::u16string text;
        std::string address;
    } cases[] = {
        {u"https://orvane.example/tessaline", "https://orvane.example/tessaline"},
        {u"http://orvane.example", "http://orvane.example"},
        {u"HTTPS://ORVANE.EXAMPLE", "HTTPS://ORVANE.EXAMPLE"},
        {u"", ""},
        {u"https://", ""},
        {u"file:///etc/passwd", ""},
        {u"javascript:alert(1)", ""},
        {u"/usr/bin/xterm", ""},
        {u"https://orvane.example/a b", ""},
        {u"https://orvane.example/\n--new-window", ""},
        {u"https://orvane.\u00e9xample", ""},
        {u" https://orvane.example", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SponsorAddress(c.text), c.address);
}

TEST_F(MainScreenTest, TheSponsorsLinkShowsAndOpensOnlyForAWebAddress)
{
    {
        // Uses the https address from the fixture's texts, so the link is shown.
        MainScreen menu;
        EXPECT_TRUE(menu.GetUIDescription().GetWidget("Sponsor")->mVisible);
    }
    Texts("SponsorLink=file:///etc/passwd\n");
    // The texts are changed first and a new menu made after, since the link's visibility is
    // already settled when the menu has been built.
    MainScreen menu;
    EXPECT_FALSE(menu.GetUIDescription().GetWidget("Sponsor")->mVisible);
    platform::DebugOutputCapture debug;
    // The link is hidden, but its button can still be reported by a direct call, so the press must
    // refuse the address by itself. The debug text is the sign of that refusal.
    menu.ButtonDepress(MainScreen::kSponsor);
    EXPECT_NE(debug.Text().find("holds no web address"), std::string::npos) << debug.Text();
}

// The help opens as its panel in the middle of the screen, 640 x 480 when
// its picture is missing: a click on the panel turns the page, a click
// beside it (on the menu behind) turns none.
TEST_F(MainScreenTest, TheHelpIsThePanelInTheMiddleAndAClickBesideItTurnsNoPage)
{
    Write("ui/Help.txt", "[Next]\nType=Button\nID=1\nPosition=480,412,120,48\n");
    // Three pages, so that the two clicks on the panel can go from page 0 to 1 and on to 2 without
    // reaching the end.
    Write("data/help.txt", "[Main]\nPagesCount=3\n[Page0]\nText0=40,34,560,36,HelpOne,0xFF000000,0\n"
                           "[Page1]\nText0=40,34,560,36,HelpTwo,0xFF000000,0\n"
                           "[Page2]\nText0=40,34,560,36,HelpThree,0xFF000000,0\n");
    MainScreen menu;
    menu.ButtonDepress(MainScreen::kHelp);
    auto* help = dynamic_cast<HelpWidget_t*>(app.GetDialog(HelpWidget_t::kDialogId));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(Korvo::Rect(help->mX, help->mY, help->mWidth, help->mHeight), Korvo::Rect(192, 144, 640, 480));
    // Sends the click through the widget manager, which decides by position which widget gets it.
    // Calling the help directly would not show that clicks beside the panel miss it.
    auto click = [&](int x, int y) {
        app.mWidgetManager->MouseMove(x, y);
        app.mWidgetManager->MouseDown(x, y, 1);
        app.mWidgetManager->MouseUp(x, y, 1);
    };
    // Left of the panel, above it, below and to the right, and one pixel outside its left edge at
    // 192.
    for (const auto& [x, y] : {std::pair{60, 400}, std::pair{512, 60}, std::pair{900, 700}, std::pair{191, 384}}) {
        click(x, y);
        EXPECT_EQ(help->Pages().mCurrentPage, 0) << "a click at " << x << "," << y << " beside the panel";
    }
    // The middle of the panel, which is 320,240 within it and so not on the Next button: the panel
    // itself turns the page.
    click(512, 384);
    EXPECT_EQ(help->Pages().mCurrentPage, 1) << "a click on the panel";
    // The top left pixel belongs to the panel, the counterpart of the miss at 191.
    click(192, 144);
    EXPECT_EQ(help->Pages().mCurrentPage, 2) << "a click on its corner";
    app.KillDialog(HelpWidget_t::kDialogId);
    app.UpdateApp();
}

// A data set without the menu's animations or pictures: the frame the
// player gets still shows the menu's six buttons, the button that changes
// the player and the player's name, each where it stands, over what was
// behind the menu (a flat fill here).
TEST_F(MainScreenTest, DrawsWithoutItsPictures)
{
    // Everything within the test's 640 x 480 window; captions and the
    // player's name in one of the game's letter fonts.
    const std::string font = std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans12";
    std::filesystem::create_directories(env.mDir / "fonts");
    // The font is a pair of files, the description and its .tga picture, and both must be in the
    // test's directory.
    std::filesystem::copy_file(font, env.mDir / "fonts/DejaVuSans12");
    std::filesystem::copy_file(font + ".tga", env.mDir / "fonts/DejaVuSans12.tga");
    // Widget name, ID and caption key. ChangePlayer is in the table for the checks below, but its
    // layout section is written by hand because it stands outside the column.
    const char* const buttons[][3] = {{"Game_Adventure", "11", "Adventure"}, {"Game_Simple", "1", "Levels"},
                                      {"Scores", "4", "Scores"},         {"Help", "3", "Help"},
                                      {"Options", "2", "Options"},       {"Exit", "5", "Quit"},
                                      {"ChangePlayer", "33", "Players"}};
    // Six buttons of 40 in a column 330 high leave 90, a gap of 15 after each: the tops run from
    // 40 to 315 and the last button ends at 355, inside the 480 of the window.
    std::string ui = "[ButtonsXY]\nType=Point\nX=380\nY=40\n[ButtonsWH]\nType=Point\nX=200\nY=330\n"
                     "[Girl]\nType=Point\nX=110\nY=190\n"
                     "[NameLbl]\nType=Link\nID=-1\nFont=fonts/DejaVuSans12\nColor=0xFFF6DE\nPosition=20,420,200,30\n"
                     "[ChangePlayer]\nType=Button\nID=33\nCaption=Players\nFont=fonts/DejaVuSans12\n"
                     "Position=260,420,120,40\n";
    for (const auto& button : buttons)
        if (std::string(button[0]) != "ChangePlayer")
            ui += std::string("[") + button[0] + "]\nType=Button\nID=" + button[1] + "\nCaption=" + button[2] +
                  "\nFont=fonts/DejaVuSans12\nPosition=0,0,160,40\n";
    Write("ui/main.txt", ui);
    Texts("Adventure=Adventure\nLevels=Levels\nScores=Scores\nHelp=Help\nOptions=Options\nQuit=Quit\n"
          "Players=Players\n");
    // Gives the name label something to show, and keeps the menu from asking for a name during the
    // frames.
    Player();
    // What lies behind the menu: a flat fill, drawn anew each frame.
    struct Backdrop : Korvo::Widget {
        void Update() override
        {
            Widget::Update();
            // The fill never changes, so it has to ask for its own redrawing.
            MarkDirty();
        }
        void Draw(Korvo::Graphics* g) override
        {
            g->SetColor(Korvo::Color(0x20, 0x40, 0x60));
            g->FillRect(0, 0, mWidth, mHeight);
        }
    } backdrop;
    backdrop.Resize(0, 0, 640, 480);
    // On the screen for the test's length, whatever check fails; the
    // letter font released after.
    struct OnScreen {
        OnScreen(Korvo::WidgetManager& manager, Korvo::Widget& widget) : mManager(manager), mWidget(widget)
        {
            mManager.AddWidget(&mWidget);
        }
        // A failed ASSERT returns from the test at once, and the widgets are locals. Removing them
        // here keeps the manager from holding a pointer to a widget that is gone. An OnScreen must
        // be declared after its widget, so that it is destroyed first.
        ~OnScreen() { mManager.RemoveWidget(&mWidget); }
        Korvo::WidgetManager& mManager;
        Korvo::Widget& mWidget;
    };
    struct FontsReleased {
        // Declared before both OnScreen objects and so destroyed after them: the fonts go when
        // neither the menu nor the backdrop is on the screen any more.
        ~FontsReleased() { ReleaseUiFonts(); }
    } fontsReleased;
    OnScreen backdropShown(*app.mWidgetManager, backdrop);
    app.mLoaded = true;
    app.mRunning = true;
    app.RestartFrameTiming();
    auto nextFrame = [&] {
        const size_t presents = env.mHost.PresentCount();
        // Steps the test's clock by 5 ms until the count of presented frames grows, for at most
        // 400 steps or 2 seconds, so a program that presents nothing fails the test instead of
        // hanging it.
        for (int i = 0; i < 400 && env.mHost.PresentCount() == presents; ++i) {
            env.mClock.AdvanceMs(5);
            app.UpdateAppStep();
        }
        // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
        EXPECT_GT(env.mHost.PresentCount(), presents) << "no frame presented";
        return testsupport::ShotOfFrame(env.mHost.LastFrame());
    };
    // Taken before the menu is added: this is the picture of the bare backdrop that the menu's
    // frame is compared with.
    const testsupport::Shot blank = nextFrame();
    ASSERT_EQ(blank.width, 640);
    {
        MainScreen menu;
        menu.Resize(0, 0, 640, 480);
        OnScreen menuShown(*app.mWidgetManager, menu);
        // Two frames go by first, and the third is the one examined.
        for (int frames = 0; frames < 2; ++frames)
            nextFrame();
        const testsupport::Shot frame = nextFrame();
        ASSERT_EQ(frame.width, 640);
        // Pixels of the widget's box that differ from the fill behind.
        auto drawn = [&](Korvo::Widget& widget) {
            const Korvo::Point at = widget.GetAbsPos();
            int count = 0;
            for (int y = std::max(at.mY, 0); y < std::min(at.mY + widget.mHeight, frame.height); ++y)
                for (int x = std::max(at.mX, 0); x < std::min(at.mX + widget.mWidth, frame.width); ++x)
                    count += frame.At(x, y) != blank.At(x, y) ? 1 : 0;
            return count;
        };
        // Within the box, away from its rim, the pixels other than the
        // face's own colour (the most common one): its caption's letters.
        auto letters = [&](Korvo::Widget& widget) {
            const Korvo::Point at = widget.GetAbsPos();
            std::map<uint32_t, int> colours;
            for (int y = at.mY + 3; y < at.mY + widget.mHeight - 3; ++y)
                for (int x = at.mX + 3; x < at.mX + widget.mWidth - 3; ++x)
                    ++colours[frame.At(x, y)];
            int face = 0, all = 0;
            for (const auto& [colour, count] : colours) {
                face = std::max(face, count);
                all += count;
            }
            return all - face;
        };
        for (const auto& button : buttons) {
            Korvo::Widget* widget = menu.GetUIDescription().GetWidget(button[0]);
            ASSERT_NE(widget, nullptr) << button[0];
            // Must come before the counts below: letters reads the whole box without checking the
            // frame's edges.
            ASSERT_TRUE(widget->GetAbsPos().mX >= 0 && widget->GetAbsPos().mX + widget->mWidth <= 640 &&
                        widget->GetAbsPos().mY >= 0 && widget->GetAbsPos().mY + widget->mHeight <= 480)
                << button[0] << " stands outside the frame";
            // More than half the box must differ from the backdrop: over 3200 pixels for a 160 x
            // 40 button. Letters alone on a bare backdrop would hardly reach that, so a face has
            // to be drawn.
            EXPECT_GT(drawn(*widget), widget->mWidth * widget->mHeight / 2)
                << "the button " << button[0] << " shows nothing in the frame";
            EXPECT_GT(letters(*widget), 20) << "the button " << button[0] << " shows no caption";
        }
        Korvo::Widget* name = menu.GetUIDescription().GetWidget("NameLbl");
        ASSERT_NE(name, nullptr);
        // The label has no face, just letters, so a small count is asked for and not half the box.
        EXPECT_GT(drawn(*name), 20) << "the player's name shows nothing in the frame";
    }
}

// The menu with the files its frames would otherwise read: the wings'
// bursts and their picture, the help's layout, pages and pictures.
struct MainMenuFilesFixture : MainMenuFixture {
    MainMenuFilesFixture()
    {
        // The burst file names the glitter picture written next, so reading a burst takes both
        // files.
        Write("particles/girlgreatwings2.ini", "[Main]\nTime=0.1\n[Item1]\nImage=particles/glitter\nNUMBER=0,4\n"
                                               "LIFE=0,1\nVELOCITY=0,0.5\n");
        WritePicture(env.mDir / "particles/glitter.png", 8, 8);
        Write("ui/Help.txt", "[Back]\nType=Image\nImage=images/helpback\nPosition=0,0,64,48\nLevel=0\n"
                             "[Next]\nType=Button\nID=1\nPosition=0,60,60,20\n");
        WritePicture(env.mDir / "images/helpback.png", 64, 48);
        Write("data/help.txt", "[Main]\nPagesCount=1\n[Page0]\nText0=0,0,100,20,HelpOne,0xFF000000,-1\n"
                               "Image0=10,10,images/helptile\n");
        WritePicture(env.mDir / "images/helptile.png", 16, 16);
        // Kept pictures are the game's images manager's.
        gImagesManager = new ImagesManager(&app);
    }
    ~MainMenuFilesFixture() override
    {
        // The help goes first, while the images manager it may have pictures from still exists.
        // The pointer is then cleared, because the global lives on into the tests that follow.
        app.KillDialog(HelpWidget_t::kDialogId);
        app.UpdateApp();
        delete gImagesManager;
        gImagesManager = nullptr;
    }
};

using MainScreenFiles = MainMenuFilesFixture;

// The wings' sparkle bursts come from the file read when the menu started:
// a burst in the menu's frames reads no file, which the player would see
// as a hitch.
TEST_F(MainScreenFiles, TheWingsBurstWithoutReadingAFile)
{
    MainScreen menu;
    menu.Activate();
    // Counted after the menu is built and activated, so the files it reads at its start are left
    // out and a read during the updates below shows.
    const uint64_t before = platform::FilesOpenedForReading();
    // Twice the ticks between bursts, so exactly two bursts are due.
    for (int tick = 0; tick < EffectWingsMainMenu::kBurstTicks * 2; ++tick)
        menu.Update();
    EXPECT_EQ(menu.WingEffect().BurstCount(), 2);
    EXPECT_FALSE(menu.WingEffect().burstEffects.IsEmpty()) << "the bursts have their emitters";
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
}

// So do the pop-ups that open over the menu: the select-game pop-up and the
// help with its pages and pictures.
TEST_F(MainScreenFiles, ItsPopUpsOpenWithoutReadingAFile)
{
    MainScreen menu;
    menu.Activate();
    // The fonts' files are read by the first pop-up the program shows, long
    // before: a first help opened and closed, then the count starts.
    menu.ButtonDepress(MainScreen::kHelp);
    app.KillDialog(HelpWidget_t::kDialogId);
    app.UpdateApp();
    // The started game is what makes the adventure button open the pop-up. It is prepared before
    // the count, so any files read while the player is made are left out.
    ProgressRecord& record = RecordOf(GameMode::Adventure);
    record.gameStarted = true;
    const uint64_t before = platform::FilesOpenedForReading();
    menu.ButtonDepress(MainScreen::kAdventure);
    ASSERT_NE(SelectGame(), nullptr);
    // Opened while the select-game pop-up is still there, so a single count covers both.
    menu.ButtonDepress(MainScreen::kHelp);
    auto* help = dynamic_cast<HelpWidget_t*>(app.GetDialog(HelpWidget_t::kDialogId));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
    ASSERT_EQ(help->Pages().GetPageCount(), 1);
    ASSERT_EQ(help->Pages().Pages()[0].pictures.size(), 1u);
    // No file was opened, so the picture has to come from those kept earlier; this rules out a
    // help that read nothing because it shows nothing.
    EXPECT_NE(help->Pages().Pages()[0].pictures[0]->GetImage(), nullptr) << "the kept picture is shown";
}

} // namespace
