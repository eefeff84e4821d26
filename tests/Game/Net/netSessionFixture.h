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
#include "Game/Net/netTestMessages.h"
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

NetMessage Received(uint32_t type, const std::vector<uint8_t>& payload, uint32_t fromId)
{
    return netTest_Received(type, payload, fromId);
}

std::vector<std::string> Lines(const UiTextBox& box)
{
    std::vector<std::string> out;
    for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
    return out;
}

std::vector<NetMessage> InPacket(const NetPacket& packet) { return netTest_InPacket(packet); }

class SessionMessages : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        // What other tests left in the packets is no part of this session.
        netTest_StartHeadless();
        Templates({{"hero", {{"type", "7"}}}});
        platTime_SetSource(Now);
        g_now = 10000;
        cuiStatusBar_pOutput = &box;
        mainSequence = MainSequence{};
    }
    void TearDown() override
    {
        cuiStatusBar_pOutput = nullptr;
        rpgDiscipline_Shutdown();
        netTest_EndSession();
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
        return netTest_AddClient(dp, slot, state, name);
    }
    static std::vector<std::pair<uint32_t, NetMessage>> Sent(PlatNetSession* dp) { return netTest_Sent(dp); }
    // This program as a client in a slot, the host in slot 0.
    void BeClient(uint32_t slot)
    {
        netTest_BeClient(slot, NETPLAYER_STATE_INGAME);
        stdString_Copy(netGame.aPlayers[0].name, sizeof netGame.aPlayers[0].name, "Host");
    }

    UiTextBox box;
};

}  // namespace
