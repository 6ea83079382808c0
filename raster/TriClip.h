// Clipping of one triangle against the four bounds of a clip rectangle. The
// result is a convex polygon whose new corners carry every vertex attribute
// interpolated; the triangle driver draws it as a fan from its first vertex.
#pragma once

#include "graphics/Rect.h"

namespace Korvo {

// Scratch vertices for the corners the clipper creates. Reset at the start of
// every ClipTriangleToRect, so a clipped polygon is valid until the next call.
// Each thread has its own pool: the loading thread may draw into an image
// while the main thread draws the screen, and neither may overwrite the
// other's polygon.
struct ClipVertexPool {
    static constexpr int kSize = 64;
    TriVertex mVertices[kSize];
    int mUsed = 0;
};

extern thread_local ClipVertexPool gClipVertexPool;

// Clips the triangle to minX <= x <= maxX, minY <= y <= maxY (a vertex on a
// bound is inside). Returns 0 when nothing is left, otherwise the polygon's
// vertex count (3 to 7 for a real triangle); result then holds that many
// pointers in polygon order followed by a null pointer. The pointers refer to
// the input vertices, which are never written, or to the pool.
// A triangle with a coordinate that is not a finite number gives 0.
int ClipTriangleToRect(const TriVertex* const triangle[3], const TriVertex* result[64], float minX, float maxX,
                       float minY, float maxY);

// One Sutherland-Hodgman pass each: the input is a null-ended list, the output
// is written null-ended and its count returned.
int ClipPolygonMinX(const TriVertex* out[], const TriVertex* const in[], float bound);
int ClipPolygonMaxX(const TriVertex* out[], const TriVertex* const in[], float bound);
int ClipPolygonMinY(const TriVertex* out[], const TriVertex* const in[], float bound);
int ClipPolygonMaxY(const TriVertex* out[], const TriVertex* const in[], float bound);

// Fills result with the point where the edge from the outside vertex towards
// the inside vertex crosses x = bound (or y = bound). Always interpolating
// from the outside end makes an edge clipped in either direction give the
// same bits, so neighbouring triangles still meet.
void LerpVertexAtX(const TriVertex* outside, const TriVertex* inside, TriVertex* result, float bound);
void LerpVertexAtY(const TriVertex* outside, const TriVertex* inside, TriVertex* result, float bound);

} // namespace Korvo
