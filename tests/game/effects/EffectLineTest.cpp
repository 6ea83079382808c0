// Motion lines: where each kind puts the point at a fraction of the way, and
// a light check of the editor operations.
#include "game/effects/EffectLine.h"
#include "graphics/Graphics.h"
#include "tests/support/GraphicsTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace {

// Moves the line itself: PositionAt leaves its result in x and y, which stay until the next call.
// The second argument, true, makes a PolyLine count its startOffset.
std::pair<int, int> At(EffectLine& line, float t)
{
    line.PositionAt(t, true);
    return {line.x, line.y};
}

} // namespace

TEST(RectLine, WalksThePerimeterClockwiseFromTheTopLeft)
{
    RectLine line; // centre 400, 300; 200 x 150; perimeter 700
    EXPECT_EQ(line.perimeter, 700);
    // The fraction is a distance over the perimeter of 700. 0.3 is 210: the whole top edge of 200,
    // then 10 down the right side, so 500, 235. 0.7 is 490: top and right take 350, and the other
    // 140 run left along the bottom from 500 to 360.
    const std::pair<float, std::pair<int, int>> cases[] = {
        {0.0f, {300, 225}}, {0.25f, {475, 225}}, {0.3f, {500, 235}}, {0.7f, {360, 375}}, {1.0f, {300, 225}},
    };
    for (const auto& [t, expected] : cases)
        EXPECT_EQ(At(line, t), expected) << t;
    // Holds because 1.0 is the last case of the loop above.
    EXPECT_EQ(line.lastT, 1.0f);
}

TEST(RectLine, SpeedRunsLapsAndAnEmptyRectangleStays)
{
    RectLine line;
    line.Parse("2,400,300,200,150");
    // The first field is the speed: 2 x 0.125 is a quarter lap, the same point as 0.25 at speed 1.
    EXPECT_EQ(At(line, 0.125f), (std::pair{475, 225})) << "two laps per unit of t";
    RectLine flat;
    // Width and height of 0 give no perimeter to walk, so the point must stay on the centre.
    flat.Parse("1,10,20,0,0");
    EXPECT_EQ(At(flat, 0.6f), (std::pair{10, 20}));
}

TEST(PolyLine, ClosedTriangleHalfway)
{
    PolyLine line;
    // The fields are speed, closed flag, then x,y pairs. Closing adds the diagonal back to the
    // first point: 100 + 100 + 141.42.
    line.Parse("1;1;0,0,100,0,100,100,");
    ASSERT_EQ(line.PointCount(), 3);
    EXPECT_NEAR(line.total, 341.42f, 0.01f);
    // Half the length is 170.71: 100 along the top and 70.71 down, cut to 70, not rounded to 71.
    EXPECT_EQ(At(line, 0.5f), (std::pair{100, 70}));
    // Open, it has two segments only.
    line.Parse("1;0;0,0,100,0,100,100");
    EXPECT_NEAR(line.total, 200.0f, 0.01f);
    // 0.75 x 200 is 150, so 50 into the second segment. Parsing again has replaced the old points,
    // and the last pair needs no comma after it.
    EXPECT_EQ(At(line, 0.75f), (std::pair{100, 50}));
}

TEST(PolyLine, FewPointsAndTheStartOffset)
{
    PolyLine none;
    none.Parse("1;1;");
    At(none, 0.5f);
    EXPECT_EQ(none.x, -1) << "no point: the position is not touched";
    PolyLine one;
    one.Parse("1;1;7,8,");
    EXPECT_EQ(At(one, 0.5f), (std::pair{7, 8}));
    PolyLine two;
    two.Parse("1;1;0,0,100,0,");
    // The offset is a distance along the line, not a fraction: 30 of the 100 pixels. With false,
    // PositionAt ignores it.
    two.startOffset = 30.0f;
    EXPECT_EQ(At(two, 0.0f), (std::pair{30, 0}));
    two.PositionAt(0.0f, false);
    EXPECT_EQ(two.x, 0);
}

TEST(OvalLine, IsAClosedCurveOfFourSegmentsStartingLeft)
{
    OvalLine line;
    EXPECT_EQ(line.curve.SegmentCount(), 4);
    EXPECT_EQ(At(line, 0.0f), (std::pair{300, 300}));
    // A quarter of the way round (clockwise on screen) is near the top.
    const auto [x, y] = At(line, 0.25f);
    // The tolerance is there because the oval is a curve through four segments, tested near its
    // top rather than exactly on it.
    EXPECT_NEAR(x, 400, 3);
    EXPECT_NEAR(y, 225, 3);
    line.Parse("1,100,100,40,20");
    EXPECT_EQ(At(line, 1.0f), (std::pair{80, 100}));
}

TEST(SplineLine, FewerThanThreePointsStandOnTheLast)
{
    SplineLine line;
    At(line, 0.3f);
    EXPECT_EQ(std::pair(line.x, line.y), (std::pair{0, 0})) << "no point at all";
    line.Parse("1;0;10,20,30,40,");
    EXPECT_EQ(line.curve.SegmentCount(), 0);
    EXPECT_EQ(At(line, 0.3f), (std::pair{30, 40}));
    // Three equal points do make segments, but of length 0, which must not upset the position.
    line.Parse("1;0;5,5,5,5,5,5,");
    EXPECT_EQ(At(line, 0.7f), (std::pair{5, 5})) << "a line of no length";
}

