// SDL's events as the screen window's messages. The events are made here, so
// no display is needed.
#include "platform/host/HeadlessHost.h"
#include "platform/host/SdlInput.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Turns hand-built SDL events into window messages and compares the message numbers and parameters
// with expected ones. Small builder functions fill in the events, and Translate runs one event
// through TranslateSdlEvent together with an SdlInputState. That state carries picture sizes, key
// modifiers, the wheel fraction and pointer flags from one event to the next, so a test makes a
// fresh one where cases must not affect each other and keeps one where they must. The last test
// queues the same kind of events in a HeadlessHost, takes them out with PeekAppMessage and has
// SeeingProc log what reaches the window in gSeen.
SDL_Event KeyEvent(bool down, SDL_Keycode sym, uint16_t mod = 0, SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN,
                   bool repeat = false)
{
    SDL_Event e;
    // SDL_Event is a union, so zeroing the whole of it gives the fields not set below a known
    // value instead of stack contents.
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scancode;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event TextEvent(const char* utf8)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_TEXTINPUT;
    // Copies at most one byte less than the array holds, so the final zero from the memset stays
    // as terminator. Longer text would be cut, possibly in the middle of a UTF-8 sequence, so test
    // strings have to be short.
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    return e;
}

SDL_Event ButtonEvent(bool down, uint8_t button, uint8_t clicks, int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = button;
    // SDL's count of successive clicks: 1 for a first press, 2 for the second of a double click,
    // and on upwards.
    e.button.clicks = clicks;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event MotionEvent(int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

SDL_Event WheelEvent(float y, bool flipped = false)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_MOUSEWHEEL;
    // The fraction survives only in preciseY. The whole-number field truncates, so a turn of 0.25
    // has y 0 there, and a translation that read only that field would never add up to a step.
    e.wheel.preciseY = y;
    e.wheel.y = int(y);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    return e;
}

SDL_Event WindowEvent(uint8_t which, int data1 = 0, int data2 = 0)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof e);
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    // The meaning of the two values depends on the event: a position for a move, a width and
    // height for a resize. Events that carry neither leave them at 0.
    e.window.data1 = data1;
    e.window.data2 = data2;
    return e;
}

// Window, output and frame all get the same size, so there is no scaling and no bar, and a
// position comes out as it went in. Tests that are not about mapping can then compare coordinates
// directly.
SdlInputState OneToOne(int w = 640, int h = 480)
{
    SdlInputState s;
    s.windowWidth = s.outputWidth = s.frameWidth = w;
    s.windowHeight = s.outputHeight = s.frameHeight = h;
    return s;
}

// The state is taken by reference, so what one event changes is there for the next call. The
// result list is new each time and holds only the messages of this event.
std::vector<InputMessage> Translate(const SDL_Event& e, SdlInputState& s)
{
    std::vector<InputMessage> out;
    TranslateSdlEvent(e, s, out);
    return out;
}

// --- Keys --------------------------------------------------------------------------

