/*
 * Turns the layers of a shared FontData into text that can be measured and drawn at one point
 * size, scale and set of tags. Changing one of these only marks the active list as stale; Prepare
 * rebuilds it before measuring or drawing, choosing the layers that take part and scaling their
 * pictures and metrics. Drawing holds one lock over two passes: the first lays out the text and
 * files a piece per character and layer into order buckets, the second walks the buckets and hands
 * batches to the Graphics context. Copies of a font share the FontData through mRefCount.
 */
#include "graphics/fonts/ImageFont.h"

#include "core/CritSect.h"
#include "core/StringUtil.h"
#include "graphics/AppServices.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Korvo {

namespace {

// One piece of a drawing call: a character of one layer.
struct RenderCommand {
    // Null when the layer has no picture or its strip was not made; such a piece takes part in the
    // layout and is passed over when drawing.
    Image* mImage = nullptr;
    int mDestX = 0;
    int mDestY = 0;
    // In the coordinates of mImage, so already scaled when the picture is.
    Rect mSrcRect;
    int mMode = -1; // -1: the context's own draw mode
    int mColor[4] = {};
    // The next piece of the same bucket, null at the end.
    RenderCommand* mNext = nullptr;
};

// The render pool, shared by every image font and guarded by its lock for
// the length of a drawing call. It is a fixed array so that drawing
// allocates nothing for its pieces; the 256 order buckets give the
// back-to-front order in one pass without sorting.
CritSect gRenderCritSec;
constexpr int kBatchSize = 64;
RenderCommand gRenderCommandPool[kImageFontRenderPoolSize];
RenderCommand* gRenderHead[256];
// The last piece of each bucket. It makes appending a single step and keeps pieces of equal order
// in the sequence they were filed: by character, then by layer.
RenderCommand* gRenderTail[256];

// Whether two pieces draw in one batch: the same picture, colour and mode.
bool SameBatch(const RenderCommand& a, const RenderCommand& b)
{
    return a.mImage == b.mImage && a.mMode == b.mMode && a.mColor[0] == b.mColor[0] && a.mColor[1] == b.mColor[1] &&
           a.mColor[2] == b.mColor[2] && a.mColor[3] == b.mColor[3];
}

int ClampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}

// Truncated toward zero, stopping at the ends of the int range (beyond them a
// cast is undefined).
int64_t TruncDouble(double value)
{
    // std::clamp hands a NaN through unchanged, so it has to be caught before the cast.
    if (std::isnan(value))
        return 0;
    return static_cast<int64_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// value x f x (1 / c), the form the layer pictures and metrics are sized by.
int ScaleMetric(int value, double f, double c)
{
    // Fractions are dropped: 15 with f 24 and c 16 is 22.5 and gives 22. A c of 0 must not get
    // here; GenerateActiveLayers passes 1 for a layer without a point size.
    return static_cast<int>(TruncDouble(value * f * (1.0 / c)));
}

bool Contains(const std::vector<std::u16string>& list, const std::u16string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

std::u16string TagText(const std::string& tag)
{
    // Tags from a descriptor are stored in upper case, so the font's own must be too for the exact
    // comparison in Contains.
    return WStringToUpper(StringToWString(tag));
}

} // namespace

// ---------------------------------------------------------------- ActiveFontLayer

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage),
      mScaledCharImageRects(other.mScaledCharImageRects)
{
    // An owned strip is cloned and the pointer set to the clone; the pointer copied above would be
    // left dangling once the other layer is gone. Without an owned strip it refers to the layer's
    // own picture and may be shared.
    if (other.mOwnedImage) {
        mOwnedImage = std::make_unique<MemoryImage>(*other.mOwnedImage);
        mScaledImage = mOwnedImage.get();
    }
}

ActiveFontLayer::~ActiveFontLayer() = default;

// ---------------------------------------------------------------- construction

