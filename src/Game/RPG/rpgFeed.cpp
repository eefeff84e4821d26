// Feeding and staking: the walk up to a victim, the roll, the embrace (or
// the wrist of a willing party member), blood moving tick by tick, letting
// go or draining the victim; a stake that pins an actor until a friend
// pulls it or 20 seconds of game time pass.
#include "Game/RPG/rpgFeed.h"

#include <strings.h>

#include <cmath>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMisc.h"
#include "math/mathVector.h"

namespace {

// The rules' chances: the standard random integer over its largest, 0 and 1
// included. Not the generator treasure and shops draw from, which a host
// and its clients keep in step.
float Uniform() { return static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX); }

// Measured once, when ActionFeed starts the approach: a victim 450 units away is run at, one at
// exactly 300 is walked up to.
constexpr float FEED_WALK_DISTANCE = 300.0f;
constexpr float FEED_REACH = 60.0f;
constexpr float FEED_EMBRACE_DISTANCE = 60.0f;
constexpr float FEED_WRIST_DISTANCE = 75.0f;
constexpr float UNSTAKE_REACH = 60.0f;
constexpr uint32_t APPROACH_STEP_MS = 250;
constexpr uint32_t FEED_TICK_MS = 1000;
constexpr uint32_t FEED_FAST_TICK_MS = 500;
constexpr uint32_t FEDUPON_STEP_MS = 500;
constexpr uint32_t CLIENT_STOPFEED_BUSY_MS = 8000;
// Taken from the victim on each feeding tick, so 3 a second at the normal pace and 6 with
// ACTOR_FLAG_FEEDFAST. The feeder's gain is this amount scaled by its blood rating.
constexpr float FEED_BLOOD_PER_TICK = 3.0f;
// Tested with <= against the blood a tick would leave. An ally at 14 gives one tick and drops to
// 11; the next would leave 8, so the feed stops there.
constexpr float ALLY_BLOOD_FLOOR = 10.0f;
constexpr float MOTION_RATE = 30.0f;

void Foley(GameThing* t, const char* pMode)
{
    // A mode name that is not found gives a negative number, and a null thing is let through to
    // here; both simply play nothing.
    const int mode = gameFoley_FindMode(pMode);
    if (t && mode >= 0) t->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
}

// Plays the motion by name; the actor is busy for its length when it has one.
void Motion(GameActor* a, const char* pName, bool bBusy)
{
    // A motion without a length leaves busyUntil as it was, so callers that want the old wait gone
    // clear it before calling.
    const int32_t ms = a->PlayMotion(gameMotion_FindMotionId(pName), 0, MOTION_RATE);
    if (bBusy && ms > 0) a->busyUntil = stdClock.gameTime + static_cast<uint32_t>(ms);
}

// Turns a stored target into an actor, or null when it is missing, destroyed or no actor. The
// update steps below rely on this to notice a partner that vanished between ticks.
GameActor* AsActor(GameThing* t) { return t && t->IsActor() && !t->IsDestroyed() ? static_cast<GameActor*>(t) : nullptr; }

// The feeder's level of "Feed" as the discipline rules give it: -1 known but
// not learned, -2 without it, so an actor that lacks the power feeds worse.
int32_t FeedLevel(const GameActor* a)
{
    for (const RpgDisciplineInstance* d = a->pDisciplines; d; d = d->pNext)
        if (d->pEntry && strcasecmp(d->pEntry->name, "Feed") == 0) return d->level;
    return -2;
}

bool IsLocal(const GameActor* a) { return a == GetCurrentControl(); }

void Face(GameActor* a, const GameThing* t) { a->LookAtPos(t->matrix.pos, 0); }

// A player's face lets go of the feed or the stake it showed.
void StopFace(GameActor* a)
{
    if (a->IsPlayer()) static_cast<GamePlayer*>(a)->StopHeadMotion();
}

// The victim's side of the feed ends: its action, its restraint, a motion.
void ReleaseVictim(GameActor* v, bool bAlly)
{
    v->actionMode = ACTION_NONE;
    v->actionTarget = 0;
    v->pActionItem = nullptr;
    // Cleared before the release motion, which then sets the victim's new busy time if it has a
    // length.
    v->busyUntil = 0;
    v->Unrestrain();
    if (v->pAIState && !netSession.IsClient()) v->pAIState->OnFeedEnd();
    Motion(v, bAlly ? "feedreleasedwrist" : "feedreleased", true);
    v->ShowWeaponModel();
}

}  // namespace

