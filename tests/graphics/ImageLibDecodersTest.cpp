// The decoders one by one: TGA and GIF from bytes built here, PNG and JPEG
// from files libpng and libjpeg write, JPEG-2000 from OpenJPEG's encoder
// through the built-in kit (and through fake kits for its loader).
#include "graphics/ImageLib.h"

#include "ImageLibTestUtil.h"
#include "platform/codecs/J2KCodec.h"
#include "platform/system/Modules.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

// Apart from the helpers of the other test files built beside this one.
namespace imagelibdecoderstest {

using namespace Korvo;
using namespace imagelibtest;
using testsupport::TempDir;
using testsupport::WriteFile;

// --- TGA ---------------------------------------------------------------------

TEST(ImageLibTga, ReadsTopDownBgraPixels)
{
    TempDir dir;
    std::vector<uint32_t> px = Pattern(5, 3, 2);
    std::string bytes = TgaBytes(5, 3, px);
    // Blue, green, red, alpha in the file.
    px[0] = 0x44332211;
    // Pixel data starts right after the 18-byte header. Writing these four bytes by hand fixes the
    // order in the file apart from what TgaBytes does: blue 11, green 22, red 33 and alpha 44 make
    // the word 0x44332211.
    std::memcpy(&bytes[18], "\x11\x22\x33\x44", 4);
    WriteFile(dir / "t.tga", bytes);
    auto image = ImageLib::GetTGAImage(dir / "t.tga");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 5);
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(Pixels(*image), px);
}

TEST(ImageLibTga, OnlyThirtyTwoBitTopLeftFilesAreAccepted)
{
    TempDir dir;
    struct Case {
        int bits;
        // In the descriptor the low four bits give the number of alpha bits, and 0x20 means a
        // top-left origin. Against 32 bits with 0x28, the rows have a wrong depth (24, 16), no top
        // origin (0x08), no alpha bits (0x20) and nine alpha bits (0x29).
        int descriptor;
    } rejected[] = {{24, 0x28}, {32, 0x08}, {32, 0x20}, {16, 0x28}, {32, 0x29}};
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.bits);
        SCOPED_TRACE(c.descriptor);
        WriteFile(dir / "t.tga", TgaBytes(2, 2, Pattern(2, 2), c.bits, c.descriptor));
        EXPECT_FALSE(ImageLib::GetTGAImage(dir / "t.tga"));
    }
}

// Pixels the file does not reach are 0, a partial last pixel included.
TEST(ImageLibTga, ShortPixelDataLeavesTheRestCleared)
{
    TempDir dir;
    std::vector<uint32_t> px = Pattern(3, 3, 5);
    for (uint32_t& p : px)
        p |= 0x01010101; // no zero channel, so a cleared pixel shows
    std::string bytes = TgaBytes(3, 3, px);
    // Keeps the header, four whole pixels and two bytes of the fifth, so pixels 4 to 8 must come
    // out 0: a half-read pixel is not kept.
    bytes.resize(18 + 4 * 4 + 2);
    WriteFile(dir / "short.tga", bytes);
    auto image = ImageLib::GetTGAImage(dir / "short.tga");
    ASSERT_TRUE(image);
    std::vector<uint32_t> expected(9, 0);
    std::copy(px.begin(), px.begin() + 4, expected.begin());
    EXPECT_EQ(Pixels(*image), expected);

    // Only the header: every pixel 0.
    WriteFile(dir / "header.tga", TgaBytes(2, 2, {}));
    auto blank = ImageLib::GetTGAImage(dir / "header.tga");
    ASSERT_TRUE(blank);
    EXPECT_EQ(Pixels(*blank), std::vector<uint32_t>(4, 0));
}

// --- GIF ---------------------------------------------------------------------

namespace {

std::vector<uint32_t> Opaque(const std::vector<uint32_t>& rgb)
{
    std::vector<uint32_t> out;
    for (uint32_t c : rgb)
        out.push_back(0xFF000000 | (c & 0xFFFFFF));
    return out;
}

// Indices with long runs (string codes and the code-equals-next-free case)
// and noise (many single codes), covering `colours` colours.
std::vector<uint8_t> GifIndices(int w, int h, int colours, uint32_t seed)
{
    std::vector<uint8_t> out(static_cast<std::size_t>(w) * h);
    uint32_t s = seed;
    for (std::size_t i = 0; i < out.size(); ++i) {
        s = s * 1103515245u + 12345u;
        // Every 97 indices the kind of data changes: even stretches repeat one index, (i / 97) %
        // colours, and odd ones take noise. Index 200 lies in stretch 2, so with 8 colours it is
        // 2. The noise uses the generator's higher bits, since the low bits of such a generator
        // repeat after few steps.
        bool run = (i / 97) % 2 == 0;
        out[i] = static_cast<uint8_t>(run ? (i / 97) % colours : (s >> 16) % colours);
    }
    return out;
}

std::vector<uint32_t> Palette(int n)
{
    std::vector<uint32_t> p(n);
    // Entry 1 is 0x112233. The factor is odd, so the entries stay distinct after the cut to 24
    // bits, and a wrong index within the table shows as a wrong colour.
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<uint32_t>(i * 0x010203 + 0x102030) & 0xFFFFFF;
    return p;
}

std::vector<uint32_t> Expected(const std::vector<uint8_t>& indices, const std::vector<uint32_t>& palette,
                               int transparent = -1)
{
    std::vector<uint32_t> out;
    std::vector<uint32_t> opaque = Opaque(palette);
    // An index beyond the palette gives 0, the same as the transparent index. The default of -1
    // matches no index, as a uint8_t is never negative.
    for (uint8_t i : indices)
        out.push_back(i == transparent ? 0 : i < opaque.size() ? opaque[i] : 0);
    return out;
}

std::unique_ptr<ImageLib::Image> DecodeGif(const std::string& bytes)
{
    TempDir dir;
    WriteFile(dir / "g.gif", bytes);
    // The image is decoded before dir goes out of scope, so the file is still there while it is
    // read.
    return ImageLib::GetGIFImage(dir / "g.gif");
}

} // namespace

