/*
 * Holds the parts of a host that need no screen: pixel conversion, changed-area and letterbox
 * arithmetic, refresh timing, and the queues by which other threads reach the main thread. Present
 * requests and message boxes wait in separate queues under separate locks. Queuing either one
 * calls OnPresentRequested, and ServicePresentRequests empties both. A thread that queued a box
 * sleeps until ServiceMessageBoxes shows it or CloseMessageBoxes refuses it.
 */
#include "platform/host/Host.h"

#include "platform/system/Clock.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

std::atomic<Host*> gCurrentHost{nullptr};

// For example, 16 becomes 128 | 4 = 132, and 0 stays 0, so the widened values span the full 0 to
// 255.
uint32_t Widen5(uint32_t v) { return (v << 3) | (v >> 2); }
uint32_t Widen6(uint32_t v) { return (v << 2) | (v >> 4); }

bool SameRequest(const std::weak_ptr<PresentRequest>& a, const std::weak_ptr<PresentRequest>& b)
{
    // Compares ownership rather than pointers, so two references to one request still match after
    // it has expired, and nothing has to be locked.
    return !a.owner_before(b) && !b.owner_before(a);
}

} // namespace

int FrameBytesPerPixel(FrameFormat format)
{
    switch (format) {
    case FrameFormat::X8R8G8B8: return 4;
    case FrameFormat::R5G6B5:
    case FrameFormat::X1R5G5B5: return 2;
    case FrameFormat::R8G8B8: return 3;
    }
    return 4;
}

void ConvertRowToArgb(const uint8_t* row, FrameFormat format, int width, uint32_t* out)
{
    switch (format) {
    case FrameFormat::X8R8G8B8:
        if constexpr (std::endian::native == std::endian::little) {
            // The bytes are the word itself: a copy with the alpha set, four
            // pixels a step where the processor has vectors, else two.
            int x = 0;
#if defined(__SSE2__)
            const __m128i alpha = _mm_set1_epi32(int32_t(0xFF000000u));
            for (; x + 4 <= width; x += 4) {
                // Unaligned loads and stores, because neither the row nor the output is required
                // to start on a 16-byte boundary.
                const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + size_t(x) * 4));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_or_si128(four, alpha));
            }
#endif
            // After the vector loop at most three pixels remain: a width of 7 takes one step of
            // four, one pair and one single.
            for (; x + 2 <= width; x += 2) {
                uint64_t pair;
                std::memcpy(&pair, row + size_t(x) * 4, 8);
                pair |= 0xFF000000FF000000ull;
                std::memcpy(out + x, &pair, 8);
            }
            for (; x < width; ++x) {
                uint32_t v;
                std::memcpy(&v, row + size_t(x) * 4, 4);
                out[x] = v | 0xFF000000u;
            }
            break;
        }
        // Reached only where the byte order is not little-endian: the word is put together byte by
        // byte, blue first.
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 4;
            uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
            out[x] = 0xFF000000u | v;
        }
        break;
    case FrameFormat::R8G8B8:
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = row + x * 3;
            out[x] = 0xFF000000u | uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        }
        break;
    case FrameFormat::R5G6B5:
        for (int x = 0; x < width; ++x) {
            uint32_t v = uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8;
            // For example, 0xF800 has red 31 and no green or blue, and gives 0xFFFF0000.
            out[x] = 0xFF000000u | Widen5((v >> 11) & 31) << 16 | Widen6((v >> 5) & 63) << 8 |
                     Widen5(v & 31);
        }
        break;
    case FrameFormat::X1R5G5B5:
        for (int x = 0; x < width; ++x) {
            uint32_t v = uint32_t(row[x * 2]) | uint32_t(row[x * 2 + 1]) << 8;
            out[x] = 0xFF000000u | Widen5((v >> 10) & 31) << 16 | Widen5((v >> 5) & 31) << 8 |
                     Widen5(v & 31);
        }
        break;
    }
}

