/*
 * Checks the help file, the paged story files and the tips against the text table, fonts and
 * pictures they refer to. CheckPopupFiles loads the shared text table first, because the key and
 * length checks below it ask that single instance, and frees it at the end. Each file is read once
 * into both a parsed form and a list of lines; the game's page readers work on the first, while
 * the second gives the line number for each error. Problems the readers find themselves are
 * reported before the checks made here.
 */
#include "tools/datalint/PopupLint.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"
#include "game/ui/dialogs/HelpPages.h"
#include "game/ui/dialogs/PagedPopup.h"
#include "game/ui/dialogs/TipWidget.h"
#include "tools/datalint/LintFiles.h"

namespace datalint {

using namespace files;

namespace {

constexpr const char* kTextTable = "termins.txt";
constexpr const char* kHelpFile = "data/help.txt";
// The paged story files the game opens by fixed name, when the data set
// has them.
constexpr const char* kStoryFiles[] = {"data/comix.txt", "data/gameover.txt"};
// The typing speed of the story pop-up: a character every this many updates.
constexpr int kUpdatesPerCharacter = 5;

// Finds the line of a key in a section, ignoring case, and falls back to the section's header when
// the key is empty or not found. The result is 0 when the section isn't there either, and lines
// count from 1.
int LineOf(const std::vector<std::string>& lines, const std::string& section, const std::string& key)
{
    const std::string header = "[" + Lower(section) + "]";
    bool inside = false;
    int sectionLine = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = Lower(Trim(lines[i]));
        if (!line.empty() && line[0] == '[') {
            // The closing bracket is part of the prefix, so "[page1]" doesn't match "[page10]". If
            // a section appears twice, both are searched for the key, but the fallback stays at
            // the first header.
            inside = line.rfind(header, 0) == 0;
            if (inside && sectionLine == 0)
                sectionLine = static_cast<int>(i + 1);
            continue;
        }
        // The "=" keeps "Text1" from matching "Text10=". A key with a blank before its "=" isn't
        // matched and gets the header's line.
        if (inside && !key.empty() && line.rfind(Lower(key) + "=", 0) == 0)
            return static_cast<int>(i + 1);
    }
    return sectionLine;
}

// The readers' problems, "<file>: [<section>]: <what>", at the line of the
// entry they name ("Text3 skipped: ...") or of their section.
void ReportProblems(const std::vector<std::string>& problems, const std::string& rel,
                    const std::vector<std::string>& lines, Report& report)
{
    for (const std::string& problem : problems) {
        const auto open = problem.find(": [");
        const auto close = open == std::string::npos ? std::string::npos : problem.find("]: ", open);
        if (open == std::string::npos || close == std::string::npos) {
            report.Error(rel, 0, problem);
            continue;
        }
        const std::string section = problem.substr(open + 3, close - open - 3);
        const std::string what = problem.substr(close + 3);
        const std::string key = what.substr(0, what.find_first_of(" :"));
        report.Error(rel, LineOf(lines, section, key), "[" + section + "]: " + what);
    }
}

// Answers false without reporting, so that each caller decides what a missing file means: the help
// file must exist, a story file may be absent. Parsed values and lines come from the same text,
// which keeps the line numbers true.
bool ReadIni(const std::string& programDir, const std::string& rel, IniFile_t& file, std::vector<std::string>& lines)
{
    const std::string path = Resolve(programDir, rel);
    std::string text;
    if (path.empty() || !ReadWhole(path, text))
        return false;
    file.Parse(text.data(), text.size(), true);
    lines = Lines(text);
    return true;
}

// What the page checks need to report an error. It holds references only, so the name, lines and
// report must outlive it.
struct Where {
    const std::string& rel;
    const std::vector<std::string>& lines;
    Report& report;
    void Error(int page, const std::string& key, const std::string& what) const
    {
        const std::string section = "Page" + std::to_string(page);
        report.Error(rel, LineOf(lines, section, key), "[" + section + "]: " + key + ": " + what);
    }
};

// Needs the text table to be loaded already; CheckPopupFiles sees to that before any file is read.
void CheckKey(const Where& at, int page, const std::string& entry, const std::string& key)
{
    if (!TextTable::Instance().HasText(key))
        at.Error(page, entry, "text key '" + key + "' is not in " + kTextTable);
}

void CheckFont(const Where& at, int page, const std::string& entry, const std::string& font)
{
    // An empty font name is accepted; only a name that is given must be a font.
    if (!font.empty() && !IsFontId(GetResourceIdByName(font)))
        at.Error(page, entry, "'" + font + "' is not a font resource");
}

void CheckPicture(const std::string& programDir, const Where& at, int page, const std::string& entry,
                  const std::string& image)
{
    // Image resource ids are tried first; any other name has to be a picture file that
    // ImageProblem finds nothing wrong with.
    if (IsImageId(GetResourceIdByName(image)))
        return;
    const std::string problem = ImageProblem(programDir, image);
    if (!problem.empty())
        at.Error(page, entry, "picture '" + image + "' " + problem);
}

void CheckStoryFile(const std::string& programDir, const std::string& rel, Report& report)
{
    IniFile_t file;
    std::vector<std::string> lines;
    if (!ReadIni(programDir, rel, file, lines))
        return;
    std::vector<std::string> problems;
    const PagedFileSpec spec = ReadPagedFile(file, rel, &problems);
    ReportProblems(problems, rel, lines, report);
    if (spec.pages.empty())
        report.Error(rel, LineOf(lines, "Main", "PagesCount"), "no pages");
    const Where at{rel, lines, report};
    // Pages and texts count from 0, and the index makes the names used to find the line: the first
    // page is "Page0", its first text "Text0".
    for (std::size_t p = 0; p < spec.pages.size(); ++p) {
        const int page = static_cast<int>(p);
        const PagedFileSpec::Page& source = spec.pages[p];
        if (source.items.empty())
            report.Error(rel, LineOf(lines, "Page" + std::to_string(p), ""),
                         "[Page" + std::to_string(p) + "]: a page without text");
        for (std::size_t i = 0; i < source.items.size(); ++i) {
            const PagedFileSpec::Item& item = source.items[i];
            const std::string entry = "Text" + std::to_string(i);
            CheckKey(at, page, entry, item.key);
            CheckFont(at, page, entry, item.font);
            if (item.rect.mWidth <= 0)
                at.Error(page, entry, "the text's width is not above 0");
            const std::size_t length = TextTable::Instance().GetText(item.key).size();
            // One character shows at once and another every five updates. With 47 updates that is
            // 47 / 5 + 1 = 10 characters, so a text of 11 is reported and told to take (11 - 1) *
            // 5 = 50, which gives exactly 11.
            if (length > static_cast<std::size_t>(item.revealTicks / kUpdatesPerCharacter) + 1)
                at.Error(page, entry,
                         "the text has " + std::to_string(length) + " characters, but " +
                             std::to_string(item.revealTicks) + " updates type only " +
                             std::to_string(item.revealTicks / kUpdatesPerCharacter + 1) +
                             " of them: give it a reveal time of at least " +
                             std::to_string((length - 1) * kUpdatesPerCharacter));
        }
        for (std::size_t i = 0; i < source.images.size(); ++i)
            CheckPicture(programDir, at, page, "Image" + std::to_string(i), source.images[i].file);
    }
}

void CheckHelpFile(const std::string& programDir, Report& report)
{
    IniFile_t file;
    std::vector<std::string> lines;
    if (!ReadIni(programDir, kHelpFile, file, lines)) {
        report.Error(kHelpFile, 0, "not found");
        return;
    }
    std::vector<std::string> problems;
    const HelpFileSpec spec = ReadHelpFile(file, kHelpFile, &problems);
    ReportProblems(problems, kHelpFile, lines, report);
    if (spec.pages.empty())
        report.Error(kHelpFile, LineOf(lines, "Main", "PagesCount"), "no pages");
    // Where refers to a std::string, so the constant's name is put into one that lives as long as
    // the checks.
    const std::string rel = kHelpFile;
    const Where at{rel, lines, report};
    for (std::size_t p = 0; p < spec.pages.size(); ++p) {
        const int page = static_cast<int>(p);
        for (std::size_t i = 0; i < spec.pages[p].items.size(); ++i) {
            const HelpFileSpec::Item& item = spec.pages[p].items[i];
            const std::string entry = "Text" + std::to_string(i);
            CheckKey(at, page, entry, item.key);
            CheckFont(at, page, entry, item.font);
            const std::string holds = FormatPlaceholders(TextTable::Instance().GetText(item.key));
            // Only a text without placeholders or with the single placeholder "s" passes.
            if (!holds.empty() && holds != "s")
                at.Error(page, entry, "text '" + item.key + "' may hold only the player's name (%s)");
            if (item.justification < -1 || item.justification > 1)
                at.Error(page, entry, "justification is not -1, 0 or 1");
        }
        for (std::size_t i = 0; i < spec.pages[p].images.size(); ++i)
            CheckPicture(programDir, at, page, "Image" + std::to_string(i), spec.pages[p].images[i].image);
    }
}

} // namespace

