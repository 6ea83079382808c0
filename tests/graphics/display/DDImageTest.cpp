// DDImage: the memory and surface copies kept in step, colour keys, the
// counted lock, and the dispatch of drawing to the memory or surface path.
#include "DisplayTestSupport.h"

#include "graphics/TriangleRaster.h"
#include "platform/display/DXResults.h"

using namespace Korvo;
using namespace displaytest;

namespace {

// Cases build an image from a per-pixel function, draw on it, lock it, purge it or switch its
// memory, then look at mBits and mSurface to see which copy survived. Because GetBits and
// GetSurface bring back a missing copy, a raw null check has to come before those calls or it
// proves nothing. Comparisons run either against the generating function or against a twin image
// forced onto the memory path with mMemoryOnly. The derived fixtures reuse all this and change
// just the DirectDraw configuration, which must be settled before the display is initialised.
class DDImageTest : public DisplayFixture {
protected:
    // The configuration goes through the base constructor, so it is in place when Init runs in the
    // body. The check is an EXPECT because the ASSERT macros return from the function, which a
    // constructor does not allow.
    explicit DDImageTest(platform::DirectDrawConfig config = {}) : DisplayFixture(320, 240, config)
    {
        EXPECT_EQ(Init(), 0);
    }

    // The source image is destroyed on return, so every later read of the result depends on
    // SetBits not holding on to the pointer it was given.
    std::unique_ptr<DDImage> Make(int width, int height, uint32_t (*pixel)(int, int))
    {
        auto image = std::make_unique<DDImage>(mDisplay.get());
        auto source = MakeImage(width, height, pixel);
        image->SetBits(source->GetBits(), width, height);
        return image;
    }

    // Opaque, with red from x and green from y, so a swapped or shifted pixel shows up: (1, 1)
    // gives 0xFF0D075A. From x = 20 the product passes 255 (20 x 13 = 260) and the carry falls
    // into alpha bits that are already set, so red wraps to 4 and the pixel stays opaque. Green
    // would carry into red from y = 37, beyond the heights used here.
    static uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x * 13) << 16 | uint32_t(y * 7) << 8 | 0x5Au; }
};

TEST_F(DDImageTest, TheSurfaceIsMadeFromTheBitsAndBothCopiesAgree)
{
    auto image = Make(20, 10, &Pattern);
    ASSERT_TRUE(image->GenerateSurface());
    ASSERT_NE(image->mSurface, nullptr);
    EXPECT_TRUE(image->mSurfaceWanted);
    EXPECT_NE(image->mBits, nullptr); // both copies
    // Filling the surface takes a lock, which must be released again before GenerateSurface
    // returns.
    EXPECT_FALSE(image->mSurface->IsLocked());
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image->mSurface->PixelAt(x, y), Pattern(x, y) & 0xFFFFFFu) << x << "," << y;
}

TEST_F(DDImageTest, SurfaceDrawingMakesTheSurfaceTheMasterAndReadsBack)
{
    auto image = Make(20, 10, &Pattern);
    auto reference = Make(20, 10, &Pattern);
    // The twin gets the same fills through the memory routines and serves as the expected picture.
    reference->mMemoryOnly = true;
    ASSERT_TRUE(image->GenerateSurface());

    image->FillRect(Rect(2, 3, 5, 4), Color(10, 20, 30), DRAWMODE_NORMAL);
    image->FillRect(Rect(4, 1, 8, 8), Color(200, 0, 0, 100), DRAWMODE_NORMAL);
    image->FillRect(Rect(0, 0, 20, 2), Color(100, 100, 100), DRAWMODE_ADDITIVE);
    for (auto* target : {reference.get()}) {
        target->FillRect(Rect(2, 3, 5, 4), Color(10, 20, 30), DRAWMODE_NORMAL);
        target->FillRect(Rect(4, 1, 8, 8), Color(200, 0, 0, 100), DRAWMODE_NORMAL);
        target->FillRect(Rect(0, 0, 20, 2), Color(100, 100, 100), DRAWMODE_ADDITIVE);
    }
    // Checked before GetBits, which would fill mBits again and hide whether the fills went to the
    // surface.
    EXPECT_EQ(image->mBits, nullptr);
    ASSERT_NE(image->mSurface, nullptr);

    const uint32_t* bits = image->GetBits();
    ASSERT_NE(bits, nullptr);
    EXPECT_NE(image->mSurface, nullptr); // both copies again
    // The image has 20 x 10 = 200 pixels, so index 200 is one past the last. The sentinel must be
    // there after the read back too, which shows that the copy allocates it and does not run over
    // it.
    EXPECT_EQ(bits[200], kBitsSentinel);
    EXPECT_EQ(FirstDifference(FrameOf(bits, 20, 10), *reference), "");
    // The surface pixels carry no alpha for an opaque image, so the read back has to set it to 255
    // itself.
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(bits[i] >> 24, 0xFFu);
}

