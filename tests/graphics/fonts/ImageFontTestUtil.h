// Helpers of the image-font tests: an application that records its
// fatal-error boxes, TGA bytes, a folder with a small hand-made font, and the
// ink of a drawn picture.
#pragma once

#include "graphics/AppServices.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SharedImageRef.h"
#include "graphics/fonts/ImageFont.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fonttest {

// Keeps the texts of its fatal-error boxes; everything else does nothing.
class RecordingApp : public Korvo::AppServices {
public:
    void AddMemoryImage(Korvo::MemoryImage*) override { ++mLiveImages; }
    void RemoveMemoryImage(Korvo::MemoryImage*) override { --mLiveImages; }
    void Remove3DData(Korvo::MemoryImage*) override {}
    bool Is3DAccelerated() override { return false; }
    Korvo::SharedImageRef GetSharedImage(const std::string&, const std::string&) override { return {}; }
    Korvo::NativeDisplay* GetNativeDisplay() override { return nullptr; }
    bool DownloadTexture(Korvo::MemoryImage*, uint32_t*) override { return false; }
    void PopupAnsi(const std::string& text) override { mPopups.push_back(text); }

    std::vector<std::string> mPopups;
    int mLiveImages = 0;
};

// An uncompressed 32-bit TGA, rows from the top; pixels are 0xAARRGGBB.
inline std::string TgaBytes(int w, int h, const std::vector<uint32_t>& px)
{
    std::string out(18, '\0');
    out[2] = 2;
    out[12] = static_cast<char>(w & 0xFF);
    out[13] = static_cast<char>(w >> 8 & 0xFF);
    out[14] = static_cast<char>(h & 0xFF);
    out[15] = static_cast<char>(h >> 8 & 0xFF);
    out[16] = 32;
    out[17] = 0x28; // top-left origin, 8 alpha bits
    for (uint32_t p : px)
        for (int shift = 0; shift < 32; shift += 8)
            out += static_cast<char>(p >> shift & 0xFF);
    return out;
}

// The picture of the hand-made fonts, 16 x 8: opaque white where x < 12
// (three cells of 4 x 8, for the characters A, B and C), transparent beyond.
inline std::string BlockTga()
{
    std::vector<uint32_t> px(16 * 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            px[y * 16 + x] = x < 12 ? 0xFFFFFFFFu : 0u;
    return TgaBytes(16, 8, px);
}

// A descriptor head over BlockTga: layer Face, point size 10, ascent 8,
// characters A, B and C, each a 4 x 8 cell with an advance of 4.
inline const char* kBlockFontHead = "SetDefaultPointSize 10;\n"
                                    "CreateLayer Face;\n"
                                    "LayerSetPointSize Face 10;\n"
                                    "LayerSetImage Face 'block.tga';\n"
                                    "LayerSetAscent Face 8;\n"
                                    "LayerSetImageMap Face ('A', 'B', 'C') ((0, 0, 4, 8), (4, 0, 4, 8), (8, 0, 4, 8));\n"
                                    "LayerSetCharWidths Face ('A', 'B', 'C') (4, 4, 4);\n";

// A scratch folder holding block.tga and descriptors written on request.
class FontFolder {
public:
    FontFolder() { testsupport::WriteFile(mDir / "block.tga", BlockTga()); }

    // Writes the descriptor and gives its path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = mDir / name;
        testsupport::WriteFile(path, text);
        return path;
    }
    std::string Path(const std::string& name) const { return mDir / name; }

    testsupport::TempDir mDir;
};

// The columns and rows that hold a pixel with alpha, as [min, max] each;
// empty (min > max) when nothing was drawn.
struct Ink {
    int minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
    bool Empty() const { return maxX < 0; }
};

inline Ink InkOf(Korvo::MemoryImage& image)
{
    Ink ink;
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < image.mHeight; ++y) {
        for (int x = 0; x < image.mWidth; ++x) {
            if ((bits[y * image.mWidth + x] >> 24) == 0)
                continue;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

// A cleared memory image of that size, bound to no application.
inline std::unique_ptr<Korvo::MemoryImage> Canvas(int width, int height)
{
    auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
    image->Create(width, height);
    image->GetBits();
    return image;
}

// A destination that keeps the unscaled blits a drawing context sends it, in
// order, and draws nothing.
class BlitLog : public Korvo::Image {
public:
    struct Entry {
        Korvo::Image* image;
        int x, y;
        Korvo::Rect src;
        Korvo::Color color;
        int drawMode;
    };

    BlitLog(int width, int height)
    {
        mWidth = width;
        mHeight = height;
    }
    void Blit(Korvo::Image* image, int x, int y, const Korvo::Rect& src, const Korvo::Color& color,
              int drawMode) override
    {
        mBlits.push_back({image, x, y, src, color, drawMode});
    }

    std::vector<Entry> mBlits;
};

inline std::string DataFont(const std::string& name)
{
    return std::string(KORVO_DATA_DIR) + "/fonts/" + name;
}

} // namespace fonttest
