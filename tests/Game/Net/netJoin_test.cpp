// Joining a session over the headless transport: a client's request with its
// character, the host's checks in their order and the character it builds,
// the answer on both sides, and the transport's own news of players.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netItem.h"
#include "Game/Net/netJoin.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netSessionFixture.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgEffects.h"
#include "Gameutil/gameString.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/aiClassWriter.h"
#include "support/kcdWriter.h"
#include "support/kedWriter.h"
#include "support/kodWriter.h"
#include "support/netPacketWriter.h"

namespace {

// Fixture in which one program plays both ends of a join. Host and client share the single
// netGame, so a test plays one side, ends it with EndSession and then takes up the other.
// RequestOf captures what a client sends, Deliver hands a request to the host as a new transport
// player, and BeJoining puts the program in the state where it waits for the host's answer.
class Joining : public SessionMessages {
protected:
    void SetUp() override
    {
        SessionMessages::SetUp();
        ASSERT_EQ(rpgClan_Startup(), 1);  // before the file layer: no clan table is read
        stdFile_Startup();
        renderMaterial_Startup();
        renderKeyframe_Startup();
        ASSERT_EQ(renderModel_Startup(), 1);
        // The models named by the templates below come from this in-memory file, so it has to be
        // registered before any character is made from them.
        const std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip());
        platFile_AddMemoryFile("3D/Models/body.kod", kod.data(), kod.size());
        // Four templates serve the tests: mp_hero for joining characters, fists as the weapon it
        // names, mp_crate as one the host must refuse because no player can be made from it, and
        // ring as an item to carry.
        Templates({{"mp_hero", {{"type", "7"}, {"model", "body.kod"}, {"PLAYER_RPGSTATS", "hero"}, {"ACTOR_WEAPON", "fists"}}},
                   {"fists", {{"type", "5"}}},
                   {"mp_crate", {{"type", "2"}, {"model", "body.kod"}}},
                   {"ring", {{"type", "1"}}}});
        // A character whose clan is missing or unknown is given "olvenor", so that name must be in
        // the table for the ordinary cases. A later test reloads the table without it to see what
        // happens then.
        KcdWriter clans;
        for (const char* name : {"tolvek", "olvenor"}) {
            KcdRow row;
            row.name = name;
            clans.Add(row);
        }
        ASSERT_EQ(rpgClan_LoadText(clans.text.data(), clans.text.size()), 2);
        rpgEffects_Shutdown();
        KedWriter effects;
        effects.AddStandard();
        ASSERT_GT(rpgEffects_LoadText(effects.text.data(), effects.text.size()), 0);
        // The effects are loaded from text here and not through a startup call, so the flag is set
        // by hand.
        rpgEffects_bStartup = 1;
        ASSERT_EQ(gameString_Startup(), 1);
        // The tests compare whole lines, and the player's name goes before this text with a space
        // between: "Anna" gives "Anna has joined the game."
        gameString_Add("UI_NET_HASJOINED", "has joined the game.");
        gameString_Add("UI_NET_DUPLICATENAME", "is a name already in the game.");
        gameString_Add("UI_NET_YOUJOINEDGAME", "You have joined");
        gameString_Add("UI_NET_JOINDUPLICATE", "That name is taken.");
        gameString_Add("UI_NET_DISCONNECTED", "Connection lost.");
        gameChronicle.Clear();
        // The host compares this name with the one in the request, case included: "sample" gets
        // in, while "Sample" and "elsewhere" are refused.
        stdString_Copy(gameChronicle.name, sizeof gameChronicle.name, "sample");
    }
    void TearDown() override
    {
        // The characters the tests made for one side or the other are the
        // tests' to delete, whatever slot holds them.
        for (NetPlayer& r : netGame.aPlayers)
            for (GamePlayer* p : made)
                if (r.pActor == p) r.pActor = nullptr;
        netPlayer_pLocalPlayer = nullptr;
        // The characters go before the base fixture and the clan, effect and model tables are shut
        // down, and after the slots have let go of them, so that closing the session meets no
        // pointer to a deleted character.
        for (GamePlayer* p : made) p->Delete();
        SessionMessages::TearDown();
        netLobby.state = 0;
        // These are globals that the lobby test points at text boxes on its own stack, so they
        // must be cleared before another test runs.
        netLobby.pSystemOutput = netLobby.pChatOutput = nullptr;
        netLobby.pGameInfo = nullptr;
        gameChronicle.Clear();
        gameString_Shutdown();
        rpgEffects_Shutdown();
        rpgClan_Shutdown();
        renderModel_Shutdown();
        renderKeyframe_Shutdown();
        renderMaterial_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
    }

