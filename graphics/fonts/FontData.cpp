/*
 * Fills a FontData's layers, character tables and character map, either by carrying out descriptor
 * commands one at a time or by reading one picture with a text list of widths. HandleCommand
 * recognises a command by name, has its parameters checked and converted, and gives layer commands
 * the layer found in mFontLayerMap. Pointers here refer to things held elsewhere: layers live in
 * mFontLayerList, pictures in mImageMap or with the caller of LoadLegacy. A command's failure goes
 * through Error, which reports it and gives false, so the result can be returned directly. Once
 * mInitialized is set, both Load and LoadLegacy refuse to run again.
 */
#include "graphics/fonts/FontData.h"

#include "core/StringUtil.h"
#include "graphics/AppServices.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "platform/files/Files.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <utility>

namespace Korvo {

namespace {

constexpr const char16_t* kInvalidType = u"Invalid Paramater Type";

using Params = std::vector<std::unique_ptr<DataElement>>;

// The cast is unchecked, so the element passed in has to be a single word, that is, mIsList has to
// be false.
const std::u16string& WordText(const DataElement& value)
{
    return static_cast<const SingleDataElementW&>(value).mString;
}

// A double to int, truncated toward zero; values beyond the int range stop at
// its ends (a cast would be undefined there).
int TruncToInt(double value)
{
    // A NaN fails both comparisons below and would otherwise reach the cast, which is undefined
    // for it as well.
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return INT_MAX;
    if (value <= -2147483648.0)
        return INT_MIN;
    return static_cast<int>(value);
}

// The ints of an entry of an already dereferenced list: the entry must be a
// list of words that convert.
bool IntsOf(const DataElement& entry, std::vector<int>& out)
{
    // Emptied before any test, so a vector reused across entries carries nothing over from the
    // previous one. After a false result it may still hold the words converted before the bad one.
    out.clear();
    if (!entry.mIsList)
        return false;
    for (const auto& element : static_cast<const ListDataElement&>(entry).mElementVector) {
        int n = 0;
        if (element->mIsList || !WStringToInt(WordText(*element), n))
            return false;
        out.push_back(n);
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------- CharData

CharData::CharData(const CharData& other)
    : mImageRect(other.mImageRect), mOffsetX(other.mOffsetX), mOffsetY(other.mOffsetY), mWidth(other.mWidth),
      mOrder(other.mOrder),
      mKerning(other.mKerning ? std::make_unique<CodeTable<int8_t>>(*other.mKerning) : nullptr)
{
}

CharData& CharData::operator=(const CharData& other)
{
    if (this != &other) {
        mImageRect = other.mImageRect;
        mOffsetX = other.mOffsetX;
        mOffsetY = other.mOffsetY;
        mWidth = other.mWidth;
        mOrder = other.mOrder;
        // The table is cloned, not shared: a layer made from another can then be given kerning
        // pairs without changing its source. A source without a table drops the one held here.
        mKerning = other.mKerning ? std::make_unique<CodeTable<int8_t>>(*other.mKerning) : nullptr;
    }
    return *this;
}

int CharData::GetKerning(char16_t next) const
{
    if (!mKerning)
        return 0;
    // Find makes no block, so asking about a pair that was never set leaves the table as it is and
    // reads as 0.
    const int8_t* value = mKerning->Find(next);
    return value ? *value : 0;
}

void CharData::SetKerning(char16_t next, int8_t offset)
{
    if (!mKerning)
        mKerning = std::make_unique<CodeTable<int8_t>>();
    // The first pair of a block brings in 256 zeros, which read as no adjustment for the other
    // codes. Setting the same pair again replaces its value.
    mKerning->Get(next) = offset;
}

// ---------------------------------------------------------------- images

namespace {

// The picture of a file for a font layer: decoded with its alpha companion
// into a memory image of the application (gAppServices when the data has
// none), bits committed. Null when the file cannot be loaded.
std::unique_ptr<MemoryImage> LoadFontImage(AppServices* app, const std::string& fileName)
{
    std::unique_ptr<ImageLib::Image> picture = ImageLib::GetImage(fileName, true);
    // A picture without pixels counts as a failed load, so callers only have to test for null.
    if (!picture || picture->GetBits() == nullptr || picture->GetWidth() <= 0 || picture->GetHeight() <= 0)
        return nullptr;
    auto image = std::make_unique<MemoryImage>(app != nullptr ? app : gAppServices);
    image->SetBits(picture->GetBits(), picture->GetWidth(), picture->GetHeight(), true);
    image->mFileName = fileName;
    return image;
}

} // namespace

// ---------------------------------------------------------------- FontData

FontData::FontData()
{
    // Starts as the identity: a code uses its own data until SETCHARMAP or the letter-case
    // fallback of LoadLegacy redirects its entry.
    for (int i = 0; i < 256; ++i)
        mCharMap[i] = static_cast<uint8_t>(i);
}

// Defined here because the header only forward-declares MemoryImage, and the unique_ptrs in
// mImageMap need the complete type to delete their pictures.
FontData::~FontData() = default;

bool FontData::Error(const std::u16string& text)
{
    const std::string message = FormatErrorMessage(mFontErrorHeader, text);
    if (mApp != nullptr)
        mApp->PopupAnsi(message);
    else
        PopupFatalError(message);
    // The constant result lets a caller report and fail in one statement.
    return false;
}

bool FontData::Load(AppServices* app, const std::string& fileName)
{
    if (mInitialized)
        return false;
    mApp = app;
    mCurrentLine.clear();
    // Set before reading starts, because Error builds its messages from this prefix.
    mFontErrorHeader = FontDescriptorErrorPrefix(fileName);
    mSourceFile = fileName;
    // On a false result mInitialized stays false, and ImageFont then builds no active layers and
    // draws nothing from this data.
    mInitialized = LoadDescriptor(fileName);
    return mInitialized;
}

bool FontData::LoadLegacy(Image* image, const std::string& widthsFileName)
{
    if (mInitialized || image == nullptr)
        return false;

    FontLayer& layer = *AddLayer(u"", nullptr);
    layer.mImage = image;
    layer.mHeight = image->mHeight;
    // Until the widths file supplies an ascent, the image height serves: text is drawn at y minus
    // the ascent, so the bottom edge of the picture rests on y.
    layer.mAscent = image->mHeight;

    FILE* file = platform::OpenFile(widthsFileName, "rt");
    if (file == nullptr)
        return false;
    mSourceFile = widthsFileName;
    mFontErrorHeader = FontDescriptorErrorPrefix(widthsFileName);

    int spaceWidth = 0;
    int ascent = 0;
    // The two numbers are optional from the end: with one only the space width is set, and with
    // none (0 or EOF) both tests fail and the values above stay.
    const int got = std::fscanf(file, "%d%d", &spaceWidth, &ascent);
    // The space gets a width but no rectangle, so it advances without showing anything. It could
    // not come as a pair below, since %1s skips blanks.
    if (got >= 1)
        layer.mCharData.Get(u' ').mWidth = spaceWidth;
    if (got >= 2)
        layer.mAscent = ascent;

    // A character without a width after it ends the list, like the end of
    // the file: its width would be whatever the last read left.
    char ch[2] = {};
    int width = 0;
    // Left edge of the next cell, summed in 64 bits so that a long list of large widths does not
    // overflow. With "A10 B12", A stands at 0 and B at 10.
    int64_t x = 0;
    while (std::fscanf(file, "%1s%d", ch, &width) == 2) {
        // Through unsigned char, a byte above 127 lands in entries 128 to 255; a negative char
        // would turn into a code near the top of the 16-bit range.
        CharData& data = layer.mCharData.Get(static_cast<unsigned char>(ch[0]));
        data.mImageRect = Rect(static_cast<int>(x), 0, width, image->mHeight);
        if (width > 0) {
            // The picture holds only the part of a cell inside it. A width
            // running far past its edge would otherwise make each scaled copy
            // of the font that much wider: 12 bytes of file, 100 MB of pixels.
            const int64_t left = std::clamp<int64_t>(x, 0, image->mWidth);
            // In an image 100 wide, a cell at 90 with width 30 gives left 90 and right 100, so a
            // rectangle 10 wide, while the advance stays 30.
            const int64_t right = std::clamp<int64_t>(x + width, 0, image->mWidth);
            data.mImageRect = Rect(static_cast<int>(left), 0, static_cast<int>(right - left), image->mHeight);
        }
        data.mWidth = width;
        x += width;
    }
    std::fclose(file);

    // A strip without one of the cases draws it with the other.
    auto widthOf = [&layer](int code) {
        // An absent block reads as width 0, the same as a character that was not listed.
        const CharData* data = layer.mCharData.Find(static_cast<char16_t>(code));
        return data ? data->mWidth : 0;
    };
    // Lower case lies 32 above upper case: with only "a" (97) in the strip, entry 65 becomes 97.
    // The two loops cannot redirect both cases of a letter to each other, because each needs the
    // other case to have a width, and widthOf looks at the layer, not at the map.
    for (int c = 'A'; c <= 'Z'; ++c) {
        if (widthOf(c) == 0 && widthOf(c + 32) != 0)
            mCharMap[c] = static_cast<uint8_t>(c + 32);
    }
    for (int c = 'a'; c <= 'z'; ++c) {
        if (widthOf(c) == 0 && widthOf(c - 32) != 0)
            mCharMap[c] = static_cast<uint8_t>(c - 32);
    }

    mInitialized = true;
    return true;
}

// The name is not checked here. HandleCommand refuses one already in use before calling; otherwise
// the map entry would move to the new layer while the old one stayed in the list.
FontLayer* FontData::AddLayer(const std::u16string& name, const FontLayer* from)
{
    // The source may be an element of this same list: a std::list does not move its nodes, so the
    // reference holds while the copy is made.
    if (from != nullptr)
        mFontLayerList.push_back(*from);
    else
        mFontLayerList.emplace_back(this);
    FontLayer* layer = &mFontLayerList.back();
    mFontLayerMap[name] = layer;
    return layer;
}

FontLayer* FontData::LayerParam(const DataElement& value)
{
    if (value.mIsList) {
        Error(kInvalidType);
        return nullptr;
    }
    // NameParam stores layer names in upper case, so upper-casing here makes the lookup ignore
    // case.
    auto it = mFontLayerMap.find(WStringToUpper(WordText(value)));
    if (it == mFontLayerMap.end()) {
        Error(u"Undefined Layer");
        Error(kInvalidType);
        return nullptr;
    }
    return it->second;
}

bool FontData::IntParam(const DataElement& value, int& out)
{
    if (value.mIsList || !WStringToInt(WordText(value), out))
        return Error(kInvalidType);
    return true;
}

bool FontData::NameParam(const DataElement& value, std::u16string& out)
{
    if (value.mIsList)
        return Error(kInvalidType);
    out = WStringToUpper(WordText(value));
    return true;
}

// Layers that name the same file share one picture, owned by mImageMap. A failed load is not
// remembered, so the next request tries the file again.
MemoryImage* FontData::GetCachedImage(const std::string& fileName)
{
    auto it = mImageMap.find(fileName);
    if (it != mImageMap.end())
        return it->second.get();
    std::unique_ptr<MemoryImage> image = LoadFontImage(mApp, fileName);
    if (!image)
        return nullptr;
    image->Palletize();
    // Taken before the move, which leaves image empty.
    MemoryImage* result = image.get();
    mImageMap[fileName] = std::move(image);
    return result;
}

// ---------------------------------------------------------------- commands

bool FontData::HandleCommand(const ListDataElement& params)
{
    const Params& p = params.mElementVector;
    const std::u16string command = WStringToUpper(WordText(*p[0]));
    // The command word itself is not counted: DEFINE with a name and a value has three elements
    // and a count of 2.
    const std::size_t count = p.size() - 1;

    // The handlers index p without looking at its size, so this test comes first, and && keeps
    // them from running when it fails.
    auto wantParams = [&](std::size_t n) { return count == n ? true : Error(u"Invalid Number of Parameters"); };

    if (command == u"DEFINE")
        return wantParams(2) && CmdDefine(p);
    if (command == u"CREATEHORZSPANRECTLIST")
        return wantParams(3) && CmdCreateHorzSpanRectList(p);
    if (command == u"SETDEFAULTPOINTSIZE")
        return wantParams(1) && IntParam(*p[1], mDefaultPointSize);
    if (command == u"SETCHARMAP")
        return wantParams(2) && CmdSetCharMap(p);
    if (command == u"CREATELAYER") {
        std::u16string name;
        if (!wantParams(1) || !NameParam(*p[1], name))
            return false;
        if (mFontLayerMap.count(name))
            return Error(u"Layer Already Exists");
        AddLayer(name, nullptr);
        return true;
    }
    if (command == u"CREATELAYERFROM") {
        std::u16string name;
        if (!wantParams(2) || !NameParam(*p[1], name))
            return false;
        const FontLayer* from = LayerParam(*p[2]);
        if (from == nullptr)
            return false;
        if (mFontLayerMap.count(name))
            return Error(u"Layer Already Exists");
        // The new layer is a snapshot: later commands on the source do not reach it, although both
        // point to the same picture.
        AddLayer(name, from);
        return true;
    }

    // Commands on one layer, with their number of parameters after it.
    struct LayerCommand {
        const char16_t* name;
        // Counts the values after the layer name, so the check below adds one: LAYERSETCHARWIDTHS
        // has 2 here and takes three parameters.
        std::size_t params;
    };
    static const LayerCommand kLayerCommands[] = {
        {u"LAYERREQUIRETAGS", 1},          {u"LAYEREXCLUDETAGS", 1},       {u"LAYERPOINTRANGE", 2},
        {u"LAYERSETPOINTSIZE", 1},         {u"LAYERSETIMAGE", 1},          {u"LAYERSETDRAWMODE", 1},
        {u"LAYERSETCOLORMULT", 1},         {u"LAYERSETCOLORADD", 1},       {u"LAYERSETASCENT", 1},
        {u"LAYERSETASCENTPADDING", 1},     {u"LAYERSETLINESPACINGOFFSET", 1}, {u"LAYERSETOFFSET", 1},
        {u"LAYERSETCHARWIDTHS", 2},        {u"LAYERSETSPACING", 1},        {u"LAYERSETIMAGEMAP", 2},
        {u"LAYERSETCHAROFFSETS", 2},       {u"LAYERSETKERNINGPAIRS", 2},   {u"LAYERSETBASEORDER", 1},
        {u"LAYERSETCHARORDERS", 2},
    };
    const LayerCommand* found = nullptr;
    for (const LayerCommand& c : kLayerCommands) {
        if (command == c.name) {
            found = &c;
            break;
        }
    }
    if (found == nullptr)
        return Error(u"Unknown Command");
    if (!wantParams(found->params + 1))
        return false;
    FontLayer* layer = LayerParam(*p[1]);
    if (layer == nullptr)
        return false;

    if (command == u"LAYERREQUIRETAGS" || command == u"LAYEREXCLUDETAGS") {
        std::vector<std::u16string> tags;
        if (!DataToStringVector(*p[2], tags))
            return Error(kInvalidType);
        auto& target = command == u"LAYERREQUIRETAGS" ? layer->mRequiredTags : layer->mExcludedTags;
        // Tags are added to those already on the layer, including ones it was copied with.
        // ImageFont compares exactly against upper-cased tags, so they must be stored in upper
        // case.
        for (const auto& tag : tags)
            target.push_back(WStringToUpper(tag));
        return true;
    }
    if (command == u"LAYERPOINTRANGE") {
        int minSize = 0;
        int maxSize = 0;
        // Both numbers are read into locals first, so a bad second one leaves the old range whole.
        if (!IntParam(*p[2], minSize) || !IntParam(*p[3], maxSize))
            return false;
        layer->mMinPointSize = minSize;
        layer->mMaxPointSize = maxSize;
        return true;
    }
    if (command == u"LAYERSETIMAGE")
        return CmdLayerSetImage(*layer, *p[2]);
    if (command == u"LAYERSETDRAWMODE") {
        int mode = 0;
        if (!IntParam(*p[2], mode))
            return false;
        // A command can choose only 0 or 1; the default -1 holds as long as no draw mode is given.
        if (mode != 0 && mode != 1)
            return Error(kInvalidType);
        layer->mDrawMode = mode;
        return true;
    }
    if (command == u"LAYERSETCOLORMULT")
        return CmdLayerSetColor(*p[2], layer->mColorMult);
    if (command == u"LAYERSETCOLORADD")
        return CmdLayerSetColor(*p[2], layer->mColorAdd);
    if (command == u"LAYERSETOFFSET") {
        std::vector<int> offset;
        if (!DataToIntVector(*p[2], offset) || offset.size() != 2)
            return Error(kInvalidType);
        layer->mOffsetX = offset[0];
        layer->mOffsetY = offset[1];
        return true;
    }
    if (command == u"LAYERSETCHARWIDTHS")
        return CmdLayerSetCharInts(*layer, *p[2], *p[3], &CharData::mWidth);
    if (command == u"LAYERSETCHARORDERS")
        return CmdLayerSetCharInts(*layer, *p[2], *p[3], &CharData::mOrder);
    if (command == u"LAYERSETIMAGEMAP")
        return CmdLayerSetImageMap(*layer, *p[2], *p[3]);
    if (command == u"LAYERSETCHAROFFSETS")
        return CmdLayerSetCharOffsets(*layer, *p[2], *p[3]);
    if (command == u"LAYERSETKERNINGPAIRS")
        return CmdLayerSetKerningPairs(*layer, *p[2], *p[3]);

    // The plain numbers of a layer.
    int FontLayer::*field = nullptr;
    // The last else needs no test: the table has rejected unknown names and the branches above
    // have returned, which leaves LAYERSETBASEORDER. A name added to the table without a branch of
    // its own would end up setting mBaseOrder.
    if (command == u"LAYERSETPOINTSIZE")
        field = &FontLayer::mPointSize;
    else if (command == u"LAYERSETASCENT")
        field = &FontLayer::mAscent;
    else if (command == u"LAYERSETASCENTPADDING")
        field = &FontLayer::mAscentPadding;
    else if (command == u"LAYERSETLINESPACINGOFFSET")
        field = &FontLayer::mLineSpacingOffset;
    else if (command == u"LAYERSETSPACING")
        field = &FontLayer::mSpacing;
    else
        field = &FontLayer::mBaseOrder;
    return IntParam(*p[2], layer->*field);
}

bool FontData::CmdDefine(const Params& p)
{
    if (p[1]->mIsList || IsImmediate(WordText(*p[1])))
        return Error(kInvalidType);
    return DefineValue(WordText(*p[1]), *p[2]);
}

bool FontData::CmdCreateHorzSpanRectList(const Params& p)
{
    std::u16string name;
    if (!NameParam(*p[1], name))
        return false;
    std::vector<int> rect;
    std::vector<int> widths;
    if (!DataToIntVector(*p[2], rect) || rect.size() != 4 || !DataToIntVector(*p[3], widths))
        return Error(kInvalidType);

    auto word = [](int n) { return std::make_unique<SingleDataElementW>(WidenString(StrFormat("%d", n))); };
    auto list = std::make_unique<ListDataElement>();
    int64_t x = rect[0];
    // Each entry takes its width from the list and starts where the one before ended: a rectangle
    // starting at (10, 5) with height 20 and widths 8 and 12 gives (10, 5, 8, 20) and (18, 5, 12,
    // 20). Numbers are written back as words, the form IntsOf converts when the list is used.
    for (int width : widths) {
        auto entry = std::make_unique<ListDataElement>();
        // Sums past the int range wrap, as int arithmetic would.
        entry->mElementVector.push_back(word(static_cast<int>(static_cast<uint32_t>(x))));
        entry->mElementVector.push_back(word(rect[1]));
        entry->mElementVector.push_back(word(width));
        entry->mElementVector.push_back(word(rect[3]));
        list->mElementVector.push_back(std::move(entry));
        x += width;
    }
    mDefineMap[name] = std::move(list);
    return true;
}

bool FontData::CmdSetCharMap(const Params& p)
{
    std::vector<std::u16string> from;
    std::vector<std::u16string> to;
    if (!DataToStringVector(*p[1], from) || !DataToStringVector(*p[2], to))
        return Error(kInvalidType);
    if (from.size() != to.size())
        return Error(u"List Size Mismatch");
    bool ok = true;
    for (std::size_t i = 0; i < from.size(); ++i) {
        // A bad entry is skipped and remembered while the rest still apply; the error is reported
        // once, after the loop. The per-character layer commands below treat malformed entries the
        // same way.
        if (from[i].size() != 1 || to[i].size() != 1) {
            ok = false;
            continue;
        }
        // Both sides keep their low byte, since the map has 256 byte-sized entries: code 0x0141
        // addresses entry 0x41.
        mCharMap[from[i][0] & 0xFF] = static_cast<uint8_t>(to[i][0] & 0xFF);
    }
    return ok ? true : Error(kInvalidType);
}

bool FontData::CmdLayerSetImage(FontLayer& layer, const DataElement& file)
{
    std::u16string name;
    if (!DataToString(file, name))
        return Error(kInvalidType);
    // The descriptor's own directory is passed along to resolve the name, which is why Load stores
    // mSourceFile before reading.
    const std::string resolved = ResolvePath(WStringToString(name), GetFileDir(mSourceFile));
    MemoryImage* image = GetCachedImage(resolved);
    if (image == nullptr)
        return Error(u"Failed to Load Image");
    // Reached only after a successful load, so a failure leaves the layer with the picture it had.
    // Rectangles set earlier are kept as they are.
    layer.mImage = image;
    return true;
}

bool FontData::CmdLayerSetColor(const DataElement& value, Color& out)
{
    std::vector<double> components;
    if (!DataToDoubleVector(value, components) || components.size() != 4)
        return Error(kInvalidType);
    // Components are fractions of 255, cut toward zero: 0.5 gives 127 and 1 gives 255. They are
    // not limited to that range here, so 2 is passed on as 510. The target changes only once all
    // four have been converted.
    out = Color(TruncToInt(components[0] * 255), TruncToInt(components[1] * 255), TruncToInt(components[2] * 255),
                TruncToInt(components[3] * 255));
    return true;
}

bool FontData::CmdLayerSetCharInts(FontLayer& layer, const DataElement& chars, const DataElement& values,
                                   int CharData::*field)
{
    std::vector<std::u16string> characters;
    std::vector<int> numbers;
    if (!DataToStringVector(chars, characters) || !DataToIntVector(values, numbers))
        return Error(kInvalidType);
    // Compared before anything is stored, so a mismatch changes no character.
    if (characters.size() != numbers.size())
        return Error(u"List Size Mismatch");
    bool ok = true;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i].size() != 1) {
            ok = false;
            continue;
        }
        layer.mCharData.Get(characters[i][0]).*field = numbers[i];
    }
    return ok ? true : Error(kInvalidType);
}

bool FontData::CmdLayerSetImageMap(FontLayer& layer, const DataElement& chars, const DataElement& rects)
{
    std::vector<std::u16string> characters;
    ListDataElement rectList;
    if (!DataToStringVector(chars, characters) || !DataToList(rects, rectList))
        return Error(kInvalidType);
    const auto& entries = rectList.mElementVector;
    if (characters.size() != entries.size())
        return Error(u"List Size Mismatch");
    // LAYERSETIMAGE has to come before the image map, unless the layer was copied from one with a
    // picture, because the rectangles are checked against its size.
    if (layer.mImage == nullptr)
        return Error(u"Layer image not set");

    const int64_t imageWidth = layer.mImage->mWidth;
    const int64_t imageHeight = layer.mImage->mHeight;
    bool ok = true;
    std::vector<int> r;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i].size() != 1 || !IntsOf(*entries[i], r) || r.size() != 4) {
            ok = false;
            continue;
        }
        // Unlike a malformed entry, a rectangle outside the picture ends the command at once;
        // those stored before it stay, and the height is not worked out again. The sums are 64-bit
        // so that they cannot wrap past the test. In a picture 64 wide, x 60 with width 4 fits and
        // width 5 does not.
        if (r[0] < 0 || r[1] < 0 || int64_t(r[0]) + r[2] > imageWidth || int64_t(r[1]) + r[3] > imageHeight)
            return Error(u"Image rectangle out of bounds");
        layer.mCharData.Get(characters[i][0]).mImageRect = Rect(r[0], r[1], r[2], r[3]);
    }

    // The layer is as tall as its tallest character stands.
    int64_t height = INT64_MIN;
    // All characters of the layer count, not just those of this command: a height of 20 with an
    // offset of 3 stands 23 tall. LAYERSETCHAROFFSETS does not redo this, so offsets count only if
    // they were set before an image map command.
    for (int b = 0; b < 256; ++b) {
        const auto* block = layer.mCharData.GetBlock(b);
        if (block == nullptr)
            continue;
        for (const CharData& data : *block)
            height = std::max<int64_t>(height, int64_t(data.mImageRect.mHeight) + data.mOffsetY);
    }
    // The starting value survives only when the layer has no character block at all; its height is
    // then left alone.
    if (height != INT64_MIN)
        layer.mHeight = static_cast<int>(std::clamp<int64_t>(height, INT_MIN, INT_MAX));
    return ok ? true : Error(kInvalidType);
}

