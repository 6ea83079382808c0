// Windows version tests. The answers are asked of the platform once and kept
// for the rest of the run.
#pragma once

namespace Korvo {

// The platform is the Windows 95/98/Me family.
bool IsWin9x();
// The major version is above 5.
bool IsWindowsVistaOrLater();

} // namespace Korvo
