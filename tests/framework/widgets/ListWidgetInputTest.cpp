#include "tests/framework/widgets/ListWidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace KorvoTest;
using namespace KorvoTest::listtest;

// Apart from the helpers of the other test files built beside this one.
namespace listwidgetinputtest {

namespace {

using Calls = std::vector<std::string>;

const Color kRed(200, 0, 0);

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kNavy = 0xFF000080u;  // selection bar
constexpr uint32_t kGreen = 0xFF00C000u; // hilited text
constexpr uint32_t kBlack = 0xFF000000u; // new lines
constexpr uint32_t kLineRed = 0xFFC80000u;

using ListInputTest = ListFixture;
using ListScrollTest = ListFixture;
using ListDrawTest = ListFixture;

} // namespace

TEST_F(ListInputTest, HitTestTruncatesTheFractionalLineTowardZero)
{
    font.mHeight = 20;
    ListWidget* list = MakeList(1);
    Fill(list, {u"0", u"1", u"2", u"3", u"4"});

    struct Case {
        double position;
        int y;
        int line;
    };
    const Case cases[] = {
        {0, 2, 0},    // in the top margin: -0.1 truncates to 0
        {0, 23, 0},
        {0, 24, 1},
        {0, -15, 0},  // -0.95 still truncates to 0
        {0, -16, -1},
        {0, 103, 4},
        {0, 104, -1}, // below the last line
        {1.5, 4, 1},
        {1.5, 14, 2},
        {3.6, 24, 4},
        {3.6, 32, -1},
        {std::numeric_limits<double>::quiet_NaN(), 30, 0},
        {1e300, 4, -1},
        {-1e300, 4, -1},
    };
    for (const Case& c : cases) {
        list->mPosition = c.position;
        list->MouseMove(50, c.y);
        EXPECT_EQ(list->mHiliteIdx, c.line) << c.position << " " << c.y;
    }

    // An item height of its own replaces the font's.
    list->mPosition = 0;
    list->mItemHeight = 30;
    list->MouseMove(50, 34);
    EXPECT_EQ(list->mHiliteIdx, 1);
    list->mItemHeight = 0; // nothing to divide by: nothing is hit
    list->MouseMove(50, 34);
    EXPECT_EQ(list->mHiliteIdx, -1);

    ListWidget* noFont = Add<ListWidget>(0, 120, 100, 60, 2, nullptr, &log);
    noFont->mItemHeight = 16;
    noFont->AddLine(u"x", false);
    noFont->MouseMove(10, 10);
    EXPECT_EQ(noFont->mHiliteIdx, -1);
}

TEST_F(ListInputTest, HiliteFollowsThePointerAcrossTheChainAndSetsTheCursor)
{
    ListWidget* first = MakeList(1, 10, 10, 60, 88);
    ListWidget* second = MakeList(2, 70, 10, 60, 88);
    ListWidget* third = Add<ListWidget>(130, 10, 60, 88, 3, &font, nullptr);
    Chain({first, second, third});
    Fill(first, {u"a", u"b", u"c"});
    log.Take();

    const int line0 = 10 + 4 + 8;
    const int line1 = line0 + 16;
    manager.MousePosition(80, line1);
    EXPECT_EQ(log.Take(), (Calls{"hilite 1 -1 1", "hilite 2 -1 1"}));
    for (ListWidget* list : {first, second, third})
        EXPECT_EQ(list->mHiliteIdx, 1);
    EXPECT_EQ(app.GetCursor(), CURSOR_HAND);

    // The same line again: no report and no cursor change.
    app.SetCursor(CURSOR_POINTER);
    manager.MousePosition(90, line1 + 5);
    EXPECT_EQ(log.Take(), Calls{});
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);

    manager.MousePosition(80, line0);
    EXPECT_EQ(log.Take(), (Calls{"hilite 1 1 0", "hilite 2 1 0"}));
    EXPECT_EQ(app.GetCursor(), CURSOR_HAND);

