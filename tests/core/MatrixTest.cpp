/*
 * Pins the conventions of the matrix classes with numbers worked by hand. The 3 x 3 matrices act
 * on column vectors with the translation in the last column, so a later step is multiplied on the
 * left; the 4 x 4 projection takes row vectors with the translation in the last row. Transform2D
 * has a simple mode, which keeps scale, angle and translations as separate numbers until the
 * matrix is asked for, and a complex mode, which multiplies each step onto the matrix at once.
 * Many cases check both the mapped points and the mode a sequence of calls ends in.
 */
#include "core/Matrix.h"
#include "core/Matrix4.h"
#include "core/Transform2D.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

using namespace Korvo;

namespace {

// A quarter turn sends each axis onto the other, which keeps expected points whole numbers; the
// tolerance absorbs the rounding of pi.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;
constexpr float kTol = 1e-5f;

// Fills the matrix row by row. The list must hold nine values, as the loop takes nine without
// looking at its length.
Matrix3 MakeMatrix(std::initializer_list<float> values)
{
    Matrix3 m;
    auto it = values.begin();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[r][c] = *it++;
    return m;
}

void ExpectMatrixNear(const Matrix3& a, const Matrix3& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(a.m[r][c], b.m[r][c], kTol) << "at [" << r << "][" << c << "]";
}

void ExpectMaps(const Matrix3& m, float x, float y, float ex, float ey)
{
    FVector2 p = m.TransformPoint(x, y);
    EXPECT_NEAR(p.x, ex, kTol) << "x of (" << x << ", " << y << ")";
    EXPECT_NEAR(p.y, ey, kTol) << "y of (" << x << ", " << y << ")";
}

} // namespace

// ---- Matrix3 ----

TEST(Matrix3, ProductIsRowsTimesColumnsInThatOrder)
{
    Matrix3 a = MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9});
    Matrix3 b = MakeMatrix({9, 8, 7, 6, 5, 4, 3, 2, 1});
    // The two products differ in nearly every element, so swapped operands cannot pass: the top
    // left is 1*9 + 2*6 + 3*3 = 30 for a * b and 9*1 + 8*4 + 7*7 = 90 for b * a.
    Matrix3 ab = a * b;
    Matrix3 ba = b * a;
    ExpectMatrixNear(ab, MakeMatrix({30, 24, 18, 84, 69, 54, 138, 114, 90}));
    ExpectMatrixNear(ba, MakeMatrix({90, 114, 138, 54, 69, 84, 18, 24, 30}));
}

TEST(Matrix3, ProductSumsBeforeRoundingToFloat)
{
    // In float, 1e8 + 1 - 1e8 loses the 1; carried wide and rounded once it
    // survives.
    Matrix3 a = MakeMatrix({1e8f, 1, -1e8f, 0, 0, 0, 0, 0, 0});
    // The column of ones makes the top-left sum 1e8 + 1 - 1e8. Floats near 1e8 are 8 apart, so a
    // running float sum would end at 0.
    Matrix3 b = MakeMatrix({1, 0, 0, 1, 0, 0, 1, 0, 0});
    EXPECT_EQ((a * b).m[0][0], 1.0f);
}

TEST(Matrix3, IdentityAndCopy)
{
    Matrix3 id;
    id.LoadIdentity();
    Matrix3 a = MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9});
    ExpectMatrixNear(id * a, a);
    ExpectMatrixNear(a * id, a);
    Matrix3 copy;
    copy = a;
    ExpectMatrixNear(copy, a);
}

TEST(Matrix3, TransformPointIgnoresTheThirdRow)
{
    Matrix3 m = MakeMatrix({2, 3, 10, 4, 5, 20, 7, 7, 7});
    ExpectMaps(m, 1, 2, 2 + 6 + 10, 4 + 10 + 20); // no division by 7 + 14 + 7
}

TEST(Matrix3, TransformVectorIsTheFullProduct)
{
    Matrix3 m = MakeMatrix({2, 3, 10, 4, 5, 20, 7, 8, 9});
    // Here the third row does count: z = 7*1 + 8*2 + 9*3 = 50.
    FVector3 v = m.TransformVector(1, 2, 3);
    EXPECT_FLOAT_EQ(v.x, 2 + 6 + 30);
    EXPECT_FLOAT_EQ(v.y, 4 + 10 + 60);
    EXPECT_FLOAT_EQ(v.z, 7 + 16 + 27);
}

