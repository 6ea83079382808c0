/*
 * Turns font characters into trimmed coverage masks and paints them on a canvas. Draw calls Fit,
 * which calls Render at trial sizes, and Render takes an opened font from Raster's cache. An
 * optional halo comes from Grow and goes down before the ink. Word measures each character with
 * Fit and then lets Draw place it, so both must use the same box. A character with no visible ink
 * yields a mask of width 0.
 */
#include "tools/datagen/Glyphs.h"

#include "platform/fonts/GlyphRaster.h"

#include <cmath>
#include <stdexcept>

namespace datagen {

Glyphs::Glyphs(std::string fontDir) : mFontDir(std::move(fontDir)) {}

// Defined here because destroying the map's unique_ptrs needs the complete GlyphRaster, which the
// header only forward-declares.
Glyphs::~Glyphs() = default;

platform::GlyphRaster& Glyphs::Raster(const std::string& fontFile)
{
    auto it = mRasters.find(fontFile);
    if (it != mRasters.end())
        return *it->second;
    auto raster = std::make_unique<platform::GlyphRaster>();
    std::string path = mFontDir;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += fontFile;
    if (!raster->Open(path))
        throw std::runtime_error("cannot open the font " + path);
    // Stored only after Open succeeds, so a font that fails leaves no entry and is tried again on
    // the next call.
    return *mRasters.emplace(fontFile, std::move(raster)).first->second;
}

Glyphs::Mask Glyphs::Render(const std::string& fontFile, char32_t c, int pixels)
{
    platform::GlyphRaster& raster = Raster(fontFile);
    platform::GlyphBitmap bitmap;
    // The raster is shared by all sizes of a font, so the pixel size has to be set before each
    // character.
    if (!raster.HasChar(c) || !raster.SetPixelSize(pixels) || !raster.RenderChar(c, bitmap))
        throw std::runtime_error("cannot render character " + std::to_string(static_cast<uint32_t>(c)) + " of " +
                                 fontFile);
    // Trim to the inked pixels, so that centring goes by what is seen.
    int x0 = bitmap.width, y0 = bitmap.height, x1 = -1, y1 = -1;
    for (int y = 0; y < bitmap.height; ++y)
        for (int x = 0; x < bitmap.width; ++x)
            if (bitmap.coverage[static_cast<size_t>(y) * bitmap.width + x] > 8) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    Mask mask;
    // x1 is still -1 when no pixel exceeded 8, as with a blank; the empty mask tells callers there
    // is nothing to draw.
    if (x1 < 0)
        return mask;
    mask.width = x1 - x0 + 1;
    mask.height = y1 - y0 + 1;
    mask.coverage.resize(static_cast<size_t>(mask.width) * mask.height);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            mask.coverage[static_cast<size_t>(y) * mask.width + x] =
                bitmap.coverage[static_cast<size_t>(y + y0) * bitmap.width + x + x0];
    return mask;
}

Glyphs::Mask Glyphs::Fit(const std::string& fontFile, char32_t c, float boxWidth, float boxHeight)
{
    // Measure at a large size, scale, then step down until the hinted ink fits.
    const int probe = 100;
    Mask mask = Render(fontFile, c, probe);
    if (mask.width == 0)
        return mask;
    const float scale = std::min(boxWidth / mask.width, boxHeight / mask.height);
    // Starts one pixel above the estimate, since the loop can only shrink. Probe ink of 60x75 in a
    // 30x30 box gives a scale of min(0.5, 0.4) = 0.4 and a first try at 41.
    int pixels = std::max(1, static_cast<int>(std::floor(probe * scale)) + 1);
    for (;;) {
        mask = Render(fontFile, c, pixels);
        // Half a pixel of overshoot is accepted, and size 1 is returned even if it does not fit,
        // which ends the loop.
        if ((mask.width <= boxWidth + 0.5f && mask.height <= boxHeight + 0.5f) || pixels == 1)
            return mask;
        --pixels;
    }
}

Glyphs::Mask Grow(const Glyphs::Mask& mask, float radius)
{
    const int r = static_cast<int>(std::ceil(radius));
    Glyphs::Mask out;
    out.width = mask.width + 2 * r;
    out.height = mask.height + 2 * r;
    out.coverage.assign(static_cast<size_t>(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            float best = 0;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    const int sx = x - r + dx, sy = y - r + dy;
                    if (sx < 0 || sy < 0 || sx >= mask.width || sy >= mask.height)
                        continue;
                    // Soft disc edge: full inside the radius, fading over one pixel.
                    const float fall = std::clamp(radius + 0.5f - std::hypot(static_cast<float>(dx), static_cast<float>(dy)), 0.0f, 1.0f);
                    // Takes the strongest contribution, not the sum, so the result stays within 0
                    // to 255. With radius 2, a full pixel at distance 2 gives half coverage.
                    best = std::max(best, fall * mask.coverage[static_cast<size_t>(sy) * mask.width + sx]);
                }
            out.coverage[static_cast<size_t>(y) * out.width + x] = static_cast<uint8_t>(std::lround(best));
        }
    return out;
}

void Glyphs::Draw(Canvas& canvas, const std::string& fontFile, char32_t c, float cx, float cy, float boxWidth,
                  float boxHeight, const Paint& paint, float halo, const Rgba& haloColour)
{
    const Mask mask = Fit(fontFile, c, boxWidth, boxHeight);
    if (mask.width == 0)
        return;
    const int x = static_cast<int>(std::lround(cx - mask.width / 2.0f));
    const int y = static_cast<int>(std::lround(cy - mask.height / 2.0f));
    if (halo > 0) {
        const Mask grown = Grow(mask, halo);
        // Recovers the whole-pixel margin Grow added on each side, so the halo stays centred on
        // the ink.
        const int r = (grown.width - mask.width) / 2;
        canvas.FillMask(grown.coverage, grown.width, grown.height, x - r, y - r, Solid(haloColour));
    }
    canvas.FillMask(mask.coverage, mask.width, mask.height, x, y, paint);
}

float Word(Canvas& c, Glyphs& glyphs, const std::string& fontFile, const std::u32string& text, float cx, float cy,
           float height, float gap, const Paint& paint, float halo, const Rgba& haloColour)
{
    std::vector<int> widths;
    float total = 0;
    for (char32_t ch : text) {
        // Same box as the Draw call below, so the measured width is the drawn one.
        const int width = ch == U' ' ? static_cast<int>(height * 0.45f) : glyphs.Fit(fontFile, ch, height * 2, height).width;
        widths.push_back(width);
        total += static_cast<float>(width);
    }
    if (!text.empty())
        total += gap * static_cast<float>(text.size() - 1);
    // Widths 20, 10 and 20 with a gap of 4 total 58, so the first character starts 29 left of cx.
    float x = cx - total / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const float w = static_cast<float>(widths[i]);
        if (text[i] != U' ')
            glyphs.Draw(c, fontFile, text[i], x + w / 2, cy, height * 2, height, paint, halo, haloColour);
        x += w + gap;
    }
    return total;
}

} // namespace datagen
