// Network messages received damaged: the host's own messages to a client and
// a client's requests to the host, as the program sends them in the sample
// hall, each cut at every length, flipped and given impossible counts, then
// handed to the other side's dispatcher; and whole packets of them damaged
// before they are cut into messages. A cut message is refused with its
// reason; no handler reads past what came or takes garbage for a message.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include "Game/Net/netLobby.h"
#include "Game/Net/netSidesFixture.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "support/lanDatagramWriter.h"
#include "support/testCorrupt.h"

namespace {

// Builds the key and value pairs of one item template. Only the shape, the item type and the kind
// vary; the kind is "1" unless the caller passes another, as the sword does with "5".
ModList ItemMods(const char* shape, const char* itemType, const char* kind = "1")
{
    return {{"type", kind}, {"collide", "1"}, {"radius", "4"}, {"iconsize", shape}, {"item_type", itemType}};
}

class NetCorrupt : public NetSidesTest {
protected:
    void SetUp() override
    {
        NetSidesTest::SetUp();
        // The base fixture is set up first, then these templates are added. The tests ask for them
        // by these names, through Item and Carried, so a renamed template must be renamed there
        // too.
        Templates({{"box", ItemMods("4", "0")}, {"helmet", ItemMods("0", "2")}, {"sword", ItemMods("1", "1", "5")}});
    }
    // The cast is unchecked, so the name must be that of a template which is placed as an item.
    GameItem* Item(const char* name) { return static_cast<GameItem*>(Place(name, 100, 100)); }
    // Copies exactly size bytes, not the whole payload buffer, so the length of the vector is the
    // length of the message and a cut really shortens it.
    static std::vector<uint8_t> Payload(const NetMessage& m)
    {
        return std::vector<uint8_t>(m.payload, m.payload + m.size);
    }
    // Each message's type and payload, damaged through one reader per type
    // (the first message of each type is the one damaged).
    void CheckMessages(const std::vector<NetMessage>& messages, bool bHostSide, uint32_t fromId)
    {
        std::vector<uint32_t> seen;
        for (const NetMessage& sent : messages) {
            // An empty message is skipped without being recorded, so a later message of the same
            // type that has a payload is still tested.
            if (std::find(seen.begin(), seen.end(), sent.type) != seen.end() || sent.size == 0) continue;
            seen.push_back(sent.type);
            // A departure's slot is read as its first byte, whether the host
            // sent it as a word or a client as a byte: a cut word still reads.
            const bool bCutsRefused = sent.type != NETMSG_PLAYER_LEFT;
            // The reader below keeps only the c_str() pointer of this string, so the string has to
            // outlive the check.
            const std::string name = (bHostSide ? "to the host: type " : "to a client: type ") + std::to_string(sent.type);
            TestCorruptReader r{
                name.c_str(),
                [&] { return Payload(sent); },
                [&](const std::vector<uint8_t>& bytes) {
                    // Each damaged payload goes into a new message with the original type: here
                    // only the contents are damaged, never the type.
                    NetMessage m = netTest_Received(sent.type, bytes, fromId);
                    const int ok = bHostSide ? netGame.DispatchServer(m) : netGame.DispatchClient(m);
                    // The cursor is how far the handler has read; beyond size it would have read
                    // bytes that never came.
                    EXPECT_LE(m.cursor, m.size);
                    // One session serves all the damaged copies, so none of them may end it.
                    EXPECT_TRUE(netGame.Local().IsConnected()) << name;
                    return ok != 0;
                },
                bCutsRefused, false, false};
            testCorrupt_Check(r);
        }
        // Keeps the check from passing on next to nothing: at least six different types with a
        // payload must have been tried.
        EXPECT_GT(seen.size(), 5u);
    }
    // The messages back to back in one packet, damaged as wire bytes.
    void CheckPacket(const std::vector<NetMessage>& messages, bool bHostSide, uint32_t fromId)
    {
        // Packing the messages together puts their framing within reach of the damage too, which
        // CheckMessages leaves alone.
        NetPacket whole;
        for (const NetMessage& m : messages) whole.AddMessage(m, 0, 0);
        const std::vector<uint8_t> wire(whole.data, whole.data + whole.length);
        TestCorruptReader r{
            bHostSide ? "packet to the host" : "packet to a client", [&] { return wire; },
            [&](const std::vector<uint8_t>& bytes) {
                NetPacket p;
                p.fromId = fromId;
                // The length is held to the packet's buffer and only that many bytes are copied,
                // so damaged input longer than the buffer cannot overrun it.
                p.length = static_cast<uint32_t>(std::min<size_t>(bytes.size(), sizeof p.data));
                std::copy(bytes.begin(), bytes.begin() + p.length, p.data);
                NetMessage m;
                uint32_t offset = 0;
                int n = 0;
                while (p.Unpack(&m, &offset)) {
                    EXPECT_LE(offset, p.length);
                    // The sender is filled in for each unpacked message, and the slot is looked up
                    // anew because an earlier message in the same packet may have changed the
                    // players.
                    m.senderId = fromId;
                    m.senderSlot = netGame.FindSlotById(fromId);
                    if (bHostSide)
                        netGame.DispatchServer(m);
                    else
                        netGame.DispatchClient(m);
                    EXPECT_LE(m.cursor, m.size);
                    // Unlike in CheckMessages, a lost connection is accepted here and just ends
                    // the packet. The count stops the loop after 256 messages.
                    if (!netGame.Local().IsConnected() || ++n > 255) break;
                }
                // Counts as read whatever happened, since a packet cut short may still hold whole
                // messages ahead of the cut. The checks that matter are the expectations inside
                // the loop.
                return true;
            },
            false, false, false};
        testCorrupt_Check(r);
    }
};

}  // namespace

