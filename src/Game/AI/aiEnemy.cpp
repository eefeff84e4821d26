/*
 * Runs an actor's fight as think steps that set nextThink and then act. The searches take the
 * nearest actor their test accepts, make it the target and switch to enemy mode. EnemyThink then
 * attacks or closes in at a slant, and hands over to PursueThink when the target is out of sight;
 * PursueThink hands back once the target is both visible and within weapon range. The target is
 * held as a GUID and looked up at each use, so it may vanish between thinks. The movement steps
 * share the direction and distance that UpdateTargetVector caches.
 */
#include "Game/AI/aiEnemy.h"

#include <cmath>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Sim/simCollision.h"
#include "base/stdClock.h"
#include "math/mathMatrix.h"

namespace {

constexpr uint32_t ACTOR_FLAG_LEAVEALONE = 0x80;  // also: it never searches
// GoHome leaves an actor with this flag where it stands.
constexpr uint32_t ACTOR_FLAG_NOHOME = 0x80000;

// Null passes through, so the result of a failed GUID lookup can be handed in unchecked.
GameActor* AsActor(GameThing* t) { return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr; }

// A word without a foley mode gives a negative index and stays silent.
void PlayVox(GameActor* a, const char* word)
{
    const int m = gameFoley_FindMode(word);
    if (m >= 0) a->PlayFoley(static_cast<uint32_t>(m), nullptr, nullptr, 0);
}

bool IsIdle(const GameActor* a)
{
    return a->busyUntil <= stdClock.gameTime && !(a->actorFlags & ACTOR_FLAG_DEAD) &&
           !(a->actorState & ACTOR_STATE_DISABLED);
}

}  // namespace

// The height is kept and so is the length: {1, 0, 0} turned by 90 degrees gives {0, 1, 0}.
Vector3 aiEnemy_RotateZ(const Vector3& d, float degrees)
{
    const float r = degrees * 3.14159265f / 180.0f;
    const float c = std::cos(r), s = std::sin(r);
    return {d.x * c - d.y * s, d.x * s + d.y * c, d.z};
}

// A target in another world or being destroyed reads as none, although its GUID stays stored. A
// dead one is still returned, which is why callers add IsValidTarget.
GameActor* AIState::GetTarget() const
{
    GameActor* t = target ? AsActor(gameThing_FindByGUID(target)) : nullptr;
    if (!t || t->pWorld != pActor->pWorld || t->IsDestroyed()) return nullptr;
    return t;
}

bool AIState::IsValidTarget(const GameThing* pThing) const
{
    return pThing && pThing->IsActor() && !(static_cast<const GameActor*>(pThing)->actorFlags & ACTOR_FLAG_DEAD) &&
           pThing->pWorld && pThing->pWorld == pActor->pWorld && !pThing->IsDestroyed();
}

// A null thing stands for the current target. The search distance limits sight only on request and
// only for an actor with a class; the line-of-sight query runs last, after the other tests had
// their chance to refuse.
bool AIState::CanSeeTarget(int bWithinSearch, GameThing* pThing)
{
    GameThing* t = pThing ? pThing : GetTarget();
    if (!IsValidTarget(t)) return false;
    if (bWithinSearch && pClass && !pActor->IsWithinRange(t, pClass->searchDist)) return false;
    if (!pActor->CanPerceive(t)) return false;
    return simCollision_CanSee(pActor, t) != 0;
}

// True means the actor must not be picked as prey; one without an AI state is left alone too.
bool AIState::IsLeaveAlone(const GameActor* o) const
{
    if (!o || !o->pAIState) return true;
    if (pActor->IsAlly(o) || (o->actorFlags & (ACTOR_FLAG_LEAVEALONE | ACTOR_FLAG_NOCLICK))) return true;
    // Someone an ally is feeding on belongs to that ally; the actor's own victim is not spared by
    // this.
    if (o->actionMode == ACTION_FEDUPON || o->actionMode == ACTION_FEDUPONALLY) {
        GameActor* feeder = AsActor(o->GetActionTarget());
        if (feeder && feeder != pActor && pActor->IsAlly(feeder)) return true;
    }
    // EnterMesmerized makes the caster the target, so a mesmerized actor aiming at an ally is
    // taken as held by that ally. Only party players honour this.
    if (!(pActor->IsPlayer() && (pActor->actorFlags & ACTOR_FLAG_INPARTY))) return false;
    if (!o->AIIsMesmerized()) return false;
    GameActor* theirs = o->pAIState->GetTarget();
    return theirs && pActor->IsAlly(theirs);
}

