/*
 * Checks a storage that maps to a folder on disk by driving it through the storage interface and
 * then looking at the same folder with std::filesystem, so the two views can be compared.
 * FileStgTest opens a fresh "store" inside a scratch folder for each test and, after the release,
 * expects the registry to have forgotten it. Failures are compared as an error code, a mode, a
 * storage path and a name. A recording prompt answers for the user when a deletion fails. The
 * plain TEST cases open and release their own storages to check reference counts, absolute paths
 * and identity.
 */
#include "core/storage/FileStg.h"
#include "core/storage/MemStg.h"

#include "StgTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace stgtest;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

// A folder storage "store" opened relative to a scratch folder.
class FileStgTest : public ::testing::Test {
protected:
    // mCd is built from mDir, so mDir has to stay declared before it: members are built in
    // declaration order and destroyed in reverse, which also ends mCd before the scratch folder
    // object goes.
    FileStgTest() : mCd(mDir.Path()) {}

    // The relative name resolves inside the scratch folder because mCd was built before SetUp
    // runs. A failed ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        mStg = OpenStorage("store", false);
        ASSERT_NE(mStg, nullptr);
    }

    // The storage must be back at one reference when a test ends. An extra OpenStorage("store")
    // without its Release would keep it registered and fail the check below.
    void TearDown() override
    {
        // SetUp may have failed and left the pointer null.
        if (mStg)
            mStg->Release();
        EXPECT_EQ(StgFindOpen("store"), nullptr);
    }

    // Gives the real path of something in the storage, so a test can look at the disk without
    // going through the storage. Names must be given as they are on disk, in lower case for what
    // the storage made; an empty name gives the store folder itself.
    std::string Disk(const std::string& rel) const { return mDir / ("store/" + rel); }

    testsupport::TempDir mDir;
    testsupport::ScopedChdir mCd;
    Stg_t* mStg = nullptr;
};

} // namespace

TEST_F(FileStgTest, OpenStorageCreatesTheFolderAndNamesIt)
{
    EXPECT_TRUE(fs::is_directory(mDir / "store"));
    EXPECT_EQ(mStg->GetName(), "store");
    // The full path stays relative, as it was given; it is not expanded with the scratch folder.
    EXPECT_EQ(mStg->GetFullPath(), "store");
    EXPECT_EQ(mStg->GetParent(), nullptr);
    EXPECT_FALSE(mStg->IsMemory());
    EXPECT_EQ(mStg->GetRefCount(), 1);
}

TEST_F(FileStgTest, WriteReadRoundTrip)
{
    Put(mStg, "hello.txt", "Hello, world");
    EXPECT_EQ(ReadFile(Disk("hello.txt")), "Hello, world");
    // Lookup ignores the case of the request: the upper-case name reaches the lower-case file.
    EXPECT_EQ(Get(mStg, "HELLO.TXT"), "Hello, world");

    FileDescr_t* f = mStg->OpenFile("hello.txt", 0);
    EXPECT_EQ(f->mKind, FileDescr_t::kPlain);
    EXPECT_EQ(f->mStorage, mStg);
    EXPECT_EQ(f->mName, "hello.txt");
    EXPECT_FALSE(f->mWritable);
    uint8_t buf[64];
    // The odd start value shows that the call really sets the count. The 12 bytes then come as 5,
    // 7 and 0, so the end of the file is a zero count and not an error.
    uint32_t got = 99;
    mStg->ReadFile(f, buf, 5, &got);
    EXPECT_EQ(Bytes(buf, got), "Hello");
    mStg->ReadFile(f, buf, 64, &got); // short read at the end
    EXPECT_EQ(Bytes(buf, got), ", world");
    mStg->ReadFile(f, buf, 64, &got);
    EXPECT_EQ(got, 0u);
    // CloseFile can clear the caller's pointer, whereas f->Close() in other tests has no access to
    // it, so that pointer must not be used afterwards.
    mStg->CloseFile(f);
    EXPECT_EQ(f, nullptr); // the caller's pointer no longer refers to a deleted file
}

