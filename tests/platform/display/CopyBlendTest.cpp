// A see-through picture copied texel for texel over a 32-bit target without
// alpha, blended without the renderer, against SDL's software renderer's own
// copy of the same texels over the same pixels.
#include "platform/display/CopyBlend.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Every alpha with every source channel over a spread of target channels,
// in rows of an odd width (the last pixels of each row take the one-by-one
// road), and each channel of a pixel different from the others.
TEST(CopyBlendTest, EveryAlphaAndChannelComesOutAsTheRenderersCopy)
{
    constexpr int kW = 1021;
    constexpr uint32_t kCombinations = 256 * 256 * 64;
    constexpr int kH = int((kCombinations + kW - 1) / kW);
    std::vector<uint32_t> texels(size_t(kW) * kH), under(size_t(kW) * kH);
    for (uint32_t i = 0; i < texels.size(); ++i) {
        const uint32_t k = i % kCombinations;
        const uint32_t a = k >> 14, s = (k >> 6) & 0xFF, d = (k & 0x3F) * 4 + (k & 3);
        texels[i] = a << 24 | s << 16 | ((s * 7 + 3) & 0xFF) << 8 | (255 - s);
        under[i] = ((d * 13 + 5) & 0xFF) << 16 | d << 8 | (255 - d) | 0x5A000000u;
    }

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->pitch, kW * 4);
    std::memcpy(surface->pixels, under.data(), under.size() * 4);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_NE(renderer, nullptr);
    SDL_Texture* picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kW, kH);
    ASSERT_NE(picture, nullptr);
    SDL_UpdateTexture(picture, nullptr, texels.data(), kW * 4);
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    ASSERT_EQ(SDL_RenderCopy(renderer, picture, nullptr, nullptr), 0);
    SDL_RenderFlush(renderer);

    std::vector<uint32_t> ours = under;
    platform::BlendCopy(texels.data(), kW, ours.data(), kW, kW, kH);
    const auto* theirs = static_cast<const uint32_t*>(surface->pixels);
    int differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        if ((ours[i] & 0xFFFFFF) != (theirs[i] & 0xFFFFFF) && ++differing <= 3)
            ADD_FAILURE() << std::hex << "texel " << texels[i] << " over " << under[i] << ": " << ours[i]
                          << " against " << theirs[i];
    }
    EXPECT_EQ(differing, 0);
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

// Rows apart in both, a part of each: only the part's pixels change.
TEST(CopyBlendTest, OnlyThePartsPixelsChange)
{
    constexpr int kTexPitch = 16, kPitch = 12;
    std::vector<uint32_t> texels(size_t(kTexPitch) * 8, 0x80FFFFFFu);
    std::vector<uint32_t> target(size_t(kPitch) * 8, 0x00204060u);
    platform::BlendCopy(texels.data() + kTexPitch + 2, kTexPitch, target.data() + 2 * kPitch + 3, kPitch, 5, 3);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < kPitch; ++x) {
            const bool inside = x >= 3 && x < 8 && y >= 2 && y < 5;
            EXPECT_EQ(target[size_t(y * kPitch + x)] != 0x00204060u, inside) << x << "," << y;
        }
}

} // namespace
