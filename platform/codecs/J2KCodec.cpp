// The JPEG-2000 kit over OpenJPEG. A handle keeps the whole stream in memory:
// the callers' streams can only seek and read, while OpenJPEG wants to know the
// stream's length, and a copy lets every decode start from a fresh codec.
#include "platform/codecs/J2KCodec.h"

#include "platform/system/DebugOutput.h"
#include "platform/files/Files.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

namespace platform {

namespace {

// Entry points return these codes or leave them in tLastError, and GetErrorStr turns them into
// text. kErrNone has to stay 0, because Inspect takes any nonzero result of CheckDeclaredShape for
// an error.
enum J2KError {
    kErrNone = 0,
    kErrArgument = 1,
    kErrRead = 2,
    kErrFormat = 3,
    kErrHeader = 4,
    kErrDecode = 5,
    kErrOption = 6,
    kErrBuffer = 7,
    kErrMemory = 8,
    kErrUnsupported = 9,
    kErrTooLarge = 10,
};

// One slot per thread, so GetLastError answers for calls made on the same thread. Successful
// opens, queries and decodes reset it to kErrNone; Close leaves it alone.
thread_local int tLastError = kErrNone;

// Hands the code back so that functions returning a code can record and return it in one
// statement; those returning a pointer call it and then return null.
int Fail(int code)
{
    tLastError = code;
    return code;
}

// Headers and files no bigger than this are read; bigger ones are refused.
constexpr std::size_t kMaxStreamBytes = std::size_t(1) << 30;

// What the opaque handle points to. Inspect fills in format and shape once at opening, and Decode
// later measures the caller's buffer against that shape. The data must not change while a Decoder
// reads it, since MemoryStream borrows the pointer.
struct J2KHandle {
    std::vector<uint8_t> data;
    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    int width = 0;
    int height = 0;
    int components = 0;
    // Set by OpenCustom; a handle from OpenFile keeps both null, so Close has nothing to call for
    // it.
    void* user = nullptr;
    void (*close)(void* user) = nullptr;
};

// --- OpenJPEG over a block of memory ---------------------------------------

struct MemoryStream {
    const uint8_t* data;
    std::size_t size;
    // May lie beyond size after a skip, which is why MemRead compares the two before it subtracts.
    std::size_t pos;
};

// Gives what is left when fewer than count bytes remain, then -1, which is OpenJPEG's sign for the
// end of the stream. With size 10 and pos 8, a request for 4 yields 2 bytes and the next one
// yields -1.
OPJ_SIZE_T MemRead(void* dest, OPJ_SIZE_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (s->pos >= s->size)
        return static_cast<OPJ_SIZE_T>(-1);
    std::size_t n = std::min<std::size_t>(count, s->size - s->pos);
    std::memcpy(dest, s->data + s->pos, n);
    s->pos += n;
    return n;
}

OPJ_OFF_T MemSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (count < 0) {
        // A skip to before the first byte is refused and pos stays put: from pos 5, a skip of -5
        // reaches 0 and -6 fails.
        if (static_cast<std::size_t>(-count) > s->pos)
            return -1;
        s->pos -= static_cast<std::size_t>(-count);
        return count;
    }
    // Skipping past the end is allowed; later reads then find nothing.
    std::size_t room = SIZE_MAX - s->pos;
    // Capping the step at the room left below SIZE_MAX keeps pos from wrapping round to the start
    // of the data.
    s->pos += std::min<std::size_t>(static_cast<std::size_t>(count), room);
    return count;
}

// Seeking exactly to the end is allowed, but unlike MemSkip this refuses to go beyond it.
OPJ_BOOL MemSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<MemoryStream*>(user);
    if (offset < 0 || static_cast<uint64_t>(offset) > s->size)
        return OPJ_FALSE;
    s->pos = static_cast<std::size_t>(offset);
    return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

// OpenJPEG's warnings and errors (each ends with its own line break) go to
// the debug output, never straight to the terminal.
void ToDebugOutput(const char* message, void*)
{
    OutputDebugText(std::string("OpenJPEG: ") + (message ? message : ""));
}

// A codec with its stream and the image read from the header. The destructor
// releases whatever was made.
struct Decoder {
    // OpenJPEG keeps a pointer to this member, so a Decoder must stay at its address while its
    // stream is in use.
    MemoryStream mem{};
    opj_stream_t* stream = nullptr;
    opj_codec_t* codec = nullptr;
    opj_image_t* image = nullptr;

