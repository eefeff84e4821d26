/*
 * Estimates a vector's length without a square root: the helpers drop the signs and order the
 * components by size, then a weighted sum stands in for the true length.
 */
#include "math/mathFast.h"

#include <algorithm>
#include <cmath>

namespace {

void mathFast_Sort2(float x, float y, float* hi, float* lo)
{
    x = std::fabs(x);
    y = std::fabs(y);
    *hi = std::max(x, y);
    *lo = std::min(x, y);
}

void mathFast_Sort3(float x, float y, float z, float* hi, float* mid, float* lo)
{
    float v[3] = {std::fabs(x), std::fabs(y), std::fabs(z)};
    std::sort(v, v + 3);
    *lo = v[0];
    *mid = v[1];
    *hi = v[2];
}

}  // namespace

float mathFast_Distance2Half(float x, float y)
{
    float hi, lo;
    mathFast_Sort2(x, y, &hi, &lo);
    // For (3, 4) this gives 4 + 1.5 = 5.5, where the true length is 5.
    return hi + 0.5f * lo;
}

float mathFast_Distance2Quarter(float x, float y)
{
    float hi, lo;
    mathFast_Sort2(x, y, &hi, &lo);
    return hi + 0.25f * lo;
}

float mathFast_Distance2ThreeEighths(float x, float y)
{
    float hi, lo;
    mathFast_Sort2(x, y, &hi, &lo);
    return hi + 0.375f * lo;
}

float mathFast_Distance2Max(float x, float y)
{
    float hi, lo;
    mathFast_Sort2(x, y, &hi, &lo);
    // The second term takes over once lo exceeds an eighth of hi: (8, 1) gives 8 either way, (4,
    // 3) gives 3.5 + 3 = 6.5.
    return std::max(hi, 0.875f * hi + lo);
}

float mathFast_Distance3Half(float x, float y, float z)
{
    float hi, mid, lo;
    mathFast_Sort3(x, y, z, &hi, &mid, &lo);
    return hi + 0.5f * mid + 0.5f * lo;
}

float mathFast_Distance3A(float x, float y, float z)
{
    float hi, mid, lo;
    mathFast_Sort3(x, y, z, &hi, &mid, &lo);
    // For (1, 2, 2), of length 3, this gives 2 + 0.625 + 0.5 = 3.125.
    return hi + 0.3125f * mid + 0.5f * lo;
}

float mathFast_Distance3B(float x, float y, float z)
{
    float hi, mid, lo;
    mathFast_Sort3(x, y, z, &hi, &mid, &lo);
    return hi + 0.34375f * mid + 0.5f * lo;
}
