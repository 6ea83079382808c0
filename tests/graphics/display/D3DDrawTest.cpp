// The 3D layer's draws, compared side by side with the memory routines that
// draw the 2D screen, and its clipper, vertex list and failure record.
#include "graphics/display/D3DInterface.h"

#include "DisplayTestSupport.h"
#include "platform/display/DXResults.h"
#include "platform/display/Direct3D.h"

#include <cmath>

using namespace Korvo;
using namespace displaytest;

namespace {

// Blending rounds differently in the renderer and in the memory routines (a
// division by 255 against shifts by 8): a few steps per channel.
constexpr int kBlendRounding = 4;

class RecordingApp : public TestApp {
public:
    bool RegistryWriteString(const std::string& name, const std::string& value) override
    {
        mWrites.emplace_back(name, value);
        return true;
    }
    std::vector<std::pair<std::string, std::string>> mWrites;
};

class D3DDrawFixture : public ::testing::Test {
public:
    explicit D3DDrawFixture(platform::Direct3DConfig config = {})
        : mHost(HostOf(kW, kH)), mHostScope(&mHost), mD3DConfig(config)
    {
        mDisplay = std::make_unique<DDInterface>(&mApp);
        mApp.mDDInterface = mDisplay.get();
        platform::DirectDraw* dd = nullptr;
        EXPECT_EQ(platform::CreateDirectDrawEx(&dd), platform::DD_OK);
        platform::DDSurfaceDesc desc;
        desc.flags = platform::ddsd::kCaps | platform::ddsd::kWidth | platform::ddsd::kHeight;
        desc.caps = platform::ddcaps::kOffscreenPlain | platform::ddcaps::kDevice3D;
        desc.width = kW;
        desc.height = kH;
        platform::DDSurface* surface = nullptr;
        EXPECT_EQ(dd->CreateSurface(desc, &surface), platform::DD_OK);
        mDisplay->mDD7 = dd;
        mDisplay->mDrawSurface = surface;
        mDisplay->mWidth = kW;
        mDisplay->mHeight = kH;
        mLayer = std::make_unique<D3DInterface>();
        mApp.mLayer = mLayer.get();
        EXPECT_TRUE(mLayer->Init(mDisplay.get()));
        mReference = MakeReference(kW, kH);
    }
    ~D3DDrawFixture() override
    {
        mApp.mLayer = nullptr;
        mLayer.reset();
        mDisplay.reset();
        mApp.mDDInterface = nullptr;
    }
    void TestBody() override {}

    uint32_t At(int x, int y)
    {
        mLayer->EndScene();
        return mDisplay->mDrawSurface->PixelAt(x, y) & 0xFFFFFF;
    }

    // The first pixel inside the area where the 3D picture and the memory
    // picture differ by more than the tolerance; "" when none does.
    std::string Compare(const Rect& area, int tolerance = kBlendRounding)
    {
        mLayer->EndScene();
        const uint32_t* bits = mReference->GetBits();
        for (int y = area.mY; y < area.mY + area.mHeight; ++y)
            for (int x = area.mX; x < area.mX + area.mWidth; ++x) {
                const uint32_t got = mDisplay->mDrawSurface->PixelAt(x, y) & 0xFFFFFF;
                const uint32_t want = bits[size_t(y) * kW + size_t(x)] & 0xFFFFFF;
                if (!NearRgb(got, want, tolerance)) {
                    char text[96];
                    std::snprintf(text, sizeof(text), "(%d,%d): %06x instead of %06x", x, y, got, want);
                    return text;
                }
            }
        return "";
    }
    std::string CompareAll(int tolerance = kBlendRounding) { return Compare(Rect(0, 0, kW, kH), tolerance); }