TEST_F(DDImageTest, CodeHoldingAMemoryImageReadsTheSurfaceBack)
{
    auto image = Make(20, 10, &Pattern);
    ASSERT_TRUE(image->GenerateSurface());
    image->FillRect(Rect(0, 0, 20, 10), Color(10, 20, 30), DRAWMODE_NORMAL);
    ASSERT_EQ(image->mBits, nullptr); // the surface is the master now

    // Code that knows only MemoryImage (the application's image set, the
    // blitters reading a source) still gets the surface's pixels.
    MemoryImage* asMemory = image.get();
    // (An opaque fill of a 32-bit surface stores each channel as c x 255 / 256.)
    const uint32_t* bits = asMemory->GetBits();
    ASSERT_NE(bits, nullptr);
    // 10 x 255 / 256 truncates to 9, 20 to 19 and 30 to 29, hence 0x09131D. The first and the last
    // pixel are checked to cover the whole read back.
    EXPECT_EQ(bits[0] & 0xFFFFFFu, 0x09131Du);
    EXPECT_EQ(bits[199] & 0xFFFFFFu, 0x09131Du);
}

TEST_F(DDImageTest, MemoryDrawingMakesTheBitsTheMasterAndTheSurfaceFollows)
{
    auto image = Make(20, 10, &Pattern);
    ASSERT_TRUE(image->GenerateSurface());
    // Set after the surface exists, so the next fill has to drop that surface; otherwise
    // GetSurface would hand out stale pixels.
    image->mMemoryOnly = true;
    image->FillRect(Rect(0, 0, 5, 5), Color(1, 2, 3), DRAWMODE_NORMAL);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr);
    platform::DDSurface* surface = image->GetSurface();
    ASSERT_NE(surface, nullptr);
    // The memory fill stores the colour exactly. The surface fill would have truncated 1, 2, 3 to
    // 0, 1, 2, so this value also tells which path ran. (4, 4) is the last filled pixel and (5, 5)
    // lies just outside.
    EXPECT_EQ(surface->PixelAt(4, 4), 0x010203u);
    EXPECT_EQ(surface->PixelAt(5, 5), Pattern(5, 5) & 0xFFFFFFu);
}

TEST_F(DDImageTest, ASurfaceOnlySourceIsReadBackForTheMemoryBlitters)
{
    auto source = Make(8, 8, &Pattern);
    ASSERT_NE(source->GetSurface(), nullptr);
    source->PurgeBits(); // without 3D: the surface is the only copy
    ASSERT_EQ(source->mBits, nullptr);
    ASSERT_NE(source->mSurface, nullptr);

    auto target = Make(8, 8, [](int, int) { return 0xFF000000u; });
    // Forces the memory blitter, which needs the source as an array and so makes the source read
    // its surface back.
    target->mMemoryOnly = true;
    target->Blit(source.get(), 0, 0, Rect(0, 0, 8, 8), Color::White, DRAWMODE_NORMAL);
    EXPECT_TRUE(source->mDrawn);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(Rgb(target->GetBits()[y * 8 + x]), Pattern(x, y) & 0xFFFFFFu);
}

