#pragma once
// Table trigonometry in degrees: the only sines, cosines and tangents the
// game uses for placing, turning and projecting. Two quarter-wave tables of
// 4096 entries with linear interpolation, and short odd polynomials for the
// arcsine and the arctangent.

#include <array>

constexpr int MATHTRIG_TABLE_SIZE = 4096;
constexpr float MATHTRIG_INDEX_FACTOR = 45.511112f;     // table steps per degree (4096 / 90)
constexpr float MATHTRIG_DEGREES_PER_RADIAN = 57.295784f;
constexpr float MATHTRIG_ASIN_SWITCH = 0.70710677f;     // sin 45

// S[k] = sin(k * 90/4096 degrees) cut to 6 decimals: S[0] = 0, S[4095] = 0.999999.
extern const std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_aSinTable;
// T[k] = tan(k * 90/4096 degrees): T[0] = 0, T[4095] = 2607.0725.
extern const std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_aTanTable;

// A non-finite angle is taken as 0.
void mathTrig_SinCos(float degrees, float* sine, float* cosine);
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
