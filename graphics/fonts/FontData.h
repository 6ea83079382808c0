// The description of an image font: its layers, each with a picture, the
// rectangle of every character in it, widths, offsets, kerning and drawing
// order, colour and blend settings, and the point sizes and tags under which
// the layer takes part. FontData reads it from a descriptor file (the command
// language of DescParserW) or from one image and a text file of character
// widths, and is shared by an ImageFont and all its copies.
#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"
#include "graphics/fonts/DescParser.h"

#include <array>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Korvo {

class AppServices;
class FontData;
class Image;
class MemoryImage;

// A table indexed by a 16-bit code: the high byte picks a block of 256
// entries, the low byte the entry. Blocks are made, zero-filled, the first
// time one of their codes is written; an absent block reads as nothing.
template <typename T>
class CodeTable {
public:
    using Block = std::array<T, 256>;

    CodeTable() = default;
    CodeTable(const CodeTable& other) { *this = other; }
    CodeTable& operator=(const CodeTable& other)
    {
        if (this != &other) {
            for (int i = 0; i < 256; ++i)
                mBlocks[i] = other.mBlocks[i] ? std::make_unique<Block>(*other.mBlocks[i]) : nullptr;
        }
        return *this;
    }
    CodeTable(CodeTable&&) = default;
    CodeTable& operator=(CodeTable&&) = default;

    bool HasBlock(char16_t code) const { return mBlocks[code >> 8] != nullptr; }
    Block* GetBlock(int index) const { return mBlocks[index].get(); }
    // The entry, or null when its block is absent.
    T* Find(char16_t code) const
    {
        Block* block = mBlocks[code >> 8].get();
        return block ? &(*block)[code & 0xFF] : nullptr;
    }
    // The entry, making its block when needed.
    T& Get(char16_t code)
    {
        auto& block = mBlocks[code >> 8];
        if (!block)
            block = std::make_unique<Block>();
        return (*block)[code & 0xFF];
    }

private:
    std::array<std::unique_ptr<Block>, 256> mBlocks;
};

class CharData {
public:
    CharData() = default;
    CharData(const CharData& other);
    CharData& operator=(const CharData& other);

    // The adjustment stored for the pair (this character, next); 0 when none.
    int GetKerning(char16_t next) const;
    void SetKerning(char16_t next, int8_t offset);

    Rect mImageRect;
    int mOffsetX = 0;
    int mOffsetY = 0;
    int mWidth = 0;
    int mOrder = 0;

private:
    // Made on the first pair: most characters kern with nothing.
    std::unique_ptr<CodeTable<int8_t>> mKerning;
};

class FontLayer {
public:
    explicit FontLayer(FontData* owner) : mFontData(owner) {}
    // Every setting, tag and character, kerning included; the image is
    // shared.
    FontLayer(const FontLayer& other) = default;
    FontLayer& operator=(const FontLayer& other) = default;

    FontData* mFontData;
    std::vector<std::u16string> mRequiredTags; // upper case
    std::vector<std::u16string> mExcludedTags; // upper case
    CodeTable<CharData> mCharData;
    Color mColorMult{255, 255, 255, 255};
    Color mColorAdd{0, 0, 0, 0};
    Image* mImage = nullptr; // not owned
    // 0 normal, 1 additive, -1 the drawing context's own mode.
    int mDrawMode = -1;
    int mOffsetX = 0;
    int mOffsetY = 0;
    // Added between each character and the next.
    int mSpacing = 0;
    // -1: no limit.
    int mMinPointSize = -1;
    int mMaxPointSize = -1;
    // The size the pictures are drawn for; 0: used unscaled at any size.
    int mPointSize = 0;
    int mAscent = 0;
    int mAscentPadding = 0;
    int mHeight = 0;
    int mLineSpacingOffset = 0;
    int mBaseOrder = 0;
};

class FontData : public DescParserW {
public:
    FontData();
    ~FontData() override;
    FontData(const FontData&) = delete;
    FontData& operator=(const FontData&) = delete;

    // Shows the text, with the file name and the command that failed, in the
    // application's fatal-error box; false.
    bool Error(const std::u16string& text) override;
    bool HandleCommand(const ListDataElement& params) override;

    // Reads a descriptor file. False without doing anything when the data is
    // already loaded; otherwise the result of reading it, which is also left
    // in mInitialized.
    bool Load(AppServices* app, const std::string& fileName);
    // One layer over the image (not owned), whose characters stand side by
    // side in the order of the widths file: first the width of the space and
    // the ascent, then pairs of one non-blank byte and its width. A character
    // is drawn from the part of its cell inside the image; it advances by its
    // width as written. The file is read from disk, not from the pack. False
    // when the data is already loaded, the image is null or the file does not
    // open.
    bool LoadLegacy(Image* image, const std::string& widthsFileName);

    bool mInitialized = false;
    int mRefCount = 0;
    AppServices* mApp = nullptr;
    int mDefaultPointSize = 0;
    // Sends a character code below 256 to the code whose data is used.
    std::array<uint8_t, 256> mCharMap;
    // By resolved file name.
    std::map<std::string, std::unique_ptr<MemoryImage>> mImageMap;
    // In creation order; a std::list so that layers never move.
    std::list<FontLayer> mFontLayerList;
    // Upper-case name to layer.
    std::map<std::u16string, FontLayer*> mFontLayerMap;
    std::string mSourceFile;
    std::string mFontErrorHeader;

private:
    // The layer a parameter names; reports and gives null otherwise.
    FontLayer* LayerParam(const DataElement& value);
    // A plain number, as written; reports and gives false otherwise.
    bool IntParam(const DataElement& value, int& out);
    // The upper-cased name of a new value; reports and gives false when the
    // parameter is a list.
    bool NameParam(const DataElement& value, std::u16string& out);
    FontLayer* AddLayer(const std::u16string& name, const FontLayer* from);
    MemoryImage* GetCachedImage(const std::string& fileName);

    bool CmdDefine(const std::vector<std::unique_ptr<DataElement>>& p);
    bool CmdCreateHorzSpanRectList(const std::vector<std::unique_ptr<DataElement>>& p);
    bool CmdSetCharMap(const std::vector<std::unique_ptr<DataElement>>& p);
    bool CmdLayerSetImage(FontLayer& layer, const DataElement& file);
    bool CmdLayerSetColor(const DataElement& value, Color& out);
    bool CmdLayerSetImageMap(FontLayer& layer, const DataElement& chars, const DataElement& rects);
    bool CmdLayerSetCharOffsets(FontLayer& layer, const DataElement& chars, const DataElement& offsets);
    bool CmdLayerSetKerningPairs(FontLayer& layer, const DataElement& pairs, const DataElement& offsets);
    // Chars with one int each: widths and orders.
    bool CmdLayerSetCharInts(FontLayer& layer, const DataElement& chars, const DataElement& values,
                             int CharData::*field);
};

} // namespace Korvo
