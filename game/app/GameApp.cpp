#include "game/app/GameApp.h"

#include "audio/SoundLib.h"
#include "core/StringUtil.h"
#include "core/storage/FileStg.h"
#include "framework/app/RepeatedPictures.h"
#include "framework/widgets/Dialog.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/Bonuses.h"
#include "game/base/GameSound.h"
#include "game/base/ImagesManager.h"
#include "game/effects/EffectSprites.h"
#include "game/effects/SpriteDescr.h"
#include "game/minigames/ISpy/RoomList.h"
#include "game/screens/ComixWidget.h"
#include "game/screens/GameOverWidget.h"
#include "game/screens/HistoryWidjet2.h"
#include "game/app/DeveloperStart.h"
#include "game/app/GameCatalogs.h"
#include "game/screens/LogosScreen.h"
#include "game/board/BoardScreen.h"
#include "game/screens/ClothesWidget.h"
#include "game/screens/MainScreen.h"
#include "game/screens/MapWidget.h"
#include "game/screens/SimpleWidget.h"
#include "game/screens/TitleScreen.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/HighScoresDialog.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "game/ui/dialogs/TipWidget.h"
#include "game/app/DeveloperMiniGame.h"
#include "game/app/DeveloperPopups.h"
#include "game/ui/dialogs/FocusPause.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "game/ui/dialogs/PlayerNotices.h"
#include "game/ui/WidgetStyles.h"
#include "game/catalogs/BacksTable.h"
#include "game/catalogs/ClothesCatalog.h"
#include "game/catalogs/JewelCatalog.h"
#include "game/catalogs/MusicList.h"
#include "game/catalogs/PersCatalog.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"
#include "game/base/ResourceIds.h"
#include "game/catalogs/StageList.h"
#include "game/base/TextTable.h"
#include "game/layout/Layouts.h"
#include "game/profile/ProfileManager.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/ScoreTable.h"
#include "game/catalogs/TilesetManager.h"
#include "game/minigames/memory/MemoryInfo.h"
#include "platform/files/Files.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/Process.h"
#include "platform/system/ProgramImage.h"
#include "platform/window/MessageBox.h"
#include "raster/TriRasterizer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace Korvo;

GameApp* gApp = nullptr;

namespace {

// Widgets below a modal dialog are neither clicked nor updated.
void StopUpdatesBelowModal(WidgetManager* manager)
{
    if (manager != nullptr)
        manager->mDefaultBelowModalFlagsMod.mRemoveFlags |= WIDGETFLAGS_UPDATE;
}

Stg_t* OpenFolderStorage(const std::string& path)
{
    if (path.empty())
        return nullptr;
    return new FileStg_t(nullptr, path, false);
}

// The first player, from the name dialog the developer's switch opens: made,
// saved at once so that its file is there, and the dialog closed.
class FirstPlayerPrompt : public DialogListener {
public:
    void DialogButtonDepress(int dialogId, int result) override
    {
        ProfileManager& profiles = ProfileManager::Instance();
        const UserNameDialog* dialog = OpenUserNameDialog();
        const std::u16string name = dialog != nullptr ? dialog->GetName() : std::u16string();
        if (dialogId == GameServices::kUserNameDialogId && result == UserNameDialog::kOkButton && !name.empty() &&
            !profiles.FindUserByName(name)) {
            AddNewPlayer(profiles, name);
            profiles.SaveCurrentUser();
            platform::OutputDebugText("Players: " + WStringToString(name) + " created\n");
        }
        if (gKorvoAppBase != nullptr)
            gKorvoAppBase->KillDialog(dialogId);
    }
};

} // namespace

// The start-up's view of this application: the few facts and actions its
// stages need, each on the main thread.
class GameApp::StartupLink : public StartupHost {
public:
    explicit StartupLink(GameApp& app) : mApp(app) {}

