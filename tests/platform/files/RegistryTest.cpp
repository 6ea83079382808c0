/*
 * Tests a settings store that behaves like the Windows registry but keeps each application's keys
 * in one text file under the config folder. Most tests write through the Set helper, read back
 * through Get, then reset the cache so that the next read has to come from the file. Others write
 * the file directly, or inject faults, to see how damage and failed writes are handled. The cache
 * and the faults belong to the whole process, so the fixture clears both before and after each
 * test.
 */
#include "platform/files/Registry.h"
#include "platform/system/Process.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::RegistryKey;

using testsupport::ScopedEnv;

// A value as the store should return it. The defaulted comparison covers type and bytes together,
// so the right bytes under the wrong type still fail.
struct Stored {
    uint32_t type;
    std::string bytes;
    bool operator==(const Stored&) const = default;
};

// Each test gets an empty config folder and a store that has read nothing.
class Registry : public ::testing::Test {
protected:
    // mEnv is built from mDir and therefore has to be declared after it. The config folder itself
    // is not created here, which lets tests check that refused calls do not create it either.
    Registry() : mEnv("XDG_CONFIG_HOME", (mDir / "config").c_str())
    {
        platform::SetRegistryFaults({});
        platform::ResetRegistryCache();
    }
    // The body runs before the members are destroyed, so the store is reset while the temporary
    // folder and the variable are still in place.
    ~Registry() override
    {
        platform::SetRegistryFaults({});
        platform::ResetRegistryCache();
    }

    std::string Config() const { return mDir / "config"; }
    // The name is that of the file on disk: the application key in small letters plus ".registry",
    // as in "korvo.registry" for SOFTWARE\Korvo.
    std::string StoreFile(const std::string& name) const { return Config() + "/" + name; }

    // Goes through the whole cycle of creating or opening the key, setting and closing. False
    // means that either the key could not be made or the value was refused.
    static bool Set(std::string_view path, std::string_view name, uint32_t type, const std::string& bytes)
    {
        RegistryKey* key = platform::CreateRegistryKey(path);
        if (!key)
            return false;
        bool ok = platform::SetRegistryValue(key, name, type, bytes.data(), static_cast<uint32_t>(bytes.size()));
        platform::CloseRegistryKey(key);
        return ok;
    }

    // Asks for the length first, then reads into a buffer of exactly that size. A missing key and
    // a missing value both give nullopt; a disagreement between the two queries is reported as a
    // test failure on the spot.
    static std::optional<Stored> Get(std::string_view path, std::string_view name)
    {
        RegistryKey* key = platform::OpenRegistryKey(path, false);
        if (!key)
            return std::nullopt;
        std::optional<Stored> result;
        // Neither 99 nor the one below is a type that these tests store, so a query that succeeds
        // without setting the type cannot pass for a correct one.
        uint32_t type = 99;
        uint32_t length = 0;
        if (platform::QueryRegistryValue(key, name, &type, nullptr, &length)) {
            std::string bytes(length, '\0');
            uint32_t type2 = 99;
            // For an empty value the buffer has no room, but data() of a std::string is not null,
            // so this still counts as a read and not as a second length query.
            if (platform::QueryRegistryValue(key, name, &type2, bytes.data(), &length) && type2 == type &&
                length == bytes.size())
                result = Stored{type, bytes};
            else
                ADD_FAILURE() << "length query and read disagree for " << name;
        }
        platform::CloseRegistryKey(key);
        return result;
    }

    static bool KeyExists(std::string_view path)
    {
        // The close below also runs when opening gave null, so CloseRegistryKey has to accept
        // that. Afterwards the pointer is only compared with null.
        RegistryKey* key = platform::OpenRegistryKey(path, false);
        platform::CloseRegistryKey(key);
        return key != nullptr;
    }

    testsupport::TempDir mDir;
    ScopedEnv mEnv;
};

// Both ends are included. The counter is an int, since an unsigned char could never pass 255 to
// end the loop.
std::string AllBytes(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i)
        s += static_cast<char>(i);
    return s;
}

