// The X server's own view of an SDL window, for what SDL answers from its
// cache instead: after a full-screen switch SDL reports the desktop's size
// whether or not the window manager carried the switch out.
#pragma once

struct SDL_Window;

namespace platform {

// The window's size as the X server has it now. False when the window is not
// an X11 one or the X library SDL uses cannot be reached.
bool X11WindowSize(SDL_Window* window, int& width, int& height);

} // namespace platform
