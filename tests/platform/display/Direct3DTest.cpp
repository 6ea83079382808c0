// The 3D device stand-in: objects, limits and formats, textures, and pictures
// drawn by SDL's software renderer into a device surface's memory, and the
// same pictures drawn with a host's renderer into a picture of its own.
#include "platform/display/Direct3D.h"

#include "tests/platform/display/DirectDrawTestSupport.h"

#include <SDL.h>

#include <optional>
#include <thread>

using namespace platform;
using namespace ddtest;

namespace {

// Lets a unique_ptr give its reference back through Release instead of delete, because the surface
// counts its holders.
struct TextureRelease {
    void operator()(D3DTexture* t) const
    {
        if (t)
            t->Release();
    }
};
using TexturePtr = std::unique_ptr<D3DTexture, TextureRelease>;

// The same for devices. Release also makes the device let go of its target, which the reference
// count checks below rely on.
struct DeviceRelease {
    void operator()(Direct3DDevice* d) const
    {
        if (d)
            d->Release();
    }
};
using DevicePtr = std::unique_ptr<Direct3DDevice, DeviceRelease>;

// Drops the top byte, which carries no colour in an X8R8G8B8 target and may differ between two
// correct pictures.
uint32_t Rgb(uint32_t pixel) { return pixel & 0xFFFFFF; }

// Sum of the squared differences of red, green and blue, with the top byte ignored. 0x80007F
// against 0x7F007F gives 1. The limit of 768 used by the tests equals 3 * 16 * 16, so all three
// channels may be off by 16, or one channel by 27.
int Distance2(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int shift : {16, 8, 0}) {
        int x = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        d += x * x;
    }
    return d;
}

// One blend check made of two draws: fill1 is the texture's ARGB and color1 the vertices' diffuse
// for the first, fill2 and color2 for the second. The expected value is the colour after both,
// starting from black.
struct BlendCase {
    const char* name;
    uint32_t srcBlend, destBlend;
    uint32_t fill1, color1, fill2, color2;
    uint32_t expected;
};

class Direct3DTest : public DisplayFixture {
protected:
    // The settings reach the host that DisplayFixture makes. The suites that need a host renderer
    // derive from this class and pass WithDeviceRenderer() here.
    explicit Direct3DTest(HeadlessHostSettings settings = {}) : DisplayFixture(settings) {}

    // Makes an offscreen surface a device can draw into. The kDevice3D capability is what counts:
    // CreateDevice refuses a surface without it with DDERR_INVALIDCAPS.
    SurfacePtr MakeTarget(int w, int h, FrameFormat format = FrameFormat::X8R8G8B8)
    {
        DDSurfaceDesc desc = OffscreenDesc(w, h, ddcaps::kOffscreenPlain | ddcaps::kDevice3D);
        desc.flags |= ddsd::kPixelFormat;
        desc.pixelFormat = PixelFormatOf(format);
        return Make(desc);
    }

    // Goes from the display object through its Direct3D7 interface to a device on the target. A
    // failure is recorded with EXPECT, as ASSERT cannot be used in a function that returns a
    // value, and the caller then gets an empty pointer.
    DevicePtr MakeDevice(DDSurface* target)
    {
        void* raw = nullptr;
        EXPECT_EQ(dd->QueryInterface(DDInterfaceId::Direct3D7, &raw), DD_OK);
        auto* d3d = static_cast<Direct3D*>(raw);
        Direct3DDevice* device = nullptr;
        if (d3d) {
            EXPECT_EQ(d3d->CreateDevice(target, &device), DD_OK);
            // The interface is given back at once; the device has to work without it for the rest
            // of the test.
            d3d->Release();
        }
        return DevicePtr(device);
    }

    // Makes a managed texture in the given format. The sides must be powers of two, or
    // CreateTextureSurface fails, the failure is recorded here and the returned pointer is empty.
    TexturePtr MakeTexture(int w, int h, TextureFormat format)
    {
        DDSurfaceDesc desc;
        desc.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPixelFormat;
        desc.caps = ddcaps::kTexture;
        desc.caps2 = ddcaps::kD3DTextureManage;
        desc.width = uint32_t(w);
        desc.height = uint32_t(h);
        desc.pixelFormat = PixelFormatOf(format);
        D3DTexture* t = nullptr;
        EXPECT_EQ(CreateTextureSurface(dd.get(), desc, &t), DD_OK);
        return TexturePtr(t);
    }

    // Fills a texture through a writing lock; value gives ARGB, stored in the
    // texture's format by its top bits.
    template <typename F>
    void FillTexture(D3DTexture& t, F value)
    {
        // The lock fills in the size, the pitch and the address of the memory, so the loops take
        // their bounds from the texture and not from the caller. An ASSERT that fails here leaves
        // this helper only; the calling test goes on.
        DDSurfaceDesc d;
        ASSERT_EQ(t.Lock(&d, ddlock::kWait | ddlock::kWriteOnly), DD_OK);
        auto* base = static_cast<uint8_t*>(d.surface);
        for (uint32_t y = 0; y < d.height; ++y)
            for (uint32_t x = 0; x < d.width; ++x) {
                uint32_t p = value(int(x), int(y));
                // Rows are a pitch apart in bytes, which need not be the width times the texel
                // size.
                uint8_t* q = base + size_t(y) * size_t(d.pitch);
                if (t.Format() == TextureFormat::A8R8G8B8) {
                    std::memcpy(q + x * 4, &p, 4);
                } else {
                    // Each channel keeps its top bits and the rest is cut off without rounding. In
                    // A4R4G4B4, 0x80FF0000 becomes 0x8F00; in R5G6B5, where the alpha is lost,
                    // 0xFFFF0000 becomes 0xF800.
                    uint16_t v = t.Format() == TextureFormat::A4R4G4B4
                                     ? uint16_t((p >> 16 & 0xF000) | (p >> 12 & 0xF00) | (p >> 8 & 0xF0) | (p >> 4 & 0xF))
                                     : uint16_t((p >> 8 & 0xF800) | (p >> 5 & 0x7E0) | (p >> 3 & 0x1F));
                    std::memcpy(q + x * 2, &v, 2);
                }
            }
        ASSERT_EQ(t.Unlock(), DD_OK);
    }

    // Fills v in the order top left, bottom left, top right, bottom right. Tests that reorder or
    // turn the corners count on this order. With the default u1 and v1 of 1 the whole texture
    // covers the quad, whatever its size.
    static void Quad(D3DTLVertex v[4], float x, float y, float w, float h, uint32_t color, float u1 = 1,
                     float v1 = 1)
    {
        // Strip order, shifted by half a pixel as the callers do.
        const float xs[4] = {x - 0.5f, x - 0.5f, x - 0.5f + w, x - 0.5f + w};
        const float ys[4] = {y - 0.5f, y - 0.5f + h, y - 0.5f, y - 0.5f + h};
        const float us[4] = {0, 0, u1, u1};
        const float vs[4] = {0, v1, 0, v1};
        for (int i = 0; i < 4; ++i) {
            // Clears the members not set below, so an array can be used again without carrying old
            // values along.
            v[i] = D3DTLVertex{};
            v[i].x = xs[i];
            v[i].y = ys[i];
            v[i].diffuse = color;
            v[i].u = us[i];
            v[i].v = vs[i];
        }
    }

    // Draws a textured quad with one texel to a pixel, by letting the texture coordinates run to
    // the quad's size over the texture's size: 64 pixels of a 64-wide texture end at u = 1. The
    // draw uses whatever blending and filter the device holds at the time.
    void DrawTextured(Direct3DDevice& device, D3DTexture* texture, float x, float y, float w, float h,
                      uint32_t color)
    {
        D3DTLVertex v[4];
        Quad(v, x, y, w, h, color, w / float(texture->Width()), h / float(texture->Height()));
        ASSERT_EQ(device.SetTexture(0, texture), D3D_OK);
        ASSERT_EQ(device.DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, kDrawPrimitiveWait), D3D_OK);
        // Unbinds the texture so that a later draw without one is not textured by accident and the
        // device is not left pointing at it.
        ASSERT_EQ(device.SetTexture(0, nullptr), D3D_OK);
    }

    // Sets blending for all later draws on this device, until it is called again. The source
    // factor comes first, then the factor for what is already in the target.
    void Blend(Direct3DDevice& device, uint32_t src, uint32_t dst)
    {
        device.SetRenderState(d3drs::kAlphaBlendEnable, 1);
        device.SetRenderState(d3drs::kSrcBlend, src);
        device.SetRenderState(d3drs::kDestBlend, dst);
    }

    // The capability test's blend check: a 64 x 64 texture drawn twice over
    // black; every pixel near the expected colour.
    void CheckBlend(const BlendCase& c)
    {
        // Both formats with alpha are tried, each with a target, device and texture of its own so
        // no state carries over. With four bits a channel the result shifts: the half alpha 0x80
        // is stored as 8 and widens to 0x88, or 136, so red over blue gives about 136 and 119
        // where 127 is expected, a distance of 145.
        for (TextureFormat format : {TextureFormat::A8R8G8B8, TextureFormat::A4R4G4B4}) {
            SurfacePtr target = MakeTarget(100, 100);
            DevicePtr device = MakeDevice(target.get());
            TexturePtr texture = MakeTexture(64, 64, format);
            ASSERT_EQ(device->BeginScene(), D3D_OK);
            ASSERT_EQ(device->Clear(kClearTarget, 0xFF000000, 1.0f, 0), D3D_OK);
            Blend(*device, c.srcBlend, c.destBlend);
            FillTexture(*texture, [&](int, int) { return c.fill1; });
            DrawTextured(*device, texture.get(), 0, 0, 64, 64, c.color1);
            // The same texture is refilled between the draws inside one scene. The first draw must
            // keep the old texels and the second must take the new ones, or the blended sum comes
            // out wrong.
            FillTexture(*texture, [&](int, int) { return c.fill2; });
            DrawTextured(*device, texture.get(), 0, 0, 64, 64, c.color2);
            ASSERT_EQ(device->EndScene(), D3D_OK);
            // The limit of 768 is checked at each pixel of the quad, so a seam between its two
            // triangles or a bad edge shows as well as a wrong blend.
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    ASSERT_LE(Distance2(target->PixelAt(x, y), c.expected), 768)
                        << c.name << " at " << x << "," << y << std::hex << " got " << target->PixelAt(x, y);
            EXPECT_EQ(Rgb(target->PixelAt(64, 64)), 0u); // nothing outside the quad
            EXPECT_EQ(Rgb(target->PixelAt(64, 0)), 0u);
            EXPECT_EQ(Rgb(target->PixelAt(0, 64)), 0u);
        }
    }
};

