#include "game/base/TextFormat.h"

#include <cstddef>
#include <vector>

namespace {

// One placeholder at format[at] ('%' there): its conversion, the zero flag
// and width of "%d", and where it ends. A '%' that starts none gives
// conversion 0.
struct Placeholder {
    char16_t conversion = 0;
    bool zeroPad = false;
    int width = 0;
    std::size_t end = 0;
};

// Widths beyond this are no layout anyone wants; they stay literal text.
constexpr int kMaxWidth = 20;

Placeholder ReadPlaceholder(std::u16string_view format, std::size_t at)
{
    Placeholder p;
    std::size_t i = at + 1;
    if (i < format.size() && format[i] == u'%') {
        p.conversion = u'%';
        p.end = i + 1;
        return p;
    }
    if (i < format.size() && format[i] == u'0') {
        p.zeroPad = true;
        ++i;
    }
    while (i < format.size() && format[i] >= u'0' && format[i] <= u'9') {
        p.width = p.width * 10 + (format[i] - u'0');
        if (p.width > kMaxWidth)
            return Placeholder{};
        ++i;
    }
    if (i < format.size() && (format[i] == u'd' || (format[i] == u's' && !p.zeroPad))) {
        p.conversion = format[i];
        p.end = i + 1;
        return p;
    }
    return Placeholder{};
}

std::u16string Digits(int value, const Placeholder& p)
{
    const std::string narrow = std::to_string(value);
    std::u16string digits(narrow.begin(), narrow.end());
    const std::size_t width = static_cast<std::size_t>(p.width);
    if (digits.size() < width) {
        if (p.zeroPad) {
            const std::size_t sign = value < 0 ? 1 : 0;
            digits.insert(sign, width - digits.size(), u'0');
        } else {
            digits.insert(0, width - digits.size(), u' ');
        }
    }
    return digits;
}

} // namespace

std::u16string FormatText(std::u16string_view format, const std::vector<FormatArg>& args)
{
    std::u16string out;
    auto next = args.begin();
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != u'%') {
            out += format[i++];
            continue;
        }
        const Placeholder p = ReadPlaceholder(format, i);
        if (p.conversion == u'%') {
            out += u'%';
            i = p.end;
            continue;
        }
        if (p.conversion == 0 || next == args.end()) {
            // No placeholder, or one past the arguments: the '%' stays, and
            // so does what follows it.
            out += format[i++];
            continue;
        }
        // Each placeholder takes the next argument; one of the other type
        // is refused, and the placeholder stays as it is written.
        const FormatArg& arg = *next++;
        if (p.conversion == u'd' && arg.AsInt() != nullptr) {
            out += Digits(*arg.AsInt(), p);
        } else if (p.conversion == u's' && arg.AsText() != nullptr) {
            const std::u16string& text = *arg.AsText();
            if (text.size() < static_cast<std::size_t>(p.width))
                out.append(static_cast<std::size_t>(p.width) - text.size(), u' ');
            out += text;
        } else {
            out += format.substr(i, p.end - i);
        }
        i = p.end;
    }
    return out;
}

std::string FormatPlaceholders(std::u16string_view format)
{
    std::string conversions;
    std::size_t i = 0;
    while (i < format.size()) {
        if (format[i] != u'%') {
            ++i;
            continue;
        }
        const Placeholder p = ReadPlaceholder(format, i);
        if (p.conversion == u'd' || p.conversion == u's')
            conversions += static_cast<char>(p.conversion);
        i = p.conversion != 0 ? p.end : i + 1;
    }
    return conversions;
}
