// The SDL host's message boxes: a request laid out as SDL's box (its flags,
// UTF-8 texts and explicit buttons), and that box shown on the screen.
#pragma once

#include "platform/window/MessageBox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct SDL_Window;

namespace platform {

// One button of a box: the answer it gives (mb::kIdOk...), its label and
// SDL's button flags (which key chooses it).
struct SdlBoxButton {
    int id = 0;
    std::string text;
    uint32_t flags = 0;
};

// What SDL is given for a box: SDL's box flags (the icon, the buttons' order),
// the caption and text in UTF-8, the buttons from left to right.
struct SdlBoxLayout {
    uint32_t flags = 0;
    std::string title;
    std::string message;
    std::vector<SdlBoxButton> buttons;
};

// The box for the request. The buttons are the request's set, the first
// the default that Enter chooses; Escape chooses the safe one
// (SafeMessageBoxAnswer). The 8-bit texts are Latin-1; their line breaks
// (CR LF, CR) become LF, the only break SDL's boxes know.
SdlBoxLayout LayOutSdlMessageBox(const MessageBoxRequest& request);

// Latin-1 text as UTF-8, each CR LF or lone CR as LF.
std::string Latin1ToUtf8Lines(std::string_view text);

// The answer of a box that SDL says closed with `chosen`: a button of the
// box gives its own; anything else (the box was closed without a button)
// the box's safe one.
int AnswerOfSdlBox(const SdlBoxLayout& box, int chosen, uint32_t buttons);

// Main thread: shows the box over the parent window (none: a box of its own
// on the desktop) and waits for the player's button. Nullopt when SDL could
// show no box (no display it can reach).
std::optional<int> ShowSdlMessageBox(SDL_Window* parent, const MessageBoxRequest& request);

} // namespace platform
