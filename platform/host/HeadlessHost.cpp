/*
 * Keeps presented frames in memory as converted pixels and records the window system's requests as
 * plain values and counters that a test reads back. Present turns a frame into the newest entry of
 * a deque, reusing the pixel buffers of dropped frames. PumpNativeEvents drives the rest: it pulls
 * the sound, delivers the queued SDL events and then services the present requests. One
 * non-recursive mutex, mLock, guards the frames, the records and the event queue, and it is let go
 * before sleeping, delivering events or calling another method that locks. The settings, the sound
 * objects and the device renderer are used without it.
 */
#include "platform/host/HeadlessHost.h"

#include "platform/system/Clock.h"
#include "platform/sound/DirectSoundOutput.h"
#include "platform/host/SdlInput.h"

#include <SDL.h>

#include <algorithm>

namespace platform {

namespace {
// Under AddressSanitizer our own row conversion checks each word it moves,
// about ten times the cost of SDL's (whose library is not instrumented), and
// the tests present tens of thousands of frames; optimised, ours is the
// quicker. Both give the same opaque words.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kConvertThroughSdl = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// The feature test has an #if of its own because a preprocessor without __has_feature could not
// parse the call on the #elif line.
constexpr bool kConvertThroughSdl = true;
#else
constexpr bool kConvertThroughSdl = false;
#endif
#else
constexpr bool kConvertThroughSdl = false;
#endif
} // namespace

// SDL's software renderer over a small surface of its own: devices draw into
// textures of it, never into the surface.
struct HeadlessHost::OwnRenderer {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The renderer draws into the surface, so it is destroyed first. Either pointer may be null
    // when DeviceRenderer gave up halfway.
    ~OwnRenderer()
    {
        if (renderer) {
            // A device's picture still its target would be left behind.
            SDL_SetRenderTarget(renderer, nullptr);
            SDL_DestroyRenderer(renderer);
        }
        if (surface)
            SDL_FreeSurface(surface);
    }
};

// The events are guarded by mLock, while the state is used by PumpNativeEvents outside the lock
// and carries over from one pump to the next.
struct HeadlessHost::QueuedInput {
    std::deque<SDL_Event> events;
    SdlInputState state;
};

HeadlessHost::HeadlessHost(const HeadlessHostSettings& settings)
    : mSettings(settings), mPointerShape(LoadSystemCursor(SystemCursor::Arrow)),
      mInput(std::make_unique<QueuedInput>())
{
    if (mSettings.audio == HeadlessAudio::Pulled) {
        mAudioPump = std::make_unique<AudioPump>(mSettings.keptAudioFrames);
        mAudioPump->Pull(); // the count of due frames starts now
        // The listener holds a bare pointer to the pump, so it must be removed before the pump is
        // destroyed; the destructor sees to that.
        AudioPump* pump = mAudioPump.get();
        mClockListener = AddVirtualTimeListener([pump] { pump->Pull(); });
    } else if (mSettings.audio == HeadlessAudio::Sdl) {
        mSdlAudio = SdlAudioOutput::Open();
    }
}

HeadlessHost::~HeadlessHost()
{
    // Zero means no listener was added. Removal happens here, in the destructor's body, while
    // mAudioPump still exists: members are destroyed only after the body has run.
    if (mClockListener)
        RemoveVirtualTimeListener(mClockListener);
}

// Makes the renderer at the first call and hands out the same one afterwards. A failed attempt
// leaves mRenderer null, so the next call tries again. No lock is taken, so first calls must not
// overlap.
DeviceRendererRef HeadlessHost::DeviceRenderer()
{
    if (!mSettings.deviceRenderer)
        return {};
    if (!mRenderer) {
        auto own = std::make_shared<OwnRenderer>();
        // One pixel is enough, since the surface exists only because a software renderer cannot be
        // made without one.
        own->surface = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGB888);
        if (own->surface)
            own->renderer = SDL_CreateSoftwareRenderer(own->surface);
        // Leaving here drops the last reference to own, whose destructor frees the surface if that
        // much was made.
        if (!own->renderer)
            return {};
        mRenderer = std::move(own);
    }
    return DeviceRendererRef{mRenderer->renderer, mRenderer};
}

bool HeadlessHost::HasAudioOutput() const
{
    return mAudioPump || mSdlAudio;
}

void HeadlessHost::PumpAudio()
{
    if (mAudioPump)
        mAudioPump->Pull();
}

