/*
 * Tests the named lock that tells a program whether another copy runs, and the nudge that reaches
 * the copy holding it. A lock is a file in a private folder, with a socket file beside it once its
 * holder listens; NudgeInstance sends to that socket, and PollInstanceNudges passes the holder's
 * message number to the delivery callback. The fixtures choose the folder through environment
 * variables, which must be set before a lock is taken. The ownership checks and the datagram
 * reader also get made-up input, for cases that a test cannot bring about as an ordinary user.
 */
#include "platform/system/SingleInstance.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

using testsupport::ScopedEnv;

// Filled by RecordDelivery during PollInstanceNudges, which the tests call on their own thread, so
// it needs no lock.
std::vector<uint32_t> gDelivered;

void RecordDelivery(uint32_t message)
{
    gDelivered.push_back(message);
}

// The file name of a lock or socket: the name, our user id, the kind.
std::string OwnFile(const std::string& stem, const char* kind)
{
    return stem + "-" + std::to_string(geteuid()) + kind;
}

// Only we may enter it, as a runtime folder must be.
void MakePrivate(const std::string& folder)
{
    // Replaces the mode instead of adding to it: group or other bits left over would make the
    // folder fail the privacy check, and the lock would go to the fallback folder.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

// Lists direct children only. The iterator leaves out "." and "..", so the count can be compared
// with the number of files made.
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
    // mDir is declared before mRuntime because members are built in that order and the variable
    // needs the path. At the end the variable is put back before the folder goes.
    SingleInstance() : mRuntime("XDG_RUNTIME_DIR", mDir.Path().c_str())
    {
        MakePrivate(mDir.Path());
        gDelivered.clear();
        platform::SetNudgeDelivery(&RecordDelivery);
    }
    ~SingleInstance() override { platform::SetNudgeDelivery(nullptr); }

    // Losing the contest still returns an object, with Held() false and alreadyHeld true; null
    // means that the lock could not be tried at all. alreadyHeld starts as true, so a successful
    // call has to write false.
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

    testsupport::TempDir mDir;
    ScopedEnv mRuntime;
};

TEST_F(SingleInstance, LockIsExclusiveUntilItsHolderGoes)
{
    EXPECT_EQ(platform::InstanceLockFolder(), mDir.Path());
    auto first = Take(u"Mahjong Mutex");
    EXPECT_TRUE(testsupport::FileExists(mDir / OwnFile("Mahjong Mutex", ".lock")));

    // A second open of the same file is refused, as another process would be.
    auto second = Take(u"Mahjong Mutex", false);
    // Another name is another lock.
    auto other = Take(u"Other Mutex");

    // third can be held only if the end of first really freed the lock; second never had it.
    first.reset();
    second.reset();
    auto third = Take(u"Mahjong Mutex");
}

TEST_F(SingleInstance, EachNudgeReachesTheHolderOnce)
{
    auto lock = Take(u"Game Mutex");
    lock->ListenForNudges(0xC123);

    // Nudges queue up and are not merged: two sent before the poll give two deliveries, and the
    // next poll finds nothing, so the size stays 2.
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    EXPECT_TRUE(gDelivered.empty()); // only the pump delivers
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered, (std::vector<uint32_t>{0xC123, 0xC123}));

    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered.size(), 2u);

    // Listening again changes the message, not the socket.
    lock->ListenForNudges(0xC124);
    // The sender names only the lock. The number delivered is the holder's own, here the new
    // 0xC124.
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
    // Must have no effect: a loser that took over the socket would receive the nudges meant for
    // the holder.
    loser->ListenForNudges(0xC201);

    lock.reset();
    // loser is still alive here, so true would mean that its call to listen had worked after all.
    EXPECT_FALSE(platform::NudgeInstance(u"Game Mutex"));
    platform::PollInstanceNudges();
    EXPECT_TRUE(gDelivered.empty());
}

TEST_F(SingleInstance, LeftoverSocketFileOfAnEarlierHolderIsReplaced)
{
    // A Unix socket cannot be bound to a path that already exists, so the holder has to remove
    // this file first. Holding the lock is what shows that no running copy still uses it.
    testsupport::WriteFile(mDir / OwnFile("Game Mutex", ".nudge"), "left behind");
    auto lock = Take(u"Game Mutex");
    lock->ListenForNudges(0xC300);
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered, (std::vector<uint32_t>{0xC300}));

    lock.reset();
    // A holder that ends normally takes its socket file along.
    EXPECT_FALSE(testsupport::FileExists(mDir / OwnFile("Game Mutex", ".nudge")));
}

