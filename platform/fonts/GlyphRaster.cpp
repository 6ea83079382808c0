/*
 * Turns characters of a font file into 8-bit coverage and whole-pixel metrics through FreeType.
 * The file's bytes come from a process-wide table, a face is made over them in memory, and a pixel
 * size must be set on that face before glyphs load. Rendering and advance queries go through one
 * loading step that hints the outline and applies the synthetic styles, so both see the same
 * advance. Loading overwrites the face's single glyph slot, which is why const methods take the
 * lock too. Font files are found by name in an ordered list of folders.
 */
#include "platform/fonts/GlyphRaster.h"

#include "platform/files/FileReads.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

// 26.6 fixed point to whole pixels.
int FloorPixels(FT_Pos v) { return static_cast<int>(v >> 6); }
// Adding 63 before the shift carries any fraction up: 64 gives 1, 65 gives 2, and -65 gives -1.
int CeilPixels(FT_Pos v) { return static_cast<int>((v + 63) >> 6); }
// Halves go up, also below zero: 96 (1.5) gives 2, -96 (-1.5) gives -1.
int RoundPixels(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// The bytes of every font file opened, read once and kept for the run:
// faces are made for each new font (every dialog makes its own), and making
// one must not read the file again. A face reads its file's bytes as long as
// it lives, so they are shared with each face made of them.
using FontBytes = std::shared_ptr<const std::vector<unsigned char>>;

// The lock is held across the read, so two threads asking for the same path read it once. A
// failure returns null and is not stored, so a later call tries the disk again.
FontBytes FontFileBytes(const std::string& fontFile)
{
    static std::mutex lock;
    static std::map<std::string, FontBytes> files;
    std::lock_guard<std::mutex> hold(lock);
    auto it = files.find(fontFile);
    if (it != files.end())
        return it->second;
    CountFileOpenedForReading(fontFile);
    std::ifstream in(fontFile, std::ios::binary);
    if (!in)
        return nullptr;
    auto bytes = std::make_shared<std::vector<unsigned char>>(std::istreambuf_iterator<char>(in),
                                                              std::istreambuf_iterator<char>());
    // An empty file is refused here like one that did not open, so stored entries have at least
    // one byte.
    if (in.bad() || bytes->empty())
        return nullptr;
    return files.emplace(fontFile, std::move(bytes)).first->second;
}

} // namespace

// Has no lock of its own: GlyphRaster's methods hold mLock around each use after construction.
struct GlyphRaster::Impl {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // FreeType does not copy a memory face's data, so these bytes must outlive the face. Members
    // are destroyed after the destructor's body, which has closed the face by then.
    FontBytes bytes; // what face reads
    // True only after a size was set on the current face; opening another face clears it.
    bool sized = false;
    bool embolden = false;
    bool slant = false;

