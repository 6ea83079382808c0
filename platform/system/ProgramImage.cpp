/*
 * Finds the program's own mapped memory by reading the kernel's list of mappings and keeping the
 * readable ones whose path equals that of the running executable.
 */
#include "platform/system/ProgramImage.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace platform {

std::string ProgramPath()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return {};
    // readlink writes no terminating zero, so the length it returned sets the end.
    return std::string(buf, static_cast<std::size_t>(n));
}

std::vector<MemoryBlock> ProgramImageBlocks()
{
    std::vector<MemoryBlock> blocks;
    std::string exe = ProgramPath();
    if (exe.empty())
        return blocks;
    FILE* maps = std::fopen("/proc/self/maps", "r");
    if (!maps)
        return blocks;
    char line[4096 + 256];
    while (std::fgets(line, sizeof line, maps)) {
        unsigned long from = 0, to = 0;
        char perms[8] = {};
        int pathStart = 0;
        // sscanf counts neither the skipped fields nor %n, so 3 is the full count.
        if (std::sscanf(line, "%lx-%lx %7s %*s %*s %*s %n", &from, &to, perms, &pathStart) < 3 || pathStart == 0)
            continue;
        std::string path(line + pathStart);
        while (!path.empty() && (path.back() == '\n' || path.back() == ' '))
            path.pop_back();
        if (path != exe || perms[0] != 'r')
            continue;
        const char* start = reinterpret_cast<const char*>(from);
        std::size_t length = to - from;
        // A mapping 0x1000-0x2000 followed by 0x2000-0x3000 becomes one block of 0x2000 bytes.
        if (!blocks.empty() && blocks.back().start + blocks.back().length == start)
            blocks.back().length += length;
        else
            blocks.push_back({start, length});
    }
    std::fclose(maps);
    return blocks;
}

} // namespace platform
