// Reading resource manifests: one table of small manifests, each giving the
// records it registers or the first error, with the line and file it names.
#include "framework/resources/ResourceManager.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Korvo::AnimInfo;
using Korvo::ResourceManager;
using ImageRes = ResourceManager::ImageRes;
using SoundRes = ResourceManager::SoundRes;
using FontRes = ResourceManager::FontRes;

// The file is written with a forward slash and named here with a backslash, so every Parse also
// checks that the manager accepts that separator. Error texts quote the name as it was passed.
const char* const kManifest = "properties\\resources.xml";

std::string Suffix(int line)
{
    return " on Line " + std::to_string(line) + " in File '" + kManifest + "'";
}

// A manifest with one group "G" around the body; the body starts on line 3.
std::string Wrap(const std::string& body)
{
    return "<ResourceManifest>\n<Resources id=\"G\">\n" + body + "\n</Resources>\n</ResourceManifest>\n";
}

// Writes a byte order mark and then each 16-bit unit as two bytes. Shifts pick the bytes, so the
// result does not depend on the machine's own order: U+00E9 becomes E9 00 in little-endian and 00
// E9 in big-endian.
std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Gives null for an unknown id, so a check can also test that a record is absent. The cast is
// unchecked: Res has to be the record type of the map passed in, as the three callers below see
// to.
template <class Res>
Res* Find(ResourceManager::ResMap& map, const std::string& id)
{
    auto it = map.find(id);
    return it == map.end() ? nullptr : static_cast<Res*>(it->second.get());
}

// Reads the bytes as the manifest of a scratch folder.
struct ManifestReader {
    // A later call overwrites the file, but the manager keeps its records and its first error;
    // tests that parse twice rely on this.
    bool Parse(const std::string& bytes)
    {
        testsupport::WriteFile(mDir / "properties/resources.xml", bytes);
        return mManager.ParseResourcesFile(kManifest);
    }
    ImageRes* Image(const std::string& id) { return Find<ImageRes>(mManager.mImageMap, id); }
    SoundRes* Sound(const std::string& id) { return Find<SoundRes>(mManager.mSoundMap, id); }
    FontRes* Font(const std::string& id) { return Find<FontRes>(mManager.mFontMap, id); }

    // The order of these members matters: mChdir is initialised from mDir, and in the reverse
    // order of destruction it ends before the folder does.
    testsupport::TempDir mDir;
    testsupport::ScopedChdir mChdir{mDir.Path()};
    ResourceManager mManager{nullptr};
};

class ResourceManifestTest : public ::testing::Test, public ManifestReader {};

struct ManifestCase {
    const char* name;
    // A std::string rather than a C string, since the UTF-16 rows contain zero bytes.
    std::string bytes;
    std::string error; // empty: the manifest reads
    // May be null; the table test looks before it calls.
    std::function<void(ManifestReader&)> check;
};

