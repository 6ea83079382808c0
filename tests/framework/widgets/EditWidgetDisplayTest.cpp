// The text field's drawing, blinking, scrolling, mouse selection, pointer
// shapes, system caret and dirty marking.
#include "tests/framework/widgets/EditWidgetTestSupport.h"
#include "tests/framework/widgets/ToolkitTestSupport.h"

#include "core/StringUtil.h"
#include "graphics/display/SysFont.h"
#include "platform/window/Caret.h"
#include "platform/fonts/SystemFont.h"

#include <gtest/gtest.h>

#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace editwidgetdisplaytest {

using namespace KorvoTest;
using namespace KorvoTest::edittest;

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kYellow = 0xFFFF00;

// The field is 100 x 24 and its font 16 high, so text and bar span rows 4 to
// 19; a character k of the visible text is drawn in columns 6 + 8k to 9 + 8k,
// and the bar shows in the gaps between.
class EditDrawTest : public EditFixture {
protected:
    EditDrawTest()
    {
        const int colors[5][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
        field->SetColors(colors, 5);
    }
    // The field drawn alone onto a black canvas of its size.
    Canvas& Draw()
    {
        canvas = std::make_unique<Canvas>(field->mWidth, field->mHeight);
        Graphics g(canvas.get());
        field->Draw(&g);
        return *canvas;
    }
    uint32_t At(int x, int y = 10) { return canvas->Rgb(x, y); }

    std::unique_ptr<Canvas> canvas;
};

TEST_F(EditDrawTest, CursorIsATwoPixelBarInTheShownPhaseOnly)
{
    Press(u"abc{Left}{Left}");
    ASSERT_TRUE(field->mShowingCursor);
    Draw();
    EXPECT_EQ(At(0, 0), kRed); // frame
    EXPECT_EQ(At(99, 23), kRed);
    EXPECT_EQ(At(3), kWhite); // background
    EXPECT_EQ(At(6), kGreen); // 'a'
    EXPECT_EQ(At(11), kWhite);
    EXPECT_EQ(At(12), kBlue); // the bar after 'a'
    EXPECT_EQ(At(13), kBlue);
    EXPECT_EQ(At(12, 3), kWhite); // the bar is the font's height, centred
    EXPECT_EQ(At(12, 4), kBlue);
    EXPECT_EQ(At(12, 19), kBlue);
    EXPECT_EQ(At(12, 20), kWhite);
    EXPECT_EQ(At(14), kGreen); // 'b'

    field->mShowingCursor = false;
    Draw();
    EXPECT_EQ(At(12), kWhite);
    EXPECT_EQ(At(13), kWhite);
    EXPECT_EQ(At(14), kGreen);
}

TEST_F(EditDrawTest, SelectionIsABarFromCursorToAnchorWithTextInTheBarColour)
{
    Press(u"abcd{Left}{+Left}{+Left}"); // cursor 1, anchor 3
    Draw();
    EXPECT_EQ(At(6), kGreen);
    EXPECT_EQ(At(12), kBlue);
    EXPECT_EQ(At(14), kYellow); // 'b'
    EXPECT_EQ(At(18), kBlue);
    EXPECT_EQ(At(22), kYellow); // 'c'
    EXPECT_EQ(At(27), kBlue);
    EXPECT_EQ(At(28), kWhite);
    EXPECT_EQ(At(30), kGreen); // 'd'

    // In the hidden phase the bar is two pixels narrower on the cursor side.
    field->mShowingCursor = false;
    Draw();
    EXPECT_EQ(At(12), kWhite);
    EXPECT_EQ(At(13), kWhite);
    EXPECT_EQ(At(14), kYellow);
    EXPECT_EQ(At(27), kBlue);
}

TEST_F(EditDrawTest, WithoutFocusNothingOfTheBarShowsUnlessAsked)
{
    Press(u"abcd{Left}{+Left}{+Left}");
    field->LostFocus();
    Draw();
    EXPECT_EQ(At(12), kWhite);
    EXPECT_EQ(At(14), kGreen);
    EXPECT_EQ(At(18), kWhite);

    field->mDrawSelOverride = true;
    Draw();
    EXPECT_EQ(At(14), kYellow);
    EXPECT_EQ(At(18), kBlue);
}

TEST_F(EditDrawTest, BarAndTextStayInsideTheInnerWidth)
{
    NewField(40);
    const int colors[5][3] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    field->SetColors(colors, 5);
    field->SetText(u"abcdefghij"); // all selected, the cursor far past the right edge
    Draw();
    EXPECT_EQ(At(3), kWhite);
    EXPECT_EQ(At(4), kBlue);
    EXPECT_EQ(At(6), kYellow);
    EXPECT_EQ(At(35), kBlue);
    EXPECT_EQ(At(36), kWhite);
    EXPECT_EQ(At(38), kWhite); // the fifth character is cut off
    EXPECT_EQ(At(39), kRed);
}

TEST_F(EditDrawTest, ScrolledTextStartsAtTheLeftPosition)
{
    Press(u"abcdef{Left}{Left}{Left}"); // cursor 3
    field->mLeftPos = 2;
    Draw();
    EXPECT_EQ(At(6), kGreen);  // 'c' first
    EXPECT_EQ(At(12), kBlue);  // the cursor after it
    EXPECT_EQ(At(30), kGreen); // 'f' last
    EXPECT_EQ(At(38), kWhite);

    // A left position its owner set past the text shows no text.
    field->mLeftPos = 50;
    Draw();
    EXPECT_EQ(At(6), kWhite);
    EXPECT_EQ(field->GetCharAt(30, 0), 0);
}

TEST_F(EditDrawTest, PasswordFieldDrawsItsCharacters)
{
    field->mPasswordChar = u'#'; // a character the cell font does not draw
    Press(u"abc");
    Draw();
    EXPECT_EQ(At(6), kWhite);
    EXPECT_EQ(NarrowString(field->GetDisplayString()), "###");
}

TEST(EditFonts, DefaultSystemFontIsMadeAtTheFirstDraw)
{
    TestApp app;
    EditWidget field(1, nullptr);
    field.Resize(0, 0, 60, 20);
    EXPECT_EQ(field.mFont, nullptr);
    Canvas canvas(60, 20);
    Graphics g(&canvas);
    field.Draw(&g);
    auto* sys = dynamic_cast<SysFont*>(field.mFont);
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(std::string(sys->mHFont->GetLogFont().faceName), "Arial Unicode MS");
    EXPECT_EQ(sys->mHFont->GetLogFont().charSet, ANSI_CHARSET);
    EXPECT_EQ(canvas.Rgb(30, 2), kWhite);
}

using EditTimingTest = EditFixture;

TEST_F(EditTimingTest, CursorBlinksEveryDelayPlusOneUpdatesWhileFocused)
{
    ASSERT_TRUE(field->mShowingCursor);
    field->mDirty = false;
    for (int i = 0; i < 40; ++i)
        field->Update();
    EXPECT_TRUE(field->mShowingCursor);
    EXPECT_FALSE(field->mDirty);
    field->Update();
    EXPECT_FALSE(field->mShowingCursor);
    EXPECT_TRUE(field->mDirty);
    for (int i = 0; i < 41; ++i)
        field->Update();
    EXPECT_TRUE(field->mShowingCursor);
    EXPECT_EQ(field->mUpdateCnt, 82);

    // A move of the cursor shows it at once and restarts the count.
    for (int i = 0; i < 41; ++i)
        field->Update();
    ASSERT_FALSE(field->mShowingCursor);
    Press(u"a");
    EXPECT_TRUE(field->mShowingCursor);
    EXPECT_EQ(field->mBlinkAcc, 0);

    field->LostFocus();
    EXPECT_FALSE(field->mShowingCursor);
    for (int i = 0; i < 100; ++i)
        field->Update();
    EXPECT_FALSE(field->mShowingCursor);
    field->mBlinkAcc = 17;
    field->GotFocus();
    EXPECT_TRUE(field->mShowingCursor);
    EXPECT_EQ(field->mBlinkAcc, 0);
}

TEST_F(EditTimingTest, ResizeScrollsTheCursorIntoView)
{
    Press(u"abcdefghij");
    EXPECT_EQ(field->mLeftPos, 0);
    field->Resize(10, 10, 40, 24);
    // 80 pixels before the cursor, 32 inside: seven characters go out of view.
    EXPECT_EQ(field->mLeftPos, 7);
}

using EditMouseTest = EditFixture;

TEST_F(EditMouseTest, CharAtFollowsTheMiddlesOfTheCharacters)
{
    Press(u"abcdef");
    const std::pair<int, int> unscrolled[] = {{-5, 0}, {8, 0}, {9, 1}, {16, 1}, {17, 2}, {24, 2}, {25, 3}, {999, 6}};
    for (const auto& [x, position] : unscrolled) {
        SCOPED_TRACE(x);
        EXPECT_EQ(field->GetCharAt(x, -100), position);
    }
    field->mLeftPos = 2;
    // Before the middle of the first visible character is the text's start.
    const std::pair<int, int> scrolled[] = {{2, 0}, {8, 0}, {9, 3}, {16, 3}, {17, 4}};
    for (const auto& [x, position] : scrolled) {
        SCOPED_TRACE(x);
        EXPECT_EQ(field->GetCharAt(x, 0), position);
    }
}

TEST_F(EditMouseTest, ClickInAScrolledFieldScrollsBackToTheCursor)
{
    NewField(40);
    field->SetText(std::u16string(30, u'a'));
    field->mLeftPos = 12;
    manager.MouseDown(12, 20, 1); // local x 2
    manager.MouseUp(12, 20, 1);
    EXPECT_EQ(field->mCursorPos, 0);
    EXPECT_EQ(field->mHilitePos, -1);
    EXPECT_EQ(field->mLeftPos, 0);
    EXPECT_EQ(field->mLastClickX, 2);
    EXPECT_EQ(field->mLastClickY, 10);
}

TEST_F(EditMouseTest, ClickTakesTheFocusAndDragSelects)
{
    EditWidget other(8, nullptr);
    other.Resize(10, 50, 100, 24);
    manager.AddWidget(&other);
    manager.SetFocus(&other);
    field->SetText(u"hello world");

    manager.MouseDown(23, 20, 1); // local x 13: after 'h'
    EXPECT_EQ(manager.mFocusWidget, field.get());
    EXPECT_EQ(field->mCursorPos, 1);
    EXPECT_EQ(field->mHilitePos, -1);
    manager.MousePosition(43, 20); // local x 33
    EXPECT_EQ(field->mCursorPos, 4);
    EXPECT_EQ(field->mHilitePos, 1);
    manager.MouseUp(43, 20, 1);
    EXPECT_EQ(field->mCursorPos, 4);
    EXPECT_EQ(field->mHilitePos, 1);

    // Dragged back to where it started, the release leaves no selection.
    manager.MouseDown(23, 20, 1);
    manager.MousePosition(43, 20);
    manager.MousePosition(23, 20);
    manager.MouseUp(23, 20, 1);
    EXPECT_EQ(field->mCursorPos, 1);
    EXPECT_EQ(field->mHilitePos, -1);
    manager.RemoveWidget(&other);
}

TEST_F(EditMouseTest, DoubleClickSelectsTheWordUnderTheRelease)
{
    field->SetText(u"hello world");
    // Local x 60 lies over 'o' of "world" (position 7).
    manager.MouseDown(70, 20, 1);
    manager.MouseUp(70, 20, 1);
    manager.MouseDown(70, 20, 2);
    EXPECT_EQ(field->mHilitePos, 6);
    EXPECT_EQ(field->mCursorPos, 11);
    manager.MouseUp(70, 20, 2);
    EXPECT_EQ(field->mHilitePos, 6);
    EXPECT_EQ(field->mCursorPos, 11);

    // Released over "hello" (local x 20, position 2), that word is selected.
    manager.MouseDown(70, 20, 2);
    manager.MousePosition(30, 20);
    manager.MouseUp(30, 20, 2);
    EXPECT_EQ(field->mHilitePos, 0);
    EXPECT_EQ(field->mCursorPos, 5);
    EXPECT_FALSE(field->mHadDoubleClick);

    // Past the end there is no word to select.
    manager.MouseDown(105, 20, 2);
    manager.MouseUp(105, 20, 2);
    EXPECT_EQ(field->mHilitePos, -1);
    EXPECT_EQ(field->mCursorPos, 11);
}

TEST_F(EditMouseTest, SelectWordTakesTheCharacterUnderTheCursorAlways)
{
    field->SetText(u"ab,_c\u0436d");
    const struct {
        int cursor;
        int anchor;
        int end;
    } cases[] = {{0, 0, 2}, {1, 0, 2}, {2, 0, 7}, {3, 3, 7}, {6, 3, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cursor);
        field->mCursorPos = c.cursor;
        field->mHilitePos = -1;
        field->SelectWord();
        EXPECT_EQ(field->mHilitePos, c.anchor);
        EXPECT_EQ(field->mCursorPos, c.end);
    }
}

TEST_F(EditMouseTest, PointerIsATextBeamOverTheField)
{
    manager.MousePosition(300, 300);
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);
    manager.MousePosition(20, 20);
    EXPECT_EQ(app.GetCursor(), CURSOR_TEXT);
    manager.MousePosition(300, 300);
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);
}

