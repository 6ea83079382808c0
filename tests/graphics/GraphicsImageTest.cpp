// Image draws of the drawing context: plain, clipped, scaled, stretched,
// mirrored, rotated, through matrices and transforms, and nine-piece boxes.
#include "core/Transform2D.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvo;
using namespace gfxtest;

using Calls = std::vector<std::string>;

namespace {

// Draws images through a Graphics context and checks what reaches the destination. Some tests draw
// a NamedImage onto a RecordingImage and compare the call strings from Take(), which also empties
// the record; others draw Coordinates() pixels into a MemoryImage and check where they land. In
// the strings the colour is printed alpha first, and m0 and m1 are the normal and additive draw
// modes. Plain and mirrored blits arrive already cut to the clip, while stretched, float, rotated
// and matrix blits carry an uncut position together with the clip.
constexpr uint32_t kBlack = 0xFF000000u;

// Each pixel tells where it came from: 0xFF00XXYY.
MemoryImage Coordinates(int width, int height)
{
    std::vector<uint32_t> pixels;
    // Rows are the outer loop, so pixel (x, y) sits at index y * width + x, the row-by-row order
    // in which SetBits is handed the data.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(0xFF000000u | uint32_t(x) << 8 | uint32_t(y));
    MemoryImage image(nullptr);
    image.SetBits(pixels.data(), width, height, true);
    return image;
}

// Expected value of source pixel (x, y), by the same formula as Coordinates(); the two must change
// together. From(12, 3) is 0xFF000C03. Both coordinates must lie in 0 to 255, since a larger y
// would spill into the x byte.
uint32_t From(int x, int y)
{
    return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y);
}

} // namespace

TEST(GraphicsImage, WholeImageIsTranslatedAndClippedBeforeTheBlit)
{
    RecordingImage dest(100, 100);
    NamedImage src(20, 10);
    Graphics g(&dest);
    g.Translate(-5, 3);
    // X = -5 puts five source columns left of the destination, so the blit starts at column 0 with
    // source column 5 and is 20 - 5 = 15 wide.
    g.DrawImage(&src, 0, 0);
    g.ClipRect(10, 0, 7, 100); // (5, 3, 7, 97)
    g.DrawImage(&src, 8, 0);   // X = 3: columns 5 to 11 show source 2 to 8
    g.DrawImage(&src, 30, 0);  // wholly outside the clip
    // Two strings for three draws: the last one, at X = 25, lies right of the clip and must make
    // no call, not even one of zero size.
    EXPECT_EQ(dest.Take(), (Calls{"Blit(src 0,3 src=5,0,15,10 #ffffffff m0)", "Blit(src 5,3 src=2,0,7,10 #ffffffff m0)"}));
}

TEST(GraphicsImage, ClippedBlitLandsThePixelsWhereTheyBelong)
{
    MemoryImage src = Coordinates(6, 5);
    MemoryImage image = Solid(8, 8, kBlack); // opaque: the blit copies exactly
    Graphics g(&image);
    g.Translate(-2, 1);
    // Moved to (-2, 1, 5, 3) and cut at the left edge to 3 x 3. Column 0 then shows source column
    // 2, so the expected pixels start at From(2, 0) and none of them equals kBlack.
    g.ClipRect(0, 0, 5, 3); // destination (0, 1) to (2, 3)
    g.DrawImage(&src, 0, 0);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Exactly the clipped area. Everything outside must still be the background, which
            // catches a blit that runs past the clip as well as one that is shifted.
            const bool inside = x < 3 && y >= 1 && y < 4;
            EXPECT_EQ(At(image, x, y), inside ? From(x + 2, y - 1) : kBlack) << x << "," << y;
        }
}

