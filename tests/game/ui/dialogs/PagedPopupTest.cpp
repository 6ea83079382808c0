// The paged story pop-up: the timeline of an item (typing and hold), the
// player's skips, the listener's indices from 0 on every page, turning
// pages by hand, each line heard as its bubble comes, and story files whose
// items do not fit the format.
#include "game/ui/dialogs/PagedPopup.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/ui/dialogs/TipWidget.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/HeardSounds.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace KorvoTest;

class RecordingHistory : public HistoryListener {
public:
    void OnElementStarted(int index) override { mEvents.push_back("start " + std::to_string(index)); }
    void OnElementDone(int index) override { mEvents.push_back("done " + std::to_string(index)); }
    void OnAllElementsShown() override { mEvents.push_back("all"); }
    std::vector<std::string> mEvents;
};

struct PagedFixture : ::testing::Test, uitest::RunningApp {
    // Loads the story from text; the text table is empty, so an item's text
    // is its key.
    void Load(const std::string& text, HistoryListener* listener)
    {
        Write("data/dialogs/story.txt", text);
        popup.Load("data/dialogs/story.txt", listener);
    }
    void Run(int updates)
    {
        for (int i = 0; i < updates; ++i)
            popup.Update();
    }

    PagedPopup popup;
    RecordingHistory history;
};

using PagedPopupTest = PagedFixture;

// Two pages: the first with two items (defaults, then 20 + 10 updates), the
// second with one.
const char* kStory = "[Main]\nPagesCount=2\nX=12\nY=34\nShowGirl=0\n"
                     "[Page0]\nText0=100,200,300,40,HelloThere,FF0000,0\n"
                     "Text1=100,200,300,40,Short,0xFF00FF00,0,20,10\n"
                     "Image0=5,6,images/none\n"
                     "[Page1]\nText0=50,60,200,40,Bye,0,0\n";

TEST_F(PagedPopupTest, ReadsTheHostsValuesAndTheItemsOfEachPage)
{
    Load(kStory, nullptr);
    EXPECT_EQ(popup.mX, 12);
    EXPECT_EQ(popup.mY, 34);
    EXPECT_FALSE(popup.mShowGirl);
    ASSERT_EQ(popup.GetPageCount(), 2);
    const auto& first = popup.Pages()[0];
    ASSERT_EQ(first.items.size(), 2u);
    EXPECT_EQ(first.items[0].key, "HelloThere");
    EXPECT_EQ(first.items[0].text, u"HelloThere");
    EXPECT_EQ(first.items[0].rect.mX, 100);
    EXPECT_EQ(first.items[0].colour.ToInt(), 0xFFFF0000u); // opaque without an alpha byte
    EXPECT_EQ(first.items[0].revealTicks, 300);
    EXPECT_EQ(first.items[0].holdTicks, 100);
    EXPECT_EQ(first.items[1].colour.ToInt(), 0xFF00FF00u);
    EXPECT_EQ(first.items[1].revealTicks, 20);
    EXPECT_EQ(first.items[1].holdTicks, 10);
    ASSERT_EQ(first.pictures.size(), 1u);
    EXPECT_EQ(first.pictures[0]->x, 5.0f);
    // The bubble around the first item: the text's size plus its frame, at
    // the text's place, without arrow or texts of its own.
    ASSERT_NE(popup.GetBubble(), nullptr);
    EXPECT_EQ(popup.GetBubble()->mX, 100);
    EXPECT_EQ(popup.GetBubble()->mWidth, 300 + 70);
    EXPECT_EQ(popup.GetBubble()->mHeight, 40 + 90);
    EXPECT_FALSE(popup.GetBubble()->mWithArrow);
    EXPECT_TRUE(popup.GetBubble()->mDialogLines.empty());
}

// A host's box picture frames every bubble of the story, on every page;
// without one the bubble keeps the tip's frame.
TEST_F(PagedPopupTest, EveryBubbleFramesItselfWithTheHostsBoxPicture)
{
    Load(kStory, &history);
    ASSERT_NE(popup.GetBubble(), nullptr);
    EXPECT_EQ(popup.GetBubble()->mComponentImage, GetImageById(IMAGE_TIP));

    Korvo::MemoryImage storyBox;
    popup.mBoxImage = &storyBox;
    Load(kStory, &history);
    ASSERT_NE(popup.GetBubble(), nullptr);
    EXPECT_EQ(popup.GetBubble()->mComponentImage, &storyBox);
    ASSERT_TRUE(popup.NextPage());
    ASSERT_NE(popup.GetBubble(), nullptr);
    EXPECT_EQ(popup.GetBubble()->mComponentImage, &storyBox);
}

