/*
 * Lets constants written in macro calls in the source be changed while the program runs. Each call
 * site is known by a literal that holds a tag, the source path, a counter and a line number. A
 * getter registers its site on first use and returns the default until a value has been read.
 * ReparseModValues scans the program image once for more sites, then reads the used source files
 * again, and ParseFile stores what the macros now hold. The shared State has no lock, so these
 * functions belong on one thread.
 */
#include "core/ModVal.h"

#include "core/StringUtil.h"
#include "platform/files/Files.h"
#include "platform/window/MessageBox.h"
#include "platform/system/ProgramImage.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// The image scan reads whole memory blocks, including the gaps AddressSanitizer poisons around
// globals, so its checks are switched off for the scan functions.
#define KORVO_IMAGE_SCAN_UNCHECKED __attribute__((no_sanitize("address")))
#endif
#endif
#if !defined(KORVO_IMAGE_SCAN_UNCHECKED) && defined(__SANITIZE_ADDRESS__)
#define KORVO_IMAGE_SCAN_UNCHECKED __attribute__((no_sanitize("address")))
#endif
#ifndef KORVO_IMAGE_SCAN_UNCHECKED
#define KORVO_IMAGE_SCAN_UNCHECKED
#endif

namespace {

const char kTagWord[] = "KORVOMODVAL";
const std::size_t kTagLength = sizeof kTagWord - 1;
const char kSitePrefix[] = "KORVO_";
const std::size_t kPrefixLength = sizeof kSitePrefix - 1;
const std::size_t kLongestLine = 8191;

struct SiteInfo {
    const char* site;
    int line;
};

struct FileEntry {
    // Set by ModValRegisterSite; files known only from the image scan stay unread.
    bool used = false;
    // Keyed by counter. ParseFile walks it forward once, so line numbers must not fall as counters
    // rise.
    std::map<int, SiteInfo> sites;
};

struct State {
    std::map<std::string, FileEntry> files;
    // Value records are never freed while the program runs; the table owns them.
    std::unordered_map<const char*, std::unique_ptr<ModValRecord>> records;
    std::map<std::string, int> namedConstants;
    // Starts as the program's own date, then follows the newest source file seen.
    int newestFileTime = 0;
    bool scanned = false;
};

State& GetState()
{
    static State state;
    return state;
}

void ShowError(const std::string& text, const char* caption)
{
    platform::ShowMessageBox(text, caption, platform::MessageBoxIcon::Error);
}

// Copies the zero-terminated text at p, stopping at the end of the block.
KORVO_IMAGE_SCAN_UNCHECKED std::string CopyImageText(const char* p, const char* end)
{
    std::string s;
    while (p < end && *p)
        s.push_back(*p++);
    return s;
}

// Returns true for an empty line and for a last line without a line feed; false means nothing was
// left to read.
bool ReadLine(FILE* f, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n')
            break;
        line.push_back(static_cast<char>(c));
    }
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return any;
}

bool IsMacroParen(const std::string& line, std::size_t paren)
{
    // Only letters join the M to a longer word: "RAM(" is refused, while "_M(" and "2M(" are
    // accepted.
    auto notLetter = [](char c) { return !std::isalpha(static_cast<unsigned char>(c)); };
    // "M(" with the M not first on the line and not the end of a longer word.
    if (paren >= 2 && line[paren - 1] == 'M' && notLetter(line[paren - 2]))
        return true;
    // "M1(" to "M9(".
    if (paren >= 3 && line[paren - 1] >= '1' && line[paren - 1] <= '9' && line[paren - 2] == 'M' &&
        notLetter(line[paren - 3]))
        return true;
    return false;
}

enum class ParseResult { Ok, Failed };

