#pragma once
// The item messages: a client's moves of its own character's items are
// requests the host checks and makes through the inventory rules, then
// tells every client, who repeat the move with the host's result; items
// picked up, dropped and used travel the same way, and a joining player's
// items are made again on the host under host GUIDs. Each payload is
// described once here and that description writes and reads it.

#include <cstdint>

#include "Game/Net/netMessage.h"

// An item the host will not move on request: it is already worn.
constexpr uint32_t NETITEM_FLAG_NOMOVE = 0x200000;

// Host to the actor's world: the actor takes an item.
struct NetItemPickup {
    uint32_t actorGuid = 0;
    uint32_t itemGuid = 0;
};
template <class IO>
bool NetItemPickup_Fields(IO& io, NetItemPickup& m)
{
    return io.U32(m.actorGuid) && io.U32(m.itemGuid);
}

// Host to the actor's world: the actor puts an item down at a point.
struct NetItemDrop {
    uint32_t actorGuid = 0;
    uint32_t itemGuid = 0;
    float point[3] = {0.0f, 0.0f, 0.0f};
};
template <class IO>
bool NetItemDrop_Fields(IO& io, NetItemDrop& m)
{
    return io.U32(m.actorGuid) && io.U32(m.itemGuid) && io.F32(m.point[0]) && io.F32(m.point[1]) &&
           io.F32(m.point[2]);
}

// Client to host: an item of its character, under the client's GUID, to be
// made again on the host.
struct NetItemOwnerRequest {
    uint32_t itemGuid = 0;
    uint32_t ownerGuid = 0;
    char templateName[NETMESSAGE_NAMESIZE] = {};
    uint32_t location = 0;
};
template <class IO>
bool NetItemOwnerRequest_Fields(IO& io, NetItemOwnerRequest& m)
{
    return io.U32(m.itemGuid) && io.U32(m.ownerGuid) && io.Name(m.templateName) && io.U32(m.location);
}

// Host to one client or all: an item of an actor under its host GUID (and
// the GUID its own client knew it by, 0 for none).
struct NetItemOwner {
    uint32_t ownerGuid = 0;
    char templateName[NETMESSAGE_NAMESIZE] = {};
    uint32_t itemGuid = 0;
    uint32_t formerGuid = 0;
    uint32_t location = 0;
};
template <class IO>
bool NetItemOwner_Fields(IO& io, NetItemOwner& m)
{
    return io.U32(m.ownerGuid) && io.Name(m.templateName) && io.U32(m.itemGuid) && io.U32(m.formerGuid) &&
           io.U32(m.location);
}

// Either way: an item equipped at (or moved to) a location; and taken out
// of the inventory (a client names where it was, the host does not).
struct NetInventoryMove {
    uint32_t actorGuid = 0;
    uint32_t itemGuid = 0;
    uint32_t location = 0;
};
template <class IO>
bool NetInventoryMove_Fields(IO& io, NetInventoryMove& m)
{
    return io.U32(m.actorGuid) && io.U32(m.itemGuid) && io.U32(m.location);
}
template <class IO>
bool NetInventoryRemove_Fields(IO& io, NetInventoryMove& m)
{
    return io.U32(m.actorGuid) && io.U32(m.itemGuid);
}

// Either way: an item worn in a wear slot in place of the one there.
struct NetInventoryWear {
    uint32_t actorGuid = 0;
    uint32_t wearGuid = 0;
    uint32_t takeOffGuid = 0;
    uint32_t location = 0;  // a client's: within the wear slots, never 0
};
template <class IO>
bool NetInventoryWear_Fields(IO& io, NetInventoryWear& m)
{
    return io.U32(m.actorGuid) && io.U32(m.wearGuid) && io.U32(m.takeOffGuid) && io.U32(m.location);
}

// Either way: an item into the vault and one out of it (0: none).
struct NetVaultMove {
    uint32_t actorGuid = 0;
    uint32_t inGuid = 0;
    uint32_t outGuid = 0;
};
template <class IO>
bool NetVaultMove_Fields(IO& io, NetVaultMove& m)
{
    return io.U32(m.actorGuid) && io.U32(m.inGuid) && io.U32(m.outGuid);
}

// An item used: a client's request counts the charges in a byte, the
// host's news in a word.
struct NetItemUse {
    uint32_t actorGuid = 0;
    uint32_t itemGuid = 0;
    uint32_t charges = 0;
};
template <class IO>
bool NetItemUseRequest_Fields(IO& io, NetItemUse& m)
{
    uint8_t c = static_cast<uint8_t>(m.charges > 255 ? 255 : m.charges);
    const bool ok = io.U32(m.actorGuid) && io.U32(m.itemGuid) && io.U8(c);
    m.charges = c;
    return ok;
}
template <class IO>
bool NetItemUse_Fields(IO& io, NetItemUse& m)
{
    return io.U32(m.actorGuid) && io.U32(m.itemGuid) && io.U32(m.charges);
}
