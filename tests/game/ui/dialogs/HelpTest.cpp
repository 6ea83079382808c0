// The help dialog and its pages: the help file's fields, the buttons and
// labels page by page (in the usual and the single-page mode), closing
// after the last page, the player's name in the texts through the safe
// formatter, and the DontShow box.
#include "game/ui/dialogs/HelpWidget.h"

#include "core/IniFile.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "game/base/TextTable.h"
#include "game/profile/ProfileManager.h"
#include "tests/support/FakeGameServices.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace helptest {

namespace {

using namespace KorvoTest;

// Sets up a three-page help with its buttons and texts, and clears the text table and the
// profiles, which are shared by the whole process, before and after each test. Most tests make a
// HelpWidget_t on the stack and call its handlers directly, with a recording listener to hear how
// it closes; the last one registers the help with the application and clicks through the widget
// manager. The texts are loaded before any help is made, since the button labels come from them.
// Page number, labels and visible buttons are what the tests compare.
struct HelpFixture : ::testing::Test, uitest::RunningApp {
    HelpFixture()
    {
        // Next and Close lie on the same rectangle, so just one of them may show at a time. There
        // is no Main section, so the 333 that the tests hear does not come from this file.
        Write("UI/Help.txt", "[Next]\nType=Button\nID=1\nCaption=HelpNext\nPosition=500,600,100,40\n"
                             "[Close]\nType=Button\nID=2\nCaption=Close\nPosition=500,600,100,40\n"
                             "[Prev]\nType=Button\nID=3\nCaption=HelpPrev\nPosition=300,600,100,40\n"
                             "[DontShow]\nType=CheckBox\nID=4\nPosition=200,650,30,30\n"
                             "[DontShowLbl]\nType=Link\nID=5\nCaption=DontShow\nPosition=240,650,200,30\n");
        // The pages vary the optional fields: a text with and without a font, a picture by
        // resource name and one by path with a source rectangle. Page0 has no picture.
        Write("data/help.txt", "[Main]\nPagesCount=3\n"
                               "[Page0]\nText0=10,20,300,100,HelpOne,FFFFFF,-1\n"
                               "[Page1]\nText0=10,20,300,100,HelpTwo,0,0,FONT_DEFAULT12\nImage0=1,2,IMAGE_TIP\n"
                               "[Page2]\nText0=10,20,300,100,HelpThree,0,1\nImage0=1,2,images/x,0;0;8;8\n");
        // HelpDone is no button's caption in the layout: the help itself puts it on Next when the
        // last page is reached.
        Write("termins.txt", "[Help]\nHelpNext=Next\nHelpDone=Done\n");
        TextTable::Free();
        TextTable::Instance().Load("termins.txt");
        // A player left by an earlier test would give the help a record to change, and the test of
        // a tick without a player needs there to be none.
        ProfileManager::DestroyInstance();
    }
    ~HelpFixture() override
    {
        ProfileManager::DestroyInstance();
        TextTable::Free();
    }

    static std::u16string Label(HelpWidget_t& help, const char* name)
    {
        // An element that is missing or no button gives "(none)", which no case expects, so the
        // comparison fails instead of the test crashing.
        auto* button = dynamic_cast<ButtonWidget*>(help.GetUIDescription().GetWidget(name));
        return button != nullptr ? button->mLabel : u"(none)";
    }
    static bool Visible(HelpWidget_t& help, const char* name)
    {
        Widget* widget = help.GetUIDescription().GetWidget(name);
        // A missing element counts as hidden, so false alone does not show that the element
        // exists.
        return widget != nullptr && widget->mVisible;
    }

