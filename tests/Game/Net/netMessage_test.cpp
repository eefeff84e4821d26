// Messages and packets over the headless transport: what is packed, when it
// goes, where it goes, and how a received packet is cut apart.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netJoin.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "base/stdDebug.h"
#include "platform/platNet.h"
#include "platform/platTime.h"
#include "support/netPacketWriter.h"

namespace {

// The fake time in milliseconds. It counts only once a test has handed TestClock to
// platTime_SetSource; TearDown takes the source away again, so a stopped clock does not leak into
// later tests.
uint32_t g_clock = 0;
uint32_t TestClock()
{
    return g_clock;
}

// One payload description drives both writing and reading.
struct Sample {
    uint32_t guid = 0;
    float point[3] = {};
    uint8_t mode = 0;
    uint16_t sector = 0;
    char name[NETMESSAGE_NAMESIZE] = {};
    char text[64] = {};
};
// The chain stops at the first field that fails, and the order here is the order on the wire. The
// sample is taken by plain reference because a reader fills it where a writer only reads it, so a
// field added here is added to both directions at once.
template <class IO>
bool Sample_Fields(IO& io, Sample& s)
{
    return io.U32(s.guid) && io.F32(s.point[0]) && io.F32(s.point[1]) && io.F32(s.point[2]) && io.U8(s.mode) &&
           io.U16(s.sector) && io.Name(s.name) && io.Text(s.text, sizeof s.text);
}

// Each test runs as the host of a fresh session, with this side in slot 0 and clients added by
// hand from slot 1 up. The game, its outgoing message and the packets per slot are globals, so
// what a test changes in them lasts until the session is closed.
class NetMessageTest : public testing::Test {
protected:
    // Headless mode goes on before hosting, and dp can be read only after Host, which makes the
    // session. The assertion count is taken last, so tests compare against the state after hosting
    // and not against zero.
    void SetUp() override
    {
        platNet_SetHeadless(true);
        ASSERT_EQ(netGame.Host("Test session", "", nullptr, 0), 1);
        dp = netMain_pDirectPlay;
        ASSERT_NE(dp, nullptr);
        assertions = stdDebug_nAssertions;
    }
    // The session is closed before the network is shut down, and headless mode is dropped last. A
    // test that closed the session itself may still come through here: a further Close just
    // returns 0.
    void TearDown() override
    {
        netGame.Close();
        netMain_Shutdown();
        platNet_SetHeadless(false);
        platTime_SetSource(nullptr);
    }

    // A client in a slot, in game unless told otherwise.
    uint32_t AddClient(uint32_t slot, uint32_t state = NETPLAYER_STATE_INGAME)
    {
        // The transport hands out the id, so sends to it succeed and turn up in TakeSent. The slot
        // is then filled in directly, with no join exchange.
        const uint32_t id = dp->AddHeadlessClient();
        NetPlayer& p = netGame.aPlayers[slot];
        p.role = NETPLAYER_ROLE_CLIENT;
        p.state = state;
        p.id = id;
        return id;
    }

    // The message returned is the one shared outMessage, so a second Build overwrites the first.
    // End is not called: the send routines take the message as it is, but a test that calls
    // AddMessage itself must call End first to set the size.
    NetMessage& Build(uint32_t type, uint32_t n, uint8_t fill = 0xAB)
    {
        NetMessage& m = netGame.outMessage;
        m.Begin(type);
        for (uint32_t i = 0; i < n; ++i) m.WriteU8(fill);
        return m;
    }

