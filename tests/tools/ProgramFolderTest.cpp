// The program folder the build assembles: the manifest names every resource
// id the game extracts, in the group that extracts it, and every file it names
// is there and loads through the resource manager; the text table and the
// sounds played by name are there too.
#include "core/IniFile.h"
#include "framework/resources/ResourceManager.h"
#include "graphics/Font.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDInterface.h"
#include "platform/codecs/OggVorbis.h"
#include "tests/support/AppTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace KorvoTest {
namespace {

namespace fs = std::filesystem;

const fs::path kProgram = KORVO_PROGRAM_DIR;
const std::string kManifest = (kProgram / "properties" / "resources.xml").string();

// The resource ids in id order, with the group whose extraction fills them.
struct Id {
    const char* name;
    const char* group;
};

std::vector<Id> ResourceIds()
{
    static const char* const kNames[] = {
        "FONT_DEFAULT", "FONT_VOSTREL", "FONT_DEFAULTBOLD", "FONT_DEFAULT12", "FONT_DEFAULT7", "FONT_DEFAULT16",
        "FONT_DEFAULT_ADD", "FONT_NUMBERS", "IMAGE_CUSTOM_POINTER", "IMAGE_CUSTOM_HAND", "IMAGE_CUSTOM_DRAGGING",
        "IMAGE_CUSTOM_TEXT", "IMAGE_TITLE_BACK", "IMAGE_TITLE_PROGRESS", "SOUND_MUTATOR", "SOUND_TIMER",
        "IMAGE_CHECKBOX", "IMAGE_DIALOG_BOX", "IMAGE_DIALOG_SELECTUSER", "IMAGE_DIALOG_BUTTON", "IMAGE_BUTTON_BOARD",
        "IMAGE_SLIDER_TRACK", "IMAGE_SLIDER_THUMB", "IMAGE_DIALOG_USER", "IMAGE_SPARKLE", "IMAGE_MAIN_STAR_SPARKLE",
        "IMAGE_GAME_BACK", "IMAGE_BUTTON_PLAY", "IMAGE_BUTTON_SIMPLE", "IMAGE_BUTTON_HIGHSCORES", "IMAGE_BUTTON_HELP",
        "IMAGE_BUTTON_OPTIONS", "IMAGE_BUTTON_EXIT", "IMAGE_MAIN_CLOUDS1", "IMAGE_MAIN_CLOUDS2", "IMAGE_MAIN_TITLE",
        "IMAGE_MAIN_GIRL1", "IMAGE_MAIN_GIRL2", "IMAGE_MAP_ARROW1", "IMAGE_MAP_ARROW2", "IMAGE_MAP_BACK1",
        "IMAGE_MAP_BACK2", "IMAGE_MAP_FRAME", "IMAGE_MAIN_TOP", "IMAGE_MAIN_BOTTOM", "IMAGE_NUMBERS",
        "IMAGE_BUTTON_PAGESCROLL", "IMAGE_OVER", "IMAGE_LEVELCOMPLETE", "IMAGE_SIMPLE_BUT", "IMAGE_PARTICLES",
        "IMAGE_PARTICLES2", "IMAGE_SNOW", "IMAGE_COLLGRAY", "IMAGE_GOLDCHAIN", "IMAGE_WINGS", "IMAGE_CLOTHES_GIRL",
        "IMAGE_CLOTHES_SKIRT", "IMAGE_CLOTHES_PANTS", "IMAGE_CLOTHES_BOOTS", "IMAGE_CLOTHES_TOP",
        "IMAGE_CLOTHES_GLOVES", "IMAGE_CLOTHES_PURSE", "IMAGE_CLOTHES_BELT", "IMAGE_CLOTHES_TOP2",
        "IMAGE_CLOTHES_TOP3", "IMAGE_CLOTHES_TOP4", "IMAGE_CLOTHES_WINTERTOP", "IMAGE_CLOTHES_HAT", "IMAGE_TIP",
        "IMAGE_DIALOG", "IMAGE_TIP_ARROW", "IMAGE_DIALOG_CIRCLE", "IMAGE_DIALOG_RECT", "IMAGE_TIME_IS_OVER",
        "IMAGE_LEVEL_COMPLETE", "IMAGE_MINIGAME_BONUS", "IMAGE_TIME_BONUS", "IMAGE_POSTBACK", "IMAGE_PUZZLE_SHADOW",
        "IMAGE_POSTCARD_SHADOW", "IMAGE_POLLEN", "IMAGE_INSECT1", "IMAGE_INSECT1FLIP", "IMAGE_INSECT2",
        "IMAGE_INSECT2FLIP", "IMAGE_BANKA", "IMAGE_BANKA_BLUE_PROG", "IMAGE_BANKA_YELLOW_PROG", "IMAGE_BLUE_BLINK",
        "IMAGE_BLUE_SHINE", "IMAGE_BLUE_BIG", "IMAGE_BLUE_SMALL", "IMAGE_YELLOW_BLINK", "IMAGE_YELLOW_SHINE",
        "IMAGE_YELLOW_BIG", "IMAGE_YELLOW_SMALL", "IMAGE_GREAT_GIRL", "IMAGE_LINEDONE", "IMAGE_ISPYHINT",
        "IMAGE_EFFECTMODE", "IMAGE_LIGHTNING", "IMAGE_RING_BLUE", "IMAGE_RING_GREEN", "IMAGE_RING_PURPLE",
        "IMAGE_RING_RED", "IMAGE_RING_YELLOW", "IMAGE_BLINK_COLL", "IMAGE_PROGRESSCLOTHES",
        "IMAGE_PROGRESSCLOTHESCONTUR", "IMAGE_GAMETYPE", "IMAGE_GIRLDIALOG", "IMAGE_HELP_BACK"};
    std::vector<Id> ids;
    for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
        ids.push_back({kNames[i], i < 12 ? "Init" : i < 14 ? "TitleScreen" : "Game"});
    return ids;
}

std::string Bytes(const fs::path& path)
{
    return testsupport::ReadFile(path.string());
}

uint32_t Le(const std::string& bytes, std::size_t at, int count)
{
    uint32_t v = 0;
    for (int i = count - 1; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return v;
}

// A 16-bit PCM WAV file whose data chunk holds at least `minSeconds` of sound.
void ExpectPcmWav(const fs::path& path, double minSeconds)
{
    SCOPED_TRACE(path.string());
    ASSERT_TRUE(fs::exists(path));
    const std::string b = Bytes(path);
    ASSERT_GE(b.size(), 44u);
    EXPECT_EQ(b.substr(0, 4), "RIFF");
    EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Le(b, 20, 2), 1u);  // PCM
    EXPECT_EQ(Le(b, 34, 2), 16u); // bits
    EXPECT_EQ(b.substr(36, 4), "data");
    const uint32_t rate = Le(b, 24, 4), blockAlign = Le(b, 32, 2), size = Le(b, 40, 4);
    EXPECT_EQ(size, b.size() - 44);
    ASSERT_GT(rate * blockAlign, 0u);
    EXPECT_GE(static_cast<double>(size) / (rate * blockAlign), minSeconds);
}

// Bytes in memory as an Ogg source.
struct MemorySource {
    std::string bytes;
    std::size_t pos = 0;