void AIState::UpdateTargetVector()
{
    // Bit 0 marks direction and distance as computed; until it is cleared, further calls keep the
    // old values even if either actor has moved.
    if (cacheFlags & 1u) return;
    cacheFlags |= 1u;
    GameActor* t = GetTarget();
    if (!IsValidTarget(t)) {
        targetDir = {0.0f, 0.0f, 0.0f};
        targetDist = 0.0f;
        return;
    }
    Vector3 d;
    mathVector_Subtract3(&d, t->matrix.pos, pActor->matrix.pos);
    targetDist = mathVector_Length3(d);
    // Two actors on the same spot have no direction; dividing by their zero distance would spoil
    // every point built from it.
    if (targetDist > 0.0f) mathVector_Scale3(&targetDir, d, 1.0f / targetDist);
    else targetDir = {0.0f, 0.0f, 0.0f};
}

void AIState::EnemyThink()
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = pActor;
    nextThink = now + 1000;
    if (!a->pWeapon) {
        SetTarget(nullptr, 0);
        return;
    }
    odds = EvaluateOdds();
    GameActor* t = GetTarget();
    if (t) {
        // A target that cannot be perceived first gets a category 5 cast; if that succeeds, the
        // think ends here.
        if (!a->CanPerceive(t) && CastCategory5(0)) return;
        if (a->IsAlly(t)) {
            RestoreDefaultMode();
            return;
        }
    }
    if (t && CanSeeTarget(0, t)) {
        CombatEnemy();
        if (usedSomething || attacked) return;
        // CombatEnemy may have changed or dropped the target, so it is looked up and tested again.
        t = GetTarget();
    }
    if (!t || !IsValidTarget(t)) {
        RestoreDefaultMode();
        return;
    }
    if (!CanSeeTarget(0, t)) {
        SetMode(AIMODE_PURSUE, 0);
        pursueDeadline = now + 10000;
        return;
    }
    if (!IsIdle(a)) {
        nextThink = a->busyUntil;
        return;
    }
    // A target held for more than 6000 without an attack on record is given up.
    if (lastAttackTime == 0 && now - targetTime > 6000) {
        RestoreDefaultMode();
        return;
    }
    UpdateTargetVector();
    // Free space between the two bodies: a distance of 100 with radii 20 and 15 leaves 65. Below
    // zero they overlap and the actor stays put.
    const float gap = targetDist - t->radius - a->radius;
    if (gap < 0.0f) {
        nextThink = now + 1000;
        return;
    }
    const Vector3 dir = aiEnemy_RotateZ(targetDir, 60.0f * aiMain_Random() - 30.0f);
    // With a chase distance of 200, a random 0.1 gives 20, raised to 50; a random 0.9 gives 180,
    // cut to 120 if the gap is 120.
    float step = (pClass ? pClass->chaseDist : 200.0f) * aiMain_Random();
    if (step < 50.0f) step = 50.0f;
    else if (step > gap) step = gap;
    const Vector3 point = {a->matrix.pos.x + dir.x * step, a->matrix.pos.y + dir.y * step,
                           a->matrix.pos.z + dir.z * step};
    GameSurface* floor = t->FindFloor(point);
    // Refreshes the target's floor before the fallback below reads it: with no floor under the
    // chosen point, the actor heads straight for the target.
    t->UpdateFloor(0);
    const uint32_t moveFlags = (pClass && (pClass->attackFlags & 1)) ? 16 : 32;
    if (!floor) {
        a->ActionMove(t->matrix.pos, t->pFloor, moveFlags);
    } else {
        a->ActionMove(point, floor, moveFlags);
        if (aiMain_Random() < 0.2f) PlayVox(a, "vox_taunt");
    }
    nextThink = now + (pClass ? pClass->moveRate : 2000);
}