// Plays the host first to record real messages, then ends that session, becomes a client and feeds
// the damaged copies to the client's dispatcher.
TEST_F(NetCorrupt, EveryMessageTheHostSendsIsReadDamagedByTheClientWithinItsBytes)
{
    Host();
    netGame.SendThingStatus(hero, 0, 0);
    netGame.SendThingPosition(hero, 0);
    netGame.SendActorVitals(hero, 0);
    netGame.SendEquipment(hero, 0);
    netGame.SendPlayerTable(wrenId);
    netGame.SendPlayerInfo(0, wrenId);
    netGame.SendPlayerName(0, wrenId);
    netGame.SendMotion(hero, 1, 0, 1.0f, 0);
    netGame.SendDamage(foe, hero, 3.0f, 0, 0);
    netGame.SendPause(0, 1);
    netGame.SendPrint("a line for everyone", hero->GetGUID(), 0xFFFFFFFFu, 0);
    netGame.SendChat("hello there");
    netGame.SendThingText(hero, 0);
    netGame.SendThingCreate(foe, 0);
    netGame.SendPing();
    GameItem* box = Carried(hero, "box");
    GameItem* helmet = Carried(hero, "helmet");
    GameItem* loose = Item("sword");
    netGame.SendItemPickup(hero, loose);
    netGame.SendItemDrop(hero, loose, Vector3{100, 100, 0});
    netGame.SendItemOwner(box, foe->GetGUID(), 0, 0);
    netGame.SendInventoryAdd(hero, box, ITEM_SLOT_INVENTORY);
    netGame.SendInventoryRemove(hero, box);
    netGame.SendWear(hero, helmet, nullptr, 0);
    netGame.SendItemUse(hero, box, 1);
    netGame.SendAttack(hero, foe, foe->matrix.pos, 0);
    netGame.SendActorHealth(foe, hero, 0, 0, 5.0f);
    netGame.SendRevive(foe, 0.5f, 0.5f, 0);
    netGame.SendReadText(7, hero->GetGUID(), 0, "note_crypt");
    netGame.SendThingSound(hero, 0, 100.0f, 10.0f, 1.0f, 0, "step");
    netGame.SendPrintKLS("UI_NET_POSSESSED", wren->GetGUID(), 0xFFFFFFFF, 0);
    // Comes after the pickup and the drop, which still need the loose sword.
    netGame.SendThingDestroy(loose);
    // Players, locations and sequences.
    netGame.SendPlayerLeft(5, 0);
    netGame.SendPlayerStats(static_cast<GamePlayer*>(wren));
    netGame.SendAdvance(static_cast<GamePlayer*>(wren), 3);
    netGame.SendDisciplines("blood_mend", 2, 2);
    GamePlacement at{hero->GetSector(), hero->matrix};
    netGame.SendPlayerEnter(hero, at, 0, 0);
    if (w->pStaticScene) netGame.SendSceneState(w->pStaticScene, 0, wrenId);
    netGame.SendLocationChange(2, 0, 1, 0, 0, 0);
    netGame.SendCameraEnd(2, 1);
    netGame.SendCameraPath("walk_in", 1.0f, 7, 2);
    netGame.SendVault(wren->GetGUID());
    netGame.SendBought(1, box->GetGUID(), wrenId);
    netGame.SendSold(box->GetGUID(), wrenId);
    std::vector<NetMessage> sent;
    // The messages are copied out before EndSession, as they are replayed in the next session.
    for (auto& [id, m] : Sent()) sent.push_back(m);
    ASSERT_GT(sent.size(), 5u);
    EndSession();
    BeClient();
    CheckMessages(sent, false, 1);
    // The packets go last because they may end the connection, which CheckMessages requires to
    // hold.
    CheckPacket(sent, false, 1);
}

