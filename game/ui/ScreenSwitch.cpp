/*
 * Carries out a switch between full-screen widgets. Switch resolves a code to a pair of screens;
 * Begin prepares the one to show, starts the overlay and takes the other out of the tree. The
 * overlay's updates then call back: OnTransitionMidpoint puts the new screen in the tree, and
 * OnTransitionFinished gives it the focus and starts the next waiting code. mRunning spans the
 * whole run and decides whether a code starts or queues.
 */
#include "game/ui/ScreenSwitch.h"

#include "framework/widgets/WidgetContainer.h"
#include "framework/widgets/WidgetManager.h"
#include "game/ui/BaseDialogWidget.h"
#include "platform/system/DebugOutput.h"

#include <string>
#include <utility>

using namespace Korvo;

namespace {

using R = ScreenRole;

constexpr ScreenTransition kTransitions[] = {
    {ScreenCode::kMainMenuToHighScores, R::MainMenu, R::HighScores, 0, 0},
    {ScreenCode::kHighScoresToMainMenu, R::HighScores, R::MainMenu, -1, -1},
    {ScreenCode::kGameOverToHighScores, R::GameOver, R::HighScores, -1, -1},
    {ScreenCode::kMainMenuToBoard, R::MainMenu, R::Board, -1, -1},
    {ScreenCode::kBoardToMainMenu, R::Board, R::MainMenu, -1, -1},
    {ScreenCode::kTitleToMainMenu, R::Title, R::MainMenu, -1, -1},
    {ScreenCode::kBoardToMap, R::Board, R::Map, 1, -1},
    {ScreenCode::kMapToBoard, R::Map, R::Board, -1, -1},
    {ScreenCode::kMapToMainMenu, R::Map, R::MainMenu, -1, -1},
    {ScreenCode::kMainMenuToMap, R::MainMenu, R::Map, 0, -1},
    {ScreenCode::kMainMenuToSimpleList, R::MainMenu, R::SimpleList, -1, -1},
    {ScreenCode::kSimpleListToMainMenu, R::SimpleList, R::MainMenu, -1, -1},
    {ScreenCode::kSimpleListToBoard, R::SimpleList, R::Board, -1, -1},
    {ScreenCode::kBoardToSimpleList, R::Board, R::SimpleList, -1, -1},
    {ScreenCode::kMainMenuToHistory, R::MainMenu, R::History, -1, -1},
    {ScreenCode::kBoardToHistory, R::Board, R::History, -1, -1},
    {ScreenCode::kHistoryToMap, R::History, R::Map, -1, -1},
    {ScreenCode::kBoardToGameOver, R::Board, R::GameOver, -1, -1},
    {ScreenCode::kGameOverToMainMenu, R::GameOver, R::MainMenu, -1, -1},
    {ScreenCode::kMainMenuToComix, R::MainMenu, R::Comix, -1, -1},
    {ScreenCode::kComixToMap, R::Comix, R::Map, -1, -1},
    {ScreenCode::kBoardToClothes, R::Board, R::Clothes, 1, -1},
};

void Tell(const std::string& line) { platform::OutputDebugText("Screen switch: " + line + "\n"); }

} // namespace

const ScreenTransition* FindScreenTransition(int code)
{
    for (const ScreenTransition& row : kTransitions)
        if (row.code == code)
            return &row;
    return nullptr;
}

ScreenSwitch::ScreenSwitch(WidgetContainer& root, int width, int height)
    : mRoot(root), mWidth(width), mHeight(height), mOverlay(this)
{
    mOverlay.Resize(0, 0, width, height);
    mOverlay.SetVisible(false);
}

ScreenSwitch::~ScreenSwitch()
{
    // The overlay is a member, so it must be out of the tree before it is destroyed, or its parent
    // would keep a dangling pointer.
    if (mOverlay.mParent != nullptr)
        mOverlay.mParent->RemoveWidget(&mOverlay);
}

void ScreenSwitch::LeaveAndDelete::operator()(BaseDialogWidget* screen) const
{
    if (screen != nullptr && screen->mParent != nullptr)
        screen->mParent->RemoveWidget(screen);
    delete screen;
}

void ScreenSwitch::Keep(ScreenRole role, std::unique_ptr<BaseDialogWidget, LeaveAndDelete> screen)
{
    const int index = static_cast<int>(role);
    mScreens[index] = screen.get();
    // The assignment deletes the screen owned in this role before; mScreens already names the new
    // one by then.
    mOwned[index] = std::move(screen);
}

void ScreenSwitch::SetScreen(ScreenRole role, BaseDialogWidget* screen)
{
    mScreens[static_cast<int>(role)] = screen;
}

