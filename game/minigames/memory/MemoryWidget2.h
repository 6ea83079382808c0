// The memory game: pairs played on a tile layout. The tiles lie face down;
// the player turns two at a time, a matching couple leaves the board and a
// wrong one turns back after a moment (the memory layout does the turning
// and the matching). The widget starts and ends the game, hands the pointer
// to the layout, answers the layout's events with sounds and fading tiles,
// shows the rules tip, and closes with particles and a fade of the board.
//
// The game ends once the board is clear and the last tiles have faded, or
// when the player skips it; either way it reports itself finished once, and
// it never reports a win: solving it earns no bonus of its own.
#pragma once

#include "game/layout/LayoutListener.h"
#include "game/effects/ObjectsManager.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/ui/UIDescription.h"

#include <memory>
#include <string>

class EffectScene;
class LayoutMemory_t;

class MemoryWidget2 : public MiniGameDialog, public LayoutListener {
public:
    static constexpr int kDialogId = 6;
    static constexpr const char* kUiFile = "ui/Memory.txt";
    static constexpr const char* kFinishEffect = "particles/finishpuzzle.ini";
    static constexpr const char* kMusic = "music/puzzle";
    // The rules tip, "TipMemoryRules".
    static constexpr int kRulesTip = 9;
    // How long a removed tile takes to fade where it stood.
    static constexpr int kTileFadeTicks = 20;
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    enum State { kPlaying = 0, kClosingFade = 1, kFinished = 2 };

    // The game plays on the given layout; the game's own is the global
    // memory layout.
    explicit MemoryWidget2(LayoutMemory_t& layout);
    MemoryWidget2();
    ~MemoryWidget2() override;

    // The board of layout number n (0 to 3): the file "mem00<n + 1>.lay" of
    // the layouts' folder, dealt with a move on it, this widget its
    // listener. False when the file cannot be loaded: the game then has no
    // board to play and must not be started.
    bool SetLayoutNumber(int n);
    // The layout file of board number n.
    static std::string LayoutFileName(int n);

    // Start and Stop of the game (MiniGame::Start and Stop come here).
    void Activate() override;
    void Deactivate() override;
    // MiniGame and widget operations (one overrider serves both).
    void Update() override;
    bool Moving() const override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    // A release with one click turns a tile; presses, drags and keys do
    // nothing.
    void MouseUpCount(int x, int y, int clickCount) override;
    void MouseDownCount(int, int, int) override {}
    void MouseDrag(int, int) override {}
    // Leaves the tiles where they are and runs the closing sequence.
    void Skip() override;

    // What the layout tells the game.
    void OnPairRemoved(LayoutItem* item) override;
    void OnSelectionChanged(LayoutItem*) override;
    // The board is clear, or the game was skipped: the closing particles
    // start. Once only: the closing sequence runs a single time.
    void OnLevelComplete() override;

    // The tip's buttons close the tip; the widget's own only store the
    // pressed id.
    void ButtonDepress(int id) override;
    void DialogButtonDepress(int dialogId, int buttonId) override;

    State GetState() const { return mState; }
    bool IsComplete() const { return mComplete; }
    bool RulesTipShown() const { return mRulesTipShown; }
    const EffectScene* FinishScene() const { return mFinishScene.get(); }
    LayoutMemory_t& Layout() { return mLayout; }
    // Where the tiles on the board lie on the screen; empty without any.
    Korvo::Rect TilesBox() const;
    // Where the rules tip stands: under the tiles, centred on them, where it
    // hides none of them (the screen's centre when there are none).
    Korvo::Point RulesTipPlace() const;

    UIDescription mUI;
    // The tiles fading where they left the board.
    ObjectsManager mTileEffects;

private:
    void ShowTip(int tipId, int x, int y, bool force);

    LayoutMemory_t& mLayout;
    bool mComplete = false;
    State mState = kPlaying;
    std::unique_ptr<EffectScene> mFinishScene;
    bool mRulesTipShown = false;
};
