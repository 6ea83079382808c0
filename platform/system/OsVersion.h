// The operating-system version the game's code asks for. We answer as an NT
// system of major version 6, the family the game's choices were made for.
#pragma once

#include <cstdint>

namespace platform {

constexpr uint32_t kPlatformWin32s = 0;
constexpr uint32_t kPlatformWin32Windows = 1; // the 95/98/Me family
constexpr uint32_t kPlatformWin32NT = 2;

struct OsVersionInfo {
    uint32_t majorVersion = 0;
    uint32_t minorVersion = 0;
    uint32_t buildNumber = 0;
    uint32_t platformId = 0;
};

// Fills the record; extended asks for the larger record (the answer is the
// same here). False when the version cannot be told.
bool GetOsVersion(OsVersionInfo& out, bool extended);

} // namespace platform
