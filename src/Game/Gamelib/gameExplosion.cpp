/*
 * Runs an explosion as a thing in the world, with a damage timer and an event timer that both
 * follow the game clock but run independently. Each update deals the blast if it is due, then
 * plays the scripted events. The blast collects the things in a sphere, drops those that the flags
 * spare or that are hidden from its centre, and passes the rest damage that falls with distance.
 */
#include "Game/Gamelib/gameExplosion.h"

#include <cmath>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simExplosion.h"
#include "Game/World/worldEffects.h"
#include "Render/renderMaterial.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathVector.h"

GameExplosion::GameExplosion() {
    type = THING_TYPE_EXPLOSION;
    // The first blast is due at once; a nextBlast of zero later means that none is pending.
    startTime = nextBlast = stdClock.gameTime;
}

void GameExplosion::Delete() {
    if (pWallmark) {
        pWallmark->Release();
        pWallmark = nullptr;
    }
    GameThing::Delete();
}

int GameExplosion::Save(uint32_t) { return 1; }
int GameExplosion::Load(GameSaveCursor&, GameWorld*, GameScene*) { return 1; }

void GameExplosion::Update() {
    if (!UpdateStart()) return;
    // The next time counts from the due time, not from now, so late frames add no drift: due at
    // 1000 with a repeat of 250 and run at 1010, it comes again at 1250. At most one blast is
    // dealt per update.
    if (maxDamage && nextBlast && nextBlast <= stdClock.gameTime) {
        Explode();
        // Without a repeat interval the blast does not come again.
        nextBlast = repeatTime ? nextBlast + repeatTime : 0;
    }
    if (!IsDestroyed() && nextEventTime <= stdClock.gameTime) {
        if (pExplosionData) {
            simExplosion_Update(this);
        } else {
            // No script (missing or without a valid line): nothing to play,
            // so it goes as one whose last event has run.
            flags |= THING_FLAG_LOCAL;
            Destroy(0);
        }
    }
    UpdateFinish();
}

// Hits are taken nearest first, so whichever comes first decides: a surface or a blast-blocking
// thing hides the target, other things are looked past. A ray that runs out of hits met no
// obstacle and counts as clear, even if it never touched the target.
int GameExplosion::CanHit(GameSector* pSector, const Vector3& start, const Vector3& dir, float length,
                          GameThing* pTarget) {
    if (!STD_ASSERT(pSector) || !STD_ASSERT(pTarget)) return 0;
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_THINGS | SIMCOLLISION_SURFACES;
    // Props are left out of the trace, so they shield nothing, and a prop as target is reached by
    // the ray running out.
    q.kindMask = ~(1u << THING_TYPE_PROP);
    q.TraceRay(pSector, start, dir, length);
    while (SimCollisionHit* hit = q.PopNearestHit()) {
        if (hit->flags & SIMCOLLISION_HIT_SURFACE) return 0;
        if (!(hit->flags & SIMCOLLISION_HIT_THING)) continue;
        if (hit->pThing == pTarget) return 1;
        if (hit->pThing->flags & THING_FLAG_BLOCKSBLAST) return 0;
    }
    return 1;
}

namespace {

// Whether the blast passes over a thing of this kind.
bool Spared(const GameExplosion* e, GameThing* t, GameThing* owner) {
    const uint32_t f = e->explosionFlags;
    switch (t->type) {
    case THING_TYPE_ACTOR:
    case THING_TYPE_PLAYER:
        if (t->type == THING_TYPE_ACTOR ? (f & EXPLOSION_FLAG_SPAREACTORS) : (f & EXPLOSION_FLAG_SPAREPLAYERS))
            return true;
        // Without a living link to an owner that is an actor, nobody counts as an ally.
        return (f & EXPLOSION_FLAG_SPAREALLIES) && owner && owner->IsActor() &&
               static_cast<GameActor*>(owner)->IsAlly(static_cast<GameActor*>(t));
    case THING_TYPE_PROP: return (f & EXPLOSION_FLAG_SPAREPROPS) != 0;
    case THING_TYPE_PROJECTILE: return (f & EXPLOSION_FLAG_SPAREPROJECTILES) != 0;
    case THING_TYPE_CONTAINER: return (f & EXPLOSION_FLAG_SPARECONTAINERS) != 0;
    default: return true;  // items, regions, bare things and other explosions
    }
}

// Whether a ray from p reaches the point q.
int Reaches(GameExplosion* e, const Vector3& p, const Vector3& q, GameThing* target) {
    Vector3 d = mathVector_Diff3(q, p);
    const float len = mathVector_Length3(d);
    // A point at the blast's centre has no direction to trace and would divide by zero below.
    if (!(len > 0.0f)) return 1;
    return e->CanHit(e->pSector, p, mathVector_Scaled3(d, 1.0f / len), len, target);
}

}  // namespace

// Returns how many things the sphere query yielded, including those spared, hidden or already
// destroyed, not how many were hurt.
uint32_t GameExplosion::Explode() {
    if (!STD_ASSERT(damageRadius > 0.0f) || !STD_ASSERT(pSector)) return 0;
    GameThing* owner = ownerGUID ? gameThing_FindByGUID(ownerGUID) : nullptr;
    SimCollision q;
    q.Reset();
    q.pIgnore = this;
    q.ThingsInSphere(matrix.pos, damageRadius, pSector);
    uint32_t examined = 0;
    while (SimCollisionHit* hit = q.PopNearestHit()) {
        if (!(hit->flags & SIMCOLLISION_HIT_THING)) continue;
        GameThing* t = hit->pThing;
        ++examined;
        if (t == this || t->IsDestroyed()) continue;
        if (t == owner && (explosionFlags & EXPLOSION_FLAG_SPAREOWNER)) continue;
        if (Spared(this, t, owner)) continue;
        // Its foot, or failing that its top, must be in view of the blast.
        if (!Reaches(this, matrix.pos, t->matrix.pos, t)) {
            Vector3 top = t->matrix.pos;
            top.z += t->collide == 2 ? t->height : t->radius;
            if (!Reaches(this, matrix.pos, top, t)) continue;
        }
        // Clamping keeps the damage between the two limits. With radius 200, maximum 100 and
        // minimum 20, a distance of 50 gives 150 / 200 * 80 + 20 = 80.
        const float d = std::fmin(std::fmax(hit->distance, 0.0f), damageRadius);
        const float amount = (damageRadius - d) / damageRadius * (static_cast<float>(maxDamage) - minDamage) +
                             static_cast<float>(minDamage);
        switch (t->type) {
        case THING_TYPE_ACTOR:
        case THING_TYPE_PLAYER:
            static_cast<GameActor*>(t)->Damage(owner, DAMAGEKIND_EXPLOSION, damageType, amount, 0, 0);
            break;
        case THING_TYPE_PROP: static_cast<GameProp*>(t)->Damaged(owner, damageType, amount); break;
        case THING_TYPE_PROJECTILE: static_cast<GameProjectile*>(t)->Detonate(amount, damageType); break;
        // Has no effect unless the container is breakable and unopened; one that breaks opens with
        // a null opener, so the owner is not passed on.
        case THING_TYPE_CONTAINER: static_cast<GameContainer*>(t)->Damage(amount); break;
        default: break;
        }
    }
    return examined;
}

int GameExplosion::PlaceDecal(float size, uint32_t time) {
    // Zero means that nothing was placed.
    if (!pWallmark || !pSector || size == 0.0f || time == 0) return 0;
    return worldEffects_AddDecal(pSector, matrix.z, matrix.pos, 0.0f, size, time, pWallmark);
}
