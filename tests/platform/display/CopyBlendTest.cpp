// A see-through picture copied texel for texel over a 32-bit target without
// alpha, blended without the renderer, against SDL's software renderer's own
// copy of the same texels over the same pixels.
#include "platform/display/CopyBlend.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <vector>

namespace {

// What SDL's software renderer makes of the texels (rows of w) blended over
// a copy of under, with mod as the texture's colour and alpha modulation.
std::vector<uint32_t> RenderersCopy(const std::vector<uint32_t>& texels, const std::vector<uint32_t>& under, int w,
                                    uint32_t mod)
{
    const int h = int(texels.size() / size_t(w));
    std::vector<uint32_t> out;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface || surface->pitch != w * 4) {
        ADD_FAILURE() << "no packed target: " << SDL_GetError();
        SDL_FreeSurface(surface);
        return out;
    }
    std::memcpy(surface->pixels, under.data(), under.size() * 4);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    SDL_Texture* picture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h) : nullptr;
    if (picture) {
        SDL_UpdateTexture(picture, nullptr, texels.data(), w * 4);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureColorMod(picture, Uint8(mod >> 16), Uint8(mod >> 8), Uint8(mod));
        SDL_SetTextureAlphaMod(picture, Uint8(mod >> 24));
        if (SDL_RenderCopy(renderer, picture, nullptr, nullptr) == 0) {
            SDL_RenderFlush(renderer);
            const auto* pixels = static_cast<const uint32_t*>(surface->pixels);
            out.assign(pixels, pixels + under.size());
        }
    }
    if (out.empty())
        ADD_FAILURE() << "no copy by the renderer: " << SDL_GetError();
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    return out;
}

// How many pixels differ in the bits of mask, the first few reported.
int Differing(const std::vector<uint32_t>& texels, const std::vector<uint32_t>& under,
              const std::vector<uint32_t>& ours, const std::vector<uint32_t>& theirs, uint32_t mask,
              const char* what)
{
    if (theirs.size() != ours.size())
        return -1;
    int differing = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        if ((ours[i] & mask) != (theirs[i] & mask) && ++differing <= 3)
            ADD_FAILURE() << what << std::hex << ": texel " << texels[i] << " over " << under[i] << ": " << ours[i]
                          << " against " << theirs[i];
    }
    return differing;
}

// A texel whose channels are s, each taken apart from the others.
uint32_t Texel(uint32_t a, uint32_t s)
{
    return a << 24 | s << 16 | ((s * 7 + 3) & 0xFF) << 8 | (255 - s);
}

// A pixel whose channels are d, each apart, over a top byte that is none.
uint32_t Pixel(uint32_t d)
{
    return ((d * 13 + 5) & 0xFF) << 16 | d << 8 | (255 - d) | 0x5A000000u;
}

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
        texels[i] = Texel(a, s);
        under[i] = Pixel(d);
    }
    const std::vector<uint32_t> theirs = RenderersCopy(texels, under, kW, 0xFFFFFFFFu);
    std::vector<uint32_t> ours = under;
    platform::BlendCopy(texels.data(), kW, ours.data(), kW, kW, kH);
    EXPECT_EQ(Differing(texels, under, ours, theirs, 0xFFFFFF, "white"), 0);
}

// Modulated copies: each of the first 256 modulations puts every value in
// each colour channel and in the alpha, so that over all of them every
// source channel meets every modulation channel and every alpha every
// modulation alpha, each pair over all target channels; then the ends and
// the tints a screen uses. Rows whose last three pixels are left over from
// the four-pixel steps, and the unused top byte compared too.
TEST(CopyBlendTest, EveryModulationComesOutAsTheRenderersCopy)
{
    std::vector<uint32_t> mods;
    for (uint32_t k = 0; k < 256; ++k)
        mods.push_back(((k * 101 + 29) & 0xFF) << 24 | k << 16 | (255 - k) << 8 | ((k * 7 + 3) & 0xFF));
    for (uint32_t mod : {0x00FFFFFFu, 0x01FFFFFFu, 0x07FFFFFFu, 0x63FFFFFFu, 0xFEFFFFFFu, 0xFFFFFFFEu, 0xFFFEFFFFu,
                         0xFF000000u, 0x00000000u, 0xFFFFF6DEu, 0x57F6D987u, 0x5BF6D987u, 0x80FFF6DEu})
        mods.push_back(mod);

    constexpr int kW = 1023;
    constexpr uint32_t kCombinations = 256 * 256;
    constexpr int kH = int((kCombinations + kW - 1) / kW);
    std::vector<uint32_t> texels(size_t(kW) * kH), under(size_t(kW) * kH);
    for (size_t m = 0; m < mods.size(); ++m) {
        for (uint32_t i = 0; i < texels.size(); ++i) {
            const uint32_t k = i % kCombinations;
            const uint32_t a = k >> 8, s = k & 0xFF;
            texels[i] = Texel(a, s);
            under[i] = Pixel((a * 17 + s * 31 + uint32_t(m) * 37) & 0xFF);
        }
        const std::vector<uint32_t> theirs = RenderersCopy(texels, under, kW, mods[m]);
        std::vector<uint32_t> ours = under;
        platform::BlendCopyModulated(texels.data(), kW, ours.data(), kW, kW, kH, mods[m]);
        std::ostringstream what;
        what << "modulation " << std::hex << mods[m];
        ASSERT_EQ(Differing(texels, under, ours, theirs, 0xFFFFFFFFu, what.str().c_str()), 0) << what.str();
    }
}

// Rows apart in both, a part of each: only the part's pixels change, with
// and without a modulation.
TEST(CopyBlendTest, OnlyThePartsPixelsChange)
{
    constexpr int kTexPitch = 16, kPitch = 12;
    for (const bool modulated : {false, true}) {
        std::vector<uint32_t> texels(size_t(kTexPitch) * 8, 0x80FFFFFFu);
        std::vector<uint32_t> target(size_t(kPitch) * 8, 0x00204060u);
        const uint32_t* from = texels.data() + kTexPitch + 2;
        uint32_t* to = target.data() + 2 * kPitch + 3;
        if (modulated)
            platform::BlendCopyModulated(from, kTexPitch, to, kPitch, 5, 3, 0xC0FFC080u);
        else
            platform::BlendCopy(from, kTexPitch, to, kPitch, 5, 3);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < kPitch; ++x) {
                const bool inside = x >= 3 && x < 8 && y >= 2 && y < 5;
                EXPECT_EQ(target[size_t(y * kPitch + x)] != 0x00204060u, inside)
                    << x << "," << y << (modulated ? " modulated" : "");
            }
    }
}

} // namespace
