// Modal message boxes. The window host shows them; until one is installed (and
// in tests) the text goes to standard error, or to a handler a test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class MessageBoxIcon { None, Error, Warning, Information };

// The system's flag values of a box: buttons in the low four bits, icon in the
// next four.
namespace mb {
constexpr uint32_t kOk = 0;
constexpr uint32_t kOkCancel = 1;
constexpr uint32_t kYesNo = 4;
constexpr uint32_t kRetryCancel = 5;
constexpr uint32_t kButtonsMask = 0x0F;
constexpr uint32_t kIconError = 0x10;
constexpr uint32_t kIconQuestion = 0x20;
constexpr uint32_t kIconWarning = 0x30;
constexpr uint32_t kIconInformation = 0x40;
constexpr uint32_t kIconMask = 0xF0;
// The answers: the button the user chose.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kIdRetry = 4;
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;
} // namespace mb

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MessageBoxIcon icon = MessageBoxIcon::None;
    // The button set, one of the mb button values.
    uint32_t buttons = mb::kOk;
};

using MessageBoxHandler = std::function<void(const MessageBoxRequest&)>;
// Gives the button chosen in a box that was shown.
using MessageBoxAnswerer = std::function<int(const MessageBoxRequest&)>;

// Shows the box and returns when it is closed.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon);

// Shows a box with the buttons and icon the flags name (a question shows as
// information) and returns the button chosen. The answer comes from the
// answerer; without one it is the box's safe button: Cancel of OK and
// Cancel or Retry and Cancel, No of Yes and No, else OK. Button sets other
// than those four show as OK alone.
int AskMessageBox(const std::string& text, const std::string& caption, uint32_t flags);

// Replaces the handler (null restores the default); gives the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// Replaces the answerer (null restores the safe answers); gives the previous one.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace platform
