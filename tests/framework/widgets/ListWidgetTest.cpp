/*
 * These tests pin down how a list keeps its lines and how linked lists act as the columns of one
 * table. Most of them build lists through the fixture, join them with Chain, change one column and
 * then read the fields of the others, since a change to the line count, order, colour or selection
 * has to reach the whole chain. A column that receives a line added elsewhere shows "-" until
 * SetLine gives it its own text. Where a scroll bar is attached, the tests also check that it is
 * told the line count and page size. Calls to the listener are collected in the fixture's log,
 * which is emptied before the step under test.
 */
#include "tests/framework/widgets/ListWidgetTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace listwidgettest {

using namespace KorvoTest;
using namespace KorvoTest::listtest;

namespace {

// Both differ from the black that an untouched list gives its lines, so a recoloured line can be
// told apart.
const Color kRed(200, 0, 0);
const Color kBlue(0, 0, 200);

using ListLinesTest = ListFixture;

} // namespace

// The sorted insert scans from the front and stops at the first line greater than the new text, so
// equal lines keep their order of arrival. The row with unsorted lines fixes this: for "b" in
// {"c", "a"} the scan stops at "c" and gives 0, where a binary search could end up elsewhere.
TEST_F(ListLinesTest, SortedInsertGoesBeforeTheFirstGreaterLineByUnsignedCodeUnits)
{
    struct Case {
        Lines existing;
        std::u16string text;
        int index;
    };
    const Case cases[] = {
        {{u"a", u"c"}, u"b", 1},
        {{u"a", u"c"}, u"B", 0},           // upper case before lower case
        {{u"a", u"c"}, u"c", 2},           // after the equal line
        {{u"a", u"a", u"c"}, u"a", 2},     // after every equal line
        {{u"a", u"c"}, u"ab", 1},          // a text sorts after its own start
        {{u"ab", u"c"}, u"a", 0},          // and its start before it
        {{u"a", u"c"}, u"", 0},
        {{u"a", u"c"}, u"\u00e9", 2},      // above ASCII
        {{u"a", u"\u00e9"}, u"\uff21", 2}, // top half of 16 bits sorts last, not as negative
        {{u"c", u"a"}, u"b", 0},           // unsorted lines: first greater one wins
        {{}, u"x", 0},
    };
    for (const Case& c : cases) {
        // A list outside the manager and without a listener must still take lines. It is built
        // anew for each case so that no lines carry over.
        ListWidget list(1, &font, nullptr);
        Fill(&list, c.existing);
        EXPECT_EQ(list.AddLine(c.text, true), c.index) << int(c.text.empty() ? 0 : c.text[0]);
        EXPECT_EQ(list.GetStringAt(c.index), c.text);
        EXPECT_EQ(list.GetLineCount(), int(c.existing.size()) + 1);
    }

    ListWidget list(1, &font, nullptr);
    Fill(&list, {u"c", u"b"});
    EXPECT_EQ(list.AddLine(u"a", false), 2); // unsorted: always at the end
    EXPECT_EQ(list.mLines, (Lines{u"c", u"b", u"a"}));
}

// Row n must mean the same entry in every column, so an insert on one list puts a placeholder at
// the same index in the others, above and below it in the chain.
TEST_F(ListLinesTest, ChainedColumnsStayAlignedWithPlaceholders)
{
    ListWidget* first = MakeList(1);
    ListWidget* second = MakeList(2);
    ListWidget* third = MakeList(3);
    Chain({first, second, third});
    second->SetColor(ListWidget::COLOR_TEXT, kRed);

    // Each step: the list it runs on, the text, sorted, the index it reports,
    // then every column afterwards.
    struct Step {
        ListWidget* list;
        std::u16string text;
        bool sorted;
        int index;
        Lines first, second, third;
    };
    // The steps build on each other. In the third, "b" sorts before "m" in the second list and
    // goes to index 0, which pushes "k" in the first list from row 1 to row 2. In the last, only
    // the third list's own lines are compared: "z" is greater than its three "-" lines, so it
    // lands at 3.
    const Step steps[] = {
        {second, u"m", false, 0, {u"-"}, {u"m"}, {u"-"}},
        {first, u"k", false, 1, {u"-", u"k"}, {u"m", u"-"}, {u"-", u"-"}},
        {second, u"b", true, 0, {u"-", u"-", u"k"}, {u"b", u"m", u"-"}, {u"-", u"-", u"-"}},
        {third, u"z", true, 3, {u"-", u"-", u"k", u"-"}, {u"b", u"m", u"-", u"-"}, {u"-", u"-", u"-", u"z"}},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(s.list->AddLine(s.text, s.sorted), s.index);
        EXPECT_EQ(first->mLines, s.first);
        EXPECT_EQ(second->mLines, s.second);
        EXPECT_EQ(third->mLines, s.third);
    }

    // A line takes the text colour of the list it was added on, in every
    // column: the first line came from the second list (red).
    for (ListWidget* list : {first, second, third}) {
        // Row 1 is "m", the first line added, moved down by the later insert of "b". Row 2 is "k",
        // added on the first list, whose text colour is still black. Colours therefore have to be
        // inserted at the same index as the lines.
        ASSERT_EQ(list->mLineColors.size(), 4u);
        EXPECT_EQ(list->mLineColors[1], kRed);
        EXPECT_EQ(list->mLineColors[2], Color(0, 0, 0));
    }
}