    // Borrowed from netMain, not owned. It stays usable after the game is closed, until
    // netMain_Shutdown in TearDown.
    PlatNetSession* dp = nullptr;
    uint32_t assertions = 0;
};

TEST_F(NetMessageTest, APacketTakesMessagesUpToTheirLimits)
{
    const uint32_t id = AddClient(1);
    NetPacket& p = netMessage_aPackets[1];
    // 255 is the largest payload, since its size travels in a single byte. With the size byte and
    // the type byte in front, the packet grows to 257.
    NetMessage& m = Build(NETMSG_CHAT, 255);
    m.End();
    ASSERT_EQ(p.AddMessage(m, id, 0), 1);
    EXPECT_EQ(p.length, 257u);
    EXPECT_EQ(p.data[0], 255);
    EXPECT_EQ(p.data[1], NETMSG_CHAT);

    // One byte more is refused by the packet and by every routing.
    NetMessage& big = Build(NETMSG_CHAT, 256);
    // The size is set by hand to the 256 bytes the cursor counted, so that the oversized message
    // really reaches the checks of each routing.
    big.size = big.cursor;
    EXPECT_EQ(p.AddMessage(big, id, 0), 0);
    EXPECT_EQ(big.SendToSlot(1, 0), 0);
    EXPECT_EQ(big.SendToId(id, 0), 0);
    EXPECT_EQ(netGame.SendToSlot(big, 1, 0), 0);
    EXPECT_EQ(netGame.SendToAll(big, netGame.hostId, 0), 0);
    EXPECT_EQ(p.length, 257u);
    // The writer stored nothing past the payload.
    EXPECT_EQ(big.cursor, 256u);
}

TEST_F(NetMessageTest, AFullPacketIsSentBeforeTheMessageThatWouldNotFit)
{
    const uint32_t id = AddClient(2);
    NetPacket& p = netMessage_aPackets[2];
    // The first message takes 255 + 2 = 257 bytes and the second 189 + 2 = 191, together 448. A
    // packet this full still waits; only a message that does not fit pushes it out.
    ASSERT_EQ(Build(NETMSG_CHAT, 255).SendToSlot(2, 0), 1);
    ASSERT_EQ(Build(NETMSG_PRINT, 189).SendToSlot(2, 0), 1);
    ASSERT_EQ(p.length, 448u);
    EXPECT_TRUE(dp->TakeSent().empty());
    // 448 + 1 + 2 = 451: the packet goes first.
    ASSERT_EQ(Build(NETMSG_PING, 1).SendToSlot(2, 0), 1);
    std::vector<PlatNetMessage> sent = dp->TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    // For a sent message, fromId holds the id it was sent to.
    EXPECT_EQ(sent[0].fromId, id);
    EXPECT_EQ(sent[0].data.size(), 448u);
    // The ping is alone in the emptied packet: one payload byte and two header bytes.
    EXPECT_EQ(p.length, 3u);
    EXPECT_EQ(p.count, 1u);
}

TEST_F(NetMessageTest, OneGuaranteedMessageMakesItsPacketGuaranteed)
{
    const uint32_t id = AddClient(1);
    NetPacket& p = netMessage_aPackets[1];
    Build(NETMSG_THING_POSITION, 4).SendToSlot(1, 0);
    EXPECT_EQ(p.guaranteed, 0u);
    Build(NETMSG_CHAT, 4).SendToSlot(1, 1);
    // An unguaranteed message added after a guaranteed one must not clear the flag, or the chat
    // message would lose its guarantee.
    Build(NETMSG_THING_POSITION, 4).SendToSlot(1, 0);
    EXPECT_EQ(p.guaranteed, 1u);
    EXPECT_EQ(p.Flush(id), 1);
    EXPECT_EQ(p.guaranteed, 0u);
    EXPECT_EQ(p.length, 0u);
    // Flush cleared the flag with the packet, so the next packet starts out unguaranteed.
    Build(NETMSG_THING_POSITION, 4).SendToSlot(1, 0);
    EXPECT_EQ(p.guaranteed, 0u);
    // An empty packet sends nothing and succeeds.
    dp->TakeSent();
    NetPacket empty;
    EXPECT_EQ(empty.Flush(id), 1);
    EXPECT_TRUE(dp->TakeSent().empty());
}

TEST_F(NetMessageTest, AFailedSendLosesThePacket)
{
    NetPacket p;
    NetMessage& m = Build(NETMSG_CHAT, 4);
    m.End();
    p.AddMessage(m, 99, 1);
    EXPECT_EQ(p.Flush(99), 0);  // nobody has id 99
    // The packet is emptied even though the send failed, so nothing is kept for another try and
    // the next message starts a new packet.
    EXPECT_EQ(p.length, 0u);
    EXPECT_EQ(p.guaranteed, 0u);
    EXPECT_EQ(p.count, 0u);
}

TEST_F(NetMessageTest, RoutingToAnIdPacksForClientsAndSendsAtOnceOtherwise)
{
    const uint32_t id = AddClient(3);
    // The id belongs to slot 3, so the 5 + 2 bytes wait in that slot's packet instead of going
    // out.
    ASSERT_EQ(Build(NETMSG_CHAT, 5).SendToId(id, 1), 1);
    EXPECT_EQ(netMessage_aPackets[3].length, 7u);
    EXPECT_TRUE(dp->TakeSent().empty());

    // An id with no client slot (here one that has none yet) goes through
    // the scratch packet at once.
    const uint32_t stranger = dp->AddHeadlessClient();
    ASSERT_EQ(Build(NETMSG_JOIN_RESULT, 1).SendToId(stranger, 1), 1);
    std::vector<PlatNetMessage> sent = dp->TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].fromId, stranger);
    EXPECT_EQ(sent[0].data, netPacketWriter_Build({{NETMSG_JOIN_RESULT, {0xAB}}}));
    EXPECT_EQ(netMessage_scratchPacket.length, 0u);

    EXPECT_EQ(Build(NETMSG_CHAT, 1).SendToSlot(8, 0), 0);
    EXPECT_EQ(netGame.SendToSlot(Build(NETMSG_CHAT, 1), 5, 0), 0);  // not connected
    EXPECT_EQ(netGame.SendToSlot(Build(NETMSG_CHAT, 1), 9, 0), 0);
}