TEST_F(FileStgTest, SeekOrigins)
{
    Put(mStg, "s.bin", "0123456789");
    FileDescr_t* f = mStg->OpenFile("s.bin", 0);
    int pos = -1;
    // Origin 2 counts from the end: 10 - 3 = 7. Origin 1 then counts from there: 7 - 2 = 5. The
    // result is both returned and stored through the pointer, which may be null.
    EXPECT_EQ(mStg->SeekFile(f, 2, -3, &pos), 7);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(mStg->SeekFile(f, 1, -2, nullptr), 5);
    EXPECT_EQ(mStg->SeekFile(f, 7, 2, &pos), 2); // an unknown origin counts from the start
    uint8_t c;
    mStg->ReadFile(f, &c, 1, nullptr);
    EXPECT_EQ(c, '2');
    EXPECT_EQ(mStg->FileSize(f), 10u);
    // A position before the start throws here, while a memory buffer goes back to 0 instead.
    EXPECT_TRUE(ThrowsStg([&] { mStg->SeekFile(f, 0, -1, nullptr); },
                          {errStg_e::kSeek, errStg_e::kModeNone, "store", "s.bin"}));
    f->Close();
}

TEST_F(FileStgTest, WritingIntoMissingFoldersCreatesThemAsSubStorages)
{
    // Opening for writing makes the missing levels on disk and a chain of sub-storage objects, one
    // per level. Full paths join the levels with a backslash even though the disk path uses
    // slashes.
    Put(mStg, "a/b/c.wav", "wave");
    EXPECT_EQ(ReadFile(Disk("a/b/c.wav")), "wave");
    ASSERT_EQ(mStg->GetSubStorages().size(), 1u);
    Stg_t* a = mStg->GetSubStorages()[0];
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(a->GetFullPath(), "store\\a");
    EXPECT_EQ(a->GetParent(), mStg);
    ASSERT_EQ(a->GetSubStorages().size(), 1u);
    EXPECT_EQ(a->GetSubStorages()[0]->GetFullPath(), "store\\a\\b");

    // If the folders exist and just the file is missing, the error names the storage that was
    // asked and the whole path as passed. If a folder is missing, it names that one folder
    // instead.
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("a\\x.wav", 0); },
                          {errStg_e::kInvalidArgument, errStg_e::kModeOpenFileRead, "store", "a\\x.wav"}));
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("q/x.wav", 0); },
                          {errStg_e::kInvalidDirectory, errStg_e::kModeNone, "store", "q"}));
    // The failed read must not have created the folder on its way down.
    EXPECT_FALSE(fs::exists(Disk("q")));
    // The descent reports the storage where it stopped.
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("a/b/zz/x.wav", 0); },
                          {errStg_e::kInvalidDirectory, errStg_e::kModeNone, "store\\a\\b", "zz"}));
}

