/*
 * Finds what lies at or along a place in the world: the sector holding a point, the sectors,
 * things and surfaces a sphere or cylinder meets, what a ray or moving sphere strikes, and whether
 * one spot is visible from another. A query starts in one sector and spreads through portals, and
 * hits collect in a fixed-size SimCollision record that callers read nearest first. The caller
 * resets the record, sets flags and filters, then runs the query. Visit stamps, plane stamps and
 * plane marks are globals shared between queries, so one walk must finish before the next begins,
 * and two threads must not query at once.
 */
#include "Game/Sim/simCollision.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Sim/simCamera.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "base/stdDebug.h"
#include "math/mathIntersect.h"

// A sector counts as visited when its own visitStamp equals the stamp of the running walk, so a
// new walk needs no clearing pass over the sectors.
uint32_t simCollision_visitStamp = 0;

// A surface stores just an index, which has meaning within the plane array of its own sector. A
// missing link on the way there or an index out of range gives null, and callers then treat the
// surface as one that cannot be hit.
const GamePlane* simCollision_SurfacePlane(const GameSurface* s)
{
    if (!s || !s->pGroup || !s->pGroup->pSector) return nullptr;
    const GameSector* sec = s->pGroup->pSector;
    if (s->planeIndex >= sec->numSurfacePlanes || !sec->aSurfacePlanes) return nullptr;
    return &sec->aSurfacePlanes[s->planeIndex];
}

namespace {

constexpr uint32_t MARK_TABLE_SIZE = SECTOR_MAX_SURFACEPLANES;
// A plane is marked when its byte equals g_planeStamp; 0 is kept for planes never marked. Plane
// indices are local to a sector while the table is shared, so a new stamp must be drawn before
// each sector's tree is walked, or marks of the previous sector would select the wrong surfaces.
uint8_t g_planeStamp = 0;
uint8_t g_aPlaneMarks[MARK_TABLE_SIZE];Vector3 Normal(const GamePlane& p) { return {p.nx, p.ny, p.nz}; }
float PlaneDist(const GamePlane& p, const Vector3& v) { return p.nx * v.x + p.ny * v.y + p.nz * v.z - p.d; }

// A new plane stamp; the marks of the last cycle are cleared when it wraps,
// so that a stale mark never counts for a later query.
void NewPlaneStamp()
{
    // The stamp is one byte: after 255 the increment gives 0, the table is wiped and counting goes
    // on from 1. Without the wipe, a mark left 255 queries ago would match again.
    if (++g_planeStamp == 0) {
        std::memset(g_aPlaneMarks, 0, sizeof g_aPlaneMarks);
        g_planeStamp = 1;
    }
}

// Marks both planes of an even and odd pair, since flipping the lowest bit gives the partner: 6
// marks 6 and 7, and 7 marks 7 and 6. Surfaces filed under either index therefore pass
// PlaneMarked.
void MarkPlane(uint32_t plane)
{
    if (STD_ASSERT(plane < MARK_TABLE_SIZE)) g_aPlaneMarks[plane] = g_planeStamp;
    if (STD_ASSERT((plane ^ 1u) < MARK_TABLE_SIZE)) g_aPlaneMarks[plane ^ 1u] = g_planeStamp;
}

bool PlaneMarked(uint32_t plane) { return plane < MARK_TABLE_SIZE && g_aPlaneMarks[plane] == g_planeStamp; }

const GamePlane* SurfacePlane(const GameSurface* s) { return simCollision_SurfacePlane(s); }

void DominantAxes(const GamePlane& n, int* a, int* b) { mathVector_DominantAxes({n.nx, n.ny, n.nz}, a, b); }

float Axis(const Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

// The polygon test: every edge cross product non-negative, or (with a
// radius) the point no farther than r outside the edge line.
bool PolygonTest(const GameSurface* s, const Vector3& p, bool circle, float r)
{
    const GamePlane* pl = SurfacePlane(s);
    if (!pl || !s->pVertexRecords || s->numVertices < 3) return false;
    const GameSector* sec = s->pGroup->pSector;
    int a, b;
    DominantAxes(*pl, &a, &b);
    const float pa = Axis(p, a), pb = Axis(p, b);
    for (uint32_t i = 0; i < s->numVertices; ++i) {
        const uint32_t vi = s->pVertexRecords[i].vertexIndex;
        const uint32_t wi = s->pVertexRecords[(i + 1) % s->numVertices].vertexIndex;
        // An index past the sector's vertices rejects the polygon as a whole, so damaged data
        // makes a surface unhittable instead of reading outside the array.
        if (vi >= sec->numVertices || wi >= sec->numVertices) return false;
        const Vector3& V = sec->aVertices[vi];
        const Vector3& W = sec->aVertices[wi];
        const float ea = Axis(W, a) - Axis(V, a), eb = Axis(W, b) - Axis(V, b);
        const float qa = pa - Axis(V, a), qb = pb - Axis(V, b);
        const float cross = qa * eb - qb * ea;
        if (cross >= 0.0f) continue;
        if (!circle) return false;
        const float len = std::sqrt(ea * ea + eb * eb);
        if (!(len > 0.0f)) continue;  // a degenerate edge bounds nothing
        if (cross / len < -r) return false;
    }
    return true;
}

// The first three values of a thing's box are its lower corner and the last three its upper
// corner, both in the thing's own frame, so the result has to be used together with the thing's
// matrix.
BoundingBox BoxOf(const GameThing* t)
{
    return {{t->box[0], t->box[1], t->box[2]}, {t->box[3], t->box[4], t->box[5]}};
}

// Where a thing lies as seen from a walker, to tell whether the walk goes
// toward it: a round thing's middle, a box's point nearest the walker's
// middle. A long box (a shut door) met aslant has its middle behind the
// walker while the part it walks into lies ahead. Standing inside the box,
// the box's middle.
Vector3 NearestPointToWalker(const GameThing* t, const GameThing* pWalker)
{
    if (t->collide != 3) return t->matrix.pos;
    Vector3 q = pWalker->matrix.pos;
    // A cylinder's position is at its base, so half the height is added to reach the middle; for
    // other shapes the position itself is used.
    q.z += pWalker->collide == 2 ? 0.5f * pWalker->height : 0.0f;
    const Vector3* axes[3] = {&t->matrix.x, &t->matrix.y, &t->matrix.z};
    Vector3 nearest = t->matrix.pos;
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        const float s = mathVector_Dot3(*axes[i], mathVector_Diff3(q, t->matrix.pos));
        const float c = std::clamp(s, t->box[i], t->box[3 + i]);
        // Height is left out of the inside test: a walker whose middle is above a low box but
        // within its footprint still counts as standing inside it.
        if (i < 2 && c != s) inside = false;
        nearest = mathVector_Sum3(nearest, mathVector_Scaled3(*axes[i], c));
    }
    return inside ? t->matrix.pos : nearest;
}

float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Marks the planes a sphere straddles; true when it reaches solid space.
bool MarkTreeSphere(const GameSector* s, uint32_t node, const Vector3& c, float r, uint32_t depth)
{
    if (node >= s->numTreeNodes || depth > s->numTreeNodes) return false;
    const GameTreeNode& n = s->aTreeNodes[node];
    if (n.flags & TREENODE_LEAF) return (n.flags & TREENODE_SOLID) != 0;
    if (n.planeIndex >= s->numSurfacePlanes) return false;
    const float d = PlaneDist(s->aSurfacePlanes[n.planeIndex], c);
    if (d > r) return MarkTreeSphere(s, n.front, c, r, depth + 1);
    if (d < -r) return MarkTreeSphere(s, n.back, c, r, depth + 1);
    // Both sides are walked before either result is looked at. Joining the calls with || would
    // skip the back side once the front was solid, and its planes would be left without marks.
    const bool f = MarkTreeSphere(s, n.front, c, r, depth + 1);
    const bool b = MarkTreeSphere(s, n.back, c, r, depth + 1);
    if (!f && !b) return false;
    MarkPlane(n.planeIndex);
    return true;
}

// Marks the planes the segment a->b straddles (tolerance 0.1).
bool MarkTreeSegment(const GameSector* s, uint32_t node, const Vector3& a, const Vector3& b, uint32_t depth)
{
    if (node >= s->numTreeNodes || depth > s->numTreeNodes) return false;
    const GameTreeNode& n = s->aTreeNodes[node];
    if (n.flags & TREENODE_LEAF) return (n.flags & TREENODE_SOLID) != 0;
    if (n.planeIndex >= s->numSurfacePlanes) return false;
    const GamePlane& pl = s->aSurfacePlanes[n.planeIndex];
    const float da = PlaneDist(pl, a), db = PlaneDist(pl, b);
    if (da >= 0.1f && db >= 0.1f) return MarkTreeSegment(s, n.front, a, b, depth + 1);
    if (da < -0.1f && db < -0.1f) return MarkTreeSegment(s, n.back, a, b, depth + 1);
    const uint32_t first = da < 0.0f ? n.back : n.front;
    const uint32_t second = da < 0.0f ? n.front : n.back;
    const bool x = MarkTreeSegment(s, first, a, b, depth + 1);
    const bool y = MarkTreeSegment(s, second, a, b, depth + 1);
    if (!x && !y) return false;
    MarkPlane(n.planeIndex);
    return true;
}

// The same descent as MarkTreeSphere, but it leaves no marks, so it may stop at the first solid
// leaf. A sphere that just touches a plane, with d equal to r, is tried on both sides.
bool SolidTree(const GameSector* s, uint32_t node, const Vector3& c, float r, uint32_t depth)
{
    if (node >= s->numTreeNodes || depth > s->numTreeNodes) return false;
    const GameTreeNode& n = s->aTreeNodes[node];
    if (n.flags & TREENODE_LEAF) return (n.flags & TREENODE_SOLID) != 0;
    if (n.planeIndex >= s->numSurfacePlanes) return false;
    const float d = PlaneDist(s->aSurfacePlanes[n.planeIndex], c);
    if (d - r > 0.0f) return SolidTree(s, n.front, c, r, depth + 1);
    if (d + r < 0.0f) return SolidTree(s, n.back, c, r, depth + 1);
    return SolidTree(s, n.front, c, r, depth + 1) || SolidTree(s, n.back, c, r, depth + 1);
}

// The length may be infinite but not negative or NaN. A zero direction also passes here;
// SphereSurfaces drops that case itself before it normalises.
bool ValidRay(const Vector3& start, const Vector3& dir, float length)
{
    // A NaN or infinite direction would carry NaN into every distance.
    return std::isfinite(start.x) && std::isfinite(start.y) && std::isfinite(start.z) && std::isfinite(dir.x) &&
           std::isfinite(dir.y) && std::isfinite(dir.z) && !std::isnan(length) && length >= 0.0f;
}

}  // namespace

