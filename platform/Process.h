// Facts about the running process.
#pragma once

#include <string>

namespace platform {

// The operating system's id of this process.
int CurrentProcessId();

// The current folder, without a trailing separator (except for the root);
// empty when it cannot be read.
std::string CurrentFolder();

} // namespace platform
