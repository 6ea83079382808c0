// PNG through libpng. The library reports errors by long-jumping back to the
// setjmp of the function that called it, so the work is done in functions
// whose own locals never change after setjmp and which hold no objects with
// destructors; everything that must be released lives in a state record of
// the caller.
#include "platform/codecs/ImageCodecs.h"

#include "platform/system/DebugOutput.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

namespace platform {

namespace {

// Called by the library with its message; it long-jumps on by itself.
void SendMessage(const char* kind, png_const_charp message)
{
    // A string may throw; nothing may escape into the library.
    try {
        OutputDebugText(std::string("libpng ") + kind + ": " + (message ? message : "") + "\n");
    } catch (...) {
    }
}

void OnError(png_structp png, png_const_charp message)
{
    SendMessage("error", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp message)
{
    SendMessage("warning", message);
}

struct PngReadState {
    const ImageSource* source = nullptr;
    const ImageTarget* target = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
};

void ReadFromSource(png_structp png, png_bytep data, png_size_t length)
{
    auto* source = static_cast<const ImageSource*>(png_get_io_ptr(png));
    if (source->read(source->context, data, length) != length)
        png_error(png, "Read Error");
}

bool Decode(PngReadState& s)
{
    if (setjmp(png_jmpbuf(s.png)))
        return false;
    png_set_read_fn(s.png, const_cast<ImageSource*>(s.source), ReadFromSource);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is passed over without
    // being kept, so a text chunk that claims a gigabyte costs nothing.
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

    uint32_t* pixels = s.target->make(s.target->context, width, height);
    if (!pixels)
        return false;
    for (int pass = 0; pass < passes; ++pass) {
        for (png_uint_32 y = 0; y < height; ++y) {
            png_bytep row = reinterpret_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * width);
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
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

bool Encode(PngWriteState& s)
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
    png_set_IHDR(s.png, s.info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(s.png, s.info);
    for (int y = 0; y < s.height; ++y) {
        auto row = reinterpret_cast<png_bytep>(const_cast<uint32_t*>(s.pixels + static_cast<std::size_t>(y) * s.width));
        png_write_rows(s.png, &row, 1);
    }
    png_write_end(s.png, s.info);
    return true;
}

} // namespace

bool DecodePng(const ImageSource& source, const ImageTarget& target)
{
    PngReadState s;
    s.source = &source;
    s.target = &target;
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    bool ok = s.png && s.info && Decode(s);
    png_destroy_read_struct(s.png ? &s.png : nullptr, s.info ? &s.info : nullptr, nullptr);
    return ok;
}

bool EncodePng(std::FILE* file, const uint32_t* pixels, int width, int height)
{
    if (!file || !pixels || width <= 0 || height <= 0)
        return false;
    PngWriteState s;
    s.file = file;
    s.pixels = pixels;
    s.width = width;
    s.height = height;
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (s.png)
        s.info = png_create_info_struct(s.png);
    bool ok = s.png && s.info && Encode(s);
    png_destroy_write_struct(s.png ? &s.png : nullptr, s.info ? &s.info : nullptr);
    return ok;
}

} // namespace platform
