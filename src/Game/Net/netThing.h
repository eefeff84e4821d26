#pragma once
// What the host tells its clients about things: creation and destruction,
// status, position, walks, tracks, paths and an actor's vitals, and the
// query a client sends for a GUID it does not know. Each payload is
// described once, as a function over the message layer's field visitor, so
// that one description writes and reads it.
//
// A thing travels by GUID; an orientation as three angles in degrees (x, y,
// z) beside the position; a sector as its id (location << 16 | index) or as
// the location number and the index apart.

#include <cstdint>

#include "Game/Net/netMessage.h"

// The most path points a message carries.
constexpr uint32_t NETTHING_MAXPATH = 8;

// Host to a client or a world: a thing was made.
struct NetThingCreate {
    char templateName[NETMESSAGE_NAMESIZE] = {};
    float position[3] = {};
    float angles[3] = {};
    uint16_t location = 0;
    uint16_t sector = 0;  // the index in that location's world
    uint32_t guid = 0;
    // An item's, weapon's or armour's charges, a prop's state word; only
    // those kinds carry it.
    uint32_t extra = 0;
};
template <class IO>
bool NetThingCreate_Fields(IO& io, NetThingCreate& m)
{
    return io.Name(m.templateName) && io.F32(m.position[0]) && io.F32(m.position[1]) && io.F32(m.position[2]) &&
           io.F32(m.angles[0]) && io.F32(m.angles[1]) && io.F32(m.angles[2]) && io.U16(m.location) &&
           io.U16(m.sector) && io.U32(m.guid);
}

// Host: a thing's flags and the state that differs by kind.
struct NetThingStatus {
    uint32_t guid = 0;
    uint8_t kind = 0;
    uint32_t renderFlags = 0;
    uint32_t flags = 0;
    uint8_t collide = 0;
    // Actors and players.
    uint32_t actorFlags = 0;
    uint32_t actorState = 0;
    uint8_t aura = 0;
    uint8_t team = 0;
    uint8_t originalTeam = 0;
    float blood = 0.0f;
    float mana = 0.0f;
    float frenzy = 0.0f;
    uint32_t cash = 0;
    // Items, armour and weapons (a weapon's charges are its two modes'
    // ammunition), containers (the first word is the state word).
    uint32_t words[2] = {};
    uint32_t itemFlags = 0;
};
template <class IO>
bool NetThingStatus_Fields(IO& io, NetThingStatus& m)
{
    if (!(io.U32(m.guid) && io.U8(m.kind) && io.U32(m.renderFlags) && io.U32(m.flags) && io.U8(m.collide)))
        return false;
    switch (m.kind) {
    case 0:  // actor
    case 7:  // player
        return io.U32(m.actorFlags) && io.U32(m.actorState) && io.U8(m.aura) && io.U8(m.team) &&
               io.U8(m.originalTeam) && io.F32(m.blood) && io.F32(m.mana) && io.F32(m.frenzy) && io.U32(m.cash);
    case 1:  // item
    case 6:  // armour
        return io.U32(m.words[0]) && io.U32(m.itemFlags);
    case 5:  // weapon
        return io.U32(m.words[0]) && io.U32(m.words[1]) && io.U32(m.itemFlags);
    case 8:  // container
        return io.U32(m.words[0]);
    default: return true;
    }
}

// After a status whose flags say the thing has a light: the light as the
// host draws it, its colour (255 is full), reach and intensity. A status
// without it (a peer that sends none) leaves the client's light as it is.
struct NetThingLight {
    float color[3] = {};
    float range = 0.0f;
    float intensity = 0.0f;
};
template <class IO>
bool NetThingLight_Fields(IO& io, NetThingLight& m)
{
    return io.F32(m.color[0]) && io.F32(m.color[1]) && io.F32(m.color[2]) && io.F32(m.range) && io.F32(m.intensity);
}
constexpr uint32_t NETTHING_LIGHTSIZE = 20;

// Host: where a thing stands now.
struct NetThingPosition {
    uint32_t guid = 0;
    uint32_t sectorId = 0;  // 0: none
    float position[3] = {};
    float angles[3] = {};
};
template <class IO>
bool NetThingPosition_Fields(IO& io, NetThingPosition& m)
{
    return io.U32(m.guid) && io.U32(m.sectorId) && io.F32(m.position[0]) && io.F32(m.position[1]) &&
           io.F32(m.position[2]) && io.F32(m.angles[0]) && io.F32(m.angles[1]) && io.F32(m.angles[2]);
}

