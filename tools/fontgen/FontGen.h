// Makes image fonts from installed outline fonts: renders the characters
// through platform::GlyphRaster, packs them into one picture and writes the
// files the game loads.
//
// Descriptor form: <base>.tga (32-bit TGA, white with the coverage as alpha)
// and the descriptor <base> itself (no extension, as the game names its font
// descriptors; CR LF line ends) with a face layer "Main" (image map, widths,
// offsets, kerning pairs) and a layer "Shadow" drawn under it, darker and one
// pixel down and right, only when the font has the tag SHADOW.
//
// Widths-file form (--legacy): <base>.tga, one strip of cells as wide as each
// character's advance and as high as the line, and the widths file
// <base>.widths: the space width and the ascent, then one "character width"
// pair per line.
#pragma once

#include <string>
#include <vector>

namespace fontgen {

struct Options {
    std::string fontFile;
    int pixelSize = 0;
    std::string outBase;            // the descriptor's path; the other files add extensions
    std::vector<char32_t> chars;    // characters below 256; those the face lacks are left out
    bool legacy = false;
    bool shadow = true;             // descriptor form only
    int imageWidth = 0;             // 0: chosen from the glyph area
};

// Printable ASCII and the printable Latin-1 supplement (32-126, 160-255).
std::vector<char32_t> DefaultChars();

// Parses "32-126,160-255" style ranges of decimal or 0x codes; false on a
// malformed list or a code above 255.
bool ParseCharRanges(const std::string& text, std::vector<char32_t>& out);

// A word of the descriptor language whose unquoted text is exactly the given
// one or two characters.
std::string QuoteChars(const std::u32string& chars);

// Writes the files; false with a message in error.
bool Generate(const Options& options, std::string& error);

} // namespace fontgen
