#pragma once
// The combat messages: the host resolves every fight and tells the clients
// of each swing, missile, hit and death, with its own numbers; a client asks
// the host to cast; equipment travels when a player joins. Each payload is
// described once here and that description writes and reads it.

#include <cstdint>

#include "Game/Net/netMessage.h"

// Host to the attacker's world: a swing starts.
struct NetAttack {
    uint32_t attackerGuid = 0;
    uint32_t targetGuid = 0;  // 0: a swing at the point
    uint32_t weaponGuid = 0;  // the wielded weapon, 0 for none (or bare hands)
    float point[3] = {0.0f, 0.0f, 0.0f};
    uint8_t attackIndex = 0;  // the weapon's current attack
    uint8_t flag = 0;         // 1: a wrestling throw
};
template <class IO>
bool NetAttack_Fields(IO& io, NetAttack& m)
{
    return io.U32(m.attackerGuid) && io.U32(m.targetGuid) && io.U32(m.weaponGuid) && io.F32(m.point[0]) &&
           io.F32(m.point[1]) && io.F32(m.point[2]) && io.U8(m.attackIndex) && io.U8(m.flag);
}

// Host to the shooter's world: a missile is launched.
struct NetMissile {
    uint32_t shooterGuid = 0;
    uint32_t weaponGuid = 0;
    uint32_t projectileGuid = 0;
    float start[3] = {0.0f, 0.0f, 0.0f};
    float aim[3] = {0.0f, 0.0f, 0.0f};
    float angles[3] = {0.0f, 0.0f, 0.0f};  // the spread the shot was turned by
    uint8_t attackIndex = 0;
};
template <class IO>
bool NetMissile_Fields(IO& io, NetMissile& m)
{
    bool ok = io.U32(m.shooterGuid) && io.U32(m.weaponGuid) && io.U32(m.projectileGuid);
    for (float& f : m.start) ok = ok && io.F32(f);
    for (float& f : m.aim) ok = ok && io.F32(f);
    for (float& f : m.angles) ok = ok && io.F32(f);
    return ok && io.U8(m.attackIndex);
}

// Host to the victim's world: a hit and the generator state it was dealt with.
struct NetDamage {
    uint32_t attackerGuid = 0;  // 0 for none
    uint32_t victimGuid = 0;
    float amount = 0.0f;
    uint32_t seed = 0;
    uint8_t damageType = 0;  // 0-9
    uint8_t damageKind = 0;
};
template <class IO>
bool NetDamage_Fields(IO& io, NetDamage& m)
{
    return io.U32(m.attackerGuid) && io.U32(m.victimGuid) && io.F32(m.amount) && io.U32(m.seed) &&
           io.U8(m.damageType) && io.U8(m.damageKind);
}

// Host to the victim's world: the victim dies.
struct NetActorHealth {
    uint32_t victimGuid = 0;
    uint32_t killerGuid = 0;  // 0 for none
    float amount = 0.0f;
    uint8_t damageType = 0;
    uint8_t damageKind = 0;
};
template <class IO>
bool NetActorHealth_Fields(IO& io, NetActorHealth& m)
{
    return io.U32(m.victimGuid) && io.U32(m.killerGuid) && io.F32(m.amount) && io.U8(m.damageType) &&
           io.U8(m.damageKind);
}

// Either way: what an actor wields and wears (0: none).
struct NetEquipment {
    uint32_t actorGuid = 0;
    uint32_t weaponGuid = 0;
    uint32_t bodyArmorGuid = 0;
    uint32_t shieldGuid = 0;
    uint32_t utilityGuid = 0;
};
template <class IO>
bool NetEquipment_Fields(IO& io, NetEquipment& m)
{
    return io.U32(m.actorGuid) && io.U32(m.weaponGuid) && io.U32(m.bodyArmorGuid) && io.U32(m.shieldGuid) &&
           io.U32(m.utilityGuid);
}

// Client to host: cast a discipline, or the discipline of a scroll.
struct NetDisciplineRequest {
    uint32_t casterGuid = 0;
    uint32_t targetGuid = 0;  // 0 for none
    uint32_t itemGuid = 0;    // a scroll the cast comes from, else 0
    uint32_t flags = 0;
    float point[3] = {0.0f, 0.0f, 0.0f};  // zeros when none
    char name[NETMESSAGE_NAMESIZE] = {};  // the discipline's name
};
template <class IO>
bool NetDisciplineRequest_Fields(IO& io, NetDisciplineRequest& m)
{
    return io.U32(m.casterGuid) && io.U32(m.targetGuid) && io.U32(m.itemGuid) && io.U32(m.flags) &&
           io.F32(m.point[0]) && io.F32(m.point[1]) && io.F32(m.point[2]) && io.Name(m.name);
}