TEST_F(FileStgTest, ReadOnlyFileIsMadeWritableAndTruncated)
{
    WriteFile(Disk("ro.txt"), "old content");
    // Clearing the write bits for owner, group and others makes the file read-only, so Put has to
    // get past that by itself.
    fs::permissions(Disk("ro.txt"), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    Put(mStg, "ro.txt", "new");
    EXPECT_EQ(ReadFile(Disk("ro.txt")), "new");
    EXPECT_NE(fs::status(Disk("ro.txt")).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(FileStgTest, AWrittenFileReplacesTheOldOneOnlyWhenClosed)
{
    Put(mStg, "save.dat", "the old save, whole");
    FileDescr_t* f = mStg->OpenFile("save.dat", 1);
    uint32_t done = 0;
    // The text is 14 bytes long. Going back to 4 and writing 3 bytes changes "and" to "AND" and
    // leaves the size at 14: unlike in a memory buffer, writing inside the file doesn't cut off
    // what follows.
    mStg->WriteFile(f, U8("new and longer"), 14, &done);
    int pos = -1;
    EXPECT_EQ(mStg->SeekFile(f, 0, 4, &pos), 4);
    mStg->WriteFile(f, U8("AND"), 3, &done);
    EXPECT_EQ(mStg->FileSize(f), 14u);
    // A kill here (or any time before the close) leaves the old file whole.
    EXPECT_EQ(ReadFile(Disk("save.dat")), "the old save, whole");
    // While the new content is pending, the name still counts as present, since the old file is in
    // place until the close.
    EXPECT_TRUE(mStg->FilePresent("save.dat"));
    mStg->CloseFile(f);
    EXPECT_EQ(ReadFile(Disk("save.dat")), "new AND longer");
    EXPECT_EQ(std::distance(fs::directory_iterator(Disk("")), fs::directory_iterator{}), 1); // no temporary left

    // A new file appears only when closed.
    f = mStg->OpenFile("fresh.dat", 1);
    EXPECT_FALSE(fs::exists(Disk("fresh.dat")));
    mStg->CloseFile(f);
    // No write is needed: opening for writing and closing is enough to make an empty file.
    EXPECT_EQ(ReadFile(Disk("fresh.dat")), "");
}

TEST_F(FileStgTest, AFileKeepsItsPermissionsAndALinkIsNeverWrittenThrough)
{
    WriteFile(Disk("private.dat"), "old");
    // Read and write for the owner alone. Replacing the file must carry this mode over, or a
    // private file would become readable to others after a save.
    const fs::perms privateMode = fs::perms::owner_read | fs::perms::owner_write;
    fs::permissions(Disk("private.dat"), privateMode);
    Put(mStg, "private.dat", "new");
    EXPECT_EQ(ReadFile(Disk("private.dat")), "new");
    EXPECT_EQ(fs::status(Disk("private.dat")).permissions() & fs::perms::mask, privateMode);

    // A link to a read-only file elsewhere: neither that file nor its mode is touched.
    WriteFile(mDir / "elsewhere/precious.txt", "precious");
    // With no option given, fs::permissions replaces the whole mode, so the target is left
    // readable by its owner and nothing more.
    fs::permissions(mDir / "elsewhere/precious.txt", fs::perms::owner_read);
    fs::create_symlink(mDir / "elsewhere/precious.txt", Disk("link.dat"));
    Put(mStg, "link.dat", "new");
    EXPECT_EQ(ReadFile(mDir / "elsewhere/precious.txt"), "precious");
    EXPECT_EQ(fs::status(mDir / "elsewhere/precious.txt").permissions() & fs::perms::mask, fs::perms::owner_read);
    // The link itself gives way to an ordinary file that holds the new content, which is why the
    // target stays as it was.
    EXPECT_FALSE(fs::is_symlink(Disk("link.dat")));
    EXPECT_EQ(ReadFile(Disk("link.dat")), "new");

    // A link that points nowhere does not create its target either.
    fs::create_symlink(mDir / "elsewhere/planted.txt", Disk("dangling.dat"));
    Put(mStg, "dangling.dat", "new");
    EXPECT_FALSE(fs::exists(mDir / "elsewhere/planted.txt"));
    EXPECT_EQ(ReadFile(Disk("dangling.dat")), "new");
}

TEST_F(FileStgTest, CdaNamesAreRefusedAndLeaveNothingOpenOrChanged)
{
    WriteFile(Disk("music.cda"), "track");
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("music.cda", 0); },
                          {errStg_e::kNotRealized, errStg_e::kModeNone, "store", "music.cda"}));
    // The extension is matched without regard to case, and the error repeats the name in the
    // spelling of the caller.
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("Music.CDA", 1); },
                          {errStg_e::kNotRealized, errStg_e::kModeNone, "store", "Music.CDA"}));
    EXPECT_EQ(ReadFile(Disk("music.cda")), "track"); // the refused write truncated nothing
    // A missing .cda file fails at the open first.
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenFile("none.cda", 0); },
                          {errStg_e::kInvalidArgument, errStg_e::kModeOpenFileRead, "store", "none.cda"}));
}

