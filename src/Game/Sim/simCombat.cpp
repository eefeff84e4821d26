// Attacks: the start operations, the approach to reach, the swing and the
// wrestling throw, the release of the weapon at its key-frame moment (a
// melee blow or a missile), damage dice, missile spread, projectiles made
// for weapons, explosions and scripts, and the combat log line.
#include "Game/Sim/simCombat.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "UI/uiCursor.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "math/mathMisc.h"

namespace {

// The nocked arrow: the meshes of the actor's model drawn with this material.
const char* const kArrowMeshShape = "arrowmeshshape";

// Actor flags of a target that cannot be attacked: dead, or never attackable.
constexpr uint32_t kUnattackable = ACTOR_FLAG_DEAD | ACTOR_FLAG_NOCLICK | ACTOR_FLAG_ACTIVATE;
constexpr uint32_t kNeverAttackable = ACTOR_FLAG_NOCLICK | ACTOR_FLAG_ACTIVATE;
// After a step of the approach is ordered, this long passes before UpdateAttack orders another;
// the reach itself is still tested on every update in between.
constexpr uint32_t kApproachMs = 500;
// Effect types the rolls add.
constexpr uint32_t kEffectAttack = 11;
constexpr uint32_t kEffectDefence = 12;
constexpr uint32_t kEffectDamage = 13;
constexpr uint32_t kEffectDamage2 = 15;
constexpr uint32_t kEffectStakeResist = 21;
// The motion-set tag of the firing bone and the key tag a repeating attack
// goes back to.
constexpr uint32_t kFireTag = 26;
constexpr uint32_t kRepeatKeyTag = 17;
// The first of a run of motions: Throw adds the weapon's throw type to this and to the thrown
// motion, so type 2 pairs motion 239 of the thrower with motion 244 of the victim.
constexpr uint32_t kThrowerMotion = 237;
constexpr uint32_t kThrownMotion = 242;
constexpr uint32_t kLogColor = 0xffff;

// The field's bits are copied as they stand and taken as a float, not converted from a number. A
// NaN or an infinity counts as 0, since it would otherwise spread into the hit roll and the
// missile spread.
float Accuracy(const GameWeaponMode& m)
{
    float f;
    std::memcpy(&f, &m.accuracy, sizeof f);
    return std::isfinite(f) ? f : 0.0f;
}

bool IsRanged(const GameWeaponMode& m) { return (m.flags & SIMCOMBAT_MODE_RANGED) != 0; }

// Feeding on a foe or on an ally leaves the actor open: ResolveHit lowers its defence as it does
// for a disabled one.
bool IsFeeding(const GameActor* a) { return a->actionMode == ACTION_FEEDING || a->actionMode == ACTION_FEEDINGALLY; }

// A busy time equal to the present counts as free. ActionAttack relies on this: it sets busyUntil
// to the current time and may call BeginSwing in the same tick, which tests this again.
bool FreeToAct(const GameActor* a)
{
    return a->busyUntil <= stdClock.gameTime && !(a->actorFlags & ACTOR_FLAG_DEAD) &&
           !(a->actorState & ACTOR_STATE_DISABLED);
}

// The high bit of the key's state byte is what marks it as down; the other bits are ignored.
bool Held(int key) { return (stdInput_aKeys[key].down & 0x80) != 0; }

bool ShiftHeld() { return Held(SIMKEY_LSHIFT) || Held(SIMKEY_RSHIFT); }

// Null gives false even when the party has no current member, so two nulls do not match.
bool IsPartysCurrent(const GameActor* a) { return a && a == static_cast<const GameActor*>(rpgParty.pCurrent); }

// Whether the AI drives the actor the player controls: the party's lead
// while it is frenzied, afraid or possessed. A body the player possesses is
// the player's to drive.
bool AIDrives(const GameActor* a) { return a->AIIsOutOfControl() && IsPartysCurrent(a); }

// The sound type of what a blow or a missile strikes: a shield or body
// armor sounds when the blow did no harm, else the victim itself.
uint32_t StruckSoundType(GameThing* pVictim, bool bHarmed)
{
    // The shield comes before the body armor, so an actor with both sounds like its shield. Things
    // other than actors go straight to their own sound.
    if (!bHarmed && pVictim->IsActor()) {
        GameActor* a = static_cast<GameActor*>(pVictim);
        if (a->pShield) return a->pShield->soundType;
        if (a->pBodyArmor) return a->pBodyArmor->soundType;
    }
    return pVictim->soundType;
}

// The attacker behind a source: the source itself, or the owner of a
// projectile or an explosion.
GameThing* AttackerOf(GameThing* pSource)
{
    // The owner is looked up by GUID at the time of the call instead of being kept as a pointer,
    // as it may have gone since the shot. Callers must expect null.
    if (!pSource) return nullptr;
    if (pSource->type == THING_TYPE_PROJECTILE)
        return gameThing_FindByGUID(static_cast<GameProjectile*>(pSource)->ownerGUID);
    if (pSource->type == THING_TYPE_EXPLOSION)
        return gameThing_FindByGUID(static_cast<GameExplosion*>(pSource)->ownerGUID);
    return pSource;
}

// Sets the attack motion on the action track back to its repeat tag.
void RewindToRepeatTag(GameActor* a)
{
    // Used in place of starting a new swing: the motion runs on from the tag, so its later
    // key-frame moments come round again.
    if (!STD_ASSERT(a->pRenderModel && a->pRenderModel->pMixer)) return;
    RenderKeyframeMixer* mixer = a->pRenderModel->pMixer;
    RenderKeyframeTrack& t = mixer->action;
    if (!t.pAnim) return;
    // A negative frame means that the motion has no such tag, and the track is then left where it
    // is. Frame 0 is a valid tag.
    const float frame = t.pAnim->GetKeyTagFrame(kRepeatKeyTag);
    if (frame >= 0.0f) mixer->SetTrackFrame(&t, frame);
}

// One buffer shared by all log lines: simCombat_FormatHit returns a pointer into it, so a line
// must be used or copied before the next one is formatted.
char g_logLine[1024];

}  // namespace

