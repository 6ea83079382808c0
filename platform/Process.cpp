/*
 * Asks the system for the process id and the current folder, doubling the path buffer from 256
 * bytes while getcwd reports ERANGE.
 */
#include "platform/Process.h"

#include <cerrno>
#include <unistd.h>
#include <vector>

namespace platform {

int CurrentProcessId()
{
    return static_cast<int>(getpid());
}

std::string CurrentFolder()
{
    std::vector<char> buf(256);
    for (;;) {
        if (getcwd(buf.data(), buf.size()))
            return std::string(buf.data());
        if (errno != ERANGE || buf.size() > (1u << 20))
            return {};
        buf.resize(buf.size() * 2);
    }
}

} // namespace platform