// ---- TransformMatrix ----

TEST(TransformMatrix, StartsAsIdentity)
{
    TransformMatrix t;
    Matrix3 id;
    id.LoadIdentity();
    ExpectMatrixNear(t, id);
}

TEST(TransformMatrix, PositiveAngleTurnsCounterClockwiseOnScreen)
{
    TransformMatrix t;
    t.RotateRad(kHalfPi);
    // y points down: the right-hand direction turns to the top of the screen.
    ExpectMaps(t, 1, 0, 0, -1);
    // A quarter turn maps (x, y) to (y, -x), so the downward direction ends up pointing right.
    ExpectMaps(t, 0, 1, 1, 0);
}

TEST(TransformMatrix, BuildersApplyInTheOrderCalled)
{
    TransformMatrix t;
    t.Scale(2, 3);
    t.RotateRad(kHalfPi);
    t.Translate(10, 20);
    // (1, 1) -> scale (2, 3) -> rotate (3, -2) -> translate (13, 18)
    ExpectMaps(t, 1, 1, 13, 18);

    TransformMatrix u;
    u.Translate(10, 20);
    u.Scale(2, 3);
    // (1, 1) -> (11, 21) -> (22, 63)
    ExpectMaps(u, 1, 1, 22, 63);
}

// ---- Transform2D ----

TEST(Transform2D, FreshTransformIsIdentityInSimpleMode)
{
    Transform2D t;
    EXPECT_FALSE(t.mComplex);
    ExpectMaps(t.GetMatrix(), 3, 4, 3, 4);
    // Asking for the matrix built it from the separate numbers and cleared the flag; it is not
    // cleared by the calls that change the transform.
    EXPECT_FALSE(t.mNeedsUpdate);
}

TEST(Transform2D, TranslateBeforeRotationIsAppliedFirst)
{
    Transform2D t;
    t.Translate(5, 0);
    t.RotateRad(kHalfPi);
    EXPECT_FALSE(t.mComplex);
    // A translation made before any rotation goes into the first pair of offsets and is turned
    // with the point: (0, 0) -> (5, 0) -> (0, -5).
    EXPECT_EQ(t.mTransX1, 5.0f);
    ExpectMaps(t.GetMatrix(), 0, 0, 0, -5);
}

TEST(Transform2D, TranslateAfterRotationGoesAfter)
{
    Transform2D t;
    t.RotateRad(kHalfPi);
    t.Translate(5, 0);
    EXPECT_FALSE(t.mComplex);
    // Once there is a rotation, translations go into the second pair, which is added after the
    // turn: (1, 0) -> (0, -1) -> (5, -1).
    EXPECT_EQ(t.mTransX2, 5.0f);
    ExpectMaps(t.GetMatrix(), 0, 0, 5, 0);
    ExpectMaps(t.GetMatrix(), 1, 0, 5, -1);
}

TEST(Transform2D, RotatedWithBothTranslationsIsAfterTimesRotationTimesBefore)
{
    Transform2D t;
    t.Translate(1, 2);
    t.RotateRad(0.3f);
    t.RotateRad(0.4f); // angles add up while simple
    t.Translate(10, 20);
    EXPECT_FALSE(t.mComplex);

    // The reference is built step by step with one turn of 0.3 + 0.4 = 0.7, so it checks the
    // summed angle and both offsets together.
    TransformMatrix expected;
    expected.Translate(1, 2);
    expected.RotateRad(0.7f);
    expected.Translate(10, 20);
    ExpectMatrixNear(t.GetMatrix(), expected);
}

TEST(Transform2D, ScaleRotateTranslateInTheUsualOrder)
{
    // The order effects and particles use: scale, then rotation, then placement.
    Transform2D t;
    t.Scale(2, 2);
    t.RotateRad(kHalfPi);
    t.Translate(100, 50);
    // Rotating after a scale is enough to leave simple mode, and the mode must not change the
    // resulting mapping.
    EXPECT_TRUE(t.mComplex);
    // (1, 0) -> (2, 0) -> (0, -2) -> (100, 48)
    ExpectMaps(t.GetMatrix(), 1, 0, 100, 48);
    ExpectMaps(t.GetMatrix(), 0, 0, 100, 50);
}

