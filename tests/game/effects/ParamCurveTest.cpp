// The curves that shape emitters and particles.
#include "game/effects/ParamCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

TEST(ParamCurve, EvaluatesPiecewiseFromTheStart)
{
    struct Case {
        const char* points;
        float t;
        float expected;
    };
    // Each item is a position and a value. For "0.5,0;1.0,100" the only span is 0.5 long and is
    // measured from 0, so 0.25 is half way and gives 50, while 0.6 is past its end and gives the
    // first value.
    const Case cases[] = {
        {"0,10;1,20", 0.5f, 15.0f},
        {"0,10;1,20", 0.2f, 12.0f},
        {"0,10;1,20", 1.0f, 10.0f},   // at the last point: the first value again
        {"0,10;1,20", 7.0f, 10.0f},   // above 1 counts as 1
        {"0.3,7", 0.9f, 7.0f},        // one point: everywhere
        {"0.5,0;1.0,100", 0.25f, 50.0f}, // spans measured from 0
        {"0.5,0;1.0,100", 0.6f, 0.0f},   // ... so this curve ends at 0.5
        {"0,0;0.5,100;1,0", 0.75f, 50.0f},
        {"", 0.5f, 0.0f},
        {" 0,4 ; junk ; 1,8 ;", 0.5f, 6.0f}, // items that are not two numbers are skipped
        {"0 ,4;1,8", 0.5f, 8.0f},              // ... as scanf's "%f,%f" would not read this one
    };
    for (const Case& c : cases) {
        ParamCurve curve;
        curve.Parse(c.points);
        EXPECT_FLOAT_EQ(curve.Evaluate(c.t), c.expected) << "\"" << c.points << "\" at " << c.t;
    }
}

TEST(ParamCurve, AddedPointsRebuildTheSpans)
{
    ParamCurve curve;
    curve.Parse("0,1;1,2");
    // The true passed next drops the two parsed points, leaving one. Adding (1, 0) with false then
    // makes a ramp from 320 to 0, which is 240 at a quarter.
    curve.AddPoint(0, 320, true);
    EXPECT_EQ(curve.PointCount(), 1);
    EXPECT_EQ(curve.Evaluate(0.4f), 320.0f);
    curve.AddPoint(1, 0, false);
    EXPECT_EQ(curve.Evaluate(0.25f), 240.0f);
}

TEST(ParamCurve, HostileTextStaysBounded)
{
    std::string many;
    for (int i = 0; i < 1000; ++i)
        many += "0.001,1;";
    ParamCurve curve;
    curve.Parse(many);
    EXPECT_EQ(curve.PointCount(), ParamCurve::kMaxPoints);
    // One item survives: "0,1e38". The others hold nan, inf or 1e39, which is beyond the range of
    // a float.
    curve.Parse("0,1e38;1e-38,nan;inf,2;1e39,3");
    EXPECT_EQ(curve.PointCount(), 1) << "an item that is not two finite numbers is left out";
    EXPECT_TRUE(std::isfinite(curve.Evaluate(0.5f)));
    EXPECT_TRUE(std::isfinite(curve.Evaluate(-1e30f)));
    // Two points share position 0.2, so interpolating between them would divide by zero. The
    // expected result is the first value, 1.
    curve.Parse("0.2,1;0.2,5;0.6,9"); // a span of no length
    EXPECT_FLOAT_EQ(curve.Evaluate(-0.1f), 1.0f);
}

TEST(ParamCurve, KnowsWhenItEndsBeforeOne)
{
    struct Case {
        const char* points;
        bool early;
    };
    // What counts is the length from the first point to the last: "0.5,0;1,100" covers 0.5 and
    // ends early, though its last point is at 1. A single point holds everywhere and has no end.
    const Case cases[] = {
        {"0,1;1,2", false}, {"0,1;0.8,2", true}, {"0.5,0;1,100", true}, {"0.3,7", false}, {"", false},
        {"0,1;1.2,3", false},
    };
    for (const Case& c : cases) {
        ParamCurve curve;
        curve.Parse(c.points);
        EXPECT_EQ(curve.EndsEarly(), c.early) << c.points;
    }
}

TEST(ColorCurve, InterpolatesTheColourAndKeepsTheSegmentsAlpha)
{
    ColorCurve curve;
    EXPECT_EQ(curve.Evaluate(0.5f), Korvo::Color(0, 0, 0, 255)) << "no point: opaque black";
    // The number reads as alpha, red, green, blue from the top byte down, so the first point is
    // red with alpha 128 and the second blue with alpha 64.
    curve.Parse("0,0x80FF0000;1,0x400000FF");
    EXPECT_EQ(curve.Evaluate(0.0f), Korvo::Color(255, 0, 0, 128));
    // Half of 255 is 127.5; red falls to 128 and blue rises to 127. Alpha stays at the first
    // point's 128 instead of the blended 96.
    EXPECT_EQ(curve.Evaluate(0.5f), Korvo::Color(128, 0, 127, 128));
    EXPECT_EQ(curve.Evaluate(1.0f), Korvo::Color(255, 0, 0, 128)) << "at the end: the first colour";
    curve.Parse("0.2,16777215"); // decimal white, alpha byte 0
    EXPECT_EQ(curve.Evaluate(0.9f), Korvo::Color(255, 255, 255, 0));
    curve.Parse("0,0xFFFFFFFF;1,0xFF000000");
    EXPECT_EQ(curve.Evaluate(-50.0f), Korvo::Color(255, 255, 255, 255)) << "components stay 0 to 255";
}