TEST(SplineLine, TextReadsBackToTheSameLine)
{
    SplineLine line;
    line.Parse("1.000000;0;0,0,100,0,200,50,");
    EXPECT_EQ(line.curve.SegmentCount(), 2);
    EXPECT_FALSE(line.curve.IsClosed());
    EXPECT_EQ(line.Serialize(), "1.000000;0;0,0,100,0,200,50,");
    SplineLine again;
    again.Parse(line.Serialize());
    EXPECT_EQ(again.curve.points, line.curve.points);
    EXPECT_EQ(At(again, 0.0f), (std::pair{0, 0}));
    EXPECT_EQ(At(again, 0.999f), At(line, 0.999f));
    // Missing values keep what the line had.
    OvalLine oval;
    // Only the speed and the centre's x are given; the other three values remain the defaults.
    oval.Parse("2,50");
    EXPECT_EQ(oval.Serialize(), "2.000000,50,300,200,150");
}

// Which "Points" texts are read, and how far: a speed that is not a finite
// number ends the reading there, a finite one beyond the limit is clamped,
// and coordinates beyond the limit are clamped to it.
TEST(SplineLine, PointTextsReadAsFarAsTheyAreNumbers)
{
    struct Case {
        const char* text;
        const char* serialized;
    };
    // 1e39 is too big for a float and ends the reading as inf does, while 1e30 still fits and is
    // clamped. Points are kept in whole pairs: the lone 7 is dropped, and in "1, 2,3 ,4," the
    // space after 3 stops the reading before its pair is complete.
    const Case cases[] = {
        {"2;1;1,2,3,4,", "2.000000;1;1,2,3,4,"},
        {" 2 ;1;1,2,", "2.000000;0;"}, // a literal ';' must follow at once
        {"inf;1;1,2,", "1.000000;0;"},
        {"nan;1;1,2,", "1.000000;0;"},
        {"1e39;1;1,2,", "1.000000;0;"},
        {"1e30;1;1,2,", "1000000.000000;1;1,2,"},
        {"0x10;0;-5,+6,7", "16.000000;0;-5,6,"},
        {"1;0;99999999999,-99999999999,", "1.000000;0;16777216,-16777216,"},
        {"1;0;1, 2,3 ,4,", "1.000000;0;1,2,"},
        {"1;0;1,2,x,4,", "1.000000;0;1,2,"},
    };
    for (const Case& c : cases) {
        // A new line for each case, so what was not read shows as the defaults: speed 1, open, no
        // points.
        SplineLine line;
        line.Parse(c.text);
        EXPECT_EQ(line.Serialize(), c.serialized) << c.text;
    }
    OvalLine oval;
    oval.Parse("inf,1,2,3,4");
    EXPECT_EQ(oval.Serialize(), "1.000000,400,300,200,150") << "nothing read after a speed that is no number";
    oval.Parse("3,1,2,99999999999,4");
    EXPECT_EQ(oval.Serialize(), "3.000000,1,2,16777216,4");
}

TEST(LineEditor, HitTestsMoveAndRedraw)
{
    PolyLine poly;
    poly.Parse("1;1;0,0,100,0,100,100,");
    // The slide handle and point 0 lie on the same spot here, and the slide handle must win.
    EXPECT_EQ(poly.HitTest(2, 1), PolyLine::kSlideStart) << "the start is at the first point";
    EXPECT_EQ(poly.HitTest(98, 3), 1);
    EXPECT_EQ(poly.HitTest(50, 50), -1);
    poly.SetPoint(2, 100, 50);
    EXPECT_NEAR(poly.total, 100.0f + 50.0f + 111.80f, 0.01f);
    // The drag to 40, 5 is projected onto the nearest place on the line, 40, 0, and the offset is
    // the distance from the first point to there.
    poly.SetPoint(PolyLine::kSlideStart, 40, 5);
    EXPECT_EQ(poly.projected, Korvo::Point(40, 0));
    EXPECT_NEAR(poly.startOffset, 40.0f, 0.01f);

    RectLine rect;
    EXPECT_EQ(rect.HitTest(500, 305), 3);
    // Both coordinates count: the centre becomes 410, 305, so the next drag of the top edge to 200
    // gives a height of 2 x (305 - 200) = 210.
    rect.SetPoint(3, 510, 305); // the centre follows the drag
    EXPECT_EQ(rect.centreX, 410);
    EXPECT_EQ(rect.HitTest(400, 226), 1);
    rect.SetPoint(1, 400, 200);
    EXPECT_EQ(rect.height, 210);

    SplineLine spline;
    spline.Parse("1;0;0,0,100,0,200,50,");
    spline.curve.SplitSegment(0);
    EXPECT_EQ(spline.PointCount(), 4);
    // Index 1 is the point the split put between the first two, so removing it leaves the three
    // that were parsed.
    spline.RemovePoint(1);
    EXPECT_EQ(spline.PointCount(), 3);
    EXPECT_NEAR(spline.curve.DistanceAlong(100, 2), spline.curve.segmentLengths[0], 1.0f);

    gfxtest::RecordingImage dest(640, 480);
    Korvo::Graphics g(&dest);
    rect.Draw(g, true, 3);
    const std::vector<std::string> calls = dest.Take();
    ASSERT_EQ(calls.size(), 5u) << "the outline and four handles";
    EXPECT_NE(calls[2].find("#ffaa00aa"), std::string::npos) << calls[2];
}
