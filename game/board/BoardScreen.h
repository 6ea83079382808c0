// Makes the board screen for its owner, without the owner seeing the
// board's many listener interfaces.
#pragma once

class BaseDialogWidget;

BaseDialogWidget* CreateBoardScreen();
