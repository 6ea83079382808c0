/*
 * Exercises name resolution, whole-file reads, atomic replacement and keeping files aside, all
 * against real files in a temporary folder. Names in Windows style, with backslashes and any case,
 * are resolved one component at a time to what is on disk, and the opening and saving calls are
 * checked through that same resolution. Saves go to a temporary file beside the target which is
 * then renamed over it, so many tests list the folder afterwards to prove that nothing extra
 * stayed behind.
 */
#include "platform/files/Files.h"
#include "platform/system/Process.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace platform;

namespace {

// Runs each test with a fresh temporary folder as the current directory, so relative names such as
// "Data/x" resolve inside it while mDir gives the absolute path for checking the result.
class ResolverTest : public ::testing::Test {
protected:
    testsupport::TempDir mDir;
    // Must stay declared after mDir: members are initialised in order of declaration, and this one
    // needs the folder's path. It is also destroyed first, before the folder object goes.
    testsupport::ScopedChdir mCd{mDir.Path()};
};

// Reads from the current position until fread returns 0, then closes the stream, so the caller
// must not use f again.
std::string Slurp(FILE* f)
{
    std::string s;
    char buf[64];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, f))
        s.append(buf, n);
    std::fclose(f);
    return s;
}

TEST_F(ResolverTest, FallsBackToCaseInsensitiveMatchPerComponent)
{
    testsupport::WriteFile(mDir / "Data/Images/Tile.PNG", "t");
    testsupport::WriteFile(mDir / "properties/resources.xml", "r");
    struct Case {
        const char* name;
        const char* path;
    };
    // Each row gives the name asked for and the exact path expected. A component that matches
    // takes the spelling on disk. From the first one that matches nothing, the rest is kept as
    // written, though separators still come out as single slashes.
    const Case cases[] = {
        {"Data/Images/Tile.PNG", "Data/Images/Tile.PNG"},   // as written
        {"data\\images\\tile.png", "Data/Images/Tile.PNG"},
        {"DATA//IMAGES\\/tile.png", "Data/Images/Tile.PNG"}, // runs of separators
        {"properties\\resources.xml", "properties/resources.xml"},
        {"PROPERTIES\\", "properties/"},                     // a trailing separator stays
        {"./data/./images/TILE.png", "./Data/./Images/Tile.PNG"},
        {"data/images/missing.png", "Data/Images/missing.png"},
        {"nowhere/IMAGES/tile.png", "nowhere/IMAGES/tile.png"}, // after a miss, all as written
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskPath(c.name), c.path) << c.name;
}

TEST_F(ResolverTest, AbsoluteNamesResolveFromTheRoot)
{
    testsupport::WriteFile(mDir / "Saves/Anna.dat", "a");
    // Only the part below the temporary folder is misspelt. The leading folders are matched as
    // well, from the root down, and come back unchanged.
    std::string name = mDir.Path() + "\\SAVES\\anna.DAT";
    EXPECT_EQ(DiskPath(name), mDir.Path() + "/Saves/Anna.dat");
}

TEST_F(ResolverTest, ExactSpellingWinsElseFirstInByteOrder)
{
    testsupport::WriteFile(mDir / "abc", "lower");
    // Needs a file system that tells case apart; on one that folds case the three names would be a
    // single file.
    testsupport::WriteFile(mDir / "ABC", "upper");
    testsupport::WriteFile(mDir / "aBc", "mixed");
    EXPECT_EQ(DiskPath("abc"), "abc");
    EXPECT_EQ(DiskPath("aBc"), "aBc");
    // No file is spelt "Abc", so all three match equally well. Byte order decides, which keeps the
    // answer independent of the order in which the folder happens to be listed.
    EXPECT_EQ(DiskPath("Abc"), "ABC"); // 'A' < 'a'
}

TEST_F(ResolverTest, NeverLooksOutsideTheFolderAComponentNames)
{
    testsupport::WriteFile(mDir / "a/x.txt", "a");
    testsupport::WriteFile(mDir / "b/Target.txt", "b");
    testsupport::WriteFile(mDir / "b/inner/Target.txt", "inner");
    testsupport::WriteFile(mDir / "Target.txt", "top");
    // Not in a: not taken from a sibling, the parent or a sub-folder.
    EXPECT_EQ(DiskPath("a/TARGET.TXT"), "a/TARGET.TXT");
    EXPECT_EQ(DiskPath("b/inner/../TARGET.txt"), "b/inner/../Target.txt"); // ".." is literal
    EXPECT_EQ(DiskPath("missing/TARGET.TXT"), "missing/TARGET.TXT");
    // Opening follows the same rule as DiskPath: Target.txt exists in three other folders, yet
    // a/target.txt is not found.
    EXPECT_EQ(OpenFile("a/target.txt", "rb"), nullptr);
}