    static platform::OggCallbacks Callbacks()
    {
        platform::OggCallbacks cb;
        cb.read = [](void* buffer, std::size_t size, std::size_t count, void* source) -> std::size_t {
            auto* self = static_cast<MemorySource*>(source);
            const std::size_t n = std::min(size * count, self->bytes.size() - self->pos) / std::max<std::size_t>(size, 1);
            std::memcpy(buffer, self->bytes.data() + self->pos, n * size);
            self->pos += n * size;
            return n;
        };
        cb.seek = [](void* source, int64_t offset, int origin) -> int {
            auto* self = static_cast<MemorySource*>(source);
            const int64_t base = origin == 0 ? 0 : origin == 1 ? int64_t(self->pos) : int64_t(self->bytes.size());
            if (base + offset < 0 || base + offset > int64_t(self->bytes.size()))
                return -1;
            self->pos = std::size_t(base + offset);
            return 0;
        };
        cb.close = [](void*) { return 0; };
        cb.tell = [](void* source) -> long { return long(static_cast<MemorySource*>(source)->pos); };
        return cb;
    }
};

TEST(ProgramFolder, ManifestNamesEveryResourceIdInTheGroupThatExtractsIt)
{
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ParseResourcesFile(kManifest)) << manager.GetErrorText();

