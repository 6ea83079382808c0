#include "raster/TriClip.h"

#include <cmath>

namespace Korvo {

thread_local ClipVertexPool gClipVertexPool;

namespace {

// The next free pool record, or null when the pool is used up. A triangle
// needs at most 8 records, so null is only a guard.
TriVertex* NewPoolVertex()
{
    ClipVertexPool& pool = gClipVertexPool;
    if (pool.mUsed >= ClipVertexPool::kSize)
        return nullptr;
    return &pool.mVertices[pool.mUsed++];
}

uint32_t LerpColor(uint32_t a, uint32_t b, double t)
{
    uint32_t packed = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF);
        const int cb = int((b >> shift) & 0xFF);
        const int c = int(ca + t * (cb - ca)); // truncates toward zero
        packed |= uint32_t(c & 0xFF) << shift;
    }
    return packed;
}

void LerpVertex(const TriVertex* a, const TriVertex* b, TriVertex* result, double t)
{
    result->x = float(a->x + t * (double(b->x) - a->x));
    result->y = float(a->y + t * (double(b->y) - a->y));
    result->u = float(a->u + t * (double(b->u) - a->u));
    result->v = float(a->v + t * (double(b->v) - a->v));
    result->color = LerpColor(a->color, b->color, t);
}

// One pass against one bound. Outside is strict, so a vertex on the bound
// stays and creates no new vertex.
template <bool kIsY, bool kIsMax>
int ClipPass(const TriVertex* out[], const TriVertex* const in[], float bound)
{
    auto coord = [](const TriVertex* v) { return kIsY ? v->y : v->x; };
    auto outside = [&](const TriVertex* v) { return kIsMax ? coord(v) > bound : coord(v) < bound; };
    auto cross = [&](const TriVertex* outer, const TriVertex* inner) -> const TriVertex* {
        TriVertex* created = NewPoolVertex();
        if (created == nullptr)
            return nullptr;
        if (kIsY)
            LerpVertexAtY(outer, inner, created, bound);
        else
            LerpVertexAtX(outer, inner, created, bound);
        return created;
    };

    int count = 0;
    if (in[0] != nullptr) {
        for (int i = 0; in[i] != nullptr; ++i) {
            const TriVertex* current = in[i];
            const TriVertex* next = in[i + 1] != nullptr ? in[i + 1] : in[0];
            const bool currentOut = outside(current);
            const bool nextOut = outside(next);
            if (!currentOut)
                out[count++] = current;
            if (currentOut != nextOut) {
                const TriVertex* created = currentOut ? cross(current, next) : cross(next, current);
                if (created == nullptr) {
                    out[0] = nullptr;
                    return 0;
                }
                out[count++] = created;
            }
        }
    }
    out[count] = nullptr;
    return count;
}

bool IsFinite(const TriVertex* v) { return std::isfinite(v->x) && std::isfinite(v->y); }

} // namespace

void LerpVertexAtX(const TriVertex* outside, const TriVertex* inside, TriVertex* result, float bound)
{
    const double t = (double(bound) - outside->x) / (double(inside->x) - outside->x);
    LerpVertex(outside, inside, result, t);
}

void LerpVertexAtY(const TriVertex* outside, const TriVertex* inside, TriVertex* result, float bound)
{
    const double t = (double(bound) - outside->y) / (double(inside->y) - outside->y);
    LerpVertex(outside, inside, result, t);
}

int ClipPolygonMinX(const TriVertex* out[], const TriVertex* const in[], float bound)
{
    return ClipPass<false, false>(out, in, bound);
}

int ClipPolygonMaxX(const TriVertex* out[], const TriVertex* const in[], float bound)
{
    return ClipPass<false, true>(out, in, bound);
}

int ClipPolygonMinY(const TriVertex* out[], const TriVertex* const in[], float bound)
{
    return ClipPass<true, false>(out, in, bound);
}

int ClipPolygonMaxY(const TriVertex* out[], const TriVertex* const in[], float bound)
{
    return ClipPass<true, true>(out, in, bound);
}

int ClipTriangleToRect(const TriVertex* const triangle[3], const TriVertex* result[64], float minX, float maxX,
                       float minY, float maxY)
{
    gClipVertexPool.mUsed = 0;
    // Coordinates that are not numbers pass every comparison as inside and
    // would reach the fixed-point conversion; such a triangle draws nothing.
    if (!IsFinite(triangle[0]) || !IsFinite(triangle[1]) || !IsFinite(triangle[2])) {
        result[0] = nullptr;
        return 0;
    }
    const TriVertex* input[4] = {triangle[0], triangle[1], triangle[2], nullptr};
    // Each pass at most doubles the count, so 48 vertices and the terminator
    // always fit, even for a polygon made slightly concave by rounding.
    const TriVertex* scratch[64];
    if (ClipPolygonMinX(scratch, input, minX) < 3)
        return 0;
    if (ClipPolygonMaxX(result, scratch, maxX) < 3)
        return 0;
    if (ClipPolygonMinY(scratch, result, minY) < 3)
        return 0;
    const int count = ClipPolygonMaxY(result, scratch, maxY);
    return count < 3 ? 0 : count;
}

} // namespace Korvo