// ---- objects ----

TEST_F(Direct3DTest, TheDisplayOffersDirect3DUnlessConfiguredWithout)
{
    void* raw = nullptr;
    ASSERT_EQ(dd->QueryInterface(DDInterfaceId::Direct3D7, &raw), DD_OK);
    ASSERT_NE(raw, nullptr);
    static_cast<Direct3D*>(raw)->Release();

    Direct3DConfig config;
    config.noDirect3D = true;
    // The settings hold while the scoped object lives, here to the end of the test. The query
    // before it ran without them.
    ScopedDirect3DConfig scoped(config);
    // A pointer that is not null is planted so the check below proves that the refused query
    // clears it.
    raw = reinterpret_cast<void*>(1);
    EXPECT_EQ(dd->QueryInterface(DDInterfaceId::Direct3D7, &raw), E_NOINTERFACE);
    EXPECT_EQ(raw, nullptr);
}

TEST_F(Direct3DTest, DevicesRenderOnlyIntoOffscreenDeviceSurfaces)
{
    void* raw = nullptr;
    ASSERT_EQ(dd->QueryInterface(DDInterfaceId::Direct3D7, &raw), DD_OK);
    auto* d3d = static_cast<Direct3D*>(raw);
    // An ordinary offscreen surface, made without the 3D capability that MakeTarget adds.
    SurfacePtr plain = Make(16, 16, FrameFormat::X8R8G8B8);
    Direct3DDevice* device = nullptr;
    EXPECT_EQ(d3d->CreateDevice(plain.get(), &device), DDERR_INVALIDCAPS);
    EXPECT_EQ(device, nullptr);

    SurfacePtr target = MakeTarget(16, 16);
    {
        Direct3DConfig config;
        // With this setting a good target is refused too, which lets callers exercise their way
        // out when there is no device. It ends with the block, so the next attempt on the same
        // target succeeds.
        config.failCreateDevice = true;
        ScopedDirect3DConfig scoped(config);
        EXPECT_EQ(d3d->CreateDevice(target.get(), &device), D3DERR_INVALID_DEVICE);
    }
    ASSERT_EQ(d3d->CreateDevice(target.get(), &device), DD_OK);
    EXPECT_EQ(device->RenderTarget(), target.get());
    // One reference belongs to the SurfacePtr and one to the device. After the device is released
    // the count has to fall back to 1, or the target would leak.
    EXPECT_EQ(target->RefCount(), 2u); // the device holds its target
    device->Release();
    EXPECT_EQ(target->RefCount(), 1u);
    d3d->Release();
}

// ---- limits and formats ----

TEST_F(Direct3DTest, LimitsAreTheRenderersUnlessATestSetsThem)
{
    SurfacePtr target = MakeTarget(8, 8);
    DevicePtr device = MakeDevice(target.get());
    D3DDeviceDesc caps;
    ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.minTextureWidth, 1u);
    EXPECT_GE(caps.maxTextureWidth, 1024u);
    EXPECT_EQ(caps.maxTextureAspectRatio, 0u);
    EXPECT_EQ(caps.triTextureCaps & kTextureCapsAlphaPalette, 0u);

    Direct3DConfig config;
    // Zero is handed on as a real limit and does not mean that nothing was set. The device was
    // made before these settings, so GetCaps has to look them up at each call.
    config.maxTextureWidth = 0;
    config.maxTextureHeight = 32;
    config.minTextureWidth = 4;
    config.maxTextureAspectRatio = 2;
    ScopedDirect3DConfig scoped(config);
    ASSERT_EQ(device->GetCaps(&caps), D3D_OK);
    EXPECT_EQ(caps.maxTextureWidth, 0u);
    EXPECT_EQ(caps.maxTextureHeight, 32u);
    EXPECT_EQ(caps.minTextureWidth, 4u);
    EXPECT_EQ(caps.maxTextureAspectRatio, 2u);
}

TEST_F(Direct3DTest, TheThreeTextureFormatsAreEnumeratedWithExactMasksAndCanBeDropped)
{
    SurfacePtr target = MakeTarget(8, 8);
    DevicePtr device = MakeDevice(target.get());
    // Gathers the formats in the order they are offered. The callback takes no captures, so the
    // vector travels through the context pointer; it returns true to go on to the next format.
    auto collect = [&] {
        std::vector<DDPixelFormat> formats;
        device->EnumTextureFormats(
            [](const DDPixelFormat& pf, void* ctx) {
                static_cast<std::vector<DDPixelFormat>*>(ctx)->push_back(pf);
                return true;
            },
            &formats);
        return formats;
    };
    std::vector<DDPixelFormat> all = collect();
    // The order is checked as well as the masks: 32 bits with alpha, then four bits a channel,
    // then 5-6-5 without alpha.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].flags, kPixelFormatRgb | kPixelFormatAlphaPixels);
    EXPECT_EQ(all[0].bitCount, 32u);
    EXPECT_EQ(all[0].alphaMask, 0xFF000000u);
    EXPECT_EQ(all[1].bitCount, 16u);
    EXPECT_EQ(all[1].alphaMask, 0xF000u);
    EXPECT_EQ(all[1].redMask, 0x0F00u);
    EXPECT_EQ(all[2].flags, kPixelFormatRgb);
    EXPECT_EQ(all[2].alphaMask, 0u);
    EXPECT_EQ(all[2].greenMask, 0x07E0u);

    Direct3DConfig config;
    // With both alpha formats dropped, the one left is 5-6-5, known by its 16 bits and empty alpha
    // mask. The device is the same as before, so the list is built anew at each call.
    config.noA8R8G8B8 = true;
    config.noA4R4G4B4 = true;
    ScopedDirect3DConfig scoped(config);
    std::vector<DDPixelFormat> left = collect();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].bitCount, 16u);
    EXPECT_EQ(left[0].alphaMask, 0u);
}

TEST_F(Direct3DTest, TexelsWidenByRepeatingTheirTopBitsAndKeepTheirAlpha)
{
    // Widening repeats the top bits below themselves, so full stays full and zero stays zero.
    // 0x8F1E goes digit by digit to 88, FF, 11 and EE. The five-bit blue 0x10 becomes 16 * 8 + 16
    // / 4 = 132, or 0x84. Formats without alpha come out opaque.
    struct Case {
        TextureFormat format;
        uint32_t texel;
        uint32_t argb;
    } cases[] = {
        {TextureFormat::A8R8G8B8, 0x80FF0102, 0x80FF0102},
        {TextureFormat::A4R4G4B4, 0xF000, 0xFF000000},
        {TextureFormat::A4R4G4B4, 0x8F1E, 0x88FF11EE},
        {TextureFormat::A4R4G4B4, 0x0000, 0x00000000},
        {TextureFormat::R5G6B5, 0xF800, 0xFFFF0000},
        {TextureFormat::R5G6B5, 0x07E0, 0xFF00FF00},
        {TextureFormat::R5G6B5, 0x0010, 0xFF000084},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TexelToArgb(c.format, c.texel), c.argb) << std::hex << c.texel;
}

TEST_F(Direct3DTest, TextureSurfacesNeedATextureFormatAndPowerOfTwoSides)
{
    DDSurfaceDesc desc;
    desc.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPixelFormat;
    desc.caps = ddcaps::kTexture;
    desc.width = 64;
    desc.height = 16;
    D3DTexture* t = nullptr;
    desc.pixelFormat = PixelFormatOf(FrameFormat::X8R8G8B8); // no alpha: not a texture format
    EXPECT_EQ(CreateTextureSurface(dd.get(), desc, &t), DDERR_INVALIDPIXELFORMAT);
    desc.pixelFormat = PixelFormatOf(TextureFormat::A4R4G4B4);
    // 48 is not a power of two, and now that the format is good it is the only thing wrong with
    // the description.
    desc.width = 48;
    EXPECT_EQ(CreateTextureSurface(dd.get(), desc, &t), DDERR_INVALIDPARAMS);
    desc.width = 64;
    {
        Direct3DConfig config;
        // The setting is a count of failures still to come: the first creation uses it up and the
        // second, with the same description, succeeds. The failed one must leave t null.
        config.textureCreationFailures = 1;
        ScopedDirect3DConfig scoped(config);
        EXPECT_EQ(CreateTextureSurface(dd.get(), desc, &t), DDERR_OUTOFVIDEOMEMORY);
        EXPECT_EQ(t, nullptr);
        ASSERT_EQ(CreateTextureSurface(dd.get(), desc, &t), DD_OK); // the counter is used up
    }
    TexturePtr texture(t);
    DDSurfaceDesc locked;
    ASSERT_EQ(texture->Lock(&locked, ddlock::kWait | ddlock::kReadOnly), DD_OK);
    // 64 texels of two bytes make a pitch of 128.
    EXPECT_EQ(locked.pitch, 128);
    EXPECT_EQ(locked.pixelFormat.alphaMask, 0xF000u);
    // A texture takes one lock at a time. The refused second lock must not disturb the first, so
    // one Unlock succeeds and the next finds nothing locked.
    EXPECT_EQ(texture->Lock(&locked, ddlock::kWait), DDERR_SURFACEBUSY);
    EXPECT_EQ(texture->Unlock(), DD_OK);
    EXPECT_EQ(texture->Unlock(), DDERR_NOTLOCKED);
}

// ---- pictures ----

class Direct3DBlendTest : public Direct3DTest, public ::testing::WithParamInterface<BlendCase> {};

// The capability test's four blend checks: each 64 x 64 texture drawn twice
// over black; every pixel of the corner near the expected colour.
TEST_P(Direct3DBlendTest, TwoTexturedDrawsOverBlackGiveTheExpectedColour)
{
    CheckBlend(GetParam());
}