TEST_F(PagedPopupTest, AnItemWithTheDefaultsLasts400UpdatesAndTypesACharacterEvery5)
{
    Load(kStory, &history);
    EXPECT_EQ(popup.GetCharsShown(), 1); // the first character at once
    std::vector<int> shownAt; // characters shown after each update
    for (int i = 1; i <= 399; ++i) {
        popup.Update();
        shownAt.push_back(popup.GetCharsShown());
    }
    EXPECT_EQ(shownAt[3], 1);  // tick 4
    EXPECT_EQ(shownAt[4], 2);  // tick 5
    EXPECT_EQ(shownAt[9], 3);  // tick 10
    EXPECT_EQ(shownAt[48], 10); // tick 49: "HelloThere" has 10 characters
    EXPECT_EQ(shownAt[49], 10); // and no more
    EXPECT_EQ(popup.GetCurrentItem(), 0);
    EXPECT_EQ(history.mEvents, (std::vector<std::string>{"start 0"}));
    popup.Update(); // the 400th
    EXPECT_EQ(popup.GetCurrentItem(), 1);
    EXPECT_EQ(popup.GetItemTick(), 0);
    EXPECT_EQ(popup.GetCharsShown(), 1);
    EXPECT_EQ(history.mEvents, (std::vector<std::string>{"start 0", "done 0"}));
    // The next item types from its own start the same way.
    Run(5);
    EXPECT_EQ(history.mEvents.back(), "start 1");
    EXPECT_EQ(popup.GetCharsShown(), 2);
}

TEST_F(PagedPopupTest, AClickShowsTheWholeTextAndASecondEndsTheItemAtTheNextUpdate)
{
    Load(kStory, &history);
    Run(7);
    popup.SkipText();
    EXPECT_EQ(popup.GetItemTick(), 300);
    EXPECT_EQ(popup.GetCharsShown(), 10);
    EXPECT_FALSE(popup.IsPageDone());
    popup.SkipText();
    EXPECT_EQ(popup.GetItemTick(), 400);
    EXPECT_EQ(popup.GetCurrentItem(), 0);
    popup.Update();
    EXPECT_EQ(popup.GetCurrentItem(), 1);
    popup.Update();
    EXPECT_EQ(history.mEvents, (std::vector<std::string>{"start 0", "done 0", "start 1"}));

    // Skipping the last item's hold makes the page done before the update.
    popup.SkipText();
    popup.SkipText();
    EXPECT_TRUE(popup.IsPageDone());
}

TEST_F(PagedPopupTest, ItemsAreCountedFromZeroOnEveryPageAndTheEndIsToldOnce)
{
    Load(kStory, &history);
    Run(400 + 30 + 400 + 5);
    EXPECT_EQ(history.mEvents, (std::vector<std::string>{"start 0", "done 0", "start 1", "done 1", "start 0",
                                                         "done 0", "all"}));
    EXPECT_TRUE(popup.IsFinished());
    EXPECT_TRUE(popup.IsPageDone());
    EXPECT_EQ(popup.GetBubble(), nullptr);
}

TEST_F(PagedPopupTest, NextPageStartsTheNextPageAndPastTheLastFinishes)
{
    Load(kStory, &history);
    Run(3);
    EXPECT_TRUE(popup.NextPage());
    EXPECT_EQ(popup.GetCurrentPage(), 1);
    EXPECT_EQ(popup.GetCurrentItem(), 0);
    EXPECT_EQ(popup.GetItemTick(), 0);
    EXPECT_EQ(popup.GetCharsShown(), 1);
    EXPECT_EQ(popup.GetBubble()->mX, 50);
    EXPECT_FALSE(popup.NextPage());
    EXPECT_TRUE(popup.IsFinished());
    popup.Update(); // a finished pop-up stays as it is
    popup.SkipText();
    EXPECT_EQ(popup.GetCurrentPage(), 2);
}

