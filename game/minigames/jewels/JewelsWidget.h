// The jewel placing game: the stones of the garden's amulet lie scattered
// around it, and the player drags each onto a place on its jewel. A stone
// dropped where it does not belong goes back where it came from. With the
// last stone in place, sparkles burst around the amulet, its picture grows
// and fades, the board fades out, and the game is over.
//
// The board comes from "data/jewels.xml" (JewelsXml.h), its pictures from
// "images/minigames/tree/"; "ui/jewels.txt" gives the point "Puzzle" where
// the board stands until its pictures are laid out. Without a readable
// board file, or with a picture missing, there is no game (the factory
// gives none) and the debug output says why.
#pragma once

#include "game/effects/EffectGo.h"
#include "game/effects/ImageHolder.h"
#include "game/effects/ObjectsManager.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/minigames/jewels/TreeBoard.h"
#include "game/ui/UIDescription.h"

#include <string>

class JewelsWidget : public MiniGameDialog, public TreeGameListener, public EffectGoListener {
public:
    static constexpr int kDialogId = 6;
    static constexpr int kTipId = 10;
    static constexpr int kAmuletTag = 100;
    // The amulet's picture waits this long after completion; then the board
    // starts to fade and the win is told.
    static constexpr int kWinDelayTicks = 25;
    static constexpr const char* kBoardFile = "data/jewels.xml";
    static constexpr const char* kUiFile = "ui/jewels.txt";
    static constexpr const char* kPictureFolder = "images/minigames/tree/";

    // Reads the UI file and the board file given.
    explicit JewelsWidget(const std::string& boardFile = kBoardFile);
    ~JewelsWidget() override;

    // The board file was read; Start then needs its pictures.
    bool HasBoard() const { return mHasBoard; }
    // The board was read and its pictures are there: the game can be played.
    bool IsPlayable() const { return mHasBoard && mPicturesLoaded; }
    // Why the game cannot be played; empty when it can.
    const std::string& Problem() const { return mProblem; }

    // Start: loads the pictures (Activate), Stop: closes the tip (Deactivate).
    void Activate() override;
    void Deactivate() override;
    virtual void ReleasePictures();
    virtual void LoadPictures();

    void Update() override;
    bool Moving() const override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void MouseMove(int, int) override {}
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseUpCount(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;

    void Skip() override;
    void Hint() override {}

    void OnPartSelected() override;
    void OnPartPlaced() override;
    void OnPartReturned() override;
    void OnTreeCompleted() override;

    void OnEffectGoDone(EffectGo*) override {}
    void OnEffectGoCount(EffectGo* effect) override;

    // Where the rules tip stands: under the amulet, centred on it, where it
    // hides neither the amulet's settings nor the stones about it (the
    // screen's centre until the board is laid out).
    Korvo::Point RulesTipPlace() const;

    // A tip window closed.
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void ButtonDepress(int id) override { mResult = id; }

    UIDescription ui;
    TreeBoard board;
    ObjectsManager effects;
    ImageHolder amuletImage;
    ImageHolder strokesImage;
    bool tipShown = false;
    bool finishReported = false;

private:
    void Say(const std::string& what);

    bool mHasBoard = false;
    bool mPicturesLoaded = false;
    std::string mProblem;
};
