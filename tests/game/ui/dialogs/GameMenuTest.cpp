// The in-game menu: its buttons in a column, Replay only in play, what each
// button does, the quit question's answers, and the report once it has
// flown out.
#include "game/ui/dialogs/GameMenuWidjet.h"

#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/OptionsDialog.h"
#include "tests/game/ui/dialogs/DialogsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using namespace Korvo;

// Replaces the menu's quitting, help opening and sound playing with counters and a list, so a test
// can press any button without ending the program. The fixture writes the layouts into the private
// folder before a test opens a menu. Tests then call the menu directly: ButtonDepress for a press,
// DialogButtonDepress for the answer of a dialog it opened. Results are read from the menu's
// flags, from the application's dialogs by id (300 the menu, 301 the quit question, 302 the
// options) and from the player's progress record.
class RecordingMenu : public GameMenuWidjet_t {
public:
    using GameMenuWidjet_t::GameMenuWidjet_t;
    int mQuits = 0;
    int mHelps = 0;
    std::vector<std::string> mSounds;

protected:
    void QuitProgram() override { ++mQuits; }
    void OpenHelp() override { ++mHelps; }
    void PlayWave(const std::string& name) override { mSounds.push_back(name); }
};

// ButtonsXY and ButtonsWH together give the column's rectangle: 300 by 350 with its corner at
// 0,50. Begin and End are the same point, so the menu's flight has no distance to cover.
constexpr const char* kMenuFile = "[Main]\nID=300\nModal=1\nBeginX=400\nBeginY=300\nEndX=400\nEndY=300\n"
                                  "Position=400,300,300,400\n"
                                  "[ButtonsWH]\nType=Point\nX=300\nY=350\n[ButtonsXY]\nType=Point\nX=0\nY=50\n"
                                  "[Continue]\nType=Button\nID=4\nPosition=0,0,100,40\n"
                                  "[Help]\nType=Button\nID=2\nPosition=0,0,100,40\n"
                                  "[Options]\nType=Button\nID=1\nPosition=0,0,100,40\n"
                                  "[Quit]\nType=Button\nID=3\nPosition=0,0,100,40\n"
                                  "[Replay]\nType=Button\nID=5\nPosition=0,0,100,40\n";
// Both quit questions share this text and the id 301, so a test can tell them apart only by file
// name. It has no buttons; the tests hand the answers to the menu themselves.
constexpr const char* kQuestion = "[Main]\nID=301\nModal=1\nPosition=400,300,300,200\n";

struct MenuFixture : ::testing::Test, dialogstest::RunningDialogsApp {
    MenuFixture()
    {
        Write("UI/GameMenuUI.txt", kMenuFile);
        Write("UI/QuitGame.txt", kQuestion);
        Write("UI/QuitGameSimple.txt", kQuestion);
        Write("ui/options.txt", "[Main]\nID=302\n");
    }
    // The menu registered as the board registers it.
    RecordingMenu* OpenMenu(bool inPlay)
    {
        // The application holds the menu from here on, so no test deletes it: it goes through
        // KillDialog(300) or when another menu is registered under the same id.
        auto* menu = new RecordingMenu("UI/GameMenuUI.txt", inPlay);
        app.AddDialogWidget(menu);
        return menu;
    }
    Widget* Element(RecordingMenu* menu, const char* name) { return menu->GetUIDescription().GetWidget(name); }
};

using GameMenu = MenuFixture;

TEST_F(GameMenu, ButtonsStandInAColumnAndReplayOnlyInPlay)
{
    RecordingMenu* menu = OpenMenu(true);
    // 5 x 40 of 350: six gaps of 25, from y 50; each centred in 300.
    int y = 75;
    // The order down the column is the menu's own, not the file's: the file lists Continue first,
    // yet it must stand fourth.
    for (const char* name : {"Help", "Options", "Quit", "Continue", "Replay"}) {
        EXPECT_EQ(Element(menu, name)->mX, 100) << name;
        EXPECT_EQ(Element(menu, name)->mY, y) << name;
        // A button's 40 plus a gap of 25, so the tops are 75, 140, 205, 270 and 335. The last
        // button ends at 375, which leaves the sixth gap before the rectangle's end at 400.
        y += 65;
    }
    EXPECT_TRUE(Element(menu, "Replay")->mVisible);
    RecordingMenu* notInPlay = OpenMenu(false); // replaces the first under its id
    EXPECT_FALSE(Element(notInPlay, "Replay")->mVisible);
    notInPlay->SetReplayShown(true);
    EXPECT_TRUE(Element(notInPlay, "Replay")->mVisible);
}