TEST_F(SingleInstance, NudgesOfSeveralHoldersKeepTheirMessages)
{
    auto a = Take(u"A");
    auto b = Take(u"B");
    a->ListenForNudges(0xC001);
    b->ListenForNudges(0xC002);
    // One poll serves both holders in this process, so a's 0xC001 would show up here if the nudge
    // had gone to the wrong socket.
    EXPECT_TRUE(platform::NudgeInstance(u"B"));
    platform::PollInstanceNudges();
    EXPECT_EQ(gDelivered, (std::vector<uint32_t>{0xC002}));
}

TEST_F(SingleInstance, OddNamesStayInsideTheFolderAndStayApart)
{
    // Common Linux file systems allow 255 bytes in a file name, so 300 characters have to be
    // shortened. The two long names differ only in the last one, and cutting off the end would
    // make them the same.
    const std::u16string longName(300, u'x');
    std::u16string longOther = longName;
    longOther.back() = u'y';
    // These names could leave the folder or fall together if mapped carelessly: "a/b" stands
    // beside its own escaped look "a%2Fb". The name with a zero inside needs its length of 8
    // spelled out, or it would stop at "nul". The single 0xD800 is half a surrogate pair and has
    // no valid UTF-8 form.
    const std::u16string names[] = {
        u"../../escape", u"a/b", u"a%2Fb", u"a\\b", u"..", u".", u"", u"sub/",
        std::u16string(u"nul\0byte", 8), u"Ma\u0125jong \U0001F004", std::u16string(1, char16_t(0xD800)),
        u"~0123456789abcdef", longName, longOther,
    };
    // With this folder present, "a/b" used as a raw path would succeed in making a file inside it,
    // and the emptiness check below would catch that.
    fs::create_directory(mDir / "a");
    std::vector<std::unique_ptr<platform::NamedInstanceLock>> locks;
    uint32_t message = 0xD000;
    for (const std::u16string& name : names) {
        SCOPED_TRACE(testing::Message() << "name #" << locks.size());
        // The locks stay alive until the end of the test, so two names that mapped to one file
        // would make the later Take report the lock as already held.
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
    // Folder "a" plus a lock and a socket for each of the 14 names: 1 + 2 * 14 = 29 entries.
    EXPECT_EQ(Entries(mDir.Path()).size(), 1 + 2 * std::size(names));

    // Each name reaches its own holder, long ones included.
    for (std::size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(testing::Message() << "name #" << i);
        gDelivered.clear();
        // One name is nudged at a time on an empty record, so the fourth name, index 3, must bring
        // 0xD003 and nothing else.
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
    EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
    // Polling without a callback still empties the queue. The nudge is lost, not kept, so the
    // later poll delivers nothing although the sender was told true.
    platform::PollInstanceNudges();
    platform::SetNudgeDelivery(&RecordDelivery);
    platform::PollInstanceNudges();
    EXPECT_TRUE(gDelivered.empty());
}

// Points TMPDIR at a fresh folder, so the fallback folder is made in there and not in the shared
// temporary one. mTemp has to stay declared first, since mTmpDir reads its path while being built.
class SingleInstanceFallback : public ::testing::Test {
protected:
    testsupport::TempDir mTemp;
    ScopedEnv mTmpDir{"TMPDIR", mTemp.Path().c_str()};
};

TEST_F(SingleInstanceFallback, PrivateFolderUnderTheTemporaryFolder)
{
    // An unset, an empty and a relative value all count as no runtime folder. The cast gives the
    // list one element type; a bare nullptr beside string literals would not compile.
    for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/run"}) {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
        const std::string folder = platform::InstanceLockFolder();
        EXPECT_EQ(fs::path(folder).parent_path().string(), mTemp.Path());
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(fs::path(folder).filename().string().rfind("korvo-", 0), 0u) << folder;

        bool alreadyHeld = true;
        auto lock = platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->Held());
        EXPECT_FALSE(alreadyHeld);
        // The mask drops the special bits and leaves the nine access bits, which must be exactly
        // 0700. On the second and third rounds the folder already exists and is used again.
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
    // Mode 0775, set explicitly because the umask would trim what create_directory gives. As the
    // folder is our own, Acquire tightens it to 0700 and goes on; a runtime folder this open is
    // passed over instead.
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
    const std::string folder = platform::InstanceLockFolder();
    // The link sits exactly where the private folder would be made. Following it would put lock
    // files wherever the link's maker chose, so taking the lock and nudging both fail.
    fs::create_directory_symlink(elsewhere.Path(), folder);

    bool alreadyHeld = true;
    EXPECT_FALSE(platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld));
    EXPECT_FALSE(alreadyHeld);
    EXPECT_FALSE(platform::NudgeInstance(u"Game Mutex"));
    EXPECT_TRUE(fs::is_empty(elsewhere.Path()));
}

