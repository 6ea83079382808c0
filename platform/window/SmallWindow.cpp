/*
 * Provides a small window in two forms: one shown through SDL, and one without a display that
 * keeps what it is given in memory. Both turn frames into 32-bit ARGB rows and hand out messages
 * one at a time, oldest first. The SDL form pulls events from SDL when its own queue is empty and
 * translates them; the other gives back what Post put in. OpenDisplaySmallWindow sets up the SDL
 * form step by step, and the destructor undoes however many steps succeeded.
 */
#include "platform/window/SmallWindow.h"

#include "platform/window/Clipboard.h"
#include "platform/host/SdlInput.h"

#include <SDL.h>

#include <cstring>

#include <utility>

namespace platform {

namespace {

// The window of a given SDL event; 0 for events of no window.
uint32_t EventWindowId(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT: return event.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP: return event.key.windowID;
    case SDL_TEXTINPUT: return event.text.windowID;
    case SDL_MOUSEMOTION: return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return event.button.windowID;
    case SDL_MOUSEWHEEL: return event.wheel.windowID;
    default: return 0;
    }
}

// Owns its SDL objects. OpenDisplaySmallWindow fills the fields one after another, so any of them
// may still be null when the object is destroyed.
class DisplaySmallWindow : public SmallWindow {
public:
    ~DisplaySmallWindow() override
    {
        // Taken down in the reverse order of making: the texture belongs to the renderer and the
        // renderer draws into the window, so each must go before what it depends on.
        if (mTexture)
            SDL_DestroyTexture(mTexture);
        if (mRenderer)
            SDL_DestroyRenderer(mRenderer);
        if (mWindow)
            SDL_DestroyWindow(mWindow);
        if (mVideoStarted)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void Present(const FrameView& frame) override
    {
        if (!mRenderer || frame.width <= 0 || frame.height <= 0 || frame.pixels == nullptr)
            return;
        // The texture is kept between frames and remade only when the frame size changes. If
        // making it fails, mTexture is left null and the next frame tries again.
        if (!mTexture || frame.width != mTextureWidth || frame.height != mTextureHeight) {
            if (mTexture)
                SDL_DestroyTexture(mTexture);
            mTexture = SDL_CreateTexture(mRenderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         frame.width, frame.height);
            mTextureWidth = frame.width;
            mTextureHeight = frame.height;
            if (!mTexture)
                return;
        }
        void* texels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(mTexture, nullptr, &texels, &pitch) != 0)
            return;
        // Rows are placed by each side's own pitch, since a locked texture's rows may be longer
        // than width * 4 bytes.
        for (int y = 0; y < frame.height; ++y)
            ConvertRowToArgb(frame.pixels + size_t(y) * size_t(frame.pitch), frame.format, frame.width,
                             reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + size_t(y) * size_t(pitch)));
        SDL_UnlockTexture(mTexture);
        SDL_RenderClear(mRenderer);
        // Null rectangles stretch the whole texture over the whole window, so a frame of another
        // size is scaled to fit.
        SDL_RenderCopy(mRenderer, mTexture, nullptr, nullptr);
        SDL_RenderPresent(mRenderer);
    }

    bool NextMessage(SmallWindowMessage& out) override
    {
        // One event may give no message or several, so polling goes on until something is ready or
        // SDL has no more events. It never waits: false means nothing is there now.
        while (mReady.empty()) {
            SDL_Event event;
            if (SDL_PollEvent(&event) == 0)
                return false;
            // Events of other windows, or of none, are already off SDL's queue here and are
            // dropped.
            if (EventWindowId(event) != mWindowId)
                continue;
            std::vector<InputMessage> messages;
            TranslateSdlEvent(event, mInput, messages);
            for (const InputMessage& message : messages)
                mReady.push_back({message.message, message.wParam, message.lParam});
        }
        out = mReady.front();
        mReady.pop_front();
        return true;
    }

    void SetVisible(bool visible) override
    {
        if (!mWindow)
            return;
        if (visible) {
            SDL_ShowWindow(mWindow);
            SDL_RaiseWindow(mWindow);
        } else {
            SDL_HideWindow(mWindow);
        }
    }

