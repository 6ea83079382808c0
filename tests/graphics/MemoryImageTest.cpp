/*
 * Tests the storage side of a MemoryImage along with Image, AnimInfo, SharedImageRef and the clamp
 * table. A picture's pixels can live as bits, as a palette with indices, as a native cache or as a
 * texture, and much of the file checks which of these exist after a call and that the pixels come
 * back from whatever is left. Caches are built on request and dropped when the pixels or their
 * form change. FakeApp, a NativeDisplay and ScopedApp stand in for the running application, and an
 * image given no application must still work.
 */
#include "graphics/AnimInfo.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/SharedImageRef.h"

#include "tests/support/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace Korvo;
using namespace imagetest;

namespace {

// The masks put red, green and blue where an ARGB pixel has them, so native words of opaque pixels
// equal the picture's own.
NativeDisplay Display32()
{
    NativeDisplay d;
    d.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
    return d;
}

// Five, six and five bits of colour, so the native form loses the low bits of a channel.
NativeDisplay Display565()
{
    NativeDisplay d;
    d.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
    return d;
}

} // namespace

// --- Image ----------------------------------------------------------------

TEST(Image, CelGridAndAttributes)
{
    // 90 x 40 split into 3 columns and 2 rows gives cels of 30 x 20. Cel 4 is counted row by row,
    // 4 = 1 x 3 + 1, so it is column 1, row 1 and starts at (30, 20).
    MemoryImage image(nullptr);
    image.Create(90, 40);
    image.mCols = 3;
    image.mRows = 2;
    EXPECT_EQ(image.GetCelWidth(), 30);
    EXPECT_EQ(image.GetCelHeight(), 20);
    EXPECT_EQ(image.GetCelRect(4), Rect(30, 20, 30, 20));
    EXPECT_EQ(image.GetCelRect(2, 1), Rect(60, 20, 30, 20));

    image.mAnimInfo = new AnimInfo();
    image.mAnimInfo->mFrameDelay = 7;
    MemoryImage other(nullptr);
    other.CopyAttributes(&image);
    EXPECT_EQ(other.mCols, 3);
    EXPECT_EQ(other.mRows, 2);
    ASSERT_NE(other.mAnimInfo, nullptr);
    // The animation record must be a copy of its own; two images sharing one pointer could not
    // each manage its lifetime.
    EXPECT_NE(other.mAnimInfo, image.mAnimInfo);
    EXPECT_EQ(other.mAnimInfo->mFrameDelay, 7);

    // Copying from an image without animation removes the record held so far, instead of keeping
    // the old one.
    MemoryImage none(nullptr);
    other.CopyAttributes(&none);
    EXPECT_EQ(other.mAnimInfo, nullptr);
}

TEST(Image, DrawRectOutlinesWithFourFills)
{
    MemoryImage image(nullptr);
    image.Create(8, 8);
    image.DrawRect(Rect(1, 1, 4, 3), Color(255, 255, 255), DRAWMODE_NORMAL);
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The outline reaches one pixel beyond the usual extent of a rectangle: x = 1 with
            // width 4 ends at column 5, and y = 1 with height 3 at row 4.
            const bool onEdge = (x >= 1 && x <= 5 && (y == 1 || y == 4)) || ((x == 1 || x == 5) && y >= 1 && y <= 4);
            EXPECT_EQ(bits[y * 8 + x], onEdge ? 0xFFFFFFFFu : 0u) << x << "," << y;
        }
    }
}

TEST(Image, BaseScanLinesFillOneRowPerSpan)
{
    MemoryImage image(nullptr);
    image.Create(6, 3);
    // A span is row, first column and width: the first fills columns 1 to 3 of row 0, the second
    // columns 4 and 5 of row 2. Row 1 has no span and stays clear.
    const Span spans[] = {{0, 1, 3}, {2, 4, 2}};
    image.FillScanLines(spans, 2, Color(1, 2, 3), DRAWMODE_NORMAL);
    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(bits[1], 0xFF010203u);
    EXPECT_EQ(bits[3], 0xFF010203u);
    EXPECT_EQ(bits[4], 0u);
    EXPECT_EQ(bits[2 * 6 + 5], 0xFF010203u);
    EXPECT_EQ(bits[6 + 1], 0u);
}

// --- AnimInfo -------------------------------------------------------------