// The same scheme the other way round: requests are recorded as a client, then replayed to a host
// as coming from wrenId.
TEST_F(NetCorrupt, EveryRequestAClientSendsIsReadDamagedByTheHostWithinItsBytes)
{
    BeClient();
    netGame.RequestAction(1, wren, foe, nullptr, foe->matrix.pos, 0);
    netGame.SendEquipment(wren, 0);
    netGame.SendChat("hello host");
    netGame.SendPing();
    netGame.RequestDropCash(wren, 5);
    netGame.SendReadTextClosed(7, wren->GetGUID());
    GameItem* box = Carried(wren, "box");
    GameItem* helmet = Carried(wren, "helmet");
    netGame.RequestItemOwner(box);
    netGame.RequestInventoryAdd(wren, box, ITEM_SLOT_INVENTORY);
    netGame.RequestInventoryRemove(wren, box);
    netGame.RequestWear(wren, helmet, nullptr, 0);
    netGame.RequestItemUse(wren, box, 1);
    netGame.RequestRevive();
    netGame.SendPathEnded(7);
    netGame.SendConversationEvent(1, 2, 0, 1500, 0);
    netGame.RequestBuy(1);
    netGame.RequestSell(box->GetGUID());
    netGame.RequestShopDone();
    // Taken before the packets are cleared for the join request, or these requests would be lost.
    std::vector<NetMessage> sent = netTest_ToHost();
    // The join request goes as a transport id just let in would send it.
    netMessage_ClearPackets();
    // The local player is set only while the join request is sent and is null again before the
    // session ends.
    netPlayer_pLocalPlayer = static_cast<GamePlayer*>(wren);
    netGame.SendJoinRequest("Wren");
    netPlayer_pLocalPlayer = nullptr;
    // The packets were cleared in between, so this adds what was sent since and does not repeat
    // the earlier requests.
    for (const NetMessage& m : netTest_ToHost()) sent.push_back(m);
    ASSERT_GT(sent.size(), 3u);
    EndSession();
    Host();
    CheckMessages(sent, true, wrenId);
    CheckPacket(sent, true, wrenId);
}

