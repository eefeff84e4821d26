/*
 * Works on 4x4 matrices held as sixteen floats in columns. Angle building and rigid inversion go
 * through Matrix34, so they share the rotation order and inverse formula used there, and the local
 * and world rotations build a temporary matrix and multiply by it. Products and transposes gather
 * their result in a local before storing it, which lets the in-place forms pass one matrix as both
 * source and destination. Translations and scales edit elements directly instead of forming a
 * product.
 */
#include "math/mathMatrix44.h"

#include "base/stdDebug.h"

const Matrix44 mathMatrix44_identity = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void mathMatrix44_Identity(Matrix44* m) { *m = mathMatrix44_identity; }
void mathMatrix44_Copy(Matrix44* dest, const Matrix44& src) { *dest = src; }

// The fourth row (elements 3, 7, 11 and 15) is dropped, so a projective matrix does not survive
// this conversion.
void mathMatrix44_To34(Matrix34* dest, const Matrix44& src)
{
    const float* e = src.m;
    *dest = {{e[0], e[1], e[2]}, {e[4], e[5], e[6]}, {e[8], e[9], e[10]}, {e[12], e[13], e[14]}};
}

void mathMatrix44_Transpose(Matrix44* dest, const Matrix44& src)
{
    // Built aside so that dest may be src: in place, writing element 1 from element 4 would lose
    // the value that element 4 still needs.
    Matrix44 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) r.m[c * 4 + row] = src.m[row * 4 + c];
    *dest = r;
}

void mathMatrix44_FromAnglesPos(Matrix44* m, const Angles3& angles, const Vector3& position)
{
    Matrix34 r;
    mathMatrix_FromAnglesPos(&r, angles, position);
    mathMatrix_To44(m, r);
}

void mathMatrix44_FromAngles(Matrix44* m, const Angles3& angles)
{
    mathMatrix44_FromAnglesPos(m, angles, Vector3{0, 0, 0});
}

void mathMatrix44_Translation(Matrix44* m, const Vector3& v)
{
    *m = mathMatrix44_identity;
    m->m[12] = v.x;
    m->m[13] = v.y;
    m->m[14] = v.z;
}

void mathMatrix44_Scale(Matrix44* m, const Vector3& s)
{
    *m = {{s.x, 0, 0, 0, 0, s.y, 0, 0, 0, 0, s.z, 0, 0, 0, 0, 1}};
}

// Holds only for a rotation plus a position; with scale or shear the transpose is not the inverse.
void mathMatrix44_InvertRigid(Matrix44* dest, const Matrix44& src)
{
    Matrix34 a, inv;
    mathMatrix44_To34(&a, src);
    mathMatrix_InvertRigid(&inv, a);
    mathMatrix_To44(dest, inv);
}

void mathMatrix44_Multiply(Matrix44* dest, const Matrix44& a, const Matrix44& b)
{
    Matrix44 r;
    for (int c = 0; c < 4; ++c) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            // Column c of the result is a applied to column c of b. Element 13 (c = 3, row = 1)
            // sums a[1] * b[12], a[5] * b[13], a[9] * b[14] and a[13] * b[15].
            for (int k = 0; k < 4; ++k) sum += a.m[k * 4 + row] * b.m[c * 4 + k];
            r.m[c * 4 + row] = sum;
        }
    }
    *dest = r;
}

void mathMatrix44_MultiplyBy34(Matrix44* dest, const Matrix44& a, const Matrix34& b)
{
    Matrix44 b44;
    mathMatrix_To44(&b44, b);
    mathMatrix44_Multiply(dest, a, b44);
}

void mathMatrix44_PostMultiply(Matrix44* m, const Matrix44& b) { mathMatrix44_Multiply(m, *m, b); }
void mathMatrix44_PreMultiply(Matrix44* m, const Matrix44& b) { mathMatrix44_Multiply(m, b, *m); }