    testsupport::FakeGameServices services;
};

using Help = HelpFixture;

TEST_F(Help, ReadsTheTextsAndPicturesOfEachPage)
{
    HelpWidget_t help(false);
    const HelpPages& pages = help.Pages();
    ASSERT_EQ(pages.GetPageCount(), 3);
    const auto& first = pages.Pages()[0].items;
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].key, "HelpOne");
    EXPECT_EQ(first[0].rect.mWidth, 300);
    EXPECT_EQ(first[0].justification, -1);
    // The file gives six digits, FFFFFF; the colour comes out fully opaque, with FF as its alpha.
    EXPECT_EQ(first[0].colour.ToInt(), 0xFFFFFFFFu);
    EXPECT_EQ(pages.Pages()[1].pictures.size(), 1u);
    ASSERT_EQ(pages.Pages()[2].pictures.size(), 1u);
    // The source rectangle is one field of the entry, so its four numbers are parted by
    // semicolons: in 0;0;8;8 the third is the width.
    EXPECT_EQ(pages.Pages()[2].pictures[0]->srcRect.mWidth, 8);
    EXPECT_EQ(pages.Pages()[2].items[0].justification, 1);
}

TEST_F(Help, EntriesThatDoNotFitAreSkipped)
{
    // A text needs seven fields and may have an eighth, the font; a picture needs three and may
    // have a fourth, the source rectangle. A wrong font costs the text only its font, but a
    // picture that names a font is dropped, as nothing could be drawn in its place.
    struct Case {
        const char* entry;
        size_t texts;
        size_t images;
    };
    const Case cases[] = {
        {"Text0=1,2,3,4,Key,0,0", 1, 0},
        {"Text0=1,2,3,4,Key,0,0,FONT_NUMBERS", 1, 0},
        {"Text0=1,2,3,4,Key,0", 0, 0},                // no justification
        {"Text0=1,2,3,4,Key,0,0,FONT_DEFAULT,more", 0, 0},
        {"Text0=1,2,3,4,Key,0,0,IMAGE_TIP", 1, 0},    // an image as font: the default font
        {"Image0=1,2,IMAGE_TIP", 0, 1},
        {"Image0=1,2,pictures/help1", 0, 1},
        {"Image0=1,2", 0, 0},
        {"Image0=1,2,FONT_DEFAULT", 0, 0},            // a font is no picture
        {"Image0=1,2,IMAGE_TIP,0;0;8", 0, 0},         // a source rectangle of three numbers
    };
    for (const Case& c : cases) {
        IniFile_t file;
        const std::string text = std::string("[Main]\r\nPagesCount=1\r\n[Page0]\r\n") + c.entry + "\r\n";
        file.Parse(text.data(), text.size(), true);
        std::vector<std::string> problems;
        const HelpFileSpec spec = ReadHelpFile(file, "help.txt", &problems);
        // The page count comes from PagesCount, so a page whose only entry is dropped still
        // exists, empty.
        ASSERT_EQ(spec.pages.size(), 1u);
        EXPECT_EQ(spec.pages[0].items.size(), c.texts) << c.entry;
        EXPECT_EQ(spec.pages[0].images.size(), c.images) << c.entry;
        // An entry that is dropped must be reported, and once only.
        if (c.texts + c.images == 0) {
            EXPECT_EQ(problems.size(), 1u) << c.entry;
        }
    }
}