    // A character of the joining kind, as a character file would give it.
    GamePlayer* Hero(const char* name)
    {
        GamePlayer* p = netTest_Character("mp_hero", name);
        EXPECT_NE(p, nullptr);
        // The maxima are set far above the small values the tests write into the base stats, so
        // that a limit on a stat does not disturb the comparison.
        for (float& m : p->statMax) m = 1000.0f;
        // From here TearDown owns the deletion. A test that deletes a character itself must first
        // take it out of this list, or it would be deleted twice.
        made.push_back(p);
        return p;
    }
    // This program as a client the transport has just let in: its record in
    // slot 0, waiting for the host's answer.
    void BeJoining(GamePlayer* mine)
    {
        // The state is written by hand, without a transport session. Slot 0 is only a waiting
        // place for the client: the answer names its real slot, after which slot 0 belongs to the
        // host.
        netPlayer_pLocalPlayer = mine;
        NetPlayer& r = netGame.aPlayers[0];
        ASSERT_EQ(r.Attach(PLATNET_FIRSTCLIENTID, mine, 0), 1);
        r.role = NETPLAYER_ROLE_CLIENT;
        netGame.localSlot = 0;
        netGame.hostId = PLATNET_SERVERID;
    }
    // The request a character's client sends, as it leaves the client.
    NetMessage RequestOf(GamePlayer* mine, const char* playerName)
    {
        // Plays the client just long enough to catch one message. The packets are cleared before
        // sending, so nothing older is counted, and again afterwards, so the request is not left
        // lying for the host's session that follows.
        BeJoining(mine);
        netMessage_ClearPackets();
        netGame.SendJoinRequest(playerName);
        std::vector<NetMessage> sent = InPacket(netMessage_aPackets[0]);
        netMessage_ClearPackets();
        EndSession();
        EXPECT_EQ(sent.size(), 1u);
        // With nothing sent, an empty message comes back instead of an access past the end of the
        // vector; the expectation above has already recorded the failure.
        return sent.empty() ? NetMessage{} : sent[0];
    }
    // Ends either side's session; the local character stays.
    void EndSession()
    {
        netGame.Close();
        netPlayer_pLocalPlayer = nullptr;
    }
    // The host, playing Vesna, with Wren in slot 1.
    PlatNetSession* HostWithWren()
    {
        // The local player has to be set before Host() is called, since the tests then expect this
        // character in slot 0.
        netPlayer_pLocalPlayer = Hero("Vesna");
        PlatNetSession* dp = Host();
        wrenId = AddClient(dp, 1, NETPLAYER_STATE_INGAME, "Wren");
        return dp;
    }
    // The request arriving at the host from a new transport player.
    int Deliver(PlatNetSession* dp, NetMessage request, uint32_t* pId)
    {
        *pId = dp->AddHeadlessClient();
        // The request is taken by value because it is stamped here: whatever sender it was built
        // with is replaced by the new player's id. That id holds no slot yet, which matters, as a
        // player who already has one gets no answer to a second request.
        request.senderId = *pId;
        request.senderSlot = netGame.FindSlotById(*pId);
        // Reading starts at the cursor, so it is set back to the beginning of the payload in case
        // the message has been written or read before.
        request.cursor = 0;
        return netGame.DispatchServer(request);
    }
    // A request with every field as a client writes it.
    static std::vector<uint8_t> Payload(NetJoinRequest m)
    {
        // The bytes are produced by the same field routine the client uses, and the cursor tells
        // how many were written. The layout itself is checked independently in the first test,
        // which spells it out with NetPayloadWriter.
        NetMessage out;
        NetMessageWriter w(out, NETMSG_JOIN_REQUEST);
        NetJoinRequest_Fields(w, m);
        return std::vector<uint8_t>(out.payload, out.payload + out.cursor);
    }
    static NetJoinRequest Request(const char* playerName)
    {
        // A request the host accepts as it stands: template, chronicle and health (80 of 100) all
        // pass. Each case below changes just what it is about, so its outcome can be put down to
        // that change. The clan name is left as the structure sets it, which the host treats as no
        // clan.
        NetJoinRequest m;
        stdString_Copy(m.templateName, sizeof m.templateName, "mp_hero");
        stdString_Copy(m.playerName, sizeof m.playerName, playerName);
        stdString_Copy(m.chronicleName, sizeof m.chronicleName, "sample");
        for (float& f : m.base) f = 3.0f;
        m.maxHealth = 100.0f;
        m.health = 80.0f;
        return m;
    }
    int Connected() const { return netGame.GetNumConnected(); }

    // Characters made by Hero, to be deleted in TearDown.
    std::vector<GamePlayer*> made;
    // Transport id of the client in slot 1; it has a value only after HostWithWren.
    uint32_t wrenId = 0;
};

TEST_F(Joining, TheRequestCarriesTheCharacterInItsOrder)
{
    GamePlayer* anna = Hero("Anna");
    anna->SetClan(rpgClan_Find("tolvek"));
    anna->actorFlags = 0x4000;
    anna->actorState = 0x800;
    // Each stat gets a value of its own, its place in the join order plus one, so that two stats
    // swapped on the way would show: APPEARANCE is 1, BLOOD is 3 and WITS is 19.
    for (int i = 0; i < NETJOIN_NUMSTATS; ++i) anna->baseStats[netJoin_aStats[i]] = static_cast<float>(i + 1);
    anna->maxHealth = 120.0f;
    anna->health = 90.0f;
    anna->SetCash(33);
    anna->experience = 5;
    anna->totalExperience = 40;
    anna->actorType = 2;
    const NetMessage m = RequestOf(anna, "Anna");
    ASSERT_EQ(m.type, NETMSG_JOIN_REQUEST);
    NetPayloadWriter want;
    // The expected bytes are written out by hand: four names, flags and state, the stats, maximum
    // health and health, cash, the two experience counts and one byte for the kind. Using the join
    // code's own field routine here would let a change of layout pass unnoticed.
    want.Name("mp_hero").Name("Anna").Name("tolvek").Name("sample").U32(0x4000).U32(0x800);
    for (int i = 0; i < NETJOIN_NUMSTATS; ++i) want.F32(static_cast<float>(i + 1));
    want.F32(120).F32(90).U32(33).U32(5).U32(40).U8(2);
    ASSERT_EQ(want.Bytes().size(), NETJOIN_REQUESTSIZE);
    EXPECT_EQ(std::vector<uint8_t>(m.payload, m.payload + m.size), want.Bytes());
    // The stats go as APPEARANCE, BLOODPOOL, BLOOD, ... WITS.
    EXPECT_EQ(netJoin_aStats[0], RPG_STAT_APPEARANCE);
    EXPECT_EQ(netJoin_aStats[2], RPG_STAT_BLOOD);
    EXPECT_EQ(netJoin_aStats[18], RPG_STAT_WITS);
}

