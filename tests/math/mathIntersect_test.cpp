#include <gtest/gtest.h>

#include <cmath>

#include "math/mathMisc.h"

namespace {

const Vector3 kZero = {0, 0, 0};
const Vector3 kX = {1, 0, 0}, kY = {0, 1, 0}, kDown = {0, 0, -1}, kUp = {0, 0, 1};

TEST(MathIntersect, SweepSphereSphere)
{
    struct Case { const char* what; Vector3 o, u; float L, r0; Vector3 c; float r1; bool hit; float dist; };
    const Case cases[] = {
        {"zero length overlaps", kZero, kY, 0, 0.5f, {1, 0, 0}, 0.6f, true, 0},
        {"zero length apart", kZero, kY, 0, 0.5f, {2, 0, 0}, 0.6f, false, 0},
        {"zero length touching is apart", kZero, kY, 0, 1, {2, 0, 0}, 1, false, 0},
        {"head on", kZero, kY, 10, 1, {0, 5, 0}, 1, true, 3},
        {"off the line", kZero, kY, 10, 1, {1, 5, 0}, 1, true, 5 - std::sqrt(3.0f)},
        {"overlapping at the start", kZero, kY, 10, 1, {0, 1, 0}, 1, true, 0},
        // p <= R + L, but contact would begin past the length: a hit at 0.
        {"contact beyond the length", kZero, kY, 2, 1, {1.5f, 3.9f, 0}, 1, true, 0},
        {"too far ahead", kZero, kY, 2, 1, {0, 5, 0}, 1, false, 0},
        {"behind", kZero, kY, 10, 1, {0, -5, 0}, 1, false, 0},
        {"passes beside", kZero, kY, 10, 1, {2, 5, 0}, 1, false, 0},
    };
    for (const Case& c : cases) {
        float d = -1;
        EXPECT_EQ(mathIntersect_SweepSphereSphere(c.o, c.u, c.L, c.r0, c.c, c.r1, &d), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(d, c.dist, 1e-5f) << c.what;
        }
    }
}

TEST(MathIntersect, SweepPointPlane)
{
    const Vector3 n = kUp, q = kZero;
    const Vector3 slant = {0.6f, 0, -0.8f};
    struct Case { const char* what; Vector3 o, u; float L; bool hit; float dist; };
    const Case cases[] = {
        {"straight down", {0, 0, 5}, kDown, 10, true, 5},
        {"plane past the length", {0, 0, 5}, kDown, 4, false, 0},
        {"on the plane moving in", {3, 3, 5e-6f}, kDown, 10, true, 0},
        {"on the plane moving out", {3, 3, 5e-6f}, kUp, 10, false, 0},
        {"parallel above", {0, 0, 1}, kX, 10, false, 0},
        {"parallel on the plane", {0, 0, 0}, kX, 10, false, 0},
        {"behind the plane", {0, 0, -1}, kDown, 10, false, 0},
        {"slanted", {0, 0, 4}, slant, 10, true, 5},
        {"slanted, too short", {0, 0, 4}, slant, 4.5f, false, 0},
    };
    for (const Case& c : cases) {
        float d = -1;
        EXPECT_EQ(mathIntersect_SweepPointPlane(c.o, c.u, c.L, 0xdead, n, q, &d), c.hit) << c.what;
        if (c.hit) {
            EXPECT_NEAR(d, c.dist, 1e-5f) << c.what;
        }
    }
}

TEST(MathIntersect, SweepCylinder)
{
    const Vector3 b = kZero;
    const float r = 1, h = 2;
    struct Case { const char* what; Vector3 o, u; float L; bool hit; float lo, hi; };
    const Case cases[] = {
        {"horizontal at the top height", {-5, 0, 2}, kX, 10, true, 4, 4},
        {"horizontal just above the top", {-5, 0, 2.01f}, kX, 10, false, 0, 0},
        {"horizontal at the base height", {-5, 0, 0}, kX, 10, true, 4, 4},
        {"off centre", {-5, 0.5f, 1}, kX, 10, true, 4.1f, 4.6f},
        {"passes beside", {-5, 1.5f, 1}, kX, 10, false, 0, 0},
        {"moving away", {5, 0, 1}, kX, 10, false, 0, 0},
        {"too short", {-5, 0, 1}, kX, 2, false, 0, 0},
        // Starts on the axis: the split into a direction toward the axis
        // would divide by zero.
        {"down the axis onto the top", {0, 0, 5}, kDown, 10, true, 3, 3},
        {"out from the axis", {0, 0, 1}, kX, 10, true, 0, 0},
        // Straight down beside the axis: no horizontal motion toward it.
        {"dropping onto the top", {0.5f, 0, 5}, kDown, 10, true, 3, 3},
        {"dropping beside", {1.5f, 0, 5}, kDown, 10, false, 0, 0},
        {"rising away above", {0, 0, 5}, kUp, 10, false, 0, 0},
        {"dropping short of the top", {0.5f, 0, 5}, kDown, 2, false, 0, 0},
    };
    for (const Case& c : cases) {
        float d = -1;
        EXPECT_EQ(mathIntersect_SweepCylinder(c.o, c.u, c.L, b, r, h, &d), c.hit) << c.what;
        if (c.hit) {
            EXPECT_FALSE(std::isnan(d)) << c.what;
            EXPECT_GE(d, c.lo - 1e-5f) << c.what;
            EXPECT_LE(d, c.hi + 1e-5f) << c.what;
        }
    }
}

TEST(MathIntersect, SweepBox)
{
    Matrix34 m;
    mathMatrix_Translation(&m, {10, 0, 0});
    const BoundingBox cube = {{-1, -1, -1}, {1, 1, 1}};
    float d = -1;
    EXPECT_TRUE(mathIntersect_SweepBox(kZero, kX, 20, m, cube, &d));
    EXPECT_NEAR(d, 9, 1e-5f);
    EXPECT_TRUE(mathIntersect_SweepBox({10, 0.5f, 0}, kX, 20, m, cube, &d));
    EXPECT_EQ(d, 0);   // inside
    EXPECT_TRUE(mathIntersect_SweepBox({20, 0, 0}, {-1, 0, 0}, 20, m, cube, &d));
    EXPECT_NEAR(d, 9, 1e-5f);
    EXPECT_FALSE(mathIntersect_SweepBox(kZero, kX, 5, m, cube, &d));              // stops short
    EXPECT_FALSE(mathIntersect_SweepBox({0, 5, 0}, kX, 20, m, cube, &d));         // parallel, beside
    EXPECT_FALSE(mathIntersect_SweepBox({12, 0, 0}, kX, 20, m, cube, &d));        // beyond, moving away
    EXPECT_TRUE(mathIntersect_SweepBox({0, 1, 0}, kX, 20, m, cube, &d));          // grazing a face counts
    EXPECT_NEAR(d, 9, 1e-5f);

    // A turned box with unequal extents: its x axis lies along world y, so the
    // face met coming along +y is 1 (the x extent) short of its origin.
    mathMatrix_FromAnglesPos(&m, {0, 0, -90}, {0, 10, 0});
    const BoundingBox slab = {{-1, -2, -3}, {1, 2, 3}};
    EXPECT_TRUE(mathIntersect_SweepBox(kZero, kY, 20, m, slab, &d));
    EXPECT_NEAR(d, 9, 2e-3f);
    EXPECT_TRUE(mathIntersect_SweepBox({-5, 10, 0}, kX, 20, m, slab, &d));
    EXPECT_NEAR(d, 3, 2e-3f);   // the y extent, along world x
}

TEST(MathIntersect, StaticTestsCountTouching)
{
    // Cylinders: side by side and stacked.
    EXPECT_TRUE(mathIntersect_CylinderCylinder(kZero, 1, 2, {2, 0, 0}, 1, 2));
    EXPECT_FALSE(mathIntersect_CylinderCylinder(kZero, 1, 2, {2.01f, 0, 0}, 1, 2));
    EXPECT_TRUE(mathIntersect_CylinderCylinder(kZero, 1, 2, {0, 0, 2}, 1, 2));
    EXPECT_FALSE(mathIntersect_CylinderCylinder(kZero, 1, 2, {0, 0, 2.01f}, 1, 2));
    EXPECT_FALSE(mathIntersect_CylinderCylinder(kZero, 1, 2, {0, 0, -2.01f}, 1, 2));

    Matrix34 box = mathMatrix_identity;
    const BoundingBox cube = {{-1, -1, -1}, {1, 1, 1}};
    // Capsule from base + r to base + h - r, radius r.
    EXPECT_FALSE(mathIntersect_CapsuleBox({0, 0, -5}, 0.5f, 3, box, cube));
    EXPECT_TRUE(mathIntersect_CapsuleBox({0, 0, -5}, 0.5f, 4.5f, box, cube));
    EXPECT_TRUE(mathIntersect_CapsuleBox({1.5f, 0, 0}, 0.5f, 2, box, cube));
    EXPECT_FALSE(mathIntersect_CapsuleBox({1.6f, 0, 0}, 0.5f, 2, box, cube));
    EXPECT_FALSE(mathIntersect_CapsuleBox({0, 0, 1.6f}, 0.5f, 2, box, cube));

    EXPECT_TRUE(mathIntersect_SphereBox({2, 0, 0}, 1, box, cube));
    EXPECT_FALSE(mathIntersect_SphereBox({2.01f, 0, 0}, 1, box, cube));
    EXPECT_TRUE(mathIntersect_SphereBox({0, 0, -1.5f}, 1, box, cube));
    mathMatrix_Translation(&box, {0, 0, 10});
    EXPECT_FALSE(mathIntersect_SphereBox({0, 0, 0}, 1, box, cube));
    EXPECT_TRUE(mathIntersect_SphereBox({0, 0, 8}, 1, box, cube));

    float d = -1;
    EXPECT_TRUE(mathIntersect_SphereSphere(kZero, 1, {0, 3, 4}, 4, &d));
    EXPECT_FLOAT_EQ(d, 5);
    EXPECT_FALSE(mathIntersect_SphereSphere(kZero, 1, {0, 3, 4}, 3.9f, nullptr));

    EXPECT_TRUE(mathIntersect_SphereCylinder({2, 0, 1}, 1, kZero, 1, 2, &d));
    EXPECT_FLOAT_EQ(d, 2);
    EXPECT_FALSE(mathIntersect_SphereCylinder({2.01f, 0, 1}, 1, kZero, 1, 2, nullptr));
    EXPECT_TRUE(mathIntersect_SphereCylinder({0, 0, 3}, 1, kZero, 1, 2, nullptr));
    EXPECT_FALSE(mathIntersect_SphereCylinder({0, 0, 3.01f}, 1, kZero, 1, 2, nullptr));
    EXPECT_TRUE(mathIntersect_SphereCylinder({0, 0, -1}, 1, kZero, 1, 2, nullptr));
    EXPECT_FALSE(mathIntersect_SphereCylinder({0, 0, -1.01f}, 1, kZero, 1, 2, nullptr));
}

TEST(MathIntersect, PlaneHeight)
{
    EXPECT_EQ(mathIntersect_PlaneHeight({3, 4, 99}, kUp, 5), 5);
    EXPECT_EQ(mathIntersect_PlaneHeight({3, 4, 99}, kX, 5), 99);   // vertical plane
    EXPECT_FLOAT_EQ(mathIntersect_PlaneHeight({0, 5, 0}, {0, 0.6f, 0.8f}, 4), 1.25f);
}

}  // namespace
