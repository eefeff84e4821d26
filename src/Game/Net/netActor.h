#pragma once
// The actor messages: a client never starts an action, cancels an effect or
// drops cash by itself but asks the host, which runs the same rule and tells
// the clients what came of it. The host also tells them of effects added and
// ended, revivals, reading boxes, foley, sounds at things and actors' texts.
// Each payload is described once here and that description writes and reads
// it.

#include <cstdint>

#include "Game/Net/netMessage.h"
#include "Game/Services/netServices.h"

// The action codes a client may ask for (the action modes), and the two
// that are no mode: stop feeding and go on with a repeating attack.
constexpr uint32_t NETACTOR_REQUEST_STOPFEEDING = 21;
constexpr uint32_t NETACTOR_REQUEST_CONTINUEATTACK = 30;
constexpr uint32_t NETACTOR_MAXREQUEST = 30;

constexpr uint32_t NETACTOR_MAXEVENT = 31;

// An actor's text travels with at most this many bytes.
constexpr uint32_t NETACTOR_MAXTEXT = 80;

// A foley mode the clients play is below this.
constexpr uint32_t NETACTOR_NUMFOLEYMODES = 151;

// A surface id that names no surface: every other value may be one (the
// first surface of the first sector is id 0).
constexpr uint32_t NETGAME_NOSURFACE = 0xFFFFFFFF;

// Client to host: an action of the sender's own character. Who sent it is
// the connection's slot, never a field of the message.
struct NetActionRequest {
    uint32_t actorGuid = 0;   // the actor that is to act
    uint32_t code = 0;        // the action (NETACTOR_REQUEST_* or an action mode)
    uint32_t targetGuid = 0;  // the thing acted on (for 14 the item used), 0 for none
    uint32_t surfaceId = NETGAME_NOSURFACE;  // the surface of the point
    float point[3] = {0.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    // An attack (2) only: the weapon's attack and the weapon the actor
    // wields on the client (0: none or its bare hands).
    uint8_t attackIndex = 0;
    uint32_t weaponGuid = 0;
};
template <class IO>
bool NetActionRequest_Fields(IO& io, NetActionRequest& m)
{
    bool ok = io.U32(m.actorGuid) && io.U32(m.code) && io.U32(m.targetGuid) && io.U32(m.surfaceId) &&
              io.F32(m.point[0]) && io.F32(m.point[1]) && io.F32(m.point[2]) && io.U32(m.flags);
    if (ok && m.code == 2) ok = io.U8(m.attackIndex) && io.U32(m.weaponGuid);
    return ok;
}

// Host to the actor's world: what came of an action.
struct NetActionEvent {
    uint32_t actorGuid = 0;
    uint32_t code = 0;        // NETACTOR_EVENT_*
    uint32_t otherGuid = 0;   // the other thing of the event, 0 for none
    float point[3] = {0.0f, 0.0f, 0.0f};
    uint8_t extra = 0;
};
template <class IO>
bool NetActionEvent_Fields(IO& io, NetActionEvent& m)
{
    return io.U32(m.actorGuid) && io.U32(m.code) && io.U32(m.otherGuid) && io.F32(m.point[0]) &&
           io.F32(m.point[1]) && io.F32(m.point[2]) && io.U8(m.extra);
}

// Host: an effect instance begins on an actor, with the host's id so that
// its end finds it.
struct NetEffectAdd {
    uint32_t actorGuid = 0;
    char name[NETMESSAGE_NAMESIZE] = {};
    int32_t level = 0;
    float value = 0.0f;
    uint32_t sourceGuid = 0;
    uint32_t instFlags = 0;
    uint32_t duration = 0;  // ms, as the host was given it (0: lasts)
    uint32_t id = 0;
    int32_t intParam = 0;
    float floatParam = 0.0f;
};
template <class IO>
bool NetEffectAdd_Fields(IO& io, NetEffectAdd& m)
{
    return io.U32(m.actorGuid) && io.Name(m.name) && io.I32(m.level) && io.F32(m.value) && io.U32(m.sourceGuid) &&
           io.U32(m.instFlags) && io.U32(m.duration) && io.U32(m.id) && io.I32(m.intParam) && io.F32(m.floatParam);
}

// Host: an effect instance ended.
struct NetEffectChange {
    uint32_t actorGuid = 0;
    uint32_t id = 0;
    uint8_t bTellAI = 0;
};
template <class IO>
bool NetEffectChange_Fields(IO& io, NetEffectChange& m)
{
    return io.U32(m.actorGuid) && io.U32(m.id) && io.U8(m.bTellAI);
}

// Client to host: the player cancels an effect of its own character.
struct NetEffectCancel {
    uint32_t id = 0;
};
template <class IO>
bool NetEffectCancel_Fields(IO& io, NetEffectCancel& m)
{
    return io.U32(m.id);
}

// Host: an actor lives again with these parts of its health and blood.
struct NetActorRevive {
    uint32_t actorGuid = 0;
    float health = 0.0f;
    float blood = 0.0f;
};
template <class IO>
bool NetActorRevive_Fields(IO& io, NetActorRevive& m)
{
    return io.U32(m.actorGuid) && io.F32(m.health) && io.F32(m.blood);
}

// Host to a player's slot: a document opens for that player's character.
struct NetReadText {
    uint32_t scriptGuid = 0;
    uint32_t playerGuid = 0;
    uint32_t extra = 0;
    char name[NETMESSAGE_NAMESIZE] = {};
};
template <class IO>
bool NetReadText_Fields(IO& io, NetReadText& m)
{
    return io.U32(m.scriptGuid) && io.U32(m.playerGuid) && io.U32(m.extra) && io.Name(m.name);
}

// Client to host: the player closed the document a script opened.
struct NetReadTextClosed {
    uint32_t playerGuid = 0;
    uint32_t scriptGuid = 0;
};
template <class IO>
bool NetReadTextClosed_Fields(IO& io, NetReadTextClosed& m)
{
    return io.U32(m.playerGuid) && io.U32(m.scriptGuid);
}

// Host to the other thing's world: a thing plays a foley mode at another.
struct NetFoley {
    uint32_t thingGuid = 0;
    uint32_t otherGuid = 0;
    uint32_t mode = 0;
};
template <class IO>
bool NetFoley_Fields(IO& io, NetFoley& m)
{
    return io.U32(m.thingGuid) && io.U32(m.otherGuid) && io.U32(m.mode);
}

// Host to the thing's world: a sound that follows a thing.
struct NetThingSound {
    uint32_t thingGuid = 0;
    uint32_t flags = 0;  // the mixer's play flags
    float farDistance = 0.0f;
    float nearDistance = 0.0f;
    float volume = 0.0f;
    int32_t extra = 0;  // the play rate (-1: the sound's own)
    char name[NETMESSAGE_NAMESIZE] = {};
};
template <class IO>
bool NetThingSound_Fields(IO& io, NetThingSound& m)
{
    return io.U32(m.thingGuid) && io.U32(m.flags) && io.F32(m.farDistance) && io.F32(m.nearDistance) &&
           io.F32(m.volume) && io.I32(m.extra) && io.Name(m.name);
}

// Client to host: its character drops a bag of its cash.
struct NetDropCash {
    uint32_t amount = 0;
};
template <class IO>
bool NetDropCash_Fields(IO& io, NetDropCash& m)
{
    return io.U32(m.amount);
}
