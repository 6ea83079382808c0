// The simple mode's level list: pages of six over the player's level
// records and the page buttons, which record a card shows and what choosing
// it sets, the best time and score through the text table's formats, the
// tileset arrows, and a list with fewer records than cards (or none).
#include "game/screens/SimpleWidget.h"

#include "framework/widgets/ButtonWidget.h"
#include "game/screens/SimplePaging.h"
#include "game/ui/RadioButton.h"
#include "platform/files/FileReads.h"
#include "tests/game/layout/LayoutTestSupport.h"
#include "tests/game/screens/ScreensWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using screenstest::ScreensWorld;

// The count is the records divided by six, rounded up: 13 records fill two pages and start a
// third. A negative count gives no pages, like an empty list.
TEST(SimplePaging, PagesHoldSixRecords)
{
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {6, 1}, {7, 2}, {12, 2}, {13, 3}, {-4, 0}};
    for (const auto& [records, pages] : cases)
        EXPECT_EQ(simplepaging::PageCount(records), pages) << records;
}

TEST(SimplePaging, ACardShowsTheRecordOfItsPlaceOrNone)
{
    struct Case {
        int page, card, records, record;
    };
    // Cards count from 1, so the record is page * 6 + card - 1: page 1, card 4 gives 6 + 3 = 9.
    // The card's own range has to be checked too, since page 0, card 7 would otherwise give 6, a
    // record that belongs to page 1.
    const Case cases[] = {
        {0, 1, 13, 0},  {0, 6, 13, 5},  {1, 4, 13, 9},  {2, 1, 13, 12}, {2, 2, 13, -1}, // past the last record
        {0, 1, 0, -1},  {0, 0, 13, -1}, {0, 7, 13, -1}, {-1, 1, 13, -1}, {5, 1, 13, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(simplepaging::RecordForCard(c.page, c.card, c.records), c.record)
            << "page " << c.page << " card " << c.card << " of " << c.records;
}

// Builds what a list reads before a test makes one: mode, texts, stages and the UI file. No player
// exists yet; Records or Player adds one, so a test that calls neither runs without a player.
struct ListFixture : ScreensWorld {
    ListFixture()
    {
        // Set before the first call of Player, which returns the progress record of the services'
        // mode; set later, the tests would fill another record than the list reads.
        services.mMode = GameMode::Simple;
        Texts("BestTime=%d:%02d\nBestScore=Best %s\nLevelIndex=Level %d-%d\nNotPlayed=Not played\n"
              "OneL01=Lotus\nTwoL04=Bridge\n");
        // Two stages of 8 levels: 16 levels, global 0 to 15.
        WriteStage("stages/s1.txt", "One", 8);
        // The stage name becomes the start of each level's name, so this stage's fourth level is
        // TwoL04, one of the keys in the text table above.
        WriteStage("stages/s2.txt", "Two", 8);
        LoadList(gStagesSimple, "stages/simple.txt", {"stages/s1.txt", "stages/s2.txt"});
        std::string ui;
        // The IDs 1 to 6 are the numbers the tests pass to CheckboxChecked, while Card counts from
        // 0: ID 4 is Card(3).
        for (int i = 1; i <= 6; ++i)
            ui += "[CB" + std::to_string(i) + "]\nType=RadioButton\nID=" + std::to_string(i) + "\nPosition=" +
                  std::to_string(i * 100) + ",100,90,90\n";
        for (const char* label : {"ScoreLbl", "TimeLbl", "LevelNameLbl", "LevelLbl"})
            ui += std::string("[") + label + "]\nType=Link\nID=20\nPosition=0,600,300,20\n";
        // The two page buttons are part of the file because a test asserts that the list has found
        // both.
        ui += "[PrevPage]\nType=Button\nID=5\nPosition=0,0,50,20\n[NextPage]\nType=Button\nID=6\nPosition=60,0,50,20\n";
        Write("UI/SimpleUI.txt", ui);
    }

    // Records for levels 0 .. count - 1.
    void Records(int count)
    {
        // Adds the player if there is none yet. Clearing first makes the count exact whatever the
        // player already held, and record i is for global level i, so place and level agree.
        ProgressRecord& record = Player();
        record.levelRecords.clear();
        for (int i = 0; i < count; ++i)
            record.levelRecords.push_back(LevelRecord{i, 0, 0, false});
    }

    static std::u16string Label(const SimpleWidget_t& list, const char* name)
    {
        auto* label = dynamic_cast<Korvo::ButtonWidget*>(list.mUI.GetWidget(name));
        return label != nullptr ? label->mLabel : u"<none>";
    }
    static bool Shown(const SimpleWidget_t& list, const char* name)
    {
        auto* label = list.mUI.GetWidget(name);
        // A missing label counts as hidden, so a false result alone does not prove that the label
        // exists.
        return label != nullptr && label->mVisible;
    }
};

using SimpleListTest = ListFixture;

TEST(SimplePagingTexts, TheBestTimeShowsMinutesAndSeconds)
{
    // This test has no fixture, so it brings its own running application for the file and must
    // load and free the global text table itself.
    uitest::RunningApp running;
    running.Write("termins.txt", "[Main]\nBestTime=%d:%02d\n");
    TextTable::Free();
    TextTable::Instance().Load("termins.txt");
    // Times are in hundredths of a second: 12345 is 123 whole seconds, which is 2 minutes and 3
    // seconds. The rest is dropped, not rounded.
    EXPECT_EQ(simplepaging::BestTimeText(12345), u"2:03");
    EXPECT_EQ(simplepaging::BestTimeText(0), u"0:00");
    // A negative time is shown as zero, so no minus sign reaches the minutes or the seconds.
    EXPECT_EQ(simplepaging::BestTimeText(-50), u"0:00");
    // A text that asks for more, or other, than two numbers prints what it
    // cannot fill as it stands.
    running.Write("termins.txt", "[Main]\nBestTime=%s %d %d %d %n\n");
    // The table loaded above is dropped first, so that the next lookup reads the new format.
    TextTable::Free();
    TextTable::Instance().Load("termins.txt");
    // Each conversion uses up one number even when it cannot print it: %s passes over the minutes,
    // 2, the first %d prints the seconds, 3, and the rest have no number left.
    EXPECT_EQ(simplepaging::BestTimeText(12345), u"%s 3 %d %d %n");
    // The table is global and no fixture clears it here; left in place, it would reach the tests
    // that run after this one.
    TextTable::Free();
}

TEST_F(SimpleListTest, ThirteenRecordsGiveThreePagesAndTheButtonsFollowThePage)
{
    Records(13);
    SimpleWidget_t list;
    list.Activate();
    EXPECT_EQ(list.mPageCount, 3);
    // Asserted, not expected, since the lines below read through both pointers.
    ASSERT_NE(list.mPrevPage, nullptr);
    ASSERT_NE(list.mNextPage, nullptr);
    EXPECT_TRUE(list.mPrevPage->mDisabled);
    EXPECT_FALSE(list.mNextPage->mDisabled);

    list.ButtonDepress(SimpleWidget_t::kNextPage);
    EXPECT_EQ(list.mPage, 1);
    EXPECT_FALSE(list.mPrevPage->mDisabled);
    EXPECT_FALSE(list.mNextPage->mDisabled);
    list.ButtonDepress(SimpleWidget_t::kNextPage);
    EXPECT_EQ(list.mPage, 2);
    EXPECT_FALSE(list.mPrevPage->mDisabled);
    EXPECT_TRUE(list.mNextPage->mDisabled);

    // Page 2: level 12 has a record; 13 to 15 exist without one (shown,
    // locked); 16 and 17 lie past the list (hidden).
    const bool visible[] = {true, true, true, true, false, false};
    // Four entries are enough: the two hidden cards have no expected state, and the loop below
    // stops reading this array at index 3.
    const bool enabled[] = {true, false, false, false};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.Card(i)->mVisible, visible[i]) << i;
        if (i < 4) {
            EXPECT_EQ(!list.Card(i)->mDisabled, enabled[i]) << i;
        }
    }
    // Counted from 0 within the page: the last level is 15, and 15 - 2 * 6 = 3.
    EXPECT_EQ(list.mLastCard, 3);

    // Both arrows wrap.
    list.ButtonDepress(SimpleWidget_t::kNextPage);
    // The next button is disabled on the last page, yet the turn happens: the test calls the
    // handler directly, and the handler wraps without looking at the button's state.
    EXPECT_EQ(list.mPage, 0);
    list.ButtonDepress(SimpleWidget_t::kPrevPage);
    EXPECT_EQ(list.mPage, 2);
    list.Deactivate();
}

