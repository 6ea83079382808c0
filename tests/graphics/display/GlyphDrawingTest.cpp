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

// Apart from the helpers of the other test files built beside this one.
namespace glyphdrawingtest {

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

// --- Text in one go against glyph by glyph ------------------------------------

// A text is handed to its target in batches of glyphs, and a 32-bit surface
// blends a batch of alpha-mask glyphs under one lock with the solid-colour
// kernel. The same glyphs drawn one at a time from the font's picture in its
// plain 32-bit form (no palette, no mask: the blit any picture takes) give
// the same pixels, for every font, colour, clip and target the game draws
// text with.

constexpr int kTextW = 220, kTextH = 200;

struct TextFont {
    const char* name;
    int pointSize; // 0: the font's own
};

struct TextClip {
    const char* name;
    int translateX, translateY;
    Rect clip; // in the translated coordinates; empty: none
};

const char16_t* const kLines[] = {u"Tiles left 144 \u00c9t\u00e9 & gr\u00e2ce", u"Score 1,234,567 {Wq|j} @#%"};
const char16_t kEdgeLine[] = u"Wq|j,m";

// Where the lines go: two across the picture, and a column of short lines
// each a pixel further right, their ends from inside the picture to past
// its right edge.
template <typename DrawLine>
void LayOut(ImageFont& font, DrawLine&& drawLine)
{
    drawLine(kLines[0], 3, 18);
    drawLine(kLines[1], -6, 40);
    const int width = font.StringWidthW(kEdgeLine);
    for (int i = 0; i < 12; ++i)
        drawLine(kEdgeLine, kTextW - width - 6 + i, 60 + 11 * i);
}

void Prepare(Graphics& g, const TextClip& clip, const Color& colour)
{
    g.Translate(clip.translateX, clip.translateY);
    if (clip.clip.mWidth > 0)
        g.ClipRect(clip.clip.mX, clip.clip.mY, clip.clip.mWidth, clip.clip.mHeight);
    g.SetColor(colour);
}

class TextInOneGo : public GlyphDrawing {
protected:
    explicit TextInOneGo(int bits = 32) : GlyphDrawing(bits) {}

    std::unique_ptr<ImageFont> FontOf(const TextFont& f)
    {
        auto font = std::make_unique<ImageFont>(&mApp, std::string(KORVO_DATA_DIR) + "/fonts/" + f.name);
        if (f.pointSize != 0)
            font->SetPointSize(f.pointSize);
        font->Prepare();
        return font;
    }

    // A fresh target of the kind named with the backdrop drawn on it.
    std::unique_ptr<MemoryImage> Target(const std::string& kind)
    {
        auto backdrop = MakeImage(kTextW, kTextH, kind == "translucent" ? &Translucent : &Backdrop);
        if (kind == "memory" || kind == "translucent")
            return backdrop;
        auto image = std::make_unique<DDImage>(mDisplay.get());
        image->SetBits(backdrop->GetBits(), kTextW, kTextH);
        EXPECT_TRUE(image->GenerateSurface());
        return image;
    }

    // The pixels of the target (the screen's part of the picture's size).
    std::vector<uint32_t> Pixels(Image* target)
    {
        std::vector<uint32_t> pixels;
        if (DDImage* surface = dynamic_cast<DDImage*>(target); surface != nullptr && surface->mSurface != nullptr) {
            for (int y = 0; y < kTextH; ++y)
                for (int x = 0; x < kTextW; ++x)
                    pixels.push_back(surface->mSurface->PixelAt(x, y));
            return pixels;
        }
        const uint32_t* bits = static_cast<MemoryImage*>(target)->GetBits();
        pixels.assign(bits, bits + kTextW * kTextH);
        return pixels;
    }

