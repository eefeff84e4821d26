#include "Game/RPG/rpgAction.h"

#include <cmath>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePath.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Game/World/worldEffects.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathVector.h"

namespace {

constexpr float RUN_DISTANCE = 300.0f;
constexpr float PICKUP_REACH = 50.0f;
constexpr float ACTIVATE_REACH = 75.0f;
constexpr float DROP_REACH = 50.0f;
constexpr uint32_t CLIENT_BUSY_MS = 200;
constexpr uint32_t CLIENT_ACTIVATE_BUSY_MS = 250;
constexpr uint32_t MOVE_STEP_MS = 200;
constexpr uint32_t PICKUP_STEP_MS = 150;
constexpr uint32_t ACTIVATE_STEP_MS = 250;
constexpr uint32_t USE_STEP_MS = 500;
// How often an activate routes again after its walk stopped short of the
// thing before it gives up.
constexpr uint32_t ACTIVATE_REROUTES = 1;

float FlatDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

bool Carries(const GameActor* a, const GameItem* it) { return it->pOwner == a || it->pHolder == a; }

bool IsPartysCurrent(const GameActor* a) { return a && a == static_cast<const GameActor*>(rpgParty.pCurrent); }

bool LiesLoose(const GameThing* t) {
    if (!t || !t->IsItem()) return false;
    const GameItem* it = static_cast<const GameItem*>(t);
    return !it->pOwner && !it->pHolder;
}

// Whether any actor of the thing's world still aims an action at it.
bool StillTargeted(const GameThing* t) {
    if (!t->GetWorld()) return false;
    for (GameThing* o = t->GetWorld()->pWorldThings; o; o = o->pNextInWorld)
        if (o->IsActor() && static_cast<GameActor*>(o)->actionTarget == t->guid) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The common gate and the pieces every start operation shares.

uint32_t GameActor::ActionGate() const {
    const bool busy = busyUntil > stdClock.gameTime || (actorFlags & ACTOR_FLAG_DEAD) || (actorState & ACTOR_STATE_BUSY);
    return busy ? ACTION_RESULT_BUSY : ACTION_RESULT_STARTED;
}

bool GameActor::SameAction(uint32_t mode, const GameThing* pTarget) const {
    return actionMode == mode && pTarget && actionTarget == pTarget->guid;
}

// Ends what runs before a new action; the end may have started a motion
// that keeps the actor busy.
uint32_t GameActor::CancelForStart() {
    CancelAction(0, 0);
    return ActionGate();
}

uint32_t GameActor::SendRequest(uint32_t code, GameThing* pTarget, GameSurface* pSurface, const Vector3& point,
                                uint32_t actionFlags, uint32_t busyMs) {
    netSession.RequestAction(code, this, pTarget, pSurface, point, actionFlags);
    busyUntil = stdClock.gameTime + busyMs;
    return ACTION_RESULT_STARTED;
}

float GameActor::ChooseSpeed(const Vector3& goal, uint32_t actionFlags, bool bUseFlags) const {
    bool run = mathVector_Distance3(matrix.pos, goal) >= RUN_DISTANCE;
    if (bUseFlags && (actionFlags & ACTION_FLAG_RUN)) run = true;
    else if (bUseFlags && (actionFlags & ACTION_FLAG_WALK)) run = false;
    return (run ? runSpeed : walkSpeed) * moveScale;
}

// Straight to the point when the actor stands on no floor (taking the
// given surface as its floor), else along a path.
bool GameActor::WalkTo(const Vector3& point, GameSurface* pSurface) {
    if (!pFloor && !UpdateFloor(1)) {
        pFloor = pSurface;
        return WalkToward(point, pSurface, actionSpeed, 0, 0);
    }
    return SendToPos(point, pSurface, actionSpeed);
}

GameThing* GameActor::GetActionTarget() const {
    if (!actionTarget) return nullptr;
    GameThing* t = gameThing_FindByGUID(actionTarget);
    return t && !t->IsDestroyed() ? t : nullptr;
}

void GameActor::SetActionTarget(GameThing* pTarget) {
    if (pTarget && pTarget->guid == actionTarget) return;
    ReleaseActionTarget();
    if (!pTarget) return;
    actionTarget = pTarget->guid;
    pTarget->flags |= THING_FLAG_HELD;
}

// The former target loses its mark unless another actor still aims at it.
void GameActor::ReleaseActionTarget() {
    GameThing* t = actionTarget ? gameThing_FindByGUID(actionTarget) : nullptr;
    actionTarget = 0;
    if (t && !StillTargeted(t)) t->flags &= ~THING_FLAG_HELD;
}

void GameActor::BeginTargetAction(uint32_t mode, GameThing* pTarget, float speed) {
    SetActionTarget(pTarget);
    actionMode = mode;
    nextStepTime = 0;
    actionSpeed = speed;
    actionReroutes = 0;
}

void GameActor::ClearAction() {
    actionMode = ACTION_NONE;
    ReleaseActionTarget();
    SetActionDiscipline(nullptr);
    busyUntil = 0;
}

bool GameActor::CanBeInterrupted() const {
    return actionMode != ACTION_THROWN && actionMode != ACTION_THROWING && actionMode != ACTION_STAKED;
}

// ---------------------------------------------------------------------------
// Start operations.

uint32_t GameActor::ActionMove(const Vector3& target, GameSurface* pSurface, uint32_t actionFlags) {
    if (ActionGate() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (!pSurface || (actorFlags & ACTOR_FLAG_LOCKED)) return ACTION_RESULT_FAILED;
    if (actionFlags & ACTION_FLAG_ONLYINREACH) {
        LookAtPos(target, 0);
        return ACTION_RESULT_NONE;
    }
    if (!(actionFlags & ACTION_FLAG_NOSPACETEST) && simCollision_ThingOverlapsAt(this, target))
        return ACTION_RESULT_FAILED;
    // The goal keeps the walker's girth inside the walkable part of its floor.
    Vector3 point = target;
    if (pSurface->pPathNode) pSurface->pPathNode->ClampPosition(&point, collide ? radius : 0.0f, pSurface);
    if (actionMode != ACTION_MOVE && CancelForStart() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (netSession.IsClient()) return SendRequest(ACTION_MOVE, nullptr, pSurface, point, actionFlags, CLIENT_BUSY_MS);
    actionSpeed = ChooseSpeed(point, actionFlags, true);
    if (!WalkTo(point, pSurface)) return ACTION_RESULT_FAILED;
    actionMode = ACTION_MOVE;
    actionPoint = point;
    actionStartTime = stdClock.gameTime;
    nextStepTime = stdClock.gameTime + MOVE_STEP_MS;
    if (this == GetCurrentControl() && !(actionFlags & ACTION_FLAG_NOMARKER)) worldEffects_SetWalkTarget(point, pSurface);
    return ACTION_RESULT_STARTED;
}

uint32_t GameActor::ActionPickup(GameItem* pItem, uint32_t actionFlags) {
    if (!STD_ASSERT(pItem)) return ACTION_RESULT_FAILED;
    if (!LiesLoose(pItem) || pItem->GetWorld() != pWorld || !pWorld) return ACTION_RESULT_FAILED;
    if (actorFlags & ACTOR_FLAG_LOCKED) return ACTION_RESULT_FAILED;
    if (ActionGate() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (SameAction(ACTION_PICKUP, pItem)) return ACTION_RESULT_NONE;
    if (CancelForStart() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (netSession.IsClient())
        return SendRequest(ACTION_PICKUP, pItem, nullptr, pItem->matrix.pos, actionFlags, CLIENT_BUSY_MS);
    BeginTargetAction(ACTION_PICKUP, pItem, ChooseSpeed(pItem->matrix.pos, 0, false));
    UpdatePickup();
    if (actionMode != ACTION_PICKUP) return ACTION_RESULT_STARTED;
    if (actionFlags & ACTION_FLAG_ONLYINREACH) {
        CancelAction(0, 1);
        return ACTION_RESULT_NONE;
    }
    if (!IsMoving() && !ApproachTarget()) {
        CancelAction(0, 1);
        return ACTION_RESULT_FAILED;
    }
    return ACTION_RESULT_STARTED;
}

uint32_t GameActor::ActionActivate(GameThing* pTarget, uint32_t actionFlags) {
    if (!STD_ASSERT(pTarget)) return ACTION_RESULT_FAILED;
    if (ActionGate() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (pTarget == this || SameAction(ACTION_ACTIVATE, pTarget)) return ACTION_RESULT_NONE;
    if (actorFlags & ACTOR_FLAG_LOCKED) return ACTION_RESULT_FAILED;
    if (CancelForStart() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (netSession.IsClient())
        return SendRequest(ACTION_ACTIVATE, pTarget, nullptr, pTarget->matrix.pos, actionFlags, CLIENT_ACTIVATE_BUSY_MS);
    BeginTargetAction(ACTION_ACTIVATE, pTarget, ChooseSpeed(pTarget->matrix.pos, 0, false));
    // Within reach the step does it now; out of reach the walk is started
    // below, not by the step, so that only-in-reach starts none.
    if (IsWithinRange(pTarget, ACTIVATE_REACH)) {
        UpdateActivate();
        return ACTION_RESULT_STARTED;
    }
    if (actionFlags & ACTION_FLAG_ONLYINREACH) {
        CancelAction(0, 1);
        return ACTION_RESULT_NONE;
    }
    pTarget->UpdateFloor(0);
    if (!ApproachTarget()) {
        CancelAction(0, 1);
        return ACTION_RESULT_FAILED;
    }
    UpdateActivate();
    return ACTION_RESULT_STARTED;
}

uint32_t GameActor::ActionUseItemAtPos(const Vector3& point, GameSurface* pSurface, GameItem* pItem,
                                       uint32_t actionFlags) {
    if (ActionGate() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if ((actorFlags & ACTOR_FLAG_LOCKED) || !pSurface || !pItem || !Carries(this, pItem)) return ACTION_RESULT_FAILED;
    if (CancelForStart() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (netSession.IsClient()) {
        if (IsPartysCurrent(this)) worldEffects_SetWalkTarget(point, pSurface);
        return SendRequest(ACTION_USEITEMATPOS, pItem, pSurface, point, actionFlags, CLIENT_BUSY_MS);
    }
    if (actionFlags & ACTION_FLAG_ONLYINREACH) {
        // Put down here and now: at the point, or as near it as the actor reaches.
        Vector3 at = point;
        GameSurface* s = pSurface;
        const float d = FlatDistance(matrix.pos, point);
        if (d > DROP_REACH) {
            const float k = DROP_REACH / d;
            at = {matrix.pos.x + (point.x - matrix.pos.x) * k, matrix.pos.y + (point.y - matrix.pos.y) * k, point.z};
            s = FindFloor(at);
            if (!s) return ACTION_RESULT_FAILED;
        }
        return DropItemAt(pItem, at, s) ? ACTION_RESULT_STARTED : ACTION_RESULT_FAILED;
    }
    actionPoint = point;
    actionSpeed = ChooseSpeed(point, actionFlags, true);
    if (!WalkTo(point, pSurface)) return ACTION_RESULT_FAILED;
    SetActionTarget(pItem);
    actionMode = ACTION_USEITEMATPOS;
    nextStepTime = stdClock.gameTime + USE_STEP_MS;
    if (IsPartysCurrent(this)) worldEffects_SetWalkTarget(point, pSurface);
    return ACTION_RESULT_STARTED;
}

uint32_t GameActor::ActionStill() {
    CancelAction(0, 0);
    StopMoving();
    actionMode = ACTION_STILL;
    codexMessage_SendActorStill(this);
    return ACTION_RESULT_STARTED;
}

// ---------------------------------------------------------------------------
// Steps.

void GameActor::UpdateAction() {
    // The attack steps look every frame: reach and the end of a swing or a
    // throw do not wait for the next step time.
    switch (actionMode) {
    case ACTION_ATTACK: UpdateAttack(); return;
    case ACTION_SWING: UpdateSwing(); return;
    case ACTION_THROWN: UpdateThrown(); return;
    case ACTION_THROWING: UpdateThrowing(); return;
    case ACTION_REACTING:
        // A hurt reaction is over when its motion is: the actor stands idle
        // again, and lets go of the target and the discipline of a swing or
        // a cast the hit broke off, as the next order would have made it.
        if (busyUntil <= stdClock.gameTime) ClearAction();
        return;
    case ACTION_CAST:
        // A cast is over once its motion has applied it and played out, as
        // on a client, where the applying key frame ends it.
        if (!pActionItem && busyUntil <= stdClock.gameTime) actionMode = ACTION_NONE;
        return;
    default: break;
    }
    if (nextStepTime && nextStepTime > stdClock.gameTime) return;
    switch (actionMode) {
    case ACTION_MOVE: UpdateMove(); break;
    case ACTION_PICKUP: UpdatePickup(); break;
    case ACTION_ACTIVATE: UpdateActivate(); break;
    case ACTION_USEITEMATPOS: UpdateUseItemAtPos(); break;
    case ACTION_FEEDAPPROACH: UpdateFeedApproach(); break;
    case ACTION_FEEDING:
    case ACTION_FEEDINGALLY: UpdateFeeding(); break;
    case ACTION_FEDUPON:
    case ACTION_FEDUPONALLY: UpdateFedUpon(); break;
    case ACTION_UNSTAKE: UpdateUnstake(); break;
    case ACTION_STAKED: UpdateStaked(); break;
    case ACTION_CASTAPPROACH: UpdateCastApproach(); break;
    default: break;
    }
}

void GameActor::UpdateMove() {
    if (!IsMoving()) {
        ClearAction();
        return;
    }
    nextStepTime = stdClock.gameTime + MOVE_STEP_MS;
    // The player steers a walk by keeping the button down.
    if (this == GetCurrentControl() && !AIIsOutOfControl()) simControl_FollowHeldButton(this);
}

void GameActor::UpdatePickup() {
    GameThing* t = GetActionTarget();
    if (!LiesLoose(t)) {
        // Nothing left to walk to.
        StopMoving();
        CancelAction(0, 1);
        return;
    }
    if (IsWithinRange(t, PICKUP_REACH)) {
        StopMoving();
        ClearAction();
        // Taken as every pick-up is: its script may refuse, and a host
        // tells the clients.
        AddToInventory(static_cast<GameItem*>(t), 0);
        return;
    }
    ApproachTarget();
    nextStepTime = stdClock.gameTime + PICKUP_STEP_MS;
}

void GameActor::UpdateActivate() {
    GameThing* t = GetActionTarget();
    if (!t) {
        StopMoving();
        CancelAction(0, 1);
        return;
    }
    if (!IsWithinRange(t, ACTIVATE_REACH)) {
        nextStepTime = stdClock.gameTime + ACTIVATE_STEP_MS;
        if (IsMoving()) return;
        // The walk ended short of the thing: somebody stood in the way, or
        // the thing moved. The actor sets out again from where it stands;
        // stopped short once more, or with no way from here, it gives up,
        // so that a click on the thing starts afresh.
        if (actionReroutes++ < ACTIVATE_REROUTES && ApproachTarget()) return;
        CancelAction(0, 1);
        return;
    }
    StopMoving();
    ClearAction();
    if (t->type == THING_TYPE_CONTAINER) static_cast<GameContainer*>(t)->Open(this);
    else codexMessage_SendClicked(t, this);
}

void GameActor::UpdateUseItemAtPos() {
    // A walk that stopped short (blocked, no way on) ends the action too.
    if (FlatDistance(matrix.pos, actionPoint) > DROP_REACH && IsMoving()) {
        nextStepTime = stdClock.gameTime + USE_STEP_MS;
        return;
    }
    StopMoving();
    GameThing* t = GetActionTarget();
    const bool reached = FlatDistance(matrix.pos, actionPoint) <= DROP_REACH;
    bool dropped = false;
    if (reached && t && t->IsItem() && Carries(this, static_cast<GameItem*>(t))) {
        GameItem* it = static_cast<GameItem*>(t);
        ClearAction();
        dropped = DropItemAt(it, actionPoint, FindFloor(actionPoint)) != 0;
    }
    CancelAction(0, 1);
    // The player sees that nothing was put down.
    if (!dropped && this == GetCurrentControl()) cuiCursor_FlashNegative();
}

int GameActor::ApproachTarget() {
    GameThing* t = GetActionTarget();
    if (!t) return 0;
    Vector3 goal = t->matrix.pos;
    GameSurface* s = t->pFloor ? t->pFloor : FindFloor(goal);
    if (!s) {
        if (!t->IsActor()) return 0;
        // Short of an actor standing on no floor: back along the line
        // between them, by its radius, then by both radii and a step more.
        const float dx = matrix.pos.x - goal.x, dy = matrix.pos.y - goal.y;
        const float len = std::hypot(dx, dy);
        const float backs[2] = {t->radius, radius + t->radius + 45.0f};
        for (float back : backs) {
            Vector3 g = goal;
            if (len > 0.0f) {
                g.x += dx / len * back;
                g.y += dy / len * back;
            }
            s = FindFloor(g);
            if (!s) {
                g.z = matrix.pos.z;
                s = FindFloor(g);
            }
            if (s) {
                goal = g;
                break;
            }
        }
        if (!s) return 0;
    }
    t->pFloor = s;
    if (const GamePlane* pl = simCollision_SurfacePlane(s); pl && std::fabs(pl->nz) > 1e-4f)
        goal.z = (pl->d - pl->nx * goal.x - pl->ny * goal.y) / pl->nz;
    return SendToPos(goal, s, actionSpeed) ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Cancelling and restraint.

void GameActor::CancelAction(int bNoSync, int bForce) {
    if (!bForce && ActionGate() == ACTION_RESULT_BUSY) return;
    switch (actionMode) {
    case ACTION_NONE: return;
    case ACTION_MOVE:
        if (IsPartysCurrent(this)) worldEffects_ClearWalkTarget();
        StopMoving();
        ClearAction();
        break;
    case ACTION_ATTACK:
    case ACTION_SWING:
        // The target stays: combat may take the attack up again.
        if (actorState & ACTOR_STATE_WEAPONOVERRIDE) CancelOverrideWeapon();
        actionMode = ACTION_NONE;
        busyUntil = 0;
        break;
    case ACTION_CAST:
        SetActionDiscipline(nullptr);
        actionMode = ACTION_NONE;
        busyUntil = 0;
        break;
    case ACTION_CASTAPPROACH:
        StopMoving();
        ClearAction();
        break;
    case ACTION_STILL:
        codexMessage_SendActorUnstill(this);
        actionMode = ACTION_NONE;
        busyUntil = 0;
        break;
    case ACTION_FEEDING:
    case ACTION_FEEDINGALLY: StopFeeding(bNoSync); break;
    case ACTION_FEDUPON:
    case ACTION_FEDUPONALLY: {
        // The feeder lets go; a victim whose feeder is gone is simply freed.
        GameThing* t = GetActionTarget();
        GameActor* f = t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
        if (f && (f->actionMode == ACTION_FEEDING || f->actionMode == ACTION_FEEDINGALLY) && f->actionTarget == guid) {
            f->StopFeeding(bNoSync);
            if (actionMode == ACTION_NONE) break;
        }
        ClearAction();
        Unrestrain();
        break;
    }
    case ACTION_FEEDAPPROACH:
    case ACTION_UNSTAKE:
        StopMoving();
        ClearAction();
        break;
    default:
        ClearAction();
        Unrestrain();
        break;
    }
    if (!bNoSync && netSession.IsClient() && this == GetCurrentControl())
        netSession.RequestAction(ACTION_NONE, this, nullptr, nullptr, matrix.pos, 0);
}

void GameActor::Restrain() { AddEffectByLevel("ef_restrain", 0, 0, 0, 0, 0, 0.0f); }

void GameActor::Unrestrain() { RemoveEffectByName("ef_restrain"); }
