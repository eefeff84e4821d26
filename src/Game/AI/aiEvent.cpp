/*
 * Spreads news of blows, deaths and feeding among nearby actors and turns it into new targets and
 * modes. A hook such as OnDamaged broadcasts first, each receiver reacts at once through
 * ReceiveEvent, and then the actor settles its own response, often making the attacker broadcast
 * hostility in turn. As such reactions nest, all broadcasts share one depth counter, and things
 * are looked up again by GUID because a reaction may end them. Network clients broadcast nothing
 * and skip the damage and death hooks.
 */
#include "Game/AI/aiEvent.h"

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simCollision.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

namespace {

// Counts the broadcasts now running across all actors. The receiver loop must be left by break,
// not return, or the count would stay raised and finally silence every broadcast.
uint32_t aiEvent_depth = 0;

// Accepts null, which lets callers test a failed lookup before they use it.
bool IsPartyPlayer(const GameActor* a) { return a && a->IsPlayer() && (a->actorFlags & ACTOR_FLAG_INPARTY); }
bool InNetworkGame() { return netSession.IsServer() || netSession.IsClient(); }

// A projectile or an explosion stands for its owner.
GameThing* Culprit(GameThing* t)
{
    // The owner may be gone by the time its shot lands; the result is then null and callers treat
    // the blow as having no culprit.
    if (t && t->GetType() == THING_TYPE_PROJECTILE)
        return gameThing_FindByGUID(static_cast<GameProjectile*>(t)->ownerGUID);
    if (t && t->GetType() == THING_TYPE_EXPLOSION)
        return gameThing_FindByGUID(static_cast<GameExplosion*>(t)->ownerGUID);
    return t;
}

GameActor* AsActor(GameThing* t) { return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr; }

// Who steps aside for a blocked walker: the players and a player's pet, for
// any player's character of their side (in a network game the peers'
// characters walk among the host's party, and a companion or a hound that
// stood still for them walled them in for good; where the players fight one
// another, a foe's character is let through by none). A pet someone else
// dominated is not the party's and stands its ground.
bool MakesWayFor(const AIState* receiver, const GameActor* walker)
{
    if (!walker->IsPlayer()) return false;
    const GameActor* side = nullptr;
    // A pet takes its master's side, and only while that master can be found and is a player.
    if (receiver->flags & AISTATE_PET) {
        const GameActor* master = AsActor(gameThing_FindByGUID(receiver->master));
        if (!master || !master->IsPlayer()) return false;
        side = master;
    } else {
        if (!receiver->pActor->IsPlayer()) return false;
        // The party's lead speaks for its side: a companion keeps the team
        // its template gave it, which the peers' characters need not share.
        side = rpgParty.pCurrent ? static_cast<const GameActor*>(rpgParty.pCurrent) : receiver->pActor;
    }
    // A party walker passes whatever the teams say; another player's character must be the side
    // itself or its ally.
    return IsPartyPlayer(walker) || walker == side || side->IsAlly(walker);
}

// The sender's target, accepted only as an actor or player.
GameActor* SenderTarget(const AIState* s) { return s->target ? AsActor(gameThing_FindByGUID(s->target)) : nullptr; }

// A guard without a target joins the sender's fight.
void GuardJoins(AIState* receiver, const AIState* sender)
{
    // A guard that already has a target keeps it; only OnHostile can pull it away to another.
    if (!receiver->IsGuard() || receiver->target || (aiMain_dwMainFlags & AIMAIN_NOGUARD)) return;
    GameActor* t = SenderTarget(sender);
    if (!t) return;
    receiver->SetTarget(t, 0);
    receiver->SetMode(AIMODE_ENEMY, 0);
}

}  // namespace

