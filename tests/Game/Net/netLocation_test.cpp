// Location changes over the headless transport: a joined client's first
// entry, its report that the location is loaded and the placement at its
// start point, the scene slots in blocks, a revive, the host's moves of
// players, and what a client does with each message, checked field by field;
// then one first entry from both sides, the host's messages handed to the
// client's program as they left the host.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameTemplate.h"
#include "UI/uiMenu.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLocation.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestMessages.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/Net/netItem.h"
#include "Game/Net/netThing.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simAttachment.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiMpChat.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "platform/platFile.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simExplosion.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "platform/platNet.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/netPacketWriter.h"
#include "support/tempDataTree.h"
#include "support/twoRooms.h"

namespace {

KsdStartPoint Start(uint32_t id, uint32_t order, float x, uint32_t sector = 0)
{
    KsdStartPoint p;
    p.id = id;
    p.order = order;
    p.sector = sector;
    p.matrix = {0, 1, 0, -1, 0, 0, 0, 0, 1, x, 50, 0};  // turned a quarter, off the axes
    return p;
}

KsdThing Prop(float x, uint32_t sector)
{
    KsdThing t;
    t.modifiers = {KsdModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROP),
                   KsdModifier::Int(TEMPLATE_MOD_SECTOR, static_cast<int32_t>(sector)),
                   KsdModifier::Floats(TEMPLATE_MOD_POSITION, x, 50, 0)};
    return t;
}

// The hall (location 0): entry 0 has start points of order 1, 2 and 4,
// entry 5 only 1 and 2; three props. The crypt (location 1): 70 props and
// entry 1. The chronicle revives in the hall at entry 0.
std::vector<uint8_t> Hall()
{
    KsdScene s;
    s.startPoints = {Start(0, 1, 20), Start(0, 2, 30), Start(0, 4, 40.5f), Start(5, 1, 60), Start(5, 2, 70.25f)};
    s.things = {Prop(10, 0), Prop(50, 0), Prop(150, 1)};
    return ksdWriter_Write(s).bytes;
}
std::vector<uint8_t> Crypt()
{
    KsdScene s;
    s.startPoints = {Start(1, 1, 120, 1), Start(1, 2, 130, 1)};
    for (int i = 0; i < 70; ++i) s.things.push_back(Prop(105.0f + i, 1));
    return ksdWriter_Write(s).bytes;
}

NetMessage Received(uint32_t type, const std::vector<uint8_t>& payload, uint32_t fromId)
{
    return netTest_Received(type, payload, fromId);
}

template <class T, class F>
T Read(NetMessage m, F fields)
{
    T out;
    m.cursor = 0;
    NetMessageReader r(m);
    EXPECT_TRUE(fields(r, out));
    return out;
}

// A message built here as the host's transport would deliver it.
void Seal(NetMessage& m)
{
    m.End();
    m.cursor = 0;
    m.senderId = 1;
}

std::vector<uint8_t> Ready(uint32_t location, uint32_t entry)
{
    return NetPayloadWriter().U32(location).U32(entry).Bytes();
}

class LocationTest : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        ASSERT_TRUE(tree.Enter());
        ASSERT_TRUE(tree.Write("Levels/rooms.kil", kilWriter_Write(twoRooms_Level()).bytes));
        ASSERT_TRUE(tree.Write("Scenes/hall.ksd", Hall()));
        ASSERT_TRUE(tree.Write("Scenes/crypt.ksd", Crypt()));
        KscWriter w;
        w.Location("Hall", "rooms", "hall.ksd").Location("Crypt", "rooms", "crypt.ksd").Exit("Hall", 2, "Crypt", 1)
            .ReviveLoc("Hall", 0);
        ASSERT_TRUE(tree.WriteText("Chronicles/two.ksc", w.text));
        stdFile_Startup();
        gameString_Startup();
        netTest_StartHeadless();
        Templates({{"hero", {{"type", "7"}}},
                   {"guard", {{"type", "0"}}},
                   {"lamp", {{"type", "2"}}},
                   {"sword", {{"type", "5"}, {"collide", "1"}, {"iconsize", "1"}, {"item_type", "1"}}}});
        mainSequence = MainSequence{};
        LoadChronicle("two");
    }
    void TearDown() override
    {
        netTest_EndSession();
        platNet_SetHeadless(false);
        gameChronicle.Reset();
        mainSequence = MainSequence{};
        netPlayer_Shutdown();
        gameString_Shutdown();
        stdFile_Shutdown();
        ThingTest::TearDown();
        tree.Leave();
    }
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
    static std::vector<NetMessage> OfType(const std::vector<std::pair<uint32_t, NetMessage>>& sent, uint32_t type,
                                          uint32_t to = 0)
    {
        std::vector<NetMessage> out;
        for (const auto& [id, m] : sent)
            if (m.type == type && (!to || id == to)) out.push_back(m);
        return out;
    }
    // The messages this client has queued for the host.
    static std::vector<NetMessage> ToHost() { return netTest_ToHost(); }
    static void BeClient(uint32_t slot) { netTest_BeClient(slot, NETPLAYER_STATE_JOINED); }
    // The session ends and this program is a client in a slot, with the
    // same chronicle freshly loaded.
    void AsClientsProgram(uint32_t slot)
    {
        for (NetPlayer& p : netGame.aPlayers) p.Drop();
        netGame.Close();
        gameChronicle.Reset();
        LoadChronicle("two");
        BeClient(slot);
    }
    void LoadChronicle(const char* pName)
    {
        gameChronicle.Clear();
        testing::internal::CaptureStderr();
        EXPECT_EQ(gameChronicle.Load(pName, 1), 1);
        testing::internal::GetCapturedStderr();
        gameChronicle.bActive = 1;
    }
    // What a scene the main sequence starts here needs, and its end: the
    // chronicle ended with the local player's character no more its own.
    static void StartScenes()
    {
        simAnimate_Startup();
        simExplosion_Startup();
        gameTeleport_Startup();
    }
    static void EndScenes()
    {
        netGame.Local().pActor = nullptr;
        mainSequence.EndChronicle();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
        rpgParty.RemoveAll();
        rpgParty.Clear();
        gameTeleport_Shutdown();
        simExplosion_Shutdown();
        simAnimate_Shutdown();
    }
    GameWorld* Loaded(uint32_t location)
    {
        EXPECT_EQ(gameChronicle.LoadLocation(location, 0), 1);
        return gameChronicle.GetWorld(location);
    }

    TempDataTree tree;
};