// Reads one source file and applies the values of its sites' macros.
ParseResult ParseFile(const std::string& path, FileEntry& entry, FILE* f)
{
    enum class Mode { Code, String, CComment, CppComment };
    Mode mode = Mode::Code;
    int lineNo = 0;
    auto nextSite = entry.sites.begin();
    std::string line;

    auto fail = [&](const char* format) {
        ShowError(Korvo::StrFormat(format, path.c_str(), lineNo), "MODVAL ERROR");
        return ParseResult::Failed;
    };

    while (ReadLine(f, line)) {
        if (line.size() > kLongestLine)
            break;
        ++lineNo;
        if (mode == Mode::CppComment) {
            // Continued by a backslash at the end of the previous line.
            if (line.empty() || line.back() != '\\')
                mode = Mode::Code;
            continue;
        }
        // Starts anew on each line, so a '*' ending one line and a '/' starting the next do not
        // close a comment.
        char prev = 0;
        bool escaped = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (mode == Mode::String) {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    mode = Mode::Code;
                prev = c;
                continue;
            }
            if (mode == Mode::CComment) {
                if (prev == '*' && c == '/') {
                    mode = Mode::Code;
                    c = 0;
                }
                prev = c;
                continue;
            }
            if (c == '"') {
                mode = Mode::String;
                escaped = false;
            } else if (c == '*' && prev == '/') {
                mode = Mode::CComment;
                c = 0;
            } else if (c == '/' && prev == '/') {
                mode = Mode::CppComment;
                break;
            } else if (c == '(' && IsMacroParen(line, i)) {
                while (nextSite != entry.sites.end() && nextSite->second.line < lineNo)
                    ++nextSite;
                if (nextSite != entry.sites.end() && nextSite->second.line == lineNo) {
                    const char* site = nextSite->second.site;
                    ++nextSite;
                    const char* value = line.c_str() + i + 1;
                    std::string text;
                    int intValue = 0;
                    double floatValue = 0.0;
                    if (!ModValParseString(value, text) && !ModValParseNumber(value, intValue) &&
                        !Korvo::ModValParseDouble(floatValue, value))
                        return fail("ERROR in %s on line %d.  Parsing Error.");
                    // Registering a site here writes to the file table that ReparseModValues and
                    // nextSite are walking; std::map keeps iterators valid through inserts and
                    // assignments.
                    const ModValRecord* known = ModValFindRecord(site);
                    if (!known)
                        ModValRegisterSite(site);
                    // ModValPatchSite created the record as non-const, so writing through the cast
                    // is allowed.
                    ModValRecord* record = const_cast<ModValRecord*>(ModValFindRecord(site));
                    record->mFloat = floatValue;
                    record->mInt = intValue;
                    record->mText = text;
                    record->mSet = true;
                }
            }
            prev = c;
        }
        if (mode == Mode::String && (line.empty() || line.back() != '\\'))
            return fail("ERROR in %s on line %d: Error parsing quotes");
        if (mode == Mode::CppComment && (line.empty() || line.back() != '\\'))
            mode = Mode::Code;
    }
    // Any mode but Code means the file ended inside an open construct; lineNo is then the last
    // line read.
    switch (mode) {
    case Mode::String:
        return fail("ERROR in %s on line %d: Error parsing quotes");
    case Mode::CComment:
        return fail("ERROR in %s on line %d: Error parsing c comment");
    case Mode::CppComment:
        return fail("ERROR in %s on line %d: Error parsing c++ comment");
    case Mode::Code:
        break;
    }
    return ParseResult::Ok;
}

} // namespace

int GetModValInt(const char* site, int defaultValue)
{
    const ModValRecord* record = ModValFindRecord(site);
    if (!record) {
        ModValRegisterSite(site);
        record = ModValFindRecord(site);
    }
    return record->mSet ? record->mInt : defaultValue;
}

double GetModValFloat(const char* site, float defaultValue)
{
    const ModValRecord* record = ModValFindRecord(site);
    if (!record) {
        ModValRegisterSite(site);
        record = ModValFindRecord(site);
    }
    return record->mSet ? record->mFloat : defaultValue;
}

