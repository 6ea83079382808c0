#include "game/app/GameCatalogs.h"

#include "core/IniFile.h"
#include "game/base/Bonuses.h"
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
#include "game/minigames/memory/MemoryInfo.h"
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

void GameCatalogs::LoadAll(const std::function<void(const std::string&)>& record)
{
    LoadStageLists("stages/stages.txt", "stages/stagessimple.txt", "data/trajectories.dat");
    record("stage lists");
    gBacksTable.Load("data/backs.txt");
    record("backgrounds");
    // The settings come after the stages, trajectories and backgrounds and
    // before the catalogs of the screens: styles, clothes, jewels and the
    // characters.
    IniFile_t settings;
    settings.LoadFromFile("data/settings.txt", true);
    record("settings");
    // Read once, before any screen makes a skinned widget from them.
    gWidgetStyles.clear();
    LoadWidgetStyles("ui/interf.txt");
    record("styles");
    gClothesCatalog.Load("data/clothes.txt");
    record("clothes");
    gJewelCatalog.Load("data/jewels.txt");
    record("jewels");
    gPersCatalog.Load("data/Pers.txt");
    record("characters");
    gPuzzleInfoList.Clear();
    gPuzzleInfoList.LoadFromFile(kPuzzleListFile);
    gMemoryInfoList.Clear();
    gMemoryInfoList.LoadFromFile(MemoryInfoList::kFileName);
    LoadBonuses(settings);
    record("bonuses");
}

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
