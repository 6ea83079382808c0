/*
 * Checks application windows, their message queue and what they exchange with the host. Recording
 * procedures log each call in a shared list, while the tests read the queue either by draining it,
 * which also dispatches, or by peeking, which leaves the procedures out. That difference tells
 * messages sent directly from messages queued. A virtual clock steers the timers, and a headless
 * host stands in for the desktop: it supplies sizes, frames and pointer positions and keeps the
 * state last shown to it. The fixture registers the class before each test and afterwards destroys
 * the windows, empties the queue and requires that no window is left.
 */
#include "platform/system/Clock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace platform;

namespace {

// One call of a window procedure. The fields follow the order of the procedure's arguments, as
// both procedures fill it by position.
struct Received {
    AppWindow* window;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Shared by the procedures and the tests. It holds creation messages too, so a test that counts
// calls clears it just before the step it checks.
std::vector<Received> gReceived;

// Passes everything on after logging it, so the default handling still validates paints and
// destroys on kClose. Without that, a paint would stay due and Drain would run up to its limit.
intptr_t RecordingProc(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    gReceived.push_back({window, message, wParam, lParam});
    return DefaultAppWindowProc(window, message, wParam, lParam);
}

// The -1 for kCreate makes CreateAppWindow return null; the attempt is still logged.
intptr_t RefusingProc(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    gReceived.push_back({window, message, wParam, lParam});
    return message == wm::kCreate ? -1 : 0;
}

// Has a caption, so the host's frame is added around its client area, and starts out invisible
// because kVisible is missing.
constexpr uint32_t kWindowed = ws::kPopup | ws::kCaption | ws::kSysMenu | ws::kMinimizeBox;
// Has no caption, so it gets no frame, and it is visible and activated from creation.
constexpr uint32_t kFullScreen = ws::kPopup | ws::kVisible;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gReceived.clear();
        ASSERT_TRUE(RegisterAppWindowClass("TestWindow", RecordingProc, kClassDoubleClicks));
    }
    void TearDown() override
    {
        // The list may hold windows that a test has already destroyed. That does no harm, since
        // destroying a dead handle does nothing and handles are not used again for new windows.
        for (AppWindow* w : mWindows)
            DestroyAppWindow(w);
        AppMessage m;
        // Clears what is left in the queue, so that the next test does not start with messages of
        // this one.
        while (PeekAppMessage(m))
            DispatchAppMessage(m);
        UnregisterAppWindowClass("TestWindow");
        // Also catches a window that a test made without Make and did not destroy itself.
        EXPECT_EQ(LiveAppWindowCount(), 0);
    }

    // Makes a window of the fixture's class and notes it for TearDown. The default style of 0
    // gives an invisible window, which brings neither an activation message nor a paint into the
    // queue.
    AppWindow* Make(uint32_t style = 0, int x = 0, int y = 0, int w = 640, int h = 480,
                    std::u16string_view title = u"Test")
    {
        AppWindow* window = CreateAppWindow("TestWindow", title, style, 0, x, y, w, h);
        mWindows.push_back(window);
        return window;
    }

    // Pumps until the queue is empty; returns what was taken, in order.
    static std::vector<AppMessage> Drain()
    {
        std::vector<AppMessage> taken;
        AppMessage m;
        // The limit ends the loop even if a window keeps asking for a paint that nothing
        // validates.
        while (taken.size() < 1000 && PeekAppMessage(m)) {
            taken.push_back(m);
            TranslateAppMessage(m);
            DispatchAppMessage(m);
        }
        return taken;
    }

    static int Count(const std::vector<Received>& log, uint32_t message)
    {
        int n = 0;
        for (const Received& r : log)
            n += r.message == message;
        return n;
    }

    std::vector<AppWindow*> mWindows;
};

// --- The queue -------------------------------------------------------------------