// The divisor is the generator's maximum itself, so 1 is a possible result as well as 0. Chances
// are tested with a plain less-than, so a chance of 0 never succeeds.
float simCombat_Random() { return static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX); }

// ---------------------------------------------------------------------------
// The nocked arrow.

void GameActor::ShowArrowMesh()
{
    if (pRenderModel) pRenderModel->ShowMesh(kArrowMeshShape);
}

void GameActor::HideArrowMesh()
{
    if (pRenderModel) pRenderModel->HideMesh(kArrowMeshShape);
}

// ---------------------------------------------------------------------------
// Starting an attack.

uint32_t GameActor::RefuseBusy()
{
    // Only the actor under the player's control explains itself, and only while the game is
    // paused. Others, and refusals in running time, just return the result.
    if (this == GetCurrentControl() && stdClock.gamePaused > 0 && cuiStatusBar_HasOutput())
        cuiStatusBar_Print("%s", gameString_Get("RPG_CANTDOACTION"));
    return ACTION_RESULT_BUSY;
}

// Checks the order, drops the current action, then either hands the request to the server or sets
// up the attack here. UpdateAttack takes over from there: it closes the distance and calls
// BeginSwing once the target is in reach. NONE means that nothing needed doing, BUSY and FAILED
// that no attack began.
uint32_t GameActor::ActionAttack(GameThing* pTarget, uint32_t attackIndex, uint32_t actionFlags)
{
    if (!STD_ASSERT(pTarget)) return ACTION_RESULT_FAILED;
    if (!FreeToAct(this)) return RefuseBusy();
    // Ordering the attack already under way changes nothing, so repeated clicks do not cancel and
    // restart the approach. Once the mode is ACTION_SWING this no longer applies, which lets
    // UpdateSwing order the same target again.
    if (actionMode == ACTION_ATTACK && actionTarget == pTarget->guid && GetActionTarget() == pTarget)
        return ACTION_RESULT_NONE;
    if (pTarget == this || (actorFlags & ACTOR_FLAG_LOCKED) || !pWeapon) return ACTION_RESULT_FAILED;
    if (pTarget->IsActor() && (static_cast<GameActor*>(pTarget)->actorFlags & kUnattackable))
        return ACTION_RESULT_FAILED;
    if (pTarget->IsDestroyed()) return ACTION_RESULT_NONE;
    CancelAction(0, 0);
    // Asked a second time because the cancelled action may itself leave the actor busy or
    // disabled.
    if (!FreeToAct(this)) return ACTION_RESULT_BUSY;
    // Cancelling an attack ends a weapon override, whose weapon may have
    // been the only one the actor had.
    if (!pWeapon) return ACTION_RESULT_FAILED;
    // A client changes no attack state of its own here; it sends the order and reports it as
    // started. The swing comes later through BeginSwing with bFromNetwork set.
    if (netSession.IsClient()) {
        netSession.RequestAction(ACTION_ATTACK, this, pTarget, nullptr, pTarget->matrix.pos, actionFlags, attackIndex);
        return ACTION_RESULT_STARTED;
    }
    if (pAIState && pTarget->IsActor()) {
        GameActor* foe = static_cast<GameActor*>(pTarget);
        if (netSession.IsServer() && IsPlayer()) {
            pAIState->SetTarget(pTarget, 0);
        } else if (IsPartysCurrent(this) && foe->pAIState) {
            // The party joins the attack, but falls on a passer-by or a guard
            // only when forced.
            const AIState* s = foe->pAIState;
            const bool mild = s->mode == AIMODE_PEDWANDER || (s->pClass && s->pClass->searchStyle == AISEARCH_GUARD);
            const int force = (actionFlags & ACTION_FLAG_RUNCAST) ? 1 : 0;
            if (!mild || force) pAIState->PartyAttack(foe, force);
        }
    }
    StopMoving();
    // An index beyond the weapon's modes is ignored and the current mode stays, so CurMode keeps
    // referring to an existing one.
    if (attackIndex < pWeapon->numModes) pWeapon->curMode = static_cast<uint8_t>(attackIndex);
    SetActionTarget(pTarget);  // marks the target as attacked
    busyUntil = stdClock.gameTime;
    actionMode = ACTION_ATTACK;
    // Zero means no wait: the first UpdateAttack may order the approach at once instead of after
    // kApproachMs.
    nextStepTime = 0;
    actionSpeed = runSpeed * moveScale;
    // The actor strikes from where it stands, without an approach. No range is tested here, but
    // ResolveHit tests it when the blow lands, so a melee blow at a distant target goes through
    // the air.
    if (actionFlags & ACTION_FLAG_ONLYINREACH) {
        BeginSwing(0, 0);
        return ACTION_RESULT_STARTED;
    }
    UpdateAttack();
    // UpdateAttack cancels the action when the target is lost or cannot be approached, and the
    // mode tells whether that happened during this first step.
    return actionMode != ACTION_NONE ? ACTION_RESULT_STARTED : ACTION_RESULT_FAILED;
}