TEST_F(FileStgTest, PresenceOfFilesAndFolders)
{
    Put(mStg, "sub/f.txt", "x");
    // Both calls accept either separator and any case, but each answers for its own kind: a folder
    // is not a present file, nor a file a present folder. A missing name gives false and doesn't
    // throw.
    EXPECT_TRUE(mStg->FilePresent("SUB\\F.TXT"));
    EXPECT_FALSE(mStg->FilePresent("sub"));
    EXPECT_TRUE(mStg->DirPresent("sub"));
    EXPECT_TRUE(mStg->DirPresent("sub/"));
    EXPECT_FALSE(mStg->DirPresent("sub/f.txt"));
    EXPECT_FALSE(mStg->DirPresent("none"));
    EXPECT_FALSE(mStg->FilePresent("none.txt"));
}

TEST_F(FileStgTest, CreateDirMakesEveryLevelWithoutSubStorages)
{
    // Unlike a write into missing folders, CreateDir touches just the disk. The sub-storage
    // objects are made later, when a path is opened.
    mStg->CreateDir("x/y/z");
    EXPECT_TRUE(fs::is_directory(Disk("x/y/z")));
    EXPECT_TRUE(mStg->GetSubStorages().empty());
    mStg->CreateDir("x/y"); // present: nothing to do
    // A plain file can't serve as a level of the path. The error holds the whole path here, not
    // the level that failed.
    WriteFile(Disk("plain"), "file in the way");
    EXPECT_TRUE(ThrowsStg([&] { mStg->CreateDir("plain/q"); },
                          {errStg_e::kInvalidDirectory, errStg_e::kModeNone, "store", "plain/q"}));
}

TEST_F(FileStgTest, ListFilesMasksAndFlags)
{
    Put(mStg, "One.TXT", "1");
    Put(mStg, "two.dat", "2");
    mStg->CreateDir("Folder");
    StgNameList all;
    // "*.*" also matches names without a dot, such as "folder". The names come back in lower case
    // whatever case they were created with, and they are sorted first because the order of a
    // folder listing is not fixed.
    mStg->ListFiles("*.*", true, true, all);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (StgNameList{"folder", "one.txt", "two.dat"}));

    StgNameList files = {"already"};
    // The two flags choose files and folders separately, and the mask ignores case: "*.TXT" finds
    // one.txt.
    mStg->ListFiles("*.TXT", true, false, files);
    EXPECT_EQ(files, (StgNameList{"already", "one.txt"})); // appended, not cleared

    StgNameList dirs;
    mStg->ListFiles("*", false, true, dirs);
    EXPECT_EQ(dirs, (StgNameList{"folder"}));

    StgNameList none;
    mStg->ListFiles("*.none", true, true, none);
    EXPECT_TRUE(none.empty());
}

TEST_F(FileStgTest, OpenAndCreateStoragePath)
{
    // OpenStoragePath doesn't create anything, so it stops at the first missing level, "p", and
    // names that one. CreateStoragePath makes each level.
    EXPECT_TRUE(ThrowsStg([&] { mStg->OpenStoragePath("p/q", false); },
                          {errStg_e::kInvalidDirectory, errStg_e::kModeNone, "store", "p"}));
    Stg_t* q = mStg->CreateStoragePath("P/Q", true);
    EXPECT_TRUE(fs::is_directory(Disk("p/q")));
    EXPECT_EQ(q->GetFullPath(), "store\\p\\q");
    EXPECT_TRUE(q->IsPacked());
    // The cached object is returned, yet it takes the packed flag of the latest call. OpenStorage
    // differs: there a later open leaves the flag alone.
    EXPECT_EQ(mStg->OpenStoragePath("p\\q", false), q); // cached
    EXPECT_FALSE(q->IsPacked());
    // Sub-storages made on the way inherit the packed flag of their parent.
    mStg->SetPacked(true);
    // The flag passed applies to the last level, "s", which therefore stays unpacked under a
    // packed parent.
    Stg_t* r = mStg->CreateStoragePath("r/s", false);
    EXPECT_TRUE(mStg->OpenStoragePath("r", true)->IsPacked());
    EXPECT_FALSE(r->IsPacked());
    mStg->SetPacked(false);
    // Release on a sub-storage does nothing: it belongs to its parent.
    q->Release();
    EXPECT_EQ(mStg->OpenStoragePath("p/q", false), q);
}

