// An image whose pixels live in memory as 32-bit 0xAARRGGBB words (not
// premultiplied), or in a palette form of at most 256 colours (for a picture
// whose every pixel is white, such as a font's, an alpha mask: each pixel's
// index is its alpha), with derived
// caches for fast blitting: a copy in the display's native format with
// premultiplied colour, and two run-length tables. Every memory image
// registers with the application object, so that the application can make
// all live images drop or rebuild their display data.
#pragma once

#include "graphics/Image.h"

#include <cstdint>
#include <memory>

namespace Korvo {

class AppServices;
class NativeDisplay;
namespace RotateSampling {
struct KeptSamples;
}

// The word after the last pixel of mBits.
inline constexpr uint32_t kBitsSentinel = 0x4BEEFADE;

class MemoryImage : public Image {
public:
    // Registers with gAppServices (when there is one).
    MemoryImage();
    explicit MemoryImage(AppServices* app);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Drawing (every coordinate inside the image; see Image).
    void FillRect(const Rect& rect, const Color& color, int drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int count, const Color& color, int drawMode,
                                   const uint8_t* coverage, int coverX, int coverY, int coverWidth,
                                   int coverHeight) override;
    void Blit(Image* image, int x, int y, const Rect& srcRect, const Color& color, int drawMode) override;
    void BlitF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
               int drawMode) override;
    void BlitRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, double angle, float centerX, float centerY) override;
    void StretchBlit(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, bool fastStretch) override;
    void BlitMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                    const Color& color, int drawMode, const Rect& srcRect, bool blend) override;
    void BlitTexturedTriangles(Image* image, const TriVertex (*triangles)[3], int numTriangles,
                               const Rect& clipRect, const Color& color, int drawMode, float tx, float ty,
                               bool blend) override;

    // Caches, built on first request and dropped by BitsChanged. Null
    // without a display.
    uint32_t* GetNativeAlphaData(NativeDisplay* display);
    uint8_t* GetRLAlphaData();
    uint8_t* GetRLAdditiveData(NativeDisplay* display);
    // The samples of this image's last rotated blit onto a display surface
    // (graphics/RotateSampling.h), made on first request; dropped with the
    // other caches.
    RotateSampling::KeptSamples& KeptSamples();
    // Makes ahead, from its pixels of now, the samples of this image drawn
    // at a whole pixel, neither turned nor scaled, onto a display surface (a
    // picture drawn so at every frame): its first such draw then costs what
    // the later ones do. Dropped with the other caches.
    void KeepWholePixelSamples();

    // Keeps only a compact form: the native cache on a 2D display, the
    // texture on a 3D one.
    virtual void PurgeBits();
    // A file's picture (mFilePicture) that a texture now holds word for
    // word: mBits goes, GetBits reads it back from the texture.
    void DropBitsHeldByTexture();
    void DeleteSWBuffers();
    void Delete3DBuffers();
    virtual void DeleteExtraBuffers();
    virtual void ReInit();
    virtual void BitsChanged();
    // Brings mHasTrans and mHasAlpha up to date after a change.
    virtual void CommitBits();
    virtual void DeleteNativeData();
    void Clear();
    void SetBits(const uint32_t* bits, int width, int height, bool commit = true);
    virtual void Create(int width, int height);
    // mBits, rebuilt from the palette form, the native cache or the texture
    // when needed (all zero when there is nothing to rebuild from).
    virtual uint32_t* GetBits();
    void SetImageMode(bool hasTrans, bool hasAlpha);
    void SetVolatile(bool isVolatile);
    virtual bool Palletize();

    // The palette form of a picture whose every pixel is white: each index
    // is the pixel's alpha, the entry of alpha a is white of alpha a. False
    // for any other picture (or none).
    static bool MakeAlphaMask(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* palette);
    // The distinct colours of the pixels in order of first appearance; false
    // at a 257th distinct colour.
    static bool MakeExactPalette(const uint32_t* pixels, int width, int height, uint8_t* indices,
                                 uint32_t* palette);

    // Software drawing paths behind the operations above.
    void NormalBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color);
    void AdditiveBlit(Image* image, int x, int y, const Rect& srcRect, const Color& color);
    void NormalDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    void AdditiveDrawLine(double startX, double startY, double endX, double endY, const Color& color);
    void DrawLineAAImpl(double startX, double startY, double endX, double endY, const Color& color);
    void BlitMatrixSW(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                      const Color& color, int drawMode, const Rect& srcRect, bool blend);
    void BlitTrianglesSW(Image* image, const TriVertex (*triangles)[3], int numTriangles, const Rect& clipRect,
                         const Color& color, int drawMode, float tx, float ty, bool blend);

    // The destination box of a rotated blit, clipped; false when empty.
    bool GetRotatedBounds(float x, float y, const Rect& srcRect, const Rect& clipRect, double angle,
                          FRect& bounds, float centerX, float centerY);

    // Stretch: the clipped destination and the source area it shows; false
    // when no source area is left.
    static bool ClipStretchRects(const Rect& srcRect, const Rect& clipRect, const Rect& destRect,
                                 FRect& srcOut, Rect& destOut);
    void FastStretchBlit(Image* image, const Rect& destRect, const FRect& srcRect, const Color& color,
                         int drawMode);
    void SlowStretchBlit(Image* image, const Rect& destRect, const FRect& srcRect, const Color& color,
                         int drawMode);

    uint32_t* mBits = nullptr;
    int mChangeCount = 0;
    void* mTexture = nullptr; // owned by the display's 3D layer
    int mTextureFlags = 0;
    uint32_t* mPalette = nullptr;        // 256 words
    uint8_t* mPaletteIndices = nullptr;  // width x height bytes
    bool mForced = false;
    bool mHasTrans = false;
    bool mHasAlpha = false;
    bool mVolatile = false;
    bool mPurge = false;
    bool mPalletized = false;
    bool mAlphaMask = false; // the palette form is an alpha mask (see above)
    uint32_t* mNativeAlpha = nullptr; // width x height words, or 256 with the palette form
    uint8_t* mRLAlpha = nullptr;
    uint8_t* mRLAdditive = nullptr;
    std::unique_ptr<RotateSampling::KeptSamples> mKeptSamples;
    bool mBitsDirty = false;
    // The pixels are a file's picture as decoded, unchanged since: once a
    // drawing form holds every one of them exactly (an opaque picture's
    // native cache in the pictures' own order), mBits goes, and comes back
    // from that form for whoever asks for it, who then keeps it. A change
    // (BitsChanged) ends it.
    bool mFilePicture = false;
    AppServices* mApp = nullptr;

private:
    void FreePaletteForm();
    void FreeCaches();
    // The display of the application, or null.
    NativeDisplay* AppDisplay() const;
    // The image rectangle (0, 0, width, height) intersected with rect.
    Rect ClipToImage(const Rect& rect) const;
};

} // namespace Korvo