TEST(SdlInput, VirtualKeyCodes)
{
    // The scancode is left unknown where the keycode alone has to decide. Letters give the
    // capital's code whatever the modifiers, so SDLK_a (0x61) becomes 0x41. Numpad digits depend
    // on KMOD_NUM: SDLK_KP_0 is 0x60 with it and 45, the same as SDLK_INSERT, without it. An
    // expected 0 means the key has no code.
    struct Case {
        SDL_Keycode sym;
        SDL_Scancode scancode;
        uint16_t mod;
        int vk;
    } cases[] = {
        {SDLK_BACKSPACE, SDL_SCANCODE_UNKNOWN, 0, 8},   {SDLK_TAB, SDL_SCANCODE_UNKNOWN, 0, 9},
        {SDLK_RETURN, SDL_SCANCODE_UNKNOWN, 0, 13},     {SDLK_KP_ENTER, SDL_SCANCODE_UNKNOWN, 0, 13},
        {SDLK_LSHIFT, SDL_SCANCODE_UNKNOWN, 0, 16},     {SDLK_RSHIFT, SDL_SCANCODE_UNKNOWN, 0, 16},
        {SDLK_LCTRL, SDL_SCANCODE_UNKNOWN, 0, 17},      {SDLK_RCTRL, SDL_SCANCODE_UNKNOWN, 0, 17},
        {SDLK_LALT, SDL_SCANCODE_UNKNOWN, 0, 18},       {SDLK_RALT, SDL_SCANCODE_UNKNOWN, 0, 18},
        {SDLK_PAUSE, SDL_SCANCODE_UNKNOWN, 0, 19},      {SDLK_CAPSLOCK, SDL_SCANCODE_UNKNOWN, 0, 20},
        {SDLK_ESCAPE, SDL_SCANCODE_UNKNOWN, 0, 27},     {SDLK_SPACE, SDL_SCANCODE_UNKNOWN, 0, 32},
        {SDLK_PAGEUP, SDL_SCANCODE_UNKNOWN, 0, 33},     {SDLK_PAGEDOWN, SDL_SCANCODE_UNKNOWN, 0, 34},
        {SDLK_END, SDL_SCANCODE_UNKNOWN, 0, 35},        {SDLK_HOME, SDL_SCANCODE_UNKNOWN, 0, 36},
        {SDLK_LEFT, SDL_SCANCODE_UNKNOWN, 0, 37},       {SDLK_UP, SDL_SCANCODE_UNKNOWN, 0, 38},
        {SDLK_RIGHT, SDL_SCANCODE_UNKNOWN, 0, 39},      {SDLK_DOWN, SDL_SCANCODE_UNKNOWN, 0, 40},
        {SDLK_INSERT, SDL_SCANCODE_UNKNOWN, 0, 45},     {SDLK_DELETE, SDL_SCANCODE_UNKNOWN, 0, 46},
        {SDLK_0, SDL_SCANCODE_0, 0, 0x30},              {SDLK_9, SDL_SCANCODE_9, 0, 0x39},
        {SDLK_a, SDL_SCANCODE_A, 0, 0x41},              {SDLK_z, SDL_SCANCODE_Z, 0, 0x5A},
        {SDLK_s, SDL_SCANCODE_S, KMOD_SHIFT, 0x53},
        // Letters follow the layout's character: 'q' where a French board has 'a'.
        {SDLK_q, SDL_SCANCODE_A, 0, 0x51},
        // Numpad with and without Num Lock.
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 0x60}, {SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, 0x65},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, 0x69}, {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x6E},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0, 45},          {SDLK_KP_1, SDL_SCANCODE_KP_1, 0, 35},
        {SDLK_KP_2, SDL_SCANCODE_KP_2, 0, 40},          {SDLK_KP_3, SDL_SCANCODE_KP_3, 0, 34},
        {SDLK_KP_4, SDL_SCANCODE_KP_4, 0, 37},          {SDLK_KP_6, SDL_SCANCODE_KP_6, 0, 39},
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 36},          {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, 38},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, 0, 33},          {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 46},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, 0x6A}, {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 0x6B},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 0x6D}, {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, 0x6F},
        {SDLK_F1, SDL_SCANCODE_F1, 0, 0x70},            {SDLK_F4, SDL_SCANCODE_F4, 0, 0x73},
        {SDLK_F10, SDL_SCANCODE_F10, 0, 0x79},          {SDLK_F12, SDL_SCANCODE_F12, 0, 0x7B},
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0xBA}, {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, 0xBB},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, 0xBC},      {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 0xBD},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, 0xBE},    {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, 0xBF},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, 0xC0},  {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, 0xDB},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, 0xDC}, {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, 0xDD},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 0xDE},
        // Characters outside ASCII: by the key's place.
        {0xE4 /* a-umlaut */, SDL_SCANCODE_APOSTROPHE, 0, 0xDE},
        {0x444 /* Cyrillic ef */, SDL_SCANCODE_A, 0, 0x41},
        // No code at all.
        {SDLK_MODE, SDL_SCANCODE_MODE, 0, 0},           {SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, 0, 0},
    };
    // Both the keycode and the modifiers are printed on failure, because several rows share a
    // keycode and differ only in Num Lock.
    for (const Case& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.sym, c.scancode, c.mod), c.vk) << "sym " << c.sym << " mod " << c.mod;
}

