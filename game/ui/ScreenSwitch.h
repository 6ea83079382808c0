// Switching the full-screen screen: a transition code names the screen left
// and the screen shown; the swap happens behind the darkening overlay while
// the window is black (the title's hand-over swaps at once), and
// kBackToScreenLeft goes back to the screen left last time. The application
// has one and hands it its screens as they are created, to own: they go with
// the switch, in the reverse of their roles' order. A code whose screen does
// not exist leaves the current screen where it is.
#pragma once

#include "game/ui/IceWidget.h"

#include <deque>
#include <memory>

class BaseDialogWidget;

namespace Korvo {
class WidgetContainer;
}

enum class ScreenRole {
    Logos, // shown first, handing over by itself; no code leads to it
    Title,
    MainMenu,
    HighScores,
    GameOver,
    Board,
    Map,
    SimpleList,
    History,
    Comix,
    Clothes,
    Count,
};

// The transition codes, each named by the pair of screens it switches
// between (the table in ScreenSwitch.cpp gives each its row). The numbers
// are those the debug output tells ("Screen switch: code <n> done").
enum ScreenCode : int {
    kMainMenuToHighScores = 2,
    kHighScoresToMainMenu = 3,
    kGameOverToHighScores = 4,
    kMainMenuToBoard = 7,
    kBoardToMainMenu = 8,
    kTitleToMainMenu = 13, // at once, without the darkening overlay
    kBoardToMap = 14,
    kMapToBoard = 15,
    kMapToMainMenu = 16,
    kMainMenuToMap = 17,
    kMainMenuToSimpleList = 18,
    kSimpleListToMainMenu = 19,
    kSimpleListToBoard = 20,
    kBoardToSimpleList = 21,
    kMainMenuToHistory = 22, // asked for by no screen, kept so the table stays whole
    kBoardToHistory = 23,    // the same
    kHistoryToMap = 24,
    kBoardToGameOver = 25,
    kGameOverToMainMenu = 26,
    kMainMenuToComix = 27,
    kComixToMap = 28,
    kBoardToClothes = 29,
    kBackToScreenLeft = 30, // the last switch's pair the other way round; no row
};

// One row of the code table: the screens left and shown, and the entry
// parameters written on the shown screen before it shows (-1: untouched).
struct ScreenTransition {
    int code;
    ScreenRole left;
    ScreenRole shown;
    int firstParam;
    int secondParam;
};

// The row of a code, or null for a code no screen uses (and for
// kBackToScreenLeft, which has none: it swaps the last pair).
const ScreenTransition* FindScreenTransition(int code);

class ScreenSwitch : public IceWidgetListener {
public:
    // The screens join and leave the tree of root, sized width x height.
    ScreenSwitch(Korvo::WidgetContainer& root, int width, int height);
    ~ScreenSwitch() override;
    ScreenSwitch(const ScreenSwitch&) = delete;
    ScreenSwitch& operator=(const ScreenSwitch&) = delete;

    // The switch takes the screen of the role and owns it (one it owned in
    // that role before goes); the screen returned is the one given.
    template <class Screen>
    Screen* Own(ScreenRole role, std::unique_ptr<Screen> screen)
    {
        Screen* kept = screen.get();
        Keep(role, std::unique_ptr<BaseDialogWidget, LeaveAndDelete>(screen.release()));
        return kept;
    }
    // Puts a screen its caller keeps in the role, or none (null): the screen
    // the codes of the role switch to. A screen the switch owns stays owned.
    void SetScreen(ScreenRole role, BaseDialogWidget* screen);
    BaseDialogWidget* GetScreen(ScreenRole role) const;

    // Starts the transition of the code; it runs over the following updates
    // of the overlay. A code asked for while one runs waits for its end, so
    // that exactly one screen is current after every switch. False, with one
    // line on the debug output, for a code no screen uses or whose screen
    // does not exist (yet): nothing changes then.
    bool Switch(int code);
    // A transition is running, or waiting.
    bool IsSwitching() const { return mRunning; }

    void OnTransitionMidpoint() override;
    void OnTransitionFinished() override;

    IceWidget& Overlay() { return mOverlay; }
    int LastCode() const { return mLastCode; }
    BaseDialogWidget* NewScreen() const { return mNewScreen; }
    BaseDialogWidget* OldScreen() const { return mOldScreen; }

private:
    // An owned screen leaves the widget tree, if it is in it, and is deleted.
    struct LeaveAndDelete {
        void operator()(BaseDialogWidget* screen) const;
    };
    void Keep(ScreenRole role, std::unique_ptr<BaseDialogWidget, LeaveAndDelete> screen);

    // Whether the code can run now: its screens exist.
    bool Resolve(int code, BaseDialogWidget*& left, BaseDialogWidget*& shown) const;
    void Begin(int code, BaseDialogWidget* left, BaseDialogWidget* shown);

    Korvo::WidgetContainer& mRoot;
    int mWidth;
    int mHeight;
    IceWidget mOverlay;
    BaseDialogWidget* mScreens[static_cast<int>(ScreenRole::Count)] = {};
    // The screens owned, by role; declared after the overlay, they go before
    // it, the last role first.
    std::unique_ptr<BaseDialogWidget, LeaveAndDelete> mOwned[static_cast<int>(ScreenRole::Count)];
    int mLastCode = 0;
    BaseDialogWidget* mNewScreen = nullptr;
    BaseDialogWidget* mOldScreen = nullptr;
    bool mRunning = false;
    std::deque<int> mWaiting;
};
