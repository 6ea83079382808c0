#include "platform/SdlX11.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <dlfcn.h>

namespace platform {

namespace {

using GetGeometryFn = Status (*)(Display*, Drawable, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                 unsigned*);

// Taken from the X library SDL has loaded already, so that we add no library
// of our own; null when it is not loaded (SDL runs without X).
GetGeometryFn GetGeometry()
{
    static const GetGeometryFn function = [] {
        void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
        return library ? reinterpret_cast<GetGeometryFn>(dlsym(library, "XGetGeometry")) : nullptr;
    }();
    return function;
}

} // namespace

bool X11WindowSize(SDL_Window* window, int& width, int& height)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    GetGeometryFn getGeometry = GetGeometry();
    if (!getGeometry)
        return false;
    ::Window root = 0;
    int x = 0;
    int y = 0;
    unsigned w = 0;
    unsigned h = 0;
    unsigned border = 0;
    unsigned depth = 0;
    if (!getGeometry(info.info.x11.display, info.info.x11.window, &root, &x, &y, &w, &h, &border, &depth))
        return false;
    width = int(w);
    height = int(h);
    return true;
}

} // namespace platform