    void Record(const std::string& step) override { mApp.Record(step); }
    bool IsShutDown() const override { return mApp.mShutdown; }
    bool IsYielding() const override { return mApp.mYieldMainThread; }
    LogosView Logos() const override
    {
        const LogosScreen* logos = mApp.Screen<ScreenRole::Logos>();
        if (logos == nullptr)
            return LogosView::None;
        if (logos->mState == LogosScreen::kNotStarted)
            return LogosView::NotStarted;
        return logos->mState == LogosScreen::kDark ? LogosView::Dark : LogosView::Showing;
    }
    int DrawCount() const override { return mApp.mDrawCount; }
    bool LoadingThreadDone() const override { return mApp.mLoadingThreadCompleted; }
    bool TitleGroupsFailed() override { return mApp.mTitleGroups.Current() == TitleGroupsGate::State::Failed; }
    bool WaitForTitleGroups() override { return mApp.mTitleGroups.Wait(); }
    bool MenuMade() const override { return mApp.Screen<ScreenRole::MainMenu>() != nullptr; }
    void MakeMenuReady() override
    {
        mApp.Screen<ScreenRole::MainMenu>()->PrepareToShow();
        TitleScreen::PrepareToShow();
    }
    void BeginLoading() override { mApp.BeginLoading(); }
    void EndWithTitleGroupsError() override
    {
        mApp.mYieldMainThread = true;
        mApp.ShowResourceError(true);
    }
    void YieldToLoadingThread(bool yield) override { mApp.mYieldToLoadingThread = yield; }
    void RemoveLogos() override
    {
        // It stays allocated (its update is still running) and goes with the
        // application.
        LogosScreen* logos = mApp.Screen<ScreenRole::Logos>();
        if (logos != nullptr && logos->mParent != nullptr)
            logos->mParent->RemoveWidget(logos);
    }
    void ShowTitle() override { mApp.ShowTitle(); }
    bool StartSound() override
    {
        return mApp.mSound.StartAfterLoading([this] { return mApp.StartSoundLibrary(); }, mApp.GetSfxVolume(),
                                             mApp.GetMusicVolume());
    }
    void TellLoadingDone() override { mApp.TellLoadingDone(); }
    void EndLoading() override { KeepRepeatedPictures(false); }
    bool SoundRunning() const override { return mApp.mSound.Running(); }
    void StartLateMusic() override { mApp.mLateMusic.Start(); }
    std::string DeveloperPopupAsked() override { return ::DeveloperPopupAsked(); }
    int DeveloperMiniGameAsked() override { return ::DeveloperMiniGameAsked(); }
    bool HostMiniGameOnBoard(int game) override
    {
        if (devstart::Parse(std::getenv(devstart::kVariable)).code != ScreenCode::kMapToBoard)
            return false;
        ::HostMiniGameOnBoard(mApp.Screen<ScreenRole::Board>(), game);
        return true;
    }
    void SkipMenuFirstPlayerPrompt() override
    {
        if (MainScreen* menu = mApp.Screen<ScreenRole::MainMenu>())
            menu->SkipFirstPlayerPrompt();
    }
    void OpenDeveloperPopup(const std::string& name) override { ::OpenDeveloperPopup(name); }
    void OpenDeveloperMiniGame(int game) override
    {
        if (mApp.mDeveloperGameHost == nullptr)
            mApp.mDeveloperGameHost = std::make_unique<DeveloperMiniGame>(mApp);
        mApp.mDeveloperGameHost->Open(game);
    }

private:
    GameApp& mApp;
};

