#include "math/mathTrig.h"

#include <cmath>
#include <cstdint>

#include "math/mathAngle.h"

namespace {

// The tables are built by the compiler, so they are constant data of the
// program and do not depend on the C library's trigonometry.

constexpr double MATHTRIG_HALF_PI = 1.57079632679489661923;

// Sine by its Taylor series, for 0 <= x <= pi/2 (where it converges fast and
// stays accurate to the last bit of a double).
constexpr double mathTrig_SeriesSin(double x)
{
    double term = x;
    double sum = x;
    const double x2 = x * x;
    for (int n = 1; n < 40; ++n) {
        term *= -x2 / static_cast<double>((2 * n) * (2 * n + 1));
        sum += term;
        if (term < 1e-22 && term > -1e-22) break;
    }
    return sum;
}

constexpr double mathTrig_StepSin(int k)
{
    return mathTrig_SeriesSin(static_cast<double>(k) * (MATHTRIG_HALF_PI / MATHTRIG_TABLE_SIZE));
}

constexpr std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_BuildSin()
{
    std::array<float, MATHTRIG_TABLE_SIZE> s{};
    for (int k = 0; k < MATHTRIG_TABLE_SIZE; ++k) {
        // Cut, not rounded, to six decimals: the last entry is 0.999999.
        const int64_t micro = static_cast<int64_t>(mathTrig_StepSin(k) * 1e6);
        s[k] = static_cast<float>(static_cast<double>(micro) / 1e6);
    }
    return s;
}

constexpr std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_BuildTan()
{
    std::array<float, MATHTRIG_TABLE_SIZE> t{};
    for (int k = 0; k < MATHTRIG_TABLE_SIZE; ++k) {
        // The cosine is the sine of the complement, accurate near 90 degrees.
        t[k] = static_cast<float>(mathTrig_StepSin(k) / mathTrig_StepSin(MATHTRIG_TABLE_SIZE - k));
    }
    // The last step keeps the value the game has always used.
    t[MATHTRIG_TABLE_SIZE - 1] = 2607.0725f;
    return t;
}

// Quadrant q reads the quarter wave forward (even q) or mirrored from 4095
// (odd q), negated in the lower half turn. -(v + d f) is -v + (-d) f bit for
// bit, so the signs go into the entries.
constexpr std::array<MathTrigSlope, MATHTRIG_TURN_TABLE_SIZE> mathTrig_BuildTurn()
{
    const std::array<float, MATHTRIG_TABLE_SIZE> S = mathTrig_BuildSin();
    std::array<MathTrigSlope, MATHTRIG_TURN_TABLE_SIZE> t{};
    constexpr float ends[4] = {1.0f, 0.0f, -1.0f, 0.0f};
    for (int q = 0; q < 4; ++q) {
        const float sign = q >= 2 ? -1.0f : 1.0f;
        for (int j = 0; j < MATHTRIG_TABLE_SIZE - 1; ++j) {
            const int from = q & 1 ? MATHTRIG_TABLE_SIZE - 1 - j : j;
            const int to = q & 1 ? from - 1 : from + 1;
            t[MATHTRIG_TABLE_SIZE * q + j] = {sign * S[from], sign * (S[to] - S[from])};
        }
        t[MATHTRIG_TABLE_SIZE * q + MATHTRIG_TABLE_SIZE - 1] = {ends[q], 0.0f};
    }
    for (int k = MATHTRIG_TURN_SIZE; k < MATHTRIG_TURN_TABLE_SIZE; ++k) t[k] = t[k - MATHTRIG_TURN_SIZE];
    return t;
}

float mathTrig_ASinPoly(float x, int order)
{
    float sign = 1.0f;
    float X = x;
    if (X < 0.0f) {
        sign = -1.0f;
        X = -X;
    }
    // Callers feed ratios that can round past 1; sqrt(1 - X^2) must not go NaN.
    if (X > 1.0f) X = 1.0f;
    const bool high = X > MATHTRIG_ASIN_SWITCH;
    const float v = high ? std::sqrt(1.0f - X * X) : X;
    const float v2 = v * v;
    float p;
    switch (order) {
    case 3: p = v + 0.212749f * v2 * v; break;
    case 5: p = v + v2 * v / 6.0f + 0.105502f * v2 * v2 * v; break;
    default: p = v + v2 * v / 6.0f + 0.075f * v2 * v2 * v + 0.066797f * v2 * v2 * v2 * v; break;
    }
    float deg = p * MATHTRIG_DEGREES_PER_RADIAN;
    if (high) deg = 90.0f - deg;
    return sign * deg;
}

float mathTrig_Atan2Poly(float a, float b, int order)
{
    if (a == 0.0f && b == 0.0f) return 0.0f;
    const float A = std::fabs(a), B = std::fabs(b);
    const float r = B <= A ? B / A : A / B;
    const float r2 = r * r;
    float q;
    switch (order) {
    case 3: q = r - 0.22629f * r2 * r; break;
    case 5: q = r - r2 * r / 3.0f + 0.12366f * r2 * r2 * r; break;
    case 7: q = r - r2 * r / 3.0f + r2 * r2 * r / 5.0f - 0.08392f * r2 * r2 * r2 * r; break;
    default:
        q = r - r2 * r / 3.0f + r2 * r2 * r / 5.0f - r2 * r2 * r2 * r / 7.0f + 0.063235f * r2 * r2 * r2 * r2 * r;
        break;
    }
    float t = q * MATHTRIG_DEGREES_PER_RADIAN;
    if (A >= B) t = 90.0f - t;
    t = 90.0f - t;
    if (a < 0.0f) t = 180.0f - t;
    return b < 0.0f ? t : 0.0f - t;
}

}  // namespace

