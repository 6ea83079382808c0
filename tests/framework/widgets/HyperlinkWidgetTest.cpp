// Hyperlinks and dialog buttons: placement of the label, underline, shadow,
// word wrap, the alpha fade, the redraw on hover and the nine-piece faces.

#include "tests/framework/widgets/ToolkitTestSupport.h"

#include "framework/widgets/DialogButton.h"
#include "framework/widgets/HyperlinkWidget.h"
#include "graphics/display/SysFont.h"
#include "platform/fonts/SystemFont.h"

#include <gtest/gtest.h>

#include <memory>

namespace KorvoTest {
// Apart from the helpers of the other test files built beside this one.
namespace hyperlinkwidgettest {
namespace {

// The canvas background in the shared Draw helpers: a pixel that still reads as this grey was left
// untouched by the widget.
constexpr uint32_t kGrey = 0xFF404040;

// The link is drawn straight onto a canvas of its own size, so pixels and label positions count
// from the link's corner, while mouse positions are the manager's. (50, 30) there is (30, 10) in
// the link. The link starts outside the manager, and a test that needs hover or frame updates adds
// it and takes it out again.
class LinkScene : public ::testing::Test {
protected:
    LinkScene()
    {
        manager->Resize(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        link.SetFont(&font);
        link.mLabel = u"ABCD"; // 24 wide
        link.Resize(20, 20, 100, 30);
    }
    Canvas Draw()
    {
        Canvas canvas(100, 30, kGrey);
        Graphics g(&canvas);
        // The font appends to this log on every draw, so it is emptied to leave only the labels of
        // this pass.
        drawn.clear();
        link.Draw(&g);
        return canvas;
    }

    TestApp app;
    WidgetManager* manager = app.mWidgetManager;
    // Declared ahead of the font, which keeps its address. Members are built in this order and
    // destroyed in reverse, so the log outlives the font, and the app and its manager outlive the
    // link.
    std::vector<BlockFont::Drawn> drawn;
    BlockFont font{&drawn};
    LogListener listener;
    HyperlinkWidget link{3, &listener};
};

TEST_F(LinkScene, LabelIsPlacedByJustification)
{
    struct Case {
        int justification;
        int x;
    };
    // The label is 24 wide in a box of 100: centred it starts at (100 - 24) / 2 = 38, to the right
    // at 100 - 24 = 76. The value 5 is placed like 0, at the left.
    for (const Case& c : {Case{0, 0}, Case{1, 38}, Case{2, 76}, Case{5, 0}}) {
        link.mJustification = c.justification;
        Draw();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x, c.x) << c.justification;
        EXPECT_EQ(drawn[0].y, (12 + 30) / 2 - 1);
    }
}

// An inset keeps the words that far in from the box's left and right
// edges (a letter drawn out past its pen then stays in the box); a centred
// label stays centred, and wrapped words wrap between the insets.
TEST_F(LinkScene, InsetKeepsTheWordsInFromTheBoxEdges)
{
    link.mInset = 3;
    struct Case {
        int justification;
        int x;
    };
    // At the right the inset is taken off as well: 100 - 24 - 3 = 73. The centred 38 is the same
    // as without an inset.
    for (const Case& c : {Case{0, 3}, Case{1, 38}, Case{2, 73}, Case{5, 3}}) {
        link.mJustification = c.justification;
        Draw();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x, c.x) << c.justification;
    }

    // "AAAA BBBB" is 54 wide: in 60 it fits on one line, between insets of
    // 4 (52 left) it wraps.
    link.mLabel = u"AAAA BBBB";
    link.mWordWrap = true;
    link.mJustification = 0;
    link.Resize(20, 20, 60, 60);
    link.mInset = 0;
    Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 0);
    link.mInset = 4;
    Draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].x, 4);
    EXPECT_EQ(drawn[1].x, 4);
    EXPECT_EQ(drawn[1].text, u"BBBB");
}

TEST_F(LinkScene, UnderlineRunsUnderTheLabelInItsColour)
{
    link.mUnderlineOffset = 6; // below the font's cells (rows 8 to 23)
    link.mUnderlineSize = 2;
    link.mColor = Color(0, 255, 0);
    Canvas canvas = Draw();
    // The offset counts from the baseline at 20, so the line covers rows 26 and 27. Across it runs
    // exactly as wide as the label, from x 38 to 61, and the pixels just outside on each side must
    // stay grey.
    const int y = 20 + 6;
    EXPECT_EQ(canvas.Rgb(38, y), 0x00FF00u);
    EXPECT_EQ(canvas.Rgb(61, y + 1), 0x00FF00u);
    EXPECT_EQ(canvas.At(62, y), kGrey);
    EXPECT_EQ(canvas.At(37, y), kGrey);
    EXPECT_EQ(canvas.At(40, y + 2), kGrey);
    EXPECT_EQ(canvas.At(40, y - 2), kGrey);
}

