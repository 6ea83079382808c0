/*
 * Exercises a DirectDraw display object against a headless host: cooperative levels and display
 * modes, surface creation and memory limits, refresh timing, adapter identity and presenting. The
 * fixture supplies `dd` and `host`; classes that need another window or desktop pass their own
 * host settings to its constructor. Failures and unusual hardware are described in a
 * DirectDrawConfig, which a ScopedDirectDrawConfig keeps in force until its block ends. Tests of a
 * flipping chain go through exclusive level, display mode and primary in that order, because each
 * step relies on the one before. Timing tests create a VirtualClock first and then read the
 * elapsed time through TickCountMs.
 */
#include "tests/platform/display/DirectDrawTestSupport.h"

#include "platform/system/Clock.h"

#include <filesystem>
#include <thread>

using namespace platform;
using namespace ddtest;

namespace {

// Runs on the fixture's default host, which the tests below see as a 60 Hz screen in X8R8G8B8
// whose presents do not wait for the refresh.
class DisplayTest : public DisplayFixture {};

// ---- creation ----

TEST(DirectDrawCreation, BothEntryPointsMakeAnObjectUnlessRefused)
{
    for (auto create : {&CreateDirectDrawEx, &CreateDirectDraw}) {
        DirectDraw* dd = nullptr;
        ASSERT_EQ(create(&dd), DD_OK);
        ASSERT_NE(dd, nullptr);
        // Release returns the references left, so 0 shows that creation hands out exactly one.
        EXPECT_EQ(dd->Release(), 0u);
    }
    DirectDrawConfig config;
    config.failCreate = true;
    ScopedDirectDrawConfig scoped(config);
    // The pointer starts as a non-null dummy so that the null check below proves the failing call
    // cleared it, not that it was never written.
    DirectDraw* dd = reinterpret_cast<DirectDraw*>(1);
    EXPECT_EQ(CreateDirectDrawEx(&dd), DDERR_NODIRECTDRAWHW);
    EXPECT_EQ(dd, nullptr);
    EXPECT_EQ(CreateDirectDraw(&dd), DDERR_NODIRECTDRAWHW);
}

TEST_F(DisplayTest, BothGenerationsAreOneObject)
{
    void* first = nullptr;
    ASSERT_EQ(dd->QueryInterface(DDInterfaceId::DirectDraw, &first), DD_OK);
    EXPECT_EQ(first, dd.get());
    // QueryInterface added a reference to the same object. Giving it back must leave 1, the one
    // the fixture's `dd` still holds.
    EXPECT_EQ(static_cast<DirectDraw*>(first)->Release(), 1u);
}

// ---- cooperative level and display modes ----

TEST_F(DisplayTest, ExclusiveModeMakesTheHostFullScreenAndNormalModeUndoesIt)
{
    ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kNormal), DD_OK);
    EXPECT_FALSE(host.IsFullScreen());
    ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen), DD_OK);
    EXPECT_TRUE(host.IsFullScreen());
    EXPECT_TRUE(dd->IsExclusive());
    ASSERT_EQ(dd->SetDisplayMode(800, 600, 16), DD_OK);
    ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kNormal), DD_OK);
    EXPECT_FALSE(host.IsFullScreen());
    // Going back to the normal level also drops the 800x600 16-bit mode, so the reported format is
    // the desktop's 32-bit one again without a call to RestoreDisplayMode.
    EXPECT_FALSE(dd->HasDisplayMode());
    EXPECT_EQ(dd->DisplayFormat(), FrameFormat::X8R8G8B8);
    // Exclusive without full screen is a bad combination of flags, reported differently from an
    // exclusive request that is refused.
    EXPECT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive), DDERR_INVALIDPARAMS);
}