    std::map<std::string, std::set<std::string>> groups;
    for (const auto& [group, list] : manager.mResGroupMap)
        for (const ResourceManager::BaseRes* res : list)
            groups[group].insert(res->mId);
    std::size_t named = 0;
    for (const Id& id : ResourceIds()) {
        EXPECT_EQ(groups[id.group].count(id.name), 1u) << id.name << " in " << id.group;
        ++named;
    }
    EXPECT_EQ(named, 113u);
    // The three extracted groups hold nothing else; the big font's picture
    // has a group of its own.
    EXPECT_EQ(groups["Init"].size(), 12u);
    EXPECT_EQ(groups["TitleScreen"].size(), 2u);
    EXPECT_EQ(groups["Game"].size(), 99u);
    EXPECT_FALSE(groups["Vostrel"].empty());
    // Kinds follow the prefixes.
    for (const Id& id : ResourceIds()) {
        const std::string name = id.name;
        const auto& map = name.rfind("FONT_", 0) == 0    ? manager.mFontMap
                          : name.rfind("SOUND_", 0) == 0 ? manager.mSoundMap
                                                         : manager.mImageMap;
        EXPECT_EQ(map.count(name), 1u) << name;
    }
    EXPECT_EQ(static_cast<ResourceManager::ImageRes*>(manager.mImageMap.at("IMAGE_GAMETYPE").get())->mCols, 3);
}

// Every group loads through the resource manager of a headless application
// run from the program folder, as the game runs.
class ProgramFolderLoad : public ::testing::Test {
protected:
    ProgramFolderLoad()
    {
        mApp.mChangeDirTo = kProgram.string();
        mApp.Init();
    }
    ResourceManager& Manager() { return *mApp.mResourceManager; }

    AppEnvironment mEnv;
    TestKorvoApp mApp;
};

TEST_F(ProgramFolderLoad, EveryGroupLoadsAndEveryPictureSplitsIntoItsCells)
{
    ASSERT_TRUE(Manager().ParseResourcesFile("properties/resources.xml")) << Manager().GetErrorText();
    for (const char* group : {"Init", "TitleScreen", "Game", "Vostrel"})
        ASSERT_TRUE(Manager().LoadResources(group)) << group << ": " << Manager().GetErrorText();

    for (const Id& id : ResourceIds()) {
        const std::string name = id.name;
        if (name.rfind("FONT_", 0) == 0) {
            Font* font = Manager().GetFont(name);
            ASSERT_NE(font, nullptr) << name;
            EXPECT_GT(font->GetHeight(), 0) << name;
        } else if (name.rfind("IMAGE_", 0) == 0) {
            auto* res = static_cast<ResourceManager::ImageRes*>(Manager().mImageMap.at(name).get());
            MemoryImage* image = res->mImage.GetDDImage();
            ASSERT_NE(image, nullptr) << name;
            EXPECT_GT(image->GetWidth(), 0) << name;
            EXPECT_EQ(image->GetWidth() % res->mCols, 0) << name;
            EXPECT_EQ(image->GetHeight() % res->mRows, 0) << name;
            // An opaque picture would become a 16-bit texture on the 3D
            // road; the scenes are gradients, which would band.
            image->CommitBits();
            if (!image->mHasAlpha && !image->mHasTrans) {
                EXPECT_TRUE(image->mTextureFlags & 8) << name << " is opaque and has no a8r8g8b8";
            }
        }
    }
    // The full-screen pictures cover the 1024 x 768 screen.
    for (const char* name : {"IMAGE_TITLE_BACK", "IMAGE_GAME_BACK", "IMAGE_MAP_BACK1"}) {
        MemoryImage* image = static_cast<ResourceManager::ImageRes*>(Manager().mImageMap.at(name).get())->mImage.GetDDImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), 1024) << name;
        EXPECT_EQ(image->GetHeight(), 768) << name;
    }
}

