// Window message ids and the packing of their parameters. The values are the
// ones the framework's window procedure compares (it tests the mouse messages
// as a range, so their order matters).
#pragma once

#include <cstdint>

namespace platform {

namespace wm {
constexpr uint32_t kCreate = 0x0001;  // lParam: the creation parameter; return -1 to refuse
constexpr uint32_t kDestroy = 0x0002;
constexpr uint32_t kMove = 0x0003;
constexpr uint32_t kSize = 0x0005;    // wParam: kSizeRestored/Minimized/Maximized; lParam: MakeSizeParam
constexpr uint32_t kEnable = 0x000A;  // wParam: 1 enabled, 0 disabled
constexpr uint32_t kPaint = 0x000F;
constexpr uint32_t kClose = 0x0010;
constexpr uint32_t kQuit = 0x0012;
constexpr uint32_t kQueryOpen = 0x0013;
constexpr uint32_t kEraseBackground = 0x0014;
constexpr uint32_t kSysColorChange = 0x0015;
constexpr uint32_t kEndSession = 0x0016;
constexpr uint32_t kActivateApp = 0x001C; // wParam: 1 active, 0 inactive
constexpr uint32_t kSetCursor = 0x0020;
constexpr uint32_t kDisplayChange = 0x007E;
constexpr uint32_t kNcLButtonDown = 0x00A1;
constexpr uint32_t kKeyDown = 0x0100;     // wParam: virtual-key code
constexpr uint32_t kKeyUp = 0x0101;
constexpr uint32_t kChar = 0x0102;        // wParam: one UTF-16 unit
constexpr uint32_t kSysKeyDown = 0x0104;
constexpr uint32_t kSysKeyUp = 0x0105;
constexpr uint32_t kSysChar = 0x0106;
constexpr uint32_t kSysCommand = 0x0112;  // wParam: kScScreenSave, kScMonitorPower, ...
constexpr uint32_t kTimer = 0x0113;       // wParam: the timer id
constexpr uint32_t kMouseMove = 0x0200;   // lParam: MakePointParam(x, y), client pixels
constexpr uint32_t kLButtonDown = 0x0201;
constexpr uint32_t kLButtonUp = 0x0202;
constexpr uint32_t kLButtonDblClk = 0x0203;
constexpr uint32_t kRButtonDown = 0x0204;
constexpr uint32_t kRButtonUp = 0x0205;
constexpr uint32_t kRButtonDblClk = 0x0206;
constexpr uint32_t kMButtonDown = 0x0207;
constexpr uint32_t kMButtonUp = 0x0208;
constexpr uint32_t kMButtonDblClk = 0x0209;
constexpr uint32_t kMouseWheel = 0x020A;  // wParam: signed high word = notches x 120
constexpr uint32_t kUser = 0x0400;
// Ids handed out by RegisterMessageName lie in this range.
constexpr uint32_t kFirstRegistered = 0xC000;
constexpr uint32_t kLastRegistered = 0xFFFF;
} // namespace wm

// wParam of kSize.
constexpr uintptr_t kSizeRestored = 0;
constexpr uintptr_t kSizeMinimized = 1;
constexpr uintptr_t kSizeMaximized = 2;

// wParam of kSysCommand (the low four bits are the system's own).
constexpr uintptr_t kScClose = 0xF060;
constexpr uintptr_t kScNextWindow = 0xF040;
constexpr uintptr_t kScPrevWindow = 0xF050;
constexpr uintptr_t kScScreenSave = 0xF140;
constexpr uintptr_t kScMonitorPower = 0xF170;

constexpr intptr_t MakeSizeParam(int width, int height)
{
    return intptr_t((uint32_t(width) & 0xFFFF) | ((uint32_t(height) & 0xFFFF) << 16));
}
constexpr int SizeParamWidth(intptr_t lParam) { return int(uint32_t(lParam) & 0xFFFF); }
constexpr int SizeParamHeight(intptr_t lParam) { return int((uint32_t(lParam) >> 16) & 0xFFFF); }

// A point in the low (x) and high (y) words, each a signed 16-bit value.
constexpr intptr_t MakePointParam(int x, int y)
{
    return intptr_t((uint32_t(x) & 0xFFFF) | ((uint32_t(y) & 0xFFFF) << 16));
}
constexpr int PointParamX(intptr_t lParam) { return int(int16_t(uint16_t(uint32_t(lParam) & 0xFFFF))); }
constexpr int PointParamY(intptr_t lParam) { return int(int16_t(uint16_t((uint32_t(lParam) >> 16) & 0xFFFF))); }

// wParam of kMouseWheel: the signed step count (x 120) in the high word.
constexpr uintptr_t MakeWheelParam(int delta) { return uintptr_t((uint32_t(delta) & 0xFFFF) << 16); }
constexpr int WheelParamDelta(uintptr_t wParam) { return int(int16_t(uint16_t((uint32_t(wParam) >> 16) & 0xFFFF))); }

// Virtual-key codes (all below 255).
namespace vk {
constexpr int kBack = 0x08;
constexpr int kTab = 0x09;
constexpr int kReturn = 0x0D;
constexpr int kShift = 0x10;
constexpr int kControl = 0x11;
constexpr int kMenu = 0x12; // Alt
constexpr int kPause = 0x13;
constexpr int kCapital = 0x14;
constexpr int kEscape = 0x1B;
constexpr int kSpace = 0x20;
constexpr int kPrior = 0x21; // Page Up
constexpr int kNext = 0x22;  // Page Down
constexpr int kEnd = 0x23;
constexpr int kHome = 0x24;
constexpr int kLeft = 0x25;
constexpr int kUp = 0x26;
constexpr int kRight = 0x27;
constexpr int kDown = 0x28;
constexpr int kInsert = 0x2D;
constexpr int kDelete = 0x2E;
constexpr int kNumpad0 = 0x60;  // .. 0x69
constexpr int kMultiply = 0x6A;
constexpr int kAdd = 0x6B;
constexpr int kSeparator = 0x6C;
constexpr int kSubtract = 0x6D;
constexpr int kDecimal = 0x6E;
constexpr int kDivide = 0x6F;
constexpr int kF1 = 0x70;       // .. F12 0x7B
constexpr int kF4 = 0x73;
constexpr int kF8 = 0x77;
constexpr int kF10 = 0x79;
constexpr int kOem1 = 0xBA;     // ;:
constexpr int kOemPlus = 0xBB;
constexpr int kOemComma = 0xBC;
constexpr int kOemMinus = 0xBD;
constexpr int kOemPeriod = 0xBE;
constexpr int kOem2 = 0xBF;     // /?
constexpr int kOem3 = 0xC0;     // `~
constexpr int kOem4 = 0xDB;     // [{
constexpr int kOem5 = 0xDC;     // \|
constexpr int kOem6 = 0xDD;     // ]}
constexpr int kOem7 = 0xDE;     // '"
} // namespace vk

} // namespace platform
