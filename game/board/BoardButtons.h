// The board's buttons of "ui/board.txt": Shuffle, Undo, Menu, the free-tiles
// box, the Skip of a story and of a hosted game, and the refilling hint
// button that stands in for the file's plain one (a child widget the board
// adds and this part deletes). In a hidden-object room Hint, Skip and Menu
// stand below the room's names and go back to their homes after it.
#pragma once

#include "graphics/Rect.h"

#include <utility>
#include <vector>

class ButtonHint;
class UIDescription;

namespace Korvo {
class ButtonListener;
class ButtonWidget;
class Checkbox;
class Widget;
} // namespace Korvo

class BoardButtons {
public:
    BoardButtons() = default;
    ~BoardButtons();
    BoardButtons(const BoardButtons&) = delete;
    BoardButtons& operator=(const BoardButtons&) = delete;

    // Finds the buttons of the file and makes the hint button, heard by
    // listener, in the plain one's place; the board adds it as its child.
    void Attach(const UIDescription& ui, Korvo::ButtonListener* listener);
    // The hint button leaves its parent and goes.
    void DeleteHint();

    // Shuffle, Hint, Undo and the free-tiles box show or hide together.
    void ShowPlayButtons(bool shown);
    void ShowSkipGame(bool shown);
    void ShowSkipDialog(bool shown);
    void ShowHint(bool shown);
    void PlaceForRoom(const UIDescription& ui, bool inRoom);
    void SetFreeTilesTicked(bool ticked);
    // The enabled states: a button is told only of a change, since telling
    // it marks it (and the board) for drawing. A hosted game takes hints
    // while the hint button shows; its hints do not refill.
    void UpdateStates(bool shuffle, bool undo, bool hintUsable, bool gameTakesHints);

    ButtonHint* Hint() const { return mHint; }

private:
    Korvo::ButtonWidget* mShuffle = nullptr;
    Korvo::ButtonWidget* mUndo = nullptr;
    Korvo::ButtonWidget* mSkipGame = nullptr;
    Korvo::ButtonWidget* mSkipDialog = nullptr;
    Korvo::ButtonWidget* mMenu = nullptr;
    Korvo::Checkbox* mFreeTiles = nullptr;
    ButtonHint* mHint = nullptr;
    // Where Hint, Skip and Menu stand outside a hidden-object room, while
    // they stand in it.
    std::vector<std::pair<Korvo::Widget*, Korvo::Point>> mHomes;
};
