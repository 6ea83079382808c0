/*
 * Keeps an image's pixels in step between ordinary memory and a DirectDraw surface.
 * GenerateSurface converts the bits into a surface and chooses its transparent colour, GetBits
 * reads a surface back, and BitsChanged drops a surface that no longer matches or rewrites one
 * handed in from outside. Either side may be the only copy, so the methods that discard one form
 * first make sure the pixels exist in another. Access to surface memory goes through the counted
 * LockSurface and UnlockSurface, with mLockedDesc describing the locked memory for the colour
 * conversions.
 */
#include "graphics/display/DDImage.h"

#include "core/CritSect.h"
#include "graphics/AppServices.h"
#include "graphics/display/DDInterface.h"
#include "graphics/display/DisplayApp.h"
#include "platform/display/DDSurface.h"
#include "platform/display/DXResults.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Korvo {

using namespace platform;

namespace {

// Takes the pointer by reference and clears it, since a null pointer is how the rest of the code
// sees that a form of the pixels is absent.
template <typename T>
void FreeArray(T*& p)
{
    delete[] p;
    p = nullptr;
}

bool HasPaletteForm(const MemoryImage& image)
{
    return image.mPalette != nullptr && image.mPaletteIndices != nullptr;
}

// Shifting a 32-bit value by a negative count or by 32 and more is undefined in C++. A channel of
// more than eight bits would make 8 minus its bit count negative.
int ClampShift(int s)
{
    return std::clamp(s, 0, 31);
}

} // namespace

// Reads the surface back only when it is the sole form of the pixels. A null image, or one that is
// not a DDImage, is left alone.
void PrepareSourceBits(Image* image)
{
    // The memory routines read a source through MemoryImage::GetBits, which
    // knows the palette form and the native cache but not the surface.
    DDImage* source = dynamic_cast<DDImage*>(image);
    if (source != nullptr && source->mSurface != nullptr && source->mBits == nullptr && !HasPaletteForm(*source) &&
        source->mNativeAlpha == nullptr)
        source->GetBits();
}

DDImage::DDImage(DDInterface* display) : MemoryImage(display->mApp), mDisplay(display)
{
    mDisplay->AddImage(this);
}

DDImage::~DDImage()
{
    // The surface goes while the image is still registered with the display.
    ReleaseSurface();
    mDisplay->RemoveImage(this);
}

// --- Colours ----------------------------------------------------------------

uint32_t DDImage::ToSurfaceColor(uint32_t argb) const
{
    const DDInterface& d = *mDisplay;
    const DDPixelFormat& pf = mLockedDesc.pixelFormat;
    const uint32_t r = ((argb >> ClampShift(24 - d.mRedBitCount)) << ClampShift(d.mRedShift)) & pf.redMask;
    const uint32_t g = ((argb >> ClampShift(16 - d.mGreenBitCount)) << ClampShift(d.mGreenShift)) & pf.greenMask;
    const uint32_t b = ((argb >> ClampShift(8 - d.mBlueBitCount)) << ClampShift(d.mBlueShift)) & pf.blueMask;
    return r | g | b;
}