TEST_F(LocationTest, AJoinedPlayersFirstRequestLoadsTheReviveLocationAndTellsThatPlayerAlone)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_JOINED, "Wren");
    const uint32_t b = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Ada");
    ASSERT_EQ(gameChronicle.GetWorld(0), nullptr);  // the host has not been there

    NetMessage req = Received(NETMSG_LOCATION_REQUEST, {}, a);
    ASSERT_EQ(netGame.DispatchServer(req), 1);
    GameLocation& hall = gameChronicle.aLocations[0];
    ASSERT_NE(hall.pWorld, nullptr);
    EXPECT_EQ(netGame.aPlayers[3].state, NETPLAYER_STATE_ENTERING);
    EXPECT_EQ(netGame.aPlayers[3].location, 0u);
    EXPECT_EQ(netGame.aPlayers[3].entry, 0);
    const auto sent = Sent(dp);
    const std::vector<NetMessage> moves = OfType(sent, NETMSG_LOCATION_CHANGE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(OfType(sent, NETMSG_LOCATION_CHANGE, a).size(), 1u);
    EXPECT_EQ(moves[0].size, 1u + 4 + 4 + 4 + 1 + 32 + 4 + 4);
    const auto m = Read<NetLocationChange>(moves[0], NetLocationChange_Fields<NetMessageReader>);
    EXPECT_EQ(m.slot, 3);
    EXPECT_EQ(m.location, 0u);
    EXPECT_EQ(m.entry, 0u);
    EXPECT_STREQ(m.sceneFile, "hall.ksd");
    // The scene values are those of the scenes the host just loaded.
    ASSERT_NE(hall.pWorld->pActiveScene, nullptr);
    EXPECT_EQ(m.secondScene, hall.pWorld->pActiveScene->firstGUID);
    EXPECT_NE(m.secondScene, 0u);
    EXPECT_EQ(m.firstScene, hall.pWorld->pStaticScene ? hall.pWorld->pStaticScene->firstGUID : 0u);
    (void)b;

    // Asked again, or by a player in game, or by no player: nothing.
    for (uint32_t from : {a, b, 999u}) {
        NetMessage again = Received(NETMSG_LOCATION_REQUEST, {}, from);
        EXPECT_EQ(netGame.DispatchServer(again), 0) << from;
    }
    EXPECT_TRUE(OfType(Sent(dp), NETMSG_LOCATION_CHANGE).empty());
}

TEST_F(LocationTest, AReadyClientGetsTheLocationsStateAndIsPlacedAtTheStartPointAfterItsSlot)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_JOINED, "Wren");
    const uint32_t b = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Ada");
    GameWorld* w = Loaded(0);
    ASSERT_NE(w, nullptr);
    // Ada is in the hall already.
    netGame.aPlayers[2].pActor->TeleportTo(w, GamePlacement{&w->aSectors[0], At(60)});
    Sent(dp);

    // Not asked for a location yet: a report is not believed.
    NetMessage early = Received(NETMSG_CLIENT_READY, Ready(0, 0), a);
    EXPECT_EQ(netGame.DispatchServer(early), 0);
    NetMessage req = Received(NETMSG_LOCATION_REQUEST, {}, a);
    ASSERT_EQ(netGame.DispatchServer(req), 1);
    Sent(dp);

    struct Case {
        const char* what;
        std::vector<uint8_t> payload;
        uint32_t from;
        int result;
        size_t moves;  // location changes sent again
    } cases[] = {
        {"a location past the chronicle", Ready(500, 0), a, 0, 0},
        {"the right location at another entry", Ready(0, 5), a, 0, 0},
        {"a cut report", {0, 0, 0, 0, 0}, a, 0, 0},
        {"a stranger", Ready(0, 0), 999u, 0, 0},
        {"a player in game", Ready(0, 0), b, 0, 0},
        {"another location: sent again", Ready(1, 1), a, 1, 2},
    };
    for (const Case& c : cases) {
        NetMessage m = Received(NETMSG_CLIENT_READY, c.payload, c.from);
        EXPECT_EQ(netGame.DispatchServer(m), c.result) << c.what;
        EXPECT_EQ(netGame.aPlayers[3].pActor->GetWorld(), nullptr) << c.what;
        EXPECT_EQ(OfType(Sent(dp), NETMSG_LOCATION_CHANGE).size(), c.moves) << c.what;
    }
    EXPECT_EQ(netGame.aPlayers[3].state, NETPLAYER_STATE_READY);

    NetMessage ready = Received(NETMSG_CLIENT_READY, Ready(0, 0), a);
    ASSERT_EQ(netGame.DispatchServer(ready), 1);
    GameActor* wren = netGame.aPlayers[3].pActor;
    EXPECT_EQ(netGame.aPlayers[3].state, NETPLAYER_STATE_INGAME);
    ASSERT_EQ(wren->GetWorld(), w);
    // Slot 3 enters at order 4.
    EXPECT_FLOAT_EQ(wren->matrix.pos.x, 40.5f);
    EXPECT_FLOAT_EQ(wren->matrix.x.y, 1.0f);
    EXPECT_EQ(wren->GetSector(), &w->aSectors[0]);
    const auto sent = Sent(dp);
    EXPECT_EQ(OfType(sent, NETMSG_SCENE_STATE, a).size(), 1u);  // three slots: one block
    // Ada's place is told to the newcomer, by its transport id.
    bool adaPlaced = false;
    for (const NetMessage& m : OfType(sent, NETMSG_THING_POSITION, a)) {
        uint32_t guid = 0;
        std::memcpy(&guid, m.payload, 4);
        adaPlaced = adaPlaced || guid == netGame.aPlayers[2].pActor->GetGUID();
    }
    EXPECT_TRUE(adaPlaced);
    const std::vector<NetMessage> enters = OfType(sent, NETMSG_PLAYER_ENTER);
    // Both players in the hall hear of the arrival.
    ASSERT_EQ(enters.size(), 2u);
    EXPECT_EQ(OfType(sent, NETMSG_PLAYER_ENTER, a).size(), 1u);
    EXPECT_EQ(OfType(sent, NETMSG_PLAYER_ENTER, b).size(), 1u);
    EXPECT_EQ(enters[0].size, 4u + 2 + 4 + 4 + 48);
    const auto e = Read<NetPlayerEnter>(enters[0], NetPlayerEnter_Fields<NetMessageReader>);
    EXPECT_EQ(e.guid, wren->GetGUID());
    EXPECT_EQ(e.flag, 1);
    EXPECT_EQ(e.location, 0u);
    EXPECT_EQ(e.sectorId, 0u << 16 | 0);
    EXPECT_FLOAT_EQ(e.matrix[1], 1.0f);
    EXPECT_FLOAT_EQ(e.matrix[9], 40.5f);

    // Placed once: a second report changes nothing.
    NetMessage twice = Received(NETMSG_CLIENT_READY, Ready(0, 0), a);
    EXPECT_EQ(netGame.DispatchServer(twice), 0);
    EXPECT_TRUE(OfType(Sent(dp), NETMSG_PLAYER_ENTER).empty());
}

