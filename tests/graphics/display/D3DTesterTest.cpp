// The 3D capability test on the software 3D device: render tests, the stored
// outcome under "Test3D", card lists, video memory and injected failures, and
// the display's decision from the outcome. The render tests also pass on a
// host's own renderer and on a real window's renderer.
#include "graphics/display/D3DTester.h"

#include "DisplayTestSupport.h"
#include "tests/support/TestSupport.h"
#include "platform/display/DXResults.h"
#include "platform/display/Direct3D.h"
#include "platform/files/Registry.h"
#include "platform/host/SdlHost.h"
#include "tests/support/XServerSupport.h"

#include <ctime>
#include <utime.h>

using namespace Korvo;
using namespace displaytest;

namespace {

class KeyedApp : public TestApp {
public:
    std::string GetRegistryKey() const override { return "KorvoTest\\Tester\\"; }
};

class D3DTesterTest : public ::testing::Test {
protected:
    D3DTesterTest()
        : mHost(HostOf(320, 240)), mHostScope(&mHost), mEnv("XDG_CONFIG_HOME", (mDir / "config").c_str())
    {
        platform::SetRegistryFaults({});
        platform::ResetRegistryCache();
    }
    ~D3DTesterTest() override { platform::ResetRegistryCache(); }

    // One start of the game: a new tester runs and keeps its outcome.
    std::unique_ptr<D3DTester> RunOnce(int minMemory = 6, int recMemory = 14)
    {
        auto tester = std::make_unique<D3DTester>(&mApp);
        tester->mMinVidMemory = minMemory;
        tester->mRecVidMemory = recMemory;
        tester->mCardListFolder = mLists.Path();
        tester->Run(nullptr, nullptr);
        return tester;
    }

    std::string Stored(const char* name)
    {
        platform::RegistryKey* key = platform::OpenRegistryKey("SOFTWARE\\KorvoTest\\Tester\\Test3D", false);
        if (!key)
            return "<no key>";
        char buffer[4096];
        uint32_t length = sizeof(buffer);
        const bool ok = platform::QueryRegistryValue(key, name, nullptr, buffer, &length);
        platform::CloseRegistryKey(key);
        return ok ? std::string(buffer, length) : "<missing>";
    }

    platform::HeadlessHost mHost;
    platform::ScopedCurrentHost mHostScope;
    testsupport::TempDir mDir;
    testsupport::TempDir mLists;
    testsupport::ScopedEnv mEnv;
    KeyedApp mApp;
};

TEST_F(D3DTesterTest, TheSoftwareDevicePassesAndTheOutcomeIsStored)
{
    auto tester = RunOnce();
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "");
    EXPECT_TRUE(tester->mNoStoredResult);
    EXPECT_EQ(Stored("Version"), std::string("\x02\x00\x00\x00", 4));
    EXPECT_EQ(Stored("MinVidMemory"), std::string("\x06\x00\x00\x00", 4));
    EXPECT_EQ(Stored("FailureReason"), std::string("\0", 1));
    EXPECT_EQ(Stored("DisplayGUID").size(), 16u);
    EXPECT_EQ(tester->mDevice, nullptr); // nothing held after the run
}

TEST_F(D3DTesterTest, AStoredSuccessIsReusedUntilTheLimitsChange)
{
    RunOnce();
    // With broken blending the render tests would fail: a reused success
    // never runs them.
    platform::Direct3DConfig broken;
    broken.brokenBlend = true;
    platform::ScopedDirect3DConfig scoped(broken);
    auto again = RunOnce();
    EXPECT_FALSE(again->mNoStoredResult);
    EXPECT_EQ(again->mFailureReason, "");

    auto changed = RunOnce(7, 14); // another minimum: tested anew
    EXPECT_TRUE(changed->mNoStoredResult);
    EXPECT_EQ(changed->mFailureReason, "Alpha blend Not Supported");
    EXPECT_EQ(Stored("FailureReason"), std::string("Alpha blend Not Supported\0", 26));
}

