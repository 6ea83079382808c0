// Whole scenes drawn through the context into memory images, held against
// checksums of their pixels. A mismatch writes the image out for a look.
#include "core/Transform2D.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"

#include "tests/support/GraphicsTestSupport.h"
#include "tests/support/ImageTestUtil.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Korvo;

namespace {

// Draws two busy scenes through one context each and compares a checksum of the finished 64 x 48
// image. Later draws blend over earlier ones, so the order of the calls counts as much as their
// arguments. State set for one step is undone by PopState or by hand before the next.
constexpr uint32_t kBackground = 0xFF204060u;

// The same size and seed must give the same pixels in each run, or the checksums would not hold.
MemoryImage Sprite(int width, int height, uint32_t seed)
{
    MemoryImage image(nullptr);
    imagetest::Fill(image, width, height, imagetest::RunPixels(width, height, seed));
    return image;
}

} // namespace

TEST(GraphicsScene, FillsOutlinesLinesAndPolygons)
{
    MemoryImage image = gfxtest::Solid(64, 48, kBackground);
    Graphics g(&image);

    g.PushState();
    g.Translate(4, 3);
    g.SetClipRect(0, 0, 40, 30);
    g.SetColor(Color(200, 30, 30));
    // Lands at (-1, -2) and is cut by the clip, which starts at (4, 3), to 15 x 15 pixels.
    g.FillRect(-5, -5, 20, 20);
    g.SetColor(Color(255, 255, 255, 160));
    g.DrawRect(2, 2, 30, 20);
    g.DrawRect(30, 10, 20, 10); // crosses the clip: drawn as four fills
    g.SetColor(Color(0, 0, 0, 0));
    g.FillRect(0, 0, 40, 30); // alpha 0: nothing
    g.PopState();

    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.SetColor(Color(0x40, 0x40, 0x40));
    g.FillRect(30, 20, 20, 20);
    // Without this the shapes below would be added to the background instead of blended.
    g.SetDrawMode(DRAWMODE_NORMAL);

    g.SetColor(Color(40, 220, 90, 200));
    const Point star[10] = {{50, 2}, {53, 10}, {62, 10}, {55, 15}, {58, 24},
                            {50, 18}, {42, 24}, {45, 15}, {38, 10}, {47, 10}};
    g.PolyFill(star, 10, false);
    g.TranslateF(-20.5f, 20.25f);
    g.SetColor(Color(250, 200, 0));
    g.PolyFill(star, 10, true);
    // 20.5 and 20.25 are exact in binary, so the translation returns to exactly zero for the
    // lines.
    g.TranslateF(20.5f, -20.25f);

    g.SetColor(Color(0, 255, 255));
    // Both ends lie outside the image, so the line has to be cut at either side.
    g.DrawLine(-10, 47, 70, 30);
    g.DrawLine(5, 40, 5, 100);
    g.SetColor(Color(255, 128, 0, 220));
    g.DrawLineAA(0, 30, 63, 45);

    imagetest::ExpectGolden(image, 0xfe4f838eu, "graphics_scene_fills");
}

TEST(GraphicsScene, ImagesPlainClippedColourisedStretchedRotatedAndBoxed)
{
    MemoryImage image = gfxtest::Solid(64, 48, kBackground);
    MemoryImage sprite = Sprite(12, 10, 7);
    MemoryImage frame = Sprite(9, 9, 11);
    Graphics g(&image);

    g.DrawImage(&sprite, -4, -3); // cut at the top-left corner
    g.DrawImage(&sprite, 20, 2, Rect(2, 1, 8, 8));
    g.PushState();
    g.ClipRect(36, 0, 20, 6);
    g.SetColorizeImages(true);
    g.SetColor(Color(255, 128, 64, 200));
    // Two columns are lost on the left, and only rows 1 to 5 fit the clip.
    g.DrawImage(&sprite, 34, 1);
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImage(&sprite, 50, 1);
    g.PopState();

    g.DrawImage(&sprite, 0, 12, 24, 8); // filtered stretch
    g.SetFastStretch(true);
    g.DrawImage(&sprite, Rect(26, 12, 6, 15), Rect(0, 0, 12, 10));
    g.SetFastStretch(false);
    g.mScaleX = 1.5f;
    g.mScaleY = 1.5f;
    // The origin equals the draw position, so the top-left corner stays at (40, 12) and the sprite
    // grows to 18 x 15.
    g.mScaleOriginX = 40.0f;
    g.mScaleOriginY = 12.0f;
    g.DrawImage(&sprite, 40, 12);
    // Back to 1 before the remaining draws; the origin may stay, as it cancels out at that scale.
    g.mScaleX = g.mScaleY = 1.0f;

    g.DrawImageRotatedF(&sprite, 8.0f, 26.0f, 0.6, 6.0f, 5.0f);
    Transform2D t;
    t.Scale(2.0f, 1.0f);
    t.Translate(30.0f, 32.0f);
    // The position comes from the transform: the 24 x 10 box is centred on (30, 32).
    g.DrawImageTransform(&sprite, t, 0, 0);
    Transform2D r;
    r.RotateRad(-1.2f);
    r.Translate(52.0f, 38.0f);
    g.DrawImageTransformF(&sprite, r, 0.0f, 0.0f);

    // Pieces of 3 pixels: the 16 x 5 middle does not divide evenly, so the last tiles are cut.
    g.DrawImageBox(Rect(2, 36, 22, 11), &frame);

    imagetest::ExpectGolden(image, 0x71a606a7u, "graphics_scene_images");
}
