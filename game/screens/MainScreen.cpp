#include "game/screens/MainScreen.h"

#include "core/StringUtil.h"
#include "framework/app/KorvoAppBase.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/ListWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameServices.h"
#include "game/base/GameSound.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextTable.h"
#include "game/catalogs/StageList.h"
#include "game/catalogs/TilesetManager.h"
#include "game/effects/EffectWingsMainMenu.h"
#include "game/effects/EffectsApp.h"
#include "game/effects/SpriteDescr.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/FlyWidget.h"
#include "game/ui/ScreenSwitch.h"
#include "game/ui/dialogs/HelpWidget.h"
#include "game/ui/dialogs/MessageDialog.h"
#include "game/ui/dialogs/NewUserDialog.h"
#include "game/ui/dialogs/OptionsDialog.h"
#include "game/ui/dialogs/PlayerNotices.h"
#include "game/ui/dialogs/UserNameDialog.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"

#include <cmath>
#include <utility>

using namespace Korvo;

namespace {

// Where the heroine, her halo, her sparkles and the dust her wings shed
// move; their drawing is kept inside it.
constexpr Rect kHeroineArea(60, 180, 400, 440);

// The parts of `band` outside `hole`, none overlapping.
std::vector<Rect> Around(const Rect& band, const Rect& hole)
{
    const Rect cut = band.Intersection(hole);
    if (cut.mWidth <= 0 || cut.mHeight <= 0)
        return {band};
    std::vector<Rect> parts = {
        Rect(band.mX, band.mY, band.mWidth, cut.mY - band.mY),
        Rect(band.mX, cut.mY + cut.mHeight, band.mWidth, band.mY + band.mHeight - cut.mY - cut.mHeight),
        Rect(band.mX, cut.mY, cut.mX - band.mX, cut.mHeight),
        Rect(cut.mX + cut.mWidth, cut.mY, band.mX + band.mWidth - cut.mX - cut.mWidth, cut.mHeight),
    };
    std::erase_if(parts, [](const Rect& r) { return r.mWidth <= 0 || r.mHeight <= 0; });
    return parts;
}

// What decides a frame animation's pixels on the 2D road.
MainScreen::SpriteKey KeyOf(const AnimObject2& anim)
{
    return MainScreen::SpriteKey{anim.PlacedRect(), anim.ShownCell(), anim.sprite != nullptr ? anim.sprite->image
                                                                                              : nullptr,
                                 anim.color.ToInt(), anim.additive};
}

constexpr const char* kMenuButtons[] = {"Game_Adventure", "Game_Simple", "Scores", "Help", "Options", "Exit"};
constexpr const char* kOptionsFile = "ui/options.txt";
constexpr const char* kChangeUserFile = "UI/ChangeUser.txt";

void SetLabel(const UIDescription& ui, const char* name, const std::u16string& text, bool visible = true)
{
    if (auto* label = dynamic_cast<ButtonWidget*>(ui.GetWidget(name))) {
        label->mLabel = text;
        label->SetVisible(visible);
        label->MarkDirty();
    }
}

// A drifting layer from its file, drawn with the menu's own picture of it.
void LoadCloudLayer(DriftAnimObject& layer, const char* file, int imageId)
{
    layer.LoadFromFile(file);
    if (layer.sprite != nullptr) {
        if (MemoryImage* image = GetImageById(imageId))
            layer.sprite->image = image;
    }
    layer.Restart();
}

void FocusOn(Widget* widget)
{
    if (gKorvoAppBase != nullptr && gKorvoAppBase->mWidgetManager != nullptr && !gKorvoAppBase->mShutdown)
        gKorvoAppBase->mWidgetManager->SetFocus(widget);
}

} // namespace