TEST(SdlInput, AltWithoutCtrlMakesSystemKeysAsDoAltItselfAndF10)
{
    // Alt in the modifiers makes a system key unless Ctrl is held as well, and KMOD_MODE (AltGr)
    // does not count as Alt. Alt's own release arrives with modifiers 0 and must still be
    // kSysKeyUp, so the key itself has to be looked at too. F10 is a system key with no modifier
    // at all.
    struct Case {
        bool down;
        SDL_Keycode sym;
        uint16_t mod;
        uint32_t message;
        int vk;
    } cases[] = {
        {true, SDLK_a, 0, wm::kKeyDown, 'A'},
        {false, SDLK_a, 0, wm::kKeyUp, 'A'},
        {true, SDLK_a, KMOD_LALT, wm::kSysKeyDown, 'A'},
        {false, SDLK_a, KMOD_RALT, wm::kSysKeyUp, 'A'},
        {true, SDLK_a, KMOD_LALT | KMOD_LCTRL, wm::kKeyDown, 'A'},
        {true, SDLK_RETURN, KMOD_LALT, wm::kSysKeyDown, vk::kReturn},
        {true, SDLK_F4, KMOD_LALT, wm::kSysKeyDown, vk::kF4},
        {true, SDLK_LALT, KMOD_LALT, wm::kSysKeyDown, vk::kMenu},  // Alt pressed
        {false, SDLK_LALT, 0, wm::kSysKeyUp, vk::kMenu},           // Alt released
        {true, SDLK_LALT, KMOD_LALT | KMOD_LCTRL, wm::kKeyDown, vk::kMenu},
        {true, SDLK_F10, 0, wm::kSysKeyDown, vk::kF10},
        {false, SDLK_F10, 0, wm::kSysKeyUp, vk::kF10},
        {true, SDLK_q, KMOD_MODE, wm::kKeyDown, 'Q'}, // AltGr
        {true, SDLK_d, KMOD_LCTRL | KMOD_LALT, wm::kKeyDown, 'D'},
    };
    for (const Case& c : cases) {
        SdlInputState s = OneToOne();
        std::vector<InputMessage> out = Translate(KeyEvent(c.down, c.sym, c.mod), s);
        // Stops the test before out[0] is read from an empty list. Only the first message is
        // compared, as some of these keys, such as Alt+Enter, also make a character message.
        ASSERT_FALSE(out.empty()) << c.sym;
        EXPECT_EQ(out[0].message, c.message) << "sym " << c.sym << " mod " << c.mod;
        EXPECT_EQ(out[0].wParam, uintptr_t(c.vk)) << "sym " << c.sym;
    }
}

