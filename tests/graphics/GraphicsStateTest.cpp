// Construction, translation, clipping and the state stack of the drawing
// context.
#include "graphics/Graphics.h"

#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Korvo;
using namespace gfxtest;

// Sets up contexts on recording images and checks their fields directly, or the calls they make,
// after translating, clipping, pushing, popping and copying. Translation is kept as a float and
// truncated only when coordinates are used, while the clip is stored in whole destination pixels,
// already translated and cut. PushState saves the state that the matching PopState brings back,
// and each context has a stack of its own. The 3D flag depends on a test function installed for
// all contexts, so the test that installs one must remove it again.
TEST(GraphicsState, StartsWithTheDefaultStateAndTheWholeDestinationAsClip)
{
    RecordingImage dest(40, 30);
    Graphics g(&dest);
    EXPECT_EQ(g.mDestination, &dest);
    EXPECT_EQ(g.mClip, Rect(0, 0, 40, 30));
    EXPECT_EQ(g.mColor, Color(0, 0, 0, 255));
    EXPECT_EQ(g.mTranslateX, 0.0f);
    EXPECT_EQ(g.mTranslateY, 0.0f);
    EXPECT_EQ(g.mScaleX, 1.0f);
    EXPECT_EQ(g.mScaleY, 1.0f);
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_FALSE(g.mFastStretch);
    EXPECT_TRUE(g.mWriteColoredString);
    EXPECT_FALSE(g.mLinearBlend);
    EXPECT_FALSE(g.mIs3D);
}

TEST(GraphicsState, WithoutADestinationDrawsIntoAnEmptyImage)
{
    Graphics g;
    // The context supplies an image of its own here, so drawing code can use mDestination without
    // a null test. Its clip is empty, which cuts away everything drawn below.
    ASSERT_NE(g.mDestination, nullptr);
    EXPECT_EQ(g.mClip, Rect(0, 0, 0, 0));
    // Any drawing is harmless.
    g.FillRect(0, 0, 10, 10);
    g.DrawLine(0, 0, 5, 5);
    NamedImage src(4, 4);
    g.DrawImage(&src, 0, 0);
    const Point tri[3] = {{0, 0}, {5, 0}, {0, 5}};
    g.PolyFill(tri, 3, false);
}

TEST(GraphicsState, TranslatedCoordinatesTruncateTowardZero)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.TranslateF(-0.5f, 2.75f);
    g.FillRect(0, 0, 3, 3);   // -0.5 -> 0, 2.75 -> 2
    g.FillRect(-1, -3, 3, 3); // -1.5 -> -1, -0.25 -> 0; cut by the clip
    // Adds to the fractional translation: -0.5 + 10 = 9.5 gives 9. Had the fraction been dropped
    // earlier, the result would be 10.
    g.Translate(10, 10);
    g.FillRect(0, 0, 3, 3); // 9.5 -> 9, 12.75 -> 12
    EXPECT_EQ(dest.Take(), (std::vector<std::string>{"FillRect(0,2,3,3 #ff000000 m0)",
                                                     "FillRect(0,0,2,3 #ff000000 m0)",
                                                     "FillRect(9,12,3,3 #ff000000 m0)"}));
}

TEST(GraphicsState, ClipRectanglesAreTranslatedAndCut)
{
    RecordingImage dest(100, 80);
    Graphics g(&dest);
    g.Translate(10, 5);
    g.SetClipRect(-20, 0, 50, 200); // (-10, 5, 50, 200) cut to the destination
    EXPECT_EQ(g.mClip, Rect(0, 5, 40, 75));
    g.ClipRect(5, 5, 100, 10); // (15, 10, 100, 10) cut to the current clip
    EXPECT_EQ(g.mClip, Rect(15, 10, 25, 10));
    // Lands at x = 60, right of the current clip, which ends at 40.
    g.ClipRect(50, 0, 10, 10); // no overlap
    EXPECT_EQ(g.mClip.mWidth, 0);
    g.SetClipRect(Rect(0, 0, 10, 10)); // SetClipRect replaces, it does not intersect
    EXPECT_EQ(g.mClip, Rect(10, 5, 10, 10));
    // Restores the whole destination, whatever the translation.
    g.ClearClipRect();
    EXPECT_EQ(g.mClip, Rect(0, 0, 100, 80));
}

