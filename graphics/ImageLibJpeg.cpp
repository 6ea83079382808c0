// JPEG through libjpeg. The library's fatal errors long-jump back to the
// setjmp of the function that called it, so the work is done in functions
// whose own locals never change after setjmp and which hold no objects with
// destructors; everything that must be released lives in a state record of
// the caller.
#include "graphics/ImageLib.h"

#include "core/PakFile.h"
#include "graphics/ImageLibInternal.h"
#include "platform/DebugOutput.h"
#include "platform/Files.h"

#include <csetjmp>
#include <cstdio>
#include <string>
// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace Korvo::ImageLib {

namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

// The library's messages (its first warning of a file and its error) go to
// the debug output, never straight to the terminal.
void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    platform::OutputDebugText(std::string("libjpeg: ") + text + "\n");
}

// Sends the library's message through its output routine and returns to the
// caller's setjmp.
void ErrorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1);
}

// A data source over a pack-aware file.
struct PakSource {
    jpeg_source_mgr mgr;
    PakFileHandle* file;
    JOCTET buffer[4096];
    bool startOfFile;
    bool atEnd;
};

void InitSource(j_decompress_ptr cinfo)
{
    reinterpret_cast<PakSource*>(cinfo->src)->startOfFile = true;
}

boolean FillInputBuffer(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<PakSource*>(cinfo->src);
    // Past the end of the file the library may ask again and again (once per
    // block of a damaged file); the file is not read again.
    std::size_t got = src->atEnd ? 0 : PakFRead(src->buffer, 1, sizeof src->buffer, src->file);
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
    auto* src = reinterpret_cast<PakSource*>(cinfo->src);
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
    PakSource source;
    jpeg_progress_mgr progress;
    Image* image;
};

bool DecodeJpeg(JpegReadState& s)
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
    // Refused before the library sizes its own buffers by the picture. Grey,
    // colour and four-channel files are the ones a pixel is made from; a
    // file of any other count (up to ten) has no red, green and blue to take.
    if (static_cast<int64_t>(s.cinfo.image_width) * s.cinfo.image_height > kMaxImagePixels)
        return false;
    const int declared = s.cinfo.num_components;
    if (declared != 1 && declared != 3 && declared != 4)
        return false;
    jpeg_start_decompress(&s.cinfo);
    const int components = s.cinfo.output_components;
    const JDIMENSION width = s.cinfo.output_width;
    JSAMPARRAY line = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                   width * static_cast<JDIMENSION>(components), 1);
    s.image = detail::NewImage(width, s.cinfo.output_height);
    if (!s.image)
        return false;
    while (s.cinfo.output_scanline < s.cinfo.output_height) {
        uint32_t* out = s.image->mBits + static_cast<std::size_t>(s.cinfo.output_scanline) * width;
        if (jpeg_read_scanlines(&s.cinfo, line, 1) != 1)
            return false;
        const JSAMPLE* in = line[0];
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
    const Image* image;
};

bool EncodeJpeg(JpegWriteState& s)
{
    if (setjmp(s.error.jump))
        return false;
    jpeg_create_compress(&s.cinfo);
    s.cinfo.image_width = static_cast<JDIMENSION>(s.image->mWidth);
    s.cinfo.image_height = static_cast<JDIMENSION>(s.image->mHeight);
    s.cinfo.input_components = 3;
    s.cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s.cinfo);
    jpeg_set_quality(&s.cinfo, 80, TRUE);
    jpeg_stdio_dest(&s.cinfo, s.file);
    jpeg_start_compress(&s.cinfo, TRUE);
    const int width = s.image->mWidth;
    JSAMPARRAY line = (*s.cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&s.cinfo), JPOOL_IMAGE,
                                                   static_cast<JDIMENSION>(width) * 3, 1);
    while (s.cinfo.next_scanline < s.cinfo.image_height) {
        const uint32_t* in = s.image->mBits + static_cast<std::size_t>(s.cinfo.next_scanline) * width;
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

std::unique_ptr<Image> GetJPEGImage(const std::string& fileName)
{
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (!file)
        return nullptr;
    auto s = std::make_unique<JpegReadState>();
    s->cinfo.err = jpeg_std_error(&s->error.mgr);
    s->error.mgr.error_exit = ErrorExit;
    s->error.mgr.output_message = OutputMessage;
    s->source.file = file;
    bool ok = DecodeJpeg(*s);
    jpeg_destroy_decompress(&s->cinfo);
    PakFClose(file);
    std::unique_ptr<Image> image(s->image);
    if (!ok)
        image.reset();
    return image;
}

bool WriteJPEGImage(const std::string& path, const Image& image)
{
    if (!image.mBits || image.mWidth <= 0 || image.mHeight <= 0)
        return false;
    FILE* file = platform::OpenFile(path, "wb");
    if (!file)
        return false;
    auto s = std::make_unique<JpegWriteState>();
    s->cinfo.err = jpeg_std_error(&s->error.mgr);
    s->error.mgr.error_exit = ErrorExit;
    s->error.mgr.output_message = OutputMessage;
    s->file = file;
    s->image = &image;
    bool ok = EncodeJpeg(*s);
    jpeg_destroy_compress(&s->cinfo);
    // A file that cannot be completed is not a success.
    if (std::fclose(file) != 0)
        ok = false;
    return ok;
}

} // namespace Korvo::ImageLib