GameApp::GameApp(const std::string& programFolder)
    : mStartupLink(std::make_unique<StartupLink>(*this)), mStartup(std::make_unique<GameStartup>(*mStartupLink)),
      mLateMusic([this](const std::string& step) { Record(step); }, [this] { return mSound.Running(); },
                 [this] { KeepLateMusicTracks(); }),
      mSound(mLateMusic)
{
    gApp = this;
    gGameServices = this;
    // The game's pictures come and go by screens and levels, up to three
    // megabytes each: each large one keeps pages of its own, so that what it
    // leaves goes back to the system rather than stay as a hole in the heap.
    platform::KeepLargeBlocksApart(kLargeBlockBytes);

    mMusicVolume = 0.4;
    mSfxVolume = 0.85;
    mFullScreenBitDepth = 32;
    mIsWindowed = false; // the first run is full screen; "ScreenMode" overrides
    // All sound and music go through the game's sound library: the
    // framework's music player is the silent one, its sound manager has no
    // window.
    mNoSoundNeeded = true;
    mAutoEnable3D = true;
    mVSyncUpdates = true;
    mWaitForVSync = true;
    mSoftVSyncWait = false;
    mAutoStartLoadingThread = false; // started behind the first logo
    mDebugKeysEnabled = false;

    InitTriangleFillers();

    mProgramFolder = programFolder;
    if (mProgramFolder.empty())
        mProgramFolder = GetFileDir(platform::ProgramPath(), false);
    while (mProgramFolder.size() > 1 && (mProgramFolder.back() == '/' || mProgramFolder.back() == '\\'))
        mProgramFolder.pop_back();
    if (!mProgramFolder.empty()) {
        platform::SetCurrentFolder(mProgramFolder);
        // The framework's start-up makes this the current folder again.
        mChangeDirTo = mProgramFolder;
    }

    // Handed to the sound library after the logos.
    mDescrStorage = OpenFolderStorage(mProgramFolder.empty() ? std::string() : mProgramFolder + "/sounddescr");
    mWaveStorage = OpenFolderStorage(mProgramFolder.empty() ? std::string() : mProgramFolder + "/sounds");

    mCompanyName = "Orvane";
    mProductName = "Tessaline Mahjong";
    mRegKey = "Tessaline";
    mProductVersion = "1.0";
    std::u16string title = StringToWString(mProductName);

    TextTable& texts = TextTable::Instance();
    texts.Load("termins.txt");
    // The game's own name may come from the text table; a missing or empty
    // entry keeps the product name.
    if (texts.HasText("GameName") && !texts.GetText("GameName").empty())
        title = StringToWString(WStringToString(texts.GetText("GameName")));
    title += u" - ";
    title += StringToWString(mProductVersion);
    mTitle = title;

    mWidth = kScreenWidth;
    mHeight = kScreenHeight;
    mDebugKeysEnabled = false;

    mCatalogs = std::make_unique<GameCatalogs>(this);
    Record("tileset manager, images manager, sprite cache");
}

GameApp::~GameApp()
{
    // The loading thread may still fill what is deleted below, and the
    // late tracks read from the sound storages released below.
    mLateMusic.Stop();
    WaitForLoadingThread();
    if (mLoadingThread.joinable())
        mLoadingThread.join();
    KeepRepeatedPictures(false);

    // Pop-ups and mini-games still open at the exit use the screens and the
    // catalogs freed below.
    DeleteAllDialogs();
    // The screens go with their switch, which owns them.
    mScreenSwitch.reset();

    // Then the catalogs and the managers of their pictures, in the order
    // their owner declares them.
    mCatalogs.reset();
    // The shared image fonts of the UI files are images of this application:
    // they go with it, not at the program's exit after it.
    ReleaseUiFonts();
    std::vector<MusicPlaylist>().swap(gMusicPlaylists);
    SaveOnExit();
    TextTable::Free();
    ClearResourceSlots();

    // A run that ends without the orderly shut-down (a failed load, or an
    // application simply deleted) still stops the sound library's worker,
    // which would otherwise outlive everything it uses.
    mSound.ShutdownIfRunning();
    if (Sound::GetWaveStorage() == mWaveStorage)
        Sound::SetWaveStorage(nullptr);
    if (Sound::GetDescrStorage() == mDescrStorage)
        Sound::SetDescrStorage(nullptr);
    if (mWaveStorage != nullptr)
        mWaveStorage->Release();
    if (mDescrStorage != nullptr)
        mDescrStorage->Release();
    if (gGameServices == this)
        gGameServices = nullptr;
    if (gApp == this)
        gApp = nullptr;
}

// --- Start-up ------------------------------------------------------------------------------------