// ---------------------------------------------------------------------------
// Sectors, surfaces and worlds.

bool GameSurface::ContainsPoint(const Vector3& p) const { return PolygonTest(this, p, false, 0.0f); }

// The point is expected to lie on the surface's plane already, and r is the radius of the circle
// within that plane, not that of the sphere which cuts it.
bool GameSurface::CircleOverlaps(const Vector3& p, float r) const { return PolygonTest(this, p, true, r); }

// Hits from the front side alone: the start must be in front of the plane or on it, and the ray
// must move against the normal. From 10 units above a floor, straight down gives a closing rate of
// 1 and t = 10, while the direction (0.6, 0, -0.8) gives 0.8 and t = 12.5. The direction must not
// be longer than a unit, because a start farther off than length is refused before the slope is
// looked at. *pT is written only on a hit.
bool GameSurface::RayHitsPlane(const Vector3& start, const Vector3& dir, float length, float* pT) const
{
    const GamePlane* pl = SurfacePlane(this);
    if (!pl) return false;
    float d = PlaneDist(*pl, start);
    // A start within the tolerance counts as lying on the plane, so a thing resting there by
    // rounding slightly behind it is still stopped at distance 0 when it moves into the surface.
    if (std::fabs(d) < SECTOR_PLANE_TOLERANCE) d = 0.0f;
    if (d < 0.0f || d > length) return false;
    const float denom = -mathVector_Dot3(Normal(*pl), dir);
    if (!(denom > 0.0f)) return false;
    if (d == 0.0f) {
        *pT = 0.0f;
        return true;
    }
    if (denom * length < d) return false;
    const float t = d / denom;
    *pT = t < 0.0f ? 0.0f : t;
    return true;
}

// Sweeps the centre from a to b and returns in *pContact where the centre is at the touch, not the
// touched point on the plane. With r = 2, a at distance 10 and b at distance 0, t is 8 / (8 + 2) =
// 0.8, which leaves the centre 2 units off the plane. Moving away, or starting deeper behind than
// r, gives no hit. The polygon's outline is not tested here.
bool GameSurface::SweepSphereToPlane(const Vector3& a, const Vector3& b, float r, Vector3* pContact) const
{
    const GamePlane* pl = SurfacePlane(this);
    if (!pl) return false;
    const float d0 = PlaneDist(*pl, a), d1 = PlaneDist(*pl, b);
    if (d0 < d1 || d0 < -r) return false;
    if (d0 < r) {
        *pContact = a;
        return true;
    }
    if (!(d0 - r > 0.0f && d1 - r < 0.0f)) return false;
    const float t = (d0 - r) / ((d0 - r) - (d1 - r));
    *pContact = mathVector_Sum3(a, mathVector_Scaled3(mathVector_Diff3(b, a), t));
    return true;
}

// Sector planes face inward, and a point exactly on one is inside. A point on the border between
// two sectors may therefore belong to both, and a sector without planes contains every point.
bool GameSector::ContainsPoint(const Vector3& p) const
{
    for (uint32_t i = 0; i < numPlanes; ++i)
        if (PlaneDist(aPlanes[i], p) < 0.0f) return false;
    return true;
}

// Never returns null: a point that no sector holds stays with the sector asked, so callers can use
// the result without a check.
GameSector* GameSector::LocatePoint(const Vector3& p)
{
    if (ContainsPoint(p)) return this;
    if (!STD_ASSERT(pWorld)) return this;
    GameSector* s = pWorld->FindSectorOfPoint(p);
    return s ? s : this;
}

// The first match in array order wins, which settles points on a shared border the same way each
// time. The search is linear over the world, so callers try the sector they already know first.
GameSector* GameWorld::FindSectorOfPoint(const Vector3& p)
{
    for (uint32_t i = 0; i < numSectors; ++i)
        if (aSectors[i].ContainsPoint(p)) return &aSectors[i];
    return nullptr;
}

// A sector without a tree counts as having no solid space at all.
bool GameSector::SphereTouchesSolid(const Vector3& c, float r) const
{
    return numTreeNodes ? SolidTree(this, 0, c, r, 0) : false;
}

// Trims the segment to the part inside the sector, plane by plane. For a sector from x = 0 to 10,
// a start at -4 going +x with length 20 is first moved 4 units to x = 0, leaving 16, then cut to
// 10 at the far plane; *pEnter gets 4. If a plane rules the segment out, the arguments stay
// unchanged.
bool GameSector::ClipSegment(Vector3* pStart, const Vector3& dir, float* pLength, float* pEnter) const
{
    float L = *pLength;
    float enter = 0.0f;
    Vector3 s = *pStart;
    for (uint32_t i = 0; i < numPlanes; ++i) {
        const GamePlane& pl = aPlanes[i];
        float ds = PlaneDist(pl, s);
        const float dn = mathVector_Dot3(Normal(pl), dir);
        // A start on the plane to within the tolerance the surface tests
        // allow lies on it: a thing resting where a ray met a floor stands
        // a rounding step behind the floor's plane as often as in front.
        if (ds < 0.0f && ds > -SECTOR_PLANE_TOLERANCE) ds = 0.0f;
        if (ds < 0.0f) {
            // The start is behind this plane, so the segment must head inward and reach the plane
            // within the length still left. The test is written as a product so that nothing is
            // divided before dn is known to be positive.
            if (!(dn > 0.0f) || -ds > dn * L) return false;
            const float t = -ds / dn;
            s = mathVector_Sum3(s, mathVector_Scaled3(dir, t));
            enter += t;
            L -= t;
        } else if (dn < 0.0f && -dn * L > ds) {
            // From a start in front, the ray leaves through this plane before its end, so the
            // length is cut there. Later planes then work with the shortened segment.
            L = -ds / dn;
        }
    }
    *pStart = s;
    *pLength = L;
    if (pEnter) *pEnter = enter;
    return L >= 0.0f;
}

// ---------------------------------------------------------------------------
// The record.

uint32_t simCollision_NewVisit(GameWorld* pWorld)
{
    if (++simCollision_visitStamp == 0) {
        if (pWorld)
            for (uint32_t i = 0; i < pWorld->numSectors; ++i) pWorld->aSectors[i].visitStamp = 0;
        simCollision_visitStamp = 1;
    }
    return simCollision_visitStamp;
}