// In "alpha", half red over blue leaves about 0x80 red and 0x7F blue. In "additive", 0x40 and 0x40
// make 0x80. In "alpha-add", 0x80 at half alpha adds 0x40 to the first 0x40. In "alpha-modulated"
// the texels are opaque and the half comes from the vertices' alpha, so the two must be
// multiplied. The host renderer's test runs this table as well.
const BlendCase kBlendCases[] = {
    {"alpha", d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha, 0xFF0000FF, 0xFFFFFFFF, 0x80FF0000, 0xFFFFFFFF,
     0x7F007F},
    {"additive", d3dblend::kOne, d3dblend::kOne, 0xFF404040, 0xFFFFFFFF, 0xFF404040, 0xFFFFFFFF, 0x808080},
    {"alpha-add", d3dblend::kSrcAlpha, d3dblend::kOne, 0xFF404040, 0xFFFFFFFF, 0x80808080, 0xFFFFFFFF, 0x808080},
    {"alpha-modulated", d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha, 0xFF0000FF, 0xFFFFFFFF, 0xFFFF0000,
     0x80FFFFFF, 0x7F007F},
};

// GoogleTest takes only letters, digits and underscores in these names, so "alpha-add" is turned
// into "alpha_add".
INSTANTIATE_TEST_SUITE_P(Blends, Direct3DBlendTest, ::testing::ValuesIn(kBlendCases), [](const auto& info) {
    std::string n = info.param.name;
    std::replace(n.begin(), n.end(), '-', '_');
    return n;
});

// Checks the setting that other tests use to imitate a display whose blending does not work. A
// proper blend would give half red, within 1 of the expected colour; here the distance must pass
// the limit of 768, so the usual check reports a failure.
TEST_F(Direct3DTest, BrokenBlendingFailsTheAlphaCheck)
{
    Direct3DConfig config;
    config.brokenBlend = true;
    ScopedDirect3DConfig scoped(config);
    SurfacePtr target = MakeTarget(64, 64);
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(64, 64, TextureFormat::A8R8G8B8);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
    FillTexture(*texture, [](int, int) { return 0x80FF0000u; });
    DrawTextured(*device, texture.get(), 0, 0, 64, 64, 0xFFFFFFFF);
    device->EndScene();
    EXPECT_GT(Distance2(target->PixelAt(5, 5), 0x7F0000), 768);
}

// Stripes of one pixel drawn with point filtering two pixels up and left:
// texel centres land on pixel centres, so the columns stay crisp.
TEST_F(Direct3DTest, PointFilteredStripesDrawnOffTheTargetStayCrisp)
{
    SurfacePtr target = MakeTarget(100, 100);
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(64, 64, TextureFormat::A8R8G8B8);
    // Odd columns are white and even ones black, so a sampling error of half a texel turns the
    // stripes grey or swaps them.
    FillTexture(*texture, [](int x, int) { return (x & 1) ? 0xFFFFFFFFu : 0xFF000000u; });
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
    device->SetTextureStageState(0, d3dtss::kMagFilter, kFilterPoint);
    device->SetTextureStageState(0, d3dtss::kMinFilter, kFilterPoint);
    // Moving by two columns keeps odd and even in place: pixel x shows texel x + 2. Of the 64
    // columns and rows, 62 remain on the target, which is where the loops below stop.
    DrawTextured(*device, texture.get(), -2, -2, 64, 64, 0xFFFFFFFF);
    device->EndScene();
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 62; ++x)
            ASSERT_EQ(Rgb(target->PixelAt(x, y)), (x & 1) ? 0xFFFFFFu : 0u) << x << "," << y;
}

TEST_F(Direct3DTest, UntexturedQuadsFansAndListsCoverExactlyTheirPixels)
{
    SurfacePtr target = MakeTarget(32, 32);
    DevicePtr device = MakeDevice(target.get());
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
    // The corners made here are used for all three kinds of primitive, so the three rectangles
    // differ only in their place, their colour and the way the triangles are given.
    D3DTLVertex v[4];
    Quad(v, 2, 3, 5, 4, 0xFFFF0000); // strip: x 2..6, y 3..6
    ASSERT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, 0), D3D_OK);
    // The same rectangle as a fan in outline order, at x 10..14.
    D3DTLVertex fan[4] = {v[0], v[1], v[3], v[2]};
    // A fan needs its corners going round the outline, so the last two of the strip order change
    // places; left as they were, the two triangles would overlap and leave a gap.
    for (D3DTLVertex& f : fan) {
        f.x += 8;
        f.diffuse = 0xFF00FF00;
    }
    ASSERT_EQ(device->DrawPrimitive(d3dpt::kTriangleFan, kFvfTLVertex, fan, 4, 0), D3D_OK);
    // And as a list of two triangles at y 20..23.
    D3DTLVertex list[6] = {v[0], v[1], v[2], v[2], v[1], v[3]};
    // The list spells out the strip's two triangles, which share the edge from v[1] to v[2].
    // Moving down by 17 takes rows 3 to 6 to rows 20 to 23.
    for (D3DTLVertex& l : list) {
        l.y += 17;
        l.diffuse = 0xFF0000FF;
    }
    ASSERT_EQ(device->DrawPrimitive(d3dpt::kTriangleList, kFvfTLVertex, list, 6, 0), D3D_OK);
    device->EndScene();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Pixels outside the three rectangles must still be black, so a draw that is one row
            // or column too large fails as surely as one that is too small.
            uint32_t want = 0;
            if (y >= 3 && y < 7 && x >= 2 && x < 7)
                want = 0xFF0000;
            else if (y >= 3 && y < 7 && x >= 10 && x < 15)
                want = 0x00FF00;
            else if (y >= 20 && y < 24 && x >= 2 && x < 7)
                want = 0x0000FF;
            ASSERT_EQ(Rgb(target->PixelAt(x, y)), want) << x << "," << y;
        }
}

// The device's shortcuts (an opaque fill or an opaque picture copied
// without blending, a wholly transparent draw skipped) against the same
// draw given to SDL's software renderer as it stands, over a patterned
// target: every colour bit must agree. The unused top byte of a 32-bit
// target is no part of the picture (the renderer's own roads already leave
// different values there, and the present and every read of the surface
// drop it).
struct PlainRoadCase {
    const char* name;
    FrameFormat format;
    bool textured;
    uint32_t texelAlpha; // top byte of every texel (textured)
    uint32_t color;      // the vertices' diffuse
    bool add;            // source alpha, one; else source alpha, inverse
    int x, y, w, h;      // the quad in pixels; the texture is 32 x 32
    bool turned;         // a quarter turn about its corner: the triangle road
};

// The rows lie on both sides of the conditions for a shortcut: full, half and zero alpha, one to
// one and stretched, blended over and added. The fill cut by the target, at x -4 and 20 wide,
// leaves columns 0 to 15; the cut picture, at y -6 and 32 high, leaves rows 0 to 25.
const PlainRoadCase kPlainRoadCases[] = {
    {"OpaqueFill", FrameFormat::X8R8G8B8, false, 0, 0xFF3080C0, false, 3, 2, 20, 14, false},
    {"OpaqueFillCutByTheTarget", FrameFormat::X8R8G8B8, false, 0, 0xFFC08030, false, -4, 30, 20, 14, false},
    {"HalfFill", FrameFormat::X8R8G8B8, false, 0, 0x803080C0, false, 3, 2, 20, 14, false},
    {"OpaqueFillSixteenBit", FrameFormat::R5G6B5, false, 0, 0xFF3B81C7, false, 3, 2, 20, 14, false},
    {"OpaqueFillAdded", FrameFormat::X8R8G8B8, false, 0, 0xFF302010, true, 3, 2, 20, 14, false},
    {"OpaquePicture", FrameFormat::X8R8G8B8, true, 0xFF, 0xFFFFFFFF, false, 5, 4, 32, 32, false},
    {"OpaquePictureTinted", FrameFormat::X8R8G8B8, true, 0xFF, 0xFF80C040, false, 5, 4, 32, 32, false},
    {"OpaquePictureCutByTheTarget", FrameFormat::X8R8G8B8, true, 0xFF, 0xFFFFFFFF, false, 24, -6, 32, 32, false},
    {"OpaquePictureSixteenBit", FrameFormat::R5G6B5, true, 0xFF, 0xFFFFFFFF, false, 5, 4, 32, 32, false},
    {"OpaquePictureAtHalfAlpha", FrameFormat::X8R8G8B8, true, 0xFF, 0x80FFFFFF, false, 5, 4, 32, 32, false},
    {"OpaquePictureStretched", FrameFormat::X8R8G8B8, true, 0xFF, 0xFFFFFFFF, false, 2, 1, 45, 37, false},
    {"SeeThroughPicture", FrameFormat::X8R8G8B8, true, 0x90, 0xFFFFFFFF, false, 5, 4, 32, 32, false},
    {"TransparentPicture", FrameFormat::X8R8G8B8, true, 0xFF, 0x00FFFFFF, false, 5, 4, 32, 32, false},
    {"TransparentPictureAdded", FrameFormat::X8R8G8B8, true, 0xFF, 0x00FFFFFF, true, 5, 4, 32, 32, false},
    {"TransparentTurnedPicture", FrameFormat::X8R8G8B8, true, 0xFF, 0x00FFFFFF, false, 40, 4, 32, 32, true},
    {"TransparentTurnedFill", FrameFormat::X8R8G8B8, false, 0, 0x00FF0000, true, 40, 4, 20, 14, true},
};

class Direct3DPlainRoadTest : public Direct3DTest, public ::testing::WithParamInterface<PlainRoadCase> {};

