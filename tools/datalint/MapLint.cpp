/*
 * Reports what the stage map would lack at run time. Pictures come first and are judged alone, so
 * a missing animation doesn't hide trouble with the roads. The road file must then load before the
 * stage list is read, because each listed stage is matched to a road by name. A road file that is
 * missing or won't load ends the check with one error instead of one for each stage.
 */
#include "tools/datalint/MapLint.h"

#include "game/catalogs/StageList.h"
#include "game/effects/Trajectory.h"
#include "tools/datalint/IniText.h"
#include "tools/datalint/LintFiles.h"

namespace datalint {

namespace {

constexpr const char* kRoads = "data/road.tr";
constexpr const char* kAdventure = "stages/stages.txt";
constexpr const char* kMapAnimations[] = {"data/waves.anim", "data/waves2.anim", "data/smoke2.anim",
                                          "data/cloud.anim", "data/tiarel.anim", "data/tiarelblink.anim"};

} // namespace

void CheckMap(const std::string& programDir, Report& report)
{
    for (const char* rel : kMapAnimations)
        if (files::Resolve(programDir, rel).empty())
            report.Error(rel, 0, "not found (the stage map draws it)");

    const std::string path = files::Resolve(programDir, kRoads);
    if (path.empty()) {
        report.Error(kRoads, 0, "not found (the stage map's roads)");
        return;
    }
    TrajectorySet roads;
    if (!roads.LoadFromFile(path, true)) {
        report.Error(kRoads, 0, roads.Error());
        return;
    }
    IniText list;
    if (!list.Load(programDir, kAdventure))
        return; // the stage lists' check tells it
    const size_t stages = StageList::ListFiles(list.ini).size();
    // Road names count from 1: a list of three files asks for "road1", "road2" and "road3". Roads
    // beyond the stage count aren't reported.
    for (size_t s = 1; s <= stages; ++s) {
        const std::string name = "road" + std::to_string(s);
        const Trajectory* road = roads.FindByName(name);
        if (road == nullptr)
            report.Error(kRoads, 0, "no road '" + name + "' for stage " + std::to_string(s) + " of " + kAdventure);
        else if (road->PointCount() < 2)
            report.Error(kRoads, 0, "road '" + name + "' has fewer than two points");
    }
}

} // namespace datalint
