// Decodes the input as a GIF file: it is written to a temporary file named
// with the type's extension and read back through the image loader, with no
// alpha companion lookup. Any input must give a picture or null, never a crash
// or a leak.
#include "tests/fuzz/FuzzImageFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    return DecodeImageInput(data, size, ".gif");
}
