// Helpers of the image tests: a fake application, deterministic pixel
// patterns, checksums of pixels and a PAM dump for failed golden checks.
#pragma once

#include "graphics/AppServices.h"
#include "graphics/MemoryImage.h"
#include "graphics/NativeDisplay.h"
#include "graphics/SharedImageRef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace imagetest {

class FakeApp : public Korvo::AppServices {
public:
    void AddMemoryImage(Korvo::MemoryImage* image) override { mImages.insert(image); }
    void RemoveMemoryImage(Korvo::MemoryImage* image) override
    {
        mImages.erase(image);
        // A removed image also loses its texture, so mRemoved3D can rise here too.
        Remove3DData(image);
    }
    void Remove3DData(Korvo::MemoryImage* image) override
    {
        // Counts only when a display is set and the image has a texture. The pointer is cleared
        // but nothing is freed here, and a second call for the same image adds nothing.
        if (mDisplay != nullptr && image->mTexture != nullptr) {
            image->mTexture = nullptr;
            ++mRemoved3D;
        }
    }
    bool Is3DAccelerated() override { return m3D; }
    Korvo::SharedImageRef GetSharedImage(const std::string&, const std::string&) override
    {
        // Any name yields the same shared image, a member of this object, so the references must
        // not outlive it.
        return Korvo::SharedImageRef(&mShared);
    }
    Korvo::NativeDisplay* GetNativeDisplay() override { return mDisplay; }
    bool DownloadTexture(Korvo::MemoryImage* image, uint32_t* bits) override
    {
        // Succeeds only if the test supplied exactly as many pixels as the image has. The shape is
        // not compared: eight pixels serve 4x2 and 2x4 alike.
        if (mTexturePixels.size() != size_t(image->mWidth) * size_t(image->mHeight))
            return false;
        std::copy(mTexturePixels.begin(), mTexturePixels.end(), bits);
        return true;
    }

    // Images now registered, not owned; one added twice is held once.
    std::set<Korvo::MemoryImage*> mImages;
    Korvo::NativeDisplay* mDisplay = nullptr;
    bool m3D = false;
    int mRemoved3D = 0;
    std::vector<uint32_t> mTexturePixels;
    Korvo::SharedImage mShared;
};

// Sets gAppServices for the life of the object.
class ScopedApp {
public:
    // Scopes may nest, provided they end in reverse order, because each restores the pointer it
    // found. The application is not owned and must outlive the scope.
    explicit ScopedApp(Korvo::AppServices* app) : mOld(Korvo::gAppServices) { Korvo::gAppServices = app; }
    ~ScopedApp() { Korvo::gAppServices = mOld; }

private:
    Korvo::AppServices* mOld;
};

// A small deterministic generator (xorshift32).
class Rng {
public:
    // A zero state would stay zero under shifts and XORs, so seed 0 is replaced by 1 and gives the
    // same sequence as seed 1.
    explicit Rng(uint32_t seed) : mState(seed ? seed : 1) {}
    uint32_t Next()
    {
        // The shifts and their order fix the sequence, and with it any checksum taken over
        // generated pixels. From state 1 the steps give 8193, 8193 and 270369.
        mState ^= mState << 13;
        mState ^= mState >> 17;
        mState ^= mState << 5;
        return mState;
    }
    // Gives 0 to n - 1; n must be above zero.
    int Below(int n) { return int(Next() % uint32_t(n)); }

private:
    uint32_t mState;
};

// Random pixels whose alpha is drawn from 0, 255 and partial values, so
// that every path of the blitters is taken.
inline std::vector<uint32_t> MixedPixels(int width, int height, uint32_t seed)
{
    Rng rng(seed);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    for (uint32_t& p : pixels) {
        const uint32_t rgb = rng.Next() & 0xFFFFFF;
        const int kind = rng.Below(4);
        // Kinds 2 and 3 draw one more number for the alpha, which may itself be 0 or 255. The
        // number and order of draws are part of the pattern, so changing them changes the pixels
        // that follow.
        const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : (rng.Next() & 0xFF);
        p = (a << 24) | rgb;
    }
    return pixels;
}