// A bubble comes with "tipwindow", once a line: the first as the story
// loads, each next one as its line takes the place of the one before, on
// the next page too, and on a page turned by hand. A host that plays the
// sound itself (the board) clears the flag and hears none from the bubbles.
TEST_F(PagedPopupTest, EveryLineIsHeardOnceAsItsBubbleComes)
{
    testsupport::HeardSounds heard;
    Load(kStory, &history);
    EXPECT_EQ(heard.Count("tipwindow"), 1u);
    Run(399);
    EXPECT_EQ(heard.Count("tipwindow"), 1u); // the first line still shows
    Run(1);
    EXPECT_EQ(heard.Count("tipwindow"), 2u);
    Run(30);
    ASSERT_EQ(popup.GetCurrentPage(), 1);
    EXPECT_EQ(heard.Count("tipwindow"), 3u);
    // Clicks through a line bring no sound of their own.
    popup.SkipText();
    popup.SkipText();
    EXPECT_EQ(heard.Count("tipwindow"), 3u);
    Run(1); // the last line is over: no bubble comes
    EXPECT_TRUE(popup.IsFinished());
    EXPECT_EQ(heard.Names(), std::vector<std::string>(3, "tipwindow"));

    Load(kStory, &history);
    ASSERT_TRUE(popup.NextPage());
    EXPECT_EQ(heard.Count("tipwindow"), 5u);

    heard.Clear();
    popup.mBubbleSound = false;
    Load(kStory, &history);
    Run(430);
    EXPECT_EQ(popup.GetCurrentPage(), 1);
    EXPECT_EQ(heard.Count("tipwindow"), 0u);
}

// The host's "next" and "done": before the last page, then not on it nor
// after it, however often the pages are turned past the end.
TEST_F(PagedPopupTest, TheLastPageAndAfterItAreNotBeforeTheLast)
{
    Load(kStory, nullptr);
    EXPECT_TRUE(popup.IsBeforeLastPage());
    ASSERT_TRUE(popup.NextPage());
    EXPECT_FALSE(popup.IsBeforeLastPage());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(popup.NextPage());
        EXPECT_FALSE(popup.IsBeforeLastPage());
        EXPECT_EQ(popup.GetCurrentPage(), 2);
    }
    // A story without pages counts as before: its host says "next" until
    // the first press leaves.
    Load("[Main]\nPagesCount=0\n", nullptr);
    EXPECT_TRUE(popup.IsBeforeLastPage());
}

