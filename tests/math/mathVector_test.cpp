/*
 * Compares vector arithmetic, normalizing, rotation, box and axis helpers with results worked out
 * by hand. Most results go through one component-wise comparison, with tolerance 0 where the
 * arithmetic is exact and a small margin where square roots or trigonometry round. Directions are
 * also turned into angles and back, which ties the angle extraction to the rotation. The random
 * vectors depend on generator state shared by the calls, so that test seeds it before drawing.
 */
#include <gtest/gtest.h>

#include "math/mathMisc.h"

namespace {

// A tolerance of 0 demands equal components, though 0 and -0 still compare equal. The checks are
// non-fatal, so one failure reports the other components too.
void ExpectNear(const Vector3& a, const Vector3& b, float tol = 1e-5f)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathVector, NormalizeLeavesZeroAlone)
{
    // The nines show that a zero source writes zeros to the destination instead of leaving its old
    // contents.
    Vector3 d = {9, 9, 9};
    EXPECT_EQ(mathVector_Normalize3(&d, Vector3{0, 0, 0}), 0.0f);
    ExpectNear(d, {0, 0, 0}, 0);
    Vector3 z = {0, 0, 0};
    EXPECT_EQ(mathVector_Normalize3(&z), 0.0f);
    ExpectNear(z, {0, 0, 0}, 0);
    Vector2 z2 = {0, 0};
    EXPECT_EQ(mathVector_Normalize2(&z2), 0.0f);
    Vector4 z4 = {0, 0, 0, 0};
    EXPECT_EQ(mathVector_Normalize4(&z4), 0.0f);

    Vector3 v = {3, 0, 4};
    EXPECT_FLOAT_EQ(mathVector_Normalize3(&v), 5.0f);
    ExpectNear(v, {0.6f, 0, 0.8f});
    Vector4 v4 = {1, 1, 1, 1};
    EXPECT_FLOAT_EQ(mathVector_Normalize4(&v4), 2.0f);
    EXPECT_FLOAT_EQ(v4.w, 0.5f);
}

TEST(MathVector, ArithmeticInBothForms)
{
    Vector3 a = {1, 2, 3}, b = {4, -5, 6}, d;
    mathVector_Add3(&d, a, b);
    ExpectNear(d, {5, -3, 9}, 0);
    mathVector_Subtract3(&d, a, b);
    ExpectNear(d, {-3, 7, -3}, 0);
    // From here a holds the sum {5, -3, 9}, which the negation then flips; the later calls read b,
    // which stays unchanged.
    mathVector_Add3(&a, b);
    ExpectNear(a, {5, -3, 9}, 0);
    mathVector_Negate3(&a);
    ExpectNear(a, {-5, 3, -9}, 0);
    mathVector_Scale3(&d, b, 0.5f);
    ExpectNear(d, {2, -2.5f, 3}, 0);
    mathVector_Divide3(&d, b, 2.0f);
    ExpectNear(d, {2, -2.5f, 3}, 0);
    EXPECT_EQ(mathVector_Dot3(Vector3{1, 2, 3}, b), 4 - 10 + 18);

    Vector2 p = {6, 9};
    mathVector_Divide2(&p, 3.0f);
    EXPECT_EQ(p.x, 2);
    EXPECT_EQ(p.y, 3);
    Vector4 q, r = {1, 2, 3, 4};
    mathVector_Subtract4(&q, r, Vector4{1, 1, 1, 1});
    EXPECT_EQ(q.w, 3);
    EXPECT_EQ(mathVector_Length4(Vector4{2, 2, 2, 2}), 4);
}

TEST(MathVector, CrossDistancePlaneAndBox)
{
    Vector3 c;
    mathVector_Cross3(&c, Vector3{1, 0, 0}, Vector3{0, 1, 0});
    ExpectNear(c, {0, 0, 1}, 0);
    Vector3 a = {0, 1, 0};
    mathVector_Cross3(&a, Vector3{0, 0, 1});   // in place, a is read before written
    ExpectNear(a, {1, 0, 0}, 0);

    // z plays no part: sqrt(9 + 16) = 5, while counting the 100 would give about 100.1.
    EXPECT_FLOAT_EQ(mathVector_Distance2(Vector3{0, 0, 0}, Vector3{3, 4, 100}), 5.0f);
    EXPECT_FLOAT_EQ(mathVector_Distance3(Vector3{1, 1, 1}, Vector3{3, 4, 7}), 7.0f);

    Vector3 n;
    // The edges from the first point are {2, 0, 0} and {0, 2, 0}; their cross product {0, 0, 4} is
    // scaled to unit length.
    mathVector_PlaneNormal({0, 0, 0}, {2, 0, 0}, {0, 2, 0}, &n);
    ExpectNear(n, {0, 0, 1});
    mathVector_PlaneNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, &n);   // collinear
    ExpectNear(n, {0, 0, 0}, 0);

    BoundingBox box = {{0, 0, 0}, {1, 1, 1}};
    mathVector_ExtendBox(&box, {-2, 0.5f, 3});
    ExpectNear(box.min, {-2, 0, 0}, 0);
    ExpectNear(box.max, {1, 1, 3}, 0);
}