// Setting numHits to 0 is enough to retire the old hits; the array itself is left as it was. With
// flags at 0 a trace finds nothing, so the caller must choose what to look for after the reset.
void SimCollision::Reset()
{
    numHits = 0;
    bFarHeap = false;
    flags = 0;
    length = 0.0f;
    kindMask = 0;
    pIgnore = nullptr;
    word0 = 0;
    word1 = 0;
}

namespace {

// The order of the far heap: hit a above hit b when it is farther, or as far
// and earlier. A distance that is not a number is never the farthest.
bool FartherHit(const SimCollisionHit* aHits, uint8_t a, uint8_t b)
{
    const float da = aHits[a].distance, db = aHits[b].distance;
    // NaN is the one value unequal to itself. It is ranked as minus infinity here, because raw
    // comparisons with NaN are false in both directions and would leave the heap without a
    // consistent order.
    const float ka = da == da ? da : -HUGE_VALF, kb = db == db ? db : -HUGE_VALF;
    return ka > kb || (ka == kb && a < b);
}

// Moves the entry at the given place down until neither child is farther. The heap holds indices
// into aHits, so the hits never change places, and pointers to them and the order they were found
// in stay meaningful. One byte per index limits a record to 256 hits.
void SiftFarHeap(const SimCollisionHit* aHits, uint8_t* heap, uint32_t at, uint32_t n)
{
    for (;;) {
        uint32_t top = at;
        const uint32_t l = 2 * at + 1, r = l + 1;
        if (l < n && FartherHit(aHits, heap[l], heap[top])) top = l;
        if (r < n && FartherHit(aHits, heap[r], heap[top])) top = r;
        if (top == at) return;
        std::swap(heap[at], heap[top]);
        at = top;
    }
}

}  // namespace

// Appends while there is room and afterwards keeps the nearest hits. In a full record whose
// farthest hit is at 90, a new one at 40 takes its slot and one at 95 is dropped. The heap is
// built only when the first hit arrives after the record is full, so queries with few hits pay
// nothing for it.
void SimCollision::AddHit(uint32_t hitFlags, void* pObj, const Vector3& point, float distance)
{
    if (numHits < SIMCOLLISION_MAX_HITS) {
        SimCollisionHit& h = aHits[numHits++];
        h.flags = hitFlags;
        h.pObject = pObj;
        h.point = point;
        h.distance = distance;
        bFarHeap = false;
        return;
    }
    // Full: replace the farthest of those farther than the new hit (the
    // earliest of equals), which is the farthest of all when it is farther.
    if (!bFarHeap) {
        for (uint32_t i = 0; i < SIMCOLLISION_MAX_HITS; ++i) aFarHeap[i] = static_cast<uint8_t>(i);
        // Heapifies from the last entry that has a child up to the root, since sifting an entry
        // down needs the parts below it to be in order already.
        for (uint32_t i = SIMCOLLISION_MAX_HITS / 2; i-- > 0;) SiftFarHeap(aHits, aFarHeap, i, SIMCOLLISION_MAX_HITS);
        bFarHeap = true;
    }
    SimCollisionHit* pFar = &aHits[aFarHeap[0]];
    // The negated comparison also turns away a new hit whose distance is NaN. A hit exactly as far
    // as the farthest does not replace it either, so the earlier one stays.
    if (!(pFar->distance > distance)) return;
    pFar->flags = hitFlags;
    pFar->pObject = pObj;
    pFar->point = point;
    pFar->distance = distance;
    SiftFarHeap(aHits, aFarHeap, 0, SIMCOLLISION_MAX_HITS);
}

// A linear scan that skips hits already taken. Equal distances go to the hit found first, because
// a later one has to be strictly nearer to win.
SimCollisionHit* SimCollision::PeekNearestHit()
{
    SimCollisionHit* best = nullptr;
    const uint32_t n = numHits < SIMCOLLISION_MAX_HITS ? numHits : SIMCOLLISION_MAX_HITS;
    for (uint32_t i = 0; i < n; ++i) {
        if (aHits[i].flags & SIMCOLLISION_HIT_TAKEN) continue;
        if (!best || aHits[i].distance < best->distance) best = &aHits[i];
    }
    return best;
}

// Repeated calls yield the hits in order of rising distance and then null. A taken hit is flagged
// rather than removed, so the returned pointer stays usable until the record runs another query.
SimCollisionHit* SimCollision::PopNearestHit()
{
    SimCollisionHit* h = PeekNearestHit();
    if (h) h->flags |= SIMCOLLISION_HIT_TAKEN;
    return h;
}

// kindMask names the kinds to leave out, not those wanted: a thing of type 5 is skipped when bit
// 0x20 is set. Types from 32 up have no bit in the mask and cannot be filtered this way; the check
// before the shift also avoids shifting by the full width or more, which is undefined.
bool SimCollision::PassesFilter(GameThing* t) const
{
    if ((flags & SIMCOLLISION_SKIPDEAD) && gameActor_IsDead(t)) return false;
    if (t->type < 32 && (kindMask & (1u << t->type))) return false;
    if (t == pIgnore) return false;
    if (t->flags & THING_FLAG_NOCOLLIDE) return false;
    return true;
}

// Uses its own hit list as the queue of a breadth-first walk, so the record's earlier hits are
// lost. A neighbour is added when the centre is in front of the portal's plane and less than r
// from it. The portal's outline is ignored, so sectors the sphere does not really enter can be
// listed, which the later shape tests sort out.
uint32_t SimCollision::SectorsInSphere(const Vector3& centre, float r, GameSector* S)
{
    numHits = 0;
    if (!STD_ASSERT(S)) return 0;
    const uint32_t stamp = simCollision_NewVisit(S->pWorld);
    S->visitStamp = stamp;
    AddHit(SIMCOLLISION_HIT_SECTOR, S, {0, 0, 0}, 0.0f);
    // The list grows while it is walked; each sector is added once.
    for (uint32_t i = 0; i < numHits; ++i) {
        GameSector* s = aHits[i].pSector;
        for (uint32_t p = 0; p < s->numPortals; ++p) {
            GamePortal& portal = s->aPortals[p];
            GameSector* linked = portal.pLinkedSector;
            if (!linked || linked->visitStamp == stamp) continue;
            if ((flags & SIMCOLLISION_DRAWNONLY) && linked->lastDrawnFrame != renderMain_frameNum) {
                // A sector not drawn this frame is stamped even though it is not added, so that
                // another portal leading to it skips it at once.
                linked->visitStamp = stamp;
                continue;
            }
            const float d = mathVector_Dot3(mathVector_Diff3(centre, portal.corners[0]), portal.normal);
            if (d >= 0.0f && d < r) {
                linked->visitStamp = stamp;
                AddHit(SIMCOLLISION_HIT_SECTOR, linked, {0, 0, 0}, d);
            }
        }
    }
    return numHits;
}

// Gives a distance from the thing's position beyond which none of its shape can lie. For a box it
// sums the greater extent of each axis: with unit axes and a box from (-10,-5,0) to (30,5,40) that
// is 30 + 5 + 40 = 75, above the true farthest corner at about 50. Too large only costs a shape
// test, too small would lose hits.
float simCollision_ThingReach(const GameThing* t)
{
    if (t->collide != 3) return t->radius;
    const Vector3* axes[3] = {&t->matrix.x, &t->matrix.y, &t->matrix.z};
    float reach = 0.0f;
    for (int i = 0; i < 3; ++i)
        reach += mathVector_Length3(*axes[i]) * std::max(std::fabs(t->box[i]), std::fabs(t->box[3 + i]));
    return reach;
}

namespace {

// Whether a thing stands too far across the floor from a point for a query
// of radius r there to meet it (with room for rounding): a cheap test
// before the shape's own.
bool OutOfReach(const GameThing* t, const Vector3& p, float r)
{
    const float dx = t->matrix.pos.x - p.x, dy = t->matrix.pos.y - p.y;
    const float reach = r + simCollision_ThingReach(t) + 1.0f;
    return dx * dx + dy * dy > reach * reach * 1.001f;
}

}  // namespace

