// DDInterface set-up: result codes and their names, the failed-call texts,
// the widescreen and presentation rules, refresh rates, pixel format and
// saturation tables, and the one-time 3D test.
#include "DisplayTestSupport.h"

#include "platform/display/DXResults.h"
#include "platform/system/Modules.h"

#include <functional>

using namespace Korvo;
using namespace displaytest;

namespace {

// Checks what Init decides and reports by running it against simulated hosts. A test usually
// shapes a DirectDrawConfig, passes it to Configure, sets flags on the application or display,
// calls Init and then reads the public fields. Application settings and counters last through
// MakeDisplay, while mIs3D and the error text belong to the display, so tests that loop over cases
// either reset or replace what must not carry over. Separate fixtures swap the ddraw module or
// give a wider desktop.
Ratio MakeRatio(int a, int b)
{
    Ratio r;
    r.Set(a, b);
    return r;
}

class DDInterfaceInit : public DisplayFixture {};

// One row of the failure table: configure alters a default configuration, windowed and preset3D
// choose the road, and result and errorText are what Init must leave behind. Success is a row too,
// with result 0 and an empty text.
struct FailureCase {
    const char* name;
    std::function<void(platform::DirectDrawConfig&)> configure;
    bool windowed;
    bool preset3D;
    int result;
    const char* errorText; // null: only the start "3D init error: " is checked
};

TEST_F(DDInterfaceInit, EachInjectedFailureGivesItsResultCodeAndCallText)
{
    // surfaceCreationsBeforeFailure counts the creations that still succeed, so the rows also pin
    // the order in which surfaces are made. In a window 0 fails the primary, 1 the draw surface, 2
    // the old cursor area and 3 the new one. Changing that order in Init means changing these
    // rows.
    const FailureCase cases[] = {
        {"windowed", [](auto&) {}, true, false, 0, ""},
        {"full screen", [](auto&) {}, false, false, 0, ""},
        {"creation", [](auto& c) { c.failCreate = true; }, true, false, 2, "DirectDrawCreateEx: DDERR_NODIRECTDRAWHW"},
        {"primary", [](auto& c) { c.surfaceCreationsBeforeFailure = 0; }, true, false, 3,
         "CreateSurface Windowed Primary: E_OUTOFMEMORY"},
        {"draw surface", [](auto& c) { c.surfaceCreationsBeforeFailure = 1; }, true, false, 3,
         "CreateSurface Windowed DrawSurface: E_OUTOFMEMORY"},
        {"old cursor area", [](auto& c) { c.surfaceCreationsBeforeFailure = 2; }, true, false, 3,
         "CreateSurface OldCursorArea: E_OUTOFMEMORY"},
        {"new cursor area", [](auto& c) { c.surfaceCreationsBeforeFailure = 3; }, true, false, 3,
         "CreateSurface NewCursorArea: E_OUTOFMEMORY"},
        {"full-screen primary", [](auto& c) { c.surfaceCreationsBeforeFailure = 0; }, false, false, 3,
         "CreateSurface FullScreen Primary: E_OUTOFMEMORY"},
        {"full-screen draw surface", [](auto& c) { c.surfaceCreationsBeforeFailure = 1; }, false, false, 3,
         "CreateSurface FullScreen DrawSurface: E_OUTOFMEMORY"},
        {"3D draw surface out of video memory", [](auto& c) { c.videoMemoryTotal = 0; }, true, true, 3,
         "CreateSurface Windowed DrawSurface: DDERR_OUTOFVIDEOMEMORY"},
        {"clipper", [](auto& c) { c.failClipper = true; }, true, false, 1, "CreateClipper Windowed: E_OUTOFMEMORY"},
        {"full-screen clipper", [](auto& c) { c.failClipper = true; }, false, false, 1,
         "CreateClipper FullScreen: E_OUTOFMEMORY"},
        {"exclusive mode", [](auto& c) { c.refuseExclusive = true; }, false, false, 4,
         "SetCooperativeLevel FullScreen: DDERR_EXCLUSIVEMODEALREADYSET"},
        {"display mode", [](auto& c) { c.refuseDisplayMode = true; }, false, false, 5,
         "SetDisplayMode FullScreen: DDERR_UNSUPPORTEDMODE"},
        {"24-bit desktop", [](auto& c) { c.desktopBits = 24; }, true, false, 6,
         "CreateSurface Windowed Primary: DDERR_INVALIDPIXELFORMAT"},
        {"3D", [](auto&) {}, true, true, 0, ""},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::DirectDrawConfig config;
        c.configure(config);
        Configure(config);
        // A new display for each row keeps the error text and state of the last failure out of
        // this one. mIs3D is set afterwards because it belongs to the new display.
        MakeDisplay();
        mDisplay->mIs3D = c.preset3D;
        EXPECT_EQ(Init(c.windowed), c.result);
        EXPECT_EQ(mDisplay->mInitialized, c.result == 0);
        if (c.errorText != nullptr)
            EXPECT_EQ(mDisplay->mErrorText, c.errorText);
        else
            EXPECT_EQ(mDisplay->mErrorText.rfind("3D init error: ", 0), 0u) << mDisplay->mErrorText;
        // After a failed start Redraw must refuse and leave the host's present count as it was.
        if (c.result != 0) {
            const size_t presents = mHost.PresentCount();
            EXPECT_FALSE(mDisplay->Redraw());
            EXPECT_EQ(mHost.PresentCount(), presents);
        }
    }
}

TEST_F(DDInterfaceInit, AFailedInitIsCleanedUpByTheNextOne)
{
    platform::DirectDrawConfig config;
    // The primary and the draw surface succeed and the old cursor area fails, so Init stops with
    // surfaces already made.
    config.surfaceCreationsBeforeFailure = 2;
    Configure(config);
    ASSERT_EQ(Init(), 3);
    // The failed Init leaves its primary surface in place; the next Init has to cope with it
    // before it builds a new set.
    EXPECT_NE(mDisplay->mPrimarySurface, nullptr);
    Configure({});
    EXPECT_EQ(Init(), 0);
    EXPECT_TRUE(mDisplay->Redraw());
}

// Runs the display against a replaced or removed ddraw module. Each start uses a new application,
// because the module is to be looked up as it stands at that moment.
class DDInterfaceModule : public DisplayFixture {
protected:
    ~DDInterfaceModule() override
    {
        // mApp2 is a member of this class and is destroyed before the base fixture's mDisplay. The
        // display points to that application, so it has to go first, here.
        mDisplay.reset();
        mApp.mDDInterface = nullptr;
        // Registered modules outlive the fixture, so without this the later tests would start with
        // a replaced or missing ddraw.dll.
        platform::RestoreBuiltInModules();
    }
    // A display of a new application that loads the module as it is now.
    int InitWithNewApp()
    {
        // The old display goes before the assignment below destroys the application it points to.
        mDisplay.reset();
        mApp2 = std::make_unique<TestApp>();
        mApp2->mWidth = 320;
        mApp2->mHeight = 240;
        mDisplay = std::make_unique<DDInterface>(mApp2.get());
        mApp2->mDDInterface = mDisplay.get();
        return mDisplay->Init(this, true);
    }
    std::unique_ptr<TestApp> mApp2;
};

// Stands in for the module's DirectDrawCreate: no object and an error code, which must come out as
// result 2 with the call's name in the text.
int32_t FailingCreate(platform::DirectDraw** out)
{
    *out = nullptr;
    return platform::DDERR_NODIRECTDRAWHW;
}

// Forwards to the platform's own creation, so a start through the older entry can succeed with a
// real object.
int32_t WorkingCreate(platform::DirectDraw** out)
{
    return platform::CreateDirectDraw(out);
}

TEST_F(DDInterfaceModule, WithoutTheVersion7EntryTheFirstGenerationIsCreatedAndChecked)
{
    // The module exports DirectDrawCreate alone, so the lookup of DirectDrawCreateEx finds nothing
    // and the older entry is used. The error text names the entry that was called.
    platform::RegisterModule("ddraw.dll", {platform::MakeModuleExport("DirectDrawCreate", &FailingCreate)});
    EXPECT_EQ(InitWithNewApp(), 2);
    EXPECT_EQ(mDisplay->mErrorText, "DirectDrawCreate: DDERR_NODIRECTDRAWHW");

    platform::RegisterModule("ddraw.dll", {platform::MakeModuleExport("DirectDrawCreate", &WorkingCreate)});
    EXPECT_EQ(InitWithNewApp(), 0);
    // mDD7 stays null on this road even though Init succeeds, so code that uses it has to check it
    // first.
    EXPECT_EQ(mDisplay->mDD7, nullptr);
    EXPECT_TRUE(mDisplay->Redraw());
}

TEST_F(DDInterfaceModule, WithoutTheModuleInitFailsInsteadOfCallingNothing)
{
    // With no module there is no entry to call, yet Init still reports result 2 and a text in the
    // same form as a failed call.
    platform::RemoveModule("ddraw.dll");
    EXPECT_EQ(InitWithNewApp(), 2);
    EXPECT_EQ(mDisplay->mErrorText, "DirectDrawCreate: DDERR_NODIRECTDRAWSUPPORT");
}

TEST(DDInterfaceNames, ResultCodesHaveTheirNames)
{
    // Codes just outside the named range, above and below, fall back to RESULT_UNKNOWN.
    const std::pair<int, const char*> names[] = {
        {0, "RESULT_OK"},
        {1, "RESULT_FAIL"},
        {2, "RESULT_DD_CREATE_FAIL"},
        {3, "RESULT_SURFACE_FAIL"},
        {4, "RESULT_EXCLUSIVE_FAIL"},
        {5, "RESULT_DISPCHANGE_FAIL"},
        {6, "RESULT_INVALID_COLORDEPTH"},
        {7, "RESULT_UNKNOWN"},
        {-1, "RESULT_UNKNOWN"},
    };
    for (const auto& [code, name] : names)
        EXPECT_EQ(DDInterface::ResultToString(code), name) << code;
}

TEST(DDInterfaceNames, RatiosCompareByTruncatingDivision)
{
    // The values are 1.33 against 1.6, and further down 1.25 against 1.33. Plain integer quotients
    // would be 1 for all three, so the comparison has to bring in the other ratio before it
    // divides. Equal ratios are not less than each other.
    EXPECT_TRUE(MakeRatio(4, 3) < MakeRatio(16, 10));
    EXPECT_FALSE(MakeRatio(16, 10) < MakeRatio(4, 3));
    EXPECT_FALSE(MakeRatio(4, 3) < MakeRatio(4, 3));
    EXPECT_TRUE(MakeRatio(5, 4) < MakeRatio(4, 3));
    // A ratio without height is not divided by.
    EXPECT_TRUE(MakeRatio(4, 3) < MakeRatio(1280, 0));
    // A ratio with height 0 ranks above 4 : 3 from either side, so the order stays consistent.
    EXPECT_FALSE(MakeRatio(1280, 0) < MakeRatio(4, 3));
}

TEST_F(DDInterfaceInit, TheCheckedCallTextJoinsNameAndSymbol)
{
    // CheckDXError returns true for a failure, the reverse of a success flag, and a result of 0
    // leaves the text empty.
    EXPECT_FALSE(mDisplay->CheckDXError(0, "Anything"));
    EXPECT_EQ(mDisplay->mErrorText, "");
    EXPECT_TRUE(mDisplay->CheckDXError(platform::DDERR_SURFACELOST, "Redraw Windowed"));
    EXPECT_EQ(mDisplay->mErrorText, "Redraw Windowed: DDERR_SURFACELOST");
    // A code without a known symbol is written as its hexadecimal digits. The cast is needed
    // because the value does not fit a positive int32_t.
    EXPECT_TRUE(mDisplay->CheckDXError(int32_t(0x88760001u), "Odd"));
    EXPECT_EQ(mDisplay->mErrorText, "Odd: 88760001");
}

TEST_F(DDInterfaceInit, SizesOfAPlainWindow)
{
    ASSERT_EQ(Init(), 0);
    EXPECT_FALSE(mDisplay->mWidescreen);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, 320, 240));
    EXPECT_EQ(mApp.mScreenBounds, Rect(0, 0, 320, 240));
    // 320 : 240 is reduced by the common factor 80 to 4 : 3.
    EXPECT_EQ(mDisplay->mAspect.mNumerator, 4);
    EXPECT_EQ(mDisplay->mAspect.mDenominator, 3);
    EXPECT_EQ(mDisplay->mDrawSurface->Width(), 320);
    EXPECT_EQ(mDisplay->mBackSurface, nullptr);
    ASSERT_NE(mDisplay->GetScreenImage(), nullptr);
    // In a plain window there is no back surface, and the screen image draws straight on the draw
    // surface.
    EXPECT_EQ(mDisplay->GetScreenImage()->mSurface, mDisplay->mDrawSurface);
    EXPECT_EQ(mDisplay->GetScreenImage()->mWidth, 320);
}

