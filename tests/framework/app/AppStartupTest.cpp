// Start-up of the application object: command line, strings, the settings
// read at start and written at exit, single instance, fatal exits.

#include "tests/support/AppTestSupport.h"

#include "core/StringUtil.h"
#include "platform/system/Modules.h"

#include <gtest/gtest.h>

#include <cstring>

namespace KorvoTest {
namespace {

// Records the parameters instead of acting on them.
class ParamRecorder : public TestKorvoApp {
public:
    // The parser hands each name and value it finds to this virtual method. Overriding it keeps
    // made-up names such as "-a" or "-x" from reaching the application's own handler, which ends
    // the program on an option it does not know.
    void HandleCommandLineParam(const std::string& name, const std::string& value) override
    {
        mParams.emplace_back(name, value);
    }
    std::vector<std::pair<std::string, std::string>> mParams;
};

using Params = std::vector<std::pair<std::string, std::string>>;

TEST(AppCommandLine, TextSplitsIntoNamesAndValues)
{
    AppEnvironment env;
    struct Case {
        const char* text;
        Params expected;
    };
    // Quotes only group: they are dropped, and a blank inside them does not end a parameter,
    // whether they enclose the value or the whole of "-a=b c". In "-x=1=2" the first '=' ends the
    // name and the second vanishes, which leaves "12". Text without a name before its '=' yields
    // no parameter at all.
    const Case cases[] = {
        {"-demofile=\"/tmp/my demo.dmo\" -record", {{"-demofile", "/tmp/my demo.dmo"}, {"-record", ""}}},
        {"-play", {{"-play", ""}}},
        {"-changedir=/a -screensaver", {{"-changedir", "/a"}, {"-screensaver", ""}}},
        {"  -play  ", {{"-play", ""}}},
        {"\"-a=b c\"", {{"-a", "b c"}}},
        {"-x=1=2", {{"-x", "12"}}},
        {"=value", {}},
    };
    for (const Case& c : cases) {
        ParamRecorder app;
        app.ParseCommandLineText(c.text);
        EXPECT_EQ(app.mParams, c.expected) << c.text;
    }
}

TEST(AppCommandLine, ProgramPathIsDroppedAndQuotesAreHonoured)
{
    AppEnvironment env;
    struct Case {
        std::vector<const char*> argv;
        Params expected;
    };
    // Here the arguments arrive already split, so a blank inside one belongs to it: "/a b" stays
    // whole without quotes in the text, and a program path with a blank is dropped as one piece
    // instead of leaving "game/korvo" behind as a parameter.
    const Case cases[] = {
        {{"/opt/my game/korvo"}, {}},
        {{"/opt/game/korvo", "-demofile=/a b", "-record"}, {{"-demofile", "/a b"}, {"-record", ""}}},
        {{"/opt/game/korvo", "-play"}, {{"-play", ""}}},
    };
    for (const Case& c : cases) {
        platform::SetCommandLineArgs(int(c.argv.size()), c.argv.data());
        ParamRecorder app;
        app.ParseCommandLine();
        EXPECT_TRUE(app.mCmdLineParsed);
        EXPECT_EQ(app.mParams, c.expected);
    }
}

// Option names are matched with their case, so "-Play" is refused although "-play" is known. The
// exit arrives as an ExitCalled exception, which lets the test go on and look at the recorded
// message box.
TEST(AppCommandLine, UnknownOrMiscasedOptionShowsTheMessageAndExitsWithFailure)
{
    AppEnvironment env;
    TestKorvoApp app;
    try {
        app.HandleCommandLineParam("-Play", "");
        FAIL() << "no exit";
    } catch (const ExitCalled& exit) {
        EXPECT_NE(exit.code, 0);
    }
    ASSERT_EQ(env.mBoxes.size(), 1u);
    EXPECT_EQ(env.mBoxes[0].text, "Invalid command line parameter: -Play");
    EXPECT_EQ(env.mBoxes[0].caption, "FATAL ERROR");
}

// The calls share one application, and their order matters: "-record" comes first so that "-play"
// has a set recording flag to clear. Playing and recording exclude each other, with the later
// option winning here.
TEST(AppCommandLine, KnownOptionsSetTheirState)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.HandleCommandLineParam("-record", "");
    EXPECT_TRUE(app.mRecordingDemoBuffer);
    app.HandleCommandLineParam("-play", "");
    EXPECT_TRUE(app.mPlayingDemoBuffer);
    EXPECT_FALSE(app.mRecordingDemoBuffer);
    app.HandleCommandLineParam("-demofile", "/abs/x.dmo");
    EXPECT_EQ(app.mDemoFileName, "/abs/x.dmo");
    app.HandleCommandLineParam("-changedir", "/somewhere");
    EXPECT_EQ(app.mChangeDirTo, "/somewhere");
    app.HandleCommandLineParam("-screensaver", "");
    EXPECT_TRUE(app.mIsScreenSaver);
}

TEST(AppStrings, RegisteredTextReplacesTheDefault)
{
    AppEnvironment env;
    TestKorvoApp app;
    EXPECT_EQ(app.GetString("NEVER_REGISTERED", u"fallback"), u"fallback");
    // The default passed in is deliberately not "OK", so the result can only have come from the
    // registered text.
    EXPECT_EQ(app.GetString("DIALOG_BUTTON_OK", u"x"), u"OK");
    app.SetString("FATAL_ERROR", u"Oops");
    EXPECT_EQ(app.GetString("FATAL_ERROR", u"FATAL ERROR"), u"Oops");
}

TEST(AppStartup, InitMakesTheWindowsAndTheDisplayInOrder)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    app.Init();
    EXPECT_TRUE(app.mInitialized);
    ASSERT_NE(app.mHWnd, nullptr);
    ASSERT_NE(app.mInvisHWnd, nullptr);
    EXPECT_EQ(platform::GetAppWindowUserData(app.mHWnd), &app);
    EXPECT_EQ(platform::GetAppWindowTitle(app.mHWnd), u"Korvo Test");
    ASSERT_NE(app.mDDInterface, nullptr);
    EXPECT_TRUE(app.mDDInterface->mInitialized);
    // The widget manager must draw into the very image the display presents. The cast brings both
    // sides to Image pointers, so the comparison is one of identity, not of content.
    EXPECT_EQ(app.mWidgetManager->mImage, static_cast<Image*>(app.mDDInterface->GetScreenImage()));
    EXPECT_TRUE(app.mPhysWindowed);
    // The application-data folder: the user's data folder, company, product.
    EXPECT_EQ(GetAppDataFolder(), env.mData + "\\Studio\\KorvoTest\\");
    // With an application-data folder the default demo name is placed inside it; the next test
    // shows the bare name that remains when there is no folder.
    EXPECT_EQ(app.mDemoFileName, env.mData + "\\Studio\\KorvoTest\\korvoapp.dmo");
    EXPECT_NE(app.mNotifyGameMessage, 0u);
}

