#include "platform/host/SdlHost.h"

#include "platform/net/Browser.h"
#include "platform/window/CursorShape.h"
#include "platform/window/Window.h"
#include "platform/system/DebugOutput.h"
#include "platform/sound/DirectSoundOutput.h"
#include "platform/system/Process.h"
#include "platform/host/SdlInput.h"
#include "platform/host/SdlMessageBox.h"
#include "platform/host/SdlX11.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace platform {

namespace {

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t cp = text[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD; // a lone half of a pair
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

SDL_SystemCursor SdlSystemCursor(SystemCursor kind)
{
    switch (kind) {
    case SystemCursor::Arrow: return SDL_SYSTEM_CURSOR_ARROW;
    case SystemCursor::IBeam: return SDL_SYSTEM_CURSOR_IBEAM;
    case SystemCursor::No: return SDL_SYSTEM_CURSOR_NO;
    case SystemCursor::SizeAll: return SDL_SYSTEM_CURSOR_SIZEALL;
    case SystemCursor::SizeNESW: return SDL_SYSTEM_CURSOR_SIZENESW;
    case SystemCursor::SizeNS: return SDL_SYSTEM_CURSOR_SIZENS;
    case SystemCursor::SizeNWSE: return SDL_SYSTEM_CURSOR_SIZENWSE;
    case SystemCursor::SizeWE: return SDL_SYSTEM_CURSOR_SIZEWE;
    case SystemCursor::Wait: return SDL_SYSTEM_CURSOR_WAIT;
    }
    return SDL_SYSTEM_CURSOR_ARROW;
}

} // namespace

struct SdlHost::InputState : SdlInputState {};

SdlHost::SdlHost() : mInput(std::make_unique<InputState>()) {}

std::unique_ptr<SdlHost> SdlHost::Create(const std::string& title, int logicalWidth, int logicalHeight,
                                         std::string* error)
{
    auto fail = [error](const char* what) -> std::unique_ptr<SdlHost> {
        if (error)
            *error = std::string(what) + ": " + SDL_GetError();
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("SDL_InitSubSystem");

    std::unique_ptr<SdlHost> host(new SdlHost());
    host->mLogicalWidth = logicalWidth;
    host->mLogicalHeight = logicalHeight;
    host->mFrameWidth = logicalWidth;
    host->mFrameHeight = logicalHeight;
    host->mWindow = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     logicalWidth, logicalHeight, 0);
    if (!host->mWindow)
        return fail("SDL_CreateWindow");
    // A later start of the video (another host, a display restarted) must
    // find the X server as this one did.
    HoldX11Server(host->mWindow);
    // A request the X server refuses fails; it does not end the game.
    SurviveX11Errors(host->mWindow);
    // Nor does its window destroyed by another program leave it running
    // unseen: that is told as the window's close.
    WatchX11WindowDestroyed();
    // Where the X server offers no direct rendering (Xvfb, a remote display)
    // OpenGL runs in software: it takes about a second to start and presents
    // no faster than SDL's own software renderer, which starts at once. A
    // render driver the user names is left to SDL.
    if (!SDL_GetHint(SDL_HINT_RENDER_DRIVER) && X11OffersNoDirectRendering(host->mWindow)) {
        // Or the software renderer itself would draw through an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        host->mRenderer = SDL_CreateRenderer(host->mWindow, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!host->mRenderer)
        host->mRenderer =
            SDL_CreateRenderer(host->mWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!host->mRenderer)
        host->mRenderer = SDL_CreateRenderer(host->mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!host->mRenderer)
        return fail("SDL_CreateRenderer");
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(host->mRenderer, &info) == 0) {
        // SDL's software renderer says it keeps vsync, but its presents hand
        // the pixels to the window system, which shows them at once: they
        // never wait for a refresh, and the display must wait instead.
        const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
        host->mVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !software;
        host->mWindowKeepsPixels = software;
    }
    host->mWakeEvent = SDL_RegisterEvents(1);
    SDL_AddEventWatch(&SdlHost::WatchWindowEvents, host.get());
    // Characters always arrive as text events.
    SDL_StartTextInput();
    // Sound is optional: without an audio device the game runs silent.
    std::string audioError;
    host->mAudio = SdlAudioOutput::Open(&audioError);
    if (!host->mAudio) {
        std::string line = "no audio output (";
        line += audioError;
        line += ")\n";
        OutputDebugText(line);
    }
    // A program that ends through the process exit (a fatal message, a second
    // copy stepping aside) never destroys its host: the window goes first.
    SdlHost* raw = host.get();
    SetExitHook([raw] {
        if (raw->mWindow)
            SDL_HideWindow(raw->mWindow);
        SDL_Quit();
    });
    return host;
}

SdlHost::~SdlHost()
{
    // A box another thread still waits on is not shown once SDL goes.
    CloseMessageBoxes();
    SetExitHook(nullptr);
    SDL_DelEventWatch(&SdlHost::WatchWindowEvents, this);
    mAudio.reset();
    if (!mCursors.empty()) {
        SDL_SetCursor(SDL_GetDefaultCursor());
        for (const auto& entry : mCursors)
            if (entry.second)
                SDL_FreeCursor(entry.second);
    }
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    // 3D devices still holding textures of the renderer leave them to it.
    mRendererAlive.reset();
    if (mRenderer) {
        SDL_SetRenderTarget(mRenderer, nullptr);
        SDL_DestroyRenderer(mRenderer);
    }
    if (mWindow)
        DestroyWindowSurvivingX11Errors(mWindow);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    // The last user of SDL also releases its process-wide state.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

bool SdlHost::EnsureTexture(int width, int height)
{
    if (mTexture && mTextureWidth == width && mTextureHeight == height)
        return true;
    if (mTexture)
        SDL_DestroyTexture(mTexture);
    mShownKnown = false;
    // Smooth scaling of the logical screen into a window of another size.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // Opaque texels in the window's own layout: the renderer copies them as
    // they are, where a texture with alpha would be blended pixel by pixel.
    mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (mTexture)
        SDL_SetTextureBlendMode(mTexture, SDL_BLENDMODE_NONE);
    mTextureWidth = mTexture ? width : 0;
    mTextureHeight = mTexture ? height : 0;
    mTextureFiltered = mTexture != nullptr;
    return mTexture != nullptr;
}

DeviceRendererRef SdlHost::DeviceRenderer()
{
    SDL_RendererInfo info;
    if (!mRenderer || SDL_GetRendererInfo(mRenderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE))
        return {};
    if (!mRendererAlive)
        mRendererAlive = std::make_shared<const int>(0);
    return DeviceRendererRef{mRenderer, mRendererAlive, (info.flags & SDL_RENDERER_SOFTWARE) != 0};
}

bool SdlHost::Present(const FrameView& frame)
{
    // A 3D device may have left its picture as the renderer's target.
    if (mRenderer)
        SDL_SetRenderTarget(mRenderer, nullptr);
    if (!mRenderer || frame.width <= 0 || frame.height <= 0 || !EnsureTexture(frame.width, frame.height))
        return false;
    int outW = 0;
    int outH = 0;
    if (SDL_GetRendererOutputSize(mRenderer, &outW, &outH) != 0)
        return false;

    // Only the areas that differ from the frame on screen are converted; a
    // frame equal to it is not shown again (a still screen costs next to
    // nothing), except every kReshowEvery-th time, in case the window lost
    // its pixels without telling.
    const int bpp = FrameBytesPerPixel(frame.format);
    const size_t rowBytes = size_t(frame.width) * size_t(bpp);
    const bool sameShape = mShownKnown && mShown.width == frame.width && mShown.height == frame.height &&
                           mShown.format == frame.format && mShown.outputWidth == outW &&
                           mShown.outputHeight == outH;
    FrameView::Area areas[FrameView::kMaxChangedRects];
    int areaCount = 0;
    bool partial = false; // the areas are all that changed on screen
    // A frame that tells what changed since the one before it needs no
    // comparing, and no copy kept to compare with.
    const bool told = frame.rowsChangedKnown;
    if (sameShape && told) {
        partial = true;
        auto add = [&](const FrameView::Area& area) {
            const FrameView::Area inside{std::max(area.left, 0), std::max(area.top, 0),
                                         std::min(area.right, frame.width), std::min(area.bottom, frame.height)};
            if (inside.left < inside.right && inside.top < inside.bottom)
                areas[areaCount++] = inside;
        };
        const int given = std::clamp(frame.changedAreaCount, 0, FrameView::kMaxChangedRects);
        for (int i = 0; i < given; ++i)
            add(frame.changedAreas[i]);
        if (given == 0)
            add(FrameView::Area{0, frame.changedTop, frame.width, frame.changedBottom});
        if (areaCount == 0) {
            if (++mEqualFrames < kReshowEvery)
                return true;
            partial = false; // nothing to convert: the texture holds the frame
        }
    } else if (!sameShape || !mShown.pixelsKept) {
        // Every row is converted.
        mShown.width = frame.width;
        mShown.height = frame.height;
        mShown.format = frame.format;
        mShown.outputWidth = outW;
        mShown.outputHeight = outH;
        mShown.pixelsKept = !told;
        if (told)
            std::vector<uint8_t>().swap(mShown.pixels);
        else
            mShown.pixels.resize(rowBytes * size_t(frame.height));
        areas[areaCount++] = FrameView::Area{0, 0, frame.width, frame.height};
    } else {
        const uint8_t* shown = mShown.pixels.data();
        auto rowDiffers = [&](int y) {
            return std::memcmp(frame.pixels + size_t(y) * size_t(frame.pitch), shown + size_t(y) * rowBytes,
                               rowBytes) != 0;
        };
        int first = 0;
        int last = frame.height - 1;
        while (first < frame.height && !rowDiffers(first))
            ++first;
        if (first == frame.height) {
            if (++mEqualFrames < kReshowEvery)
                return true;
        } else {
            while (last > first && !rowDiffers(last))
                --last;
            areas[areaCount++] = FrameView::Area{0, first, frame.width, last + 1};
            partial = true;
        }
    }
    // On SDL's software renderer, of a frame shown 1:1 over a window that
    // holds the frame before it, the areas are converted straight into the
    // window's pixels and only they are sent to the window system: the
    // renderer's copy from the texture would be a second pass over them.
    // The texture then lags behind the window until a whole present needs
    // it, which converts the whole frame first.
    if (partial && areaCount > 0) {
        if (SDL_Surface* surface = DirectSurface(frame.width, frame.height, outW, outH)) {
            SDL_Rect rects[FrameView::kMaxChangedRects];
            for (int i = 0; i < areaCount; ++i) {
                const FrameView::Area& area = areas[i];
                rects[i] = SDL_Rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
                ConvertArea(frame, area,
                            static_cast<uint8_t*>(surface->pixels) + size_t(area.top) * size_t(surface->pitch) +
                                size_t(area.left) * 4,
                            surface->pitch);
            }
            mTextureLags = true;
            mFrameWidth = frame.width;
            mFrameHeight = frame.height;
            if (SDL_UpdateWindowSurfaceRects(mWindow, rects, areaCount) == 0) {
                mEqualFrames = 0;
                ++mFramesShown;
                ++mFramesShownDirectly;
                return true;
            }
            // The surface went (a resize not yet reported): shown whole.
            mWindowHoldsFrame = false;
        }
    }
    // The renderer shows the texture: one that lags behind the window is
    // first given the whole frame.
    if (mTextureLags) {
        areaCount = 0;
        areas[areaCount++] = FrameView::Area{0, 0, frame.width, frame.height};
        partial = false;
    }
    for (int i = 0; i < areaCount; ++i) {
        const FrameView::Area& area = areas[i];
        SDL_Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
        void* texels = nullptr;
        int texPitch = 0;
        if (SDL_LockTexture(mTexture, &rect, &texels, &texPitch) != 0) {
            mShownKnown = false;
            return false;
        }
        ConvertArea(frame, area, static_cast<uint8_t*>(texels), texPitch);
        SDL_UnlockTexture(mTexture);
        if (area.left == 0 && area.top == 0 && area.right == frame.width && area.bottom == frame.height)
            mTextureLags = false;
    }
    mShownKnown = true;
    mFrameWidth = frame.width;
    mFrameHeight = frame.height;
    if (!(partial ? ShowTexture(outW, outH, areas, areaCount) : ShowTexture(outW, outH))) {
        mShownKnown = false;
        return false;
    }
    return true;
}

void SdlHost::ConvertArea(const FrameView& frame, const FrameView::Area& area, uint8_t* out, int outPitch)
{
    const int bpp = FrameBytesPerPixel(frame.format);
    const size_t rowBytes = size_t(frame.width) * size_t(bpp);
    const size_t skip = size_t(area.left) * size_t(bpp);
    const int width = area.right - area.left;
    const size_t bytes = size_t(width) * size_t(bpp);
    for (int y = area.top; y < area.bottom; ++y) {
        const uint8_t* src = frame.pixels + size_t(y) * size_t(frame.pitch) + skip;
        ConvertRowToArgb(src, frame.format, width,
                         reinterpret_cast<uint32_t*>(out + size_t(y - area.top) * size_t(outPitch)));
        if (mShown.pixelsKept)
            std::memcpy(mShown.pixels.data() + size_t(y) * rowBytes + skip, src, bytes);
    }
}

SDL_Surface* SdlHost::DirectSurface(int frameWidth, int frameHeight, int outW, int outH)
{
    if (!mWindowKeepsPixels || !mWindowHoldsFrame || outW != frameWidth || outH != frameHeight)
        return nullptr;
    // Nothing the renderer still holds may land on the window after us.
    if (SDL_RenderFlush(mRenderer) != 0)
        return nullptr;
    SDL_Surface* surface = SDL_GetWindowSurface(mWindow);
    // The converter writes 32-bit words with red, green and blue from the
    // top: another layout of the window's pixels takes the renderer's copy.
    if (!surface || !surface->pixels || surface->w != outW || surface->h != outH || SDL_MUSTLOCK(surface) ||
        (surface->format->format != SDL_PIXELFORMAT_RGB888 && surface->format->format != SDL_PIXELFORMAT_ARGB8888))
        return nullptr;
    return surface;
}

bool SdlHost::ShowTexture(int outW, int outH, const FrameView::Area* areas, int areaCount)
{
    PresentRect place = LetterboxRect(mTextureWidth, mTextureHeight, outW, outH);
    SDL_Rect dst{place.x, place.y, place.width, place.height};
    // Filtering a frame shown 1:1 changes no pixel but costs the renderer
    // a filtered read of each: only a scaled frame is filtered.
    const bool scaled = place.width != mTextureWidth || place.height != mTextureHeight;
    if (scaled != mTextureFiltered && SDL_SetTextureScaleMode(mTexture, scaled ? SDL_ScaleModeLinear
                                                                              : SDL_ScaleModeNearest) == 0)
        mTextureFiltered = scaled;
    // SDL keeps no buffer contents between frames: the bars beside a
    // letterboxed frame are cleared so they stay black. A frame that covers
    // the whole output needs no clearing.
    const bool covers = place.x == 0 && place.y == 0 && place.width == outW && place.height == outH;
    // SDL's software renderer draws straight into the window's own pixels,
    // which keep the frame shown last: of a frame shown 1:1 over the whole
    // window only the areas that changed are copied, and only they are sent
    // to the window system (a present would send the whole window).
    if (mWindowKeepsPixels && mWindowHoldsFrame && covers && !scaled && areas != nullptr && areaCount > 0 &&
        areaCount <= FrameView::kMaxChangedRects) {
        SDL_Rect rects[FrameView::kMaxChangedRects];
        for (int i = 0; i < areaCount; ++i) {
            rects[i] = SDL_Rect{areas[i].left, areas[i].top, areas[i].right - areas[i].left,
                                areas[i].bottom - areas[i].top};
            if (SDL_RenderCopy(mRenderer, mTexture, &rects[i], &rects[i]) != 0) {
                mWindowHoldsFrame = false;
                return false;
            }
        }
        // The window's surface may have been replaced (a resize SDL has not
        // reported yet): then the renderer's own present sends it whole.
        if (SDL_RenderFlush(mRenderer) != 0 || SDL_UpdateWindowSurfaceRects(mWindow, rects, areaCount) != 0)
            SDL_RenderPresent(mRenderer);
    } else {
        mWindowHoldsFrame = false;
        SDL_SetRenderDrawColor(mRenderer, 0, 0, 0, 255);
        if ((!covers && SDL_RenderClear(mRenderer) != 0) ||
            SDL_RenderCopy(mRenderer, mTexture, nullptr, &dst) != 0)
            return false;
        mWindowHoldsFrame = covers && !scaled;
        SDL_RenderPresent(mRenderer);
    }
    mEqualFrames = 0;
    ++mFramesShown;
    return true;
}

void SdlHost::ShowAgain()
{
    if (!mRenderer || !mTexture || !mShownKnown)
        return;
    int outW = 0;
    int outH = 0;
    SDL_SetRenderTarget(mRenderer, nullptr);
    if (SDL_GetRendererOutputSize(mRenderer, &outW, &outH) != 0 || outW != mShown.outputWidth ||
        outH != mShown.outputHeight) {
        // Shown anew by the next present, at the new size.
        mShownKnown = false;
        return;
    }
    if (mTextureLags) {
        // The texture misses what went straight into the window's pixels;
        // they still hold the frame unless SDL replaced them (a resize),
        // and then the next present converts the frame whole.
        if (!mWindowHoldsFrame || SDL_UpdateWindowSurface(mWindow) != 0) {
            mShownKnown = false;
            return;
        }
        mEqualFrames = 0;
        ++mFramesShown;
        return;
    }
    if (!ShowTexture(outW, outH))
        mShownKnown = false;
}

int SdlHost::WatchWindowEvents(void* host, SDL_Event* event)
{
    // Called as SDL queues the event, before anything else may draw: SDL has
    // just dropped the window's pixels (the renderer takes new ones too).
    auto* self = static_cast<SdlHost*>(host);
    if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_SIZE_CHANGED && self->mWindow &&
        event->window.windowID == SDL_GetWindowID(self->mWindow))
        self->mWindowHoldsFrame = false;
    return 1;
}

int SdlHost::RefreshRate() const
{
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(DisplayIndex(), &mode) != 0)
        return 0;
    return mode.refresh_rate;
}

