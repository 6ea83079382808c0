// The Direct3D stand-in: a 3D device over SDL's 2D renderer.
//
// A device renders into a 3D-device surface of the DirectDraw stand-in. Where
// the host offers a renderer on a card (the window's, Host::DeviceRenderer)
// the device draws with it into a picture of the surface's size, kept in
// step with the surface's memory: the CPU's writes go into the picture before
// the next draw, and the draws are read back before the CPU next reads or
// writes the memory. Otherwise (headless, tests, a window whose renderer is
// SDL's software one) it draws with SDL's software renderer straight into
// that memory. Either way a Lock of the surface is the
// read-back, and 2D copies onto it keep their order with the 3D draws.
//
// Textures are memory objects in one of the three texture formats the callers
// enumerate (A8R8G8B8, A4R4G4B4, R5G6B5): the locked pixels are the texture's
// own copy, and a writing Unlock marks it for upload before its next draw.
//
// Pixel centres: the callers place pixel centres on integer coordinates and
// shift their quads by -0.5 on that basis, while SDL samples pixel centres at
// +0.5; every vertex is moved by +0.5 in x and y.
//
// Threads: devices are made, used and destroyed on the main thread. A texture
// may be released from any thread; its renderer-side copy is then freed by the
// device on its next call.
#pragma once

#include "platform/display/DDSurface.h"
#include "platform/display/DirectDrawTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class DirectDraw;

// Pixel-format flag of formats with an alpha channel.
constexpr uint32_t kPixelFormatAlphaPixels = 0x1;

// Primitive types.
namespace d3dpt {
constexpr uint32_t kLineStrip = 3;
constexpr uint32_t kTriangleList = 4;
constexpr uint32_t kTriangleStrip = 5;
constexpr uint32_t kTriangleFan = 6;
} // namespace d3dpt

// The only vertex layout: transformed and lit (x, y, z, rhw, diffuse,
// specular, u, v).
constexpr uint32_t kFvfTLVertex = 0x1C4;
constexpr uint32_t kDrawPrimitiveWait = 0x1;
constexpr uint32_t kClearTarget = 0x1;

struct D3DTLVertex {
    float x = 0, y = 0, z = 0, rhw = 1;
    uint32_t diffuse = 0;  // ARGB
    uint32_t specular = 0;
    float u = 0, v = 0;
};
static_assert(sizeof(D3DTLVertex) == 32, "a transformed vertex is 32 bytes");

// Render states and their values.
namespace d3drs {
constexpr uint32_t kZEnable = 7;
constexpr uint32_t kZWriteEnable = 14;
constexpr uint32_t kSrcBlend = 19;
constexpr uint32_t kDestBlend = 20;
constexpr uint32_t kCullMode = 22;
constexpr uint32_t kDitherEnable = 26;
constexpr uint32_t kAlphaBlendEnable = 27;
constexpr uint32_t kSpecularEnable = 29;
constexpr uint32_t kLighting = 137;
} // namespace d3drs

namespace d3dblend {
constexpr uint32_t kZero = 1;
constexpr uint32_t kOne = 2;
constexpr uint32_t kSrcAlpha = 5;
constexpr uint32_t kInvSrcAlpha = 6;
} // namespace d3dblend

constexpr uint32_t kCullNone = 1;

// Texture stage states and their values.
namespace d3dtss {
constexpr uint32_t kColorOp = 1;
constexpr uint32_t kAlphaOp = 4;
constexpr uint32_t kAddressU = 13;
constexpr uint32_t kAddressV = 14;
constexpr uint32_t kMagFilter = 16;
constexpr uint32_t kMinFilter = 17;
constexpr uint32_t kMipFilter = 18;
} // namespace d3dtss

constexpr uint32_t kTextureOpModulate = 4;
constexpr uint32_t kTextureAddressClamp = 3;
constexpr uint32_t kFilterPoint = 1;  // magnification and minification
constexpr uint32_t kFilterLinear = 2;
constexpr uint32_t kMipFilterNone = 1;
constexpr uint32_t kMipFilterPoint = 2;

