#pragma once
// The math library's chief header: vectors, matrices, angles, table
// trigonometry, integer and fast-distance helpers, intersection tests, the
// game's random numbers and a few small helpers.

#include <cstdint>

#include "math/mathAngle.h"
#include "math/mathFast.h"
#include "math/mathInt.h"
#include "math/mathIntersect.h"
#include "math/mathMatrix.h"
#include "math/mathMatrix44.h"
#include "math/mathTrig.h"
#include "math/mathVector.h"

// --- the standard random integer ---------------------------------------------
// 0 to MATHMISC_RAND_MAX, from one seedable generator. The C library's rand
// is not used anywhere: its range differs between platforms (glibc's reaches
// 2^31 - 1), and every chance in the game is this value divided by 32767.
constexpr int MATHMISC_RAND_MAX = 32767;

extern uint32_t mathMisc_dwRandSeed;

// Both generators begin a run from their first states (seed 1 and state 0),
// so a game started again draws what the first start drew.
void mathMisc_Startup();
void mathMisc_Shutdown();

void mathMisc_SRand(uint32_t seed);
int mathMisc_Rand();

// --- the shared generator ------------------------------------------------------
// One 32-bit linear congruential state for the whole game, drawn by
// treasure, shops, particles and combat. Host and clients write the state
// directly so that they draw the same numbers.
constexpr uint32_t MATHMISC_LCG_MULTIPLIER = 1664525u;
constexpr uint32_t MATHMISC_LCG_INCREMENT = 1013904223u;

extern uint32_t mathMisc_dwRandomState;

// Advances the state (modulo 2^32) and returns it.
inline uint32_t mathMisc_RandomNext()
{
    mathMisc_dwRandomState = mathMisc_dwRandomState * MATHMISC_LCG_MULTIPLIER + MATHMISC_LCG_INCREMENT;
    return mathMisc_dwRandomState;
}

// Turns a state into a fraction in [0, 1): its low 23 bits as the mantissa of
// a number in [1, 2), minus 1.
float mathMisc_RandomFractionOf(uint32_t state);

// One draw as a fraction in [0, 1).
inline float mathMisc_RandomFraction() { return mathMisc_RandomFractionOf(mathMisc_RandomNext()); }

// One draw as a whole number in [min, max]: min + trunc((max - min + 1) * r).
// min > max asserts and gives min.
int32_t mathMisc_RandomInt(int32_t min, int32_t max);

// --- small helpers -------------------------------------------------------------
struct MathRectInt
{
    int32_t x0, y0, x1, y1;
};

// Smallest power of two >= n; 1 for n < 2 (and for n beyond 2^31).
uint32_t mathMisc_NextPowerOfTwo(uint32_t n);
// Overlap of two rectangles; shared edges count.
bool mathMisc_RectsOverlap(const MathRectInt& a, const MathRectInt& b);
// Grows rect to hold other.
void mathMisc_RectUnionInt(MathRectInt* rect, const MathRectInt& other);
// 1 / sqrt(x) from the bit-pattern estimate and two Newton steps.
float mathMisc_InvSqrt(float x);

// --- polygons --------------------------------------------------------------------
// The 2D inside test the collision code uses on surfaces: the polygon and the
// point are projected on the two axes left when the normal's largest component
// is dropped (mathVector_DominantAxes), and the point is inside when, for every
// edge V->W (the last back to the first), (p - V)a * (W - V)b - (p - V)b * (W - V)a
// is not negative. So a polygon wound the other way round its normal holds
// nothing. Fewer than 3 vertices hold nothing.
bool mathMisc_PointInPolygon(const Vector3& p, const Vector3& normal, const Vector3* aVertices, uint32_t numVertices);
// The same on a list of indices into a vertex array; an index at or past
// numVertices holds nothing.
bool mathMisc_PointInPolygonIndexed(const Vector3& p, const Vector3& normal, const Vector3* aVertices,
                                    uint32_t numVertices, const uint32_t* aIndices, uint32_t numIndices);
// The circle variant: an edge the point lies outside fails only when the point
// is farther than r from the edge's line (the edge normalized in 2D); a
// degenerate edge bounds nothing.
bool mathMisc_CircleInPolygonIndexed(const Vector3& p, float r, const Vector3& normal, const Vector3* aVertices,
                                     uint32_t numVertices, const uint32_t* aIndices, uint32_t numIndices);
