// The actor messages on both sides. The host carries out a client's action
// only for the character that client plays, on things in its world, with
// the same start operations as alone, and tells the clients what came of
// it; effects, revivals, reading boxes, foley, sounds at things and actors'
// texts follow the host's. A request the host will not carry out is dropped
// and the client keeps the busy time its own start set.

#include "Game/Net/netActor.h"

#include <cmath>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgText.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiCursor.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"
#include "base/stdString.h"

namespace {

bool Finite(const float* v, int n) { return netGame_Finite(v, n); }
GameActor* FindActor(uint32_t guid) { return netGame_FindActor(guid); }
uint32_t GuidOf(const GameThing* t) { return netGame_GuidOf(t); }
// Gives null both for no thing and for a thing that is no actor, so callers need one test of the
// result before they use it.
GameActor* AsActor(GameThing* t) { return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr; }

// Either feeding mode counts. The stop request, the stop event and the drained event all ask this
// first, so one that comes late, after the feeding has ended, does nothing.
bool Feeding(const GameActor* a) { return a->actionMode == ACTION_FEEDING || a->actionMode == ACTION_FEEDINGALLY; }

// An event that draws one actor to the other (a feeding, a stake pulled)
// needs both in one world: this program's character between locations
// stands in none, and drawn to the other it would be put back where it left.
bool InOneWorld(const GameActor* a, const GameActor* other)
{
    // The other's world needs no null test of its own: a's world is known to be set by then, so a
    // null one cannot equal it.
    return other && a->GetWorld() && other->GetWorld() == a->GetWorld();
}

// A request the host drops; -1 for HandleActionRequest's caller. A request
// the player is told about already (a paused game, a possessed character)
// has no why and no line on the host's output.
int Dropped(uint32_t senderSlot, const char* pWhy)
{
    if (!pWhy) {
        netGame.Refuse();
    } else {
        // HandleActionRequest comes here before it knows the slot is in range, so the slot is
        // tested again before it indexes aPlayers. A slot out of range is reported with id 0.
        const uint32_t id = senderSlot < NETGAME_MAXPLAYERS ? netGame.aPlayers[senderSlot].id : 0;
        netGame.Refuse(NETMSG_ACTION_REQUEST, id, pWhy);
    }
    return -1;
}

}  // namespace

// --- action requests ----------------------------------------------------------------

void NetGame::RequestAction(uint32_t code, GameActor* pActor, GameThing* pTarget, const GameSurface* pSurface,
                            const Vector3& point, uint32_t actionFlags, uint32_t attackIndex)
{
    // Only a client asks; anywhere else the call sends nothing. The message names things by GUID
    // and the surface by id, which HandleActionRequest looks up again in the host's own world.
    if (!IsClient() || !pActor) return;
    NetActionRequest m;
    m.actorGuid = pActor->GetGUID();
    m.code = code;
    m.targetGuid = GuidOf(pTarget);
    // No surface travels as NETGAME_NOSURFACE, and HandleActionRequest turns that back into null.
    m.surfaceId = pSurface ? pSurface->id : NETGAME_NOSURFACE;
    m.point[0] = point.x, m.point[1] = point.y, m.point[2] = point.z;
    m.flags = actionFlags;
    if (code == ACTION_ATTACK) {
        // The index is cut before it is narrowed to a byte. A plain cast would wrap 256 to 0 and
        // ask for a different attack; here it goes out as 255.
        m.attackIndex = static_cast<uint8_t>(attackIndex > 0xFF ? 0xFF : attackIndex);
        GameWeapon* w = pActor->pWeapon;
        // The unarmed weapon goes out as 0, the same as no weapon at all. The host then looks up
        // no item and attacks with what its actor already has in hand.
        m.weaponGuid = w && w != pActor->pUnarmedWeapon ? w->GetGUID() : 0;
    }
    NetMessageWriter w(outMessage, NETMSG_ACTION_REQUEST);
    // The same field list serves the writer here and the reader in OnActionRequest, which keeps
    // both sides to one layout.
    NetActionRequest_Fields(w, m);
    // A repeating attack asks again every shot: one lost is not missed.
    SendToHost(outMessage, code == NETACTOR_REQUEST_CONTINUEATTACK ? 0 : 1);
}

