#include "core/IniFile.h"

#include "core/NumberReader.h"
#include "core/PakFile.h"
#include "core/StringUtil.h"
#include "platform/files/Files.h"

#include <cctype>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace {

// Without leading and trailing blanks (spaces only; tabs are kept).
std::string TrimSpaces(const char* s)
{
    while (*s == ' ')
        ++s;
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return std::string(s, n);
}

// A name or value as it can be written on one line: cut at its first line
// break (CR LF), so that text set by a program never reads back as sections
// or keys nobody wrote. A lone CR or LF is ordinary text to the reader and is
// kept; it cannot end a line next to the brackets, '=' or line ends written
// around the text either.
std::string_view OneLine(const std::string& text)
{
    return std::string_view(text).substr(0, text.find("\r\n"));
}

} // namespace

// ---------------------------------------------------------------- IniIterator

IniIterator& IniIterator::operator++()
{
    std::visit([](auto& it) { ++it; }, mPos);
    return *this;
}

const char* IniIterator::GetName() const
{
    return std::visit([](const auto& it) { return it->first.c_str(); }, mPos);
}

IniSection* IniIterator::GetSection() const
{
    if (const auto* it = std::get_if<SectionMap::iterator>(&mPos))
        return &(*it)->second;
    return nullptr;
}

const char* IniIterator::GetValue() const
{
    if (const auto* it = std::get_if<IniSection::KeyMap::iterator>(&mPos))
        return (*it)->second.mValue.c_str();
    return "";
}

// ---------------------------------------------------------------- IniSection

void IniSection::GetString(const std::string& key, const char* def, std::string& out) const
{
    auto it = mKeys.find(key);
    if (it != mKeys.end())
        out = it->second.mValue;
    else
        out = def ? def : "";
}

int IniSection::GetInt(const std::string& key, int def) const
{
    auto it = mKeys.find(key);
    if (it == mKeys.end())
        return def;
    // atoi's reading, without its undefined result on overflow.
    return numbers::LeadingInt(it->second.mValue);
}

float IniSection::GetFloat(const std::string& key, float def) const
{
    auto it = mKeys.find(key);
    if (it == mKeys.end())
        return def;
    double v = std::atof(it->second.mValue.c_str());
    // Out of the float range the conversion is undefined; give the infinity.
    if (v > FLT_MAX)
        return HUGE_VALF;
    if (v < -FLT_MAX)
        return -HUGE_VALF;
    return static_cast<float>(v);
}

int IniSection::GetHex(const std::string& key, int def) const
{
    auto it = mKeys.find(key);
    if (it == mKeys.end())
        return def;
    const char* p = it->second.mValue.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    auto digit = [](char c) { return Korvo::HexDigitValue(c); };
    // "0x" counts as a prefix only when a hex digit follows; else the '0' is the number.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2]) >= 0)
        p += 2;
    if (digit(*p) < 0)
        return def;
    uint32_t v = 0;
    bool overflow = false;
    for (; digit(*p) >= 0; ++p) {
        if (v > 0x0FFFFFFFu)
            overflow = true;
        v = (v << 4) | static_cast<uint32_t>(digit(*p));
    }
    if (overflow)
        return -1; // all 32 bits set, whatever the sign
    if (negative)
        v = 0u - v;
    return static_cast<int>(v);
}

bool IniSection::HasKey(const std::string& key) const
{
    return mKeys.find(key) != mKeys.end();
}

int IniSection::GetKeyCount() const
{
    return static_cast<int>(mKeys.size());
}

void IniSection::SetValue(const std::string& key, const std::string& value)
{
    mKeys[key].mValue = value;
}

// ---------------------------------------------------------------- IniFile_t

IniFile_t::IniFile_t() = default;
IniFile_t::~IniFile_t() = default;