// Records are keyed by the literal's address, not its text, so a call site must pass the same
// pointer each time.
const ModValRecord* ModValFindRecord(const char* site)
{
    auto& records = GetState().records;
    auto it = records.find(site);
    return it == records.end() ? nullptr : it->second.get();
}

// The caller's pointer replaces any the image scan stored for the same counter, so ParseFile fills
// the very record the getter looks up.
void ModValRegisterSite(const char* site)
{
    // site must begin with the prefix and the tag, 6 + 11 = 17 characters, which are skipped here;
    // the path follows.
    std::string text = site + kPrefixLength + kTagLength;
    int counter = 0, line = 0;
    bool parsed = ModValParseCounter(text, counter, line);
    FileEntry& entry = GetState().files[text];
    entry.used = true;
    // The site also enters its file's list here, so a site is found whether or
    // not the image scan saw its literal.
    if (parsed)
        entry.sites[counter] = {site, line};
    ModValPatchSite(site);
}

ModValRecord* ModValPatchSite(const char* site)
{
    auto& slot = GetState().records[site];
    if (!slot)
        slot = std::make_unique<ModValRecord>();
    return slot.get();
}

bool ModValParseCounter(std::string& text, int& counter, int& line)
{
    if (text.empty())
        return false;
    int i = static_cast<int>(text.size()) - 1;
    bool comma = false;
    while (i >= 0) {
        char c = text[static_cast<std::size_t>(i)];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            --i;
        } else if (c == ',' && !comma) {
            comma = true;
            --i;
        } else {
            break;
        }
    }
    if (i == static_cast<int>(text.size()) - 1 || i < 0)
        return false;
    if (std::sscanf(text.c_str() + i + 1, "%d,%d", &counter, &line) != 2)
        return false;
    text.resize(static_cast<std::size_t>(i) + 1);
    return true;
}

KORVO_IMAGE_SCAN_UNCHECKED const char* ModValFindTag(const char* tag, const char* block, std::size_t length,
                                                     const char* from)
{
    // Counted and compared by hand: AddressSanitizer also checks library calls such as strlen and
    // memcmp, which the attribute does not switch off.
    std::size_t tagLength = 0;
    while (tag[tagLength])
        ++tagLength;
    const char* end = block + length;
    if (tagLength == 0 || from < block || static_cast<std::size_t>(end - from) < tagLength)
        return nullptr;
    for (const char* p = from; p + tagLength <= end; ++p) {
        std::size_t k = 0;
        while (k < tagLength && p[k] == tag[k])
            ++k;
        if (k == tagLength)
            return p;
    }
    return nullptr;
}

KORVO_IMAGE_SCAN_UNCHECKED bool ModValScanBlock(const char* block, std::size_t length)
{
    bool any = false;
    const char* end = block + length;
    for (const char* hit = ModValFindTag(kTagWord, block, length, block); hit;
         hit = ModValFindTag(kTagWord, block, length, hit + 1)) {
        // Too close to the start for a whole prefix; reading one would leave the block.
        if (hit - block < static_cast<std::ptrdiff_t>(kPrefixLength))
            continue;
        const char* start = hit - kPrefixLength;
        bool prefixed = true;
        for (std::size_t k = 0; k < kPrefixLength; ++k)
            prefixed = prefixed && start[k] == kSitePrefix[k];
        // A bare tag, such as the bytes of kTagWord itself, is no site.
        if (!prefixed)
            continue;
        std::string text = CopyImageText(hit + kTagLength, end);
        int counter = 0, line = 0;
        if (!ModValParseCounter(text, counter, line))
            continue;
        GetState().files[text].sites[counter] = {start, line};
        any = true;
    }
    return any;
}

// Stops at the first block that holds a site; sites elsewhere join when ModValRegisterSite is
// called for them.
bool ModValScanModule()
{
    for (const platform::MemoryBlock& block : platform::ProgramImageBlocks())
        if (ModValScanBlock(block.start, block.length))
            return true;
    return false;
}

