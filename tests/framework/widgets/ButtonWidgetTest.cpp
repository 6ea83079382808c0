// Buttons through the widget manager: fades of the over look, presses and
// clicks, held ticks, and the looks drawn into a memory image.

#include "tests/framework/widgets/ToolkitTestSupport.h"

#include "framework/widgets/DialogButton.h"
#include "graphics/display/SysFont.h"
#include "platform/fonts/SystemFont.h"

#include <gtest/gtest.h>

#include <memory>

namespace KorvoTest {
namespace {

using Calls = std::vector<std::string>;

// Colours are written as alpha, red, green, blue with full alpha, because the tests compare whole
// canvas pixels and not just their colour part.
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kGrey = 0xFF404040;

// A manager of 200 x 200 with one 40 x 20 button at (50, 50).
class ButtonScene : public ::testing::Test {
protected:
    // The manager takes a bare pointer to the button, which therefore covers x 50 to 89 and y 50
    // to 69. Tests use (60, 60) as a point over it and (150, 150) as a point off it.
    ButtonScene()
    {
        manager->Resize(Rect(0, 0, 200, 200), Rect(0, 0, 200, 200));
        button->Resize(50, 50, 40, 20);
        manager->AddWidget(button.get());
    }
    // This body runs before the members are destroyed, so the manager lets go of the button while
    // both still exist.
    ~ButtonScene() override { manager->RemoveWidget(button.get()); }

    // Draws the button alone at the canvas origin.
    void DrawInto(Canvas& canvas)
    {
        // Calling Draw directly bypasses the manager, so the widget's position of (50, 50) is not
        // added and canvas coordinates equal the button's own: 0 to 39 across and 0 to 19 down.
        Graphics g(&canvas);
        button->Draw(&g);
    }
    void Updates(int count)
    {
        // Fade speeds and held ticks advance per update, so the count here is the unit in which
        // tests reason about time.
        for (int i = 0; i < count; ++i)
            manager->UpdateFrame();
    }

    // Declaration order matters: manager is read out of app, and the button is built with the
    // address of listener, so both must come before their users.
    TestApp app;
    WidgetManager* manager = app.mWidgetManager;
    LogListener listener;
    std::unique_ptr<ButtonWidget> button = std::make_unique<ButtonWidget>(7, &listener);
};

// Four looks side by side in one 160 x 20 image: normal red, over blue, down
// green, disabled yellow.
class ImageButtonScene : public ButtonScene {
protected:
    ImageButtonScene()
    {
        uint32_t* bits = sheet->GetBits();
        const uint32_t looks[4] = {kRed, kBlue, kGreen, kYellow};
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 160; ++x)
                bits[y * 160 + x] = looks[x / 40];
        sheet->BitsChanged();
        sheet->CommitBits();
        button->mButtonImage = sheet.get();
        button->mNormalRect = Rect(0, 0, 40, 20);
        button->mOverRect = Rect(40, 0, 40, 20);
        button->mDownRect = Rect(80, 0, 40, 20);
        button->mDisabledRect = Rect(120, 0, 40, 20);
    }
    uint32_t Look()
    {
        Canvas canvas(40, 20);
        DrawInto(canvas);
        // Each look is one flat colour, so the centre pixel is enough to tell which one was drawn.
        return Snap(canvas.At(20, 10));
    }