void AddChangedArea(FrameView::Area* areas, int& count, const FrameView::Area& area)
{
    if (area.right <= area.left || area.bottom <= area.top)
        return;
    auto join = [](const FrameView::Area& a, const FrameView::Area& b) {
        return FrameView::Area{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                               std::max(a.bottom, b.bottom)};
    };
    auto size = [](const FrameView::Area& a) { return int64_t(a.right - a.left) * int64_t(a.bottom - a.top); };
    // The comparisons include equality, so areas that share only an edge or a corner meet as well:
    // one ending at 10 meets one starting at 10.
    auto meets = [](const FrameView::Area& a, const FrameView::Area& b) {
        return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
    };
    FrameView::Area adding = area;
    // A joined area may now meet others in the list: they join it in turn.
    for (int i = 0; i < count;) {
        if (meets(areas[i], adding)) {
            adding = join(areas[i], adding);
            // The last entry fills the gap, so the list keeps no order. The scan restarts because
            // the larger area may meet entries already passed; it ends because each join shortens
            // the list.
            areas[i] = areas[--count];
            i = 0;
            continue;
        }
        ++i;
    }
    if (count < FrameView::kMaxChangedRects) {
        areas[count++] = adding;
        return;
    }
    int best = 0;
    int64_t bestGrowth = INT64_MAX;
    for (int i = 0; i < count; ++i) {
        // Growth is the extra area the entry would cover: a 10 x 10 entry joined with an equal one
        // 10 pixels to its right covers 30 x 10, a growth of 200. On a tie the earlier entry is
        // taken.
        const int64_t growth = size(join(areas[i], adding)) - size(areas[i]);
        if (growth < bestGrowth) {
            bestGrowth = growth;
            best = i;
        }
    }
    // The grown area may meet others: added again, it joins them.
    const FrameView::Area grown = join(areas[best], adding);
    // Taking the entry out frees a slot, so the call below finds room and does not recurse again.
    areas[best] = areas[--count];
    AddChangedArea(areas, count, grown);
}

std::optional<ClientPoint> ClientPlacementToRestore(ClientPoint wanted, ClientPoint shown, const FrameSize& frame)
{
    // Without this test a window shown exactly where it was wanted would match the comparison
    // below and be moved for nothing.
    if (frame.left == 0 && frame.top == 0)
        return std::nullopt; // no frame, or none known: nothing can have moved it
    // Wanted at (100, 100) in a frame with left 4 and top 24, a window shown at (104, 124) matches
    // and goes back to (100, 100).
    if (shown.x == wanted.x + frame.left && shown.y == wanted.y + frame.top)
        return wanted;
    return std::nullopt;
}

PresentRect LetterboxRect(int frameW, int frameH, int outW, int outH)
{
    PresentRect r;
    if (frameW <= 0 || frameH <= 0 || outW <= 0 || outH <= 0)
        return r;
    // Width-limited when the output is relatively narrower than the frame.
    if (int64_t(outW) * frameH <= int64_t(outH) * frameW) {
        r.width = outW;
        r.height = int(int64_t(frameH) * outW / frameW);
    } else {
        // For a 640 x 480 frame in 1920 x 1080, the height is 1080, the width 640 * 1080 / 480 =
        // 1440, and x becomes 240.
        r.height = outH;
        r.width = int(int64_t(frameW) * outH / frameH);
    }
    r.x = (outW - r.width) / 2;
    r.y = (outH - r.height) / 2;
    return r;
}

// A box asked for on another thread, until the main thread has answered it.
// The asking thread holds it too, so that it may still wake from it when the
// host has gone.
struct Host::WaitingBox {
    explicit WaitingBox(const MessageBoxRequest& asked) : request(asked) {}
    const MessageBoxRequest request;
    std::mutex lock;
    std::condition_variable answered;
    // Kept apart from the answer, since an empty answer is a valid outcome and cannot mean "still
    // waiting".
    bool done = false;
    std::optional<int> answer;

    void Answer(std::optional<int> chosen)
    {
        {
            // Setting done under the lock keeps the waiter from missing the notification between
            // testing done and falling asleep.
            std::lock_guard<std::mutex> guard(lock);
            answer = chosen;
            done = true;
        }
        answered.notify_all();
    }
};

// The constructing thread becomes the main thread for every later IsMainThread check.
Host::Host() : mMainThread(std::this_thread::get_id()) {}

Host::~Host()
{
    CloseMessageBoxes();
    Host* self = this;
    // Clears the current host only if it is this one; another host installed since then stays.
    gCurrentHost.compare_exchange_strong(self, nullptr);
}

