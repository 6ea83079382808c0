// Makers of image files for the image-file tests: TGA and GIF bytes built by
// hand (with a real LZW encoder), PNG and JPEG files written with libpng and
// libjpeg themselves, and pixel patterns and comparisons.
#pragma once

#include "graphics/ImageLib.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace imagelibtest {

using Korvo::ImageLib::Image;

// A deterministic pattern of w x h words with varied channels.
inline std::vector<uint32_t> Pattern(int w, int h, uint32_t seed = 1)
{
    std::vector<uint32_t> px(static_cast<std::size_t>(w) * h);
    uint32_t s = seed * 2654435761u + 12345;
    for (uint32_t& p : px) {
        s = s * 1103515245u + 12345u;
        p = s ^ (s >> 13);
    }
    return px;
}

inline std::vector<uint32_t> Pixels(const Image& image)
{
    return std::vector<uint32_t>(image.mBits, image.mBits + static_cast<std::size_t>(image.mWidth) * image.mHeight);
}

// A picture made by hand, for the writers.
inline std::unique_ptr<Image> MakeImage(int w, int h, const std::vector<uint32_t>& px)
{
    auto image = std::make_unique<Image>();
    image->mWidth = w;
    image->mHeight = h;
    image->mBits = static_cast<uint32_t*>(std::calloc(std::max<std::size_t>(px.size(), 1), sizeof(uint32_t)));
    std::copy(px.begin(), px.end(), image->mBits);
    return image;
}

// Every channel of every pixel within `tolerance` of the expected one.
inline ::testing::AssertionResult Near(const std::vector<uint32_t>& expected, const std::vector<uint32_t>& actual,
                                       int tolerance)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        for (int shift = 0; shift < 32; shift += 8) {
            int e = static_cast<int>(expected[i] >> shift & 0xFF);
            int a = static_cast<int>(actual[i] >> shift & 0xFF);
            if (std::abs(e - a) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel " << i << ": expected " << std::hex << expected[i] << ", got " << actual[i];
        }
    }
    return ::testing::AssertionSuccess();
}

// Near(), looking only at the middle of each size x size block: lossy
// codecs blur colour across block edges.
inline ::testing::AssertionResult NearInBlocks(const std::vector<uint32_t>& expected,
                                               const std::vector<uint32_t>& actual, int width, int size,
                                               int tolerance)
{
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << "sizes " << expected.size() << " and " << actual.size();
    std::vector<uint32_t> e, a;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        int x = static_cast<int>(i % static_cast<std::size_t>(width)) % size;
        int y = static_cast<int>(i / static_cast<std::size_t>(width)) % size;
        if (x >= size / 4 && x < size * 3 / 4 && y >= size / 4 && y < size * 3 / 4) {
            e.push_back(expected[i]);
            a.push_back(actual[i]);
        }
    }
    return Near(e, a, tolerance);
}

// --- TGA ---------------------------------------------------------------------

// An 18-byte header and the pixels as blue, green, red, alpha bytes.
inline std::string TgaBytes(int w, int h, const std::vector<uint32_t>& px, int bitsPerPixel = 32,
                            int descriptor = 0x28)
{
    std::string out(18, '\0');
    out[2] = 2; // uncompressed true colour
    out[12] = static_cast<char>(w & 0xFF);
    out[13] = static_cast<char>(w >> 8 & 0xFF);
    out[14] = static_cast<char>(h & 0xFF);
    out[15] = static_cast<char>(h >> 8 & 0xFF);
    out[16] = static_cast<char>(bitsPerPixel);
    out[17] = static_cast<char>(descriptor);
    for (uint32_t p : px)
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>(p >> shift & 0xFF);
    return out;
}

// --- GIF ---------------------------------------------------------------------

struct LzwResult {
    std::string data;                // the code stream, packed least significant bit first
    std::vector<std::size_t> lengths; // pixels covered by each data code, in order
    int fullAt = -1;                 // index of the code after which the table was full
};

