// The frame the three picture puzzles share around their piece board: the
// game screen of "ui/puzzle.txt" (dialog 6) with the board at the point
// "Puzzle", a preview of the finished picture at "Preview", the rules tip
// once the board has faded in, a reminder under the preview after 30
// seconds, the sounds, and the finishing sequence: the whole picture under
// "particles/finishpuzzle.ini" (the win is reported once the particles are
// 70 % through, never for a skipped game), then a 100-update fade, then
// Finished. Each game derives from it in a file of its own: PuzzleWidjet_t
// the swap puzzle (ids 0 and 1), P15Widjet_t the sliding puzzle and
// PuzzleAnyWidjet_t the free-swap puzzle.
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "game/effects/Emitter.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/minigames/puzzles/PuzzleBoardBase.h"
#include "game/minigames/puzzles/PuzzleInfoList.h"
#include "game/ui/UIDescription.h"

#include <memory>

class EffectScene;

namespace Korvo {
class MemoryImage;
class Widget;
} // namespace Korvo

class PuzzleGameWidget : public MiniGameDialog, public PuzzleListener, public ParticleSystemListener {
public:
    static constexpr int kDialogId = 6;
    static constexpr const char* kUiFile = "ui/puzzle.txt";
    static constexpr const char* kFinishEffect = "particles/finishpuzzle.ini";
    // Updates without a solution before the reminder under the preview.
    static constexpr int kIdleTipTicks = 3000;
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    // Tip ids.
    static constexpr int kTipCompletePicture = 13;

    enum WidgetState { kPlaying = 0, kClosing = 1, kFinished = 2 };

    explicit PuzzleGameWidget(std::unique_ptr<PuzzleBoardBase> board);
    ~PuzzleGameWidget() override;

    // Cuts the entry's picture into the board (a picture that cannot be
    // loaded gives plain pieces) and loads its preview. Files kept with
    // KeepFiles are taken from memory.
    void SetPuzzle(const PuzzleInfo& info);
    // Keeps the files a game of the entry reads when it is made (the
    // layout, the picture and its preview) and the finish's burst, so a game
    // that begins on a click reads no file in that frame. The pictures stay
    // kept until LetGoFiles.
    static void KeepFiles(const PuzzleInfo& info);
    // Lets the entry's kept pictures go; no game of the entry may be alive.
    static void LetGoFiles(const PuzzleInfo& info);

    void Activate() override;
    void Deactivate() override;
    void Update() override;
    bool Moving() const override;
    bool ChangedAreas(std::vector<Korvo::Rect>& areas) const override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDownCount(int x, int y, int clickCount) override;
    void MouseUpCount(int x, int y, int clickCount) override;
    void MouseDrag(int x, int y) override;
    // The picture put together at once: the finish without the win.
    void Skip() override;
    void ButtonDepress(int id) override;
    // The OK of a tip the game showed closes it, as in the other games.
    void DialogButtonDepress(int dialogId, int buttonId) override;

    void OnPieceMoved() override;
    void OnPieceSelected() override;
    void OnPuzzleCompleted() override;
    void OnParticleProgress(int emitterIndex, float fraction) override;

    // The show-tip operation and the sounds, apart so the tests can hear them.
    virtual void ShowGameTip(int tipId, int x, int y, bool force, bool withArrow);
    virtual void CloseGameTip();
    virtual void PlayGameSound(const char* name);

    PuzzleBoardBase& Board() { return *mBoard; }
    int GetState() const { return mState; }
    bool Moved() const { return mMoved; }
    const PuzzleInfo& Info() const { return mInfo; }
    const EffectScene* Scene() const { return mScene.get(); }
    Korvo::Widget* DoneButton() const { return mDone; }
    Korvo::Widget* SkipButton() const { return mSkip; }
    AlphaStaticImage& CompletePicture() { return mComplete; }
    AlphaStaticImage& Preview() { return mPreview; }

protected:
    // The rules tip of this game.
    virtual int RulesTip() const = 0;
    // Where the rules and the wrong move's reminder stand (their window's
    // top-left): under the board, centred on it, so that they hide none of
    // the pieces being put together.
    Korvo::Point TipUnderBoard() const;
    // The sliding puzzle reports the win at the moment of completion too.
    virtual bool WinsAtCompletion() const { return false; }
    void ReportWon();
    void DrawGame(Korvo::Graphics* g);
    // What of the game moves: the board, and anything besides it (the
    // pictures' fades, the finish, the closing).
    struct Stir {
        bool board = false;
        bool rest = false;
    };
    Stir Stirring() const;
    // Notes what moved over a step, from what moved before it.
    void NoteStir(const Stir& before);

    std::unique_ptr<PuzzleBoardBase> mBoard;
    UIDescription mUI;
    PuzzleInfo mInfo;
    std::unique_ptr<Korvo::MemoryImage> mPicture; // a picture read by the game itself
    Korvo::MemoryImage* mPictureShown = nullptr;  // that one, or the kept one
    Korvo::MemoryImage* mPostcardShadow = nullptr;
    AlphaStaticImage mComplete;
    AlphaStaticImage mShadow;
    AlphaStaticImage mPreview;
    std::unique_ptr<EffectScene> mScene;
    Korvo::Widget* mDone = nullptr;
    Korvo::Widget* mSkip = nullptr;
    int mState = kPlaying;
    bool mMoved = false;
    bool mRulesTipShown = false;
    bool mWonReported = false;
    int mIdle = 0;
    // What moved over the last update or frame step, once one has run.
    Stir mStirred;
    bool mStirNoted = false;
};
