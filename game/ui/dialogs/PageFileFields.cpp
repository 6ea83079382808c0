/*
 * Turns the text values of an ini section into fields, numbers and lists. Malformed input gives no
 * error: the number readers stop at the first character they cannot use and return a value in
 * range.
 */
#include "game/ui/dialogs/PageFileFields.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"

#include <cctype>
#include <climits>

namespace pagefile {

std::vector<std::string> Fields(const std::string& value)
{
    std::vector<std::string> parts;
    Korvo::SplitString(value.c_str(), ',', parts);
    return parts;
}

int Int(const std::string& field)
{
    std::size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i])))
        ++i;
    bool negative = false;
    if (i < field.size() && (field[i] == '+' || field[i] == '-'))
        negative = field[i++] == '-';
    // Stops growing at INT_MAX + 1, one above the largest int, so that "-2147483648" still negates
    // to INT_MIN exactly, while "99999999999" ends as INT_MAX below.
    long long value = 0;
    for (; i < field.size() && std::isdigit(static_cast<unsigned char>(field[i])); ++i) {
        value = value * 10 + (field[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int>(value);
}

uint32_t Hex(const std::string& field)
{
    std::size_t i = 0;
    while (i < field.size() && std::isspace(static_cast<unsigned char>(field[i])))
        ++i;
    // The prefix is skipped only when a hex digit follows: "0x1F" reads as 31, while a bare "0x"
    // reads its 0 and stops at the x.
    if (i + 1 < field.size() && field[i] == '0' && (field[i + 1] == 'x' || field[i + 1] == 'X') &&
        i + 2 < field.size() && std::isxdigit(static_cast<unsigned char>(field[i + 2])))
        i += 2;
    unsigned long long value = 0;
    for (; i < field.size() && std::isxdigit(static_cast<unsigned char>(field[i])); ++i) {
        value = value * 16 + static_cast<unsigned>(Korvo::HexDigitValue(field[i]));
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    return static_cast<uint32_t>(value);
}

std::vector<std::string> CountedValues(const IniSection& section, const char* name)
{
    std::vector<std::string> values;
    // A gap ends the list: with name0 and name2 but no name1, only name0 is returned.
    for (int i = 0;; ++i) {
        std::string value;
        section.GetString(name + std::to_string(i), "", value);
        if (value.empty())
            break;
        values.push_back(value);
    }
    return values;
}

} // namespace pagefile
