// The dialog: footer buttons by mode, their layout, the preferred height, the
// two ways of drawing the box, the colour table, the attachment of the
// buttons, footer reports and dragging.

#include "tests/framework/widgets/ToolkitTestSupport.h"

#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "graphics/display/SysFont.h"
#include "platform/fonts/SystemFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace KorvoTest {
namespace {

// Keeps the class-wide colour table as it was before the test.
class SavedDialogColors {
public:
    // Copies the table as one flat run of 21 ints, so the count here, in the destructor and in
    // mSaved must change together with the table's size.
    SavedDialogColors() { std::copy(&Dialog::sDialogColors[0][0], &Dialog::sDialogColors[0][0] + 21, mSaved); }
    // Runs even when an assertion ends a test early, so a failed test can't pass changed colours
    // on to the next one.
    ~SavedDialogColors() { std::copy(mSaved, mSaved + 21, &Dialog::sDialogColors[0][0]); }

private:
    int mSaved[21];
};

// Dialogs made here are locals of a test and die before the fixture, so the raw listener pointer
// they hold stays valid. A widget still in the manager at the end of a test would leave a dangling
// pointer there, hence the RemoveWidget calls that close the tests.
class DialogScene : public ::testing::Test {
protected:
    // The drag tests take their far bounds from this 640 x 480 area, for example 640 - 200 + 8 for
    // a dialog 200 wide.
    DialogScene() { manager->Resize(Rect(0, 0, 640, 480), Rect(0, 0, 640, 480)); }

    // Gives the dialog the id 5, which shows up in the listener's log, and sets both fonts at
    // once, so that sizes follow from the block font and no system font gets made. No component
    // image is passed, so the box is drawn plain unless a test sets one.
    std::unique_ptr<Dialog> Make(int mode, const std::u16string& header = u"", const std::u16string& lines = u"",
                                 const std::u16string& footer = u"", Image* buttonImage = nullptr)
    {
        auto dialog = std::make_unique<Dialog>(nullptr, buttonImage, 5, false, header, lines, footer, mode);
        dialog->SetHeaderFont(&font);
        dialog->SetLinesFont(&font);
        dialog->mDialogListener = &listener;
        return dialog;
    }