void CheckPopupFiles(const std::string& programDir, Report& report)
{
    const std::string table = Resolve(programDir, kTextTable);
    // Clears whatever an earlier check left in the shared table, so that keys are looked up in
    // this program folder's texts alone. After this point the table is freed on every way out.
    TextTable::Free();
    if (table.empty() || !TextTable::Instance().Load(table)) {
        TextTable::Free();
        return; // the text key check reports the table
    }

    CheckHelpFile(programDir, report);

    std::vector<std::string> stories(std::begin(kStoryFiles), std::end(kStoryFiles));
    for (const char* folder : {"data/dialogs/", "history/"}) {
        // The listing starts from the first folder of the path: "data/dialogs/" gives "data". The
        // full lower-case prefix then filters the names, so other files under "data" stay out, and
        // the fixed story files aren't added a second time.
        const std::string top = std::string(folder).substr(0, std::string(folder).find('/'));
        for (const std::string& rel : FilesUnder(programDir, top))
            if (Lower(rel).rfind(folder, 0) == 0 && Extension(rel) == ".txt")
                stories.push_back(rel);
    }
    for (const std::string& rel : stories)
        CheckStoryFile(programDir, rel, report);

    for (int id = 0; id < kTipIdCount; ++id) {
        const std::string key = GetTipKey(id);
        if (!key.empty() && !TextTable::Instance().HasText(key))
            report.Error(kTextTable, 0, "the tip " + std::to_string(id) + "'s text key '" + key + "' is missing");
    }
    TextTable::Free();
}

} // namespace datalint
