// The image fonts made by tools/fontgen (data/fonts) read through the
// descriptor parser, and what they describe fits their pictures.
#include "core/StringUtil.h"
#include "graphics/fonts/DescParser.h"
#include "tests/support/ImageTestUtil.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace shippedfontstest {

namespace fs = std::filesystem;
using Korvo::DataElement;
using Korvo::ListDataElement;
using Korvo::SingleDataElementW;

namespace {

// Holds the whole file, header included, so pixel data starts at byte 18, four bytes a pixel with
// alpha last. In a picture 16 wide, the alpha of (3, 2) is at 18 + (2 * 16 + 3) * 4 + 3 = 161.
// Alpha checks no bounds: x and y must lie inside the picture. The unsigned cast keeps an opaque
// byte at 255 where a signed char would give -1.
struct Tga {
    int width = 0, height = 0;
    std::string bytes;
    int Alpha(int x, int y) const { return static_cast<unsigned char>(bytes[18 + (y * width + x) * 4 + 3]); }
};

// What the commands said of one layer. A rects value is x, y, width, height and an offsets value
// is x, y; their lengths are checked before they are stored. Kerning keys are two characters long,
// which the test relies on when it indexes them.
struct Layer {
    std::string image;
    int pointSize = 0, ascent = 0, baseOrder = 0;
    std::vector<std::u16string> requiredTags;
    std::map<char16_t, std::vector<int>> rects, offsets;
    std::map<char16_t, int> widths;
    std::map<std::u16string, int> kerning;
};

// Gives the commands fontgen writes the checks a loader makes of them.
class FontChecker : public Korvo::DescParserW {
public:
    explicit FontChecker(std::string file) : mFile(std::move(file)) {}

    // The handlers return this result as their own, so one call both records the message and ends
    // the command.
    bool Error(const std::u16string& text) override
    {
        return ReportFatalError(Korvo::FontDescriptorErrorPrefix(mFile), text);
    }