TEST_F(WindowTest, PostedMessagesComeFirstThenPaintThenOneDueTimer)
{
    // Time moves only through AdvanceMs, so the moments below are exact.
    VirtualClock clock(1000);
    AppWindow* w = Make(ws::kVisible); // shown, so it needs painting
    // Being made visible activated the program, and says so first.
    AppMessage activation;
    // Peeked without dispatching, which takes the activation off the queue so that it does not
    // show up in the drained list.
    ASSERT_TRUE(PeekAppMessage(activation));
    EXPECT_EQ(activation.message, wm::kActivateApp);
    EXPECT_EQ(activation.wParam, 1u);
    // Timer 100 with a period of 10 ms, set at 1000 and so first due at 1010.
    SetAppWindowTimer(w, 100, 10);
    PostAppMessage(w, wm::kUser, 1, 0);
    clock.AdvanceMs(35); // three and a half periods late: still only one timer
    PostAppMessage(w, wm::kUser, 2, 0);

    std::vector<AppMessage> taken = Drain();
    ASSERT_EQ(taken.size(), 4u);
    EXPECT_EQ(taken[0].message, wm::kUser);
    EXPECT_EQ(taken[0].wParam, 1u);
    EXPECT_EQ(taken[1].message, wm::kUser);
    EXPECT_EQ(taken[1].wParam, 2u);
    EXPECT_EQ(taken[2].message, wm::kPaint);
    EXPECT_EQ(taken[3].message, wm::kTimer);
    EXPECT_EQ(taken[3].wParam, 100u);
    EXPECT_EQ(taken[3].window, w);

    // Not due again until a period after it was taken.
    clock.AdvanceMs(9);
    // The timer was taken at 1035, which makes it due at 1045, not at the next multiple of its
    // period. At 1044 there is nothing; one millisecond later it comes.
    EXPECT_TRUE(Drain().empty());
    clock.AdvanceMs(1);
    taken = Drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, wm::kTimer);

    // A paint waits behind a posted message, a timer behind the paint.
    clock.AdvanceMs(10);
    InvalidateAppWindow(w);
    PostAppMessage(w, wm::kUser, 3, 0);
    taken = Drain();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].message, wm::kUser);
    EXPECT_EQ(taken[1].message, wm::kPaint);
    EXPECT_EQ(taken[2].message, wm::kTimer);

    KillAppWindowTimer(w, 100);
    clock.AdvanceMs(100);
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowTest, TwoDueTimersComeOneAtATimeTheLongestDueFirst)
{
    VirtualClock clock(0);
    AppWindow* a = Make();
    AppWindow* b = Make();
    SetAppWindowTimer(a, 1, 10);
    SetAppWindowTimer(b, 2, 4);
    // At 12, the timer of b has been due since 4 and that of a since 10, so b goes first although
    // it was set later. Taken at 12, b's timer is next due at 16, which is why the third peek
    // finds nothing.
    clock.AdvanceMs(12);
    AppMessage m;
    ASSERT_TRUE(PeekAppMessage(m));
    EXPECT_EQ(m.window, b);
    EXPECT_EQ(m.wParam, 2u);
    ASSERT_TRUE(PeekAppMessage(m));
    EXPECT_EQ(m.window, a);
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_FALSE(PeekAppMessage(m));
}

TEST_F(WindowTest, TimersRunAcrossTheWrapOfTheTick)
{
    // Starts 16 ms before the 32-bit tick wraps to 0. The timer is due 32 ms later, at tick 0x10,
    // which is a smaller number than the start; a plain comparison of the two would call it due at
    // once.
    VirtualClock clock(0xFFFFFFF0u);
    AppWindow* w = Make();
    SetAppWindowTimer(w, 100, 32);
    clock.AdvanceMs(31);
    EXPECT_TRUE(Drain().empty());
    clock.AdvanceMs(1);
    std::vector<AppMessage> taken = Drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].message, wm::kTimer);
}

TEST_F(WindowTest, ABroadcastReachesEveryWindowOnceInCreationOrder)
{
    // Neither style used here is visible, so the broadcast is all that the queue holds.
    AppWindow* a = Make(kWindowed);
    AppWindow* b = Make();
    AppWindow* c = Make();
    ASSERT_TRUE(PostAppMessage(kBroadcastWindow, 0xC123, 0, 0));
    std::vector<AppMessage> taken = Drain();
    ASSERT_EQ(taken.size(), 3u);
    EXPECT_EQ(taken[0].window, a);
    EXPECT_EQ(taken[1].window, b);
    EXPECT_EQ(taken[2].window, c);
    for (const AppMessage& m : taken)
        EXPECT_EQ(m.message, 0xC123u);
}

TEST_F(WindowTest, PostsFromManyThreadsAllArriveInTheirOrder)
{
    AppWindow* w = Make();
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::thread> threads;
    // Each post carries the number of its thread in wParam and its place in that thread's sequence
    // in lParam.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([w, t] {
            for (int i = 0; i < kEach; ++i)
                PostAppMessage(w, wm::kUser, uintptr_t(t), i);
        });
    for (std::thread& t : threads)
        t.join();
    // The next lParam expected from each thread. Posts of different threads may interleave freely;
    // only the order within one thread is checked.
    std::vector<int> next(kThreads, 0);
    AppMessage m;
    int total = 0;
    // Peeks directly because 2000 messages are more than Drain would take.
    while (PeekAppMessage(m)) {
        ASSERT_LT(m.wParam, uintptr_t(kThreads));
        EXPECT_EQ(m.lParam, next[m.wParam]++);
        ++total;
    }
    EXPECT_EQ(total, kThreads * kEach);
}