TEST_F(DDImageTest, PurgedImagesComeBackWhole)
{
    auto image = Make(6, 4, &Pattern);
    auto expectPattern = [](const uint32_t* bits) {
        ASSERT_NE(bits, nullptr);
        for (int i = 0; i < 24; ++i)
            ASSERT_EQ(bits[i], Pattern(i % 6, i / 6)) << i;
    };
    // Never on a surface: kept in the native cache.
    image->PurgeBits();
    EXPECT_TRUE(image->mPurge);
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_NE(image->mNativeAlpha, nullptr);
    // A surface made now still gets the pixels.
    ASSERT_NE(image->GetSurface(), nullptr);
    // mBits was null when the surface was requested, so these pixels can only have come from the
    // native cache.
    EXPECT_EQ(image->mSurface->PixelAt(5, 3), Pattern(5, 3) & 0xFFFFFFu);

    // Once on a surface, the surface is the only copy.
    image->PurgeBits();
    EXPECT_EQ(image->mBits, nullptr);
    expectPattern(image->GetBits());
    // GetBits has just restored the array, but the image is still marked for purging, so ReInit
    // drops it again and leaves the surface as the place to read from.
    image->ReInit();
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_NE(image->mSurface, nullptr);
    expectPattern(image->GetBits());
}

TEST_F(DDImageTest, TransparentPixelsHoldAKeyNoVisiblePixelUses)
{
    // Transparent where x is even; the opaque colours run over many values.
    auto image = Make(16, 16, [](int x, int y) -> uint32_t {
        // Odd columns give opaque values from 1 x 16 + 0 = 0x10 to 15 x 16 + 15 = 0xFF, none of
        // which equals the transparent colour 0x123456.
        return (x % 2 == 0) ? 0x00123456u : 0xFF000000u | uint32_t(x * 16 + y);
    });
    // Alpha values of just 0 and 255 count as transparency, not as partial alpha; a surface with a
    // colour key can represent nothing finer.
    ASSERT_TRUE(image->mHasTrans);
    ASSERT_FALSE(image->mHasAlpha);
    ASSERT_TRUE(image->GenerateSurface());
    platform::DDSurfaceDesc desc;
    image->mSurface->GetSurfaceDesc(&desc);
    ASSERT_TRUE(desc.flags & platform::ddsd::kSourceColorKey);
    const uint32_t key = desc.sourceColorKey.low;
    EXPECT_EQ(key, 0x123456u); // the first transparent pixel's colour is free
    for (int y = 0; y < 16; ++y)
        for (int x = 1; x < 16; x += 2)
            ASSERT_NE(image->mSurface->PixelAt(x, y), key);

    // A keyed copy leaves the target untouched under the transparent pixels.
    auto target = std::make_unique<DDImage>(mDisplay.get());
    auto blue = MakeImage(16, 16, [](int, int) { return 0xFF0000FFu; });
    target->SetBits(blue->GetBits(), 16, 16);
    ASSERT_TRUE(target->GenerateSurface());
    platform::DDBltFx fx;
    // Blt is called on the surfaces directly, so the target needed its own surface first. A result
    // of 0 is success.
    ASSERT_EQ(target->mSurface->Blt(nullptr, image->mSurface, nullptr,
                                    platform::ddblt::kWait | platform::ddblt::kKeySource, &fx),
              0);
    EXPECT_EQ(target->mSurface->PixelAt(0, 0), 0x0000FFu);
    // Column 1 is opaque and is copied: 1 x 16 + 0 = 0x10. Column 0 holds the key and leaves the
    // blue in place.
    EXPECT_EQ(target->mSurface->PixelAt(1, 0), 0x000010u);
}

TEST_F(DDImageTest, AKeyTakenByAnOpaquePixelMovesToTheLowestFreeValue)
{
    auto image = Make(3, 1, [](int x, int) -> uint32_t {
        // The transparent pixel would like key 0, but opaque black uses 0 and the third pixel uses
        // 1, so the search ends at 2.
        const uint32_t pixels[] = {0x00000000u, 0xFF000000u, 0xFF000001u};
        return pixels[x];
    });
    ASSERT_TRUE(image->GenerateSurface());
    platform::DDSurfaceDesc desc;
    image->mSurface->GetSurfaceDesc(&desc);
    EXPECT_EQ(desc.sourceColorKey.low, 2u);
    // The transparent pixel is rewritten to the new key in the surface, while the opaque black
    // beside it keeps 0. Without the move, black would vanish in a keyed copy.
    EXPECT_EQ(image->mSurface->PixelAt(0, 0), 2u);
    EXPECT_EQ(image->mSurface->PixelAt(1, 0), 0u);
    // Read back, the transparent pixel is opaque in the key colour.
    image->DeleteNonSurfaceData();
    EXPECT_EQ(image->GetBits()[0], 0xFF000002u);
}