// An attack on a place instead of a thing. There is no approach and no ACTION_ATTACK stage: the
// swing begins at once, and a missile flies at actionPoint because the action target is null.
uint32_t GameActor::ActionAttackPos(const Vector3& point, uint32_t attackIndex, uint32_t actionFlags)
{
    if (!FreeToAct(this)) return RefuseBusy();
    if ((actorFlags & ACTOR_FLAG_LOCKED) || !pWeapon) return ACTION_RESULT_FAILED;
    CancelAction(0, 0);
    if (!FreeToAct(this)) return ACTION_RESULT_BUSY;
    if (!pWeapon) return ACTION_RESULT_FAILED;  // as above
    if (netSession.IsClient()) {
        netSession.RequestAction(ACTION_ATTACK, this, nullptr, nullptr, point, actionFlags, attackIndex);
        return ACTION_RESULT_STARTED;
    }
    StopMoving();
    if (attackIndex < pWeapon->numModes) pWeapon->curMode = static_cast<uint8_t>(attackIndex);
    LookAtPos(point, 1);
    // The target has to be cleared as well as the point stored: BeginSwing and FireMissile both
    // prefer a target thing and use actionPoint only when there is none.
    SetActionTarget(nullptr);
    actionPoint = point;
    BeginSwing(0, 0);
    return ACTION_RESULT_STARTED;
}

// ---------------------------------------------------------------------------
// The steps of the attack modes.

void GameActor::UpdateAttack()
{
    if (!STD_ASSERT(actionMode == ACTION_ATTACK)) return;
    GameThing* t = GetActionTarget();
    // A target that is merely dead does not end the attack here, unlike in ActionAttack, which
    // refuses one; ResolveHit later lets the blow pass through the air.
    const bool lost = !pWeapon || !t || (actorFlags & ACTOR_FLAG_DEAD) ||
                      (t->IsActor() && (static_cast<GameActor*>(t)->actorFlags & kNeverAttackable));
    if (lost) {
        StopMoving();
        CancelAction(0, 1);
        return;
    }
    const GameWeaponMode& m = pWeapon->CurMode();
    float reach = m.maxDistance;
    // A moving target is met in the middle of the band, so that it does
    // not step straight out of reach again.
    if (!IsRanged(m) && t->IsMoving()) reach = (m.maxDistance - m.minDistance) * 0.5f + m.minDistance;
    if (IsWithinRange(t, reach)) {
        BeginSwing(0, 0);
        return;
    }
    // Tested after the range, so a target that comes into reach during the wait is struck without
    // delay.
    if (nextStepTime && nextStepTime > stdClock.gameTime) return;
    // The target must be perceived before a way to it is tried. If either fails, the attack is
    // given up instead of being tried again later.
    if (CanPerceive(t) && ApproachTarget()) {
        nextStepTime = stdClock.gameTime + kApproachMs;
        return;
    }
    StopMoving();
    CancelAction(0, 1);
}

// Turns an attack into a swing or a throw and sets how long it lasts. The blow itself is not dealt
// here: it comes from ReleaseWeapon while the motion plays. bFromNetwork lets a client carry out
// the swing, and bForceThrow skips the throw's chance but not the need for a throwable mode.
void GameActor::BeginSwing(int bFromNetwork, int bForceThrow)
{
    GameThing* t = GetActionTarget();
    const Vector3 aim = t ? t->matrix.pos : actionPoint;
    if (!FreeToAct(this)) return;
    StopMoving();
    // A client stops walking but goes no further until the server's word arrives, so the two do
    // not start separate swings.
    if (netSession.IsClient() && !bFromNetwork) return;
    LookAtPos(aim, 0);
    if (!pWeapon) {
        CancelAction(0, 1);
        return;
    }
    const GameWeaponMode& m = pWeapon->CurMode();
    if (t && t->IsActor() && IsPartysCurrent(this) && pAIState) pAIState->PartyAttack(static_cast<GameActor*>(t), 0);
    // The flag and the actor test come before the random draw, so modes that cannot throw use up
    // no random number.
    if (t && t->IsActor() && (m.flags & SIMCOMBAT_MODE_THROWABLE) &&
        (bForceThrow || simCombat_Random() < pWeapon->throwChance)) {
        // A throw that started has set both actors' modes and busy times itself, so the swing
        // below must not overwrite them. One that failed falls through to an ordinary swing.
        if (Throw(static_cast<GameActor*>(t), pWeapon->throwType, pWeapon->throwDist) == ACTION_RESULT_STARTED) {
            if (netSession.IsServer()) netSession.SendAttack(this, t, t->matrix.pos, 1);
            return;
        }
    }
    const int32_t ms = GetAttackMotion();
    if (netSession.IsServer()) netSession.SendAttack(this, t, aim, 0);
    if (t) codexMessage_SendBeginSwing(this, t, ms);
    // The script may have taken the weapon away.
    if (!pWeapon) {
        CancelAction(0, 1);
        return;
    }
    // The mode is fetched again, since the weapon in hand after the script's turn need not be the
    // one from above.
    const GameWeaponMode& cur = pWeapon->CurMode();
    // Only melee is hastened: a reload time of 1000 at an attack scale of 2 keeps the actor busy
    // for 500. A scale of zero or less, or a NaN, falls back to the plain time and so never
    // reaches the division.
    if (IsRanged(cur) || !(attackScale > 0.0f))
        busyUntil = stdClock.gameTime + cur.reloadTime;
    else
        busyUntil = stdClock.gameTime + static_cast<uint32_t>(static_cast<float>(cur.reloadTime) / attackScale);
    pWeapon->PlayAttackFoley();
    if (simCombat_Random() < 0.5f) PlayFoley(SIMCOMBAT_FOLEY_ATTACKGRUNT, nullptr, nullptr, 0);
    // ResolveHit strikes only in this mode or while throwing, so without it the key-frame moment
    // would deal nothing.
    actionMode = ACTION_SWING;
}

