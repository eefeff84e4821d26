// The session's messages over the headless transport: the player table and
// the names after it, departures on both sides, the ping's round trip, and
// the player messages as a peer sends them, each checked field by field.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/RPG/disciplineTables.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netActor.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netSessionFixture.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdString.h"
#include "platform/platNet.h"
#include "platform/platTime.h"
#include "support/netPacketWriter.h"

namespace {

TEST_F(SessionMessages, ThePlayerTableCarriesAReservedWordOnlyForTakenSlotsAndTheNamesFollow)
{
    PlatNetSession* dp = Host();
    netGame.sessionState = NETGAME_SESSION_INPROGRESS;
    const uint32_t a = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Wren");
    AddClient(dp, 3, NETPLAYER_STATE_JOINED, "Ada");
    ASSERT_EQ(netGame.SendPlayerTable(a), 1);
    const auto sent = Sent(dp);
    ASSERT_EQ(sent.size(), 4u);  // the table, then the three names
    EXPECT_EQ(sent[0].first, a);
    const NetMessage& t = sent[0].second;
    ASSERT_EQ(t.type, NETMSG_PLAYER_TABLE);
    const std::vector<uint8_t> want = NetPayloadWriter()
                                          .U8(2)
                                          .U8(NETPLAYER_ROLE_SERVER).U8(NETPLAYER_STATE_INGAME).U32(0)
                                          .U8(0).U8(0)
                                          .U8(NETPLAYER_ROLE_CLIENT).U8(NETPLAYER_STATE_INGAME).U32(0)
                                          .U8(NETPLAYER_ROLE_CLIENT).U8(NETPLAYER_STATE_JOINED).U32(0)
                                          .U8(0).U8(0)  // slot 5, free: two bytes
                                          .U8(0).U8(0)
                                          .U8(0).U8(0)
                                          .U8(0).U8(0)
                                          .Bytes();
    EXPECT_EQ(std::vector<uint8_t>(t.payload, t.payload + t.size), want);
    EXPECT_EQ(sent[2].second.type, NETMSG_PLAYER_NAME);
    EXPECT_EQ(sent[2].second.payload[0], 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(sent[2].second.payload + 1), "Wren");
    // Without an id it goes to every connected client.
    netGame.SendPlayerTable(0);
    EXPECT_EQ(Sent(dp).size(), 8u);
}

TEST_F(SessionMessages, AClientTakesAWholeTableOrNone)
{
    BeClient(3);
    const std::vector<uint8_t> good = NetPayloadWriter()
                                          .U8(2)
                                          .U8(2).U8(4).U32(0)
                                          .U8(1).U8(3).U32(7)
                                          .U8(0).U8(0)
                                          .U8(1).U8(4).U32(0)
                                          .U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0).U8(0)
                                          .Bytes();
    std::vector<uint8_t> cut(good.begin(), good.end() - 1);
    std::vector<uint8_t> role = good;
    role[1] = 3;
    for (const auto& bad : {cut, role}) {
        NetMessage m = Received(NETMSG_PLAYER_TABLE, bad, 1);
        EXPECT_EQ(netGame.DispatchClient(m), 0);
        EXPECT_FALSE(netGame.aPlayers[1].IsConnected());
        EXPECT_EQ(netGame.sessionState, 0u);
    }
    NetMessage m = Received(NETMSG_PLAYER_TABLE, good, 1);
    ASSERT_EQ(netGame.DispatchClient(m), 1);
    EXPECT_EQ(netGame.sessionState, 2u);
    EXPECT_EQ(netGame.aPlayers[1].state, NETPLAYER_STATE_READY);
    EXPECT_EQ(netGame.aPlayers[1].reserved, 7u);
    // A table that frees the receiver's own record does not end its session.
    std::vector<uint8_t> freed = good;
    freed[12] = freed[13] = 0;
    freed.erase(freed.begin() + 14, freed.begin() + 18);
    NetMessage f = Received(NETMSG_PLAYER_TABLE, freed, 1);
    ASSERT_EQ(netGame.DispatchClient(f), 1);
    EXPECT_TRUE(netGame.IsClient());
}

