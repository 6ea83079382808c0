// Decodes the input as a JPEG-2000 file (a bare code stream or a JP2 file,
// told apart by the kit from the bytes): it is written to a temporary file
// named with the type's extension and read back through the image loader,
// with no alpha companion lookup. Any input must give a picture or null,
// never a crash or a leak. Inputs whose main header claims a big picture are
// skipped: decoding millions of pixels of nothing teaches the fuzzer little
// and would take most of its time (the size limits themselves are tested by
// the unit tests).
#include "tests/fuzz/FuzzImageFile.h"

#include "graphics/ImageLib.h"

#include <cstddef>
#include <cstdint>

namespace {

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// True when some start of a code stream followed by its SIZ segment declares
// more than 512 x 512 pixels.
bool ClaimsBigPicture(const uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i + 24 <= size; ++i) {
        if (data[i] != 0xFF || data[i + 1] != 0x4F || data[i + 2] != 0xFF || data[i + 3] != 0x51)
            continue;
        uint32_t x1 = Get32(data + i + 8), y1 = Get32(data + i + 12);
        uint32_t x0 = Get32(data + i + 16), y0 = Get32(data + i + 20);
        if (x1 > x0 && y1 > y0 && uint64_t(x1 - x0) * (y1 - y0) > (uint64_t(1) << 18))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Korvo::LoadJ2KCodecLibrary();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (ClaimsBigPicture(data, size))
        return 0;
    return DecodeImageInput(data, size, ".j2k");
}