TEST_F(LocationTest, ANewPlayerHearsOfTheWeaponsHeldTheAnimationsHeldAndTheAttachmentsThere)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_JOINED, "Wren");
    GameWorld* w = Loaded(0);
    ASSERT_NE(w, nullptr);
    auto Make = [&](const char* name, float x) {
        GameThing* t = gameThing_CreateAt(gameutilTemplate_Find(name), w, &w->aSectors[0], At(x));
        EXPECT_NE(t, nullptr) << name;
        if (t) t->AssignGUID();
        return t;
    };
    // A guard with a sword in its hand and a lamp on its head, waving at
    // the end of its wave; an idle guard with only its fists. The lamp,
    // made first, comes after its carrier in the world's list.
    GameThing* lamp = Make("lamp", 80);
    auto* guard = static_cast<GameActor*>(Make("guard", 80));
    auto* idle = static_cast<GameActor*>(Make("guard", 90));
    auto* sword = static_cast<GameItem*>(Make("sword", 80));
    ASSERT_TRUE(guard && idle && sword && lamp);
    ASSERT_EQ(guard->PickUpItem(sword, 0), 1);
    guard->pWeapon = static_cast<GameWeapon*>(sword);
    ASSERT_EQ(guard->Attach(lamp, -1, Vector3{0.0f, 0.0f, 12.0f}, Angles3{0.0f, 0.0f, 90.0f}, SIMATTACH_DESTROY), 1);
    RenderModelInstance model{};
    model.pMixer = renderKeyframe_CreateMixer(1, guard->GetGUID(), nullptr);
    ASSERT_NE(model.pMixer, nullptr);
    RenderKeyframe wave{}, stand{};
    stdString_Copy(wave.name, sizeof wave.name, "wave");
    stdString_Copy(stand.name, sizeof stand.name, "stand");
    model.pMixer->action.pAnim = &wave;
    model.pMixer->action.flags = RENDERKEYFRAME_ENDPAUSE | RENDERKEYFRAME_NOLOOP;
    model.pMixer->action.rate = 15.0f;
    model.pMixer->base.pAnim = &stand;  // loops: the new player's own copy plays it anyway
    model.pMixer->base.rate = 30.0f;
    guard->pRenderModel = &model;

    NetMessage req = Received(NETMSG_LOCATION_REQUEST, {}, a);
    ASSERT_EQ(netGame.DispatchServer(req), 1);
    Sent(dp);
    NetMessage ready = Received(NETMSG_CLIENT_READY, Ready(0, 0), a);
    ASSERT_EQ(netGame.DispatchServer(ready), 1);
    const auto sent = Sent(dp);

    const std::vector<NetMessage> owners = OfType(sent, NETMSG_ITEM_OWNER, a);
    ASSERT_EQ(owners.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(owners[0].payload, owners[0].payload + owners[0].size),
              NetPayloadWriter().U32(guard->GetGUID()).Name("sword").U32(sword->GetGUID()).U32(0).U32(16).Bytes());
    const std::vector<NetMessage> animations = OfType(sent, NETMSG_ANIMATION, a);
    ASSERT_EQ(animations.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(animations[0].payload, animations[0].payload + animations[0].size),
              NetPayloadWriter()
                  .U32(guard->GetGUID())
                  .Name("wave")
                  .U8(0)
                  .F32(15.0f)
                  .U32(RENDERKEYFRAME_ENDPAUSE | RENDERKEYFRAME_NOLOOP | RENDERKEYFRAME_STARTATEND)
                  .Bytes());
    const std::vector<NetMessage> attachments = OfType(sent, NETMSG_ATTACH, a);
    ASSERT_EQ(attachments.size(), 1u);
    const auto at = Read<NetAttach>(attachments[0], NetAttach_Fields<NetMessageReader>);
    EXPECT_EQ(at.guid, lamp->GetGUID());
    EXPECT_EQ(at.toGuid, guard->GetGUID());
    EXPECT_EQ(at.node, -1);
    EXPECT_NEAR(at.offset[2], 12.0f, 1e-4f);
    EXPECT_NEAR(at.offset[0], 0.0f, 1e-4f);
    EXPECT_NEAR(at.angles[2], 90.0f, 1e-3f);  // the yaw
    EXPECT_EQ(at.flags, SIMATTACH_DESTROY);
    // Nothing is told of a thing the new player has not been given yet.
    std::vector<uint32_t> made;
    for (const NetMessage& m : OfType(sent, NETMSG_THING_CREATE, a))
        made.push_back(Read<NetThingCreate>(m, NetThingCreate_Fields<NetMessageReader>).guid);
    auto madeBefore = [&](uint32_t guid, size_t at) {
        for (size_t i = 0; i < at; ++i)
            if (sent[i].first == a && sent[i].second.type == NETMSG_THING_CREATE &&
                Read<NetThingCreate>(sent[i].second, NetThingCreate_Fields<NetMessageReader>).guid == guid)
                return true;
        return false;
    };
    ASSERT_NE(std::find(made.begin(), made.end(), lamp->GetGUID()), made.end());
    for (size_t i = 0; i < sent.size(); ++i) {
        if (sent[i].first != a || sent[i].second.type != NETMSG_ATTACH) continue;
        const auto att = Read<NetAttach>(sent[i].second, NetAttach_Fields<NetMessageReader>);
        EXPECT_TRUE(madeBefore(att.guid, i)) << "the carried thing is made after it is attached";
        EXPECT_TRUE(madeBefore(att.toGuid, i)) << "the carrier is made after it carries";
    }
    // All of it before the arrival.
    size_t lastState = 0, enter = 0;
    for (size_t i = 0; i < sent.size(); ++i) {
        const uint32_t type = sent[i].second.type;
        if (sent[i].first != a) continue;
        if (type == NETMSG_ITEM_OWNER || type == NETMSG_ANIMATION || type == NETMSG_ATTACH) lastState = i;
        if (type == NETMSG_PLAYER_ENTER) enter = i;
    }
    EXPECT_LT(lastState, enter);

    guard->pRenderModel = nullptr;
    model.pMixer->action.pAnim = model.pMixer->base.pAnim = nullptr;
    renderKeyframe_FreeMixer(model.pMixer);
}

// A companion the host's party took in (a player thing that is no session
// player's character) is made on a newcomer's program like any other thing
// there; the session's characters are not: they come with their slots.
TEST_F(LocationTest, ACompanionOfThePartyIsMadeOnTheNewPlayersProgramButNoSessionCharacterIs)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_JOINED, "Wren");
    AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Ada");
    GameWorld* w = Loaded(0);
    ASSERT_NE(w, nullptr);
    GameActor* ada = netGame.aPlayers[2].pActor;
    ada->TeleportTo(w, GamePlacement{&w->aSectors[0], At(60)});
    GameThing* ivo = gameThing_CreateAt(gameutilTemplate_Find("hero"), w, &w->aSectors[0], At(70));
    ASSERT_NE(ivo, nullptr);
    ivo->AssignGUID();
    ASSERT_TRUE(ivo->IsPlayer());

    NetMessage req = Received(NETMSG_LOCATION_REQUEST, {}, a);
    ASSERT_EQ(netGame.DispatchServer(req), 1);
    Sent(dp);
    NetMessage ready = Received(NETMSG_CLIENT_READY, Ready(0, 0), a);
    ASSERT_EQ(netGame.DispatchServer(ready), 1);
    std::vector<uint32_t> made;
    for (const NetMessage& m : OfType(Sent(dp), NETMSG_THING_CREATE, a))
        made.push_back(Read<NetThingCreate>(m, NetThingCreate_Fields<NetMessageReader>).guid);
    EXPECT_EQ(std::count(made.begin(), made.end(), ivo->GetGUID()), 1);
    EXPECT_EQ(std::count(made.begin(), made.end(), ada->GetGUID()), 0);
    EXPECT_EQ(std::count(made.begin(), made.end(), netGame.aPlayers[3].pActor->GetGUID()), 0);
}

TEST_F(LocationTest, WithoutAStartPointOfItsOrderAClientEntersAtOrderTwoAndWithoutThatNotAtAll)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 3, NETPLAYER_STATE_READY, "Wren");
    GameWorld* w = Loaded(0);
    NetPlayer& p = netGame.aPlayers[3];
    p.location = 0;
    p.entry = 5;  // orders 1 and 2 only
    ASSERT_EQ(p.EnterLocation(), 1);
    EXPECT_FLOAT_EQ(p.pActor->matrix.pos.x, 70.25f);
    EXPECT_EQ(p.pActor->GetWorld(), w);
    EXPECT_EQ(p.state, NETPLAYER_STATE_INGAME);

    p.pActor->RemoveFromWorld();
    p.state = NETPLAYER_STATE_READY;
    p.entry = 9;  // no such entry
    EXPECT_EQ(p.EnterLocation(), 0);
    EXPECT_EQ(p.pActor->GetWorld(), nullptr);
    EXPECT_EQ(p.state, NETPLAYER_STATE_READY);
    p.entry = 0;
    p.location = 1;  // not loaded
    EXPECT_EQ(p.EnterLocation(), 0);
}