TEST_F(LinkScene, HoverColourAndShadowFollowTheirSettings)
{
    link.mColor = Color(1, 1, 1);
    link.mOverColor = Color(2, 2, 2);
    link.mShadowColor = Color(3, 3, 3);

    // With only one offset above 0 no shadow is drawn, so the label is the single entry in the
    // log.
    link.mShadowOffsetX = 2;
    link.mShadowOffsetY = 0; // both must be above 0
    Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].color, Color(1, 1, 1));

    link.mShadowOffsetY = 3;
    // Hover comes through the manager, so the link has to be in it while the mouse moves and
    // during the draw. It is removed before the ASSERT, which would leave the test early and skip
    // the removal.
    manager->AddWidget(&link);
    manager->MousePosition(50, 30);
    Draw();
    manager->RemoveWidget(&link);
    ASSERT_EQ(drawn.size(), 2u);
    // The shadow comes first in the log, so the label is painted over it.
    EXPECT_EQ(drawn[0].color, Color(3, 3, 3));
    EXPECT_EQ(drawn[0].x, 38 + 2);
    EXPECT_EQ(drawn[0].y, 20 + 3);
    EXPECT_EQ(drawn[1].color, Color(2, 2, 2));
}

TEST_F(LinkScene, AlphaFadesByItsStepToTheTargetAndTintsTheColours)
{
    // Start, target and step. Each frame adds 30, and the step from 90 stops at 100 instead of
    // reaching 120.
    link.SetAlphaFade(0, 100, 30);
    manager->AddWidget(&link);
    std::vector<float> alphas;
    for (int i = 0; i < 5; ++i) {
        manager->UpdateFrame();
        alphas.push_back(link.mAlpha);
    }
    EXPECT_EQ(alphas, (std::vector<float>{30, 60, 90, 100, 100}));

    // A negative step fades down: 100, 50, then 10, because the target also limits the way down.
    link.SetAlphaFade(100, 10, -50);
    manager->UpdateFrame();
    manager->UpdateFrame();
    EXPECT_EQ(link.mAlpha, 10);
    manager->RemoveWidget(&link);

    // The fraction is cut off, not rounded: 77.9 becomes 77. Drawing writes the alpha into the
    // link's own colours, even the hover and shadow colours that this pass does not use.
    link.mAlpha = 77.9f;
    Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].color.mAlpha, 77);
    EXPECT_EQ(link.mOverColor.mAlpha, 77);
    EXPECT_EQ(link.mShadowColor.mAlpha, 77);
}

TEST_F(LinkScene, WordWrappedLabelIsCentredAsABlock)
{
    link.mLabel = u"AAAA BBBB";
    link.mWordWrap = true;
    // A width of 30 holds one word of 24 but not the 54 of both, so the label breaks at the space.
    // The box is 60 high, so the test makes its own canvas instead of using the 30 high one of
    // Draw.
    link.Resize(20, 20, 30, 60);
    Canvas canvas(30, 60);
    Graphics g(&canvas);
    link.Draw(&g);
        ASSERT_EQ(drawn.size(), 2u);
    // Two lines: 12 + 16 + 4 = 32 high, so the block starts at (60 - 32) / 2 - 1.
    const int top = (60 - 32) / 2 - 1;
    EXPECT_EQ(drawn[0].text, u"AAAA");
    EXPECT_EQ(drawn[0].y, top + 12);
    EXPECT_EQ(drawn[1].text, u"BBBB");
    EXPECT_EQ(drawn[1].y, top + 12 + 16);
    EXPECT_EQ(drawn[0].x, 3); // centred in 30
}

TEST_F(LinkScene, HoverRedrawsWhatLiesUnderTheLink)
{
    LogWidget under(nullptr, "under", 0, 0, 200, 200);
    std::vector<std::string> log;
    under.mLog = &log;
    manager->AddWidget(&under);
    manager->AddWidget(&link);
    manager->DrawScreen();
    // Both flags are cleared by hand, so a dirty flag seen later can only come from the mouse move
    // before it.
    under.mDirty = false;
    link.mDirty = false;

    manager->MousePosition(50, 30);
    EXPECT_TRUE(link.mIsOver);
    EXPECT_TRUE(under.mDirty);
    under.mDirty = false;
    // Outside the link but still inside the widget below, which must be redrawn when the hover
    // ends as well.
    manager->MousePosition(190, 190);
    EXPECT_TRUE(under.mDirty);

    manager->RemoveWidget(&link);
    manager->RemoveWidget(&under);
}

// No font is set here. The draw itself has to create one, although there is no text to draw with
// it.
TEST(LinkFont, DefaultFontIsMadeEvenForAnEmptyLabel)
{
    TestApp app;
    HyperlinkWidget link(1, nullptr);
    Canvas canvas(20, 20);
    Graphics g(&canvas);
    link.Draw(&g);
    auto* font = dynamic_cast<SysFont*>(link.mFont);
    // The cast gives null both for a missing font and for one of another type, and the ASSERT
    // stops the test before the pointer is used.
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(std::string(font->mHFont->GetLogFont().faceName), "SansSerif");
}