// Stands in for the system's folder lookup and fails as that does: a result with the top bit set
// is negative as int32_t, which the HRESULT convention reads as failure. The path is emptied too,
// so a caller that overlooked the result would still find no folder.
int32_t FailingFolderLookup(const void*, int, const void*, uint32_t, char* path)
{
    path[0] = '\0';
    return int32_t(0x80004005u);
}

TEST(AppStartup, WithoutASystemFolderThereIsNoApplicationDataFolder)
{
    AppEnvironment env;
    // The folder is kept outside the application object, behind free functions, so one set by an
    // earlier test could still stand. It is cleared before Init, or the check below might see that
    // older value.
    SetAppDataFolder("");
    platform::RegisterModule("shell32.dll", {platform::MakeModuleExport("SHGetFolderPathA", &FailingFolderLookup)});
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    app.Init();
    platform::RestoreBuiltInModules();
    EXPECT_EQ(GetAppDataFolder(), "");
    EXPECT_EQ(app.mDemoFileName, "korvoapp.dmo");
}

// The removed module is looked for during Init, before a window exists. The inner block ends the
// application's life while the module is still absent; the built-in modules come back only after
// that.
TEST(AppStartup, MissingSystemPartsEndStartUpWithTheMessage)
{
    AppEnvironment env;
    platform::RemoveModule("dsound.dll");
    {
        TestKorvoApp app;
        app.mChangeDirTo = env.mDir.Path();
        try {
            app.Init();
            // ADD_FAILURE notes the failure and carries on, where FAIL would return from the test
            // at once and skip RestoreBuiltInModules, leaving later tests without the module.
            ADD_FAILURE() << "no exit";
        } catch (const ExitCalled& exit) {
            EXPECT_NE(exit.code, 0);
        }
        EXPECT_EQ(app.mHWnd, nullptr);
    }
    platform::RestoreBuiltInModules();
    ASSERT_EQ(env.mBoxes.size(), 1u);
    EXPECT_EQ(env.mBoxes[0].caption, "You need DirectX");
    // rfind with position 0 can match only at the very start, so this is a "starts with" test. The
    // address that follows the prefix is left unchecked.
    EXPECT_EQ(env.mBoxes[0].text.rfind("This application requires DirectX to run.  You can get DirectX at ", 0), 0u);
}