TEST_F(NetMessageTest, TheHostsMessagesToItselfAreHandledBeforeTheSendReturns)
{
    AddClient(1);
    NetMessage& m = Build(NETMSG_CHAT_REQUEST, 3);
    // On the host, SendToHost gives back what DispatchServer returns for the same message, so the
    // caller sees the result of the handling itself.
    EXPECT_EQ(netGame.SendToHost(m, 1), netGame.DispatchServer(m));
    EXPECT_EQ(netGame.SendToSlot(Build(NETMSG_CHAT, 3), 0, 1), 0);
    for (const NetPacket& p : netMessage_aPackets) EXPECT_EQ(p.length, 0u);
    EXPECT_TRUE(dp->TakeSent().empty());
}

TEST_F(NetMessageTest, TheHostsSendsToManyPickTheirSlots)
{
    const uint32_t a = AddClient(1);
    AddClient(2, NETPLAYER_STATE_JOINED);
    AddClient(3);
    // The second argument is the id to leave out, here slot 1. Slot 2 has joined but is not in
    // game, so only slot 3 gets the 1 + 2 bytes.
    netGame.SendToAllInGame(Build(NETMSG_PAUSE, 1), a, 1);
    EXPECT_EQ(netMessage_aPackets[1].length, 0u);
    EXPECT_EQ(netMessage_aPackets[2].length, 0u);
    EXPECT_EQ(netMessage_aPackets[3].length, 3u);
    // SendToAll also reaches the slot that has only joined. Slot 3 still holds its pause message,
    // so it goes from 3 to 6 bytes.
    netGame.SendToAll(Build(NETMSG_PLAYER_TABLE, 1), netGame.hostId, 1);
    EXPECT_EQ(netMessage_aPackets[1].length, 3u);
    EXPECT_EQ(netMessage_aPackets[2].length, 3u);
    EXPECT_EQ(netMessage_aPackets[3].length, 6u);
    // No world is no location: a client whose character stands in none
    // (between locations) is not sent to.
    GameActor between;
    netGame.aPlayers[3].pActor = &between;
    EXPECT_EQ(netGame.SendToLocation(Build(NETMSG_FOLEY, 1), nullptr, 0, 1), 0);
    EXPECT_EQ(netMessage_aPackets[3].length, 6u);
    // The actor lives on this test's stack, so the slot must let go of it before TearDown closes
    // the game.
    netGame.aPlayers[3].pActor = nullptr;
    EXPECT_EQ(stdDebug_nAssertions, assertions);

    // A client may not send to many.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    EXPECT_EQ(netGame.SendToAll(Build(NETMSG_CHAT, 1), 0, 1), 0);
    EXPECT_EQ(stdDebug_nAssertions, assertions + 1);
    // The refusal above raised one assertion on purpose; the count is put back so that it does not
    // show up after this test.
    stdDebug_nAssertions = assertions;
}