// Waits until the swing's busy time is over, then either orders the next attack for a held button
// or ends the action. The repeat goes through ActionAttack, so all its checks and the approach
// apply again.
void GameActor::UpdateSwing()
{
    if (!STD_ASSERT(actionMode == ACTION_SWING)) return;
    if (!FreeToAct(this)) return;
    GameThing* under = cui_GetRolloverThing();
    if ((gameOptions.flags[0] & GAMEOPTIONS_REPEATATTACK) && this == GetCurrentControl() && !AIDrives(this) && under &&
        under->GetDefaultAction() == ACTION_ATTACK) {
        // Holding space repeats the attack from the spot, without walking after the target.
        const uint32_t f = Held(SIMKEY_SPACE) ? ACTION_FLAG_ONLYINREACH : 0;
        if (Held(STDINPUT_MOUSE_LEFT)) {
            // The left button picks mode 0, or mode 1 with shift; the middle button below picks
            // mode 1 directly.
            ActionAttack(under, ShiftHeld() ? 1 : 0, f);
            return;
        }
        if (Held(STDINPUT_MOUSE_MIDDLE)) {
            ActionAttack(under, 1, f);
            return;
        }
    }
    CancelAction(0, 1);
}

// Puts thrower and victim into paired motions, the victim held at a fixed distance in front.
// Everything that can refuse is tested before either actor is changed, so a failure leaves both as
// they were. UpdateThrown or LandThrown later releases the victim, and UpdateThrowing ends the
// thrower's part.
uint32_t GameActor::Throw(GameActor* pVictim, uint32_t throwType, float throwDistance)
{
    if (!STD_ASSERT(pVictim)) return ACTION_RESULT_FAILED;
    if (!pMotionSet || !pVictim->pMotionSet) return ACTION_RESULT_FAILED;
    if ((actorFlags & ACTOR_FLAG_DEAD) || (pVictim->actorFlags & ACTOR_FLAG_DEAD) || pVictim->IsDestroyed())
        return ACTION_RESULT_FAILED;
    const int mine = pMotionSet->FindMotion(kThrowerMotion + throwType, 0);
    const int theirs = pVictim->pMotionSet->FindMotion(kThrownMotion + throwType, 0);
    // Both halves are needed: one actor moving alone would not fit the other's motion.
    if (mine < 0 || theirs < 0) return ACTION_RESULT_FAILED;
    LookAtPos(pVictim->matrix.pos, 0);
    pVictim->LookAtPos(matrix.pos, 0);
    // The victim's old action has to end before the mode and the restraint are set below, or the
    // cancelling would act on the throw itself.
    pVictim->CancelAction(0, 1);
    if (pVictim->pRenderModel && pVictim->pRenderModel->pMixer) pVictim->pRenderModel->pMixer->StopAction();
    pVictim->StopMoving();
    pVictim->Restrain();
    // matrix.y is the direction the thrower faces, so the victim stands straight ahead. This is
    // worked out after the turn towards the victim above.
    const Vector3 at = {matrix.pos.x + matrix.y.x * throwDistance, matrix.pos.y + matrix.y.y * throwDistance,
                        matrix.pos.z + matrix.y.z * throwDistance};
    if (pVictim->pSector) pVictim->SetPos(at);
    pVictim->actionMode = ACTION_THROWN;
    actionMode = ACTION_THROWING;
    const int32_t victimMs = pVictim->PlayMotionByIndex(theirs, 0, 30.0f);
    const int32_t myMs = PlayMotionByIndex(mine, 0, 30.0f);
    // A negative length counts as 0; cast straight to unsigned it would become a huge time and
    // leave the actor busy.
    pVictim->busyUntil = stdClock.gameTime + static_cast<uint32_t>(victimMs > 0 ? victimMs : 0);
    busyUntil = stdClock.gameTime + static_cast<uint32_t>(myMs > 0 ? myMs : 0);
    return ACTION_RESULT_STARTED;
}

void GameActor::UpdateThrown()
{
    if (!STD_ASSERT(actionMode == ACTION_THROWN)) return;
    if (busyUntil > stdClock.gameTime) return;
    // Undoes the Restrain made in Throw. It comes before the cancelling, so the victim is free
    // once its action is over.
    Unrestrain();
    CancelAction(0, 1);
}

void GameActor::UpdateThrowing()
{
    if (!STD_ASSERT(actionMode == ACTION_THROWING)) return;
    if (actorFlags & ACTOR_FLAG_DEAD) {
        // A thrower killed during its own throw does not wait for the motion to finish: the action
        // is cleared and the death effects follow at once.
        ClearAction();
        PlayDeathEffects(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 10.0f);
        return;
    }
    if (busyUntil > stdClock.gameTime) return;
    CancelAction(0, 1);
}

// Ends the victim's part at its landing, possibly before its busy time is over. Leaving
// ACTION_THROWN here also keeps UpdateThrown from releasing it a second time.
void GameActor::LandThrown()
{
    if (actorFlags & ACTOR_FLAG_DEAD) {
        // The held flag goes on the action track of a victim that died in the throw, and its
        // action mode is left alone.
        if (pRenderModel && pRenderModel->pMixer) pRenderModel->pMixer->action.flags |= RENDERKEYFRAME_HELD;
        return;
    }
    if (actionMode != ACTION_THROWN) return;
    Unrestrain();
    actionMode = ACTION_NONE;
}

