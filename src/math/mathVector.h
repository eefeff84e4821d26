#pragma once
// Vectors, angle triples and bounding boxes: plain float records and the free
// functions over them.
//
// Conventions of the whole math library:
// - Results go to a destination the caller passes as a pointer; inputs are
//   const references. Forms with one operand fewer change their first operand
//   in place (mathVector_Add3(&a, b) is a += b).
// - Nothing allocates. The implementations are safe even when a destination is
//   also a source, though callers should not rely on it outside the in-place
//   forms.
// - Angles are degrees; sines and cosines come from the tables of mathTrig.
// - The world has z up; an unrotated thing faces +y.

#include <cstdint>

struct Vector2
{
    float x, y;
};

struct Vector3
{
    float x, y, z;

    // Component by index 0..2 (x, y, z); any other index reads z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
};

struct Vector4
{
    float x, y, z, w;
};

// Orientation in degrees: [0] pitch (about x), [1] roll (about y), [2] yaw
// (about z). All zero faces +y.
struct Angles3
{
    float pitch, roll, yaw;

    float& operator[](int i) { return i == 0 ? pitch : (i == 1 ? roll : yaw); }
    float operator[](int i) const { return i == 0 ? pitch : (i == 1 ? roll : yaw); }
};

// Axis-aligned box: min x, y, z then max x, y, z. Also the extents of an
// oriented box, measured along its axes from its origin.
struct BoundingBox
{
    Vector3 min, max;
};

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16);
static_assert(sizeof(Angles3) == 12 && sizeof(BoundingBox) == 24);

// --- set, copy ---------------------------------------------------------------
void mathVector_Set3(Vector3* dest, float x, float y, float z);
void mathVector_Set4(Vector4* dest, float x, float y, float z, float w);
void mathVector_Copy2(Vector2* dest, const Vector2& a);
void mathVector_Copy3(Vector3* dest, const Vector3& a);
void mathVector_Copy4(Vector4* dest, const Vector4& a);

// --- negate, add, subtract ---------------------------------------------------
void mathVector_Negate2(Vector2* dest, const Vector2& a);
void mathVector_Negate3(Vector3* dest, const Vector3& a);
void mathVector_Negate4(Vector4* dest, const Vector4& a);
void mathVector_Negate2(Vector2* a);
void mathVector_Negate3(Vector3* a);
void mathVector_Negate4(Vector4* a);

void mathVector_Add2(Vector2* dest, const Vector2& a, const Vector2& b);
void mathVector_Add3(Vector3* dest, const Vector3& a, const Vector3& b);
void mathVector_Add4(Vector4* dest, const Vector4& a, const Vector4& b);
void mathVector_Add2(Vector2* a, const Vector2& b);
void mathVector_Add3(Vector3* a, const Vector3& b);
void mathVector_Add4(Vector4* a, const Vector4& b);

void mathVector_Subtract2(Vector2* dest, const Vector2& a, const Vector2& b);
void mathVector_Subtract3(Vector3* dest, const Vector3& a, const Vector3& b);
void mathVector_Subtract4(Vector4* dest, const Vector4& a, const Vector4& b);
void mathVector_Subtract2(Vector2* a, const Vector2& b);
void mathVector_Subtract3(Vector3* a, const Vector3& b);
void mathVector_Subtract4(Vector4* a, const Vector4& b);

// --- dot, length ---------------------------------------------------------------
float mathVector_Dot2(const Vector2& a, const Vector2& b);
float mathVector_Dot3(const Vector3& a, const Vector3& b);
float mathVector_Dot4(const Vector4& a, const Vector4& b);
float mathVector_Length2(const Vector2& a);
float mathVector_Length3(const Vector3& a);
float mathVector_Length4(const Vector4& a);

// --- scale, divide -----------------------------------------------------------
// The 3- and 4-component divides multiply by 1/s; the 2-component one divides
// each component.
void mathVector_Scale2(Vector2* dest, const Vector2& a, float s);
void mathVector_Scale3(Vector3* dest, const Vector3& a, float s);
void mathVector_Scale4(Vector4* dest, const Vector4& a, float s);
void mathVector_Scale2(Vector2* a, float s);
void mathVector_Scale3(Vector3* a, float s);
void mathVector_Scale4(Vector4* a, float s);

void mathVector_Divide2(Vector2* dest, const Vector2& a, float s);
void mathVector_Divide3(Vector3* dest, const Vector3& a, float s);
void mathVector_Divide4(Vector4* dest, const Vector4& a, float s);
void mathVector_Divide2(Vector2* a, float s);
void mathVector_Divide3(Vector3* a, float s);
void mathVector_Divide4(Vector4* a, float s);

// --- normalize -----------------------------------------------------------------
// dest = a / |a|, returning |a|. A zero vector is copied (or left) unchanged
// and 0 is returned.
float mathVector_Normalize2(Vector2* dest, const Vector2& a);
float mathVector_Normalize3(Vector3* dest, const Vector3& a);
float mathVector_Normalize4(Vector4* dest, const Vector4& a);
float mathVector_Normalize2(Vector2* a);
float mathVector_Normalize3(Vector3* a);
float mathVector_Normalize4(Vector4* a);

// --- further 3-component operations --------------------------------------------
void mathVector_Cross3(Vector3* dest, const Vector3& a, const Vector3& b);
void mathVector_Cross3(Vector3* a, const Vector3& b);   // a = a x b

// Value forms of the operations above, for use inside expressions.
inline Vector3 mathVector_Sum3(const Vector3& a, const Vector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vector3 mathVector_Diff3(const Vector3& a, const Vector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vector3 mathVector_Scaled3(const Vector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vector3 mathVector_CrossOf3(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Distance in the xy plane only, and in space.
float mathVector_Distance2(const Vector3& a, const Vector3& b);
float mathVector_Distance3(const Vector3& a, const Vector3& b);

// dest = mathMatrix_FromAngles(angles) applied to v.
void mathVector_RotateByAngles(Vector3* dest, const Vector3& v, const Angles3& angles);
void mathVector_RotateByAnglesInPlace(Vector3* v, const Angles3& angles);
// v turned about z by the angle.
// The two axes (0 x, 1 y, 2 z) a polygon of that normal is projected on:
// its largest component dropped (ties to the later axis), in the order that
// keeps the polygon's winding seen from the front.
void mathVector_DominantAxes(const Vector3& normal, int* a, int* b);

void mathVector_RotateZ(Vector3* dest, const Vector3& v, float degrees);

// Pitch and yaw that turn +y onto a unit direction; roll 0.
void mathVector_ToAngles(const Vector3& direction, Angles3* out);

// (p1 - p0) x (p2 - p0), normalized unless its length is 0.
void mathVector_PlaneNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2, Vector3* normal);

// Grows the box to hold the point.
void mathVector_ExtendBox(BoundingBox* box, const Vector3& point);

// A random direction from the standard random integer (mathMisc_Rand).
void mathVector_RandomUnit3(Vector3* out);
void mathVector_RandomUnit2(Vector2* out);