TEST_F(Help, ButtonsFollowThePageAndTheMode)
{
    // Next's label follows the page even while single-page mode hides the button: on page 2 it
    // reads "Done" unseen. Prev needs both a page before this one and the usual mode.
    struct Case {
        int skip;    // pages turned with SkipPages
        bool single; // single-page mode set afterwards
        int page;
        const char16_t* nextLabel;
        bool nextVisible;
        bool prevVisible;
        bool closeVisible;
    };
    const Case cases[] = {
        {0, false, 0, u"Next", true, false, false},
        {1, false, 1, u"Next", true, true, false},
        {2, false, 2, u"Done", true, true, false}, // the last page
        {2, true, 2, u"Done", false, false, true}, // the board's help on page 2: only Close
        {0, true, 0, u"Next", false, false, true},
    };
    for (const Case& c : cases) {
        HelpWidget_t help(false);
        help.SkipPages(c.skip);
        if (c.single)
            help.SetSinglePageMode(true);
        const std::string at = std::to_string(c.skip) + (c.single ? " single" : "");
        EXPECT_EQ(help.Pages().mCurrentPage, c.page) << at;
        EXPECT_EQ(Label(help, "Next"), c.nextLabel) << at;
        EXPECT_EQ(Visible(help, "Next"), c.nextVisible) << at;
        EXPECT_EQ(Visible(help, "Prev"), c.prevVisible) << at;
        EXPECT_EQ(Visible(help, "Close"), c.closeVisible) << at;
    }
    // Single-page mode set first: skipping pages still shows no Prev.
    HelpWidget_t board(false);
    board.SetSinglePageMode(true);
    // Turning to page 1 would normally bring Prev up, so the mode has to be looked at again on
    // each page turn and not just when it is set.
    board.SkipPages(1);
    EXPECT_FALSE(Visible(board, "Prev"));
    board.SetSinglePageMode(false);
    EXPECT_TRUE(Visible(board, "Next"));
    EXPECT_FALSE(Visible(board, "Close"));
}

TEST_F(Help, NextOnTheLastPageClosesWithButton1AndPrevGoesBack)
{
    uitest::RecordingListener listener;
    HelpWidget_t help(false);
    help.mDialogListener = &listener;
    help.ButtonDepress(HelpWidget_t::kNext);
    help.ButtonDepress(HelpWidget_t::kNext);
    EXPECT_EQ(Label(help, "Next"), u"Done");
    // Going back from the last page must also turn the label from "Done" to "Next" again.
    help.ButtonDepress(HelpWidget_t::kPrev);
    EXPECT_EQ(help.Pages().mCurrentPage, 1);
    EXPECT_EQ(Label(help, "Next"), u"Next");
    help.ButtonDepress(HelpWidget_t::kNext);
    EXPECT_TRUE(listener.mHeard.empty());
    help.ButtonDepress(HelpWidget_t::kNext);
    // The first number is the help's dialog id, the second the button that closed it: 1 for Next
    // here, 2 for Close further down.
    EXPECT_EQ(listener.mHeard, (std::vector<std::pair<int, int>>{{333, 1}}));
    EXPECT_EQ(help.mResult, 1000);
    EXPECT_EQ(help.ClosedWith(), 1);

    uitest::RecordingListener closer;
    HelpWidget_t single(false);
    single.mDialogListener = &closer;
    single.SetSinglePageMode(true);
    single.ButtonDepress(HelpWidget_t::kClose);
    EXPECT_EQ(closer.mHeard, (std::vector<std::pair<int, int>>{{333, 2}}));
}

TEST_F(Help, AClickAnywhereTurnsThePageAndTheClickAfterTheLastCloses)
{
    uitest::RecordingListener listener;
    HelpWidget_t help(false);
    help.mDialogListener = &listener;
    // The point 10,10 lies outside every button of the layout, so the help itself takes the click.
    // Three clicks go from page 0 to 1, to 2, and then close it with 1, just as Next would.
    help.MouseDown(10, 10, 0, 1);
    EXPECT_EQ(help.Pages().mCurrentPage, 1);
    EXPECT_TRUE(Visible(help, "Prev"));
    help.MouseDown(10, 10, 0, 1);
    EXPECT_EQ(Label(help, "Next"), u"Done");
    EXPECT_TRUE(listener.mHeard.empty());
    help.MouseDown(10, 10, 0, 1);
    EXPECT_EQ(listener.mHeard, (std::vector<std::pair<int, int>>{{333, 1}}));

    // In single-page mode a click turns nothing.
    HelpWidget_t single(false);
    single.SetSinglePageMode(true);
    single.MouseDown(10, 10, 0, 1);
    EXPECT_EQ(single.Pages().mCurrentPage, 0);
}

