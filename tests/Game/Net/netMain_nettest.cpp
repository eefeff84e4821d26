// Hosting and joining on 127.0.0.1: this process's session on one side, a
// transport of the test's own on the other, both in this thread.

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netChat.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netJoin.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "platform/platNet.h"
#include "platform/platTime.h"
#include "support/netPacketWriter.h"

namespace {

constexpr uint32_t LOOPBACK = platNet_Address(127, 0, 0, 1);

void PumpSession(void* p)
{
    static_cast<PlatNetSession*>(p)->Poll();
}

void PumpGame(void*)
{
    if (netMain_pDirectPlay) netMain_pDirectPlay->Poll();
}

PlatNetGuid AppGuid()
{
    PlatNetGuid g;
    std::memcpy(g.bytes, netMain_aApplicationGuid, 16);
    return g;
}

class NetMainTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Hosting gives the character and what it carries numbers of the host's.
        gameThing_Startup();
        pAnna = std::make_unique<GamePlayer>();
        netPlayer_pLocalPlayer = pAnna.get();
        netMain_Startup(1);
        platNet_SetLoopbackOnly(true);
        PlatNetSettings s;
        s.bindAddress = LOOPBACK;
        s.port = 0;
        s.enumTimeoutMs = 1500;
        platNet_SetSettings(s);
    }
    void TearDown() override
    {
        netGame.Close();
        netMain_Shutdown();
        netPlayer_pLocalPlayer = nullptr;
        pAnna.reset();
        gameThing_Shutdown();
        platNet_SetWaitHook(nullptr, nullptr);
        platNet_SetSettings(PlatNetSettings{});
        platNet_SetLoopbackOnly(false);
        aiMain_STEnable();
    }
    void UsePort(uint16_t port)
    {
        PlatNetSettings s = platNet_GetSettings();
        s.port = port;
        platNet_SetSettings(s);
    }
    // A session of the test's own for the game to join.
    void HostOwn(const char* password, uint32_t maxPlayers = NETMAIN_MAXPLAYERS)
    {
        PlatNetSessionDesc d;
        d.application = AppGuid();
        std::snprintf(d.name, sizeof d.name, "%s", "Elsewhere");
        std::snprintf(d.password, sizeof d.password, "%s", password);
        d.maxPlayers = maxPlayers;
        ASSERT_EQ(other.Host(d), PLATNET_OK);
        uint32_t id = 0;
        ASSERT_EQ(other.CreatePlayer(true, &id), PLATNET_OK);
        UsePort(other.GetPort());
        platNet_SetWaitHook(PumpSession, &other);
    }
    int JoinOwn(const char* password)
    {
        return netGame.Join("Anna", htonl(LOOPBACK), nullptr, "Anna", password);
    }
    // The test's own side's next message, within two seconds.
    bool ReceiveOwn(uint32_t* pFrom, std::vector<uint8_t>* pData)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            if (netMain_pDirectPlay) netMain_pDirectPlay->Poll();
            uint8_t buf[PLATNET_MAXMESSAGE];
            uint32_t len = sizeof buf;
            if (other.Receive(pFrom, buf, &len) == PLATNET_OK) {
                pData->assign(buf, buf + len);
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Frames of the game until it has dispatched a message, within two seconds.
    int UpdateUntilDispatched()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            other.Poll();
            if (int n = netGame.Update()) return n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return 0;
    }

    // The host's game in play and the test's own side joined over loopback as
    // a client seated in slot 1 under the name Wren; its transport id back.
    void HostWithWrenSeated(uint32_t* pId)
    {
        ASSERT_EQ(netGame.Host("Hall of Ash", "host", nullptr, 0), 1);
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        UsePort(netMain_pDirectPlay->GetPort());
        platNet_SetWaitHook(PumpGame, nullptr);
        std::vector<PlatNetSessionDesc> found;
        ASSERT_EQ(other.EnumSessions(LOOPBACK, AppGuid(), &found, NETMAIN_MAXSESSIONS), PLATNET_OK);
        ASSERT_EQ(found.size(), 1u);
        ASSERT_EQ(other.Join(LOOPBACK, found[0]), PLATNET_OK);
        ASSERT_EQ(other.CreatePlayer(false, pId), PLATNET_OK);
        EXPECT_EQ(UpdateUntilDispatched(), 1);  // the transport's word of the new player
        NetPlayer& r = netGame.aPlayers[1];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = NETPLAYER_STATE_INGAME;
        r.id = *pId;
        std::snprintf(r.name, sizeof r.name, "%s", "Wren");
    }

    std::unique_ptr<GamePlayer> pAnna;
    PlatNetSession other;
};

