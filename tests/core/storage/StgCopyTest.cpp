/*
 * Copies trees of files between memory storages and folder storages and checks what arrives, what
 * is left out and what an error leaves behind. Sources are mostly filled through Put, and results
 * are read straight from the disk where possible, so that a fault in the storage's own reading
 * cannot hide one in the copy. CopyTo overwrites and can skip a name, CopyNoOverwrite throws at
 * the first name already taken, and CopyFileTo handles one file. Memory sub-storages are released
 * one by one after their parent.
 */
#include "core/storage/FileStg.h"
#include "core/storage/MemStg.h"

#include "StgTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace stgtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// Gives each test an empty memory storage and an empty folder storage "dest" inside a temporary
// current folder.
class StgCopyTest : public ::testing::Test {
protected:
    StgCopyTest() : mCd(mDir.Path()) {}

    void SetUp() override
    {
        mMem = OpenStorage(nullptr, false);
        mDest = OpenStorage("dest", false);
    }

    void TearDown() override
    {
        // The list of children must be taken before Release, since the parent may not be asked
        // afterwards.
        std::vector<Stg_t*> subs = mMem->GetSubStorages();
        mMem->Release();
        for (Stg_t* s : subs)
            ReleaseAll(s);
        mDest->Release();
    }

    // Same order at each level: list, release, then descend. For sub/deeper, sub goes first and
    // deeper after it.
    static void ReleaseAll(Stg_t* s)
    {
        std::vector<Stg_t*> subs = s->GetSubStorages();
        s->Release();
        for (Stg_t* sub : subs)
            ReleaseAll(sub);
    }

    std::string Disk(const std::string& rel) const { return mDir / ("dest/" + rel); }

    testsupport::TempDir mDir;
    testsupport::ScopedChdir mCd;
    Stg_t* mMem = nullptr;
    Stg_t* mDest = nullptr;
};

} // namespace

TEST_F(StgCopyTest, CopyToOverwritesAndSkipsANameAtAnyDepth)
{
    Put(mMem, "a.txt", "new a");
    Put(mMem, "sub/b.txt", "b");
    Put(mMem, "Cache/c.txt", "c");
    Put(mMem, "sub/CACHE/d.txt", "d");
    Put(mMem, "sub/deeper/e.txt", "e");
    WriteFile(Disk("a.txt"), "old a");

    // The skip name matches without regard to case, both at the top (Cache) and one level down
    // (sub/CACHE).
    mMem->CopyTo(mDest, "CaChE");
    EXPECT_EQ(ReadFile(Disk("a.txt")), "new a");
    EXPECT_EQ(ReadFile(Disk("sub/b.txt")), "b");
    EXPECT_EQ(ReadFile(Disk("sub/deeper/e.txt")), "e");
    EXPECT_FALSE(fs::exists(Disk("cache")));
    EXPECT_FALSE(fs::exists(Disk("sub/cache")));

    // Without a skip name everything goes; an empty one skips nothing.
    mMem->CopyTo(mDest, "");
    EXPECT_EQ(ReadFile(Disk("sub/cache/d.txt")), "d");
    EXPECT_EQ(ReadFile(Disk("cache/c.txt")), "c");
}

TEST_F(StgCopyTest, FolderToMemoryAndBack)
{
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty.
    Put(mDest, "x/y/z.bin", std::string("\0\1\2", 3));
    Put(mDest, "top.txt", "top");
    mDest->CopyTo(mMem, nullptr);
    EXPECT_EQ(Get(mMem, "x/y/z.bin"), std::string("\0\1\2", 3));
    EXPECT_EQ(Get(mMem, "top.txt"), "top");

    Stg_t* other = OpenStorage("other", false);
    mMem->CopyTo(other, nullptr);
    EXPECT_EQ(ReadFile(mDir / "other/x/y/z.bin"), std::string("\0\1\2", 3));
    other->Release();

    // Copying a storage onto itself, under any spelling, does nothing.
    FileStg_t twin(nullptr, "DEST", false);
    mDest->CopyTo(&twin, nullptr);
    mDest->CopyNoOverwrite(mDest);
}