TEST_F(ListLinesTest, LineColoursChangeInEveryColumnAndOnlyForKnownLines)
{
    ListWidget* first = MakeList(1);
    ListWidget* second = MakeList(2);
    Chain({first, second});
    Fill(second, {u"x", u"y"});

    // The text is looked up in the list the call is made on, where "y" is row 1; the parent holds
    // only "-" there and is coloured by row number. The next call goes the other way, from parent
    // to child.
    second->SetColorByText(u"y", kBlue);
    EXPECT_EQ(first->mLineColors[1], kBlue);
    EXPECT_EQ(second->mLineColors[1], kBlue);

    first->SetLineColor(0, kRed);
    EXPECT_EQ(second->mLineColors[0], kRed);

    // One snapshot serves for both lists because their colours are equal row by row. With two
    // lines, 2 is the first index past the end.
    const std::vector<Color> before = second->mLineColors;
    second->SetColorByText(u"nope", Color(1, 2, 3));
    for (int line : {-1, 2, INT_MAX})
        first->SetLineColor(line, Color(1, 2, 3));
    EXPECT_EQ(first->mLineColors, before);
    EXPECT_EQ(second->mLineColors, before);
}

TEST_F(ListLinesTest, LineLookupAndReplacementStayInsideTheList)
{
    ListWidget* first = MakeList(1);
    ListWidget* second = MakeList(2);
    Chain({first, second});
    Fill(first, {u"a", u"b", u"b"});

    // With "b" at rows 1 and 2 the lookup gives the first match, and it is case-sensitive. A
    // placeholder is found like ordinary text.
    EXPECT_EQ(first->GetLineIdx(u"b"), 1);
    EXPECT_EQ(first->GetLineIdx(u"B"), -1);
    EXPECT_EQ(second->GetLineIdx(u"-"), 0);

    // Unlike adding, removing or colouring, replacing a text stays in one column, which is how a
    // placeholder gets its real content.
    second->SetLine(1, u"two");
    EXPECT_EQ(second->mLines, (Lines{u"-", u"two", u"-"}));
    EXPECT_EQ(first->mLines, (Lines{u"a", u"b", u"b"})); // only that list

    for (int line : {-1, 3, INT_MAX, INT_MIN}) {
        EXPECT_EQ(first->GetStringAt(line), u"") << line;
        first->SetLine(line, u"zz");
        EXPECT_EQ(first->mLines, (Lines{u"a", u"b", u"b"})) << line;
    }
}

// A row's sort key is its text, padded on the left with zeros to mSortKeyWidth, joined with the
// key of the child list. mChildFirst puts the child's part in front. A width no larger than the
// text, or a negative one, adds nothing.
TEST_F(ListLinesTest, SortKeysPadAndCombineColumns)
{
    ListWidget* first = MakeList(1);
    ListWidget* second = MakeList(2);
    Chain({first, second});
    first->AddLine(u"7", false);
    // Replaces the "-" that AddLine left in the second column; otherwise the keys would end in
    // "-".
    second->SetLine(0, u"b");

    struct Case {
        int width;
        bool childFirst;
        std::u16string firstKey;
    };
    const Case cases[] = {
        {0, false, u"7b"},
        {3, false, u"007b"},
        {3, true, u"b007"},
        {1, false, u"7b"},
        {-4, false, u"7b"},
    };
    for (const Case& c : cases) {
        first->mSortKeyWidth = c.width;
        first->mChildFirst = c.childFirst;
        EXPECT_EQ(first->GetSortKey(0), c.firstKey) << c.width;
    }
    EXPECT_EQ(second->GetSortKey(0), u"b"); // keys combine downward only
    first->mSortKeyWidth = 2;
    EXPECT_EQ(first->GetSortKey(5), u"00"); // past the end: an empty line
}

