// The animations that move: along a trajectory, in a straight line to a
// target, tiled and drifting, and the heroine on her road.
#include "game/effects/CubicSpline.h"
#include "game/effects/DriftAnimObject.h"
#include "game/effects/LineMoveObj.h"
#include "game/effects/PathAnimObject.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/Tiarel.h"
#include "game/effects/Trajectory.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/game/effects/FlightTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using flighttest::Step;

// road1 of the file test: (0, 0), (100, 0), (150, 0) with lengths 100, 50.
Trajectory Road()
{
    Trajectory t;
    t.name = "road1";
    for (auto [x, len] : {std::pair{0, 100.0f}, {100, 50.0f}, {150, 7.0f}}) {
        TrajectoryPoint p;
        p.x = x;
        p.length = len;
        t.points.push_back(p);
    }
    t.SumLength();
    return t;
}

} // namespace

TEST(PathAnimObject, ArrivesOnTheHundredAndFirstUpdateAtFactor150)
{
    Trajectory road = Road();
    PathAnimObject path(0, 0, 150.0f, &road, false, false);
    path.Restart();
    for (int i = 0; i < 50; ++i)
        Step(path);
    // travelled 0.5: 75 along the first segment of 100, u = 0.75.
    EXPECT_NEAR(path.x, effects::SplineValue(path.splines.xCoefs, 0, 0.75f), 0.05f);
    EXPECT_FALSE(path.IsArrived());
    for (int i = 50; i < 100; ++i)
        Step(path);
    EXPECT_FALSE(path.IsArrived()) << "a float sum of a hundred 0.01 stays below 1";
    Step(path);
    EXPECT_TRUE(path.IsArrived());
    EXPECT_FALSE(path.IsMoving());
    EXPECT_FLOAT_EQ(path.x, 150.0f);
    EXPECT_FALSE(path.IsFinished()) << "a path animation never finishes by itself";
}

TEST(PathAnimObject, FollowsThePointsScaleAndRestartsAtTheStart)
{
    Trajectory road = Road();
    road.points[0].scale = 1.0f;
    road.points[1].scale = 3.0f;
    PathAnimObject path(0, 0, 100.0f, &road, false, false);
    path.Restart();
    for (int i = 0; i < 50; ++i)
        Step(path);
    EXPECT_NEAR(path.scale, 2.0f, 0.05f) << "halfway along the first segment";
    path.Restart();
    EXPECT_EQ(path.travelled, 0.0f);
    EXPECT_EQ(path.x, 0.0f);
}

TEST(PathAnimObject, RelativePathsStartOrEndAtThePlaceGiven)
{
    Trajectory road = Road();
    PathAnimObject forward(300, 200, 1.0f, &road, true, false);
    EXPECT_NEAR(effects::SplineValue(forward.splines.xCoefs, 0, 0.0f), 300.0f, 1e-3f);
    EXPECT_NEAR(effects::SplineValue(forward.splines.yCoefs, 0, 0.0f), 200.0f, 1e-3f);
    PathAnimObject backward(300, 200, 1.0f, &road, true, true);
    EXPECT_NEAR(effects::SplineValue(backward.splines.xCoefs, 1, 1.0f), 300.0f, 1e-3f);
    EXPECT_NEAR(effects::SplineValue(backward.splines.yCoefs, 1, 1.0f), 200.0f, 1e-3f);
    // Not relative: the points as they are, whatever reverse says.
    PathAnimObject plain(300, 200, 1.0f, &road, false, true);
    EXPECT_NEAR(effects::SplineValue(plain.splines.xCoefs, 0, 0.0f), 0.0f, 1e-3f);
    // Before it moves it stands on the trajectory's own first point.
    EXPECT_EQ(forward.x, 0.0f);
}

TEST(PathAnimObject, OnePointOrNoTrajectoryStaysPut)
{
    Trajectory one;
    one.points.resize(1);
    one.points[0].x = 7;
    PathAnimObject path(0, 0, 1.0f, &one, false, false);
    path.Restart();
    Step(path);
    EXPECT_EQ(path.x, 7.0f);
    PathAnimObject none(0, 0, 1.0f, nullptr, false, false);
    none.Restart();
    Step(none);
    EXPECT_FALSE(none.IsArrived());
}

TEST(LineMoveObj, MovesBySpeedAndSnapsToTheTargetWithOneCall)
{
    struct Listener : LineMoveObjListener {
        void OnArrived(LineMoveObj* m) override { arrivals.push_back(m); }
        std::vector<LineMoveObj*> arrivals;
    } listener;
    LineMoveObj mover(0, 0, 10, 0, 3.0f, &listener);
    mover.Restart();
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        mover.UpdateF(1.0f);
        xs.push_back(mover.x);
    }
    EXPECT_EQ(xs, (std::vector<float>{3, 6, 9, 10, 10}));
    EXPECT_EQ(listener.arrivals, (std::vector<LineMoveObj*>{&mover}));
    EXPECT_TRUE(mover.IsArrived());
    EXPECT_TRUE(mover.IsFinished());
}

TEST(LineMoveObj, ALengthlessFlightArrivesAtOnce)
{
    LineMoveObj mover(5, 5, 5, 5, 3.0f, nullptr);
    mover.Restart();
    mover.UpdateF(1.0f);
    EXPECT_TRUE(mover.IsArrived());
    EXPECT_EQ(mover.x, 5.0f);
}

