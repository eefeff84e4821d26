// What a host takes in, against peers that send too much or too little, on
// 127.0.0.x: a flood from one connection while seven players ping, streams
// that never join, and players that never ask into the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "platform/platNet.h"
#include "support/netPacketWriter.h"

namespace {

constexpr uint32_t LOOPBACK = platNet_Address(127, 0, 0, 1);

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

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class NetInbound : public testing::Test {
protected:
    void SetUp() override
    {
        gameThing_Startup();
        pHost = std::make_unique<GamePlayer>();
        netPlayer_pLocalPlayer = pHost.get();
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
        clients.clear();
        netGame.Close();
        netMain_Shutdown();
        netPlayer_pLocalPlayer = nullptr;
        pHost.reset();
        gameThing_Shutdown();
        platNet_SetWaitHook(nullptr, nullptr);
        platNet_SetSettings(PlatNetSettings{});
        platNet_SetLoopbackOnly(false);
    }
    void HostGame()
    {
        ASSERT_EQ(netGame.Host("Long Hall", "host", nullptr, 0), 1);
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        PlatNetSettings s = platNet_GetSettings();
        s.port = netMain_pDirectPlay->GetPort();
        platNet_SetSettings(s);
        platNet_SetWaitHook(PumpGame, nullptr);
    }
    // A transport player of the test's own from its own 127.0.0.N; its id,
    // or 0 when the host would not have it.
    uint32_t JoinFrom(uint32_t n, PlatNetResult* pResult = nullptr)
    {
        PlatNetSettings s = platNet_GetSettings();
        const uint32_t bind = s.bindAddress;
        s.bindAddress = platNet_Address(127, 0, 0, n);
        platNet_SetSettings(s);
        auto c = std::make_unique<PlatNetSession>();
        std::vector<PlatNetSessionDesc> found;
        PlatNetResult r = c->EnumSessions(LOOPBACK, AppGuid(), &found, NETMAIN_MAXSESSIONS);
        if (r == PLATNET_OK && found.size() == 1) r = c->Join(LOOPBACK, found[0]);
        else if (r == PLATNET_OK) r = PLATNET_NOSESSIONS;
        s.bindAddress = bind;
        platNet_SetSettings(s);
        if (pResult) *pResult = r;
        if (r != PLATNET_OK) return 0;
        uint32_t id = 0;
        if (c->CreatePlayer(false, &id) != PLATNET_OK) return 0;
        clients.push_back(std::move(c));
        return id;
    }
    // The id's client seated in a slot in game, as a join leaves it.
    void Seat(uint32_t slot, uint32_t id)
    {
        NetPlayer& r = netGame.aPlayers[slot];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = NETPLAYER_STATE_INGAME;
        r.id = id;
        std::snprintf(r.name, sizeof r.name, "guest%u", slot);
        netMain_pDirectPlay->AdmitPlayer(id);
    }
    // Frames of the host (each a game frame) until a condition holds, at
    // most n frames and ten seconds.
    template <class F>
    bool FramesUntil(int n, F done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int i = 0; i < n && std::chrono::steady_clock::now() < end; ++i) {
            netGame.Update();
            for (auto& c : clients) c->Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    std::unique_ptr<GamePlayer> pHost;
    std::vector<std::unique_ptr<PlatNetSession>> clients;
};

// Seven players in the game each ping the host every frame; an eighth
// connection sends refused messages as fast as its stream takes them. Each
// ping is answered within two of the host's frames, what waits from the
// flood never grows past its gate, the refusal lines come at most one a
// second, and the flood is dropped in the end with a line.
TEST_F(NetInbound, SevenPlayersGetTheirPingsAnsweredWithinTwoFramesWhileAnEighthFloods)
{
    PlatNetSettings s = platNet_GetSettings();
    s.gate.floodFrames = 40;
    s.gate.floodMs = 1500;  // long enough for a second refusal line
    platNet_SetSettings(s);
    HostGame();
    uint32_t ids[8] = {};
    for (uint32_t i = 0; i < 8; ++i) {
        ids[i] = JoinFrom(10 + i);
        ASSERT_NE(ids[i], 0u) << i;
    }
    for (uint32_t slot = 1; slot <= 7; ++slot) Seat(slot, ids[slot - 1]);
    const uint32_t flooder = ids[7];
    netMain_pDirectPlay->AdmitPlayer(flooder);
    PlatNetSession& flood = *clients[7];

    std::vector<NetPacketEntry> refused;
    while (refused.size() < 20) refused.push_back({NETMSG_THING_CREATE_REQUEST, std::vector<uint8_t>(20, 7)});
    const std::vector<uint8_t> floodPacket = netPacketWriter_Build(refused);
    ASSERT_LE(floodPacket.size(), NETMESSAGE_MAXPACKET);

    const uint32_t refusedBefore = netGame.numRefused;
    size_t mostWaiting = 0;
    int frame = 0;
    std::vector<int> lastAnswered(7, -1);
    bool bLate = false;
    bool bDropped = false;
    const auto start = std::chrono::steady_clock::now();
    testing::internal::CaptureStderr();
    for (; frame < 2000 && !bDropped; ++frame) {
        // The flood keeps a quarter of a megabyte waiting at the host's door.
        uint32_t count = 0, bytes = 0;
        for (int k = 0; k < 200; ++k) {
            flood.GetMessageQueue(&count, &bytes);
            if (bytes > (256u << 10) || !flood.IsOpen()) break;
            flood.Send(flooder, PLATNET_SERVERID, floodPacket.data(), static_cast<uint32_t>(floodPacket.size()));
        }
        for (uint32_t i = 0; i < 7; ++i) {
            const std::vector<uint8_t> ping =
                netPacketWriter_Build({{NETMSG_PING, NetPayloadWriter().U32(static_cast<uint32_t>(frame)).Bytes()}});
            clients[i]->Send(ids[i], PLATNET_SERVERID, ping.data(), static_cast<uint32_t>(ping.size()));
        }
        netGame.Update();
        mostWaiting = std::max(mostWaiting, netMain_pDirectPlay->GetWaiting(flooder));
        // What the players hear back: each answer names the frame of its ping.
        for (uint32_t i = 0; i < 7; ++i) {
            uint8_t buf[PLATNET_MAXMESSAGE];
            uint32_t len = sizeof buf, from = 0;
            while (clients[i]->Receive(&from, buf, &len) == PLATNET_OK) {
                if (from == PLATNET_SERVERID && len == 6 && buf[1] == NETMSG_PING) {
                    int stamp = 0;
                    std::memcpy(&stamp, buf + 2, 4);
                    lastAnswered[i] = std::max(lastAnswered[i], stamp);
                }
                len = sizeof buf;
            }
            if (lastAnswered[i] < frame - 2) bLate = true;
        }
        // The flooder learns it is gone when its stream ends.
        uint8_t buf[PLATNET_MAXMESSAGE];
        uint32_t len = sizeof buf, from = 0;
        while (flood.Receive(&from, buf, &len) == PLATNET_OK) {
            if (from == PLATNET_SYSTEMID && len == PLATNET_SYS_SIZE && buf[0] == PLATNET_SYS_SESSIONLOST) bDropped = true;
            len = sizeof buf;
        }
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_TRUE(bDropped);
    EXPECT_FALSE(bLate) << "a ping waited more than two frames";
    EXPECT_GT(frame, 40);
    // The flood was refused by the thousand, and told of a line a second.
    EXPECT_GT(netGame.numRefused - refusedBefore, 1000u);
    const std::string line = "from " + std::to_string(flooder) + " dropped: a client may not make things";
    EXPECT_GE(Count(said, line), 1u);
    EXPECT_LE(static_cast<double>(Count(said, line)), seconds + 1.0) << said.substr(0, 2000);
    EXPECT_NE(said.find("refused since the last line"), std::string::npos);
    // What waited from it never grew past what its gate holds (a full gate
    // and one read more, in packets of this size).
    EXPECT_LE(mostWaiting, (s.gate.queueBytes + 8192) / floodPacket.size() + 1);
    // And it went, with a line; the seven stayed.
    EXPECT_NE(said.find("player " + std::to_string(flooder) + " dropped: it sent far more"), std::string::npos) << said.substr(0, 2000);
    for (uint32_t slot = 1; slot <= 7; ++slot) EXPECT_TRUE(netGame.aPlayers[slot].IsConnected()) << slot;
}

// A raw stream to the host from 127.0.0.N: its descriptor, or -1.
int RawStream(uint32_t n, uint16_t port)
{
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in local = platNet_SocketAddress(platNet_Address(127, 0, 0, n), 0);
    sockaddr_in sa = platNet_SocketAddress(LOOPBACK, port);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the host has closed the stream (what it sent before is read away).
bool Closed(int fd)
{
    uint8_t buf[256];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n == 0) return true;
        if (n < 0) return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
}

// Streams that never join, each sending a byte now and then, are closed at
// their handshake deadline whatever they send; more streams from one address
// than it may have are closed at once; and an honest player joins while
// they try.
TEST_F(NetInbound, SlowStreamsAreClosedAtTheirDeadlineAndOneAddressGetsOnlyItsShare)
{
    PlatNetSettings s = platNet_GetSettings();
    s.handshakeTimeoutMs = 300;
    s.maxStreamsPerAddress = 4;
    platNet_SetSettings(s);
    HostGame();
    const uint16_t port = netMain_pDirectPlay->GetPort();
    std::vector<int> slow;
    for (int i = 0; i < 6; ++i) {
        slow.push_back(RawStream(20, port));
        ASSERT_GE(slow.back(), 0);
    }
    const auto start = std::chrono::steady_clock::now();
    // The host takes them in; the fifth and sixth are one too many from
    // 127.0.0.20 and go at once.
    ASSERT_TRUE(FramesUntil(100, [&] { return Closed(slow[4]) && Closed(slow[5]); }));
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Closed(slow[i])) << i;
        // A frame begun, whose body comes a byte at a time.
        const uint8_t header[5] = {200, 0, 0, 0, 1};
        ASSERT_EQ(::send(slow[i], header, sizeof header, MSG_NOSIGNAL), 5);
    }
    // The others drip a byte of a frame header each few frames: no byte buys
    // time.
    bool bClosedEarly = false;
    int frames = 0;
    auto allClosed = [&] {
        ++frames;
        bool all = true;
        for (int i = 0; i < 4; ++i) {
            if (frames % 10 == 0) {
                const uint8_t b = 7;
                ::send(slow[i], &b, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            const bool c = Closed(slow[i]);
            if (c && std::chrono::steady_clock::now() - start < std::chrono::milliseconds(290)) bClosedEarly = true;
            all = all && c;
        }
        return all;
    };
    // An honest player joins from elsewhere meanwhile.
    PlatNetResult joined = PLATNET_OK;
    EXPECT_NE(JoinFrom(21, &joined), 0u) << joined;
    EXPECT_TRUE(FramesUntil(2000, allClosed));
    EXPECT_FALSE(bClosedEarly);
    // The honest one is still in: it joined and stays until let into the game.
    EXPECT_EQ(clients.size(), 1u);
    uint8_t buf[64];
    uint32_t len = sizeof buf, from = 0;
    EXPECT_EQ(clients[0]->Receive(&from, buf, &len), PLATNET_NOMESSAGES);
    for (int fd : slow) ::close(fd);
}

// Eight transport players that never ask into the game hold every place:
// an honest player is told there are no new players, until their admit
// deadline frees the places; a player let in (as a join does) stays.
TEST_F(NetInbound, PlayersThatNeverAskToJoinTheGameLoseTheirPlacesAtTheDeadline)
{
    PlatNetSettings s = platNet_GetSettings();
    s.admitTimeoutMs = 400;
    platNet_SetSettings(s);
    HostGame();
    std::vector<uint32_t> ids;
    for (uint32_t i = 0; i < 8; ++i) {
        ids.push_back(JoinFrom(30 + i));
        ASSERT_NE(ids.back(), 0u) << i;
    }
    netMain_pDirectPlay->AdmitPlayer(ids[0]);  // this one asked, and was let in
    PlatNetResult r = PLATNET_OK;
    EXPECT_EQ(JoinFrom(40, &r), 0u);
    EXPECT_EQ(r, PLATNET_NONEWPLAYERS);

    testing::internal::CaptureStderr();
    int dropped = 0;
    auto sevenGone = [&] {
        for (auto& c : clients) {
            uint8_t buf[64];
            uint32_t len = sizeof buf, from = 0;
            while (c->Receive(&from, buf, &len) == PLATNET_OK) {
                if (from == PLATNET_SYSTEMID && buf[0] == PLATNET_SYS_SESSIONLOST) ++dropped;
                len = sizeof buf;
            }
        }
        return dropped >= 7;
    };
    EXPECT_TRUE(FramesUntil(3000, sevenGone));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dropped, 7);
    EXPECT_EQ(Count(said, "dropped: it was not let into the game within 400 ms"), 7u) << said;
    EXPECT_EQ(said.find("player " + std::to_string(ids[0]) + " dropped"), std::string::npos);
    // The places are free for an honest player.
    EXPECT_NE(JoinFrom(40, &r), 0u);
    EXPECT_EQ(r, PLATNET_OK);
}

}  // namespace