    ~Decoder()
    {
        if (image)
            opj_image_destroy(image);
        if (codec)
            opj_destroy_codec(codec);
        if (stream)
            opj_stream_destroy(stream);
    }

    // Builds the stream and codec over the handle's bytes and parses up to the first tile, leaving
    // the image without samples. Call it once per Decoder, because a second call would overwrite
    // pointers the destructor has to release. After a failure the destructor cleans up whatever
    // was made.
    bool ReadHeader(const J2KHandle& h)
    {
        mem = MemoryStream{h.data.data(), h.data.size(), 0};
        stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
        codec = opj_create_decompress(h.format);
        if (!stream || !codec)
            return false;
        opj_stream_set_user_data(stream, &mem, nullptr);
        // OpenJPEG cannot find the length through the callbacks, so it has to be told before
        // reading starts.
        opj_stream_set_user_data_length(stream, mem.size);
        opj_stream_set_read_function(stream, MemRead);
        opj_stream_set_skip_function(stream, MemSkip);
        opj_stream_set_seek_function(stream, MemSeek);
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, ToDebugOutput, nullptr);
        opj_set_error_handler(codec, ToDebugOutput, nullptr);
        opj_dparameters_t params;
        opj_set_default_decoder_parameters(&params);
        if (!opj_setup_decoder(codec, &params))
            return false;
        return opj_read_header(stream, codec, &image) && image != nullptr;
    }
};