TEST_F(FileStgTest, DeleteFileAndDeleteDir)
{
    Put(mStg, "gone.txt", "x");
    mStg->DeleteFile("GONE.TXT");
    EXPECT_FALSE(fs::exists(Disk("gone.txt")));

    Stg_t* sub = mStg->CreateStoragePath("sub", false);
    ASSERT_EQ(mStg->GetSubStorages().size(), 1u);
    // The folder goes from the disk and its object from the parent's list in one call, so a later
    // path lookup can't return a storage for a folder that is gone.
    mStg->DeleteDir("sub");
    EXPECT_FALSE(fs::exists(Disk("sub")));
    EXPECT_TRUE(mStg->GetSubStorages().empty());
    EXPECT_EQ(sub->GetName(), "sub"); // dropped, but still alive for its holder
    // A new one is made when the folder comes back.
    EXPECT_NE(mStg->CreateStoragePath("sub", false), nullptr);
}

TEST_F(FileStgTest, SvnFoldersAreNeverDeleted)
{
    // Two ways of deleting are tried: DeleteDir with a path that goes through .svn, and DeleteTree
    // called on the .svn storage itself. Both return without an error and leave the content in
    // place.
    mStg->CreateDir(".svn/x");
    mStg->DeleteDir(".svn/x");
    EXPECT_TRUE(fs::is_directory(Disk(".svn/x")));

    Stg_t* svn = mStg->OpenStoragePath(".svn", false);
    Put(svn, "keep.txt", "k");
    svn->DeleteTree();
    EXPECT_TRUE(fs::exists(Disk(".svn/keep.txt")));
}

TEST_F(FileStgTest, DeleteTreeEmptiesTheFolderAndDropsSubStorages)
{
    Put(mStg, "a.txt", "a");
    Put(mStg, "d1/b.txt", "b");
    Put(mStg, "d1/d2/c.txt", "c");
    WriteFile(Disk("ro.txt"), "r");
    // The read-only file is there to show that a missing write permission doesn't stop the
    // deletion.
    fs::permissions(Disk("ro.txt"), fs::perms::owner_write, fs::perm_options::remove);
    ASSERT_FALSE(mStg->GetSubStorages().empty());

    mStg->DeleteTree();
    EXPECT_TRUE(fs::is_directory(Disk("")));
    // The content goes but the folder itself stays, as the storage remains open on it.
    EXPECT_TRUE(fs::is_empty(Disk("")));
    EXPECT_TRUE(mStg->GetSubStorages().empty());
    // Still usable afterwards.
    Put(mStg, "d1/new.txt", "n");
    EXPECT_EQ(ReadFile(Disk("d1/new.txt")), "n");
}

namespace {

// TestPrompt is a free function without an object of its own, so what it records and the answer it
// gives are kept in these globals.
int gPromptCalls = 0;
std::string gPromptText, gPromptCaption;
std::function<bool()> gPromptAction;

// Records the question, then lets the action answer: true means try the deletion again, false
// means give up. Without an action it gives up, so a test can't loop in endless retries by
// default.
bool TestPrompt(const std::string& text, const std::string& caption)
{
    ++gPromptCalls;
    gPromptText = text;
    gPromptCaption = caption;
    return gPromptAction ? gPromptAction() : false;
}

// Installs TestPrompt for one scope and puts the former prompt back at the end, also when a test
// leaves early. The action is cleared as well, because it may hold references to locals of the
// test that has ended.
struct PromptGuard {
    PromptGuard() : old(SetStgRetryPrompt(TestPrompt))
    {
        gPromptCalls = 0;
        gPromptAction = nullptr;
    }
    ~PromptGuard()
    {
        SetStgRetryPrompt(old);
        gPromptAction = nullptr;
    }
    StgRetryPrompt old;
};

} // namespace