    std::unique_ptr<MemoryImage> sheet{SolidImage(160, 20, 0)};
};

// The over look's strength rises by mOverAlphaFadeInSpeed per update while hovered and falls by
// mOverAlphaSpeed after leaving, held between 0 and 1. The fifth rising and third falling values
// show the limits. Speeds of 0.25 and 0.5 are exact in binary, so the doubles can be compared for
// equality.
TEST_F(ImageButtonScene, OverLookFadesInAndOutAtTheGivenSpeeds)
{
    button->mOverAlphaFadeInSpeed = 0.25;
    button->mOverAlphaSpeed = 0.5;

    manager->MousePosition(60, 60);
    std::vector<double> in;
    for (int i = 0; i < 5; ++i) {
        Updates(1);
        in.push_back(button->mOverAlpha);
    }
    EXPECT_EQ(in, (std::vector<double>{0.25, 0.5, 0.75, 1.0, 1.0}));
    EXPECT_EQ(Look(), kBlue);

    manager->MousePosition(150, 150);
    std::vector<double> out;
    for (int i = 0; i < 3; ++i) {
        Updates(1);
        out.push_back(button->mOverAlpha);
    }
    EXPECT_EQ(out, (std::vector<double>{0.5, 0.0, 0.0}));
    EXPECT_EQ(Look(), kRed);
}

TEST_F(ImageButtonScene, HalfFadedOverLookBlendsOverTheNormalLook)
{
    button->mOverAlphaFadeInSpeed = 0.5;
    manager->MousePosition(60, 60);
    // One update at speed 0.5 leaves the strength at 0.5, so blue over red keeps about half of
    // each: 255 * 0.5 is 127.5. The tolerance of 2 allows for rounding in the blend.
    Updates(1);
    uint32_t pixel = Look();
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 128, 2);
    EXPECT_NEAR(int(pixel & 0xFF), 127, 2);
}

// With only a fade-out speed, hovering draws the full over look while mOverAlpha stays 0, even
// across updates. Leaving sets it to 1.0 at once, before any update, so there is something to
// fade: 1.0, then 0.5, then 0 and the normal look again.
TEST_F(ImageButtonScene, WithoutFadeInLeavingShowsTheFullOverLookThenFadesIt)
{
    button->mOverAlphaSpeed = 0.5;
    manager->MousePosition(60, 60);
    EXPECT_EQ(Look(), kBlue); // hover shows the over look at once
    Updates(2);
    EXPECT_EQ(button->mOverAlpha, 0.0);

    manager->MousePosition(150, 150);
    EXPECT_EQ(button->mOverAlpha, 1.0);
    EXPECT_EQ(Look(), kBlue);
    Updates(1);
    EXPECT_EQ(button->mOverAlpha, 0.5);
    Updates(1);
    EXPECT_EQ(Look(), kRed);
}

// Neither speed is set, so the look follows the pointer without a single update, and leaving must
// not start a fade.
TEST_F(ImageButtonScene, WithoutSpeedsTheOverLookSwitchesAtOnce)
{
    manager->MousePosition(60, 60);
    EXPECT_EQ(Look(), kBlue);
    manager->MousePosition(150, 150);
    EXPECT_EQ(Look(), kRed);
    EXPECT_EQ(button->mOverAlpha, 0.0);
}

TEST_F(ImageButtonScene, EachStateShowsItsRectangleOfTheButtonImage)
{
    EXPECT_EQ(Look(), kRed);
    manager->MousePosition(60, 60);
    EXPECT_EQ(Look(), kBlue);
    manager->MouseDown(60, 60, 1);
    EXPECT_EQ(Look(), kGreen);
    manager->MouseUp(60, 60, 1);
    // The pointer is still over the button here, so yellow also shows that the disabled look wins
    // over the over look.
    button->SetDisabled(true);
    EXPECT_EQ(Look(), kYellow);
}

TEST_F(ImageButtonScene, DownLookFallsBackToTheOverOrNormalLookMovedByOnePixel)
{
    button->mDownRect = Rect();
    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    // The canvas is one pixel larger each way so that the moved look, covering 1 to 40 by 1 to 20,
    // fits whole. Row 0 and column 0 then stay grey, which proves the shift.
    Canvas canvas(41, 21, kGrey);
    DrawInto(canvas);
    EXPECT_EQ(canvas.At(0, 0), kGrey);
    EXPECT_EQ(Snap(canvas.At(1, 1)), kBlue);
    EXPECT_EQ(Snap(canvas.At(40, 20)), kBlue);

    // The button is still held and hovered; with the over rectangle empty as well, the next
    // fallback is the normal look, again moved by one pixel.
    button->mOverRect = Rect();
    Canvas plain(41, 21, kGrey);
    DrawInto(plain);
    EXPECT_EQ(plain.At(0, 0), kGrey);
    EXPECT_EQ(Snap(plain.At(1, 1)), kRed);
}