// Gives a 1280 x 800 desktop, wider in shape than the 1024 x 768 logical screen. Logical has to be
// called before Init, which takes the size from the application.
class DDInterfaceWide : public DisplayFixture {
protected:
    DDInterfaceWide() : DisplayFixture(1280, 800) {}
    void Logical(int width, int height)
    {
        mApp.mWidth = width;
        mApp.mHeight = height;
    }
};

TEST_F(DDInterfaceWide, AWiderDesktopIn3DFullScreenCentresTheScaledBuffer)
{
    Logical(1024, 768);
    mDisplay->mIs3D = true;
    Init(false); // 7: there is no 3D layer, but the geometry is decided before
    EXPECT_TRUE(mDisplay->mWidescreen);
    EXPECT_EQ(mDisplay->mDisplayWidth, 1280);
    EXPECT_EQ(mDisplay->mDisplayHeight, 800);
    EXPECT_EQ(mDisplay->mPrimarySurface->Width(), 1280);
    EXPECT_EQ(mDisplay->mPrimarySurface->Height(), 800);
    // Scaling 768 rows to 800 makes the width 1024 * 800 / 768 = 1066 after truncation, and (1280
    // - 1066) / 2 = 107 is left on each side. The draw surface keeps the logical 1024, since the
    // scaling happens on presenting.
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(107, 0, 1066, 800));
    EXPECT_EQ(mDisplay->mDrawSurface->Width(), 1024);
}