TEST_F(FileStgTest, FailedDeletionsAskRetryOrCancel)
{
    PromptGuard guard;
    // A folder that is not empty: the prompt empties it and asks to retry.
    Put(mStg, "full/x.txt", "x");
    // The first attempt fails on x.txt. The action removes it and answers true, and the second
    // attempt succeeds, hence exactly one call.
    gPromptAction = [&] {
        fs::remove(Disk("full/x.txt"));
        return true;
    };
    mStg->DeleteDir("full");
    EXPECT_EQ(gPromptCalls, 1);
    EXPECT_EQ(gPromptText, "store\\full");
    EXPECT_EQ(gPromptCaption, "Cannot delete Directory");
    EXPECT_FALSE(fs::exists(Disk("full")));

    // Cancel gives up with an error.
    gPromptCalls = 0;
    // With no action the prompt answers false, so the deletion throws after a single question.
    gPromptAction = nullptr;
    Put(mStg, "full2/x.txt", "x");
    EXPECT_TRUE(ThrowsStg([&] { mStg->DeleteDir("full2"); },
                          {errStg_e::kInvalidDirectory, errStg_e::kModeNone, "store", "full2"}));
    EXPECT_EQ(gPromptCalls, 1);

    // A file that cannot be deleted (here a folder) asks as a file.
    gPromptCalls = 0;
    // full2 still holds x.txt, as the cancelled deletion left it alone. The same folder now gives
    // another error code and caption, because the call asked for a file.
    EXPECT_TRUE(ThrowsStg([&] { mStg->DeleteFile("full2"); },
                          {errStg_e::kDeleting, errStg_e::kModeNone, "store", "full2"}));
    EXPECT_EQ(gPromptCalls, 1);
    EXPECT_EQ(gPromptCaption, "Cannot delete file");
    EXPECT_EQ(gPromptText, "store\\full2");

    // A missing file fails without asking.
    gPromptCalls = 0;
    // There is nothing to retry when the file doesn't exist, so the prompt must stay silent.
    EXPECT_TRUE(ThrowsStg([&] { mStg->DeleteFile("missing.txt"); },
                          {errStg_e::kDeleting, errStg_e::kModeNone, "store", "missing.txt"}));
    EXPECT_EQ(gPromptCalls, 0);
}

// Codes and modes are written as plain numbers here, so a renumbering shows up even where tests
// that use the enumerator names still pass.
TEST_F(FileStgTest, FailureTable)
{
    Put(mStg, "f.txt", "x");
    // A named null pointer is needed because CloseFile changes the pointer it is given, so a
    // literal nullptr won't do.
    FileDescr_t* none = nullptr;
    uint8_t buf[4];
    struct Case {
        const char* what;
        std::function<void()> run;
        Expected want;
    };
    const Case cases[] = {
        {"open read empty", [&] { mStg->OpenFile("", 0); }, {2, 5, "store", ""}},
        {"open write empty", [&] { mStg->OpenFile("", 1); }, {2, 6, "store", ""}},
        {"open no last part", [&] { mStg->OpenFile("/", 0); }, {2, 5, "store", "/"}},
        {"open missing", [&] { mStg->OpenFile("Missing.txt", 0); }, {2, 5, "store", "Missing.txt"}},
        {"close null", [&] { mStg->CloseFile(none); }, {2, 7, "store", ""}},
        {"read null", [&] { mStg->ReadFile(none, buf, 1, nullptr); }, {2, 8, "store", ""}},
        {"write null", [&] { mStg->WriteFile(none, buf, 1, nullptr); }, {2, 9, "store", ""}},
        {"seek null", [&] { mStg->SeekFile(none, 0, 0, nullptr); }, {2, 2, "store", ""}},
        {"size null", [&] { mStg->FileSize(none); }, {2, 3, "store", ""}},
        {"file present empty", [&] { mStg->FilePresent(""); }, {2, 0, "store", ""}},
        {"dir present empty", [&] { mStg->DirPresent(""); }, {2, 1, "store", ""}},
        {"create dir empty", [&] { mStg->CreateDir(""); }, {2, 10, "store", ""}},
        {"delete dir empty", [&] { mStg->DeleteDir(""); }, {2, 11, "store", ""}},
        {"delete file empty", [&] { mStg->DeleteFile(""); }, {2, 12, "store", ""}},
        {"open path null", [&] { mStg->OpenStoragePath(nullptr, false); }, {2, 4, "store", ""}},
        {"open path empty", [&] { mStg->OpenStoragePath("", false); }, {2, 4, "store", ""}},
        {"create path empty", [&] { mStg->CreateStoragePath("", false); }, {2, 4, "store", ""}},
        {"open path missing", [&] { mStg->OpenStoragePath("nothere", false); }, {3, 13, "store", "nothere"}},
        {"delete dir missing", [&] { mStg->DeleteDir("nothere"); }, {3, 13, "store", "nothere"}},
    };
    // EXPECT keeps going after a mismatch, and the label tells which row failed.
    for (const Case& c : cases)
        EXPECT_TRUE(ThrowsStg(c.run, c.want)) << c.what;

    FileDescr_t* f = mStg->OpenFile("f.txt", 0);
    // Writing to a file opened for reading is refused with its own code and an empty name. The
    // file stays open after the error and still has to be closed.
    EXPECT_TRUE(ThrowsStg([&] { mStg->WriteFile(f, buf, 1, nullptr); }, {6, 13, "store", ""}));
    f->Close();
}

