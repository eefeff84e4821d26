#pragma once
// What travels when players change location: the host decides where every
// player is, the player's program loads that location on its own and says
// when it is ready, and the host then hands it the location's state and
// places its character. Each payload is described once, as a function over
// the message layer's field visitor, so that one description writes and
// reads it.

#include <cstdint>

#include "Game/Net/netMessage.h"

// The entry of an arrival through a teleporter.
constexpr int32_t NETLOCATION_ENTRY_TELEPORT = -2;
// A scene's thing slots go in blocks of this many GUIDs.
constexpr uint32_t NETLOCATION_SCENEBLOCK = 32;
// The second actor-state bit a joining character carries until it first
// enters a location (the scripts then hear that it joined).
constexpr uint32_t NETLOCATION_JOINEDMARK = 0x400;
// The place a newly arrived player is told an actor's weapon is at.
constexpr uint32_t NETLOCATION_WEAPONBITS = 16;

// Client to host: the location it was sent is loaded.
struct NetClientReady {
    uint32_t location = 0;
    uint32_t entry = 0;
};
template <class IO>
bool NetClientReady_Fields(IO& io, NetClientReady& m)
{
    return io.U32(m.location) && io.U32(m.entry);
}

// Host to the clients in a location: a player's character arrives there.
struct NetPlayerEnter {
    uint32_t guid = 0;
    uint16_t flag = 1;  // always 1; not read
    uint32_t location = 0;
    uint32_t sectorId = 0;  // location << 16 | the sector's index
    float matrix[12] = {};  // three axes, then the position
};
template <class IO>
bool NetPlayerEnter_Fields(IO& io, NetPlayerEnter& m)
{
    bool ok = io.U32(m.guid) && io.U16(m.flag) && io.U32(m.location) && io.U32(m.sectorId);
    for (float& f : m.matrix) ok = ok && io.F32(f);
    return ok;
}

// Host to the clients: a slot's player goes to a location (entry -2:
// through a teleporter), with the location's scene file and the GUID bases
// of its two scenes.
struct NetLocationChange {
    uint8_t slot = 0;
    uint32_t location = 0;
    uint32_t entry = 0;
    uint32_t teleporter = 0;
    uint8_t teleporterEnd = 0;
    char sceneFile[NETMESSAGE_NAMESIZE] = {};
    uint32_t firstScene = 0;
    uint32_t secondScene = 0;
};
template <class IO>
bool NetLocationChange_Fields(IO& io, NetLocationChange& m)
{
    return io.U8(m.slot) && io.U32(m.location) && io.U32(m.entry) && io.U32(m.teleporter) &&
           io.U8(m.teleporterEnd) && io.Name(m.sceneFile) && io.U32(m.firstScene) && io.U32(m.secondScene);
}

// Host to one client: the GUIDs of a block of a scene's thing slots (0: the
// slot is empty). The count is what the payload holds after the head.
struct NetSceneStateHead {
    uint16_t which = 0;  // 0 the world's first (static) scene, 1 its second
    uint16_t first = 0;
};
template <class IO>
bool NetSceneStateHead_Fields(IO& io, NetSceneStateHead& m)
{
    return io.U16(m.which) && io.U16(m.first);
}

// Host to the clients in game: the pause screen (or, without the pause-menu
// flag, the loading screen) on or off.
struct NetPause {
    uint8_t bPauseMenu = 0;
    uint8_t bOn = 0;
};
template <class IO>
bool NetPause_Fields(IO& io, NetPause& m)
{
    return io.U8(m.bPauseMenu) && io.U8(m.bOn);
}

// Client to host: revive my character. The GUID is not trusted: the host
// revives the sender's own character.
struct NetReviveRequest {
    uint32_t guid = 0;
};
template <class IO>
bool NetReviveRequest_Fields(IO& io, NetReviveRequest& m)
{
    return io.U32(m.guid);
}