// Draws each case twice, once through the device and once straight through SDL onto a surface with
// the same starting pixels, then compares the colour bits.
TEST_P(Direct3DPlainRoadTest, AShortcutStoresTheColoursTheRenderersOwnDrawStores)
{
    const PlainRoadCase& c = GetParam();
    constexpr int kW = 64, kH = 48, kTex = 32;
    const bool wide = c.format == FrameFormat::X8R8G8B8;
    // The multiplication scatters the bits, so neighbouring pixels differ and a wrong offset or a
    // pixel left undrawn shows. For a 16-bit target a middle part of the value is taken to fit the
    // format.
    auto under = [wide](int x, int y) {
        uint32_t v = uint32_t(x * 37 + y * 11) * 0x9E3779B1u;
        return wide ? v : (v >> 7) & 0xFFFFu;
    };
    // Red grows with x and green with y in steps of 8, at most 248, so a texel taken from the
    // wrong column or row changes the colour.
    auto texel = [&c](int x, int y) { return c.texelAlpha << 24 | ((uint32_t(x * 8) & 0xFF) << 16) | (uint32_t(y * 8) & 0xFF) << 8 | 0x5Au; };

    // The device's own road.
    SurfacePtr target = MakeTarget(kW, kH, c.format);
    FillPixels(*target, under);
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(kTex, kTex, TextureFormat::A8R8G8B8);
    FillTexture(*texture, texel);
    D3DTLVertex v[4];
    // Quad's default texture coordinates span the whole 32 x 32 texture, so the 45 x 37 case
    // stretches it while the 32 x 32 cases copy it one to one.
    Quad(v, float(c.x), float(c.y), float(c.w), float(c.h), c.color);
    // Each corner's offset (dx, dy) becomes (-dy, dx), which swings the quad to the left of its
    // corner. The turned cases therefore stand at x 40, so that a picture 32 high still lies
    // inside the 64-wide target.
    if (c.turned) {
        for (D3DTLVertex& p : v) {
            const float dx = p.x - float(c.x), dy = p.y - float(c.y);
            p.x = float(c.x) - dy;
            p.y = float(c.y) + dx;
        }
    }
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Blend(*device, d3dblend::kSrcAlpha, c.add ? d3dblend::kOne : d3dblend::kInvSrcAlpha);
    ASSERT_EQ(device->SetTexture(0, c.textured ? texture.get() : nullptr), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, 0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);

    // The renderer's own draw of the same, blended as asked.
    const Uint32 sdlFormat = wide ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, SDL_BITSPERPIXEL(sdlFormat), sdlFormat);
    ASSERT_NE(surface, nullptr);
    const int bpp = wide ? 4 : 2;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const uint32_t p = under(x, y);
            // Copies only as many bytes as the format has; on a little-endian machine these are
            // the low ones, where the 16-bit pattern lies.
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp, &p, size_t(bpp));
        }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    // SDL's ADD multiplies the source by its alpha before adding, which matches the device's pair
    // of source alpha and one. BLEND matches source alpha and inverse source alpha.
    const SDL_BlendMode mode = c.add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    // The diffuse is packed as ARGB and SDL_Color takes red first and alpha last. The same four
    // values serve as the texture's modulation, the fill colour and the vertex colour.
    const SDL_Color color{uint8_t(c.color >> 16), uint8_t(c.color >> 8), uint8_t(c.color), uint8_t(c.color >> 24)};
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTex, kTex);
    ASSERT_NE(picture, nullptr);
    std::vector<uint32_t> texels(size_t(kTex * kTex));
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x)
            texels[size_t(y * kTex + x)] = texel(x, y);
    SDL_UpdateTexture(picture, nullptr, texels.data(), kTex * 4);
    SDL_SetTextureBlendMode(picture, mode);
    // The device's filter is left untouched in this test, so the reference states nearest sampling
    // outright. It matters for the stretched case, where 32 texels cover 45 pixels.
    SDL_SetTextureScaleMode(picture, SDL_ScaleModeNearest);
    SDL_SetTextureColorMod(picture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(picture, color.a);
    SDL_SetRenderDrawBlendMode(renderer, mode);
    SDL_SetRenderDrawColor(renderer, color.r, color.g, color.b, color.a);
    const SDL_Rect whole{0, 0, kW, kH};
    SDL_RenderSetClipRect(renderer, &whole);
    // A turned quad is no rectangle, so the reference has to go through SDL's triangles; the
    // others use SDL's own copy or fill.
    if (c.turned) {
        SDL_Vertex corners[4];
        const int strip[6] = {0, 1, 2, 2, 1, 3};
        // Adding half a pixel undoes the shift made by Quad, as SDL counts from the corner of a
        // pixel and not from its centre.
        for (int i = 0; i < 4; ++i)
            corners[i] = SDL_Vertex{SDL_FPoint{v[i].x + 0.5f, v[i].y + 0.5f}, color, SDL_FPoint{v[i].u, v[i].v}};
        SDL_Vertex tris[6];
        for (int i = 0; i < 6; ++i)
            tris[i] = corners[strip[i]];
        SDL_RenderGeometry(renderer, c.textured ? picture : nullptr, tris, 6, nullptr, 0);
    } else if (c.textured) {
        const SDL_Rect dst{c.x, c.y, c.w, c.h};
        SDL_RenderCopy(renderer, picture, nullptr, &dst);
    } else {
        const SDL_Rect dst{c.x, c.y, c.w, c.h};
        SDL_RenderFillRect(renderer, &dst);
    }
    SDL_RenderFlush(renderer);

    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t want = 0;
            // want starts at zero because for a 16-bit surface only two of its bytes are filled.
            std::memcpy(&want, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * bpp, size_t(bpp));
            const uint32_t colourBits = wide ? 0xFFFFFFu : 0xFFFFu;
            // Counting goes on for every differing pixel, but only the first three are reported,
            // so one broken case does not flood the log.
            if ((target->PixelAt(x, y) & colourBits) != (want & colourBits) && ++differing <= 3)
                ADD_FAILURE() << c.name << " at " << x << "," << y << std::hex << ": " << target->PixelAt(x, y)
                              << " against " << want;
        }
    EXPECT_EQ(differing, 0) << c.name;
    // The renderer draws into the surface's memory, so the surface is freed last.
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(Roads, Direct3DPlainRoadTest, ::testing::ValuesIn(kPlainRoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Direct3DTest, LineStripsDrawTheirEndPixelOnceWithTheHalfPixelExtension)
{
    SurfacePtr target = MakeTarget(16, 16);
    DevicePtr device = MakeDevice(target.get());
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
    D3DTLVertex v[3];
    v[0].x = 2, v[0].y = 5, v[0].diffuse = 0xFFFFFFFF;
    v[1].x = 9, v[1].y = 5, v[1].diffuse = 0xFFFFFFFF;
    // The third point lies half a pixel beyond the second and takes the line through its last
    // pixel. Columns 2 to 9 must be lit, including 9, and the short extra piece must not light a
    // pixel of row 6 or column 10.
    v[2].x = 9.5f, v[2].y = 5.5f, v[2].diffuse = 0xFFFFFFFF;
    ASSERT_EQ(device->DrawPrimitive(d3dpt::kLineStrip, kFvfTLVertex, v, 3, 0), D3D_OK);
    // A line of no length still marks its pixel.
    v[0].x = v[1].x = 12, v[0].y = v[1].y = 12;
    // The first two points coincide and only the half-pixel piece has a length. It must light the
    // pixel at 12, 12 and none of its neighbours.
    v[2].x = 12.5f, v[2].y = 12.5f;
    ASSERT_EQ(device->DrawPrimitive(d3dpt::kLineStrip, kFvfTLVertex, v, 3, 0), D3D_OK);
    device->EndScene();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            bool on = (y == 5 && x >= 2 && x <= 9) || (x == 12 && y == 12);
            ASSERT_EQ(Rgb(target->PixelAt(x, y)), on ? 0xFFFFFFu : 0u) << x << "," << y;
        }
}

TEST_F(Direct3DTest, ChangedTexelsAreUploadedAndCopiesKeepTheirOrderWithDraws)
{
    SurfacePtr target = MakeTarget(32, 32);
    SurfacePtr source = Make(4, 4, FrameFormat::X8R8G8B8);
    // Blue from the copy, red and green from the draws: each step has a colour of its own, so the
    // final pixels tell which one came last.
    FillPixels(*source, [](int, int) { return 0x0000FFu; });
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(8, 8, TextureFormat::R5G6B5);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
    FillTexture(*texture, [](int, int) { return 0xFFFF0000u; });
    DrawTextured(*device, texture.get(), 0, 0, 8, 8, 0xFFFFFFFF);
    // A 2D copy over part of the first draw, then a draw over part of it.
    DDRect dst{4, 4, 8, 8};
    // The rectangle is given by its edges, so 4, 4, 8, 8 is 4 x 4 like the source and nothing is
    // scaled. The draw before it must be in the target by now, or it would later land on top of
    // the blue.
    ASSERT_EQ(target->Blt(&dst, source.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
    // The texels change while the earlier draw may still be waiting. That draw must keep its red,
    // and the next must take the green, so the change has to reach the renderer between the two.
    FillTexture(*texture, [](int, int) { return 0xFF00FF00u; });
    DrawTextured(*device, texture.get(), 6, 6, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    // The pixel at 1, 1 has only the first draw, and 4, 4 has the copy over it. At 7, 7 all three
    // overlap and the last draw wins, and 13, 13 is the far corner of that draw.
    EXPECT_EQ(Rgb(target->PixelAt(1, 1)), 0xFF0000u);
    EXPECT_EQ(Rgb(target->PixelAt(4, 4)), 0x0000FFu);
    EXPECT_EQ(Rgb(target->PixelAt(7, 7)), 0x00FF00u);
    EXPECT_EQ(Rgb(target->PixelAt(13, 13)), 0x00FF00u);
}

TEST_F(Direct3DTest, SixteenBitTargetsAreDrawnInTheirOwnFormat)
{
    SurfacePtr target = MakeTarget(8, 8, FrameFormat::R5G6B5);
    DevicePtr device = MakeDevice(target.get());
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The colour to clear with is given as ARGB whatever the target's format: opaque blue must be
    // stored as 0x001F, the five blue bits of 5-6-5.
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    device->EndScene();
    EXPECT_EQ(target->PixelAt(3, 3), 0x001Fu);
}

TEST_F(Direct3DTest, InjectedFailuresAreReportedOnceEach)
{
    SurfacePtr target = MakeTarget(8, 8);
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(8, 8, TextureFormat::A8R8G8B8);
    Direct3DConfig config;
    // Each setting counts down by itself. A count of 1 makes one call fail and the same call right
    // after it succeed, so a caller that tries again can be tested.
    config.setTextureFailures = 1;
    config.drawFailures = 1;
    config.renderTargetFailures = 1;
    ScopedDirect3DConfig scoped(config);
    EXPECT_NE(device->SetRenderTarget(target.get(), 0), D3D_OK);
    EXPECT_EQ(device->SetRenderTarget(target.get(), 0), D3D_OK);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    EXPECT_EQ(device->SetTexture(0, texture.get()), DDERR_SURFACELOST);
    EXPECT_EQ(device->SetTexture(0, texture.get()), D3D_OK);
    D3DTLVertex v[4];
    Quad(v, 0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, 0), DDERR_SURFACELOST);
    EXPECT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, 0), D3D_OK);
    // Same vertices with another format code. The device accepts only its one vertex layout here
    // and refuses before it reads the vertices by the wrong one.
    EXPECT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, 0x144, v, 4, 0), D3DERR_INVALIDVERTEXTYPE);
    device->EndScene();
    EXPECT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, 0), D3DERR_SCENE_NOT_IN_SCENE);
    // Of the four draws in this test one was made to fail, one had a wrong vertex format and one
    // came after EndScene. Only the draw that succeeded is counted.
    EXPECT_EQ(device->DrawCount(), 1u);
}

