#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "base/stdDebug.h"
#include "math/mathAngle.h"
#include "math/mathMisc.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(MathTrig, TablesHoldTheirExactEnds)
{
    EXPECT_EQ(mathTrig_aSinTable[0], 0.0f);
    EXPECT_EQ(mathTrig_aSinTable[4095], 0.999999f);
    EXPECT_EQ(mathTrig_aTanTable[0], 0.0f);
    EXPECT_EQ(mathTrig_aTanTable[4095], 2607.0725f);
    // Entries are cut (not rounded) to six decimals: sin 45 = 0.7071067...
    EXPECT_EQ(mathTrig_aSinTable[2048], 0.707106f);
    EXPECT_EQ(mathTrig_aTanTable[2048], 1.0f);
    for (int k = 1; k < 4096; ++k) {
        ASSERT_GE(mathTrig_aSinTable[k], mathTrig_aSinTable[k - 1]) << k;
        ASSERT_GT(mathTrig_aTanTable[k], mathTrig_aTanTable[k - 1]) << k;
        const double exact = std::sin(k * (kPi / 2) / 4096);
        ASSERT_LE(exact - mathTrig_aSinTable[k], 1.1e-6) << k;
        ASSERT_GE(exact - mathTrig_aSinTable[k], -1e-7) << k;
    }
}

TEST(MathTrig, SinCosEdgeValues)
{
    struct Case { float deg, sin, cos; };
    const Case cases[] = {
        {0.0f, 0.0f, 0.999999f},      // cos 0 reads S[4095], not 1
        {89.99f, 1.0f, 0.0f},         // last step of a quadrant: its exact end
        {179.99f, 0.0f, -1.0f},
        {269.99f, -1.0f, 0.0f},
        {359.99f, 0.0f, 1.0f},
        {360.0f, 0.0f, 0.999999f},
        {-360.0f, 0.0f, 0.999999f},
    };
    for (const Case& c : cases) {
        float s, co;
        mathTrig_SinCos(c.deg, &s, &co);
        EXPECT_EQ(s, c.sin) << c.deg;
        EXPECT_EQ(co, c.cos) << c.deg;
    }

    float s, c;
    mathTrig_SinCos(90.0f, &s, &c);
    EXPECT_FLOAT_EQ(s, 0.999999f);
    EXPECT_NEAR(c, 0.0f, 1e-7f);

    float s270, c270;
    mathTrig_SinCos(-90.0f, &s, &c);
    mathTrig_SinCos(270.0f, &s270, &c270);
    EXPECT_EQ(s, s270);
    EXPECT_EQ(c, c270);

    mathTrig_SinCos(45.0f, &s, &c);
    EXPECT_NEAR(s, c, 0.0004f);   // within one table step

    // Direct reads interpolate closely; mirrored reads (4095 - j) run one
    // table step ahead, so cos 30 is the cosine of 30.022 degrees.
    mathTrig_SinCos(30.0f, &s, &c);
    EXPECT_NEAR(s, 0.5, 2e-6);
    EXPECT_NEAR(c, std::cos((30.0 + 90.0 / 4096) * kPi / 180), 2e-6);
    mathTrig_SinCos(120.0f, &s, &c);
    EXPECT_NEAR(c, -0.5, 2e-6);
    EXPECT_NEAR(s, std::sin((120.0 + 90.0 / 4096) * kPi / 180), 2e-6);
}

TEST(MathTrig, SinCosFollowsTheCircleInEveryQuadrant)
{
    for (float deg = -720.0f; deg <= 720.0f; deg += 0.37f) {
        float s, c;
        mathTrig_SinCos(deg, &s, &c);
        const double r = deg * kPi / 180.0;
        // Interpolation error is about 1e-6; the quadrant ends snap by up to a step.
        ASSERT_NEAR(s, std::sin(r), 4e-4) << deg;
        ASSERT_NEAR(c, std::cos(r), 4e-4) << deg;
    }
}

// The quarter-wave reads as the table defines them: the wrapped angle's
// quadrant, step and fraction, the direct and the mirrored read, and each
// quadrant's exact end on its last step.
void QuarterWaveSinCos(float degrees, float* sine, float* cosine)
{
    const float w = mathAngle_Wrap360Fmod(degrees);
    const int q = w < 90.0f ? 0 : (w < 180.0f ? 1 : (w < 270.0f ? 2 : 3));
    const float x = w * MATHTRIG_INDEX_FACTOR;
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    const int j = std::clamp(i - 4096 * q, 0, 4095);
    if (j == 4095) {
        const float ends[4][2] = {{1.0f, 0.0f}, {0.0f, -1.0f}, {-1.0f, 0.0f}, {0.0f, 1.0f}};
        *sine = ends[q][0];
        *cosine = ends[q][1];
        return;
    }
    const auto& S = mathTrig_aSinTable;
    const float d = S[j] + (S[j + 1] - S[j]) * f;
    const float m = S[4095 - j] + (S[4094 - j] - S[4095 - j]) * f;
    const float sines[4] = {d, m, -d, -m}, cosines[4] = {m, -d, -m, d};
    *sine = sines[q];
    *cosine = cosines[q];
}

