/*
 * Builds, combines and takes apart transforms made of three axis columns and a position, with
 * vectors multiplied on the right, so the rightmost factor acts first. Angles are in degrees:
 * pitch turns about x, roll about y and yaw about z, and y is the forward axis. The builders
 * compose single-axis rotations through the small 3x3 helpers, and the local and world operations
 * reduce to one general product. The order of the factors differs between builders, so their
 * results are not interchangeable once more than one angle is set.
 */
#include "math/mathMatrix.h"

#include <cmath>

#include "base/stdDebug.h"
#include "math/mathTrig.h"

const Matrix34 mathMatrix_identity = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};

namespace {

// A 3x3 rotation as its three columns.
struct MathRot
{
    Vector3 x, y, z;
};

// A positive angle turns +y toward +z.
MathRot mathMatrix_RotX(float degrees)
{
    float s, c;
    mathTrig_SinCos(degrees, &s, &c);
    return {{1, 0, 0}, {0, c, s}, {0, -s, c}};
}

// A positive angle turns +z toward +x, hence the minus sign in the first column.
MathRot mathMatrix_RotY(float degrees)
{
    float s, c;
    mathTrig_SinCos(degrees, &s, &c);
    return {{c, 0, -s}, {0, 1, 0}, {s, 0, c}};
}

// A positive angle turns +x toward +y: at 90 degrees the x column is (0, 1, 0).
MathRot mathMatrix_RotZ(float degrees)
{
    float s, c;
    mathTrig_SinCos(degrees, &s, &c);
    return {{c, s, 0}, {-s, c, 0}, {0, 0, 1}};
}

Vector3 mathMatrix_Apply(const MathRot& r, const Vector3& v)
{
    return {r.x.x * v.x + r.y.x * v.y + r.z.x * v.z, r.x.y * v.x + r.y.y * v.y + r.z.y * v.z,
            r.x.z * v.x + r.y.z * v.y + r.z.z * v.z};
}

// Each column of the product is b's column carried through a, so b acts before a.
MathRot mathMatrix_Mul(const MathRot& a, const MathRot& b)
{
    return {mathMatrix_Apply(a, b.x), mathMatrix_Apply(a, b.y), mathMatrix_Apply(a, b.z)};
}

MathRot mathMatrix_RotOf(const Matrix34& m) { return {m.x, m.y, m.z}; }

void mathMatrix_SetRot(Matrix34* m, const MathRot& r)
{
    m->x = r.x;
    m->y = r.y;
    m->z = r.z;
}

// Rz * Rx * Ry: the order of FromAnglesPos and the Matrix44 builders.
MathRot mathMatrix_RotZXY(const Angles3& a)
{
    return mathMatrix_Mul(mathMatrix_RotZ(a.yaw), mathMatrix_Mul(mathMatrix_RotX(a.pitch), mathMatrix_RotY(a.roll)));
}

}  // namespace

void mathMatrix_Identity(Matrix34* m) { *m = mathMatrix_identity; }
void mathMatrix_Copy(Matrix34* dest, const Matrix34& src) { *dest = src; }

void mathMatrix_To44(Matrix44* dest, const Matrix34& src)
{
    const Vector3* cols[4] = {&src.x, &src.y, &src.z, &src.pos};
    for (int c = 0; c < 4; ++c) {
        dest->m[c * 4 + 0] = cols[c]->x;
        dest->m[c * 4 + 1] = cols[c]->y;
        dest->m[c * 4 + 2] = cols[c]->z;
        // The matrix is stored column by column; the 1 lands in m[15], beside the position in
        // m[12] to m[14], so that points are translated and directions are not.
        dest->m[c * 4 + 3] = c == 3 ? 1.0f : 0.0f;
    }
}

void mathMatrix_FromAngles(Matrix34* m, const Angles3& a)
{
    // Pitch acts first, then roll, then yaw. FromAnglesPos applies roll before pitch, so the two
    // agree only while pitch or roll leaves the order without effect, as when one is 0.
    mathMatrix_SetRot(m, mathMatrix_Mul(mathMatrix_RotZ(a.yaw), mathMatrix_Mul(mathMatrix_RotY(a.roll), mathMatrix_RotX(a.pitch))));
    m->pos = {0, 0, 0};
}

