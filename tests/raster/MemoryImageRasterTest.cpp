// Images reach the rasterizer through the hook the graphics library declares;
// starting the rasterizer installs the entry that takes a MemoryImage texture.
#include "graphics/MemoryImage.h"
#include "graphics/TriangleRaster.h"
#include "raster/TriRasterizer.h"

#include <gtest/gtest.h>

using namespace Korvo;

TEST(MemoryImageTriangles, TexturedStripDrawsTheTexturesPixelsOnceInstalled)
{
    InitTriangleFillers();
    ASSERT_NE(GetTriangleRasterizer(), nullptr);

    MemoryImage texture;
    texture.Create(4, 4);
    uint32_t* texels = texture.GetBits();
    for (int i = 0; i < 16; ++i)
        texels[i] = 0xFF20C040;
    texture.BitsChanged();

    MemoryImage target;
    target.Create(8, 8);
    uint32_t* pixels = target.GetBits();
    for (int i = 0; i < 64; ++i)
        pixels[i] = 0xFF000000;

    // A quad as a strip over the target's top-left 4 x 4 pixels.
    const TriVertex quad[4] = {
        {0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}, {4, 4, 1, 1, 0},
    };
    RasterizeTriangles(quad, 4, &texture, Color::White, 0, Rect(0, 0, 8, 8), pixels, 8 * 4, 0x8888, false, false);

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(pixels[y * 8 + x], (x < 4 && y < 4) ? 0xFF20C040u : 0xFF000000u) << x << "," << y;
}
