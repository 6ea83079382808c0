// The window procedure and the deferred queue, the demo events of window
// input, the window's placement, display modes and cursors.

#include "tests/support/AppTestSupport.h"

#include "graphics/MemoryImage.h"
#include "graphics/display/DDInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace KorvoTest {
namespace {

namespace wm = platform::wm;
namespace vk = platform::vk;

// Starts an application on a headless host whose settings a test may alter, and hands it over with
// its startup messages already dealt with. A test then uses Send to enter the window procedure
// directly and ProcessDeferredMessages to have the application act on what the procedure queued.
struct MessageFixture {
    explicit MessageFixture(const platform::HeadlessHostSettings& hostSettings = AppEnvironment::HostSettings())
        : env(hostSettings)
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.mRunning = true;
        // Shown and active, as Start leaves it.
        platform::ShowAppWindow(app.mHWnd, platform::sw::kShow);
        platform::AppMessage message;
        // Dispatching runs the window procedure, which can add to the deferred queue, so the
        // host's messages are drained first and the deferred ones processed after. The other way
        // round, startup messages could be left for the test to trip over.
        while (platform::PeekAppMessage(message))
            platform::DispatchAppMessage(message);
        app.ProcessDeferredMessages(false);
    }
    // Calls the window procedure at once, without passing through the host's message queue, and
    // returns its result. For a message the procedure defers, the effect on the application shows
    // only after ProcessDeferredMessages.
    intptr_t Send(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        return platform::SendAppMessage(app.mHWnd, message, wParam, lParam);
    }
    // Gives the ids in queue order and leaves out the parameters, so two key messages with
    // different keys look the same here.
    std::vector<uint32_t> Queued() const
    {
        std::vector<uint32_t> ids;
        for (const DeferredMessage& m : app.mDeferredMessages)
            ids.push_back(m.mMessage);
        return ids;
    }
    // Declared before the application, so that it is constructed first and destroyed last: the
    // host and the temporary folder must exist for as long as the application does.
    AppEnvironment env;
    TestKorvoApp app;
};

// A timer is dropped only when the queue already ends in one: timer, key, timer keeps all three. A
// display change is dropped even with a key in between, because the earlier colour change already
// stands for it. After a close nothing more is queued, so key, close, key, timer leaves key,
// close.
TEST(AppMessages, QueueCoalescesTimersAndColourChangesAndStopsAfterClose)
{
    struct Case {
        std::vector<uint32_t> sent;
        std::vector<uint32_t> queued;
    };
    const Case cases[] = {
        {{wm::kTimer, wm::kTimer}, {wm::kTimer}},
        {{wm::kTimer, wm::kKeyDown, wm::kTimer}, {wm::kTimer, wm::kKeyDown, wm::kTimer}},
        {{wm::kKeyDown, wm::kClose, wm::kKeyDown, wm::kTimer}, {wm::kKeyDown, wm::kClose}},
        {{wm::kSysColorChange, wm::kKeyDown, wm::kDisplayChange}, {wm::kSysColorChange, wm::kKeyDown}},
    };
    for (const Case& c : cases) {
        // Each case needs its own application, since a queued close would make the queue refuse
        // the messages of the cases after it.
        MessageFixture f;
        f.app.mDeferredMessages.clear();
        for (uint32_t m : c.sent)
            f.Send(m, m == wm::kTimer ? 100 : 'A');
        EXPECT_EQ(f.Queued(), c.queued);
    }
}

// With true, ProcessDeferredMessages handles a single message and returns whether others still
// wait. With A and B queued, the first call handles A and returns true, the second handles B and
// returns false. The loops in the tests below rely on this: they end with the queue empty.
TEST(AppMessages, OneDeferredMessagePerStep)
{
    MessageFixture f;
    f.app.mDeferredMessages.clear();
    f.Send(wm::kKeyDown, 'A');
    f.Send(wm::kKeyDown, 'B');
    EXPECT_TRUE(f.app.ProcessDeferredMessages(true));
    EXPECT_TRUE(f.app.mWidgetManager->IsKeyDown('A'));
    EXPECT_FALSE(f.app.mWidgetManager->IsKeyDown('B'));
    EXPECT_FALSE(f.app.ProcessDeferredMessages(true));
    EXPECT_TRUE(f.app.mWidgetManager->IsKeyDown('B'));
}