TEST_F(DDInterfaceWide, StretchToFillKeepsTheLogicalModeWithTheDesktopsAspect)
{
    Logical(1024, 768);
    mApp.mStretchToFill = true;
    mDisplay->mIs3D = true;
    Init(false);
    EXPECT_TRUE(mDisplay->mWidescreen);
    EXPECT_EQ(mDisplay->mPrimarySurface->Width(), 1024);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, 1024, 768));
    // 1280 : 800 reduces to 8 : 5. The mode stays 1024 x 768 and the whole of it is filled, so the
    // aspect is the only trace of the desktop's shape.
    EXPECT_EQ(mDisplay->mAspect.mNumerator, 8);
    EXPECT_EQ(mDisplay->mAspect.mDenominator, 5);
}

TEST_F(DDInterfaceWide, In2DFullScreenTheModeIsTheLogicalScreen)
{
    Logical(1024, 768);
    ASSERT_EQ(Init(false), 0);
    // The same desktop and logical size as in the 3D tests, but without mIs3D the mode follows the
    // logical size and nothing needs centring.
    EXPECT_FALSE(mDisplay->mWidescreen);
    EXPECT_EQ(mDisplay->mPrimarySurface->Width(), 1024);
    EXPECT_EQ(mDisplay->mPrimarySurface->Height(), 768);
    EXPECT_NE(mDisplay->mBackSurface, nullptr);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, 1024, 768));
}

