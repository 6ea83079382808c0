// The X server's own view of an SDL window, for what SDL answers from its
// cache instead: after a full-screen switch SDL reports the desktop's size
// whether or not the window manager carried the switch out. A connection of
// our own that keeps the X server from resetting between two starts of SDL's
// video. And an X error handler that lets no refused request end the game.
#pragma once

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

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

// The X server refuses a request that names a window which has just gone (a
// window manager's frame destroyed while SDL asks where it is, on a
// full-screen switch) or a resource that was never there. The X library
// hands the refusal to the process's error handler; SDL's own passes what it
// does not expect to the library's default one, which ends the process:
// settings unsaved, a crash on the way out. This installs, in place of
// SDL's, a handler that writes the error to the debugger output and returns,
// so that the request that met it simply fails (its caller sees a failed
// answer). SDL still catches the errors it expects, with a handler it sets
// around those calls and then puts ours back. Installed anew for each start
// of SDL's video, which puts its own in place at start and the one before it
// back when it quits. Nothing for a window that is not an X11 one.
//
// A lost connection to the X server is another matter (an I/O error, with a
// handler of its own): the X library ends the process after its handler,
// whatever the handler does, so it is left as it is.
void SurviveX11Errors(SDL_Window* window);

// How many X errors the handler above has seen in this process: a caller
// can tell whether a call of SDL met one.
uint64_t X11ErrorsSeen();

// Destroys the SDL window, and takes the X server's answers to what that
// asked before SDL's video quits. A window already gone (destroyed by another
// program) makes the server refuse its destruction; the refusal comes back
// after the request, and SDL puts the X library's default handler, which
// ends the process, back in place before it closes its connection: taken
// now, it meets the handler above.
void DestroyWindowSurvivingX11Errors(SDL_Window* window);

// Another program can destroy the game's window (a window manager's kill,
// xdotool, xkill). SDL takes no note of it: the game would go on with no
// window to show on or be closed with. With SDL's window-system events on
// (WatchX11WindowDestroyed, once SDL's video runs), this tells whether one of
// them says that the X11 window of the SDL window was destroyed.
void WatchX11WindowDestroyed();
bool X11WindowDestroyed(const SDL_SysWMmsg* message, SDL_Window* window);

} // namespace platform