// A texture released on another thread hands its renderer copy to the
// device, which frees it on its own thread; the device and its target live on.
TEST_F(Direct3DTest, TexturesReleasedOnAnotherThreadAreFreedByTheDevice)
{
    SurfacePtr target = MakeTarget(8, 8);
    DevicePtr device = MakeDevice(target.get());
    // The pointer is taken out of its owner so that the other thread can give up the reference; a
    // TexturePtr left here would release it a second time.
    D3DTexture* texture = MakeTexture(8, 8, TextureFormat::A8R8G8B8).release();
    FillTexture(*texture, [](int, int) { return 0xFFFFFFFFu; });
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    // The draw is what makes the device build a renderer copy of the texture. Without it there
    // would be nothing to hand over.
    DrawTextured(*device, texture, 0, 0, 8, 8, 0xFFFFFFFF);
    device->EndScene();
    // Joining at once keeps the order fixed: the release is finished before this thread touches
    // the device again, so the next scene finds the copy waiting.
    std::thread([texture] { texture->Release(); }).join();
    ASSERT_EQ(device->BeginScene(), D3D_OK); // frees the queued copy
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    device->EndScene();
    EXPECT_EQ(Rgb(target->PixelAt(0, 0)), 0u);
}

// ---- the host's renderer ----

HeadlessHostSettings WithDeviceRenderer()
{
    HeadlessHostSettings settings;
    settings.deviceRenderer = true;
    return settings;
}

// Runs the device on a host that offers a renderer, so pictures are drawn away from the surface's
// memory and have to be brought together with whatever the processor writes there.
class Direct3DHostRendererTest : public Direct3DTest {
protected:
    Direct3DHostRendererTest() : Direct3DTest(WithDeviceRenderer()) {}

    // 3D draws, 2D copies and fills, writing locks and reads in between, in
    // one order; gives the target's pixels at the end.
    std::vector<uint32_t> DrawMixedScene()
    {
        // Everything is made anew at each call, so two calls under different settings start from
        // the same state and their pixels can be compared one by one.
        SurfacePtr target = MakeTarget(48, 40);
        SurfacePtr source = Make(6, 6, FrameFormat::X8R8G8B8);
        FillPixels(*source, [](int x, int y) { return uint32_t(x * 40) << 16 | uint32_t(y * 40); });
        DevicePtr device = MakeDevice(target.get());
        TexturePtr texture = MakeTexture(16, 16, TextureFormat::A8R8G8B8);
        // Alpha rises from 0 to 240 across the columns and blue down the rows, with full green.
        // The blend thus has another weight in each column and a swapped axis would show.
        FillTexture(*texture, [](int x, int y) { return uint32_t(x * 16) << 24 | 0xFF00u | uint32_t(y * 16); });
        EXPECT_EQ(device->BeginScene(), D3D_OK);
        device->Clear(kClearTarget, 0xFF203040, 1.0f, 0);
        Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
        DrawTextured(*device, texture.get(), 3, 2, 16, 16, 0xFFFFFFFF);
        // Six pixels each way, as large as the source. It covers the lower right part of the first
        // draw, and the next draw covers part of it in turn, so a copy done too early or too late
        // changes the result.
        DDRect dst{10, 10, 16, 16};
        EXPECT_EQ(target->Blt(&dst, source.get(), nullptr, ddblt::kWait, nullptr), DD_OK);
        DrawTextured(*device, texture.get(), 12, 12, 16, 16, 0xC0FFFFFF);
        // Reading here makes the device's picture and the surface's memory agree halfway through;
        // the draws that follow must still build on the result.
        EXPECT_NE(Rgb(target->PixelAt(14, 14)), 0u); // a read in the middle
        DDBltFx fx;
        fx.fillColor = 0x00FF0000;
        DDRect fill{30, 5, 40, 9};
        EXPECT_EQ(target->Blt(&fill, nullptr, nullptr, ddblt::kColorFill, &fx), DD_OK);
        DDSurfaceDesc locked;
        // The lock does not ask for writing only and just one row is changed below, so the memory
        // must already hold what was drawn, and the other rows must outlast the unlock.
        EXPECT_EQ(target->Lock(&locked, ddlock::kWait), DD_OK);
        auto* row = static_cast<uint8_t*>(locked.surface) + size_t(locked.pitch) * 30;
        // The bytes lie in memory as blue, green, red and unused, so each pixel reads back as
        // 0xF08010.
        for (int x = 0; x < 48; ++x)
            std::memcpy(row + x * 4, "\x10\x80\xF0\x00", 4);
        EXPECT_EQ(target->Unlock(), D3D_OK);
        Blend(*device, d3dblend::kSrcAlpha, d3dblend::kOne);
        // Rows 24 to 39 include the locked row 30, so this draw adds its light to pixels the
        // processor has just written. It spoils the result if the writes did not reach the
        // renderer first.
        DrawTextured(*device, texture.get(), 26, 24, 16, 16, 0xFFFFFFFF);
        D3DTLVertex line[3];
        line[0].x = 1, line[0].y = 36, line[0].diffuse = 0xFFFFFF00;
        line[1].x = 40, line[1].y = 37, line[1].diffuse = 0xFFFFFF00;
        // The half-pixel step past the end, with which callers make a line strip draw its last
        // pixel.
        line[2].x = 40.5f, line[2].y = 37.5f, line[2].diffuse = 0xFFFFFF00;
        EXPECT_EQ(device->DrawPrimitive(d3dpt::kLineStrip, kFvfTLVertex, line, 3, 0), D3D_OK);
        EXPECT_EQ(device->EndScene(), D3D_OK);
        std::vector<uint32_t> pixels;
        // Row by row, so the pixel at x, y is entry y * 48 + x. The checks in the test below count
        // on it.
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 48; ++x)
                pixels.push_back(Rgb(target->PixelAt(x, y)));
        return pixels;
    }
};

TEST_F(Direct3DHostRendererTest, DevicesDrawWithTheHostsRendererUnlessConfiguredNotTo)
{
    SDL_Renderer* renderer = host.DeviceRenderer().renderer;
    ASSERT_NE(renderer, nullptr);
    for (bool memory : {false, true}) {
        Direct3DConfig config;
        config.memoryRenderer = memory;
        ScopedDirect3DConfig scoped(config);
        // The renderer's target is cleared before each round. If it is set after the device's
        // Clear, the device is drawing with the host's renderer; if still null, it drew in memory.
        SDL_SetRenderTarget(renderer, nullptr);
        SurfacePtr target = MakeTarget(8, 8);
        DevicePtr device = MakeDevice(target.get());
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        device->Clear(kClearTarget, 0xFF00FF00, 1.0f, 0);
        EXPECT_EQ(SDL_GetRenderTarget(renderer) != nullptr, !memory);
        device->EndScene();
        // Whichever renderer did the work, the surface must give the same colour when read.
        EXPECT_EQ(Rgb(target->PixelAt(4, 4)), 0x00FF00u);
    }
}

// Draws and CPU writes in any order come out as they do on the software
// renderer drawing straight into the memory.
TEST_F(Direct3DHostRendererTest, MixedDrawsCopiesAndLocksMatchTheMemoryRenderer)
{
    // The first scene uses the host's renderer, as nothing says otherwise yet. The setting below
    // then sends the second one to memory, so the order of these statements decides which is
    // which.
    const std::vector<uint32_t> viaHost = DrawMixedScene();
    Direct3DConfig config;
    config.memoryRenderer = true;
    ScopedDirect3DConfig scoped(config);
    const std::vector<uint32_t> inMemory = DrawMixedScene();
    ASSERT_EQ(viaHost.size(), inMemory.size());
    for (size_t i = 0; i < viaHost.size(); ++i)
        ASSERT_EQ(viaHost[i], inMemory[i]) << "pixel " << i % 48 << "," << i / 48;
    // Comparing the two scenes alone would pass if both lost the same step, so two pixels that no
    // later draw covers are checked against fixed colours.
    EXPECT_EQ(viaHost[30 * 48 + 2], 0xF08010u); // the locked row
    EXPECT_EQ(viaHost[6 * 48 + 35], 0xFF0000u); // the fill
}

TEST_F(Direct3DHostRendererTest, TheCapabilityChecksPassAndStripesStayCrisp)
{
    // The whole table runs in one test here, with the same tolerance as in memory, and the case's
    // name in the message tells which failed.
    for (const BlendCase& c : kBlendCases)
        CheckBlend(c);
    SurfacePtr target = MakeTarget(100, 100);
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(64, 64, TextureFormat::A8R8G8B8);
    FillTexture(*texture, [](int x, int) { return (x & 1) ? 0xFFFFFFFFu : 0xFF000000u; });
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(kClearTarget, 0xFF000000, 1.0f, 0);
    Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
    // Unlike the stripes test in memory, no filter is set here; the stripes must be crisp with the
    // one a new device starts with.
    DrawTextured(*device, texture.get(), -2, -2, 64, 64, 0xFFFFFFFF);
    device->EndScene();
    for (int y = 0; y < 62; ++y)
        for (int x = 0; x < 62; ++x)
            ASSERT_EQ(Rgb(target->PixelAt(x, y)), (x & 1) ? 0xFFFFFFu : 0u) << x << "," << y;
}