// The whole exchange, run in one program. The client's request is captured, the host builds a
// second character from it, and the messages the host sent to the new player are then played back
// into a fresh client session holding the original character.
TEST_F(Joining, AClientJoinsAndBothSidesAgreeOnSlotGuidNamesAndCharacter)
{
    // The client's side: Anna asks to join, carrying a ring.
    GamePlayer* anna = Hero("Anna");
    anna->SetClan(rpgClan_Find("tolvek"));
    anna->baseStats[RPG_STAT_STRENGTH] = 4.0f;
    anna->baseStats[RPG_STAT_WITS] = 6.0f;
    anna->maxHealth = 120.0f;
    anna->health = 90.0f;
    anna->SetCash(33);
    anna->experience = 5;
    anna->totalExperience = 40;
    GameItem* ring = static_cast<GameItem*>(Make("ring"));
    ASSERT_NE(ring, nullptr);
    ring->AssignGUID();
    ASSERT_TRUE(anna->PickUpItem(ring, 0));
    // Remembered because joining renumbers what the character carries; the end of the test checks
    // that the ring no longer has this number.
    const uint32_t ringGuid = ring->GetGUID();
    const NetMessage request = RequestOf(anna, "Anna");

    // The host's side; Vesna carries a ring of her own.
    PlatNetSession* dp = HostWithWren();
    GameActor* vesna = netGame.aPlayers[0].pActor;
    GameItem* vesnasRing = static_cast<GameItem*>(Make("ring"));
    ASSERT_NE(vesnasRing, nullptr);
    vesnasRing->AssignGUID();
    ASSERT_TRUE(vesna->PickUpItem(vesnasRing, 0));
    const uint32_t vesnasRingGuid = vesnasRing->GetGUID();
    uint32_t id = 0;
    ASSERT_EQ(Deliver(dp, request, &id), 1);
    // Slots 0 and 1 belong to Vesna and Wren, so the newcomer gets the first free one, 2.
    ASSERT_EQ(netGame.FindSlotById(id), 2);
    NetPlayer& joined = netGame.aPlayers[2];
    EXPECT_STREQ(joined.name, "Anna");
    EXPECT_EQ(joined.state, NETPLAYER_STATE_JOINED);
    ASSERT_NE(joined.pActor, nullptr);
    GamePlayer* built = static_cast<GamePlayer*>(joined.pActor);
    // The host makes a character of its own from the request. Both objects live in this one
    // process, so the test makes sure that the client's was not simply attached to the slot.
    EXPECT_NE(built, anna);
    const uint32_t guid = built->GetGUID();
    EXPECT_NE(guid, 0u);
    EXPECT_FLOAT_EQ(built->baseStats[RPG_STAT_STRENGTH], 4.0f);
    EXPECT_FLOAT_EQ(built->baseStats[RPG_STAT_WITS], 6.0f);
    EXPECT_FLOAT_EQ(built->maxHealth, 120.0f);
    EXPECT_FLOAT_EQ(built->health, 90.0f);
    EXPECT_EQ(built->GetCash(), 33u);
    EXPECT_EQ(built->experience, 5u);
    EXPECT_EQ(built->totalExperience, 40u);
    EXPECT_EQ(built->pClan, rpgClan_Find("tolvek"));
    // In an ordinary game the team here is 2, the same number as the slot; in a combative game, as
    // a later case checks, both team fields are 0.
    EXPECT_EQ(built->team, 2);
    EXPECT_EQ(built->originalTeam, 2);
    EXPECT_TRUE(built->actorState & ACTOR_STATE_JOINED);
    // It fights with its bare hands until it wields something.
    ASSERT_NE(built->pUnarmedWeapon, nullptr);
    EXPECT_EQ(built->pWeapon, built->pUnarmedWeapon);
    EXPECT_NE(built->FindEffectByName("ef_decreasefrenzy"), nullptr);
    EXPECT_EQ(Lines(box), std::vector<std::string>{"Anna has joined the game."});

    // What went: the answer and the others' news to the new player, then the
    // new slot's news and the table with its names to every client.
    std::vector<NetMessage> toAnna;
    std::vector<uint32_t> toWren;
    // (The new character's first effects go to every connected client as
    // the host gives them; they are the effects' traffic, not the join's.)
    for (const auto& [to, m] : Sent(dp)) {
        if (m.type == NETMSG_EFFECT_ADD) continue;
        if (to == id) toAnna.push_back(m);
        if (to == wrenId) toWren.push_back(m.type);
    }
    std::vector<uint32_t> types;
    for (const NetMessage& m : toAnna) types.push_back(m.type);
    // By index: 0 is the answer, 1 to 3 are Vesna with her ring and equipment, 4 and 5 are Wren,
    // who carries nothing, 6 is the quest list, and 7 to 11 are the new slot's info, the table and
    // three names. The last five are what Wren receives as well.
    ASSERT_EQ(types, (std::vector<uint32_t>{NETMSG_JOIN_RESULT, NETMSG_PLAYER_INFO, NETMSG_ITEM_OWNER,
                                            NETMSG_ACTOR_EQUIPMENT, NETMSG_PLAYER_INFO, NETMSG_ACTOR_EQUIPMENT,
                                            NETMSG_QUEST_LIST,
                                            NETMSG_PLAYER_INFO, NETMSG_PLAYER_TABLE, NETMSG_PLAYER_NAME,
                                            NETMSG_PLAYER_NAME, NETMSG_PLAYER_NAME}));
    // An acceptance is six bytes: the code, the slot and the four-byte number the host gave the
    // character it built.
    EXPECT_EQ(std::vector<uint8_t>(toAnna[0].payload, toAnna[0].payload + toAnna[0].size),
              NetPayloadWriter().U8(NETJOIN_ACCEPTED).U8(2).U32(guid).Bytes());
    // Vesna's, Wren's and her own news; each of the others' with what it
    // carries and wields.
    EXPECT_EQ(toAnna[1].payload[0], 0);
    EXPECT_EQ(toAnna[4].payload[0], 1);
    EXPECT_EQ(toAnna[6].size, 1u);  // no quest yet: an empty list
    EXPECT_EQ(toAnna[7].payload[0], 2);
    EXPECT_EQ(std::vector<uint8_t>(toAnna[2].payload, toAnna[2].payload + toAnna[2].size),
              NetPayloadWriter()
                  .U32(vesna->GetGUID())
                  .Name("ring")
                  .U32(vesnasRingGuid)
                  .U32(0)
                  .U32(vesnasRing->curGrid)
                  .Bytes());
    EXPECT_NE(vesnasRing->curGrid, 0u);
    // The actor's number is put together from its four bytes, lowest first. The top byte is cast
    // to unsigned before the shift because a value of 128 or more would not fit a signed int.
    EXPECT_EQ(toAnna[3].payload[0] | toAnna[3].payload[1] << 8 | toAnna[3].payload[2] << 16 |
                  static_cast<uint32_t>(toAnna[3].payload[3]) << 24,
              vesna->GetGUID());
    EXPECT_EQ(toWren, (std::vector<uint32_t>{NETMSG_PLAYER_INFO, NETMSG_PLAYER_TABLE, NETMSG_PLAYER_NAME,
                                             NETMSG_PLAYER_NAME, NETMSG_PLAYER_NAME}));

    // The client's side again: the host's messages reach it in their order.
    const uint32_t vesnaGuid = vesna->GetGUID();
    EndSession();
    // She is taken out of the list before being deleted so that TearDown does not delete her
    // again. She has to go at all because the client is about to build its own Vesna under the
    // same number, and a lookup by number must find that one.
    made.erase(std::find(made.begin(), made.end(), vesna));
    vesna->Delete();
    // A second item, in the hand and not in the inventory, since the two are reported differently:
    // the inventory ring with its grid position, the held one with location 0.
    GameItem* held = static_cast<GameItem*>(Make("ring"));
    ASSERT_NE(held, nullptr);
    held->AssignGUID();
    ASSERT_TRUE(anna->SetHeldItem(held));
    BeJoining(anna);
    netMessage_ClearPackets();
    // Each message is copied and readdressed as coming from the server, with its cursor at the
    // start. The order must stay as sent: the answer gives the client its slot and number, and the
    // later messages build on that.
    for (NetMessage m : toAnna) {
        m.senderId = PLATNET_SERVERID;
        m.cursor = 0;
        netGame.DispatchClient(m);
    }
    // Vesna's ring is hers here too, under the host's number.
    GameThing* hersHere = gameThing_FindByGUID(vesnasRingGuid);
    ASSERT_NE(hersHere, nullptr);
    ASSERT_TRUE(hersHere->IsItem());
    EXPECT_EQ(static_cast<GameItem*>(hersHere)->pOwner, netGame.aPlayers[0].pActor);
    // Anna's ring and the ring in her hand are reported to the host, each
    // under its new number and as hers.
    std::vector<NetItemOwnerRequest> reported;
    // The client's reports wait in packet 0 among whatever else it sent, so only ownership
    // requests that can be read in full are picked out. The inventory ring is expected first and
    // the held one second.
    for (NetMessage& m : InPacket(netMessage_aPackets[0])) {
        NetItemOwnerRequest r;
        NetMessageReader rd(m);
        if (m.type == NETMSG_ITEM_OWNER_REQUEST && NetItemOwnerRequest_Fields(rd, r)) reported.push_back(r);
    }
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0].itemGuid, ring->GetGUID());
    EXPECT_EQ(reported[0].location, ring->curGrid);
    EXPECT_NE(ring->curGrid, 0u);
    EXPECT_EQ(reported[1].itemGuid, held->GetGUID());
    EXPECT_EQ(reported[1].location, 0u);
    EXPECT_EQ(anna->pHandItem, held);
    for (const NetItemOwnerRequest& r : reported) {
        // The owner is given by the number the host assigned, so Anna must have been renumbered
        // before her items were reported; with her old number the host could not match them to her
        // character.
        EXPECT_EQ(r.ownerGuid, guid);
        EXPECT_STREQ(r.templateName, "ring");
    }
    EXPECT_TRUE(netGame.IsClient());
    // The client has moved from its waiting place in slot 0 to slot 2, and slot 0 now describes
    // the host.
    EXPECT_EQ(netGame.localSlot, 2u);
    EXPECT_EQ(netGame.Local().pActor, anna);
    EXPECT_EQ(anna->GetGUID(), guid);
    EXPECT_EQ(netGame.aPlayers[0].id, PLATNET_SERVERID);
    EXPECT_STREQ(netGame.aPlayers[0].name, "Vesna");
    EXPECT_STREQ(netGame.aPlayers[1].name, "Wren");
    EXPECT_STREQ(netGame.aPlayers[2].name, "Anna");
    ASSERT_NE(netGame.aPlayers[0].pActor, nullptr);
    EXPECT_EQ(netGame.aPlayers[0].pActor->GetGUID(), vesnaGuid);
    EXPECT_EQ(netGame.aPlayers[2].state, NETPLAYER_STATE_JOINED);
    EXPECT_EQ(netGame.aPlayers[2].role, NETPLAYER_ROLE_CLIENT);
    // Her ring has a number of its own now; her effects are gone.
    EXPECT_NE(ring->GetGUID(), ringGuid);
    EXPECT_NE(ring->GetGUID(), 0u);
    ASSERT_NE(anna->pEffects, nullptr);  // her revival's effects when the test's first session closed
    // Ended effects may still be linked in the list, so each one is asked whether it is live; an
    // empty list is not expected.
    for (const RpgEffectInstance* e = anna->pEffects; e; e = e->pNext) EXPECT_FALSE(e->IsLive());
    // Joined, it takes no second answer.
    NetMessage again = toAnna[0];
    again.senderId = PLATNET_SERVERID;
    EXPECT_EQ(netGame.DispatchClient(again), 0);
    EXPECT_EQ(netGame.localSlot, 2u);
}