TEST(FileStgDisk, WriteFailuresAreReported)
{
    // On Linux this device can be opened for writing but fails each write for lack of space, which
    // gives a disk-full error on demand.
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    Stg_t* dev = OpenStorage("/dev", false);
    ASSERT_NE(dev, nullptr);
    FileDescr_t* f = dev->OpenFile("full", 1);
    uint8_t bytes[16] = {};
    // The failure has to come out of the write itself, not wait for the close. The file still has
    // to be closed afterwards, and the leading slash of the path shows up as a backslash.
    EXPECT_TRUE(ThrowsStg([&] { dev->WriteFile(f, bytes, 16, nullptr); },
                          {errStg_e::kWrite, errStg_e::kModeNone, "\\dev", "full"}));
    dev->CloseFile(f);
    dev->Release();
}

TEST(FileStgDisk, NeverChangesTheCurrentFolder)
{
    testsupport::TempDir root, elsewhere;
    std::string rootPath = root.Path();
    // An upper-case letter in the temporary path would be lower-cased by the storage and lead to a
    // different folder, so the test is skipped. The unsigned char matters, as isupper is undefined
    // for negative values other than EOF.
    if (std::any_of(rootPath.begin(), rootPath.end(), [](unsigned char c) { return std::isupper(c); }))
        GTEST_SKIP() << "storage paths are lower-cased; needs a lower-case temporary folder";
    testsupport::ScopedChdir cd(elsewhere.Path());
    const fs::path cwd = fs::current_path();
    // Checked after nearly every operation, failed ones included, since the current folder is
    // shared by the whole process and a changed one would break relative paths elsewhere.
    auto same = [&] { return fs::current_path() == cwd; };

    Stg_t* stg = OpenStorage((rootPath + "/Store").c_str(), false);
    ASSERT_NE(stg, nullptr);
    EXPECT_TRUE(same());
    Put(stg, "a/b/c.txt", "abc");
    EXPECT_TRUE(same());
    EXPECT_EQ(ReadFile(root / "store/a/b/c.txt"), "abc");
    EXPECT_TRUE(stg->DirPresent("a/b"));
    EXPECT_FALSE(stg->DirPresent("a/x"));
    stg->CreateDir("d/e");
    Stg_t* d = stg->OpenStoragePath("d", false);
    stg->CreateStoragePath("f/g", false);
    StgNameList names;
    stg->ListFiles("*", false, true, names);
    // The three are a, made by the write, d, made by CreateDir, and f, made by CreateStoragePath.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_TRUE(same());
    EXPECT_ANY_THROW(stg->OpenFile("nowhere/x.txt", 0));
    EXPECT_TRUE(same());
    stg->DeleteDir("f/g");
    EXPECT_TRUE(same());
    d->DeleteTree();
    EXPECT_TRUE(same());
    EXPECT_TRUE(fs::is_empty(root / "store/d"));

    // Nothing was created in the current folder meanwhile.
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));

    // Moving the process elsewhere does not move an absolute storage.
    {
        testsupport::ScopedChdir cd2(root.Path());
        EXPECT_EQ(Get(stg, "a\\b\\c.txt"), "abc");
    }
    stg->Release();
}