// The sectors go into a record of their own, because this one's hit array must hold the things.
// Just the flags are handed over, as the drawn-only rule applies to sectors too. The box test
// yields no distance, so boxes are recorded at 0 and come out before other hits.
uint32_t SimCollision::ThingsInSphere(const Vector3& centre, float r, GameSector* S)
{
    SimCollision sectors;
    sectors.Reset();
    sectors.flags = flags;
    sectors.SectorsInSphere(centre, r, S);
    numHits = 0;
    for (uint32_t i = 0; i < sectors.numHits; ++i) {
        for (GameThing* t = sectors.aHits[i].pSector->pThings; t; t = t->pNextInSector) {
            if (!PassesFilter(t)) continue;
            if (OutOfReach(t, centre, r)) continue;
            float d = 0.0f;
            bool hit = false;
            switch (t->collide) {
            case 1: hit = mathIntersect_SphereSphere(t->matrix.pos, t->radius, centre, r, &d); break;
            case 2: hit = mathIntersect_SphereCylinder(centre, r, t->matrix.pos, t->radius, t->height, &d); break;
            case 3: hit = mathIntersect_SphereBox(centre, r, t->matrix, BoxOf(t)); break;
            default: break;
            }
            if (hit) AddHit(SIMCOLLISION_HIT_THING, t, {0, 0, 0}, d);
        }
    }
    return numHits;
}

uint32_t SimCollision::ThingsInCylinder(const Vector3& base, float r, float h, GameSector* S)
{
    SimCollision sectors;
    sectors.Reset();
    sectors.flags = flags;
    sectors.SectorsInSphere(base, r, S);
    numHits = 0;
    for (uint32_t i = 0; i < sectors.numHits; ++i) {
        for (GameThing* t = sectors.aHits[i].pSector->pThings; t; t = t->pNextInSector) {
            if (!PassesFilter(t)) continue;
            // The asserts only report a box thing without a model; the test below works from the
            // thing's own box and runs either way.
            if (t->collide == 3) {
                STD_ASSERT(t->pRenderModel);
                STD_ASSERT(t->pRenderModel && t->pRenderModel->pModel);
            }
            if (OutOfReach(t, base, r)) continue;
            float d = 0.0f;
            if (simCollision_CylinderMeetsThing(base, r, h, t, &d)) AddHit(SIMCOLLISION_HIT_THING, t, {0, 0, 0}, d);
        }
    }
    return numHits;
}

// The shape is chosen by collide: 1 a sphere, 2 an upright cylinder standing on its position, 3 a
// box turned by the thing's matrix. Other values never meet anything. *pDist is written on a miss
// as well and may be null; for two cylinders it is the distance between their axes across the
// floor, and for a box it stays 0.
bool simCollision_CylinderMeetsThing(const Vector3& base, float r, float h, const GameThing* t, float* pDist)
{
    float d = 0.0f;
    bool hit = false;
    switch (t->collide) {
    case 1: hit = mathIntersect_SphereCylinder(t->matrix.pos, t->radius, base, r, h, &d); break;
    case 2:
        hit = mathIntersect_CylinderCylinder(base, r, h, t->matrix.pos, t->radius, t->height);
        d = HorizontalDistance(base, t->matrix.pos);
        break;
    case 3: hit = mathIntersect_CapsuleBox(base, r, h, t->matrix, BoxOf(t)); break;
    default: break;
    }
    if (pDist) *pDist = d;
    return hit;
}

// Tests the thing's shape as if it stood at p, without moving it. The filter is the record's own,
// so the caller must set pIgnore to the thing, as simCollision_ThingOverlapsAt does, or it will
// meet itself at its present place. Things shaped as a box or without a shape are not supported as
// the mover and give 0.
uint32_t SimCollision::CheckThingAt(GameThing* pThing, const Vector3& p, GameSector* S)
{
    numHits = 0;
    if (!STD_ASSERT(pThing) || !S) return 0;
    if (pThing->collide != 1 && pThing->collide != 2) return 0;
    const float r = pThing->radius, h = pThing->height;
    SimCollision sectors;
    sectors.Reset();
    sectors.flags = flags;
    sectors.SectorsInSphere(p, r, S);
    for (uint32_t i = 0; i < sectors.numHits; ++i) {
        for (GameThing* t = sectors.aHits[i].pSector->pThings; t; t = t->pNextInSector) {
            if (!PassesFilter(t)) continue;
            float d = 0.0f;
            bool hit = false;
            if (pThing->collide == 2) {
                hit = simCollision_CylinderMeetsThing(p, r, h, t, &d);
            } else {
                switch (t->collide) {
                case 1: hit = mathIntersect_SphereSphere(t->matrix.pos, t->radius, p, r, &d); break;
                case 2: hit = mathIntersect_SphereCylinder(p, r, t->matrix.pos, t->radius, t->height, &d); break;
                case 3: hit = mathIntersect_SphereBox(p, r, t->matrix, BoxOf(t)); break;
                default: break;
                }
            }
            if (hit) AddHit(SIMCOLLISION_HIT_THING, t, {0, 0, 0}, d);
        }
    }
    return numHits;
}

// The search starts from the sector the thing is in now, even when pos is elsewhere, so pos should
// be near enough for the portal walk to reach its surroundings.
bool simCollision_ThingOverlapsAt(GameThing* pThing, const Vector3& pos)
{
    if (!STD_ASSERT(pThing) || !pThing->pSector) return false;
    SimCollision q;
    q.Reset();
    q.pIgnore = pThing;
    return q.CheckThingAt(pThing, pos, pThing->pSector) > 0;
}

// Returns the nearest thing that stands in the way of a step to p, or null. It leaves pIgnore and
// the extra bits in kindMask set, so the record needs a Reset before it serves a different query.
GameThing* SimCollision::FindBlockingThing(GameThing* pWalker, const Vector3& p)
{
    numHits = 0;
    if (!STD_ASSERT(pWalker) || !pWalker->pSector) return nullptr;
    pIgnore = pWalker;
    kindMask |= SIMCOLLISION_NONBLOCKING_KINDS;
    GameSector* S = pWalker->pSector;
    if (!S->ContainsPoint(p) && S->pWorld) {
        GameSector* found = S->pWorld->FindSectorOfPoint(p);
        if (found) S = found;
    }
    if (pWalker->collide == 1)
        ThingsInSphere(p, pWalker->radius, S);
    else if (pWalker->collide == 2)
        ThingsInCylinder(p, pWalker->radius, pWalker->height, S);
    else
        return nullptr;
    // The step itself, against which each hit is judged. For a step of (2,0,0), a thing at offset
    // (5,3,0) gives 10 and blocks, while one at (-5,0,0) gives -10 and does not, so a walker
    // already overlapping something can still back out. A step of zero length is blocked by
    // nothing.
    const Vector3 walk = mathVector_Diff3(p, pWalker->matrix.pos);
    // The nearest hit that blocks, found in one pass; the hits nearer than
    // it (and it) are then taken, as taking them one by one leaves them.
    SimCollisionHit* best = FindNearestHit([pWalker, &walk](const SimCollisionHit& h) {
        if (!(h.flags & SIMCOLLISION_HIT_THING)) return false;
        GameThing* t = h.pThing;
        if (t->flags & THING_FLAG_NOBLOCKWALK) return false;
        if (gameActor_IsDead(t)) return false;
        return mathVector_Dot3(mathVector_Diff3(NearestPointToWalker(t, pWalker), pWalker->matrix.pos), walk) > 0.0f;
    });
    // Flags the hits up to the blocker as taken, so a caller that goes on with PopNearestHit gets
    // those behind it. When nothing blocked, the whole list is marked as taken.
    const uint32_t n = numHits < SIMCOLLISION_MAX_HITS ? numHits : SIMCOLLISION_MAX_HITS;
    for (uint32_t i = 0; i < n; ++i) {
        SimCollisionHit& h = aHits[i];
        if (!best || h.distance < best->distance || (h.distance == best->distance && &h <= best))
            h.flags |= SIMCOLLISION_HIT_TAKEN;
    }
    return best ? best->pThing : nullptr;
}