TEST(SdlInput, ControlCharactersFollowTheirKeyDown)
{
    // With Ctrl, a letter gives its place in the alphabet: c is 3, v is 22, z is 26. Shift makes
    // no difference to that, as the Ctrl+Shift+V row shows. Backspace, Tab, Enter and Escape give
    // their ASCII control codes without Ctrl.
    struct Case {
        SDL_Keycode sym;
        uint16_t mod;
        uint32_t charMessage; // 0: no character
        uintptr_t ch;
    } cases[] = {
        {SDLK_a, KMOD_LCTRL, wm::kChar, 1},
        {SDLK_c, KMOD_RCTRL, wm::kChar, 3},
        {SDLK_v, KMOD_LCTRL | KMOD_SHIFT, wm::kChar, 22},
        {SDLK_x, KMOD_LCTRL, wm::kChar, 24},
        {SDLK_z, KMOD_LCTRL, wm::kChar, 26},
        {SDLK_BACKSPACE, 0, wm::kChar, 8},
        {SDLK_TAB, 0, wm::kChar, 9},
        {SDLK_RETURN, 0, wm::kChar, 13},
        {SDLK_KP_ENTER, KMOD_NUM, wm::kChar, 13},
        {SDLK_ESCAPE, 0, wm::kChar, 27},
        {SDLK_RETURN, KMOD_LALT, wm::kSysChar, 13}, // Alt+Enter
        {SDLK_a, 0, 0, 0},          // printable: comes as text
        {SDLK_F1, KMOD_LCTRL, 0, 0},
        {SDLK_TAB, KMOD_LCTRL, 0, 0}, // Ctrl+Tab is a key only
    };
    for (const Case& c : cases) {
        SdlInputState s = OneToOne();
        std::vector<InputMessage> out = Translate(KeyEvent(true, c.sym, c.mod), s);
        // One message means the key-down alone. A character here for a printable key would arrive
        // twice, since SDL also delivers it as text.
        if (c.charMessage == 0) {
            EXPECT_EQ(out.size(), 1u) << "sym " << c.sym;
            continue;
        }
        ASSERT_EQ(out.size(), 2u) << "sym " << c.sym;
        // The expected kind of key-down is worked out from the left Alt bit only, which suffices
        // for this table. A row using the right Alt would need this condition widened.
        EXPECT_EQ(out[0].message, (c.mod & KMOD_LALT) ? wm::kSysKeyDown : wm::kKeyDown);
        EXPECT_EQ(out[1].message, c.charMessage) << "sym " << c.sym;
        EXPECT_EQ(out[1].wParam, c.ch) << "sym " << c.sym;
        // Releasing makes no character.
        EXPECT_EQ(Translate(KeyEvent(false, c.sym, c.mod), s).size(), 1u);
    }

    // A held key repeats as key-downs, each with its character.
    SdlInputState s = OneToOne();
    // All three presses go through the same state with no release between them, as with a key held
    // down.
    for (int i = 0; i < 3; ++i) {
        std::vector<InputMessage> out = Translate(KeyEvent(true, SDLK_BACKSPACE, 0, SDL_SCANCODE_BACKSPACE, i > 0), s);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].message, wm::kKeyDown);
        // Bit 30 of lParam tells that the key was already down. It is 0 for the first press and 1
        // for the two repeats.
        EXPECT_EQ((out[0].lParam >> 30) & 1, i > 0 ? 1 : 0);
        EXPECT_EQ(out[1].wParam, 8u);
    }
}

TEST(SdlInput, TextArrivesOneUtf16UnitPerCharacterMessage)
{
    SdlInputState s = OneToOne();
    // The characters take one, two, three and four bytes of UTF-8. The last is U+1F600, beyond 16
    // bits, so it needs a surrogate pair: less 0x10000 it is 0xF600, whose upper ten bits 0x3D
    // give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
    std::vector<InputMessage> out = Translate(TextEvent("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), s);
    std::vector<uintptr_t> units;
    for (const InputMessage& m : out) {
        EXPECT_EQ(m.message, wm::kChar);
        units.push_back(m.wParam);
    }
    // Compares the order as well as the values, since the high surrogate has to come before the
    // low one.
    EXPECT_EQ(units, (std::vector<uintptr_t>{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));

    // The modifiers of the newest key decide: Alt alone makes system
    // characters; with Ctrl, or AltGr, ordinary ones.
    struct Case {
        uint16_t mod;
        uint32_t message;
    } cases[] = {{KMOD_LALT, wm::kSysChar}, {KMOD_LALT | KMOD_LCTRL, wm::kChar}, {KMOD_MODE, wm::kChar},
                 {KMOD_RALT | KMOD_MODE, wm::kChar}, {KMOD_SHIFT, wm::kChar}};
    for (const Case& c : cases) {
        // An SDL text event has no modifier field, so a key press goes first to leave its
        // modifiers in the state. Its own messages are of no interest here.
        Translate(KeyEvent(true, SDLK_r, c.mod), s);
        out = Translate(TextEvent("r"), s);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].message, c.message) << c.mod;
    }
    Translate(KeyEvent(false, SDLK_LALT, 0), s);
    EXPECT_EQ(Translate(TextEvent("r"), s)[0].message, wm::kChar);
}

// --- The mouse ------------------------------------------------------------------------

TEST(SdlInput, ClickCountsAlternatePressAndDoubleClick)
{
    struct Case {
        uint8_t button;
        uint32_t down, dbl, up;
    } cases[] = {{SDL_BUTTON_LEFT, wm::kLButtonDown, wm::kLButtonDblClk, wm::kLButtonUp},
                 {SDL_BUTTON_RIGHT, wm::kRButtonDown, wm::kRButtonDblClk, wm::kRButtonUp},
                 {SDL_BUTTON_MIDDLE, wm::kMButtonDown, wm::kMButtonDblClk, wm::kMButtonUp}};
    for (const Case& c : cases) {
        SdlInputState s = OneToOne();
        // Odd click counts are presses and even ones double clicks, so a third quick click is a
        // plain press again and a fourth a double click. The release message is the same for every
        // count.
        uint32_t want[] = {c.down, c.dbl, c.down, c.dbl};
        for (uint8_t clicks = 1; clicks <= 4; ++clicks) {
            std::vector<InputMessage> out = Translate(ButtonEvent(true, c.button, clicks, 5, 6), s);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].message, want[clicks - 1]) << int(c.button) << " clicks " << int(clicks);
            EXPECT_EQ(PointParamX(out[0].lParam), 5);
            EXPECT_EQ(PointParamY(out[0].lParam), 6);
            out = Translate(ButtonEvent(false, c.button, clicks, 5, 6), s);
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].message, c.up);
        }
    }
    SdlInputState s = OneToOne();
    // The extra mouse buttons have no message of their own, so the press yields an empty list and
    // not an error.
    EXPECT_TRUE(Translate(ButtonEvent(true, SDL_BUTTON_X1, 1, 5, 6), s).empty());
}