TEST(AnimInfo, PingPongBuildsItsFrameMap)
{
    AnimInfo info;
    info.mAnimType = AnimPingPong;
    info.mFrameDelay = 10;
    info.Compute(4);
    EXPECT_EQ(info.mFrameMap, (std::vector<int>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(info.mNumCels, 6);
    EXPECT_EQ(info.mTotalAnimTime, 60);
}

TEST(AnimInfo, DelaysAndDefaults)
{
    AnimInfo info;
    info.mFrameDelay = 0;
    // No cels and no delay are both raised to 1, so the total time is never zero here.
    info.Compute(0);
    EXPECT_EQ(info.mNumCels, 1);
    EXPECT_EQ(info.mFrameDelay, 1);
    EXPECT_EQ(info.mTotalAnimTime, 1);

    AnimInfo delays;
    delays.mAnimType = AnimLoop;
    delays.mFrameDelay = 5;
    // The second and third arguments replace the delay of the first and the last frame: 20 + 5 + 5
    // + 30 = 60. Where the last is 0, as further down, the normal frame delay stays: 9 + 3 + 3 =
    // 15.
    delays.Compute(4, 20, 30);
    EXPECT_EQ(delays.mPerFrameDelay, (std::vector<int>{20, 5, 5, 30}));
    EXPECT_EQ(delays.mTotalAnimTime, 60);

    AnimInfo begin;
    begin.mFrameDelay = 3;
    begin.Compute(3, 9, 0);
    EXPECT_EQ(begin.mPerFrameDelay, (std::vector<int>{9, 3, 3}));
    EXPECT_EQ(begin.mTotalAnimTime, 15);

    AnimInfo copy = delays;
    EXPECT_EQ(copy.mPerFrameDelay, delays.mPerFrameDelay);
}

// --- Registration and copies --------------------------------------------

TEST(MemoryImage, RegistersWithTheApplication)
{
    FakeApp app;
    {
        // The scoped application is the one a MemoryImage made without arguments registers with.
        // It is declared before the images, so they are destroyed first, and the set must be empty
        // after the block.
        ScopedApp scoped(&app);
        MemoryImage a;
        EXPECT_EQ(a.mApp, &app);
        EXPECT_EQ(app.mImages.count(&a), 1u);
        MemoryImage b(a);
        EXPECT_EQ(app.mImages.size(), 2u);
    }
    EXPECT_TRUE(app.mImages.empty());

    MemoryImage alone(nullptr);
    EXPECT_EQ(alone.mApp, nullptr);
}

TEST(MemoryImage, WorksWithoutAnApplication)
{
    // Without an application there is no display, hence no native format to build caches for, and
    // the requests return null. PurgeBits must then keep the bits, as they are the only copy of
    // the pixels.
    ScopedApp none(nullptr);
    MemoryImage image;
    image.Create(4, 4);
    image.FillRect(Rect(0, 0, 4, 4), Color(100, 0, 0, 255), DRAWMODE_ADDITIVE);
    image.PurgeBits();
    ASSERT_NE(image.mBits, nullptr); // no display: the pixels stay
    EXPECT_EQ(image.GetBits()[5], 0xFF640000u);
    EXPECT_EQ(image.GetNativeAlphaData(nullptr), nullptr);
    EXPECT_EQ(image.GetRLAdditiveData(nullptr), nullptr);
}

TEST(MemoryImage, CopyIsDeepAndKeepsFlags)
{
    MemoryImage image(nullptr);
    const std::vector<uint32_t> pixels = MixedPixels(5, 3, 1);
    Fill(image, 5, 3, pixels);
    image.mFileName = "pic.png";
    image.mDrawn = true;
    image.mTextureFlags = 9;
    image.SetImageMode(false, false);
    // Builds the run lengths before copying, so that there is a cache whose deep copy can be
    // checked.
    image.GetRLAlphaData();

    MemoryImage copy(image);
    EXPECT_TRUE(copy.mFileName.empty());
    EXPECT_FALSE(copy.mDrawn);
    EXPECT_EQ(copy.mTextureFlags, 9);
    EXPECT_TRUE(copy.mForced);
    EXPECT_EQ(copy.mChangeCount, image.mChangeCount);
    ASSERT_NE(copy.mBits, image.mBits);
    // Sixteen words are the 15 pixels and the sentinel. The file name and the drawn flag are not
    // carried over, while texture flags, forced mode and change count are.
    EXPECT_EQ(std::vector<uint32_t>(copy.mBits, copy.mBits + 16),
              std::vector<uint32_t>(image.mBits, image.mBits + 16)); // with the sentinel
    ASSERT_NE(copy.mRLAlpha, nullptr);
    EXPECT_NE(copy.mRLAlpha, image.mRLAlpha);
    EXPECT_EQ(copy.mRLAlpha[0], image.mRLAlpha[0]);
}

TEST(MemoryImage, CopyOfAPurgedImageLeavesTheSourcePurged)
{
    FakeApp app;
    NativeDisplay display = Display32();
    app.mDisplay = &display;
    MemoryImage image(&app);
    Fill(image, 2, 1, {0xFF102030u, 0x80FF0000u});
    // With a 2D display the purge frees the bits and leaves the native cache as the only copy.
    // Copying has to rebuild the bits for the copy without giving them back to the source.
    image.PurgeBits();
    ASSERT_EQ(image.mBits, nullptr);

    MemoryImage copy(image);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(copy.mBits, nullptr);
    EXPECT_EQ(copy.mBits[0], 0xFF102030u);
    EXPECT_EQ(copy.mBits[2], kBitsSentinel);
}

// --- Bits -----------------------------------------------------------------

TEST(MemoryImage, NewImageGivesZeroPixelsAndTheSentinel)
{
    MemoryImage image(nullptr);
    // A new image counts as having clear and partial pixels until a scan says otherwise, although
    // its pixels all read as zero.
    image.Create(3, 2);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    const uint32_t* bits = image.GetBits();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(bits[i], 0u);
    EXPECT_EQ(bits[6], kBitsSentinel);
}

TEST(MemoryImage, CommitBitsScansAlpha)
{
    struct Case {
        std::vector<uint32_t> pixels;
        bool trans, alpha;
    };
    // mHasTrans means that some pixel has alpha 0, and mHasAlpha that some pixel has alpha 1 to
    // 254. They are independent: the last case has a pixel of each sort.
    const Case cases[] = {
        {{0xFF000000u, 0xFFFFFFFFu}, false, false},
        {{0xFF000000u, 0x00FFFFFFu}, true, false},
        {{0x80000000u, 0xFFFFFFFFu}, false, true},
        {{0x00000000u, 0x01FFFFFFu}, true, true},
    };
    for (const Case& c : cases) {
        MemoryImage image(nullptr);
        image.SetBits(c.pixels.data(), 2, 1, true);
        EXPECT_EQ(image.mHasTrans, c.trans);
        EXPECT_EQ(image.mHasAlpha, c.alpha);
        EXPECT_FALSE(image.mBitsDirty);
    }

    // A large opaque picture with one other pixel anywhere: the first, at
    // the edges of the scan's blocks, the last of a short tail, and the
    // edge alphas.
    struct Odd {
        int at;
        uint32_t alpha;
        bool trans, partial;
    };
    const Odd odds[] = {{0, 0x00, true, false},   {255, 0x01, false, true}, {256, 0xFE, false, true},
                        {511, 0x00, true, false}, {599, 0x80, false, true}, {599, 0xFF, false, false}};
    for (const Odd& odd : odds) {
        std::vector<uint32_t> pixels(600, 0xFF336699u);
        pixels[size_t(odd.at)] = odd.alpha << 24 | 0x336699u;
        MemoryImage image(nullptr);
        image.SetBits(pixels.data(), 30, 20, true);
        EXPECT_EQ(image.mHasTrans, odd.trans) << odd.at;
        EXPECT_EQ(image.mHasAlpha, odd.partial) << odd.at;
    }

    // With no pixel array at all the scan reports a clear picture.
    MemoryImage empty(nullptr);
    empty.mBitsDirty = true;
    empty.mHasAlpha = true;
    empty.CommitBits();
    EXPECT_TRUE(empty.mHasTrans);
    EXPECT_FALSE(empty.mHasAlpha);

    // Here GetBits has made an array, but one with no pixels. Nothing is found in it, so both
    // flags end up false, unlike the case above.
    MemoryImage zero(nullptr);
    zero.Create(0, 0);
    zero.GetBits();
    zero.CommitBits();
    EXPECT_FALSE(zero.mHasTrans);
    EXPECT_FALSE(zero.mHasAlpha);
}

TEST(MemoryImage, ForcedModeSurvivesDrawing)
{
    MemoryImage image(nullptr);
    image.Create(4, 4);
    // A forced mode fixes both flags. Neither clearing, which leaves pixels of alpha 0, nor
    // CommitBits changes them, and the dirty mark stays because no scan takes place.
    image.SetImageMode(false, false);
    image.ClearRect(Rect(0, 0, 4, 4));
    image.FillRect(Rect(0, 0, 2, 2), Color(1, 2, 3, 100), DRAWMODE_NORMAL);
    image.CommitBits();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
    EXPECT_TRUE(image.mBitsDirty);
}

// The size is the same before and after, so a check on the size alone would write into bits that
// Palletize has freed.
TEST(MemoryImage, SetBitsCopiesAndReplacesThePaletteForm)
{
    MemoryImage image(nullptr);
    const std::vector<uint32_t> a = {1, 2, 3, 4};
    image.SetBits(a.data(), 2, 2, false);
    ASSERT_TRUE(image.Palletize());
    ASSERT_EQ(image.mBits, nullptr);

    // Same size, no bits at the moment: the bits are made anew.
    const std::vector<uint32_t> b = {5, 6, 7, 8};
    const int changes = image.mChangeCount;
    image.SetBits(b.data(), 2, 2, false);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    EXPECT_EQ(image.mChangeCount, changes + 1);
    EXPECT_TRUE(image.mBitsDirty); // not committed
    EXPECT_EQ(image.mBits[3], 8u);
    EXPECT_EQ(image.mBits[4], kBitsSentinel);

    // Passing an image its own bits must not free or clear them first. The unchanged count shows
    // that the call returned early.
    const uint32_t* own = image.mBits;
    image.SetBits(own, 2, 2, true); // its own bits: nothing happens
    EXPECT_EQ(image.mChangeCount, changes + 1);
}

TEST(MemoryImage, ClearZeroesThePixels)
{
    MemoryImage image(nullptr);
    Fill(image, 2, 2, {1, 2, 3, 4});
    image.Clear();
    EXPECT_EQ(image.mBits[0], 0u);
    EXPECT_EQ(image.mBits[3], 0u);
    EXPECT_EQ(image.mBits[4], kBitsSentinel);
}

// --- Palette form ---------------------------------------------------------

TEST(MemoryImage, ExactPaletteHoldsAtMost256Colours)
{
    std::vector<uint32_t> pixels(300);
    // 256 different greys, white first, fill the palette completely. The other 44 pixels repeat
    // the first seven colours and add none.
    for (int i = 0; i < 256; ++i)
        pixels[i] = 0xFF000000u | uint32_t(255 - i) * 0x010101u;
    for (int i = 256; i < 300; ++i)
        pixels[i] = pixels[i % 7];
    MemoryImage ok(nullptr);
    Fill(ok, 30, 10, pixels);
    ASSERT_TRUE(ok.Palletize());
    EXPECT_TRUE(ok.mPalletized);
    EXPECT_EQ(ok.mBits, nullptr);
    // Colours in the order of first appearance.
    EXPECT_EQ(ok.mPalette[0], pixels[0]);
    EXPECT_EQ(ok.mPalette[255], pixels[255]);
    // Pixel 263 repeats pixel 263 % 7 = 4. As palette entries follow first appearance, its index
    // is 4 as well.
    EXPECT_EQ(ok.mPaletteIndices[263], 263 % 7);
    EXPECT_TRUE(ok.Palletize()); // already held

    pixels[299] = 0x12345678u; // a 257th colour
    MemoryImage tooMany(nullptr);
    Fill(tooMany, 30, 10, pixels);
    // The extra colour sits in the very last pixel, so the attempt fails only at the end. It must
    // leave the bits untouched and no half-built palette behind.
    EXPECT_FALSE(tooMany.Palletize());
    EXPECT_FALSE(tooMany.mPalletized);
    EXPECT_EQ(tooMany.mPalette, nullptr);
    ASSERT_NE(tooMany.mBits, nullptr);
    EXPECT_EQ(tooMany.mBits[299], 0x12345678u);
}

TEST(MemoryImage, LeavingThePaletteFormRestoresThePixels)
{
    FakeApp app;
    NativeDisplay display = Display32();
    app.mDisplay = &display;
    MemoryImage image(&app);
    const std::vector<uint32_t> pixels = {0xFF0000FFu, 0x00000000u, 0xFF0000FFu, 0x80102030u, 0x00000000u, 0x80102030u};
    Fill(image, 3, 2, pixels);
    ASSERT_TRUE(image.Palletize());
    // In palette form this cache holds one native colour per palette entry, not per pixel. It
    // cannot serve the restored pixels and is dropped by GetBits, whereas the run lengths are per
    // pixel and stay valid.
    image.GetNativeAlphaData(&display); // 256 palette entries
    image.GetRLAlphaData();

    // Flags of a palette image come from its 256 entries; the unused ones
    // must not add transparency the image does not have.
    image.mBitsDirty = true;
    image.CommitBits();
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);

    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 6), pixels);
    EXPECT_EQ(bits[6], kBitsSentinel);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_NE(image.mRLAlpha, nullptr);
    // The flag outlives the palette and records that the image should have one, which is how
    // ReInit knows to build it again.
    EXPECT_TRUE(image.mPalletized);

    image.ReInit(); // palettises again
    EXPECT_NE(image.mPalette, nullptr);
}

