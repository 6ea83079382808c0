// datagen: makes the generated part of the game's default data set.
//
//   datagen --out FOLDER --dejavu FOLDER
//
// Writes below FOLDER every picture of the resource manifest (PNG, drawn from
// shapes), the interface sounds (WAV), the menu tune (Ogg Vorbis) and the
// image fonts the hand-written files do not carry (rendered from the DejaVu
// outline fonts found in the --dejavu folder). The same build writes the same
// files.
#include "tools/datagen/Art.h"
#include "tools/datagen/Sound.h"
#include "tools/fontgen/FontGen.h"

#include "graphics/ImageLib.h"
#include "tests/audio/AudioTestData.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

bool MakeImages(const fs::path& root)
{
    for (const datagen::ImageSpec& spec : datagen::AllImages()) {
        datagen::Canvas canvas(spec.width, spec.height);
        spec.draw(canvas);
        const std::vector<uint32_t> pixels = canvas.ToArgb();
        Korvo::ImageLib::Image image;
        image.mWidth = spec.width;
        image.mHeight = spec.height;
        image.mBits = static_cast<uint32_t*>(std::malloc(pixels.size() * sizeof(uint32_t)));
        if (image.mBits == nullptr)
            return false;
        std::memcpy(image.mBits, pixels.data(), pixels.size() * sizeof(uint32_t));
        const fs::path path = root / spec.path;
        fs::create_directories(path.parent_path());
        if (!Korvo::ImageLib::WritePNGImage(path.string(), image)) {
            std::fprintf(stderr, "datagen: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

bool MakeSounds(const fs::path& root)
{
    for (const datagen::SoundSpec& spec : datagen::AllSounds()) {
        const fs::path path = root / spec.path;
        fs::create_directories(path.parent_path());
        const std::vector<uint8_t> bytes = spec.ogg ? audiotest::EncodeOgg(spec.channels, datagen::kSampleRate, spec.samples, 0.2f)
                                                    : datagen::WavFile(spec.channels, datagen::kSampleRate, spec.samples);
        if (!WriteBytes(path, bytes)) {
            std::fprintf(stderr, "datagen: cannot write %s\n", path.string().c_str());
            return false;
        }
    }
    return true;
}

// The fonts the manifest names that are not among the hand-kept files.
bool MakeFonts(const fs::path& root, const fs::path& dejavu)
{
    struct Face {
        const char* out;
        const char* file;
        int size;
    };
    const Face faces[] = {
        {"Default14", "DejaVuSans.ttf", 14},
        {"DefaultBold14", "DejaVuSans-Bold.ttf", 14},
        {"Small10", "DejaVuSans.ttf", 10},
        {"Numbers22", "DejaVuSans-Bold.ttf", 22},
        {"Vostrel28", "DejaVuSerif-Bold.ttf", 28},
    };
    fs::create_directories(root / "fonts");
    for (const Face& face : faces) {
        fontgen::Options options;
        options.fontFile = (dejavu / face.file).string();
        options.pixelSize = face.size;
        options.outBase = (root / "fonts" / face.out).string();
        options.chars = fontgen::DefaultChars();
        std::string error;
        if (!fontgen::Generate(options, error)) {
            std::fprintf(stderr, "datagen: font %s: %s\n", face.out, error.c_str());
            return false;
        }
    }
    return true;
}

int Usage()
{
    std::fprintf(stderr, "usage: datagen --out FOLDER --dejavu FOLDER\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    fs::path out;
    fs::path dejavu;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (arg == "--dejavu" && i + 1 < argc)
            dejavu = argv[++i];
        else
            return Usage();
    }
    if (out.empty() || dejavu.empty())
        return Usage();
    try {
        if (!MakeImages(out) || !MakeSounds(out) || !MakeFonts(out, dejavu))
            return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "datagen: %s\n", e.what());
        return 1;
    }
    return 0;
}
