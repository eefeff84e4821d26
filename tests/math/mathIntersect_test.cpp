#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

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
        // Inside, off the axis: stepping out is free, stepping in is a hit at once.
        {"inside, stepping out", {0.5f, 0, 1}, kX, 10, false, 0, 0},
        {"inside, stepping in", {0.5f, 0, 1}, {-1, 0, 0}, 10, true, 0, 0},
        // Under the base within the radius, rising while drifting outward:
        // it comes in through the base.
        {"rising through the base", {0.5f, 0, -1}, {0.28f, 0, 0.96f}, 10, true, 1 / 0.96f, 1 / 0.96f},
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
    // Off a vertical edge: within a radius along both level axes, yet the
    // edge is 0.57 away; at 1.3 it is 0.42.
    EXPECT_FALSE(mathIntersect_CapsuleBox({1.4f, 1.4f, -0.5f}, 0.5f, 2, box, cube));
    EXPECT_TRUE(mathIntersect_CapsuleBox({1.3f, 1.3f, -0.5f}, 0.5f, 2, box, cube));

    EXPECT_TRUE(mathIntersect_SphereBox({2, 0, 0}, 1, box, cube));
    EXPECT_FALSE(mathIntersect_SphereBox({2.01f, 0, 0}, 1, box, cube));
    EXPECT_TRUE(mathIntersect_SphereBox({0, 0, -1.5f}, 1, box, cube));
    // Off an edge and a corner: within a radius along every axis, yet the
    // nearest edge point is 1.13 and the corner 1.39 away.
    EXPECT_FALSE(mathIntersect_SphereBox({1.8f, 1.8f, 0}, 1, box, cube));
    EXPECT_FALSE(mathIntersect_SphereBox({1.8f, 1.8f, 1.8f}, 1, box, cube));
    EXPECT_TRUE(mathIntersect_SphereBox({1.7f, 1.7f, 0}, 1, box, cube));
    EXPECT_TRUE(mathIntersect_SphereBox({1.5f, 1.5f, 1.5f}, 1, box, cube));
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

// ---------------------------------------------------------------- off-axis, against brute force
//
// Each sweep is walked in small steps along the segment and the first step
// that lies inside the shape is taken as the truth. A case whose path grazes
// the surface is judged with the shape grown and shrunk by a small margin, so
// the walk's step never decides it.

namespace {

struct OracleRand {
    uint32_t s = 12345u;
    float Next(float lo, float hi)
    {
        s = s * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(s >> 8) / 16777216.0f;
    }
    Vector3 Unit()
    {
        for (;;) {
            Vector3 v = {Next(-1, 1), Next(-1, 1), Next(-1, 1)};
            float len = mathVector_Length3(v);
            if (len > 0.1f && len <= 1.0f) return {v.x / len, v.y / len, v.z / len};
        }
    }
};

const int kOracleSteps = 20000;

// The first distance along the segment at which inside(point) holds, or -1.
template <class Inside>
double FirstInside(const Vector3& o, const Vector3& u, float L, Inside inside)
{
    for (int i = 0; i <= kOracleSteps; ++i) {
        const double t = static_cast<double>(L) * i / kOracleSteps;
        if (inside(o.x + t * u.x, o.y + t * u.y, o.z + t * u.z)) return t;
    }
    return -1.0;
}

// What the walk makes of one sweep. Where even the shrunk shape is met the
// sweep must hit, its contact beginning between where the grown and the
// shrunk shape are met; where even the grown shape is missed it is Miss, and
// the caller checks the sweep's answer (a sweep may have a rule of its own
// there); a path in between grazes the surface and decides nothing.
enum class Walk { Hit, Miss, Graze };

// shape(g) is the inside test of the shape grown (g > 0) or shrunk (g < 0) by g.
template <class Shape>
Walk JudgeSweep(const Vector3& o, const Vector3& u, float L, Shape shape, double g, bool hit, float d)
{
    const double outer = FirstInside(o, u, L, shape(g));
    const double inner = FirstInside(o, u, L, shape(-g));
    if (inner >= 0) {
        EXPECT_TRUE(hit);
        if (hit) {
            EXPECT_GE(d, outer - 1e-3);
            EXPECT_LE(d, inner + 2.0 * L / kOracleSteps + 1e-3);
        }
        return Walk::Hit;
    }
    return outer < 0 ? Walk::Miss : Walk::Graze;
}

// A cylinder grown (g > 0) or shrunk (g < 0) by g in radius and at both ends.
auto InCylinder(const Vector3& b, float r, float h, double g)
{
    return [=](double x, double y, double z) {
        const double dx = x - b.x, dy = y - b.y;
        return z >= b.z - g && z <= b.z + h + g && dx * dx + dy * dy < (r + g) * (r + g);
    };
}

}  // namespace