// A result of 0 tells the system that the key has been dealt with, so Alt+X and Alt+R get no
// default handling. Alt+F4 has to be passed on, or the window could not be closed from the
// keyboard.
TEST(AppMessages, AltKeysAreSwallowedButAltF4ReachesTheSystem)
{
    MessageFixture f;
    f.app.mDeferredMessages.clear();
    EXPECT_EQ(f.Send(wm::kSysKeyDown, 'X'), 0);
    EXPECT_EQ(f.Send(wm::kSysChar, 'r'), 0);
    // Alt+F4: default handling, which posts the close request.
    f.Send(wm::kSysKeyDown, vk::kF4);
    platform::AppMessage message;
    bool sawClose = false;
    // The close request is posted to the host's queue, not put among the deferred messages, so it
    // is looked for there. The loop takes messages out without dispatching them, and the
    // application never acts on the close.
    while (platform::PeekAppMessage(message))
        if (message.message == wm::kClose && message.window == f.app.mHWnd)
            sawClose = true;
    EXPECT_TRUE(sawClose);
}

// The key press is only queued by the window procedure; the switch happens when the deferred queue
// is processed, hence the call after each Send. Two presses bring the application to full screen
// and back to a window.
TEST(AppMessages, AltEnterTogglesUnlessAModeIsForced)
{
    MessageFixture f;
    ASSERT_TRUE(f.app.mIsWindowed);
    f.Send(wm::kSysKeyDown, vk::kReturn);
    f.app.ProcessDeferredMessages(false);
    EXPECT_FALSE(f.app.mIsWindowed);
    EXPECT_FALSE(f.app.mPhysWindowed);
    f.Send(wm::kSysKeyDown, vk::kReturn);
    f.app.ProcessDeferredMessages(false);
    EXPECT_TRUE(f.app.mIsWindowed);

    // With a mode forced, Alt+Enter loses its special meaning and goes on as an ordinary key
    // press. That is why the widget manager reports Return as held at the end.
    f.app.mForceWindowed = true;
    f.Send(wm::kSysKeyDown, vk::kReturn);
    f.app.ProcessDeferredMessages(false);
    EXPECT_TRUE(f.app.mIsWindowed);
    EXPECT_TRUE(f.app.mWidgetManager->IsKeyDown(vk::kReturn));
}

// The attempt to leave the window is made, the host refuses it, and the application falls back to
// windowed mode. It also sets mForceWindowed, so by the rule of the test above the next Alt+Enter
// is a plain key press and the attempt is not repeated.
TEST(AppMessages, AltEnterWhereTheDesktopKeepsTheWindowAWindowStaysWindowed)
{
    platform::HeadlessHostSettings desktop = AppEnvironment::HostSettings();
    desktop.refuseFullScreen = true;
    MessageFixture f(desktop);
    f.Send(wm::kSysKeyDown, vk::kReturn);
    f.app.ProcessDeferredMessages(false);
    EXPECT_TRUE(f.app.mIsWindowed);
    EXPECT_TRUE(f.app.mPhysWindowed);
    EXPECT_TRUE(f.app.mForceWindowed);
    EXPECT_FALSE(f.env.mHost.IsFullScreen());
    // Laid out as the window it is: the frame fills the client area.
    ASSERT_NE(f.app.mDDInterface, nullptr);
    EXPECT_TRUE(f.app.mDDInterface->mIsWindowed);
    EXPECT_EQ(f.app.mDDInterface->mPresentationRect, Rect(0, 0, 640, 480));
    EXPECT_EQ(f.app.mScreenBounds, Rect(0, 0, 640, 480));
}

