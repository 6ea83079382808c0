/*
 * Hands out process-wide memory by name. One lock covers both the search and the insertion, so two
 * threads asking for a new name at once get the same block.
 */
#include "platform/system/NamedBlock.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <string>

namespace platform {

namespace {

struct Block {
    void* data;
    std::size_t size;
};

struct BlockTable {
    std::mutex lock;
    std::map<std::string, Block, std::less<>> blocks;
};

BlockTable& Table()
{
    // Never destroyed: blocks stay valid while static objects are torn down.
    static BlockTable* table = new BlockTable;
    return *table;
}

} // namespace

void* OpenNamedBlock(std::string_view name, std::size_t size)
{
    BlockTable& t = Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.blocks.find(name);
    // Blocks never grow: after a first request for 64 bytes, one for 32 gets the same block and
    // one for 128 gets null.
    if (it != t.blocks.end())
        return it->second.size >= size ? it->second.data : nullptr;
    void* data = ::operator new(size == 0 ? 1 : size, std::nothrow);
    if (!data)
        return nullptr;
    std::fill_n(static_cast<unsigned char*>(data), size == 0 ? 1 : size, static_cast<unsigned char>(0));
    t.blocks.emplace(std::string(name), Block{data, size});
    return data;
}

} // namespace platform
