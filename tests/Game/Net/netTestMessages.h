#pragma once
// The messages of a session's tests: one as a transport id delivers it, what
// the headless transport carried to each id cut back into messages, what a
// client has waiting for its host, and the slot records of this program as
// a client of a host.

#include <algorithm>
#include <utility>
#include <vector>

#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestPlayers.h"
#include "base/stdString.h"
#include "platform/platNet.h"

// A received message as the frame's unpacker leaves it.
inline NetMessage netTest_Received(uint32_t type, const std::vector<uint8_t>& payload, uint32_t fromId)
{
    NetMessage m;
    m.type = type;
    m.size = static_cast<uint32_t>(payload.size());
    std::copy(payload.begin(), payload.end(), m.payload);
    m.senderId = fromId;
    m.senderSlot = netGame.FindSlotById(fromId);
    return m;
}

// The messages waiting in a packet, cut apart as from a player (not the
// transport itself).
inline std::vector<NetMessage> netTest_InPacket(const NetPacket& packet)
{
    NetPacket p = packet;
    p.fromId = 1;
    std::vector<NetMessage> out;
    uint32_t at = 0;
    NetMessage m;
    while (p.Unpack(&m, &at)) out.push_back(m);
    return out;
}

// What a client has queued for its host.
inline std::vector<NetMessage> netTest_ToHost() { return netTest_InPacket(netMessage_aPackets[0]); }

// Sends what waits and cuts what went to each id back into messages, each
// as from the host's player.
inline std::vector<std::pair<uint32_t, NetMessage>> netTest_Sent(PlatNetSession* dp)
{
    netGame.FlushPackets();
    std::vector<std::pair<uint32_t, NetMessage>> out;
    for (const PlatNetMessage& pm : dp->TakeSent()) {
        NetPacket p;
        p.length = static_cast<uint32_t>(std::min<size_t>(pm.data.size(), sizeof p.data));
        std::copy(pm.data.begin(), pm.data.begin() + p.length, p.data);
        for (const NetMessage& m : netTest_InPacket(p)) out.emplace_back(pm.fromId, m);
    }
    return out;
}

// This program as the client in a slot (its record in a state), the host's
// player (id 1) in slot 0.
inline void netTest_BeClient(uint32_t slot, uint32_t state)
{
    netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[0].id = 1;
    netGame.localSlot = slot;
    netGame.Local().role = NETPLAYER_ROLE_CLIENT;
    netGame.Local().state = state;
    netGame.hostId = 1;
}

// A session's tests begin with no character chosen, empty packets and the
// headless transport.
inline void netTest_StartHeadless()
{
    netPlayer_Shutdown();
    netMessage_Reset();
    platNet_SetHeadless(true);
}

// A client of the host's headless transport in a slot, playing a new
// character of the "hero" template; its transport id.
inline uint32_t netTest_AddClient(PlatNetSession* dp, uint32_t slot, uint32_t state, const char* pName)
{
    NetPlayer& r = netGame.aPlayers[slot];
    r.role = NETPLAYER_ROLE_CLIENT;
    r.state = state;
    r.id = dp->AddHeadlessClient();
    r.pActor = netTest_Character("hero", pName);
    stdString_Copy(r.name, sizeof r.name, pName);
    return r.id;
}

// Ends the session on either side: every slot dropped (with the characters
// no local player plays), the transport shut and the packets emptied.
inline void netTest_EndSession()
{
    for (NetPlayer& p : netGame.aPlayers) p.Drop();
    netGame.Close();
    netMain_Shutdown();
    netGame = NetGame{};
    netMessage_Reset();
}