TEST_F(DisplayTest, RefusedExclusiveModeLeavesTheWindowAlone)
{
    DirectDrawConfig config;
    config.refuseExclusive = true;
    ScopedDirectDrawConfig scoped(config);
    EXPECT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen),
              DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_FALSE(host.IsFullScreen());
    // The switch count catches what the check above cannot: a window that went full screen and was
    // then put back. The refusal has to come before the host is touched.
    EXPECT_EQ(host.FullScreenSwitches(), 0);
    EXPECT_EQ(dd->SetCooperativeLevel(&host, ddscl::kNormal), DD_OK);
}

// Here the refusal comes from the host, not from the configuration, so the display object has to
// notice that the window did not become full screen and give up the exclusive level itself.
class RefusingDesktopTest : public DisplayFixture {
protected:
    RefusingDesktopTest() : DisplayFixture(Settings()) {}
    // Static because it runs while the base class is still waiting to be constructed, when no
    // member function of this object may be called yet.
    static HeadlessHostSettings Settings()
    {
        HeadlessHostSettings s;
        s.refuseFullScreen = true;
        return s;
    }
};

TEST_F(RefusingDesktopTest, AWindowTheDesktopKeepsAWindowRefusesExclusiveMode)
{
    EXPECT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen),
              DDERR_EXCLUSIVEMODEALREADYSET);
    EXPECT_FALSE(dd->IsExclusive());
    EXPECT_FALSE(host.IsFullScreen());
    // Still windowed: a flipping chain is refused, the windowed primary is made.
    platform::DDSurfaceDesc chain;
    // The flags say which fields of the description count; without kBackBufferCount the number set
    // below would not be part of the request.
    chain.flags = ddsd::kCaps | ddsd::kBackBufferCount;
    chain.caps = ddcaps::kPrimarySurface | ddcaps::kFlip | ddcaps::kComplex;
    chain.backBufferCount = 1;
    platform::DDSurface* refused = nullptr;
    EXPECT_EQ(dd->CreateSurface(chain, &refused), DDERR_NOEXCLUSIVEMODE);
    EXPECT_EQ(dd->SetCooperativeLevel(&host, ddscl::kNormal), DD_OK);
    EXPECT_TRUE(MakePrimary());
}

TEST_F(DisplayTest, TheDisplayModeGivesTheFullScreenPrimaryItsSizeAndFormat)
{
    struct Case {
        uint32_t bpp;
        bool is555;
        FrameFormat want;
    } cases[] = {
        {32, false, FrameFormat::X8R8G8B8},
        {16, false, FrameFormat::R5G6B5},
        {16, true, FrameFormat::X1R5G5B5},
    };
    for (const Case& c : cases) {
        DirectDrawConfig config;
        // A 16-bit mode can mean either 5-6-5 or 5-5-5 pixels. This switch picks one, which is why
        // 16 appears twice in the table.
        config.sixteenBitIs555 = c.is555;
        ScopedDirectDrawConfig scoped(config);
        ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen), DD_OK);
        ASSERT_EQ(dd->SetDisplayMode(1280, 800, c.bpp), DD_OK);
        SurfacePtr primary = MakePrimary(ddcaps::kFlip | ddcaps::kComplex);
        ASSERT_TRUE(primary);
        EXPECT_EQ(primary->Width(), 1280);
        EXPECT_EQ(primary->Height(), 800);
        EXPECT_EQ(primary->Format(), c.want);
        // Surfaces made without a format follow the screen.
        EXPECT_EQ(Make(OffscreenDesc(8, 8))->Format(), c.want);
        // Released by hand so that the primary is gone before the mode and the exclusive level are
        // taken down. Left to the end of the block, it would outlive both calls. The next round
        // also needs it gone, since a second primary is refused.
        primary.reset();
        ASSERT_EQ(dd->RestoreDisplayMode(), DD_OK);
        ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kNormal), DD_OK);
    }
}

