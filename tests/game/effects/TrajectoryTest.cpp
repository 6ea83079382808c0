// Trajectories: the spline under every path, the trajectory file (read,
// written, and refused whole when short or damaged) and the builders.
#include "game/effects/CubicSpline.h"
#include "game/effects/Trajectory.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Writes the lowest byte first, whatever the machine's own byte order. The damaged-file cases rely
// on this: byte 0 is the low byte of the trajectory count and byte 4 the low byte of the first
// point count.
void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutF32(std::vector<uint8_t>& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }

void PutName(std::vector<uint8_t>& out, const char* name)
{
    char raw[20] = {};
    // strncpy fills the rest of the 20 bytes with zeros and writes no terminator when the name is
    // 20 characters long, so the field has a fixed size and can be completely full.
    std::strncpy(raw, name, sizeof raw);
    out.insert(out.end(), raw, raw + sizeof raw);
}

// One point record takes 28 bytes: two integers, then five floats with the length last, at offset
// 24. The damaged-length case computes its offset from this order.
void PutPoint(std::vector<uint8_t>& out, int32_t x, int32_t y, float length, float scale = 1.0f)
{
    PutU32(out, std::bit_cast<uint32_t>(x));
    PutU32(out, std::bit_cast<uint32_t>(y));
    PutF32(out, scale);
    PutF32(out, 0.0f);
    PutF32(out, 1.0f);
    PutF32(out, 1.0f);
    PutF32(out, length);
}

// One trajectory "road1" of three points with lengths 100, 50 and 999 (the
// last point's length is not part of the total).
std::vector<uint8_t> RoadFile()
{
    std::vector<uint8_t> bytes;
    PutU32(bytes, 1);
    PutU32(bytes, 3);
    PutName(bytes, "road1");
    PutPoint(bytes, 0, 0, 100.0f);
    PutPoint(bytes, 100, 0, 50.0f);
    PutPoint(bytes, 150, 0, 999.0f);
    return bytes;
}

} // namespace

TEST(CubicSpline, ThreePointsMatchTheHandWorkedCoefficients)
{
    // w = 0, 10, 0: gamma 1/2, 2/7, 7/12; delta 15, -30/7, -15; D = 15, 0, -15.
    const int values[] = {0, 10, 0};
    // The first argument counts segments, one less than the points. Each segment gets four
    // coefficients, constant term first, so two segments give eight: 0 + 15 + 0 - 5 = 10 ends the
    // first, and 10 + 0 - 15 + 5 = 0 ends the second.
    const std::vector<float> c = CubicSplineCoefficients(2, values);
    const float expected[] = {0, 15, 0, -5, 10, 0, -15, 5};
    ASSERT_EQ(c.size(), 8u);
    for (size_t i = 0; i < 8; ++i)
        EXPECT_NEAR(c[i], expected[i], 1e-4f) << i;
    // Each segment runs from its value to the next.
    EXPECT_NEAR(effects::SplineValue(c, 0, 1.0f), 10.0f, 1e-4f);
    EXPECT_NEAR(effects::SplineValue(c, 1, 1.0f), 0.0f, 1e-4f);
}

TEST(CubicSpline, TwoPointsAreAStraightSegmentAndFewerAreNone)
{
    const int two[] = {4, 10};
    // One segment from 4 to 10 is 4 + 6u, with no square or cubic term.
    EXPECT_EQ(CubicSplineCoefficients(1, two), (std::vector<float>{4, 6, 0, 0}));
    EXPECT_TRUE(CubicSplineCoefficients(0, two).empty());
}

TEST(CubicSpline, ClosedSplineJoinsSmoothlyAllRound)
{
    const std::vector<float> p = {0, 50, 100, 60, 10};
    const std::vector<float> c = effects::ClosedSplineCoefficients(p);
    ASSERT_EQ(c.size(), 5u * 4);
    for (int k = 0; k < 5; ++k) {
        // Wraps round, so the fifth join compares the end of the last segment with the start of
        // the first.
        const int next = (k + 1) % 5;
        const float* a = &c[static_cast<size_t>(k) * 4];
        const float* b = &c[static_cast<size_t>(next) * 4];
        // At u = 1 every power of u is 1, so the end value is the plain sum of the coefficients.
        // The slope there is a1 + 2*a2 + 3*a3 and the second derivative 2*a2 + 6*a3; at u = 0 the
        // next segment's are b1 and 2*b2.
        EXPECT_NEAR(a[0] + a[1] + a[2] + a[3], p[static_cast<size_t>(next)], 1e-3f) << k;
        EXPECT_NEAR(a[1] + 2 * a[2] + 3 * a[3], b[1], 1e-3f) << "slope at join " << k;
        EXPECT_NEAR(2 * a[2] + 6 * a[3], 2 * b[2], 1e-3f) << "curvature at join " << k;
    }
    EXPECT_TRUE(effects::ClosedSplineCoefficients({1, 2}).empty());
}