TEST_F(WindowTest, ThePumpHookRunsBeforeTheQueueIsRead)
{
    // Static so that the hook, a lambda without captures, can reach it.
    static AppWindow* target = nullptr;
    target = Make();
    // The queue is empty, so the peek succeeds only if the hook has posted before the queue is
    // looked at.
    MessagePumpHook previous = SetMessagePumpHook([] { PostAppMessage(target, 0xC001, 0, 0); });
    AppMessage m;
    ASSERT_TRUE(PeekAppMessage(m));
    EXPECT_EQ(m.message, 0xC001u);
    // Put back before the last peek, which would otherwise run the hook again and find another
    // message.
    SetMessagePumpHook(previous);
    EXPECT_FALSE(PeekAppMessage(m));
}

// --- Lifetime ------------------------------------------------------------------------

TEST_F(WindowTest, DestroyingSendsDestroyAndDropsQueuedMessagesAndTimers)
{
    VirtualClock clock(0);
    AppWindow* doomed = Make(ws::kVisible);
    AppWindow* other = Make();
    PostAppMessage(doomed, wm::kUser, 1, 0);
    PostAppMessage(other, wm::kUser, 2, 0);
    SetAppWindowTimer(doomed, 100, 5);
    clock.AdvanceMs(10);
    // Forgets the creation messages, so that what follows comes from the destruction alone.
    gReceived.clear();

    DestroyAppWindow(doomed);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].message, wm::kDestroy);
    EXPECT_EQ(gReceived[0].window, doomed);
    EXPECT_FALSE(IsAppWindow(doomed));
    EXPECT_FALSE(PostAppMessage(doomed, wm::kUser, 0, 0));

    // The doomed window had an activation, a posted message, a paint and a timer due since 5
    // waiting. None of them may come; only the other window's message is left.
    std::vector<AppMessage> taken = Drain();
    ASSERT_EQ(taken.size(), 1u);
    EXPECT_EQ(taken[0].window, other);

    // Dispatching to it, destroying it again: nothing reaches any procedure.
    gReceived.clear();
    EXPECT_EQ(DispatchAppMessage({doomed, wm::kUser, 0, 0}), 0);
    DestroyAppWindow(doomed);
    EXPECT_TRUE(gReceived.empty());

    // Its handle never comes back for a new window.
    AppWindow* fresh = Make();
    EXPECT_NE(fresh, doomed);
    EXPECT_FALSE(IsAppWindow(doomed));
}

TEST_F(WindowTest, ClassesAreFoundIgnoringCaseAndCreateCarriesItsParameter)
{
    // The fixture already holds this name in another case.
    EXPECT_FALSE(RegisterAppWindowClass("testwindow", RecordingProc));
    EXPECT_FALSE(RegisterAppWindowClass("Other", nullptr));
    int param = 0;
    AppWindow* w = CreateAppWindow("TESTWINDOW", u"t", 0, 0, 0, 0, 10, 10, &param);
    // Noted by hand because Make passes no creation parameter; TearDown then destroys it like the
    // others.
    mWindows.push_back(w);
    ASSERT_NE(w, nullptr);
    ASSERT_FALSE(gReceived.empty());
    EXPECT_EQ(gReceived[0].message, wm::kCreate);
    EXPECT_EQ(gReceived[0].lParam, reinterpret_cast<intptr_t>(&param));
    EXPECT_EQ(CreateAppWindow("NoSuchClass", u"t", 0, 0, 0, 0, 10, 10), nullptr);

    // Its creation is refused from within kCreate, after which the count must be what it was
    // before.
    ASSERT_TRUE(RegisterAppWindowClass("Refuser", RefusingProc));
    int before = LiveAppWindowCount();
    EXPECT_EQ(CreateAppWindow("refuser", u"t", 0, 0, 0, 0, 10, 10), nullptr);
    EXPECT_EQ(LiveAppWindowCount(), before);
    EXPECT_TRUE(UnregisterAppWindowClass("REFUSER"));
    EXPECT_FALSE(UnregisterAppWindowClass("Refuser"));
}