ImageFont::ImageFont(AppServices* app, const std::string& fontDescFileName) : mFontData(new FontData())
{
    // The count starts at 0, and this font holds the first reference.
    mFontData->mRefCount = 1;
    mFontData->Load(app, fontDescFileName);
    // Read after loading, since the descriptor may set it. If loading failed, the active list
    // stays empty and the font measures 0 and draws nothing.
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(Image* fontImage, const std::string& fontWidthsFileName) : mFontData(new FontData())
{
    mFontData->mRefCount = 1;
    mFontData->LoadLegacy(fontImage, fontWidthsFileName);
    // LoadLegacy sets no default point size and no size for its layer, so its picture is used as
    // it is while mScale is 1.
    mPointSize = mFontData->mDefaultPointSize;
    GenerateActiveLayers();
    mActiveListValid = true;
}

ImageFont::ImageFont(const ImageFont& other)
    : Font(other), mFontData(other.mFontData), mPointSize(other.mPointSize), mTagVector(other.mTagVector),
      mActiveListValid(other.mActiveListValid), mScale(other.mScale),
      mForceScaledImagesWhite(other.mForceScaledImagesWhite)
{
    ++mFontData->mRefCount;
    // A stale list is not worth copying: the new font took over the false flag too and builds its
    // own list in Prepare.
    if (mActiveListValid)
        mActiveLayerList = std::vector<ActiveFontLayer>(other.mActiveLayerList);
}

ImageFont::~ImageFont()
{
    // The pictures of the active layers may come from the data's cache.
    mActiveLayerList.clear();
    // The last font to go frees the data, with its layers and cached pictures, which is why the
    // active layers are cleared first.
    if (--mFontData->mRefCount == 0)
        delete mFontData;
}

Font* ImageFont::Duplicate()
{
    // The caller owns the new font, which shares the font data with this one.
    return new ImageFont(*this);
}

// ---------------------------------------------------------------- settings

void ImageFont::SetPointSize(int pointSize)
{
    mPointSize = pointSize;
    // Only marked here, so several changes in a row cost a single rebuild.
    mActiveListValid = false;
}

int ImageFont::GetPointSize()
{
    return mPointSize;
}

void ImageFont::SetScale(double scale)
{
    mScale = scale;
    mActiveListValid = false;
}

int ImageFont::GetDefaultPointSize()
{
    return mFontData->mDefaultPointSize;
}

bool ImageFont::AddTag(const std::string& tag)
{
    // The comparison ignores case: after "Bold", adding "bold" changes nothing and gives false. As
    // no tag is held twice, RemoveTag needs to erase only one entry.
    if (HasTag(tag))
        return false;
    mTagVector.push_back(TagText(tag));
    mActiveListValid = false;
    return true;
}

bool ImageFont::RemoveTag(const std::string& tag)
{
    auto it = std::find(mTagVector.begin(), mTagVector.end(), TagText(tag));
    if (it == mTagVector.end())
        return false;
    mTagVector.erase(it);
    mActiveListValid = false;
    return true;
}

bool ImageFont::HasTag(const std::string& tag)
{
    return Contains(mTagVector, TagText(tag));
}

std::u16string ImageFont::GetDefine(const std::string& name)
{
    const DataElement* value = mFontData->GetDefine(StringToWString(name));
    // An unknown name gives an empty text instead of an error.
    return value ? DescParserW::DataElementToString(*value) : std::u16string();
}

// Has to run before the active layers are read; KernedWidth and DrawText do so themselves.
void ImageFont::Prepare()
{
    if (!mActiveListValid) {
        GenerateActiveLayers();
        mActiveListValid = true;
    }
}

// ---------------------------------------------------------------- active layers

bool ImageFont::IsLayerActive(const FontLayer& layer) const
{
    if (mPointSize < layer.mMinPointSize)
        return false;
    // Both limits are inclusive. Only the upper one needs a test for -1, which would otherwise
    // shut out every size from 0 up; as a lower limit, -1 lets those sizes through by itself.
    if (layer.mMaxPointSize != -1 && mPointSize > layer.mMaxPointSize)
        return false;
    // Every required tag must be set on the font, while a single excluded one is enough to drop
    // the layer.
    for (const auto& tag : layer.mRequiredTags) {
        if (!Contains(mTagVector, tag))
            return false;
    }
    for (const auto& tag : mTagVector) {
        if (Contains(layer.mExcludedTags, tag))
            return false;
    }
    return true;
}

void ImageFont::GenerateActiveLayers()
{
    if (!mFontData->mInitialized)
        return;
    mActiveLayerList.clear();
    mAscent = 0;
    mAscentPadding = 0;
    mHeight = 0;
    mLineSpacingOffset = 0;

    // Padding takes the smallest value of the layers and line spacing the largest, so the first
    // layer has to set them outright: a minimum against the starting 0 could not rise above 0, and
    // a maximum would hide a negative spacing.
    bool first = true;
    for (FontLayer& layer : mFontData->mFontLayerList) {
        if (!IsLayerActive(layer))
            continue;
        ActiveFontLayer active;
        active.mBaseFontLayer = &layer;

        const bool sized = layer.mPointSize != 0;
        // The scale factor is f / c. A layer made for 16 shown at 24 has 24 / 16 = 1.5, or 0.75
        // with an mScale of 0.5. A layer without a point size follows mScale alone.
        const double f = sized ? mPointSize * mScale : mScale;
        const double c = sized ? layer.mPointSize : 1.0;
        if (mScale != 1.0 || (sized && layer.mPointSize != mPointSize)) {
            MakeScaledImage(active, layer, f, c);
        } else {
            // At its own size the layer's picture is used directly. The rectangles are still
            // copied, so that DrawText can read the same table in both cases.
            active.mScaledImage = layer.mImage;
            for (int b = 0; b < 256; ++b) {
                const auto* block = layer.mCharData.GetBlock(b);
                if (block == nullptr)
                    continue;
                for (int i = 0; i < 256; ++i)
                    active.mScaledCharImageRects.Get(static_cast<char16_t>(b << 8 | i)) = (*block)[i].mImageRect;
            }
        }

        // The highest ascent and height win, starting from 0, so a negative one does not lower the
        // font.
        mAscent = std::max(mAscent, ScaleMetric(layer.mAscent, f, c));
        mHeight = std::max(mHeight, ScaleMetric(layer.mHeight, f, c));
        const int padding = ScaleMetric(layer.mAscentPadding, f, c);
        const int lineSpacing = ScaleMetric(layer.mLineSpacingOffset, f, c);
        mAscentPadding = first ? padding : std::min(mAscentPadding, padding);
        mLineSpacingOffset = first ? lineSpacing : std::max(mLineSpacingOffset, lineSpacing);
        first = false;

        mActiveLayerList.push_back(std::move(active));
    }
}

void ImageFont::MakeScaledImage(ActiveFontLayer& active, const FontLayer& layer, double f, double c)
{
    // All characters side by side in one strip, in code order.
    int64_t stripWidth = 0;
    int64_t stripHeight = 0;
    for (int b = 0; b < 256; ++b) {
        const auto* block = layer.mCharData.GetBlock(b);
        if (block == nullptr)
            continue;
        for (int i = 0; i < 256; ++i) {
            const Rect& src = (*block)[i].mImageRect;
            // A negative size (a negative factor) gives an empty cell.
            const int64_t w = std::max<int64_t>(0, TruncDouble(src.mWidth * f * (1.0 / c)));
            const int64_t h = std::max<int64_t>(0, TruncDouble(src.mHeight * f * (1.0 / c)));
            // At factor 1.5, characters 10 and 12 wide get cells at 0 and 15, with widths 15 and
            // 18. A cell is stored for each code of every block the layer has, even an empty one;
            // the lookups below and in DrawText rely on that and do not test for null.
            active.mScaledCharImageRects.Get(static_cast<char16_t>(b << 8 | i)) =
                Rect(ClampToInt(stripWidth), 0, static_cast<int>(w), static_cast<int>(h));
            stripWidth += w;
            // The strip is as high as its tallest cell, and shorter ones stand at its top.
            stripHeight = std::max(stripHeight, h);
        }
    }

    // A strip no image could hold (a huge factor) is not made: the layer
    // then measures but draws nothing.
    if (stripWidth <= 0 || stripHeight <= 0 || stripWidth > INT_MAX ||
        stripWidth * stripHeight > ImageLib::kMaxImagePixels)
        return;

    AppServices* app = mFontData->mApp != nullptr ? mFontData->mApp : gAppServices;
    auto image = std::make_unique<MemoryImage>(app);
    image->Create(static_cast<int>(stripWidth), static_cast<int>(stripHeight));
    image->GetBits(); // cleared

    if (layer.mImage != nullptr) {
        Graphics g(image.get());
        for (int b = 0; b < 256; ++b) {
            const auto* block = layer.mCharData.GetBlock(b);
            if (block == nullptr)
                continue;
            for (int i = 0; i < 256; ++i) {
                const Rect& src = (*block)[i].mImageRect;
                const Rect* dest = active.mScaledCharImageRects.Find(static_cast<char16_t>(b << 8 | i));
                // Only rectangles inside the picture: a layer copied from
                // another may have been given a smaller one.
                if (src.mWidth <= 0 || src.mHeight <= 0 || dest->mWidth <= 0 || dest->mHeight <= 0 ||
                    src.mX < 0 || src.mY < 0 || int64_t(src.mX) + src.mWidth > layer.mImage->mWidth ||
                    int64_t(src.mY) + src.mHeight > layer.mImage->mHeight)
                    continue;
                g.DrawImage(layer.mImage, *dest, src);
            }
        }
    }
    if (mForceScaledImagesWhite) {
        uint32_t* bits = image->GetBits();
        const int64_t count = stripWidth * stripHeight;
        // Sets the three colour bytes and keeps the top one, the alpha: 0x80102030 becomes
        // 0x80FFFFFF.
        for (int64_t i = 0; i < count; ++i)
            bits[i] |= 0x00FFFFFFu;
    }
    image->BitsChanged();
    image->Palletize();

    // Taken before the move below empties image. The strip then belongs to the active layer and
    // goes with it.
    active.mScaledImage = image.get();
    active.mOwnedImage = std::move(image);
}

// ---------------------------------------------------------------- measuring

int64_t ImageFont::ScaleForLayer(int64_t value, const FontLayer& layer) const
{
    // A layer drawn at its own size keeps its values (every product below
    // is then exact in a double, so the arithmetic gives value itself).
    constexpr int64_t kExact = int64_t(1) << 22;
    if (mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize) && value > -kExact &&
        value < kExact)
        return value;
    // Dividing last keeps whole results whole: a value of 7 at size 7, for a layer made for 49, is
    // 49 / 49 = 1, while multiplying by 1.0 / 49 falls just short of 1 and would be cut to 0.
    const double scaled = layer.mPointSize == 0 ? value * mScale : value * (mPointSize * mScale) / layer.mPointSize;
    return TruncDouble(scaled);
}