// A client that leaves of its own accord says so, and is told to the rest
// as leaving; one whose stream just goes is told as having lost the
// connection. Either way every client hears it, those in the lobby too.
TEST_F(SessionMessages, AClientAnnouncesOnlyItselfAndTheHostTellsTheRestHowEachWent)
{
    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("UI_NET_HASLEFT", "has left the game.");
    gameString_Add("UI_NET_HASDISCONNECTED", "has lost the connection.");
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Wren");
    const uint32_t b = AddClient(dp, 3, NETPLAYER_STATE_INGAME, "Ada");
    const uint32_t d = AddClient(dp, 5, NETPLAYER_STATE_JOINED, "Dell");  // still in the lobby
    NetMessage other = Received(NETMSG_PLAYER_LEFT, {3}, a);
    EXPECT_EQ(netGame.DispatchServer(other), 0);
    NetMessage huge = Received(NETMSG_PLAYER_LEFT, {200}, a);
    EXPECT_EQ(netGame.DispatchServer(huge), 0);
    EXPECT_TRUE(Sent(dp).empty());
    EXPECT_TRUE(netGame.aPlayers[3].IsConnected());

    // Wren leaves: the slot goes at once, and the others hear it.
    NetMessage mine = Received(NETMSG_PLAYER_LEFT, {2}, a);
    EXPECT_EQ(netGame.DispatchServer(mine), 1);
    EXPECT_FALSE(netGame.aPlayers[2].IsConnected());
    const auto told = Sent(dp);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(told[0].first, b);
    EXPECT_EQ(told[0].second.type, NETMSG_PLAYER_LEFT);
    EXPECT_EQ(std::vector<uint8_t>(told[0].second.payload, told[0].second.payload + 4),
              (std::vector<uint8_t>{2, 0, 0, 0}));
    EXPECT_EQ(told[1].first, b);
    EXPECT_EQ(told[1].second.type, NETMSG_THING_DESTROY);  // the leaver's character goes from their world
    EXPECT_EQ(told[2].first, d);
    EXPECT_EQ(told[2].second.type, NETMSG_PLAYER_LEFT);
    ASSERT_EQ(Lines(box).size(), 1u);
    EXPECT_EQ(Lines(box)[0], "Wren has left the game.");
    // Its stream closing after that is nobody's lost connection.
    EXPECT_EQ(netGame.PlayerLeft(a), 0);
    EXPECT_TRUE(Sent(dp).empty());
    EXPECT_EQ(Lines(box).size(), 1u);

    // Ada's stream goes without a word.
    EXPECT_EQ(netGame.PlayerLeft(b), 1);
    EXPECT_FALSE(netGame.aPlayers[3].IsConnected());
    const auto lost = Sent(dp);
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].first, d);
    EXPECT_EQ(lost[0].second.payload[0], 3);
    ASSERT_EQ(Lines(box).size(), 2u);
    EXPECT_EQ(Lines(box)[1], "Ada has lost the connection.");
    // Nothing meant for a leaver waits in its slot for the next player there.
    const uint32_t c = AddClient(dp, 2, NETPLAYER_STATE_JOINED, "Cole");
    for (const auto& [to, m] : Sent(dp)) EXPECT_NE(to, c) << "type " << m.type;
    gameString_Shutdown();
}

TEST_F(SessionMessages, AClientFreesTheSlotOfAPlayerWhoLeftAndEndsTheGameWhenTheHostDoes)
{
    BeClient(3);
    NetPlayer& wren = netGame.aPlayers[2];
    wren.role = NETPLAYER_ROLE_CLIENT;
    wren.state = NETPLAYER_STATE_INGAME;
    wren.pActor = Character("Wren");
    stdString_Copy(wren.name, sizeof wren.name, "Wren");
    for (uint8_t slot : {uint8_t{3}, uint8_t{200}}) {
        NetMessage m = Received(NETMSG_PLAYER_LEFT, {slot, 0, 0, 0}, 1);
        EXPECT_EQ(netGame.DispatchClient(m), 0) << int(slot);
    }
    EXPECT_TRUE(netGame.IsClient());
    NetMessage left = Received(NETMSG_PLAYER_LEFT, {2, 0, 0, 0}, 1);
    EXPECT_EQ(netGame.DispatchClient(left), 1);
    EXPECT_FALSE(wren.IsConnected());
    EXPECT_EQ(gameThing_numLive, 0u);
    EXPECT_EQ(mainSequence.request, 0u);
    NetMessage host = Received(NETMSG_PLAYER_LEFT, {0, 0, 0, 0}, 1);
    EXPECT_EQ(netGame.DispatchClient(host), 1);
    const std::vector<std::string> lines = Lines(box);  // each name, then "UI_NET_HASLEFT"
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Wren ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("Host ", 0), 0u);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_MAINMENU);
}

