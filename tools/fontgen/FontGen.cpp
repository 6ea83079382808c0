#include "tools/fontgen/FontGen.h"

#include "core/StringUtil.h"
#include "platform/fonts/GlyphRaster.h"

#include <algorithm>
#include <cstdint>
#include <fstream>

namespace fontgen {

namespace {

struct Glyph {
    char32_t code = 0;
    platform::GlyphBitmap bitmap;
    int x = 0, y = 0; // place in the picture
};

// White pixels whose alpha is the coverage: colour multiply tints them, and
// filtered scaling never pulls in dark edges.
class Picture {
public:
    Picture(int width, int height)
        : mWidth(width), mHeight(height), mAlpha(static_cast<size_t>(width) * height, 0) {}

    // Copies the coverage with its top-left at (x, y), cut to the clip columns.
    void Put(const platform::GlyphBitmap& g, int x, int y, int clipLeft, int clipRight)
    {
        for (int row = 0; row < g.height; ++row) {
            const int py = y + row;
            if (py < 0 || py >= mHeight)
                continue;
            for (int col = 0; col < g.width; ++col) {
                const int px = x + col;
                if (px < clipLeft || px >= clipRight || px < 0 || px >= mWidth)
                    continue;
                uint8_t& a = mAlpha[static_cast<size_t>(py) * mWidth + px];
                a = std::max(a, g.coverage[static_cast<size_t>(row) * g.width + col]);
            }
        }
    }

    // Uncompressed 32-bit true colour, 8 alpha bits, top-left origin.
    bool WriteTga(const std::string& path) const
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        const uint8_t header[18] = {
            0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0,
            static_cast<uint8_t>(mWidth & 0xFF), static_cast<uint8_t>(mWidth >> 8),
            static_cast<uint8_t>(mHeight & 0xFF), static_cast<uint8_t>(mHeight >> 8),
            32, 0x28,
        };
        out.write(reinterpret_cast<const char*>(header), sizeof(header));
        std::vector<uint8_t> pixels(mAlpha.size() * 4);
        for (size_t i = 0; i < mAlpha.size(); ++i) {
            pixels[i * 4 + 0] = 255;
            pixels[i * 4 + 1] = 255;
            pixels[i * 4 + 2] = 255;
            pixels[i * 4 + 3] = mAlpha[i];
        }
        out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
        return static_cast<bool>(out);
    }

private:
    int mWidth, mHeight;
    std::vector<uint8_t> mAlpha;
};

std::string Latin1(const std::u32string& s)
{
    std::string out;
    for (char32_t c : s)
        out.push_back(static_cast<char>(static_cast<unsigned char>(c)));
    return out;
}

// Lines of a long list, wrapped with an indent; no line starts with '#'.
class ListWriter {
public:
    explicit ListWriter(std::string& out) : mOut(out) {}
    void Open() { Add("("); mFirst = true; }
    void Item(const std::string& item)
    {
        if (!mFirst) {
            Add(",");
            if (mLineLength + 1 + item.size() > 96)
                Add("\n   ");
            else
                Add(" ");
        }
        mFirst = false;
        Add(item);
    }
    void Close() { Add(")"); mFirst = false; }
    void Text(const std::string& text) { Add(text); }

private:
    void Add(const std::string& s)
    {
        mOut += s;
        const size_t nl = mOut.rfind('\n');
        mLineLength = nl == std::string::npos ? mOut.size() : mOut.size() - nl - 1;
    }
    std::string& mOut;
    size_t mLineLength = 0;
    bool mFirst = true;
};

bool RenderAll(platform::GlyphRaster& raster, const Options& options, std::vector<Glyph>& glyphs,
               std::string& error)
{
    for (char32_t c : options.chars) {
        if (!raster.HasChar(c))
            continue;
        Glyph g;
        g.code = c;
        if (!raster.RenderChar(c, g.bitmap)) {
            error = Korvo::StrFormat("cannot render character %u", static_cast<unsigned>(c));
            return false;
        }
        glyphs.push_back(std::move(g));
    }
    if (glyphs.empty()) {
        error = "no characters to render";
        return false;
    }
    return true;
}

} // namespace

std::vector<char32_t> DefaultChars()
{
    std::vector<char32_t> chars;
    for (char32_t c = 32; c <= 126; ++c)
        chars.push_back(c);
    for (char32_t c = 160; c <= 255; ++c)
        chars.push_back(c);
    return chars;
}