// Two colours leave 254 of the 256 entries unused. If those read as alpha 0, this opaque picture
// would be reported as having transparency.
TEST(MemoryImage, UnusedPaletteEntriesAddNoTransparency)
{
    MemoryImage image(nullptr);
    Fill(image, 2, 1, {0xFF112233u, 0xFF445566u});
    ASSERT_TRUE(image.Palletize());
    image.mBitsDirty = true;
    image.CommitBits();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImage, AWhitePictureIsHeldAsItsAlphaMask)
{
    // A font's picture: white everywhere, the glyphs in the alpha.
    const std::vector<uint32_t> white = {0x00FFFFFFu, 0x40FFFFFFu, 0xFFFFFFFFu, 0x40FFFFFFu, 0xC3FFFFFFu, 0x00FFFFFFu};
    MemoryImage mask(nullptr);
    Fill(mask, 3, 2, white);
    ASSERT_TRUE(mask.Palletize());
    EXPECT_TRUE(mask.mAlphaMask);
    // In this form the index is the alpha itself and the palette entry is white with that alpha,
    // so the index bytes can be used directly as a mask.
    for (size_t i = 0; i < white.size(); ++i) {
        EXPECT_EQ(mask.mPaletteIndices[i], white[i] >> 24) << i;
        EXPECT_EQ(mask.mPalette[mask.mPaletteIndices[i]], white[i]) << i;
    }
    // No entry adds what the picture does not have.
    MemoryImage opaque(nullptr);
    Fill(opaque, 2, 1, {0xFFFFFFFFu, 0xFFFFFFFFu});
    ASSERT_TRUE(opaque.Palletize());
    ASSERT_TRUE(opaque.mAlphaMask);
    opaque.mBitsDirty = true;
    opaque.CommitBits();
    EXPECT_FALSE(opaque.mHasTrans);
    EXPECT_FALSE(opaque.mHasAlpha);
    // Copies keep the form; leaving it gives the pixels back.
    MemoryImage copy(mask);
    EXPECT_TRUE(copy.mAlphaMask);
    const uint32_t* bits = mask.GetBits();
    EXPECT_EQ(std::vector<uint32_t>(bits, bits + 6), white);
    EXPECT_FALSE(mask.mAlphaMask);

    // One pixel of another colour (even a transparent one) makes an
    // ordinary palette.
    std::vector<uint32_t> mixed = white;
    // A clear pixel that is black would be invisible too, but as a mask it would come back white,
    // so the exact pixel rules the mask out.
    mixed[5] = 0x00000000u;
    MemoryImage other(nullptr);
    Fill(other, 3, 2, mixed);
    ASSERT_TRUE(other.Palletize());
    EXPECT_FALSE(other.mAlphaMask);
    EXPECT_EQ(other.mPalette[other.mPaletteIndices[5]], 0x00000000u);
}

