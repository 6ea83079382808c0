/*
 * Compares figures that are spread over a whole stage file, which no single key can show to be
 * wrong. The clothes prices are loaded once and passed down by pointer, so a catalog that does not
 * load switches off the price check and leaves the others running. Each stage file is walked once:
 * the pass over its level sections gathers the level count and the jewel sum, and both must be
 * complete before the keys of [Main] are held against them. A list or stage file that does not
 * load is passed over without a finding.
 */
#include "tools/datalint/CampaignLint.h"

#include "tools/datalint/IniText.h"
#include "tools/datalint/LayoutLint.h"
#include "tools/datalint/LintFiles.h"

#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "game/catalogs/ClothesCatalog.h"

#include <algorithm>
#include <map>
#include <set>
#include <vector>

namespace datalint {

using namespace files;

namespace {

constexpr const char* kStageLists[] = {"stages/stages.txt", "stages/stagessimple.txt"};
constexpr const char* kClothes = "data/clothes.txt";
// What the game takes when a file leaves the key out.
constexpr int kDefaultClothesCount = 3;
constexpr int kDefaultCost = 20;

// The cost of every clothes item by name; false when the catalog does not read.
bool ClothesCosts(const std::string& programDir, std::map<std::string, long long>& costs)
{
    IniText file;
    if (!file.Load(programDir, kClothes))
        return false;
    for (const std::string& name : file.SectionNames()) {
        if (name == ClothesCatalog::kCategorySection)
            continue;
        // An item without Count enters the map at 20, so it weighs in a stage's sum like one that
        // states its price.
        costs[name] = file.ini.GetSection(name)->GetInt("Count", kDefaultCost);
    }
    return true;
}

void CheckDialogs(const std::string& programDir, const std::string& rel, IniText& file, IniSection& main, int levels,
                  Report& report)
{
    std::vector<std::string> numbers, names;
    Korvo::SplitString(Value(main, "Levels").c_str(), ',', numbers);
    Korvo::SplitString(Value(main, "Dialogs").c_str(), ',', names);
    const int levelsLine = file.KeyLine("Main", "Levels");
    for (const std::string& piece : numbers) {
        const int number = numbers::LeadingInt(piece);
        if (number < 1 || number > levels)
            report.Error(rel, levelsLine, "Levels names level " + piece + ", but the stage has levels 1 to " +
                                              std::to_string(levels));
    }
    // A shortage is the fault, not a surplus: Levels "2,5" with one dialog is reported, with three
    // it passes. With no dialog at all the finding points at Levels, since there may be no Dialogs
    // line.
    if (names.size() < numbers.size())
        report.Error(rel, file.KeyLine("Main", names.empty() ? "Levels" : "Dialogs"),
                     "Levels names " + std::to_string(numbers.size()) + " dialog places but Dialogs only " +
                         std::to_string(names.size()) + " dialogs");
    for (const std::string& name : names) {
        const std::string dialog = "data/dialogs/" + name + ".txt";
        if (Resolve(programDir, dialog).empty())
            report.Error(rel, file.KeyLine("Main", "Dialogs"), "dialog '" + name + "' file '" + dialog + "' not found");
    }
}

void CheckClothesReach(const std::string& rel, IniText& file, IniSection& main, long long jewels,
                       const std::map<std::string, long long>& costs, Report& report)
{
    std::vector<std::string> items;
    Korvo::SplitString(Value(main, "Clothes").c_str(), ',', items);
    long long cost = 0;
    std::set<std::string> counted;
    for (const std::string& item : items) {
        const auto found = costs.find(item);
        // An unknown item adds nothing, and the set lets a repeated item count once: with A at 20
        // and B at 5, "A,A,B" costs 25. Eight levels at the default of 3 place 24 jewels, so that
        // offer is reported; a cost of exactly 24 would pass.
        if (found != costs.end() && counted.insert(item).second)
            cost += found->second;
    }
    if (cost > jewels)
        report.Error(rel, file.KeyLine("Main", "Clothes"),
                     "the clothes on offer cost " + std::to_string(cost) + " clothes jewels, but the stage's levels place only " +
                         std::to_string(jewels) + " (ClothesCount)");
}

void CheckStage(const std::string& programDir, const std::string& rel, const std::map<std::string, long long>* costs,
                Report& report)
{
    IniText file;
    if (!file.Load(programDir, rel))
        return;
    int levels = 0;
    long long jewels = 0;
    for (const std::string& name : file.SectionNames()) {
        if (name.find("Level") == std::string::npos) // as the game picks them: case matters
            continue;
        ++levels;
        IniSection& level = *file.ini.GetSection(name);
        // A negative ClothesCount adds 0, so it cannot eat up other levels' jewels: 4, no key and
        // -2 give 4 + 3 + 0 = 7.
        jewels += std::max(0, level.GetInt("ClothesCount", kDefaultClothesCount));
        // The memory game's boards are no level's: every tile of them is
        // free from the start.
        const std::string layout = Value(level, "Layout");
        // Without the test an empty Layout would look up "Layouts/" itself. An empty path skips
        // the memory board test.
        const std::string path = layout.empty() ? std::string() : Resolve(programDir, "Layouts/" + layout);
        if (!path.empty() && UseOfLayoutFile(path) == LayoutUse::Memory)
            report.Error(rel, file.KeyLine(name, "Layout"),
                         "level [" + name + "] plays '" + layout + "', a board of the memory game, not a level's layout");
    }
    IniSection* main = file.Section("Main");
    if (main == nullptr)
        return;
    CheckDialogs(programDir, rel, file, *main, levels, report);
    if (costs != nullptr)
        CheckClothesReach(rel, file, *main, jewels, *costs, report);
}

} // namespace

void CheckCampaign(const std::string& programDir, Report& report)
{
    std::map<std::string, long long> costs;
    const bool haveCosts = ClothesCosts(programDir, costs);
    std::set<std::string> seen;
    for (const char* list : kStageLists) {
        IniText file;
        if (!file.Load(programDir, list))
            continue;
        IniSection* stages = file.Section("Stages");
        if (stages == nullptr)
            continue;
        for (auto it = stages->KeysBegin(); it != stages->KeysEnd(); ++it) {
            const std::string stage = it.GetValue();
            // The set spans both lists and compares in lower case, so a stage named in both is
            // checked once and its findings do not appear twice.
            if (stage.empty() || !seen.insert(Lower(stage)).second)
                continue;
            CheckStage(programDir, stage, haveCosts ? &costs : nullptr, report);
        }
    }
}

} // namespace datalint
