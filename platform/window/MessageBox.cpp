#include "platform/window/MessageBox.h"

#include "platform/host/Host.h"

#include <cstdio>
#include <mutex>
#include <optional>

namespace platform {

namespace {
std::mutex gLock;
MessageBoxHandler gHandler;
MessageBoxAnswerer gAnswerer;

void WriteLine(const MessageBoxRequest& request)
{
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
}

// Shows the box and gives the button chosen; answered tells whether the
// answer matters (a plain box asks no question of the answerer).
int Present(const MessageBoxRequest& request, bool answered)
{
    MessageBoxHandler handler;
    MessageBoxAnswerer answerer;
    {
        std::lock_guard<std::mutex> lock(gLock);
        handler = gHandler;
        answerer = gAnswerer;
    }
    // A test's handler or answerer stands for the screen.
    if (handler || answerer) {
        if (handler)
            handler(request);
        else
            WriteLine(request);
        return answered && answerer ? answerer(request) : SafeMessageBoxAnswer(request.buttons);
    }
    // The line stays on standard error when the box shows too: it is what a
    // player who started the game from a terminal can copy.
    WriteLine(request);
    if (Host* host = CurrentHost())
        if (const std::optional<int> answer = host->PresentMessageBox(request))
            return *answer;
    return SafeMessageBoxAnswer(request.buttons);
}

MessageBoxIcon IconOfFlags(uint32_t flags)
{
    switch (flags & mb::kIconMask) {
    case mb::kIconError:
        return MessageBoxIcon::Error;
    case mb::kIconWarning:
        return MessageBoxIcon::Warning;
    case mb::kIconQuestion:
    case mb::kIconInformation:
        return MessageBoxIcon::Information;
    default:
        return MessageBoxIcon::None;
    }
}

uint32_t ButtonsOfFlags(uint32_t flags)
{
    uint32_t buttons = flags & mb::kButtonsMask;
    if (buttons == mb::kOkCancel || buttons == mb::kYesNo || buttons == mb::kRetryCancel)
        return buttons;
    return mb::kOk;
}
} // namespace

int SafeMessageBoxAnswer(uint32_t buttons)
{
    switch (buttons) {
    case mb::kOkCancel:
    case mb::kRetryCancel:
        return mb::kIdCancel;
    case mb::kYesNo:
        return mb::kIdNo;
    default:
        return mb::kIdOk;
    }
}

void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon)
{
    Present({text, caption, icon}, false);
}

int AskMessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    return Present({text, caption, IconOfFlags(flags), ButtonsOfFlags(flags)}, true);
}

void ServiceMessageBoxRequests()
{
    if (Host* host = CurrentHost(); host && host->IsMainThread())
        host->ServiceMessageBoxes();
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(gLock);
    MessageBoxHandler old = std::move(gHandler);
    gHandler = std::move(handler);
    return old;
}

MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer)
{
    std::lock_guard<std::mutex> lock(gLock);
    MessageBoxAnswerer old = std::move(gAnswerer);
    gAnswerer = std::move(answerer);
    return old;
}

} // namespace platform