bool ParseCharRanges(const std::string& text, std::vector<char32_t>& out)
{
    out.clear();
    std::vector<std::string> pieces;
    Korvo::SplitString(text.c_str(), ',', pieces);
    if (pieces.empty())
        return false;
    for (const std::string& piece : pieces) {
        const size_t dash = piece.find('-', 1);
        int first = 0, last = 0;
        if (!Korvo::StringToInt(Korvo::Trim(piece.substr(0, dash)), first))
            return false;
        last = first;
        if (dash != std::string::npos && !Korvo::StringToInt(Korvo::Trim(piece.substr(dash + 1)), last))
            return false;
        if (first < 0 || last > 255 || first > last)
            return false;
        for (int c = first; c <= last; ++c)
            if (std::find(out.begin(), out.end(), static_cast<char32_t>(c)) == out.end())
                out.push_back(static_cast<char32_t>(c));
    }
    return true;
}

std::string QuoteChars(const std::u32string& chars)
{
    const bool hasSingle = chars.find(U'\'') != std::u32string::npos;
    const bool hasDouble = chars.find(U'"') != std::u32string::npos;
    // The quote kind that does not occur is used, so that the reader and the
    // tokenizer see the other kind as ordinary. With both kinds (a pair of
    // them), the first character is the quote: written escaped, it survives
    // because the opening quote stands right before it.
    const char32_t q = !hasSingle ? U'\'' : !hasDouble ? U'"' : chars[0];
    std::string out(1, static_cast<char>(q));
    for (char32_t c : chars) {
        if (c == U'\\' || c == q)
            out += '\\';
        out += static_cast<char>(static_cast<unsigned char>(c));
    }
    out += static_cast<char>(q);
    return out;
}

