#include "platform/system/Clock.h"
#include "platform/host/HeadlessHost.h"
#include "platform/host/Host.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <thread>
#include <vector>

using namespace platform;

namespace {

TEST(Letterbox, TheFrameKeepsItsAspectAndIsCentred)
{
    struct Case {
        int fw, fh, ow, oh;
        PresentRect want;
    } cases[] = {
        {1024, 768, 1024, 768, {0, 0, 1024, 768}},
        {1024, 768, 1280, 1024, {0, 32, 1280, 960}},
        {1024, 768, 1920, 1080, {240, 0, 1440, 1080}},
        {1024, 768, 1280, 800, {107, 0, 1066, 800}},
        {160, 60, 320, 240, {0, 60, 320, 120}},
        {10, 10, 0, 5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        PresentRect r = LetterboxRect(c.fw, c.fh, c.ow, c.oh);
        EXPECT_EQ(r.x, c.want.x) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.y, c.want.y) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.width, c.want.width) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
        EXPECT_EQ(r.height, c.want.height) << c.fw << "x" << c.fh << " in " << c.ow << "x" << c.oh;
    }
}

// A window asked for with its client area at (134, 217), in a frame of 1
// at the sides and a caption of 20: where the window manager showed it, and
// where it goes back to.
TEST(ClientPlacement, AFramePutWhereTheClientAreaWasAskedForIsMovedBack)
{
    const FrameSize frame{1, 20, 1, 1};
    const ClientPoint wanted{134, 217};
    struct Case {
        const char* what;
        ClientPoint shown;
        FrameSize frame;
        std::optional<ClientPoint> back;
    };
    const Case cases[] = {
        {"the frame's corner where the client area was asked for", {135, 237}, frame, wanted},
        {"where it was asked for", {134, 217}, frame, std::nullopt},
        {"placed elsewhere by the manager", {400, 300}, frame, std::nullopt},
        {"moved by the caption only, not the side", {134, 237}, frame, std::nullopt},
        {"no frame known", {135, 237}, FrameSize{}, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClientPlacementToRestore(wanted, c.shown, c.frame), c.back) << c.what;
}

TEST(FrameConversion, EveryFormatBecomesOpaqueRgbWithFullRangeChannels)
{
    struct Case {
        FrameFormat format;
        uint32_t value;
        uint32_t want;
    } cases[] = {
        {FrameFormat::X8R8G8B8, 0x12345678, 0xFF345678},
        {FrameFormat::R8G8B8, 0x345678, 0xFF345678},
        {FrameFormat::R5G6B5, 0xFFFF, 0xFFFFFFFF},
        {FrameFormat::R5G6B5, 0xF800, 0xFFFF0000},
        {FrameFormat::R5G6B5, 0x0400, 0xFF008200},
        {FrameFormat::R5G6B5, 0x0001, 0xFF000008},
        {FrameFormat::X1R5G5B5, 0x7C00, 0xFFFF0000},
        {FrameFormat::X1R5G5B5, 0x83E0, 0xFF00FF00}, // top bit ignored
        {FrameFormat::X1R5G5B5, 0x0010, 0xFF000084},
    };
    for (const Case& c : cases) {
        uint8_t bytes[4];
        std::memcpy(bytes, &c.value, 4);
        uint32_t out = 0;
        ConvertRowToArgb(bytes, c.format, 1, &out);
        EXPECT_EQ(out, c.want) << std::hex << c.value;
    }
}

// The short list of changed areas: apart they stay apart, overlapping or
// touching ones join (and what joined may then meet another), empty ones add
// nothing, and a full list takes a new area into the one that grows least.
TEST(ChangedAreas, AreasJoinWhenTheyMeetAndAFullListGrowsTheNearest)
{
    using Area = FrameView::Area;
    struct Case {
        const char* what;
        std::vector<Area> added;
        std::vector<Area> expected; // in any order
    };
    std::vector<Area> nine;
    for (int i = 0; i < FrameView::kMaxChangedRects; ++i)
        nine.push_back(Area{i * 100, 0, i * 100 + 10, 10});
    nine.push_back(Area{712, 0, 718, 10}); // nearest the area at 700
    std::vector<Area> nineJoined(nine.begin(), nine.end() - 1);
    nineJoined[7] = Area{700, 0, 718, 10};
    const std::vector<Case> cases = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {{0, 0, 10, 10}, {20, 0, 30, 10}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 20, 20}}, {{0, 0, 20, 20}}},
        {"touching at an edge", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {{0, 0, 20, 10}}},
        {"a bridge joins two", {{0, 0, 10, 10}, {30, 0, 40, 10}, {8, 2, 32, 4}}, {{0, 0, 40, 10}}},
        {"an empty one adds nothing", {{0, 0, 10, 10}, {50, 50, 50, 60}, {60, 60, 70, 60}}, {{0, 0, 10, 10}}},
        {"one area too many", nine, nineJoined},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Area list[FrameView::kMaxChangedRects];
        int count = 0;
        for (const Area& area : c.added)
            AddChangedArea(list, count, area);
        ASSERT_EQ(size_t(count), c.expected.size());
        for (const Area& want : c.expected) {
            const bool found = std::any_of(list, list + count, [&](const Area& a) {
                return a.left == want.left && a.top == want.top && a.right == want.right && a.bottom == want.bottom;
            });
            EXPECT_TRUE(found) << want.left << "," << want.top << " " << want.right << "," << want.bottom;
        }
    }
}