TEST_F(DDInterfaceWide, AWideAspectWindowShowsTheBufferCentredOrStretched)
{
    Logical(1024, 768);
    mApp.mWideAspect = true;
    mApp.mWideAspectRatio = MakeRatio(16, 10);
    ASSERT_EQ(Init(), 0);
    EXPECT_TRUE(mDisplay->mWidescreen);
    // 768 * 16 / 10 = 1228 after truncation, and the 1024 wide buffer is centred at (1228 - 1024)
    // / 2 = 102.
    EXPECT_EQ(mDisplay->mDisplayWidth, 1228);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(102, 0, 1024, 768));
    EXPECT_EQ(mDisplay->mDrawSurface->Width(), 1024);

    mApp.mStretchToFill = true;
    ASSERT_EQ(Init(), 0);
    // With stretching the buffer itself grows to 1228, so the display's mWidth no longer equals
    // the application's 1024 and the presentation rectangle starts at 0.
    EXPECT_EQ(mDisplay->mWidth, 1228);
    EXPECT_EQ(mDisplay->mDrawSurface->Width(), 1228);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, 1228, 768));

    // The default 4 : 3 is not wider than the buffer.
    mApp.mStretchToFill = false;
    // 768 * 4 / 3 is exactly 1024, so there is no extra width and the widescreen rule stays off.
    mApp.mWideAspectRatio = MakeRatio(4, 3);
    ASSERT_EQ(Init(), 0);
    EXPECT_FALSE(mDisplay->mWidescreen);
    EXPECT_EQ(mDisplay->mPresentationRect, Rect(0, 0, 1024, 768));
}