// Narrows down in stages: sectors in reach, planes marked by the tree, the distance to the plane
// and last the outline. Each hit stores the foot of the centre on the plane and its distance.
// start and radius are kept in the record for the caller.
uint32_t SimCollision::SurfacesInSphere(const Vector3& c, float r, GameSector* S)
{
    SimCollision sectors;
    sectors.Reset();
    sectors.flags = flags;
    sectors.SectorsInSphere(c, r, S);
    numHits = 0;
    start = c;
    radius = r;
    for (uint32_t i = 0; i < sectors.numHits; ++i) {
        GameSector* s = sectors.aHits[i].pSector;
        if (!s->numTreeNodes) continue;
        // The stamp must change before the tree is walked, as this sector's plane numbers mean
        // nothing in the one before. If the walk finds no solid space in reach, the sector is left
        // without looking at its surfaces.
        NewPlaneStamp();
        pCurSector = s;
        if (!MarkTreeSphere(s, 0, c, r, 0)) continue;
        for (uint32_t g = 0; g < s->numGroups; ++g) {
            const GameSurfaceGroup& grp = s->aGroups[g];
            if ((grp.flags & SURFACEGROUP_SKIPSPHERE) && !(flags & SIMCOLLISION_WITHSKIPSPHERE)) continue;
            if ((grp.flags & SURFACEGROUP_NOTSOLID) && (flags & SIMCOLLISION_SKIPNOTSOLID)) continue;
            for (uint32_t k = 0; k < grp.numSurfaces; ++k) {
                GameSurface* surf = &grp.pSurfaces[k];
                if (!PlaneMarked(surf->planeIndex)) continue;
                const GamePlane* pl = SurfacePlane(surf);
                if (!pl) continue;
                const float d = PlaneDist(*pl, c);
                // A centre up to 0.1 behind the plane is still accepted, so a sphere resting on a
                // surface is not lost to rounding; deeper ones belong to the back side.
                if (d < -0.1f || d > r) continue;
                const Vector3 foot = mathVector_Diff3(c, mathVector_Scaled3(Normal(*pl), d));
                // A sphere just behind the plane and smaller than its depth
                // there still meets the plane in a point, never a NaN circle.
                const float rr = r * r - d * d;
                // The sphere cuts the plane in a circle: with r = 5 and the centre 3 away its
                // radius is 4. The outline is tested against that circle, not against the full
                // radius.
                const float circle = rr > 0.0f ? std::sqrt(rr) : 0.0f;
                if (surf->CircleOverlaps(foot, circle)) AddHit(SIMCOLLISION_HIT_SURFACE, surf, foot, d);
            }
        }
    }
    return numHits;
}

namespace {

// One search is passed by reference through the whole recursion, so found counts over all sectors
// visited and the limit max holds for the total. The caller fills it by position, so the order of
// the fields matters.
struct FacingSearch {
    Vector3 c, f;
    uint32_t frame;
    float r;
    uint32_t stamp;
    uint32_t max;
    uint32_t found;
    SimCollisionHit* aResults;
};

// Depth first through the drawn sectors. Results come in the order they are met, not by distance,
// and the search stops once max is reached, so a full array need not hold the nearest surfaces.
void FacingInSector(FacingSearch& q, GameSector* s)
{
    s->visitStamp = q.stamp;
    for (uint32_t i = 0; i < s->numSurfaces && q.found < q.max; ++i) {
        GameSurface* surf = &s->aSurfaces[i];
        if (surf->drawnFrame != q.frame) continue;
        const GamePlane* pl = SurfacePlane(surf);
        if (!pl) continue;
        // Drops surfaces whose normal points along f. With f = (0,0,-1) a floor facing up gives -1
        // and is kept, and a ceiling facing down gives 1 and is skipped; a surface at a right
        // angle gives 0 and is kept.
        if (mathVector_Dot3(q.f, Normal(*pl)) > 0.0f) continue;
        const float d = PlaneDist(*pl, q.c);
        if (d < 0.0f || d > q.r) continue;
        const Vector3 foot = mathVector_Diff3(q.c, mathVector_Scaled3(Normal(*pl), d));
        if (!surf->CircleOverlaps(foot, q.r)) continue;
        // Fills in the surface, the point and the distance. The flags of the entry stay as the
        // caller had them.
        SimCollisionHit& h = q.aResults[q.found++];
        h.pSurface = surf;
        h.point = foot;
        h.distance = d;
    }
    for (uint32_t p = 0; p < s->numPortals && q.found < q.max; ++p) {
        GamePortal& portal = s->aPortals[p];
        GameSector* linked = portal.pLinkedSector;
        if (!linked || linked->visitStamp == q.stamp || linked->lastDrawnFrame != q.frame) continue;
        const float d = mathVector_Dot3(mathVector_Diff3(q.c, portal.corners[0]), portal.normal);
        if (d >= 0.0f && d < q.r) FacingInSector(q, linked);
    }
}

}  // namespace

uint32_t simCollision_FacingSurfacesInSphere(const Vector3& c, const Vector3& f, uint32_t frame, float r,
                                             GameSector* pSector, uint32_t maxResults, SimCollisionHit* aResults)
{
    if (!STD_ASSERT(pSector) || !STD_ASSERT(aResults) || !STD_ASSERT(maxResults > 0)) return 0;
    // Written as a negation so that a NaN radius is refused together with zero and negative ones.
    if (!(r > 0.0f)) return 0;
    FacingSearch q{c, f, frame, r, simCollision_NewVisit(pSector->pWorld), maxResults, 0, aResults};
    FacingInSector(q, pSector);
    return q.found;
}