    // Element 0 is the command word and counts in every size test: a command with one argument has
    // size 2. The commands that need no existing layer come first; the rest share one lookup of
    // element 1. An unknown word therefore gives "Unknown Command" only when a known layer follows
    // it, and "Undefined Layer" otherwise.
    bool HandleCommand(const ListDataElement& command) override
    {
        const auto& p = command.mElementVector;
        const std::string word = Korvo::WStringToString(Word(*p[0]));
        if (word == "Define") {
            return p.size() == 3 && !p[1]->mIsList ? DefineValue(Word(*p[1]), *p[2]) : Error(u"Invalid Define");
        }
        if (word == "SetDefaultPointSize")
            return Int(p, 1, mDefaultPointSize);
        if (word == "CreateLayer") {
            if (p.size() != 2 || mLayers.count(Word(*p[1])))
                return Error(u"Layer Already Exists");
            mLayers[Word(*p[1])] = Layer();
            return true;
        }
        // The new layer is a full copy at this moment, picture path included; later commands on
        // either layer don't reach the other. Adding a map entry moves no other entry, so the
        // source pointer stays valid through the assignment.
        if (word == "CreateLayerFrom") {
            Layer* from = p.size() == 3 ? Find(*p[2]) : nullptr;
            if (!from || mLayers.count(Word(*p[1])))
                return Error(u"Invalid Paramater Type");
            mLayers[Word(*p[1])] = *from;
            return true;
        }
        Layer* layer = p.size() >= 2 ? Find(*p[1]) : nullptr;
        if (!layer)
            return Error(u"Undefined Layer");
        if (word == "LayerSetPointSize")
            return Int(p, 2, layer->pointSize);
        if (word == "LayerSetAscent")
            return Int(p, 2, layer->ascent);
        if (word == "LayerSetBaseOrder")
            return Int(p, 2, layer->baseOrder);
        // Checked for form only; the number is dropped.
        if (word == "LayerSetLineSpacingOffset") {
            int unused = 0;
            return Int(p, 2, unused);
        }
        if (word == "LayerSetImage") {
            std::u16string name;
            if (p.size() != 3 || !DataToString(*p[2], name))
                return Error(u"Invalid Paramater Type");
            // The path is taken relative to the descriptor's folder. The resolved string is also
            // the key in mImages, so layers with the same picture share one entry.
            layer->image = Korvo::ResolvePath(Korvo::WStringToString(name), Korvo::GetFileDir(mFile));
            return LoadImage(layer->image) ? true : Error(u"Failed to Load Image");
        }
        if (word == "LayerRequireTags")
            return p.size() == 3 && DataToStringVector(*p[2], layer->requiredTags) ? true : Error(u"Invalid Paramater Type");
        if (word == "LayerSetColorMult") {
            std::vector<double> colour;
            return p.size() == 3 && DataToDoubleVector(*p[2], colour) && colour.size() == 4 ? true : Error(u"Invalid Paramater Type");
        }
        if (word == "LayerSetOffset") {
            std::vector<int> offset;
            return p.size() == 3 && DataToIntVector(*p[2], offset) && offset.size() == 2 ? true : Error(u"Invalid Paramater Type");
        }
        // Two parallel lists, keys and numbers, matched by position. Width keys have one character
        // and kerning keys two. A repeated key keeps its last value.
        if (word == "LayerSetCharWidths" || word == "LayerSetKerningPairs") {
            std::vector<std::u16string> keys;
            std::vector<int> values;
            if (p.size() != 4 || !DataToStringVector(*p[2], keys) || !DataToIntVector(*p[3], values))
                return Error(u"Invalid Paramater Type");
            if (keys.size() != values.size())
                return Error(u"List Size Mismatch");
            const size_t keyLength = word == "LayerSetCharWidths" ? 1 : 2;
            for (size_t i = 0; i < keys.size(); ++i) {
                if (keys[i].size() != keyLength)
                    return Error(u"Invalid Paramater Type");
                if (keyLength == 1)
                    layer->widths[keys[i][0]] = values[i];
                else
                    layer->kerning[keys[i]] = values[i];
            }
            return true;
        }
        // As above, but each value is itself a list: four numbers for a rectangle, two for an
        // offset.
        if (word == "LayerSetImageMap" || word == "LayerSetCharOffsets") {
            std::vector<std::u16string> keys;
            ListDataElement values;
            if (p.size() != 4 || !DataToStringVector(*p[2], keys) || !DataToList(*p[3], values))
                return Error(u"Invalid Paramater Type");
            if (keys.size() != values.mElementVector.size())
                return Error(u"List Size Mismatch");
            const size_t valueLength = word == "LayerSetImageMap" ? 4 : 2;
            for (size_t i = 0; i < keys.size(); ++i) {
                std::vector<int> v;
                if (keys[i].size() != 1 || !DataToIntVector(*values.mElementVector[i], v) || v.size() != valueLength)
                    return Error(u"Invalid Paramater Type");
                if (valueLength == 4) {
                    // LayerSetImage has to come first. Without a picture this lookup yields a 0 x
                    // 0 one, and a rectangle of positive size fails the test below.
                    const Tga& image = mImages[layer->image];
                    // The right and bottom edges are exclusive: in a picture 16 wide, x 12 with
                    // width 4 ends at 16 and passes, while x 13 ends at 17 and fails.
                    if (v[0] < 0 || v[1] < 0 || v[0] + v[2] > image.width || v[1] + v[3] > image.height)
                        return Error(u"Image rectangle out of bounds");
                    layer->rects[keys[i][0]] = v;
                } else {
                    layer->offsets[keys[i][0]] = v;
                }
            }
            return true;
        }
        return Error(u"Unknown Command");
    }

    std::string mFile;
    int mDefaultPointSize = 0;
    std::map<std::u16string, Layer> mLayers;
    std::map<std::string, Tga> mImages;

private:
    // The cast is unchecked, so the element must not be a list.
    static const std::u16string& Word(const DataElement& e) { return static_cast<const SingleDataElementW&>(e).mString; }

    Layer* Find(const DataElement& e)
    {
        if (e.mIsList)
            return nullptr;
        auto it = mLayers.find(Word(e));
        return it == mLayers.end() ? nullptr : &it->second;
    }

    // The index also fixes the command's exact length: 1 means two elements, 2 means three.
    bool Int(const std::vector<std::unique_ptr<DataElement>>& p, size_t index, int& out)
    {
        if (p.size() != index + 1 || p[index]->mIsList || !Korvo::WStringToInt(Word(*p[index]), out))
            return Error(u"Invalid Paramater Type");
        return true;
    }