void GameApp::InitHook()
{
    // Paced by vertical sync in full screen only.
    mVSyncUpdates = !mIsWindowed;
    mWaitForVSync = !mIsWindowed;
    StopUpdatesBelowModal(mWidgetManager);
    mScreenSwitch = std::make_unique<ScreenSwitch>(*mWidgetManager, kScreenWidth, kScreenHeight);

    LoadCatalogs();
    LoadBonuses(mSettings);
    Record("bonuses");
    ShowLogos();
    mStartup->OnLogosShown();
}

void GameApp::LoadCatalogs()
{
    mCatalogs->LoadStageLists("stages/stages.txt", "stages/stagessimple.txt", "data/trajectories.dat");
    Record("stage lists");
    // Every catalog reader below leaves its catalog empty when its file is
    // missing; start-up goes on.
    gBacksTable.Load("data/backs.txt");
    Record("backgrounds");
    // The settings come after the stages, trajectories and backgrounds and
    // before the catalogs of the screens: styles, clothes, jewels and the
    // characters.
    mSettings.LoadFromFile("data/settings.txt", true);
    Record("settings");
    // Read once, before any screen makes a skinned widget from them.
    gWidgetStyles.clear();
    LoadWidgetStyles("ui/interf.txt");
    Record("styles");
    gClothesCatalog.Load("data/clothes.txt");
    Record("clothes");
    gJewelCatalog.Load("data/jewels.txt");
    Record("jewels");
    gPersCatalog.Load("data/Pers.txt");
    Record("characters");
    gPuzzleInfoList.Clear();
    gPuzzleInfoList.LoadFromFile(kPuzzleListFile);
    // The memory boards' catalog.
    gMemoryInfoList.Clear();
    gMemoryInfoList.LoadFromFile(MemoryInfoList::kFileName);
}

void GameApp::ShowLogos()
{
    Record("logos");
    LogosScreen* logos = mScreenSwitch->Own(
        ScreenRole::Logos,
        std::make_unique<LogosScreen>([this] { OnLogosFinished(); }, [this] { Record("logos skipped"); }));
    logos->Resize(0, 0, kScreenWidth, kScreenHeight);
    mWidgetManager->AddWidget(logos);
    mWidgetManager->SetFocus(logos);
}

void GameApp::OnLogosFinished() { mStartup->OnLogosFinished(); }

void GameApp::BeginLoading()
{
    // Until loading is done, a picture file decoded twice is not decoded
    // again (button faces, list cards): start-up's biggest repeated work.
    KeepRepeatedPictures(true);
    LoadResourceManifest();
    Record("manifest");
    if (mYieldMainThread)
        return;
    // The sound library opens now (it reads only its small descriptions);
    // the loading thread reads every wave and track it will play.
    Sound::SetWaveStorage(mWaveStorage);
    Sound::SetDescrStorage(mDescrStorage);
    Record("sound storages");
    mSound.OpenEarly(mHWnd);
    Record("loading thread");
    StartLoadingThread();
}

bool GameApp::LoadTitleGroups()
{
    if (!mResourceManager->LoadResources("Init") || !ExtractInitResources(*mResourceManager))
        return false;
    Record("group Init");
    LoadTilesets();
    if (!mResourceManager->LoadResources("TitleScreen") || !ExtractTitleScreenResources(*mResourceManager))
        return false;
    Record("group TitleScreen");

    InitLayoutGraphics();
    // Counted once the layouts have registered their sprite images: the
    // loading thread loads those as the images manager's unnamed group, one
    // counted step each, so the bar ends full.
    mNumLoadingThreadTasks = gImagesManager->GetNumResources("") + mResourceManager->GetNumResources("Vostrel") +
                             mResourceManager->GetNumResources("Game");

    MakeDirectories(GetAppDataFolder());
    Record("data folder");
    LoadPlayers();
    LoadScores();
    SelectPlayerTileset();
    LoadMusicLists();
    return true;
}

