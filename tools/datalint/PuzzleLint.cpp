/*
 * Checks the picture puzzles' entry list and their screen file, and puts the faults into the
 * caller's Report, at the line of the section concerned where one is found. CheckPuzzles runs the
 * list check, then the screen check; the two share no state. A list or screen file that cannot be
 * found or read is passed over without a word, while a list that reads but yields no entry is an
 * error.
 */
#include "tools/datalint/PuzzleLint.h"

#include "core/IniFile.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"
#include "graphics/ImageLib.h"
#include "tools/datalint/LintFiles.h"

namespace datalint {

using namespace files;

namespace {

constexpr const char* kUiFile = "ui/puzzle.txt";
// The highest entry number the factory's ids name, plus one.
constexpr int kEntriesUsed = 8;

int LineOfSection(const std::vector<std::string>& lines, const std::string& section)
{
    // The header must open the trimmed line, in any letter case, and more text may follow it; its
    // closing bracket keeps "[Cat]" from matching "[Cats]". 0 stands for no line.
    const std::string header = "[" + Lower(section) + "]";
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (Lower(Trim(lines[i])).rfind(header, 0) == 0)
            return static_cast<int>(i + 1);
    return 0;
}

void CheckEntryPictures(const std::string& programDir, const std::string& rel, const std::vector<std::string>& lines,
                        const PuzzleInfo& entry, Report& report)
{
    const int line = LineOfSection(lines, entry.name);
    if (entry.postCard.empty()) {
        report.Error(rel, line, "[" + entry.name + "]: no PostCard");
        return;
    }
    for (const std::string& picture : {entry.postCard, entry.PreviewName()}) {
        const std::string problem = ImageProblem(programDir, picture);
        if (!problem.empty())
            report.Error(rel, line, "[" + entry.name + "]: picture '" + picture + "' " + problem);
    }
    // The picture is decoded once more for its size; a null one is left to the loop above to
    // report.
    std::unique_ptr<Korvo::ImageLib::Image> image = Korvo::ImageLib::GetImage(Join(programDir, entry.postCard), true);
    if (image == nullptr)
        return;
    // This comes before the remainder test, since 3 pixels across 4 columns leave 3 % 4 = 3 and
    // would pass as a mere warning.
    if (image->mWidth < entry.cols || image->mHeight < entry.rows) {
        report.Error(rel, line, "[" + entry.name + "]: the picture is smaller than its grid");
        return;
    }
    // For example, 800 pixels over 6 columns leave 800 % 6 = 2.
    if (image->mWidth % entry.cols != 0 || image->mHeight % entry.rows != 0)
        report.Warn(rel, line, "[" + entry.name + "]: the picture does not divide into its grid; the rest is not shown");
}

void CheckPuzzleList(const std::string& programDir, Report& report)
{
    const std::string rel = kPuzzleListFile;
    const std::string path = Resolve(programDir, rel);
    std::string text;
    if (path.empty() || !ReadWhole(path, text))
        return;
    const std::vector<std::string> lines = Lines(text);
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    PuzzleInfoList list;
    list.Read(file, rel);
    for (const std::string& problem : list.Problems()) {
        const auto open = problem.find(": [");
        const auto close = problem.find("]: ", open == std::string::npos ? 0 : open);
        const std::string section =
            open != std::string::npos && close != std::string::npos ? problem.substr(open + 3, close - open - 3) : "";
        report.Error(rel, LineOfSection(lines, section), problem.substr(rel.size() + 2));
    }
    if (list.Count() == 0) {
        report.Error(rel, 0, "no usable entry: the picture puzzles cannot start");
        return;
    }
    if (list.Count() < kEntriesUsed)
        report.Warn(rel, 0, std::to_string(list.Count()) + " entries: the puzzles' entry numbers up to 7 wrap round");
    for (int i = 0; i < list.Count(); ++i)
        CheckEntryPictures(programDir, rel, lines, *list.GetAt(i), report);
}

void CheckPuzzleUi(const std::string& programDir, Report& report)
{
    const std::string path = Resolve(programDir, kUiFile);
    std::string text;
    if (path.empty() || !ReadWhole(path, text))
        return;
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    const std::vector<std::string> lines = Lines(text);
    struct Element {
        const char* name;
        const char* type;
    };
    for (const Element& e : {Element{"Puzzle", "Point"}, Element{"Preview", "Point"}, Element{"Done", "Button"},
                             Element{"Skip", "Button"}}) {
        // GetSection's result is used unchecked below, so a lacking section must leave this round
        // here.
        if (!file.HasSection(e.name)) {
            report.Error(kUiFile, 0, std::string("no [") + e.name + "]: the picture puzzles look it up");
            continue;
        }
        std::string type;
        file.GetSection(e.name)->GetString("Type", "", type);
        if (Lower(type) != Lower(e.type))
            report.Error(kUiFile, LineOfSection(lines, e.name), std::string("[") + e.name + "]: Type should be " + e.type);
    }
}

} // namespace

void CheckPuzzles(const std::string& programDir, Report& report)
{
    CheckPuzzleList(programDir, report);
    CheckPuzzleUi(programDir, report);
}

} // namespace datalint
