/*
 * Drives log holders through flag changes and checks which file, window and thread each change
 * opens, shows or closes. A holder has a file logger and a window logger of its own, and all
 * holders share one more window logger. Setting a window bit creates that window on a single
 * logger thread, which ends with the last log window. The counts of windows and threads are
 * process-wide, so each test has to drop its holders and loggers before it ends.
 */
#include "core/Logger.h"

#include "platform/window/TextWindow.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

// A round trip through the logger thread: everything it did before handling
// this message is visible afterwards.
void SyncWithLoggerThread(platform::TextWindow* window)
{
    // Relies on Send returning only after the owner thread has handled the message; a posted
    // message would give no such order.
    window->Send(platform::wm::kUser, 0, 0);
}

} // namespace

TEST(FileLogger, WritesLogTxtWhileTheFileBitIsSet)
{
    testsupport::TempDir dir;
    testsupport::ScopedChdir chdir(dir.Path());
    LogHolder holder;
    FileLogger_t* file = holder.GetFileLogger();
    EXPECT_EQ(file->FileName(), "log.txt");
    EXPECT_FALSE(file->IsOpen());

    holder.Log("not written: the file bit is clear");
    EXPECT_FALSE(testsupport::FileExists(dir / "log.txt"));

    holder.SetFlags(kLogToFile);
    holder.Log("first");
    holder.Log("second");
    EXPECT_TRUE(file->IsOpen());
    // The file is read while the logger still has it open, so each line must have reached it by
    // the time Log returns.
    EXPECT_EQ(testsupport::ReadFile(dir / "log.txt"), "first\nsecond\n");

    holder.SetFlags(kLogDefault); // clearing the bit closes the file
    EXPECT_FALSE(file->IsOpen());
    holder.Log("dropped");
    holder.SetFlags(kLogToFile);
    // Setting the bit again must append: the two earlier lines stay and "dropped", logged while
    // the bit was clear, is absent.
    holder.Log("third");
    EXPECT_EQ(testsupport::ReadFile(dir / "log.txt"), "first\nsecond\nthird\n");
    // No log window was needed for any of this.
    EXPECT_FALSE(LoggerThreadExists());
}

TEST(LogHolder, StartsWithFlags2AndNoWindowOrThread)
{
    // Later counts are compared with this one, so windows that already exist do not disturb the
    // test.
    int windows = platform::LiveTextWindowCount();
    {
        LogHolder holder;
        EXPECT_EQ(holder.GetFlags(), 2);
        EXPECT_EQ(holder.GetLevelMask(), 31);
        // The shared logger object exists as soon as there is a holder, but its window is made
        // only when a flag asks for it.
        ASSERT_NE(SharedLogWindow(), nullptr);
        EXPECT_EQ(holder.OwnWindowLogger()->Window(), nullptr);
        EXPECT_EQ(SharedLogWindow()->Window(), nullptr);
        EXPECT_EQ(holder.OwnWindowLogger()->Title(), "Shared log window");
        EXPECT_FALSE(LoggerThreadExists());
        EXPECT_EQ(LogWindowsAlive(), 0);
        EXPECT_EQ(platform::LiveTextWindowCount(), windows);
    }
    EXPECT_EQ(SharedLogWindow(), nullptr);
}

TEST(LogHolder, WindowsLiveOnTheLoggerThreadUntilTheLastHolderGoes)
{
    int windows = platform::LiveTextWindowCount();
    auto holder = std::make_unique<LogHolder>();

    holder->SetFlags(kLogDefault | kLogToOwnWindow);
    platform::TextWindow* own = holder->OwnWindowLogger()->Window();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(LoggerThreadExists());
    EXPECT_TRUE(platform::IsWindowClassRegistered("LoggerWndClass"));
    EXPECT_NE(own->OwnerThread(), std::this_thread::get_id());
    EXPECT_TRUE(own->IsVisible());
    // The window must appear without becoming the active one, so that logging does not take the
    // keyboard from the program.
    EXPECT_FALSE(own->IsActive());
    // Scrolling happens on the logger thread and may still be pending when SetFlags returns, so
    // the position is checked after a round trip.
    SyncWithLoggerThread(own);
    EXPECT_TRUE(own->IsAtBottom());
    EXPECT_EQ(own->Title(), "Shared log window");
    EXPECT_EQ(LogWindowsAlive(), 1);

    // The read-only text area fills the window and follows its size.
    platform::TextWindow* edit = holder->OwnWindowLogger()->Edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->Parent(), own);
    EXPECT_EQ(edit->Width(), own->Width());
    EXPECT_EQ(edit->Height(), own->Height());
    own->ResizeByUser(800, 300);
    EXPECT_EQ(edit->Width(), 800);
    EXPECT_EQ(edit->Height(), 300);

    // The shared window joins the same thread.
    holder->SetFlags(kLogDefault | kLogToOwnWindow | kLogToSharedWindow);
    platform::TextWindow* shared = SharedLogWindow()->Window();
    ASSERT_NE(shared, nullptr);
    EXPECT_NE(shared, own);
    EXPECT_TRUE(shared->IsVisible());
    EXPECT_FALSE(shared->IsActive());
    EXPECT_EQ(shared->OwnerThread(), own->OwnerThread());
    EXPECT_EQ(LogWindowsAlive(), 2);

    // Clearing the window bits hides nothing.
    holder->SetFlags(kLogDefault);
    EXPECT_TRUE(own->IsVisible());
    EXPECT_TRUE(shared->IsVisible());

    // The last holder takes every window, the thread and the class with it.
    holder.reset();
    EXPECT_EQ(LogWindowsAlive(), 0);
    EXPECT_FALSE(LoggerThreadExists());
    EXPECT_FALSE(platform::IsWindowClassRegistered("LoggerWndClass"));
    EXPECT_EQ(platform::LiveTextWindowCount(), windows);
}

