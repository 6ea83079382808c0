/*
 * Turns SDL events into window messages in two stages. TranslateSdlEvent hands each event to a
 * helper that appends messages to a vector and updates SdlInputState; DeliverSdlEvent then reports
 * pointer changes and passes the messages on. The state links one event to later ones: modifiers
 * from keys mark text and mouse messages, and the last pointer position places wheel messages.
 * Events therefore have to be translated in the order they arrive, with the presentation sizes
 * already filled in.
 */
#include "platform/host/SdlInput.h"

#include "platform/host/Host.h"
#include "platform/window/Window.h"
#include "platform/window/WindowMessages.h"

#include <cmath>

namespace platform {

namespace {

constexpr int kVkClear = 0x0C;   // numpad 5 without Num Lock
constexpr int kVkSnapshot = 0x2C;
constexpr int kVkLeftWin = 0x5B;
constexpr int kVkRightWin = 0x5C;
constexpr int kVkApps = 0x5D;
constexpr int kVkNumLock = 0x90;
constexpr int kVkScroll = 0x91;

// Key flags of the mouse messages' wParam.
constexpr uintptr_t kMkLButton = 0x01;
constexpr uintptr_t kMkRButton = 0x02;
constexpr uintptr_t kMkShift = 0x04;
constexpr uintptr_t kMkControl = 0x08;
constexpr uintptr_t kMkMButton = 0x10;

// HTCLIENT in the low word of kSetCursor's lParam.
constexpr intptr_t kHitClient = 1;

// Rounds towards minus infinity, where plain division rounds towards zero. For -3 and 4 the
// quotient is 0 with remainder -3, so it is lowered to -1. Without this, points just left of or
// above the frame would land in pixel 0. b must not be 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Punctuation by the character the layout gives the key.
int OemKeyFromCharacter(SDL_Keycode sym)
{
    // Returning 0 is the signal for VirtualKeyFromSdl to go on to the key's position.
    switch (sym) {
    case ';': return vk::kOem1;
    case '=':
    case '+': return vk::kOemPlus;
    case ',': return vk::kOemComma;
    case '-': return vk::kOemMinus;
    case '.': return vk::kOemPeriod;
    case '/': return vk::kOem2;
    case '`': return vk::kOem3;
    case '[': return vk::kOem4;
    case '\\': return vk::kOem5;
    case ']': return vk::kOem6;
    case '\'': return vk::kOem7;
    default: return 0;
    }
}

// Keys whose character is none of the above (another alphabet, accented
// letters): by their place on the keyboard.
int KeyFromPosition(SDL_Scancode scancode)
{
    // SDL numbers the scancodes A to Z and 1 to 9 without gaps, so an offset is enough. Its 0
    // comes after 9, as on the keyboard's top row, and needs a case of its own below.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_SEMICOLON: return vk::kOem1;
    case SDL_SCANCODE_EQUALS: return vk::kOemPlus;
    case SDL_SCANCODE_COMMA: return vk::kOemComma;
    case SDL_SCANCODE_MINUS: return vk::kOemMinus;
    case SDL_SCANCODE_PERIOD: return vk::kOemPeriod;
    case SDL_SCANCODE_SLASH: return vk::kOem2;
    case SDL_SCANCODE_GRAVE: return vk::kOem3;
    case SDL_SCANCODE_LEFTBRACKET: return vk::kOem4;
    case SDL_SCANCODE_BACKSLASH: return vk::kOem5;
    case SDL_SCANCODE_RIGHTBRACKET: return vk::kOem6;
    case SDL_SCANCODE_APOSTROPHE: return vk::kOem7;
    default: return 0;
    }
}

// Gives each pad key one of two codes: KP_7 is kNumpad0 + 7 with Num Lock and kHome without. Keys
// outside the table give 0, which lets the caller try its next rule.
int NumpadKey(SDL_Keycode sym, bool numLock)
{
    struct Pad {
        SDL_Keycode sym;
        int withNumLock;
        int without;
    };
    static const Pad pads[] = {
        {SDLK_KP_0, vk::kNumpad0 + 0, vk::kInsert}, {SDLK_KP_1, vk::kNumpad0 + 1, vk::kEnd},
        {SDLK_KP_2, vk::kNumpad0 + 2, vk::kDown},   {SDLK_KP_3, vk::kNumpad0 + 3, vk::kNext},
        {SDLK_KP_4, vk::kNumpad0 + 4, vk::kLeft},   {SDLK_KP_5, vk::kNumpad0 + 5, kVkClear},
        {SDLK_KP_6, vk::kNumpad0 + 6, vk::kRight},  {SDLK_KP_7, vk::kNumpad0 + 7, vk::kHome},
        {SDLK_KP_8, vk::kNumpad0 + 8, vk::kUp},     {SDLK_KP_9, vk::kNumpad0 + 9, vk::kPrior},
        {SDLK_KP_PERIOD, vk::kDecimal, vk::kDelete},
    };
    for (const Pad& p : pads)
        if (p.sym == sym)
            return numLock ? p.withNumLock : p.without;
    return 0;
}

// Reads only the stored state, so a caller must bring state.buttons up to date first. Shift and
// Control are as the newest key event left them.
uintptr_t MouseKeyFlags(const SdlInputState& state)
{
    uintptr_t flags = 0;
    if (state.buttons & SDL_BUTTON_LMASK)
        flags |= kMkLButton;
    if (state.buttons & SDL_BUTTON_RMASK)
        flags |= kMkRButton;
    if (state.buttons & SDL_BUTTON_MMASK)
        flags |= kMkMButton;
    if (state.keyMods & KMOD_SHIFT)
        flags |= kMkShift;
    if (state.keyMods & KMOD_CTRL)
        flags |= kMkControl;
    return flags;
}

// Alt held without Ctrl (AltGr counts as Ctrl with Alt, as on the system we
// stand in for, so its text stays ordinary characters).
bool SystemKeyMods(uint16_t mods)
{
    // KMOD_MODE is SDL's own bit for AltGr and can come without Ctrl, hence the separate test.
    return (mods & KMOD_ALT) && !(mods & KMOD_CTRL) && !(mods & KMOD_MODE);
}

// Besides packing the point for lParam, this stores it in the state. Wheel messages reuse the
// stored position, and DeliverSdlEvent compares it to decide whether the pointer moved.
intptr_t PointAt(SdlInputState& state, int windowX, int windowY)
{
    int x = 0;
    int y = 0;
    MapWindowPointToFrame(state, windowX, windowY, x, y);
    state.pointerKnown = true;
    state.pointerX = x;
    state.pointerY = y;
    return MakePointParam(x, y);
}

// One UTF-8 sequence; false at the end. Malformed bytes become U+FFFD.
bool NextCodePoint(const char*& p, uint32_t& cp)
{
    // Plain char may be signed, which would spoil the comparisons with 0x80 and above.
    const auto* s = reinterpret_cast<const unsigned char*>(p);
    if (*s == 0)
        return false;
    int extra = 0;
    if (s[0] < 0x80) {
        cp = s[0];
    } else if ((s[0] & 0xE0) == 0xC0) {
        // The lead byte gives its low bits and the number of bytes to follow. For C3 A9, 0xC3
        // leaves 3, and the loop makes (3 << 6) | 0x29 = 0xE9.
        cp = s[0] & 0x1F;
        extra = 1;
    } else if ((s[0] & 0xF0) == 0xE0) {
        cp = s[0] & 0x0F;
        extra = 2;
    } else if ((s[0] & 0xF8) == 0xF0) {
        cp = s[0] & 0x07;
        extra = 3;
    } else {
        // A stray continuation byte, or one that can start no sequence, uses up one byte, so
        // decoding always moves on.
        cp = 0xFFFD;
        ++p;
        return true;
    }
    for (int i = 1; i <= extra; ++i) {
        // The terminating zero fails this test too, so a sequence cut short is not read past the
        // end of the text. The offending byte is not consumed: the next call starts with it.
        if ((s[i] & 0xC0) != 0x80) {
            cp = 0xFFFD;
            p += i;
            return true;
        }
        cp = (cp << 6) | (s[i] & 0x3F);
    }
    p += 1 + extra;
    // Surrogate values are replaced because TranslateText would otherwise emit them as lone UTF-16
    // halves.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    return true;
}

void TranslateKey(const SDL_KeyboardEvent& key, SdlInputState& state, std::vector<InputMessage>& out)
{
    uint16_t mods = key.keysym.mod;
    // Stored before the early return, so even a key without a code refreshes the modifiers that
    // later text and mouse messages use.
    state.keyMods = mods;
    bool down = key.type == SDL_KEYDOWN;
    int code = VirtualKeyFromSdl(key.keysym.sym, key.keysym.scancode, mods);
    if (code == 0)
        return;
    bool ctrl = (mods & KMOD_CTRL) != 0;
    bool alt = (mods & KMOD_ALT) != 0;
    bool altGr = (mods & KMOD_MODE) != 0;
    // Alt and F10 count as system keys by themselves, so Alt's own messages stay system ones even
    // when mods does not show Alt. Ctrl or AltGr turns the rule off for every key.
    bool sys = !ctrl && !altGr && (alt || code == vk::kMenu || code == vk::kF10);

    // Repeat count 1; bit 29 Alt; bit 30 the key was down before; bit 31 released.
    uint32_t bits = 1;
    if (alt)
        bits |= 1u << 29;
    if (!down)
        bits |= 3u << 30;
    else if (key.repeat)
        bits |= 1u << 30;
    // A plain press gives 1, a repeat 0x40000001, a release 0xC0000001, and a release with Alt
    // held 0xE0000001. Going through uint32_t avoids sign extension where intptr_t is 64 bits
    // wide.
    intptr_t lParam = intptr_t(bits);
    uint32_t message = down ? (sys ? wm::kSysKeyDown : wm::kKeyDown) : (sys ? wm::kSysKeyUp : wm::kKeyUp);
    out.push_back({message, uintptr_t(code), lParam});
    if (!down)
        return;

    // The characters SDL's text input never reports, made as the key
    // translation would make them, right behind their key-down.
    int ch = 0;
    // Ctrl+C becomes 'C' - 'A' + 1 = 3. Ctrl with Alt is left out because that pair counts as
    // AltGr, whose characters arrive as text.
    if (ctrl && !alt && code >= 'A' && code <= 'Z')
        ch = code - 'A' + 1;
    else if (code == vk::kBack)
        ch = ctrl ? 0x7F : 0x08;
    else if (code == vk::kTab)
        ch = ctrl ? 0 : 0x09;
    else if (code == vk::kReturn)
        ch = ctrl ? 0x0A : 0x0D;
    else if (code == vk::kEscape)
        ch = 0x1B;
    // The character reuses its key-down's lParam, so a repeated key marks both messages as
    // repeats. Zero means no character, as for Ctrl+Tab.
    if (ch != 0)
        out.push_back({SystemKeyMods(mods) ? wm::kSysChar : wm::kChar, uintptr_t(ch), lParam});
}

void TranslateText(const SDL_TextInputEvent& text, const SdlInputState& state, std::vector<InputMessage>& out)
{
    // Relies on the key event having been translated before its text.
    uint32_t message = SystemKeyMods(state.keyMods) ? wm::kSysChar : wm::kChar;
    const char* p = text.text;
    const char* end = text.text + sizeof text.text;
    uint32_t cp = 0;
    while (p < end && NextCodePoint(p, cp)) {
        if (cp < 0x10000) {
            out.push_back({message, uintptr_t(cp), 1});
        } else {
            // Beyond 16 bits the character becomes a surrogate pair, high half first. U+1F600
            // leaves 0xF600, whose upper bits 0x3D give 0xD83D and lower bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back({message, uintptr_t(0xD800 + (cp >> 10)), 1});
            out.push_back({message, uintptr_t(0xDC00 + (cp & 0x3FF)), 1});
        }
    }
}

void TranslateWindowEvent(const SDL_WindowEvent& window, SdlInputState& state, std::vector<InputMessage>& out)
{
    // The size reported is that of the shown frame, not of the window, which matches the frame
    // pixels used for mouse positions.
    intptr_t clientSize = MakeSizeParam(state.frameWidth, state.frameHeight);
    switch (window.event) {
    case SDL_WINDOWEVENT_MOVED:
        out.push_back({wm::kMove, 0, MakePointParam(window.data1, window.data2)});
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        out.push_back({wm::kSize, kSizeMinimized, 0});
        break;
    case SDL_WINDOWEVENT_RESTORED:
        out.push_back({wm::kSize, kSizeRestored, clientSize});
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        out.push_back({wm::kSize, kSizeMaximized, clientSize});
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        out.push_back({wm::kPaint, 0, 0});
        break;
    case SDL_WINDOWEVENT_CLOSE:
        out.push_back({wm::kClose, 0, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out.push_back({wm::kActivateApp, 1, 0});
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out.push_back({wm::kActivateApp, 0, 0});
        break;
    case SDL_WINDOWEVENT_ENTER:
        // Entering and leaving make no message. DeliverSdlEvent notices the changed flag and
        // reports it.
        state.pointerOver = true;
        break;
    case SDL_WINDOWEVENT_LEAVE:
        state.pointerOver = false;
        break;
    // SDL's resize events end here as well: a new window size alone sends no kSize.
    default:
        break;
    }
}

// Counts on each button's messages being numbered in the order down, up, double-click, so that
// base + 1 and base + 2 are right. A button without messages gives 0, which the caller skips.
uint32_t ButtonMessage(uint8_t button, bool down, uint8_t clicks)
{
    uint32_t base = 0;
    switch (button) {
    case SDL_BUTTON_LEFT: base = wm::kLButtonDown; break;
    case SDL_BUTTON_RIGHT: base = wm::kRButtonDown; break;
    case SDL_BUTTON_MIDDLE: base = wm::kMButtonDown; break;
    default: return 0;
    }
    if (!down)
        return base + 1;
    // Odd counts press, even ones double-click: 1 down, 2 double, 3 down ...
    return (clicks != 0 && clicks % 2 == 0) ? base + 2 : base;
}

} // namespace

// Tries the rules from the most certain to the least: named keys, function keys, number pad,
// letters and digits, punctuation by character, and last the position. Left and right Shift, Ctrl
// and Alt share one code each.
int VirtualKeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode, uint16_t mods)
{
    switch (sym) {
    case SDLK_BACKSPACE: return vk::kBack;
    case SDLK_TAB: return vk::kTab;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return vk::kReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return vk::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return vk::kControl;
    case SDLK_LALT:
    case SDLK_RALT: return vk::kMenu;
    case SDLK_PAUSE: return vk::kPause;
    case SDLK_CAPSLOCK: return vk::kCapital;
    case SDLK_ESCAPE: return vk::kEscape;
    case SDLK_SPACE: return vk::kSpace;
    case SDLK_PAGEUP: return vk::kPrior;
    case SDLK_PAGEDOWN: return vk::kNext;
    case SDLK_END: return vk::kEnd;
    case SDLK_HOME: return vk::kHome;
    case SDLK_LEFT: return vk::kLeft;
    case SDLK_UP: return vk::kUp;
    case SDLK_RIGHT: return vk::kRight;
    case SDLK_DOWN: return vk::kDown;
    case SDLK_PRINTSCREEN: return kVkSnapshot;
    case SDLK_INSERT: return vk::kInsert;
    case SDLK_DELETE: return vk::kDelete;
    case SDLK_LGUI: return kVkLeftWin;
    case SDLK_RGUI: return kVkRightWin;
    case SDLK_APPLICATION: return kVkApps;
    case SDLK_KP_MULTIPLY: return vk::kMultiply;
    case SDLK_KP_PLUS: return vk::kAdd;
    case SDLK_KP_COMMA: return vk::kSeparator;
    case SDLK_KP_MINUS: return vk::kSubtract;
    case SDLK_KP_DIVIDE: return vk::kDivide;
    case SDLK_NUMLOCKCLEAR: return kVkNumLock;
    case SDLK_SCROLLLOCK: return kVkScroll;
    default: break;
    }
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return vk::kF1 + int(sym - SDLK_F1);
    // F13 to F24 are a separate run in SDL's key codes, while the virtual keys go straight on: F13
    // is kF1 + 12.
    if (sym >= SDLK_F13 && sym <= SDLK_F24)
        return vk::kF1 + 12 + int(sym - SDLK_F13);
    if (int pad = NumpadKey(sym, (mods & KMOD_NUM) != 0))
        return pad;
    // SDL names letter keys by their lower-case character; virtual keys use the capital.
    if (sym >= 'a' && sym <= 'z')
        return 'A' + int(sym - 'a');
    if (sym >= '0' && sym <= '9')
        return int(sym);
    if (int oem = OemKeyFromCharacter(sym))
        return oem;
    // On a French layout the top-row key that gives '&' matches nothing above and becomes '1' by
    // its place.
    return KeyFromPosition(scancode);
}

void MapWindowPointToFrame(const SdlInputState& state, int windowX, int windowY, int& frameX, int& frameY)
{
    // Until all sizes are known the point passes through unchanged. This also keeps zero out of
    // the divisions below.
    if (state.windowWidth <= 0 || state.windowHeight <= 0 || state.outputWidth <= 0 ||
        state.outputHeight <= 0 || state.frameWidth <= 0 || state.frameHeight <= 0) {
        frameX = windowX;
        frameY = windowY;
        return;
    }
    // Window coordinates to output pixels (they differ on high-density
    // screens), then out of the letterbox and its scaling.
    int64_t outX = FloorDiv(int64_t(windowX) * state.outputWidth, state.windowWidth);
    // The products are formed in 64 bits, so large coordinates times large sizes do not overflow.
    int64_t outY = FloorDiv(int64_t(windowY) * state.outputHeight, state.windowHeight);
    PresentRect place = LetterboxRect(state.frameWidth, state.frameHeight, state.outputWidth, state.outputHeight);
    if (place.width <= 0 || place.height <= 0) {
        frameX = int(outX);
        frameY = int(outY);
        return;
    }
    // With the frame 640 wide and placed at x 240 with width 1440, output pixel 960 gives 720 *
    // 640 / 1440 = 320. Pixel 239, in the left bar, gives -1 and so stays outside the frame.
    frameX = int(FloorDiv((outX - place.x) * state.frameWidth, place.width));
    frameY = int(FloorDiv((outY - place.y) * state.frameHeight, place.height));
}

void TranslateSdlEvent(const SDL_Event& event, SdlInputState& state, std::vector<InputMessage>& out)
{
    switch (event.type) {
    case SDL_QUIT:
        out.push_back({wm::kClose, 0, 0});
        break;
    case SDL_WINDOWEVENT:
        TranslateWindowEvent(event.window, state, out);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        TranslateKey(event.key, state, out);
        break;
    case SDL_TEXTINPUT:
        TranslateText(event.text, state, out);
        break;
    case SDL_MOUSEMOTION: {
        const SDL_MouseMotionEvent& m = event.motion;
        // Motion events carry the whole button mask, so this replaces the stored one and corrects
        // it if a press or release was missed.
        state.buttons = m.state;
        intptr_t at = PointAt(state, m.x, m.y);
        // A captured mouse can report points outside the window. Those still send kMouseMove, but
        // no kSetCursor. With the window size unknown, the point counts as inside.
        bool inside = state.windowWidth <= 0 ||
                      (m.x >= 0 && m.y >= 0 && m.x < state.windowWidth && m.y < state.windowHeight);
        if (inside)
            out.push_back({wm::kSetCursor, 0, kHitClient | intptr_t(wm::kMouseMove) << 16});
        out.push_back({wm::kMouseMove, MouseKeyFlags(state), at});
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& b = event.button;
        bool down = b.type == SDL_MOUSEBUTTONDOWN;
        // SDL_BUTTON shifts 1 by button - 1, so the range keeps the shift within 32 bits.
        if (b.button >= 1 && b.button <= 32) {
            uint32_t mask = SDL_BUTTON(b.button);
            // Changed before MouseKeyFlags reads it: a press message includes its own button and a
            // release message does not.
            state.buttons = down ? (state.buttons | mask) : (state.buttons & ~mask);
        }
        // Done for buttons without a message too, so the stored position stays current.
        intptr_t at = PointAt(state, b.x, b.y);
        if (uint32_t message = ButtonMessage(b.button, down, b.clicks))
            out.push_back({message, MouseKeyFlags(state), at});
        break;
    }
    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& w = event.wheel;
        double dy = w.preciseY != 0.0f ? double(w.preciseY) : double(w.y);
        // SDL reports flipped scrolling with its sign reversed; negating it gives the usual
        // direction back.
        if (w.direction == SDL_MOUSEWHEEL_FLIPPED)
            dy = -dy;
        double total = state.wheelRemainder + dy;
        // Sums of fractions such as 0.1 land a hair off the whole notch.
        double nearest = std::round(total);
        // A total of 0.99999 counts as 1. Truncated as it stands, it would hold the notch back
        // until the next wheel event.
        if (std::fabs(total - nearest) < 1e-4)
            total = nearest;
        // Truncation treats both directions alike: -1.5 gives -1 notch and leaves -0.5. The
        // remainder keeps its sign, so turning back first uses up what was left over.
        double whole = std::trunc(total);
        state.wheelRemainder = total - whole;
        if (whole == 0.0)
            break;
        // 273 * 120 = 32760 still fits, while 274 * 120 = 32880 would not. Notches beyond the
        // limit are dropped, as the remainder holds only the fraction.
        int notches = int(std::fmax(-273.0, std::fmin(273.0, whole))); // 16-bit signed steps of 120
        out.push_back({wm::kMouseWheel, MakeWheelParam(notches * 120) | MouseKeyFlags(state),
                       MakePointParam(state.pointerX, state.pointerY)});
        break;
    }
    default:
        break;
    }
}