std::string SponsorAddress(const std::u16string& text)
{
    std::string address;
    for (char16_t c : text) {
        // Blanks, control characters and anything past 8 bits make no
        // address a browser should be handed.
        if (c <= u' ' || c >= 0x7F)
            return std::string();
        address += static_cast<char>(c);
    }
    const std::string lower = StringToLower(address);
    for (const char* scheme : {"http://", "https://"}) {
        const std::string prefix = scheme;
        if (lower.size() > prefix.size() && lower.compare(0, prefix.size(), prefix) == 0)
            return address;
    }
    return std::string();
}

MainScreen::MainScreen() : BaseDialogWidget(kDialogId, false), mWingEffect(std::make_unique<EffectWingsMainMenu>())
{
    mWidgetFlagsMod.mAddFlags |= WIDGETFLAGS_UPDATE;
    mEffects.mOwning = true;
    mUI.Load(kUiFile, this);

    mWings1.LoadFromFile("data/wings1.anim");
    mWings1.Restart();
    mWings2.LoadFromFile("data/wings2.anim");
    mWings2.Restart();
    LoadCloudLayer(mClouds1, "data/clouds1.anim", IMAGE_MAIN_CLOUDS1);
    LoadCloudLayer(mClouds2, "data/clouds2.anim", IMAGE_MAIN_CLOUDS2);

    if (const Point* girl = mUI.GetPoint("Girl")) {
        mWingEffect->x = static_cast<float>(girl->mX);
        mWingEffect->y = static_cast<float>(girl->mY);
    }

    const Point* place = mUI.GetPoint("ButtonsXY");
    const Point* size = mUI.GetPoint("ButtonsWH");
    mColumn = ButtonColumn(place != nullptr ? place->mX : 0, place != nullptr ? place->mY : 0,
                           size != nullptr ? size->mX : 0, size != nullptr ? size->mY : 0);
    for (const char* name : kMenuButtons) {
        Widget* button = mUI.GetWidget(name);
        if (button == nullptr)
            platform::OutputDebugText(std::string("Main menu: ") + kUiFile + " has no button \"" + name + "\"\n");
        mColumn.Add(button);
    }
    mColumn.Arrange(true, true, true, true);

    // The sponsor's link shows only when there is an address to open.
    if (Widget* link = mUI.GetWidget("Sponsor"))
        link->SetVisible(!SponsorAddress(GetText("SponsorLink")).empty());
    ShowPlayerName();
}

MainScreen::~MainScreen() = default;

// --- Updates and drawing --------------------------------------------------------------------------

void MainScreen::Update()
{
    BaseDialogWidget::Update();
    mWings1.Update();
    mWings2.Update();
    mClouds1.Update();
    mClouds2.Update();
    mWingEffect->Update();
    mEffects.Update();
    if (!AppDrivesFractionalUpdates())
        UpdateF(1.0f);
    MarkMovingAreas();
}