TEST_F(ResolverTest, WritesReuseAnExistingSpelling)
{
    testsupport::WriteFile(mDir / "Saves/anna.dat", "old");
    // The second argument asks for a path to write to. Folders and files that exist keep their
    // spelling on disk, and only the new part is taken as given, so "saves/New.dat" lands in the
    // existing Saves.
    EXPECT_EQ(DiskPath("SAVES/ANNA.DAT", true), "Saves/anna.dat");
    EXPECT_EQ(DiskPath("saves/New.dat", true), "Saves/New.dat");
    EXPECT_EQ(DiskPath("NewFolder/x.dat", true), "NewFolder/x.dat");

    FILE* f = OpenFile("SAVES\\ANNA.DAT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("new", f);
    std::fclose(f);
    EXPECT_EQ(testsupport::ReadFile(mDir / "Saves/anna.dat"), "new");
    EXPECT_FALSE(fs::exists(mDir / "Saves/ANNA.DAT"));
    // Exactly one entry: the write went into anna.dat and made no second file that differs only in
    // case.
    EXPECT_EQ(std::distance(fs::directory_iterator(mDir / "Saves"), fs::directory_iterator{}), 1);
}

TEST_F(ResolverTest, OpenFileReadsResolvedNamesButNotFolders)
{
    testsupport::WriteFile(mDir / "UI/Board.txt", "line\r\n");
    FILE* f = OpenFile("ui\\board.TXT", "rt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(Slurp(f), "line\r\n"); // text mode keeps CR LF
    // fopen on a folder can succeed for reading on Linux, so OpenFile has to refuse folders
    // itself.
    EXPECT_EQ(OpenFile("ui", "rb"), nullptr);
    EXPECT_EQ(OpenFile("missing.txt", "rb"), nullptr);
    EXPECT_EQ(OpenFile("", "rb"), nullptr);
}

// A whole-file read tells a missing name from one that is there and cannot
// be read, and never waits on what is not a regular file.
TEST_F(ResolverTest, WholeFileReadsTellMissingFromUnreadable)
{
    testsupport::WriteFile(mDir / "Saves/Ann.dat", "progress");
    fs::create_directories(mDir / "Saves/folder.dat");
    // Opening a pipe for reading normally blocks until somebody opens it for writing. If the
    // reader did not guard against that, this test would hang rather than fail.
    ASSERT_EQ(::mkfifo((mDir / "Saves/pipe.dat").c_str(), 0644), 0);
    struct Case {
        const char* name;
        std::size_t maxBytes;
        bool read;
        int error;
    };
    // The file holds the 8 bytes of "progress": a limit of 64 lets it through, a limit of 4 gives
    // EFBIG. ENOTDIR comes from treating ann.dat as a folder.
    const Case cases[] = {
        {"saves\\ann.DAT", 64, true, 0},
        {"saves/missing.dat", 64, false, ENOENT},
        {"saves/ann.dat/inside", 64, false, ENOTDIR},
        {"saves/folder.dat", 64, false, EISDIR},
        {"saves/pipe.dat", 64, false, EINVAL},
        {"saves/ann.dat", 4, false, EFBIG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts with contents so that a failed read is seen to empty the vector, and a successful
        // one to replace the bytes rather than append to them.
        std::vector<unsigned char> bytes = {1, 2, 3};
        // Neither 0 nor a real error code, so a call that forgets to set the error is noticed, on
        // success too.
        int error = -1;
        EXPECT_EQ(ReadWholeFile(c.name, bytes, error, c.maxBytes), c.read);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.read ? "progress" : "");
        // ENOENT and ENOTDIR both mean that nothing has this name. The other errors mean that
        // something is there which could not be read, and a caller must not treat that as a fresh
        // start.
        EXPECT_EQ(IsMissingError(error), c.error == ENOENT || c.error == ENOTDIR);
        EXPECT_EQ(MayBeThere(c.name), !IsMissingError(c.error));
    }
}

// ---------------------------------------------------------------------------
// Atomic saves

std::vector<std::string> Listing(const std::string& folder)
{
    // Names only, without the folder, and sorted because directory_iterator gives entries in no
    // particular order.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(ResolverTest, AtomicWriteCreatesFoldersAndReplacesTheTarget)
{
    ASSERT_TRUE(WriteFileAtomic("cached\\deep/file.dat", "first", 5));
    EXPECT_EQ(testsupport::ReadFile(mDir / "cached/deep/file.dat"), "first");

    // Resolves to the folders and file made by the first save, so it replaces that file instead of
    // building a second tree in capitals.
    ASSERT_TRUE(WriteFileAtomic("CACHED/DEEP/FILE.DAT", "second!", 7));
    EXPECT_EQ(testsupport::ReadFile(mDir / "cached/deep/file.dat"), "second!");
    EXPECT_EQ(Listing(mDir / "cached/deep"), std::vector<std::string>{"file.dat"}); // no temporary left

    // A null pointer is allowed when the size is 0, and the result is an empty file, not a refused
    // save.
    ASSERT_TRUE(WriteFileAtomic("cached/deep/file.dat", nullptr, 0));
    EXPECT_EQ(testsupport::ReadFile(mDir / "cached/deep/file.dat"), "");
}

TEST_F(ResolverTest, FailedAtomicWriteLeavesTheTargetAndNoTemporary)
{
    // The target is a folder that is not empty: the final rename fails.
    testsupport::WriteFile(mDir / "busy/inside.txt", "keep");
    EXPECT_FALSE(WriteFileAtomic("busy", "data", 4));
    EXPECT_EQ(testsupport::ReadFile(mDir / "busy/inside.txt"), "keep");
    // The rename is the last step, so by then a temporary file had been written; the listing shows
    // that it was removed after the failure.
    EXPECT_EQ(Listing(mDir.Path()), std::vector<std::string>{"busy"});

    // A folder on the way is a file: the folders cannot be made.
    testsupport::WriteFile(mDir / "plain", "file");
    EXPECT_FALSE(WriteFileAtomic("plain/sub/x.dat", "data", 4));
    EXPECT_EQ(testsupport::ReadFile(mDir / "plain"), "file");
}

TEST_F(ResolverTest, AStreamWriterReplacesTheTargetOnlyWhenItSaysItWroteAll)
{
    testsupport::WriteFile(mDir / "shot.png", "old");
    const auto writer = [](bool says) {
        // fputs returns a negative value on failure. The bytes are written in both cases and only
        // the returned answer differs, so the test shows that the answer decides whether the
        // target is replaced.
        return [says](FILE* stream) { return std::fputs("new picture", stream) >= 0 && says; };
    };
    // Half written, then refused: the old file stays and nothing is left.
    EXPECT_FALSE(WriteFileAtomicStream("shot.png", writer(false)));
    EXPECT_EQ(testsupport::ReadFile(mDir / "shot.png"), "old");
    EXPECT_EQ(Listing(mDir.Path()), std::vector<std::string>{"shot.png"});

    ASSERT_TRUE(WriteFileAtomicStream("Shots/shot.png", writer(true)));
    ASSERT_TRUE(WriteFileAtomicStream("SHOT.PNG", writer(true)));
    EXPECT_EQ(testsupport::ReadFile(mDir / "shot.png"), "new picture");
    EXPECT_EQ(testsupport::ReadFile(mDir / "Shots/shot.png"), "new picture");
    // Capitals sort before small letters in byte order, so "Shots" comes first. SHOT.PNG is absent
    // because that save went to the existing shot.png.
    EXPECT_EQ(Listing(mDir.Path()), (std::vector<std::string>{"Shots", "shot.png"}));
}

TEST_F(ResolverTest, FailedAtomicWriteInAReadOnlyFolderLeavesTheOldFile)
{
    testsupport::WriteFile(mDir / "ro/users.dat", "old");
    // Without write permission the folder can still be listed and entered, but no temporary file
    // can be created in it.
    fs::permissions(mDir / "ro", fs::perms::owner_read | fs::perms::owner_exec);
    {
        // Root ignores permission bits, and the saves below would then succeed. Trying to create a
        // file settles it without asking who the user is.
        std::ofstream probe(mDir / "ro/probe");
        if (probe) {
            // Skipping returns at once, so the permissions are given back first; otherwise the
            // folder could not be emptied at clean-up.
            fs::permissions(mDir / "ro", fs::perms::owner_all);
            GTEST_SKIP() << "this user may write into read-only folders";
        }
    }
    EXPECT_FALSE(WriteFileAtomic("ro/users.dat", "new", 3));
    EXPECT_FALSE(WriteFileAtomic("ro/missing/users.dat", "new", 3));
    fs::permissions(mDir / "ro", fs::perms::owner_all);
    EXPECT_EQ(testsupport::ReadFile(mDir / "ro/users.dat"), "old");
    EXPECT_EQ(Listing(mDir / "ro"), std::vector<std::string>{"users.dat"});
}

// A process id no system hands out (above the largest possible pid_max), so
// its temporary files are those of a save that was killed.
constexpr const char* kDeadPid = "4194305";

TEST_F(ResolverTest, TemporaryFilesOfInterruptedSavesGoAtTheNextSaveOfTheirTarget)
{
    // The number after the process id tells the saves of one process apart. A file with our own id
    // may belong to a save still under way and has to stay.
    const std::string self = std::to_string(platform::CurrentProcessId());
    struct Case {
        std::string name;
        bool removed;
    };
    // A leftover is named ".<target>.tmp-<pid>-<number>", also accepted without the first dash. It
    // goes only if the whole name fits, the target is the one being saved and the process is gone.
    // Process 1 is the init process, which is running as long as the system is.
    const std::vector<Case> cases = {
        {std::string(".t.dat.tmp-") + kDeadPid + "-0", true},
        {std::string(".t.dat.tmp-") + kDeadPid + "-123", true},
        {std::string(".t.dat.tmp") + kDeadPid + "-7", true}, // as earlier versions named them
        {".t.dat.tmp-1-0", false},                           // its process is running
        {".t.dat.tmp-" + self + "-99", false},               // a save of this process
        {std::string(".other.dat.tmp-") + kDeadPid + "-0", false}, // another target
        {std::string(".t.dat.tmp-") + kDeadPid + "-0x", false},    // not a name we make
        {std::string(".t.dat.tmp-") + kDeadPid, false},
        {std::string("t.dat.tmp-") + kDeadPid + "-0", false},
        {".t.dat.tmp--0", false},
    };
    for (const Case& c : cases)
        testsupport::WriteFile(mDir / ("saves/" + c.name), "27 MB of an old save");
    // The name fits in every respect, so only its being a folder can keep it from being removed.
    fs::create_directory(mDir / ("saves/.t.dat.tmp-" + std::string(kDeadPid) + "-1")); // a folder stays

    // The clean-up is part of an ordinary save and covers leftovers of that target alone.
    ASSERT_TRUE(WriteFileAtomic("saves/t.dat", "new", 3));
    EXPECT_EQ(testsupport::ReadFile(mDir / "saves/t.dat"), "new");
    for (const Case& c : cases)
        EXPECT_EQ(fs::exists(mDir / ("saves/" + c.name)), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_directory(mDir / ("saves/.t.dat.tmp-" + std::string(kDeadPid) + "-1")));
}

TEST_F(ResolverTest, ASaveStillRunningKeepsItsTemporaryFile)
{
    testsupport::WriteFile(mDir / "t.dat", "old");
    Replacement running;
    // Creates the temporary file and leaves it open to be finished or abandoned. Until then t.dat
    // keeps its old contents.
    ASSERT_TRUE(BeginReplace("t.dat", running));
    ASSERT_TRUE(fs::exists(running.temp));
    // rfind with position 0 only tries the start of the string, so this is a prefix test.
    EXPECT_EQ(running.temp.rfind(".t.dat.tmp-", 0), 0u) << running.temp;
    ASSERT_TRUE(WriteFileAtomic("t.dat", "other", 5)); // cleans up, but not this one
    EXPECT_TRUE(fs::exists(running.temp));
    ASSERT_TRUE(FinishReplace(running));
    // Nothing was written to the running replacement, so finishing it puts an empty file over
    // "other". The save that finishes last wins, whichever began first.
    EXPECT_EQ(testsupport::ReadFile(mDir / "t.dat"), "");
    EXPECT_EQ(Listing(mDir.Path()), std::vector<std::string>{"t.dat"});

    // An abandoned replacement leaves the target as it was, and nothing else.
    Replacement dropped;
    ASSERT_TRUE(BeginReplace("t.dat", dropped));
    AbandonReplace(dropped);
    EXPECT_EQ(Listing(mDir.Path()), std::vector<std::string>{"t.dat"});
}

// Sets the umask for the life of the object.
class ScopedUmask {
public:
    // Relies on SetFileCreationMask returning the mask it replaces, which the destructor puts
    // back. The mask belongs to the whole process, so it must not leak into other tests.
    explicit ScopedUmask(uint32_t mask) : mOld(platform::SetFileCreationMask(mask)) {}
    ~ScopedUmask() { platform::SetFileCreationMask(mOld); }

private:
    uint32_t mOld;
};

fs::perms Mode(const std::string& path)
{
    // symlink_status describes a link itself instead of the file it points to. Masking leaves just
    // the permission bits for comparison.
    return fs::symlink_status(path).permissions() & fs::perms::mask;
}

constexpr fs::perms k0755 = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec;
constexpr fs::perms k0644 =
    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;

TEST_F(ResolverTest, FoldersMadeForSavesAreNeverWritableByOthers)
{
    // With a mask of 0 the modes on disk are exactly those asked for, so the code itself has to
    // ask for 0755 and 0644 instead of relying on the umask.
    ScopedUmask open(0);
    ASSERT_TRUE(WriteFileAtomic("made/deeper/save.dat", "x", 1));
    EXPECT_EQ(Mode(mDir / "made"), k0755);
    EXPECT_EQ(Mode(mDir / "made/deeper"), k0755);
    EXPECT_EQ(Mode(mDir / "made/deeper/save.dat"), k0644);

    // A stricter umask still applies.
    ScopedUmask strict(077);
    // 077 takes away all rights of group and others: 0755 becomes 0700 and 0644 becomes 0600.
    ASSERT_TRUE(WriteFileAtomic("private/save.dat", "x", 1));
    EXPECT_EQ(Mode(mDir / "private"), fs::perms::owner_all);
    EXPECT_EQ(Mode(mDir / "private/save.dat"), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(ResolverTest, AReplacedFileKeepsItsPermissionsAndALinkIsNotWrittenThrough)
{
    testsupport::WriteFile(mDir / "private.dat", "old");
    fs::permissions(mDir / "private.dat", fs::perms::owner_read | fs::perms::owner_write);
    // The replacement is a new file that would normally get 0644, so the mode 0600 has to be
    // carried over from the old one. Otherwise a save would open a private file to others.
    ASSERT_TRUE(WriteFileAtomic("private.dat", "new", 3));
    EXPECT_EQ(testsupport::ReadFile(mDir / "private.dat"), "new");
    EXPECT_EQ(Mode(mDir / "private.dat"), fs::perms::owner_read | fs::perms::owner_write);

    testsupport::WriteFile(mDir / "elsewhere/precious.txt", "precious");
    fs::create_symlink(mDir / "elsewhere/precious.txt", mDir / "link.dat");
    // Renaming over a link replaces the link, not what it points to. Opening link.dat for writing
    // would have overwritten precious.txt.
    ASSERT_TRUE(WriteFileAtomic("link.dat", "new", 3));
    EXPECT_EQ(testsupport::ReadFile(mDir / "elsewhere/precious.txt"), "precious");
    EXPECT_FALSE(fs::is_symlink(mDir / "link.dat"));
    EXPECT_EQ(testsupport::ReadFile(mDir / "link.dat"), "new");
}

TEST_F(ResolverTest, FilesKeptAsideAreNumberedAndNeverOverwritten)
{
    testsupport::WriteFile(mDir / "Game.registry", "first");
    // The result is the new name in the spelling on disk, not the one asked for, and the file has
    // been moved, not copied.
    EXPECT_EQ(KeepFileAside("game.REGISTRY", "damaged"), "Game.registry.damaged-1");
    EXPECT_FALSE(fs::exists(mDir / "Game.registry"));
    testsupport::WriteFile(mDir / "Game.registry", "second");
    EXPECT_EQ(KeepFileAside("Game.registry", "damaged"), "Game.registry.damaged-2");
    // A file that the function did not make takes number 3, so the next one kept aside has to move
    // on to 4.
    testsupport::WriteFile(mDir / "Game.registry.damaged-3", "somebody's");
    testsupport::WriteFile(mDir / "Game.registry", "third");
    EXPECT_EQ(KeepFileAside("Game.registry", "damaged"), "Game.registry.damaged-4");
    EXPECT_EQ(testsupport::ReadFile(mDir / "Game.registry.damaged-1"), "first");
    EXPECT_EQ(testsupport::ReadFile(mDir / "Game.registry.damaged-2"), "second");
    EXPECT_EQ(testsupport::ReadFile(mDir / "Game.registry.damaged-3"), "somebody's");
    EXPECT_EQ(testsupport::ReadFile(mDir / "Game.registry.damaged-4"), "third");
    // An empty result means that nothing was kept. Missing names and folders both give it, and a
    // folder stays where it is.
    EXPECT_EQ(KeepFileAside("missing", "damaged"), "");
    fs::create_directory(mDir / "folder");
    EXPECT_EQ(KeepFileAside("folder", "damaged"), "");
    EXPECT_TRUE(fs::is_directory(mDir / "folder"));
}

} // namespace
