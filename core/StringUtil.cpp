/*
 * Holds the text helpers of the program: trimming, splitting, case change, number parsing,
 * printf-like formatting for 8-bit and 16-bit text, and path and folder work. White-space trimming
 * and number parsing are templates with a thin public function per character type. VStrFormat
 * hands its format to the C library, while VWStrFormat runs WideFormatter, which reads the
 * arguments itself and rebuilds each number conversion for snprintf. The state kept between calls
 * is the application data folder, guarded by a mutex.
 */
#include "core/StringUtil.h"

#include "platform/files/FileHandle.h"
#include "platform/files/Files.h"
#include "platform/files/FindFile.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <system_error>
#include <type_traits>

namespace Korvo {

namespace {

// The C locale's rules, written out so that no locale set elsewhere changes them.
int AsciiLower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }
int AsciiUpper(int c) { return (c >= 'a' && c <= 'z') ? c - ('a' - 'A') : c; }
bool IsWhiteSpace(unsigned c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsSeparator(char c) { return c == '\\' || c == '/'; }

} // namespace

// ---------------------------------------------------------------- text

char* StrDup(const char* s)
{
    if (!s)
        return nullptr;
    std::size_t n = std::strlen(s) + 1;
    // The caller owns the copy and frees it with delete[]; the size counts the NUL.
    char* copy = new char[n];
    std::memcpy(copy, s, n);
    return copy;
}

// Works in place: trailing blanks are overwritten with NULs, and the result points past the
// leading ones. The caller must keep the original pointer if the memory has to be freed. Tabs are
// left alone.
char* TrimBlanks(char* s)
{
    if (!s)
        return nullptr;
    while (*s == ' ')
        ++s;
    std::size_t n = std::strlen(s);
    while (n > 0 && s[n - 1] == ' ')
        s[--n] = '\0';
    return s;
}

// Splits the text in place and returns where the next piece starts. With ',' the text "a,b" gives
// "a" and a pointer to "b"; the next call gives "b" and a pointer to the closing NUL; a third call
// returns null, which can end a loop. outStart receives the current piece and is set even when the
// result is null.
char* CutAtChar(char* s, char** outStart, char delimiter)
{
    if (outStart)
        *outStart = s;
    if (!s || *s == '\0')
        return nullptr;
    char* p = s;
    while (*p != '\0' && *p != delimiter)
        ++p;
    if (*p == '\0')
        return p;
    *p = '\0';
    return p + 1;
}

// Pieces are trimmed of blanks and dropped when nothing is left, so " a, ,b " split at ',' gives
// "a" and "b" and the result 2. The count can therefore be smaller than the number of delimiters
// plus one.
int SplitString(const char* text, char delimiter, std::vector<std::string>& out)
{
    std::vector<std::string>().swap(out);
    if (!text || *text == '\0')
        return 0;
    std::string copy(text);
    std::size_t start = 0;
    for (;;) {
        std::size_t end = copy.find(delimiter, start);
        std::size_t stop = end == std::string::npos ? copy.size() : end;
        std::size_t first = start;
        while (first < stop && copy[first] == ' ')
            ++first;
        std::size_t last = stop;
        while (last > first && copy[last - 1] == ' ')
            --last;
        if (last > first)
            out.emplace_back(copy, first, last - first);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return static_cast<int>(out.size());
}

// Orders map keys without regard to the case of ASCII letters, so "Draw" and "draw" are one key.
// Equal strings end at the NUL with 0 < 0, which is false, as a strict ordering requires.
bool StrILess::operator()(const std::string& a, const std::string& b) const
{
    // stricmp semantics: compare lower-cased bytes up to the first NUL.
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b.c_str());
    for (;; ++pa, ++pb) {
        int ca = AsciiLower(*pa);
        int cb = AsciiLower(*pb);
        if (ca != cb || ca == 0)
            return ca < cb;
    }
}

// Tries each start in turn and returns the index of the first match; "LO" in "Hello" gives 3. An
// empty needle matches at 0, except in an empty haystack, where the loop never runs and the result
// is -1.
int StrFindNoCase(const char* haystack, const char* needle)
{
    if (!haystack || !needle)
        return -1;
    std::size_t len = std::strlen(haystack);
    for (std::size_t start = 0; start < len; ++start) {
        std::size_t i = 0;
        while (needle[i] != '\0' && start + i < len &&
               AsciiLower(static_cast<unsigned char>(haystack[start + i])) ==
               AsciiLower(static_cast<unsigned char>(needle[i])))
            ++i;
        if (needle[i] == '\0')
            return static_cast<int>(start);
    }
    return -1;
}

std::string StringToUpper(const std::string& s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return r;
}

std::string StringToLower(const std::string& s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
    return r;
}

std::u16string WStringToUpper(const std::u16string& s)
{
    std::u16string r(s);
    for (char16_t& c : r)
        c = static_cast<char16_t>(AsciiUpper(c));
    return r;
}

std::u16string WStringToLower(const std::u16string& s)
{
    std::u16string r(s);
    for (char16_t& c : r)
        c = static_cast<char16_t>(AsciiLower(c));
    return r;
}

namespace {

template <class Str>
Str TrimWhite(const Str& s)
{
    std::size_t first = 0;
    while (first < s.size() && IsWhiteSpace(static_cast<std::make_unsigned_t<typename Str::value_type>>(s[first])))
        ++first;
    std::size_t last = s.size();
    while (last > first && IsWhiteSpace(static_cast<std::make_unsigned_t<typename Str::value_type>>(s[last - 1])))
        --last;
    return s.substr(first, last - first);
}

} // namespace

std::string Trim(const std::string& s) { return TrimWhite(s); }
std::u16string WTrim(const std::u16string& s) { return TrimWhite(s); }

std::u16string StringToWString(const std::string& s)
{
    std::u16string w;
    w.reserve(s.size());
    // Read as unsigned, a byte such as 0xE9 becomes 0x00E9; a signed char would widen to 0xFFE9.
    for (unsigned char c : s)
        w.push_back(static_cast<char16_t>(c));
    return w;
}

std::u16string WidenString(const std::string& s) { return StringToWString(s); }

// Narrows unit by unit and stops at the first NUL. A unit above 255 has no byte, and then the
// whole result is empty rather than cut or filled with a substitute.
std::string WStringToString(const std::u16string& w)
{
    std::string s;
    s.reserve(w.size());
    for (char16_t c : w) {
        if (c == 0)
            break;
        if (c > 255)
            return {};
        s.push_back(static_cast<char>(c));
    }
    return s;
}

std::string NarrowString(const std::u16string& w) { return WStringToString(w); }

// ---------------------------------------------------------------- numbers

namespace {

int DigitValue(unsigned c, int radix)
{
    if (c >= '0' && c <= '9')
        return static_cast<int>(c - '0');
    if (radix == 16) {
        if (c >= 'a' && c <= 'f')
            return static_cast<int>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F')
            return static_cast<int>(c - 'A' + 10);
    }
    return -1;
}

// Reads an optional minus and decimal digits, or hexadecimal ones after 0x. For "0x1F" the x at
// index 1, with the value still 0, switches the base, and then 1 * 16 + 15 gives 31. In "5x" the
// value is already 5, so the x fails. On failure out stays 0.
template <class Str>
bool ParseInt(const Str& s, int& out)
{
    out = 0;
    if (s.empty())
        return false;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == '-') {
        negative = true;
        i = 1;
    }
    // Unsigned arithmetic: an overflowing value wraps instead of being undefined.
    unsigned value = 0;
    int radix = 10;
    for (; i < s.size(); ++i) {
        unsigned c = static_cast<std::make_unsigned_t<typename Str::value_type>>(s[i]);
        int digit = DigitValue(c, radix);
        if (digit >= 0) {
            value = value * static_cast<unsigned>(radix) + static_cast<unsigned>(digit);
        } else if ((c == 'x' || c == 'X') && i == 1 && value == 0) {
            radix = 16;
        } else {
            return false;
        }
    }
    // Negated modulo 2^32, so "-2147483648" reaches the smallest int without signed overflow.
    if (negative)
        value = 0u - value;
    out = static_cast<int>(value);
    return true;
}

// Reads [-]digits[.digits] from p; returns the character after the number.
// Null when a character other than a digit or the first '.' is met before
// one of the stop characters.
template <class Ch>
const Ch* ParseDecimal(const Ch* p, const Ch* end, double& out, bool stopAtNonDigit)
{
    out = 0;
    bool negative = false;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    double value = 0;
    while (p < end && *p != '.') {
        if (*p < '0' || *p > '9') {
            // Callers that parse a number inside longer text get the position back; those that
            // need the whole string to be a number get null.
            if (stopAtNonDigit)
                break;
            return nullptr;
        }
        value = value * 10 + (*p - '0');
        ++p;
    }
    if (p < end && *p == '.') {
        ++p;
        // Each digit after the point weighs a tenth of the one before: "-3.25" goes 3, 3.2, 3.25,
        // and the sign is applied last. Where long double is wider than double, the factor loses
        // less to rounding in the repeated product.
        long double factor = 0.1L;
        while (p < end) {
            if (*p < '0' || *p > '9') {
                if (stopAtNonDigit)
                    break;
                return nullptr;
            }
            value = static_cast<double>(value + factor * (*p - '0'));
            factor *= 0.1L;
            ++p;
        }
    }
    out = negative ? -value : value;
    return p;
}

template <class Str>
bool ParseDouble(const Str& s, double& out)
{
    out = 0;
    if (s.empty())
        return false;
    const auto* begin = s.data();
    if (!ParseDecimal(begin, begin + s.size(), out, false)) {
        out = 0;
        return false;
    }
    return true;
}

} // namespace