TEST_F(ImageButtonScene, SeparateImagesServeWhenNoRectanglesAreSet)
{
    std::unique_ptr<MemoryImage> normal(SolidImage(40, 20, kRed));
    std::unique_ptr<MemoryImage> down(SolidImage(40, 20, kGreen));
    button->mButtonImage = normal.get();
    button->mDownImage = down.get();
    // The base fixture's rectangles must be emptied, or they would go on choosing parts of the
    // button image instead of letting the separate images be used whole.
    button->mNormalRect = button->mOverRect = button->mDownRect = button->mDisabledRect = Rect();
    EXPECT_EQ(Look(), kRed);
    manager->MousePosition(60, 60);
    EXPECT_EQ(Look(), kRed); // no over look: the normal one stays
    manager->MouseDown(60, 60, 1);
    EXPECT_EQ(Look(), kGreen);
}

TEST_F(ImageButtonScene, ButtonAlphaFadesImagesAndLabel)
{
    std::vector<BlockFont::Drawn> drawn;
    BlockFont font(&drawn);
    button->SetFont(&font);
    button->mLabel = u"A";
    button->mButtonAlpha = 128;
    Canvas canvas(40, 20, 0xFF000000);
    DrawInto(canvas);
    // Red at alpha 128 over opaque black leaves a red channel of 255 * 128 / 255 = 128. The label
    // is checked through the alpha of the colour handed to the font.
    EXPECT_NEAR(int((canvas.At(2, 2) >> 16) & 0xFF), 128, 2);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].color.mAlpha, 128);
}

TEST_F(ButtonScene, PressesAndClicksReachTheListener)
{
    manager->MousePosition(60, 60);
    // Discards the calls made by moving onto the button, so that each case below compares only its
    // own press and release.
    listener.Take();

    struct Case {
        int clicks;
        const char* press;
    };
    // The sign of the click count is dropped and 3 is reported as a single click, so -2 arrives as
    // 2 and 3 as 1. In each case the call with the count comes before the plain press.
    const Case cases[] = {{1, "pressclicks 7 1"}, {2, "pressclicks 7 2"}, {-1, "pressclicks 7 1"},
                          {-2, "pressclicks 7 2"}, {3, "pressclicks 7 1"}};
    for (const Case& c : cases) {
        manager->MouseDown(60, 60, c.clicks);
        manager->MouseUp(60, 60, c.clicks);
        EXPECT_EQ(listener.Take(), (Calls{c.press, "press 7", "depress 7"})) << c.clicks;
    }
}

TEST_F(ButtonScene, ReleaseCountsAsAClickOnlyOverTheButton)
{
    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    manager->MousePosition(150, 150);
    manager->MouseUp(150, 150, 1);
    // No "depress 7" appears because the release was outside. The move is reported in the button's
    // own coordinates: 60 - 50 = 10 each way.
    EXPECT_EQ(listener.Take(), (Calls{"enter 7", "move 7 10,10", "pressclicks 7 1", "press 7", "leave 7"}));

    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    manager->MousePosition(150, 150);
    // Leaving while held does not cancel the press; coming back before the release makes it a
    // click again. Only the last call is checked, since the moves add calls of their own.
    manager->MousePosition(61, 61);
    manager->MouseUp(61, 61, 1);
    Calls calls = listener.Take();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "depress 7");
}

TEST_F(ButtonScene, ReleaseWhileTheApplicationIsInactiveIsNoClick)
{
    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    // Losing focus between press and release must end the press, so the later release at the same
    // point, though still over the button, reports no click.
    manager->LostFocus();
    manager->MouseUp(60, 60, 1);
    for (const std::string& call : listener.Take())
        EXPECT_NE(call, "depress 7");
}

