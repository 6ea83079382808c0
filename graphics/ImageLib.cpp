#include "graphics/ImageLib.h"

#include "core/PakFile.h"
#include "graphics/ImageLibInternal.h"
#include "platform/codecs/J2KCodec.h"
#include "platform/system/Modules.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace Korvo {

namespace ImageLib {

Image::~Image()
{
    if (mOwnsBits)
        std::free(mBits);
}

std::atomic<bool> gLookForAlphaCompanions{true};
std::atomic<bool> gOpaqueJPEG2000{true};

namespace {

// Per thread: the resource manager sets it around one load, and the loading
// thread and the main thread load at the same time.
thread_local uint32_t tAlphaOnlyColor = 0xFFFFFF;

// Where the calling thread's next picture goes: set only while the main
// picture of a GetImage with a target is decoded (its alpha companion is a
// picture of its own).
thread_local const PixelTarget* tTarget = nullptr;

class ScopedTarget {
public:
    explicit ScopedTarget(const PixelTarget* target) : mPrevious(tTarget) { tTarget = target; }
    ~ScopedTarget() { tTarget = mPrevious; }
    ScopedTarget(const ScopedTarget&) = delete;
    ScopedTarget& operator=(const ScopedTarget&) = delete;

private:
    const PixelTarget* mPrevious;
};

} // namespace

uint32_t GetAlphaOnlyColor()
{
    return tAlphaOnlyColor;
}

void SetAlphaOnlyColor(uint32_t rgb)
{
    tAlphaOnlyColor = rgb & 0xFFFFFF;
}

namespace detail {

Image* NewImage(int64_t width, int64_t height)
{
    if (width <= 0 || height <= 0 || width > kMaxImagePixels || height > kMaxImagePixels ||
        width * height > kMaxImagePixels)
        return nullptr;
    Image* image = new (std::nothrow) Image;
    if (!image)
        return nullptr;
    if (tTarget) {
        image->mOwnsBits = false;
        image->mBits = tTarget->make(tTarget->context, static_cast<int>(width), static_cast<int>(height));
    } else {
        image->mBits =
            static_cast<uint32_t*>(std::calloc(static_cast<std::size_t>(width * height), sizeof(uint32_t)));
    }
    if (!image->mBits) {
        delete image;
        return nullptr;
    }
    image->mWidth = static_cast<int>(width);
    image->mHeight = static_cast<int>(height);
    return image;
}

} // namespace detail

// --- TGA -------------------------------------------------------------------

std::unique_ptr<Image> GetTGAImage(const std::string& fileName)
{
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (!file)
        return nullptr;
    uint8_t header[18];
    std::unique_ptr<Image> image;
    if (PakFRead(header, 1, sizeof header, file) == sizeof header) {
        // ID length, colour-map type, image type, colour-map origin and length,
        // entry size, x and y origin: read but not used.
        int width = header[12] | header[13] << 8;
        int height = header[14] | header[15] << 8;
        int bitsPerPixel = header[16];
        int descriptor = header[17];
        // Only 32-bit pixels with 8 alpha bits and the top-left origin.
        if (bitsPerPixel == 32 && descriptor == 0x28)
            image.reset(detail::NewImage(width, height));
    }
    if (image) {
        // Pixels are stored as blue, green, red, alpha. A file that ends early
        // leaves the pixels it does not reach at 0 (as the new picture
        // starts), a partial last pixel included.
        std::size_t count = static_cast<std::size_t>(image->mWidth) * image->mHeight;
        auto* bytes = reinterpret_cast<uint8_t*>(image->mBits);
        std::size_t got = PakFRead(bytes, 1, count * 4, file);
        std::size_t whole = got / 4;
        std::memset(bytes + whole * 4, 0, got - whole * 4);
        for (std::size_t i = 0; i < whole; ++i) {
            const uint8_t* p = bytes + i * 4;
            image->mBits[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
        }
    }
    PakFClose(file);
    return image;
}

} // namespace ImageLib

// --- JPEG-2000 through the kit ---------------------------------------------

// The kit refuses pictures beyond the limit of the other decoders itself,
// before it reads more than the main header.
static_assert(platform::kJ2KMaxPixels == ImageLib::kMaxImagePixels);

namespace {

struct J2KEntryPoints {
    platform::J2KGetVersionFn getVersion = nullptr;
    platform::J2KOpenCustomFn openCustom = nullptr;
    platform::J2KOpenFileFn openFile = nullptr;
    platform::J2KCloseFn close = nullptr;
    platform::J2KGetInfoFn getInfo = nullptr;
    platform::J2KGetResolutionDimensionsFn getResolutionDimensions = nullptr;
    platform::J2KDecodeFn decode = nullptr;
    platform::J2KGetLastErrorFn getLastError = nullptr;
    platform::J2KGetErrorStrFn getErrorStr = nullptr;
};

// The kit's handle and entry points. Loading, the first lookup, releasing and
// every decode hold the lock, so the kit is never released under a decode.
std::mutex gJ2KLock;
platform::Module* gJ2KModule = nullptr;
bool gJ2KResolved = false;
J2KEntryPoints gJ2K;

template <typename Fn>
bool Resolve(Fn& fn, const char* name)
{
    fn = reinterpret_cast<Fn>(platform::GetModuleProc(gJ2KModule, name));
    return fn != nullptr;
}

// Looks the entry points up once per load of the kit. When one is missing or
// the kit is too old, the kit is released.
bool ResolveJ2K()
{
    if (!gJ2KModule)
        return false;
    if (gJ2KResolved)
        return true;
    J2KEntryPoints& e = gJ2K;
    bool ok = Resolve(e.getVersion, "J2K_getVersion") && Resolve(e.openCustom, "J2K_OpenCustom") &&
              Resolve(e.openFile, "J2K_OpenFile") && Resolve(e.close, "J2K_Close") &&
              Resolve(e.getInfo, "J2K_GetInfo") &&
              Resolve(e.getResolutionDimensions, "J2K_GetResolutionDimensions") &&
              Resolve(e.decode, "J2K_Decode") && Resolve(e.getLastError, "J2K_getLastError") &&
              Resolve(e.getErrorStr, "J2K_getErrorStr");
    if (ok && e.getVersion() < 0x120000)
        ok = false;
    if (!ok) {
        platform::FreeModule(gJ2KModule);
        gJ2KModule = nullptr;
        gJ2K = J2KEntryPoints();
        return false;
    }
    gJ2KResolved = true;
    return true;
}

int J2KSeek(long offset, void* user)
{
    return PakFSeek(static_cast<PakFileHandle*>(user), offset, SEEK_SET);
}

int J2KRead(void* dest, int size, void* user)
{
    if (size <= 0)
        return 0;
    return static_cast<int>(PakFRead(dest, 1, static_cast<std::size_t>(size), static_cast<PakFileHandle*>(user)));
}

void J2KClose(void*)
{
    // The decoder closes the file itself.
}

} // namespace

void LoadJ2KCodecLibrary()
{
    std::lock_guard<std::mutex> guard(gJ2KLock);
    if (gJ2KModule)
        return;
    gJ2KModule = platform::LoadModule("j2k-codec.dll");
    gJ2KResolved = false;
}

void FreeJ2KCodecLibrary()
{
    std::lock_guard<std::mutex> guard(gJ2KLock);
    if (gJ2KModule)
        platform::FreeModule(gJ2KModule);
    gJ2KModule = nullptr;
    gJ2KResolved = false;
    gJ2K = J2KEntryPoints();
}

namespace ImageLib {

std::unique_ptr<Image> GetJPEG2000Image(const std::string& fileName)
{
    std::lock_guard<std::mutex> guard(gJ2KLock);
    if (!ResolveJ2K())
        return nullptr;
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (!file)
        return nullptr;
    const platform::J2KStreamCallbacks callbacks{J2KSeek, J2KRead, J2KClose};
    std::unique_ptr<Image> image;
    if (void* handle = gJ2K.openCustom(file, &callbacks)) {
        int width = 0, height = 0, components = 0;
        if (gJ2K.getInfo(handle, &width, &height, &components) == 0 &&
            gJ2K.getResolutionDimensions(handle, 0, &width, &height) == 0) {
            image.reset(detail::NewImage(width, height));
            if (image && gJ2K.decode(handle, image->mBits, width * height * 4, "bpp=4,rl=0", width * 4) != 0)
                image.reset();
        }
        gJ2K.close(handle);
    }
    PakFClose(file);
    if (image && gOpaqueJPEG2000) {
        std::size_t count = static_cast<std::size_t>(image->mWidth) * image->mHeight;
        for (std::size_t i = 0; i < count; ++i)
            image->mBits[i] |= 0xFF000000;
    }
    return image;
}

// --- Choosing the decoder and the alpha companion -------------------------

namespace {

using Decoder = std::unique_ptr<Image> (*)(const std::string&);

struct DecoderEntry {
    const char* extension;
    Decoder decode;
};

const DecoderEntry kDecoders[] = {
    {".tga", GetTGAImage},      {".jpg", GetJPEGImage},     {".png", GetPNGImage},
    {".gif", GetGIFImage},      {".j2k", GetJPEG2000Image}, {".jp2", GetJPEG2000Image},
};

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    std::size_t n = std::strlen(b);
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::unique_ptr<Image> Decode(const std::string& fileName)
{
    std::size_t sep = fileName.find_last_of("/\\");
    std::size_t dot = fileName.rfind('.');
    std::string base = fileName;
    std::string ext;
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) {
        base = fileName.substr(0, dot);
        ext = fileName.substr(dot);
    }
    for (const DecoderEntry& d : kDecoders) {
        if (!ext.empty() && !EqualsIgnoringCase(ext, d.extension))
            continue;
        if (std::unique_ptr<Image> image = d.decode(base + d.extension))
            return image;
    }
    return nullptr;
}

} // namespace

std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlpha)
{
    return GetImage(fileName, lookForAlpha, PixelTarget());
}

