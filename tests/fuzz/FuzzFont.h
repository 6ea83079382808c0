// What the font fuzz targets share: the application they give their images
// (it keeps count of the pictures alive and keeps the fatal-error boxes quiet:
// a fuzzer makes a great many), and the measuring and drawing a loaded font
// goes through.
#pragma once

#include "graphics/AppServices.h"
#include "graphics/Graphics.h"
#include "graphics/SharedImageRef.h"
#include "graphics/fonts/ImageFont.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fuzzapp {

class QuietApp : public Korvo::AppServices {
public:
    void AddMemoryImage(Korvo::MemoryImage*) override { ++mLive; }
    void RemoveMemoryImage(Korvo::MemoryImage*) override { --mLive; }
    void Remove3DData(Korvo::MemoryImage*) override {}
    bool Is3DAccelerated() override { return false; }
    Korvo::SharedImageRef GetSharedImage(const std::string&, const std::string&) override { return {}; }
    Korvo::NativeDisplay* GetNativeDisplay() override { return nullptr; }
    bool DownloadTexture(Korvo::MemoryImage*, uint32_t*) override { return false; }
    void PopupAnsi(const std::string&) override {}

    int mLive = 0;
};

// Measures and draws 8- and 16-bit text with the font.
inline void ExerciseFont(Korvo::ImageFont& font, Korvo::Graphics& g)
{
    static const std::u16string kPlain = u"AaBb Qq.,-T\u00C9\u00FF";
    static const std::u16string kWide = u"A\u0141\u4E00\uFFFFz";
    // Kept apart, not summed: a hostile file may give widths near INT_MAX.
    volatile int sink[] = {font.StringWidth(kPlain), font.StringWidthW(kWide), font.CharWidth('A'),
                           font.CharWidthKern('B', 'A'), font.CharWidthW(u'\u4E00'), font.GetHeight(),
                           font.GetAscent(), font.GetLineSpacing()};
    (void)sink;
    std::vector<Korvo::Rect> rects;
    int width = 0;
    font.DrawStringEx(&g, 3, 12, kPlain, Korvo::Color(200, 100, 50, 255), Korvo::Rect(), &rects, &width);
    font.DrawStringExW(&g, -5, 30, kWide, Korvo::Color(255, 255, 255, 128), Korvo::Rect(), nullptr, nullptr);
}

} // namespace fuzzapp