// Size and components of a decoded or header-only image, checked for what
// the kit turns into pixels.
bool ImageShape(const opj_image_t* image, int& width, int& height, int& components)
{
    // The fields are unsigned, so their order is checked before the subtraction, which would
    // otherwise wrap to a huge size.
    if (image->x1 <= image->x0 || image->y1 <= image->y0)
        return false;
    uint32_t w = image->x1 - image->x0;
    uint32_t h = image->y1 - image->y0;
    if (int64_t(w) * h > kJ2KMaxPixels || image->numcomps < 1 || image->numcomps > 4 || !image->comps)
        return false;
    for (uint32_t c = 0; c < image->numcomps; ++c) {
        const opj_image_comp_t& comp = image->comps[c];
        // SampleAt divides by dx and dy, and Sample8 shifts by amounts derived from prec, so both
        // depend on these limits.
        if (comp.dx == 0 || comp.dy == 0 || comp.prec < 1 || comp.prec > 31)
            return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    components = static_cast<int>(image->numcomps);
    return true;
}

// --- The main header, read before OpenJPEG sees it ---------------------------

uint32_t Get32(const uint8_t* p)
{
    // Big-endian, as JPEG-2000 stores its numbers: the bytes 00 00 01 02 give 258.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Where the code stream of a JP2 file starts: in its first top-level "jp2c"
// box, the box OpenJPEG decodes. False when there is none.
bool FindCodeStream(const std::vector<uint8_t>& data, std::size_t& start)
{
    std::size_t pos = 0;
    // Each box starts with a 32-bit length, counted from the box's own first byte, and a four-byte
    // type. The length check at the end of the loop keeps pos within the data, so this subtraction
    // cannot wrap.
    while (data.size() - pos >= 8) {
        const uint8_t* box = data.data() + pos;
        uint64_t length = Get32(box);
        std::size_t header = 8;
        // A length of 1 says that the real one follows the type as 64 bits, which makes the box
        // header 16 bytes instead of 8.
        if (length == 1) {
            if (data.size() - pos < 16)
                return false;
            length = uint64_t(Get32(box + 8)) << 32 | Get32(box + 12);
            header = 16;
        } else if (length == 0) {
            length = data.size() - pos; // the last box runs to the end
        }
        // Tested before the length is checked, so a code stream whose box claims more bytes than
        // the file holds is still found. The header is known to fit, so start is at most
        // data.size().
        if (std::memcmp(box + 4, "jp2c", 4) == 0) {
            start = pos + header;
            return true;
        }
        // A length shorter than the box's own header could keep the loop from advancing, and one
        // past the end would break the loop condition's subtraction.
        if (length < header || length > data.size() - pos)
            return false;
        pos += static_cast<std::size_t>(length);
    }
    return false;
}

// The size, tile count and component count a code stream's SIZ segment
// declares (it must follow the start-of-codestream marker), checked against
// the kit's limits: kErrNone, kErrHeader when the segment is missing or
// inconsistent, kErrTooLarge when it declares too much.
int CheckDeclaredShape(const std::vector<uint8_t>& data, std::size_t start)
{
    // SOC, SIZ, Lsiz, Rsiz, eight 32-bit fields, Csiz.
    const std::size_t kSizBytes = 2 + 2 + 2 + 2 + 8 * 4 + 2;
    // The fixed part comes to 42 bytes, so every offset read below, up to p[41], is covered.
    if (start > data.size() || data.size() - start < kSizBytes)
        return kErrHeader;
    const uint8_t* p = data.data() + start;
    if (p[0] != 0xFF || p[1] != 0x4F || p[2] != 0xFF || p[3] != 0x51)
        return kErrHeader;
    // Held in 64 bits so that the sums and products of 32-bit fields below cannot wrap and slip
    // under a limit.
    const uint64_t x1 = Get32(p + 8), y1 = Get32(p + 12), x0 = Get32(p + 16), y0 = Get32(p + 20);
    const uint64_t tileW = Get32(p + 24), tileH = Get32(p + 28), tileX0 = Get32(p + 32), tileY0 = Get32(p + 36);
    const int components = p[40] << 8 | p[41];
    // The first tile must start at or before the picture and reach into it.
    if (x0 >= x1 || y0 >= y1 || tileW == 0 || tileH == 0 || tileX0 > x0 || tileY0 > y0 ||
        tileX0 + tileW <= x0 || tileY0 + tileH <= y0 || components == 0)
        return kErrHeader;
    // Tiles are counted from the tile origin and rounded up: with tileX0 0, x1 1000 and tileW 256,
    // (1000 + 255) / 256 gives 4. The checks above ensure that tileX0 is below x1 and tileW is not
    // 0.
    const uint64_t across = (x1 - tileX0 + tileW - 1) / tileW;
    const uint64_t down = (y1 - tileY0 + tileH - 1) / tileH;
    if ((x1 - x0) * (y1 - y0) > uint64_t(kJ2KMaxPixels) || across * down > uint64_t(kJ2KMaxTiles) ||
        components > 4)
        return kErrTooLarge;
    return kErrNone;
}

// Goes by the first bytes alone, so a file's name or extension plays no part. Data shorter than a
// signature simply does not match it.
OPJ_CODEC_FORMAT DetectFormat(const std::vector<uint8_t>& data)
{
    static const uint8_t kCodeStream[] = {0xFF, 0x4F, 0xFF, 0x51};
    static const uint8_t kJP2[] = {0x00, 0x00, 0x00, 0x0C, 0x6A, 0x50, 0x20, 0x20, 0x0D, 0x0A, 0x87, 0x0A};
    if (data.size() >= sizeof kJP2 && std::memcmp(data.data(), kJP2, sizeof kJP2) == 0)
        return OPJ_CODEC_JP2;
    if (data.size() >= sizeof kCodeStream && std::memcmp(data.data(), kCodeStream, sizeof kCodeStream) == 0)
        return OPJ_CODEC_J2K;
    return OPJ_CODEC_UNKNOWN;
}

// Fills in format and shape from the data; false (with the error set) when
// the data is not a readable JPEG-2000 file.
bool Inspect(J2KHandle& h)
{
    h.format = DetectFormat(h.data);
    if (h.format == OPJ_CODEC_UNKNOWN) {
        Fail(kErrFormat);
        return false;
    }
    // A bare code stream begins at offset 0; in a JP2 file it has to be found among the boxes.
    std::size_t start = 0;
    if (h.format == OPJ_CODEC_JP2 && !FindCodeStream(h.data, start)) {
        Fail(kErrHeader);
        return false;
    }
    // Has to come before ReadHeader, so that a small file declaring a huge picture or a great many
    // tiles is turned away before OpenJPEG allocates for it.
    if (int error = CheckDeclaredShape(h.data, start)) {
        Fail(error);
        return false;
    }
    // This Decoder serves just to read the shape and is released on return; Decode makes its own,
    // because an OpenJPEG codec cannot be rewound for another pass.
    Decoder d;
    if (!d.ReadHeader(h) || !ImageShape(d.image, h.width, h.height, h.components)) {
        Fail(kErrHeader);
        return false;
    }
    return true;
}

// One component sample scaled to 8 bits.
uint32_t Sample8(const opj_image_comp_t& comp, int64_t value)
{
    // Moves signed samples up to start at 0: at 8 bits, -128 becomes 0 and 127 becomes 255.
    if (comp.sgnd)
        value += int64_t(1) << (comp.prec - 1);
    // Deep samples lose their low bits and shallow ones are stretched over the full range. At 12
    // bits 4095 >> 4 gives 255; at 4 bits 7 * 255 / 15 gives 119 and 15 gives 255.
    if (comp.prec > 8)
        value >>= comp.prec - 8;
    else if (comp.prec < 8)
        value = value * 255 / ((int64_t(1) << comp.prec) - 1);
    return static_cast<uint32_t>(std::clamp<int64_t>(value, 0, 255));
}

// The component's sample that covers pixel (x, y) of the picture.
int64_t SampleAt(const opj_image_t* image, const opj_image_comp_t& comp, int x, int y)
{
    // Turns a picture position into an index in a component that may be stored at lower
    // resolution: with dx 2 and both origins 0, pixels 4 and 5 share sample 2. The component's
    // origin is rounded up, so with image x0 1 and dx 2 it is 1, and pixel 0 comes out as 0 - 1 =
    // -1, which the clamp brings back to 0.
    int64_t cx = (int64_t(image->x0) + x) / comp.dx - comp.x0;
    int64_t cy = (int64_t(image->y0) + y) / comp.dy - comp.y0;
    cx = std::clamp<int64_t>(cx, 0, int64_t(comp.w) - 1);
    cy = std::clamp<int64_t>(cy, 0, int64_t(comp.h) - 1);
    return comp.data[cy * comp.w + cx];
}

// "bpp=4,rl=0" and the like: every option the kit knows must have the only
// value it supports; options it does not know are ignored.
bool OptionsSupported(const char* options)
{
    if (!options)
        return true;
    std::string_view rest(options);
    while (!rest.empty()) {
        // Takes one item off the front per round: "bpp=4,rl=0" gives "bpp=4" first and leaves
        // "rl=0". Without a comma the item is the whole rest, and rest becomes empty, ending the
        // loop.
        std::size_t comma = rest.find(',');
        std::string_view item = rest.substr(0, comma);
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        std::size_t eq = item.find('=');
        std::string_view key = item.substr(0, eq);
        // A known key without '=' gets an empty value and is therefore refused. Keys must match
        // exactly, spaces and case included, or they count as unknown.
        std::string_view value = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
        if (key == "bpp" && value != "4")
            return false;
        if (key == "rl" && value != "0")
            return false;
    }
    return true;
}

// --- Entry points --------------------------------------------------------

int GetVersion()
{
    return kJ2KCodecVersion;
}

// Copies the caller's whole stream into a new handle and inspects it there. After opening, the
// stream's callbacks are needed just for close. On failure close is not called, so user remains
// the caller's to release.
void* OpenCustom(void* user, const J2KStreamCallbacks* callbacks)
{
    if (!callbacks || !callbacks->seek || !callbacks->read) {
        Fail(kErrArgument);
        return nullptr;
    }
    auto* h = new (std::nothrow) J2KHandle;
    if (!h) {
        Fail(kErrMemory);
        return nullptr;
    }
    h->user = user;
    h->close = callbacks->close;
    bool ok = callbacks->seek(0, user) == 0;
    const int kChunk = 64 * 1024;
    while (ok) {
        std::size_t old = h->data.size();
        if (old + kChunk > kMaxStreamBytes) {
            ok = false;
            break;
        }
        // Grows by a full chunk for the callback to write into, then shrinks to the count it
        // delivered.
        h->data.resize(old + kChunk);
        int got = callbacks->read(h->data.data() + old, kChunk, user);
        // A count outside 0 to kChunk is taken as 0, so the resize below stays within the chunk
        // and the loop ends with what was read before.
        if (got < 0 || got > kChunk)
            got = 0;
        h->data.resize(old + static_cast<std::size_t>(got));
        // A short read counts as the end of the stream, so the callback must fill the whole chunk
        // as long as it has data.
        if (got < kChunk)
            break;
    }
    if (!ok) {
        delete h;
        Fail(kErrRead);
        return nullptr;
    }
    // Inspect has already recorded the precise error, so none is set here.
    if (!Inspect(*h)) {
        delete h;
        return nullptr;
    }
    tLastError = kErrNone;
    return h;
}

// Does for a disk file what OpenCustom does for callbacks: reads it whole, closes it and inspects
// the copy. The file is closed on every path before the function returns.
void* OpenFile(const char* path)
{
    if (!path) {
        Fail(kErrArgument);
        return nullptr;
    }
    // The qualification matters: it selects the disk layer's function, which matches names
    // regardless of case, while the bare name means the function being defined here.
    FILE* f = platform::OpenFile(path, "rb");
    if (!f) {
        Fail(kErrRead);
        return nullptr;
    }
    auto* h = new (std::nothrow) J2KHandle;
    if (!h) {
        std::fclose(f);
        Fail(kErrMemory);
        return nullptr;
    }
    uint8_t chunk[64 * 1024];
    bool ok = true;
    for (;;) {
        std::size_t got = std::fread(chunk, 1, sizeof chunk, f);
        if (h->data.size() + got > kMaxStreamBytes) {
            ok = false;
            break;
        }
        h->data.insert(h->data.end(), chunk, chunk + got);
        if (got < sizeof chunk)
            break;
    }
    // A short fread means either the end or an error, and ferror tells them apart. It has to be
    // asked before fclose.
    ok = ok && !std::ferror(f);
    std::fclose(f);
    if (!ok) {
        delete h;
        Fail(kErrRead);
        return nullptr;
    }
    if (!Inspect(*h)) {
        delete h;
        return nullptr;
    }
    tLastError = kErrNone;
    return h;
}

// Accepts null. The caller's close callback runs first, then the handle and its copy of the stream
// are freed, so the handle must not be used again.
void Close(void* handle)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h)
        return;
    if (h->close)
        h->close(h->user);
    delete h;
}