TEST(MathIntersect, SweepCylinderMatchesBruteForceOffAxis)
{
    OracleRand rnd;
    const Vector3 b = {1.5f, -2.0f, 0.5f};
    const float r = 0.8f, h = 1.7f;
    const double g = 2e-3;
    int hits = 0, misses = 0, diagonal = 0;
    for (int n = 0; n < 700; ++n) {
        // Starts around the cylinder, outside it, aimed roughly at it so that
        // grazing, diagonal and end-cap paths all turn up.
        Vector3 o = {b.x + rnd.Next(-3, 3), b.y + rnd.Next(-3, 3), b.z + rnd.Next(-2.5f, 4)};
        if (InCylinder(b, r, h, g)(o.x, o.y, o.z)) continue;
        const Vector3 aim = {b.x + rnd.Next(-1.6f, 1.6f), b.y + rnd.Next(-1.6f, 1.6f), b.z + rnd.Next(-0.5f, h + 0.5f)};
        Vector3 u = mathVector_Diff3(aim, o);
        if (n % 5 == 0) u.z = 0;  // level paths, as walking makes them
        if (mathVector_Normalize3(&u) == 0.0f) continue;
        const float L = rnd.Next(0.5f, 8.0f);

        float d = -1;
        const bool hit = mathIntersect_SweepCylinder(o, u, L, b, r, h, &d);
        SCOPED_TRACE(testing::Message() << "case " << n << " from (" << o.x << ", " << o.y << ", " << o.z << ") along ("
                                        << u.x << ", " << u.y << ", " << u.z << ") for " << L);
        const Walk walk = JudgeSweep(o, u, L, [&](double grow) { return InCylinder(b, r, h, grow); }, g, hit, d);
        if (walk == Walk::Hit) {
            ++hits;
            const float ux = u.x, uy = u.y;
            if (std::fabs(ux * (b.x - o.x) + uy * (b.y - o.y)) < 0.9f * std::sqrt(ux * ux + uy * uy) *
                                                                       std::hypot(b.x - o.x, b.y - o.y))
                ++diagonal;
        } else if (walk == Walk::Miss) {
            EXPECT_FALSE(hit);
            ++misses;
        }
    }
    // The sample holds plenty of each kind, steep diagonal approaches included.
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
    EXPECT_GT(diagonal, 20) << hits << " hits";
}