// The host's companion took the hall's second start point, the one the
// client of slot 1 enters at: the client stands beside him, facing as the
// point does, not on him.
TEST_F(LocationTest, AClientIsPlacedBesideACompanionStandingOnItsStartPoint)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_READY, "Wren");
    GameWorld* w = Loaded(0);
    const GameStartPoint* second = w->FindStartPoint(0, 2, 0);
    ASSERT_NE(second, nullptr);
    GamePlayer* ivo = netTest_Character("hero", "Ivo");
    ASSERT_NE(ivo, nullptr);
    NetPlayer& p = netGame.aPlayers[1];
    for (GameActor* c : {static_cast<GameActor*>(ivo), p.pActor}) {
        c->collide = 2;
        c->radius = 16.0f;
        c->height = 72.0f;
    }
    ivo->TeleportTo(w, GamePlacement{second->pInSector, second->matrix});
    p.location = 0;
    p.entry = 0;
    ASSERT_EQ(p.EnterLocation(), 1);
    GameActor* wren = p.pActor;
    ASSERT_EQ(wren->GetWorld(), w);
    ASSERT_NE(wren->GetSector(), nullptr);
    const float dx = wren->matrix.pos.x - ivo->matrix.pos.x, dy = wren->matrix.pos.y - ivo->matrix.pos.y;
    EXPECT_GE(std::sqrt(dx * dx + dy * dy), 32.0f);
    EXPECT_FLOAT_EQ(ivo->matrix.pos.x, 30.0f);  // he stays where he stood
    EXPECT_FLOAT_EQ(wren->matrix.x.y, 1.0f);    // the point's facing
    // The clients are told where she came in.
    bool told = false;
    for (const NetMessage& m : OfType(Sent(dp), NETMSG_PLAYER_ENTER)) {
        const NetPlayerEnter e = Read<NetPlayerEnter>(m, NetPlayerEnter_Fields<NetMessageReader>);
        told |= e.guid == wren->GetGUID() && e.matrix[9] == wren->matrix.pos.x && e.matrix[10] == wren->matrix.pos.y;
    }
    EXPECT_TRUE(told);
    ivo->RemoveFromWorld();
    ivo->Delete();
}

// An actor no player plays, which the host controls (the storyteller's
// choice), sent to the hall arrives beside the companion standing on the
// entry's start point, not on him.
TEST_F(LocationTest, AnActorTheHostControlsArrivesBesideACompanionOnTheStartPoint)
{
    Host();
    GameWorld* hall = Loaded(0);
    GameWorld* crypt = Loaded(1);
    ASSERT_TRUE(hall && crypt);
    const GameStartPoint* first = hall->FindStartPoint(0, 1, 0);
    ASSERT_NE(first, nullptr);
    GamePlayer* ivo = netTest_Character("hero", "Ivo");
    auto* guard = static_cast<GameActor*>(gameThing_CreateByName("guard", 1));
    ASSERT_TRUE(ivo && guard);
    for (GameActor* c : {static_cast<GameActor*>(ivo), guard}) {
        c->collide = 2;
        c->radius = 16.0f;
        c->height = 72.0f;
    }
    ivo->TeleportTo(hall, GamePlacement{first->pInSector, first->matrix});
    ASSERT_EQ(guard->PlaceInWorld(crypt, &crypt->aSectors[1], At(150)), 1);
    SetCurrentControl(guard);
    netGame.ChangeLocation(guard, 0, 0, 0, 0);
    ASSERT_EQ(guard->GetWorld(), hall);
    ASSERT_NE(guard->GetSector(), nullptr);
    const float dx = guard->matrix.pos.x - ivo->matrix.pos.x, dy = guard->matrix.pos.y - ivo->matrix.pos.y;
    EXPECT_GE(std::sqrt(dx * dx + dy * dy), 32.0f);
    EXPECT_FLOAT_EQ(ivo->matrix.pos.x, first->matrix.pos.x);  // he stays where he stood
    EXPECT_NE(guard->pFloor, nullptr);
    SetCurrentControl(nullptr);
    guard->RemoveFromWorld();
    guard->Delete();
    ivo->RemoveFromWorld();
    ivo->Delete();
}

TEST_F(LocationTest, SeventySceneSlotsTravelAsThreeBlocksAndAClientTakesTheirGuids)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_READY, "Wren");
    GameWorld* w = Loaded(1);
    GameScene* s = w->pActiveScene;
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numThings, 70u);
    gameScene_DestroyThing(s->aThings[40]);  // an empty slot goes as 0
    Sent(dp);
    netGame.SendSceneState(s, 1, a);
    netGame.SendSceneState(s, 1, 12345);  // no client's id: nothing
    const std::vector<NetMessage> blocks = OfType(Sent(dp), NETMSG_SCENE_STATE, a);
    ASSERT_EQ(blocks.size(), 3u);
    const uint32_t counts[] = {32, 32, 6};
    std::vector<uint32_t> guids;
    for (size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i].size, 4 + 4 * counts[i]) << i;
        EXPECT_EQ(blocks[i].payload[0] | blocks[i].payload[1] << 8, 1);
        EXPECT_EQ(blocks[i].payload[2] | blocks[i].payload[3] << 8, static_cast<int>(32 * i));
        for (uint32_t k = 0; k < counts[i]; ++k) {
            const uint8_t* g = blocks[i].payload + 4 + 4 * k;
            guids.push_back(g[0] | g[1] << 8 | g[2] << 16 | static_cast<uint32_t>(g[3]) << 24);
        }
    }
    ASSERT_EQ(guids.size(), 70u);
    EXPECT_EQ(guids[40], 0u);
    EXPECT_EQ(guids[69], s->aThings[69]->GetGUID());

    // A client with the same scene of its own: the host's numbers are taken,
    // the empty slot is emptied here too.
    AsClientsProgram(3);
    ASSERT_EQ(gameChronicle.LoadLocationClient(1), 1);
    gameChronicle.curLocation = 1;
    GameScene* mine = gameChronicle.GetWorld(1)->pActiveScene;
    ASSERT_NE(mine, nullptr);
    ASSERT_NE(mine->aThings[40], nullptr);
    for (NetMessage b : blocks) {
        b.senderId = 1;
        EXPECT_EQ(netGame.DispatchClient(b), 1);
    }
    EXPECT_EQ(mine->aThings[40], nullptr);
    EXPECT_EQ(mine->aThings[69]->GetGUID(), guids[69]);
    EXPECT_EQ(gameThing_FindByGUID(guids[5]), mine->aThings[5]);

    // Blocks that do not read: a half GUID, more than 32, an unknown scene.
    std::vector<uint8_t> half = NetPayloadWriter().U16(1).U16(0).U32(7).U16(3).Bytes();
    NetPayloadWriter big;
    big.U16(1).U16(0);
    for (int i = 0; i < 33; ++i) big.U32(0);
    const std::vector<uint8_t> unknown = NetPayloadWriter().U16(2).U16(0).U32(0).Bytes();
    const std::vector<uint8_t> past = NetPayloadWriter().U16(1).U16(68).U32(0).U32(0).U32(0).U32(0).Bytes();
    for (const auto& bad : {half, big.Bytes(), unknown}) {
        NetMessage m = Received(NETMSG_SCENE_STATE, bad, 1);
        EXPECT_EQ(netGame.DispatchClient(m), 0);
    }
    EXPECT_NE(mine->aThings[0], nullptr);
    // Slots past the scene's own count are left alone.
    NetMessage tail = Received(NETMSG_SCENE_STATE, past, 1);
    EXPECT_EQ(netGame.DispatchClient(tail), 1);
    EXPECT_EQ(mine->aThings[68], nullptr);
    EXPECT_EQ(mine->aThings[69], nullptr);
}

