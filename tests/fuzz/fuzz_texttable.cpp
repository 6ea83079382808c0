// The text table ("termins.txt") on arbitrary bytes: every key read is found
// again with its text trimmed, a missing key shows as itself, and every text
// the game uses as a format is filled with the arguments its caller gives
// without reading past them (the player's notices fill paths that may hold
// '%'), the same way each time. Nothing is read from outside the scratch
// folder.
#include "core/IniFile.h"
#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"

#include "FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const fuzzscratch::Folder& Scratch()
{
    static const fuzzscratch::Folder folder("texttable");
    return folder;
}

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = Scratch() / "termins.txt";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;
    TextTable::Free();
    TextTable& table = TextTable::Instance();
    const bool read = table.Load(path);
    IniFile_t file;
    file.Parse(reinterpret_cast<const char*>(data), size, true);
    Check(read == (file.GetSectionCount() > 0));
    for (IniIterator s = file.SectionsBegin(); s != file.SectionsEnd(); ++s) {
        IniSection* section = s.GetSection();
        for (IniIterator k = section->KeysBegin(); k != section->KeysEnd(); ++k) {
            Check(table.HasText(k.GetName()));
            const std::u16string text = table.GetText(k.GetName());
            Check(text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())));
        }
    }
    Check(table.GetText("\x01missing") == u"\x01missing" || table.HasText("\x01missing"));

    // Each format with the arguments its caller fills: an int for "d", a
    // text holding placeholders of its own for "s".
    const std::u16string tricky = u"%s %d %% 100% /home/a%2fb";
    for (const TextFormatKey& format : kTextFormatKeys) {
        std::vector<FormatArg> args;
        for (const char* p = format.placeholders; *p != '\0'; ++p) {
            if (*p == 'd')
                args.emplace_back(-2147483647 - 1);
            else
                args.emplace_back(tricky);
        }
        const std::u16string out = FormatText(table.GetText(format.key), args);
        const std::u16string again = FormatText(table.GetText(format.key), args);
        Check(out == again);
        (void)FormatPlaceholders(table.GetText(format.key));
    }
    TextTable::Free();
    fuzzscratch::Remove(path);
    return 0;
}