// A GIF LZW encoder. With clearWhenFull off, a full table is simply kept
// (no clear code is sent), as some encoders do.
inline LzwResult EncodeLzw(const std::vector<uint8_t>& indices, int minCodeSize, bool clearWhenFull = true)
{
    LzwResult r;
    const int clear = 1 << minCodeSize;
    int width = minCodeSize + 1;
    int next = clear + 2;
    uint32_t bits = 0;
    int bitCount = 0;
    auto emit = [&](int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += width;
        while (bitCount >= 8) {
            r.data += static_cast<char>(bits & 0xFF);
            bits >>= 8;
            bitCount -= 8;
        }
    };
    std::map<std::pair<int, int>, int> dict;
    std::vector<std::size_t> lengthOf(4096, 1);
    emit(clear);
    int prefix = -1;
    for (uint8_t p : indices) {
        if (prefix < 0) {
            prefix = p;
            continue;
        }
        auto it = dict.find({prefix, p});
        if (it != dict.end()) {
            prefix = it->second;
            continue;
        }
        emit(prefix);
        r.lengths.push_back(lengthOf[prefix]);
        if (next < 4096) {
            dict[{prefix, p}] = next;
            lengthOf[next] = lengthOf[prefix] + 1;
            ++next;
            if (next == 4096 && r.fullAt < 0)
                r.fullAt = static_cast<int>(r.lengths.size()) - 1;
            if (next == (1 << width) + 1 && width < 12)
                ++width;
        }
        if (next == 4096 && clearWhenFull) {
            emit(clear);
            dict.clear();
            next = clear + 2;
            width = minCodeSize + 1;
        }
        prefix = p;
    }
    if (prefix >= 0) {
        emit(prefix);
        r.lengths.push_back(lengthOf[prefix]);
    }
    emit(clear + 1);
    if (bitCount > 0)
        r.data += static_cast<char>(bits & 0xFF);
    return r;
}

// Data split into sub-blocks of at most 255 bytes, ended by a zero length.
inline std::string SubBlocks(const std::string& data, bool terminate = true)
{
    std::string out;
    for (std::size_t i = 0; i < data.size(); i += 255) {
        std::size_t n = std::min<std::size_t>(255, data.size() - i);
        out += static_cast<char>(n);
        out += data.substr(i, n);
    }
    if (terminate)
        out += '\0';
    return out;
}

inline void PutWord(std::string& out, int v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>(v >> 8 & 0xFF);
}

inline std::string ColourTable(const std::vector<uint32_t>& colours)
{
    std::string out;
    for (uint32_t c : colours) {
        out += static_cast<char>(c >> 16 & 0xFF);
        out += static_cast<char>(c >> 8 & 0xFF);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

// log2(size) - 1 for a table size of 2 to 256.
inline int TableBits(std::size_t size)
{
    int bits = 0;
    while ((std::size_t(2) << bits) < size)
        ++bits;
    return bits;
}

struct GifSpec {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> indices;       // in display order, width x height
    std::vector<uint32_t> globalTable;  // empty: none (size a power of two)
    std::vector<uint32_t> localTable;   // empty: none
    int minCodeSize = 8;
    bool interlaced = false;
    int transparent = -1;               // written as a graphic control extension
    std::string before;                 // raw blocks before the image (after the extension)
    std::string after = ";";            // raw bytes after the image
    std::string signature = "GIF89a";
    bool clearWhenFull = true;
};

inline std::vector<uint8_t> InterlacedOrder(const std::vector<uint8_t>& indices, int w, int h)
{
    std::vector<uint8_t> out;
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < h; y += kStep[pass])
            out.insert(out.end(), indices.begin() + static_cast<std::ptrdiff_t>(y) * w,
                       indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * w);
    return out;
}

inline std::string GifBytes(const GifSpec& g, LzwResult* lzwOut = nullptr)
{
    std::string out = g.signature;
    PutWord(out, g.width);
    PutWord(out, g.height);
    int flags = g.globalTable.empty() ? 0 : 0x80 | TableBits(g.globalTable.size());
    out += static_cast<char>(flags);
    out += '\0';
    out += '\0';
    out += ColourTable(g.globalTable);
    if (g.transparent >= 0) {
        out += "\x21\xF9\x04";
        out += '\x01';
        out += std::string(2, '\0');
        out += static_cast<char>(g.transparent);
        out += '\0';
    }
    out += g.before;
    out += ',';
    PutWord(out, 0);
    PutWord(out, 0);
    PutWord(out, g.width);
    PutWord(out, g.height);
    int imageFlags = (g.localTable.empty() ? 0 : 0x80 | TableBits(g.localTable.size())) | (g.interlaced ? 0x40 : 0);
    out += static_cast<char>(imageFlags);
    out += ColourTable(g.localTable);
    out += static_cast<char>(g.minCodeSize);
    LzwResult lzw = EncodeLzw(g.interlaced ? InterlacedOrder(g.indices, g.width, g.height) : g.indices,
                              g.minCodeSize, g.clearWhenFull);
    out += SubBlocks(lzw.data);
    out += g.after;
    if (lzwOut)
        *lzwOut = lzw;
    return out;
}

// --- PNG through libpng ------------------------------------------------------

struct PngSpec {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = PNG_COLOR_TYPE_RGB_ALPHA;
    bool interlaced = false;
    std::vector<std::vector<uint8_t>> rows;   // raw rows in the file's pixel layout
    std::vector<png_color> palette;
    std::vector<uint8_t> trns;                // palette alphas
    bool headerOnly = false;                  // stop after the header chunk
};

struct PngWriter {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

inline bool WritePngBody(PngWriter& w, const PngSpec& s, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(w.png)))
        return false;
    png_init_io(w.png, w.file);
    png_set_IHDR(w.png, w.info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), s.bitDepth,
                 s.colourType, s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!s.palette.empty())
        png_set_PLTE(w.png, w.info, s.palette.data(), static_cast<int>(s.palette.size()));
    if (!s.trns.empty())
        png_set_tRNS(w.png, w.info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
    png_write_info(w.png, w.info);
    if (s.headerOnly)
        return true;
    png_write_image(w.png, rows);
    png_write_end(w.png, w.info);
    return true;
}