// A client still in the lobby lets a departed player's slot go as well, and
// its lobby's chat says who left.
TEST_F(SessionMessages, AClientInTheLobbyFreesTheSlotOfAPlayerWhoLeft)
{
    BeClient(3);
    netGame.Local().state = NETPLAYER_STATE_JOINED;
    UiTextBox chat;
    struct LobbyUp {
        explicit LobbyUp(UiTextBox* p)
        {
            netLobby.state = NETLOBBY_STATE_JOINED;
            netLobby.pChatOutput = p;
        }
        ~LobbyUp() { netLobby = NetLobby{}; }
    } lobby(&chat);
    NetPlayer& wren = netGame.aPlayers[2];
    wren.role = NETPLAYER_ROLE_CLIENT;
    wren.state = NETPLAYER_STATE_JOINED;
    wren.pActor = Character("Wren");
    stdString_Copy(wren.name, sizeof wren.name, "Wren");
    NetMessage left = Received(NETMSG_PLAYER_LEFT, {2, 0, 0, 0}, 1);
    EXPECT_EQ(netGame.DispatchClient(left), 1);
    EXPECT_FALSE(wren.IsConnected());
    EXPECT_EQ(gameThing_numLive, 0u);
    ASSERT_EQ(Lines(chat).size(), 1u);
    EXPECT_EQ(Lines(chat)[0].rfind("Wren ", 0), 0u);
    // The host gone: the lobby leaves the game, its chat having said who
    // left, and adds no word of the player leaving it.
    NetMessage host = Received(NETMSG_PLAYER_LEFT, {0, 0, 0, 0}, 1);
    EXPECT_EQ(netGame.DispatchClient(host), 1);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    EXPECT_FALSE(netGame.Local().IsConnected());
    ASSERT_EQ(Lines(chat).size(), 2u);
    EXPECT_EQ(Lines(chat)[1].rfind("Host ", 0), 0u);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_MAINMENU);
}

TEST_F(SessionMessages, APingComesBackToItsSenderAndTheClientPrintsTheRoundTrip)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Wren");
    NetMessage ping = Received(NETMSG_PING, NetPayloadWriter().U32(9000).Bytes(), a);
    EXPECT_EQ(netGame.DispatchServer(ping), 1);
    const auto sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, a);
    EXPECT_EQ(sent[0].second.type, NETMSG_PING);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].second.payload, sent[0].second.payload + 4),
              NetPayloadWriter().U32(9000).Bytes());
    EXPECT_TRUE(Lines(box).empty());  // the host prints nothing
    netGame.SendPing();               // nor does it ping
    EXPECT_TRUE(Sent(dp).empty());

    for (NetPlayer& p : netGame.aPlayers) p.Drop();
    netGame.Close();
    BeClient(2);
    stdClock.lastTime = 9875;
    netGame.SendPing();
    EXPECT_EQ(netMessage_aPackets[0].length, 6u);
    EXPECT_EQ(netMessage_aPackets[0].data[1], NETMSG_PING);
    EXPECT_EQ(netMessage_aPackets[0].data[2] | netMessage_aPackets[0].data[3] << 8, 9875);
    netMessage_ClearPackets();
    NetMessage echo = Received(NETMSG_PING, NetPayloadWriter().U32(9875).Bytes(), 1);
    EXPECT_EQ(netGame.DispatchClient(echo), 1);
    EXPECT_EQ(Lines(box), std::vector<std::string>{"Ping reply, 125 msec"});
    NetMessage empty = Received(NETMSG_PING, {}, 1);
    EXPECT_EQ(netGame.DispatchClient(empty), 0);
}