// A 9 x 9 component image: its nine 3 x 3 cells each in a colour of their own.
class FaceScene : public ::testing::Test {
protected:
    FaceScene()
    {
        manager->Resize(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        button.Resize(50, 50, 30, 30);
        button.SetFont(&font);
        button.mLabel = u"A";
        manager->AddWidget(&button);
    }
    // Runs before the members are destroyed, so the manager lets go of the button while it still
    // exists.
    ~FaceScene() override { manager->RemoveWidget(&button); }
    Canvas Draw()
    {
        Canvas canvas(30, 30, kGrey);
        Graphics g(&canvas);
        drawn.clear();
        button.Draw(&g);
        return canvas;
    }

    TestApp app;
    WidgetManager* manager = app.mWidgetManager;
    std::vector<BlockFont::Drawn> drawn;
    BlockFont font{&drawn};
    LogListener listener;
    // The button is given only the raw pointer, so the sheet is declared before it and outlives
    // it.
    std::unique_ptr<MemoryImage> sheet{SolidImage(36, 9, 0)};
    DialogButton button{sheet.get(), 9, &listener};
};

TEST_F(FaceScene, WholeImageFaceMovesWithTheLabelWhenHeld)
{
    std::unique_ptr<MemoryImage> face(SolidImage(9, 9, 0xFFFF0000));
    // With no look rectangles set, the whole 9 x 9 image is stretched over the 30 x 30 button,
    // from corner to corner.
    button.mComponentImage = face.get();
    Canvas idle = Draw();
    EXPECT_EQ(Snap(idle.At(0, 0)), 0xFFFF0000u);
    EXPECT_EQ(Snap(idle.At(29, 29)), 0xFFFF0000u);
    // Baseline (30 - 2 - 0 + 12 - 1) / 2; x (30 - 6) / 2.
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 12);
    EXPECT_EQ(drawn[0].y, 19);

    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    Canvas held = Draw();
    // Held, the face shifts by one pixel right and down, which uncovers the background in the
    // first row and column. The label moves by the same amount.
    EXPECT_EQ(held.At(0, 0), kGrey);
    EXPECT_EQ(Snap(held.At(1, 1)), 0xFFFF0000u);
    EXPECT_EQ(drawn.at(0).x, 13);
    EXPECT_EQ(drawn.at(0).y, 20);
}

TEST_F(FaceScene, RectangleLooksStretchAndOnlyTheLabelMoves)
{
    // Four 9 x 9 looks across the sheet: normal, over, down, disabled.
    const uint32_t looks[4] = {0xFFFF0000, 0xFF0000FF, 0xFF00FF00, 0xFFFFFF00};
    uint32_t* bits = sheet->GetBits();
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 36; ++x)
            bits[y * 36 + x] = looks[x / 9];
    // The pixels were written directly through the pointer from GetBits, so the image has to be
    // told that they changed.
    sheet->BitsChanged();
    button.mNormalRect = Rect(0, 0, 9, 9);
    button.mOverRect = Rect(9, 0, 9, 9);
    button.mDownRect = Rect(18, 0, 9, 9);
    button.mDisabledRect = Rect(27, 0, 9, 9);
    // The offsets add to the usual label place of (12, 19) in both states: (14, 18) when idle, and
    // one further each way, (15, 19), when held.
    button.mTextOffsetX = 2;
    button.mTextOffsetY = -1;

    Canvas idle = Draw();
    EXPECT_EQ(Snap(idle.At(0, 0)), looks[0]);
    EXPECT_EQ(Snap(idle.At(29, 29)), looks[0]);
    EXPECT_EQ(drawn.at(0).x, 12 + 2);
    EXPECT_EQ(drawn.at(0).y, 19 - 1);

    manager->MousePosition(60, 60);
    EXPECT_EQ(Snap(Draw().At(0, 0)), looks[1]);
    manager->MouseDown(60, 60, 1);
    Canvas held = Draw();
    EXPECT_EQ(Snap(held.At(0, 0)), looks[2]); // the face stays in place
    EXPECT_EQ(drawn.at(0).x, 12 + 2 + 1);
    EXPECT_EQ(drawn.at(0).y, 19 - 1 + 1);
    manager->MouseUp(60, 60, 1);

    // The pointer is still over the button after the release, so this also shows that the disabled
    // look wins over the hover look.
    button.SetDisabled(true);
    EXPECT_EQ(Snap(Draw().At(2, 15)), looks[3]);
}

TEST_F(FaceScene, WithoutAComponentImageItIsAPlainButton)
{
    // A null image is enough to switch to the plain button face, with its white corner and grey
    // body, but the label keeps its dialog button colour.
    button.mComponentImage = nullptr;
    Canvas canvas = Draw();
    EXPECT_EQ(canvas.Rgb(15, 2), 0xD4D4D4u);
    EXPECT_EQ(canvas.Rgb(0, 0), 0xFFFFFFu);
    EXPECT_EQ(drawn.at(0).color, Color(255, 255, 255)); // the dialog button's label colour
}

} // namespace
} // namespace hyperlinkwidgettest
} // namespace KorvoTest