TEST(MathIntersect, SweepBoxMatchesBruteForceOffAxis)
{
    OracleRand rnd;
    rnd.s = 777u;
    const BoundingBox ext = {{-0.7f, -1.2f, -0.4f}, {1.1f, 0.5f, 0.9f}};
    const double g = 2e-3;
    int hits = 0, misses = 0;
    for (int n = 0; n < 700; ++n) {
        Matrix34 M;
        mathMatrix_FromAnglesPos(&M, {rnd.Next(-180, 180), rnd.Next(-180, 180), rnd.Next(-180, 180)},
                                 {rnd.Next(-2, 2), rnd.Next(-2, 2), rnd.Next(-2, 2)});
        auto inBox = [&](double grow) {
            return [=](double x, double y, double z) {
                const double p[3] = {x - M.pos.x, y - M.pos.y, z - M.pos.z};
                const Vector3* axes[3] = {&M.x, &M.y, &M.z};
                for (int i = 0; i < 3; ++i) {
                    const double s = p[0] * axes[i]->x + p[1] * axes[i]->y + p[2] * axes[i]->z;
                    if (s < ext.min[i] - grow || s > ext.max[i] + grow) return false;
                }
                return true;
            };
        };
        Vector3 o = {M.pos.x + rnd.Next(-5, 5), M.pos.y + rnd.Next(-5, 5), M.pos.z + rnd.Next(-5, 5)};
        if (inBox(g)(o.x, o.y, o.z)) continue;
        const Vector3 aim = {M.pos.x + rnd.Next(-1.8f, 1.8f), M.pos.y + rnd.Next(-1.8f, 1.8f),
                             M.pos.z + rnd.Next(-1.8f, 1.8f)};
        Vector3 u = mathVector_Diff3(aim, o);
        if (mathVector_Normalize3(&u) == 0.0f) continue;
        const float L = rnd.Next(0.5f, 10.0f);
        float d = -1;
        const bool hit = mathIntersect_SweepBox(o, u, L, M, ext, &d);
        SCOPED_TRACE(testing::Message() << "case " << n);
        const Walk walk = JudgeSweep(o, u, L, inBox, g, hit, d);
        if (walk == Walk::Hit) {
            ++hits;
        } else if (walk == Walk::Miss) {
            EXPECT_FALSE(hit);
            ++misses;
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(MathIntersect, SweepSphereSphereMatchesBruteForceOffAxis)
{
    OracleRand rnd;
    rnd.s = 4242u;
    const double g = 2e-3;
    int hits = 0, misses = 0;
    for (int n = 0; n < 700; ++n) {
        const Vector3 c = {rnd.Next(-3, 3), rnd.Next(-3, 3), rnd.Next(-3, 3)};
        const float r0 = rnd.Next(0, 0.6f), r1 = rnd.Next(0.2f, 1.2f);
        const float R = r0 + r1;
        auto inSphere = [&](double grow) {
            return [=](double x, double y, double z) {
                const double dx = x - c.x, dy = y - c.y, dz = z - c.z;
                return dx * dx + dy * dy + dz * dz < (R + grow) * (R + grow);
            };
        };
        Vector3 o = {c.x + rnd.Next(-5, 5), c.y + rnd.Next(-5, 5), c.z + rnd.Next(-5, 5)};
        if (inSphere(g)(o.x, o.y, o.z)) continue;
        const Vector3 aim = {c.x + rnd.Next(-2, 2), c.y + rnd.Next(-2, 2), c.z + rnd.Next(-2, 2)};
        Vector3 u = mathVector_Diff3(aim, o);
        if (mathVector_Normalize3(&u) == 0.0f) continue;
        const float L = rnd.Next(0.5f, 10.0f);
        float d = -1;
        const bool hit = mathIntersect_SweepSphereSphere(o, u, L, r0, c, r1, &d);
        SCOPED_TRACE(testing::Message() << "case " << n);
        const Walk walk = JudgeSweep(o, u, L, inSphere, g, hit, d);
        if (walk == Walk::Hit) {
            ++hits;
        } else if (walk == Walk::Miss && hit) {
            // A contact that would begin only past the length is a hit at 0.
            EXPECT_EQ(d, 0.0f);
        } else if (walk == Walk::Miss) {
            ++misses;
        }
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

TEST(MathIntersect, StaticTestsMatchBruteForceOffAxis)
{
    OracleRand rnd;
    rnd.s = 99u;
    const double g = 1e-3;
    for (int n = 0; n < 3000; ++n) {
        SCOPED_TRACE(testing::Message() << "case " << n);
        const Vector3 b0 = {rnd.Next(-2, 2), rnd.Next(-2, 2), rnd.Next(-2, 2)};
        const Vector3 b1 = {rnd.Next(-2, 2), rnd.Next(-2, 2), rnd.Next(-2, 2)};
        const float r0 = rnd.Next(0.1f, 1.2f), r1 = rnd.Next(0.1f, 1.2f);
        const float h0 = rnd.Next(0.1f, 2.0f), h1 = rnd.Next(0.1f, 2.0f);
        const double d2 = std::hypot(static_cast<double>(b1.x) - b0.x, static_cast<double>(b1.y) - b0.y);
        const double d3 = std::sqrt(d2 * d2 + (static_cast<double>(b1.z) - b0.z) * (b1.z - b0.z));
        // Two upright cylinders: their discs overlap and their heights overlap.
        const double zGap = std::max(b1.z - (b0.z + h0), b0.z - (b1.z + h1));
        const double cylGap = std::max(d2 - (r0 + r1), zGap);
        if (std::fabs(cylGap) > g) {
            EXPECT_EQ(mathIntersect_CylinderCylinder(b0, r0, h0, b1, r1, h1), cylGap < 0);
        }
        if (std::fabs(d3 - (r0 + r1)) > g) {
            EXPECT_EQ(mathIntersect_SphereSphere(b0, r0, b1, r1, nullptr), d3 < r0 + r1);
        }
        // A sphere against an upright cylinder, by its own rule: the height
        // band grown by the radius, and the discs.
        const double band = std::max(b0.z - (b1.z + h1 + r0), b1.z - (b0.z + r0));
        const double scGap = std::max(d2 - (r0 + r1), band);
        if (std::fabs(scGap) > g) {
            EXPECT_EQ(mathIntersect_SphereCylinder(b0, r0, b1, r1, h1, nullptr), scGap < 0);
        }

        // A sphere and a turned box: it touches when the box's nearest point
        // lies within its radius, off an edge or a corner too.
        Matrix34 M;
        mathMatrix_FromAnglesPos(&M, {rnd.Next(-180, 180), rnd.Next(-180, 180), rnd.Next(-180, 180)}, b1);
        const BoundingBox ext = {{-r1, -h1, -0.5f}, {h1, r1, 0.7f}};
        const Vector3 rel = mathVector_Diff3(b0, M.pos);
        const double local[3] = {mathVector_Dot3(rel, M.x), mathVector_Dot3(rel, M.y), mathVector_Dot3(rel, M.z)};
        double outside2 = 0, worstAxis = -1e9;
        for (int i = 0; i < 3; ++i) {
            const double over = std::max(local[i] - ext.max[i], ext.min[i] - local[i]);
            worstAxis = std::max(worstAxis, over);
            if (over > 0) outside2 += over * over;
        }
        const bool hit = mathIntersect_SphereBox(b0, r0, M, ext);
        if (std::sqrt(outside2) < r0 - g) {
            EXPECT_TRUE(hit);
        }
        if (std::sqrt(outside2) > r0 + g) {
            EXPECT_FALSE(hit);
        }
        if (worstAxis > r0 + g) {
            EXPECT_FALSE(hit);
        }

        // An upright capsule (the segment from base + r to base + h - r,
        // radius r) against the same box, by the same rules.
        const float cr = rnd.Next(0.1f, 0.8f), ch = rnd.Next(2 * cr, 2 * cr + 2.0f);
        double nearest = 1e9, axisGap = -1e9;
        for (int k = 0; k <= 200; ++k) {
            const Vector3 p = {b0.x, b0.y, b0.z + cr + (ch - 2 * cr) * k / 200.0f};
            const Vector3 pr = mathVector_Diff3(p, M.pos);
            const double pl[3] = {mathVector_Dot3(pr, M.x), mathVector_Dot3(pr, M.y), mathVector_Dot3(pr, M.z)};
            double o2 = 0;
            for (int i = 0; i < 3; ++i) {
                const double over = std::max(pl[i] - ext.max[i], ext.min[i] - pl[i]);
                if (over > 0) o2 += over * over;
            }
            nearest = std::min(nearest, std::sqrt(o2));
        }
        const Vector3 e0 = {b0.x, b0.y, b0.z + cr}, e1 = {b0.x, b0.y, b0.z + ch - cr};
        const Vector3* axes[3] = {&M.x, &M.y, &M.z};
        for (int i = 0; i < 3; ++i) {
            const double P = mathVector_Dot3(*axes[i], M.pos);
            const double s0 = mathVector_Dot3(*axes[i], e0), s1 = mathVector_Dot3(*axes[i], e1);
            axisGap = std::max(axisGap, std::min(s0, s1) - cr - (P + ext.max[i]));
            axisGap = std::max(axisGap, (P + ext.min[i]) - (std::max(s0, s1) + cr));
        }
        const bool capsule = mathIntersect_CapsuleBox(b0, cr, ch, M, ext);
        if (nearest < cr - g) {
            EXPECT_TRUE(capsule);
        }
        if (nearest > cr + g) {
            EXPECT_FALSE(capsule);
        }
        if (axisGap > g) {
            EXPECT_FALSE(capsule);
        }
    }
}
