// Textures of the 3D layer: formats, sizes and the cutting into pieces, the
// choice of format, the upload and the copy back into image bits.
#include "graphics/display/D3DInterface.h"

#include "DisplayTestSupport.h"
#include "platform/display/DXResults.h"
#include "platform/display/Direct3D.h"

// Apart from the helpers of the other test files built beside this one.
namespace d3dtexturestest {

using namespace Korvo;
using namespace displaytest;

namespace {

// A display whose draw surface is a 3D-device surface, with the 3D layer
// started on it (the display's own 3D start is not used here).
class D3DFixture : public DisplayFixture {
public:
    using DisplayFixture::mApp;
    // The device settings are installed by the member initialiser, so they are already in force
    // when the body creates the device and starts the layer. The checks here are EXPECTs because
    // googletest's ASSERT macros do not compile in a constructor; after a failure the body carries
    // on.
    explicit D3DFixture(platform::Direct3DConfig config = {}) : mD3DConfig(config)
    {
        platform::DirectDraw* dd = nullptr;
        EXPECT_EQ(platform::CreateDirectDrawEx(&dd), platform::DD_OK);
        platform::DDSurfaceDesc desc;
        desc.flags = platform::ddsd::kCaps | platform::ddsd::kWidth | platform::ddsd::kHeight;
        desc.caps = platform::ddcaps::kOffscreenPlain | platform::ddcaps::kDevice3D;
        desc.width = 320;
        desc.height = 240;
        platform::DDSurface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(desc, &surface), platform::DD_OK);
        // The display releases both at its clean-up.
        mDisplay->mDD7 = dd;
        mDisplay->mDrawSurface = surface;
        mDisplay->mWidth = 320;
        mDisplay->mHeight = 240;
        mLayer = std::make_unique<D3DInterface>();
        mApp.mLayer = mLayer.get();
        // Init receives nothing but the display, so the surface and the size have to be stored in
        // it first.
        EXPECT_TRUE(mLayer->Init(mDisplay.get()));
    }
    // The app's raw pointer is cleared before the layer it points to is destroyed. The layer also
    // goes before the base class's display, on whose surface it was started.
    ~D3DFixture() override
    {
        mApp.mLayer = nullptr;
        mLayer.reset();
    }
    // googletest leaves TestBody pure virtual. This empty one makes the fixture a concrete class,
    // so that a plain TEST can create it as a local variable with its own device settings; TEST_F
    // classes override it.
    void TestBody() override {}

    // The cast is unchecked: the result is null when the image has no texture data, for instance
    // after RemoveImage.
    TextureData* Data(MemoryImage& image) { return static_cast<TextureData*>(image.mTexture); }

    std::vector<uint32_t> Download(MemoryImage& image)
    {
        // The buffer is packed row by row without padding. The filler value makes pixels that the
        // download leaves unwritten show up as differences in the caller's comparison.
        std::vector<uint32_t> bits(size_t(image.mWidth) * size_t(image.mHeight), 0xDEADBEEF);
        EXPECT_TRUE(mLayer->DownloadTexture(&image, bits.data()));
        return bits;
    }

