// Shared by the image-decoder fuzz targets: the input is written to a
// temporary file named with the type's extension and read back through the
// image loader, with no alpha companion lookup. Any input must give a picture
// or null, never a crash or a leak.
#pragma once

#include "graphics/ImageLib.h"
#include "platform/system/Process.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

inline int DecodeImageInput(const uint8_t* data, std::size_t size, const char* extension)
{
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("korvo-fuzz-" + std::to_string(platform::CurrentProcessId()) + extension))
            .string();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    if (size > 0)
        std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::unique_ptr<Korvo::ImageLib::Image> image = Korvo::ImageLib::GetImage(path, false);
    if (image) {
        // The last pixel, so that a picture smaller than it claims shows.
        std::size_t count = static_cast<std::size_t>(image->GetWidth()) * image->GetHeight();
        volatile uint32_t last = image->GetBits()[count - 1];
        (void)last;
    }
    std::remove(path.c_str());
    return 0;
}