// A button-like widget: reports a press to its listener on release inside.
class ClickWidget : public Widget {
public:
    ClickWidget(int id, ButtonListener* listener) : mId(id), mListener(listener) {}
    // The coordinates come relative to the widget, while Contains expects them in the space of mX
    // and mY, so the origin is added back. For a widget at 100, 100, a release at window position
    // 120, 110 arrives as 20, 10 and is tested as 120, 110. Other buttons than 0 report nothing.
    void MouseUp(int x, int y, int button, int count) override
    {
        Widget::MouseUp(x, y, button, count);
        if (button == 0 && Contains(mX + x, mY + y))
            mListener->ButtonPress(mId);
    }
    void Draw(Graphics* g) override { g->FillRect(0, 0, mWidth, mHeight); }
    int mId;
    // Not owned. The listener has to outlive the widget; in these tests it is the fixture's
    // application, which is declared before the widget.
    ButtonListener* mListener;
};

TEST(AppMessages, AClickReachesTheWidgetThroughTheQueue)
{
    MessageFixture f;
    ClickWidget button(7, &f.app);
    button.Resize(100, 100, 80, 30);
    f.app.mWidgetManager->AddWidget(&button);
    f.app.mDeferredMessages.clear();

    // The widget covers x from 100 to 180 and y from 100 to 130, so this point lies 20 right of
    // and 10 below its corner.
    intptr_t at = platform::MakePointParam(120, 110);
    f.Send(wm::kMouseMove, 0, at);
    f.Send(wm::kLButtonDown, 1, at);
    f.Send(wm::kLButtonUp, 0, at);
    // Nothing reaches the widget from the window procedure itself.
    EXPECT_TRUE(f.app.mPressed.empty());
    // Handles one message per turn until none is left, and so delivers the move, the press and the
    // release in the order they were sent.
    while (f.app.ProcessDeferredMessages(true)) {
    }
    EXPECT_EQ(f.app.mPressed, std::vector<int>{7});
    EXPECT_TRUE(f.app.mMouseIn);
    // The widget lives on the stack and is destroyed before the fixture, so it must leave the
    // widget manager first, or the manager would be left with a pointer to a dead widget.
    f.app.mWidgetManager->RemoveWidget(&button);
}

// A frame slow enough to take a whole click at once finds its press, its
// release and the pointer gone in the queue together. The press is over:
// it takes no capture (a grab taken with the pointer outside leaves X11,
// through SDL, sure that the pointer came back, and the next click is told
// where the pointer left). The click still reaches the widget. A press
// whose release has not come yet captures the pointer until it comes.
TEST(AppMessages, APressWhoseReleaseIsQueuedBehindItTakesNoCapture)
{
    MessageFixture f;
    ClickWidget button(7, &f.app);
    button.Resize(100, 100, 80, 30);
    f.app.mWidgetManager->AddWidget(&button);
    f.app.mDeferredMessages.clear();

    const intptr_t at = platform::MakePointParam(120, 110);
    // The last pixel of a 640 x 480 client area, far away from the widget.
    const intptr_t gone = platform::MakePointParam(639, 479);
    // A double click has its own press message but ends with the ordinary release. The third pair
    // checks that the search for a queued release knows this.
    const struct {
        uint32_t down, up;
    } buttons[] = {{wm::kLButtonDown, wm::kLButtonUp}, {wm::kRButtonDown, wm::kRButtonUp},
                   {wm::kLButtonDblClk, wm::kLButtonUp}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.down);
        f.app.mPressed.clear();
        f.Send(wm::kMouseMove, 0, at);
        f.Send(b.down, 0, at);
        f.Send(b.up, 0, at);
        f.Send(wm::kMouseMove, 0, gone);
        EXPECT_TRUE(f.app.ProcessDeferredMessages(true)); // the move
        // Two of the four queued messages have now been handled; the release and the final move
        // still wait. This is the only moment at which a wrongly taken capture would show, because
        // the release would end it.
        EXPECT_TRUE(f.app.ProcessDeferredMessages(true)); // the press
        EXPECT_FALSE(f.env.mHost.MouseCaptured());
        EXPECT_EQ(platform::MouseCaptureWindow(), nullptr);
        while (f.app.ProcessDeferredMessages(true)) {
        }
        EXPECT_FALSE(f.env.mHost.MouseCaptured());
        // ClickWidget reports button 0 only, so a right click gives no press to check here.
        if (b.down == wm::kLButtonDown) {
            EXPECT_EQ(f.app.mPressed, std::vector<int>{7});
        }
    }

    // Held: captured until its release.
    f.Send(wm::kMouseMove, 0, at);
    f.Send(wm::kLButtonDown, 0, at);
    // The queue is emptied before the release is sent. The press is therefore handled with nothing
    // behind it, which is the case that has to capture the pointer.
    while (f.app.ProcessDeferredMessages(true)) {
    }
    EXPECT_TRUE(f.env.mHost.MouseCaptured());
    f.Send(wm::kLButtonUp, 0, at);
    while (f.app.ProcessDeferredMessages(true)) {
    }
    EXPECT_FALSE(f.env.mHost.MouseCaptured());
    f.app.mWidgetManager->RemoveWidget(&button);
}