TEST_F(NetMainTest, HostingMakesTheServerPlayerThatClientsFindAndJoin)
{
    aiMain_STDisable();
    ASSERT_EQ(netGame.Host("Hall of Ash", "host", "ravens", 0), 1);
    EXPECT_TRUE(netGame.IsServer());
    EXPECT_FALSE(aiMain_GetMainFlags() & AIMAIN_STDISABLED);  // the session's world thinks
    EXPECT_EQ(netGame.hostId, PLATNET_SERVERID);
    EXPECT_EQ(netGame.Local().id, PLATNET_SERVERID);
    EXPECT_EQ(netGame.sessionState, 1u);
    EXPECT_EQ(netGame.bStorytellerMode, 1u);
    EXPECT_STREQ(netGame.sessionName, "Hall of Ash");
    EXPECT_EQ(netGame.Local().pActor, pAnna.get());
    EXPECT_EQ(pAnna->team, 0);
    EXPECT_NE(pAnna->GetGUID(), 0u);
    UsePort(netMain_pDirectPlay->GetPort());
    platNet_SetWaitHook(PumpGame, nullptr);

    std::vector<PlatNetSessionDesc> found;
    ASSERT_EQ(other.EnumSessions(LOOPBACK, AppGuid(), &found, NETMAIN_MAXSESSIONS), PLATNET_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].name, "Hall of Ash");
    EXPECT_EQ(found[0].bPassword, 1u);
    EXPECT_EQ(found[0].maxPlayers, NETMAIN_MAXPLAYERS);
    EXPECT_EQ(std::memcmp(found[0].instance.bytes, netGame.sessionGuid, 16), 0);

    PlatNetSessionDesc d = found[0];
    std::snprintf(d.password, sizeof d.password, "%s", "ravens");
    ASSERT_EQ(other.Join(LOOPBACK, d), PLATNET_OK);
    uint32_t id = 0;
    ASSERT_EQ(other.CreatePlayer(false, &id), PLATNET_OK);
    // The transport's word of the new player is the first message.
    EXPECT_EQ(UpdateUntilDispatched(), 1);
    EXPECT_EQ(netGame.inMessage.type, NETMSG_SYSTEM);

    const std::vector<uint8_t> packet =
        netPacketWriter_Build({{NETMSG_PING, NetPayloadWriter().U32(1234).Bytes()}, {NETMSG_CHAT_REQUEST, {'h', 'i'}}});
    ASSERT_GE(other.Send(id, PLATNET_SERVERID, packet.data(), static_cast<uint32_t>(packet.size())), 0);
    EXPECT_EQ(UpdateUntilDispatched(), 2);
    EXPECT_EQ(netGame.inMessage.senderId, id);
    EXPECT_EQ(netGame.inMessage.type, NETMSG_CHAT_REQUEST);
    // The host answers a ping to its sender, unchanged; to an id with no
    // slot it goes at once.
    uint32_t from = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    EXPECT_EQ(got, netPacketWriter_Build({{NETMSG_PING, NetPayloadWriter().U32(1234).Bytes()}}));

    // So does any message to such an id.
    netGame.outMessage.Begin(NETMSG_JOIN_RESULT);
    netGame.outMessage.WriteU8(1);
    ASSERT_EQ(netGame.outMessage.SendToId(id, 1), 1);
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    EXPECT_EQ(from, PLATNET_SERVERID);
    EXPECT_EQ(got, netPacketWriter_Build({{NETMSG_JOIN_RESULT, {1}}}));

    // Closing the session loses it for the client.
    EXPECT_EQ(netGame.Close(), 1);
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    EXPECT_EQ(from, PLATNET_SYSTEMID);
    EXPECT_EQ(got, netPacketWriter_SystemMessage(PLATNET_SYS_SESSIONLOST, 0));
}

TEST_F(NetMainTest, HostingAgainReleasesTheFirstTransport)
{
    ASSERT_EQ(netGame.Host("first", "", nullptr, 0), 1);
    // The same port again: only free when the first session let it go.
    UsePort(netMain_pDirectPlay->GetPort());
    netGame.Close();
    ASSERT_EQ(netGame.Host("first", "", nullptr, 0), 1);
    EXPECT_EQ(netGame.Host("second", "", nullptr, 0), 1);
    EXPECT_STREQ(netGame.sessionName, "second");
}