// A device left behind by its host's renderer fails its draws and goes
// without touching what the renderer made.
TEST_F(Direct3DHostRendererTest, ADeviceOutlivingTheHostsRendererFailsItsDraws)
{
    // A second host of the test's own, because the fixture's must live to the end. Keeping the
    // current-host scope in an optional lets the test end both at a moment it chooses.
    auto own = std::make_unique<HeadlessHost>(WithDeviceRenderer());
    std::optional<ScopedCurrentHost> current;
    current.emplace(own.get());
    SurfacePtr target = MakeTarget(8, 8);
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(8, 8, TextureFormat::A8R8G8B8);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    device->Clear(kClearTarget, 0xFF0000FF, 1.0f, 0);
    // The texture was not filled and blending was not turned on, so its zero texels replace the
    // blue instead of leaving it visible.
    DrawTextured(*device, texture.get(), 0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Rgb(target->PixelAt(1, 1)), 0u); // the texture's transparent black, copied
    // The scope goes first since it was given a pointer to the host; destroying the host before it
    // would leave that pointer dangling.
    current.reset();
    own.reset();
    // With the renderer gone, drawing reports a lost surface. The white must not arrive, so the
    // pixel read below is still black.
    EXPECT_EQ(device->Clear(kClearTarget, 0xFFFFFFFF, 1.0f, 0), DDERR_SURFACELOST);
    device->EndScene();
    EXPECT_EQ(Rgb(target->PixelAt(1, 1)), 0u);
    // Released by hand while the host is already gone: neither the device nor the texture may try
    // to free renderer objects that went with it.
    device.reset();
    texture.reset();
}

// ---- straight pictures between pixels ----

// An X8R8G8B8 surface of w x h whose pixel (x, y) is under(x, y), for the
// renderer to draw over as the device draws over its target; null when SDL
// cannot make one.
template <typename Under>
SDL_Surface* PatternedSurface(int w, int h, const Under& under)
{
    // The caller owns the result and frees it with SDL_FreeSurface, after any renderer that draws
    // into it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (surface == nullptr)
        return nullptr;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = under(x, y);
            // Rows are placed by the surface's pitch, which SDL may make larger than the width
            // times four.
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, &p, 4);
        }
    return surface;
}

// The pixels of a w x h target a draw may change: inside the viewport and
// the scissor, each where it is set (not empty).
SDL_Rect DrawnPart(int w, int h, const D3DViewport& viewport, const DDRect& scissor)
{
    // Starts with the whole target and narrows it in place. Viewport {0, 8, 30, 30} and scissor
    // {12, 0, 64, 48} on a 64 x 48 target leave columns 12 to 29 and rows 8 to 37, the rectangle
    // {12, 8, 18, 30}.
    SDL_Rect part{0, 0, w, h};
    if (viewport.width > 0) {
        const SDL_Rect port{int(viewport.x), int(viewport.y), int(viewport.width), int(viewport.height)};
        SDL_IntersectRect(&port, &part, &part);
    }
    if (scissor.right > scissor.left) {
        // A scissor is given by its edges and an SDL_Rect by its size, hence the differences.
        const SDL_Rect limit{scissor.left, scissor.top, scissor.right - scissor.left, scissor.bottom - scissor.top};
        SDL_IntersectRect(&limit, &part, &part);
    }
    return part;
}

// A picture whose texels fall one to a pixel, placed between pixels: the
// device draws it without the renderer's triangle rasteriser, and every
// pixel must come out as that rasteriser makes it (the unused top byte
// apart), on either road, under any scissor, in each blend mode, tinted or
// not, whatever the texels' alpha and the filter. Cut by the target's or
// the viewport's edge, every pixel left is the one the rasteriser makes of
// the whole picture under a clip. Shrunk or grown, it is sampled as the
// rasteriser samples it.
struct BetweenPixelsCase {
    const char* name;
    float x, y;          // the picture's place, in the callers' coordinates
    int w, h;            // its size in texels, and in pixels unless scaled below
    int u, v;            // its first texel
    int texW, texH;
    int alpha;           // texel alpha: 0 opaque, 1 clear, opaque and between, 2 between
    uint32_t color;      // the vertices' diffuse
    int mode;            // 0 copied, 1 blended over, 2 added
    bool linear;
    TextureFormat format;
    DDRect scissor;      // none when empty
    D3DViewport viewport = {}; // the whole target when empty
    float scaledW = 0, scaledH = 0; // its size in pixels when not its texels'
};

// The rows vary one thing at a time from the first and then combine them. A picture at x 40.75 and
// 33 wide ends at 73.75 and is cut at 64; those at negative places lose their first columns or
// rows, so sampling must start inside the picture. The last rows set a viewport, and the scaled
// ones give a size that differs from their texels.
const BetweenPixelsCase kBetweenPixelsCases[] = {
    {"HalfPixelAcrossBlended", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"HalfPixelBothWaysBlended", 3.5f, 4.5f, 32, 17, 5, 9, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"QuarterPixelsOddSizes", 6.25f, 2.75f, 7, 9, 3, 1, 16, 16, 2, 0xFFFFFFFF, 1, false, TextureFormat::A8R8G8B8, {}},
    {"AlmostWholePixel", 6.99f, 3.01f, 20, 21, 40, 2, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"EdgesApartBetweenPixels", 12.1176f, 3.5961f, 40, 30, 7, 1, 64, 32, 1, 0xFFFFFFFF, 1, true,
     TextureFormat::A8R8G8B8, {}},
    {"OnePixelWide", 12.5f, 3.5f, 1, 30, 8, 0, 16, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"TwoPixelsHigh", 1.5f, 40.5f, 50, 2, 0, 14, 64, 16, 1, 0xFFFFFFFF, 1, false, TextureFormat::A8R8G8B8, {}},
    {"WholeTextureToTheTargetsEdge", 0.5f, 0.5f, 63, 47, 1, 1, 64, 64, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"OpaqueBlended", 10.5f, 7.5f, 33, 20, 0, 0, 64, 32, 0, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"Tinted", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFF80C040, 1, true, TextureFormat::A8R8G8B8, {}},
    {"Faded", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0x80FFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"TintedAndFaded", 2.25f, 9.5f, 24, 24, 4, 4, 32, 32, 2, 0x3090A0FF, 1, false, TextureFormat::A8R8G8B8, {}},
    {"Copied", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 0, true, TextureFormat::A8R8G8B8, {}},
    {"CopiedTinted", 10.5f, 7.5f, 33, 20, 0, 0, 64, 32, 1, 0xC0FF8020, 0, false, TextureFormat::A8R8G8B8, {}},
    {"Added", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 2, true, TextureFormat::A8R8G8B8, {}},
    {"AddedTintedAndFaded", 4.5f, 3.25f, 31, 19, 1, 2, 64, 32, 2, 0x90C08040, 2, false, TextureFormat::A8R8G8B8, {}},
    {"FourBitTexels", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A4R4G4B4, {}},
    {"SixteenBitOpaqueTexels", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 0, 0xFFFFFFFF, 1, true, TextureFormat::R5G6B5, {}},
    {"UnderAScissorAcrossIt", 10.5f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8,
     {17, 3, 29, 40}},
    {"UnderAScissorInsideIt", 10.5f, 7.5f, 33, 20, 0, 0, 64, 32, 2, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8,
     {12, 9, 30, 21}},
    {"UnderAScissorTinted", 10.5f, 7.5f, 33, 20, 0, 0, 64, 32, 2, 0xA0FF4080, 1, true, TextureFormat::A8R8G8B8,
     {24, 0, 64, 17}},
    {"UnderAScissorApart", 10.5f, 7.5f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8,
     {50, 30, 60, 40}},
    {"CutByTheTargetsRightEdge", 40.75f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"CutByTheTargetsBottomEdge", 10.5f, 37.25f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"CutByTheTargetTintedAdded", 40.5f, 37.5f, 33, 20, 0, 0, 64, 32, 2, 0x90C08040, 2, false, TextureFormat::A8R8G8B8, {}},
    {"CutByTheTargetAndAScissor", 40.25f, 7.5f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8,
     {45, 3, 70, 20}},
    {"CutByTheTargetsLeftEdge", -6.75f, 7.0f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"CutByTheTargetsTopEdge", 6.5f, -7.25f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}},
    {"CutByTheTargetsTopLeftCorner", -3.5f, -2.0f, 21, 21, 2, 3, 32, 32, 2, 0xFFFFFFFF, 1, false,
     TextureFormat::A8R8G8B8, {}},
    {"LessThanAPixelLeftOfTheTarget", -0.75f, 5.25f, 20, 20, 0, 0, 32, 32, 1, 0xFFFFFFFF, 1, true,
     TextureFormat::A8R8G8B8, {}},
    {"OnAWholePixelLeftOfTheTarget", -4.5f, -2.5f, 21, 20, 0, 0, 32, 32, 1, 0xFFFFFFFF, 1, true,
     TextureFormat::A8R8G8B8, {}},
    {"LeftOfTheTargetAddedTinted", -9.25f, 30.5f, 33, 20, 0, 0, 64, 32, 2, 0x90C08040, 2, false,
     TextureFormat::A8R8G8B8, {}},
    {"LeftOfTheTargetCopied", -9.25f, 3.75f, 33, 20, 0, 0, 64, 32, 1, 0xC0FF8020, 0, false, TextureFormat::A8R8G8B8,
     {}},
    {"LeftOfTheTargetUnderAScissor", -6.25f, 7.5f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true,
     TextureFormat::A8R8G8B8, {0, 10, 12, 30}},
    {"ShrunkAddedTintedAndFaded", 10.34f, 7.99f, 32, 32, 0, 0, 32, 32, 2, 0x60FEEEB9, 2, false,
     TextureFormat::A8R8G8B8, {}, {}, 17.34f, 17.34f},
    {"ShrunkBlended", 10.5f, 7.25f, 32, 32, 0, 0, 32, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}, {},
     20.6f, 13.1f},
    {"GrownBlended", 3.25f, 2.5f, 10, 8, 4, 6, 32, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {}, {},
     37.5f, 29.25f},
    {"ShrunkAcrossGrownDown", 6.75f, 1.5f, 40, 10, 3, 2, 64, 32, 2, 0xFFFFFFFF, 1, false, TextureFormat::A8R8G8B8,
     {}, {}, 23.5f, 41.0f},
    {"ShrunkFaded", 10.5f, 7.25f, 32, 32, 0, 0, 32, 32, 1, 0x80FFFFFF, 1, true, TextureFormat::A8R8G8B8, {}, {},
     20.6f, 13.1f},
    {"ShrunkCopiedTinted", 10.5f, 7.25f, 32, 32, 0, 0, 32, 32, 1, 0xC0FF8020, 0, false, TextureFormat::A8R8G8B8, {},
     {}, 20.6f, 13.1f},
    {"ShrunkOpaqueBlended", 10.5f, 7.25f, 32, 32, 0, 0, 32, 32, 0, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8, {},
     {}, 20.6f, 13.1f},
    {"ShrunkFourBitTexels", 10.5f, 7.25f, 32, 32, 0, 0, 32, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A4R4G4B4, {},
     {}, 20.6f, 13.1f},
    {"ShrunkCutByTheTargetAndAScissor", 50.75f, 30.5f, 32, 32, 0, 0, 32, 32, 1, 0xFFFFFFFF, 1, true,
     TextureFormat::A8R8G8B8, {52, 0, 64, 40}, {}, 20.6f, 13.1f},
    {"ShrunkLeftOfTheTargetAdded", -5.25f, -3.75f, 32, 32, 0, 0, 32, 32, 2, 0xFFFFFFFF, 2, false,
     TextureFormat::A8R8G8B8, {}, {}, 17.6f, 17.6f},
    {"CutByTheViewport", 10.5f, 7.25f, 33, 20, 0, 0, 64, 32, 1, 0xFFFFFFFF, 1, true, TextureFormat::A8R8G8B8,
     {}, {0, 0, 30, 22, 0, 1}},
    {"CutByTheViewportCopiedTinted", 10.75f, 7.5f, 33, 20, 0, 0, 64, 32, 1, 0xC0FF8020, 0, false,
     TextureFormat::A8R8G8B8, {}, {4, 2, 35, 21, 0, 1}},
};