void MainScreen::MarkMovingAreas()
{
    // Drawn every frame, but only where its pixels change. Outside the
    // heroine's area: each cloud tile that moved by a pixel (its picture's
    // box where it was and where it is). Inside it as well, and there too
    // the halo and the twinkles when their frame changes, the heroine when
    // she moves by a pixel or flaps, and her sparkles' box where it was and
    // where it is (they move every update). A turned sparkle covers the
    // same pixels under any clip, so a box that cuts through another
    // picture redraws that part as the whole redraw has it. The effects of
    // a pop-up or a choice may be anywhere: with any playing, the whole
    // menu.
    const bool whole = !mEffects.IsEmpty();
    if (whole)
        MarkDirty();
    auto mark = [&](const Rect& area, const Rect& clip) {
        const Rect cut = area.Intersection(clip);
        if (!whole && cut.mWidth > 0 && cut.mHeight > 0)
            MarkDirtyArea(cut);
    };
    const Rect sparkles = mWingEffect->BurstBounds().Intersection(kHeroineArea);
    if (!mMovesMarked || sparkles != mSparklesShown || sparkles.mWidth > 0)
        mark(mSparklesShown.Bounding(sparkles), kHeroineArea);
    mSparklesShown = sparkles;
    const AnimObject2* sprites[2] = {&mWings1, &mWings2};
    for (size_t i = 0; i < 2; ++i) {
        const SpriteKey key = KeyOf(*sprites[i]);
        if (mMovesMarked && key == mSpriteKeys[i])
            continue;
        mark(mSpriteKeys[i].placed.Bounding(key.placed), kHeroineArea);
        mSpriteKeys[i] = key;
    }
    const Rect heroine = mWingEffect->PlacedRect();
    const int picture = mWingEffect->GetImageIndex();
    if (!mMovesMarked || heroine != mHeroineShown || picture != mHeroinePicture) {
        mark(mHeroineShown.Bounding(heroine), kHeroineArea);
        mHeroineShown = heroine;
        mHeroinePicture = picture;
    }
    const Rect screen(0, 0, mWidth, mHeight);
    DriftAnimObject* layers[2] = {&mClouds1, &mClouds2};
    for (size_t i = 0; i < 2; ++i) {
        std::vector<Rect> tiles = layers[i]->PlacedTiles();
        std::vector<Rect>& shown = mCloudTiles[i];
        for (size_t t = 0; t < std::max(tiles.size(), shown.size()); ++t) {
            const Rect now = t < tiles.size() ? tiles[t] : Rect();
            const Rect was = t < shown.size() ? shown[t] : Rect();
            if (mMovesMarked && now == was)
                continue;
            for (const Rect& part : Around(was.Bounding(now), kHeroineArea))
                mark(part, screen);
            mark(was.Bounding(now), kHeroineArea);
        }
        shown = std::move(tiles);
    }
    mMovesMarked = true;
}

void MainScreen::UpdateF(float step)
{
    mClouds1.UpdateF(step);
    mClouds2.UpdateF(step);
    ShowPlayerName();
    AskForFirstPlayer();
    mEffects.UpdateF(step);
    mWingEffect->UpdateF(step);
    if (AppDrivesFractionalUpdates())
        MarkMovingAreas();
}

void MainScreen::ShowPlayerName()
{
    const UserProfile* player = ProfileManager::Instance().GetCurrentUser();
    const std::u16string name = player != nullptr ? player->name : std::u16string();
    if (mNameShown && name == mShownName)
        return;
    mNameShown = true;
    mShownName = name;
    SetLabel(mUI, "NameLbl", name);
}

void MainScreen::AskForFirstPlayer()
{
    const ProfileManager& profiles = ProfileManager::Instance();
    if (!mAskForPlayer || profiles.GetCurrentUser() != nullptr || gGameServices == nullptr)
        return;
    // The name dialog is 101: when it is open already (opened by a mode
    // button, say), the menu waits rather than opening a second one; so it
    // does while the player reads a notice about their files (a list found
    // damaged asks for a name only after it was told).
    if (gKorvoAppBase != nullptr && (gKorvoAppBase->GetDialog(GameServices::kUserNameDialogId) != nullptr ||
                                     gKorvoAppBase->GetDialog(PlayerNotices::kDialogId) != nullptr ||
                                     gKorvoAppBase->GetDialog(kPlayersDialogId) != nullptr))
        return;
    mAskForPlayer = false;
    if (profiles.GetUserCount() == 0)
        gGameServices->ShowNewUserDialog(this, 0);
    else
        AskWhoIsPlaying(std::nullopt);
}

void MainScreen::AskWhoIsPlaying(std::optional<GameMode> then)
{
    // Players, but none of them current (a list naming none, the current
    // one deleted): no game starts for nobody, whose progress would be
    // saved nowhere.
    mModeAfterChoice = then;
    if (gKorvoAppBase == nullptr)
        return;
    auto* players = new NewUserDialog(kChangeUserFile, ProfileManager::Instance());
    SetLabel(players->GetUIDescription(), "Heading", GetText("WhoIsPlaying"));
    if (players->mUserList != nullptr && ProfileManager::Instance().GetUserCount() > 0)
        players->mUserList->SetSelect(1);
    players->mDialogListener = this;
    gKorvoAppBase->AddDialogWidget(players);
    FocusOn(players);
}

