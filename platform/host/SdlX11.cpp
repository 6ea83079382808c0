#include "platform/host/SdlX11.h"

#include "platform/system/DebugOutput.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>

#include <dlfcn.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

namespace {

using GetGeometryFn = Status (*)(Display*, Drawable, ::Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                 unsigned*);
using InternAtomFn = Atom (*)(Display*, const char*, Bool);
using GetWindowPropertyFn = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                                    unsigned long*, unsigned char**);
using FreeFn = int (*)(void*);
using DefaultRootWindowFn = ::Window (*)(Display*);
using QueryExtensionFn = Bool (*)(Display*, const char*, int*, int*, int*);
using DisplayStringFn = char* (*)(Display*);
using OpenDisplayFn = Display* (*)(const char*);
using ConnectionNumberFn = int (*)(Display*);
using ErrorHandlerFn = int (*)(Display*, XErrorEvent*);
using SetErrorHandlerFn = ErrorHandlerFn (*)(ErrorHandlerFn);
using GetErrorTextFn = int (*)(Display*, int, char*, int);
using GetErrorDatabaseTextFn = int (*)(Display*, const char*, const char*, const char*, char*, int);
using SyncFn = int (*)(Display*, Bool);

// Taken from the X library SDL has loaded already, so that we add no library
// of our own; null when it is not loaded (SDL runs without X).
void* XFunction(const char* name)
{
    static void* const library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    return library ? dlsym(library, name) : nullptr;
}

GetGeometryFn GetGeometry()
{
    static const auto function = reinterpret_cast<GetGeometryFn>(XFunction("XGetGeometry"));
    return function;
}

// The X display of an X11 window, or null.
Display* DisplayOf(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    return info.info.x11.display;
}

// The X library's functions for reading window properties.
struct PropertyReader {
    InternAtomFn internAtom = reinterpret_cast<InternAtomFn>(XFunction("XInternAtom"));
    GetWindowPropertyFn getProperty = reinterpret_cast<GetWindowPropertyFn>(XFunction("XGetWindowProperty"));
    FreeFn free = reinterpret_cast<FreeFn>(XFunction("XFree"));
    DefaultRootWindowFn root = reinterpret_cast<DefaultRootWindowFn>(XFunction("XDefaultRootWindow"));

    bool Usable() const { return internAtom && getProperty && free && root; }

    // The 32-bit items (windows or atoms) of a property, at most `limit`.
    std::vector<unsigned long> Items(Display* display, ::Window window, Atom property, Atom type, long limit) const
    {
        std::vector<unsigned long> items;
        Atom actualType = 0;
        int actualFormat = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (getProperty(display, window, property, 0, limit, False, type, &actualType, &actualFormat, &count, &after,
                        &data) == Success &&
            data && actualType == type && actualFormat == 32) {
            // Items of format 32 come as longs, whatever the size of a long.
            const auto* values = reinterpret_cast<const unsigned long*>(data);
            items.assign(values, values + count);
        }
        if (data)
            free(data);
        return items;
    }
};

// Whether the X server has closed this connection: its socket reads as
// ended. Nothing is read from it.
bool ServerGone(Display* display)
{
    static const auto connectionNumber = reinterpret_cast<ConnectionNumberFn>(XFunction("XConnectionNumber"));
    if (!connectionNumber)
        return false;
    pollfd p{connectionNumber(display), POLLIN, 0};
    if (poll(&p, 1, 0) <= 0)
        return false;
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        return true;
    char byte = 0;
    return recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

std::atomic<uint64_t> gX11Errors{0};

// Says what the X server refused and returns: the request that met the error
// fails, and its caller goes on. Only what the X library looks up in its own
// tables is asked here, never the server.
int LogX11Error(Display* display, XErrorEvent* error)
{
    static const auto errorText = reinterpret_cast<GetErrorTextFn>(XFunction("XGetErrorText"));
    static const auto databaseText =
        reinterpret_cast<GetErrorDatabaseTextFn>(XFunction("XGetErrorDatabaseText"));
    gX11Errors.fetch_add(1, std::memory_order_relaxed);
    char what[160] = "";
    if (errorText)
        errorText(display, error->error_code, what, int(sizeof what));
    char number[16];
    std::snprintf(number, sizeof number, "%d", int(error->request_code));
    char request[80] = "";
    if (databaseText)
        databaseText(display, "XRequest", number, "", request, int(sizeof request));
    char line[400];
    std::snprintf(line, sizeof line, "X error %d (%s) on request %d.%d%s%s%s, resource 0x%lx: ignored\n",
                  int(error->error_code), what, int(error->request_code), int(error->minor_code),
                  request[0] ? " (" : "", request, request[0] ? ")" : "", error->resourceid);
    OutputDebugText(line);
    return 0;
}

} // namespace