TEST(MemoryImage, CreateDropsThePaletteFormOfTheOldSize)
{
    MemoryImage image(nullptr);
    Fill(image, 2, 2, {0xFF010101u, 0xFF020202u, 0xFF030303u, 0xFF040404u});
    ASSERT_TRUE(image.Palletize());
    // Four indices cannot describe 1200 pixels. If the old palette form survived, GetBits would
    // read far past their end.
    image.Create(40, 30);
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    const uint32_t* bits = image.GetBits();
    for (int i = 0; i < 1200; ++i)
        ASSERT_EQ(bits[i], 0u) << i;
    EXPECT_EQ(bits[1200], kBitsSentinel);
}

TEST(MemoryImage, CreateDropsATextureOfTheOldSize)
{
    FakeApp app;
    NativeDisplay display = Display32();
    app.mDisplay = &display;
    app.m3D = true;
    int texture = 0;
    MemoryImage image(&app);
    image.Create(2, 2);
    image.mTexture = &texture;
    app.mTexturePixels = {1, 2, 3, 4};
    // The old texture holds four words and the new image nine. It is given back to the
    // application, and the new pixels start at zero instead of being downloaded from it.
    image.Create(3, 3);
    EXPECT_EQ(image.mTexture, nullptr);
    EXPECT_EQ(app.mRemoved3D, 1);
    EXPECT_EQ(image.GetBits()[8], 0u);
}

