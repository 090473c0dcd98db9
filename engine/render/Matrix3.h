#pragma once
// 2D affine transforms as nine floats, used as row vector times matrix:
// rows (a, b, 0), (c, d, 0), (tx, ty, 1), so x' = a x + c y + tx and
// y' = b x + d y + ty.
#include <cstdint>

namespace TolvEngine {

struct Matrix3 {
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    static Matrix3 Identity() { return Matrix3{}; }
    // destination = B x A: apply B, then A. The last column becomes (0, 0, 1);
    // the destination may be A or B.
    static void Multiply(const Matrix3& a, const Matrix3& b, Matrix3& destination);
    // False (destination untouched) when the absolute determinant is below 1e-6.
    static bool Invert(const Matrix3& source, Matrix3& destination);

    // The 2x2 part within 0.001 of the identity.
    bool IsLinearIdentity() const;
    // The 2x2 part within 0.001 of the identity and both translations under 0.001.
    bool IsIdentity() const;
};

void TransformPoint2D(const Matrix3& matrix, float x, float y, float& outX, float& outY);

// 1, 0, 0 / 0, 1, 0 / tx, ty, 1.
Matrix3 MakeTranslationMatrix2D(float tx, float ty);
// cos, sin, 0 / -sin, cos, 0 / 0, 0, 1: clockwise on screen, where y grows downward.
Matrix3 MakeRotationMatrix2D(float radians);

// Maps the unit quad centred on the origin onto the rectangle at (x, y).
Matrix3 MakeRectTransform(uint32_t width, float x, float y, uint32_t height);

} // namespace TolvEngine