// A source rectangle that leaves the image is rejected whole, not cut to the part that exists.
// Each case goes through the plain, the unmirrored DrawImageMirror and the scaled path.
TEST(GraphicsImage, SourceRectangleMustLieInsideTheImage)
{
    struct Case {
        Rect src;
        const char* expected; // null: nothing drawn
    };
    // The second case ends exactly on the right and bottom edges, 15 + 5 = 20 and 5 + 5 = 10,
    // which is still inside. In the last one x + width is 2147483700, more than an int holds, so a
    // bounds test that simply adds the two in int would overflow.
    const Case cases[] = {
        {Rect(0, 0, 20, 10), "Blit(src 10,20 src=0,0,20,10 #ffffffff m0)"},
        {Rect(15, 5, 5, 5), "Blit(src 10,20 src=15,5,5,5 #ffffffff m0)"},
        {Rect(1, 0, 20, 10), nullptr}, // past the right edge
        {Rect(0, 1, 20, 10), nullptr}, // past the bottom edge
        {Rect(-1, 0, 5, 5), nullptr},  // left of the image
        {Rect(0, -2, 5, 5), nullptr},  // above the image
        {Rect(2147483600, 0, 100, 5), nullptr},
    };
    for (const Case& c : cases) {
        // A fresh destination and context for each case, so that the mScaleX set below does not
        // reach the unscaled draws of the next one.
        RecordingImage dest(100, 100);
        NamedImage src(20, 10);
        Graphics g(&dest);
        g.DrawImage(&src, 10, 20, c.src);
        // With mirror false this must give the same call as the plain draw, hence the one expected
        // string for both calls[0] and calls[1].
        g.DrawImageMirror(&src, 10, 20, c.src, false);
        g.mScaleX = 2.0f; // the scaled path makes the same test
        g.DrawImage(&src, 10, 20, c.src);
        const Calls calls = dest.Take();
        if (c.expected == nullptr) {
            EXPECT_TRUE(calls.empty()) << R(c.src);
        } else {
            // ASSERT rather than EXPECT, because the indexing below would read past the end of a
            // shorter list. The third call comes from the scaled draw and is only counted, not
            // compared.
            ASSERT_EQ(calls.size(), 3u) << R(c.src);
            EXPECT_EQ(calls[0], c.expected);
            EXPECT_EQ(calls[1], c.expected);
        }
    }
}

TEST(GraphicsImage, NegativeSourceOriginDrawsNothingIntoMemory)
{
    MemoryImage src = Coordinates(4, 4);
    MemoryImage image = Solid(6, 6, kBlack);
    Graphics g(&image);
    // The 2 x 2 pixels at the source's top-left corner do lie inside this rectangle, yet none of
    // them may appear.
    g.DrawImage(&src, 2, 2, Rect(-2, -2, 4, 4));
    // Takes the mirrored path, where the cases of the previous test pass mirror as false.
    g.DrawImageMirror(&src, 2, 2, Rect(-2, 0, 4, 4), true);
    // Six rows of six dots: each pixel still has the background colour given to Picture.
    EXPECT_EQ(Picture(image, kBlack), std::vector<std::string>(6, "......"));
}

TEST(GraphicsImage, ImagesUseWhiteUnlessColourisingAndAlwaysTheDrawMode)
{
    RecordingImage dest(100, 100);
    NamedImage src(4, 4);
    Graphics g(&dest);
    // Red, green, blue, alpha, so it appears in the strings as #40102030.
    g.SetColor(Color(0x10, 0x20, 0x30, 0x40));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    // Colourising is still off, so the colour set above is ignored and white is passed; the
    // additive mode applies all the same.
    g.DrawImage(&src, 0, 0);
    g.SetColorizeImages(true);
    g.DrawImage(&src, 0, 0);
    g.DrawImageF(&src, 0, 0);
    // The destination size differs from the 4 x 4 source, which selects the stretching overload;
    // colour and mode must reach it too.
    g.DrawImage(&src, 0, 0, 8, 8);
    EXPECT_EQ(dest.Take(), (Calls{"Blit(src 0,0 src=0,0,4,4 #ffffffff m1)", "Blit(src 0,0 src=0,0,4,4 #40102030 m1)",
                                  "BlitF(src 0,0 src=0,0,4,4 clip=0,0,100,100 #40102030 m1)",
                                  "StretchBlit(src dest=0,0,8,8 src=0,0,4,4 clip=0,0,100,100 #40102030 m1)"}));
}

