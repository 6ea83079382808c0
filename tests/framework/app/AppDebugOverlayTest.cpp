// The developer's function keys, the overlays they switch on and the video
// statistics box: which keys are taken and which go on to the widgets, what
// each one changes, and the texts on the overlays and in the box.

#include "tests/support/AppTestSupport.h"

#include "core/ModVal.h"
#include "core/Profiler.h"
#include "core/StringUtil.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/MemoryImage.h"
#include "platform/display/DirectDrawTypes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace KorvoTest {
namespace {

namespace wm = platform::wm;
namespace vk = platform::vk;

// Exercises the debug function keys on a headless host, with a clock that moves only when a test
// advances it. DebugFixture starts an application whose window is filled by one focused KeyWidget.
// Press sends a key as window messages, so it takes the application's normal route to the widget,
// while Debug calls the key handler directly and hands back its answer. Step and Frame then run
// the loop by hand. The outcome is read from the application's fields, the widget's update count,
// the recorded message boxes or the last presented frame.
constexpr int kF2 = vk::kF1 + 1;
constexpr int kF3 = vk::kF1 + 2;
constexpr int kF11 = vk::kF1 + 10;

// Fills the screen and remembers the keys that reached it.
class KeyWidget : public Widget {
public:
    void KeyDown(int key) override { mKeys.push_back(key); }
    // Counting updates lets the tests measure how far the loop has run, which is how step mode and
    // fast forward are checked.
    void Update() override
    {
        Widget::Update();
        ++mUpdates;
    }
    void Draw(Graphics* g) override
    {
        g->SetColor(Color(40, 90, 200));
        g->FillRect(0, 0, mWidth, mHeight);
    }
    std::vector<int> mKeys;
    int mUpdates = 0;
};

struct DebugFixture {
    DebugFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        widget.Resize(0, 0, app.mWidth, app.mHeight);
        app.mWidgetManager->AddWidget(&widget);
        app.mWidgetManager->SetFocus(&widget);
        // The flags are set by hand because the tests call UpdateAppStep themselves instead of
        // entering the main loop. Frame timing restarts last, so the steps begin from a fresh time
        // base.
        app.mLoaded = true;
        app.mRunning = true;
        app.mDebugKeysEnabled = true;
        app.RestartFrameTiming();
    }
    ~DebugFixture()
    {
        // The profiler belongs to the process and not to the application, so a test that leaves it
        // running would disturb the next one that expects it off.
        if (ProfilerIsActive())
            ProfilerEnd();
        // The widget is declared after the application and is therefore destroyed before it, so it
        // has to leave the manager here.
        app.mWidgetManager->RemoveWidget(&widget);
    }

    // A step is 5 ms of virtual time and need not bring an update: Step(20) covers 100 ms.
    void Step(int steps)
    {
        for (int i = 0; i < steps; ++i) {
            env.mClock.AdvanceMs(5);
            app.UpdateAppStep();
        }
    }
    // Holds the modifiers, presses the key through the window, lets go.
    void Press(int key, std::vector<int> modifiers = {})
    {
        for (int m : modifiers)
            Post(wm::kKeyDown, m);
        // The modifiers are ordinary keys on this route, so they reach the widget too, and each
        // message costs four loop steps. Shift+F10 is four messages, or 80 ms of the clock.
        Post(wm::kKeyDown, key);
        Post(wm::kKeyUp, key);
        for (int m : modifiers)
            Post(wm::kKeyUp, m);
    }
    void Post(uint32_t message, int key)
    {
        // Posting only queues the message; the steps that follow let the loop take it before the
        // next one is sent.
        platform::PostAppMessage(app.mHWnd, message, uintptr_t(key), 0);
        Step(4);
    }
    // The whole screen drawn anew and presented.
    platform::HeadlessFrame Frame()
    {
        const size_t presents = env.mHost.PresentCount();
        app.mWidgetManager->MarkAllDirty();
        // The bound of 400 steps, two seconds of virtual time, turns a loop that no longer
        // presents into a failed check instead of a hang.
        for (int i = 0; i < 400 && env.mHost.PresentCount() == presents; ++i)
            Step(1);
        EXPECT_GT(env.mHost.PresentCount(), presents);
        return env.mHost.LastFrame();
    }
    // The key straight to the handler with exactly these modifiers held.
    bool Debug(int key, std::vector<int> modifiers = {})
    {
        // Clearing the table before and after the call keeps the answer free of keys left from
        // earlier calls and leaves none behind. The pressed key itself is not marked as held.
        std::fill(std::begin(app.mWidgetManager->mKeyDown), std::end(app.mWidgetManager->mKeyDown), false);
        for (int m : modifiers)
            app.mWidgetManager->mKeyDown[m] = true;
        const bool answer = app.DebugKeyDown(key);
        std::fill(std::begin(app.mWidgetManager->mKeyDown), std::end(app.mWidgetManager->mKeyDown), false);
        return answer;
    }

