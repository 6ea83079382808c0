// The X server's own view of an SDL window, for what SDL answers from its
// cache instead: after a full-screen switch SDL reports the desktop's size
// whether or not the window manager carried the switch out. And a
// connection of our own that keeps the X server from resetting between two
// starts of SDL's video.
#pragma once

struct SDL_Window;

namespace platform {

// The window's size as the X server has it now. False when the window is not
// an X11 one or the X library SDL uses cannot be reached.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

// Who could carry a full-screen switch of the window out.
enum class X11FullScreenManager {
    Unknown, // not an X11 window, or the X library cannot be reached
    Absent,  // no window manager of the desktop conventions runs, or it cannot
    Present, // one runs and names full screen among what it supports
};

// Asks the X server (one or two round trips) whether a window manager that
// follows the desktop conventions (EWMH) runs: the root window names its
// check window, which names itself, and the root's list of supported states
// holds full screen. Without one nothing ever answers a switch.
X11FullScreenManager X11FindFullScreenManager(SDL_Window* window);

// Whether the X server offers direct rendering (the DRI3 or DRI2
// extension). Without it OpenGL runs in software inside the client. False
// when the window is not an X11 one or the X library cannot be reached.
bool X11OffersNoDirectRendering(SDL_Window* window);

// An X server whose last client leaves resets itself and turns away the
// clients that connect meanwhile: SDL's video started again right after it
// was quit (a second host in one process, a display restarted for a mode
// switch) would find no X server and fall back to another driver, or fail.
// This opens one connection of our own to the X server of the window, kept
// for the rest of the process (a bare X server, such as Xvfb, then never
// sees its last client leave). Nothing for a window that is not an X11 one
// or a server already held.
void HoldX11Server(SDL_Window* window);

} // namespace platform
