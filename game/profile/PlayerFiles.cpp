/*
 * Turns a player's name into a file name. FileName escapes the name so that different names, also
 * those that differ only in case, stay apart, and shortens long results with a hash. OldFileName
 * gives the plain narrowed name with ".dat", or nothing where that name cannot be used.
 */
#include "game/profile/PlayerFiles.h"

#include "core/StringUtil.h"

#include <cstdint>

namespace playerfiles {
namespace {

// Beyond this many characters an escaped name is cut and hashed.
constexpr std::size_t kLongest = 120;
// A cut name has at most 100 + 1 + 16 = 117 characters, within kLongest.
constexpr std::size_t kKept = 100;

const char kHex[] = "0123456789abcdef";

void AppendHex(std::string& out, unsigned value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out.push_back(kHex[(value >> shift) & 0xF]);
}

std::string Escape(const std::u16string& name)
{
    // "Bob_1" becomes "_bob%5f1": the underscore marks a capital, so a typed one is itself
    // escaped. "%u" cannot be mistaken for a two-digit escape, as u is no hex digit.
    std::string out;
    for (char16_t c : name) {
        if ((c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-') {
            out.push_back(static_cast<char>(c));
        } else if (c >= u'A' && c <= u'Z') {
            out.push_back('_');
            out.push_back(static_cast<char>(c - u'A' + u'a'));
        } else if (c <= 0xFF) {
            out.push_back('%');
            AppendHex(out, c, 2);
        } else {
            out += "%u";
            AppendHex(out, c, 4);
        }
    }
    return out;
}

// FNV-1a over the bytes.
uint64_t Hash(const std::string& text)
{
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The start of an escaped name, never cutting an escape in two.
std::string KeptStart(const std::string& escaped)
{
    // Expects text made by Escape, where whole escapes follow each mark. A "%u0416" starting at 98
    // would end at 104, past kKept, so the cut falls at 98.
    std::size_t at = 0;
    while (at < escaped.size()) {
        std::size_t next = at + 1;
        if (escaped[at] == '_')
            next = at + 2;
        else if (escaped[at] == '%')
            next = at + (escaped[at + 1] == 'u' ? 6 : 3);
        if (next > kKept)
            break;
        at = next;
    }
    return escaped.substr(0, at);
}

bool IsOwnFile(const std::string& narrowed)
{
    std::string lower = narrowed;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower == "users" || lower == "scoretable";
}

} // namespace

std::string FileName(const std::u16string& playerName)
{
    std::string escaped = Escape(playerName);
    if (escaped.size() > kLongest) {
        // The hash covers the whole escaped name, so long names with the same start still differ.
        // Escape never puts out a plain '~', which keeps cut names apart from uncut ones.
        const uint64_t h = Hash(escaped);
        std::string cut = KeptStart(escaped);
        cut.push_back('~');
        AppendHex(cut, static_cast<unsigned>(h >> 32), 8);
        AppendHex(cut, static_cast<unsigned>(h), 8);
        escaped = std::move(cut);
    }
    return escaped + kExtension;
}

std::optional<std::string> OldFileName(const std::u16string& playerName)
{
    const std::string narrowed = Korvo::WStringToString(playerName);
    // A name that stops at a NUL, or cannot be narrowed, is not the name
    // that was typed.
    if (narrowed.empty() || narrowed.size() != playerName.size())
        return std::nullopt;
    if (narrowed.find_first_of("/\\") != std::string::npos || narrowed == "." || narrowed == ".." ||
        IsOwnFile(narrowed))
        return std::nullopt;
    return narrowed + ".dat";
}

} // namespace playerfiles