TEST_F(ButtonScene, HeldButtonTicksOnlyWhileThePointerIsOverIt)
{
    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    listener.Take();
    Updates(3);
    EXPECT_EQ(listener.Take(), (Calls{"tick 7", "tick 7", "tick 7"}));
    manager->MousePosition(150, 150);
    // Drops what the move itself reported. The button was never released, so the silence that
    // follows comes from the pointer's position alone.
    listener.Take();
    Updates(2);
    EXPECT_TRUE(listener.Take().empty());
}

TEST_F(ButtonScene, PlainLookIsABevelInTheColours)
{
    Canvas up(40, 20);
    DrawInto(up);
    EXPECT_EQ(up.Rgb(20, 10), 0xD4D4D4u); // background
    EXPECT_EQ(up.Rgb(0, 0), 0xFFFFFFu);   // light top and left edges
    // The light left edge stops at y = 18, because the dark bottom edge takes row 19; likewise the
    // dark right edge owns the corner at (39, 0).
    EXPECT_EQ(up.Rgb(0, 18), 0xFFFFFFu);
    EXPECT_EQ(up.Rgb(20, 19), 0x000000u); // dark bottom and right edges
    EXPECT_EQ(up.Rgb(39, 0), 0x000000u);
    EXPECT_EQ(up.Rgb(20, 18), 0x848484u); // middle edges inside them
    EXPECT_EQ(up.Rgb(38, 10), 0x848484u);

    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    Canvas down(40, 20);
    DrawInto(down);
    EXPECT_EQ(down.Rgb(10, 0), 0x000000u); // dark top and left edges
    EXPECT_EQ(down.Rgb(0, 10), 0x000000u);
    EXPECT_EQ(down.Rgb(10, 19), 0xFFFFFFu); // light bottom and right edges
    EXPECT_EQ(down.Rgb(39, 10), 0xFFFFFFu);
    EXPECT_EQ(down.Rgb(10, 1), 0x848484u);
    EXPECT_EQ(down.Rgb(1, 10), 0x848484u);
    // When held, the middle edges move to row 1 and column 1, so (38, 18), which was a middle edge
    // in the raised look, is now background.
    EXPECT_EQ(down.Rgb(38, 18), 0xD4D4D4u);
}

TEST_F(ButtonScene, InvertedButtonSwapsTheUpAndDownLooks)
{
    button->mInverted = true;
    Canvas idle(40, 20);
    DrawInto(idle);
    // A dark top edge is the mark of the pressed bevel, shown here with no press; holding the
    // button then gives the light one.
    EXPECT_EQ(idle.Rgb(10, 0), 0x000000u);

    manager->MousePosition(60, 60);
    manager->MouseDown(60, 60, 1);
    Canvas held(40, 20);
    DrawInto(held);
    EXPECT_EQ(held.Rgb(10, 0), 0xFFFFFFu);
}

TEST_F(ButtonScene, FramelessLookDrawsOnlyTheLabel)
{
    BlockFont font;
    button->SetFont(&font);
    button->mLabel = u"AB";
    button->mFrameNoDraw = true;
    button->SetColor(ButtonWidget::COLOR_LABEL, Color(0x00FF00));
    Canvas canvas(40, 20, kGrey);
    DrawInto(canvas);
    EXPECT_EQ(canvas.At(0, 0), kGrey);
    EXPECT_EQ(canvas.At(39, 19), kGrey);
    // The two corners stayed grey, so neither bevel nor background was drawn, while the centre
    // falls inside the label.
    EXPECT_EQ(canvas.At(20, 10), kGreen);
}