int GetInfo(void* handle, int* width, int* height, int* components)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h || !width || !height || !components)
        return Fail(kErrArgument);
    *width = h->width;
    *height = h->height;
    *components = h->components;
    return tLastError = kErrNone;
}

int GetResolutionDimensions(void* handle, int level, int* width, int* height)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h || !width || !height)
        return Fail(kErrArgument);
    // Level 0 is the full picture; reduced resolutions are not offered.
    if (level != 0)
        return Fail(kErrUnsupported);
    *width = h->width;
    *height = h->height;
    return tLastError = kErrNone;
}

// Decodes the kept stream afresh and writes 32-bit 0xAARRGGBB pixels, rows top-down and pitch
// bytes apart. Every check comes before the first pixel is written, so a call that fails leaves
// the buffer as it was. The handle is not changed and can be decoded again.
int Decode(void* handle, void* buffer, int size, const char* options, int pitch)
{
    auto* h = static_cast<J2KHandle*>(handle);
    if (!h || !buffer)
        return Fail(kErrArgument);
    if (!OptionsSupported(options))
        return Fail(kErrOption);
    int64_t rowBytes = int64_t(h->width) * 4;
    // The last row needs no padding: a 100 x 50 picture at pitch 512 needs 512 * 49 + 400 = 25488
    // bytes. A negative pitch is refused too, as rowBytes is positive.
    if (pitch < rowBytes || size < 0 || int64_t(pitch) * (h->height - 1) + rowBytes > size)
        return Fail(kErrBuffer);

    Decoder d;
    int width = 0, height = 0, components = 0;
    if (!d.ReadHeader(*h) || !ImageShape(d.image, width, height, components))
        return Fail(kErrHeader);
    if (!opj_decode(d.codec, d.stream, d.image) || !opj_end_decompress(d.codec, d.stream))
        return Fail(kErrDecode);
    // What was decoded must still be the picture the header promised.
    if (!ImageShape(d.image, width, height, components) || width != h->width || height != h->height)
        return Fail(kErrDecode);
    const opj_image_t* image = d.image;
    for (int c = 0; c < components; ++c)
        if (!image->comps[c].data || image->comps[c].w == 0 || image->comps[c].h == 0)
            return Fail(kErrDecode);

    const opj_image_comp_t* comps = image->comps;
    bool colour = components >= 3;
    // Two components mean grey with alpha and four mean colour with alpha; with one or three the
    // pixels become opaque.
    int alphaIndex = components == 2 ? 1 : components == 4 ? 3 : -1;
    auto* out = static_cast<uint8_t*>(buffer);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(out + int64_t(pitch) * y);
        for (int x = 0; x < width; ++x) {
            uint32_t r = Sample8(comps[0], SampleAt(image, comps[0], x, y));
            uint32_t g = colour ? Sample8(comps[1], SampleAt(image, comps[1], x, y)) : r;
            uint32_t b = colour ? Sample8(comps[2], SampleAt(image, comps[2], x, y)) : r;
            uint32_t a = alphaIndex >= 0 ? Sample8(comps[alphaIndex], SampleAt(image, comps[alphaIndex], x, y)) : 0xFF;
            uint32_t word = a << 24 | r << 16 | g << 8 | b;
            // Copied bytewise because the caller's buffer comes with no promise about its
            // alignment.
            std::memcpy(&row[x], &word, sizeof word);
        }
    }
    return tLastError = kErrNone;
}