std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlpha, const PixelTarget& target)
{
    const PixelTarget* into = target.make ? &target : nullptr;
    std::unique_ptr<Image> image;
    {
        ScopedTarget scope(into);
        image = Decode(fileName);
    }
    if (!lookForAlpha || !gLookForAlphaCompanions)
        return image;

    std::size_t sep = fileName.find_last_of("/\\");
    std::size_t filePart = sep == std::string::npos ? 0 : sep + 1;
    std::string prefixed = fileName.substr(0, filePart) + "_" + fileName.substr(filePart);
    std::unique_ptr<Image> alpha = GetImage(prefixed, false);
    if (!alpha)
        alpha = GetImage(fileName + "_", false);
    if (!alpha)
        return image;

    std::size_t count = static_cast<std::size_t>(alpha->mWidth) * alpha->mHeight;
    if (image) {
        if (image->mWidth == alpha->mWidth && image->mHeight == alpha->mHeight) {
            for (std::size_t i = 0; i < count; ++i)
                image->mBits[i] = (image->mBits[i] & 0x00FFFFFF) | (alpha->mBits[i] & 0xFF) << 24;
        }
        return image;
    }
    uint32_t colour = GetAlphaOnlyColor();
    for (std::size_t i = 0; i < count; ++i)
        alpha->mBits[i] = (alpha->mBits[i] & 0xFF) << 24 | colour;
    if (!into)
        return alpha;
    // The companion became the picture: its pixels go where the picture's go.
    ScopedTarget scope(into);
    std::unique_ptr<Image> moved(detail::NewImage(alpha->mWidth, alpha->mHeight));
    if (moved)
        std::memcpy(moved->mBits, alpha->mBits, count * sizeof(uint32_t));
    return moved;
}

} // namespace ImageLib

} // namespace Korvo