    // Below the last line, inside the list.
    manager.MousePosition(80, 90);
    EXPECT_EQ(log.Take(), (Calls{"hilite 1 0 -1", "hilite 2 0 -1"}));
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);

    second->mHandCursor = false;
    manager.MousePosition(80, line0);
    EXPECT_EQ(log.Take(), (Calls{"hilite 1 -1 0", "hilite 2 -1 0"}));
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);

    // Onto the next column: leaving clears every column, the move there
    // hilites them again.
    manager.MousePosition(140, line1);
    EXPECT_EQ(log.Take(), (Calls{"hilite 1 0 -1", "hilite 2 0 -1", "hilite 1 -1 1", "hilite 2 -1 1"}));
    EXPECT_EQ(first->mHiliteIdx, 1);
    EXPECT_EQ(app.GetCursor(), CURSOR_HAND);

    // Off every list.
    manager.MousePosition(195, 150);
    EXPECT_EQ(log.Take(), (Calls{"hilite 1 1 -1", "hilite 2 1 -1"}));
    for (ListWidget* list : {first, second, third})
        EXPECT_EQ(list->mHiliteIdx, -1);
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);
}

TEST_F(ListInputTest, APressReportsTheHilitedLineAndLeavesTheSelectionToTheListener)
{
    ListWidget* list = MakeList(4);
    Fill(list, {u"a", u"b", u"c"});
    const int y = 10 + 4 + 16 + 3;

    struct Case {
        int signedCount;
        std::string call;
    };
    const Case cases[] = {
        {1, "clicked 4 1 1"},
        {2, "clicked 4 1 2"},
        {-1, "clicked 4 1 1"},
        {-2, "clicked 4 1 2"},
        {3, "clicked 4 1 1"}, // middle button
    };
    for (const Case& c : cases) {
        manager.MousePosition(30, y);
        log.Take();
        manager.MouseDown(30, y, c.signedCount);
        manager.MouseUp(30, y, c.signedCount);
        EXPECT_EQ(log.Take(), Calls{c.call}) << c.signedCount;
    }
    EXPECT_EQ(list->mSelectIdx, -1);
    EXPECT_EQ(list->mLastClickX, 0); // no click point of its own
    EXPECT_EQ(list->mLastClickY, 0);

    // Over the empty part of the list nothing is hilited, so nothing is
    // reported.
    manager.MousePosition(30, 90);
    log.Take();
    manager.MouseDown(30, 90, 1);
    manager.MouseUp(30, 90, 1);
    EXPECT_EQ(log.Take(), Calls{});
}

TEST_F(ListScrollTest, WheelStepsFiveLinesWhateverTheTurn)
{
    ListWidget* first = MakeList(1); // 5 lines a page
    ListWidget* second = MakeList(2, 110, 10, 60, 88);
    Chain({first, second});
    ScrollbarWidget* bar = AttachBar(first);
    for (int i = 0; i < 20; ++i)
        first->AddLine(std::u16string(1, char16_t(u'a' + i)), false);
    ASSERT_EQ(bar->mMaxValue, 20);
    ASSERT_EQ(bar->mPageSize, 5);

    struct Case {
        double value;
        int delta;
        double after;
    };
    const Case cases[] = {
        {10, 120, 5}, {10, 1, 5}, {10, -120, 15}, {10, -1, 15}, {10, 0, 10},
        {3, 120, 0},  // clamped at the top
        {13, -360, 15}, // and at the bottom
    };
    for (const Case& c : cases) {
        bar->SetValue(c.value);
        first->MouseWheel(c.delta);
        EXPECT_EQ(bar->mValue, c.after) << c.value << " " << c.delta;
        EXPECT_EQ(first->mPosition, c.after);
        EXPECT_EQ(second->mPosition, c.after);
    }

    // From the manager, to the list holding the focus.
    bar->SetValue(10);
    manager.SetFocus(first);
    manager.MouseWheel(-120);
    EXPECT_EQ(second->mPosition, 15);

    ListWidget* barless = MakeList(3);
    Fill(barless, {u"a", u"b"});
    barless->MouseWheel(120);
    EXPECT_EQ(barless->mPosition, 0);
}