int GetLastError()
{
    return tLastError;
}

// The texts are literals, so the caller must not free them and they stay valid after the handle is
// closed.
const char* GetErrorStr(int code)
{
    switch (code) {
    case kErrNone: return "No error";
    case kErrArgument: return "Invalid argument";
    case kErrRead: return "Cannot read the stream";
    case kErrFormat: return "Not a JPEG-2000 file";
    case kErrHeader: return "Invalid header";
    case kErrDecode: return "Decoding failed";
    case kErrOption: return "Unsupported option";
    case kErrBuffer: return "Buffer too small";
    case kErrMemory: return "Out of memory";
    case kErrUnsupported: return "Unsupported resolution level";
    case kErrTooLarge: return "Image too large";
    default: return "Unknown error";
    }
}

// --- Encoder for tests -------------------------------------------------------

OPJ_SIZE_T VecWrite(void* src, OPJ_SIZE_T count, void* user)
{
    // The sink pairs the output vector with the write position, which the three callbacks share.
    auto* s = static_cast<std::pair<std::vector<uint8_t>*, std::size_t>*>(user);
    std::vector<uint8_t>& v = *s->first;
    // Writing before the end overwrites in place and grows the vector just for the part that
    // sticks out: 4 bytes at position 10 of a 12-byte vector make it 14 long.
    if (s->second + count > v.size())
        v.resize(s->second + count);
    std::memcpy(v.data() + s->second, src, count);
    s->second += count;
    return count;
}