    // Accepts just the one TGA layout that Alpha can index: no id field, no colour map,
    // uncompressed, 32 bits, rows from the top.
    bool LoadImage(const std::string& path)
    {
        Tga image;
        image.bytes = testsupport::ReadFile(path);
        const auto* b = reinterpret_cast<const unsigned char*>(image.bytes.data());
        if (image.bytes.size() < 18 || b[0] != 0 || b[1] != 0 || b[2] != 2 || b[16] != 32 || b[17] != 0x28)
            return false;
        // Sizes are stored low byte first: bytes 16 and 1 give 16 + 256 = 272.
        image.width = b[12] | b[13] << 8;
        image.height = b[14] | b[15] << 8;
        // The size must match exactly, so trailing bytes are refused too. A 16 x 8 picture takes
        // 18 + 512 = 530 bytes. The cast widens the product before it can overflow an int.
        if (image.bytes.size() != 18 + static_cast<size_t>(image.width) * image.height * 4)
            return false;
        mImages[path] = std::move(image);
        return true;
    }
};

// Descriptors are the files without an extension, which leaves out the pictures beside them. The
// order is whatever the file system gives.
std::vector<std::string> ShippedDescriptors()
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(fs::path(KORVO_DATA_DIR) / "fonts"))
        if (entry.is_regular_file() && !entry.path().has_extension())
            files.push_back(entry.path().string());
    return files;
}

TEST(ShippedFonts, DescriptorsParseAndFitTheirPictures)
{
    imagetest::ScopedApp noApp(nullptr);
    // The last check expects no error text, so one left by an earlier test must go first.
    Korvo::ClearLastFatalError();
    const std::vector<std::string> files = ShippedDescriptors();
    // Keeps the loop from passing on an empty folder.
    ASSERT_GE(files.size(), 4u);
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        FontChecker font(file);
        ASSERT_TRUE(font.LoadDescriptor(file)) << Korvo::GetLastFatalError();
        EXPECT_GT(font.mDefaultPointSize, 0);
        ASSERT_EQ(font.mLayers.size(), 2u);
        // Indexing adds an empty layer if the name is missing; the checks on point size and tags
        // then fail.
        const Layer& main = font.mLayers[u"Main"];
        const Layer& shadow = font.mLayers[u"Shadow"];
        EXPECT_TRUE(main.requiredTags.empty());
        EXPECT_EQ(shadow.requiredTags, std::vector<std::u16string>{u"SHADOW"});
        // The lower order is drawn first, which puts the shadow under the face.
        EXPECT_LT(shadow.baseOrder, main.baseOrder);
        EXPECT_EQ(main.pointSize, font.mDefaultPointSize);
        // Integer arithmetic: a point size of 10 asks for an ascent of at least 7.
        EXPECT_GE(main.ascent, font.mDefaultPointSize * 3 / 4);

        // Every printable ASCII character, the quotes and the backslash
        // included, came through the quoting once.
        for (char16_t c = u' '; c <= u'~'; ++c) {
            ASSERT_TRUE(main.rects.count(c) && main.widths.count(c) && main.offsets.count(c))
                << static_cast<char>(c);
            EXPECT_GT(main.widths.at(c), 0) << static_cast<char>(c);
        }
        // Compares counts, which also takes in the characters beyond ASCII.
        EXPECT_EQ(main.rects.size(), main.widths.size());
        EXPECT_EQ(main.rects.size(), main.offsets.size());
        EXPECT_TRUE(main.rects.count(u'\u00E9'));

        // The picture holds ink where the map says a character is.
        const Tga& image = font.mImages[main.image];
        for (char16_t c : {u'A', u'g', u'\'', u'"', u'\\', u'\u00E9'}) {
            const std::vector<int>& r = main.rects.at(c);
            int ink = 0;
            for (int y = r[1]; y < r[1] + r[3]; ++y)
                for (int x = r[0]; x < r[0] + r[2]; ++x)
                    ink += image.Alpha(x, y);
            // One pixel adds at most 255, so at least two must hold ink.
            EXPECT_GT(ink, 255) << static_cast<char>(c);
        }
        // A descender reaches below the baseline: its offset puts its top above it.
        EXPECT_GT(main.rects.at(u'g')[3] + main.offsets.at(u'g')[1], main.ascent);

        EXPECT_FALSE(main.kerning.empty());
        for (const auto& [pair, value] : main.kerning) {
            EXPECT_NE(value, 0);
            EXPECT_TRUE(main.widths.count(pair[0]) && main.widths.count(pair[1]));
        }
    }
    // Also catches an error that was reported while loading still succeeded.
    EXPECT_EQ(Korvo::GetLastFatalError(), "");
}

} // namespace

} // namespace shippedfontstest