TEST_F(ListScrollTest, TheScrollBarMovesEveryColumn)
{
    ListWidget* first = MakeList(1, 10, 10, 60, 88);
    ListWidget* second = MakeList(2, 70, 10, 40, 88);
    Chain({first, second});
    ScrollbarWidget* bar = AttachBar(first);
    bar->ResizeScrollbar(110, 10, 16, 88);
    // The bar reports to the root, which passes the position down.
    for (int i = 0; i < 12; ++i)
        first->AddLine(u"line", false);
    EXPECT_EQ(bar->mMaxValue, 12);

    // The down arrow sits at the bar's bottom (bar at x 110, y 10, 88 high).
    Click(117, 10 + 88 - 8);
    EXPECT_EQ(first->mPosition, 1);
    EXPECT_EQ(second->mPosition, 1);

    // A press on the track below the thumb pages by the list's page size.
    Click(117, 10 + 88 - 20);
    EXPECT_EQ(first->mPosition, 6);
    EXPECT_EQ(second->mPosition, 6);

    bar->SetValue(100); // clamped to the last page
    EXPECT_EQ(first->mPosition, 7);
    EXPECT_EQ(second->mPosition, 7);

    // A smaller list has a larger page; the bar takes it.
    first->Resize(10, 10, 60, 40);
    EXPECT_DOUBLE_EQ(bar->mPageSize, 2.0);
}

TEST_F(ListScrollTest, MovingTheListKeepsItsBarAndNextColumnJustInFront)
{
    ListWidget* first = MakeList(1);
    Widget* other = Add<Widget>(0, 0, 5, 5);
    ListWidget* second = MakeList(2, 110, 10, 60, 88);
    Chain({first, second});
    ScrollbarWidget* bar = AttachBar(first);
    ASSERT_EQ(manager.mWidgets, (WidgetList{first, other, second, bar}));

    manager.BringToFront(first);
    EXPECT_EQ(manager.mWidgets, (WidgetList{other, first, bar, second}));

    manager.BringToBack(first);
    EXPECT_EQ(manager.mWidgets, (WidgetList{first, bar, second, other}));
}

TEST_F(ListDrawTest, BarsAndTextTakeTheirColoursFromTheTable)
{
    // Line 1 of a list at (10, 10): its text fills x 14..25, y 30..45 on the
    // screen; x 70 on that row shows the bar or the background.
    const int textX = 16, barX = 70, rowY = 38;

    struct Case {
        const char* name;
        bool selected, hilited, hiliteBar, fiveColors;
        uint32_t bar, text;
    };
    const Case cases[] = {
        {"plain", false, false, false, false, kWhite, kLineRed},
        {"selected", true, false, false, false, kNavy, kWhite},
        {"hilited", false, true, false, false, kWhite, kGreen},
        {"hilited with bar", false, true, true, false, kNavy, kGreen},
        {"selected and hilited", true, true, false, false, kNavy, kGreen},
        {"selected, five colours", true, false, false, true, kNavy, kLineRed},
    };
    for (const Case& c : cases) {
        manager.RemoveAllWidgets();
        ListWidget* list = MakeList(1);
        Fill(list, {u"aa", u"bb", u"cc"});
        list->SetLineColor(1, kRed);
        list->SetColor(ListWidget::COLOR_OUTLINE, Color(10, 20, 30));
        if (c.fiveColors) {
            const int rows[5][3] = {{255, 255, 255}, {255, 255, 255}, {0, 0, 0}, {0, 192, 0}, {0, 0, 128}};
            list->SetColors(rows, 5);
        }
        list->SetSelect(c.selected ? 1 : -1);
        list->mHiliteIdx = c.hilited ? 1 : -1;
        list->mHiliteBar = c.hiliteBar;

        Redraw();
        EXPECT_EQ(At(barX, rowY), c.bar) << c.name;
        EXPECT_EQ(At(textX, rowY), c.text) << c.name;
        EXPECT_EQ(At(textX, 20), kBlack) << c.name;  // line 0 in colour 2
        EXPECT_EQ(At(barX, 20), kWhite) << c.name;   // background, colour 0
        EXPECT_EQ(At(textX, 60), kBlack) << c.name;  // line 2
        if (c.fiveColors)
            EXPECT_EQ(At(10, 10), 0xFFFFFFFFu);
        else
            EXPECT_EQ(At(10, 10), 0xFF0A141Eu) << c.name; // the frame, colour 1
        EXPECT_EQ(At(109, 97), At(10, 10));
        EXPECT_EQ(At(110, 50), kScreen); // nothing outside the list
    }

    manager.RemoveAllWidgets();
    ListWidget* list = MakeList(1);
    list->mDrawOutline = false;
    Redraw();
    EXPECT_EQ(At(10, 10), kWhite);
}

