/*
 * Checks the storage that lives in memory, from its byte buffer up to its tree of sub-storages.
 * The MemFileBuffer cases cover growth, seeking, cutting and borrowed blocks without a storage
 * around them. The MemStgTest cases then use the same calls as for a folder storage and pin where
 * the behaviour differs: a closed file stays with its storage, DeleteTree does nothing, and
 * sub-storages survive their parent. That last rule sets the order of cleanup, since each
 * sub-storage must be released separately once its parent is gone.
 */
#include "core/storage/MemStg.h"

#include "StgTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace stgtest;

namespace {

class MemStgTest : public ::testing::Test {
protected:
    void SetUp() override { mStg = OpenStorage(nullptr, false); }

    void TearDown() override
    {
        // Sub-storages outlive a memory storage; release them as their holder.
        std::vector<Stg_t*> subs = mStg->GetSubStorages();
        // The list had to be copied first, because the storage and its own list are gone after
        // this call. The sub-storages have no parent from here on, so their Release takes effect.
        mStg->Release();
        for (Stg_t* s : subs) {
            EXPECT_EQ(s->GetParent(), nullptr);
            ReleaseAll(s);
        }
    }

    // Works from the top down: a Release on a sub-storage is ignored while it has a parent, so the
    // parent must go first. The list is copied for the same reason as in TearDown.
    static void ReleaseAll(Stg_t* s)
    {
        std::vector<Stg_t*> subs = s->GetSubStorages();
        s->Release();
        for (Stg_t* sub : subs)
            ReleaseAll(sub);
    }

    Stg_t* mStg = nullptr;
};

} // namespace

TEST(MemFileBuffer, CapacityDoublesAsTheFileGrows)
{
    MemFileBuffer_t b;
    b.Init(nullptr, 0, true);
    EXPECT_EQ(b.Capacity(), 1u);
    // Capacity doubles from 1 until the data fits: 1, 2, 4, 8 for five bytes. Three more fill the
    // 8 exactly without growth, and the ninth byte takes it to 16.
    b.Write(U8("12345"), 5, nullptr);
    EXPECT_EQ(b.Capacity(), 8u);
    EXPECT_EQ(b.Size(), 5u);
    uint32_t out = 0;
    b.Write(U8("678"), 3, &out);
    EXPECT_EQ(out, 3u);
    EXPECT_EQ(b.Capacity(), 8u);
    EXPECT_EQ(b.Size(), 8u);
    b.Write(U8("9"), 1, nullptr);
    EXPECT_EQ(b.Capacity(), 16u);
    EXPECT_EQ(Bytes(b.Data(), b.Size()), "123456789");

    MemFileBuffer_t c;
    c.Init(U8("hello"), 5, true);
    EXPECT_EQ(c.Capacity(), 8u);
    EXPECT_TRUE(c.OwnsData());
    EXPECT_EQ(Bytes(c.Data(), 5), "hello");
}

TEST(MemFileBuffer, WritingInsideCutsTheRest)
{
    MemFileBuffer_t b;
    b.Init(nullptr, 0, true);
    b.Write(U8("0123456789"), 10, nullptr);
    int pos = -1;
    b.Seek(0, 4, &pos);
    EXPECT_EQ(pos, 4);
    // The end moves to where the write stops: 4 + 2 = 6, so "6789" and the old "45" are gone. A
    // file in a folder storage keeps its tail instead.
    b.Write(U8("ab"), 2, nullptr);
    EXPECT_EQ(b.Size(), 6u);
    EXPECT_EQ(Bytes(b.Data(), b.Size()), "0123ab");
}