void DeliverSdlEvent(const SDL_Event& event, SdlInputState& state)
{
    std::vector<InputMessage> messages;
    // The copy is what shows below whether this event changed the pointer.
    SdlInputState before = state;
    TranslateSdlEvent(event, state, messages);
    // The first known position is reported even if it is 0, 0, which equals the initial values.
    if (state.pointerKnown &&
        (!before.pointerKnown || state.pointerX != before.pointerX || state.pointerY != before.pointerY))
        ReportPointerPosition(state.pointerX, state.pointerY);
    if (state.pointerOver != before.pointerOver)
        ReportPointerOver(state.pointerOver);
    // The order of appending is kept, so kSetCursor precedes its kMouseMove and a key-down its
    // character.
    for (const InputMessage& m : messages)
        DeliverScreenMessage(m.message, m.wParam, m.lParam);
}

void ConvertCursorMasks(const uint8_t* andMask, const uint8_t* xorMask, size_t count,
                        std::vector<uint8_t>& sdlData, std::vector<uint8_t>& sdlMask)
{
    sdlData.resize(count);
    sdlMask.resize(count);
    for (size_t i = 0; i < count; ++i) {
        // By bits, AND and XOR of 1,0 (transparent) give mask 0, data 0; 0,0 (black) gives 1,1;
        // 0,1 (white) gives 1,0; 1,1 (inverted) gives 0,1. The casts drop the upper bits that ~
        // sets when it widens a byte to int.
        sdlMask[i] = uint8_t(~andMask[i]);
        sdlData[i] = uint8_t(~(andMask[i] ^ xorMask[i]));
    }
}

} // namespace platform
