// Fills, outlines, lines and polygon fills of the drawing context: the
// destination calls they make and the pixels they give in a memory image.
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Korvo;
using namespace gfxtest;

using Calls = std::vector<std::string>;

TEST(GraphicsFill, FillRectIsTranslatedClippedAndSkippedAtAlphaZero)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.Translate(5, 5);
    g.ClipRect(0, 0, 20, 20); // (5, 5, 20, 20)
    g.SetColor(Color(0x11, 0x22, 0x33, 0x80));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    // Translation gives (15, -5, 30, 30), which spans x 15 to 45 and y -5 to 25. The clip ends at
    // 25 both ways and starts at y 5, leaving (15, 5, 10, 20).
    g.FillRect(10, -10, 30, 30);
    g.FillRect(Rect(1, 2, 3, 4));
    g.SetColor(Color(255, 255, 255, 0));
    // Adds no third call to the expected list: a fill with alpha 0 stops before the destination,
    // even in additive mode.
    g.FillRect(0, 0, 10, 10);
    EXPECT_EQ(dest.Take(), (Calls{"FillRect(15,5,10,20 #80112233 m1)", "FillRect(6,7,3,4 #80112233 m1)"}));
}

TEST(GraphicsFill, ALimitHoldsPastClearingOrSettingTheClip)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // The limit spans 10 to 40 both ways and is kept apart from the clip: clearing the clip falls
    // back to the limit, not to the whole destination.
    g.LimitTo(Rect(10, 10, 30, 30));
    g.SetColor(Color(1, 2, 3));
    g.FillRect(0, 0, 100, 100);
    g.ClearClipRect();
    g.FillRect(0, 0, 100, 100);
    // The clip starts at 30 and the limit ends at 40, so only (30, 30, 10, 10) is left of the 50
    // by 50 asked for.
    g.SetClipRect(30, 30, 50, 50);
    g.FillRect(0, 0, 100, 100);
    // The copy must carry the limit along. Without it, clearing the copy's clip would let its fill
    // start at 0,0 instead of 10,10.
    Graphics copy(g);
    copy.ClearClipRect();
    copy.FillRect(0, 0, 20, 20);
    EXPECT_EQ(dest.Take(), (Calls{"FillRect(10,10,30,30 #ff010203 m0)", "FillRect(10,10,30,30 #ff010203 m0)",
                                  "FillRect(30,30,10,10 #ff010203 m0)", "FillRect(10,10,10,10 #ff010203 m0)"}));
}