// Live keys and mouse moves must not reach the widgets while a recorded demo supplies the input,
// or the playback would drift from the recording. Closing the window still has to work, and so
// does the p key, which pauses.
TEST(AppMessages, DuringPlaybackInputChangesNothingButCloseShutsDown)
{
    MessageFixture f;
    f.app.mDeferredMessages.clear();
    f.app.mPlayingDemoBuffer = true;
    f.Send(wm::kKeyDown, 'A');
    f.Send(wm::kChar, 'p');
    // Checked before the deferred queue is processed: the pause is made by the window procedure
    // itself.
    EXPECT_TRUE(f.app.mPaused);
    f.Send(wm::kMouseMove, 0, platform::MakePointParam(5, 5));
    f.Send(wm::kClose);
    f.app.ProcessDeferredMessages(false);
    EXPECT_FALSE(f.app.mWidgetManager->IsKeyDown('A'));
    EXPECT_FALSE(f.app.mMouseIn);
    EXPECT_TRUE(f.app.mShutdown);
}

// The work is split in two. The window procedure sets mPhysMinimized at once, while mMinimized,
// the muting and the loss of focus follow when the deferred message is handled.
TEST(AppMessages, MinimisingMutesAndRestoringUnmutes)
{
    MessageFixture f;
    f.app.mDeferredMessages.clear();
    f.Send(wm::kSize, platform::kSizeMinimized);
    EXPECT_TRUE(f.app.mPhysMinimized);
    f.app.ProcessDeferredMessages(false);
    EXPECT_TRUE(f.app.mMinimized);
    EXPECT_TRUE(f.app.IsMuted());
    EXPECT_FALSE(f.app.mHasFocus);
    f.Send(wm::kSize, platform::kSizeRestored);
    f.app.ProcessDeferredMessages(false);
    EXPECT_FALSE(f.app.IsMuted());
    EXPECT_TRUE(f.app.mHasFocus);
    // The automatic mute is counted, so minimising and restoring must balance. A count left above
    // 0 would show that one mute was never taken back.
    EXPECT_EQ(f.app.mAutoMuteCount, 0);
}

// With both parameters 0 the message brings a minimised window back; with wParam 1 it is ignored.
// The window procedure does this directly, so no deferred processing is needed between sending and
// checking.
TEST(AppMessages, NotifyMessageOnlyWithZeroParameters)
{
    MessageFixture f;
    platform::ShowAppWindow(f.app.mHWnd, platform::sw::kShowMinimized);
    f.Send(f.app.mNotifyGameMessage, 1, 0);
    EXPECT_TRUE(platform::IsAppWindowMinimized(f.app.mHWnd));
    f.Send(f.app.mNotifyGameMessage, 0, 0);
    EXPECT_FALSE(platform::IsAppWindowMinimized(f.app.mHWnd));
}

// --- Demo events --------------------------------------------------------------------