TEST(TrajectoryFile, ReadsTheTotalAndFindsNamesByExactBytes)
{
    const std::vector<uint8_t> bytes = RoadFile();
    TrajectorySet set;
    ASSERT_TRUE(set.LoadFromBytes(bytes.data(), bytes.size(), "road.tr", false));
    ASSERT_EQ(set.Count(), 1);
    Trajectory* road = set.FindByName("road1");
    ASSERT_NE(road, nullptr);
    EXPECT_FLOAT_EQ(road->totalLength, 150.0f);
    EXPECT_EQ(road->PointCount(), 3);
    EXPECT_EQ(road->points[1].x, 100);
    // A different case or a mere prefix of the stored name must not match.
    EXPECT_EQ(set.FindByName("Road1"), nullptr);
    EXPECT_EQ(set.FindByName("road"), nullptr);
    EXPECT_EQ(TrajectorySet().FindByName("road1"), nullptr);
}

TEST(TrajectoryFile, LoadsThroughTheFileFunctionsAndWritesBack)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "road.tr", RoadFile());
    TrajectorySet set(dir / "road.tr");
    ASSERT_EQ(set.Count(), 1);
    // The comparison is byte for byte, so the last point's length of 999 must survive the round
    // trip although the total leaves it out.
    EXPECT_EQ(set.ToBytes(), RoadFile());

    ASSERT_TRUE(set.SaveToFile(dir / "copy.tr"));
    TrajectorySet again;
    EXPECT_TRUE(again.LoadFromFile(dir / "copy.tr", true));
    EXPECT_EQ(again.ToBytes(), RoadFile());
    // Loading without clearing appends; with clearing replaces.
    EXPECT_TRUE(again.LoadFromFile(dir / "copy.tr", false));
    EXPECT_EQ(again.Count(), 2);
    // The set held two trajectories before this call: with clearing asked for, a failed load still
    // leaves it empty.
    EXPECT_FALSE(again.LoadFromFile(dir / "missing.tr", true));
    EXPECT_EQ(again.Count(), 0);
}

TEST(TrajectoryFile, AShortOrDamagedFileIsRefusedWholeWithItsName)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    {
        std::vector<uint8_t> b = RoadFile();
        b[0] = 2; // a second trajectory that is not there
        cases.push_back({"count beyond the bytes", b});
    }
    {
        std::vector<uint8_t> b = RoadFile();
        b[0] = 0xFF;
        // With the low byte also 0xFF the count is 0xFF0000FF, far beyond what 112 bytes can hold,
        // so it has to be refused without room being made for that many.
        b[3] = 0xFF; // four billion trajectories
        cases.push_back({"huge count", b});
    }
    {
        std::vector<uint8_t> b = RoadFile();
        b[4] = 4; // a fourth point that is not there
        cases.push_back({"point count beyond the bytes", b});
    }
    {
        std::vector<uint8_t> b = RoadFile();
        b.resize(b.size() - 3);
        cases.push_back({"last record cut short", b});
    }
    {
        std::vector<uint8_t> b = RoadFile();
        // Leaves both counts and ten of the name's 20 bytes.
        b.resize(4 + 4 + 10);
        cases.push_back({"name cut short", b});
    }
    {
        std::vector<uint8_t> b = RoadFile();
        const float nan = std::nanf("");
        // Skips the two counts, the name and the 24 bytes that precede the length within the first
        // point.
        std::memcpy(&b[4 + 4 + 20 + 24], &nan, 4); // the first point's length
        cases.push_back({"length not a number", b});
    }
    for (const Case& c : cases) {
        TrajectorySet set;
        // A trajectory already in the set shows that a refused load, made without clearing,
        // neither adds to the set nor drops what it held.
        set.Add(std::make_unique<Trajectory>())->name = "kept";
        EXPECT_FALSE(set.LoadFromBytes(c.bytes.data(), c.bytes.size(), "data/road.tr", false)) << c.what;
        EXPECT_EQ(set.Count(), 1) << c.what << ": nothing of a refused file is kept";
        EXPECT_NE(set.Error().find("\"data/road.tr\""), std::string::npos) << set.Error();
    }
}