// The whole-turn table gives the quarter-wave reads bit for bit, next to
// every quadrant boundary and over a spread of turns.
TEST(MathTrig, SinCosMatchesTheQuarterWaveReads)
{
    std::vector<float> angles;
    for (int k = -40; k <= 40; ++k) {
        const float edge = 90.0f * static_cast<float>(k);
        float v = edge;
        for (int n = 0; n < 40; ++n) v = std::nextafter(v, -1e30f);
        for (int n = 0; n < 80; ++n, v = std::nextafter(v, 1e30f)) angles.push_back(v);
    }
    for (int n = 0; n < 200000; ++n) angles.push_back(static_cast<float>(n) * 0.0371f - 3700.0f);
    for (float v : {-0.0f, 1e-30f, -1e-30f, 16777215.0f, -16777215.0f, 16777216.0f, -16777216.0f, 3e7f, -1e30f})
        angles.push_back(v);
    // Either side of a turn's size, where angles leave the short wrap, and
    // magnitudes of every size, tiny negatives rounding to a whole turn.
    for (float v = 360.0f, n = 0; n < 40; ++n, v = std::nextafter(v, 0.0f)) {
        angles.push_back(v);
        angles.push_back(-v);
        angles.push_back(std::nextafter(v, 1e30f));
        angles.push_back(-std::nextafter(v, 1e30f));
    }
    for (int e = -149; e < 40; ++e) {
        const float v = std::ldexp(1.0f, e);
        for (float m : {1.0f, 1.37f, 1.9999999f}) {
            angles.push_back(v * m);
            angles.push_back(-v * m);
        }
    }
    for (float deg : angles) {
        float s, c, rs, rc;
        mathTrig_SinCos(deg, &s, &c);
        QuarterWaveSinCos(deg, &rs, &rc);
        ASSERT_EQ(std::bit_cast<uint32_t>(s), std::bit_cast<uint32_t>(rs)) << deg;
        ASSERT_EQ(std::bit_cast<uint32_t>(c), std::bit_cast<uint32_t>(rc)) << deg;
    }
}

TEST(MathTrig, NonFiniteAndHugeAnglesStayInTheTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf};
    for (float a : bad) {
        float s = 5, c = 5;
        mathTrig_SinCos(a, &s, &c);
        EXPECT_EQ(s, 0.0f);
        EXPECT_EQ(c, 0.999999f);
        EXPECT_EQ(mathTrig_Tan(a), 0.0f);
    }
    const float huge[] = {1e30f, -3e38f, 16777217.0f};
    for (float a : huge) {
        float s, c;
        mathTrig_SinCos(a, &s, &c);
        EXPECT_LE(std::fabs(s), 1.0f);
        EXPECT_LE(std::fabs(c), 1.0f);
        EXPECT_NEAR(s * s + c * c, 1.0f, 1e-3f);
    }
}

