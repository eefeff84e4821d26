#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/mathAngle.h"

namespace {

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(MathAngle, Wraps)
{
    struct Case { float in, w360, w180; };
    const Case cases[] = {
        {0, 0, 0}, {-0.0f, 0, 0}, {-360, 0, 0}, {360, 0, 0}, {-0.5f, 359.5f, -0.5f}, {180, 180, 180}, {181, 181, -179},
        {-180, 180, 180}, {-181, 179, 179}, {720.5f, 0.5f, 0.5f}, {-1e-8f, 0, 0},
        {kInf, 0, 0}, {-kInf, 0, 0}, {kNaN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mathAngle_Wrap360(c.in), c.w360) << c.in;
        EXPECT_EQ(mathAngle_Wrap180(c.in), c.w180) << c.in;
        EXPECT_FALSE(std::signbit(mathAngle_Wrap360(c.in))) << c.in;
    }
    // Huge values end, inside the range.
    for (float big : {1e30f, -1e30f, 3.4e38f, 16777216.0f}) {
        const float w = mathAngle_Wrap360(big);
        EXPECT_GE(w, 0.0f);
        EXPECT_LT(w, 360.0f);
    }
}

TEST(MathAngle, Wrap3EndsForEveryValue)
{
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
    EXPECT_EQ(mathAngle_Difference(350, 10), 20);
    EXPECT_EQ(mathAngle_Difference(10, 350), -20);
    EXPECT_EQ(mathAngle_Difference(0, 180), 180);
    EXPECT_EQ(mathAngle_Difference(-720, 90), 90);
    EXPECT_EQ(mathAngle_Difference(kInf, 10), 0);
}

}  // namespace
