#pragma once
// Rigid placements: Matrix34 (three axes and a position) and Matrix44, and
// the Matrix34 operations. Column vectors: a point p maps to
// x * p.x + y * p.y + z * p.z + pos, so the axes are the columns of the
// rotation R. A thing's y axis is its forward direction.
//
// Two Euler orders are in use, and they are not interchangeable:
// - mathMatrix_FromAngles (and RotateByAngles, RotateLocal, RotateWorld):
//   Rz(yaw) * Ry(roll) * Rx(pitch);
// - mathMatrix_FromAnglesPos and every Matrix44 builder:
//   Rz(yaw) * Rx(pitch) * Ry(roll), which mathMatrix_ToAngles inverts.
// They agree whenever pitch or roll is zero.

#include "math/mathVector.h"

struct Matrix34
{
    Vector3 x, y, z;   // axes: the columns of the rotation
    Vector3 pos;       // position
};

// 16 floats in four columns of four: element index = column * 4 + row. The
// position lies in elements 12 to 14 and element 15 is 1 for placements.
struct Matrix44
{
    float m[16];
};

static_assert(sizeof(Matrix34) == 48 && sizeof(Matrix44) == 64);

extern const Matrix34 mathMatrix_identity;
extern const Matrix44 mathMatrix44_identity;

void mathMatrix_Identity(Matrix34* m);
void mathMatrix_Copy(Matrix34* dest, const Matrix34& src);
void mathMatrix_To44(Matrix44* dest, const Matrix34& src);

// Rz(a[2]) * Ry(a[1]) * Rx(a[0]), position zero.
void mathMatrix_FromAngles(Matrix34* m, const Angles3& angles);
// Rz(a[2]) * Rx(a[0]) * Ry(a[1]) with the given position.
void mathMatrix_FromAnglesPos(Matrix34* m, const Angles3& angles, const Vector3& position);
// Ry(a[1]) * Rx(a[0]) * Rz(a[2]), position zero.
void mathMatrix_FromAnglesReversed(Matrix34* m, const Angles3& angles);
// The transpose of the FromAnglesPos rotation, with position -position (the
// position is not rotated).
void mathMatrix_FromAnglesPosInverse(Matrix34* m, const Angles3& angles, const Vector3& position);

void mathMatrix_Translation(Matrix34* m, const Vector3& v);
void mathMatrix_Scale(Matrix34* m, const Vector3& s);

// y axis = the unit direction, x axis = direction x up, z = x x y.
void mathMatrix_FromDirection(Matrix34* m, const Vector3& direction);
// Rotation by the angle about a unit axis; position zero.
void mathMatrix_AxisAngle(Matrix34* m, const Vector3& axis, float degrees);
// Placed at the eye with its y axis toward the target, turned by the roll
// about that axis. Eye equal to target leaves m as it was.
void mathMatrix_LookAt(Matrix34* m, const Vector3& eye, const Vector3& target, float roll);
// The angles that mathMatrix_FromAnglesPos turns back into m's axes.
void mathMatrix_ToAngles(const Matrix34& m, Angles3* out);

// z = x x y, then y and z normalized, x = y x z. Returns |z| before
// normalizing.
float mathMatrix_Orthonormalize(Matrix34* m);
// Rotation transposed, position -(R^T * position).
void mathMatrix_InvertRigid(Matrix34* dest, const Matrix34& src);

// dest = a * b: b is applied first.
void mathMatrix_Multiply(Matrix34* dest, const Matrix34& a, const Matrix34& b);
void mathMatrix_PostMultiply(Matrix34* m, const Matrix34& b);   // m = m * b
void mathMatrix_PreMultiply(Matrix34* m, const Matrix34& b);    // m = b * m

void mathMatrix_RotateLocal(Matrix34* m, const Angles3& angles);   // m = m * FromAngles
void mathMatrix_RotateWorld(Matrix34* m, const Angles3& angles);   // m = FromAngles * m
void mathMatrix_TranslateLocal(Matrix34* m, const Vector3& v);     // m = m * translation
void mathMatrix_TranslateWorld(Matrix34* m, const Vector3& v);     // position += v
void mathMatrix_PostScale(Matrix34* m, const Vector3& s);          // m = m * scale
void mathMatrix_PreScale(Matrix34* m, const Vector3& s);           // m = scale * m

// Axis by index 0..2, 3 the position. Other indices are refused.
void mathMatrix_SetColumn(Matrix34* m, int index, const Vector3& v);
void mathMatrix_GetColumn(const Matrix34& m, int index, Vector3* v);

void mathMatrix_RotateVector(Vector3* dest, const Vector3& v, const Matrix34& m);            // R * v
void mathMatrix_RotateVectorInPlace(Vector3* v, const Matrix34& m);                           // v = R * v
void mathMatrix_TransposeRotateVector(Vector3* dest, const Vector3& v, const Matrix34& m);   // R^T * v
// dest[i] = R * src[i] + position, for count points.
void mathMatrix_TransformPoints(const Matrix34& m, const Vector3* src, Vector3* dest, int count);