// The translation is added first, then the distance from the scale origin is scaled: the position
// is rounded down and the size up.
TEST(GraphicsImage, ScaleStretchesAboutTheScaleOrigin)
{
    RecordingImage dest(100, 100);
    NamedImage src(20, 10);
    Graphics g(&dest);
    g.Translate(1, 0);
    g.mScaleX = 2.0f;
    g.mScaleY = 0.5f;
    g.mScaleOriginX = 10.0f;
    g.mScaleOriginY = 10.0f;
    g.SetFastStretch(true);
    // X = 21 -> floor(11 * 2) + 10 = 32; Y = 30 -> floor(20 * 0.5) + 10 = 20;
    // 5 * 2 = 10 wide, ceil(7 * 0.5) = 4 high.
    g.DrawImage(&src, 20, 30, Rect(2, 2, 5, 7));
    // The box is 20 * 2 = 40 wide and 10 * 0.5 = 5 high. It begins left of the destination and is
    // passed on uncut, since the clip goes along with the stretch.
    g.DrawImage(&src, -1, 0); // X = 0 -> floor(-20) + 10 = -10; Y = floor(-5) + 10 = 5
    // Fills are never scaled.
    g.FillRect(0, 0, 2, 2);
    EXPECT_EQ(dest.Take(), (Calls{"StretchBlit(src dest=32,20,10,4 src=2,2,5,7 clip=0,0,100,100 #ffffffff m0 fast)",
                                  "StretchBlit(src dest=-10,5,40,5 src=0,0,20,10 clip=0,0,100,100 #ffffffff m0 fast)",
                                  "FillRect(1,0,2,2 #ff000000 m0)"}));
}

TEST(GraphicsImage, StretchesPassTheTranslatedDestinationAndTheClip)
{
    RecordingImage dest(100, 100);
    NamedImage src(20, 10);
    Graphics g(&dest);
    // The sum of coordinate and translation is truncated toward zero: 0 + 3.9 gives 3 and 0 - 1.5
    // gives -1, while (1, 2) becomes (4.9, 0.5) and so (4, 0).
    g.TranslateF(3.9f, -1.5f);
    // Becomes (3, -1, 50, 50), and cutting off the row above the destination leaves (3, 0, 50,
    // 49).
    g.ClipRect(0, 0, 50, 50);
    g.DrawImage(&src, 0, 0, 40, 20);
    g.DrawImage(&src, Rect(1, 2, 30, 3), Rect(4, 4, 2, 2));
    g.DrawImageMirror(&src, Rect(1, 2, 30, 3), Rect(4, 4, 2, 2), true);
    // Without mirroring this must fall back to the ordinary StretchBlit.
    g.DrawImageMirror(&src, Rect(1, 2, 30, 3), Rect(4, 4, 2, 2), false);
    EXPECT_EQ(dest.Take(),
              (Calls{"StretchBlit(src dest=3,-1,40,20 src=0,0,20,10 clip=3,0,50,49 #ffffffff m0)",
                     "StretchBlit(src dest=4,0,30,3 src=4,4,2,2 clip=3,0,50,49 #ffffffff m0)",
                     "StretchBlitMirrored(src dest=4,0,30,3 src=4,4,2,2 clip=3,0,50,49 #ffffffff m0)",
                     "StretchBlit(src dest=4,0,30,3 src=4,4,2,2 clip=3,0,50,49 #ffffffff m0)"}));
}

// Cutting columns off the left of a mirrored image removes them from the right of its source, so
// the visible source column is x + width - offset - visible width.
TEST(GraphicsImage, MirroredBlitTakesTheRightHandPartOfTheSourceForTheLeftOfTheClip)
{
    RecordingImage dest(100, 100);
    NamedImage src(20, 10);
    Graphics g(&dest);
    g.ClipRect(8, 0, 4, 100);
    // Columns 8 to 11 are offsets 3 to 6 from x = 5; mirrored they show
    // source columns 8 down to 5.
    g.DrawImageMirror(&src, 5, 0, Rect(2, 1, 10, 6), true);
    g.DrawImageMirror(&src, 30, 0, Rect(2, 1, 10, 6), true); // clipped away
    g.DrawImageMirror(&src, 5, 0, Rect(12, 1, 10, 6), true); // past the right edge
    g.mScaleX = 3.0f;                                         // the mirrored blit is never scaled
    g.DrawImageMirror(&src, 5, 0, Rect(2, 1, 10, 6), true);
    // 2 + 10 - 3 - 4 = 5 is the source column, with 4 columns visible. The rectangle is given in
    // unmirrored source coordinates and the destination does the flip. Both strings are equal
    // because the scale has no effect.
    EXPECT_EQ(dest.Take(), (Calls{"BlitMirrored(src 8,0 src=5,1,4,6 #ffffffff m0)",
                                  "BlitMirrored(src 8,0 src=5,1,4,6 #ffffffff m0)"}));
}