TEST_F(DDInterfaceInit, UnusableRefreshRatesFallBackAndAreClamped)
{
    // Rates from 60 to 100 are kept; 0, 59 and a failed query give 60, and 120 gives 100. Each
    // correction raises the fallback flag. The frame time is 1000 / rate truncated, so 75 Hz gives
    // 13 ms.
    struct Case {
        std::optional<int> rate;
        bool fail;
        int hz;
        int ms;
        bool fallback;
    } cases[] = {
        {60, false, 60, 16, false}, {75, false, 75, 13, false}, {100, false, 100, 10, false},
        {0, false, 60, 16, true},   {59, false, 60, 16, true},  {120, false, 100, 10, true},
        {{}, true, 60, 16, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate.value_or(-1));
        platform::DirectDrawConfig config;
        config.refreshRate = c.rate;
        config.failMonitorFrequency = c.fail;
        Configure(config);
        // The flag lives in the application, which all cases share, so one fallback would
        // otherwise show in the cases after it.
        mApp.mRefreshFallback = false;
        ASSERT_EQ(Init(), 0);
        EXPECT_EQ(mDisplay->mRefreshRate, c.hz);
        EXPECT_EQ(mDisplay->mMillisecondsPerFrame, c.ms);
        EXPECT_EQ(mApp.mRefreshFallback, c.fallback);
    }
}

TEST_F(DDInterfaceInit, PixelFormatAndSaturationTablesFollowTheScreen)
{
    // In the 16-bit 565 layout blue takes 5 bits and green 6, so red starts at 11; in 555 green
    // has 5 bits and red starts at 10.
    struct Case {
        int bits;
        bool is555;
        int redMax, greenMax, blueMax;
        int redShift, greenShift;
    } cases[] = {
        {32, false, 255, 255, 255, 16, 8},
        {16, false, 31, 63, 31, 11, 5},
        {16, true, 31, 31, 31, 10, 5},
    };
    for (const Case& c : cases) {
        // The green maximum differs in all three cases, while the bit depth would not tell the two
        // 16-bit ones apart.
        SCOPED_TRACE(c.greenMax);
        platform::DirectDrawConfig config;
        config.desktopBits = c.bits;
        config.sixteenBitIs555 = c.is555;
        Configure(config);
        ASSERT_EQ(Init(), 0);
        EXPECT_EQ(mDisplay->mBitsPerPixel, c.bits);
        EXPECT_EQ(mDisplay->mRedShift, c.redShift);
        EXPECT_EQ(mDisplay->mGreenShift, c.greenShift);
        EXPECT_TRUE(gDisplayRGBOrder);
        const std::pair<int*, int> tables[] = {
            {mDisplay->mRedAddTable, c.redMax}, {mDisplay->mGreenAddTable, c.greenMax}, {mDisplay->mBlueAddTable, c.blueMax}};
        for (const auto& [table, max] : tables) {
            ASSERT_NE(table, nullptr);
            // Two channel values of at most max add up to at most 2 * max, so the table is indexed
            // by the plain sum. With max 31, 20 + 25 = 45 reads 31. A shorter table would be read
            // past its end.
            for (int i = 0; i <= 2 * max; ++i)
                ASSERT_EQ(table[i], std::min(i, max)) << "entry " << i << " of max " << max;
        }
    }
}