TEST_F(PagedPopupTest, ItemsThatDoNotFitAreSkippedWithOneDebugLineEach)
{
    struct Case {
        const char* main; // the [Main] keys after PagesCount
        const char* item; // Text0 of the only page
        bool kept;
        int x;     // of the kept item's rectangle
        int reveal;
        const char* font;
    };
    const Case cases[] = {
        {"", "1,2,3,4,Key,0,0", true, 1, 300, ""},
        {"", "1,2,3,4,Key,0,0,50,60,0,FONT_DEFAULT12", true, 1, 50, "FONT_DEFAULT12"},
        {"", "1,2,3,4,Key,0", false, 0, 0, ""},                    // too few fields
        {"", "1,2,3,4,Key,0,0,1,2,3,F,extra", false, 0, 0, ""},     // too many
        {"", "1,2,3,4,Key,,0,0", true, 1, 300, ""},                 // an empty field is dropped: 7 left
        {"", "1,2,3,4,Key,0,0,-5", false, 0, 0, ""},                // a negative time
        {"", "1,2,3,4,Key,0,0,10,2000000", false, 0, 0, ""},        // a time without end
        {"Rect0=7,8,9,10\n", "0,Key,0,0", true, 7, 300, ""},
        {"Rect0=7,8,9,10\n", "0,Key,0,0,50,60,0,FONT_NUMBERS", true, 7, 50, "FONT_NUMBERS"},
        {"Rect0=7,8,9,10\n", "1,Key,0,0", false, 0, 0, ""},         // no rectangle 1
        {"Rect0=7,8,9,10\n", "-1,Key,0,0", false, 0, 0, ""},
        {"Rect0=7,8,9,10\n", "0,Key,0", false, 0, 0, ""},           // too few with rectangles
        {"Rect0=7,8,9,10\n", "1,2,3,4,Key,0,0", false, 0, 0, ""},   // the other form: 7 fields
        {"Rect0=7,8\n", "0,Key,0,0", true, 7, 300, ""},             // a short rectangle keeps its place
        // A rectangle out of any screen's reach: the bubble's frame added to
        // it would overflow.
        {"", "1,2,2147483647,4,Key,0,0", false, 0, 0, ""},
        {"", "-100001,2,3,4,Key,0,0", false, 0, 0, ""},
        {"", "1,2,3,-4,Key,0,0", false, 0, 0, ""},
        {"", "100000,-100000,100000,0,Key,0,0", true, 100000, 300, ""},
        {"Rect0=7,8,9,2147483647\n", "0,Key,0,0", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        IniFile_t file;
        const std::string text = std::string("[Main]\r\nPagesCount=1\r\n") + uitest::CrLf(c.main) +
                                 "[Page0]\r\nText0=" + c.item + "\r\n";
        file.Parse(text.data(), text.size(), true);
        std::vector<std::string> problems;
        const PagedFileSpec spec = ReadPagedFile(file, "story.txt", &problems);
        ASSERT_EQ(spec.pages.size(), 1u) << c.item;
        const auto& items = spec.pages[0].items;
        ASSERT_EQ(items.size(), c.kept ? 1u : 0u) << c.main << c.item;
        EXPECT_EQ(problems.size(), (c.kept ? 0u : 1u) + (std::string(c.main) == "Rect0=7,8\n" ? 1u : 0u))
            << c.main << c.item;
        if (c.kept) {
            EXPECT_EQ(items[0].key, "Key") << c.item;
            EXPECT_EQ(items[0].rect.mX, c.x) << c.item;
            EXPECT_EQ(items[0].revealTicks, c.reveal) << c.item;
            EXPECT_EQ(items[0].font, c.font) << c.item;
        }
    }

    // Loading tells each skipped item on the debug output, one line each.
    platform::DebugOutputCapture capture;
    Load("[Main]\nPagesCount=1\nRect0=1,2,3,4\n[Page0]\nText0=5,Key,0,0\nText1=0,Good,0,0\nText2=0,Key\n", &history);
    const std::string out = capture.Text();
    EXPECT_NE(out.find("[Page0]: Text0 skipped: names rectangle 5"), std::string::npos) << out;
    EXPECT_NE(out.find("[Page0]: Text2 skipped: 2 fields"), std::string::npos) << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    ASSERT_EQ(popup.Pages()[0].items.size(), 1u);
    EXPECT_EQ(popup.Pages()[0].items[0].key, "Good");
}

TEST_F(PagedPopupTest, PagesWithoutItemsAndStoriesWithoutPagesEndWithoutReadingPastTheirLists)
{
    // The middle page has no items: it is over at once.
    Load("[Main]\nPagesCount=3\n[Page0]\nText0=0,0,10,10,A,0,0,1,1\n[Page1]\nImage0=0,0,x\n"
         "[Page2]\nText0=0,0,10,10,B,0,0,1,1\n",
         &history);
    Run(6);
    EXPECT_EQ(history.mEvents, (std::vector<std::string>{"start 0", "done 0", "start 0", "done 0", "all"}));

    // A count beyond the sections keeps the missing pages, empty: each is
    // over at once, and the end is told once.
    history.mEvents.clear();
    Load("[Main]\nPagesCount=3\n[Page0]\nText0=0,0,10,10,A,0,0,1,1\n", &history);
    ASSERT_EQ(popup.GetPageCount(), 3);
    EXPECT_TRUE(popup.Pages()[1].items.empty());
    Run(5);
    EXPECT_TRUE(popup.IsFinished());
    EXPECT_EQ(history.mEvents, (std::vector<std::string>{"start 0", "done 0", "all"}));

    // No pages at all (or no file): nothing to draw, finished at the first update.
    for (const char* text : {"[Main]\nPagesCount=0\n", "[Main]\nPagesCount=-4\n", "nothing"}) {
        history.mEvents.clear();
        Load(text, &history);
        EXPECT_EQ(popup.GetPageCount(), 0);
        EXPECT_EQ(popup.CurrentItem(), nullptr);
        EXPECT_TRUE(popup.IsPageDone());
        popup.SkipText();
        popup.Update();
        popup.Update();
        EXPECT_TRUE(popup.IsFinished());
        EXPECT_EQ(history.mEvents, (std::vector<std::string>{"all"}));
    }
    popup.Load("data/dialogs/missing.txt", nullptr);
    EXPECT_EQ(popup.GetPageCount(), 0);

    // A count beyond any sane story stops at the limit instead of reading on.
    IniFile_t file;
    const std::string huge = "[Main]\r\nPagesCount=2000000000\r\n";
    file.Parse(huge.data(), huge.size(), true);
    std::vector<std::string> problems;
    EXPECT_EQ(ReadPagedFile(file, "big.txt", &problems).pages.size(), 1000u);
}

} // namespace