// The title picture on the 3D road: a widget showing it, drawn and presented
// through the display's 3D layer.
class PictureWidget : public Widget {
public:
    explicit PictureWidget(MemoryImage* image) : mImage(image) {}
    void Draw(Graphics* g) override
    {
        ++mDraws;
        g->DrawImage(mImage, 0, 0);
    }
    MemoryImage* mImage;
    int mDraws = 0;
};

TEST_F(ProgramFolderLoad, TheTitlePictureKeepsItsColoursOnThe3DRoad)
{
    ASSERT_TRUE(Manager().ParseResourcesFile("properties/resources.xml")) << Manager().GetErrorText();
    ASSERT_TRUE(Manager().LoadResources("TitleScreen")) << Manager().GetErrorText();
    auto* res = static_cast<ResourceManager::ImageRes*>(Manager().mImageMap.at("IMAGE_TITLE_BACK").get());
    MemoryImage* title = res->mImage.GetDDImage();
    ASSERT_NE(title, nullptr);
    std::unique_ptr<ImageLib::Image> file = ImageLib::GetPNGImage((kProgram / "images/title/title_back.png").string());
    ASSERT_TRUE(file);

    mApp.Set3DAcceleration(true);
    ASSERT_TRUE(mApp.mDDInterface->mIs3D);
    PictureWidget widget(title);
    widget.Resize(0, 0, mApp.mWidth, mApp.mHeight);
    mApp.mWidgetManager->AddWidget(&widget);
    mApp.mLoaded = true;
    mApp.mRunning = true;
    mApp.RestartFrameTiming();
    const size_t presents = mEnv.mHost.PresentCount();
    for (int i = 0; i < 400 && (widget.mDraws == 0 || mEnv.mHost.PresentCount() == presents); ++i) {
        mEnv.mClock.AdvanceMs(5);
        mApp.UpdateAppStep();
    }
    mApp.mWidgetManager->RemoveWidget(&widget);
    const platform::HeadlessFrame frame = mEnv.mHost.LastFrame();
    ASSERT_GT(frame.width, 0);

    // Every pixel on the screen is the picture's own: a 16-bit texture would
    // band its gradients (several thousand colours lost).
    std::set<uint32_t> shown, drawn;
    int differing = 0;
    for (int y = 0; y < std::min(frame.height, file->mHeight); ++y)
        for (int x = 0; x < std::min(frame.width, file->mWidth); ++x) {
            const uint32_t want = file->mBits[size_t(y) * size_t(file->mWidth) + size_t(x)] & 0xFFFFFF;
            const uint32_t got = frame.At(x, y) & 0xFFFFFF;
            drawn.insert(want);
            shown.insert(got);
            differing += got != want;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(shown.size(), drawn.size());
}

// The board plays its tiles between its two frames, from y 85 to 670 of the
// screen (datalint holds every layout to that): nothing of the top frame
// hangs below it, nothing of the bottom one (drawn at 768 - its height)
// rises above it.
TEST(ProgramFolder, TheBoardsFramesLeaveThePlayAreaClear)
{
    constexpr int kPlayTop = 85, kPlayBottom = 670, kScreenHeight = 768;
    std::unique_ptr<ImageLib::Image> top = ImageLib::GetPNGImage((kProgram / "images/main_top.png").string());
    std::unique_ptr<ImageLib::Image> bottom = ImageLib::GetPNGImage((kProgram / "images/main_bottom.png").string());
    ASSERT_TRUE(top && bottom);
    auto lowestShown = [](const ImageLib::Image& image) {
        for (int y = image.mHeight - 1; y >= 0; --y)
            for (int x = 0; x < image.mWidth; ++x)
                if ((image.mBits[size_t(y) * size_t(image.mWidth) + size_t(x)] >> 24) != 0)
                    return y;
        return -1;
    };
    auto highestShown = [](const ImageLib::Image& image) {
        for (int y = 0; y < image.mHeight; ++y)
            for (int x = 0; x < image.mWidth; ++x)
                if ((image.mBits[size_t(y) * size_t(image.mWidth) + size_t(x)] >> 24) != 0)
                    return y;
        return image.mHeight;
    };
    EXPECT_LT(lowestShown(*top), kPlayTop) << "the top frame hangs into the play area";
    EXPECT_GE(kScreenHeight - bottom->mHeight + highestShown(*bottom), kPlayBottom)
        << "the bottom frame rises into the play area";
}

// Mei stands whole in every picture of her: her bun (and the dress-up
// doll's hat) keeps clear of the picture's top edge, which would otherwise
// cut it flat on the clothes screen, the tally, the story dialogs, the help
// and the great tree. A faint anti-aliasing fringe may reach it. The
// doll's figure and garments share one size, for they are drawn over one
// another at one place.
TEST(ProgramFolder, MeisPicturesLeaveHerHeadClearOfTheirTopEdge)
{
    constexpr uint32_t kFringe = 32; // alpha below this is a soft edge, not hair
    const char* const kDoll[] = {"clothes_girl", "clothes_skirt", "clothes_pants", "clothes_boots", "clothes_top",
                                 "clothes_gloves", "clothes_purse", "clothes_belt", "clothes_top2", "clothes_top3",
                                 "clothes_top4", "clothes_wintertop", "clothes_hat"};
    std::vector<std::string> pictures(std::begin(kDoll), std::end(kDoll));
    for (const char* other : {"main_girl1", "main_girl2", "great_girl", "girldialog", "map/tiarel"})
        pictures.emplace_back(other);
    int dollWidth = 0, dollHeight = 0;
    for (const std::string& name : pictures) {
        SCOPED_TRACE(name);
        std::unique_ptr<ImageLib::Image> image = ImageLib::GetPNGImage((kProgram / "images" / (name + ".png")).string());
        ASSERT_TRUE(image && image->mBits != nullptr && image->mWidth > 0);
        int touching = 0;
        for (int x = 0; x < image->mWidth; ++x)
            touching += (image->mBits[size_t(x)] >> 24) >= kFringe ? 1 : 0;
        EXPECT_EQ(touching, 0) << "her head is cut by the top edge across " << touching << " pixels";
        if (name.rfind("clothes_", 0) != 0)
            continue;
        if (dollWidth == 0) {
            dollWidth = image->mWidth;
            dollHeight = image->mHeight;
        }
        EXPECT_EQ(image->mWidth, dollWidth) << "not the size of the doll's figure";
        EXPECT_EQ(image->mHeight, dollHeight) << "not the size of the doll's figure";
    }
}

// The banner of a mini-game won is all the game shows of the bonus: nothing
// is drawn over it, so its words must read in the picture itself. Words
// drawn large on a contrasting ground cross a row of the banner's middle as
// many light strokes, each edged by dark; an emblem or a blank ribbon gives
// a handful at most.
TEST(ProgramFolder, TheMiniGameBonusBannerCarriesWordsAPlayerCanRead)
{
    std::unique_ptr<ImageLib::Image> image = ImageLib::GetPNGImage((kProgram / "images" / "minigame_bonus.png").string());
    ASSERT_TRUE(image && image->mBits != nullptr && image->mWidth > 0);
    const int w = image->mWidth, h = image->mHeight;
    // Luminance 0..1 of an opaque pixel, -1 for one the board shows through.
    auto light = [&](int x, int y) -> float {
        const uint32_t p = image->mBits[size_t(y) * size_t(w) + size_t(x)];
        if ((p >> 24) < 230)
            return -1;
        return (0.2126f * float(p >> 16 & 0xFF) + 0.7152f * float(p >> 8 & 0xFF) + 0.0722f * float(p & 0xFF)) / 255.0f;
    };
    auto darkNear = [&](int x, int y, int step) {
        for (int k = 0; k < 3; ++k, x += step)
            if (x >= 0 && x < w && light(x, y) >= 0 && light(x, y) <= 0.35f)
                return true;
        return false;
    };
    constexpr int kStrokes = 8;  // light strokes across a row of words
    constexpr int kRows = 20;    // rows that many: letters some 20 pixels tall at the least
    int wordRows = 0;
    for (int y = h / 4; y < h * 3 / 4; ++y) {
        int strokes = 0;
        for (int x = w * 15 / 100; x < w * 85 / 100;) {
            if (light(x, y) < 0.7f) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < w && light(x, y) >= 0.7f)
                ++x;
            strokes += darkNear(start - 1, y, -1) && darkNear(x, y, 1) ? 1 : 0;
        }
        wordRows += strokes >= kStrokes ? 1 : 0;
    }
    EXPECT_GE(wordRows, kRows) << "the banner's middle shows no words a player can read (" << wordRows
                               << " rows cross " << kStrokes << " light strokes edged by dark)";
}