TEST_F(NetMessageTest, UnpackingCutsAPacketIntoItsMessages)
{
    const uint32_t id = AddClient(4);
    const NetPacketEntry a{NETMSG_CHAT, {1, 2, 3}}, b{NETMSG_PING, {}}, c{NETMSG_THING_TEXT, std::vector<uint8_t>(255, 9)};
    // Unpacking stops for good at the first bad entry: a good message behind it, such as b after
    // type 0, is not delivered either, while those before it are.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<uint32_t> types;
    } cases[] = {
        {"three", netPacketWriter_Build({a, b, c}), {NETMSG_CHAT, NETMSG_PING, NETMSG_THING_TEXT}},
        {"type 0 in the middle", netPacketWriter_Build({a, {0, {7}}, b}), {NETMSG_CHAT}},
        {"type past the last", netPacketWriter_Build({a, {84, {}}, b}), {NETMSG_CHAT}},
        {"last entry runs past the end", netPacketWriter_BuildOverlong({a, b}, 1), {NETMSG_CHAT}},
        {"one header byte left", [&] {
             auto v = netPacketWriter_Build({a});
             // An entry needs a size byte and a type byte, so a lone byte after the five of a
             // cannot begin one.
             v.push_back(0);
             return v;
         }(), {NETMSG_CHAT}},
        {"empty", {}, {}},
    };
    for (const Case& k : cases) {
        NetPacket p;
        // An empty vector may give a null pointer, which memcpy must not get even for zero bytes.
        if (!k.bytes.empty()) std::memcpy(p.data, k.bytes.data(), k.bytes.size());
        p.length = static_cast<uint32_t>(k.bytes.size());
        p.fromId = id;
        NetMessage m;
        uint32_t offset = 0;
        std::vector<uint32_t> types;
        while (p.Unpack(&m, &offset)) {
            types.push_back(m.type);
            EXPECT_EQ(m.senderId, id);
            // The packet carries only the sender's id; the slot is found from it, here the one
            // AddClient filled.
            EXPECT_EQ(m.senderSlot, 4);
            EXPECT_EQ(m.cursor, 0u);
            EXPECT_LE(offset, p.length);
        }
        EXPECT_EQ(types, k.types) << k.what;
    }
}

TEST_F(NetMessageTest, ATransportMessageIsOneSystemMessageCutToAPayload)
{
    // A packet from id 0 has no entry headers, so its bytes are the payload as they stand. 12
    // bytes fit whole, while 450 are cut to 255, whose last byte is 254.
    for (uint32_t len : {12u, 450u}) {
        NetPacket p;
        for (uint32_t i = 0; i < len; ++i) p.data[i] = static_cast<uint8_t>(i);
        p.length = len;
        p.fromId = 0;
        NetMessage m;
        uint32_t offset = 0;
        ASSERT_EQ(p.Unpack(&m, &offset), 1);
        EXPECT_EQ(m.type, NETMSG_SYSTEM);
        EXPECT_EQ(m.senderId, 0u);
        EXPECT_EQ(m.senderSlot, -1);
        EXPECT_EQ(m.size, len < 255 ? len : 255u);
        EXPECT_EQ(m.payload[m.size - 1], static_cast<uint8_t>(m.size - 1));
        // The offset moves past the whole packet, not just the part that was kept. Otherwise the
        // rest of the 450 bytes would be unpacked as further messages.
        EXPECT_EQ(offset, len);
        EXPECT_EQ(p.Unpack(&m, &offset), 0);
    }
}

TEST_F(NetMessageTest, OneDescriptionWritesAndReadsAPayload)
{
    Sample out;
    out.guid = 0xC0FFEE;
    out.point[0] = 1.5f;
    out.point[1] = -2.0f;
    out.point[2] = 1e6f;
    out.mode = 3;
    out.sector = 513;
    std::snprintf(out.name, sizeof out.name, "%s", "dagger_iron");
    std::snprintf(out.text, sizeof out.text, "%s", "Hail, traveller");
    NetMessageWriter w(netGame.outMessage, NETMSG_PRINT);
    ASSERT_TRUE(Sample_Fields(w, out));
    netGame.outMessage.End();
    // The name takes a fixed 32 bytes however short it is; the text takes one length byte and its
    // 15 characters, with no terminator.
    EXPECT_EQ(netGame.outMessage.size, 4u + 12u + 1u + 2u + 32u + 1u + 15u);
    // The same bytes as a peer's own writer makes.
    const std::vector<uint8_t> peer = NetPayloadWriter()
                                          .U32(0xC0FFEE).F32(1.5f).F32(-2.0f).F32(1e6f).U8(3).U16(513)
                                          .Name("dagger_iron").Text("Hail, traveller").Bytes();
    EXPECT_EQ(std::vector<uint8_t>(netGame.outMessage.payload, netGame.outMessage.payload + netGame.outMessage.size), peer);

    NetMessage in = netGame.outMessage;
    // Writing left the cursor at the end of the payload, so the copy is rewound before it is read.
    in.cursor = 0;
    Sample back;
    NetMessageReader r(in);
    ASSERT_TRUE(Sample_Fields(r, back));
    EXPECT_EQ(back.guid, out.guid);
    EXPECT_EQ(back.point[2], out.point[2]);
    EXPECT_EQ(back.sector, 513);
    EXPECT_STREQ(back.name, "dagger_iron");
    EXPECT_STREQ(back.text, "Hail, traveller");
    EXPECT_EQ(r.Left(), 0u);
}

