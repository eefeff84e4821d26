#pragma once
// Collision and visibility queries over sectors and portals.
//
// A query record lives on the caller's stack: Reset it, set flags, pIgnore
// and kindMask, run one query and take the hits nearest first. A query
// floods from a start sector through the portals it reaches; sectors are
// visited once per query through the visit stamp every sector carries, so
// one query must finish before another begins.
#include <cstdint>

#include "math/mathVector.h"

struct GameSector;
struct GameSurface;
struct GameWorld;
struct GamePlane;
class GameThing;
class SimCamera;
struct RenderCamera;

constexpr uint32_t SIMCOLLISION_MAX_HITS = 256;

// Hit kinds (SimCollisionHit::flags).
constexpr uint32_t SIMCOLLISION_HIT_SECTOR = 0x1;
constexpr uint32_t SIMCOLLISION_HIT_THING = 0x2;
constexpr uint32_t SIMCOLLISION_HIT_SURFACE = 0x4;
constexpr uint32_t SIMCOLLISION_HIT_TAKEN = 0x8;

// Query flags (SimCollision::flags).
constexpr uint32_t SIMCOLLISION_THINGS = 0x1;         // rays and sweeps test things
constexpr uint32_t SIMCOLLISION_SURFACES = 0x2;       // rays and sweeps test surfaces
constexpr uint32_t SIMCOLLISION_SKIPDEAD = 0x4;       // dead actors are not reported
constexpr uint32_t SIMCOLLISION_SKIPNOTSOLID = 0x8;   // sphere surface queries skip groups flagged 0x4
constexpr uint32_t SIMCOLLISION_REGIONS = 0x20;       // rays and sweeps test region hulls
constexpr uint32_t SIMCOLLISION_DRAWNONLY = 0x40;     // floods enter only sectors drawn this frame
constexpr uint32_t SIMCOLLISION_WITHSKIPSPHERE = 0x80;  // sphere surface queries include groups flagged 0x8

// Kinds that never block a walker: items, projectiles, weapons, armor, explosions.
constexpr uint32_t SIMCOLLISION_NONBLOCKING_KINDS = 0x472;

struct SimCollisionHit {
    uint32_t flags;
    union {
        void* pObject;
        GameSector* pSector;
        GameThing* pThing;
        GameSurface* pSurface;
    };
    Vector3 point;  // the contact point of a surface hit; zero for things and sectors
    float distance;
};

struct SimCollision {
    Vector3 start;
    Vector3 dir;
    float length;
    float radius;
    uint32_t flags;
    uint32_t word0;
    GameThing* pIgnore;
    GameSector* pCurSector;
    SimCollisionHit aHits[SIMCOLLISION_MAX_HITS];
    uint32_t numHits;
    uint32_t word1;
    uint32_t kindMask;  // a thing of type k is never reported when bit (1 << k) is set
    // Once the list is full: the hits' indices as a heap, farthest on top (on
    // equal distances the earlier hit), so that a nearer hit replaces the
    // farthest without a scan of the list. Built when the list first fills.
    uint8_t aFarHeap[SIMCOLLISION_MAX_HITS];
    bool bFarHeap = false;

    void Reset();
    SimCollisionHit* PopNearestHit();
    SimCollisionHit* PeekNearestHit();
    // Adds a hit; a full list keeps the nearest.
    void AddHit(uint32_t hitFlags, void* pObject, const Vector3& point, float distance);
    // The nearest hit not yet taken that the test accepts (on equal distances
    // the earlier one), without taking any: what popping hits until one is
    // accepted returns, in one pass.
    template <typename Accept>
    SimCollisionHit* FindNearestHit(Accept accept);

    uint32_t SectorsInSphere(const Vector3& centre, float r, GameSector* pStart);
    uint32_t ThingsInSphere(const Vector3& centre, float r, GameSector* pStart);
    uint32_t ThingsInCylinder(const Vector3& base, float r, float h, GameSector* pStart);
    uint32_t CheckThingAt(GameThing* pThing, const Vector3& pos, GameSector* pStart);
    // The thing in the way of a walker stepping to pos, nearest first: only
    // things ahead of the step (pos minus the walker's position) count.
    GameThing* FindBlockingThing(GameThing* pWalker, const Vector3& pos);
    uint32_t SurfacesInSphere(const Vector3& centre, float r, GameSector* pStart);

