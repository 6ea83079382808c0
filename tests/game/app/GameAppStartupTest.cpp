// The game application's start-up on the headless host: its settings and
// title, the order of the start-up steps, the resource groups behind the
// loading screen, the resource error, a close while loading, a display switch
// while loading, the bonuses.
#include "tests/support/GameAppTestSupport.h"
#include "tests/support/XServerSupport.h"

#include "audio/SoundLib.h"
#include "core/IniFile.h"
#include "framework/resources/ResourceManager.h"
#include "game/base/Bonuses.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/effects/EffectWingsMainMenu.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/SpriteDescr.h"
#include "game/screens/LogosScreen.h"
#include "game/screens/MainScreen.h"
#include "game/screens/TitleScreen.h"
#include "game/catalogs/BacksTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/minigames/memory/MemoryInfo.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/WidgetStyles.h"
#include "graphics/MemoryImage.h"
#include "graphics/display/DDImage.h"
#include "raster/TriRasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gametest {
namespace {

std::vector<std::string> Before(const std::vector<std::string>& record, const std::string& step)
{
    auto it = std::find(record.begin(), record.end(), step);
    return std::vector<std::string>(record.begin(), it);
}

bool Has(const std::vector<std::string>& record, const std::string& step)
{
    return std::find(record.begin(), record.end(), step) != record.end();
}

TEST(GameAppSettings, TheConstructorSetsTheGamesDefaults)
{
    AppEnvironment env(WideHost());
    TestGameApp app(env.mDir.Path());
    EXPECT_EQ(gApp, &app);
    EXPECT_EQ(app.mWidth, 1024);
    EXPECT_EQ(app.mHeight, 768);
    EXPECT_EQ(app.mFullScreenBitDepth, 32);
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.4);
    EXPECT_DOUBLE_EQ(app.mSfxVolume, 0.85);
    EXPECT_TRUE(app.mNoSoundNeeded);
    EXPECT_TRUE(app.mAutoEnable3D);
    EXPECT_FALSE(app.mSoftVSyncWait);
    EXPECT_FALSE(app.mAutoStartLoadingThread);
    EXPECT_FALSE(app.mDebugKeysEnabled);
    EXPECT_EQ(app.mCompanyName, "Orvane");
    EXPECT_EQ(app.mProductName, "Tessaline Mahjong");
    EXPECT_EQ(app.mRegKey, "Tessaline");
    EXPECT_EQ(app.mProductVersion, "1.0");
    EXPECT_TRUE(app.IsAdventureMode());
    app.SetGameMode(GameMode::Simple);
    EXPECT_FALSE(app.IsAdventureMode());
}

TEST(GameAppSettings, TheConstructorInstallsTheTriangleFillers)
{
    AppEnvironment env(WideHost());
    for (Korvo::TriangleFiller& filler : Korvo::gTriangleFillers)
        filler = nullptr;
    TestGameApp app(env.mDir.Path());
    for (Korvo::TriangleFiller filler : Korvo::gTriangleFillers)
        ASSERT_NE(filler, nullptr);
}

TEST(GameAppSettings, TheTitleTakesTheGameNameOnlyFromANonEmptyEntry)
{
    struct Case {
        const char* termins; // null: no text table at all
        std::u16string title;
    };
    const Case cases[] = {
        {nullptr, u"Tessaline Mahjong - 1.0"},
        {"[Main]\r\nLoading=Loading\r\n", u"Tessaline Mahjong - 1.0"},
        {"[Main]\r\nGameName=\r\n", u"Tessaline Mahjong - 1.0"},
        {"[Main]\r\nGameName=   \r\n", u"Tessaline Mahjong - 1.0"},
        {"[Main]\r\nGameName= Mahjong \xE9t\xE9 \r\n", u"Mahjong \u00E9t\u00E9 - 1.0"},
    };
    for (const Case& c : cases) {
        AppEnvironment env(WideHost());
        if (c.termins != nullptr)
            testsupport::WriteFile(env.mDir / "termins.txt", c.termins);
        TestGameApp app(env.mDir.Path());
        EXPECT_EQ(app.mTitle, c.title) << (c.termins ? c.termins : "(none)");
    }
}

