#pragma once
// Table trigonometry in degrees: the only sines, cosines and tangents the
// game uses for placing, turning and projecting. Two quarter-wave tables of
// 4096 entries with linear interpolation, and short odd polynomials for the
// arcsine and the arctangent.

#include <algorithm>
#include <array>
#include <cstddef>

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
// no slope. The cosine reads it a quadrant on.
struct MathTrigSlope
{
    float value;
    float step;
};
constexpr int MATHTRIG_TURN_SIZE = 4 * MATHTRIG_TABLE_SIZE;
extern const std::array<MathTrigSlope, MATHTRIG_TURN_SIZE> mathTrig_aTurnTable;

// A non-finite angle is taken as 0. Inline and without branches on the
// quadrant, so a caller's loop runs it at the speed of its table reads.
inline void mathTrig_SinCos(float degrees, float* sine, float* cosine)
{
    // The step of mathTrig_Split over the whole turn: the index only rounds
    // up onto a quadrant's first step from below the quadrant (its j would
    // be 4096), and the split then takes the last step of the quadrant below.
    // -0 is read as 0: only the fraction keeps its sign, and it adds -0.
    const float w = mathAngle_Reduce360(degrees);
    const float x = w * MATHTRIG_INDEX_FACTOR;
    const int i = static_cast<int>(x);
    const float f = x - static_cast<float>(i);
    const int k = i - (w < 90.0f * static_cast<float>(i >> 12));
    const MathTrigSlope& s = mathTrig_aTurnTable[static_cast<size_t>(k)];
    const MathTrigSlope& c = mathTrig_aTurnTable[static_cast<size_t>((k + MATHTRIG_TABLE_SIZE) & (MATHTRIG_TURN_SIZE - 1))];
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