TEST_F(LocationTest, OnlyAFallenCharacterIsRevivedAndItGoesToTheReviveLocation)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_INGAME, "Wren");
    const uint32_t b = AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Ada");
    GameWorld* crypt = Loaded(1);
    GameActor* wren = netGame.aPlayers[3].pActor;
    wren->TeleportTo(crypt, GamePlacement{&crypt->aSectors[1], At(150)});
    wren->stats[RPG_STAT_HUMANITY] = 5.0f;
    Sent(dp);
    // Living, with humanity: nothing, whatever GUID it names.
    NetMessage alive = Received(NETMSG_REVIVE_REQUEST, NetPayloadWriter().U32(wren->GetGUID()).Bytes(), a);
    EXPECT_EQ(netGame.DispatchServer(alive), 0);
    EXPECT_EQ(wren->GetWorld(), crypt);
    EXPECT_TRUE(Sent(dp).empty());

    wren->actorFlags |= ACTOR_FLAG_DEAD;
    NetMessage stranger = Received(NETMSG_REVIVE_REQUEST, NetPayloadWriter().U32(wren->GetGUID()).Bytes(), 999);
    EXPECT_EQ(netGame.DispatchServer(stranger), 0);
    NetMessage dead = Received(NETMSG_REVIVE_REQUEST, NetPayloadWriter().U32(0).Bytes(), a);
    ASSERT_EQ(netGame.DispatchServer(dead), 1);
    EXPECT_FALSE(gameActor_IsDead(wren));
    // Out of the crypt, on its way to the hall at entry 0.
    EXPECT_EQ(wren->GetWorld(), nullptr);
    EXPECT_EQ(netGame.aPlayers[3].state, NETPLAYER_STATE_READY);
    EXPECT_EQ(netGame.aPlayers[3].location, 0u);
    EXPECT_NE(gameChronicle.GetWorld(0), nullptr);
    const auto sent = Sent(dp);
    // Every client hears of the move.
    EXPECT_EQ(OfType(sent, NETMSG_LOCATION_CHANGE, a).size(), 1u);
    EXPECT_EQ(OfType(sent, NETMSG_LOCATION_CHANGE, b).size(), 1u);
}

// The host's own player has no one to ask: the revive button of its escape
// menu revives its fallen character at once, at the revive location, and
// every client hears of it; a living one is left where it stands. Control
// comes back to it from the companion that fell after it.
TEST_F(LocationTest, TheHostsOwnFallenCharacterIsRevivedAtTheReviveLocation)
{
    StartScenes();
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_INGAME, "Wren");
    GamePlayer* me = netTest_Character("hero", "Anna");
    GamePlayer* ivo = netTest_Character("hero", "Ivo");
    netGame.Local().pActor = me;
    ASSERT_TRUE(rpgParty.Add(me));
    ASSERT_TRUE(rpgParty.Add(ivo));
    rpgParty.SetCurrentPlayer(me);
    ASSERT_EQ(mainSequence.EnterLocation(1, 1, 0, -1, 0), 1);
    ASSERT_EQ(me->GetWorld(), gameChronicle.GetWorld(1));
    me->stats[RPG_STAT_HUMANITY] = 5.0f;
    Sent(dp);

    netGame.RequestRevive();
    EXPECT_EQ(me->GetWorld(), gameChronicle.GetWorld(1));
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_TRUE(Sent(dp).empty());

    me->actorFlags |= ACTOR_FLAG_DEAD;
    me->health = 0.0f;
    ivo->actorFlags |= ACTOR_FLAG_DEAD;
    rpgParty.SetCurrentPlayer(ivo);
    netGame.RequestRevive();
    EXPECT_FALSE(gameActor_IsDead(me));
    EXPECT_TRUE(gameActor_IsDead(ivo));
    EXPECT_EQ(rpgParty.pCurrent, me);
    EXPECT_EQ(GetCurrentControl(), me);
    EXPECT_FLOAT_EQ(me->health, me->maxHealth);
    EXPECT_EQ(me->stats[RPG_STAT_HUMANITY], 20.0f);
    // In the hall at entry 0, the scene running there.
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(me->GetWorld(), gameChronicle.GetWorld(0));
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    const auto sent = Sent(dp);
    EXPECT_FALSE(OfType(sent, NETMSG_ACTOR_REVIVE, a).empty());
    EXPECT_EQ(OfType(sent, NETMSG_LOCATION_CHANGE, a).size(), 1u);
    EXPECT_TRUE(ToHost().empty());

    EndScenes();
}

// The host writes a location down as it leaves it and unloading writes
// nothing: one that only clients stood in is written as each of them leaves
// it, by a move or by leaving the game, or what they did there (a lamp each
// put down) comes back undone once the host has let it go.
TEST_F(LocationTest, WhatClientsDidInALocationTheHostNeverVisitedOutlivesItsUnloading)
{
    ASSERT_TRUE(tree.MakeDir("SaveGames/__Current__"));
    PlatNetSession* dp = Host();
    AddClient(dp, 3, NETPLAYER_STATE_INGAME, "Wren");
    AddClient(dp, 2, NETPLAYER_STATE_INGAME, "Ada");
    Loaded(0);
    gameChronicle.curLocation = 0;
    auto lamps = [](GameWorld* w) {
        std::vector<float> at;
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
            if (!std::strcmp(t->templateName, "lamp")) at.push_back(t->matrix.pos.x);
        std::sort(at.begin(), at.end());
        return at;
    };
    struct Way {
        const char* what;
        uint32_t slot;
        float lamp;
    } ways[] = {{"a move to the hall", 3, 160.5f}, {"leaving the game", 2, 170.25f}};
    std::vector<float> put;
    for (const Way& way : ways) {
        GameWorld* crypt = Loaded(1);
        GameActor* who = netGame.aPlayers[way.slot].pActor;
        who->TeleportTo(crypt, GamePlacement{&crypt->aSectors[1], At(150)});
        ASSERT_NE(gameThing_CreateAt(gameutilTemplate_Find("lamp"), crypt, &crypt->aSectors[1], At(way.lamp)), nullptr);
        put.push_back(way.lamp);
        if (way.slot == 3) netGame.ChangeLocation(who, 0, 0, 0, 0);
        else netGame.FreeSlot(way.slot);
        ASSERT_EQ(gameChronicle.UnloadLocation(1), 1) << way.what;
        testing::internal::CaptureStderr();
        EXPECT_EQ(lamps(Loaded(1)), put) << way.what;
        testing::internal::GetCapturedStderr();
        ASSERT_EQ(gameChronicle.UnloadLocation(1), 1);
    }
}

