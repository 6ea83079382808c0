/*
 * Checks that the menu's animations and the sound descriptions opened by name exist, then judges
 * the sponsor link. The link's text is taken from the text table, turned into an address by
 * SponsorAddress, and its host compared with the reserved names. The text table is one shared
 * instance: the link check clears it, loads it and frees it again, so a caller can't keep its own
 * texts loaded across the call.
 */
#include "tools/datalint/MenuLint.h"

#include "game/base/TextTable.h"
#include "game/screens/MainScreen.h"
#include "tools/datalint/LintFiles.h"

#include <string>
#include <vector>

namespace datalint {

namespace {

constexpr const char* kMenuAnimations[] = {"data/wings1.anim", "data/wings2.anim", "data/clouds1.anim",
                                           "data/clouds2.anim"};
constexpr const char* kDescriptions[] = {"sounddescr/MouseEnter", "sounddescr/addclothes"};
constexpr const char* kTextTable = "termins.txt";

// The host of an http or https address, in lower case.
std::string HostOf(const std::string& address)
{
    const std::string lower = files::Lower(address);
    const std::size_t start = lower.find("://");
    if (start == std::string::npos)
        return std::string();
    // Skips the three characters of "://": with a five-letter scheme the mark is at 5 and the host
    // starts at 8. The host ends before a port, path, query or fragment, or at the end of the
    // text.
    const std::size_t from = start + 3;
    const std::size_t end = lower.find_first_of("/:?#", from);
    return lower.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

bool EndsWith(const std::string& text, const std::string& tail)
{
    // The size test must come first: with a shorter text the unsigned subtraction would wrap round
    // and compare would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The line that sets the key (any section), or 0.
int LineOfKey(const std::string& path, const std::string& key)
{
    std::string text;
    if (!files::ReadWhole(path, text))
        return 0;
    const std::vector<std::string> lines = files::Lines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string line = files::Trim(lines[i]);
        const std::size_t eq = line.find('=');
        // Both sides are trimmed and lowered, so blanks round the key and its case don't matter.
        // The first match wins, and i + 1 turns the index into a line number counted from 1.
        if (eq != std::string::npos && files::Lower(files::Trim(line.substr(0, eq))) == files::Lower(key))
            return static_cast<int>(i + 1);
    }
    return 0;
}

} // namespace

// Expects a lower-case host, as HostOf gives it, because the comparisons are exact.
bool IsPlaceholderHost(const std::string& host)
{
    // The names set aside for examples and tests, which no publisher owns.
    for (const char* name : {"example.com", "example.net", "example.org", "localhost"})
        if (host == name || EndsWith(host, std::string(".") + name))
            return true;
    for (const char* top : {".example", ".test", ".invalid", ".localhost"})
        if (EndsWith(host, top))
            return true;
    return false;
}

void CheckSponsorLink(const std::string& programDir, Report& report)
{
    const std::string table = files::Resolve(programDir, kTextTable);
    if (table.empty())
        return; // the text key check reports the table
    TextTable::Free();
    TextTable& texts = TextTable::Instance();
    if (!texts.Load(table)) {
        TextTable::Free();
        return;
    }
    // The link is a string of its own, so it can still be used after the table is freed on the
    // next line.
    const std::u16string link = texts.HasText("SponsorLink") ? texts.GetText("SponsorLink") : std::u16string();
    TextTable::Free();
    if (link.empty())
        return; // no address: the menu shows no link
    const std::string address = SponsorAddress(link);
    const int line = LineOfKey(table, "SponsorLink");
    if (address.empty())
        report.Error(kTextTable, line,
                     "SponsorLink is no http or https address; leave it empty and the menu shows no link");
    else if (IsPlaceholderHost(HostOf(address)))
        report.Error(kTextTable, line,
                     "SponsorLink '" + address + "' is a placeholder address; leave it empty or give the real one");
}

void CheckMainMenu(const std::string& programDir, Report& report)
{
    for (const char* rel : kMenuAnimations)
        if (files::Resolve(programDir, rel).empty())
            report.Error(rel, 0, "not found (the main menu draws it)");
    for (const char* rel : kDescriptions)
        if (files::Resolve(programDir, rel).empty())
            report.Error(rel, 0, "not found (a screen plays this sound description by name)");
    CheckSponsorLink(programDir, report);
}

} // namespace datalint