TEST_F(DDImageTest, PartlyTransparentImagesNeverGetASurface)
{
    // Alpha 0x80 is neither fully clear nor fully opaque, which a colour key cannot express.
    auto image = Make(4, 4, [](int x, int) -> uint32_t { return x == 0 ? 0x80FF0000u : 0xFF00FF00u; });
    EXPECT_FALSE(image->GenerateSurface());
    EXPECT_FALSE(image->LockSurface());
    // A lock that fails must leave the count alone, or a later unlock would believe there was
    // something to release.
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_EQ(image->GetSurface(), nullptr);
    image->FillRect(Rect(0, 0, 2, 2), Color(0, 0, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(image->GetBits()[0], 0xFF0000FFu);
}

// The rasterizer is a plain function with no context argument, so the recorder has to leave its
// findings in globals.
int gRasterCalls = 0;
void* gRasterBits = nullptr;
int gRasterPitch = 0;
int gRasterFormat = 0;
// Draws nothing; it just notes where the caller pointed it. The last three values stay from the
// latest call, so they mean something only once the count has risen.
void RecordRaster(const TriVertex*, int, MemoryImage*, const Color&, int, const Rect&, void* bits, int pitch,
                  int format, bool, bool)
{
    ++gRasterCalls;
    gRasterBits = bits;
    gRasterPitch = pitch;
    gRasterFormat = format;
}

// Saves the current rasterizer before installing the recorder and puts it back on destruction, so
// a failed ASSERT that leaves the test early cannot leak the recorder into later tests. Only the
// call count is reset.
struct ScopedRasterizer {
    ScopedRasterizer() : mOld(GetTriangleRasterizer())
    {
        gRasterCalls = 0;
        SetTriangleRasterizer(&RecordRaster);
    }
    ~ScopedRasterizer() { SetTriangleRasterizer(mOld); }
    TriangleRasterizerFunc mOld;
};

class DDImagePadded : public DDImageTest {
protected:
    // Static because it runs to produce the base constructor's argument, before the object exists.
    // Twelve extra bytes are three 32-bit pixels, so code that steps rows by width x 4 drifts by
    // three pixels per row.
    static platform::DirectDrawConfig Padded()
    {
        platform::DirectDrawConfig config;
        config.extraPitchBytes = 12;
        return config;
    }
    DDImagePadded() : DDImageTest(Padded()) {}
};

TEST_F(DDImagePadded, MatrixBlitsRasterizeIntoTheLockedSurfaceAtItsPitch)
{
    ScopedRasterizer raster;
    auto image = Make(10, 10, &Pattern);
    auto sprite = MakeSprite();
    Matrix3 identity;
    identity.LoadIdentity();
    image->BlitMatrix(sprite.get(), 5, 5, identity, Rect(0, 0, 10, 10), Color::White, DRAWMODE_NORMAL,
                      Rect(0, 0, 24, 20), false);
    EXPECT_EQ(gRasterCalls, 1);
    EXPECT_EQ(gRasterFormat, 0x888);
    // The pitch is in bytes and includes the padding: 40 + 12 = 52.
    EXPECT_EQ(gRasterPitch, 10 * 4 + 12);
    EXPECT_NE(gRasterBits, nullptr);
    EXPECT_EQ(image->mBits, nullptr); // the surface is the master now
    EXPECT_FALSE(image->mSurface->IsLocked());

    // An image without a surface form draws nothing this way.
    auto alpha = Make(4, 4, [](int, int) { return 0x80FFFFFFu; });
    alpha->BlitMatrix(sprite.get(), 5, 5, identity, Rect(0, 0, 4, 4), Color::White, DRAWMODE_NORMAL,
                      Rect(0, 0, 24, 20), false);
    // The count is still 1, so the second blit never reached the rasterizer, and the image keeps
    // its bits as the master.
    EXPECT_EQ(gRasterCalls, 1);
    EXPECT_NE(alpha->mBits, nullptr);
}

// The surface routines round in their own ways (the rotated blit keeps up to
// 5 / 256 of the background under an opaque sample, the filtered stretch
// blends through a temporary image): the same picture, within one step
// of each channel.
TEST_F(DDImagePadded, BlitsOntoTheSurfaceMatchTheMemoryBlitters)
{
    auto image = Make(40, 30, &Pattern);
    auto reference = Make(40, 30, &Pattern);
    reference->mMemoryOnly = true;
    auto sprite = MakeSprite();
    // Both images receive the same sequence: plain, additive, line, fractional position and
    // stretch. Only the path beneath Graphics differs.
    for (DDImage* target : {image.get(), reference.get()}) {
        Graphics g(target);
        g.DrawImage(sprite.get(), 3, 4);
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        g.DrawImage(sprite.get(), 20, 15);
        g.SetDrawMode(DRAWMODE_NORMAL);
        g.SetColor(Color(0, 0, 0));
        g.DrawLine(0, 0, 39, 29);
        g.DrawImageF(sprite.get(), 10.5f, 2.25f);
        g.DrawImage(sprite.get(), 0, 0, 40, 30);
    }
    // Proves that the drawing really went to the surface; it has to come before GetBits fills the
    // array.
    EXPECT_EQ(image->mBits, nullptr);
    EXPECT_EQ(FirstDifference(FrameOf(image->GetBits(), 40, 30), *reference, 1), "");
}

TEST_F(DDImageTest, AxisLinesBecomeFillsOfTheTruncatedEnds)
{
    auto image = Make(12, 12, [](int, int) { return 0xFF000000u; });
    // 3.7 and 8.2 truncate to 3 and 8 with both ends drawn, six pixels in all. Rounding would have
    // started at 4.
    image->DrawLine(3.7, 5, 8.2, 5, Color(255, 255, 255), DRAWMODE_NORMAL);
    // The ends are given in reverse and must be put in order: 9.9 and 7.1 become rows 7 to 9. The
    // two lines share no pixel, so the checks below do not disturb each other.
    image->DrawLine(1, 9.9, 1, 7.1, Color(255, 255, 255), DRAWMODE_NORMAL);
    // The opaque white of a fill on a 32-bit surface.
    const uint32_t white = 0xFEFEFEu;
    const uint32_t* bits = image->GetBits();
    for (int x = 0; x < 12; ++x)
        EXPECT_EQ(Rgb(bits[5 * 12 + x]), (x >= 3 && x <= 8) ? white : 0u) << x;
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(Rgb(bits[y * 12 + 1]), (y >= 7 && y <= 9) ? white : 0u) << y;
}

TEST_F(DDImageTest, LocksAreCounted)
{
    auto image = Make(4, 4, &Pattern);
    // No surface was generated beforehand; the first lock creates it on demand.
    ASSERT_TRUE(image->LockSurface());
    ASSERT_TRUE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 2);
    EXPECT_TRUE(image->UnlockSurface());
    // One of two locks is still held, so the surface stays locked and its description stays valid.
    EXPECT_TRUE(image->mSurface->IsLocked());
    EXPECT_NE(image->mLockedDesc.surface, nullptr);
    EXPECT_EQ(image->mLockedDesc.pixelFormat.bitCount, 32u);
    EXPECT_TRUE(image->UnlockSurface());
    EXPECT_FALSE(image->mSurface->IsLocked());
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_FALSE(image->UnlockSurface()); // nothing to unlock
    EXPECT_EQ(image->mLockCount, 0);

    platform::DirectDrawConfig config;
    // Makes the next surface lock fail and the one after it succeed. It is configured once the
    // count is back to 0, since a nested lock would not need to lock the surface again.
    config.lockFailures = 1;
    Configure(config);
    EXPECT_FALSE(image->LockSurface());
    EXPECT_EQ(image->mLockCount, 0);
    EXPECT_TRUE(image->LockSurface());
    image->UnlockSurface();
}

TEST_F(DDImageTest, ASurfaceThatCannotBeFilledIsNotKept)
{
    auto image = Make(4, 4, &Pattern);
    platform::DirectDrawConfig config;
    // The failure hits the lock taken to copy the pixels in. The new surface is discarded and the
    // bits remain the master, so the second attempt can start afresh.
    config.lockFailures = 1;
    Configure(config);
    EXPECT_FALSE(image->GenerateSurface());
    EXPECT_EQ(image->mSurface, nullptr);
    EXPECT_NE(image->mBits, nullptr);
    EXPECT_TRUE(image->GenerateSurface());
}

TEST_F(DDImageTest, VideoMemoryIsChosenOnlyOnAChange)
{
    auto image = Make(4, 4, &Pattern);
    ASSERT_TRUE(image->GenerateSurface());
    platform::DDSurface* surface = image->mSurface;
    // The image already has this setting, so the same surface object must remain.
    image->SetVideoMemory(false);
    EXPECT_EQ(image->mSurface, surface);

    // Leaves the surface as the single copy, so changing the memory type has to rescue the pixels
    // before releasing it.
    image->DeleteNonSurfaceData();
    image->SetVideoMemory(true);
    EXPECT_EQ(image->mSurface, nullptr);
    ASSERT_NE(image->mBits, nullptr); // read back before the surface went
    // Index 5 in a width of 4 is (1, 1), or 0xFF0D075A.
    EXPECT_EQ(image->mBits[5], Pattern(1, 1));
    ASSERT_NE(image->GetSurface(), nullptr);
    EXPECT_TRUE(image->mSurface->Caps() & platform::ddcaps::kVideoMemory);
}

TEST_F(DDImageTest, TheScreenKeepsItsSurfaceWhenItsBitsChange)
{
    DDImage* screen = mDisplay->GetScreenImage();
    uint32_t* bits = screen->GetBits();
    ASSERT_NE(bits, nullptr);
    bits[0] = 0xFF112233u;
    // Writing through the pointer goes unnoticed until this call. The screen image shares the
    // display's draw surface, so the new pixels must be copied into it; dropping it, as other
    // images may, would part the two.
    screen->BitsChanged();
    EXPECT_EQ(screen->mSurface, mDisplay->mDrawSurface);
    EXPECT_EQ(mDisplay->mDrawSurface->PixelAt(0, 0), 0x112233u);
}

// Runs the same setup on a 16-bit desktop, where surface pixels keep fewer bits per channel than
// the array.
class DDImage16 : public DDImageTest {
protected:
    static platform::DirectDrawConfig Sixteen()
    {
        platform::DirectDrawConfig config;
        config.desktopBits = 16;
        return config;
    }
    DDImage16() : DDImageTest(Sixteen()) {}
};

TEST_F(DDImage16, ASixteenBitSurfaceReadsBackWithTheLowBitsZero)
{
    auto image = Make(2, 1, [](int x, int) { return x == 0 ? 0xFFFFFFFFu : 0xFF0F0F0Fu; });
    ASSERT_NE(image->GetSurface(), nullptr);
    // Drops the array so that the values below come from the surface and show its loss of
    // precision.
    image->PurgeBits();
    ASSERT_EQ(image->mBits, nullptr);
    EXPECT_EQ(image->mSurface->PixelAt(0, 0), 0xFFFFu);
    const uint32_t* bits = image->GetBits();
    EXPECT_EQ(bits[0], 0xFFF8FCF8u);
    // Red and blue keep five bits and green six: 0x0F loses its low three bits to become 0x08, and
    // its low two to become 0x0C.
    EXPECT_EQ(bits[1], 0xFF080C08u);
}

TEST_F(DDImage16, ATransparentImageWithoutBitsGetsTheKeyZero)
{
    DDImage image(mDisplay.get());
    // The size is set directly and SetBits is never called, so there are no pixels from which to
    // pick a key. The surface must still be made, with 0 as the key.
    image.mWidth = 4;
    image.mHeight = 4;
    image.SetImageMode(true, false);
    ASSERT_TRUE(image.GenerateSurface());
    platform::DDSurfaceDesc desc;
    image.mSurface->GetSurfaceDesc(&desc);
    EXPECT_TRUE(desc.flags & platform::ddsd::kSourceColorKey);
    EXPECT_EQ(desc.sourceColorKey.low, 0u);
}

} // namespace