TEST(GameAppSettings, BonusesTakeTheirDefaultsUnlessTheSettingsSayOtherwise)
{
    struct Case {
        const char* settings;
        std::vector<int> expected; // time, simple, season, flower, gold, minigame
    };
    const Case cases[] = {
        {"", {1000, 150, 400, 350, 500, 2000}},
        {"[Other]\r\nTimeBonus=1\r\n", {1000, 150, 400, 350, 500, 2000}},
        {"[Bonuses]\r\nTimeBonus=10\r\nBonusGold=7\r\n", {10, 150, 400, 350, 7, 2000}},
        {"[bonuses]\r\nTimeBonus=1\r\nBonusSimple=2\r\nBonusSeason=3\r\nBonusFlower=4\r\nBonusGold=5\r\n"
         "BonusMinigame=6\r\n",
         {1, 2, 3, 4, 5, 6}},
        // Values the board's sums cannot take are held within 0 and kMaxBonus.
        {"[Bonuses]\r\nTimeBonus=2147483647\r\nBonusSimple=-5\r\nBonusSeason=99999999999\r\nBonusGold=100000\r\n"
         "BonusMinigame=-2147483648\r\n",
         {kMaxBonus, 0, kMaxBonus, 350, 100000, 0}},
    };
    for (const Case& c : cases) {
        IniFile_t file;
        file.Parse(c.settings, std::string(c.settings).size(), true);
        LoadBonuses(file);
        EXPECT_EQ((std::vector<int>{gTimeBonus, gBonusSimple, gBonusSeason, gBonusFlower, gBonusGold, gBonusMinigame}),
                  c.expected)
            << c.settings;
    }
}

