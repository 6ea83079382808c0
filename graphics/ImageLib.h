// Image files: decoding TGA, JPEG, PNG, GIF and JPEG-2000 files into plain
// 32-bit pictures, with their alpha companions, and writing pictures as PNG
// or JPEG. Files are read through the pack-aware file functions, so a picture
// comes from the mounted pack first and from disk otherwise; the writers write
// to disk.
//
// An alpha companion is a second picture whose blue channel gives the
// transparency of the main one: for "dir/ball" it is "dir/_ball", else
// "dir/ball_". A companion found without any main picture becomes a picture of
// the alpha-only colour with the companion's blue channel as alpha.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Korvo {

namespace ImageLib {

// A decoded picture: width x height words 0xAARRGGBB (not premultiplied),
// row by row from the top. The pixels belong to the picture and the destructor
// frees them with std::free; whoever fills one by hand allocates mBits with
// std::malloc or std::calloc. (Zeroed memory from calloc costs nothing until
// written, so a short file that claims a big picture stays cheap.) Pixels
// decoded into a PixelTarget belong to the target's owner instead.
class Image {
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() const { return mBits; }

    int mWidth = 0;
    int mHeight = 0;
    uint32_t* mBits = nullptr;
    bool mOwnsBits = true;
};

// Where a picture's pixels are decoded to, so that they need no copy into
// the picture that keeps them: make gives width x height words, every one 0,
// which stay its owner's (null refuses the size). It must not throw: the
// decoding libraries return through long jumps. It may be asked more than
// once for one file (a decoder that fails hands over to the next); the last
// pixels made are the picture's.
struct PixelTarget {
    uint32_t* (*make)(void* context, int width, int height) = nullptr;
    void* context = nullptr;
};

// Whether GetImage looks for alpha companions when asked to. On.
extern std::atomic<bool> gLookForAlphaCompanions;
// Whether every JPEG-2000 pixel is made opaque. On.
extern std::atomic<bool> gOpaqueJPEG2000;

// The alpha-only colour (packed RGB, 0xFFFFFF unless set) that a companion
// without a main picture is coloured with. It belongs to the calling thread,
// so a load on one thread never sees a colour set for a load on another.
uint32_t GetAlphaOnlyColor();
void SetAlphaOnlyColor(uint32_t rgb);

// Sets the calling thread's alpha-only colour for one load and puts back
// white when it goes.
class ScopedAlphaOnlyColor {
public:
    explicit ScopedAlphaOnlyColor(uint32_t rgb) { SetAlphaOnlyColor(rgb); }
    ~ScopedAlphaOnlyColor() { SetAlphaOnlyColor(0xFFFFFF); }
    ScopedAlphaOnlyColor(const ScopedAlphaOnlyColor&) = delete;
    ScopedAlphaOnlyColor& operator=(const ScopedAlphaOnlyColor&) = delete;
};

// The picture of a file, or null. A name with an extension (".tga", ".jpg",
// ".png", ".gif", ".j2k", ".jp2", any case) is read only by that decoder; a
// name without one is tried with each extension in that order; any other
// extension gives null. With lookForAlpha the alpha companion is applied.
std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlpha = true);
// The same, with the pixels decoded into the target's memory: the picture
// returned lends them (mOwnsBits false), and its mBits are the target's.
std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlpha, const PixelTarget& target);

// The decoders behind GetImage; each takes the full file name. Every file
// they cannot open or accept gives null.
std::unique_ptr<Image> GetTGAImage(const std::string& fileName);
std::unique_ptr<Image> GetJPEGImage(const std::string& fileName);
std::unique_ptr<Image> GetPNGImage(const std::string& fileName);
std::unique_ptr<Image> GetGIFImage(const std::string& fileName);
std::unique_ptr<Image> GetJPEG2000Image(const std::string& fileName);

// Create or replace the file. False when the picture has no pixels, the file
// cannot be opened or written, or the library reports an error.
bool WriteJPEGImage(const std::string& path, const Image& image);
bool WritePNGImage(const std::string& path, const Image& image);

// Pictures bigger than this many pixels are refused by every decoder.
constexpr int64_t kMaxImagePixels = int64_t(1) << 25;

} // namespace ImageLib

// Loads the JPEG-2000 kit "j2k-codec.dll" (at start-up) and releases it (at
// shut-down). Without it no JPEG-2000 file can be read.
void LoadJ2KCodecLibrary();
void FreeJ2KCodecLibrary();

} // namespace Korvo
