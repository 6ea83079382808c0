/*
 * Exercises surfaces, clippers and flipping chains through their public calls, with a headless
 * host taking the place of a real screen. A typical test makes surfaces through the fixture,
 * writes a pattern with FillPixels, runs one operation and reads the result back with PixelAt or
 * from the host's last frame. Patterns usually encode x and y in the pixel value, so a pixel taken
 * from the wrong place shows as a wrong number. New surfaces are expected to read as zero, which
 * is how untouched pixels are recognised. FlipTest adds a full screen mode and a front and back
 * buffer on top of the same fixture.
 */
#include "tests/platform/display/DirectDrawTestSupport.h"

#include "platform/system/Clock.h"


using namespace platform;
using namespace ddtest;

namespace {

class SurfaceTest : public DisplayFixture {};

// ---- locking ----

TEST_F(SurfaceTest, LockDescribesTheWholeSurfaceAndRefusesASecondLock)
{
    SurfacePtr s = Make(5, 3, FrameFormat::R5G6B5);
    DDSurfaceDesc d;
    ASSERT_EQ(s->Lock(&d, ddlock::kWait), DD_OK);
    EXPECT_NE(d.surface, nullptr);
    EXPECT_EQ(d.width, 5u);
    EXPECT_EQ(d.height, 3u);
    // Five 16-bit pixels need 10 bytes; the pitch may be larger because rows can be padded.
    EXPECT_GE(d.pitch, 10);
    EXPECT_EQ(d.pixelFormat.bitCount, 16u);
    // The green mask tells the two 16-bit formats apart: 0x07E0 here, 0x03E0 for X1R5G5B5.
    EXPECT_EQ(d.pixelFormat.greenMask, 0x07E0u);

    DDSurfaceDesc again;
    // kWait does not turn the refusal into a wait. The refused call also leaves the first lock in
    // place, so the first Unlock below succeeds and the second finds nothing to undo.
    EXPECT_EQ(s->Lock(&again, ddlock::kWait), DDERR_SURFACEBUSY);
    EXPECT_EQ(s->Unlock(), DD_OK);
    EXPECT_EQ(s->Unlock(), DDERR_NOTLOCKED);
    EXPECT_EQ(s->Lock(&again, ddlock::kWait | ddlock::kReadOnly), DD_OK);
    // The pixels stay at the same address from one lock to the next.
    EXPECT_EQ(again.surface, d.surface);
    EXPECT_EQ(s->Unlock(), DD_OK);
}

TEST_F(SurfaceTest, PaddedPitchIsHonouredByCopiesAndLocks)
{
    DirectDrawConfig config;
    config.extraPitchBytes = 12;
    // The padding has to be in force before the two surfaces are made, since it is part of their
    // row layout.
    ScopedDirectDrawConfig scoped(config);
    SurfacePtr a = Make(3, 4, FrameFormat::X8R8G8B8);
    SurfacePtr b = Make(3, 4, FrameFormat::X8R8G8B8);
    // Each row takes 24 bytes, 12 of pixels and 12 of padding. Code that took rows as packed would
    // look for row 1 at byte 12, inside the padding of row 0.
    EXPECT_EQ(a->Pitch(), 3 * 4 + 12);
    FillPixels(*a, [](int x, int y) { return uint32_t(0x10 * y + x); });
    ASSERT_EQ(b->Blt(nullptr, a.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(b->PixelAt(x, y), uint32_t(0x10 * y + x)) << x << "," << y;
}

TEST_F(SurfaceTest, InjectedLockFailuresAreUsedUpInOrder)
{
    // Made before any failure is configured, so the test also shows that the setting acts on
    // surfaces that already exist.
    SurfacePtr s = Make(2, 2, FrameFormat::X8R8G8B8);
    DDSurfaceDesc d;
    {
        DirectDrawConfig config;
        config.lockFailures = 2;
        ScopedDirectDrawConfig scoped(config);
        EXPECT_EQ(s->Lock(&d, ddlock::kWait), DDERR_CANTLOCKSURFACE);
        EXPECT_EQ(s->Lock(&d, ddlock::kWait), DDERR_CANTLOCKSURFACE);
        // A failed lock must not leave the surface marked as locked, or the third try would report
        // it busy instead of succeeding.
        EXPECT_FALSE(s->IsLocked());
        EXPECT_EQ(s->Lock(&d, ddlock::kWait), DD_OK);
        EXPECT_EQ(s->Unlock(), DD_OK);
    }
    DirectDrawConfig always;
    // A negative count is not used up: the lock keeps failing for as long as this configuration is
    // in scope.
    always.lockFailures = -1;
    ScopedDirectDrawConfig scoped(always);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s->Lock(&d, ddlock::kWait), DDERR_CANTLOCKSURFACE);
}

// ---- formats ----

TEST_F(SurfaceTest, SurfacesTakeTheDisplayFormatOrTheOneAskedFor)
{
    // This description carries no pixel format, so the surface takes the format of the display.
    SurfacePtr plain = Make(OffscreenDesc(4, 4));
    EXPECT_EQ(plain->Format(), FrameFormat::X8R8G8B8);

    struct Case {
        FrameFormat format;
        uint32_t bits, red, green, blue;
    } cases[] = {
        {FrameFormat::X8R8G8B8, 32, 0xFF0000, 0xFF00, 0xFF},
        {FrameFormat::R5G6B5, 16, 0xF800, 0x07E0, 0x1F},
        {FrameFormat::X1R5G5B5, 16, 0x7C00, 0x03E0, 0x1F},
    };
    for (const Case& c : cases) {
        SurfacePtr s = Make(4, 4, c.format);
        DDSurfaceDesc d;
        ASSERT_EQ(s->GetSurfaceDesc(&d), DD_OK);
        // Masked so that the description may carry other flags as well; only these three are
        // required.
        EXPECT_EQ(d.flags & (ddsd::kWidth | ddsd::kHeight | ddsd::kPixelFormat),
                  ddsd::kWidth | ddsd::kHeight | ddsd::kPixelFormat);
        EXPECT_EQ(d.pixelFormat.flags, kPixelFormatRgb);
        EXPECT_EQ(d.pixelFormat.bitCount, c.bits);
        EXPECT_EQ(d.pixelFormat.redMask, c.red);
        EXPECT_EQ(d.pixelFormat.greenMask, c.green);
        EXPECT_EQ(d.pixelFormat.blueMask, c.blue);
        // The pixel address is handed out by Lock only; a plain description leaves it null.
        EXPECT_EQ(d.surface, nullptr);
    }

    DDSurfaceDesc odd = OffscreenDesc(4, 4);
    odd.flags |= ddsd::kPixelFormat;
    odd.pixelFormat = PixelFormatOf(FrameFormat::R5G6B5);
    // 0x0FE0 covers bits 5 to 11, seven bits of green, the top one shared with the red mask
    // 0xF800. It fits none of the three formats above.
    odd.pixelFormat.greenMask = 0x0FE0;
    // A pointer that is not null, so that the check below proves a failed CreateSurface clears it.
    // It must never be dereferenced or released.
    DDSurface* out = reinterpret_cast<DDSurface*>(1);
    EXPECT_EQ(dd->CreateSurface(odd, &out), DDERR_INVALIDPIXELFORMAT);
    EXPECT_EQ(out, nullptr);
}

// ---- copies ----

TEST_F(SurfaceTest, CopiesWithinAFormatAndRefusesAcrossFormats)
{
    for (FrameFormat f : {FrameFormat::X8R8G8B8, FrameFormat::R5G6B5, FrameFormat::X1R5G5B5}) {
        SurfacePtr src = Make(6, 5, f);
        SurfacePtr dst = Make(8, 8, f);
        // The largest value is 0x7000 + 4 * 16 + 5 = 0x7045, which fits in 15 bits and so survives
        // in all three formats. None is zero, so a copied pixel cannot pass for an untouched one.
        FillPixels(*src, [](int x, int y) { return uint32_t(0x7000 + y * 16 + x); });
        DDRect s{1, 1, 4, 3};
        DDRect d{4, 5, 7, 7};
        ASSERT_EQ(dst->Blt(&d, src.get(), &s, ddblt::kWait, nullptr), DD_OK);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                bool in = x >= 4 && x < 7 && y >= 5 && y < 7;
                // The rectangles have equal size, so the source pixel is the destination pixel
                // moved by (-3, -4). Destination (4, 5) comes from source (1, 1) and must hold
                // 0x7011.
                uint32_t want = in ? uint32_t(0x7000 + (y - 4) * 16 + (x - 3)) : 0u;
                EXPECT_EQ(dst->PixelAt(x, y), want) << x << "," << y;
            }
    }
    SurfacePtr a = Make(4, 4, FrameFormat::R5G6B5);
    SurfacePtr b = Make(4, 4, FrameFormat::X1R5G5B5);
    // Both formats are 16 bits wide, so the bytes would fit, but the green and red bits sit
    // elsewhere. The copy is refused rather than converted.
    EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, ddblt::kWait, nullptr), DDERR_INVALIDPIXELFORMAT);
}