// A joining character of a kind that fights (its template names an AI
// class) is one the host's fighters take on, as they take on the host's own.
TEST_F(Joining, TheHostsFightersTakeOnAJoinedCharacter)
{
    // The AI classes must be up before a template that names one is used. The file name "brute" is
    // what ACTOR_AI refers to in both templates below.
    ASSERT_EQ(aiMain_Startup(), 1);
    const AiClassWriter brute = AiClassWriter::Brute();
    platFile_AddMemoryFile("Misc/AI/brute", brute.text.data(), brute.text.size());
    Templates({{"mp_fighter", {{"type", "7"}, {"model", "body.kod"}, {"PLAYER_RPGSTATS", "hero"}, {"ACTOR_WEAPON", "fists"},
                               {"ACTOR_AI", "brute"}}},
               {"cutthroat", {{"type", "0"}, {"ACTOR_AI", "brute"}, {"ACTOR_TEAM", "9"}}}});
    PlatNetSession* dp = HostWithWren();
    NetJoinRequest m = Request("Anna");
    stdString_Copy(m.templateName, sizeof m.templateName, "mp_fighter");
    uint32_t id = 0;
    ASSERT_EQ(Deliver(dp, Received(NETMSG_JOIN_REQUEST, Payload(m), 0), &id), 1);
    const int slot = netGame.FindSlotById(id);
    // Slot 0 is the host's own, and a player without a slot would not give a positive number
    // either, so anything above zero is a real client slot.
    ASSERT_GT(slot, 0);
    GameActor* anna = netGame.aPlayers[slot].pActor;
    ASSERT_NE(anna, nullptr);
    GameThing* t = Make("cutthroat");
    ASSERT_NE(t, nullptr);
    t->Finalize();
    GameActor* cutthroat = static_cast<GameActor*>(t);
    ASSERT_NE(cutthroat->pAIState, nullptr);
    // Team 9 from the cutthroat's template differs from the team the host gave Anna, so the two
    // are no allies; the AI must not have her on its list of those to leave alone either.
    EXPECT_FALSE(cutthroat->IsAlly(anna));
    EXPECT_FALSE(cutthroat->pAIState->IsLeaveAlone(anna));
    // The session is ended and the cutthroat deleted while the AI classes are still loaded, as
    // both fighters were made with the class "brute".
    EndSession();
    t->Delete();
    aiMain_Shutdown();
}