    bool OfferClipboardText(std::string_view latin1) override
    {
        // X hands the text to another program only while its owner answers:
        // SDL's owner is answered by whichever thread pumps the events, here
        // the one that takes this window's messages.
        return mWindow && SDL_SetClipboardText(ClipboardUtf8(latin1).c_str()) == 0;
    }

    SDL_Window* mWindow = nullptr;
    SDL_Renderer* mRenderer = nullptr;
    SDL_Texture* mTexture = nullptr;
    int mTextureWidth = 0;
    int mTextureHeight = 0;
    uint32_t mWindowId = 0;
    // Set only once the video subsystem has started, so the destructor's quit matches exactly one
    // successful start.
    bool mVideoStarted = false;
    SdlInputState mInput;
    // Translated messages not yet handed out, oldest first.
    std::deque<SmallWindowMessage> mReady;
};

} // namespace

// Gives null on failure and, where error is not null, the reason in it. The window comes back
// hidden; SetVisible shows it.
std::unique_ptr<SmallWindow> OpenDisplaySmallWindow(const std::string& title, int x, int y, int clientWidth,
                                                    int clientHeight, std::string* error)
{
    // Copies SDL's error text before the half-built window is destroyed on return, as its clean-up
    // calls SDL again and could replace that text.
    auto fail = [error](const char* what) -> std::unique_ptr<SmallWindow> {
        if (error) {
            *error = what;
            *error += ": ";
            *error += SDL_GetError();
        }
        return nullptr;
    };
    auto window = std::make_unique<DisplaySmallWindow>();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail("SDL_InitSubSystem");
    window->mVideoStarted = true;
    // Without a screen (SDL's dummy and offscreen drivers) a window would
    // wait for input no one can give.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0) {
        // SDL itself reported no failure here, so the reason is given in words of its own.
        if (error)
            *error = "no screen to show a window on";
        return nullptr;
    }
    window->mWindow = SDL_CreateWindow(title.c_str(), x, y, clientWidth, clientHeight, SDL_WINDOW_HIDDEN);
    if (!window->mWindow)
        return fail("SDL_CreateWindow");
    window->mWindowId = SDL_GetWindowID(window->mWindow);
    // The software renderer: the state of the graphics driver is one of the
    // things a crash may have spoiled.
    window->mRenderer = SDL_CreateRenderer(window->mWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!window->mRenderer)
        return fail("SDL_CreateRenderer");
    // Window, output and frame start at the same size, so the input state describes a picture
    // shown unscaled.
    SdlInputState& input = window->mInput;
    input.windowWidth = input.outputWidth = input.frameWidth = clientWidth;
    input.windowHeight = input.outputHeight = input.frameHeight = clientHeight;
    // SDL sends text input events only while text input is on.
    SDL_StartTextInput();
    return window;
}

HeadlessSmallWindow::HeadlessSmallWindow(std::string title, int x, int y, int clientWidth, int clientHeight)
    : mTitle(std::move(title)), mX(x), mY(y), mClientWidth(clientWidth), mClientHeight(clientHeight)
{
}

// Keeps the latest frame as packed ARGB with no gap between rows: in a frame 100 wide, row 2
// starts at pixel 200. An empty frame leaves the earlier picture and the count as they were.
void HeadlessSmallWindow::Present(const FrameView& frame)
{
    if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0)
        return;
    mFrame.assign(size_t(frame.width) * size_t(frame.height), 0);
    for (int y = 0; y < frame.height; ++y)
        ConvertRowToArgb(frame.pixels + size_t(y) * size_t(frame.pitch), frame.format, frame.width,
                         mFrame.data() + size_t(y) * size_t(frame.width));
    mFrameWidth = frame.width;
    mFrameHeight = frame.height;
    ++mPresentCount;
}

bool HeadlessSmallWindow::NextMessage(SmallWindowMessage& out)
{
    if (mPending.empty())
        return false;
    out = mPending.front();
    mPending.pop_front();
    return true;
}

// Stores the same UTF-8 the SDL form would offer, already cut at the first zero byte.
bool HeadlessSmallWindow::OfferClipboardText(std::string_view latin1)
{
    mClipboard = ClipboardUtf8(latin1);
    return true;
}

// Queues a message behind those already waiting; NextMessage returns them in the order posted.
void HeadlessSmallWindow::Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    mPending.push_back({message, wParam, lParam});
}

} // namespace platform