char16_t ImageFont::MapChar(char16_t ch, bool wide) const
{
    // A narrow text uses the low byte alone: 0x0141 is looked up as 0x41. In a wide text only
    // codes below 256 go through the map and higher ones stand for themselves.
    if (!wide)
        return mFontData->mCharMap[ch & 0xFF];
    return ch < 256 ? mFontData->mCharMap[ch] : ch;
}

int ImageFont::KernedWidth(char16_t ch, char16_t prevCh, bool wide)
{
    Prepare();
    // A previous character of 0 means there is none. This is tested before mapping, because the
    // map may send other codes to 0 or 0 to another code.
    const bool hasPrev = wide ? prevCh != 0 : (prevCh & 0xFF) != 0;
    const char16_t code = MapChar(ch, wide);
    const char16_t prevCode = hasPrev ? MapChar(prevCh, wide) : 0;

    bool any = false;
    int64_t best = 0;
    for (const ActiveFontLayer& active : mActiveLayerList) {
        const FontLayer& layer = *active.mBaseFontLayer;
        const CharData* data = layer.mCharData.Find(code);
        if (data == nullptr)
            continue;
        int64_t width = ScaleForLayer(data->mWidth, layer);
        if (hasPrev) {
            // The adjustment is kept with the left character of the pair, under the mapped code of
            // the right one.
            const CharData* prev = layer.mCharData.Find(prevCode);
            const int kern = prev ? prev->GetKerning(code) : 0;
            // Spacing and kerning are added before scaling, as in DrawText, so the fraction is cut
            // once. At its own size, a width of 10 with spacing 2 and kerning -1 gives 11.
            width += ScaleForLayer(int64_t(layer.mSpacing) + kern, layer);
        }
        // The widest layer decides. The first one found sets the value outright, so a negative
        // width is not hidden by the starting 0; a character that no layer has measures 0.
        best = any ? std::max(best, width) : width;
        any = true;
    }
    return ClampToInt(best);
}

