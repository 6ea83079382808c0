/*
 * Checks the memory game's catalog board by board and reports each problem at the line of the key
 * behind it. Each section is read twice: through MemoryInfo, for the values the game would use,
 * and as raw text, to tell a missing or malformed entry from a good one. Only a catalog that can't
 * be loaded stops the check; a bad entry doesn't keep the later ones from being looked at.
 */
#include "tools/datalint/MemoryLint.h"

#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "game/minigames/memory/MemoryInfo.h"
#include "tools/datalint/IniText.h"
#include "tools/datalint/LintFiles.h"

#include <vector>

namespace datalint {

namespace {

constexpr const char* kMemories = MemoryInfoList::kFileName;

// Accepts the text only if one integer uses it up, so "4" passes while "4x" fails on what is left
// over.
bool ReadWholeInt(const std::string& text, int& value)
{
    numbers::NumberScanner scanner(text);
    return scanner.ReadIntTuple(&value, 1) && scanner.AtEnd();
}

} // namespace

void CheckMemories(const std::string& programDir, Report& report)
{
    IniText file;
    if (!file.Load(programDir, kMemories)) {
        report.Error(kMemories, 0, "not found");
        return;
    }
    const std::vector<std::string> names = file.SectionNames();
    if (names.empty())
        report.Error(kMemories, 1, "has no memory board");
    for (const std::string& name : names) {
        // The name comes from this file's own section list, which is why the result is
        // dereferenced without a null test.
        IniSection& section = *file.ini.GetSection(name);
        MemoryInfo info;
        info.Load(section);
        const std::string what = "memory board [" + name + "]";

        if (info.items.empty())
            report.Error(kMemories, file.KeyLine(name, "Items"), what + " has no Items: no card has a face");
        for (const std::string& picture : info.items) {
            const std::string problem = files::ImageProblem(programDir, picture);
            if (!problem.empty())
                report.Error(kMemories, file.KeyLine(name, "Items"), what + " picture '" + picture + "' " + problem);
        }
        for (const char* key : {"Back", "Closed"}) {
            const std::string picture = MemoryInfo::kImageFolder + Value(section, key);
            // An empty value is caught before the picture is looked up, since the path would then
            // be just the image folder and the message would blame the wrong thing.
            const std::string problem =
                Value(section, key).empty() ? std::string("is not named") : files::ImageProblem(programDir, picture);
            if (!problem.empty())
                report.Error(kMemories, file.KeyLine(name, key), what + " " + key + " picture '" + picture + "' " + problem);
        }

        for (const char* key : {"Rows", "Cols", "Width", "Height"}) {
            // A missing key is no error here; only a value that is written down must be a whole
            // number from 1 up.
            if (!section.HasKey(key))
                continue;
            int value = 0;
            if (!ReadWholeInt(Value(section, key), value) || value < 1)
                report.Error(kMemories, file.KeyLine(name, key),
                             what + " " + key + " '" + Value(section, key) + "' is not a number above 0");
        }

        std::vector<std::string> parts;
        Korvo::SplitString(Value(section, "Points").c_str(), ';', parts);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            int xy[2] = {0, 0};
            numbers::NumberScanner scanner(parts[i]);
            if (!scanner.ReadIntTuple(xy, 2) || !scanner.AtEnd())
                report.Error(kMemories, file.KeyLine(name, "Points"),
                             what + " Points part '" + parts[i] + "' is not x,y: the game reads it as " +
                                 std::to_string(info.points[i].first) + "," + std::to_string(info.points[i].second));
        }
        // The count is compared only when Points has parts and both sides of the grid are at least
        // 1, as a bad Rows or Cols is reported above. A 3 x 4 grid needs 12 parts. The product is
        // taken in long long so that large values can't overflow int.
        if (!parts.empty() && info.rows >= 1 && info.cols >= 1 &&
            static_cast<long long>(parts.size()) != static_cast<long long>(info.rows) * info.cols)
            report.Error(kMemories, file.KeyLine(name, "Points"),
                         what + " has " + std::to_string(parts.size()) + " Points for a grid of " +
                             std::to_string(info.rows) + " x " + std::to_string(info.cols) + " cards");
    }
}

} // namespace datalint