// The host's own character takes the way to the crypt and its companion
// goes on with the party: the clients left in the hall see the companion go
// as they see the host's character go, where before it stood on in their
// hall though the host had it in the crypt.
TEST_F(LocationTest, TheHostsCompanionGoesFromTheClientsLeftBehindWhenTheHostLeaves)
{
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    StartScenes();
    ASSERT_TRUE(tree.MakeDir("SaveGames/__Current__"));
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 1, NETPLAYER_STATE_INGAME, "Wren");
    GameWorld* hall = Loaded(0);
    gameChronicle.curLocation = 0;
    GameActor* wren = netGame.aPlayers[1].pActor;
    wren->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(20)});
    GamePlayer* me = netTest_Character("hero", "Rook");
    GamePlayer* ivo = netTest_Character("hero", "Ivo");
    me->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(30)});
    ivo->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(40)});
    netGame.Local().pActor = me;
    ASSERT_TRUE(rpgParty.Add(me));
    ASSERT_TRUE(rpgParty.Add(ivo));
    rpgParty.SetCurrentPlayer(me);
    Sent(dp);

    testing::internal::CaptureStderr();
    netGame.ChangeLocation(me, 1, 1, 0, 0);
    testing::internal::GetCapturedStderr();
    std::vector<uint32_t> gone;
    for (const NetMessage& m : OfType(Sent(dp), NETMSG_THING_DESTROY, a))
        gone.push_back(Read<NetThingGuid>(m, NetThingGuid_Fields<NetMessageReader>).guid);
    EXPECT_EQ(gone, std::vector<uint32_t>{ivo->GetGUID()});
    // The host keeps it: it goes on with the party.
    EXPECT_FALSE(ivo->IsDestroyed());
    EXPECT_TRUE(rpgParty.InParty(ivo));

    netGame.Local().pActor = nullptr;
    netTest_EndSession();
    EndScenes();
    rpgEffects_Shutdown();
}

// The host's own change of location writes the location it leaves first:
// one that cannot be written keeps the host's party there, tells the host,
// and no client hears of a move; the state file before it is kept.
TEST_F(LocationTest, TheHostStaysWhereItIsWhenTheLocationItLeavesCannotBeWritten)
{
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    StartScenes();
    ASSERT_TRUE(tree.MakeDir("SaveGames/__Current__"));
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 1, NETPLAYER_STATE_INGAME, "Wren");
    GameWorld* hall = Loaded(0);
    gameChronicle.curLocation = 0;
    netGame.aPlayers[1].pActor->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(20)});
    GamePlayer* me = netTest_Character("hero", "Rook");
    GamePlayer* ivo = netTest_Character("hero", "Ivo");
    me->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(30)});
    ivo->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(40)});
    netGame.Local().pActor = me;
    ASSERT_TRUE(rpgParty.Add(me));
    ASSERT_TRUE(rpgParty.Add(ivo));
    rpgParty.SetCurrentPlayer(me);
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    const char* file = "SaveGames/__Current__/location_0.ksw";
    const std::vector<uint8_t> before = tree.Read(file);
    ASSERT_FALSE(before.empty());
    Sent(dp);

    for (uint32_t op : {PLATFILE_OP_WRITE, PLATFILE_OP_FLUSH, PLATFILE_OP_RENAME}) {
        SCOPED_TRACE(op);
        box.Clear();
        platFile_InjectFailure(op, 0, true);
        testing::internal::CaptureStderr();
        netGame.ChangeLocation(me, 1, 1, 0, 0);
        testing::internal::GetCapturedStderr();
        platFile_ClearFailure();
        const auto sent = Sent(dp);
        EXPECT_TRUE(OfType(sent, NETMSG_LOCATION_CHANGE).empty());
        EXPECT_TRUE(OfType(sent, NETMSG_THING_DESTROY, a).empty()) << "the clients saw the party go";
        EXPECT_EQ(me->GetWorld(), hall);
        EXPECT_EQ(ivo->GetWorld(), hall);
        EXPECT_EQ(gameChronicle.curLocation, 0u);
        ASSERT_NE(box.pFirstItem, nullptr);
        EXPECT_STREQ(box.pFirstItem->pText, gameString_Get("UI_LOCATIONNOTSAVED"));
        EXPECT_EQ(tree.Read(file), before);
        EXPECT_FALSE(tree.Exists(std::string(file) + ".new"));
    }
    // With the disk back the host goes, and the clients hear of it.
    testing::internal::CaptureStderr();
    netGame.ChangeLocation(me, 1, 1, 0, 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(OfType(Sent(dp), NETMSG_LOCATION_CHANGE, a).size(), 1u);

    cuiStatusBar_pOutput = nullptr;
    netGame.Local().pActor = nullptr;
    netTest_EndSession();
    EndScenes();
    rpgEffects_Shutdown();
}

TEST_F(LocationTest, TheHostMovesEveryPlayerOnItsWayOrInGameButNotOneStillJoining)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 1, NETPLAYER_STATE_INGAME, "Wren");
    AddClient(dp, 2, NETPLAYER_STATE_JOINED, "Ada");
    AddClient(dp, 4, NETPLAYER_STATE_READY, "Ivo");
    GameWorld* hall = Loaded(0);
    netGame.aPlayers[1].pActor->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(20)});
    netGame.aPlayers[1].teleporter = 7;
    Sent(dp);
    netGame.ChangeLocationAll(1, 1);
    const std::vector<NetMessage> moves = OfType(Sent(dp), NETMSG_LOCATION_CHANGE, a);
    ASSERT_EQ(moves.size(), 2u);  // Wren's and Ivo's; the host has no character here
    std::vector<int> slots;
    for (const NetMessage& m : moves) slots.push_back(m.payload[0]);
    EXPECT_EQ(slots, (std::vector<int>{1, 4}));
    for (uint32_t s : {1u, 4u}) {
        EXPECT_EQ(netGame.aPlayers[s].state, NETPLAYER_STATE_READY) << s;
        EXPECT_EQ(netGame.aPlayers[s].location, 1u) << s;
        EXPECT_EQ(netGame.aPlayers[s].entry, 1) << s;
        EXPECT_EQ(netGame.aPlayers[s].teleporter, 0u) << s;
        EXPECT_EQ(netGame.aPlayers[s].pActor->GetWorld(), nullptr) << s;
    }
    EXPECT_EQ(netGame.aPlayers[2].state, NETPLAYER_STATE_JOINED);
    EXPECT_EQ(netGame.aPlayers[2].location, 0u);
    EXPECT_NE(gameChronicle.GetWorld(1), nullptr);

    // An exit of the actor's location moves it there; a closed or unknown one does not.
    netGame.aPlayers[1].pActor->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(20)});
    netGame.aPlayers[1].state = NETPLAYER_STATE_INGAME;
    netGame.ChangeLocationByExit(netGame.aPlayers[1].pActor, 9);
    EXPECT_EQ(netGame.aPlayers[1].pActor->GetWorld(), hall);
    netGame.ChangeLocationByExit(netGame.aPlayers[1].pActor, 2);
    EXPECT_EQ(netGame.aPlayers[1].pActor->GetWorld(), nullptr);
    EXPECT_EQ(netGame.aPlayers[1].location, 1u);
    EXPECT_EQ(netGame.aPlayers[1].entry, 1);
}