// The table also fixes the order of the checks: a locked game with an unknown template answers
// NETJOIN_CLOSED, so the lock is looked at before the template. A case's cut is the number of
// bytes dropped from the end of its payload.
TEST_F(Joining, EachRefusalIsAnsweredOnceAndTakesNoSlot)
{
    struct Case {
        const char* what;
        std::function<void(NetJoinRequest&)> change;
        uint32_t flags;
        uint8_t code;
        size_t cut = 0;
    } cases[] = {
        {"locked", [](NetJoinRequest&) {}, NETGAME_FLAG_LOCKED, NETJOIN_CLOSED},
        {"locked, unknown template",
         [](NetJoinRequest& m) { stdString_Copy(m.templateName, sizeof m.templateName, "nosuch"); },
         NETGAME_FLAG_LOCKED, NETJOIN_CLOSED},
        {"another chronicle", [](NetJoinRequest& m) { stdString_Copy(m.chronicleName, 32, "elsewhere"); }, 0,
         NETJOIN_BADDATA},
        {"the chronicle in other case", [](NetJoinRequest& m) { stdString_Copy(m.chronicleName, 32, "Sample"); }, 0,
         NETJOIN_BADDATA},
        {"the host's name", [](NetJoinRequest& m) { stdString_Copy(m.playerName, 32, "Vesna"); }, 0,
         NETJOIN_DUPLICATE},
        {"a client's name", [](NetJoinRequest& m) { stdString_Copy(m.playerName, 32, "Wren"); }, 0,
         NETJOIN_DUPLICATE},
        {"unknown template", [](NetJoinRequest& m) { stdString_Copy(m.templateName, 32, "nosuch"); }, 0,
         NETJOIN_BADTEMPLATE},
        {"a template of no player", [](NetJoinRequest& m) { stdString_Copy(m.templateName, 32, "mp_crate"); }, 0,
         NETJOIN_BADDATA},
        {"a number that is none", [](NetJoinRequest& m) { m.base[4] = std::nanf(""); }, 0, NETJOIN_BADDATA},
        {"cut short", [](NetJoinRequest&) {}, 0, NETJOIN_BADDATA, 1},
    };
    PlatNetSession* dp = HostWithWren();
    // Counted once before the cases. A refusal must leave the number of live things as it was, so
    // anything made on the way to it has to be deleted again.
    const uint32_t live = gameThing_numLive;
    for (const Case& c : cases) {
        netGame.gameFlags = c.flags;
        NetJoinRequest r = Request("Anna");
        c.change(r);
        std::vector<uint8_t> bytes = Payload(r);
        bytes.resize(bytes.size() - c.cut);
        uint32_t id = 0;
        EXPECT_EQ(Deliver(dp, Received(NETMSG_JOIN_REQUEST, bytes, 0), &id), 0) << c.what;
        // Sent also empties the transport's record, so each round sees only its own traffic and an
        // answer sent twice would show as a size of 2.
        const auto sent = Sent(dp);
        ASSERT_EQ(sent.size(), 1u) << c.what;
        EXPECT_EQ(sent[0].first, id) << c.what;
        EXPECT_EQ(sent[0].second.type, NETMSG_JOIN_RESULT) << c.what;
        // A refusal is the code byte alone, with no slot and no number after it.
        EXPECT_EQ(std::vector<uint8_t>(sent[0].second.payload, sent[0].second.payload + sent[0].second.size),
                  std::vector<uint8_t>{c.code})
            << c.what;
        EXPECT_EQ(Connected(), 2) << c.what;
        EXPECT_EQ(gameThing_numLive, live) << c.what;
    }
    // A name taken is said on the host's status bar; one differing in case is no duplicate.
    EXPECT_EQ(Lines(box), (std::vector<std::string>{"Vesna is a name already in the game.",
                                                    "Wren is a name already in the game."}));
    netGame.gameFlags = 0;
    uint32_t id = 0;
    EXPECT_EQ(Deliver(dp, Received(NETMSG_JOIN_REQUEST, Payload(Request("vesna")), 0), &id), 1);
    EXPECT_EQ(netGame.FindSlotById(id), 2);
    Sent(dp);
    // A player who holds a slot asks for no second one: no answer at all.
    NetMessage twice = Received(NETMSG_JOIN_REQUEST, Payload(Request("Other")), id);
    // "Other" is a free name and the request is valid, so the slot this sender already holds is
    // what stops it.
    EXPECT_EQ(netGame.DispatchServer(twice), 0);
    EXPECT_TRUE(Sent(dp).empty());
    EXPECT_EQ(Connected(), 3);
}

TEST_F(Joining, TheEighthPlayerFindsTheGameFullUnlessTheNameIsTakenFirst)
{
    PlatNetSession* dp = HostWithWren();
    // With Vesna and Wren these six fill the game's eight slots, 0 to 7.
    const char* names[] = {"B", "C", "D", "E", "F", "G"};
    for (const char* n : names) {
        uint32_t id = 0;
        ASSERT_EQ(Deliver(dp, Received(NETMSG_JOIN_REQUEST, Payload(Request(n)), 0), &id), 1) << n;
    }
    EXPECT_EQ(Connected(), 8);
    Sent(dp);
    // Both askers meet the same full game. Hal is told it is full, but Wren is told the name is
    // taken, which shows that names are compared before a free slot is looked for.
    for (const auto& [name, code] : {std::pair{"Hal", NETJOIN_FULL}, std::pair{"Wren", NETJOIN_DUPLICATE}}) {
        uint32_t id = 0;
        EXPECT_EQ(Deliver(dp, Received(NETMSG_JOIN_REQUEST, Payload(Request(name)), 0), &id), 0);
        const auto sent = Sent(dp);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].second.payload[0], code) << name;
    }
}