TEST_F(SessionMessages, DisciplinesGoFiveAMessageAndAShortLastOneEndsWithTheEndMark)
{
    std::vector<KddRow> rows;
    const char* names[] = {"d0", "d1", "d2", "d3", "d4", "d5", "d6", "d7", "d8", "d9"};
    for (const char* n : names) rows.push_back(disciplineTables_Row(n));
    ASSERT_EQ(disciplineTables_Load(rows), 10);
    BeClient(2);
    GamePlayer* mine = Character("Me");
    netGame.Local().pActor = mine;
    // Known disciplines in the order they were learned (the list holds the
    // newest first).
    auto learn = [&](int i) {
        RpgDisciplineInstance* d = mine->AddDiscipline(names[i], 0);
        ASSERT_NE(d, nullptr);
        d->level = i % 5;
    };
    struct Case {
        int count;
        std::vector<uint32_t> sizes;
    } cases[] = {{7, {5 * 33, 3 * 33}}, {10, {5 * 33, 5 * 33}}};
    int known = 0;
    for (const Case& c : cases) {
        while (known < c.count) learn(known++);
        netMessage_ClearPackets();
        netGame.ReportDisciplines(0);
        const std::vector<NetMessage> sent = InPacket(netMessage_aPackets[0]);
        ASSERT_EQ(sent.size(), c.sizes.size()) << c.count;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].type, NETMSG_DISCIPLINES);
            EXPECT_EQ(sent[i].size, c.sizes[i]) << c.count;
        }
        if (c.count == 7) {
            EXPECT_STREQ(reinterpret_cast<const char*>(sent[1].payload + 66), "end");
        }
    }
    for (RpgDisciplineInstance* d = mine->pDisciplines; d; d = d->pNext) d->flags &= ~DISCINST_FLAG_CHANGED;
    // Only the changed ones: one, and the end mark; the flag is cleared as it goes.
    mine->FindDiscipline("d3")->flags |= DISCINST_FLAG_CHANGED;
    netMessage_ClearPackets();
    netGame.ReportDisciplines(1);
    std::vector<NetMessage> changed = InPacket(netMessage_aPackets[0]);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].size, 2 * 33u);
    EXPECT_STREQ(reinterpret_cast<const char*>(changed[0].payload), "d3");
    netMessage_ClearPackets();
    netGame.ReportDisciplines(1);
    EXPECT_EQ(netMessage_aPackets[0].length, 0u);

    // The host takes the first report (the join's) from the client's slot, and only from it.
    std::vector<NetMessage> report;
    netGame.ReportDisciplines(0);
    report = InPacket(netMessage_aPackets[0]);
    netMessage_ClearPackets();
    netGame.Local().pActor = nullptr;
    netGame.Local() = NetPlayer{};
    netGame.localSlot = 0;
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 2, NETPLAYER_STATE_JOINED, "Wren");
    GameActor* wren = netGame.aPlayers[2].pActor;
    NetMessage from = report[0];
    from.senderId = a;
    from.senderSlot = 2;
    EXPECT_EQ(netGame.DispatchServer(from), 1);  // d9 to d5
    EXPECT_EQ(wren->GetDisciplineLevel("d9"), 4);
    EXPECT_EQ(wren->GetDisciplineLevel("d5"), 0);
    NetMessage stranger = report[1];
    stranger.senderId = 77;
    stranger.senderSlot = -1;
    EXPECT_EQ(netGame.DispatchServer(stranger), 0);
    EXPECT_EQ(wren->FindDiscipline("d4"), nullptr);
    mine->Delete();
}

TEST_F(SessionMessages, WhatTheHostSaysOfASlotMakesThatPlayersCharacterOnAClient)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Wren");
    AddClient(dp, 4, NETPLAYER_STATE_READY, "Ada");
    GameActor* ada = netGame.aPlayers[4].pActor;
    ada->team = 4;
    ada->actorType = 2;
    netGame.SendPlayerInfo(4, a);
    const auto sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    NetMessage info = sent[0].second;
    EXPECT_EQ(info.size, 1u + 1 + 32 + 32 + 4 + 4 + 3);
    const uint32_t guid = ada->GetGUID();
    // Another program: the client in slot 2 hears of slot 4.
    for (NetPlayer& p : netGame.aPlayers) p.Drop();
    netGame.Close();
    BeClient(2);
    ASSERT_EQ(gameThing_numLive, 0u);
    info.senderId = 1;
    EXPECT_EQ(netGame.DispatchClient(info), 1);
    GameActor* seen = netGame.aPlayers[4].pActor;
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->GetGUID(), guid);
    EXPECT_STREQ(static_cast<GamePlayer*>(seen)->playerName, "Ada");
    EXPECT_EQ(seen->team, 4);
    EXPECT_EQ(seen->actorType, 2);
    EXPECT_EQ(netGame.aPlayers[4].state, NETPLAYER_STATE_READY);
    // Cut short, it is refused.
    info.size = 40;
    netGame.aPlayers[4].Drop();
    EXPECT_EQ(netGame.DispatchClient(info), 0);
    EXPECT_EQ(netGame.aPlayers[4].pActor, nullptr);
}

}  // namespace