TEST_F(LocationTest, AClientGoesWhereTheHostSendsItAndReportsTheLoadedLocation)
{
    BeClient(3);
    GamePlayer* me = netTest_Character("hero", "Me");
    netGame.Local().pActor = me;
    NetLocationChange c;
    c.slot = 3;
    c.location = 1;
    c.entry = 1;
    stdString_Copy(c.sceneFile, sizeof c.sceneFile, "crypt2.ksd");
    NetMessage m;
    NetMessageWriter w(m, NETMSG_LOCATION_CHANGE);
    NetLocationChange_Fields(w, c);
    Seal(m);

    // A slot past the table, a location past the chronicle, a scene file
    // that is a path: refused, and nothing is asked of the main sequence.
    struct Bad {
        const char* what;
        uint32_t at;
        uint8_t value;
    } bad[] = {{"slot 200", 0, 200}, {"location 300", 2, 1}, {"a path", 14, '/'}};
    for (const Bad& b : bad) {
        NetMessage x = m;
        x.payload[b.at] = b.value;
        EXPECT_EQ(netGame.DispatchClient(x), 0) << b.what;
        EXPECT_EQ(mainSequence.request, 0u) << b.what;
    }
    NetMessage cut = m;
    cut.size = 40;
    EXPECT_EQ(netGame.DispatchClient(cut), 0);

    ASSERT_EQ(netGame.DispatchClient(m), 1);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_CHANGELOCATION);
    EXPECT_EQ(mainSequence.jumpLocation, 1);
    EXPECT_EQ(mainSequence.jumpEntry, 1);
    EXPECT_STREQ(gameChronicle.aLocations[1].sceneFile, "crypt2.ksd");
    EXPECT_EQ(netGame.Local().location, 1u);

    // Through a teleporter the entry is the teleporter's.
    mainSequence.request = 0;
    NetMessage tele = m;
    tele.cursor = 0;
    tele.payload[5] = 0xFE;
    tele.payload[6] = tele.payload[7] = tele.payload[8] = 0xFF;
    ASSERT_EQ(netGame.DispatchClient(tele), 1);
    EXPECT_EQ(mainSequence.jumpEntry, NETLOCATION_ENTRY_TELEPORT);

    // Entered through the main sequence, the location is loaded, current and
    // marked visited for the map, and the host hears that it is loaded.
    gameChronicle.aLocations[1].flags &= ~GAMELOCATION_FLAG_VISITED;
    netMessage_ClearPackets();
    const uint32_t wasMode = mainSequence.mode;
    ASSERT_EQ(mainSequence.EnterLocation(1, 1, 0, -1, 0), 1);
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_TRUE(gameChronicle.aLocations[1].flags & GAMELOCATION_FLAG_VISITED);
    EXPECT_EQ(ToHost().size(), 1u);
    mainSequence.mode = wasMode;

    // Loaded, the things of no scene go and the host hears of it.
    gameChronicle.aLocations[1].sceneFile[0] = 0;
    stdString_Copy(gameChronicle.aLocations[1].sceneFile, 32, "crypt.ksd");
    ASSERT_EQ(gameChronicle.LoadLocationClient(1), 1);
    GameWorld* crypt = gameChronicle.GetWorld(1);
    GameThing* loose = gameThing_CreateByType(THING_TYPE_PROP);
    loose->AddToWorld(crypt);
    netMessage_ClearPackets();
    netGame.ReportLocationLoaded(1, 1);
    for (GameThing* t = crypt->pWorldThings; t; t = t->pNextInWorld) EXPECT_NE(t, loose);
    const std::vector<NetMessage> up = ToHost();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, NETMSG_CLIENT_READY);
    EXPECT_EQ(std::vector<uint8_t>(up[0].payload, up[0].payload + up[0].size), Ready(1, 1));
    me->Delete();
    netGame.Local().pActor = nullptr;
}

TEST_F(LocationTest, AClientUnloadsTheLocationsItLeftLongestAgoButKeepsThePlayersThere)
{
    KscWriter three;
    three.Location("Hall", "rooms", "hall.ksd").Location("Crypt", "rooms", "crypt.ksd")
        .Location("Cellar", "rooms", "hall.ksd").ReviveLoc("Hall", 0);
    ASSERT_TRUE(tree.WriteText("Chronicles/three.ksc", three.text));
    LoadChronicle("three");
    ASSERT_EQ(gameChronicle.numLocations, 3u);
    BeClient(3);
    const uint32_t wasMax = gameChronicle_maxOpenLocations;
    gameChronicle_maxOpenLocations = 1;
    // Ada stays in the hall when this program leaves it.
    NetPlayer& ada = netGame.aPlayers[2];
    ada.role = NETPLAYER_ROLE_CLIENT;
    ada.state = NETPLAYER_STATE_INGAME;
    ada.pActor = netTest_Character("hero", "Ada");
    stdClock.gameTime = 1000;
    ASSERT_EQ(gameChronicle.LoadLocationClient(0), 1);
    GameWorld* hall = gameChronicle.GetWorld(0);
    ada.pActor->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(20)});
    gameChronicle.curLocation = 0;
    stdClock.gameTime = 2000;
    ASSERT_EQ(gameChronicle.LoadLocationClient(1), 1);
    // The location it stands in and the one it goes to stay.
    EXPECT_NE(gameChronicle.GetWorld(0), nullptr);
    gameChronicle.curLocation = 1;
    stdClock.gameTime = 3000;
    ASSERT_EQ(gameChronicle.LoadLocationClient(2), 1);
    EXPECT_EQ(gameChronicle.GetWorld(0), nullptr);
    EXPECT_NE(gameChronicle.GetWorld(1), nullptr);
    EXPECT_NE(gameChronicle.GetWorld(2), nullptr);
    EXPECT_EQ(gameChronicle.numLoaded, 2u);
    // Ada's character went out of the hall, not with it.
    EXPECT_EQ(ada.pActor->GetWorld(), nullptr);
    EXPECT_EQ(gameThing_FindByGUID(ada.pActor->GetGUID()), ada.pActor);
    gameChronicle_maxOpenLocations = wasMax;
    stdClock.gameTime = 0;
}

TEST_F(LocationTest, AClientSeesOtherPlayersLeaveAndArriveWhereTheHostPlacesThem)
{
    BeClient(3);
    ASSERT_EQ(gameChronicle.LoadLocationClient(0), 1);
    GameWorld* hall = gameChronicle.GetWorld(0);
    NetPlayer& ada = netGame.aPlayers[2];
    ada.role = NETPLAYER_ROLE_CLIENT;
    ada.state = NETPLAYER_STATE_INGAME;
    ada.pActor = netTest_Character("hero", "Ada");
    ada.pActor->TeleportTo(hall, GamePlacement{&hall->aSectors[0], At(20)});

    NetLocationChange c;
    c.slot = 2;
    c.location = 1;
    NetMessage leave;
    NetMessageWriter lw(leave, NETMSG_LOCATION_CHANGE);
    NetLocationChange_Fields(lw, c);
    Seal(leave);
    ASSERT_EQ(netGame.DispatchClient(leave), 1);
    EXPECT_EQ(ada.pActor->GetWorld(), nullptr);
    EXPECT_EQ(mainSequence.request, 0u);  // this program stays

    NetPlayerEnter e;
    e.guid = ada.pActor->GetGUID();
    e.location = 0;
    e.sectorId = 0u << 16 | 1;
    const float mx[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 150.5f, 40, 0};
    std::copy(mx, mx + 12, e.matrix);
    auto Build = [](NetPlayerEnter v) {
        NetMessage m;
        NetMessageWriter w(m, NETMSG_PLAYER_ENTER);
        NetPlayerEnter_Fields(w, v);
        Seal(m);
        return m;
    };
    NetPlayerEnter unknownSector = e, otherLocation = e, noThing = e, notFinite = e;
    unknownSector.sectorId = 7;
    otherLocation.location = 1;  // not loaded here
    otherLocation.sectorId = 1u << 16;
    noThing.guid = 424242;
    notFinite.matrix[10] = std::nanf("");
    for (const NetPlayerEnter& bad : {unknownSector, otherLocation, noThing, notFinite}) {
        NetMessage m = Build(bad);
        EXPECT_EQ(netGame.DispatchClient(m), 0);
        EXPECT_EQ(ada.pActor->GetWorld(), nullptr);
    }
    NetMessage good = Build(e);
    ASSERT_EQ(netGame.DispatchClient(good), 1);
    EXPECT_EQ(ada.pActor->GetWorld(), hall);
    EXPECT_EQ(ada.pActor->GetSector(), &hall->aSectors[1]);
    EXPECT_FLOAT_EQ(ada.pActor->matrix.pos.x, 150.5f);
    EXPECT_FLOAT_EQ(ada.pActor->matrix.x.y, 1.0f);
    EXPECT_NE(netGame.Local().state, NETPLAYER_STATE_INGAME);  // not this program's character
}