    // Declared before mLayer, so it is destroyed after it: the settings outlive the layer that was
    // started under them.
    platform::ScopedDirect3DConfig mD3DConfig;
    std::unique_ptr<D3DInterface> mLayer;
};

platform::Direct3DConfig SmallDevice()
{
    // Small and lopsided limits, so that images need regular, right, bottom
    // and corner pieces, and the aspect limit stretches some of them.
    platform::Direct3DConfig config;
    config.maxTextureWidth = 32;
    config.maxTextureHeight = 16;
    config.minTextureWidth = 4;
    config.minTextureHeight = 2;
    config.maxTextureAspectRatio = 4;
    return config;
}

class D3DTexturesTest : public D3DFixture {};

class SmallDeviceTest : public D3DFixture {
protected:
    // The limits go through the base constructor because the layer starts there; settings made in
    // this body would come after Init.
    SmallDeviceTest() : D3DFixture(SmallDevice()) {}
};

// Gives each pixel of an image up to 256 x 256 its own colour: 7 and 13 are odd, so red alone
// tells the column and green alone the row, even after wrapping at 256. A swapped or shifted piece
// therefore cannot go unnoticed. Alpha varies too. For (1, 2) the result is 0x3B071A03.
uint32_t Pattern(int x, int y)
{
    return uint32_t((x * 37 + y * 11) & 0xFF) << 24 | uint32_t(x * 7 & 0xFF) << 16 | uint32_t(y * 13 & 0xFF) << 8 |
           uint32_t((x ^ y) & 0xFF);
}

// ---- formats and sizes ----

TEST(TextureFormats, CodesMatchExactlyAndUnknownCodesBuildNothing)
{
    for (int code : {kTextureA8R8G8B8, kTextureA4R4G4B4, kTextureR5G6B5})
        EXPECT_EQ(GetTextureFormatCode(MakeTexturePixelFormat(code)), code);
    // A format must match in its masks and in its flags: a missing alpha mask, or an alpha flag
    // added to R5G6B5, is enough to give code 0.
    platform::DDPixelFormat noAlpha = MakeTexturePixelFormat(kTextureA8R8G8B8);
    noAlpha.alphaMask = 0;
    EXPECT_EQ(GetTextureFormatCode(noAlpha), 0);
    platform::DDPixelFormat r565WithFlag = MakeTexturePixelFormat(kTextureR5G6B5);
    r565WithFlag.flags |= platform::kPixelFormatAlphaPixels;
    EXPECT_EQ(GetTextureFormatCode(r565WithFlag), 0);
    // 3 is none of the three codes, and the result is an empty description rather than a near
    // match.
    platform::DDPixelFormat none = MakeTexturePixelFormat(3);
    EXPECT_EQ(none.bitCount, 0u);
    EXPECT_EQ(none.flags, 0u);
}

TEST_F(D3DTexturesTest, TheDeviceGivesItsLimitsCappedAndItsThreeFormats)
{
    EXPECT_EQ(gTextureLimits.maxWidth, 1024);
    EXPECT_EQ(gTextureLimits.maxHeight, 1024);
    EXPECT_EQ(gTextureLimits.minWidth, 1);
    EXPECT_EQ(gTextureLimits.maxAspectRatio, 65536);
    // The codes are separate bits, so the supported formats are kept as one OR-ed set.
    EXPECT_EQ(gSupportedTextureFormats, kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5);
}

TEST_F(D3DTexturesTest, BestSizesFollowTheGoodSizeTable)
{
    // Without fitting flags a size may come out smaller than asked, leaving the rest to further
    // pieces: 800 x 600 gives 256 x 64. With edge set, 24 x 33 is rounded up to 32 x 64. A height
    // of 0 becomes the minimum of 1, and 2000 is capped at 1024. Flag 1 takes 600 x 300 up to 1024
    // x 512, and flag 2 turns 5 x 900 into 64 x 64.
    struct Case {
        int w, h;
        bool edge;
        int flags;
        int wantW, wantH;
    } cases[] = {
        {800, 600, false, 0, 256, 64}, {640, 100, false, 0, 512, 128}, {1000, 0, false, 0, 1024, 1},
        {2000, 1024, false, 0, 1024, 1024}, {24, 33, true, 0, 32, 64}, {600, 300, false, 1, 1024, 512},
        {5, 900, false, 2, 64, 64},
    };
    for (const Case& c : cases) {
        // The function overwrites its first two arguments with the result, so it works on copies
        // and the table keeps the request for the messages.
        int w = c.w, h = c.h;
        GetBestTextureDimensions(w, h, c.edge, true, c.flags);
        EXPECT_EQ(w, c.wantW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.wantH) << c.w << "x" << c.h;
    }
    int w = 5, h = 3;
    GetBestTextureDimensions(w, h, false, false, 0); // no fitting: kept
    EXPECT_EQ(w, 5);
    EXPECT_EQ(h, 3);
}

TEST_F(D3DTexturesTest, PiecesAreLaidOutByTheBestSizes)
{
    // maxU and maxV are the image size counted in whole pieces, so they pass 1 when there are
    // several. For 800 x 600 in pieces of 256 x 64 they are 800 / 256 = 3.125 and 600 / 64 =
    // 9.375, hence 4 across and 10 down. The remainders are 32 wide and 24 high, and the 24 is
    // rounded up to a piece 32 high.
    struct Case {
        int w, h;
        int across, down, pieceW, pieceH, lastW, lastH;
        float maxU, maxV;
    } cases[] = {
        {1024, 768, 1, 2, 1024, 512, 1024, 256, 1.0f, 1.5f},
        {800, 600, 4, 10, 256, 64, 32, 32, 3.125f, 9.375f},
        {100, 100, 1, 1, 128, 128, 128, 128, 0.78125f, 0.78125f},
        {600, 10, 10, 1, 64, 16, 32, 16, 9.375f, 0.625f},
    };
    for (const Case& c : cases) {
        TextureData data;
        // No image or upload is needed for the layout, but it depends on the global texture
        // limits, which is why this test runs with a started layer.
        data.LayoutPieces(c.w, c.h, 0);
        EXPECT_EQ(data.mPiecesAcross, c.across) << c.w;
        EXPECT_EQ(data.mPiecesDown, c.down) << c.w;
        EXPECT_EQ(data.mPieceWidth, c.pieceW) << c.w;
        EXPECT_EQ(data.mPieceHeight, c.pieceH) << c.w;
        // Has to stop the test on a mismatch, because back() on an empty list is undefined.
        ASSERT_EQ(data.mPieces.size(), size_t(c.across * c.down));
        EXPECT_EQ(data.mPieces.back().width, c.lastW) << c.w;
        EXPECT_EQ(data.mPieces.back().height, c.lastH) << c.w;
        EXPECT_FLOAT_EQ(data.mMaxU, c.maxU);
        EXPECT_FLOAT_EQ(data.mMaxV, c.maxV);
    }
    // 800 x 600: the right column is 32 wide, the bottom row 32 high.
    TextureData data;
    data.LayoutPieces(800, 600, 0);
    // Pieces are stored row by row: with 4 across, index 3 ends the first row and index 36 = 9 * 4
    // starts the tenth and last.
    EXPECT_EQ(data.mPieces[3].width, 32);
    EXPECT_EQ(data.mPieces[3].height, 64);
    EXPECT_EQ(data.mPieces[36].width, 256);
    EXPECT_EQ(data.mPieces[36].height, 32);
}

TEST(TextureLimits, ADeviceWithoutLimitsGetsPiecesOf64)
{
    platform::Direct3DConfig config;
    // A maximum width of 0 means that the device reports no limits; the layer then falls back to a
    // fixed square of 64 for minimum and maximum alike.
    config.maxTextureWidth = 0;
    D3DFixture fixture(config);
    EXPECT_EQ(gTextureLimits.maxWidth, 64);
    EXPECT_EQ(gTextureLimits.minHeight, 64);
    EXPECT_EQ(gTextureLimits.maxAspectRatio, 1);
    TextureData data;
    data.LayoutPieces(300, 100, 0);
    EXPECT_EQ(data.mPieceWidth, 64);
    EXPECT_EQ(data.mPieceHeight, 64);
    // Four pieces cover 256 of the 300 pixels, and the remaining 44 need a fifth.
    EXPECT_EQ(data.mPiecesAcross, 5);
}

// ---- upload and download ----

TEST_F(SmallDeviceTest, EveryKindOfPieceRoundTripsExactlyInA8R8G8B8)
{
    // 70 x 37 on a device of at most 32 x 16: regular pieces, a right column,
    // a bottom row and a corner, each with edge texels to repeat.
    auto image = MakeImage(70, 37, Pattern);
    image->mApp = &mApp;
    ASSERT_TRUE(mLayer->GetTextureData(image.get()));
    TextureData* data = Data(*image);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->mFormat, kTextureA8R8G8B8);
    EXPECT_EQ(data->mPiecesAcross, 3);
    EXPECT_EQ(data->mPiecesDown, 3);
    for (const TextureData::Piece& piece : data->mPieces) {
        ASSERT_NE(piece.texture, nullptr);
        EXPECT_LE(piece.width, 32);
        EXPECT_LE(piece.height, 16);
        // The aspect limit of 4 holds in both directions: 32 x 8 is allowed, 32 x 4 is not.
        EXPECT_LE(piece.width, 4 * piece.height);
        EXPECT_LE(piece.height, 4 * piece.width);
    }
    std::vector<uint32_t> back = Download(*image);
    const uint32_t* bits = image->GetBits();
    // The download has joined nine pieces into one picture. ASSERT stops at the first wrong pixel
    // instead of reporting up to 2590 of them.
    for (int y = 0; y < 37; ++y)
        for (int x = 0; x < 70; ++x)
            ASSERT_EQ(back[size_t(y) * 70 + size_t(x)], bits[size_t(y) * 70 + size_t(x)]) << x << "," << y;