// Here the host accepts every request but corrects what it asks for. Each case changes the valid
// request, and its check looks at the character the host built from it.
TEST_F(Joining, TheHostKeepsTheJoiningCharacterWithinWhatACharacterMayBe)
{
    struct Case {
        const char* what;
        std::function<void(NetJoinRequest&)> change;
        uint32_t flags;
        std::function<void(const GamePlayer&)> check;
    } cases[] = {
        {"maximum health 10", [](NetJoinRequest& m) { m.maxHealth = 10.0f, m.health = 20.0f; }, 0,
         [](const GamePlayer& p) {
             // The maximum is raised from 10 to the lower limit of 50. Health stays at the 20
             // asked for: it is neither cut to the old maximum nor raised along with the new one.
             EXPECT_FLOAT_EQ(p.maxHealth, 50.0f);
             EXPECT_FLOAT_EQ(p.health, 20.0f);
         }},
        {"maximum health 1000", [](NetJoinRequest& m) { m.maxHealth = 1000.0f, m.health = 300.0f; }, 0,
         [](const GamePlayer& p) {
             // The maximum comes down from 1000 to the upper limit of 500, and 300 health still
             // fits under it.
             EXPECT_FLOAT_EQ(p.maxHealth, 500.0f);
             EXPECT_FLOAT_EQ(p.health, 300.0f);
         }},
        {"kind 7", [](NetJoinRequest& m) { m.kind = 7; }, 0,
         [](const GamePlayer& p) {
             // A kind above the range is brought down to 3, not refused.
             EXPECT_EQ(p.actorType, 3);
             EXPECT_EQ(p.pEffects, nullptr);  // no kind 3 effects
         }},
        {"a human", [](NetJoinRequest& m) { m.kind = 2; }, 0,
         [](const GamePlayer& p) {
             EXPECT_NE(p.FindEffectByName("ef_increasemanaot"), nullptr);
             EXPECT_NE(p.FindEffectByName("ef_increasebloodot"), nullptr);
             EXPECT_EQ(p.FindEffectByName("ef_decreasefrenzy"), nullptr);
         }},
        {"a human out of blood",
         [](NetJoinRequest& m) {
             m.kind = 2;
             // The index is a place in the join order of netJoin_aStats, where 2 is BLOOD, and not
             // an RPG_STAT value.
             m.base[2] = 0.0f;  // BLOOD
         },
         0,
         [](const GamePlayer& p) {
             // A human arriving with no blood must not die of it while being built: health is
             // still the 80 of the request and blood really is 0.
             EXPECT_FALSE(p.actorFlags & ACTOR_FLAG_DEAD);
             EXPECT_FLOAT_EQ(p.health, 80.0f);
             EXPECT_FLOAT_EQ(p.stats[RPG_STAT_BLOOD], 0.0f);
             EXPECT_FALSE(p.actorFlags & ACTOR_FLAG_NOBLOODDEATH) << "afterwards the rules of any human hold";
         }},
        {"a character with a conscience and no humanity left",
         [](NetJoinRequest& m) {
             m.actorFlags = ACTOR_FLAG_HUMANITYENDSGAME;
             m.base[10] = 0.0f;  // HUMANITY
         },
         0,
         [](const GamePlayer& p) {
             EXPECT_NE(mainSequence.request, MAINSEQUENCE_REQUEST_ENDGAME) << "the host's game goes on";
             EXPECT_EQ(p.actorFlags, ACTOR_FLAG_HUMANITYENDSGAME);
             // The request is a global, so it is reset to keep one case from influencing the next.
             mainSequence.request = 0;
         }},
        {"an unknown clan", [](NetJoinRequest& m) { stdString_Copy(m.clanName, 32, "nosuch"); }, 0,
         [](const GamePlayer& p) { EXPECT_EQ(p.pClan, rpgClan_Find("olvenor")); }},
        {"no clan", [](NetJoinRequest&) {}, 0,
         [](const GamePlayer& p) { EXPECT_EQ(p.pClan, rpgClan_Find("olvenor")); }},
        {"a clan in other case", [](NetJoinRequest& m) { stdString_Copy(m.clanName, 32, "Tolvek"); }, 0,
         [](const GamePlayer& p) { EXPECT_EQ(p.pClan, rpgClan_Find("tolvek")); }},
        {"a combative game", [](NetJoinRequest&) {}, NETGAME_FLAG_COMBATIVE,
         [](const GamePlayer& p) {
             EXPECT_EQ(p.team, 0);
             EXPECT_EQ(p.originalTeam, 0);
         }},
        {"flags of the moment",
         [](NetJoinRequest& m) {
             m.actorFlags = ACTOR_FLAG_DEAD | ACTOR_FLAG_INPARTY | ACTOR_FLAG_INNOCENT;
             m.actorState = ACTOR_STATE_BUSY | ACTOR_STATE_OWNNAME;
         },
         0,
         [](const GamePlayer& p) {
             // Of the three flags sent, DEAD and INPARTY are dropped and INNOCENT is kept. Of the
             // state, BUSY is dropped, OWNNAME is kept and the host adds JOINED. The VITALSCHANGED
             // bit is masked out, so the check holds whether it is set or not.
             EXPECT_EQ(p.actorFlags, ACTOR_FLAG_INNOCENT);
             EXPECT_EQ(p.actorState & ~ACTOR_STATE_VITALSCHANGED, ACTOR_STATE_OWNNAME | ACTOR_STATE_JOINED);
         }},
        {"more to spend than earned",
         [](NetJoinRequest& m) {
             // Experience left to spend cannot exceed the total earned, so 90 against a total of
             // 60 becomes 60.
             m.experience = 90;
             m.totalExperience = 60;
         },
         0, [](const GamePlayer& p) { EXPECT_EQ(p.experience, 60u); }},
    };
    PlatNetSession* dp = HostWithWren();
    for (const Case& c : cases) {
        netGame.gameFlags = c.flags;
        NetJoinRequest r = Request("Anna");
        c.change(r);
        uint32_t id = 0;
        ASSERT_EQ(Deliver(dp, Received(NETMSG_JOIN_REQUEST, Payload(r), 0), &id), 1) << c.what;
        SCOPED_TRACE(c.what);
        c.check(*static_cast<GamePlayer*>(netGame.aPlayers[2].pActor));
        Sent(dp);
        // The slot is freed after each case because the next one joins as "Anna" again, which
        // would otherwise be a duplicate name, and because the check above looks in slot 2 each
        // time.
        netGame.FreeSlot(2);
    }
}