TEST(GraphicsFill, FillRectPixelsHonourTheDrawMode)
{
    MemoryImage image = Solid(6, 4, 0xFF101010);
    Graphics g(&image);
    g.SetColor(Color(0x20, 0x30, 0x40));
    g.FillRect(0, 0, 2, 4);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    // Adds channel by channel to the background: 10+20, 10+30 and 10+40 in hex give 30, 40 and 50.
    g.FillRect(2, 0, 2, 4);
    g.SetColor(Color(0xF0, 0xF0, 0xF0));
    // Column 3 holds the earlier sum and column 4 the bare background. Even there 10+F0 is 100 in
    // hex, one more than a channel holds, so it must clamp to FF and not wrap to 0. Column 5 lies
    // past both additive fills.
    g.FillRect(3, 0, 2, 4); // saturates where it meets the first additive fill
    EXPECT_EQ(At(image, 0, 0), 0xFF203040u);
    EXPECT_EQ(At(image, 2, 3), 0xFF304050u);
    EXPECT_EQ(At(image, 3, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(image, 4, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(image, 5, 0), 0xFF101010u);
}

TEST(GraphicsFill, ClearRectIsTranslatedAndClipped)
{
    RecordingImage dest(50, 50);
    Graphics g(&dest);
    g.Translate(-5, 3);
    // Alpha 0 would make a fill vanish, but a clear still goes through. The rectangle moves to x
    // -5, so its left half is cut and 5 columns remain.
    g.SetColor(Color(0, 0, 0, 0)); // the colour does not matter
    g.ClearRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(dest.Take(), (Calls{"ClearRect(0,3,5,10)"}));
}

TEST(GraphicsOutline, InsideTheClipOneDestinationCallOtherwiseFourClippedFills)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    g.Translate(2, 3);
    // An outline of width 10 and height 5 touches 11 by 6 pixels, because its right and bottom
    // lines lie at x + width and y + height. A clip of just that size still takes the single-call
    // path.
    g.ClipRect(0, 0, 11, 6); // (2, 3, 11, 6): exactly the outline of (0, 0, 10, 5)
    g.DrawRect(0, 0, 10, 5);
    EXPECT_EQ(dest.Take(), (Calls{"DrawRect(2,3,10,5 #ff000000 m0)"}));

    // The right line now falls on x 13, while the clip's last column is 12. The top and bottom
    // lines lose one pixel, and the right side is still sent, with width 0. The sides start a row
    // below the top and are 4 high, so no corner is painted twice, which would show in additive or
    // translucent drawing.
    g.DrawRect(Rect(1, 0, 10, 5)); // one column past the clip
    EXPECT_EQ(dest.Take(), (Calls{"FillRect(3,3,10,1 #ff000000 m0)", "FillRect(3,8,10,1 #ff000000 m0)",
                                  "FillRect(3,4,1,4 #ff000000 m0)", "FillRect(13,4,0,4 #ff000000 m0)"}));

    g.SetColor(Color(255, 0, 0, 0));
    g.DrawRect(0, 0, 10, 5);
    EXPECT_TRUE(dest.Take().empty());
}

TEST(GraphicsOutline, CoversWidthPlusOneByHeightPlusOnePixels)
{
    const std::vector<std::string> expected = {
        "............", //
        ".###########", //
        ".#.........#", //
        ".#.........#", //
        ".#.........#", //
        ".#.........#", //
        ".###########", //
        "............", //
    };
    // Both ways of drawing the outline must give the same pixels, apart from the row that the clip
    // removes.
    for (bool atClipEdge : {false, true}) {
        MemoryImage image = Solid(12, 8);
        Graphics g(&image);
        g.SetColor(Color(0, 200, 0));
        g.Translate(1, 1);
        if (atClipEdge)
            g.ClipRect(0, 0, 11, 5); // cuts off the bottom line: four clipped fills
        g.DrawRect(0, 0, 10, 5);
        std::vector<std::string> want = expected;
        if (atClipEdge)
            want[6] = "............";
        EXPECT_EQ(Picture(image), want) << "at clip edge: " << atClipEdge;
    }
}

TEST(GraphicsLine, LinesAreClippedToTheClipRectangle)
{
    struct Case {
        int x1, y1, x2, y2;
        const char* expected; // null: nothing drawn
    };
    // Ends are cut to the last pixel, 9, and not to the size, 10. For the line from (0, 0) to (10,
    // 20), y stops at 9 and x follows the slope to 9 * 10 / 20 = 4.5, so cut ends may be
    // fractions. The second case shows that a reversed line gives the same call as the first. The
    // last four lie wholly right of, left of, above and below the destination; y 10 is already
    // outside.
    const Case cases[] = {
        {-10, 5, 20, 5, "DrawLine(0,5 9,5 #ff000000 m0)"},
        {20, 5, -10, 5, "DrawLine(0,5 9,5 #ff000000 m0)"},
        {-5, -5, 15, 15, "DrawLine(0,0 9,9 #ff000000 m0)"},
        {3, -4, 3, 20, "DrawLine(3,0 3,9 #ff000000 m0)"},
        {0, 0, 10, 20, "DrawLine(0,0 4.5,9 #ff000000 m0)"},
        {2, 8, 7, 1, "DrawLine(7,1 2,8 #ff000000 m0)"}, // wholly inside; ordered by y last
        {12, 0, 15, 5, nullptr},
        {-3, 0, -1, 9, nullptr},
        {0, -3, 5, -1, nullptr},
        {0, 10, 5, 12, nullptr},
    };
    for (const Case& c : cases) {
        // A fresh destination and context for each case keep calls and clipping from carrying
        // over.
        RecordingImage dest(10, 10);
        Graphics g(&dest);
        g.DrawLine(c.x1, c.y1, c.x2, c.y2);
        const Calls calls = dest.Take();
        if (c.expected == nullptr)
            EXPECT_TRUE(calls.empty()) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
        else
            EXPECT_EQ(calls, Calls{c.expected}) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
    }
}

TEST(GraphicsLine, TranslationIsKeptInDoublesAndTheAAFormUsesDrawLineAA)
{
    RecordingImage dest(100, 100);
    Graphics g(&dest);
    // Quarters and halves are exact in binary, so the printed coordinates can be compared as text.
    // Rounding the offset to whole pixels would turn 2.5 and 3.25 into other numbers here.
    g.TranslateF(2.5f, 3.25f);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawLine(0, 0, 4, 0);
    g.DrawLineAA(0, 0, 4, 2);
    EXPECT_EQ(dest.Take(), (Calls{"DrawLine(2.5,3.25 6.5,3.25 #04010203 m1)",
                                  "DrawLineAA(2.5,3.25 6.5,5.25 #04010203 m1)"}));
}

TEST(GraphicsPolygon, FillsThePixelsWhoseCentresLieInside)
{
    MemoryImage image = Solid(10, 10);
    Graphics g(&image);
    g.SetColor(Color(200, 0, 0));
    // A chevron: the notch from the top makes the polygon concave.
    const Point chevron[5] = {{0, 0}, {4, 4}, {8, 0}, {8, 8}, {0, 8}};
    // Row 0 samples at y 0.5, where the notch runs from x 0.5 to 7.5. The centres of pixels 0 and
    // 7 lie right on those edges and count as inside. Each row down narrows the notch by one pixel
    // a side, until at row 3 the two spans meet.
    g.PolyFill(chevron, 5, false);
    EXPECT_EQ(Picture(image), (std::vector<std::string>{
                                  "#......#..", //
                                  "##....##..", //
                                  "###..###..", //
                                  "########..", //
                                  "########..", //
                                  "########..", //
                                  "########..", //
                                  "########..", //
                                  "..........", //
                                  "..........", //
                              }));
    EXPECT_EQ(At(image, 0, 0), 0xFFC80000u);
}

TEST(GraphicsPolygon, SpansOfATriangleAreExact)
{
    RecordingImage dest(20, 20);
    Graphics g(&dest);
    const Point tri[3] = {{0, 0}, {8, 0}, {0, 8}};
    g.PolyFill(tri, 3, false);
    // Stops the test on a wrong count, since the loop below indexes eight spans.
    ASSERT_EQ(dest.mSpans.size(), 8u);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(dest.mSpans[size_t(y)].mY, y);
        EXPECT_EQ(dest.mSpans[size_t(y)].mX, 0);
        // At the row's centre the slanted edge is at x = 8 - (y + 0.5). Row 0 gives 7.5, the
        // centre of pixel 7, so 8 pixels are in; row 7 gives 0.5, so one is.
        EXPECT_EQ(dest.mSpans[size_t(y)].mWidth, 8 - y);
    }
}

