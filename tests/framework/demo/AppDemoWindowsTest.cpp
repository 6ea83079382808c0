// The windows that choose where a demo playback resumes ("Marker List" and
// "Jump To Time"), the times they read, and the numbered demo files of the
// recording rotation.

#include "tests/support/AppTestSupport.h"

#include "core/StringUtil.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/demo/DemoWindows.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ListWidget.h"
#include "platform/files/Registry.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>

namespace KorvoTest {
namespace {

namespace wm = platform::wm;
namespace vk = platform::vk;

// The tests drive the jump windows in two ways. Some queue messages first and then call a modal
// ShowDemo call, or Pump, whose loop takes them from the queue. Others construct a window directly
// and feed it through HandleMessage or its widget manager. Outcomes are read from the window's
// result, from mFastForwardToUpdateNum and from the text kept in the registry. The last group
// covers how numbered demo files are found, counted and deleted, using real files in temporary
// folders.
constexpr const char* kSettingsKey = "SOFTWARE\\Studio\\KorvoTest";

// An initialised application in the middle of a demo of 10,000 updates of
// 10 ms, with nothing waiting in its queues.
struct DemoWindowFixture {
    // The folder and registry key are set before Init, the playback state after it. The value 1234
    // in mFastForwardToUpdateNum is a marker: a test that still finds it there knows that no jump
    // was made. Pump and the clearing of mDeferredMessages come last, so that messages left over
    // from Init cannot mix with those a test posts.
    DemoWindowFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.mRegKey = "Studio\\KorvoTest";
        app.Init();
        app.mLoaded = true;
        app.mRunning = true;
        app.mDemoLength = 10000;
        app.mFrameTime = 10;
        app.mUpdateCount = 3000;
        app.mFastForwardToUpdateNum = 1234;
        Pump();
        app.mDeferredMessages.clear();
    }
    // Returns once the queue is empty. Dispatching a message may open a modal window, whose own
    // loop then takes the following messages, so a single Pump can open a window, work it and
    // close it.
    void Pump()
    {
        platform::AppMessage message;
        while (platform::PeekAppMessage(message)) {
            platform::TranslateAppMessage(message);
            platform::DispatchAppMessage(message);
        }
    }
    // Only queues the message; nothing handles it until a Pump or a modal loop runs. That is why
    // tests post the whole input, the closing key included, before they call a blocking ShowDemo
    // function.
    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        platform::PostAppMessage(app.mHWnd, message, wParam, lParam);
    }
    // What the host makes of typing the text.
    void Type(const std::u16string& text)
    {
        for (char16_t c : text)
            Post(wm::kChar, c);
    }
    // A key pressed and let go, with the character the host makes for it.
    void Press(int key)
    {
        Post(wm::kKeyDown, uintptr_t(key));
        // Enter and Escape arrive as a key press followed by a character, so a window closed by
        // the press still has the character and the release behind it in the queue.
        if (key == vk::kReturn || key == vk::kEscape)
            Post(wm::kChar, uintptr_t(key));
        Post(wm::kKeyUp, uintptr_t(key));
    }
    // Only the handle is closed; the key itself stays. Tests that expect a text to be kept need
    // this first, because the jump window does not create a missing key.
    static void MakeSettingsKey() { platform::CloseRegistryKey(platform::CreateRegistryKey(kSettingsKey)); }
    // The kept time as stored, terminator included; nullopt when absent.
    static std::optional<std::string> StoredJumpTime()
    {
        platform::RegistryKey* key = platform::OpenRegistryKey(kSettingsKey, false);
        if (key == nullptr)
            return std::nullopt;
        char bytes[64] = {};
        // The length goes in as the size of the buffer and comes back as the number of bytes
        // stored, so the returned string includes the terminator: "0:10" is read back as 5 bytes.
        uint32_t length = sizeof bytes;
        bool found = platform::QueryRegistryValue(key, "DemoJumpTime", nullptr, bytes, &length);
        platform::CloseRegistryKey(key);
        if (!found)
            return std::nullopt;
        return std::string(bytes, length);
    }

