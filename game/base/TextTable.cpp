/*
 * Holds the program's single key-to-text map. Load fills it from an ini file, and the free GetText
 * reads it through Instance, which builds the table when it finds none; a failed lookup hands back
 * the key.
 */
#include "game/base/TextTable.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"

#include <memory>

namespace {
// A reference taken from Instance before Free dangles after it, since this pointer owns the table.
std::unique_ptr<TextTable>& TableHolder()
{
    static std::unique_ptr<TextTable> table;
    return table;
}
} // namespace

TextTable& TextTable::Instance()
{
    std::unique_ptr<TextTable>& table = TableHolder();
    if (!table)
        table.reset(new TextTable());
    return *table;
}

void TextTable::Free() { TableHolder().reset(); }

bool TextTable::Load(const std::string& fileName)
{
    IniFile_t file;
    file.LoadFromFile(fileName, true);
    if (file.GetSectionCount() == 0)
        return false;
    // Nothing is cleared first, so a second Load adds to the texts already held.
    for (IniIterator section = file.SectionsBegin(); section != file.SectionsEnd(); ++section) {
        IniSection* keys = section.GetSection();
        for (IniIterator key = keys->KeysBegin(); key != keys->KeysEnd(); ++key)
            mTexts[key.GetName()] = Korvo::WTrim(Korvo::StringToWString(key.GetValue()));
    }
    return true;
}

std::u16string TextTable::GetText(const std::string& key) const
{
    auto it = mTexts.find(key);
    if (it == mTexts.end())
        return Korvo::StringToWString(key);
    return it->second;
}

bool TextTable::HasText(const std::string& key) const { return mTexts.count(key) != 0; }

std::u16string GetText(const std::string& key) { return TextTable::Instance().GetText(key); }
