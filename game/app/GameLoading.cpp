#include "game/app/GameLoading.h"

#include "core/IniFile.h"
#include "core/StringUtil.h"
#include "framework/resources/ResourceManager.h"
#include "game/base/ImagesManager.h"
#include "game/base/ResourceIds.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/catalogs/MusicList.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/SpriteDescr.h"
#include "game/minigames/ISpy/RoomList.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/ScoreTable.h"
#include "game/ui/dialogs/PlayerNotices.h"

using namespace Korvo;

namespace {

void LoadPlayers(const std::string& folder)
{
    // A notice about the player's files may open in any frame, also in
    // play: its box's description is read now.
    IniFile_t::KeepFile(PlayerNotices::kUiFile);
    ProfileManager& profiles = ProfileManager::Instance();
    profiles.Load(folder + "users.dat");
    // The stage lists count the levels of the current record's game type.
    if (const ProgressRecord* record = profiles.GetProgress()) {
        for (StageList* stages : {gStagesAdventure, gStagesSimple})
            if (stages != nullptr)
                stages->mGameType = record->gameType;
    }
}

void SelectPlayerTileset()
{
    // The current player's record names the tileset; without a player, or
    // with a tileset the catalog no longer holds, it is the first.
    if (gTilesetManager == nullptr)
        return;
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    int index = record != nullptr ? record->tilesetIndex : 0;
    if (index < 0 || index >= gTilesetManager->GetCount())
        index = 0;
    // Every tileset's faces are loaded now, behind the title: the menu, the
    // comic and the level list switch tilesets while they show, and a switch
    // then reads no file. Two sets of 49 small faces cost about 2 MB.
    gTilesetManager->KeepAllFaces();
    gTilesetManager->Select(index);
}

} // namespace

bool GameLoading::LoadTitleGroups()
{
    const bool ready = LoadTitleGroupsOnly();
    mTitleGroups.Tell(ready ? TitleGroupsGate::State::Ready : TitleGroupsGate::State::Failed);
    // A failed early group ends the run from the main thread, with its error.
    return ready && !mHost.Stopping();
}

bool GameLoading::LoadTitleGroupsOnly()
{
    ResourceManager& resources = mHost.Resources();
    if (!resources.LoadResources("Init") || !ExtractInitResources(resources))
        return false;
    mHost.Record("group Init");
    if (gTilesetManager != nullptr)
        gTilesetManager->Load("tilesets/tilesets.set");
    mHost.Record("tilesets");
    if (!resources.LoadResources("TitleScreen") || !ExtractTitleScreenResources(resources))
        return false;
    mHost.Record("group TitleScreen");

    mHost.InitLayoutGraphics();
    // Counted once the layouts have registered their sprite images: they
    // load as the images manager's unnamed group, one counted step each, so
    // the bar ends full.
    mHost.SetTaskTotal(gImagesManager->GetNumResources("") + resources.GetNumResources("Vostrel") +
                       resources.GetNumResources("Game"));

    const std::string folder = mHost.DataFolder();
    MakeDirectories(folder);
    mHost.Record("data folder");
    LoadPlayers(folder);
    mHost.Record("players");
    ScoreTable::Instance().Load(folder + "scoretable.dat");
    mHost.Record("scores");
    SelectPlayerTileset();
    mHost.Record("tileset");
    LoadMusicPlaylists("sounds/music/music.txt");
    mHost.Record("music lists");
    return true;
}

bool GameLoading::LoadGroupCounted(ResourceManager& manager, const std::string& group)
{
    manager.StartLoadResources(group);
    while (manager.LoadNextResource()) {
        mHost.CountTask();
        if (mHost.Stopping())
            return false;
    }
    return !manager.HadError();
}

void GameLoading::LoadCountedGroups()
{
    ResourceManager& resources = mHost.Resources();
    const bool gameLoaded = LoadGroupCounted(resources, "Game");
    if (mHost.Stopping())
        return;
    if (!gameLoaded || !ExtractGameResources(resources)) {
        mHost.FailLoading();
        return;
    }
    mHost.Record("group Game");
    if (!LoadGroupCounted(resources, "Vostrel")) {
        if (!mHost.Stopping())
            mHost.FailLoading();
        return;
    }
    mHost.Record("group Vostrel");
    if (!LoadGroupCounted(*gImagesManager, "")) {
        if (!mHost.Stopping())
            mHost.FailLoading();
        return;
    }
    mHost.Record("sprite group");
    MakeFromGroups();
}

void GameLoading::MakeFromGroups()
{
    mHost.Record("sprite images");
    SpriteCache::ResolveImages();
    // Each kind's picture, for the board to place and the player to see and
    // click: a jewel without one would be invisible and out of reach.
    gJewelCatalog.ResolveImages();
    mHost.Record("jewel images");
    // Without the file (or with an empty one) there are no rooms, and the
    // hidden-object games make no game.
    gRoomList.LoadFromFile("data/rooms.txt");
    mHost.Record("rooms");
    mHost.CreateScreens();
    // The doll of the clothes screen and of the level-complete dialog draws
    // these.
    gClothesCatalog.LoadImages();
    mHost.Record("clothes images");
    if (!mHost.Stopping() && mHost.KeepEarlySounds())
        mHost.Record("sounds kept");
}
