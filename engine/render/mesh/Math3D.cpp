/*
 * Provides vector, matrix, quaternion, colour and ray helpers for rendering. Matrices act on row
 * vectors: translation sits in row 3, and in a product the left matrix applies first. Quaternion
 * conversions follow the same layout, so matrix and quaternion forms of a rotation agree. Angles
 * are in radians except for the field of view, which is in degrees.
 */
#include "engine/render/mesh/Math3D.h"

#include <cmath>

namespace TolvEngine {

namespace {

constexpr float kMinLength = 0.00001f;
constexpr float kPi = 3.14159265358979323846f;

Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

} // namespace

// The operands are swapped, so the result is the negative of Cross(a, b): for the x and y axes it
// gives (0, 0, -1). Code in this file that needs the usual sign calls Cross directly.
void Vec3Cross(const Vec3& a, const Vec3& b, Vec3& out) { out = Cross(b, a); }

// Returns the factor applied, not the length: (0, 3, 4) becomes (0, 0.6, 0.8) and 0.2 is returned.
// A vector no longer than kMinLength becomes zero and returns 0, which callers can test.
float Vec3Normalize(Vec3& v) {
    const float length = std::sqrt(Vec3Dot(v, v));
    if (length <= kMinLength) {
        v = Vec3{};
        return 0.0f;
    }
    const float inverse = 1.0f / length;
    v = v * inverse;
    return inverse;
}

Vec3& Vec3Normalize2(Vec3& v) {
    Vec3Normalize(v);
    return v;
}

void Matrix4Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b) {
    // Built in a local so that out may be the same object as a or b.
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float sum = 0;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    out = r;
}

float Matrix3Determinant(const float m[9]) {
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

// Divides the transposed cofactor matrix by the determinant, so m must be non-singular. The result
// is assigned last, which allows out to be m itself.
void Matrix4Inverse(Matrix4& out, const Matrix4& m) {
    // cofactor[i][j] = (-1)^(i+j) times the determinant of m without row i and column j.
    float cofactor[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float minor[9];
            int n = 0;
            for (int r = 0; r < 4; ++r) {
                if (r == i) continue;
                for (int c = 0; c < 4; ++c)
                    if (c != j) minor[n++] = m.m[r][c];
            }
            const float d = Matrix3Determinant(minor);
            cofactor[i][j] = ((i + j) & 1) ? -d : d;
        }
    float det = 0;
    for (int j = 0; j < 4; ++j) det += m.m[0][j] * cofactor[0][j];
    Matrix4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r.m[i][j] = cofactor[j][i] / det;
    out = r;
}

// The camera axes fill the columns, and row 3 moves the eye to the origin. With the eye at (0, 0,
// -5) looking at the origin, m[3][2] is 5, so the target lies at depth 5. Up must not be parallel
// to the view direction, or xAxis collapses to zero.
void Matrix4LookAt(const Vec3& eye, Matrix4& out, const Vec3& target, const Vec3& up) {
    Vec3 zAxis = target - eye;
    Vec3Normalize(zAxis);
    Vec3 xAxis = Cross(up, zAxis);
    Vec3Normalize(xAxis);
    const Vec3 yAxis = Cross(zAxis, xAxis);
    out = Matrix4{};
    const Vec3 axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; ++c) {
        out.m[0][c] = axes[c].x;
        out.m[1][c] = axes[c].y;
        out.m[2][c] = axes[c].z;
        out.m[3][c] = -Vec3Dot(axes[c], eye);
    }
}

void Matrix4PerspectiveOffCenter(Matrix4& out, float left, float right, float bottom, float top, float zNear,
                                 float zFar) {
    out = Matrix4{};
    out.m[0][0] = 2 * zNear / (right - left);
    out.m[1][1] = 2 * zNear / (top - bottom);
    out.m[2][0] = (right + left) / (right - left);
    out.m[2][1] = (top + bottom) / (top - bottom);
    // Together with m[3][2] this maps depth to -1 at zNear and 1 at zFar after division by w. For
    // planes 1 and 3 the terms are 2 and -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3.
    out.m[2][2] = (zFar + zNear) / (zFar - zNear);
    // Copies the view-space z into w, which is what makes the later division shrink distant
    // points.
    out.m[2][3] = 1;
    out.m[3][2] = -2 * zFar * zNear / (zFar - zNear);
    out.m[3][3] = 0;
}