bool StringToInt(const std::string& s, int& out) { return ParseInt(s, out); }
bool WStringToInt(const std::u16string& s, int& out) { return ParseInt(s, out); }
bool StringToDouble(const std::string& s, double& out) { return ParseDouble(s, out); }
bool WStringToDouble(const std::u16string& s, double& out) { return ParseDouble(s, out); }

int HexDigitValue(char c)
{
    return DigitValue(static_cast<unsigned char>(c), 16);
}

// Adds up the digits by their place, from the left: "1F" is 1 * 16 + 15 = 31. Neither a sign nor a
// 0x prefix is accepted, and an empty string gives 0 and true. When a character fails, out keeps
// the sum so far, so it counts only after true.
bool HexStringToInt(const std::string& s, unsigned& out)
{
    out = 0;
    std::size_t n = s.size();
    for (std::size_t i = 0; i < n; ++i) {
        int digit = DigitValue(static_cast<unsigned char>(s[i]), 16);
        if (digit < 0)
            return false;
        std::size_t place = n - 1 - i;
        // 16^8 and above are 0 modulo 2^32.
        unsigned weight = place < 8 ? 1u << (4 * place) : 0u;
        out += static_cast<unsigned>(digit) * weight;
    }
    return true;
}

// Reads a number that must be closed by ')', with an 'f' allowed between, as in "1.5f)", which
// gives 1.5. Text behind the bracket is ignored. The number goes to a local first, so out stays 0
// when the bracket is missing.
bool ModValParseDouble(double& out, const char* text)
{
    out = 0;
    if (!text)
        return false;
    const char* end = text + std::strlen(text);
    double value = 0;
    const char* p = ParseDecimal(text, end, value, true);
    if (p < end && *p == 'f')
        ++p;
    if (p >= end || *p != ')')
        return false;
    out = value;
    return true;
}