// --- Caches -----------------------------------------------------------------

TEST(MemoryImage, RunLengthAlphaRows)
{
    MemoryImage image(nullptr);
    Fill(image, 6, 2,
         {0x00000000u, 0x00000000u, 0xFF000000u, 0x80000000u, 0x80000000u, 0x00000000u,  // row 0
          0x80000000u, 0x10000000u, 0x20000000u, 0x30000000u, 0x40000000u, 0x50000000u}); // row 1
    const uint8_t* runs = image.GetRLAlphaData();
    EXPECT_EQ(std::vector<int>(runs, runs + 12), (std::vector<int>{2, 1, 1, 2, 1, 1, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(image.GetRLAlphaData(), runs); // kept until a change
}

TEST(MemoryImage, RunLengthCapsAt255)
{
    MemoryImage image(nullptr);
    std::vector<uint32_t> pixels(300, 0xFF000000u);
    Fill(image, 300, 1, pixels);
    const uint8_t* runs = image.GetRLAlphaData();
    // Entry i is the smaller of 300 - i and 255. Index 45 has exactly 255 left and index 46 has
    // 254, so the cap ends there.
    for (int i = 0; i < 46; ++i)
        ASSERT_EQ(runs[i], 255) << i;
    EXPECT_EQ(runs[46], 254);
    EXPECT_EQ(runs[299], 1);

    // One pixel wide, three rows: a run never goes on into the next row, even though the pixels
    // lie next to each other in memory.
    MemoryImage column(nullptr);
    Fill(column, 1, 3, {0u, 0u, 0u});
    const uint8_t* one = column.GetRLAlphaData();
    EXPECT_EQ(std::vector<int>(one, one + 3), (std::vector<int>{1, 1, 1}));
}

TEST(MemoryImage, RunLengthOfThePaletteForm)
{
    MemoryImage image(nullptr);
    // The two clear pixels differ in colour and so have different indices, but they belong to one
    // class and must form one run.
    Fill(image, 4, 1, {0xFF000000u, 0xFF000000u, 0x00000000u, 0x00FFFFFFu});
    ASSERT_TRUE(image.Palletize());
    const uint8_t* runs = image.GetRLAlphaData();
    EXPECT_EQ(std::vector<int>(runs, runs + 4), (std::vector<int>{2, 1, 2, 1}));
}

TEST(MemoryImage, NativeAlphaPremultipliesIntoTheDisplayFormat)
{
    struct Case {
        uint32_t argb;
        uint32_t native32;
        uint32_t native565;
    };
    // channel: ((c * (A + 1)) >> 8) >> (8 - bits) << shift
    const Case cases[] = {
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFF00FFFFu},
        {0x80FF8040u, 0x80804020u, 0x80000000u | (16u << 11) | (16u << 5) | 4u},
        {0x00FFFFFFu, 0x00000000u, 0x00000000u},
        {0x01FFFFFFu, 0x01010101u, 0x01000000u},
    };
    for (const Case& c : cases) {
        NativeDisplay d32 = Display32();
        MemoryImage a(nullptr);
        Fill(a, 1, 1, {c.argb});
        EXPECT_EQ(a.GetNativeAlphaData(&d32)[0], c.native32) << std::hex << c.argb;
        NativeDisplay d16 = Display565();
        MemoryImage b(nullptr);
        Fill(b, 1, 1, {c.argb});
        EXPECT_EQ(b.GetNativeAlphaData(&d16)[0], c.native565) << std::hex << c.argb;
    }
}

// A picture of every alpha class: long opaque and clear runs around the cap
// of 255, single pixels, and random ones; its caches must equal a plain
// pixel-by-pixel reading of the rule on every display format.
TEST(MemoryImage, CachesOfALargePictureFollowThePerPixelRule)
{
    const int width = 700, height = 6;
    std::vector<uint32_t> pixels(size_t(width) * height);
    uint32_t seed = 12345u;
    // A fixed generator, so the picture is the same on every run and a failing pixel can be found
    // again.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    const int runLengths[] = {1, 2, 254, 255, 256, 509, 510, 700};
    for (int y = 0; y < height; ++y) {
        int x = 0, which = 0;
        while (x < width) {
            // The first four rows walk through the run lengths from different starting points; one
            // pixel more or less than 255 and 510 tests where the cap sets in.
            const int run = y < 4 ? runLengths[(which++ + y) % 8] : 1;
            const uint32_t alpha = y == 5 ? next() >> 24 : (which % 3 == 0 ? 0u : which % 3 == 1 ? 255u : 0x80u);
            for (int i = 0; i < run && x < width; ++i, ++x)
                pixels[size_t(y) * width + x] = alpha << 24 | (next() >> 8);
        }
    }
    NativeDisplay bgr;
    bgr.SetPixelFormat(32, 0xFF, 0xFF00, 0xFF0000);
    // The third format swaps red and blue, so a cache that merely kept the channels of the picture
    // in place would fail.
    const NativeDisplay displays[] = {Display32(), Display565(), bgr};
    for (const NativeDisplay& display : displays) {
        MemoryImage image(nullptr);
        Fill(image, width, height, pixels);
        const uint32_t* native = image.GetNativeAlphaData(const_cast<NativeDisplay*>(&display));
        const uint8_t* runs = image.GetRLAlphaData();
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t p = pixels[i], a = p >> 24;
            uint32_t want = p & 0xFF000000u;
            const uint32_t channel[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
            const uint32_t masks[3] = {uint32_t(display.mRedMask), uint32_t(display.mGreenMask),
                                       uint32_t(display.mBlueMask)};
            const int shifts[3] = {display.mRedShift, display.mGreenShift, display.mBlueShift};
            const int bits[3] = {display.mRedBitCount, display.mGreenBitCount, display.mBlueBitCount};
            for (int c = 0; c < 3; ++c)
                want |= ((((channel[c] * (a + 1)) >> 8) >> (8 - bits[c])) << shifts[c]) & masks[c];
            ASSERT_EQ(native[i], want) << "pixel " << i << " of " << std::hex << p;
        }
        for (int y = 0; y < height; ++y) {
            // Class 0 is clear, 1 opaque and 2 partial. The length is counted afresh from each
            // pixel, which is slow but uses nothing of the cache's own method.
            auto classOf = [&](int x) {
                const uint32_t a = pixels[size_t(y) * width + x] >> 24;
                return a == 0 ? 0 : a == 255 ? 1 : 2;
            };
            for (int x = 0; x < width; ++x) {
                int length = 1;
                while (x + length < width && classOf(x + length) == classOf(x))
                    ++length;
                ASSERT_EQ(runs[size_t(y) * width + x], std::min(length, 255)) << "row " << y << " x " << x;
            }
        }
    }
}

TEST(MemoryImage, BitsComeBackFromTheNativeCache)
{
    FakeApp app;
    NativeDisplay display = Display32();
    app.mDisplay = &display;
    MemoryImage image(&app);
    // Opaque pixels survive exactly; partial ones are un-premultiplied.
    Fill(image, 3, 1, {0xFF123456u, 0x80FF8040u, 0x00FFFFFFu});
    image.PurgeBits();
    EXPECT_TRUE(image.mPurge);
    ASSERT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativeAlpha, nullptr);

    const uint32_t* bits = image.GetBits();
    EXPECT_EQ(bits[0], 0xFF123456u);
    // 0x80: red 0x80 * 256 / 129 = 254, green 0x40 -> 127, blue 0x20 -> 63
    EXPECT_EQ(bits[1], 0x80FE7F3Fu);
    // The white under alpha 0 was multiplied away, so the pixel returns as plain zero. Only opaque
    // pixels are sure to come back exact.
    EXPECT_EQ(bits[2], 0u);
    EXPECT_NE(image.mNativeAlpha, nullptr); // kept
}

// A file's unchanged picture keeps one copy of its pixels where a drawing
// form holds them word for word: an opaque one's native cache in the
// pictures' own order. Whatever form is kept, the pixels read back are the
// file's, and once read back they stay.
TEST(MemoryImage, AnUnchangedOpaqueFilePictureKeepsOnlyItsNativeCache)
{
    NativeDisplay bgr;
    bgr.SetPixelFormat(32, 0xFF, 0xFF00, 0xFF0000);
    struct Case {
        const char* what;
        std::vector<uint32_t> pixels;
        bool filePicture;
        bool changed; // BitsChanged after the load
        bool ownOrder; // the display's order is the pictures'
        bool bitsGo;
    };
    // The first case meets the conditions; each of the others breaks exactly one. A partial pixel
    // is premultiplied in the cache, another channel order changes the words, and a changed
    // picture is no longer the file's.
    const Case cases[] = {
        {"opaque file picture", {0xFF123456u, 0xFF000000u, 0xFFFFFFFFu}, true, false, true, true},
        {"partly transparent", {0xFF123456u, 0x80FF8040u, 0xFFFFFFFFu}, true, false, true, false},
        {"not from a file", {0xFF123456u, 0xFF000000u, 0xFFFFFFFFu}, false, false, true, false},
        {"changed since", {0xFF123456u, 0xFF000000u, 0xFFFFFFFFu}, true, true, true, false},
        {"display of another order", {0xFF123456u, 0xFF000000u, 0xFFFFFFFFu}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeApp app;
        NativeDisplay display = Display32();
        app.mDisplay = c.ownOrder ? &display : &bgr;
        MemoryImage image(&app);
        Fill(image, 3, 1, c.pixels);
        image.mFilePicture = c.filePicture;
        if (c.changed)
            image.BitsChanged();
        // Building the cache is the step that may free the bits, so they are inspected right after
        // it. The words are copied first, for comparing the cache after the read-back.
        const uint32_t* made = image.GetNativeAlphaData(app.mDisplay);
        const std::vector<uint32_t> native(made, made + 3);
        EXPECT_EQ(image.mBits == nullptr, c.bitsGo);
        const uint32_t* bits = image.GetBits();
        EXPECT_EQ(std::vector<uint32_t>(bits, bits + 3), c.pixels);
        // Read back, the pixels stay; the cache is the one made before.
        ASSERT_NE(image.mNativeAlpha, nullptr);
        EXPECT_EQ(std::vector<uint32_t>(image.mNativeAlpha, image.mNativeAlpha + 3), native);
        // Builds the cache a second time. The bits have been asked for since, so this time they
        // stay even in the first case, which avoids freeing and restoring them over and over.
        image.DeleteNativeData();
        image.GetNativeAlphaData(app.mDisplay);
        EXPECT_NE(image.mBits, nullptr);
    }
}

// On the 3D road a file's unchanged picture goes to its texture alone when
// the texture holds its words as they are; a picture changed since keeps
// them.
TEST(MemoryImage, AFilePictureHeldByItsTextureKeepsNoPixelsOfItsOwn)
{
    for (const bool changed : {false, true}) {
        FakeApp app;
        NativeDisplay display = Display32();
        app.mDisplay = &display;
        app.m3D = true;
        MemoryImage image(&app);
        // One pixel is partial on purpose: the texture holds unmultiplied words, so here, unlike
        // with the native cache, alpha does not stand in the way.
        Fill(image, 2, 1, {0x80000001u, 0xFF000002u});
        image.mFilePicture = true;
        if (changed)
            image.BitsChanged();
        image.DropBitsHeldByTexture(); // no texture yet: nothing holds them
        ASSERT_NE(image.mBits, nullptr);
        int texture = 0;
        image.mTexture = &texture;
        app.mTexturePixels = {0x80000001u, 0xFF000002u};
        image.DropBitsHeldByTexture();
        EXPECT_EQ(image.mBits == nullptr, !changed) << changed;
        EXPECT_EQ(image.GetBits()[0], 0x80000001u);
        // Read back from the texture, the pixels stay.
        image.DropBitsHeldByTexture();
        EXPECT_NE(image.mBits, nullptr);
        image.mTexture = nullptr;
    }
}

TEST(MemoryImage, PurgeBitsKeepsOnlyTheTextureOn3D)
{
    FakeApp app;
    NativeDisplay display = Display32();
    app.mDisplay = &display;
    app.m3D = true;
    MemoryImage image(&app);
    Fill(image, 2, 1, {0xFF000001u, 0xFF000002u});
    image.PurgeBits(); // no texture yet: nothing to keep instead
    ASSERT_NE(image.mBits, nullptr);

    int texture = 0;
    image.mTexture = &texture;
    app.mTexturePixels = {0xFF000001u, 0xFF000002u};
    // On 3D the texture is the copy that remains and no native cache is built. The next GetBits
    // takes the pixels from the application's texture words.
    image.PurgeBits();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.GetBits()[1], 0xFF000002u); // downloaded
}

TEST(MemoryImage, RunLengthAdditiveClassesByPremultipliedColour)
{
    NativeDisplay display = Display32();
    MemoryImage image(nullptr);
    // Black opaque and colour of alpha 0 both add nothing.
    Fill(image, 5, 1, {0xFF000000u, 0x00FFFFFFu, 0xFF010000u, 0x10FFFFFFu, 0xFF000000u});
    const uint8_t* runs = image.GetRLAdditiveData(&display);
    // What counts is whether the premultiplied colour is zero. 0xFF010000 gives red 1 x 256 >> 8 =
    // 1 and 0x10FFFFFF gives 255 x 17 >> 8 = 16, so these two form the middle run.
    EXPECT_EQ(std::vector<int>(runs, runs + 5), (std::vector<int>{2, 1, 2, 1, 1}));
}

TEST(MemoryImage, WhoInvalidatesWhat)
{
    FakeApp app;
    NativeDisplay display = Display32();
    app.mDisplay = &display;
    MemoryImage image(&app);
    Fill(image, 4, 2, MixedPixels(4, 2, 3));
    // Each step below drops some caches, so they are made again before the next one; otherwise a
    // null pointer would prove nothing.
    auto buildAll = [&] {
        image.GetNativeAlphaData(&display);
        image.GetRLAlphaData();
        image.GetRLAdditiveData(&display);
    };

    buildAll();
    const int changes = image.mChangeCount;
    image.BitsChanged();
    EXPECT_EQ(image.mChangeCount, changes + 1);
    EXPECT_TRUE(image.mBitsDirty);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mRLAdditive, nullptr);
    EXPECT_NE(image.mBits, nullptr);

    buildAll();
    // Only what depends on the display's format goes: the native words and the additive runs made
    // from premultiplied colour. The alpha runs depend on the pixels alone and stay.
    image.DeleteNativeData();
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAdditive, nullptr);
    EXPECT_NE(image.mRLAlpha, nullptr);

    buildAll();
    image.DeleteSWBuffers();
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mRLAdditive, nullptr);

    // A purged image gets its bits back before the native cache goes.
    const std::vector<uint32_t> opaque = {0xFF010203u, 0xFF040506u};
    MemoryImage purged(&app);
    Fill(purged, 2, 1, opaque);
    purged.PurgeBits();
    ASSERT_EQ(purged.mBits, nullptr);
    purged.DeleteNativeData();
    ASSERT_NE(purged.mBits, nullptr);
    EXPECT_EQ(purged.mBits[1], 0xFF040506u);
    EXPECT_EQ(purged.mNativeAlpha, nullptr);

    MemoryImage purged2(&app);
    Fill(purged2, 2, 1, opaque);
    // After the purge the native cache holds the only copy, so DeleteExtraBuffers has to restore
    // the bits too.
    purged2.PurgeBits();
    purged2.DeleteExtraBuffers();
    ASSERT_NE(purged2.mBits, nullptr);
    EXPECT_EQ(purged2.mBits[0], 0xFF010203u);

    // Palletize frees the bits and the native cache, keeps the runs.
    buildAll();
    std::vector<uint32_t> few(8, 0xFF00FF00u);
    MemoryImage pal(&app);
    Fill(pal, 4, 2, few);
    pal.GetNativeAlphaData(&display);
    pal.GetRLAlphaData();
    ASSERT_TRUE(pal.Palletize());
    EXPECT_EQ(pal.mNativeAlpha, nullptr);
    EXPECT_NE(pal.mRLAlpha, nullptr);
    // PurgeBits on 2D keeps the palette form and makes its native palette.
    pal.PurgeBits();
    EXPECT_NE(pal.mPalette, nullptr);
    EXPECT_NE(pal.mNativeAlpha, nullptr);
    EXPECT_EQ(pal.GetBits()[7], 0xFF00FF00u);
}

