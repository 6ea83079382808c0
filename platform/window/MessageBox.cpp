#include "platform/window/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex gLock;
MessageBoxHandler gHandler;
MessageBoxAnswerer gAnswerer;

void Show(const MessageBoxRequest& request)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(gLock);
        handler = gHandler;
    }
    if (handler) {
        handler(request);
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", request.caption.c_str(), request.text.c_str());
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

int SafeAnswer(uint32_t buttons)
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
} // namespace

void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon)
{
    Show({text, caption, icon});
}

int AskMessageBox(const std::string& text, const std::string& caption, uint32_t flags)
{
    MessageBoxRequest request{text, caption, IconOfFlags(flags), ButtonsOfFlags(flags)};
    Show(request);
    MessageBoxAnswerer answerer;
    {
        std::lock_guard<std::mutex> lock(gLock);
        answerer = gAnswerer;
    }
    return answerer ? answerer(request) : SafeAnswer(request.buttons);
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