    // Declared before the application, so it is built first and destroyed last; the application
    // lives entirely within its environment.
    AppEnvironment env;
    TestKorvoApp app;
};

// A click with the pointer at the middle of the control, through the
// window's widget manager.
void Click(DemoWindow& window, Widget* control, int clickCount = 1)
{
    // The control's position is used directly as the manager's coordinates. The pointer is moved
    // there before the button goes down, as it would be in a real click.
    WidgetManager* manager = window.GetWindowManager();
    const int x = control->mX + control->mWidth / 2;
    const int y = control->mY + control->mHeight / 2;
    manager->MousePosition(x, y);
    manager->MouseDown(x, y, clickCount);
    manager->MouseUp(x, y, clickCount);
}

// A click on a line of the marker list.
void ClickLine(DemoMarkerListWindow& window, int line, int clickCount)
{
    WidgetManager* manager = window.GetWindowManager();
    ListWidget* list = window.mList;
    const int x = list->mX + 20;
    const int y = list->mY + 4 + line * list->GetLineHeight() + list->GetLineHeight() / 2;
    manager->MousePosition(x, y);
    manager->MouseDown(x, y, clickCount);
    manager->MouseUp(x, y, clickCount);
}

// A game widget that notes every input and update it gets.
class GameWidget : public Widget {
public:
    // Updates are counted apart from input, so a test can tell a game that kept running from one
    // that was sent input.
    void Update() override { ++mUpdates; }
    void MouseEnter() override { ++mEvents; }
    void MouseLeave() override { ++mEvents; }
    void MouseMove(int, int) override { ++mEvents; }
    void MouseDown(int, int, int, int) override { ++mEvents; }
    void MouseUp(int, int, int, int) override { ++mEvents; }
    void KeyChar(char16_t) override { ++mEvents; }
    void KeyDown(int) override { ++mEvents; }
    void KeyUp(int) override { ++mEvents; }
    bool WantsFocus() override { return true; }
    int mUpdates = 0;
    int mEvents = 0;
};

// --- Times ----------------------------------------------------------------------------------------

TEST(DemoJumpTime, TextsNameSecondsBeforeTheEnd)
{
    struct Case {
        std::u16string text;
        int64_t seconds;
        int target; // of 10,000 updates at 10 ms
    };
    // The target is the demo's length less the time and one further second, both in updates.
    // "0:10" is 1000 updates at 10 ms, plus 100 for the extra second: 10000 - 1100 = 8900. An
    // empty part counts as 0, so "1::5" is 3600 + 0 + 5, and other characters are skipped, so
    // "2x:3" is 2 * 60 + 3. A negative time gives a target past the end: 10000 + 500 - 100 =
    // 10400.
    const Case cases[] = {
        {u"0:10", 10, 8900},
        {u"90", 90, 900},
        {u"1:30", 90, 900},
        {u"1:00:00", 3600, 10000 - 360100},
        {u"", 0, 9900},
        {u" 7", 7, 9200},
        {u"1::5", 3605, 10000 - 360600},
        {u"2x:3", 123, 10000 - 12400},
        {u"abc", 0, 9900},
        {u"-5", -5, 10400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NarrowString(c.text));
        EXPECT_EQ(ParseDemoJumpTime(c.text), c.seconds);
        EXPECT_EQ(DemoJumpTargetForTime(10000, ParseDemoJumpTime(c.text), 10), c.target);
    }
}

