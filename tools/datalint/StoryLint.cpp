/*
 * Reads the comic, the ending and the history files with the story screens' reader and reports
 * pages that lack a text item, a known key or a usable picture. CheckStoryFiles loads the text
 * table once, runs CheckStory on one file after another against it, and frees it at the end. The
 * table is a single shared object, so this check must not run while something else relies on its
 * texts.
 */
#include "tools/datalint/StoryLint.h"

#include "core/IniFile.h"
#include "game/base/TextTable.h"
#include "game/ui/dialogs/PagedPopup.h"
#include "tools/datalint/LintFiles.h"

#include <algorithm>

namespace datalint {

namespace {

using namespace files;

constexpr const char* kComix = "data/comix.txt";
constexpr const char* kGameOver = "data/gameover.txt";
// The comic brings panels 2, 3 and 4 when items 4, 9 and 11 of a page end.
constexpr std::size_t kComixItemsNeeded = 12;

void CheckStory(const std::string& programDir, const std::string& rel, const TextTable& texts, Report& report)
{
    const std::string path = Resolve(programDir, rel);
    std::string text;
    if (path.empty() || !ReadWhole(path, text)) {
        report.Error(rel, 0, "not found");
        return;
    }
    IniFile_t file;
    file.Parse(text.data(), text.size(), true);
    // The story screens' own reader: what it refuses or skips is told here.
    std::vector<std::string> problems;
    // Problems and pages are both used: a file with skipped items still has the pages that did
    // read checked below.
    const PagedFileSpec spec = ReadPagedFile(file, rel, &problems);
    for (const std::string& problem : problems)
        report.Error(rel, 0, problem);
    if (spec.pages.empty()) {
        report.Error(rel, 0, "\"PagesCount\" names no page");
        return;
    }
    std::size_t mostItems = 0;
    for (std::size_t p = 0; p < spec.pages.size(); ++p) {
        const std::string section = "Page" + std::to_string(p);
        const PagedFileSpec::Page& page = spec.pages[p];
        if (page.items.empty())
            report.Error(rel, 0, "[" + section + "] has no text item that reads");
        for (std::size_t i = 0; i < page.items.size(); ++i)
            if (!texts.HasText(page.items[i].key))
                report.Error(rel, 0, "[" + section + "] text key '" + page.items[i].key + "' is not in termins.txt");
        for (const PagedFileSpec::Image& image : page.images) {
            const std::string problem = ImageProblem(programDir, image.file);
            if (!problem.empty())
                report.Error(rel, 0, "[" + section + "] picture '" + image.file + "': " + problem);
        }
        // The largest page counts, not the sum, as one page must hold the items. They are numbered
        // from 0, so item 11 needs 12; two pages of 6 do not do.
        mostItems = std::max(mostItems, page.items.size());
    }
    if (rel == kComix && mostItems < kComixItemsNeeded)
        report.Error(rel, 0, "no page holds the items 4, 9 and 11 that bring the comic's panels");
}

} // namespace

void CheckStoryFiles(const std::string& programDir, Report& report)
{
    const std::string table = Resolve(programDir, "termins.txt");
    // Texts left by an earlier load are dropped first, so that only this program folder's keys
    // count.
    TextTable::Free();
    if (!table.empty())
        TextTable::Instance().Load(table);
    const TextTable& texts = TextTable::Instance();
    std::vector<std::string> files = {kComix, kGameOver};
    for (const std::string& rel : FilesUnder(programDir, "history"))
        if (Extension(rel) == ".txt")
            files.push_back(rel);
    for (const std::string& rel : files)
        CheckStory(programDir, rel, texts, report);
    // texts refers to the shared table and is not to be used past this point.
    TextTable::Free();
}

} // namespace datalint
