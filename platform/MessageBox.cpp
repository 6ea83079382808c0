/*
 * Sends each message to the installed handler, or to standard error when there is none.
 */
#include "platform/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace platform {

namespace {
std::mutex gLock;
MessageBoxHandler gHandler;
}

void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon)
{
    // Calling a copy after unlocking lets a handler show another box or replace itself without
    // deadlock.
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(gLock);
        handler = gHandler;
    }
    if (handler) {
        handler({text, caption, icon});
        return;
    }
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(gLock);
    MessageBoxHandler old = std::move(gHandler);
    gHandler = std::move(handler);
    return old;
}

} // namespace platform
