// Text in a shipped image font drawn in a few colours onto the surfaces of
// both depths and onto memory images, opaque and translucent. The expected
// pictures are those the per-pixel blends of the palette form drew before
// glyphs were drawn as alpha masks by the row kernels, kept as checksums of
// the whole pictures (FNV-1a over every pixel value, top to bottom).
#include "DisplayTestSupport.h"

#include "graphics/fonts/ImageFont.h"

#include <cstdio>
#include <string>

using namespace Korvo;
using namespace displaytest;

namespace {

constexpr int kW = 200, kH = 60;

// Opaque colours that change every pixel, so every blend shows.
uint32_t Backdrop(int x, int y)
{
    return 0xFF000000u | uint32_t((x * 37 + y * 11) & 0xFF) << 16 | uint32_t((x * 13 + y * 29 + 90) & 0xFF) << 8 |
           uint32_t((x * 7 + y * 53 + 200) & 0xFF);
}

// The backdrop with alphas from transparent to opaque.
uint32_t Translucent(int x, int y)
{
    return (Backdrop(x, y) & 0xFFFFFFu) | uint32_t((x * 5 + y * 3) % 256) << 24;
}

uint32_t Fnv(uint32_t hash, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        hash = (hash ^ ((value >> shift) & 0xFF)) * 16777619u;
    return hash;
}

void DrawText(Image* target, ImageFont& font, const Color& colour)
{
    Graphics g(target);
    g.SetFont(&font);
    g.SetColor(colour);
    // Odd and even pens, so the glyph rows start at every alignment.
    g.DrawString(u"Tiles left 144 \u00c9t\u00e9 & gr\u00e2ce", 3, 18);
    g.DrawString(u"Score 1,234,567 {Wq|j} @#%", 8, 44);
}

struct Case {
    const char* target;
    Color colour;
    uint32_t checksum;
};

class GlyphDrawing : public DisplayFixture {
protected:
    explicit GlyphDrawing(int bits = 32) : DisplayFixture(320, 240, Config(bits))
    {
        EXPECT_EQ(Init(), 0);
        mApp.mDDInterface = mDisplay.get();
        mFont = std::make_unique<ImageFont>(&mApp, std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans16");
    }
    static platform::DirectDrawConfig Config(int bits)
    {
        platform::DirectDrawConfig config;
        config.desktopBits = bits;
        return config;
    }

    // The checksum of the text drawn onto the target named.
    uint32_t Drawn(const std::string& target, const Color& colour)
    {
        uint32_t hash = 2166136261u;
        if (target == "surface") {
            auto image = std::make_unique<DDImage>(mDisplay.get());
            auto bits = MakeImage(kW, kH, &Backdrop);
            image->SetBits(bits->GetBits(), kW, kH);
            EXPECT_TRUE(image->GenerateSurface());
            DrawText(image.get(), *mFont, colour);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    hash = Fnv(hash, image->mSurface->PixelAt(x, y));
            return hash;
        }
        auto image = MakeImage(kW, kH, target == "memory" ? &Backdrop : &Translucent);
        DrawText(image.get(), *mFont, colour);
        const uint32_t* pixels = image->GetBits();
        for (int i = 0; i < kW * kH; ++i)
            hash = Fnv(hash, pixels[i]);
        return hash;
    }

    void Check(const Case* cases, size_t count)
    {
        ASSERT_TRUE(mFont->mFontData->mInitialized);
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            char text[120];
            std::snprintf(text, sizeof text, "%s in (%d, %d, %d, %d): 0x%08x", c.target, c.colour.mRed,
                          c.colour.mGreen, c.colour.mBlue, c.colour.mAlpha, Drawn(c.target, c.colour));
            EXPECT_EQ(Drawn(c.target, c.colour), c.checksum) << text;
        }
    }

    std::unique_ptr<ImageFont> mFont;
};

class GlyphDrawing16 : public GlyphDrawing {
protected:
    GlyphDrawing16() : GlyphDrawing(16) {}
};

const Color kWhite = Color::White, kGold(255, 230, 120), kGrey(128, 128, 128), kFaint(30, 200, 90, 100);

TEST_F(GlyphDrawing, KeepsThePixelsOfThePerPixelBlends)
{
    const Case cases[] = {
        {"surface", kWhite, 0xe392f8c9u},
        {"surface", kGold, 0xedcaa5dau},
        {"surface", kGrey, 0x1993fb12u},
        {"surface", kFaint, 0xc0dbc9ccu},
        {"memory", kWhite, 0xc8110e15u},
        {"memory", kGold, 0xa9869c54u},
        {"memory", kGrey, 0x1d38fdf8u},
        {"memory", kFaint, 0x2406dc00u},
        {"translucent", kWhite, 0x293b3d65u},
        {"translucent", kGold, 0xe99dce86u},
        {"translucent", kGrey, 0x7e0238abu},
        {"translucent", kFaint, 0x29d50530u},
    };
    Check(cases, std::size(cases));
}

TEST_F(GlyphDrawing16, KeepsThePixelsOfThePerPixelBlends)
{
    const Case cases[] = {
        {"surface", kWhite, 0x2cee5debu},
        {"surface", kGold, 0x5a869aecu},
        {"surface", kGrey, 0x1a9c6329u},
        {"surface", kFaint, 0xd37aa124u},
    };
    Check(cases, std::size(cases));
}

} // namespace