    // Loads the hinted glyph of the character into the slot and applies the
    // synthetic styles; the slot's advance then includes the emboldening.
    bool Load(char32_t c)
    {
        if (!face || !sized)
            return false;
        // Index 0, for a character the face lacks, is no failure: it loads the missing-glyph
        // shape.
        const FT_UInt index = FT_Get_Char_Index(face, c);
        if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_NORMAL) != 0)
            return false;
        FT_GlyphSlot slot = face->glyph;
        // An embedded bitmap has no outline to shear or widen, so it is used as it is and the load
        // still succeeds.
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
            return true;
        if (slant) {
            // x' = x + tan(12 degrees) * y, in 16.16.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
            // 0x366A / 0x10000 is about 0.2126, so a point 10 pixels above the baseline moves
            // about 2.1 pixels right. Points on the baseline stay, and the advance is unchanged.
            FT_Outline_Transform(&slot->outline, &shear);
        }
        if (embolden) {
            const FT_Pos strength = EmboldenStrength();
            if (FT_Outline_EmboldenXY(&slot->outline, strength, 0) != 0)
                return false;
            // Emboldening the outline leaves the slot's advance alone, so it is widened by hand;
            // otherwise thickened glyphs would crowd the next one.
            slot->advance.x += strength;
        }
        return true;
    }

    // A 24th of the em in whole pixels, at least one, in 26.6.
    FT_Pos EmboldenStrength() const
    {
        // Rounded to the nearest pixel: an em of 16 gives 28 / 24 = 1, an em of 36 gives 48 / 24 =
        // 2, and an em of 8 gives 0, raised to 1.
        const int em = face->size ? face->size->metrics.y_ppem : 0;
        return 64 * std::max(1, (em + 12) / 24);
    }

    ~Impl()
    {
        // The face goes first, because closing the library also frees the faces made from it.
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

GlyphRaster::GlyphRaster() : mImpl(std::make_unique<Impl>())
{
    // A library per object: FreeType objects are not to be shared between
    // threads, and each object serialises its own calls.
    if (FT_Init_FreeType(&mImpl->library) != 0)
        mImpl->library = nullptr;
}

GlyphRaster::~GlyphRaster() = default;

// The old face is closed before anything can fail, so a failed call leaves no face open. The size
// has to be set again afterwards; the synthetic styles carry over.
bool GlyphRaster::Open(const std::string& fontFile)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (mImpl->face) {
        FT_Done_Face(mImpl->face);
        mImpl->face = nullptr;
    }
    mImpl->sized = false;
    if (!mImpl->library)
        return false;
    FontBytes bytes = FontFileBytes(fontFile);
    if (bytes == nullptr)
        return false;
    if (FT_New_Memory_Face(mImpl->library, bytes->data(), static_cast<FT_Long>(bytes->size()), 0, &mImpl->face) != 0) {
        mImpl->face = nullptr;
        return false;
    }
    // Replaced only now: the face that read the old bytes is already closed, and the new face
    // reads these.
    mImpl->bytes = std::move(bytes);
    return true;
}

bool GlyphRaster::IsOpen() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mImpl->face != nullptr;
}

bool GlyphRaster::SetPixelSize(int pixels)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (!mImpl->face || pixels < 1)
        return false;
    // A width of 0 means the same as the height. If FreeType refuses the size, loads fail until a
    // later call succeeds.
    mImpl->sized = FT_Set_Pixel_Sizes(mImpl->face, 0, static_cast<FT_UInt>(pixels)) == 0;
    return mImpl->sized;
}

bool GlyphRaster::HasChar(char32_t c) const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mImpl->face && FT_Get_Char_Index(mImpl->face, c) != 0;
}

bool GlyphRaster::RenderChar(char32_t c, GlyphBitmap& out) const
{
    std::lock_guard<std::mutex> lock(mLock);
    out = GlyphBitmap();
    if (!mImpl->Load(c))
        return false;
    FT_GlyphSlot slot = mImpl->face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit grey can be copied below. A glyph without pixels, such as a space, passes
    // whatever its mode and still reports its advance.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.rows > 0 && bitmap.width > 0)
        return false;

    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.bearingX = slot->bitmap_left;
    out.bearingY = slot->bitmap_top;
    out.advance = RoundPixels(slot->advance.x);
    out.coverage.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
    // Grey levels may be fewer than 256; spread them over 0..255.
    const int grays = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int y = 0; y < out.height; ++y) {
        // Source rows are pitch bytes apart, which may be more than the width; the output rows are
        // packed.
        const unsigned char* row = bitmap.buffer + static_cast<std::ptrdiff_t>(y) * bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            const int v = row[x];
            // Rounds to nearest: with 16 levels, grays is 15 and a value of 8 becomes (2040 + 7) /
            // 15 = 136.
            out.coverage[static_cast<std::size_t>(y) * out.width + x] =
                static_cast<uint8_t>(grays == 255 ? v : (v * 255 + grays / 2) / grays);
        }
    }
    return true;
}

