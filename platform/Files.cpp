#include "platform/Files.h"

#include <algorithm>

namespace platform {

std::string DiskPath(std::string_view name, bool /*forWrite*/)
{
    std::string p(name);
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

FILE* OpenFile(std::string_view name, const char* mode)
{
    return std::fopen(DiskPath(name, mode[0] != 'r').c_str(), mode);
}

bool WriteFileAtomic(std::string_view name, const void* data, std::size_t size)
{
    FILE* f = std::fopen(DiskPath(name, true).c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}

} // namespace platform