TEST(MemFileBuffer, SeekAndRead)
{
    MemFileBuffer_t b;
    b.Init(U8("abcdef"), 6, true);
    int pos = -1;
    b.Seek(0, 6, &pos);
    EXPECT_EQ(pos, 6); // the size itself is allowed
    b.Seek(0, 7, &pos);
    EXPECT_EQ(pos, 0); // beyond: back to the start
    // From the end: 6 - 2 = 4. The next seek gives 4 - 5 = -1, which as an unsigned number is far
    // beyond the size and so falls back to 0.
    b.Seek(2, -2, &pos);
    EXPECT_EQ(pos, 4);
    b.Seek(1, -5, &pos);
    EXPECT_EQ(pos, 0); // before the start is beyond the size, unsigned
    b.Seek(1, 3, &pos);
    b.Seek(9, 100, &pos);
    EXPECT_EQ(pos, 3); // unknown origin: stays
    uint8_t buf[8];
    uint32_t got = 0;
    // Starting at 3 of 6 bytes, a request for 8 yields the 3 that are left and moves the position
    // to 6.
    b.Read(buf, 8, &got);
    EXPECT_EQ(Bytes(buf, got), "def");
    b.Read(buf, 8, &got);
    EXPECT_EQ(got, 0u);

    b.SetOpen(false);
    // Set to a marker value, since a closed buffer must leave even the count alone. The position
    // likewise stays at 6.
    got = 77;
    b.Read(buf, 8, &got);
    EXPECT_EQ(got, 77u); // a closed buffer does nothing
    b.Seek(0, 1, &pos);
    EXPECT_EQ(b.Position(), 6u);
}

TEST(MemFileBuffer, BorrowedBlockIsNeverWrittenOrFreed)
{
    uint8_t block[4] = {'w', 'x', 'y', 'z'};
    FileDescr_t* f = NewMemFileDescr(block, 4, false);
    EXPECT_EQ(f->mStorage, nullptr);
    EXPECT_EQ(f->mName, "");
    EXPECT_EQ(f->mKind, FileDescr_t::kPlain);
    // The write is dropped without an error, because the block belongs to the caller. The size
    // stays at 4 as well.
    f->mMem->Write(U8("AB"), 2, nullptr);
    EXPECT_EQ(Bytes(block, 4), "wxyz");
    f->Seek(0, 1, nullptr);
    uint8_t buf[4];
    uint32_t got = 0;
    f->Read(buf, 4, &got);
    EXPECT_EQ(Bytes(buf, got), "xyz");
    EXPECT_EQ(f->GetSize(), 4u);
    EXPECT_EQ(StgFileSize(f), 4u);
    // Close drops the buffer but not the descriptor. A free-standing file has no storage to delete
    // it, so the caller does that after closing.
    f->Close();
    EXPECT_EQ(f->mMem, nullptr);
    EXPECT_EQ(Bytes(block, 4), "wxyz");
    f->Read(buf, 4, &got); // a closed free-standing file reads nothing and does not crash
    delete f;

    FileDescr_t* owned = NewMemFileDescr(U8("data"), 4, true);
    got = 0;
    StgReadFile(owned, buf, 4, &got);
    EXPECT_EQ(Bytes(buf, got), "data");
    owned->Close();
    delete owned;

    FileDescr_t* none = nullptr;
    // Without a file there is no storage to name, so both text fields of the error are empty.
    EXPECT_TRUE(ThrowsStg([&] { StgReadFile(none, buf, 1, nullptr); }, {2, 8, "", ""}));
    EXPECT_TRUE(ThrowsStg([&] { StgFileSize(none); }, {2, 3, "", ""}));
}

TEST_F(MemStgTest, FilesInSubStorages)
{
    FileDescr_t* f = mStg->OpenFile("a/b.txt", 1);
    ASSERT_EQ(mStg->GetSubStorages().size(), 1u);
    Stg_t* a = mStg->GetSubStorages()[0];
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(a->GetFullPath(), "Mem\\a");
    EXPECT_EQ(f->mStorage, a); // the storage reached, not the one asked
    EXPECT_EQ(f->mName, "b.txt");
    EXPECT_TRUE(f->mWritable);
    EXPECT_TRUE(mStg->FilePresent("A/B.TXT"));
    EXPECT_TRUE(mStg->DirPresent("a"));
    EXPECT_FALSE(mStg->DirPresent("b.txt"));
    EXPECT_FALSE(mStg->FilePresent("x/b.txt"));
    // FilePresent ignores case, but OpenFile wants the file name exactly as it was created.
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("a/B.txt", 0); }, {10, 13, "Mem", "a/B.txt"}));

    mStg->WriteFile(f, U8("content"), 7, nullptr);
    mStg->CloseFile(f);
    EXPECT_NE(f, nullptr); // a memory file stays with its storage
    FileDescr_t* again = mStg->OpenFile("a\\b.txt", 0);
    EXPECT_EQ(again, f);
    // Opening again gives the same descriptor, rewound to the start. It stays writable even when
    // opened for reading, because the flag belongs to the one shared object.
    EXPECT_EQ(again->mMem->Position(), 0u);
    EXPECT_EQ(mStg->FileSize(again), 7u);
    EXPECT_TRUE(again->mWritable);
    again->Close();
    EXPECT_EQ(Get(mStg, "a/b.txt"), "content");

    // Opening again for writing keeps the content until it is written over.
    FileDescr_t* w = mStg->OpenFile("a/b.txt", 1);
    EXPECT_EQ(w->GetSize(), 7u);
    // The position is 0 after the open, so writing 3 bytes cuts the 7-byte content down to "new".
    mStg->WriteFile(w, U8("new"), 3, nullptr);
    w->Close();
    EXPECT_EQ(Get(mStg, "a/b.txt"), "new");
}

