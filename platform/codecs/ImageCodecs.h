// PNG and JPEG through the system's libpng and libjpeg. The image loader above
// keeps its own file access and picture type: it hands in a reader and a
// callback that makes the picture once the size is known, and gets nothing
// back but success or failure.
//
// Pixels are 32-bit words 0xAARRGGBB, row after row, no padding. Messages of
// the libraries about damaged files go to the debugger output only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

struct ImageSource {
    // Reads up to `size` bytes into `data`; the count read, 0 at the end.
    std::size_t (*read)(void* context, void* data, std::size_t size) = nullptr;
    void* context = nullptr;
};

struct ImageTarget {
    // The pixels of a picture of that size, every one 0, or null to refuse
    // the size. Must not throw: the libraries return through long jumps.
    uint32_t* (*make)(void* context, int64_t width, int64_t height) = nullptr;
    void* context = nullptr;
};

// Decode a whole file. False for a damaged or refused file; the picture may
// have been made by then and is the caller's to free.
bool DecodePng(const ImageSource& source, const ImageTarget& target);
// A JPEG declaring more than `maxPixels` is refused before the library sizes
// its own buffers by it.
bool DecodeJpeg(const ImageSource& source, const ImageTarget& target, int64_t maxPixels);

// Write 8-bit RGBA (PNG) or RGB at quality 80 (JPEG) to an open file, which
// stays open. False when anything failed.
bool EncodePng(std::FILE* file, const uint32_t* pixels, int width, int height);
bool EncodeJpeg(std::FILE* file, const uint32_t* pixels, int width, int height);

} // namespace platform
