// The 3D helpers: row-vector conventions, the left-handed camera matrices and
// the quaternion round trips the skinning and the world matrix rely on.
#include "engine/render/mesh/Math3D.h"

#include <gtest/gtest.h>

#include <cmath>

namespace TolvEngine {
namespace {

// An absolute tolerance, so it suits the small values used here. From 128 up, neighbouring floats
// lie about 1.5e-5 apart, which is already more than this.
constexpr float kEps = 1e-5f;
constexpr float kPi = 3.14159265358979f;

// Multiplies (x, y, z, 1) as a row vector, so translation sits in row 3 and w comes from column 3.
// Dividing by w changes nothing for a rotation or a move, where w is 1, and lets the same helper
// take a projection. A point whose w is 0 must not be passed.
Vec3 Transform(const Vec3& v, const Matrix4& m) {
    const float w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
    return {(v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0]) / w,
            (v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1]) / w,
            (v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2]) / w};
}

// Uses EXPECT rather than ASSERT, so one run reports each component that is off. A failure names
// the line in here, not the caller's.
void ExpectVec(const Vec3& actual, const Vec3& expected, float eps = kEps) {
    EXPECT_NEAR(actual.x, expected.x, eps);
    EXPECT_NEAR(actual.y, expected.y, eps);
    EXPECT_NEAR(actual.z, expected.z, eps);
}

TEST(Math3D, CrossTakesTheSecondArgumentFirst) {
    Vec3 out;
    // The textbook x cross y is +z. Getting -z shows that the result is second cross first, so
    // swapping the arguments at a call turns the normal round.
    Vec3Cross({1, 0, 0}, {0, 1, 0}, out);
    ExpectVec(out, {0, 0, -1});
}

TEST(Math3D, NormalizeScalesOrZeroes) {
    Vec3 v{3, 4, 0};
    // The return value is the factor applied, 1 / length, not the length: 1 / 5 = 0.2 for (3, 4,
    // 0).
    EXPECT_FLOAT_EQ(Vec3Normalize(v), 0.2f);
    ExpectVec(v, {0.6f, 0.8f, 0});
    // A length of 5e-6 counts as zero: the vector is cleared and the factor is 0, so no huge scale
    // or division by zero comes out.
    Vec3 tiny{0.000005f, 0, 0};
    EXPECT_EQ(Vec3Normalize(tiny), 0.0f);
    ExpectVec(tiny, {0, 0, 0});
    Vec3 w{0, 0, 2};
    ExpectVec(Vec3Normalize2(w), {0, 0, 1});
}

TEST(Math3D, MultiplyAppliesTheLeftMatrixFirst) {
    Matrix4 rotate;
    Matrix4FromQuaternion(QuaternionFromAxisAngle({0, 0, 1}, kPi / 2), rotate);
    const Matrix4 move = Matrix4Translation(10, 0, 0);
    Matrix4 both;
    // The output comes first. The quarter turn takes (1, 0, 0) to (0, 1, 0) and the move then
    // gives (10, 1, 0). In the other order the point moves to (11, 0, 0) first and the turn
    // carries it to (0, 11, 0).
    Matrix4Multiply(both, rotate, move);
    ExpectVec(Transform({1, 0, 0}, both), {10, 1, 0});
    Matrix4Multiply(both, move, rotate);
    ExpectVec(Transform({1, 0, 0}, both), {0, 11, 0});
}

TEST(Math3D, DeterminantAndInverse) {
    // With zeros above the diagonal, the determinant is the product 2 * 3 * 4 = 24; the stray 1
    // must not contribute.
    const float m3[9] = {2, 0, 0, 0, 3, 0, 1, 0, 4};
    EXPECT_FLOAT_EQ(Matrix3Determinant(m3), 24.0f);

    Matrix4 m;
    Matrix4FromQuaternion(QuaternionFromAxisAngle({0, 0.6f, 0.8f}, 0.7f), m);
    // Spoils the pure rotation, so that a transpose would not pass for the inverse. The axis has
    // no x part, which makes this entry cos 0.7, and doubling it gives a determinant of 1 + cos²
    // 0.7, about 1.585, so the matrix stays invertible.
    m.m[0][0] *= 2;
    m.m[3][0] = 5;
    m.m[3][1] = -3;
    m.m[3][2] = 7;
    Matrix4 inverse, product;
    Matrix4Inverse(inverse, m);
    Matrix4Multiply(product, m, inverse);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(product.m[i][j], i == j ? 1.0f : 0.0f, 1e-5f) << i << j;
}