void MainScreen::Draw(Graphics* g)
{
    mUI.DrawImages(*g, 0);
    mClouds1.Draw(g);
    mClouds2.Draw(g);
    mUI.DrawImages(*g, 1);
    g->PushState();
    g->ClipRect(kHeroineArea.mX, kHeroineArea.mY, kHeroineArea.mWidth, kHeroineArea.mHeight);
    mWings1.Draw(g);
    mWingEffect->Draw(g);
    mWings2.Draw(g);
    g->PopState();
    mEffects.Draw(g);
}

// --- Entry and exit -------------------------------------------------------------------------------

void MainScreen::KeepWhatOpensOverIt()
{
    // The name dialog opens over the menu (at a first start on its own):
    // its pictures are made ready to draw before, not in its first frame.
    effects::KeepImagesNamedIn(UserNameDialog::kGameUiFile);
    // So are the pictures of the shared widget looks (buttons, check boxes)
    // of every pop-up.
    effects::KeepImagesNamedIn("ui/interf.txt");
    // The wings' sparkle bursts start while the menu shows, the select-game
    // pop-up and the help open over it: their files are read before, not in
    // the frame that needs them.
    effects::KeepParticleFile(EffectWingsMainMenu::kBurstFile);
    effects::KeepParticleFile(kSelectGameFile);
    HelpWidget_t::KeepFiles();
}

void MainScreen::PrepareToShow()
{
    KeepWhatOpensOverIt();
    auto prepare = [](Image* image) { effects::PrepareForDrawing(dynamic_cast<MemoryImage*>(image)); };
    for (const UIDescription::StaticPicture& picture : mUI.Pictures())
        prepare(picture.image);
    for (const auto& [name, widget] : mUI.Widgets()) {
        if (auto* button = dynamic_cast<ButtonWidget*>(widget)) {
            for (Image* image : {button->mButtonImage, button->mOverImage, button->mDownImage, button->mDisabledImage})
                prepare(image);
        }
    }
    const AnimObject2* const anims[] = {&mWings1, &mWings2, &mClouds1, &mClouds2};
    for (const AnimObject2* anim : anims) {
        if (anim->sprite != nullptr)
            prepare(anim->sprite->image);
    }
    for (const ImageHolder& image : mWingEffect->images)
        prepare(image.Get());
}

void MainScreen::Activate()
{
    mFadeMusicOnLeave = false;
    mParams[0] = 0;
    KeepWhatOpensOverIt();
    ShowPlayerName();
    gamesound::PlayMenuMusic();
    MarkDirty();
}

void MainScreen::Deactivate()
{
    if (mFadeMusicOnLeave)
        gamesound::FadeOutMusic();
}

// --- Input ----------------------------------------------------------------------------------------

void MainScreen::KeyUp(int key)
{
    if (key == kEscapeKey)
        ButtonDepress(kExit);
    else if (key == kF1Key)
        ButtonDepress(kHelp);
}

void MainScreen::ButtonMouseEnter(int id)
{
    // The menu's own hover sound is a description of its own; elsewhere it
    // is a wave of "base".
    if (id != -1)
        gamesound::PlayByName("MouseEnter");
}