void GameApp::ShowTitle()
{
    SetCursorImage(CURSOR_POINTER, GetImageById(IMAGE_CUSTOM_POINTER));
    SetCursorImage(CURSOR_HAND, GetImageById(IMAGE_CUSTOM_HAND));
    SetCursorImage(CURSOR_DRAGGING, GetImageById(IMAGE_CUSTOM_DRAGGING));
    SetCursorImage(CURSOR_TEXT, GetImageById(IMAGE_CUSTOM_TEXT));
    SetAlwaysCustomCursor(true);
    Record("cursors");

    TitleScreen* title =
        mScreenSwitch->Own(ScreenRole::Title, std::make_unique<TitleScreen>([this] { FreeTitleScreenResources(); }));
    title->Resize(0, 0, kScreenWidth, kScreenHeight);
    mWidgetManager->AddWidget(title);
    mWidgetManager->SetFocus(title);
    Record("title screen");
    // When loading ended behind the logos the bar shows full at once.
    // Drawn and presented at once: nothing that follows (the layouts'
    // graphics, the players, the loading thread) keeps it off the screen
    // until the next draw of the loop.
    Screen<ScreenRole::Title>()->MarkDirty();
    if (DrawDirtyStuff())
        Record("title shown");
    StopUpdatesBelowModal(mWidgetManager);
}

void GameApp::LoadTilesets()
{
    if (gTilesetManager != nullptr)
        gTilesetManager->Load("tilesets/tilesets.set");
    Record("tilesets");
}
void GameApp::InitLayoutGraphics()
{
    Record("layout graphics");
    InitLayoutsGraphics();
    // The board effects' animations load their pictures with the layouts'.
    effects::RegisterEffectSprites();
}
void GameApp::LoadPlayers()
{
    // A notice about the player's files may open in any frame, also in
    // play: its box's description is read now.
    IniFile_t::KeepFile(PlayerNotices::kUiFile);
    ProfileManager& profiles = ProfileManager::Instance();
    profiles.Load(GetAppDataFolder() + "users.dat");
    // The stage lists count the levels of the current record's game type.
    if (const ProgressRecord* record = profiles.GetProgress()) {
        for (StageList* stages : {gStagesAdventure, gStagesSimple})
            if (stages != nullptr)
                stages->mGameType = record->gameType;
    }
    Record("players");
}
void GameApp::LoadScores()
{
    ScoreTable::Instance().Load(GetAppDataFolder() + "scoretable.dat");
    Record("scores");
}
void GameApp::SelectPlayerTileset()
{
    // The current player's record names the tileset; without a player, or
    // with a tileset the catalog no longer holds, it is the first.
    if (gTilesetManager != nullptr) {
        const ProgressRecord* record = ProfileManager::Instance().GetProgress();
        int index = record != nullptr ? record->tilesetIndex : 0;
        if (index < 0 || index >= gTilesetManager->GetCount())
            index = 0;
        // Every tileset's faces are loaded now, behind the title: the menu,
        // the comic and the level list switch tilesets while they show, and
        // a switch then reads no file. Two sets of 49 small faces cost about
        // 2 MB.
        gTilesetManager->KeepAllFaces();
        gTilesetManager->Select(index);
    }
    Record("tileset");
}