// ---------------------------------------------------------------------------
// The release: a blow or a missile at the motion's key-frame moment.

void GameActor::ReleaseWeapon()
{
    // Runs at the moment the motion sets for the strike. Ammunition is checked first, then the
    // mode decides between FireMissile and ResolveHit.
    GameWeapon* w = pWeapon;
    if (!w || !w->IsWeapon()) return;
    const GameWeaponMode& m = w->CurMode();
    const bool ranged = IsRanged(m);
    const uint32_t modeFlags = m.flags;
    // A maximum of 0 marks a mode that uses no ammunition, so its count of 0 does not stop it. A
    // client skips the check and leaves reloading to the server.
    if (m.maxAmmo > 0 && m.ammo == 0 && !netSession.IsClient()) {
        // A successful reload goes on to fire within the same release; otherwise the shot ends
        // with the empty sound and no missile.
        if (!w->ReloadFromInventory()) {
            w->PlayFoley(SIMCOMBAT_FOLEY_EMPTY, this, nullptr, 0);
            if (ranged) HideArrowMesh();
            return;
        }
    }
    if (ranged)
        FireMissile();
    else
        ResolveHit();
    if (modeFlags & SIMCOMBAT_MODE_UTILITY) {
        if (actorState & ACTOR_STATE_WEAPONOVERRIDE) CancelOverrideWeapon();
        if (!netSession.IsClient()) w->SpendCharges(1);
    }
}

void GameActor::ResolveHit()
{
    GameWeapon* w = pWeapon;
    if (!w) return;
    GameThing* t = GetActionTarget();
    // A target that has passed into another world cannot be struck, whatever its coordinates say.
    if (t && t->GetWorld() != pWorld) t = nullptr;
    // A foe that fell while the blow was on its way is no longer there to
    // strike: the blow goes through the air, as it does at one that left.
    if (t && gameActor_IsDead(t)) t = nullptr;
    const GameWeaponMode& m = w->CurMode();
    // Reach is measured again with the full maximum, not the middle used against moving targets in
    // UpdateAttack, so a foe may move somewhat during the swing and still be hit. A throw skips
    // this because Throw places the victim itself.
    if (t && actionMode == ACTION_SWING && !IsWithinRange(t, m.maxDistance)) t = nullptr;
    if (!t) {
        w->PlayFoley(SIMCOMBAT_FOLEY_SWING, this, nullptr, 0);
        return;
    }
    if (actionMode != ACTION_SWING && actionMode != ACTION_THROWING) return;

    // A thrown victim is struck without a roll; it counts as no critical.
    int32_t margin = 0;
    if (actionMode == ACTION_SWING) {
        if (t->type == THING_TYPE_CONTAINER) {
            // Containers are struck without a roll to hit. The added 1 lets a damage roll of 0
            // still count.
            static_cast<GameContainer*>(t)->Damage(simCombat_ComputeDamage(this, w) + 1.0f);
            return;
        }
        if (!t->IsActor()) return;
        GameActor* v = static_cast<GameActor*>(t);
        const float r1 = simCombat_Random();
        // Each side's skill is scaled by its own random share, then effects are added in full.
        // With accuracy 40, dexterity 60 and a roll of 0.5 the attack is 50; a defender of
        // dexterity 40 with the same roll has 20, which leaves a margin of 30.
        const float attack = r1 * (Accuracy(m) + stats[RPG_STAT_DEXTERITY]) + ComputeEffectsValue(kEffectAttack, 0);
        const float r2 = simCombat_Random();
        float defence = r2 * v->stats[RPG_STAT_DEXTERITY] + v->ComputeEffectsValue(kEffectDefence, 0);
        // A helpless defender loses a flat 30, which may take the defence below zero and so widen
        // the margin towards a critical hit.
        if ((v->actorState & ACTOR_STATE_DISABLED) || IsFeeding(v)) defence -= 30.0f;
        if (IsPlayer()) {
            // From behind: both face the same way.
            const float d = matrix.y.x * v->matrix.y.x + matrix.y.y * v->matrix.y.y;
            if (d > 0.2f) defence -= 20.0f * d;
        }
        // The cast drops the fraction, so a lead of 0.9 becomes 0 and misses: a hit needs a lead
        // of at least 1.
        margin = static_cast<int32_t>(attack - defence);
        if (margin <= 0) {
            // The victim's AI learns of a miss too, so a blow that does no harm can still provoke
            // it.
            if (v->pAIState) v->pAIState->OnAttacked(this);
            w->PlayFoley(SIMCOMBAT_FOLEY_SWING, this, nullptr, 0);
            return;
        }
    } else if (!t->IsActor()) {
        return;
    }
    GameActor* v = static_cast<GameActor*>(t);
    float damage = simCombat_ComputeDamage(this, w);
    float multiplier = 0.0f;
    // The multiplier is kept for the log alone and must match the doubling of the damage. Both
    // doublings together give damage times 4 and a multiplier of 2 + 2 = 4.
    if ((m.flags & SIMCOMBAT_MODE_DOUBLEDAMAGE) && (v->actorFlags & SIMCOMBAT_ACTOR_WEAKTOWEAPON)) {
        damage *= 2.0f;
        multiplier = 2.0f;
    }
    if (margin > SIMCOMBAT_CRITICAL_MARGIN) {
        damage *= 2.0f;
        multiplier += 2.0f;
        if (!netSession.IsClient() && v->actorType == 0 && (m.flags & SIMCOMBAT_MODE_STAKE)) {
            const int32_t roll = static_cast<int32_t>(simCombat_Random() * 100.0f);
            // The roll is a whole number and must exceed the resistance: 41 stakes a victim with a
            // resistance of 40, while 40 does not. A client never decides this.
            if (static_cast<float>(roll) > v->ComputeEffectsValue(kEffectStakeResist, 0)) {
                // The stake stays in the victim.
                w->RemoveFromInventory(1, 0);
                // The weapon leaves the inventory and the hand before it is destroyed, so the
                // attacker is not left holding it. The stake replaces the ordinary damage and log
                // line, hence the early return.
                SetWeapon(nullptr);
                w->Destroy(0);
                v->Stake(this);
                return;
            }
        }
    }
    const uint32_t damageType = m.damageType;
    // What Damage returns is the harm done, which can differ from the damage rolled; the log shows
    // both, and the struck sound depends on whether it is above zero.
    const float dealt = v->Damage(this, DAMAGEKIND_MELEE, damageType, damage, 0, 0);
    simCombat_LogHit(this, v, damage, dealt, multiplier);
    if (w->pFoley)
        w->PlayFoley(SIMCOMBAT_FOLEY_IMPACT + StruckSoundType(v, dealt > 0.0f), this, nullptr, 0);
    if (w->pOwner) codexMessage_SendHit(w, this, v, dealt);
}