std::u16string FormatWithCommas(int n)
{
    if (n == 0)
        return u"0";
    // A negative number keeps its sign in front of the grouped digits; the
    // magnitude is taken unsigned so that the smallest int has one too.
    unsigned magnitude = n < 0 ? 0u - static_cast<unsigned>(n) : static_cast<unsigned>(n);
    // Digits come out lowest first, so the text is built backwards and turned round at the end.
    // For -1234 it grows to 432, then takes the comma before the fourth digit, the 1 and the sign:
    // "432,1-" becomes "-1,234".
    std::u16string reversed;
    int digits = 0;
    while (magnitude > 0) {
        if (digits > 0 && digits % 3 == 0)
            reversed.push_back(u',');
        reversed.push_back(static_cast<char16_t>(u'0' + magnitude % 10));
        magnitude /= 10;
        ++digits;
    }
    if (n < 0)
        reversed.push_back(u'-');
    return std::u16string(reversed.rbegin(), reversed.rend());
}

// ---------------------------------------------------------------- formatting

std::string StrFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string r = VStrFormat(format, args);
    va_end(args);
    return r;
}

std::string VStrFormat(const char* format, va_list args)
{
    // Most texts fit the first small buffer; longer ones double a heap buffer
    // up to the limit, formatting again from the start each time.
    constexpr std::size_t kFirstSize = 160;
    if (!format)
        return {};
    char small[kFirstSize + 1];
    // vsnprintf uses up the list it is given, so each attempt works on a fresh copy.
    va_list attempt;
    va_copy(attempt, args);
    int len = std::vsnprintf(small, sizeof small, format, attempt);
    va_end(attempt);
    if (len < 0)
        return {};
    if (static_cast<std::size_t>(len) <= kFirstSize)
        return std::string(small, static_cast<std::size_t>(len));

    std::size_t size = kFirstSize;
    std::unique_ptr<char[]> buffer;
    do {
        // Grows to 320, 640 and so on. The last doubling takes 655360 to 1310720, where the size
        // test stops the loop even if the text is still longer.
        size *= 2;
        buffer.reset(new char[size + 1]);
        va_copy(attempt, args);
        len = std::vsnprintf(buffer.get(), size + 1, format, attempt);
        va_end(attempt);
        if (len < 0)
            return {};
    } while (static_cast<std::size_t>(len) > size && size < 1000000);
    // Past the last size the text is cut at it.
    return std::string(buffer.get(), std::min(static_cast<std::size_t>(len), size));
}