TEST_F(NetMainTest, HostingWhereTheGuardForbidsGivesTheAddressFailure)
{
    PlatNetSettings s = platNet_GetSettings();
    s.bindAddress = 0;
    platNet_SetSettings(s);
    EXPECT_EQ(netGame.Host("anywhere", "", nullptr, 0), -1);
    EXPECT_FALSE(netGame.IsServer());
    EXPECT_FALSE(netGame.Local().IsConnected());
}

TEST_F(NetMainTest, JoiningGetsAnIdAndSendsThroughTheHostsPacket)
{
    HostOwn("");
    ASSERT_EQ(JoinOwn(nullptr), 0);
    EXPECT_TRUE(netGame.IsClient());
    EXPECT_EQ(netGame.hostId, PLATNET_SERVERID);
    EXPECT_EQ(netGame.Local().id, PLATNET_FIRSTCLIENTID);
    EXPECT_STREQ(netGame.Local().name, "Anna");
    EXPECT_EQ(netGame.sessionState, 1u);
    ASSERT_EQ(netMain_numSessions, 1u);
    EXPECT_STREQ(netMain_aSessions[0].name, "Elsewhere");

    uint32_t from = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    EXPECT_EQ(got, netPacketWriter_SystemMessage(PLATNET_SYS_CREATEPLAYER, PLATNET_FIRSTCLIENTID));

    // The join request waits in the host's packet, and what is sent next
    // goes behind it.
    const uint32_t request = 2 + NETJOIN_REQUESTSIZE;
    EXPECT_EQ(netMessage_aPackets[0].length, request);
    netGame.outMessage.Begin(NETMSG_PING);
    netGame.outMessage.WriteU32(99);
    ASSERT_EQ(netGame.SendToHost(netGame.outMessage, 0), 1);
    EXPECT_EQ(netMessage_aPackets[0].length, request + 6);
    EXPECT_EQ(netMain_Update(), 1);  // the frame sends it
    EXPECT_EQ(netMessage_aPackets[0].length, 0u);
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    EXPECT_EQ(from, PLATNET_FIRSTCLIENTID);
    ASSERT_EQ(got.size(), request + 6);
    EXPECT_EQ(got[0], NETJOIN_REQUESTSIZE);
    EXPECT_EQ(got[1], NETMSG_JOIN_REQUEST);
    EXPECT_STREQ(reinterpret_cast<const char*>(got.data() + 2 + 32), "Anna");
    EXPECT_EQ(std::vector<uint8_t>(got.begin() + request, got.end()),
              netPacketWriter_Build({{NETMSG_PING, NetPayloadWriter().U32(99).Bytes()}}));

    // The host's packets reach the client's dispatcher: the player table
    // (the session under way, the host in game in slot 0, a client joined in
    // slot 4), which never makes the client's own record the host's.
    NetPayloadWriter t;
    t.U8(2).U8(NETPLAYER_ROLE_SERVER).U8(NETPLAYER_STATE_INGAME).U32(0);
    for (int s = 1; s < NETGAME_MAXPLAYERS; ++s) {
        if (s == 4)
            t.U8(NETPLAYER_ROLE_CLIENT).U8(NETPLAYER_STATE_JOINED).U32(0);
        else
            t.U8(0).U8(0);
    }
    const std::vector<uint8_t> table = netPacketWriter_Build({{NETMSG_PLAYER_TABLE, t.Bytes()}});
    other.Send(PLATNET_SERVERID, PLATNET_FIRSTCLIENTID, table.data(), static_cast<uint32_t>(table.size()));
    EXPECT_EQ(UpdateUntilDispatched(), 1);
    EXPECT_EQ(netGame.inMessage.type, NETMSG_PLAYER_TABLE);
    EXPECT_EQ(netGame.inMessage.senderId, PLATNET_SERVERID);
    EXPECT_EQ(netGame.sessionState, 2u);
    EXPECT_EQ(netGame.aPlayers[4].state, NETPLAYER_STATE_JOINED);
    EXPECT_TRUE(netGame.IsClient());

    // A ping's round trip over the streams: the host sends the stamp back,
    // and the client prints how long that took.
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    stdClock.lastTime = platTime_GetMilliseconds();
    netGame.SendPing();
    EXPECT_EQ(netMain_Update(), 1);
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[1], NETMSG_PING);
    other.Send(PLATNET_SERVERID, PLATNET_FIRSTCLIENTID, got.data(), static_cast<uint32_t>(got.size()));
    EXPECT_EQ(UpdateUntilDispatched(), 1);
    ASSERT_NE(box.pFirstItem, nullptr);
    EXPECT_EQ(std::string(box.pFirstItem->pText).rfind("Ping reply, ", 0), 0u);
    cuiStatusBar_pOutput = nullptr;
}

