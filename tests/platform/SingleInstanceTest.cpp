/*
 * Tests the named lock that lets one holder exist per name, and the nudges other callers send to
 * that holder. Acquire takes a lock in a folder chosen from the environment, ListenForNudges opens
 * the holder's socket, NudgeInstance sends to it by name, and PollInstanceNudges hands what has
 * arrived to the installed delivery function. Here that function appends to gDelivered, which the
 * tests compare after polling. The first fixture gives the locks a runtime folder of their own;
 * the second covers the fallback under TMPDIR.
 */
#include "platform/SingleInstance.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ScopedEnv;

// Global because the delivery hook is a plain function pointer with no user argument. It outlives
// a test, so the SingleInstance fixture clears it.
std::vector<uint32_t> gDelivered;

void RecordDelivery(uint32_t message)
{
    gDelivered.push_back(message);
}

// The order is whatever the file system gives; callers only count the entries or check them one by
// one.
std::vector<std::string> Entries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    return names;
}

// Every lock lives in a runtime folder of its own, and nudges are recorded.
class SingleInstance : public ::testing::Test {
protected:
    SingleInstance() : mRuntime("XDG_RUNTIME_DIR", mDir.Path().c_str())
    {
        gDelivered.clear();
        platform::SetNudgeDelivery(&RecordDelivery);
    }
    // The hook is process-wide, so it is taken out again before the next test.
    ~SingleInstance() override { platform::SetNudgeDelivery(nullptr); }

    // Acquire returns an object even when the name is already taken; Held() tells the two outcomes
    // apart. alreadyHeld starts as true, so a successful take passes only if Acquire really clears
    // it.
    std::unique_ptr<platform::NamedInstanceLock> Take(std::u16string_view name, bool expectHeld = true)
    {
        bool alreadyHeld = true;
        auto lock = platform::NamedInstanceLock::Acquire(name, alreadyHeld);
        EXPECT_TRUE(lock);
        if (lock) {
            EXPECT_EQ(lock->Held(), expectHeld);
            EXPECT_EQ(alreadyHeld, !expectHeld);
        }
        return lock;
    }

    // mDir must stay ahead of mRuntime: members are initialised in declaration order, and mRuntime
    // reads mDir's path.
    testsupport::TempDir mDir;
    ScopedEnv mRuntime;
};

TEST_F(SingleInstance, LockIsExclusiveUntilItsHolderGoes)
{
    EXPECT_EQ(platform::InstanceLockFolder(), mDir.Path());
    auto first = Take(u"Mahjong Mutex");
    EXPECT_TRUE(testsupport::FileExists(mDir / "Mahjong Mutex.lock"));

    // A second open of the same file is refused, as another process would be.
    auto second = Take(u"Mahjong Mutex", false);
    // Another name is another lock.
    auto other = Take(u"Other Mutex");

    // The holder has to go before the third take, which would otherwise be refused just like the
    // second.
    first.reset();
    second.reset();
    auto third = Take(u"Mahjong Mutex");
}

TEST_F(SingleInstance, EachNudgeReachesTheHolderOnce)
{
    auto lock = Take(u"Game Mutex");
    lock->ListenForNudges(0xC123);

    // Two nudges sent before a poll are kept apart, not merged: one poll delivers both.
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    EXPECT_TRUE(gDelivered.empty()); // only the pump delivers
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered, (std::vector<uint32_t>{0xC123, 0xC123}));

    // The first poll used the nudges up, so a further one adds nothing.
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered.size(), 2u);

    // Listening again changes the message, not the socket.
    lock->ListenForNudges(0xC124);
    // A nudge carries only the name; the number delivered is the one the holder last gave to
    // ListenForNudges.
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered, (std::vector<uint32_t>{0xC123, 0xC123, 0xC124}));
}

TEST_F(SingleInstance, NudgeWithoutListeningHolderIsNotSent)
{
    EXPECT_FALSE(platform::NudgeInstance(u"Game Mutex"));

    auto lock = Take(u"Game Mutex");
    EXPECT_FALSE(platform::NudgeInstance(u"Game Mutex")); // holds, but does not listen

    lock->ListenForNudges(0xC200);
    EXPECT_FALSE(platform::NudgeInstance(u"Other Mutex"));

    // A copy that only tried to take the lock never listens.
    auto loser = Take(u"Game Mutex", false);
    loser->ListenForNudges(0xC201);

    // The refused copy is still alive here, so the false below shows that its ListenForNudges call
    // opened nothing that could answer.
    lock.reset();
    EXPECT_FALSE(platform::NudgeInstance(u"Game Mutex"));
    platform::PollInstanceNudges();
    EXPECT_TRUE(gDelivered.empty());
}

TEST_F(SingleInstance, LeftoverSocketFileOfAnEarlierHolderIsReplaced)
{
    // An ordinary file occupies the socket's path, as after a holder that ended without tidying
    // up. It must not stop the new holder from listening.
    testsupport::WriteFile(mDir / "Game Mutex.nudge", "left behind");
    auto lock = Take(u"Game Mutex");
    lock->ListenForNudges(0xC300);
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered, (std::vector<uint32_t>{0xC300}));

    lock.reset();
    EXPECT_FALSE(testsupport::FileExists(mDir / "Game Mutex.nudge"));
}

TEST_F(SingleInstance, NudgesOfSeveralHoldersKeepTheirMessages)
{
    auto a = Take(u"A");
    auto b = Take(u"B");
    a->ListenForNudges(0xC001);
    b->ListenForNudges(0xC002);
    // One poll serves both holders in this process; the result must carry B's number although A
    // listens too.
    EXPECT_TRUE(platform::NudgeInstance(u"B"));
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered, (std::vector<uint32_t>{0xC002}));
}