TEST_F(SingleInstance, LockFileInPlaceOfTheLockIsNeverFollowed)
{
    testsupport::TempDir elsewhere;
    const std::string target = elsewhere / "target";
    testsupport::WriteFile(target, "keep");
    const std::string dangling = elsewhere / "made-by-the-link";
    // Three things in the lock file's place: a link to a real file, a link whose target does not
    // exist and would be created by an open that follows links, and a folder.
    fs::create_symlink(target, mDir / OwnFile("Linked", ".lock"));
    fs::create_symlink(dangling, mDir / OwnFile("Dangling", ".lock"));
    fs::create_directory(mDir / OwnFile("Folder", ".lock"));

    for (const char16_t* name : {u"Linked", u"Dangling", u"Folder"}) {
        bool alreadyHeld = true;
        EXPECT_FALSE(platform::NamedInstanceLock::Acquire(name, alreadyHeld));
        EXPECT_FALSE(alreadyHeld); // refused, not "another copy runs"
    }
    // The untouched content and the target still missing show that neither link was opened
    // through.
    EXPECT_EQ(testsupport::ReadFile(target), "keep");
    EXPECT_FALSE(fs::exists(dangling));
}

TEST_F(SingleInstance, LockFileOfAnotherUserIsNotLocked)
{
    // Only root can give a file away; the judgement itself is tested apart below.
    const std::string path = mDir / OwnFile("Game Mutex", ".lock");
    testsupport::WriteFile(path, "");
    if (chown(path.c_str(), 4321, 4321) != 0)
        GTEST_SKIP() << "files can be given to another user only by root";
    bool alreadyHeld = true;
    // This point is reached only with the right to give files away, usually as root, whom file
    // modes do not stop. The refusal has to come from comparing the owner.
    EXPECT_FALSE(platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld));
    EXPECT_FALSE(alreadyHeld);
}

TEST(SingleInstanceJudgement, OnlyOurOwnPrivateFolderAndOurOwnPlainFile)
{
    using platform::FoundEntry;
    // The two flags at the start of each entry tell a folder from a plain file; with neither set
    // it is something else, and both checks refuse it.
    struct Case {
        FoundEntry entry;
        bool privateFolder;
        bool ownLockFile;
    };
    const uint32_t us = 1000;
    // Of the folder modes here only 0700 passes: 0710 fails for a single group bit, and 0500
    // because the owner cannot write. A lock file is judged by kind and owner alone, so 0644
    // passes as well as 0600.
    const Case cases[] = {
        {{true, false, us, 0700}, true, false},
        {{true, false, us, 0755}, false, false},  // others may enter and list it
        {{true, false, us, 0710}, false, false},
        {{true, false, us, 0701}, false, false},
        {{true, false, us, 01777}, false, false}, // a shared temporary folder
        {{true, false, us, 0500}, false, false},  // not even ours to write
        {{true, false, 0, 0700}, false, false},   // root's
        {{true, false, 1001, 0700}, false, false},
        {{false, true, us, 0600}, false, true},
        {{false, true, us, 0644}, false, true},   // its content is never read
        {{false, true, 1001, 0600}, false, false},
        {{false, true, 0, 0600}, false, false},
        {{false, false, us, 0600}, false, false}, // a socket, a device, a pipe
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "folder " << c.entry.folder << " owner " << c.entry.owner << " mode "
                                        << std::oct << c.entry.mode);
        EXPECT_EQ(platform::IsPrivateFolder(c.entry, us), c.privateFolder);
        EXPECT_EQ(platform::IsOwnLockFile(c.entry, us), c.ownLockFile);
    }
}

// A control block as the kernel lays it out: each message at an aligned
// place, its length covering its header and data.
struct ControlMessage {
    int type;
    std::vector<unsigned char> data;
};