// The percentage chance that an armed, unwilling victim fails to resist. Feed level 3 with wits 6
// against wits 4 and no resisting effect gives 60 + 6 - 4 = 62; a feeder without the discipline
// starts from -40 and normally ends at the floor of 5.
float rpgFeed_Chance(const GameActor* pFeeder, const GameActor* pVictim)
{
    float chance = 20.0f * static_cast<float>(FeedLevel(pFeeder)) + pFeeder->stats[RPG_STAT_WITS] -
                   pVictim->stats[RPG_STAT_WITS] - pVictim->ComputeEffectsValue(34, 0);
    // Written as a negated comparison so that a NaN from the stats or effects also lands on 5
    // instead of slipping past both limits.
    if (!(chance >= 5.0f)) chance = 5.0f;
    if (chance > 95.0f) chance = 95.0f;
    return chance;
}

// Starts the walk up to a victim. The refusals come before CancelForStart, so a request that is
// turned down leaves the actor's current action running. A client stops at sending the request;
// the walk and the roll belong to the host or a single-player game.
uint32_t GameActor::ActionFeed(GameActor* pVictim, uint32_t actionFlags)
{
    if (!STD_ASSERT(pVictim)) return ACTION_RESULT_FAILED;
    if (ActionGate() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (pVictim == this || SameAction(ACTION_FEEDAPPROACH, pVictim)) return ACTION_RESULT_NONE;
    if (!pVictim->IsActor() || (actorFlags & ACTOR_FLAG_LOCKED) || (pVictim->actorFlags & ACTOR_FLAG_LOCKED))
        return ACTION_RESULT_FAILED;
    auto cannot = [&] {
        // The refusal is voiced just for the actor under local control, and not when it is unable
        // to act.
        if (CanAct() && IsLocal(this)) Foley(this, "vox_cannotfeed");
        return ACTION_RESULT_FAILED;
    };
    if (actorType == 1 && pVictim->actorType != 0) return cannot();
    if (pVictim->actorFlags & ACTOR_FLAG_NOFEED) return cannot();
    if (!pVictim->pMotionSet) return cannot();
    // A non-player victim needs the "embraced" motion, since StartFeeding poses it with that; a
    // negative search result means its motion set has none.
    if (!pVictim->IsPlayer() && pVictim->pMotionSet->FindMotion(gameMotion_FindMotionId("embraced"), 0) < 0) {
        // Marked, so that the next try is refused at once.
        pVictim->actorFlags |= ACTOR_FLAG_NOFEED;
        return cannot();
    }
    const uint32_t vm = pVictim->actionMode;
    if (vm == ACTION_FEEDING || vm == ACTION_FEDUPON || vm == ACTION_FEEDINGALLY) return ACTION_RESULT_FAILED;
    // A full feeder is turned away from victims carrying either of these flags; with other victims
    // it may feed on even when its pool is full.
    if ((pVictim->actorFlags & (ACTOR_FLAG_ACTIVATE | ACTOR_FLAG_NOCLICK)) &&
        stats[RPG_STAT_BLOOD] >= stats[RPG_STAT_BLOODPOOL]) {
        Foley(this, "vox_sated");
        return ACTION_RESULT_FAILED;
    }
    if (CancelForStart() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (netSession.IsClient())
        return SendRequest(ACTION_FEEDAPPROACH, pVictim, nullptr, pVictim->matrix.pos, actionFlags, 200);
    const bool bRun = mathVector_Distance3(matrix.pos, pVictim->matrix.pos) > FEED_WALK_DISTANCE;
    BeginTargetAction(ACTION_FEEDAPPROACH, pVictim, (bRun ? runSpeed : walkSpeed) * moveScale);
    if (bRun && CanAct() && Uniform() < 0.2f) Foley(this, "vox_feedchase");
    ApproachTarget();
    // Run at once rather than on the next step, so a victim already within reach is seized without
    // delay.
    UpdateFeedApproach();
    return ACTION_RESULT_STARTED;
}

// One step of the approach: it gives up when the victim is gone or in another world, hands over to
// StartFeeding within reach, and otherwise books the next check 250 ms on.
void GameActor::UpdateFeedApproach()
{
    if (!STD_ASSERT(!netSession.IsClient())) return;
    GameActor* v = AsActor(GetActionTarget());
    if (!v || v->GetWorld() != pWorld) {
        StopMoving();
        CancelAction(0, 1);
        return;
    }
    if (mathVector_Distance3(matrix.pos, v->matrix.pos) <= FEED_REACH) {
        StartFeeding(v, 0);
        return;
    }
    // The victim may have moved since the path was laid, so a feeder that came to rest out of
    // reach sets off again.
    if (!IsMoving()) ApproachTarget();
    nextStepTime = stdClock.gameTime + APPROACH_STEP_MS;
}

// Decides whether the feed takes hold and then locks both actors into it. With bFromHost set the
// outcome is already settled, so the roll is skipped and a client may go through with it.
void GameActor::StartFeeding(GameActor* v, int bFromHost)
{
    if (netSession.IsClient() && !bFromHost) return;
    if (!STD_ASSERT(v)) return;
    const uint32_t vm = v->actionMode;
    // Checked again here because the victim's state can change during the walk, for instance when
    // another feeder gets there first.
    if ((actorFlags & ACTOR_FLAG_LOCKED) || vm == ACTION_FEEDING || vm == ACTION_FEDUPON ||
        vm == ACTION_FEEDINGALLY || vm == ACTION_FEDUPONALLY || (v->actorFlags & (ACTOR_FLAG_NOFEED | ACTOR_FLAG_LOCKED))) {
        CancelAction(0, 1);
        return;
    }
    Face(this, v);
    const bool mesmerized = v->pAIState && v->pAIState->mode == AISTATE_MODE_MESMERIZED;
    // The roll is for victims able to resist: those holding a weapon, not mesmerized, not allied
    // and without the listed flags or team. The others are taken without a chance to refuse.
    const bool roll = !bFromHost && !mesmerized && !IsAlly(v) &&
                      !(v->actorFlags & (ACTOR_FLAG_ACTIVATE | ACTOR_FLAG_NOCLICK)) && v->pWeapon && v->team != 10;
    if (roll) {
        const float chance = rpgFeed_Chance(this, v);
        // The victim knows it is set upon, whatever the roll.
        if (v->pAIState) v->pAIState->OnAttacked(this);
        const float r = Uniform() * 100.0f;
        // r runs from 0 to 100 while the chance stays within 5 to 95, so neither success nor
        // failure is ever certain. At a chance of 62, a roll of 62 succeeds and 62.5 is refused.
        if (r > chance) {
            FeedRefused(v);
            return;
        }
    }
    StopMoving();
    v->StopMoving();
    // The mouth does the work: the feeder's weapon is put away until it lets go.
    HideWeaponModel();
    // A player in frenzy does not count as asking: its ally is then restrained and embraced like
    // any other victim, without the blood floor that protects a willing one.
    const bool bWilling = IsPlayer() && !AIIsFrenzied() && IsAlly(v);
    if (bWilling && v->stats[RPG_STAT_BLOOD] <= ALLY_BLOOD_FLOOR) {
        Foley(v, "vox_partyfeedno");
        // Undoes the hiding above, as this path leaves before any feed has begun.
        ShowWeaponModel();
        FeedRefused(v);
        return;
    }
    Matrix34 m = v->matrix;
    if (bWilling) {
        // A willing ally turns to the feeder and is not held.
        Foley(v, "vox_partyfeedok");
        v->HideWeaponModel();
        Face(v, this);
        // Copied again after the turn; the matrix taken earlier would set the ally back to its old
        // facing.
        m = v->matrix;
    } else {
        v->Restrain();
        // An unwilling victim takes over the feeder's axes, so both face the same way in the
        // embrace.
        m.x = matrix.x;
        m.y = matrix.y;
        m.z = matrix.z;
    }
    const float d = bWilling ? FEED_WRIST_DISTANCE : FEED_EMBRACE_DISTANCE;
    // Places the victim along the feeder's y axis but keeps its own height. With the feeder at
    // (100, 200) and that axis (0, 1), the embrace puts it at (100, 260) and the wrist feed at
    // (100, 275).
    m.pos = {matrix.pos.x + matrix.y.x * d, matrix.pos.y + matrix.y.y * d, v->matrix.pos.z};
    v->SetMatrix(m);
    BeginTargetAction(bWilling ? ACTION_FEEDINGALLY : ACTION_FEEDING, v, 0.0f);
    Motion(this, bWilling ? "feedwrist" : "feed", false);
    // The two now target each other. UpdateFedUpon depends on this link to tell whether it is
    // still being held.
    v->SetActionTarget(this);
    v->actionMode = bWilling ? ACTION_FEDUPONALLY : ACTION_FEDUPON;
    Motion(v, bWilling ? "embracedwrist" : "embraced", false);
    v->nextStepTime = stdClock.gameTime + FEDUPON_STEP_MS;
    if (IsPlayer()) static_cast<GamePlayer*>(this)->PlayHeadMotion(8, 0);
    busyUntil = stdClock.gameTime + 1000;
    Foley(this, "kiss");
    if (netSession.IsServer()) netSession.SendAction(this, NETACTOR_EVENT_FEEDSTART, v, &v->matrix.pos);
    if (v->pAIState && !netSession.IsClient()) v->pAIState->OnFedUpon(this);
    // A feeder's own mind leaves it to its meal for a while.
    if (pAIState && pAIClass && !netSession.IsClient()) {
        const uint32_t pause = IsPlayer() && (actorFlags & ACTOR_FLAG_INPARTY) ? 9000 : 4000;
        // With a feedDuration of 5000 and a draw of 0.5, an ordinary feeder thinks again after
        // 4000 + 2500 = 6500 ms.
        pAIState->nextThink = stdClock.gameTime + pause +
                              static_cast<uint32_t>(Uniform() * static_cast<float>(pAIClass->feedDuration));
    }
    codexMessage_SendActorFeed(this, v, 0);
    nextStepTime = stdClock.gameTime + FEED_TICK_MS;
}

// One tick of blood. The amount left is worked out before anything is taken, so the ally's floor
// and the victim's death are settled ahead of the transfer.
void GameActor::UpdateFeeding()
{
    GameActor* v = AsActor(GetActionTarget());
    if (!v || v->GetWorld() != pWorld) {
        CancelAction(0, 1);
        return;
    }
    const bool bAlly = actionMode == ACTION_FEEDINGALLY;
    const float after = v->stats[RPG_STAT_BLOOD] - FEED_BLOOD_PER_TICK;
    if (bAlly && after <= ALLY_BLOOD_FLOOR) {
        Foley(v, "vox_partyfeedstop");
        CancelAction(0, 1);
        return;
    }
    // Given before the death check, so the tick that kills still feeds the feeder. A blood rating
    // of 1.5 turns the 3 points into 4.5.
    AddEffectByValue("ef_increaseblood", 0, FEED_BLOOD_PER_TICK * stats[RPG_STAT_BLOODRATING], guid, 0, 0, 0.0f);
    const bool dead = (v->actorFlags & ACTOR_FLAG_DEAD) != 0;
    // A client does not judge by its own blood count that the victim is empty; it goes by the dead
    // flag. Elsewhere a victim with 3 points left is drained on this tick, as nothing would
    // remain.
    if (dead || (!netSession.IsClient() && after <= 0.0f)) {
        if (bAlly) CancelAction(0, 1);
        else DrainVictim(v);
        return;
    }
    if (Uniform() < 0.1f) Foley(this, "suck");
    if (Uniform() < 0.1f) Foley(v, "bloodpointdrain");
    v->AddEffectByValue("ef_decreaseblood", 0, -FEED_BLOOD_PER_TICK, guid, 0, 0, 0.0f);
    nextStepTime = stdClock.gameTime + ((actorFlags & ACTOR_FLAG_FEEDFAST) ? FEED_FAST_TICK_MS : FEED_TICK_MS);
    if (netSession.IsClient()) return;
    // Those about hear the victim.
    if (v->pAIState) v->pAIState->OnFeedTick();
    codexMessage_SendActorFeed(this, v, 1);
}

// The victim's own watch over the feed. StopFeeding and DrainVictim normally free it; this catches
// a feeder that disappeared, changed worlds or went on to something else.
void GameActor::UpdateFedUpon()
{
    nextStepTime = stdClock.gameTime + FEDUPON_STEP_MS;
    GameActor* f = AsActor(GetActionTarget());
    const bool held = !(actorFlags & ACTOR_FLAG_DEAD) && f && f->GetWorld() == pWorld &&
                      (f->actionMode == ACTION_FEEDING || f->actionMode == ACTION_FEEDINGALLY) &&
                      f->actionTarget == guid;
    if (held) return;
    ClearAction();
    // The embrace ends with the feeder who held it.
    if (pRenderModel && pRenderModel->pMixer) pRenderModel->pMixer->StopAction();
    Unrestrain();
    // A willing ally whose feeder went takes its weapon up again.
    ShowWeaponModel();
    if (pAIState && !netSession.IsClient()) pAIState->OnFeedEnd();
}

// Lets go of the victim, or kills it when an unskilled feeder stops too late. A client asks the
// host and stays busy until the answer comes back through bFromHost.
void GameActor::StopFeeding(int bFromHost)
{
    if (netSession.IsClient() && !bFromHost) {
        netSession.RequestAction(21, this, nullptr, nullptr, matrix.pos, 0);
        busyUntil = stdClock.gameTime + CLIENT_STOPFEED_BUSY_MS;
        return;
    }
    // Read before the mode is cleared below, since the motions and sounds of both actors depend on
    // it.
    const bool bAlly = actionMode == ACTION_FEEDINGALLY;
    GameActor* v = AsActor(GetActionTarget());
    if (actionMode == ACTION_FEEDING && !netSession.IsClient() && v) {
        const int32_t level = FeedLevel(this);
        // A higher Feed level narrows the dangerous range: 25 points at level 1, 5 at level 5.
        // Levels of zero and below use 25, which also avoids dividing by zero.
        const float threshold = level > 0 ? 25.0f / static_cast<float>(level) : 25.0f;
        const float blood = v->stats[RPG_STAT_BLOOD];
        // The lower the blood, the likelier the death: at 10 points against a threshold of 25 the
        // draw must exceed 0.4, about a 60 percent chance. At or above the threshold the victim
        // lives.
        if (blood < threshold && blood < Uniform() * threshold) {
            DrainVictim(v);
            return;
        }
    }
    if (!(actorFlags & ACTOR_FLAG_DEAD)) {
        Motion(this, bAlly ? "feedreleasewrist" : "feedrelease", true);
        StopFace(this);
        Foley(this, "detach");
        if (CanAct()) Foley(this, bAlly ? "vox_endfeedwrist" : "vox_endfeed");
    }
    // A victim that has already moved on to another state is left alone, so its new action is not
    // wiped. This runs for a dead feeder too, which must still give up its hold.
    if (v && (v->actionMode == ACTION_FEDUPON || v->actionMode == ACTION_FEDUPONALLY)) {
        ReleaseVictim(v, bAlly);
        codexMessage_SendActorFeed(this, v, 2);
    }
    ShowWeaponModel();
    actionMode = ACTION_NONE;
    ReleaseActionTarget();
    pActionItem = nullptr;
    if (netSession.IsServer()) netSession.SendAction(this, NETACTOR_EVENT_FEEDSTOP, nullptr, nullptr, 2);
}

void GameActor::DrainVictim(GameActor* v)
{
    if (!STD_ASSERT(v)) return;
    // The clients drain their own copy of the victim, the feeder's target.
    if (netSession.IsServer()) netSession.SendAction(this, NETACTOR_EVENT_DRAINED, v);
    actionMode = ACTION_NONE;
    ReleaseActionTarget();
    pActionItem = nullptr;
    Motion(this, "feederdrained", true);
    StopFace(this);
    Foley(this, "detach");
    if (CanAct())
        Foley(this, (actorFlags & ACTOR_FLAG_HUMANITYENDSGAME) && (v->actorFlags & ACTOR_FLAG_INNOCENT)
                        ? "vox_endfeedkillinnocent"
                        : "vox_endfeedkill");
    // Both sides are out of the feed before Kill runs, so whatever the death sets off does not
    // find either of them still feeding.
    v->actionMode = ACTION_NONE;
    v->actionTarget = 0;
    v->pActionItem = nullptr;
    v->busyUntil = 0;
    v->Unrestrain();
    // UpdateFeeding also comes here for a victim that died during the feed, and that one must not
    // be killed a second time.
    if (!(v->actorFlags & ACTOR_FLAG_DEAD)) v->Kill(this, DAMAGEKIND_FEED, 0, 0.0f, 0);
    Motion(v, "deathdrained", false);
    codexMessage_SendActorFeed(this, v, 3);
    ShowWeaponModel();
}

// Shared by the lost roll and the ally with too little blood. The approach is cancelled first so
// that the failure motion and its busy time come last.
void GameActor::FeedRefused(GameActor* v)
{
    StopMoving();
    CancelAction(0, 1);
    Motion(this, "feedfailed", true);
    if (netSession.IsServer() && v) netSession.SendAction(this, NETACTOR_EVENT_FEEDREFUSED, v, &v->matrix.pos);
}

// --- staking ---------------------------------------------------------------------------------

void GameActor::Stake(GameThing* pAttacker)
{
    // A second stake changes nothing, so it does not restart the time left on the first.
    if (actorFlags & ACTOR_FLAG_STAKED) return;
    actorFlags |= ACTOR_FLAG_STAKED;
    // An attacker in another world gives no meaningful direction to face.
    if (pAttacker && pAttacker->IsActor() && pAttacker->GetWorld() == pWorld) Face(this, pAttacker);
    Motion(this, "staked", false);
    Foley(this, "staked");
    Restrain();
    actionMode = ACTION_STAKED;
    actionStartTime = stdClock.gameTime;
    nextStepTime = 0;
    if (IsPlayer()) static_cast<GamePlayer*>(this)->PlayHeadMotion(5, 0);
    AddEffectByLevel("ef_staked", 0, 0, pAttacker ? pAttacker->guid : 0, 0, 0, 0.0f);
    if (netSession.IsServer()) netSession.SendAction(this, NETACTOR_EVENT_STAKED, pAttacker);
}

void GameActor::UpdateStaked()
{
    // The unsigned difference stays right when the clock wraps: a start of 4294967000 and a
    // present time of 704 still give 1000 ms.
    if (stdClock.gameTime - actionStartTime < RPGFEED_STAKE_MS) return;
    // A dead actor loses the action but keeps the staked flag and is not played through getting
    // free.
    if (actorFlags & ACTOR_FLAG_DEAD) ClearAction();
    else Unstake();
}

// Used both when the time runs out and when a friend pulls the stake. The flag makes the second of
// two calls do nothing.
void GameActor::Unstake()
{
    if (!(actorFlags & ACTOR_FLAG_STAKED)) return;
    actorFlags &= ~ACTOR_FLAG_STAKED;
    busyUntil = 0;
    Motion(this, "unstaked", true);
    Foley(this, "unstaked");
    actionMode = ACTION_NONE;
    Unrestrain();
    StopFace(this);
    RemoveEffectByName("ef_staked");
}

// Mirrors ActionFeed: refusals first, then the cancelling of the current action, then a request
// from a client or the walk itself.
uint32_t GameActor::ActionUnstake(GameActor* pTarget)
{
    if (ActionGate() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (actorFlags & ACTOR_FLAG_LOCKED) return ACTION_RESULT_FAILED;
    if (!pTarget || pTarget == this || SameAction(ACTION_UNSTAKE, pTarget)) return ACTION_RESULT_NONE;
    if (!pTarget->IsActor() || !(pTarget->actorFlags & ACTOR_FLAG_STAKED)) return ACTION_RESULT_FAILED;
    if (CancelForStart() == ACTION_RESULT_BUSY) return ACTION_RESULT_BUSY;
    if (netSession.IsClient())
        return SendRequest(ACTION_UNSTAKE, pTarget, nullptr, pTarget->matrix.pos, 0, 200);
    BeginTargetAction(ACTION_UNSTAKE, pTarget, walkSpeed * moveScale);
    UpdateUnstake();
    return ACTION_RESULT_STARTED;
}

void GameActor::UpdateUnstake()
{
    GameActor* t = AsActor(GetActionTarget());
    // The stake may come out by itself or by another's hand during the walk; there is then nothing
    // left to pull.
    if (!t || !(t->actorFlags & ACTOR_FLAG_STAKED)) {
        StopMoving();
        CancelAction(0, 1);
        return;
    }
    // The helper's own radius shortens the reach: with a radius of 20 it must come within 40
    // units.
    if (mathVector_Distance3(matrix.pos, t->matrix.pos) <= UNSTAKE_REACH - radius) {
        DoUnstake(t);
        return;
    }
    if (!IsMoving()) ApproachTarget();
    nextStepTime = stdClock.gameTime + APPROACH_STEP_MS;
}

void GameActor::DoUnstake(GameActor* t)
{
    if (!STD_ASSERT(t)) return;
    StopMoving();
    ClearAction();
    // Beside the staked actor where there is room for it, not blindly
    // through a wall; without room it pulls from where it stands.
    GameSector* s = nullptr;
    Matrix34 m;
    if (PlaceNear(t, UNSTAKE_REACH, &s, &m, 0) && s) {
        SetMatrix(m);
        // The new spot can lie in a neighbouring sector, so the sector is brought in line before
        // the floor is looked up.
        if (s != pSector) SetSector(s);
        UpdateFloor(1);
    }
    Face(this, t);
    Face(t, this);
    t->Unstake();
    Motion(this, "unstake", true);
    if (netSession.IsServer()) netSession.SendAction(this, NETACTOR_EVENT_UNSTAKED, t);
}