TEST_F(WindowTest, UserDataStyleAndTitleStayWithTheWindow)
{
    AppWindow* w = Make(kWindowed, 0, 0, 10, 10, u"Mahjong \u263A");
    int data = 0;
    SetAppWindowUserData(w, &data);
    EXPECT_EQ(GetAppWindowUserData(w), &data);
    EXPECT_EQ(GetAppWindowTitle(w), u"Mahjong \u263A");
    EXPECT_EQ(GetAppWindowStyle(w), kWindowed);
    ShowAppWindow(w, sw::kShow);
    // The visible bit is part of the style that is read back, so showing a window changes its
    // style.
    EXPECT_EQ(GetAppWindowStyle(w), kWindowed | ws::kVisible);
}

TEST_F(WindowTest, RegisteredMessageNamesShareIdsAndIgnoreCase)
{
    uint32_t a = RegisterMessageName(u"NotifyMahjong");
    EXPECT_GE(a, wm::kFirstRegistered);
    EXPECT_LE(a, wm::kLastRegistered);
    EXPECT_EQ(RegisterMessageName(u"NotifyMahjong"), a);
    EXPECT_EQ(RegisterMessageName(u"notifymahjong"), a);
    uint32_t b = RegisterMessageName(u"NotifyOther");
    EXPECT_NE(b, a);
    EXPECT_GE(b, wm::kFirstRegistered);
}

TEST_F(WindowTest, DefaultHandling)
{
    // Each row is one message given straight to the default procedure, the value it must return
    // and whether it must leave a kClose in the queue. F4 closes only as a system key; as a plain
    // key it does nothing.
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        intptr_t result;
        bool closePosted;
    } cases[] = {
        {wm::kSysKeyDown, uintptr_t(vk::kF4), 0, true},
        {wm::kSysKeyDown, uintptr_t(vk::kReturn), 0, false},
        {wm::kKeyDown, uintptr_t(vk::kF4), 0, false},
        {wm::kQueryOpen, 0, 1, false},
        {wm::kSysChar, 'r', 0, false},
        {wm::kEraseBackground, 0, 0, false},
    };
    // Invisible, so a message found by the peek below can only come from the default procedure.
    AppWindow* w = Make();
    for (const Case& c : cases) {
        EXPECT_EQ(DefaultAppWindowProc(w, c.message, c.wParam, 0), c.result) << c.message;
        AppMessage m;
        bool posted = PeekAppMessage(m);
        EXPECT_EQ(posted, c.closePosted) << c.message;
        if (posted) {
            EXPECT_EQ(m.message, wm::kClose);
            EXPECT_EQ(m.window, w);
        }
    }

    // Painting validates; closing destroys.
    ShowAppWindow(w, sw::kShow);
    InvalidateAppWindow(w);
    EXPECT_EQ(DefaultAppWindowProc(w, wm::kPaint, 0, 0), 0);
    for (const AppMessage& m : Drain())
        EXPECT_NE(m.message, wm::kPaint);
    // Alt+F4 through the queue ends the window.
    PostAppMessage(w, wm::kSysKeyDown, uintptr_t(vk::kF4), 0);
    // One drain covers the whole chain: the key is dispatched and makes the default procedure post
    // kClose, which is then taken in the same loop and destroys the window.
    Drain();
    EXPECT_FALSE(IsAppWindow(w));
}

// --- State -----------------------------------------------------------------------------

TEST_F(WindowTest, EnablingSendsEnableOnChangeAndADisabledScreenWindowGetsNoInput)
{
    // DeliverScreenMessage names no window; its messages go to the one on the screen, so this one
    // has to be visible.
    AppWindow* w = Make(kFullScreen);
    gReceived.clear();
    EnableAppWindow(w, false);
    ASSERT_EQ(gReceived.size(), 1u); // sent, not queued
    EXPECT_EQ(gReceived[0].message, wm::kEnable);
    EXPECT_EQ(gReceived[0].wParam, 0u);
    EnableAppWindow(w, false);
    EXPECT_EQ(gReceived.size(), 1u);
    EXPECT_FALSE(IsAppWindowEnabled(w));

    // Takes the activation and the paint that came with the visible window, so that the list below
    // holds only what is delivered next.
    Drain();
    gReceived.clear();
    for (uint32_t input : {wm::kKeyDown, wm::kChar, wm::kSysKeyDown, wm::kMouseMove, wm::kLButtonDown,
                           wm::kMouseWheel, wm::kSetCursor})
        DeliverScreenMessage(input, 0, 0);
    DeliverScreenMessage(wm::kActivateApp, 1, 0);
    DeliverScreenMessage(wm::kClose, 0, 0);
    std::vector<AppMessage> taken;
    AppMessage m;
    while (PeekAppMessage(m))
        taken.push_back(m);
    // The messages were peeked but not dispatched, so an empty log shows that delivery queues them
    // and does not call the procedure.
    EXPECT_TRUE(gReceived.empty());
    // The seven input messages are gone, while activation and closing still reach a disabled
    // window.
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0].message, wm::kActivateApp);
    EXPECT_EQ(taken[1].message, wm::kClose);

    EnableAppWindow(w, true);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].wParam, 1u);
    DeliverScreenMessage(wm::kKeyDown, 'A', 0);
    ASSERT_TRUE(PeekAppMessage(m));
    EXPECT_EQ(m.message, wm::kKeyDown);
}