TEST_F(SimpleListTest, ChoosingCardFourOnPageOneSetsTheLevelOfRecordNine)
{
    Records(13);
    // Both values are set before the list is activated. Record 9 has to differ from the unplayed
    // ones, whose score and time are 0.
    Player().levelRecords[9].bestScore = 12345;
    Player().levelRecords[9].bestTime = 12345;
    SimpleWidget_t list;
    list.Activate();
    list.ButtonDepress(SimpleWidget_t::kNextPage);
    // The number is the card's ID, from 1: on page 1 it means record 6 + 4 - 1 = 9.
    list.CheckboxChecked(4, true);
    EXPECT_EQ(list.ChosenRecord(), 9);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(list.Card(i)->mChecked, i == 3) << i;
    // Level 9 is the second stage's second level.
    EXPECT_EQ(Player().stageIndex, 1);
    // Stage and position count from 0: 9 less the first stage's 8 levels leaves 1. The label below
    // adds one to each and reads 2-2.
    EXPECT_EQ(Player().levelPosition, 1);
    // The score reaches the format as text with its thousands already separated, which is why
    // BestScore uses %s where the time uses %d.
    EXPECT_EQ(Label(list, "ScoreLbl"), u"Best 12,345");
    EXPECT_EQ(Label(list, "TimeLbl"), u"2:03");
    EXPECT_TRUE(Shown(list, "TimeLbl"));
    EXPECT_EQ(Label(list, "LevelLbl"), u"Level 2-2");

    // A level not played yet.
    list.CheckboxChecked(1, true);
    // Page 1, card 1 is record 6. That is still inside the first stage's 8 levels, so the stage
    // falls back to 0 and the position is 6.
    EXPECT_EQ(list.ChosenRecord(), 6);
    EXPECT_EQ(Label(list, "ScoreLbl"), u"Not played");
    EXPECT_FALSE(Shown(list, "TimeLbl"));
    EXPECT_EQ(Player().stageIndex, 0);
    EXPECT_EQ(Player().levelPosition, 6);

    // Unchecking changes nothing.
    list.CheckboxChecked(2, false);
    EXPECT_EQ(list.ChosenRecord(), 6);

    list.ButtonDepress(SimpleWidget_t::kPlay);
    // The whole list of switches is compared, so this also shows that turning pages and choosing
    // cards asked for none.
    EXPECT_EQ(services.mSwitches, std::vector<int>{20});
}