void GameApp::LoadMusicLists()
{
    LoadMusicPlaylists("sounds/music/music.txt");
    Record("music lists");
}
void GameApp::ResolveSpriteImages()
{
    Record("sprite images");
    SpriteCache::ResolveImages();
}
void GameApp::ResolveJewelImages()
{
    // Each kind's picture, for the board to place and the player to see and
    // click: a jewel without one would be invisible and out of reach.
    gJewelCatalog.ResolveImages();
    Record("jewel images");
}
void GameApp::LoadRooms()
{
    // Without the file (or with an empty one) there are no rooms, and the
    // hidden-object games make no game.
    gRoomList.LoadFromFile("data/rooms.txt");
    Record("rooms");
}
void GameApp::CreateScreens()
{
    // The switch owns every screen; without it (no widget manager) there is
    // nothing to show them.
    if (mScreenSwitch == nullptr)
        return;
    ScreenSwitch& screens = *mScreenSwitch;
    screens.Own(ScreenRole::HighScores, std::make_unique<HighScoresDialog>(ScoreTable::Instance(), -1));
    // Hidden at full size; the switch shows each when a code leads to it.
    auto place = [&screens](ScreenRole role, auto screen) {
        auto* made = screens.Own(role, std::move(screen));
        made->Resize(0, 0, kScreenWidth, kScreenHeight);
        made->SetVisible(false);
    };
    place(ScreenRole::Map, std::make_unique<MapWidget_t>());
    place(ScreenRole::SimpleList, std::make_unique<SimpleWidget_t>());
    place(ScreenRole::Board, std::unique_ptr<BaseDialogWidget>(CreateBoardScreen()));
    place(ScreenRole::MainMenu, std::make_unique<MainScreen>());
    place(ScreenRole::Clothes, std::make_unique<ClothesWidget_t>());
    Record("screens");
    // The story screens; the game-over pages leave to the high scores when
    // the board told that screen the final score entered the table.
    place(ScreenRole::Comix, std::make_unique<ComixWidget>());
    place(ScreenRole::GameOver, std::make_unique<GameOverWidget>([this] {
              const HighScoresDialog* scores = Screen<ScreenRole::HighScores>();
              return scores != nullptr && scores->mParams[0] == 1;
          }));
    place(ScreenRole::History, std::make_unique<HistoryWidjet2_t>());
}

void GameApp::TellFinalScoreRow(int row)
{
    HighScoresDialog* scores = Screen<ScreenRole::HighScores>();
    if (scores == nullptr)
        return;
    scores->mParams[0] = row != -1 ? 1 : 0;
    scores->MarkRow(row);
}

void GameApp::ResolveClothesImages()
{
    // The doll of the clothes screen and of the level-complete dialog draws
    // these.
    gClothesCatalog.LoadImages();
    Record("clothes images");
}
void GameApp::SaveOnExit()
{
    // Before the players were read nothing is written over (their paths are
    // still empty); nor is a file that cannot be read, or a damaged one
    // whose notice the player has not seen (game/profile/SaveFiles.h).
    mSavingOnExit = true;
    ProfileManager::Instance().SaveCurrentUser();
    ProfileManager::DestroyInstance();
    ScoreTable::Instance().Save();
    ScoreTable::DestroyInstance();
    // Every save reaches the disk before the program ends.
    savefiles::Finish();
    mSavingOnExit = false;
    Record("saved");
}

void GameApp::TellTitleLoadingDone()
{
    Record("title told");
    if (ShowDeveloperStartScreen())
        return;
    if (TitleScreen* title = Screen<ScreenRole::Title>())
        title->OnLoadingDone();
    if (AsksFirstPlayer() && ProfileManager::Instance().GetUserCount() == 0 && mWidgetManager != nullptr) {
        mFirstPlayerPrompt = std::make_unique<FirstPlayerPrompt>();
        ShowNewUserDialog(mFirstPlayerPrompt.get(), 0);
        platform::OutputDebugText("Players: name dialog open\n");
    }
}