TEST_F(NetMainTest, JoinFailuresGiveTheirResults)
{
    HostOwn("ravens", 2);
    EXPECT_EQ(JoinOwn("crows"), -4);
    EXPECT_FALSE(netGame.Local().IsConnected());
    // The game's first join fills a session of two; a second joiner is turned away.
    PlatNetSession first;
    std::vector<PlatNetSessionDesc> found;
    ASSERT_EQ(first.EnumSessions(LOOPBACK, AppGuid(), &found, 1), PLATNET_OK);
    ASSERT_EQ(found.size(), 1u);
    std::snprintf(found[0].password, sizeof found[0].password, "%s", "ravens");
    ASSERT_EQ(first.Join(LOOPBACK, found[0]), PLATNET_OK);
    EXPECT_EQ(JoinOwn("ravens"), -5);

    EXPECT_EQ(netGame.Join("Anna", htonl(platNet_Address(10, 0, 0, 1)), nullptr, "Anna", nullptr), -1);
    EXPECT_EQ(netGame.Join("Anna", 0, nullptr, "Anna", nullptr), -1);
    // Nothing of this application listens there any more.
    other.Close();
    platNet_SetWaitHook(nullptr, nullptr);
    EXPECT_EQ(JoinOwn(nullptr), -2);
    EXPECT_FALSE(netGame.IsClient());
}

TEST_F(NetMainTest, ADeadCharacterIsRevivedBeforeItJoins)
{
    GamePlayer& anna = *pAnna;
    anna.actorFlags |= ACTOR_FLAG_DEAD;
    anna.health = 0.0f;
    anna.maxHealth = 80.0f;
    HostOwn("");
    ASSERT_EQ(JoinOwn(nullptr), 0);
    EXPECT_FALSE(gameActor_IsDead(&anna));
    EXPECT_FLOAT_EQ(anna.health, 80.0f);
    EXPECT_EQ(netGame.Local().pActor, &anna);
}

TEST_F(NetMainTest, ASessionOfAnotherApplicationIsNotJoined)
{
    PlatNetSessionDesc d;
    d.application.bytes[0] = 0x42;
    ASSERT_EQ(other.Host(d), PLATNET_OK);
    UsePort(other.GetPort());
    platNet_SetWaitHook(PumpSession, &other);
    EXPECT_EQ(JoinOwn(nullptr), -2);
    EXPECT_EQ(netMain_numSessions, 0u);
}

// A line typed on a client travels to the host as the controlled
// character's request, and the host's finished line comes back and is
// printed: in the lobby's box while the client has joined but not started.
TEST_F(NetMainTest, AClientsChatGoesToTheHostAndTheHostsLineIsPrinted)
{
    HostOwn("");
    ASSERT_EQ(JoinOwn(nullptr), 0);
    uint32_t from = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReceiveOwn(&from, &got));  // the transport's news of the new player
    if (!pAnna->guid) pAnna->AssignGUID();
    SetCurrentControl(pAnna.get());
    const std::string said = "!well met";
    ASSERT_EQ(netGame.SendChat(said.c_str()), 1);
    netMain_Update();
    NetPayloadWriter request;
    request.U32(pAnna->guid).U8(static_cast<uint8_t>(said.size() + 1));
    for (char c : said) request.U8(static_cast<uint8_t>(c));
    request.U8(0);
    // The join's request goes first, in the same packet or one before it.
    const std::vector<uint8_t> want = netPacketWriter_Build({{NETMSG_CHAT_REQUEST, request.Bytes()}});
    std::vector<uint8_t> all;
    while (all.size() < want.size() || !std::equal(want.rbegin(), want.rend(), all.rbegin())) {
        ASSERT_TRUE(ReceiveOwn(&from, &got));
        all.insert(all.end(), got.begin(), got.end());
    }

    gameString_Startup();
    const char table[] = "MP_SHOUT %S shouts: %T\n";
    gameString_LoadText("chatnet", table, sizeof table - 1);
    UiTextBox box;
    netChat_pLobbyBox = &box;
    NetPayloadWriter line;
    line.U8(NETCHAT_SHOUT).U8(9).U32(pAnna->guid);
    for (char c : std::string("well met")) line.U8(static_cast<uint8_t>(c));
    line.U8(0);
    const std::vector<uint8_t> packet = netPacketWriter_Build({{NETMSG_CHAT, line.Bytes()}});
    other.Send(PLATNET_SERVERID, PLATNET_FIRSTCLIENTID, packet.data(), static_cast<uint32_t>(packet.size()));
    EXPECT_EQ(UpdateUntilDispatched(), 1);
    ASSERT_NE(box.pFirstItem, nullptr);
    EXPECT_EQ(std::string(box.pFirstItem->pText), std::string(pAnna->GetName()) + " shouts: well met");
    EXPECT_TRUE(pAnna->actorState & ACTOR_STATE_TALKING);
    netChat_pLobbyBox = nullptr;
    SetCurrentControl(nullptr);
    gameString_Shutdown();
}