bool ModValParseString(const char* text, std::string& out)
{
    out.clear();
    if (*text != '"')
        return false;
    for (const char* p = text + 1; *p; ++p) {
        if (*p == '"')
            return true;
        if (*p == '\\') {
            // After a backslash at the end of the text, *p is the terminating zero; the default
            // case returns before the loop could step past it.
            ++p;
            switch (*p) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case 'n': out.push_back('\n'); break;
            case 't': out.push_back('\t'); break;
            default: out.clear(); return false;
            }
        } else {
            out.push_back(*p);
        }
    }
    out.clear();
    return false;
}

bool ModValParseNumber(const char* text, int& out)
{
    out = 0;
    if (std::isalpha(static_cast<unsigned char>(*text)) || *text == '_') {
        std::string name;
        for (const char* p = text; std::isalnum(static_cast<unsigned char>(*p)) || *p == '_'; ++p)
            name.push_back(*p);
        auto& constants = GetState().namedConstants;
        auto it = constants.find(name);
        if (it != constants.end()) {
            out = it->second;
            return true;
        }
    }
    const char* p = text;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    // Unsigned, so a long number wraps instead of overflowing; "-5)" gives 0u - 5, which converts
    // to -5.
    unsigned value = 0;
    bool digits = false;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        p += 2;
        digits = true;
        for (;; ++p) {
            int d;
            if (*p >= '0' && *p <= '9') d = *p - '0';
            else if (*p >= 'a' && *p <= 'f') d = *p - 'a' + 10;
            else if (*p >= 'A' && *p <= 'F') d = *p - 'A' + 10;
            else break;
            value = value * 16 + static_cast<unsigned>(d);
        }
    } else {
        for (; *p >= '0' && *p <= '9'; ++p) {
            value = value * 10 + static_cast<unsigned>(*p - '0');
            digits = true;
        }
    }
    // The digits must reach right up to the closing parenthesis, so "1.5)" is refused here and
    // left to ModValParseDouble.
    if (!digits || *p != ')')
        return false;
    out = static_cast<int>(negative ? 0u - value : value);
    return true;
}

bool ReparseModValues()
{
    State& state = GetState();
    if (!state.scanned) {
        state.scanned = true;
        state.newestFileTime = Korvo::GetFileDate(platform::ProgramPath());
        ModValScanModule();
    }

    bool changed = false;
    std::string parsedFiles;
    for (auto& [path, entry] : state.files) {
        if (!entry.used)
            continue;
        int date = Korvo::GetFileDate(path);
        // With the newest date at 100, a file dated 120 counts as a change and raises it to 120;
        // calling again without an edit finds none and ends in the warning. The file is read
        // either way.
        if (date > state.newestFileTime) {
            state.newestFileTime = date;
            changed = true;
        }
        if (!parsedFiles.empty())
            parsedFiles += "\r\n  ";
        parsedFiles += path;

        FILE* f = platform::OpenFile(path, "r");
        if (!f) {
            ShowError("ERROR: Unable to open " + path + " for reparsing.", "MODVAL ERROR!");
            return false;
        }
        ParseResult result = ParseFile(path, entry, f);
        std::fclose(f);
        if (result == ParseResult::Failed)
            return false;
    }

    if (changed)
        return true;
    platform::ShowMessageBox("WARNING: No file changes detected.  Files parsed: \r\n  " +
                                 (parsedFiles.empty() ? std::string("none") : parsedFiles),
                             "MODVAL WARNING!", platform::MessageBoxIcon::Warning);
    return false;
}

// Records are kept, so getters go on returning the values already read. The next ReparseModValues
// scans the image again.
void ModValShutdown()
{
    State& state = GetState();
    state.files.clear();
    state.newestFileTime = 0;
    state.scanned = false;
}
