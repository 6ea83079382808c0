// Demo playback: a run recorded with synthetic input on the virtual clock and
// played back reaches the same state at every update; the playback action of
// each event code; the event layouts and the file header; the demo-aware
// operations once the window was closed.

#include "tests/support/AppTestSupport.h"

#include "platform/system/CRand.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace KorvoTest {
namespace {

namespace wm = platform::wm;

// Writes down every input it is given, in order.
class ProbeWidget : public Widget {
public:
    void MouseMove(int x, int y) override { Note("move", x, y); }
    void MouseDown(int x, int y, int button, int clickCount) override
    {
        // The base class handles the press before it is noted. The log keeps the click count but
        // not the button, so left and right presses look alike in it.
        Widget::MouseDown(x, y, button, clickCount);
        Note("down", x, y, clickCount);
    }
    void MouseUp(int x, int y, int button, int clickCount) override
    {
        Widget::MouseUp(x, y, button, clickCount);
        Note("up", x, y, clickCount);
    }
    void MouseLeave() override { Note("leave"); }
    void MouseWheel(int delta) override { Note("wheel", delta); }
    void KeyDown(int key) override { Note("keydown", key); }
    void KeyUp(int key) override { Note("keyup", key); }
    void KeyChar(char16_t c) override { Note("char", int(c)); }
    void GotFocus() override { Note("focus"); }
    void LostFocus() override { Note("blur"); }
    // Writes three numbers each time, with 0 for those not given, so leaving the window reads
    // "leave(0,0,0)". Everything goes into one string, which makes the order of inputs part of
    // each comparison.
    void Note(const std::string& what, int a = 0, int b = 0, int c = 0)
    {
        mLog += what + "(" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + ")";
    }
    std::string mLog;
};

uint64_t Fnv(uint64_t hash, const std::string& text)
{
    // Bytes are taken as unsigned, so those above 0x7F do not depend on the sign of char. The
    // product wraps modulo 2^64, which is defined for unsigned values.
    for (unsigned char c : text)
        hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// Records or replays one scripted run. Input is posted to the window at
// fixed updates while recording; the program's own questions (settings,
// files, synced values) and its random numbers come at fixed updates in
// both runs. After every update the state is hashed.
class ScriptedApp : public TestKorvoApp {
public:
    explicit ScriptedApp(std::string saveFolder) : mSaveFolder(std::move(saveFolder))
    {
        mRegKey = "Studio\\KorvoTest";
    }
    // The probe is a member and is destroyed before the base class, so it has to leave the widget
    // manager while both still exist.
    ~ScriptedApp() override { mWidgetManager->RemoveWidget(&mProbe); }
    void InitHook() override
    {
        // The probe covers the whole window and holds the focus, so that mouse and keyboard input
        // both reach it.
        mProbe.Resize(0, 0, mWidth, mHeight);
        mWidgetManager->AddWidget(&mProbe);
        mWidgetManager->SetFocus(&mProbe);
    }
    void Post(uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0)
    {
        // Posted as window messages, so the scripted input takes the same way into the program as
        // a user's input.
        platform::PostAppMessage(mHWnd, message, wParam, lParam);
    }
    // Runs only while recording. In the replay the same inputs have to come out of the demo, or
    // the probe's log stays without them.
    void Input(int update)
    {
        auto at = [](int x, int y) { return platform::MakePointParam(x, y); };
        switch (update) {
        case 5: Post(wm::kMouseMove, 0, at(100, 100)); break;
        // A step of +20, -10 from the last position, small enough for the 6 signed bits per axis
        // of a near move.
        case 6: Post(wm::kMouseMove, 0, at(120, 90)); break;
        case 7: Post(wm::kLButtonDown, 1, at(120, 90)); break;
        case 9: Post(wm::kLButtonUp, 0, at(120, 90)); break;
        case 12:
            Post(wm::kKeyDown, 'A');
            Post(wm::kChar, 'a');
            Post(wm::kKeyUp, 'A');
            break;
        // 0x20AC does not fit the 8 bits of a narrow character event, so this covers the wide
        // form. It is logged as 8364.
        case 30: Post(wm::kChar, 0x20AC); break;
        case 50:
            Post(wm::kMouseMove, 0, at(300, 200));
            Post(wm::kRButtonDblClk, 2, at(300, 200));
            Post(wm::kRButtonUp, 0, at(300, 200));
            break;
        // The step from 300, 200 is -320, +270, too far for a near move, and x is left of the
        // window. The position therefore has to survive the recording with its sign.
        case 51: Post(wm::kMouseMove, 0, at(-20, 470)); break;
        // The wheel distance sits in the upper 16 bits of wParam, and the cast makes the shift of
        // a negative number well defined. At 120 per notch, -240 is logged as wheel(-2,0,0).
        case 60: Post(wm::kMouseWheel, uintptr_t(uint32_t(-240) << 16), at(10, 10)); break;
        // The window is inactive from update 80 to 95 and minimized from 100 to 103. The replay
        // must change focus and mute state at the same updates, since both are part of the hashed
        // state.
        case 80: Post(wm::kActivateApp, 0); break;
        case 95: Post(wm::kActivateApp, 1); break;
        case 100: Post(wm::kSize, platform::kSizeMinimized); break;
        case 103: Post(wm::kSize, platform::kSizeRestored); break;
        case 140: Post(wm::kClose); break;
        default: break;
        }
    }
    void Program(int update)
    {
        switch (update) {
        case 20: {
            int level = 0;
            // While recording, the value really goes through the settings. In the replay the
            // settings are wiped, and the same "level(1,7,0)" has to come from the demo.
            RegistryWriteInteger("Level", 7);
            const bool read = RegistryReadInteger("Level", &level);
            mProbe.Note("level", read, level);
            break;
        }
        case 40: {
            Buffer save;
            save.WriteString("saved game");
            const std::string name = mSaveFolder + "/save.dat";
            const bool written = WriteBufferToFile(name, save);
            // Writing, looking for and reading the file are three separate questions to the demo.
            // The replay must ask them in the same order, or it reads the wrong answer.
            mProbe.Note("write", written, FileExists(name));
            Buffer back;
            const bool read = ReadBufferFromFile(name, back);
            mProbe.Note("read:" + back.ReadString(), read);
            break;
        }
        case 70: {
            // The two runs start with different texts. The log can only match if SyncString
            // replaces the replay's text with the recorded one.
            std::string text = mLiveText;
            SyncString(text);
            uint8_t flag = 7;
            SyncByte(flag);
            mProbe.Note("sync:" + text, flag);
            break;
        }
        default: break;
        }
    }
    void UpdateFrames() override
    {
        KorvoAppBase::UpdateFrames();
        // Input is posted only by the recording run, but the program's questions below are asked
        // in both.
        if (mRecordingDemoBuffer)
            Input(mUpdateCount);
        if (mScripted)
            Program(mUpdateCount);
        // The game's own random numbers.
        mRandom += std::to_string(platform::CRand()) + " ";
        // The log and the random numbers grow over the whole run, so a single difference changes
        // the hash of its own update and of the later ones too. The first unequal entry shows
        // where the runs parted.
        std::string state = mProbe.mLog + "|" + mRandom + "|" + std::to_string(mUpdateCount) + "|" +
                            std::to_string(mWidgetManager->mLastMouseX) + "," +
                            std::to_string(mWidgetManager->mLastMouseY) + "|" + std::to_string(mActive) +
                            std::to_string(mHasFocus) + std::to_string(mMinimized) + std::to_string(mMouseIn) +
                            std::to_string(IsMuted());
        mHashes.push_back(Fnv(1469598103934665603ull, state));
        if (mUpdateCount > 2000)
            Shutdown(); // a run that never ends fails below
    }

    std::string mSaveFolder;
    std::string mLiveText;
    // The single-event tests turn this off, so that the script's questions do not look for answers
    // in their hand-made streams.
    bool mScripted = true;
    std::string mRandom;
    ProbeWidget mProbe;
    std::vector<uint64_t> mHashes;
};

TEST(AppDemoPlayback, AReplayReachesTheRecordedStateAtEveryUpdate)
{
    AppEnvironment env;
    const std::string demo = env.mDir / "run.dmo";
    const std::string saves = env.mDir / "saves";
    std::vector<uint64_t> recorded;
    std::string recordedLog;
    {
        env.SetCommandLine({"-record", ("-demofile=" + demo).c_str()});
        ScriptedApp app(saves);
        app.mLiveText = "recorded";
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.Start();
        recorded = app.mHashes;
        recordedLog = app.mProbe.mLog;
    }
    // The script closes the window at update 140, so a shorter list means the run ended too early.
    ASSERT_GE(recorded.size(), 140u);
    // The run saw all of its input.
    for (const char* seen : {"down(120,90,1)", "up(120,90,1)", "char(97,0,0)", "char(8364,0,0)",
                             "down(300,200,2)", "wheel(-2,0,0)", "level(1,7,0)", "write(1,1,0)",
                             "read:saved game(1,0,0)", "sync:recorded(1,0,0)", "blur", "focus"})
        EXPECT_NE(recordedLog.find(seen), std::string::npos) << seen;

    // Nothing on the disk or in the settings may answer the replay.
    std::filesystem::remove_all(saves);
    // Values already read stay in memory, so the cache has to go as well as the files below.
    platform::ResetRegistryCache();
    std::filesystem::remove_all(env.mConfig);

    env.SetCommandLine({"-play", ("-demofile=" + demo).c_str()});
    ScriptedApp player(saves);
    player.mLiveText = "replayed";
    player.mChangeDirTo = env.mDir.Path();
    player.Init();
    player.Start();
    // Comparing whole lists also checks the number of updates: the replay has to end where the
    // recording did.
    EXPECT_EQ(player.mHashes, recorded) << player.mProbe.mLog << "\n---\n" << recordedLog;
    EXPECT_FALSE(std::filesystem::exists(saves)); // playback writes no file
}

// --- Playback of single events --------------------------------------------------------

// An application playing back a stream built by the test, at update 0.
struct PlayerFixture {
    PlayerFixture()
    {
        app.mChangeDirTo = env.mDir.Path();
        app.Init();
        app.InitHook();
        // Sets by hand the state of a playback about to read its first event header. Play() later
        // supplies the stream.
        app.mPlayingDemoBuffer = true;
        app.mDemoBuffer.Clear();
        app.mLastDemoUpdateCnt = 0;
        app.mDemoNeedsCommand = true;
        app.mScripted = false;
    }
    void Event(int delta, int code)
    {
        // An event's header is 10 bits: 4 for the updates since the event before (0 to 15), a 0
        // for the long form and 5 for the code. The caller writes the payload straight after it.
        stream.WriteNumBits(delta, 4);
        stream.WriteNumBits(0, 1);
        stream.WriteNumBits(code, 5);
    }
    void Mouse(int delta, int code)
    {
        // The short form takes 6 bits: the 4-bit delta, a 1 and one bit of code, where 0 is a near
        // move and 1 a button press.
        stream.WriteNumBits(delta, 4);
        stream.WriteNumBits(1, 1);
        stream.WriteNumBits(code, 1);
    }
    void Play()
    {
        // Replaces the playback's data with all that the test has written so far, then plays what
        // is due at the current update.
        app.mDemoBuffer.Clear();
        app.mDemoBuffer.SetData(stream.GetDataPtr(), stream.GetDataLen());
        app.ProcessDemo();
    }
    // Declared before the application, so that it is set up first and destroyed last.
    AppEnvironment env;
    ScriptedApp app{""};
    Buffer stream;
};

TEST(AppDemoPlayback, WindowEventsReachTheWidgetsAtTheirUpdates)
{
    PlayerFixture f;
    f.Event(0, DEMO_MOUSE_ENTER);
    f.Event(0, DEMO_MOUSE_POSITION); // left of the window
    // Stored as 65531 in 16 bits and read back as -5.
    f.stream.WriteNumBits(-5 & 0xFFFF, 16);
    f.stream.WriteNumBits(300, 16);
    f.Mouse(0, 0);
    // 31 and -32 are the ends of the range of 6 signed bits. Added to -5, 300 they give 26, 268.
    f.stream.WriteNumBits(31, 6);
    f.stream.WriteNumBits(-32, 6);
    f.Mouse(0, 1);
    f.stream.WriteNumBits(1, 1);
    // The count is stored in 3 signed bits, and -2 reaches the widget as a click count of 2.
    f.stream.WriteNumBits(-2, 3);
    f.Event(0, DEMO_KEY_CHAR);
    f.stream.WriteNumBits(0, 1); // narrow
    f.stream.WriteNumBits(0xE9, 8);
    f.Event(0, DEMO_MOUSE_WHEEL);
    f.stream.WriteNumBits(-3, 8);
    // Fillers and unused codes carry nothing.
    for (int code : {10, 19, 20, 22, 24, 30, int(DEMO_IDLE)})
        f.Event(0, code);
    // Due two updates after the events before it. The exit that follows has a delta of 0 and waits
    // with it.
    f.Event(2, DEMO_KEY_DOWN);
    f.stream.WriteNumBits('Z', 8);
    f.Event(0, DEMO_MOUSE_EXIT);
    f.Play();

    EXPECT_TRUE(f.app.mMouseIn);
    // The first position lies outside the window and leaves no move in the log; only the near move
    // that starts from it does.
    EXPECT_EQ(f.app.mProbe.mLog, "move(26,268,0)down(26,268,2)char(233,0,0)wheel(-3,0,0)");
    int x = 0;
    int y = 0;
    f.app.GetLastDemoMouse(x, y);
    EXPECT_EQ(x, 26);
    EXPECT_EQ(y, 268);
    // The key two updates on is not played yet.
    f.app.ProcessDemo();
    EXPECT_EQ(f.app.mProbe.mLog.find("keydown"), std::string::npos);
    f.app.mUpdateCount = 2;
    f.app.ProcessDemo();
    EXPECT_NE(f.app.mProbe.mLog.find("keydown(90,0,0)leave"), std::string::npos);
    EXPECT_FALSE(f.app.mMouseIn);
}

TEST(AppDemoPlayback, FarMovesKeepPositionsOutsideTheWindow)
{
    struct Case {
        int version;
        int bits;
        int x;
        int y;
        int expectX;
        int expectY;
    };
    // Version 3 stores 16 signed bits per axis. Versions 1 and 2 store 12 unsigned ones, so 0xFFF
    // is 4095 there and not -1.
    for (const Case& c : {Case{3, 16, -5 & 0xFFFF, 300, -5, 300}, Case{3, 16, 5000, -2 & 0xFFFF, 5000, -2},
                          Case{2, 12, 4000, 17, 4000, 17}, Case{1, 12, 0xFFF, 0, 4095, 0}}) {
        PlayerFixture f;
        f.app.mDemoVersion = c.version;
        f.Event(0, DEMO_MOUSE_POSITION);
        f.stream.WriteNumBits(c.x, c.bits);
        f.stream.WriteNumBits(c.y, c.bits);
        f.Event(0, DEMO_KEY_UP); // the next event is read where the move ends
        f.stream.WriteNumBits('U', 8);
        f.Play();
        int x = 0;
        int y = 0;
        f.app.GetLastDemoMouse(x, y);
        EXPECT_EQ(x, c.expectX) << c.version;
        EXPECT_EQ(y, c.expectY) << c.version;
        EXPECT_EQ(f.app.mWidgetManager->mLastMouseX, c.expectX);
        // None of the positions is inside the window, so no move is logged although the manager's
        // last position changed. The key shows that the right number of bits was read.
        EXPECT_EQ(f.app.mProbe.mLog, "keyup(85,0,0)");
    }
}

TEST(AppDemoPlayback, StateEventsSetFocusSizeLoadingDisplayAndClose)
{
    PlayerFixture f;
    f.Event(0, DEMO_ACTIVATE_APP);
    f.stream.WriteNumBits(0, 1);
    f.Event(0, DEMO_SIZE);
    f.stream.WriteByte(1);
    f.Event(0, DEMO_LOADING_COMPLETE);
    f.Event(0, DEMO_VIDEO_DATA);
    f.stream.WriteByte(0);
    f.stream.WriteByte(75);
    f.Play();
    EXPECT_FALSE(f.app.mActive);
    EXPECT_TRUE(f.app.mMinimized);
    EXPECT_FALSE(f.app.mHasFocus);
    EXPECT_TRUE(f.app.IsMuted());
    EXPECT_TRUE(f.app.mDemoLoadingComplete);
    EXPECT_FALSE(f.app.mIsWindowed);
    EXPECT_EQ(f.app.mSyncRefreshRate, 75);

    f.stream.Clear();
    f.Event(0, DEMO_SIZE);
    f.stream.WriteByte(0);
    f.Event(0, DEMO_ACTIVATE_APP);
    f.stream.WriteNumBits(1, 1);
    f.Event(0, DEMO_CLOSE);
    f.Event(0, DEMO_KEY_DOWN); // after the close nothing more is played
    f.stream.WriteNumBits('Q', 8);
    // The new stream starts with a header at update 0, so the reading state left by the first
    // stream has to be reset.
    f.app.mLastDemoUpdateCnt = 0;
    f.app.mDemoNeedsCommand = true;
    f.Play();
    EXPECT_FALSE(f.app.IsMuted());
    EXPECT_TRUE(f.app.mHasFocus);
    EXPECT_TRUE(f.app.mShutdown);
    EXPECT_EQ(f.app.mProbe.mLog.find("keydown"), std::string::npos);
}

TEST(AppDemoPlayback, PositionsAreMappedToTheLogicalScreenAsLiveInput)
{
    PlayerFixture f;
    // The window shows the 640 x 480 screen at twice its size.
    f.app.mWidgetManager->Resize(Rect(0, 0, 640, 480), Rect(0, 0, 1280, 960));
    f.Event(0, DEMO_MOUSE_POSITION);
    f.stream.WriteNumBits(400, 16);
    f.stream.WriteNumBits(300, 16);
    f.Play();
    int x = 400;
    int y = 300;
    // The expected position comes from the same mapping that live input uses. The check of 200
    // below makes sure that this mapping really halves 400.
    f.app.mWidgetManager->RemapMouse(x, y);
    EXPECT_EQ(f.app.mProbe.mLog, "move(" + std::to_string(x) + "," + std::to_string(y) + ",0)");
    EXPECT_EQ(x, 200);
}

TEST(AppDemoPlayback, TheStreamsEndIsNotTakenForAnEvent)
{
    // A key event of 18 bits leaves 6 bits of padding, which would read as
    // a far mouse move to 0, 0 were they taken.
    PlayerFixture f;
    f.Event(0, DEMO_KEY_DOWN);
    f.stream.WriteNumBits('K', 8);
    f.Play();
    f.app.ProcessDemo();
    EXPECT_EQ(f.app.mProbe.mLog, "keydown(75,0,0)");
}

TEST(AppDemoPlayback, AfterTheWindowClosedTheOperationsAnswerWithoutTheStream)
{
    PlayerFixture f;
    f.app.mManualShutdown = true;
    Buffer data;
    data.WriteString("kept");
    // Kept to show that none of the calls below reads from the stream.
    const int32_t before = f.app.mDemoBuffer.mReadBitPos;
    // The answers are fixed: a file exists, a read fails and a write succeeds, whatever is on the
    // disk. The failed read also leaves the buffer's content alone.
    EXPECT_TRUE(f.app.FileExists("nothing.dat"));
    EXPECT_FALSE(f.app.ReadBufferFromFile("nothing.dat", data));
    EXPECT_TRUE(f.app.WriteBufferToFile("nothing.dat", data));
    f.app.SyncData(data);
    data.SeekFront();
    EXPECT_EQ(data.ReadString(), "kept");
    EXPECT_EQ(f.app.mDemoBuffer.mReadBitPos, before);
    EXPECT_FALSE(std::filesystem::exists(f.env.mDir / "nothing.dat"));
}

// --- Layouts of the answers to the program's questions ------------------------------------

TEST(AppDemoEvents, FileAndSyncAnswersAreRecordedWithTheirPayloads)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mRecordingDemoBuffer = true;
    const std::string name = env.mDir / "f.dat";
    const uint8_t bytes[] = {9, 8, 7};
    // Asked before the file is written, so the first recorded answer is 0.
    EXPECT_FALSE(app.FileExists(name));
    EXPECT_TRUE(app.WriteBytesToFile(name, bytes, 3));
    Buffer read;
    EXPECT_TRUE(app.ReadBufferFromFile(name, read));
    EXPECT_FALSE(app.ReadBufferFromFile(env.mDir / "none.dat", read));
    EXPECT_TRUE(app.ReadBufferFromFile(name, read, true)); // not recorded
    Buffer synced;
    synced.WriteByte(0x5A);
    app.SyncData(synced);

    Buffer& b = app.mDemoBuffer;
    b.SeekFront();
    auto header = [&](int code) {
        // No update passes in this test, so each event has a delta of 0.
        EXPECT_EQ(b.ReadNumBits(4, false), 0);
        EXPECT_EQ(b.ReadNumBits(1, false), 0);
        EXPECT_EQ(b.ReadNumBits(5, false), code);
    };
    header(DEMO_FILE_EXISTS);
    EXPECT_EQ(b.ReadNumBits(1, false), 0);
    header(DEMO_FILE_WRITE);
    EXPECT_EQ(b.ReadNumBits(1, false), 1);
    header(DEMO_FILE_READ);
    EXPECT_EQ(b.ReadNumBits(1, false), 1);
    // A successful read stores its result bit, the length and then the bytes, which is enough to
    // replay it without the file. A failed one stores only the bit.
    EXPECT_EQ(b.ReadLong(), 3);
    for (uint8_t expected : bytes)
        EXPECT_EQ(b.ReadByte(), expected);
    header(DEMO_FILE_READ);
    EXPECT_EQ(b.ReadNumBits(1, false), 0);
    header(DEMO_SYNC);
    EXPECT_EQ(b.ReadLong(), 1);
    EXPECT_EQ(b.ReadByte(), 0x5A);
    // Less than a byte is left, which is padding. An event for the unrecorded read would have
    // shown up before this point.
    EXPECT_LT(b.mDataBitSize - b.mReadBitPos, 8);
}

TEST(AppDemoPlayback, SyncByteKeepsOnlyWhetherTheValueWasSet)
{
    AppEnvironment env;
    TestKorvoApp app;
    uint8_t value = 7;
    // Holds with neither recording nor playback running, so a live run works with the same 0 or 1
    // that a replay would get.
    app.SyncByte(value);
    EXPECT_EQ(value, 1);
    value = 0;
    app.SyncByte(value);
    EXPECT_EQ(value, 0);
}

TEST(AppDemoPlayback, F3ShowsTheTimeLeftOverTheScreen)
{
    PlayerFixture f;
    f.app.mDemoLength = 500;
    f.app.mRunning = true;
    // F1 + 2 is F3. The same key hides the overlay again at the end.
    platform::SendAppMessage(f.app.mHWnd, wm::kKeyDown, platform::vk::kF1 + 2, 0);
    ASSERT_TRUE(f.app.mOverlayShown);
    f.app.DrawDirtyStuff();
    ASSERT_NE(f.app.mDemoTimeImage, nullptr);
    EXPECT_GT(f.app.mDemoTimeImage->GetHeight(), 1);
    const int changes = f.app.mDemoTimeImage->mChangeCount;
    // Redrawn once a second at speed 1, twice as often at speed 2.
    f.app.DrawDirtyStuff();
    EXPECT_EQ(f.app.mDemoTimeImage->mChangeCount, changes);
    f.app.mUpdateMultiplier = 2.0;
    // At speed 2 the image is due after 500 ms, so 501 ms are enough here and would not be at
    // speed 1.
    f.env.mClock.AdvanceMs(501);
    f.app.DrawDirtyStuff();
    EXPECT_GT(f.app.mDemoTimeImage->mChangeCount, changes);
    platform::SendAppMessage(f.app.mHWnd, wm::kKeyDown, platform::vk::kF1 + 2, 0);
    EXPECT_FALSE(f.app.mOverlayShown);
}

TEST(AppDemoPlayback, TheOverlayShowsTheTimeLeftAtNormalSpeed)
{
    AppEnvironment env;
    TestKorvoApp app;
    struct Case {
        int end;
        int now;
        const char16_t* text;
    };
    // 100 updates make one second: 366100 are 3661 seconds, or 01:01:01. Part of a second is
    // dropped, so one update left shows zero, and a position past the end also shows zero instead
    // of a negative time.
    for (const Case& c : {Case{6000, 0, u"00:01:00"}, Case{6000, 5999, u"00:00:00"},
                          Case{366100, 0, u"01:01:01"}, Case{366100, 100, u"01:01:00"},
                          Case{100, 150, u"00:00:00"}}) {
        app.mDemoLength = c.end;
        app.mUpdateCount = c.now;
        EXPECT_EQ(app.DemoTimeLeftText(), c.text) << c.end << " " << c.now;
    }
}

TEST(AppDemoPlayback, PlaybackKeysSteerSpeedJumpsPauseAndSteps)
{
    PlayerFixture f;
    f.app.mDemoLength = 20000;
    f.app.mRunning = true;
    auto key = [&](char16_t c) { platform::SendAppMessage(f.app.mHWnd, wm::kChar, c, 0); };
    key(u'+');
    EXPECT_DOUBLE_EQ(f.app.mUpdateMultiplier, 1.5);
    key(u'-');
    EXPECT_DOUBLE_EQ(f.app.mUpdateMultiplier, 1.0);
    // One step down and one up cancel out, which shows that "=" does the same as "+".
    key(u'-');
    key(u'=');
    EXPECT_DOUBLE_EQ(f.app.mUpdateMultiplier, 1.0);
    // The targets are shares of the demo's length: 40, 55, 70, 85, 95 and 97.5 percent for the
    // keys 4 to 9, and the very end for 0.
    const std::map<char16_t, int> jumps = {{u'0', 20000}, {u'4', 8000}, {u'5', 11000}, {u'6', 14000},
                                           {u'7', 17000}, {u'8', 19000}, {u'9', 19500}};
    for (const auto& [c, target] : jumps) {
        key(c);
        EXPECT_EQ(f.app.mFastForwardToUpdateNum, target) << char(c);
    }
    key(u'p');
    EXPECT_TRUE(f.app.mPaused);
    key(u'P');
    EXPECT_FALSE(f.app.mPaused);
    key(u's');
    EXPECT_EQ(f.app.GetMusicVolume(), 0.0);
    EXPECT_EQ(f.app.GetSfxVolume(), 0.0);
    key(u'S');
    EXPECT_GT(f.app.GetMusicVolume(), 0.0);
    // Playback keys are not input of the program.
    EXPECT_TRUE(f.app.mDeferredMessages.empty());
    EXPECT_TRUE(f.app.mProbe.mLog.empty());
}

TEST(AppDemoPlayback, AJumpFastForwardsSilentlyAndASingleStepRunsOneUpdate)
{
    PlayerFixture f;
    f.app.mLoaded = true;
    f.app.mDemoLoadingComplete = true;
    f.app.mRunning = true;
    // Fillers up to update 300, then a key.
    for (int i = 0; i < 20; ++i)
        f.Event(15, DEMO_IDLE);
    f.Event(0, DEMO_KEY_DOWN);
    f.stream.WriteNumBits('J', 8);
    f.app.mDemoBuffer.SetData(f.stream.GetDataPtr(), f.stream.GetDataLen());
    f.app.mDemoLength = 400;
    f.app.mFastForwardToUpdateNum = 120;
    // The first pass draws at once, then the jump runs through, muted.
    const int mutes = f.app.mMuteCount;
    f.app.Process(true);
    EXPECT_EQ(f.app.mMuteCount, mutes + 1);
    // A pass may stop before the target, so a few are allowed. The limit keeps a jump that makes
    // no progress from looping for ever.
    for (int i = 0; i < 5 && f.app.mUpdateCount < 120; ++i)
        f.app.Process(true);
    EXPECT_EQ(f.app.mUpdateCount, 120);
    // The mute taken for the jump is given back on arrival, so the count is where it was before.
    EXPECT_EQ(f.app.mMuteCount, mutes);

    // A single step ("n"): one update, then a draw.
    platform::SendAppMessage(f.app.mHWnd, wm::kChar, u'n', 0);
    // A single step is a jump to the next update, 120 + 1.
    EXPECT_EQ(f.app.mFastForwardToUpdateNum, 121);
    const int draws = f.app.mDrawCount;
    f.app.Process(true);
    EXPECT_EQ(f.app.mUpdateCount, 121);
    EXPECT_FALSE(f.app.mFastForwardStep);
    EXPECT_GE(f.app.mDrawCount, draws);

    // Fast-forward without end stops where the stream's key waits.
    f.app.mFastForwardToMarker = true;
    for (int i = 0; i < 5 && f.app.mUpdateCount < 300; ++i)
        f.app.Process(true);
    f.app.mFastForwardToMarker = false;
    EXPECT_EQ(f.app.mUpdateCount, 300);
    // The key was played on the way; behind it the playback holds.
    f.app.ProcessDemo();
    EXPECT_EQ(f.app.mProbe.mLog, "keydown(74,0,0)");
    // The stream is used up after the key, so no further update may run even though the demo's
    // length is set to 400.
    EXPECT_FALSE(f.app.DoUpdateFrames());
}

} // namespace
} // namespace KorvoTest
