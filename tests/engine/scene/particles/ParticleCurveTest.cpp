#include "engine/scene/particles/ParticleCurve.h"

#include <gtest/gtest.h>

using TolvEngine::ParticleCurve;
using TolvEngine::ValueRange;

namespace {

ParticleCurve Parsed(const char16_t* text) {
    ParticleCurve curve;
    EXPECT_TRUE(curve.Parse(text)) << TolvEngine::WideToUtf8(text);
    return curve;
}

TEST(ValueRange, NormalizeAndDenormalize) {
    const ValueRange r{2.0f, 6.0f};
    EXPECT_FLOAT_EQ(r.Normalize(4.0f, false), 0.5f);
    EXPECT_FLOAT_EQ(r.Normalize(10.0f, false), 2.0f);
    EXPECT_FLOAT_EQ(r.Normalize(10.0f, true), 1.0f);
    EXPECT_FLOAT_EQ(r.Normalize(-10.0f, true), 0.0f);
    EXPECT_FLOAT_EQ(r.Denormalize(0.25f), 3.0f);
    EXPECT_FLOAT_EQ(r.Denormalize(7.0f), 6.0f);
    // A zero-width range maps to its start instead of dividing by zero.
    EXPECT_FLOAT_EQ((ValueRange{3.0f, 3.0f}).Normalize(5.0f, true), 0.0f);
}

struct EvalCase {
    const char16_t* text;
    float input;
    float expected;
};

class CurveEvaluate : public testing::TestWithParam<EvalCase> {};

TEST_P(CurveEvaluate, GivesTheValue) {
    ParticleCurve curve = Parsed(GetParam().text);
    EXPECT_NEAR(curve.Evaluate(GetParam().input), GetParam().expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CurveEvaluate,
    testing::Values(
        // A constant is a one-point curve, whatever the input.
        EvalCase{u"1;linear;0;1;0,1;0,10;0,5,0", 1000.0f, 5.0f},
        // Its constant is limited to the output range.
        EvalCase{u"1;linear;0;1;0,1;0,10;0,50,0", 0.0f, 10.0f},
        // Straight line from 0 at 0 to 100 at 2, then flat.
        EvalCase{u"1;linear;0;2;0,2;0,100;0,0,0;2,100,0", 1.0f, 50.0f},
        EvalCase{u"1;linear;0;2;0,2;0,100;0,0,0;2,100,0", 5.0f, 100.0f},
        EvalCase{u"1;linear;0;2;0,2;0,100;0,0,0;2,100,0", -3.0f, 0.0f},
        // Loop: 0.5, 2.5 and 4.5 in the range 0..2 are the same point.
        EvalCase{u"1;linear;1;2;0,2;0,100;0,0,0;2,100,0", 0.5f, 25.0f},
        EvalCase{u"1;linear;1;2;0,2;0,100;0,0,0;2,100,0", 2.5f, 25.0f},
        EvalCase{u"1;linear;1;2;0,2;0,100;0,0,0;2,100,0", 4.5f, 25.0f},
        EvalCase{u"1;linear;1;2;0,2;0,100;0,0,0;2,100,0", -1.5f, 0.0f},
        // A first point after 0: inputs before it give the last point's y.
        EvalCase{u"1;linear;0;2;0,1;0,10;0.5,2,0;1,4,0", 0.25f, 4.0f},
        // A point beyond its input range is stored at the range's end.
        EvalCase{u"1;linear;0;2;0,2;0,10;0,0,0;3,10,0", 1.0f, 5.0f},
        // Two separators in a row count as one.
        EvalCase{u"1;;linear;0;;1;0,1;0,10;;0,5,0", 7.0f, 5.0f},
        // Hermite with zero slopes: smooth step, midpoint at half.
        EvalCase{u"1;hermite;0;2;0,1;0,1;0,0,0;1,1,0", 0.5f, 0.5f},
        EvalCase{u"1;HERMITE;0;2;0,1;0,1;0,0,0;1,1,0", 0.25f, 0.15625f},
        // Hermite with slope 1 at both ends is the straight line.
        EvalCase{u"1;hermite;0;2;0,1;0,1;0,0,1;1,1,1", 0.3f, 0.3f},
        // At and after the last point: the last point's y.
        EvalCase{u"1;hermite;0;2;0,1;0,10;0,0,0;0.5,10,0", 0.75f, 10.0f}));

TEST(ParticleCurve, SplinePassesThroughEveryPoint) {
    ParticleCurve curve = Parsed(u"1;hermite;0;3;0,4;0,8;0,0,2;1,6,-1;4,2,0");
    EXPECT_NEAR(curve.Evaluate(0.0f), 0.0f, 1e-4f);
    EXPECT_NEAR(curve.Evaluate(1.0f - 1e-4f), 6.0f, 1e-2f);
    EXPECT_NEAR(curve.Evaluate(4.0f), 2.0f, 1e-4f);
    // Within the output range even where the cubic would overshoot.
    for (float t = 0.0f; t <= 4.0f; t += 0.1f) {
        const float v = curve.Evaluate(t);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 8.0f);
    }
}

TEST(ParticleCurve, RejectedTextsLeaveTheCurveAsItWas) {
    ParticleCurve curve = Parsed(u"1;linear;0;1;0,1;0,10;0,5,0");
    for (const char16_t* bad : {u"2;linear;0;1;0,1;0,10;0,7,0", u"1;linear;0;1;0,1", u"",
                                // more points announced than given
                                u"1;linear;0;3;0,1;0,10;0,7,0",
                                // a point with too few numbers
                                u"1;linear;0;1;0,1;0,10;0",
                                // a count beyond the cap
                                u"1;linear;0;99999999;0,1;0,10;0,7,0"}) {
        EXPECT_FALSE(curve.Parse(bad)) << TolvEngine::WideToUtf8(bad);
        EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 5.0f);
    }
}

TEST(ParticleCurve, SetConstantIsLimitedToTheOutputRange) {
    ParticleCurve curve = Parsed(u"1;linear;0;2;0,1;0,255;0,0,0;1,255,0");
    curve.SetConstant(100.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.7f), 100.0f);
    curve.SetConstant(300.0f);
    EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 255.0f);
}

TEST(ParticleCurve, CopyKeepsBehaviourAfterSegmentsWereBuilt) {
    ParticleCurve curve = Parsed(u"1;hermite;0;2;0,1;0,1;0,0,0;1,1,0");
    const float before = curve.Evaluate(0.25f);
    ParticleCurve copy = curve;
    EXPECT_FLOAT_EQ(copy.Evaluate(0.25f), before);
}

TEST(ParticleCurve, EmptyCurveGivesZero) {
    ParticleCurve curve;
    EXPECT_TRUE(curve.IsEmpty());
    EXPECT_FLOAT_EQ(curve.Evaluate(3.0f), 0.0f);
}

} // namespace
