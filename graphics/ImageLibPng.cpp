// PNG through libpng. The library reports errors by long-jumping back to the
// setjmp of the function that called it, so the work is done in functions
// whose own locals never change after setjmp and which hold no objects with
// destructors; everything that must be released lives in a state record of
// the caller.
//
// Only the chunks the picture is made of are read (header, palette,
// transparency, image data, end): every other chunk is passed over without
// being kept, so a text chunk that claims a gigabyte costs nothing. The
// library's warnings and errors go to the debug output, never straight to the
// terminal.
#include "graphics/ImageLib.h"

#include "core/PakFile.h"
#include "graphics/ImageLibInternal.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace Korvo::ImageLib {

namespace {

void Report(const char* kind, png_const_charp message)
{
    platform::OutputDebugText(std::string("libpng ") + kind + ": " + (message ? message : "") + "\n");
}

void Warning(png_structp, png_const_charp message)
{
    Report("warning", message);
}

// Must not return: back to the setjmp of the function that called libpng.
void Error(png_structp png, png_const_charp message)
{
    Report("error", message);
    png_longjmp(png, 1);
}

struct PngReadState {
    PakFileHandle* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    Image* image = nullptr;
};

void ReadFromPak(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<PakFileHandle*>(png_get_io_ptr(png));
    if (PakFRead(data, 1, length, file) != length)
        png_error(png, "Read Error");
}

bool DecodePng(PngReadState& s)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, s.file, ReadFromPak);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is passed over.
    png_set_keep_unknown_chunks(s.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    png_read_info(s.png, s.info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);

    // Every file becomes 8-bit blue, green, red, alpha per pixel.
    png_set_expand(s.png);
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_set_expand(s.png);
    png_set_gray_to_rgb(s.png);
    png_set_bgr(s.png);
    // The picture holds 4 bytes per pixel and takes rows one by one: 16-bit
    // channels are cut to 8 bits, and interlaced files are read pass by pass,
    // each pass filling in the rows already in place.
    if (bitDepth == 16)
        png_set_strip_16(s.png);
    int passes = png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    if (png_get_rowbytes(s.png, s.info) != static_cast<png_size_t>(width) * 4)
        return false;

    s.image = detail::NewImage(width, height);
    if (!s.image)
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = reinterpret_cast<png_bytep>(s.image->mBits + static_cast<std::size_t>(y) * width);
            png_read_rows(s.png, &row, nullptr, 1);
        }
    }
    png_read_end(s.png, s.info);
    return true;
}

struct PngWriteState {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    const Image* image = nullptr;
};

bool EncodePng(PngWriteState& s)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_init_io(s.png, s.file);
    png_color_8 significant{};
    significant.red = 8;
    significant.green = 8;
    significant.blue = 8;
    significant.alpha = 8;
    png_set_sBIT(s.png, s.info, &significant);
    png_set_bgr(s.png);
    const int width = s.image->mWidth;
    const int height = s.image->mHeight;
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    for (int y = 0; y < height; ++y) {
        png_bytep row = reinterpret_cast<png_bytep>(s.image->mBits + static_cast<std::size_t>(y) * width);
        png_write_rows(s.png, &row, 1);
    }
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

std::unique_ptr<Image> GetPNGImage(const std::string& fileName)
{
    PngReadState s;
    s.file = PakFOpen(fileName.c_str(), "rb");
    if (!s.file)
        return nullptr;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    bool ok = s.png && s.info && DecodePng(s);
    png_destroy_read_struct(s.png ? &s.png : nullptr, s.info ? &s.info : nullptr, nullptr);
    PakFClose(s.file);
    std::unique_ptr<Image> image(s.image);
    if (!ok)
        image.reset();
    return image;
}

bool WritePNGImage(const std::string& path, const Image& image)
{
    if (!image.mBits || image.mWidth <= 0 || image.mHeight <= 0)
        return false;
    PngWriteState s;
    s.image = &image;
    s.file = platform::OpenFile(path, "wb");
    if (!s.file)
        return false;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    bool ok = s.png && s.info && EncodePng(s);
    png_destroy_write_struct(s.png ? &s.png : nullptr, s.info ? &s.info : nullptr);
    // A file that cannot be completed is not a success.
    if (std::fclose(s.file) != 0)
        ok = false;
    return ok;
}

} // namespace Korvo::ImageLib