void Matrix4Perspective(Matrix4& out, float fieldOfView, float aspect, float zNear, float zFar) {
    // Half the height of the near plane: 90 degrees with zNear 1 gives 1. The angle is the full
    // vertical one; aspect then widens x.
    const float a = std::tan(fieldOfView * kPi / 180.0f / 2.0f) * zNear;
    Matrix4PerspectiveOffCenter(out, -a * aspect, a * aspect, -a, a, zNear, zFar);
}

Matrix4 Matrix4Ortho(float width, float height, float zNear, float zFar) {
    Matrix4 out;
    out.m[0][0] = 2 / width;
    out.m[1][1] = 2 / height;
    // Depth runs from 0 to 1 here, unlike the perspective matrix: with planes 1 and 5, z = 1 gives
    // 0 and z = 5 gives 1.
    out.m[2][2] = 1 / (zFar - zNear);
    out.m[3][2] = -zNear / (zFar - zNear);
    out.m[3][3] = 1;
    return out;
}

void Matrix4Set(Matrix4& out, const float values[16]) {
    // The input is read column by column, so values[3] lands in m[3][0] and a translation is
    // expected at 3, 7 and 11.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) out.m[r][c] = values[c * 4 + r];
}

Matrix4 Matrix4Translation(float x, float y, float z) {
    Matrix4 out;
    out.m[3][0] = x;
    out.m[3][1] = y;
    out.m[3][2] = z;
    return out;
}

// Expects a pure rotation in row order. Each branch divides by four times a component chosen to be
// well away from zero. A half turn about x has the diagonal 1, -1, -1 and trace -1, so the second
// branch takes s = 4 and gives x = 1, w = 0.
void QuaternionFromMatrix(const float m[9], Quaternion& out) {
    const float trace = m[0] + m[4] + m[8];
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f; // 4w
        out.w = s / 4;
        out.x = (m[5] - m[7]) / s;
        out.y = (m[6] - m[2]) / s;
        out.z = (m[1] - m[3]) / s;
    } else if (m[0] >= m[4] && m[0] >= m[8]) {
        const float s = std::sqrt(1.0f + m[0] - m[4] - m[8]) * 2.0f; // 4x
        out.x = s / 4;
        out.w = (m[5] - m[7]) / s;
        out.y = (m[1] + m[3]) / s;
        out.z = (m[2] + m[6]) / s;
    } else if (m[4] >= m[8]) {
        const float s = std::sqrt(1.0f + m[4] - m[0] - m[8]) * 2.0f; // 4y
        out.y = s / 4;
        out.w = (m[6] - m[2]) / s;
        out.x = (m[1] + m[3]) / s;
        out.z = (m[5] + m[7]) / s;
    } else {
        const float s = std::sqrt(1.0f + m[8] - m[0] - m[4]) * 2.0f; // 4z
        out.z = s / 4;
        out.w = (m[1] - m[3]) / s;
        out.x = (m[2] + m[6]) / s;
        out.y = (m[5] + m[7]) / s;
    }
}