    // Past the image's right and bottom edges a piece repeats the last texel
    // and row once.
    const TextureData::Piece& corner = data->mPieces.back();
    // The part of the corner piece that the image fills, after two full pieces in each direction:
    // with pieces of 32 x 16 that is 6 x 5. The piece must be larger than this, or texel w and row
    // h would lie outside it.
    const int w = 70 - 2 * data->mPieceWidth;
    const int h = 37 - 2 * data->mPieceHeight;
    ASSERT_LT(w, corner.width);
    ASSERT_LT(h, corner.height);
    EXPECT_EQ(corner.texture->ArgbAt(w, 0), corner.texture->ArgbAt(w - 1, 0));
    EXPECT_EQ(corner.texture->ArgbAt(0, h), corner.texture->ArgbAt(0, h - 1));
}

TEST_F(SmallDeviceTest, GetPieceGivesOnlyThePartInsideThePiece)
{
    auto image = MakeImage(70, 37, Pattern);
    image->mApp = &mApp;
    ASSERT_TRUE(mLayer->GetTextureData(image.get()));
    TextureData* data = Data(*image);
    int w = 20, h = 10;
    float u0, v0, u1, v1;
    // w and h go in as the wanted size and come back cut to the piece. Starting 4 texels before
    // the right edge, only 4 of the 20 columns fit, and the caller has to ask for the rest from
    // the next piece. With a piece 32 wide, u runs from 28 / 32 = 0.875 to 1.
    platform::D3DTexture* t = data->GetPiece(data->mPieceWidth - 4, 3, w, h, u0, v0, u1, v1);
    EXPECT_EQ(t, data->mPieces[0].texture);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 10);
    EXPECT_FLOAT_EQ(u0, float(data->mPieceWidth - 4) / float(data->mPieceWidth));
    EXPECT_FLOAT_EQ(u1, 1.0f);
    EXPECT_FLOAT_EQ(v0, 3.0f / float(data->mPieceHeight));
}

