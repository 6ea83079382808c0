/*
 * Checks an address by its scheme, then byte by byte, and asks the host to open it only when both
 * checks pass.
 */
#include "platform/Browser.h"

#include "platform/Host.h"

#include <cstddef>

namespace platform {

namespace {

bool HasWebScheme(const std::string& url)
{
    std::size_t colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        char c = url[i];
        scheme += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return (scheme == "http" || scheme == "https") && colon + 1 < url.size();
}

} // namespace

bool OpenURL(const std::string& url)
{
    // Other schemes (file:, javascript:, program names) could start anything.
    if (!HasWebScheme(url))
        return false;
    for (char c : url) {
        // Where char is signed, UTF-8 bytes from 0x80 up would otherwise be negative and refused
        // as blanks.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F)
            return false;
    }
    Host* host = CurrentHost();
    return host != nullptr && host->OpenUrl(url);
}

} // namespace platform