// Host to a world: a thing walks straight toward a point (or stops there,
// with the walker's end flag).
struct NetWalkerMove {
    uint32_t guid = 0;
    float point[3] = {};
    float speed = 0.0f;
    uint8_t flags = 0;
    uint8_t moving = 0;  // 1: an actor walking as its action
};
template <class IO>
bool NetWalkerMove_Fields(IO& io, NetWalkerMove& m)
{
    return io.U32(m.guid) && io.F32(m.point[0]) && io.F32(m.point[1]) && io.F32(m.point[2]) && io.F32(m.speed) &&
           io.U8(m.flags) && io.U8(m.moving);
}

// Host to a world: a track mover sets out for a frame.
struct NetTrackStart {
    uint32_t guid = 0;
    uint8_t frame = 0;
    float value = 0.0f;  // the speed
};
template <class IO>
bool NetTrackStart_Fields(IO& io, NetTrackStart& m)
{
    return io.U32(m.guid) && io.U8(m.frame) && io.F32(m.value);
}

// Host to a world: a track mover swings about a frame, from the matrix the
// host had when it began.
struct NetTrackUpdate {
    uint32_t guid = 0;
    float matrix[12] = {};  // the axes x, y, z, then the position
    uint8_t frame = 0;
    float angles[3] = {};
    float value = 0.0f;  // the duration
};
template <class IO>
bool NetTrackUpdate_Fields(IO& io, NetTrackUpdate& m)
{
    bool ok = io.U32(m.guid);
    for (float& f : m.matrix) ok = ok && io.F32(f);
    return ok && io.U8(m.frame) && io.F32(m.angles[0]) && io.F32(m.angles[1]) && io.F32(m.angles[2]) &&
           io.F32(m.value);
}

// Host to a world: a thing's path points (its track frames' positions).
// More than NETTHING_MAXPATH points do not read.
struct NetThingPath {
    uint32_t guid = 0;
    uint8_t count = 0;
    float points[NETTHING_MAXPATH][3] = {};
};
template <class IO>
bool NetThingPath_Fields(IO& io, NetThingPath& m)
{
    if (!(io.U32(m.guid) && io.U8(m.count)) || m.count > NETTHING_MAXPATH) return false;
    for (uint32_t i = 0; i < m.count; ++i)
        if (!(io.F32(m.points[i][0]) && io.F32(m.points[i][1]) && io.F32(m.points[i][2]))) return false;
    return true;
}

// Host to a player: an actor's base BLOOD, MANA, FRENZY and its health.
struct NetActorVitals {
    uint32_t guid = 0;
    float blood = 0.0f;
    float mana = 0.0f;
    float frenzy = 0.0f;
    float health = 0.0f;
};
template <class IO>
bool NetActorVitals_Fields(IO& io, NetActorVitals& m)
{
    return io.U32(m.guid) && io.F32(m.blood) && io.F32(m.mana) && io.F32(m.frenzy) && io.F32(m.health);
}

// A thing's GUID alone: a destruction (host), a query (client).
struct NetThingGuid {
    uint32_t guid = 0;
};
template <class IO>
bool NetThingGuid_Fields(IO& io, NetThingGuid& m)
{
    return io.U32(m.guid);
}

// Host to a world: a thing plays a motion of its motion set.
struct NetMotion {
    uint32_t guid = 0;
    uint8_t motion = 0;
    uint8_t flags = 0;  // not 0: on the base track
    float speed = 0.0f;
};
template <class IO>
bool NetMotion_Fields(IO& io, NetMotion& m)
{
    return io.U32(m.guid) && io.U8(m.motion) && io.U8(m.flags) && io.F32(m.speed);
}

// Host: a thing plays a keyframe animation by name on its mixer's action
// (track 0) or base (track 1) track.
struct NetAnimation {
    uint32_t guid = 0;
    char name[NETMESSAGE_NAMESIZE] = {};
    uint8_t track = 0;
    float speed = 0.0f;
    uint32_t flags = 0;
};
template <class IO>
bool NetAnimation_Fields(IO& io, NetAnimation& m)
{
    return io.U32(m.guid) && io.Name(m.name) && io.U8(m.track) && io.F32(m.speed) && io.U32(m.flags);
}

// Host: a thing is carried by another at a node (-1: its origin).
struct NetAttach {
    uint32_t guid = 0;
    uint32_t toGuid = 0;
    int8_t node = -1;
    float offset[3] = {};
    float angles[3] = {};
    uint8_t flags = 0;
};
template <class IO>
bool NetAttach_Fields(IO& io, NetAttach& m)
{
    return io.U32(m.guid) && io.U32(m.toGuid) && io.I8(m.node) && io.F32(m.offset[0]) && io.F32(m.offset[1]) &&
           io.F32(m.offset[2]) && io.F32(m.angles[0]) && io.F32(m.angles[1]) && io.F32(m.angles[2]) &&
           io.U8(m.flags);
}
