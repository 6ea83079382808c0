// The trajectory files the build makes for the program folder: every road
// the map asks for and every path the great-tree game names, each long
// enough to move along, with the lengths the tool computed.
#include "game/effects/Trajectory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

std::string Shipped(const char* rel) { return std::string(KORVO_PROGRAM_DIR) + "/data/" + rel; }

} // namespace

TEST(ShippedTrajectories, RoadsAndGreatTreePathsAreThere)
{
    if (!std::filesystem::exists(Shipped("road.tr")))
        GTEST_SKIP() << "no assembled program folder at " << KORVO_PROGRAM_DIR;
    TrajectorySet roads;
    ASSERT_TRUE(roads.LoadFromFile(Shipped("road.tr"), true)) << roads.Error();
    for (int stage = 1; stage <= 6; ++stage) {
        const Trajectory* road = roads.FindByName("road" + std::to_string(stage));
        ASSERT_NE(road, nullptr) << stage;
        EXPECT_GT(road->totalLength, 200.0f) << stage;
        // Each road begins where the one before ended.
        if (stage > 1) {
            const Trajectory* before = roads.FindByName("road" + std::to_string(stage - 1));
            EXPECT_EQ(road->points.front().x, before->points.back().x);
            EXPECT_EQ(road->points.front().y, before->points.back().y);
        }
    }

    TrajectorySet paths;
    ASSERT_TRUE(paths.LoadFromFile(Shipped("trajectories.dat"), true)) << paths.Error();
    for (int i = 0; i < 20; ++i) {
        const Trajectory* pollen = paths.FindByName("Pollen" + std::to_string(i));
        ASSERT_NE(pollen, nullptr) << i;
        EXPECT_GT(pollen->totalLength, 600.0f) << "pollen crosses the screen";
    }
    for (int i = 0; i < 5; ++i) {
        const Trajectory* insect = paths.FindByName("Insect1_" + std::to_string(i));
        ASSERT_NE(insect, nullptr) << i;
        // Recomputed lengths match what the file stores.
        Trajectory copy = *insect;
        TrajectorySet::ComputeLengths(copy);
        copy.SumLength();
        EXPECT_NEAR(copy.totalLength, insect->totalLength, 0.01f);
    }
}
