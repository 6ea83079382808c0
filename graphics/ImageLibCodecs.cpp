// PNG and JPEG files: the pack-aware file access and the picture are ours, the
// decoding and encoding belong to the platform's codecs.
#include "graphics/ImageLib.h"

#include "core/PakFile.h"
#include "graphics/ImageLibInternal.h"
#include "platform/files/Files.h"
#include "platform/codecs/ImageCodecs.h"

#include <cstdio>

namespace Korvo::ImageLib {

namespace {

std::size_t ReadFromPak(void* context, void* data, std::size_t size)
{
    return PakFRead(data, 1, size, static_cast<PakFileHandle*>(context));
}

// Called by the codec where the library may long-jump: never throws.
uint32_t* MakePicture(void* context, int64_t width, int64_t height)
{
    auto* image = static_cast<Image**>(context);
    if (*image)
        return nullptr; // one picture per file
    *image = detail::NewImage(width, height);
    return *image ? (*image)->mBits : nullptr;
}

enum class Format { kPng, kJpeg };

std::unique_ptr<Image> Decode(const std::string& fileName, Format format)
{
    PakFileHandle* file = PakFOpen(fileName.c_str(), "rb");
    if (!file)
        return nullptr;
    Image* made = nullptr;
    platform::ImageSource source;
    source.read = ReadFromPak;
    source.context = file;
    platform::ImageTarget target;
    target.make = MakePicture;
    target.context = &made;
    bool ok = format == Format::kPng ? platform::DecodePng(source, target)
                                     : platform::DecodeJpeg(source, target, kMaxImagePixels);
    PakFClose(file);
    std::unique_ptr<Image> image(made);
    if (!ok)
        image.reset();
    return image;
}

// Through the atomic writer: a picture is either whole on the disk or not
// there (or the old one still is), whatever happens while it is written.
bool Encode(const std::string& path, const Image& image, Format format)
{
    if (!image.mBits || image.mWidth <= 0 || image.mHeight <= 0)
        return false;
    return platform::WriteFileAtomicStream(path, [&](FILE* file) {
        return format == Format::kPng ? platform::EncodePng(file, image.mBits, image.mWidth, image.mHeight)
                                      : platform::EncodeJpeg(file, image.mBits, image.mWidth, image.mHeight);
    });
}

} // namespace

std::unique_ptr<Image> GetPNGImage(const std::string& fileName)
{
    return Decode(fileName, Format::kPng);
}

bool WritePNGImage(const std::string& path, const Image& image)
{
    return Encode(path, image, Format::kPng);
}

std::unique_ptr<Image> GetJPEGImage(const std::string& fileName)
{
    return Decode(fileName, Format::kJpeg);
}

bool WriteJPEGImage(const std::string& path, const Image& image)
{
    return Encode(path, image, Format::kJpeg);
}

} // namespace Korvo::ImageLib