TEST(Math3D, LookAtIsLeftHanded) {
    Matrix4 view;
    // The arguments are eye, output, target, up. From z = -10 the origin lies 10 ahead, which
    // becomes view z = +10, while world +x stays on the right.
    Matrix4LookAt({0, 0, -10}, view, {0, 0, 0}, {0, 1, 0});
    ExpectVec(Transform({0, 0, 0}, view), {0, 0, 10});
    ExpectVec(Transform({1, 2, 0}, view), {1, 2, 10});
    // From the side: looking along +x, world -z is to the right.
    Matrix4LookAt({-5, 0, 0}, view, {0, 0, 0}, {0, 1, 0});
    ExpectVec(Transform({0, 0, -1}, view), {1, 0, 5});
}

TEST(Math3D, PerspectiveEntries) {
    Matrix4 p;
    // The angle is in degrees and vertical: cot(45°) = 1 for y, divided by the aspect of 2 for x.
    Matrix4Perspective(p, 90, 2, 1, 1500);
    EXPECT_NEAR(p.m[0][0], 0.5f, kEps);
    EXPECT_NEAR(p.m[1][1], 1.0f, kEps);
    EXPECT_NEAR(p.m[2][0], 0.0f, kEps);
    // Depth after the division by w runs from -1 to 1, not from 0 to 1. At z = 1 it is (1501 -
    // 3000) / 1499 = -1, and at z = 1500 it comes to 1.
    EXPECT_NEAR(p.m[2][2], 1501.0f / 1499.0f, kEps);
    EXPECT_EQ(p.m[2][3], 1.0f);
    EXPECT_NEAR(p.m[3][2], -3000.0f / 1499.0f, kEps);
    EXPECT_EQ(p.m[3][3], 0.0f);

    // The window is 2 wide and 1 high at distance 1, hence 2 / 2 = 1 and 2 / 1 = 2. It is not
    // centred on the axis, so row 2 gets x and y terms, where the symmetric matrix above has 0 for
    // x.
    Matrix4PerspectiveOffCenter(p, 0, 2, 0, 1, 1, 3);
    EXPECT_FLOAT_EQ(p.m[0][0], 1.0f);
    EXPECT_FLOAT_EQ(p.m[1][1], 2.0f);
    EXPECT_FLOAT_EQ(p.m[2][0], 1.0f);
    EXPECT_FLOAT_EQ(p.m[2][1], 1.0f);
}

TEST(Math3D, OrthoMapsLogicalPixelsWithYDown) {
    // The negative height is what turns y down: 2 / -768.
    const Matrix4 o = Matrix4Ortho(1024, -768, 0, 1);
    EXPECT_FLOAT_EQ(o.m[0][0], 2.0f / 1024);
    EXPECT_FLOAT_EQ(o.m[1][1], -2.0f / 768);
    EXPECT_FLOAT_EQ(o.m[2][2], 1.0f);
    EXPECT_FLOAT_EQ(o.m[3][2], 0.0f);
    Matrix4 both;
    // The projection is centred on the origin, so half the screen is taken off first. Pixel (0, 0)
    // becomes (-512, -384) and lands at (-1, 1), the top left.
    Matrix4Multiply(both, Matrix4Translation(-512, -384, 0), o);
    ExpectVec(Transform({0, 0, 0}, both), {-1, 1, 0});
    ExpectVec(Transform({1024, 768, 0}, both), {1, -1, 0});
    // Here depth runs from 0 to 1, unlike the perspective matrix: with near 1 and far 3, z * 0.5 -
    // 0.5 gives 0 at 1 and 1 at 3.
    const Matrix4 shifted = Matrix4Ortho(2, 2, 1, 3);
    EXPECT_FLOAT_EQ(shifted.m[2][2], 0.5f);
    EXPECT_FLOAT_EQ(shifted.m[3][2], -0.5f);
}

TEST(Math3D, SetTakesColumns) {
    float values[16];
    for (int i = 0; i < 16; ++i) values[i] = float(i);
    Matrix4 m;
    Matrix4Set(m, values);
    // Element [row][column] is read from values[column * 4 + row], so [0][1] is 4 and [3][2] is 2
    // * 4 + 3 = 11.
    EXPECT_EQ(m.m[0][1], 4.0f);
    EXPECT_EQ(m.m[1][0], 1.0f);
    EXPECT_EQ(m.m[3][2], 11.0f);
}

