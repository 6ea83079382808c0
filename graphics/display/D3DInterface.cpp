// The 3D layer's device and textures.
#include "graphics/display/D3DInterface.h"

#include "core/DXErrors.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDInterface.h"
#include "graphics/display/DisplayApp.h"
#include "platform/display/DXResults.h"
#include "platform/display/Direct3D.h"
#include "platform/display/DirectDraw.h"

#include <algorithm>
#include <cstring>

namespace Korvo {

using namespace platform;

D3DDeviceLimits gTextureLimits;
int gSupportedTextureFormats = 0;
bool gLinearFilter = false;
bool gRenderTargetFailed = false;
std::string gD3DErrorText;

namespace {

// Maps a length of 0 to 1023 to a piece side. The next power of two is taken when it wastes at
// most 64 texels, so 480 gives 512; otherwise a smaller power is taken and LayoutPieces cuts the
// image into several pieces. The table is filled on the first call.
const int* GoodSizeTable()
{
    static int table[1024];
    static bool built = false;
    if (built)
        return table;
    int c = 1;
    for (int i = 0; i < 1024; ++i) {
        while (i > c)
            c *= 2;
        if (c - i <= 64) {
            table[i] = c;
            continue;
        }
        int d = c / 2;
        // Halve until the remainder is under 64 or itself a power of two. 300 stops at 256 with 44
        // left, 400 passes 256 (144 left) and stops at 128 (16 left), and 355 leaves 99 at both,
        // so it runs down to 64.
        for (; d > 64; d /= 2) {
            int rest = i % d;
            if (rest < 64 || (rest & (rest - 1)) == 0)
                break;
        }
        table[i] = d;
    }
    built = true;
    return table;
}

int RoundUpPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

// One image pixel (ARGB) in a texture format.
uint32_t UploadTexel(int code, uint32_t p)
{
    switch (code) {
    case kTextureA4R4G4B4:
        return ((p >> 16) & 0xF000) | ((p >> 12) & 0xF00) | ((p >> 8) & 0xF0) | ((p >> 4) & 0xF);
    case kTextureR5G6B5: return ((p >> 8) & 0xF800) | ((p >> 5) & 0x7E0) | ((p >> 3) & 0x1F);
    default: return p;
    }
}

// One texel back into an image pixel. A4R4G4B4 keeps its alpha, widened by
// repeating the nibble, so translucent pixels stay translucent.
uint32_t DownloadTexel(int code, uint32_t t)
{
    switch (code) {
    case kTextureA4R4G4B4:
        // Only the alpha nibble is repeated; colours come back with zero low bits. 0x80FF4020 is
        // uploaded as 0x8F42 and returns as 0x88F04020, so a round trip is not exact.
        return ((t >> 12) & 0xF) * 0x11000000u | ((t >> 8) & 0xF) << 20 | ((t >> 4) & 0xF) << 12 | (t & 0xF) << 4;
    case kTextureR5G6B5:
        return 0xFF000000u | ((t >> 11) & 0x1F) << 19 | ((t >> 5) & 0x3F) << 10 | (t & 0x1F) << 3;
    default: return t;
    }
}

int BytesPerTexel(int code)
{
    return code == kTextureA8R8G8B8 ? 4 : code == kTexturePalette8 ? 1 : 2;
}

uint32_t ReadTexel(const uint8_t* p, int bytes)
{
    uint32_t v = 0;
    std::memcpy(&v, p, size_t(bytes)); // little-endian
    return v;
}

void WriteTexel(uint8_t* p, int bytes, uint32_t v)
{
    std::memcpy(p, &v, size_t(bytes));
}

bool CollectFormat(const DDPixelFormat& format, void* context)
{
    *static_cast<int*>(context) |= GetTextureFormatCode(format);
    return true;
}

} // namespace

// Compares flags, depth and all four masks with the layouts MakeTexturePixelFormat builds, so a
// 16-bit format with other masks is not mistaken for R5G6B5. Palette formats are not among the
// candidates.
int GetTextureFormatCode(const DDPixelFormat& format)
{
    for (int code : {kTextureA8R8G8B8, kTextureA4R4G4B4, kTextureR5G6B5}) {
        DDPixelFormat known = MakeTexturePixelFormat(code);
        if (known.flags == format.flags && known.bitCount == format.bitCount &&
            known.alphaMask == format.alphaMask && known.redMask == format.redMask &&
            known.greenMask == format.greenMask && known.blueMask == format.blueMask)
            return code;
    }
    return 0;
}

DDPixelFormat MakeTexturePixelFormat(int code)
{
    switch (code) {
    case kTextureA8R8G8B8: return PixelFormatOf(TextureFormat::A8R8G8B8);
    case kTextureA4R4G4B4: return PixelFormatOf(TextureFormat::A4R4G4B4);
    case kTextureR5G6B5: return PixelFormatOf(TextureFormat::R5G6B5);
    default: return DDPixelFormat{};
    }
}

// Adjusts a wanted size in place. Flag 2 forces 64 by 64 and skips the device limits. Flag 1 or
// edge takes the next power of two instead of the table's size, because a leftover strip must be
// covered by one piece and the table may answer with a smaller one.
void GetBestTextureDimensions(int& width, int& height, bool edge, bool fit, int flags)
{
    if (flags & 2) {
        width = 64;
        height = 64;
        return;
    }
    const int* good = GoodSizeTable();
    if (fit) {
        auto pick = [&](int v, int maximum) {
            if (v >= maximum)
                return maximum;
            if (edge || (flags & 1))
                return RoundUpPowerOfTwo(v);
            return good[std::clamp(v, 0, 1023)];
        };
        width = pick(width, gTextureLimits.maxWidth);
        height = pick(height, gTextureLimits.maxHeight);
    }
    // InitDevice sets the minimum to at least 1, which keeps both sides above 0; the doubling
    // loops below would not end on a side of 0.
    width = std::max(width, gTextureLimits.minWidth);
    height = std::max(height, gTextureLimits.minHeight);
    const int64_t aspect = gTextureLimits.maxAspectRatio;
    // The shorter side is doubled until the ratio fits: with a limit of 8, 1024 by 32 grows to
    // 1024 by 128.
    while (int64_t(width) > aspect * height)
        height *= 2;
    while (int64_t(height) > aspect * width)
        width *= 2;
}

// ---- texture data ----

TextureData::~TextureData()
{
    ReleaseTextures();
}

void TextureData::ReleaseTextures()
{
    for (Piece& piece : mPieces)
        if (piece.texture)
            piece.texture->Release();
    mPieces.clear();
    mPalette = nullptr;
    mTextureBytes = 0;
}

// Plans the grid without creating textures. The last column, bottom row and corner get sizes
// fitted to what is left over. Where the device limits do not interfere, a 300 by 100 image gets
// pieces of 256 by 128 and 64 by 128, with mMaxU about 1.17 and mMaxV about 0.78.
void TextureData::LayoutPieces(int width, int height, int flags)
{
    int pieceW = width;
    int pieceH = height;
    GetBestTextureDimensions(pieceW, pieceH, false, true, flags);
    int rightW = pieceW, rightH = pieceH;
    if (width % pieceW != 0) {
        rightW = width % pieceW;
        GetBestTextureDimensions(rightW, rightH, true, true, flags);
    }
    int bottomW = pieceW, bottomH = pieceH;
    if (height % pieceH != 0) {
        bottomH = height % pieceH;
        GetBestTextureDimensions(bottomW, bottomH, true, true, flags);
    }
    int cornerW = rightW, cornerH = bottomH;
    GetBestTextureDimensions(cornerW, cornerH, true, true, flags);

    mPieceWidth = pieceW;
    mPieceHeight = pieceH;
    mPiecesAcross = (width + pieceW - 1) / pieceW;
    mPiecesDown = (height + pieceH - 1) / pieceH;
    mPieces.assign(size_t(mPiecesAcross) * size_t(mPiecesDown), Piece{nullptr, pieceW, pieceH});
    // The order of these overwrites matters: the bottom row also overwrites the lowest piece of
    // the last column, which the corner size then sets right.
    for (int row = 0; row < mPiecesDown; ++row) {
        Piece& last = mPieces[size_t(row) * mPiecesAcross + mPiecesAcross - 1];
        last.width = rightW;
        last.height = rightH;
    }
    for (int col = 0; col < mPiecesAcross; ++col) {
        Piece& bottom = mPieces[size_t(mPiecesDown - 1) * mPiecesAcross + col];
        bottom.width = bottomW;
        bottom.height = bottomH;
    }
    if (!mPieces.empty()) {
        mPieces.back().width = cornerW;
        mPieces.back().height = cornerH;
    }
    mMaxU = float(width) / float(pieceW);
    mMaxV = float(height) / float(pieceH);
}

// Converts the part of the image starting at x, y to mFormat, which must already be set. Only a
// failed lock gives false; a failed unlock is merely recorded.
bool TextureData::FillPiece(Piece& piece, MemoryImage* image, int x, int y, D3DInterface* layer)
{
    DDSurfaceDesc desc;
    if (layer->RecordD3DRuntimeError(piece.texture->Lock(&desc, ddlock::kWait | ddlock::kWriteOnly), "Lock Texture"))
        return false;
    const int bytes = BytesPerTexel(mFormat);
    // Edge pieces may reach past the image, so the copy is cut to pixels that exist: in a 300 wide
    // image, the 64 wide piece at x 256 takes 44.
    const int w = std::min(piece.width, image->mWidth - x);
    const int h = std::min(piece.height, image->mHeight - y);
    auto* base = static_cast<uint8_t*>(desc.surface);
    // A palette image uploads the palette entry of each index.
    const uint32_t* bits = image->mBits;
    const uint8_t* indices = bits == nullptr && image->mPalette != nullptr ? image->mPaletteIndices : nullptr;
    if (bits == nullptr && indices == nullptr)
        bits = image->GetBits();
    if (w > 0 && h > 0 && (bits != nullptr || indices != nullptr)) {
        // A8R8G8B8 texels are the image's own pixels: a row is one copy.
        const bool sameForm = indices == nullptr && mFormat == kTextureA8R8G8B8 && bytes == int(sizeof(uint32_t));
        for (int row = 0; row < h; ++row) {
            uint8_t* out = base + size_t(row) * size_t(desc.pitch);
            const size_t first = size_t(y + row) * size_t(image->mWidth) + size_t(x);
            if (sameForm) {
                std::memcpy(out, bits + first, size_t(w) * sizeof(uint32_t));
            } else {
                for (int col = 0; col < w; ++col) {
                    const uint32_t p =
                        indices ? image->mPalette[indices[first + size_t(col)]] : bits[first + size_t(col)];
                    WriteTexel(out + size_t(col) * bytes, bytes, UploadTexel(mFormat, p));
                }
            }
            // The texel past the image's edge repeats the last one, so that
            // filtering at the edge does not blend in garbage.
            if (w < piece.width)
                std::memcpy(out + size_t(w) * bytes, out + size_t(w - 1) * bytes, size_t(bytes));
        }
        // The row below the image is repeated too, after the loop, so that it includes the extra
        // texel at the right and covers the corner.
        if (h < piece.height)
            std::memcpy(base + size_t(h) * size_t(desc.pitch), base + size_t(h - 1) * size_t(desc.pitch),
                        size_t(piece.width) * bytes);
    }
    layer->RecordD3DRuntimeError(piece.texture->Unlock(), "Texture Unlock");
    return true;
}

// Picks a format and lays out a new grid only when size, format or flags changed; otherwise the
// existing textures are refilled in place. When a texture cannot be created mFormat becomes 0,
// which makes GetTextureData return false and try again on its next call.
void TextureData::CreateTextures(MemoryImage* image, D3DInterface* layer)
{
    image->DeleteSWBuffers();
    image->CommitBits();

    int format = kTextureA8R8G8B8;
    const int flags = image->mTextureFlags;
    // Opaque images prefer 16 bits unless flag 8 forbids it. This test comes first, so flag 4 has
    // no effect on an image that got R5G6B5; it only moves a 32-bit choice to A4R4G4B4.
    if (!image->mHasTrans && !image->mHasAlpha && (gSupportedTextureFormats & kTextureR5G6B5) && !(flags & 8))
        format = kTextureR5G6B5;
    // Palette textures are never offered by the device: drop them for good.
    gSupportedTextureFormats &= ~kTexturePalette8;
    if (format == kTextureA8R8G8B8 &&
        (((flags & 4) && (gSupportedTextureFormats & kTextureA4R4G4B4)) ||
         !(gSupportedTextureFormats & kTextureA8R8G8B8)))
        format = kTextureA4R4G4B4;

    // mFormat still holds the previous upload's format here, so it must not be assigned before
    // this test.
    if (image->mWidth != mImageWidth || image->mHeight != mImageHeight || format != mFormat ||
        flags != mTextureFlags) {
        ReleaseTextures();
        LayoutPieces(image->mWidth, image->mHeight, flags);
        mTextureFlags = flags;
    }
    mFormat = format;

    for (int row = 0; row < mPiecesDown; ++row) {
        for (int col = 0; col < mPiecesAcross; ++col) {
            Piece& piece = mPieces[size_t(row) * mPiecesAcross + col];
            if (!piece.texture) {
                if (layer->mDevice)
                    layer->RecordD3DRuntimeError(layer->mDevice->SetTexture(0, nullptr), "SetTexture NULL");
                DDSurfaceDesc desc;
                desc.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight | ddsd::kPixelFormat;
                desc.caps = ddcaps::kTexture;
                desc.caps2 = ddcaps::kD3DTextureManage;
                desc.width = uint32_t(piece.width);
                desc.height = uint32_t(piece.height);
                desc.pixelFormat = MakeTexturePixelFormat(format);
                if (CreateTextureSurface(layer->mDD7, desc, &piece.texture) != DD_OK) {
                    piece.texture = nullptr;
                    mFormat = 0;
                    return;
                }
                mTextureBytes += piece.width * piece.height * BytesPerTexel(format);
            }
            FillPiece(piece, image, col * mPieceWidth, row * mPieceHeight, layer);
        }
    }
    // Recorded only once every piece exists. GetTextureData compares these with the image to
    // decide on a new upload, and DownloadTexture reads the texels back only while the change
    // count matches.
    mImageWidth = image->mWidth;
    mImageHeight = image->mHeight;
    mChangeCount = image->mChangeCount;
}

// Finds the piece under x, y and cuts width and height to what it covers, so a caller can cross an
// area by stepping on by the returned sizes. Coordinates are relative to the piece's own size.
// With pieces 256 and 64 wide, a width of 100 at x 200 is cut to 56 with u1 at 1; the remaining 44
// at x 256 end at u1 0.6875. x and y must lie inside an image already laid out.
D3DTexture* TextureData::GetPiece(int x, int y, int& width, int& height, float& u0, float& v0, float& u1,
                                  float& v1)
{
    const int col = x / mPieceWidth;
    const int row = y / mPieceHeight;
    Piece& piece = mPieces[size_t(row) * mPiecesAcross + col];
    const int lx = x % mPieceWidth;
    const int ly = y % mPieceHeight;
    const int right = std::min(lx + width, piece.width);
    const int bottom = std::min(ly + height, piece.height);
    width = right - lx;
    height = bottom - ly;
    u0 = float(lx) / float(piece.width);
    v0 = float(ly) / float(piece.height);
    u1 = float(right) / float(piece.width);
    v1 = float(bottom) / float(piece.height);
    return piece.texture;
}

// ---- the layer ----

D3DInterface::D3DInterface()
{
    gTextureLimits = D3DDeviceLimits{};
}

D3DInterface::~D3DInterface()
{
    Cleanup();
}

// Returns true on failure, so callers can leave on it directly. Only negative results are
// failures; positive codes pass as success. The text keeps just the latest failure and also goes
// to the registry when the application is reachable.
bool D3DInterface::RecordD3DRuntimeError(int32_t result, const char* callName)
{
    if (result >= 0)
        return false;
    gD3DErrorText = callName;
    gD3DErrorText += ": ";
    gD3DErrorText += DXErrorToString(result);
    if (mDisplay && mDisplay->mApp)
        mDisplay->mApp->RegistryWriteString("Test3D\\RuntimeError", gD3DErrorText);
    return true;
}

// mDisplay is set before the first device call so that errors can reach the registry. On false,
// whatever was obtained so far stays in the members for Cleanup to release.
bool D3DInterface::Init(DDInterface* display)
{
    gD3DErrorText.clear();
    mDisplay = display;
    mDD7 = display->mDD7;
    mHWnd = display->mHWnd;
    mWidth = display->mWidth;
    mHeight = display->mHeight;
    if (!display->mDrawSurface)
        return false;
    if (RecordD3DRuntimeError(display->mDrawSurface->QueryInterface(DDSurfaceInterface::Version7, &mDrawSurface7),
                              "Query DrawSurface"))
        return false;
    return InitDevice();
}

bool D3DInterface::InitDevice()
{
    void* raw = nullptr;
    if (RecordD3DRuntimeError(mDD7 ? mDD7->QueryInterface(DDInterfaceId::Direct3D7, &raw) : E_NOINTERFACE,
                              "QueryInterface IID_IDirect3D7"))
        return false;
    mD3D = static_cast<Direct3D*>(raw);
    if (RecordD3DRuntimeError(mD3D->CreateDevice(mDrawSurface7, &mDevice), "CreateDevice IID_IDirect3DHALDevice"))
        return false;
    D3DDeviceDesc caps;
    if (RecordD3DRuntimeError(mDevice->GetCaps(&caps), ""))
        return false;

    // A maximum width of 0 selects the default limits. Otherwise sides are capped at 1024, the
    // length of the table in GoodSizeTable, so a device offering 4096 is used at 1024. An aspect
    // limit of 0 counts as 65536.
    if (caps.maxTextureWidth == 0) {
        gTextureLimits = D3DDeviceLimits{};
    } else {
        gTextureLimits.maxWidth = int(std::min<uint32_t>(caps.maxTextureWidth, 1024));
        gTextureLimits.maxHeight = int(std::min<uint32_t>(std::max<uint32_t>(caps.maxTextureHeight, 1), 1024));
        gTextureLimits.minWidth = int(std::clamp<uint32_t>(caps.minTextureWidth, 1, 1024));
        gTextureLimits.minHeight = int(std::clamp<uint32_t>(caps.minTextureHeight, 1, 1024));
        gTextureLimits.maxAspectRatio =
            caps.maxTextureAspectRatio == 0 ? 65536 : int(std::min<uint32_t>(caps.maxTextureAspectRatio, 65536));
    }

    // CollectFormat only adds bits, so codes left from an earlier device must be cleared first.
    gSupportedTextureFormats = 0;
    mDevice->EnumTextureFormats(&CollectFormat, &gSupportedTextureFormats);
    if (!(caps.triTextureCaps & kTextureCapsAlphaPalette))
        gSupportedTextureFormats &= ~kTexturePalette8;

    mViewport = Viewport{0, 0, mWidth, mHeight, 0.0f, 1.0f};
    D3DViewport vp{0, 0, uint32_t(mWidth), uint32_t(mHeight), 0.0f, 1.0f};
    if (RecordD3DRuntimeError(mDevice->SetViewport(vp), "SetViewport"))
        return false;
    if (RecordD3DRuntimeError(mDevice->Clear(kClearTarget, 0xFF000000, 1.0f, 0), "Clear"))
        return false;
    return true;
}

// Brings the image's texture up to date and tells whether there is one to draw with. The first
// call attaches the texture data and lists the image in mTexturedImages; later calls upload again
// only after a failure or a change of size, flags or change count.
bool D3DInterface::GetTextureData(MemoryImage* image)
{
    auto* data = static_cast<TextureData*>(image->mTexture);
    bool fresh = false;
    bool purge = false;
    if (!data) {
        data = new TextureData();
        image->mTexture = data;
        {
            CritSectLock lock(mDisplay->mCritSect);
            mTexturedImages.insert(image);
        }
        fresh = true;
        purge = image->mPurge;
    }
    if (data->mFormat == 0 || image->mWidth != data->mImageWidth || image->mHeight != data->mImageHeight ||
        image->mChangeCount != data->mChangeCount || image->mTextureFlags != data->mTextureFlags)
        data->CreateTextures(image, this);
    // Purging has to wait until CreateTextures has read the pixels.
    if (fresh && purge)
        image->PurgeBits();
    // Texels of this form are the picture's own words: the texture keeps the
    // one copy a file's picture needs.
    if (data->mFormat == kTextureA8R8G8B8 && image->mBits != nullptr)
        image->DropBitsHeldByTexture();
    return data->mFormat != 0;
}

// Must run before a textured image is destroyed, since Cleanup follows the image pointers in
// mTexturedImages. It does nothing for an image without texture data.
void D3DInterface::RemoveImage(MemoryImage* image)
{
    auto* data = static_cast<TextureData*>(image->mTexture);
    if (!data)
        return;
    delete data;
    image->mTexture = nullptr;
    if (mDisplay) {
        CritSectLock lock(mDisplay->mCritSect);
        mTexturedImages.erase(image);
    } else {
        mTexturedImages.erase(image);
    }
}

// Reads the pieces back into bits, which must have room for mWidth * mHeight pixels. It refuses
// when the image has changed since the upload. A failure midway leaves the earlier pieces written.
// Only A8R8G8B8 gives back the exact pixels.
bool D3DInterface::DownloadTexture(MemoryImage* image, uint32_t* bits)
{
    auto* data = static_cast<TextureData*>(image->mTexture);
    if (!data || !bits || data->mChangeCount != image->mChangeCount || data->mFormat == 0)
        return false;
    const int bytes = BytesPerTexel(data->mFormat);
    for (int row = 0; row < data->mPiecesDown; ++row) {
        for (int col = 0; col < data->mPiecesAcross; ++col) {
            TextureData::Piece& piece = data->mPieces[size_t(row) * data->mPiecesAcross + col];
            if (!piece.texture)
                return false;
            DDSurfaceDesc desc;
            if (RecordD3DRuntimeError(piece.texture->Lock(&desc, ddlock::kWait | ddlock::kReadOnly), "Lock Texture"))
                return false;
            const int x = col * data->mPieceWidth;
            const int y = row * data->mPieceHeight;
            const int w = std::min(piece.width, image->mWidth - x);
            const int h = std::min(piece.height, image->mHeight - y);
            const auto* base = static_cast<const uint8_t*>(desc.surface);
            for (int r = 0; r < h; ++r) {
                const uint8_t* in = base + size_t(r) * size_t(desc.pitch);
                uint32_t* out = bits + size_t(y + r) * size_t(image->mWidth) + size_t(x);
                for (int c = 0; c < w; ++c)
                    out[c] = DownloadTexel(data->mFormat, ReadTexel(in + size_t(c) * bytes, bytes));
            }
            RecordD3DRuntimeError(piece.texture->Unlock(), "Texture Unlock");
        }
    }
    return true;
}

// gLinearFilter remembers the last setting, so a repeated request makes no device calls; without a
// device the request is dropped and the flag stays as it was.
void D3DInterface::SetLinearFilter(bool on)
{
    if (gLinearFilter == on || !mDevice)
        return;
    const char* name = on ? "SetTextureStageState LINEAR" : "SetTextureStageState Point";
    RecordD3DRuntimeError(mDevice->SetTextureStageState(0, d3dtss::kMagFilter, on ? kFilterLinear : kFilterPoint),
                          name);
    RecordD3DRuntimeError(mDevice->SetTextureStageState(0, d3dtss::kMinFilter, on ? kFilterLinear : kFilterPoint),
                          name);
    RecordD3DRuntimeError(
        mDevice->SetTextureStageState(0, d3dtss::kMipFilter, on ? kMipFilterPoint : kMipFilterNone), name);
    gLinearFilter = on;
}

// Can run more than once, because pointers are nulled and the set is emptied. Textures go before
// the device, and the device before the mD3D that created it. mDD7 is not released, since Init
// only copied the display's pointer.
void D3DInterface::Cleanup()
{
    if (mSceneBegun && mDevice) {
        mDevice->EndScene();
        gD3DErrorText.clear();
    }
    mSceneBegun = false;
    std::set<MemoryImage*> images;
    if (mDisplay) {
        CritSectLock lock(mDisplay->mCritSect);
        // Swapping the set out keeps the lock short: the textures are deleted after it is dropped.
        images.swap(mTexturedImages);
    } else {
        images.swap(mTexturedImages);
    }
    for (MemoryImage* image : images) {
        delete static_cast<TextureData*>(image->mTexture);
        image->mTexture = nullptr;
    }
    if (mDevice) {
        mDevice->Release();
        mDevice = nullptr;
    }
    if (mD3D) {
        mD3D->Release();
        mD3D = nullptr;
    }
    if (mDrawSurface7) {
        mDrawSurface7->Release();
        mDrawSurface7 = nullptr;
    }
}

} // namespace Korvo
