#pragma once
// Angle wraps, in degrees. Every wrap ends for any input: a non-finite angle
// (infinite or NaN) becomes 0, so nothing downstream turns it into a table
// index; huge values are reduced exactly with fmod.

#include "math/mathVector.h"

float mathAngle_Wrap360(float a);            // into [0, 360)
float mathAngle_Wrap180(float a);            // into (-180, 180]
void mathAngle_Wrap3(Angles3* angles);       // each into [-180, 180]; in-range values untouched
float mathAngle_Difference(float a, float b);  // shortest turn from a to b, in [-180, 180]

// True when all three angles are finite. Loaders of files and network
// messages refuse records that fail it.
bool mathAngle_IsFinite3(const Angles3& angles);