void mathMatrix44_RotateLocal(Matrix44* m, const Angles3& angles)
{
    Matrix44 r;
    mathMatrix44_FromAngles(&r, angles);
    mathMatrix44_PostMultiply(m, r);
}

void mathMatrix44_RotateWorld(Matrix44* m, const Angles3& angles)
{
    Matrix44 r;
    mathMatrix44_FromAngles(&r, angles);
    mathMatrix44_PreMultiply(m, r);
}

void mathMatrix44_TranslateLocal(Matrix44* m, const Vector3& v)
{
    // Reads columns 0 to 2 and writes only column 3, so no row disturbs another. Row 3 takes part
    // because the full product would change it too when the fourth row is not 0, 0, 0, 1.
    for (int row = 0; row < 4; ++row)
        m->m[12 + row] += m->m[row] * v.x + m->m[4 + row] * v.y + m->m[8 + row] * v.z;
}

void mathMatrix44_TranslateWorld(Matrix44* m, const Vector3& v)
{
    // Equals translation * m only while the fourth row is 0, 0, 0, 1; otherwise the product would
    // weight v by that row.
    m->m[12] += v.x;
    m->m[13] += v.y;
    m->m[14] += v.z;
}

void mathMatrix44_PostScale(Matrix44* m, const Vector3& s)
{
    const float f[3] = {s.x, s.y, s.z};
    // Column 3 is left out, so the position stays put.
    for (int c = 0; c < 3; ++c)
        for (int row = 0; row < 4; ++row) m->m[c * 4 + row] *= f[c];
}

void mathMatrix44_PreScale(Matrix44* m, const Vector3& s)
{
    const float f[3] = {s.x, s.y, s.z};
    // Runs over all four columns, so the position scales too: with s.x = 2 a position x of 5
    // becomes 10, where PostScale leaves it at 5.
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 3; ++row) m->m[c * 4 + row] *= f[row];
}

void mathMatrix44_SetColumn(Matrix44* m, int index, const Vector4& v)
{
    if (!STD_ASSERT(index >= 0 && index < 4)) return;
    float* e = m->m + index * 4;
    e[0] = v.x;
    e[1] = v.y;
    e[2] = v.z;
    e[3] = v.w;
}

void mathMatrix44_GetColumn(const Matrix44& m, int index, Vector3* v)
{
    // A refused index leaves *v unwritten.
    if (!STD_ASSERT(index >= 0 && index < 4)) return;
    const float* e = m.m + index * 4;
    *v = {e[0], e[1], e[2]};
}

void mathMatrix44_TransformVector4InPlace(Vector4* v, const Matrix44& m)
{
    const float* e = m.m;
    // Each output component needs all four old ones, so they are copied before the overwrite.
    const Vector4 p = *v;
    *v = {e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12] * p.w, e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13] * p.w,
          e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14] * p.w, e[3] * p.x + e[7] * p.y + e[11] * p.z + e[15] * p.w};
}

void mathMatrix44_TransformPoint(Vector4* dest, const Vector3& point, const Matrix44& m)
{
    // A w of 1 brings in the position column. The resulting w is returned as it is, with no
    // division by it.
    Vector4 v = {point.x, point.y, point.z, 1.0f};
    mathMatrix44_TransformVector4InPlace(&v, m);
    *dest = v;
}

void mathMatrix44_TransformPointInPlace(Vector4* v, const Matrix44& m)
{
    v->w = 1.0f;
    mathMatrix44_TransformVector4InPlace(v, m);
}

void mathMatrix44_TransformPoints(const Matrix44& m, const Vector4* src, Vector4* dest, int count)
{
    const float* e = m.m;
    for (int i = 0; i < count; ++i) {
        // The copy lets src and dest be the same array.
        const Vector4 p = src[i];
        dest[i].x = e[0] * p.x + e[4] * p.y + e[8] * p.z + e[12];
        dest[i].y = e[1] * p.x + e[5] * p.y + e[9] * p.z + e[13];
        dest[i].z = e[2] * p.x + e[6] * p.y + e[10] * p.z + e[14];
    }
}
