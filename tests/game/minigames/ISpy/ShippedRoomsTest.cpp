// An auto-player over the shipped rooms: for both hidden-object games and
// every set of their room it clicks each item where the player sees it,
// watches its name struck, waits for the room-clear pop-up and closes it,
// and the game ends once. It plays the program folder the build assembles.
#include "game/minigames/ISpy/ISpyWidget.h"
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/RoomClearMessage.h"
#include "game/minigames/ISpy/RoomList.h"
#include "game/minigames/factory/MiniGameFactory.h"
#include "game/effects/EffectsApp.h"
#include "game/profile/ProfileManager.h"
#include "graphics/MemoryImage.h"
#include "tests/support/AppTestSupport.h"
#include "tests/game/minigames/ISpy/ISpyTestSupport.h"
#include "tests/support/FakeGameServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class ShippedRoomsHost : public MiniGameListener {
public:
    void OnMiniGameFinished() override { ++finished; }
    int finished = 0;
};

struct ShippedRooms : ::testing::Test {
    ShippedRooms()
    {
        app.mChangeDirTo = KORVO_PROGRAM_DIR;
        app.Init();
        app.mWidth = 1024;
        app.mHeight = 768;
        ProfileManager::DestroyInstance();
        ProfileManager::Instance().AddUser(std::make_unique<UserProfile>(u"Mei"));
        // Every tip seen: the tips would only stand in the way.
        for (int tip = 0; tip < 22; ++tip)
            ProfileManager::Instance().MarkTipSeen(tip);
    }
    ~ShippedRooms() override
    {
        app.KillDialog(RoomClearMessage::kDialogId);
        gRoomList.Clear();
        ProfileManager::DestroyInstance();
    }

    KorvoTest::AppEnvironment env;
    KorvoTest::TestKorvoApp app;
    testsupport::FakeGameServices services;
};

TEST_F(ShippedRooms, EveryItemOfEverySetIsFoundAndTheRoomCleared)
{
    ASSERT_TRUE(gRoomList.LoadFromFile("data/rooms.txt"));
    for (int id : {10, 11}) {
        const std::string roomName = id == 10 ? "ispy2" : "ispy1";
        int sets = 1;
        for (int set = 0; set < sets; ++set) {
            SCOPED_TRACE(roomName + " set " + std::to_string(set));
            MiniGame* game = MiniGameFactory::Create(id);
            ASSERT_NE(game, nullptr);
            auto* spy = dynamic_cast<ISpyWidget*>(game);
            Room& room = *gRoomList.Current();
            ASSERT_EQ(room.name, roomName);
            sets = static_cast<int>(room.sets.size());
            ASSERT_GT(sets, 0);
            room.chosenSet = set;
            room.ApplySet();
            ShippedRoomsHost host;
            game->listener = &host;
            game->Start();
            std::vector<std::string> wanted;
            room.CollectActiveNames(wanted);
            ASSERT_FALSE(wanted.empty());
            EXPECT_EQ(wanted.size(), room.sets[static_cast<size_t>(set)].size());
            EXPECT_LE(wanted.size(), 12u);

            for (const std::string& name : wanted) {
                SCOPED_TRACE(name);
                Item_t* item = nullptr;
                for (auto& candidate : room.items)
                    if (candidate->name == name)
                        item = candidate.get();
                ASSERT_NE(item, nullptr);
                ASSERT_NE(item->GetImage(), nullptr);
                int x = 0, y = 0;
                ASSERT_TRUE(ispytest::VisiblePoint(room, *item, x, y));
                game->MouseDown(x, y, 1);
                game->MouseUp(x, y, 1);
                EXPECT_TRUE(item->found);
                game->Update();
            }
            EXPECT_EQ(room.CountRemaining(), 0);
            for (int i = 0; i < 80; ++i)
                game->Update();
            for (const ItemNameList::Cell& cell : spy->names.cells)
                EXPECT_EQ(cell.strikeState, cell.key.empty() ? ItemNameList::kNotFound : ItemNameList::kStruck)
                    << cell.key;

            for (int i = 0; i < 3000 && app.GetDialog(RoomClearMessage::kDialogId) == nullptr; ++i)
                game->Update();
            auto* message = dynamic_cast<RoomClearMessage*>(app.GetDialog(RoomClearMessage::kDialogId));
            ASSERT_NE(message, nullptr);
            message->ButtonDepress(1);
            for (int i = 0; i < 400 && host.finished == 0; ++i)
                KorvoTest::RunLoopFor(env, app, 10);
            EXPECT_EQ(host.finished, 1);
            EXPECT_EQ(app.GetDialog(RoomClearMessage::kDialogId), nullptr);
            game->Stop();
            game->Destroy();
        }
    }
}

// A room is made behind the board's black cover; its pictures are made
// ready to draw there too, so the first frame that shows the room does not
// prepare a full-screen picture and its items on the way.
TEST_F(ShippedRooms, ARoomsPicturesAreReadyToDrawOnceTheRoomIsMade)
{
    if (effects::Is3D())
        GTEST_SKIP() << "the 3D road prepares its textures itself";
    ASSERT_TRUE(gRoomList.LoadFromFile("data/rooms.txt"));
    MiniGame* game = MiniGameFactory::Create(10);
    ASSERT_NE(game, nullptr);
    Room& room = *gRoomList.Current();
    ASSERT_NE(room.backImage, nullptr);
    EXPECT_NE(room.backImage->mNativeAlpha, nullptr);
    int pictures = 0;
    for (const auto& item : room.items) {
        for (Korvo::MemoryImage* picture : {item->image.get(), item->readyImage.get()}) {
            if (picture == nullptr)
                continue;
            ++pictures;
            EXPECT_NE(picture->mNativeAlpha, nullptr) << item->name;
            if (picture->mHasAlpha) {
                EXPECT_NE(picture->mRLAlpha, nullptr) << item->name;
            }
        }
    }
    EXPECT_GT(pictures, 0);
    game->Destroy();
}

} // namespace