// Triangle texture capability: palette textures with alpha.
constexpr uint32_t kTextureCapsAlphaPalette = 0x80;

// The device's limits as GetCaps reports them.
struct D3DDeviceDesc {
    uint32_t minTextureWidth = 1;
    uint32_t minTextureHeight = 1;
    uint32_t maxTextureWidth = 0;
    uint32_t maxTextureHeight = 0;
    uint32_t maxTextureAspectRatio = 0; // 0: no limit
    uint32_t triTextureCaps = 0;
};

struct D3DViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

// The three texture formats, in the callers' layout.
enum class TextureFormat { A8R8G8B8, A4R4G4B4, R5G6B5 };
DDPixelFormat PixelFormatOf(TextureFormat format);
bool TextureFormatFromPixelFormat(const DDPixelFormat& pf, TextureFormat& out);
int TextureBytesPerTexel(TextureFormat format);
// One texel (as stored, little-endian) widened to ARGB: short channels repeat
// their top bits, so a 4-bit 0xF reads as 0xFF; R5G6B5 is opaque.
uint32_t TexelToArgb(TextureFormat format, uint32_t texel);

class D3DTexture {
public:
    uint32_t AddRef();
    uint32_t Release();
    int32_t GetSurfaceDesc(DDSurfaceDesc* desc);
    // The texture's own copy: ddlock::kReadOnly reads it, any other lock
    // marks it for upload at its Unlock.
    int32_t Lock(DDSurfaceDesc* desc, uint32_t flags);
    int32_t Unlock();

    TextureFormat Format() const { return mFormat; }
    int Width() const { return mWidth; }
    int Height() const { return mHeight; }
    // Texel (x, y) as ARGB (see TexelToArgb).
    uint32_t ArgbAt(int x, int y) const;

private:
    friend int32_t CreateTextureSurface(DirectDraw* dd, const DDSurfaceDesc& desc, D3DTexture** out);
    friend class Direct3DDevice;
    struct RendererCopy;
    D3DTexture(TextureFormat format, int width, int height);
    ~D3DTexture();

    std::atomic<uint32_t> mRefs{1};
    TextureFormat mFormat;
    int mWidth;
    int mHeight;
    int mPitch;
    std::vector<uint8_t> mTexels;
    bool mLocked = false;
    bool mWriting = false;
    uint64_t mVersion = 1;
    std::shared_ptr<RendererCopy> mCopy; // the renderer's copy, main thread only
};

// A texture surface (caps ddcaps::kTexture, an explicit texture pixel format,
// power-of-two sides) made on the display object.
int32_t CreateTextureSurface(DirectDraw* dd, const DDSurfaceDesc& desc, D3DTexture** out);

class Direct3DDevice;
using TextureFormatCallback = bool (*)(const DDPixelFormat& format, void* context);

class Direct3D {
public:
    uint32_t AddRef();
    uint32_t Release();
    // The hardware device rendering into a 3D-device surface.
    int32_t CreateDevice(DDSurface* target, Direct3DDevice** out);

private:
    friend int32_t CreateDirect3D(DirectDraw* dd, void** out);
    explicit Direct3D(DirectDraw* dd);
    ~Direct3D();
    std::atomic<uint32_t> mRefs{1};
    DirectDraw* mDD; // held
};

// The display object's Direct3D interface (one reference), or E_NOINTERFACE
// when the configuration has no 3D.
int32_t CreateDirect3D(DirectDraw* dd, void** out);

class Direct3DDevice {
public:
    uint32_t AddRef();
    uint32_t Release();