TEST(AppDemoEvents, MouseMovesAreNearUpTo31PixelsAndFarBeyond)
{
    struct Case {
        int dx;
        int dy;
        // The short form holds each difference in six signed bits, and its limits are used
        // symmetrically: -31 to 31 is near, while -32 is far although six bits could hold it. One
        // axis out of range is enough, as 31, -32 shows. The move by -150 ends at x = -50, which
        // needs the sign.
        bool far;
    };
    // A far move keeps the position in signed 16 bits, also left of or
    // above the window. A move that stays put is written as well: live it
    // still reaches the widgets.
    for (const Case& c : {Case{31, 0, false}, Case{32, 0, true}, Case{-31, 31, false}, Case{-32, 0, true},
                          Case{31, -32, true}, Case{0, 0, false}, Case{-150, 20, true}}) {
        AppEnvironment env;
        TestKorvoApp app;
        app.SetLastDemoMouse(100, 100);
        app.RecordMouseEvent(wm::kMouseMove, platform::MakePointParam(100 + c.dx, 100 + c.dy));
        Buffer& b = app.mDemoBuffer;
        b.SeekFront();
        // Each event starts with four bits for the updates since the event before it, here none.
        // The next bit chooses between the short form, 1, and a full command number of five bits,
        // 0.
        EXPECT_EQ(b.ReadNumBits(4, false), 0u);
        if (c.far) {
            EXPECT_EQ(b.ReadNumBits(1, false), 0u);
            EXPECT_EQ(b.ReadNumBits(5, false), uint32_t(DEMO_MOUSE_POSITION));
            EXPECT_EQ(b.ReadNumBits(16, true), 100 + c.dx);
            EXPECT_EQ(b.ReadNumBits(16, true), 100 + c.dy);
            EXPECT_EQ(b.mReadBitPos, 4 + 1 + 5 + 32);
        } else {
            EXPECT_EQ(b.ReadNumBits(1, false), 1u);
            // In the short form, 0 marks a move and 1 a button. A near move thus takes 4 + 1 + 1 +
            // 12 = 18 bits, against 42 for a far one.
            EXPECT_EQ(b.ReadNumBits(1, false), 0u);
            EXPECT_EQ(int32_t(b.ReadNumBits(6, true)), c.dx);
            EXPECT_EQ(int32_t(b.ReadNumBits(6, true)), c.dy);
        }
        int lastX = 0;
        int lastY = 0;
        // The remembered position must follow both forms, because the next near move is stored as
        // a difference from it.
        app.GetLastDemoMouse(lastX, lastY);
        EXPECT_EQ(lastX, 100 + c.dx);
        EXPECT_EQ(lastY, 100 + c.dy);
    }
}

// The sign of the count tells the button: positive for left, negative for right, and 3 for the
// middle one. In three bits of two's complement -1 is 111, read unsigned as 7, and -2 is 110, or
// 6.
TEST(AppDemoEvents, ButtonsCarryTheirClickCountsInThreeBits)
{
    struct Case {
        uint32_t message;
        bool down;
        uint32_t bits;
        int count;
    };
    for (const Case& c : {Case{wm::kLButtonDown, true, 1, 1}, Case{wm::kLButtonDblClk, true, 2, 2},
                          Case{wm::kMButtonDown, true, 3, 3}, Case{wm::kRButtonDown, true, 7, -1},
                          Case{wm::kRButtonDblClk, true, 6, -2}, Case{wm::kRButtonUp, false, 7, -1},
                          Case{wm::kLButtonUp, false, 1, 1}}) {
        AppEnvironment env;
        TestKorvoApp app;
        app.RecordMouseEvent(c.message, platform::MakePointParam(0, 0));
        Buffer& b = app.mDemoBuffer;
        b.SeekFront();
        EXPECT_EQ(b.ReadNumBits(4, false), 0);
        EXPECT_EQ(b.ReadNumBits(1, false), 1);
        EXPECT_EQ(b.ReadNumBits(1, false), 1);
        EXPECT_EQ(b.ReadNumBits(1, false), c.down ? 1 : 0);
        // The position is kept so that the same three bits can be read twice, first as a raw
        // pattern and then with their sign.
        const int32_t at = b.mReadBitPos;
        EXPECT_EQ(uint32_t(b.ReadNumBits(3, false)), c.bits);
        b.mReadBitPos = at;
        EXPECT_EQ(b.ReadNumBits(3, true), c.count);
    }
}

