// The one reader of numbers in data files: decimal integers with a sign, hex
// integers with "0x", floats, and lists of them separated by ',' or ';'.
//
// Two ways to read. NumberScanner walks a text number by number the way the
// data files were first read (scanf's "%d" and "%f": leading white space,
// the longest number that fits, the rest left for the next read), with every
// value kept in a range instead of undefined on overflow; the game's readers
// use it and keep their defaults where a number is missing. The whole-text
// readers (ReadInt, ReadFloat and their lists) want exactly the numbers in
// the text and answer with an error that names the file and the key, for the
// readers that must refuse bad data (datalint).
#pragma once

#include <cfloat>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace numbers {

// Which integers the whole-text readers take: decimal only (where the game
// itself reads with atoi or "%d"), or hex with "0x" too.
enum class IntBase {
    Decimal,
    DecimalOrHex,
};

enum class NumberStatus {
    Ok,
    NoNumber,   // no number where one was wanted; nothing was read
    OutOfRange, // a number outside the range: read, and clamped into it
};

class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : mText(text) {}

    // White space, an optional sign, decimal digits; with allowHex also "0x"
    // or "0X" and hex digits (a sign may stand before it). A value outside
    // lo to hi is clamped into it.
    NumberStatus ReadInt(int& out, int lo = INT_MIN, int hi = INT_MAX, bool allowHex = false);
    // The same in 64 bits, for values beyond the int range such as a colour
    // 0xAARRGGBB; digits past 2^40 saturate there before the clamp.
    NumberStatus ReadInt(int64_t& out, int64_t lo, int64_t hi, bool allowHex = false);
    // White space, then a float as strtof reads it. A value that is not
    // finite, or outside lo to hi, is clamped into the range (NaN to lo when
    // lo is above 0, else to 0).
    NumberStatus ReadFloat(float& out, float lo = -FLT_MAX, float hi = FLT_MAX);

    // count numbers as a scanf format "%d,%d,..." of that many reads them:
    // each after the first right behind a comma that follows the number
    // before it. False when one is missing; out then holds the numbers read
    // before the fault. Whatever follows the last number is left unread.
    bool ReadIntTuple(int* out, std::size_t count);

    void SkipSpace();
    // Steps past c when it is the very next character (no white space
    // skipped), as a scanf format's literal character matches.
    bool SkipChar(char c);
    // Skips white space; then, when the next character is one of separators,
    // steps past it and answers true.
    bool SkipSeparator(std::string_view separators = ",;");
    // Only white space is left.
    bool AtEnd() const;
    std::size_t Position() const { return mAt; }

private:
    std::string_view mText;
    std::size_t mAt = 0;
};

// Where a number came from, for the error text: the file, and the key or
// field inside it (either may be empty).
struct NumberSource {
    std::string_view file;
    std::string_view key;
};

// The whole text is one number within lo to hi (white space around it
// allowed): decimal with an optional sign, or (unless base says decimal) hex
// with "0x". Otherwise false,
// out unchanged, and *error (when given) says what is wrong, naming the file
// and key.
bool ReadInt(std::string_view text, int& out, const NumberSource& source, std::string* error, int lo = INT_MIN,
             int hi = INT_MAX, IntBase base = IntBase::DecimalOrHex);
bool ReadInt(std::string_view text, int64_t& out, const NumberSource& source, std::string* error, int64_t lo,
             int64_t hi, IntBase base = IntBase::DecimalOrHex);
bool ReadFloat(std::string_view text, float& out, const NumberSource& source, std::string* error,
               float lo = -FLT_MAX, float hi = FLT_MAX);
// Numbers separated by ',' or ';', each within lo to hi; an empty (or blank)
// text is an empty list. On a fault, false with out unchanged and the error
// naming the item by its place (from 1).
bool ReadIntList(std::string_view text, std::vector<int>& out, const NumberSource& source, std::string* error,
                 int lo = INT_MIN, int hi = INT_MAX, IntBase base = IntBase::DecimalOrHex);
bool ReadFloatList(std::string_view text, std::vector<float>& out, const NumberSource& source, std::string* error,
                   float lo = -FLT_MAX, float hi = FLT_MAX);

// The leading number as atoi and atof read it, clamped to the type's range:
// def when the text does not start (after white space) with one.
int LeadingInt(std::string_view text, int def = 0);
float LeadingFloat(std::string_view text, float def = 0.0f);

} // namespace numbers