// The first rows read without error, apart from the big-endian one; after them come the failing
// ones. The last two exceed what a 32-bit int can hold, 2147483647: three frames of 1000000000,
// and two delays of 2147483647. An ASSERT inside a check leaves that check alone, and the table
// goes on with the next row.
std::vector<ManifestCase> Cases()
{
    return {
        {"defaults give the path and the id prefix",
         Wrap("<SetDefaults path=\"data\\\" idprefix=\"IMG_\"/><Image path=\"images/bg.png\"/>"), "",
         [](ManifestReader& t) {
             ImageRes* bg = t.Image("IMG_bg");
             ASSERT_NE(bg, nullptr);
             EXPECT_EQ(bg->mPath, "data/images/bg.png");
             EXPECT_EQ(bg->mResGroup, "G");
             EXPECT_FALSE(bg->mFromProgram);
             EXPECT_EQ(bg->mXMLAttributes.size(), 1u); // the path alone: a self-closing mark is no attribute
         }},
        {"defaults hold across groups until the next SetDefaults; an empty path gives \"/\"",
         "<ResourceManifest><Resources id=\"A\"><SetDefaults path=\"gfx/\" idprefix=\"P_\\\"/></Resources>\n"
         "<Resources id=\"B\"><Image path=\"x.png\"/><SetDefaults path=\"\"/><Image path=\"y.png\" id=\"Y\"/>"
         "</Resources></ResourceManifest>",
         "",
         [](ManifestReader& t) {
             ASSERT_NE(t.Image("P_x"), nullptr);
             EXPECT_EQ(t.Image("P_x")->mPath, "gfx/x.png");
             EXPECT_EQ(t.Image("P_x")->mResGroup, "B");
             // The second SetDefaults names just a path, so the prefix P_ stays in force, and it
             // is put before a written id too: Y becomes P_Y.
             ASSERT_NE(t.Image("P_Y"), nullptr);
             EXPECT_EQ(t.Image("P_Y")->mPath, "/y.png");
         }},
        {"a path starting with '!' is kept as written; \"!program\" is made by the program",
         Wrap("<SetDefaults path=\"data\"/><Image path=\"!program\" id=\"Canvas\"/><Image path=\"!x.png\"/>"), "",
         [](ManifestReader& t) {
             ASSERT_NE(t.Image("Canvas"), nullptr);
             EXPECT_EQ(t.Image("Canvas")->mPath, "!program");
             EXPECT_TRUE(t.Image("Canvas")->mFromProgram);
             ASSERT_NE(t.Image("!x"), nullptr);
             EXPECT_EQ(t.Image("!x")->mPath, "!x.png");
             EXPECT_FALSE(t.Image("!x")->mFromProgram);
         }},
        {"every Image attribute",
         Wrap("<SetDefaults path=\"gfx\"/>\n"
              "<Image id=\"All\" path=\"tiles.png\" nopal=\"false\" a4r4g4b4 a8r8g8b8=\"\" ddsurface=\"0\" nobits=\"no\"\n"
              " minsubdivide=\"1\" alphaimage=\"!tiles_a.png\" alphacolor=\"ff8000\" variant=\"night\"\n"
              " alphagrid=\"cell.png\" rows=\" 2px\" cols=\"+3\" anim=\"PingPong\" framedelay=\"4\"\n"
              " begindelay=\"7\" enddelay=\"9\"/>\n"
              "<Image id=\"Plain\" path=\"p.png\" nobits3d=\"1\"/>\n"
              "<Image id=\"Flat\" path=\"f.png\" nobits2d=\"1\"/>"),
         "",
         [](ManifestReader& t) {
             ImageRes* all = t.Image("All");
             ASSERT_NE(all, nullptr);
             EXPECT_EQ(all->mPath, "gfx/tiles.png");
             // Switches count by being present, whatever their value: nopal="false" turns the
             // palette off, and ddsurface="0" and nobits="no" turn their settings on.
             EXPECT_FALSE(all->mPalletize);
             EXPECT_TRUE(all->mA4R4G4B4);
             EXPECT_TRUE(all->mA8R8G8B8);
             EXPECT_TRUE(all->mDDSurface);
             EXPECT_TRUE(all->mPurgeBits);
             EXPECT_TRUE(all->mMinimizeSubdivisions);
             EXPECT_EQ(all->mAlphaImage, "gfx/!tiles_a.png"); // alpha paths always take the default path
             EXPECT_EQ(all->mAlphaColor, 0xFF8000u);
             EXPECT_EQ(all->mVariant, "night");
             EXPECT_EQ(all->mAlphaGridImage, "gfx/cell.png");
             // Numbers are read from the front: a leading blank or plus sign is accepted and
             // trailing letters are ignored, so " 2px" gives 2 and "+3" gives 3.
             EXPECT_EQ(all->mRows, 2);
             EXPECT_EQ(all->mCols, 3);
             const AnimInfo& anim = all->mAnimInfo;
             EXPECT_EQ(anim.mAnimType, Korvo::AnimPingPong);
             EXPECT_EQ(anim.mFrameDelay, 4);
             // Ping-pong runs up the three columns and back without repeating either end: 0, 1, 2,
             // 1, which is 2 * 3 - 2 = 4 frames.
             EXPECT_EQ(anim.mFrameMap, (std::vector<int>{0, 1, 2, 1}));
             EXPECT_EQ(anim.mNumCels, 4);
             // Every frame lasts the frame delay of 4 except the first, which takes begindelay,
             // and the last, which takes enddelay. The total is 7 + 4 + 4 + 9 = 24.
             EXPECT_EQ(anim.mPerFrameDelay, (std::vector<int>{7, 4, 4, 9}));
             EXPECT_EQ(anim.mTotalAnimTime, 24);
             EXPECT_EQ(all->mXMLAttributes.at(u"alphacolor"), u"ff8000");

             ImageRes* plain = t.Image("Plain");
             ASSERT_NE(plain, nullptr);
             EXPECT_TRUE(plain->mPalletize);
             EXPECT_FALSE(plain->mPurgeBits); // no 3D display
             EXPECT_EQ(plain->mAlphaColor, 0xFFFFFFu);
             EXPECT_EQ(plain->mAnimInfo.mAnimType, Korvo::AnimNone);
             ASSERT_NE(t.Image("Flat"), nullptr);
             // nobits2d takes effect for the same reason that nobits3d did not: the manager has no
             // application and so no 3D display.
             EXPECT_TRUE(t.Image("Flat")->mPurgeBits);
         }},
        {"comma lists: empty pieces read as 0, a frame map sets the frame count",
         Wrap("<Image id=\"D\" path=\"d.png\" cols=\"4\" anim=\"loop\" framedelay=\"2\" perframedelay=\"3,,5,\"/>\n"
              "<Image id=\"M\" path=\"m.png\" anim=\"ONCE\" framemap=\"0, 2,-1\"/>\n"
              "<Image id=\"N\" path=\"n.png\" anim=\"none\" framedelay=\"5\" framemap=\"1\"/>"),
         "",
         [](ManifestReader& t) {
             ASSERT_NE(t.Image("D"), nullptr);
             EXPECT_EQ(t.Image("D")->mAnimInfo.mAnimType, Korvo::AnimLoop);
             // The list has four pieces, 3, 0, 5 and 0. A zero falls back to the frame delay 2,
             // which gives 3, 2, 5, 2 and a total of 12.
             EXPECT_EQ(t.Image("D")->mAnimInfo.mPerFrameDelay, (std::vector<int>{3, 2, 5, 2}));
             EXPECT_EQ(t.Image("D")->mAnimInfo.mTotalAnimTime, 12);
             ASSERT_NE(t.Image("M"), nullptr);
             // Map entries are not checked against the number of columns here; -1 is kept as it
             // stands.
             EXPECT_EQ(t.Image("M")->mAnimInfo.mFrameMap, (std::vector<int>{0, 2, -1}));
             EXPECT_EQ(t.Image("M")->mAnimInfo.mNumCels, 3);
             ASSERT_NE(t.Image("N"), nullptr); // timing is read only with an animation
             EXPECT_EQ(t.Image("N")->mAnimInfo.mFrameDelay, 1);
             EXPECT_TRUE(t.Image("N")->mAnimInfo.mFrameMap.empty());
         }},
        {"sounds, and a sound beside an image of the same id",
         Wrap("<SetDefaults path=\"snd\"/><Sound path=\"boom.ogg\" volume=\"0\" pan=\"-300\"/>\n"
              "<Sound id=\"Q\" path=\"q.wav\" volume=\"x\" pan=\"y\"/><Image path=\"boom.png\"/>"),
         "",
         [](ManifestReader& t) {
             ASSERT_NE(t.Sound("boom"), nullptr);
             EXPECT_EQ(t.Sound("boom")->mPath, "snd/boom.ogg");
             EXPECT_EQ(t.Sound("boom")->mVolume, 0.0);
             EXPECT_EQ(t.Sound("boom")->mPanning, -300);
             EXPECT_EQ(t.Sound("boom")->mSoundId, -1);
             ASSERT_NE(t.Sound("Q"), nullptr);
             // An unreadable volume gives -1 rather than 0, so it cannot be taken for the real
             // setting volume="0" of boom. An unreadable pan gives 0.
             EXPECT_EQ(t.Sound("Q")->mVolume, -1.0);
             EXPECT_EQ(t.Sound("Q")->mPanning, 0);
             ASSERT_NE(t.Image("boom"), nullptr);
         }},
        {"system, image, descriptor and reference fonts",
         Wrap("<Font id=\"Sys\" path=\"!sys:Arial\" size=\"14\" bold=\"0\" italic shadow underline />\n"
              "<Font id=\"Img\" path=\"fonts/widths.txt\" image=\"fonts/big.png\" tags=\"a, b\"/>\n"
              "<Font path=\"fonts/Desc\" size=\"3\" bold />\n"
              "<Font id=\"Copy\" path=\"!ref:Sys\"/>"),
         "",
         [](ManifestReader& t) {
             FontRes* sys = t.Font("Sys");
             ASSERT_NE(sys, nullptr);
             EXPECT_TRUE(sys->mSysFont);
             // The !sys: prefix is cut off and the face name is left; a reference keeps its !ref:
             // prefix, as the record Copy shows.
             EXPECT_EQ(sys->mPath, "Arial");
             EXPECT_EQ(sys->mSize, 14);
             EXPECT_TRUE(sys->mBold && sys->mItalic && sys->mShadow && sys->mUnderline);
             FontRes* img = t.Font("Img");
             ASSERT_NE(img, nullptr);
             EXPECT_FALSE(img->mSysFont);
             EXPECT_EQ(img->mImagePath, "fonts/big.png");
             EXPECT_EQ(img->mTags, "a, b");
             FontRes* desc = t.Font("Desc");
             ASSERT_NE(desc, nullptr);
             EXPECT_EQ(desc->mSize, 0); // size and flags only for system fonts
             EXPECT_FALSE(desc->mBold);
             ASSERT_NE(t.Font("Copy"), nullptr);
             EXPECT_EQ(t.Font("Copy")->mPath, "!ref:Sys");
         }},
        {"comments and instructions stand between elements; groups meet without regard to case",
         "<?xml version=\"1.0\"?>\n<!-- top -->\n<ResourceManifest>\n<!-- a -->\n<Resources id=\"Game\">\n"
         "<!-- b --><?note x?><Image path=\"A.png\"/>\n</Resources>\n<Resources id=\"game\">\n"
         "<Image path=\"a.png\"/></Resources>\n</ResourceManifest>\n<!-- tail -->\n",
         "",
         [](ManifestReader& t) {
             ASSERT_NE(t.Image("A"), nullptr); // ids are case-sensitive: two records
             ASSERT_NE(t.Image("a"), nullptr);
             EXPECT_EQ(t.Image("A")->mResGroup, "Game");
             EXPECT_EQ(t.Image("a")->mResGroup, "game");
             // One key serves both spellings, while each record keeps the spelling of its own
             // element. The difference matters on unloading, where DeleteResources compares the
             // exact name.
             ASSERT_EQ(t.mManager.mResGroupMap.size(), 1u);
             EXPECT_EQ(t.mManager.mResGroupMap.at("GAME").size(), 2u);
         }},
        {"a manifest ending inside an open group keeps what it read",
         "<ResourceManifest><Resources id=\"G\"><Image path=\"a.png\"/>", "",
         [](ManifestReader& t) { EXPECT_NE(t.Image("a"), nullptr); }},
        {"UTF-8 with a signature", "\xEF\xBB\xBF" + Wrap("<Image id=\"\xC3\xA9t\xC3\xA9\" path=\"\xC3\xA9.png\"/>"),
         "",
         [](ManifestReader& t) {
             // Text is stored with one byte per character here: the two UTF-8 bytes C3 A9 become
             // the single byte E9. In the literal the t is no hex digit, so it ends the escape.
             ASSERT_NE(t.Image("\xE9t\xE9"), nullptr);
             EXPECT_EQ(t.Image("\xE9t\xE9")->mPath, "\xE9.png");
         }},
        {"one byte per character", Wrap("<Image id=\"\xE9t\xE9\" path=\"\xE9.png\"/>"), "",
         [](ManifestReader& t) { ASSERT_NE(t.Image("\xE9t\xE9"), nullptr); }},
        {"UTF-16, little-endian", Utf16(u"<ResourceManifest><Resources id=\"G\"><Image path=\"\u00e9.png\"/>"
                                        u"</Resources></ResourceManifest>",
                                        false),
         "", [](ManifestReader& t) { ASSERT_NE(t.Image("\xE9"), nullptr); }},
        {"UTF-16, big-endian", Utf16(u"<ResourceManifest>\n<Resources id=\"G\">\n<Image/>\n", true),
         "No path specified." + Suffix(3), nullptr},

        // Errors: the first one, with the line it stands on.
        {"an empty file", "", "Expecting ResourceManifest tag" + Suffix(1), nullptr},
        {"another root", "<!-- c -->\n<Resources id=\"G\"/>", "Expecting ResourceManifest tag" + Suffix(2), nullptr},
        {"malformed XML", "<ResourceManifest>\n<Resources id=\"G\">\n</Wrong>",
         "End 'Wrong' Doesn't Match Start 'Resources'" + Suffix(3), nullptr},
        {"an unknown section in the manifest", "<ResourceManifest>\n<Images/>\n</ResourceManifest>",
         "Invalid Section 'Images'" + Suffix(2), nullptr},
        {"an unknown section in a group", Wrap("<Picture path=\"a.png\"/>"), "Invalid Section 'Picture'" + Suffix(3),
         nullptr},
        {"text in the manifest", "<ResourceManifest>\nhello\n<Resources/>", "Element Not Expected 'hello'" + Suffix(3),
         nullptr},
        {"text in a group", Wrap("<Image path=\"a.png\"/>stray"), "Element Not Expected 'stray'" + Suffix(4),
         [](ManifestReader& t) { EXPECT_NE(t.Image("a"), nullptr); }},
        {"a group without id", "<ResourceManifest>\n<Resources>\n<Image path=\"a.png\"/>",
         "No id specified." + Suffix(2), [](ManifestReader& t) { EXPECT_EQ(t.Image("a"), nullptr); }},
        {"a group with an empty id", "<ResourceManifest>\n<Resources id=\"\">", "No id specified." + Suffix(2),
         nullptr},
        {"a comment inside an Image", Wrap("<Image path=\"a.png\"><!-- no --></Image>"),
         "Unexpected element found." + Suffix(3), nullptr},
        {"an element inside a SetDefaults", Wrap("<SetDefaults><Image path=\"a.png\"/></SetDefaults>"),
         "Unexpected element found." + Suffix(3), nullptr},
        {"no path", Wrap("<Image id=\"a\"/>"), "No path specified." + Suffix(3), nullptr},
        {"an empty path", Wrap("<Sound path=\"\"/>"), "No path specified." + Suffix(3), nullptr},
        {"an id defined twice",
         "<ResourceManifest>\n<Resources id=\"A\">\n<Image path=\"a.png\"/>\n</Resources>\n<Resources id=\"B\">\n"
         "<Image path=\"b/a.jpg\"/>\n<Image path=\"c.png\"/>",
         "Resource already defined." + Suffix(6),
         [](ManifestReader& t) {
             // The second file is b/a.jpg; folder and extension are dropped, so it asks for the id
             // a again, and being in another group does not help.
             ASSERT_NE(t.Image("a"), nullptr);
             EXPECT_EQ(t.Image("a")->mPath, "a.png"); // the first definition stays
             EXPECT_EQ(t.Image("c"), nullptr);        // reading stopped
         }},
        {"an unknown animation", Wrap("<Image path=\"a.png\" anim=\"bounce\"/>"),
         "Invalid animation type." + Suffix(3), [](ManifestReader& t) { EXPECT_NE(t.Image("a"), nullptr); }},
        {"a system font without size", Wrap("<Font path=\"!sys:Arial\"/>"), "SysFont needs point size" + Suffix(3),
         nullptr},
        {"a system font of size 0", Wrap("<Font path=\"!sys:Arial\" size=\"0\"/>"),
         "SysFont needs point size" + Suffix(3), nullptr},
        {"rows below 1", Wrap("<Image path=\"a.png\" rows=\"0\" alphagrid=\"g.png\"/>"),
         "Invalid rows or cols." + Suffix(3),
         [](ManifestReader& t) {
             ASSERT_NE(t.Image("a"), nullptr); // registered, with a grid of one cell
             EXPECT_EQ(t.Image("a")->mRows, 1);
         }},
        {"cols below 1", Wrap("<Image path=\"a.png\" cols=\"-2\"/>"), "Invalid rows or cols." + Suffix(3),
         [](ManifestReader& t) { EXPECT_EQ(t.Image("a")->mCols, 1); }},
        {"cols that are no number", Wrap("<Image path=\"a.png\" cols=\"many\"/>"), "Invalid rows or cols." + Suffix(3),
         nullptr},
        {"a grid too fine for any image", Wrap("<Image path=\"a.png\" rows=\"99999999999\" anim=\"pingpong\"/>"),
         "Invalid rows or cols." + Suffix(3), nullptr},
        {"a default path longer than any file name",
         Wrap("<SetDefaults path=\"" + std::string(1024, 'd') + "\"/>\n<SetDefaults idprefix=\"" +
              std::string(1025, 'p') + "\"/><Image path=\"a.png\"/>"),
         "SetDefaults value too long." + Suffix(4), [](ManifestReader& t) {
             // 1024 characters are accepted and 1025 refused. The slash does not count towards
             // that limit, so the stored path is 1025 long. The refused prefix leaves the old,
             // empty one in place.
             EXPECT_EQ(t.mManager.mDefaultPath, std::string(1024, 'd') + "/");
             EXPECT_EQ(t.mManager.mDefaultIdPrefix, "");
         }},
        {"an animation longer than its time can count",
         Wrap("<Image path=\"a.png\" cols=\"3\" anim=\"loop\" framedelay=\"1000000000\"/>"),
         "Animation too long." + Suffix(3), nullptr},
        {"frame delays that sum past the count", Wrap("<Image path=\"a.png\" anim=\"once\" "
                                                      "perframedelay=\"2147483647,2147483647\" framemap=\"0,0\"/>"),
         "Animation too long." + Suffix(3), nullptr},
    };
}