// The gap field has four bits and so holds at most 15 updates. A gap of 40 is split into 15 + 15 +
// 10: two idle commands carry the first 30, and the key event itself carries the rest.
TEST(AppDemoEvents, AnIdleGapIsWrittenAsFillers)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mUpdateCount = 40;
    app.PrepareDemoEvent(DEMO_KEY_DOWN);
    Buffer& b = app.mDemoBuffer;
    b.SeekFront();
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(b.ReadNumBits(4, false), 15u);
        EXPECT_EQ(b.ReadNumBits(1, false), 0u);
        EXPECT_EQ(b.ReadNumBits(5, false), uint32_t(DEMO_IDLE));
    }
    EXPECT_EQ(b.ReadNumBits(4, false), 10u);
    EXPECT_EQ(b.ReadNumBits(1, false), 0u);
    EXPECT_EQ(b.ReadNumBits(5, false), uint32_t(DEMO_KEY_DOWN));
    EXPECT_EQ(app.mDemoCmdOrder, 2);

    // The reader sees the same headers.
    TestKorvoApp reader;
    reader.mDemoBuffer.SetData(b.GetDataPtr(), b.GetDataLen());
    // The first filler falls due 15 updates after the start, so at this count the reader accepts
    // its header and finds the idle command.
    reader.mUpdateCount = 15;
    EXPECT_TRUE(reader.ReadDemoHeader());
    EXPECT_EQ(reader.mDemoCmdNum, DEMO_IDLE);
}

TEST(AppDemoEvents, RecordedKeysCarryTheirCodes)
{
    MessageFixture f;
    // Recording is switched on after the fixture's startup and the buffer is cleared, so the first
    // event in it is the key sent below.
    f.app.mRecordingDemoBuffer = true;
    f.app.mDemoBuffer.Clear();
    f.app.mDeferredMessages.clear();
    f.Send(wm::kKeyDown, 'Q');
    f.Send(wm::kChar, u'\u00e9');
    f.app.ProcessDeferredMessages(false);
    Buffer& b = f.app.mDemoBuffer;
    b.SeekFront();
    // Skips the four bits of the update gap and the bit for the form, which lead up to the command
    // number.
    b.ReadNumBits(5, false);
    EXPECT_EQ(b.ReadNumBits(5, false), uint32_t(DEMO_KEY_DOWN));
    EXPECT_EQ(b.ReadNumBits(8, false), uint32_t('Q'));
    b.ReadNumBits(5, false);
    EXPECT_EQ(b.ReadNumBits(5, false), uint32_t(DEMO_KEY_CHAR));
    // A character is stored as a flag bit and, with the flag set, a code of 16 bits: U+00E9 comes
    // back as 0xE9.
    EXPECT_EQ(b.ReadNumBits(1, false), 1u);
    EXPECT_EQ(b.ReadNumBits(16, false), 0xE9u);
}

// --- Window placement -------------------------------------------------------------

TEST(AppWindow, PreferredPositionsStayInsideTheWorkArea)
{
    AppEnvironment env;
    platform::ScreenRect work = platform::DesktopWorkArea();
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    // Asks for a place 50 pixels beyond the left and top edges. The window must be moved back to 4
    // pixels inside the work area; with a work area starting at 0, 0, a wish for -50 becomes 4.
    app.mPreferredX = work.left - 50;
    app.mPreferredY = work.top - 50;
    app.Init();
    int left, top, right, bottom;
    platform::GetAppWindowRect(app.mHWnd, left, top, right, bottom);
    EXPECT_EQ(left, work.left + 4);
    EXPECT_EQ(top, work.top + 4);
}

TEST(AppWindow, WithoutAPreferenceTheWindowIsCentredAndRaised)
{
    AppEnvironment env;
    platform::ScreenRect work = platform::DesktopWorkArea();
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    app.Init();
    int left, top, right, bottom;
    platform::GetAppWindowRect(app.mHWnd, left, top, right, bottom);
    int width = right - left;
    int height = bottom - top;
    EXPECT_EQ(left, work.left + (work.Width() - width) / 2);
    // Only 0.382 of the free height goes above the window, which puts it a little higher than the
    // middle. With 100 pixels free, 38 are above and 62 below, since the cast drops the fraction.
    EXPECT_EQ(top, work.top + int(0.382 * (work.Height() - height)));
}