TEST(DemoJumpTime, HugeTimesAndNoFrameTimeStayInRange)
{
    // Each part alone is too large for 64 bits, so the limit has to hold while the digits are
    // being read and not only on the final sum.
    const std::u16string huge = u"99999999999999999999999:99999999999999999999:999999999999999999999";
    EXPECT_EQ(ParseDemoJumpTime(huge), kMaxDemoJumpSeconds);
    EXPECT_EQ(ParseDemoJumpTime(u"-" + huge), -kMaxDemoJumpSeconds);
    // The target is clamped to the range of int at both ends. Without that, a huge time could wrap
    // round to a target that looks valid.
    EXPECT_EQ(DemoJumpTargetForTime(10000, ParseDemoJumpTime(huge), 10), INT_MIN);
    EXPECT_EQ(DemoJumpTargetForTime(INT_MAX, -kMaxDemoJumpSeconds, 1), INT_MAX);
    // A frame time of 0 counts as 1 ms.
    EXPECT_EQ(DemoJumpTargetForTime(10000, 10, 0), 10000 - 11000);
}

TEST(DemoMarkerList, LinesGiveTheTimeFromTheMarkerToTheEnd)
{
    // The time is the distance to the end, not the marker's own position: (500000 - 100) updates
    // of 10 ms are 4999 seconds, or 1:23:19. Hours are not cut to two digits: 400000 seconds give
    // 111:06:40.
    EXPECT_EQ(DemoMarkerLine(u"Boss", 100, 500000, 10), u"Boss (01:23:19)");
    EXPECT_EQ(DemoMarkerLine(u"End", 9000, 10000, 10), u"End (00:00:10)");
    EXPECT_EQ(DemoMarkerLine(u"Long", 0, 40000000, 10), u"Long (111:06:40)");
}

// --- Jump To Time ---------------------------------------------------------------------------------

TEST(DemoJumpToTime, OkJumpsToTheTypedTimeAndKeepsTheText)
{
    DemoWindowFixture f;
    f.MakeSettingsKey();
    // The text and Enter wait in the queue until the modal loop inside ShowDemoJumpToTime reads
    // them.
    f.Type(u"0:10");
    f.Press(vk::kReturn);
    EXPECT_EQ(f.app.ShowDemoJumpToTime(), DemoWindow::RESULT_JUMP);
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 8900);
    // The length of 5 takes in the terminating zero, which is stored with the text.
    EXPECT_EQ(f.StoredJumpTime(), std::string("0:10", 5));
    EXPECT_FALSE(f.app.mDemoWindowShown);

    // The next time the box starts with the kept text, all of it selected:
    // typing replaces it.
    DemoJumpToTimeWindow window(&f.app);
    EXPECT_EQ(window.mEdit->mString, u"0:10");
    EXPECT_TRUE(window.mEdit->HasSelection());
    EXPECT_TRUE(window.mEdit->mHasFocus);
    // The 5 replaces the selected "0:10". Had it been added to the old text, the time and the
    // target would both differ; 5 seconds plus the extra one are 600 updates.
    window.HandleMessage(wm::kChar, '5', 0);
    Click(window, window.mOkButton);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.GetResult(), DemoWindow::RESULT_JUMP);
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 10000 - 600);
    EXPECT_EQ(f.StoredJumpTime(), std::string("5", 2));
}

TEST(DemoJumpToTime, CancelEscapeAndTheCloseBoxChangeNothing)
{
    DemoWindowFixture f;
    // The key has to exist here. Without it nothing could be stored in any case, and the missing
    // value checked below would prove nothing.
    f.MakeSettingsKey();
    const std::function<void(DemoJumpToTimeWindow&)> ways[] = {
        [](DemoJumpToTimeWindow& w) { Click(w, w.mCancelButton); },
        [](DemoJumpToTimeWindow& w) { Click(w, w.mCloseBox); },
        [](DemoJumpToTimeWindow& w) { w.HandleMessage(wm::kKeyDown, vk::kEscape, 0); },
        [](DemoJumpToTimeWindow& w) { w.HandleMessage(wm::kSysKeyDown, vk::kF4, 0); },
    };
    // Each way gets a new window with a valid time already typed, so the jump fails to happen
    // because of how the window was closed and not for want of a time.
    for (const auto& close : ways) {
        DemoJumpToTimeWindow window(&f.app);
        for (char16_t c : std::u16string(u"0:10"))
            window.HandleMessage(wm::kChar, c, 0);
        EXPECT_EQ(window.mEdit->mString, u"0:10");
        close(window);
        EXPECT_FALSE(window.IsOpen());
        EXPECT_EQ(window.GetResult(), DemoWindow::RESULT_CLOSED);
    }
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 1234);
    EXPECT_EQ(f.StoredJumpTime(), std::nullopt);

    // Run modally too.
    f.Type(u"0:10");
    f.Press(vk::kEscape);
    EXPECT_EQ(f.app.ShowDemoJumpToTime(), DemoWindow::RESULT_CLOSED);
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 1234);
}

