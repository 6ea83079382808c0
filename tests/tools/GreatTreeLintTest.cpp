// The great-tree game's data check: every point of its UI file, its
// animations with their cells, its sounds, and every trajectory it names.
#include "tools/datalint/GreatTreeLint.h"

#include "tests/tools/GreatTreeLintFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

namespace {

using testsupport::TempDir;
using testsupport::WriteFile;

// Checks datalint::CheckGreatTree against a folder built afresh on disk. WriteFolder lays down
// Ping.wav first, because the fixture copies its sounds from it, and then the complete data. One
// test expects no findings from that folder; the other spoils one thing at a time and expects
// exactly one finding, with the right file and text. DropTrajectory serves the cases that need a
// path gone.
void WriteFolder(const std::string& dir)
{
    std::filesystem::create_directories(dir + "/sounds");
    WriteFile(dir + "/sounds/Ping.wav", "RIFF");
    greattreelint::WriteGreatTreeData(dir);
}

// The trajectories file with one name left out.
void DropTrajectory(const std::string& dir, const std::string& name)
{
    TrajectorySet all;
    // A fatal assertion here leaves only this helper, not the test that called it.
    ASSERT_TRUE(all.LoadFromFile(dir + "/data/trajectories.dat", true));
    TrajectorySet kept;
    // The set read from disk keeps its own entries, so each one kept is copied into a new
    // Trajectory for the second set to own. A name that matches nothing leaves all entries in
    // place.
    for (int i = 0; i < all.Count(); ++i)
        if (all.At(i)->name != name)
            kept.Add(std::make_unique<Trajectory>(*all.At(i)));
    ASSERT_TRUE(kept.SaveToFile(dir + "/data/trajectories.dat"));
}

TEST(GreatTreeLint, CompleteDataIsClean)
{
    TempDir dir;
    WriteFolder(dir.Path());
    datalint::Report report;
    datalint::CheckGreatTree(dir.Path(), report);
    // The first finding's text is shown on failure; the empty check guards the index.
    EXPECT_TRUE(report.Clean()) << (report.Findings().empty() ? "" : report.Findings()[0].message);
}

TEST(GreatTreeLint, EachFaultIsToldOnce)
{
    // One way to spoil the folder, with the file the finding must name and a piece of its message.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> spoil;
        const char* file;
        const char* message;
    };
    // Each spoil must cause a single finding. The UI case, for example, rewrites the file with
    // five points and leaves out only BankaProgOff.
    const Case cases[] = {
        {"a pollen path missing", [](const std::string& d) { DropTrajectory(d, "Pollen19"); }, "data/trajectories.dat",
         "no trajectory 'Pollen19'"},
        {"an insect path missing", [](const std::string& d) { DropTrajectory(d, "Insect1_0"); }, "data/trajectories.dat",
         "no trajectory 'Insect1_0'"},
        {"a path of one point",
         [](const std::string& d) {
             // The good path goes first, so that the name is in the file once, now with the bad
             // path behind it.
             DropTrajectory(d, "Pollen4");
             TrajectorySet set;
             set.LoadFromFile(d + "/data/trajectories.dat", true);
             auto dot = std::make_unique<Trajectory>();
             dot->name = "Pollen4";
             // One point spans no distance, which is what the expected message speaks of.
             dot->points.resize(1);
             set.Add(std::move(dot));
             set.SaveToFile(d + "/data/trajectories.dat");
         },
         "data/trajectories.dat", "'Pollen4' has no length"},
        {"no trajectories file", [](const std::string& d) { std::filesystem::remove(d + "/data/trajectories.dat"); },
         "data/trajectories.dat", "not found"},
        {"a point missing from the UI file",
         [](const std::string& d) { WriteFile(d + "/ui/GreatTree.txt", "[BankaBlue]\r\nType=Point\r\n[BankaYellow]\r\nType=Point\r\n"
                                                                       "[BankaBlueSpot]\r\nType=Point\r\n[BankaYellowSpot]\r\nType=Point\r\n"
                                                                       "[BankaSpotSize]\r\nType=Point\r\n"); },
         "ui/GreatTree.txt", "no point [BankaProgOff]"},
        {"pollen with one cell",
         [](const std::string& d) { WriteFile(d + "/data/pollen.anim", "[Main]\r\nSprite=S\r\n[S]\r\nRects=0,0,8,8\r\n"); },
         "data/pollen.anim", "1 cells; the game shows 2"},
        {"no blink animation", [](const std::string& d) { std::filesystem::remove(d + "/data/greatblink.anim"); },
         "data/greatblink.anim", "not found"},
        {"a sound missing", [](const std::string& d) { std::filesystem::remove(d + "/sounds/insecttouch.wav"); },
         "sounds/insecttouch.wav", "not found"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one spoil from showing up in the next.
        TempDir dir;
        WriteFolder(dir.Path());
        c.spoil(dir.Path());
        datalint::Report report;
        datalint::CheckGreatTree(dir.Path(), report);
        // The count is fatal because the lines below index the first finding. A failure here ends
        // the whole test, so later cases do not run.
        ASSERT_EQ(report.Findings().size(), 1u) << c.name << ": " << report.Findings()[0].message;
        EXPECT_EQ(report.Findings()[0].file, c.file) << c.name;
        // Only part of the message is matched, so the wording around it may change.
        EXPECT_NE(report.Findings()[0].message.find(c.message), std::string::npos)
            << c.name << ": " << report.Findings()[0].message;
    }
}

} // namespace