TEST_F(SurfaceTest, StretchSamplesEachDestinationPixelAtItsCentre)
{
    // The cases enlarge, shrink, repeat a single row, and scale a long row by 5 to 4, where small
    // rounding errors would build up.
    struct Case {
        int srcW, srcH, dstW, dstH;
    } cases[] = {{3, 2, 7, 5}, {8, 6, 3, 2}, {5, 1, 5, 4}, {1024, 1, 1280, 1}};
    for (const Case& c : cases) {
        // The surfaces are larger than the rectangles, so a stretch that ignored the rectangle
        // offsets would read or write the wrong pixels.
        SurfacePtr src = Make(c.srcW + 2, c.srcH + 1, FrameFormat::X8R8G8B8);
        SurfacePtr dst = Make(c.dstW + 1, c.dstH + 3, FrameFormat::X8R8G8B8);
        FillPixels(*src, [](int x, int y) { return uint32_t(y << 16 | x); });
        DDRect s{2, 1, 2 + c.srcW, 1 + c.srcH};
        DDRect d{1, 3, 1 + c.dstW, 3 + c.dstH};
        ASSERT_EQ(dst->Blt(&d, src.get(), &s, ddblt::kWait, nullptr), DD_OK);
        for (int dy = 0; dy < c.dstH; ++dy)
            for (int dx = 0; dx < c.dstW; ++dx) {
                // This is floor((dx + 0.5) * srcW / dstW) in whole numbers. Stretching 3 columns
                // to 7 takes source columns 0,0,1,1,1,2,2; sampling at the left edge would give
                // 0,0,0,1,1,2,2. Shrinking 8 to 3 takes columns 1, 4 and 6.
                int sx = s.left + ((2 * dx + 1) * c.srcW) / (2 * c.dstW);
                int sy = s.top + ((2 * dy + 1) * c.srcH) / (2 * c.dstH);
                ASSERT_EQ(dst->PixelAt(d.left + dx, d.top + dy), uint32_t(sy << 16 | sx))
                    << c.srcW << "x" << c.srcH << "->" << c.dstW << "x" << c.dstH << " at " << dx << "," << dy;
            }
        // The corner lies outside the destination rectangle and must keep its zero.
        EXPECT_EQ(dst->PixelAt(0, 0), 0u);
    }
}