TEST_F(ListDrawTest, LinesArePlacedByPositionJustificationAndItemHeight)
{
    std::vector<BlockFont::Drawn> drawn;
    font.mLog = &drawn;
    ListWidget* list = MakeList(1); // 100 x 88 at (10, 10): a page of 5 lines
    for (int i = 0; i < 10; ++i)
        list->AddLine(std::u16string(size_t(i % 3 + 1), char16_t(u'0' + i)), false);

    // From line 1 (1.5 truncated) to 1 + 5 + 1; line 1 starts half a line
    // above the top and is cut by the margin.
    list->mPosition = 1.5;
    Redraw();
    ASSERT_EQ(drawn.size(), 7u);
    for (size_t k = 0; k < drawn.size(); ++k) {
        const int line = int(k) + 1;
        EXPECT_EQ(drawn[k].text, list->mLines[size_t(line)]);
        EXPECT_EQ(drawn[k].x, 14);
        EXPECT_EQ(drawn[k].y, 10 + int(std::trunc((line - 1.5) * 16)) + 4 + 12);
    }
    EXPECT_EQ(At(16, 13), kWhite); // the part of line 1 in the margin is cut
    EXPECT_EQ(At(16, 14), kBlack);

    // The last page stops at the last line.
    list->mPosition = 8;
    drawn.clear();
    Redraw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn.back().text, u"9");

    struct Case {
        int justify;
        int x;
    };
    const Case justifications[] = {{0, 14}, {1, 10 + (100 - 18) / 2}, {2, 10 + 100 - 18 - 4}};
    list->mPosition = 2; // line 2 is "222", 18 wide
    for (const Case& c : justifications) {
        list->mJustify = c.justify;
        drawn.clear();
        Redraw();
        ASSERT_FALSE(drawn.empty());
        EXPECT_EQ(drawn[0].x, c.x) << c.justify;
    }

    // A taller item moves its text down by half the difference.
    list->mJustify = 0;
    list->mPosition = 0;
    list->mItemHeight = 24;
    drawn.clear();
    Redraw();
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].y, 10 + 24 + 4 + 4 + 12);
}

TEST_F(ListDrawTest, WildPositionsDrawOnlyLinesThatExist)
{
    std::vector<BlockFont::Drawn> drawn;
    font.mLog = &drawn;
    ListWidget* list = MakeList(1);
    Fill(list, {u"a", u"b", u"c"});

    struct Case {
        double position;
        size_t lines;
    };
    const Case cases[] = {
        {-3, 3},
        {-100, 0},
        {1e300, 0},
        {-1e300, 0},
        {std::numeric_limits<double>::quiet_NaN(), 3},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& c : cases) {
        list->mPosition = c.position;
        drawn.clear();
        Redraw();
        EXPECT_EQ(drawn.size(), c.lines) << c.position;
    }

    list->mPosition = 0;
    list->mPageSize = std::numeric_limits<double>::infinity();
    drawn.clear();
    Redraw();
    EXPECT_EQ(drawn.size(), 3u);

    ListWidget* noFont = Add<ListWidget>(120, 120, 50, 50, 2, nullptr, nullptr);
    noFont->AddLine(u"x", false);
    Redraw();
    EXPECT_EQ(At(130, 140), kWhite); // background and frame only
}

} // namespace listwidgetinputtest