namespace {

float DistanceBetween(const GameThing* a, const GameThing* b)
{
    Vector3 d;
    mathVector_Subtract3(&d, b->matrix.pos, a->matrix.pos);
    return mathVector_Length3(d);
}

// The nearest living actor or player within the search distance that the
// test accepts; null for none (or when the search may not run: its switch
// set, a flagged searcher, no sector). nextThink is set as a search sets it.
bool SearchMayRun(const AIState* s, uint32_t offSwitch)
{
    // Repeats the refusals of Search, so that a caller holding null can tell an empty search from
    // one that never ran. Only the empty one sends the actor home.
    return !(aiMain_dwMainFlags & offSwitch) && !(s->pActor->actorFlags & ACTOR_FLAG_LEAVEALONE) && s->pActor->pSector;
}

template <class Accept>
GameActor* Search(AIState* s, uint32_t offSwitch, Accept accept)
{
    const uint32_t now = stdClock.gameTime;
    if (aiMain_dwMainFlags & offSwitch) {
        s->nextThink = now + 1000;
        return nullptr;
    }
    s->nextThink = now + 500;
    GameActor* a = s->pActor;
    if ((a->actorFlags & ACTOR_FLAG_LEAVEALONE) || !a->pSector) return nullptr;
    return aiEnemy_Nearest(a, s->pClass ? s->pClass->searchDist : 1000.0f, accept);
}

}  // namespace

// The test runs on each living candidate, not just the nearest, so a test with side effects
// touches them all. At equal distance the earlier hit wins.
GameActor* aiEnemy_Nearest(GameActor* a, float radius, const std::function<bool(GameActor*)>& accept)
{
    if (!a->pSector) return nullptr;
    SimCollision q;
    q.Reset();
    q.flags |= SIMCOLLISION_SKIPDEAD;
    // The mask names the kinds to leave out, hence the inversion.
    q.kindMask = ~((1u << THING_TYPE_ACTOR) | (1u << THING_TYPE_PLAYER));
    q.pIgnore = a;
    q.ThingsInSphere(a->matrix.pos, radius, a->pSector);
    GameActor* best = nullptr;
    float bestDist = 99999.9f;
    for (uint32_t i = 0; i < q.numHits; ++i) {
        GameActor* o = AsActor((q.aHits[i].flags & SIMCOLLISION_HIT_THING) ? q.aHits[i].pThing : nullptr);
        if (!o || o == a || (o->actorFlags & ACTOR_FLAG_DEAD) || !accept(o)) continue;
        const float d = DistanceBetween(a, o);
        if (d < bestDist) {
            bestDist = d;
            best = o;
        }
    }
    return best;
}

void AIState::HunterSearch()
{
    GameActor* best = Search(this, AIMAIN_NOHUNT, [this](GameActor* o) {
        return o->pAIState && !pActor->IsAlly(o) && CanSeeTarget(1, o) && !IsLeaveAlone(o);
    });
    if (!best) {
        if (SearchMayRun(this, AIMAIN_NOHUNT)) GoHome();
        return;
    }
    SetTarget(best, 0);
    SetMode(AIMODE_ENEMY, 0);
    PlayVox(pActor, "vox_alert");
    // Replaces the wait of 500 that Search has set, so the fight starts without delay.
    nextThink = stdClock.gameTime;
}

void AIState::GuardSearch()
{
    // Allies are not spared; a violent actor is marked wanted once.
    GameActor* best = Search(this, AIMAIN_NOGUARD, [this](GameActor* o) {
        if (!CanSeeTarget(1, o)) return false;
        const uint32_t m = o->actionMode;
        const bool violent = (m == ACTION_ATTACK || m == ACTION_SWING || m == 6 || m == ACTION_FEEDAPPROACH ||
                              m == ACTION_FEEDING) &&
                             AsActor(o->GetActionTarget());
        const float wanted = o->ComputeEffectsValue(22, 0);
        if (!violent && !(wanted > 0.0f)) return false;
        // The zero check keeps the effect from piling up on later searches. Since this happens
        // inside the test, a violent actor in sight is marked even when a nearer one becomes the
        // target.
        if (violent && wanted == 0.0f) o->AddEffectByValue("ef_wanted", 120000, 1.0f, 0, 0, 0, 0.0f);
        return true;
    });
    const uint32_t now = stdClock.gameTime;
    if (!best) {
        if (SearchMayRun(this, AIMAIN_NOGUARD)) GoHome();
        return;
    }
    SetTarget(best, 0);
    SetMode(AIMODE_ENEMY, 0);
    PlayVox(pActor, "vox_alert");
    const int32_t len = pActor->PlayMotion(149, 1, 30.0f);
    const uint32_t L = len > 0 ? static_cast<uint32_t>(len) : 0;
    const uint32_t W = pClass ? pClass->wakeupDelay : 0;
    // The motion lasts L and the guard wakes after W. With L 1500 and W 400 it thinks after 400
    // but stays busy until 1500; with L 300 and W 800 both happen at 800.
    if (L > W) {
        nextThink = now + W;
        pActor->busyUntil = now + L;
    } else if (W == 0) {
        nextThink = now;
    } else {
        nextThink = pActor->busyUntil = now + W;
    }
}