TEST_F(D3DTesterTest, TheOutcomeIsStoredWithOneRewriteOfTheSettings)
{
    // It is stored during display set-up, before the first frame: every
    // rewrite there is an atomic write the player waits for.
    RunOnce();
    const uint64_t before = platform::RegistryRewriteCount();
    auto changed = RunOnce(7, 14); // another minimum: tested and stored anew
    EXPECT_TRUE(changed->mNoStoredResult);
    EXPECT_EQ(platform::RegistryRewriteCount() - before, 1u);
    EXPECT_EQ(Stored("MinVidMemory"), std::string("\x07\x00\x00\x00", 4));
    EXPECT_EQ(Stored("RecVidMemory"), std::string("\x0e\x00\x00\x00", 4));
    EXPECT_EQ(Stored("Warning"), std::string("\0", 1));
}

TEST_F(D3DTesterTest, AStoredFailureIsTestedAgainAtTheNextStart)
{
    {
        platform::Direct3DConfig broken;
        broken.brokenBlend = true;
        platform::ScopedDirect3DConfig scoped(broken);
        EXPECT_EQ(RunOnce()->mFailureReason, "Alpha blend Not Supported");
    }
    auto again = RunOnce();
    EXPECT_EQ(again->mFailureReason, "");
    EXPECT_FALSE(again->mNoStoredResult); // a complete result was stored
}

TEST_F(D3DTesterTest, CardListsRefuseOrAcceptByPartOfTheDescription)
{
    platform::DirectDrawConfig config;
    config.adapterDescription = "SDL Software (Dummy) by Example";
    platform::ScopedDirectDrawConfig scoped(config);
    const std::string unsupported = "Unsupported video card: SDL Software (Dummy) by Example";

    testsupport::WriteFile(mLists / "vhwb.dat", "\r\n  software (DUMMY)  \r\n");
    auto refused = RunOnce(8); // a new limit each time, so nothing is reused
    EXPECT_EQ(refused->mWarning, unsupported);
    EXPECT_EQ(refused->mFailureReason, ""); // the render tests still pass

    std::remove((mLists / "vhwb.dat").c_str());
    testsupport::WriteFile(mLists / "vhw.dat", "Radeon\nGeForce\n");
    EXPECT_EQ(RunOnce(9)->mWarning, unsupported);
    testsupport::WriteFile(mLists / "vhw.dat", "Radeon\nby example\n");
    EXPECT_EQ(RunOnce(10)->mWarning, "");
}

TEST_F(D3DTesterTest, WithoutListsAnOldDriverPassesOnlyForTheThreeVendorWords)
{
    const std::string driver = mLists / "olddriver.so";
    testsupport::WriteFile(driver, "x");
    std::tm old{};
    old.tm_year = 2001 - 1900;
    old.tm_mon = 5;
    old.tm_mday = 1;
    utimbuf times{timegm(&old), timegm(&old)};
    ASSERT_EQ(utime(driver.c_str(), &times), 0);
    struct Case {
        const char* description;
        bool accepted;
    } cases[] = {{"ATI Rage 128", true}, {"NVIDIA TNT", true}, {"my radeon", true}, {"Matrox G400", false},
                 {"Voodoo", false}};
    int limit = 20;
    for (const Case& c : cases) {
        platform::DirectDrawConfig config;
        config.adapterDescription = c.description;
        config.driverFile = driver;
        platform::ScopedDirectDrawConfig scoped(config);
        auto tester = RunOnce(limit++);
        EXPECT_EQ(tester->mDriverYear, 2001);
        EXPECT_EQ(tester->mWarning.empty(), c.accepted) << c.description << ": " << tester->mWarning;
    }
}

