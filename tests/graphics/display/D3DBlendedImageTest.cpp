// A soft-edged picture (its alpha rising smoothly from the rim to a bright
// band and falling again inside) drawn coloured, faded and placed by a
// transform, as the game's glows are: where the 3D road's exact placement
// falls on whole pixels, it gives the picture of the 2D road on a renderer
// like a window's and on the memory renderer. The
// colour, the fade, the blending and the texture keep the picture as it is.
//
// Elsewhere the roads differ by design: the 3D road draws a centred picture
// where its centre lies, to the fraction of a pixel, filtered when linear
// blending is on, while the 2D road rounds its corner to a whole pixel. A
// picture of even width centred on a whole pixel is half a pixel apart on
// the two roads.
#include "DisplayTestSupport.h"
#include "core/Transform2D.h"
#include "platform/display/Direct3D.h"

#include <algorithm>
#include <string>

using namespace Korvo;
using namespace displaytest;

namespace {

constexpr int kW = 160;
constexpr int kH = 120;
// Blending rounds a little differently in the renderers.
constexpr int kRounding = 4;

// A warm colour whose alpha climbs from 0 at the rim to 255 in a band inside
// it and falls again towards the middle.
template <int W, int H>
uint32_t GlowPixel(int x, int y)
{
    const int rim = std::min(std::min(x, W - 1 - x), std::min(y, H - 1 - y));
    static const int kAlpha[] = {0, 3, 12, 30, 64, 110, 170, 230, 255, 255, 140, 60, 20, 0, 0};
    const uint32_t a = uint32_t(kAlpha[std::min(rim, 14)]);
    return a << 24 | 0xF6D987u;
}

using Way = DisplayRoad;

struct Glow {
    int width, height;
    uint32_t (*pixel)(int, int);
};

// The screen after the glow is drawn over a plain background at (x, y) (its
// centre) by a transform, coloured with the given colour: the float form of
// the draw with linear blending on the 3D road, the whole-pixel form on the
// 2D road, as the game draws its effects.
platform::HeadlessFrame DrawGlow(const Way& way, const Glow& shape, float x, float y, const Color& color)
{
    return DrawOnRoad(way, kW, kH, [&](Graphics& g, TestApp& app, bool threeD) {
        std::vector<std::unique_ptr<MemoryImage>> kept;
        kept.push_back(Owned(MakeImage(shape.width, shape.height, shape.pixel), app));
        Transform2D t;
        t.Translate(x, y);
        g.SetColorizeImages(true);
        g.SetColor(color);
        g.SetLinearBlend(threeD);
        const Rect whole(0, 0, shape.width, shape.height);
        if (threeD)
            g.DrawImageTransformF(kept.back().get(), t, whole, 0.0f, 0.0f);
        else
            g.DrawImageTransform(kept.back().get(), t, whole, 0, 0);
        return kept;
    });
}

TEST(D3DBlendedImage, ACentredColouredSoftPictureOnWholePixelsLooksTheSameOnBothRoads)
{
    const Way twoD{"2D", false, false, false};
    const Way ways[] = {
        {"3D on a window's renderer", true, true, false},
        {"3D on the memory renderer", true, true, true},
    };
    // Odd sides centre on whole pixels, even sides on half pixels.
    const Glow odd{41, 31, GlowPixel<41, 31>};
    const Glow even{40, 30, GlowPixel<40, 30>};
    struct Case {
        const Glow* shape;
        float x, y;
        Color color;
    };
    const Case cases[] = {
        {&odd, 80.0f, 60.0f, Color(255, 255, 255, 255)},
        {&odd, 80.0f, 60.0f, Color(255, 255, 255, 120)},
        {&odd, 61.0f, 47.0f, Color(120, 200, 255, 200)},
        {&even, 80.5f, 60.5f, Color(255, 255, 255, 90)},
        {&even, 139.5f, 104.5f, Color(255, 160, 60, 255)}, // touching the right and bottom edges
    };
    for (const Case& c : cases) {
        const platform::HeadlessFrame want = DrawGlow(twoD, *c.shape, c.x, c.y, c.color);
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + " at " + std::to_string(c.x) + "," + std::to_string(c.y) +
                         " alpha " + std::to_string(c.color.mAlpha));
            EXPECT_EQ(FrameDifferences(DrawGlow(way, *c.shape, c.x, c.y, c.color), want, kRounding), "");
        }
    }
}

} // namespace
