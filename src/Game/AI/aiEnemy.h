#pragma once
// How a fighting actor finds, keeps, closes in on and chases its target, and
// the target tests the whole AI uses.

#include "math/mathVector.h"

// A direction turned about the vertical by an angle in degrees.
Vector3 aiEnemy_RotateZ(const Vector3& dir, float degrees);
