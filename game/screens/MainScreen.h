// The main menu: the heroine with her wings over drifting clouds, the
// current player's name, and a column of six buttons (adventure, simple
// mode, high scores, help, options, exit), with a button that changes the
// player and the sponsor's link. Every other screen comes back here.
//
// Choosing a mode continues the game of that mode or starts a new one: with
// no player yet the name dialog asks first (and the mode starts once the
// player is made); a started game asks, in the select-game pop-up, whether
// to continue it (the board for a saved level, else the map or the level
// list) or to begin anew, which a question confirms before the game under
// way is lost; otherwise a new game begins (the comic in the
// adventure, the level list with its first two levels open in the simple
// mode).
//
// On a first start with no players the menu asks for a name once, as soon
// as it runs, unless the name dialog is already open. With players but none
// current (a list that names none, the current player deleted) it asks who
// is playing, in the players' pop-up, and a mode button asks the same before
// its game starts: no game is played for nobody.
#pragma once

#include "game/base/GameServices.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/DriftAnimObject.h"
#include "game/effects/ObjectsManager.h"
#include "game/ui/BaseDialogWidget.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/ButtonColumn.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class EffectWingsMainMenu;
class FlyWidget_t;

class MainScreen : public BaseDialogWidget {
public:
    static constexpr int kDialogId = 1;
    // Buttons of "ui/main.txt".
    static constexpr int kSimple = 1;
    static constexpr int kOptions = 2;
    static constexpr int kHelp = 3;
    static constexpr int kScores = 4;
    static constexpr int kExit = 5;
    static constexpr int kAdventure = 11;
    static constexpr int kChangePlayer = 33;
    static constexpr int kSponsor = 777;
    // The pop-ups it answers: the select-game pop-up (its id comes from its
    // file), the new game (answered by the menu itself) and the name dialog.
    static constexpr int kSelectGameDialogId = 303;
    static constexpr int kNewGameDialogId = 302;
    static constexpr int kPlayersDialogId = 102; // "UI/ChangeUser.txt"
    // The question a message box asks before a new game replaces the one
    // under way (the id of the message boxes' files).
    static constexpr int kQuestionDialogId = 320;
    static constexpr int kContinueButton = 1;
    static constexpr int kNewGameButton = 2;
    // Escape on the select-game pop-up: it goes, nothing else happens.
    static constexpr int kLeaveButton = 3;
    // The quit question of the message boxes.
    static constexpr int kQuitQuestion = 1;
    // Virtual-key codes.
    static constexpr int kEscapeKey = 27;
    static constexpr int kF1Key = 112;
    // The flag the name dialog keeps when a mode button opened it.
    static constexpr int kFromMenuFlag = 1;

    static constexpr const char* kUiFile = "ui/main.txt";
    static constexpr const char* kSelectGameFile = "UI/SelectGame.txt";

    // Reads "ui/main.txt", the wings and the cloud layers, and places the
    // six menu buttons in the column of the points "ButtonsXY"/"ButtonsWH".
    MainScreen();
    ~MainScreen() override;
    MainScreen(const MainScreen&) = delete;
    MainScreen& operator=(const MainScreen&) = delete;

    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void KeyUp(int key) override;
    // The menu's music, unless it plays already.
    void Activate() override;
    // Makes ready to draw, ahead of the menu's first frame, its own pictures
    // and those of what opens over it (the name dialog, the shared widget
    // looks, the help, the sparkle bursts). The game calls it while the logos
    // end in the dark, once it has loaded, so that the menu follows them at
    // once; when loading ends later, Activate does what is left.
    void PrepareToShow();
    // A continued saved level lets the menu's music fade as it leaves.
    void Deactivate() override;

    void ButtonDepress(int id) override;
    void ButtonMouseEnter(int id) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    // Button 1 (simple) or 11 (adventure): the mode chosen, then continued
    // or started.
    void ChooseMode(GameMode mode);
    // A new game of game type button - 1 in the current mode.
    void StartNewGame(int button);

    bool AsksForPlayer() const { return mAskForPlayer; }
    // The developer's pop-up over the menu is not to be covered by the name
    // dialog.
    void SkipFirstPlayerPrompt() { mAskForPlayer = false; }
    bool FadesMusicOnLeave() const { return mFadeMusicOnLeave; }
    UIDescription& GetUIDescription() { return mUI; }
    const ButtonColumn& Column() const { return mColumn; }
    EffectWingsMainMenu& WingEffect() const { return *mWingEffect; }

    // What decides a frame animation's pixels on the 2D road: where it lands,
    // the part of its picture it shows, the picture, its colour and mode.
    struct SpriteKey {
        Korvo::Rect placed;
        Korvo::Rect cell;
        const Korvo::MemoryImage* image = nullptr;
        uint32_t color = 0;
        bool additive = false;
        bool operator==(const SpriteKey&) const = default;
    };

    ObjectsManager mEffects;
    AnimObject2 mWings1;
    AnimObject2 mWings2;
    DriftAnimObject mClouds1;
    DriftAnimObject mClouds2;

private:
    // Marks the areas that move for the next frame.
    void MarkMovingAreas();
    void KeepWhatOpensOverIt();
    void OpenSelectGame();
    void ContinueGame();
    // New Game in the select-game pop-up: the message box asks first, and
    // only its OK begins the new game.
    void AskBeforeNewGame();
    void CreatePlayerFromNameDialog();
    void ShowPlayerName();
    void AskForFirstPlayer();
    // The players' pop-up, headed "WhoIsPlaying"; the mode given starts once
    // a player was chosen.
    void AskWhoIsPlaying(std::optional<GameMode> then);

    UIDescription mUI;
    ButtonColumn mColumn;
    std::unique_ptr<EffectWingsMainMenu> mWingEffect;
    std::u16string mShownName;
    bool mNameShown = false;
    bool mAskForPlayer = true;
    std::optional<GameMode> mModeAfterChoice;
    bool mFadeMusicOnLeave = false;
    // What the last marks left on screen (see MarkMovingAreas): each cloud
    // layer's tiles, the halo's and the twinkles' keys, the heroine's place
    // and picture, the box of her sparkles.
    bool mMovesMarked = false;
    std::array<std::vector<Korvo::Rect>, 2> mCloudTiles;
    std::array<SpriteKey, 2> mSpriteKeys;
    Korvo::Rect mHeroineShown;
    int mHeroinePicture = 0;
    Korvo::Rect mSparklesShown;
};

// The address the sponsor's link opens: the text as it stands when it is an
// http or https address (8-bit, no blanks or control characters), else
// empty, and nothing is opened.
std::string SponsorAddress(const std::u16string& text);
