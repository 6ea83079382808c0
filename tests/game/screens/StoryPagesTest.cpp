// The story reader and player: the file's two forms of a text item, the
// typing and holding of an item, clicks, pages, the listener's events, and
// input the format does not cover.
#include "game/screens/StoryPages.h"

#include "core/IniFile.h"
#include "game/base/TextTable.h"
#include "game/ui/UiValues.h"
#include "game/ui/dialogs/PageFileFields.h"
#include "game/ui/dialogs/PagedPopup.h"
#include "tests/support/UiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Writes the calls down as text, so one comparison checks both their order and their number. Item
// numbers start again on each page, and the log does not say which page a line belongs to.
struct Events : StoryListener {
    void OnElementStarted(int i) override { log.push_back("start " + std::to_string(i)); }
    void OnElementDone(int i) override { log.push_back("done " + std::to_string(i)); }
    void OnAllElementsShown() override { log.push_back("all"); }
    std::vector<std::string> log;
};

// Loads the text table before any story is parsed, because items get their text from it. The tests
// count on the lengths: S1 is "Hello", five characters, and S2 is "Mei", three.
struct StoryFixture : ::testing::Test, uitest::RunningApp {
    StoryFixture()
    {
        Write("termins.txt", "[Story]\nS1=Hello\nS2=Mei\n");
        TextTable::Instance().Load("termins.txt");
    }
    // The table is global, so it is freed here to keep these two texts out of other tests.
    ~StoryFixture() override { TextTable::Free(); }

    // The listener is passed as a plain pointer and called in later updates, so it must outlive
    // the returned pages; the tests declare their Events first for that reason.
    StoryPages Parse(const std::string& text, StoryListener* listener = nullptr)
    {
        IniFile_t file;
        // The texts above are written with bare line feeds; they are turned into CR LF line ends
        // before the reader sees them.
        const std::string crlf = uitest::CrLf(text);
        file.Parse(crlf.data(), crlf.size(), true);
        StoryPages pages;
        pages.LoadFrom(file, listener, false);
        return pages;
    }
};

using StoryPagesTest = StoryFixture;

TEST_F(StoryPagesTest, ReadsBothFormsOfATextItem)
{
    // Without Rect lines in [Main], an item starts with its own four rectangle numbers, then the
    // text key and the colour. The reveal and hold times are the eighth and ninth parts and may be
    // left out.
    StoryPages plain = Parse("[Main]\nPagesCount=2\nX=5\nY=6\nShowGirl=0\n"
                             "[Page0]\nText0=10,20,300,40,S1,ff0000,0\nText1=1,2,3,4,S2,80102030,0,50,20,0,FONT_DEFAULT\n"
                             "Image0=0,0,images/none\n"
                             "[Page1]\nText0=1,1,1,1,Missing,0,0\n");
    ASSERT_EQ(plain.PageCount(), 2);
    EXPECT_EQ(plain.X(), 5);
    EXPECT_FALSE(plain.ShowGirl());
    const StoryItem& first = plain.Pages()[0].items[0];
    EXPECT_EQ(first.rect, Korvo::Rect(10, 20, 300, 40));
    EXPECT_EQ(first.text, u"Hello");
    EXPECT_EQ(first.colour.mRed, 255);
    EXPECT_EQ(first.colour.mAlpha, 255); // no alpha byte: opaque
    // The item ends after seven parts, so both times take their defaults: 300 updates to reveal
    // and 100 to hold.
    EXPECT_EQ(first.revealTicks, 300);
    EXPECT_EQ(first.holdTicks, 100);
    const StoryItem& second = plain.Pages()[0].items[1];
    // With eight hex digits the first pair is the alpha, so 80102030 is half transparent.
    EXPECT_EQ(second.colour.mAlpha, 0x80);
    EXPECT_EQ(second.revealTicks, 50);
    EXPECT_EQ(second.holdTicks, 20);
    EXPECT_EQ(second.fontId, 0);
    EXPECT_EQ(plain.Pages()[0].pictures.size(), 1u);
    EXPECT_EQ(plain.Pages()[1].items[0].text, u"Missing"); // a missing key shows itself

    // With Rect lines in [Main], an item starts with an index into them in place of four numbers,
    // so the times move up to the fifth and sixth parts.
    StoryPages rects = Parse("[Main]\nPagesCount=1\nRect0=1,2,3,4\nRect1=5,6,7\n"
                             "[Page0]\nText0=0,S1,0,0,60,30\nText1=1,S2,0,0\nText2=7,S2,0,0\nText3=-1,S1,0,0\n");
    ASSERT_EQ(rects.PageCount(), 1);
    // Index 7 and -1 name no rectangle: skipped; a short rectangle keeps its
    // place and the numbers it has, the missing ones 0.
    ASSERT_EQ(rects.Pages()[0].items.size(), 2u);
    EXPECT_EQ(rects.Pages()[0].items[0].rect, Korvo::Rect(1, 2, 3, 4));
    EXPECT_EQ(rects.Pages()[0].items[0].revealTicks, 60);
    EXPECT_EQ(rects.Pages()[0].items[0].holdTicks, 30);
    // The short Rect1 has to keep its place: were it dropped, index 1 would name nothing and this
    // item would be skipped as well.
    EXPECT_EQ(rects.Pages()[0].items[1].rect, Korvo::Rect(5, 6, 7, 0));
}