inline bool WritePngFile(const std::string& path, const PngSpec& s)
{
    PngWriter w;
    w.file = std::fopen(path.c_str(), "wb");
    if (!w.file)
        return false;
    w.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    w.info = png_create_info_struct(w.png);
    png_set_user_limits(w.png, 0x7FFFFFFF, 0x7FFFFFFF);
    std::vector<png_bytep> rows;
    for (const auto& r : s.rows)
        rows.push_back(const_cast<png_bytep>(r.data()));
    bool ok = WritePngBody(w, s, rows.data());
    png_destroy_write_struct(&w.png, &w.info);
    std::fclose(w.file);
    return ok;
}

// --- JPEG through libjpeg ----------------------------------------------------

struct JpegWriter {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    std::jmp_buf jump;
    jpeg_scan_info scans[MAX_COMPONENTS];
};

inline void JpegWriterError(j_common_ptr cinfo)
{
    // The error manager is the second member, right before the jump buffer.
    auto* w = reinterpret_cast<JpegWriter*>(reinterpret_cast<char*>(cinfo->err) - offsetof(JpegWriter, err));
    std::longjmp(w->jump, 1);
}

inline bool WriteJpegBody(JpegWriter& w, FILE* file, int width, int height, int components, J_COLOR_SPACE space,
                          const std::vector<uint8_t>& samples, int quality, bool progressive)
{
    if (setjmp(w.jump))
        return false;
    jpeg_create_compress(&w.cinfo);
    w.cinfo.image_width = static_cast<JDIMENSION>(width);
    w.cinfo.image_height = static_cast<JDIMENSION>(height);
    w.cinfo.input_components = components;
    w.cinfo.in_color_space = space;
    jpeg_set_defaults(&w.cinfo);
    jpeg_set_quality(&w.cinfo, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&w.cinfo);
    // A scan holds at most four components: more go one scan each.
    if (components > 4) {
        for (int c = 0; c < components; ++c) {
            w.scans[c] = jpeg_scan_info{};
            w.scans[c].comps_in_scan = 1;
            w.scans[c].component_index[0] = c;
            w.scans[c].Se = 63;
        }
        w.cinfo.scan_info = w.scans;
        w.cinfo.num_scans = components;
    }
    jpeg_stdio_dest(&w.cinfo, file);
    jpeg_start_compress(&w.cinfo, TRUE);
    for (int y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPLE*>(samples.data() + static_cast<std::size_t>(y) * width * components);
        jpeg_write_scanlines(&w.cinfo, &row, 1);
    }
    jpeg_finish_compress(&w.cinfo);
    return true;
}

// samples: width x height x components bytes (up to 10 components). A
// progressive file has the library's usual scans (6 for grey, 10 for colour).
inline bool WriteJpegFile(const std::string& path, int width, int height, int components, J_COLOR_SPACE space,
                          const std::vector<uint8_t>& samples, int quality = 95, bool progressive = false)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    auto w = std::make_unique<JpegWriter>();
    w->cinfo.err = jpeg_std_error(&w->err);
    w->err.error_exit = JpegWriterError;
    bool ok = WriteJpegBody(*w, file, width, height, components, space, samples, quality, progressive);
    jpeg_destroy_compress(&w->cinfo);
    std::fclose(file);
    return ok;
}

} // namespace imagelibtest
