// fontgen: makes an image font from an installed outline font.
//
//   fontgen --font FILE --size PIXELS --out BASE [--chars RANGES] [--width N]
//           [--no-shadow] [--legacy]
//
// Writes the descriptor BASE and its image BASE.tga, or with --legacy the
// image BASE.tga and the widths file BASE.widths. RANGES is a list such as "32-126,160-255" (the default).
#include "tools/fontgen/FontGen.h"

#include "core/StringUtil.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: fontgen --font FILE --size PIXELS --out BASE [--chars RANGES] [--width N]\n"
                 "               [--no-shadow] [--legacy]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    fontgen::Options options;
    options.chars = fontgen::DefaultChars();
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--font" && hasValue) {
            options.fontFile = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (!Korvo::StringToInt(argv[++i], options.pixelSize))
                return Usage();
        } else if (arg == "--out" && hasValue) {
            options.outBase = argv[++i];
        } else if (arg == "--chars" && hasValue) {
            if (!fontgen::ParseCharRanges(argv[++i], options.chars)) {
                std::fprintf(stderr, "fontgen: bad character ranges (codes 0 to 255)\n");
                return 2;
            }
        } else if (arg == "--width" && hasValue) {
            if (!Korvo::StringToInt(argv[++i], options.imageWidth) || options.imageWidth < 1)
                return Usage();
        } else if (arg == "--no-shadow") {
            options.shadow = false;
        } else if (arg == "--legacy") {
            options.legacy = true;
        } else {
            return Usage();
        }
    }
    if (options.fontFile.empty() || options.outBase.empty() || options.pixelSize == 0)
        return Usage();

    std::string error;
    if (!fontgen::Generate(options, error)) {
        std::fprintf(stderr, "fontgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
