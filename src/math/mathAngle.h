#pragma once
// Angle wraps, in degrees. Every wrap ends for any input: a non-finite angle
// (infinite or NaN) becomes 0, so nothing downstream turns it into a table
// index; huge values are reduced exactly with fmod.

#include "math/mathVector.h"

#include <cmath>

float mathAngle_Wrap360Fmod(float a);        // into [0, 360) by fmod, for any value

// Into [0, 360). Inline and without fmod for the angles a game turns
// through, giving fmod's value bit for bit: below 2^24 the whole turns 360k
// are exact floats, and for |a| >= 256 so is a - 360k (a multiple of a's
// step below 512); for smaller negative a, a + 360 is rounded once, as the
// addition after fmod rounds it.
// As mathAngle_Wrap360 but -0 stays -0, for callers that only scale it.
inline float mathAngle_Reduce360(float a)
{
    if (!(a > -16777216.0f && a < 16777216.0f)) return mathAngle_Wrap360Fmod(a);   // huge or not finite
    const float turns = static_cast<float>(static_cast<int>(a * (1.0f / 360.0f)));
    float r = a - 360.0f * turns;
    // Truncation leaves a negative remainder, and the quotient may round
    // across a whole turn; just below 0, r + 360 may round to 360 itself.
    r += r < 0.0f ? 360.0f : 0.0f;
    r -= r >= 360.0f ? 360.0f : 0.0f;
    return r;
}

inline float mathAngle_Wrap360(float a) { return mathAngle_Reduce360(a) + 0.0f; }   // + 0: no negative zero

float mathAngle_Wrap180(float a);            // into (-180, 180]
void mathAngle_Wrap3(Angles3* angles);       // each into [-180, 180]; in-range values untouched
float mathAngle_Difference(float a, float b);  // shortest turn from a to b, in [-180, 180]

// True when all three angles are finite. Loaders of files and network
// messages refuse records that fail it.
bool mathAngle_IsFinite3(const Angles3& angles);