TEST_F(ListLinesTest, SortOrdersByKeysWithPaddingForNumbers)
{
    struct Case {
        int width;
        bool ascending;
        Lines sorted;
    };
    // Keys compare as text. With width 3 they are "009", "010" and "100", which gives numeric
    // order; with width 0, "100" comes before "9" because only the first differing character
    // counts.
    const Case cases[] = {
        {3, true, {u"9", u"10", u"100"}},
        {0, true, {u"10", u"100", u"9"}},
        {3, false, {u"100", u"10", u"9"}},
        {0, false, {u"9", u"100", u"10"}},
    };
    for (const Case& c : cases) {
        ListWidget list(1, &font, nullptr);
        Fill(&list, {u"100", u"9", u"10"});
        list.mSortKeyWidth = c.width;
        list.Sort(c.ascending);
        EXPECT_EQ(list.mLines, c.sorted) << c.width << " " << c.ascending;
    }
}

// Whichever column is sorted, whole rows move together with their colours. Descending order is not
// the ascending result reversed: that would give dan, cat, ann, eve, bob, while ann must stay
// before cat and bob before eve.
TEST_F(ListLinesTest, SortIsStableAndMovesEveryColumnAndColour)
{
    ListWidget* names = MakeList(1);
    ListWidget* scores = MakeList(2);
    Chain({names, scores});
    const Lines nameLines = {u"ann", u"bob", u"cat", u"dan", u"eve"};
    const Lines scoreLines = {u"2", u"1", u"2", u"3", u"1"};
    for (size_t i = 0; i < nameLines.size(); ++i) {
        names->AddLine(nameLines[i], false);
        scores->SetLine(int(i), scoreLines[i]);
    }
    names->SetLineColor(3, kRed); // dan
    names->SetSelect(1);
    names->mHiliteIdx = 2;
    names->mPosition = 1.5;

    // Sorted on the score column alone: equal scores keep the names' order
    // in both directions.
    scores->Sort(true);
    EXPECT_EQ(names->mLines, (Lines{u"bob", u"eve", u"ann", u"cat", u"dan"}));
    EXPECT_EQ(scores->mLines, (Lines{u"1", u"1", u"2", u"2", u"3"}));
    EXPECT_EQ(names->mLineColors[4], kRed);
    EXPECT_EQ(scores->mLineColors[4], kRed);

    scores->Sort(false);
    EXPECT_EQ(names->mLines, (Lines{u"dan", u"ann", u"cat", u"bob", u"eve"}));
    EXPECT_EQ(names->mLineColors[0], kRed);

    // From the root, the names lead and the scores break ties.
    names->Sort(true);
    EXPECT_EQ(names->mLines, nameLines);
    EXPECT_EQ(scores->mLines, scoreLines);

    // The hilite, selection and position are numbers, not lines.
    EXPECT_EQ(names->mSelectIdx, 1);
    EXPECT_EQ(names->mHiliteIdx, 2);
    EXPECT_EQ(names->mPosition, 1.5);
}

