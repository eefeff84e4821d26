// The local-network lobby on the loopback: this process's lobby sends from
// 127.0.0.2, a machine of the test's own from 127.0.0.3 (and more), both
// hearing the broadcasts of 127.255.255.255 on a port of their own. Hosting
// and joining go through the session on 127.0.0.1.

#include <gtest/gtest.h>

#include <algorithm>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "platform/platLan.h"
#include "platform/platNet.h"
#include "platform/platTime.h"
#include "support/klsWriter.h"
#include "support/kscWriter.h"
#include "support/lanDatagramWriter.h"
#include "support/tempDataTree.h"

namespace {

// Drives the global netLobby through opening, listing, chatting, hosting, joining and closing, in
// one process. Datagrams reach it in two ways: over real loopback sockets, with LanPeer or a
// second PlatLanSocket at the other end, or straight into its handlers through Hear, with a sender
// and a time the test picks. The fixture sets up the clock, strings, chronicle, settings and panes
// before it opens the lobby, and puts the process-wide state back afterwards. Results are read
// from the lobby's lists, from the text in the panes, and from netGame and gameChronicle, which
// hosting, joining and leaving change along with the lobby.
constexpr uint32_t BROADCAST = platNet_Address(127, 255, 255, 255);
// These addresses are in host order, while the lobby's entries hold them in network order, so a
// comparison with an entry goes through htonl.
constexpr uint32_t LOBBY = platNet_Address(127, 0, 0, 2);
constexpr uint32_t WREN = platNet_Address(127, 0, 0, 3);
constexpr uint32_t LOOPBACK = platNet_Address(127, 0, 0, 1);

// Every reading of the clock moves it on a millisecond, so a frame step never
// waits for time to pass; tests jump it further.
uint32_t g_now = 0;
uint32_t Now() { return ++g_now; }

// Walks the box's linked items from the first to the last. An item without text counts as an empty
// line, because a std::string must not be built from a null pointer.
std::vector<std::string> Lines(const UiTextBox& box)
{
    std::vector<std::string> out;
    for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
    return out;
}

// A datagram as the lobby's socket hands it over.
NetMessage Datagram(const std::vector<uint8_t>& bytes, uint32_t fromHostOrder)
{
    // The bytes are copied without a check against the payload's size, so a caller must pass no
    // more than the payload holds. No sender port is filled in: machines heard this way differ by
    // address alone.
    NetMessage m;
    m.size = static_cast<uint32_t>(bytes.size());
    std::memcpy(m.payload, bytes.data(), bytes.size());
    m.type = bytes.empty() ? 0 : bytes[0];
    // The type byte stays at the front of the payload, so reading has to start one byte behind it.
    m.cursor = 1;
    m.senderId = htonl(fromHostOrder);
    return m;
}

// Another machine of the lobby: hears the port's broadcasts, sends from its own address.
class LanPeer {
public:
    // Two sockets are needed: one bound to the broadcast address hears what is sent to all, and
    // one bound to this machine's own address gives its datagrams the source by which the lobby
    // tells machines apart.
    LanPeer(uint16_t port, uint32_t address) : port_(port)
    {
        int one = 1;
        rx_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The lobby's socket already holds this address and port. Without address reuse, set
        // before the bind, the bind would fail because the address is in use.
        setsockopt(rx_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a = Address(BROADCAST, port);
        EXPECT_EQ(::bind(rx_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        tx_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        // The system refuses a send to a broadcast address from a socket that lacks this option.
        setsockopt(tx_, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        // Port 0 lets the system choose the sending port, so several peers can exist without a
        // clash.
        sockaddr_in b = Address(address, 0);
        EXPECT_EQ(::bind(tx_, reinterpret_cast<sockaddr*>(&b), sizeof b), 0);
    }
    ~LanPeer()
    {
        ::close(rx_);
        ::close(tx_);
    }
    // A failed ASSERT in here returns from Send only: the test is marked as failed but runs on.
    void Send(const std::vector<uint8_t>& bytes)
    {
        sockaddr_in to = Address(BROADCAST, port_);
        ASSERT_EQ(::sendto(tx_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to),
                  static_cast<ssize_t>(bytes.size()));
    }
    // The next datagram of a type from the lobby's address, within two seconds.
    bool Next(uint8_t type, std::vector<uint8_t>* pOut)
    {
        // The limit is in real time, and the lobby is not stepped while this waits. What is looked
        // for must already have been sent, by SendChat or by an Update before the call.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            uint8_t buf[1024];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = ::recvfrom(rx_, buf, sizeof buf, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
            // The peer hears its own broadcasts too, hence the check of the sender. A datagram
            // that does not match is read and lost, so calls must ask for types in the order they
            // were sent: asking for an advert first would throw away a presence sent before it.
            if (n > 0 && buf[0] == type && ntohl(from.sin_addr.s_addr) == LOBBY) {
                pOut->assign(buf, buf + n);
                return true;
            }
            // The pause comes only when nothing is waiting, so a backlog of other datagrams is
            // read away without delay.
            if (n < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

private:
    static sockaddr_in Address(uint32_t address, uint16_t port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(address);
        return a;
    }
    int rx_ = -1;
    int tx_ = -1;
    uint16_t port_ = 0;
};

// Given to platNet_SetWaitHook with a host session as its argument. That host and the joining side
// share one thread, so the host can answer a join only if it is polled while the join waits.
void PumpSession(void* p)
{
    static_cast<PlatNetSession*>(p)->Poll();
}

// Owns the panes, to which the lobby holds plain pointers. The lobby therefore has to be shut down
// in TearDown, before the members are destroyed.
class LanLobby : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        ASSERT_TRUE(tree.Enter());
        stdFile_Startup();
        gameString_Startup();
        // The tests compare the panes word for word with these texts. "duel" is both the
        // chronicle's file name and a key here, so the description of a game shows "The Duel"
        // while the lists and adverts keep "duel".
        const std::string strings = KlsWriter()
                                        .Add("UI_NET_PLAYER", "Player")
                                        .Add("UI_NET_YOUAREHOSTING", "Hosting")
                                        .Add("UI_NET_YOULEFTGAME", "Left.")
                                        .Add("UI_NET_GAMENAME", "Game:")
                                        .Add("UI_NET_CHRONICLE", "Chronicle")
                                        .Add("UI_NET_FORMING", "Forming")
                                        .Add("UI_NET_PLAYERSINGAME", "In game:")
                                        .Add("UI_MPCREATEGAME_OPTIONS", "Options")
                                        .Add("UI_MPCREATEGAME_PW", "Password")
                                        .Add("UI_NET_STORYTELLER", "Storyteller")
                                        .Add("UI_NET_CLOSED", "Closed")
                                        .Add("UI_NET_COMBATIVE", "Combative")
                                        .Add("duel", "The Duel")
                                        .Build();
        gameString_LoadText("lobby", strings.data(), strings.size());
        ASSERT_TRUE(tree.WriteText("Chronicles/duel.ksc", KscWriter().Location("Hall", "hall.kil", "hall.ksd").text));
        netPlayer_Shutdown();
        Templates({{"anna", {{"type", "7"}}}});
        // The lobby announces this character as "anna" in small letters, and that is the name the
        // tests expect in its presence, in the player list and in front of its chat lines.
        netPlayer_pLocalPlayer = netTest_Character("anna", "Anna");
        mainSequence = MainSequence{};
        gameChronicle.Clear();
        gameTeleport_Startup();
        // The source is replaced before the clock starts, so the clock never mixes system time
        // with the test's. Now counts before it returns, so the next reading after 50000 is 50001.
        platTime_SetSource(Now);
        g_now = 50000;
        stdClock = StdClock{};
        stdClock.Start();
        // The guard is on before the first socket opens, so a wrong address in a test makes the
        // opening fail instead of reaching a real network.
        platNet_SetLoopbackOnly(true);
        PlatNetSettings ns;
        ns.bindAddress = LOOPBACK;
        // With port 0 the system picks a free one, so sessions of test programs running side by
        // side do not collide.
        ns.port = 0;
        ns.enumTimeoutMs = 1500;
        platNet_SetSettings(ns);
        PlatLanSettings s;
        s.port = 0;  // a port of this test's own, so that parallel runs do not hear each other
        s.bindAddress = BROADCAST;
        s.broadcastAddress = BROADCAST;
        s.sourceAddress = LOBBY;
        platLan_SetSettings(s);
        netLobby.pSystemOutput = &system;
        netLobby.pChatOutput = &chat;
        netLobby.pPlayerList = &players;
        netLobby.pGameList = &gameList;
        netLobby.pGameInfo = &info;
        // The socket is opened with the settings that hold at this moment, so they must be
        // complete by now. A later change has no effect until the socket is opened again.
        netLobby.OpenLan();
        netLobby.mode = NETLOBBY_MODE_LAN;
    }
    void TearDown() override
    {
        // Checked before anything is shut down, so an assertion counted here came from the set-up
        // or the test itself and not from the cleaning up.
        EXPECT_EQ(stdDebug_nAssertions, 0u);
        netLobby_Shutdown();
        netGame.Close();
        netMain_Shutdown();
        // Close ends the session. The assignment then also clears what a test wrote into the
        // global by hand, such as gameFlags or a player slot.
        netGame = NetGame{};
        gameChronicle.Reset();
        gameTeleport_Shutdown();
        mainSequence = MainSequence{};
        platNet_SetWaitHook(nullptr, nullptr);
        // Settings, guard and clock source belong to the whole process. Left in place, they would
        // carry over into whatever test runs next in the same program.
        platNet_SetSettings(PlatNetSettings{});
        platLan_SetSettings(PlatLanSettings{});
        platNet_SetLoopbackOnly(false);
        platTime_SetSource(nullptr);
        netPlayer_Shutdown();
        gameString_Shutdown();
        stdFile_Shutdown();
        tree.Leave();
        ThingTest::TearDown();
    }
    // Lobby steps, the clock moving by a step each, until the condition
    // holds; within two seconds of real time.
    template <class F>
    bool StepUntil(F done, uint32_t stepMs = 10)
    {
        // Two clocks run here. The lobby's moves at least stepMs per round, while a round's sleep
        // takes at least 1 ms of real time. With the default step no more than about 2000 rounds
        // fit, some 20 seconds for the lobby, so a peer that stays silent can expire during a long
        // wait.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < end) {
            g_now += stepMs;
            netLobby.Update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Skips the socket and calls the handler for the datagram's type. The time given is the test's
    // own scale, apart from g_now: it becomes the entry's lastHeard and is meant to be compared
    // with the times passed to Expire. Chat keeps no time, and other types are dropped.
    static void Hear(const std::vector<uint8_t>& bytes, uint32_t from, uint32_t now = 1000)
    {
        NetMessage m = Datagram(bytes, from);
        switch (m.type) {
            case NETMSG_LAN_PRESENCE: netLobby.OnLanPresence(m, now); break;
            case NETMSG_LAN_GAME: netLobby.OnLanAdvert(m, now); break;
            case NETMSG_CHAT: netLobby.OnLanChat(m); break;
            default: break;
        }
    }
    static LanAdvert Advert(const std::string& name, uint8_t guidByte = 1)
    {
        LanAdvert a;
        a.gameName = name;
        a.chronicleName = "duel";
        a.numPlayers = 2;
        // Counts up from guidByte: the default 1 gives 1 to 16, and 40 gives 40 to 55. Games that
        // must be told apart by their guid therefore need different start values.
        for (int i = 0; i < 16; ++i) a.guid[i] = static_cast<uint8_t>(guidByte + i);
        return a;
    }

    TempDataTree tree;
    UiTextBox system, chat, info;
    UiTextListBox players, gameList;
};

}  // namespace

TEST_F(LanLobby, TwoMachinesSeeEachOthersNamesAdvertsAndChat)
{
    ASSERT_NE(netLobby_GetPort(), 0);
    LanPeer wren(netLobby_GetPort(), WREN);
    // What the lobby does not know is passed over.
    wren.Send({99, 1, 2, 3});
    wren.Send(lanWriter_Presence("Wren"));
    LanAdvert a = Advert("Evening");
    a.numPlayers = 3;
    wren.Send(lanWriter_Advert(a));
    ASSERT_TRUE(StepUntil([] { return netLobby.numPlayers == 2 && netLobby.numGames == 1; }));

    // The lobby hears its own broadcasts too, and tells machines apart by address.
    const NetLobbyPlayer* self = netLobby.GetPlayer(0);
    const NetLobbyPlayer* other = netLobby.GetPlayer(1);
    // Either presence may be heard first, so the two rows are put in order by address before they
    // are compared.
    if (self->address != htonl(LOBBY)) std::swap(self, other);
    EXPECT_EQ(self->address, htonl(LOBBY));
    EXPECT_STREQ(self->name, "anna");
    EXPECT_EQ(other->address, htonl(WREN));
    EXPECT_STREQ(other->name, "Wren");
    ASSERT_EQ(Lines(players).size(), 2u);
    // The player list numbers its rows from 0, so the second row is "Player 1". The game
    // information pane numbers from 1.
    EXPECT_EQ(Lines(players)[1], std::string("Player 1: ") + netLobby.GetPlayer(1)->name);
    const NetLobbyGame* g = netLobby.GetGame(0);
    EXPECT_STREQ(g->gameName, "Evening");
    EXPECT_STREQ(g->chronicleName, "duel");
    EXPECT_EQ(g->hostAddress, htonl(WREN));
    EXPECT_EQ(g->numPlayers, 3);
    EXPECT_EQ(g->sessionGuid[15], 16);
    EXPECT_EQ(Lines(gameList), std::vector<std::string>{"Evening (3)"});

    std::vector<uint8_t> d;
    ASSERT_TRUE(wren.Next(NETMSG_LAN_PRESENCE, &d));
    ASSERT_EQ(d.size(), NETLOBBY_PRESENCESIZE);
    EXPECT_STREQ(reinterpret_cast<const char*>(d.data() + 1), "anna");

    // SendChat puts nothing in the pane itself: the line shows up once the lobby hears its own
    // broadcast back, which takes an Update. The peer can hear it right away.
    EXPECT_EQ(netLobby.SendChat("good evening"), 1);
    ASSERT_TRUE(wren.Next(NETMSG_CHAT, &d));
    EXPECT_EQ(d, lanWriter_Chat("good evening"));
    wren.Send(lanWriter_Chat("well met"));
    ASSERT_TRUE(StepUntil([this] { return Lines(chat).size() == 2; }));
    // Both lines, in the order heard: the lobby's own came back first.
    EXPECT_EQ(Lines(chat), (std::vector<std::string>{"<anna> good evening", "<Wren> well met"}));
}

// Each refused case has just one address outside the loopback, in turn the broadcast, the bind and
// the source address, so each check is shown to work without the others. The last case has all
// three inside and opens.
TEST_F(LanLobby, TheGuardKeepsTheLobbySocketOnTheLoopback)
{
    struct Case {
        uint32_t bind, broadcast, source;
        int opened;
    } cases[] = {
        {BROADCAST, 0xFFFFFFFFu, LOBBY, 0},  // the real broadcast address
        {0, BROADCAST, LOBBY, 0},            // every address
        {BROADCAST, BROADCAST, platNet_Address(10, 0, 0, 2), 0},
        {BROADCAST, BROADCAST, LOBBY, 1},
    };
    for (const Case& c : cases) {
        PlatLanSettings s;
        s.port = 0;
        s.bindAddress = c.bind;
        s.broadcastAddress = c.broadcast;
        s.sourceAddress = c.source;
        platLan_SetSettings(s);
        EXPECT_EQ(netLobby_OpenSocket(), c.opened) << c.bind << " " << c.broadcast << " " << c.source;
    }
    // A lobby whose socket could not open stays open, with no traffic.
    PlatLanSettings s = platLan_GetSettings();
    s.broadcastAddress = 0xFFFFFFFFu;
    platLan_SetSettings(s);
    netLobby.OpenLan();
    netLobby.mode = NETLOBBY_MODE_LAN;
    EXPECT_EQ(netLobby_GetPort(), 0);
    EXPECT_TRUE(netLobby.IsOpen());
    // The result is 1 even with no socket, so it does not tell whether the line went out.
    EXPECT_EQ(netLobby.SendChat("anyone?"), 1);
    g_now += 500;
    netLobby.Update();
    // Even the lobby's own player is missing: its row comes from hearing its own presence, and
    // with no socket nothing is heard.
    EXPECT_EQ(netLobby.numPlayers, 0u);
    EXPECT_TRUE(Lines(chat).empty());
}

TEST_F(LanLobby, ShortAndMalformedDatagramsChangeNothing)
{
    // Wren is listed first, so that the faulty chat lines sent from this address are refused for
    // their length and not for an unknown sender.
    Hear(lanWriter_Presence("Wren"), WREN);
    std::vector<uint8_t> shortPresence = lanWriter_Presence("Ada");
    shortPresence.resize(20);
    std::vector<uint8_t> shortAdvert = lanWriter_Advert(Advert("Evening"));
    shortAdvert.resize(NETLOBBY_ADVERTSIZE - 1);
    std::vector<uint8_t> longClaim = lanWriter_Chat("hi");
    // "hi" with its zero is 3 bytes, so a claim of 40 would make a careless reader run 37 bytes
    // past what arrived.
    longClaim[1] = 40;  // more text than arrived
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        uint32_t from;
    } cases[] = {
        {"a presence cut short", shortPresence, platNet_Address(127, 0, 0, 4)},
        {"an advert cut short", shortAdvert, WREN},
        {"chat without even its zero", lanWriter_Chat("hi", 0), WREN},
        {"chat claiming more than came", longClaim, WREN},
        {"chat of a machine not listed", lanWriter_Chat("hi"), platNet_Address(127, 0, 0, 9)},
        {"chat without its header", {8, 3}, WREN},
    };
    // Nothing is cleared between the cases, so whatever one of them let in would fail its own
    // checks and those of the cases after it.
    for (const auto& c : cases) {
        Hear(c.bytes, c.from);
        EXPECT_EQ(netLobby.numPlayers, 1u) << c.what;
        EXPECT_EQ(netLobby.numGames, 0u) << c.what;
        EXPECT_TRUE(Lines(chat).empty()) << c.what;
    }
    // A length that counts exactly what came is taken; its last byte ends the text.
    Hear(lanWriter_Chat("hi", 2), WREN);
    EXPECT_EQ(Lines(chat), std::vector<std::string>{"<Wren> h"});
}

// Two copies of the program on one machine listen on one port and send from
// one address: each is told apart by the port its datagrams leave from, so
// each lists both players and credits each line to the one who said it.
TEST_F(LanLobby, TwoCopiesOnOneMachineAreToldApartByTheirPorts)
{
    ASSERT_NE(netLobby_GetPort(), 0);
    PlatLanSettings same = platLan_GetSettings();
    // The settings asked for port 0, which would give the second socket a port of its own. The
    // port the lobby really got is put in, so that both listen on the same one.
    same.port = netLobby_GetPort();
    platLan_SetSettings(same);
    PlatLanSocket other;  // the second copy, with the first's settings
    ASSERT_EQ(other.Open(), 1);
    EXPECT_EQ(other.GetPort(), netLobby_GetPort());
    EXPECT_NE(other.GetSendPort(), 0);
    const std::vector<uint8_t> presence = lanWriter_Presence("Kit");
    ASSERT_EQ(other.Broadcast(presence.data(), static_cast<uint32_t>(presence.size())), 1);
    ASSERT_TRUE(StepUntil([] { return netLobby.numPlayers == 2; }));
    const NetLobbyPlayer* a = netLobby.GetPlayer(0);
    const NetLobbyPlayer* b = netLobby.GetPlayer(1);
    if (std::strcmp(a->name, "anna") != 0) std::swap(a, b);
    EXPECT_STREQ(a->name, "anna");
    EXPECT_STREQ(b->name, "Kit");
    EXPECT_EQ(a->address, b->address);
    EXPECT_NE(a->port, b->port);
    EXPECT_EQ(b->port, other.GetSendPort());

    const std::vector<uint8_t> line = lanWriter_Chat("over here");
    ASSERT_EQ(other.Broadcast(line.data(), static_cast<uint32_t>(line.size())), 1);
    EXPECT_EQ(netLobby.SendChat("and here"), 1);
    ASSERT_TRUE(StepUntil([this] { return Lines(chat).size() == 2; }));
    const std::vector<std::string> lines = Lines(chat);
    // Both lines were sent before the lobby took a step, so the test looks for each of them and
    // leaves their order open.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<Kit> over here"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "<anna> and here"), lines.end());

    // The second copy hears the first as well, from the first's own port.
    uint8_t buf[PLATLAN_MAXDATAGRAM];
    uint32_t length = 0, from = 0;
    uint16_t fromPort = 0;
    bool heard = false;
    // The second copy also hears itself, so presences and its own line are read away until a chat
    // line from another port turns up. At most 200 rounds of 5 ms keep the wait to about a second.
    for (int i = 0; i < 200 && !heard; ++i) {
        while (!heard && other.Receive(buf, sizeof buf, &length, &from, &fromPort))
            heard = buf[0] == NETMSG_CHAT && fromPort != other.GetSendPort();
        if (!heard) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_TRUE(heard);
    other.Close();
}

TEST_F(LanLobby, AddressesKeyThePlayersAndTheGames)
{
    Hear(lanWriter_Presence("Wren"), WREN);
    Hear(lanWriter_Presence("Ada"), platNet_Address(127, 0, 0, 4));
    // A new name from a known address renames in place; 32 bytes are cut at 31.
    Hear(lanWriter_Presence(std::string(40, 'w')), WREN);
    ASSERT_EQ(netLobby.numPlayers, 2u);
    EXPECT_EQ(std::string(netLobby.GetPlayer(0)->name), std::string(31, 'w'));
    EXPECT_STREQ(netLobby.GetPlayer(1)->name, "Ada");
    // Two adverts from one machine are one game, whatever they are called.
    Hear(lanWriter_Advert(Advert("Evening")), WREN, 1000);
    LanAdvert renamed = Advert("Night", 7);
    renamed.flags = NETGAME_FLAG_PASSWORD;
    renamed.option = 5;
    Hear(lanWriter_Advert(renamed), WREN, 1500);
    ASSERT_EQ(netLobby.numGames, 1u);
    const NetLobbyGame* g = netLobby.GetGame(0);
    EXPECT_STREQ(g->gameName, "Night");
    EXPECT_EQ(g->flags, NETGAME_FLAG_PASSWORD);
    EXPECT_EQ(g->option, 5u);
    EXPECT_EQ(g->sessionGuid[0], 7);
    // An advert heard again also renews the time, and a game that keeps advertising stays listed
    // because of it: Expire measures silence from lastHeard.
    EXPECT_EQ(g->lastHeard, 1500u);
    EXPECT_EQ(Lines(gameList), std::vector<std::string>{"Night (2)"});
}

TEST_F(LanLobby, FullListsTakeNoNewAddressesButKeepHearingTheirOwn)
{
    for (uint32_t i = 0; i < NETLOBBY_MAXPLAYERS; ++i) Hear(lanWriter_Presence("p"), platNet_Address(127, 1, i >> 8, i & 0xFF));
    for (uint32_t i = 0; i < NETLOBBY_MAXGAMES; ++i) Hear(lanWriter_Advert(Advert("g")), platNet_Address(127, 1, 0, i));
    Hear(lanWriter_Presence("late"), platNet_Address(127, 2, 0, 1));
    Hear(lanWriter_Advert(Advert("late")), platNet_Address(127, 2, 0, 1));
    EXPECT_EQ(netLobby.numPlayers, NETLOBBY_MAXPLAYERS);
    EXPECT_EQ(netLobby.numGames, NETLOBBY_MAXGAMES);
    Hear(lanWriter_Presence("renamed"), platNet_Address(127, 1, 1, 255));
    EXPECT_STREQ(netLobby.GetPlayer(NETLOBBY_MAXPLAYERS - 1)->name, "renamed");
    Hear(lanWriter_Advert(Advert("renamed")), platNet_Address(127, 1, 0, 255));
    EXPECT_STREQ(netLobby.GetGame(NETLOBBY_MAXGAMES - 1)->gameName, "renamed");
}

TEST_F(LanLobby, EntriesSilentForMoreThanEightSecondsGoAtTheNextCheck)
{
    Hear(lanWriter_Presence("Wren"), WREN, 1000);
    Hear(lanWriter_Presence("Ada"), platNet_Address(127, 0, 0, 4), 2000);
    Hear(lanWriter_Presence("Cole"), platNet_Address(127, 0, 0, 5), 1000);
    Hear(lanWriter_Advert(Advert("Evening")), WREN, 1000);
    Hear(lanWriter_Advert(Advert("Night", 40)), platNet_Address(127, 0, 0, 4), 2000);
    netLobby.SelectGame(0);
    netLobby.Expire(9000);  // heard exactly 8000 ms ago: kept
    EXPECT_EQ(netLobby.numPlayers, 3u);
    EXPECT_EQ(netLobby.numGames, 2u);
    // The entries from 1000 are now 8001 ms old, past the limit, yet they stay, because the last
    // check ran only 1 ms ago.
    netLobby.Expire(9001);  // the next check is a second later
    EXPECT_EQ(netLobby.numPlayers, 3u);
    // Entries heard at 1000 are 9000 ms old and go, those heard at 2000 are exactly 8000 ms old
    // and stay. Wren and Cole lie before and behind Ada, so the removal has to close the list on
    // both sides, and Ada is numbered 0 again.
    netLobby.Expire(10000);
    ASSERT_EQ(netLobby.numPlayers, 1u);
    EXPECT_STREQ(netLobby.GetPlayer(0)->name, "Ada");
    EXPECT_EQ(Lines(players), std::vector<std::string>{"Player 0: Ada"});
    ASSERT_EQ(netLobby.numGames, 1u);
    EXPECT_STREQ(netLobby.GetGame(0)->gameName, "Night");
    // The selected game went: so did its description.
    EXPECT_EQ(netLobby.pSelectedGame, nullptr);
    EXPECT_TRUE(Lines(info).empty());
    EXPECT_EQ(Lines(gameList), std::vector<std::string>{"Night (2)"});
}

// The words come in a fixed order, each with a blank behind it, even the last. "Combative" is
// listed when its flag is clear, so flags of 0 still give an options line, while the flag alone
// gives none.
TEST_F(LanLobby, TheSelectedGameIsDescribedAndFollowedThroughRemovals)
{
    const struct {
        uint32_t flags;
        const char* options;  // "" for no options line
    } cases[] = {
        {0, "Combative "},
        {NETGAME_FLAG_COMBATIVE, ""},
        {NETGAME_FLAG_PASSWORD | NETGAME_FLAG_LOCKED | NETGAME_FLAG_STMODERATION, "Password Storyteller Closed Combative "},
    };
    for (const auto& c : cases) {
        LanAdvert a = Advert("Evening");
        a.flags = c.flags;
        Hear(lanWriter_Advert(a), WREN);
        // The row is selected anew in each round because the description is checked for the flags
        // just heard. All the adverts come from one address, so they keep replacing row 0.
        netLobby.SelectGame(0);
        std::vector<std::string> want = {"Game: Evening", "Chronicle: The Duel"};
        if (c.options[0]) want.push_back(std::string("Options: ") + c.options);
        EXPECT_EQ(Lines(info), want) << c.flags;
    }
    // Row numGames (and any other outside the list) clears the selection.
    netLobby.SelectGame(static_cast<int32_t>(netLobby.numGames));
    EXPECT_EQ(netLobby.pSelectedGame, nullptr);
    EXPECT_TRUE(Lines(info).empty());

    Hear(lanWriter_Advert(Advert("Night", 40)), platNet_Address(127, 0, 0, 4));
    Hear(lanWriter_Advert(Advert("Dawn", 80)), platNet_Address(127, 0, 0, 5));
    // The list box and the lobby each keep a selection of their own, so both are set to row 2.
    gameList.Select(2, 0);
    netLobby.SelectGame(2);
    NetLobbyGame* dawn = netLobby.GetGame(2);
    netLobby.RemoveGameByName("Evening");
    // The pointer is still good after an earlier game was removed: the rows move up, the entry
    // itself stays where it is in memory. The list box's selection is a row number and has to
    // follow, from 2 to 1.
    EXPECT_EQ(netLobby.pSelectedGame, dawn);
    EXPECT_EQ(gameList.GetSelectedIndex(), 1);
    EXPECT_EQ(Lines(gameList), (std::vector<std::string>{"Night (2)", "Dawn (2)"}));
    NetLobbyGame byGuid = *netLobby.GetGame(0);
    // A copy is passed, so the entry is found by its contents and not by its address in memory.
    netLobby.RemoveGame(&byGuid);
    EXPECT_EQ(netLobby.numGames, 1u);
    EXPECT_EQ(gameList.GetSelectedIndex(), 0);
    netLobby.RemoveGameByName("nothing of that name");
    EXPECT_EQ(netLobby.numGames, 1u);
}

TEST_F(LanLobby, ChatTravelsWithItsLengthAndIsCutToOneDatagram)
{
    LanPeer wren(netLobby_GetPort(), WREN);
    std::vector<uint8_t> d;
    netLobby.SendChat(std::string(120, 'a').c_str());
    ASSERT_TRUE(wren.Next(NETMSG_CHAT, &d));
    // Three bytes of header, 120 letters and the closing zero make 124. The length byte counts the
    // zero, hence 121.
    EXPECT_EQ(d.size(), 124u);
    EXPECT_EQ(d[1], 121);
    netLobby.SendChat(std::string(300, 'b').c_str());
    ASSERT_TRUE(wren.Next(NETMSG_CHAT, &d));
    // 300 letters are cut to 251, which with their zero make the 252 in the length byte and with
    // the header 255 in all.
    ASSERT_EQ(d.size(), 255u);
    EXPECT_EQ(d[1], 252);
    EXPECT_EQ(d[254], 0);
    EXPECT_EQ(d[253], 'b');
    // The longest line is heard whole.
    Hear(lanWriter_Presence("anna"), LOBBY);
    Hear(d, LOBBY);
    EXPECT_EQ(Lines(chat), std::vector<std::string>{"<anna> " + std::string(251, 'b')});
}

TEST_F(LanLobby, TheGameRecordIsOneHundredAndTwelveLittleEndianBytes)
{
    LanGameRecord r;
    r.chronicleName = "duel";
    r.gameName = std::string(32, 'g');  // fills its field with no terminator
    r.flags = 0x504;
    r.hostAddress = 0x0300007F;
    r.option = 3;
    r.lastHeard = 0x01020304;
    for (int i = 0; i < 16; ++i) r.guid[i] = static_cast<uint8_t>(0xA0 + i);
    r.clientId = 77;
    r.numPlayers = 4;
    const std::vector<uint8_t> bytes = lanWriter_GameRecord(r);
    ASSERT_EQ(bytes.size(), NETLOBBY_GAMERECORDSIZE);
    NetLobbyGame g;
    EXPECT_EQ(g.Read(bytes.data(), bytes.size() - 1), 0);
    EXPECT_EQ(g.protocol, NETLOBBY_PROTOCOL);  // a refused record changes nothing
    ASSERT_EQ(g.Read(bytes.data(), bytes.size()), 1);
    EXPECT_EQ(std::string(g.gameName), std::string(31, 'g'));
    EXPECT_EQ(g.flags, 0x504u);
    EXPECT_EQ(g.hostAddress, 0x0300007Fu);
    EXPECT_EQ(g.clientId, 77u);
    EXPECT_EQ(g.numPlayers, 4);
    uint8_t out[NETLOBBY_GAMERECORDSIZE];
    g.Write(out);
    std::vector<uint8_t> want = bytes;
    // The game's name starts at byte 32 and is 32 bytes long, so byte 63 is its last. Read puts
    // the terminator there, and Write gives it back in place of the 32nd letter.
    want[32 + 31] = 0;  // the name as it was read
    EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), want);
    // A new record is all zero but its protocol.
    NetLobbyGame fresh;
    fresh.Write(out);
    LanGameRecord zero;
    EXPECT_EQ(std::vector<uint8_t>(out, out + sizeof out), lanWriter_GameRecord(zero));
}

TEST_F(LanLobby, AHostAdvertisesItsSessionWithThePresentPlayerCount)
{
    LanPeer wren(netLobby_GetPort(), WREN);
    netGame.gameFlags = NETGAME_FLAG_COMBATIVE | NETGAME_FLAG_STMODERATION;
    // Both timers are pushed a minute ahead, so that a presence and an advert in the very next
    // step can only come from HostGame having reset them.
    netLobby.presenceTime = netLobby.advertTime = stdClock.realTime + 60000;
    ASSERT_EQ(netLobby.HostGame("Evening", "duel", nullptr), 1);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_HOSTING);
    EXPECT_TRUE(netGame.IsServer());
    EXPECT_EQ(netGame.Local().state, NETPLAYER_STATE_JOINED);
    EXPECT_TRUE(gameChronicle.bActive);
    ASSERT_NE(netLobby.pHostedGame, nullptr);
    EXPECT_EQ(std::memcmp(netLobby.pHostedGame->sessionGuid, netGame.sessionGuid, 16), 0);
    EXPECT_EQ(Lines(system), std::vector<std::string>{"Hosting 'Evening'."});
    EXPECT_EQ(Lines(info), (std::vector<std::string>{"Forming", "In game:", "Player 1 : " + std::string(netGame.Local().name)}));
    // Both timers start over: the presence and the advert go in the next step.
    EXPECT_EQ(netLobby.advertTime, 0u);
    EXPECT_EQ(netLobby.presenceTime, 0u);
    g_now += 10;
    netLobby.Update();
    std::vector<uint8_t> d;
    // The presence is asked for first because Next discards what it passes over: had the advert
    // been sent ahead of it, the next line would find none.
    ASSERT_TRUE(wren.Next(NETMSG_LAN_PRESENCE, &d));
    ASSERT_TRUE(wren.Next(NETMSG_LAN_GAME, &d));
    LanAdvert want = Advert("Evening");
    want.flags = NETGAME_FLAG_COMBATIVE | NETGAME_FLAG_STMODERATION;
    want.numPlayers = 1;
    std::memcpy(want.guid, netGame.sessionGuid, 16);
    EXPECT_EQ(d, lanWriter_Advert(want));
    // The machine lists its own game.
    ASSERT_TRUE(StepUntil([] { return netLobby.numGames == 1; }));
    EXPECT_EQ(netLobby.GetGame(0)->hostAddress, htonl(LOBBY));

    // The count is the session's at each advert: a second player came.
    netGame.aPlayers[1].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[1].state = NETPLAYER_STATE_JOINED;
    netGame.aPlayers[1].id = 9;
    const uint32_t due = netLobby.advertTime;
    // During the game the frame's network step keeps the advert going.
    while (!(static_cast<int32_t>(due - stdClock.realTime) < 0)) {
        // The clock is ticked without an Update of the lobby, so the advert falls due but is not
        // sent. The one heard next must then come from netMain_Update.
        g_now += 500;
        stdClock.Tick();
    }
    netMain_Update();
    ASSERT_TRUE(wren.Next(NETMSG_LAN_GAME, &d));
    // Byte 74 of the advert holds the player count.
    EXPECT_EQ(d[74], 2);
    EXPECT_GT(netLobby.advertTime, due);
    netGame.aPlayers[1].Drop();

    ASSERT_EQ(netLobby.LeaveGame(), 1);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    EXPECT_EQ(netLobby.pHostedGame, nullptr);
    // The host's own game leaves its list at once, without waiting for eight seconds of silence.
    EXPECT_EQ(netLobby.numGames, 0u);
    EXPECT_FALSE(netGame.IsServer());
    EXPECT_FALSE(gameChronicle.bActive);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_MAINMENU);
    EXPECT_EQ(Lines(chat), std::vector<std::string>{"Left."});
    EXPECT_EQ(netLobby.LeaveGame(), 0);
}

TEST_F(LanLobby, AHostThatCannotStartLeavesTheLobbyAsItWas)
{
    const uint32_t role = netGame.Local().role;
    // No such chronicle; a session the guard will not let listen.
    EXPECT_EQ(netLobby.HostGame("Evening", "missing", nullptr), 0);
    PlatNetSettings s = platNet_GetSettings();
    // Address 0 means every interface, which the guard refuses. This attempt names a chronicle
    // that exists, so it is the session that fails, and the chronicle must not stay active.
    s.bindAddress = 0;
    platNet_SetSettings(s);
    EXPECT_EQ(netLobby.HostGame("Evening", "duel", nullptr), 0);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    EXPECT_EQ(netLobby.pHostedGame, nullptr);
    EXPECT_FALSE(gameChronicle.bActive);
    EXPECT_FALSE(netGame.IsServer());
    EXPECT_EQ(netGame.Local().role, role);
    EXPECT_TRUE(Lines(system).empty());
}

TEST_F(LanLobby, JoiningGoesThroughTheSessionAndAFailedJoinUnloadsTheChronicle)
{
    PlatNetSession host;
    PlatNetSessionDesc d;
    std::memcpy(d.application.bytes, netMain_aApplicationGuid, 16);
    std::snprintf(d.name, sizeof d.name, "%s", "Evening");
    std::snprintf(d.password, sizeof d.password, "%s", "rose");
    ASSERT_EQ(host.Host(d), PLATNET_OK);
    uint32_t id = 0;
    ASSERT_EQ(host.CreatePlayer(true, &id), PLATNET_OK);
    PlatNetSettings s = platNet_GetSettings();
    // An advert gives only the host's address; the port for joining comes from the settings. The
    // host got its port from the system, so the settings are changed to match.
    s.port = host.GetPort();
    platNet_SetSettings(s);
    platNet_SetWaitHook(PumpSession, &host);

    LanAdvert old = Advert("Old");
    old.protocol = 15;
    Hear(lanWriter_Advert(old), platNet_Address(127, 0, 0, 4));
    LanAdvert elsewhere = Advert("Elsewhere");
    elsewhere.chronicleName = "missing";
    Hear(lanWriter_Advert(elsewhere), platNet_Address(127, 0, 0, 5));
    Hear(lanWriter_Advert(Advert("Evening")), LOOPBACK);  // says nothing of its password
    // Each row fails for its own reason: another protocol number, a chronicle that is not there,
    // and a password the session wants but the join did not bring. A failed join leaves the games
    // listed, so the player can try another.
    for (uint32_t row = 0; row < 3; ++row) {
        EXPECT_EQ(netLobby.JoinGame(row), 0) << row;
        EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY) << row;
        EXPECT_FALSE(gameChronicle.bActive) << row;
        EXPECT_FALSE(netGame.IsClient()) << row;
        EXPECT_EQ(netLobby.numGames, 3u) << row;
    }