TEST(AppStartup, AScreenAsLargeAsTheDesktopGoesFullScreen)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    int width = 0;
    int height = 0;
    // The application asks for exactly the size reported here, which tests the boundary: a screen
    // equal to the desktop, not just a larger one, already gives up its window.
    platform::FullScreenClientSize(width, height);
    app.mWidth = width;
    app.mHeight = height;
    app.Init();
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_TRUE(app.mForceFullscreen);
    EXPECT_FALSE(app.mPhysWindowed);
}

TEST(AppStartup, SecondCopyNudgesTheFirstAndStepsAside)
{
    AppEnvironment env;
    TestKorvoApp first;
    first.mChangeDirTo = env.mDir.Path();
    first.Init();
    // Minimizing the first window gives the nudge something visible to undo; the assertion after
    // it makes sure that the later "not minimized" check proves a change.
    platform::ShowAppWindow(first.mHWnd, platform::sw::kShowMinimized);
    ASSERT_TRUE(platform::IsAppWindowMinimized(first.mHWnd));

    {
        TestKorvoApp second;
        second.mChangeDirTo = env.mDir.Path();
        try {
            second.Init();
            FAIL() << "the second copy kept running";
        } catch (const ExitCalled& exit) {
            // Code 0 sets this exit apart from the fatal ones above, which must be nonzero:
            // finding another copy is an ordinary way to end. No window has been made by then.
            EXPECT_EQ(exit.code, 0);
        }
        EXPECT_EQ(second.mHWnd, nullptr);
    }

    // The first copy's pump turns the nudge into its notify message, which
    // brings its window back.
    bool updated = false;
    first.UpdateAppStep(&updated);
    EXPECT_FALSE(platform::IsAppWindowMinimized(first.mHWnd));
    EXPECT_EQ(platform::ActiveAppWindow(), first.mHWnd);
}

TEST(AppStartup, ScreensaverModeStartsBesideARunningCopy)
{
    AppEnvironment env;
    TestKorvoApp first;
    first.mChangeDirTo = env.mDir.Path();
    first.Init();

    // Set after the first copy's Init, so that one started as an ordinary application and only the
    // second reads the option. Both objects stay alive to the end of the test, so the first really
    // is running when the second starts.
    env.SetCommandLine({"-screensaver"});
    TestKorvoApp second;
    second.mChangeDirTo = env.mDir.Path();
    EXPECT_NO_THROW(second.Init());
    EXPECT_TRUE(second.mInitialized);
    EXPECT_EQ(second.mCursorNum, CURSOR_NONE);
}

TEST(AppStartup, UnreadableDemoFileEndsStartUpWithFailure)
{
    AppEnvironment env;
    env.SetCommandLine({"-play", "-demofile=/nonexistent/x.dmo"});
    TestKorvoApp app;
    app.mChangeDirTo = env.mDir.Path();
    try {
        app.Init();
        FAIL() << "no exit";
    } catch (const ExitCalled& exit) {
        EXPECT_NE(exit.code, 0);
    }
    ASSERT_FALSE(env.mBoxes.empty());
    // Looks at the last box because the message must be the final thing shown before the exit,
    // whatever came earlier.
    EXPECT_EQ(env.mBoxes.back().text, "Demo file not found: /nonexistent/x.dmo");
}