    int32_t GetCaps(D3DDeviceDesc* desc);
    // One callback per texture format offered, until the callback answers false.
    int32_t EnumTextureFormats(TextureFormatCallback callback, void* context);
    int32_t SetRenderTarget(DDSurface* target, uint32_t flags);
    int32_t BeginScene();
    int32_t EndScene();
    int32_t SetViewport(const D3DViewport& viewport);
    // Fills the viewport with the colour (ARGB), without blending.
    int32_t Clear(uint32_t flags, uint32_t color, float z, uint32_t stencil);
    int32_t SetRenderState(uint32_t state, uint32_t value);
    int32_t SetTextureStageState(uint32_t stage, uint32_t type, uint32_t value);
    // Stage 0 only; null draws untextured.
    int32_t SetTexture(uint32_t stage, D3DTexture* texture);
    int32_t DrawPrimitive(uint32_t type, uint32_t fvf, const D3DTLVertex* vertices, uint32_t count,
                          uint32_t flags);
    // A scissor on the target: pixels outside it keep what they hold,
    // whatever is drawn. The geometry is still placed and cut as without it
    // (by the viewport), so each pixel inside comes out as the same draw
    // without a scissor makes it, and a frame drawn in pieces, each under a
    // scissor of its own, is the frame drawn whole. Null removes it.
    int32_t SetScissor(const DDRect* rect);
    // Draws under a scissor whose pixels inside it the renderer might not
    // make as it does without one (it rounds a line, or a rectangle it finds
    // among the triangles, where its clip cuts them): a caller drawing a
    // frame in pieces draws that frame whole instead.
    uint64_t InexactDraws() const { return mInexactDraws; }

    // Inspection.
    DDSurface* RenderTarget() const { return mTarget; }
    bool InScene() const { return mInScene; }
    // Draws carried out so far (a failing draw does not count).
    uint64_t DrawCount() const { return mDraws; }

    struct Core;

private:
    friend class Direct3D;
    Direct3DDevice();
    ~Direct3DDevice();
    int32_t Bind(DDSurface* target);
    void Unbind();
    int BlendMode() const;

    std::atomic<uint32_t> mRefs{1};
    std::shared_ptr<Core> mCore;
    DDSurface* mTarget = nullptr; // held
    D3DTexture* mTexture = nullptr; // held
    D3DViewport mViewport;
    bool mInScene = false;
    uint32_t mAlphaBlend = 0;
    uint32_t mSrcBlend = d3dblend::kOne;
    uint32_t mDestBlend = d3dblend::kZero;
    uint32_t mMagFilter = kFilterPoint;
    uint32_t mMinFilter = kFilterPoint;
    uint64_t mDraws = 0;
    bool mScissored = false;
    DDRect mScissor;
    uint64_t mInexactDraws = 0;
};

// What a test can ask of the 3D stand-in; counters ("next N") are used up as
// the failures happen.
struct Direct3DConfig {
    bool noDirect3D = false;          // the display object offers no Direct3D
    bool failCreateDevice = false;
    // Limits GetCaps reports; unset: the renderer's own (maximum 4096 when the
    // renderer names none), minimum 1, no aspect limit, no palette alpha.
    std::optional<uint32_t> maxTextureWidth;
    std::optional<uint32_t> maxTextureHeight;
    std::optional<uint32_t> minTextureWidth;
    std::optional<uint32_t> minTextureHeight;
    std::optional<uint32_t> maxTextureAspectRatio;
    bool alphaPalette = false;
    bool noA8R8G8B8 = false;
    bool noA4R4G4B4 = false;
    bool noR5G6B5 = false;
    int textureCreationFailures = 0;  // the next N texture creations fail
    int renderTargetFailures = 0;     // the next N SetRenderTarget calls fail
    int setTextureFailures = 0;       // the next N SetTexture calls fail
    int drawFailures = 0;             // the next N DrawPrimitive calls fail
    bool brokenBlend = false;         // blending is ignored: sources are copied
    // Devices draw into their surface's memory even where the host offers
    // its renderer.
    bool memoryRenderer = false;
};

class ScopedDirect3DConfig {
public:
    explicit ScopedDirect3DConfig(const Direct3DConfig& config);
    ~ScopedDirect3DConfig();
    ScopedDirect3DConfig(const ScopedDirect3DConfig&) = delete;
    ScopedDirect3DConfig& operator=(const ScopedDirect3DConfig&) = delete;

private:
    Direct3DConfig mPrevious;
};

Direct3DConfig CurrentDirect3DConfig();

} // namespace platform
