/*
 * Clips single triangles against axis-aligned bounds and checks which vertices come back, in what
 * order and where they are stored. The Clip helper runs ClipTriangleToRect and keeps the resulting
 * pointers: a vertex inside the bounds comes back as the caller's own, while a crossing with a
 * bound lives in gClipVertexPool, which InPool detects. Runs on one thread share that pool, so a
 * crossing that has to outlast another run is copied first.
 */
#include "raster/TriClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace Korvo;

namespace {

// Leaves a side unbounded in practice: the finite coordinates used here stay far inside it, so
// that side cuts nothing.
constexpr float kFar = 1e6f;

// out holds borrowed pointers, so the triangle's vertices must outlive the reads of it.
struct Clip {
    const TriVertex* out[64];
    int count = 0;

    int Run(const TriVertex& a, const TriVertex& b, const TriVertex& c, float minX, float maxX, float minY,
            float maxY)
    {
        const TriVertex* tri[3] = {&a, &b, &c};
        count = ClipTriangleToRect(tri, out, minX, maxX, minY, maxY);
        return count;
    }
};

// The pool is the calling thread's own, so this must run on the thread that did the clipping.
bool InPool(const TriVertex* v)
{
    return v >= &gClipVertexPool.mVertices[0] && v < &gClipVertexPool.mVertices[ClipVertexPool::kSize];
}

} // namespace

TEST(TriClip, TriangleInsideComesBackUnchanged)
{
    const TriVertex a{1, 1, 0, 0, 0}, b{5, 1, 0, 0, 0}, c{1, 5, 0, 0, 0};
    Clip clip;
    ASSERT_EQ(3, clip.Run(a, b, c, 0, 10, 0, 10));
    EXPECT_EQ(&a, clip.out[0]);
    EXPECT_EQ(&b, clip.out[1]);
    EXPECT_EQ(&c, clip.out[2]);
    EXPECT_EQ(nullptr, clip.out[3]);
    EXPECT_EQ(0, gClipVertexPool.mUsed);
}

TEST(TriClip, VertexOnBoundIsInside)
{
    const TriVertex a{0, 0, 0, 0, 0}, b{10, 0, 0, 0, 0}, c{0, 10, 0, 0, 0};
    Clip clip;
    ASSERT_EQ(3, clip.Run(a, b, c, 0, 10, 0, 10));
    EXPECT_EQ(&a, clip.out[0]);
    EXPECT_EQ(&b, clip.out[1]);
    EXPECT_EQ(&c, clip.out[2]);
}

TEST(TriClip, TouchingTriangleGivesThreeVerticesAtThePoint)
{
    // Only the first vertex lies within x <= 0.
    const TriVertex a{0, 5, 0, 0, 0}, b{10, 0, 0, 0, 0}, c{10, 10, 0, 0, 0};
    Clip clip;
    // Both cut edges start at a, so their crossings fall on a too, and the zero-area result still
    // counts three vertices.
    ASSERT_EQ(3, clip.Run(a, b, c, -kFar, 0, -kFar, kFar));
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(0.0f, clip.out[i]->x, 1e-5f);
        EXPECT_NEAR(5.0f, clip.out[i]->y, 1e-5f);
    }
}

// Both cut edges are halved at x = 0: a-b gives u = 0.5 at y = 0, and c-a gives y = 5. The two
// crossings replace a, so the order is crossing, b, c, crossing.
TEST(TriClip, MinXCutGivesQuadWithInterpolatedCorners)
{
    const TriVertex a{-10, 0, 0, 0, 0xFF000000}, b{10, 0, 1, 0, 0xFFFFFFFF}, c{10, 10, 1, 1, 0xFFFFFFFF};
    Clip clip;
    ASSERT_EQ(4, clip.Run(a, b, c, 0, kFar, -kFar, kFar));
    ASSERT_TRUE(InPool(clip.out[0]));
    EXPECT_FLOAT_EQ(0.0f, clip.out[0]->x);
    EXPECT_FLOAT_EQ(0.0f, clip.out[0]->y);
    EXPECT_FLOAT_EQ(0.5f, clip.out[0]->u);
    EXPECT_EQ(0xFF7F7F7Fu, clip.out[0]->color); // 127.5 truncated
    EXPECT_EQ(&b, clip.out[1]);
    EXPECT_EQ(&c, clip.out[2]);
    ASSERT_TRUE(InPool(clip.out[3]));
    EXPECT_FLOAT_EQ(0.0f, clip.out[3]->x);
    EXPECT_FLOAT_EQ(5.0f, clip.out[3]->y);
    EXPECT_EQ(nullptr, clip.out[4]);
}

TEST(TriClip, ColourChannelsTruncateSeparately)
{
    TriVertex result{};
    const TriVertex outside{-1, 0, 0, 0, 0x00FF0A01}, inside{2, 0, 0, 0, 0xFF000B03};
    LerpVertexAtX(&outside, &inside, &result, 0); // t = 1/3
    // Alpha 0 to 255 gives 85, red 255 to 0 gives 170, green 10.33 becomes 10 and blue 1.67
    // becomes 1.
    EXPECT_EQ(uint32_t(85) << 24 | uint32_t(170) << 16 | 0x0A << 8 | 0x01, result.color);
}