namespace {

// The kept files' texts by normalised name. A text is never changed in
// place: a new one replaces the pointer, so a reader parses its own copy.
struct KeptIniFiles {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const std::string>> texts;
};

KeptIniFiles& Kept()
{
    static KeptIniFiles kept;
    return kept;
}

// A kept file's key: its name from the root, separators made '/', letters
// upper-cased. A relative name is taken from the current folder, so another
// folder's file of the same relative name is another file.
std::string KeptKey(const std::string& fileName)
{
    std::string key;
    if (fileName.empty() || (fileName[0] != '/' && fileName[0] != '\\')) {
        std::error_code error;
        key = std::filesystem::current_path(error).string();
        key += '/';
    }
    key += fileName;
    for (char& c : key)
        c = c == '\\' ? '/' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

std::shared_ptr<const std::string> FindKept(const std::string& fileName)
{
    KeptIniFiles& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    if (kept.texts.empty())
        return nullptr;
    auto it = kept.texts.find(KeptKey(fileName));
    return it == kept.texts.end() ? nullptr : it->second;
}

void Keep(const std::string& fileName, std::string text)
{
    KeptIniFiles& kept = Kept();
    std::lock_guard<std::mutex> hold(kept.lock);
    kept.texts[KeptKey(fileName)] = std::make_shared<const std::string>(std::move(text));
}

bool ReadWhole(const std::string& fileName, std::string& text)
{
    PakFileHandle* f = PakFOpen(fileName.c_str(), "rb");
    if (!f)
        return false;
    PakFSeek(f, 0, SEEK_END);
    long size = PakFTell(f);
    PakFSeek(f, 0, SEEK_SET);
    text.assign(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    // What was actually read, should the file shrink meanwhile.
    const std::size_t got = text.empty() ? 0 : PakFRead(text.data(), 1, text.size(), f);
    text.resize(got);
    PakFClose(f);
    return true;
}

} // namespace

bool IniFile_t::LoadFromFile(const std::string& fileName, bool clearFirst)
{
    if (std::shared_ptr<const std::string> kept = FindKept(fileName)) {
        Parse(kept->data(), kept->size(), clearFirst);
        return true;
    }
    std::string text;
    if (!ReadWhole(fileName, text))
        return false;
    Parse(text.data(), text.size(), clearFirst);
    return true;
}

bool IniFile_t::KeepFile(const std::string& fileName)
{
    if (FindKept(fileName) != nullptr)
        return true;
    std::string text;
    if (!ReadWhole(fileName, text))
        return false;
    Keep(fileName, std::move(text));
    return true;
}

void IniFile_t::Parse(const char* text, std::size_t length, bool clearFirst)
{
    const std::size_t n = length;
    if (n == 0)
        return;

    // The text up to its first NUL, the rest NULs, then an added CR LF so the
    // last line always ends. Separators found while scanning become NULs, so
    // each name and value below is read as a zero-terminated string.
    std::vector<char> buf(n + 3, '\0');
    if (text) {
        for (std::size_t k = 0; k < n && text[k] != '\0'; ++k)
            buf[k] = text[k];
    }
    buf[n + 1] = '\r';
    buf[n + 2] = '\n';

    if (clearFirst)
        mSections.clear();

    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    IniSection* current = nullptr;
    std::string pendingComment;

    std::size_t lineStart = 0;
    std::size_t tokenStart = 0;
    std::size_t keyStart = kNone;
    bool isComment = false;
    bool isSection = false;

    for (std::size_t i = 0; i <= n + 2; ++i) {
        const char c = buf[i];
        if (i == tokenStart) {
            if (c == ';') {
                isComment = true;
            } else if (c == '[') {
                isSection = true;
                tokenStart = i + 1;
            }
        }
        if (isSection && c == ']') {
            buf[i] = '\0';
        } else if (!isComment && !isSection && keyStart == kNone && c == '=') {
            // The value's first character is then examined like a line's first.
            keyStart = tokenStart;
            buf[i] = '\0';
            tokenStart = i + 1;
        }

        if (c != '\r' || i + 1 > n + 2 || buf[i + 1] != '\n')
            continue;

        // End of the line.
        buf[i] = '\0';
        const char* token = &buf[tokenStart];
        if (isSection) {
            current = &mSections.try_emplace(token).first->second;
            if (!pendingComment.empty())
                current->mComment = pendingComment;
            pendingComment.clear();
        } else if (isComment) {
            pendingComment += token;
            pendingComment += "\r\n";
        } else if (current) {
            if (keyStart != kNone) {
                IniKey& key = current->mKeys[TrimSpaces(&buf[keyStart])];
                key.mValue = token;
                if (!pendingComment.empty())
                    key.mComment = pendingComment;
            } else {
                std::string name = TrimSpaces(&buf[lineStart]);
                if (!name.empty())
                    current->mKeys[name].mValue.clear();
            }
            pendingComment.clear();
        }
        // Before the first section a line is ignored and the comment stays pending.

        ++i; // the LF
        lineStart = i + 1;
        tokenStart = i + 1;
        keyStart = kNone;
        isComment = false;
        isSection = false;
    }
}

bool IniFile_t::SaveToFile(const std::string& fileName) const
{
    // The whole text first, then one atomic write: a failed save leaves the old
    // file as it was instead of half a file.
    std::string out;
    for (const auto& [name, section] : mSections) {
        out += section.mComment;
        out += '[';
        out += OneLine(name);
        out += "]\r\n";
        for (const auto& [keyName, key] : section.mKeys) {
            const std::string_view line = OneLine(keyName);
            if (line.empty())
                continue;
            out += key.mComment;
            out += line;
            out += '=';
            out += OneLine(key.mValue);
            out += "\r\n";
        }
    }
    if (!platform::WriteFileAtomic(fileName, out.data(), out.size()))
        return false;
    if (FindKept(fileName) != nullptr)
        Keep(fileName, std::move(out));
    return true;
}

IniSection* IniFile_t::GetSection(const std::string& name)
{
    return &mSections[name];
}

bool IniFile_t::HasSection(const std::string& name) const
{
    return mSections.find(name) != mSections.end();
}

int IniFile_t::GetSectionCount() const
{
    return static_cast<int>(mSections.size());
}
