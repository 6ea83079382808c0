// Malformed image files: every one gives null (or, where a decoder keeps what
// it reached, a picture of the declared size) and none reads past a buffer.
// Run under the sanitizers to make the second half of that claim.
#include "graphics/ImageLib.h"

#include "ImageLibTestUtil.h"
#include "platform/system/DebugOutput.h"
#include "platform/codecs/J2KCodec.h"
#include "tests/support/J2KFixtures.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>


// Apart from the helpers of the other test files built beside this one.
namespace imagelibmalformedtest {

using namespace Korvo;
using namespace imagelibtest;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

std::string GoodGif()
{
    GifSpec g;
    g.width = 23;
    g.height = 19;
    g.indices.resize(23 * 19);
    for (std::size_t i = 0; i < g.indices.size(); ++i)
        g.indices[i] = static_cast<uint8_t>((i * 7 + i / 23) % 16);
    g.globalTable.resize(16, 0x808080);
    g.minCodeSize = 4;
    g.transparent = 3;
    g.interlaced = true;
    return GifBytes(g);
}

std::string GoodPng(const TempDir& dir)
{
    std::vector<uint32_t> px = Pattern(21, 13, 9);
    std::unique_ptr<ImageLib::Image> image = MakeImage(21, 13, px);
    EXPECT_TRUE(ImageLib::WritePNGImage(dir / "good.png", *image));
    return testsupport::ReadFile(dir / "good.png");
}

std::string GoodJpeg(const TempDir& dir)
{
    std::vector<uint8_t> samples;
    for (uint32_t p : Pattern(24, 16 * 3, 3))
        samples.push_back(static_cast<uint8_t>(p >> 8));
    EXPECT_TRUE(WriteJpegFile(dir / "good.jpg", 24, 16, 3, JCS_RGB, samples));
    return testsupport::ReadFile(dir / "good.jpg");
}

std::string GoodJ2K()
{
    std::vector<uint8_t> bytes = platform::EncodeJPEG2000(Pattern(16, 8).data(), 16, 8, 3, true);
    return std::string(bytes.begin(), bytes.end());
}

std::unique_ptr<ImageLib::Image> Decode(const TempDir& dir, const std::string& ext, const std::string& bytes)
{
    WriteFile(dir / ("m" + ext), bytes);
    return ImageLib::GetImage(dir / ("m" + ext), false);
}

// Codes of given widths packed least significant bit first, as sub-blocks.
std::string PackCodes(const std::vector<std::pair<int, int>>& codes)
{
    std::string data;
    uint32_t bits = 0;
    int count = 0;
    for (auto [code, width] : codes) {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            count -= 8;
        }
    }
    if (count > 0)
        data += static_cast<char>(bits & 0xFF);
    return SubBlocks(data);
}

// A 4 x 1 GIF of a four-colour table with the given raw image data after the
// minimum code size byte.
std::string GifWithData(int minCodeSize, const std::string& data)
{
    std::string out = "GIF89a";
    PutWord(out, 4);
    PutWord(out, 1);
    out += '\x81';
    out += std::string(2, '\0');
    out += ColourTable({0x111111, 0x222222, 0x333333, 0x444444});
    out += ',';
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, 4);
    PutWord(out, 1);
    out += '\0';
    out += static_cast<char>(minCodeSize);
    return out + data + ";";
}

uint32_t Crc32(const std::string& bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string BigEndian32(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF), static_cast<char>(v >> 8 & 0xFF),
            static_cast<char>(v & 0xFF)};
}

// A PNG chunk with its checksum; the length field says `claimed` bytes when
// that is given, whatever the data holds.
std::string PngChunk(const std::string& type, const std::string& data, int64_t claimed = -1)
{
    return BigEndian32(static_cast<uint32_t>(claimed < 0 ? static_cast<int64_t>(data.size()) : claimed)) + type +
           data + BigEndian32(Crc32(type + data));
}

// A good PNG file with `before` put right after its header chunk and `after`
// right before its end chunk.
std::string PngWith(const std::string& good, const std::string& before, const std::string& after)
{
    const std::size_t headerEnd = 8 + 25;
    const std::size_t endChunk = good.size() - 12;
    return good.substr(0, headerEnd) + before + good.substr(headerEnd, endChunk - headerEnd) + after +
           good.substr(endChunk);
}

} // namespace

