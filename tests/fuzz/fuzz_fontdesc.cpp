// Loads the input as an image-font descriptor, with a small valid TGA beside
// it (block.tga, 16 x 8), then measures and draws with the font at a few
// sizes, scales and tags and through a copy. Any input must give a font that
// loaded or not, never a crash or a leak.
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/fonts/ImageFont.h"
#include "platform/system/Process.h"
#include "tests/fuzz/FuzzFont.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace {

using fuzzapp::ExerciseFont;
using fuzzapp::QuietApp;


bool WriteBytes(const std::string& path, const void* data, std::size_t size)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
    return true;
}

// Removes the scratch folder when the fuzzer exits.
struct FolderGuard {
    std::string path;
    ~FolderGuard()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The folder of the descriptor and its picture, made once.
const std::string& Folder()
{
    static const FolderGuard folder{[] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("korvo-fuzz-fontdesc-" + std::to_string(platform::CurrentProcessId()));
        std::filesystem::create_directories(dir);
        // 16 x 8, 32-bit, top-left origin: opaque white cells left of x 12,
        // a half-transparent red column beyond.
        std::string tga(18, '\0');
        tga[2] = 2;
        tga[12] = 16;
        tga[14] = 8;
        tga[16] = 32;
        tga[17] = 0x28;
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint32_t p = x < 12 ? 0xFFFFFFFFu : 0x80FF0000u;
                for (int shift = 0; shift < 32; shift += 8)
                    tga.push_back(static_cast<char>(p >> shift & 0xFF));
            }
        }
        WriteBytes((dir / "block.tga").string(), tga.data(), tga.size());
        return dir.string();
    }()};
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const std::string path = Folder() + "/font.txt";
    if (!WriteBytes(path, data, size))
        return 0;

    QuietApp app;
    {
        auto canvas = std::make_unique<Korvo::MemoryImage>(&app);
        canvas->Create(48, 40);
        Korvo::Graphics g(canvas.get());

        Korvo::ImageFont font(&app, path);
        ExerciseFont(font, g);

        font.AddTag("shadow");
        font.SetPointSize(font.GetPointSize() + 3);
        ExerciseFont(font, g);

        std::unique_ptr<Korvo::Font> copy(font.Duplicate());
        auto& imageCopy = static_cast<Korvo::ImageFont&>(*copy);
        imageCopy.mForceScaledImagesWhite = true;
        imageCopy.SetScale(0.5);
        imageCopy.RemoveTag("SHADOW");
        ExerciseFont(imageCopy, g);
        (void)font.GetDefine("chars");
    }
    // Every picture the font made or loaded went with it.
    if (app.mLive != 0)
        __builtin_trap();
    return 0;
}