void mathMatrix_FromAnglesPos(Matrix34* m, const Angles3& a, const Vector3& position)
{
    mathMatrix_SetRot(m, mathMatrix_RotZXY(a));
    m->pos = position;
}

void mathMatrix_FromAnglesReversed(Matrix34* m, const Angles3& a)
{
    // Yaw acts first, then pitch, then roll. With all three angles negated this is the inverse of
    // the rotation FromAnglesPos builds.
    mathMatrix_SetRot(m, mathMatrix_Mul(mathMatrix_RotY(a.roll), mathMatrix_Mul(mathMatrix_RotX(a.pitch), mathMatrix_RotZ(a.yaw))));
    m->pos = {0, 0, 0};
}

void mathMatrix_FromAnglesPosInverse(Matrix34* m, const Angles3& a, const Vector3& position)
{
    const MathRot r = mathMatrix_RotZXY(a);
    // The rows of r become the columns; for a rotation this transpose is its inverse.
    m->x = {r.x.x, r.y.x, r.z.x};
    m->y = {r.x.y, r.y.y, r.z.y};
    m->z = {r.x.z, r.y.z, r.z.z};
    m->pos = {-position.x, -position.y, -position.z};
}

void mathMatrix_Translation(Matrix34* m, const Vector3& v)
{
    *m = mathMatrix_identity;
    m->pos = v;
}

void mathMatrix_Scale(Matrix34* m, const Vector3& s)
{
    *m = {{s.x, 0, 0}, {0, s.y, 0}, {0, 0, s.z}, {0, 0, 0}};
}

// Expects a unit d: it is stored as the y column unscaled, and z takes its length from it.
void mathMatrix_FromDirection(Matrix34* m, const Vector3& d)
{
    m->y = d;
    mathVector_Cross3(&m->x, d, Vector3{0, 0, 1});
    if (mathVector_Normalize3(&m->x) != 0.0f) {
        mathVector_Cross3(&m->z, m->x, m->y);
    } else {
        // Straight up or down: build the frame from +x instead of up.
        mathVector_Cross3(&m->z, Vector3{1, 0, 0}, d);
        // For d = (0, 0, 1) this gives z = (0, -1, 0) and x = (1, 0, 0); straight down also keeps
        // x at +x.
        mathVector_Normalize3(&m->z);
        mathVector_Cross3(&m->x, m->y, m->z);
    }
    m->pos = {0, 0, 0};
}

// Expects a unit axis. The turn is right-handed about it, so about -z the sine changes sign
// compared with +z.
void mathMatrix_AxisAngle(Matrix34* m, const Vector3& a, float degrees)
{
    float s, c;
    mathTrig_SinCos(degrees, &s, &c);
    m->pos = {0, 0, 0};
    if (a.z >= 1.0f) {
        m->x = {c, s, 0};
        m->y = {-s, c, 0};
        m->z = {0, 0, 1};
        return;
    }
    if (a.z <= -1.0f) {
        m->x = {c, -s, 0};
        m->y = {s, c, 0};
        m->z = {0, 0, 1};
        return;
    }
    const float t = 1.0f - c;
    const float x = a.x, y = a.y, z = a.z;
    const float x2 = x * x, y2 = y * y, z2 = z * z;
    const float xy2 = x2 + y2;
    float xx, yy;
    // For a unit axis (x2 * z2 + y2) / xy2 equals 1 - x2, so this matches the usual t * x2 + c.
    if (xy2 > 0.0f) {
        xx = x2 + c * (x2 * z2 + y2) / xy2;
        yy = y2 + c * (y2 * z2 + x2) / xy2;
    } else {
        // An axis along z shorter than 1: the split form would divide by 0.
        xx = t * x2 + c;
        yy = t * y2 + c;
    }
    m->x = {xx, t * x * y + s * z, t * x * z - s * y};
    m->y = {t * x * y - s * z, yy, t * y * z + s * x};
    m->z = {t * x * z + s * y, t * y * z - s * x, t * z2 + c};
}

