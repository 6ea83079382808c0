// Whole-file reads and writes of the application, live and in demo recording
// and playback.

#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <string>

#include <sys/resource.h>

namespace KorvoTest {
namespace {

Buffer BufferOf(const std::string& text)
{
    Buffer b;
    b.WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    return b;
}

std::string TextOf(const Buffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.GetDataPtr()), static_cast<std::size_t>(b.GetDataLen()));
}

TEST(AppFiles, WriteCreatesFoldersAndReadGivesTheBytesBack)
{
    AppEnvironment env;
    TestKorvoApp app;
    const std::string binary("pl\0yer\xff", 7);
    ASSERT_TRUE(app.WriteBufferToFile("saves/new/player.dat", BufferOf(binary)));
    EXPECT_TRUE(app.FileExists("saves/new/player.dat"));
    EXPECT_TRUE(app.FileExists("saves\\new\\player.dat"));

    Buffer read = BufferOf("old contents");
    ASSERT_TRUE(app.ReadBufferFromFile("saves/new/player.dat", read));
    EXPECT_EQ(TextOf(read), binary);
    EXPECT_EQ(read.ReadByte(), 'p'); // read from its start

    // Rewritten whole: a shorter save leaves nothing of the longer one.
    ASSERT_TRUE(app.WriteBufferToFile("saves/new/player.dat", BufferOf("ab")));
    ASSERT_TRUE(app.ReadBufferFromFile("saves/new/player.dat", read));
    EXPECT_EQ(TextOf(read), "ab");
    ASSERT_TRUE(app.WriteBufferToFile("saves/new/empty.dat", Buffer()));
    ASSERT_TRUE(app.ReadBufferFromFile("saves/new/empty.dat", read));
    EXPECT_EQ(read.GetDataLen(), 0);
}

TEST(AppFiles, MissingOrUnwritableFilesAreReportedAndLeaveTheBufferAlone)
{
    AppEnvironment env;
    TestKorvoApp app;
    Buffer read = BufferOf("kept");
    EXPECT_FALSE(app.FileExists("missing.dat"));
    EXPECT_FALSE(app.ReadBufferFromFile("missing.dat", read));
    EXPECT_EQ(TextOf(read), "kept");

    // A folder stands where the file should go.
    std::filesystem::create_directories("taken.dat");
    EXPECT_FALSE(app.WriteBufferToFile("taken.dat", BufferOf("x")));
    EXPECT_FALSE(app.ReadBufferFromFile("taken.dat", read));
    EXPECT_EQ(TextOf(read), "kept");
}

// The process may write files of at most limit bytes while it lives: a
// larger write fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        getrlimit(RLIMIT_FSIZE, &mOld);
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = mOld;
        lower.rlim_cur = limit;
        mSet = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }
    bool Set() const { return mSet; }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
    bool mSet = false;
};

TEST(AppFiles, AWriteTheDiskCannotHoldFailsAndKeepsTheOldFile)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mRecordingDemoBuffer = true;
    ASSERT_TRUE(app.WriteBufferToFile("saves/users.dat", BufferOf("old profile")));
    bool written = true;
    {
        FileSizeLimit full(64);
        ASSERT_TRUE(full.Set());
        written = app.WriteBufferToFile("saves/users.dat", BufferOf(std::string(4096, 'n')));
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(ReadFile("saves/users.dat"), "old profile");
    // Nothing is left beside it, and the failure is what the recording says.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("saves"), std::filesystem::directory_iterator{}), 1);
    Buffer& demo = app.mDemoBuffer;
    demo.SeekFront();
    demo.ReadNumBits(4 + 1 + 5 + 1, false);
    EXPECT_EQ(demo.ReadNumBits(4 + 1 + 5, false), DEMO_FILE_WRITE << 5);
    EXPECT_EQ(demo.ReadNumBits(1, false), 0);
}

TEST(AppFiles, PlaybackAnswersAsRecordedWithoutTouchingTheDisk)
{
    AppEnvironment env;
    TestKorvoApp recorder;
    recorder.mRecordingDemoBuffer = true;
    Buffer read;
    ASSERT_TRUE(recorder.WriteBufferToFile("users.dat", BufferOf("profile")));
    EXPECT_TRUE(recorder.FileExists("users.dat"));
    EXPECT_FALSE(recorder.FileExists("none.dat"));
    ASSERT_TRUE(recorder.ReadBufferFromFile("users.dat", read));
    EXPECT_FALSE(recorder.ReadBufferFromFile("none.dat", read));
    ASSERT_TRUE(recorder.ReadBufferFromFile("users.dat", read, true)); // not recorded

    // The disk now differs from the recording.
    recorder.mRecordingDemoBuffer = false;
    ASSERT_TRUE(recorder.WriteBufferToFile("none.dat", BufferOf("later")));
    std::filesystem::remove("users.dat");

    TestKorvoApp player;
    player.mPlayingDemoBuffer = true;
    player.mDemoBuffer.SetData(recorder.mDemoBuffer.GetDataPtr(), recorder.mDemoBuffer.GetDataLen());
    EXPECT_TRUE(player.WriteBufferToFile("users.dat", BufferOf("changed")));
    EXPECT_FALSE(std::filesystem::exists("users.dat")); // nothing written in playback
    EXPECT_TRUE(player.FileExists("users.dat"));
    EXPECT_FALSE(player.FileExists("none.dat"));
    Buffer replayed = BufferOf("stale");
    ASSERT_TRUE(player.ReadBufferFromFile("users.dat", replayed));
    EXPECT_EQ(TextOf(replayed), "profile");
    EXPECT_FALSE(player.ReadBufferFromFile("none.dat", replayed));
    // Unsynced reads go to the disk as it is now, in playback too.
    EXPECT_FALSE(player.ReadBufferFromFile("users.dat", replayed, true));
    ASSERT_TRUE(player.ReadBufferFromFile("none.dat", replayed, true));
    EXPECT_EQ(TextOf(replayed), "later");

    // After the window was closed a playback has no more recorded answers.
    TestKorvoApp closed;
    closed.mPlayingDemoBuffer = true;
    closed.mManualShutdown = true;
    EXPECT_TRUE(closed.FileExists("none-at-all.dat"));
    EXPECT_FALSE(closed.ReadBufferFromFile("users.dat", replayed));
    EXPECT_TRUE(closed.WriteBufferToFile("users.dat", BufferOf("x")));
    EXPECT_FALSE(std::filesystem::exists("users.dat"));
}

TEST(AppFiles, ARecordedReadLongerThanTheRecordingTakesOnlyWhatIsThere)
{
    AppEnvironment env;
    Buffer demo;
    demo.WriteNumBits(0, 4);                    // no updates in between
    demo.WriteNumBits(0, 1);                    // a long command
    demo.WriteNumBits(DEMO_FILE_READ, 5);
    demo.WriteNumBits(1, 1);                    // the read succeeded
    demo.WriteLong(1000000);                    // of which three bytes are there
    demo.WriteByte('a');
    demo.WriteByte('b');
    demo.WriteByte('c');
    TestKorvoApp player;
    player.mPlayingDemoBuffer = true;
    player.mDemoBuffer.SetData(demo.GetDataPtr(), demo.GetDataLen());
    Buffer read;
    ASSERT_TRUE(player.ReadBufferFromFile("users.dat", read));
    EXPECT_EQ(TextOf(read), "abc");
}

} // namespace
} // namespace KorvoTest
