// Product versions of program files, in place of the system's version
// resources and its version library.
//
// Every program this build links carries the project's version in an ELF note
// (owner "Korvo", type 1, the version as a zero-terminated string). A reader
// finds it through the file's note segments, reading no more than the headers
// and those segments (each at most 64 KB), so any file, damaged or huge, is
// answered quickly; a file without such a note (not ELF, 32-bit or big-endian
// ELF, no stamp, a malformed stamp) has no version.
//
// "version.dll" is built from the three entry points below. Their version block
// is ours: a 32-bit little-endian total length, then zero-terminated key and
// value strings in pairs. The stamp answers the key
// "\StringFileInfo\040904B0\ProductVersion" (US English, Unicode code page).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/system/Modules.h"

namespace platform {

// The version this build stamps into its programs ("1.0.0").
const char* BuildProductVersion();

// The stamped version of the file (a name as the game writes it, resolved
// like every disk name); "" when it has none or cannot be read. Only regular
// files are read.
std::string ReadProductVersionStamp(const std::string& path);
// The same reading of a file's bytes held in memory.
std::string ProductVersionStampOfBytes(const uint8_t* data, std::size_t size);

// The product version of the stamp as a string-table key of the block.
inline constexpr const char* kProductVersionKey = "\\StringFileInfo\\040904B0\\ProductVersion";

// The entry points as callers cast them back.
// Bytes needed for the file's version block; 0 when the file has none.
// *handle is set to 0.
using GetFileVersionInfoSizeFn = uint32_t (*)(const char* path, uint32_t* handle);
// Fills data with the block; 0 (failure) when the file has none now or the
// block needs more than length bytes.
using GetFileVersionInfoFn = int (*)(const char* path, uint32_t handle, uint32_t length, void* data);
// Finds a key of the block (ASCII case ignored): *value points at the
// zero-terminated value inside the block and *length counts its characters
// with the terminator. 0 when the key is absent or the block is malformed.
using VerQueryValueFn = int (*)(const void* block, const char* key, const void** value, uint32_t* length);

uint32_t GetFileVersionInfoSize(const char* path, uint32_t* handle);
int GetFileVersionInfo(const char* path, uint32_t handle, uint32_t length, void* data);
int VerQueryValue(const void* block, const char* key, const void** value, uint32_t* length);

// "GetFileVersionInfoSizeA", "GetFileVersionInfoA" and "VerQueryValueA".
std::vector<ModuleExport> VersionLibraryExports();

// A version block holding these keys and values, in the layout above; for the
// entry points and for tests that build blocks of their own.
std::vector<uint8_t> MakeVersionBlock(const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace platform
