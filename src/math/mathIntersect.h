#pragma once
// Intersection tests of the collision queries: moving points and spheres
// against thing shapes and planes, and static shapes against each other.
//
// Shapes: a sphere (centre, radius); an upright cylinder (base point,
// radius, height; the axis runs +z from the base); an oriented box (a
// Matrix34 whose axes are unit directions and whose position is the box
// origin, with extents measured along those axes from the origin).
// Moving tests take an origin, a unit direction and a length and report the
// distance along the direction at which contact begins. Touching counts as
// overlapping in every static test.

#include <cstdint>

#include "math/mathMatrix.h"

bool mathIntersect_SweepSphereSphere(const Vector3& origin, const Vector3& dir, float length, float radius0,
                                     const Vector3& centre, float radius1, float* distance);
// unused: a word no test reads, kept for the callers that pass it.
bool mathIntersect_SweepPointPlane(const Vector3& origin, const Vector3& dir, float length, uint32_t unused,
                                   const Vector3& normal, const Vector3& planePoint, float* distance);
bool mathIntersect_SweepCylinder(const Vector3& origin, const Vector3& dir, float length, const Vector3& base,
                                 float radius, float height, float* distance);
bool mathIntersect_SweepBox(const Vector3& origin, const Vector3& dir, float length, const Matrix34& box,
                            const BoundingBox& extents, float* distance);

bool mathIntersect_CylinderCylinder(const Vector3& base0, float radius0, float height0, const Vector3& base1,
                                    float radius1, float height1);
bool mathIntersect_CapsuleBox(const Vector3& base, float radius, float height, const Matrix34& box,
                              const BoundingBox& extents);
bool mathIntersect_SphereBox(const Vector3& centre, float radius, const Matrix34& box, const BoundingBox& extents);
// distance (may be null): the centre distance.
bool mathIntersect_SphereSphere(const Vector3& centre0, float radius0, const Vector3& centre1, float radius1,
                                float* distance);
// distance (may be null): the distance of the centre from the axis in x and y.
bool mathIntersect_SphereCylinder(const Vector3& centre, float radius, const Vector3& base, float cylRadius,
                                  float height, float* distance);

// Height of the plane n . p = d at the point's x and y; the point's own z for
// a vertical plane.
float mathIntersect_PlaneHeight(const Vector3& point, const Vector3& normal, float d);