TEST(Transform2D, ScaleThenTranslateStaysSimple)
{
    Transform2D t;
    t.Scale(2, 3);
    t.Translate(10, 20);
    EXPECT_FALSE(t.mComplex);
    EXPECT_TRUE(t.mHaveScale);
    EXPECT_EQ(t.mScaleX, 2.0f);
    EXPECT_EQ(t.mScaleY, 3.0f);
    // (1, 1) -> scale (2, 3) -> translate (12, 23).
    ExpectMaps(t.GetMatrix(), 1, 1, 12, 23);
}

TEST(Transform2D, ScaleAfterTranslationBeforeSwitchesToComplex)
{
    Transform2D t;
    t.Translate(3, 4);
    t.Scale(2, 2);
    // A scale that follows a translation must also scale the offset, which simple mode does not
    // do, so the transform turns complex: (1, 1) -> (4, 5) -> (8, 10).
    EXPECT_TRUE(t.mComplex);

    TransformMatrix s;
    s.Scale(2, 2);
    TransformMatrix tr;
    tr.Translate(3, 4);
    ExpectMatrixNear(t.GetMatrix(), s * tr);
    ExpectMaps(t.GetMatrix(), 1, 1, 8, 10);
}

TEST(Transform2D, ScaleAfterRotationSwitchesToComplex)
{
    Transform2D t;
    t.RotateRad(kHalfPi);
    t.Scale(2, 1);
    EXPECT_TRUE(t.mComplex);
    // (1, 0) -> rotate (0, -1) -> scale (0, -1); (0, 1) -> (1, 0) -> (2, 0)
    ExpectMaps(t.GetMatrix(), 1, 0, 0, -1);
    ExpectMaps(t.GetMatrix(), 0, 1, 2, 0);
}

TEST(Transform2D, MirrorInXStaysSimpleAndASecondMirrorUndoesIt)
{
    Transform2D t;
    t.Scale(-1, 1);
    // A negative x scale stays simple only if the accumulated x scale comes out as exactly -1, the
    // plain mirror.
    EXPECT_FALSE(t.mComplex);
    EXPECT_EQ(t.mScaleX, -1.0f);
    ExpectMaps(t.GetMatrix(), 3, 4, -3, 4);

    t.Scale(-1, 1); // -1 x -1 is not -1
    EXPECT_TRUE(t.mComplex);
    Matrix3 id;
    id.LoadIdentity();
    ExpectMatrixNear(t.GetMatrix(), id);
}

TEST(Transform2D, MirrorReachingExactlyMinusOneStaysSimple)
{
    Transform2D t;
    t.Scale(0.5f, 1);
    t.Scale(-2, 1);
    // The product counts, not the argument: 0.5 * -2 = -1.
    EXPECT_FALSE(t.mComplex);
    EXPECT_EQ(t.mScaleX, -1.0f);

    Transform2D u;
    u.Scale(-2, 1); // -2 x 1 is not -1
    EXPECT_TRUE(u.mComplex);
    ExpectMaps(u.GetMatrix(), 1, 1, -2, 1);
}

// For y there is no exception for a plain mirror as there is for x: even -1 turns the transform
// complex.
TEST(Transform2D, AnyNegativeYScaleSwitchesToComplex)
{
    Transform2D t;
    t.Scale(1, -1);
    EXPECT_TRUE(t.mComplex);
    ExpectMaps(t.GetMatrix(), 3, 4, 3, -4);
}

TEST(Transform2D, ComplexModeMultipliesEachOperationOntoTheMatrix)
{
    Transform2D t;
    t.Scale(1, -1); // complex from here on
    t.Translate(5, 0);
    t.RotateRad(kHalfPi);
    t.Scale(2, 2);
    // Checked before GetMatrix is called: in complex mode the matrix is already up to date after
    // each step.
    EXPECT_FALSE(t.mNeedsUpdate);

    TransformMatrix expected;
    expected.Scale(1, -1);
    expected.Translate(5, 0);
    expected.RotateRad(kHalfPi);
    expected.Scale(2, 2);
    ExpectMatrixNear(t.GetMatrix(), expected);
}

