// Opening a web address in the user's browser.
#pragma once

#include <string>

namespace platform {

// Hands the address to the current host's browser. Only "http:" and "https:"
// addresses (scheme in any case) without control characters or blanks are
// handed on; anything else, or no host, gives false at once. True means the
// system took the request, not that a browser came up.
bool OpenURL(const std::string& url);

} // namespace platform