std::optional<int> Host::PresentMessageBox(const MessageBoxRequest& request)
{
    if (!ShowsMessageBoxes())
        return std::nullopt;
    // The main thread shows its box directly: queued, it would wait for an answer only it can
    // give.
    if (IsMainThread()) {
        {
            std::lock_guard<std::mutex> guard(mBoxLock);
            if (mBoxesClosed)
                return std::nullopt;
        }
        return ShowMessageBoxNow(request);
    }
    auto box = std::make_shared<WaitingBox>(request);
    {
        // The wake goes out under the lock: a host closing its boxes (in its
        // destructor) waits for it rather than going away under it.
        std::lock_guard<std::mutex> guard(mBoxLock);
        if (mBoxesClosed)
            return std::nullopt;
        // Queued under the same lock as the closed check, so CloseMessageBoxes either finds this
        // box or has already turned it away.
        mWaitingBoxes.push_back(box);
        OnPresentRequested();
    }
    std::unique_lock<std::mutex> lock(box->lock);
    box->answered.wait(lock, [&] { return box->done; });
    return box->answer;
}

void Host::ServiceMessageBoxes()
{
    if (!IsMainThread())
        return;
    for (;;) {
        std::shared_ptr<WaitingBox> box;
        {
            std::lock_guard<std::mutex> guard(mBoxLock);
            if (mWaitingBoxes.empty())
                return;
            box = mWaitingBoxes.front();
            // Removed before it is shown, and shown with the lock released, so other threads can
            // queue boxes while this one is open.
            mWaitingBoxes.pop_front();
        }
        box->Answer(ShowMessageBoxNow(box->request));
    }
}

std::optional<int> Host::ShowMessageBoxNow(const MessageBoxRequest& request)
{
    (void)request;
    return std::nullopt;
}

void Host::CloseMessageBoxes()
{
    std::deque<std::shared_ptr<WaitingBox>> refused;
    {
        std::lock_guard<std::mutex> guard(mBoxLock);
        mBoxesClosed = true;
        // Takes the whole queue under the lock; the waiting threads are answered after it is
        // released.
        refused.swap(mWaitingBoxes);
    }
    for (const auto& box : refused)
        box->Answer(std::nullopt);
}

void Host::RequestPresent(const std::weak_ptr<PresentRequest>& request)
{
    {
        std::lock_guard<std::mutex> guard(mRequestLock);
        for (const auto& waiting : mRequests)
            if (SameRequest(waiting, request))
                return;
        mRequests.push_back(request);
    }
    // Called after the lock is released; a duplicate request returns earlier and sends no further
    // wake.
    OnPresentRequested();
}

void Host::ServicePresentRequests()
{
    std::vector<std::weak_ptr<PresentRequest>> requests;
    {
        std::lock_guard<std::mutex> guard(mRequestLock);
        // The requests run from a local list without the lock, so PresentPending may call
        // RequestPresent without deadlock; such a request waits for the next pass.
        requests.swap(mRequests);
    }
    for (const auto& weak : requests)
        if (std::shared_ptr<PresentRequest> request = weak.lock())
            request->PresentPending();
    ServiceMessageBoxes();
}

bool Host::HasPresentRequests() const
{
    std::lock_guard<std::mutex> guard(mRequestLock);
    return !mRequests.empty();
}

ScreenRect Host::WorkAreaRect() const
{
    ScreenRect r;
    GetClientSize(r.right, r.bottom);
    return r;
}

ScreenRect Host::DesktopRect() const
{
    // A host whose WorkAreaRect falls back on DesktopRect must override this too, or the two would
    // call each other without end.
    return WorkAreaRect();
}

Host* CurrentHost()
{
    return gCurrentHost.load(std::memory_order_acquire);
}

void SetCurrentHost(Host* host)
{
    // The release pairs with the acquire in CurrentHost: a thread that reads this pointer also
    // sees what was written to the host before it was installed.
    gCurrentHost.store(host, std::memory_order_release);
}

void SleepToNextRefresh(int rateHz)
{
    if (rateHz <= 0)
        rateHz = 60;
    int64_t nowMs = PerformanceCounter() / 1000000;
    // k is the first boundary strictly after now. At 60 Hz and 100 ms, k is 6 + 1 = 7 and the
    // boundary 7000 / 60 rounded up, 117, so the sleep is 17 ms.
    int64_t k = nowMs * rateHz / 1000 + 1;
    int64_t boundary = (k * 1000 + rateHz - 1) / rateHz;
    if (boundary <= nowMs)
        boundary = nowMs + 1;
    SleepMs(uint32_t(boundary - nowMs));
}

} // namespace platform
