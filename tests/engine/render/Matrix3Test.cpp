/*
 * Checks the 2D transforms kept in a nine-float matrix: composing, inverting, the builders for
 * rectangles, moves and rotations, and the identity tests. Elements 0, 1, 3 and 4 hold the linear
 * part, 6 and 7 the move, and 2, 5 and 8 the last column, which Multiply sets to 0, 0, 1. Most
 * results are checked by sending a point through TransformPoint2D.
 */
#include "engine/render/Matrix3.h"

#include <gtest/gtest.h>

namespace TolvEngine {
namespace {

// Fills six elements and leaves the last column as the default constructor made it.
Matrix3 Make(float a, float b, float c, float d, float tx, float ty) {
    Matrix3 m;
    m.m[0] = a; m.m[1] = b; m.m[3] = c; m.m[4] = d; m.m[6] = tx; m.m[7] = ty;
    return m;
}

TEST(Matrix3Test, MultiplyAppliesBThenA) {
    const Matrix3 scale = Make(2, 0, 0, 3, 0, 0);
    const Matrix3 move = Make(1, 0, 0, 1, 10, 20);
    Matrix3 r;
    Matrix3::Multiply(move, scale, r); // scale first, then move
    float x, y;
    TransformPoint2D(r, 1, 1, x, y);
    // Scaled first: 1 * 2 + 10 = 12 and 1 * 3 + 20 = 23. In the other order below, the move is
    // scaled too: (1 + 10) * 2 = 22 and (1 + 20) * 3 = 63.
    EXPECT_FLOAT_EQ(x, 12);
    EXPECT_FLOAT_EQ(y, 23);
    Matrix3::Multiply(scale, move, r); // move first, then scale
    TransformPoint2D(r, 1, 1, x, y);
    EXPECT_FLOAT_EQ(x, 22);
    EXPECT_FLOAT_EQ(y, 63);
}

TEST(Matrix3Test, MultiplyIntoAnOperandForcesTheLastColumn) {
    Matrix3 a = Make(0, 1, -1, 0, 5, 6); // a quarter turn and a move
    a.m[2] = 7; // a stray value in the last column
    const Matrix3 b = Make(2, 0, 0, 2, 1, 1);
    Matrix3 expected;
    Matrix3::Multiply(a, b, expected);
    // The result overwrites an operand, so Multiply must not store an element while it still needs
    // the old ones.
    Matrix3::Multiply(a, b, a);
    for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(a.m[i], expected.m[i]) << i;
    EXPECT_EQ(a.m[2], 0.0f);
    EXPECT_EQ(a.m[5], 0.0f);
    EXPECT_EQ(a.m[8], 1.0f);
}

TEST(Matrix3Test, InvertRoundTripsAndRefusesSingular) {
    const Matrix3 m = Make(2, 1, -1, 3, 4, -5);
    Matrix3 inv;
    ASSERT_TRUE(Matrix3::Invert(m, inv));
    float x, y;
    TransformPoint2D(m, 7, -2, x, y);
    // The point is overwritten by its own image, so both coordinates must be read before either is
    // written.
    TransformPoint2D(inv, x, y, x, y);
    EXPECT_NEAR(x, 7, 1e-4);
    EXPECT_NEAR(y, -2, 1e-4);

    // On failure the output must keep its old content, which the nines make visible.
    Matrix3 untouched = Make(9, 9, 9, 9, 9, 9);
    const Matrix3 before = untouched;
    EXPECT_FALSE(Matrix3::Invert(Make(1e-7f, 0, 0, 1, 0, 0), untouched)); // determinant 1e-7
    for (int i = 0; i < 9; ++i) EXPECT_EQ(untouched.m[i], before.m[i]);
}

TEST(Matrix3Test, RectTransformMapsTheUnitQuadOntoTheRectangle) {
    // The arguments are width, x, y, height. The quad spans -0.5 to 0.5, so the centre lands on
    // (60, 45) and the left edge on 60 - 50 = 10.
    const Matrix3 m = MakeRectTransform(100, 10, 20, 50);
    float x, y;
    TransformPoint2D(m, -0.5f, -0.5f, x, y);
    EXPECT_FLOAT_EQ(x, 10);
    EXPECT_FLOAT_EQ(y, 20);
    TransformPoint2D(m, 0.5f, 0.5f, x, y);
    EXPECT_FLOAT_EQ(x, 110);
    EXPECT_FLOAT_EQ(y, 70);
}

TEST(Matrix3Test, IdentityToleranceIsOneThousandth) {
    EXPECT_TRUE(Make(1, 0, 0, 1, 0.0005f, 0).IsIdentity());
    // The limit itself is already outside the tolerance.
    EXPECT_FALSE(Make(1, 0, 0, 1, 0.001f, 0).IsIdentity());
    EXPECT_FALSE(Make(1.001f, 0, 0, 1, 0, 0).IsLinearIdentity());
    EXPECT_TRUE(Make(1, 0, 0, 1, 50, 50).IsLinearIdentity());
}

TEST(Matrix3Test, TranslationMovesAndRotationTurnsClockwiseOnScreen) {
    float x, y;
    TransformPoint2D(MakeTranslationMatrix2D(5, -7), 1, 2, x, y);
    EXPECT_FLOAT_EQ(x, 6);
    EXPECT_FLOAT_EQ(y, -5);
    // With y growing downward, a quarter turn takes the x axis onto the y axis.
    TransformPoint2D(MakeRotationMatrix2D(1.57079637f), 1, 0, x, y);
    EXPECT_NEAR(x, 0, 1e-6);
    EXPECT_NEAR(y, 1, 1e-6);
}

} // namespace
} // namespace TolvEngine