// The layout behind the cases is a marker, the file version, the random seed, a two-byte length
// with the product version, then in version 2 a marker block led by its size and count, then the
// end update and the event stream. Version 1 has no marker block and goes straight to the end
// update.
TEST(AppStartup, DemoFilesWithBadHeadersAreRefused)
{
    AppEnvironment env;
    struct Case {
        std::vector<uint8_t> bytes;
        const char* error;
    };
    // Splits the number by shifts, low byte first, so the bytes are the same whatever the byte
    // order of the machine running the test.
    auto u32 = [](uint32_t v) {
        return std::vector<uint8_t>{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    };
    auto cat = [](std::vector<std::vector<uint8_t>> parts) {
        std::vector<uint8_t> out;
        for (auto& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    };
    // Block sizes count what follows the size field. The 12 is the count (4), the 5 (4) and four
    // bytes, which leaves nothing for an end update. The 11 is the count (4), a name length (2),
    // 'A' (1) and an update (4): one complete marker, so a count of 2 would have to read past the
    // block.
    const Case cases[] = {
        {u32(0x12345678), "Invalid demo file."},
        {cat({u32(0x42BEEF78), u32(2), u32(7), {3, 0}, {'9', '.', '9'}}), "This demo file appears to be for '9.9'"},
        // A marker block that claims more bytes than the file has.
        {cat({u32(0x42BEEF78), u32(2), u32(7), {0, 0}, u32(1000), u32(0)}), "Invalid demo file."},
        // Nothing after the end update.
        {cat({u32(0x42BEEF78), u32(1), u32(7), {0, 0}, u32(5)}), "Invalid demo file."},
        {cat({u32(0x42BEEF78), u32(3), u32(7), {0, 0}, u32(4), u32(0), u32(5)}), "Invalid demo file."},
        // A marker block as long as all that follows it.
        {cat({u32(0x42BEEF78), u32(2), u32(7), {0, 0}, u32(12), u32(0), u32(5), {1, 2, 3, 4}}),
         "Invalid demo file."},
        // Two markers counted, one there.
        {cat({u32(0x42BEEF78), u32(2), u32(7), {0, 0}, u32(11), u32(2), {1, 0, 'A'}, u32(30), u32(5), {1}}),
         "Invalid demo file."},
        // Cut short inside the header.
        {cat({u32(0x42BEEF78), u32(2), {7}}), "Invalid demo file."},
    };
    for (const Case& c : cases) {
        WriteFile(env.mDir / "d.dmo", c.bytes);
        // A fresh application for each case, so nothing a refused file may have left behind can
        // influence the next one.
        TestKorvoApp app;
        app.mProductVersion.clear(); // as the files say
        app.mDemoFileName = env.mDir / "d.dmo";
        std::string error;
        EXPECT_FALSE(app.ReadDemoFile(error));
        EXPECT_EQ(error, c.error);
    }

    WriteFile(env.mDir / "ok.dmo", cat({u32(0x42BEEF78), u32(1), u32(99), {0, 0}, u32(40), {0xAB, 0xCD}}));
    TestKorvoApp app;
    app.mProductVersion.clear();
    app.mDemoFileName = env.mDir / "ok.dmo";
    std::string error;
    ASSERT_TRUE(app.ReadDemoFile(error)) << error;
    EXPECT_EQ(app.mRandSeed, 99u);
    EXPECT_EQ(app.mDemoLength, 40);
    // The buffer holds the event stream alone: the header fields have been taken off and the two
    // bytes 0xAB and 0xCD remain.
    EXPECT_EQ(app.mDemoBuffer.GetDataLen(), 2);
}

TEST(AppStartup, ARecordingWrittenAtTheEndReadsBack)
{
    AppEnvironment env;
    std::vector<uint8_t> events;
    {
        TestKorvoApp recorder;
        recorder.mRecordingDemoBuffer = true;
        recorder.mDemoFileName = env.mDir / "rec.dmo";
        recorder.mProductVersion = "1.0";
        recorder.mRandSeed = 1234;
        recorder.mDemoMarkerList.push_back(DemoMarker{u"Level 2", 300});
        recorder.mUpdateCount = 20;
        recorder.PrepareDemoEvent(DEMO_CLOSE);
        // Copied now because the recorder, and its buffer with it, is gone at the end of this
        // block. The copy is what the stream read back from the file is compared with.
        events.assign(recorder.mDemoBuffer.GetDataPtr(),
                      recorder.mDemoBuffer.GetDataPtr() + recorder.mDemoBuffer.GetDataLen());
    } // the file is written as the application goes

    TestKorvoApp player;
    player.mDemoFileName = env.mDir / "rec.dmo";
    player.mProductVersion = "1.0";
    std::string error;
    ASSERT_TRUE(player.ReadDemoFile(error)) << error;
    EXPECT_EQ(player.mRandSeed, 1234u);
    // The update count at the time of writing, 20, comes back as the length of the demo.
    EXPECT_EQ(player.mDemoLength, 20);
    ASSERT_EQ(player.mDemoMarkerList.size(), 1u);
    EXPECT_EQ(player.mDemoMarkerList.front().mName, u"Level 2");
    EXPECT_EQ(player.mDemoMarkerList.front().mUpdateCnt, 300);
    std::vector<uint8_t> read(player.mDemoBuffer.GetDataPtr(),
                              player.mDemoBuffer.GetDataPtr() + player.mDemoBuffer.GetDataLen());
    EXPECT_EQ(read, events);
}

TEST(AppStartup, ARecordingsHeaderHasItsFieldsAtFixedOffsets)
{
    AppEnvironment env;
    {
        TestKorvoApp recorder;
        recorder.mRecordingDemoBuffer = true;
        recorder.mDemoFileName = env.mDir / "rec.dmo";
        recorder.mProductVersion = "1.0";
        // Four different bytes, so a field written in the wrong byte order cannot pass by chance.
        // The 513 below serves likewise: its two low bytes are 1 and 2.
        recorder.mRandSeed = 0x01020304;
        recorder.mUpdateCount = 513;
        recorder.PrepareDemoEvent(DEMO_CLOSE);
    }
    const std::string file = ReadFile(env.mDir / "rec.dmo");
    auto u32At = [&](std::size_t at) {
        // Each char goes through uint8_t first. Where char is signed, a byte such as 0xEF would
        // otherwise widen to a negative number and set all the higher bits of the result.
        return uint32_t(uint8_t(file[at])) | uint32_t(uint8_t(file[at + 1])) << 8 |
               uint32_t(uint8_t(file[at + 2])) << 16 | uint32_t(uint8_t(file[at + 3])) << 24;
    };
    // The header takes 29 bytes with a three-character version, and at least one byte of stream
    // must follow. Stopping here keeps the fixed offsets below from reading past the end of the
    // string.
    ASSERT_GE(file.size(), 30u);
    EXPECT_EQ(u32At(0), 0x42BEEF78u);
    EXPECT_EQ(u32At(4), uint32_t(KorvoAppBase::kDemoFileVersion));
    EXPECT_EQ(u32At(8), 0x01020304u);
    EXPECT_EQ(uint8_t(file[12]), 3);
    EXPECT_EQ(uint8_t(file[13]), 0);
    EXPECT_EQ(file.substr(14, 3), "1.0");
    EXPECT_EQ(u32At(17), 4u); // the block holds only its count
    EXPECT_EQ(u32At(21), 0u);
    // A filler carries at most 15 updates, the largest number its 4 timing bits hold. 513 updates
    // thus need 34 fillers for 510, and the close carries the last 3. The 350 bits round up to 44
    // bytes, which makes a file of 73.
    EXPECT_EQ(u32At(25), 513u);
    // The stream: 34 fillers (510 updates), then the close: 35 events of 10 bits.
    EXPECT_EQ(file.size(), 29u + (35 * 10 + 7) / 8);
}

TEST(AppStartup, NumberedDemoFilesRotate)
{
    AppEnvironment env;
    for (int i = 1; i <= 5; ++i)
        WriteFile(env.mDir / ("korvoapp" + std::to_string(i) + ".dmo"), "x");
    // Matches the prefix and the extension but has no number, so it must not disturb the count.
    WriteFile(env.mDir / "korvoappX.dmo", "x");
    TestKorvoApp app;
    // With files 1 to 5 and a limit of 5 there is no room for another, so number 1 is deleted. The
    // rest keep their numbers: had they moved down, a new korvoapp1.dmo would exist.
    EXPECT_EQ(app.RotateDemoFiles("korvoapp", 5, true), 5);
    EXPECT_FALSE(FileExists(env.mDir / "korvoapp1.dmo"));
    EXPECT_TRUE(FileExists(env.mDir / "korvoapp2.dmo"));
    EXPECT_EQ(app.RotateDemoFiles("other", 5, true), 0);
}

// --- Settings ------------------------------------------------------------------

TEST(AppSettings, WithoutARegistryKeyNothingIsReadOrWritten)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.ReadFromRegistry();
    app.WriteToRegistry();
    EXPECT_FALSE(app.RegistryWriteInteger("X", 1));
    int value = 0;
    EXPECT_FALSE(app.RegistryReadInteger("X", &value));
    // A refused write must not even create the configuration path on disk.
    EXPECT_FALSE(std::filesystem::exists(env.mConfig));
}

TEST(AppSettings, StandingValuesSurviveARun)
{
    AppEnvironment env;
    {
        TestKorvoApp app;
        app.mRegKey = "Studio\\KorvoTest";
        app.ReadFromRegistry();
        // Reading the settings also marks a run as in progress. Writing them at exit takes the
        // mark back, which is how the second application below knows that the last shutdown was
        // graceful.
        int inProgress = 0;
        ASSERT_TRUE(app.RegistryReadInteger("InProgress", &inProgress));
        EXPECT_EQ(inProgress, 1);
        // Volumes are stored as whole percentages with the fraction cut off: 0.855 becomes 85 and
        // returns as 0.85. The 0.3 has no fraction to lose.
        app.mMusicVolume = 0.855;
        app.mSfxVolume = 0.3;
        app.mIsWindowed = false;
        app.mPreferredX = 120;
        app.mPreferredY = -1;
        // Two mutes are made, yet the next run starts with a count of 1: the store does not carry
        // the full count over.
        app.Mute(false);
        app.Mute(true);
        app.WriteToRegistry();
    }
    // Drops what is held in memory, so the next read has to come from the disk as it would in a
    // new process.
    platform::ResetRegistryCache();
    TestKorvoApp app;
    app.mRegKey = "Studio\\KorvoTest";
    app.ReadFromRegistry();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.3);
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_EQ(app.mPreferredX, 120);
    EXPECT_EQ(app.mPreferredY, -1);
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_TRUE(app.mLastShutdownWasGraceful);
}