// --- Shared images ----------------------------------------------------------

TEST(SharedImageRef, CountsTheRecordAndRaisesThePurgeFlag)
{
    FakeApp app;
    ScopedApp scoped(&app);
    MemoryImage* image = new MemoryImage();
    SharedImage record;
    record.mImage = image;
    {
        // The handles only count on the record. Going from 3 to 2 leaves the purge flag down; it
        // is up once the block has ended and the count has reached 0.
        SharedImageRef a(&record);
        EXPECT_EQ(record.mRefCount, 1);
        SharedImageRef b(a);
        EXPECT_EQ(record.mRefCount, 2);
        EXPECT_EQ(b.GetImage(), image);
        EXPECT_EQ(b.GetDDImage(), image);
        SharedImageRef& same = b;
        b = same; // itself: no change
        EXPECT_EQ(record.mRefCount, 2);
        SharedImageRef c;
        c = a;
        EXPECT_EQ(record.mRefCount, 3);
        // The cast selects the assignment from a record. Assigning null gives up the reference and
        // leaves the handle empty.
        c = static_cast<SharedImage*>(nullptr);
        EXPECT_EQ(record.mRefCount, 2);
        EXPECT_FALSE(app.mPurgeSharedImages);
    }
    EXPECT_EQ(record.mRefCount, 0);
    EXPECT_TRUE(app.mPurgeSharedImages);
    EXPECT_EQ(app.mImages.count(image), 1u); // the application deletes it, not the handle
    // The handles never delete a shared image, so the test has to do it while the application is
    // still alive.
    delete image;
}