// Neighbouring triangles walk a shared edge in opposite directions, so a result that depended on
// direction could open cracks between them.
TEST(TriClip, SharedEdgeCrossingIsBitIdenticalBothWays)
{
    const TriVertex p{-3.3f, 1.7f, 0.1f, 0.9f, 0x10203040}, q{7.9f, 9.1f, 0.8f, 0.2f, 0xF0E0D0C0};
    const TriVertex r{5, -4, 0, 0, 0}, s{5, 12, 0, 0, 0};
    Clip first, second;
    ASSERT_GT(first.Run(p, q, r, 0, kFar, -kFar, kFar), 0);
    const TriVertex fromFirst = *first.out[0];
    ASSERT_GT(second.Run(q, p, s, 0, kFar, -kFar, kFar), 0);
    const TriVertex* crossing = nullptr;
    // The shared crossing lies near y = 3.88 and the one on p-s near 5.8, so matching y picks the
    // right one.
    for (int i = 0; i < second.count; ++i)
        if (InPool(second.out[i]) && std::fabs(second.out[i]->y - fromFirst.y) < 0.01f)
            crossing = second.out[i];
    ASSERT_NE(nullptr, crossing);
    EXPECT_EQ(fromFirst.x, crossing->x);
    EXPECT_EQ(fromFirst.y, crossing->y);
    EXPECT_EQ(fromFirst.u, crossing->u);
    EXPECT_EQ(fromFirst.v, crossing->v);
    EXPECT_EQ(fromFirst.color, crossing->color);
}

TEST(TriClip, AllFourBoundsGiveAtMostSevenVertices)
{
    // A large triangle whose three corners lie beyond different sides.
    const TriVertex a{-5, 5, 0, 0, 0}, b{5, -5, 0, 0, 0}, c{15, 15, 0, 0, 0};
    Clip clip;
    const int count = clip.Run(a, b, c, 0, 10, 0, 10);
    EXPECT_GE(count, 5);
    // A bound adds at most one corner to a convex polygon, 3 + 4 = 7, and makes at most two
    // crossings, 4 * 2 = 8 pool vertices.
    EXPECT_LE(count, 7);
    EXPECT_LE(gClipVertexPool.mUsed, 8);
    for (int i = 0; i < count; ++i) {
        EXPECT_GE(clip.out[i]->x, -1e-4f);
        EXPECT_LE(clip.out[i]->x, 10 + 1e-4f);
        EXPECT_GE(clip.out[i]->y, -1e-4f);
        EXPECT_LE(clip.out[i]->y, 10 + 1e-4f);
    }
    EXPECT_EQ(nullptr, clip.out[count]);
}

TEST(TriClip, TriangleBeyondAnyBoundGivesZero)
{
    struct Case {
        float minX, maxX, minY, maxY;
    };
    const TriVertex a{1, 1, 0, 0, 0}, b{5, 1, 0, 0, 0}, c{1, 5, 0, 0, 0};
    // The triangle spans 1 to 5 on both axes, so each case puts it wholly past one bound.
    const Case cases[] = {{6, kFar, -kFar, kFar}, {-kFar, 0.5f, -kFar, kFar}, {-kFar, kFar, 6, kFar},
                          {-kFar, kFar, -kFar, 0.5f}};
    for (const Case& k : cases) {
        Clip clip;
        EXPECT_EQ(0, clip.Run(a, b, c, k.minX, k.maxX, k.minY, k.maxY));
    }
}

TEST(TriClip, NonFiniteCoordinatesGiveZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {nan, inf, -inf};
    for (float value : bad) {
        for (int corner = 0; corner < 3; ++corner) {
            for (int axis = 0; axis < 2; ++axis) {
                // The other coordinates lie inside the bounds, so the one bad value alone causes
                // the rejection.
                TriVertex v[3] = {{1, 1, 0, 0, 0}, {5, 1, 0, 0, 0}, {1, 5, 0, 0, 0}};
                (axis == 0 ? v[corner].x : v[corner].y) = value;
                Clip clip;
                EXPECT_EQ(0, clip.Run(v[0], v[1], v[2], 0, 10, 0, 10)) << value << " " << corner << " " << axis;
            }
        }
    }
}

TEST(TriClip, EmptyInputPassGivesEmptyOutput)
{
    const TriVertex* in[1] = {nullptr};
    // The slot starts non-null, so the null found afterwards was written by the pass.
    const TriVertex* out[4] = {&gClipVertexPool.mVertices[0]};
    EXPECT_EQ(0, ClipPolygonMinY(out, in, 0));
    EXPECT_EQ(nullptr, out[0]);
}

TEST(TriClip, PoolBelongsToTheCallingThread)
{
    const TriVertex a{-10, 0, 0, 0, 0}, b{10, 0, 0, 0, 0}, c{10, 10, 0, 0, 0};
    Clip mine;
    ASSERT_EQ(4, mine.Run(a, b, c, 0, kFar, -kFar, kFar));
    const TriVertex before = *mine.out[0];

    std::thread other([] {
        // This triangle's first crossing is (0, 30), so a pool shared between threads would let it
        // overwrite mine.out[0], whose y is 0.
        const TriVertex d{-50, 30, 0, 0, 0}, e{50, 30, 0, 0, 0}, f{50, 90, 0, 0, 0};
        Clip theirs;
        theirs.Run(d, e, f, 0, kFar, -kFar, kFar);
    });
    other.join();

    EXPECT_EQ(before.x, mine.out[0]->x);
    EXPECT_EQ(before.y, mine.out[0]->y);
}