// Sizes, code sizes and colour counts chosen so that the code width grows,
// the table fills and is cleared, and short tables are used.
TEST(ImageLibGif, DecodesLzwDataOfEveryCodeSize)
{
    // The last row's code size of 11 starts with 12-bit codes, the widest GIF allows, although its
    // indices need just 8 bits. At 1 x 1 there is a single index to decode.
    struct Case {
        int w, h, minCodeSize, colours;
    } cases[] = {{1, 1, 2, 2}, {7, 5, 2, 4}, {64, 64, 3, 8}, {200, 150, 8, 256}, {300, 200, 4, 16}, {33, 17, 2, 2}, {50, 40, 11, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " m=" << c.minCodeSize);
        GifSpec g;
        g.width = c.w;
        g.height = c.h;
        g.indices = GifIndices(c.w, c.h, c.colours, static_cast<uint32_t>(c.w));
        g.globalTable = Palette(std::max(2, c.colours));
        g.minCodeSize = c.minCodeSize;
        auto image = DecodeGif(GifBytes(g));
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), c.w);
        ASSERT_EQ(image->GetHeight(), c.h);
        EXPECT_EQ(Pixels(*image), Expected(g.indices, g.globalTable));
    }
}

TEST(ImageLibGif, InterlacedRowsLandInPlace)
{
    // GIF interlacing stores rows 0, 8, 16 and so on, then 4, 12, then 2, 6, 10, then the odd
    // ones. A height of 1 fills the first pass alone, 2 skips the middle two, and 5 is the
    // smallest that uses all four.
    for (int h : {1, 2, 3, 5, 8, 9, 13, 31}) {
        SCOPED_TRACE(h);
        GifSpec g;
        g.width = 6;
        g.height = h;
        g.indices = GifIndices(6, h, 16, 3);
        g.globalTable = Palette(16);
        g.minCodeSize = 4;
        g.interlaced = true;
        auto image = DecodeGif(GifBytes(g));
        ASSERT_TRUE(image);
        EXPECT_EQ(Pixels(*image), Expected(g.indices, g.globalTable));
    }
}

TEST(ImageLibGif, TransparentIndexGivesTransparentBlack)
{
    GifSpec g;
    g.width = 16;
    g.height = 16;
    g.indices = GifIndices(16, 16, 8, 9);
    g.globalTable = Palette(8);
    g.minCodeSize = 3;
    g.transparent = 5;
    auto image = DecodeGif(GifBytes(g));
    ASSERT_TRUE(image);
    std::vector<uint32_t> expected = Expected(g.indices, g.globalTable, 5);
    EXPECT_EQ(Pixels(*image), expected);
    // Index 5 can come from the noise stretch alone, as the runs of a 256-pixel picture are 0 and
    // 2, so this makes sure that at least one pixel was transparent.
    EXPECT_NE(std::count(expected.begin(), expected.end(), 0u), 0);

    // Without bit 0 of the extension's flags the index is an ordinary colour.
    std::string bytes = GifBytes(g);
    std::size_t ext = bytes.find("\x21\xF9\x04");
    ASSERT_NE(ext, std::string::npos);
    // The three bytes matched are the introducer, the label and the block size, so the flags are
    // the next one. Clearing it leaves index 5 in the file but switches it off.
    bytes[ext + 3] = 0;
    auto opaque = DecodeGif(bytes);
    ASSERT_TRUE(opaque);
    EXPECT_EQ(Pixels(*opaque), Expected(g.indices, g.globalTable));
}

TEST(ImageLibGif, LocalTableOverridesGlobalAndMissingEntriesAreZero)
{
    GifSpec g;
    g.width = 4;
    g.height = 2;
    g.indices = {0, 1, 2, 3, 3, 2, 1, 0};
    g.globalTable = Palette(4);
    g.localTable = {0xAA0000, 0x00BB00, 0x0000CC, 0x111111};
    g.minCodeSize = 2;
    auto local = DecodeGif(GifBytes(g));
    ASSERT_TRUE(local);
    EXPECT_EQ(Pixels(*local), Expected(g.indices, g.localTable));

    // Indices beyond a two-entry table, and a file with no table at all.
    g.localTable = {0x123456, 0x654321};
    // The two-entry local table still replaces the global one as a whole: indices 2 and 3 give 0,
    // not the global table's colours.
    auto shortTable = DecodeGif(GifBytes(g));
    ASSERT_TRUE(shortTable);
    EXPECT_EQ(Pixels(*shortTable), Expected(g.indices, g.localTable));
    g.localTable.clear();
    g.globalTable.clear();
    auto none = DecodeGif(GifBytes(g));
    ASSERT_TRUE(none);
    EXPECT_EQ(Pixels(*none), std::vector<uint32_t>(8, 0));
}