TEST(AppSettings, StoredVolumesComeBackAsTheSamePercentage)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mRegKey = "Studio\\KorvoTest";
    // Every whole percentage read at start (as ReadFromRegistry turns it into
    // a volume) is written back unchanged at exit; each exit checks two.
    for (int percent = 0; percent <= 50; ++percent) {
        // Plain cutting would fail here: 0.29 * 100 is 28.999999999999996 in doubles and would be
        // stored as 28, so the volume would sink a step with each run.
        app.mMusicVolume = percent * 0.01;
        app.mSfxVolume = (100 - percent) * 0.01;
        app.WriteToRegistry();
        int music = -1, sfx = -1;
        ASSERT_TRUE(app.RegistryReadInteger("MusicVolume", &music));
        ASSERT_TRUE(app.RegistryReadInteger("SfxVolume", &sfx));
        EXPECT_EQ(music, percent);
        EXPECT_EQ(sfx, 100 - percent);
    }
    // Fractions between whole percentages are still cut, not rounded.
    struct Case {
        double volume;
        int stored;
    };
    // The allowance for rounding errors has to stay small: 0.2899 gives 28.99, which must still
    // become 28, not 29.
    const Case cases[] = {{0.855, 85}, {0.999, 99}, {0.2899, 28}, {1.0, 100}, {0.0, 0}};
    for (const Case& c : cases) {
        app.mMusicVolume = c.volume;
        app.WriteToRegistry();
        int music = -1;
        ASSERT_TRUE(app.RegistryReadInteger("MusicVolume", &music));
        EXPECT_EQ(music, c.stored) << c.volume;
    }
}