TEST(GraphicsImage, FloatRotatedAndMatrixDrawsPassTheClipAndAddTheTranslation)
{
    RecordingImage dest(100, 100);
    NamedImage src(20, 10);
    Graphics g(&dest);
    // These draws keep the fraction of the position, 1.5 + 0.25 = 1.75, while the clip is
    // truncated to whole pixels and starts at (0, 2).
    g.TranslateF(0.25f, 2.0f);
    g.ClipRect(0, 0, 60, 60);
    g.DrawImageF(&src, 1.5f, 1.0f);
    g.DrawImageF(&src, 1.5f, 1.0f, Rect(1, 2, 3, 4));
    g.DrawImageRotatedF(&src, 1.5f, 1.0f, 0.75, 4.5f, 5.0f);
    g.DrawImageRotatedF(&src, 1.5f, 1.0f, 0.75, 4.5f, 5.0f, Rect(1, 2, 3, 4));
    // The integer form also keeps the fraction of the translation: 3 + 0.25 = 3.25, not 3. The
    // rotation centre is relative to the image and is passed on untranslated.
    g.DrawImageRotated(&src, 3, 4, -1.0, 6, 7);
    g.DrawImageRotated(&src, 3, 4, -1.0, 6, 7, Rect(1, 2, 3, 4));
    TransformMatrix m;
    m.Scale(2.0f, 3.0f);
    // Applied after the scale, so the offsets stay 5 and 6 in the matrix instead of becoming 10
    // and 18.
    m.Translate(5.0f, 6.0f);
    // The position goes beside the matrix, as (10.25, 22) after translation, and is not multiplied
    // into it.
    g.DrawImageMatrix(&src, m, 10.0f, 20.0f);
    // Set only before the last draw, so that just its string ends in blend.
    g.SetLinearBlend(true);
    g.DrawImageMatrix(&src, m, Rect(1, 2, 3, 4), 10.0f, 20.0f);
    EXPECT_EQ(dest.Take(),
              (Calls{
                  "BlitF(src 1.75,3 src=0,0,20,10 clip=0,2,60,60 #ffffffff m0)",
                  "BlitF(src 1.75,3 src=1,2,3,4 clip=0,2,60,60 #ffffffff m0)",
                  "BlitRotated(src 1.75,3 src=0,0,20,10 clip=0,2,60,60 #ffffffff m0 a=0.75 c=4.5,5)",
                  "BlitRotated(src 1.75,3 src=1,2,3,4 clip=0,2,60,60 #ffffffff m0 a=0.75 c=4.5,5)",
                  "BlitRotated(src 3.25,6 src=0,0,20,10 clip=0,2,60,60 #ffffffff m0 a=-1 c=6,7)",
                  "BlitRotated(src 3.25,6 src=1,2,3,4 clip=0,2,60,60 #ffffffff m0 a=-1 c=6,7)",
                  "BlitMatrix(src 10.25,22 [2 0 5; 0 3 6; 0 0 1] clip=0,2,60,60 #ffffffff m0 src=0,0,20,10)",
                  "BlitMatrix(src 10.25,22 [2 0 5; 0 3 6; 0 0 1] clip=0,2,60,60 #ffffffff m0 src=1,2,3,4 blend)",
              }));
}

// --- Transforms -------------------------------------------------------------