TEST_F(DisplayTest, UnusableOrRefusedDisplayModesFail)
{
    // 24 bits is refused as a full-screen mode, although a 24-bit desktop is accepted for a
    // windowed primary in the test further down.
    for (uint32_t bpp : {8u, 24u, 0u})
        EXPECT_EQ(dd->SetDisplayMode(1024, 768, bpp), DDERR_INVALIDMODE) << bpp;
    EXPECT_EQ(dd->SetDisplayMode(0, 768, 32), DDERR_INVALIDMODE);
    DirectDrawConfig config;
    config.refuseDisplayMode = true;
    ScopedDirectDrawConfig scoped(config);
    // A plausible mode that the configuration turns down gets its own code, DDERR_UNSUPPORTEDMODE,
    // while the unusable ones above get DDERR_INVALIDMODE.
    EXPECT_EQ(dd->SetDisplayMode(1024, 768, 32), DDERR_UNSUPPORTEDMODE);
    EXPECT_FALSE(dd->HasDisplayMode());
    // Restoring with no mode set is not an error, so callers can clean up without tracking whether
    // SetDisplayMode succeeded.
    EXPECT_EQ(dd->RestoreDisplayMode(), DD_OK);
    EXPECT_EQ(dd->FlipToGDISurface(), DD_OK);
}

class SmallWindowTest : public DisplayFixture {
protected:
    SmallWindowTest() : DisplayFixture(Settings()) {}
    static HeadlessHostSettings Settings()
    {
        HeadlessHostSettings s;
        s.clientWidth = 200;
        s.clientHeight = 150;
        return s;
    }
};

TEST_F(SmallWindowTest, TheWindowedPrimaryIsTheClientAreaInTheDesktopFormat)
{
    struct Case {
        int bits;
        bool is555;
        FrameFormat want;
    } cases[] = {
        {32, false, FrameFormat::X8R8G8B8},
        {16, false, FrameFormat::R5G6B5},
        {16, true, FrameFormat::X1R5G5B5},
        {24, false, FrameFormat::R8G8B8},
    };
    for (const Case& c : cases) {
        DirectDrawConfig config;
        config.desktopBits = c.bits;
        config.sixteenBitIs555 = c.is555;
        ScopedDirectDrawConfig scoped(config);
        // Declared after `scoped`, so it is destroyed first: each primary goes away while its own
        // desktop depth is still in force, and before the next round asks for a new one.
        SurfacePtr primary = MakePrimary();
        ASSERT_TRUE(primary);
        EXPECT_EQ(primary->Width(), 200);
        EXPECT_EQ(primary->Height(), 150);
        EXPECT_EQ(primary->Format(), c.want);
        DDSurfaceDesc d;
        ASSERT_EQ(primary->GetSurfaceDesc(&d), DD_OK);
        EXPECT_EQ(int(d.pixelFormat.bitCount), c.bits);
    }
}

TEST_F(DisplayTest, OnePrimaryAtATimeAndAFlippingChainNeedsExclusiveMode)
{
    SurfacePtr primary = MakePrimary();
    DDSurfaceDesc desc;
    desc.flags = ddsd::kCaps;
    desc.caps = ddcaps::kPrimarySurface;
    DDSurface* second = nullptr;
    EXPECT_EQ(dd->CreateSurface(desc, &second), DDERR_PRIMARYSURFACEALREADYEXISTS);
    // With the old primary released, the next refusal can be due only to the missing exclusive
    // level and not to a primary that already exists.
    primary.reset();

    desc.flags |= ddsd::kBackBufferCount;
    desc.backBufferCount = 1;
    desc.caps |= ddcaps::kFlip | ddcaps::kComplex;
    EXPECT_EQ(dd->CreateSurface(desc, &second), DDERR_NOEXCLUSIVEMODE);
    // The back buffer count stays in the description, yet creation now succeeds. It is the flip
    // and complex caps that call for exclusive mode, not the count.
    desc.caps = ddcaps::kPrimarySurface;
    ASSERT_EQ(dd->CreateSurface(desc, &second), DD_OK);
    second->Release();

    // An offscreen surface has no window or mode to take its size from, so leaving out width and
    // height is an error, unlike for a primary.
    DDSurfaceDesc noSize;
    noSize.flags = ddsd::kCaps;
    noSize.caps = ddcaps::kOffscreenPlain;
    EXPECT_EQ(dd->CreateSurface(noSize, &second), DDERR_INVALIDPARAMS);
    // 100000 x 100000 is 10,000,000,000 pixels, more than 32 bits can hold. The size must be
    // refused before a wrapped product could pass for a small one.
    DDSurfaceDesc huge = OffscreenDesc(100000, 100000);
    EXPECT_EQ(dd->CreateSurface(huge, &second), DDERR_TOOBIGSIZE);
}

