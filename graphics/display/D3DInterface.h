// The display's 3D layer: the hardware device on the draw surface, the
// texture copy each MemoryImage gets on its first 3D draw (its pixels cut into
// pieces no larger than the device allows, each a texture of 2^k sides), and
// the draws of the 3D screen (textured quads, triangles, lines, rectangles and
// polygons; elsewhere).
//
// Threads: everything runs on the main thread, except RemoveImage, which runs
// wherever an image is destroyed; the set of textured images changes only
// under the display lock.
#pragma once

#include "core/Matrix.h"
#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "platform/display/Direct3D.h"
#include "platform/display/DirectDrawTypes.h"

#include <cstdint>
#include <list>
#include <set>
#include <string>
#include <vector>

namespace platform {
class DirectDraw;
class DDSurface;
class Direct3D;
class Direct3DDevice;
class D3DTexture;
struct D3DTLVertex;
} // namespace platform

namespace Korvo {

class DDInterface;
class MemoryImage;
class D3DInterface;

// Texture formats by code; a bit set of them says what a device offers.
enum TextureFormatCode {
    kTextureA8R8G8B8 = 1,
    kTextureA4R4G4B4 = 2,
    kTextureR5G6B5 = 4,
    kTexturePalette8 = 8,
};

// The code of an exactly matching pixel format, 0 for any other.
int GetTextureFormatCode(const platform::DDPixelFormat& format);
// The pixel format of a code (all zero for an unknown code).
platform::DDPixelFormat MakeTexturePixelFormat(int code);

// Process-wide values of the 3D layer (one device at a time).
struct D3DDeviceLimits {
    int minWidth = 64;
    int minHeight = 64;
    int maxWidth = 64;
    int maxHeight = 64;
    int maxAspectRatio = 1;
};
extern D3DDeviceLimits gTextureLimits;
extern int gSupportedTextureFormats;
extern bool gLinearFilter;
extern bool gRenderTargetFailed;
extern std::string gD3DErrorText;

// The texture size for w x h pixels (Algorithm of the good-size table): edge
// pieces and flag 1 round up to 2^k, regular pieces take a size whose rest is
// small; then the device's minimum and aspect ratio apply.
void GetBestTextureDimensions(int& width, int& height, bool edge, bool fit, int flags);

class TextureData {
public:
    struct Piece {
        platform::D3DTexture* texture = nullptr;
        int width = 0;
        int height = 0;
    };

    TextureData() = default;
    ~TextureData();
    TextureData(const TextureData&) = delete;
    TextureData& operator=(const TextureData&) = delete;

    void ReleaseTextures();
    void LayoutPieces(int width, int height, int flags);
    // Uploads the image into the pieces (making them when needed).
    void CreateTextures(MemoryImage* image, D3DInterface* layer);
    // The piece holding pixel (x, y); width and height are cut to the part of
    // the area inside that piece; u and v span that part.
    platform::D3DTexture* GetPiece(int x, int y, int& width, int& height, float& u0, float& v0, float& u1,
                                   float& v1);

    std::vector<Piece> mPieces;
    void* mPalette = nullptr; // palette textures are never offered here
    int mImageWidth = 0;
    int mImageHeight = 0;
    int mPiecesAcross = 0;
    int mPiecesDown = 0;
    int mPieceWidth = 64;
    int mPieceHeight = 64;
    int mChangeCount = 0;
    int mTextureBytes = 0;
    float mMaxU = 0;
    float mMaxV = 0;
    int mFormat = 0;
    int mTextureFlags = 0;

private:
    bool FillPiece(Piece& piece, MemoryImage* image, int x, int y, D3DInterface* layer);
};

// A growable list of transformed vertices with room for 100 inside.
class D3DVertexList {
public:
    D3DVertexList();
    ~D3DVertexList();
    D3DVertexList(const D3DVertexList&) = delete;
    D3DVertexList& operator=(const D3DVertexList&) = delete;
    void Reserve(int n);
    void Add(const platform::D3DTLVertex& vertex);
    void Clear() { mCount = 0; }
    int Count() const { return mCount; }
    platform::D3DTLVertex* Data() { return mVertices; }
    platform::D3DTLVertex& operator[](int i) { return mVertices[i]; }

private:
    platform::D3DTLVertex mInline[100];
    platform::D3DTLVertex* mVertices;
    int mCount = 0;
    int mCapacity = 100;
};

// Sutherland-Hodgman passes: to a rectangle (x >= left, y >= top, x < right,
// y < bottom), its edges moved by `shift` (a quad drawn half a pixel up and
// left of its pixels is cut half a pixel up and left of the clip, so that
// its cut edges stay on the pixel grid), and to the unit square of the
// texture coordinates. The result is left in `list`.
void ClipVerticesToRect(D3DVertexList& list, const Rect& clip, float shift = 0.0f);
void ClipVerticesToUnitSquare(D3DVertexList& list);

class D3DInterface {
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    bool Init(DDInterface* display);
    bool InitDevice();
    bool GetTextureData(MemoryImage* image);
    void RemoveImage(MemoryImage* image);
    bool DownloadTexture(MemoryImage* image, uint32_t* bits);
    void SetLinearFilter(bool on);
    void Cleanup();