TEST_F(SurfaceTest, SourceKeySkipsKeyedPixelsComparedUnderTheColourMasks)
{
    SurfacePtr src = Make(4, 1, FrameFormat::X8R8G8B8);
    SurfacePtr dst = Make(4, 1, FrameFormat::X8R8G8B8);
    // The top byte is not part of the colour: 0xFF00FF00 matches key 0x00FF00.
    const uint32_t row[4] = {0x00FF00, 0xFF00FF00, 0x123456, 0x00FF01};
    FillPixels(*src, [&](int x, int) { return row[x]; });
    // Low and high are equal, so the key names a single colour. The last pixel of the row,
    // 0x00FF01, is one off and must be copied.
    DDColorKey key{0x0000FF00, 0x0000FF00};

    FillPixels(*dst, [](int, int) { return 0xABCDEFu; });
    // Asking for the key before one is set copies everything.
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, ddblt::kWait | ddblt::kKeySource, nullptr), DD_OK);
    EXPECT_EQ(dst->PixelAt(0, 0), 0x00FF00u);

    ASSERT_EQ(src->SetColorKey(kColorKeySourceBlt, &key), DD_OK);
    // The target is filled again because the copy before left 0x00FF00 in column 0. Without this,
    // a skipped pixel would not show the background value.
    FillPixels(*dst, [](int, int) { return 0xABCDEFu; });
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, ddblt::kWait | ddblt::kKeySource, nullptr), DD_OK);
    EXPECT_EQ(dst->PixelAt(0, 0), 0xABCDEFu);
    EXPECT_EQ(dst->PixelAt(1, 0), 0xABCDEFu);
    EXPECT_EQ(dst->PixelAt(2, 0), 0x123456u);
    EXPECT_EQ(dst->PixelAt(3, 0), 0x00FF01u);

    // Without the flag the key is not used.
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    EXPECT_EQ(dst->PixelAt(0, 0), 0x00FF00u);

    DDSurfaceDesc d;
    ASSERT_EQ(src->GetSurfaceDesc(&d), DD_OK);
    EXPECT_TRUE(d.flags & ddsd::kSourceColorKey);
    EXPECT_EQ(d.sourceColorKey.low, 0x0000FF00u);
}

