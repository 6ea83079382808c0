// The great-tree mini-game: the pointer becomes a winged girl trailing a
// chain of up to ten pollen balls. Blue and yellow pollen drift across the
// screen on trajectories; touching pollen picks it up, one colour at a time.
// Insects fly their own trajectories and knock the whole load off. Carrying
// pollen onto the jar spot of its colour pours it in; five full loads fill a
// jar, and when both jars are full the game is over. No clicks, no clock.
#pragma once

#include "game/effects/AlphaStaticImage.h"
#include "game/effects/AnimObject2.h"
#include "game/effects/ObjectsManager.h"
#include "game/minigames/greattree/GreatGirl.h"
#include "game/minigames/greattree/GreatTreeData.h"
#include "game/minigames/greattree/GreatTreeRandom.h"
#include "game/minigames/MiniGameDialog.h"
#include "game/minigames/greattree/PollenChain.h"
#include "game/ui/UIDescription.h"
#include "game/ui/dialogs/StuffValueBar.h"
#include "graphics/Rect.h"

#include <array>
#include <memory>
#include <vector>

class Particle2;
class PathAnimObject;
struct Trajectory;
class TrajectorySet;

// The next pollen's colour (0 blue, 1 yellow). The toggle flips with every
// pollen made and is never reset, so colours keep alternating from one play
// of the game to the next.
int TakePollenColour();

class GreatWidget : public MiniGameDialog, public StuffValueListener {
public:
    static constexpr int kDialogId = 6;
    // The application's cursor kind that hides the system pointer.
    static constexpr int kHiddenCursor = 11;
    static constexpr int kHitCooldown = 50;
    static constexpr int kMostPollen = 10;
    static constexpr int kFirstTipDelay = 100;

    enum State { kPlaying = 0, kJarsFull = 1, kFinished = 2 };

    // One kind of flying thing with the trajectories found for it.
    struct SpawnKind {
        const greattree::KindInfo* info = nullptr;
        AnimObject2 templateAnim;
        std::vector<Trajectory*> trajectories;
    };
    struct FlyingPollen {
        std::unique_ptr<PathAnimObject> anim;
        int colour = 0;
    };

    // Trajectories come from the set given (the application's by default);
    // a kind none of whose names is found never spawns. random null: the
    // framework's generator.
    explicit GreatWidget(TrajectorySet* trajectories = nullptr, GreatTreeRandom* random = nullptr);
    ~GreatWidget() override;

    // MiniGame: Skip finishes at once, without a win.
    void Skip() override;

    // The widget's own operations the host reaches through MiniGame.
    void Activate() override;
    void Deactivate() override;
    void Update() override;
    void UpdateF(float step) override;
    void Draw(Korvo::Graphics* g) override;
    void MouseMove(int x, int y) override;
    // MiniGame: the boxes of what changed at the last update (or the last
    // step the framework made between updates), each where it was and where
    // it is; the whole game (false) while bursts or knocked-off pollen fly,
    // and at the first update.
    bool ChangedAreas(std::vector<Korvo::Rect>& areas) const override;

    void OnStuffValueReached(StuffValueBar* bar) override;
    // A tip window closed.
    void DialogButtonDepress(int dialogId, int buttonId) override;
    void ButtonDepress(int id) override;

    // The box a flying thing touches: its cell's size centred on it.
    static Korvo::Rect BoxOf(const AnimObject2& anim);

    UIDescription ui;
    PollenChain chain;
    std::array<SpawnKind, greattree::kKindCount> kinds;
    std::vector<FlyingPollen> pollen;
    std::vector<std::unique_ptr<PathAnimObject>> insects;
    ObjectsManager effects;
    int spawnClock = 0;
    int state = kPlaying;
    int maxInsects = 5;
    StuffValueBar blueBar;
    StuffValueBar yellowBar;
    AlphaStaticImage blueJar;
    AlphaStaticImage yellowJar;
    Korvo::Rect yellowSpot;
    Korvo::Rect blueSpot;
    AnimObject2 blueBlink;
    AnimObject2 yellowBlink;
    int portionsPerJar = 5;
    bool frozen = false;
    GreatGirl girl;
    std::vector<std::unique_ptr<Particle2>> sparkles;
    int hitCooldown = 0;
    int tipClock = 0;
    bool pollenTipShown = false;

private:
    void SetUpJars();
    void SetUpKinds(TrajectorySet* trajectories);
    void MoveToPointer();
    // Pours the chain into a jar when (x, y) lies on the spot of the chain's
    // colour.
    void PourAt(int x, int y, int colour);
    void SpawnPollen();
    void SpawnInsects(int kindIndex);
    void TouchPollen();
    void TouchInsects();
    void KnockOff(int count, int colour);
    bool HeadIn(const Korvo::Rect& box) const;
    void ShowGreatTip(int id, int x, int y, bool withArrow);
    void SetCursorKind(int kind);
    void Finish();

    // One thing Draw shows: the box its pixels lie in, and what decides
    // them (its picture, the part of it, and numbers such as its place,
    // alpha or matrix). Two equal ones draw the same pixels.
    struct Shown {
        Korvo::Rect box;
        const void* picture = nullptr;
        Korvo::Rect cell;
        std::array<float, 8> values{};
        bool operator==(const Shown&) const = default;
    };
    // What Draw shows now, in its order; false when that cannot be told
    // thing by thing (particles of kinds that give no box).
    bool ShownNow(std::vector<Shown>& shown) const;
    // After an update: what changed since the last one.
    void NoteChanges();

    std::vector<Shown> mShown;
    Korvo::Rect mWingsShown;
    std::vector<Korvo::Rect> mChanged;
    bool mTipShown = false;
    bool mChangedWhole = true;
    bool mShownKnown = false;

    GreatTreeRandom mDefaultRandom;
    GreatTreeRandom* mRandom = nullptr;
};