TEST(GraphicsPolygon, TranslationAndClipApply)
{
    MemoryImage image = Solid(10, 8);
    Graphics g(&image);
    g.SetColor(Color(0, 0, 255));
    g.Translate(3, 2);
    g.ClipRect(-3, 1, 8, 100); // (0, 3) to the right edge x = 7
    const Point square[4] = {{0, 0}, {6, 0}, {6, 4}, {0, 4}};
    // The square lands on x 3 to 9 and y 2 to 6. The clip drops row 2 at the top and column 8 at
    // the right, leaving 5 by 3 pixels.
    g.PolyFill(square, 4, false);
    EXPECT_EQ(Picture(image), (std::vector<std::string>{
                                  "..........", //
                                  "..........", //
                                  "..........", //
                                  "...#####..", //
                                  "...#####..", //
                                  "...#####..", //
                                  "..........", //
                                  "..........", //
                              }));
}

TEST(GraphicsPolygon, HalfPixelTranslationMovesTheSampleGrid)
{
    RecordingImage dest(20, 20);
    Graphics g(&dest);
    g.TranslateF(0.5f, 0.5f);
    const Point square[4] = {{0, 0}, {4, 0}, {4, 2}, {0, 2}};
    g.PolyFill(square, 4, false);
    // Edges at x = 0.5 and 4.5, y = 0.5 and 2.5. Rows sample at row + 0.5:
    // the top edge's row is in, the bottom edge's out. Across a row both
    // end pixels whose sample points lie on an edge are in: 0 to 4.
    ASSERT_EQ(dest.mSpans.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(dest.mSpans[size_t(i)].mY, i);
        EXPECT_EQ(dest.mSpans[size_t(i)].mX, 0);
        EXPECT_EQ(dest.mSpans[size_t(i)].mWidth, 5);
    }
}

