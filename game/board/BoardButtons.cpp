/*
 * Looks up the board's buttons by name, keeps plain pointers to them, and builds the one button it
 * owns, the hint. Attach has to run first, since until then each pointer is null and the other
 * calls pass over it. Afterwards the board drives visibility, enabled states and room placement
 * through these calls, and DeleteHint ends the hint's life, at destruction at the latest.
 */
#include "game/board/BoardButtons.h"

#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Checkbox.h"
#include "game/board/BoardConstants.h"
#include "game/ui/ButtonHint.h"
#include "game/ui/UIDescription.h"

using namespace Korvo;

namespace {

void SetShown(Widget* widget, bool shown)
{
    if (widget != nullptr)
        widget->SetVisible(shown);
}

void Disable(ButtonWidget* button, bool disabled)
{
    if (button != nullptr && button->mDisabled != disabled)
        button->SetDisabled(disabled);
}

} // namespace

BoardButtons::~BoardButtons() { DeleteHint(); }

void BoardButtons::Attach(const UIDescription& ui, ButtonListener* listener)
{
    // A widget of another class casts to null, and the later calls skip a null button.
    auto button = [&ui](const char* name) { return dynamic_cast<ButtonWidget*>(ui.GetWidget(name)); };
    mShuffle = button("Shuffle");
    mUndo = button("Undo");
    mSkipGame = button("SkipGame");
    mSkipDialog = button("SkipDialog");
    mMenu = button("Menu");
    mFreeTiles = dynamic_cast<Checkbox*>(ui.GetWidget("FreeTiles"));

    // The hint button refills: it takes the place and the looks of the
    // file's plain button, which leaves the tree.
    mHint = new ButtonHint(BoardConstants::kHint, listener);
    if (ButtonWidget* plain = button("Hint")) {
        mHint->CopyFrom(*plain);
        plain->SetVisible(false);
        plain->SetDisabled(true);
    }
    mHint->mReload = BoardConstants::kHintReload;
    mHint->mCountdown = BoardConstants::kHintReload;
}

void BoardButtons::DeleteHint()
{
    // A container does not delete the children it holds.
    if (mHint == nullptr)
        return;
    // Leaving the parent comes before the delete, or the parent would keep a pointer to freed
    // memory.
    if (mHint->mParent != nullptr)
        mHint->mParent->RemoveWidget(mHint);
    delete mHint;
    // Null makes a second call, such as the destructor's, do nothing.
    mHint = nullptr;
}

void BoardButtons::ShowPlayButtons(bool shown)
{
    for (Widget* widget : {static_cast<Widget*>(mShuffle), static_cast<Widget*>(mHint), static_cast<Widget*>(mUndo),
                           static_cast<Widget*>(mFreeTiles)})
        SetShown(widget, shown);
}

void BoardButtons::ShowSkipGame(bool shown) { SetShown(mSkipGame, shown); }

void BoardButtons::ShowSkipDialog(bool shown) { SetShown(mSkipDialog, shown); }

void BoardButtons::ShowHint(bool shown) { SetShown(mHint, shown); }

void BoardButtons::PlaceForRoom(const UIDescription& ui, bool inRoom)
{
    if (!inRoom) {
        for (const auto& [button, home] : mHomes)
            button->Move(home.mX, home.mY);
        mHomes.clear();
        return;
    }
    // A filled list means the buttons already stand in the room; recording again would take the
    // room places for their homes and lose the real ones.
    if (!mHomes.empty())
        return;
    const std::pair<Widget*, const char*> places[] = {
        {mHint, "RoomHint"}, {mSkipGame, "RoomSkip"}, {mMenu, "RoomMenu"}};
    for (const auto& [button, name] : places) {
        const Point* at = ui.GetPoint(name);
        // A place missing from the file leaves its button where it stands, with no home recorded.
        if (button == nullptr || at == nullptr)
            continue;
        mHomes.emplace_back(button, Point(button->mX, button->mY));
        button->Move(at->mX, at->mY);
    }
}

void BoardButtons::SetFreeTilesTicked(bool ticked)
{
    if (mFreeTiles != nullptr)
        mFreeTiles->SetChecked(ticked, false);
}

void BoardButtons::UpdateStates(bool shuffle, bool undo, bool hintUsable, bool gameTakesHints)
{
    Disable(mShuffle, !shuffle);
    if (mHint != nullptr) {
        // A refilling button stays disabled until its refill ends. A hosted
        // game's hints do not refill: the button is ready again at once,
        // and the level after the game starts with it ready.
        const bool gameHint = gameTakesHints && mHint->mVisible;
        if (gameHint)
            mHint->mRefilling = false;
        // With hintUsable true and a refill running, a board hint is disabled, while a visible
        // hint in a hosted game is enabled whatever hintUsable says.
        Disable(mHint, gameHint ? false : (!hintUsable || mHint->mRefilling));
    }
    Disable(mUndo, !undo);
}
