#include "Game/AI/aiForced.h"

#include <limits>

#include "Game/AI/aiEnemy.h"
#include "Game/AI/aiEvent.h"
#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

namespace {

// The effect types that force these modes.
constexpr uint32_t EFFECT_MESMERIZE = 23;
constexpr uint32_t EFFECT_FEAR = 25;
constexpr uint32_t EFFECT_DAZE = 26;
constexpr uint32_t EFFECT_DOMINATION = 27;
constexpr uint32_t EFFECT_POSSESSION = 28;
constexpr uint32_t EFFECT_MAJESTY = 32;

bool CanMoveOn(const GameActor* a)
{
    return !a->IsMoving() && a->busyUntil <= stdClock.gameTime && !(a->actorFlags & ACTOR_FLAG_DEAD) &&
           !(a->actorState & ACTOR_STATE_DISABLED);
}

bool Immune(const AIState* s, uint32_t mindFlag) { return s->pClass && (s->pClass->mindFlags & mindFlag); }

// Every instance of the type (index 0), whatever its value; each end tells
// the AI, which leaves the mode that effect forced.
void RemoveAll(GameActor* a, uint32_t type)
{
    a->RemoveEffectsByType(type, 0, std::numeric_limits<float>::max(), 1);
}

GameActor* AsActor(GameThing* t) { return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr; }

// A domination's pet joins its master's list, made at the first; a fifth
// pet is refused, while the effect still lands.
void BindPet(GameActor* pMaster, GameActor* pPet)
{
    if (!pMaster || !pMaster->pAIState) return;
    if (!pMaster->pAIState->pPets) pMaster->pAIState->pPets = new AIPetList(pMaster);
    pMaster->pAIState->pPets->Add(pPet);
}

// Control, the panes and the camera pass to another actor of the player's.
void HandControlTo(GameActor* a)
{
    SetCurrentControl(a);
    cui_RefreshPanes(a);
    if (simCamera_pWorldCamera) simCamera_pWorldCamera->SetTarget(a);
}

// A walk to the floor under a point at a distance along a turned direction,
// raised by 50 so that the floor is found from above.
bool WalkAside(GameActor* a, const Vector3& dir, float dist, uint32_t moveFlags)
{
    const Vector3 point = {a->matrix.pos.x + dir.x * dist, a->matrix.pos.y + dir.y * dist,
                           a->matrix.pos.z + dir.z * dist + 50.0f};
    Vector3 out;
    GameSurface* floor = simCollision_FindFloorSurface(point, a->pFloor, a->pSector, 100.0f, &out);
    if (!floor) return false;
    a->ActionMove(out, floor, moveFlags);
    return true;
}

}  // namespace

void AIState::CommonLeave()
{
    SetMode((flags & AISTATE_PET) ? AIMODE_PET : defaultMode, 0);
    SetTarget(nullptr, 0);
    nextThink = stdClock.gameTime + 100;
}

// ---------------------------------------------------------------------------
// Majesty: the actor stands in awe of its source and faces it.

bool AIState::EnterMajesty(GameThing* pSource, int bForce)
{
    if (!bForce) {
        if (flags & AISTATE_LOCKED) return false;
        if (Immune(this, AIMIND_NOMAJESTY)) return false;
        if (mode >= AIMODE_FRENZIED && mode <= AIMODE_AFRAID) return false;
    }
    SetTarget(pSource, 0);
    pActor->StopMoving();
    SetMode(AIMODE_MAJESTY, 0);
    nextThink = stdClock.gameTime + 100;
    return true;
}

void AIState::MajestyThink()
{
    GameActor* a = pActor;
    nextThink = stdClock.gameTime + 250;
    a->StopMoving();
    a->CancelAction(0, 0);
    GameActor* t = GetTarget();
    if (t && CanSeeTarget(0, t)) {
        const uint32_t m = a->actionMode;
        if (m != ACTION_FEDUPON && m != ACTION_FEDUPONALLY && m != ACTION_STAKED && m != ACTION_STILL)
            a->LookAtPos(t->matrix.pos, 1);
        return;
    }
    CommonLeave();
}

void AIState::LeaveMajesty() { CommonLeave(); }

// ---------------------------------------------------------------------------
// Fear: the actor runs from its source, cries and calls for help.

bool AIState::EnterAfraid(GameThing* pSource, int bForce)
{
    if (!bForce) {
        if (flags & AISTATE_LOCKED) return false;
        if (Immune(this, AIMIND_NOFEAR)) return false;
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
        if (!WalkAside(a, dir, dist, 16)) nextThink = now + 30;
        return;
    }
    LeaveAfraid();
}

