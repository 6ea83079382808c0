#include "graphics/display/SysFont.h"

#include "graphics/AppServices.h"
#include "graphics/Graphics.h"
#include "graphics/display/DDImage.h"
#include "platform/display/DDSurface.h"
#include "platform/display/DXResults.h"
#include "platform/fonts/SystemFont.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <thread>

namespace Korvo {

namespace gdi = platform::gdi;

namespace {

// Tries to lock again after a transient refusal (another thread holding the
// lock for a moment) this many times before giving up.
constexpr int kRelockTries = 10000;

// The far edge of a span, kept within int.
int EdgeOf(int start, int length)
{
    return int(std::clamp<int64_t>(int64_t(start) + length, INT_MIN, INT_MAX));
}

} // namespace

SysFont::SysFont(const std::string& face, int pointSize, bool bold, bool italic, bool underline)
{
    Init(gAppServices, face, pointSize, gdi::kAnsiCharset, bold, italic, underline, false);
}

SysFont::SysFont(AppServices* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
                 bool underline)
{
    Init(app, face, pointSize, charSet, bold, italic, underline, true);
}

SysFont::SysFont(const SysFont& other) : Font(), mApp(other.mApp)
{
    mHFont = std::make_unique<platform::TextFont>(other.mHFont->GetLogFont());
    mAscent = other.mAscent;
    mHeight = other.mHeight;
}

SysFont::~SysFont() = default;

void SysFont::Init(AppServices* app, const std::string& face, int pointSize, int charSet, bool bold, bool italic,
                   bool underline, bool useDeviceCaps)
{
    mApp = app;
    std::unique_ptr<platform::TextDC> dc = platform::GetWindowDC();
    const int dpi = useDeviceCaps ? dc->GetDeviceCaps(gdi::kLogPixelsY) : 96;
    const int pixelHeight = platform::MulDiv(pointSize, dpi, 72);
    // A negative height asks for the character height, not the cell height.
    mHFont = platform::CreateTextFont(-pixelHeight, 0, 0, 0, bold ? gdi::kWeightBold : gdi::kWeightNormal, italic,
                                      underline, false, uint8_t(charSet), gdi::kOutTtPrecis,
                                      gdi::kClipDefaultPrecis, gdi::kAntialiasedQuality, 0, face);
    platform::TextFont* previous = dc->SelectFont(mHFont.get());
    platform::TextMetrics metrics;
    dc->GetTextMetrics(metrics);
    dc->SelectFont(previous);
    dc.reset();
    mAscent = metrics.ascent;
    mHeight = metrics.height;
}

int SysFont::StringWidth(const std::u16string& text)
{
    std::unique_ptr<platform::TextDC> dc = platform::GetWindowDC();
    platform::TextFont* previous = dc->SelectFont(mHFont.get());
    platform::DDRect rect{0, 0, 0, 0};
    dc->DrawTextEx(text.data(), int(text.size()), rect, gdi::kDtNoPrefix | gdi::kDtCalcRect);
    dc->SelectFont(previous);
    return rect.right;
}

void SysFont::DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                         const Rect& clipRect)
{
    auto* image = dynamic_cast<DDImage*>(g->mDestination);
    if (image == nullptr)
        return; // system-font text shows only on display images
    if (image->mSurface == nullptr && !image->GenerateSurface())
        return;
    platform::DDSurface* surface = image->mSurface;
    if (surface == nullptr)
        return;

    // The surface lends its context only while unlocked.
    const bool wasLocked = image->mLockCount > 0;
    if (wasLocked)
        surface->Unlock();

    std::unique_ptr<platform::TextDC> dc;
    if (platform::GetSurfaceDC(surface, dc) == platform::DD_OK) {
        platform::TextFont* previous = dc->SelectFont(mHFont.get());
        dc->SetBkMode(gdi::kTransparent);
        dc->IntersectClipRect(clipRect.mX, clipRect.mY, EdgeOf(clipRect.mX, clipRect.mWidth),
                              EdgeOf(clipRect.mY, clipRect.mHeight));
        dc->SetTextColor((uint32_t(color.mRed) & 0xFFu) | (uint32_t(color.mGreen) & 0xFFu) << 8 |
                         (uint32_t(color.mBlue) & 0xFFu) << 16);
        const int left = int(float(x) + g->mTranslateX);
        const int top = int(float(y - mAscent + 1) + g->mTranslateY);
        dc->TextOut(left, top, text.data(), int(text.size()));
        dc->SelectFont(previous);
        dc.reset();
        // The surface now holds the text: it is the master copy.
        image->DeleteNonSurfaceData();
    }

    if (wasLocked) {
        // Waits out a refusal that passes (another thread's short lock); a
        // surface that stays refused (lost, or failing to lock) cannot be
        // waited for, and the image is left unlocked rather than hanging here
        // or keeping a description of pixels it does not hold.
        int32_t result = platform::DD_OK;
        for (int tries = 0; tries < kRelockTries; ++tries) {
            result = surface->Lock(&image->mLockedDesc, platform::ddlock::kWait);
            if (result != platform::DDERR_SURFACEBUSY && result != platform::DDERR_WASSTILLDRAWING)
                break;
            std::this_thread::yield();
        }
        if (result != platform::DD_OK) {
            image->mLockedDesc = platform::DDSurfaceDesc{};
            image->mLockCount = 0;
        }
    }
}

void SysFont::DrawStringW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                          const Rect& clipRect)
{
    DrawString(g, x, y, text, color, clipRect);
}

Font* SysFont::Duplicate()
{
    return new SysFont(*this);
}

} // namespace Korvo