TEST(FrameConversion, AWholeRowConvertsAsItsPixelsDoOneByOne)
{
    // Rows of every length up to nine: 32-bit rows go four pixels a step,
    // then two, with an odd pixel left over.
    for (int width = 1; width <= 9; ++width) {
        std::vector<uint8_t> row(size_t(width) * 4);
        for (size_t i = 0; i < row.size(); ++i)
            row[i] = uint8_t(i * 37 + 11);
        std::vector<uint32_t> whole(size_t(width) + 1, 0xDEADBEEFu);
        ConvertRowToArgb(row.data(), FrameFormat::X8R8G8B8, width, whole.data());
        for (int x = 0; x < width; ++x) {
            uint32_t one = 0;
            ConvertRowToArgb(row.data() + x * 4, FrameFormat::X8R8G8B8, 1, &one);
            EXPECT_EQ(whole[size_t(x)], one) << width << " wide, pixel " << x;
            EXPECT_EQ(one >> 24, 0xFFu);
        }
        EXPECT_EQ(whole[size_t(width)], 0xDEADBEEFu) << "written past a row " << width << " wide";
    }
}

TEST(CurrentHost, IsInstalledForAScopeAndClearedWhenTheHostGoes)
{
    EXPECT_EQ(CurrentHost(), nullptr);
    {
        HeadlessHost a;
        ScopedCurrentHost scope(&a);
        EXPECT_EQ(CurrentHost(), &a);
        {
            HeadlessHost b;
            ScopedCurrentHost inner(&b);
            EXPECT_EQ(CurrentHost(), &b);
        }
        EXPECT_EQ(CurrentHost(), &a);
    }
    EXPECT_EQ(CurrentHost(), nullptr);
    auto* dying = new HeadlessHost();
    SetCurrentHost(dying);
    delete dying;
    EXPECT_EQ(CurrentHost(), nullptr);
}

struct CountingRequest : PresentRequest {
    int runs = 0;
    void PresentPending() override { ++runs; }
};

TEST(PresentRequests, RunOnTheMainThreadOnceEachAndSkipExpiredOnes)
{
    HeadlessHost host;
    auto kept = std::make_shared<CountingRequest>();
    auto dropped = std::make_shared<CountingRequest>();
    bool otherThreadIsMain = true;
    std::thread cursor([&] {
        otherThreadIsMain = host.IsMainThread();
        host.RequestPresent(kept);
        host.RequestPresent(kept);
        host.RequestPresent(dropped);
    });
    cursor.join();
    EXPECT_FALSE(otherThreadIsMain);
    EXPECT_TRUE(host.IsMainThread());
    EXPECT_EQ(host.PresentRequestsSeen(), 2);
    dropped.reset();
    host.ServicePresentRequests();
    EXPECT_EQ(kept->runs, 1);
    EXPECT_FALSE(host.HasPresentRequests());
}

