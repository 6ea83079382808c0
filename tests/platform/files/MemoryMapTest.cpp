/*
 * Maps a file, compares every byte with what was written, moves the mapping to another object, and
 * checks which things cannot be mapped.
 */
#include "platform/files/MemoryMap.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using platform::MemoryMap;

TEST(MemoryMap, MapsTheWholeFileByResolvedName)
{
    testsupport::TempDir dir;
    // Longer than two 4096-byte pages and not a whole number of them, so the size must come from
    // the file, not from the pages mapped.
    std::string bytes(10000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    testsupport::WriteFile(dir / "Main.Pak", bytes);

    MemoryMap map;
    ASSERT_TRUE(map.Open(dir.Path() + "\\MAIN.PAK"));
    ASSERT_EQ(map.Size(), bytes.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(map.Data()), map.Size()), bytes);

    MemoryMap moved = std::move(map);
    // The move hands the mapping over, and the source must no longer count as open.
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(moved.Data()[9999], static_cast<uint8_t>(9999 * 7));
}

TEST(MemoryMap, EmptyMissingAndFoldersCannotBeMapped)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "empty.pak", "");
    testsupport::WriteFile(dir / "sub/x", "x");
    MemoryMap map;
    // One object is reused on purpose: a failed Open must leave it closed and ready for another
    // try.
    EXPECT_FALSE(map.Open(dir / "empty.pak"));
    EXPECT_FALSE(map.Open(dir / "missing.pak"));
    EXPECT_FALSE(map.Open(dir / "sub"));
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(map.Size(), 0u);
}
