#pragma once
// Brute-force answers for the surface queries over a loaded world, in double
// precision and without plane trees: every surface of every sector is tried.
// An answer that lies within a margin of a rule's edge is marked marginal, so
// that a check may accept the query reporting it or not. Header only and free
// of gtest.

#include <cmath>
#include <cstdint>
#include <vector>

#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"

enum class OracleVerdict { Out, Marginal, In };

struct OracleSurfaceHit {
    const GameSurface* pSurface;
    double t;         // rays: distance along the ray; spheres: plane distance of the centre
    double point[3];  // the crossing point, or the foot of the centre on the plane
    OracleVerdict verdict;
};

namespace surfaceOracle {

inline double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline void Plane(const GameSurface& s, double* n, double* D)
{
    const GamePlane& p = s.pGroup->pSector->aSurfacePlanes[s.planeIndex];
    n[0] = p.nx;
    n[1] = p.ny;
    n[2] = p.nz;
    const double len = std::sqrt(Dot(n, n));
    for (int i = 0; i < 3; ++i) n[i] /= len;
    *D = p.d / len;
}

inline void Vertex(const GameSurface& s, uint32_t i, double* v)
{
    const Vector3& p = s.pGroup->pSector->aVertices[s.pVertexRecords[i % s.numVertices].vertexIndex];
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
}

// The smallest signed distance, in the surface's plane, of a point on the
// plane from the lines of the polygon's edges: positive inside (a surface
// lists its corners counter-clockwise seen from its front).
inline double MinEdgeDistance(const GameSurface& s, const double* n, const double* p)
{
    double best = INFINITY;
    for (uint32_t i = 0; i < s.numVertices; ++i) {
        double v[3], w[3];
        Vertex(s, i, v);
        Vertex(s, i + 1, w);
        const double e[3] = {w[0] - v[0], w[1] - v[1], w[2] - v[2]};
        const double q[3] = {p[0] - v[0], p[1] - v[1], p[2] - v[2]};
        const double c[3] = {e[1] * q[2] - e[2] * q[1], e[2] * q[0] - e[0] * q[2], e[0] * q[1] - e[1] * q[0]};
        const double len = std::sqrt(Dot(e, e));
        if (len > 0) best = std::fmin(best, Dot(c, n) / len);
    }
    return best;
}

template <typename Fn>
void ForEachSurface(const GameWorld& w, Fn fn)
{
    for (uint32_t si = 0; si < w.numSectors; ++si) {
        const GameSector& s = w.aSectors[si];
        for (uint32_t i = 0; i < s.numSurfaces; ++i)
            if (s.aSurfaces[i].pGroup && s.aSurfaces[i].numVertices >= 3) fn(si, s.aSurfaces[i]);
    }
}

}  // namespace surfaceOracle

// Every surface of the world the ray meets from its front within its length,
// walls of every sector alike (skipping groups rays pass through).
inline std::vector<OracleSurfaceHit> surfaceOracle_Ray(const GameWorld& w, const Vector3& start, const Vector3& dir,
                                                       float length, double margin)
{
    using namespace surfaceOracle;
    std::vector<OracleSurfaceHit> out;
    const double s[3] = {start.x, start.y, start.z}, d[3] = {dir.x, dir.y, dir.z};
    ForEachSurface(w, [&](uint32_t, const GameSurface& surf) {
        if (surf.pGroup->flags & SURFACEGROUP_NOTSOLID) return;
        double n[3], D;
        Plane(surf, n, &D);
        const double facing = -Dot(n, d);
        const double dist = Dot(n, s) - D;
        if (!(facing > 0) || dist < 0) return;
        const double t = dist / facing;
        if (t > length + margin) return;
        OracleSurfaceHit h{&surf, t, {s[0] + t * d[0], s[1] + t * d[1], s[2] + t * d[2]}, OracleVerdict::In};
        const double e = MinEdgeDistance(surf, n, h.point);
        if (e < -margin) return;
        if (e <= margin || t > length - margin) h.verdict = OracleVerdict::Marginal;
        out.push_back(h);
    });
    return out;
}

// The sectors a sphere query starting in sector `first` floods into: a
// portal leads on when the centre lies in front of its plane and nearer than
// the radius; repeated over every portal of every reached sector until
// nothing is added. *pMarginal is set when a portal lies within the margin
// of either bound.
inline std::vector<bool> surfaceOracle_SphereSectors(const GameWorld& w, uint32_t first, const Vector3& c, float r,
                                                     double margin, bool* pMarginal)
{
    std::vector<bool> reached(w.numSectors, false);
    reached[first] = true;
    for (bool grew = true; grew;) {
        grew = false;
        for (uint32_t si = 0; si < w.numSectors; ++si) {
            if (!reached[si]) continue;
            const GameSector& s = w.aSectors[si];
            for (uint32_t p = 0; p < s.numPortals; ++p) {
                const GamePortal& portal = s.aPortals[p];
                const uint32_t li = static_cast<uint32_t>(portal.pLinkedSector - w.aSectors);
                if (reached[li]) continue;
                const double d = (double(c.x) - portal.corners[0].x) * portal.normal.x +
                                 (double(c.y) - portal.corners[0].y) * portal.normal.y +
                                 (double(c.z) - portal.corners[0].z) * portal.normal.z;
                if (std::fabs(d) <= margin || std::fabs(d - r) <= margin) *pMarginal = true;
                if (d >= 0 && d < r) {
                    reached[li] = true;
                    grew = true;
                }
            }
        }
    }
    return reached;
}

// The surfaces of the reached sectors a sphere touches: the centre at most
// the radius in front of the plane (or 0.1 behind it), and the circle the
// sphere cuts from the plane reaching within every edge line of the polygon.
inline std::vector<OracleSurfaceHit> surfaceOracle_Sphere(const GameWorld& w, const std::vector<bool>& reached,
                                                          const Vector3& centre, float r, double margin)
{
    using namespace surfaceOracle;
    std::vector<OracleSurfaceHit> out;
    const double c[3] = {centre.x, centre.y, centre.z};
    ForEachSurface(w, [&](uint32_t si, const GameSurface& surf) {
        if (!reached[si] || (surf.pGroup->flags & SURFACEGROUP_SKIPSPHERE)) return;
        double n[3], D;
        Plane(surf, n, &D);
        const double d = Dot(n, c) - D;
        if (d < -0.1 - margin || d > r + margin) return;
        OracleSurfaceHit h{&surf, d, {c[0] - d * n[0], c[1] - d * n[1], c[2] - d * n[2]}, OracleVerdict::In};
        const double circle = std::sqrt(std::fmax(0.0, double(r) * r - d * d));
        const double e = MinEdgeDistance(surf, n, h.point) + circle;
        if (e < -margin) return;
        // Near the far bound the circle's radius changes fast with d.
        if (e <= margin || d < -0.1 + margin || d > r - 10 * margin) h.verdict = OracleVerdict::Marginal;
        out.push_back(h);
    });
    return out;
}