// Reads the message and leaves every judgement of it to HandleActionRequest. That gives -1 for a
// dropped request; any result that is not negative, whatever the action made of it, counts here as
// handled.
int NetGame::OnActionRequest(NetMessage& message)
{
    NetMessageReader r(message);
    NetActionRequest m;
    if (!NetActionRequest_Fields(r, m)) return Refuse(message, "an action request that does not read");
    // A negative slot becomes a very large number in this cast (-1 becomes 4294967295), so the
    // single upper bound in HandleActionRequest catches it too.
    const int result = HandleActionRequest(static_cast<uint32_t>(message.senderSlot), m);
    return result < 0 ? 0 : 1;
}

// Gives -1 when the request is dropped, else the result of the actor's own start operation. The
// checks run from sender to content: slot, possession, pause, ownership of the actor, then the
// numbers. Only after these are the surface and target looked up, and each case decides which of
// them it needs. A case that lacks one breaks out to the last line, which drops the request.
int NetGame::HandleActionRequest(uint32_t senderSlot, const NetActionRequest& r)
{
    // The range test has to come before the first use of aPlayers[senderSlot] below.
    if (!IsServer() || senderSlot >= NETGAME_MAXPLAYERS || senderSlot == localSlot)
        return Dropped(senderSlot, "an action request from no client's slot");
    // The actor the host itself controls (the storyteller took it over)
    // answers to nobody else, and a paused game runs no request.
    const GameActor* own = aPlayers[senderSlot].pActor;
    // Asked ahead of CheckSenderActor, so the player is told of the possession whatever that check
    // would say of the actor.
    if (own && own->GetGUID() == r.actorGuid && own == GetCurrentControl()) {
        SendPrintKLS("UI_NET_POSSESSED", own->GetGUID(), 0xFFFFFFFF, 0);
        return Dropped(senderSlot, nullptr);
    }
    if (stdClock.gamePaused > 0) {
        // A slot without a character has nobody to show the line to, but its request is dropped
        // all the same.
        if (own) SendPrintKLS("UI_STSBPAUSE", own->GetGUID(), 0xFFFFFFFF, 0);
        return Dropped(senderSlot, nullptr);
    }
    GameActor* a = CheckSenderActor(senderSlot, r.actorGuid);
    if (!a) return Dropped(senderSlot, "an action of an actor the sender does not play");
    // A NaN makes every ordered comparison false, so it would slip through later range tests on
    // the point; it is stopped before anything uses it.
    if (!Finite(r.point, 3)) return Dropped(senderSlot, "an action at a point that is no number");
    if (r.code > NETACTOR_MAXREQUEST) return Dropped(senderSlot, "an action that is no request");
    const Vector3 point = {r.point[0], r.point[1], r.point[2]};
    // Bits a client may not set are taken out quietly and the request goes on with the rest.
    const uint32_t flags = r.flags & NETGAME_CLIENT_ACTIONFLAGS;
    // A null surface is no refusal yet. Only moving and using an item at a position insist on one;
    // the other cases ignore it.
    GameSurface* pSurface = r.surfaceId == NETGAME_NOSURFACE ? nullptr : a->GetWorld()->GetSurfaceById(r.surfaceId);
    GameThing* t = CheckTarget(a, r.targetGuid);
    switch (r.code) {
    case ACTION_NONE:
        // A request for no action is the client's stop: the current action is cancelled and the
        // movement ended. It is reported as started so that OnActionRequest counts it as handled.
        a->CancelAction(0, 0);
        a->StopMoving();
        return static_cast<int>(ACTION_RESULT_STARTED);
    case ACTION_MOVE:
        if (!pSurface) break;
        return static_cast<int>(a->ActionMove(point, pSurface, flags));
    case ACTION_ATTACK: {
        // The client swings the weapon it wields: the host's actor takes it
        // up for the attack when it is one the actor carries.
        GameItem* it = r.weaponGuid ? CheckHeldItem(a, r.weaponGuid) : nullptr;
        // A weapon that fails the check does not stop the attack; it goes on with the one in hand.
        // When the weapon does change, an override already in force is ended before the new one
        // begins.
        if (it && it->IsWeapon() && it != a->pWeapon) {
            if (a->actorState & ACTOR_STATE_WEAPONOVERRIDE) a->CancelOverrideWeapon();
            a->OverrideWeapon(static_cast<GameWeapon*>(it), 1, 1);
        }
        // This tests the GUID sent, not the thing found. An attack with no target goes to the
        // point, while one whose target cannot be resolved is dropped below and never becomes a
        // swing at the ground.
        if (!r.targetGuid) return static_cast<int>(a->ActionAttackPos(point, r.attackIndex, flags));
        if (!t || (!t->IsActor() && t->GetType() != THING_TYPE_CONTAINER)) break;
        return static_cast<int>(a->ActionAttack(t, r.attackIndex, flags));
    }
    case ACTION_PICKUP:
        // The type test must come first, since the static_cast below checks nothing itself.
        if (!t || !t->IsItem()) break;
        return static_cast<int>(a->ActionPickup(static_cast<GameItem*>(t), flags));
    case ACTION_ACTIVATE:
        if (!t) break;
        return static_cast<int>(a->ActionActivate(t, flags));
    case ACTION_FEEDAPPROACH:
        if (!AsActor(t)) break;
        return static_cast<int>(a->ActionFeed(static_cast<GameActor*>(t), flags));
    case ACTION_USEITEMATPOS: {
        // An item the host no longer has goes on the client too.
        GameThing* known = r.targetGuid ? gameThing_FindByGUID(r.targetGuid) : nullptr;
        // The lookup goes past CheckTarget to tell two cases apart. An item that no longer exists
        // is destroyed on the asking client as well; one that exists but is not held by the actor
        // is only dropped, a few lines down.
        if (r.targetGuid && (!known || known->IsDestroyed())) {
            SendThingDestroyTo(r.targetGuid, aPlayers[senderSlot].id);
            return Dropped(senderSlot, nullptr);
        }
        GameItem* it = CheckHeldItem(a, r.targetGuid);
        if (!it || !pSurface) break;
        return static_cast<int>(a->ActionUseItemAtPos(point, pSurface, it, flags));
    }
    case ACTION_UNSTAKE:
        if (!AsActor(t)) break;
        return static_cast<int>(a->ActionUnstake(static_cast<GameActor*>(t)));
    case NETACTOR_REQUEST_STOPFEEDING:
        if (!Feeding(a)) break;
        a->StopFeeding(0);
        return static_cast<int>(ACTION_RESULT_STARTED);
    case NETACTOR_REQUEST_CONTINUEATTACK:
        // The target may be null here. It is handed on together with the point, and the request
        // counts as started in either case.
        a->ContinueAttack(t, point);
        return static_cast<int>(ACTION_RESULT_STARTED);
    // Codes within the bound tested above that have no case of their own end here.
    default: return Dropped(senderSlot, "an action that is no request");
    }
    // Reached by each break above: the request read well, but its target, surface or state did not
    // fit the action.
    return Dropped(senderSlot, "an action at nothing it can be done to");
}

