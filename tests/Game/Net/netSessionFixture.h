#pragma once
// A session on the headless transport for the session's tests: this program
// as the host with clients in their slots, or as a client of a host, the
// messages each side sent cut back apart, and the status bar's lines.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "base/stdString.h"
#include "platform/platNet.h"
#include "platform/platTime.h"

namespace {

uint32_t g_now = 0;
uint32_t Now() { return g_now; }

// One received message as the frame's unpacker leaves it.
NetMessage Received(uint32_t type, const std::vector<uint8_t>& payload, uint32_t fromId)
{
    NetMessage m;
    m.type = type;
    m.size = static_cast<uint32_t>(payload.size());
    std::copy(payload.begin(), payload.end(), m.payload);
    m.senderId = fromId;
    m.senderSlot = netGame.FindSlotById(fromId);
    return m;
}

std::vector<std::string> Lines(const UiTextBox& box)
{
    std::vector<std::string> out;
    for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
    return out;
}

// The messages waiting in a packet, cut apart.
std::vector<NetMessage> InPacket(const NetPacket& packet)
{
    NetPacket p = packet;
    p.fromId = 1;
    std::vector<NetMessage> out;
    uint32_t at = 0;
    NetMessage m;
    while (p.Unpack(&m, &at)) out.push_back(m);
    return out;
}

class SessionMessages : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        netPlayer_Shutdown();
        Templates({{"hero", {{"type", "7"}}}});
        // What other tests left in the packets is no part of this session.
        netMessage_Reset();
        platNet_SetHeadless(true);
        platTime_SetSource(Now);
        g_now = 10000;
        cuiStatusBar_pOutput = &box;
        mainSequence = MainSequence{};
    }
    void TearDown() override
    {
        cuiStatusBar_pOutput = nullptr;
        rpgDiscipline_Shutdown();
        for (NetPlayer& p : netGame.aPlayers) p.Drop();
        netGame.Close();
        netMain_Shutdown();
        netGame = NetGame{};
        netMessage_Reset();
        platNet_SetHeadless(false);
        platTime_SetSource(nullptr);
        netPlayer_Shutdown();
        ThingTest::TearDown();
    }
    static GamePlayer* Character(const char* name) { return netTest_Character("hero", name); }
    // The headless host, with the host's own character in slot 0.
    PlatNetSession* Host()
    {
        EXPECT_EQ(netGame.Host("Evening", "", nullptr, 0), 1);
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        return netMain_pDirectPlay;
    }
    uint32_t AddClient(PlatNetSession* dp, uint32_t slot, uint32_t state, const char* name)
    {
        NetPlayer& r = netGame.aPlayers[slot];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = state;
        r.id = dp->AddHeadlessClient();
        r.pActor = Character(name);
        stdString_Copy(r.name, sizeof r.name, name);
        return r.id;
    }
    // Sends what waits and cuts what went to each id back into messages.
    static std::vector<std::pair<uint32_t, NetMessage>> Sent(PlatNetSession* dp)
    {
        netGame.FlushPackets();
        std::vector<std::pair<uint32_t, NetMessage>> out;
        for (const PlatNetMessage& pm : dp->TakeSent()) {
            NetPacket p;
            p.length = static_cast<uint32_t>(pm.data.size());
            std::copy(pm.data.begin(), pm.data.end(), p.data);
            p.fromId = 1;
            uint32_t at = 0;
            NetMessage m;
            while (p.Unpack(&m, &at)) out.emplace_back(pm.fromId, m);
        }
        return out;
    }
    // This program as a client in a slot, the host in slot 0.
    void BeClient(uint32_t slot)
    {
        netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
        netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
        netGame.aPlayers[0].id = 1;
        stdString_Copy(netGame.aPlayers[0].name, sizeof netGame.aPlayers[0].name, "Host");
        netGame.localSlot = slot;
        netGame.Local().role = NETPLAYER_ROLE_CLIENT;
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        netGame.hostId = 1;
    }

    UiTextBox box;
};

}  // namespace