// Used with QuaternionRotateVector, the product turns by b first and then by a, the reverse of
// Matrix4Multiply. The local result lets QuaternionMultiplyTo pass q as both input and output.
void QuaternionMultiply(const Quaternion& a, const Quaternion& b, Quaternion& out) {
    const Quaternion r{a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
    out = r;
}

void QuaternionMultiplyTo(Quaternion& q, const Quaternion& b) { QuaternionMultiply(q, b, q); }

// The axis must have unit length for the result to be a unit quaternion.
Quaternion QuaternionFromAxisAngle(const Vec3& axis, float angle) {
    const float s = std::sin(angle / 2);
    return {axis.x * s, axis.y * s, axis.z * s, std::cos(angle / 2)};
}

void QuaternionNormalize(Quaternion& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero quaternion has no direction to keep and is left as it is.
    if (length <= 0) return;
    q = {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Holds for unit quaternions only; another length would distort the vector as well as turn it.
void QuaternionRotateVector(const Quaternion& q, const Vec3& v, Vec3& out) {
    // v + 2w (u x v) + 2 u x (u x v), u the vector part.
    const Vec3 u{q.x, q.y, q.z};
    const Vec3 t = Cross(u, v) * 2.0f;
    out = v + t * q.w + Cross(u, t);
}

// The axis must be of unit length. A quarter turn about z gives c = 0 and s = 1, so row 0 is (0,
// 1, 0): x goes to y.
void Matrix3FromAxisAngle(const Vec3& a, float out[9], float angle) {
    const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Row i is where the i-th axis goes.
    out[0] = t * a.x * a.x + c;
    out[1] = t * a.x * a.y + s * a.z;
    out[2] = t * a.x * a.z - s * a.y;
    out[3] = t * a.x * a.y - s * a.z;
    out[4] = t * a.y * a.y + c;
    out[5] = t * a.y * a.z + s * a.x;
    out[6] = t * a.x * a.z + s * a.y;
    out[7] = t * a.y * a.z - s * a.x;
    out[8] = t * a.z * a.z + c;
}

// Writes only the upper 3x3 part. Row 3 and column 3 keep what out held, so the caller must have
// set them beforehand.
void Matrix4FromQuaternion(const Quaternion& q, Matrix4& out) {
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    out.m[0][0] = 1 - 2 * (yy + zz);
    out.m[0][1] = 2 * (xy + wz);
    out.m[0][2] = 2 * (xz - wy);
    out.m[1][0] = 2 * (xy - wz);
    out.m[1][1] = 1 - 2 * (xx + zz);
    out.m[1][2] = 2 * (yz + wx);
    out.m[2][0] = 2 * (xz + wy);
    out.m[2][1] = 2 * (yz - wx);
    out.m[2][2] = 1 - 2 * (xx + yy);
}

// Outside -1 to 1 the result is NaN, which a rounded dot product can reach.
float AcosFloat(float x) { return std::acos(x); }

// Alpha is the top byte: 0x80FF0000 gives a = 128 / 255, about 0.502, and r = 1.
platform::ColorValue ColorToFloat4(uint32_t argb) {
    platform::ColorValue c;
    c.a = float((argb >> 24) & 0xFF) / 255.0f;
    c.r = float((argb >> 16) & 0xFF) / 255.0f;
    c.g = float((argb >> 8) & 0xFF) / 255.0f;
    c.b = float(argb & 0xFF) / 255.0f;
    return c;
}

// Solves for the barycentric weights u and v of the hit and leaves as soon as one is out of range.
// Edges and corners count as hits.
bool RayHitsTriangle(const Vec3& origin, const Vec3& direction, const Vec3& v0, const Vec3& v1, const Vec3& v2) {
    constexpr float kParallel = 1e-8f;
    const Vec3 e1 = v1 - v0, e2 = v2 - v0;
    const Vec3 p = Cross(direction, e2);
    const float det = Vec3Dot(e1, p);
    // Near zero means that the ray runs along the plane or the triangle has no area. Taking the
    // absolute value accepts both faces.
    if (std::fabs(det) < kParallel) return false;
    const float inverse = 1.0f / det;
    const Vec3 t = origin - v0;
    const float u = Vec3Dot(t, p) * inverse;
    if (u < 0 || u > 1) return false;
    const Vec3 q = Cross(t, e1);
    const float v = Vec3Dot(direction, q) * inverse;
    if (v < 0 || u + v > 1) return false;
    // The ray parameter of the hit; a negative one lies behind the origin, and an origin on the
    // triangle counts as a hit.
    return Vec3Dot(e2, q) * inverse >= 0;
}

} // namespace TolvEngine
