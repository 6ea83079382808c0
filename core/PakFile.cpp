// Provisional disk-only implementation of the pack-aware file functions.
#include "core/PakFile.h"

#include "platform/Files.h"

#include <cstdio>

struct PakFileHandle {
    FILE* mFile = nullptr;
};

PakFileHandle* PakFOpen(const char* name, const char* mode)
{
    FILE* f = platform::OpenFile(name, mode);
    if (!f)
        return nullptr;
    return new PakFileHandle{f};
}

int PakFClose(PakFileHandle* h)
{
    int r = std::fclose(h->mFile);
    delete h;
    return r;
}

int PakFSeek(PakFileHandle* h, long offset, int origin) { return std::fseek(h->mFile, offset, origin); }
long PakFTell(PakFileHandle* h) { return std::ftell(h->mFile); }
std::size_t PakFRead(void* d, std::size_t s, std::size_t n, PakFileHandle* h) { return std::fread(d, s, n, h->mFile); }
int PakFGetC(PakFileHandle* h) { return std::fgetc(h->mFile); }
int PakUnGetC(PakFileHandle* h, int c) { return std::ungetc(c, h->mFile); }
int PakFEof(PakFileHandle* h) { return std::feof(h->mFile); }