TEST(AppSettings, ACrashedRunIsSeenAtTheNextStart)
{
    AppEnvironment env;
    TestKorvoApp running;
    running.mRegKey = "Studio\\KorvoTest";
    running.ReadFromRegistry(); // "InProgress" = 1 must reach the disk at once
    // The running copy dies here, say: the next start reads the disk.
    platform::ResetRegistryCache();
    TestKorvoApp next;
    next.mRegKey = "Studio\\KorvoTest";
    next.ReadFromRegistry();
    EXPECT_FALSE(next.mLastShutdownWasGraceful);
}

TEST(AppSettings, ValuesOfTheWrongTypeAreIgnored)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mRegKey = "Studio\\KorvoTest";
    ASSERT_TRUE(app.RegistryWriteString("ScreenMode", "1"));
    // Set before the read, so the check afterwards shows that the string stored under "ScreenMode"
    // left the flag alone.
    app.mIsWindowed = true;
    app.ReadFromRegistry();
    EXPECT_TRUE(app.mIsWindowed);
}

TEST(AppSettings, BackslashNamesAddressSubKeys)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mRegKey = "Studio\\KorvoTest";
    ASSERT_TRUE(app.RegistryWriteString("Test3D\\RuntimeError", "lost device"));
    // Opens the subkey through the platform layer, not the application, so the test proves where
    // the value really lies. The part before the backslash became a key of its own below the
    // application's.
    platform::RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\Studio\\KorvoTest\\Test3D", false);
    ASSERT_NE(key, nullptr);
    char text[64] = {};
    // Goes in as the room in the buffer and comes back as the number of bytes stored, 11 here. No
    // terminating zero is counted, so the string is built from the length.
    uint32_t length = sizeof text;
    uint32_t type = 0;
    EXPECT_TRUE(platform::QueryRegistryValue(key, "RuntimeError", &type, text, &length));
    platform::CloseRegistryKey(key);
    EXPECT_EQ(type, platform::reg::kString);
    EXPECT_EQ(std::string(text, length), "lost device");

    std::string back;
    EXPECT_TRUE(app.RegistryReadString("Test3D\\RuntimeError", &back));
    EXPECT_EQ(back, "lost device");
    // Erasing the key takes the values in it along, as the failed read after it shows.
    EXPECT_TRUE(app.RegistryEraseKey(u"Test3D"));
    EXPECT_FALSE(app.RegistryReadString("Test3D\\RuntimeError", &back));
}

