// The stage map's frame and the level list's page build, over the build's
// program folder (its generated pictures decoded here, since no application
// runs): one 1024 x 768 frame of the map as the game draws it each update
// (the scrolled landscape with its two water layers and the smoke, two
// clouds, the frame and the heroine with her light) while the view glides,
// and one page of the level list built with six layout previews rendered
// through the full-screen work image.
#include "game/base/TextTable.h"
#include "game/layout/Layout.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/SpriteDescr.h"
#include "game/profile/ProfileManager.h"
#include "game/effects/EffectWingsMainMenu.h"
#include "game/screens/MainScreen.h"
#include "game/screens/MapWidget.h"
#include "game/screens/SimpleWidget.h"
#include "graphics/Graphics.h"
#include "graphics/ImageLib.h"
#include "graphics/MemoryImage.h"
#include "raster/TriRasterizer.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr int kW = 1024, kH = 768;

// Decoded pictures of the program folder by file name, kept for the run.
Korvo::MemoryImage* Picture(const std::string& rel)
{
    static std::map<std::string, std::unique_ptr<Korvo::MemoryImage>> pictures;
    auto it = pictures.find(rel);
    if (it != pictures.end())
        return it->second.get();
    auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
    if (std::unique_ptr<Korvo::ImageLib::Image> decoded = Korvo::ImageLib::GetImage(rel, true))
        image->SetBits(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), true);
    else
        image.reset();
    return (pictures[rel] = std::move(image)).get();
}

void GiveImage(AnimObject2& anim)
{
    if (anim.sprite != nullptr && anim.sprite->image == nullptr)
        anim.sprite->image = Picture(anim.sprite->imageFile);
}

bool InProgramFolder()
{
    std::error_code error;
    std::filesystem::current_path(KORVO_PROGRAM_DIR, error);
    return !error && std::filesystem::exists("data/road.tr");
}

void BM_MapFrame(benchmark::State& state)
{
    if (!InProgramFolder()) {
        state.SkipWithError("no assembled program folder (build the target program_folder)");
        return;
    }
    Korvo::InitTriangleFillers();
    delete gStagesAdventure;
    gStagesAdventure = new StageList();
    gStagesAdventure->Load("stages/stages.txt");
    {
        MapWidget_t map;
        map.Resize(0, 0, kW, kH);
        map.mScroller.AddBackground(Picture("images/map_back1.png"));
        map.mScroller.AddBackground(Picture("images/map_back2.png"));
        map.mFrame.SetImage(Picture("images/map_frame.png"));
        map.mFrame.x = kW / 2.0f;
        map.mFrame.y = kH / 2.0f;
        for (AnimObject2* anim : {static_cast<AnimObject2*>(&map.mScroller.mWaves), static_cast<AnimObject2*>(&map.mScroller.mWaves2),
                                  static_cast<AnimObject2*>(&map.mScroller.mSmoke), &map.mCloudTemplate,
                                  static_cast<AnimObject2*>(map.mHeroine.get()), &map.mHeroine->blink})
            GiveImage(*anim);
        map.Activate();
        while (map.mClouds.size() < 2)
            map.SpawnCloud();
        Korvo::MemoryImage screen(nullptr);
        screen.Create(kW, kH);
        Korvo::Graphics g(&screen);
        float target = 1.0f;
        for (auto _ : state) {
            if (!map.mScroller.IsGliding()) {
                map.mScroller.SetTarget(target, false);
                target = 1.0f - target;
            }
            map.Update();
            map.Draw(&g);
            benchmark::DoNotOptimize(screen.GetBits());
        }
    }
    delete gStagesAdventure;
    gStagesAdventure = nullptr;
}
BENCHMARK(BM_MapFrame)->Unit(benchmark::kMillisecond);

void BM_LevelListPage(benchmark::State& state)
{
    if (!InProgramFolder()) {
        state.SkipWithError("no assembled program folder (build the target program_folder)");
        return;
    }
    Korvo::InitTriangleFillers();
    delete gStagesSimple;
    gStagesSimple = new StageList();
    gStagesSimple->Load("stages/stagessimple.txt");
    ProfileManager& profiles = ProfileManager::Instance();
    profiles.AddUser(std::make_unique<UserProfile>(u"Bench"));
    for (int level = 0; level < 10; ++level)
        profiles.GetCurrentUser()->progress[UserProfile::kAdventure].levelRecords.push_back(LevelRecord{level, 0, 0, false});
    {
        SimpleWidget_t list;
        list.Resize(0, 0, kW, kH);
        list.Activate();
        for (auto _ : state) {
            list.BuildPage(0);
            benchmark::DoNotOptimize(list.mPreviews[5].get());
        }
        list.Deactivate();
    }
    ProfileManager::DestroyInstance();
    delete gStagesSimple;
    gStagesSimple = nullptr;
    TextTable::Free();
}
BENCHMARK(BM_LevelListPage)->Unit(benchmark::kMillisecond);

// One 1024 x 768 frame of the main menu as the game draws it each update:
// the garden behind, the two drifting cloud layers, the bands and the
// plaque, the halo, Mei with her wings (and their sparkle bursts) and the
// twinkling stars. Without an application the pictures the UI file names
// are drawn here, around the menu's own drawing (the same work).
void BM_MainMenuFrame(benchmark::State& state)
{
    if (!InProgramFolder()) {
        state.SkipWithError("no assembled program folder (build the target program_folder)");
        return;
    }
    Korvo::InitTriangleFillers();
    {
        MainScreen menu;
        menu.Resize(0, 0, kW, kH);
        for (AnimObject2* anim : {&menu.mWings1, &menu.mWings2, static_cast<AnimObject2*>(&menu.mClouds1),
                                  static_cast<AnimObject2*>(&menu.mClouds2)})
            GiveImage(*anim);
        menu.mClouds1.Restart();
        menu.mClouds2.Restart();
        menu.WingEffect().images[0].Borrow(Picture("images/main_girl1.png"));
        menu.WingEffect().images[1].Borrow(Picture("images/main_girl2.png"));
        Korvo::MemoryImage* back = Picture("images/main/back.png");
        Korvo::MemoryImage* top = Picture("images/main_top.png");
        Korvo::MemoryImage* bottom = Picture("images/main_bottom.png");
        Korvo::MemoryImage* plaque = Picture("images/main_title.png");
        Korvo::MemoryImage screen(nullptr);
        screen.Create(kW, kH);
        Korvo::Graphics g(&screen);
        for (auto _ : state) {
            menu.Update();
            if (back != nullptr)
                g.DrawImage(back, 0, 0);
            menu.Draw(&g);
            for (auto [image, x, y] : {std::tuple{top, 0, 0}, std::tuple{bottom, 0, 648}, std::tuple{plaque, 412, 14}})
                if (image != nullptr)
                    g.DrawImage(image, x, y);
            benchmark::DoNotOptimize(screen.GetBits());
        }
    }
    ProfileManager::DestroyInstance();
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