namespace {

// Humanity lost in a session does not end the game: the host sends every
// player whose humanity is gone into frenzy, and only those.
TEST_F(SessionMessages, LostHumanityInASessionSendsThosePlayersIntoFrenzyAndTheGameGoesOn)
{
    PlatNetSession* dp = Host();
    const uint32_t wrenId = AddClient(dp, 1, NETPLAYER_STATE_INGAME, "Wren");
    AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Moss");
    GameActor* wren = netGame.aPlayers[1].pActor;
    GameActor* moss = netGame.aPlayers[2].pActor;
    ASSERT_TRUE(wren && moss);
    wren->stats[RPG_STAT_HUMANITY] = 0.0f;
    moss->stats[RPG_STAT_HUMANITY] = 3.0f;
    Sent(dp);
    EXPECT_EQ(mainSequence.DoEndGame(MAINSEQUENCE_ENDGAME_HUMANITY), 0);
    std::vector<uint32_t> frenzied;
    for (auto& [to, m] : Sent(dp)) {
        if (m.type != NETMSG_ACTION) continue;
        NetMessageReader r(m);
        NetActionEvent e;
        ASSERT_TRUE(NetActionEvent_Fields(r, e));
        if (e.code == NETACTOR_EVENT_FRENZY) frenzied.push_back(e.actorGuid);
        EXPECT_EQ(to, wrenId);
    }
    EXPECT_EQ(frenzied, std::vector<uint32_t>{wren->GetGUID()});
    EXPECT_EQ(mainSequence.request, 0u);
    EXPECT_FALSE(wren->actorFlags & ACTOR_FLAG_DEAD);
}

// A player who goes while the host's round of advancement is at its turn
// hands the round on to the next player waiting; the last one's going ends it.
TEST_F(SessionMessages, APlayerWhoGoesDuringItsAdvancementTurnHandsTheRoundOn)
{
    struct AdvanceRules {
        AdvanceRules() { rpgAdvance_Startup(); }
        ~AdvanceRules() { rpgAdvance_Shutdown(); }
    } rules;
    PlatNetSession* dp = Host();
    netGame.Local().pActor = Character("Host");
    const uint32_t wren = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Wren");
    const uint32_t moss = AddClient(dp, 4, NETPLAYER_STATE_INGAME, "Moss");
    rpgAdvance_BeginHost();
    ASSERT_EQ(rpgAdvance_pPlayer, netGame.Local().pActor);
    ASSERT_EQ(rpgAdvance_Next(), 1);
    ASSERT_EQ(rpgAdvance_pPlayer, netGame.aPlayers[2].pActor);
    EXPECT_EQ(netGame.PlayerLeft(wren), 1);
    EXPECT_EQ(rpgAdvance_pPlayer, netGame.aPlayers[4].pActor);
    EXPECT_EQ(netGame.PlayerLeft(moss), 1);
    EXPECT_EQ(rpgAdvance_pPlayer, nullptr);
}

// The host's round ends a client's turn with its new figures and the message
// that its advancement is over; the host's own turn sends nothing.
TEST_F(SessionMessages, TheHostsRoundTellsEachClientItsTurnEnded)
{
    struct AdvanceRules {
        AdvanceRules() { rpgAdvance_Startup(); }
        ~AdvanceRules() { rpgAdvance_Shutdown(); }
    } rules;
    PlatNetSession* dp = Host();
    netGame.Local().pActor = Character("Host");
    const uint32_t wren = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Wren");
    AddClient(dp, 4, NETPLAYER_STATE_INGAME, "Moss");
    rpgAdvance_BeginHost();
    Sent(dp);
    const auto advances = [&] {
        std::vector<std::pair<uint32_t, NetPlayerAdvance>> out;
        for (auto& [to, m] : Sent(dp)) {
            if (m.type != NETMSG_PLAYER_ADVANCE) continue;
            NetMessageReader r(m);
            NetPlayerAdvance a;
            EXPECT_TRUE(NetPlayerAdvance_Fields(r, a));
            out.emplace_back(to, a);
        }
        return out;
    };
    ASSERT_EQ(rpgAdvance_Next(), 1);  // the host's own turn ends
    EXPECT_TRUE(advances().empty());
    ASSERT_EQ(rpgAdvance_Next(), 1);  // Wren's
    const auto sent = advances();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, wren);
    EXPECT_EQ(sent[0].second.guid, netGame.aPlayers[2].pActor->GetGUID());
    EXPECT_EQ(sent[0].second.value, 0u);
    EXPECT_EQ(rpgAdvance_Next(), 0);  // Moss's, the last
    EXPECT_EQ(advances().size(), 1u);
}

}  // namespace