TEST(GameAppStartup, RunsItsStepsInOrderAndLoadsEveryGroupBehindTheLoadingScreen)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    testsupport::WriteFile(env.mDir / "data/settings.txt", "[Bonuses]\r\nBonusGold=9\r\n");
    // The catalogs of the screens come from the program folder; the clothes
    // file is missing and leaves its catalog empty.
    testsupport::WriteFile(env.mDir / "ui/interf.txt", "[Button]\r\nType=Button\r\nImage=IMAGE_TITLE_BACK\r\n");
    testsupport::WriteFile(env.mDir / "data/backs.txt", "[pond]\r\nImage=pond\r\nPoints=10,20\r\n");
    // One jewel's picture is a file of its own, the other a resource's.
    testsupport::WriteFile(env.mDir / "data/jewels.txt",
                           "[amber]\r\nImage=amber\r\n[jade]\r\nImage=IMAGE_HELP_BACK\r\n");
    WritePicture(env.mDir / "images/jewels/amber.png", 40, 40);
    testsupport::WriteFile(env.mDir / "data/memories.txt", "[garden]\r\nRows=4\r\n[pond]\r\nCols=2\r\n");
    // Styles of an earlier run do not survive a new start-up.
    gWidgetStyles["Stale"] = std::make_unique<ButtonStyle>();
    TestGameApp app(env.mDir.Path());
    app.Init();
    ASSERT_NE(FindWidgetStyle("Button"), nullptr);
    EXPECT_EQ(FindWidgetStyle("Button")->kind, WidgetKind::Button);
    EXPECT_EQ(FindWidgetStyle("Stale"), nullptr);
    EXPECT_EQ(gBacksTable.mRecords.size(), 1u);
    EXPECT_EQ(gJewelCatalog.mTypes.size(), 2u);
    ASSERT_EQ(gMemoryInfoList.GetCount(), 2);
    EXPECT_EQ(gMemoryInfoList.GetAt(0).rows, 4);
    EXPECT_EQ(gClothesCatalog.ItemCount(), 0);
    EXPECT_EQ(gBonusGold, 9);
    EXPECT_EQ(gTimeBonus, 1000);
    EXPECT_FALSE(app.mIsWindowed);
    EXPECT_TRUE(app.mVSyncUpdates);
    EXPECT_TRUE(app.mWaitForVSync);
    EXPECT_TRUE(app.mWidgetManager->mDefaultBelowModalFlagsMod.mRemoveFlags & Korvo::WIDGETFLAGS_UPDATE);
    EXPECT_EQ(app.GetStartupRecord(),
              (std::vector<std::string>{"tileset manager, images manager, sprite cache", "stage lists", "backgrounds",
                                        "settings", "styles", "clothes", "jewels", "characters", "bonuses", "logos"}));

    // Until the logos exist, the first update hands over.
    app.UpdateFrames();
    app.WaitForLoadingThread();
    std::vector<std::string> record = app.GetStartupRecord();
    record.erase(record.begin(), record.begin() + 10);
    auto only = [&record](const std::vector<std::string>& steps) {
        std::vector<std::string> kept;
        for (const std::string& step : record)
            if (std::find(steps.begin(), steps.end(), step) != steps.end())
                kept.push_back(step);
        return kept;
    };
    // The threads' steps interleave; each thread's order holds.
    const std::vector<std::string> main = {"logos finished", "manifest", "sound storages", "loading thread",
                                           "cursors",        "title screen", "title shown"};
    EXPECT_EQ(only(main), main);
    const std::vector<std::string> loading = {
        "group Init",  "tilesets",       "group TitleScreen", "layout graphics", "data folder",  "players",
        "scores",      "tileset",        "music lists",       "group Game",      "group Vostrel",
        "sprite group", "sprite images", "jewel images",      "rooms",           "screens",      "clothes images"};
    EXPECT_EQ(only(loading), loading);
    // The title comes once the loading thread has what it needs (its
    // groups, the players, the music lists), not before.
    const std::vector<std::string> untilTitle = Before(record, "cursors");
    for (const char* step : {"group Init", "group TitleScreen", "players", "scores", "music lists"})
        EXPECT_TRUE(std::find(untilTitle.begin(), untilTitle.end(), step) != untilTitle.end()) << step;

    EXPECT_EQ(app.mNumLoadingThreadTasks, 99 + 1);
    EXPECT_EQ(app.mCompletedLoadingThreadTasks, 99 + 1);
    EXPECT_NE(GetFontById(FONT_DEFAULT), nullptr);
    EXPECT_NE(GetImageById(IMAGE_TITLE_PROGRESS), nullptr);
    EXPECT_NE(GetImageById(IMAGE_HELP_BACK), nullptr);
    // The loading thread made the jewels' pictures: the board can show them.
    ASSERT_EQ(gJewelCatalog.mTypes.size(), 2u);
    ASSERT_NE(gJewelCatalog.mTypes[0].GetImage(), nullptr);
    EXPECT_EQ(gJewelCatalog.mTypes[0].GetImage()->GetWidth(), 40);
    EXPECT_EQ(gJewelCatalog.mTypes[1].GetImage(), GetImageById(IMAGE_HELP_BACK));
    EXPECT_TRUE(std::filesystem::is_directory(env.mData + "/Orvane/Tessaline Mahjong"));
    TitleScreen* title = app.Screen<ScreenRole::Title>();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->mWidth, 1024);

    // The main loop's completion: the sound library starts and the title is told.
    // The title hands over to the main menu at once; without one it stays,
    // and its bar can be judged.
    ASSERT_NE(app.Screens(), nullptr);
    app.Screens()->SetScreen(ScreenRole::MainMenu, nullptr);
    app.DoUpdateFrames();
    record = app.GetStartupRecord();
    EXPECT_TRUE(Has(record, "sound"));
    EXPECT_TRUE(Has(record, "title told"));
    EXPECT_TRUE(app.SoundLibrary().Running());
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kEffectsGroup), 85);
    EXPECT_EQ(Sound::GetGroupVolume(gamesound::kMusicGroup), 40);
    EXPECT_TRUE(title->mLoadingDone);

    // The loading screen draws the whole bar once loading is done.
    Korvo::DDImage* screen = app.mDDInterface != nullptr ? app.mDDInterface->GetScreenImage() : nullptr;
    ASSERT_NE(screen, nullptr);
    Korvo::Graphics g(screen);
    title->Draw(&g);
    EXPECT_EQ(title->mLastBarWidth, 40);

    app.Shutdown();
    EXPECT_FALSE(Sound::IsSoundInitialized());
    EXPECT_TRUE(Has(app.GetStartupRecord(), "shut down"));
}