TEST(DemoJumpToTime, WithoutTheSettingsKeyTheBoxStartsEmptyAndStillJumps)
{
    DemoWindowFixture f;
    // Changed after Init, so only the window's own reads and writes meet the missing key.
    f.app.mRegKey = "Studio\\Missing";
    DemoJumpToTimeWindow window(&f.app);
    EXPECT_EQ(window.mEdit->mString, u"");
    for (char16_t c : std::u16string(u"1:30"))
        window.HandleMessage(wm::kChar, c, 0);
    // Enter given to the box itself, as a key of its own manager.
    window.GetWindowManager()->KeyDown(vk::kReturn);
    EXPECT_FALSE(window.IsOpen());
    // 90 seconds and the extra one are 9100 updates, and 10000 - 9100 = 900. Failing to keep the
    // text does not stop the jump.
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 900);
    // The key is not made for the setting.
    EXPECT_EQ(platform::OpenRegistryKey("SOFTWARE\\Studio\\Missing", false), nullptr);
}

// --- Marker List -------------------------------------------------------------------------------

struct MarkerFixture : DemoWindowFixture {
    MarkerFixture()
    {
        app.mDemoMarkerList = {{u"Start", 100}, {u"Boss", 5000}, {u"Finale", 9000}};
    }
};

TEST(DemoMarkerList, ListsTheMarkersAheadAndJumpsToTheOneDoubleClicked)
{
    MarkerFixture f;
    DemoMarkerListWindow window(&f.app);
    // An ASSERT, since the lines read next must exist. The times are those left to the end: Boss
    // has 5000 updates of 10 ms, which is 50 seconds.
    ASSERT_EQ(window.mList->GetLineCount(), 2);
    EXPECT_EQ(window.mList->GetStringAt(0), u"Boss (00:00:50)");
    EXPECT_EQ(window.mList->GetStringAt(1), u"Finale (00:00:10)");

    // A single click only selects.
    ClickLine(window, 1, 1);
    EXPECT_EQ(window.mList->mSelectIdx, 1);
    EXPECT_TRUE(window.IsOpen());
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 1234);

    ClickLine(window, 0, 2);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.GetResult(), DemoWindow::RESULT_JUMP);
    // A marker is jumped to exactly, without the extra second that a typed time is given.
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 5000);
}

TEST(DemoMarkerList, AMarkerPlaybackHasPassedLeavesTheWindowOpen)
{
    MarkerFixture f;
    DemoMarkerListWindow window(&f.app);
    f.app.mUpdateCount = 6000;
    ClickLine(window, 0, 2);
    EXPECT_TRUE(window.IsOpen());
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 1234);
    ClickLine(window, 1, 2);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 9000);
}

TEST(DemoMarkerList, WithNoMarkerAheadTheListIsEmpty)
{
    MarkerFixture f;
    // The last marker is at exactly 9000. One at the current update does not count as ahead, so
    // even that one is left out.
    f.app.mUpdateCount = 9000;
    DemoMarkerListWindow window(&f.app);
    EXPECT_EQ(window.mList->GetLineCount(), 0);
    // Down finds nothing to select, and Enter without a selected line neither jumps nor closes the
    // window.
    window.HandleMessage(wm::kKeyDown, vk::kDown, 0);
    window.HandleMessage(wm::kKeyDown, vk::kReturn, 0);
    EXPECT_TRUE(window.IsOpen());
    window.HandleMessage(wm::kKeyDown, vk::kEscape, 0);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(window.GetResult(), DemoWindow::RESULT_CLOSED);
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 1234);
}