    AppEnvironment env;
    TestKorvoApp app;
    KeyWidget widget;
};

TEST(AppDebugOverlay, EachKeyAnswersAsTheTableSays)
{
    struct Case {
        int key;
        std::vector<int> modifiers;
        // The handler's return value: true keeps the key from the widgets. False does not mean
        // that nothing happened, since F2 and F3 act and are still passed on.
        bool taken;
    };
    const Case cases[] = {
        {'A', {}, false},
        {vk::kF1, {}, false},
        {kF2, {}, false},
        {kF3, {}, false},
        {kF3, {vk::kShift}, false},
        {vk::kF8, {}, true},
        {vk::kF10, {}, true},
        {vk::kF10, {vk::kShift}, true},
        {vk::kF10, {vk::kControl}, true},
        {vk::kF10, {vk::kMenu}, true},
        {kF11, {}, true},
        {kF11, {vk::kShift}, true},
        {vk::kF1 + 11, {}, false},
        {'R', {}, false},
    };
    for (const Case& c : cases) {
        // A fresh application for each row, because a key changes state that would carry over,
        // such as step mode after F10 or the profiler after F2.
        DebugFixture f;
        EXPECT_EQ(f.Debug(c.key, c.modifiers), c.taken) << std::hex << c.key;
    }
}

TEST(AppDebugOverlay, TakenKeysStayAwayFromTheWidgetsAndOthersReachThem)
{
    DebugFixture f;
    f.Press(kF3);
    f.Press('A');
    // Shift+F10 and not F10 alone, which would put the loop into step mode and spoil the check of
    // mStepMode at the end.
    f.Press(vk::kF10, {vk::kShift});
    f.Press(vk::kF8);
    // F3 and A are passed on, and so is the Shift held for F10, while F10 and F8 are taken.
    const std::vector<int> expected = {kF3, 'A', vk::kShift};
    EXPECT_EQ(f.widget.mKeys, expected);
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].caption, "Video Stats");

    // With debug keys off every key goes on and nothing happens.
    f.app.mDebugKeysEnabled = false;
    f.widget.mKeys.clear();
    f.Press(vk::kF8);
    f.Press(vk::kF10);
    EXPECT_EQ(f.widget.mKeys, (std::vector<int>{vk::kF8, vk::kF10}));
    EXPECT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.app.mStepMode, 0);
}

// Shift+F3 shows the overlay and moves between modes 0 and 1 in the same press, so three presses
// give 1, 0, 1. F3 alone changes just the visibility.
TEST(AppDebugOverlay, F3TogglesAndShiftF3ShowsAndCyclesTheMode)
{
    DebugFixture f;
    std::vector<std::pair<bool, int>> seen;
    for (int i = 0; i < 3; ++i) {
        f.Debug(kF3, {vk::kShift});
        seen.emplace_back(f.app.mOverlayShown, f.app.mOverlayMode);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<bool, int>>{{true, 1}, {true, 0}, {true, 1}}));
    f.Debug(kF3);
    EXPECT_FALSE(f.app.mOverlayShown);
    EXPECT_EQ(f.app.mOverlayMode, 1) << "the mode is kept while hidden";
    f.Debug(kF3);
    EXPECT_TRUE(f.app.mOverlayShown);
    // Showing the overlay only asks for a new measurement; the request is still pending here
    // because nothing has been drawn since.
    EXPECT_TRUE(f.app.mFPSResetRequest);
}