    // The game asks for its password: the box's answer goes on with the join.
    LanAdvert locked = Advert("Evening");
    locked.flags = NETGAME_FLAG_PASSWORD;
    // It comes from the same address as the third game, so it replaces that entry and row 2 now
    // carries the password flag.
    Hear(lanWriter_Advert(locked), LOOPBACK);
    NetLobbyGame* g = netLobby.GetGame(2);
    UiEdit edit;
    CuiDialog box;
    box.pEdit = &edit;
    box.result = CUIDIALOG_RESULT_CANCEL;
    // The chronicle and pJoinGame are set by hand to the state in which the password box is
    // answered. OnGamePassword takes over from there, and on Cancel it has to unload the chronicle
    // again.
    ASSERT_TRUE(mainSequence.LoadChronicle("duel"));
    netLobby.pJoinGame = g;
    NetLobby::OnGamePassword(&box);
    EXPECT_FALSE(gameChronicle.bActive);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);

    ASSERT_TRUE(mainSequence.LoadChronicle("duel"));
    netLobby.pJoinGame = g;
    edit.SetText("rose");
    box.result = CUIDIALOG_RESULT_OK;
    NetLobby::OnGamePassword(&box);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_JOINED);
    EXPECT_TRUE(netGame.IsClient());
    EXPECT_TRUE(gameChronicle.bActive);
    EXPECT_STREQ(netGame.sessionName, "Evening");
    EXPECT_STREQ(edit.GetText(), "");  // the typed password is not kept
}