namespace {

// One transform with the calls expected from the integer and the float form. In the strings CLIP
// stands for the clip, colour and mode, which the test fills in.
struct TransformCase {
    const char* name;
    Transform2D transform;
    Calls integerForm; // DrawImageTransform (src, t, 100, 50)
    Calls floatForm;   // DrawImageTransformF (src, t, 100, 50)
};

Transform2D Translated(float x, float y)
{
    Transform2D t;
    t.Translate(x, y);
    return t;
}

// Translations on both sides of the rotation, because they act differently: the earlier one moves
// the rotation centre, the later one only the position.
Transform2D Rotated()
{
    Transform2D t;
    t.Translate(3, 2); // before the rotation
    t.RotateRad(0.5f);
    t.Translate(7, 1); // after it
    return t;
}

// The two scales multiply, so (-1, 1) followed by (2, 1) mirrors and doubles the width. The second
// is 1, no change, when left out.
Transform2D Scaled(float sx1, float sy1, float sx2 = 1, float sy2 = 1)
{
    Transform2D t;
    t.Scale(sx1, sy1);
    t.Scale(sx2, sy2);
    t.Translate(5, 5); // after the scale
    return t;
}

} // namespace

TEST(GraphicsTransform, EachKindOfTransformTakesItsBlit)
{
    // Source 20 x 10: half sizes 10 and 5.
    const char* const clip = "clip=0,0,200,200 #ffffffff m0";
    // Replaces the first CLIP and returns other strings unchanged, such as those of Blit and
    // BlitMirrored, which carry no clip.
    auto with = [&](std::string call) {
        const size_t at = call.find("CLIP");
        if (at != std::string::npos)
            call.replace(at, 4, clip);
        return call;
    };
    // Translation: 100 + 10 - 10 + 0.5 = 100.5 and 50 + 4 - 5 + 0.5 = 49.5, truncated in the
    // integer form. Rotation: the centre is (10 - 3, 5 - 2) = (7, 3), and x is 100 + 7 - 7 + 0.5.
    // Scale: 20 x 10 becomes 40 x 30 centred on (105, 55), so it starts at (85, 40). The matrix
    // blit gets the plain position (100, 50) without half sizes.
    const TransformCase cases[] = {
        {"translation", Translated(10, 4), {"Blit(src 100,49 src=0,0,20,10 #ffffffff m0)"},
         {"BlitF(src 100.5,49.5 src=0,0,20,10 CLIP)"}},
        {"rotation", Rotated(), {"BlitRotated(src 100,48 src=0,0,20,10 CLIP a=0.5 c=7,3)"},
         {"BlitRotated(src 100.5,48.5 src=0,0,20,10 CLIP a=0.5 c=7,3)"}},
        {"scale", Scaled(2, 3), {"StretchBlit(src dest=85,40,40,30 src=0,0,20,10 CLIP)"},
         {"StretchBlit(src dest=85,40,40,30 src=0,0,20,10 CLIP)"}},
        {"mirror", Scaled(-1, 1), {"BlitMirrored(src 95,50 src=0,0,20,10 #ffffffff m0)"},
         {"BlitMirrored(src 95,50 src=0,0,20,10 #ffffffff m0)"}},
        // A mirror with a y scale: the box of the unmirrored scale, mirrored.
        {"mirror and y scale", Scaled(-1, 2), {"StretchBlitMirrored(src dest=95,45,20,20 src=0,0,20,10 CLIP)"},
         {"StretchBlitMirrored(src dest=95,45,20,20 src=0,0,20,10 CLIP)"}},
        {"mirror and x scale", Scaled(-1, 1, 2, 1),
         {"StretchBlitMirrored(src dest=85,50,40,10 src=0,0,20,10 CLIP)"},
         {"StretchBlitMirrored(src dest=85,50,40,10 src=0,0,20,10 CLIP)"}},
        // A negative y scale needs the full matrix.
        {"complex", Scaled(1, -1), {"BlitMatrix(src 100,50 [1 0 5; 0 -1 5; 0 0 1] CLIP src=0,0,20,10)"},
         {"BlitMatrix(src 100,50 [1 0 5; 0 -1 5; 0 0 1] CLIP src=0,0,20,10)"}},
    };
    for (const TransformCase& c : cases) {
        RecordingImage dest(200, 200);
        NamedImage src(20, 10);
        Graphics g(&dest);
        g.DrawImageTransform(&src, c.transform, 100, 50);
        Calls want;
        for (const std::string& call : c.integerForm)
            want.push_back(with(call));
        EXPECT_EQ(dest.Take(), want) << c.name << " (integer form)";
        g.DrawImageTransformF(&src, c.transform, 100.0f, 50.0f);
        // Take() has emptied the record, so the second comparison must expect the float form's
        // call alone.
        want.clear();
        for (const std::string& call : c.floatForm)
            want.push_back(with(call));
        EXPECT_EQ(dest.Take(), want) << c.name << " (float form)";
    }
}

