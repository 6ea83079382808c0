// The developer's keys (once debug keys are on, and every key during a demo
// playback), the on-screen overlays and the video statistics box.

#include "audio/SoundManager.h"
#include "core/ModVal.h"
#include "core/Profiler.h"
#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "graphics/display/D3DInterface.h"
#include "graphics/display/DDImage.h"
#include "graphics/display/DDInterface.h"
#include "graphics/display/SysFont.h"
#include "graphics/Graphics.h"
#include "platform/system/Clock.h"
#include "platform/display/DirectDraw.h"
#include "platform/display/DirectDrawTypes.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace Korvo {

namespace vk = platform::vk;

namespace {

constexpr int kKeyR = 0x52;
constexpr int kKeyF2 = vk::kF1 + 1;
constexpr int kKeyF3 = vk::kF1 + 2;
constexpr int kKeyF11 = vk::kF1 + 10;

// Makes the image and its font on first use: an opaque image kept on a
// display surface, 50 pixels wide and one line of the font high. Then the
// text goes on it, white on black, and the surface is told to refresh.
void DrawOverlayText(KorvoAppBase* app, DDImage*& image, Font*& font, const std::u16string& text)
{
    if (app->mDDInterface == nullptr)
        return;
    if (font == nullptr)
        font = new SysFont(app, "Tahoma", 8, ANSI_CHARSET);
    if (image == nullptr) {
        image = new DDImage(app->mDDInterface);
        image->Create(50, font->GetHeight() + 1);
        image->SetImageMode(false, false);
        image->SetVolatile(true);
        image->mPurge = false;
        image->mSurfaceWanted = true;
        image->PurgeBits();
    }
    Graphics g(image);
    g.SetFont(font);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(0, 0, image->GetWidth(), image->GetHeight());
    g.SetColor(Color(255, 255, 255));
    g.DrawString(text, 2, font->GetAscent());
    ++image->mChangeCount;
}

// Bytes as whole kilobytes with thousands separators.
std::string KiloBytes(int64_t bytes)
{
    return NarrowString(FormatWithCommas(int(std::max<int64_t>(0, bytes) / 1024)));
}

} // namespace

bool KorvoAppBase::DebugKeyDown(int key)
{
    const bool shift = mWidgetManager->IsKeyDown(vk::kShift);
    const bool ctrl = mWidgetManager->IsKeyDown(vk::kControl);
    const bool alt = mWidgetManager->IsKeyDown(vk::kMenu);

    if (key == kKeyR) {
        if (alt) {
            // A reload that failed has shown its own box, which ate the key
            // releases: forget every key held.
            if (ReparseModValues())
                platform::PlayConfirmationSound("c:\\windows\\media\\Windows XP Menu Command.wav");
            else
                std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
        }
        return false;
    }
    if (key == kKeyF2) {
        // Time spent reading the report is not caught up afterwards.
        if (ProfilerIsActive()) {
            ProfilerEnd();
            MsgBoxAnsi(ProfilerGetResults(), "Perf Results", 0);
            RestartFrameTiming();
        } else {
            RestartFrameTiming();
            ProfilerBegin(false);
        }
        return false;
    }
    if (key == kKeyF3) {
        if (shift) {
            mOverlayShown = true;
            if (++mOverlayMode >= 2)
                mOverlayMode = 0;
        } else {
            mOverlayShown = !mOverlayShown;
        }
        mWidgetManager->MarkAllDirty();
        if (mOverlayShown) {
            mFPSTimer.Start();
            mFPSFrameCount = 0;
            mFPSShown = 0;
            mFPSResetRequest = true;
        }
        return false;
    }
    if (key == vk::kF8) {
        if (shift) {
            // Switches between the 3D and the 2D road and starts the display
            // again on the other one.
            if (mDDInterface != nullptr)
                Set3DAcceleration(!mDDInterface->mIs3D);
            const bool is3D = mDDInterface != nullptr && mDDInterface->mIs3D;
            MsgBoxAnsi(StrFormat("3D-Mode: %s", is3D ? "ON" : "OFF"), "Mode Switch", 0);
            mRunStartTick = platform::TickCountMs();
        } else {
            ShowVideoStats();
        }
        return true;
    }
    if (key == vk::kF10) {
        if (alt && !ctrl) {
            // Fast forward: several updates for every one of the clock, to
            // reach a late moment (the jewels of a level) without waiting.
            mUpdateMultiplier = mUpdateMultiplier == kFastForwardMultiplier ? 1.0 : kFastForwardMultiplier;
        } else if (ctrl) {
            mUpdateMultiplier = mUpdateMultiplier == 0.25 ? 1.0 : 0.25;
        } else if (shift) {
            mStepMode = 0;
            RestartFrameTiming();
        } else {
            // The loop runs one update and stands still again.
            mStepMode = 1;
        }
        return true;
    }
    if (key == kKeyF11) {
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    }
    return false;
}

