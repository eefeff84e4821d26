#include <gtest/gtest.h>

#include <set>

#include "base/stdDebug.h"
#include "math/mathMisc.h"

namespace {

TEST(MathMisc, StandardRandomIntegerIsFifteenBitsAndSeedable)
{
    mathMisc_SRand(1);
    const int first[4] = {mathMisc_Rand(), mathMisc_Rand(), mathMisc_Rand(), mathMisc_Rand()};
    EXPECT_EQ(first[0], 16838);
    EXPECT_EQ(first[1], 5758);
    EXPECT_EQ(first[2], 10113);
    EXPECT_EQ(first[3], 17515);

    mathMisc_SRand(12345);
    int lo = MATHMISC_RAND_MAX, hi = 0;
    std::set<int> seen;
    for (int i = 0; i < 100000; ++i) {
        const int r = mathMisc_Rand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, MATHMISC_RAND_MAX);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
        seen.insert(r);
    }
    // The whole range is reached, so chances of r / 32767 span 0 to 1.
    EXPECT_LT(lo, 10);
    EXPECT_GT(hi, MATHMISC_RAND_MAX - 10);
    EXPECT_GT(seen.size(), 30000u);

    mathMisc_SRand(1);
    EXPECT_EQ(mathMisc_Rand(), first[0]);
}

TEST(MathMisc, SharedGeneratorSequenceAndDraws)
{
    mathMisc_dwRandomState = 0;
    EXPECT_EQ(mathMisc_RandomNext(), 1013904223u);
    EXPECT_EQ(mathMisc_RandomNext(), 1196435762u);
    EXPECT_EQ(mathMisc_RandomNext(), 3519870697u);
    EXPECT_EQ(mathMisc_dwRandomState, 3519870697u);

    EXPECT_EQ(mathMisc_RandomFractionOf(0), 0.0f);
    EXPECT_EQ(mathMisc_RandomFractionOf(0xff800000u), 0.0f);   // only the low 23 bits count
    EXPECT_EQ(mathMisc_RandomFractionOf(0x00400000u), 0.5f);
    EXPECT_LT(mathMisc_RandomFractionOf(0x007fffffu), 1.0f);
    EXPECT_GT(mathMisc_RandomFractionOf(0x007fffffu), 0.9999998f);

    // Host and client that share the state draw the same numbers.
    mathMisc_dwRandomState = 777;
    const int32_t a = mathMisc_RandomInt(1, 6);
    const float f = mathMisc_RandomFraction();
    mathMisc_dwRandomState = 777;
    EXPECT_EQ(mathMisc_RandomInt(1, 6), a);
    EXPECT_EQ(mathMisc_RandomFraction(), f);

    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        const int32_t v = mathMisc_RandomInt(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        sawMin |= v == -2;
        sawMax |= v == 3;
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(mathMisc_RandomInt(5, 5), 5);
    EXPECT_GE(mathMisc_RandomInt(INT32_MIN, INT32_MAX), INT32_MIN);

    const uint32_t before = stdDebug_nAssertions;
    EXPECT_EQ(mathMisc_RandomInt(4, 3), 4);
    EXPECT_EQ(stdDebug_nAssertions, before + 1);
}

TEST(MathMisc, SmallHelpers)
{
    struct P2 { uint32_t n, p; };
    for (const P2& c : {P2{0, 1}, P2{1, 1}, P2{2, 2}, P2{3, 4}, P2{1024, 1024}, P2{1025, 2048},
                        P2{0x80000000u, 0x80000000u}, P2{0x80000001u, 1}})
        EXPECT_EQ(mathMisc_NextPowerOfTwo(c.n), c.p) << c.n;

    const MathRectInt a = {0, 0, 10, 10};
    EXPECT_TRUE(mathMisc_RectsOverlap(a, {10, 10, 20, 20}));   // a shared corner counts
    EXPECT_TRUE(mathMisc_RectsOverlap(a, {2, 2, 3, 3}));
    EXPECT_FALSE(mathMisc_RectsOverlap(a, {11, 0, 20, 10}));
    EXPECT_FALSE(mathMisc_RectsOverlap(a, {0, -5, 10, -1}));
    MathRectInt u = a;
    mathMisc_RectUnionInt(&u, {-3, 4, 5, 12});
    EXPECT_EQ(u.x0, -3);
    EXPECT_EQ(u.y0, 0);
    EXPECT_EQ(u.x1, 10);
    EXPECT_EQ(u.y1, 12);

    EXPECT_NEAR(mathMisc_InvSqrt(4.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(mathMisc_InvSqrt(0.01f), 10.0f, 1e-3f);
}

}  // namespace
