#pragma once
// Joining a session: the request a client sends once the transport let it
// in, with the whole character it brings, and the host's answer.

#include <cstdint>

#include "Game/Net/netMessage.h"

// The host's answer, the first byte of the join result.
constexpr uint8_t NETJOIN_ACCEPTED = 0;    // the slot and the character's GUID follow
constexpr uint8_t NETJOIN_FULL = 1;        // no free slot
constexpr uint8_t NETJOIN_BANNED = 2;      // never sent by this host
constexpr uint8_t NETJOIN_REJECTED = 3;    // never sent by this host
constexpr uint8_t NETJOIN_CLOSED = 6;      // the game takes no new players
constexpr uint8_t NETJOIN_DUPLICATE = 7;   // a player of that name is in the game
constexpr uint8_t NETJOIN_BADDATA = 8;     // another chronicle, or the character could not be made
constexpr uint8_t NETJOIN_BADTEMPLATE = 9; // the character's template is not loaded on the host

// The text a client shows for an answer; an unknown code fails the join.
const char* netJoin_ResultKey(uint8_t result);

// The base stats of a joining character, in their order on the wire.
constexpr int NETJOIN_NUMSTATS = 19;
extern const int netJoin_aStats[NETJOIN_NUMSTATS];

// The request: the character as the client has it (233 bytes).
struct NetJoinRequest {
    char templateName[NETMESSAGE_NAMESIZE] = {};
    char playerName[NETMESSAGE_NAMESIZE] = {};
    char clanName[NETMESSAGE_NAMESIZE] = {};  // empty without a clan
    char chronicleName[NETMESSAGE_NAMESIZE] = {};
    uint32_t actorFlags = 0;
    uint32_t actorState = 0;  // the second flags word
    float base[NETJOIN_NUMSTATS] = {};
    float maxHealth = 0.0f;
    float health = 0.0f;
    uint32_t cash = 0;
    uint32_t experience = 0;  // unspent
    uint32_t totalExperience = 0;
    uint8_t kind = 0;  // the creature kind
};
template <class IO>
bool NetJoinRequest_Fields(IO& io, NetJoinRequest& m)
{
    bool ok = io.Name(m.templateName) && io.Name(m.playerName) && io.Name(m.clanName) && io.Name(m.chronicleName) &&
              io.U32(m.actorFlags) && io.U32(m.actorState);
    for (float& f : m.base) ok = ok && io.F32(f);
    return ok && io.F32(m.maxHealth) && io.F32(m.health) && io.U32(m.cash) && io.U32(m.experience) &&
           io.U32(m.totalExperience) && io.U8(m.kind);
}
constexpr uint32_t NETJOIN_REQUESTSIZE = 233;

// The answer: the code alone, or with the slot and GUID when accepted.
struct NetJoinResult {
    uint8_t result = 0;
    uint8_t slot = 0;
    uint32_t guid = 0;
};
template <class IO>
bool NetJoinResult_Fields(IO& io, NetJoinResult& m)
{
    if (!io.U8(m.result)) return false;
    return m.result != NETJOIN_ACCEPTED || (io.U8(m.slot) && io.U32(m.guid));
}