class Direct3DBetweenPixelsTest : public Direct3DTest, public ::testing::WithParamInterface<BetweenPixelsCase> {
protected:
    // Asks for a host with a renderer, since the test draws each case in memory and with the
    // host's renderer; without one the second round would have nothing to use.
    Direct3DBetweenPixelsTest() : Direct3DTest(WithDeviceRenderer()) {}
};

TEST_P(Direct3DBetweenPixelsTest, EveryPixelIsTheRasterisersOwn)
{
    const BetweenPixelsCase& c = GetParam();
    constexpr int kW = 64, kH = 48;
    auto under = [](int x, int y) { return uint32_t(x * 37 + y * 11) * 0x9E3779B1u; };
    auto texel = [&c](int x, int y) {
        const uint32_t mixed = uint32_t(x * 29 + y * 13) * 0x2545F491u;
        // A third of the values become clear, a third opaque, and the rest keep their own byte, so
        // neighbouring pixels take different paths through the blending.
        const uint32_t seeThrough = (mixed >> 24) % 3 == 0 ? 0u : (mixed >> 24) % 3 == 1 ? 0xFFu : mixed >> 24;
        // In mode 2 the alpha is 1 + n % 254, which stays within 1 to 254, so no texel can be
        // skipped as clear or copied as opaque.
        const uint32_t alpha = c.alpha == 0 ? 0xFFu : c.alpha == 1 ? seeThrough : 1 + (mixed >> 24) % 254;
        return alpha << 24 | (mixed & 0xFFFFFF);
    };
    const bool scissored = c.scissor.right > c.scissor.left;
    const bool viewported = c.viewport.width > 0;
    const uint32_t srcBlend = c.mode == 0 ? d3dblend::kOne : d3dblend::kSrcAlpha;
    // Copying takes the source whole and nothing of the target, blending over weighs the two by
    // alpha and its inverse, and adding keeps the target whole.
    const uint32_t destBlend = c.mode == 0 ? d3dblend::kZero : c.mode == 1 ? d3dblend::kInvSrcAlpha : d3dblend::kOne;
    D3DTLVertex v[4];
    Quad(v, c.x, c.y, c.scaledW > 0 ? c.scaledW : float(c.w), c.scaledH > 0 ? c.scaledH : float(c.h), c.color);
    // Quad's texture coordinates are replaced so that a part of the texture can be drawn. A part
    // that starts at texel 5 and is 32 wide in a 64-wide texture runs from 5/64 to 37/64.
    const float u0 = float(c.u) / float(c.texW), v0 = float(c.v) / float(c.texH);
    const float u1 = float(c.u + c.w) / float(c.texW), v1 = float(c.v + c.h) / float(c.texH);
    for (int i = 0; i < 4; ++i) {
        // Corners 0 and 1 are the left side, 2 and 3 the right; the even ones are at the top.
        v[i].u = i < 2 ? u0 : u1;
        v[i].v = (i % 2) == 0 ? v0 : v1;
    }

    // The renderer's rasteriser on the same triangles, over the same pixels.
    SDL_Surface* surface = PatternedSurface(kW, kH, under);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    TexturePtr texture = MakeTexture(c.texW, c.texH, c.format);
    FillTexture(*texture, texel);
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, c.texW, c.texH);
    ASSERT_NE(picture, nullptr);
    std::vector<uint32_t> texels;
    // The reference gets its texels from the texture's own ArgbAt instead of from the lambda,
    // because the 4-4-4-4 and 5-6-5 cases lose bits when stored and the comparison must start from
    // what is left.
    for (int y = 0; y < c.texH; ++y)
        for (int x = 0; x < c.texW; ++x)
            texels.push_back(texture->ArgbAt(x, y));
    SDL_UpdateTexture(picture, nullptr, texels.data(), c.texW * 4);
    SDL_SetTextureBlendMode(picture,
                            c.mode == 0 ? SDL_BLENDMODE_NONE : c.mode == 1 ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_ADD);
    SDL_SetTextureScaleMode(picture, c.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_Color color{uint8_t(c.color >> 16), uint8_t(c.color >> 8), uint8_t(c.color), uint8_t(c.color >> 24)};
    // The device is given viewport and scissor separately, while SDL gets their common part as one
    // clip rectangle. The triangles themselves are not cut, so each remaining pixel is sampled as
    // in the whole picture.
    const SDL_Rect clip = DrawnPart(kW, kH, c.viewport, c.scissor);
    SDL_RenderSetClipRect(renderer, &clip);
    SDL_Vertex tris[6];
    // The strip's two triangles with the edge from corner 1 to corner 2 in common. How the quad is
    // split matters here, since the rasteriser's result is compared pixel by pixel.
    const int strip[6] = {0, 1, 2, 1, 2, 3};
    for (int i = 0; i < 6; ++i) {
        const D3DTLVertex& p = v[strip[i]];
        tris[i] = SDL_Vertex{SDL_FPoint{p.x + 0.5f, p.y + 0.5f}, color, SDL_FPoint{p.u, p.v}};
    }
    SDL_RenderGeometry(renderer, picture, tris, 6, nullptr, 0);
    SDL_RenderFlush(renderer);

    // The reference is drawn once and serves both rounds. Target and device are new in each, so
    // the second starts from the same pattern, while the texture is shared and has to work with
    // both devices.
    for (bool memory : {true, false}) {
        Direct3DConfig config;
        config.memoryRenderer = memory;
        ScopedDirect3DConfig scoped(config);
        SurfacePtr target = MakeTarget(kW, kH);
        FillPixels(*target, under);
        DevicePtr device = MakeDevice(target.get());
        ASSERT_EQ(device->BeginScene(), D3D_OK);
        Blend(*device, srcBlend, destBlend);
        const uint32_t filter = c.linear ? kFilterLinear : kFilterPoint;
        // Both filters are set alike, as the pictures may be shrunk, grown or drawn at their own
        // size.
        device->SetTextureStageState(0, d3dtss::kMagFilter, filter);
        device->SetTextureStageState(0, d3dtss::kMinFilter, filter);
        if (viewported)
            device->SetViewport(c.viewport);
        // A null pointer means no scissor; the empty rectangle of a case must not be passed as
        // one, since it would not stand for the whole target.
        device->SetScissor(scissored ? &c.scissor : nullptr);
        ASSERT_EQ(device->SetTexture(0, texture.get()), D3D_OK);
        ASSERT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, 0), D3D_OK);
        ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
        ASSERT_EQ(device->EndScene(), D3D_OK);
        int differing = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint32_t want = 0;
                std::memcpy(&want, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
                // The top byte is left out of the comparison, and only the first three differences
                // are printed while the count runs on.
                if (Rgb(target->PixelAt(x, y)) != Rgb(want) && ++differing <= 3)
                    ADD_FAILURE() << c.name << (memory ? " in memory" : " on the host's renderer") << " at " << x
                                  << "," << y << std::hex << ": " << target->PixelAt(x, y) << " against " << want;
            }
        EXPECT_EQ(differing, 0) << c.name << (memory ? " in memory" : " on the host's renderer");
    }
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