void MainScreen::ButtonDepress(int id)
{
    gamesound::PlayByName("MouseDown", true);
    switch (id) {
    case kSimple:
        ChooseMode(GameMode::Simple);
        break;
    case kAdventure:
        ChooseMode(GameMode::Adventure);
        break;
    case kOptions:
        if (gKorvoAppBase != nullptr) {
            // With the keys, so that Escape leaves it (and not the menu).
            auto* options = new OptionsDialog(kOptionsFile);
            gKorvoAppBase->AddDialogWidget(options);
            FocusOn(options);
        }
        break;
    case kHelp: {
        if (gKorvoAppBase == nullptr)
            break;
        // The help is its panel, in the middle of the screen: a click beside
        // it turns no page.
        auto* help = new HelpWidget_t(false);
        gKorvoAppBase->AddDialogWidget(help);
        FocusOn(help);
        break;
    }
    case kScores:
        if (gGameServices != nullptr)
            gGameServices->SwitchScreen(ScreenCode::kMainMenuToHighScores);
        break;
    case kExit:
        if (gGameServices != nullptr && gGameServices->ShowMessageBox(kQuitQuestion) && gKorvoAppBase != nullptr)
            gKorvoAppBase->Shutdown();
        break;
    case kChangePlayer:
        if (gKorvoAppBase != nullptr) {
            // With the keys, so that Escape cancels it.
            auto* players = new NewUserDialog(kChangeUserFile, ProfileManager::Instance());
            gKorvoAppBase->AddDialogWidget(players);
            FocusOn(players);
        }
        break;
    case kSponsor: {
        const std::string address = SponsorAddress(GetText("SponsorLink"));
        if (address.empty())
            platform::OutputDebugText("Main menu: \"SponsorLink\" holds no web address; nothing is opened\n");
        else if (gKorvoAppBase != nullptr)
            gKorvoAppBase->OpenURL(address, false);
        break;
    }
    default:
        break;
    }
}

// --- The mode choice ------------------------------------------------------------------------------

void MainScreen::ChooseMode(GameMode mode)
{
    if (gGameServices != nullptr)
        gGameServices->SetGameMode(mode);
    ProfileManager& profiles = ProfileManager::Instance();
    const ProgressRecord* record = profiles.GetProgress();
    if (gTilesetManager != nullptr && gTilesetManager->GetCount() > 0) {
        int index = record != nullptr ? record->tilesetIndex : 0;
        if (index < 0 || index >= gTilesetManager->GetCount())
            index = 0;
        gTilesetManager->Select(index);
    }
    if (profiles.GetUserCount() == 0) {
        // The mode starts once the player is made (the name dialog's answer).
        if (gGameServices != nullptr)
            gGameServices->ShowNewUserDialog(this, kFromMenuFlag);
        return;
    }
    if (record == nullptr) {
        // The mode starts once a player is chosen.
        AskWhoIsPlaying(mode);
        return;
    }
    if (record != nullptr && record->gameStarted) {
        OpenSelectGame();
        return;
    }
    DialogButtonDepress(kNewGameDialogId, 1);
}

void MainScreen::OpenSelectGame()
{
    auto* popup = new FlyWidget_t(kSelectGameFile, kSelectGameDialogId, true);
    // Escape leaves it, the game neither continued nor begun anew.
    popup->mEscapeId = kLeaveButton;
    // Enter goes on with the game.
    popup->mEnterId = kContinueButton;
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    const bool adventure = CurrentGameMode() == GameMode::Adventure;
    UIDescription& ui = popup->GetUIDescription();
    std::u16string levelName;
    if (record != nullptr) {
        const StageList* stages = CurrentStageList();
        const Stage* stage = stages != nullptr ? stages->GetStage(record->stageIndex) : nullptr;
        const StageLevel* level = stage != nullptr ? stage->GetLevel(record->levelPosition, record->gameType) : nullptr;
        if (level != nullptr)
            levelName = GetText(level->mName);
    }
    // The bare figures, "12,345" and "2-3" (stage and level); their
    // captions are the file's own labels and go with them.
    SetLabel(ui, "ScoreLbl", record != nullptr ? FormatWithCommas(record->totalScore) : std::u16string(), adventure);
    SetLabel(ui, "LevelNameLbl", levelName, adventure);
    SetLabel(ui, "StageLbl",
             record != nullptr ? StringToWString(StrFormat("%d-%d", record->stageIndex + 1, record->levelPosition + 1))
                               : std::u16string(),
             adventure);
    for (const char* caption : {"ScoreCaption", "StageCaption"})
        if (Widget* label = ui.GetWidget(caption))
            label->SetVisible(adventure);
    popup->mDialogListener = this;
    if (gKorvoAppBase != nullptr) {
        gKorvoAppBase->AddDialogWidget(popup);
        FocusOn(popup);
    } else {
        delete popup;
    }
}

