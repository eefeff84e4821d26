#include "Game/Sim/simThing.h"

#include <cmath>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Services/netServices.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simWalker.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathIntersect.h"

namespace {

// The floor of a move: the cached one while the point lies over it, else the
// one found below (the cached one kept when none is).
void KeepFloor(GameThing* t, const Vector3& p)
{
    if (t->pFloor && t->pFloor->ContainsPoint(p)) return;
    if (GameSurface* f = t->FindFloor(p)) t->pFloor = f;
}

// Enters the sector holding p, found from the thing's own; null without one.
GameSector* FollowSector(GameThing* t, const Vector3& p)
{
    if (!t->pSector) return nullptr;
    GameSector* s = t->pSector->pWorld ? t->pSector->LocatePoint(p) : t->pSector;
    if (s && s != t->pSector) t->SetSector(s);
    return t->pSector;
}

}  // namespace

// ---------------------------------------------------------------------------
// The per-frame step.

void GameThing::Update()
{
    if (!UpdateStart()) return;
    UpdateFinish();
}

bool GameThing::UpdateStart()
{
    const bool controlled = IsActor() && GetCurrentControl() == static_cast<GameActor*>(this);
    if (expireTime && expireTime <= stdClock.gameTime && !IsDestroyed() && !controlled) {
        if (type == THING_TYPE_PROJECTILE) {
            GameProjectile* p = static_cast<GameProjectile*>(this);
            if (p->projectFlags & PROJECT_FLAG_EXPLODEONEXPIRE) p->SpawnExplosion();
        }
        // Each side lets its own timed things go. An actor's removal time
        // is the host's alone (a corpse taken away, a pet sent off), so
        // its clients are told, or they would keep it for good.
        if (!(IsActor() && netSession.IsServer())) flags |= THING_FLAG_LOCAL;
        Destroy(0);
    }
    if (IsDestroyed()) {
        Delete();
        return false;
    }
    // A carried thing is placed by its carrier, never by its own move type;
    // one in no sector (in an inventory) has nowhere to move.
    if (!pAttachedTo && pSector) {
        simWalker_Update(this, stdClock.gameDeltaSec);
        // A script hearing of the move may have destroyed the thing.
        if (IsDestroyed()) {
            Delete();
            return false;
        }
    }
    if (pWorld) {
        UpdateDynamicLight();
        if (flags & THING_FLAG_TOUCH) CheckTouch();
    }
    return true;
}

void GameThing::UpdateFinish()
{
    if (pWorld) {
        if (pRenderModel) pRenderModel->Update(stdClock.gameDeltaSec);
        if (pFirstAttachment) UpdateAttachments();
    }
    if (netSession.IsServer()) {
        if (flags & THING_FLAG_SENDSTATUS) {
            netSession.SendThingStatus(this, -1, 0);
            flags &= ~THING_FLAG_SENDSTATUS;
        }
        if (flags & THING_FLAG_SENDPATH) {
            netSession.SendThingPath(this);
            flags &= ~THING_FLAG_SENDPATH;
        }
    }
    if (!guid) AssignGUID();
}

void GameWorld::UpdateThings()
{
    // The next link is taken first: a thing may delete itself in its update.
    for (GameThing* t = pWorldThings; t;) {
        GameThing* next = t->pNextInWorld;
        if (!t->guid) t->AssignGUID();
        STD_ASSERT(t->guid != 0);
        t->Update();
        t = next;
    }
    state &= ~0x4u;
}

// ---------------------------------------------------------------------------
// Floors and placement.

