/*
 * Fills in fixed values without asking the system, so the call cannot fail.
 */
#include "platform/system/OsVersion.h"

namespace platform {

bool GetOsVersion(OsVersionInfo& out, bool /*extended*/)
{
    out.majorVersion = 6;
    out.minorVersion = 0;
    out.buildNumber = 6000;
    out.platformId = kPlatformWin32NT;
    return true;
}

} // namespace platform