TEST_F(WindowTest, ShowCommandsSetVisibilityActivationAndMinimisation)
{
    HeadlessHost host;
    // Declared after the host and so undone before the host is destroyed; the other tests with a
    // host keep the same order.
    ScopedCurrentHost current(&host);
    AppWindow* w = Make(kWindowed, 100, 50, 640, 480);
    EXPECT_FALSE(IsAppWindowVisible(w));
    EXPECT_EQ(ActiveAppWindow(), nullptr);

    ShowAppWindow(w, sw::kShowNoActivate);
    EXPECT_TRUE(IsAppWindowVisible(w));
    EXPECT_EQ(ActiveAppWindow(), nullptr);
    // Showing without activation does not ask the host to raise the window either.
    EXPECT_EQ(host.RaiseCount(), 0);

    ShowAppWindow(w, sw::kShow);
    EXPECT_EQ(ActiveAppWindow(), w);
    EXPECT_EQ(host.RaiseCount(), 1);
    // The program became active: its window hears of it through the queue,
    // once; showing again changes nothing.
    ShowAppWindow(w, sw::kShow);
    std::vector<AppMessage> taken = Drain();
    ASSERT_EQ(Count(gReceived, wm::kActivateApp), 1);
    EXPECT_EQ(taken.front().message, wm::kActivateApp);
    EXPECT_EQ(taken.front().wParam, 1u);

    ShowAppWindow(w, sw::kShowMinimized);
    EXPECT_TRUE(IsAppWindowMinimized(w));
    EXPECT_TRUE(host.ScreenWindow().minimized);
    // The placement keeps the normal rectangle while the window is minimized: 100 + 640 = 740 and
    // 50 + 480 = 530.
    WindowPlacement p = GetAppWindowPlacement(w);
    EXPECT_EQ(p.showCommand, sw::kShowMinimized);
    EXPECT_EQ(p.left, 100);
    EXPECT_EQ(p.top, 50);
    EXPECT_EQ(p.right, 740);
    EXPECT_EQ(p.bottom, 530);

    ShowAppWindow(w, sw::kRestore);
    EXPECT_FALSE(IsAppWindowMinimized(w));
    EXPECT_EQ(GetAppWindowPlacement(w).showCommand, sw::kShowNormal);

    ShowAppWindow(w, sw::kHide);
    EXPECT_FALSE(IsAppWindowVisible(w));
    EXPECT_FALSE(host.ScreenWindow().visible);
    EXPECT_EQ(ActiveAppWindow(), nullptr);
    taken = Drain();
    ASSERT_FALSE(taken.empty());
    // Hiding the active window takes activation away, and a wParam of 0 reports that through the
    // queue.
    EXPECT_EQ(taken.back().message, wm::kActivateApp);
    EXPECT_EQ(taken.back().wParam, 0u);
}

TEST_F(WindowTest, TheHostsReportsKeepTheScreenWindowInStep)
{
    HeadlessHostSettings settings;
    // With 3 at the left and right, 26 at the top and 3 at the bottom, the outer size of 646 by
    // 509 leaves a client area of 640 by 480, the size reported below.
    settings.captionedFrame = {3, 26, 3, 3};
    HeadlessHost host(settings);
    ScopedCurrentHost current(&host);
    AppWindow* w = Make(kWindowed | ws::kVisible, 100, 50, 646, 509);
    // Removes the activation and first paint, which would otherwise come up in the list of kinds.
    Drain();

    DeliverScreenMessage(wm::kSize, kSizeMinimized, 0);
    EXPECT_TRUE(IsAppWindowMinimized(w));
    DeliverScreenMessage(wm::kSize, kSizeRestored, MakeSizeParam(640, 480));
    EXPECT_FALSE(IsAppWindowMinimized(w));
    // kMove carries the client origin; the window keeps its outer rectangle.
    DeliverScreenMessage(wm::kMove, 0, MakePointParam(203, 126));
    int l, t, r, b;
    GetAppWindowRect(w, l, t, r, b);
    EXPECT_EQ(l, 200);
    EXPECT_EQ(t, 100);
    EXPECT_EQ(r, 846);
    EXPECT_EQ(b, 609);
    DeliverScreenMessage(wm::kActivateApp, 0, 0);
    EXPECT_EQ(ActiveAppWindow(), nullptr);
    DeliverScreenMessage(wm::kActivateApp, 1, 0);
    EXPECT_EQ(ActiveAppWindow(), w);
    DeliverScreenMessage(wm::kPaint, 0, 0); // an exposure invalidates

    std::vector<AppMessage> taken = Drain();
    std::vector<uint32_t> kinds;
    for (const AppMessage& m : taken)
        kinds.push_back(m.message);
    // Each report changes the window's state on delivery and is queued for the procedure as well.
    EXPECT_EQ(kinds, (std::vector<uint32_t>{wm::kSize, wm::kSize, wm::kMove, wm::kActivateApp,
                                            wm::kActivateApp, wm::kPaint}));
}