TEST(MathVector, RotationsAndDirectionAngles)
{
    Vector3 d;
    mathVector_RotateZ(&d, {0, 1, 0}, 90);   // +y turns onto -x
    ExpectNear(d, {-1, 0, 0}, 1e-5f);
    mathVector_RotateByAngles(&d, {0, 1, 0}, {90, 0, 0});   // pitch up: +y onto +z
    ExpectNear(d, {0, 0, 1}, 1e-5f);
    Vector3 v = {1, 0, 0};
    mathVector_RotateByAnglesInPlace(&v, {0, 90, 0});   // roll: +x onto -z
    ExpectNear(v, {0, 0, -1}, 1e-5f);

    Angles3 a;
    mathVector_ToAngles({1, 0, 0}, &a);
    EXPECT_NEAR(a.yaw, -90, 0.01f);
    EXPECT_EQ(a.pitch, 0);
    EXPECT_EQ(a.roll, 0);

    // For a unit direction the angles turn +y onto it.
    const Vector3 dirs[] = {{0, 1, 0}, {0, -1, 0}, {-1, 0, 0}, {0.6f, 0.8f, 0}, {0.36f, -0.48f, 0.8f},
                            {-0.5f, -0.5f, -0.70710678f}, {0, 0, 1}};
    for (const Vector3& dir : dirs) {
        mathVector_ToAngles(dir, &a);
        Vector3 out;
        mathVector_RotateByAngles(&out, {0, 1, 0}, a);
        // An error of 0.1 degree is about 0.00175 radians, which moves a unit vector by nearly
        // that much, hence 2e-3.
        ExpectNear(out, dir, 2e-3f);  // the polynomial atan2 is good to 0.1 degree
    }
}

TEST(MathVector, RandomUnitVectorsFromTheSeededGenerator)
{
    mathMisc_SRand(7);
    Vector3 first;
    mathVector_RandomUnit3(&first);
    bool differs = false;
    for (int i = 0; i < 200; ++i) {
        Vector3 v;
        mathVector_RandomUnit3(&v);
        ASSERT_NEAR(mathVector_Length3(v), 1.0f, 1e-5f);
        if (v.x != first.x) differs = true;
        Vector2 p;
        mathVector_RandomUnit2(&p);
        ASSERT_NEAR(mathVector_Length2(p), 1.0f, 1e-5f);
    }
    EXPECT_TRUE(differs);

    // The same seed must replay the same first vector, bringing back the state from before the
    // loop's 400 draws.
    mathMisc_SRand(7);
    Vector3 again;
    mathVector_RandomUnit3(&again);
    ExpectNear(again, first, 0);
}

}  // namespace

TEST(MathVector, DominantAxesKeepTheWindingSeenFromTheFront)
{
    const struct {
        Vector3 n;
        int a, b;
    } cases[] = {
        {{0.9f, 0.3f, 0.1f}, 2, 1},   {{-0.9f, 0.3f, 0.1f}, 1, 2}, {{0.1f, 0.8f, -0.2f}, 0, 2},
        {{0.1f, -0.8f, 0.2f}, 2, 0},  {{0.2f, 0.1f, 0.95f}, 1, 0}, {{0.2f, 0.1f, -0.95f}, 0, 1},
        {{0.5f, 0.5f, 0.5f}, 1, 0},   // ties go to the later axis
        {{0.0f, 0.0f, 0.0f}, 0, 1},   // nothing to go by: z, taken as not positive
    };
    // The axis with the largest magnitude is left out and its sign orders the other two. The cross
    // product of axis a with axis b points against the normal: for +x, z cross y is -x. Starting
    // at -1, which is no axis, exposes an output left unwritten.
    for (const auto& c : cases) {
        int a = -1, b = -1;
        mathVector_DominantAxes(c.n, &a, &b);
        EXPECT_EQ(a, c.a) << c.n.x << " " << c.n.y << " " << c.n.z;
        EXPECT_EQ(b, c.b) << c.n.x << " " << c.n.y << " " << c.n.z;
    }
}