TEST_F(DisplayTest, DeviceSurfacesAreAcceptedAsMemorySurfacesForNow)
{
    SurfacePtr draw = Make(OffscreenDesc(32, 16, ddcaps::kOffscreenPlain | ddcaps::kDevice3D | ddcaps::kVideoMemory));
    ASSERT_TRUE(draw);
    DDSurfaceDesc d;
    ASSERT_EQ(draw->Lock(&d, ddlock::kWait | ddlock::kReadOnly), DD_OK);
    EXPECT_EQ(draw->Unlock(), DD_OK);
}

// ---- video memory ----

TEST_F(DisplayTest, VideoMemorySurfacesCountAgainstTheTotal)
{
    uint32_t total = 0;
    uint32_t free = 0;
    ASSERT_EQ(dd->GetAvailableVidMem(ddcaps::kVideoMemory, &total, &free), DD_OK);
    EXPECT_EQ(total, 256u << 20);
    EXPECT_EQ(free, total);
    {
        SurfacePtr system = Make(OffscreenDesc(100, 100));
        SurfacePtr video = Make(OffscreenDesc(100, 50, ddcaps::kVideoMemory));
        ASSERT_EQ(dd->GetAvailableVidMem(ddcaps::kVideoMemory, &total, &free), DD_OK);
        // Only the video surface is charged, at pitch times height. The pitch is read from the
        // surface because rows may be padded beyond 100 pixels. The system memory surface leaves
        // the figure unchanged.
        EXPECT_EQ(free, total - uint32_t(video->Pitch()) * 50u);
    }
    ASSERT_EQ(dd->GetAvailableVidMem(ddcaps::kVideoMemory, &total, &free), DD_OK);
    EXPECT_EQ(free, total);
}

