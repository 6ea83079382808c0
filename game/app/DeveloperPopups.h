// A developer's switch that opens one of the game's pop-ups over the title
// once loading is done, without the way through the screens that open it in
// play: the environment variable KORVO_POPUP names it ("menu", "menu-simple",
// "pause", "options", "message1" to "message8"). When the pop-up closes the
// program writes one line "Popup <name> closed: ..." on standard output
// with what it answered (and, for the options, the volumes kept); before,
// "Popup <name> in place" once it has flown in.
#pragma once

#include <string>

// The name asked for, "" when none.
std::string DeveloperPopupAsked();

// Opens the pop-up of that name; an unknown name is told on standard error.
// A message box is waited for here, and its answer written at once.
void OpenDeveloperPopup(const std::string& name);

// Once per update: writes "Popup <name> in place" when the pop-up opened
// has flown in and waits for the player.
void WatchDeveloperPopup();
