/*
 * Does the arithmetic of the 2D row-vector transforms: composing, inverting, testing for the
 * identity, mapping points and building the basic matrices. Multiply and Invert work in a local
 * matrix and store it last, so a source and the destination may be the same object. The builders
 * start from a default Matrix3, which is the identity, and overwrite only the elements that
 * differ.
 */
#include "engine/render/Matrix3.h"

#include <cmath>

namespace TolvEngine {

namespace {
constexpr float kIdentityTolerance = 0.001f;
constexpr float kSingularDeterminant = 1e-6f;
} // namespace

void Matrix3::Multiply(const Matrix3& a, const Matrix3& b, Matrix3& destination) {
    const float* A = a.m;
    const float* B = b.m;
    Matrix3 r;
    // Only the first two columns are computed, since the third is constant for affine matrices.
    // With B a shift by (10, 0) and A a scale by 2, m[6] = 10 * 2 + 0 + 0 = 20: the later scale
    // also stretches the earlier shift.
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 2; ++col) {
            r.m[row * 3 + col] = B[row * 3 + 0] * A[0 + col] + B[row * 3 + 1] * A[3 + col] + B[row * 3 + 2] * A[6 + col];
        }
    }
    r.m[2] = 0.0f;
    r.m[5] = 0.0f;
    r.m[8] = 1.0f;
    destination = r;
}

bool Matrix3::Invert(const Matrix3& source, Matrix3& destination) {
    const float* s = source.m;
    // Cofactors of the full 3x3 matrix.
    const float c00 = s[4] * s[8] - s[5] * s[7];
    const float c01 = -(s[3] * s[8] - s[5] * s[6]);
    const float c02 = s[3] * s[7] - s[4] * s[6];
    const float det = s[0] * c00 + s[1] * c01 + s[2] * c02;
    // The limit is absolute, so very small scales are refused too: 0.0005 on both axes gives
    // 2.5e-7.
    if (std::fabs(det) < kSingularDeterminant) return false;
    const float c10 = -(s[1] * s[8] - s[2] * s[7]);
    const float c11 = s[0] * s[8] - s[2] * s[6];
    const float c12 = -(s[0] * s[7] - s[1] * s[6]);
    const float c20 = s[1] * s[5] - s[2] * s[4];
    const float c21 = -(s[0] * s[5] - s[2] * s[3]);
    const float c22 = s[0] * s[4] - s[1] * s[3];
    const float inv = 1.0f / det;
    Matrix3 r;
    // The inverse is the transposed cofactor matrix over the determinant.
    r.m[0] = c00 * inv; r.m[1] = c10 * inv; r.m[2] = c20 * inv;
    r.m[3] = c01 * inv; r.m[4] = c11 * inv; r.m[5] = c21 * inv;
    r.m[6] = c02 * inv; r.m[7] = c12 * inv; r.m[8] = c22 * inv;
    destination = r;
    return true;
}

bool Matrix3::IsLinearIdentity() const {
    // Translation is ignored here, so a pure shift passes this test and fails IsIdentity.
    return std::fabs(m[0] - 1.0f) < kIdentityTolerance && std::fabs(m[1]) < kIdentityTolerance &&
           std::fabs(m[3]) < kIdentityTolerance && std::fabs(m[4] - 1.0f) < kIdentityTolerance;
}

bool Matrix3::IsIdentity() const {
    return IsLinearIdentity() && std::fabs(m[6]) < kIdentityTolerance && std::fabs(m[7]) < kIdentityTolerance;
}

void TransformPoint2D(const Matrix3& matrix, float x, float y, float& outX, float& outY) {
    const float* m = matrix.m;
    const float nx = m[0] * x + m[3] * y + m[6];
    const float ny = m[1] * x + m[4] * y + m[7];
    outX = nx;
    outY = ny;
}

Matrix3 MakeRectTransform(uint32_t width, float x, float y, uint32_t height) {
    Matrix3 r;
    // For a 100 by 40 rectangle at (10, 20) the centre is (60, 40), and the corner (-0.5, -0.5)
    // lands on (10, 20).
    r.m[0] = float(width);
    r.m[4] = float(height);
    r.m[6] = x + float(width) / 2.0f;
    r.m[7] = y + float(height) / 2.0f;
    return r;
}

Matrix3 MakeTranslationMatrix2D(float tx, float ty) {
    Matrix3 r;
    r.m[6] = tx;
    r.m[7] = ty;
    return r;
}

Matrix3 MakeRotationMatrix2D(float radians) {
    const float c = std::cos(radians), s = std::sin(radians);
    Matrix3 r;
    r.m[0] = c;
    // At 90 degrees (1, 0) maps to (0, 1), which points down on screen.
    r.m[1] = s;
    r.m[3] = -s;
    r.m[4] = c;
    return r;
}

} // namespace TolvEngine