TEST_F(StgCopyTest, NoOverwriteStopsAtTheFirstClash)
{
    // The files are copied in this order, so f1.txt arrives, f2.txt clashes and f3.txt is never
    // reached. The error carries the clashing name both as storage and as file.
    Put(mMem, "f1.txt", "1");
    Put(mMem, "f2.txt", "2");
    Put(mMem, "f3.txt", "3");
    WriteFile(Disk("f2.txt"), "existing");
    EXPECT_TRUE(ThrowsStg([&] { mMem->CopyNoOverwrite(mDest); },
                          {errStg_e::kFileExists, errStg_e::kModeNone, "f2.txt", "f2.txt"}));
    EXPECT_EQ(ReadFile(Disk("f1.txt")), "1");   // copied before the clash
    EXPECT_EQ(ReadFile(Disk("f2.txt")), "existing");
    EXPECT_FALSE(fs::exists(Disk("f3.txt")));

    Stg_t* mem2 = OpenStorage(nullptr, false);
    Put(mem2, "d/x.txt", "x");
    Put(mem2, "e/y.txt", "y");
    // A folder that exists is a clash even when empty. By then d has been copied whole.
    mDest->CreateDir("e");
    EXPECT_TRUE(ThrowsStg([&] { mem2->CopyNoOverwrite(mDest); },
                          {errStg_e::kStorageExists, errStg_e::kModeNone, "e", "e"}));
    EXPECT_EQ(ReadFile(Disk("d/x.txt")), "x");
    // d and e have no children of their own, so one level of releasing is enough here.
    std::vector<Stg_t*> subs = mem2->GetSubStorages();
    mem2->Release();
    for (Stg_t* s : subs)
        s->Release();
}

// Differs from writing to a path through a packed storage, where the sub-storage inherits the
// flag: the sub-storages CopyTo creates are plain.
TEST_F(StgCopyTest, PackedDestinationPacksOnlyTheTopLevel)
{
    Stg_t* packed = OpenStorage("packed", true);
    Put(mMem, "top.wav", "top");
    Put(mMem, "sub/low.wav", "low");
    mMem->CopyTo(packed, nullptr);
    std::string top = ReadFile(mDir / "packed/top.wav");
    ASSERT_GE(top.size(), 8u);
    // The lowest byte of the little-endian size; "top" has 3 characters.
    EXPECT_EQ(top[0], 3); // unpacked size in the header
    EXPECT_EQ(ReadFile(mDir / "packed/sub/low.wav"), "low"); // created with packed clear
    EXPECT_FALSE(packed->OpenStoragePath("sub", false)->IsPacked());
    EXPECT_EQ(Get(packed, "top.wav"), "top");
    packed->Release();
}

TEST_F(StgCopyTest, FailedCopyLeavesNoFileOpen)
{
    Put(mMem, "src.txt", "s");
    // The destination cannot be opened: the source must not stay open.
    EXPECT_TRUE(ThrowsStg([&] { mMem->CopyFileTo(mDest, "", "src.txt"); },
                          {errStg_e::kInvalidArgument, errStg_e::kModeOpenFileWrite, "dest", ""}));
    FileDescr_t* f = mMem->OpenFile("src.txt", 0); // would throw "Open file error" if left open
    f->Close();

    // The destination opened, then the copy fails: both are closed.
    Stg_t* mem2 = OpenStorage(nullptr, false);
    // Still open for writing, so opening it again as the copy's source is refused; the error names
    // this source file.
    FileDescr_t* busy = mem2->OpenFile("busy.txt", 1);
    EXPECT_TRUE(ThrowsStg([&] { mem2->CopyFileTo(mMem, "dst.txt", "busy.txt"); },
                          {errStg_e::kOpenFile, errStg_e::kModeNone, "Mem", "busy.txt"}));
    busy->Close();
    mem2->Release();
}