void AIState::LeaveAfraid()
{
    if (GameActor* t = GetTarget()) pActor->LookAtPos(t->matrix.pos, 1);
    CommonLeave();
}

// ---------------------------------------------------------------------------
// Daze: the actor staggers about, a few steps at a time.

bool AIState::EnterDazed(GameThing* pSource, int bForce)
{
    if (!bForce) {
        if (flags & AISTATE_LOCKED) return false;
        if (Immune(this, AIMIND_NODAZE)) return false;
        if (mode == AIMODE_FRENZIED || mode == AIMODE_MESMERIZED) return false;
    }
    RemoveAll(pActor, EFFECT_FEAR);
    SetTarget(pSource, 0);
    pActor->StopMoving();
    SetMode(AIMODE_DAZED, 0);
    nextThink = stdClock.gameTime + 100;
    return true;
}

void AIState::DazedThink()
{
    const uint32_t now = stdClock.gameTime;
    GameActor* a = pActor;
    nextThink = now + 500;
    if (!CanMoveOn(a)) return;
    // Without a source the direction is none: it sways where it stands.
    UpdateTargetVector();
    const Vector3 dir = aiEnemy_RotateZ(targetDir, 359.0f * aiMain_Random());
    const float dist = 10.0f + 30.0f * aiMain_Random();
    if (!WalkAside(a, dir, dist, 32)) nextThink = now + 200;
}

void AIState::LeaveDazed() { CommonLeave(); }

// ---------------------------------------------------------------------------
// Mesmerism: the actor trails the one who cast it.

bool AIState::EnterMesmerized(GameThing* pSource, int bForce)
{
    if (!bForce) {
        if (flags & AISTATE_LOCKED) return false;
        if (Immune(this, AIMIND_NOMESMERIZE)) return false;
        if (mode == AIMODE_FRENZIED) return false;
    }
    RemoveAll(pActor, EFFECT_DAZE);
    RemoveAll(pActor, EFFECT_FEAR);
    SetTarget(pSource, 0);
    pActor->StopMoving();
    SetMode(AIMODE_MESMERIZED, 0);
    nextThink = stdClock.gameTime + 100;
    return true;
}

void AIState::MesmerizedThink()
{
    nextThink = stdClock.gameTime + 800;
    if (!CanMoveOn(pActor)) return;
    GameActor* t = GetTarget();
    if (t && CanSeeTarget(0, t)) {
        FollowLeader(t);
        return;
    }
    CommonLeave();
}

void AIState::LeaveMesmerized() { CommonLeave(); }

// ---------------------------------------------------------------------------
// Frenzy: the actor falls on whoever is nearest, friend or foe.