// A desktop whose windows have a frame: 1 pixel at the sides, a caption of
// 20 above. The place kept is the client area's, so the window stands where
// it stood at every start and after every trip to full screen and back,
// whether the frame is known when it is made or not.
TEST(AppWindow, TheKeptPlaceIsTheClientAreasAcrossStartsAndFullScreen)
{
    platform::HeadlessHostSettings settings = AppEnvironment::HostSettings();
    settings.captionedFrame = {1, 20, 1, 1};
    // The host reports the outer rectangle, so the frame's left side of 1 and caption of 20 are
    // added to find the client area. A client area at 200, 150 means an outer corner at 199, 130.
    auto clientOrigin = [](TestKorvoApp& app) {
        int left, top, right, bottom;
        platform::GetAppWindowRect(app.mHWnd, left, top, right, bottom);
        return std::pair{left + 1, top + 20};
    };
    MessageFixture f(settings);
    f.app.mPreferredX = 200;
    f.app.mPreferredY = 150;
    // The fixture has already made a window without a preferred place, so it is made again to take
    // up the values just set.
    f.app.MakeWindow();
    EXPECT_EQ(clientOrigin(f.app), (std::pair{200, 150})) << "the kept place is where the client area goes";

    // The desktop reports the client area where the player dragged it.
    platform::ShowAppWindow(f.app.mHWnd, platform::sw::kShow);
    platform::DeliverScreenMessage(platform::wm::kMove, 0, platform::MakePointParam(300, 250));
    platform::AppMessage message;
    while (platform::PeekAppMessage(message))
        platform::DispatchAppMessage(message);
    f.app.ProcessDeferredMessages(false);
    EXPECT_EQ(f.app.mPreferredX, 300);
    EXPECT_EQ(f.app.mPreferredY, 250);

    // To full screen and back, twice: the window comes back to its place.
    for (int trip = 0; trip < 2; ++trip) {
        // One trip could hide a small error; a second lets it add up. If the outer corner were
        // mistaken for the client area's, the place would move by the size of the frame each time.
        f.app.SwitchScreenModeWindowed(false);
        f.app.SwitchScreenModeWindowed(true);
        ASSERT_TRUE(f.app.mIsWindowed);
        EXPECT_EQ(clientOrigin(f.app), (std::pair{300, 250})) << "after trip " << trip + 1;
        EXPECT_EQ(f.app.mPreferredX, 300);
        EXPECT_EQ(f.app.mPreferredY, 250);
    }
}

// --- Cursors ---------------------------------------------------------------------------

TEST(AppCursor, ImagesAreUsedOnlyWithCustomCursorsOrForKind12)
{
    MessageFixture f;
    // The cursor asked for is shown only while the pointer counts as inside the window, as the
    // next test demonstrates.
    f.app.mMouseIn = true;
    MemoryImage image;
    image.Create(8, 8);

    // Kinds outside the table, on either side, must be ignored without writing to any slot.
    f.app.SetCursorImage(13, &image);
    f.app.SetCursorImage(-1, &image);
    for (MemoryImage* slot : f.app.mCursorImages)
        EXPECT_EQ(slot, nullptr);

    // Custom cursors have not been switched on, so the picture is stored but the system's I-beam
    // is shown all the same.
    f.app.SetCursorImage(CURSOR_TEXT, &image);
    f.app.SetCursor(CURSOR_TEXT);
    platform::CursorInfo info = platform::DescribeCursor(platform::CurrentCursor());
    EXPECT_TRUE(info.system);
    EXPECT_EQ(info.kind, platform::SystemCursor::IBeam);
    EXPECT_TRUE(f.app.mSysCursor);

    f.app.SetCursorImage(CURSOR_CUSTOM, &image);
    f.app.SetCursor(CURSOR_CUSTOM);
    // A picture cursor is drawn by the display, so the platform's own cursor has to be none, or
    // both would be seen at once.
    EXPECT_EQ(platform::CurrentCursor(), nullptr);
    EXPECT_EQ(f.app.mDDInterface->mCursorImage, &image);
    EXPECT_FALSE(f.app.mSysCursor);

    // The hand is a cursor made by the application, with its hot spot at 11, 4. Choosing it must
    // also take the picture away from the display.
    f.app.SetCursor(CURSOR_HAND);
    info = platform::DescribeCursor(platform::CurrentCursor());
    EXPECT_FALSE(info.system);
    EXPECT_EQ(info.hotX, 11);
    EXPECT_EQ(info.hotY, 4);
    EXPECT_EQ(f.app.mDDInterface->mCursorImage, nullptr);

    // The image is destroyed before the fixture, so the slots are emptied while it still exists.
    f.app.SetCursorImage(CURSOR_TEXT, nullptr);
    f.app.SetCursorImage(CURSOR_CUSTOM, nullptr);
}

