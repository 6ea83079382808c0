/*
 * Converts between the program's Latin-1 text and the host's UTF-8, and passes clipboard text
 * through the current host in both directions.
 */
#include "platform/window/Clipboard.h"

#include "platform/host/Host.h"

#include <cstdint>

namespace platform {

std::string Utf8ToLatin1(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto byte = [&](std::size_t k) { return uint8_t(utf8[k]); };
        uint8_t lead = byte(i);
        int extra = lead < 0x80 ? 0
                    : (lead & 0xE0) == 0xC0 ? 1
                    : (lead & 0xF0) == 0xE0 ? 2
                    : (lead & 0xF8) == 0xF0 ? 3
                                            : -1;
        if (extra < 0) {
            out += '?';
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. C3 A9 gives 3, then (3 << 6) | 0x29 = 0xE9, a single Latin-1 byte.
        uint32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
        bool valid = true;
        for (int k = 1; k <= extra; ++k) {
            if (i + std::size_t(k) >= utf8.size() || (byte(i + k) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (byte(i + k) & 0x3F);
        }
        // Only the lead byte is given up, so the byte that broke the sequence is read afresh: C3
        // 41 becomes "?A".
        if (!valid) {
            out += '?';
            ++i;
            continue;
        }
        i += std::size_t(extra) + 1;
        if (code <= 0xFF)
            out += char(code);
        else if (code > 0xFFFF)
            out += "??"; // two UTF-16 units
        else
            out += '?';
    }
    return out;
}

std::string Latin1ToUtf8(std::string_view latin1)
{
    std::string out;
    out.reserve(latin1.size() * 2);
    for (char c : latin1) {
        const uint8_t b = uint8_t(c);
        if (b < 0x80) {
            out += c;
        } else {
            // Two bytes suffice up to 0xFF: 0xE9 becomes C3 A9.
            out += char(0xC0 | (b >> 6));
            out += char(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string ClipboardUtf8(std::string_view latin1)
{
    // Cut before the conversion, so the host never gets text past the first zero byte.
    const std::size_t zero = latin1.find('\0');
    if (zero != std::string_view::npos)
        latin1 = latin1.substr(0, zero);
    return Latin1ToUtf8(latin1);
}

bool SetClipboardText(std::string_view latin1)
{
    Host* host = CurrentHost();
    return host != nullptr && host->SetClipboardTextUtf8(ClipboardUtf8(latin1));
}

std::string ClipboardText()
{
    Host* host = CurrentHost();
    return host != nullptr ? Utf8ToLatin1(host->ClipboardTextUtf8()) : std::string();
}

} // namespace platform