void MainScreen::AskBeforeNewGame()
{
    // The select-game pop-up goes first, so that only the question shows.
    if (gKorvoAppBase == nullptr)
        return;
    gKorvoAppBase->KillDialog(kSelectGameDialogId);
    // Answered through DialogButtonDepress as the box flies out: nothing
    // waits here, the pop-up that reported is not under the question.
    MessageDialog* question = MakeMessageBox(kNewGameQuestion);
    if (question == nullptr)
        return;
    question->mDialogListener = this;
    gKorvoAppBase->AddDialogWidget(question);
    FocusOn(question);
}

void MainScreen::ContinueGame()
{
    const ProgressRecord* record = ProfileManager::Instance().GetProgress();
    int code =
        CurrentGameMode() == GameMode::Adventure ? ScreenCode::kMainMenuToMap : ScreenCode::kMainMenuToSimpleList;
    if (record != nullptr && record->levelSaved) {
        mFadeMusicOnLeave = true;
        code = ScreenCode::kMainMenuToBoard;
    }
    if (gGameServices != nullptr)
        gGameServices->SwitchScreen(code);
}

void MainScreen::StartNewGame(int button)
{
    ProfileManager& profiles = ProfileManager::Instance();
    const int gameType = button - 1;
    profiles.StartNewGame();
    profiles.SetGameType(gameType);
    if (StageList* stages = CurrentStageList())
        stages->mGameType = gameType;
    int code = ScreenCode::kMainMenuToComix;
    if (CurrentGameMode() == GameMode::Simple) {
        profiles.AddLevelRecord(0);
        profiles.AddLevelRecord(1);
        code = ScreenCode::kMainMenuToSimpleList;
    }
    profiles.SaveCurrentUser();
    if (gGameServices != nullptr)
        gGameServices->SwitchScreen(code);
}

void MainScreen::CreatePlayerFromNameDialog()
{
    const UserNameDialog* dialog = OpenUserNameDialog();
    if (dialog == nullptr)
        return;
    const std::u16string name = dialog->GetName();
    const bool fromMenu = dialog->mFlag == kFromMenuFlag;
    ProfileManager& profiles = ProfileManager::Instance();
    // Two players of one name would share one file.
    if (name.empty() || profiles.FindUserByName(name))
        return;
    AddNewPlayer(profiles, name);
    profiles.SaveCurrentUser();
    platform::OutputDebugText("Players: " + WStringToString(name) + " created\n");
    ShowPlayerName();
    if (fromMenu)
        ButtonDepress(CurrentGameMode() == GameMode::Adventure ? kAdventure : kSimple);
}

void MainScreen::DialogButtonDepress(int dialogId, int buttonId)
{
    FocusOn(this);
    switch (dialogId) {
    case kSelectGameDialogId:
        if (buttonId == kContinueButton)
            ContinueGame();
        else if (buttonId == kNewGameButton)
            AskBeforeNewGame();
        break;
    case kQuestionDialogId:
        // The game under way is replaced only on the player's OK.
        if (buttonId == MessageDialog::kOk)
            DialogButtonDepress(kNewGameDialogId, 1);
        break;
    case kNewGameDialogId:
        if (buttonId >= 1 && buttonId <= 3)
            StartNewGame(buttonId);
        break;
    case GameServices::kUserNameDialogId:
        if (buttonId == UserNameDialog::kOkButton)
            CreatePlayerFromNameDialog();
        break;
    case kPlayersDialogId: {
        const std::optional<GameMode> mode = std::exchange(mModeAfterChoice, std::nullopt);
        ShowPlayerName();
        if (mode.has_value() && ProfileManager::Instance().GetCurrentUser() != nullptr)
            ChooseMode(*mode);
        break;
    }
    default:
        break;
    }
    if (gKorvoAppBase != nullptr)
        gKorvoAppBase->KillDialog(dialogId);
}