// The result is random from near 0 up to the base value, plus the attacker's damage effects. A
// weapon damage of 25 and a strength of 10 give a base of 35: three dice of 1 to 10 each and a
// share of 0 to 5, so 3 to 35 in all before effects.
float simCombat_ComputeDamage(GameActor* pAttacker, GameWeapon* pWeapon)
{
    if (!STD_ASSERT(pAttacker) || !STD_ASSERT(pWeapon)) return 0.0f;
    const GameWeaponMode& m = pWeapon->CurMode();
    float base = static_cast<float>(m.damage);
    if (!(m.flags & SIMCOMBAT_MODE_NOSTRENGTH)) base += pAttacker->stats[RPG_STAT_STRENGTH];
    // A NaN or a negative base would make the number of dice meaningless, so it counts as 0 and
    // only the effects remain.
    if (!std::isfinite(base) || base < 0.0f) base = 0.0f;
    // Whole dice of ten, and the rest as one uneven share.
    const int n = base < 10.0f ? 0 : static_cast<int>(std::fmin(0.1f * base, 100000.0f));
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += 1.0f + 9.0f * simCombat_Random();
    sum += simCombat_Random() * (base - 10.0f * static_cast<float>(n));
    return sum + pAttacker->ComputeEffectsValue(kEffectDamage, 0) + pAttacker->ComputeEffectsValue(kEffectDamage2, 0);
}

// ---------------------------------------------------------------------------
// Missiles.

void GameThing::GetAimPoint(Vector3* pOut) const
{
    *pOut = matrix.pos;
    // Half the height for collide kind 2, half the radius for the others, so that shots aim above
    // the position itself.
    pOut->z += (collide == 2 ? height : radius) * 0.5f;
}

void GameActor::GetFirePos(Vector3* pOut)
{
    *pOut = matrix.pos;
    // The actor's own position, already stored, stands as the answer when there is no model or no
    // usable firing bone, so callers get a point in every case.
    if (!pRenderModel || !pRenderModel->pModel) return;
    const int32_t bone = pMotionSet ? pMotionSet->GetTagBone(kFireTag) : -1;
    // The tag's bone comes from the motion set while the bones belong to the model, so the index
    // is checked against the model before use.
    if (bone < 0 || static_cast<uint32_t>(bone) >= pRenderModel->pModel->numBones) return;
    const Vector3 offset = pWeapon ? pWeapon->firePos : Vector3{0.0f, 0.0f, 0.0f};
    pRenderModel->TransformBonePoint(static_cast<uint32_t>(bone), pOut, matrix, offset);
}

// Builds a matrix at the firing point that looks at the aim, turns it by a random spread and
// launches the projectile along it. Clients fire nothing here; the server sends them the missile.
void GameActor::FireMissile()
{
    if (netSession.IsClient() || !pWeapon) return;
    // A shot at a point has no target thing: it flies at the stored point.
    GameThing* t = GetActionTarget();
    Vector3 fire, aim;
    GetFirePos(&fire);
    if (t)
        t->GetAimPoint(&aim);
    else
        aim = actionPoint;
    LookAtPos(aim, 0);
    Matrix34 m;
    mathMatrix_LookAt(&m, fire, aim, 0.0f);
    m.pos = fire;
    const GameWeaponMode& mode = pWeapon->CurMode();
    // Luck, accuracy and dexterity are taken from 100, and what remains scales the spread. A roll
    // of 0.2, accuracy 20 and dexterity 30 leave 30, so each of the two angles lies within 15 *
    // 0.3 = 4.5 either way. Accuracy and dexterity adding up to 100 or more make every shot exact.
    const float a = 100.0f - (100.0f * simCombat_Random() + Accuracy(mode) + stats[RPG_STAT_DEXTERITY]);
    Angles3 spread = {0.0f, 0.0f, 0.0f};
    if (a > 0.0f) {
        const float s = 0.01f * a;
        const float r2 = simCombat_Random();
        const float r3 = simCombat_Random();
        spread = {(30.0f * r3 - 15.0f) * s, 0.0f, (30.0f * r2 - 15.0f) * s};
        mathMatrix_RotateLocal(&m, spread);
    }
    GameProjectile* p = simCombat_FireWeapon(pWeapon, &m, this);
    // The spread is sent with the two points because it was rolled here, and a client could not
    // arrive at the same values by itself.
    if (p && netSession.IsServer()) netSession.SendMissile(this, p, fire, aim, spread);
    HideArrowMesh();
}