namespace {

// Formats 16-bit text without the C library's wide functions, which take wchar_t. Strings and
// characters are written by hand; numbers go through snprintf. Output passes through Put unit by
// unit, so mOut never exceeds kMaxFormatLength. The copied argument list belongs to the object and
// is ended in the destructor; copying the object is ruled out, since two objects would then end
// one list.
class WideFormatter {
public:
    WideFormatter(const char16_t* format, va_list args) : mFormat(format) { va_copy(mArgs, args); }
    ~WideFormatter() { va_end(mArgs); }
    WideFormatter(const WideFormatter&) = delete;
    WideFormatter& operator=(const WideFormatter&) = delete;

    std::u16string Run();

private:
    enum class Length { None, hh, h, l, ll, j, z, t, L, I32, I64 };

    // Appends up to the limit; false once the output is full.
    bool Put(char16_t c)
    {
        if (mOut.size() >= kMaxFormatLength)
            return false;
        mOut.push_back(c);
        return true;
    }
    void PutPadding(int count)
    {
        for (int i = 0; i < count && Put(u' '); ++i) {
        }
    }
    template <class Ch>
    void PutString(const Ch* s, bool leftAlign, int width, int precision);
    template <class T>
    void PutNumber(const std::string& spec, T value);
    void PutLiteral(const char16_t* from, const char16_t* to)
    {
        for (const char16_t* p = from; p < to && Put(*p); ++p) {
        }
    }
    int ReadCount(const char16_t*& p);