    static constexpr int kW = 160;
    static constexpr int kH = 120;
    platform::HeadlessHost mHost;
    platform::ScopedCurrentHost mHostScope;
    platform::ScopedDirect3DConfig mD3DConfig;
    RecordingApp mApp;
    std::unique_ptr<DDInterface> mDisplay;
    std::unique_ptr<D3DInterface> mLayer;
    std::unique_ptr<MemoryImage> mReference;
};

class D3DDrawTest : public D3DDrawFixture {};

platform::Direct3DConfig SmallDevice()
{
    platform::Direct3DConfig config;
    config.maxTextureWidth = 16;
    config.maxTextureHeight = 8;
    config.maxTextureAspectRatio = 4;
    return config;
}

class SmallDeviceDrawTest : public D3DDrawFixture {
public:
    SmallDeviceDrawTest() : D3DDrawFixture(SmallDevice()) {}
};

// An opaque picture kept in 32-bit textures (flag 8), so that the 3D
// picture can match the memory one to the step.
std::unique_ptr<MemoryImage> Photo(int w, int h)
{
    auto image = MakeImage(w, h, [](int x, int y) -> uint32_t {
        return 0xFF000000u | uint32_t(x * 5 & 0xFF) << 16 | uint32_t(y * 7 & 0xFF) << 8 | uint32_t((x + y) * 3 & 0xFF);
    });
    image->mTextureFlags = 8;
    return image;
}

// ---- side by side with the memory routines ----

TEST_F(D3DDrawTest, BlitsMatchTheMemoryRoutinesInBothModesAndWithTint)
{
    auto sprite = Owned(MakeSprite(), mApp);
    auto photo = Owned(Photo(40, 30), mApp);
    struct Case {
        MemoryImage* image;
        int x, y;
        Rect src;
        Color color;
        int mode;
    } cases[] = {
        {photo.get(), 3, 4, Rect(0, 0, 40, 30), Color(255, 255, 255), DRAWMODE_NORMAL},
        {sprite.get(), 60, 10, Rect(0, 0, 24, 20), Color(255, 255, 255), DRAWMODE_NORMAL},
        {sprite.get(), 90, 10, Rect(2, 3, 18, 12), Color(255, 128, 64, 200), DRAWMODE_NORMAL},
        {sprite.get(), 20, 60, Rect(0, 0, 24, 20), Color(255, 255, 255), DRAWMODE_ADDITIVE},
        {photo.get(), 70, 60, Rect(5, 5, 30, 20), Color(128, 255, 255, 128), DRAWMODE_ADDITIVE},
        {photo.get(), 140, 100, Rect(0, 0, 40, 30), Color(255, 255, 255), DRAWMODE_NORMAL}, // off the edge
    };
    for (const Case& c : cases) {
        mLayer->Blit(c.image, float(c.x), float(c.y), c.src, c.color, c.mode, false);
        mReference->Blit(c.image, c.x, c.y, c.src, c.color, c.mode);
    }
    EXPECT_EQ(CompareAll(), "");
}

TEST_F(D3DDrawTest, OpaqueImagesIn16BitTexturesKeepTheirTopBits)
{
    auto photo = Owned(Photo(40, 30), mApp);
    photo->mTextureFlags = 0; // opaque: R5G6B5
    mLayer->Blit(photo.get(), 3.0f, 4.0f, Rect(0, 0, 40, 30), Color(255, 255, 255), DRAWMODE_NORMAL, false);
    ASSERT_EQ(static_cast<TextureData*>(photo->mTexture)->mFormat, kTextureR5G6B5);
    mReference->Blit(photo.get(), 3, 4, Rect(0, 0, 40, 30), Color(255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(CompareAll(7), ""); // five and six bits a channel
}

TEST_F(SmallDeviceDrawTest, ImagesOfManyPiecesShowNoSeams)
{
    auto photo = Owned(Photo(45, 21), mApp); // 16 x 8 pieces with a right column and a bottom row
    auto* data = static_cast<TextureData*>(nullptr);
    mLayer->Blit(photo.get(), 7.0f, 9.0f, Rect(0, 0, 45, 21), Color(255, 255, 255), DRAWMODE_NORMAL, false);
    mLayer->Blit(photo.get(), 70.0f, 50.0f, Rect(10, 3, 30, 15), Color(255, 255, 255), DRAWMODE_NORMAL, false);
    data = static_cast<TextureData*>(photo->mTexture);
    ASSERT_NE(data, nullptr);
    EXPECT_GT(data->mPieces.size(), 4u);
    mReference->Blit(photo.get(), 7, 9, Rect(0, 0, 45, 21), Color(255, 255, 255), DRAWMODE_NORMAL);
    mReference->Blit(photo.get(), 70, 50, Rect(10, 3, 30, 15), Color(255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(CompareAll(0), "");
}

// A screen-sized picture drawn at the screen's corner with the screen as its
// clip, as a screen's backdrop is: each piece's quad starts half a pixel
// outside the clip and must still cover its pixels to the last row and
// column, where the next piece takes over.
uint32_t Backdrop(int x, int y)
{
    // Never black, so a row or column left out shows.
    return 0xFF404040u | uint32_t(x * 4 & 0xBF) << 16 | uint32_t(y * 9 & 0xBF) << 8;
}

TEST_F(SmallDeviceDrawTest, APictureFillingTheClipFromItsCornerShowsNoSeamsBetweenPieces)
{
    auto backdrop = Owned(MakeImage(45, 21, Backdrop), mApp); // pieces 16 x 8, a right column and a bottom row
    backdrop->mTextureFlags = 8;
    mLayer->BlitF(backdrop.get(), 0.0f, 0.0f, Rect(0, 0, 45, 21), Rect(0, 0, kW, kH), Color(255, 255, 255),
                  DRAWMODE_NORMAL);
    mLayer->EndScene();
    for (int y = 0; y < 21; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_TRUE(NearRgb(At(x, y), Backdrop(x, y) & 0xFFFFFF, 0)) << "a seam at " << x << "," << y;
    EXPECT_EQ(At(45, 10), 0u);
    EXPECT_EQ(At(20, 21), 0u);
}

TEST_F(D3DDrawTest, FilledRectanglesMatchInBothModes)
{
    const struct {
        Rect r;
        Color c;
        int mode;
    } fills[] = {
        {Rect(0, 0, kW, kH), Color(30, 60, 90), DRAWMODE_NORMAL},
        {Rect(10, 12, 50, 30), Color(200, 40, 10), DRAWMODE_NORMAL},
        {Rect(40, 20, 60, 40), Color(0, 255, 0, 128), DRAWMODE_NORMAL},
        {Rect(5, 80, 30, 30), Color(100, 100, 100), DRAWMODE_ADDITIVE},
        {Rect(150, 110, 30, 30), Color(255, 0, 255), DRAWMODE_NORMAL},
    };
    for (const auto& f : fills) {
        mLayer->FillRect(f.r, f.c, f.mode);
        mReference->FillRect(f.r.Intersection(Rect(0, 0, kW, kH)), f.c, f.mode);
    }
    EXPECT_EQ(CompareAll(), "");
}

TEST_F(D3DDrawTest, StraightLinesMatchIncludingTheirEndPixels)
{
    mLayer->DrawLine(20, 130 - 100, 120, 30, Color(255, 255, 0), DRAWMODE_NORMAL);
    mLayer->DrawLine(10, 40, 10, 90, Color(0, 255, 255), DRAWMODE_NORMAL);
    mLayer->DrawLine(150, 5, 30, 5, Color(255, 0, 0, 128), DRAWMODE_NORMAL);
    mReference->DrawLine(20, 30, 120, 30, Color(255, 255, 0), DRAWMODE_NORMAL);
    mReference->DrawLine(10, 40, 10, 90, Color(0, 255, 255), DRAWMODE_NORMAL);
    mReference->DrawLine(150, 5, 30, 5, Color(255, 0, 0, 128), DRAWMODE_NORMAL);
    EXPECT_EQ(CompareAll(), "");
}

TEST_F(D3DDrawTest, SlopedLinesLightAboutTheSamePixels)
{
    mLayer->DrawLine(0, 100, 150, 50, Color(255, 255, 255), DRAWMODE_NORMAL);
    mReference->DrawLine(0, 100, 150, 50, Color(255, 255, 255), DRAWMODE_NORMAL);
    mLayer->EndScene();
    // One pixel per column on both sides, each within a pixel of the other.
    const uint32_t* bits = mReference->GetBits();
    for (int x = 0; x <= 150; ++x) {
        int lit3D = -1, litMemory = -1;
        for (int y = 0; y < kH; ++y) {
            if ((mDisplay->mDrawSurface->PixelAt(x, y) & 0xFFFFFF) != 0)
                lit3D = y;
            if ((bits[size_t(y) * kW + size_t(x)] & 0xFFFFFF) != 0)
                litMemory = y;
        }
        ASSERT_GE(lit3D, 0) << x;
        ASSERT_LE(std::abs(lit3D - litMemory), 1) << x;
    }
}

TEST_F(D3DDrawTest, NearestStretchesAndMirrorsMatch)
{
    auto photo = Owned(Photo(20, 15), mApp);
    const Rect clip(0, 0, kW, kH);
    mLayer->StretchBlit(photo.get(), Rect(5, 5, 40, 30), Rect(0, 0, 20, 15), clip, Color(255, 255, 255),
                        DRAWMODE_NORMAL, true, false);
    mReference->StretchBlit(photo.get(), Rect(5, 5, 40, 30), Rect(0, 0, 20, 15), clip, Color(255, 255, 255),
                            DRAWMODE_NORMAL, true);
    // The memory routine's stretch samples between source pixels where the
    // renderer takes the nearest: within one source step of the picture.
    EXPECT_EQ(Compare(Rect(0, 0, 60, 50), 8), "");

    // Mirrored left to right between x and x + width.
    mLayer->BlitMirrored(photo.get(), 80.0f, 60.0f, Rect(0, 0, 20, 15), Color(255, 255, 255), DRAWMODE_NORMAL,
                         false);
    const uint32_t* src = photo->GetBits();
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(At(80 + 19 - x, 60 + y), src[size_t(y) * 20 + size_t(x)] & 0xFFFFFF) << x << "," << y;
    EXPECT_EQ(At(79, 60), 0u);
    EXPECT_EQ(At(100, 60), 0u);
}

TEST_F(D3DDrawTest, ClippedAndTranslatedBlitsStayInsideTheClip)
{
    auto photo = Owned(Photo(40, 30), mApp);
    const Rect clip(20, 20, 30, 25);
    mLayer->BlitF(photo.get(), 10.0f, 10.0f, Rect(0, 0, 40, 30), clip, Color(255, 255, 255), DRAWMODE_NORMAL);
    mReference->BlitF(photo.get(), 10.0f, 10.0f, Rect(0, 0, 40, 30), clip, Color(255, 255, 255), DRAWMODE_NORMAL);
    mLayer->EndScene();
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            if (x < 20 || y < 20 || x >= 50 || y >= 45) {
                ASSERT_EQ(At(x, y), 0u) << x << "," << y;
            }
    // Inside, away from the clip's edges (where filtering and cutting may
    // differ by a texel) and from the picture's last row (which the memory
    // routine's rasteriser leaves out), the pictures agree.
    EXPECT_EQ(Compare(Rect(22, 22, 26, 17), 24), "");
    // The picture's last row (image row 29 at y 39) is drawn, up to the clip.
    for (int x = 20; x < 50; ++x)
        EXPECT_NE(At(x, 39), 0u) << x;
}

TEST_F(D3DDrawTest, TexturedTrianglesMatchABlitOfTheSameArea)
{
    auto photo = Owned(Photo(32, 32), mApp);
    // Two triangles covering the image at (30, 20).
    TriVertex tris[2][3] = {
        {{0, 0, 0, 0, 0}, {32, 0, 1, 0, 0}, {0, 32, 0, 1, 0}},
        {{32, 0, 1, 0, 0}, {32, 32, 1, 1, 0}, {0, 32, 0, 1, 0}},
    };
    mLayer->BlitTexturedTriangles(tris, 2, Color(255, 255, 255), DRAWMODE_NORMAL, photo.get(), 30.0f, 20.0f, false);
    mReference->Blit(photo.get(), 30, 20, Rect(0, 0, 32, 32), Color(255, 255, 255), DRAWMODE_NORMAL);
    // The rasteriser's texture steps may land a texel off near the diagonal
    // and the far edges; compare the colours with a texel's worth of slack.
    EXPECT_EQ(Compare(Rect(31, 21, 30, 30), 24), "");
    EXPECT_EQ(At(29, 20), 0u);
    EXPECT_EQ(At(63, 40), 0u);
}

TEST_F(SmallDeviceDrawTest, TrianglesAcrossPiecesAreCutAtThePieceBorders)
{
    auto photo = Owned(Photo(30, 12), mApp); // pieces 16 x 8: two columns, two rows
    TriVertex tris[2][3] = {
        {{0, 0, 0, 0, 0}, {30, 0, 1, 0, 0}, {0, 12, 0, 1, 0}},
        {{30, 0, 1, 0, 0}, {30, 12, 1, 1, 0}, {0, 12, 0, 1, 0}},
    };
    mLayer->BlitTexturedTriangles(tris, 2, Color(255, 255, 255), DRAWMODE_NORMAL, photo.get(), 10.0f, 10.0f, false);
    mReference->Blit(photo.get(), 10, 10, Rect(0, 0, 30, 12), Color(255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_EQ(Compare(Rect(11, 11, 28, 10), 24), "");
}

TEST_F(D3DDrawTest, PolygonsFillTheirInsideAndRespectTheClip)
{
    const Point diamond[4] = {Point(40, 10), Point(70, 40), Point(40, 70), Point(10, 40)};
    mLayer->FillPoly(diamond, 4, nullptr, Color(255, 0, 0), DRAWMODE_NORMAL, 0, 0);
    const Rect clip(90, 0, 20, kH);
    mLayer->FillPoly(diamond, 4, &clip, Color(0, 0, 255), DRAWMODE_NORMAL, 60, 0);
    const Point two[2] = {Point(0, 0), Point(100, 100)};
    mLayer->FillPoly(two, 2, nullptr, Color(0, 255, 0), DRAWMODE_NORMAL, 0, 0);
    EXPECT_EQ(At(40, 40), 0xFF0000u);
    EXPECT_EQ(At(40, 12), 0xFF0000u);
    EXPECT_EQ(At(15, 15), 0u);
    EXPECT_EQ(At(100, 40), 0x0000FFu);
    EXPECT_EQ(At(89, 40), 0u); // left of the clip
    EXPECT_EQ(At(110, 40), 0u);
    EXPECT_EQ(At(50, 50), 0xFF0000u); // the two-point polygon drew nothing
}

// ---- clipper, list and failures ----

platform::D3DTLVertex V(float x, float y, uint32_t color = 0xFFFFFFFF, float u = 0, float v = 0)
{
    platform::D3DTLVertex vertex;
    vertex.x = x;
    vertex.y = y;
    vertex.diffuse = color;
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

TEST(D3DClipper, AnEdgeFadingOutIsCutAtHalfAlphaTruncated)
{
    D3DVertexList list;
    list.Add(V(0, 0, 0xFF000000));
    list.Add(V(10, 0, 0x00000000));
    list.Add(V(10, 10, 0x00000000));
    list.Add(V(0, 10, 0xFF000000));
    ClipVerticesToRect(list, Rect(0, 0, 5, 100));
    ASSERT_EQ(list.Count(), 4);
    int cut = 0;
    for (int i = 0; i < list.Count(); ++i)
        if (list[i].x == 5.0f) {
            EXPECT_EQ(list[i].diffuse >> 24, 127u);
            ++cut;
        }
    EXPECT_EQ(cut, 2);
}

TEST(D3DClipper, UnitSquarePassesKeepTheTextureInside)
{
    D3DVertexList list;
    list.Add(V(0, 0, 0xFFFFFFFF, -0.5f, 0.0f));
    list.Add(V(20, 0, 0xFFFFFFFF, 1.5f, 0.0f));
    list.Add(V(20, 20, 0xFFFFFFFF, 1.5f, 1.0f));
    ClipVerticesToUnitSquare(list);
    ASSERT_GE(list.Count(), 3);
    for (int i = 0; i < list.Count(); ++i) {
        EXPECT_GE(list[i].u, 0.0f);
        EXPECT_LE(list[i].u, 1.0f);
        EXPECT_GE(list[i].x, 5.0f - 1e-4f);
        EXPECT_LE(list[i].x, 15.0f + 1e-4f);
    }
    D3DVertexList one;
    one.Add(V(1, 1));
    ClipVerticesToRect(one, Rect(0, 0, 10, 10));
    EXPECT_EQ(one.Count(), 0); // fewer than two vertices give nothing
}

TEST(D3DVertexListTest, GrowsPastItsInlineRoomKeepingTheVertices)
{
    D3DVertexList list;
    for (int i = 0; i < 250; ++i)
        list.Add(V(float(i), float(-i)));
    ASSERT_EQ(list.Count(), 250);
    for (int i = 0; i < 250; ++i)
        ASSERT_EQ(list[i].x, float(i));
}

TEST_F(D3DDrawTest, AFailedDrawIsRecordedInTheSettingsAndTheNextPieceGoesOn)
{
    auto photo = Owned(Photo(8, 8), mApp);
    gD3DErrorText.clear();
    {
        platform::Direct3DConfig config;
        config.drawFailures = 1;
        platform::ScopedDirect3DConfig scoped(config);
        mLayer->Blit(photo.get(), 0.0f, 0.0f, Rect(0, 0, 8, 8), Color(255, 255, 255), DRAWMODE_NORMAL, false);
        mLayer->Blit(photo.get(), 20.0f, 0.0f, Rect(0, 0, 8, 8), Color(255, 255, 255), DRAWMODE_NORMAL, false);
    }
    EXPECT_EQ(gD3DErrorText.rfind("DrawPrimitive (Tri) 1: ", 0), 0u) << gD3DErrorText;
    ASSERT_EQ(mApp.mWrites.size(), 1u);
    EXPECT_EQ(mApp.mWrites[0].first, "Test3D\\RuntimeError");
    EXPECT_EQ(mApp.mWrites[0].second, gD3DErrorText);
    EXPECT_EQ(At(1, 1), 0u);
    EXPECT_NE(At(21, 1), 0u);
    gD3DErrorText.clear();
}

TEST_F(D3DDrawTest, ARenderTargetThatCannotBeSetRaisesTheFlagAndDrawsNothing)
{
    platform::Direct3DConfig config;
    config.renderTargetFailures = 1;
    platform::ScopedDirect3DConfig scoped(config);
    mLayer->FillRect(Rect(0, 0, 10, 10), Color(255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_TRUE(gRenderTargetFailed);
    EXPECT_FALSE(mLayer->mSceneBegun);
    EXPECT_EQ(At(1, 1), 0u);
    mLayer->FillRect(Rect(0, 0, 10, 10), Color(255, 255, 255), DRAWMODE_NORMAL);
    EXPECT_FALSE(gRenderTargetFailed);
    EXPECT_EQ(At(1, 1), 0xFFFFFFu);
}

} // namespace