TEST_F(GameMenu, EachButtonActsAndIsTheIdReported)
{
    // Ids 6 and 9 have no button in the layout: they still make a sound and are recorded as
    // pressed, but open nothing and leave the menu in place. Help has 0 as its dialog because the
    // recording menu only counts that request.
    struct Case {
        int id;
        const char* sound;
        bool fliesOut;
        int dialogOpened; // 0: none
    };
    const Case cases[] = {
        {1, "MouseDown", false, 302}, {2, "MouseDown", false, 0}, {3, "MouseDown", false, 301},
        {4, "MouseDown", true, 0},    {5, "PrevNext", true, 0},   {6, "PrevNext", false, 0},
        {9, "MouseDown", false, 0},
    };
    for (const Case& c : cases) {
        // A new menu for each case, so that sounds and counts start empty and no earlier press has
        // set it flying out.
        RecordingMenu* menu = OpenMenu(true);
        menu->ButtonDepress(c.id);
        EXPECT_EQ(menu->mSounds, std::vector<std::string>{c.sound}) << c.id;
        EXPECT_EQ(menu->mPressedId, c.id);
        EXPECT_EQ(menu->mState == FlyWidget_t::kFlyingOut, c.fliesOut) << c.id;
        EXPECT_EQ(menu->mHelps, c.id == 2 ? 1 : 0);
        if (c.dialogOpened != 0) {
            auto* opened = dynamic_cast<FlyWidget_t*>(app.GetDialog(c.dialogOpened));
            ASSERT_NE(opened, nullptr) << c.id;
            // With the menu as its listener, the opened dialog's answer comes back through
            // DialogButtonDepress.
            EXPECT_EQ(opened->mDialogListener, menu);
            // The opened dialog goes before the menu, because it still points to the menu as its
            // listener.
            app.KillDialog(c.dialogOpened);
        }
        app.KillDialog(300);
    }
    RecordingMenu* menu = OpenMenu(false);
    // An id of -1 is no press at all: it is silent, whereas the unknown 9 above still sounds.
    menu->ButtonDepress(-1);
    EXPECT_TRUE(menu->mSounds.empty());
    menu->KeyUp(27); // Escape continues
    EXPECT_EQ(menu->mPressedId, 4);
    EXPECT_EQ(menu->mState, FlyWidget_t::kFlyingOut);
}

TEST_F(GameMenu, TheQuitQuestionOfTheModeHasTheKeys)
{
    for (GameMode mode : {GameMode::Adventure, GameMode::Simple}) {
        services.mMode = mode;
        RecordingMenu* menu = OpenMenu(true);
        menu->ButtonDepress(GameMenuWidjet_t::kQuit);
        auto* question = dynamic_cast<FlyWidget_t*>(app.GetDialog(301));
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->GetUIDescription().FileName(),
                  mode == GameMode::Adventure ? "UI/QuitGame.txt" : "UI/QuitGameSimple.txt");
        // The question must hold the focus, or keys typed while it is open would go to the menu
        // beneath it.
        EXPECT_EQ(app.mWidgetManager->mFocusWidget, question);
        app.KillDialog(301);
        app.KillDialog(300);
    }
}