TEST_F(StoryPagesTest, AnItemTypesEveryFiveUpdatesHoldsAndHandsOver)
{
    Events events;
    StoryPages pages = Parse("[Main]\nPagesCount=2\n[Page0]\nText0=0,0,100,20,S1,0,0\nText1=0,0,100,20,S2,0,0,10,5\n"
                             "[Page1]\nText0=0,0,100,20,S2,0,0,10,5\n",
                             &events);
    // Read before any update, so loading alone has already put the first item in place.
    EXPECT_EQ(pages.CharactersShown(), 1); // the first character at once
    std::vector<int> shown;
    for (int i = 0; i < 30; ++i) {
        pages.Update();
        shown.push_back(pages.CharactersShown());
    }
    // "Hello": one more at ticks 5, 10, 15, 20, then whole.
    EXPECT_EQ(shown[3], 1);
    // Entry i is taken after update i + 1, so this is tick 5, when the second character appears.
    // By tick 20 there are 1 + 20 / 5 = 5, the whole word, though the reveal time runs on to 300.
    EXPECT_EQ(shown[4], 2);
    EXPECT_EQ(shown[19], 5);
    EXPECT_EQ(shown[29], 5);
    // 300 + 100 updates in all.
    for (int i = 30; i < 399; ++i)
        pages.Update();
    // The loops have made 30 + 369 = 399 updates, one short of the item's 300 + 100.
    EXPECT_EQ(pages.CurrentItem(), 0);
    pages.Update();
    EXPECT_EQ(pages.CurrentItem(), 1);
    // The current item is already 1, but its start is not in the log yet: an item's start is told
    // by its own first update, not by the one that ends the item before it.
    EXPECT_EQ(events.log, (std::vector<std::string>{"start 0", "done 0"}));
    // The second item lasts 15 updates; the next page counts from 0 again.
    for (int i = 0; i < 15; ++i)
        pages.Update();
    EXPECT_EQ(pages.CurrentPage(), 1);
    for (int i = 0; i < 15; ++i)
        pages.Update();
    // The last page's item also takes 10 + 5 updates, and the update that ends it finishes the
    // story too.
    EXPECT_TRUE(pages.IsFinished());
    // "all" comes once, after the last page's item, and not at the end of the first page.
    EXPECT_EQ(events.log,
              (std::vector<std::string>{"start 0", "done 0", "start 1", "done 1", "start 0", "done 0", "all"}));
    pages.Update(); // finished: nothing more
    EXPECT_EQ(events.log.size(), 7u);
}