// After a removal the selection is clamped to the new last line, while a hilite past the end
// becomes -1. Removing row 2 of 3 with both at 2 leaves the selection at 1 and the hilite at -1.
// An index that still fits is kept, even though it may now name another line.
TEST_F(ListLinesTest, RemovingALineKeepsIndicesInsideTheList)
{
    struct Case {
        int remove;
        int select, hilite;                // before
        Lines left;
        int selectAfter, hiliteAfter;
    };
    const Case cases[] = {
        {0, 1, 1, {u"b", u"c"}, 1, 1},      // numbers kept: now the next line
        {1, 0, 0, {u"a", u"c"}, 0, 0},
        {2, 2, 2, {u"a", u"b"}, 1, -1},     // past the end: clamped, unhilited
        {2, 1, -1, {u"a", u"b"}, 1, -1},
        {-1, 2, 2, {u"a", u"b", u"c"}, 2, 2}, // nothing removed
        {3, 2, 2, {u"a", u"b", u"c"}, 2, 2},
        {INT_MIN, -1, -1, {u"a", u"b", u"c"}, -1, -1},
    };
    for (const Case& c : cases) {
        ListWidget* first = MakeList(1);
        ListWidget* second = MakeList(2);
        Chain({first, second});
        ScrollbarWidget* bar = AttachBar(first);
        Fill(first, {u"a", u"b", u"c"});
        first->SetSelect(c.select);
        // SetSelect reaches the whole chain by itself, but the hilite is written straight into the
        // field and so has to be set on each list.
        for (ListWidget* list : {first, second})
            list->mHiliteIdx = c.hilite;
        // Writing the field directly skips the bar's own clamping and reporting. A real count
        // can't be -7, so the value only goes away if RemoveLine sets the maximum.
        bar->mMaxValue = -7; // shows whether the bar heard the count

        first->RemoveLine(c.remove);
        EXPECT_EQ(first->mLines, c.left) << c.remove;
        EXPECT_EQ(second->GetLineCount(), int(c.left.size()));
        EXPECT_EQ(second->mLineColors.size(), c.left.size());
        EXPECT_EQ(bar->mMaxValue, double(c.left.size())); // also when nothing went
        for (ListWidget* list : {first, second}) {
            EXPECT_EQ(list->mSelectIdx, c.selectAfter) << c.remove;
            EXPECT_EQ(list->mHiliteIdx, c.hiliteAfter) << c.remove;
        }
    }

    // The last line gone: nothing left to select.
    ListWidget* list = MakeList(3);
    list->AddLine(u"only", false);
    list->SetSelect(0);
    list->mHiliteIdx = 0;
    list->RemoveLine(0);
    EXPECT_EQ(list->mSelectIdx, -1);
    EXPECT_EQ(list->mHiliteIdx, -1);
}