TEST(Transform2D, ResetReturnsToSimpleIdentity)
{
    Transform2D t;
    t.Scale(1, -1);
    t.Translate(7, 8);
    t.Reset();
    EXPECT_FALSE(t.mComplex);
    EXPECT_FALSE(t.mHaveRot);
    EXPECT_FALSE(t.mHaveScale);
    EXPECT_EQ(t.mScaleX, 1.0f);
    EXPECT_EQ(t.mRot, 0.0f);
    ExpectMaps(t.GetMatrix(), 3, 4, 3, 4);
    // Staying simple here shows that the accumulated x scale really is 1 again, since 1 * -1 = -1.
    t.Scale(-1, 1);
    EXPECT_FALSE(t.mComplex);
}

// ---- 4 x 4 projection ----

namespace {

Math::Matrix4 Identity4()
{
    // The empty braces set all sixteen elements to zero, so only the diagonal has to be filled in.
    Math::Matrix4 m{};
    for (int i = 0; i < 4; ++i)
        m.m[i][i] = 1.0f;
    return m;
}

} // namespace

TEST(ProjectPoint, RowVectorTimesMatrixDividedByW)
{
    Math::Matrix4 m = Identity4();
    m.m[3][0] = 10; // translation sits in the last row
    m.m[3][1] = 20;
    m.m[3][2] = 30;
    m.m[0][3] = 0.5f; // w = 0.5 x + 1
    // For (2, 4, 6), w = 0.5*2 + 1 = 2, and the sums before the division are 2 + 10, 4 + 20 and 6
    // + 30.
    Math::Vector3 r = Math::ProjectPoint({2, 4, 6}, m);
    EXPECT_FLOAT_EQ(r.x, 12.0f / 2.0f);
    EXPECT_FLOAT_EQ(r.y, 24.0f / 2.0f);
    EXPECT_FLOAT_EQ(r.z, 36.0f / 2.0f);

    Math::Vector3 c = Math::ProjectPointChecked({2, 4, 6}, m);
    EXPECT_FLOAT_EQ(c.x, r.x);
    EXPECT_FLOAT_EQ(c.y, r.y);
    EXPECT_FLOAT_EQ(c.z, r.z);
}

TEST(ProjectPoint, ZeroWGivesFltMax)
{
    Math::Matrix4 m = Identity4();
    // With this element zero the whole last column is zero, so w is 0 for every point.
    m.m[3][3] = 0;
    Math::Vector3 r = Math::ProjectPoint({1, 2, 3}, m);
    // The plain form marks a point it cannot divide with FLT_MAX in each coordinate; the checked
    // form throws instead.
    EXPECT_EQ(r.x, FLT_MAX);
    EXPECT_EQ(r.y, FLT_MAX);
    EXPECT_EQ(r.z, FLT_MAX);
    EXPECT_THROW(Math::ProjectPointChecked({1, 2, 3}, m), Math::InvalidSecondArgument_e);
}

TEST(ProjectPoint, TinyOrNanWIsRejectedOnlyByTheCheckedForm)
{
    struct Case {
        float w;
        bool throws;
    };
    // The limit lies between 3.4e-4 and 3.5e-4 and applies to the size of w, whatever its sign.
    // NaN needs its own case, because every ordering comparison with it is false and a simple
    // "smaller than" test would let it through.
    const Case cases[] = {
        {1e-4f, true}, {-1e-4f, true}, {3.4e-4f, true}, {3.5e-4f, false}, {-3.5e-4f, false}, {1.0f, false},
        {NAN, true},
    };
    for (const Case& c : cases) {
        Math::Matrix4 m = Identity4();
        // The point is the origin, so w is exactly this element.
        m.m[3][3] = c.w;
        if (c.throws)
            EXPECT_THROW(Math::ProjectPointChecked({0, 0, 0}, m), Math::InvalidSecondArgument_e) << c.w;
        else
            EXPECT_NO_THROW(Math::ProjectPointChecked({0, 0, 0}, m)) << c.w;
    }
    Math::Matrix4 m = Identity4();
    m.m[3][3] = 1e-4f;
    // The plain form refuses only a zero w, so a tiny one gives a large result, here about 10000.
    EXPECT_FLOAT_EQ(Math::ProjectPoint({1, 0, 0}, m).x, 1.0f / 1e-4f);
}
