/*
 * Holds two independent random generators, small integer and rectangle helpers, a fast inverse
 * square root and a 2D polygon test. mathMisc_Rand advances mathMisc_dwRandSeed, while
 * mathMisc_RandomInt draws from mathMisc_dwRandomState through the header's inline functions, so
 * seeding with mathMisc_SRand leaves the second sequence alone. The public polygon tests all lead
 * to PolygonTestIndexed, which walks the edges and stops at the first that fails.
 */
#include "math/mathMisc.h"

#include <cmath>
#include <cstring>

#include "base/stdDebug.h"

uint32_t mathMisc_dwRandSeed = 1;
uint32_t mathMisc_dwRandomState = 0;

void mathMisc_Startup()
{
    mathMisc_dwRandSeed = 1;
    mathMisc_dwRandomState = 0;
}

void mathMisc_Shutdown() { mathMisc_Startup(); }

void mathMisc_SRand(uint32_t seed) { mathMisc_dwRandSeed = seed; }

int mathMisc_Rand()
{
    // The portable generator of the C standard's own example: 15 bits from
    // the high half of a 32-bit congruential state.
    mathMisc_dwRandSeed = mathMisc_dwRandSeed * 1103515245u + 12345u;
    // From seed 1 the state becomes 1103527590 and the result is 16838.
    return static_cast<int>((mathMisc_dwRandSeed >> 16) & 0x7fffu);
}

float mathMisc_RandomFractionOf(uint32_t state)
{
    // 0x3f800000 is the pattern of 1.0f, so the low bits only fill the mantissa. A state of
    // 0x00400000 gives 1.5 and so returns 0.5; the largest result is 1 - 2^-23. The state's top
    // nine bits have no effect.
    const uint32_t bits = 0x3f800000u | (state & 0x007fffffu);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f - 1.0f;
}

int32_t mathMisc_RandomInt(int32_t min, int32_t max)
{
    // Returns before drawing, so a refused call does not advance the shared state; min equal to
    // max still uses up one draw.
    if (!STD_ASSERT(min <= max)) return min;
    const float r = mathMisc_RandomFraction();
    // Taken in double because max - min + 1 can reach 2^32, which overflows int32_t. For 1 to 6
    // the span is 6, and r = 0.5 gives 1 + 3 = 4.
    const double span = static_cast<double>(max) - static_cast<double>(min) + 1.0;
    int64_t v = static_cast<int64_t>(min) + static_cast<int64_t>(span * static_cast<double>(r));
    // r < 1, yet keep the ends exact whatever the rounding did.
    if (v > max) v = max;
    return static_cast<int32_t>(v);
}

uint32_t mathMisc_NextPowerOfTwo(uint32_t n)
{
    // Beyond 2^31 the shift below would carry p to 0 and the loop would never end.
    if (n < 2 || n > 0x80000000u) return 1;
    uint32_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// Expects x0 <= x1 and y0 <= y1 in both rectangles.
bool mathMisc_RectsOverlap(const MathRectInt& a, const MathRectInt& b)
{
    return a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1;
}

void mathMisc_RectUnionInt(MathRectInt* rect, const MathRectInt& other)
{
    if (other.x0 < rect->x0) rect->x0 = other.x0;
    if (other.y0 < rect->y0) rect->y0 = other.y0;
    if (other.x1 > rect->x1) rect->x1 = other.x1;
    if (other.y1 > rect->y1) rect->y1 = other.y1;
}

float mathMisc_InvSqrt(float x)
{
    uint32_t i;
    std::memcpy(&i, &x, sizeof i);
    // Halving the bit pattern halves the exponent and the subtraction negates it, giving a first
    // guess at x^-0.5. This holds only for positive x; zero yields a large finite number, not
    // infinity.
    i = 0x5f3759dfu - (i >> 1);
    float y;
    std::memcpy(&y, &i, sizeof y);
    const float half = 0.5f * x;
    y = y * (1.5f - half * y * y);
    y = y * (1.5f - half * y * y);
    return y;
}

namespace {

float PolygonAxis(const Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// One edge of the inside test: true when the point passes it.
bool PolygonEdgePasses(const Vector3& p, const Vector3& V, const Vector3& W, int a, int b, bool circle, float r)
{
    const float ea = PolygonAxis(W, a) - PolygonAxis(V, a), eb = PolygonAxis(W, b) - PolygonAxis(V, b);
    const float qa = PolygonAxis(p, a) - PolygonAxis(V, a), qb = PolygonAxis(p, b) - PolygonAxis(V, b);
    // The sign tells the side of the edge's line, and the size is the distance from it times the
    // edge length. With V = (0, 0), W = (0, 2) and p = (-1, 0) it is -2, a distance of 1 outside,
    // which a circle of radius 1 still passes.
    const float cross = qa * eb - qb * ea;
    if (cross >= 0.0f) return true;
    if (!circle) return false;
    const float len = std::sqrt(ea * ea + eb * eb);
    // An edge of zero length already passed with a cross of 0; this catches edges so short that
    // their squares underflow, before the division.
    if (!(len > 0.0f)) return true;
    return !(cross / len < -r);
}

// Null aIndices means the vertices are taken in array order. The distance allowed by r is measured
// to each edge's endless line, not to its segment.
bool PolygonTestIndexed(const Vector3& p, const Vector3& normal, const Vector3* aVertices, uint32_t numVertices,
                        const uint32_t* aIndices, uint32_t numIndices, bool circle, float r)
{
    if (!aVertices || numIndices < 3) return false;
    int a, b;
    mathVector_DominantAxes(normal, &a, &b);
    for (uint32_t i = 0; i < numIndices; ++i) {
        const uint32_t vi = aIndices ? aIndices[i] : i;
        // The remainder closes the polygon: with 4 indices, i = 3 pairs the last vertex with the
        // first.
        const uint32_t wi = aIndices ? aIndices[(i + 1) % numIndices] : (i + 1) % numIndices;
        if (vi >= numVertices || wi >= numVertices) return false;
        if (!PolygonEdgePasses(p, aVertices[vi], aVertices[wi], a, b, circle, r)) return false;
    }
    return true;
}

}  // namespace

bool mathMisc_PointInPolygon(const Vector3& p, const Vector3& normal, const Vector3* aVertices, uint32_t numVertices)
{
    return PolygonTestIndexed(p, normal, aVertices, numVertices, nullptr, numVertices, false, 0.0f);
}

bool mathMisc_PointInPolygonIndexed(const Vector3& p, const Vector3& normal, const Vector3* aVertices,
                                    uint32_t numVertices, const uint32_t* aIndices, uint32_t numIndices)
{
    // Refused here because PolygonTestIndexed would take a null list as plain vertex order.
    if (!aIndices) return false;
    return PolygonTestIndexed(p, normal, aVertices, numVertices, aIndices, numIndices, false, 0.0f);
}

bool mathMisc_CircleInPolygonIndexed(const Vector3& p, float r, const Vector3& normal, const Vector3* aVertices,
                                     uint32_t numVertices, const uint32_t* aIndices, uint32_t numIndices)
{
    if (!aIndices) return false;
    return PolygonTestIndexed(p, normal, aVertices, numVertices, aIndices, numIndices, true, r);
}