TEST_F(NetMessageTest, ReadingStopsAtTheEndOfTheMessage)
{
    // A name of 32 characters arrives unterminated; a text claims more than is left.
    const std::vector<uint8_t> bytes =
        NetPayloadWriter().Name(std::string(40, 'x')).U8(200).Fill(3, 'a').Bytes();
    NetMessage m;
    m.type = NETMSG_PRINT;
    std::memcpy(m.payload, bytes.data(), bytes.size());
    m.size = static_cast<uint32_t>(bytes.size());
    NetMessageReader r(m);
    char name[NETMESSAGE_NAMESIZE];
    ASSERT_TRUE(r.Name(name));
    // The reader ends the name inside its own buffer, so the last of the 32 characters gives way
    // to the terminator.
    EXPECT_EQ(std::strlen(name), 31u);
    char text[16];
    // The text claims 200 characters and 3 are left. The read fails as a whole and leaves an empty
    // string, not the three it could have had.
    EXPECT_FALSE(r.Text(text, sizeof text));
    EXPECT_STREQ(text, "");
    // Starting from 7 shows that a failed read writes zero and does not leave the old value
    // standing.
    uint32_t v = 7;
    EXPECT_FALSE(r.U32(v));
    EXPECT_EQ(v, 0u);
    EXPECT_FALSE(r.Ok());

    // A three-byte message has no room for a word; the failure stays.
    NetMessage shortMsg;
    shortMsg.size = 3;
    NetMessageReader s(shortMsg);
    EXPECT_FALSE(s.U32(v));
    uint8_t b = 1;
    // A single byte would fit in the three, but the failed word before it makes every later read
    // on this reader fail too.
    EXPECT_FALSE(s.U8(b));
    EXPECT_EQ(b, 0);

    // A long text is cut to the buffer, and the whole of it is consumed.
    const std::vector<uint8_t> t = NetPayloadWriter().Text("a rather long line").U8(42).Bytes();
    NetMessage tm;
    std::memcpy(tm.payload, t.data(), t.size());
    tm.size = static_cast<uint32_t>(t.size());
    NetMessageReader tr(tm);
    // Room for four characters and the terminator.
    char small[5];
    ASSERT_TRUE(tr.Text(small, sizeof small));
    EXPECT_STREQ(small, "a ra");
    uint8_t after = 0;
    ASSERT_TRUE(tr.U8(after));
    // 42 comes right only if the reader skipped all 18 characters of the text and not just the
    // four it stored.
    EXPECT_EQ(after, 42);
}

TEST_F(NetMessageTest, TheFrameDeliversReceivedMessagesFromTheirSlots)
{
    const uint32_t id = AddClient(2);
    AddClient(3);
    const std::vector<uint8_t> packet = netPacketWriter_Build({{NETMSG_PING, {1, 0, 0, 0}}, {NETMSG_CHAT_REQUEST, {}}});
    dp->InjectReceived(id, packet.data(), static_cast<uint32_t>(packet.size()));
    const std::vector<uint8_t> sys = netPacketWriter_SystemMessage(PLATNET_SYS_CREATEPLAYER, 9);
    dp->InjectReceived(0, sys.data(), static_cast<uint32_t>(sys.size()));
    // Messages waiting for the clients go out first.
    Build(NETMSG_PLAYER_TABLE, 2).SendToSlot(3, 1);
    EXPECT_EQ(netMain_Update(), 1);
    // inMessage keeps the last message handled. Packets are taken in order of arrival, so that is
    // the transport's, injected after the client's.
    EXPECT_EQ(netGame.inMessage.type, NETMSG_SYSTEM);
    std::vector<PlatNetMessage> sent = dp->TakeSent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(netMessage_aPackets[3].length, 0u);
    // Three messages: two from the client, one of the transport.
    dp->InjectReceived(id, packet.data(), static_cast<uint32_t>(packet.size()));
    // Update returns how many messages it handled. Those of the first round went in
    // netMain_Update, so only the two of this packet count.
    EXPECT_EQ(netGame.Update(), 2);
    EXPECT_EQ(netGame.inMessage.senderSlot, 2);
    EXPECT_EQ(netGame.Update(), 0);

    // Outside a session nothing runs.
    netGame.Close();
    EXPECT_EQ(netGame.Update(), 0);
    EXPECT_EQ(netMain_Update(), 1);
}

