// Things on the clients as on the host: the host's sends and the client's
// handlers of creation, destruction, status, position, walks, tracks, paths
// and vitals, and the host's answer to a client's query.

#include "Game/Net/netThing.h"

#include <cmath>
#include <new>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "math/mathMatrix.h"

namespace {

// The render flag the host keeps to itself.
constexpr uint32_t HOST_RENDER_FLAG = 0x80;
// Thing flags that keep this side's own bookkeeping (its records, its
// mixer, its pending sends): a status from the host never changes them.
constexpr uint32_t LOCAL_THING_FLAGS = THING_FLAG_LOCAL | THING_FLAG_DESTROYED | THING_FLAG_HELD |
                                       THING_FLAG_MIXERBOUND | THING_FLAG_FINALIZED | THING_FLAG_SENDSTATUS |
                                       THING_FLAG_SENDPATH;
// Actor state bits tied to this side's own records (the weapon held as an
// override, the fists shown, the selection, the host's pending vitals).
constexpr uint32_t LOCAL_ACTOR_STATE = ACTOR_STATE_WEAPONOVERRIDE | ACTOR_STATE_FISTS | ACTOR_STATE_SELECTED |
                                       ACTOR_STATE_VITALSCHANGED;

// Stops at the first NaN or infinity. With n at 0 the loop does not run and the answer is true,
// which is how a path of no points passes the check in OnThingPath.
bool Finite(const float* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

// A thing marked local exists for this side alone. The host's sends ask this before writing
// anything, and OnThingQuery asks it too, so a client cannot get such a thing described by naming
// its GUID.
bool NoNet(const GameThing* t)
{
    return (t->flags & THING_FLAG_LOCAL) != 0;
}

// Kinds whose creation carries one more word.
bool CarriesCharges(const GameThing* t)
{
    // A prop's creation carries a word as well, but sender and receiver test for props separately,
    // because that word goes into propFlags and not into amount.
    return t->IsItem();
}

// Fixes the order in which angles travel: pitch, roll, yaw. MatrixOf reads the same three places
// back on the other side, so the two must change together.
void AnglesOf(const Matrix34& m, float out[3])
{
    Angles3 a;
    mathMatrix_ToAngles(m, &a);
    out[0] = a.pitch;
    out[1] = a.roll;
    out[2] = a.yaw;
}

// The receiving half of AnglesOf. It checks nothing itself: the handlers run Finite over both
// arrays first, so that no NaN gets into a thing's matrix.
Matrix34 MatrixOf(const float angles[3], const float position[3])
{
    Matrix34 m;
    mathMatrix_FromAnglesPos(&m, Angles3{angles[0], angles[1], angles[2]}, Vector3{position[0], position[1], position[2]});
    return m;
}

}  // namespace

// --- routing --------------------------------------------------------------------

namespace {

// To one transport id, or to the clients in game in the thing's world (in
// no world: every client in game when bAllWithoutWorld, else nobody).
int Route(NetMessage& m, const GameThing* t, uint32_t id, int bGuaranteed, bool bAllWithoutWorld)
{
    // An id other than 0 wins over the world: the message goes to that one peer wherever the thing
    // is. An id of 0 stands for no single receiver, which is why the senders can pass their id
    // argument straight through.
    if (id) return m.SendToId(id, bGuaranteed);
    // The local id is the one left out, so the host does not address itself.
    if (t->GetWorld()) return netGame.SendToLocation(m, t->GetWorld(), netGame.Local().id, bGuaranteed);
    return bAllWithoutWorld ? netGame.SendToAllInGame(m, netGame.Local().id, bGuaranteed) : 0;
}

// The host's sends begin here: a thing to tell about, on the host, that
// may travel.
bool Sendable(const GameThing* t)
{
    // The null test has to come first, since NoNet reads the thing's flags.
    return t && netGame.IsServer() && !NoNet(t);
}

}  // namespace

// Gives the slot whose player has this character, or -1. Callers tell three cases apart: -1 is
// nobody's character, 0 is the host's own slot, above 0 is a client. That is why some of them test
// for above 0 and others for at least 0.
int NetGame::FindSlotByActor(const GameActor* pActor) const
{
    // Without this, a null argument would match a connected slot that has no character.
    if (!pActor) return -1;
    for (int s = 0; s < NETGAME_MAXPLAYERS; ++s)
        if (aPlayers[s].IsConnected() && aPlayers[s].pActor == pActor) return s;
    return -1;
}

// --- the host's sends -------------------------------------------------------------

void NetGame::SendThingCreate(GameThing* pThing, uint32_t id)
{
    if (!STD_ASSERT(IsServer()) || !STD_ASSERT(pThing) || NoNet(pThing)) return;
    GameWorld* w = pThing->GetWorld();
    GameSector* s = pThing->GetSector();
    // Only a placed thing can be made elsewhere.
    if (!w || !s || s < w->aSectors || s >= w->aSectors + w->numSectors) return;
    // The sector pointer is known by now to lie inside the world's own array, so the subtraction
    // below gives a valid index: a sector at aSectors + 5 travels as 5, and the client adds it to
    // its own array for the same location.
    NetThingCreate m;
    stdString_Copy(m.templateName, sizeof m.templateName, pThing->templateName);
    m.position[0] = pThing->matrix.pos.x;
    m.position[1] = pThing->matrix.pos.y;
    m.position[2] = pThing->matrix.pos.z;
    AnglesOf(pThing->matrix, m.angles);
    m.location = static_cast<uint16_t>(w->locationNumber);
    m.sector = static_cast<uint16_t>(s - w->aSectors);
    m.guid = pThing->GetGUID();
    NetMessageWriter wr(outMessage, NETMSG_THING_CREATE);
    NetThingCreate_Fields(wr, m);
    // The extra word is written after the described fields and outside NetThingCreate_Fields,
    // because the message does not name the thing's kind. The client learns the kind from the
    // template, makes the thing, and then reads the word if that kind has one.
    if (CarriesCharges(pThing)) wr.U32(static_cast<GameItem*>(pThing)->amount);
    else if (pThing->GetType() == THING_TYPE_PROP) wr.U32(static_cast<GameProp*>(pThing)->propFlags);
    Route(outMessage, pThing, id, 1, false);
    // The text follows the creation, so that the client can already have the actor the text is
    // about.
    if (pThing->IsActor()) SendThingText(static_cast<GameActor*>(pThing), id);
}

// Unlike a creation, this also reaches clients when the thing is in no world: the last argument of
// Route then sends it to every client in game, so that none keeps a copy.
void NetGame::SendThingDestroy(GameThing* pThing)
{
    if (!Sendable(pThing)) return;
    NetThingGuid m{pThing->GetGUID()};
    NetMessageWriter w(outMessage, NETMSG_THING_DESTROY);
    NetThingGuid_Fields(w, m);
    Route(outMessage, pThing, 0, 1, true);
}

// Takes a GUID and not a thing, so it can be used when the host has no such thing any more. It
// goes to one peer and is not guaranteed.
void NetGame::SendThingDestroyTo(uint32_t guid, uint32_t id)
{
    if (!IsServer() || !guid || !id) return;
    NetThingGuid m{guid};
    NetMessageWriter w(outMessage, NETMSG_THING_DESTROY);
    NetThingGuid_Fields(w, m);
    outMessage.SendToId(id, 0);
}

// Describes a thing's flags and its kind's state in one message. The id is signed here: 0 or less
// means the usual routing, above 0 means that one peer. The last argument matters to weapons
// alone; other kinds are sent guaranteed whatever it says.
void NetGame::SendThingStatus(GameThing* pThing, int32_t id, int bGuaranteedWeapon)
{
    if (!Sendable(pThing)) return;
    NetThingStatus m;
    m.guid = pThing->GetGUID();
    // The kind decides which fields NetThingStatus_Fields writes and reads. That switch uses plain
    // numbers, so they have to agree with the THING_TYPE values used here.
    m.kind = static_cast<uint8_t>(pThing->GetType());
    m.renderFlags = pThing->renderFlags & ~HOST_RENDER_FLAG;
    // The flags travel whole, this side's bookkeeping bits included. It is the client that masks
    // those out, with LOCAL_THING_FLAGS.
    m.flags = pThing->flags;
    m.collide = static_cast<uint8_t>(pThing->collide);
    int bGuaranteed = 1;
    switch (pThing->GetType()) {
    case THING_TYPE_ACTOR:
    case THING_TYPE_PLAYER: {
        const GameActor* a = static_cast<const GameActor*>(pThing);
        m.actorFlags = a->actorFlags;
        m.actorState = a->actorState;
        m.aura = a->aura;
        m.team = a->team;
        m.originalTeam = a->originalTeam;
        m.blood = a->baseStats[RPG_STAT_BLOOD];
        m.mana = a->baseStats[RPG_STAT_MANA];
        m.frenzy = a->baseStats[RPG_STAT_FRENZY];
        m.cash = a->cash;
        break;
    }
    case THING_TYPE_ITEM:
    case THING_TYPE_ARMOR: {
        const GameItem* it = static_cast<const GameItem*>(pThing);
        m.words[0] = it->amount;
        m.itemFlags = it->itemFlags;
        break;
    }
    case THING_TYPE_WEAPON: {
        const GameWeapon* wp = static_cast<const GameWeapon*>(pThing);
        m.words[0] = wp->modes[0].ammo;
        m.words[1] = wp->modes[1].ammo;
        m.itemFlags = wp->itemFlags;
        bGuaranteed = bGuaranteedWeapon ? 1 : 0;
        break;
    }
    case THING_TYPE_CONTAINER: m.words[0] = static_cast<const GameContainer*>(pThing)->containerFlags; break;
    default: break;
    }
    NetMessageWriter w(outMessage, NETMSG_THING_STATUS);
    NetThingStatus_Fields(w, m);
    // A light a script gave the thing, as it is: its colour and reach are
    // in no template.
    if ((pThing->flags & THING_FLAG_LIGHTON) && pThing->pDynamicLight) {
        const RenderLight& l = pThing->pDynamicLight->light;
        // What travels is the base intensity, not the momentary one; the client starts both from
        // it. When the flag is set but no light exists, nothing is appended, and the client
        // notices that by the bytes left in the message.
        NetThingLight light{{l.color[0], l.color[1], l.color[2]}, l.range, l.baseIntensity};
        NetThingLight_Fields(w, light);
    }
    Route(outMessage, pThing, id > 0 ? static_cast<uint32_t>(id) : 0, bGuaranteed, true);
}

// The result does not say whether anything was sent: it is 0 for a null thing alone, and 1 even
// when this side is not the host or the thing is local.
int NetGame::SendThingPosition(GameThing* pThing, uint32_t id)
{
    if (!pThing) return 0;
    if (!Sendable(pThing)) return 1;
    NetThingPosition m;
    m.guid = pThing->GetGUID();
    // A thing in no sector is sent with 0. The client needs a sector to place a thing, and drops
    // the position if it finds none for the id.
    m.sectorId = pThing->GetSector() ? pThing->GetSector()->id : 0;
    m.position[0] = pThing->matrix.pos.x;
    m.position[1] = pThing->matrix.pos.y;
    m.position[2] = pThing->matrix.pos.z;
    AnglesOf(pThing->matrix, m.angles);
    NetMessageWriter w(outMessage, NETMSG_THING_POSITION);
    NetThingPosition_Fields(w, m);
    Route(outMessage, pThing, id, 1, false);
    return 1;
}

// Sends one straight leg of a walk, or its end. The client has no route of its own, so it is led
// point by point.
void NetGame::SendWalkerMove(GameThing* pThing, const Vector3& point, const GameSurface*, float speed,
                             uint32_t walkFlags)
{
    if (!STD_ASSERT(IsServer()) || !pThing || NoNet(pThing) || !pThing->GetWorld()) return;
    NetWalkerMove m;
    m.guid = pThing->GetGUID();
    m.point[0] = point.x;
    m.point[1] = point.y;
    m.point[2] = point.z;
    m.speed = speed;
    m.flags = static_cast<uint8_t>(walkFlags);
    // Tells the client to put its copy into the same action. A thing that is no actor, or an actor
    // moved while doing something else, sends 0 and the client leaves the action alone.
    m.moving = pThing->IsActor() && static_cast<const GameActor*>(pThing)->actionMode == ACTION_MOVE ? 1 : 0;
    NetMessageWriter w(outMessage, NETMSG_WALKER_MOVE);
    NetWalkerMove_Fields(w, m);
    // A step of a walk may be lost; its end may not.
    Route(outMessage, pThing, 0, walkFlags ? 1 : 0, false);
}

// Sends the frame's number and the speed, not the frame itself: the client looks the number up in
// its own copy of the path, which SendThingPath gives it.
void NetGame::SendTrackStart(GameThing* pThing, uint32_t frame, float speed)
{
    if (!STD_ASSERT(pThing) || !STD_ASSERT(pThing->moveType == THING_MOVE_TRACK) || !Sendable(pThing)) return;
    NetTrackStart m{pThing->GetGUID(), static_cast<uint8_t>(frame), speed};
    NetMessageWriter w(outMessage, NETMSG_TRACK_START);
    NetTrackStart_Fields(w, m);
    Route(outMessage, pThing, 0, 1, false);
}

void NetGame::SendTrackUpdate(GameThing* pThing, uint32_t frame, const Angles3& angles, float duration)
{
    if (!STD_ASSERT(pThing) || !STD_ASSERT(pThing->moveType == THING_MOVE_TRACK) || !Sendable(pThing)) return;
    NetTrackUpdate m;
    m.guid = pThing->GetGUID();
    // The matrix is flattened vector by vector: x fills places 0 to 2, y 3 to 5, z 6 to 8 and the
    // position 9 to 11. OnTrackUpdate unpacks it with the same list, so the order must match
    // there.
    const Vector3* cols[4] = {&pThing->matrix.x, &pThing->matrix.y, &pThing->matrix.z, &pThing->matrix.pos};
    for (int i = 0; i < 4; ++i) {
        m.matrix[3 * i] = cols[i]->x;
        m.matrix[3 * i + 1] = cols[i]->y;
        m.matrix[3 * i + 2] = cols[i]->z;
    }
    m.frame = static_cast<uint8_t>(frame);
    m.angles[0] = angles.pitch;
    m.angles[1] = angles.roll;
    m.angles[2] = angles.yaw;
    m.value = duration;
    NetMessageWriter w(outMessage, NETMSG_TRACK_UPDATE);
    NetTrackUpdate_Fields(w, m);
    Route(outMessage, pThing, 0, 1, false);
}

// Sends the positions of the thing's frames; their angles do not travel. A path of no frames is
// sent too, and makes the client drop the one it has. A path of more than NETTHING_MAXPATH frames
// is not sent at all, since the reader would refuse it.
void NetGame::SendThingPath(GameThing* pThing)
{
    if (!Sendable(pThing) || !pThing->GetWorld() || pThing->numFrames > NETTHING_MAXPATH) return;
    if (pThing->numFrames && !pThing->aFrames) return;
    NetThingPath m;
    m.guid = pThing->GetGUID();
    m.count = static_cast<uint8_t>(pThing->numFrames);
    for (uint32_t i = 0; i < m.count; ++i)
        for (int k = 0; k < 3; ++k) m.points[i][k] = pThing->aFrames[i].position[k];
    NetMessageWriter w(outMessage, NETMSG_THING_PATH);
    NetThingPath_Fields(w, m);
    Route(outMessage, pThing, 0, 1, false);
}

void NetGame::SendActorVitals(GameActor* pActor, uint32_t id)
{
    if (!STD_ASSERT(pActor) || !Sendable(pActor)) return;
    NetActorVitals m{pActor->GetGUID(), pActor->baseStats[RPG_STAT_BLOOD], pActor->baseStats[RPG_STAT_MANA],
                     pActor->baseStats[RPG_STAT_FRENZY], pActor->health};
    NetMessageWriter w(outMessage, NETMSG_ACTOR_VITALS);
    NetActorVitals_Fields(w, m);
    // A send to a named peer is guaranteed and skips the choice of receivers below. The running
    // updates that follow are not guaranteed, as a later one replaces a lost one.
    if (id) {
        outMessage.SendToId(id, 1);
        return;
    }
    const bool bFedUpon = pActor->actionMode == ACTION_FEDUPON || pActor->actionMode == ACTION_FEDUPONALLY;
    // An actor that is no player has no client of its own to tell, so its vitals matter here just
    // while someone feeds on it.
    if (!pActor->IsPlayer() && !bFedUpon) return;
    // Its own player (not the host's own slot), and the one feeding on it.
    const int own = FindSlotByActor(pActor);
    if (own > 0) SendToSlot(outMessage, static_cast<uint32_t>(own), 0);
    if (!bFedUpon) return;
    GameThing* feeder = pActor->actionTarget ? gameThing_FindByGUID(pActor->actionTarget) : nullptr;
    const int other = feeder && feeder->IsActor() ? FindSlotByActor(static_cast<GameActor*>(feeder)) : -1;
    // The second test keeps one client from getting the same vitals twice when both lookups end at
    // its slot.
    if (other > 0 && other != own) SendToSlot(outMessage, static_cast<uint32_t>(other), 0);
}

// Sends a motion by its number in the thing's motion set. The number travels as one byte, so one
// above 255 is not sent. Any flags that are not 0 become 1.
void NetGame::SendMotion(GameThing* pThing, uint32_t motion, uint32_t flags, float speed, int bNotToOwner)
{
    if (!STD_ASSERT(pThing) || !Sendable(pThing) || !pThing->GetWorld() || motion > 0xFF) return;
    NetMotion m{pThing->GetGUID(), static_cast<uint8_t>(motion), static_cast<uint8_t>(flags ? 1 : 0), speed};
    NetMessageWriter w(outMessage, NETMSG_MOTION);
    NetMotion_Fields(w, m);
    // SendToLocation leaves out a single id. It starts as the local one and is replaced by the
    // owner's when a client plays this actor and the caller wants that client spared.
    uint32_t except = Local().id;
    if (bNotToOwner && pThing->IsActor()) {
        const int owner = FindSlotByActor(static_cast<GameActor*>(pThing));
        if (owner > 0) except = aPlayers[owner].id;
    }
    SendToLocation(outMessage, pThing->GetWorld(), except, 0);
}

void NetGame::SendAnimation(GameThing* pThing, const char* pName, uint32_t track, float speed, uint32_t flags,
                            uint32_t id)
{
    if (!Sendable(pThing) || !pName || track > 1) return;
    NetAnimation m;
    m.guid = pThing->GetGUID();
    stdString_Copy(m.name, sizeof m.name, pName);
    m.track = static_cast<uint8_t>(track);
    m.speed = speed;
    m.flags = flags;
    NetMessageWriter w(outMessage, NETMSG_ANIMATION);
    NetAnimation_Fields(w, m);
    // Sent to one peer, the animation is guaranteed; sent to a world, it may be lost.
    Route(outMessage, pThing, id, id ? 1 : 0, false);
}

void NetGame::SendAttach(GameThing* pThing, GameThing* pAttachTo, int32_t node, const Vector3& offset,
                         const Angles3& angles, uint32_t flags, uint32_t id)
{
    // Both things must be allowed to travel: a client that cannot know the carrier could not hang
    // anything on it.
    if (!STD_ASSERT(pThing) || !STD_ASSERT(pAttachTo) || !Sendable(pThing) || NoNet(pAttachTo)) return;
    // The node travels as a signed byte. One outside -128 to 127 would wrap to a different node,
    // so it is not sent.
    if (node < -128 || node > 127) return;
    NetAttach m;
    m.guid = pThing->GetGUID();
    m.toGuid = pAttachTo->GetGUID();
    m.node = static_cast<int8_t>(node);
    m.offset[0] = offset.x;
    m.offset[1] = offset.y;
    m.offset[2] = offset.z;
    m.angles[0] = angles.pitch;
    m.angles[1] = angles.roll;
    m.angles[2] = angles.yaw;
    m.flags = static_cast<uint8_t>(flags);
    NetMessageWriter w(outMessage, NETMSG_ATTACH);
    NetAttach_Fields(w, m);
    // Routed by the carrier and not by the thing carried, so the clients in the carrier's world
    // are the ones told.
    Route(outMessage, pAttachTo, id, 1, false);
}

// Asks the host to describe a thing this client was told about but does not have. The answer comes
// from OnThingQuery as ordinary messages, handled like any others.
void NetGame::QueryThing(uint32_t guid)
{
    if (!IsClient() || !guid) return;
    NetThingGuid m{guid};
    NetMessageWriter w(outMessage, NETMSG_THING_QUERY);
    NetThingGuid_Fields(w, m);
    SendToHost(outMessage, 1);
}

// The way the handlers turn a GUID into a thing. The message that named an unknown GUID is dropped
// by its handler and not kept for later: the query fetches the thing's present state instead.
GameThing* NetGame::FindOrQuery(uint32_t guid)
{
    GameThing* t = guid ? gameThing_FindByGUID(guid) : nullptr;
    if (t && !t->IsDestroyed()) return t;
    // A thing that is known but already destroyed gives null without a query, since asking would
    // bring back what this side has just let go. A GUID of 0 gets this far too, and QueryThing
    // ignores it.
    if (!t) QueryThing(guid);
    return nullptr;
}

// --- the client's handlers ----------------------------------------------------------

int NetGame::OnThingCreate(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetThingCreate m;
    // The handlers share one order: read the whole message, refuse bad numbers, and only then look
    // for things. A message that is malformed is refused; one that is sound but does not fit this
    // side's state returns 0.
    if (!NetThingCreate_Fields(r, m)) return Refuse(message, "a creation that does not read");
    if (!m.guid || !Finite(m.position, 3) || !Finite(m.angles, 3)) return Refuse(message, "a creation with a bad number");
    GameWorld* w = gameChronicle.GetWorld(m.location);
    if (GameThing* known = gameThing_FindByGUID(m.guid)) {
        // A second creation of one GUID (a query answered twice) makes
        // nothing. An actor this side still holds in a world it left (the
        // host's companion, gone on with its party to where this player now
        // comes) is moved to where the host has it, or it stays unseen there.
        if (!w || m.sector >= w->numSectors || !known->IsActor() || known->IsDestroyed() || !known->GetWorld() ||
            known->GetWorld() == w || known == Local().pActor || FindSlotByActor(static_cast<GameActor*>(known)) >= 0)
            return 0;
        // Movement begun in the old world is ended first, as its target means nothing in the new
        // one.
        known->StopMoving();
        known->TeleportTo(w, GamePlacement{&w->aSectors[m.sector], MatrixOf(m.angles, m.position)});
        // Success is judged by where the actor ended up.
        return known->GetWorld() == w ? 1 : 0;
    }
    GameTemplate* tpl = gameutilTemplate_Find(m.templateName);
    if (!tpl || !w || m.sector >= w->numSectors) return 0;
    GameThing* t = gameThing_CreateAt(tpl, w, &w->aSectors[m.sector], MatrixOf(m.angles, m.position));
    if (!t) return 0;
    // The last word of an item's or a prop's creation is its own: a
    // creation cut short of it is refused whole.
    uint32_t extra = 0;
    // The kind is asked of the thing just made, because the message itself does not tell whether
    // another word follows.
    const bool bItem = CarriesCharges(t), bProp = t->GetType() == THING_TYPE_PROP;
    if ((bItem || bProp) && !r.U32(extra)) {
        // Deleted before it is given the host's GUID, so a later lookup of that GUID does not find
        // a half-made thing.
        t->Delete();
        return Refuse(message, "a creation cut short");
    }
    // From here on the host's messages find this copy, as the GUID is the name both sides share.
    t->SetGUID(m.guid);
    if (bItem) static_cast<GameItem*>(t)->amount = extra;
    else if (bProp) static_cast<GameProp*>(t)->propFlags = extra;
    return 1;
}

int NetGame::OnThingDestroy(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetThingGuid m;
    if (!NetThingGuid_Fields(r, m)) return Refuse(message, "a destruction that does not read");
    GameThing* t = m.guid ? gameThing_FindByGUID(m.guid) : nullptr;
    if (!t || t->IsDestroyed()) return 0;
    // The character this side plays is never taken from under it: its
    // own slot and record are the session's.
    if (t == Local().pActor) return Refuse(message, "the destruction of this side's own character");
    if (t->IsPlayer()) {
        // A client's character is tied to a slot, so the slot is freed before the character is
        // destroyed; otherwise the slot's record would go on naming it.
        const int slot = FindSlotByActor(static_cast<GameActor*>(t));
        if (slot > 0) {
            FreeSlot(static_cast<uint32_t>(slot));
            // The record's drop may have taken the character with it.
            t = gameThing_FindByGUID(m.guid);
            if (!t || t->IsDestroyed()) return 1;
        }
    }
    t->Destroy(0);
    return 1;
}

int NetGame::OnThingStatus(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetThingStatus m;
    if (!NetThingStatus_Fields(r, m)) return Refuse(message, "a status that does not read");
    GameThing* t = FindOrQuery(m.guid);
    // The fields were read according to the kind in the message, while the switch below casts
    // according to the thing's own type. If the two differed, a weapon, say, would take its
    // ammunition from fields that were never filled.
    if (!t || t->GetType() != m.kind) return 0;
    const float vitals[3] = {m.blood, m.mana, m.frenzy};
    // Checked before the first assignment, so a refused status leaves the thing untouched. Other
    // kinds carry no floats in this part.
    if (t->IsActor() && !Finite(vitals, 3)) return Refuse(message, "a status with a bad number");
    t->renderFlags = m.renderFlags;
    // Taken before anything changes, so that the light is made or removed only when the host's
    // flag and this side's light disagree.
    const bool hadLight = t->pDynamicLight != nullptr;
    // Bits outside the mask come from the host, bits inside it stay as they are here. If the
    // host's SENDSTATUS bit is on and this side's is off, the result has it off.
    t->flags = (m.flags & ~LOCAL_THING_FLAGS) | (t->flags & LOCAL_THING_FLAGS);
    t->collide = m.collide;
    // The flag of a light says the host's thing has one: this side's copy
    // gets one too (the default light: its colour and reach travel in no
    // message), or loses its own, so the flag never names a light that is
    // not there.
    if ((m.flags & THING_FLAG_LIGHTON) && !hadLight) t->AllocateDynamicLight(1);
    else if (!(m.flags & THING_FLAG_LIGHTON) && hadLight) t->ClearDynamicLight();
    // The five floats that may follow make up the 20 bytes of NETTHING_LIGHTSIZE. If they are
    // missing or one is not finite, the light stays as it was and the rest of the status still
    // applies.
    NetThingLight light;
    if ((m.flags & THING_FLAG_LIGHTON) && t->pDynamicLight && r.Left() >= NETTHING_LIGHTSIZE &&
        NetThingLight_Fields(r, light) && Finite(light.color, 3) && std::isfinite(light.range) &&
        std::isfinite(light.intensity)) {
        // The light drawn as the host draws it; as a script's setters do,
        // no reach or intensity below 0.
        RenderLight& l = t->pDynamicLight->light;
        for (int i = 0; i < 3; ++i) l.color[i] = light.color[i];
        // The sign is dropped and not clamped: a range of -50 becomes 50, not 0.
        l.range = std::fabs(light.range);
        l.baseIntensity = l.intensity = std::fabs(light.intensity);
    }
    switch (t->GetType()) {
    case THING_TYPE_ACTOR:
    case THING_TYPE_PLAYER: {
        GameActor* a = static_cast<GameActor*>(t);
        a->actorFlags = m.actorFlags;
        // Merged like the thing flags above: a weapon override or a selection on this side
        // survives whatever the host's state says.
        a->actorState = (m.actorState & ~LOCAL_ACTOR_STATE) | (a->actorState & LOCAL_ACTOR_STATE);
        a->aura = m.aura;
        a->team = m.team;
        a->originalTeam = m.originalTeam;
        a->SetBaseStat(RPG_STAT_BLOOD, m.blood, 1);
        a->SetBaseStat(RPG_STAT_MANA, m.mana, 1);
        a->SetBaseStat(RPG_STAT_FRENZY, m.frenzy, 1);
        a->SetCash(m.cash);
        break;
    }
    case THING_TYPE_ITEM:
    case THING_TYPE_ARMOR: {
        GameItem* it = static_cast<GameItem*>(t);
        it->amount = m.words[0];
        it->itemFlags = m.itemFlags;
        break;
    }
    case THING_TYPE_WEAPON: {
        GameWeapon* wp = static_cast<GameWeapon*>(t);
        wp->modes[0].ammo = m.words[0];
        wp->modes[1].ammo = m.words[1];
        wp->itemFlags = m.itemFlags;
        break;
    }
    case THING_TYPE_CONTAINER: static_cast<GameContainer*>(t)->containerFlags = m.words[0]; break;
    default: break;
    }
    return 1;
}

int NetGame::OnThingPosition(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetThingPosition m;
    if (!NetThingPosition_Fields(r, m)) return Refuse(message, "a position that does not read");
    if (!Finite(m.position, 3) || !Finite(m.angles, 3)) return Refuse(message, "a position with a bad number");
    // Looked up before the sector is tested, so an unknown thing is asked for even when its sector
    // is not known here.
    GameThing* t = FindOrQuery(m.guid);
    GameSector* s = gameChronicle.GetSectorById(m.sectorId);
    if (!t || !s) return 0;
    // What is carried has no place of its own.
    if (t->IsItem() && (static_cast<GameItem*>(t)->pOwner || static_cast<GameItem*>(t)->pHolder)) return 0;
    // The sector goes first because setting it can fail; the thing then keeps both its old sector
    // and its old matrix.
    if (!t->SetSector(s)) return 0;
    // A walk or track still under way would otherwise go on from the new place toward its old
    // target.
    t->StopMoving();
    t->SetMatrix(MatrixOf(m.angles, m.position));
    return 1;
}

int NetGame::OnWalkerMove(NetMessage& message)
{
    if (!STD_ASSERT(!IsServer()) || !IsClient()) return 0;
    NetMessageReader r(message);
    NetWalkerMove m;
    if (!NetWalkerMove_Fields(r, m)) return Refuse(message, "a walk that does not read");
    if (!Finite(m.point, 3) || !std::isfinite(m.speed) || m.speed < 0.0f)
        return Refuse(message, "a walk with a bad number");
    GameThing* t = FindOrQuery(m.guid);
    // Anything but an actor that moves by walking is left alone, as the point would have no
    // meaning for another kind of mover.
    if (!t || !t->GetWorld() || !t->IsActor() || t->moveType != THING_MOVE_WALK) return 0;
    // Only the end mark travels: the other walk bits speak of a route
    // this side does not have.
    t->WalkToward(Vector3{m.point[0], m.point[1], m.point[2]}, nullptr, m.speed, 1, m.flags & THING_WALKER_HOSTEND);
    // The mode is set but not cleared here: a message with moving at 0 leaves the actor's present
    // action as it is.
    if (t->IsActor() && m.moving == 1) static_cast<GameActor*>(t)->actionMode = ACTION_MOVE;
    return 1;
}

namespace {

// A track mover in a world with that frame.
GameThing* TrackMover(uint32_t guid, uint32_t frame)
{
    // Gives the thing only if the frame can be indexed: with 4 frames, 0 to 3 pass and 4 does not.
    // A client that has not yet received the path has no frames, so its track messages are dropped
    // here.
    GameThing* t = netGame.FindOrQuery(guid);
    if (!t || t->moveType != THING_MOVE_TRACK || !t->GetWorld() || frame >= t->numFrames || !t->aFrames)
        return nullptr;
    return t;
}

}  // namespace

int NetGame::OnTrackStart(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetTrackStart m;
    if (!NetTrackStart_Fields(r, m)) return Refuse(message, "a track start that does not read");
    GameThing* t = TrackMover(m.guid, m.frame);
    if (!t) return 0;
    return t->MoveToFrame(m.frame, m.value, 1) ? 1 : 0;
}

int NetGame::OnTrackUpdate(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetTrackUpdate m;
    if (!NetTrackUpdate_Fields(r, m)) return Refuse(message, "a track swing that does not read");
    // Twelve floats are the three axes and the position, as SendTrackUpdate laid them out.
    if (!Finite(m.matrix, 12) || !Finite(m.angles, 3) || !std::isfinite(m.value))
        return Refuse(message, "a track swing with a bad number");
    GameThing* t = TrackMover(m.guid, m.frame);
    if (!t) return 0;
    Matrix34 mat;
    Vector3* cols[4] = {&mat.x, &mat.y, &mat.z, &mat.pos};
    for (int i = 0; i < 4; ++i) *cols[i] = Vector3{m.matrix[3 * i], m.matrix[3 * i + 1], m.matrix[3 * i + 2]};
    // The host's matrix is set before the swing starts, so both sides turn from the same pose and
    // any drift up to now is wiped out.
    t->SetMatrix(mat);
    return t->RotatePivot(m.frame, Angles3{m.angles[0], m.angles[1], m.angles[2]}, m.value, 1) ? 1 : 0;
}

int NetGame::OnThingPath(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetThingPath m;
    if (!NetThingPath_Fields(r, m)) return Refuse(message, "a path that does not read or is too long");
    // The points lie in one block, three floats each, so the used part is checked in one run: 2
    // points are 6 floats. The rest of the array is left out.
    if (!Finite(&m.points[0][0], 3 * m.count)) return Refuse(message, "a path with a bad number");
    GameThing* t = FindOrQuery(m.guid);
    if (!t || !t->GetWorld()) return 0;
    // An empty path removes the old one. The array belongs to the thing, and pointer and count are
    // cleared together because TrackMover and SendThingPath test both.
    if (m.count == 0) {
        delete[] t->aFrames;
        t->aFrames = nullptr;
        t->numFrames = 0;
        return 1;
    }
    // An array of the right length is reused and merely overwritten below; a different count needs
    // a new one.
    if (t->numFrames != m.count || !t->aFrames) {
        // The new array is obtained before the old one is freed. If memory runs out, the thing
        // keeps its former path whole.
        GameFrame* frames = new (std::nothrow) GameFrame[m.count];
        if (!frames) return 0;
        delete[] t->aFrames;
        t->aFrames = frames;
        t->numFrames = m.count;
    }
    for (uint32_t i = 0; i < m.count; ++i) {
        GameFrame& f = t->aFrames[i];
        // Frame angles are not in the message, so they are zeroed; a new or reused array might
        // hold other values.
        f.angles[0] = f.angles[1] = f.angles[2] = 0.0f;
        for (int k = 0; k < 3; ++k) f.position[k] = m.points[i][k];
    }
    return 1;
}

int NetGame::OnActorVitals(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetActorVitals m;
    if (!NetActorVitals_Fields(r, m)) return Refuse(message, "vitals that do not read");
    // Reads blood, mana, frenzy and health as four floats in a row, so NetActorVitals must keep
    // them next to each other and in that order.
    if (!Finite(&m.blood, 4)) return Refuse(message, "vitals with a bad number");
    GameThing* t = FindOrQuery(m.guid);
    if (!t || !t->IsActor()) return 0;
    GameActor* a = static_cast<GameActor*>(t);
    const int stats[3] = {RPG_STAT_BLOOD, RPG_STAT_MANA, RPG_STAT_FRENZY};
    const float values[3] = {m.blood, m.mana, m.frenzy};
    for (int i = 0; i < 3; ++i) {
        // Each base value is stored before the effects on that stat are applied, so they work from
        // the host's new number.
        a->SetBaseStat(stats[i], values[i], 1);
        a->ApplyEffectType(3, static_cast<uint32_t>(stats[i]));
    }
    a->SetHealth(m.health, 1);
    return 1;
}

int NetGame::OnMotion(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetMotion m;
    if (!NetMotion_Fields(r, m)) return Refuse(message, "a motion that does not read");
    if (!std::isfinite(m.speed)) return Refuse(message, "a motion with a bad number");
    GameThing* t = FindOrQuery(m.guid);
    // A motion needs a mixer to play on and a motion set to take it from. A copy without them
    // ignores the message.
    if (!t || !t->pRenderModel || !t->pRenderModel->pMixer || !t->pMotionSet) return 0;
    // PlayMotion reports failure with a number below 0, so 0 counts as success.
    return t->PlayMotion(m.motion, m.flags ? 1 : 0, m.speed) >= 0 ? 1 : 0;
}

int NetGame::OnAnimation(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetAnimation m;
    if (!NetAnimation_Fields(r, m)) return Refuse(message, "an animation that does not read");
    if (!std::isfinite(m.speed) || m.track > 1) return Refuse(message, "an animation with a bad number");
    // The name is looked up (and loaded) as a file of the animations: a
    // plain name only.
    if (!stdPath_IsPlainName(m.name, sizeof m.name)) return Refuse(message, "an animation name that is no plain name");
    GameThing* t = FindOrQuery(m.guid);
    if (!t || !t->pRenderModel || !t->pRenderModel->pMixer) return 0;
    // The animation is loaded at once, since the mixer needs it in the next step. A name that
    // yields none ends the handler without touching the thing.
    RenderKeyframe* k = renderKeyframe_Get(m.name, RENDERKEYFRAME_GET_LOADNOW);
    if (!k) return 0;
    RenderKeyframeMixer* mixer = t->pRenderModel->pMixer;
    return (m.track == 0 ? mixer->SetAction(k, m.speed, m.flags) : mixer->SetMotion(k, m.speed, m.flags)) ? 1 : 0;
}

int NetGame::OnAttach(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    NetAttach m;
    if (!NetAttach_Fields(r, m)) return Refuse(message, "an attachment that does not read");
    if (!Finite(m.offset, 3) || !Finite(m.angles, 3)) return Refuse(message, "an attachment with a bad number");
    GameThing* t = FindOrQuery(m.guid);
    // Both lookups are made before either result is tested, so one message can ask the host for
    // both things when neither is known.
    GameThing* to = FindOrQuery(m.toGuid);
    if (!t || !to || t == to) return 0;
    // A node other than the origin is one of the carrier's model.
    if (m.node != -1 && !to->pRenderModel) return 0;
    return to->Attach(t, m.node, Vector3{m.offset[0], m.offset[1], m.offset[2]},
                      Angles3{m.angles[0], m.angles[1], m.angles[2]}, m.flags);
}

// --- the host's handlers --------------------------------------------------------------

int NetGame::OnThingQuery(NetMessage& message)
{
    if (!IsServer()) return 0;
    NetMessageReader r(message);
    NetThingGuid m;
    if (!NetThingGuid_Fields(r, m)) return Refuse(message, "a query that does not read");
    const int slot = message.senderSlot;
    // Slot 0 is the host's own, so a query must come from slot 1 or above. The id is compared as
    // well, so that a message from a slot's former player does not count for the one who has it
    // now.
    if (slot < 1 || slot >= NETGAME_MAXPLAYERS || aPlayers[slot].state != NETPLAYER_STATE_INGAME ||
        aPlayers[slot].id != message.senderId)
        return Refuse(message, "a query from no client in game");
    GameThing* t = m.guid ? gameThing_FindByGUID(m.guid) : nullptr;
    if (!t || t->IsDestroyed() || NoNet(t)) return 0;
    const uint32_t to = message.senderId;
    const GameActor* asker = aPlayers[slot].pActor;
    // An item with an owner or in a container: who has it and where, told
    // only of what the asker carries or can see, an item of another's in
    // its world and out of that one's vault.
    if (t->IsItem()) {
        auto* it = static_cast<GameItem*>(t);
        if (it->pOwner || it->pHolder) {
            // The owner counts before the container: has is the holder only when the item has no
            // owner. One of the two is set here, so it is not null.
            const GameActor* has = it->pOwner ? it->pOwner : it->pHolder;
            const bool bSeen = has == asker || (asker && has->GetWorld() && has->GetWorld() == asker->GetWorld() &&
                                                it->curGrid != ITEM_SLOT_VAULT);
            if (!bSeen) return Refuse(message, "a query about an item the asker neither carries nor sees");
            SendItemOwner(it, 0, it->curGrid, to);
            return 1;
        }
    }
    if (t->IsActor()) {
        const int owner = FindSlotByActor(static_cast<GameActor*>(t));
        // A player's character, the host's own in slot 0 included, is described by its player
        // record and then its position, not by a plain creation, so that the client can tie it to
        // a slot.
        if (owner >= 0) {
            SendPlayerInfo(static_cast<uint32_t>(owner), to);
            SendThingPosition(t, to);
            return 1;
        }
    }
    // Other things are described only to a client whose character is in the same world. A client
    // without a character gets nothing here.
    if (!asker || !t->GetWorld() || t->GetWorld() != asker->GetWorld()) return 0;
    SendThingCreate(t, to);
    return 1;
}
