// The version stamp reader on arbitrary bytes: never reads outside them, and
// answers either nothing or a short printable version.
#include "platform/system/VersionInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string version = platform::ProductVersionStampOfBytes(data, size);
    if (version.size() > 64)
        std::abort();
    for (char c : version)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            std::abort();
    return 0;
}
