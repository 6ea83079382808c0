// Characters of the DejaVu outline fonts drawn into the generated pictures:
// the numerals and symbols on the tile faces are these glyphs, fitted to a
// box and painted like any other shape.
#pragma once

#include "tools/datagen/Canvas.h"

#include <map>
#include <memory>
#include <string>

namespace platform {
class GlyphRaster;
}

namespace datagen {

class Glyphs {
public:
    // The folder holding the DejaVu font files.
    explicit Glyphs(std::string fontDir);
    ~Glyphs();
    Glyphs(const Glyphs&) = delete;
    Glyphs& operator=(const Glyphs&) = delete;

    struct Mask {
        int width = 0;
        int height = 0;
        std::vector<uint8_t> coverage;
    };

    // The ink of one character of a font file ("DejaVuSans-Bold.ttf"),
    // rendered as large as fits the box, trimmed to its inked pixels. Throws
    // when the font cannot be opened or the character not rendered.
    Mask Fit(const std::string& fontFile, char32_t c, float boxWidth, float boxHeight);

    // Draws that ink centred on (cx, cy); with a halo, first a band of
    // `halo` pixels around it in the halo colour, so a symbol stays clear on
    // any ground.
    void Draw(Canvas& canvas, const std::string& fontFile, char32_t c, float cx, float cy, float boxWidth,
              float boxHeight, const Paint& paint, float halo = 0, const Rgba& haloColour = Rgba{});

private:
    platform::GlyphRaster& Raster(const std::string& fontFile);
    Mask Render(const std::string& fontFile, char32_t c, int pixels);

    std::string mFontDir;
    std::map<std::string, std::unique_ptr<platform::GlyphRaster>> mRasters;
};

// A word centred on (cx, cy) in the font file: each character (capitals,
// digits and signs) fitted to `height`, spaced by its ink and `gap`; a
// space is 0.45 of the height wide. With a halo, each character gets one
// (keep the gap above twice the halo, or a halo covers the character
// before it). Returns the word's width.
float Word(Canvas& c, Glyphs& glyphs, const std::string& fontFile, const std::u32string& text, float cx, float cy,
           float height, float gap, const Paint& paint, float halo = 0, const Rgba& haloColour = Rgba{});

// The mask grown by `radius` pixels in every direction (a disc), with the
// canvas offset of its top-left corner moved by -ceil(radius).
Glyphs::Mask Grow(const Glyphs::Mask& mask, float radius);

} // namespace datagen