TEST(AppSettings, AFailedWriteIsReportedAndRecordedAsAFailure)
{
    AppEnvironment env;
    TestKorvoApp app;
    app.mRegKey = "Studio\\KorvoTest";
    app.mRecordingDemoBuffer = true;
    platform::RegistryFaults faults;
    faults.failWrite = true;
    platform::SetRegistryFaults(faults);
    bool written = app.RegistryWriteInteger("MusicVolume", 50);
    // The faults are lifted straight after the one call they are meant for, before anything else
    // can write to the store.
    platform::SetRegistryFaults(platform::RegistryFaults());
    EXPECT_FALSE(written);

    // Timing block (4 bits), kind 0, code 12, then the success bit 0.
    Buffer& demo = app.mDemoBuffer;
    demo.SeekFront();
    EXPECT_EQ(demo.ReadNumBits(4, false), 0u);
    EXPECT_EQ(demo.ReadNumBits(1, false), 0u);
    EXPECT_EQ(demo.ReadNumBits(5, false), uint32_t(DEMO_REGISTRY_WRITE));
    EXPECT_EQ(demo.ReadNumBits(1, false), 0u);
}

TEST(AppSettings, PlaybackAnswersFromTheRecordingWithoutTheStore)
{
    AppEnvironment env;
    TestKorvoApp recorder;
    recorder.mRegKey = "Studio\\KorvoTest";
    recorder.mRecordingDemoBuffer = true;
    // Three events go into the recording: a successful write, a read that gave 77 and a read that
    // failed. The player below has to make the same calls in the same order, since each takes its
    // answer from the next event.
    ASSERT_TRUE(recorder.RegistryWriteInteger("PreferredX", 77));
    int x = 0;
    ASSERT_TRUE(recorder.RegistryReadInteger("PreferredX", &x));
    EXPECT_FALSE(recorder.RegistryReadInteger("Missing", &x));

    // Another store entirely: playback must not look at it.
    platform::ResetRegistryCache();
    ScopedEnv otherConfig("XDG_CONFIG_HOME", env.mDir / "elsewhere");
    TestKorvoApp player;
    player.mRegKey = "Studio\\KorvoTest";
    player.mPlayingDemoBuffer = true;
    player.mDemoBuffer.SetData(recorder.mDemoBuffer.GetDataPtr(), recorder.mDemoBuffer.GetDataLen());
    // The value 1 goes nowhere: the call returns the recorded success, and the read after it still
    // gives 77.
    EXPECT_TRUE(player.RegistryWriteInteger("PreferredX", 1));
    int read = 0;
    EXPECT_TRUE(player.RegistryReadInteger("PreferredX", &read));
    EXPECT_EQ(read, 77);
    EXPECT_FALSE(player.RegistryReadInteger("Missing", &read));
    EXPECT_FALSE(std::filesystem::exists(env.mDir / "elsewhere"));

    // The three recorded events are used up by now. In a manual shutdown the calls get fixed
    // answers instead: a write claims success, a read reports failure.
    player.mManualShutdown = true;
    EXPECT_TRUE(player.RegistryWriteInteger("PreferredX", 1));
    EXPECT_FALSE(player.RegistryReadInteger("PreferredX", &read));
}