void mathMatrix_LookAt(Matrix34* m, const Vector3& eye, const Vector3& target, float roll)
{
    Vector3 d;
    mathVector_Subtract3(&d, target, eye);
    // With eye and target at the same point there is no direction to look in, and m is left as it
    // was.
    if (mathVector_Normalize3(&d) == 0.0f) return;

    Matrix34 turn;
    mathMatrix_AxisAngle(&turn, d, roll);
    Vector3 up = {0, 0, 1};
    // Within about 2.6 degrees of vertical, +z is too nearly parallel to d for a stable cross
    // product. The substitutes match the z column FromDirection gives for straight up and down.
    if (std::fabs(d.z) > 0.999f) up = d.z > 0.0f ? Vector3{0, -1, 0} : Vector3{0, 1, 0};
    mathMatrix_RotateVectorInPlace(&up, turn);

    m->y = d;
    // The turned up vector need not be perpendicular to d, so x is taken from it first and the
    // final z from x and y.
    mathVector_Cross3(&m->x, m->y, up);
    mathVector_Normalize3(&m->x);
    mathVector_Cross3(&m->z, m->x, m->y);
    mathVector_Normalize3(&m->z);
    m->pos = eye;
}

// Recovers the angles in the order of FromAnglesPos, where Y is (-sin yaw * cos pitch, cos yaw *
// cos pitch, sin pitch). Taking 90 minus an arcsine gives an arccosine, which loses the sign, so
// each sign is read from a matrix component afterwards.
void mathMatrix_ToAngles(const Matrix34& m, Angles3* out)
{
    const Vector3& X = m.x;
    const Vector3& Y = m.y;
    const float h = std::sqrt(Y.x * Y.x + Y.y * Y.y);
    // Here yaw and roll turn about the same line and cannot be told apart: pitch 90, yaw 30, roll
    // 20 comes back as yaw 0, roll 50.
    if (h < 0.001f) {
        // Forward nearly vertical: the yaw is folded into the roll.
        out->roll = 90.0f - mathTrig_ASin7(X.x);
        if ((-X.y > 0.0f && Y.z > 0.0f) || (-X.y < 0.0f && Y.z < 0.0f)) out->roll = -out->roll;
        out->yaw = 0.0f;
        out->pitch = 90.0f;
    } else {
        out->yaw = 90.0f - mathTrig_ASin7(Y.y / h);
        if (Y.x > 0.0f) out->yaw = -out->yaw;
        const float ch = (Y.x * Y.x + Y.y * Y.y) / h;
        // ch is the cosine of the pitch; rounding can lift it past 1, outside the arcsine's
        // domain.
        out->pitch = ch >= 1.0f ? 0.0f : 90.0f - mathTrig_ASin7(ch);
    }
    if (Y.z < 0.0f) out->pitch = -out->pitch;
    if (h >= 0.001f) {
        // The dot product of X with the level right-hand direction for this yaw, which is the
        // cosine of the roll.
        const float e = (Y.y * X.x - Y.x * X.y) / h;
        out->roll = e >= 1.0f ? 0.0f : (e <= -1.0f ? 180.0f : 90.0f - mathTrig_ASin7(e));
        if (X.z > 0.0f) out->roll = -out->roll;
    }
}

// Keeps the direction of y, and bends x to fit. The returned length is that of x cross y before
// normalizing: 1 for a clean rotation, 0 when x and y are parallel.
float mathMatrix_Orthonormalize(Matrix34* m)
{
    mathVector_Cross3(&m->z, m->x, m->y);
    const float len = mathVector_Length3(m->z);
    mathVector_Normalize3(&m->y);
    mathVector_Normalize3(&m->z);
    mathVector_Cross3(&m->x, m->y, m->z);
    return len;
}

// Holds only for unit, perpendicular axes, where the transpose undoes the rotation. The position
// must be turned back as well as negated: yaw 90 at (1, 0, 0) inverts to position (0, 1, 0).
void mathMatrix_InvertRigid(Matrix34* dest, const Matrix34& src)
{
    Matrix34 r;
    r.x = {src.x.x, src.y.x, src.z.x};
    r.y = {src.x.y, src.y.y, src.z.y};
    r.z = {src.x.z, src.y.z, src.z.z};
    Vector3 p;
    mathMatrix_TransposeRotateVector(&p, src.pos, src);
    r.pos = {-p.x, -p.y, -p.z};
    *dest = r;
}

