// The hook through which images hand textured triangles to the software
// triangle rasterizer. The rasterizer library sits above graphics, so it
// installs its driver here at start-up; until it does, triangles draw
// nothing.
#pragma once

#include "graphics/Color.h"
#include "graphics/Rect.h"

namespace Korvo {

class MemoryImage;

// The rasterizer driver: the vertices form a strip of count - 2 triangles;
// texture null draws untextured; pixelFormat is 0x8888, 0x888, 0x565 or
// 0x555; pitch is in bytes; smooth asks for bilinear sampling and gouraud
// for the vertex colours.
using TriangleRasterizerFunc = void (*)(const TriVertex* vertices, int count, MemoryImage* texture,
                                        const Color& color, int drawMode, const Rect& clipRect,
                                        void* destBits, int pitch, int pixelFormat, bool smooth,
                                        bool gouraud);

// Installs the driver (null uninstalls it).
void SetTriangleRasterizer(TriangleRasterizerFunc func);
TriangleRasterizerFunc GetTriangleRasterizer();

// Forwards to the installed driver; draws nothing while none is installed.
void RasterizeTriangles(const TriVertex* vertices, int count, MemoryImage* texture, const Color& color,
                        int drawMode, const Rect& clipRect, void* destBits, int pitch, int pixelFormat,
                        bool smooth, bool gouraud);

} // namespace Korvo
