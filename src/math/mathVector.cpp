/*
 * Does component-wise arithmetic on vectors of 2, 3 and 4 floats and builds lengths, normals,
 * rotations, box growth and random directions on top of it. A length is the square root of a
 * vector's dot product with itself, normalizing scales by its reciprocal, and plane normals and
 * random directions end in a normalize. In-place overloads forward to the form with a separate
 * destination, passing one object as both. Rotations go through a matrix built anew on each call.
 * No state is kept here, but the random functions advance the generator behind mathMisc_Rand.
 */
#include "math/mathVector.h"

#include <cmath>

#include "math/mathMatrix.h"
#include "math/mathMisc.h"
#include "math/mathTrig.h"

void mathVector_Set3(Vector3* dest, float x, float y, float z) { *dest = {x, y, z}; }
void mathVector_Set4(Vector4* dest, float x, float y, float z, float w) { *dest = {x, y, z, w}; }
void mathVector_Copy2(Vector2* dest, const Vector2& a) { *dest = a; }
void mathVector_Copy3(Vector3* dest, const Vector3& a) { *dest = a; }
void mathVector_Copy4(Vector4* dest, const Vector4& a) { *dest = a; }

void mathVector_Negate2(Vector2* dest, const Vector2& a) { *dest = {-a.x, -a.y}; }
void mathVector_Negate3(Vector3* dest, const Vector3& a) { *dest = {-a.x, -a.y, -a.z}; }
void mathVector_Negate4(Vector4* dest, const Vector4& a) { *dest = {-a.x, -a.y, -a.z, -a.w}; }
// Source and destination are the same object here. That works because the braced list is evaluated
// in full before the assignment stores anything; writing component by component into dest could
// break forms that mix components.
void mathVector_Negate2(Vector2* a) { mathVector_Negate2(a, *a); }
void mathVector_Negate3(Vector3* a) { mathVector_Negate3(a, *a); }
void mathVector_Negate4(Vector4* a) { mathVector_Negate4(a, *a); }