// A damaged recording that claims more bytes than it holds gives only the
// bytes it holds, not a length's worth of zeros (up to four billion, or two
// gigabytes of synced data).
TEST(AppDemoPlayback, RecordedLengthsBeyondTheEndTakeOnlyWhatIsThere)
{
    AppEnvironment env;
    auto header = [](Buffer& demo, int code) {
        demo.WriteNumBits(0, 4); // no updates in between
        demo.WriteNumBits(0, 1); // a long command
        demo.WriteNumBits(code, 5);
    };
    {
        // A settings read answered with 1,000,000 bytes, of which 2 are there.
        Buffer demo;
        header(demo, DEMO_REGISTRY_READ);
        demo.WriteNumBits(1, 1); // the read succeeded
        demo.WriteLong(int32_t(platform::reg::kBinary));
        demo.WriteLong(1000000);
        demo.WriteByte('a');
        demo.WriteByte('b');
        TestKorvoApp player;
        player.mRegKey = "Studio\\KorvoTest";
        player.mPlayingDemoBuffer = true;
        player.mDemoBuffer.SetData(demo.GetDataPtr(), demo.GetDataLen());
        uint8_t bytes[16] = {};
        // Room for 16 bytes on the way in, the number received on the way out. The recording has
        // 91 bits in 12 bytes, so behind "ab" lie 5 spare bits, too few to count as a third byte.
        uint32_t length = sizeof bytes;
        ASSERT_TRUE(player.RegistryReadData("Board", bytes, &length));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), length), "ab");
    }
    {
        // Synced data of 1,000,000 bytes, with no whole byte after the length
        // (the last 6 bits of the recording are not its end).
        Buffer demo;
        header(demo, DEMO_SYNC);
        demo.WriteLong(1000000);
        demo.WriteNumBits(0, 6);
        TestKorvoApp player;
        player.mPlayingDemoBuffer = true;
        player.mDemoBuffer.SetData(demo.GetDataPtr(), demo.GetDataLen());
        Buffer synced;
        // Filled beforehand, so the length of 0 proves that SyncData replaced the contents and did
        // not just leave an empty buffer as it was.
        synced.WriteLong(7);
        player.SyncData(synced);
        EXPECT_EQ(synced.GetDataLen(), 0);
    }
}

TEST(AppClipboard, PlaybackReturnsTheRecordedTextWithoutTouchingTheClipboard)
{
    AppEnvironment env;
    env.mHost.SetClipboardTextUtf8("copied \xC3\xA9");
    TestKorvoApp recorder;
    recorder.mRecordingDemoBuffer = true;
    // The two UTF-8 bytes C3 A9 are one character, which the application sees as the single byte
    // E9.
    EXPECT_EQ(recorder.GetClipboard(), "copied \xE9");
    EXPECT_EQ(env.mHost.ClipboardReads(), 1);

    // Changed between recording and playback, so a player that looked at the real clipboard would
    // return the wrong text as well as raise the read count.
    env.mHost.SetClipboardTextUtf8("something else");
    TestKorvoApp player;
    player.mPlayingDemoBuffer = true;
    player.mDemoBuffer.SetData(recorder.mDemoBuffer.GetDataPtr(), recorder.mDemoBuffer.GetDataLen());
    EXPECT_EQ(player.GetClipboard(), "copied \xE9");
    EXPECT_EQ(env.mHost.ClipboardReads(), 1);
}

} // namespace
} // namespace KorvoTest
