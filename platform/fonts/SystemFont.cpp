/*
 * Stands in for GDI text: a font description is mapped to an installed DejaVu file, whose glyphs
 * are measured or blended into a surface's pixels. TextFont chooses the file, works out the em
 * size and caches advances and rendered glyphs; TextDC holds the selected font, the colour and the
 * clip. A context from GetSurfaceDC keeps its surface locked until it is destroyed, while one from
 * GetWindowDC has no surface and can only measure. The context holds a plain pointer to its font,
 * so the font must outlive its selection.
 */
#include "platform/fonts/SystemFont.h"

#include "platform/files/AsciiCase.h"
#include "platform/display/DDSurface.h"
#include "platform/display/DXResults.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace platform {

// Computes a * b / c with a 64-bit product, rounded to nearest: 5 * 1 / 2 gives 3 and -5 * 1 / 2
// gives -3. A zero divisor or a result outside 32 bits gives -1, which a caller cannot tell from a
// true -1.
int32_t MulDiv(int32_t a, int32_t b, int32_t c)
{
    if (c == 0)
        return -1;
    const int64_t product = int64_t(a) * int64_t(b);
    int64_t quotient = product / c;
    const int64_t remainder = product % c;
    // Half away from zero: the remainder carries the sign of the product.
    if (2 * (remainder < 0 ? -remainder : remainder) >= (c < 0 ? -int64_t(c) : int64_t(c)))
        quotient += ((product < 0) != (c < 0)) ? -1 : 1;
    if (quotient < INT32_MIN || quotient > INT32_MAX)
        return -1;
    return int32_t(quotient);
}