TEST_F(MemStgTest, ListingMasksInCreationOrder)
{
    Put(mStg, "a/z.txt", "");
    Put(mStg, "a/b.dat", "");
    Put(mStg, "a/c.txt", "");
    Put(mStg, "a/sub/x.txt", "");
    Put(mStg, "level12.txt", "");
    Put(mStg, "levela2.txt", "");

    StgNameList out;
    mStg->ListFiles("a\\*.txt", true, false, out);
    EXPECT_EQ(out, (StgNameList{"z.txt", "c.txt"}));
    out.clear();
    mStg->ListFiles("A/*.*", true, true, out);
    EXPECT_EQ(out, (StgNameList{"sub", "z.txt", "b.dat", "c.txt"})); // sub-storages first
    out.clear();
    // Each # stands for one digit: level12.txt fits, while levela2.txt fails on its "a".
    mStg->ListFiles("Level##.TXT", true, true, out);
    EXPECT_EQ(out, (StgNameList{"level12.txt"}));
    out.clear();
    // An empty mask lists everything at this level, but doesn't go down into "a".
    mStg->ListFiles("", true, true, out);
    EXPECT_EQ(out, (StgNameList{"a", "level12.txt", "levela2.txt"}));
    out.clear();
    mStg->ListFiles("*", false, true, out);
    EXPECT_EQ(out, (StgNameList{"a"}));
}

TEST_F(MemStgTest, DeletionsAndTree)
{
    Put(mStg, "keep.txt", "k");
    Put(mStg, "d/x.txt", "x");
    mStg->DeleteTree(); // does nothing in memory
    EXPECT_TRUE(mStg->FilePresent("keep.txt"));
    EXPECT_TRUE(mStg->FilePresent("d/x.txt"));

    // Deleting ignores case, unlike opening, and a name without a match is no error, whereas a
    // folder storage throws.
    mStg->DeleteFile("KEEP.txt");
    EXPECT_FALSE(mStg->FilePresent("keep.txt"));
    mStg->DeleteFile("nothing.txt"); // no match: nothing happens

    Stg_t* d = mStg->OpenStoragePath("d", false);
    mStg->DeleteDir("d");
    EXPECT_FALSE(mStg->DirPresent("d"));
    EXPECT_TRUE(mStg->GetSubStorages().empty());
    // The dropped storage is still there for whoever holds it, files and all.
    EXPECT_TRUE(d->FilePresent("x.txt"));
    // And it outlives its parent, as a top-level storage its own Release deletes.
    mStg->Release();
    // TearDown will release mStg, so a new storage takes the place of the one just released.
    mStg = OpenStorage(nullptr, false);
    EXPECT_EQ(d->GetParent(), nullptr);
    d->Release();
}

TEST_F(MemStgTest, PathsAndRelease)
{
    mStg->CreateDir("p/q");
    Stg_t* q = mStg->OpenStoragePath("P\\Q", true);
    EXPECT_FALSE(q->IsPacked()); // memory files are never packed
    EXPECT_EQ(mStg->CreateStoragePath("p/q", true), q);
    // No path parts means the storage itself. With parts, the descent starts at the given index,
    // so 0 walks through both p and q.
    EXPECT_EQ(mStg->OpenSubStorage(nullptr, 0), mStg);
    StgPathList parts = {"p", "q"};
    EXPECT_EQ(mStg->OpenSubStorage(&parts, 0), q);
    q->Release(); // a sub-storage ignores it
    EXPECT_EQ(mStg->OpenStoragePath("p/q", false), q);
    EXPECT_TRUE(q->IsMemory());
    // Names of sub-storages match exactly.
    mStg->RemoveSubStorage("P");
    EXPECT_TRUE(mStg->DirPresent("p"));
}

