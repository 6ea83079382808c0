/*
 * Turns text into range-checked numbers, with one scanner doing the parsing for all the other
 * readers. NumberScanner keeps a position in the text and moves it past what it reads, so
 * successive calls walk along a line. ReadWhole and ReadList drive it through ReadOne, add the
 * checks for leftover text and separators, and build the error messages; the public functions at
 * the end are thin wrappers that fix the type. Those strict readers collect into a local and
 * assign the caller's output just before returning true.
 */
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

// The cast matters because isspace is undefined for negative values, which a plain char can hold
// for bytes above 127.
bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// Answers -1 for a character that is no digit in this radix, which is how ReadInt finds the end of
// a number. Letters count for radix 16 alone.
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

// The longest float text read; a longer one is read as its first this many
// characters.
constexpr std::size_t kLongestFloat = 512;

// value kept inside lo to hi, and whether it had to be moved there.
template <class Wide, class T>
NumberStatus Clamped(Wide value, Wide lo, Wide hi, T& out)
{
    if (value < lo || value > hi) {
        out = static_cast<T>(value < lo ? lo : hi);
        return NumberStatus::OutOfRange;
    }
    out = static_cast<T>(value);
    return NumberStatus::Ok;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Builds the front of a message and leaves out empty parts: file a.txt with key speed gives a.txt:
// "speed": and an empty source gives nothing.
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

std::string NumberText(int64_t value) { return std::to_string(value); }

std::string NumberText(float value)
{
    // The longest "%g" text of a float, such as -3.40282e+38, takes 12 characters, so the buffer
    // has ample room.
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
    // The choice is made at compile time, because the branch for the other type would not compile
    // with this T. The base has no effect on floats.
    if constexpr (std::is_integral_v<T>)
        return scanner.ReadInt(value, lo, hi, base == IntBase::DecimalOrHex);
    else
        return scanner.ReadFloat(value, lo, hi);
}

// The order of the checks decides which error is reported. With an upper limit of 10, "50x" is
// reported as having more than a number, and "50" as out of range.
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

// The n-th item (from 1) of a list, for an error.
std::string ItemText(std::size_t n, std::string_view text)
{
    return "item " + std::to_string(n) + " of " + Quoted(text);
}

template <class T>
bool ReadList(std::string_view text, std::vector<T>& out, const NumberSource& source, std::string* error, T lo,
              T hi, IntBase base = IntBase::DecimalOrHex)
{
    NumberScanner scanner(text);
    std::vector<T> values;
    // Blank text has to be caught before the loop, which would otherwise report item 1 as not a
    // number.
    if (scanner.AtEnd()) {
        out.clear();
        return true;
    }
    for (;;) {
        // Kept so that the range error can quote just the offending item, from here to where the
        // scanner stopped.
        const std::size_t start = scanner.Position();
        T value{};
        const NumberStatus status = ReadOne(scanner, value, lo, hi, base);
        if (status == NumberStatus::NoNumber) {
            SetError(error, source, ItemText(values.size() + 1, text) + " is not a number");
            return false;
        }
        if (status == NumberStatus::OutOfRange) {
            SetError(error, source,
                     ItemText(values.size() + 1, text) + " (" +
                         std::string(text.substr(start, scanner.Position() - start)) +
                         ") is out of range " + RangeText(lo, hi));
            return false;
        }
        values.push_back(value);
        if (scanner.AtEnd())
            break;
        // A separator promises another item: "1,2," goes round again and fails with item 3 not a
        // number.
        if (!scanner.SkipSeparator()) {
            // The item is already in values here, so its place is the size itself, without the 1
            // added in the errors above.
            SetError(error, source, ItemText(values.size(), text) + " is followed by neither ',' nor ';'");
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

// An out-of-range number is stored clamped and does not stop the tuple. White space may follow a
// comma but not precede it: "3, 4" reads as two numbers, while "3 ,4" fails at the second.
bool NumberScanner::ReadIntTuple(int* out, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if ((i > 0 && !SkipChar(',')) || ReadInt(out[i]) == NumberStatus::NoNumber)
            return false;
    return true;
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
    int64_t value = 0;
    // Parsing in 64 bits lets the clamp see the true side of an overflow. The result lies within
    // the int bounds passed in, so the narrowing below loses nothing.
    const NumberStatus status = ReadInt(value, lo, hi, allowHex);
    if (status != NumberStatus::NoNumber)
        out = static_cast<int>(value);
    return status;
}

NumberStatus NumberScanner::ReadInt(int64_t& out, int64_t lo, int64_t hi, bool allowHex)
{
    // Works on a local index, so that mAt stays put, even before the white space, when no number
    // is found.
    std::size_t i = mAt;
    while (i < mText.size() && IsSpace(mText[i]))
        ++i;
    bool negative = false;
    if (i < mText.size() && (mText[i] == '+' || mText[i] == '-')) {
        negative = mText[i] == '-';
        ++i;
    }
    int radix = 10;
    // The prefix counts only with a hex digit behind it. Otherwise "0x" or "0xg" reads as a
    // decimal 0 and leaves the x for the next read.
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
        // The check comes before the multiplication, so the largest step is below 2^40 * 16 + 16,
        // far inside 64 bits. Further digits are still consumed, leaving the scanner behind the
        // whole number: fourteen nines stop growing at thirteen, then clamp to 2147483647 for a
        // default int read.
        if (value < kSaturated)
            value = value * radix + digit;
    }
    mAt = i;
    return Clamped(negative ? -value : value, lo, hi, out);
}

NumberStatus NumberScanner::ReadFloat(float& out, float lo, float hi)
{
    // Unlike ReadInt, this leaves the position past the white space even when no number follows.
    SkipSpace();
    // strtof wants a terminated text: a copy of what follows, cut at a
    // length no written number reaches, so reading a long list stays linear.
    const std::string rest(mText.substr(mAt, kLongestFloat));
    const char* begin = rest.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    if (end == begin)
        return NumberStatus::NoNumber;
    mAt += static_cast<std::size_t>(end - begin);
    // NaN compares false with both bounds, so Clamped would let it through as Ok. The range 1 to 5
    // gives 1, -5 to -1 gives -1, and -1 to 1 gives 0. Infinity needs no such case, since Clamped
    // moves it to a finite bound.
    if (std::isnan(value)) {
        out = lo > 0.0f ? lo : (hi < 0.0f ? hi : 0.0f);
        return NumberStatus::OutOfRange;
    }
    return Clamped(value, lo, hi, out);
}

bool ReadInt(std::string_view text, int& out, const NumberSource& source, std::string* error, int lo, int hi,
             IntBase base)
{
    return ReadWhole(text, out, source, error, lo, hi, base);
}

bool ReadInt(std::string_view text, int64_t& out, const NumberSource& source, std::string* error, int64_t lo,
             int64_t hi, IntBase base)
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

// Text after the number is ignored, so "12abc" gives 12; a number too large gives INT_MAX, not
// def.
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