INSTANTIATE_TEST_SUITE_P(Pictures, Direct3DBetweenPixelsTest, ::testing::ValuesIn(kBetweenPixelsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- see-through pictures copied texel for texel ----

// A picture whose texels fall one to a pixel on whole pixels, blended over
// the memory: every pixel must come out as the renderer's own copy of the
// same texels makes it (the unused top byte apart), wherever the viewport,
// the target's edge or a scissor cuts it, one pixel wide or high, whatever
// the texels' alpha, tinted or faded by the vertices' colour or both (an
// opaque picture too); mirrored pictures stay the renderer's.
struct SeeThroughCopyCase {
    const char* name;
    int x, y, w, h;      // the picture's place and size in pixels and texels
    int u, v;            // its first texel
    int alpha;           // texel alpha: 0 clear, opaque and between, 1 between, 2 clear and opaque, 3 opaque
    uint32_t color;      // the vertices' diffuse
    bool mirrored;       // drawn right to left
    D3DViewport viewport; // the whole target when empty
    DDRect scissor;      // none when empty
};

// Places and sizes are whole pixels, so each texel falls on one pixel. The colours cover both ends
// and their neighbours: alpha 0x00, 0x07, 0xFE and 0xFF, plain black, and tints close to white,
// where a rounding error of one step would show.
const SeeThroughCopyCase kSeeThroughCopyCases[] = {
    {"Inside", 5, 4, 33, 20, 0, 0, 0, 0xFFFFFFFF, false, {}, {}},
    {"BetweenAlphasOnly", 5, 4, 33, 20, 3, 2, 1, 0xFFFFFFFF, false, {}, {}},
    {"ClearAndOpaqueOnly", 5, 4, 33, 20, 3, 2, 2, 0xFFFFFFFF, false, {}, {}},
    {"OnePixelWide", 12, 3, 1, 30, 8, 0, 0, 0xFFFFFFFF, false, {}, {}},
    {"OnePixelHigh", 2, 40, 50, 1, 0, 14, 0, 0xFFFFFFFF, false, {}, {}},
    {"OnePixel", 7, 7, 1, 1, 9, 9, 1, 0xFFFFFFFF, false, {}, {}},
    {"CutByTheTarget", 40, 30, 32, 32, 0, 0, 0, 0xFFFFFFFF, false, {}, {}},
    {"CutByTheTargetAtTheTopLeft", -6, -3, 32, 32, 0, 0, 0, 0xFFFFFFFF, false, {}, {}},
    {"CutByTheViewport", 5, 4, 33, 20, 0, 0, 0, 0xFFFFFFFF, false, {9, 6, 20, 30, 0, 1}, {}},
    {"UnderAScissor", 5, 4, 33, 20, 0, 0, 0, 0xFFFFFFFF, false, {}, {10, 1, 27, 15}},
    {"ViewportAndScissor", 5, 4, 33, 20, 0, 0, 0, 0xFFFFFFFF, false, {0, 8, 30, 30, 0, 1}, {12, 0, 64, 48}},
    {"Mirrored", 5, 4, 33, 20, 0, 0, 0, 0xFFFFFFFF, true, {}, {}},
    {"MirroredAndCut", 40, 4, 33, 20, 0, 0, 0, 0xFFFFFFFF, true, {}, {}},
    {"Tinted", 5, 4, 33, 20, 0, 0, 0, 0xFF80C040, false, {}, {}},
    {"Faded", 5, 4, 33, 20, 0, 0, 0, 0x80FFFFFF, false, {}, {}},
    {"TintedAndFaded", 5, 4, 33, 20, 0, 0, 0, 0x57F6D987, false, {}, {}},
    {"TintedBetweenAlphasOnly", 5, 4, 33, 20, 3, 2, 1, 0xFFFFF6DE, false, {}, {}},
    {"TintedOpaque", 5, 4, 33, 20, 0, 0, 3, 0xFFFFF6DE, false, {}, {}},
    {"FadedOpaque", 5, 4, 33, 20, 0, 0, 3, 0x07FFFFFF, false, {}, {}},
    {"FadedOpaqueAlmostWhole", 5, 4, 33, 20, 0, 0, 3, 0xFEFFFFFF, false, {}, {}},
    {"FadedAway", 5, 4, 33, 20, 0, 0, 0, 0x00FFFFFF, false, {}, {}},
    {"Black", 5, 4, 33, 20, 0, 0, 0, 0xFF000000, false, {}, {}},
    {"TintedOnePixelWide", 12, 3, 1, 30, 8, 0, 0, 0xFFFFF6DE, false, {}, {}},
    {"FadedOnePixelHigh", 2, 40, 50, 1, 0, 14, 0, 0x63FFFFFF, false, {}, {}},
    {"TintedCutByTheTarget", 40, 30, 32, 32, 0, 0, 0, 0xFFFFF6DE, false, {}, {}},
    {"FadedCutByTheTargetAtTheTopLeft", -6, -3, 32, 32, 0, 0, 0, 0x80FFFFFF, false, {}, {}},
    {"TintedAndFadedCutByTheViewport", 5, 4, 33, 20, 0, 0, 0, 0x5BF6D987, false, {9, 6, 20, 30, 0, 1}, {}},
    {"TintedUnderAScissor", 5, 4, 33, 20, 0, 0, 0, 0xFF80C040, false, {}, {10, 1, 27, 15}},
    {"FadedOpaqueCutByTheTarget", 40, 30, 32, 32, 0, 0, 3, 0x30FFFFFF, false, {}, {}},
    {"FadedOpaqueUnderAScissor", 5, 4, 33, 20, 0, 0, 3, 0x63FFFFFF, false, {0, 8, 30, 30, 0, 1}, {12, 0, 64, 48}},
    {"TintedMirrored", 5, 4, 33, 20, 0, 0, 0, 0x80F6D987, true, {}, {}},
};

// Uses the fixture's default settings and, unlike the test between pixels, sets up no comparison
// of two renderers; one device draw is checked against SDL's copy.
class Direct3DSeeThroughCopyTest : public Direct3DTest, public ::testing::WithParamInterface<SeeThroughCopyCase> {};

TEST_P(Direct3DSeeThroughCopyTest, EveryPixelIsTheRenderersCopy)
{
    const SeeThroughCopyCase& c = GetParam();
    constexpr int kW = 64, kH = 48, kTex = 64;
    auto under = [](int x, int y) { return uint32_t(x * 37 + y * 11) * 0x9E3779B1u; };
    auto texel = [&c](int x, int y) {
        const uint32_t mixed = uint32_t(x * 29 + y * 13) * 0x2545F491u;
        const uint32_t pick = (mixed >> 24) % 3;
        const uint32_t ends = pick == 0 ? 0u : 0xFFu;
        // Kind 0 mixes clear, opaque and in-between texels, kind 1 stays within 1 to 254, kind 2
        // has 0 and 255 alone, and kind 3 is opaque throughout. In kind 2 a third of the picked
        // values are clear and two thirds opaque.
        const uint32_t alpha = c.alpha == 0   ? (pick == 2 ? mixed >> 24 : ends)
                               : c.alpha == 1 ? 1 + (mixed >> 24) % 254
                               : c.alpha == 2 ? ends
                                              : 0xFFu;
        return alpha << 24 | (mixed & 0xFFFFFF);
    };
    const bool viewported = c.viewport.width > 0;
    const bool scissored = c.scissor.right > c.scissor.left;
    D3DTLVertex v[4];
    Quad(v, float(c.x), float(c.y), float(c.w), float(c.h), c.color);
    const float u0 = float(c.u) / kTex, v0 = float(c.v) / kTex;
    const float u1 = float(c.u + c.w) / kTex, v1 = float(c.v + c.h) / kTex;
    for (int i = 0; i < 4; ++i) {
        // Mirroring swaps the left and right coordinates and leaves the corners where they are.
        // For the plain "Mirrored" case the left side takes 33/64 and the right side 0.
        v[i].u = (i < 2) != c.mirrored ? u0 : u1;
        v[i].v = (i % 2) == 0 ? v0 : v1;
    }

    // The renderer's own copy of the same texels, over the same pixels.
    SDL_Surface* surface = PatternedSurface(kW, kH, under);
    ASSERT_NE(surface, nullptr);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTex, kTex);
    ASSERT_NE(picture, nullptr);
    std::vector<uint32_t> texels;
    // The texture drawn by the device is A8R8G8B8 and keeps all bits, so the reference can take
    // its texels straight from the lambda without reading them back.
    for (int y = 0; y < kTex; ++y)
        for (int x = 0; x < kTex; ++x)
            texels.push_back(texel(x, y));
    SDL_UpdateTexture(picture, nullptr, texels.data(), kTex * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    // The vertices' diffuse becomes the texture's modulation: the colour part multiplies the
    // texels' colour and the top byte their alpha, which is how one colour for all four corners
    // acts in the device.
    SDL_SetTextureColorMod(picture, uint8_t(c.color >> 16), uint8_t(c.color >> 8), uint8_t(c.color));
    SDL_SetTextureAlphaMod(picture, uint8_t(c.color >> 24));
    const SDL_Rect clip = DrawnPart(kW, kH, c.viewport, c.scissor);
    SDL_RenderSetClipRect(renderer, &clip);
    const SDL_Rect src{c.u, c.v, c.w, c.h};
    const SDL_Rect dst{c.x, c.y, c.w, c.h};
    // The angle is 0, so the call is a plain copy apart from the flip, and a null centre makes no
    // difference. The flip reverses the same source rectangle that the device reads from right to
    // left.
    SDL_RenderCopyEx(renderer, picture, &src, &dst, 0.0, nullptr, c.mirrored ? SDL_FLIP_HORIZONTAL : SDL_FLIP_NONE);
    SDL_RenderFlush(renderer);

    SurfacePtr target = MakeTarget(kW, kH);
    // The target starts from the same pattern as the reference surface. Pixels outside the picture
    // or cut off by the clip must therefore still match, which catches a draw that spills over.
    FillPixels(*target, under);
    DevicePtr device = MakeDevice(target.get());
    TexturePtr texture = MakeTexture(kTex, kTex, TextureFormat::A8R8G8B8);
    FillTexture(*texture, texel);
    ASSERT_EQ(device->BeginScene(), D3D_OK);
    Blend(*device, d3dblend::kSrcAlpha, d3dblend::kInvSrcAlpha);
    // The viewport is set only when the case has one; otherwise the device keeps the one it
    // started with, which DrawnPart takes to be the whole target.
    if (viewported)
        device->SetViewport(c.viewport);
    device->SetScissor(scissored ? &c.scissor : nullptr);
    ASSERT_EQ(device->SetTexture(0, texture.get()), D3D_OK);
    ASSERT_EQ(device->DrawPrimitive(d3dpt::kTriangleStrip, kFvfTLVertex, v, 4, 0), D3D_OK);
    ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
    ASSERT_EQ(device->EndScene(), D3D_OK);
    int differing = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            uint32_t want = 0;
            std::memcpy(&want, static_cast<uint8_t*>(surface->pixels) + y * surface->pitch + x * 4, 4);
            // want is compared without its top byte, and the count goes up only for pixels that
            // differ, so it is the full number of wrong pixels even though three are reported.
            if (Rgb(target->PixelAt(x, y)) != Rgb(want) && ++differing <= 3)
                ADD_FAILURE() << c.name << " at " << x << "," << y << std::hex << ": " << target->PixelAt(x, y)
                              << " against " << want;
        }
    EXPECT_EQ(differing, 0) << c.name;
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// Makes one test of each row, named after the case. The names are plain letters, so unlike the
// blend cases they need no change.
INSTANTIATE_TEST_SUITE_P(Pictures, Direct3DSeeThroughCopyTest, ::testing::ValuesIn(kSeeThroughCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
