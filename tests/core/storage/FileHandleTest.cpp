#include "platform/files/FileHandle.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace platform;
using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(FileHandle, ReadWriteSeekSize)
{
    testsupport::TempDir dir;
    FileHandle* w = FileOpenWrite(dir / "f.bin");
    ASSERT_NE(w, nullptr);
    uint32_t done = 0;
    EXPECT_TRUE(FileWrite(w, "0123456789", 10, &done));
    EXPECT_EQ(done, 10u);
    EXPECT_EQ(FileSize(w), 10u);
    EXPECT_TRUE(FileClose(w));

    // Two readers at once: sharing for reading.
    FileHandle* r = FileOpenRead(dir.Path() + "\\f.bin");
    FileHandle* r2 = FileOpenRead(dir / "f.bin");
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r2, nullptr);
    EXPECT_EQ(FileSeek(r, -3, kFileEnd), 7u);
    char buf[16];
    EXPECT_TRUE(FileRead(r, buf, 16, &done));
    EXPECT_EQ(std::string(buf, done), "789"); // a short count at the end
    EXPECT_EQ(FileSeek(r, 2, kFileBegin), 2u);
    EXPECT_EQ(FileSeek(r, 1, kFileCurrent), 3u);
    EXPECT_EQ(FileSeek(r, -10, kFileCurrent), kFileSeekFailed);
    EXPECT_TRUE(FileRead(r2, buf, 2, &done));
    EXPECT_EQ(std::string(buf, done), "01");
    FileClose(r);
    FileClose(r2);

    // Opening for writing truncates.
    w = FileOpenWrite(dir / "f.bin");
    FileClose(w);
    EXPECT_EQ(ReadFile(dir / "f.bin"), "");
    EXPECT_EQ(FileOpenWrite(dir / "none/f.bin"), nullptr); // folders are not made here
    EXPECT_FALSE(fs::exists(dir / "none"));
    EXPECT_EQ(FileOpenRead(dir / "none.bin"), nullptr);
    EXPECT_EQ(FileOpenRead(dir.Path()), nullptr); // a folder is not a file
}

TEST(FileHandle, ReadOnlyAttribute)
{
    testsupport::TempDir dir;
    std::string f = dir / "ro.txt";
    WriteFile(f, "keep");
    EXPECT_EQ(GetAttributes(f), kFileAttrNormal);
    EXPECT_TRUE(SetAttributes(f, kFileAttrReadOnly));
    EXPECT_EQ(GetAttributes(f), kFileAttrReadOnly);
    EXPECT_EQ(fs::status(f).permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_EQ(FileOpenWrite(f), nullptr); // even for a privileged user
    EXPECT_EQ(ReadFile(f), "keep");
    EXPECT_TRUE(SetAttributes(f, kFileAttrNormal));
    EXPECT_EQ(GetAttributes(f), kFileAttrNormal);
    FileHandle* w = FileOpenWrite(f);
    EXPECT_NE(w, nullptr);
    FileClose(w);

    EXPECT_EQ(GetAttributes(dir.Path()) & kFileAttrDirectory, kFileAttrDirectory);
    EXPECT_EQ(GetAttributes(dir / "missing"), kFileAttrInvalid);
    EXPECT_FALSE(SetAttributes(dir / "missing", kFileAttrNormal));
}

TEST(FileHandle, AFileOpenedForWritingReplacesItsTargetOnlyAtClose)
{
    testsupport::TempDir dir;
    std::string f = dir / "save.dat";
    WriteFile(f, "old");

    // Abandoned, as by a kill: the target stays whole.
    FileHandle* w = FileOpenWrite(f);
    ASSERT_NE(w, nullptr);
    uint32_t done = 0;
    EXPECT_TRUE(FileWrite(w, "half of the new", 15, &done));
    EXPECT_EQ(ReadFile(f), "old");
    EXPECT_TRUE(FileClose(w));
    EXPECT_EQ(ReadFile(f), "half of the new");

    // A write that fails (as on a full disk) is never published.
    w = FileOpenWrite(f);
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(FileWrite(w, "torn", 4, &done));
    EXPECT_FALSE(FileWrite(w, nullptr, 8, &done));
    EXPECT_FALSE(FileClose(w));
    EXPECT_EQ(ReadFile(f), "half of the new");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator{}), 1); // nothing left beside

    // A read-only target is refused and stays read-only and whole.
    EXPECT_TRUE(SetAttributes(f, kFileAttrReadOnly));
    EXPECT_EQ(FileOpenWrite(f), nullptr);
    EXPECT_EQ(GetAttributes(f), kFileAttrReadOnly);
    EXPECT_EQ(ReadFile(f), "half of the new");

    // Nor does its mode change through a link to it.
    fs::create_symlink(f, dir / "link.dat");
    EXPECT_FALSE(SetAttributes(dir / "link.dat", kFileAttrNormal));
    EXPECT_EQ(GetAttributes(f), kFileAttrReadOnly);
}

TEST(FileHandle, FoldersAndDeletion)
{
    testsupport::TempDir dir;
    EXPECT_TRUE(MakeFolder(dir / "a"));
    EXPECT_FALSE(MakeFolder(dir / "a"));      // exists
    EXPECT_FALSE(MakeFolder(dir / "x/y"));    // parent missing
    WriteFile(dir / "a/f.txt", "x");
    EXPECT_FALSE(RemoveFolder(dir / "a"));    // not empty
    EXPECT_FALSE(RemoveFile(dir / "a"));      // a folder is not a file
    EXPECT_TRUE(RemoveFile(dir.Path() + "\\a\\f.txt"));
    EXPECT_FALSE(RemoveFile(dir / "a/f.txt"));
    EXPECT_TRUE(RemoveFolder(dir / "a"));
    EXPECT_FALSE(fs::exists(dir / "a"));
}
