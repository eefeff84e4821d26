// The session transport on 127.0.0.1: host and clients in one process over
// real sockets, the host pumped while a client waits for its answers.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/platNet.h"
#include "support/netPacketWriter.h"

namespace {

// In host byte order: the raw sockets below pass it through htonl.
constexpr uint32_t LOOPBACK = platNet_Address(127, 0, 0, 1);

// Sixteen bytes counting up from the seed, so different seeds give different ids: Guid(1) is 1 to
// 16 and is the application that the sessions here are hosted under.
PlatNetGuid Guid(uint8_t seed)
{
    PlatNetGuid g;
    for (int i = 0; i < 16; ++i) g.bytes[i] = static_cast<uint8_t>(seed + i);
    return g;
}

// A client's calls wait for their answers on the thread the host also runs on. Set as the wait
// hook, this lets the host poll during that wait; without it, no answer could come.
void PumpHost(void* p)
{
    static_cast<PlatNetSession*>(p)->Poll();
}

// The default result doubles as the sign that the wait ran out. data is filled when the result is
// PLATNET_OK.
struct Received {
    PlatNetResult result = PLATNET_NOMESSAGES;
    uint32_t from = 0;
    std::vector<uint8_t> data;
};

// Polls both sides until the receiver has a message: at most two seconds.
Received WaitFor(PlatNetSession& receiver, PlatNetSession* pOther = nullptr)
{
    Received r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    for (int i = 0; i < 2000 && std::chrono::steady_clock::now() < end; ++i) {
        // The receiver gets no Poll of its own, because Receive does its reading. pOther is needed
        // when the other side may still have bytes to send or read.
        if (pOther) pOther->Poll();
        uint8_t buf[PLATNET_MAXMESSAGE];
        // len goes in as the room in buf and comes back as the message's length, so it is set
        // afresh each round.
        uint32_t len = sizeof buf;
        r.result = receiver.Receive(&r.from, buf, &len);
        if (r.result != PLATNET_NOMESSAGES) {
            if (r.result == PLATNET_OK) r.data.assign(buf, buf + len);
            return r;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return r;
}

// Reads the i-th 32-bit word, or 0 when the message is too short: Word(d, 2) needs 12 bytes. In
// the create and destroy messages word 0 is the kind and word 2 the player's id.
uint32_t Word(const std::vector<uint8_t>& d, size_t i)
{
    uint32_t v = 0;
    if (d.size() >= 4 * (i + 1)) std::memcpy(&v, d.data() + 4 * i, 4);
    return v;
}

class PlatNetTest : public testing::Test {
protected:
    void SetUp() override
    {
        platNet_SetLoopbackOnly(true);
        PlatNetSettings s;
        s.bindAddress = LOOPBACK;
        s.port = 0;  // the host takes any free port; clients are given it
        s.enumTimeoutMs = 1500;
        platNet_SetSettings(s);
    }
    void TearDown() override
    {
        // The hook holds a pointer to host, which is destroyed with the fixture after this.
        platNet_SetWaitHook(nullptr, nullptr);
        platNet_SetSettings(PlatNetSettings{});
        platNet_SetHeadless(false);
        platNet_SetLoopbackOnly(false);
    }

    // Hosts a session and points the clients' port at it.
    void HostSession(const char* password = "", uint32_t maxPlayers = 9)
    {
        PlatNetSessionDesc d;
        d.application = Guid(1);
        std::snprintf(d.name, sizeof d.name, "%s", "Hall of Ash");
        std::snprintf(d.password, sizeof d.password, "%s", password);
        d.maxPlayers = maxPlayers;
        // A failed ASSERT leaves this helper but not the test that called it, which then goes on
        // without a session.
        ASSERT_EQ(host.Host(d), PLATNET_OK);
        uint32_t id = 0;
        ASSERT_EQ(host.CreatePlayer(true, &id), PLATNET_OK);
        EXPECT_EQ(id, PLATNET_SERVERID);
        PlatNetSettings s = platNet_GetSettings();
        // Port 0 let the system choose, so the number is known only after hosting. Host and
        // clients share these settings, and from here on they send the clients to this host.
        s.port = host.GetPort();
        platNet_SetSettings(s);
        platNet_SetWaitHook(PumpHost, &host);
    }

    PlatNetResult JoinWith(PlatNetSession& client, const char* password, PlatNetGuid instance = {})
    {
        PlatNetSessionDesc d;
        d.application = Guid(1);
        PlatNetSessionDesc hosted;
        host.GetSessionDesc(&hosted);
        // Left at its default, the instance is asked of the host; a test passes another to aim at
        // a session that is not there.
        d.instance = instance == PlatNetGuid{} ? hosted.instance : instance;
        std::snprintf(d.password, sizeof d.password, "%s", password);
        return client.Join(LOOPBACK, d);
    }

    // Joins without a password and makes the client's player: its id, 0 on failure.
    uint32_t JoinAndCreate(PlatNetSession& client)
    {
        uint32_t id = 0;
        if (JoinWith(client, "") != PLATNET_OK || client.CreatePlayer(false, &id) != PLATNET_OK) return 0;
        return id;
    }

    PlatNetSession host;
};

TEST_F(PlatNetTest, GuardRefusesEveryAddressOutsideLoopback)
{
    struct Case {
        uint32_t address;
        bool allowed;
    } cases[] = {
        {platNet_Address(127, 0, 0, 1), true},     {platNet_Address(127, 0, 0, 9), true},
        {platNet_Address(127, 255, 255, 255), true}, {platNet_Address(0, 0, 0, 0), false},
        {platNet_Address(10, 0, 0, 1), false},     {platNet_Address(192, 168, 1, 20), false},
        {platNet_Address(255, 255, 255, 255), false}, {platNet_Address(128, 0, 0, 1), false},
    };
    // The table holds the loopback network's last address and one from the next network up, so a
    // check of the wrong width fails.
    for (const Case& c : cases) EXPECT_EQ(platNet_IsAllowedAddress(c.address), c.allowed) << std::hex << c.address;

    PlatNetSession client;
    std::vector<PlatNetSessionDesc> found;
    // PLATNET_REFUSED rather than PLATNET_NOSESSIONS: the guard turned the call down, instead of
    // the search running and finding nothing.
    EXPECT_EQ(client.EnumSessions(platNet_Address(10, 1, 2, 3), Guid(1), &found, 32), PLATNET_REFUSED);
    EXPECT_EQ(client.EnumSessions(platNet_Address(255, 255, 255, 255), Guid(1), &found, 32), PLATNET_REFUSED);
    PlatNetSessionDesc d;
    EXPECT_EQ(client.Join(platNet_Address(192, 168, 0, 1), d), PLATNET_REFUSED);

    // Listening on every interface is outside the loopback network too.
    PlatNetSettings s = platNet_GetSettings();
    s.bindAddress = 0;
    platNet_SetSettings(s);
    EXPECT_EQ(host.Host(d), PLATNET_REFUSED);
    EXPECT_FALSE(host.IsOpen());

    platNet_SetLoopbackOnly(false);
    EXPECT_TRUE(platNet_IsAllowedAddress(platNet_Address(10, 0, 0, 1)));
}

TEST_F(PlatNetTest, ClientFindsJoinsAndTalksWithTheHost)
{
    HostSession("");
    PlatNetSession client;
    std::vector<PlatNetSessionDesc> found;
    ASSERT_EQ(client.EnumSessions(LOOPBACK, Guid(1), &found, 32), PLATNET_OK);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_STREQ(found[0].name, "Hall of Ash");
    EXPECT_EQ(found[0].bPassword, 0u);
    EXPECT_EQ(found[0].currentPlayers, 1u);
    PlatNetSessionDesc hosted;
    ASSERT_EQ(host.GetSessionDesc(&hosted), PLATNET_OK);
    EXPECT_EQ(found[0].instance, hosted.instance);

    // Another application's sessions are not found.
    std::vector<PlatNetSessionDesc> other;
    // A host was reached, so the result is PLATNET_OK with an empty list; an enumeration that no
    // host answers gives PLATNET_NOSESSIONS.
    EXPECT_EQ(client.EnumSessions(LOOPBACK, Guid(40), &other, 32), PLATNET_OK);
    EXPECT_TRUE(other.empty());

    const uint32_t id = JoinAndCreate(client);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(id, PLATNET_FIRSTCLIENTID);

    // The host learns of the new player from a message in its ordinary queue, sent under
    // PLATNET_SYSTEMID, and takes it here ahead of the client's own data.
    Received created = WaitFor(host);
    ASSERT_EQ(created.result, PLATNET_OK);
    EXPECT_EQ(created.from, PLATNET_SYSTEMID);
    ASSERT_EQ(created.data.size(), PLATNET_SYS_SIZE);
    EXPECT_EQ(Word(created.data, 0), PLATNET_SYS_CREATEPLAYER);
    EXPECT_EQ(Word(created.data, 2), id);

    const uint8_t hello[] = {3, 82, 1, 2, 3};
    ASSERT_GE(client.Send(id, PLATNET_SERVERID, hello, sizeof hello), 0);
    Received atHost = WaitFor(host, &client);
    ASSERT_EQ(atHost.result, PLATNET_OK);
    EXPECT_EQ(atHost.from, id);
    EXPECT_EQ(atHost.data, std::vector<uint8_t>(hello, hello + sizeof hello));

    std::vector<uint8_t> big(450, 0x5A);
    ASSERT_GE(host.Send(PLATNET_SERVERID, id, big.data(), static_cast<uint32_t>(big.size())), 0);
    Received atClient = WaitFor(client, &host);
    ASSERT_EQ(atClient.result, PLATNET_OK);
    EXPECT_EQ(atClient.from, PLATNET_SERVERID);
    EXPECT_EQ(atClient.data, big);

    // A player may send to itself; an id nobody has is refused.
    EXPECT_EQ(host.Send(PLATNET_SERVERID, PLATNET_SERVERID, hello, 2), PLATNET_OK);
    Received self = WaitFor(host);
    EXPECT_EQ(self.from, PLATNET_SERVERID);
    EXPECT_EQ(host.Send(PLATNET_SERVERID, 77, hello, 2), PLATNET_INVALIDPLAYER);
    EXPECT_EQ(client.Send(id, 5, hello, 2), PLATNET_INVALIDPLAYER);
}

TEST_F(PlatNetTest, JoinRefusalsGiveTheirOwnResults)
{
    HostSession("ravens", 2);
    PlatNetSession a, b, c;
    EXPECT_EQ(JoinWith(a, "crows"), PLATNET_INVALIDPASSWORD);
    // A refused join leaves the session closed, so the same object can try again.
    EXPECT_FALSE(a.IsOpen());
    // The password is right here; the instance alone fails, and the answer is that no such session
    // exists.
    EXPECT_EQ(JoinWith(a, "ravens", Guid(90)), PLATNET_NOSESSIONS);
    ASSERT_EQ(JoinWith(a, "ravens"), PLATNET_OK);
    // The host and one client fill a session of two.
    EXPECT_EQ(JoinWith(b, "ravens"), PLATNET_NONEWPLAYERS);

    PlatNetSession open;
    PlatNetSessionDesc d;
    d.application = Guid(1);
    d.bNoNewPlayers = 1;
    host.Close();
    ASSERT_EQ(host.Host(d), PLATNET_OK);
    PlatNetSettings s = platNet_GetSettings();
    s.port = host.GetPort();
    platNet_SetSettings(s);
    // This session has no password set, so the refusal is bNoNewPlayers at work.
    EXPECT_EQ(JoinWith(c, ""), PLATNET_NONEWPLAYERS);
}

TEST_F(PlatNetTest, NothingListeningFindsNoSessionWithoutHanging)
{
    // A port that was just listened on and closed again.
    HostSession("");
    host.Close();
    platNet_SetWaitHook(nullptr, nullptr);
    PlatNetSession client;
    std::vector<PlatNetSessionDesc> found;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.EnumSessions(LOOPBACK, Guid(1), &found, 32), PLATNET_NOSESSIONS);
    EXPECT_TRUE(found.empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST_F(PlatNetTest, DeparturesBecomeSystemMessagesAndIdsAreNotReused)
{
    HostSession("");
    uint32_t id = 0;
    {
        PlatNetSession first;
        ASSERT_EQ(JoinWith(first, ""), PLATNET_OK);
        ASSERT_EQ(first.CreatePlayer(false, &id), PLATNET_OK);
        // Taken now, so that the next message the host gives is the departure.
        EXPECT_EQ(Word(WaitFor(host).data, 0), PLATNET_SYS_CREATEPLAYER);
    }  // the client goes away
    Received gone = WaitFor(host);
    ASSERT_EQ(gone.result, PLATNET_OK);
    EXPECT_EQ(gone.from, PLATNET_SYSTEMID);
    EXPECT_EQ(Word(gone.data, 0), PLATNET_SYS_DESTROYPLAYER);
    EXPECT_EQ(Word(gone.data, 2), id);

    PlatNetSession second;
    ASSERT_EQ(JoinWith(second, ""), PLATNET_OK);
    uint32_t id2 = 0;
    ASSERT_EQ(second.CreatePlayer(false, &id2), PLATNET_OK);
    // Ids go on counting after a departure: the first client had PLATNET_FIRSTCLIENTID and this
    // one gets the next, so a late message about the old player cannot be taken for the new one.
    EXPECT_EQ(id2, id + 1);
    WaitFor(host);  // its creation

    // The host drops a client: the client's session is lost.
    ASSERT_EQ(host.DestroyPlayer(id2), PLATNET_OK);
    // The host is not polled here: what DestroyPlayer did must be enough for the client to learn
    // of it.
    Received lost = WaitFor(second);
    ASSERT_EQ(lost.result, PLATNET_OK);
    EXPECT_EQ(lost.from, PLATNET_SYSTEMID);
    EXPECT_EQ(Word(lost.data, 0), PLATNET_SYS_SESSIONLOST);
    EXPECT_LT(second.Send(id2, PLATNET_SERVERID, "x", 1), 0);
}

TEST_F(PlatNetTest, HostClosingLosesTheClientsSession)
{
    HostSession("");
    PlatNetSession client;
    const uint32_t id = JoinAndCreate(client);
    ASSERT_NE(id, 0u);
    host.Close();
    Received lost = WaitFor(client);
    ASSERT_EQ(lost.result, PLATNET_OK);
    EXPECT_EQ(Word(lost.data, 0), PLATNET_SYS_SESSIONLOST);
}

// A stream's last frames reach the other side even when its end comes in
// the same read: the host's last player table before it closes, and a
// client's last message before it goes.
TEST_F(PlatNetTest, WhatAStreamSentJustBeforeItEndedIsStillDelivered)
{
    HostSession("");
    PlatNetSession client;
    const uint32_t id = JoinAndCreate(client);
    ASSERT_NE(id, 0u);
    const std::vector<uint8_t> last = {7, 1, 2, 3};
    ASSERT_EQ(client.Send(id, PLATNET_SERVERID, last.data(), 4), PLATNET_OK);
    // The host is not polled between Send and Close, so the message and the end of the stream can
    // both be there when it next reads. They must come out as creation, message, departure.
    client.Close();
    Received created = WaitFor(host);
    ASSERT_EQ(created.result, PLATNET_OK);
    EXPECT_EQ(Word(created.data, 0), PLATNET_SYS_CREATEPLAYER);
    Received fromClient = WaitFor(host);
    ASSERT_EQ(fromClient.result, PLATNET_OK);
    EXPECT_EQ(fromClient.from, id);
    EXPECT_EQ(fromClient.data, last);
    EXPECT_EQ(Word(WaitFor(host).data, 0), PLATNET_SYS_DESTROYPLAYER);

    PlatNetSession second;
    const uint32_t secondId = JoinAndCreate(second);
    ASSERT_NE(secondId, 0u);
    const std::vector<uint8_t> table = {9, 8, 7};
    ASSERT_EQ(host.Send(PLATNET_SERVERID, secondId, table.data(), 3), PLATNET_OK);
    // Close follows at once, so it may not drop what Send left waiting. The client must get the
    // table first and the loss after it.
    host.Close();
    Received fromHost = WaitFor(second);
    ASSERT_EQ(fromHost.result, PLATNET_OK);
    EXPECT_EQ(fromHost.from, PLATNET_SERVERID);
    EXPECT_EQ(fromHost.data, table);
    EXPECT_EQ(Word(WaitFor(second).data, 0), PLATNET_SYS_SESSIONLOST);
}

// A raw stream speaking something else is cut off without a message, and
// the host goes on serving the others.
TEST_F(PlatNetTest, StreamsThatBreakTheFramingAreDropped)
{
    HostSession("");
    // A frame is a four-byte length, low byte first, then a kind byte and its data, both counted
    // by the length. {4, 0, 0, 0, 5, 1, 2, 3} is thus kind 5 with three bytes; a length of 0
    // leaves no room for the kind, and the huge one is 0x7FFFFFFF.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"zero length", {0, 0, 0, 0}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0x7F, 5}},
        {"data before joining", {4, 0, 0, 0, 5, 1, 2, 3}},
        {"unknown kind", {1, 0, 0, 0, 99}},
    };
    for (const Case& c : cases) {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(host.GetPort());
        sa.sin_addr.s_addr = htonl(LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
        ASSERT_EQ(::send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
        // The host closes it: the read sees the end of the stream.
        bool closed = false;
        for (int i = 0; i < 500 && !closed; ++i) {
            host.Poll();
            char b;
            // MSG_DONTWAIT because this same thread has to poll the host; a blocking read would
            // wait for a close that never comes.
            ssize_t n = ::recv(fd, &b, 1, MSG_DONTWAIT);
            // 0 is an orderly end. A reset counts as closed too, which is what TCP may send when a
            // socket is closed with bytes still unread; EAGAIN means only that nothing has arrived
            // yet.
            closed = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
            if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(closed) << c.what;
        ::close(fd);
        uint32_t from = 0, len = 16;
        uint8_t buf[16];
        EXPECT_EQ(host.Receive(&from, buf, &len), PLATNET_NOMESSAGES) << c.what;
    }
    PlatNetSession client;
    EXPECT_EQ(JoinWith(client, ""), PLATNET_OK);
}

TEST_F(PlatNetTest, AMessageTooLongForTheBufferIsDroppedAndTheNextComes)
{
    HostSession("");
    PlatNetSession client;
    const uint32_t id = JoinAndCreate(client);
    ASSERT_NE(id, 0u);
    std::vector<uint8_t> big(451, 1), small(3, 2);
    host.Send(PLATNET_SERVERID, id, big.data(), static_cast<uint32_t>(big.size()));
    host.Send(PLATNET_SERVERID, id, small.data(), static_cast<uint32_t>(small.size()));
    uint8_t buf[450];
    uint32_t from = 0, len = 0;
    PlatNetResult r = PLATNET_NOMESSAGES;
    // Not WaitFor, whose buffer takes PLATNET_MAXMESSAGE bytes and is not the size under test.
    for (int i = 0; i < 1000 && r == PLATNET_NOMESSAGES; ++i) {
        host.Poll();
        len = sizeof buf;
        r = client.Receive(&from, buf, &len);
        if (r == PLATNET_NOMESSAGES) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(r, PLATNET_BUFFERTOOSMALL);
    len = sizeof buf;
    Received next = WaitFor(client, &host);
    // The long message was removed by the failed read; had it stayed at the head of the queue, the
    // short one could not come now.
    EXPECT_EQ(next.data, small);
}

TEST_F(PlatNetTest, QueueCountsWhatWaitsAndCancellingEmptiesIt)
{
    HostSession("");
    PlatNetSession client;
    const uint32_t id = JoinAndCreate(client);
    ASSERT_NE(id, 0u);
    // The client reads nothing: the kernel's buffers fill and the rest waits.
    std::vector<uint8_t> chunk(PLATNET_MAXMESSAGE, 7);
    uint32_t count = 0, bytes = 0;
    // GetMessageQueue counts what the session still holds, not what the kernel took, so bytes
    // stays 0 until the socket's buffers are full. The bound of 4000 ends the loop if that never
    // happens.
    for (int i = 0; i < 4000 && bytes == 0; ++i) {
        host.Send(PLATNET_SERVERID, id, chunk.data(), static_cast<uint32_t>(chunk.size()));
        host.GetMessageQueue(&count, &bytes);
    }
    ASSERT_GT(bytes, 0u);
    EXPECT_GT(count, 0u);
    host.CancelMessages();
    host.GetMessageQueue(&count, &bytes);
    // At most the frame the kernel has begun to take is left.
    EXPECT_LE(count, 1u);
    EXPECT_LT(bytes, PLATNET_MAXMESSAGE + 16);
}

TEST_F(PlatNetTest, HeadlessSessionRecordsSendsAndTakesInjectedMessages)
{
    platNet_SetHeadless(true);
    PlatNetSessionDesc d;
    d.application = Guid(1);
    ASSERT_EQ(host.Host(d), PLATNET_OK);
    uint32_t id = 0;
    ASSERT_EQ(host.CreatePlayer(true, &id), PLATNET_OK);
    const uint32_t client = host.AddHeadlessClient();
    EXPECT_EQ(client, PLATNET_FIRSTCLIENTID);
    ASSERT_EQ(host.Send(id, client, "abc", 3), PLATNET_OK);
    std::vector<PlatNetMessage> sent = host.TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fromId, client);  // the destination
    EXPECT_EQ(sent[0].data, std::vector<uint8_t>({'a', 'b', 'c'}));
    EXPECT_TRUE(host.TakeSent().empty());

    const std::vector<uint8_t> sys = netPacketWriter_SystemMessage(PLATNET_SYS_DESTROYPLAYER, client);
    host.InjectReceived(0, sys.data(), static_cast<uint32_t>(sys.size()));
    Received r = WaitFor(host);
    EXPECT_EQ(r.from, 0u);
    EXPECT_EQ(r.data, sys);

    PlatNetSession joiner;
    std::vector<PlatNetSessionDesc> found;
    // The host is open, yet a headless session cannot be found over the network, even from the
    // same process.
    EXPECT_EQ(joiner.EnumSessions(LOOPBACK, Guid(1), &found, 32), PLATNET_NOSESSIONS);
}

TEST_F(PlatNetTest, APeerThatFallsSilentIsDroppedAndKeepAlivesHoldTheOthers)
{
    PlatNetSettings s = platNet_GetSettings();
    // The drop timeout is far above the loop's own pauses, so a machine
    // busy enough to hold a poll back for a while does not drop a peer that
    // is still talking.
    s.keepAliveMs = 20;
    s.dropTimeoutMs = 1000;
    platNet_SetSettings(s);
    HostSession("");
    PlatNetSession talking, silent;
    const uint32_t a = JoinAndCreate(talking);
    const uint32_t b = JoinAndCreate(silent);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    // Both polled a while: the keep-alives say both are there.
    std::vector<uint32_t> gone;
    auto drain = [&] {
        uint8_t buf[64];
        uint32_t from = 0, len = sizeof buf;
        while (host.Receive(&from, buf, &len) == PLATNET_OK) {
            std::vector<uint8_t> d(buf, buf + len);
            if (from == 0 && Word(d, 0) == PLATNET_SYS_DESTROYPLAYER) gone.push_back(Word(d, 2));
            len = sizeof buf;
        }
    };
    // Longer than the drop timeout: only the keep-alives hold them.
    for (int i = 0; i < 150; ++i) {
        // 150 rounds of at least 10 ms come to 1.5 seconds, past the one-second timeout. The host
        // is served through Receive in drain.
        talking.Poll();
        silent.Poll();
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone.empty());
    // Then only one of them goes on talking.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gone.empty() && std::chrono::steady_clock::now() < end) {
        // silent keeps its stream open but is not polled, so it sends nothing; the timeout, not
        // the end of a stream, has to remove it.
        talking.Poll();
        drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(gone, std::vector<uint32_t>{b});
}

TEST_F(PlatNetTest, AHostThatNeverStopsSendingCannotHoldEnumerationPastItsWait)
{
    // Not a session of ours: it answers every stream with an endless run of
    // well-framed frames of no kind the client waits for.
    int listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listenFd, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(LOOPBACK);
    ASSERT_EQ(::bind(listenFd, reinterpret_cast<sockaddr*>(&sa), sizeof sa), 0);
    ASSERT_EQ(::listen(listenFd, 4), 0);
    socklen_t saLen = sizeof sa;
    ASSERT_EQ(::getsockname(listenFd, reinterpret_cast<sockaddr*>(&sa), &saLen), 0);
    PlatNetSettings s = platNet_GetSettings();
    s.port = ntohs(sa.sin_port);
    s.enumTimeoutMs = 300;
    platNet_SetSettings(s);

    // A thread of its own, because the test thread is held inside EnumSessions while the flood
    // runs.
    std::thread flood([listenFd] {
        const int fd = ::accept(listenFd, nullptr, nullptr);
        if (fd < 0) return;
        std::vector<uint8_t> chunk;
        for (int i = 0; i < 64; ++i) {
            const uint32_t len = 4001;  // kind and 4000 bytes
            // Low byte first: 4001 is 0x0FA1, so the bytes are A1 0F 00 00.
            for (int b = 0; b < 4; ++b) chunk.push_back(static_cast<uint8_t>(len >> (8 * b)));
            chunk.push_back(99);
            chunk.insert(chunk.end(), 4000, 7);
        }
        // Bounded: at most 256 MB or eight seconds, whichever ends first.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
        size_t sent = 0;
        while (sent < (256u << 20) && std::chrono::steady_clock::now() < end) {
            // Once the client gives up and closes, send fails and the loop ends early;
            // MSG_NOSIGNAL keeps that from raising SIGPIPE.
            const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(fd);
    });
    PlatNetSession client;
    std::vector<PlatNetSessionDesc> found;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(client.EnumSessions(LOOPBACK, Guid(1), &found, 32), PLATNET_NOSESSIONS);
    // Well over the 300 ms wait, but half of the flood's eight seconds: the client must stop by
    // itself, not because the flood ran out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    EXPECT_TRUE(found.empty());
    // Joined before the listening socket is closed, since the thread uses it in accept.
    flood.join();
    ::close(listenFd);
}

}  // namespace
