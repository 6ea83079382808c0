// The box a measure gives for a piece of drawing holds every pixel that
// drawing changes on a real destination (each kind of drawing call: fills,
// lines, plain, placed, stretched and turned pictures, translated and
// clipped), and stays near it; a measure draws nothing, leaves the watch it
// found, and tells text that gave no box.
#include "graphics/DrawMeasure.h"

#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/GraphicsTestSupport.h"
#include "tests/support/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Apart from the helpers of the other test files built beside this one.
namespace drawmeasuretest {

using namespace Korvo;

namespace {

constexpr int kSize = 96;

// The box of the pixels of image that are not 0.
Rect ChangedBox(MemoryImage& image)
{
    Rect box;
    const uint32_t* bits = image.GetBits();
    for (int y = 0; y < image.mHeight; ++y)
        for (int x = 0; x < image.mWidth; ++x)
            if (bits[size_t(y) * size_t(image.mWidth) + size_t(x)] != 0)
                box = box.Bounding(Rect(x, y, 1, 1));
    return box;
}

bool Holds(const Rect& outer, const Rect& inner)
{
    return inner.mWidth <= 0 || inner.mHeight <= 0 || outer.Intersection(inner) == inner;
}

struct DrawCase {
    const char* name;
    std::function<void(Graphics&, Image&)> draw;
    // How far past the drawn pixels the box may reach on any side (a
    // turned picture's box holds it at any angle).
    int slack;
};

} // namespace

TEST(DrawMeasure, TheBoxHoldsEveryPixelTheDrawingChangesAndStaysNearIt)
{
    MemoryImage picture = imagetest::MakeImage(13, 9, imagetest::MixedPixels(13, 9, 7));
    const std::vector<DrawCase> cases = {
        {"a fill", [](Graphics& g, Image&) { g.SetColor(Color(200, 10, 10, 255)); g.FillRect(5, 7, 20, 11); }, 0},
        {"a fill cut by the destination", [](Graphics& g, Image&) { g.SetColor(Color::White); g.FillRect(-5, 80, 30, 40); }, 0},
        {"an outline", [](Graphics& g, Image&) { g.SetColor(Color::White); g.DrawRect(10, 10, 30, 20); }, 0},
        {"a line", [](Graphics& g, Image&) { g.SetColor(Color::White); g.DrawLine(3, 50, 70, 12); }, 2},
        {"a picture", [](Graphics& g, Image& p) { g.DrawImage(&p, 31, 44); }, 0},
        {"a picture translated", [](Graphics& g, Image& p) { g.Translate(17, -3); g.DrawImage(&p, 31, 44); }, 0},
        {"a picture clipped", [](Graphics& g, Image& p) { g.SetClipRect(35, 46, 4, 3); g.DrawImage(&p, 31, 44); }, 0},
        {"a picture's part", [](Graphics& g, Image& p) { g.DrawImage(&p, 60, 5, Rect(3, 2, 6, 5)); }, 0},
        {"a picture at a fraction", [](Graphics& g, Image& p) { g.DrawImageF(&p, 40.6f, 20.3f); }, 2},
        {"a picture stretched", [](Graphics& g, Image& p) { g.DrawImage(&p, Rect(8, 30, 41, 17), Rect(0, 0, 13, 9)); }, 0},
        {"a picture stretched and tinted",
         [](Graphics& g, Image& p) {
             g.SetColorizeImages(true);
             g.SetColor(Color(255, 128, 0, 120));
             g.DrawImage(&p, Rect(50, 50, 30, 40), Rect(0, 0, 13, 9));
         },
         0},
        {"a picture turned", [](Graphics& g, Image& p) { g.DrawImageRotatedF(&p, 40.0f, 40.0f, 0.7, 6.5f, 4.5f); }, 5},
        {"several calls", [](Graphics& g, Image& p) { g.DrawImage(&p, 2, 2); g.DrawImage(&p, 80, 85); }, 0},
    };
    for (const DrawCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryImage dest = imagetest::Solid(kSize, kSize, 0);
        {
            Graphics g(&dest);
            c.draw(g, picture);
        }
        const Rect drawn = ChangedBox(dest);
        ASSERT_GT(drawn.mWidth, 0) << "the case draws nothing to compare with";
        DrawMeasure measure(kSize, kSize, false);
        const Rect box = measure.Measure([&](Graphics& g) { c.draw(g, picture); });
        EXPECT_TRUE(measure.Known());
        EXPECT_TRUE(Holds(box, drawn)) << "box " << box.mX << "," << box.mY << " " << box.mWidth << "x"
                                       << box.mHeight << " drawn " << drawn.mX << "," << drawn.mY << " "
                                       << drawn.mWidth << "x" << drawn.mHeight;
        const Rect near(drawn.mX - c.slack, drawn.mY - c.slack, drawn.mWidth + 2 * c.slack,
                        drawn.mHeight + 2 * c.slack);
        EXPECT_TRUE(Holds(near, box)) << "box " << box.mX << "," << box.mY << " " << box.mWidth << "x"
                                      << box.mHeight << " drawn " << drawn.mX << "," << drawn.mY << " "
                                      << drawn.mWidth << "x" << drawn.mHeight;
    }
}

TEST(DrawMeasure, EachMeasureStartsAfreshAndDrawsNothing)
{
    DrawMeasure measure(50, 40, false);
    const Rect first = measure.Measure([](Graphics& g) {
        g.Translate(10, 10);
        g.SetClipRect(0, 0, 5, 5);
        g.SetColor(Color::White);
        g.FillRect(0, 0, 20, 20);
    });
    EXPECT_EQ(first, Rect(10, 10, 5, 5));
    // The translation and clip of the last measure are gone.
    const Rect second = measure.Measure([](Graphics& g) {
        g.SetColor(Color::White);
        g.FillRect(1, 2, 3, 4);
    });
    EXPECT_EQ(second, Rect(1, 2, 3, 4));
    const Rect none = measure.Measure([](Graphics&) {});
    EXPECT_LE(none.mWidth * none.mHeight, 0);
}

TEST(DrawMeasure, PutsBackTheWatchItFound)
{
    struct Counting : DrawWatch {
        void TextBegins(Graphics&, Font&, const std::u16string&, int, int) override {}
        void TextEnds(Graphics&) override {}
        void DrawBegins(Graphics&, Image*, const Rect&) override { ++draws; }
        void DrawEnds(Graphics&) override {}
        int draws = 0;
    } watch;
    SetDrawWatch(&watch);
    DrawMeasure measure(20, 20, false);
    measure.Measure([](Graphics& g) { g.FillRect(0, 0, 5, 5); });
    EXPECT_EQ(GetDrawWatch(), &watch);
    EXPECT_EQ(watch.draws, 0) << "the watch saw the measured drawing";
    SetDrawWatch(nullptr);
}

TEST(DrawMeasure, TextThatToldNoBoxIsNotKnown)
{
    // A font that draws straight into a display tells no picture.
    gfxtest::RecordingFont font;
    DrawMeasure measure(100, 100, false);
    measure.Measure([&](Graphics& g) {
        g.SetFont(&font);
        g.DrawString(u"12", 10, 20);
    });
    EXPECT_FALSE(measure.Known());
    // Known again at the next measure without such text.
    measure.Measure([](Graphics& g) { g.FillRect(0, 0, 5, 5); });
    EXPECT_TRUE(measure.Known());
}

} // namespace drawmeasuretest