uint64_t HeadlessHost::AudioFramesMixed() const
{
    // Without a pump, that is with no audio or with an SDL device, the answer is 0 and the kept
    // output below is empty.
    return mAudioPump ? mAudioPump->FramesMixed() : 0;
}

std::vector<int16_t> HeadlessHost::AudioOutput() const
{
    return mAudioPump ? mAudioPump->KeptOutput() : std::vector<int16_t>{};
}

std::vector<int16_t> HeadlessHost::AudioOutput(size_t newestFrames) const
{
    return mAudioPump ? mAudioPump->KeptOutput(newestFrames) : std::vector<int16_t>{};
}

void HeadlessHost::ClearAudioOutput()
{
    if (mAudioPump)
        mAudioPump->ClearKept();
}

bool HeadlessHost::Present(const FrameView& frame)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        // An injected failure returns before anything is stored, counted or waited for. After
        // FailNextPresents(2), two presents give false and the third is kept as usual.
        if (mFailPresents > 0) {
            --mFailPresents;
            return false;
        }
        // The pixels of the frame dropped last are written over: a new
        // frame's worth of memory each present costs its page faults too.
        HeadlessFrame kept;
        kept.width = frame.width;
        kept.height = frame.height;
        kept.sourceFormat = frame.format;
        kept.tick = TickCountMs();
        kept.rowsChangedKnown = frame.rowsChangedKnown;
        kept.changedTop = frame.changedTop;
        kept.changedBottom = frame.changedBottom;
        // The count is clamped before it is used as an offset, so a negative one copies nothing
        // and a large one stops at the end of the array.
        kept.changedAreas.assign(frame.changedAreas,
                                 frame.changedAreas + std::clamp(frame.changedAreaCount, 0, FrameView::kMaxChangedRects));
        const size_t width = size_t(frame.width);
        // A frame that tells what changed since the one before it keeps the
        // rest of that one, as a window's picture does (the SDL host
        // converts only those areas too); the others are converted.
        int top = 0;
        int bottom = frame.height;
        HeadlessFrame* before = mFrames.empty() ? nullptr : &mFrames.back();
        // Old pixels can stand in for unchanged ones only if the size and source format match;
        // otherwise the whole frame is converted, whatever changes it reports.
        const bool keepsBefore = frame.rowsChangedKnown && before != nullptr && before->width == frame.width &&
                                 before->height == frame.height && before->sourceFormat == frame.format;
        // When no frame but the newest is kept, the one before is dropped
        // below anyway: its pixels are written over where they stand, as a
        // window's are, instead of copied whole first.
        const bool overBefore = keepsBefore && mSettings.keptFrames <= 1 && !before->pixels.empty();
        if (overBefore) {
            kept.pixels = std::move(before->pixels);
            // The explicit reset makes sure the vector is empty, which the trimming loop below
            // relies on to tell that this buffer has moved on.
            before->pixels = {};
        } else {
            kept.pixels = std::move(mSparePixels);
            mSparePixels = {};
        }
        // A reused buffer still holds old pixels here. They are either wanted, when written over
        // in place, or replaced by the copies and conversions below.
        kept.pixels.resize(width * size_t(frame.height));
        if (keepsBefore && frame.changedAreaCount > 0) {
            if (!overBefore)
                std::copy(before->pixels.begin(), before->pixels.end(), kept.pixels.begin());
            const int bpp = FrameBytesPerPixel(frame.format);
            for (int i = 0; i < std::min(frame.changedAreaCount, FrameView::kMaxChangedRects); ++i) {
                const FrameView::Area& area = frame.changedAreas[i];
                // Clamping right against left turns a reversed area into an empty one. In a frame
                // 1024 wide, -5 to 10 converts pixels 0 to 9, and 20 to 10 converts none.
                const int left = std::clamp(area.left, 0, frame.width);
                const int right = std::clamp(area.right, left, frame.width);
                for (int y = std::clamp(area.top, 0, frame.height); y < std::clamp(area.bottom, 0, frame.height);
                     ++y)
                    ConvertRowToArgb(frame.pixels + size_t(y) * size_t(frame.pitch) + size_t(left) * size_t(bpp),
                                     frame.format, right - left, kept.pixels.data() + size_t(y) * width + size_t(left));
            }
            // The areas are done, so an empty row range keeps both whole-row conversions below
            // from running.
            top = bottom = 0;
        } else if (keepsBefore) {
            // Only rows top to bottom - 1 are converted. With 100 and 120 in a frame 768 high,
            // rows 0 to 99 and 120 to 767 come from the frame before, and 20 rows are converted.
            top = std::clamp(frame.changedTop, 0, frame.height);
            bottom = std::clamp(frame.changedBottom, top, frame.height);
            if (!overBefore) {
                std::copy_n(before->pixels.begin(), size_t(top) * width, kept.pixels.begin());
                std::copy_n(before->pixels.begin() + static_cast<std::ptrdiff_t>(size_t(bottom) * width),
                            size_t(frame.height - bottom) * width,
                            kept.pixels.begin() + static_cast<std::ptrdiff_t>(size_t(bottom) * width));
            }
        }
        // Stays false when SDL reports an error, so the row loop below then does the same rows
        // itself.
        const bool convertedBySdl =
            kConvertThroughSdl && frame.format == FrameFormat::X8R8G8B8 && top < bottom &&
            SDL_ConvertPixels(frame.width, bottom - top, SDL_PIXELFORMAT_RGB888,
                              frame.pixels + size_t(top) * size_t(frame.pitch), frame.pitch,
                              SDL_PIXELFORMAT_ARGB8888, kept.pixels.data() + size_t(top) * width,
                              frame.width * 4) == 0;
        for (int y = top; y < bottom && !convertedBySdl; ++y)
            ConvertRowToArgb(frame.pixels + size_t(y) * size_t(frame.pitch), frame.format, frame.width,
                             kept.pixels.data() + size_t(y) * width);
        mFrames.push_back(std::move(kept));
        // The new frame is already in the deque, so with 32 kept the 33rd present drops the first.
        // With a limit of 0 the new frame goes too, yet the present still counts.
        while (mFrames.size() > mSettings.keptFrames && !mFrames.empty()) {
            // A frame whose pixels went on into the next keeps the spare one.
            if (!mFrames.front().pixels.empty())
                mSparePixels = std::move(mFrames.front().pixels);
            mFrames.pop_front();
        }
        ++mPresentCount;
    }
    // The wait comes after the lock is released, so other threads can read the records meanwhile.
    if (mSettings.presentWaitsForRefresh)
        SleepToNextRefresh(mSettings.refreshRate);
    return true;
}