void KorvoAppBase::DrawFpsOverlay()
{
    ++mFPSFrameCount;
    const double elapsed = mFPSTimer.GetDuration();
    if (elapsed < 1000.0 && !mFPSResetRequest)
        return;
    mFPSTimer.Stop();
    if (mFPSResetRequest) {
        mFPSResetRequest = false;
        mFPSShown = 0;
    } else {
        mFPSShown = int(double(mFPSFrameCount) * 1000.0 / elapsed + 0.5);
    }
    mFPSTimer.Start();
    mFPSFrameCount = 0;
    mOverlayText = WStrFormat(u"FPS: %d", mFPSShown);
    DrawOverlayText(this, mOverlayImage, mOverlayFont, mOverlayText);
}

void KorvoAppBase::DrawMouseOverlay(int x, int y)
{
    mOverlayText = WStrFormat(u"%d,%d", x, y);
    DrawOverlayText(this, mOverlayImage, mOverlayFont, mOverlayText);
}

std::u16string KorvoAppBase::DemoTimeLeftText() const
{
    // Past the recorded end (a damaged header) nothing is left, not a
    // negative time.
    const int64_t ms = std::max<int64_t>(0, int64_t(mDemoLength) - mUpdateCount) * mFrameTime;
    return WidenString(StrFormat("%02d:%02d:%02d", int(ms / 3600000), int(ms / 60000 % 60), int(ms / 1000 % 60)));
}

void KorvoAppBase::DrawDemoTimeOverlay()
{
    // Once a second of demo time, so the seconds tick evenly at any speed.
    const uint32_t now = platform::TickCountMs();
    if (mUpdateMultiplier > 0 && mDemoTimeImage != nullptr &&
        double(now - mDemoTimeDrawTick) < 1000.0 / mUpdateMultiplier)
        return;
    mDemoTimeDrawTick = now;
    DrawOverlayText(this, mDemoTimeImage, mDemoTimeFont, DemoTimeLeftText());
}

std::string KorvoAppBase::VideoStatsText()
{
    uint32_t videoTotal = 0;
    uint32_t videoFree = 0;
    if (mDDInterface != nullptr) {
        platform::DirectDraw* dd = mDDInterface->mDD7 != nullptr ? mDDInterface->mDD7 : mDDInterface->mDD;
        if (dd != nullptr && dd->GetAvailableVidMem(platform::ddcaps::kVideoMemory, &videoTotal, &videoFree) < 0) {
            videoTotal = 0;
            videoFree = 0;
        }
    }

    // Texture formats 1, 2, 4 and 8 by their bit's position.
    struct FormatUse {
        int count = 0;
        int64_t bytes = 0;
    };
    FormatUse formats[4];
    int64_t textureTotal = 0;
    int numImages = 0;
    {
        CritSectLock lock(DisplayLock());
        numImages = int(mMemoryImageSet.size());
        for (MemoryImage* image : mMemoryImageSet) {
            if (image == nullptr || image->mTexture == nullptr)
                continue;
            const TextureData* data = static_cast<const TextureData*>(image->mTexture);
            textureTotal += data->mTextureBytes;
            int slot = -1;
            switch (data->mFormat) {
            case kTextureA8R8G8B8: slot = 0; break;
            case kTextureA4R4G4B4: slot = 1; break;
            case kTextureR5G6B5: slot = 2; break;
            case kTexturePalette8: slot = 3; break;
            default: break;
            }
            if (slot >= 0) {
                ++formats[slot].count;
                formats[slot].bytes += data->mTextureBytes;
            }
        }
    }

    const char* support = "Unsupported";
    if (mDDInterface != nullptr && mDDInterface->mD3DTester != nullptr && mDDInterface->mD3DFailureReason.empty())
        support = mDDInterface->mD3DWarning.empty() ? "Recommended" : "Supported";
    const bool is3D = mDDInterface != nullptr && mDDInterface->mIs3D;

    std::string text;
    text += StrFormat("3D-Mode is %s (3D is %s on this system)\r\n\r\n", is3D ? "On" : "Off", support);
    text += StrFormat("Num Images: %d\r\n", numImages);
    text += StrFormat("Num Sounds: %d\r\n", mSoundManager != nullptr ? mSoundManager->GetNumSounds() : 0);
    text += StrFormat("Video Memory: %s/%s KB\r\n", KiloBytes(int64_t(videoTotal) - int64_t(videoFree)).c_str(),
                      KiloBytes(videoTotal).c_str());
    text += StrFormat("Texture Memory: %s KB\r\n", KiloBytes(textureTotal).c_str());
    static const char* const kFormatNames[4] = {"A8R8G8B8", "A4R4G4B4", "R5G6B5", "Palette8"};
    for (int i = 0; i < 4; ++i)
        text += StrFormat("%s: %d - %s KB\r\n", kFormatNames[i], formats[i].count, KiloBytes(formats[i].bytes).c_str());
    return text;
}

void KorvoAppBase::ShowVideoStats()
{
    MsgBoxAnsi(VideoStatsText(), "Video Stats", 0);
    mRunStartTick = platform::TickCountMs();
}

} // namespace Korvo
