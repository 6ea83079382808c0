// Decodes the input as a PNG file: it is written to a temporary file named
// with the type's extension and read back through the image loader, with no
// alpha companion lookup. Any input must give a picture or null, never a crash
// or a leak. Before writing, every whole chunk gets its right checksum:
// otherwise nearly every mutation is stopped by the checksum test, and the
// decoder behind it is never reached.
#include "tests/fuzz/FuzzImageFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

uint32_t Crc32(const uint8_t* data, std::size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Walks the chunks after the 8-byte signature and rewrites each checksum.
void FixChecksums(std::vector<uint8_t>& png)
{
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        uint32_t length = uint32_t(png[pos]) << 24 | uint32_t(png[pos + 1]) << 16 | uint32_t(png[pos + 2]) << 8 |
                          png[pos + 3];
        if (length > png.size() - pos - 12)
            break;
        uint32_t crc = Crc32(png.data() + pos + 4, length + 4);
        std::size_t at = pos + 8 + length;
        for (int i = 0; i < 4; ++i)
            png[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
        pos = at + 4;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    FixChecksums(bytes);
    return DecodeImageInput(bytes.data(), bytes.size(), ".png");
}