// Built from whole cmsghdr elements because their storage has the alignment a header needs, which
// a plain byte vector does not promise.
std::vector<cmsghdr> ControlBlock(const std::vector<ControlMessage>& messages)
{
    size_t size = 0;
    for (const ControlMessage& m : messages)
        size += CMSG_SPACE(m.data.size());
    // Rounds up to whole headers. With a 16-byte header, one descriptor takes CMSG_SPACE(4) = 24
    // bytes and the block becomes 2 elements, 32 bytes. Callers therefore have to pass the exact
    // length separately.
    std::vector<cmsghdr> block((size + sizeof(cmsghdr) - 1) / sizeof(cmsghdr));
    auto* at = reinterpret_cast<unsigned char*>(block.data());
    for (const ControlMessage& m : messages) {
        cmsghdr header{};
        header.cmsg_len = CMSG_LEN(m.data.size());
        header.cmsg_level = SOL_SOCKET;
        header.cmsg_type = m.type;
        std::memcpy(at, &header, sizeof header);
        // An empty vector may return a null pointer, which memcpy must not be given even for 0
        // bytes.
        if (!m.data.empty())
            std::memcpy(at + CMSG_LEN(0), m.data.data(), m.data.size());
        // CMSG_SPACE includes the padding up to the next header, CMSG_LEN does not: 24 against 20
        // for one descriptor on 64-bit Linux. Stepping by the length would put the next header
        // where the reader does not look.
        at += CMSG_SPACE(m.data.size());
    }
    return block;
}