void mathVector_Add2(Vector2* dest, const Vector2& a, const Vector2& b) { *dest = {a.x + b.x, a.y + b.y}; }
void mathVector_Add3(Vector3* dest, const Vector3& a, const Vector3& b) { *dest = {a.x + b.x, a.y + b.y, a.z + b.z}; }
void mathVector_Add4(Vector4* dest, const Vector4& a, const Vector4& b)
{
    *dest = {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}
void mathVector_Add2(Vector2* a, const Vector2& b) { mathVector_Add2(a, *a, b); }
void mathVector_Add3(Vector3* a, const Vector3& b) { mathVector_Add3(a, *a, b); }
void mathVector_Add4(Vector4* a, const Vector4& b) { mathVector_Add4(a, *a, b); }

void mathVector_Subtract2(Vector2* dest, const Vector2& a, const Vector2& b) { *dest = {a.x - b.x, a.y - b.y}; }
void mathVector_Subtract3(Vector3* dest, const Vector3& a, const Vector3& b)
{
    *dest = {a.x - b.x, a.y - b.y, a.z - b.z};
}
void mathVector_Subtract4(Vector4* dest, const Vector4& a, const Vector4& b)
{
    *dest = {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}
void mathVector_Subtract2(Vector2* a, const Vector2& b) { mathVector_Subtract2(a, *a, b); }
void mathVector_Subtract3(Vector3* a, const Vector3& b) { mathVector_Subtract3(a, *a, b); }
void mathVector_Subtract4(Vector4* a, const Vector4& b) { mathVector_Subtract4(a, *a, b); }

float mathVector_Dot2(const Vector2& a, const Vector2& b) { return a.x * b.x + a.y * b.y; }
float mathVector_Dot3(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float mathVector_Dot4(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
// The squares limit the range: a component beyond about 1.8e19 overflows float and gives an
// infinite length, and one near 1e-30 squares to 0.
float mathVector_Length2(const Vector2& a) { return std::sqrt(mathVector_Dot2(a, a)); }
float mathVector_Length3(const Vector3& a) { return std::sqrt(mathVector_Dot3(a, a)); }
float mathVector_Length4(const Vector4& a) { return std::sqrt(mathVector_Dot4(a, a)); }

void mathVector_Scale2(Vector2* dest, const Vector2& a, float s) { *dest = {a.x * s, a.y * s}; }
void mathVector_Scale3(Vector3* dest, const Vector3& a, float s) { *dest = {a.x * s, a.y * s, a.z * s}; }
void mathVector_Scale4(Vector4* dest, const Vector4& a, float s) { *dest = {a.x * s, a.y * s, a.z * s, a.w * s}; }
void mathVector_Scale2(Vector2* a, float s) { mathVector_Scale2(a, *a, s); }
void mathVector_Scale3(Vector3* a, float s) { mathVector_Scale3(a, *a, s); }
void mathVector_Scale4(Vector4* a, float s) { mathVector_Scale4(a, *a, s); }

void mathVector_Divide2(Vector2* dest, const Vector2& a, float s) { *dest = {a.x / s, a.y / s}; }
// The reciprocal is rounded before it is multiplied, so the last bit can differ from a true
// division. s must not be 0: nonzero components would turn infinite and zero ones NaN.
void mathVector_Divide3(Vector3* dest, const Vector3& a, float s) { mathVector_Scale3(dest, a, 1.0f / s); }
void mathVector_Divide4(Vector4* dest, const Vector4& a, float s) { mathVector_Scale4(dest, a, 1.0f / s); }
void mathVector_Divide2(Vector2* a, float s) { mathVector_Divide2(a, *a, s); }
void mathVector_Divide3(Vector3* a, float s) { mathVector_Divide3(a, *a, s); }
void mathVector_Divide4(Vector4* a, float s) { mathVector_Divide4(a, *a, s); }

float mathVector_Normalize2(Vector2* dest, const Vector2& a)
{
    const float len = mathVector_Length2(a);
    if (len == 0.0f) {
        *dest = a;
        return 0.0f;
    }
    mathVector_Scale2(dest, a, 1.0f / len);
    return len;
}

float mathVector_Normalize3(Vector3* dest, const Vector3& a)
{
    const float len = mathVector_Length3(a);
    // The exact test is enough to keep 1 / len from dividing by zero. It also catches nonzero
    // vectors so small that their squares underflow; those come back unscaled with a returned
    // length of 0.
    if (len == 0.0f) {
        *dest = a;
        return 0.0f;
    }
    mathVector_Scale3(dest, a, 1.0f / len);
    return len;
}

float mathVector_Normalize4(Vector4* dest, const Vector4& a)
{
    const float len = mathVector_Length4(a);
    if (len == 0.0f) {
        *dest = a;
        return 0.0f;
    }
    mathVector_Scale4(dest, a, 1.0f / len);
    return len;
}

float mathVector_Normalize2(Vector2* a) { return mathVector_Normalize2(a, *a); }
float mathVector_Normalize3(Vector3* a) { return mathVector_Normalize3(a, *a); }
float mathVector_Normalize4(Vector4* a) { return mathVector_Normalize4(a, *a); }

void mathVector_Cross3(Vector3* dest, const Vector3& a, const Vector3& b)
{
    // Right-handed: (1, 0, 0) x (0, 1, 0) gives (0, 0, 1). Each component reads the other two of
    // both inputs, so the result is completed in r before dest, which may be a or b, is written.
    const Vector3 r = {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    *dest = r;
}

void mathVector_Cross3(Vector3* a, const Vector3& b) { mathVector_Cross3(a, *a, b); }

float mathVector_Distance2(const Vector3& a, const Vector3& b)
{
    // z is ignored: from (0, 0, 0) to (3, 4, 12) this gives 5, while mathVector_Distance3 gives
    // 13.
    const float dx = b.x - a.x, dy = b.y - a.y;
    return std::sqrt(dx * dx + dy * dy);
}

float mathVector_Distance3(const Vector3& a, const Vector3& b)
{
    const Vector3 d = {b.x - a.x, b.y - a.y, b.z - a.z};
    return mathVector_Length3(d);
}

void mathVector_RotateByAngles(Vector3* dest, const Vector3& v, const Angles3& angles)
{
    Matrix34 m;
    mathMatrix_FromAngles(&m, angles);
    mathMatrix_RotateVector(dest, v, m);
}

// v is passed on as source and destination, so mathMatrix_RotateVector has to read its input
// before overwriting it.
void mathVector_RotateByAnglesInPlace(Vector3* v, const Angles3& angles) { mathVector_RotateByAngles(v, *v, angles); }

void mathVector_DominantAxes(const Vector3& n, int* a, int* b)
{
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int drop;
    // Both comparisons are strict, which is what sends ties to the later axis: (1, 1, 0) drops y,
    // and a zero vector drops z.
    if (ax > ay)
        drop = ax > az ? 0 : 2;
    else
        drop = ay > az ? 1 : 2;
    const float c = drop == 0 ? n.x : drop == 1 ? n.y : n.z;
    // Row = dropped axis, holding the two that remain. A positive dropped component reads the row
    // forwards, otherwise backwards: (0, 0, 1) gives a = 1, b = 0 and (0, 0, -1) gives a = 0, b =
    // 1.
    static const int kPairs[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    *a = kPairs[drop][c > 0.0f ? 0 : 1];
    *b = kPairs[drop][c > 0.0f ? 1 : 0];
}

void mathVector_RotateZ(Vector3* dest, const Vector3& v, float degrees)
{
    mathVector_RotateByAngles(dest, v, Angles3{0.0f, 0.0f, degrees});
}

void mathVector_ToAngles(const Vector3& direction, Angles3* out)
{
    out->pitch = mathTrig_ASin7(direction.z);
    out->roll = 0.0f;
    out->yaw = mathTrig_Atan2Order9(direction.y, direction.x);
}

void mathVector_PlaneNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3* normal)
{
    Vector3 e1, e2;
    // Both edges start at p0, so swapping p1 and p2 flips the normal. Points (0,0,0), (1,0,0),
    // (0,1,0) give (0, 0, 1); points on one line give a zero cross product, which stays zero.
    mathVector_Subtract3(&e1, p1, p0);
    mathVector_Subtract3(&e2, p2, p0);
    mathVector_Cross3(normal, e1, e2);
    mathVector_Normalize3(normal);
}

void mathVector_ExtendBox(BoundingBox* box, const Vector3& point)
{
    for (int i = 0; i < 3; ++i) {
        // Two independent tests, not an else: a box started inverted, with min above max, must
        // take both bounds from its first point. A NaN coordinate fails both and leaves the box as
        // it was.
        if (point[i] < box->min[i]) box->min[i] = point[i];
        if (point[i] > box->max[i]) box->max[i] = point[i];
    }
}

namespace {

// Draws are rejected while they fall outside the unit ball. Half of them are
// kept on average, so the bound is never reached by a working generator; it
// only guarantees the loop ends.
constexpr int MATHVECTOR_MAX_DRAWS = 1000;

float mathVector_RandomComponent()
{
    // Maps 0..MATHMISC_RAND_MAX linearly onto -1..1, both ends included. The casts come before the
    // division so that no fraction is lost.
    return static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX) * 2.0f - 1.0f;
}

}  // namespace

void mathVector_RandomUnit3(Vector3* out)
{
    for (int n = 0; n < MATHVECTOR_MAX_DRAWS; ++n) {
        Vector3 v;
        v.x = mathVector_RandomComponent();
        v.y = mathVector_RandomComponent();
        v.z = mathVector_RandomComponent();
        // len is the length of v before scaling, so it tells whether the draw lay inside the ball.
        // Normalizing points from the whole cube would crowd directions towards its corners. out
        // is overwritten by rejected draws too, and gets a fixed +y if the bound runs out.
        const float len = mathVector_Normalize3(out, v);
        if (len <= 1.0f && len > 0.0f) return;
    }
    *out = {0.0f, 1.0f, 0.0f};
}

void mathVector_RandomUnit2(Vector2* out)
{
    for (int n = 0; n < MATHVECTOR_MAX_DRAWS; ++n) {
        Vector2 v;
        // Each round takes two random numbers, x first, and the number of rounds varies, so
        // changing the order or the test changes what later users of the generator receive.
        v.x = mathVector_RandomComponent();
        v.y = mathVector_RandomComponent();
        const float len = mathVector_Normalize2(out, v);
        if (len <= 1.0f && len > 0.0f) return;
    }
    *out = {0.0f, 1.0f};
}
