// What a cursor handle holds, for the hosts that show it. Callers outside the
// platform layer only pass handles around (Window.h).
#pragma once

#include "platform/window/Window.h"

#include <cstdint>
#include <vector>

namespace platform {

struct Cursor {
    // Unique for the run, so a host can key what it made for a cursor by it
    // without being fooled by a reused address.
    uint64_t serial = 0;
    bool system = false;
    SystemCursor kind = SystemCursor::Arrow;
    int hotX = 0, hotY = 0, width = 0, height = 0;
    // Monochrome cursors: the AND and XOR masks, height rows of width / 8 bytes.
    std::vector<uint8_t> andMask;
    std::vector<uint8_t> xorMask;
};

} // namespace platform