bool AIState::EnterFrenzy()
{
    if (flags & AISTATE_LOCKED) return false;
    RemoveAll(pActor, EFFECT_MESMERIZE);
    RemoveAll(pActor, EFFECT_DAZE);
    RemoveAll(pActor, EFFECT_FEAR);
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

// ---------------------------------------------------------------------------
// Possession: the possessor's state holds the possessed actor as its target;
// the player who possesses steers the possessed actor.

bool AIState::EnterPossessing(GameActor* pTarget)
{
    if (!STD_ASSERT(pActor)) return false;
    if (flags & AISTATE_LOCKED) return false;
    if (!IsValidTarget(pTarget) || !pTarget->pAIState) {
        SetTarget(nullptr, 0);
        return false;
    }
    AIState* ts = pTarget->pAIState;
    if (ts->pClass && (ts->pClass->mindFlags & AIMIND_NOPOSSESS)) return false;
    if ((flags & AISTATE_POSSESSED) || (ts->flags & AISTATE_POSSESSED)) return false;
    if (pActor == GetCurrentControl()) HandControlTo(pTarget);
    ts->SetTarget(nullptr, 0);
    ts->flags |= AISTATE_POSSESSED;
    ts->SetMode(ts->defaultMode, 0);
    RemoveAll(pTarget, EFFECT_MESMERIZE);
    RemoveAll(pTarget, EFFECT_DAZE);
    RemoveAll(pTarget, EFFECT_FEAR);
    SetTarget(pTarget, 0);
    SetMode(AIMODE_POSSESSING, 0);
    nextThink = stdClock.gameTime + 100;
    return true;
}

void AIState::PossessingThink()
{
    nextThink = stdClock.gameTime + 200;
    if (!IsVeryLowHealth()) return;
    // Near death the possessor lets go: the end of the possession effect
    // returns it here.
    if (GameActor* t = AsActor(gameThing_FindByGUID(target))) RemoveAll(t, EFFECT_POSSESSION);
}

void AIState::LeavePossessing(uint32_t possessedGUID)
{
    const uint32_t now = stdClock.gameTime;
    if (pActor == rpgParty.pCurrent) HandControlTo(pActor);
    SetMode(defaultMode, 0);
    nextThink = now + 100;
    GameActor* p = AsActor(gameThing_FindByGUID(possessedGUID));
    if (p && p->pAIState) {
        AIState* ps = p->pAIState;
        ps->flags &= ~AISTATE_POSSESSED;
        ps->SetTarget(nullptr, 0);
        ps->SetMode(ps->defaultMode, 0);
    }
}

// ---------------------------------------------------------------------------
// The effects' side.

void GameActor::AIEffectStarted(uint32_t type, uint32_t sourceGUID)
{
    GameActor* src = AsActor(gameThing_FindByGUID(sourceGUID));
    if (!src || !pAIState) return;
    switch (type) {
        case EFFECT_MESMERIZE: pAIState->EnterMesmerized(src, 0); break;
        case EFFECT_FEAR: pAIState->EnterAfraid(src, 0); break;
        case EFFECT_DAZE: pAIState->EnterDazed(src, 0); break;
        case EFFECT_DOMINATION:
            BindPet(src, this);
            if (actorFlags & ACTOR_FLAG_SUMMONED) flags |= THING_FLAG_NOSAVE;
            break;
        case EFFECT_POSSESSION:
            if (src->pAIState) src->pAIState->EnterPossessing(this);
            break;
        case EFFECT_MAJESTY: pAIState->EnterMajesty(src, 0); break;
        default: break;
    }
}

void GameActor::AIEffectEnded(uint32_t type, uint32_t sourceGUID)
{
    if (!pAIState) return;
    AIState* s = pAIState;
    // The end of an effect ends the mode it forced, and no other.
    switch (type) {
        case EFFECT_MESMERIZE:
            if (s->mode == AIMODE_MESMERIZED) s->LeaveMesmerized();
            break;
        case EFFECT_FEAR:
            if (s->mode == AIMODE_AFRAID) s->LeaveAfraid();
            break;
        case EFFECT_DAZE:
            if (s->mode == AIMODE_DAZED) s->LeaveDazed();
            break;
        case EFFECT_DOMINATION: {
            GameActor* src = AsActor(gameThing_FindByGUID(sourceGUID));
            if (src && src->pAIState && src->pAIState->pPets) src->pAIState->pPets->Remove(this);
            break;
        }
        case EFFECT_POSSESSION: {
            if (!(s->flags & AISTATE_POSSESSED)) break;
            GameActor* src = AsActor(gameThing_FindByGUID(sourceGUID));
            if (src && src->pAIState && src->pAIState->mode == AIMODE_POSSESSING &&
                src->pAIState->target == GetGUID())
                src->pAIState->LeavePossessing(GetGUID());
            else
                s->flags &= ~AISTATE_POSSESSED;  // its possessor is gone: it is its own again
            break;
        }
        case EFFECT_MAJESTY:
            if (s->mode == AIMODE_MAJESTY) s->LeaveMajesty();
            break;
        default: break;
    }
}

void GameActor::AIRestoreForcedModes()
{
    if (!pAIState || !rpgEffects_bStartup) return;
    // The effects name who they are of; a source that is still in the world
    // is feared or admired again, one that is not ends the mode at its
    // first think.
    auto sourceOf = [this](uint32_t type) -> GameThing* {
        const RpgEffectInstance* i = FindEffectByType(type, 0);
        GameActor* src = i ? AsActor(gameThing_FindByGUID(i->source)) : nullptr;
        return src && src->pWorld == pWorld ? src : nullptr;
    };
    if (FindEffectByName("ef_frenzy")) pAIState->EnterFrenzy();
    if (FindEffectByType(EFFECT_FEAR, 0)) pAIState->EnterAfraid(sourceOf(EFFECT_FEAR), 0);
    if (FindEffectByType(EFFECT_MAJESTY, 0)) pAIState->EnterMajesty(sourceOf(EFFECT_MAJESTY), 0);
    // The masters' pet lists are not saved: a pet whose master is here is
    // bound to it again by its domination.
    if (FindEffectByType(EFFECT_DOMINATION, 0)) BindPet(AsActor(sourceOf(EFFECT_DOMINATION)), this);
}