TEST(ImageLibGif, ExtensionsAreSkippedAndOnlyTheFirstImageIsRead)
{
    GifSpec g;
    g.width = 3;
    g.height = 3;
    g.indices = {0, 1, 2, 3, 0, 1, 2, 3, 0};
    g.globalTable = Palette(4);
    g.minCodeSize = 2;
    g.signature = "GIF87a";
    // A comment, an application block, a plain-text block and five stray bytes precede the image.
    // The substr keeps the length byte and the eleven letters but drops the closing zero, so that
    // the three-byte sub-block can follow. Lengths are given where a literal holds zero bytes,
    // which would otherwise end it early.
    g.before = std::string("\x21\xFE", 2) + SubBlocks("a comment") + std::string("\x21\xFF", 2) +
               SubBlocks("NETSCAPE2.0") .substr(0, 12) + std::string("\x03\x01\x00\x00\x00", 5) +
               std::string("\x21\x01", 2) + SubBlocks("plain text") + "\x07junk";
    GifSpec second = g;
    second.indices = {3, 3, 3, 3, 3, 3, 3, 3, 3};
    std::string secondBytes = GifBytes(second);
    // A comma is GIF's image separator, 0x2C. The extension blocks and the palette hold no such
    // byte, so the text from the first one on begins with the second picture. Its indices are all
    // 3, unlike the first's, so reading the wrong one would show.
    g.after = secondBytes.substr(secondBytes.find(',')) ;
    auto image = DecodeGif(GifBytes(g));
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), Expected(g.indices, g.globalTable));
}

TEST(ImageLibGif, DataEndingEarlyKeepsTheRowsReachedOnAClearedPicture)
{
    GifSpec g;
    g.width = 40;
    g.height = 30;
    g.indices = GifIndices(40, 30, 256, 4);
    for (uint8_t& i : g.indices)
        i = static_cast<uint8_t>(i | 1); // no index maps to 0 by accident
    g.globalTable = Palette(256);
    g.minCodeSize = 8;
    std::string full = GifBytes(g);
    std::vector<uint32_t> expected = Expected(g.indices, g.globalTable);
    // Cut inside the data at several places: what was decoded is right, the
    // rest is 0, and the number of pixels decoded never goes down.
    std::size_t dataStart = full.size() - 1 - (EncodeLzw(g.indices, 8).data.size() + 5);
    std::size_t previous = 0;
    for (std::size_t cut = dataStart; cut < full.size(); cut += 97) {
        SCOPED_TRACE(cut);
        auto image = DecodeGif(full.substr(0, cut));
        ASSERT_TRUE(image);
        std::vector<uint32_t> px = Pixels(*image);
        std::size_t decoded = 0;
        // Counting stops at the first 0, which works because no expected pixel is 0: the palette
        // entries are made opaque. The loop below then checks both parts, so a wrong pixel on
        // either side of the stop fails.
        while (decoded < px.size() && px[decoded] != 0)
            ++decoded;
        EXPECT_GE(decoded, previous);
        previous = decoded;
        for (std::size_t i = 0; i < px.size(); ++i)
            ASSERT_EQ(px[i], i < decoded ? expected[i] : 0u) << i;
    }
    EXPECT_GT(previous, 0u);
}

// A full table without a clear code ends the image there.
TEST(ImageLibGif, FullTableWithoutClearEndsTheImage)
{
    GifSpec g;
    g.width = 200;
    g.height = 100;
    g.indices = GifIndices(200, 100, 256, 77);
    for (uint8_t& i : g.indices)
        i = static_cast<uint8_t>(i | 1);
    g.globalTable = Palette(256);
    g.minCodeSize = 8;
    g.clearWhenFull = false;
    LzwResult lzw;
    std::string bytes = GifBytes(g, &lzw);
    ASSERT_GE(lzw.fullAt, 0);
    // The decoder adds its last entry with the code after the one that filled
    // the encoder's table, and stops at the code after that.
    std::size_t decoded = 0;
    // lengths[i] is the number of pixels code i stands for. The code after fullAt is still
    // decoded, hence the <=, and its pixels are the last in the picture.
    for (int i = 0; i <= lzw.fullAt + 1; ++i)
        decoded += lzw.lengths[i];
    auto image = DecodeGif(bytes);
    ASSERT_TRUE(image);
    std::vector<uint32_t> px = Pixels(*image);
    std::vector<uint32_t> expected = Expected(g.indices, g.globalTable);
    ASSERT_LT(decoded, px.size());
    for (std::size_t i = 0; i < px.size(); ++i)
        ASSERT_EQ(px[i], i < decoded ? expected[i] : 0u) << i;
}

// --- PNG ---------------------------------------------------------------------

