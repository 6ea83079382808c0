#include "platform/host/SdlMessageBox.h"

#include "platform/system/DebugOutput.h"

#include <SDL.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

namespace {

// SDL shows its X11 box from a process of its own, a fork of the game, and
// waits for it. That process must not outlive the game (a box of a game that
// was killed), nor wait for ever when its display goes: the X library then
// ends it through exit(), and in a fork of a program with threads exit()
// can wait for ever in the destructor of an object that another thread was
// using (a condition variable with waiters the fork does not have), and the
// game with it. So a fork made while a box is asked for dies with the game,
// and ends at once when it would exit.
std::atomic<bool> gAskingForBox{false};
pthread_t gAskingThread;
pid_t gGame = 0;
volatile std::sig_atomic_t gInBoxProcess = 0;

void ForkedForBox()
{
    if (!gAskingForBox.load() || !pthread_equal(pthread_self(), gAskingThread))
        return;
    gInBoxProcess = 1;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != gGame) // the game went before the line above
        _exit(1);
}

void EndBoxProcessAtOnce()
{
    if (gInBoxProcess)
        _exit(1);
}

// Around SDL's call: the exit handler is registered anew each time, so that
// it is the newest one when SDL forks and runs first in the fork (it does
// nothing in the game).
class BoxProcessGuard {
public:
    BoxProcessGuard()
    {
        static std::once_flag once;
        std::call_once(once, [] { pthread_atfork(nullptr, nullptr, &ForkedForBox); });
        std::atexit(&EndBoxProcessAtOnce);
        gGame = getpid();
        gAskingThread = pthread_self();
        gAskingForBox = true;
    }
    ~BoxProcessGuard() { gAskingForBox = false; }
    BoxProcessGuard(const BoxProcessGuard&) = delete;
    BoxProcessGuard& operator=(const BoxProcessGuard&) = delete;
};

constexpr uint32_t kEnterChooses = SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
constexpr uint32_t kEscapeChooses = SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;

uint32_t SdlIconFlags(MessageBoxIcon icon)
{
    switch (icon) {
    case MessageBoxIcon::Error: return SDL_MESSAGEBOX_ERROR;
    case MessageBoxIcon::Warning: return SDL_MESSAGEBOX_WARNING;
    case MessageBoxIcon::Information: return SDL_MESSAGEBOX_INFORMATION;
    case MessageBoxIcon::None: break;
    }
    return 0;
}

} // namespace

std::string Latin1ToUtf8Lines(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

SdlBoxLayout LayOutSdlMessageBox(const MessageBoxRequest& request)
{
    SdlBoxLayout box;
    // Laid out as given: SDL's own default order differs between drivers.
    box.flags = SdlIconFlags(request.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.title = Latin1ToUtf8Lines(request.caption);
    box.message = Latin1ToUtf8Lines(request.text);
    switch (request.buttons) {
    case mb::kOkCancel:
        box.buttons = {{mb::kIdOk, "OK", kEnterChooses}, {mb::kIdCancel, "Cancel", kEscapeChooses}};
        break;
    case mb::kYesNo:
        box.buttons = {{mb::kIdYes, "Yes", kEnterChooses}, {mb::kIdNo, "No", kEscapeChooses}};
        break;
    case mb::kRetryCancel:
        box.buttons = {{mb::kIdRetry, "Retry", kEnterChooses}, {mb::kIdCancel, "Cancel", kEscapeChooses}};
        break;
    default:
        box.buttons = {{mb::kIdOk, "OK", kEnterChooses | kEscapeChooses}};
        break;
    }
    return box;
}

int AnswerOfSdlBox(const SdlBoxLayout& box, int chosen, uint32_t buttons)
{
    for (const SdlBoxButton& button : box.buttons)
        if (button.id == chosen)
            return chosen;
    return SafeMessageBoxAnswer(buttons);
}

std::optional<int> ShowSdlMessageBox(SDL_Window* parent, const MessageBoxRequest& request)
{
    const SdlBoxLayout box = LayOutSdlMessageBox(request);
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const SdlBoxButton& button : box.buttons)
        buttons.push_back(SDL_MessageBoxButtonData{button.flags, button.id, button.text.c_str()});
    SDL_MessageBoxData data{};
    data.flags = box.flags;
    data.window = parent;
    data.title = box.title.c_str();
    data.message = box.message.c_str();
    data.numbuttons = int(buttons.size());
    data.buttons = buttons.data();
    data.colorScheme = nullptr;
    int chosen = -1;
    int shown = -1;
    {
        BoxProcessGuard guard;
        shown = SDL_ShowMessageBox(&data, &chosen);
    }
    if (shown != 0) {
        OutputDebugText(std::string("message box not shown: ") + SDL_GetError() + "\n");
        return std::nullopt;
    }
    return AnswerOfSdlBox(box, chosen, request.buttons);
}

} // namespace platform
