/*
 * Records translate, rotate and scale calls as a few numbers for as long as it can. The first call
 * that does not fit folds those numbers into the matrix, and later calls multiply onto it until
 * Reset. GetMatrix rebuilds a stale matrix before giving it.
 */
#include "core/Transform2D.h"

namespace Korvo {

Transform2D::Transform2D()
{
    Reset();
}

void Transform2D::Reset()
{
    mMatrix.LoadIdentity();
    mNeedsUpdate = true;
    mComplex = false;
    mHaveRot = false;
    mHaveScale = false;
    mTransX1 = mTransY1 = 0.0f;
    mTransX2 = mTransY2 = 0.0f;
    mScaleX = mScaleY = 1.0f;
    mRot = 0.0f;
}

void Transform2D::Translate(float tx, float ty)
{
    if (mComplex) {
        mMatrix.Translate(tx, ty);
        return;
    }
    mNeedsUpdate = true;
    if (mHaveRot || mHaveScale) {
        mTransX2 += tx;
        mTransY2 += ty;
    } else {
        mTransX1 += tx;
        mTransY1 += ty;
    }
}

void Transform2D::RotateRad(float angle)
{
    if (mComplex) {
        mMatrix.RotateRad(angle);
    } else if (!mHaveScale) {
        mRot += angle;
        mHaveRot = true;
        mNeedsUpdate = true;
    } else {
        // UpdateMatrix brings the matrix up to date with the fields before the rotation joins it.
        // From here on no operation sets mNeedsUpdate until Reset, so the fields cannot overwrite
        // the matrix.
        mComplex = true;
        UpdateMatrix();
        mMatrix.RotateRad(angle);
    }
}

void Transform2D::Scale(float sx, float sy)
{
    // A mirror in x that lands exactly on -1 can still be drawn as a
    // mirrored blit; any other negative scale needs the matrix.
    const bool keepsSimple = !mComplex && !mHaveRot && mTransX1 == 0.0f && mTransY1 == 0.0f &&
                             (sx >= 0.0f || sx * mScaleX == -1.0f) && sy >= 0.0f;
    // On a fresh transform sx = -1 gives the product -1 and stays simple, while sx = -2 or sy = -1
    // goes complex.
    if (keepsSimple) {
        mScaleX *= sx;
        mScaleY *= sy;
        mHaveScale = true;
        mNeedsUpdate = true;
        return;
    }
    mComplex = true;
    UpdateMatrix();
    mMatrix.Scale(sx, sy);
}

const Matrix3& Transform2D::GetMatrix()
{
    UpdateMatrix();
    return mMatrix;
}

void Transform2D::UpdateMatrix()
{
    if (!mNeedsUpdate)
        return;
    mNeedsUpdate = false;

    mMatrix.LoadIdentity();
    mMatrix.m[0][2] = mTransX1;
    mMatrix.m[1][2] = mTransY1;
    if (mHaveScale) {
        mMatrix.m[0][0] = mScaleX;
        mMatrix.m[1][1] = mScaleY;
    } else if (mHaveRot) {
        mMatrix.RotateRad(mRot);
    }
    if (mTransX2 != 0.0f || mTransY2 != 0.0f)
        mMatrix.Translate(mTransX2, mTransY2);
}

} // namespace Korvo