namespace {

struct PngCase {
    const char* what;
    int colourType;
    int bitDepth;
    bool interlaced;
};

// Rows of the file and the pixels they stand for, from one pattern.
void MakePng(const PngCase& c, int w, int h, PngSpec& spec, std::vector<uint32_t>& expected)
{
    spec = PngSpec();
    spec.width = w;
    spec.height = h;
    spec.bitDepth = c.bitDepth;
    spec.colourType = c.colourType;
    spec.interlaced = c.interlaced;
    expected.assign(static_cast<std::size_t>(w) * h, 0);
    // Four noise values per pixel, one for each possible channel, so pixel n uses values 4n to 4n
    // + 3. Colour type and depth go into the seed, so the cases do not all share one picture.
    std::vector<uint32_t> noise = Pattern(w, h * 4, static_cast<uint32_t>(c.colourType * 31 + c.bitDepth));
    int channels = c.colourType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : c.colourType == PNG_COLOR_TYPE_RGB ? 3
                   : c.colourType == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const int maxValue = (1 << c.bitDepth) - 1;
    if (c.colourType == PNG_COLOR_TYPE_PALETTE) {
        for (int i = 0; i <= maxValue; ++i) {
            spec.palette.push_back(png_color{static_cast<png_byte>(i * 7), static_cast<png_byte>(255 - i),
                                             static_cast<png_byte>(i * 3 + 1)});
            // Entries 0, 1 and 2 get alpha 0, 100 and 200. The list is shorter than the palette,
            // and PNG treats the entries after it as opaque.
            if (i < 3)
                spec.trns.push_back(static_cast<uint8_t>(i * 100));
        }
    }
    for (int y = 0; y < h; ++y) {
        // The bits of a row are rounded up to whole bytes: 13 pixels of 1-bit grey take (13 + 7) /
        // 8 = 2.
        std::vector<uint8_t> row((static_cast<std::size_t>(w) * channels * c.bitDepth + 7) / 8, 0);
        for (int x = 0; x < w; ++x) {
            int value[4];
            for (int ch = 0; ch < channels; ++ch) {
                uint32_t n = noise[(static_cast<std::size_t>(y) * w + x) * 4 % noise.size() + ch];
                value[ch] = static_cast<int>(n % static_cast<uint32_t>(maxValue + 1));
                std::size_t bit = (static_cast<std::size_t>(x) * channels + ch) * c.bitDepth;
                if (c.bitDepth == 16) {
                    row[bit / 8] = static_cast<uint8_t>(value[ch] >> 8);
                    row[bit / 8 + 1] = static_cast<uint8_t>(value[ch] & 0xFF);
                } else if (c.bitDepth == 8) {
                    row[bit / 8] = static_cast<uint8_t>(value[ch]);
                } else {
                    // Small samples fill a byte from its high end: at depth 2 the second pixel
                    // starts at bit 2 and is shifted by 8 - 2 - 2 = 4.
                    int shift = 8 - c.bitDepth - static_cast<int>(bit % 8);
                    row[bit / 8] = static_cast<uint8_t>(row[bit / 8] | value[ch] << shift);
                }
            }
            // 16-bit channels keep their high byte; fewer bits are scaled up.
            auto to8 = [&](int v) {
                // At depth 2 the values 0 to 3 become 0, 85, 170 and 255; at 16 bits 0x12FF
                // becomes 0x12, cut and not rounded.
                return static_cast<uint32_t>(c.bitDepth == 16 ? v >> 8 : v * 255 / maxValue);
            };
            uint32_t argb = 0;
            switch (c.colourType) {
            case PNG_COLOR_TYPE_GRAY:
                argb = 0xFF000000 | to8(value[0]) * 0x010101;
                break;
            case PNG_COLOR_TYPE_GRAY_ALPHA:
                argb = to8(value[1]) << 24 | to8(value[0]) * 0x010101;
                break;
            case PNG_COLOR_TYPE_RGB:
                argb = 0xFF000000 | to8(value[0]) << 16 | to8(value[1]) << 8 | to8(value[2]);
                break;
            case PNG_COLOR_TYPE_RGB_ALPHA:
                argb = to8(value[3]) << 24 | to8(value[0]) << 16 | to8(value[1]) << 8 | to8(value[2]);
                break;
            case PNG_COLOR_TYPE_PALETTE: {
                const png_color& pc = spec.palette[value[0]];
                uint32_t alpha = value[0] < static_cast<int>(spec.trns.size()) ? spec.trns[value[0]] : 0xFF;
                argb = alpha << 24 | uint32_t(pc.red) << 16 | uint32_t(pc.green) << 8 | pc.blue;
                break;
            }
            }
            expected[static_cast<std::size_t>(y) * w + x] = argb;
        }
        spec.rows.push_back(row);
    }
}

} // namespace

// Every colour type and depth becomes 8-bit ARGB, 16-bit and interlaced
// files included.
TEST(ImageLibPng, EveryColourTypeDepthAndInterlaceDecodes)
{
    const PngCase cases[] = {
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false},  {"rgb8", PNG_COLOR_TYPE_RGB, 8, false},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, false},       {"greyalpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false},       {"grey2", PNG_COLOR_TYPE_GRAY, 2, false},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, false},       {"palette8", PNG_COLOR_TYPE_PALETTE, 8, false},
        {"palette2", PNG_COLOR_TYPE_PALETTE, 2, false}, {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false},       {"grey16", PNG_COLOR_TYPE_GRAY, 16, false},
        {"greyalpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false},
        {"rgb8 interlaced", PNG_COLOR_TYPE_RGB, 8, true}, {"rgba16 interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true},
        {"palette4 interlaced", PNG_COLOR_TYPE_PALETTE, 4, true}, {"grey1 interlaced", PNG_COLOR_TYPE_GRAY, 1, true},
    };
    TempDir dir;
    for (const PngCase& c : cases) {
        // At 13 x 11, rows of small depths end inside a byte. The narrow sizes leave interlace
        // passes empty: 1 x 1 has its pixel in the first of the seven, and with a width of 3 the
        // second pass, which starts at column 4, has none.
        for (auto [w, h] : {std::pair{13, 11}, std::pair{1, 1}, std::pair{3, 9}}) {
            SCOPED_TRACE(::testing::Message() << c.what << " " << w << "x" << h);
            PngSpec spec;
            std::vector<uint32_t> expected;
            MakePng(c, w, h, spec, expected);
            ASSERT_TRUE(WritePngFile(dir / "p.png", spec));
            auto image = ImageLib::GetPNGImage(dir / "p.png");
            ASSERT_TRUE(image);
            ASSERT_EQ(image->GetWidth(), w);
            ASSERT_EQ(image->GetHeight(), h);
            EXPECT_EQ(Pixels(*image), expected);
        }
    }
}

// --- JPEG --------------------------------------------------------------------

namespace {

// Flat 16 x 16 blocks of varied colours (whole blocks of subsampled colour):
// they decode within a small tolerance.
std::vector<uint8_t> BlockSamples(int w, int h, int components)
{
    // The samples change only from block to block: component 0 is 0 in the first block and 67 in
    // the one to its right, where components 1 and 2 are 150 and 233.
    std::vector<uint8_t> out(static_cast<std::size_t>(w) * h * components);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c)
                out[(static_cast<std::size_t>(y) * w + x) * components + c] =
                    static_cast<uint8_t>(((x / 16) * 67 + (y / 16) * 29 + c * 83) % 256);
    return out;
}

} // namespace