// --- Both windows in a playback -------------------------------------------------------------------

TEST(DemoWindows, PlaybackKeysOpenThemAndTheKeyboardWorksThem)
{
    MarkerFixture f;
    // The two letters below open the windows as playback keys, so the application must be playing
    // a demo.
    f.app.mPlayingDemoBuffer = true;
    f.Post(wm::kChar, 'l');
    f.Press(vk::kDown);
    f.Press(vk::kDown);
    f.Press(vk::kReturn);
    f.Pump();
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 9000);

    // A capital here and a small letter above: the two windows are opened by one case each. The
    // time typed next leads to 8900, which replaces the 9000 of the first jump.
    f.Post(wm::kChar, 'J');
    f.Type(u"0:10");
    f.Press(vk::kReturn);
    f.Pump();
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 8900);
    EXPECT_FALSE(f.app.mDemoWindowShown);
    f.app.mPlayingDemoBuffer = false;
}

TEST(DemoWindows, TheGameHearsNothingWhileOneIsOpen)
{
    DemoWindowFixture f;
    GameWidget game;
    // The widget covers 450 to 550 across and 300 to 400 down, so the pointer messages at 480, 320
    // would reach it if the window let them through.
    game.Resize(450, 300, 100, 100);
    f.app.mWidgetManager->AddWidget(&game);
    f.app.mWidgetManager->SetFocus(&game);
    f.app.mPlayingDemoBuffer = true;
    // Taken after the widget was added and given the focus, so that events from the setup are not
    // counted.
    const int events = game.mEvents;

    f.Post(wm::kMouseMove, 0, platform::MakePointParam(480, 320));
    f.Post(wm::kLButtonDown, 0, platform::MakePointParam(480, 320));
    f.Post(wm::kLButtonUp, 0, platform::MakePointParam(480, 320));
    f.Post(wm::kMouseWheel, platform::MakeWheelParam(-120));
    f.Post(wm::kKeyDown, 'A');
    // A paste would read the clipboard, which a playback takes from the
    // recording.
    f.Post(wm::kChar, 22);
    f.Type(u"0:10");
    f.Press(vk::kEscape);
    EXPECT_EQ(f.app.ShowDemoJumpToTime(), DemoWindow::RESULT_CLOSED);

    EXPECT_EQ(game.mEvents, events);
    EXPECT_EQ(game.mUpdates, 0);
    // The demo stands still while the window is open: no updates run, the game keeps its focus,
    // and the key pressed for the window is not left down in the game's manager.
    EXPECT_EQ(f.app.mUpdateCount, 3000);
    EXPECT_FALSE(f.app.mWidgetManager->IsKeyDown('A'));
    EXPECT_EQ(f.app.mWidgetManager->mFocusWidget, &game);
    EXPECT_EQ(f.app.mDemoBuffer.GetDataLen(), 0);
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 1234);

    // The window was on the screen, over the game.
    DemoJumpToTimeWindow placed(&f.app);
    // The frame comes from the host, while the second window only supplies the place to look, as a
    // window of the same kind opens at the same position.
    const platform::HeadlessFrame frame = f.env.mHost.LastFrame();
    ASSERT_GT(frame.width, placed.mX + 5);
    // The caption's blue, as near as the screen's depth gives it.
    const uint32_t pixel = frame.At(placed.mX + 5, placed.mY + 4);
    // The tolerance of 8 covers a channel of five bits, whose steps are 8 apart: 0x6A, which is
    // 106, may come back as 104.
    EXPECT_NEAR(int((pixel >> 16) & 0xFF), 0x0A, 8);
    EXPECT_NEAR(int((pixel >> 8) & 0xFF), 0x24, 8);
    EXPECT_NEAR(int(pixel & 0xFF), 0x6A, 8);
    f.app.mPlayingDemoBuffer = false;
    // The widget is a local declared after the fixture and so is destroyed before it. It has to
    // leave the manager first, or the manager would keep a pointer to a dead object.
    f.app.mWidgetManager->RemoveWidget(&game);
}