TEST_F(SimpleListTest, ACardPastTheRecordsChoosesNothing)
{
    Records(13);
    SimpleWidget_t list;
    list.Activate();
    list.ButtonDepress(SimpleWidget_t::kPrevPage); // to page 2
    ASSERT_EQ(list.mPage, 2);
    // No card was clicked: turning to the page has chosen its first record, 2 * 6 = 12.
    EXPECT_EQ(list.ChosenRecord(), 12);
    // This is the place of level 12, 12 - 8 = 4 in the second stage. The choice below must leave
    // it as it is.
    Player().stageIndex = 1;
    Player().levelPosition = 4;
    list.CheckboxChecked(3, true); // record 14 of 13
    // Card 3 of page 2 would be record 14. Level 14 exists but has no record, so the earlier
    // choice of 12 is dropped, not kept, and the card does not stay checked.
    EXPECT_EQ(list.ChosenRecord(), -1);
    EXPECT_EQ(Player().stageIndex, 1);
    EXPECT_EQ(Player().levelPosition, 4);
    for (int i = 0; i < 6; ++i)
        EXPECT_FALSE(list.Card(i)->mChecked) << i;
}

TEST_F(SimpleListTest, WithoutRecordsNoCardIsChosenAndPlayDoesNothing)
{
    // The player exists but has no level records, unlike the next test, where there is no player
    // at all.
    Records(0);
    Player().stageIndex = 0;
    Player().levelPosition = 3;
    SimpleWidget_t list;
    list.Activate();
    EXPECT_EQ(list.mPageCount, 0);
    EXPECT_EQ(list.ChosenRecord(), -1);
    // With nothing to choose, activating the list must not overwrite the place the player already
    // had.
    EXPECT_EQ(Player().levelPosition, 3);
    EXPECT_EQ(Label(list, "ScoreLbl"), u"");
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(list.Card(i)->mVisible) << i; // the levels exist
        EXPECT_TRUE(list.Card(i)->mDisabled) << i; // none unlocked
    }
    list.ButtonDepress(SimpleWidget_t::kPlay);
    // With a page count of 0 there is no page to wrap to, so the turn has to leave the page at 0.
    list.ButtonDepress(SimpleWidget_t::kNextPage);
    EXPECT_TRUE(services.mSwitches.empty());
    EXPECT_EQ(list.mPage, 0);
    list.ButtonDepress(SimpleWidget_t::kBack);
    // Back needs no chosen record and still works; its switch is the first one recorded, as Play
    // asked for none.
    EXPECT_EQ(services.mSwitches, std::vector<int>{19});
}