TEST(SharedImageRef, OwnedUnsharedImageGoesWithItsHandle)
{
    FakeApp app;
    MemoryImage* own = new MemoryImage(&app);
    SharedImage record;
    SharedImageRef ref;
    ref.mUnsharedImage = own;
    ref.mOwnsUnshared = true;
    // Assigning a record replaces the unshared image, and as the handle owns that one it is
    // deleted. The empty set shows it, since an image leaves the set when destroyed.
    ref = &record;
    EXPECT_EQ(record.mRefCount, 1);
    EXPECT_EQ(ref.mUnsharedImage, nullptr);
    EXPECT_TRUE(app.mImages.empty()); // deleted

    MemoryImage other(&app);
    SharedImageRef holder;
    // This image lives on the stack and must not be deleted by a handle. The copy therefore points
    // to the same image without owning it, and GetDDImage gives null for an image outside a
    // record.
    holder.mUnsharedImage = &other;
    SharedImageRef copy(holder);
    EXPECT_EQ(copy.GetImage(), &other);
    EXPECT_FALSE(copy.mOwnsUnshared);
    EXPECT_EQ(copy.GetDDImage(), nullptr);
    SharedImageRef empty;
    EXPECT_EQ(empty.GetImage(), nullptr);
}

TEST(AppServices, AddClampTableSaturates)
{
    FakeApp app;
    EXPECT_EQ(app.mAddClampTable[0], 0);
    EXPECT_EQ(app.mAddClampTable[255], 255);
    EXPECT_EQ(app.mAddClampTable[256], 255);
    // The table is indexed by the sum of two channels, at most 510, and gives the sum cut at 255,
    // so adding colours needs no comparison.
    EXPECT_EQ(app.mAddClampTable[511], 255);
    EXPECT_EQ(app.mAddClampTable[100], 100);
}
