// The JPEG-2000 decoding kit "j2k-codec.dll", built in over OpenJPEG: the
// shapes of the entry points its callers look up by name (platform/system/Modules.h)
// and cast back to. Handles are opaque. Every call that returns int gives 0 on
// success and an error code otherwise; J2K_getLastError gives the code of the
// last failure on the calling thread and J2K_getErrorStr its text.
//
//   J2K_getVersion()                          kit version, 0x00MMmmpp
//   J2K_OpenCustom(user, callbacks)           handle over the caller's stream
//   J2K_OpenFile(path)                        handle over a file on disk
//   J2K_Close(handle)
//   J2K_GetInfo(handle, &w, &h, &components)
//   J2K_GetResolutionDimensions(handle, level, &w, &h)   level 0 only
//   J2K_Decode(handle, buffer, size, options, pitch)
//       options "bpp=4,rl=0": 4 bytes per pixel, full resolution. Each pixel
//       is one 32-bit word 0xAARRGGBB in native byte order (alpha 0xFF unless
//       the file has an alpha channel; grey repeats into red, green and blue),
//       rows `pitch` bytes apart; size must hold every row.
//   J2K_getLastError()
//   J2K_getErrorStr(code)                     never null
//
// Opening refuses a stream whose main header declares more than
// kJ2KMaxPixels pixels, more than kJ2KMaxTiles tiles or more than 4
// components, before OpenJPEG reads the header: OpenJPEG sets up every tile
// while reading it, so a hundred-byte stream declaring tens of thousands of
// tiles would cost seconds and hundreds of megabytes.
#pragma once

#include "platform/system/Modules.h"

#include <cstdint>
#include <vector>

namespace platform {

// The caller's stream, in this order. seek moves to an absolute offset
// (0 on success); read fills up to size bytes and returns the count; close is
// called once by J2K_Close.
struct J2KStreamCallbacks {
    int (*seek)(long offset, void* user);
    int (*read)(void* dest, int size, void* user);
    void (*close)(void* user);
};

using J2KGetVersionFn = int (*)();
using J2KOpenCustomFn = void* (*)(void* user, const J2KStreamCallbacks* callbacks);
using J2KOpenFileFn = void* (*)(const char* path);
using J2KCloseFn = void (*)(void* handle);
using J2KGetInfoFn = int (*)(void* handle, int* width, int* height, int* components);
using J2KGetResolutionDimensionsFn = int (*)(void* handle, int level, int* width, int* height);
using J2KDecodeFn = int (*)(void* handle, void* buffer, int size, const char* options, int pitch);
using J2KGetLastErrorFn = int (*)();
using J2KGetErrorStrFn = const char* (*)(int code);

// The kit's version as J2K_getVersion reports it.
constexpr int kJ2KCodecVersion = 0x120100;

// The most pixels and tiles a stream may declare (the pixel limit is the one
// every image decoder of the game keeps).
constexpr int64_t kJ2KMaxPixels = int64_t(1) << 25;
constexpr int64_t kJ2KMaxTiles = 1024;

// The kit's entry points, for the module table.
std::vector<ModuleExport> J2KCodecExports();

// For tests: encodes width x height pixels (0xAARRGGBB words, rows top first)
// losslessly with OpenJPEG, keeping `components` channels: 1 (the blue byte as
// grey), 3 (red, green, blue) or 4 (and alpha). A JP2 file when jp2 is set,
// else a bare code stream. Empty when encoding fails.
std::vector<uint8_t> EncodeJPEG2000(const uint32_t* pixels, int width, int height, int components, bool jp2);

} // namespace platform
