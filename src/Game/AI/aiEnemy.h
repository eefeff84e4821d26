#pragma once
// How a fighting actor finds, keeps, closes in on and chases its target, and
// the target tests the whole AI uses.

#include <functional>

#include "math/mathVector.h"

class GameActor;

// A direction turned about the vertical by an angle in degrees.
Vector3 aiEnemy_RotateZ(const Vector3& dir, float degrees);

// The nearest living actor or player within the radius, other than a, that
// the test accepts; null for none.
GameActor* aiEnemy_Nearest(GameActor* a, float radius, const std::function<bool(GameActor*)>& accept);