TEST_F(D3DTexturesTest, TheFormatFollowsTheImageTheFlagsAndTheDevice)
{
    auto opaque = MakeImage(16, 16, [](int x, int) { return 0xFF000000u | uint32_t(x * 16); });
    opaque->mApp = &mApp;
    ASSERT_TRUE(mLayer->GetTextureData(opaque.get()));
    EXPECT_EQ(Data(*opaque)->mFormat, kTextureR5G6B5);
    EXPECT_EQ(Data(*opaque)->mTextureBytes, 16 * 16 * 2);

    // The bits are unchanged here, so the new flag alone must make the layer replace the 16-bit
    // texture.
    opaque->mTextureFlags = 8; // never R5G6B5: uploaded again in 32 bits
    ASSERT_TRUE(mLayer->GetTextureData(opaque.get()));
    EXPECT_EQ(Data(*opaque)->mFormat, kTextureA8R8G8B8);
    EXPECT_EQ(Data(*opaque)->mTextureBytes, 16 * 16 * 4);

    auto translucent = MakeImage(16, 16, [](int, int) { return 0x80FF0000u; });
    translucent->mApp = &mApp;
    translucent->mTextureFlags = 4;
    ASSERT_TRUE(mLayer->GetTextureData(translucent.get()));
    EXPECT_EQ(Data(*translucent)->mFormat, kTextureA4R4G4B4);
}