TEST(LogHolder, TheCloseBoxOnlyHidesAndShowingBringsTheSameWindowBack)
{
    LogHolder holder;
    holder.SetFlags(kLogToOwnWindow);
    platform::TextWindow* own = holder.OwnWindowLogger()->Window();
    ASSERT_NE(own, nullptr);

    own->Send(platform::wm::kClose, 0, 0);
    EXPECT_FALSE(own->IsVisible());
    // The logger must keep the same window after a close, since its pointer is still used and the
    // text would be lost with it.
    EXPECT_EQ(holder.OwnWindowLogger()->Window(), own);
    EXPECT_EQ(LogWindowsAlive(), 1);

    // The bit was still set after the close, so it is cleared first to make the next call a change
    // from clear to set.
    holder.SetFlags(0);
    holder.SetFlags(kLogToOwnWindow);
    EXPECT_EQ(holder.OwnWindowLogger()->Window(), own);
    EXPECT_TRUE(own->IsVisible());

    holder.OwnWindowLogger()->Show(false);
    EXPECT_FALSE(own->IsVisible());
    // For an existing window this call only shows it again: the new title is ignored and no second
    // window is made.
    holder.OwnWindowLogger()->CreateWindowOnThread("ignored once the window exists");
    EXPECT_TRUE(own->IsVisible());
    EXPECT_EQ(own->Title(), "Shared log window");
}

TEST(LogHolder, SharedWindowOutlivesAllButTheLastHolder)
{
    auto first = std::make_unique<LogHolder>();
    auto second = std::make_unique<LogHolder>();
    WindowLogger_t* shared = SharedLogWindow();
    first->SetFlags(kLogToOwnWindow | kLogToSharedWindow);
    second->SetFlags(kLogToSharedWindow);
    // The first holder's own window and the shared one; the second holder never asked for its own.
    EXPECT_EQ(LogWindowsAlive(), 2);

    first.reset();
    EXPECT_EQ(SharedLogWindow(), shared);
    // The first holder took its own window along, and the second still keeps the shared logger,
    // its window and the thread alive.
    EXPECT_EQ(LogWindowsAlive(), 1);
    EXPECT_TRUE(LoggerThreadExists());
    ASSERT_NE(shared->Window(), nullptr);
    EXPECT_TRUE(shared->Window()->IsVisible());

    second.reset();
    EXPECT_EQ(SharedLogWindow(), nullptr);
    EXPECT_EQ(LogWindowsAlive(), 0);
    EXPECT_FALSE(LoggerThreadExists());
}

TEST(LogHolder, LinesReachTheSelectedWindows)
{
    LogHolder holder;
    holder.SetFlags(kLogToOwnWindow | kLogToSharedWindow);
    holder.Log("both");
    // Dropping the shared bit affects later lines only, so "both" stays in the shared window.
    holder.SetFlags(kLogToOwnWindow);
    holder.Log("own only");
    EXPECT_EQ(holder.OwnWindowLogger()->Edit()->Text(), "both\nown only\n");
    EXPECT_EQ(SharedLogWindow()->Edit()->Text(), "both\n");
}

TEST(WindowLogger, ANewThreadStartsAfterTheLastWindowWent)
{
    // Repeating the whole cycle shows that the thread can be started afresh after a complete
    // teardown.
    for (int round = 0; round < 3; ++round) {
        auto* logger = new WindowLogger_t;
        logger->CreateWindowOnThread("Round");
        ASSERT_NE(logger->Window(), nullptr);
        EXPECT_EQ(logger->Title(), "Round");
        EXPECT_EQ(logger->Window()->Title(), "Round");
        EXPECT_FALSE(logger->Window()->IsVisible()); // made, not shown
        EXPECT_EQ(LogWindowsAlive(), 1);
        // A new logger starts with one reference, so this pair goes 1, 2, 1 and must leave the
        // window alone. The next Release drops the last reference and ends the logger, which is
        // why no delete follows and the pointer must not be used afterwards.
        logger->AddRef();
        logger->Release();
        EXPECT_EQ(logger->RefCount(), 1);
        logger->Release();
        EXPECT_EQ(LogWindowsAlive(), 0);
        EXPECT_FALSE(LoggerThreadExists());
    }
}
