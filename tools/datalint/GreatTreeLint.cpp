/*
 * Checks the great tree's data by the names and counts in the game's own tables, so a point,
 * animation or path added there is looked for here. CheckGreatTree runs the UI, animation, sound
 * and trajectory checks one after another. Each one reports into the shared Report and gives up
 * only on its own file, so one missing file does not hide findings in the others.
 */
#include "tools/datalint/GreatTreeLint.h"

#include "game/effects/SpriteDescr.h"
#include "game/effects/Trajectory.h"
#include "game/minigames/greattree/GreatTreeData.h"
#include "tools/datalint/IniText.h"
#include "tools/datalint/LintFiles.h"

#include <set>

namespace datalint {

namespace {

constexpr const char* kTrajectories = "data/trajectories.dat";
constexpr const char* kSounds[] = {"getpollen", "insecttouch", "greattreeinplace"};

void CheckUiFile(const std::string& programDir, Report& report)
{
    IniText ui;
    if (!ui.Load(programDir, greattree::kUiFile)) {
        report.Error(greattree::kUiFile, 0, "not found (the great tree's game places its jars by it)");
        return;
    }
    // IniText::Section gives null for a header without keys too, so an empty [name] is reported as
    // no point. The Type is compared in lower case, so "POINT" passes.
    for (const char* name : greattree::kUiPoints) {
        IniSection* section = ui.Section(name);
        if (section == nullptr)
            report.Error(greattree::kUiFile, 1, std::string("no point [") + name + "] (the great tree's game reads it)");
        else if (files::Lower(Value(*section, "Type")) != "point")
            report.Error(greattree::kUiFile, ui.KeyLine(name, "Type"), std::string("[") + name + "] is no Point");
    }
}

// The animation is there and its sprite has at least `cells` cells.
void CheckAnimation(const std::string& programDir, const char* rel, int cells, Report& report)
{
    IniText anim;
    if (!anim.Load(programDir, rel)) {
        report.Error(rel, 0, "not found (the great tree's game plays it)");
        return;
    }
    IniSection* main = anim.Section("Main");
    // The sprite is found in two steps: with Sprite=pollen in [Main], the cells are read from
    // [pollen]. A missing [Main], a missing key and a name without a section all end as a null
    // sprite.
    const std::string spriteName = main != nullptr ? Value(*main, "Sprite") : "";
    IniSection* sprite = spriteName.empty() ? nullptr : anim.Section(spriteName);
    if (sprite == nullptr) {
        report.Error(rel, anim.KeyLine("Main", "Sprite"), "names no sprite section of the file");
        return;
    }
    SpriteDescr descr;
    // The section is read by the game's SpriteDescr, so the cells counted are those the game would
    // have.
    descr.LoadFromSection(sprite);
    if (static_cast<int>(descr.cells.size()) < cells)
        report.Error(rel, anim.SectionLine(spriteName),
                     "the sprite has " + std::to_string(descr.cells.size()) + " cells; the game shows " +
                         std::to_string(cells));
}

void CheckTrajectories(const std::string& programDir, Report& report)
{
    const std::string path = files::Resolve(programDir, kTrajectories);
    if (path.empty()) {
        report.Error(kTrajectories, 0, "not found (the great tree's pollen and insects fly its paths)");
        return;
    }
    TrajectorySet set;
    if (!set.LoadFromFile(path, true)) {
        report.Error(kTrajectories, 0, set.Error());
        return;
    }
    // Both insect kinds fly the same paths: each name is told once.
    std::set<std::string> checked;
    for (const greattree::KindInfo& kind : greattree::kKinds)
        for (int i = 0; i < kind.trajectoryCount; ++i) {
            const std::string name = greattree::TrajectoryName(kind, i);
            // insert() tells whether the name is new; a name an earlier kind already brought is
            // skipped.
            if (!checked.insert(name).second)
                continue;
            // A path needs two points and a positive length. The length test is written as a
            // negation so that a NaN length is reported as well.
            const Trajectory* t = set.FindByName(name);
            if (t == nullptr)
                report.Error(kTrajectories, 0, "no trajectory '" + name + "' (the great tree's game flies it)");
            else if (t->PointCount() < 2 || !(t->totalLength > 0.0f))
                report.Error(kTrajectories, 0, "trajectory '" + name + "' has no length to fly along");
        }
}

} // namespace

void CheckGreatTree(const std::string& programDir, Report& report)
{
    CheckUiFile(programDir, report);
    CheckAnimation(programDir, greattree::kBlinkAnim, 1, report);
    // The pollen shows cell 0 when blue, 1 when yellow.
    CheckAnimation(programDir, greattree::kKinds[greattree::kPollenKind].animFile, 2, report);
    CheckAnimation(programDir, greattree::kKinds[1].animFile, 1, report);
    // Either an .ogg or a .wav is enough; the finding names the .wav whichever was looked for.
    for (const char* sound : kSounds)
        if (files::FindSound(programDir, std::string("sounds/") + sound, {".ogg", ".wav"}).path.empty())
            report.Error(std::string("sounds/") + sound + ".wav", 0, "not found (the great tree's game plays it)");
    CheckTrajectories(programDir, report);
}

} // namespace datalint