// A layout registers its sprite's image while the layouts' graphics are
// prepared, before the resources exist.
class SpriteRegisteringApp : public TestGameApp {
public:
    using TestGameApp::TestGameApp;
    void InitLayoutGraphics() override
    {
        TestGameApp::InitLayoutGraphics();
        mShadow = GetSprite("data/shadow.spr", false, true);
    }
    SpriteDescr* mShadow = nullptr;
};

TEST(GameAppStartup, SpriteImagesRegisteredAtStartAreCountedLoadedAndResolvedOnTheLoadingThread)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WritePicture(env.mDir / "images/shadow.png", 16, 8);
    testsupport::WriteFile(env.mDir / "data/shadow.spr", "[Main]\r\nImageFile=images/shadow\r\nRects=0,0,8,8\r\n"
                                                         "ColCount=2\r\nRowCount=1\r\n");
    {
        SpriteRegisteringApp app(env.mDir.Path());
        app.Init();
        app.UpdateFrames();
        app.WaitForLoadingThread();
        ASSERT_NE(app.mShadow, nullptr);
        // One counted step more than the manifest's groups, and the bar ends full.
        EXPECT_EQ(app.mNumLoadingThreadTasks, 99 + 1 + 1);
        EXPECT_EQ(app.mCompletedLoadingThreadTasks, app.mNumLoadingThreadTasks);
        ASSERT_NE(app.mShadow->image, nullptr);
        EXPECT_EQ(app.mShadow->image->GetWidth(), 16);
        EXPECT_EQ(app.mShadow->cells.size(), 2u);
        app.Shutdown();
    }
    // The application's end deletes the cached descriptions.
    EXPECT_EQ(SpriteCache::Find("data/shadow.spr"), nullptr);
}

TEST(GameAppStartup, AStoredWindowedModeStartsWindowedWithoutVerticalSyncPacing)
{
    AppEnvironment env(WideHost());
    {
        TestGameApp first(env.mDir.Path());
        first.Init();
        EXPECT_FALSE(first.mIsWindowed);
    }
    TestGameApp app(env.mDir.Path());
    ASSERT_TRUE(app.RegistryWriteInteger("ScreenMode", 0));
    app.Init();
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_FALSE(app.mVSyncUpdates);
    EXPECT_FALSE(app.mWaitForVSync);
}

TEST(GameAppStartup, AMissingIdOfAnEarlyGroupEndsTheRunWithTheResourceError)
{
    for (const char* missing : {"IMAGE_CUSTOM_TEXT", "IMAGE_TITLE_PROGRESS"}) {
        AppEnvironment env(WideHost());
        WriteProgramFolder(env.mDir.Path(), {missing});
        TestGameApp app(env.mDir.Path());
        app.Init();
        try {
            app.UpdateFrames();
            FAIL() << "no exit for " << missing;
        } catch (const ExitCalled& exit) {
            EXPECT_EQ(exit.code, 1);
        }
        ASSERT_FALSE(env.mBoxes.empty());
        EXPECT_NE(env.mBoxes.back().text.find(missing), std::string::npos) << env.mBoxes.back().text;
        // Neither the title nor the groups counted on its bar follow.
        EXPECT_FALSE(Has(app.GetStartupRecord(), "title screen"));
        EXPECT_FALSE(Has(app.GetStartupRecord(), "group Game"));
    }
}