TEST(ImageLibJpeg, GreyAndColourFilesDecodeOpaque)
{
    TempDir dir;
    const int w = 48, h = 32;
    std::vector<uint8_t> grey = BlockSamples(w, h, 1);
    ASSERT_TRUE(WriteJpegFile(dir / "grey.jpg", w, h, 1, JCS_GRAYSCALE, grey));
    auto g = ImageLib::GetJPEGImage(dir / "grey.jpg");
    ASSERT_TRUE(g);
    std::vector<uint32_t> expectedGrey;
    for (uint8_t s : grey)
        expectedGrey.push_back(0xFF000000 | s * 0x010101u);
    EXPECT_TRUE(Near(expectedGrey, Pixels(*g), 3));
    // Grey stays grey: the three channels are one sample.
    for (uint32_t p : Pixels(*g))
        EXPECT_EQ(p & 0xFF, p >> 8 & 0xFF);

    std::vector<uint8_t> rgb = BlockSamples(w, h, 3);
    ASSERT_TRUE(WriteJpegFile(dir / "rgb.jpg", w, h, 3, JCS_RGB, rgb));
    auto c = ImageLib::GetJPEGImage(dir / "rgb.jpg");
    ASSERT_TRUE(c);
    std::vector<uint32_t> expectedRgb;
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        expectedRgb.push_back(0xFF000000 | uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
    EXPECT_TRUE(NearInBlocks(expectedRgb, Pixels(*c), w, 16, 6));
}

// A four-channel file is taken pixel by pixel: each pixel's first three
// channels, never bytes of its neighbour.
TEST(ImageLibJpeg, FourChannelFilesStepByWholePixels)
{
    TempDir dir;
    const int w = 16, h = 8;
    // The expected 0xFFC86432 is 200, 100, 50 with the fourth channel dropped and no conversion
    // from CMYK. A reader stepping three bytes at a time would start the second pixel at the 10.
    std::vector<uint8_t> cmyk;
    for (int i = 0; i < w * h; ++i)
        cmyk.insert(cmyk.end(), {200, 100, 50, 10});
    ASSERT_TRUE(WriteJpegFile(dir / "cmyk.jpg", w, h, 4, JCS_CMYK, cmyk));
    auto image = ImageLib::GetJPEGImage(dir / "cmyk.jpg");
    ASSERT_TRUE(image);
    EXPECT_TRUE(Near(std::vector<uint32_t>(w * h, 0xFFC86432), Pixels(*image), 3));
}

// Files of a channel count a pixel is not made from are refused, never read
// as three channels they do not have.
TEST(ImageLibJpeg, OnlyGreyColourAndFourChannelFilesAreRead)
{
    TempDir dir;
    const int w = 16, h = 8;
    for (int components : {2, 5}) {
        SCOPED_TRACE(components);
        std::vector<uint8_t> samples(static_cast<std::size_t>(w) * h * components, 90);
        std::string path = dir / ("c" + std::to_string(components) + ".jpg");
        // JCS_UNKNOWN lets libjpeg write the channels as they are, without a conversion, which is
        // how a valid file with 2 or 5 of them can be made.
        ASSERT_TRUE(WriteJpegFile(path, w, h, components, JCS_UNKNOWN, samples));
        EXPECT_FALSE(ImageLib::GetJPEGImage(path));
    }
}

// A progressive file with the library's usual scans decodes like a
// sequential one; one whose last scan is repeated beyond a hundred scans is
// refused (each scan costs a pass over the whole picture, so thousands of
// them in a small file would take minutes).
TEST(ImageLibJpeg, ProgressiveFilesAreReadUpToAHundredScans)
{
    TempDir dir;
    const int w = 48, h = 32;
    std::vector<uint8_t> rgb = BlockSamples(w, h, 3);
    ASSERT_TRUE(WriteJpegFile(dir / "seq.jpg", w, h, 3, JCS_RGB, rgb));
    ASSERT_TRUE(WriteJpegFile(dir / "prog.jpg", w, h, 3, JCS_RGB, rgb, 95, true));
    auto sequential = ImageLib::GetJPEGImage(dir / "seq.jpg");
    auto progressive = ImageLib::GetJPEGImage(dir / "prog.jpg");
    ASSERT_TRUE(sequential);
    ASSERT_TRUE(progressive);
    EXPECT_TRUE(Near(Pixels(*sequential), Pixels(*progressive), 2));

    // The file's scans: 10, then the last one again and again.
    const std::string file = testsupport::ReadFile(dir / "prog.jpg");
    // FF DA starts a scan. Inside compressed data a 0 follows an FF byte that belongs to the
    // picture, so the last match is the last scan's marker and not picture data.
    const std::size_t lastScan = file.rfind("\xFF\xDA");
    ASSERT_NE(lastScan, std::string::npos);
    // The scan runs up to the two-byte end-of-image code FF D9 that closes the file. That code is
    // left out here and of bytes below, since scans appended after it would not be reached; it
    // goes back on when the file is written.
    const std::string scan = file.substr(lastScan, file.size() - 2 - lastScan);
    for (int scans : {100, 101}) {
        SCOPED_TRACE(scans);
        std::string bytes = file.substr(0, file.size() - 2);
        // The file starts with 10 scans, so 90 copies make 100 and 91 make 101, the two sides of
        // the limit.
        for (int i = 10; i < scans; ++i)
            bytes += scan;
        WriteFile(dir / "many.jpg", bytes + "\xFF\xD9");
        auto image = ImageLib::GetJPEGImage(dir / "many.jpg");
        EXPECT_EQ(image != nullptr, scans <= 100);
    }
}

TEST(ImageLibJpeg, EmptyFileFailsInTheLibrary)
{
    TempDir dir;
    WriteFile(dir / "empty.jpg", "");
    EXPECT_FALSE(ImageLib::GetJPEGImage(dir / "empty.jpg"));
    EXPECT_FALSE(ImageLib::GetImage(dir / "empty.jpg"));
}

// A file cut inside its data still ends (the source supplies an end-of-image
// code) and keeps its size.
TEST(ImageLibJpeg, TruncatedDataStillGivesThePicture)
{
    TempDir dir;
    const int w = 64, h = 64;
    std::vector<uint8_t> noise;
    for (uint32_t p : Pattern(w, h * 3, 5))
        noise.push_back(static_cast<uint8_t>(p));
    ASSERT_TRUE(WriteJpegFile(dir / "full.jpg", w, h, 3, JCS_RGB, noise));
    std::string full = testsupport::ReadFile(dir / "full.jpg");
    // Noise compresses badly, so the scan data makes up most of the file and a cut at three
    // quarters falls inside it. The pixels are not compared, as the part after the cut is no
    // longer in the file.
    WriteFile(dir / "cut.jpg", full.substr(0, full.size() * 3 / 4));
    auto image = ImageLib::GetJPEGImage(dir / "cut.jpg");
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), w);
    EXPECT_EQ(image->GetHeight(), h);
}

