// Reads the input as a sound file of the framework's sound manager: a plain
// WAV file or a sound-cache file with its "dep " and "xor " chunks. The
// source a "dep " chunk names is looked up on disk; only a regular file is
// ever opened there.
#include "tests/fuzz/FuzzSoundFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    return ReadSoundInput(data, size, "input.wav", [](const std::string& path, Korvo::SoundTarget& target) {
        Korvo::ReadWavSound(path, target);
    });
}