TEST(GraphicsPolygon, AlphaZeroStillReachesTheDestinationWithTheDrawMode)
{
    RecordingImage dest(20, 20);
    Graphics g(&dest);
    g.SetColor(Color(255, 0, 0, 0));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    const Point square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // Unlike a rectangle fill or an outline, a polygon fill has no early exit for alpha 0, so all
    // four rows arrive and the destination has to deal with the alpha.
    g.PolyFill(square, 4, false);
    EXPECT_EQ(dest.Take(), (Calls{"FillScanLines(n=4 #00ff0000 m1)"}));
}

TEST(GraphicsPolygon, ConvexPolygonsAreOfferedToTheDestinationFirst)
{
    RecordingImage dest(20, 20);
    Graphics g(&dest);
    // The destination's own polygon call gets the offset cut toward zero, so -1.2 becomes -1 and
    // not -2. The clip is moved by the same whole numbers: its top at -1 is cut to 0, which leaves
    // a height of 9.
    g.TranslateF(2.7f, -1.2f);
    g.ClipRect(0, 0, 10, 10);
    const Point square[4] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    g.PolyFill(square, 4, true);
    // Rows ceil(-1.7) = -1 (cut to the clip's 0) to floor(2.3) = 2.
    EXPECT_EQ(dest.Take(), (Calls{"PolyFill3D(n=4 clip=2,0,10,9 #ff000000 m0 t=2,-1 convex)",
                                  "FillScanLines(n=3 #ff000000 m0)"}));
    // Makes the destination report the polygon as done, and the scan conversion that followed the
    // first offer must then be skipped, or the shape would be painted twice.
    dest.mPolyFill3DDone = true;
    g.PolyFill(square, 4, true);
    EXPECT_EQ(dest.Take(), (Calls{"PolyFill3D(n=4 clip=2,0,10,9 #ff000000 m0 t=2,-1 convex)"}));
    g.PolyFill(square, 4, false); // concave polygons are always scan-converted here
    EXPECT_EQ(dest.Take(), (Calls{"FillScanLines(n=3 #ff000000 m0)"}));
}

TEST(GraphicsPolygon, NothingForAnEmptyVertexList)
{
    RecordingImage dest(20, 20);
    Graphics g(&dest);
    const Point one[1] = {{3, 3}};
    // The vertex count decides, not the array: with 0 nothing is sent, while a single vertex below
    // still makes a call with an empty span list.
    g.PolyFill(one, 0, false);
    EXPECT_TRUE(dest.Take().empty());
    g.PolyFill(one, 1, false); // a point covers no pixel centre
    EXPECT_EQ(dest.Take(), (Calls{"FillScanLines(n=0 #ff000000 m0)"}));
}

TEST(GraphicsPolygon, StopsAfterTheLastSpanThatFits)
{
    MemoryImage image = Solid(2, 9000);
    Graphics g(&image);
    g.SetColor(Color(255, 255, 255));
    // One pixel wide, so each row needs one span and 9000 rows ask for more than the 8192 that
    // fit. Rows 0 to 8191 are painted and the rest is dropped without overrunning the span
    // storage. Column 1 stays empty because its centre, 1.5, is past the edge at 1.
    const Point column[4] = {{0, 0}, {1, 0}, {1, 9000}, {0, 9000}};
    g.PolyFill(column, 4, false);
    EXPECT_EQ(At(image, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(image, 0, 8191), 0xFFFFFFFFu);
    EXPECT_EQ(At(image, 0, 8192), 0u);
    EXPECT_EQ(At(image, 1, 100), 0u);
}