    // The picture of the text drawn on the target, as the font draws it or
    // glyph by glyph.
    std::vector<uint32_t> Drawn(const std::string& kind, ImageFont& font, const Color& colour, const TextClip& clip,
                                bool glyphByGlyph)
    {
        std::unique_ptr<MemoryImage> owned;
        Image* target = nullptr;
        if (kind == "screen") {
            target = mDisplay->GetScreenImage();
            auto backdrop = MakeImage(kTextW, kTextH, &Backdrop);
            Graphics(target).DrawImage(backdrop.get(), 0, 0);
        } else {
            owned = Target(kind);
            target = owned.get();
        }
        Graphics g(target);
        Prepare(g, clip, colour);
        if (!glyphByGlyph) {
            g.SetFont(&font);
            LayOut(font, [&](const char16_t* text, int x, int y) { g.DrawString(text, x, y); });
            return Pixels(target);
        }

        // The font's one layer: its picture as plain pixels, and where each
        // of its glyphs goes (measured without drawing anything).
        const ActiveFontLayer& layer = font.mActiveLayerList.at(0);
        EXPECT_EQ(font.mActiveLayerList.size(), 1u);
        MemoryImage copy(*static_cast<MemoryImage*>(layer.mScaledImage));
        MemoryImage plain(&mApp);
        plain.SetBits(copy.GetBits(), copy.mWidth, copy.mHeight);
        g.SetColorizeImages(true); // as the font draws its glyphs
        MemoryImage nowhere(&mApp);
        nowhere.Create(1, 1);
        Graphics measure(&nowhere);
        LayOut(font, [&](const char16_t* text, int x, int y) {
            std::vector<Rect> placed;
            font.DrawStringExW(&measure, x, y, text, colour, Rect(), &placed, nullptr);
            size_t k = 0;
            for (const char16_t* c = text; *c != 0; ++c) {
                const char16_t code = *c < 256 ? font.mFontData->mCharMap[*c] : *c;
                if (layer.mBaseFontLayer->mCharData.Find(code) == nullptr)
                    continue;
                ASSERT_LT(k, placed.size());
                g.DrawImage(&plain, placed[k].mX, placed[k].mY, *layer.mScaledCharImageRects.Find(code));
                ++k;
            }
            EXPECT_EQ(k, placed.size());
        });
        return Pixels(target);
    }

    void CheckEveryCase(const std::vector<std::string>& kinds)
    {
        const TextFont fonts[] = {{"DejaVuSans12", 0},     {"DejaVuSans16", 0},     {"DejaVuSansBold12", 0},
                                  {"DejaVuSansBold16", 0}, {"DejaVuSans16", 22},    {"DejaVuSansBold12", 9}};
        const Color colours[] = {kWhite,
                                 kGold,
                                 kGrey,
                                 kFaint,
                                 Color(255, 255, 255, 128),
                                 Color(0, 0, 0),
                                 Color(255, 0, 40, 1),
                                 Color(90, 160, 255, 254)};
        const TextClip clips[] = {{"none", 0, 0, Rect()},
                                  {"through the glyphs", 0, 0, Rect(13, 9, 150, 131)},
                                  {"moved and clipped", 7, -3, Rect(-20, 30, 200, 400)}};
        for (const TextFont& f : fonts) {
            std::unique_ptr<ImageFont> font = FontOf(f);
            ASSERT_TRUE(font->mFontData->mInitialized) << f.name;
            for (const Color& colour : colours) {
                for (const TextClip& clip : clips) {
                    for (const std::string& kind : kinds) {
                        const std::vector<uint32_t> inOneGo = Drawn(kind, *font, colour, clip, false);
                        const std::vector<uint32_t> byGlyph = Drawn(kind, *font, colour, clip, true);
                        ASSERT_EQ(inOneGo.size(), byGlyph.size());
                        size_t differ = 0, first = 0;
                        for (size_t i = 0; i < inOneGo.size(); ++i)
                            if (inOneGo[i] != byGlyph[i] && differ++ == 0)
                                first = i;
                        EXPECT_EQ(differ, 0u)
                            << f.name << " at " << (f.pointSize != 0 ? f.pointSize : font->GetDefaultPointSize())
                            << " points in (" << colour.mRed << ", " << colour.mGreen << ", " << colour.mBlue << ", "
                            << colour.mAlpha << "), clip " << clip.name << ", on " << kind << ": first at "
                            << first % kTextW << "," << first / kTextW << std::hex << " 0x" << inOneGo[first]
                            << " for 0x" << byGlyph[first];
                    }
                }
            }
        }
    }
};

class TextInOneGo16 : public TextInOneGo {
protected:
    TextInOneGo16() : TextInOneGo(16) {}
};

TEST_F(TextInOneGo, GivesThePixelsOfTheGlyphsDrawnOneByOne)
{
    CheckEveryCase({"surface", "screen", "memory", "translucent"});
}

TEST_F(TextInOneGo16, GivesThePixelsOfTheGlyphsDrawnOneByOne)
{
    CheckEveryCase({"surface", "screen"});
}

} // namespace

} // namespace glyphdrawingtest
