// Read-only view of a whole file, for the pack files. The view is private to
// the process and is released only when the object goes away; the pack layer's
// one instance lives for the whole run, so its views are never released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class MemoryMap {
public:
    MemoryMap() = default;
    ~MemoryMap();
    MemoryMap(MemoryMap&& other) noexcept;
    MemoryMap& operator=(MemoryMap&& other) noexcept;
    MemoryMap(const MemoryMap&) = delete;
    MemoryMap& operator=(const MemoryMap&) = delete;

    // Maps the whole file named (resolved like every disk name) read-only.
    // False when it cannot be opened, is not a plain file or holds 0 bytes
    // (an empty file cannot be mapped); the object is then left empty.
    bool Open(std::string_view name);

    const uint8_t* Data() const { return mData; }
    std::size_t Size() const { return mSize; }
    bool IsOpen() const { return mData != nullptr; }

private:
    void Release();

    const uint8_t* mData = nullptr;
    std::size_t mSize = 0;
};

} // namespace platform
