#include "core/NumberReader.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace numbers {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

int DigitOf(char c, int radix)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (radix == 16) {
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
    }
    return -1;
}

// Past this the value is out of every int range; the digits still count up
// to it without overflowing.
constexpr int64_t kSaturated = int64_t(1) << 40;

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Where(const NumberSource& source)
{
    std::string text;
    if (!source.file.empty())
        text += std::string(source.file) + ": ";
    if (!source.key.empty())
        text += Quoted(source.key) + ": ";
    return text;
}

std::string NumberText(int value) { return std::to_string(value); }

std::string NumberText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

template <class T>
std::string RangeText(T lo, T hi)
{
    return "(" + NumberText(lo) + " to " + NumberText(hi) + ")";
}

void SetError(std::string* error, const NumberSource& source, const std::string& what)
{
    if (error != nullptr)
        *error = Where(source) + what;
}

// One number in the scanner, for the whole-text and list readers.
template <class T>
NumberStatus ReadOne(NumberScanner& scanner, T& value, T lo, T hi, IntBase base)
{
    if constexpr (std::is_integral_v<T>)
        return scanner.ReadInt(value, lo, hi, base == IntBase::DecimalOrHex);
    else
        return scanner.ReadFloat(value, lo, hi);
}

template <class T>
bool ReadWhole(std::string_view text, T& out, const NumberSource& source, std::string* error, T lo, T hi,
               IntBase base = IntBase::DecimalOrHex)
{
    NumberScanner scanner(text);
    T value{};
    const NumberStatus status = ReadOne(scanner, value, lo, hi, base);
    if (status == NumberStatus::NoNumber) {
        SetError(error, source, Quoted(text) + " is not a number");
        return false;
    }
    if (!scanner.AtEnd()) {
        SetError(error, source, Quoted(text) + " has more than a number");
        return false;
    }
    if (status == NumberStatus::OutOfRange) {
        SetError(error, source, Quoted(text) + " is out of range " + RangeText(lo, hi));
        return false;
    }
    out = value;
    return true;
}

template <class T>
bool ReadList(std::string_view text, std::vector<T>& out, const NumberSource& source, std::string* error, T lo,
              T hi, IntBase base = IntBase::DecimalOrHex)
{
    NumberScanner scanner(text);
    std::vector<T> values;
    if (scanner.AtEnd()) {
        out.clear();
        return true;
    }
    for (;;) {
        const std::size_t start = scanner.Position();
        T value{};
        const NumberStatus status = ReadOne(scanner, value, lo, hi, base);
        const std::string item = "item " + std::to_string(values.size() + 1) + " of " + Quoted(text);
        if (status == NumberStatus::NoNumber) {
            SetError(error, source, item + " is not a number");
            return false;
        }
        if (status == NumberStatus::OutOfRange) {
            SetError(error, source,
                     item + " (" + std::string(text.substr(start, scanner.Position() - start)) +
                         ") is out of range " + RangeText(lo, hi));
            return false;
        }
        values.push_back(value);
        if (scanner.AtEnd())
            break;
        if (!scanner.SkipSeparator()) {
            SetError(error, source, item + " is followed by neither ',' nor ';'");
            return false;
        }
    }
    out = std::move(values);
    return true;
}

} // namespace

void NumberScanner::SkipSpace()
{
    while (mAt < mText.size() && IsSpace(mText[mAt]))
        ++mAt;
}

bool NumberScanner::SkipChar(char c)
{
    if (mAt < mText.size() && mText[mAt] == c) {
        ++mAt;
        return true;
    }
    return false;
}

bool NumberScanner::SkipSeparator(std::string_view separators)
{
    SkipSpace();
    if (mAt < mText.size() && separators.find(mText[mAt]) != std::string_view::npos) {
        ++mAt;
        return true;
    }
    return false;
}

bool NumberScanner::AtEnd() const
{
    for (std::size_t i = mAt; i < mText.size(); ++i)
        if (!IsSpace(mText[i]))
            return false;
    return true;
}

NumberStatus NumberScanner::ReadInt(int& out, int lo, int hi, bool allowHex)
{
    std::size_t i = mAt;
    while (i < mText.size() && IsSpace(mText[i]))
        ++i;
    bool negative = false;
    if (i < mText.size() && (mText[i] == '+' || mText[i] == '-')) {
        negative = mText[i] == '-';
        ++i;
    }
    int radix = 10;
    if (allowHex && i + 2 < mText.size() && mText[i] == '0' && (mText[i + 1] == 'x' || mText[i + 1] == 'X') &&
        DigitOf(mText[i + 2], 16) >= 0) {
        radix = 16;
        i += 2;
    }
    if (i >= mText.size() || DigitOf(mText[i], radix) < 0)
        return NumberStatus::NoNumber;
    int64_t value = 0;
    for (; i < mText.size(); ++i) {
        const int digit = DigitOf(mText[i], radix);
        if (digit < 0)
            break;
        if (value < kSaturated)
            value = value * radix + digit;
    }
    mAt = i;
    if (negative)
        value = -value;
    if (value < lo) {
        out = lo;
        return NumberStatus::OutOfRange;
    }
    if (value > hi) {
        out = hi;
        return NumberStatus::OutOfRange;
    }
    out = static_cast<int>(value);
    return NumberStatus::Ok;
}

NumberStatus NumberScanner::ReadFloat(float& out, float lo, float hi)
{
    SkipSpace();
    // strtof wants a terminated text; a number is never longer than this
    // copy of what is left, and the copy is bounded by the text itself.
    const std::string rest(mText.substr(mAt));
    const char* begin = rest.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end == begin)
        return NumberStatus::NoNumber;
    mAt += static_cast<std::size_t>(end - begin);
    if (std::isnan(value)) {
        out = lo > 0.0f ? lo : (hi < 0.0f ? hi : 0.0f);
        return NumberStatus::OutOfRange;
    }
    if (value < lo) {
        out = lo;
        return NumberStatus::OutOfRange;
    }
    if (value > hi) {
        out = hi;
        return NumberStatus::OutOfRange;
    }
    out = value;
    return NumberStatus::Ok;
}

bool ReadInt(std::string_view text, int& out, const NumberSource& source, std::string* error, int lo, int hi,
             IntBase base)
{
    return ReadWhole(text, out, source, error, lo, hi, base);
}

bool ReadFloat(std::string_view text, float& out, const NumberSource& source, std::string* error, float lo, float hi)
{
    return ReadWhole(text, out, source, error, lo, hi);
}

bool ReadIntList(std::string_view text, std::vector<int>& out, const NumberSource& source, std::string* error, int lo,
                 int hi, IntBase base)
{
    return ReadList(text, out, source, error, lo, hi, base);
}

bool ReadFloatList(std::string_view text, std::vector<float>& out, const NumberSource& source, std::string* error,
                   float lo, float hi)
{
    return ReadList(text, out, source, error, lo, hi);
}

int LeadingInt(std::string_view text, int def)
{
    NumberScanner scanner(text);
    int value = def;
    return scanner.ReadInt(value) == NumberStatus::NoNumber ? def : value;
}

float LeadingFloat(std::string_view text, float def)
{
    NumberScanner scanner(text);
    float value = def;
    return scanner.ReadFloat(value) == NumberStatus::NoNumber ? def : value;
}

} // namespace numbers
