#pragma once
// The sequences the host runs for one player that the player's own program
// shows: cutscene shots, the end of a cutscene and camera paths; a
// conversation, run on the player's machine, whose lines and choices come
// back to the host for the scripts and whose voice lines reach the players
// standing near; and a shop, whose stock the host sends and whose trades
// the host makes and answers. Each payload is described once here and that
// description writes and reads it.
//
// Every name that travels becomes a file or a table lookup on the other
// side: it must arrive terminated and, where it names a file, plain.

#include <cstdint>

#include "Game/Net/netMessage.h"
#include "Game/Services/netServices.h"

// A conversation's voice line is heard by players whose characters stand
// this close to the speaking player's.
constexpr float NETCONV_VOICERANGE = 800.0f;
// A shop's stock that travels with it: at most this many entries.
constexpr uint32_t NETSHOP_MAXENTRIES = 128;

// The trades: a client's requests and the host's results share the codes.
enum : uint8_t {
    NETSHOP_BUY = 0,
    NETSHOP_SELL = 1,
    NETSHOP_DONE = 2,
};

// A 32-byte name. Written as it is; read only when a terminator stands in
// its 32 bytes, so that a name cut short is refused rather than guessed.
inline bool netConversation_Name(NetMessageWriter& io, char (&name)[NETMESSAGE_NAMESIZE]) { return io.Name(name); }
bool netConversation_Name(NetMessageReader& io, char (&name)[NETMESSAGE_NAMESIZE]);

// Host to a slot: a cutscene shot (first byte 1) of the shot type, its
// height variant, distance index and mirror flag, over ms, framing the
// player's camera's targets (0: none).
struct NetCameraShot {
    uint8_t bShot = 1;
    uint8_t type = 0;
    uint8_t variant = 0;
    uint8_t distance = 0;
    uint8_t mirror = 0;
    uint32_t ms = 0;
    uint32_t targetA = 0;
    uint32_t targetB = 0;
};
template <class IO>
bool NetCameraShot_Fields(IO& io, NetCameraShot& m)
{
    return io.U8(m.bShot) && io.U8(m.type) && io.U8(m.variant) && io.U8(m.distance) && io.U8(m.mirror) &&
           io.U32(m.ms) && io.U32(m.targetA) && io.U32(m.targetB);
}

// Host to a slot: the cutscene ends (flag 1).
struct NetCameraEnd {
    uint8_t flag = 1;
};
template <class IO>
bool NetCameraEnd_Fields(IO& io, NetCameraEnd& m)
{
    return io.U8(m.flag);
}

// Host to a slot: a camera path by name, its speed and the script told
// when it ends.
struct NetCameraPath {
    char name[NETMESSAGE_NAMESIZE] = {};
    float speed = 0.0f;
    uint32_t scriptGuid = 0;
};
template <class IO>
bool NetCameraPath_Fields(IO& io, NetCameraPath& m)
{
    return netConversation_Name(io, m.name) && io.F32(m.speed) && io.U32(m.scriptGuid);
}

// Client to host: the path of that script ended for the player of a slot.
struct NetPathEnded {
    uint8_t slot = 0;
    uint32_t scriptGuid = 0;
};
template <class IO>
bool NetPathEnded_Fields(IO& io, NetPathEnded& m)
{
    return io.U8(m.slot) && io.U32(m.scriptGuid);
}

// Host to one player: run this conversation of this file with the flags.
struct NetConvStart {
    char fileName[NETMESSAGE_NAMESIZE] = {};
    char name[NETMESSAGE_NAMESIZE] = {};
    uint32_t flags = 0;
};
template <class IO>
bool NetConvStart_Fields(IO& io, NetConvStart& m)
{
    return netConversation_Name(io, m.fileName) && netConversation_Name(io, m.name) && io.U32(m.flags);
}

// Client to host: a line reached or an answer chosen (its line and section),
// or the end (the result and the aborted flag in those two places).
struct NetConvEvent {
    uint8_t event = 0;
    uint32_t line = 0;
    uint32_t section = 0;
    uint32_t speaker = 0;
    uint32_t duration = 0;  // ms
};
template <class IO>
bool NetConvEvent_Fields(IO& io, NetConvEvent& m)
{
    return io.U8(m.event) && io.U32(m.line) && io.U32(m.section) && io.U32(m.speaker) && io.U32(m.duration);
}

// Host to the players in range: a voice line to subtitle. The speaker is a
// player's name for its own line, else a cast name to localize.
struct NetConvVoice {
    uint8_t bOwn = 0;
    char speaker[NETMESSAGE_NAMESIZE] = {};
    char key[NETMESSAGE_NAMESIZE] = {};
};
template <class IO>
bool NetConvVoice_Fields(IO& io, NetConvVoice& m)
{
    return io.U8(m.bOwn) && netConversation_Name(io, m.speaker) && netConversation_Name(io, m.key);
}

// Host to the customer's player: the shop as the host made it (its list
// file, title, keeper, seed, flags, factors and sell mask) and what is left
// of each entry's stock, in list order.
struct NetShopOpen {
    char listFile[NETMESSAGE_NAMESIZE] = {};
    char titleKey[NETMESSAGE_NAMESIZE] = {};
    uint32_t keeperGuid = 0;
    uint32_t seed = 0;
    uint32_t flags = 0;
    float buyFactor = 1.0f;
    float sellFactor = 1.0f;
    uint32_t sellMask = 0;
    uint8_t count = 0;
    uint8_t stock[NETSHOP_MAXENTRIES] = {};
};
template <class IO>
bool NetShopOpen_Fields(IO& io, NetShopOpen& m)
{
    if (!(netConversation_Name(io, m.listFile) && netConversation_Name(io, m.titleKey) && io.U32(m.keeperGuid) &&
          io.U32(m.seed) && io.U32(m.flags) && io.F32(m.buyFactor) && io.F32(m.sellFactor) &&
          io.U32(m.sellMask) && io.U8(m.count)))
        return false;
    if (m.count > NETSHOP_MAXENTRIES) return false;
    for (uint32_t i = 0; i < m.count; ++i)
        if (!io.U8(m.stock[i])) return false;
    return true;
}

// A trade: the code, then the record id (buy) or the item GUID (sell);
// the host's purchase result carries both.
struct NetShopTrade {
    uint8_t code = 0;
    uint32_t recordId = 0;
    uint32_t itemGuid = 0;
};
template <class IO>
bool NetShopRequest_Fields(IO& io, NetShopTrade& m)
{
    if (!io.U8(m.code)) return false;
    if (m.code == NETSHOP_BUY) return io.U32(m.recordId);
    if (m.code == NETSHOP_SELL) return io.U32(m.itemGuid);
    return m.code == NETSHOP_DONE;
}
template <class IO>
bool NetShopResult_Fields(IO& io, NetShopTrade& m)
{
    if (!io.U8(m.code)) return false;
    if (m.code == NETSHOP_BUY) return io.U32(m.recordId) && io.U32(m.itemGuid);
    return m.code == NETSHOP_SELL && io.U32(m.itemGuid);
}