    // Rays and swept spheres: hits at their distance along dir from start.
    void TraceRay(GameSector* pSector, const Vector3& start, const Vector3& dir, float length);
    void TraceSphere(GameSector* pSector, const Vector3& start, const Vector3& dir, float length, float r);

    bool PassesFilter(GameThing* pThing) const;
};

template <typename Accept>
SimCollisionHit* SimCollision::FindNearestHit(Accept accept)
{
    SimCollisionHit* best = nullptr;
    const uint32_t n = numHits < SIMCOLLISION_MAX_HITS ? numHits : SIMCOLLISION_MAX_HITS;
    for (uint32_t i = 0; i < n; ++i) {
        SimCollisionHit& h = aHits[i];
        if (h.flags & SIMCOLLISION_HIT_TAKEN) continue;
        if (best && !(h.distance < best->distance)) continue;
        if (accept(h)) best = &h;
    }
    return best;
}

// How far from its position a thing's collision shape reaches across the
// floor, at most (a box by its extents along its axes): a query of radius r
// about a point farther than r plus this from the thing cannot meet it.
float simCollision_ThingReach(const GameThing* pThing);

// The plane of a surface (in its own sector), or null when it has none.
const GamePlane* simCollision_SurfacePlane(const GameSurface* pSurface);
bool simCollision_ThingOverlapsAt(GameThing* pThing, const Vector3& pos);
// Whether an upright cylinder standing on base meets a thing's own shape
// (sphere, cylinder or box, by its collide kind); *pDist, when given, the
// distance the hit lists keep for it.
bool simCollision_CylinderMeetsThing(const Vector3& base, float r, float h, const GameThing* t, float* pDist);
uint32_t simCollision_FacingSurfacesInSphere(const Vector3& centre, const Vector3& facing, uint32_t frame, float r,
                                             GameSector* pSector, uint32_t maxResults, SimCollisionHit* aResults);
// True when n.p <= d for every plane {nx, ny, nz, d} (region planes face out).
bool simCollision_PointInPlanes(const Vector3& pos, const GamePlane* aPlanes, uint32_t count);

// The surface under a screen point of the camera's canvas, or null; *pOut
// (required) gets the point hit.
// The unit direction from a render camera through a screen point; false
// without a canvas or for a degenerate camera.
bool simCollision_ScreenRay(const RenderCamera* cam, float sx, float sy, Vector3* pDir);
GameSurface* simCollision_PickScreen(SimCamera* pCamera, float sx, float sy, Vector3* pOut);
GameSurface* simCollision_CastRay(GameSector* pSector, const Vector3& start, const Vector3& dir, float length,
                                  Vector3* pOut);
// The floor surface under a point (groups flagged 0x1000), searched on the
// hint surface, then below the point in the hint's sector, then in the
// sector holding the point down to 128 + depth.
GameSurface* simCollision_FindFloorSurface(const Vector3& pos, GameSurface* pHint, GameSector* pHintSector,
                                           float depth, Vector3* pOut);
// 1 when the straight way from a thing's place to a point, at about knee
// height (under any lintel, over a step or a floor's seam), meets no wall:
// a point in the next room behind a wall has a floor under it all the same.
int simCollision_ClearWayFrom(GameThing* pFrom, const Vector3& to);
// 1 when a segment through the portals hits no surface but the two ignored.
int simCollision_TraceThroughPortals(GameWorld* pWorld, const Vector3& start, GameSector* pSector,
                                     const Vector3& dir, uint32_t unused, float length, GameSurface* pIgnoreA,
                                     GameSurface* pIgnoreB);
// 1 when nothing but see-through surfaces and props that do not block sight
// lie between the viewer's eye and the middle of the target.
int simCollision_CanSee(GameThing* pViewer, GameThing* pTarget);

// Starts a new flood: every sector reached gets the new stamp.
uint32_t simCollision_NewVisit(GameWorld* pWorld);
extern uint32_t simCollision_visitStamp;