// --- JPEG-2000 ---------------------------------------------------------------

namespace {

class ImageLibJ2K : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The kit is freed before the modules are restored, then loaded afresh, so a fake kit or a
        // removed module from an earlier test cannot stay in use.
        FreeJ2KCodecLibrary();
        platform::RestoreBuiltInModules();
        LoadJ2KCodecLibrary();
    }
    void TearDown() override
    {
        FreeJ2KCodecLibrary();
        platform::RestoreBuiltInModules();
        // AlphaIsKeptOnlyWithTheOpaqueSwitchOff clears this global. TearDown runs even after a
        // failed ASSERT, so the setting does not leak into other tests.
        ImageLib::gOpaqueJPEG2000 = true;
    }

    std::string WriteJ2K(const char* name, const std::vector<uint32_t>& px, int w, int h, int components, bool jp2)
    {
        std::vector<uint8_t> bytes = platform::EncodeJPEG2000(px.data(), w, h, components, jp2);
        // EXPECT and not ASSERT: a failed ASSERT returns without a value, which does not compile
        // in a method that returns a string.
        EXPECT_FALSE(bytes.empty());
        WriteFile(mDir / name, std::string(bytes.begin(), bytes.end()));
        return mDir / name;
    }

    TempDir mDir;
};

} // namespace