TEST(TextureChoice, WithoutA8R8G8B8ImagesWithAlphaUseA4R4G4B4)
{
    platform::Direct3DConfig config;
    config.noA8R8G8B8 = true;
    // Declared before the image, so the app and the layer are still there when the image is
    // destroyed.
    D3DFixture f(config);
    auto image = MakeImage(8, 8, [](int, int) { return 0x80FF0000u; });
    image->mApp = &f.mApp;
    ASSERT_TRUE(f.mLayer->GetTextureData(image.get()));
    // With no flags set, alpha 0x80 rules out R5G6B5, which leaves the 4-bit format as the only
    // one that can carry it.
    EXPECT_EQ(static_cast<TextureData*>(image->mTexture)->mFormat, kTextureA4R4G4B4);
}

// Short channels come back with their top bits; A4R4G4B4 keeps its alpha
// (the nibble repeated), so a translucent image stays translucent.
TEST_F(D3DTexturesTest, DownloadsKeepTheTopBitsAndTheAlphaOfFourBitTextures)
{
    auto translucent = MakeImage(4, 2, [](int x, int) { return x < 2 ? 0x8FF01234u : 0x00000000u; });
    translucent->mApp = &mApp;
    translucent->mTextureFlags = 4;
    ASSERT_TRUE(mLayer->GetTextureData(translucent.get()));
    ASSERT_EQ(Data(*translucent)->mFormat, kTextureA4R4G4B4);
    std::vector<uint32_t> back = Download(*translucent);
    // Of 0x8FF01234 each channel keeps its upper nibble: 8, F, 1 and 3. Alpha repeats it to 0x88,
    // while the colours are filled with zeros to F0, 10 and 30.
    EXPECT_EQ(back[0], 0x88F01030u);
    EXPECT_EQ(back[2], 0x00000000u);

    auto opaque = MakeImage(4, 2, [](int, int) { return 0xFFFF8844u; });
    opaque->mApp = &mApp;
    ASSERT_TRUE(mLayer->GetTextureData(opaque.get()));
    ASSERT_EQ(Data(*opaque)->mFormat, kTextureR5G6B5);
    // Five bits of red turn 0xFF into 0xF8, six bits of green keep 0x88, and five bits of blue
    // turn 0x44 into 0x40. The format stores no alpha, so it comes back as 0xFF.
    EXPECT_EQ(Download(*opaque)[0], 0xFFF88840u);
}