TEST_F(SimpleListTest, WithoutAPlayerTheListIsEmptyToo)
{
    // Player is not called, and the fixture's base destroyed the profile manager before the test,
    // so no user is left from an earlier one.
    SimpleWidget_t list;
    list.Activate();
    EXPECT_EQ(list.mPageCount, 0);
    EXPECT_EQ(list.ChosenRecord(), -1);
}

TEST_F(SimpleListTest, FormatsThatDoNotFitTheirNumbersAreShownSafely)
{
    Texts("BestScore=%d %d %s %s %n\nBestTime=%s%s%s\nLevelIndex=%s %%d %d\n");
    Records(2);
    // Score and time must not be 0, or the score label would read "Not played" and the formats
    // would go unused.
    Player().levelRecords[0].bestScore = 5;
    Player().levelRecords[0].bestTime = 100;
    SimpleWidget_t list;
    list.Activate();
    // The score is a single piece of text. The first %d cannot print it but uses it up, so the
    // later %s finds nothing and stays as written.
    EXPECT_EQ(Label(list, "ScoreLbl"), u"%d %d %s %s %n");
    EXPECT_EQ(Label(list, "TimeLbl"), u"%s%s%s");
    // The first level gives the numbers 1 and 1: %s passes over the stage, %% prints a percent
    // sign, and %d prints the level.
    EXPECT_EQ(Label(list, "LevelLbl"), u"%s %d 1");
}

// A page turned draws its previews from the layouts read when the list
// started: turning reads no file, which the player would see as a hitch.
TEST_F(SimpleListTest, TurningAPageReadsNoFile)
{
    // Page 0 shows stage One's levels only; Two's layout is first drawn
    // on page 1.
    for (const char* stage : {"One", "Two"})
        Write(std::string("Layouts/") + stage + ".lay",
              layouttest::LayoutText(1, 8, 16, {{0, 0, 0, 1, 0}, {0, 0, 4, 1, 0}}));
    // Thirteen records make three pages, so three turns from page 0 visit pages 1 and 2 and come
    // back.
    Records(13);
    SimpleWidget_t list;
    list.Activate();
    // Counted after activation, because reading the layouts is allowed up to that point; any file
    // opened later raises the count.
    const uint64_t before = platform::FilesOpenedForReading();
    for (int page = 1; page <= 3; ++page)
        list.ButtonDepress(SimpleWidget_t::kNextPage);
    // Being back on page 0 does not by itself show three turns, but together with the page count
    // of 3 it fits the full round.
    EXPECT_EQ(list.mPage, 0);
    EXPECT_EQ(platform::FilesOpenedForReading(), before) << "the last: " << platform::LastFileOpenedForReading();
    list.Deactivate();
}

} // namespace
