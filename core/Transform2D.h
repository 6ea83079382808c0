// A 2D transform (translate, rotate, scale) that keeps a cheap description
// and builds the full matrix only when a combination needs it.
//
// Simple mode: the matrix is described by the fields (translation before,
// one rotation angle or a scale, translation after) and rebuilt on demand.
// Complex mode: the matrix alone is authoritative and each operation
// multiplies onto it. The drawing code reads the fields directly to draw a
// simple transform with a plain, rotated or mirrored blit.
#pragma once

#include "core/Matrix.h"

namespace Korvo {

class Transform2D {
public:
    Transform2D();

    // Back to the identity, in simple mode.
    void Reset();

    void Translate(float tx, float ty);
    void RotateRad(float angle);
    void Scale(float sx, float sy);

    // Builds the matrix when it is out of date and gives it.
    const Matrix3& GetMatrix();

    TransformMatrix mMatrix;
    bool mNeedsUpdate;  // the matrix is out of date
    bool mComplex;      // the matrix alone is authoritative
    bool mHaveRot;
    bool mHaveScale;
    float mTransX1, mTransY1; // translation before the rotation or scale
    float mTransX2, mTransY2; // translation after the rotation or scale
    float mScaleX, mScaleY;
    float mRot;               // radians

private:
    void UpdateMatrix();
};

} // namespace Korvo
