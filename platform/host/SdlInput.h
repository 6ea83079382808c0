// The translation of SDL's events into the screen window's messages, as the
// system's own input handling would have made them: virtual-key codes, the
// system-key rule (Alt held without Ctrl), characters one UTF-16 unit each
// with the control characters the key translation adds, mouse positions
// mapped back through the letterboxed presentation into pixels of the shown
// frame, double-clicks from SDL's click counts and wheel notches of 120.
//
// It is a plain function of an event and a small state, so both hosts use it
// and tests feed it events they make themselves; it needs no SDL_Init.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace platform {

struct SdlInputState {
    // The presentation, refreshed by the host before it translates.
    int windowWidth = 0, windowHeight = 0; // the window in its own coordinates
    int outputWidth = 0, outputHeight = 0; // the renderer's output pixels
    int frameWidth = 0, frameHeight = 0;   // the shown frame (the primary)

    // Kept between events.
    uint16_t keyMods = 0;        // modifiers of the newest key event (text has none)
    uint32_t buttons = 0;         // SDL button mask of the mouse
    double wheelRemainder = 0.0;  // scrolling not yet a whole notch
    bool pointerKnown = false;
    int pointerX = 0, pointerY = 0; // frame pixels
    bool pointerOver = false;       // inside the window (SDL's enter/leave)
};

struct InputMessage {
    uint32_t message = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
};

// Appends the messages one event makes (possibly none). Their receiver is the
// screen window (DeliverScreenMessage); kPaint there means "invalidate" and
// kSetCursor is to be sent rather than posted.
void TranslateSdlEvent(const SDL_Event& event, SdlInputState& state, std::vector<InputMessage>& out);

// Translates one event and hands the result to the screen window: pointer
// changes are reported first (ReportPointerPosition, ReportPointerOver), then
// each message goes to DeliverScreenMessage. Main thread.
void DeliverSdlEvent(const SDL_Event& event, SdlInputState& state);

// The virtual-key code of a key; 0 for a key without one.
int VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mods);

// A point in window coordinates to pixels of the shown frame; points outside
// the frame come out below 0 or beyond its size.
void MapWindowPointToFrame(const SdlInputState& state, int windowX, int windowY, int& frameX, int& frameY);

// A monochrome cursor's AND and XOR masks (count bytes each) as SDL's data
// and mask: mask = NOT AND, data = NOT (AND xor XOR). That keeps transparent,
// black, white and inverted pixels what they were.
void ConvertCursorMasks(const uint8_t* andMask, const uint8_t* xorMask, size_t count,
                        std::vector<uint8_t>& sdlData, std::vector<uint8_t>& sdlMask);

} // namespace platform
