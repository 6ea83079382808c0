// The ELF symbol reader on arbitrary bytes: never reads outside them, keeps
// to its limit, and every function it gives has a name and lies in address order.
#include "platform/crash/CrashCapture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::vector<platform::ElfFunction> functions = platform::ReadElfFunctions(data, size);
    if (functions.size() > platform::kMaxElfFunctions || functions.size() > size / 24)
        std::abort();
    for (std::size_t i = 0; i < functions.size(); ++i) {
        if (functions[i].name.empty() || functions[i].name.size() > size)
            std::abort();
        if (i > 0 && functions[i].address < functions[i - 1].address)
            std::abort();
    }
    return 0;
}