void AIState::Broadcast(uint32_t event, GameThing* pThing, float radius)
{
    if (!STD_ASSERT(pActor)) return;
    if (netSession.IsClient() || !pActor->pSector || event == 0 || event == AIEVENT_FRENZY || event == 8) return;
    // Depths 0 to 7 go through; a broadcast started inside eight others returns here.
    if (aiEvent_depth >= AIEVENT_MAXDEPTH) return;
    SimCollision q;
    q.Reset();
    q.kindMask = ~((1u << THING_TYPE_ACTOR) | (1u << THING_TYPE_PLAYER));
    q.ThingsInSphere(pActor->matrix.pos, radius, pActor->pSector);
    // Receivers by GUID, in the order of the hits: a reaction may end a thing.
    uint32_t guids[SIMCOLLISION_MAX_HITS];
    uint32_t n = 0;
    for (uint32_t i = 0; i < q.numHits && n < SIMCOLLISION_MAX_HITS; ++i)
        if ((q.aHits[i].flags & SIMCOLLISION_HIT_THING) && q.aHits[i].pThing) guids[n++] = q.aHits[i].pThing->GetGUID();
    // The subject is kept by GUID like the receivers; 0 means the event had none from the start.
    const uint32_t thingGUID = pThing ? pThing->GetGUID() : 0;
    ++aiEvent_depth;
    for (uint32_t i = 0; i < n; ++i) {
        GameActor* r = AsActor(gameThing_FindByGUID(guids[i]));
        if (!r || !r->pAIState || r->pAIState == this) continue;
        GameThing* thing = thingGUID ? gameThing_FindByGUID(thingGUID) : nullptr;
        // A subject that vanished midway ends the matter for this receiver, which would otherwise
        // mistake the event for one without a subject.
        if (thingGUID && !thing) continue;
        r->pAIState->ReceiveEvent(event, this, thing);
        if (!pActor->pAIState) break;  // the sender lost its state in a reaction
    }
    --aiEvent_depth;
}

void AIState::ReceiveEvent(uint32_t event, AIState* pSender, GameThing* pThing)
{
    if (!STD_ASSERT(pActor) || !STD_ASSERT(pSender && pSender->pActor)) return;
    switch (event) {
        case AIEVENT_ALARM:
        // Being fed upon works as a cry for help, with the feeder as the sender's target.
        case AIEVENT_FEDUPON: OnAlarm(pSender); break;
        case AIEVENT_DAMAGED:
        case AIEVENT_KILLED: OnDamagedEvent(pSender, pThing); break;
        case AIEVENT_MAKEWAY:
            // An actor busy feeding does not step aside. For others the request is only noted
            // here, and the think is brought forward to deal with it.
            if (MakesWayFor(this, pSender->pActor) && pActor->actionMode != ACTION_FEEDING &&
                pActor->actionMode != ACTION_FEEDINGALLY) {
                makeWayRequester = pSender->pActor->GetGUID();
                nextThink = stdClock.gameTime + 1;
            }
            break;
        case AIEVENT_ATTACKING: OnAttackingEvent(pSender); break;
        case AIEVENT_CASTATTACK:
            if (pSender->IsGuard()) GuardJoins(this, pSender);
            break;
        case AIEVENT_HOSTILE: OnHostile(pSender); break;
        // Events without a case, such as attacked, heal and buff, cause no reaction.
        default: break;
    }
}

void AIState::OnAlarm(AIState* pSender)
{
    // Only townsfolk and guards raise a usable alarm. The receiver turns on or flees from the
    // sender's target, not the sender, and ignores the call if it has a target already.
    if (!pSender->IsPedestrian() && !pSender->IsGuard()) return;
    if (IsGuard() && !target && !(aiMain_dwMainFlags & AIMAIN_NOGUARD)) {
        GuardJoins(this, pSender);
        return;
    }
    if (IsPedestrian() && !target) {
        if (GameActor* t = SenderTarget(pSender)) EnterAfraid(t, 0);
    }
}

void AIState::OnDamagedEvent(AIState* pSender, GameThing* pThing)
{
    // The subject here is the source of the harm; without one there is nothing to look for.
    if (!pThing || InNetworkGame()) return;
    const bool senderParty = IsPartyPlayer(pSender->pActor);
    const bool ownParty = IsPartyPlayer(pActor);
    // A receiver that cannot perceive the source tries a category 5 cast when it and the victim
    // are both party players, or when neither is. A bystander does nothing for a party member, nor
    // the party for a bystander.
    if (senderParty && ownParty && !pActor->CanPerceive(pThing)) {
        CastCategory5(1);
        nextThink = stdClock.gameTime + 1000;
    }
    if (senderParty || ownParty) return;
    if (!pActor->CanPerceive(pThing)) {
        CastCategory5(1);
        nextThink = stdClock.gameTime + 1000;
    }
}