namespace {

// The game's text files end their lines with CR LF.
bool WriteText(const std::string& path, const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 32);
    for (char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool GenerateDescriptor(platform::GlyphRaster& raster, const Options& options, std::vector<Glyph>& glyphs,
                        std::string& error)
{
    constexpr int kGap = 1; // keeps neighbours apart when the picture is scaled
    long area = 0;
    int widest = 0;
    for (const Glyph& g : glyphs) {
        area += static_cast<long>(g.bitmap.width + kGap) * (g.bitmap.height + kGap);
        widest = std::max(widest, g.bitmap.width + kGap);
    }
    int width = options.imageWidth;
    if (width <= 0) {
        width = 16;
        while (static_cast<long>(width) * width < area)
            width *= 2;
    }
    width = std::max(width, widest);

    // Shelves, tallest glyphs first; the descriptor keeps character order.
    std::vector<Glyph*> byHeight;
    for (Glyph& g : glyphs)
        byHeight.push_back(&g);
    std::stable_sort(byHeight.begin(), byHeight.end(),
                     [](const Glyph* a, const Glyph* b) { return a->bitmap.height > b->bitmap.height; });
    int x = 0, y = 0, shelf = 0;
    for (Glyph* gp : byHeight) {
        Glyph& g = *gp;
        if (g.bitmap.width == 0 || g.bitmap.height == 0) {
            g.x = g.y = 0;
            continue;
        }
        if (x + g.bitmap.width > width) {
            x = 0;
            y += shelf + kGap;
            shelf = 0;
        }
        g.x = x;
        g.y = y;
        x += g.bitmap.width + kGap;
        shelf = std::max(shelf, g.bitmap.height);
    }
    const int height = std::max(1, y + shelf);

    Picture picture(width, height);
    for (const Glyph& g : glyphs)
        picture.Put(g.bitmap, g.x, g.y, 0, width);
    const std::string imagePath = options.outBase + ".tga";
    if (!picture.WriteTga(imagePath)) {
        error = "cannot write " + imagePath;
        return false;
    }

    const int ascent = raster.Ascender();
    int layerHeight = 0; // what the loader computes from the map and the offsets
    for (const Glyph& g : glyphs)
        layerHeight = std::max(layerHeight, g.bitmap.height + ascent - g.bitmap.bearingY);
    const int lineSpacingOffset = raster.LineHeight() - layerHeight;

    const std::string size = std::to_string(options.pixelSize);
    const std::string imageName = Korvo::GetFileName(imagePath);
    std::string text;
    text += "# " + raster.FamilyName() + " " + raster.StyleName() + ", " + size + " pixels.\n";
    text += "# Made by tools/fontgen from " + Korvo::GetFileName(options.fontFile) +
            "; run tools/make-fonts.sh instead of editing.\n\n";
    text += "SetDefaultPointSize " + size + ";\n\n";
    text += "CreateLayer Main;\n";
    text += "LayerSetPointSize Main " + size + ";\n";
    text += "LayerSetImage Main '" + imageName + "';\n";
    text += "LayerSetAscent Main " + std::to_string(ascent) + ";\n";
    text += "LayerSetLineSpacingOffset Main " + std::to_string(lineSpacingOffset) + ";\n\n";

    ListWriter list(text);
    list.Text("Define Chars ");
    list.Open();
    for (const Glyph& g : glyphs)
        list.Item(QuoteChars(std::u32string(1, g.code)));
    list.Close();
    text += ";\n\n";

    // The offsets come before the image map: the layer's height is taken when
    // the map is set, and it must include the glyphs' offsets (descenders).
    list.Text("LayerSetCharOffsets Main Chars ");
    list.Open();
    for (const Glyph& g : glyphs)
        list.Item(Korvo::StrFormat("(%d, %d)", g.bitmap.bearingX, ascent - g.bitmap.bearingY));
    list.Close();
    text += ";\n\n";

    list.Text("LayerSetImageMap Main Chars ");
    list.Open();
    for (const Glyph& g : glyphs)
        list.Item(Korvo::StrFormat("(%d, %d, %d, %d)", g.x, g.y, g.bitmap.width, g.bitmap.height));
    list.Close();
    text += ";\n\n";

    list.Text("LayerSetCharWidths Main Chars ");
    list.Open();
    for (const Glyph& g : glyphs)
        list.Item(std::to_string(g.bitmap.advance));
    list.Close();
    text += ";\n";


    std::vector<std::pair<std::u32string, int>> pairs;
    for (const Glyph& a : glyphs)
        for (const Glyph& b : glyphs) {
            const int k = raster.Kerning(a.code, b.code);
            if (k != 0)
                pairs.push_back({std::u32string{a.code, b.code}, std::clamp(k, -128, 127)});
        }
    if (!pairs.empty()) {
        text += "\n";
        list.Text("LayerSetKerningPairs Main ");
        list.Open();
        for (const auto& p : pairs)
            list.Item(QuoteChars(p.first));
        list.Close();
        list.Text(" ");
        list.Open();
        for (const auto& p : pairs)
            list.Item(std::to_string(p.second));
        list.Close();
        text += ";\n";
    }

    if (options.shadow) {
        text += "\n# A soft shadow under the face, for fonts given the tag SHADOW.\n";
        text += "CreateLayerFrom Shadow Main;\n";
        text += "LayerRequireTags Shadow ('SHADOW');\n";
        text += "LayerSetColorMult Shadow (0, 0, 0, 0.5);\n";
        text += "LayerSetOffset Shadow (1, 1);\n";
        text += "LayerSetBaseOrder Shadow -1;\n";
    }

    const std::string descPath = options.outBase;
    if (!WriteText(descPath, text)) {
        error = "cannot write " + descPath;
        return false;
    }
    return true;
}

bool GenerateLegacy(platform::GlyphRaster& raster, const Options& options, std::vector<Glyph>& glyphs,
                    std::string& error)
{
    const int ascent = raster.Ascender();
    const int height = ascent + raster.Descender();
    int spaceWidth = 0;
    int width = 0;
    std::vector<const Glyph*> cells;
    for (const Glyph& g : glyphs) {
        if (g.code == U' ') {
            spaceWidth = g.bitmap.advance;
            continue;
        }
        // The file names each character by one non-blank byte.
        if (g.code == 0xA0 || g.bitmap.advance <= 0)
            continue;
        cells.push_back(&g);
        width += g.bitmap.advance;
    }
    if (cells.empty() || width > 0xFFFF) {
        error = "no strip to write";
        return false;
    }

    Picture picture(width, height);
    std::string text = std::to_string(spaceWidth) + " " + std::to_string(ascent) + "\n";
    int x = 0;
    for (const Glyph* g : cells) {
        // Ink outside the cell is cut: the cell is the character's picture.
        picture.Put(g->bitmap, x + g->bitmap.bearingX, ascent - g->bitmap.bearingY, x, x + g->bitmap.advance);
        text += Latin1(std::u32string(1, g->code));
        text += ' ';
        text += std::to_string(g->bitmap.advance);
        text += '\n';
        x += g->bitmap.advance;
    }
    const std::string imagePath = options.outBase + ".tga";
    const std::string widthsPath = options.outBase + ".widths";
    if (!picture.WriteTga(imagePath) || !WriteText(widthsPath, text)) {
        error = "cannot write " + imagePath + " or " + widthsPath;
        return false;
    }
    return true;
}

} // namespace

bool Generate(const Options& options, std::string& error)
{
    if (options.pixelSize < 1 || options.pixelSize > 255) {
        error = "the size must be 1 to 255 pixels";
        return false;
    }
    platform::GlyphRaster raster;
    if (!raster.Open(options.fontFile)) {
        error = "cannot open the font " + options.fontFile;
        return false;
    }
    if (!raster.SetPixelSize(options.pixelSize)) {
        error = "cannot set the size";
        return false;
    }
    std::vector<Glyph> glyphs;
    if (!RenderAll(raster, options, glyphs, error))
        return false;
    return options.legacy ? GenerateLegacy(raster, options, glyphs, error)
                          : GenerateDescriptor(raster, options, glyphs, error);
}

} // namespace fontgen