    const char16_t* mFormat;
    va_list mArgs;
    std::u16string mOut;
};

int WideFormatter::ReadCount(const char16_t*& p)
{
    // Saturates far above any useful width, so the later cut decides.
    long long n = 0;
    while (*p >= u'0' && *p <= u'9') {
        if (n < static_cast<long long>(kMaxFormatLength) + 1)
            n = n * 10 + (*p - u'0');
        ++p;
    }
    return static_cast<int>(std::min<long long>(n, static_cast<long long>(kMaxFormatLength) + 1));
}

template <class Ch>
void WideFormatter::PutString(const Ch* s, bool leftAlign, int width, int precision)
{
    static const Ch kNull[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    // A null string prints as (null), and the precision cuts that too: "%.3s" gives (nu.
    if (!s)
        s = kNull;
    std::size_t len = 0;
    while (s[len] != 0 && (precision < 0 || len < static_cast<std::size_t>(precision)))
        ++len;
    int pad = width > static_cast<int>(len) ? width - static_cast<int>(len) : 0;
    if (!leftAlign)
        PutPadding(pad);
    for (std::size_t i = 0; i < len; ++i)
        if (!Put(static_cast<char16_t>(static_cast<std::make_unsigned_t<Ch>>(s[i]))))
            return;
    if (leftAlign)
        PutPadding(pad);
}

// snprintf reports the full length even when it had to cut, so a result of 64 or more means a
// second run into a buffer of that length plus the NUL. T must match the length modifier in spec.
template <class T>
void WideFormatter::PutNumber(const std::string& spec, T value)
{
    char small[64];
    int n = std::snprintf(small, sizeof small, spec.c_str(), value);
    if (n < 0)
        return;
    const char* text = small;
    std::unique_ptr<char[]> big;
    if (static_cast<std::size_t>(n) >= sizeof small) {
        big.reset(new char[static_cast<std::size_t>(n) + 1]);
        std::snprintf(big.get(), static_cast<std::size_t>(n) + 1, spec.c_str(), value);
        text = big.get();
    }
    for (int i = 0; i < n; ++i)
        if (!Put(static_cast<char16_t>(static_cast<unsigned char>(text[i]))))
            return;
}

std::u16string WideFormatter::Run()
{
    const char16_t* p = mFormat;
    if (!p)
        return {};
    while (*p != 0 && mOut.size() < kMaxFormatLength) {
        if (*p != u'%') {
            Put(*p++);
            continue;
        }
        const char16_t* start = p++;
        if (*p == u'%') {
            Put(u'%');
            ++p;
            continue;
        }

        std::string flags;
        // A leading 0 is taken here as a flag, so "%08X" has the flag 0 and the width 8.
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0')
            flags.push_back(static_cast<char>(*p++));
        bool leftAlign = flags.find('-') != std::string::npos;

        int width = -1;
        if (*p == u'*') {
            ++p;
            width = va_arg(mArgs, int);
            // A negative width from the arguments means left alignment: -5 becomes the flag '-'
            // and the width 5. INT_MIN has no positive counterpart, hence the separate case.
            if (width < 0) {
                leftAlign = true;
                flags.push_back('-');
                width = width == INT_MIN ? INT_MAX : -width;
            }
            width = std::min(width, static_cast<int>(kMaxFormatLength) + 1);
        } else if (*p >= u'0' && *p <= u'9') {
            width = ReadCount(p);
        }

        int precision = -1;
        if (*p == u'.') {
            ++p;
            if (*p == u'*') {
                ++p;
                precision = va_arg(mArgs, int);
                if (precision < 0)
                    precision = -1;
                else
                    precision = std::min(precision, static_cast<int>(kMaxFormatLength) + 1);
            } else {
                precision = ReadCount(p);
            }
        }

        Length length = Length::None;
        bool narrowText = false; // h: an 8-bit string or character
        bool wideText = false;   // l or w: a 16-bit string or character
        switch (*p) {
        case u'h':
            ++p;
            narrowText = true;
            length = Length::h;
            if (*p == u'h') {
                ++p;
                length = Length::hh;
            }
            break;
        case u'l':
            ++p;
            wideText = true;
            length = Length::l;
            if (*p == u'l') {
                ++p;
                length = Length::ll;
            }
            break;
        case u'w': ++p; wideText = true; length = Length::l; break;
        case u'j': ++p; length = Length::j; break;
        case u'z': ++p; length = Length::z; break;
        case u't': ++p; length = Length::t; break;
        case u'L': ++p; length = Length::L; break;
        case u'I':
            if (p[1] == u'6' && p[2] == u'4') {
                p += 3;
                length = Length::I64;
            } else if (p[1] == u'3' && p[2] == u'2') {
                p += 3;
                length = Length::I32;
            } else {
                ++p;
                length = Length::z;
            }
            break;
        default: break;
        }

        const char16_t conversion = *p;
        // The format ends inside a conversion, so what was read of it is printed as text.
        if (conversion == 0) {
            PutLiteral(start, p);
            break;
        }
        ++p;

        // The conversion rebuilt for the C library, with '*' values filled in.
        auto spec = [&](const char* len) {
            // The length comes from the caller, not from the format text, so that %I64d becomes
            // %lld, which the C library knows.
            std::string s(1, '%');
            s += flags;
            if (width >= 0)
                s += std::to_string(width);
            if (precision >= 0) {
                s.push_back('.');
                s += std::to_string(precision);
            }
            s += len;
            s.push_back(static_cast<char>(conversion));
            return s;
        };

        // In a 16-bit format, plain %s and %c mean 16-bit text and %S and %C mean 8-bit text; h on
        // one side and l or w on the other override that.
        switch (conversion) {
        case u's':
            if (narrowText)
                PutString(va_arg(mArgs, const char*), leftAlign, width, precision);
            else
                PutString(va_arg(mArgs, const char16_t*), leftAlign, width, precision);
            break;
        case u'S':
            if (wideText)
                PutString(va_arg(mArgs, const char16_t*), leftAlign, width, precision);
            else
                PutString(va_arg(mArgs, const char*), leftAlign, width, precision);
            break;
        case u'c':
        case u'C': {
            bool narrow = conversion == u'C' ? !wideText : narrowText;
            int c = va_arg(mArgs, int);
            // A NUL character is still one character of output.
            int pad = width > 1 ? width - 1 : 0;
            if (!leftAlign)
                PutPadding(pad);
            Put(narrow ? static_cast<char16_t>(static_cast<unsigned char>(c)) : static_cast<char16_t>(c));
            if (leftAlign)
                PutPadding(pad);
            break;
        }
        case u'd':
        case u'i':
            switch (length) {
            // Variable arguments shorter than int arrive as int, so hh and h read an int and leave
            // the cutting to snprintf.
            case Length::hh: PutNumber(spec("hh"), va_arg(mArgs, int)); break;
            case Length::h: PutNumber(spec("h"), va_arg(mArgs, int)); break;
            case Length::l: PutNumber(spec("l"), va_arg(mArgs, long)); break;
            case Length::ll:
            case Length::I64: PutNumber(spec("ll"), va_arg(mArgs, long long)); break;
            case Length::j: PutNumber(spec("j"), va_arg(mArgs, intmax_t)); break;
            case Length::z: PutNumber(spec("z"), va_arg(mArgs, std::make_signed_t<std::size_t>)); break;
            case Length::t: PutNumber(spec("t"), va_arg(mArgs, std::ptrdiff_t)); break;
            default: PutNumber(spec(""), va_arg(mArgs, int)); break;
            }
            break;
        case u'u':
        case u'o':
        case u'x':
        case u'X':
            switch (length) {
            case Length::hh: PutNumber(spec("hh"), va_arg(mArgs, unsigned)); break;
            case Length::h: PutNumber(spec("h"), va_arg(mArgs, unsigned)); break;
            case Length::l: PutNumber(spec("l"), va_arg(mArgs, unsigned long)); break;
            case Length::ll:
            case Length::I64: PutNumber(spec("ll"), va_arg(mArgs, unsigned long long)); break;
            case Length::j: PutNumber(spec("j"), va_arg(mArgs, uintmax_t)); break;
            case Length::z: PutNumber(spec("z"), va_arg(mArgs, std::size_t)); break;
            case Length::t: PutNumber(spec("t"), va_arg(mArgs, std::make_unsigned_t<std::ptrdiff_t>)); break;
            default: PutNumber(spec(""), va_arg(mArgs, unsigned)); break;
            }
            break;
        case u'e': case u'E': case u'f': case u'F':
        case u'g': case u'G': case u'a': case u'A':
            if (length == Length::L)
                PutNumber(spec("L"), va_arg(mArgs, long double));
            else
                PutNumber(spec(""), va_arg(mArgs, double));
            break;
        case u'p':
            PutNumber(spec(""), va_arg(mArgs, void*));
            break;
        default:
            // Unknown conversions, and %n (never written through), stay as text.
            PutLiteral(start, p);
            break;
        }
    }
    // A member is not moved on return by itself, so the move is spelled out; the object is used up
    // after Run.
    return std::move(mOut);
}

} // namespace

std::u16string WStrFormat(const char16_t* format, ...)
{
    va_list args;
    va_start(args, format);
    std::u16string r = VWStrFormat(format, args);
    va_end(args);
    return r;
}

std::u16string VWStrFormat(const char16_t* format, va_list args)
{
    WideFormatter f(format, args);
    return f.Run();
}

// ---------------------------------------------------------------- files and folders

namespace {

std::mutex gAppDataLock;
std::string gAppDataFolder;

} // namespace

void SetAppDataFolder(const std::string& folder)
{
    std::string f = folder;
    // The stored folder ends in a separator unless it is empty, so callers can append a file name
    // directly.
    if (!f.empty() && !IsSeparator(f.back()))
        f.push_back('\\');
    std::lock_guard<std::mutex> lock(gAppDataLock);
    gAppDataFolder = std::move(f);
}

std::string GetAppDataFolder()
{
    std::lock_guard<std::mutex> lock(gAppDataLock);
    return gAppDataFolder;
}

// A path without a separator is all name. The last dot decides the extension: "a/b.tar.gz" gives
// "b.tar" with noExtension, and ".cfg" becomes empty. The dot is searched in the name alone, so
// dots in folder names do not count.
std::string GetFileName(const std::string& path, bool noExtension)
{
    std::size_t sep = path.find_last_of("\\/");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    if (noExtension) {
        std::size_t dot = name.rfind('.');
        if (dot != std::string::npos)
            name.resize(dot);
    }
    return name;
}

std::string GetFileNameFromPath(const std::string& path) { return GetFileName(path, false); }

std::string GetFileDir(const std::string& path, bool withSlash)
{
    std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string::npos)
        return {};
    return path.substr(0, withSlash ? sep + 1 : sep);
}