// A guard's attack draws in other guards. When a hunter attacks a party player, it is the victim's
// own state that answers, whoever the receiver is.
void AIState::OnAttackingEvent(AIState* pSender)
{
    if (pSender->IsGuard()) {
        GuardJoins(this, pSender);
        return;
    }
    if (pSender->defaultMode != AIMODE_ENEMYSEARCH) return;
    GameActor* t = SenderTarget(pSender);
    if (IsPartyPlayer(t) && t->pAIState) t->pAIState->PartyAttack(pSender->pActor, 0);
}

// The sender itself is the offender: OnAttacked and OnKilled make the attacker broadcast this
// event. Guards therefore switch to it even in the middle of another fight.
void AIState::OnHostile(AIState* pSender)
{
    if (IsPedestrian()) {
        EnterAfraid(pSender->pActor, 0);
    } else if (IsGuard() && !(aiMain_dwMainFlags & AIMAIN_NOGUARD)) {
        SetTarget(pSender->pActor, 0);
        SetMode(AIMODE_ENEMY, 0);
        nextThink = stdClock.gameTime + 200;
    }
}

void AIState::OnAttacked(GameThing* pAttacker)
{
    if (netSession.IsClient() || !STD_ASSERT(pActor)) return;
    // The news goes out before the actor's own response, so the mode read below already includes
    // what the reactions changed.
    Broadcast(AIEVENT_ATTACKED, pAttacker, 2000.0f);
    GameActor* att = AsActor(Culprit(pAttacker));
    if (!att || att == pActor) return;
    // Blows between players change no mode or target here.
    if (att->IsPlayer() && pActor->IsPlayer()) return;
    switch (mode) {
        case AIMODE_PARTY: PartyAttack(att, 0); break;
        case AIMODE_PET: {
            GameActor* m = AsActor(gameThing_FindByGUID(master));
            // A pet strikes back only for a master in the player's party; a missing master fails
            // the test.
            if (IsPartyPlayer(m)) PartyAttack(att, 0);
            break;
        }
        case AIMODE_ENEMY:
        case AIMODE_PURSUE:
            // A healthy fighter keeps its present target; OnDamaged decides whether a blow is
            // heavy enough to change it.
            if (IsLowHealth()) EnterAfraid(att, 0);
            break;
        case AIMODE_ENEMYSEARCH:
            if (!IsLowHealth()) {
                SetTarget(att, 0);
                SetMode(AIMODE_ENEMY, 0);
            } else {
                EnterAfraid(att, 0);
            }
            break;
        case AIMODE_PEDWANDER: EnterAfraid(att, 0); break;
        case AIMODE_AFRAID: SetTarget(att, 0); break;
        default: break;
    }
    // Sent in the attacker's name, so guards near the attacker turn on it and pedestrians flee
    // from it.
    if (att->pAIState) att->pAIState->Broadcast(AIEVENT_HOSTILE, nullptr, 2000.0f);
}