TEST(DemoWindows, WhileOneIsOpenTheCursorFollowsTheLivePointer)
{
    DemoWindowFixture f;
    DDInterface* display = f.app.mDDInterface;
    ASSERT_NE(display, nullptr);
    f.app.mHasDrawn = true;
    f.app.mNextDrawTick = platform::TickCountMs() - 100; // no frame is due
    f.env.mHost.SetPointer(100, 50, true);
    f.app.mPlayingDemoBuffer = true;
    f.app.SetLastDemoMouse(300, 200);
    // The flag is set by hand, with no window opened, to test its effect on the cursor alone. The
    // live pointer is at 100, 50 and the recorded one at 300, 200, so the drawn position shows
    // which of them was used.
    f.app.mDemoWindowShown = true;
    f.app.CursorThreadStep();
    EXPECT_EQ(display->mCursorDrawnX, 100);
    EXPECT_EQ(display->mCursorDrawnY, 50);
    f.app.mDemoWindowShown = false;
    f.app.CursorThreadStep();
    EXPECT_EQ(display->mCursorDrawnX, 300);
    EXPECT_EQ(display->mCursorDrawnY, 200);
    f.app.mPlayingDemoBuffer = false;
}

TEST(DemoWindows, ClosingTheProgramClosesTheWindowAndReachesTheMainLoop)
{
    DemoWindowFixture f;
    // The marker list opens here, so this text has no edit box to go to and must not cause a jump.
    f.Type(u"0:10");
    f.Post(wm::kClose);
    EXPECT_EQ(f.app.ShowDemoMarkerList(), DemoWindow::RESULT_CLOSED);
    // The window closes on the message but also passes it on, so the request to quit is not lost.
    // Processing the deferred messages then sets mShutdown.
    ASSERT_FALSE(f.app.mDeferredMessages.empty());
    EXPECT_EQ(f.app.mDeferredMessages.back().mMessage, wm::kClose);
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 1234);
    f.app.ProcessDeferredMessages(false);
    EXPECT_TRUE(f.app.mShutdown);
    // Once shutdown has begun, no further window opens. Otherwise this call would sit in a modal
    // loop with nothing queued to close it.
    EXPECT_EQ(f.app.ShowDemoJumpToTime(), DemoWindow::RESULT_NOT_SHOWN);
}

TEST(DemoWindows, NotShownWithoutAScreenOrWhileOneIsOpen)
{
    {
        // Init is never called on this application, so it has no screen to show a window on.
        AppEnvironment env;
        TestKorvoApp app;
        EXPECT_EQ(app.ShowDemoMarkerList(), DemoWindow::RESULT_NOT_SHOWN);
        EXPECT_EQ(app.ShowDemoJumpToTime(), DemoWindow::RESULT_NOT_SHOWN);
    }
    DemoWindowFixture f;
    f.app.mDemoWindowShown = true;
    EXPECT_EQ(f.app.ShowDemoJumpToTime(), DemoWindow::RESULT_NOT_SHOWN);
    EXPECT_EQ(f.app.ShowDemoMarkerList(), DemoWindow::RESULT_NOT_SHOWN);
    f.app.mDemoWindowShown = false;
}

// --- Numbered demo files -----------------------------------------------------------------------

