/*
 * Gives callers one set of file calls that either go to the pack interface or run on the C
 * library. Each call asks for the interface anew, so a handle made here on disk can later be
 * passed to it. PakFOpen creates the handle and PakFClose ends its life; on the disk path, a null
 * handle gives a failure or end value.
 */
#include "core/PakFile.h"

#include "core/PakInterface.h"
#include "platform/files/Files.h"

#include <cstdio>

// Without a published instance only disk handles exist, so every handle here
// carries a FILE.

PakFileHandle* PakFOpen(const char* name, const char* mode)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FOpen(name, mode);
    if (!name || !mode)
        return nullptr;
    FILE* f = platform::OpenFile(name, mode);
    if (!f)
        return nullptr;
    return new PakFileHandle{nullptr, 0, f};
}

int PakFClose(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FClose(handle);
    if (!handle)
        return EOF;
    // The stream is closed first, since its pointer lives in the handle being deleted.
    int result = handle->mFile ? std::fclose(handle->mFile) : 0;
    delete handle;
    return result;
}

int PakFSeek(PakFileHandle* handle, long offset, int origin)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FSeek(handle, offset, origin);
    return handle && handle->mFile ? std::fseek(handle->mFile, offset, origin) : -1;
}

long PakFTell(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FTell(handle);
    return handle && handle->mFile ? std::ftell(handle->mFile) : -1;
}

std::size_t PakFRead(void* dest, std::size_t elemSize, std::size_t count, PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FRead(dest, elemSize, count, handle);
    return handle && handle->mFile && dest ? std::fread(dest, elemSize, count, handle->mFile) : 0;
}

int PakFGetC(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FGetC(handle);
    return handle && handle->mFile ? std::fgetc(handle->mFile) : EOF;
}

int PakUnGetC(PakFileHandle* handle, int c)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->UnGetC(c, handle);
    // ungetc and the interface take the character first, the reverse of this function's own order.
    return handle && handle->mFile ? std::ungetc(c, handle->mFile) : EOF;
}

int PakFEof(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetPakInterface())
        return pak->FEof(handle);
    // A missing handle counts as being at the end, so a loop that reads until then stops.
    return handle && handle->mFile ? std::feof(handle->mFile) : 1;
}