// Every prefix of a good file: PNG files and the headers of every type give
// null; a GIF or TGA cut inside its pixel data keeps the declared size.
TEST(ImageLibMalformed, EveryTruncationIsHandled)
{
    TempDir dir;
    std::string tga = TgaBytes(7, 5, Pattern(7, 5));
    std::string gif = GoodGif();
    std::string png = GoodPng(dir);
    std::string jpeg = GoodJpeg(dir);
    LoadJ2KCodecLibrary();
    std::string j2k = GoodJ2K();
    struct Case {
        const char* ext;
        const std::string& bytes;
        std::size_t headerSize; // shorter files give null
        bool partialIsNull;     // a cut inside the data gives null too
        int w, h;
    } cases[] = {
        {".tga", tga, 18, false, 7, 5},     {".gif", gif, gif.find(',') + 11, false, 23, 19},
        {".png", png, png.size(), true, 21, 13}, {".jpg", jpeg, 0, false, 24, 16},
        {".jp2", j2k, 0, false, 16, 8},
    };
    for (const Case& c : cases) {
        for (std::size_t n = 0; n < c.bytes.size(); n += (n < 64 ? 1 : 7)) {
            SCOPED_TRACE(::testing::Message() << c.ext << " cut at " << n);
            auto image = Decode(dir, c.ext, c.bytes.substr(0, n));
            if (n < c.headerSize || (c.partialIsNull && n < c.bytes.size())) {
                EXPECT_FALSE(image);
            } else if (image) {
                EXPECT_EQ(image->GetWidth(), c.w);
                EXPECT_EQ(image->GetHeight(), c.h);
            }
        }
    }
    FreeJ2KCodecLibrary();
}

// Deterministic corruptions of good files: whatever comes back is a sound
// picture, and nothing crashes.
TEST(ImageLibMalformed, CorruptedBytesNeverCrash)
{
    TempDir dir;
    LoadJ2KCodecLibrary();
    struct Case {
        const char* ext;
        std::string bytes;
    } cases[] = {{".tga", TgaBytes(6, 4, Pattern(6, 4))},
                 {".gif", GoodGif()},
                 {".png", GoodPng(dir)},
                 {".jpg", GoodJpeg(dir)},
                 {".j2k", GoodJ2K()}};
    uint32_t s = 99;
    for (const Case& c : cases) {
        for (int round = 0; round < 150; ++round) {
            std::string bytes = c.bytes;
            for (int k = 0; k < 1 + round % 4; ++k) {
                s = s * 1103515245u + 12345u;
                std::size_t at = (s >> 8) % bytes.size();
                bytes[at] = static_cast<char>(s >> 24);
            }
            SCOPED_TRACE(::testing::Message() << c.ext << " round " << round);
            auto image = Decode(dir, c.ext, bytes);
            if (image) {
                ASSERT_GT(image->GetWidth(), 0);
                ASSERT_GT(image->GetHeight(), 0);
                ASSERT_NE(image->GetBits(), nullptr);
            }
        }
    }
    FreeJ2KCodecLibrary();
}

TEST(ImageLibMalformed, EmptyAndForeignFilesGiveNull)
{
    TempDir dir;
    LoadJ2KCodecLibrary();
    for (const char* ext : {".tga", ".gif", ".png", ".jpg", ".j2k", ".jp2"}) {
        SCOPED_TRACE(ext);
        EXPECT_FALSE(Decode(dir, ext, ""));
        EXPECT_FALSE(Decode(dir, ext, "plain text, not a picture of any kind"));
    }
    FreeJ2KCodecLibrary();
}

// Sizes beyond what any picture of the game needs are refused before any
// buffer of that size is made.
TEST(ImageLibMalformed, HugeDeclaredSizesGiveNull)
{
    TempDir dir;
    EXPECT_FALSE(Decode(dir, ".tga", TgaBytes(65535, 65535, Pattern(4, 4))));

    GifSpec g;
    g.width = 1;
    g.height = 1;
    g.indices = {0};
    g.globalTable = {0, 0};
    g.minCodeSize = 2;
    std::string gif = GifBytes(g);
    std::size_t d = gif.find(',');
    gif.replace(d + 5, 4, "\xFF\xFF\xFF\xFF");
    EXPECT_FALSE(Decode(dir, ".gif", gif));

    PngSpec png;
    png.width = 100000;
    png.height = 100000;
    png.colourType = PNG_COLOR_TYPE_RGB;
    png.headerOnly = true;
    ASSERT_TRUE(WritePngFile(dir / "huge.png", png));
    EXPECT_FALSE(ImageLib::GetImage(dir / "huge.png", false));

    std::string jpeg = GoodJpeg(dir);
    std::size_t sof = jpeg.find("\xFF\xC0");
    ASSERT_NE(sof, std::string::npos);
    jpeg.replace(sof + 5, 4, "\xFF\xDC\xFF\xDC"); // 65500 x 65500
    EXPECT_FALSE(Decode(dir, ".jpg", jpeg));
}