TEST(NumberedDemos, RecnumKeepsItsFilesInTheApplicationDataFolder)
{
    AppEnvironment env;
    const std::string folder = env.mData + "/Studio/KorvoTest";
    std::filesystem::create_directories(folder);
    for (int i = 1; i <= 3; ++i)
        WriteFile(folder + "/korvoapp" + std::to_string(i) + ".dmo", "x");
    // Numbered files in the current folder are not the rotation's.
    WriteFile(env.mDir / "korvoapp9.dmo", "x");

    // Set before the application is built and initialised, since Init is what acts on the option.
    env.SetCommandLine({"-recnum=3"});
    {
        TestKorvoApp app;
        app.mChangeDirTo = env.mDir.Path();
        app.mProductVersion = "1.0";
        app.Init();
        EXPECT_TRUE(app.mRecordingDemoBuffer);
        EXPECT_FALSE(app.mPlayingDemoBuffer);
        // The new file is numbered one above the highest in the data folder, 3 + 1. Had the file
        // in the current folder counted, the name would have ended in 10.
        EXPECT_EQ(app.mDemoFileName, GetAppDataFolder() + "korvoapp4.dmo");
        // Room is made when recording starts: with 3 to be kept and a new one coming, the oldest
        // of the three goes. Files 2, 3 and 4 remain once the recording is written.
        EXPECT_FALSE(FileExists(folder + "/korvoapp1.dmo"));
    } // the recording is written as the application goes
    for (int i = 2; i <= 4; ++i)
        EXPECT_TRUE(FileExists(folder + "/korvoapp" + std::to_string(i) + ".dmo")) << i;
    EXPECT_TRUE(FileExists(env.mDir / "korvoapp9.dmo"));
}

TEST(NumberedDemos, PlaynumCountsBackFromTheNewestInTheApplicationDataFolder)
{
    AppEnvironment env;
    const std::string folder = env.mData + "/Studio/KorvoTest";
    std::filesystem::create_directories(folder);
    for (int i : {3, 4, 5})
        WriteFile(folder + "/korvoapp" + std::to_string(i) + ".dmo", "x");
    WriteFile(env.mDir / "korvoapp9.dmo", "x");
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    app.Init();
    const std::string stem = GetAppDataFolder() + "korvoapp";
    struct Case {
        const char* value;
        std::string file;
    };
    // 1 is the newest file, 5, and 2 is the one before it, 4. A value of 0 or an empty one counts
    // as 1. The 9 in the current folder is ignored here too.
    const Case cases[] = {{"1", stem + "5.dmo"}, {"2", stem + "4.dmo"}, {"0", stem + "5.dmo"}, {"", stem + "5.dmo"}};
    for (const Case& c : cases) {
        app.HandleCommandLineParam("-playnum", c.value);
        EXPECT_EQ(app.mDemoFileName, c.file) << c.value;
        EXPECT_TRUE(app.mPlayingDemoBuffer);
        EXPECT_FALSE(app.mRecordingDemoBuffer);
    }
    app.mPlayingDemoBuffer = false;
    // Nothing is deleted by a playback.
    EXPECT_TRUE(FileExists(folder + "/korvoapp3.dmo"));
}

TEST(NumberedDemos, OnlyPrefixNumberDmoNamesCount)
{
    AppEnvironment env;
    // Only 2 and 7 count; the case of the name does not matter. The long number does not fit an
    // int, and 2147483647 is the largest int, so no next number could follow it.
    for (const char* name : {"korvoapp2.dmo", "KORVOAPP7.DMO", "korvoappX.dmo", "korvoapp3x.dmo", "korvoapp.dmo",
                             "korvoapp99999999999.dmo", "korvoapp2147483647.dmo"})
        WriteFile(env.mDir / name, "x");
    TestKorvoApp app;
    // The result is the highest number found, not the next one to use.
    EXPECT_EQ(app.RotateDemoFiles("korvoapp", 5, false), 7);
    // The prefix may lead with a folder, in the program's own spelling.
    EXPECT_EQ(app.RotateDemoFiles(env.mDir.Path() + "\\korvoapp", 2, true), 7);
    // Told to keep 2, the call leaves just the newer of the two counted files, which makes room
    // for the recording to come.
    EXPECT_FALSE(FileExists(env.mDir / "korvoapp2.dmo"));
    EXPECT_TRUE(FileExists(env.mDir / "KORVOAPP7.DMO"));
}

} // namespace
} // namespace KorvoTest