TEST_F(Joining, AClanTableWithoutTheStandInClanLetsTheCharacterInWithItsTemplatesClan)
{
    // A modder's clan table: no "olvenor" among its clans.
    rpgClan_FreeAll();
    KcdWriter clans;
    KcdRow row;
    row.name = "tolvek";
    clans.Add(row);
    ASSERT_EQ(rpgClan_LoadText(clans.text.data(), clans.text.size()), 1);
    PlatNetSession* dp = HostWithWren();
    NetJoinRequest r = Request("Anna");
    stdString_Copy(r.clanName, sizeof r.clanName, "nosuch");
    // A clan missing from the table is a fault in the data, not in the program, so it must be
    // reported as a message without raising an assertion. The count is zeroed here to see just
    // what the join adds.
    stdDebug_nAssertions = 0;
    testing::internal::CaptureStderr();
    uint32_t id = 0;
    ASSERT_EQ(Deliver(dp, Received(NETMSG_JOIN_REQUEST, Payload(r), 0), &id), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    // Told by the clan table's file, the one the modder is to mend.
    EXPECT_NE(err.find("game.kcd(0): Anna joins with its template's clan: the clans hold neither \"nosuch\" nor \"olvenor\"\n"),
              std::string::npos)
        << err;
    ASSERT_EQ(netGame.FindSlotById(id), 2);
    EXPECT_EQ(netGame.aPlayers[2].pActor->pClan, nullptr) << "the template gives no clan";
    const auto sent = Sent(dp);
    // Other messages go out during a join too, so the answer is searched for by receiver and type
    // and not taken from a fixed place.
    const auto answer = std::find_if(sent.begin(), sent.end(), [&](const auto& s) {
        return s.first == id && s.second.type == NETMSG_JOIN_RESULT;
    });
    ASSERT_NE(answer, sent.end());
    EXPECT_EQ(answer->second.payload[0], NETJOIN_ACCEPTED);
}

TEST_F(Joining, ARefusalOrAnUnknownAnswerClosesTheClientsSession)
{
    GamePlayer* anna = Hero("Anna");
    for (const std::vector<uint8_t>& answer : {std::vector<uint8_t>{NETJOIN_FULL}, std::vector<uint8_t>{200}}) {
        // Set up anew in each round, because the refusal in the round before has closed the
        // session.
        BeJoining(anna);
        NetMessage m = Received(NETMSG_JOIN_RESULT, answer, PLATNET_SERVERID);
        EXPECT_EQ(netGame.DispatchClient(m), 1);
        EXPECT_FALSE(netGame.Local().IsConnected());
        EXPECT_EQ(gameChronicle.name[0], 0);  // the chronicle's locations are unloaded
        // Code 1 has a text of its own, and a code the client does not know, such as 200, falls
        // back to the general failure text. Making one side a std::string compares the characters
        // and not the pointers.
        EXPECT_EQ(netJoin_ResultKey(answer[0]), std::string(answer[0] == 1 ? "UI_NET_JOINFULL" : "UI_NET_JOINFAILED"));
    }
    // An acceptance with no slot of the game's, or cut short, changes nothing.
    const std::vector<std::vector<uint8_t>> bad = {NetPayloadWriter().U8(0).U8(0).U32(5).Bytes(),
                                                   NetPayloadWriter().U8(0).U8(8).U32(5).Bytes(),
                                                   NetPayloadWriter().U8(0).U8(3).U32(0).Bytes(),
                                                   NetPayloadWriter().U8(0).U8(3).Bytes()};
    // One session serves all four, since none of them may close it. Each starts with the accepted
    // code 0 but then fails: slot 0 is the host's, slot 8 is one past the last, a character number
    // of 0 is none, and the last payload ends before the number.
    BeJoining(anna);
    for (const auto& answer : bad) {
        NetMessage m = Received(NETMSG_JOIN_RESULT, answer, PLATNET_SERVERID);
        EXPECT_EQ(netGame.DispatchClient(m), 0);
        EXPECT_EQ(netGame.localSlot, 0u);
        EXPECT_TRUE(netGame.IsClient());
    }
    // The host takes no answer.
    EndSession();
    PlatNetSession* dp = HostWithWren();
    NetMessage m = Received(NETMSG_JOIN_RESULT, {NETJOIN_FULL}, wrenId);
    EXPECT_EQ(netGame.DispatchServer(m), 0);
    EXPECT_TRUE(netGame.IsServer());
    EXPECT_TRUE(Sent(dp).empty());
}

TEST_F(Joining, TheTransportsNewsOfPlayersAndOfTheSessionOnEitherSide)
{
    // Builds the transport's own news. By default it comes from the system id, which holds no
    // slot; passing another sender gives the same news as told by a player.
    auto System = [](uint32_t type, uint32_t id, uint32_t from = PLATNET_SYSTEMID) {
        NetMessage m = Received(NETMSG_SYSTEM, netPacketWriter_SystemMessage(type, id), from);
        m.senderSlot = -1;
        return m;
    };
    // The host: a player destroyed lets its slot go; a peer cannot say so.
    PlatNetSession* dp = HostWithWren();
    NetMessage forged = System(PLATNET_SYS_DESTROYPLAYER, wrenId, wrenId);
    EXPECT_EQ(netGame.DispatchServer(forged), 0);
    EXPECT_TRUE(netGame.aPlayers[1].IsConnected());
    // A new transport player changes nothing on the host by appearing; it gets a slot only through
    // a join request.
    NetMessage created = System(PLATNET_SYS_CREATEPLAYER, 9);
    EXPECT_EQ(netGame.DispatchServer(created), 0);
    NetMessage cut = System(PLATNET_SYS_DESTROYPLAYER, wrenId);
    // The payload says that Wren is gone, but the size ends it early, so the host must ignore it
    // and keep her slot.
    cut.size = 8;
    EXPECT_EQ(netGame.DispatchServer(cut), 0);
    EXPECT_TRUE(netGame.aPlayers[1].IsConnected());
    NetMessage gone = System(PLATNET_SYS_DESTROYPLAYER, wrenId);
    EXPECT_EQ(netGame.DispatchServer(gone), 1);
    EXPECT_FALSE(netGame.aPlayers[1].IsConnected());
    Sent(dp);
    // The host's session ends here so that the same netGame can play the client below.
    EndSession();

    // A client: another player gone frees the slot; the host gone ends the game.
    BeClient(3);
    // Wren's record is filled in by hand as a client would know her, with transport id 7, so that
    // the news about id 7 has a slot to free.
    NetPlayer& wren = netGame.aPlayers[1];
    wren.role = NETPLAYER_ROLE_CLIENT;
    wren.state = NETPLAYER_STATE_INGAME;
    wren.id = 7;
    NetMessage other = System(PLATNET_SYS_DESTROYPLAYER, 7);
    EXPECT_EQ(netGame.DispatchClient(other), 1);
    EXPECT_FALSE(wren.IsConnected());
    // Id 40 belongs to no slot, so the news is passed over and does not send the player to the
    // main menu.
    NetMessage stranger = System(PLATNET_SYS_DESTROYPLAYER, 40);
    EXPECT_EQ(netGame.DispatchClient(stranger), 0);
    EXPECT_EQ(mainSequence.request, 0u);
    NetMessage host = System(PLATNET_SYS_DESTROYPLAYER, PLATNET_SERVERID);
    EXPECT_EQ(netGame.DispatchClient(host), 1);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_MAINMENU);
    // The session lost: the client leaves it.
    mainSequence = MainSequence{};
    // The main sequence was reset just before, so the main menu request checked below can only
    // come from this message.
    NetMessage lost = System(PLATNET_SYS_SESSIONLOST, 0);
    EXPECT_EQ(netGame.DispatchClient(lost), 1);
    EXPECT_FALSE(netGame.Local().IsConnected());
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_MAINMENU);
}

