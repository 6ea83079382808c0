// The pack-aware file functions through which every data file is opened.
// They read from the mounted pack files first and from disk otherwise: each
// forwards to the published pack interface, and before it exists (while
// static objects are being made) works on disk through the C library.
#pragma once

#include <cstddef>

struct PakFileHandle;

PakFileHandle* PakFOpen(const char* name, const char* mode);
int PakFClose(PakFileHandle* handle);
int PakFSeek(PakFileHandle* handle, long offset, int origin);
long PakFTell(PakFileHandle* handle);
std::size_t PakFRead(void* dest, std::size_t elemSize, std::size_t count, PakFileHandle* handle);
int PakFGetC(PakFileHandle* handle);
int PakUnGetC(PakFileHandle* handle, int c);
int PakFEof(PakFileHandle* handle);