bool GameApp::AsksFirstPlayer()
{
    const char* value = std::getenv("KORVO_ASK_FIRST_PLAYER");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool GameApp::ShowDeveloperStartScreen()
{
    const devstart::StartScreen start = devstart::Parse(std::getenv(devstart::kVariable));
    if (start.code == 0)
        return false;
    const GameMode before = GetGameMode();
    SetGameMode(start.mode);
    if (!SwitchScreen(start.code)) {
        SetGameMode(before);
        return false;
    }
    // The title leaves as it does when it hands over.
    Record("developer start screen");
    if (TitleScreen* title = Screen<ScreenRole::Title>()) {
        title->mHandedOver = true;
        if (title->mParent != nullptr)
            title->mParent->RemoveWidget(title);
    }
    FreeTitleScreenResources();
    return true;
}

bool GameApp::LoadGroupCounted(ResourceManager& manager, const std::string& group)
{
    manager.StartLoadResources(group);
    while (manager.LoadNextResource()) {
        ++mCompletedLoadingThreadTasks;
        if (mShutdown || mYieldMainThread)
            return false;
    }
    return !manager.HadError();
}

void GameApp::LoadingThreadProc()
{
    // Loading keeps the main thread's priority. Below it, on a core that a
    // busy program shares, loading had a fifth of the core behind the logos
    // and the menu came a second after them; the logos' frames take a few ms
    // each, and the main thread, asleep between them, still has the core as
    // soon as it wakes.
    const bool titleReady = LoadTitleGroups();
    mTitleGroups.Tell(titleReady ? TitleGroupsGate::State::Ready : TitleGroupsGate::State::Failed);
    // A failed early group ends the run from the main thread, with its error.
    if (!titleReady || mShutdown || mYieldMainThread)
        return;
    LoadCountedGroups();
}

void GameApp::LoadCountedGroups()
{
    auto fail = [this] {
        ShowResourceError(false);
        mYieldMainThread = true;
        Shutdown();
    };
    const bool gameLoaded = LoadGroupCounted(*mResourceManager, "Game");
    if (mShutdown || mYieldMainThread)
        return;
    if (!gameLoaded || !ExtractGameResources(*mResourceManager)) {
        fail();
        return;
    }
    Record("group Game");
    if (!LoadGroupCounted(*mResourceManager, "Vostrel")) {
        if (!mShutdown && !mYieldMainThread)
            fail();
        return;
    }
    Record("group Vostrel");
    if (!LoadGroupCounted(*gImagesManager, "")) {
        if (!mShutdown && !mYieldMainThread)
            fail();
        return;
    }
    Record("sprite group");
    ResolveSpriteImages();
    ResolveJewelImages();
    LoadRooms();
    CreateScreens();
    ResolveClothesImages();
    if (mSound.OpenedEarly() && !mShutdown && !mYieldMainThread) {
        mSound.Keep();
        Record("sounds kept");
    }
}

void GameApp::KeepLateMusicTracks() { mLateMusic.KeepTracks(); }

void GameApp::KeepLateMusicNow() { mLateMusic.KeepNow(); }

bool GameApp::StartSoundLibrary() { return mSound.Open(mHWnd) && mSound.Keep(); }

void GameApp::LoadingThreadCompleted() { mStartup->OnLoadingCompleted(); }

void GameApp::TellLoadingDone()
{
    TellTitleLoadingDone();
    if (TitleScreen* title = Screen<ScreenRole::Title>())
        title->MarkDirty();
}

void GameApp::PreDisplayInitHook()
{
    // The framework waits for the loading thread before it goes over the
    // pictures: the start-up record tells the wait.
    if (mLoadingThreadStarted && !mLoadingThreadCompleted)
        Record("display waits for loading");
}

void GameApp::FreeTitleScreenResources()
{
    // The slots hold the title's pictures too: emptied first, the group's
    // unloading frees them.
    ClearTitleScreenSlots();
    if (mResourceManager != nullptr)
        mResourceManager->DeleteResources("TitleScreen");
    mStartup->OnTitleHandedOver();
}

void GameApp::ShutdownHook()
{
    // It reads from the library's storages.
    mLateMusic.Stop();
    mSound.Shutdown();
    if (mWidgetManager != nullptr)
        mWidgetManager->RemoveAllWidgets(false, false);
    gBacksTable.ReleaseCurrentImage();
    Record("shut down");
}

// --- Updates and focus ---------------------------------------------------------------------------

void GameApp::UpdateFrames()
{
    if (!mStartup->Step())
        return;
    mSound.NudgeMusic(mUpdateCount);
    mStartup->OpenDeveloperAsks();
    WatchDeveloperPopup();
    if (mDeveloperGameHost != nullptr)
        mDeveloperGameHost->Watch();
    // The saves reach the disk off the main thread: one that failed is
    // told within a quarter of a second, not only at the next save.
    if (mUpdateCount % 25 == 0)
        savefiles::ReportFailures();
    if (mNotices != nullptr)
        mNotices->SetCanShow(mScreenSwitch != nullptr && mScreenSwitch->LastCode() != 0 &&
                             !mScreenSwitch->IsSwitching());
    KorvoAppBase::UpdateFrames();
}

void GameApp::GotFocus() { mSound.OnFocusReturned(GetSfxVolume()); }

void GameApp::LostFocus()
{
    PauseBoardOnFocusLost(GetFocusPausableBoard());
}

void GameApp::DialogButtonDepress(int dialogId, int /*buttonId*/) { KillDialog(dialogId); }

// --- Services ------------------------------------------------------------------------------------

uint32_t GameApp::PlaySoundByName(const std::string& name, bool asBaseWave)
{
    return gamesound::PlayByName(name, asBaseWave);
}

StageList* GameApp::CurrentStageList() const { return StagesOfMode(GetGameMode()); }

void GameApp::FadeOutMusic() { gamesound::FadeOutMusic(); }

void GameApp::FadeOutEffectSounds() { gamesound::FadeOutEffectSounds(); }

void GameApp::TellSaveFailed(const std::string& fileName, int error)
{
    std::fprintf(stderr, "Could not save %s (%s); the file keeps what it held before.\n",
                 platform::DiskPath(fileName, true).c_str(), std::strerror(error));
    // At exit there is no screen left to tell it on.
    if (mSavingOnExit || mWidgetManager == nullptr || mShutdown)
        return;
    Notices().TellSaveFailed(fileName, error);
}

void GameApp::TellFileKeptAside(const std::string& fileName, const std::string& keptPath, const std::string& lostKey,
                                const std::u16string& lostDetail)
{
    if (keptPath.empty())
        std::fprintf(stderr, "%s is damaged and could not be copied aside; it is not written over.\n",
                     platform::DiskPath(fileName, true).c_str());
    else
        std::fprintf(stderr, "%s is damaged; its bytes are kept in %s.\n", platform::DiskPath(fileName, true).c_str(),
                     keptPath.c_str());
    if (mSavingOnExit || mWidgetManager == nullptr || mShutdown)
        return;
    Notices().TellFileKeptAside(fileName, keptPath, lostKey, lostDetail);
}

void GameApp::TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey)
{
    std::fprintf(stderr, "%s cannot be read (%s); it is not written over.\n",
                 platform::DiskPath(fileName, true).c_str(), std::strerror(error));
    if (mSavingOnExit || mWidgetManager == nullptr || mShutdown)
        return;
    Notices().TellFileUnreadable(fileName, error, heldKey);
}