namespace {

// Wraps raw bytes as a received message. The type is the first byte, which also stays in the
// payload, so reading starts at cursor 1. Longer input is clipped to NETMESSAGE_MAXSIZE, and empty
// input gets type 0. The sender is the same for every datagram, which lets a chat line match the
// presence heard before it.
NetMessage Datagram(const std::vector<uint8_t>& bytes)
{
    NetMessage m;
    m.size = static_cast<uint32_t>(std::min<size_t>(bytes.size(), NETMESSAGE_MAXSIZE));
    std::copy(bytes.begin(), bytes.begin() + m.size, m.payload);
    m.type = m.size ? m.payload[0] : 0;
    m.cursor = 1;
    m.senderId = htonl(0x7F000002u);
    return m;
}

// One datagram heard by a fresh local-network lobby that knows its sender
// (chat is heard only from a player present); taken when it added a player,
// a game or a chat line.
bool HearDatagram(const std::vector<uint8_t>& bytes)
{
    UiTextBox chat, info;
    UiTextListBox players, games;
    netLobby_Shutdown();
    netLobby.pChatOutput = &chat;
    netLobby.pGameInfo = &info;
    netLobby.pPlayerList = &players;
    netLobby.pGameList = &games;
    netLobby.state = NETLOBBY_STATE_LOBBY;
    netLobby.mode = NETLOBBY_MODE_LAN;
    // Judged from the bytes as damaged: a chat whose first byte was flipped gets no greeting and
    // is handled as whatever type it now shows.
    const bool bChat = !bytes.empty() && bytes[0] == NETMSG_CHAT;
    if (bChat) {
        NetMessage hello = Datagram(lanWriter_Presence("Wren"));
        netLobby.OnLanPresence(hello, 900);
    }
    // Counted after the greeting, so that player is not mistaken for a result. For a presence, 0
    // players before and 1 after gives 1 + 0 > 0, which is taken; a refused one leaves 0 > 0,
    // which is not.
    const uint32_t before = netLobby.numPlayers;
    NetMessage m = Datagram(bytes);
    switch (m.type) {
    case NETMSG_LAN_PRESENCE: netLobby.OnLanPresence(m, 1000); break;
    case NETMSG_LAN_GAME: netLobby.OnLanAdvert(m, 1000); break;
    case NETMSG_CHAT: netLobby.OnLanChat(m); break;
    default: break;
    }
    const bool taken = bChat ? chat.numItems > 0 : netLobby.numPlayers + netLobby.numGames > before;
    // Names cut or filled with garbage must still have their terminating zero within
    // NETLOBBY_NAMELEN.
    for (uint32_t i = 0; i < netLobby.numPlayers; ++i)
        EXPECT_NE(std::memchr(netLobby.GetPlayer(i)->name, 0, NETLOBBY_NAMELEN), nullptr);
    for (uint32_t i = 0; i < netLobby.numGames; ++i)
        EXPECT_NE(std::memchr(netLobby.GetGame(i)->gameName, 0, NETLOBBY_NAMELEN), nullptr);
    // The boxes are locals of this function, so the lobby must let go of them before they are
    // destroyed.
    netLobby.pChatOutput = nullptr;
    netLobby.pGameInfo = nullptr;
    netLobby.pPlayerList = nullptr;
    netLobby.pGameList = nullptr;
    netLobby_Shutdown();
    return taken;
}

}  // namespace

TEST(NetLobbyCorrupt, EveryDatagramTheLobbyHearsIsReadWithinItsBytesAndACutOneIsDropped)
{
    LanAdvert a;
    a.gameName = "Evening";
    a.chronicleName = "sample";
    a.flags = 0x504;
    a.numPlayers = 3;
    // For all three kinds of datagram a cut one must be refused, so HearDatagram has to return
    // false for it. The advert's lambda refers to the local advert, which outlives the loop.
    const TestCorruptReader readers[] = {
        {"presence", [] { return lanWriter_Presence("Wren"); }, HearDatagram, true, false},
        {"game advert", [&] { return lanWriter_Advert(a); }, HearDatagram, true, false},
        {"chat", [] { return lanWriter_Chat("well met"); }, HearDatagram, true, false},
    };
    for (const TestCorruptReader& r : readers) testCorrupt_Check(r);
}