constinit const std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_aSinTable = mathTrig_BuildSin();
constinit const std::array<float, MATHTRIG_TABLE_SIZE> mathTrig_aTanTable = mathTrig_BuildTan();
constinit const std::array<MathTrigSlope, MATHTRIG_TURN_TABLE_SIZE> mathTrig_aTurnTable = mathTrig_BuildTurn();

float mathTrig_WrapFar(float degrees) { return mathAngle_Wrap360Fmod(degrees); }

float mathTrig_Tan(float degrees)
{
    const MathTrigStep st = mathTrig_Split(degrees);
    const int j = st.j;
    const auto& T = mathTrig_aTanTable;
    if (st.q == 0 || st.q == 2) {
        // Over the last step the value swings from +T[4095] to -T[4095].
        const float next = j == MATHTRIG_TABLE_SIZE - 1 ? -T[MATHTRIG_TABLE_SIZE - 1] : T[j + 1];
        return T[j] + (next - T[j]) * st.f;
    }
    const float next = j == MATHTRIG_TABLE_SIZE - 1 ? T[0] : -T[4094 - j];
    return -T[4095 - j] + (next + T[4095 - j]) * st.f;
}

float mathTrig_ASin3(float x) { return mathTrig_ASinPoly(x, 3); }
float mathTrig_ASin5(float x) { return mathTrig_ASinPoly(x, 5); }
float mathTrig_ASin7(float x) { return mathTrig_ASinPoly(x, 7); }

float mathTrig_Atan2Order3(float a, float b) { return mathTrig_Atan2Poly(a, b, 3); }
float mathTrig_Atan2Order5(float a, float b) { return mathTrig_Atan2Poly(a, b, 5); }
float mathTrig_Atan2Order7(float a, float b) { return mathTrig_Atan2Poly(a, b, 7); }
float mathTrig_Atan2Order9(float a, float b) { return mathTrig_Atan2Poly(a, b, 9); }

float mathTrig_Power(float x, int n)
{
    float r = x;
    for (int i = 1; i < n; ++i) r *= x;
    return r;
}
