#include "Game/Sim/simCombat.h"

#include "Game/Net/netGame.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

// The nocked arrow: the meshes of the actor's model drawn with this material.
static const char* const kArrowMeshShape = "arrowmeshshape";

void GameActor::ShowArrowMesh() {
    if (pRenderModel) pRenderModel->ShowMesh(kArrowMeshShape);
}

void GameActor::HideArrowMesh() {
    if (pRenderModel) pRenderModel->HideMesh(kArrowMeshShape);
}

// No attack is ever under way yet, so the key-frame moments of one have
// nothing to release, repeat or land.
void GameActor::ReleaseWeapon() {}
void GameActor::RepeatFire() {}
void GameActor::LandThrown() {}

// Until weapons give their reach, close in to this distance.
static constexpr float kAttackReach = 50.0f;

// Aims at the target and runs up to it; the swing itself waits for the
// combat rules, so the step only keeps the approach going.
uint32_t GameActor::ActionAttack(GameThing* pTarget, uint32_t actionFlags) {
    if (!STD_ASSERT(pTarget)) return ACTION_RESULT_FAILED;
    if (ActionGate() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (pTarget == this || SameAction(ACTION_ATTACK, pTarget)) return ACTION_RESULT_NONE;
    if (actorFlags & ACTOR_FLAG_LOCKED) return ACTION_RESULT_FAILED;
    if (CancelForStart() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (netGame.IsClient()) return SendRequest(ACTION_ATTACK, pTarget, nullptr, pTarget->matrix.pos, actionFlags, 200);
    BeginTargetAction(ACTION_ATTACK, pTarget, runSpeed * moveScale);
    busyUntil = stdClock.gameTime;
    ApproachTarget();
    return ACTION_RESULT_STARTED;
}

void GameActor::UpdateAttack() {
    GameThing* t = GetActionTarget();
    if (!t || gameActor_IsDead(t)) {
        StopMoving();
        CancelAction(0, 1);
        return;
    }
    if (!IsMoving() && !IsWithinRange(t, kAttackReach)) ApproachTarget();
    nextStepTime = stdClock.gameTime + 250;
}