TEST_F(Joining, TheLobbyShowsTheAnswerAndTheLostConnectionAndTakesItsState)
{
    UiTextBox system, chat;
    netLobby.pSystemOutput = &system;
    netLobby.pChatOutput = &chat;
    GamePlayer* anna = Hero("Anna");
    // Refused: the chat box says why (the game's view, whose message box
    // would, gives way to the lobby's at once), the lobby is back in the
    // lobby and its information box no longer shows the session.
    UiTextBox info;
    netLobby.pGameInfo = &info;
    netLobby.state = NETLOBBY_STATE_JOINED;
    BeJoining(anna);
    // Some text is put in first, so that the empty box checked below shows it was really cleared.
    info.AddText("The game is forming.", 0);
    NetMessage refused = Received(NETMSG_JOIN_RESULT, {NETJOIN_DUPLICATE}, PLATNET_SERVERID);
    EXPECT_EQ(netGame.DispatchClient(refused), 1);
    EXPECT_EQ(Lines(chat), std::vector<std::string>{"That name is taken."});
    EXPECT_TRUE(Lines(info).empty());
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY);
    netLobby.pGameInfo = nullptr;
    // Accepted: its chat box says into which game, and the lobby has joined.
    netLobby.state = NETLOBBY_STATE_JOINED;
    BeJoining(anna);
    stdString_Copy(netGame.sessionName, sizeof netGame.sessionName, "Evening");
    // Slot 4 and the number 0x7000 are arbitrary but valid. The message is kept, as the rounds
    // further down copy it to join again.
    NetMessage accepted =
        Received(NETMSG_JOIN_RESULT, NetPayloadWriter().U8(NETJOIN_ACCEPTED).U8(4).U32(0x7000).Bytes(), PLATNET_SERVERID);
    EXPECT_EQ(netGame.DispatchClient(accepted), 1);
    // The session's name follows the text with a space between: "You have joined" and "Evening".
    EXPECT_EQ(Lines(chat).back(), "You have joined Evening");
    EXPECT_EQ(netLobby.state, NETLOBBY_STATE_JOINED);
    EXPECT_EQ(netGame.localSlot, 4u);
    // The host's player destroyed, or the session lost: the message box says
    // so, the lobby leaves the game, and its chat box, which the player sees
    // again in the lobby (the game's message box gives way to the game list),
    // says the connection was lost, not that the player left.
    gameString_Add("UI_NET_YOULEFTGAME", "You have left the game.");
    for (uint32_t type : {PLATNET_SYS_DESTROYPLAYER, PLATNET_SYS_SESSIONLOST}) {
        // Request, boxes and lobby state are all set back, so that the second kind of news cannot
        // pass on what the first one left behind.
        mainSequence = MainSequence{};
        chat.Clear();
        system.Clear();
        netLobby.state = NETLOBBY_STATE_JOINED;
        BeJoining(anna);
        NetMessage again = accepted;
        // Dispatching the original has moved its cursor, so the copy must be rewound before it can
        // be read again.
        again.cursor = 0;
        ASSERT_EQ(netGame.DispatchClient(again), 1);
        NetMessage gone = Received(NETMSG_SYSTEM, netPacketWriter_SystemMessage(type, PLATNET_SERVERID), 0);
        EXPECT_EQ(netGame.DispatchClient(gone), 1) << type;
        EXPECT_EQ(Lines(system).back(), "Connection lost.") << type;
        EXPECT_EQ(Lines(chat).back(), "Connection lost.") << type;
        // The whole box is searched, not just its last line, because a parting line written before
        // the lost connection's would otherwise go unnoticed.
        for (const std::string& line : Lines(chat)) EXPECT_NE(line, "You have left the game.") << type;
        EXPECT_FALSE(netGame.Local().IsConnected()) << type;
        EXPECT_EQ(netLobby.state, NETLOBBY_STATE_LOBBY) << type;
        EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_MAINMENU) << type;
    }
    // Leaving of the player's own accord still says so.
    netLobby.state = NETLOBBY_STATE_JOINED;
    BeJoining(anna);
    NetMessage again = accepted;
    again.cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(again), 1);
    // The same joined state as in the rounds above, but now the lobby itself is told to leave, and
    // the parting text is the right one.
    EXPECT_EQ(netLobby.LeaveGame(), 1);
    EXPECT_EQ(Lines(chat).back(), "You have left the game.");
}

}  // namespace