    // Drawing on the draw surface. The first draw of a frame opens the scene;
    // the display's Redraw closes it (EndScene).
    bool BeginDraw();
    void EndScene();
    void SetBlendMode(int drawMode);
    void Blit(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color, int drawMode,
              bool linear);
    void BlitF(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
               const Color& color, int drawMode);
    void BlitMirrored(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                      int drawMode, bool linear);
    void StretchBlit(MemoryImage* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                     const Color& color, int drawMode, bool fast, bool mirror);
    void BlitRotated(MemoryImage* image, float x, float y, const Rect& clipRect, const Color& color, int drawMode,
                     double angle, float centerX, float centerY, const Rect& srcRect);
    void BlitMatrix(MemoryImage* image, const Rect* clipRect, const Color& color, int drawMode,
                    const Rect& srcRect, const Matrix3& matrix, bool linear, float x, float y, bool centered);
    void BlitTexturedTriangles(const TriVertex (*triangles)[3], int count, const Color& color, int drawMode,
                               MemoryImage* image, float x, float y, bool linear);
    void DrawLine(double x0, double y0, double x1, double y1, const Color& color, int drawMode);
    void FillRect(const Rect& rect, const Color& color, int drawMode);
    void FillPoly(const Point* points, int count, const Rect* clipRect, const Color& color, int drawMode, int tx,
                  int ty);
    // The limit of a redraw of one area (null: none), kept as the device's
    // scissor: the draws are still cut by their clip alone, and the pixels
    // outside the limit keep what they hold. Until the scene ends.
    void SetDrawLimit(const Rect* limit);
    // Draws so far whose pixels inside a limit might differ from those of
    // the same draw without it (see Direct3DDevice::InexactDraws).
    uint64_t InexactDraws() const;

    // False for a success; otherwise keeps "call: NAME" as the 3D error text,
    // records it in the settings, and answers true.
    bool RecordD3DRuntimeError(int32_t result, const char* callName);

    DDInterface* mDisplay = nullptr;
    platform::DDWindow mHWnd = nullptr;
    int mWidth = 640;
    int mHeight = 480;
    platform::DirectDraw* mDD7 = nullptr;       // not owned
    platform::DDSurface* mDrawSurface7 = nullptr; // one reference
    platform::Direct3D* mD3D = nullptr;
    platform::Direct3DDevice* mDevice = nullptr;
    struct Viewport {
        int x = 0, y = 0, width = 0, height = 0;
        float minZ = 0, maxZ = 1;
    } mViewport;
    bool mSceneBegun = false;
    bool mLimited = false;
    Rect mLimit;
    std::set<MemoryImage*> mTexturedImages;
    std::list<Matrix3> mTransforms;

private:
    bool StartTextured(MemoryImage* image, int drawMode, bool linear);
    bool StartUntextured(int drawMode);
    bool SetPieceTexture(platform::D3DTexture* texture);
    bool DrawVertices(uint32_t type, platform::D3DTLVertex* vertices, int count, const char* callName);
    void ClipToRect(D3DVertexList& list, const Rect& clip, const char* callName, float shift = 0.0f);
    // A triangle strip drawn with the device's viewport on the clip (within
    // the screen's viewport).
    void DrawInViewport(const Rect& clip, platform::D3DTLVertex* strip, int count, const char* callName);
};

} // namespace Korvo