TEST_F(WindowTest, DoubleClicksBecomePressesForAClassWithoutThem)
{
    ASSERT_TRUE(RegisterAppWindowClass("Plain", RecordingProc, 0));
    // Made without Make, so the test destroys it itself before TearDown counts the windows.
    AppWindow* plain = CreateAppWindow("Plain", u"", kFullScreen, 0, 0, 0, 10, 10);
    AppMessage m;
    DeliverScreenMessage(wm::kLButtonDblClk, 0, 0);
    DeliverScreenMessage(wm::kRButtonDblClk, 0, 0);
    DeliverScreenMessage(wm::kMButtonDblClk, 0, 0);
    std::vector<uint32_t> kinds;
    while (PeekAppMessage(m))
        if (m.message == wm::kPaint)
            ValidateAppWindow(m.window);
        else if (m.message != wm::kActivateApp)
            kinds.push_back(m.message);
    EXPECT_EQ(kinds, (std::vector<uint32_t>{wm::kLButtonDown, wm::kRButtonDown, wm::kMButtonDown}));
    DestroyAppWindow(plain);
    UnregisterAppWindowClass("Plain");

    // The fixture's class asks for double clicks, and its window is the one on the screen now that
    // the plain one is gone.
    Make(kFullScreen);
    DeliverScreenMessage(wm::kLButtonDblClk, 0, 0);
    // Skips the activation messages that may stand before the click. The paint cannot get in the
    // way, as it waits behind queued messages.
    do
        ASSERT_TRUE(PeekAppMessage(m));
    while (m.message == wm::kActivateApp);
    EXPECT_EQ(m.message, wm::kLButtonDblClk);
}

// --- Geometry and the desktop ------------------------------------------------------------

TEST_F(WindowTest, TheFrameOfACaptionComesFromTheHost)
{
    int l = 0, t = 0, r = 800, b = 600;
    AdjustRectForStyle(l, t, r, b, kWindowed); // no host: no frame
    EXPECT_EQ(l, 0);
    EXPECT_EQ(b, 600);

    HeadlessHostSettings settings;
    // All four sides differ, so a mixed-up side would show: the rectangle grows to -3, -26, 804
    // and 605.
    settings.captionedFrame = {3, 26, 4, 5};
    HeadlessHost host(settings);
    ScopedCurrentHost current(&host);
    AdjustRectForStyle(l, t, r, b, kWindowed);
    EXPECT_EQ(l, -3);
    EXPECT_EQ(t, -26);
    EXPECT_EQ(r, 804);
    EXPECT_EQ(b, 605);
    int fl = 0, ft = 0, fr = 800, fb = 600;
    // A style without a caption leaves the rectangle as it is, even with a host that has a frame.
    AdjustRectForStyle(fl, ft, fr, fb, kFullScreen | ws::kExTopmost);
    EXPECT_EQ(fl, 0);
    EXPECT_EQ(ft, 0);
    EXPECT_EQ(fr, 800);
    EXPECT_EQ(fb, 600);

    // The outer size is 807 by 631, which brings the client area back to 800 by 600. Its origin is
    // 64 + 3 = 67 and 64 + 26 = 90.
    AppWindow* w = Make(kWindowed | ws::kVisible, 64, 64, r - l, b - t, u"Tiles");
    int cw = 0, ch = 0;
    GetAppClientSize(w, cw, ch);
    EXPECT_EQ(cw, 800);
    EXPECT_EQ(ch, 600);
    ScreenWindowState shown = host.ScreenWindow();
    EXPECT_TRUE(shown.visible);
    EXPECT_FALSE(shown.fullScreen);
    EXPECT_EQ(shown.title, u"Tiles");
    EXPECT_EQ(shown.clientX, 67);
    EXPECT_EQ(shown.clientY, 90);
    EXPECT_EQ(shown.clientWidth, 800);
    EXPECT_EQ(shown.clientHeight, 600);

    // A move is sent back at once as kMove, with the client origin; a resize
    // in place is not a move.
    gReceived.clear();
    // The new client origin is 10 + 3 = 13 and 20 + 26 = 46. No draining is needed, since the
    // procedure is called before the move returns.
    MoveAppWindow(w, 10, 20, r - l, b - t, false);
    ASSERT_EQ(gReceived.size(), 1u);
    EXPECT_EQ(gReceived[0].message, wm::kMove);
    EXPECT_EQ(PointParamX(gReceived[0].lParam), 13);
    EXPECT_EQ(PointParamY(gReceived[0].lParam), 46);
    EXPECT_EQ(host.ScreenWindow().x, 10);
    MoveAppWindow(w, 10, 20, 100, 100, false);
    EXPECT_EQ(gReceived.size(), 1u);
    // 100 less the side frames of 3 and 4. The host learns of the new size although no kMove was
    // sent.
    EXPECT_EQ(host.ScreenWindow().clientWidth, 93);
}