// A message that ends the session ends the frame's work: what followed it
// in its packet is of a session that is gone.
TEST_F(NetMessageTest, NothingIsHandledAfterAMessageThatClosedTheSession)
{
    // This side as a client still waiting for its host's answer.
    netGame.Local().role = NETPLAYER_ROLE_CLIENT;
    // The host's id is set to the one the packet below is injected from, so that the join answer
    // comes from the host.
    netGame.hostId = PLATNET_SERVERID;
    const std::vector<uint8_t> packet = netPacketWriter_Build(
        {{NETMSG_JOIN_RESULT, {NETJOIN_FULL}}, {NETMSG_PING, {1, 0, 0, 0}}, {NETMSG_PLAYER_TABLE, {0}}});
    dp->InjectReceived(PLATNET_SERVERID, packet.data(), static_cast<uint32_t>(packet.size()));
    // The refusal closes the session from inside its own handling. The loop must notice this
    // before going on, so the ping and the player table behind it are neither handled nor counted.
    EXPECT_EQ(netGame.Update(), 1);
    EXPECT_FALSE(netGame.Local().IsConnected());
    EXPECT_EQ(netGame.inMessage.type, NETMSG_JOIN_RESULT);
    EXPECT_EQ(netGame.Update(), 0);
}

TEST_F(NetMessageTest, BandwidthIsBytesPerSecondSinceTheLastReading)
{
    platTime_SetSource(TestClock);
    g_clock = 10000;
    float out = 0, in = 0;
    uint32_t queued = 99;
    // This reading only sets the starting point for time and byte counts; its own figures cover
    // whatever came before and are not checked.
    netMessage_GetBandwidth(&out, &in, &queued);
    const uint32_t id = AddClient(1);
    Build(NETMSG_CHAT, 98).SendToSlot(1, 0);  // 100 bytes on the wire
    const std::vector<uint8_t> packet = netPacketWriter_Build({{NETMSG_CHAT_REQUEST, std::vector<uint8_t>(48, 1)}});
    dp->InjectReceived(id, packet.data(), static_cast<uint32_t>(packet.size()));
    // SendToSlot only packed the message; Update sends those 100 bytes and takes in the client's
    // 48 + 2 = 50.
    netGame.Update();
    // Half a second passes, so 100 bytes out make 200 per second and 50 bytes in make 100.
    g_clock += 500;
    EXPECT_EQ(netMessage_GetBandwidth(&out, &in, &queued), PLATNET_OK);
    EXPECT_FLOAT_EQ(out, 200.0f);
    EXPECT_FLOAT_EQ(in, 100.0f);
    EXPECT_EQ(queued, 0u);
    // Each reading starts the counts anew, so a second without traffic gives zero and not an
    // average over the whole session.
    g_clock += 1000;
    netMessage_GetBandwidth(&out, &in, &queued);
    EXPECT_FLOAT_EQ(out, 0.0f);
    EXPECT_FLOAT_EQ(in, 0.0f);
}

TEST_F(NetMessageTest, ClosingEmptiesThePacketsAndEndsTheSession)
{
    AddClient(1);
    Build(NETMSG_CHAT, 10).SendToSlot(1, 1);
    // Close returns 1 when it ended a session and 0 when there was none, as the second call below
    // shows. The waiting guaranteed message does not hold it back.
    EXPECT_EQ(netGame.Close(), 1);
    for (const NetPacket& p : netMessage_aPackets) EXPECT_EQ(p.length, 0u);
    EXPECT_FALSE(dp->IsOpen());
    EXPECT_EQ(netGame.hostId, 0u);
    EXPECT_FALSE(netGame.IsServer());
    EXPECT_EQ(netGame.Close(), 0);
}

TEST(NetMessageTypes, TheUnusedTypesAreKnown)
{
    int used = 0;
    // Of the 91 numbers tried, 78 are used and 13 are not: 0, 2, 47, 57, 58 and 74, and the seven
    // from 84 up, which lie past the last type. The total thus pins every other number as used,
    // and adding or dropping a type changes it.
    for (uint32_t t = 0; t <= 90; ++t) used += netMessage_IsUsedType(t);
    EXPECT_EQ(used, 78);
    for (uint32_t t : {0u, 2u, 47u, 57u, 58u, 74u, 84u}) EXPECT_FALSE(netMessage_IsUsedType(t)) << t;
    EXPECT_TRUE(netMessage_IsUsedType(NETMSG_THING_TEXT));
}

}  // namespace