// Calling DrawFpsOverlay directly makes each call one frame, and no loop step adds frames or time
// of its own.
TEST(AppDebugOverlay, FramesPerSecondReadZeroForTheFirstSecondThenTheRoundedRate)
{
    DebugFixture f;
    f.Debug(kF3);
    // This first draw opens the measurement and is not counted as a frame in it.
    f.app.DrawFpsOverlay();
    EXPECT_EQ(f.app.mOverlayText, u"FPS: 0");
    // 99 frames 10 ms apart: under a second, the number stands.
    for (int i = 0; i < 99; ++i) {
        f.env.mClock.AdvanceMs(10);
        f.app.DrawFpsOverlay();
    }
    EXPECT_EQ(f.app.mOverlayText, u"FPS: 0");
    // The hundredth counted frame completes 1000 ms, so 100 frames in one second read 100, and the
    // count starts over.
    f.env.mClock.AdvanceMs(10);
    f.app.DrawFpsOverlay();
    EXPECT_EQ(f.app.mOverlayText, u"FPS: 100");
    // Three frames over 1.8 s: 1.67 rounds to 2.
    f.env.mClock.AdvanceMs(400);
    f.app.DrawFpsOverlay();
    f.env.mClock.AdvanceMs(400);
    f.app.DrawFpsOverlay();
    // At 400 and 800 ms the second is not yet full and the old number stands. This frame ends the
    // interval at 1800 ms.
    f.env.mClock.AdvanceMs(1000);
    f.app.DrawFpsOverlay();
    EXPECT_EQ(f.app.mOverlayText, u"FPS: 2");
    // Switched off and on: zero again first.
    f.Debug(kF3);
    f.Debug(kF3);
    // The reset is carried out by the next draw, so the three seconds before it do not enter the
    // new measurement.
    f.env.mClock.AdvanceMs(3000);
    f.app.DrawFpsOverlay();
    EXPECT_EQ(f.app.mOverlayText, u"FPS: 0");
}

TEST(AppDebugOverlay, TheOverlayIsOnTheScreenInTheBottomRightCorner)
{
    DebugFixture f;
    const platform::HeadlessFrame before = f.Frame();
    ASSERT_EQ(before.width, 640);
    // The widget's blue as the display's format holds it.
    const uint32_t blue = before.At(600, 465) & 0xFFFFFF;
    EXPECT_NE(blue, 0u);

    f.Press(kF3);
    const platform::HeadlessFrame frame = f.Frame();
    ASSERT_NE(f.app.mOverlayImage, nullptr);
    const int w = f.app.mOverlayImage->GetWidth();
    const int h = f.app.mOverlayImage->GetHeight();
    EXPECT_EQ(w, 50);
    // The overlay keeps 10 pixels from the right and bottom edges: with a width of 50 it covers
    // columns 580 to 629, and its last row is 469.
    const int left = 640 - 10 - w;
    const int top = 480 - 10 - h;
    int white = 0;
    int black = 0;
    for (int y = top; y < top + h; ++y)
        for (int x = left; x < left + w; ++x) {
            const uint32_t p = frame.At(x, y) & 0xFFFFFF;
            white += p == 0xFFFFFF;
            black += p == 0;
        }
    // Shades between black and white count as neither, so the background is only required to fill
    // more than half of the image.
    EXPECT_GT(black, w * h / 2);
    EXPECT_GT(white, 0) << "the text is drawn";
    // Outside the image the widget shows.
    EXPECT_EQ(frame.At(left - 1, top) & 0xFFFFFF, blue);
    // Row 471 lies in the margin below the overlay, whose last row is 469.
    EXPECT_EQ(frame.At(left, 480 - 9) & 0xFFFFFF, blue);
    EXPECT_EQ(frame.At(left, top - 1) & 0xFFFFFF, blue);
}

// Shift+F3 from the hidden state selects mode 1, in which a frame writes the manager's last mouse
// position. A negative coordinate is printed as it is, not clamped to the window.
TEST(AppDebugOverlay, MouseModeShowsTheLastMousePosition)
{
    DebugFixture f;
    f.Debug(kF3, {vk::kShift});
    f.app.mWidgetManager->mLastMouseX = 123;
    f.app.mWidgetManager->mLastMouseY = 45;
    f.Frame();
    EXPECT_EQ(f.app.mOverlayText, u"123,45");
    f.app.DrawMouseOverlay(-3, 7);
    EXPECT_EQ(f.app.mOverlayText, u"-3,7");
}