TEST(TrajectoryFile, TrailingBytesAndEmptyTrajectoriesAreRead)
{
    std::vector<uint8_t> bytes = RoadFile();
    bytes.push_back(0x42);
    TrajectorySet set;
    EXPECT_TRUE(set.LoadFromBytes(bytes.data(), bytes.size(), "x", false));
    std::vector<uint8_t> empty;
    PutU32(empty, 1);
    PutU32(empty, 0);
    // Exactly 20 characters, so the field holds no zero byte and the reader must stop at the
    // field's end.
    PutName(empty, "twenty-characters-xy");
    // Clearing drops the road loaded above, which makes the empty trajectory number 0.
    EXPECT_TRUE(set.LoadFromBytes(empty.data(), empty.size(), "x", true));
    EXPECT_EQ(set.At(0)->name, "twenty-characters-xy") << "a name may fill all 20 bytes";
    EXPECT_EQ(set.At(0)->totalLength, 0.0f);
}

TEST(TrajectoryBuilders, WaveGoesOutOnOneSideAndBackOnTheOther)
{
    const std::unique_ptr<Trajectory> wave = TrajectorySet::MakeWave(0, 0, 100, 0, 20);
    std::vector<std::pair<int, int>> points;
    for (const TrajectoryPoint& p : wave->points)
        points.emplace_back(p.x, p.y);
    EXPECT_EQ(points, (std::vector<std::pair<int, int>>{{0, 0}, {50, 20}, {100, 0}, {50, -20}, {0, 0}}));
    EXPECT_TRUE(wave->name.empty());
    EXPECT_EQ(wave->points[1].scale, 1.0f);
    float sum = 0;
    // Four of the five points count: a length belongs to the segment that starts at its point, and
    // the last point starts none.
    for (int i = 0; i < 4; ++i)
        sum += wave->points[static_cast<size_t>(i)].length;
    EXPECT_FLOAT_EQ(wave->totalLength, sum);
}

TEST(TrajectoryBuilders, LineAndArcLengthsFollowTheCurve)
{
    const std::unique_ptr<Trajectory> line = TrajectorySet::MakeLine(10, 20, 40, 60);
    // The ends differ by 30 and 40, so the straight distance is 50.
    EXPECT_NEAR(line->totalLength, 50.0f, 0.01f);
    const std::unique_ptr<Trajectory> arc = TrajectorySet::MakeArc(0, 0, 100, 0, 30);
    ASSERT_EQ(arc->PointCount(), 3);
    EXPECT_EQ(arc->points[1].x, 50);
    EXPECT_EQ(arc->points[1].y, 30);
    // A curve through the middle point cannot be shorter than its two chords, about 58.3 each or
    // 116.6 together; the half unit allows for a measured length that falls slightly short.
    EXPECT_GT(arc->totalLength, 2 * std::hypot(50.0f, 30.0f) - 0.5f);
    // Equal points: no direction, no length, no fault.
    const std::unique_ptr<Trajectory> still = TrajectorySet::MakeArc(5, 5, 5, 5, 10);
    EXPECT_EQ(still->totalLength, 0.0f);
}

TEST(Trajectory, PlacesStayOnTheCurveWhateverTheStoredLengths)
{
    // Lengths a damaged but readable file may give: tiny, negative.
    Trajectory t;
    for (auto [x, len] : {std::pair{0, 1e-30f}, {100, -40.0f}, {150, 0.0f}}) {
        TrajectoryPoint p;
        p.x = x;
        p.length = len;
        t.points.push_back(p);
    }
    t.SumLength();
    int segment = -1;
    float u = -1.0f;
    for (float distance : {-5.0f, 0.0f, 3.0f}) {
        // Finding no segment is an accepted answer for such lengths; when one is found, the
        // position within it must lie from 0 to 1.
        if (t.FindSegment(distance, segment, u)) {
            EXPECT_GE(u, 0.0f) << distance;
            EXPECT_LE(u, 1.0f) << distance;
        }
    }
    TrajectorySplines splines;
    splines.Build(t, 0, 0);
    float x = 0.0f, y = 0.0f;
    // A distance before the start must still give a place, and one not left of the first point at
    // x = 0.
    ASSERT_TRUE(splines.Place(t, -5.0f, segment, u, x, y));
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_GE(x, 0.0f);
}
