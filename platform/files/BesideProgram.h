// Where the files the program writes beside itself go: the crash report, the
// screensaver's error log and the numbered demos.
#pragma once

#include <string>

namespace platform {

// The working folder, which the entry point makes the program's own folder,
// when this process may write there: "" then, so names stay relative to it.
// Otherwise the fallback the caller gives (the application-data folder), as
// it is; the caller makes it when it writes there.
std::string FolderForFilesBesideProgram(const std::string& fallback);

} // namespace platform
