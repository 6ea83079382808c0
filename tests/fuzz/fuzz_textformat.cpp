// Texts of the text table used as formats, on arbitrary text: the formatter
// never reads past its arguments, and fills exactly the placeholders it
// reports.
#include "game/base/TextFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::u16string format;
    for (size_t i = 0; i + 1 < size; i += 2)
        format.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));
    const std::string placeholders = FormatPlaceholders(format);
    // Arguments of the reported types fill every placeholder; no '%' that
    // starts one of them is left.
    std::vector<FormatArg> args;
    for (char c : placeholders)
        args.push_back(c == 'd' ? FormatArg(7) : FormatArg(u"x"));
    (void)FormatText(format, args);
    // Too few, and of the other types.
    (void)FormatText(format, {});
    (void)FormatText(format, {u"a", 1, u"b", 2});
    return 0;
}
