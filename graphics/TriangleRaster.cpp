/*
 * Holds one atomic driver pointer for the whole program and forwards triangle strips to it with
 * their arguments unchanged.
 */
#include "graphics/TriangleRaster.h"

#include <atomic>

namespace Korvo {

namespace {
std::atomic<TriangleRasterizerFunc> gRasterizer{nullptr};
}

void SetTriangleRasterizer(TriangleRasterizerFunc func)
{
    gRasterizer.store(func);
}

TriangleRasterizerFunc GetTriangleRasterizer()
{
    return gRasterizer.load();
}

void RasterizeTriangles(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color,
                        int drawMode, const Rect& clipRect, void* destBits, int pitch, int pixelFormat,
                        bool smooth, bool gouraud)
{
    // One load serves both test and call, so uninstalling the driver in between cannot make this a
    // call through null.
    const TriangleRasterizerFunc func = gRasterizer.load();
    if (func != nullptr)
        func(vertices, count, texture, color, drawMode, clipRect, destBits, pitch, pixelFormat, smooth, gouraud);
}

} // namespace Korvo
