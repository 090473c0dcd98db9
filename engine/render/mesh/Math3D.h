#pragma once
// 3D vectors, 4x4 matrices and quaternions for the meshes and the render
// targets. Matrices are row-major and used as row vector times matrix, with
// the translation in the last row, as the device expects; quaternions are
// (x, y, z, w).
#include "platform/device/DeviceTypes.h"

#include <cstdint>

namespace TolvEngine {

using Matrix4 = platform::Matrix4;

struct Vec3 {
    float x = 0, y = 0, z = 0;
};

inline Vec3 operator+(const Vec3& a, const Vec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(const Vec3& a, const Vec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(const Vec3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float Vec3Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;
};

// out = b x a: the second argument comes first.
void Vec3Cross(const Vec3& a, const Vec3& b, Vec3& out);
// Scales v to length 1 (to zero when its length is at most 0.00001); the inverse length, 0 for zero.
float Vec3Normalize(Vec3& v);
Vec3& Vec3Normalize2(Vec3& v);

// out = a x b; out may be a or b.
void Matrix4Multiply(Matrix4& out, const Matrix4& a, const Matrix4& b);
// Rows of three: m[0..2], m[3..5], m[6..8].
float Matrix3Determinant(const float m[9]);
// Cofactors over the determinant; a singular matrix gives non-finite values.
void Matrix4Inverse(Matrix4& out, const Matrix4& m);
// Left-handed view matrix looking from eye at target.
void Matrix4LookAt(const Vec3& eye, Matrix4& out, const Vec3& target, const Vec3& up);
void Matrix4PerspectiveOffCenter(Matrix4& out, float left, float right, float bottom, float top, float zNear,
                                 float zFar);
// Field of view in degrees; aspect is width / height.
void Matrix4Perspective(Matrix4& out, float fieldOfView, float aspect, float zNear, float zFar);
// Left-handed orthographic projection; a negative height turns y downwards.
Matrix4 Matrix4Ortho(float width, float height, float zNear, float zFar);
// Fills the matrix from 16 values given column by column.
void Matrix4Set(Matrix4& out, const float values[16]);
Matrix4 Matrix4Translation(float x, float y, float z);

// From a 3x3 rotation (row vectors, rows of three).
void QuaternionFromMatrix(const float rotation[9], Quaternion& out);
// out = a b: rotating by out rotates by b, then by a. out may be a or b.
void QuaternionMultiply(const Quaternion& a, const Quaternion& b, Quaternion& out);
// q = q b.
void QuaternionMultiplyTo(Quaternion& q, const Quaternion& b);
Quaternion QuaternionFromAxisAngle(const Vec3& unitAxis, float angle);
void QuaternionNormalize(Quaternion& q);
void QuaternionRotateVector(const Quaternion& q, const Vec3& v, Vec3& out);
// Rotation by angle (radians) about a unit axis, for row vectors; rows of three.
void Matrix3FromAxisAngle(const Vec3& unitAxis, float out[9], float angle);
// The rotation part of out from a unit quaternion; the rest of out is left.
void Matrix4FromQuaternion(const Quaternion& q, Matrix4& out);

float AcosFloat(float x);
// Alpha, red, green and blue of an ARGB colour, each over 255.
platform::ColorValue ColorToFloat4(uint32_t argb);

// Whether the ray from origin along direction meets the triangle (either
// side) at or beyond the origin.
bool RayHitsTriangle(const Vec3& origin, const Vec3& direction, const Vec3& v0, const Vec3& v1, const Vec3& v2);

} // namespace TolvEngine