TEST(HeadlessHost, KeepsTheMostRecentFramesAndCountsThemAll)
{
    HeadlessHostSettings settings;
    settings.keptFrames = 2;
    HeadlessHost host(settings);
    EXPECT_EQ(host.LastFrame().width, 0);
    // A padded 16-bit frame: the pitch is honoured.
    uint8_t pixels[3][8] = {};
    for (int i = 0; i < 3; ++i) {
        uint16_t v = uint16_t(0x001F << (i * 5)); // blue, then green bits, then red bits (555)
        std::memcpy(&pixels[i][2], &v, 2);
        FrameView frame{&pixels[i][0], 2, 2, 4, FrameFormat::X1R5G5B5};
        ASSERT_TRUE(host.Present(frame));
    }
    EXPECT_EQ(host.PresentCount(), 3u);
    std::vector<HeadlessFrame> frames = host.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].At(1, 0), 0xFF00FF00u);
    EXPECT_EQ(frames[1].At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(frames[1].At(0, 1), 0xFF000000u);

    host.FailNextPresents(1);
    FrameView frame{&pixels[0][0], 2, 2, 4, FrameFormat::X1R5G5B5};
    EXPECT_FALSE(host.Present(frame));
    EXPECT_TRUE(host.Present(frame));
    EXPECT_EQ(host.PresentCount(), 4u);
    // The new frame went into the pixels of a dropped one; the kept ones
    // are untouched.
    frames = host.Frames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].At(1, 0), 0xFFFF0000u);
    EXPECT_EQ(frames[1].At(1, 0), 0xFF0000FFu);
    // A frame of another size after one of the old size.
    const uint32_t wide[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_TRUE(host.Present(FrameView{reinterpret_cast<const uint8_t*>(wide), 3, 2, 12, FrameFormat::X8R8G8B8}));
    const HeadlessFrame last = host.LastFrame();
    ASSERT_EQ(last.pixels.size(), 6u);
    EXPECT_EQ(last.At(2, 1), 0xFF000006u);
}

