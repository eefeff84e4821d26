#pragma once
// Matrix44 operations. Element index = column * 4 + row; column vectors.
// The builders use the Rz * Rx * Ry order of mathMatrix_FromAnglesPos.

#include "math/mathMatrix.h"

void mathMatrix44_Identity(Matrix44* m);
void mathMatrix44_Copy(Matrix44* dest, const Matrix44& src);
void mathMatrix44_To34(Matrix34* dest, const Matrix44& src);   // first three rows of each column
void mathMatrix44_Transpose(Matrix44* dest, const Matrix44& src);

void mathMatrix44_FromAnglesPos(Matrix44* m, const Angles3& angles, const Vector3& position);
void mathMatrix44_FromAngles(Matrix44* m, const Angles3& angles);
void mathMatrix44_Translation(Matrix44* m, const Vector3& v);
void mathMatrix44_Scale(Matrix44* m, const Vector3& s);   // diagonal s.x, s.y, s.z, 1

// Upper 3x3 transposed, position -(R^T * position), fourth row 0, 0, 0, 1.
void mathMatrix44_InvertRigid(Matrix44* dest, const Matrix44& src);

void mathMatrix44_Multiply(Matrix44* dest, const Matrix44& a, const Matrix44& b);   // a * b
// a times b taken as a 4x4 with fourth row 0, 0, 0, 1.
void mathMatrix44_MultiplyBy34(Matrix44* dest, const Matrix44& a, const Matrix34& b);
void mathMatrix44_PostMultiply(Matrix44* m, const Matrix44& b);   // m = m * b
void mathMatrix44_PreMultiply(Matrix44* m, const Matrix44& b);    // m = b * m

void mathMatrix44_RotateLocal(Matrix44* m, const Angles3& angles);   // m = m * FromAngles
void mathMatrix44_RotateWorld(Matrix44* m, const Angles3& angles);   // m = FromAngles * m
void mathMatrix44_TranslateLocal(Matrix44* m, const Vector3& v);     // m = m * translation
void mathMatrix44_TranslateWorld(Matrix44* m, const Vector3& v);     // position += v
void mathMatrix44_PostScale(Matrix44* m, const Vector3& s);          // m = m * scale
void mathMatrix44_PreScale(Matrix44* m, const Vector3& s);           // m = scale * m

// Column by index 0..3: Set writes all four floats, Get reads the first three.
void mathMatrix44_SetColumn(Matrix44* m, int index, const Vector4& v);
void mathMatrix44_GetColumn(const Matrix44& m, int index, Vector3* v);

void mathMatrix44_TransformPoint(Vector4* dest, const Vector3& point, const Matrix44& m);   // m * (p, 1)
void mathMatrix44_TransformVector4InPlace(Vector4* v, const Matrix44& m);                    // v = m * v
void mathMatrix44_TransformPointInPlace(Vector4* v, const Matrix44& m);                      // v = m * (x, y, z, 1)
// Records four floats apart: each (x, y, z) becomes the first three rows of
// m * (x, y, z, 1); only x, y, z of each dest record are written.
void mathMatrix44_TransformPoints(const Matrix44& m, const Vector4* src, Vector4* dest, int count);