// F10 sets mStepMode to 1, which lets one update through; the loop then moves it to 2 and stands
// still until the next F10.
TEST(AppDebugOverlay, F10StepsOneUpdateAtATimeShiftF10RunsAgain)
{
    DebugFixture f;
    f.Debug(vk::kF10);
    EXPECT_EQ(f.app.mStepMode, 1);
    f.Step(3);
    EXPECT_EQ(f.app.mStepMode, 2);
    const int stood = f.widget.mUpdates;
    f.Step(20);
    EXPECT_EQ(f.widget.mUpdates, stood) << "stepped: no more updates";
    f.Debug(vk::kF10);
    f.Step(20);
    // Twenty steps are 100 ms, time enough for several updates, yet the second F10 allows exactly
    // one.
    EXPECT_EQ(f.widget.mUpdates, stood + 1);

    f.env.mClock.AdvanceMs(5000);
    f.Debug(vk::kF10, {vk::kShift});
    EXPECT_EQ(f.app.mStepMode, 0);
    // The time stood still is not caught up.
    f.Step(1);
    // One update beyond stood has already run, so at most eight more are accepted here, far fewer
    // than five seconds of catching up would bring.
    EXPECT_LT(f.widget.mUpdates, stood + 10);
    f.Step(20);
    EXPECT_GT(f.widget.mUpdates, stood + 1);
}

TEST(AppDebugOverlay, CtrlF10SwitchesSlowMotionOnAndBackToNormal)
{
    DebugFixture f;
    // Starting from 1.5 tells a return to normal speed apart from a return to the previous one:
    // the second press must give 1.0.
    f.app.mUpdateMultiplier = 1.5;
    f.Debug(vk::kF10, {vk::kControl});
    EXPECT_EQ(f.app.mUpdateMultiplier, 0.25);
    f.Debug(vk::kF10, {vk::kControl});
    EXPECT_EQ(f.app.mUpdateMultiplier, 1.0);
    // Shift+F10 would set mStepMode back to 0, so the 2 that remains shows that only the Ctrl
    // branch ran.
    f.app.mStepMode = 2;
    f.Debug(vk::kF10, {vk::kControl, vk::kShift});
    EXPECT_EQ(f.app.mUpdateMultiplier, 0.25);
    EXPECT_EQ(f.app.mStepMode, 2) << "Ctrl wins over Shift";
}

TEST(AppDebugOverlay, AltF10FastForwardsAndBackToNormal)
{
    DebugFixture f;
    f.Debug(vk::kF10, {vk::kMenu});
    EXPECT_EQ(f.app.mUpdateMultiplier, Korvo::KorvoAppBase::kFastForwardMultiplier);
    // The loop runs that many updates for each of the clock's.
    RunLoopFor(f.env, f.app, 100);
    const int before = f.widget.mUpdates;
    RunLoopFor(f.env, f.app, 1000);
    EXPECT_NEAR(f.widget.mUpdates - before, 800, 8) << "a second of the clock";
    f.Debug(vk::kF10, {vk::kMenu});
    EXPECT_EQ(f.app.mUpdateMultiplier, 1.0);
    EXPECT_EQ(f.app.mStepMode, 0) << "the loop runs on";
}

TEST(AppDebugOverlay, F2StartsTheProfilerAndTheSecondPressShowsItsReport)
{
    DebugFixture f;
    ASSERT_FALSE(ProfilerIsActive());
    f.Debug(kF2);
    EXPECT_TRUE(ProfilerIsActive());
    EXPECT_TRUE(f.env.mBoxes.empty());
    ProfilerStartSection("Busy");
    f.env.mClock.AdvanceMs(30);
    ProfilerEndSection("Busy");
    f.Debug(kF2);
    EXPECT_FALSE(ProfilerIsActive());
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].caption, "Perf Results");
    // A search that may match only at position 0 tests for a prefix: the report has to begin with
    // these words.
    EXPECT_EQ(f.env.mBoxes[0].text.rfind("Total Time", 0), 0u) << f.env.mBoxes[0].text;
    EXPECT_NE(f.env.mBoxes[0].text.find("Busy"), std::string::npos);
}

