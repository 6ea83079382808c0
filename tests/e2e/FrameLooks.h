// What a frame the player got shows, for the campaign's checks of the
// board: the pixels that differ between two frames inside given boxes (a
// glow over two tiles, the shading over the blocked ones), counted
// sparsely, since a changed picture changes many pixels.
#pragma once

#include "platform/host/HeadlessHost.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace campaign {

struct FrameBox {
    int x = 0, y = 0, width = 0, height = 0;
};

// A pixel counts as changed when a channel moved by more than this.
constexpr int kPixelChange = 8;

// The pixels (every other one of every other row) that differ between the
// two frames inside any of the boxes; a pixel in two boxes counts twice.
inline int ChangedInBoxes(const platform::HeadlessFrame& a, const platform::HeadlessFrame& b,
                          const std::vector<FrameBox>& boxes)
{
    if (a.width != b.width || a.height != b.height || a.width == 0)
        return 0;
    int changed = 0;
    for (const FrameBox& box : boxes) {
        const int x0 = std::max(box.x, 0), y0 = std::max(box.y, 0);
        const int x1 = std::min(box.x + box.width, a.width), y1 = std::min(box.y + box.height, a.height);
        for (int y = y0; y < y1; y += 2)
            for (int x = x0; x < x1; x += 2) {
                const uint32_t p = a.At(x, y), q = b.At(x, y);
                if (p == q)
                    continue;
                for (int shift = 0; shift < 24; shift += 8)
                    if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > kPixelChange) {
                        ++changed;
                        break;
                    }
            }
    }
    return changed;
}

} // namespace campaign