BaseDialogWidget* ScreenSwitch::GetScreen(ScreenRole role) const { return mScreens[static_cast<int>(role)]; }

bool ScreenSwitch::Resolve(int code, BaseDialogWidget*& left, BaseDialogWidget*& shown) const
{
    // After code 17 (main menu to map) this leaves the map for the main menu, and asked for again
    // it returns to the map.
    if (code == ScreenCode::kBackToScreenLeft) {
        // Back to the pair of the last switch, the other way round.
        left = mNewScreen;
        shown = mOldScreen;
        if (shown == nullptr) {
            Tell("code 30 with no screen to go back to");
            return false;
        }
        return true;
    }
    const ScreenTransition* row = FindScreenTransition(code);
    if (row == nullptr) {
        Tell("no screen uses the code " + std::to_string(code));
        return false;
    }
    // May be null: only the shown screen is required, and Begin copes without a screen to leave.
    left = GetScreen(row->left);
    shown = GetScreen(row->shown);
    if (shown == nullptr) {
        Tell("the screen of the code " + std::to_string(code) + " does not exist yet");
        return false;
    }
    return true;
}

bool ScreenSwitch::Switch(int code)
{
    BaseDialogWidget* left = nullptr;
    BaseDialogWidget* shown = nullptr;
    if (mRunning) {
        // A code asked for while the overlay runs waits for its end; one
        // that cannot run is refused now, while the caller can hear it.
        if (code != ScreenCode::kBackToScreenLeft && !Resolve(code, left, shown))
            return false;
        // Only the number is queued, and it is resolved afresh when its turn comes.
        // kBackToScreenLeft goes in unchecked, as its pair depends on the switches that run before
        // it.
        mWaiting.push_back(code);
        return true;
    }
    if (!Resolve(code, left, shown))
        return false;
    Begin(code, left, shown);
    return true;
}

void ScreenSwitch::Begin(int code, BaseDialogWidget* left, BaseDialogWidget* shown)
{
    mLastCode = code;
    mOldScreen = left;
    mNewScreen = shown;
    // kBackToScreenLeft has no row, so the screen keeps its parameters. Code 14 writes 1 into
    // mParams[0] and leaves mParams[1] alone.
    if (const ScreenTransition* row = FindScreenTransition(code)) {
        if (row->firstParam >= 0)
            shown->mParams[0] = row->firstParam;
        if (row->secondParam >= 0)
            shown->mParams[1] = row->secondParam;
    }

    // Called after the parameters are written, so the screen can read them here.
    shown->OnTransition(0);
    shown->SetVisible(false);
    shown->Resize(0, 0, mWidth, mHeight);

    // Set before either path, since OnTransitionFinished clears it; set after the direct calls, it
    // would stay true and later codes would only queue.
    mRunning = true;
    if (code == ScreenCode::kTitleToMainMenu) {
        OnTransitionMidpoint();
        OnTransitionFinished();
    } else {
        mOverlay.SetVisible(true);
        // Leaves its parent first, so it is not added to a tree while still in one.
        if (mOverlay.mParent != nullptr)
            mOverlay.mParent->RemoveWidget(&mOverlay);
        mRoot.AddWidget(&mOverlay);
        mOverlay.Start();
    }

    // One screen may hold both roles, and then it must not be taken away. Otherwise the screen
    // left goes now, without waiting for the midpoint.
    if (left != nullptr && left != shown) {
        left->SetVisible(false);
        left->Deactivate();
        if (left->mParent != nullptr)
            left->mParent->RemoveWidget(left);
    }
}

void ScreenSwitch::OnTransitionMidpoint()
{
    mNewScreen->SetVisible(true);
    if (mNewScreen->mParent == nullptr)
        mRoot.AddWidget(mNewScreen);
    // The new screen has just joined the tree, so the overlay is raised above it again. In the
    // title's hand-over the overlay has no parent and this is skipped.
    if (mOverlay.mParent != nullptr)
        mRoot.BringToFront(&mOverlay);
    mNewScreen->Activate();
}

void ScreenSwitch::OnTransitionFinished()
{
    mOverlay.SetVisible(false);
    if (mOverlay.mParent != nullptr)
        mOverlay.mParent->RemoveWidget(&mOverlay);
    mRoot.SetFocus(mNewScreen);
    // Cleared before the queue is read: with it still set, Switch would push each code back and
    // the loop would not end.
    mRunning = false;
    // The developer (and the window tests) can follow the screens.
    Tell("code " + std::to_string(mLastCode) + " done");
    while (!mWaiting.empty()) {
        const int next = mWaiting.front();
        mWaiting.pop_front();
        // Stops at the first code that starts; the rest wait for that run to end. A code refused
        // here is dropped and the next one tried.
        if (Switch(next))
            break;
    }
}