TEST(GameAppStartup, AMissingIdOfTheGameGroupShowsTheErrorAndAsksForShutDown)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path(), {"IMAGE_POLLEN"});
    {
        TestGameApp app(env.mDir.Path());
        app.Init();
        app.UpdateFrames();
        app.WaitForLoadingThread();
        ASSERT_FALSE(env.mBoxes.empty());
        EXPECT_NE(env.mBoxes.back().text.find("IMAGE_POLLEN"), std::string::npos);
        EXPECT_TRUE(app.mYieldMainThread);
        EXPECT_FALSE(Has(app.GetStartupRecord(), "group Game"));
        // The title is never told.
        app.DoUpdateFrames();
        EXPECT_FALSE(Has(app.GetStartupRecord(), "title told"));
    }
    // Ended without the orderly shut-down, the application still stops the
    // sound library, whose worker would otherwise outlive the process's
    // static objects.
    EXPECT_FALSE(Sound::IsSoundInitialized());
}

TEST(GameAppStartup, AClosedApplicationStopsLoadingAfterTheCurrentResource)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    TestGameApp app(env.mDir.Path());
    app.Init();
    app.LoadResourceManifest();
    app.mShutdown = true;
    app.LoadCountedGroups(); // on this thread, as the loading thread would
    EXPECT_EQ(app.mCompletedLoadingThreadTasks, 1);
    EXPECT_TRUE(env.mBoxes.empty());
    EXPECT_FALSE(Has(app.GetStartupRecord(), "group Game"));
    app.mShutdown = false;
}

// A picture the loading thread has made but not finished: its decoder has
// not yet asked for its pixels. It notes whether the display's
// re-initialisation, which goes over every live picture, reached it.
class PictureInTheMaking : public Korvo::DDImage {
public:
    using DDImage::DDImage;
    void DeleteNativeData() override
    {
        mReached = true;
        DDImage::DeleteNativeData();
    }
    void ReInit() override
    {
        mReached = true;
        DDImage::ReInit();
    }
    std::atomic<bool> mReached{false};
};

// While it makes the screens, the loading thread holds such a picture until
// the display's re-initialisation, asked for meanwhile on the main thread,
// has either gone over the pictures or waits for loading to end; then its
// "decoder" asks for the pixels and the screens are made.
class DisplaySwitchWhileLoadingApp : public TestGameApp {
public:
    using TestGameApp::TestGameApp;
    void CreateScreens() override
    {
        auto picture = std::make_unique<PictureInTheMaking>(mDDInterface);
        mHolding = true;
        testsupport::WaitUntil([this] {
            const std::vector<std::string> record = GetStartupRecord();
            return mSwitched.load() ||
                   std::find(record.begin(), record.end(), "display waits for loading") != record.end();
        });
        mReachedWhileMade = picture->mReached.load();
        picture->Create(64, 48);
        picture->GetBits();
        picture.reset();
        TestGameApp::CreateScreens();
    }
    std::atomic<bool> mHolding{false};
    std::atomic<bool> mSwitched{false};
    std::atomic<bool> mReachedWhileMade{false};
};

// Alt+Enter over the title while the game loads: the display's pictures are
// remade once the loading thread is done, never while it makes one. Reached
// half made, a picture got its pixels from both threads at once, and one
// thread's were lost (with a full-screen picture decoded into them).
TEST(GameAppStartup, ADisplaySwitchWhileLoadingWaitsForThePicturesTheLoadingThreadMakes)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    DisplaySwitchWhileLoadingApp app(env.mDir.Path());
    app.Init();
    app.UpdateFrames();
    ASSERT_TRUE(testsupport::WaitUntil([&app] { return app.mHolding.load(); }));
    ASSERT_FALSE(app.mIsWindowed);
    app.SwitchScreenModeWindowed(true);
    app.mSwitched = true;
    app.WaitForLoadingThread();
    EXPECT_TRUE(app.mIsWindowed);
    EXPECT_FALSE(app.mReachedWhileMade.load());
    EXPECT_TRUE(Has(app.GetStartupRecord(), "display waits for loading"));
    EXPECT_TRUE(Has(app.GetStartupRecord(), "screens"));
}