void mathMatrix_Multiply(Matrix34* dest, const Matrix34& a, const Matrix34& b)
{
    // Built in a local so that dest may be a or b, which PostMultiply and PreMultiply rely on.
    Matrix34 r;
    mathMatrix_SetRot(&r, mathMatrix_Mul(mathMatrix_RotOf(a), mathMatrix_RotOf(b)));
    r.pos = mathMatrix_Apply(mathMatrix_RotOf(a), b.pos);
    mathVector_Add3(&r.pos, a.pos);
    *dest = r;
}

void mathMatrix_PostMultiply(Matrix34* m, const Matrix34& b) { mathMatrix_Multiply(m, *m, b); }
void mathMatrix_PreMultiply(Matrix34* m, const Matrix34& b) { mathMatrix_Multiply(m, b, *m); }

void mathMatrix_RotateLocal(Matrix34* m, const Angles3& angles)
{
    Matrix34 r;
    mathMatrix_FromAngles(&r, angles);
    // r has no translation, so multiplying on the right leaves the position of m unchanged.
    mathMatrix_PostMultiply(m, r);
}

void mathMatrix_RotateWorld(Matrix34* m, const Angles3& angles)
{
    Matrix34 r;
    mathMatrix_FromAngles(&r, angles);
    // Multiplying on the left turns the position too, so m swings around the world origin.
    mathMatrix_PreMultiply(m, r);
}

void mathMatrix_TranslateLocal(Matrix34* m, const Vector3& v)
{
    Vector3 d;
    // v is measured along m's own axes, so any scale in them stretches the step.
    mathMatrix_RotateVector(&d, v, *m);
    mathVector_Add3(&m->pos, d);
}

void mathMatrix_TranslateWorld(Matrix34* m, const Vector3& v) { mathVector_Add3(&m->pos, v); }

// Scales along the matrix's own axes; the position stays, unlike in PreScale.
void mathMatrix_PostScale(Matrix34* m, const Vector3& s)
{
    mathVector_Scale3(&m->x, s.x);
    mathVector_Scale3(&m->y, s.y);
    mathVector_Scale3(&m->z, s.z);
}

void mathMatrix_PreScale(Matrix34* m, const Vector3& s)
{
    Vector3* cols[4] = {&m->x, &m->y, &m->z, &m->pos};
    // Scales world components, the position's included, so the whole transform grows about the
    // origin.
    for (Vector3* c : cols) *c = {c->x * s.x, c->y * s.y, c->z * s.z};
}

void mathMatrix_SetColumn(Matrix34* m, int index, const Vector3& v)
{
    // Index 3 is the position; an index out of range leaves m untouched.
    if (!STD_ASSERT(index >= 0 && index < 4)) return;
    Vector3* cols[4] = {&m->x, &m->y, &m->z, &m->pos};
    *cols[index] = v;
}

void mathMatrix_GetColumn(const Matrix34& m, int index, Vector3* v)
{
    if (!STD_ASSERT(index >= 0 && index < 4)) return;
    const Vector3* cols[4] = {&m.x, &m.y, &m.z, &m.pos};
    *v = *cols[index];
}

void mathMatrix_RotateVector(Vector3* dest, const Vector3& v, const Matrix34& m)
{
    *dest = mathMatrix_Apply(mathMatrix_RotOf(m), v);
}

void mathMatrix_RotateVectorInPlace(Vector3* v, const Matrix34& m) { mathMatrix_RotateVector(v, *v, m); }

// Projects v onto each axis, which undoes RotateVector when the axes are unit and perpendicular.
void mathMatrix_TransposeRotateVector(Vector3* dest, const Vector3& v, const Matrix34& m)
{
    *dest = {mathVector_Dot3(m.x, v), mathVector_Dot3(m.y, v), mathVector_Dot3(m.z, v)};
}

void mathMatrix_TransformPoints(const Matrix34& m, const Vector3* src, Vector3* dest, int count)
{
    const MathRot r = mathMatrix_RotOf(m);
    for (int i = 0; i < count; ++i) {
        // The result goes through p so that src and dest may be the same array.
        Vector3 p = mathMatrix_Apply(r, src[i]);
        mathVector_Add3(&p, m.pos);
        dest[i] = p;
    }
}