void GlyphRaster::SetSynthesis(bool embolden, bool slant)
{
    std::lock_guard<std::mutex> lock(mLock);
    mImpl->embolden = embolden;
    mImpl->slant = slant;
}

bool GlyphRaster::Advance(char32_t c, int& advance) const
{
    std::lock_guard<std::mutex> lock(mLock);
    advance = 0;
    if (!mImpl->Load(c))
        return false;
    advance = RoundPixels(mImpl->face->glyph->advance.x);
    return true;
}

int GlyphRaster::Kerning(char32_t left, char32_t right) const
{
    std::lock_guard<std::mutex> lock(mLock);
    FT_Face face = mImpl->face;
    if (!face || !mImpl->sized || !FT_HAS_KERNING(face))
        return 0;
    FT_Vector delta{0, 0};
    if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                       FT_KERNING_DEFAULT, &delta) != 0)
        return 0;
    return RoundPixels(delta.x);
}

bool GlyphRaster::HasKerning() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mImpl->face && FT_HAS_KERNING(mImpl->face);
}

int GlyphRaster::Ascender() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mImpl->face && mImpl->sized ? CeilPixels(mImpl->face->size->metrics.ascender) : 0;
}

int GlyphRaster::Descender() const
{
    std::lock_guard<std::mutex> lock(mLock);
    // FreeType's descender is negative below the baseline, so flooring before the sign change
    // rounds outward: -200 floors to -4 and gives 4.
    return mImpl->face && mImpl->sized ? -FloorPixels(mImpl->face->size->metrics.descender) : 0;
}

int GlyphRaster::LineHeight() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mImpl->face && mImpl->sized ? CeilPixels(mImpl->face->size->metrics.height) : 0;
}

int GlyphRaster::UnderlinePosition() const
{
    std::lock_guard<std::mutex> lock(mLock);
    FT_Face face = mImpl->face;
    if (!face || !mImpl->sized || !FT_IS_SCALABLE(face))
        return 1;
    // The face gives the centre of the line, negative below the baseline.
    const FT_Pos centre = -FT_MulFix(face->underline_position, face->size->metrics.y_scale);
    const FT_Pos thickness = FT_MulFix(face->underline_thickness, face->size->metrics.y_scale);
    // Half the thickness above the centre is the line's top edge: a centre of 128 and a thickness
    // of 64 give 96, which rounds to 2.
    return std::max(1, RoundPixels(centre - thickness / 2));
}

int GlyphRaster::UnderlineThickness() const
{
    std::lock_guard<std::mutex> lock(mLock);
    FT_Face face = mImpl->face;
    if (!face || !mImpl->sized || !FT_IS_SCALABLE(face))
        return 1;
    return std::max(1, RoundPixels(FT_MulFix(face->underline_thickness, face->size->metrics.y_scale)));
}

std::string GlyphRaster::FamilyName() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mImpl->face && mImpl->face->family_name ? mImpl->face->family_name : "";
}

std::string GlyphRaster::StyleName() const
{
    std::lock_guard<std::mutex> lock(mLock);
    return mImpl->face && mImpl->face->style_name ? mImpl->face->style_name : "";
}

const std::vector<std::string>& FontFolders()
{
    static const std::vector<std::string> folders = {
        "/usr/share/fonts/truetype/dejavu",
        "/usr/share/fonts/dejavu",
        "/usr/share/fonts/TTF",
        "/usr/local/share/fonts",
    };
    return folders;
}

std::string FindFontFile(const std::string& fileName, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::string path = folder + "/" + fileName;
        std::error_code ec;
        // With the error code, a missing or unreadable folder counts as not found instead of
        // throwing.
        if (std::filesystem::is_regular_file(path, ec))
            return path;
    }
    return "";
}

std::string FindDejaVuSans(bool bold)
{
    return FindFontFile(bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

} // namespace platform