std::string RemoveTrailingSlash(const std::string& path)
{
    if (!path.empty() && IsSeparator(path.back()))
        return path.substr(0, path.size() - 1);
    return path;
}

std::string AddTrailingSlash(const std::string& path, bool backslash)
{
    if (path.empty() || IsSeparator(path.back()))
        return path;
    return path + (backslash ? '\\' : '/');
}

std::string ResolvePath(const std::string& relative, const std::string& base)
{
    if (relative.size() >= 2 && relative[1] == ':')
        return relative;
    const bool useBackslash = relative.find('\\') != std::string::npos || base.find('\\') != std::string::npos;
    const char sep = useBackslash ? '\\' : '/';

    std::string drive;
    std::string b = base;
    if (b.size() >= 2 && b[1] == ':') {
        drive = b.substr(0, 2);
        b.erase(0, 2);
    }
    if (!b.empty() && !IsSeparator(b.back()))
        b.push_back(sep);

    std::size_t pos = 0; // start of the relative path's unread part
    // When the base is used up, the remaining ".." stay in the result: "..\..\b" on the base "a"
    // gives "..\b".
    while (!b.empty()) {
        std::size_t end = relative.find_first_of("\\/", pos);
        if (end == std::string::npos)
            break;
        std::string component = relative.substr(pos, end - pos);
        pos = end + 1;
        if (component == ".")
            continue;
        if (component == "..") {
            // b ends in a separator; its last component lies before that one.
            std::string trimmed = b.substr(0, b.size() - 1);
            std::size_t prev = trimmed.find_last_of("\\/");
            std::string last = prev == std::string::npos ? trimmed : trimmed.substr(prev + 1);
            // A base that itself ends in ".." has no known name to take off, so another ".." is
            // added.
            if (last == "..") {
                b += "..";
                b.push_back(sep);
            } else {
                b.resize(prev == std::string::npos ? 0 : prev + 1);
                if (b.size() == 1)
                    b.clear(); // only the root was left
            }
            continue;
        }
        // An empty component, as from a leading separator, makes the path rooted; only the drive
        // of the base is kept.
        if (component.empty()) {
            b.assign(1, sep);
            break;
        }
        b += component;
        b.push_back(sep);
        break;
    }

    std::string result = drive + b + relative.substr(pos);
    const char other = useBackslash ? '/' : '\\';
    for (char& c : result)
        if (c == other)
            c = sep;
    return result;
}

