#include "math/mathIntersect.h"

#include <algorithm>
#include <cmath>

namespace {

float mathIntersect_Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

}  // namespace

bool mathIntersect_SweepSphereSphere(const Vector3& o, const Vector3& u, float L, float r0, const Vector3& c,
                                     float r1, float* out)
{
    const float R = r0 + r1;
    Vector3 w;
    mathVector_Subtract3(&w, c, o);
    if (L == 0.0f) {
        if (mathVector_Length3(w) >= R) return false;
        *out = 0.0f;
        return true;
    }
    const float p = mathVector_Dot3(w, u);
    if (p < 0.0f || p > R + L) return false;
    Vector3 perp;
    mathVector_Scale3(&perp, u, p);
    mathVector_Subtract3(&perp, w, perp);
    const float m = mathVector_Length3(perp);
    if (m >= R) return false;
    const float t = p - std::sqrt(R * R - m * m);
    // A contact that would begin past the length still counts, at distance 0:
    // callers treat it as already touching.
    *out = (t > L || t < 0.0f) ? 0.0f : t;
    return true;
}

bool mathIntersect_SweepPointPlane(const Vector3& o, const Vector3& u, float L, uint32_t, const Vector3& n,
                                   const Vector3& q, float* out)
{
    Vector3 oq;
    mathVector_Subtract3(&oq, o, q);
    float d = mathVector_Dot3(oq, n);
    if (std::fabs(d) < 1e-5f) d = 0.0f;
    if (d < 0.0f || d > L) return false;
    const float s = -mathVector_Dot3(u, n);
    if (!(s > 0.0f)) return false;   // parallel or moving away
    if (d == 0.0f) {
        *out = 0.0f;
        return true;
    }
    if (s * L < d) return false;
    *out = std::max(d / s, 0.0f);
    return true;
}

bool mathIntersect_SweepCylinder(const Vector3& o, const Vector3& u, float L, const Vector3& b, float r, float h,
                                 float* out)
{
    float tmin, tmax;
    if (u.z != 0.0f) {
        float t0 = (b.z - o.z) / u.z;
        float t1 = (b.z + h - o.z) / u.z;
        if ((t0 < 0.0f && t1 < 0.0f) || (t0 > L && t1 > L)) return false;
        t0 = mathIntersect_Clamp(t0, 0.0f, L);
        t1 = mathIntersect_Clamp(t1, 0.0f, L);
        tmin = std::min(t0, t1);
        tmax = std::max(t0, t1);
    } else {
        if (o.z < b.z || o.z > b.z + h) return false;
        tmin = 0.0f;
        tmax = L;
    }

    // Where the path is within the radius of the axis: |e0 + t·w| < r with
    // e0 the start's offset from the axis in x and y and w the path's
    // horizontal part. The walk toward the axis is met where it truly enters
    // the radius, for a path slanting past the axis as for one aimed at it.
    const float ex = o.x - b.x, ey = o.y - b.y;
    const float wx = u.x, wy = u.y;
    const float a = wx * wx + wy * wy;
    const float half = ex * wx + ey * wy;
    const float c = ex * ex + ey * ey - r * r;
    // A path that starts inside, off the axis, and moves away from it is no
    // hit: a thing must be free to step out of an overlap. (One that starts
    // outside and moves away never comes within the radius at all.)
    if (half > 0.0f && ex * ex + ey * ey > 0.0f && o.z >= b.z && o.z <= b.z + h) return false;
    float enter, leave;
    if (a == 0.0f) {
        // Straight up or down: inside the radius all the way, or never.
        if (!(c < 0.0f)) return false;
        enter = tmin;
        leave = tmax;
    } else {
        const float disc = half * half - a * c;
        if (!(disc > 0.0f)) return false;  // passes beside, or only grazes the side
        const float root = std::sqrt(disc);
        const float s0 = (-half - root) / a, s1 = (-half + root) / a;
        // Within the radius on the open span (s0, s1); within the height on
        // the closed span [tmin, tmax].
        if (s0 >= tmax || s1 <= tmin) return false;
        enter = std::max(s0, tmin);
        leave = std::min(s1, tmax);
        if (!(enter <= leave)) return false;
    }
    *out = mathIntersect_Clamp(enter, 0.0f, L);
    return true;
}

