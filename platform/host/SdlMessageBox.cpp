#include "platform/host/SdlMessageBox.h"

#include "platform/system/DebugOutput.h"

#include <SDL.h>

namespace platform {

namespace {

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
    if (SDL_ShowMessageBox(&data, &chosen) != 0) {
        OutputDebugText(std::string("message box not shown: ") + SDL_GetError() + "\n");
        return std::nullopt;
    }
    return AnswerOfSdlBox(box, chosen, request.buttons);
}

} // namespace platform