TEST_F(LocationTest, ThePauseGoesToThePlayersInGameAndAClientShowsAndClosesItsScreen)
{
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 1, NETPLAYER_STATE_INGAME, "Wren");
    AddClient(dp, 2, NETPLAYER_STATE_JOINED, "Ada");
    netGame.SendPause(0, 1);
    const auto sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, a);
    EXPECT_EQ(sent[0].second.type, NETMSG_PAUSE);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].second.payload, sent[0].second.payload + 2),
              (std::vector<uint8_t>{0, 1}));
    // A location the host loads shows every player the loading screen around it.
    Loaded(1);
    const std::vector<NetMessage> pauses = OfType(Sent(dp), NETMSG_PAUSE, a);
    ASSERT_EQ(pauses.size(), 2u);
    EXPECT_EQ(pauses[0].payload[1], 1);
    EXPECT_EQ(pauses[1].payload[1], 0);

    for (NetPlayer& p : netGame.aPlayers) p.Drop();
    netGame.Close();
    BeClient(1);
    ASSERT_TRUE(tree.WriteText("Ui/NetworkLoadScreen.kui", "name=NetworkLoadScreen\npos=0,0\n"));
    NetMessage on = Received(NETMSG_PAUSE, {0, 1}, 1);
    ASSERT_EQ(netGame.DispatchClient(on), 1);
    UiMenu* shown = static_cast<UiMenu*>(netGame.pPauseScreen);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->IsOpen());
    // On again while shown: the same screen.
    on.cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(on), 1);
    EXPECT_EQ(netGame.pPauseScreen, shown);
    NetMessage off = Received(NETMSG_PAUSE, {0, 0}, 1);
    ASSERT_EQ(netGame.DispatchClient(off), 1);
    EXPECT_EQ(netGame.pPauseScreen, nullptr);
    // The pause menu's layout is missing here: nothing is shown.
    NetMessage menu = Received(NETMSG_PAUSE, {1, 1}, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(netGame.DispatchClient(menu), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(netGame.pPauseScreen, nullptr);
    NetMessage cut = Received(NETMSG_PAUSE, {0}, 1);
    EXPECT_EQ(netGame.DispatchClient(cut), 0);
}

TEST_F(LocationTest, AClientsFirstEntryRunsFromItsRequestToItsOwnSceneOnBothSides)
{
    StartScenes();
    // The host: Wren joined in slot 3 and asks where to go; its program
    // reports the hall loaded and Wren is placed.
    PlatNetSession* dp = Host();
    const uint32_t a = AddClient(dp, 3, NETPLAYER_STATE_JOINED, "Wren");
    const uint32_t wrenGuid = netGame.aPlayers[3].pActor->GetGUID();
    NetMessage req = Received(NETMSG_LOCATION_REQUEST, {}, a);
    ASSERT_EQ(netGame.DispatchServer(req), 1);
    std::vector<NetMessage> moves = OfType(Sent(dp), NETMSG_LOCATION_CHANGE, a);
    ASSERT_EQ(moves.size(), 1u);
    NetMessage ready = Received(NETMSG_CLIENT_READY, Ready(0, 0), a);
    ASSERT_EQ(netGame.DispatchServer(ready), 1);
    std::vector<NetMessage> enters = OfType(Sent(dp), NETMSG_PLAYER_ENTER, a);
    ASSERT_EQ(enters.size(), 1u);

    // Wren's program, with the same chronicle.
    AsClientsProgram(3);
    GamePlayer* me = netTest_Character("hero", "Wren");
    me->SetGUID(wrenGuid);
    netGame.Local().pActor = me;
    ASSERT_TRUE(rpgParty.Add(me));
    rpgParty.SetCurrentPlayer(me);

    NetMessage move = moves[0];
    move.senderId = 1;
    move.cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(move), 1);
    mainSequence.ProcessRequest();
    // The hall is loaded here, and the program waits for the host.
    ASSERT_NE(gameChronicle.GetWorld(0), nullptr);
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_NETWAIT);
    EXPECT_EQ(mainSequence.bSceneActive, 0u);
    const std::vector<NetMessage> up = ToHost();
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(up[0].type, NETMSG_CLIENT_READY);
    EXPECT_EQ(std::vector<uint8_t>(up[0].payload, up[0].payload + up[0].size), Ready(0, 0));

    // Its own arrival closes the lobby's screen, asks the host to put the
    // sword it holds into its hand there, and starts its scene where the
    // host placed it.
    auto* sword = static_cast<GameItem*>(gameThing_CreateByName("sword", 0));
    ASSERT_NE(sword, nullptr);
    sword->AssignGUID();
    ASSERT_EQ(me->PickUpItem(sword, 0), 1);
    ASSERT_EQ(me->EquipItem(sword, ITEM_SLOT_RIGHTWEAPON, 0, 1), ACTION_RESULT_STARTED);
    ASSERT_EQ(static_cast<GameItem*>(me->pWeapon), sword);
    ASSERT_TRUE(tree.WriteText("Ui/lobby.kui", "name=lobby\npos=0,0\n"));
    cuiMpChat_pMenu = cui_LoadMenu("ui\\lobby.kui", 0);
    ASSERT_NE(cuiMpChat_pMenu, nullptr);
    cuiMpChat_pMenu->Open();
    netMessage_ClearPackets();
    // The character's file is written at the arrival.
    ASSERT_TRUE(tree.WriteText("Crypt/readme.txt", "characters\n"));
    ASSERT_TRUE(netGame.SetPlayerFilename("wren"));
    netPlayer_pLocalPlayer = me;
    me->totalExperience = 300;
    me->experience = 120;
    NetMessage enter = enters[0];
    enter.senderId = 1;
    enter.cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(enter), 1);
    EXPECT_FALSE(cuiMpChat_pMenu->IsOpen());

    cuiMpChat_Shutdown();
    std::vector<NetMessage> asks;
    for (const NetMessage& m : ToHost())
        if (m.type == NETMSG_INV_ADD) asks.push_back(m);
    ASSERT_EQ(asks.size(), 1u);
    EXPECT_EQ(std::vector<uint8_t>(asks[0].payload, asks[0].payload + asks[0].size),
              NetPayloadWriter().U32(me->GetGUID()).U32(sword->GetGUID()).U32(ITEM_SLOT_RIGHTWEAPON).Bytes());
    EXPECT_EQ(netGame.Local().state, NETPLAYER_STATE_INGAME);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(me->GetWorld(), gameChronicle.GetWorld(0));
    EXPECT_FLOAT_EQ(me->matrix.pos.x, 40.5f);

    // What it gains after that is not in the file until the next arrival
    // (or the session's end): a program killed now keeps the arrival's.
    me->totalExperience = 350;  // as the host's figures bring it
    me->experience = 170;
    netPlayer_pLocalPlayer = nullptr;
    me->Destroy(1);
    me->Delete();
    GamePlayer* kept = netPlayer_LoadCharacter("wren");
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->totalExperience, 300u);
    EXPECT_EQ(kept->experience, 120u);
    EXPECT_EQ(kept->GetGUID(), wrenGuid);
    kept->Delete();
    EndScenes();
}

}  // namespace