TEST(ResourceManifest, TableOfManifests)
{
    for (const ManifestCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        ManifestReader t;
        const bool ok = t.Parse(c.bytes);
        EXPECT_EQ(ok, c.error.empty());
        EXPECT_EQ(t.mManager.HadError(), !c.error.empty());
        EXPECT_EQ(t.mManager.GetErrorText(), c.error);
        EXPECT_EQ(t.mManager.mXMLParser, nullptr); // the reader goes with the read
        if (c.check)
            c.check(t);
    }
}

TEST_F(ResourceManifestTest, AMissingFileIsNamedWithoutLineOrFile)
{
    // No file was opened, so there is no line to give; the name appears as it was passed,
    // backslash included.
    EXPECT_FALSE(mManager.ParseResourcesFile("properties\\nothing.xml"));
    EXPECT_EQ(mManager.GetErrorText(), "Resource file not found: properties\\nothing.xml");
}

TEST_F(ResourceManifestTest, TheFirstErrorWinsAndReadingDoesNotClearIt)
{
    std::string lines = "<ResourceManifest>\n<Resources id=\"G\">\n";
    for (int i = 3; i < 12; ++i)
        lines += "<Image path=\"img" + std::to_string(i) + ".png\"/>\n";
    lines += "<Image id=\"nopath\"/>\n<Image path=\"late.png\"/>\n";
    EXPECT_FALSE(Parse(lines));
    const std::string first = "No path specified." + Suffix(12);
    EXPECT_EQ(mManager.GetErrorText(), first);
    EXPECT_NE(Image("img11"), nullptr);
    EXPECT_EQ(Image("late"), nullptr);

    // A second manifest registers its records but answers false, and its own
    // error does not replace the first.
    EXPECT_FALSE(Parse(Wrap("<Sound path=\"s.wav\"/>\n<Image path=\"a.png\" anim=\"x\"/>")));
    EXPECT_EQ(mManager.GetErrorText(), first);
    EXPECT_NE(Sound("s"), nullptr);
    // The bad animation is found after the record has been registered, so a is there.
    EXPECT_NE(Image("a"), nullptr);

    // A load start clears it.
    mManager.StartLoadResources("G");
    EXPECT_FALSE(mManager.HadError());
    EXPECT_TRUE(Parse(Wrap("<Image path=\"b.png\"/>")));
}

