#include "tools/datalint/StoryLint.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "game/base/TextTable.h"
#include "game/screens/StoryPages.h"
#include "tools/datalint/LintFiles.h"

#include <algorithm>

namespace datalint {

namespace {

using namespace files;

constexpr const char* kComix = "data/comix.txt";
constexpr const char* kGameOver = "data/gameover.txt";
// The comic brings panels 2, 3 and 4 when items 4, 9 and 11 of a page end.
constexpr std::size_t kComixItemsNeeded = 12;

std::string Value(IniFile_t& file, const std::string& section, const std::string& key)
{
    std::string value;
    if (const IniSection* s = file.GetSection(section))
        s->GetString(key, "", value);
    return value;
}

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
    StoryPages pages;
    pages.LoadFrom(file, nullptr, false);
    const int named = std::min(std::atoi(Value(file, "Main", "PagesCount").c_str()), StoryPages::kMaxPages);
    if (named < 1) {
        report.Error(rel, 0, "\"PagesCount\" names no page");
        return;
    }
    if (pages.PageCount() != named)
        report.Error(rel, 0,
                     "\"PagesCount\" names " + std::to_string(named) + " pages, but only " +
                         std::to_string(pages.PageCount()) + " read with text items");
    std::size_t mostItems = 0;
    for (int p = 0; p < named; ++p) {
        const std::string section = "Page" + std::to_string(p);
        std::size_t lines = 0;
        for (int i = 0; i < StoryPages::kMaxItems; ++i) {
            const std::string item = Value(file, section, "Text" + std::to_string(i));
            if (item.empty())
                break;
            ++lines;
            std::vector<std::string> parts;
            Korvo::SplitString(item.c_str(), ',', parts);
            const bool rects = !Value(file, "Main", "Rect0").empty();
            const std::size_t keyAt = rects ? 1 : 4;
            if (parts.size() > keyAt && !texts.HasText(parts[keyAt]))
                report.Error(rel, 0,
                             "[" + section + "] Text" + std::to_string(i) + ": text key '" + parts[keyAt] +
                                 "' is not in termins.txt");
        }
        for (int i = 0; i < StoryPages::kMaxImages; ++i) {
            const std::string image = Value(file, section, "Image" + std::to_string(i));
            if (image.empty())
                break;
            std::vector<std::string> parts;
            Korvo::SplitString(image.c_str(), ',', parts);
            const std::string problem = parts.size() < 3 ? "needs x, y and a picture" : ImageProblem(programDir, parts[2]);
            if (!problem.empty())
                report.Error(rel, 0, "[" + section + "] Image" + std::to_string(i) + ": " + problem);
        }
        mostItems = std::max(mostItems, lines);
    }
    // Items that did not read were left out of their page.
    std::size_t read = 0;
    for (const StoryPage& page : pages.Pages())
        read += page.items.size();
    std::size_t written = 0;
    for (int p = 0; p < named; ++p)
        for (int i = 0; i < StoryPages::kMaxItems && !Value(file, "Page" + std::to_string(p), "Text" + std::to_string(i)).empty(); ++i)
            ++written;
    if (read != written)
        report.Error(rel, 0, std::to_string(written - read) + " text items do not read (too few parts, or a rectangle outside the list)");
    if (rel == kComix && mostItems < kComixItemsNeeded)
        report.Error(rel, 0, "no page holds the items 4, 9 and 11 that bring the comic's panels");
}

} // namespace

void CheckStoryFiles(const std::string& programDir, Report& report)
{
    const std::string table = Resolve(programDir, "termins.txt");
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
    TextTable::Free();
}

} // namespace datalint