void MakeDirectories(const std::string& path)
{
    // The platform's folder mode, not the standard library's 0777: a folder
    // made for saves is never writable by others, whatever the umask.
    for (std::size_t i = 0; i < path.size(); ++i) {
        // Parents are made before children: a/b/c makes a, then a/b, and the call after the loop
        // makes the full path. Index 0 is skipped because the part before a leading separator is
        // empty.
        if (IsSeparator(path[i]) && i > 0)
            platform::MakeFolder(path.substr(0, i));
    }
    if (!path.empty())
        platform::MakeFolder(path);
}

// Empties the folder depth first and then removes it, since remove refuses a folder that still has
// content. A failure does not stop the walk: it deletes what it can and reports false, and the
// folders above it then fail as well.
bool DeleteDirectoryTree(const std::string& folder)
{
    if (folder.size() < 2)
        return false;
    std::string dir = folder;
    if (!IsSeparator(dir.back()))
        dir.push_back('\\');

    // Without the trailing separator the status is that of a link itself, not of the folder it
    // leads to.
    const std::filesystem::path self = platform::DiskPath(RemoveTrailingSlash(dir));
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::symlink_status(self, ec);
    // Through a link the walk would empty a folder outside the tree it was given.
    if (ec || st.type() != std::filesystem::file_type::directory)
        return false;

    bool ok = true;
    platform::FindData entry;
    platform::FindHandle* h = platform::FindFirst(dir + "*.*", entry);
    // No handle for a folder that is there means it is empty: the listing never
    // reports "." and "..".
    if (h) {
        do {
            if (entry.name == "." || entry.name == "..")
                continue;
            std::string full = dir + entry.name;
            if (entry.attributes & platform::kFileAttrDirectory) {
                if (!DeleteDirectoryTree(full))
                    ok = false;
            } else {
                // A symbolic link is listed as a file: this removes the link only.
                std::error_code rec;
                if (!std::filesystem::remove(platform::DiskPath(full), rec) || rec)
                    ok = false;
            }
        } while (platform::FindNext(h, entry));
        platform::FindClose(h);
    }

    std::error_code rec;
    if (!std::filesystem::remove(self, rec) || rec)
        ok = false;
    return ok;
}

bool AllowAllAccess(const std::string& /*fileName*/)
{
    // Opening saved files to every user of the machine would let anyone alter
    // another player's profile; they keep the owner's normal permissions.
    return true;
}

int GetFileDate(const std::string& fileName)
{
    platform::FindData data;
    platform::FindHandle* h = platform::FindFirst(fileName, data);
    if (!h)
        return 0;
    platform::FindClose(h);
    // 100 ns units since 1601 to seconds since 1970.
    constexpr int64_t kEpochDelta = 116444736000000000LL;
    // A stored time of 116444736010000000 leaves 10000000 units, which is 1 second after the start
    // of 1970.
    int64_t seconds = (static_cast<int64_t>(data.lastWriteTime) - kEpochDelta) / 10000000LL;
    return static_cast<int>(seconds);
}

} // namespace Korvo