TEST_F(DisplayTest, ExhaustedVideoMemoryRefusesSurfacesButNotSystemMemory)
{
    DirectDrawConfig config;
    config.videoMemoryTotal = 1 << 20;
    ScopedDirectDrawConfig scoped(config);
    SurfacePtr first = Make(OffscreenDesc(256, 512, ddcaps::kVideoMemory)); // 512 KB
    DDSurface* out = nullptr;
    // 256 x 600 at 4 bytes is 614,400 bytes. That would fit in an empty 1 MB, but the first
    // surface has left 524,288, so the check has to use what is free and not the total.
    EXPECT_EQ(dd->CreateSurface(OffscreenDesc(256, 600, ddcaps::kVideoMemory), &out), DDERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(out, nullptr);
    SurfacePtr system = Make(OffscreenDesc(256, 600));
    EXPECT_TRUE(system);
    uint32_t total = 0;
    uint32_t free = 0;
    ASSERT_EQ(dd->GetAvailableVidMem(ddcaps::kVideoMemory, &total, &free), DD_OK);
    EXPECT_EQ(total, 1u << 20);
    EXPECT_EQ(free, 512u << 10);
}

TEST_F(DisplayTest, AFailingVideoMemoryQueryIsAnError)
{
    DirectDrawConfig config;
    config.failVideoMemoryQuery = true;
    ScopedDirectDrawConfig scoped(config);
    uint32_t total = 0;
    uint32_t free = 0;
    EXPECT_LT(dd->GetAvailableVidMem(ddcaps::kVideoMemory, &total, &free), 0);
}

// ---- other injected failures ----

TEST_F(DisplayTest, SurfaceCreationFailsAfterTheAllowedNumber)
{
    DirectDrawConfig config;
    // Two creations succeed and the later ones fail. The second failing call below shows that the
    // allowance does not start again after a failure.
    config.surfaceCreationsBeforeFailure = 2;
    ScopedDirectDrawConfig scoped(config);
    SurfacePtr a = Make(OffscreenDesc(4, 4));
    SurfacePtr b = Make(OffscreenDesc(4, 4));
    DDSurface* out = nullptr;
    EXPECT_EQ(dd->CreateSurface(OffscreenDesc(4, 4), &out), DDERR_OUTOFMEMORY);
    EXPECT_EQ(dd->CreateSurface(OffscreenDesc(4, 4), &out), DDERR_OUTOFMEMORY);
    EXPECT_EQ(out, nullptr);
}

TEST_F(DisplayTest, ClipperCreationCanBeMadeToFail)
{
    DDClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper), DD_OK);
    EXPECT_EQ(clipper->Release(), 0u);
    DirectDrawConfig config;
    config.failClipper = true;
    ScopedDirectDrawConfig scoped(config);
    // `clipper` still holds the address of the released object, so the null check that follows
    // shows that a failed call overwrites it. Any negative result counts as failure here; the
    // exact code is left open.
    EXPECT_LT(dd->CreateClipper(0, &clipper), 0);
    EXPECT_EQ(clipper, nullptr);
}

// ---- refresh ----

TEST_F(DisplayTest, MonitorFrequencyComesFromTheHostOrTheConfiguration)
{
    // Starts at a value that is not expected, so a call that succeeds without writing the result
    // is noticed.
    uint32_t hz = 1;
    ASSERT_EQ(dd->GetMonitorFrequency(&hz), DD_OK);
    EXPECT_EQ(hz, 60u);
    EXPECT_EQ(DirectDrawPacingRate(), 60);
    struct Case {
        int configured;
        int pacing;
    } cases[] = {{0, 60}, {59, 60}, {75, 75}, {120, 100}};
    for (const Case& c : cases) {
        DirectDrawConfig config;
        config.refreshRate = c.configured;
        ScopedDirectDrawConfig scoped(config);
        ASSERT_EQ(dd->GetMonitorFrequency(&hz), DD_OK);
        EXPECT_EQ(hz, uint32_t(c.configured));
        EXPECT_EQ(DirectDrawPacingRate(), c.pacing);
    }
    DirectDrawConfig failing;
    failing.failMonitorFrequency = true;
    ScopedDirectDrawConfig scoped(failing);
    EXPECT_LT(dd->GetMonitorFrequency(&hz), 0);
    // Pacing does not depend on the query succeeding; it falls back to 60.
    EXPECT_EQ(DirectDrawPacingRate(), 60);
}

TEST_F(DisplayTest, TheBeamPositionIsUnsupported)
{
    uint32_t line = 0;
    EXPECT_EQ(dd->GetScanLine(&line), DDERR_UNSUPPORTED);
}

TEST_F(DisplayTest, WaitForVerticalBlankSleepsToTheNextRefreshOnTheClock)
{
    VirtualClock clock;
    ASSERT_EQ(dd->WaitForVerticalBlank(kWaitVBlankBlockBegin), DD_OK);
    // Refreshes lie on a fixed grid of n * 1000 / 60 ms, rounded up: 16.7 gives 17, 33.3 gives 34,
    // and the third is exactly 50.
    EXPECT_EQ(TickCountMs(), 17u);
    ASSERT_EQ(dd->WaitForVerticalBlank(kWaitVBlankBlockBegin), DD_OK);
    EXPECT_EQ(TickCountMs(), 34u);
    // Moves the clock to 39, between two refreshes. The wait must end at 50, the next grid point;
    // sleeping a whole period from the call would end at 56.
    clock.AdvanceMs(5);
    ASSERT_EQ(dd->WaitForVerticalBlank(kWaitVBlankBlockBegin), DD_OK);
    EXPECT_EQ(TickCountMs(), 50u);
}