// Lowest byte first, the order in which the store keeps a dword: 0x12345678 becomes 78 56 34 12,
// and 85 becomes 55 00 00 00.
std::string Dword(uint32_t v)
{
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

TEST_F(Registry, ValuesKeepTypeAndExactBytesInMemoryAndOnDisk)
{
    using namespace std::string_literals;
    struct Case {
        std::string name;
        Stored value;
    };
    // Picked to stress the text format: a dword of only three bytes, strings with and without a
    // final zero, text that looks like an escape, type numbers without a name, and names with
    // quotes, brackets and control bytes. The s suffix keeps the zero bytes that a plain literal
    // would be cut off at.
    const std::vector<Case> cases = {
        {"MusicVolume", {platform::reg::kDword, Dword(85)}},
        {"PreferredX", {platform::reg::kDword, Dword(0xFFFFFFFFu)}},
        {"Dword", {platform::reg::kDword, "\x78\x56\x34\x12"s}},
        {"ShortDword", {platform::reg::kDword, "\x01\x02\x03"s}},
        {"DemoJumpTime", {platform::reg::kString, "12:30"}},          // no terminating zero
        {"FailureReason", {platform::reg::kString, "No 3D card\0"s}}, // with one
        {"EveryByte", {platform::reg::kString, AllBytes(1, 255) + "\0"s + "\"%\"%00"}},
        {"EmptyString", {platform::reg::kString, ""}},
        {"DisplayGUID", {platform::reg::kBinary, AllBytes(0, 255)}},
        {"EmptyBinary", {platform::reg::kBinary, ""}},
        {"OtherType", {7, "\x00\xff\x10"s}},
        {"NoneType", {platform::reg::kNone, ""}},
        {"HighType", {0xFFFFFFFFu, "x"}},
        {"", {platform::reg::kDword, Dword(1)}}, // the key's unnamed value
        {"odd \"name\" %41 \x01\xff = [x] \\"s, {platform::reg::kString, "v"}},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(Set("SOFTWARE\\Korvo\\Game", c.name, c.value.type, c.value.bytes)) << c.name;
    // Checked only after all the values are in, so a value that overwrote another one would show.
    // This pass may be answered from memory; the one after the reset has to parse the file.
    for (const Case& c : cases)
        EXPECT_EQ(Get("SOFTWARE\\Korvo\\Game", c.name), c.value) << c.name;

    platform::ResetRegistryCache();
    for (const Case& c : cases)
        EXPECT_EQ(Get("SOFTWARE\\Korvo\\Game", c.name), c.value) << "after re-reading: " << c.name;
    // Ties the literal bytes of the "Dword" case to the helper, which confirms the byte order used
    // throughout.
    EXPECT_EQ(Get("SOFTWARE\\Korvo\\Game", "Dword")->bytes, Dword(0x12345678));
}

TEST_F(Registry, FileIsReadableTextWrittenAtEachChange)
{
    using namespace std::string_literals;
    ASSERT_TRUE(Set("SOFTWARE\\Korvo\\Game", "Muted", platform::reg::kDword, Dword(1)));
    // Reaches the disk before the call returns: no close or flush needed.
    EXPECT_NE(testsupport::ReadFile(StoreFile("korvo.registry")).find("\"Muted\"=dword:00000001\n"), std::string::npos);

    // Quotes and percent signs are the characters the format uses itself. They come out as their
    // codes, %22 and %25.
    ASSERT_TRUE(Set("SOFTWARE\\Korvo\\Game", "DemoJumpTime", platform::reg::kString, "1:05 \"x\" 100%"));
    ASSERT_TRUE(Set("SOFTWARE\\Korvo\\Game\\Test3D", "FailureReason", platform::reg::kString, "No 3D\n\0"s));
    ASSERT_TRUE(Set("SOFTWARE\\Korvo\\Game\\Test3D", "DisplayGUID", platform::reg::kBinary, "\x00\x01\xab\xff"s));
    ASSERT_TRUE(Set("SOFTWARE\\Korvo\\Game\\Test3D", "Odd", 7, "\x02"));
    // Compares the whole file, so order matters: parents come before their sub-keys and values
    // stand in the order they were first set. SOFTWARE\Korvo has a section although it holds no
    // values, because creating a key creates its parents. Changing the format means changing this
    // text, and files already written must still be readable.
    EXPECT_EQ(testsupport::ReadFile(StoreFile("korvo.registry")),
              "; Settings store. Bytes outside printable ASCII, '\"' and '%' are written as %XX.\n"
              "\n[SOFTWARE\\Korvo]\n"
              "\n[SOFTWARE\\Korvo\\Game]\n"
              "\"Muted\"=dword:00000001\n"
              "\"DemoJumpTime\"=string:\"1:05 %22x%22 100%25\"\n"
              "\n[SOFTWARE\\Korvo\\Game\\Test3D]\n"
              "\"FailureReason\"=string:\"No 3D%0A%00\"\n"
              "\"DisplayGUID\"=binary:0001abff\n"
              "\"Odd\"=hex(7):02\n");
}

TEST_F(Registry, NamesIgnoreAsciiCaseAndKeepTheirFirstSpelling)
{
    // This first call fixes the spelling of the key and the value. The next one differs only in
    // case and must change the value without renaming anything.
    ASSERT_TRUE(Set("SOFTWARE\\MyCompany\\MyGame", "MusicVolume", platform::reg::kDword, Dword(50)));
    ASSERT_TRUE(Set("software\\MYCOMPANY\\mygame", "MUSICVOLUME", platform::reg::kDword, Dword(60)));
    ASSERT_TRUE(Set("Software\\mycompany\\MyGame\\TEST3D", "version", platform::reg::kDword, Dword(2)));
    ASSERT_TRUE(Set("SOFTWARE\\MyCompany\\MyGame\\Test3D", "Version", platform::reg::kDword, Dword(3)));

    EXPECT_EQ(Get("SOFTWARE\\mycompany\\MYGAME", "musicvolume"), (Stored{platform::reg::kDword, Dword(60)}));
    EXPECT_EQ(Get("SOFTWARE\\MyCompany\\MyGame\\test3d", "VERSION"), (Stored{platform::reg::kDword, Dword(3)}));
    // Only ASCII letters fold.
    ASSERT_TRUE(Set("SOFTWARE\\MyCompany\\MyGame", "\xC9t\xE9", platform::reg::kDword, Dword(1)));
    // C9 and E9 are a capital and a small letter in Latin-1, but the store does not treat them as
    // a pair. The t between them would fold, so only the high bytes keep the names apart.
    EXPECT_FALSE(Get("SOFTWARE\\MyCompany\\MyGame", "\xE9T\xE9"));

    // One file for every spelling, holding the first ones.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(Config()))
        files.push_back(e.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"mycompany.registry"});
    std::string text = testsupport::ReadFile(StoreFile("mycompany.registry"));
    // 60 is 3c in hexadecimal: the value of the second call under the spelling of the first.
    EXPECT_NE(text.find("[SOFTWARE\\MyCompany\\MyGame]\n\"MusicVolume\"=dword:0000003c\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[SOFTWARE\\MyCompany\\MyGame\\TEST3D]\n\"version\"=dword:00000003\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("MUSICVOLUME"), std::string::npos);
    // "mygame" could only come from the second call's path, since the first spelling "MyGame" has
    // capitals.
    EXPECT_EQ(text.find("mygame"), std::string::npos);
}

TEST_F(Registry, SubKeysAreSeparateKeysMadeWithTheirParents)
{
    // Only the deepest key is asked for; Company and Game have to come into being with it.
    RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\Company\\Game\\Test3D");
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(platform::SetRegistryValue(key, "RuntimeError", platform::reg::kString, "lost", 4));
    platform::CloseRegistryKey(key);

    EXPECT_TRUE(KeyExists("SOFTWARE\\Company"));
    EXPECT_TRUE(KeyExists("SOFTWARE\\Company\\Game"));
    EXPECT_TRUE(Get("SOFTWARE\\Company\\Game\\Test3D", "RuntimeError"));
    EXPECT_FALSE(Get("SOFTWARE\\Company\\Game", "RuntimeError"));
    // A backslash in a value name does not lead into a sub-key, and a value is not a key either,
    // as the next check shows.
    EXPECT_FALSE(Get("SOFTWARE\\Company\\Game", "Test3D\\RuntimeError"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\Company\\Game\\Test3D\\RuntimeError"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\Company\\Test3D"));

    platform::ResetRegistryCache();
    EXPECT_TRUE(KeyExists("SOFTWARE\\Company\\Game"));
    EXPECT_EQ(Get("SOFTWARE\\Company\\Game\\Test3D", "RuntimeError"), (Stored{platform::reg::kString, "lost"}));
}

TEST_F(Registry, PathsOutsideAnApplicationKeyAreRefused)
{
    // A path needs SOFTWARE and at least one more name, with no empty part at the start, in the
    // middle or at the end.
    for (const char* path : {"", "SOFTWARE", "SOFTWARE\\", "HARDWARE\\Game", "Game", "\\SOFTWARE\\Game",
                             "SOFTWARE\\\\Game", "SOFTWARE\\Game\\", "SOFTWARE\\Game\\\\Sub"}) {
        EXPECT_EQ(platform::CreateRegistryKey(path), nullptr) << path;
        EXPECT_EQ(platform::OpenRegistryKey(path, true), nullptr) << path;
        EXPECT_FALSE(platform::DeleteRegistryKey(path)) << path;
    }
    // Refused paths are turned down before anything touches the disk, so not even the config
    // folder appears.
    EXPECT_FALSE(fs::exists(Config()));

    // Keys nest at most 512 deep below SOFTWARE.
    std::string deep = "SOFTWARE\\Game";
    // Game is the first level and the loop adds 511 more, which makes exactly 512. One further
    // "\k" is refused.
    for (int i = 1; i < 512; ++i)
        deep += "\\k";
    ASSERT_TRUE(Set(deep, "Depth", platform::reg::kDword, Dword(512)));
    EXPECT_EQ(platform::CreateRegistryKey(deep + "\\k"), nullptr);
    // The limit has to be the same for reading as for creating, or a key that could be stored
    // would be lost on the next start.
    platform::ResetRegistryCache();
    EXPECT_EQ(Get(deep, "Depth"), (Stored{platform::reg::kDword, Dword(512)}));
}

TEST_F(Registry, QueryReportsTheLengthNeededAndLeavesTheBufferAlone)
{
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Warning", platform::reg::kString, "slow card"));
    RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\Game", false);
    ASSERT_NE(key, nullptr);

    char buf[16] = "untouched";
    uint32_t type = 0;
    // One byte less than the 9 of "slow card". The call fails, but still reports the type and the
    // length needed so that the caller can try again with a bigger buffer.
    uint32_t length = 8;
    EXPECT_FALSE(platform::QueryRegistryValue(key, "Warning", &type, buf, &length));
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(type, platform::reg::kString);
    EXPECT_STREQ(buf, "untouched");

    length = 9; // exactly enough
    // No terminating zero is added or counted, which is why the text is rebuilt from the length
    // and not read as a C string.
    EXPECT_TRUE(platform::QueryRegistryValue(key, "Warning", nullptr, buf, &length));
    EXPECT_EQ(std::string(buf, length), "slow card");

    type = 0;
    length = 0;
    // Without a buffer the call asks only for the length, so a starting length of 0 is not an
    // error.
    EXPECT_TRUE(platform::QueryRegistryValue(key, "Warning", &type, nullptr, &length));
    EXPECT_EQ(type, platform::reg::kString);
    EXPECT_EQ(length, 9u);
    // Asking just for the type, or just whether the value exists, is fine without a length. With a
    // buffer the length is required, since the store could not tell how much fits.
    EXPECT_TRUE(platform::QueryRegistryValue(key, "Warning", &type, nullptr, nullptr));
    EXPECT_FALSE(platform::QueryRegistryValue(key, "Warning", &type, buf, nullptr));

    // A missing value reports nothing.
    type = 42;
    length = 16;
    EXPECT_FALSE(platform::QueryRegistryValue(key, "Missing", &type, buf, &length));
    EXPECT_FALSE(platform::QueryRegistryValue(key, "Missing", &type, nullptr, &length));
    // The values set before the calls are still there: a missing value must not look like one of
    // length 0.
    EXPECT_EQ(type, 42u);
    EXPECT_EQ(length, 16u);
    EXPECT_FALSE(platform::QueryRegistryValue(nullptr, "Warning", &type, buf, &length));
    platform::CloseRegistryKey(key);
}

TEST_F(Registry, OpeningNeverCreatesAndReadOnlyKeysRefuseChanges)
{
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Game", false), nullptr);
    // Asking for write access does not turn opening into creating; only CreateRegistryKey makes
    // keys.
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Game", true), nullptr);
    EXPECT_FALSE(fs::exists(Config()));

    ASSERT_TRUE(Set("SOFTWARE\\Game", "Muted", platform::reg::kDword, Dword(1)));
    // The application's file exists by now, so this checks the key itself and not just the missing
    // file.
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Game\\Test3D", false), nullptr);
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Game\\Test3D", true), nullptr);
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game\\Test3D"));

    RegistryKey* reader = platform::OpenRegistryKey("SOFTWARE\\Game", false);
    ASSERT_NE(reader, nullptr);
    uint32_t zero = 0;
    // Whether a change is allowed depends on how the handle was opened. The same call succeeds
    // further down through a writable one.
    EXPECT_FALSE(platform::SetRegistryValue(reader, "Muted", platform::reg::kDword, &zero, 4));
    EXPECT_FALSE(platform::DeleteRegistryValue(reader, "Muted"));
    platform::CloseRegistryKey(reader);
    EXPECT_EQ(Get("SOFTWARE\\Game", "Muted"), (Stored{platform::reg::kDword, Dword(1)}));

    RegistryKey* writer = platform::OpenRegistryKey("SOFTWARE\\Game", true);
    ASSERT_NE(writer, nullptr);
    EXPECT_TRUE(platform::SetRegistryValue(writer, "Muted", platform::reg::kDword, &zero, 4));
    // Null data is refused when the length is not 0, and the value set just before stays as it is.
    EXPECT_FALSE(platform::SetRegistryValue(writer, "Muted", platform::reg::kDword, nullptr, 4));
    platform::CloseRegistryKey(writer);
    EXPECT_EQ(Get("SOFTWARE\\Game", "Muted"), (Stored{platform::reg::kDword, Dword(0)}));
}

TEST_F(Registry, DeletesOnlyKeysWithoutSubKeysAndExistingValues)
{
    ASSERT_TRUE(Set("SOFTWARE\\Game\\Test3D", "Version", platform::reg::kDword, Dword(2)));
    ASSERT_TRUE(Set("SOFTWARE\\Game\\Test3D\\Deeper", "X", platform::reg::kDword, Dword(2)));
    // Its name begins with "Test3D", so a search for sub-keys that compared only the start of the
    // path would take it for a child and block the deletion of Test3D.
    ASSERT_TRUE(Set("SOFTWARE\\Game\\Test3D Sibling", "X", platform::reg::kDword, Dword(2)));
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Is3D", platform::reg::kDword, Dword(1)));

    // Refused because Deeper is still there. Keys have to be deleted from the deepest upwards;
    // values inside a key do not block it, as the deletion of Test3D shows below.
    EXPECT_FALSE(platform::DeleteRegistryKey("SOFTWARE\\Game\\Test3D"));
    EXPECT_FALSE(platform::DeleteRegistryKey("SOFTWARE\\Game"));
    EXPECT_TRUE(platform::DeleteRegistryKey("SOFTWARE\\Game\\test3d\\DEEPER"));
    EXPECT_FALSE(platform::DeleteRegistryKey("SOFTWARE\\Game\\Test3D\\Deeper"));
    EXPECT_TRUE(platform::DeleteRegistryKey("SOFTWARE\\Game\\Test3D")); // the sibling is no sub-key
    EXPECT_TRUE(KeyExists("SOFTWARE\\Game\\Test3D Sibling"));

    RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\Game", true);
    ASSERT_NE(key, nullptr);
    EXPECT_FALSE(platform::DeleteRegistryValue(key, "Missing"));
    EXPECT_TRUE(platform::DeleteRegistryValue(key, "IS3D"));
    // The value went with the call before, so a second deletion has nothing to remove and says so.
    EXPECT_FALSE(platform::DeleteRegistryValue(key, "Is3D"));
    platform::CloseRegistryKey(key);

    // The deletions must have reached the file as well; otherwise the keys would come back on the
    // next start.
    platform::ResetRegistryCache();
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game\\Test3D"));
    EXPECT_TRUE(KeyExists("SOFTWARE\\Game\\Test3D Sibling"));
    EXPECT_FALSE(Get("SOFTWARE\\Game", "Is3D"));

    // A handle to a key deleted meanwhile reads and writes nothing.
    RegistryKey* stale = platform::OpenRegistryKey("SOFTWARE\\Game\\Test3D Sibling", true);
    ASSERT_NE(stale, nullptr);
    EXPECT_TRUE(platform::DeleteRegistryKey("SOFTWARE\\Game\\Test3D Sibling"));
    // Writing through the stale handle must not bring the key back to life. The handle stays valid
    // to close, and closing it is still up to the caller.
    EXPECT_FALSE(platform::SetRegistryValue(stale, "X", platform::reg::kDword, "\1\0\0\0", 4));
    EXPECT_FALSE(platform::QueryRegistryValue(stale, "X", nullptr, nullptr, nullptr));
    platform::CloseRegistryKey(stale);
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game\\Test3D Sibling"));
}

TEST_F(Registry, FailedWriteReturnsFalseAndKeepsOldValueAndFile)
{
    ASSERT_TRUE(Set("SOFTWARE\\Game", "InProgress", platform::reg::kDword, Dword(1)));
    ASSERT_TRUE(Set("SOFTWARE\\Game\\Test3D", "Version", platform::reg::kDword, Dword(2)));
    // The file as last written successfully. Every refused change below has to leave it identical,
    // byte for byte.
    const std::string before = testsupport::ReadFile(StoreFile("game.registry"));

    platform::RegistryFaults faults;
    // Makes the store's writes fail while opening and reading go on working, so the handle below
    // can still be had.
    faults.failWrite = true;
    platform::SetRegistryFaults(faults);
    RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\Game", true);
    ASSERT_NE(key, nullptr);
    uint32_t zero = 0;
    // Memory and disk must stay in step. If the new value stayed in memory after a failed write,
    // Get would return 0 here and the next successful write would save it.
    EXPECT_FALSE(platform::SetRegistryValue(key, "InProgress", platform::reg::kDword, &zero, 4));
    EXPECT_FALSE(platform::SetRegistryValue(key, "New", platform::reg::kDword, &zero, 4));
    EXPECT_FALSE(platform::DeleteRegistryValue(key, "InProgress"));
    EXPECT_FALSE(platform::DeleteRegistryKey("SOFTWARE\\Game\\Test3D"));
    EXPECT_EQ(platform::CreateRegistryKey("SOFTWARE\\Game\\Other"), nullptr);
    RegistryKey* existing = platform::CreateRegistryKey("SOFTWARE\\Game\\Test3D"); // nothing to write
    EXPECT_NE(existing, nullptr);
    platform::CloseRegistryKey(existing);

    EXPECT_EQ(testsupport::ReadFile(StoreFile("game.registry")), before);
    EXPECT_EQ(Get("SOFTWARE\\Game", "InProgress"), (Stored{platform::reg::kDword, Dword(1)}));
    EXPECT_FALSE(Get("SOFTWARE\\Game", "New"));
    EXPECT_TRUE(KeyExists("SOFTWARE\\Game\\Test3D"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game\\Other"));

    // The next successful write carries none of the refused changes.
    platform::SetRegistryFaults({});
    // The handle opened during the fault goes on working once writing is possible again. This
    // rewrites the whole file from memory, which is where leftovers of the refused changes would
    // show.
    EXPECT_TRUE(platform::SetRegistryValue(key, "Muted", platform::reg::kDword, &zero, 4));
    platform::CloseRegistryKey(key);
    platform::ResetRegistryCache();
    EXPECT_EQ(Get("SOFTWARE\\Game", "InProgress"), (Stored{platform::reg::kDword, Dword(1)}));
    EXPECT_FALSE(Get("SOFTWARE\\Game", "New"));
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game\\Other"));
    EXPECT_TRUE(Get("SOFTWARE\\Game", "Muted"));
}

TEST_F(Registry, SeveralValuesAreSetWithOneRewriteAllOrNone)
{
    ASSERT_TRUE(Set("SOFTWARE\\Game\\Test3D", "Version", platform::reg::kDword, Dword(1)));
    RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\Game\\Test3D", true);
    ASSERT_NE(key, nullptr);
    const std::string two = Dword(2);
    const std::string guid = AllBytes(0, 15);
    // The entries only point at the bytes, so two and guid have to live until the last call that
    // uses this array.
    const platform::RegistryValueToSet values[] = {
        {"Version", platform::reg::kDword, two.data(), 4},
        {"DisplayGUID", platform::reg::kBinary, guid.data(), 16},
        {"Warning", platform::reg::kString, "", 0},
    };

    // The store refuses the write: none of them is set, on disk or in memory.
    const std::string before = testsupport::ReadFile(StoreFile("game.registry"));
    platform::RegistryFaults faults;
    faults.failWrite = true;
    platform::SetRegistryFaults(faults);
    // Version already exists with the value 1, while the other two are new. After the refusal the
    // old value must be back and the new names absent.
    EXPECT_FALSE(platform::SetRegistryValues(key, values));
    platform::SetRegistryFaults({});
    EXPECT_EQ(testsupport::ReadFile(StoreFile("game.registry")), before);
    EXPECT_EQ(Get("SOFTWARE\\Game\\Test3D", "Version"), (Stored{platform::reg::kDword, Dword(1)}));
    EXPECT_FALSE(Get("SOFTWARE\\Game\\Test3D", "DisplayGUID"));

    // The counter runs on through the whole process, so only the difference counts. Three separate
    // calls would rewrite the file three times and could stop halfway.
    const uint64_t rewrites = platform::RegistryRewriteCount();
    EXPECT_TRUE(platform::SetRegistryValues(key, values));
    EXPECT_EQ(platform::RegistryRewriteCount() - rewrites, 1u);
    platform::CloseRegistryKey(key);
    platform::ResetRegistryCache();
    EXPECT_EQ(Get("SOFTWARE\\Game\\Test3D", "Version"), (Stored{platform::reg::kDword, two}));
    EXPECT_EQ(Get("SOFTWARE\\Game\\Test3D", "DisplayGUID"), (Stored{platform::reg::kBinary, guid}));
    EXPECT_EQ(Get("SOFTWARE\\Game\\Test3D", "Warning"), (Stored{platform::reg::kString, ""}));
}

TEST_F(Registry, DiskThatRefusesWritesFailsTheCall)
{
    // A folder where the file should be: unreadable, so empty, and unwritable.
    fs::create_directories(StoreFile("game.registry"));
    // Being unable to read the file counts as having no keys, not as an error. The failure shows
    // only when something has to be written.
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game"));
    EXPECT_EQ(platform::CreateRegistryKey("SOFTWARE\\Game"), nullptr);
    // The key that could not be saved must not remain in memory either.
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game"));

    // A config "folder" that is a file.
    testsupport::TempDir other;
    testsupport::WriteFile(other / "config", "not a folder");
    // Replaces the fixture's setting for the rest of the test. It is declared after other, so it
    // is destroyed before that folder goes.
    ScopedEnv env("XDG_CONFIG_HOME", (other / "config").c_str());
    EXPECT_EQ(platform::CreateRegistryKey("SOFTWARE\\Game"), nullptr);
    EXPECT_EQ(testsupport::ReadFile(other / "config"), "not a folder");
}

TEST_F(Registry, InjectedOpenAndCreateFailures)
{
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Muted", platform::reg::kDword, Dword(1)));

    platform::RegistryFaults faults;
    faults.failOpen = true;
    platform::SetRegistryFaults(faults);
    // The key exists, so null here comes from the injected fault alone, for reading and for
    // writing.
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Game", false), nullptr);
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Game", true), nullptr);

    // Cleared first so that failOpen does not carry over and hide what failCreate does by itself.
    faults = {};
    faults.failCreate = true;
    platform::SetRegistryFaults(faults);
    EXPECT_EQ(platform::CreateRegistryKey("SOFTWARE\\Game"), nullptr);
    EXPECT_EQ(platform::CreateRegistryKey("SOFTWARE\\Game\\New"), nullptr);
    // failCreate refuses every request for a writable key, even an existing one. Opening for
    // reading still works, as the next line shows.
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Game", true), nullptr);
    EXPECT_EQ(Get("SOFTWARE\\Game", "Muted"), (Stored{platform::reg::kDword, Dword(1)}));

    platform::SetRegistryFaults({});
    // Checked after the faults are gone, so a key that had been made in spite of the refusal would
    // be visible.
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game\\New"));
}

TEST_F(Registry, HandWrittenFileWithCommentsAndCrLfReads)
{
    // Differs from what the store writes: Windows line ends, sections out of order, another case,
    // small hexadecimal digits and raw bytes above ASCII. All of it has to be accepted.
    testsupport::WriteFile(StoreFile("game.registry"),
                           "; kept by hand\r\n"
                           "\r\n"
                           "[software\\GAME\\Test3D]\r\n" // parents implied
                           "\"Version\"=dword:0000000A\r\n"
                           "\"Text\"=string:\"caf\xC3\xA9 %e9%0a\"\r\n"
                           "[SOFTWARE\\Game]\r\n"
                           "\"Empty\"=binary:\r\n");
    EXPECT_EQ(Get("SOFTWARE\\Game\\Test3D", "Version"), (Stored{platform::reg::kDword, Dword(10)}));
    // The raw bytes C3 A9 pass through as they are, while %e9 and %0a are decoded to single bytes.
    // The carriage return at the end of the line is not part of the value.
    EXPECT_EQ(Get("SOFTWARE\\Game\\Test3D", "Text"), (Stored{platform::reg::kString, "caf\xC3\xA9 \xE9\n"}));
    EXPECT_EQ(Get("SOFTWARE\\Game", "Empty"), (Stored{platform::reg::kBinary, ""}));
}

TEST_F(Registry, DamagedLinesAreSkippedAndEveryOtherLineIsRead)
{
    using namespace std::string_literals;
    const std::string head = "[SOFTWARE\\Game]\n";
    // Game plus 512 sub-keys makes 513 levels, one more than the store allows, so this header has
    // to be refused like a damaged one.
    std::string tooDeep = "[SOFTWARE\\Game";
    for (int i = 0; i < 512; ++i)
        tooDeep += "\\k";
    tooDeep += "]\n";
    // Each damaged text sits between a sound value of its own key before it
    // and a sound section after it.
    const std::vector<std::string> damaged = {
        "\"Muted\"=dword:0000001\n",
        "\"Muted\"=dword:000000001\n",
        "\"Muted\"=dword:0000000g\n",
        "\"Muted\"=dword:\n",
        "\"Muted\"=int:1\n",
        "\"Muted\"dword:00000001\n",
        "\"Muted=dword:00000001\n",
        "\"Muted\"=dword00000001\n",
        "Muted=dword:00000001\n",
        "\"Text\"=string:\"open\n",
        "\"Text\"=string:\"a\"b\"\n",
        "\"Text\"=string:unquoted\n",
        "\"Text\"=string:\"bad %G0\"\n",
        "\"Text\"=string:\"cut %4\"\n",
        "\"Text\"=string:\"%\"\n",
        "\"Na%me\"=string:\"x\"\n",
        "\"Bin\"=binary:abc\n",
        "\"Bin\"=binary:zz\n",
        "\"Odd\"=hex(abc):00\n",
        "\"Odd\"=hex():00\n",
        "\"Odd\"=hex(4294967296):00\n",
        "\"Odd\"=hex(99999999999999999999):00\n",
        "\"Odd\"=hex(7:00\n",
        " \"Muted\"=dword:00000001\n",
        // Damaged headers: the values below them have no key to go to.
        "[SOFTWARE\\Game\n\"Muted\"=dword:00000001\n",
        "[]\n\"Muted\"=dword:00000001\n",
        "[SOFTWARE]\n\"Muted\"=dword:00000001\n",
        "[SOFTWARE\\Other]\n\"Muted\"=dword:00000001\n", // another application's key
        "[HARDWARE\\Game]\n\"Muted\"=dword:00000001\n",
        "[SOFTWARE\\Game\\\\Sub]\n\"Muted\"=dword:00000001\n",
        "[SOFTWARE\\Game\\]\n\"Muted\"=dword:00000001\n",
        "[SOFTWARE\\Game\\a%5Cb]\n\"Muted\"=dword:00000001\n", // a separator smuggled into a name
        "[SOFTWARE\\Game]]x\n\"Muted\"=dword:00000001\n",
        tooDeep + "\"Muted\"=dword:00000001\n",
        "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\n"s,
        "\0\n"s,
        std::string(100000, '[') + "\n",
    };
    const std::string tail = "[SOFTWARE\\Game\\Tail]\n\"After\"=dword:00000002\n";
    for (const std::string& bad : damaged) {
        // The sound value before the damage shows that reading got that far, and the Tail section
        // after it shows that reading recovered. After a damaged header the Muted line must not
        // fall back to the section above it.
        testsupport::WriteFile(StoreFile("game.registry"), head + "\"Before\"=dword:00000001\n" + bad + tail);
        // The file was changed behind the store's back, so without a reset it would answer from
        // the previous round.
        platform::ResetRegistryCache();
        // Shortened for the failure messages, since one of the texts is 100,000 characters long.
        const std::string what = bad.substr(0, 60);
        EXPECT_EQ(Get("SOFTWARE\\Game", "Before"), (Stored{platform::reg::kDword, Dword(1)})) << what;
        EXPECT_EQ(Get("SOFTWARE\\Game\\Tail", "After"), (Stored{platform::reg::kDword, Dword(2)})) << what;
        // Covers every value name used in the damaged lines. "Name" is there as well in case the
        // reader dropped the bad percent sign and stored the rest.
        for (const char* name : {"Muted", "Text", "Na%me", "Name", "Bin", "Odd"})
            EXPECT_FALSE(Get("SOFTWARE\\Game", name)) << what;
        EXPECT_FALSE(KeyExists("SOFTWARE\\Other")) << what;
        EXPECT_FALSE(KeyExists("SOFTWARE\\Game\\Sub")) << what;
    }

    // A value before any key has none to go to.
    testsupport::WriteFile(StoreFile("game.registry"), "\"Muted\"=dword:00000001\n" + tail);
    platform::ResetRegistryCache();
    EXPECT_FALSE(Get("SOFTWARE\\Game", "Muted"));
    // The line without a key is dropped alone and does not stop the section after it from being
    // read.
    EXPECT_TRUE(Get("SOFTWARE\\Game\\Tail", "After"));

    // A name given twice keeps its first line; a key given twice gathers both.
    testsupport::WriteFile(StoreFile("game.registry"), head + "\"A\"=dword:00000001\n\"a\"=dword:00000002\n" + head +
                                                           "\"a\"=dword:00000003\n\"B\"=dword:00000004\n");
    platform::ResetRegistryCache();
    // A is 1 from its first line; the later 2 and 3 are ignored, also across the second header. B
    // appears only under that second header and still belongs to the same key.
    EXPECT_EQ(Get("SOFTWARE\\Game", "a"), (Stored{platform::reg::kDword, Dword(1)}));
    EXPECT_EQ(Get("SOFTWARE\\Game", "B"), (Stored{platform::reg::kDword, Dword(4)}));

    // Files with nothing sound in them read as empty.
    for (const std::string& content : {"\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "\0"s, std::string(100000, '['), tooDeep}) {
        // Neither a long line without an end nor a file that breaks off inside a header may
        // produce a key.
        testsupport::WriteFile(StoreFile("game.registry"), content);
        platform::ResetRegistryCache();
        EXPECT_FALSE(KeyExists("SOFTWARE\\Game")) << content.substr(0, 60);
    }
}

TEST_F(Registry, AByteOrderMarkIsAcceptedAndNotDamage)
{
    // EF BB BF is the UTF-8 mark that some editors put at the start of a file. Left in place it
    // would spoil the first header, and the values below would be lost with it.
    testsupport::WriteFile(StoreFile("game.registry"), "\xEF\xBB\xBF[SOFTWARE\\Game]\r\n\"Muted\"=dword:00000001\r\n");
    EXPECT_EQ(Get("SOFTWARE\\Game", "Muted"), (Stored{platform::reg::kDword, Dword(1)}));
    // The write matters: a damaged file is kept aside at the first change, so only now could a
    // copy appear.
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Jump", platform::reg::kDword, Dword(2)));
    EXPECT_FALSE(fs::exists(StoreFile("game.registry.damaged-1")));
}

TEST_F(Registry, ADamagedFileIsKeptBesideTheNewOneAndNeverOverwritten)
{
    // The one damaged line is Volume, since "int" is not a type the format knows. The lines around
    // it are sound and must survive the rewrite.
    const std::string first = "[SOFTWARE\\Game]\n\"Muted\"=dword:00000001\n\"Volume\"=int:70\n"
                              "\"Name\"=string:\"Anna\"\n";
    testsupport::WriteFile(StoreFile("game.registry"), first);
    EXPECT_EQ(Get("SOFTWARE\\Game", "Name"), (Stored{platform::reg::kString, "Anna"}));
    EXPECT_FALSE(fs::exists(StoreFile("game.registry.damaged-1"))); // reading changes nothing

    // A rewrite holds only what could be understood and would drop the Volume line for good. That
    // is why the old file is kept first, unchanged.
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Jump", platform::reg::kDword, Dword(3)));
    EXPECT_EQ(testsupport::ReadFile(StoreFile("game.registry.damaged-1")), first);
    platform::ResetRegistryCache();
    EXPECT_EQ(Get("SOFTWARE\\Game", "Muted"), (Stored{platform::reg::kDword, Dword(1)}));
    EXPECT_EQ(Get("SOFTWARE\\Game", "Name"), (Stored{platform::reg::kString, "Anna"}));
    EXPECT_EQ(Get("SOFTWARE\\Game", "Jump"), (Stored{platform::reg::kDword, Dword(3)}));

    // The file is sound now: further changes keep nothing more.
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Jump", platform::reg::kDword, Dword(4)));
    // Once rewritten, the file no longer counts as damaged. Without that, each change would leave
    // another copy behind.
    EXPECT_FALSE(fs::exists(StoreFile("game.registry.damaged-2")));

    // A second damaged file gets a second name; the first copy stays as it was.
    const std::string second = "[SOFTWARE\\Game]\n\"Muted\"=dword:00000000\ngarbage\n";
    testsupport::WriteFile(StoreFile("game.registry"), second);
    // Makes the store read the file again and notice the damage; the sound version from before is
    // still in its memory.
    platform::ResetRegistryCache();
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Jump", platform::reg::kDword, Dword(5)));
    EXPECT_EQ(testsupport::ReadFile(StoreFile("game.registry.damaged-1")), first);
    EXPECT_EQ(testsupport::ReadFile(StoreFile("game.registry.damaged-2")), second);

    // A file too big to be ours reads as empty, and is kept as well.
    const std::string huge(17u << 20, 'x');
    // 17 times 1,048,576 bytes, or 17,825,792. Such a file is turned away for its size, whatever
    // it contains.
    testsupport::WriteFile(StoreFile("game.registry"), huge);
    platform::ResetRegistryCache();
    EXPECT_FALSE(KeyExists("SOFTWARE\\Game"));
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Jump", platform::reg::kDword, Dword(6)));
    // The copy has the full size, so keeping a file aside does not depend on being able to read
    // it.
    EXPECT_EQ(fs::file_size(StoreFile("game.registry.damaged-3")), huge.size());
    EXPECT_LT(fs::file_size(StoreFile("game.registry")), 1000u);
}

TEST_F(Registry, TruncatedAndMutatedFilesNeverCrash)
{
    using namespace std::string_literals;
    // The values cover the forms a line can take, dword, string, binary and hex, so the cuts and
    // edits below reach each branch of the reader.
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Muted", platform::reg::kDword, Dword(1)));
    ASSERT_TRUE(Set("SOFTWARE\\Game", "Jump", platform::reg::kString, "1:00\0"s));
    ASSERT_TRUE(Set("SOFTWARE\\Game\\Test3D", "DisplayGUID", platform::reg::kBinary, AllBytes(0, 15)));
    ASSERT_TRUE(Set("SOFTWARE\\Game\\Test3D", "Odd", 9, "\x7f"));
    const std::string good = testsupport::ReadFile(StoreFile("game.registry"));
    // The random edits take a remainder by the length of this text, which must not be 0.
    ASSERT_FALSE(good.empty());

    // What a query returns does not matter here, since a damaged file may rightly lose values. The
    // test fails if the reader crashes or if Get finds that the length query and the read
    // disagree.
    auto probe = [&](const std::string& content) {
        testsupport::WriteFile(StoreFile("game.registry"), content);
        platform::ResetRegistryCache();
        for (const char* path : {"SOFTWARE\\Game", "SOFTWARE\\Game\\Test3D"})
            for (const char* name : {"Muted", "Jump", "DisplayGUID", "Odd"})
                (void)Get(path, name); // consistency is checked inside
    };
    // Cuts the file at every position, from nothing at all to all but the last byte, as an
    // interrupted write might leave it.
    for (std::size_t n = 0; n < good.size(); ++n)
        probe(good.substr(0, n));
    // The fixed seed makes each run try the same 200 files, so a failure can be repeated.
    std::mt19937 random(12345);
    for (int round = 0; round < 200; ++round) {
        std::string damaged = good;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            std::size_t at = random() % damaged.size();
            // Three kinds of damage: overwriting a byte, removing up to 8 bytes (erase stops at
            // the end by itself) and inserting one character.
            switch (random() % 3) {
            case 0:
                damaged[at] = static_cast<char>(random() % 256);
                break;
            case 1:
                damaged.erase(at, 1 + random() % 8);
                break;
            default:
                // Mostly characters that mean something to the format, so damage lands where the
                // reader takes decisions. The literal has 13 characters, and index 13 is its final
                // zero, so a zero byte can be inserted as well.
                damaged.insert(at, 1, "\"%\\[]:=\n\r0aF("[random() % 14]);
                break;
            }
            // Another edit may follow, and its remainder by a length of 0 would be undefined.
            if (damaged.empty())
                damaged = "x";
        }
        probe(damaged);
    }
}

TEST_F(Registry, OddApplicationKeyNamesStayInsideTheFolder)
{
    using namespace std::string_literals;
    const std::vector<std::string> names = {
        "..", ".", "...", "../escape", "a/b", "/", "/etc/passwd", ".hidden", "%2e%2e", "%", "~", " ",
        "name.registry", "C:", "a\0b"s, "\x01\x7f\xff", "Caf\xE9", "quote\"star*", "MixedCase",
    };
    // Application names become file names, and these include path parts, zero bytes and leading
    // dots. Each is stored as its own value, so two names sharing a file by mistake would be
    // noticed when read back.
    for (const std::string& name : names)
        ASSERT_TRUE(Set("SOFTWARE\\" + name, "Name", platform::reg::kString, name)) << name;
    // Another spelling of a name shares its file.
    ASSERT_TRUE(Set("SOFTWARE\\mixedcase", "Other", platform::reg::kDword, Dword(1)));

    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(mDir.Path()))
        top.push_back(e.path().filename().string());
    // Looks one level above the config folder, where a name such as "../escape" would have left
    // its file.
    EXPECT_EQ(top, std::vector<std::string>{"config"});
    std::set<std::string> files;
    for (const auto& e : fs::directory_iterator(Config())) {
        std::string file = e.path().filename().string();
        EXPECT_TRUE(e.is_regular_file()) << file;
        EXPECT_NE(file.front(), '.') << file;
        // The zero byte is added separately because it would end a plain literal. A file name
        // containing one would be cut short by the system, so "a\0b" has to be encoded.
        EXPECT_EQ(file.find_first_of("/\\\"*:"s + '\0'), std::string::npos) << file;
        EXPECT_TRUE(file.ends_with(".registry")) << file;
        files.insert(file);
    }
    // One file for each name: no two of them collide, and the second spelling of MixedCase added
    // none.
    EXPECT_EQ(files.size(), names.size());
    EXPECT_TRUE(files.count("mixedcase.registry"));
    // The suffix is added even to a name that already ends in it; otherwise this would share its
    // file with an application called "name".
    EXPECT_TRUE(files.count("name.registry.registry"));

    platform::ResetRegistryCache();
    // Reading the names back from disk shows that the encoding finds the same file again for each
    // of them.
    for (const std::string& name : names)
        EXPECT_EQ(Get("SOFTWARE\\" + name, "Name"), (Stored{platform::reg::kString, name})) << name;
    EXPECT_TRUE(Get("SOFTWARE\\MIXEDCASE", "Other"));

    // A name too long for a file name cannot be stored, and says so.
    EXPECT_EQ(platform::CreateRegistryKey("SOFTWARE\\" + std::string(300, 'x')), nullptr);
}

TEST_F(Registry, ConcurrentWritersLoseNothing)
{
    std::vector<std::thread> threads;
    // Threads 0 and 2 share key T0, and threads 1 and 3 share T1. All four write to the same file,
    // so both the key and the file are contended.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 20; ++i) {
                // Created anew in every round, so creating a key races with other threads that
                // create, write and close the same one.
                RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\Game\\T" + std::to_string(t % 2));
                std::string name = "V" + std::to_string(t) + "_" + std::to_string(i);
                uint32_t v = static_cast<uint32_t>(t * 100 + i);
                // Passes the number as it lies in memory, while the check below expects the lowest
                // byte first, so this assumes a little-endian machine.
                EXPECT_TRUE(platform::SetRegistryValue(key, name, platform::reg::kDword, &v, 4));
                platform::CloseRegistryKey(key);
            }
        });
    }
    // All writers have to be done before the reset; the check is about what reached the file.
    for (std::thread& t : threads)
        t.join();
    platform::ResetRegistryCache();
    // 80 values in all. Thread 3 in round 7, for example, wrote 307 as V3_7 under T1. A lost
    // update from two rewrites overlapping would show as a missing value.
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(Get("SOFTWARE\\Game\\T" + std::to_string(t % 2), "V" + std::to_string(t) + "_" + std::to_string(i)),
                      (Stored{platform::reg::kDword, Dword(static_cast<uint32_t>(t * 100 + i))}));
}