TEST(AppCursor, OutsideTheWindowTheArrowShows)
{
    MessageFixture f;
    f.app.mMouseIn = false;
    f.app.SetCursor(CURSOR_WAIT);
    platform::CursorInfo info = platform::DescribeCursor(platform::CurrentCursor());
    EXPECT_TRUE(info.system);
    EXPECT_EQ(info.kind, platform::SystemCursor::Arrow);
    f.app.mMouseIn = true;
    // No second SetCursor is needed: the wait cursor asked for outside was remembered, and
    // EnforceCursor applies it once the pointer is inside.
    f.app.EnforceCursor();
    EXPECT_EQ(platform::DescribeCursor(platform::CurrentCursor()).kind, platform::SystemCursor::Wait);
}

// --- The cursor thread ------------------------------------------------------------------

TEST(AppCursorThread, APositionHandedToAFrameThatNeverCameIsDrawnOnceOverdue)
{
    MessageFixture f;
    DDInterface* display = f.app.mDDInterface;
    ASSERT_NE(display, nullptr);
    f.app.mHasDrawn = true;
    // A next draw tick equal to the present one makes a frame due. The step then only hands the
    // position over and leaves the drawing to that frame, so the drawn position stays 0.
    f.app.mNextDrawTick = platform::TickCountMs();
    f.env.mHost.SetPointer(100, 50, true);

    // A frame is due: the position waits for it.
    f.app.CursorThreadStep();
    EXPECT_EQ(display->mCursorX, 100);
    EXPECT_EQ(display->mCursorY, 50);
    EXPECT_EQ(display->mCursorDrawnX, 0);

    // The frame never comes and the pointer rests: once the frame is
    // overdue the cursor is drawn where the pointer is.
    f.env.mClock.AdvanceMs(uint32_t(display->mMillisecondsPerFrame) + 6);
    f.app.CursorThreadStep();
    EXPECT_EQ(display->mCursorDrawnX, 100);
    EXPECT_EQ(display->mCursorDrawnY, 50);
}

TEST(AppCursorThread, DuringPlaybackTheDemosPositionIsFollowed)
{
    MessageFixture f;
    DDInterface* display = f.app.mDDInterface;
    f.app.mHasDrawn = true;
    f.app.mNextDrawTick = platform::TickCountMs() - 100; // no frame is due
    f.env.mHost.SetPointer(100, 50, true);
    f.app.mPlayingDemoBuffer = true;
    // The position lies outside a 640 x 480 picture and differs from the host pointer's 100, 50.
    // It must arrive unchanged, which shows both its source and that it is not clamped.
    f.app.SetLastDemoMouse(-3, 700);
    f.app.CursorThreadStep();
    EXPECT_EQ(display->mCursorDrawnX, -3);
    EXPECT_EQ(display->mCursorDrawnY, 700);
    f.app.mPlayingDemoBuffer = false;
}

// The writer stores only pairs of the form i, -i, so any pair read whole has x equal to -y. A mix
// of two writes, such as 5 and -4, breaks this and is counted.
TEST(AppCursorThread, TheDemosPositionIsNeverSeenHalfWritten)
{
    TestKorvoApp app;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int i = 0; i < 20000; ++i)
            app.SetLastDemoMouse(i, -i);
        done = true;
    });
    int torn = 0;
    while (!done) {
        int x = 0;
        int y = 0;
        app.GetLastDemoMouse(x, y);
        torn += x != -y;
    }
    // The thread uses the application and the flag by reference, so it must have ended before
    // either goes out of scope.
    writer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
} // namespace KorvoTest