TEST(DriftAnimObject, OffsetWrapsAfterOneCell)
{
    SpriteDescr cell;
    cell.activeRect = Korvo::Rect(0, 0, 64, 32);
    DriftAnimObject drift;
    drift.SetSprite(&cell);
    drift.speedX = 1.0f;
    drift.speedY = -1.0f;
    std::vector<float> seen;
    for (int i = 1; i <= 64; ++i) {
        drift.UpdateF(1.0f);
        if (i == 1 || i == 63 || i == 64)
            seen.push_back(drift.offsetX);
    }
    EXPECT_EQ(seen, (std::vector<float>{1, 63, 0}));
    EXPECT_EQ(drift.offsetY, 0.0f) << "-32 reached its cell height twice over";
    drift.SetSprite(nullptr);
}

// A drifting layer tells where its tiles' pixels land on the 2D road: every
// pixel a draw changes lies in one of them, at every step of a drift left
// by half a pixel (the whole and half positions cut differently on either
// side of 0), and each tile's box leaves out its picture's transparent
// margin.
TEST(DriftAnimObject, ThePlacedTilesHoldEveryPixelItDraws)
{
    // A 16 x 8 cell, opaque only in its middle (4..11 x 2..5).
    constexpr int kCellW = 16, kCellH = 8;
    std::vector<uint32_t> cellBits(size_t(kCellW) * kCellH, 0u);
    for (int y = 2; y < 6; ++y)
        for (int x = 4; x < 12; ++x)
            cellBits[size_t(y) * kCellW + size_t(x)] = 0xFFFFFFFFu;
    Korvo::MemoryImage picture(nullptr);
    picture.SetBits(cellBits.data(), kCellW, kCellH);
    EXPECT_EQ(DriftAnimObject::InkBounds(picture), Korvo::Rect(4, 2, 8, 4));

    SpriteDescr cell;
    cell.image = &picture;
    cell.cells = {Korvo::Rect(0, 0, kCellW, kCellH)};
    cell.activeRect = cell.cells[0];
    DriftAnimObject drift;
    drift.SetSprite(&cell);
    drift.frames = {0};
    drift.originX = 5;
    drift.originY = 3;
    drift.areaWidth = 40;
    drift.areaHeight = kCellH;
    drift.speedX = -0.5f;
    drift.Restart();

    constexpr int kScreenW = 60, kScreenH = 20;
    const std::vector<uint32_t> black(size_t(kScreenW) * kScreenH, 0xFF000000u);
    const Korvo::Rect area(drift.originX, drift.originY, drift.areaWidth, drift.areaHeight);
    for (int step = 0; step < 3 * kCellW; ++step) {
        const std::vector<Korvo::Rect> tiles = drift.PlacedTiles();
        ASSERT_FALSE(tiles.empty());
        for (const Korvo::Rect& tile : tiles) {
            EXPECT_EQ(tile.Intersection(area), tile) << "step " << step;
            EXPECT_LE(tile.mWidth, 8) << "step " << step << ": the transparent margin is left out";
        }
        Korvo::MemoryImage screen(nullptr);
        screen.SetBits(black.data(), kScreenW, kScreenH);
        Korvo::Graphics g(&screen);
        drift.Draw(&g);
        const uint32_t* bits = screen.GetBits();
        int drawn = 0;
        for (int y = 0; y < kScreenH; ++y) {
            for (int x = 0; x < kScreenW; ++x) {
                if (bits[size_t(y) * kScreenW + size_t(x)] == 0xFF000000u)
                    continue;
                ++drawn;
                const bool held = std::any_of(tiles.begin(), tiles.end(), [&](const Korvo::Rect& tile) {
                    return x >= tile.mX && x < tile.mX + tile.mWidth && y >= tile.mY && y < tile.mY + tile.mHeight;
                });
                EXPECT_TRUE(held) << "step " << step << ": pixel " << x << "," << y << " lies in no tile";
            }
        }
        EXPECT_GT(drawn, 0) << "step " << step;
        drift.UpdateF(1.0f);
    }
    drift.SetSprite(nullptr);
}

TEST(Tiarel, StandsOnHerRoadAtTheFraction)
{
    Trajectory road = Road();
    Tiarel heroine;
    heroine.SetTrajectory(&road);
    heroine.SetProgress(0.5f);
    EXPECT_NEAR(heroine.x, effects::SplineValue(heroine.splines.xCoefs, 0, 0.75f), 0.05f);
    EXPECT_NEAR(heroine.y, 4.0f, 0.01f) << "no sprite: half of no height, 4 below";
    EXPECT_NEAR(heroine.blink.x, heroine.x - 20.0f, 1e-3f);
    heroine.SetProgress(1.0f);
    EXPECT_NEAR(heroine.x, 150.0f, 0.01f);
    heroine.SetTrajectory(nullptr);
    heroine.SetProgress(0.3f); // no road: she stays
    EXPECT_NEAR(heroine.x, 150.0f, 0.01f);
}

// A flight to the point it starts from (a remover whose target lies under
// it) has a path of no length; it must still arrive, or its effect would
// never end and the board would wait for it for ever.
TEST(PathAnimObject, APathOfNoLengthArrivesOnItsFirstStep)
{
    std::unique_ptr<Trajectory> still = TrajectorySet::MakeArc(40, 30, 40, 30, 0.0f);
    ASSERT_EQ(still->totalLength, 0.0f);
    PathAnimObject path(40, 30, 1.2f * still->totalLength, still.get(), false, false);
    path.Restart();
    EXPECT_FALSE(path.IsArrived());
    Step(path);
    EXPECT_TRUE(path.IsArrived());
    EXPECT_FLOAT_EQ(path.x, 40.0f);
    EXPECT_FLOAT_EQ(path.y, 30.0f);
}