TEST_F(ImageLibJ2K, CodeStreamsAndJp2FilesDecodeLosslessly)
{
    struct Case {
        const char* name;
        int w, h, components;
        bool jp2;
    } cases[] = {{"rgb.j2k", 19, 7, 3, false}, {"rgb.jp2", 40, 33, 3, true}, {"rgba.jp2", 9, 12, 4, true},
                 {"grey.j2k", 5, 5, 1, false}, {"tiny.jp2", 1, 1, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> px = Pattern(c.w, c.h, static_cast<uint32_t>(c.w * 7 + c.h));
        std::string path = WriteJ2K(c.name, px, c.w, c.h, c.components, c.jp2);
        std::vector<uint32_t> expected;
        // The four-channel file is expected opaque too, since the opaque switch is on. The
        // one-channel file is expected to hold the low byte of each pattern word, repeated in the
        // three colours.
        for (uint32_t p : px)
            expected.push_back(0xFF000000 | (c.components == 1 ? (p & 0xFF) * 0x010101u : p & 0xFFFFFF));
        auto image = ImageLib::GetImage(path, false);
        ASSERT_TRUE(image);
        ASSERT_EQ(image->GetWidth(), c.w);
        ASSERT_EQ(image->GetHeight(), c.h);
        EXPECT_EQ(Pixels(*image), expected);
    }
}

TEST_F(ImageLibJ2K, AlphaIsKeptOnlyWithTheOpaqueSwitchOff)
{
    std::vector<uint32_t> px = Pattern(6, 4, 21);
    std::string path = WriteJ2K("a.jp2", px, 6, 4, 4, true);
    ImageLib::gOpaqueJPEG2000 = false;
    auto image = ImageLib::GetJPEG2000Image(path);
    ASSERT_TRUE(image);
    EXPECT_EQ(Pixels(*image), px);
}

TEST_F(ImageLibJ2K, NameWithoutExtensionFindsJ2kThenJp2)
{
    std::vector<uint32_t> px = Pattern(3, 3, 1);
    // There is no pic.j2k here, so the look-up has to go on to .jp2.
    WriteJ2K("pic.jp2", px, 3, 3, 3, true);
    auto image = ImageLib::GetImage(mDir / "pic", false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetBits()[0], px[0] | 0xFF000000);
}

TEST_F(ImageLibJ2K, NothingIsReadWithoutTheKit)
{
    // The file is a valid picture, so the null results below come from the kit alone: first freed,
    // then gone from the modules when loading is tried.
    std::string path = WriteJ2K("p.j2k", Pattern(4, 4), 4, 4, 3, false);
    FreeJ2KCodecLibrary();
    EXPECT_FALSE(ImageLib::GetImage(path));

    platform::RemoveModule("j2k-codec.dll");
    LoadJ2KCodecLibrary();
    EXPECT_FALSE(ImageLib::GetImage(path));
}

TEST_F(ImageLibJ2K, NotAJpeg2000FileGivesNull)
{
    WriteFile(mDir / "junk.jp2", "this is not a picture at all");
    WriteFile(mDir / "empty.j2k", "");
    EXPECT_FALSE(ImageLib::GetImage(mDir / "junk.jp2"));
    EXPECT_FALSE(ImageLib::GetImage(mDir / "empty.j2k"));
    std::vector<uint8_t> good = platform::EncodeJPEG2000(Pattern(8, 8).data(), 8, 8, 3, false);
    // A stream cut short may be refused or decoded in part; both pass, but a picture that does
    // come back must have the full 8 x 8 size.
    for (std::size_t cut : {good.size() / 3, good.size() / 2})
    {
        WriteFile(mDir / "cut.j2k", std::string(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
        auto image = ImageLib::GetImage(mDir / "cut.j2k");
        if (image) {
            EXPECT_EQ(image->GetWidth(), 8);
            EXPECT_EQ(image->GetHeight(), 8);
        }
    }
}

// A fake kit records what the decoder asks of it.
namespace fakekit {

int gVersion = 0x120000;
int gInfoResult = 0;
int gDecodeResult = 0;
int gCloses = 0;
std::string gOptions;
int gSize = 0;
int gPitch = 0;
std::string gStreamBytes;
int gHandle = 0;

int GetVersion() { return gVersion; }
void* OpenCustom(void* user, const platform::J2KStreamCallbacks* cb)
{
    // Read the stream from an offset, as a real kit seeks around.
    char buf[64] = {};
    // A zero result from seek means success. Later tests use a one-byte file, so moving to offset
    // 2 has to succeed even past the end; the read then gives no bytes.
    if (cb->seek(2, user) != 0)
        return nullptr;
    int n = cb->read(buf, sizeof buf, user);
    gStreamBytes.assign(buf, static_cast<std::size_t>(n));
    cb->close(user);
    // The address serves as the handle: it is not null, and the fake never looks behind it.
    return &gHandle;
}
void* OpenFile(const char*) { return nullptr; }
void Close(void*) { ++gCloses; }
// The size given here, 99 x 99, differs from the 3 x 2 of GetResolutionDimensions, so the image's
// size shows which of the two the decoder used. A gInfoResult other than 0 stands for a failure.
int GetInfo(void*, int* w, int* h, int* c)
{
    *w = 99;
    *h = 99;
    *c = 3;
    return gInfoResult;
}
int GetResolutionDimensions(void*, int, int* w, int* h)
{
    *w = 3;
    *h = 2;
    return 0;
}
int Decode(void*, void* buffer, int size, const char* options, int pitch)
{
    gOptions = options;
    gSize = size;
    gPitch = pitch;
    // Writes 3 x 2 words with alpha 0, whatever size says. The 0xFF alpha the test sees is
    // therefore put in by the decoder, not by the kit. The pixels are written even when the result
    // is a failure.
    auto* px = static_cast<uint32_t*>(buffer);
    for (int i = 0; i < 6; ++i)
        px[i] = 0x00123450u + static_cast<uint32_t>(i);
    return gDecodeResult;
}
int GetLastError() { return 0; }
const char* GetErrorStr(int) { return ""; }

std::vector<platform::ModuleExport> Exports(const char* without = "")
{
    std::vector<platform::ModuleExport> all = {
        {"J2K_getVersion", reinterpret_cast<platform::ModuleProc>(&GetVersion)},
        {"J2K_OpenCustom", reinterpret_cast<platform::ModuleProc>(&OpenCustom)},
        {"J2K_OpenFile", reinterpret_cast<platform::ModuleProc>(&OpenFile)},
        {"J2K_Close", reinterpret_cast<platform::ModuleProc>(&Close)},
        {"J2K_GetInfo", reinterpret_cast<platform::ModuleProc>(&GetInfo)},
        {"J2K_GetResolutionDimensions", reinterpret_cast<platform::ModuleProc>(&GetResolutionDimensions)},
        {"J2K_Decode", reinterpret_cast<platform::ModuleProc>(&Decode)},
        {"J2K_getLastError", reinterpret_cast<platform::ModuleProc>(&GetLastError)},
        {"J2K_getErrorStr", reinterpret_cast<platform::ModuleProc>(&GetErrorStr)},
    };
    // Taking out one entry by name gives a kit that is complete but for that function.
    std::erase_if(all, [&](const platform::ModuleExport& e) { return e.name == without; });
    return all;
}

// Called before a test sets a result of its own, since the globals keep their values between
// tests. gSize and gPitch are not touched; Decode overwrites both.
void Reset()
{
    gVersion = 0x120000;
    gInfoResult = 0;
    gDecodeResult = 0;
    gCloses = 0;
    gOptions.clear();
    gStreamBytes.clear();
}

} // namespace fakekit

TEST_F(ImageLibJ2K, DecoderAsksTheKitForFullResolutionArgbWords)
{
    fakekit::Reset();
    FreeJ2KCodecLibrary();
    // The name differs in case from the j2k-codec.dll the other tests register, and loading still
    // has to find it. The built-in kit is freed first and the load comes last, so the fake is the
    // one picked up.
    platform::RegisterModule("J2K-Codec.DLL", fakekit::Exports());
    LoadJ2KCodecLibrary();
    WriteFile(mDir / "f.j2k", "0123456789");
    auto image = ImageLib::GetImage(mDir / "f.j2k", false);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    EXPECT_EQ(Pixels(*image),
              (std::vector<uint32_t>{0xFF123450, 0xFF123451, 0xFF123452, 0xFF123453, 0xFF123454, 0xFF123455}));
    EXPECT_EQ(fakekit::gOptions, "bpp=4,rl=0");
    EXPECT_EQ(fakekit::gSize, 3 * 2 * 4);
    EXPECT_EQ(fakekit::gPitch, 3 * 4);
    EXPECT_EQ(fakekit::gCloses, 1);
    // Seek and read work on the open file.
    EXPECT_EQ(fakekit::gStreamBytes, "23456789");
}

TEST_F(ImageLibJ2K, KitFailuresGiveNullAndCloseTheHandle)
{
    WriteFile(mDir / "f.j2k", "x");
    FreeJ2KCodecLibrary();
    platform::RegisterModule("j2k-codec.dll", fakekit::Exports());
    LoadJ2KCodecLibrary();

    fakekit::Reset();
    // The handle is already open when GetInfo or Decode fails, so the decoder has to close it on
    // those paths as well, and just once.
    fakekit::gInfoResult = 1;
    EXPECT_FALSE(ImageLib::GetImage(mDir / "f.j2k", false));
    EXPECT_EQ(fakekit::gCloses, 1);

    fakekit::Reset();
    fakekit::gDecodeResult = 5;
    EXPECT_FALSE(ImageLib::GetImage(mDir / "f.j2k", false));
    EXPECT_EQ(fakekit::gCloses, 1);

    // Failures of one file leave the kit loaded.
    fakekit::Reset();
    EXPECT_TRUE(ImageLib::GetImage(mDir / "f.j2k", false));
}

// A kit that lacks an entry point or is too old is released at first use,
// and stays unusable until loaded again.
TEST_F(ImageLibJ2K, IncompleteOrOldKitIsReleased)
{
    WriteFile(mDir / "f.j2k", "x");
    const char* entries[] = {"J2K_getVersion",   "J2K_OpenCustom", "J2K_OpenFile",     "J2K_Close",
                             "J2K_GetInfo",      "J2K_GetResolutionDimensions", "J2K_Decode",
                             "J2K_getLastError", "J2K_getErrorStr"};
    for (const char* missing : entries) {
        SCOPED_TRACE(missing);
        fakekit::Reset();
        FreeJ2KCodecLibrary();
        platform::RegisterModule("j2k-codec.dll", fakekit::Exports(missing));
        LoadJ2KCodecLibrary();
        // Loading alone does not check the kit: even an incomplete one counts as loaded here. The
        // first GetImage finds the gap and releases it, and the count falls to 0.
        EXPECT_EQ(platform::ModuleLoadCount("j2k-codec.dll"), 1);
        EXPECT_FALSE(ImageLib::GetImage(mDir / "f.j2k", false));
        EXPECT_EQ(platform::ModuleLoadCount("j2k-codec.dll"), 0);
    }

    fakekit::Reset();
    // One below 0x120000, the lowest version accepted.
    fakekit::gVersion = 0x11FFFF;
    FreeJ2KCodecLibrary();
    platform::RegisterModule("j2k-codec.dll", fakekit::Exports());
    LoadJ2KCodecLibrary();
    EXPECT_FALSE(ImageLib::GetImage(mDir / "f.j2k", false));
    EXPECT_EQ(platform::ModuleLoadCount("j2k-codec.dll"), 0);
    // The version is now good enough, but the kit was already released, so a new load is needed
    // before a picture can be read.
    fakekit::gVersion = 0x120000;
    EXPECT_FALSE(ImageLib::GetImage(mDir / "f.j2k", false));
    LoadJ2KCodecLibrary();
    EXPECT_TRUE(ImageLib::GetImage(mDir / "f.j2k", false));
}

} // namespace imagelibdecoderstest