X11FullScreenManager X11FindFullScreenManager(SDL_Window* window)
{
    Display* display = DisplayOf(window);
    static const PropertyReader reader;
    if (!display || !reader.Usable())
        return X11FullScreenManager::Unknown;
    // Atoms that were never made: no manager of the conventions has run.
    const Atom check = reader.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = reader.internAtom(display, "_NET_SUPPORTED", True);
    const Atom fullScreen = reader.internAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || fullScreen == None)
        return X11FullScreenManager::Absent;
    const ::Window root = reader.root(display);
    const std::vector<unsigned long> named = reader.Items(display, root, check, XA_WINDOW, 1);
    if (named.empty())
        return X11FullScreenManager::Absent;
    // A manager that has gone leaves its record behind; its check window,
    // which names itself, goes with it.
    const std::vector<unsigned long> self = reader.Items(display, ::Window(named[0]), check, XA_WINDOW, 1);
    if (self.empty() || self[0] != named[0])
        return X11FullScreenManager::Absent;
    const std::vector<unsigned long> states = reader.Items(display, root, supported, XA_ATOM, 4096);
    for (unsigned long state : states)
        if (Atom(state) == fullScreen)
            return X11FullScreenManager::Present;
    return X11FullScreenManager::Absent;
}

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

bool X11OffersNoDirectRendering(SDL_Window* window)
{
    Display* display = DisplayOf(window);
    static const auto queryExtension = reinterpret_cast<QueryExtensionFn>(XFunction("XQueryExtension"));
    if (!display || !queryExtension)
        return false;
    int opcode = 0;
    int event = 0;
    int error = 0;
    return !queryExtension(display, "DRI3", &opcode, &event, &error) &&
           !queryExtension(display, "DRI2", &opcode, &event, &error);
}

void HoldX11Server(SDL_Window* window)
{
    Display* display = DisplayOf(window);
    static const auto displayString = reinterpret_cast<DisplayStringFn>(XFunction("XDisplayString"));
    static const auto openDisplay = reinterpret_cast<OpenDisplayFn>(XFunction("XOpenDisplay"));
    if (!display || !displayString || !openDisplay)
        return;
    const char* name = displayString(display);
    if (!name)
        return;
    // One connection per display name, never closed through the X library:
    // closing one whose server has gone would end the process through its
    // error handler. A server that went (a display name used again by
    // another server) is held anew. The list is never destroyed, so that the
    // connections stay reachable to the end, as held rather than lost, for the
    // leak checker too.
    static std::mutex lock;
    static auto* const held = new std::map<std::string, std::vector<Display*>>;
    std::lock_guard<std::mutex> guard(lock);
    std::vector<Display*>& connections = (*held)[name];
    if (!connections.empty() && !ServerGone(connections.back()))
        return;
    if (Display* connection = openDisplay(name))
        connections.push_back(connection);
}

void SurviveX11Errors(SDL_Window* window)
{
    static const auto setErrorHandler = reinterpret_cast<SetErrorHandlerFn>(XFunction("XSetErrorHandler"));
    if (!DisplayOf(window) || !setErrorHandler)
        return;
    // SDL's handler is dropped, not passed on to: all it would add before
    // handing the error to the default handler is putting back display modes
    // it changed, and the game never changes one (full screen takes the
    // desktop's own).
    setErrorHandler(&LogX11Error);
}

uint64_t X11ErrorsSeen()
{
    return gX11Errors.load(std::memory_order_relaxed);
}

void DestroyWindowSurvivingX11Errors(SDL_Window* window)
{
    static const auto sync = reinterpret_cast<SyncFn>(XFunction("XSync"));
    Display* display = DisplayOf(window);
    SDL_DestroyWindow(window);
    if (display && sync)
        sync(display, False);
}

void WatchX11WindowDestroyed()
{
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool X11WindowDestroyed(const SDL_SysWMmsg* message, SDL_Window* window)
{
    if (message == nullptr || window == nullptr || message->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& event = message->msg.x11.event;
    if (event.type != DestroyNotify)
        return false;
    // The window SDL has now: a window SDL made again in place of an older
    // one (a renderer of another kind) tells of the older one's end too.
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    return event.xdestroywindow.window == info.info.x11.window;
}

} // namespace platform