TEST_F(StoryPagesTest, ClicksFinishTheTypingThenTheItem)
{
    Events events;
    StoryPages pages = Parse("[Main]\nPagesCount=2\n[Page0]\nText0=0,0,100,20,S1,0,0\n[Page1]\nText0=0,0,100,20,S2,0,0\n",
                             &events);
    pages.Update();
    pages.SkipText();
    // The first click shows the whole word at once but does not end the item; it takes a second
    // click to cut the hold short.
    EXPECT_EQ(pages.CharactersShown(), 5);
    EXPECT_FALSE(pages.IsPageDone());
    pages.SkipText();
    EXPECT_TRUE(pages.IsPageDone()); // before the next update
    pages.Update();
    // The click marks the page done, and the update after it moves to page 1. The item there has
    // not had an update of its own, so no second start is logged.
    EXPECT_EQ(events.log, (std::vector<std::string>{"start 0", "done 0"}));
    EXPECT_EQ(pages.CurrentPage(), 1);
    // The result tells whether there was a page to go to. On the last page it is false, and the
    // call finishes the story even though the item there was never shown.
    EXPECT_FALSE(pages.NextPage()); // past the last page
    EXPECT_TRUE(pages.IsFinished());
    EXPECT_TRUE(pages.IsPageDone());
    pages.SkipText(); // finished: nothing
}

TEST_F(StoryPagesTest, WhatTheFormatDoesNotCover)
{
    struct Case {
        const char* what;
        const char* text;
        // Its length is also the expected page count, so an empty list means a story without
        // pages.
        std::vector<size_t> items; // a page's items, page by page
    };
    // A refused line costs that one item: its page stays, and good lines after it are still read.
    // In the first form, five parts are too few and twelve too many, while seven and eleven are
    // accepted.
    const Case cases[] = {
        {"no file", "", {}},
        {"no pages", "[Main]\nPagesCount=0\n", {}},
        {"a count beyond the sections keeps the missing pages empty",
         "[Main]\nPagesCount=3\n[Page0]\nText0=0,0,1,1,S1,0,0\n", {1, 0, 0}},
        {"a page without items is kept", "[Main]\nPagesCount=2\n[Page0]\n[Page1]\nText0=0,0,1,1,S1,0,0\n", {0, 1}},
        {"too few parts", "[Main]\nPagesCount=1\n[Page0]\nText0=0,0,1,1,S1\n", {0}},
        {"too many parts", "[Main]\nPagesCount=1\n[Page0]\nText0=0,0,1,1,S1,0,0,10,10,0,Font,9\nText1=0,0,1,1,S2,0,0\n", {1}},
        {"negative times are refused", "[Main]\nPagesCount=1\n[Page0]\nText0=0,0,1,1,S1,0,0,-5,-5\n", {0}},
        {"endless times are refused", "[Main]\nPagesCount=1\n[Page0]\nText0=0,0,1,1,S1,0,0,10,2000000\n", {0}},
        {"a rectangle outside the list", "[Main]\nPagesCount=1\nRect0=1,2,3,4\n[Page0]\nText0=1,S1,0,0\nText1=0,S2,0,0\n", {1}},
    };
    for (const Case& c : cases) {
        // A new log for each case, so that the count of "all" below belongs to this story alone.
        Events events;
        StoryPages pages = Parse(c.text, &events);
        // Asserted, because the loop below indexes the pages by the expected count.
        ASSERT_EQ(pages.PageCount(), static_cast<int>(c.items.size())) << c.what;
        for (size_t p = 0; p < c.items.size(); ++p)
            EXPECT_EQ(pages.Pages()[p].items.size(), c.items[p]) << c.what << ", page " << p;
        // The limit keeps a story that never ends from hanging the test. An item here lasts 400
        // updates by default, so 5000 is ample, while a hold of 2000000 would run into it if it
        // were accepted.
        for (int i = 0; i < 5000 && !pages.IsFinished(); ++i)
            pages.Update();
        EXPECT_TRUE(pages.IsFinished()) << c.what;
        EXPECT_TRUE(pages.IsPageDone()) << c.what;
        // Whatever the pages hold, the end is told once.
        EXPECT_EQ(std::count(events.log.begin(), events.log.end(), "all"), c.items.empty() ? 0 : 1) << c.what;
    }
}