TEST_F(LanLobby, AGameThatGoesWhileItsPasswordIsAskedIsNotJoined)
{
    Hear(lanWriter_Advert(Advert("Evening")), LOOPBACK, 1000);
    ASSERT_TRUE(mainSequence.LoadChronicle("duel"));
    netLobby.pJoinGame = netLobby.GetGame(0);
    // The entry is 19000 ms old and goes. Since pJoinGame points at it, the removal must clear
    // that pointer too, or the box's answer would use an entry that is no longer there.
    netLobby.Expire(20000);
    EXPECT_EQ(netLobby.pJoinGame, nullptr);
    UiEdit edit;
    CuiDialog box;
    box.pEdit = &edit;
    box.result = CUIDIALOG_RESULT_OK;
    // With no game left to join, even OK is handled like a failed join: the chronicle already
    // loaded for it is unloaded.
    NetLobby::OnGamePassword(&box);
    EXPECT_FALSE(gameChronicle.bActive);
    EXPECT_FALSE(netGame.IsClient());
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
}

TEST_F(LanLobby, ClosingLeavesTheGameAndForgetsEverything)
{
    Hear(lanWriter_Presence("Wren"), WREN);
    Hear(lanWriter_Advert(Advert("Evening")), WREN);
    ASSERT_EQ(netLobby.HostGame("Mine", "duel", nullptr), 1);
    // Closing also clears the pane pointers and the local player, so opening the lobby again means
    // setting them first, as SetUp does.
    netLobby.Close();
    EXPECT_FALSE(netLobby.IsOpen());
    EXPECT_EQ(netLobby.mode, 0u);
    EXPECT_EQ(netLobby.numPlayers, 0u);
    EXPECT_EQ(netLobby.numGames, 0u);
    EXPECT_EQ(netLobby.pHostedGame, nullptr);
    EXPECT_EQ(netLobby.pGameList, nullptr);
    EXPECT_EQ(netPlayer_pLocalPlayer, nullptr);
    EXPECT_FALSE(netGame.IsServer());
    EXPECT_FALSE(gameChronicle.bActive);
    EXPECT_EQ(netLobby_GetPort(), 0);
    // Its panes were forgotten first: nothing was written on the way out.
    EXPECT_TRUE(Lines(chat).empty());
}