TEST_F(WindowTest, AFullScreenWindowIsShownFullScreenAndHiddenWhenDestroyed)
{
    HeadlessHost host;
    ScopedCurrentHost current(&host);
    Make(0); // the invisible window is no concern of the host
    EXPECT_EQ(host.ScreenWindowApplies(), 0);
    AppWindow* w = Make(kFullScreen | ws::kExTopmost, 0, 0, 1024, 768);
    EXPECT_EQ(ScreenAppWindow(), w);
    EXPECT_EQ(ActiveAppWindow(), w); // made visible: activated
    ScreenWindowState shown = host.ScreenWindow();
    EXPECT_TRUE(shown.visible);
    EXPECT_TRUE(shown.fullScreen);
    EXPECT_EQ(shown.clientWidth, 1024);
    EXPECT_TRUE(host.IsFullScreen());
    // Destroying the window also takes it off the host's screen, without a separate hide.
    DestroyAppWindow(w);
    EXPECT_EQ(ScreenAppWindow(), nullptr);
    EXPECT_FALSE(host.ScreenWindow().visible);
}

TEST_F(WindowTest, DesktopFactsComeFromTheHost)
{
    // Started at -1 to show that the call writes zeros when there is no host, and does not just
    // leave the values alone.
    int w = -1, h = -1;
    DesktopSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(DesktopWorkArea().Width(), 0);

    HeadlessHostSettings settings;
    settings.desktopWidth = 1600;
    settings.desktopHeight = 900;
    settings.workArea = {0, 30, 1600, 900};
    settings.captionHeight = 22;
    HeadlessHost host(settings);
    ScopedCurrentHost current(&host);
    DesktopSize(w, h);
    EXPECT_EQ(w, 1600);
    EXPECT_EQ(h, 900);
    ScreenRect area = DesktopWorkArea();
    EXPECT_EQ(area.top, 30);
    EXPECT_EQ(area.Height(), 870);
    FullScreenClientSize(w, h);
    EXPECT_EQ(w, 1600);
    // The height of the work area less the caption: 870 - 22 = 848. The width stays whole.
    EXPECT_EQ(h, 848);
}

// --- The pointer and capture ----------------------------------------------------------------