TEST(MathTrig, TanAcrossItsPoles)
{
    EXPECT_EQ(mathTrig_Tan(0.0f), 0.0f);
    EXPECT_NEAR(mathTrig_Tan(45.0f), 1.0f, 1e-4f);
    EXPECT_NEAR(mathTrig_Tan(135.0f), -1.0f, 1e-3f);
    EXPECT_NEAR(mathTrig_Tan(225.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(mathTrig_Tan(315.0f), -1.0f, 1e-3f);
    EXPECT_NEAR(mathTrig_Tan(30.0f), std::tan(kPi / 6), 1e-5);
    // Mirrored reads start one step early, as for the cosine.
    EXPECT_NEAR(mathTrig_Tan(91.0f), std::tan((91.0 + 90.0 / 4096) * kPi / 180), 0.02);
    // Within the last step below 90 the value swings from +2607 to -2607.
    EXPECT_NEAR(mathTrig_Tan(89.97803f), 2607.0f, 2.0f);
    EXPECT_LT(mathTrig_Tan(89.9999f), -2500.0f);
    EXPECT_NEAR(mathTrig_Tan(269.97803f), 2607.0f, 5.0f);
    // Past 90 the mirrored half starts from -T[4095] and ends at 0 before 180.
    EXPECT_NEAR(mathTrig_Tan(90.0f), -2607.0725f, 1.0f);
    EXPECT_NEAR(mathTrig_Tan(179.99f), 0.0f, 1e-3f);
}

TEST(MathTrig, ASinOrders)
{
    EXPECT_EQ(mathTrig_ASin7(1.0f), 90.0f);
    EXPECT_EQ(mathTrig_ASin7(-1.0f), -90.0f);
    EXPECT_EQ(mathTrig_ASin7(0.0f), 0.0f);
    EXPECT_NEAR(mathTrig_ASin7(0.5f), 30.0f, 0.01f);
    EXPECT_NEAR(mathTrig_ASin7(-0.5f), -30.0f, 0.01f);
    // A ratio that rounded past 1 still gives the end, not NaN.
    EXPECT_EQ(mathTrig_ASin7(1.0000001f), 90.0f);
    EXPECT_EQ(mathTrig_ASin3(-1.5f), -90.0f);
    for (float x = -1.0f; x <= 1.0f; x += 0.01f) {
        const double exact = std::asin(x) * 180.0 / kPi;
        ASSERT_NEAR(mathTrig_ASin7(x), exact, 0.02) << x;
        ASSERT_NEAR(mathTrig_ASin5(x), exact, 0.1) << x;
        ASSERT_NEAR(mathTrig_ASin3(x), exact, 0.5) << x;
    }
}

TEST(MathTrig, Atan2SignConvention)
{
    struct Case { float a, b, deg; };
    const Case cases[] = {
        {0, 0, 0}, {1, 0, 0}, {0, 1, -90}, {0, -1, 90}, {-1, 0, -180},
        {1, 1, -45}, {1, -1, 45}, {-1, 1, -135}, {-1, -1, 135},
    };
    // Exact on the axes; the polynomial is furthest off (0.094) on the diagonals.
    for (const Case& c : cases) {
        const float tol = (c.a != 0 && c.b != 0) ? 0.1f : 0.0f;
        EXPECT_NEAR(mathTrig_Atan2Order9(c.a, c.b), c.deg, tol) << c.a << "," << c.b;
    }

    for (float t = -179.0f; t < 180.0f; t += 3.3f) {
        const double r = t * kPi / 180.0;
        const float a = static_cast<float>(5 * std::cos(r)), b = static_cast<float>(5 * std::sin(r));
        const double expect = -t;
        ASSERT_NEAR(mathTrig_Atan2Order9(a, b), expect, 0.1) << t;
        ASSERT_NEAR(mathTrig_Atan2Order7(a, b), expect, 0.2) << t;
        ASSERT_NEAR(mathTrig_Atan2Order5(a, b), expect, 0.3) << t;
        ASSERT_NEAR(mathTrig_Atan2Order3(a, b), expect, 0.7) << t;
    }
}

TEST(MathTrig, PowerIntAndFastDistances)
{
    EXPECT_EQ(mathTrig_Power(2.0f, 3), 8.0f);
    EXPECT_EQ(mathTrig_Power(2.0f, 1), 2.0f);
    EXPECT_EQ(mathTrig_Power(2.0f, 0), 2.0f);
    EXPECT_EQ(mathTrig_Power(3.0f, -4), 3.0f);

    struct Div { int32_t n, d, q, r; };
    const Div divs[] = {{7, 2, 3, 1}, {-7, 2, -4, 1}, {-8, 2, -4, 0}, {0, 5, 0, 0}, {7, -2, -4, -1},
                        {INT32_MIN, -1, INT32_MIN, 0}};
    for (const Div& d : divs) {
        int32_t q = 99, r = 99;
        EXPECT_EQ(mathInt_FloorDivide(d.n, d.d, &q, &r), d.q) << d.n << "/" << d.d;
        EXPECT_EQ(q, d.q);
        EXPECT_EQ(r, d.r);
    }
    const uint32_t before = stdDebug_nAssertions;
    int32_t q = 99, r = 99;
    EXPECT_EQ(mathInt_FloorDivide(7, 0, &q, &r), 0);
    EXPECT_EQ(q, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(stdDebug_nAssertions, before + 1);

    EXPECT_EQ(mathFast_Distance2Half(3, -4), 5.5f);
    EXPECT_EQ(mathFast_Distance2Quarter(-3, 4), 4.75f);
    EXPECT_EQ(mathFast_Distance2ThreeEighths(4, 8), 9.5f);
    EXPECT_EQ(mathFast_Distance2Max(3, 4), 6.5f);
    EXPECT_EQ(mathFast_Distance2Max(4, 0), 4.0f);
    EXPECT_EQ(mathFast_Distance3Half(1, -3, 2), 4.5f);
    EXPECT_EQ(mathFast_Distance3A(1, -3, 2), 4.125f);
    EXPECT_EQ(mathFast_Distance3B(2, 1, -4), 4.0f + 0.6875f + 0.5f);
}

}  // namespace
