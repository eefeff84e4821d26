#include "Game/AI/aiForced.h"

#include "Game/AI/aiEnemy.h"
#include "Game/AI/aiEvent.h"
#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Sim/simCollision.h"
#include "base/stdClock.h"

namespace {

bool CanMoveOn(const GameActor* a)
{
    return !a->IsMoving() && a->busyUntil <= stdClock.gameTime && !(a->actorFlags & ACTOR_FLAG_DEAD) &&
           !(a->actorState & ACTOR_STATE_DISABLED);
}

}  // namespace

void AIState::CommonLeave()
{
    SetMode((flags & AISTATE_PET) ? AIMODE_PET : defaultMode, 0);
    SetTarget(nullptr, 0);
    nextThink = stdClock.gameTime + 100;
}

bool AIState::EnterAfraid(GameThing* pSource, int bForce)
{
    if (!bForce) {
        if (flags & AISTATE_LOCKED) return false;
        if (pClass && (pClass->mindFlags & AIMIND_NOFEAR)) return false;
        if (mode == AIMODE_FRENZIED || mode == AIMODE_MESMERIZED || mode == AIMODE_DAZED) return false;
    }
    const uint32_t now = stdClock.gameTime;
    SetTarget(pSource, 0);
    alarmTime = now + 1;
    screamTime = now + 1000;
    pActor->StopMoving();
    // A running attack would walk it back at what it fears.
    if (pActor->actionMode == ACTION_ATTACK) pActor->CancelAction(0, 0);
    SetMode(AIMODE_AFRAID, 0);
    nextThink = now + 100;
    return true;
}

void AIState::AfraidThink()
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = pActor;
    nextThink = now + 400;
    if (!CanMoveOn(a)) return;
    GameActor* t = GetTarget();
    if (t && CanSeeTarget(1, t)) {
        if (screamTime <= now) {
            if (aiMain_Random() < 0.5f) {
                const int m = gameFoley_FindMode("vox_fear");
                if (m >= 0) a->PlayFoley(static_cast<uint32_t>(m), nullptr, nullptr, 0);
                screamTime = now + 5000;
            } else {
                screamTime = now + 1000;
            }
        }
        if (alarmTime <= now) {
            Broadcast(AIEVENT_ALARM, t, 1500.0f);
            alarmTime = now + 1000;
        }
        UpdateTargetVector();
        float angle = 90.0f + 90.0f * aiMain_Random();
        if (aiMain_Random() < 0.5f) angle = -angle;
        const Vector3 dir = aiEnemy_RotateZ(targetDir, angle);
        const float dist = 40.0f + 200.0f * aiMain_Random();
        const Vector3 point = {a->matrix.pos.x + dir.x * dist, a->matrix.pos.y + dir.y * dist,
                               a->matrix.pos.z + dir.z * dist + 50.0f};
        Vector3 out;
        GameSurface* floor = simCollision_FindFloorSurface(point, a->pFloor, a->pSector, 100.0f, &out);
        if (floor) a->ActionMove(out, floor, 16);
        else nextThink = now + 30;
        return;
    }
    LeaveAfraid();
}

void AIState::LeaveAfraid()
{
    if (GameActor* t = GetTarget()) pActor->LookAtPos(t->matrix.pos, 1);
    CommonLeave();
}

bool AIState::EnterFrenzy()
{
    if (flags & AISTATE_LOCKED) return false;
    pActor->RemoveEffectsByType(23, 0, 0.0f, 1);
    pActor->RemoveEffectsByType(26, 0, 0.0f, 1);
    pActor->RemoveEffectsByType(25, 0, 0.0f, 1);
    frenzyCallTime = stdClock.gameTime + 1000;
    SetMode(AIMODE_FRENZIED, 0);
    nextThink = stdClock.gameTime + 100;
    return true;
}

void AIState::FrenziedThink()
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = pActor;
    nextThink = now + 2000;
    if (!CanMoveOn(a) || !a->pSector) return;
    if (frenzyCallTime <= now) {
        Broadcast(AIEVENT_FRENZY, nullptr, 1000.0f);
        frenzyCallTime = now + 2000;
    }
    GameActor* best =
        aiEnemy_Nearest(a, 500.0f, [this](GameActor* o) { return o->pAIState && CanSeeTarget(1, o); });
    if (!best) return;
    SetTarget(best, 0);
    if (aiMain_Random() < 0.1f || !CastFeed(best, 1)) Attack(best);
}

void AIState::LeaveFrenzy()
{
    if (mode == AIMODE_FRENZIED) CommonLeave();
}