// --- action events --------------------------------------------------------------------

void NetGame::SendAction(GameActor* pActor, uint32_t code, GameThing* pOther, const Vector3* pPoint, uint8_t extra)
{
    // The bound on the code is the one OnAction tests, so the host sends no event that a client
    // would refuse for its number.
    if (!IsServer() || !pActor || code > NETACTOR_MAXEVENT) return;
    NetActionEvent m;
    m.actorGuid = pActor->GetGUID();
    m.code = code;
    m.otherGuid = GuidOf(pOther);
    if (pPoint) m.point[0] = pPoint->x, m.point[1] = pPoint->y, m.point[2] = pPoint->z;
    m.extra = extra;
    NetMessageWriter w(outMessage, NETMSG_ACTION);
    NetActionEvent_Fields(w, m);
    if (pActor->GetWorld()) SendToLocation(outMessage, pActor->GetWorld(), Local().id, 1);
    // A client's character between locations hears of itself all the same.
    const int slot = FindSlotByActor(pActor);
    // At most one of the two sends runs. An actor in a world is told to that location; one in no
    // world is told only to the client that plays it, and when no client does, the event goes
    // nowhere.
    if (!pActor->GetWorld() && slot > 0 && static_cast<uint32_t>(slot) != localSlot)
        SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

// Gives 1 when the event was applied and 0 when it does not fit this client's state, such as an
// actor it does not have. Only a message that cannot be read is refused, since the others can come
// from ordinary differences in timing.
int NetGame::OnAction(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetActionEvent m;
    if (!NetActionEvent_Fields(r, m) || m.code > NETACTOR_MAXEVENT) return Refuse(message, "an action event that does not read");
    GameActor* a = FindActor(m.actorGuid);
    if (!a) return 0;
    // An absent or unknown GUID leaves this null. Staking and beheading pass it on as it is; the
    // events that need a second actor use otherActor, which is null also when the thing is no
    // actor.
    GameThing* other = m.otherGuid ? gameThing_FindByGUID(m.otherGuid) : nullptr;
    GameActor* otherActor = AsActor(other);
    switch (m.code) {
    case NETACTOR_EVENT_CANCEL: a->CancelAction(1, 0); return 1;
    case NETACTOR_EVENT_FEEDSTART:
        // InOneWorld is false for a null actor as well, so this one test covers a missing victim
        // and one that stands elsewhere.
        if (!InOneWorld(a, otherActor)) return 0;
        a->StartFeeding(otherActor, 1);
        return 1;
    case NETACTOR_EVENT_UNSTAKED:
        if (!InOneWorld(a, otherActor)) return 0;
        a->DoUnstake(otherActor);
        return 1;
    case NETACTOR_EVENT_STAKED: a->Stake(other); return 1;
    case NETACTOR_EVENT_FEEDSTOP:
        // This client may have ended the feeding already; the host's stop then has nothing left to
        // do.
        if (!Feeding(a)) return 0;
        a->StopFeeding(1);
        return 1;
    case NETACTOR_EVENT_FRENZY: a->Frenzy(0); return 1;
    case NETACTOR_EVENT_UNFRENZY: a->Unfrenzy(); return 1;
    case NETACTOR_EVENT_BEHEAD: a->Behead(other); return 1;
    case NETACTOR_EVENT_IDLE: a->PlayIdleMotion(); return 1;
    case NETACTOR_EVENT_GIBS:
        if (gameActor_IsDead(a)) return 0;
        a->BurstIntoGibs();
        return 1;
    case NETACTOR_EVENT_DRAINED: {
        // The victim is taken from this client's own action target and not from the message, so
        // the event works only while the actor is feeding here too.
        GameActor* v = Feeding(a) ? AsActor(a->GetActionTarget()) : nullptr;
        if (!v) return 0;
        a->DrainVictim(v);
        return 1;
    }
    case NETACTOR_EVENT_REFUSED:
        // The refusal is a sign for the player at this screen, so it shows only when the actor is
        // the one controlled here and there is a cursor to flash.
        if (a != GetCurrentControl() || !pCuiCursor) return 0;
        pCuiCursor->FlashNegative();
        return 1;
    case NETACTOR_EVENT_FEEDREFUSED:
        if (!otherActor) return 0;
        a->FeedRefused(otherActor);
        return 1;
    default: return 0;
    }
}

// --- effects --------------------------------------------------------------------------

namespace {

// Where news of an effect instance goes: 1 when it went somewhere.
int RouteEffect(NetGame& g, NetMessage& m, const GameActor* a, const RpgEffect* e, bool bAdd)
{
    // The order of the tests sets the audience: an effect marked as not sent goes nowhere, a
    // player-only one to its owner's slot, one on any other actor to that actor's location, and
    // the rest to all players.
    if (!e || (e->flags & EFFECT_FLAG_NOTSENT)) return 0;
    if (e->flags & EFFECT_FLAG_PLAYERONLY) {
        // Only the player whose character it is, and never the host's own.
        const int slot = g.FindSlotByActor(a);
        if (slot <= 0 || static_cast<uint32_t>(slot) == g.localSlot || !a->IsPlayer()) return 0;
        return g.SendToSlot(m, static_cast<uint32_t>(slot), 1);
    }
    // An actor that is no player and stands in no world has no audience, so nothing is sent.
    if (!a->IsPlayer()) return a->GetWorld() ? g.SendToLocation(m, a->GetWorld(), g.Local().id, 1) : 0;
    // An add and a change take different sends: the add goes through SendToAll, the change only to
    // those in the game.
    return bAdd ? g.SendToAll(m, g.Local().id, 1) : g.SendToAllInGame(m, g.Local().id, 1);
}

}  // namespace

// The effect travels by name and the instance by the host's id. The client creates its instance
// under that same id, and that is what lets SendEffectChange name it later by actor and id alone.
void NetGame::SendEffectAdd(GameActor* pActor, const RpgEffectInstance* pInstance, uint32_t duration)
{
    if (!IsServer() || !pActor || !pInstance || !pInstance->pEffect) return;
    NetEffectAdd m;
    m.actorGuid = pActor->GetGUID();
    stdString_Copy(m.name, sizeof m.name, pInstance->pEffect->name);
    m.level = pInstance->level;
    m.value = pInstance->value;
    m.sourceGuid = pInstance->source;
    m.instFlags = pInstance->flags;
    m.duration = duration;
    m.id = pInstance->id;
    m.intParam = pInstance->intParam;
    m.floatParam = pInstance->floatParam;
    NetMessageWriter w(outMessage, NETMSG_EFFECT_ADD);
    NetEffectAdd_Fields(w, m);
    RouteEffect(*this, outMessage, pActor, pInstance->pEffect, true);
}

void NetGame::SendEffectChange(GameActor* pActor, const RpgEffectInstance* pInstance, int bTellAI)
{
    if (!IsServer() || !pActor || !pInstance || !pInstance->pEffect) return;
    // The flag is made exactly 0 or 1 before it is narrowed, because OnEffectChange refuses
    // anything above 1. A plain cast would also turn 256 into 0.
    NetEffectChange m{pActor->GetGUID(), pInstance->id, static_cast<uint8_t>(bTellAI ? 1 : 0)};
    NetMessageWriter w(outMessage, NETMSG_EFFECT_CHANGE);
    NetEffectChange_Fields(w, m);
    RouteEffect(*this, outMessage, pActor, pInstance->pEffect, false);
}

void NetGame::RequestEffectChange(const RpgEffectInstance* pInstance)
{
    if (!IsClient() || !pInstance) return;
    NetEffectCancel m{pInstance->id};
    // The same message number is used in both directions with different contents: the host sends
    // actor, id and flag, the client only the id. Each side must therefore read it with the field
    // list of the other's direction.
    NetMessageWriter w(outMessage, NETMSG_EFFECT_CHANGE);
    NetEffectCancel_Fields(w, m);
    SendToHost(outMessage, 1);
}

int NetGame::OnEffectAdd(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetEffectAdd m;
    // Level -1 is accepted, and the highest allowed is EFFECT_NUMLEVELS - 1. Id 0 is refused
    // because AddEffect's 0 stands for failure below, so it cannot name an instance.
    if (!NetEffectAdd_Fields(r, m) || !std::isfinite(m.value) || !std::isfinite(m.floatParam) || !m.id ||
        m.level < -1 || m.level >= EFFECT_NUMLEVELS)
        return Refuse(message, "an effect that does not read");
    GameActor* a = FindActor(m.actorGuid);
    // The host's id is the instance's: a second add of it is not a second instance.
    if (!a || a->FindEffect(m.id)) return 0;
    const uint32_t id = a->AddEffect(m.name, m.duration, m.level, m.value, 0, m.sourceGuid, m.instFlags, 1, m.id,
                                     m.intParam, m.floatParam);
    return id ? 1 : 0;
}

int NetGame::OnEffectChange(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetEffectChange m;
    if (!NetEffectChange_Fields(r, m) || m.bTellAI > 1) return Refuse(message, "an effect's end that does not read");
    GameActor* a = FindActor(m.actorGuid);
    RpgEffectInstance* inst = a ? a->FindEffect(m.id) : nullptr;
    // An effect that has already ended here is not an error; the message is passed over.
    if (!inst) return 0;
    return a->RemoveEffectInstance(inst, m.bTellAI, 1);
}

int NetGame::OnEffectCancel(NetMessage& message)
{
    NetMessageReader r(message);
    NetEffectCancel m;
    if (!NetEffectCancel_Fields(r, m)) return Refuse(message, "an effect cancel that does not read");
    // Only the sender's own character, and only an effect the player may end.
    GamePlayer* p = ClientCharacter(static_cast<uint32_t>(message.senderSlot));
    RpgEffectInstance* inst = p ? p->FindEffect(m.id) : nullptr;
    // The instance is tested before its pEffect is read. It is null when the sender has no
    // character or when the id belongs to somebody else's effect.
    if (!inst || !(inst->pEffect->flags & EFFECT_FLAG_CANCELLABLE))
        return Refuse(message, "a cancel of an effect the sender may not end");
    return p->RemoveEffect(m.id, 1);
}

// --- revival ----------------------------------------------------------------------------

void NetGame::SendRevive(GameActor* pActor, float healthFraction, float bloodFraction, uint32_t id)
{
    if (!IsServer() || !pActor) return;
    NetActorRevive m{pActor->GetGUID(), healthFraction, bloodFraction};
    NetMessageWriter w(outMessage, NETMSG_ACTOR_REVIVE);
    NetActorRevive_Fields(w, m);
    // A nonzero id sends to that one player alone. Without it a player's revival goes to everyone
    // and another actor's only to its location, or to nobody when it stands in no world.
    if (id) outMessage.SendToId(id, 1);
    else if (pActor->IsPlayer()) SendToAll(outMessage, Local().id, 1);
    else if (pActor->GetWorld()) SendToLocation(outMessage, pActor->GetWorld(), Local().id, 1);
}

int NetGame::OnRevive(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetActorRevive m;
    // The finite tests are needed beside the sign tests: NaN < 0 is false, so a NaN would pass
    // those alone.
    if (!NetActorRevive_Fields(r, m) || !std::isfinite(m.health) || !std::isfinite(m.blood) || m.health < 0.0f ||
        m.blood < 0.0f)
        return Refuse(message, "a revival that does not read");
    GameActor* a = FindActor(m.actorGuid);
    if (!a) return 0;
    return a->Revive(m.health, m.blood, 1, 1);
}

// --- reading boxes --------------------------------------------------------------------

void NetGame::SendReadText(uint32_t scriptGuid, uint32_t playerGuid, int32_t extra, const char* pName)
{
    if (!IsServer() || !pName) return;
    GameThing* t = playerGuid ? gameThing_FindByGUID(playerGuid) : nullptr;
    const int slot = FindSlotByActor(AsActor(t));
    // Only a character played by a client is sent the document; the host's own player and actors
    // without a slot get no message.
    if (slot <= 0 || static_cast<uint32_t>(slot) == localSlot) return;
    NetReadText m;
    m.scriptGuid = scriptGuid;
    m.playerGuid = playerGuid;
    // The signed value travels as its bit pattern and OnReadText casts it back: -1 goes out as
    // 0xFFFFFFFF and arrives as -1.
    m.extra = static_cast<uint32_t>(extra);
    stdString_Copy(m.name, sizeof m.name, pName);
    NetMessageWriter w(outMessage, NETMSG_READ_TEXT);
    NetReadText_Fields(w, m);
    SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

void NetGame::SendReadTextClosed(uint32_t scriptGuid, uint32_t playerGuid)
{
    if (!IsClient()) return;
    // The struct takes the player first and the script second, the reverse of this function's
    // arguments. Both are plain uint32_t, so a swap would compile without complaint.
    NetReadTextClosed m{playerGuid, scriptGuid};
    NetMessageWriter w(outMessage, NETMSG_READ_TEXT_CLOSED);
    NetReadTextClosed_Fields(w, m);
    SendToHost(outMessage, 1);
}

int NetGame::OnReadText(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetReadText m;
    if (!NetReadText_Fields(r, m) || !m.name[0]) return Refuse(message, "a document that does not read");
    const GameActor* control = GetCurrentControl();
    // The document opens only while the player still controls the character it was sent for; one
    // that arrives after control has moved on is passed over.
    if (!control || control->GetGUID() != m.playerGuid || !rpgText_bStartup) return 0;
    return rpgText_Execute(m.scriptGuid, m.playerGuid, static_cast<int32_t>(m.extra), m.name, 1);
}

int NetGame::OnReadTextClosed(NetMessage& message)
{
    NetMessageReader r(message);
    NetReadTextClosed m;
    if (!NetReadTextClosed_Fields(r, m)) return Refuse(message, "a closed document that does not read");
    // A player closes only what its own character read.
    const uint32_t slot = static_cast<uint32_t>(message.senderSlot);
    // The range test guards the index, and a null reader then stands for every bad slot, so the
    // next test can use aPlayers[slot] once reader is known to be set.
    const GameActor* reader = slot < NETGAME_MAXPLAYERS && slot != localSlot ? aPlayers[slot].pActor : nullptr;
    if (!reader || !aPlayers[slot].IsConnected() || reader->GetGUID() != m.playerGuid)
        return Refuse(message, "a closed document of another player's character");
    // This comes after the ownership test, so a message for another's character is refused even
    // when there is nothing to close.
    if (!rpgText_bStartup || !m.scriptGuid) return 0;
    rpgText_End(m.scriptGuid, m.playerGuid);
    return 1;
}

// --- foley and sounds -------------------------------------------------------------------

int NetGame::SendFoley(GameThing* pThing, GameThing* pTarget, uint32_t mode)
{
    // The target's world decides who hears the foley; the thing's own world is not asked for.
    if (!IsServer() || !pThing || !pTarget || !pTarget->GetWorld()) return 0;
    NetFoley m{pThing->GetGUID(), pTarget->GetGUID(), mode};
    NetMessageWriter w(outMessage, NETMSG_FOLEY);
    NetFoley_Fields(w, m);
    // The last argument is 0, as for a repeating attack: a lost foley is not worth sending again.
    SendToLocation(outMessage, pTarget->GetWorld(), Local().id, 0);
    return 1;
}

int NetGame::OnFoley(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetFoley m;
    if (!NetFoley_Fields(r, m) || m.mode >= NETACTOR_NUMFOLEYMODES) return Refuse(message, "a foley that does not read");
    GameThing* t = m.thingGuid ? gameThing_FindByGUID(m.thingGuid) : nullptr;
    GameThing* at = m.otherGuid ? gameThing_FindByGUID(m.otherGuid) : nullptr;
    if (!t || !at || !t->pFoley) return 0;
    return t->PlayFoley(m.mode, at, nullptr, 0) ? 1 : 0;
}

void NetGame::SendThingSound(GameThing* pThing, uint32_t flags, float farDistance, float nearDistance, float volume,
                             int32_t extra, const char* pName)
{
    if (!IsServer() || !pThing || !pThing->GetWorld() || !pName || !pName[0]) return;
    if (pThing->flags & THING_FLAG_LOCAL) return;
    NetThingSound m;
    m.thingGuid = pThing->GetGUID();
    m.flags = flags;
    m.farDistance = farDistance;
    m.nearDistance = nearDistance;
    m.volume = volume;
    m.extra = extra;
    stdString_Copy(m.name, sizeof m.name, pName);
    NetMessageWriter w(outMessage, NETMSG_THING_SOUND);
    NetThingSound_Fields(w, m);
    SendToLocation(outMessage, pThing->GetWorld(), Local().id, 0);
}

int NetGame::OnThingSound(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetThingSound m;
    if (!NetThingSound_Fields(r, m)) return Refuse(message, "a sound that does not read");
    // The three numbers are gathered in an array so that one call can test them together.
    const float read[3] = {m.farDistance, m.nearDistance, m.volume};
    // The name becomes a file to load: a plain name only.
    if (!Finite(read, 3) || !stdPath_IsPlainName(m.name, sizeof m.name))
        return Refuse(message, "a sound with a bad number or name");
    GameThing* t = m.thingGuid ? gameThing_FindByGUID(m.thingGuid) : nullptr;
    const GameActor* control = GetCurrentControl();
    // Heard only by a player whose character stands in the thing's world.
    if (!t || !t->GetWorld() || !gameMixer_pMixer || !control || control->GetWorld() != t->GetWorld()) return 0;
    GameSound* s = gameSound_Get(m.name, 0, 0);
    if (!s) return 0;
    // The flag added here hands the sound over to the channel, which frees it when done. That
    // holds only when the play succeeds; otherwise the reference from gameSound_Get is still held
    // here and is released below.
    if (gameMixer_pMixer->PlayAtThing(s, t, m.farDistance, m.nearDistance, m.volume,
                                      m.flags | MIXERCHANNEL_FLAG_FREESOUND, nullptr, m.extra))
        return 1;
    gameSound_Release(s, 0);
    return 0;
}

// --- cash -------------------------------------------------------------------------------

void NetGame::RequestDropCash(GameActor* pActor, uint32_t amount)
{
    if (!IsClient() || !pActor || !amount) return;
    // The message carries the amount and no actor. The host takes the cash from the character of
    // the slot the message came from, so a client cannot name another's.
    NetDropCash m{amount};
    NetMessageWriter w(outMessage, NETMSG_DROPCASH_REQUEST);
    NetDropCash_Fields(w, m);
    SendToHost(outMessage, 1);
}

int NetGame::OnDropCashRequest(NetMessage& message)
{
    NetMessageReader r(message);
    NetDropCash m;
    if (!NetDropCash_Fields(r, m)) return Refuse(message, "a cash drop that does not read");
    GamePlayer* p = ClientCharacter(static_cast<uint32_t>(message.senderSlot));
    if (!p || !p->GetWorld() || !m.amount) return Refuse(message, "a cash drop the sender's character cannot make");
    // The drop is refused whole and not cut down: asking for 50 with 30 in hand drops nothing.
    if (m.amount > p->GetCash()) return Refuse(message, "a cash drop of more than the character has");
    return p->DropCash(m.amount) ? 1 : Refuse(message, "a cash drop with no place for the bag");
}

// --- actors' texts ----------------------------------------------------------------------

namespace {

// The text an actor was given (the name the storyteller gave it), or null.
const char* OwnText(const GameActor* a)
{
    if (!(a->actorState & ACTOR_STATE_OWNNAME)) return nullptr;
    // A player and another actor keep the name in different fields; OnThingText makes the same
    // choice when it stores one. An empty name counts as none even with the flag set.
    const char* name = a->IsPlayer() ? static_cast<const GamePlayer*>(a)->playerName : a->ownName;
    return name[0] ? name : nullptr;
}

}  // namespace

void NetGame::SendThingText(GameActor* pActor, uint32_t id)
{
    if (!IsServer() || !pActor) return;
    const char* text = OwnText(pActor);
    if (!text) return;
    // The terminator travels when it fits.
    const size_t n = strnlen(text, NETACTOR_MAXTEXT);
    // A name of 5 letters gives n = 5 and a length of 6, terminator included. One that fills
    // NETACTOR_MAXTEXT or runs past it is sent as exactly that many bytes with no terminator.
    const uint32_t length = static_cast<uint32_t>(n < NETACTOR_MAXTEXT ? n + 1 : NETACTOR_MAXTEXT);
    NetMessage& m = outMessage;
    m.Begin(NETMSG_THING_TEXT);
    m.WriteU32(pActor->GetGUID());
    m.WriteU8(static_cast<uint8_t>(length));
    // The zeros matter: only n bytes are copied in, so the terminator counted in the length is
    // already there.
    char bytes[NETACTOR_MAXTEXT] = {};
    std::memcpy(bytes, text, n);
    m.WriteBytes(bytes, length);
    // With an id the name goes to that one player; without one it goes to the actor's location,
    // and nowhere when the actor has no world.
    if (id) m.SendToId(id, 1);
    else if (pActor->GetWorld()) SendToLocation(m, pActor->GetWorld(), Local().id, 1);
}

int NetGame::OnThingText(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    uint32_t guid = 0;
    // The length is a single byte, so at most 255 bytes can follow, and 256 leaves room for a
    // terminator after them.
    char text[256];
    r.U32(guid);
    // Text reports no length, so it is worked out from what was left before and after. A name of 4
    // letters with its terminator takes 1 + 5 bytes: 6 before, 0 after, and 6 - 0 - 1 = 5.
    const uint32_t before = r.Left();
    r.Text(text, sizeof text);
    // The length byte and the bytes it counts.
    const uint32_t length = before - r.Left() - 1;
    if (!r.Ok() || before == 0 || length > NETACTOR_MAXTEXT) return Refuse(message, "a text that does not read");
    GameActor* a = FindActor(guid);
    if (!a) return 0;
    // The name is cut to what an actor holds.
    if (a->IsPlayer()) stdString_Copy(static_cast<GamePlayer*>(a)->playerName, sizeof static_cast<GamePlayer*>(a)->playerName, text);
    else stdString_Copy(a->ownName, sizeof a->ownName, text);
    // Marks the name as given, the same flag OwnText asks for before it hands one out.
    a->actorState |= ACTOR_STATE_OWNNAME;
    return 1;
}