TEST(SdlInput, WheelStepsAre120AndFractionsAddUp)
{
    SdlInputState s = OneToOne();
    // Captures the state by reference so that the wheel fraction carries over from call to call.
    // An empty result means that no wheel message was made.
    auto deltas = [&s](float y, bool flipped) {
        std::vector<int> d;
        for (const InputMessage& m : Translate(WheelEvent(y, flipped), s)) {
            EXPECT_EQ(m.message, wm::kMouseWheel);
            d.push_back(WheelParamDelta(m.wParam));
        }
        return d;
    };
    EXPECT_EQ(deltas(1, false), std::vector<int>{120});
    // Two steps in one event make a single message with the doubled delta, not two messages of
    // -120.
    EXPECT_EQ(deltas(-2, false), std::vector<int>{-240});
    // A flipped wheel has its sign turned round, so +1 counts as one step down.
    EXPECT_EQ(deltas(1, true), std::vector<int>{-120});
    // Three quarter turns make 0.75 of a step and are held back. The fourth completes the step and
    // releases a full 120, so no partial delta is ever sent here.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(deltas(0.25f, false).empty());
    EXPECT_EQ(deltas(0.25f, false), std::vector<int>{120});
    // 0.1f has no exact binary form, so ten of them do not add up to exactly one. The step must
    // still come on the tenth turn and not before.
    for (int i = 0; i < 9; ++i)
        EXPECT_TRUE(deltas(-0.1f, false).empty()) << i;
    EXPECT_EQ(deltas(-0.1f, false), std::vector<int>{-120});
    // EXPECT_DOUBLE_EQ allows only a few units in the last place, which around zero is next to
    // nothing. A rounding leftover as small as 1e-8 would fail here.
    EXPECT_DOUBLE_EQ(s.wheelRemainder, 0.0);
}