// Copies the raw bytes, so T must be trivially copyable, as ucred is.
template <typename T>
std::vector<unsigned char> Bytes(const T& value)
{
    std::vector<unsigned char> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// Only the user matters to these tests; the process id is a filler.
ControlMessage Credentials(uint32_t user)
{
    ucred cred{};
    cred.pid = 1;
    cred.uid = user;
    cred.gid = user;
    return {SCM_CREDENTIALS, Bytes(cred)};
}

ControlMessage Descriptors(std::vector<int> fds)
{
    std::vector<unsigned char> data(fds.size() * sizeof(int));
    if (!fds.empty())
        std::memcpy(data.data(), fds.data(), data.size());
    return {SCM_RIGHTS, data};
}

// Anyone may send to a holder's socket: only our own user's exact token is a
// nudge, and whatever descriptors come along are handed back to be closed.
TEST(NudgeDatagram, OnlyOurUsersWholeTokenIsANudgeAndPassedDescriptorsAreListed)
{
    const uint32_t us = 1000;
    // 12 bytes, compared whole: the 13 bytes with "!" added fail, and so do the first 11.
    const std::string token = "KorvoNudge/1";
    struct Case {
        const char* what;
        std::string bytes;
        int flags;
        std::vector<ControlMessage> control;
        bool nudge;
        std::vector<int> passed;
    };
    // The two answers are independent: "descriptors first" is no nudge, yet 11 is listed, because
    // a received descriptor stays open until someone closes it. In the last row the second
    // credentials, user 0, replace ours, so the token is refused. The descriptor numbers are plain
    // data here; no files stand behind them.
    const Case cases[] = {
        {"our token", token, 0, {Credentials(us)}, true, {}},
        {"another user's", token, 0, {Credentials(1001)}, false, {}},
        {"no credentials", token, 0, {}, false, {}},
        {"cut short", token, MSG_TRUNC, {Credentials(us)}, false, {}},
        {"control cut short", token, MSG_CTRUNC, {Credentials(us)}, false, {}},
        {"a longer datagram", token + "!", 0, {Credentials(us)}, false, {}},
        {"a shorter one", token.substr(0, 11), 0, {Credentials(us)}, false, {}},
        {"another token", "KorvoNudge/2", 0, {Credentials(us)}, false, {}},
        {"descriptors along", token, 0, {Credentials(us), Descriptors({7, 9})}, true, {7, 9}},
        {"descriptors first", "x", 0, {Descriptors({11}), Credentials(us)}, false, {11}},
        {"the last credentials count", token, 0, {Credentials(us), Credentials(0)}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<cmsghdr> block = ControlBlock(c.control);
        // Adds up the exact size again, since block.size() * sizeof(cmsghdr) may include bytes
        // from the rounding.
        size_t length = 0;
        for (const ControlMessage& m : c.control)
            length += CMSG_SPACE(m.data.size());
        const platform::NudgeDatagram got =
            platform::ReadNudgeDatagram(c.bytes, c.flags, block.data(), length, us);
        EXPECT_EQ(got.nudge, c.nudge);
        EXPECT_EQ(got.passedDescriptors, c.passed);
    }
}

// The kernel never makes such a block, but nothing of it is read beyond its
// end: a length past the end, or too short for a header, ends the walk.
TEST(NudgeDatagram, AControlBlockThatLiesAboutItsLengthsIsReadOnlyWithinItself)
{
    std::vector<cmsghdr> block = ControlBlock({Descriptors({3, 4})});
    const size_t length = CMSG_SPACE(2 * sizeof(int));
    // On 64-bit Linux the block is 16 + 8 = 24 bytes long. 0, 1 and 15 are too short for a header,
    // 25 is one byte past the end, and 1 << 40 would carry a reader that trusts it far outside.
    for (size_t lie : {size_t(0), size_t(1), CMSG_LEN(0) - 1, length + 1, size_t(1) << 40}) {
        SCOPED_TRACE(lie);
        block[0].cmsg_len = lie;
        // The token is right and the wanted user is 0, so a reader that took missing credentials
        // for user 0 would wrongly report a nudge.
        const platform::NudgeDatagram got = platform::ReadNudgeDatagram("KorvoNudge/1", 0, block.data(), length, 0);
        EXPECT_FALSE(got.nudge);
        EXPECT_TRUE(got.passedDescriptors.empty());
    }
    // A block too short for one header holds nothing.
    EXPECT_TRUE(platform::ReadNudgeDatagram("", 0, block.data(), sizeof(cmsghdr) - 1, 0).passedDescriptors.empty());
}

// A runtime folder that fails the check is passed over for our own private one.
class SingleInstanceRuntime : public ::testing::Test {
protected:
    // Expects the lock to work in full, but below mTemp. Held() does not tell where the lock
    // lives, so the file itself is looked up in the fallback folder.
    void ExpectFallback(const std::string& runtime)
    {
        ScopedEnv xdg("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(fs::path(platform::InstanceLockFolder()).parent_path().string(), mTemp.Path());
        bool alreadyHeld = true;
        auto lock = platform::NamedInstanceLock::Acquire(u"Game Mutex", alreadyHeld);
        ASSERT_TRUE(lock);
        EXPECT_TRUE(lock->Held());
        lock->ListenForNudges(0xC600);
        EXPECT_TRUE(platform::NudgeInstance(u"Game Mutex"));
        EXPECT_TRUE(testsupport::FileExists(platform::InstanceLockFolder() + "/" + OwnFile("Game Mutex", ".lock")));
    }

    testsupport::TempDir mTemp;
    ScopedEnv mTmpDir{"TMPDIR", mTemp.Path().c_str()};
    // Kept apart from mTemp, so anything that appears in here was put there by mistake.
    testsupport::TempDir mRun;
};

TEST_F(SingleInstanceRuntime, FolderThatOthersMayEnterIsNotUsedNorChanged)
{
    // The modes tried are 0755, 0701, 0770 and 01777, the last being that of a shared temporary
    // folder.
    for (fs::perms others : {fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                                 fs::perms::others_exec,
                             fs::perms::others_exec, fs::perms::group_all, fs::perms::all | fs::perms::sticky_bit}) {
        fs::permissions(mRun.Path(), fs::perms::owner_all | others, fs::perm_options::replace);
        ExpectFallback(mRun.Path());
        EXPECT_TRUE(fs::is_empty(mRun.Path()));
        // The mode must be left alone: a runtime folder is refused as it is, whereas our own
        // fallback folder is tightened.
        EXPECT_EQ(fs::status(mRun.Path()).permissions(), fs::perms::owner_all | others);
    }
}

TEST_F(SingleInstanceRuntime, FolderOfAnotherUserIsNotUsed)
{
    // Made private first, so that the foreign owner is the only thing left to object to.
    MakePrivate(mRun.Path());
    if (chown(mRun.Path().c_str(), 4321, 4321) != 0)
        GTEST_SKIP() << "folders can be given to another user only by root";
    ExpectFallback(mRun.Path());
    EXPECT_TRUE(fs::is_empty(mRun.Path()));
}

TEST_F(SingleInstanceRuntime, LinkToAPrivateFolderIsNotUsed)
{
    MakePrivate(mRun.Path());
    // The link lies in mTemp because mRun has to stay empty for the check below. Its target would
    // pass by itself, so it is the link that gets refused.
    const std::string link = mTemp / "run-link";
    fs::create_directory_symlink(mRun.Path(), link);
    ExpectFallback(link);
    EXPECT_TRUE(fs::is_empty(mRun.Path()));
}

TEST_F(SingleInstanceRuntime, MissingFolderIsNotMade)
{
    ExpectFallback(mRun / "missing");
    EXPECT_FALSE(fs::exists(mRun / "missing"));
}

} // namespace
