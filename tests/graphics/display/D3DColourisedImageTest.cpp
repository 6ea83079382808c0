// Pictures drawn coloured on the 3D road, as the fading dialogs draw their
// panel (a picture larger than one texture, so it goes as several pieces)
// and the doll beside it (a small picture with soft edges): white at full or
// part strength must give the picture of the 2D road, every texel from its
// own piece and every channel kept.
#include "DisplayTestSupport.h"
#include "platform/display/Direct3D.h"

#include <algorithm>
#include <string>

// Apart from the helpers of the other test files built beside this one.
namespace d3dcolourisedimagetest {

using namespace Korvo;
using namespace displaytest;

namespace {

constexpr int kW = 720;
constexpr int kH = 540;
constexpr int kRounding = 4;

// Texels differ from their neighbours and from the texels one piece away,
// in all three channels; an opaque picture may go to a 16-bit texture, so
// the channels keep to the steps it holds.
uint32_t FiveBits(int v)
{
    const uint32_t q = uint32_t(v) & 31u;
    return q << 3 | q >> 2;
}

uint32_t SixBits(int v)
{
    const uint32_t q = uint32_t(v) & 63u;
    return q << 2 | q >> 4;
}

uint32_t PanelPixel(int x, int y)
{
    return 0xFF000000u | FiveBits(x * 7 + y) << 16 | SixBits(y * 5 + x / 3) << 8 | FiveBits(x + y * 3);
}

// Warm skin and cream colours (blue well away from zero) with a soft rim.
uint32_t DollPixel(int x, int y)
{
    const int rim = std::min(std::min(x, 59 - x), std::min(y, 149 - y));
    const uint32_t a = rim >= 6 ? 255u : uint32_t(rim * 40);
    const uint32_t rgb = y < 50 ? 0xF5D9C5u : (y < 100 ? 0xE8DCC0u : 0x4A2C28u + uint32_t(x));
    return a << 24 | rgb;
}

using Road = DisplayRoad;

// How the picture is drawn: whole at whole pixels, as a box of nine parts
// (a dialog's panel) or at a float position (an effect's picture).
enum class Way { Whole, Box, Float };

struct Picture {
    const char* name;
    int width, height;
    uint32_t (*pixel)(int, int);
    int x, y;
    Way way;
};

platform::HeadlessFrame DrawColoured(const Road& road, const Picture& picture, const Color& color)
{
    return DrawOnRoad(road, kW, kH, [&](Graphics& g, TestApp& app, bool threeD) {
        std::vector<std::unique_ptr<MemoryImage>> kept;
        kept.push_back(Owned(MakeImage(picture.width, picture.height, picture.pixel), app));
        MemoryImage* image = kept.back().get();
        g.SetColorizeImages(true);
        g.SetColor(color);
        if (picture.way == Way::Box)
            g.DrawImageBox(Rect(picture.x, picture.y, picture.width, picture.height), image);
        else if (picture.way == Way::Float && threeD)
            g.DrawImageF(image, float(picture.x), float(picture.y));
        else
            g.DrawImage(image, picture.x, picture.y);
        return kept;
    });
}

TEST(D3DColourisedImage, WhiteColouringKeepsLargeAndSmallPicturesAsTheyAre)
{
    const Road twoD{"2D", false, false, false};
    const Road roads[] = {
        {"3D on a window's renderer", true, true, false},
        {"3D on the memory renderer", true, true, true},
    };
    const Picture pictures[] = {
        {"a panel wider and taller than a texture piece", 640, 480, PanelPixel, 40, 30, Way::Whole},
        {"the panel as a dialog's box", 640, 480, PanelPixel, 40, 30, Way::Box},
        {"a small soft-edged doll", 60, 150, DollPixel, 100, 200, Way::Whole},
        {"the doll at a float position", 60, 150, DollPixel, 100, 200, Way::Float},
    };
    const Color colours[] = {Color(255, 255, 255, 255), Color(255, 255, 255, 200), Color(255, 255, 255, 90)};
    for (const Picture& picture : pictures)
        for (const Color& colour : colours) {
            const platform::HeadlessFrame want = DrawColoured(twoD, picture, colour);
            for (const Road& road : roads) {
                SCOPED_TRACE(std::string(road.name) + ", " + picture.name + ", alpha " +
                             std::to_string(colour.mAlpha));
                EXPECT_EQ(FrameDifferences(DrawColoured(road, picture, colour), want, kRounding), "");
            }
        }
}

} // namespace

} // namespace d3dcolourisedimagetest