TEST_F(EditMouseTest, OnTabletsTheSystemCaretMarksTheFieldWhileItHasFocus)
{
    platform::DestroyCaret();
    Widget other;
    manager.AddWidget(&other);
    manager.SetFocus(&other);
    EXPECT_FALSE(platform::CurrentCaret().exists); // no tablet, no caret

    app.mTabletPC = true;
    app.mWidth = 640;
    app.mHeight = 480;
    field->Resize(0, 0, 200, 24);
    manager.SetFocus(field.get());
    platform::CaretState caret = platform::CurrentCaret();
    EXPECT_TRUE(caret.exists);
    EXPECT_EQ(caret.showCount, 1);
    EXPECT_EQ(caret.x, 10);
    EXPECT_EQ(caret.y, 10);

    // The updates keep it by the field, inside the screen's edges.
    field->Move(635, 475);
    field->Update();
    EXPECT_EQ(platform::CurrentCaret().x, 630);
    EXPECT_EQ(platform::CurrentCaret().y, 470);
    field->Move(50, 60);
    field->Update();
    EXPECT_EQ(platform::CurrentCaret().x, 50);
    EXPECT_EQ(platform::CurrentCaret().y, 60);

    manager.SetFocus(&other);
    EXPECT_FALSE(platform::CurrentCaret().exists);
    manager.RemoveWidget(&other);
}

TEST_F(EditMouseTest, TranslucentBackgroundRedrawsWhatLiesBeneath)
{
    Widget under;
    under.Resize(0, 0, 200, 200);
    manager.RemoveWidget(field.get());
    manager.AddWidget(&under);
    manager.AddWidget(field.get());

    under.mDirty = false;
    field->mDirty = false;
    field->MarkDirty();
    EXPECT_TRUE(field->mDirty);
    EXPECT_FALSE(under.mDirty);

    field->SetColor(0, Color(255, 255, 255, 128));
    under.mDirty = false;
    field->mDirty = false;
    field->MarkDirty();
    EXPECT_TRUE(field->mDirty);
    EXPECT_TRUE(under.mDirty);
    manager.RemoveWidget(&under);
}

} // namespace

} // namespace editwidgetdisplaytest
