// Ini files: sections of "key=value" lines with ';' comment lines, read whole
// and kept in case-insensitive sorted maps, and written back in that order.
//
// The text format, as the data files use it:
// - Lines end at CR LF only. A lone CR or LF is ordinary text.
// - "[name]" opens (or continues) a section; the name ends at the first ']' and
//   blanks inside the brackets belong to it. Leading '[' are skipped.
// - "key=value": the key is trimmed of blanks (spaces), the value is kept
//   exactly as written. A line without '=' makes a key with an empty value.
//   Lines before the first section are ignored.
// - A line whose first character, or whose value's first character, is ';' is
//   a comment line; a value that begins with '[' opens the section it names.
// - Comment lines collect until the next section header or key line and become
//   its comment (CR LF after each line); inside a section any other line drops
//   them, while before the first section they wait for its header.
// - Text after a NUL byte is ignored.
#pragma once

#include "core/StringUtil.h"

#include <cstddef>
#include <map>
#include <string>
#include <variant>

class IniIterator;

class IniKey {
public:
    std::string mValue;   // exactly as written after the '='
    std::string mComment; // the comment lines above it, each ending in CR LF
};

class IniSection {
public:
    using KeyMap = std::map<std::string, IniKey, Korvo::StrILess>;

    // out = the key's value, or def (null counts as "") when the key is missing.
    void GetString(const std::string& key, const char* def, std::string& out) const;
    // atoi of the value (clamped to the int range), or def when the key is missing.
    int GetInt(const std::string& key, int def) const;
    // atof of the value, or def when the key is missing.
    float GetFloat(const std::string& key, float def) const;
    // The value read as hexadecimal the way scanf's "%x" reads it: leading
    // blanks, an optional sign, an optional "0x", then hex digits up to the
    // first other character; a value beyond 32 bits gives 0xFFFFFFFF. def when
    // the key is missing or its value starts with no hex number at all.
    int GetHex(const std::string& key, int def) const;
    bool HasKey(const std::string& key) const;
    int GetKeyCount() const;
    // Creates the key or replaces its value; its comment is kept.
    void SetValue(const std::string& key, const std::string& value);

    // The keys in case-insensitive sorted order.
    IniIterator KeysBegin();
    IniIterator KeysEnd();

    KeyMap mKeys;
    std::string mComment; // the comment lines above its header, each ending in CR LF
};

// A position in a section map or in a key map; the same operations serve both.
class IniIterator {
public:
    using SectionMap = std::map<std::string, IniSection, Korvo::StrILess>;

    explicit IniIterator(SectionMap::iterator it) : mPos(it) {}
    explicit IniIterator(IniSection::KeyMap::iterator it) : mPos(it) {}

    bool operator!=(const IniIterator& other) const { return mPos != other.mPos; }
    bool operator==(const IniIterator& other) const { return mPos == other.mPos; }
    IniIterator& operator++();

    // The section's or key's name.
    const char* GetName() const;
    // The section under a section iterator; null under a key iterator.
    IniSection* GetSection() const;
    // The value under a key iterator; "" under a section iterator.
    const char* GetValue() const;

private:
    std::variant<SectionMap::iterator, IniSection::KeyMap::iterator> mPos;
};

inline IniIterator IniSection::KeysBegin() { return IniIterator(mKeys.begin()); }
inline IniIterator IniSection::KeysEnd() { return IniIterator(mKeys.end()); }

class IniFile_t {
public:
    IniFile_t();
    virtual ~IniFile_t();

    // Reads the whole file through the pack-aware file functions and parses it.
    // A file that cannot be opened leaves the object unchanged and gives false.
    // A kept file (KeepFile) is parsed from memory: no file is read.
    bool LoadFromFile(const std::string& fileName, bool clearFirst);
    // Reads the file once and keeps its text for the rest of the run, for
    // data a frame of play needs (a pop-up's layout, a burst's particles):
    // kept when the level or screen starts, it is never read again in the
    // middle of play. Names match ignoring case and separators; a relative
    // name is taken from the current folder. False when the file cannot be
    // read (nothing is kept then). A save of a kept file through SaveToFile
    // keeps the new text.
    static bool KeepFile(const std::string& fileName);
    // Parses length bytes of text into the object; merges into what it holds
    // unless clearFirst is set. Zero bytes change nothing, not even the clearing.
    void Parse(const char* text, std::size_t length, bool clearFirst);
    // Writes every section and key in sorted order with CR LF line ends. A
    // section name, key or value holding a line break (CR LF) is written up
    // to its first one (a key left empty is not written). The file is
    // replaced whole or not at all; false when it could not be written.
    bool SaveToFile(const std::string& fileName) const;

    // The named section, created empty when missing: never null.
    IniSection* GetSection(const std::string& name);
    // Whether a section of that name (any case) exists; creates nothing.
    bool HasSection(const std::string& name) const;
    int GetSectionCount() const;

    IniIterator SectionsBegin() { return IniIterator(mSections.begin()); }
    IniIterator SectionsEnd() { return IniIterator(mSections.end()); }

private:
    IniIterator::SectionMap mSections;
};
