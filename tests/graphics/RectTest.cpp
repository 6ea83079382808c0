/*
 * Pins down the edge rules of integer and floating-point rectangle intersection, and the memory
 * layout of the small drawing records. Touching rectangles keep their position with a zero width
 * or height, while separated ones collapse to all zeros.
 */
#include "graphics/Rect.h"

#include <gtest/gtest.h>

#include <climits>
#include <ostream>

namespace Korvo {
// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must stay in the
// namespace of the rectangle types for failures to print readable values.
void PrintTo(const Rect& r, std::ostream* os)
{
    *os << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << ", " << r.mHeight << ")";
}
void PrintTo(const FRect& r, std::ostream* os)
{
    *os << "(" << r.mX << ", " << r.mY << ", " << r.mWidth << ", " << r.mHeight << ")";
}
} // namespace Korvo

using namespace Korvo;

TEST(Rect, IntersectionTable)
{
    struct Case {
        Rect a, b, expected;
    };
    const Rect none(0, 0, 0, 0);
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}},
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}},       // one inside the other
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},     // touching in x: width 0 kept
        {{0, 0, 10, 10}, {0, 10, 5, 5}, {0, 10, 5, 0}},     // touching in y: height 0 kept
        {{0, 0, 10, 10}, {11, 0, 5, 5}, none},              // apart in x
        {{0, 0, 10, 10}, {0, 11, 5, 5}, none},              // apart in y
        {{-5, -5, 10, 10}, {-10, 0, 8, 20}, {-5, 0, 3, 5}}, // negative positions
        {{0, 0, 10, 10}, {20, 20, 5, 5}, none},
    };
    // Both orders are tried because the result must not depend on which rectangle is the receiver.
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
}

TEST(Rect, HugeRectanglesDoNotOverflow)
{
    // Both right edges lie beyond INT_MAX, so x + width does not fit in an int. The second
    // rectangle ends first, at INT_MAX + 95, and must keep its full width of 100.
    const Rect big(INT_MAX - 10, 0, INT_MAX, 10);
    EXPECT_EQ(big.Intersection(Rect(INT_MAX - 5, 0, 100, 10)), Rect(INT_MAX - 5, 0, 100, 10));
}

TEST(FRect, IntersectionTable)
{
    struct Case {
        FRect a, b, expected;
    };
    // A gap of only 0.001 already counts as apart, whereas touching at 10 keeps the position.
    const Case cases[] = {
        {{0, 0, 10, 10}, {5.5, 2.25, 10, 10}, {5.5, 2.25, 4.5, 7.75}},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}},
        {{0, 0, 10, 10}, {10.5, 0, 5, 5}, {0, 0, 0, 0}},
        {{0, 0, 10, 10}, {0, 10.001, 5, 5}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a.Intersection(c.b), c.expected);
        EXPECT_EQ(c.b.Intersection(c.a), c.expected);
    }
}

TEST(Records, FieldOrder)
{
    const Span s{1, 2, 3};
    // Stepping on from mY checks that the three ints are stored in initializer order.
    const int* si = &s.mY;
    EXPECT_EQ(si[0], 1);
    EXPECT_EQ(si[1], 2);
    EXPECT_EQ(si[2], 3);

    const TriVertex v[2] = {{1, 2, 0.25f, 0.5f, 0xFF00FF00u}, {3, 4, 0.75f, 1, 0}};
    // Three consecutive vertices are a triangle: the records pack back to back.
    EXPECT_EQ(reinterpret_cast<const char*>(&v[1]) - reinterpret_cast<const char*>(&v[0]), 20);
    EXPECT_EQ(v[0].color, 0xFF00FF00u);
    EXPECT_EQ(Point(3, 4), Point(3, 4));
    EXPECT_EQ(Rect(), Rect(0, 0, 0, 0));
}
