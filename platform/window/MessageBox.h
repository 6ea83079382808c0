// Modal message boxes. Each box's caption and text go to standard error; the
// current host puts the box on the screen where it can (the SDL host) and the
// player's button is the answer. A handler or answerer a test sets takes the
// screen's place. Where no box can be shown (no host, a host without a
// screen, no display) the answer is the box's safe button.
//
// A box is modal: the asking thread waits until it is answered. The host
// shows boxes on its main thread only; one asked for on another thread waits
// until the main thread shows it (Host::PresentMessageBox).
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

// Shows the box and returns when it is closed. Any thread.
void ShowMessageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon);

// Shows a box with the buttons and icon the flags name (a question shows as
// information) and returns the button chosen. Any thread. With an answerer
// set the answer is its own; otherwise the player's, where the host shows
// the box, else the box's safe button. Button sets other than the four of mb
// show as OK alone.
int AskMessageBox(const std::string& text, const std::string& caption, uint32_t flags);

// The button a box answers when nobody chose one (it could not be shown, or
// was closed without a button): Cancel of OK and Cancel or Retry and Cancel,
// No of Yes and No, else OK.
int SafeMessageBoxAnswer(uint32_t buttons);

// Main thread: shows the boxes other threads are waiting on (through the
// current host, if any). The event pump does it; so must a main thread that
// waits for another thread that may ask for a box (the loading thread), or
// the two would wait for each other.
void ServiceMessageBoxRequests();

// Replaces the handler (null restores the default); gives the previous one.
// While one is set, boxes go to it instead of standard error and the screen.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
// Replaces the answerer (null restores the default); gives the previous one.
// While one is set, no box goes to the screen: the answerer chooses.
MessageBoxAnswerer SetMessageBoxAnswerer(MessageBoxAnswerer answerer);

} // namespace platform