TEST_F(LanLobby, TheGameInformationFollowsTheSessionsPlayers)
{
    ASSERT_EQ(netLobby.HostGame("Evening", "duel", nullptr), 1);
    const std::string host = "Player 1 : " + std::string(netGame.Local().name);
    GamePlayer* wren = netTest_Character("anna", "Wren");
    // Attach and FreeSlot have the information pane rewritten themselves; no lobby step runs
    // between them and the checks.
    ASSERT_EQ(netGame.aPlayers[1].Attach(5, wren, 0), 1);
    EXPECT_EQ(Lines(info), (std::vector<std::string>{"Forming", "In game:", host, "Player 2 : Wren"}));
    netGame.FreeSlot(1);
    EXPECT_EQ(Lines(info), (std::vector<std::string>{"Forming", "In game:", host}));
}

TEST_F(LanLobby, TheMainMenuRequestLeavesTheGameForTheLobby)
{
    ASSERT_EQ(netLobby.HostGame("Evening", "duel", nullptr), 1);
    // The request only notes what is wanted; ProcessRequest carries it out and leaves the hosted
    // game on the way to the menu.
    mainSequence.RequestMainMenu(0);
    mainSequence.ProcessRequest();
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    EXPECT_FALSE(netGame.IsServer());
    EXPECT_FALSE(gameChronicle.bActive);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    // Leaving asked for the menu once more; in the lobby that leaves nothing.
    mainSequence.ProcessRequest();
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    // TearDown does not touch this flag, so it is cleared here for the tests that follow.
    cuiMainMenu_bOpen = 0;
}