namespace {

// The file names are bare; FindFontFile joins them with each folder in turn.
struct Family {
    const char* name;
    const char* regular;
    const char* bold;
    const char* italic;
    const char* boldItalic;
};

constexpr Family kSans{"DejaVu Sans", "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                       "DejaVuSans-BoldOblique.ttf"};
constexpr Family kMono{"DejaVu Sans Mono", "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                       "DejaVuSansMono-Oblique.ttf", "DejaVuSansMono-BoldOblique.ttf"};
constexpr Family kSerif{"DejaVu Serif", "DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf",
                        "DejaVuSerif-BoldItalic.ttf"};

// The faces the framework and the usual Windows text faces name, by the
// installed family closest in shape.
struct FaceEntry {
    const char* face;
    const Family* family;
};

// Names are compared whole, ignoring ASCII case. The DejaVu families are listed too, so that
// asking for one by its own name finds it.
constexpr FaceEntry kFaces[] = {
    {"Arial", &kSans},
    {"Arial Unicode MS", &kSans},
    {"Tahoma", &kSans},
    {"Verdana", &kSans},
    {"SansSerif", &kSans},
    {"Sans Serif", &kSans},
    {"MS Sans Serif", &kSans},
    {"Microsoft Sans Serif", &kSans},
    {"MS Shell Dlg", &kSans},
    {"MS Shell Dlg 2", &kSans},
    {"Segoe UI", &kSans},
    {"Helvetica", &kSans},
    {"DejaVu Sans", &kSans},
    {"Courier New", &kMono},
    {"Courier", &kMono},
    {"Lucida Console", &kMono},
    {"Consolas", &kMono},
    {"Monospaced", &kMono},
    {"DejaVu Sans Mono", &kMono},
    {"Times New Roman", &kSerif},
    {"Times", &kSerif},
    {"Georgia", &kSerif},
    {"Serif", &kSerif},
    {"DejaVu Serif", &kSerif},
};

// The best installed file of the family for the style, and what has to be
// synthesised; false when the family has none of its files.
bool ChooseStyle(const Family& family, bool bold, bool italic, const std::vector<std::string>& folders,
                 FaceChoice& choice)
{
    // A file to try, and the styles that must be synthesised if that file is used.
    struct Candidate {
        const char* file;
        bool embolden;
        bool slant;
    };
    // Four is the longest list: bold italic adds three entries before the regular file.
    Candidate candidates[4];
    int count = 0;
    if (bold && italic) {
        candidates[count++] = {family.boldItalic, false, false};
        // A real bold file that is sheared comes before a real italic one that is emboldened.
        candidates[count++] = {family.bold, false, true};
        candidates[count++] = {family.italic, true, false};
    } else if (bold) {
        candidates[count++] = {family.bold, false, false};
    } else if (italic) {
        candidates[count++] = {family.italic, false, false};
    }
    // The regular file is the last resort and gets each requested style synthesised. For a plain
    // request it is the only candidate and both flags are false.
    candidates[count++] = {family.regular, bold, italic};
    for (int i = 0; i < count; ++i) {
        // Searches every folder for one candidate before trying the next, so a real style file in
        // a later folder beats a synthesised style from an earlier one.
        std::string path = FindFontFile(candidates[i].file, folders);
        if (!path.empty()) {
            choice.family = family.name;
            choice.file = std::move(path);
            choice.emboldened = candidates[i].embolden;
            choice.slanted = candidates[i].slant;
            return true;
        }
    }
    return false;
}

// Glyphs kept per font are bounded: past this many coverage bytes the cache
// starts again.
constexpr std::size_t kGlyphCacheBytes = 4u << 20;
// The largest em size rendered, in pixels.
constexpr int kMaxEm = 1024;
// GDI's default height (12 points at 96 dots per inch) for a height of 0.
constexpr int kDefaultEm = 16;

} // namespace

// Tries the family listed for the name, then the sans family. The choice is marked as mapped only
// when the listed family has a file; when no sans file is found either, no file is filled in.
FaceChoice ChooseFace(const std::string& face, bool bold, bool italic, const std::vector<std::string>& folders)
{
    FaceChoice choice;
    for (const FaceEntry& entry : kFaces) {
        if (EqualIgnoringAsciiCase(face, entry.face)) {
            if (ChooseStyle(*entry.family, bold, italic, folders, choice)) {
                choice.mapped = true;
                return choice;
            }
            // The name is known but none of its family's files is installed, so the search ends
            // here and the default family is tried.
            break;
        }
    }
    // As the system's font mapper does, an unknown or missing face becomes
    // the default family.
    ChooseStyle(kSans, bold, italic, folders, choice);
    return choice;
}

// The constructor fills the metrics and the face; after it, the methods here change only the
// caches, so the lock covers just those. The raster is called with this lock held and takes its
// own inside it.
struct TextFont::Impl {
    LogFont logFont;
    FaceChoice face;
    GlyphRaster raster;
    int em = 0;
    TextMetrics metrics;
    int underlinePosition = 1;
    int underlineThickness = 1;

    std::mutex lock; // the caches
    std::unordered_map<char16_t, int> advances;
    std::unordered_map<char16_t, std::shared_ptr<const GlyphBitmap>> glyphs;
    std::size_t glyphBytes = 0;

    // A failed lookup is remembered as 0. Each UTF-16 unit is looked up by itself, so surrogate
    // halves are not joined, and the map can hold at most 65536 entries.
    int AdvanceOf(char16_t unit)
    {
        std::lock_guard<std::mutex> guard(lock);
        auto it = advances.find(unit);
        if (it != advances.end())
            return it->second;
        int advance = 0;
        raster.Advance(unit, advance);
        advances.emplace(unit, advance);
        return advance;
    }

    // The rendered glyph; an empty one when it cannot be rendered. Shared,
    // so that it outlives a cache that starts again meanwhile.
    std::shared_ptr<const GlyphBitmap> GlyphOf(char16_t unit)
    {
        // Held while rendering, so two threads asking for the same new glyph render it once.
        std::lock_guard<std::mutex> guard(lock);
        auto it = glyphs.find(unit);
        if (it != glyphs.end())
            return it->second;
        auto glyph = std::make_shared<GlyphBitmap>();
        if (!raster.RenderChar(unit, *glyph))
            *glyph = GlyphBitmap();
        // The whole cache is dropped, not single glyphs: with 4190000 bytes held, a glyph of 10000
        // would pass 4194304, so the count restarts at 10000. Glyphs without pixels add nothing to
        // it.
        if (glyphBytes + glyph->coverage.size() > kGlyphCacheBytes) {
            glyphs.clear();
            glyphBytes = 0;
        }
        glyphBytes += glyph->coverage.size();
        glyphs.emplace(unit, glyph);
        return glyph;
    }
};

// Does not throw on a missing or unreadable font file: the em size then stays 0, and units measure
// 0 wide and draw nothing.
TextFont::TextFont(const LogFont& logFont, const std::vector<std::string>& folders) : mImpl(std::make_unique<Impl>())
{
    Impl& f = *mImpl;
    f.logFont = logFont;
    // Ends the name even if the caller filled the whole array, so the stored copy can be read as a
    // string.
    f.logFont.faceName[gdi::kFaceNameLength] = '\0';
    const std::string face(f.logFont.faceName, strnlen(f.logFont.faceName, sizeof(f.logFont.faceName)));
    // Files come in regular and bold only, so weights from 600 up count as bold and lighter ones
    // as regular.
    f.face = ChooseFace(face, logFont.weight >= 600, logFont.italic != 0, folders);
    if (f.face.file.empty() || !f.raster.Open(f.face.file))
        return;
    f.raster.SetSynthesis(f.face.emboldened, f.face.slanted);

    // A height of 0 keeps this default, and a negative height is the em itself: -12 gives 12. The
    // 64-bit type lets even INT32_MIN be negated without overflow.
    int64_t em = kDefaultEm;
    if (logFont.height < 0) {
        em = -int64_t(logFont.height);
    } else if (logFont.height > 0) {
        // A cell height: the em whose ascent plus descent is that tall.
        const int64_t probe = std::min<int64_t>(logFont.height, kMaxEm);
        // Sets the size for measuring only; the final size is set further down.
        if (f.raster.SetPixelSize(int(probe))) {
            const int64_t cell = f.raster.Ascender() + f.raster.Descender();
            // Scales the probe by wanted over measured cell, rounded: for a height of 20, if an em
            // of 20 measures 24 tall, the result is (400 + 12) / 24 = 17. A cell of 0 would divide
            // by zero, so the probe itself is used then.
            em = cell > 0 ? (int64_t(logFont.height) * probe + cell / 2) / cell : probe;
        }
    }
    f.em = int(std::clamp<int64_t>(em, 1, kMaxEm));
    if (!f.raster.SetPixelSize(f.em))
        return;
    // Read after the final size is set, since the probe may have measured at another one.
    f.metrics.ascent = f.raster.Ascender();
    f.metrics.descent = f.raster.Descender();
    f.metrics.height = f.metrics.ascent + f.metrics.descent;
    f.underlinePosition = f.raster.UnderlinePosition();
    f.underlineThickness = f.raster.UnderlineThickness();
}

TextFont::~TextFont() = default;

const LogFont& TextFont::GetLogFont() const
{
    return mImpl->logFont;
}

const FaceChoice& TextFont::Face() const
{
    return mImpl->face;
}

int TextFont::PixelSize() const
{
    return mImpl->em;
}

// Returns an object even when no font file was found; the caller can tell by an empty file in
// Face().
std::unique_ptr<TextFont> CreateTextFont(int32_t height, int32_t width, int32_t escapement, int32_t orientation,
                                         int32_t weight, bool italic, bool underline, bool strikeOut,
                                         uint8_t charSet, uint8_t outPrecision, uint8_t clipPrecision,
                                         uint8_t quality, uint8_t pitchAndFamily, const std::string& face)
{
    LogFont logFont;
    logFont.height = height;
    logFont.width = width;
    logFont.escapement = escapement;
    logFont.orientation = orientation;
    logFont.weight = weight;
    logFont.italic = italic ? 1 : 0;
    logFont.underline = underline ? 1 : 0;
    logFont.strikeOut = strikeOut ? 1 : 0;
    logFont.charSet = charSet;
    logFont.outPrecision = outPrecision;
    logFont.clipPrecision = clipPrecision;
    logFont.quality = quality;
    logFont.pitchAndFamily = pitchAndFamily;
    // Longer names are cut to kFaceNameLength bytes, leaving room for the terminator.
    const std::size_t length = std::min<std::size_t>(face.size(), gdi::kFaceNameLength);
    std::memcpy(logFont.faceName, face.data(), length);
    logFont.faceName[length] = '\0';
    return std::make_unique<TextFont>(logFont);
}

std::unique_ptr<TextDC> GetWindowDC()
{
    return std::unique_ptr<TextDC>(new TextDC());
}

int32_t GetSurfaceDC(DDSurface* surface, std::unique_ptr<TextDC>& dc)
{
    // Destroys the context passed in first, which unlocks its surface, so asking again for the
    // same surface does not meet the caller's own lock.
    dc.reset();
    if (surface == nullptr)
        return DDERR_INVALIDPARAMS;
    std::unique_ptr<TextDC> made(new TextDC());
    const int32_t result = surface->Lock(&made->mDesc, ddlock::kWait);
    if (result != DD_OK)
        return result;
    surface->AddRef();
    // Set only after the lock succeeded: the destructor unlocks and releases whenever this is not
    // null, so a failed attempt must leave it unset.
    made->mSurface = surface;
    // Starts as the whole surface, right and bottom exclusive. TextOut relies on the clip to stay
    // inside the locked memory.
    made->mClip = DDRect{0, 0, int32_t(made->mDesc.width), int32_t(made->mDesc.height)};
    dc = std::move(made);
    return DD_OK;
}

TextDC::~TextDC()
{
    if (mSurface != nullptr) {
        // Unlocks first, because the release may drop the last reference to the surface.
        mSurface->Unlock();
        mSurface->Release();
    }
}

// Returns the font selected before, so a caller can put it back. Null deselects; ownership stays
// with the caller.
TextFont* TextDC::SelectFont(TextFont* font)
{
    TextFont* previous = mFont;
    mFont = font;
    return previous;
}

bool TextDC::GetTextMetrics(TextMetrics& metrics) const
{
    if (mFont == nullptr)
        return false;
    metrics = mFont->mImpl->metrics;
    return true;
}

int TextDC::GetDeviceCaps(int index) const
{
    // At 96 dots per inch, a 12-point font is MulDiv(12, 96, 72) = 16 pixels.
    return index == gdi::kLogPixelsY ? 96 : 0;
}

// Only measures: without the kDtCalcRect flag it returns 0 and leaves the rectangle alone. With
// it, right and bottom are set from the rectangle's own left and top, and the text height is
// returned.
int TextDC::DrawTextEx(const char16_t* text, int length, DDRect& rect, uint32_t format) const
{
    if ((format & gdi::kDtCalcRect) == 0)
        return 0;
    if (mFont == nullptr || text == nullptr || length <= 0) {
        rect.right = rect.left;
        rect.bottom = rect.top;
        return 0;
    }
    TextFont::Impl& font = *mFont->mImpl;
    int64_t widest = 0;
    int64_t line = 0;
    int64_t lines = 1;
    for (int i = 0; i < length; ++i) {
        const char16_t unit = text[i];
        if (unit == u'\r' || unit == u'\n') {
            // Skips the second half of a CR LF pair, so that the pair counts as one break.
            if (unit == u'\r' && i + 1 < length && text[i + 1] == u'\n')
                ++i;
            widest = std::max(widest, line);
            line = 0;
            // A break at the very end opens no further line: "ab\r\n" measures one line, "a\n\nb"
            // three.
            if (i + 1 < length)
                ++lines;
            continue;
        }
        // Adds plain advances without kerning, as TextOut moves its pen, so text is measured as it
        // is drawn.
        line += font.AdvanceOf(unit);
    }
    widest = std::max(widest, line);
    const int64_t height = lines * font.metrics.height;
    // Added in 64 bits and clamped, so a rectangle near the integer limits does not wrap round.
    rect.right = int32_t(std::clamp<int64_t>(rect.left + widest, INT32_MIN, INT32_MAX));
    rect.bottom = int32_t(std::clamp<int64_t>(rect.top + height, INT32_MIN, INT32_MAX));
    return int(std::min<int64_t>(height, INT_MAX));
}

int TextDC::SetBkMode(int mode)
{
    const int previous = mBkMode;
    mBkMode = mode;
    return previous;
}

// The clip can only shrink: 0..640 cut with 600..700 leaves 600..640. Once it is empty, TextOut
// still succeeds but changes no pixel.
int TextDC::IntersectClipRect(int left, int top, int right, int bottom)
{
    mClip.left = std::max(mClip.left, int32_t(left));
    mClip.top = std::max(mClip.top, int32_t(top));
    mClip.right = std::min(mClip.right, int32_t(right));
    mClip.bottom = std::min(mClip.bottom, int32_t(bottom));
    if (mClip.right <= mClip.left || mClip.bottom <= mClip.top)
        return gdi::kNullRegion;
    return gdi::kSimpleRegion;
}

uint32_t TextDC::SetTextColor(uint32_t colorRef)
{
    const uint32_t previous = mColor;
    // Red is in the low byte, then green, then blue; the top byte is dropped.
    mColor = colorRef & 0xFFFFFFu;
    return previous;
}

namespace {

// One channel of a packed pixel: where it sits and how wide it is, and the
// text colour's value in that width (its top bits, as the display converts
// colours).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t colour = 0;
};

// For the mask 0xF800 the shift is 11 and the width 5 bits, so a colour of 255 becomes 255 >> 3 =
// 31. An empty mask returns early and Blend skips that channel.
Channel MakeChannel(uint32_t mask, uint32_t colour8)
{
    Channel c;
    c.mask = mask;
    if (mask == 0)
        return c;
    c.shift = std::countr_zero(mask);
    const int bits = std::min(8, std::popcount(mask));
    c.colour = colour8 >> (8 - bits);
    return c;
}

// Blends the colour into the pixel by the coverage (1..255), channel by
// channel in the surface's own precision.
uint32_t Blend(uint32_t pixel, const Channel (&channels)[3], uint32_t coverage)
{
    // Starts from the old pixel, so bits outside the three masks keep their value.
    uint32_t out = pixel;
    for (const Channel& c : channels) {
        if (c.mask == 0)
            continue;
        const uint32_t dst = (pixel & c.mask) >> c.shift;
        // Adding 127 rounds to nearest: dst 0, colour 31 and coverage 128 give 4095 / 255 = 16.
        // Coverage 255 gives the colour exactly.
        const uint32_t mixed = (dst * (255 - coverage) + c.colour * coverage + 127) / 255;
        out = (out & ~c.mask) | ((mixed << c.shift) & c.mask);
    }
    return out;
}

} // namespace

// Here y is the top of the text cell, not the baseline. Empty text succeeds without drawing, but a
// missing surface, font or text pointer, or an unsupported pixel size, fails first.
bool TextDC::TextOut(int x, int y, const char16_t* text, int length)
{
    if (mSurface == nullptr || mFont == nullptr || text == nullptr || mDesc.surface == nullptr)
        return false;
    // Only 16-bit and 32-bit pixels pass; 24 bits give 3 and are refused.
    const int bytes = int(mDesc.pixelFormat.bitCount / 8);
    if (bytes != 2 && bytes != 4)
        return false;
    if (length <= 0)
        return true;
    TextFont::Impl& font = *mFont->mImpl;
    const Channel channels[3] = {
        MakeChannel(mDesc.pixelFormat.redMask, mColor & 0xFFu),
        MakeChannel(mDesc.pixelFormat.greenMask, (mColor >> 8) & 0xFFu),
        MakeChannel(mDesc.pixelFormat.blueMask, (mColor >> 16) & 0xFFu),
    };
    auto* base = static_cast<uint8_t*>(mDesc.surface);
    const int64_t pitch = mDesc.pitch;
    // Writes one pixel of the clip with the coverage.
    auto plot = [&](int64_t px, int64_t py, uint32_t coverage) {
        // This test keeps each write inside the surface, as the clip starts at its bounds and
        // never grows.
        if (coverage == 0 || px < mClip.left || px >= mClip.right || py < mClip.top || py >= mClip.bottom)
            return;
        uint8_t* at = base + py * pitch + px * bytes;
        if (bytes == 4) {
            // Copied through memcpy because the pixel's address need not be aligned for a wider
            // type.
            uint32_t v;
            std::memcpy(&v, at, 4);
            v = Blend(v, channels, coverage);
            std::memcpy(at, &v, 4);
        } else {
            uint16_t v;
            std::memcpy(&v, at, 2);
            v = uint16_t(Blend(v, channels, coverage));
            std::memcpy(at, &v, 2);
        }
    };

    // The first row below the baseline.
    const int64_t baseline = int64_t(y) + font.metrics.ascent;
    // Kept in 64 bits so that a long string cannot overflow the position.
    int64_t pen = x;
    for (int i = 0; i < length; ++i) {
        // The margin of one largest em leaves room for glyphs that reach left of the pen: with a
        // clip ending at 640, skipping starts at a pen of 1664.
        if (pen >= int64_t(mClip.right) + kMaxEm) {
            // The rest lies right of the clip: only its advances matter (to
            // the underline).
            pen += font.AdvanceOf(text[i]);
            continue;
        }
        // Holding the shared pointer keeps the glyph alive if another thread empties the cache
        // while it is drawn.
        const std::shared_ptr<const GlyphBitmap> shared = font.GlyphOf(text[i]);
        const GlyphBitmap& glyph = *shared;
        const int64_t left = pen + glyph.bearingX;
        const int64_t top = baseline - glyph.bearingY;
        // Only the part of the glyph inside the clip is visited.
        if (left < mClip.right && left + glyph.width > mClip.left && top < mClip.bottom &&
            top + glyph.height > mClip.top) {
            // Turns the clip into glyph rows and columns: a glyph whose top is at -3 under a clip
            // starting at 0 begins at its row 3.
            const int64_t r0 = std::max<int64_t>(0, mClip.top - top);
            const int64_t r1 = std::min<int64_t>(glyph.height, mClip.bottom - top);
            const int64_t c0 = std::max<int64_t>(0, mClip.left - left);
            const int64_t c1 = std::min<int64_t>(glyph.width, mClip.right - left);
            for (int64_t row = r0; row < r1; ++row)
                for (int64_t col = c0; col < c1; ++col)
                    plot(left + col, top + row, glyph.coverage[std::size_t(row * glyph.width + col)]);
        }
        pen += glyph.advance;
    }
    if (font.logFont.underline) {
        // Runs from the starting x to the final pen, so it also spans spaces and skipped glyphs.
        // Cutting it to the clip first keeps the loop short for very long text.
        const int64_t x0 = std::max<int64_t>(x, mClip.left);
        const int64_t x1 = std::min<int64_t>(pen, mClip.right);
        // With the baseline at 20, a position of 2 and a thickness of 1, only row 22 is filled, at
        // full coverage.
        for (int t = 0; t < font.underlineThickness; ++t)
            for (int64_t px = x0; px < x1; ++px)
                plot(px, baseline + font.underlinePosition + t, 255);
    }
    return true;
}

} // namespace platform