TEST_F(WindowTest, ThePointerCanBeReadFromAnotherThread)
{
    HeadlessHost host;
    ScopedCurrentHost current(&host);
    AppWindow* screen = Make(kFullScreen);
    AppWindow* invisible = Make(0);
    // Already follows the rule y = -2x that the reader checks, so a read made before the first
    // update below does not count as torn. The last argument says whether the pointer is over the
    // window.
    host.SetPointer(10, -20, true);
    int x = 0, y = 0;
    // A window that is not on the screen has no pointer position to give, so the call fails.
    EXPECT_FALSE(GetPointerInClient(invisible, x, y));
    EXPECT_FALSE(PointerOverAppWindow(invisible));
    EXPECT_TRUE(PointerOverAppWindow(screen));

    // x and y always belong to the same report.
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> reads{0};
    std::thread reader([&] {
        // Goes on until it has read at least once, even if all the updates are over before this
        // thread gets to run; otherwise the test could pass without checking a single read.
        while (!done.load() || reads.load() == 0) {
            int rx = 0, ry = 0;
            if (GetPointerInClient(screen, rx, ry)) {
                if (ry != -rx * 2)
                    torn.fetch_add(1);
                reads.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < 20000; ++i)
        host.SetPointer(i, -i * 2, true);
    // Set after the last update, so the reader runs alongside the updates; the join then makes its
    // counts final.
    done.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
    ASSERT_TRUE(GetPointerInClient(screen, x, y));
    EXPECT_EQ(x, 19999);
    EXPECT_EQ(y, -39998);
    // The position is the same, only the pointer has left; being over the window is kept apart
    // from the coordinates.
    host.SetPointer(x, y, false);
    EXPECT_FALSE(PointerOverAppWindow(screen));
}

TEST_F(WindowTest, CaptureGoesToTheHostAndEndsWithItsWindow)
{
    HeadlessHost host;
    ScopedCurrentHost current(&host);
    AppWindow* w = Make(kFullScreen);
    CaptureMouse(w);
    EXPECT_EQ(MouseCaptureWindow(), w);
    EXPECT_TRUE(host.MouseCaptured());
    ReleaseMouseCapture();
    EXPECT_EQ(MouseCaptureWindow(), nullptr);
    EXPECT_FALSE(host.MouseCaptured());
    // Captured again so that the destruction has a capture to end, both here and at the host.
    CaptureMouse(w);
    DestroyAppWindow(w);
    EXPECT_EQ(MouseCaptureWindow(), nullptr);
    EXPECT_FALSE(host.MouseCaptured());
}

// --- Cursors ------------------------------------------------------------------------------------

TEST_F(WindowTest, CursorsAreSharedOrMadeAndTheHostShowsTheCurrentOne)
{
    HeadlessHost host;
    ScopedCurrentHost current(&host);
    Cursor* beam = LoadSystemCursor(SystemCursor::IBeam);
    // A second load gives the same pointer, which is why a system cursor can be compared by
    // address.
    EXPECT_EQ(LoadSystemCursor(SystemCursor::IBeam), beam);
    CursorInfo info = DescribeCursor(beam);
    EXPECT_TRUE(info.system);
    EXPECT_EQ(info.kind, SystemCursor::IBeam);

    // One bit for each pixel: 32 pixels make 4 bytes a row, and there are 32 rows.
    std::vector<uint8_t> andMask(32 * 4, 0xFF), xorMask(32 * 4, 0);
    Cursor* hand = CreateMonoCursor(11, 4, 32, 32, andMask.data(), xorMask.data());
    ASSERT_NE(hand, nullptr);
    info = DescribeCursor(hand);
    EXPECT_FALSE(info.system);
    EXPECT_EQ(info.hotX, 11);
    EXPECT_EQ(info.hotY, 4);
    EXPECT_EQ(info.width, 32);
    EXPECT_EQ(info.height, 32);
    // A width of 12 would need a byte and a half for each row.
    EXPECT_EQ(CreateMonoCursor(0, 0, 12, 32, andMask.data(), xorMask.data()), nullptr); // rows of whole bytes
    // Columns run from 0 to 31, so a hot spot at 32 lies just outside.
    EXPECT_EQ(CreateMonoCursor(32, 0, 32, 32, andMask.data(), xorMask.data()), nullptr); // hot spot outside

    SetCurrentCursor(hand);
    EXPECT_EQ(CurrentCursor(), hand);
    EXPECT_EQ(host.PointerShape(), hand);
    // Null is a choice of its own, meaning no cursor, and is not replaced by the arrow.
    SetCurrentCursor(nullptr);
    EXPECT_EQ(CurrentCursor(), nullptr);
    EXPECT_EQ(host.PointerShape(), nullptr);

    // Destroying the cursor in use falls back on the arrow.
    SetCurrentCursor(hand);
    // From here on the pointer is only a dead handle, passed on to check that it is recognised as
    // such.
    DestroyCursor(hand);
    EXPECT_EQ(CurrentCursor(), LoadSystemCursor(SystemCursor::Arrow));
    EXPECT_EQ(host.PointerShape(), LoadSystemCursor(SystemCursor::Arrow));
    EXPECT_EQ(host.ForgottenPointerShapes(), 1);
    // A destroyed or shared cursor is not destroyed (again), nor shown.
    DestroyCursor(hand);
    DestroyCursor(beam);
    EXPECT_EQ(host.ForgottenPointerShapes(), 1);
    // Asking for the destroyed cursor is ignored, so the arrow stays current.
    SetCurrentCursor(hand);
    EXPECT_EQ(CurrentCursor(), LoadSystemCursor(SystemCursor::Arrow));
    // A destroyed cursor is described with a width of 0, which a caller can test for.
    EXPECT_FALSE(DescribeCursor(hand).width);
}

} // namespace