bool SdlHost::SetFullScreen(bool on)
{
    if (!mWindow)
        return !on;
    if (on == mFullScreen)
        return true;
    if (on && mFullScreenRefused)
        return false;
    mShownKnown = false;
    if (SDL_SetWindowFullscreen(mWindow, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0)
        mFullScreen = on;
    if (!mFullScreen)
        SDL_SetWindowSize(mWindow, mLogicalWidth, mLogicalHeight);
    // A hidden window is confirmed once it shows (ApplyScreenWindow): a
    // window manager acts on a window only when it is mapped.
    if (mFullScreen && !(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_HIDDEN))
        return ConfirmFullScreen();
    return mFullScreen == on;
}

bool SdlHost::ConfirmFullScreen()
{
    // Under X11 the window manager carries the switch out, a moment later or
    // never (none runs, or it keeps the window as it is), and SDL reports the
    // desktop's size at once either way: the X server's answer counts. When
    // the server says that no manager able to do it runs, nobody will:
    // there is nothing to wait for.
    constexpr int kWaitMs = 1000;
    constexpr int kPollMs = 10;
    SDL_Rect desktop;
    if (SDL_GetDisplayBounds(DisplayIndex(), &desktop) != 0)
        return true;
    const bool managed = X11FindFullScreenManager(mWindow) != X11FullScreenManager::Absent;
    for (int waited = 0;; waited += kPollMs) {
        int width = 0;
        int height = 0;
        // Another video driver: SDL's own word is all there is.
        if (!X11WindowSize(mWindow, width, height))
            return true;
        if (width >= desktop.w && height >= desktop.h)
            return true;
        if (!managed || waited >= kWaitMs)
            break;
        SDL_Delay(kPollMs);
    }
    OutputDebugText(managed ? "full screen refused: the window manager kept the window\n"
                            : "full screen refused: no window manager to carry it out\n");
    mFullScreenRefused = true;
    SDL_SetWindowFullscreen(mWindow, 0);
    mFullScreen = false;
    SDL_SetWindowSize(mWindow, mLogicalWidth, mLogicalHeight);
    return false;
}

void SdlHost::GetClientSize(int& width, int& height) const
{
    width = mLogicalWidth;
    height = mLogicalHeight;
    if (mWindow)
        SDL_GetWindowSize(mWindow, &width, &height);
}

AdapterNames SdlHost::Adapter() const
{
    AdapterNames names;
    SDL_RendererInfo info;
    if (mRenderer && SDL_GetRendererInfo(mRenderer, &info) == 0 && info.name) {
        names.renderer = info.name;
        names.hardware = (info.flags & SDL_RENDERER_ACCELERATED) != 0 && names.renderer != "software";
    }
    if (const char* driver = SDL_GetCurrentVideoDriver())
        names.videoDriver = driver;
    return names;
}

int SdlHost::DisplayIndex() const
{
    int index = mWindow ? SDL_GetWindowDisplayIndex(mWindow) : 0;
    return index < 0 ? 0 : index;
}

void SdlHost::PumpNativeEvents()
{
    SdlInputState& input = *mInput;
    if (mWindow) {
        SDL_GetWindowSize(mWindow, &input.windowWidth, &input.windowHeight);
        if (!mRenderer || SDL_GetRendererOutputSize(mRenderer, &input.outputWidth, &input.outputHeight) != 0) {
            input.outputWidth = input.windowWidth;
            input.outputHeight = input.windowHeight;
        }
    }
    input.frameWidth = mFrameWidth;
    input.frameHeight = mFrameHeight;

    SDL_Event event;
    bool windowChanged = false;
    bool pixelsLost = false;
    while (SDL_PollEvent(&event)) {
        if (event.type == mWakeEvent)
            continue;
        if (event.type == SDL_SYSWMEVENT) {
            if (X11WindowDestroyed(event.syswm.msg, mWindow)) {
                OutputDebugText("the window was destroyed by another program: the game closes\n");
                DeliverScreenMessage(wm::kClose, 0, 0);
            }
            continue;
        }
        windowChanged = windowChanged || event.type == SDL_WINDOWEVENT;
        if (event.type == SDL_WINDOWEVENT &&
            (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SHOWN ||
             event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            pixelsLost = true;
        DeliverSdlEvent(event, input);
    }
    // The window's pixels are the host's to give back: a frame that does not
    // change is not presented again by the game.
    if (pixelsLost)
        ShowAgain();

    // SDL's own view of the pointer also covers a window that appeared under
    // a pointer that has not moved since.
    if (mWindow) {
        bool over = SDL_GetMouseFocus() == mWindow;
        if (over != input.pointerOver) {
            input.pointerOver = over;
            ReportPointerOver(over);
        }
        if (over) {
            int wx = 0;
            int wy = 0;
            SDL_GetMouseState(&wx, &wy);
            int x = 0;
            int y = 0;
            MapWindowPointToFrame(input, wx, wy, x, y);
            if (!input.pointerKnown || x != input.pointerX || y != input.pointerY) {
                input.pointerKnown = true;
                input.pointerX = x;
                input.pointerY = y;
                ReportPointerPosition(x, y);
            }
        }
    }
    // Asking costs a round trip to the display server: only after the window changed.
    if (!mFrameKnown && windowChanged)
        RefreshFrameSize();
    if (mPlacementWatched && windowChanged)
        SettlePlacement();
    ServicePresentRequests();
}

void SdlHost::WatchPlacement(ClientPoint wanted)
{
    // Long enough for a window manager to frame and place a window it has
    // just been shown; a player's own move later is never undone.
    constexpr uint32_t kWatchMs = 3000;
    mPlacementWatched = true;
    mPlacementWanted = wanted;
    mPlacementWatchEnd = SDL_GetTicks() + kWatchMs;
}

void SdlHost::SettlePlacement()
{
    if (!mWindow || mFullScreen || int32_t(SDL_GetTicks() - mPlacementWatchEnd) >= 0) {
        mPlacementWatched = false;
        return;
    }
    // The frame must be the one the window has now, or nothing is known.
    if (!mFrameKnown)
        return;
    ClientPoint shown;
    SDL_GetWindowPosition(mWindow, &shown.x, &shown.y);
    if (shown == mPlacementWanted)
        return; // where it was asked for, so far: the manager may still move it
    mPlacementWatched = false;
    // SDL knows the frame by now and places the client area itself.
    const std::optional<ClientPoint> back = ClientPlacementToRestore(mPlacementWanted, shown, mFrame);
    if (!back)
        return;
    SDL_SetWindowPosition(mWindow, back->x, back->y);
    // SDL takes the position as its own at once and reports no move back to
    // where it already thinks the window is: the window system hears of it
    // here, or it would keep (and the game save) the frame's misplacement.
    DeliverScreenMessage(wm::kMove, 0, MakePointParam(back->x, back->y));
}

void SdlHost::RefreshFrameSize()
{
    if (!mWindow || mFullScreen || (SDL_GetWindowFlags(mWindow) & SDL_WINDOW_HIDDEN))
        return;
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
    // Known only once the desktop has decorated the shown window.
    if (SDL_GetWindowBordersSize(mWindow, &top, &left, &bottom, &right) != 0 || (top | left | bottom | right) == 0)
        return;
    mFrame = FrameSize{left, top, right, bottom};
    mFrameKnown = true;
}

void SdlHost::ApplyScreenWindow(const ScreenWindowState& state)
{
    if (!mWindow)
        return;
    if (!state.visible) {
        SDL_HideWindow(mWindow); // keeps its title until a window shows again
        return;
    }
    std::string title = Utf16ToUtf8(state.title);
    const char* shown = SDL_GetWindowTitle(mWindow);
    if (!shown || title != shown)
        SDL_SetWindowTitle(mWindow, title.c_str());
    if (!state.fullScreen && state.clientWidth > 0 && state.clientHeight > 0) {
        mLogicalWidth = state.clientWidth;
        mLogicalHeight = state.clientHeight;
    }
    if (!state.fullScreen)
        mFullScreenRefused = false;
    const bool wasFullScreen = mFullScreen;
    SetFullScreen(state.fullScreen);
    uint32_t flags = SDL_GetWindowFlags(mWindow);
    if (!mFullScreen) {
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(mWindow, &w, &h);
        if (w != mLogicalWidth || h != mLogicalHeight)
            SDL_SetWindowSize(mWindow, mLogicalWidth, mLogicalHeight);
        int x = 0;
        int y = 0;
        SDL_GetWindowPosition(mWindow, &x, &y);
        const bool moved = x != state.clientX || y != state.clientY;
        if (moved)
            SDL_SetWindowPosition(mWindow, state.clientX, state.clientY);
        // Shown, back from full screen or moved: the manager frames and
        // places it anew, and the frame it had may have changed meanwhile.
        if (moved || wasFullScreen || (flags & SDL_WINDOW_HIDDEN)) {
            if (wasFullScreen)
                mFrameKnown = false;
            WatchPlacement(ClientPoint{state.clientX, state.clientY});
        }
    }
    if (flags & SDL_WINDOW_HIDDEN) {
        SDL_ShowWindow(mWindow);
        if (mFullScreen)
            ConfirmFullScreen();
    }
    if (state.minimized && !(flags & SDL_WINDOW_MINIMIZED))
        SDL_MinimizeWindow(mWindow);
    else if (!state.minimized && (flags & SDL_WINDOW_MINIMIZED))
        SDL_RestoreWindow(mWindow);
    RefreshFrameSize();
}

void SdlHost::RaiseScreenWindow()
{
    if (mWindow && !(SDL_GetWindowFlags(mWindow) & SDL_WINDOW_HIDDEN))
        SDL_RaiseWindow(mWindow);
}

SDL_Cursor* SdlHost::SdlCursorFor(const Cursor* cursor)
{
    auto found = mCursors.find(cursor->serial);
    if (found != mCursors.end())
        return found->second;
    SDL_Cursor* made = nullptr;
    if (cursor->system) {
        made = SDL_CreateSystemCursor(SdlSystemCursor(cursor->kind));
    } else {
        std::vector<uint8_t> data;
        std::vector<uint8_t> mask;
        ConvertCursorMasks(cursor->andMask.data(), cursor->xorMask.data(), cursor->andMask.size(), data, mask);
        made = SDL_CreateCursor(data.data(), mask.data(), cursor->width, cursor->height, cursor->hotX,
                                cursor->hotY);
    }
    // Remembered even when SDL could not make it (a driver without cursors),
    // so it is not asked again; the default cursor shows instead.
    mCursors[cursor->serial] = made;
    return made;
}

void SdlHost::SetPointerShape(const Cursor* cursor)
{
    if (!cursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor* shape = SdlCursorFor(cursor);
    SDL_SetCursor(shape ? shape : SDL_GetDefaultCursor());
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlHost::ForgetPointerShape(const Cursor* cursor)
{
    auto found = mCursors.find(cursor->serial);
    if (found == mCursors.end())
        return;
    if (found->second) {
        if (SDL_GetCursor() == found->second)
            SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_FreeCursor(found->second);
    }
    mCursors.erase(found);
}

void SdlHost::SetMouseCapture(bool captured)
{
    SDL_CaptureMouse(captured ? SDL_TRUE : SDL_FALSE);
}

ScreenRect SdlHost::WorkAreaRect() const
{
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(DisplayIndex(), &r) != 0)
        return DesktopRect();
    return ScreenRect{r.x, r.y, r.x + r.w, r.y + r.h};
}

ScreenRect SdlHost::DesktopRect() const
{
    SDL_Rect r;
    if (SDL_GetDisplayBounds(DisplayIndex(), &r) != 0)
        return ScreenRect{0, 0, mLogicalWidth, mLogicalHeight};
    return ScreenRect{r.x, r.y, r.x + r.w, r.y + r.h};
}

void SdlHost::OnPresentRequested()
{
    if (mWakeEvent == uint32_t(-1))
        return;
    SDL_Event wake;
    std::memset(&wake, 0, sizeof wake);
    wake.type = mWakeEvent;
    SDL_PushEvent(&wake);
}

std::optional<int> SdlHost::ShowMessageBoxNow(const MessageBoxRequest& request)
{
    // Over the window while it shows, so that a full-screen window does not
    // hide the box; a hidden or minimized window would take the box with it.
    SDL_Window* parent = nullptr;
    if (mWindow && !(SDL_GetWindowFlags(mWindow) & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)))
        parent = mWindow;
    return ShowSdlMessageBox(parent, request);
}

std::string SdlLibraryPath()
{
    Dl_info info;
    if (dladdr(reinterpret_cast<void*>(&SDL_Init), &info) == 0 || !info.dli_fname)
        return {};
    char resolved[4096];
    if (realpath(info.dli_fname, resolved))
        return resolved;
    return info.dli_fname;
}

bool SdlHost::OpenUrl(const std::string& url)
{
    return StartDesktopOpener(url);
}

bool SdlHost::SetClipboardTextUtf8(const std::string& text)
{
    // SDL's clipboard belongs to the thread that pumps its events; from any
    // other the clipboard counts as one that cannot be taken.
    if (!IsMainThread())
        return false;
    return SDL_SetClipboardText(text.c_str()) == 0;
}

std::string SdlHost::ClipboardTextUtf8()
{
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return {};
    std::string result(text);
    SDL_free(text);
    return result;
}

} // namespace platform