GameProjectile* simCombat_FireWeapon(GameWeapon* pWeapon, const Matrix34* pMatrix, GameActor* pOwner)
{
    if (!STD_ASSERT(pOwner) || !STD_ASSERT(pMatrix) || !STD_ASSERT(pWeapon)) return nullptr;
    GameWeaponMode& m = pWeapon->CurMode();
    GameTemplate* pTemplate = m.pProjectile;
    // A mode without a projectile template fires nothing: no sound, no flash and no ammunition
    // spent.
    if (!pTemplate) return nullptr;
    GameProjectile* p = simCombat_CreateProjectile(pTemplate, pMatrix, pOwner, pOwner->guid);
    if (!p) return nullptr;
    p->flags |= THING_FLAG_LOCAL;
    pWeapon->PlayFoley(SIMCOMBAT_FOLEY_FIRE, pOwner, nullptr, 0);
    if (GameTemplate* pFlash = m.pMuzzleFlash.Get(); pFlash && pOwner->GetWorld() && pOwner->GetSector()) {
        // The flash faces the way the owner does but sits at the muzzle, so it does not follow the
        // missile's spread.
        Matrix34 at = pOwner->matrix;
        at.pos = pMatrix->pos;
        gameThing_CreateAt(pFlash, pOwner->GetWorld(), pOwner->GetSector(), at);
    }
    // Reached only once the projectile exists, so a failed launch costs no ammunition.
    pWeapon->ConsumeAmmo();
    return p;
}

GameProjectile* simCombat_CreateProjectile(GameTemplate* pProjTemplate, const Matrix34* pMatrix,
                                           GameThing* pReferenceThing, uint32_t ownerGUID)
{
    if (!STD_ASSERT(pReferenceThing) || !STD_ASSERT(pMatrix) || !STD_ASSERT(pProjTemplate)) return nullptr;
    // The new projectile starts in the reference thing's world and sector, so a thing placed in
    // neither cannot launch one.
    if (!pReferenceThing->GetWorld() || !pReferenceThing->GetSector()) return nullptr;
    GameThing* t =
        gameThing_CreateAt(pProjTemplate, pReferenceThing->GetWorld(), pReferenceThing->GetSector(), *pMatrix);
    if (!t) return nullptr;
    // A template may describe another kind of thing; it is deleted before the cast below could
    // treat it as a projectile.
    if (t->type != THING_TYPE_PROJECTILE) {
        t->Delete();
        return nullptr;
    }
    GameProjectile* p = static_cast<GameProjectile*>(t);
    // The owner must be known before the instant scan: a touch compares it with the thing struck,
    // and the log finds the attacker through it. An instant projectile may already have struck by
    // the time the caller gets it.
    p->ownerGUID = ownerGUID;
    if (p->projectFlags & PROJECT_FLAG_INSTANT) p->HitScan();
    return p;
}

// Returns 1 when the touch counted as a hit and 0 when it did not. The impact sound plays before
// that is decided, so scenery is heard too.
int simCombat_ProjectileTouch(GameProjectile* pProjectile, GameThing* pHit)
{
    if (!STD_ASSERT(pProjectile) || !STD_ASSERT(pHit) ||
        !STD_ASSERT(pProjectile->GetType() == THING_TYPE_PROJECTILE))
        return 0;
    uint32_t sound = pHit->soundType;
    if (pHit->IsActor() && static_cast<GameActor*>(pHit)->pBodyArmor)
        sound = static_cast<GameActor*>(pHit)->pBodyArmor->soundType;
    pProjectile->PlayFoley(SIMCOMBAT_FOLEY_IMPACT + sound, pHit, nullptr, 0);
    if (!pHit->IsActor() && pHit->type != THING_TYPE_CONTAINER) return 0;
    // A projectile does not harm the one who launched it, which matters because it starts out
    // close to its owner.
    if (pHit->guid == pProjectile->ownerGUID) return 0;
    pProjectile->HitThing(pHit, nullptr);
    return 1;
}

// Tells whether the first actor along the shot is the target. Walls and other surfaces are not
// tested, so a clear answer speaks only about actors in the way.
bool GameActor::HasLineOfFire(GameThing* pTarget)
{
    if (!pTarget || !pSector) return false;
    Vector3 fire, aim;
    GetFirePos(&fire);
    pTarget->GetAimPoint(&aim);
    const Vector3 d = mathVector_Diff3(aim, fire);
    const float len = mathVector_Length3(d);
    // With both points in one place there is nothing in between, and the division by the length
    // below would fail.
    if (!(len > 0.0f)) return true;
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_THINGS;
    q.pIgnore = this;
    // Set bits exclude a kind, so the inverted mask leaves just actors and players to be reported.
    q.kindMask = ~((1u << THING_TYPE_ACTOR) | (1u << THING_TYPE_PLAYER));
    q.TraceRay(pSector, fire, mathVector_Scaled3(d, 1.0f / len), len);
    SimCollisionHit* hit = q.PopNearestHit();
    // No hit at all also counts as clear, for example when the ray ends short of the target's
    // shape.
    return !hit || hit->pThing == pTarget;
}

// ---------------------------------------------------------------------------
// Repeating attacks.