// A tuning source file the test edits as a developer would.
struct TuningSource {
    // The tuned values are state of the whole process, so they are dropped at both ends; otherwise
    // a file from one test would still be known in the next.
    TuningSource() { ModValShutdown(); }
    ~TuningSource() { ModValShutdown(); }
    void Write(const std::string& path, const std::string& text)
    {
        testsupport::WriteFile(path, text);
        // An hour ahead of the real time, so that a reload comparing write times sees a change
        // however coarse the file system's clock is.
        std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
        static std::deque<std::string> sites; // as long-lived as compiled literals
        // Appending to a deque leaves its existing strings in place, so pointers handed out
        // earlier stay valid. A vector could move them as it grows.
        sites.push_back("KORVO_KORVOMODVAL" + path + "0,1");
        // Reading the value once makes the file known, so that a later reload goes through it.
        GetModValInt(sites.back().c_str(), 0);
    }
};

TEST(AppDebugOverlay, AltRReloadsTunedValuesAndSoundsOnSuccess)
{
    DebugFixture f;
    TuningSource tuning;
    tuning.Write(f.env.mDir.Path() + "/tuned.cpp", "int x = M(5);\n");
    const int sounds = f.env.mHost.ConfirmationSounds();
    // A successful reload still answers false, so the R goes on to the widgets as well.
    EXPECT_FALSE(f.Debug('R', {vk::kMenu}));
    EXPECT_EQ(f.env.mHost.ConfirmationSounds(), sounds + 1);
    EXPECT_TRUE(f.env.mBoxes.empty());
    // R alone does nothing.
    EXPECT_FALSE(f.Debug('R'));
    EXPECT_EQ(f.env.mHost.ConfirmationSounds(), sounds + 1);
}

TEST(AppDebugOverlay, AFailedReloadForgetsTheKeysHeld)
{
    DebugFixture f;
    TuningSource tuning;
    const std::string path = f.env.mDir.Path() + "/tuned.cpp";
    tuning.Write(path, "int x = M(5);\n");
    // The file is already known from Write, so the reload looks for it and fails.
    std::filesystem::remove(path);
    const int sounds = f.env.mHost.ConfirmationSounds();
    // W has no part in the shortcut and shows that the whole table is cleared. The handler is
    // called directly because Debug would empty the table itself and hide the result.
    for (int key : {vk::kMenu, int('W'), int('R')})
        f.app.mWidgetManager->mKeyDown[key] = true;
    EXPECT_FALSE(f.app.DebugKeyDown('R'));
    EXPECT_EQ(f.env.mHost.ConfirmationSounds(), sounds);
    ASSERT_EQ(f.env.mBoxes.size(), 1u) << "the reload's own error box";
    for (bool down : f.app.mWidgetManager->mKeyDown)
        EXPECT_FALSE(down);
}

TEST(AppDebugOverlay, VideoStatsOnATwoDDisplayWithoutTextures)
{
    platform::DirectDrawConfig config;
    config.videoMemoryTotal = 64ull << 20;
    // Set before the fixture, so that the display is created under this configuration and
    // destroyed before it is withdrawn.
    platform::ScopedDirectDrawConfig scoped(config);
    DebugFixture f;
    ASSERT_FALSE(f.app.mDDInterface->mIs3D);
    const std::string text = f.app.VideoStatsText();
    const std::string head = "3D-Mode is Off (3D is ";
    ASSERT_EQ(text.rfind(head, 0), 0u) << text;
    const std::string images = "\r\n\r\nNum Images: " + std::to_string(f.app.mMemoryImageSet.size()) +
                               "\r\nNum Sounds: 0\r\nVideo Memory: ";
    EXPECT_NE(text.find(images), std::string::npos) << text;
    // 64 MB are 67,108,864 bytes, or 65,536 KB. The amount before the slash is left open.
    EXPECT_NE(text.find("/65,536 KB\r\nTexture Memory: 0 KB\r\n"
                        "A8R8G8B8: 0 - 0 KB\r\nA4R4G4B4: 0 - 0 KB\r\nR5G6B5: 0 - 0 KB\r\nPalette8: 0 - 0 KB\r\n"),
              std::string::npos)
        << text;
    // Which of the three words appears depends on the capability test of the system the test runs
    // on, so any of them will do.
    const bool hasWord = text.find("3D is Recommended on") != std::string::npos ||
                         text.find("3D is Supported on") != std::string::npos ||
                         text.find("3D is Unsupported on") != std::string::npos;
    EXPECT_TRUE(hasWord) << text;

    f.Debug(vk::kF8);
    ASSERT_EQ(f.env.mBoxes.size(), 1u);
    EXPECT_EQ(f.env.mBoxes[0].caption, "Video Stats");
    EXPECT_EQ(f.env.mBoxes[0].text, text);
}