GameSurface* GameThing::FindFloor(const Vector3& point)
{
    if (!pSector) return nullptr;
    Vector3 start = {point.x, point.y, point.z + 50.0f};
    GameSector* s = pSector->pWorld ? pSector->LocatePoint(start) : pSector;
    // Down from a little above, as far as the thing's shape reaches below it.
    float length = 140.0f;
    if (!s || !s->ContainsPoint(start)) {
        // Under a ceiling lower than that (a crawlway, a thing up near the
        // ceiling) the look starts just below the ceiling of the room the
        // point is in, and reaches as far below the point as ever.
        s = pSector->pWorld ? pSector->LocatePoint(point) : pSector;
        if (!s || !s->ContainsPoint(point)) return nullptr;
        float raise = 50.0f;
        for (uint32_t i = 0; i < s->numPlanes; ++i) {
            const GamePlane& pl = s->aPlanes[i];
            if (pl.nz >= 0.0f) continue;
            const float room = (pl.nx * point.x + pl.ny * point.y + pl.nz * point.z - pl.d) / -pl.nz;
            raise = std::min(raise, room * 0.99f);
        }
        start.z = point.z + std::max(raise, 0.0f);
        length -= 50.0f - (start.z - point.z);
    }
    if (collide == 1) length += radius;
    else if (collide == 3) length -= box[2];
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    q.TraceRay(s, start, {0.0f, 0.0f, -1.0f}, length);
    while (SimCollisionHit* hit = q.PopNearestHit()) {
        if (!STD_ASSERT(hit->flags & SIMCOLLISION_HIT_SURFACE)) continue;
        GameSurface* f = hit->pSurface;
        if (!f->pGroup || !(f->pGroup->flags & SURFACEGROUP_FLOOR)) continue;
        const GamePlane* pl = simCollision_SurfacePlane(f);
        if (!pl) continue;
        float sd = pl->nx * start.x + pl->ny * start.y + pl->nz * start.z - pl->d;
        if (std::fabs(sd) < 0.00001f) sd = 0.0f;
        if (sd < 0.0f || sd > length) continue;
        const float e = pl->nz;  // minus the normal along the ray (0, 0, -1)
        if (e <= 0.0f || sd > e * length) continue;
        const float t = std::max(sd / e, 0.0f);
        if (f->ContainsPoint({start.x, start.y, start.z - t})) return f;
    }
    return nullptr;
}

int GameThing::UpdateFloor(int bForce)
{
    if (!pSector) return 0;
    // A cached floor is kept while the thing stands over it (the polygon
    // test every floor query uses).
    if (pFloor && !bForce && pFloor->ContainsPoint(matrix.pos)) return 1;
    if (GameSurface* f = FindFloor(matrix.pos)) pFloor = f;
    else if (bForce) pFloor = nullptr;
    return pFloor ? 1 : 0;
}

void GameThing::SetPos(const Vector3& newPos)
{
    matrix.pos = newPos;
    if (!STD_ASSERT(pSector)) return;
    if (!FollowSector(this, newPos)) return;
    KeepFloor(this, matrix.pos);
    // Walkable floors carry the thing; over steep ones it keeps its height.
    if (const GamePlane* pl = simCollision_SurfacePlane(pFloor); pl && pl->nz > 0.3f) {
        matrix.pos.z = mathIntersect_PlaneHeight(matrix.pos, {pl->nx, pl->ny, pl->nz}, pl->d);
        // It stands in the sector just above its feet, which need not hold
        // the point it was moved to: going up a ramp or a step that point
        // lies under the floor, in no sector at all. The feet lie on the
        // floor's plane, a rounding step to either side of it.
        const Vector3 feet = {matrix.pos.x, matrix.pos.y, matrix.pos.z + SIMTHING_FEET_LIFT};
        if (!pSector->ContainsPoint(feet)) FollowSector(this, feet);
    }
    UpdateRegions();
}

void GameThing::SetMatrix(const Matrix34& newMat)
{
    matrix = newMat;
    if (!STD_ASSERT(pSector)) return;
    if (!FollowSector(this, matrix.pos)) return;
    KeepFloor(this, matrix.pos);
    UpdateRegions();
}