TEST_F(ResourceManifestTest, AnAllowedRedefinitionReplacesPathAndAttributesInPlace)
{
    // Has to be set before the read; by default a second definition of an id is an error that
    // stops it.
    mManager.mAllowAlreadyDefinedResources = true;
    EXPECT_TRUE(Parse("<ResourceManifest><Resources id=\"A\"><Image id=\"x\" path=\"one.png\" rows=\"2\"/>"
                      "</Resources><Resources id=\"B\"><Image id=\"x\" path=\"two.png\" anim=\"loop\"/>"
                      "</Resources></ResourceManifest>"));
    // This pointer is used again after two more reads. That works because a redefinition changes
    // the existing record instead of putting a new one in the map.
    ImageRes* x = Image("x");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->mPath, "two.png");
    // The record stays with the group that defined it first; B is created but gets no entry, so x
    // is listed once.
    EXPECT_EQ(x->mResGroup, "A");
    // The attributes are replaced as a set and not merged: rows from the first definition is gone.
    EXPECT_EQ(x->mXMLAttributes.count(u"rows"), 0u);
    EXPECT_EQ(x->mAnimInfo.mAnimType, Korvo::AnimLoop);
    EXPECT_EQ(mManager.mResGroupMap.at("A").size(), 1u);
    EXPECT_TRUE(mManager.mResGroupMap.at("B").empty());

    // An earlier error is not forgotten by a later redefinition.
    EXPECT_FALSE(Parse(Wrap("<Image path=\"\"/>")));
    EXPECT_FALSE(Parse("<ResourceManifest><Resources id=\"C\"><Image id=\"x\" path=\"three.png\"/>"));
    EXPECT_EQ(mManager.GetErrorText(), "No path specified." + Suffix(3));
    EXPECT_EQ(x->mPath, "three.png");
}

// Reads the manifest of the data directory by its path, without a scratch folder. It checks that
// the manifest parses, not whether the files named there exist or load.
TEST(ShippedManifest, Reads)
{
    ResourceManager manager(nullptr);
    EXPECT_TRUE(manager.ParseResourcesFile(std::string(KORVO_DATA_DIR) + "/properties/resources.xml"))
        << manager.GetErrorText();
    EXPECT_EQ(manager.mResGroupMap.count("Init"), 1u);
}

} // namespace
