/*
 * Checks that OpenNamedBlock gives one zeroed block for a name and the same address on later
 * opens, also when threads race to be first. Blocks outlast the test that opened them, so each
 * test needs names of its own.
 */
#include "platform/system/NamedBlock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

using platform::OpenNamedBlock;

TEST(NamedBlock, CreatedZeroedAndFoundAgainByName)
{
    auto* a = static_cast<unsigned char*>(OpenNamedBlock("test_block_a", 64));
    ASSERT_NE(a, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(a[i], 0) << i;
    a[5] = 42;
    EXPECT_EQ(OpenNamedBlock("test_block_a", 64), a);
    EXPECT_EQ(OpenNamedBlock("test_block_a", 8), a); // a smaller view of the same block
    // Asking for 1 byte does not shrink the block, so index 5 still lies within its 64 bytes.
    EXPECT_EQ(static_cast<unsigned char*>(OpenNamedBlock("test_block_a", 1))[5], 42);
    EXPECT_NE(OpenNamedBlock("test_block_b", 64), a);
    EXPECT_EQ(OpenNamedBlock("test_block_a", 65), nullptr); // cannot grow
}

TEST(NamedBlock, HoldsAWholePointer)
{
    int target = 0;
    void** slot = static_cast<void**>(OpenNamedBlock("test_block_ptr", sizeof(void*)));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(*slot, nullptr);
    *slot = &target;
    void** again = static_cast<void**>(OpenNamedBlock("test_block_ptr", sizeof(void*)));
    EXPECT_EQ(*again, &target);
}

TEST(NamedBlock, ConcurrentOpensAgree)
{
    std::vector<void*> seen(8);
    std::vector<std::thread> threads;
    // Each thread writes its own element of a vector sized beforehand, so no lock is needed; the
    // joins come before the reads.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = OpenNamedBlock("test_block_race", 16); });
    for (auto& t : threads)
        t.join();
    for (void* p : seen)
        EXPECT_EQ(p, seen[0]);
    EXPECT_NE(seen[0], nullptr);
}
