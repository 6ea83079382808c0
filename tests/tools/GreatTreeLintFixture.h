// The great-tree game's data, small and complete, in a program folder that
// already holds "sounds/Ping.wav" (or without sounds when it holds none).
#pragma once

#include "game/effects/Trajectory.h"
#include "game/minigames/greattree/GreatTreeData.h"
#include "tests/support/TestSupport.h"

#include <filesystem>
#include <string>

namespace greattreelint {

// Fills a program folder with one matched set of game data: a UI file, three animations, sounds
// and a trajectories file. The point names, UI file name and trajectory names come from the
// greattree tables, so the data follows them when they change. Ping.wav must be in place before
// the call, or no sounds are made.
inline void WriteGreatTreeData(const std::string& dir)
{
    namespace fs = std::filesystem;
    std::string ui;
    for (const char* point : greattree::kUiPoints)
        ui += std::string("[") + point + "]\r\nType=Point\r\nX=10\r\nY=20\r\n";
    testsupport::WriteFile(dir + "/" + greattree::kUiFile, ui);
    // ColCount=2 and RowCount=1 give the sprite two cells.
    const std::string anim = "[Main]\r\nSprite=S\r\nFrames=0\r\n[S]\r\nImageFile=images/pic.png\r\nRects=0,0,2,2\r\nColCount=2\r\nRowCount=1\r\n";
    for (const char* file : {greattree::kBlinkAnim, "data/pollen.anim", "data/Insect1.anim"})
        testsupport::WriteFile(dir + "/" + file, anim);
    if (fs::exists(dir + "/sounds/Ping.wav"))
        for (const char* sound : {"getpollen", "insecttouch", "greattreeinplace"})
            fs::copy_file(dir + "/sounds/Ping.wav", dir + "/sounds/" + sound + ".wav", fs::copy_options::overwrite_existing);
    TrajectorySet set;
    for (const greattree::KindInfo& kind : greattree::kKinds)
        for (int i = 0; i < kind.trajectoryCount; ++i) {
            const std::string name = greattree::TrajectoryName(kind, i);
            // Two slots may yield the same name; the first keeps it, so names in the file stay
            // unique.
            if (set.FindByName(name) != nullptr)
                continue;
            // Each line crosses from x -40 to 1064; for i = 2 it runs from y 60 to y 110.
            auto path = TrajectorySet::MakeLine(-40, 30 * i, 1064, 30 * i + 50);
            path->name = name;
            set.Add(std::move(path));
        }
    fs::create_directories(dir + "/data");
    set.SaveToFile(dir + "/data/trajectories.dat");
}

} // namespace greattreelint