// The half sizes come from the source rectangle, not from the image; the image's own 10 and 5
// would give (100.5, 45.5) instead.
TEST(GraphicsTransform, SourceRectangleSetsTheCentre)
{
    RecordingImage dest(200, 200);
    NamedImage src(20, 10);
    Graphics g(&dest);
    // Source 8 x 6: half sizes 4 and 3; position 100 + 10 - 4 + 0.5, 50 - 3 + 0.5.
    g.DrawImageTransform(&src, Translated(10, 0), Rect(2, 2, 8, 6), 100, 50);
    g.DrawImageTransformF(&src, Translated(10, 0), Rect(2, 2, 8, 6), 100.0f, 50.0f);
    EXPECT_EQ(dest.Take(), (Calls{"Blit(src 106,47 src=2,2,8,6 #ffffffff m0)",
                                  "BlitF(src 106.5,47.5 src=2,2,8,6 clip=0,0,200,200 #ffffffff m0)"}));
}

TEST(GraphicsTransform, OnThe3DDisplayTheFloatFormsGoThroughTheMatrix)
{
    RecordingImage dest(200, 200);
    NamedImage src(20, 10);
    Graphics g(&dest);
    // Set by hand, so that the flag alone makes the difference; without it the same float draw is
    // a BlitF at (100.5, 49.5).
    g.mIs3D = true;
    g.DrawImageTransformF(&src, Translated(10, 4), 100.0f, 50.0f);
    g.DrawImageTransform(&src, Translated(10, 4), 100, 50); // the integer forms never do
    EXPECT_EQ(dest.Take(),
              (Calls{"BlitMatrix(src 100,50 [1 0 10; 0 1 4; 0 0 1] clip=0,0,200,200 #ffffffff m0 src=0,0,20,10)",
                     "Blit(src 100,49 src=0,0,20,10 #ffffffff m0)"}));
}

TEST(GraphicsTransform, DrawingDoesNotChangeTheCallersTransform)
{
    RecordingImage dest(200, 200);
    NamedImage src(20, 10);
    Graphics g(&dest);
    Transform2D t = Scaled(1, -1);
    // If the draw rebuilt the matrix because of this flag, the values compared below could change.
    t.mNeedsUpdate = true; // a complex transform never rebuilds from its fields
    // A copy by value; a reference would compare the matrix with itself and pass whatever the draw
    // did.
    const Matrix3 before = t.mMatrix;
    g.DrawImageTransform(&src, t, 0, 0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.mMatrix.m[r][c], before.m[r][c]);
}

// --- Nine-piece box ---------------------------------------------------------

TEST(GraphicsBox, CornersEdgesAndCentreAreTiledAndClipped)
{
    // The 30 x 30 source is split into nine 10 x 10 pieces. Between the corners lie 95 - 20 = 75
    // columns, seven full tiles and one of 5, and 37 - 20 = 17 rows, one full tile and one of 7.
    RecordingImage dest(200, 200);
    NamedImage src(30, 30);
    Graphics g(&dest);
    g.DrawImageBox(Rect(0, 0, 95, 37), &src);
    const Calls calls = dest.Take();
    // 4 corners, 8 top and 8 bottom tiles, 2 left and 2 right, 8 x 2 centre.
    ASSERT_EQ(calls.size(), 4u + 16u + 4u + 16u);
    // Corners come first: top left, top right, bottom left, bottom right. The far ones start at 95
    // - 10 = 85 and 37 - 10 = 27.
    EXPECT_EQ(Calls(calls.begin(), calls.begin() + 4),
              (Calls{"Blit(src 0,0 src=0,0,10,10 #ffffffff m0)", "Blit(src 85,0 src=20,0,10,10 #ffffffff m0)",
                     "Blit(src 0,27 src=0,20,10,10 #ffffffff m0)", "Blit(src 85,27 src=20,20,10,10 #ffffffff m0)"}));
    // The last edge tiles are cut at the inner edge of the corners.
    EXPECT_EQ(calls[4], "Blit(src 10,0 src=10,0,10,10 #ffffffff m0)");
    EXPECT_EQ(calls[5], "Blit(src 10,27 src=10,20,10,10 #ffffffff m0)");
    // Top and bottom tiles alternate from index 4, so the eighth pair is at 4 + 2 * 7 = 18 and 19,
    // at x = 10 + 70 = 80.
    EXPECT_EQ(calls[18], "Blit(src 80,0 src=10,0,5,10 #ffffffff m0)");
    EXPECT_EQ(calls[19], "Blit(src 80,27 src=10,20,5,10 #ffffffff m0)");
    // Left and right tiles alternate from index 20; this is the second pair, cut to 27 - 20 = 7
    // rows.
    EXPECT_EQ(calls[22], "Blit(src 0,20 src=0,10,10,7 #ffffffff m0)");
    EXPECT_EQ(calls[23], "Blit(src 85,20 src=20,10,10,7 #ffffffff m0)");
    EXPECT_EQ(calls.back(), "Blit(src 80,20 src=10,10,5,7 #ffffffff m0)");
    // The context's own clip is untouched.
    EXPECT_EQ(g.mClip, Rect(0, 0, 200, 200));
}

