// Glyphs of an installed outline font, rendered to 8-bit coverage. The font
// tool renders its strips through this, and the system-font stand-in measures
// and draws with it. One object may be used from several threads: each call
// takes the object's lock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

struct GlyphBitmap {
    int width = 0;   // coverage columns
    int height = 0;  // coverage rows
    // From the pen position to the left column of the coverage, in pixels.
    int bearingX = 0;
    // From the baseline up to the top row of the coverage, in pixels.
    int bearingY = 0;
    // Horizontal advance of the pen, in whole pixels.
    int advance = 0;
    // width * height values 0..255, top row first.
    std::vector<uint8_t> coverage;
};

class GlyphRaster {
public:
    GlyphRaster();
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // Opens the first face of a font file, closing any face opened before.
    bool Open(const std::string& fontFile);
    bool IsOpen() const;
    // The em size in pixels (a size of 12 is a 12-pixel em). False when no
    // face is open or the size is below 1.
    bool SetPixelSize(int pixels);

    // True when the face has its own glyph for the character.
    bool HasChar(char32_t c) const;
    // Renders the character, anti-aliased and hinted. A character the face
    // lacks renders the face's missing-glyph shape. False without a face and
    // size, or when FreeType fails.
    bool RenderChar(char32_t c, GlyphBitmap& out) const;
    // Synthetic styles for a family that lacks a style file: emboldening
    // widens every glyph (and its advance) by about a 24th of the em, at
    // least one pixel; slanting shears it to the right by about 12 degrees.
    // They apply to later renders and advances.
    void SetSynthesis(bool embolden, bool slant);
    // The pen advance of the character in whole pixels, as RenderChar gives
    // it, without rendering. False without a face and size.
    bool Advance(char32_t c, int& advance) const;

    // The horizontal kerning adjustment of the pair, in whole pixels
    // (usually negative); 0 when the face has no kerning data.
    int Kerning(char32_t left, char32_t right) const;
    bool HasKerning() const;

    // Line metrics at the current size, in whole pixels rounded outward:
    // ascender above the baseline, descender below it (positive), and the
    // distance between baselines.
    int Ascender() const;
    int Descender() const;
    int LineHeight() const;
    // The underline at the current size: from the baseline down to its top
    // row, and its thickness (at least 1), in whole pixels.
    int UnderlinePosition() const;
    int UnderlineThickness() const;

    std::string FamilyName() const;
    std::string StyleName() const;

private:
    struct Impl;
    mutable std::mutex mLock;
    std::unique_ptr<Impl> mImpl;
};

// The folders searched for installed fonts: Debian's fonts-dejavu-core home
// first, then the other usual ones.
const std::vector<std::string>& FontFolders();
// The first of the folders holding a regular file of that name, joined with
// it; "" when none does.
std::string FindFontFile(const std::string& fileName,
                         const std::vector<std::string>& folders = FontFolders());
// The installed DejaVu Sans (regular or bold), or "" when it is not found.
std::string FindDejaVuSans(bool bold = false);

} // namespace platform
