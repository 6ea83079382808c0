// The display of the application: it creates DirectDraw, chooses between a
// window and full screen, makes the primary, the optional back buffer and the
// draw surface every frame is drawn into, describes the pixel format to the
// image code, wraps the draw surface in the screen image that Graphics draws
// into, and presents finished frames. It also owns the software cursor and
// the set of live DDImages.
//
// Threads: the main thread uses everything; the loading thread creates
// surfaces and joins or leaves the image set; the cursor thread calls
// SetCursorPos. All of them meet in the recursive display lock mCritSect.
#pragma once

#include "core/CritSect.h"
#include "core/Ratio.h"
#include "graphics/NativeDisplay.h"
#include "graphics/Rect.h"
#include "platform/display/DirectDrawTypes.h"

#include <atomic>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace platform {
class DirectDraw;
class DDSurface;
} // namespace platform

namespace Korvo {

class D3DInterface;
class D3DTester;
class DDImage;
class DisplayApp;
class MemoryImage;

// Set by CreateSurface: the primary's channels run blue < green < red from
// the low bits up. Read by the surface blitters.
extern bool gDisplayRGBOrder;

class DDInterface : public NativeDisplay {
public:
    enum {
        RESULT_OK = 0,
        RESULT_FAIL = 1,
        RESULT_DD_CREATE_FAIL = 2,
        RESULT_SURFACE_FAIL = 3,
        RESULT_EXCLUSIVE_FAIL = 4,
        RESULT_DISPCHANGE_FAIL = 5,
        RESULT_INVALID_COLORDEPTH = 6,
        RESULT_3D_FAIL = 7,
    };

    explicit DDInterface(DisplayApp* app);
    ~DDInterface() override;
    DDInterface(const DDInterface&) = delete;
    DDInterface& operator=(const DDInterface&) = delete;

    // One of the RESULT_ codes.
    int Init(platform::DDWindow window, bool isWindowed);
    void Cleanup();
    // Presents the draw buffer (or the part r of it; of that, when given,
    // only the areas, which hold all that changed in it). False when not
    // initialised or when presenting failed (mErrorText then says why).
    bool Redraw(const Rect* r = nullptr, const std::vector<Rect>* areas = nullptr);

    int32_t CreateSurface(const platform::DDSurfaceDesc& desc, platform::DDSurface** surface);
    void ClearSurface(platform::DDSurface* surface);
    DDImage* GetScreenImage() { return mScreenImage; }
    void RecreateScreenImage(bool videoMemory);
    // Decides mIs3D; true when the capability test ran now.
    bool Test3D(platform::DDWindow window);
    // False for a success code; otherwise keeps "call: NAME" in mErrorText.
    bool CheckDXError(int32_t result, const char* callName);
    static std::string ResultToString(int result);

    // Software cursor and image set.
    bool SetCursorImage(MemoryImage* image);
    void SetCursorPos(int x, int y);
    void DrawCursor(platform::DDSurface* target, bool screenOffset);
    void MoveCursor(platform::DDSurface* target, bool screenOffset, int x, int y);
    void RestoreCursorArea(platform::DDSurface* target, bool screenOffset);
    void AddImage(DDImage* image);
    void RemoveImage(DDImage* image);
    void Remove3DData(MemoryImage* image);

    DisplayApp* mApp;
    // The Direct3D layer: made with the display, started by Init in 3D.
    D3DInterface* mD3DInterface = nullptr;
    // The capability test of this display: made by Test3D, which runs it once
    // per display object.
    D3DTester* mD3DTester = nullptr;
    bool mD3DTested = false;
    // The test found no result stored from an earlier run.
    bool mNoStoredResult = false;
    // The test's outcome: why 3D may not be used, and why it is not advised
    // (each empty when there is no such reason).
    std::string mD3DFailureReason;
    std::string mD3DWarning;
    bool mIs3D = false;
    CritSect mCritSect;
    // Read without the lock by SetCursorPos on the cursor thread.
    std::atomic<bool> mInRedraw{false};
    platform::DirectDraw* mDD = nullptr;
    platform::DirectDraw* mDD7 = nullptr;
    platform::DDSurface* mPrimarySurface = nullptr;
    platform::DDSurface* mBackSurface = nullptr;
    platform::DDSurface* mDrawSurface = nullptr;
    int mWidth = 0;
    int mHeight = 0;
    Ratio mAspect;
    int mDesktopWidth = 0;
    int mDesktopHeight = 0;
    Ratio mDesktopAspect;
    bool mWidescreen = false;
    int mDisplayWidth = 0;
    int mDisplayHeight = 0;
    Ratio mDisplayAspect;
    Rect mPresentationRect;
    int mBitDepth = 0;
    int mRefreshRate = 60;
    std::atomic<int> mMillisecondsPerFrame{16}; // read by the cursor thread
    int mScanLineFailures = 0;
    int* mRedAddTable = nullptr;
    int* mGreenAddTable = nullptr;
    int* mBlueAddTable = nullptr;
    bool mInitialized = false;
    platform::DDWindow mHWnd = nullptr;
    bool mIsWindowed = true;
    DDImage* mScreenImage = nullptr;
    std::set<DDImage*> mImageSet;
    bool mScreenImageInVideoMemory = false;

    int mCursorAreaWidth = 64;
    int mCursorAreaHeight = 64;
    // Written by the cursor thread, read by the main thread, and back.
    std::atomic<int> mCursorX{0};
    std::atomic<int> mCursorY{0};
    std::atomic<int> mCursorDrawnX{0};
    std::atomic<int> mCursorDrawnY{0};
    MemoryImage* mCursorImage = nullptr; // not owned
    bool mCursorAreaSaved = false;
    platform::DDSurface* mOldCursorArea = nullptr;
    platform::DDSurface* mNewCursorArea = nullptr;
    DDImage* mOldCursorAreaImage = nullptr;
    DDImage* mNewCursorAreaImage = nullptr;

    std::string mErrorText;

protected:
    // The desktop's size (the screen metrics of the system).
    virtual void GetDesktopSize(int& width, int& height);

private:
    // The cursor's save and paint rectangles for an area at (x, y).
    struct CursorRects {
        Rect visible;             // the area cut to the clip, in target coordinates
        platform::DDRect target;  // on the target surface
        platform::DDRect area;    // inside the save area
    };
    CursorRects MakeCursorRects(int x, int y, const Rect& clip, bool screenOffset) const;
    // Copies target -> area; when that fails, cuts the rectangles to the
    // target's own size and tries once more.
    bool SaveCursorArea(platform::DDSurface* area, platform::DDSurface* target, const Rect& targetBounds,
                        CursorRects& rects);
    void PaintCursorInto(DDImage* image, int x, int y, const Rect* clip);
    bool PrimaryRect(Rect& rect);
    int32_t Blt(platform::DDSurface* dst, const platform::DDRect* dstRect, platform::DDSurface* src,
                const platform::DDRect* srcRect);
    // The windowed copy, in two halves paced by the beam while the beam can
    // be followed, else whole after the vertical blank.
    int32_t BeamPacedCopy(const platform::DDRect& dst, const platform::DDRect& src);
    void BuildPixelFormat(const platform::DDPixelFormat& format);
    int InitWindowed(platform::DDWindow window);
    int InitFullScreen(platform::DDWindow window);
    int MakeClipper(platform::DDWindow window, const char* callName);
    int InitDirect3D();
};

} // namespace Korvo
