#pragma once
// Both sides of a session in one process, in the sample hall over the
// headless transport: the host with its own character (the hero) and Wren's
// client in slot 2, or this program as Wren's client. A test plays one side,
// takes what it sent off the transport, ends the session and hands those
// messages to the other side's dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestMessages.h"
#include "Game/Sim/simThing.h"
#include "base/stdString.h"
#include "platform/platNet.h"
#include "platform/platTime.h"

// A received message of a payload description, as from a transport id.
template <class M, class F>
NetMessage netSides_Message(uint32_t type, M m, F fields, uint32_t fromId)
{
    NetMessage out;
    NetMessageWriter w(out, type);
    fields(w, m);
    out.size = out.cursor;
    out.cursor = 0;
    out.senderId = fromId;
    out.senderSlot = netGame.FindSlotById(fromId);
    return out;
}

// The clock during the tests: 1 h 2 min 3.456 s, 123456 ms into the hour.
constexpr uint32_t netSides_kClock = 3723456;

class NetSidesTest : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        netPlayer_Shutdown();
        netMessage_Reset();
        platNet_SetHeadless(true);
        s_now = netSides_kClock;
        platTime_SetSource([] { return s_now; });
        Templates({{"hero", sampleLevel_WalkerMods("7")}, {"man", sampleLevel_WalkerMods("0")}});
        hero = Actor("hero", 40, 128);
        wren = Actor("hero", 60, 160);
        foe = Actor("man", 80, 128);
    }
    void TearDown() override
    {
        EndSession();
        // The actors go with their effects before any table does.
        simControl_pCurrentControl = nullptr;
        if (w) w->Destroy();
        w = nullptr;
        platNet_SetHeadless(false);
        platTime_SetSource(nullptr);
        netPlayer_Shutdown();
        SampleLevelTest::TearDown();
    }

    GameActor* Actor(const char* name, float x, float y)
    {
        auto* a = static_cast<GameActor*>(Place(name, x, y));
        EXPECT_NE(a, nullptr);
        simThing_FindFloors(w);
        for (float& s : a->soaks) s = 0.0f;
        a->health = a->maxHealth = 100.0f;
        a->team = a->IsPlayer() ? 1 : 3;
        return a;
    }
    GameItem* Carried(GameActor* a, const char* name)
    {
        auto* it = static_cast<GameItem*>(Place(name, a->matrix.pos.x, a->matrix.pos.y));
        EXPECT_NE(it, nullptr);
        EXPECT_EQ(a->PickUpItem(it, 0), 1);
        return it;
    }

    // The headless host, its own character the hero; Wren plays slot 2.
    void Host()
    {
        EXPECT_EQ(netGame.Host("Evening", "", nullptr, 0), 1);
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        netGame.Local().pActor = hero;
        dp = netMain_pDirectPlay;
        NetPlayer& r = netGame.aPlayers[2];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = NETPLAYER_STATE_INGAME;
        r.id = dp->AddHeadlessClient();
        r.pActor = wren;
        stdString_Copy(r.name, sizeof r.name, "Wren");
        wrenId = r.id;
    }
    // This program as Wren's client in slot 2, the host in slot 0.
    void BeClient()
    {
        netTest_BeClient(2, NETPLAYER_STATE_INGAME);
        netGame.aPlayers[0].pActor = hero;
        netGame.Local().pActor = wren;
    }
    // Ends either side's session; the characters stay in the hall.
    void EndSession()
    {
        for (NetPlayer& p : netGame.aPlayers) {
            p.pActor = nullptr;
            p.Drop();
        }
        netGame.Close();
        netMain_Shutdown();
        netGame = NetGame{};
        netMessage_Reset();
        dp = nullptr;
    }
    // What the host sent, cut back into messages, with the id each went to.
    std::vector<std::pair<uint32_t, NetMessage>> Sent() { return netTest_Sent(dp); }
    std::vector<NetMessage> SentOfType(uint32_t type)
    {
        std::vector<NetMessage> out;
        for (auto& [id, m] : Sent())
            if (m.type == type) out.push_back(m);
        return out;
    }
    // A client's last request, as the host receives it from Wren.
    NetMessage LastRequest() const
    {
        NetMessage m = netGame.outMessage;
        m.cursor = 0;
        return m;
    }

    static inline uint32_t s_now = 0;
    GameActor* hero = nullptr;
    GameActor* wren = nullptr;
    GameActor* foe = nullptr;
    PlatNetSession* dp = nullptr;
    uint32_t wrenId = 0;
};