TEST_F(GameMenu, TheQuitQuestionsAnswers)
{
    // Quitting the program leaves the menu where it stands, while going to the main menu and
    // abandoning the game both make it fly out first, each with its own flag for the listener to
    // read.
    struct Case {
        int button;
        bool quits;
        bool toMainMenu;
        bool abandon;
        bool fliesOut;
    };
    const Case cases[] = {
        {1, true, false, false, false},
        {2, false, true, false, true},
        {4, false, false, true, true},
        {3, false, false, false, false}, // stays: the question closes
    };
    for (const Case& c : cases) {
        // Each round ends by destroying the profiles, so the player and the record pointer have to
        // be obtained anew here.
        UserProfile& player = AddPlayer();
        ProgressRecord* record = ProfileManager::Instance().GetProgress();
        ASSERT_NE(record, nullptr);
        record->gameStarted = true;
        record->levelSaved = true;
        RecordingMenu* menu = OpenMenu(true);
        menu->ButtonDepress(GameMenuWidjet_t::kQuit);
        ASSERT_NE(app.GetDialog(301), nullptr);
        menu->DialogButtonDepress(301, c.button);
        EXPECT_EQ(menu->mQuits, c.quits ? 1 : 0) << c.button;
        EXPECT_EQ(menu->mToMainMenu, c.toMainMenu) << c.button;
        EXPECT_EQ(menu->mAbandonGame, c.abandon) << c.button;
        EXPECT_EQ(menu->mState == FlyWidget_t::kFlyingOut, c.fliesOut) << c.button;
        // Abandoning clears levelSaved and nothing else may: going to the main menu must keep the
        // level. gameStarted stays set whatever the answer.
        EXPECT_EQ(record->levelSaved, !c.abandon) << c.button;
        EXPECT_TRUE(record->gameStarted);
        // The question is gone and the menu has the keys again.
        EXPECT_EQ(app.GetDialog(301), nullptr) << c.button;
        EXPECT_EQ(app.mWidgetManager->mFocusWidget, menu) << c.button;
        app.KillDialog(300);
        ProfileManager::DestroyInstance();
        (void)player;
    }
}

TEST_F(GameMenu, TheOptionsAreKilledWhenTheyAnswer)
{
    RecordingMenu* menu = OpenMenu(true);
    menu->ButtonDepress(GameMenuWidjet_t::kOptions);
    ASSERT_NE(dynamic_cast<OptionsDialog*>(app.GetDialog(302)), nullptr);
    // A button number means something only together with the dialog's id: 1 from the question 301
    // quits the program, but 1 from 302 just closes the options.
    menu->DialogButtonDepress(302, 1);
    EXPECT_EQ(app.GetDialog(302), nullptr);
    EXPECT_EQ(menu->mState, FlyWidget_t::kFlyingIn); // the menu stays
    EXPECT_FALSE(menu->mToMainMenu || menu->mAbandonGame);
}

TEST_F(GameMenu, HelpOpensOverTheMenuWithoutItsDontShowBoxAndGoesWhenClosed)
{
    Write("UI/Help.txt", "[Main]\nID=333\n[DontShow]\nType=CheckBox\nID=4\nPosition=0,0,20,20\n"
                         "[Close]\nType=Button\nID=2\nPosition=0,0,100,40\n");
    // The plain menu, not the recording one, whose OpenHelp would count the request and open
    // nothing.
    auto* menu = new GameMenuWidjet_t("UI/GameMenuUI.txt", true);
    app.AddDialogWidget(menu);
    menu->ButtonDepress(GameMenuWidjet_t::kHelp);
    auto* help = dynamic_cast<HelpWidget_t*>(app.GetDialog(HelpWidget_t::kDialogId));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->mDialogListener, menu);
    Widget* box = help->GetUIDescription().GetWidget("DontShow");
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->mVisible);
    menu->DialogButtonDepress(HelpWidget_t::kDialogId, HelpWidget_t::kClose);
    EXPECT_EQ(app.GetDialog(HelpWidget_t::kDialogId), nullptr);
    EXPECT_NE(app.GetDialog(300), nullptr); // the menu stays
}

TEST_F(GameMenu, ReportsThePressedIdOnceFlownOut)
{
    RecordingMenu* menu = OpenMenu(true);
    uitest::RecordingListener board;
    menu->mDialogListener = &board;
    menu->ButtonDepress(GameMenuWidjet_t::kReplay);
    // Update is called by hand so that the loop stops on the very step that reaches kGone, before
    // the report. Five steps are the limit; a menu still flying after them fails the assertion
    // below.
    for (int i = 0; i < 5 && menu->mState != FlyWidget_t::kGone; ++i)
        menu->Update();
    ASSERT_EQ(menu->mState, FlyWidget_t::kGone);
    EXPECT_TRUE(board.mHeard.empty()); // the next update tells
    menu->Update();
    ASSERT_FALSE(board.mHeard.empty());
    // The pair is the menu's own id and the button pressed: 300 and Replay's 5.
    EXPECT_EQ(board.mHeard.back(), std::make_pair(300, 5));
}

} // namespace
