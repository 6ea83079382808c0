/*
 * Owns the DirectDraw objects and surfaces behind the application's display and copies each
 * finished frame to the screen. Init releases what stood before, creates DirectDraw, settles 2D or
 * 3D, builds the windowed or full-screen surfaces, takes the pixel format from the primary and
 * wraps the draw or back surface in the screen image. Redraw then brings that picture to the
 * primary by a plain blit, a beam-paced copy or a page flip. Init, Cleanup, CreateSurface,
 * RecreateScreenImage and Redraw share one lock and call each other while holding it, so it must
 * be re-entrant.
 */
#include "graphics/display/DDInterface.h"

#include "graphics/display/D3DInterface.h"
#include "graphics/display/D3DTester.h"

#include "core/DXErrors.h"
#include "core/StringUtil.h"
#include "graphics/Graphics.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DisplayApp.h"
#include "platform/system/Clock.h"
#include "platform/display/DDSurface.h"
#include "platform/display/DirectDraw.h"
#include "platform/host/Host.h"
#include "platform/system/Modules.h"

#include <algorithm>

namespace Korvo {

using namespace platform;

// True when the primary's blue mask is lowest and its red mask highest. CreateSurface works it out
// again for each surface it makes.
bool gDisplayRGBOrder = false;

namespace {

using CreateFunc = int32_t (*)(DirectDraw**);

// Looked up by each display's constructor in the application's module.
CreateFunc gDirectDrawCreateEx = nullptr;
// Used when the module lacks the Ex entry point. mDD7 then stays null and CreateSurface takes its
// first-generation path.
CreateFunc gDirectDrawCreate = nullptr;

// How long one wait for the beam may take before the frame is copied whole.
constexpr uint32_t kBeamWaitMs = 200;
// Also bounds the waits by polls, for a clock that does not move meanwhile.
constexpr int kBeamMaxPolls = 1000000;

// DirectDraw results follow the HRESULT rule: negative codes are errors, zero and positive codes
// are successes.
bool Failed(int32_t result)
{
    return result < 0;
}

// Turns position and size into edges, with right and bottom exclusive: position (10, 20) and size
// 30 by 40 give left 10, top 20, right 40, bottom 60.
DDRect ToDDRect(const Rect& r)
{
    return DDRect{r.mX, r.mY, r.mX + r.mWidth, r.mY + r.mHeight};
}

// Builds a table for adding two channel values with saturation: the sum is the index, the capped
// value the entry. With 5 bits the maximum is 31 and there are 63 entries, so 20 stays 20, 40
// becomes 31, and 31 + 31 = 62 is the last index. The caller owns the array and frees it with
// delete[].
int* MakeAddTable(int bitCount)
{
    // The clamp keeps the shift in range; a count of 0 gives a maximum of 0 and a table with one
    // entry.
    const int max = (1 << std::clamp(bitCount, 0, 16)) - 1;
    const int size = 2 * max + 1;
    int* table = new int[size_t(size)];
    for (int i = 0; i < size; ++i)
        table[i] = std::min(i, max);
    return table;
}

// Whether the capability-test stand-in counts this image as the 3D screen.
bool IsDisplay3DTarget(Image* image)
{
    // A null image and an image of another kind both leave the cast as null, so neither counts.
    DDImage* dd = dynamic_cast<DDImage*>(image);
    // The null test matters: without it an image with no surface would match a display whose draw
    // surface does not exist yet.
    return dd != nullptr && dd->mDisplay->mIs3D && dd->mSurface != nullptr &&
           dd->mSurface == dd->mDisplay->mDrawSurface;
}

// The limit of a draw onto the 3D screen becomes the 3D layer's scissor.
void LimitDisplay3D(Image* image, const Rect* limit)
{
    // The limit is handed on as it came, null included; images that are no DDImage are ignored.
    DDImage* dd = dynamic_cast<DDImage*>(image);
    if (dd != nullptr && dd->mDisplay->mD3DInterface != nullptr)
        dd->mDisplay->mD3DInterface->SetDrawLimit(limit);
}

} // namespace

DDInterface::DDInterface(DisplayApp* app) : mApp(app)
{
    // Both pointers are shared by all displays. Clearing them first keeps a display without a
    // module from using entry points found for an earlier one.
    gDirectDrawCreateEx = nullptr;
    gDirectDrawCreate = nullptr;
    if (mApp != nullptr && mApp->mDDrawModule != nullptr) {
        gDirectDrawCreateEx = reinterpret_cast<CreateFunc>(GetModuleProc(mApp->mDDrawModule, "DirectDrawCreateEx"));
        gDirectDrawCreate = reinterpret_cast<CreateFunc>(GetModuleProc(mApp->mDDrawModule, "DirectDrawCreate"));
    }
    // The hooks carry no display pointer: they find the display through the image they are given,
    // so a further display just installs the same two functions again.
    SetGraphics3DTargetTest(&IsDisplay3DTarget);
    SetGraphics3DLimitHook(&LimitDisplay3D);
    // Made even for a 2D display, because Cleanup calls it without a null test.
    mD3DInterface = new D3DInterface();
}

DDInterface::~DDInterface()
{
    delete[] mRedAddTable;
    delete[] mGreenAddTable;
    delete[] mBlueAddTable;
    mRedAddTable = mGreenAddTable = mBlueAddTable = nullptr;
    // Has to come before the delete below, since Cleanup still calls into mD3DInterface.
    Cleanup();
    delete mD3DInterface;
    mD3DInterface = nullptr;
    delete mD3DTester;
    mD3DTester = nullptr;
    CritSectLock lock(mCritSect);
    mImageSet.clear();
}

std::string DDInterface::ResultToString(int result)
{
    switch (result) {
    case RESULT_OK: return "RESULT_OK";
    case RESULT_FAIL: return "RESULT_FAIL";
    case RESULT_DD_CREATE_FAIL: return "RESULT_DD_CREATE_FAIL";
    case RESULT_SURFACE_FAIL: return "RESULT_SURFACE_FAIL";
    case RESULT_EXCLUSIVE_FAIL: return "RESULT_EXCLUSIVE_FAIL";
    case RESULT_DISPCHANGE_FAIL: return "RESULT_DISPCHANGE_FAIL";
    case RESULT_INVALID_COLORDEPTH: return "RESULT_INVALID_COLORDEPTH";
    default: return "RESULT_UNKNOWN";
    }
}

// Returns true when the call failed. The text is replaced only on failure, so mErrorText keeps the
// last error through later successes.
bool DDInterface::CheckDXError(int32_t result, const char* callName)
{
    if (!Failed(result))
        return false;
    mErrorText = StrFormat("%s: %s", callName, DXErrorToString(result).c_str());
    return true;
}

// The application's size is the default and a host, if there is one, is asked for the real one.
// With neither, both are 0.
void DDInterface::GetDesktopSize(int& width, int& height)
{
    // The stand-in's desktop is what the host shows: its client area.
    width = mApp != nullptr ? mApp->mWidth : 0;
    height = mApp != nullptr ? mApp->mHeight : 0;
    if (Host* host = CurrentHost())
        host->GetClientSize(width, height);
}

// --- Set-up -----------------------------------------------------------------

int DDInterface::Init(DDWindow window, bool isWindowed)
{
    CritSectLock lock(mCritSect);

    // Init may run again on a live display. After an early return the flag stays false, so Redraw
    // refuses to draw, and whatever was already created waits for the next Cleanup.
    mInitialized = false;
    Cleanup();

    // A failure of the plain create call, or a missing entry point, is held back until the sizes
    // and bounds below are filled in; failures on the Ex path return at once.
    int32_t createResult = DD_OK;
    if (gDirectDrawCreateEx != nullptr) {
        int32_t result = gDirectDrawCreateEx(&mDD7);
        if (CheckDXError(result, "DirectDrawCreateEx"))
            return RESULT_DD_CREATE_FAIL;
        // The query adds a reference of its own, so mDD and mDD7 are released separately in
        // Cleanup.
        void* first = nullptr;
        result = mDD7->QueryInterface(DDInterfaceId::DirectDraw, &first);
        if (CheckDXError(result, "QueryrInterface IID_IDirectDraw"))
            return RESULT_DD_CREATE_FAIL;
        mDD = static_cast<DirectDraw*>(first);
    } else if (gDirectDrawCreate != nullptr) {
        createResult = gDirectDrawCreate(&mDD);
    } else {
        // Neither entry point: there is no DirectDraw to create.
        createResult = DDERR_NODIRECTDRAWSUPPORT;
    }

    // Runs before any surface is made, because it settles mIs3D and the surface capabilities
    // depend on that. It returns true only when the tests ran in this call, so a restart does not
    // call the hook again.
    if (Test3D(window) && mNoStoredResult && mApp != nullptr)
        mApp->Display3DInitHook();

    // Stored only now: the Cleanup above still needed the previous window to reset its cooperative
    // level.
    mHWnd = window;
    mWidth = mApp->mWidth;
    mHeight = mApp->mHeight;
    mAspect.Set(mWidth, mHeight);
    GetDesktopSize(mDesktopWidth, mDesktopHeight);
    mDesktopAspect.Set(mDesktopWidth, mDesktopHeight);
    // Values for a picture that fills the display. InitWindowed and InitFullScreen replace them
    // when the display is wider than the picture.
    mDisplayWidth = mWidth;
    mDisplayHeight = mHeight;
    mDisplayAspect = mAspect;
    mWidescreen = false;
    mPresentationRect = Rect(0, 0, mWidth, mHeight);
    mApp->mScreenBounds = Rect(0, 0, mWidth, mHeight);
    mBitDepth = mApp->mFullScreenBitDepth;
    mIsWindowed = isWindowed;
    mCursorAreaSaved = false;

    if (CheckDXError(createResult, "DirectDrawCreate"))
        return RESULT_DD_CREATE_FAIL;

    const int modeResult = isWindowed ? InitWindowed(window) : InitFullScreen(window);
    if (modeResult != RESULT_OK)
        return modeResult;

    uint32_t hz = 0;
    const int32_t frequency = mDD->GetMonitorFrequency(&hz);
    mRefreshRate = Failed(frequency) ? 0 : int(std::min<uint32_t>(hz, 1000));
    // The rate is kept within 60 to 100 and any correction is flagged: a failed query or 50 gives
    // 60, 144 gives 100. This also keeps the division below away from zero.
    if (Failed(frequency) || mRefreshRate < 60 || mRefreshRate > 100) {
        mApp->mRefreshFallback = true;
        mRefreshRate = mRefreshRate > 100 ? 100 : (mRefreshRate < 60 ? 60 : mRefreshRate);
    }
    // Whole milliseconds, rounded down: 60 Hz gives 16, 75 Hz gives 13, 100 Hz gives 10.
    mMillisecondsPerFrame = 1000 / mRefreshRate;

    // The cursor areas are made after the primary, since CreateSurface judges each new surface by
    // the primary's format.
    DDSurfaceDesc areaDesc;
    areaDesc.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight;
    areaDesc.width = uint32_t(mCursorAreaWidth);
    areaDesc.height = uint32_t(mCursorAreaHeight);
    areaDesc.caps = ddcaps::kOffscreenPlain | ddcaps::kSystemMemory;
    if (CheckDXError(CreateSurface(areaDesc, &mOldCursorArea), "CreateSurface OldCursorArea"))
        return RESULT_SURFACE_FAIL;
    if (CheckDXError(CreateSurface(areaDesc, &mNewCursorArea), "CreateSurface NewCursorArea"))
        return RESULT_SURFACE_FAIL;
    mOldCursorAreaImage = new DDImage(this);
    mOldCursorAreaImage->SetSurface(mOldCursorArea);
    mOldCursorAreaImage->SetImageMode(false, false);
    mNewCursorAreaImage = new DDImage(this);
    mNewCursorAreaImage->SetSurface(mNewCursorArea);
    mNewCursorAreaImage->SetImageMode(false, false);

    if (mPrimarySurface != nullptr) {
        DDSurfaceDesc desc;
        desc.flags = ddsd::kPixelFormat | ddsd::kHeight | ddsd::kWidth;
        mPrimarySurface->GetSurfaceDesc(&desc);
        if (desc.pixelFormat.bitCount != 16 && desc.pixelFormat.bitCount != 32)
            return RESULT_INVALID_COLORDEPTH;
        BuildPixelFormat(desc.pixelFormat);
    }

    // Passing the current flag keeps the earlier choice of memory across a restart.
    RecreateScreenImage(mScreenImageInVideoMemory);

    // Comes last, so that the 3D layer is handed a display whose surfaces and pixel format are
    // already in place.
    if (mIs3D) {
        const int result = InitDirect3D();
        if (result != RESULT_OK)
            return result;
    }

    mInitialized = true;
    return RESULT_OK;
}

int DDInterface::InitWindowed(DDWindow window)
{
    const Ratio wide = mApp->mWideAspectRatio;
    // Only a picture narrower than the wide ratio is widened. At 640 by 480 with a ratio of 16:9
    // the display becomes 16 * 480 / 9 = 853 wide; unstretched, the picture sits at x = (853 -
    // 640) / 2 = 106.
    if (mApp->mWideAspect && mAspect < wide) {
        mWidescreen = true;
        mDisplayWidth = int(int64_t(wide.mNumerator) * mHeight / std::max(wide.mDenominator, 1));
        mDisplayHeight = mHeight;
        mDisplayAspect = wide;
        // The window would grow here so that its client area is the display
        // size, centred on the old one; the host has no way to resize its
        // window, and it letterboxes whatever the primary holds.
        if (mApp->mStretchToFill) {
            // mWidth itself changes here, so the draw surface below is created at the wide size
            // too.
            mWidth = mDisplayWidth;
            mHeight = mDisplayHeight;
            mAspect = mDisplayAspect;
            mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
        } else {
            mPresentationRect = Rect((mDisplayWidth - mWidth) / 2, 0, mWidth, mHeight);
        }
    }

    mDD->SetCooperativeLevel(window, ddscl::kNormal);

    DDSurfaceDesc primary;
    primary.flags = ddsd::kCaps;
    primary.caps = ddcaps::kPrimarySurface | (mIs3D ? ddcaps::kDevice3D : 0);
    // The primary must be the first surface made. DDERR_INVALIDPIXELFORMAT is also CreateSurface's
    // own answer to a screen that is neither 16 nor 32 bits deep, hence the separate result code.
    const int32_t primaryResult = CreateSurface(primary, &mPrimarySurface);
    if (CheckDXError(primaryResult, "CreateSurface Windowed Primary"))
        return primaryResult == DDERR_INVALIDPIXELFORMAT ? RESULT_INVALID_COLORDEPTH : RESULT_SURFACE_FAIL;

    DDSurfaceDesc draw;
    draw.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight;
    draw.width = uint32_t(mWidth);
    draw.height = uint32_t(mHeight);
    // In 3D the draw surface has to be a render target in video memory; in 2D it lies in system
    // memory, where the processor draws on it directly.
    draw.caps = mIs3D ? (ddcaps::kOffscreenPlain | ddcaps::kDevice3D | ddcaps::kVideoMemory)
                      : (ddcaps::kOffscreenPlain | ddcaps::kSystemMemory);
    if (CheckDXError(CreateSurface(draw, &mDrawSurface), "CreateSurface Windowed DrawSurface"))
        return RESULT_SURFACE_FAIL;

    return MakeClipper(window, "CreateClipper Windowed");
}

int DDInterface::InitFullScreen(DDWindow window)
{
    // Applies to 3D only; in 2D the screen is switched to the application's own size instead.
    // Stretched, the mode keeps that size and only the aspect becomes the desktop's.
    if (mIs3D && mAspect < mDesktopAspect) {
        mWidescreen = true;
        mDisplayWidth = mDesktopWidth;
        mDisplayHeight = mDesktopHeight;
        mDisplayAspect = mDesktopAspect;
        if (mApp->mStretchToFill) {
            mDisplayWidth = mWidth;
            mDisplayHeight = mHeight;
            mAspect = mDesktopAspect;
            mPresentationRect = Rect(0, 0, mDisplayWidth, mDisplayHeight);
        } else {
            // Scales to the desktop's height and centres: 800 by 600 on 1920 by 1080 gives a width
            // of 800 * 1080 / 600 = 1440, starting at x = 240. The 64-bit product cannot overflow.
            const int scaledWidth = mHeight != 0 ? int(int64_t(mWidth) * mDesktopHeight / mHeight) : 0;
            mPresentationRect = Rect((mDesktopWidth - scaledWidth) / 2, 0, scaledWidth, mDesktopHeight);
        }
    }

    // DirectDraw wants exclusive access before it changes the mode or makes a flipping primary, so
    // this comes first.
    if (CheckDXError(mDD->SetCooperativeLevel(window, ddscl::kExclusive | ddscl::kFullScreen),
                     "SetCooperativeLevel FullScreen"))
        return RESULT_EXCLUSIVE_FAIL;

    // Without the widescreen case both choices are the application's size; they differ only when
    // the picture is centred on the desktop's mode.
    const int modeWidth = mApp->mStretchToFill ? mWidth : mDisplayWidth;
    const int modeHeight = mApp->mStretchToFill ? mHeight : mDisplayHeight;
    if (CheckDXError(mDD->SetDisplayMode(uint32_t(modeWidth), uint32_t(modeHeight), uint32_t(mBitDepth)),
                     "SetDisplayMode FullScreen"))
        return RESULT_DISPCHANGE_FAIL;

    DDSurfaceDesc primary;
    primary.flags = ddsd::kCaps | ddsd::kBackBufferCount;
    primary.backBufferCount = 1;
    primary.caps = ddcaps::kPrimarySurface | ddcaps::kFlip | ddcaps::kComplex | (mIs3D ? ddcaps::kDevice3D : 0);
    const int32_t primaryResult = CreateSurface(primary, &mPrimarySurface);
    if (CheckDXError(primaryResult, "CreateSurface FullScreen Primary"))
        return primaryResult == DDERR_INVALIDPIXELFORMAT ? RESULT_INVALID_COLORDEPTH : RESULT_SURFACE_FAIL;
    // The back buffer was created along with the primary as its flip partner, so it is fetched
    // here and not created.
    if (CheckDXError(mPrimarySurface->GetAttachedSurface(ddcaps::kBackBuffer, &mBackSurface), "GetAttachedSurface"))
        return RESULT_SURFACE_FAIL;
    if (mWidescreen) {
        // The borders beside the presentation rectangle are never drawn.
        ClearSurface(mPrimarySurface);
        ClearSurface(mBackSurface);
    }

    DDSurfaceDesc draw;
    draw.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight;
    draw.width = uint32_t(mWidth);
    draw.height = uint32_t(mHeight);
    draw.caps = mIs3D ? (ddcaps::kOffscreenPlain | ddcaps::kDevice3D | ddcaps::kVideoMemory)
                      : (ddcaps::kOffscreenPlain | ddcaps::kSystemMemory);
    if (CheckDXError(CreateSurface(draw, &mDrawSurface), "CreateSurface FullScreen DrawSurface"))
        return RESULT_SURFACE_FAIL;

    const int clipper = MakeClipper(window, "CreateClipper FullScreen");
    if (clipper != RESULT_OK)
        return clipper;

    // Without page flipping, frames are blitted to the primary, so the surface that GDI draws on
    // must be the visible one.
    if (!mApp->mPageFlip)
        mDD->FlipToGDISurface();
    return RESULT_OK;
}

int DDInterface::MakeClipper(DDWindow window, const char* callName)
{
    DDClipper* clipper = nullptr;
    if (CheckDXError(mDD->CreateClipper(0, &clipper), callName))
        return RESULT_FAIL;
    // A window that cannot be attached is no error: the primary then simply gets no clipper.
    if (!Failed(clipper->SetHWnd(0, window)))
        mPrimarySurface->SetClipper(clipper);
    // The primary holds its own reference once the clipper is set, so the local one is given up in
    // either case.
    clipper->Release();
    return RESULT_OK;
}

int DDInterface::InitDirect3D()
{
    if (mD3DInterface->Init(this))
        return RESULT_OK;
    // The 3D layer leaves its reason in the global gD3DErrorText, the same text Redraw looks at
    // before each frame.
    mErrorText = "3D init error: ";
    mErrorText += gD3DErrorText;
    return RESULT_3D_FAIL;
}

// Runs the capability tests at most once per display, as the tester is kept until the destructor.
// The return value says whether they ran now, not whether 3D passed; the verdict goes into mIs3D.
bool DDInterface::Test3D(DDWindow window)
{
    if (mD3DTester != nullptr)
        return false;
    if (mApp == nullptr || (!mApp->mAutoEnable3D && !mApp->mTest3D))
        return false;
    mD3DTester = new D3DTester(mApp);
    mD3DTester->mMinVidMemory = mApp->mMinVidMemory3D;
    mD3DTester->mRecVidMemory = mApp->mRecommendedVidMemory3D;
    GetDesktopSize(mD3DTester->mScreenWidth, mD3DTester->mScreenHeight);
    // mDD7 is null here when only the first-generation entry point was found.
    mD3DTester->Run(window, mDD7);
    mD3DTested = true;
    mNoStoredResult = mD3DTester->mNoStoredResult;
    mD3DFailureReason = mD3DTester->mFailureReason;
    mD3DWarning = mD3DTester->mWarning;
    // A result with neither failure nor warning turns 3D on if auto-enabling is set, and a failure
    // always turns it off. A warning turns it off only while mNoStoredResult is set; otherwise
    // mIs3D keeps its earlier value.
    if (mApp->mAutoEnable3D && mD3DFailureReason.empty() && mD3DWarning.empty())
        mIs3D = true;
    if (!mD3DFailureReason.empty())
        mIs3D = false;
    if (mNoStoredResult && (!mD3DFailureReason.empty() || !mD3DWarning.empty()))
        mIs3D = false;
    return true;
}

void DDInterface::BuildPixelFormat(const DDPixelFormat& format)
{
    // Comes before the tables, which must be sized by the channel bit counts of the new format.
    // With 5, 6 and 5 bits they get 63, 127 and 63 entries.
    SetPixelFormat(int(format.bitCount), format.redMask, format.greenMask, format.blueMask);
    delete[] mRedAddTable;
    delete[] mGreenAddTable;
    delete[] mBlueAddTable;
    mRedAddTable = MakeAddTable(mRedBitCount);
    mGreenAddTable = MakeAddTable(mGreenBitCount);
    mBlueAddTable = MakeAddTable(mBlueBitCount);
}

// Releases in reverse order of dependence: the 3D layer, the images, the surfaces they wrap, then
// DirectDraw. Each pointer is nulled, so it can run again after a failed Init or from the
// destructor.
void DDInterface::Cleanup()
{
    CritSectLock lock(mCritSect);
    mInitialized = false;
    mD3DInterface->Cleanup();

    delete mOldCursorAreaImage;
    mOldCursorAreaImage = nullptr;
    delete mNewCursorAreaImage;
    mNewCursorAreaImage = nullptr;
    if (mOldCursorArea != nullptr)
        mOldCursorArea->Release();
    mOldCursorArea = nullptr;
    if (mNewCursorArea != nullptr)
        mNewCursorArea->Release();
    mNewCursorArea = nullptr;

    delete mScreenImage;
    mScreenImage = nullptr;

    if (mDrawSurface != nullptr)
        mDrawSurface->Release();
    mDrawSurface = nullptr;
    if (mBackSurface != nullptr)
        mBackSurface->Release();
    mBackSurface = nullptr;
    if (mPrimarySurface != nullptr)
        mPrimarySurface->Release();
    mPrimarySurface = nullptr;

    if (mDD != nullptr) {
        // Gives up exclusive full-screen mode while the object still exists to do it.
        mDD->SetCooperativeLevel(mHWnd, ddscl::kNormal);
        mDD->Release();
    }
    mDD = nullptr;
    if (mDD7 != nullptr)
        mDD7->Release();
    mDD7 = nullptr;
}

// --- Surfaces ---------------------------------------------------------------

int32_t DDInterface::CreateSurface(const DDSurfaceDesc& desc, DDSurface** surface)
{
    CritSectLock lock(mCritSect);
    *surface = nullptr;

    if (mDD7 != nullptr) {
        DDSurface* surface7 = nullptr;
        int32_t result = mDD7->CreateSurface(desc, &surface7);
        if (Failed(result))
            return result;
        // The display works with first-generation surfaces throughout. The query adds a reference,
        // so the newer interface can be released and the caller is left owning exactly one.
        result = surface7->QueryInterface(DDSurfaceInterface::First, surface);
        surface7->Release();
        if (Failed(result))
            return result;
    } else {
        if (mDD == nullptr)
            return DDERR_NOTINITIALIZED;
        // The first-generation description carries no colour keys.
        DDSurfaceDesc first = desc;
        first.flags &= ~ddsd::kSourceColorKey;
        first.sourceColorKey = DDColorKey{};
        const int32_t result = mDD->CreateSurface(first, surface);
        if (Failed(result))
            return result;
    }

    // Every surface is judged against the screen's format (the primary is
    // made first; while it is being made it is the surface just created).
    DDSurface* primary = mPrimarySurface != nullptr ? mPrimarySurface : *surface;
    DDSurfaceDesc primaryDesc;
    primaryDesc.flags = ddsd::kPixelFormat;
    primary->GetSurfaceDesc(&primaryDesc);
    const DDPixelFormat& pf = primaryDesc.pixelFormat;
    // For example, red F800, green 07E0 and blue 001F give true; with red and blue swapped the
    // result is false.
    gDisplayRGBOrder = pf.blueMask < pf.greenMask && pf.greenMask < pf.redMask;
    if (pf.bitCount != 16 && pf.bitCount != 32) {
        (*surface)->Release();
        *surface = nullptr;
        // A screen at another depth therefore already fails at its primary, and the set-up reports
        // RESULT_INVALID_COLORDEPTH.
        return DDERR_INVALIDPIXELFORMAT;
    }
    return DD_OK;
}

void DDInterface::ClearSurface(DDSurface* surface)
{
    if (surface == nullptr)
        return;
    DDSurfaceDesc desc;
    // A surface that cannot be locked is left as it is; clearing is not worth failing the set-up
    // for.
    if (Failed(surface->Lock(&desc, ddlock::kWait | ddlock::kWriteOnly)))
        return;
    // Only the visible pixels are cleared, not the padding up to the pitch: 800 pixels at 16 bits
    // are 1600 bytes a row, whatever the pitch.
    const size_t rowBytes = size_t(desc.width) * (desc.pixelFormat.bitCount / 8);
    auto* base = static_cast<uint8_t*>(desc.surface);
    for (uint32_t y = 0; y < desc.height; ++y)
        std::fill_n(base + ptrdiff_t(y) * desc.pitch, rowBytes, uint8_t(0));
    surface->Unlock();
}

void DDInterface::RecreateScreenImage(bool videoMemory)
{
    CritSectLock lock(mCritSect);
    mScreenImageInVideoMemory = videoMemory;
    // In full screen the back buffer of the flip chain is used as it stands; only a display
    // without one gets a new surface here.
    if (videoMemory && mBackSurface == nullptr) {
        DDSurfaceDesc desc;
        desc.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight;
        desc.width = uint32_t(mWidth);
        desc.height = uint32_t(mHeight);
        desc.caps = ddcaps::kVideoMemory;
        if (Failed(CreateSurface(desc, &mBackSurface)))
            mScreenImageInVideoMemory = false;
    }

    // The old image is deleted, so a pointer to it taken before this call is no longer valid
    // afterwards.
    delete mScreenImage;
    mScreenImage = new DDImage(this);
    mScreenImage->SetSurface(mScreenImageInVideoMemory ? mBackSurface : mDrawSurface);
    // Both flags follow the surface really chosen, not the request: after a failed creation the
    // image sits on mDrawSurface and they are false.
    mScreenImage->mNoSoftwareDraw = mScreenImageInVideoMemory;
    mScreenImage->mVideoMemory = mScreenImageInVideoMemory;
    mScreenImage->SetImageMode(false, false);
}

// --- Presenting ---------------------------------------------------------------

int32_t DDInterface::Blt(DDSurface* dst, const DDRect* dstRect, DDSurface* src, const DDRect* srcRect)
{
    // Only the surfaces must exist; a null rectangle is passed on and stands for the whole
    // surface.
    if (dst == nullptr || src == nullptr)
        return DDERR_INVALIDPARAMS;
    DDBltFx fx;
    return dst->Blt(dstRect, src, srcRect, ddblt::kWait, &fx);
}

// Copies the frame in two halves, each while the beam is elsewhere, so that no tear shows. If the
// beam cannot be followed, it waits for the vertical blank and copies the frame whole.
int32_t DDInterface::BeamPacedCopy(const DDRect& dst, const DDRect& src)
{
    // Three failures in a row end the pacing, which spares later frames the long wait; a success
    // before that sets the count back to 0.
    if (mScanLineFailures < 3) {
        const int half = mApp->mHeight / 2;
        const int split = dst.top + half;
        const int end = dst.top + mHeight;
        int screenWidth = 0;
        int screenHeight = 0;
        GetDesktopSize(screenWidth, screenHeight);

        const uint32_t start = TickCountMs();
        // The beam must first be seen below the split. Its return to the top, or the blank, then
        // marks the start of a fresh pass and not some point in the middle of one.
        bool seenAbove = false;
        bool ready = false;
        int lastLine = 0;
        for (int polls = 0; polls < kBeamMaxPolls && TickCountMs() - start <= kBeamWaitMs; ++polls) {
            uint32_t line = 0;
            const int32_t result = mDD->GetScanLine(&line);
            // The blank is reported as a negative code, so it has to be tested before Failed.
            if (result == DDERR_VERTICALBLANKINPROGRESS) {
                if (seenAbove) {
                    ready = true;
                    break;
                }
                continue;
            }
            if (Failed(result))
                break;
            const int l = int(line);
            if (l > split && l < screenHeight) {
                seenAbove = true;
                lastLine = l;
            } else if (seenAbove && l <= split) {
                lastLine = l;
                ready = true;
                break;
            }
        }

        if (ready) {
            mScanLineFailures = 0;
            DDRect topDst{dst.left, dst.top, dst.right, split};
            DDRect topSrc{src.left, src.top, src.right, src.top + half};
            int32_t result = Blt(mPrimarySurface, &topDst, mDrawSurface, &topSrc);
            // Wait for the beam to begin a new frame or pass the end; bounded
            // like the first wait, so a scan line that stops advancing
            // cannot hold the display lock for ever.
            const uint32_t waitStart = TickCountMs();
            for (int polls = 0; polls < kBeamMaxPolls && TickCountMs() - waitStart <= kBeamWaitMs; ++polls) {
                uint32_t line = 0;
                if (Failed(mDD->GetScanLine(&line)))
                    continue;
                if (int(line) < lastLine || int(line) >= end)
                    break;
                lastLine = int(line);
            }
            DDRect bottomDst{dst.left, split, dst.right, dst.bottom};
            DDRect bottomSrc{src.left, src.top + half, src.right, src.bottom};
            const int32_t bottom = Blt(mPrimarySurface, &bottomDst, mDrawSurface, &bottomSrc);
            // The bottom half is copied even if the top failed, and the first error is the one
            // reported.
            return Failed(result) ? result : bottom;
        }
        // Any other answer, or the time running out, counts as a failure.
        ++mScanLineFailures;
    }
    mDD->WaitForVerticalBlank(kWaitVBlankBlockBegin);
    return Blt(mPrimarySurface, &dst, mDrawSurface, &src);
}

bool DDInterface::Redraw(const Rect* r, const std::vector<Rect>* areas)
{
    CritSectLock lock(mCritSect);
    if (!mInitialized)
        return false;
    // Each return from here on has to clear this flag again.
    mInRedraw = true;

    if (mIs3D) {
        // A failure recorded by the Direct3D layer turns 3D off: the
        // application then starts the display again in 2D.
        if (!gD3DErrorText.empty()) {
            mInRedraw = false;
            mIs3D = false;
            return false;
        }
        if (mD3DInterface->mSceneBegun) {
            // The scene must be closed before its picture is copied. The error text was empty just
            // above, so what is cleared next can only come from this call.
            mD3DInterface->EndScene();
            gD3DErrorText.clear();
        }
    }

    DDRect dst;
    DDRect src;
    // A partial area works only while picture and primary share coordinates. In widescreen the
    // picture is shifted or scaled, so the whole frame goes to the presentation rectangle.
    if (r != nullptr && !mWidescreen) {
        dst = ToDDRect(*r);
        src = dst;
    } else {
        dst = ToDDRect(mPresentationRect);
        src = DDRect{0, 0, mWidth, mHeight};
    }
    // The window's client origin on the screen: the stand-in's primary is
    // the client area itself, so it is (0, 0).

    DDSurfaceDesc flush;
    // Nothing is read here: a lock that waits returns only once pending drawing on the surface is
    // done.
    if (!Failed(mDrawSurface->Lock(&flush, ddlock::kWait | ddlock::kReadOnly)))
        mDrawSurface->Unlock();

    const bool paced = mApp->mWaitForVSync && !mApp->mTimedVSync;
    bool ok = true;
    if (mIsWindowed) {
        int32_t result;
        if (!mScreenImageInVideoMemory) {
            mCursorDrawnX = mCursorX.load();
            mCursorDrawnY = mCursorY.load();
            DrawCursor(mDrawSurface, false);
            // Several areas apart are copied one by one, as one frame: what
            // lies between them is neither compared nor shown again.
            std::vector<DDRect> parts;
            // Separate copies need an unpaced, unscaled redraw with at least two areas. Each is
            // cut to r and to the screen; if nothing remains, the list stays empty and the single
            // copy below is used.
            if (!paced && r != nullptr && !mWidescreen && areas != nullptr && areas->size() > 1 &&
                mPrimarySurface != nullptr && mDrawSurface != nullptr) {
                const Rect screen(0, 0, mWidth, mHeight);
                for (const Rect& area : *areas) {
                    const Rect part = area.Intersection(*r).Intersection(screen);
                    if (part.mWidth > 0 && part.mHeight > 0)
                        parts.push_back(ToDDRect(part));
                }
            }
            if (parts.empty()) {
                result = paced ? BeamPacedCopy(dst, src) : Blt(mPrimarySurface, &dst, mDrawSurface, &src);
            } else {
                result = DD_OK;
                for (size_t i = 0; i < parts.size() && !Failed(result); ++i) {
                    DDBltFx fx;
                    // All parts but the last are held, so with three parts the first two wait and
                    // the frame is shown once, with the third.
                    const uint32_t hold = i + 1 < parts.size() ? ddblt::kHoldPresent : 0;
                    result = mPrimarySurface->Blt(&parts[i], mDrawSurface, &parts[i], ddblt::kWait | hold, &fx);
                }
            }
            // The cursor was drawn into the draw surface itself, so the pixels beneath it are put
            // back after the copy; otherwise it would stay in the picture.
            if (mCursorAreaSaved) {
                RestoreCursorArea(mDrawSurface, false);
                // The old area now matches what the screen shows.
                mCursorAreaSaved = true;
            }
        } else {
            if (paced)
                mDD->WaitForVerticalBlank(kWaitVBlankBlockBegin);
            mCursorDrawnX = mCursorX.load();
            mCursorDrawnY = mCursorY.load();
            DrawCursor(mBackSurface, false);
            result = Blt(mPrimarySurface, &dst, mBackSurface, &src);
        }
        ok = !CheckDXError(result, "Redraw Windowed");
    } else if (mApp->mPageFlip && !mApp->mInPopup) {
        int32_t result = DD_OK;
        if (!mScreenImageInVideoMemory) {
            // After a flip the back buffer holds the frame before last, not
            // the last one: copying only the area that changed since the last
            // frame would bring back, around it, what the older frame showed.
            // The back buffer therefore always takes the whole frame.
            const DDRect wholeDst = ToDDRect(mPresentationRect);
            const DDRect wholeSrc{0, 0, mWidth, mHeight};
            result = Blt(mBackSurface, &wholeDst, mDrawSurface, &wholeSrc);
        }
        mCursorDrawnX = mCursorX.load();
        mCursorDrawnY = mCursorY.load();
        DrawCursor(mBackSurface, true);
        const int32_t flip = mPrimarySurface->Flip(nullptr, kFlipWait);
        // The flip is made even after a failed copy, but the copy's error takes precedence.
        if (!Failed(result))
            result = flip;
        ok = !CheckDXError(result, "Redraw FullScreen Flip");
    } else {
        // The changed area is enough here: unlike the back buffer after a flip, the primary still
        // holds the last frame.
        ok = !CheckDXError(Blt(mPrimarySurface, &dst, mDrawSurface, &src), "Redraw FullScreen Blt");
    }

    mInRedraw = false;
    return ok;
}

} // namespace Korvo
