// A received packet inside a running session: the first byte chooses the
// side (bit 0: host or client) and the slot the packet comes from (bits 1-3;
// 7 is the transport itself, whose packet is one message of its own); bit 4
// makes the client one the transport has just let in, its record in slot 0
// waiting for the host's answer, and on the host makes slot 2 a client the
// host sent to the hall, its character in no room until it reports ready.
// The rest is the packet, cut into
// messages and handed to that side's dispatcher. Both sides have players in
// slots 0, 2 and 5 with characters, so the session's, the players' and the
// join's handlers run on every field they check; the host knows the
// chronicle "sample" and a player template with a model, so a join request
// builds its character. The two rooms are location 0 of the chronicle and
// hold the characters, each carrying an item, and a thing of every kind, all
// at GUIDs a seed can name (tests/support/netPacketWriter.h), so the
// messages about things, items, combat and actions reach what they name.
// Bit 5 opens a shop and a conversation: on the host slot 2's player trades
// at the shop of the actor at NETFUZZ_THING_GUID and talks with it, so the
// client's trades and conversation events reach the wares and the lines; on
// a client the shop list "wares" and the conversation "talk" are there for
// the host to open, and the hall's active scene holds things, so its trades'
// results and the scene's state reach them. A seed names my character and
// the hall's sector for the arrival and the host's figures.
// Whatever the messages ask, the local record stays connected (but for a
// refused join or a departure), no slot holds a stranger's thing, no
// assertion fails, and nothing is left behind when the session goes.

#include <cstring>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simControl.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdFile.h"
#include "math/mathMatrix.h"
#include "platform/platFile.h"
#include "saveFuzzWorld.h"
#include "support/kcoWriter.h"
#include "support/kodWriter.h"
#include "support/kotWriter.h"
#include "support/netPacketWriter.h"