TEST_F(StoryPagesTest, AHugePageCountStopsAtTheReadersLimit)
{
    // Missing pages are kept empty, so without a limit this count would make two billion of them.
    // The count is cut down to the limit; the file is not refused.
    StoryPages pages = Parse("[Main]\nPagesCount=2000000000\n[Page0]\nText0=0,0,1,1,S1,0,0\n");
    EXPECT_EQ(pages.PageCount(), pagefile::kMaxPages);
}

// The story screens and the paged pop-up read one file alike.
TEST_F(StoryPagesTest, ReadsAFileAsThePagedPopUpDoes)
{
    // Besides ordinary items the texts hold the odd ones: a twelve-part item, a negative time, a
    // colour with 0x and a rectangle two numbers short. Both readers must make the same choice on
    // each.
    const char* const texts[] = {
        "[Main]\nPagesCount=2\nX=3\nY=4\nShowGirl=0\n[Page0]\nText0=1,2,30,40,S1,0xFF102030,0,7,8,0\n"
        "Text1=0,0,1,1,S2,0,0,1,2,3,4,5\nImage0=5,6,a.png\nImage1=bad\n[Page1]\nText0=0,0,1,1,S2,10,0,-1,5\n",
        "[Main]\nPagesCount=1\nRect0=1,2,3,4\nRect1=9,9\n[Page0]\nText0=1,S1,ff,0,20,30\nText1=0,S2,0,0,1,2,0,FONT_DEFAULT,x\n",
    };
    for (const char* text : texts) {
        IniFile_t file;
        const std::string crlf = uitest::CrLf(text);
        // Converted and parsed just as Parse does it, so both readers start from the same content.
        file.Parse(crlf.data(), crlf.size(), true);
        const PagedFileSpec spec = ReadPagedFile(file, "story", nullptr);
        StoryPages pages = Parse(text);
        EXPECT_EQ(pages.X(), spec.x);
        EXPECT_EQ(pages.Y(), spec.y);
        EXPECT_EQ(pages.ShowGirl(), spec.showGirl);
        // The page count, and below it the item count, are asserted because the loops index both
        // results by one number.
        ASSERT_EQ(static_cast<size_t>(pages.PageCount()), spec.pages.size()) << text;
        for (size_t p = 0; p < spec.pages.size(); ++p) {
            const StoryPage& page = pages.Pages()[p];
            ASSERT_EQ(page.items.size(), spec.pages[p].items.size()) << text << " page " << p;
            EXPECT_EQ(page.pictures.size(), spec.pages[p].images.size()) << text << " page " << p;
            for (size_t i = 0; i < page.items.size(); ++i) {
                const PagedFileSpec::Item& want = spec.pages[p].items[i];
                const StoryItem& got = page.items[i];
                // The key is compared and not the text, so agreement here does not depend on what
                // the text table holds.
                EXPECT_EQ(got.key, want.key);
                EXPECT_EQ(got.rect, want.rect);
                EXPECT_EQ(got.revealTicks, want.revealTicks);
                EXPECT_EQ(got.holdTicks, want.holdTicks);
                // The pop-up's reader keeps the colour as a word and the story keeps it unpacked,
                // so the word is converted before the two are compared.
                EXPECT_EQ(got.colour, ColorOfWord(want.colour));
            }
        }
    }
}

} // namespace
