// The colour record that every drawing interface passes around.
#pragma once

#include <cstdint>

namespace Korvo {

// Four ints red, green, blue, alpha, each 0 to 255. The packed form used by
// the pixel routines is 0xAARRGGBB.
class Color {
public:
    // Opaque black.
    constexpr Color() : mRed(0), mGreen(0), mBlue(0), mAlpha(255) {}
    // From a packed 0xAARRGGBB value. A top byte of 0 reads as opaque, so a
    // plain 0xRRGGBB value is an opaque colour (and a fully transparent
    // colour cannot be given this way).
    constexpr Color(uint32_t packed)
        : mRed(int((packed >> 16) & 0xFF)), mGreen(int((packed >> 8) & 0xFF)), mBlue(int(packed & 0xFF)),
          mAlpha((packed & 0xFF000000u) != 0 ? int(packed >> 24) : 255)
    {
    }
    // Red, green and blue from the packed value (its top byte ignored).
    constexpr Color(uint32_t packed, int alpha)
        : mRed(int((packed >> 16) & 0xFF)), mGreen(int((packed >> 8) & 0xFF)), mBlue(int(packed & 0xFF)),
          mAlpha(alpha)
    {
    }
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue), mAlpha(255) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha)
    {
    }

    // The red, green and blue of another colour, made opaque.
    static constexpr Color Opaque(const Color& other) { return Color(other.mRed, other.mGreen, other.mBlue); }

    // The colour that asks for no modulation: drawing code compares with it
    // to pick its unmodulated loops.
    static const Color White;

    constexpr int GetRed() const { return mRed; }
    constexpr int GetGreen() const { return mGreen; }
    constexpr int GetBlue() const { return mBlue; }
    constexpr int GetAlpha() const { return mAlpha; }

    // 0xAARRGGBB.
    constexpr uint32_t ToInt() const
    {
        return (uint32_t(mAlpha) << 24) | (uint32_t(mRed) << 16) | (uint32_t(mGreen) << 8) | uint32_t(mBlue);
    }

    // 0 red, 1 green, 2 blue, 3 alpha. Any other index gives a scratch int,
    // so writing through it changes no colour.
    int& operator[](int index);
    int operator[](int index) const;

    constexpr bool operator==(const Color& other) const
    {
        return mRed == other.mRed && mGreen == other.mGreen && mBlue == other.mBlue && mAlpha == other.mAlpha;
    }
    constexpr bool operator!=(const Color& other) const { return !(*this == other); }

    int mRed;
    int mGreen;
    int mBlue;
    int mAlpha;
};

inline constexpr Color Color::White{255, 255, 255, 255};

} // namespace Korvo