// Reverses ToSurfaceColor except for the low bits lost there: in the same layout 0xFC08 comes back
// as 0xFFF88040. The surface carries no alpha, so each pixel returns opaque.
uint32_t DDImage::FromSurfaceColor(uint32_t value) const
{
    const DDInterface& d = *mDisplay;
    const uint32_t r = ((value >> ClampShift(d.mRedShift)) << ClampShift(8 - d.mRedBitCount)) & 0xFF;
    const uint32_t g = ((value >> ClampShift(d.mGreenShift)) << ClampShift(8 - d.mGreenBitCount)) & 0xFF;
    const uint32_t b = ((value >> ClampShift(d.mBlueShift)) << ClampShift(8 - d.mBlueBitCount)) & 0xFF;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// --- The surface ------------------------------------------------------------

void DDImage::ReleaseSurface()
{
    if (mSurface == nullptr)
        return;
    if (mLockCount > 0) {
        mSurface->Unlock();
        mLockCount = 0;
    }
    mSurface->Release();
    mSurface = nullptr;
}

// Returns true when a surface exists afterwards. It fails for images with partial transparency and
// when the surface cannot be created or locked, and then leaves mSurface null.
bool DDImage::GenerateSurface()
{
    if (mSurface != nullptr)
        return true;

    // Has to precede the test of mHasAlpha, as it brings the alpha flags up to date while there is
    // no surface yet.
    CommitBits();
    // Partly transparent pixels have no surface form: such an image is
    // drawn through the memory routines (and on the 3D screen, Direct3D).
    if (mHasAlpha)
        return false;
    // Remembered even if creation fails below, so that ReInit and PurgeBits know to try for a
    // surface again.
    mSurfaceWanted = true;
    // The palette form is expanded first; so is an image held only in its
    // native cache or texture, whose pixels would otherwise never reach the
    // surface.
    if (HasPaletteForm(*this) || (mBits == nullptr && (mNativeAlpha != nullptr || mTexture != nullptr)))
        GetBits();

    DDSurfaceDesc desc;
    desc.flags = ddsd::kCaps | ddsd::kWidth | ddsd::kHeight;
    desc.width = uint32_t(std::max(mWidth, 0));
    desc.height = uint32_t(std::max(mHeight, 0));
    desc.caps = mVideoMemory ? ddcaps::kVideoMemory : ddcaps::kSystemMemory;

    CritSectLock lock(mDisplay->mCritSect);
    if (mDisplay->CreateSurface(desc, &mSurface) < 0) {
        mSurface = nullptr;
        return false;
    }
    // mSurface is already set, so the GetSurface call inside LockSurface returns it and does not
    // come back here.
    if (!LockSurface()) {
        // A surface that never received the pixels would show something
        // else than the bits: do not keep it.
        ReleaseSurface();
        return false;
    }

    uint8_t* base = static_cast<uint8_t*>(mLockedDesc.surface);
    const bool is16 = mLockedDesc.pixelFormat.bitCount == 16;
    const bool is32 = mLockedDesc.pixelFormat.bitCount == 32;
    if (base != nullptr && (is16 || is32)) {
        bool hasKey = false;
        uint32_t key = 0;
        if (mBits == nullptr) {
            // Nothing to write; a 16-bit surface of a transparent image
            // still gets the key 0.
            hasKey = is16 && mHasTrans;
        } else {
            const size_t count = size_t(mWidth) * size_t(mHeight);
            const uint32_t valueMask = is16 ? 0xFFFFu : 0xFFFFFFu;
            std::vector<uint32_t> converted(count);
            bool haveCandidate = false;
            uint32_t candidate = 0;
            for (size_t i = 0; i < count; ++i) {
                converted[i] = ToSurfaceColor(mBits[i]) & valueMask;
                // The first pixel that is not fully opaque offers its converted colour as the key;
                // without such a pixel the candidate stays 0.
                if (!haveCandidate && (mBits[i] >> 24) < 255) {
                    haveCandidate = true;
                    candidate = converted[i];
                }
            }

            bool keyTransparent = false;
            // With mFirstPixelKey the colour of the top left pixel is the key and the pixels are
            // written as they are, so each pixel of that colour becomes transparent.
            if (mHasTrans && mFirstPixelKey) {
                hasKey = true;
                key = count != 0 ? converted[0] : 0;
            } else if (mHasTrans) {
                hasKey = true;
                keyTransparent = true;
                key = candidate;
                bool collides = false;
                // An opaque pixel with the key's colour would vanish when drawn. For example, a
                // clear pixel 0x00000000 and opaque black 0xFF000000 both convert to 0, so another
                // key is needed.
                for (size_t i = 0; i < count && !collides; ++i)
                    collides = (mBits[i] >> 24) == 255 && converted[i] == candidate;
                if (collides) {
                    // The lowest value that no visible pixel has.
                    const size_t values = is16 ? (size_t(1) << 16) : (size_t(1) << 24);
                    // One bit for each possible colour: 8192 bytes for 16-bit surfaces, 2 MB for
                    // 24-bit colours. Value 9 is bit 1 of byte 1. Should every value be taken, the
                    // key stays the candidate.
                    std::vector<uint8_t> used(values / 8, 0);
                    for (size_t i = 0; i < count; ++i)
                        if ((mBits[i] >> 24) > 0)
                            used[converted[i] >> 3] |= uint8_t(1u << (converted[i] & 7));
                    for (size_t v = 0; v < values; ++v)
                        if ((used[v >> 3] & (1u << (v & 7))) == 0) {
                            key = uint32_t(v);
                            break;
                        }
                }
            }

            for (int y = 0; y < mHeight; ++y) {
                // The pitch is the surface's real row length in bytes and may exceed the width
                // times the pixel size.
                uint8_t* row = base + ptrdiff_t(y) * mLockedDesc.pitch;
                for (int x = 0; x < mWidth; ++x) {
                    const size_t i = size_t(y) * size_t(mWidth) + size_t(x);
                    const uint32_t v = keyTransparent && (mBits[i] >> 24) < 255 ? key : converted[i];
                    if (is16) {
                        const uint16_t v16 = uint16_t(v);
                        std::memcpy(row + size_t(x) * 2, &v16, 2);
                    } else {
                        std::memcpy(row + size_t(x) * 4, &v, 4);
                    }
                }
            }
        }
        if (mHasTrans && hasKey) {
            // Low and high end are the same, so exactly one colour is transparent.
            DDColorKey colorKey{key, key};
            mSurface->SetColorKey(kColorKeySourceBlt, &colorKey);
        }
    }

    UnlockSurface();
    return true;
}

// Makes the surface on first use. The result is null when GenerateSurface fails, as for partly
// transparent images, so callers must check it.
DDSurface* DDImage::GetSurface()
{
    if (mSurface == nullptr)
        GenerateSurface();
    return mSurface;
}

// Takes its own reference to a surface made elsewhere and adopts its size. From then on
// mOutsideSurface keeps purging and the buffer deletions away from it, and changed bits are
// written into it.
void DDImage::SetSurface(DDSurface* surface)
{
    if (surface != nullptr)
        surface->AddRef();
    ReleaseSurface();
    mOutsideSurface = true;
    mSurface = surface;
    if (mSurface != nullptr) {
        DDSurfaceDesc desc;
        desc.flags = ddsd::kHeight | ddsd::kWidth;
        mSurface->GetSurfaceDesc(&desc);
        mWidth = int(desc.width);
        mHeight = int(desc.height);
    }
    mNoSoftwareDraw = false;
}

void DDImage::SetVideoMemory(bool videoMemory)
{
    if (videoMemory == mVideoMemory)
        return;
    mVideoMemory = videoMemory;
    // The pixels are fetched into memory first; the next GenerateSurface then rebuilds the surface
    // in the other kind of memory.
    GetBits();
    DeleteSurface();
}

// Sets the key again from the first pixel in the surface itself, so it works without mBits. It
// concerns only transparent images keyed by their first pixel; others keep the key GenerateSurface
// chose.
void DDImage::SetSurfaceColorKey()
{
    if (!GenerateSurface())
        return;
    if (mNoSoftwareDraw || !mHasTrans || !mFirstPixelKey)
        return;
    if (mDisplay->mPrimarySurface == nullptr)
        return;
    DDSurfaceDesc primary;
    primary.flags = ddsd::kHeight | ddsd::kWidth | ddsd::kPixelFormat;
    mDisplay->mPrimarySurface->GetSurfaceDesc(&primary);
    const uint32_t bits = primary.pixelFormat.bitCount;
    if (bits != 16 && bits != 32)
        return;
    if (!LockSurface())
        return;
    uint32_t key = 0;
    if (mLockedDesc.surface != nullptr) {
        if (bits == 16) {
            uint16_t v16 = 0;
            std::memcpy(&v16, mLockedDesc.surface, 2);
            key = v16;
        } else {
            std::memcpy(&key, mLockedDesc.surface, 4);
        }
        DDColorKey colorKey{key, key};
        mSurface->SetColorKey(kColorKeySourceBlt, &colorKey);
    }
    UnlockSurface();
}

// Locks may nest: only the first locks the real surface and fills mLockedDesc, later ones just
// count. Each success needs one UnlockSurface, while a failure leaves the count as it was.
bool DDImage::LockSurface()
{
    // The 3D screen's surface belongs to Direct3D.
    if (mDisplay->mIs3D && mSurface != nullptr && mSurface == mDisplay->mDrawSurface)
        return false;
    if (mLockCount == 0) {
        mLockedDesc = DDSurfaceDesc{};
        DDSurface* surface = GetSurface();
        if (surface == nullptr)
            return false;
        if (surface->Lock(&mLockedDesc, ddlock::kWait) != DD_OK)
            return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (mDisplay->mIs3D && mSurface != nullptr && mSurface == mDisplay->mDrawSurface)
        return false;
    // An unlock without a lock would leave the count below zero and the
    // next lock unbalanced.
    if (mLockCount <= 0)
        return false;
    if (--mLockCount == 0 && mSurface != nullptr)
        mSurface->Unlock();
    return true;
}

// Unlike ReleaseSurface, this reads the pixels back first if neither bits, palette nor texture
// could restore them.
void DDImage::DeleteSurface()
{
    if (mSurface == nullptr)
        return;
    if (mPalette == nullptr && mBits == nullptr && mTexture == nullptr)
        GetBits();
    ReleaseSurface();
}

// Leaves the surface or texture as the only holder of the pixels, so one of them must be up to
// date before the call.
void DDImage::DeleteNonSurfaceData()
{
    FreeArray(mBits);
    FreeArray(mPalette);
    FreeArray(mPaletteIndices);
    FreeArray(mNativeAlpha);
    FreeArray(mRLAlpha);
    FreeArray(mRLAdditive);
}

// --- Bits -------------------------------------------------------------------

uint32_t* DDImage::GetBits()
{
    if (mInMemoryDraw)
        return MemoryImage::GetBits();
    if (mBits != nullptr)
        return mBits;
    if (mSurface == nullptr)
        return MemoryImage::GetBits();
    if (mNoSoftwareDraw || !LockSurface())
        return nullptr;

    const size_t count = size_t(std::max(mWidth, 0)) * size_t(std::max(mHeight, 0));
    // One extra element holds a marker just past the last pixel.
    uint32_t* bits = new uint32_t[count + 1];
    bits[count] = kBitsSentinel;
    // The copy below covers only the area that image and surface share, so pixels outside it stay
    // 0 and not random.
    std::fill(bits, bits + count, 0u);
    // Must be set before the copy, which writes through mBits and does nothing while it is null.
    mBits = bits;
    WriteOrReadLocked(Rect(0, 0, mWidth, mHeight), false);
    UnlockSurface();
    return mBits;
}

// Copies between mBits and the locked surface, towards the surface when write is true. The caller
// must hold the lock. The rectangle is cut to the image and to the surface, and depths other than
// 16 and 32 bits are left untouched.
void DDImage::WriteOrReadLocked(const Rect& rect, bool write)
{
    const Rect r = rect.Intersection(Rect(0, 0, mWidth, mHeight));
    auto* base = static_cast<uint8_t*>(mLockedDesc.surface);
    const uint32_t bitCount = mLockedDesc.pixelFormat.bitCount;
    if (base == nullptr || mBits == nullptr || (bitCount != 16 && bitCount != 32))
        return;
    const int width = std::min<int>(mWidth, int(mLockedDesc.width));
    const int height = std::min<int>(mHeight, int(mLockedDesc.height));
    for (int y = r.mY; y < r.mY + r.mHeight && y < height; ++y) {
        uint8_t* row = base + ptrdiff_t(y) * mLockedDesc.pitch;
        uint32_t* bits = mBits + size_t(y) * size_t(mWidth);
        for (int x = r.mX; x < r.mX + r.mWidth && x < width; ++x) {
            if (bitCount == 16) {
                uint16_t v16;
                if (write) {
                    v16 = uint16_t(ToSurfaceColor(bits[x]));
                    std::memcpy(row + size_t(x) * 2, &v16, 2);
                } else {
                    std::memcpy(&v16, row + size_t(x) * 2, 2);
                    bits[x] = FromSurfaceColor(v16);
                }
            } else {
                uint32_t v;
                if (write) {
                    v = ToSurfaceColor(bits[x]);
                    std::memcpy(row + size_t(x) * 4, &v, 4);
                } else {
                    std::memcpy(&v, row + size_t(x) * 4, 4);
                    bits[x] = FromSurfaceColor(v);
                }
            }
        }
    }
}

void DDImage::BitsChanged()
{
    MemoryImage::BitsChanged();
    if (mInMemoryDraw)
        return;
    SurfaceAfterBitsChanged();
}

// A surface of the image's own is simply dropped, and GetSurface builds a new one from the changed
// bits when it is next needed.
void DDImage::SurfaceAfterBitsChanged()
{
    if (mOutsideSurface && mSurface != nullptr) {
        // A surface handed in from outside (the screen, a cursor area) stays
        // the image's for its life: bring it in step instead of dropping it.
        if (mBits != nullptr && LockSurface()) {
            WriteOrReadLocked(Rect(0, 0, mWidth, mHeight), true);
            UnlockSurface();
        }
        return;
    }
    ReleaseSurface();
}

void DDImage::CommitBits()
{
    // While a surface exists the alpha flags describe the image as it was
    // when the surface was made.
    if (mSurface != nullptr)
        return;
    MemoryImage::CommitBits();
}

void DDImage::Create(int width, int height)
{
    FreeArray(mBits);
    // The palette form and a texture describe the old size.
    FreeArray(mPalette);
    FreeArray(mPaletteIndices);
    if (mTexture != nullptr)
        Delete3DBuffers();
    mWidth = width;
    mHeight = height;
    // Comes after the new size is set; it drops a surface the image made itself, which still has
    // the old size.
    BitsChanged();
}

// Gives up pixel copies that can be restored. With 3D acceleration the surface goes and the base
// class decides about the rest; otherwise a wanted surface becomes the sole copy. Images without a
// usable surface form fall through to the base class.
void DDImage::PurgeBits()
{
    if (mOutsideSurface)
        return;
    // Remembered so that ReInit can purge again.
    mPurge = true;
    CommitBits();
    const bool accelerated = mApp != nullptr && mApp->GetNativeDisplay() != nullptr && mApp->Is3DAccelerated();
    if (accelerated) {
        if (mSurface != nullptr) {
            // The base class cannot read a surface, so the pixels move to memory before the
            // surface is dropped.
            GetBits();
            DeleteSurface();
        }
        MemoryImage::PurgeBits();
        return;
    }
    if (mSurfaceWanted && GenerateSurface()) {
        // The surface stays as the only pixel copy.
        FreeArray(mBits);
        FreeArray(mPaletteIndices);
        FreeArray(mPalette);
        return;
    }
    MemoryImage::PurgeBits();
}

void DDImage::DeleteNativeData()
{
    if (mOutsideSurface)
        return;
    // The native cache or the surface may hold the only pixels, and both are about to go.
    if (mBits == nullptr && mPaletteIndices == nullptr)
        GetBits();
    FreeArray(mNativeAlpha);
    FreeArray(mRLAdditive);
    DeleteSurface();
}

void DDImage::DeleteExtraBuffers()
{
    if (mOutsideSurface)
        return;
    // DeleteSWBuffers restores missing bits through MemoryImage::GetBits,
    // which cannot read the surface: restore them here first.
    if (mBits == nullptr && mPaletteIndices == nullptr)
        GetBits();
    DeleteSWBuffers();
    Delete3DBuffers();
    DeleteSurface();
}

bool DDImage::Palletize()
{
    // The base class builds the palette from pixels in memory, so a surface-only image is read
    // back first.
    if (mBits == nullptr && !HasPaletteForm(*this))
        GetBits();
    if (!MemoryImage::Palletize())
        return false;
    // The surface still shows the pixels from before the change; it is rebuilt from the palette
    // form on demand. A failed attempt keeps it.
    DeleteSurface();
    return true;
}

// Restores the forms the image had, going by its remembered flags. The surface comes last because
// Palletize and an accelerated PurgeBits both drop it.
void DDImage::ReInit()
{
    if (mPalletized)
        Palletize();
    if (mPurge)
        PurgeBits();
    if (mSurfaceWanted)
        GenerateSurface();
}

} // namespace Korvo
