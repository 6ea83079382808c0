// The per-user folder where the game keeps the files it saves.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share,
// without a trailing separator. The folder is not created here: the first save
// makes the folders it needs. Empty when no home folder is known.
std::string AppDataFolder();

// A per-user base folder as the XDG rules give it: the environment variable
// when it holds an absolute path, else the home folder followed by
// homeRelative ("/.config"); no trailing separator; empty without a home.
std::string UserBaseFolder(const char* variable, const char* homeRelative);

// The longest path the folder lookup below writes, with its terminating zero.
constexpr int kMaxPathLength = 4096;
// The shell's folder lookup as "shell32.dll" offers it: for the common
// application-data folder (id 0x23) writes AppDataFolder() into path (at
// least kMaxPathLength bytes) and answers 0; any other id, or no folder,
// answers a failure code (non-zero) and writes an empty string.
int32_t GetSharedFolderPath(const void* window, int folderId, const void* token, uint32_t flags, char* path);

} // namespace platform
