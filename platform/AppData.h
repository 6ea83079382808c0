// The per-user folder where the game keeps the files it saves.
#pragma once

#include <string>

namespace platform {

// $XDG_DATA_HOME when it is set to an absolute path, else $HOME/.local/share,
// without a trailing separator. The folder is not created here: the first save
// makes the folders it needs. Empty when no home folder is known.
std::string AppDataFolder();

} // namespace platform