void GameActor::RepeatFire()
{
    // Keeps a repeating weapon firing within one swing while a mouse button is held: the motion
    // goes back to its repeat tag and the busy time is renewed, so UpdateSwing does not end the
    // action.
    if (this != GetCurrentControl() || actionMode != ACTION_SWING || AIDrives(this) || !pWeapon) return;
    if (!(pWeapon->CurMode().flags & SIMCOMBAT_MODE_REPEATING)) return;
    if (!Held(STDINPUT_MOUSE_LEFT) && !Held(STDINPUT_MOUSE_MIDDLE)) return;
    GameThing* t = actionTarget ? gameThing_FindByGUID(actionTarget) : nullptr;
    Vector3 aim;
    if (actionTarget) {
        // A target that is gone, dead or no longer under the cursor stops the repeating. It does
        // not turn into a shot at a point, which is reserved for attacks that began without a
        // target.
        if (!t || t->IsDestroyed() || gameActor_IsDead(t) || t != cui_GetRolloverThing()) return;
        aim = t->matrix.pos;
    } else {
        SimCamera* cam = simCamera_pWorldCamera;
        if (!cam || !cam->pRenderCamera || !cam->pRenderCamera->pCanvas) return;
        // A shot at a point follows the cursor: each repeat picks the surface under it anew and
        // stores the point where FireMissile will read it. Pointing at no surface ends the burst.
        if (!simCollision_PickScreen(cam, uiCursor_vScreenPos.x, uiCursor_vScreenPos.y, &aim)) return;
        actionPoint = aim;
    }
    LookAtPos(aim, 1);
    if (!pRenderModel || !pRenderModel->pMixer) {
        STD_ASSERT(pRenderModel && pRenderModel->pMixer);
        return;
    }
    RewindToRepeatTag(this);
    if (netSession.IsClient()) netSession.RequestAction(30, this, t, nullptr, actionPoint, 0);
    // Counted from now, not added to the old busy time, and without the attack scale that
    // BeginSwing applies to melee.
    busyUntil = stdClock.gameTime + pWeapon->CurMode().reloadTime;
}

// Carries on a repeating attack with a given target or point, without the button and cursor tests
// of RepeatFire. An actor in mid-swing is rewound to the repeat tag; any other begins a new swing.
void GameActor::ContinueAttack(GameThing* pTarget, const Vector3& point)
{
    if (!pWeapon || !(pWeapon->CurMode().flags & SIMCOMBAT_MODE_REPEATING)) return;
    if (!pRenderModel || !pRenderModel->pMixer) return;
    const bool swinging = actionMode == ACTION_SWING;
    // During a swing the actor is normally still busy, so being free is asked only of one that has
    // yet to begin.
    if (!swinging && !FreeToAct(this)) return;
    if (pTarget) {
        LookAtPos(pTarget->matrix.pos, 1);
        SetActionTarget(pTarget);
    } else {
        LookAtPos(point, 1);
        SetActionTarget(nullptr);
        actionPoint = point;
    }
    if (!swinging)
        BeginSwing(1, 0);
    else
        RewindToRepeatTag(this);
}

// ---------------------------------------------------------------------------
// The combat log.

const char* simCombat_FormatHit(GameThing* pSource, GameThing* pVictim, float damage, float dealt, float multiplier)
{
    // Emptied first, so each early return gives an empty string, which simCombat_LogHit takes as
    // nothing to print.
    g_logLine[0] = 0;
    if (!STD_ASSERT(pVictim)) return g_logLine;
    GameThing* attacker = AttackerOf(pSource);
    if (!attacker) return g_logLine;
    char args[160] = {};
    const char* text;
    if (attacker->IsActor()) {
        gameString_AppendArgument(args, sizeof args, 'A', attacker->GetName());
        gameString_AppendArgument(args, sizeof args, 'T', pVictim->GetName());
        text = gameString_Format("RPG_HIT", args);
    } else {
        // Without an acting attacker the text names only the victim.
        gameString_AppendArgument(args, sizeof args, 'T', pVictim->GetName());
        text = gameString_Format("RPG_NOCAUSEHIT", args);
    }
    // The text and the figures share one bounded line: the text is cut so
    // that the figures always fit.
    char figures[128];
    // Dividing by the multiplier gives back the damage before doubling: 40 with a multiplier of 2
    // and 15 dealt shows 20.0 * 2, then 25 taken off and 15 left. A multiplier of 0 means no
    // doubling and takes the other form, which avoids the division.
    if (multiplier != 0.0f)
        snprintf(figures, sizeof figures, " (%.1f * %.0f) - %.0f = %.0f)", damage / multiplier, multiplier,
                 damage - dealt, dealt);
    else
        snprintf(figures, sizeof figures, " (%.0f) - %.0f = %.0f)", damage, damage - dealt, dealt);
    const size_t room = sizeof g_logLine - 1 - strlen(figures);
    snprintf(g_logLine, sizeof g_logLine, "%.*s%s", static_cast<int>(room), text ? text : "", figures);
    return g_logLine;
}

void simCombat_LogHit(GameThing* pSource, GameThing* pVictim, float damage, float dealt, float multiplier)
{
    if (!STD_ASSERT(pVictim)) return;
    // The test is on the damage rolled, not the damage dealt, so a blow that was wholly absorbed
    // is still logged.
    if (!(mainPlatform_combatFlags & SIMCOMBAT_FLAG_COMBATMESSAGES) || !(damage > 0.0f)) return;
    const char* line = simCombat_FormatHit(pSource, pVictim, damage, dealt, multiplier);
    if (line[0] && cuiStatusBar_HasOutput()) cuiStatusBar_PrintColor(kLogColor, "%s", line);
}