// With a splash picture in the folder the logos come first, in the widget
// tree, and hand over to the start-up at their end (here cut short by a
// click); the title follows.
TEST(GameAppStartup, TheSplashLogosComeFirstAndHandOverAtTheirEnd)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WritePicture(env.mDir / "branding/splash1.png", 40, 30);
    TestGameApp app(env.mDir.Path());
    app.Init();
    LogosScreen* logos = app.Screen<ScreenRole::Logos>();
    ASSERT_NE(logos, nullptr);
    EXPECT_TRUE(app.mWidgetManager->HasWidget(logos));
    app.UpdateFrames();
    EXPECT_FALSE(app.Startup().LogosFinished());
    EXPECT_EQ(app.Screen<ScreenRole::Title>(), nullptr);
    logos->MouseDownCount(5, 5, 1);
    for (int i = 0; i < 300 && !app.Startup().LogosFinished(); ++i)
        app.UpdateFrames();
    app.WaitForLoadingThread();
    EXPECT_TRUE(app.Startup().LogosFinished());
    EXPECT_FALSE(app.mWidgetManager->HasWidget(logos));
    ASSERT_NE(app.Screen<ScreenRole::Title>(), nullptr);
    EXPECT_TRUE(app.mWidgetManager->HasWidget(app.Screen<ScreenRole::Title>()));
}

// A group the title needs fails behind the logos: the error ends the run at
// once, not when the logos have run out.
TEST(GameAppStartup, AnEarlyGroupThatFailsBehindTheLogosEndsTheRunWithoutWaitingForThem)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path(), {"IMAGE_CUSTOM_TEXT"});
    WritePicture(env.mDir / "branding/splash1.png", 40, 30);
    TestGameApp app(env.mDir.Path());
    app.Init();
    try {
        for (int i = 0; i < 3; ++i) {
            app.DoUpdateFrames();
            app.DrawDirtyStuff();
        }
        app.WaitForLoadingThread();
        app.DoUpdateFrames();
        FAIL() << "no exit";
    } catch (const ExitCalled& exit) {
        EXPECT_EQ(exit.code, 1);
    }
    EXPECT_FALSE(app.Startup().LogosFinished());
    ASSERT_FALSE(env.mBoxes.empty());
    EXPECT_NE(env.mBoxes.back().text.find("IMAGE_CUSTOM_TEXT"), std::string::npos) << env.mBoxes.back().text;
}

// Starts the game with its first logo fading in and on the screen, lets the
// loading thread finish behind it (it takes the machine's time), then clicks
// the logos away.
void LoadBehindTheLogoAndSkipIt(TestGameApp& app)
{
    app.Init();
    ASSERT_NE(app.Screen<ScreenRole::Logos>(), nullptr);
    for (int i = 0; i < 3; ++i) {
        app.DoUpdateFrames();
        app.DrawDirtyStuff();
    }
    EXPECT_FALSE(app.Startup().LogosFinished());
    EXPECT_EQ(app.Screen<ScreenRole::Title>(), nullptr);
    app.WaitForLoadingThread();
    app.Screen<ScreenRole::Logos>()->MouseDownCount(5, 5, 1);
}

// Loading runs on its thread from the first logo's first frame. A click that
// skips the logos leaves their quick fade-out and dark pause (99 updates);
// by then the game is loaded, the title shows with its bar full and hands
// over to the menu on the next update, as on a fast machine.
TEST(GameAppStartup, WithLoadingBehindTheLogosTheMenuFollowsTheSkippedLogosAtOnce)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WritePicture(env.mDir / "branding/splash1.png", 40, 30);
    TestGameApp app(env.mDir.Path());
    ASSERT_NO_FATAL_FAILURE(LoadBehindTheLogoAndSkipIt(app));
    int updates = 0;
    bool loadedAtTitle = false;
    int barAtTitle = -1;
    auto menuShown = [&app] {
        const MainScreen* menu = app.Screen<ScreenRole::MainMenu>();
        return menu != nullptr && app.Screens()->NewScreen() == menu && !app.Screens()->IsSwitching() &&
               menu->mVisible;
    };
    while (updates < 1000 && !menuShown()) {
        const bool titleBefore = app.Screen<ScreenRole::Title>() != nullptr;
        app.DoUpdateFrames();
        ++updates;
        if (const TitleScreen* title = app.Screen<ScreenRole::Title>(); !titleBefore && title != nullptr) {
            loadedAtTitle = app.mLoadingThreadCompleted.load();
            barAtTitle = title->mLastBarWidth;
            // The logos' span stays as it is: fade-out and dark pause.
            EXPECT_EQ(updates, 99);
        }
    }
    EXPECT_TRUE(loadedAtTitle);
    EXPECT_EQ(barAtTitle, 40);
    EXPECT_TRUE(menuShown());
    EXPECT_LE(updates, 99 + 2);
    // The order the player sees holds: the logos, the title, then the menu
    // (the title was told only once it had shown).
    const std::vector<std::string> record = app.GetStartupRecord();
    const std::vector<std::string> untilTold = Before(record, "title told");
    EXPECT_TRUE(std::find(untilTold.begin(), untilTold.end(), "title shown") != untilTold.end());
    EXPECT_TRUE(std::find(untilTold.begin(), untilTold.end(), "logos finished") != untilTold.end());
}

