#pragma once
// Table trigonometry in degrees: the only sines, cosines and tangents the
// game uses for placing, turning and projecting. Two quarter-wave tables of
// 4096 entries with linear interpolation, and short odd polynomials for the
// arcsine and the arctangent.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include <emmintrin.h>

#include "math/mathAngle.h"

constexpr int MATHTRIG_TABLE_SIZE = 4096;
constexpr float MATHTRIG_INDEX_FACTOR = 45.511112f;     // table steps per degree (4096 / 90)
constexpr float MATHTRIG_DEGREES_PER_RADIAN = 57.295784f;
constexpr float MATHTRIG_ASIN_SWITCH = 0.70710677f;     // sin 45

// S[k] = sin(k * 90/4096 degrees) cut to 6 decimals: S[0] = 0, S[4095] = 0.999999.
extern const std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_aSinTable;
// T[k] = tan(k * 90/4096 degrees): T[0] = 0, T[4095] = 2607.0725.
extern const std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_aTanTable;

// Wrapped angle split into quadrant, table step and fraction of the step.
struct MathTrigStep
{
    int q;   // 0..3
    int j;   // 0..4095 within the quadrant
    float f; // 0..1 within the step
};

inline MathTrigStep mathTrig_Split(float degrees)
{
    const float w = mathAngle_Wrap360(degrees);   // finite, in [0, 360)
    MathTrigStep st;
    st.q = (w >= 90.0f) + (w >= 180.0f) + (w >= 270.0f);
    const float x = w * MATHTRIG_INDEX_FACTOR;
    const int i = static_cast<int>(x);
    st.f = x - static_cast<float>(i);
    // Rounding at a quadrant boundary must not step outside the table.
    st.j = std::clamp(i - MATHTRIG_TABLE_SIZE * st.q, 0, MATHTRIG_TABLE_SIZE - 1);
    return st;
}

// The sine table unfolded over the whole turn, read by SinCos: entry
// 4096 q + j holds the sine's value and its slope over the step (the next
// entry's value less this one's) as the quarter-wave reads give them, signs
// included, and each quadrant's last step holds the quadrant's exact end with
// no slope. The cosine reads it a quadrant on, so the first quadrant and one
// step more follow the turn again: the cosine's index needs no wrap, and an
// angle that wraps to 360 itself (its step has no fraction) reads as 0.
struct MathTrigSlope
{
    float value;
    float step;
};
constexpr int MATHTRIG_TURN_SIZE = 4 * MATHTRIG_TABLE_SIZE;
constexpr int MATHTRIG_TURN_TABLE_SIZE = MATHTRIG_TURN_SIZE + MATHTRIG_TABLE_SIZE + 1;
extern const std::array<MathTrigSlope, MATHTRIG_TURN_TABLE_SIZE> mathTrig_aTurnTable;

// The wrap by fmod, for what the fast wraps leave: angles at or beyond 2^24
// degrees, infinite or NaN, and the rare angle a hair from a whole turn
// whose rounded quotient lands on the wrong side of it.
float mathTrig_WrapFar(float degrees);

// An angle wrapped into [0, 360] to the value of mathAngle_Wrap360, except
// that 360 itself may come back where the wrap gives 0: the turn table reads
// both alike.
inline float mathTrig_WrapForTable(float a)
{
    // Nearly every angle the game turns lies within a turn of 0; those take
    // the turn if negative, rounded once as fmod's remainder plus 360 is (it
    // may round to 360 itself), and the sum alone tells whether it was such an
    // angle: it lands in [+0, 360] only if so. The select is a compare's mask,
    // kept in the vector unit with the add. -0 takes +0 and stays here (-0 + 0
    // is +0); NaN fails the test of its bits.
    const float near = a + (a < 0.0f ? 360.0f : 0.0f);
    if (std::bit_cast<uint32_t>(near) <= 0x43b40000u) [[likely]]   // +0 to 360
        return near;
    // Farther angles take away the whole turns below them: n is the quotient
    // less a half, rounded to an integer (adding and taking away 1.5 * 2^23),
    // which is the floor of a / 360 but where the quotient's own rounding
    // carried it across an integer. Below 2^24 both 360 n and a - 360 n are
    // exact, so a positive angle gets fmod's value and a negative one fmod's
    // remainder plus 360, rounded once. An n one off leaves the range; that
    // and the far angles go to fmod. (Float arithmetic is kept strict: no
    // fast-math folding.)
    const uint32_t magnitude = std::bit_cast<uint32_t>(a) & 0x7fffffffu;
    const float n = ((a * (1.0f / 360.0f) - 0.5f) + 12582912.0f) - 12582912.0f;
    const float w = a - n * 360.0f;
    if ((magnitude >= 0x4b800000u) | (std::bit_cast<uint32_t>(w) > 0x43b40000u)) [[unlikely]]   // 2^24, 360
        return mathTrig_WrapFar(a);
    return w;
}

// A non-finite angle is taken as 0. Inline, and branch-free for the angles
// within a turn of 0 but for the test of their size, so a caller's loop runs
// it at the speed of its table reads.
inline void mathTrig_SinCos(float degrees, float* sine, float* cosine)
{
    const float w = mathTrig_WrapForTable(degrees);
    // The step and its fraction. The index never rounds up onto a quadrant's
    // first step from below it (every float below 90, 180 and 270 lands on
    // the step before), so the quadrant is the index's top bits.
    // The truncation is made once, in the vector unit, for both the index
    // and its fraction (the scalar conversions would take the index to an
    // integer register and back). The index, unsigned, addresses the table
    // as it is, and the cosine's entry is the sine's address plus a constant.
    const float x = w * MATHTRIG_INDEX_FACTOR;
#if defined(__clang__)
    const __m128 xv = _mm_set_ss(x);
#else
    // GCC zeroes the other lanes for _mm_set_ss through an integer register;
    // the empty asm hands x's register to the vector unit as it is (what the
    // other lanes hold is truncated and never read).
    __m128 xv;
    asm("" : "=x"(xv) : "0"(x));
#endif
    const __m128i iv = _mm_cvttps_epi32(xv);
    const float f = x - _mm_cvtss_f32(_mm_cvtepi32_ps(iv));
    const uint32_t i = static_cast<uint32_t>(_mm_cvtsi128_si32(iv));
    const MathTrigSlope* const entry = mathTrig_aTurnTable.data() + i;
    const MathTrigSlope& s = entry[0];
    const MathTrigSlope& c = entry[MATHTRIG_TABLE_SIZE];
    *sine = s.value + s.step * f;
    *cosine = c.value + c.step * f;
}

float mathTrig_Tan(float degrees);

// Arcsine in degrees by polynomials of order 3, 5 and 7; x is held to [-1, 1].
float mathTrig_ASin3(float x);
float mathTrig_ASin5(float x);
float mathTrig_ASin7(float x);

// -atan2(b, a) in degrees: the angle from +a toward -b, in [-180, 180]; 0 for
// (0, 0). With a = direction.y and b = direction.x it is the yaw that turns +y
// toward the direction.
float mathTrig_Atan2Order3(float a, float b);
float mathTrig_Atan2Order5(float a, float b);
float mathTrig_Atan2Order7(float a, float b);
float mathTrig_Atan2Order9(float a, float b);

// x multiplied by itself n - 1 times; n <= 1 gives x.
float mathTrig_Power(float x, int n);
