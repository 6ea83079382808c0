// JPEG through libjpeg. The library's fatal errors long-jump back to the
// setjmp of the function that called it, so the work is done in functions
// whose own locals never change after setjmp and which hold no objects with
// destructors; everything that must be released lives in a state record of
// the caller.
#include "platform/codecs/ImageCodecs.h"

#include "platform/system/DebugOutput.h"

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace platform {

namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library's messages (fatal errors and warnings about damaged data).
void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX] = {};
    (*cinfo->err->format_message)(cinfo, text);
    // A string may throw; nothing may escape into the library.
    try {
        OutputDebugText(std::string("libjpeg: ") + text + "\n");
    } catch (...) {
    }
}

// Reports the message and returns to the caller's setjmp.
void ErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

void InstallErrorHandler(JpegError& error)
{
    jpeg_std_error(&error.mgr);
    error.mgr.error_exit = ErrorExit;
    error.mgr.output_message = OutputMessage;
}

// A data source over the caller's reader.
struct ReaderSource {
    jpeg_source_mgr mgr;
    const ImageSource* source;
    JOCTET buffer[4096];
    bool startOfFile;
    bool atEnd;
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<ReaderSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    // Past the end of the file the library may ask again and again (once per
    // block of a damaged file); the file is not read again.
    std::size_t got = src->atEnd ? 0 : src->source->read(src->source->context, src->buffer, sizeof src->buffer);
    if (got == 0) {
        src->atEnd = true;
        if (src->startOfFile)
            ERREXIT(cinfo, JERR_INPUT_EMPTY);
        WARNMS(cinfo, JWRN_JPEG_EOF);
        // A fake end of image, so that a truncated file still ends.
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        got = 2;
    }
    src->mgr.next_input_byte = src->buffer;
    src->mgr.bytes_in_buffer = got;
    src->startOfFile = false;
    return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<ReaderSource*>(cinfo->src);
    if (count <= 0)
        return;
    while (count > static_cast<long>(src->mgr.bytes_in_buffer)) {
        count -= static_cast<long>(src->mgr.bytes_in_buffer);
        FillInputBuffer(cinfo);
    }
    src->mgr.next_input_byte += count;
    src->mgr.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

// A progressive file may hold any number of scans, and each one costs a pass
// over its components' blocks however few bytes it has: a small file of
// thousands of scans would take minutes. Encoders write about ten.
constexpr int kMaxScans = 100;

// Called by the library as it reads the data; gives up past kMaxScans.
void CountScans(j_common_ptr cinfo)
{
    auto* dinfo = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (cinfo->is_decompressor && dinfo->input_scan_number > kMaxScans)
        std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

struct JpegReadState {
    jpeg_decompress_struct cinfo;
    JpegError error;
    ReaderSource source;
    jpeg_progress_mgr progress;
    const ImageTarget* target;
    int64_t maxPixels;
};

bool Decode(JpegReadState& s)
{
    if (setjmp(s.error.jump))
        return false;
    jpeg_create_decompress(&s.cinfo);
    s.source.mgr.init_source = InitSource;
    s.source.mgr.fill_input_buffer = FillInputBuffer;
    s.source.mgr.skip_input_data = SkipInputData;
    s.source.mgr.resync_to_restart = jpeg_resync_to_restart;
    s.source.mgr.term_source = TermSource;
    s.source.mgr.bytes_in_buffer = 0;
    s.source.mgr.next_input_byte = nullptr;
    s.cinfo.src = &s.source.mgr;
    s.progress.progress_monitor = CountScans;
    s.cinfo.progress = &s.progress;

    jpeg_read_header(&s.cinfo, TRUE);
    // Refused before the library sizes its own buffers by the picture.
    if (static_cast<int64_t>(s.cinfo.image_width) * s.cinfo.image_height > s.maxPixels)
        return false;
    // Grey, colour and four-channel files are the ones a pixel is made from;
    // a file of any other count (up to ten) has no red, green and blue to take.
    const int declared = s.cinfo.num_components;
    if (declared != 1 && declared != 3 && declared != 4)
        return false;
#ifdef JCS_EXTENSIONS
    // A colour file is decoded straight into the picture's own blue, green,
    // red, alpha order, the alpha filled opaque: no row to convert after.
    const J_COLOR_SPACE space = s.cinfo.jpeg_color_space;
    const bool direct =
        declared == 3 && (space == JCS_YCbCr || space == JCS_RGB) && std::endian::native == std::endian::little;
    if (direct)
        s.cinfo.out_color_space = JCS_EXT_BGRA;
#else
    const bool direct = false;
#endif
    jpeg_start_decompress(&s.cinfo);
    const int components = s.cinfo.output_components;
    const JDIMENSION width = s.cinfo.output_width;
    uint32_t* pixels = s.target->make(s.target->context, width, s.cinfo.output_height);
    if (!pixels)
        return false;
    // Any other layout is read a row at a time into one line and converted.
    JSAMPARRAY line = direct ? nullptr
                             : (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                            width * static_cast<JDIMENSION>(components), 1);
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        uint32_t* out = pixels + static_cast<std::size_t>(s.cinfo.output_scanline) * width;
        JSAMPROW row = direct ? reinterpret_cast<JSAMPROW>(out) : line[0];
        if (jpeg_read_scanlines(&s.cinfo, &row, 1) != 1)
            return false;
        if (direct)
            continue;
        const JSAMPLE* in = row;
        if (components == 1) {
            for (JDIMENSION x = 0; x < width; ++x)
                out[x] = 0xFF000000u | static_cast<uint32_t>(in[x]) * 0x010101u;
        } else {
            // Red, green and blue lead each pixel of every colour layout the
            // library gives out (a four-channel file is taken the same way).
            for (JDIMENSION x = 0; x < width; ++x, in += components)
                out[x] = 0xFF000000u | static_cast<uint32_t>(in[0]) << 16 | static_cast<uint32_t>(in[1]) << 8 | in[2];
        }
    }
    jpeg_finish_decompress(&s.cinfo);
    return true;
}

struct JpegWriteState {
    jpeg_compress_struct cinfo;
    JpegError error;
    FILE* file;
    const uint32_t* pixels;
    int width;
    int height;
};

bool Encode(JpegWriteState& s)
{
    if (setjmp(s.error.jump))
        return false;
    jpeg_create_compress(&s.cinfo);
    s.cinfo.image_width = static_cast<JDIMENSION>(s.width);
    s.cinfo.image_height = static_cast<JDIMENSION>(s.height);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, 80, TRUE);
    jpeg_stdio_dest(&s.cinfo, s.file);
    jpeg_start_compress(&s.cinfo, TRUE);
    const int width = s.width;
    JSAMPARRAY line = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(width) * 3, 1);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const uint32_t* in = s.pixels + static_cast<std::size_t>(s.cinfo.next_scanline) * width;
        JSAMPLE* out = line[0];
        for (int x = 0; x < width; ++x) {
            out[x * 3] = static_cast<JSAMPLE>(in[x] >> 16 & 0xFF);
            out[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8 & 0xFF);
            out[x * 3 + 2] = static_cast<JSAMPLE>(in[x] & 0xFF);
        }
        jpeg_write_scanlines(&s.cinfo, line, 1);
    }
    jpeg_finish_compress(&s.cinfo);
    return true;
}

} // namespace

bool DecodeJpeg(const ImageSource& source, const ImageTarget& target, int64_t maxPixels)
{
    auto s = std::make_unique<JpegReadState>();
    InstallErrorHandler(s->error);
    s->cinfo.err = &s->error.mgr;
    s->source.source = &source;
    s->target = &target;
    s->maxPixels = maxPixels;
    bool ok = Decode(*s);
    jpeg_destroy_decompress(&s->cinfo);
    return ok;
}

bool EncodeJpeg(std::FILE* file, const uint32_t* pixels, int width, int height)
{
    if (!file || !pixels || width <= 0 || height <= 0)
        return false;
    auto s = std::make_unique<JpegWriteState>();
    InstallErrorHandler(s->error);
    s->cinfo.err = &s->error.mgr;
    s->file = file;
    s->pixels = pixels;
    s->width = width;
    s->height = height;
    bool ok = Encode(*s);
    jpeg_destroy_compress(&s->cinfo);
    return ok;
}

} // namespace platform