bool HeadlessHost::SetFullScreen(bool on)
{
    std::lock_guard<std::mutex> guard(mLock);
    // Only a request to enter full screen can be refused; leaving is granted at all times. A
    // refused request from a windowed state gives false and counts no switch.
    const bool granted = !(on && mSettings.refuseFullScreen);
    const bool now = on && granted;
    if (mFullScreen != now)
        ++mFullScreenSwitches;
    mFullScreen = now;
    return granted;
}

bool HeadlessHost::IsFullScreen() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFullScreen;
}

void HeadlessHost::GetClientSize(int& width, int& height) const
{
    width = mSettings.clientWidth;
    height = mSettings.clientHeight;
}

size_t HeadlessHost::PresentCount() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mPresentCount;
}

std::vector<HeadlessFrame> HeadlessHost::Frames() const
{
    std::lock_guard<std::mutex> guard(mLock);
    // Copies every kept frame with its pixels: 32 frames of 1024 x 768 take about 96 MiB.
    // LastFrame copies just one.
    return std::vector<HeadlessFrame>(mFrames.begin(), mFrames.end());
}

HeadlessFrame HeadlessHost::LastFrame() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFrames.empty() ? HeadlessFrame{} : mFrames.back();
}

int HeadlessHost::PresentRequestsSeen() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRequestsSeen;
}

int HeadlessHost::FullScreenSwitches() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mFullScreenSwitches;
}

void HeadlessHost::FailNextPresents(int count)
{
    std::lock_guard<std::mutex> guard(mLock);
    // Replaces the count still outstanding rather than adding to it, so 0 cancels failures not yet
    // used up.
    mFailPresents = count;
}

void HeadlessHost::PumpNativeEvents()
{
    // On the machine's clock nothing else pulls the mixer.
    PumpAudio();
    std::deque<SDL_Event> events;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // The queue is swapped out so that delivery runs unlocked: a handler calling back into a
        // locking method would otherwise deadlock. Events queued during delivery wait for the next
        // pump.
        events.swap(mInput->events);
    }
    // The client area shows the frame unscaled.
    SdlInputState& state = mInput->state;
    state.windowWidth = state.outputWidth = state.frameWidth = mSettings.clientWidth;
    state.windowHeight = state.outputHeight = state.frameHeight = mSettings.clientHeight;
    for (const SDL_Event& event : events)
        DeliverSdlEvent(event, state);
    ServicePresentRequests();
}

