// The tilesets the game ships, over the program folder the build assembles:
// every set loads a picture for each of its faces, the sets look apart face
// by face, and the level list's tileset arrow makes the board deal its tiles
// from the chosen set.
#include "tests/support/GameAppTestSupport.h"

#include "game/base/GameServices.h"
#include "game/layout/Layouts.h"
#include "game/catalogs/TilesetManager.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/UserProfile.h"
#include "game/screens/MainScreen.h"
#include "game/screens/SimpleWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gametest {
namespace {

constexpr int kBoardFaces = 49;

// A face picture's pixels, kept beyond the selection that loaded them.
std::vector<uint32_t> PixelsOf(Korvo::MemoryImage* image)
{
    const uint32_t* bits = image->GetBits();
    return std::vector<uint32_t>(bits, bits + size_t(image->GetWidth()) * size_t(image->GetHeight()));
}

class ShippedTilesets : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(kProgram + "/tilesets/tilesets.set"))
            GTEST_SKIP() << "no assembled program folder at " << kProgram;
        app = std::make_unique<TestGameApp>(kProgram);
        app->Init();
        app->OnLogosFinished();
        app->WaitForLoadingThread();
        ASSERT_NE(gTilesetManager, nullptr);
    }
    // The application simply deleted, without the shut-down: nothing the
    // board loaded (its background) may outlive it.
    void TearDown() override { app.reset(); }

    // Runs frames until `done` holds, within a generous number of frames.
    template <class Done> bool RunUntil(Done done)
    {
        for (int frame = 0; frame < 2000 && !done(); ++frame)
            app->UpdateFrames();
        return done();
    }

    const std::string kProgram = KORVO_PROGRAM_DIR;
    AppEnvironment env{WideHost()};
    std::unique_ptr<TestGameApp> app;
};

TEST_F(ShippedTilesets, EverySetHasAPictureForEachFaceAndTheSetsLookApart)
{
    ASSERT_GE(gTilesetManager->GetCount(), 2);
    // The images of a set that is not current are freed: keep the pixels.
    std::vector<std::vector<std::vector<uint32_t>>> pixels;
    for (int set = 0; set < gTilesetManager->GetCount(); ++set) {
        gTilesetManager->Select(set);
        const Tileset* tileset = gTilesetManager->GetCurrent();
        ASSERT_NE(tileset, nullptr) << set;
        ASSERT_GE(tileset->GetFaceCount(), kBoardFaces) << set;
        pixels.emplace_back();
        for (int record = 0; record < kBoardFaces; ++record) {
            Korvo::MemoryImage* image = tileset->GetFace(record).mImage;
            ASSERT_NE(image, nullptr) << "set " << set << " face record " << record;
            EXPECT_EQ(image->GetWidth(), 58) << "set " << set << " face record " << record;
            EXPECT_EQ(image->GetHeight(), 69) << "set " << set << " face record " << record;
            pixels.back().push_back(PixelsOf(image));
        }
    }
    for (int record = 0; record < kBoardFaces; ++record)
        EXPECT_NE(pixels[0][size_t(record)], pixels[1][size_t(record)]) << "face record " << record << " is the same in both sets";
}

TEST_F(ShippedTilesets, TheListsArrowChoosesTheSetTheBoardDealsFrom)
{
    ASSERT_GE(gTilesetManager->GetCount(), 2);
    // A new simple-mode game of a new player, as the main menu starts one.
    ProfileManager& profiles = ProfileManager::Instance();
    profiles.AddUser(std::make_unique<UserProfile>(u"Mei"));
    profiles.SetCurrentUser(profiles.GetUserCount() - 1);
    app->SetGameMode(GameMode::Simple);
    profiles.StartNewGame();
    profiles.SetGameType(0);
    profiles.AddLevelRecord(0);
    profiles.AddLevelRecord(1);
    ASSERT_NE(app->Screens(), nullptr);
    ASSERT_TRUE(app->SwitchScreen(ScreenCode::kMainMenuToSimpleList));
    SimpleWidget_t* list = app->Screen<ScreenRole::SimpleList>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(RunUntil([&] { return list->mVisible && !app->Screens()->IsSwitching(); }));
    const int before = gTilesetManager->GetCurrentIndex();
    list->CheckboxChecked(1, true);
    list->ButtonDepress(SimpleWidget_t::kNextTileset);
    // The choice waits for the list to be left.
    EXPECT_EQ(gTilesetManager->GetCurrentIndex(), before);
    list->ButtonDepress(SimpleWidget_t::kPlay);
    const int chosen = (before + 1) % gTilesetManager->GetCount();
    EXPECT_EQ(gTilesetManager->GetCurrentIndex(), chosen);
    EXPECT_EQ(ProfileManager::Instance().GetProgress()->tilesetIndex, chosen);

    // The board deals: every tile shows a picture of the chosen set.
    ASSERT_TRUE(RunUntil([&] { return gLayoutUsual.GetItemCount() > 0 && !app->Screens()->IsSwitching(); }));
    const Tileset* set = gTilesetManager->GetTileset(chosen);
    int shown = 0;
    for (int i = 0; i < gLayoutUsual.GetItemCount(); ++i) {
        const LayoutCell& tile = gLayoutUsual.Item(i)->First();
        if (!tile.active || tile.faceRecord == nullptr)
            continue;
        const int record = tile.face - 1;
        ASSERT_LT(record, set->GetFaceCount());
        EXPECT_EQ(tile.faceRecord, &set->GetFace(record)) << "tile " << i;
        EXPECT_NE(tile.faceRecord->mImage, nullptr) << "tile " << i;
        ++shown;
    }
    EXPECT_GT(shown, 0);
}

} // namespace
} // namespace gametest
