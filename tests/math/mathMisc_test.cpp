/*
 * Checks the random generators, the small number and rectangle helpers, and the tests for a point
 * or circle in a polygon. The generators keep their state between calls, so the tests set it first
 * and then expect a repeatable sequence. For the polygons, a tilted hexagon is built both as a
 * plain corner list and as indices into a scattered vertex array. Random points are then judged by
 * a separate geometric oracle, and the routines must agree with it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "base/stdDebug.h"
#include "math/mathMisc.h"

namespace {

TEST(MathMisc, StandardRandomIntegerIsFifteenBitsAndSeedable)
{
    mathMisc_SRand(1);
    // Values in braces are evaluated from left to right, so these are the first four draws in
    // order.
    const int first[4] = {mathMisc_Rand(), mathMisc_Rand(), mathMisc_Rand(), mathMisc_Rand()};
    EXPECT_EQ(first[0], 16838);
    EXPECT_EQ(first[1], 5758);
    EXPECT_EQ(first[2], 10113);
    EXPECT_EQ(first[3], 17515);

    mathMisc_SRand(12345);
    // Each starts at the opposite end of the range, so the first draw replaces it or equals it.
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
    // 100000 draws over 32768 values are about 3 per value. Even draws would miss some 5% of them,
    // leaving about 31200, so 30000 has some slack.
    EXPECT_GT(seen.size(), 30000u);

    mathMisc_SRand(1);
    // The same seed starts the sequence again, however many draws came before.
    EXPECT_EQ(mathMisc_Rand(), first[0]);
}

TEST(MathMisc, SharedGeneratorSequenceAndDraws)
{
    mathMisc_dwRandomState = 0;
    EXPECT_EQ(mathMisc_RandomNext(), 1013904223u);
    EXPECT_EQ(mathMisc_RandomNext(), 1196435762u);
    EXPECT_EQ(mathMisc_RandomNext(), 3519870697u);
    // The state is the last number returned, so saving and restoring this one variable replays the
    // draws.
    EXPECT_EQ(mathMisc_dwRandomState, 3519870697u);

    EXPECT_EQ(mathMisc_RandomFractionOf(0), 0.0f);
    EXPECT_EQ(mathMisc_RandomFractionOf(0xff800000u), 0.0f);   // only the low 23 bits count
    // The low 23 bits are divided by 2^23: 0x400000 is 2^22 and gives 0.5. The largest, 0x7fffff,
    // gives 1 - 2^-23, about 0.99999988, so 1 is never reached.
    EXPECT_EQ(mathMisc_RandomFractionOf(0x00400000u), 0.5f);
    EXPECT_LT(mathMisc_RandomFractionOf(0x007fffffu), 1.0f);
    EXPECT_GT(mathMisc_RandomFractionOf(0x007fffffu), 0.9999998f);

    // Host and client that share the state draw the same numbers.
    mathMisc_dwRandomState = 777;
    const int32_t a = mathMisc_RandomInt(1, 6);
    const float f = mathMisc_RandomFraction();
    // Both sides must make the same draws in the same order, since each draw moves the state on.
    mathMisc_dwRandomState = 777;
    EXPECT_EQ(mathMisc_RandomInt(1, 6), a);
    EXPECT_EQ(mathMisc_RandomFraction(), f);

    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 2000; ++i) {
        // Both ends count, so -2 to 3 has six possible results, and the flags check that the two
        // outer ones occur.
        const int32_t v = mathMisc_RandomInt(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        sawMin |= v == -2;
        sawMax |= v == 3;
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(mathMisc_RandomInt(5, 5), 5);
    // This range holds 2^32 values, a count that does not fit in 32 bits. What matters here is
    // that the call still returns.
    EXPECT_GE(mathMisc_RandomInt(INT32_MIN, INT32_MAX), INT32_MIN);

    const uint32_t before = stdDebug_nAssertions;
    // A reversed range counts one assertion and returns the first bound.
    EXPECT_EQ(mathMisc_RandomInt(4, 3), 4);
    EXPECT_EQ(stdDebug_nAssertions, before + 1);
}

TEST(MathMisc, SmallHelpers)
{
    struct P2 { uint32_t n, p; };
    // Exact powers stay as they are, 1025 goes up to 2048, and 0 gives 1. Above 2^31 no 32-bit
    // power of two is left, and the result is 1.
    for (const P2& c : {P2{0, 1}, P2{1, 1}, P2{2, 2}, P2{3, 4}, P2{1024, 1024}, P2{1025, 2048},
                        P2{0x80000000u, 0x80000000u}, P2{0x80000001u, 1}})
        EXPECT_EQ(mathMisc_NextPowerOfTwo(c.n), c.p) << c.n;

    const MathRectInt a = {0, 0, 10, 10};
    EXPECT_TRUE(mathMisc_RectsOverlap(a, {10, 10, 20, 20}));   // a shared corner counts
    EXPECT_TRUE(mathMisc_RectsOverlap(a, {2, 2, 3, 3}));
    // Edges are inclusive, so x from 0 to 10 touches a rectangle starting at 10 but not one
    // starting at 11.
    EXPECT_FALSE(mathMisc_RectsOverlap(a, {11, 0, 20, 10}));
    EXPECT_FALSE(mathMisc_RectsOverlap(a, {0, -5, 10, -1}));
    MathRectInt u = a;
    // Takes the smaller of the low corners and the larger of the high ones, axis by axis: y runs
    // from min(0, 4) = 0 to max(10, 12) = 12.
    mathMisc_RectUnionInt(&u, {-3, 4, 5, 12});
    EXPECT_EQ(u.x0, -3);
    EXPECT_EQ(u.y0, 0);
    EXPECT_EQ(u.x1, 10);
    EXPECT_EQ(u.y1, 12);

    EXPECT_NEAR(mathMisc_InvSqrt(4.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(mathMisc_InvSqrt(0.01f), 10.0f, 1e-3f);
}

// A hexagon in a plane turned off every axis, wound counter-clockwise seen
// from the front, and points on, above and below it; the oracle moves each
// point along the projection axis onto the plane and tests it in 3D against
// every edge with cross products about the normal.
struct TiltedPolygon
{
    Vector3 normal;
    std::vector<Vector3> vertices;   // the polygon's corners scattered among other points
    // Positions in vertices, listed in corner order.
    std::vector<uint32_t> indices;
    std::vector<Vector3> corners;    // the corners in order
};

TiltedPolygon MakeTiltedHexagon(Vector3 n)
{
    TiltedPolygon t;
    mathVector_Normalize3(&n);
    t.normal = n;
    Vector3 u;
    mathVector_Cross3(&u, n, {0.0f, 0.0f, 1.0f});
    // For a normal along z the cross product vanishes and gives no direction, so +x, which lies in
    // that plane, is used.
    if (mathVector_Normalize3(&u) < 1e-3f) u = {1.0f, 0.0f, 0.0f};
    Vector3 v;
    mathVector_Cross3(&v, n, u);
    const Vector3 centre = {3.0f, -2.0f, 1.5f};
    for (int i = 0; i < 6; ++i) {
        const float ang = 0.3f + static_cast<float>(i) * 6.2831853f / 6.0f;
        // Two long corners 120 degrees apart have the middle of their chord at 2.6 * cos 60 = 1.3
        // from the centre. The short corner between them, at 2.0, lies outside that chord, so the
        // outline never bends inwards.
        const float rad = i % 2 ? 2.0f : 2.6f;   // not regular, still convex
        const float cu = rad * std::cos(ang), cv = rad * std::sin(ang);
        t.corners.push_back({centre.x + cu * u.x + cv * v.x, centre.y + cu * u.y + cv * v.y,
                             centre.z + cu * u.z + cv * v.z});
    }
    // u x v = n, so increasing angle turns counter-clockwise about n.
    for (int i = 0; i < 6; ++i) {
        // Even slots hold points far from the polygon and odd slots hold the corners backwards. A
        // routine that ignored the indices would thus see the wrong outline.
        t.vertices.push_back({100.0f + static_cast<float>(i), 0.0f, 0.0f});
        t.vertices.push_back(t.corners[static_cast<size_t>(5 - i)]);
    }
    // Undoes the scattering: corner 0 was stored at i = 5, slot 11, and 2 * (5 - 0) + 1 = 11.
    for (int i = 0; i < 6; ++i) t.indices.push_back(static_cast<uint32_t>(2 * (5 - i) + 1));
    return t;
}

// Returns 0, 1 or 2 for x, y or z, whichever component of n is largest in size. On a tie z wins
// over y, and y over x.
int DroppedAxis(const Vector3& n)
{
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    if (az >= ay && az >= ax) return 2;
    return ay >= ax ? 1 : 0;
}

// Inside by the oracle; *pMargin is the smallest distance to an edge line.
bool OracleInside(const TiltedPolygon& t, Vector3 p, float* pMargin)
{
    // Moving p along axis k by d / nk brings its plane distance d to zero. nk is the largest
    // component of a unit normal, at least 0.577 in size, so the division is well behaved.
    const int k = DroppedAxis(t.normal);
    const float d = mathVector_Dot3(t.normal, p) - mathVector_Dot3(t.normal, t.corners[0]);
    const float nk = k == 0 ? t.normal.x : k == 1 ? t.normal.y : t.normal.z;
    (k == 0 ? p.x : k == 1 ? p.y : p.z) -= d / nk;
    bool inside = true;
    float margin = 1e30f;
    for (size_t i = 0; i < t.corners.size(); ++i) {
        const Vector3& V = t.corners[i];
        const Vector3& W = t.corners[(i + 1) % t.corners.size()];
        Vector3 e = {W.x - V.x, W.y - V.y, W.z - V.z}, q = {p.x - V.x, p.y - V.y, p.z - V.z}, c;
        mathVector_Cross3(&c, e, q);
        // The signed distance from the edge's line, positive on the inner side because the corners
        // run counter-clockwise about the normal.
        const float s = mathVector_Dot3(c, t.normal) / std::sqrt(mathVector_Dot3(e, e));
        if (s < 0.0f) inside = false;
        margin = std::fmin(margin, std::fabs(s));
    }
    *pMargin = margin;
    return inside;
}

TEST(MathMisc, PointInPolygonMatchesTheOracleOffTheAxes)
{
    // The largest component is in turn +z, -x, +y and -z, so different axes and signs are tried.
    // The last normal ties x with y.
    const Vector3 normals[] = {{0.3f, -0.5f, 0.8f}, {-0.9f, 0.2f, 0.35f}, {0.1f, 0.95f, -0.3f},
                               {0.2f, -0.3f, -0.9f}, {-0.6f, -0.6f, 0.5f}};
    for (const Vector3& n : normals) {
        const TiltedPolygon t = MakeTiltedHexagon(n);
        mathMisc_SRand(7);
        int inside = 0, outside = 0;
        for (int i = 0; i < 3000; ++i) {
            // Spreads the points over -4 to 4 around the hexagon's centre on each axis.
            const auto r = [] { return static_cast<float>(mathMisc_Rand()) / 32767.0f * 8.0f - 4.0f; };
            const Vector3 p = {3.0f + r(), -2.0f + r(), 1.5f + r()};
            float margin;
            const bool expect = OracleInside(t, p, &margin);
            if (margin < 1e-3f) continue;   // too near an edge for float to agree
            (expect ? inside : outside)++;
            ASSERT_EQ(mathMisc_PointInPolygon(p, t.normal, t.corners.data(), 6), expect) << i;
            ASSERT_EQ(mathMisc_PointInPolygonIndexed(p, t.normal, t.vertices.data(), 12, t.indices.data(), 6), expect)
                << i;
        }
        // Guards against a run in which nearly all points fall on one side and the agreement
        // proves little.
        EXPECT_GT(inside, 100);
        EXPECT_GT(outside, 100);
    }
}

TEST(MathMisc, CircleInPolygonAllowsTheRadiusOutsideEachEdge)
{
    // Oracle: for each edge, some point of the circle (sampled densely in the
    // projection plane) lies on the inner side of that edge's line.
    const TiltedPolygon t = MakeTiltedHexagon({0.4f, 0.3f, -0.85f});
    int a, b;
    // The circle lies in the plane of these two axes, not in the tilted plane of the polygon, so
    // radius is a length in the projection.
    mathVector_DominantAxes(t.normal, &a, &b);
    const auto ax = [](const Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    mathMisc_SRand(11);
    int hits = 0, misses = 0;
    for (int i = 0; i < 600; ++i) {
        const auto r = [] { return static_cast<float>(mathMisc_Rand()) / 32767.0f * 10.0f - 5.0f; };
        const Vector3 p = {3.0f + r(), -2.0f + r(), 1.5f + r()};
        const float radius = 0.75f;
        bool expect = true, nearBoundary = false;
        for (size_t e = 0; e < 6 && expect; ++e) {
            const Vector3& V = t.corners[e];
            const Vector3& W = t.corners[(e + 1) % 6];
            const float ea = ax(W, a) - ax(V, a), eb = ax(W, b) - ax(V, b);
            bool any = false;
            float best = -1e30f;
            // Steps of 0.1 degree bring best within about 3e-7 of the true maximum, far below the
            // 2e-3 band skipped as too close to call.
            for (int s = 0; s < 3600; ++s) {
                const float ang = static_cast<float>(s) * 6.2831853f / 3600.0f;
                const float qa = ax(p, a) + radius * std::cos(ang) - ax(V, a);
                const float qb = ax(p, b) + radius * std::sin(ang) - ax(V, b);
                // Points to the right of the edge in (a, b) count as inner, which relies on the
                // order in which DominantAxes returns the two axes.
                const float side = (qa * eb - qb * ea) / std::sqrt(ea * ea + eb * eb);
                best = std::fmax(best, side);
                if (side >= 0.0f) any = true;
            }
            if (std::fabs(best) < 2e-3f) nearBoundary = true;
            // An edge passes if its line is at most the radius away on the outer side. Since the
            // edges are judged one by one, a centre near a corner can pass although the corner
            // itself is further off than the radius.
            expect = any;
        }
        if (nearBoundary) continue;
        (expect ? hits : misses)++;
        ASSERT_EQ(mathMisc_CircleInPolygonIndexed(p, radius, t.normal, t.vertices.data(), 12, t.indices.data(), 6),
                  expect)
            << i;
        // A circle test that holds is never stricter than the point test.
        if (mathMisc_PointInPolygonIndexed(p, t.normal, t.vertices.data(), 12, t.indices.data(), 6)) {
            EXPECT_TRUE(expect);
        }
    }
    EXPECT_GT(hits, 50);
    EXPECT_GT(misses, 50);
}

TEST(MathMisc, PolygonTestRefusesWhatBoundsNothing)
{
    const TiltedPolygon t = MakeTiltedHexagon({0.3f, -0.5f, 0.8f});
    const Vector3 centre = {3.0f, -2.0f, 1.5f};
    // Shows that this centre is accepted, so each refusal below comes from the one argument that
    // was changed.
    ASSERT_TRUE(mathMisc_PointInPolygon(centre, t.normal, t.corners.data(), 6));
    std::vector<Vector3> reversed(t.corners.rbegin(), t.corners.rend());
    EXPECT_FALSE(mathMisc_PointInPolygon(centre, t.normal, reversed.data(), 6));   // wound the other way
    // Two corners enclose no area.
    EXPECT_FALSE(mathMisc_PointInPolygon(centre, t.normal, t.corners.data(), 2));
    EXPECT_FALSE(mathMisc_PointInPolygon(centre, t.normal, nullptr, 6));
    std::vector<uint32_t> bad = t.indices;
    // There are 12 vertices, so 11 is the last valid index. One bad index makes the indexed tests
    // refuse the whole polygon.
    bad[3] = 12;   // one past the vertex array
    EXPECT_FALSE(mathMisc_PointInPolygonIndexed(centre, t.normal, t.vertices.data(), 12, bad.data(), 6));
    EXPECT_FALSE(mathMisc_CircleInPolygonIndexed(centre, 1.0f, t.normal, t.vertices.data(), 12, bad.data(), 6));
    EXPECT_FALSE(mathMisc_PointInPolygonIndexed(centre, t.normal, t.vertices.data(), 12, nullptr, 6));
}

}  // namespace
