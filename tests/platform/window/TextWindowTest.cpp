/*
 * Checks text windows: class registration, creation, messages, child text areas and the per-thread
 * message queue. The recording procedure writes what reaches it into a Seen that the test passes
 * as the creation parameter and the window then keeps as its user data. One test runs the window
 * on a thread of its own and drives it from the test thread by sending, resizing and posting; the
 * others create and destroy windows on the test thread. Where the recording procedure handles
 * kDestroy it posts a quit, and that quit ends the message loop of the owning thread.
 */
#include "platform/window/TextWindow.h"

#include "platform/system/DebugOutput.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// What the test procedure saw, in order.
struct Seen {
    // Filled on the window's thread; the thread test reads this list only after joining that
    // thread.
    std::vector<uint32_t> messages;
    std::thread::id thread;
    intptr_t createParam = 0;
    int lastWidth = 0;
    int lastHeight = 0;
};

// Needs a Seen as the creation parameter, because it writes through the user data without a null
// check. For kUser it returns wParam + 1, so a sender can tell that its own value made the round
// trip: 41 gives 42.
intptr_t RecordingProcedure(TextWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // kCreate carries the Seen in lParam. It has to be stored before the lines below, which read
    // it back from the window for this same message.
    if (message == wm::kCreate) {
        auto* seen = reinterpret_cast<Seen*>(lParam);
        window->SetUserData(seen);
        seen->createParam = lParam;
    }
    auto* seen = static_cast<Seen*>(window->UserData());
    seen->messages.push_back(message);
    seen->thread = std::this_thread::get_id();
    if (message == wm::kSize) {
        seen->lastWidth = SizeParamWidth(lParam);
        seen->lastHeight = SizeParamHeight(lParam);
    }
    if (message == wm::kUser)
        return intptr_t(wParam) + 1;
    // The quit goes to the thread that runs this procedure, so destroying the window is what lets
    // WindowThread's loop return.
    if (message == wm::kDestroy)
        PostQuit();
    return DefaultWindowProcedure(window, message, wParam, lParam);
}

// Answers kCreate with -1, which makes CreateTextWindow give up and return null.
intptr_t RefusingProcedure(TextWindow*, uint32_t message, uintptr_t, intptr_t)
{
    return message == wm::kCreate ? -1 : 0;
}

// A thread that owns one window and pumps its queue until the window is gone.
class WindowThread {
public:
    // Returns only when the window has been created on the new thread, so mWindow and mQueue are
    // set before the test uses them.
    WindowThread(const char* className, Seen* seen)
    {
        std::promise<TextWindow*> made;
        std::future<TextWindow*> window = made.get_future();
        mThread = std::thread([&made, className, seen, this] {
            // Stored before the promise is fulfilled, so that the waiting constructor sees it once
            // get() returns.
            mQueue = CurrentThreadQueue();
            made.set_value(CreateTextWindow(className, "Test window", seen));
            WindowMessage m;
            while (GetNextMessage(m)) {
                // Messages without a window are for the thread itself. kUser + 1 asks it to
                // destroy the window whose pointer is in wParam, so the destruction happens on the
                // owning thread; other ones are just noted.
                if (!m.window && m.message == wm::kUser + 1)
                    DestroyTextWindow(reinterpret_cast<TextWindow*>(m.wParam));
                else if (!m.window)
                    mThreadMessages.push_back(m.message);
                else
                    DispatchToWindow(m);
            }
        });
        mWindow = window.get();
    }
    // The join waits for the loop to take a quit, so the window has to be destroyed first. A test
    // that has already joined leaves nothing to do here.
    ~WindowThread()
    {
        if (mThread.joinable())
            mThread.join();
    }

    TextWindow* mWindow = nullptr;
    MessageQueueRef mQueue;
    std::vector<uint32_t> mThreadMessages;
    std::thread mThread;
};

class TextWindowTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(RegisterWindowClass("TestWndClass", RecordingProcedure), 0); }
    void TearDown() override { UnregisterWindowClass("TestWndClass"); }
};

} // namespace

TEST(WindowClass, NamesAreUniqueIgnoringCase)
{
    uint16_t atom = RegisterWindowClass("SomeClass", RecordingProcedure);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterWindowClass("SOMECLASS", RecordingProcedure), 0);
    EXPECT_EQ(RegisterWindowClass("Other", nullptr), 0);
    EXPECT_TRUE(IsWindowClassRegistered("someclass"));
    EXPECT_TRUE(UnregisterWindowClass("someClass"));
    EXPECT_FALSE(IsWindowClassRegistered("SomeClass"));
    EXPECT_FALSE(UnregisterWindowClass("SomeClass"));
    // With the class unregistered, its name no longer creates a window.
    EXPECT_EQ(CreateTextWindow("SomeClass", "x", nullptr), nullptr);
}