// A frame that tells which rows changed since the one before it is shown as
// a window shows it: those rows anew, the others as they were. The unused
// top byte of a 32-bit pixel never shows; every kept pixel is opaque. The
// same whether frames before it are kept or only the newest (whose pixels
// the next frame then writes over where they stand).
TEST(HeadlessHost, AFrameThatTellsItsChangedRowsKeepsTheOthersOfTheFrameBefore)
{
    for (const size_t keptFrames : {size_t(32), size_t(1)}) {
        SCOPED_TRACE(keptFrames);
        HeadlessHostSettings settings;
        settings.keptFrames = keptFrames;
        HeadlessHost host(settings);
        // Three rows of two pixels, padded to 12 bytes a row.
        uint32_t first[3][3] = {
            {0x11000001u, 0x22000002u, 0}, {0x33000003u, 0x44000004u, 0}, {0x55000005u, 0x66000006u, 0}};
        ASSERT_TRUE(host.Present(FrameView{reinterpret_cast<const uint8_t*>(first), 2, 3, 12, FrameFormat::X8R8G8B8}));
        uint32_t second[3][3] = {
            {0x77000007u, 0x88000008u, 0}, {0x99000009u, 0xAA00000Au, 0}, {0xBB00000Bu, 0xCC00000Cu, 0}};
        FrameView middleOnly{reinterpret_cast<const uint8_t*>(second), 2, 3, 12, FrameFormat::X8R8G8B8};
        middleOnly.rowsChangedKnown = true;
        middleOnly.changedTop = 1;
        middleOnly.changedBottom = 2;
        ASSERT_TRUE(host.Present(middleOnly));
        HeadlessFrame shown = host.LastFrame();
        EXPECT_EQ(shown.At(0, 0), 0xFF000001u);
        EXPECT_EQ(shown.At(1, 0), 0xFF000002u);
        EXPECT_EQ(shown.At(0, 1), 0xFF000009u);
        EXPECT_EQ(shown.At(1, 1), 0xFF00000Au);
        EXPECT_EQ(shown.At(0, 2), 0xFF000005u);
        EXPECT_EQ(shown.At(1, 2), 0xFF000006u);

        // Nothing changed: the frame before, whole. A frame that does not tell
        // is shown whole.
        middleOnly.changedTop = middleOnly.changedBottom = 0;
        ASSERT_TRUE(host.Present(middleOnly));
        EXPECT_EQ(host.LastFrame().pixels, shown.pixels);
        ASSERT_TRUE(host.Present(FrameView{reinterpret_cast<const uint8_t*>(second), 2, 3, 12, FrameFormat::X8R8G8B8}));
        shown = host.LastFrame();
        EXPECT_EQ(shown.At(0, 0), 0xFF000007u);
        EXPECT_EQ(shown.At(1, 2), 0xFF00000Cu);

        // After a frame of another size the told rows say nothing: shown whole.
        const uint32_t one = 0x0000000Du;
        ASSERT_TRUE(host.Present(FrameView{reinterpret_cast<const uint8_t*>(&one), 1, 1, 4, FrameFormat::X8R8G8B8}));
        FrameView afterOther{reinterpret_cast<const uint8_t*>(first), 2, 3, 12, FrameFormat::X8R8G8B8};
        afterOther.rowsChangedKnown = true;
        afterOther.changedTop = 0;
        afterOther.changedBottom = 1;
        ASSERT_TRUE(host.Present(afterOther));
        shown = host.LastFrame();
        EXPECT_EQ(shown.At(0, 0), 0xFF000001u);
        EXPECT_EQ(shown.At(1, 2), 0xFF000006u);

        // A frame that tells its changed boxes: those anew, the rest as before.
        FrameView oneBox{reinterpret_cast<const uint8_t*>(second), 2, 3, 12, FrameFormat::X8R8G8B8};
        oneBox.rowsChangedKnown = true;
        oneBox.changedTop = 1;
        oneBox.changedBottom = 3;
        oneBox.changedAreas[0] = FrameView::Area{1, 1, 2, 3};
        oneBox.changedAreaCount = 1;
        ASSERT_TRUE(host.Present(oneBox));
        shown = host.LastFrame();
        EXPECT_EQ(shown.At(0, 0), 0xFF000001u);
        EXPECT_EQ(shown.At(0, 1), 0xFF000003u);
        EXPECT_EQ(shown.At(1, 1), 0xFF00000Au);
        EXPECT_EQ(shown.At(1, 2), 0xFF00000Cu);
        EXPECT_EQ(shown.At(0, 2), 0xFF000005u);
    }
}

TEST(HeadlessHost, AWaitingPresentMovesTheVirtualClockToTheNextRefresh)
{
    VirtualClock clock;
    HeadlessHostSettings settings;
    settings.presentWaitsForRefresh = true;
    HeadlessHost host(settings);
    uint32_t pixel = 0;
    FrameView frame{reinterpret_cast<uint8_t*>(&pixel), 1, 1, 4, FrameFormat::X8R8G8B8};
    const uint32_t boundaries[] = {17, 34, 50, 67};
    for (uint32_t want : boundaries) {
        ASSERT_TRUE(host.Present(frame));
        EXPECT_EQ(TickCountMs(), want);
    }
    EXPECT_EQ(host.LastFrame().tick, 50u); // stamped when shown, before the wait
}

TEST(SleepToNextRefresh, BoundariesFollowTheRate)
{
    VirtualClock clock(0, 5000000); // starts at 5 ms of the counter
    SleepToNextRefresh(75);
    EXPECT_EQ(PerformanceCounter() / 1000000, 14);
    SleepToNextRefresh(75);
    EXPECT_EQ(PerformanceCounter() / 1000000, 27);
    SleepToNextRefresh(0); // unknown: 60 Hz
    EXPECT_EQ(PerformanceCounter() / 1000000, 34);
}

} // namespace