bool mathIntersect_SweepBox(const Vector3& o, const Vector3& u, float L, const Matrix34& M, const BoundingBox& ext,
                            float* out)
{
    Vector3 p0 = o, p1;
    mathVector_Scale3(&p1, u, L);
    mathVector_Add3(&p1, o);
    const Vector3* axes[3] = {&M.x, &M.y, &M.z};

    // Clips the segment p0..p1 to the half space a . p <= lim.
    auto clip = [&](const Vector3& a, float lim) {
        const float s0 = mathVector_Dot3(a, p0), s1 = mathVector_Dot3(a, p1);
        const float au = mathVector_Dot3(a, u);
        if (s0 > lim) {
            // Outside at the start: it must come in, moving against a.
            if (s1 > lim || !(au < 0.0f)) return false;
            Vector3 step;
            mathVector_Scale3(&step, u, (s0 - lim) / -au);
            mathVector_Add3(&p0, step);
        } else if (s1 > lim && au > 0.0f) {
            Vector3 step;
            mathVector_Scale3(&step, u, (lim - s0) / au);
            mathVector_Add3(&p1, p0, step);
        }
        return true;
    };

    for (int i = 0; i < 3; ++i) {
        const Vector3& a = *axes[i];
        const float P = mathVector_Dot3(a, M.pos);
        if (!clip(a, P + ext.max[i])) return false;
        Vector3 neg;
        mathVector_Negate3(&neg, a);
        if (!clip(neg, -P - ext.min[i])) return false;
    }
    *out = mathVector_Dot3(u, p0) - mathVector_Dot3(u, o);
    return true;
}

bool mathIntersect_CylinderCylinder(const Vector3& b0, float r0, float h0, const Vector3& b1, float r1, float h1)
{
    return b0.z + h0 >= b1.z && b1.z + h1 >= b0.z && r0 + r1 >= mathVector_Distance2(b0, b1);
}

bool mathIntersect_CapsuleBox(const Vector3& b, float r, float h, const Matrix34& M, const BoundingBox& ext)
{
    // The box's own axes alone would let an upright capsule off a vertical
    // edge touch the box from as far as r times the root of two (a walker
    // stopped short of a chest's corner): it touches when the box's nearest
    // point to its segment lies within r. That distance is convex along the
    // segment, so narrowing thirds find its least.
    const Vector3 e0 = {b.x, b.y, b.z + r};
    const float len = h - 2.0f * r;
    const Vector3* axes[3] = {&M.x, &M.y, &M.z};
    float P[3], s0[3];
    for (int i = 0; i < 3; ++i) {
        P[i] = mathVector_Dot3(*axes[i], M.pos);
        s0[i] = mathVector_Dot3(*axes[i], e0);
    }
    auto outside2 = [&](float t) {
        float d2 = 0.0f;
        for (int i = 0; i < 3; ++i) {
            const float s = s0[i] + t * len * axes[i]->z;
            float out = 0.0f;
            if (s < P[i] + ext.min[i]) out = P[i] + ext.min[i] - s;
            else if (s > P[i] + ext.max[i]) out = s - (P[i] + ext.max[i]);
            d2 += out * out;
        }
        return d2;
    };
    float lo = 0.0f, hi = 1.0f;
    for (int k = 0; k < 40; ++k) {
        const float a = lo + (hi - lo) / 3.0f, c = hi - (hi - lo) / 3.0f;
        if (outside2(a) <= outside2(c)) hi = c;
        else lo = a;
    }
    const float least = std::min({outside2(0.0f), outside2(1.0f), outside2(0.5f * (lo + hi))});
    return least <= r * r;
}

bool mathIntersect_SphereBox(const Vector3& c, float r, const Matrix34& M, const BoundingBox& ext)
{
    // The box's own axes alone would let a sphere off an edge or a corner
    // touch it from as far as r times the root of three: the sphere touches
    // when the box's nearest point to its centre lies within r.
    const Vector3* axes[3] = {&M.x, &M.y, &M.z};
    float d2 = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float s = mathVector_Dot3(*axes[i], c);
        const float P = mathVector_Dot3(*axes[i], M.pos);
        float out = 0.0f;
        if (s < P + ext.min[i]) out = P + ext.min[i] - s;
        else if (s > P + ext.max[i]) out = s - (P + ext.max[i]);
        d2 += out * out;
    }
    return d2 <= r * r;
}

bool mathIntersect_SphereSphere(const Vector3& c0, float r0, const Vector3& c1, float r1, float* distance)
{
    const float d = mathVector_Distance3(c0, c1);
    if (distance) *distance = d;
    return r0 + r1 >= d;
}

bool mathIntersect_SphereCylinder(const Vector3& c, float r, const Vector3& b, float cr, float h, float* distance)
{
    const float d = mathVector_Distance2(c, b);
    if (distance) *distance = d;
    return c.z <= b.z + h + r && c.z + r >= b.z && r + cr >= d;
}

float mathIntersect_PlaneHeight(const Vector3& p, const Vector3& n, float d)
{
    if (n.z == 0.0f) return p.z;
    return -(p.x * n.x + p.y * n.y - d) / n.z;
}