// The sense is the reverse of GameSector::ContainsPoint: here the normals point outward, and a
// point is inside while n.p is at most d. An empty plane list contains every point.
bool simCollision_PointInPlanes(const Vector3& p, const GamePlane* aPlanes, uint32_t count)
{
    if (!STD_ASSERT(aPlanes)) return false;
    for (uint32_t i = 0; i < count; ++i)
        if (aPlanes[i].nx * p.x + aPlanes[i].ny * p.y + aPlanes[i].nz * p.z > aPlanes[i].d) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Rays and sweeps.

namespace {

// The segment [0, L] of a ray in a region's local frame clipped to its hull
// planes {n, d} (outside when n.x - d >= 0); the entry distance or false.
bool ClipToHull(const Vector3& o, const Vector3& u, float L, const float* aPlanes, uint32_t numPlanes, float* pEnter)
{
    float t0 = 0.0f, t1 = L;
    for (uint32_t i = 0; i < numPlanes; ++i) {
        const float* pl = &aPlanes[i * 4];
        const Vector3 n = {pl[0], pl[1], pl[2]};
        const Vector3 a = mathVector_Sum3(o, mathVector_Scaled3(u, t0)), b = mathVector_Sum3(o, mathVector_Scaled3(u, t1));
        const float da = mathVector_Dot3(n, a) - pl[3], db = mathVector_Dot3(n, b) - pl[3];
        if (da >= 0.0f && db >= 0.0f) return false;
        if (da < 0.0f && db < 0.0f) continue;
        const float t = da / (da - db);
        const float tm = t0 + (t1 - t0) * t;
        if (da >= 0.0f)
            t0 = tm;
        else
            t1 = tm;
    }
    *pEnter = t0;
    return true;
}

// Regions are reported as things but do not pass through PassesFilter, so pIgnore and kindMask
// have no effect on them. The hull comes from the model's extra data, read as four floats to a
// plane.
void RegionHulls(SimCollision& q, GameSector* s)
{
    const uint32_t n = s->numRegions < SECTOR_MAX_REGIONS ? s->numRegions : SECTOR_MAX_REGIONS;
    for (uint32_t i = 0; i < n; ++i) {
        GameThing* t = s->aRegions[i];
        if (!t || t->type != THING_TYPE_REGION) continue;
        if (!(static_cast<GameRegion*>(t)->regionFlags & 0x2)) continue;
        if (!t->pRenderModel || !t->pRenderModel->pModel) continue;
        const RenderModel* m = t->pRenderModel->pModel;
        if (!m->numExtra || !m->pExtra) continue;
        // Into the region's frame: the axes are orthonormal, so the inverse
        // rotation is the transpose.
        const Matrix34& M = t->matrix;
        const Vector3 rel = mathVector_Diff3(q.start, M.pos);
        // Dot products with the three axes turn the start and direction into the region's frame. A
        // rotation keeps lengths, so the entry distance found there is valid in the world as it
        // stands.
        const Vector3 o = {mathVector_Dot3(rel, M.x), mathVector_Dot3(rel, M.y), mathVector_Dot3(rel, M.z)};
        const Vector3 u = {mathVector_Dot3(q.dir, M.x), mathVector_Dot3(q.dir, M.y), mathVector_Dot3(q.dir, M.z)};
        float enter;
        if (ClipToHull(o, u, q.length, m->pExtra, m->numExtra, &enter))
            q.AddHit(SIMCOLLISION_HIT_THING, t, {0, 0, 0}, enter);
    }
}

// Things are met by the ray's line itself; the radius of a sphere trace plays no part here. Hits
// carry a distance but a zero point, so a caller who needs the place must work it out from start
// and dir.
void TraceThings(SimCollision& q, GameSector* s)
{
    for (GameThing* t = s->pThings; t; t = t->pNextInSector) {
        if (!q.PassesFilter(t)) continue;
        float d = 0.0f;
        bool hit = false;
        switch (t->collide) {
        case 1: hit = mathIntersect_SweepSphereSphere(q.start, q.dir, q.length, 0.0f, t->matrix.pos, t->radius, &d); break;
        case 2: hit = mathIntersect_SweepCylinder(q.start, q.dir, q.length, t->matrix.pos, t->radius, t->height, &d); break;
        case 3: hit = mathIntersect_SweepBox(q.start, q.dir, q.length, t->matrix, BoxOf(t), &d); break;
        default: break;
        }
        if (hit) q.AddHit(SIMCOLLISION_HIT_THING, t, {0, 0, 0}, d);
    }
}

// The order matters: the clip gives the piece within this sector, a fresh stamp retires old marks,
// and the tree then marks the planes that piece may cross. If the tree finds no solid space along
// it, no surface is tested.
void RaySurfaces(SimCollision& q, GameSector* s)
{
    if (!s->numTreeNodes) return;
    Vector3 a = q.start;
    float L = q.length;
    if (!s->ClipSegment(&a, q.dir, &L, nullptr)) return;
    NewPlaneStamp();
    q.pCurSector = s;
    const Vector3 b = mathVector_Sum3(a, mathVector_Scaled3(q.dir, L));
    if (!MarkTreeSegment(s, 0, a, b, 0)) return;
    // The clipped segment only chooses the planes. Each surface is met by
    // the ray itself: the clip ends exactly on the exit wall, and a plane
    // test against that end fails there by a rounding step as often as not.
    for (uint32_t g = 0; g < s->numGroups; ++g) {
        const GameSurfaceGroup& grp = s->aGroups[g];
        if (grp.flags & SURFACEGROUP_NOTSOLID) continue;
        for (uint32_t k = 0; k < grp.numSurfaces; ++k) {
            GameSurface* surf = &grp.pSurfaces[k];
            if (!PlaneMarked(surf->planeIndex)) continue;
            float t;
            if (!surf->RayHitsPlane(q.start, q.dir, q.length, &t)) continue;
            const Vector3 point = mathVector_Sum3(q.start, mathVector_Scaled3(q.dir, t));
            if (surf->ContainsPoint(point)) q.AddHit(SIMCOLLISION_HIT_SURFACE, surf, point, t);
        }
    }
}

// The swept sphere against one polygon, in double precision: the first
// distance along the ray, within [0, L], at which the sphere touches the
// polygon from its front, whether on its face, along an edge or at a corner.
// A sphere that crosses an edge's plane inside an opening still meets the
// jamb beside it. *pCentre gets the centre at the touch.
struct SweepRay {
    double s[3], d[3];
    double L, r;
};

double Dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The entering root of |m + t d|^2 = r^2 for a unit d, when m lies outside.
bool SweepPoint(const SweepRay& q, const double* P, double* pT)
{
    const double m[3] = {q.s[0] - P[0], q.s[1] - P[1], q.s[2] - P[2]};
    const double b = Dot3(m, q.d), c = Dot3(m, m) - q.r * q.r;
    if (c <= 0.0 || b >= 0.0) return false;
    const double disc = b * b - c;
    if (disc < 0.0) return false;
    *pT = -b - std::sqrt(disc);
    return true;
}

// The entering root against the side of the cylinder about the segment V-W.
bool SweepEdge(const SweepRay& q, const double* V, const double* W, double* pT)
{
    const double e[3] = {W[0] - V[0], W[1] - V[1], W[2] - V[2]};
    const double m[3] = {q.s[0] - V[0], q.s[1] - V[1], q.s[2] - V[2]};
    const double ee = Dot3(e, e);
    if (!(ee > 0.0)) return false;
    const double de = Dot3(q.d, e), me = Dot3(m, e);
    const double a = ee - de * de;  // |d|^2 ee - (d.e)^2 with |d| = 1
    if (!(a > 1e-12 * ee)) return false;  // running along the edge: its corners meet it first
    const double b = ee * Dot3(m, q.d) - me * de;
    const double c = ee * Dot3(m, m) - me * me - q.r * q.r * ee;
    if (c <= 0.0 || b >= 0.0) return false;
    const double disc = b * b - a * c;
    if (disc < 0.0) return false;
    const double t = (-b - std::sqrt(disc)) / a;
    const double u = (me + t * de) / ee;
    // u is the place of the touch along the edge, 0 at V and 1 at W. Beyond the ends the endless
    // cylinder was struck, not the edge, and the corner test covers that part.
    if (u < 0.0 || u > 1.0) return false;
    *pT = t;
    return true;
}

// The point of the polygon nearest to p (its plane n.x = D, n unit); true
// when that is the foot of p inside the face, false when it is on the rim.
bool NearestOnPolygon(const GameSurface* surf, const double* n, double D, const double* p, double* out)
{
    const GameSector* sec = surf->pGroup->pSector;
    const double dist = Dot3(n, p) - D;
    const double foot[3] = {p[0] - dist * n[0], p[1] - dist * n[1], p[2] - dist * n[2]};
    const uint32_t nv = surf->numVertices;
    bool inside = true;
    double best = INFINITY;
    // The foot stands until an edge's point is nearer: edges whose distance
    // is no number (a degenerate face) never are, and out is never left unset.
    for (int k = 0; k < 3; ++k) out[k] = foot[k];
    for (uint32_t i = 0; i < nv; ++i) {
        const Vector3& Vf = sec->aVertices[surf->pVertexRecords[i].vertexIndex];
        const Vector3& Wf = sec->aVertices[surf->pVertexRecords[(i + 1) % nv].vertexIndex];
        const double V[3] = {Vf.x, Vf.y, Vf.z}, W[3] = {Wf.x, Wf.y, Wf.z};
        const double e[3] = {W[0] - V[0], W[1] - V[1], W[2] - V[2]};
        const double f[3] = {foot[0] - V[0], foot[1] - V[1], foot[2] - V[2]};
        const double c[3] = {e[1] * f[2] - e[2] * f[1], e[2] * f[0] - e[0] * f[2], e[0] * f[1] - e[1] * f[0]};
        if (Dot3(c, n) < 0.0) inside = false;
        const double ee = Dot3(e, e);
        const double m[3] = {p[0] - V[0], p[1] - V[1], p[2] - V[2]};
        // The place along the edge, held to its ends. An edge of zero length uses its first vertex
        // instead of dividing by 0.
        double u = ee > 0.0 ? Dot3(m, e) / ee : 0.0;
        u = u < 0.0 ? 0.0 : u > 1.0 ? 1.0 : u;
        const double x[3] = {V[0] + u * e[0], V[1] + u * e[1], V[2] + u * e[2]};
        const double g[3] = {p[0] - x[0], p[1] - x[1], p[2] - x[2]};
        const double d2 = Dot3(g, g);
        if (d2 < best) {
            best = d2;
            for (int k = 0; k < 3; ++k) out[k] = x[k];
        }
    }
    if (inside)
        for (int k = 0; k < 3; ++k) out[k] = foot[k];
    return inside;
}

// Tries the cases in order: out of reach, touching at the start, the face, then edges and corners,
// and returns the earliest touch. Indices are checked up front because NearestOnPolygon and the
// rim loop read vertices without a check.
bool SweepPolygon(const SweepRay& q, const GameSurface* surf, double* pT)
{
    const GamePlane* pl = SurfacePlane(surf);
    if (!pl || !surf->pVertexRecords || surf->numVertices < 3) return false;
    const GameSector* sec = surf->pGroup->pSector;
    for (uint32_t i = 0; i < surf->numVertices; ++i)
        if (surf->pVertexRecords[i].vertexIndex >= sec->numVertices) return false;
    double n[3] = {pl->nx, pl->ny, pl->nz};
    const double len = std::sqrt(Dot3(n, n));
    if (!(len > 0.0)) return false;
    // The normal and d are scaled by the same length, which leaves the plane where it was and
    // makes the distances below true world units comparable with r.
    for (double& c : n) c /= len;
    const double D = pl->d / len;
    const double d0 = Dot3(n, q.s) - D, dn = Dot3(n, q.d);
    // A sweep that stays farther off the plane than the radius, or behind it
    // and too far behind to touch at its start, meets nothing of it.
    const double dEnd = d0 + q.L * dn;
    if ((d0 > q.r && dEnd > q.r) || (d0 < -q.r && dEnd < 0.0)) return false;
    // Touching at the start (from no farther behind than the radius): a hit
    // at 0 unless it moves off what it touches.
    double near[3];
    const bool onFace = NearestOnPolygon(surf, n, D, q.s, near);
    const double g[3] = {q.s[0] - near[0], q.s[1] - near[1], q.s[2] - near[2]};
    if (d0 >= -q.r && Dot3(g, g) <= q.r * q.r) {
        // On the face it must not move off the plane; on the rim, with its
        // centre in front, it must move toward the point it touches.
        const bool toward = onFace ? dn <= 0.0 : d0 >= 0.0 && Dot3(g, q.d) < 0.0;
        if (!toward) return false;
        *pT = 0.0;
        return true;
    }
    // A start behind the plane may come out in front of it, through an
    // opening beside the polygon, and meet its rim from there.
    double best = INFINITY;
    // The face, where the sphere comes down on it one radius off its plane.
    if (d0 >= q.r && dn < 0.0) {
        // The sphere touches the face when its centre is r above the plane: with d0 = 10, r = 2
        // and dn = -0.5 that is t = 16. The foot under the centre at that moment has to lie within
        // the outline; otherwise the rim decides.
        const double t = (d0 - q.r) / -dn;
        const double foot[3] = {q.s[0] + t * q.d[0] - q.r * n[0], q.s[1] + t * q.d[1] - q.r * n[1],
                                q.s[2] + t * q.d[2] - q.r * n[2]};
        const Vector3 f = {static_cast<float>(foot[0]), static_cast<float>(foot[1]), static_cast<float>(foot[2])};
        if (t <= q.L && surf->ContainsPoint(f)) best = t;
    }
    // The rim, met with the centre on the front side of the plane.
    auto consider = [&](double t) {
        if (t < 0.0 || t > q.L || t >= best) return;
        if (d0 + t * dn < 0.0) return;
        best = t;
    };
    for (uint32_t i = 0; i < surf->numVertices; ++i) {
        const Vector3& Vf = sec->aVertices[surf->pVertexRecords[i].vertexIndex];
        const Vector3& Wf = sec->aVertices[surf->pVertexRecords[(i + 1) % surf->numVertices].vertexIndex];
        const double V[3] = {Vf.x, Vf.y, Vf.z}, W[3] = {Wf.x, Wf.y, Wf.z};
        double t;
        // Testing just V for each edge covers every corner once, since each vertex begins exactly
        // one edge.
        if (SweepEdge(q, V, W, &t)) consider(t);
        if (SweepPoint(q, V, &t)) consider(t);
    }
    if (!(best <= q.L)) return false;
    *pT = best;
    return true;
}

void SphereSurfaces(SimCollision& q, GameSector* s)
{
    // Every surface of the sector is met by the whole swept sphere: a sphere
    // reaches past the sector its centre is in.
    SweepRay ray = {{q.start.x, q.start.y, q.start.z}, {q.dir.x, q.dir.y, q.dir.z}, q.length, q.radius};
    const double dl = std::sqrt(Dot3(ray.d, ray.d));
    // A zero direction cannot be normalised, so such a sweep meets no surfaces, not even those it
    // already touches.
    if (!(dl > 0.0)) return;
    for (double& c : ray.d) c /= dl;
    for (uint32_t g = 0; g < s->numGroups; ++g) {
        const GameSurfaceGroup& grp = s->aGroups[g];
        if (grp.flags & SURFACEGROUP_NOTSOLID) continue;
        for (uint32_t k = 0; k < grp.numSurfaces; ++k) {
            GameSurface* surf = &grp.pSurfaces[k];
            double t;
            if (!SweepPolygon(ray, surf, &t)) continue;
            const float d = static_cast<float>(t);
            // The stored point is where the sphere's centre is at the touch, not the spot touched.
            // It is measured with q.dir, while the distance belongs to the normalised direction,
            // so callers should pass a unit vector.
            q.AddHit(SIMCOLLISION_HIT_SURFACE, surf, mathVector_Sum3(q.start, mathVector_Scaled3(q.dir, d)), d);
        }
    }
}

// Steps 1-4 in one sector, then in every sector whose portal plane the ray
// crosses. The stamps bound the walk: each sector is entered once.
void TraceSector(SimCollision& q, GameSector* s, uint32_t stamp, bool sphere)
{
    s->visitStamp = stamp;
    if (q.flags & SIMCOLLISION_THINGS) TraceThings(q, s);
    if (q.flags & SIMCOLLISION_SURFACES) {
        if (sphere)
            SphereSurfaces(q, s);
        else
            RaySurfaces(q, s);
    }
    if (q.flags & SIMCOLLISION_REGIONS) RegionHulls(q, s);
    // A sphere can touch walls behind a portal that its centre never reaches, so the portal test
    // looks one radius farther: length 10 with radius 3 searches to 13.
    const float reach = sphere ? q.length + q.radius : q.length;
    for (uint32_t p = 0; p < s->numPortals; ++p) {
        GamePortal& portal = s->aPortals[p];
        if (!STD_ASSERT(portal.pLinkedSector)) continue;
        if (portal.pLinkedSector->visitStamp == stamp) continue;
        float d;
        if (mathIntersect_SweepPointPlane(q.start, q.dir, reach, 0, portal.normal, portal.corners[0], &d))
            TraceSector(q, portal.pLinkedSector, stamp, sphere);
    }
}

// The record is emptied and given the new ray before the input is checked, so a refused trace
// leaves no hits of an earlier one. flags, kindMask and pIgnore are read but not set, and must be
// in place before the call.
void Trace(SimCollision& q, GameSector* S, const Vector3& start, const Vector3& dir, float length, float r,
           bool sphere)
{
    q.numHits = 0;
    q.start = start;
    q.dir = dir;
    q.length = length;
    q.radius = r;
    if (!(q.flags & (SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES | SIMCOLLISION_REGIONS))) return;
    if (!S || !ValidRay(start, dir, length)) return;
    TraceSector(q, S, simCollision_NewVisit(S->pWorld), sphere);
}

}  // namespace

void SimCollision::TraceRay(GameSector* S, const Vector3& s, const Vector3& d, float L)
{
    Trace(*this, S, s, d, L, 0.0f, false);
}

void SimCollision::TraceSphere(GameSector* S, const Vector3& s, const Vector3& d, float L, float r)
{
    Trace(*this, S, s, d, L, r, true);
}

// Returns the nearest surface on the ray or null, and writes *pOut only when something was hit.
// Things and regions are not considered.
GameSurface* simCollision_CastRay(GameSector* pSector, const Vector3& start, const Vector3& dir, float length,
                                  Vector3* pOut)
{
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    q.TraceRay(pSector, start, dir, length);
    SimCollisionHit* h = q.PopNearestHit();
    if (!h) return nullptr;
    if (pOut) *pOut = mathVector_Sum3(start, mathVector_Scaled3(dir, h->distance));
    return (h->flags & SIMCOLLISION_HIT_SURFACE) ? h->pSurface : nullptr;
}

// Builds the direction in camera axes: x is the pixel's offset from the centre, y the focal length
// in pixels and z the offset upward, negated because screen rows count down. With the centre at
// (320,240) and a focal length of 320, pixel (640,240) gives (320,320,0), or about (0.707,0.707,0)
// as a unit vector.
bool simCollision_ScreenRay(const RenderCamera* cam, float sx, float sy, Vector3* pDir)
{
    if (!cam || !cam->pCanvas) return false;
    const Matrix34& R = cam->matrix;
    const float lx = sx - cam->pCanvas->centerX, ly = cam->fFocal, lz = cam->pCanvas->centerY - sy;
    Vector3 dir = mathVector_Sum3(mathVector_Sum3(mathVector_Scaled3(R.x, lx), mathVector_Scaled3(R.y, ly)), mathVector_Scaled3(R.z, lz));
    const float len = std::sqrt(mathVector_Dot3(dir, dir));
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    *pDir = mathVector_Scaled3(dir, 1.0f / len);
    return true;
}

GameSurface* simCollision_PickScreen(SimCamera* pSim, float sx, float sy, Vector3* pOut)
{
    const RenderCamera* cam = pSim ? pSim->pRenderCamera : nullptr;
    if (!STD_ASSERT(cam && cam->pCanvas) || !STD_ASSERT(pOut)) return nullptr;
    const Matrix34& R = cam->matrix;
    Vector3 dir;
    if (!simCollision_ScreenRay(cam, sx, sy, &dir)) return nullptr;
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    // The length is close to the greatest finite float, so the ray has no practical end. An
    // infinite length would give NaN when multiplied by a zero component of the direction. The
    // position comes from the render camera and the sector from the world camera, so the two must
    // agree; with no sector nothing is hit.
    q.TraceRay(pSim->pInSector, R.pos, dir, 3.4e38f);
    SimCollisionHit* h = q.PopNearestHit();
    if (!h) return nullptr;
    *pOut = mathVector_Sum3(R.pos, mathVector_Scaled3(dir, h->distance));
    return (h->flags & SIMCOLLISION_HIT_SURFACE) ? h->pSurface : nullptr;
}

namespace {

bool IsFloor(const GameSurface* s) { return s->pGroup && (s->pGroup->flags & SURFACEGROUP_FLOOR); }

}  // namespace

// Tries the cheapest answer first: the hint itself, then the floors of its sector, then the sector
// that holds the point. The loops return the first floor in array order that lies below the point,
// not the nearest. *pOut is untouched when null is returned.
GameSurface* simCollision_FindFloorSurface(const Vector3& p, GameSurface* pHint, GameSector* pHintSector,
                                           float depth, Vector3* pOut)
{
    const Vector3 down = {0.0f, 0.0f, -1.0f};
    GameSector* hintOwn = (pHint && pHint->pGroup) ? pHint->pGroup->pSector : nullptr;
    if (pHint && hintOwn) {
        // On the hint itself: the point's height on its plane.
        if (pHint->ContainsPoint(p)) {
            const GamePlane* pl = SurfacePlane(pHint);
            if (pl) {
                // The hint is accepted as soon as the point falls within its outline, whatever the
                // height between them and without asking whether it is a floor.
                if (pOut) *pOut = {p.x, p.y, mathIntersect_PlaneHeight(p, Normal(*pl), pl->d)};
                return pHint;
            }
        }
        // Straight down onto the floors of the hint's sector, 128 at most.
        for (uint32_t i = 0; i < hintOwn->numSurfaces; ++i) {
            GameSurface* s = &hintOwn->aSurfaces[i];
            if (!IsFloor(s)) continue;
            float t;
            if (!s->RayHitsPlane(p, down, 128.0f, &t)) continue;
            const Vector3 point = mathVector_Sum3(p, mathVector_Scaled3(down, t));
            if (s->ContainsPoint(point)) {
                if (pOut) *pOut = point;
                return s;
            }
        }
    }
    GameSector* S = pHintSector ? pHintSector : hintOwn;
    if (!S) return nullptr;
    S = S->LocatePoint(p);
    if (S == hintOwn && pHint) return nullptr;  // searched above
    // The search goes 128 units beyond depth. A depth of -100 still looks 28 units down, while one
    // below -128 or a NaN finds nothing.
    const float reach = depth + 128.0f;
    if (!(reach >= 0.0f)) return nullptr;
    for (uint32_t i = 0; i < S->numSurfaces; ++i) {
        GameSurface* s = &S->aSurfaces[i];
        if (!IsFloor(s)) continue;
        float t;
        if (!s->RayHitsPlane(p, down, reach, &t)) continue;
        const Vector3 point = mathVector_Sum3(p, mathVector_Scaled3(down, t));
        if (s->ContainsPoint(point)) {
            if (pOut) *pOut = point;
            return s;
        }
    }
    return nullptr;
}

namespace {

// Stops at the first surface in the way instead of collecting hits, so no record is needed. It
// tests all surfaces of a sector, whatever their group flags, and just from the front, as
// RayHitsPlane does. A and B are passed over; null excludes nothing.
bool SegmentBlocked(GameSector* s, const Vector3& start, const Vector3& dir, float L, GameSurface* A,
                    GameSurface* B, uint32_t stamp)
{
    s->visitStamp = stamp;
    for (uint32_t i = 0; i < s->numSurfaces; ++i) {
        GameSurface* surf = &s->aSurfaces[i];
        if (surf == A || surf == B) continue;
        float t;
        if (surf->RayHitsPlane(start, dir, L, &t) && surf->ContainsPoint(mathVector_Sum3(start, mathVector_Scaled3(dir, t)))) return true;
    }
    for (uint32_t p = 0; p < s->numPortals; ++p) {
        GamePortal& portal = s->aPortals[p];
        if (!STD_ASSERT(portal.pLinkedSector)) continue;
        if (portal.pLinkedSector->visitStamp == stamp) continue;
        float d;
        if (mathIntersect_SweepPointPlane(start, dir, L, 0, portal.normal, portal.corners[0], &d) &&
            SegmentBlocked(portal.pLinkedSector, start, dir, L, A, B, stamp))
            return true;
    }
    return false;
}

}  // namespace

// Returns 1 for a clear line and 0 for a blocked one; invalid input counts as blocked. The world
// serves only to draw the visit stamp, and the unnamed argument has no effect.
int simCollision_TraceThroughPortals(GameWorld* pWorld, const Vector3& start, GameSector* S, const Vector3& dir,
                                     uint32_t, float L, GameSurface* A, GameSurface* B)
{
    if (!S || !ValidRay(start, dir, L)) return 0;
    const uint32_t stamp = simCollision_NewVisit(pWorld ? pWorld : S->pWorld);
    return SegmentBlocked(S, start, dir, L, A, B, stamp) ? 0 : 1;
}

int simCollision_ClearWayFrom(GameThing* pFrom, const Vector3& to)
{
    if (!pFrom || !pFrom->pSector) return 0;
    constexpr float kWayHeight = 20.0f;
    // Both ends are raised by the same 20 units, so between two points at z = 0 the line runs
    // level at 20 instead of along the floor they stand on.
    const Vector3 from = {pFrom->matrix.pos.x, pFrom->matrix.pos.y, pFrom->matrix.pos.z + kWayHeight};
    Vector3 dir = {to.x - from.x, to.y - from.y, to.z + kWayHeight - from.z};
    const float length = std::sqrt(mathVector_Dot3(dir, dir));
    if (!std::isfinite(length)) return 0;
    // Two points this close count as connected. The early return also keeps the division by length
    // below away from zero.
    if (length < 0.1f) return 1;
    dir = mathVector_Scaled3(dir, 1.0f / length);
    GameSector* S = pFrom->pSector;
    // Raising the start may have carried it into another sector, and a walk begun in the wrong one
    // would test the wrong surfaces. If no sector holds the point, the thing's own is kept.
    if (!S->ContainsPoint(from) && S->pWorld)
        if (GameSector* found = S->pWorld->FindSectorOfPoint(from)) S = found;
    return simCollision_TraceThroughPortals(pFrom->pWorld ? pFrom->pWorld : S->pWorld, from, S, dir, 0, length, nullptr,
                                            nullptr);
}

int simCollision_CanSee(GameThing* pViewer, GameThing* pTarget)
{
    if (!pViewer || !pViewer->pSector || !pTarget || !pTarget->pSector) return 0;
    if (pViewer->pWorld != pTarget->pWorld) return 0;
    Vector3 eye = pViewer->matrix.pos;
    // Looks from 0.7 of the height toward half the target's height: for cylinders 100 high that is
    // from 70 to 50 above their bases. Other shapes use the radius in place of the height.
    eye.z += 0.7f * (pViewer->collide == 2 ? pViewer->height : pViewer->radius);
    GameSector* S = pViewer->pSector;
    if (!S->ContainsPoint(eye) && S->pWorld) {
        GameSector* found = S->pWorld->FindSectorOfPoint(eye);
        if (found) S = found;
    }
    Vector3 aim = pTarget->matrix.pos;
    aim.z += 0.5f * (pTarget->collide == 2 ? pTarget->height : pTarget->radius);
    Vector3 dir = mathVector_Diff3(aim, eye);
    const float L = std::sqrt(mathVector_Dot3(dir, dir));
    if (!std::isfinite(L)) return 0;
    if (L < 0.1f) return 1;
    dir = mathVector_Scaled3(dir, 1.0f / L);
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES;
    // The mask names the kinds to skip, so inverting the one bit leaves props as the only kind
    // below 32 that can be hit. A viewer or target of another such kind therefore cannot block its
    // own line of sight.
    q.kindMask = ~(1u << THING_TYPE_PROP);
    q.TraceRay(S, eye, dir, L);
    // Goes through the hits from near to far until one blocks. Surfaces block unless their group
    // is marked see-through, things only with the flag that blocks sight. Groups marked as not
    // solid never appear here, since RaySurfaces leaves them out.
    while (SimCollisionHit* h = q.PopNearestHit()) {
        if (h->flags & SIMCOLLISION_HIT_SURFACE) {
            const GameSurfaceGroup* g = h->pSurface->pGroup;
            if (!g || !(g->flags & (SURFACEGROUP_SEETHROUGH1 | SURFACEGROUP_SEETHROUGH2))) return 0;
        } else if (h->flags & SIMCOLLISION_HIT_THING) {
            if (h->pThing->flags & THING_FLAG_BLOCKSSIGHT) return 0;
        }
    }
    return 1;
}