OPJ_OFF_T VecSkip(OPJ_OFF_T count, void* user)
{
    auto* s = static_cast<std::pair<std::vector<uint8_t>*, std::size_t>*>(user);
    if (count < 0 && static_cast<std::size_t>(-count) > s->second)
        return -1;
    // Added as signed numbers so that a negative count moves back: position 10 and count -4 give
    // 6.
    s->second = static_cast<std::size_t>(static_cast<OPJ_OFF_T>(s->second) + count);
    if (s->second > s->first->size())
        s->first->resize(s->second);
    return count;
}

OPJ_BOOL VecSeek(OPJ_OFF_T offset, void* user)
{
    auto* s = static_cast<std::pair<std::vector<uint8_t>*, std::size_t>*>(user);
    if (offset < 0)
        return OPJ_FALSE;
    s->second = static_cast<std::size_t>(offset);
    // Moving past the end fills the gap with zeros, so the position stays within the vector.
    if (s->second > s->first->size())
        s->first->resize(s->second);
    return OPJ_TRUE;
}

} // namespace

// Lists the entry points under their exported names. Each cast makes the compiler check the
// function against the declared pointer type, so a changed signature fails to build instead of
// reaching callers.
std::vector<ModuleExport> J2KCodecExports()
{
    return {
        MakeModuleExport("J2K_getVersion", static_cast<J2KGetVersionFn>(GetVersion)),
        MakeModuleExport("J2K_OpenCustom", static_cast<J2KOpenCustomFn>(OpenCustom)),
        MakeModuleExport("J2K_OpenFile", static_cast<J2KOpenFileFn>(OpenFile)),
        MakeModuleExport("J2K_Close", static_cast<J2KCloseFn>(Close)),
        MakeModuleExport("J2K_GetInfo", static_cast<J2KGetInfoFn>(GetInfo)),
        MakeModuleExport("J2K_GetResolutionDimensions", static_cast<J2KGetResolutionDimensionsFn>(GetResolutionDimensions)),
        MakeModuleExport("J2K_Decode", static_cast<J2KDecodeFn>(Decode)),
        MakeModuleExport("J2K_getLastError", static_cast<J2KGetLastErrorFn>(GetLastError)),
        MakeModuleExport("J2K_getErrorStr", static_cast<J2KGetErrorStrFn>(GetErrorStr)),
    };
}

