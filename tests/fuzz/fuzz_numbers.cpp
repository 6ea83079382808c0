// The data files' number reader on arbitrary bytes: never reads past the
// text, never leaves a range it was given, and a whole-text read agrees with
// the list read of the same text.
#include "core/NumberReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The text is a view without a terminator: a read past its end is a
    // read past the buffer the sanitizer watches.
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    numbers::NumberScanner scanner(text);
    for (int guard = 0; guard < 4096 && !scanner.AtEnd(); ++guard) {
        int i = 0;
        float f = 0.0f;
        const std::size_t before = scanner.Position();
        if (scanner.ReadInt(i, -1000, 1000, true) != numbers::NumberStatus::NoNumber && (i < -1000 || i > 1000))
            std::abort();
        if (scanner.ReadFloat(f, -2.0f, 2.0f) != numbers::NumberStatus::NoNumber && !(f >= -2.0f && f <= 2.0f))
            std::abort();
        if (!scanner.SkipSeparator() && scanner.Position() == before)
            break;
        if (scanner.Position() > text.size())
            std::abort();
    }

    int whole = 0;
    std::string error;
    const bool one = numbers::ReadInt(text, whole, {"fuzz", "key"}, &error, 0, 255);
    std::vector<int> list;
    const bool many = numbers::ReadIntList(text, list, {"fuzz", "key"}, &error, 0, 255);
    if (one && (!many || list.size() != 1 || list[0] != whole))
        std::abort();
    std::vector<float> floats;
    numbers::ReadFloatList(text, floats, {}, &error);
    (void)numbers::LeadingInt(text);
    (void)numbers::LeadingFloat(text);
    return 0;
}