TEST(SdlInput, PositionsAreMappedBackThroughTheLetterbox)
{
    // The picture is scaled by the smaller of the two ratios and centred. For 1024 x 768 on 1280 x
    // 1024 that is 1.25, giving 1280 x 960 and bars of (1024 - 960) / 2 = 32, so y 512 maps to
    // (512 - 32) / 1.25 = 384. On 1920 x 1080 the scale is 1.40625, the width 1440 and each side
    // bar 240. In the high-density row, x 320 is first doubled to output pixel 640, then divided
    // by 1.25 to give 512.
    struct Case {
        int winW, winH, outW, outH, frameW, frameH;
        int wx, wy, fx, fy;
    } cases[] = {
        {640, 480, 640, 480, 640, 480, 17, 33, 17, 33},
        // 1024 x 768 full screen on a 1280 x 1024 desktop: bars of 32 above and below.
        {1280, 1024, 1280, 1024, 1024, 768, 640, 512, 512, 384},
        {1280, 1024, 1280, 1024, 1024, 768, 0, 32, 0, 0},
        {1280, 1024, 1280, 1024, 1024, 768, 1279, 991, 1023, 767},
        {1280, 1024, 1280, 1024, 1024, 768, 0, 0, 0, -26}, // -25.6 rounds down
        {1280, 1024, 1280, 1024, 1024, 768, -10, 1023, -8, 792},
        // 16:9 desktop: bars at the sides.
        {1920, 1080, 1920, 1080, 1024, 768, 240, 0, 0, 0},
        {1920, 1080, 1920, 1080, 1024, 768, 1679, 1079, 1023, 767},
        // A high-density screen: output pixels twice the window's units.
        {640, 512, 1280, 1024, 1024, 768, 320, 256, 512, 384},
    };
    for (const Case& c : cases) {
        SdlInputState s;
        s.windowWidth = c.winW;
        s.windowHeight = c.winH;
        s.outputWidth = c.outW;
        s.outputHeight = c.outH;
        s.frameWidth = c.frameW;
        s.frameHeight = c.frameH;
        int x = 0, y = 0;
        // Points on the bars or outside the window are not clamped to the frame: they come out
        // negative or past its edge. Rounding goes towards minus infinity, as truncating -25.6
        // would give -25.
        MapWindowPointToFrame(s, c.wx, c.wy, x, y);
        EXPECT_EQ(x, c.fx) << c.wx << "," << c.wy << " in " << c.outW << "x" << c.outH;
        EXPECT_EQ(y, c.fy) << c.wx << "," << c.wy << " in " << c.outW << "x" << c.outH;

        // The same point sent as a click has to give the same position, which ties the event
        // translation to the mapping above. A press on a bar still makes its message, and negative
        // coordinates must survive packing into lParam.
        std::vector<InputMessage> out = Translate(ButtonEvent(true, SDL_BUTTON_LEFT, 1, c.wx, c.wy), s);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(PointParamX(out[0].lParam), c.fx);
        EXPECT_EQ(PointParamY(out[0].lParam), c.fy);
    }
}

TEST(SdlInput, SetCursorComesBeforeAMoveInsideTheWindowOnly)
{
    SdlInputState s = OneToOne(640, 480);
    std::vector<InputMessage> out = Translate(MotionEvent(100, 200), s);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].message, wm::kSetCursor);
    // The low word of lParam is the hit-test result and the high word the message that caused the
    // request, here the mouse move that follows.
    EXPECT_EQ(out[0].lParam & 0xFFFF, 1);               // in the client area
    EXPECT_EQ((out[0].lParam >> 16) & 0xFFFF, intptr_t(wm::kMouseMove));
    EXPECT_EQ(out[1].message, wm::kMouseMove);
    EXPECT_EQ(PointParamX(out[1].lParam), 100);
    EXPECT_EQ(PointParamY(out[1].lParam), 200);
    EXPECT_TRUE(s.pointerKnown);

    // Captured, the pointer may leave the window: positions only.
    out = Translate(MotionEvent(-5, 500), s);
    // x -5 and y 500 both lie outside 640 x 480, so no kSetCursor comes first. The negative x also
    // checks that the packed position is read back as signed.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].message, wm::kMouseMove);
    EXPECT_EQ(PointParamX(out[0].lParam), -5);
    EXPECT_EQ(PointParamY(out[0].lParam), 500);
}

// --- Window events ----------------------------------------------------------------------