TEST(FileStgRegistry, SamePathInAnySpellingIsOneCountedStorage)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir cd(dir.Path());
    Stg_t* a = OpenStorage("Data/Sounds", false);
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(fs::is_directory(dir / "data/sounds"));
    // Case, separator and a trailing separator don't make another storage. The count goes 1, 2, 3
    // over the three opens and falls back with each Release; the registry entry lasts until the
    // third.
    Stg_t* b = OpenStorage("data\\sounds\\", true);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->GetRefCount(), 2);
    EXPECT_FALSE(a->IsPacked()); // the first open decides
    EXPECT_EQ(OpenStorageStr("DATA/SOUNDS", false), a);
    EXPECT_EQ(a->GetRefCount(), 3);
    EXPECT_EQ(StgFindOpen("data\\sounds"), a);
    a->Release();
    a->Release();
    EXPECT_EQ(StgFindOpen("data\\sounds"), a);
    EXPECT_EQ(a->GetRefCount(), 1);
    a->Release();
    EXPECT_EQ(StgFindOpen("data\\sounds"), nullptr);
}

TEST(FileStgRegistry, EmptyPathsAndUncreatableFolders)
{
    // A null or empty path gives a new memory storage on each call. These are not registered by
    // name, and the packed flag is ignored. OpenStorageStr differs: it returns null for an empty
    // path.
    Stg_t* m1 = OpenStorage(nullptr, true);
    Stg_t* m2 = OpenStorage("", false);
    ASSERT_NE(m1, nullptr);
    EXPECT_NE(m1, m2);
    EXPECT_TRUE(m1->IsMemory());
    EXPECT_EQ(m1->GetName(), "Mem");
    EXPECT_FALSE(m1->IsPacked());
    EXPECT_EQ(StgFindOpen("Mem"), nullptr);
    m1->Release();
    m2->Release();
    EXPECT_EQ(OpenStorageStr("", false), nullptr);

    testsupport::TempDir dir;
    testsupport::ScopedChdir cd(dir.Path());
    WriteFile(dir / "blocker", "file");
    // A file stands where the first folder should be. OpenStorage answers with null instead of
    // throwing, and leaves no entry in the registry.
    EXPECT_EQ(OpenStorage("blocker/sub", false), nullptr);
    EXPECT_EQ(StgFindOpen("blocker\\sub"), nullptr);
}

TEST(FileStgRegistry, SameStorage)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir cd(dir.Path());
    Stg_t* a = OpenStorage("x", false);
    Stg_t* sub = a->CreateStoragePath("y", false);
    // A separate object without a parent for the folder that sub already stands for. Comparing
    // pointers would call them different, so folder storages must compare by path, without regard
    // to case.
    FileStg_t twin(nullptr, "X\\Y", false);
    Stg_t* m1 = OpenStorage(nullptr, false);
    Stg_t* m2 = OpenStorage(nullptr, false);
    EXPECT_TRUE(SameStorage(a, a));
    EXPECT_TRUE(SameStorage(sub, &twin));
    EXPECT_FALSE(SameStorage(a, sub));
    EXPECT_FALSE(SameStorage(a, nullptr));
    // Two null pointers are not the same storage, although they are equal as pointers.
    EXPECT_FALSE(SameStorage(nullptr, nullptr));
    EXPECT_TRUE(SameStorage(m1, m1));
    // Memory storages share the name "Mem", so they can be told apart just by identity.
    EXPECT_FALSE(SameStorage(m1, m2));
    EXPECT_FALSE(SameStorage(m1, a));
    m1->Release();
    m2->Release();
    a->Release();
}