class WaitingHostTest : public DisplayFixture {
protected:
    WaitingHostTest() : DisplayFixture(Settings()) {}
    static HeadlessHostSettings Settings()
    {
        HeadlessHostSettings s;
        s.presentWaitsForRefresh = true;
        s.refreshRate = 75;
        return s;
    }
};

TEST_F(WaitingHostTest, AFrameWaitsForOneRefreshOnly)
{
    VirtualClock clock;
    // The host's present waits, so the explicit wait does not.
    ASSERT_EQ(dd->WaitForVerticalBlank(kWaitVBlankBlockBegin), DD_OK);
    EXPECT_EQ(TickCountMs(), 0u);
    ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(32, 32, 32), DD_OK);
    SurfacePtr front = MakePrimary(ddcaps::kFlip | ddcaps::kComplex);
    ASSERT_EQ(front->Flip(nullptr, kFlipWait), DD_OK);
    EXPECT_EQ(TickCountMs(), 14u); // ceil(1000 / 75)
    ASSERT_EQ(front->Flip(nullptr, kFlipWait), DD_OK);
    // The second refresh is ceil(2000 / 75) = 27, not 14 + 14 = 28: rounding is applied to each
    // grid point and does not add up from frame to frame.
    EXPECT_EQ(TickCountMs(), 27u);
}

TEST_F(DisplayTest, AFlipPacesAtTheReportedRateWhenTheHostDoesNotWait)
{
    VirtualClock clock;
    DirectDrawConfig config;
    config.refreshRate = 100;
    ScopedDirectDrawConfig scoped(config);
    ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(32, 32, 32), DD_OK);
    SurfacePtr front = MakePrimary(ddcaps::kFlip | ddcaps::kComplex);
    // At 100 Hz a refresh comes every 10 ms. This host's present returns at once, so Flip has to
    // do the waiting, and exactly one period per flip shows that it does not wait twice.
    for (int i = 1; i <= 3; ++i) {
        ASSERT_EQ(front->Flip(nullptr, kFlipWait), DD_OK);
        EXPECT_EQ(TickCountMs(), uint32_t(10 * i));
    }
}

// ---- adapter identity ----

