#include "platform/files/BesideProgram.h"

#include <cstdlib>
#include <unistd.h>

namespace platform {

std::string FolderForFilesBesideProgram(const std::string& fallback)
{
    // Making a file is the one sure test: the permission bits say nothing for
    // a privileged user, nor for a working folder that was removed.
    char probe[] = ".korvo-write-probe-XXXXXX";
    int fd = mkstemp(probe);
    if (fd >= 0) {
        close(fd);
        unlink(probe);
        return std::string();
    }
    return fallback;
}

} // namespace platform