TEST_F(MemStgTest, FailureTable)
{
    Stg_t* a = mStg->CreateStoragePath("a", false);
    Put(mStg, "f.txt", "x");
    FileDescr_t* none = nullptr;
    // Made outside a storage and not writable, which gives the table a file that WriteFile must
    // refuse. The test owns it and has to close and delete it at the end.
    FileDescr_t* readOnly = NewMemFileDescr(U8("r"), 1, true);
    uint8_t buf[4];
    struct Case {
        const char* what;
        std::function<void()> run;
        Expected want;
    };
    // The mode is 13 in each row, where a folder storage tells the operations apart. A sub-storage
    // appears under its bare name, "a", and not as "Mem\a", and a missing level is reported by the
    // storage where the descent stopped.
    const Case cases[] = {
        {"open empty", [&] { mStg->OpenFile("", 1); }, {2, 13, "Mem", ""}},
        {"open no last part", [&] { mStg->OpenFile("/", 0); }, {2, 13, "Mem", "/"}},
        {"open missing", [&] { mStg->OpenFile("None.txt", 0); }, {10, 13, "Mem", "None.txt"}},
        {"open missing level", [&] { mStg->OpenFile("zz/x.txt", 0); }, {3, 13, "Mem", "zz"}},
        {"sub's own name", [&] { a->OpenFile("y.txt", 0); }, {10, 13, "a", "y.txt"}},
        {"missing level below", [&] { mStg->OpenFile("a/b/c.txt", 0); }, {3, 13, "a", "b"}},
        {"close null", [&] { mStg->CloseFile(none); }, {2, 13, "Mem", ""}},
        {"read null", [&] { mStg->ReadFile(none, buf, 1, nullptr); }, {2, 13, "Mem", ""}},
        {"write null", [&] { mStg->WriteFile(none, buf, 1, nullptr); }, {2, 13, "Mem", ""}},
        {"write not writable", [&] { mStg->WriteFile(readOnly, buf, 1, nullptr); }, {6, 13, "Mem", ""}},
        {"seek null", [&] { mStg->SeekFile(none, 0, 0, nullptr); }, {2, 13, "Mem", ""}},
        {"size null", [&] { mStg->FileSize(none); }, {2, 13, "Mem", ""}},
        {"file present empty", [&] { mStg->FilePresent(""); }, {2, 13, "Mem", ""}},
        {"file present no last", [&] { mStg->FilePresent("\\"); }, {2, 13, "Mem", "\\"}},
        {"dir present empty", [&] { mStg->DirPresent(""); }, {2, 13, "Mem", ""}},
        {"create dir empty", [&] { mStg->CreateDir(""); }, {2, 13, "Mem", ""}},
        {"delete dir empty", [&] { mStg->DeleteDir(""); }, {2, 13, "Mem", ""}},
        {"delete dir missing level", [&] { mStg->DeleteDir("no/x"); }, {3, 13, "Mem", "no"}},
        {"delete file empty", [&] { mStg->DeleteFile(""); }, {2, 13, "Mem", ""}},
        {"delete file no last", [&] { mStg->DeleteFile("/"); }, {2, 13, "Mem", "/"}},
        {"delete file missing level", [&] { mStg->DeleteFile("no/x"); }, {3, 13, "Mem", "no"}},
        {"list missing level", [&] { StgNameList o; mStg->ListFiles("no\\*", true, true, o); }, {3, 13, "Mem", "no"}},
        {"open path null", [&] { mStg->OpenStoragePath(nullptr, false); }, {2, 13, "Mem", ""}},
        {"open path missing", [&] { mStg->OpenStoragePath("x", false); }, {3, 13, "Mem", "x"}},
        {"create path empty", [&] { mStg->CreateStoragePath("", false); }, {2, 13, "Mem", ""}},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsStg(c.run, c.want)) << c.what;

    FileDescr_t* f = mStg->OpenFile("f.txt", 0);
    // With f.txt present, asking for F.TXT for writing neither returns the existing file nor makes
    // a second one that differs just in case.
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("F.TXT", 1); }, {10, 13, "Mem", "F.TXT"}));
    f->Close();
    readOnly->Close();
    delete readOnly;
}