int ImageFont::MeasureString(const std::u16string& text, bool wide)
{
    int64_t width = 0;
    char16_t prev = 0;
    for (char16_t ch : text) {
        width += KernedWidth(ch, prev, wide);
        // Kept unmapped, because KernedWidth maps it itself, and a second mapping could lead to a
        // different code.
        prev = ch;
    }
    return ClampToInt(width);
}

int ImageFont::StringWidth(const std::u16string& text)
{
    return MeasureString(text, false);
}

int ImageFont::StringWidthW(const std::u16string& text)
{
    return MeasureString(text, true);
}

int ImageFont::CharWidth(char ch)
{
    // With no previous character, neither spacing nor kerning is added.
    return CharWidthKern(ch, 0);
}

int ImageFont::CharWidthKern(char ch, char prevCh)
{
    return KernedWidth(static_cast<unsigned char>(ch), static_cast<unsigned char>(prevCh), false);
}

int ImageFont::CharWidthW(char16_t ch)
{
    return CharWidthKernW(ch, 0);
}

int ImageFont::CharWidthKernW(char16_t ch, char16_t prevCh)
{
    return KernedWidth(ch, prevCh, true);
}

// ---------------------------------------------------------------- drawing

void ImageFont::DrawString(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                           const Rect& clipRect)
{
    DrawStringEx(g, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                            const Rect& clipRect)
{
    DrawStringExW(g, x, y, text, color, clipRect, nullptr, nullptr);
}

void ImageFont::DrawStringEx(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                             const Rect&, std::vector<Rect>* drawnRects, int* drawnWidth)
{
    DrawText(g, x, y, text, color, drawnRects, drawnWidth, false);
}

void ImageFont::DrawStringExW(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                              const Rect&, std::vector<Rect>* drawnRects, int* drawnWidth)
{
    DrawText(g, x, y, text, color, drawnRects, drawnWidth, true);
}

void ImageFont::DrawText(Graphics* g, int x, int y, const std::u16string& text, const Color& color,
                         std::vector<Rect>* drawnRects, int* drawnWidth, bool wide)
{
    // Held to the end of the method, because the buckets link pieces inside the shared pool until
    // the last batch has been handed over.
    CritSectLock lock(gRenderCritSec);
    // The lists still point to the pieces of the last call, whose pool entries are about to be
    // reused.
    std::fill(std::begin(gRenderHead), std::end(gRenderHead), nullptr);
    std::fill(std::begin(gRenderTail), std::end(gRenderTail), nullptr);
    int poolUsed = 0;
    if (drawnRects != nullptr)
        drawnRects->clear();

    // Comes before the context is touched, so nothing has to be restored on this way out. The
    // caller still gets an empty list and a width of 0.
    if (!mFontData->mInitialized) {
        if (drawnWidth != nullptr)
            *drawnWidth = 0;
        return;
    }

    Prepare();
    const bool oldColorize = g->mColorizeImages;
    g->mColorizeImages = true;

    const int given[4] = {color.mRed, color.mGreen, color.mBlue, color.mAlpha};
    // What each layer draws with, worked out once for the whole text (for
    // the first layers; a font of more works the others out per character).
    struct LayerPlan {
        int color[4];
        bool ownSize; // drawn at its own size: its values stay as they are
    };
    constexpr std::size_t kPlannedLayers = 8;
    LayerPlan plans[kPlannedLayers];
    auto planFor = [&](const FontLayer& layer) {
        LayerPlan plan;
        const int mult[4] = {layer.mColorMult.mRed, layer.mColorMult.mGreen, layer.mColorMult.mBlue,
                             layer.mColorMult.mAlpha};
        const int add[4] = {layer.mColorAdd.mRed, layer.mColorAdd.mGreen, layer.mColorAdd.mBlue,
                            layer.mColorAdd.mAlpha};
        for (int c = 0; c < 4; ++c) {
            // A multiplier of 128 on a given 200 is 25600 / 255 = 100, and an add of 10 makes it
            // 110. The product is taken in 64 bits because a descriptor may set multipliers far
            // above 255.
            const int64_t value = int64_t(mult[c]) * given[c] / 255 + add[c];
            plan.color[c] = value >= 255 ? 255 : ClampToInt(value);
        }
        plan.ownSize = mScale == 1.0 && (layer.mPointSize == 0 || layer.mPointSize == mPointSize);
        return plan;
    };
    const std::size_t planned = std::min(mActiveLayerList.size(), kPlannedLayers);
    for (std::size_t k = 0; k < planned; ++k)
        plans[k] = planFor(*mActiveLayerList[k].mBaseFontLayer);
    // ScaleForLayer, with the layer's own size known.
    auto scale = [this](int64_t value, const FontLayer& layer, bool ownSize) {
        constexpr int64_t kExact = int64_t(1) << 22;
        // A shortcut with the same condition and the same limit as in ScaleForLayer; if the limit
        // there changes, this one has to follow.
        return ownSize && value > -kExact && value < kExact ? value : ScaleForLayer(value, layer);
    };

    // The buckets in use, so that drawing walks only those.
    int firstBucket = 256;
    // With 256 and -1 to start from, a text that files no piece leaves the drawing loop nothing to
    // walk.
    int lastBucket = -1;
    int64_t pen = x;
    bool poolFull = false;
    for (std::size_t i = 0; i < text.size() && !poolFull; ++i) {
        const char16_t code = MapChar(text[i], wide);
        const bool hasNext = i + 1 < text.size();
        // Mapped like the character itself, because kerning is looked up by mapped codes.
        const char16_t next = hasNext ? MapChar(text[i + 1], wide) : 0;
        // Starts at the pen, so a character never moves it left: layers advancing 10 and 12 move
        // it by 12, and a character that no layer has moves it by 0.
        int64_t nextPen = pen;

        for (std::size_t li = 0; li < mActiveLayerList.size(); ++li) {
            const ActiveFontLayer& active = mActiveLayerList[li];
            const FontLayer& layer = *active.mBaseFontLayer;
            const CharData* data = layer.mCharData.Find(code);
            if (data == nullptr)
                continue;
            const Rect* src = active.mScaledCharImageRects.Find(code);
            const LayerPlan plan = li < planned ? plans[li] : planFor(layer);

            const int64_t drawX = pen + scale(int64_t(data->mOffsetX) + layer.mOffsetX, layer, plan.ownSize);
            const int64_t drawY =
                y - scale(int64_t(layer.mAscent) - data->mOffsetY - layer.mOffsetY, layer, plan.ownSize);
            // Width and kerning are scaled apart, as in KernedWidth, so both cut their fractions
            // at the same places.
            const int64_t advance = scale(data->mWidth, layer, plan.ownSize);
            const int64_t kern =
                hasNext ? scale(int64_t(layer.mSpacing) + data->GetKerning(next), layer, plan.ownSize) : 0;

            const int64_t order = int64_t(data->mOrder) + layer.mBaseOrder;
            // Orders from -128 to 127 have a bucket each, lower ones drawn first; those beyond
            // share the end buckets. Order 0 goes to bucket 128, and 300 to 255.
            const int bucket = static_cast<int>(std::clamp<int64_t>(order + 128, 0, 255));
            firstBucket = std::min(firstBucket, bucket);
            lastBucket = std::max(lastBucket, bucket);

            // A full pool ends the layout at this piece. Those already filed are still drawn, and
            // the reported width covers only them.
            if (poolUsed == kImageFontRenderPoolSize) {
                poolFull = true;
                break;
            }
            RenderCommand& cmd = gRenderCommandPool[poolUsed++];
            cmd.mImage = active.mScaledImage;
            cmd.mDestX = ClampToInt(drawX);
            cmd.mDestY = ClampToInt(drawY);
            cmd.mSrcRect = *src;
            cmd.mMode = layer.mDrawMode;
            std::copy(std::begin(plan.color), std::end(plan.color), cmd.mColor);
            cmd.mNext = nullptr;
            if (gRenderTail[bucket] != nullptr)
                gRenderTail[bucket]->mNext = &cmd;
            else
                gRenderHead[bucket] = &cmd;
            gRenderTail[bucket] = &cmd;

            // One rectangle per piece, not per character: a character found in two layers adds
            // two, in the order of the text and not of the buckets.
            if (drawnRects != nullptr)
                drawnRects->push_back(Rect(cmd.mDestX, cmd.mDestY, src->mWidth, src->mHeight));
            nextPen = std::max(nextPen, pen + advance + kern);
        }
        pen = nextPen;
    }
    // The last character has no next one, so no spacing after it is counted.
    if (drawnWidth != nullptr)
        *drawnWidth = ClampToInt(pen - x);

    // The pieces go to the context in order, those of one picture, colour
    // and mode in one batch.
    const Color oldColor = g->mColor;
    const int oldDrawMode = g->mDrawMode;
    BlitPiece batch[kBatchSize];
    int held = 0;
    // The first piece of the batch being gathered; its picture, colour and mode stand for all the
    // others.
    const RenderCommand* batchOf = nullptr;
    auto flush = [&] {
        if (held == 0)
            return;
        // Falls back to the saved mode instead of the current one, which an earlier batch may have
        // changed.
        g->mDrawMode = batchOf->mMode != -1 ? batchOf->mMode : oldDrawMode;
        g->mColor = Color(batchOf->mColor[0], batchOf->mColor[1], batchOf->mColor[2], batchOf->mColor[3]);
        g->DrawImagePieces(batchOf->mImage, batch, held);
        held = 0;
    };
    for (int bucket = firstBucket; bucket <= lastBucket; ++bucket) {
        for (const RenderCommand* cmd = gRenderHead[bucket]; cmd != nullptr; cmd = cmd->mNext) {
            if (cmd->mImage == nullptr)
                continue;
            // The held pieces go out before one that differs or does not fit: 130 alike go as 64,
            // 64 and 2. Only neighbours are joined, so the drawing order is kept.
            if (held > 0 && (held == kBatchSize || !SameBatch(*batchOf, *cmd)))
                flush();
            if (held == 0)
                batchOf = cmd;
            batch[held++] = {cmd->mDestX, cmd->mDestY, cmd->mSrcRect};
        }
    }
    // The loop hands over a batch only when a further piece arrives, so the last one is still held
    // here. It has to go before the context's settings are put back.
    flush();
    g->mDrawMode = oldDrawMode;
    g->mColor = oldColor;
    g->mColorizeImages = oldColorize;
}

} // namespace Korvo