    // Declared first, so it is built before and destroyed after the other members; the table goes
    // back once they are gone.
    SavedDialogColors savedColors;
    TestApp app;
    WidgetManager* manager = app.mWidgetManager;
    std::vector<BlockFont::Drawn> drawn;
    // Holds the address of drawn, which therefore has to be declared before it. Each string drawn
    // with this font is logged there.
    BlockFont font{&drawn};
    LogListener listener;
};

TEST_F(DialogScene, ModesGiveTheirFooterButtons)
{
    // An empty label means that the button must not exist at all, not that it has no text.
    struct Case {
        int mode;
        std::u16string yes;
        std::u16string no;
    };
    // The last mode, 7, matches none of the constants and must give no buttons, just like
    // BUTTONS_NONE.
    const Case cases[] = {{Dialog::BUTTONS_NONE, u"", u""},
                          {Dialog::BUTTONS_YES_NO, u"YES", u"NO"},
                          {Dialog::BUTTONS_OK_CANCEL, u"OK", u"CANCEL"},
                          {Dialog::BUTTONS_FOOTER, u"Close", u""},
                          {7, u"", u""}};
    for (const Case& c : cases) {
        // Each mode gets the footer text "Close", which shows that BUTTONS_FOOTER alone turns it
        // into a button label.
        auto dialog = Make(c.mode, u"", u"", u"Close");
        EXPECT_EQ(dialog->mYesButton != nullptr, !c.yes.empty()) << c.mode;
        EXPECT_EQ(dialog->mNoButton != nullptr, !c.no.empty()) << c.mode;
        if (dialog->mYesButton != nullptr) {
            EXPECT_EQ(dialog->mYesButton->mLabel, c.yes);
            EXPECT_EQ(dialog->mYesButton->mId, Dialog::ID_YES);
        }
        if (dialog->mNoButton != nullptr) {
            EXPECT_EQ(dialog->mNoButton->mLabel, c.no);
            EXPECT_EQ(dialog->mNoButton->mId, Dialog::ID_NO);
        }
    }
}

TEST_F(DialogScene, ButtonsAreLaidOutAlongTheBottomEdge)
{
    auto two = Make(Dialog::BUTTONS_YES_NO);
    // With the default spacing the two buttons share 400 - 24 - 24 - 8 = 344 pixels, 172 each. The
    // second starts at 124 + 172 + 8 = 304, and the top is 50 + 200 - 24 - 24 = 202.
    two->Resize(100, 50, 400, 200);
    EXPECT_EQ(two->mYesButton->GetRect(), Rect(124, 202, 172, 24));
    EXPECT_EQ(two->mNoButton->GetRect(), Rect(304, 202, 172, 24));

    // These are plain fields, so assigning them moves nothing. The Move below is what lays the
    // buttons out again with the new values.
    two->mButtonSidePadding = 10;
    two->mButtonHorzSpacing = 20;
    two->mBackgroundInsets = Insets{5, 0, 3, 7};
    two->Move(0, 0);
    // (400 - 24 - 3 - 5 - 24 - 20 - 20) / 2 = 152, from 5 + 24 + 10 in.
    EXPECT_EQ(two->mYesButton->GetRect(), Rect(39, 200 - 24 - 7 - 24, 152, 24));
    EXPECT_EQ(two->mNoButton->GetRect(), Rect(39 + 152 + 20, 200 - 24 - 7 - 24, 152, 24));

    // A lone button takes the whole inner width, 400 - 24 - 24 = 352, with no spacing taken off.
    auto one = Make(Dialog::BUTTONS_FOOTER, u"", u"", u"Close");
    one->Resize(100, 50, 400, 200);
    EXPECT_EQ(one->mYesButton->GetRect(), Rect(124, 202, 352, 24));

    // The image's height of 30 replaces the default button height of 24, and the row moves up to
    // keep its bottom edge in place. The image's width has no effect: the buttons stay 172 wide.
    std::unique_ptr<MemoryImage> buttonImage(SolidImage(9, 30, 0xFF808080));
    auto tall = Make(Dialog::BUTTONS_OK_CANCEL, u"", u"", u"", buttonImage.get());
    EXPECT_EQ(tall->mButtonHeight, 30);
    tall->Resize(0, 0, 400, 200);
    EXPECT_EQ(tall->mYesButton->GetRect(), Rect(24, 200 - 24 - 30, 172, 30));
}

TEST_F(DialogScene, PreferredHeightAddsWhatIsShown)
{
    // The font: height 16, line spacing 16, a line of wrapped text is 16 high.
    const std::u16string tenWords = u"AAAAAAAAA AAAAAAAAA AAAAAAAAA AAAAAAAAA AAAAAAAAA AAAAAAAAA AAAAAAAAA "
                                    u"AAAAAAAAA AAAAAAAAA AAAAAAAAA";
    // The expected heights are written as sums, so that a failure can be traced to the part that
    // was added or left out.
    struct Case {
        std::u16string header, lines, footer;
        int mode;
        int expected;
    };
    // Of the terms, 48 is the space above and below, 16 a line of text, 10 the gap between header
    // and lines, 8 the gap before a footer and 24 the button row. The fullest case comes to 154.
    // With BUTTONS_FOOTER the footer text adds no line of its own, as it is the button's label,
    // and a button row with nothing above it has one 8 fewer.
    const Case cases[] = {
        {u"", u"", u"", Dialog::BUTTONS_NONE, 48},
        {u"Hi", u"", u"", Dialog::BUTTONS_NONE, 48 + 16},
        {u"", u"Body", u"", Dialog::BUTTONS_NONE, 48 + 16}, // no space after a missing header
        {u"Hi", u"Body", u"", Dialog::BUTTONS_NONE, 48 + 16 + 10 + 16},
        {u"Hi", u"Body", u"End", Dialog::BUTTONS_NONE, 48 + 16 + 10 + 16 + 8 + 16},
        {u"Hi", u"Body", u"End", Dialog::BUTTONS_YES_NO, 48 + 16 + 10 + 16 + 8 + 16 + 8 + 24 + 8},
        {u"Hi", u"Body", u"Close", Dialog::BUTTONS_FOOTER, 48 + 16 + 10 + 16 + 8 + 24 + 8},
        {u"", u"", u"", Dialog::BUTTONS_OK_CANCEL, 48 + 24 + 8},
        {u"", tenWords, u"", Dialog::BUTTONS_NONE, 48 + 32}, // five words a line at width 400
    };
    for (const Case& c : cases) {
        auto dialog = Make(c.mode, c.header, c.lines, c.footer);
        EXPECT_EQ(dialog->GetPreferredHeight(400), c.expected)
            << std::string(c.header.begin(), c.header.end()) << "/" << c.lines.size() << "/" << c.mode;
    }

    auto spaced = Make(Dialog::BUTTONS_NONE, u"", tenWords);
    // The offset widens the step between lines from 16 to 20 but adds nothing after the last one:
    // two lines take 36 pixels instead of 32, 84 in all.
    spaced->mLineSpacingOffset = 4;
    EXPECT_EQ(spaced->GetPreferredHeight(400), 48 + 12 + 20 + 4);
}

TEST_F(DialogScene, PlainBoxIsAnOutlineAFillAndADropShadow)
{
    auto dialog = Make(Dialog::BUTTONS_NONE);
    dialog->Resize(0, 0, 300, 200);
    // A mid-grey ground differs from the white outline and the dark fill, and it still lets a
    // shadow show as something darker.
    Canvas canvas(300, 200, 0xFF808080);
    Graphics g(&canvas);
    dialog->Draw(&g);

    // The outline covers columns 12 to 287 and rows 12 to 187. Testing two opposite corners and
    // the pixels just inside them pins both the position and the one-pixel thickness.
    EXPECT_EQ(canvas.Rgb(12, 12), 0xFFFFFFu);   // outline
    EXPECT_EQ(canvas.Rgb(287, 187), 0xFFFFFFu); // outline covers width - 25 + 1
    EXPECT_EQ(canvas.Rgb(13, 13), 0x505050u);   // background
    EXPECT_EQ(canvas.Rgb(286, 186), 0x505050u);
    EXPECT_EQ(canvas.Rgb(5, 5), 0x808080u);     // outside the box
    // The shadow halves the ground, 0x80 to 0x40. The tolerance of 2 leaves room for rounding in
    // the blend.
    EXPECT_NEAR(int(canvas.Rgb(294, 100) & 0xFF), 0x40, 2); // shadow on the right
    EXPECT_NEAR(int(canvas.Rgb(100, 194) & 0xFF), 0x40, 2); // and along the bottom
    EXPECT_EQ(canvas.Rgb(294, 20), 0x808080u);  // the shadow starts 24 down
}

TEST_F(DialogScene, ComponentImageIsANinePieceBoxInsideTheBackgroundInsets)
{
    // Declared before the dialog, which keeps a raw pointer to it, so that the image is destroyed
    // after the dialog.
    std::unique_ptr<MemoryImage> box(SolidImage(9, 9, 0xFF0000FF));
    auto dialog = Make(Dialog::BUTTONS_NONE);
    dialog->mComponentImage = box.get();
    // Left 4 and top 6 are inset, right and bottom are not. The image must therefore start exactly
    // at (4, 6) and reach the last pixel (99, 79), while column 3 keeps the ground.
    dialog->mBackgroundInsets = Insets{4, 6, 0, 0};
    dialog->Resize(0, 0, 100, 80);
    Canvas canvas(100, 80, 0xFF808080);
    Graphics g(&canvas);
    dialog->Draw(&g);
    EXPECT_EQ(canvas.Rgb(3, 50), 0x808080u);
    EXPECT_EQ(Snap(canvas.At(4, 6)), 0xFF0000FFu);
    EXPECT_EQ(Snap(canvas.At(99, 79)), 0xFF0000FFu);
}

TEST_F(DialogScene, TextGoesFromTheTopInItsColours)
{
    auto dialog = Make(Dialog::BUTTONS_NONE, u"Hi", u"Body", u"End");
    dialog->SetColor(Dialog::COLOR_HEADER, Color(1, 1, 1));
    dialog->SetColor(Dialog::COLOR_LINES, Color(2, 2, 2));
    dialog->SetColor(Dialog::COLOR_FOOTER, Color(3, 3, 3));
    dialog->Resize(0, 0, 300, 200);
    Canvas canvas(300, 200);
    Graphics g(&canvas);
    dialog->Draw(&g);

    // Stops the test here if the count is off, as the lines below index into the vector.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].text, u"Hi");
    EXPECT_EQ(drawn[0].x, (300 - 12) / 2);
    // The first line starts 24 down, and the logged y lies 12 below the top of the line.
    EXPECT_EQ(drawn[0].y, 24 + 12);
    EXPECT_EQ(drawn[0].color, Color(1, 1, 1));
    EXPECT_EQ(drawn[1].text, u"Body");
    // The lines are laid out in a box 248 wide from x 26. "Body" is 24 wide, so it starts at 26 +
    // 112 = 138.
    EXPECT_EQ(drawn[1].x, 26 + (248 - 24) / 2); // the lines are centred by default
    EXPECT_EQ(drawn[1].y, 36 + 4 + 10 + 12);
    EXPECT_EQ(drawn[1].color, Color(2, 2, 2));
    EXPECT_EQ(drawn[2].text, u"End");
    // The lines begin at 24 + 16 + 10 = 50 and end at 66. With the gap of 8 and a further 16 the
    // footer's y is 90.
    EXPECT_EQ(drawn[2].y, 50 + 16 + 16 + 8);
    EXPECT_EQ(drawn[2].color, Color(3, 3, 3));

    // The font keeps appending to the same vector, so the first dialog's strings have to go before
    // the second is counted.
    drawn.clear();
    auto headless = Make(Dialog::BUTTONS_FOOTER, u"", u"Body", u"Close");
    headless->Resize(0, 0, 300, 200);
    headless->Draw(&g);
    ASSERT_EQ(drawn.size(), 1u); // the footer is the button's label only
    EXPECT_EQ(drawn[0].text, u"Body");
    EXPECT_EQ(drawn[0].y, 24 + 12);
}

TEST_F(DialogScene, ButtonLabelColoursComeFromTheDialog)
{
    std::unique_ptr<MemoryImage> buttonImage(SolidImage(9, 9, 0xFF808080));
    // The table is read when a dialog is made, so rows 3 and 4 have to be set before the call to
    // Make. White is chosen because it can't be confused with the black that the plain dialog
    // brings.
    Dialog::sDialogColors[3][0] = Dialog::sDialogColors[3][1] = Dialog::sDialogColors[3][2] = 255;
    Dialog::sDialogColors[4][0] = Dialog::sDialogColors[4][1] = Dialog::sDialogColors[4][2] = 255;

    auto skinned = Make(Dialog::BUTTONS_YES_NO, u"", u"", u"", buttonImage.get());
    EXPECT_EQ(skinned->mNoButton->GetColor(ButtonWidget::COLOR_LABEL), Color(255, 255, 255));

    // The order matters here: making a dialog without a button image turns the shared table's
    // label colours black. The skinned dialog has to be made and checked before this one.
    auto plain = Make(Dialog::BUTTONS_YES_NO);
    EXPECT_EQ(plain->mYesButton->GetColor(ButtonWidget::COLOR_LABEL), Color(0, 0, 0));
    EXPECT_EQ(plain->mYesButton->GetColor(ButtonWidget::COLOR_LABEL_HILITE), Color(0, 0, 0));

    // From then on every dialog starts with black labels.
    auto later = Make(Dialog::BUTTONS_YES_NO, u"", u"", u"", buttonImage.get());
    EXPECT_EQ(later->mYesButton->GetColor(ButtonWidget::COLOR_LABEL), Color(0, 0, 0));

    // A colour set on the dialog is handed on to both of its existing buttons, so it takes effect
    // after construction too.
    later->SetColor(Dialog::COLOR_BUTTON_TEXT, Color(9, 8, 7));
    later->SetColor(Dialog::COLOR_BUTTON_TEXT_HILITE, Color(6, 5, 4));
    for (ButtonWidget* button : {static_cast<ButtonWidget*>(later->mYesButton), static_cast<ButtonWidget*>(later->mNoButton)}) {
        EXPECT_EQ(button->GetColor(ButtonWidget::COLOR_LABEL), Color(9, 8, 7));
        EXPECT_EQ(button->GetColor(ButtonWidget::COLOR_LABEL_HILITE), Color(6, 5, 4));
    }
}

TEST_F(DialogScene, FooterButtonsJoinTheManagerBesideTheDialog)
{
    LogWidget other(nullptr, "other", 0, 0, 10, 10);
    auto dialog = Make(Dialog::BUTTONS_YES_NO);
    dialog->Resize(100, 50, 400, 200);
    manager->AddWidget(dialog.get());
    manager->AddWidget(&other);
    // The dialog, its two buttons and the other widget make four: adding the dialog adds the
    // buttons as well.
    ASSERT_EQ(manager->mWidgets.size(), 4u);
    EXPECT_EQ(manager->mWidgets.front(), dialog.get());

    // The manager's list runs from back to front. Raising the dialog has to take its buttons along
    // and keep them after it, or the box would cover them.
    manager->BringToFront(dialog.get());
    std::vector<Widget*> order(manager->mWidgets.begin(), manager->mWidgets.end());
    EXPECT_EQ(order, (std::vector<Widget*>{&other, dialog.get(), dialog->mNoButton, dialog->mYesButton}));

    manager->RemoveWidget(dialog.get());
    // The buttons leave with the dialog, and their manager pointer is cleared. Only the other
    // widget remains.
    EXPECT_EQ(manager->mWidgets.size(), 1u);
    EXPECT_EQ(dialog->mYesButton->mWidgetManager, nullptr);
    manager->RemoveWidget(&other);
}

TEST_F(DialogScene, FooterClicksReportToTheListenerAndSetTheResult)
{
    auto dialog = Make(Dialog::BUTTONS_OK_CANCEL);
    dialog->Resize(100, 50, 400, 200);
    manager->AddWidget(dialog.get());
    EXPECT_EQ(dialog->mResult, Dialog::NO_RESULT);

    // The second button spans x 304 to 475 and y 202 to 225, so the point lies inside it. The
    // click goes through the manager and the button before it reaches the dialog.
    manager->MouseDown(310, 210, 1); // on the second button
    manager->MouseUp(310, 210, 1);
    EXPECT_EQ(listener.Take(), (std::vector<std::string>{"dialogpress 5 1001", "dialogdepress 5 1001"}));
    EXPECT_EQ(dialog->mResult, Dialog::ID_CANCEL);

    // The id 3 belongs to neither footer button. Such a press is not reported and leaves the
    // earlier result standing.
    dialog->ButtonPress(3);
    dialog->ButtonDepress(3);
    EXPECT_TRUE(listener.Take().empty());
    EXPECT_EQ(dialog->mResult, Dialog::ID_CANCEL);
    manager->RemoveWidget(dialog.get());
}

TEST_F(DialogScene, DraggingStopsEightPixelsPastTheEdgeAndTheGrabPointSlides)
{
    auto dialog = Make(Dialog::BUTTONS_NONE);
    dialog->mDragEnabled = true;
    dialog->Resize(100, 100, 200, 100);
    manager->AddWidget(dialog.get());

    // Grabs the dialog 10 pixels in from its left and top edges. Until a bound is hit, its
    // position is the mouse position less 10, so a mouse x of 50 gives 40.
    manager->MouseDown(110, 110, 1);
    EXPECT_TRUE(dialog->mDragging);
    EXPECT_EQ(app.GetCursor(), CURSOR_DRAGGING);
    manager->MousePosition(50, 110);
    EXPECT_EQ(dialog->mX, 40);
    // Following the mouse would give -110, so the dialog stops at -8. The grab point slides from
    // 10 to 8, the lowest it may go, which is why the next move gives 10 - 8 = 2.
    manager->MousePosition(-100, 110);
    EXPECT_EQ(dialog->mX, -8);
    EXPECT_EQ(dialog->mDragMouseX, 8);
    manager->MousePosition(10, 130); // back past the grab point: followed at once
    EXPECT_EQ(dialog->mX, 2);
    EXPECT_EQ(dialog->mY, 120);
    manager->MousePosition(700, 600);
    EXPECT_EQ(dialog->mX, 640 - 200 + 8);
    EXPECT_EQ(dialog->mY, 480 - 100 + 8);

    manager->MouseUp(700, 600, 1);
    EXPECT_FALSE(dialog->mDragging);
    EXPECT_EQ(app.GetCursor(), CURSOR_POINTER);
    // A move after the release must change nothing, which shows that the drag has really ended.
    manager->MousePosition(300, 300);
    EXPECT_EQ(dialog->mX, 640 - 200 + 8);
    manager->RemoveWidget(dialog.get());
}

TEST_F(DialogScene, DraggingADialogLargerThanTheScreenTakesOneBound)
{
    auto wide = Make(Dialog::BUTTONS_NONE);
    wide->mDragEnabled = true;
    wide->Resize(0, 0, 700, 10);
    manager->AddWidget(wide.get());
    manager->MouseDown(5, 5, 1);
    // The far bound for 700 pixels is 640 - 700 + 8 = -52, which lies left of the near bound -8. A
    // drag to the left settles on -8 and is not then pulled on to -52; the drag to the right below
    // settles on -52.
    manager->MousePosition(-50, 5);
    EXPECT_EQ(wide->mX, -8);
    manager->MousePosition(300, 5);
    EXPECT_EQ(wide->mX, 640 - 700 + 8);
    // The grab point is kept between 8 and the height less 9. At a height of 10 the far bound is
    // 1, below the near one, and it wins; from 17 on the two no longer cross.
    EXPECT_EQ(wide->mDragMouseY, 1); // a grab band narrower than 17 pixels keeps to its far bound
    manager->MouseUp(300, 5, 1);
    manager->RemoveWidget(wide.get());
}

TEST_F(DialogScene, WithoutDragEnabledTheDialogStays)
{
    auto dialog = Make(Dialog::BUTTONS_NONE);
    dialog->Resize(100, 100, 200, 100);
    manager->AddWidget(dialog.get());
    manager->MouseDown(110, 110, 1);
    manager->MousePosition(50, 50);
    manager->MouseUp(50, 50, 1);
    EXPECT_EQ(dialog->GetRect(), Rect(100, 100, 200, 100));
    // Shows that the press did reach the dialog, at 110 - 100 = 10, so the unchanged rectangle is
    // not due to a missed click.
    EXPECT_EQ(dialog->mLastClickX, 10);
    manager->RemoveWidget(dialog.get());
}

TEST_F(DialogScene, DefaultFontsAreMadeWhenFirstMeasured)
{
    // Built directly, because Make would set the fonts and keep the defaults from being made.
    Dialog dialog(nullptr, nullptr, 1, false, u"H", u"L", u"", Dialog::BUTTONS_NONE);
    EXPECT_EQ(dialog.mHeaderFont, nullptr);
    dialog.GetPreferredHeight(300);
    auto* header = dynamic_cast<SysFont*>(dialog.mHeaderFont);
    auto* lines = dynamic_cast<SysFont*>(dialog.mLinesFont);
    ASSERT_NE(header, nullptr);
    ASSERT_NE(lines, nullptr);
    const platform::LogFont& h = header->mHFont->GetLogFont();
    const platform::LogFont& l = lines->mHFont->GetLogFont();
    EXPECT_EQ(std::string(h.faceName), "Arial Unicode MS");
    EXPECT_EQ(std::string(l.faceName), "Arial Unicode MS");
    EXPECT_EQ(h.charSet, ANSI_CHARSET);
    // A negative height in a Windows font description asks for a character height, so the larger
    // font has the smaller number. At 96 dots per inch, 14 points give about -19 and 12 points
    // -16.
    EXPECT_LT(h.height, l.height); // 14 points against 12: a taller character height
}

} // namespace
} // namespace KorvoTest