TEST(SdlInput, WindowEvents)
{
    // The restored and maximized events carry no size, yet 640 x 480 is expected: it comes from
    // the state. A resize event makes no message of its own, and its 10 x 10 must not show up
    // anywhere.
    struct Case {
        SDL_Event event;
        uint32_t message; // 0: none
        uintptr_t wParam;
        intptr_t lParam;
    } cases[] = {
        {WindowEvent(SDL_WINDOWEVENT_MOVED, 100, -50), wm::kMove, 0, MakePointParam(100, -50)},
        {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), wm::kSize, kSizeMinimized, 0},
        {WindowEvent(SDL_WINDOWEVENT_RESTORED), wm::kSize, kSizeRestored, MakeSizeParam(640, 480)},
        {WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), wm::kSize, kSizeMaximized, MakeSizeParam(640, 480)},
        {WindowEvent(SDL_WINDOWEVENT_EXPOSED), wm::kPaint, 0, 0},
        {WindowEvent(SDL_WINDOWEVENT_CLOSE), wm::kClose, 0, 0},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), wm::kActivateApp, 1, 0},
        {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), wm::kActivateApp, 0, 0},
        {WindowEvent(SDL_WINDOWEVENT_SHOWN), 0, 0, 0},
        {WindowEvent(SDL_WINDOWEVENT_RESIZED, 10, 10), 0, 0, 0},
    };
    for (const Case& c : cases) {
        SdlInputState s = OneToOne();
        std::vector<InputMessage> out = Translate(c.event, s);
        if (c.message == 0) {
            EXPECT_TRUE(out.empty()) << int(c.event.window.event);
            continue;
        }
        ASSERT_EQ(out.size(), 1u) << int(c.event.window.event);
        EXPECT_EQ(out[0].message, c.message) << int(c.event.window.event);
        EXPECT_EQ(out[0].wParam, c.wParam) << int(c.event.window.event);
        EXPECT_EQ(out[0].lParam, c.lParam) << int(c.event.window.event);
    }
    SdlInputState s = OneToOne();
    SDL_Event quit;
    std::memset(&quit, 0, sizeof quit);
    quit.type = SDL_QUIT;
    std::vector<InputMessage> out = Translate(quit, s);
    ASSERT_EQ(out.size(), 1u);
    // SDL_QUIT gives the same kClose as the window's own close event, so a window procedure has
    // one request to handle for both.
    EXPECT_EQ(out[0].message, wm::kClose);

    // Entering and leaving make no message. They only switch pointerOver in the state, so the same
    // state has to serve both calls.
    EXPECT_TRUE(Translate(WindowEvent(SDL_WINDOWEVENT_ENTER), s).empty());
    EXPECT_TRUE(s.pointerOver);
    Translate(WindowEvent(SDL_WINDOWEVENT_LEAVE), s);
    EXPECT_FALSE(s.pointerOver);
}

// --- Cursor masks ---------------------------------------------------------------------------

