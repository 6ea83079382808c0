// Decodes the input as a JPEG file: it is written to a temporary file named
// with the type's extension and read back through the image loader, with no
// alpha companion lookup. Any input must give a picture or null, never a crash
// or a leak. Inputs whose frame header claims a big picture are skipped:
// decoding millions of pixels of noise teaches the fuzzer nothing and would
// take most of its time (the size limit itself is tested by the unit tests).
#include "tests/fuzz/FuzzImageFile.h"

#include <cstddef>
#include <cstdint>

namespace {

// True when some start-of-frame marker declares more than 512 x 512 pixels.
bool ClaimsBigPicture(const uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i + 9 <= size; ++i) {
        if (data[i] != 0xFF || data[i + 1] < 0xC0 || data[i + 1] > 0xCF || data[i + 1] == 0xC4 ||
            data[i + 1] == 0xC8 || data[i + 1] == 0xCC)
            continue;
        uint32_t height = uint32_t(data[i + 5]) << 8 | data[i + 6];
        uint32_t width = uint32_t(data[i + 7]) << 8 | data[i + 8];
        if (uint64_t(width) * height > (uint64_t(1) << 18))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (ClaimsBigPicture(data, size))
        return 0;
    return DecodeImageInput(data, size, ".jpg");
}