TEST_F(LanLobby, ARestoredGameIsHostedWithItsChronicleAndMarkedSo)
{
    // HostSavedGame is given no chronicle name: it hosts the one already loaded, and the entry
    // takes "duel" from there.
    ASSERT_TRUE(mainSequence.LoadChronicle("duel"));
    netGame.gameFlags = NETGAME_FLAG_PASSWORD;
    // A session that cannot listen: the mark goes again with the failure.
    PlatNetSettings s = platNet_GetSettings();
    s.bindAddress = 0;
    platNet_SetSettings(s);
    EXPECT_EQ(netLobby.HostSavedGame("Saved", "rose"), 0);
    // The flag for a saved game is taken back after the failure while the password flag set before
    // stays, so a second attempt starts from the same flags.
    EXPECT_EQ(netGame.gameFlags, NETGAME_FLAG_PASSWORD);
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    s.bindAddress = LOOPBACK;
    platNet_SetSettings(s);
    ASSERT_EQ(netLobby.HostSavedGame("Saved", "rose"), 1);
    ASSERT_NE(netLobby.pHostedGame, nullptr);
    EXPECT_STREQ(netLobby.pHostedGame->chronicleName, "duel");
    EXPECT_EQ(netLobby.pHostedGame->flags, NETGAME_FLAG_PASSWORD | NETGAME_FLAG_SAVEDGAME);
    EXPECT_TRUE(netGame.HasPassword());
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_HOSTING);
}