void HeadlessHost::ApplyScreenWindow(const ScreenWindowState& state)
{
    {
        std::lock_guard<std::mutex> guard(mLock);
        mScreenWindow = state;
        ++mScreenWindowApplies;
    }
    // SetFullScreen locks mLock itself, hence the block above. A hidden window leaves the
    // full-screen state alone. The answer is dropped, so after a refusal ScreenWindow still shows
    // what was asked and IsFullScreen what was granted.
    if (state.visible)
        SetFullScreen(state.fullScreen);
}

void HeadlessHost::RaiseScreenWindow()
{
    std::lock_guard<std::mutex> guard(mLock);
    ++mRaises;
}

void HeadlessHost::SetPointerShape(const Cursor* cursor)
{
    std::lock_guard<std::mutex> guard(mLock);
    // The cursor is not owned and is only stored and compared here, never read through.
    mPointerShape = cursor;
    ++mPointerShapeChanges;
}

void HeadlessHost::ForgetPointerShape(const Cursor* cursor)
{
    std::lock_guard<std::mutex> guard(mLock);
    // Clears the pointer only if this very shape is showing, so PointerShape cannot go on giving a
    // forgotten cursor. The call is counted either way, but not as a shape change.
    if (mPointerShape == cursor)
        mPointerShape = nullptr;
    ++mForgottenShapes;
}

void HeadlessHost::SetMouseCapture(bool captured)
{
    std::lock_guard<std::mutex> guard(mLock);
    mCaptured = captured;
}

void HeadlessHost::PlayConfirmationSound()
{
    std::lock_guard<std::mutex> guard(mLock);
    ++mConfirmationSounds;
}

void HeadlessHost::SetPointer(int clientX, int clientY, bool overWindow)
{
    ReportPointerPosition(clientX, clientY);
    ReportPointerOver(overWindow);
}

void HeadlessHost::QueueSdlEvent(const SDL_Event& event)
{
    std::lock_guard<std::mutex> guard(mLock);
    // The event is copied shallowly: memory it points to, as in a user event, must stay valid
    // until the pump that delivers it.
    mInput->events.push_back(event);
}

ScreenWindowState HeadlessHost::ScreenWindow() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mScreenWindow;
}

int HeadlessHost::ScreenWindowApplies() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mScreenWindowApplies;
}

int HeadlessHost::RaiseCount() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mRaises;
}

const Cursor* HeadlessHost::PointerShape() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mPointerShape;
}

int HeadlessHost::PointerShapeChanges() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mPointerShapeChanges;
}

int HeadlessHost::ForgottenPointerShapes() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mForgottenShapes;
}

bool HeadlessHost::MouseCaptured() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mCaptured;
}

int HeadlessHost::ConfirmationSounds() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mConfirmationSounds;
}

void HeadlessHost::OnPresentRequested()
{
    std::lock_guard<std::mutex> guard(mLock);
    // Only counts; presenting is left to the servicing at the end of PumpNativeEvents.
    ++mRequestsSeen;
}

std::string HeadlessHost::ClipboardTextUtf8()
{
    std::lock_guard<std::mutex> guard(mLock);
    // Counts each read, including those that find the clipboard empty.
    ++mClipboardReads;
    return mClipboard;
}

bool HeadlessHost::SetClipboardTextUtf8(const std::string& text)
{
    std::lock_guard<std::mutex> guard(mLock);
    // A refused put leaves both the earlier text and the write count as they were.
    if (mClipboardRefused)
        return false;
    mClipboard = text;
    ++mClipboardWrites;
    return true;
}

void HeadlessHost::SetClipboardRefused(bool refused)
{
    std::lock_guard<std::mutex> guard(mLock);
    mClipboardRefused = refused;
}

int HeadlessHost::ClipboardWrites() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mClipboardWrites;
}

int HeadlessHost::ClipboardReads() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mClipboardReads;
}

bool HeadlessHost::OpenUrl(const std::string& url)
{
    std::lock_guard<std::mutex> guard(mLock);
    // The address is recorded before the answer is given, so OpenedUrls also lists those that were
    // turned down.
    mOpenedUrls.push_back(url);
    return mUrlsAccepted;
}

void HeadlessHost::SetUrlsAccepted(bool accepted)
{
    std::lock_guard<std::mutex> guard(mLock);
    mUrlsAccepted = accepted;
}

std::vector<std::string> HeadlessHost::OpenedUrls() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mOpenedUrls;
}

} // namespace platform