TEST(ImageLibMalformed, GifHeadersAndTablesCutShortGiveNull)
{
    TempDir dir;
    EXPECT_FALSE(Decode(dir, ".gif", "GIF88a"));
    EXPECT_FALSE(Decode(dir, ".gif", "GIF89"));
    // A global table that claims 256 entries and holds 2.
    std::string gif = "GIF89a";
    PutWord(gif, 1);
    PutWord(gif, 1);
    gif += '\x87';
    gif += std::string(2, '\0');
    gif += std::string(6, '\x10');
    EXPECT_FALSE(Decode(dir, ".gif", gif));
    // No image before the trailer, and none at all.
    std::string noImage = GifWithData(2, "").substr(0, 19);
    EXPECT_FALSE(Decode(dir, ".gif", noImage + ";"));
    EXPECT_FALSE(Decode(dir, ".gif", noImage));
    // A zero-sized image.
    GifSpec g;
    g.width = 0;
    g.height = 3;
    g.globalTable = {0, 0};
    g.minCodeSize = 2;
    EXPECT_FALSE(Decode(dir, ".gif", GifBytes(g)));
}

TEST(ImageLibMalformed, GifCodeStreamFaultsEndTheImage)
{
    TempDir dir;
    const uint32_t c0 = 0xFF111111, c1 = 0xFF222222, c2 = 0xFF333333;
    struct Case {
        const char* what;
        int minCodeSize;
        std::vector<std::pair<int, int>> codes;
        std::vector<uint32_t> expected; // null picture when empty
    } cases[] = {
        {"codes after a clear", 2, {{4, 3}, {0, 3}, {1, 3}, {2, 3}, {5, 3}}, {c0, c1, c2, 0}},
        {"first code is not a root", 2, {{4, 3}, {6, 3}, {0, 3}}, {0, 0, 0, 0}},
        {"code above the next free", 2, {{4, 3}, {1, 3}, {7, 3}, {0, 3}}, {c1, 0, 0, 0}},
        {"code equal to the next free", 2, {{4, 3}, {1, 3}, {6, 3}, {5, 3}}, {c1, c1, c1, 0}},
        {"only clear codes", 2, {{4, 3}, {4, 3}, {4, 3}, {5, 3}}, {0, 0, 0, 0}},
        {"end code at once", 2, {{5, 3}}, {0, 0, 0, 0}},
        {"more pixels than the picture", 2, {{4, 3}, {0, 3}, {0, 3}, {6, 3}, {7, 3}, {8, 4}}, {c0, c0, c0, c0}},
        {"code size 0", 0, {{1, 1}}, {}},
        {"code size 12", 12, {{4096, 13}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = Decode(dir, ".gif", GifWithData(c.minCodeSize, PackCodes(c.codes)));
        if (c.expected.empty()) {
            EXPECT_FALSE(image);
            continue;
        }
        ASSERT_TRUE(image);
        EXPECT_EQ(Pixels(*image), c.expected);
    }
}

TEST(ImageLibMalformed, GifExtensionsOfAnyShapeAreSafe)
{
    TempDir dir;
    GifSpec g;
    g.width = 2;
    g.height = 1;
    g.indices = {0, 1};
    g.globalTable = {0x0000AA, 0x0000BB};
    g.minCodeSize = 2;
    // A graphic control block too short to hold an index is ignored.
    g.before = std::string("\x21\xF9\x02\x01\x00\x00", 6);
    auto shortGce = Decode(dir, ".gif", GifBytes(g));
    ASSERT_TRUE(shortGce);
    EXPECT_EQ(Pixels(*shortGce), (std::vector<uint32_t>{0xFF0000AA, 0xFF0000BB}));
    // An extension whose sub-block runs past the end of the file.
    EXPECT_FALSE(Decode(dir, ".gif", GifBytes(g).substr(0, 19) + "\x21\xFE\x40" + "abc"));
    EXPECT_FALSE(Decode(dir, ".gif", GifBytes(g).substr(0, 19) + "\x21"));
}

// A file of a few hundred bytes whose text chunk claims about a gigabyte: the
// chunk is passed over, so the load gives null at once rather than after
// making a buffer of that size.
TEST(ImageLibMalformed, PngChunkClaimingAGigabyteGivesNullAtOnce)
{
    TempDir dir;
    std::unique_ptr<ImageLib::Image> pixel = MakeImage(1, 1, {0x80402010});
    ASSERT_TRUE(ImageLib::WritePNGImage(dir / "pixel.png", *pixel));
    const std::string good = testsupport::ReadFile(dir / "pixel.png");
    for (const char* type : {"tEXt", "zTXt", "iTXt"}) {
        for (bool afterData : {false, true}) {
            SCOPED_TRACE(::testing::Message() << type << (afterData ? " after" : " before") << " the data");
            std::string text = std::string("Comment") + '\0' + std::string(120, 'x');
            std::string chunk = PngChunk(type, text, 0x3FFFFFF0).substr(0, 8 + text.size());
            std::string bytes = afterData ? PngWith(good, "", chunk) : PngWith(good, chunk, "");
            EXPECT_LT(bytes.size(), 240u);
            EXPECT_FALSE(Decode(dir, ".png", bytes));
        }
    }
}

// Text, gamma and private chunks around the data leave the picture as it is.
TEST(ImageLibMalformed, PngChunksBesideThePictureAreIgnored)
{
    TempDir dir;
    const std::string good = GoodPng(dir);
    const std::string text = std::string("Title") + '\0' + "mahjong";
    const std::string before = PngChunk("tEXt", text) + PngChunk("gAMA", BigEndian32(45455)) +
                               PngChunk("zTXt", std::string("Note") + '\0' + '\0' + "not deflate data");
    const std::string after = PngChunk("iTXt", std::string("Key") + '\0' + std::string(4, '\0') + "text") +
                              PngChunk("prVt", std::string(300, '\7'));
    auto plain = Decode(dir, ".png", good);
    auto withChunks = Decode(dir, ".png", PngWith(good, before, after));
    ASSERT_TRUE(plain);
    ASSERT_TRUE(withChunks);
    EXPECT_EQ(Pixels(*withChunks), Pixels(*plain));
}

// A hundred-byte JPEG-2000 stream declaring 327,691 x 5 pixels in 29,791
// tiles gives null at once, as a code stream and in a JP2 file.
TEST(ImageLibMalformed, J2kDeclaringTensOfThousandsOfTilesGivesNullAtOnce)
{
    TempDir dir;
    LoadJ2KCodecLibrary();
    const testsupport::J2KHeaderSpec spec{327691, 5, 11, 5, 3};
    for (const auto& [ext, bytes] : {std::pair{".j2k", testsupport::J2KCodeStream(spec)},
                                     std::pair{".jp2", testsupport::J2KInJP2(spec)}}) {
        SCOPED_TRACE(ext);
        EXPECT_LT(bytes.size(), 200u);
        EXPECT_FALSE(Decode(dir, ext, bytes));
    }
    FreeJ2KCodecLibrary();
}

// What the decoding libraries have to say about damaged files goes to the
// debug output: nothing reaches the terminal unless debug output is on.
TEST(ImageLibMalformed, DamagedFilesPrintNothingUnlessDebugOutputIsOn)
{
    TempDir dir;
    LoadJ2KCodecLibrary();
    const std::string png = GoodPng(dir);
    const std::string jpeg = GoodJpeg(dir);
    const std::string j2k = GoodJ2K();
    std::string badCrc = png;
    badCrc[png.size() - 20] ^= 0x5A; // inside the last data chunk
    const std::pair<const char*, std::string> damaged[] = {
        {".png", png.substr(0, png.size() / 2)}, {".png", badCrc},
        {".jpg", jpeg.substr(0, jpeg.size() / 2)}, {".jpg", jpeg.substr(0, 200) + std::string(100, '\x55')},
        {".jp2", j2k.substr(0, j2k.size() / 2)},  {".gif", GoodGif().substr(0, 40)},
        {".tga", TgaBytes(7, 5, Pattern(7, 5)).substr(0, 30)},
    };
    const bool wasOn = platform::DebugOutputEnabled();
    for (bool on : {false, true}) {
        SCOPED_TRACE(on ? "debug output on" : "debug output off");
        platform::SetDebugOutputEnabled(on);
        platform::DebugOutputCapture debug;
        ::testing::internal::CaptureStderr();
        for (const auto& [ext, bytes] : damaged)
            Decode(dir, ext, bytes);
        const std::string printed = ::testing::internal::GetCapturedStderr();
        for (const char* library : {"libpng error", "libjpeg", "OpenJPEG"}) {
            SCOPED_TRACE(library);
            EXPECT_NE(debug.Text().find(library), std::string::npos);
            EXPECT_EQ(printed.find(library) != std::string::npos, on);
        }
        if (!on) {
            EXPECT_EQ(printed, "");
        }
    }
    platform::SetDebugOutputEnabled(wasOn);
    FreeJ2KCodecLibrary();
}

} // namespace imagelibmalformedtest