// Once the title has handed over to the menu, nothing holds its pictures any
// more: neither its group nor the game's slots, so they are freed.
TEST(GameAppStartup, TheTitlesPicturesGoWhenItHandsOver)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WritePicture(env.mDir / "branding/splash1.png", 40, 30);
    TestGameApp app(env.mDir.Path());
    ASSERT_NO_FATAL_FAILURE(LoadBehindTheLogoAndSkipIt(app));
    auto handedOver = [&app] {
        const TitleScreen* title = app.Screen<ScreenRole::Title>();
        return title != nullptr && title->mHandedOver;
    };
    for (int updates = 0; updates < 1000 && !handedOver(); ++updates) {
        if (app.Screen<ScreenRole::Title>() != nullptr) {
            EXPECT_NE(GetImageById(IMAGE_TITLE_BACK), nullptr);
        }
        app.DoUpdateFrames();
    }
    ASSERT_TRUE(handedOver());
    for (int id : {IMAGE_TITLE_BACK, IMAGE_TITLE_PROGRESS}) {
        EXPECT_EQ(GetImageById(id), nullptr) << id;
        const auto* record = dynamic_cast<const Korvo::ResourceManager::ImageRes*>(
            app.mResourceManager->mImageMap.at(GetResourceName(id)).get());
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->mImage.GetImage(), nullptr) << id;
    }
    EXPECT_EQ(app.mResourceManager->mLoadedGroups.count("TitleScreen"), 0u);
    // The other groups' pictures stay.
    EXPECT_NE(GetImageById(IMAGE_HELP_BACK), nullptr);
}

// Once loaded, the game makes the title's and the menu's pictures ready to
// draw while the skipped logos end in the dark: the menu then follows them
// without first preparing its pictures (on the 2D road their premultiplied
// copies, on the 3D road their textures).
TEST(GameAppStartup, TheMenusPicturesAreMadeReadyWhileTheSkippedLogosEndInTheDark)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WritePicture(env.mDir / "branding/splash1.png", 40, 30);
    // The menu's backdrop, a picture file of its own.
    WritePicture(env.mDir / "images/menuback.png", 64, 48);
    testsupport::WriteFile(env.mDir / "ui/main.txt",
                           "[Back]\r\nType=Image\r\nImage=images/menuback.png\r\nPosition=0,0,64,48\r\nLevel=0\r\n");
    TestGameApp app(env.mDir.Path());
    ASSERT_NO_FATAL_FAILURE(LoadBehindTheLogoAndSkipIt(app));
    const LogosScreen& logos = *app.Screen<ScreenRole::Logos>();
    for (int i = 0; i < 200 && logos.mState != LogosScreen::kDark; ++i)
        app.DoUpdateFrames();
    ASSERT_EQ(logos.mState, LogosScreen::kDark);
    app.DoUpdateFrames();
    ASSERT_FALSE(app.Startup().LogosFinished());
    const std::vector<std::string> record = app.GetStartupRecord();
    const std::vector<std::string> untilReady = Before(record, "menu made ready");
    EXPECT_TRUE(std::find(untilReady.begin(), untilReady.end(), "logos skipped") != untilReady.end());
    EXPECT_TRUE(Has(record, "menu made ready"));

    MainScreen* menu = app.Screen<ScreenRole::MainMenu>();
    ASSERT_NE(menu, nullptr);
    auto ready = [](const Korvo::Image* picture) {
        const auto* image = dynamic_cast<const Korvo::MemoryImage*>(picture);
        return image != nullptr && (effects::Is3D() ? image->mTexture != nullptr : image->mNativeAlpha != nullptr);
    };
    const auto& pictures = menu->GetUIDescription().Pictures();
    ASSERT_FALSE(pictures.empty());
    for (const UIDescription::StaticPicture& picture : pictures)
        EXPECT_TRUE(ready(picture.image));
    for (const ImageHolder& heroine : menu->WingEffect().images)
        EXPECT_TRUE(heroine.Get() == nullptr || ready(heroine.Get()));
    EXPECT_TRUE(ready(GetImageById(IMAGE_TITLE_PROGRESS)));
}