// A failed query must leave both numbers at 0 and the rest of the report readable.
TEST(AppDebugOverlay, VideoStatsWithoutAVideoMemoryAnswerReadZero)
{
    platform::DirectDrawConfig config;
    config.failVideoMemoryQuery = true;
    platform::ScopedDirectDrawConfig scoped(config);
    DebugFixture f;
    EXPECT_NE(f.app.VideoStatsText().find("Video Memory: 0/0 KB\r\n"), std::string::npos);
}

TEST(AppDebugOverlay, VideoStatsNameTheSupportWordFromTheCapabilityTest)
{
    DebugFixture f;
    DDInterface* dd = f.app.mDDInterface;
    D3DTester* tester = dd->mD3DTester;
    std::string reason = dd->mD3DFailureReason;
    std::string warning = dd->mD3DWarning;
    struct Case {
        bool tested;
        const char* reason;
        const char* warning;
        const char* word;
    };
    // A failure reason means Unsupported, a warning alone lowers Recommended to Supported, and a
    // test that has not run counts as Unsupported even with both texts empty.
    const Case cases[] = {
        {true, "", "", "Recommended"},
        {true, "", "slow card", "Supported"},
        {true, "no device", "", "Unsupported"},
        {false, "", "", "Unsupported"},
    };
    for (const Case& c : cases) {
        // Any non-null tester stands for "the test ran"; only its presence is read.
        dd->mD3DTester = c.tested ? reinterpret_cast<D3DTester*>(dd) : nullptr;
        dd->mD3DFailureReason = c.reason;
        dd->mD3DWarning = c.warning;
        const std::string text = f.app.VideoStatsText();
        EXPECT_NE(text.find(std::string("(3D is ") + c.word + " on this system)"), std::string::npos) << text;
    }
    // The display's own values go back before the fixture ends, so that its teardown does not meet
    // the borrowed pointer.
    dd->mD3DTester = tester;
    dd->mD3DFailureReason = reason;
    dd->mD3DWarning = warning;
}

TEST(AppDebugOverlay, VideoStatsCountTexturesByFormatInThreeD)
{
    DebugFixture f;
    MemoryImage picture(&f.app);
    std::vector<uint32_t> bits(100 * 80, 0x80FF0000);
    picture.SetBits(bits.data(), 100, 80);
    f.app.Set3DAcceleration(true);
    ASSERT_TRUE(f.app.mDDInterface->mIs3D);
    // The switch replaces the screen image, so the manager has to be pointed at the new one before
    // anything is drawn on it.
    f.app.mWidgetManager->mImage = f.app.mDDInterface->GetScreenImage();
    {
        Graphics g(f.app.mWidgetManager->mImage);
        // Drawing is what gives the picture its texture; until then there would be nothing to
        // count.
        g.DrawImage(&picture, 10, 10);
    }
    ASSERT_NE(picture.mTexture, nullptr);
    const TextureData* data = static_cast<const TextureData*>(picture.mTexture);
    ASSERT_GT(data->mTextureBytes, 0);
    const std::string text = f.app.VideoStatsText();
    EXPECT_EQ(text.rfind("3D-Mode is On", 0), 0u) << text;
    // Whole kilobytes, rounded down and written with commas: 65,536 bytes would read 64.
    const std::string kb = NarrowString(FormatWithCommas(data->mTextureBytes / 1024));
    EXPECT_NE(text.find("Texture Memory: " + kb + " KB\r\n"), std::string::npos) << text;
    // The format is taken from the texture itself, so the test does not depend on which one the
    // display chose. As the only texture, it must supply both the format's line and the total.
    const char* name = data->mFormat == kTextureA8R8G8B8   ? "A8R8G8B8"
                       : data->mFormat == kTextureA4R4G4B4 ? "A4R4G4B4"
                       : data->mFormat == kTextureR5G6B5   ? "R5G6B5"
                                                           : "Palette8";
    EXPECT_NE(text.find(std::string(name) + ": 1 - " + kb + " KB\r\n"), std::string::npos) << text;
    f.app.Set3DAcceleration(false);
}

} // namespace
} // namespace KorvoTest