void AIState::GoHome()
{
    if (!pHomeSurface || (pActor->actorFlags & ACTOR_FLAG_NOHOME)) return;
    Vector3 d;
    mathVector_Subtract3(&d, home, pActor->matrix.pos);
    // Within 40 counts as home: once it stands still, the actor regains its starting orientation
    // at its present position, without being shifted to the exact spot.
    if (mathVector_Length3(d) <= 40.0f) {
        if (pActor->IsMoving()) return;
        Angles3 angles;
        mathMatrix_ToAngles(pActor->startMatrix, &angles);
        Matrix34 m;
        mathMatrix_FromAnglesPos(&m, angles, pActor->matrix.pos);
        pActor->SetMatrix(m);
    } else if (pActor->actionMode != ACTION_MOVE) {
        pActor->ActionMove(home, pHomeSurface, 32);
    }
}

void AIState::PursueThink()
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = pActor;
    nextThink = now + 250;
    if (!a->pWeapon) {
        SetTarget(nullptr, 0);
        return;
    }
    GameActor* t = GetTarget();
    // A target that is lost, dead, allied or past the deadline falls through to the default mode
    // at the end.
    if (t && IsValidTarget(t) && !a->IsAlly(t) && now < pursueDeadline) {
        if (CanSeeTarget(0, t) && a->IsWithinRange(t, a->pWeapon->CurMode().maxDistance)) {
            SetMode(AIMODE_ENEMY, 0);
            return;
        }
        if (!IsIdle(a)) {
            nextThink = a->busyUntil;
            return;
        }
        UpdateTargetVector();
        // Less than 10 between the bodies is close enough; the next look comes after 250.
        if (targetDist - t->radius - a->radius < 10.0f) return;
        t->UpdateFloor(0);
        a->ActionMove(t->matrix.pos, t->pFloor, (pClass && (pClass->attackFlags & 1)) ? 0x110 : 0x100);
        nextThink = now + 500;
        return;
    }
    RestoreDefaultMode();
}

void AIState::Strafe(GameThing* pTarget)
{
    const uint32_t now = stdClock.gameTime;
    nextThink = now + 250;
    GameActor* t = AsActor(pTarget);
    if (!t || !IsValidTarget(t) || pActor->IsAlly(t)) {
        RestoreDefaultMode();
        return;
    }
    UpdateTargetVector();
    if (targetDist - t->radius - pActor->radius < 0.0f) {
        nextThink = now + 500;
        return;
    }
    // The sidestep leads 40 to 90 degrees off the line to the target, on either side, so it never
    // points away from it.
    float angle = 40.0f + 50.0f * aiMain_Random();
    if (aiMain_Random() < 0.5f) angle = -angle;
    const Vector3 dir = aiEnemy_RotateZ(targetDir, angle);
    // Multiplying two random values favours short steps between 50 and 80: 0.5 and 0.5 give 57.5.
    const float len = 50.0f + aiMain_Random() * (aiMain_Random() * 30.0f);
    const Vector3 point = {pActor->matrix.pos.x + dir.x * len, pActor->matrix.pos.y + dir.y * len,
                           pActor->matrix.pos.z + dir.z * len};
    GameSurface* floor = t->FindFloor(point);
    t->UpdateFloor(0);
    // Unlike EnemyThink there is no fallback walk; a fresh random point is tried after 100.
    if (!floor) {
        nextThink = now + 100;
        return;
    }
    pActor->ActionMove(point, floor, 32);
    nextThink = now + 500;
}