bool FontData::CmdLayerSetCharOffsets(FontLayer& layer, const DataElement& chars, const DataElement& offsets)
{
    std::vector<std::u16string> characters;
    ListDataElement offsetList;
    if (!DataToStringVector(chars, characters) || !DataToList(offsets, offsetList))
        return Error(kInvalidType);
    const auto& entries = offsetList.mElementVector;
    if (characters.size() != entries.size())
        return Error(u"List Size Mismatch");
    bool ok = true;
    std::vector<int> offset;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (characters[i].size() != 1 || !IntsOf(*entries[i], offset) || offset.size() != 2) {
            ok = false;
            continue;
        }
        CharData& data = layer.mCharData.Get(characters[i][0]);
        data.mOffsetX = offset[0];
        data.mOffsetY = offset[1];
    }
    return ok ? true : Error(kInvalidType);
}

bool FontData::CmdLayerSetKerningPairs(FontLayer& layer, const DataElement& pairs, const DataElement& offsets)
{
    std::vector<std::u16string> pairTexts;
    std::vector<int> values;
    if (!DataToStringVector(pairs, pairTexts) || !DataToIntVector(offsets, values))
        return Error(kInvalidType);
    if (pairTexts.size() != values.size())
        return Error(u"List Size Mismatch");
    bool ok = true;
    for (std::size_t i = 0; i < pairTexts.size(); ++i) {
        // The text holds the character that carries the adjustment, then the one that follows it.
        if (pairTexts[i].size() != 2) {
            ok = false;
            continue;
        }
        // A pair for a character the layer has no data for is a bad entry
        // like any other: skipped, while the pairs after it still apply.
        CharData* first = layer.mCharData.Find(pairTexts[i][0]);
        // Null means that the whole block of 256 codes is absent. Once any code below 256 has been
        // written, all of them pass this test.
        if (first == nullptr) {
            ok = false;
            continue;
        }
        // Stored as a signed byte: 200 becomes -56.
        first->SetKerning(pairTexts[i][1], static_cast<int8_t>(static_cast<uint8_t>(values[i] & 0xFF)));
    }
    return ok ? true : Error(kInvalidType);
}

} // namespace Korvo
