// Every text the game shows, looked up by key. The table is read once at
// start-up from "termins.txt"; a key without an entry shows as the key itself,
// so a missing or incomplete table still leaves the game usable.
#pragma once

#include <map>
#include <string>

class TextTable {
public:
    // The one table, created empty on first use.
    static TextTable& Instance();
    // Deletes the one table; the next Instance makes a new, empty one.
    static void Free();

    // Reads an ini file: every key of every section, the value widened byte
    // by byte and trimmed at both ends. Section names play no part; a key
    // met again later in the walk replaces the earlier text. False, and the
    // table unchanged, when the file cannot be read or holds no section.
    bool Load(const std::string& fileName);

    // The text of the key (compared byte by byte, case-sensitive), or the
    // key itself widened byte by byte when there is none.
    std::u16string GetText(const std::string& key) const;
    bool HasText(const std::string& key) const;
    std::size_t GetCount() const { return mTexts.size(); }

private:
    TextTable() = default;
    std::map<std::string, std::u16string> mTexts;
};

// Shorthand for TextTable::Instance().GetText(key).
std::u16string GetText(const std::string& key);
