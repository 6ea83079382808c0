// The catalogs the game reads at start-up and the managers of the pictures
// they and the tile layouts draw with, owned by one object that the
// application keeps from its start to its end. The code below the
// application reaches them through their globals (gStagesAdventure,
// gTilesetManager, gClothesCatalog...), which point into this object or
// which it fills and empties.
//
// It goes member by member in the reverse of their order below, which is
// the order the shut-down needs: first the display pictures of the rooms and
// of the current background, then the tile faces, the sprite images and
// their descriptions (which only refer to the images, and nothing draws any
// more), then the stage lists and the trajectories, and the data catalogs
// last.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Korvo {
class KorvoAppBase;
}

class ImagesManager;
class StageList;
class TilesetManager;
class TrajectorySet;

class GameCatalogs {
public:
    // Makes the application's tileset manager and images manager.
    explicit GameCatalogs(Korvo::KorvoAppBase* app);
    ~GameCatalogs();
    GameCatalogs(const GameCatalogs&) = delete;
    GameCatalogs& operator=(const GameCatalogs&) = delete;

    // Reads every catalog of the start-up in its order: the stage lists and
    // trajectories, the backgrounds, "data/settings.txt" (whose bonuses it
    // keeps), the widget styles, clothes, jewels, characters, puzzles and
    // memory boards. A reader whose file is missing leaves its catalog empty
    // and start-up goes on. record: a line of the start-up record per step.
    void LoadAll(const std::function<void(const std::string&)>& record);
    // Reads the adventure's and the simple mode's stage lists and the
    // trajectories anew, in place of those read before.
    void LoadStageLists(const char* adventureFile, const char* simpleFile, const char* trajectoriesFile);

private:
    // Owns what a global points to, and points the global at it while it
    // lives; the global is let go of once the object is deleted.
    template <class T>
    class Published {
    public:
        explicit Published(T*& global) : mGlobal(global) {}
        ~Published() { Replace(nullptr); }
        Published(const Published&) = delete;
        Published& operator=(const Published&) = delete;
        void Replace(std::unique_ptr<T> next)
        {
            mObject = std::move(next);
            mGlobal = mObject.get();
        }

    private:
        T*& mGlobal;
        std::unique_ptr<T> mObject;
    };
    // Empty the catalogs that live as global objects, when they go.
    struct DataCatalogs {
        ~DataCatalogs();
    };
    struct SpriteDescriptions {
        ~SpriteDescriptions();
    };
    struct DisplayPictures {
        ~DisplayPictures();
    };

    // Last to go: characters, backgrounds, clothes, jewels, the puzzles'
    // pictures, the widget styles.
    DataCatalogs mDataCatalogs;
    Published<StageList> mStagesAdventure;
    Published<StageList> mStagesSimple;
    Published<TrajectorySet> mTrajectories;
    SpriteDescriptions mSpriteDescriptions;
    Published<ImagesManager> mImages;
    // The face images are display images: they go before the display does.
    Published<TilesetManager> mTilesets;
    // First to go: the rooms' pictures and the current background.
    DisplayPictures mDisplayPictures;
};
