#include "graphics/MemoryImage.h"

#include "graphics/AppServices.h"
#include "graphics/NativeDisplay.h"
#include "graphics/RotateSampling.h"

#include <algorithm>
#include <cstring>

namespace Korvo {

namespace {

size_t PixelCount(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

template <typename T>
T* CopyArray(const T* source, size_t count)
{
    if (source == nullptr)
        return nullptr;
    T* copy = new T[count];
    if (count != 0)
        std::memcpy(copy, source, count * sizeof(T));
    return copy;
}

template <typename T>
void FreeArray(T*& p)
{
    delete[] p;
    p = nullptr;
}

// One byte per pixel: the number of pixels from itself to the end of its run
// of equal classes within the row, capped at 255. Each run is found first and
// then written in one pass: a picture's first draw waits on this table.
template <typename ClassOf>
void BuildRuns(uint8_t* out, int width, int height, ClassOf classOf)
{
    for (int y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        int x = 0;
        while (x < width) {
            const int c = classOf(row + static_cast<size_t>(x));
            int end = x + 1;
            while (end < width && classOf(row + static_cast<size_t>(end)) == c)
                ++end;
            // Pixel i of the run is (run - i) from its end; the first
            // (run - 254) of a long run are capped.
            const int run = end - x;
            uint8_t* to = out + row + static_cast<size_t>(x);
            const int capped = run > 254 ? run - 254 : 0;
            std::memset(to, 255, static_cast<size_t>(capped));
            for (int i = capped; i < run; ++i)
                to[i] = static_cast<uint8_t>(run - i);
            x = end;
        }
    }
}

int AlphaClass(uint32_t pixel)
{
    const uint32_t a = pixel >> 24;
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

} // namespace

MemoryImage::MemoryImage() : MemoryImage(gAppServices) {}

MemoryImage::MemoryImage(AppServices* app) : mApp(app)
{
    if (mApp != nullptr)
        mApp->AddMemoryImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mChangeCount(other.mChangeCount), mTextureFlags(other.mTextureFlags),
      mForced(other.mForced), mHasTrans(other.mHasTrans), mHasAlpha(other.mHasAlpha),
      mVolatile(other.mVolatile), mPurge(other.mPurge), mPalletized(other.mPalletized), mAlphaMask(other.mAlphaMask),
      mBitsDirty(other.mBitsDirty), mApp(other.mApp)
{
    // A source held only as its native cache or texture is expanded for the
    // copy and left as it was.
    MemoryImage& source = const_cast<MemoryImage&>(other);
    const bool expanded = source.mBits == nullptr && source.mPalette == nullptr;
    if (expanded)
        source.GetBits();

    const size_t count = PixelCount(mWidth, mHeight);
    mBits = CopyArray(source.mBits, count + 1);
    mPalette = CopyArray(source.mPalette, 256);
    mPaletteIndices = CopyArray(source.mPaletteIndices, count);
    mNativeAlpha = CopyArray(source.mNativeAlpha, source.mPalette != nullptr ? 256 : count);
    mRLAlpha = CopyArray(source.mRLAlpha, count);
    mRLAdditive = CopyArray(source.mRLAdditive, count);

    if (expanded)
        FreeArray(source.mBits);

    if (mApp != nullptr)
        mApp->AddMemoryImage(this);
}

MemoryImage::~MemoryImage()
{
    if (mApp != nullptr)
        mApp->RemoveMemoryImage(this);
    FreeArray(mBits);
    FreeCaches();
    FreePaletteForm();
}

NativeDisplay* MemoryImage::AppDisplay() const
{
    return mApp != nullptr ? mApp->GetNativeDisplay() : nullptr;
}

Rect MemoryImage::ClipToImage(const Rect& rect) const
{
    return rect.Intersection(Rect(0, 0, mWidth, mHeight));
}

void MemoryImage::FreePaletteForm()
{
    FreeArray(mPaletteIndices);
    FreeArray(mPalette);
    mAlphaMask = false;
}

void MemoryImage::FreeCaches()
{
    FreeArray(mNativeAlpha);
    FreeArray(mRLAlpha);
    FreeArray(mRLAdditive);
    mKeptSamples.reset();
}

RotateSampling::KeptSamples& MemoryImage::KeptSamples()
{
    if (!mKeptSamples)
        mKeptSamples = std::make_unique<RotateSampling::KeptSamples>();
    return *mKeptSamples;
}

uint32_t* MemoryImage::GetBits()
{
    if (mBits != nullptr)
        return mBits;

    const size_t count = PixelCount(mWidth, mHeight);
    mBits = new uint32_t[count + 1];
    mBits[count] = kBitsSentinel;

    if (mPaletteIndices != nullptr && mPalette != nullptr) {
        for (size_t i = 0; i < count; ++i)
            mBits[i] = mPalette[mPaletteIndices[i]];
        // Left the palette form; mPalletized stays so ReInit palettises again.
        FreePaletteForm();
        FreeArray(mNativeAlpha);
        return mBits;
    }

    NativeDisplay* display = AppDisplay();
    if (mNativeAlpha != nullptr && display != nullptr) {
        // Asked for again: kept from now on, so that a caller that reads
        // the pixels often does not rebuild them each time.
        mFilePicture = false;
        const uint32_t masks[3] = {uint32_t(display->mRedMask), uint32_t(display->mGreenMask),
                                   uint32_t(display->mBlueMask)};
        const int shifts[3] = {display->mRedShift + display->mRedBitCount,
                               display->mGreenShift + display->mGreenBitCount,
                               display->mBlueShift + display->mBlueBitCount};
        for (size_t i = 0; i < count; ++i) {
            const uint32_t v = mNativeAlpha[i];
            const uint32_t a = v >> 24;
            uint32_t channels[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t un = ((((v & masks[c]) << 8) / (a + 1)) & masks[c]) << 8;
                channels[c] = shifts[c] < 32 ? (un >> shifts[c]) : 0;
            }
            mBits[i] = (a << 24) | (channels[0] << 16) | (channels[1] << 8) | channels[2];
        }
        return mBits;
    }

    if (mTexture != nullptr && mApp != nullptr && mApp->DownloadTexture(this, mBits)) {
        mFilePicture = false;
        return mBits;
    }

    std::fill(mBits, mBits + count, 0u);
    return mBits;
}

uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* display)
{
    if (mNativeAlpha != nullptr)
        return mNativeAlpha;
    if (display == nullptr)
        return nullptr;

    CommitBits();

    const uint32_t masks[3] = {uint32_t(display->mRedMask), uint32_t(display->mGreenMask),
                               uint32_t(display->mBlueMask)};
    const int shifts[3] = {display->mRedShift, display->mGreenShift, display->mBlueShift};
    int drops[3] = {8 - display->mRedBitCount, 8 - display->mGreenBitCount, 8 - display->mBlueBitCount};
    for (int& d : drops)
        d = std::clamp(d, 0, 8);
    auto convert = [&](uint32_t argb) {
        const uint32_t a = argb >> 24;
        const uint32_t ch[3] = {(argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF};
        uint32_t v = argb & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
            const uint32_t premultiplied = (ch[c] * (a + 1)) >> 8;
            v |= ((premultiplied >> drops[c]) << (shifts[c] & 31)) & masks[c];
        }
        return v;
    };

    if (mPalette != nullptr && mPaletteIndices != nullptr) {
        mNativeAlpha = new uint32_t[256];
        for (int i = 0; i < 256; ++i)
            mNativeAlpha[i] = convert(mPalette[i]);
        return mNativeAlpha;
    }
    const uint32_t* bits = GetBits();
    const size_t count = PixelCount(mWidth, mHeight);
    mNativeAlpha = new uint32_t[count];
    // The display's own 8-bit red, green, blue order is the pictures' order:
    // only the premultiplying is left, and an opaque pixel stays as it is. A
    // picture's first draw waits on this conversion.
    const bool sameOrder = drops[0] == 0 && drops[1] == 0 && drops[2] == 0 && shifts[0] == 16 && shifts[1] == 8 &&
                           shifts[2] == 0 && masks[0] == 0xFF0000u && masks[1] == 0xFF00u && masks[2] == 0xFFu;
    if (sameOrder) {
        bool opaque = true;
        for (size_t i = 0; i < count; ++i) {
            const uint32_t argb = bits[i];
            const uint32_t a = argb >> 24;
            if (a == 255) {
                mNativeAlpha[i] = argb;
                continue;
            }
            opaque = false;
            const uint32_t scale = a + 1;
            mNativeAlpha[i] = (argb & 0xFF000000u) | ((((argb >> 16) & 0xFF) * scale) >> 8) << 16 |
                              ((((argb >> 8) & 0xFF) * scale) >> 8) << 8 | (((argb & 0xFF) * scale) >> 8);
        }
        // An opaque file picture's native cache is its pixels word for word
        // (GetBits gives them back exactly): one copy is enough.
        if (opaque && mFilePicture)
            FreeArray(mBits);
        return mNativeAlpha;
    }
    for (size_t i = 0; i < count; ++i)
        mNativeAlpha[i] = convert(bits[i]);
    return mNativeAlpha;
}

uint8_t* MemoryImage::GetRLAlphaData()
{
    if (mRLAlpha != nullptr)
        return mRLAlpha;

    CommitBits();

    const size_t count = PixelCount(mWidth, mHeight);
    uint8_t* runs = new uint8_t[count];
    if (mPalette != nullptr && mPaletteIndices != nullptr) {
        const uint32_t* palette = mPalette;
        const uint8_t* indices = mPaletteIndices;
        BuildRuns(runs, mWidth, mHeight, [&](size_t i) { return AlphaClass(palette[indices[i]]); });
    } else {
        const uint32_t* pixels = mNativeAlpha != nullptr ? mNativeAlpha : GetBits();
        BuildRuns(runs, mWidth, mHeight, [&](size_t i) { return AlphaClass(pixels[i]); });
    }
    mRLAlpha = runs;
    return mRLAlpha;
}

uint8_t* MemoryImage::GetRLAdditiveData(NativeDisplay* display)
{
    if (mRLAdditive != nullptr)
        return mRLAdditive;

    const uint32_t* native = GetNativeAlphaData(display);
    if (native == nullptr)
        return nullptr;

    const size_t count = PixelCount(mWidth, mHeight);
    uint8_t* runs = new uint8_t[count];
    if (mPalette != nullptr && mPaletteIndices != nullptr) {
        const uint8_t* indices = mPaletteIndices;
        BuildRuns(runs, mWidth, mHeight, [&](size_t i) { return (native[indices[i]] & 0xFFFFFF) != 0 ? 1 : 0; });
    } else {
        BuildRuns(runs, mWidth, mHeight, [&](size_t i) { return (native[i] & 0xFFFFFF) != 0 ? 1 : 0; });
    }
    mRLAdditive = runs;
    return mRLAdditive;
}

void MemoryImage::PurgeBits()
{
    mPurge = true;

    // Without a display there is no compact form to keep the pixels in, so
    // they stay as they are.
    NativeDisplay* display = AppDisplay();
    if (display == nullptr)
        return;

    if (mApp->Is3DAccelerated()) {
        if (mTexture == nullptr)
            return;
    } else {
        if (mBits == nullptr && mPaletteIndices == nullptr)
            return;
        GetNativeAlphaData(display);
    }

    FreeArray(mBits);
    if (mTexture != nullptr)
        FreePaletteForm();
}

void MemoryImage::DropBitsHeldByTexture()
{
    if (mFilePicture && mTexture != nullptr)
        FreeArray(mBits);
}

void MemoryImage::DeleteSWBuffers()
{
    if (mBits == nullptr && mPaletteIndices == nullptr)
        GetBits();
    FreeCaches();
}

void MemoryImage::Delete3DBuffers()
{
    if (mApp != nullptr)
        mApp->Remove3DData(this);
}

void MemoryImage::DeleteExtraBuffers()
{
    DeleteSWBuffers();
    Delete3DBuffers();
}

void MemoryImage::ReInit()
{
    if (mPalletized)
        Palletize();
    if (mPurge)
        PurgeBits();
}

void MemoryImage::BitsChanged()
{
    mFilePicture = false;
    ++mChangeCount;
    mBitsDirty = true;
    FreeCaches();
}

void MemoryImage::CommitBits()
{
    if (!mBitsDirty || mForced)
        return;

    mHasAlpha = false;
    // Kept in locals and left as soon as both are seen: a large picture is
    // scanned each time it is committed, every picture once as it loads. A
    // block of pixels is gathered without a branch (a clear pixel, one
    // between clear and opaque), so the compiler takes several at a time.
    auto scan = [this](const uint32_t* pixels, size_t count) {
        constexpr size_t kBlock = 256;
        bool trans = false;
        bool alpha = false;
        for (size_t at = 0; at < count && !(trans && alpha); at += kBlock) {
            const size_t end = std::min(count, at + kBlock);
            uint32_t clear = 0;
            uint32_t partial = 0;
            for (size_t i = at; i < end; ++i) {
                const uint32_t a = pixels[i] >> 24;
                clear |= static_cast<uint32_t>(a == 0);
                partial |= static_cast<uint32_t>(a - 1u < 254u);
            }
            trans = trans || clear != 0;
            alpha = alpha || partial != 0;
        }
        mHasTrans = trans;
        mHasAlpha = alpha;
    };
    if (mBits != nullptr)
        scan(mBits, PixelCount(mWidth, mHeight));
    else if (mPalette != nullptr)
        scan(mPalette, 256);
    else
        mHasTrans = true;
    mBitsDirty = false;
}

void MemoryImage::DeleteNativeData()
{
    if (mBits == nullptr && mPaletteIndices == nullptr)
        GetBits();
    FreeArray(mNativeAlpha);
    FreeArray(mRLAdditive);
}

void MemoryImage::Clear()
{
    uint32_t* bits = GetBits();
    if (bits == nullptr)
        return;
    std::fill(bits, bits + PixelCount(mWidth, mHeight), 0u);
    BitsChanged();
}

void MemoryImage::SetBits(const uint32_t* bits, int width, int height, bool commit)
{
    if (bits == mBits)
        return;

    FreePaletteForm();
    // Also allocate when there are no bits of the same size yet (after the
    // palette form was dropped or the bits were purged).
    if (width != mWidth || height != mHeight || mBits == nullptr) {
        FreeArray(mBits);
        mWidth = width;
        mHeight = height;
        mBits = new uint32_t[PixelCount(width, height) + 1];
    }
    const size_t count = PixelCount(width, height);
    if (count != 0)
        std::memcpy(mBits, bits, count * sizeof(uint32_t));
    mBits[count] = kBitsSentinel;
    BitsChanged();
    if (commit)
        CommitBits();
}

void MemoryImage::Create(int width, int height)
{
    FreeArray(mBits);
    // The palette form and a texture describe the old size: drop them too, so
    // that GetBits never reads indices of the old size for the new one.
    FreePaletteForm();
    if (mTexture != nullptr)
        Delete3DBuffers();
    mWidth = width;
    mHeight = height;
    mHasTrans = true;
    mHasAlpha = true;
    BitsChanged();
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha)
{
    mForced = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mVolatile = isVolatile;
}

bool MemoryImage::Palletize()
{
    CommitBits();
    if (mPalette != nullptr && mPaletteIndices != nullptr)
        return true;
    const uint32_t* bits = GetBits();
    if (bits == nullptr)
        return false;

    mPaletteIndices = new uint8_t[PixelCount(mWidth, mHeight)];
    mPalette = new uint32_t[256];
    const bool mask = MakeAlphaMask(bits, mWidth, mHeight, mPaletteIndices, mPalette);
    if (mask || MakeExactPalette(bits, mWidth, mHeight, mPaletteIndices, mPalette)) {
        FreeArray(mBits);
        FreeArray(mNativeAlpha);
        mPalletized = true;
        mAlphaMask = mask;
        return true;
    }
    FreePaletteForm();
    mPalletized = false;
    return false;
}

bool MemoryImage::MakeAlphaMask(const uint32_t* pixels, int width, int height, uint8_t* indices, uint32_t* palette)
{
    const size_t count = PixelCount(width, height);
    for (size_t i = 0; i < count; ++i)
        if ((pixels[i] & 0xFFFFFFu) != 0xFFFFFFu)
            return false;
    if (count == 0)
        return false;
    bool used[256] = {};
    for (size_t i = 0; i < count; ++i) {
        const uint32_t a = pixels[i] >> 24;
        indices[i] = static_cast<uint8_t>(a);
        used[a] = true;
    }
    // As in the exact palette, the entries no pixel refers to repeat the
    // first pixel's colour, adding no transparency or alpha.
    for (uint32_t a = 0; a < 256; ++a)
        palette[a] = used[a] ? (a << 24 | 0xFFFFFFu) : pixels[0];
    return true;
}

bool MemoryImage::MakeExactPalette(const uint32_t* pixels, int width, int height, uint8_t* indices,
                                   uint32_t* palette)
{
    const size_t count = PixelCount(width, height);
    if (count == 0) {
        // No colour at all: an opaque filler keeps the flags of an empty image.
        std::fill(palette, palette + 256, 0xFF000000u);
        return true;
    }

    uint32_t sorted[256];
    uint8_t sortedIndex[256];
    int used = 1;
    sorted[0] = pixels[0];
    sortedIndex[0] = 0;
    palette[0] = pixels[0];
    indices[0] = 0;

    for (size_t i = 1; i < count; ++i) {
        const uint32_t colour = pixels[i];
        // Pictures run in stretches of one colour: the pixel before answers
        // most pixels without a search.
        if (colour == pixels[i - 1]) {
            indices[i] = indices[i - 1];
            continue;
        }
        const uint32_t* at = std::lower_bound(sorted, sorted + used, colour);
        const int pos = static_cast<int>(at - sorted);
        if (pos < used && sorted[pos] == colour) {
            indices[i] = sortedIndex[pos];
            continue;
        }
        if (used == 256)
            return false;
        std::memmove(sorted + pos + 1, sorted + pos, static_cast<size_t>(used - pos) * sizeof(uint32_t));
        std::memmove(sortedIndex + pos + 1, sortedIndex + pos, static_cast<size_t>(used - pos));
        sorted[pos] = colour;
        sortedIndex[pos] = static_cast<uint8_t>(used);
        palette[used] = colour;
        indices[i] = static_cast<uint8_t>(used);
        ++used;
    }
    // No index refers to the entries after the last colour; repeating the
    // first colour there keeps them from adding transparency or alpha that
    // the image does not have.
    std::fill(palette + used, palette + 256, palette[0]);
    return true;
}

} // namespace Korvo