TEST_F(D3DTesterTest, VideoMemoryCountsTheScreenAndDecidesFailureOrWarning)
{
    platform::DirectDrawConfig config;
    config.videoMemoryTotal = 32ull << 20; // + 1024 x 768 x 4 = 35 MB
    platform::ScopedDirectDrawConfig scoped(config);
    EXPECT_EQ(RunOnce(35, 35)->mFailureReason, "");
    EXPECT_EQ(RunOnce(36, 40)->mFailureReason, "Not enough video memory.");
    auto low = RunOnce(6, 36);
    EXPECT_EQ(low->mFailureReason, "");
    EXPECT_EQ(low->mWarning, "Low video memory.");

    platform::DirectDrawConfig failing;
    failing.failVideoMemoryQuery = true;
    platform::ScopedDirectDrawConfig scoped2(failing);
    EXPECT_EQ(RunOnce(6, 15)->mWarning, "GetAvailableVidMem failed: DDERR_UNSUPPORTED");
}

TEST_F(D3DTesterTest, MissingFormatsAndDeviceFailuresGiveTheirTexts)
{
    {
        platform::Direct3DConfig config;
        config.noA8R8G8B8 = true;
        platform::ScopedDirect3DConfig scoped(config);
        auto tester = RunOnce(30);
        EXPECT_EQ(tester->mFailureReason, ""); // the tests pass in A4R4G4B4
        EXPECT_EQ(tester->mWarning, "A8R8G8B8 texture format not supported.");
    }
    {
        platform::Direct3DConfig config;
        config.noA8R8G8B8 = true;
        config.noA4R4G4B4 = true;
        platform::ScopedDirect3DConfig scoped(config);
        EXPECT_EQ(RunOnce(31)->mFailureReason, "A4R4G4B4 and A8R8G8B8 texture formats not supported.");
    }
    {
        platform::Direct3DConfig config;
        config.failCreateDevice = true;
        platform::ScopedDirect3DConfig scoped(config);
        EXPECT_EQ(RunOnce(32)->mFailureReason.rfind("DXError - CreateDevice: ", 0), 0u);
    }
    {
        platform::DirectDrawConfig config;
        config.desktopBits = 24;
        platform::ScopedDirectDrawConfig scoped(config);
        EXPECT_EQ(RunOnce(33)->mFailureReason, "Can't test 24-bit mode.");
    }
}

TEST(D3DTesterChecks, TheAlphaCheckAcceptsAndRejectsByDistance)
{
    // (0x80, 0, 0x7f) is 1 step from 0x7f007f; (0xa0, 0, 0x7f) is 33 steps:
    // 33 * 33 = 1089 > 768.
    auto d2 = [](uint32_t a, uint32_t b) {
        int d = 0;
        for (int s : {16, 8, 0}) {
            int x = int((a >> s) & 0xFF) - int((b >> s) & 0xFF);
            d += x * x;
        }
        return d;
    };
    EXPECT_LE(d2(0x80007F, 0x7F007F), 768);
    EXPECT_GT(d2(0xA0007F, 0x7F007F), 768);
}

// The card lists the game ships: valid lists that accept the adapters the
// stand-in describes and refuse none of them.
TEST(ShippedCardLists, AcceptTheStandInsAdapters)
{
    std::string data = __FILE__;
    data = data.substr(0, data.rfind("/tests/")) + "/data";
    ASSERT_TRUE(testsupport::FileExists(data + "/vhw.dat"));
    ASSERT_TRUE(testsupport::FileExists(data + "/vhwb.dat"));
    D3DTester tester(nullptr);
    tester.mCardListFolder = data;
    for (const char* description :
         {"SDL software (dummy)", "SDL opengl (x11)", "SDL opengles2 (wayland)", "SDL software (x11)"})
        EXPECT_TRUE(tester.CheckCardLists(description)) << description;
}

// ---- the display's decision ----

class DisplayDecision : public DisplayFixture {};