void GameThing::UpdateRegions()
{
    if (!STD_ASSERT(pSector) || netSession.IsClient() || !pSector->numRegions) return;
    for (uint32_t i = 0; i < SECTOR_MAX_REGIONS; ++i) {
        GameThing* r = pSector->aRegions[i];
        if (!r || !STD_ASSERT(r->GetType() == THING_TYPE_REGION)) continue;
        if (static_cast<GameRegion*>(r)->regionFlags & REGION_FLAG_INACTIVE) continue;
        if (!STD_ASSERT(r->pRenderModel) || !r->pRenderModel->pModel) continue;
        const RenderModel* m = r->pRenderModel->pModel;
        // Into the region's frame; its axes are orthonormal.
        const Vector3 rel = mathVector_Diff3(matrix.pos, r->matrix.pos);
        const Vector3 local = {mathVector_Dot3(rel, r->matrix.x), mathVector_Dot3(rel, r->matrix.y),
                               mathVector_Dot3(rel, r->matrix.z)};
        const bool inside = m->pExtra && m->numExtra &&
                            simCollision_PointInPlanes(local, reinterpret_cast<const GamePlane*>(m->pExtra), m->numExtra);
        const uint32_t bit = 1u << i;
        if (inside && !(regionBits & bit)) {
            regionBits |= bit;
            if (!(flags & THING_FLAG_NOREGIONEVENTS)) codexMessage_SendEntered(r, this);
        } else if (!inside && (regionBits & bit)) {
            regionBits &= ~bit;
            if (!(flags & THING_FLAG_NOREGIONEVENTS)) codexMessage_SendExited(r, this);
        }
    }
}

void GameThing::CheckTouch()
{
    if (netSession.IsClient() || !pSector) return;
    // Spread over the frames: each thing is tested once in 16.
    if ((guid + stdClock.gameFrames) % 16 != 0) return;
    SimCollision q;
    q.Reset();
    q.pIgnore = this;
    q.kindMask = ~((1u << THING_TYPE_ACTOR) | (1u << THING_TYPE_PLAYER));
    if (collide == 2)
        q.ThingsInCylinder(matrix.pos, proxRadius, height, pSector);
    else
        q.ThingsInSphere(matrix.pos, proxRadius, pSector);
    while (SimCollisionHit* hit = q.PopNearestHit()) {
        if (!(flags & THING_FLAG_TOUCH)) break;
        if (hit->flags & SIMCOLLISION_HIT_THING) codexMessage_SendTouched(this, hit->pThing);
    }
}

namespace {
void HeightSpan(const GameThing* t, float* lo, float* hi)
{
    const float z = t->matrix.pos.z;
    if (t->collide == 2) {
        *lo = z;
        *hi = z + t->height;
    } else if (t->collide == 3) {
        *lo = z + t->box[2];
        *hi = z + t->box[5];
    } else {
        *lo = z - t->radius;
        *hi = z + t->radius;
    }
}
}  // namespace

int GameThing::IsWithinRange(const GameThing* pOther, float range) const
{
    if (!pOther) return 0;
    float aLo, aHi, bLo, bHi;
    HeightSpan(this, &aLo, &aHi);
    HeightSpan(pOther, &bLo, &bHi);
    if (aHi < bLo || bHi < aLo) return 0;
    return mathVector_Distance2(matrix.pos, pOther->matrix.pos) - radius - pOther->radius < range ? 1 : 0;
}

int GameThing::IsVisibleTo(GameThing* pViewer)
{
    if (!STD_ASSERT(pViewer) || !STD_ASSERT(pRenderModel)) return 0;
    const int32_t m = GetMinPerception();
    float factor = 1.0f;
    if (m == 0) {
        factor = 1.0f;
    } else if (pViewer == this) {
        factor = 0.5f;
    } else if (IsActor() && pViewer->IsActor() &&
               static_cast<GameActor*>(this)->IsAlly(static_cast<GameActor*>(pViewer))) {
        factor = 0.5f;
    } else if (netSession.bStorytellerMode) {
        // The storyteller sees everything whole.
        factor = 1.0f;
    } else {
        const int32_t k = static_cast<int32_t>(pViewer->perception) - m;
        if (k < 0) return 0;
        factor = k == 0 ? 0.3f : k == 1 ? 0.5f : 1.0f;
    }
    pRenderModel->SetViewAlpha(factor);
    return 1;
}

// Walkers of a scene just begun stand on the floor below them.
void simThing_FindFloors(GameWorld* pWorld)
{
    if (!pWorld) return;
    for (GameThing* t = pWorld->pWorldThings; t; t = t->pNextInWorld)
        if (t->moveType == THING_MOVE_WALK && t->pSector && !t->pAttachedTo) t->UpdateFloor(1);
}