TEST(ProgramFolder, SoundsPlayedByNameAreThere)
{
    // The manifest's sounds are found by adding ".wav" to their path.
    ResourceManager manager(nullptr);
    ASSERT_TRUE(manager.ParseResourcesFile(kManifest)) << manager.GetErrorText();
    for (const char* id : {"SOUND_MUTATOR", "SOUND_TIMER"})
        ExpectPcmWav(kProgram / (manager.mSoundMap.at(id)->mPath + ".wav"), 0.05);
    // The interface waves of the description "base" and the menu music.
    for (const char* wave : {"MouseDown", "MouseEnter", "PrevNext", "flywindow"})
        ExpectPcmWav(kProgram / "sounds" / (std::string(wave) + ".wav"), 0.05);

    // The menu tune decodes to the end: a stereo loop of some twenty seconds
    // or more, and not silence.
    MemorySource music{Bytes(kProgram / "sounds" / "music" / "mainmenu.ogg")};
    platform::OggVorbisStream stream;
    ASSERT_EQ(stream.Open(&music, MemorySource::Callbacks()), 0);
    platform::OggStreamInfo info;
    ASSERT_TRUE(stream.Info(&info));
    EXPECT_EQ(info.channels, 2);
    EXPECT_GE(stream.TimeTotal(), 20.0);
    EXPECT_LE(stream.TimeTotal(), 40.0);
    std::vector<char> block(16384);
    int section = 0;
    long got = 0;
    int loudest = 0;
    while ((got = stream.Read(block.data(), int(block.size()), &section)) > 0)
        for (long i = 0; i + 1 < got; i += 2)
            loudest = std::max(loudest, std::abs(int(int16_t(uint16_t(uint8_t(block[i])) | uint16_t(uint8_t(block[i + 1])) << 8))));
    EXPECT_EQ(got, 0);
    EXPECT_GT(loudest, 4000);
}

TEST(ProgramFolder, TextTableHoldsTheStartUpTexts)
{
    IniFile_t ini;
    ini.LoadFromFile((kProgram / "termins.txt").string(), true);
    std::map<std::string, std::string> texts;
    for (auto s = ini.SectionsBegin(); s != ini.SectionsEnd(); ++s)
        for (auto k = s.GetSection()->KeysBegin(); k != s.GetSection()->KeysEnd(); ++k)
            texts[k.GetName()] = k.GetValue();
    // The name alone: the game puts its version after it in the title.
    EXPECT_EQ(texts["GameName"], "Tessaline Mahjong");
    EXPECT_FALSE(texts["MameName"].empty()); // the window title comes from GameName
    for (const char* key : {"Loading", "Continue", "Ok", "Cancel", "SureExit", "Quit", "Warning", "User0", "User9"})
        EXPECT_FALSE(texts[key].empty()) << key;
}

} // namespace
} // namespace KorvoTest
