// String, number and path helpers shared by the whole system.
// 8-bit strings carry file names, keys and ids; 16-bit strings carry shown text.
//
// Character classes used below: a "blank" is the space character alone (a tab
// is not a blank); "white space" is the C locale's set (space, \t, \n, \v, \f,
// \r). Characters of 128 and above are never white space and never change case.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

namespace Korvo {

// ---------------------------------------------------------------- text

// A copy allocated with new[] (free it with delete[]); null gives null.
char* StrDup(const char* s);

// Skips leading blanks and overwrites trailing blanks with NULs, in place.
// Returns the first kept character; null gives null.
char* TrimBlanks(char* s);

// Sets *outStart to s. At the first delimiter writes a NUL and returns the
// character after it; without a delimiter returns the end of the string, or
// null when the string is empty (so a loop of calls ends).
char* CutAtChar(char* s, char** outStart, char delimiter);

// Cuts the text at every delimiter, trims each piece of blanks and keeps the
// pieces that are not empty, in order. out is emptied first. Returns out's size.
int SplitString(const char* text, char delimiter, std::vector<std::string>& out);

// Case-insensitive ordering (ASCII letters, C locale) of every name-keyed map.
struct StrILess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Index of the first case-insensitive match of needle in haystack, or -1.
// An empty needle matches at 0 in a non-empty haystack.
int StrFindNoCase(const char* haystack, const char* needle);

// Only the ASCII letters change.
std::string StringToUpper(const std::string& s);
std::string StringToLower(const std::string& s);
std::u16string WStringToUpper(const std::u16string& s);
std::u16string WStringToLower(const std::u16string& s);

// Without leading and trailing white space.
std::string Trim(const std::string& s);
std::u16string WTrim(const std::u16string& s);

// Widening byte by byte: byte b becomes code unit b.
std::u16string StringToWString(const std::string& s);
std::u16string WidenString(const std::string& s);
// Code units 0..255 become the byte of the same value; any unit above 255
// makes the whole result empty. The text ends at its first NUL unit.
std::string WStringToString(const std::u16string& w);
std::string NarrowString(const std::u16string& w);

// ---------------------------------------------------------------- numbers

// Decimal, or hexadecimal after "0x"/"0X" (the 'x' must be the string's second
// character, sign included). A leading '-' negates. No overflow check: the
// value wraps. out is 0 whenever the result is false; the empty text is false.
bool StringToInt(const std::string& s, int& out);
bool WStringToInt(const std::u16string& s, int& out);

// [-]digits[.digits] only (no exponent, no blanks). out is 0 when false.
bool StringToDouble(const std::string& s, double& out);
bool WStringToDouble(const std::u16string& s, double& out);

// The value of one hexadecimal digit of either case; -1 for any other
// character.
int HexDigitValue(char c);

// Hexadecimal digits of either case, at most 8 meaningful: with more, the
// leading digits drop out (the value is taken modulo 2^32). On a character that
// is not a digit the result is false and out keeps the digits read so far,
// each weighted by its place in the whole string. The empty text gives 0, true.
bool HexStringToInt(const std::string& s, unsigned& out);

// The number form of tuned constants in source text: [-]digits[.digits]
// followed by ")" or "f)". The text may go on after the ')'.
bool ModValParseDouble(double& out, const char* text);

// 1234567 gives "1,234,567"; 0 gives "0"; a negative number keeps its sign
// in front of the grouped digits (-1234 gives "-1,234").
std::u16string FormatWithCommas(int n);

// ---------------------------------------------------------------- formatting

// printf into a string. A text longer than kMaxFormatLength characters is cut
// there. A conversion the C library rejects gives the empty text.
constexpr std::size_t kMaxFormatLength = 1310720;
std::string StrFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VStrFormat(const char* format, va_list args) __attribute__((format(printf, 1, 0)));

// Formats 16-bit text with the conversions of the Windows wide printf family:
//   %s %ls %ws    const char16_t*  (16-bit string; null prints "(null)")
//   %hs %S        const char*      (8-bit string, widened byte by byte)
//   %c %lc %wc    a 16-bit character (passed as int)
//   %hc %C        an 8-bit character (passed as int)
//   %%            a percent sign
//   d i u o x X e E f F g G a A p with the C flags (- + space # 0), width,
//   precision ('*' reads an int) and lengths hh h l ll j z t L, plus I64
//   (64-bit) and I32 (32-bit) and I (pointer-sized); each such conversion is
//   formatted by the C library alone and widened.
// Precision on a string counts characters. An unknown conversion (and %n,
// which is never honoured) is copied to the output as written and takes no
// argument. The result is cut at kMaxFormatLength characters, like StrFormat.
std::u16string WStrFormat(const char16_t* format, ...);
std::u16string VWStrFormat(const char16_t* format, va_list args);

// ---------------------------------------------------------------- files and folders
// Both '\' and '/' are separators everywhere.

// Stores the folder, adding '\' unless it is empty or already ends in a separator.
void SetAppDataFolder(const std::string& folder);
// A copy of the stored folder; empty until it is set.
std::string GetAppDataFolder();

// The text after the last separator (all of it when there is none); with
// noExtension, cut at the last '.' that stands after the last separator.
std::string GetFileName(const std::string& path, bool noExtension = false);
std::string GetFileNameFromPath(const std::string& path);
// The text before the last separator (with it when withSlash); "" without one.
std::string GetFileDir(const std::string& path, bool withSlash = false);
// Drops one final separator.
std::string RemoveTrailingSlash(const std::string& path);
// "" stays ""; a path ending in a separator is kept; else '\' (backslash) or
// '/' is appended.
std::string AddTrailingSlash(const std::string& path, bool backslash = false);

// Joins a relative path to a base folder, resolving only the relative path's
// leading "." and ".." components. A relative path with a drive ("C:...") is
// returned unchanged. The result uses '\' when either input holds one, else '/'.
std::string ResolvePath(const std::string& relative, const std::string& base);

// Creates each folder along the path, then the path itself, with the
// platform's folder mode (0755 less the umask); failures (such as a folder
// that exists) are ignored.
void MakeDirectories(const std::string& path);

// Deletes the folder with everything in it. Symbolic links are removed, never
// followed, and a folder named through a symbolic link is refused. True only
// when everything was removed; a path shorter than two characters or a folder
// that cannot be listed gives false.
bool DeleteDirectoryTree(const std::string& folder);

// Saved files stay private to the user: this answers true and changes nothing.
bool AllowAllAccess(const std::string& fileName);

// Last-write time in seconds since 1970-01-01 UTC; 0 when the file is not found.
int GetFileDate(const std::string& fileName);

} // namespace Korvo
