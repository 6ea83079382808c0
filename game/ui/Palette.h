// The game's palette (the one its pictures are drawn in by the content
// generator): what the game draws in flat colours of its own, such as the
// lists and scroll bars of its pop-ups, takes its colours from here so that
// it matches the pictures around it.
#pragma once

#include "graphics/Color.h"

#include <cstdint>

namespace palette {

constexpr uint32_t kJade = 0x2E8B6E;
constexpr uint32_t kJadeDark = 0x1B5443;
constexpr uint32_t kJadeLight = 0x8FCFB4;
constexpr uint32_t kIvory = 0xF7EFDD;
constexpr uint32_t kIvoryShade = 0xE3D3B3;
constexpr uint32_t kRed = 0xA8242C;
constexpr uint32_t kRedDark = 0x6E1419;
constexpr uint32_t kGold = 0xD9A93B;
constexpr uint32_t kGoldLight = 0xF6D987;
constexpr uint32_t kInk = 0x2B2220;

// The colour, opaque.
constexpr Korvo::Color Opaque(uint32_t rgb)
{
    return Korvo::Color(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                        static_cast<int>(rgb & 0xFF));
}

} // namespace palette