TEST_F(TextWindowTest, LivesOnItsThreadAndReceivesMessagesThere)
{
    // Counts are compared with this starting value, not with zero.
    int before = LiveTextWindowCount();
    Seen seen;
    WindowThread owner("TestWndClass", &seen);
    TextWindow* window = owner.mWindow;
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Title(), "Test window");
    EXPECT_EQ(window->OwnerThread(), owner.mThread.get_id());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(LiveTextWindowCount(), before + 1);

    // A message sent from here is handled on the owner thread, with its result.
    EXPECT_EQ(window->Send(wm::kUser, 41, 0), 42);
    EXPECT_EQ(seen.thread, owner.mThread.get_id());
    EXPECT_EQ(seen.createParam, reinterpret_cast<intptr_t>(&seen));

    // The size message is handled before this returns, as the checks that follow read its effect
    // at once.
    window->ResizeByUser(300, 200);
    EXPECT_EQ(window->Width(), 300);
    EXPECT_EQ(seen.lastWidth, 300);
    EXPECT_EQ(seen.lastHeight, 200);

    // Posted in this order, the plain message is taken and noted before the one that destroys the
    // window and ends the loop.
    PostToThread(owner.mQueue, wm::kUser + 7, 0, 0);
    PostToThread(owner.mQueue, wm::kUser + 1, reinterpret_cast<uintptr_t>(window), 0);
    owner.mThread.join(); // the destroy posts the quit that ends the loop

    // The first kSize belongs to creation, the second to ResizeByUser. The thread messages are
    // absent, since they never go to the window's procedure.
    std::vector<uint32_t> expected = {wm::kCreate, wm::kSize, wm::kUser, wm::kSize, wm::kDestroy};
    EXPECT_EQ(seen.messages, expected);
    EXPECT_EQ(owner.mThreadMessages, std::vector<uint32_t>{wm::kUser + 7});
    EXPECT_EQ(LiveTextWindowCount(), before);
}

TEST_F(TextWindowTest, ShowHideActivateAndZOrder)
{
    Seen seen;
    TextWindow* window = CreateTextWindow("TestWndClass", "w", &seen);
    ASSERT_NE(window, nullptr);
    window->Show(true, false);
    EXPECT_TRUE(window->IsVisible());
    EXPECT_FALSE(window->IsActive());
    window->Show(true, true);
    EXPECT_TRUE(window->IsActive());
    window->Show(false, false);
    EXPECT_FALSE(window->IsVisible());
    EXPECT_FALSE(window->IsActive());
    // Being hidden does not put the window at the bottom; only PlaceAtBottom does.
    EXPECT_FALSE(window->IsAtBottom());
    window->PlaceAtBottom();
    EXPECT_TRUE(window->IsAtBottom());
    DestroyTextWindow(window);
    // The quit the procedure posted on this thread ends a loop right away.
    WindowMessage m;
    EXPECT_FALSE(GetNextMessage(m));
    EXPECT_EQ(m.message, wm::kQuit);
}

TEST_F(TextWindowTest, TextAreaIsAChildWithReadableTextGoneWithItsParent)
{
    int before = LiveTextWindowCount();
    Seen seen;
    TextWindow* window = CreateTextWindow("TestWndClass", "Log", &seen);
    ASSERT_NE(window, nullptr);
    TextWindow* area = CreateTextArea(window, window->Width(), window->Height());
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Parent(), window);
    EXPECT_TRUE(area->IsVisible());
    // The window was created without a size, so this also pins its initial 640 by 480.
    EXPECT_EQ(area->Width(), 640);
    EXPECT_EQ(area->Height(), 480);
    EXPECT_EQ(LiveTextWindowCount(), before + 2);

    // The debug switch is global, so its old value is put back after the capture.
    bool old = DebugOutputEnabled();
    SetDebugOutputEnabled(true);
    testing::internal::CaptureStderr();
    area->AppendText("first\n");
    area->AppendText("second");
    std::string mirrored = testing::internal::GetCapturedStderr();
    SetDebugOutputEnabled(old);
    EXPECT_EQ(area->Text(), "first\nsecond");
    // Each append is mirrored as a line of its own, headed by the parent's title. The second text
    // gets a line end here that the area's own text does not have.
    EXPECT_EQ(mirrored, "[Log] first\n[Log] second\n");

    // Only the parent is destroyed, yet the count drops by two because the area goes with it.
    DestroyTextWindow(window);
    EXPECT_EQ(LiveTextWindowCount(), before);
    WindowMessage m;
    EXPECT_FALSE(GetNextMessage(m));
}

TEST(TextWindow, RefusedCreationLeavesNoWindow)
{
    ASSERT_NE(RegisterWindowClass("Refusing", RefusingProcedure), 0);
    int before = LiveTextWindowCount();
    EXPECT_EQ(CreateTextWindow("Refusing", "x", nullptr), nullptr);
    EXPECT_EQ(LiveTextWindowCount(), before);
    UnregisterWindowClass("Refusing");
}

TEST(MessageQueue, QuitComesAfterEverythingPosted)
{
    MessageQueueRef queue = CurrentThreadQueue();
    // The quit is posted first on purpose: it still has to wait until both later messages are
    // taken.
    PostQuit();
    PostToThread(queue, 0x8001, 1, 2);
    PostToThread(queue, 0x8002, 3, 4);
    WindowMessage m;
    ASSERT_TRUE(GetNextMessage(m));
    EXPECT_EQ(m.message, 0x8001u);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.lParam, 2);
    ASSERT_TRUE(GetNextMessage(m));
    EXPECT_EQ(m.message, 0x8002u);
    EXPECT_FALSE(GetNextMessage(m));
}
