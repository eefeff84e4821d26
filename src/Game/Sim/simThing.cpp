#include "Game/Sim/simThing.h"
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Sim/simCollision.h"
#include "Game/Net/netGame.h"
#include "Game/Gamelib/gameWorld.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

void GameThing::Update() {
    if (!UpdateStart()) return;
    UpdateFinish();
}

bool GameThing::UpdateStart() {
    if (expireTime && expireTime <= stdClock.gameTime && !IsDestroyed()) {
        flags |= THING_FLAG_LOCAL;
        Destroy(0);
    }
    if (IsDestroyed()) {
        Delete();
        return false;
    }
    if (pWorld) UpdateDynamicLight();
    return true;
}

void GameThing::UpdateFinish() {
    if (pWorld) UpdateAttachments();
    if (netGame.IsServer()) {
        if (flags & THING_FLAG_SENDSTATUS) {
            netGame.SendThingStatus(this, -1, 0);
            flags &= ~THING_FLAG_SENDSTATUS;
        }
        flags &= ~THING_FLAG_SENDPATH;
    }
    if (!guid) AssignGUID();
}

void GameThing::StopWalk()
{
    // Only characters walk; a stopped walker drops its walk bits and stands.
    if (!IsActor() || moveType != THING_MOVE_WALK || !IsMoving()) return;
    uint32_t walkFlags;
    std::memcpy(&walkFlags, move.walk, sizeof walkFlags);
    walkFlags &= ~0x202Fu;
    std::memcpy(move.walk, &walkFlags, sizeof walkFlags);
    static_cast<GameActor*>(this)->PlayStanceMotion(0);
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

GameSurface* GameThing::FindFloor(const Vector3& point) {
    if (!pSector) return nullptr;
    const Vector3 start = {point.x, point.y, point.z + 50.0f};
    GameSector* s = pSector->pWorld ? pSector->LocatePoint(start) : pSector;
    if (!s->ContainsPoint(start)) return nullptr;
    // Down from a little above, as far as the thing's shape reaches below it.
    float length = 140.0f;
    if (collide == 1) length += radius;
    else if (collide == 3) length -= box[2];
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_SURFACES;
    q.TraceRay(s, start, {0.0f, 0.0f, -1.0f}, length);
    while (SimCollisionHit* hit = q.PopNearestHit()) {
        if (!(hit->flags & SIMCOLLISION_HIT_SURFACE)) continue;
        GameSurface* f = hit->pSurface;
        if (f->pGroup && (f->pGroup->flags & SURFACEGROUP_FLOOR) && f->ContainsPoint(hit->point)) return f;
    }
    return nullptr;
}

int GameThing::UpdateFloor(int bForce) {
    if (!pSector) return 0;
    // A cached floor is kept while the thing stands over it.
    if (pFloor && !bForce && pFloor->ContainsPoint(matrix.pos)) return 1;
    if (GameSurface* f = FindFloor(matrix.pos)) pFloor = f;
    else if (bForce) pFloor = nullptr;
    return pFloor ? 1 : 0;
}
