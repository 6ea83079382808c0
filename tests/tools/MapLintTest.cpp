// The stage map's data check: a road for every stage of the adventure in
// "data/road.tr", and the map's animations present.
#include "tools/datalint/MapLint.h"

#include "game/effects/Trajectory.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// Two adventure stages, roads for both, every animation of the map.
void WriteMapData(const std::string& dir, int roads)
{
    std::filesystem::create_directories(dir + "/data");
    std::filesystem::create_directories(dir + "/stages");
    WriteFile(dir + "/stages/stages.txt", "[Stages]\r\n01=stages/a.txt\r\n02=stages/b.txt\r\n");
    for (const char* anim : {"waves", "waves2", "smoke2", "cloud", "tiarel", "tiarelblink"})
        WriteFile(dir + "/data/" + anim + ".anim", "[Main]\r\nFrames=0\r\n");
    TrajectorySet set;
    // Roads are named from 1, like the stage keys 01 and 02. With roads = 1 just road1 is saved,
    // and stage 2 is left without one.
    for (int i = 1; i <= roads; ++i) {
        auto road = TrajectorySet::MakeLine(0, 0, 100 * i, 50);
        road->name = "road" + std::to_string(i);
        // The name has to be set before this line, as the move empties road.
        set.Add(std::move(road));
    }
    // A failed ASSERT returns from this helper only; the calling test is marked as failed but
    // still runs on.
    ASSERT_TRUE(set.SaveToFile(dir + "/data/road.tr"));
}

struct MapCase {
    const char* name;
    int roads;
    // Runs after the good data is written. Null means that the road count alone makes the fault.
    std::function<void(const std::string&)> spoil;
    const char* file;
    const char* message;
};

TEST(MapLint, ACompleteMapIsClean)
{
    TempDir dir;
    WriteMapData(dir.Path(), 2);
    datalint::Report report;
    datalint::CheckMap(dir.Path(), report);
    EXPECT_TRUE(report.Clean());
}

TEST(MapLint, EachFaultIsToldOnce)
{
    // The damaged file's string is given its length of 4, because its zero bytes would otherwise
    // end it after the first byte.
    const MapCase cases[] = {
        {"a stage without a road", 1, nullptr, "data/road.tr", "no road 'road2' for stage 2"},
        {"no roads file", 2, [](const std::string& d) { std::filesystem::remove(d + "/data/road.tr"); }, "data/road.tr",
         "not found"},
        {"a damaged roads file", 2, [](const std::string& d) { WriteFile(d + "/data/road.tr", std::string("\x05\x00\x00\x00", 4)); },
         "data/road.tr", "road.tr"},
        {"a missing animation", 2, [](const std::string& d) { std::filesystem::remove(d + "/data/cloud.anim"); },
         "data/cloud.anim", "not found"},
    };
    for (const MapCase& c : cases) {
        TempDir dir;
        WriteMapData(dir.Path(), c.roads);
        if (c.spoil)
            c.spoil(dir.Path());
        datalint::Report report;
        datalint::CheckMap(dir.Path(), report);
        // Stops the test before Findings()[0] is read from an empty report. A second finding for
        // the same fault fails here as well.
        ASSERT_EQ(report.Findings().size(), 1u) << c.name;
        EXPECT_EQ(report.Findings()[0].file, c.file) << c.name;
        EXPECT_NE(report.Findings()[0].message.find(c.message), std::string::npos)
            << c.name << ": " << report.Findings()[0].message;
    }
}

} // namespace