// On the host a client's request over its stream is read as its own
// character's line, and the shout goes back down that stream and into the
// host's own box.
TEST_F(NetMainTest, TheHostSendsAClientsShoutBackDownItsStream)
{
    uint32_t id = 0;
    ASSERT_NO_FATAL_FAILURE(HostWithWrenSeated(&id));
    // The client's slot in game, its character Wren.
    GamePlayer wren;
    wren.AssignGUID();
    std::snprintf(wren.playerName, sizeof wren.playerName, "%s", "Wren");
    struct Unseat {
        ~Unseat() { netGame.aPlayers[1].pActor = nullptr; }
    } unseat;
    netGame.aPlayers[1].pActor = &wren;

    gameString_Startup();
    const char table[] = "MP_SHOUT %S shouts: %T\n";
    gameString_LoadText("chatnet", table, sizeof table - 1);
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    const std::vector<uint8_t> request =
        netPacketWriter_Build({{NETMSG_CHAT_REQUEST, NetPayloadWriter().U32(wren.GetGUID()).U8(4).U8('!').U8('h').U8('i').U8(0).Bytes()}});
    ASSERT_GE(other.Send(id, PLATNET_SERVERID, request.data(), static_cast<uint32_t>(request.size())), 0);
    EXPECT_EQ(UpdateUntilDispatched(), 1);
    ASSERT_NE(box.pFirstItem, nullptr);
    EXPECT_STREQ(box.pFirstItem->pText, "Wren shouts: hi");
    netGame.FlushPackets();
    uint32_t from = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    EXPECT_EQ(from, PLATNET_SERVERID);
    EXPECT_EQ(got, netPacketWriter_Build({{NETMSG_CHAT, NetPayloadWriter().U8(NETCHAT_SHOUT).U8(3).U32(wren.GetGUID()).U8('h').U8('i').U8(0).Bytes()}}));
    cuiStatusBar_pOutput = nullptr;
    gameString_Shutdown();
}

// Whoever closes the session says so before its stream closes: the host to
// its clients, as the slot 0 that left, so they end their game at its word;
// a client to its host, as its own slot, so the host lets the slot go as a
// player who left, not one whose connection was lost.
TEST_F(NetMainTest, ClosingTheSessionSaysTheLocalPlayerLeftBeforeTheStreamCloses)
{
    // Host: the test's own side is the client in slot 1.
    uint32_t id = 0;
    ASSERT_NO_FATAL_FAILURE(HostWithWrenSeated(&id));
    ASSERT_EQ(netGame.Close(), 1);
    uint32_t from = 0;
    std::vector<uint8_t> got;
    ASSERT_TRUE(ReceiveOwn(&from, &got));
    EXPECT_EQ(from, PLATNET_SERVERID);
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ(std::vector<uint8_t>(got.begin(), got.begin() + 6),
              (std::vector<uint8_t>{4, NETMSG_PLAYER_LEFT, 0, 0, 0, 0}));
    other.Close();

    // Client: the test's own side is the host, this program the client in slot 3.
    HostOwn("");
    ASSERT_EQ(JoinOwn(nullptr), 0);
    ASSERT_TRUE(ReceiveOwn(&from, &got));  // the transport's news of the new player
    netGame.SetLocalSlot(3);
    netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[0].id = PLATNET_SERVERID;
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    ASSERT_EQ(netGame.Close(), 1);
    std::vector<uint8_t> all;
    const std::vector<uint8_t> want = netPacketWriter_Build({{NETMSG_PLAYER_LEFT, {3}}});
    while (all.size() < want.size() || !std::equal(want.begin(), want.end(), all.end() - static_cast<std::ptrdiff_t>(want.size()))) {
        ASSERT_TRUE(ReceiveOwn(&from, &got));
        if (from == 0) continue;  // the transport's word that the player went
        all.insert(all.end(), got.begin(), got.end());
    }
}

}  // namespace