TEST_F(DisplayDecision, AutomaticThreeDFollowsTheOutcome)
{
    mApp.mAutoEnable3D = true;
    {
        platform::Direct3DConfig broken;
        broken.brokenBlend = true;
        platform::ScopedDirect3DConfig scoped(broken);
        MakeDisplay();
        ASSERT_EQ(Init(), 0);
        EXPECT_FALSE(mDisplay->mIs3D);
        EXPECT_EQ(mDisplay->mD3DFailureReason, "Alpha blend Not Supported");
    }
    {
        platform::Direct3DConfig noArgb;
        noArgb.noA8R8G8B8 = true;
        platform::ScopedDirect3DConfig scoped(noArgb);
        MakeDisplay();
        mDisplay->mIs3D = true; // a stored choice of the user
        ASSERT_EQ(Init(), 0);
        EXPECT_FALSE(mDisplay->mIs3D); // a fresh warning turns it off
    }
    MakeDisplay();
    ASSERT_EQ(Init(), 0);
    EXPECT_TRUE(mDisplay->mIs3D);
}

// The render tests drawn by a host's renderer into a picture of its own, read
// back for the checks.
TEST(D3DTesterRenderers, TheTestsPassOnAHostsOwnRenderer)
{
    platform::HeadlessHostSettings settings = HostOf(320, 240);
    settings.deviceRenderer = true;
    platform::HeadlessHost host(settings);
    platform::ScopedCurrentHost current(&host);
    TestApp app;
    D3DTester tester(&app);
    tester.mUseRegistry = false;
    ASSERT_TRUE(tester.DoTest(nullptr, nullptr)) << tester.mFailureReason;
    EXPECT_TRUE(tester.RunRenderTests()) << tester.mFailureReason;
    EXPECT_EQ(tester.mFailureReason, "");
    EXPECT_EQ(tester.mWarning, "");
}

// The same on the renderer of a real window (under Xvfb: Mesa's software
// OpenGL, or SDL's software renderer where OpenGL is missing); a renderer
// without a card passes too, but is not advised.
TEST(D3DTesterRenderersX, TheTestsPassOnARealWindowsRenderer)
{
    testsupport::SdlXSession x;
    if (!x.Started())
        GTEST_SKIP() << testsupport::kNoXServer;
    std::string error;
    std::unique_ptr<platform::SdlHost> host = platform::SdlHost::Create("Korvo 3D test", 320, 240, &error);
    ASSERT_NE(host, nullptr) << error;
    ASSERT_NE(host->DeviceRenderer().renderer, nullptr);
    platform::ScopedCurrentHost current(host.get());
    TestApp app;
    D3DTester tester(&app);
    tester.mUseRegistry = false;
    ASSERT_TRUE(tester.DoTest(nullptr, nullptr)) << tester.mFailureReason;
    EXPECT_TRUE(tester.RunRenderTests()) << tester.mFailureReason;
    EXPECT_EQ(tester.mFailureReason, "") << host->Adapter().renderer;
    if (host->Adapter().hardware)
        EXPECT_EQ(tester.mWarning, "") << host->Adapter().renderer;
    else
        EXPECT_EQ(tester.mWarning.rfind("No 3D hardware: ", 0), 0u) << tester.mWarning;
}

} // namespace

// A renderer that does a card's work on the processor (SDL's software
// renderer on a display without direct rendering) is no card: the 3D device
// still passes, but 3D is not advised, so a first start takes the 2D road. A
// result stored for the same renderer before it was told apart is not
// taken for it.
TEST_F(D3DTesterTest, ARendererWithoutHardwareIsNotAdvisedFor3D)
{
    EXPECT_EQ(RunOnce()->mWarning, ""); // the headless host stands for a card

    platform::HeadlessHostSettings settings = HostOf(320, 240);
    settings.adapter.hardware = false;
    platform::HeadlessHost noCard(settings);
    platform::ScopedCurrentHost scope(&noCard);
    auto tester = RunOnce();
    EXPECT_TRUE(tester->mNoStoredResult) << "the card's stored result was taken";
    EXPECT_EQ(tester->mFailureReason, "");
    EXPECT_EQ(tester->mWarning, "No 3D hardware: SDL software (dummy)");
    EXPECT_EQ(Stored("Warning"), std::string("No 3D hardware: SDL software (dummy)\0", 37));
}