TEST_F(DDInterfaceInit, TheCapabilityTestRunsOncePerDisplayAndAutomatic3DTakesThe3DRoad)
{
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(mApp.mHookCalls, 0); // neither flag: no test

    mApp.mTest3D = true;
    MakeDisplay();
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(mApp.mHookCalls, 1);
    EXPECT_FALSE(mDisplay->mIs3D);
    // A second Init on the same display leaves the count at 1, while the new display further down
    // raises it to 2. The counter sits in the application and runs on through both displays.
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(mApp.mHookCalls, 1);

    mApp.mTest3D = false;
    mApp.mAutoEnable3D = true;
    MakeDisplay();
    ASSERT_EQ(Init(), 0);
    EXPECT_EQ(mApp.mHookCalls, 2);
    EXPECT_TRUE(mDisplay->mD3DFailureReason.empty()) << mDisplay->mD3DFailureReason;
    // mTest3D alone ran the test and left the display in 2D; mAutoEnable3D also acts on a good
    // outcome and switches mIs3D on.
    EXPECT_TRUE(mDisplay->mIs3D) << mDisplay->mD3DWarning;
}

TEST_F(DDInterfaceInit, AVideoMemoryScreenImageLivesOnASurfaceOfItsOwn)
{
    ASSERT_EQ(Init(), 0);
    // Passing true asks for a screen image in video memory, which gets the back surface instead of
    // the draw surface that Init chose.
    mDisplay->RecreateScreenImage(true);
    DDImage* screen = mDisplay->GetScreenImage();
    ASSERT_NE(mDisplay->mBackSurface, nullptr);
    EXPECT_EQ(screen->mSurface, mDisplay->mBackSurface);
    EXPECT_TRUE(screen->mNoSoftwareDraw);
    EXPECT_TRUE(screen->mVideoMemory);
    EXPECT_EQ(screen->GetBits(), nullptr); // never read back

    platform::DirectDrawConfig config;
    // With no video memory the same request falls back to the draw surface, and
    // mScreenImageInVideoMemory records that it was not met.
    config.videoMemoryTotal = 0;
    Configure(config);
    ASSERT_EQ(Init(), 0);
    mDisplay->RecreateScreenImage(true);
    EXPECT_FALSE(mDisplay->mScreenImageInVideoMemory);
    EXPECT_EQ(mDisplay->GetScreenImage()->mSurface, mDisplay->mDrawSurface);
}

} // namespace

TEST_F(DDInterfaceInit, Automatic3DTakesThe2DRoadWhereNoCardDraws)
{
    // The adapter is no hardware device, so the 3D test finishes without a failure reason but
    // leaves a warning, and the warning is enough to keep automatic 3D off.
    platform::HeadlessHostSettings settings = HostOf(320, 240);
    settings.adapter.hardware = false;
    platform::HeadlessHost noCard(settings);
    // Becomes the current host before MakeDisplay, so the new display starts on it. Declared after
    // noCard, the scope ends first and the current host is put back before noCard is destroyed.
    platform::ScopedCurrentHost scope(&noCard);
    mApp.mAutoEnable3D = true;
    MakeDisplay();
    ASSERT_EQ(Init(), 0);
    EXPECT_TRUE(mDisplay->mD3DFailureReason.empty()) << mDisplay->mD3DFailureReason;
    EXPECT_FALSE(mDisplay->mD3DWarning.empty());
    EXPECT_FALSE(mDisplay->mIs3D);
}