TEST(GraphicsState, PopRestoresThePushedStateAndIgnoresAnEmptyStack)
{
    RecordingImage dest(50, 50);
    RecordingFont fontObject;
    Font* font = &fontObject;
    Graphics g(&dest);
    g.SetColor(Color(1, 2, 3, 4));
    g.Translate(3, 4);
    g.PushState();
    g.SetColor(Color(9, 9, 9));
    g.Translate(100, 100);
    g.ClipRect(0, 0, 5, 5);
    g.SetFont(font);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColorizeImages(true);
    g.SetFastStretch(true);
    g.SetLinearBlend(true);
    g.mScaleX = 2.0f;
    // A second level: popping it must bring back 103, the value at this push, and leave the outer
    // entry on the stack.
    g.PushState();
    g.Translate(1, 1);
    g.PopState();
    EXPECT_EQ(g.mTranslateX, 103.0f);
    EXPECT_EQ(g.GetFont(), font);

    g.PopState();
    EXPECT_EQ(g.mColor, Color(1, 2, 3, 4));
    EXPECT_EQ(g.mTranslateX, 3.0f);
    EXPECT_EQ(g.mTranslateY, 4.0f);
    EXPECT_EQ(g.mClip, Rect(0, 0, 50, 50));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_FALSE(g.mFastStretch);
    EXPECT_FALSE(g.mLinearBlend);
    EXPECT_EQ(g.mScaleX, 1.0f);

    g.SetColor(Color(7, 7, 7));
    g.PopState(); // empty: nothing changes
    EXPECT_EQ(g.mColor, Color(7, 7, 7));
    EXPECT_EQ(g.mTranslateX, 3.0f);
}

TEST(GraphicsState, CopiesTakeTheCurrentStateButNotTheStack)
{
    RecordingImage dest(50, 50);
    Graphics g(&dest);
    g.Translate(5, 6);
    g.PushState();
    g.SetColor(Color(10, 20, 30));
    g.ClipRect(0, 0, 10, 10);

    // Create() returns a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<Graphics> copy(g.Create());
    Graphics copy2(g);
    for (Graphics* c : {copy.get(), &copy2}) {
        EXPECT_EQ(c->mDestination, &dest);
        EXPECT_EQ(c->mColor, Color(10, 20, 30));
        EXPECT_EQ(c->mClip, Rect(5, 6, 10, 10));
        // Had the stack been copied, this would bring back the default black from the push above.
        c->PopState(); // the copy's stack is empty
        EXPECT_EQ(c->mColor, Color(10, 20, 30));
        // The copy is independent of the original.
        c->Translate(1, 1);
    }
    EXPECT_EQ(g.mTranslateX, 5.0f);
    // The pops on the copies have not used up the original's own entry.
    g.PopState();
    EXPECT_EQ(g.mColor, Color(0, 0, 0, 255));
}

TEST(GraphicsState, ThreeDFlagComesFromTheInstalledTest)
{
    RecordingImage screen(10, 10);
    RecordingImage other(10, 10);
    // Static, so that the lambda can use it without a capture and still convert to a plain
    // function pointer. It is assigned separately because a static initialiser runs only once.
    static Image* sScreen = nullptr;
    sScreen = &screen;
    // The flag is settled at construction, so this must come before the test function is
    // installed.
    EXPECT_FALSE(Graphics(&screen).mIs3D); // nothing installed
    SetGraphics3DTargetTest([](Image* image) { return image == sScreen; });
    Graphics g(&screen);
    EXPECT_TRUE(g.mIs3D);
    EXPECT_FALSE(Graphics(&other).mIs3D);
    EXPECT_FALSE(Graphics().mIs3D);
    // Carried with the state.
    EXPECT_TRUE(Graphics(g).mIs3D);
    // The setting outlives this test, and sScreen is about to point at a destroyed image.
    SetGraphics3DTargetTest(nullptr);
}
