// Modal message boxes. The window host shows them; until one is installed (and
// in tests) the text goes to standard error, or to a handler a test sets.
#pragma once

#include <functional>
#include <string>

namespace platform {

enum class MessageBoxIcon { None, Error, Warning, Information };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageBoxIcon icon = MessageBoxIcon::None;
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;

// Shows the box and returns when it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon);

// Replaces the handler (null restores the default); gives the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