TEST_F(Help, TheDontShowBoxShowsWhenAskedAndKeepsTheWishInTheProgress)
{
    HelpWidget_t hidden(false);
    EXPECT_FALSE(Visible(hidden, "DontShow"));
    EXPECT_FALSE(Visible(hidden, "DontShowLbl"));
    HelpWidget_t help(true);
    EXPECT_TRUE(Visible(help, "DontShow"));
    EXPECT_TRUE(Visible(help, "DontShowLbl"));
    help.CheckboxChecked(4, true); // no player: nothing to keep, nothing breaks

    // The player is added after the help was made, so the help must look up the current progress
    // at the moment of the tick rather than keep it from its construction.
    ProfileManager::Instance().AddUser(std::make_unique<UserProfile>(u"Ann"));
    help.CheckboxChecked(4, true);
    EXPECT_TRUE(ProfileManager::Instance().GetProgress()->helpDontShow);
    // Clearing the box has to be stored too, or the wish could never be taken back.
    help.CheckboxChecked(4, false);
    EXPECT_FALSE(ProfileManager::Instance().GetProgress()->helpDontShow);
}

TEST_F(Help, TheTextsTakeThePlayersNameAndAStrayPercentPrintsAsWritten)
{
    Write("termins.txt", "[Help]\nHelpHello=Welcome, %s!\nHelpOdds=A 100% clear board %d%n %s %s\n");
    // The fixture has already loaded an older termins.txt; freeing the table first makes the new
    // texts the ones in use.
    TextTable::Free();
    TextTable::Instance().Load("termins.txt");
    EXPECT_EQ(HelpText("HelpHello", u"Ann"), u"Welcome, Ann!");
    EXPECT_EQ(HelpText("HelpHello", u""), u"Welcome, !");
    // A text that would read its one argument as a number, or read past it,
    // prints those places as they stand (the "%d" takes the name's place).
    EXPECT_EQ(HelpText("HelpOdds", u"Ann"), u"A 100% clear board %d%n %s %s");
    // A key without a text stands for itself and is still formatted, so its "%s" takes the name.
    EXPECT_EQ(HelpText("NoSuchKey%s", u"Ann"), u"NoSuchKeyAnn");
}

} // namespace

namespace {

// Escape closes the help as "Close" does, once, in either mode.
TEST_F(Help, EscapeClosesIt)
{
    for (bool single : {false, true}) {
        HelpWidget_t help(false);
        help.SetSinglePageMode(single);
        uitest::RecordingListener listener;
        help.mDialogListener = &listener;
        help.KeyUp('A');
        EXPECT_TRUE(listener.mHeard.empty());
        help.KeyUp(27); // Escape
        // The second Escape comes when the help is already closed and must add no second report to
        // the listener's list.
        help.KeyUp(27); // Escape
        // In the usual mode the Close button is hidden, yet Escape reports Close's id there as
        // well, not Next's.
        EXPECT_EQ(listener.mHeard, (std::vector<std::pair<int, int>>{{HelpWidget_t::kDialogId, HelpWidget_t::kClose}}))
            << single;
        EXPECT_EQ(help.ClosedWith(), HelpWidget_t::kClose);
    }
}

TEST_F(Help, AClickThroughTheWidgetManagerReachesTheRegisteredHelp)
{
    // Made with new, unlike the others, because the application takes it over and KillDialog
    // removes it.
    auto* help = new HelpWidget_t(false);
    app.AddDialogWidget(help);
    app.mWidgetManager->MouseDown(300, 300, 1);
    app.mWidgetManager->MouseUp(300, 300, 1);
    // A press and its release make one click: page 1, not 2. At 300,300 no button is in the way,
    // as they all start at y 600 or below.
    EXPECT_EQ(help->Pages().mCurrentPage, 1);
    app.KillDialog(HelpWidget_t::kDialogId);
}

} // namespace

} // namespace helptest