namespace {

GameWorld* g_pWorld = nullptr;

GameThing* Place(const char* templateName, uint32_t guid, float x)
{
    Matrix34 m = mathMatrix_identity;
    m.pos = {x, 50.0f, 0.0f};
    GameThing* t = gameThing_CreateAt(gameutilTemplate_Find(templateName), g_pWorld, &g_pWorld->aSectors[0], m);
    FUZZ_CHECK(t != nullptr);
    t->SetGUID(guid);
    return t;
}

// The character of a slot, in the hall, carrying an item.
GamePlayer* Character(const char* name, uint32_t slot)
{
    GameThing* t = Place("w_player", NETFUZZ_CHARACTER_GUID + slot, 20.0f + 10.0f * static_cast<float>(slot));
    FUZZ_CHECK(t->IsPlayer());
    GamePlayer* p = static_cast<GamePlayer*>(t);
    std::strncpy(p->playerName, name, sizeof p->playerName - 1);
    for (float& m : p->statMax) m = 10.0f;
    GameThing* item = Place("w_item", NETFUZZ_CARRIED_GUID + slot, p->matrix.pos.x);
    FUZZ_CHECK(p->PickUpItem(static_cast<GameItem*>(item), 1) == 1);
    return p;
}

// A client waiting for the host's answer to its join, or one the host sent
// to a location that has not loaded it yet, is in no room: its character
// stands nowhere.
GamePlayer* Unplaced(const char* name, uint32_t slot)
{
    GameThing* t = gameThing_CreateByName("w_player", 1);
    FUZZ_CHECK(t && t->IsPlayer());
    t->SetGUID(NETFUZZ_CHARACTER_GUID + slot);
    GamePlayer* p = static_cast<GamePlayer*>(t);
    std::strncpy(p->playerName, name, sizeof p->playerName - 1);
    for (float& m : p->statMax) m = 10.0f;
    return p;
}

void Fill(uint32_t slot, uint32_t role, uint32_t id, GamePlayer* p)
{
    NetPlayer& r = netGame.aPlayers[slot];
    r.role = role;
    r.state = NETPLAYER_STATE_INGAME;
    r.id = id;
    r.pActor = p;
    std::memcpy(r.name, p->playerName, sizeof r.name);
}

// The template a joining character is made from, with a model and a
// character sheet's limits.
void JoinTemplate()
{
    KotWriter w;
    KotTemplate& t = w.Add("mp_hero");
    bool ok = false;
    t.modifiers.push_back(kotWriter_Make("type", "7", &ok));
    t.modifiers.push_back(kotWriter_Make("model", "body.kod", &ok));
    t.modifiers.push_back(kotWriter_Make("PLAYER_RPGSTATS", "hero", &ok));
    // The shop's wares.
    for (const char* ware : {"blade", "lantern"}) {
        KotTemplate& u = w.Add(ware);
        u.modifiers.push_back(kotWriter_Make("type", ware[0] == 'b' ? "5" : "1", &ok));
        u.modifiers.push_back(kotWriter_Make("ITEM_BASECOST", "10", &ok));
    }
    const std::vector<uint8_t> kot = w.Build();
    gameutilTemplate_LoadBuffer("join.kot", kot.data(), kot.size());
    std::strcpy(gameChronicle.name, "sample");
}

// The shop and conversation modules; on the host slot 2's player at the
// keeper's counter and in a talk with the keeper.
void OpenTrade(bool bHost)
{
    rpgTreasure_bStartup = 1;
    rpgBuySell_Startup();
    rpgConversation_Startup();
    rpgConversation_Open();
    if (!bHost) return;
    GameThing* keeper = gameThing_FindByGUID(NETFUZZ_THING_GUID);
    FUZZ_CHECK(keeper && rpgBuySell_Add("wares", keeper, "shop_title", 0, 1.0f, 1.0f, 0, 0, 0) == 1);
    FUZZ_CHECK(rpgBuySell_Execute(keeper, 0, NETFUZZ_CHARACTER_GUID + 2, nullptr, 0) == 1);
    RpgConversation* c = rpgConversation_FindOrLoad("talk", "keeper");
    FUZZ_CHECK(c != nullptr);
    netGame.gameFlags |= NETGAME_FLAG_AUTOSTORYTELLER;
    FUZZ_CHECK(rpgConversation_Execute(NETFUZZ_CHARACTER_GUID + 2, NETFUZZ_THING_GUID, c, CONVFLAG_NOTIFY, nullptr, 0) ==
               1);
}

void CloseTrade()
{
    rpgConversation_Shutdown();
    rpgBuySell_Shutdown();
    rpgTreasure_Shutdown();
}

// The hall's active scene, the location's: its thing slots hold the thing
// of each kind, and it goes with the world or the chronicle.
void ActiveScene(GameWorld* w)
{
    GameScene* s = new GameScene{};
    s->pWorld = w;
    s->numThings = NETFUZZ_NUM_KINDS;
    s->aThings = new GameThing*[NETFUZZ_NUM_KINDS];
    for (uint32_t k = 0; k < NETFUZZ_NUM_KINDS; ++k) {
        GameThing* t = gameThing_FindByGUID(NETFUZZ_THING_GUID + k);
        t->pScene = s;
        t->sceneIndex = k;
        s->aThings[k] = t;
    }
    w->pActiveScene = s;
    gameChronicle.aLocations[0].pScene = s;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    static const std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip());
    platFile_AddMemoryFile("3D/Models/body.kod", kod.data(), kod.size());
    static const char wares[] = "d blade 0\nd lantern 1\n";
    platFile_AddMemoryFile("Stores/wares", wares, sizeof wares - 1);
    static const std::string talk = [] {
        KcoWriter k;
        k.Conversation("keeper").Event("start").Line("hello", "keeper").AnswerGoto("more", "more").AnswerReturn("bye", 7);
        k.Event("more").Line("wares", "keeper").Line("prices", "player").AnswerReturn("bye", 2);
        return k.text;
    }();
    platFile_AddMemoryFile("Conversations/talk.kco", talk.data(), talk.size());
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    FuzzNoAssertions noAssertions;
    GameWorld* w = saveFuzz_Begin();
    g_pWorld = w;
    // The running chronicle, as on every side of a session.
    gameChronicle.bActive = 1;
    gameChronicle.numLocations = 1;
    gameChronicle.curLocation = 0;
    gameChronicle.aLocations[0].pWorld = w;
    JoinTemplate();
    for (uint32_t k = 0; k < NETFUZZ_NUM_KINDS; ++k)
        Place(NETFUZZ_KINDS[k], NETFUZZ_THING_GUID + k, 100.0f + 10.0f * static_cast<float>(k));
    const bool bHost = data[0] & 1;
    const uint32_t from = (data[0] >> 1) & 7;
    if (!bHost && (data[0] & 0x10)) {
        GamePlayer* mine = Unplaced("Me", 0);
        netPlayer_pLocalPlayer = mine;
        Fill(0, NETPLAYER_ROLE_CLIENT, 3, mine);
        netGame.aPlayers[0].state = NETPLAYER_STATE_JOINED;
        netGame.localSlot = 0;
    } else if (bHost) {
        GamePlayer* mine = Character("Me", 0);
        netPlayer_pLocalPlayer = mine;
        Fill(0, NETPLAYER_ROLE_SERVER, 1, mine);
        if (data[0] & 0x10) {
            Fill(2, NETPLAYER_ROLE_CLIENT, 3, Unplaced("Wren", 2));
            NetPlayer& entering = netGame.aPlayers[2];
            entering.state = NETPLAYER_STATE_ENTERING;
            entering.location = 0;
            entering.entry = 0;
        } else {
            Fill(2, NETPLAYER_ROLE_CLIENT, 3, Character("Wren", 2));
        }
        Fill(5, NETPLAYER_ROLE_CLIENT, 6, Character("Ada", 5));
        netGame.localSlot = 0;
    } else {
        GamePlayer* mine = Character("Me", 2);
        netPlayer_pLocalPlayer = mine;
        Fill(0, NETPLAYER_ROLE_SERVER, 1, Character("Host", 0));
        Fill(2, NETPLAYER_ROLE_CLIENT, 3, mine);
        Fill(5, NETPLAYER_ROLE_CLIENT, 6, Character("Ada", 5));
        netGame.localSlot = 2;
    }
    GamePlayer* mine = netPlayer_pLocalPlayer;
    netGame.hostId = 1;
    const bool bTrade = data[0] & 0x20;
    if (bTrade) OpenTrade(bHost);
    if (bTrade && !bHost) {
        // The shop and the talk the host opens are my character's.
        simControl_pCurrentControl = mine;
        ActiveScene(w);
    }

