/*
 * Maps a regular file into memory and owns that one view. Pointer and size change together: both
 * are set after a successful mmap, otherwise they are null and 0. Open, move assignment and the
 * destructor drop the old view through Release, which does nothing on an empty object.
 */
#include "platform/files/MemoryMap.h"

#include "platform/files/FileReads.h"
#include "platform/files/Files.h"

#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

MemoryMap::~MemoryMap()
{
    Release();
}

// The source is emptied so that its destructor doesn't unmap the view taken over here.
MemoryMap::MemoryMap(MemoryMap&& other) noexcept
    : mData(std::exchange(other.mData, nullptr)), mSize(std::exchange(other.mSize, 0))
{
}

MemoryMap& MemoryMap::operator=(MemoryMap&& other) noexcept
{
    if (this != &other) {
        Release();
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
    }
    return *this;
}

void MemoryMap::Release()
{
    if (mData)
        munmap(const_cast<uint8_t*>(mData), mSize);
    mData = nullptr;
    mSize = 0;
}

bool MemoryMap::Open(std::string_view name)
{
    // Pointers from an earlier Data() become invalid here, even if this Open fails.
    Release();
    CountFileOpenedForReading(name);
    std::string path = DiskPath(name);
    if (path.empty())
        return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
        ::close(fd);
        return false;
    }
    std::size_t size = static_cast<std::size_t>(st.st_size);
    void* p = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    // The view keeps the file alive; the descriptor is no longer needed.
    ::close(fd);
    // MAP_FAILED is not null, so storing it would make IsOpen report true.
    if (p == MAP_FAILED)
        return false;
    mData = static_cast<const uint8_t*>(p);
    mSize = size;
    return true;
}

} // namespace platform
