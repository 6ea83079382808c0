// Loads the input as the character-widths file of an image font in its older
// form (one picture of characters side by side, 16 x 8 here), then measures
// and draws with the font at a few sizes, scales and tags and through a copy.
// Any input must give a font that loaded or not, never a crash or a leak.
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "tests/fuzz/FuzzFont.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using fuzzapp::ExerciseFont;
using fuzzapp::QuietApp;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static const fuzzscratch::Folder folder("fontwidths");
    const std::string path = folder / "widths.txt";
    if (!fuzzscratch::WriteBytes(path, data, size))
        return 0;

    QuietApp app;
    {
        // Opaque white cells left of x 12, a half-transparent red column beyond.
        std::vector<uint32_t> pixels(16 * 8);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = i % 16 < 12 ? 0xFFFFFFFFu : 0x80FF0000u;
        Korvo::MemoryImage strip(&app);
        strip.SetBits(pixels.data(), 16, 8);
        auto canvas = std::make_unique<Korvo::MemoryImage>(&app);
        canvas->Create(48, 40);
        Korvo::Graphics g(canvas.get());

        Korvo::ImageFont font(&strip, path);
        fuzzscratch::Remove(path); // read whole by now
        ExerciseFont(font, g);

        font.AddTag("shadow");
        font.SetPointSize(font.GetPointSize() + 3);
        ExerciseFont(font, g);

        std::unique_ptr<Korvo::Font> copy(font.Duplicate());
        auto& imageCopy = static_cast<Korvo::ImageFont&>(*copy);
        imageCopy.mForceScaledImagesWhite = true;
        imageCopy.SetScale(0.5);
        ExerciseFont(imageCopy, g);
        imageCopy.SetScale(2.5);
        ExerciseFont(imageCopy, g);
    }
    // Every picture the font made went with it.
    if (app.mLive != 0)
        __builtin_trap();
    return 0;
}