bool GameApp::NoticePending() const { return mNotices != nullptr && mNotices->Pending(); }

PlayerNotices& GameApp::Notices()
{
    // Held until the first screen after the title is in place, and while
    // screens change: the screen that joins the tree would cover the box.
    if (!mNotices)
        mNotices = std::make_unique<PlayerNotices>(false);
    return *mNotices;
}

void GameApp::ShowNewUserDialog(DialogListener* listener, int flag)
{
    auto* dialog = new UserNameDialog("UI/NewUser.txt");
    dialog->mDialogListener = listener;
    dialog->mFlag = flag;
    // Registering it replaces a name dialog still open (and deletes that
    // one after the current update).
    AddDialogWidget(dialog);
}

bool GameApp::SwitchScreen(int code)
{
    return mScreenSwitch != nullptr && mScreenSwitch->Switch(code);
}

bool GameApp::ShowMessageBox(int kind) { return RunMessageBox(kind); }

int GameApp::GetOpenTipId()
{
    Dialog* dialog = GetDialog(kTipDialogId);
    if (dialog == nullptr)
        return kNoTip;
    TipWindow* tip = dynamic_cast<TipWindow*>(dialog);
    return tip != nullptr ? tip->GetTipId() : kNoTip;
}

void GameApp::CloseTipWindow(bool keepYoungTip)
{
    CloseOpenTip(*this, keepYoungTip);
}