// The menu's tune is read before the menu shows; the puzzles' tune and the
// board's tracks behind it, once the menu has drawn its first frame, and
// they are then kept: none reads its file when it starts in play.
TEST(GameAppStartup, TheBoardsTracksAreReadBehindTheMenuAndKeptForPlay)
{
    AppEnvironment env(WideHost());
    WriteProgramFolder(env.mDir.Path());
    WritePicture(env.mDir / "branding/splash1.png", 40, 30);
    // The game's own music description and tracks.
    const std::filesystem::path program = KORVO_PROGRAM_DIR;
    std::filesystem::copy_file(program / "sounddescr/Background", env.mDir / "sounddescr/Background");
    std::filesystem::create_directories(env.mDir / "sounds/music");
    for (const char* track : {"mainmenu.ogg", "puzzle.ogg", "pond.ogg", "lanterns.ogg"})
        std::filesystem::copy_file(program / "sounds/music" / track, env.mDir / (std::string("sounds/music/") + track));
    testsupport::WriteFile(env.mDir / "sounds/music/music.txt", "[Playlists]\r\n1=pond,lanterns\r\n2=lanterns\r\n");
    TestGameApp app(env.mDir.Path());
    ASSERT_NO_FATAL_FAILURE(LoadBehindTheLogoAndSkipIt(app));
    auto told = [&app] { return Has(app.GetStartupRecord(), "title told"); };
    for (int updates = 0; updates < 1000 && !told(); ++updates) {
        app.DoUpdateFrames();
        app.DrawDirtyStuff();
    }
    ASSERT_TRUE(told());
    ASSERT_TRUE(app.SoundLibrary().Running());
    std::vector<std::string> record = app.GetStartupRecord();
    // The menu's tune came with the sounds, on the loading thread; the other
    // tracks wait for the menu's first frame.
    const std::vector<std::string> untilTold = Before(record, "title told");
    EXPECT_TRUE(std::find(untilTold.begin(), untilTold.end(), "sounds kept") != untilTold.end());
    EXPECT_FALSE(Has(record, "music kept"));
    app.DoUpdateFrames();
    EXPECT_FALSE(Has(app.GetStartupRecord(), "music kept"));
    for (int frames = 0; frames < 3; ++frames) {
        app.DrawDirtyStuff();
        app.DoUpdateFrames();
    }
    EXPECT_TRUE(testsupport::WaitUntil([&app] { return Has(app.GetStartupRecord(), "music kept"); }));

    for (const char* track : {"mainmenu.ogg", "puzzle.ogg", "pond.ogg", "lanterns.ogg"})
        std::filesystem::remove(env.mDir / (std::string("sounds/music/") + track));
    for (const char* track : {gamesound::kMenuMusic, gamesound::kPuzzleMusic, "music/pond", "music/lanterns"}) {
        Sound::PlayMusic(track, 0, 0);
        EXPECT_NE(Sound::GetCurrentMusicHandle(), 0u) << track;
        EXPECT_EQ(Sound::GetCurrentMusicName(), track);
    }
    app.Shutdown();
}

} // namespace
} // namespace gametest