void AIState::OnDamaged(GameThing* pSource, uint32_t, float amount)
{
    if (netSession.IsClient() || !STD_ASSERT(pActor)) return;
    const uint32_t now = stdClock.gameTime;
    Broadcast(AIEVENT_DAMAGED, pSource, 2000.0f);
    // Harm without a source drives a party member, outside network games, to a free spot beside
    // the controlled character, unless it is that character or already touches it.
    if (!pSource) {
        GameActor* cur = rpgParty.pCurrent;
        if (InNetworkGame() || !IsPartyPlayer(pActor) || !cur || cur == pActor) return;
        Vector3 d;
        mathVector_Subtract3(&d, pActor->matrix.pos, cur->matrix.pos);
        if (mathVector_Length3(d) <= pActor->radius + cur->radius) return;
        GameSector* sector = nullptr;
        Matrix34 spot;
        if (!pActor->PlaceNear(cur, 0.0f, &sector, &spot, 0)) return;
        GameSurface* floor = pActor->FindFloor(spot.pos);
        if (!floor) return;
        pActor->ActionMove(spot.pos, floor, 16);
        nextThink = now + 1500;
        return;
    }
    GameActor* src = AsActor(Culprit(pSource));
    if (!src || src == pActor) return;
    if (src->IsPlayer() && pActor->IsPlayer()) return;
    // The general response comes first and the switch below sees its result: a healthy hunter is
    // by then in enemy mode with this source as target, so nothing more changes.
    OnAttacked(src);
    // The reactions may have cost the actor its AI state.
    if (!pActor->pAIState) return;
    const bool high = IsHighDamage(amount);
    switch (mode) {
        case AIMODE_PARTY:
            // Only a heavy blow from someone other than the present target redirects the attack;
            // light ones do not distract.
            if (target != src->GetGUID() && high) {
                SetTarget(src, 0);
                PartyAttack(src, 0);
            }
            break;
        case AIMODE_PURSUE:
            if (target != src->GetGUID() && high) {
                SetMode(AIMODE_ENEMY, 0);
                SetTarget(src, 0);
            }
            break;
        case AIMODE_ENEMY:
            if (target != src->GetGUID() && high) SetTarget(src, 0);
            break;
        case AIMODE_MESMERIZED:
            if (aiMain_Random() < 0.9f) {
                // The end of mesmerism runs LeaveMesmerized, which clears the target and resets
                // the mode. Fear or fight must therefore be set after the removal, or it would be
                // wiped out.
                pActor->RemoveEffectsByType(23, 0, 0.0f, 1);
                if (IsPedestrian()) {
                    EnterAfraid(src, 0);
                } else if (defaultMode == AIMODE_ENEMYSEARCH) {
                    SetTarget(src, 0);
                    SetMode(AIMODE_ENEMY, 0);
                }
            }
            break;
        default: break;
    }
}

void AIState::OnKilled(GameThing* pKiller, uint32_t, float)
{
    if (netSession.IsClient() || !STD_ASSERT(pActor)) return;
    Broadcast(AIEVENT_KILLED, pKiller, 2000.0f);
    GameActor* k = AsActor(Culprit(pKiller));
    // Someone who died by their own hand, or without a known killer, makes nobody hostile.
    if (k && k != pActor && k->pAIState) k->pAIState->Broadcast(AIEVENT_HOSTILE, nullptr, 2000.0f);
}

void AIState::OnPathBlocked()
{
    if (mode != AIMODE_PARTY) return;
    // Only party members ask for room, and only within 120. The receivers have noted the request
    // by the time this actor thinks again.
    pathBlockedTime = stdClock.gameTime;
    Broadcast(AIEVENT_MAKEWAY, nullptr, 120.0f);
    nextThink = stdClock.gameTime;
}

// The feeder becomes the target, which OnFeedTick names in its calls and OnFeedEnd makes the
// victim flee from.
void AIState::OnFedUpon(GameThing* pFeeder) { SetTarget(pFeeder, 0); }

void AIState::OnFeedTick()
{
    if (netSession.IsClient()) return;
    if (target) {
        if (GameThing* t = gameThing_FindByGUID(target)) Broadcast(AIEVENT_FEDUPON, t, 2000.0f);
    }
    // The victim's action mode tells when feeding is over, so no separate signal from the feeder
    // is needed here.
    if (pActor->actionMode != ACTION_FEDUPON && pActor->actionMode != ACTION_FEDUPONALLY) OnFeedEnd();
}

void AIState::OnFeedEnd()
{
    GameActor* t = target ? AsActor(gameThing_FindByGUID(target)) : nullptr;
    // Townsfolk and guards run from a feeder that still exists; others forget it.
    if (t && (IsPedestrian() || IsGuard())) EnterAfraid(t, 0);
    else SetTarget(nullptr, 0);
    nextThink = stdClock.gameTime + 100;
}