TEST_F(D3DTexturesTest, AChangedImageIsUploadedAgainAndAStaleOneIsNotDownloaded)
{
    auto image = MakeImage(8, 8, [](int, int) { return 0xFF102030u; });
    image->mApp = &mApp;
    image->mTextureFlags = 8;
    ASSERT_TRUE(mLayer->GetTextureData(image.get()));
    platform::D3DTexture* first = Data(*image)->mPieces[0].texture;
    image->GetBits()[0] = 0xFF405060u;
    // The pixel was written through a plain pointer, which the image cannot notice; this call
    // marks the uploaded texture as out of date.
    image->BitsChanged();
    std::vector<uint32_t> bits(64);
    EXPECT_FALSE(mLayer->DownloadTexture(image.get(), bits.data())); // the texture is older than the bits
    ASSERT_TRUE(mLayer->GetTextureData(image.get()));
    EXPECT_EQ(Data(*image)->mPieces[0].texture, first); // same size and format: same texture
    EXPECT_EQ(first->ArgbAt(0, 0), 0xFF405060u);
}

TEST_F(D3DTexturesTest, APaletteImageUploadsThePaletteEntryOfEachIndex)
{
    auto image = MakeImage(10, 6, [](int x, int y) { return (x + y) % 3 == 0 ? 0x80FF0000u : 0xFF00FF00u; });
    image->mApp = &mApp;
    // Copied beforehand, because Palletize drops the 32-bit pixels. With mBits null, the upload
    // can take its colours only from the indices and the palette.
    std::vector<uint32_t> original(image->GetBits(), image->GetBits() + 60);
    ASSERT_TRUE(image->Palletize());
    ASSERT_EQ(image->mBits, nullptr);
    ASSERT_TRUE(mLayer->GetTextureData(image.get()));
    EXPECT_EQ(Download(*image), original);
}

TEST_F(D3DTexturesTest, AFailedTextureSkipsTheDrawAndTheNextDrawTriesAgain)
{
    auto image = MakeImage(8, 8, [](int, int) { return 0xFF102030u; });
    image->mApp = &mApp;
    {
        platform::Direct3DConfig config;
        config.textureCreationFailures = 1;
        platform::ScopedDirect3DConfig scoped(config);
        EXPECT_FALSE(mLayer->GetTextureData(image.get()));
        // The texture data exists after the failure, but format 0 marks it as holding no upload,
        // so the later call tries again although the image has not changed.
        EXPECT_EQ(Data(*image)->mFormat, 0);
    }
    EXPECT_TRUE(mLayer->GetTextureData(image.get()));
}

TEST_F(D3DTexturesTest, RemovingAndCleaningUpDropTheTextureData)
{
    auto a = MakeImage(8, 8, [](int, int) { return 0xFF102030u; });
    a->mApp = &mApp;
    auto b = MakeImage(8, 8, [](int, int) { return 0xFF102030u; });
    b->mApp = &mApp;
    ASSERT_TRUE(mLayer->GetTextureData(a.get()));
    ASSERT_TRUE(mLayer->GetTextureData(b.get()));
    EXPECT_EQ(mLayer->mTexturedImages.size(), 2u);
    mLayer->RemoveImage(a.get());
    EXPECT_EQ(a->mTexture, nullptr);
    EXPECT_EQ(mLayer->mTexturedImages.size(), 1u);
    // Cleanup must also clear the pointer inside the image that is still registered, since b
    // outlives its texture data. The fixture destroys the layer afterwards, so that has to work on
    // a layer already cleaned up.
    mLayer->Cleanup();
    EXPECT_EQ(b->mTexture, nullptr);
    EXPECT_TRUE(mLayer->mTexturedImages.empty());
}

TEST_F(D3DTexturesTest, LinearFilteringIsSetOnlyWhenItChanges)
{
    // The filter state is a global that an earlier test in the same process may have left on, so
    // the starting value is set by hand.
    gLinearFilter = false;
    mLayer->SetLinearFilter(true);
    EXPECT_TRUE(gLinearFilter);
    mLayer->SetLinearFilter(false);
    EXPECT_FALSE(gLinearFilter);
    // The error text is global as well; it stays empty only if neither switch recorded a device
    // error.
    EXPECT_TRUE(gD3DErrorText.empty());
}

} // namespace

} // namespace d3dtexturestest