    NetPacket p;
    p.fromId = from == 7 ? 0 : from + 1;
    p.length = static_cast<uint32_t>(size - 1 < NETMESSAGE_MAXPACKET ? size - 1 : NETMESSAGE_MAXPACKET);
    std::memcpy(p.data, data + 1, p.length);
    NetMessage m;
    uint32_t offset = 0;
    while (p.Unpack(&m, &offset)) {
        if (bHost)
            netGame.DispatchServer(m);
        else
            netGame.DispatchClient(m);
        FUZZ_CHECK(netGame.Local().IsConnected() || m.type == NETMSG_PLAYER_LEFT || m.type == NETMSG_JOIN_RESULT ||
                   (m.type == NETMSG_SYSTEM && p.fromId == 0));
        FUZZ_CHECK(netGame.localSlot < NETGAME_MAXPLAYERS);
        for (const NetPlayer& r : netGame.aPlayers) FUZZ_CHECK(!r.pActor || r.pActor->IsPlayer());
        // A closed session takes no more messages, as the frame stops there.
        if (!netGame.Local().IsConnected()) break;
    }
    netMessage_ClearPackets();
    for (NetPlayer& r : netGame.aPlayers)
        if (r.pActor == mine) r.pActor = nullptr;
    for (NetPlayer& r : netGame.aPlayers) r.Drop();
    if (bTrade) CloseTrade();
    simControl_pCurrentControl = nullptr;
    mine->Delete();
    netGame = NetGame{};
    netPlayer_Shutdown();
    // A refused join resets the chronicle, and its world goes with it.
    const bool bWorldKept = gameChronicle.aLocations[0].pWorld == w;
    gameChronicle.Clear();
    saveFuzz_End(bWorldKept ? w : nullptr);
    g_pWorld = nullptr;
    return 0;
}