// Rotations whose trace is positive and ones that take each of the other branches.
TEST(Math3D, QuaternionMatrixRoundTrips) {
    // The trace is 1 + 2 cos(angle): about 2.76 for 0.5, -1 for the half turns, -0.94 for 2.9 and
    // -0.60 for -2.5. With a negative trace the largest diagonal entry belongs to the axis's
    // largest component, so the half turns about x, y and z cover the three choices.
    const struct {
        Vec3 axis;
        float angle;
    } cases[] = {{{0, 0, 1}, 0.5f},  {{1, 0, 0}, kPi},         {{0, 1, 0}, kPi},
                 {{0, 0, 1}, kPi},   {{0.6f, 0, 0.8f}, 2.9f},  {{0, 0.8f, -0.6f}, -2.5f}};
    for (const auto& c : cases) {
        const Quaternion q = QuaternionFromAxisAngle(c.axis, c.angle);
        float r[9];
        // A second route to the same rotation, without a quaternion, so the two conversions check
        // one another. The nine floats are stored row by row.
        Matrix3FromAxisAngle(c.axis, r, c.angle);
        Matrix4 m;
        Matrix4FromQuaternion(q, m);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], r[i * 3 + j], kEps) << c.angle;
        Quaternion back;
        QuaternionFromMatrix(r, back);
        // q and -q are the same rotation, and the way back through the matrix may return either,
        // above all at a half turn where w is near 0. The sign of the dot product brings both to
        // the same side before comparing.
        const float sign = (back.w * q.w + back.x * q.x + back.y * q.y + back.z * q.z) < 0 ? -1.0f : 1.0f;
        EXPECT_NEAR(back.x * sign, q.x, kEps) << c.angle;
        EXPECT_NEAR(back.y * sign, q.y, kEps) << c.angle;
        EXPECT_NEAR(back.z * sign, q.z, kEps) << c.angle;
        EXPECT_NEAR(back.w * sign, q.w, kEps) << c.angle;
        // The vector rotation agrees with the matrix.
        Vec3 rotated;
        QuaternionRotateVector(q, {1, 2, 3}, rotated);
        ExpectVec(rotated, Transform({1, 2, 3}, m));
    }
}

TEST(Math3D, QuaternionProductsCompose) {
    const Quaternion a = QuaternionFromAxisAngle({0, 0, 1}, kPi / 2);
    const Quaternion b = QuaternionFromAxisAngle({1, 0, 0}, kPi / 2);
    Quaternion ab;
    // The right factor acts first, the reverse of Matrix4Multiply. Turning (0, 1, 0) about x gives
    // (0, 0, 1), which the turn about z leaves alone; the other order would end at (-1, 0, 0).
    QuaternionMultiply(a, b, ab);
    Vec3 step, once;
    QuaternionRotateVector(b, {0, 1, 0}, step);
    // Input and output are the same vector here, so the rotation has to read its input before it
    // writes.
    QuaternionRotateVector(a, step, step);
    QuaternionRotateVector(ab, {0, 1, 0}, once);
    ExpectVec(once, step);
    ExpectVec(once, {0, 0, 1});
    Quaternion q = a;
    QuaternionMultiplyTo(q, b);
    EXPECT_NEAR(q.w, ab.w, kEps);
    EXPECT_NEAR(q.x, ab.x, kEps);

    Quaternion n{0, 0, 3, 4};
    QuaternionNormalize(n);
    EXPECT_FLOAT_EQ(n.z, 0.6f);
    EXPECT_FLOAT_EQ(n.w, 0.8f);
    // A zero quaternion stays zero: it turns neither into NaN nor into the identity.
    Quaternion zero{0, 0, 0, 0};
    QuaternionNormalize(zero);
    EXPECT_EQ(zero.w, 0.0f);
}

TEST(Math3D, ColourAndArcCosine) {
    // The bytes run alpha, red, green, blue from the top: 0x80 = 128, 0xFF = 255, 0x33 = 51, 0x00.
    const platform::ColorValue c = ColorToFloat4(0x80FF3300);
    EXPECT_FLOAT_EQ(c.a, 128.0f / 255);
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 51.0f / 255);
    EXPECT_FLOAT_EQ(c.b, 0.0f);
    EXPECT_NEAR(AcosFloat(0), kPi / 2, kEps);
}

TEST(Math3D, RayHitsTriangleFromEitherSideButNotBehind) {
    const Vec3 a{-1, -1, 5}, b{1, -1, 5}, c{0, 1, 5};
    EXPECT_TRUE(RayHitsTriangle({0, 0, 0}, {0, 0, 1}, a, b, c));
    EXPECT_TRUE(RayHitsTriangle({0, 0, 0}, {0, 0, 1}, a, c, b));
    EXPECT_TRUE(RayHitsTriangle({0, 0, 10}, {0, 0, -1}, a, b, c));
    EXPECT_FALSE(RayHitsTriangle({0, 0, 10}, {0, 0, 1}, a, b, c));
    // Within the triangle's bounding box but outside its slanted edge: at y = 0.9 the triangle
    // reaches only from x = -0.05 to 0.05.
    EXPECT_FALSE(RayHitsTriangle({0.9f, 0.9f, 0}, {0, 0, 1}, a, b, c));
    EXPECT_FALSE(RayHitsTriangle({0, 0, 0}, {1, 0, 0}, a, b, c)); // parallel
}

} // namespace
} // namespace TolvEngine
