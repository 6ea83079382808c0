// The system's fonts and text output as the drawing code uses them: fonts
// made from a logical description, a measuring context that needs no window,
// and the context of a surface, which draws anti-aliased text straight into
// the surface's locked pixels.
//
// A face name is mapped by a fixed table to an installed DejaVu family
// (DejaVu Sans when the name is unknown or its family is not installed);
// bold and italic take the family's style files, or are synthesised from the
// regular face when a style file is missing. Glyphs come from FreeType
// through GlyphRaster.
//
// Threads: fonts are made and measured on the main and loading threads at
// once; every font serialises its own FreeType calls and caches. A context
// belongs to the thread that got it.
#pragma once

#include "platform/display/DirectDrawTypes.h"
#include "platform/fonts/GlyphRaster.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class DDSurface;

// The values the callers pass, with the system's meanings.
namespace gdi {
constexpr int32_t kWeightNormal = 400; // FW_NORMAL
constexpr int32_t kWeightBold = 700;   // FW_BOLD
constexpr uint8_t kAnsiCharset = 0;
constexpr uint8_t kDefaultCharset = 1;
constexpr uint8_t kOutTtPrecis = 4;
constexpr uint8_t kClipDefaultPrecis = 0;
constexpr uint8_t kAntialiasedQuality = 4;
constexpr int kTransparent = 1; // background mode
constexpr int kOpaque = 2;
constexpr int kLogPixelsY = 90; // device capability: vertical dots per inch
constexpr uint32_t kDtCalcRect = 0x400;
constexpr uint32_t kDtNoPrefix = 0x800;
// Clip region kinds answered by IntersectClipRect.
constexpr int kNullRegion = 1;
constexpr int kSimpleRegion = 2;
// The face name holds at most this many characters.
constexpr int kFaceNameLength = 31;
} // namespace gdi

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is
// 0 or the result does not fit.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The logical description of a font. A negative height is the em size in
// pixels, a positive one the cell height (ascent plus descent), 0 the
// default. Width, escapement, orientation, strike-out, the character set,
// the precisions, the quality and the pitch are kept but do not change the
// glyphs: text is always upright and anti-aliased.
struct LogFont {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0;
    int32_t orientation = 0;
    int32_t weight = gdi::kWeightNormal;
    uint8_t italic = 0;
    uint8_t underline = 0;
    uint8_t strikeOut = 0;
    uint8_t charSet = 0;
    uint8_t outPrecision = 0;
    uint8_t clipPrecision = 0;
    uint8_t quality = 0;
    uint8_t pitchAndFamily = 0;
    char faceName[gdi::kFaceNameLength + 1] = {};
};

struct TextMetrics {
    int32_t height = 0;  // ascent plus descent
    int32_t ascent = 0;  // above the baseline, rounded up
    int32_t descent = 0; // below the baseline, rounded up
};

// What a face name resolved to.
struct FaceChoice {
    std::string family; // the installed family ("DejaVu Sans"), "" when none is
    std::string file;   // the font file, "" when no family is installed
    bool mapped = false;     // the name is in the table and its family is installed
    bool emboldened = false; // bold asked for, no bold file: synthesised
    bool slanted = false;    // italic asked for, no italic file: synthesised
};

// Maps a face name (ASCII case ignored) to an installed family and the file
// of the style wanted, looking in the given folders.
FaceChoice ChooseFace(const std::string& face, bool bold, bool italic,
                      const std::vector<std::string>& folders = FontFolders());

// A font object. Making one never fails: a face that is not installed falls
// back to the default family; with no family installed at all the font
// measures and draws nothing.
class TextFont {
public:
    explicit TextFont(const LogFont& logFont, const std::vector<std::string>& folders = FontFolders());
    ~TextFont();
    TextFont(const TextFont&) = delete;
    TextFont& operator=(const TextFont&) = delete;

    // The description the font was made from (the face name cut to 31
    // characters), so that a copy can be made from it.
    const LogFont& GetLogFont() const;
    const FaceChoice& Face() const;
    // The em size in pixels the glyphs are rendered at (clamped to 1..1024).
    int PixelSize() const;

private:
    friend class TextDC;
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

// Makes a font from the arguments in the system's order; the face name is cut
// to 31 characters.
std::unique_ptr<TextFont> CreateTextFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation,
                                         int32_t weight, bool italic, bool underline, bool strikeOut,
                                         uint8_t charSet, uint8_t outPrecision, uint8_t clipPrecision,
                                         uint8_t quality, uint8_t pitchAndFamily, const std::string& face);

// A device context: the measuring context of the main window, or the context
// of a locked surface. Releasing it (destroying it) gives the surface back.
class TextDC {
public:
    ~TextDC();
    TextDC(const TextDC&) = delete;
    TextDC& operator=(const TextDC&) = delete;

    // Selects the font (not owned; it must outlive its selection) and gives
    // the one selected before (null: none).
    TextFont* SelectFont(TextFont* font);
    // Metrics of the selected font; false without one.
    bool GetTextMetrics(TextMetrics& metrics) const;
    // kLogPixelsY: a fixed logical 96. Any other index: 0.
    int GetDeviceCaps(int index) const;
    // With kDtCalcRect: sets the rectangle's right edge to its left edge plus
    // the width of the widest line and its bottom to its top plus the lines'
    // height, and gives that height. The width of a line is the sum of the
    // advances of its 16-bit units, without kerning; CR, LF and CR LF end a
    // line; an ampersand is a character like any other. Draws nothing.
    int DrawTextEx(const char16_t* text, int length, DDRect& rect, uint32_t format) const;
    // Kept; text is always drawn without a background.
    int SetBkMode(int mode);
    // Narrows the clip rectangle (right and bottom exclusive); gives the
    // region kind left.
    int IntersectClipRect(int left, int top, int right, int bottom);
    // The colour as 0x00BBGGRR; gives the previous one.
    uint32_t SetTextColor(uint32_t colorRef);
    // Draws the units with the top of the cell at y, blending each glyph's
    // coverage of the text colour into 16-bit (through the surface's channel
    // masks) or 32-bit pixels inside the clip. A unit the face lacks draws
    // the face's missing-glyph shape. False on the measuring context, on
    // other depths or without a font.
    bool TextOut(int x, int y, const char16_t* text, int length);

private:
    friend std::unique_ptr<TextDC> GetWindowDC();
    friend int32_t GetSurfaceDC(DDSurface* surface, std::unique_ptr<TextDC>& dc);
    TextDC() = default;

    TextFont* mFont = nullptr;
    DDSurface* mSurface = nullptr; // held and locked while the context lives
    DDSurfaceDesc mDesc;
    DDRect mClip;
    uint32_t mColor = 0;
    int mBkMode = gdi::kOpaque;
};

// The main window's context, for measuring; it needs no window.
std::unique_ptr<TextDC> GetWindowDC();
// The surface's context: locks the surface until the context goes. Fails
// with the lock's answer (DDERR_SURFACEBUSY while someone else holds the
// lock).
int32_t GetSurfaceDC(DDSurface* surface, std::unique_ptr<TextDC>& dc);

} // namespace platform
