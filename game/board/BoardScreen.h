// Makes the board screen for its owner, without the owner seeing the
// board's many listener interfaces.
#pragma once

class BaseDialogWidget;

BaseDialogWidget* CreateBoardScreen();

// The developer's way to a hosted mini-game: the board made above starts
// the game of that id (0 to 15) in place of the level's own the next time
// it is shown. Any other id, or another screen, does nothing.
void HostMiniGameOnBoard(BaseDialogWidget* board, int id);