TEST_F(DisplayTest, DeviceIdentifierNamesTheRendererAndTheSdlLibrary)
{
    DDDeviceIdentifier id;
    ASSERT_EQ(dd->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_EQ(id.description, "SDL software (dummy)");
    std::filesystem::path driver(id.driver);
    EXPECT_TRUE(driver.is_absolute()) << id.driver;
    // The path must name a file that exists, so the test needs SDL2 to be present as a library
    // file on the machine that runs it.
    EXPECT_TRUE(std::filesystem::is_regular_file(driver)) << id.driver;
    EXPECT_NE(driver.filename().string().find("SDL2"), std::string::npos) << id.driver;

    DDDeviceIdentifier same;
    ASSERT_EQ(dd->GetDeviceIdentifier(&same, 0), DD_OK);
    EXPECT_EQ(same.deviceGuid, id.deviceGuid);
    EXPECT_NE(id.deviceGuid, (std::array<uint8_t, 16>{}));

    HeadlessHostSettings other;
    other.adapter = {"opengl", "x11"};
    HeadlessHost otherHost(other);
    // `dd` was set up under the first host, yet the next query describes this one. The identity is
    // read from the current host at the time of the call, not kept from creation.
    ScopedCurrentHost scope2(&otherHost);
    DDDeviceIdentifier changed;
    ASSERT_EQ(dd->GetDeviceIdentifier(&changed, 0), DD_OK);
    EXPECT_EQ(changed.description, "SDL opengl (x11)");
    EXPECT_NE(changed.deviceGuid, id.deviceGuid);
}

TEST_F(DisplayTest, AnOldUnlistedAdapterCanBeConfigured)
{
    DirectDrawConfig config;
    // Configured strings replace the host's description and the library path as they are, without
    // the "SDL ..." form around them.
    config.adapterDescription = "Generic VGA";
    config.driverFile = "/tmp/old-driver.sys";
    ScopedDirectDrawConfig scoped(config);
    DDDeviceIdentifier id;
    ASSERT_EQ(dd->GetDeviceIdentifier(&id, 0), DD_OK);
    EXPECT_EQ(id.description, "Generic VGA");
    EXPECT_EQ(id.driver, "/tmp/old-driver.sys");
}

// ---- presenting ----

class PresentTest : public DisplayFixture {
protected:
    PresentTest() : DisplayFixture(Settings()) {}
    static HeadlessHostSettings Settings()
    {
        HeadlessHostSettings s;
        s.clientWidth = 8;
        s.clientHeight = 4;
        return s;
    }
};

TEST_F(PresentTest, ACopyIntoThePrimaryOnTheMainThreadPresentsIt)
{
    DirectDrawConfig config;
    config.desktopBits = 16;
    ScopedDirectDrawConfig scoped(config);
    SurfacePtr primary = MakePrimary();
    SurfacePtr draw = Make(OffscreenDesc(8, 4));
    // Raw 5-6-5 pixels: 0xF800 is full red for columns 0 to 3, 0x001F full blue for 4 to 7. The
    // captured frame is read as 8-bit ARGB, so they come back as 0xFFFF0000 and 0xFF0000FF.
    FillPixels(*draw, [](int x, int) { return x < 4 ? 0xF800u : 0x001Fu; });
    EXPECT_EQ(host.PresentCount(), 0u);
    ASSERT_EQ(primary->Blt(nullptr, draw.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    ASSERT_EQ(host.PresentCount(), 1u);
    HeadlessFrame frame = host.LastFrame();
    EXPECT_EQ(frame.width, 8);
    EXPECT_EQ(frame.sourceFormat, FrameFormat::R5G6B5);
    EXPECT_EQ(frame.At(0, 0), 0xFFFF0000u);
    EXPECT_EQ(frame.At(7, 3), 0xFF0000FFu);

    // Writing through a lock or into other surfaces shows nothing.
    FillPixels(*primary, [](int, int) { return 0u; });
    ASSERT_EQ(draw->Blt(nullptr, primary.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    EXPECT_EQ(host.PresentCount(), 1u);
}

TEST_F(PresentTest, ACopyFromAnotherThreadAsksTheMainThreadToPresent)
{
    SurfacePtr primary = MakePrimary();
    SurfacePtr area = Make(OffscreenDesc(2, 2));
    FillPixels(*area, [](int, int) { return 0x00FF00u; });
    // Right and bottom are exclusive: the rectangle covers columns 3 to 4 and rows 1 to 2, the
    // same 2x2 size as `area`. Pixel (4, 2), checked below, is its last one.
    DDRect at{3, 1, 5, 3};
    // The thread stores its results and the test checks them after the join, since an ASSERT
    // inside the lambda would leave only the lambda. Starting at -1 keeps a call that never ran
    // from looking like DD_OK.
    int32_t results[2] = {-1, -1};
    std::thread cursor([&] {
        results[0] = primary->Blt(&at, area.get(), nullptr, ddblt::kWait, nullptr);
        results[1] = primary->Blt(&at, area.get(), nullptr, ddblt::kWait, nullptr);
    });
    cursor.join();
    EXPECT_EQ(results[0], DD_OK);
    EXPECT_EQ(results[1], DD_OK);
    EXPECT_EQ(host.PresentCount(), 0u);
    EXPECT_TRUE(host.HasPresentRequests());
    host.ServicePresentRequests();
    ASSERT_EQ(host.PresentCount(), 1u); // two requests, one present
    EXPECT_EQ(host.LastFrame().At(4, 2), 0xFF00FF00u);
    // Servicing uses up the request, so a second round with nothing new to show presents nothing.
    host.ServicePresentRequests();
    EXPECT_EQ(host.PresentCount(), 1u);
}

TEST_F(PresentTest, ARequestForAReleasedPrimaryIsDropped)
{
    SurfacePtr primary = MakePrimary();
    DDBltFx fx;
    std::thread cursor([&] { primary->Blt(nullptr, nullptr, nullptr, ddblt::kColorFill, &fx); });
    cursor.join();
    // The request is still waiting when its surface goes away. Servicing it must neither reach the
    // released primary nor present a frame.
    primary.reset();
    host.ServicePresentRequests();
    EXPECT_EQ(host.PresentCount(), 0u);
}

TEST_F(PresentTest, AnInjectedLostPresentLosesTheScreenUntilItIsMadeAgain)
{
    DirectDrawConfig config;
    config.lostPresents = 1;
    ScopedDirectDrawConfig scoped(config);
    SurfacePtr primary = MakePrimary();
    SurfacePtr draw = Make(OffscreenDesc(8, 4));
    EXPECT_EQ(primary->Blt(nullptr, draw.get(), nullptr, ddblt::kWait, nullptr), DDERR_SURFACELOST);
    EXPECT_TRUE(primary->IsLost());
    // The single injected failure is used up by now. This blit fails because the primary itself
    // stays marked as lost, whether it is written, locked or, as below, read from.
    EXPECT_EQ(primary->Blt(nullptr, draw.get(), nullptr, ddblt::kWait, nullptr), DDERR_SURFACELOST);
    DDSurfaceDesc d;
    EXPECT_EQ(primary->Lock(&d, ddlock::kWait), DDERR_SURFACELOST);
    EXPECT_EQ(draw->Blt(nullptr, primary.get(), nullptr, ddblt::kWait, nullptr), DDERR_SURFACELOST);
    EXPECT_FALSE(draw->IsLost());
    // Must come before the new primary is made, since a lost one still counts as the existing
    // primary.
    primary.reset();
    SurfacePtr again = MakePrimary();
    EXPECT_EQ(again->Blt(nullptr, draw.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    EXPECT_EQ(host.PresentCount(), 1u);
}

TEST_F(PresentTest, AFailedHostPresentLosesTheFlippingChain)
{
    VirtualClock clock;
    ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen), DD_OK);
    ASSERT_EQ(dd->SetDisplayMode(16, 8, 16), DD_OK);
    SurfacePtr front = MakePrimary(ddcaps::kFlip | ddcaps::kComplex);
    DDSurface* raw = nullptr;
    ASSERT_EQ(front->GetAttachedSurface(ddcaps::kBackBuffer, &raw), DD_OK);
    // GetAttachedSurface hands over a reference, which this pointer now owns and releases at the
    // end of the test.
    SurfacePtr back(raw);
    ASSERT_EQ(front->Flip(nullptr, kFlipWait), DD_OK);
    host.FailNextPresents(1);
    EXPECT_EQ(front->Flip(nullptr, kFlipWait), DDERR_SURFACELOST);
    EXPECT_TRUE(back->IsLost());
    // The host would accept this present, as just one failure was requested. The chain stays lost
    // all the same, and the count of 1 below is the first flip alone.
    EXPECT_EQ(front->Flip(nullptr, kFlipWait), DDERR_SURFACELOST);
    EXPECT_EQ(host.PresentCount(), 1u);
}

} // namespace