TEST(RegistryFolder, FoldersMadeForSettingsAreNeverWritableByOthers)
{
    testsupport::TempDir dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir / "home/config");
    // Outside the fixture, so the test has to clear what earlier tests left in memory itself.
    platform::ResetRegistryCache();
    // With no umask at work, the folder modes are exactly those the store asks for.
    const uint32_t old = platform::SetFileCreationMask(0);
    RegistryKey* key = platform::CreateRegistryKey("SOFTWARE\\Game");
    // Put back before the assertion, which would leave the function on failure and let the mask of
    // 0 reach later tests.
    platform::SetFileCreationMask(old);
    ASSERT_NE(key, nullptr);
    platform::CloseRegistryKey(key);
    // Forgets the key so that later tests do not find settings from a folder that is about to go.
    platform::ResetRegistryCache();
    const fs::perms expected = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec;
    // Both levels were missing and made by the same call. The upper one must be as strict as the
    // config folder itself.
    EXPECT_EQ(fs::status(dir / "home").permissions() & fs::perms::mask, expected);
    EXPECT_EQ(fs::status(dir / "home/config").permissions() & fs::perms::mask, expected);
}

TEST(RegistryFolder, XdgConfigHomeOrHomeDotConfig)
{
    struct Case {
        const char* xdg;
        const char* home;
        const char* expected;
    };
    // An empty or relative XDG_CONFIG_HOME is ignored, as if it were unset, and HOME takes over.
    // Slashes at the end are dropped, so "/home/u/" does not give a double slash and a HOME of "/"
    // gives "/.config".
    const Case cases[] = {
        {"/cfg/home/", "/home/u", "/cfg/home"},
        {"/cfg/home", "/home/u", "/cfg/home"},
        {nullptr, "/home/u", "/home/u/.config"},
        {"", "/home/u/", "/home/u/.config"},
        {"relative/path", "/home/u", "/home/u/.config"},
        {nullptr, "/", "/.config"},
    };
    for (const Case& c : cases) {
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        // Computed from the variables at the time of the call, so no cache reset is needed between
        // the cases. The null check keeps an unset variable from being streamed as a null pointer.
        EXPECT_EQ(platform::RegistryFolder(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
    }
}

} // namespace
