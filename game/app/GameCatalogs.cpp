#include "game/app/GameCatalogs.h"

#include "game/base/ImagesManager.h"
#include "game/catalogs/BacksTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/catalogs/PersCatalog.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/SpriteDescr.h"
#include "game/effects/Trajectory.h"
#include "game/minigames/ISpy/RoomList.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"
#include "game/ui/WidgetStyles.h"

GameCatalogs::GameCatalogs(Korvo::KorvoAppBase* app)
    : mStagesAdventure(gStagesAdventure),
      mStagesSimple(gStagesSimple),
      mTrajectories(gTrajectories),
      mImages(gImagesManager),
      mTilesets(gTilesetManager)
{
    mTilesets.Replace(std::make_unique<TilesetManager>(app));
    mImages.Replace(std::make_unique<ImagesManager>(app));
}

GameCatalogs::~GameCatalogs() = default;

void GameCatalogs::LoadStageLists(const char* adventureFile, const char* simpleFile, const char* trajectoriesFile)
{
    mStagesAdventure.Replace(std::make_unique<StageList>());
    gStagesAdventure->Load(adventureFile);
    mStagesSimple.Replace(std::make_unique<StageList>());
    gStagesSimple->Load(simpleFile);
    mTrajectories.Replace(std::make_unique<TrajectorySet>(trajectoriesFile));
}

GameCatalogs::DataCatalogs::~DataCatalogs()
{
    gPersCatalog.Clear();
    gBacksTable.Clear();
    gClothesCatalog.Clear();
    gJewelCatalog.Clear();
    gPuzzleInfoList.Clear();
    gWidgetStyles.clear();
}

GameCatalogs::SpriteDescriptions::~SpriteDescriptions() { SpriteCache::DeleteAll(); }

GameCatalogs::DisplayPictures::~DisplayPictures()
{
    // The rooms' pictures and the board's background are display images
    // (the background is also let go at the shut-down, which an application
    // simply deleted never reaches).
    gRoomList.Clear();
    gBacksTable.ReleaseCurrentImage();
}