TEST_F(ButtonScene, LabelIsPlacedByJustificationAndMovesWhenHeld)
{
    std::vector<BlockFont::Drawn> drawn;
    BlockFont font(&drawn);
    button->SetFont(&font);
    button->mLabel = u"AB"; // 12 wide; baseline (20 - 2 + 12 - 1) / 2 = 14
    button->SetColor(ButtonWidget::COLOR_LABEL, Color(1, 2, 3));
    button->SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(4, 5, 6));

    struct Case {
        int justify;
        int x;
    };
    // With a label 12 wide in 40 pixels, 0 centres it at (40 - 12) / 2 = 14, 1 puts it right at 40
    // - 12 = 28, and 2 and -1 both start at the left edge.
    for (const Case& c : {Case{0, 14}, Case{1, 28}, Case{2, 0}, Case{-1, 0}}) {
        button->mLabelJustify = c.justify;
        drawn.clear();
        Canvas canvas(40, 20);
        DrawInto(canvas);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].x, c.x) << c.justify;
        EXPECT_EQ(drawn[0].y, 14);
        EXPECT_EQ(drawn[0].color, Color(1, 2, 3));
    }

    button->mLabelJustify = 0;
    manager->MousePosition(60, 60);
    drawn.clear();
    Canvas over(40, 20);
    DrawInto(over);
    EXPECT_EQ(drawn.at(0).color, Color(4, 5, 6));

    manager->MouseDown(60, 60, 1);
    drawn.clear();
    Canvas down(40, 20);
    DrawInto(down);
    // Holding moves the label one pixel right and down, from (14, 14) to (15, 15).
    EXPECT_EQ(drawn.at(0).x, 15);
    EXPECT_EQ(drawn.at(0).y, 15);
}

TEST_F(ButtonScene, NoDrawDrawsNothing)
{
    button->mBtnNoDraw = true;
    Canvas canvas(40, 20, kGrey);
    DrawInto(canvas);
    EXPECT_EQ(canvas.At(20, 10), kGrey);
}

TEST_F(ButtonScene, FontIsCopiedAndOwned)
{
    {
        BlockFont font;
        button->SetFont(&font);
    }
    // The font passed in has gone out of scope by now, so a usable mFont must be the button's own
    // copy.
    ASSERT_NE(button->mFont, nullptr);
    EXPECT_EQ(button->mFont->GetAscent(), 12);
    button->SetFont(nullptr);
    EXPECT_EQ(button->mFont, nullptr);
}

// The face name, point height and character set of a default font.
struct FontFacts {
    std::string face;
    int height;
    int charSet;
};
FontFacts FactsOf(Font* font)
{
    auto* sys = dynamic_cast<SysFont*>(font);
    // A null font or one of another kind also ends here, giving values that fail the comparisons
    // instead of crashing the test.
    if (sys == nullptr)
        return {"", 0, -1};
    const platform::LogFont& lf = sys->mHFont->GetLogFont();
    return {lf.faceName, lf.height, lf.charSet};
}

TEST(ButtonFonts, DefaultSystemFontsAreMadeAtTheFirstDraw)
{
    TestApp app;
    LogListener listener;
    Canvas canvas(60, 30);
    Graphics g(&canvas);

    ButtonWidget unlabelled(1, &listener);
    unlabelled.Resize(0, 0, 60, 30);
    unlabelled.Draw(&g);
    // Without a label there is no text to draw, so drawing must not create a font.
    EXPECT_EQ(unlabelled.mFont, nullptr);

    ButtonWidget button(1, &listener);
    button.mLabel = u"Go";
    EXPECT_EQ(button.mFont, nullptr);
    button.Draw(&g);
    FontFacts facts = FactsOf(button.mFont);
    EXPECT_EQ(facts.face, "Arial Unicode MS");
    EXPECT_EQ(facts.charSet, ANSI_CHARSET);

    std::unique_ptr<MemoryImage> face(SolidImage(9, 9, kRed));
    DialogButton dialogButton(face.get(), 1, &listener);
    dialogButton.mLabel = u"Go";
    dialogButton.Draw(&g);
    FontFacts dialogFacts = FactsOf(dialogButton.mFont);
    EXPECT_EQ(dialogFacts.face, "Arial Unicode MS");
    EXPECT_EQ(dialogFacts.charSet, DEFAULT_CHARSET);
    // 12 points against 10: a taller character height (negative heights).
    EXPECT_LT(dialogFacts.height, facts.height);
}

} // namespace
} // namespace KorvoTest
