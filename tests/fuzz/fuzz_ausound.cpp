// Reads the input as a Sun AU sound file of the framework's sound manager:
// µ-law samples are expanded to twice their size, linear ones copied.
#include "tests/fuzz/FuzzSoundFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    return ReadSoundInput(data, size, "input.au", [](const std::string& path, Korvo::SoundTarget& target) {
        Korvo::ReadAuSound(path, target);
    });
}