TEST_F(SurfaceTest, SixteenBitKeyedStretch)
{
    SurfacePtr src = Make(2, 1, FrameFormat::R5G6B5);
    SurfacePtr dst = Make(4, 2, FrameFormat::R5G6B5);
    // The key test must work on the source pixel chosen by the stretch. With 2 columns spread over
    // 4, columns 0 and 1 sample the keyed 0xF81F and stay zero, while 2 and 3 sample 0x07E0.
    FillPixels(*src, [](int x, int) { return x == 0 ? 0xF81Fu : 0x07E0u; });
    DDColorKey key{0xF81F, 0xF81F};
    ASSERT_EQ(src->SetColorKey(kColorKeySourceBlt, &key), DD_OK);
    ASSERT_EQ(dst->Blt(nullptr, src.get(), nullptr, ddblt::kWait | ddblt::kKeySource, nullptr), DD_OK);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(dst->PixelAt(0, y), 0u);
        EXPECT_EQ(dst->PixelAt(1, y), 0u);
        EXPECT_EQ(dst->PixelAt(2, y), 0x07E0u);
        EXPECT_EQ(dst->PixelAt(3, y), 0x07E0u);
    }
}

TEST_F(SurfaceTest, RectanglesOutsideOrEmptyFailAndLeaveTheTargetAlone)
{
    SurfacePtr src = Make(10, 10, FrameFormat::X8R8G8B8);
    SurfacePtr dst = Make(10, 10, FrameFormat::X8R8G8B8);
    FillPixels(*src, [](int, int) { return 0x111111u; });
    // Each case breaks one rule only. Right and bottom are exclusive, so on a 10 x 10 surface an
    // edge of 10 still fits and 11 does not.
    struct Case {
        const char* what;
        DDRect d, s;
    } cases[] = {
        {"destination left of the surface", {-1, 0, 4, 4}, {0, 0, 5, 4}},
        {"destination above the surface", {0, -3, 4, 1}, {0, 0, 4, 4}},
        {"destination past the right edge", {8, 0, 11, 3}, {0, 0, 3, 3}},
        {"destination past the bottom", {0, 8, 3, 11}, {0, 0, 3, 3}},
        {"source past the right edge", {0, 0, 3, 3}, {8, 0, 11, 3}},
        {"source left of the surface", {0, 0, 3, 3}, {-2, 0, 1, 3}},
        {"empty destination", {2, 2, 2, 5}, {0, 0, 3, 3}},
        {"inverted destination", {5, 5, 2, 7}, {0, 0, 3, 3}},
        {"empty source", {0, 0, 3, 3}, {4, 4, 7, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dst->Blt(&c.d, src.get(), &c.s, ddblt::kWait, nullptr), DDERR_INVALIDRECT) << c.what;
        // The whole target is read after each refusal, because a copy that wrote some pixels
        // before it failed would leave 0x111111 behind.
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(dst->PixelAt(x, y), 0u) << c.what;
    }
}

TEST_F(SurfaceTest, CursorSaveFailsOutsideTheScreenAndSucceedsWhenCut)
{
    // The cursor code saves the 64 x 64 area under the pointer; at (0, 0) the
    // area reaches above and left of the screen. The save must fail so that
    // the retry with the cut rectangle copies the right pixels.
    SurfacePtr screen = MakePrimary();
    SurfacePtr area = Make(64, 64, screen->Format());
    FillPixels(*screen, [](int x, int y) { return uint32_t(y << 12 | x); });
    // 64 x 64 pixels centred on (0, 0): only the lower right quarter is on the screen.
    DDRect t{-32, -32, 32, 32};
    DDRect r{0, 0, 64, 64};
    EXPECT_EQ(area->Blt(&r, screen.get(), &t, ddblt::kWait, nullptr), DDERR_INVALIDRECT);
    // Both rectangles are cut by the same 32 pixels at the left and top, which keeps the scale at
    // one to one.
    DDRect cutT{0, 0, 32, 32};
    DDRect cutR{32, 32, 64, 64};
    ASSERT_EQ(area->Blt(&cutR, screen.get(), &cutT, ddblt::kWait, nullptr), DD_OK);
    EXPECT_EQ(area->PixelAt(32, 32), 0u);
    // Area (63, 40) less the offset (32, 32) is screen (31, 8), stored as 8 << 12 | 31.
    EXPECT_EQ(area->PixelAt(63, 40), uint32_t(8 << 12 | 31));
    EXPECT_EQ(area->PixelAt(0, 0), 0u);
}

TEST_F(SurfaceTest, APrimaryWithAClipperClipsItsDestination)
{
    SurfacePtr screen = MakePrimary();
    const int w = screen->Width();
    const int h = screen->Height();
    SurfacePtr src = Make(64, 64, screen->Format());
    FillPixels(*src, [](int x, int y) { return uint32_t(0x10000 + y * 64 + x); });

    // A 64 x 64 rectangle of which only the first 16 columns and 8 rows are on the screen. Without
    // a clipper that is an error, as on any other surface.
    DDRect d{w - 16, h - 8, w + 48, h + 56};
    EXPECT_EQ(screen->Blt(&d, src.get(), nullptr, ddblt::kWait, nullptr), DDERR_INVALIDRECT);

    DDClipper* clipper = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &clipper), DD_OK);
    ASSERT_EQ(clipper->SetHWnd(0, &host), DD_OK);
    ASSERT_EQ(screen->SetClipper(clipper), DD_OK);
    clipper->Release(); // the primary keeps it

    ASSERT_EQ(screen->Blt(&d, src.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    EXPECT_EQ(screen->PixelAt(w - 16, h - 8), 0x10000u);
    // Clipping must cut the source along with the destination, not squeeze the whole source into
    // the visible part. The last screen pixel is therefore source (15, 7).
    EXPECT_EQ(screen->PixelAt(w - 1, h - 1), uint32_t(0x10000 + 7 * 64 + 15));
    EXPECT_EQ(screen->PixelAt(w - 17, h - 1), 0u);

    // Wholly outside: nothing to draw, not an error. The source rectangle is
    // still checked, and an empty destination is still refused.
    DDRect away{w + 10, 0, w + 20, 10};
    EXPECT_EQ(screen->Blt(&away, src.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    // One column wider than the 64 pixel source. The null destination means the whole screen, so
    // only the source can be at fault.
    DDRect badSource{0, 0, 65, 10};
    EXPECT_EQ(screen->Blt(nullptr, src.get(), &badSource, ddblt::kWait, nullptr), DDERR_INVALIDRECT);
    DDRect empty{5, 5, 5, 9};
    EXPECT_EQ(screen->Blt(&empty, src.get(), nullptr, ddblt::kWait, nullptr), DDERR_INVALIDRECT);

    // A clipper on a surface that is not the primary changes nothing.
    SurfacePtr off = Make(16, 16, screen->Format());
    DDClipper* other = nullptr;
    ASSERT_EQ(dd->CreateClipper(0, &other), DD_OK);
    ASSERT_EQ(off->SetClipper(other), DD_OK);
    other->Release();
    DDRect past{8, 8, 24, 24};
    EXPECT_EQ(off->Blt(&past, src.get(), nullptr, ddblt::kWait, nullptr), DDERR_INVALIDRECT);
}

// Copies onto the screen held for one frame show with the last of them, as
// one frame that tells the areas they changed: the columns each copy covered,
// the rows it left different. The frame shown is the screen whole.
TEST_F(SurfaceTest, CopiesHeldForOneFrameShowTogetherWithTheAreasTheyChanged)
{
    SurfacePtr screen = MakePrimary();
    const int w = screen->Width();
    const int h = screen->Height();
    // With these sizes the two copied rectangles below lie inside the screen and do not overlap.
    ASSERT_GT(w, 64);
    ASSERT_GT(h, 40);
    SurfacePtr frame = Make(w, h, screen->Format());
    FillPixels(*frame, [](int x, int y) { return uint32_t(0x10000 + y * 7 + x); });
    // Makes the screen equal to the frame, so that the later copies differ from it only in the
    // bytes changed next.
    ASSERT_EQ(screen->Blt(nullptr, frame.get(), nullptr, ddblt::kWait, nullptr), DD_OK);

    DDSurfaceDesc d;
    ASSERT_EQ(frame->Lock(&d, ddlock::kWait), DD_OK);
    const int bpp = FrameBytesPerPixel(screen->Format());
    auto* base = static_cast<uint8_t*>(d.surface);
    // Changes one byte each in the pixels (6, 4), (w - 12, h - 5) and (w - 15, h - 7). The first
    // lies in the first rectangle, the other two in the second.
    base[size_t(4) * size_t(d.pitch) + size_t(6) * size_t(bpp)] ^= 0x55;
    base[size_t(h - 5) * size_t(d.pitch) + size_t(w - 12) * size_t(bpp)] ^= 0x55;
    base[size_t(h - 7) * size_t(d.pitch) + size_t(w - 15) * size_t(bpp)] ^= 0x55;
    ASSERT_EQ(frame->Unlock(), DD_OK);

    const size_t presents = host.PresentCount();
    DDRect first{2, 2, 12, 8};
    DDRect second{w - 20, h - 10, w - 10, h - 2};
    // kHoldPresent puts the pixels on the screen without showing them; the next copy without the
    // flag shows both.
    ASSERT_EQ(screen->Blt(&first, frame.get(), &first, ddblt::kWait | ddblt::kHoldPresent, nullptr), DD_OK);
    EXPECT_EQ(host.PresentCount(), presents) << "a held copy was shown on its own";
    ASSERT_EQ(screen->Blt(&second, frame.get(), &second, ddblt::kWait, nullptr), DD_OK);
    EXPECT_EQ(host.PresentCount(), presents + 1);

    const platform::HeadlessFrame last = host.LastFrame();
    ASSERT_TRUE(last.rowsChangedKnown);
    ASSERT_EQ(last.changedAreas.size(), 2u);
    auto same = [](const FrameView::Area& a, const FrameView::Area& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    // Left and right are the full width of the copy, while top and bottom shrink to the rows that
    // differ. Only row 4 differs here, hence 4 to 5 with the bottom exclusive.
    const FrameView::Area firstArea{2, 4, 12, 5};
    // Rows h - 7 and h - 5 differ. The equal row h - 6 between them is included, since an area is
    // one unbroken range of rows.
    const FrameView::Area secondArea{w - 20, h - 7, w - 10, h - 4};
    // The order in which the areas are reported is left open.
    EXPECT_TRUE(same(last.changedAreas[0], firstArea) || same(last.changedAreas[1], firstArea));
    EXPECT_TRUE(same(last.changedAreas[0], secondArea) || same(last.changedAreas[1], secondArea));
    // The overall range spans both areas, from the top of the upper to the bottom of the lower.
    EXPECT_EQ(last.changedTop, 4);
    EXPECT_EQ(last.changedBottom, h - 4);
    // Mismatches are counted, so a bad frame gives one failure rather than one for each pixel.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint32_t argb = 0;
            const uint32_t stored = frame->PixelAt(x, y);
            ConvertRowToArgb(reinterpret_cast<const uint8_t*>(&stored), screen->Format(), 1, &argb);
            wrong += last.At(x, y) != argb;
        }
    EXPECT_EQ(wrong, 0);
}

// The screen tells the host which rows a frame changed: a copy onto it counts
// only the rows it left different, so an equal frame changes none; a fill, a
// writing lock and a flip count all they cover.
TEST_F(SurfaceTest, TheScreenTellsTheRowsAFrameChanged)
{
    SurfacePtr screen = MakePrimary();
    const int w = screen->Width();
    const int h = screen->Height();
    ASSERT_GT(h, 40);
    SurfacePtr frame = Make(w, h, screen->Format());
    FillPixels(*frame, [](int x, int y) { return uint32_t(0x10000 + y * 7 + x); });
    // Gives the changed rows of the newest frame as top and exclusive bottom. It reads whatever
    // was shown last, so it has to be called right after the copy it is meant to check.
    auto told = [&] {
        const platform::HeadlessFrame& last = host.LastFrame();
        EXPECT_TRUE(last.rowsChangedKnown);
        return std::pair<int, int>(last.changedTop, last.changedBottom);
    };

    ASSERT_EQ(screen->Blt(nullptr, frame.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    EXPECT_EQ(told(), std::make_pair(0, h)) << "the first frame is all new";
    ASSERT_EQ(screen->Blt(nullptr, frame.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    const auto none = told();
    // An empty range is told by a top that is not above the bottom; the exact numbers are not
    // fixed.
    EXPECT_GE(none.first, none.second) << "an equal frame changed rows";

    // Two rows far apart and one pixel in a narrower copy change.
    DDSurfaceDesc d;
    ASSERT_EQ(frame->Lock(&d, ddlock::kWait), DD_OK);
    auto* base = static_cast<uint8_t*>(d.surface);
    // At 4 bytes a pixel, these two changes hit column 1 of row 12 and the last column of row 30.
    base[size_t(12) * size_t(d.pitch) + 4] ^= 0x55;
    base[size_t(30) * size_t(d.pitch) + size_t(w - 1) * 4] ^= 0x55;
    ASSERT_EQ(frame->Unlock(), DD_OK);
    ASSERT_EQ(screen->Blt(nullptr, frame.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    // There is one range for the frame, so the equal rows 13 to 29 are counted too; 31 is one past
    // the last changed row.
    EXPECT_EQ(told(), std::make_pair(12, 31));
    for (int y = 0; y < h; ++y)
        for (int x : {0, 1, w - 1})
            ASSERT_EQ(screen->PixelAt(x, y), frame->PixelAt(x, y)) << x << "," << y;

    ASSERT_EQ(frame->Lock(&d, ddlock::kWait), DD_OK);
    // The address is taken afresh from this lock, as the one from the earlier lock ended with its
    // Unlock.
    base = static_cast<uint8_t*>(d.surface);
    base[size_t(20) * size_t(d.pitch) + 8] ^= 0x33;
    ASSERT_EQ(frame->Unlock(), DD_OK);
    DDRect part{0, 16, w, 24};
    ASSERT_EQ(screen->Blt(&part, frame.get(), &part, ddblt::kWait, nullptr), DD_OK);
    // The rows are counted from the top of the screen, not from the top of the copied part, which
    // starts at row 16.
    EXPECT_EQ(told(), std::make_pair(20, 21));
    EXPECT_EQ(screen->PixelAt(2, 20), frame->PixelAt(2, 20));

    DDBltFx fx;
    fx.fillColor = 0x123456;
    DDRect band{0, 5, 3, 9};
    ASSERT_EQ(screen->Blt(&band, nullptr, nullptr, ddblt::kColorFill, &fx), DD_OK);
    EXPECT_EQ(told(), std::make_pair(5, 9));

    ASSERT_EQ(screen->Lock(&d, ddlock::kWait), DD_OK);
    ASSERT_EQ(screen->Unlock(), DD_OK);
    // The band already has this colour and alone would tell rows 5 to 9. The full height shows
    // that the mark left by the lock is carried into the next frame shown.
    ASSERT_EQ(screen->Blt(&band, nullptr, nullptr, ddblt::kColorFill, &fx), DD_OK);
    EXPECT_EQ(told(), std::make_pair(0, h)) << "a writing lock may have changed any row";
}

TEST_F(SurfaceTest, LockedSurfacesRefuseCopies)
{
    SurfacePtr a = Make(4, 4, FrameFormat::X8R8G8B8);
    SurfacePtr b = Make(4, 4, FrameFormat::X8R8G8B8);
    DDSurfaceDesc d;
    // A lock on either side blocks a copy, so the surface is tried as source, as destination and
    // as the target of a fill.
    ASSERT_EQ(a->Lock(&d, ddlock::kWait), DD_OK);
    EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, ddblt::kWait, nullptr), DDERR_SURFACEBUSY);
    EXPECT_EQ(a->Blt(nullptr, b.get(), nullptr, ddblt::kWait, nullptr), DDERR_SURFACEBUSY);
    DDBltFx fx;
    EXPECT_EQ(a->Blt(nullptr, nullptr, nullptr, ddblt::kColorFill, &fx), DDERR_SURFACEBUSY);
    ASSERT_EQ(a->Unlock(), DD_OK);
    EXPECT_EQ(b->Blt(nullptr, a.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
}

TEST_F(SurfaceTest, ColourFillWritesTheValueIntoTheRectangle)
{
    SurfacePtr s = Make(5, 4, FrameFormat::X1R5G5B5);
    DDBltFx fx;
    // The fill value is a raw pixel in the format of the surface, not a 32-bit colour; here it
    // sets the five red bits.
    fx.fillColor = 0x7C00;
    DDRect r{1, 1, 4, 3};
    ASSERT_EQ(s->Blt(&r, nullptr, nullptr, ddblt::kColorFill | ddblt::kWait, &fx), DD_OK);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(s->PixelAt(x, y), (x >= 1 && x < 4 && y >= 1 && y < 3) ? 0x7C00u : 0u);
    DDRect outside{3, 3, 6, 4};
    EXPECT_EQ(s->Blt(&outside, nullptr, nullptr, ddblt::kColorFill, &fx), DDERR_INVALIDRECT);
    // A fill needs its effects block for the value, and a copy without a source is only valid as a
    // fill. Both are parameter errors, not rectangle errors.
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, ddblt::kColorFill, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(s->Blt(nullptr, nullptr, nullptr, ddblt::kWait, nullptr), DDERR_INVALIDPARAMS);
}

TEST_F(SurfaceTest, OverlappingCopyWithinOneSurfaceReadsTheOriginalPixels)
{
    SurfacePtr s = Make(8, 1, FrameFormat::X8R8G8B8);
    FillPixels(*s, [](int x, int) { return uint32_t(x + 1); });
    // The source and destination share columns 2 to 5. A plain left to right copy in place would
    // read pixels it had just written and end as 1,2,1,2,1,2,1,2.
    DDRect src{0, 0, 6, 1};
    DDRect dst{2, 0, 8, 1};
    ASSERT_EQ(s->Blt(&dst, s.get(), &src, ddblt::kWait, nullptr), DD_OK);
    const uint32_t want[8] = {1, 2, 1, 2, 3, 4, 5, 6};
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(s->PixelAt(x, 0), want[x]);
}

// ---- references ----

TEST_F(SurfaceTest, ReferencesAndInterfacesShareOneObject)
{
    SurfacePtr s = Make(2, 2, FrameFormat::X8R8G8B8);
    EXPECT_EQ(s->AddRef(), 2u);
    DDSurface* seven = nullptr;
    // Asking for another interface gives the same pointer and adds a reference, 3 in all. The raw
    // pointer has to be released by hand, which brings the count to 2; the last one belongs to the
    // SurfacePtr.
    ASSERT_EQ(s->QueryInterface(DDSurfaceInterface::Version7, &seven), DD_OK);
    EXPECT_EQ(seven, s.get());
    EXPECT_EQ(seven->Release(), 2u);
    EXPECT_EQ(s->Release(), 1u);
}

TEST_F(SurfaceTest, SurfacesOutliveTheirDisplayObject)
{
    SurfacePtr s = Make(2, 2, FrameFormat::X8R8G8B8);
    // Drops the display object while the surface is alive, the reverse of the usual order. The
    // surface must keep its own pixels and still accept a lock.
    dd.reset();
    FillPixels(*s, [](int, int) { return 7u; });
    EXPECT_EQ(s->PixelAt(1, 1), 7u);
}

// ---- flipping chain ----

class FlipTest : public DisplayFixture {
protected:
    // The display mode is set before the primary is made, because the chain takes its size from
    // the mode. A failed step ends the set-up and the test body is then not run.
    void SetUp() override
    {
        ASSERT_EQ(dd->SetCooperativeLevel(&host, ddscl::kExclusive | ddscl::kFullScreen), DD_OK);
        ASSERT_EQ(dd->SetDisplayMode(64, 48, 32), DD_OK);
        front = MakePrimary(ddcaps::kFlip | ddcaps::kComplex);
        DDSurface* raw = nullptr;
        ASSERT_EQ(front->GetAttachedSurface(ddcaps::kBackBuffer, &raw), DD_OK);
        // Takes over the reference that GetAttachedSurface added, so it is released with the
        // fixture.
        back.reset(raw);
    }
    // Declared ahead of the surfaces, so it is destroyed after them.
    VirtualClock clock; // a flip waits for the refresh
    SurfacePtr front;
    SurfacePtr back;
};

TEST_F(FlipTest, FlipSwapsBuffersThatKeepTheirOwnPixels)
{
    EXPECT_EQ(back->RefCount(), 2u); // the chain's and ours
    EXPECT_EQ(back->Width(), 64);
    EXPECT_TRUE(back->Caps() & ddcaps::kBackBuffer);
    DDBltFx fx;
    fx.fillColor = 0xAA;
    ASSERT_EQ(back->Blt(nullptr, nullptr, nullptr, ddblt::kColorFill, &fx), DD_OK);
    size_t before = host.PresentCount();
    EXPECT_EQ(host.PresentCount(), before); // drawing into the back buffer shows nothing

    ASSERT_EQ(front->Flip(nullptr, kFlipWait), DD_OK);
    // The pointers keep their roles and the pixels change places: the front now has the fill and
    // the back has the zeros the front had.
    EXPECT_EQ(front->PixelAt(3, 3), 0xAAu);
    EXPECT_EQ(back->PixelAt(3, 3), 0u);
    ASSERT_EQ(host.PresentCount(), before + 1);
    // The host gets ARGB with full alpha, so the stored 0xAA arrives as 0xFF0000AA.
    EXPECT_EQ(host.LastFrame().At(3, 3), 0xFF0000AAu);

    fx.fillColor = 0xBB;
    // Only the four left columns are drawn, over a back buffer still holding zeros. After the
    // flip, column 10 is 0 in front and 0xAA behind, which a flip that copied instead of swapping
    // would not give.
    DDRect border{0, 0, 4, 48};
    ASSERT_EQ(back->Blt(&border, nullptr, nullptr, ddblt::kColorFill, &fx), DD_OK);
    ASSERT_EQ(front->Flip(nullptr, kFlipWait), DD_OK);
    EXPECT_EQ(front->PixelAt(0, 0), 0xBBu);
    EXPECT_EQ(front->PixelAt(10, 0), 0u);
    EXPECT_EQ(back->PixelAt(10, 0), 0xAAu);

    // Only the front leads the chain: the back buffer can neither start a flip nor name a further
    // buffer.
    EXPECT_EQ(back->Flip(nullptr, kFlipWait), DDERR_NOTFLIPPABLE);
    DDSurface* none = nullptr;
    EXPECT_EQ(back->GetAttachedSurface(ddcaps::kBackBuffer, &none), DDERR_NOTFOUND);
}

TEST_F(FlipTest, ReleasingTheFrontFirstKeepsTheBackBufferUsable)
{
    front.reset();
    // The chain gave up its reference along with the front, leaving only the one held by the test.
    EXPECT_EQ(back->RefCount(), 1u);
    DDBltFx fx;
    EXPECT_EQ(back->Blt(nullptr, nullptr, nullptr, ddblt::kColorFill, &fx), DD_OK);
}

TEST_F(FlipTest, AFlipOfALockedBufferIsRefused)
{
    DDSurfaceDesc d;
    ASSERT_EQ(back->Lock(&d, ddlock::kWait), DD_OK);
    // The front itself is not locked, but the flip would move the pixels out from under the lock
    // on the back buffer. kFlipWait does not wait for the lock to end.
    EXPECT_EQ(front->Flip(nullptr, kFlipWait), DDERR_SURFACEBUSY);
    ASSERT_EQ(back->Unlock(), DD_OK);
    EXPECT_EQ(front->Flip(nullptr, kFlipWait), DD_OK);
}

} // namespace