TEST(GraphicsBox, EveryDestinationPixelComesFromItsPiece)
{
    MemoryImage src = Coordinates(30, 30);
    MemoryImage image = Solid(100, 40, kBlack);
    Graphics g(&image);
    // Leaves a margin of background on each side of the 95 x 37 box, so drawing outside it shows
    // up too.
    g.Translate(2, 1);
    g.DrawImageBox(Rect(0, 0, 95, 37), &src);
    auto map = [](int d, int size) { // destination offset -> source coordinate
        if (d < 10)
            return d;
        if (d >= size - 10)
            return 20 + d - (size - 10);
        // The middle repeats source columns 10 to 19. For size 95, offset 84 gives 10 + 74 % 10 =
        // 14, the last column of the cut tile, and offset 85 is already corner column 20.
        return 10 + (d - 10) % 10;
    };
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const int dx = x - 2, dy = y - 1;
            const bool inside = dx >= 0 && dx < 95 && dy >= 0 && dy < 37;
            ASSERT_EQ(At(image, x, y), inside ? From(map(dx, 95), map(dy, 37)) : kBlack) << x << "," << y;
        }
}

TEST(GraphicsBox, SourceRectangleFormAndEmptySource)
{
    RecordingImage dest(200, 200);
    NamedImage src(40, 40);
    Graphics g(&dest);
    // The source rectangle comes before the destination. A third of a zero width is zero, a tile
    // step that could not cross the middle, so an empty or negative source must draw nothing.
    g.DrawImageBox(Rect(4, 4, 0, 9), Rect(0, 0, 50, 50), &src);
    g.DrawImageBox(Rect(4, 4, 9, -1), Rect(0, 0, 50, 50), &src);
    EXPECT_TRUE(dest.Take().empty());
    // 9 x 9 from (4, 4) into exactly its own size: one of each piece.
    g.DrawImageBox(Rect(4, 4, 9, 9), Rect(10, 10, 9, 9), &src);
    // Pieces are 9 / 3 = 3 pixels, at source 4, 7 and 10 and destination 10, 13 and 16, in the
    // same order as for the large box: corners, top, bottom, left, right, centre.
    EXPECT_EQ(dest.Take(),
              (Calls{"Blit(src 10,10 src=4,4,3,3 #ffffffff m0)", "Blit(src 16,10 src=10,4,3,3 #ffffffff m0)",
                     "Blit(src 10,16 src=4,10,3,3 #ffffffff m0)", "Blit(src 16,16 src=10,10,3,3 #ffffffff m0)",
                     "Blit(src 13,10 src=7,4,3,3 #ffffffff m0)", "Blit(src 13,16 src=7,10,3,3 #ffffffff m0)",
                     "Blit(src 10,13 src=4,7,3,3 #ffffffff m0)", "Blit(src 16,13 src=10,7,3,3 #ffffffff m0)",
                     "Blit(src 13,13 src=7,7,3,3 #ffffffff m0)"}));
}