// The pointer does not move between the removal and the click, so no mouse move refreshes the
// hilite. RemoveLine itself has to drop index 2, or the click would report a line that is gone.
TEST_F(ListLinesTest, AClickAfterTheHilitedLastLineWentReportsNoMissingLine)
{
    ListWidget* list = MakeList(4);
    Fill(list, {u"a", u"b", u"c"});
    // The list starts at y 10; 4 is the inset above the first line, two lines of 16 follow, and 3
    // more lands inside the third.
    manager.MousePosition(20, 10 + 4 + 2 * 16 + 3); // over "c"
    ASSERT_EQ(list->mHiliteIdx, 2);
    log.Take();

    list->RemoveLine(2);
    manager.MouseDown(20, 10 + 4 + 2 * 16 + 3, 1);
    manager.MouseUp(20, 10 + 4 + 2 * 16 + 3, 1);
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

TEST_F(ListLinesTest, RemoveAllEmptiesTheChainAndScrollsBackToTheTop)
{
    ListWidget* first = MakeList(1, 10, 10, 100, 40); // page of 2 lines
    ListWidget* second = MakeList(2, 110, 10, 100, 40);
    Chain({first, second});
    ScrollbarWidget* bar = AttachBar(first);
    Fill(first, {u"a", u"b", u"c", u"d"});
    // The bar was attached while the list was empty, so this works only because AddLine passes on
    // the count. With 4 lines and a page of (40 - 8) / 16 = 2, the highest value is 2, and the
    // position reaches the second list through the first.
    bar->SetValue(2);
    first->SetSelect(3);
    second->mHiliteIdx = 1;
    ASSERT_EQ(second->mPosition, 2);

    first->RemoveAll();
    for (ListWidget* list : {first, second}) {
        EXPECT_TRUE(list->mLines.empty());
        EXPECT_TRUE(list->mLineColors.empty());
        EXPECT_EQ(list->mSelectIdx, -1);
        EXPECT_EQ(list->mHiliteIdx, -1);
        EXPECT_EQ(list->mPosition, 0); // through the bar's clamp
    }
    EXPECT_EQ(bar->mMaxValue, 0);
}

// The page size is (height - 8) / line height and never below 1: a height of 29 with lines of 20
// gives 21 / 20 = 1.05. The optimal height is line count times line height plus 8, the optimal
// width the widest line plus 16.
TEST_F(ListLinesTest, PageSizeAndOptimalSizeFollowTheLineHeight)
{
    struct Case {
        int fontHeight;
        int itemHeight; // 0: the constructor's choice
        int height;
        double pageSize;
    };
    const Case cases[] = {
        {20, 0, 100, 4.6},
        {20, 0, 20, 1.0},
        {20, 0, 28, 1.0},   // not above line height + 8
        {20, 0, 29, 1.05},
        {20, -1, 100, 4.6}, // -1: the font's height, asked each time
        {16, 23, 100, 4.0},
        {20, 0, 0, 1.0},
        {0, -1, 100, 1.0},  // no line height: never a division by 0
    };
    for (const Case& c : cases) {
        // The font height has to be set before the list is made, because the constructor copies it
        // into mItemHeight. The item height and the bar must in turn be in place before Resize,
        // which works out the page size and passes it to the bar.
        font.mHeight = c.fontHeight;
        ListWidget* list = MakeList(1, 0, 0, 0, 0);
        if (c.itemHeight != 0)
            list->mItemHeight = c.itemHeight;
        ScrollbarWidget* bar = AttachBar(list);
        list->Resize(0, 0, 80, c.height);
        EXPECT_DOUBLE_EQ(list->mPageSize, c.pageSize) << c.fontHeight << " " << c.itemHeight << " " << c.height;
        EXPECT_DOUBLE_EQ(bar->mPageSize, c.pageSize);
    }

    // The last case left the font at height 0.
    font.mHeight = 20;
    ListWidget list(1, &font, nullptr);
    EXPECT_EQ(list.mItemHeight, 20);
    EXPECT_EQ(list.GetOptimalWidth(), 16);
    Fill(&list, {u"a", u"abcd", u"ab", u"", u"x"});
    EXPECT_EQ(list.GetOptimalHeight(), 108);
    EXPECT_EQ(list.GetOptimalWidth(), 4 * 6 + 16);

    // Without a font there is nothing to measure, so only the fixed margins of 16 and 8 remain,
    // whatever the lines hold.
    ListWidget noFont(2, nullptr, nullptr);
    EXPECT_EQ(noFont.mItemHeight, -1);
    Fill(&noFont, {u"abc"});
    EXPECT_EQ(noFont.GetOptimalWidth(), 16);
    EXPECT_EQ(noFont.GetOptimalHeight(), 8);
}

TEST_F(ListLinesTest, SelectionSpansTheChainWithoutRangeCheckOrReport)
{
    ListWidget* first = MakeList(1);
    ListWidget* second = MakeList(2);
    ListWidget* third = MakeList(3);
    Chain({first, second, third});
    Fill(first, {u"a", u"b"});
    log.Take();

    // With two lines, 7 is out of range and is still stored as given; a caller has to check the
    // range itself.
    for (int line : {1, 7, -1}) {
        third->SetSelect(line);
        for (ListWidget* list : {first, second, third})
            EXPECT_EQ(list->mSelectIdx, line);
    }
    EXPECT_EQ(log.Take(), std::vector<std::string>{});
}

// The links form a ring here, so a walk that only looked for a null link would not end. Adding
// still gives one line per column. Sort, ScrollPosition and BringToFront have no expectation of
// their own: it is enough that they return.
TEST_F(ListLinesTest, LinksThatLoopStillEndEveryWalk)
{
    ListWidget* first = MakeList(1);
    ListWidget* second = MakeList(2);
    Chain({first, second});
    second->mChildList = first;
    first->mParentList = second;

    EXPECT_EQ(first->AddLine(u"a", false), 0);
    EXPECT_EQ(first->mLines, (Lines{u"a"}));
    EXPECT_EQ(second->mLines, (Lines{u"-"}));
    // The key goes once round the ring and takes in the first list's text a second time before it
    // stops.
    EXPECT_EQ(first->GetSortKey(0), u"a-a");
    first->Sort(true);
    first->ScrollPosition(0, 0.0);
    manager.BringToFront(first);
    first->RemoveLine(0);
    EXPECT_TRUE(second->mLines.empty());
}

TEST_F(ListLinesTest, RemovalFromTheManagerReportsClosing)
{
    ListWidget* list = MakeList(6);
    log.Take();
    manager.RemoveWidget(list);
    EXPECT_EQ(log.Take(), std::vector<std::string>{"closed 6"});

    // This list lives on the stack, so it must leave the manager before the test body ends; the
    // fixture's destructor removes the remaining widgets only after that.
    ListWidget quiet(7, &font, nullptr);
    manager.AddWidget(&quiet);
    manager.RemoveWidget(&quiet); // no listener: nothing to tell
}

} // namespace listwidgettest