// Runs of equal alpha class, as sprites have them.
inline std::vector<uint32_t> RunPixels(int width, int height, uint32_t seed)
{
    Rng rng(seed);
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    size_t i = 0;
    while (i < pixels.size()) {
        const int kind = rng.Below(3);
        // A run is 1 to 40 pixels long and carries on across row ends; the last is cut where the
        // pixels run out.
        const size_t len = 1 + size_t(rng.Below(40));
        for (size_t k = 0; k < len && i < pixels.size(); ++k, ++i) {
            // Partial alpha stays within 1 to 254, so such a run holds no fully clear or opaque
            // pixel.
            const uint32_t a = kind == 0 ? 0 : kind == 1 ? 255 : 1 + (rng.Next() % 254);
            pixels[i] = (a << 24) | (rng.Next() & 0xFFFFFF);
        }
    }
    return pixels;
}

inline uint32_t Checksum(const uint32_t* pixels, size_t count)
{
    // 32-bit FNV-1a over the bytes of each pixel, lowest first, so byte order in memory does not
    // matter. No pixels give the starting value.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < count; ++i) {
        for (int b = 0; b < 4; ++b) {
            h ^= (pixels[i] >> (8 * b)) & 0xFF;
            h *= 16777619u;
        }
    }
    return h;
}

// Takes temporaries, such as the result of MakeImage, which cannot bind to the other overload.
inline uint32_t Checksum(Korvo::MemoryImage&& image)
{
    return Checksum(image.GetBits(), size_t(image.mWidth) * size_t(image.mHeight));
}

inline uint32_t Checksum(Korvo::MemoryImage& image)
{
    // The size is not hashed: the same pixels as 4x2 or 2x4 give equal checksums.
    return Checksum(image.GetBits(), size_t(image.mWidth) * size_t(image.mHeight));
}

// Writes the image as a PAM (RGB_ALPHA) file; returns its path.
inline std::string DumpPam(Korvo::MemoryImage& image, const std::string& name)
{
    const std::string path = ::testing::TempDir() + name + ".pam";
    // If the file cannot be opened, nothing is written, yet the path is still returned.
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fprintf(f, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", image.mWidth,
                     image.mHeight);
        const uint32_t* bits = image.GetBits();
        for (size_t i = 0; i < size_t(image.mWidth) * size_t(image.mHeight); ++i) {
            const uint32_t p = bits[i];
            // PAM wants red, green, blue, alpha: 0x80FF4020 is written as FF 40 20 80.
            const unsigned char px[4] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                         static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)};
            std::fwrite(px, 1, 4, f);
        }
        std::fclose(f);
    }
    return path;
}

// Checks the image's checksum; on a mismatch dumps it for a look.
inline void ExpectGolden(Korvo::MemoryImage& image, uint32_t expected, const std::string& name)
{
    const uint32_t actual = Checksum(image);
    if (actual != expected) {
        const std::string path = DumpPam(image, name);
        // A non-fatal failure, so the test goes on and later images are checked too.
        ADD_FAILURE() << name << ": checksum 0x" << std::hex << actual << ", expected 0x" << expected
                      << "; image written to " << path;
    }
}

inline uint32_t Argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    // Parts must be 0 to 255, as a larger one spills into its neighbour. Argb(255, 1, 2, 3) is
    // 0xFF010203.
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// An image without an application, of the given pixels.
inline void Fill(Korvo::MemoryImage& image, int width, int height, const std::vector<uint32_t>& pixels)
{
    // Gives new content to an image the caller already has; pixels must hold at least width *
    // height values.
    image.SetBits(pixels.data(), width, height, true);
}

// An image without an application holding the given pixels.
inline Korvo::MemoryImage MakeImage(int w, int h, const std::vector<uint32_t>& pixels)
{
    Korvo::MemoryImage image(nullptr);
    image.SetBits(pixels.data(), w, h, true);
    return image;
}

inline Korvo::MemoryImage Solid(int w, int h, uint32_t pixel)
{
    return MakeImage(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), pixel));
}

inline uint32_t At(Korvo::MemoryImage& image, int x, int y)
{
    // Row by row and unchecked, so x and y must lie inside the image.
    return image.GetBits()[y * image.mWidth + x];
}

} // namespace imagetest