TEST(SdlInput, CursorMasksKeepTransparentBlackWhiteAndInverted)
{
    // SDL: data 1 mask 1 black, data 0 mask 1 white, data 0 mask 0
    // transparent, data 1 mask 0 inverted.
    struct Case {
        // The result for each pixel is mask = not AND, and data = not (AND xor XOR). For white,
        // AND 0 and XOR 1 give mask 1 and data 0.
        uint8_t andBits, xorBits, data, mask;
        const char* what;
    } cases[] = {
        {0xFF, 0x00, 0x00, 0x00, "transparent"},
        {0x00, 0x00, 0xFF, 0xFF, "black"},
        {0x00, 0xFF, 0x00, 0xFF, "white"},
        {0xFF, 0xFF, 0xFF, 0x00, "inverted"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data, mask;
        ConvertCursorMasks(&c.andBits, &c.xorBits, 1, data, mask);
        ASSERT_EQ(data.size(), 1u);
        EXPECT_EQ(data[0], c.data) << c.what;
        EXPECT_EQ(mask[0], c.mask) << c.what;
    }
    // Bits stay in place: one row mixing all four.
    uint8_t andRow[] = {0b11000011};
    // Traced by hand: AND 11000011 inverted is mask 00111100. AND xor XOR is 01100110, and
    // inverted that is data 10011001. Unlike the uniform bytes above, this row would show a
    // reversed or shifted bit order.
    uint8_t xorRow[] = {0b10100101};
    std::vector<uint8_t> data, mask;
    ConvertCursorMasks(andRow, xorRow, 1, data, mask);
    EXPECT_EQ(mask[0], 0b00111100);
    EXPECT_EQ(data[0], 0b10011001);
}

// --- Through the headless host into a window procedure ------------------------------------

std::vector<AppMessage> gSeen;
// True only while the test's own loop is inside DispatchAppMessage, so it must be cleared after
// each call.
bool gInDispatch = false;

// Logs each message before the default handling, so gSeen keeps the order of arrival. Outside
// dispatching, -1 replaces the real lParam; a test that needs that value of a sent message cannot
// get it from here.
intptr_t SeeingProc(AppWindow* window, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Sent messages arrive outside dispatching; mark them by a flag.
    gSeen.push_back({window, message, wParam, gInDispatch ? lParam : -1});
    return DefaultAppWindowProc(window, message, wParam, lParam);
}

TEST(SdlInput, QueuedEventsReachTheScreenWindowInOrderThroughTheHost)
{
    HeadlessHostSettings settings;
    settings.clientWidth = 640;
    settings.clientHeight = 480;
    HeadlessHost host(settings);
    // Declared after the host and so destroyed before it, which means the current host is never
    // left pointing at a destroyed object.
    ScopedCurrentHost current(&host);
    ASSERT_TRUE(RegisterAppWindowClass("InputWindow", SeeingProc, kClassDoubleClicks));
    AppWindow* w = CreateAppWindow("InputWindow", u"", ws::kPopup, 0, 0, 0, 640, 480);
    ASSERT_NE(w, nullptr);
    // Drops whatever creating the window has sent, so that index 0 below is the first message of
    // the pump.
    gSeen.clear();

    host.QueueSdlEvent(WindowEvent(SDL_WINDOWEVENT_ENTER));
    host.QueueSdlEvent(KeyEvent(true, SDLK_c, KMOD_LCTRL));
    host.QueueSdlEvent(KeyEvent(false, SDLK_c, KMOD_LCTRL));
    host.QueueSdlEvent(MotionEvent(30, 40));
    // The click count is 2 although no first press was queued, and a double click is still
    // expected: SDL's count decides, not a history of presses.
    host.QueueSdlEvent(ButtonEvent(true, SDL_BUTTON_LEFT, 2, 30, 40));

    std::vector<uint32_t> taken;
    AppMessage m;
    while (PeekAppMessage(m)) {
        taken.push_back(m.message);
        // Set round the dispatch alone, so anything the window procedure receives during
        // PeekAppMessage is logged as sent.
        gInDispatch = true;
        DispatchAppMessage(m);
        gInDispatch = false;
    }
    // Five events give five messages, but not one for one: entering gives none and the key press
    // gives two. kSetCursor is absent because it is sent straight to the window and not queued.
    EXPECT_EQ(taken, (std::vector<uint32_t>{wm::kKeyDown, wm::kChar, wm::kKeyUp, wm::kMouseMove,
                                            wm::kLButtonDblClk}));
    // kSetCursor was sent during the pump, before the move was dispatched.
    ASSERT_FALSE(gSeen.empty());
    // Being first in the log, ahead of the key-down, shows that the pump had already reached the
    // motion event before the first message was dispatched.
    EXPECT_EQ(gSeen[0].message, wm::kSetCursor);
    EXPECT_EQ(gSeen[0].lParam, -1);
    EXPECT_EQ(gSeen[0].wParam, reinterpret_cast<uintptr_t>(w));
    // Index 2 follows from that order: 0 is kSetCursor, 1 the key-down and 2 its character.
    EXPECT_EQ(gSeen[2].wParam, 3u); // Ctrl+C

    int x = 0, y = 0;
    ASSERT_TRUE(GetPointerInClient(w, x, y));
    EXPECT_EQ(x, 30);
    EXPECT_EQ(y, 40);
    EXPECT_TRUE(PointerOverAppWindow(w));

    // A disabled window (a modal box is open) gets none of it; the pointer
    // is still followed.
    EnableAppWindow(w, false);
    // Cleared after the window is disabled, so messages caused by disabling it are not counted.
    gSeen.clear();
    host.QueueSdlEvent(MotionEvent(50, 60));
    host.QueueSdlEvent(KeyEvent(true, SDLK_a, 0));
    host.QueueSdlEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    taken.clear();
    // Nothing is dispatched in this loop, so an entry in gSeen could only have been sent directly,
    // as kSetCursor is.
    while (PeekAppMessage(m))
        taken.push_back(m.message);
    // The motion and the key are dropped, but the close request is still queued for the disabled
    // window.
    EXPECT_EQ(taken, std::vector<uint32_t>{wm::kClose});
    EXPECT_TRUE(gSeen.empty());
    // The position changed although no move message was queued, so it is tracked apart from the
    // messages.
    ASSERT_TRUE(GetPointerInClient(w, x, y));
    EXPECT_EQ(x, 50);

    // The window goes before its class, and both go while the host is still current.
    DestroyAppWindow(w);
    UnregisterAppWindowClass("InputWindow");
}

} // namespace
