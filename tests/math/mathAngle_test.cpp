/*
 * Checks the angle wrapping helpers, in degrees, on ordinary, boundary, huge and non-finite input.
 * Single angles are compared with tables of exact results, then the fast wrap with its fmod
 * counterpart bit by bit. The three-angle wrap and the signed difference follow, with non-finite
 * input expected to give 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "math/mathAngle.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathAngle, Wraps)
{
    struct Case { float in, w360, w180; };
    // Wrap180 keeps 180 and turns -180 into it. For -1e-8, adding 360 would round to 360 itself,
    // outside the half-open range, so 0 is expected.
    const Case cases[] = {
        {0, 0, 0}, {-0.0f, 0, 0}, {-360, 0, 0}, {360, 0, 0}, {-0.5f, 359.5f, -0.5f}, {180, 180, 180}, {181, 181, -179},
        {-180, 180, 180}, {-181, 179, 179}, {720.5f, 0.5f, 0.5f}, {-1e-8f, 0, 0},
        {kInf, 0, 0}, {-kInf, 0, 0}, {kNaN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mathAngle_Wrap360(c.in), c.w360) << c.in;
        EXPECT_EQ(mathAngle_Wrap180(c.in), c.w180) << c.in;
        // Equality treats -0 and 0 as the same, so the sign needs its own check.
        EXPECT_FALSE(std::signbit(mathAngle_Wrap360(c.in))) << c.in;
    }
    // Huge values end, inside the range.
    for (float big : {1e30f, -1e30f, 3.4e38f, 16777216.0f}) {
        const float w = mathAngle_Wrap360(big);
        EXPECT_GE(w, 0.0f);
        EXPECT_LT(w, 360.0f);
    }
}

// The wrap without fmod gives fmod's value bit for bit: next to every whole
// turn, for tiny and large values, and for a spread of ordinary bit patterns.
TEST(MathAngle, Wrap360MatchesFmodBitForBit)
{
    std::vector<float> values;
    // The largest turn, 46603 * 360 = 16777080, stays below 2^24, so each product is an exact
    // float.
    for (int k = -46603; k <= 46603; k += 97) {
        const float turn = 360.0f * static_cast<float>(k);
        values.push_back(turn);
        values.push_back(std::nextafter(turn, kInf));
        values.push_back(std::nextafter(turn, -kInf));
    }
    for (float v : {-1e-30f, -1e-10f, -1e-7f, -1e-3f, -16777215.0f, 16777215.0f, -8388607.5f, 359.99997f, -359.99997f})
        values.push_back(v);
    uint32_t bits = 12345;
    for (int i = 0; i < 100000; ++i) {
        bits = bits * 1664525u + 1013904223u;
        float v;
        // Keeps the random sign and mantissa but forces the exponent field into 100 to 151, which
        // rules out zeros, denormals, infinities and NaN.
        const uint32_t pattern = (bits & 0x807FFFFFu) | ((100u + (bits >> 23) % 52u) << 23);   // |v| from 2^-27 to 2^24
        std::memcpy(&v, &pattern, sizeof v);
        values.push_back(v);
    }
    for (float v : values) {
        const float fast = mathAngle_Wrap360(v), slow = mathAngle_Wrap360Fmod(v);
        uint32_t a, b;
        std::memcpy(&a, &fast, sizeof a);
        std::memcpy(&b, &slow, sizeof b);
        ASSERT_EQ(a, b) << v;
    }
}

TEST(MathAngle, Wrap3EndsForEveryValue)
{
    // Unlike Wrap180, this wrap accepts both ends: -540 + 360 stops at -180.
    Angles3 a = {540, -540, -180};
    mathAngle_Wrap3(&a);
    EXPECT_EQ(a.pitch, 180);
    EXPECT_EQ(a.roll, -180);
    EXPECT_EQ(a.yaw, -180);   // in range: untouched

    a = {kInf, kNaN, 1e30f};
    mathAngle_Wrap3(&a);
    EXPECT_EQ(a.pitch, 0);
    EXPECT_EQ(a.roll, 0);
    EXPECT_GE(a.yaw, -180);
    EXPECT_LE(a.yaw, 180);

    a = {190, -190, 900};
    mathAngle_Wrap3(&a);
    EXPECT_EQ(a.pitch, -170);
    EXPECT_EQ(a.roll, 170);
    EXPECT_EQ(a.yaw, 180);

    EXPECT_TRUE(mathAngle_IsFinite3({1, 2, 3}));
    EXPECT_FALSE(mathAngle_IsFinite3({1, kNaN, 3}));
    EXPECT_FALSE(mathAngle_IsFinite3({1, 2, -kInf}));
}

TEST(MathAngle, Difference)
{
    // Second angle minus first, the short way round: 10 - 350 = -340, which wraps to 20.
    EXPECT_EQ(mathAngle_Difference(350, 10), 20);
    EXPECT_EQ(mathAngle_Difference(10, 350), -20);
    EXPECT_EQ(mathAngle_Difference(0, 180), 180);
    EXPECT_EQ(mathAngle_Difference(-720, 90), 90);
    EXPECT_EQ(mathAngle_Difference(kInf, 10), 0);
}

}  // namespace
