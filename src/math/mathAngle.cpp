#include "math/mathAngle.h"

#include <cmath>

float mathAngle_Wrap360Fmod(float a)
{
    if (!std::isfinite(a)) return 0.0f;
    float r = std::fmod(a, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative remainder plus 360 rounds to 360 itself.
    if (r >= 360.0f) r -= 360.0f;
    return r + 0.0f;   // no negative zero
}

float mathAngle_Wrap180(float a)
{
    const float r = mathAngle_Wrap360(a);
    return r > 180.0f ? r - 360.0f : r;
}

void mathAngle_Wrap3(Angles3* angles)
{
    for (int i = 0; i < 3; ++i) {
        float v = (*angles)[i];
        if (!std::isfinite(v)) {
            v = 0.0f;
        } else if (v < -180.0f || v > 180.0f) {
            // Same result as stepping by 360 until inside, in one exact step.
            v = std::fmod(v, 360.0f);
            if (v > 180.0f) v -= 360.0f;
            else if (v < -180.0f) v += 360.0f;
        }
        (*angles)[i] = v;
    }
}

float mathAngle_Difference(float a, float b)
{
    return mathAngle_Wrap180(b - a);
}

bool mathAngle_IsFinite3(const Angles3& angles)
{
    return std::isfinite(angles.pitch) && std::isfinite(angles.roll) && std::isfinite(angles.yaw);
}