TEST_F(SingleInstance, OddNamesStayInsideTheFolderAndStayApart)
{
    // 300 characters exceed the usual 255-byte limit for a file name. The two long names differ
    // only in the last character, so simply cutting them short would make them collide.
    const std::u16string longName(300, u'x');
    std::u16string longOther = longName;
    longOther.back() = u'y';
    const std::u16string names[] = {
        u"../../escape", u"a/b", u"a%2Fb", u"a\\b", u"..", u".", u"", u"sub/",
        std::u16string(u"nul\0byte", 8), u"Ma\u0125jong \U0001F004", std::u16string(1, char16_t(0xD800)),
        u"~0123456789abcdef", longName, longOther,
    };
    // With this folder present, a/b used as a raw path would succeed and put its files inside it.
    fs::create_directory(mDir / "a");
    // The locks stay held together, so two names mapped to the same file would fail the Held()
    // check in Take.
    std::vector<std::unique_ptr<platform::NamedInstanceLock>> locks;
    uint32_t message = 0xD000;
    for (const std::u16string& name : names) {
        SCOPED_TRACE(testing::Message() << "name #" << locks.size());
        locks.push_back(Take(name));
        ASSERT_TRUE(locks.back());
        locks.back()->ListenForNudges(message++);
    }
    // Every lock and socket sits directly in the folder; nothing was made in
    // the sub-folder, beside the folder or anywhere above it.
    for (const std::string& entry : Entries(mDir.Path())) {
        EXPECT_FALSE(fs::is_directory(mDir / entry) && entry != "a") << entry;
        EXPECT_LT(entry.size(), 256u) << entry;
    }
    EXPECT_TRUE(fs::is_empty(mDir / "a"));
    // The folder a, plus a lock and a socket for each name: 14 names give 29 entries.
    EXPECT_EQ(Entries(mDir.Path()).size(), 1 + 2 * std::size(names));

    // Each name reaches its own holder, long ones included.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(testing::Message() << "name #" << i);
        gDelivered.clear();
        EXPECT_TRUE(platform::NudgeInstance(names[i]));
        platform::PollInstanceNudges();
        EXPECT_EQ(gDelivered, (std::vector<uint32_t>{uint32_t(0xD000 + i)}));
    }
}

TEST_F(SingleInstance, WithoutDeliveryNudgesAreDropped)
{
    auto lock = Take(u"Game Mutex");
    lock->ListenForNudges(0xC400);
    platform::SetNudgeDelivery(nullptr);
    // Sending succeeds because a holder listens, whether or not a delivery function is installed.
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    platform::PollInstanceNudges();
    platform::SetNudgeDelivery(&RecordDelivery);
    // The poll without a function has already consumed the nudge, so installing one again brings
    // nothing back.
    platform::PollInstanceNudges();
    EXPECT_TRUE(gDelivered.empty());
}

class SingleInstanceFallback : public ::testing::Test {
protected:
    testsupport::TempDir mTemp;
    ScopedEnv mTmpDir{"TMPDIR", mTemp.Path().c_str()};
};

TEST_F(SingleInstanceFallback, PrivateFolderUnderTheTemporaryFolder)
{
    // The cast gives the list one element type, const char*; a bare nullptr would break the
    // deduction. All three values must lead to the fallback folder.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
        const std::string folder = platform::InstanceLockFolder();
        EXPECT_EQ(fs::path(folder).parent_path().string(), mTemp.Path());
        EXPECT_EQ(fs::path(folder).filename().string().rfind("korvo-", 0), 0u) << folder;

        bool alreadyHeld = true;
        auto lock = platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->Held());
        EXPECT_FALSE(alreadyHeld);
        // Exactly mode 0700: access for the owner and nobody else.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        lock->ListenForNudges(0xC500);
        EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    }
}

TEST_F(SingleInstanceFallback, LooseFolderIsMadePrivate)
{
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    const std::string folder = platform::InstanceLockFolder();
    fs::create_directory(folder);
    // Mode 0775, which Acquire has to narrow to 0700 before it uses the folder.
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
                                fs::perms::others_exec);
    bool alreadyHeld = true;
    EXPECT_TRUE(platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld));
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
}

TEST_F(SingleInstanceFallback, FolderThatIsALinkIsRefused)
{
    ScopedEnv xdg("XDG_RUNTIME_DIR", nullptr);
    testsupport::TempDir elsewhere;
    // InstanceLockFolder only works out the path. Had it made the folder, creating the link at
    // that path would throw.
    const std::string folder = platform::InstanceLockFolder();
    fs::create_directory_symlink(elsewhere.Path(), folder);

    bool alreadyHeld = true;
    EXPECT_FALSE(platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld));
    // Failure to lock is reported as null with alreadyHeld false, which keeps it distinct from a
    // name held by another copy.
    EXPECT_FALSE(alreadyHeld);
    EXPECT_FALSE(platform::NudgeInstance(u"Game Mutex"));
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

TEST(SingleInstanceRuntime, MissingRuntimeFolderCannotBeUsed)
{
    testsupport::TempDir dir;
    // An absolute path that does not exist is neither created nor swapped for the fallback.
    ScopedEnv xdg("XDG_RUNTIME_DIR", (dir / "missing").c_str());
    bool alreadyHeld = true;
    EXPECT_FALSE(platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld));
    EXPECT_FALSE(alreadyHeld);
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

} // namespace