// Packs 0xAARRGGBB pixels into a lossless JPEG-2000 stream, wrapped as a JP2 file or left bare.
// One component takes the low byte of each pixel, three take red, green and blue, and four add
// alpha. Returns an empty vector for unusable arguments or when a step of the encoder fails.
std::vector<uint8_t> EncodeJPEG2000(const uint32_t* pixels, int width, int height, int components, bool jp2)
{
    if (!pixels || width <= 0 || height <= 0 || (components != 1 && components != 3 && components != 4))
        return {};
    opj_image_cmptparm_t parms[4];
    std::memset(parms, 0, sizeof parms);
    for (int c = 0; c < components; ++c) {
        parms[c].dx = 1;
        parms[c].dy = 1;
        parms[c].w = static_cast<OPJ_UINT32>(width);
        parms[c].h = static_cast<OPJ_UINT32>(height);
        parms[c].prec = 8;
        parms[c].sgnd = 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(components), parms,
                                          components == 1 ? OPJ_CLRSPC_GRAY : OPJ_CLRSPC_SRGB);
    if (!image)
        return {};
    // opj_image_create leaves the picture's own area unset, and the encoder takes the size from
    // it.
    image->x0 = 0;
    image->y0 = 0;
    image->x1 = static_cast<OPJ_UINT32>(width);
    image->y1 = static_cast<OPJ_UINT32>(height);
    static const int kShift[4] = {16, 8, 0, 24};
    for (int c = 0; c < components; ++c) {
        int shift = components == 1 ? 0 : kShift[c];
        for (int64_t i = 0; i < int64_t(width) * height; ++i)
            image->comps[c].data[i] = static_cast<OPJ_INT32>((pixels[i] >> shift) & 0xFF);
    }
    if (components == 4)
        image->comps[3].alpha = 1;

    opj_cparameters_t params;
    opj_set_default_encoder_parameters(&params);
    params.tcp_numlayers = 1;
    // Rate 0 asks for no truncation; together with the reversible transform set below, the samples
    // survive exactly.
    params.tcp_rates[0] = 0;
    params.cp_disto_alloc = 1;
    params.irreversible = 0;
    int resolutions = 1;
    // Each further level halves the picture, so counting stops before the shorter side would reach
    // 0, and at 6 in any case. A shorter side of 20 halves to 10, 5, 2 and 1, which gives 5
    // levels; a side of 1 gives 1.
    while (resolutions < 6 && (std::min(width, height) >> resolutions) > 0)
        ++resolutions;
    params.numresolution = resolutions;

    std::vector<uint8_t> out;
    std::pair<std::vector<uint8_t>*, std::size_t> sink(&out, 0);
    opj_codec_t* codec = opj_create_compress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    bool ok = codec && stream;
    if (ok) {
        opj_set_info_handler(codec, Quiet, nullptr);
        opj_set_warning_handler(codec, Quiet, nullptr);
        opj_set_error_handler(codec, Quiet, nullptr);
        opj_stream_set_user_data(stream, &sink, nullptr);
        opj_stream_set_write_function(stream, VecWrite);
        opj_stream_set_skip_function(stream, VecSkip);
        opj_stream_set_seek_function(stream, VecSeek);
        // The order is fixed by OpenJPEG, and the chain stops at the first step that fails.
        // opj_end_compress completes the output, so out is not usable before it.
        ok = opj_setup_encoder(codec, &params, image) && opj_start_compress(codec, image, stream) &&
             opj_encode(codec, stream) && opj_end_compress(codec, stream);
    }
    // Either may be null when its creation failed, so each is released on its own, on success as
    // well as on failure.
    if (stream)
        opj_stream_destroy(stream);
    if (codec)
        opj_destroy_codec(codec);
    opj_image_destroy(image);
    if (!ok)
        return {};
    return out;
}

} // namespace platform
