// Things kept alike on the host and its clients: what the host's sends put
// on the wire and to whom, and what a client's handlers make of it. Each
// test builds a message on the host, then plays the client in the same
// process, with the host's record of the thing put back as the client
// would have it, and hands the message to the client's dispatcher.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netMessage.h"
#include "Game/Net/netPlayer.h"
#include "Game/Net/netTestMessages.h"
#include "Game/Net/netTestPlayers.h"
#include "Game/Net/netThing.h"
#include "Game/Net/netTwoLocationsFixture.h"
#include "Game/Script/scriptNative.h"
#include "base/stdClock.h"
#include "base/stdString.h"
#include "math/mathMatrix.h"
#include "platform/platNet.h"
#include "support/netPacketWriter.h"

namespace {

using Sends = std::vector<std::pair<uint32_t, NetMessage>>;

class ThingReplication : public NetTwoLocationsTest {
protected:
    void SetUp() override
    {
        SetUpLocations({{"hero", {{"type", "7"}}},
                        {"guard", {{"type", "0"}}},
                        {"coin", {{"type", "1"}}},
                        {"sword", {{"type", "5"}}},
                        {"chest", {{"type", "8"}}},
                        {"lamp", {{"type", "2"}}}});
    }
    void TearDown() override
    {
        netTest_EndSession();
        TearDownLocations();
    }

    PlatNetSession* Host()
    {
        EXPECT_EQ(netGame.Host("Evening", "", nullptr, 0), 1);
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        return netMain_pDirectPlay;
    }
    // A client in a slot whose character stands in a world (or in none).
    uint32_t AddClient(PlatNetSession* dp, uint32_t slot, uint32_t state, TestWorld* where)
    {
        NetPlayer& r = netGame.aPlayers[slot];
        r.role = NETPLAYER_ROLE_CLIENT;
        r.state = state;
        r.id = dp->AddHeadlessClient();
        r.pActor = netTest_Character("hero", "Wren");
        if (where) {
            EXPECT_EQ(r.pActor->PlaceInWorld(&where->world, &where->sectors[0], At(20.0f)), 1);
        }
        return r.id;
    }
    // What went out, per destination id.
    static Sends Sent(PlatNetSession* dp) { return netTest_Sent(dp); }
    // From here on this program is the client in a slot: the host's slot
    // records are forgotten (their characters stay, as the client's own
    // copies of them would).
    void BecomeClient(uint32_t slot)
    {
        for (NetPlayer& p : netGame.aPlayers) p = NetPlayer{};
        netTest_BeClient(slot, NETPLAYER_STATE_INGAME);
        netGame.Local().id = 2;
    }
    static int Deliver(NetMessage m)
    {
        m.senderId = 1;
        m.senderSlot = 0;
        m.cursor = 0;
        return netGame.DispatchClient(m);
    }
    static NetMessage Received(uint32_t type, const std::vector<uint8_t>& payload)
    {
        return netTest_Received(type, payload, 0);
    }
    static Matrix34 Turned(float x, float yaw)
    {
        Matrix34 m;
        mathMatrix_FromAnglesPos(&m, Angles3{0.0f, 0.0f, yaw}, Vector3{x, 37.5f, 4.0f});
        return m;
    }
};

TEST_F(ThingReplication, ACreationReachesTheClientsInTheThingsWorldAndMakesTheSameThingThere)
{
    PlatNetSession* dp = Host();
    const uint32_t inHall = AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    AddClient(dp, 2, NETPLAYER_STATE_INGAME, &crypt);
    AddClient(dp, 3, NETPLAYER_STATE_READY, &hall);  // not in game yet
    auto* coin = static_cast<GameItem*>(Place("coin", hall, 1, Turned(150.0f, 30.0f)));
    coin->amount = 5;
    netGame.SendThingCreate(coin, 0);
    const Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, inHall);
    const NetMessage create = sent[0].second;
    EXPECT_EQ(create.type, NETMSG_THING_CREATE);
    EXPECT_EQ(create.size, 32u + 24 + 4 + 4 + 4);  // with the charges
    const uint32_t guid = coin->GetGUID();

    BecomeClient(1);
    coin->Delete();
    ASSERT_EQ(Deliver(create), 1);
    GameThing* made = gameThing_FindByGUID(guid);
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->templateName, "coin");
    EXPECT_EQ(made->GetWorld(), &hall.world);
    EXPECT_EQ(made->GetSector(), &hall.sectors[1]);
    EXPECT_EQ(static_cast<GameItem*>(made)->amount, 5u);
    const Matrix34 want = Turned(150.0f, 30.0f);
    EXPECT_NEAR(made->matrix.pos.x, 150.0f, 1e-4f);
    // The angles go through the trigonometric tables both ways.
    EXPECT_NEAR(made->matrix.x.x, want.x.x, 2e-3f);
    EXPECT_NEAR(made->matrix.x.y, want.x.y, 2e-3f);
    // The same creation again makes no second thing.
    EXPECT_EQ(Deliver(create), 0);
    EXPECT_EQ(hall.world.pWorldThings, made);
}

TEST_F(ThingReplication, ACreationNamingWhatTheClientLacksMakesNothing)
{
    BecomeClient(1);
    auto payload = [](const char* tpl, uint16_t location, uint16_t sector, float x) {
        return NetPayloadWriter()
            .Name(tpl)
            .F32(x).F32(50.0f).F32(0.0f)
            .F32(0.0f).F32(0.0f).F32(0.0f)
            .U16(location).U16(sector)
            .U32(0x40000123)
            .Bytes();
    };
    const std::vector<std::vector<uint8_t>> bad = {
        payload("nosuch", 0, 0, 50.0f),      // template not loaded
        payload("lamp", 2, 0, 50.0f),        // no such location
        payload("lamp", 1, 2, 150.0f),       // the crypt has two sectors
        payload("lamp", 0, 0, NAN),          // not a number
        payload("lamp", 1, 1, 150.0f),       // a prop without its state word
    };
    for (const auto& b : bad) {
        EXPECT_EQ(Deliver(Received(NETMSG_THING_CREATE, b)), 0);
        EXPECT_EQ(gameThing_FindByGUID(0x40000123), nullptr);
    }
    // A location whose world is not loaded here.
    gameChronicle.aLocations[1].pWorld = nullptr;
    EXPECT_EQ(Deliver(Received(NETMSG_THING_CREATE, payload("lamp", 1, 0, 50.0f))), 0);
    EXPECT_EQ(gameThing_numLive, 0u);
    // A prop takes its state word.
    gameChronicle.aLocations[1].pWorld = &crypt.world;
    std::vector<uint8_t> lamp = payload("lamp", 1, 1, 150.0f);
    NetPayloadWriter state;
    state.U32(0x30);
    lamp.insert(lamp.end(), state.Bytes().begin(), state.Bytes().end());
    ASSERT_EQ(Deliver(Received(NETMSG_THING_CREATE, lamp)), 1);
    auto* made = static_cast<GameProp*>(gameThing_FindByGUID(0x40000123));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetWorld(), &crypt.world);
    EXPECT_EQ(made->propFlags, 0x30u);
}

// The host's companion goes on with its party to the crypt, and a client
// that was with it in the hall follows: the client still holds its copy in
// the hall it left, and the host, finding the companion in the crypt as the
// client comes, sends its creation. The copy moves to the crypt (a query
// answered twice in one world still makes nothing), where before the
// creation was passed over and the companion stood unseen in the hall.
TEST_F(ThingReplication, ACreationOfAThingTheClientHoldsInAWorldItLeftMovesItThere)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_INGAME, &crypt);
    GameThing* ivo = Place("hero", crypt, 1, Turned(150.0f, 30.0f));
    GameThing* guard = Place("guard", crypt, 0, At(40.0f));
    netGame.SendThingCreate(ivo, 0);
    netGame.SendThingCreate(guard, 0);
    std::vector<NetMessage> creations;
    for (auto& [id, m] : Sent(dp))
        if (m.type == NETMSG_THING_CREATE) creations.push_back(m);
    ASSERT_EQ(creations.size(), 2u);

    BecomeClient(1);
    GamePlacement left{&hall.sectors[2], At(230.0f)};
    ivo->TeleportTo(&hall.world, left);
    ASSERT_EQ(ivo->GetWorld(), &hall.world);
    const uint32_t live = gameThing_numLive;
    EXPECT_EQ(Deliver(creations[0]), 1);
    EXPECT_EQ(ivo->GetWorld(), &crypt.world);
    EXPECT_EQ(ivo->GetSector(), &crypt.sectors[1]);
    EXPECT_NEAR(ivo->matrix.pos.x, 150.0f, 1e-4f);
    EXPECT_EQ(gameThing_numLive, live);
    // One already where the host has it stays as it is.
    GamePlacement moved{&crypt.sectors[1], At(120.0f)};
    guard->TeleportTo(&crypt.world, moved);
    EXPECT_EQ(Deliver(creations[1]), 0);
    EXPECT_EQ(guard->GetSector(), &crypt.sectors[1]);
    EXPECT_NEAR(guard->matrix.pos.x, 120.0f, 1e-4f);
    EXPECT_EQ(gameThing_numLive, live);
}

TEST_F(ThingReplication, AThingThatIsLocalToItsMachineNeverTravels)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    GameThing* lamp = Place("lamp", hall, 0, At(60.0f));
    GameThing* guard = Place("guard", hall, 0, At(70.0f));
    lamp->flags |= THING_FLAG_LOCAL;
    guard->flags |= THING_FLAG_LOCAL;
    Sent(dp);
    netGame.SendThingCreate(lamp, 0);
    netGame.SendThingStatus(lamp, -1, 0);
    netGame.SendThingPosition(lamp, 0);
    netGame.SendThingPath(lamp);
    netGame.SendWalkerMove(guard, Vector3{80.0f, 50.0f, 0.0f}, nullptr, 20.0f, 0);
    netGame.SendActorVitals(static_cast<GameActor*>(guard), 0);
    lamp->Destroy(1);
    EXPECT_TRUE(Sent(dp).empty());
}

// One kind's state, as the host has it and as a stale client copy has it.
struct StatusCase {
    const char* tpl;
    void (*setHost)(GameThing*);
    void (*setStale)(GameThing*);
    void (*check)(GameThing*);
};

TEST_F(ThingReplication, AStatusCarriesTheStateOfEachKindAndTheClientTakesIt)
{
    const StatusCase cases[] = {
        {"guard",
         [](GameThing* t) {
             auto* a = static_cast<GameActor*>(t);
             a->actorFlags = ACTOR_FLAG_STAKED | ACTOR_FLAG_INNOCENT;
             a->actorState = ACTOR_STATE_WOUNDED;
             a->aura = 3;
             a->team = 2;
             a->originalTeam = 5;
             a->baseStats[RPG_STAT_BLOOD] = 4.0f;
             a->cash = 77;
         },
         [](GameThing* t) {
             auto* a = static_cast<GameActor*>(t);
             a->actorFlags = 0;
             a->actorState = ACTOR_STATE_SELECTED;  // this side's own: it stays
             a->aura = 0;
             a->team = a->originalTeam = 8;
             a->baseStats[RPG_STAT_BLOOD] = 1.0f;
             a->cash = 0;
         },
         [](GameThing* t) {
             auto* a = static_cast<GameActor*>(t);
             EXPECT_EQ(a->actorFlags, ACTOR_FLAG_STAKED | ACTOR_FLAG_INNOCENT);
             EXPECT_EQ(a->actorState, ACTOR_STATE_WOUNDED | ACTOR_STATE_SELECTED);
             EXPECT_EQ(a->aura, 3);
             EXPECT_EQ(a->team, 2);
             EXPECT_EQ(a->originalTeam, 5);
             EXPECT_EQ(a->cash, 77u);
         }},
        {"coin", [](GameThing* t) { static_cast<GameItem*>(t)->amount = 9; static_cast<GameItem*>(t)->itemFlags = 0x21; },
         [](GameThing* t) { static_cast<GameItem*>(t)->amount = 1; static_cast<GameItem*>(t)->itemFlags = 0; },
         [](GameThing* t) {
             EXPECT_EQ(static_cast<GameItem*>(t)->amount, 9u);
             EXPECT_EQ(static_cast<GameItem*>(t)->itemFlags, 0x21u);
         }},
        {"sword",
         [](GameThing* t) {
             auto* w = static_cast<GameWeapon*>(t);
             w->modes[0].ammo = 3;
             w->modes[1].ammo = 11;
         },
         [](GameThing* t) { static_cast<GameWeapon*>(t)->modes[0].ammo = static_cast<GameWeapon*>(t)->modes[1].ammo = 0; },
         [](GameThing* t) {
             EXPECT_EQ(static_cast<GameWeapon*>(t)->modes[0].ammo, 3u);
             EXPECT_EQ(static_cast<GameWeapon*>(t)->modes[1].ammo, 11u);
         }},
        {"chest", [](GameThing* t) { static_cast<GameContainer*>(t)->containerFlags = CONTAINER_FLAG_OPENED; },
         [](GameThing* t) { static_cast<GameContainer*>(t)->containerFlags = 0; },
         [](GameThing* t) { EXPECT_EQ(static_cast<GameContainer*>(t)->containerFlags, CONTAINER_FLAG_OPENED); }},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.tpl);
        PlatNetSession* dp = Host();
        const uint32_t id = AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
        GameThing* t = Place(c.tpl, hall, 2, At(250.0f));
        c.setHost(t);
        t->renderFlags = 0x85;
        t->flags |= THING_FLAG_NOTPICKABLE;
        netGame.SendThingStatus(t, -1, 0);
        const Sends sent = Sent(dp);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].first, id);
        const NetMessage status = sent[0].second;

        BecomeClient(1);
        c.setStale(t);
        t->renderFlags = 0;
        t->flags = (t->flags & ~THING_FLAG_NOTPICKABLE) | THING_FLAG_HELD;
        ASSERT_EQ(Deliver(status), 1);
        c.check(t);
        EXPECT_EQ(t->renderFlags, 0x05u);  // the host's own bit stays home
        EXPECT_TRUE(t->flags & THING_FLAG_NOTPICKABLE);
        EXPECT_TRUE(t->flags & THING_FLAG_HELD);  // this side's bookkeeping stays
        // A status of another kind for that GUID is not taken.
        NetMessage other = status;
        other.payload[4] = THING_TYPE_PROP;
        t->renderFlags = 0;
        EXPECT_EQ(Deliver(other), 0);
        EXPECT_EQ(t->renderFlags, 0u);
        netGame.Close();
        netMain_Shutdown();
        netGame = NetGame{};
        t->Delete();
    }
}

// A light a script gives a thing once it is made is in no template: the
// host sends the thing's status, and the client's copy takes a light of its
// own while the host's has one.
TEST_F(ThingReplication, ALightGivenOrTakenOnTheHostComesAndGoesOnTheClient)
{
    PlatNetSession* dp = Host();
    const uint32_t id = AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    GameThing* crate = Place("lamp", hall, 1, At(150.0f));
    ASSERT_TRUE(crate->flags & THING_FLAG_FINALIZED);
    ASSERT_EQ(crate->pDynamicLight, nullptr);
    Sent(dp);
    std::vector<NetMessage> statuses;
    auto update = [&] {
        crate->Update();
        for (const auto& [to, m] : Sent(dp))
            if (to == id && m.type == NETMSG_THING_STATUS) statuses.push_back(m);
    };
    ASSERT_EQ(crate->AllocateDynamicLight(1), 1);
    // The script colours it and gives it its reach in the same breath.
    RenderLight& lit = crate->pDynamicLight->light;
    lit.color[0] = 250.0f, lit.color[1] = 120.0f, lit.color[2] = 30.0f;
    lit.range = 450.0f;
    lit.baseIntensity = lit.intensity = 90.0f;
    update();
    crate->ClearDynamicLight();
    update();
    ASSERT_EQ(statuses.size(), 2u);
    // Once sent, the light is no news.
    update();
    EXPECT_EQ(statuses.size(), 2u);
    // Given again and recoloured later (a script's setters mark the news),
    // it is sent again as it is now.
    ASSERT_EQ(crate->AllocateDynamicLight(1), 1);
    update();
    ASSERT_EQ(statuses.size(), 3u);
    crate->pDynamicLight->light.color[1] = 10.0f;
    crate->MarkLightNews();
    update();
    ASSERT_EQ(statuses.size(), 4u);
    const NetMessage recoloured = statuses[3];
    crate->ClearDynamicLight();
    update();
    statuses.resize(2);

    BecomeClient(1);
    ASSERT_EQ(Deliver(statuses[0]), 1);
    ASSERT_NE(crate->pDynamicLight, nullptr);
    EXPECT_TRUE(crate->flags & THING_FLAG_LIGHTON);
    // Drawn as the host draws it, not in the default colour and reach.
    const RenderLight& seen = crate->pDynamicLight->light;
    EXPECT_FLOAT_EQ(seen.color[0], 250.0f);
    EXPECT_FLOAT_EQ(seen.color[1], 120.0f);
    EXPECT_FLOAT_EQ(seen.color[2], 30.0f);
    EXPECT_FLOAT_EQ(seen.range, 450.0f);
    EXPECT_FLOAT_EQ(seen.baseIntensity, 90.0f);
    ASSERT_EQ(Deliver(statuses[0]), 1);  // twice: still one light
    ASSERT_EQ(Deliver(statuses[1]), 1);
    EXPECT_EQ(crate->pDynamicLight, nullptr);
    EXPECT_FALSE(crate->flags & THING_FLAG_LIGHTON);
    // The recoloured light comes as the host drew it then.
    ASSERT_EQ(Deliver(recoloured), 1);
    ASSERT_NE(crate->pDynamicLight, nullptr);
    EXPECT_FLOAT_EQ(crate->pDynamicLight->light.color[1], 10.0f);
}

TEST_F(ThingReplication, AStatusWithAKindOfAnotherLengthOrOfAnotherThingIsIgnored)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    auto* coin = static_cast<GameItem*>(Place("coin", hall, 0, At(30.0f)));
    coin->amount = 9;
    netGame.SendThingStatus(coin, -1, 0);
    NetMessage status = Sent(dp)[0].second;
    BecomeClient(1);
    coin->amount = 1;
    // Named as a weapon: the payload is cut short for one, and no weapon has that GUID.
    status.payload[4] = THING_TYPE_WEAPON;
    EXPECT_EQ(Deliver(status), 0);
    // As an armour it reads, but the thing is a plain item.
    status.payload[4] = THING_TYPE_ARMOR;
    EXPECT_EQ(Deliver(status), 0);
    EXPECT_EQ(coin->amount, 1u);
}

TEST_F(ThingReplication, APositionMovesTheThingIntoItsSectorAndAnUnknownGuidIsAskedFor)
{
    PlatNetSession* dp = Host();
    const uint32_t id = AddClient(dp, 1, NETPLAYER_STATE_INGAME, &crypt);
    GameThing* guard = Place("guard", crypt, 0, At(40.0f));
    GamePlacement to{&crypt.sectors[1], Turned(160.0f, -45.0f)};
    ASSERT_EQ(guard->TeleportTo(&crypt.world, to), 1);
    const Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, id);
    const NetMessage position = sent[0].second;
    ASSERT_EQ(position.type, NETMSG_THING_POSITION);

    BecomeClient(1);
    GamePlacement back{&crypt.sectors[0], At(40.0f)};
    guard->TeleportTo(&crypt.world, back);
    ASSERT_EQ(Deliver(position), 1);
    EXPECT_EQ(guard->GetSector(), &crypt.sectors[1]);
    EXPECT_NEAR(guard->matrix.pos.x, 160.0f, 1e-4f);
    EXPECT_NEAR(guard->matrix.y.x, to.matrix.y.x, 2e-3f);
    // A sector of no loaded world: nothing happens.
    NetMessage lost = position;
    lost.payload[6] = 7;  // location 7
    guard->TeleportTo(&crypt.world, back);
    EXPECT_EQ(Deliver(lost), 0);
    EXPECT_EQ(guard->GetSector(), &crypt.sectors[0]);
    // A GUID this side does not know is asked for.
    const uint32_t guid = guard->GetGUID();
    guard->Delete();
    netMessage_aPackets[0].Clear();
    EXPECT_EQ(Deliver(position), 0);
    // It waits in the packet to the host: [size][type][GUID].
    const NetPacket& toHost = netMessage_aPackets[0];
    ASSERT_EQ(toHost.length, 6u);
    EXPECT_EQ(toHost.data[0], 4);
    EXPECT_EQ(toHost.data[1], NETMSG_THING_QUERY);
    uint32_t q = 0;
    std::memcpy(&q, toHost.data + 2, 4);
    EXPECT_EQ(q, guid);
    EXPECT_EQ(toHost.guaranteed, 1u);
}

TEST_F(ThingReplication, APathOfEightPointsArrivesWholeAndNineAreNeverSent)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    GameThing* lamp = Place("lamp", hall, 0, At(10.0f));
    lamp->aFrames = new GameFrame[9];
    for (uint32_t i = 0; i < 9; ++i) lamp->aFrames[i] = {{5.0f, 6.0f, 7.0f}, {10.0f + i, 50.0f - i, 0.5f * i}};
    lamp->numFrames = 9;
    netGame.SendThingPath(lamp);
    EXPECT_TRUE(Sent(dp).empty());
    lamp->numFrames = 8;
    netGame.SendThingPath(lamp);
    const Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    const NetMessage path = sent[0].second;
    EXPECT_EQ(path.size, 4u + 1 + 8 * 12);

    BecomeClient(1);
    delete[] lamp->aFrames;
    lamp->aFrames = new GameFrame[2]{};
    lamp->numFrames = 2;
    ASSERT_EQ(Deliver(path), 1);
    ASSERT_EQ(lamp->numFrames, 8u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(lamp->aFrames[i].position[0], 10.0f + i);
        EXPECT_EQ(lamp->aFrames[i].position[1], 50.0f - i);
        EXPECT_EQ(lamp->aFrames[i].position[2], 0.5f * i);
        EXPECT_EQ(lamp->aFrames[i].angles[0], 0.0f);
    }
    // A forged count of nine is refused, the path kept; a count of 0 frees it.
    NetMessage nine = path;
    nine.payload[4] = 9;
    EXPECT_EQ(Deliver(nine), 0);
    EXPECT_EQ(lamp->numFrames, 8u);
    NetMessage none = path;
    none.payload[4] = 0;
    none.size = 5;
    ASSERT_EQ(Deliver(none), 1);
    EXPECT_EQ(lamp->numFrames, 0u);
    EXPECT_EQ(lamp->aFrames, nullptr);
}

TEST_F(ThingReplication, ADestructionFreesAnotherPlayersSlotButNeverTakesTheClientsOwnCharacter)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    AddClient(dp, 2, NETPLAYER_STATE_INGAME, &hall);
    GameActor* mine = netGame.aPlayers[1].pActor;
    GameActor* theirs = netGame.aPlayers[2].pActor;
    GameThing* lamp = Place("lamp", hall, 0, At(10.0f));
    Sent(dp);
    lamp->Destroy(1);
    Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 2u);  // both clients stand in the hall
    const NetMessage destroyLamp = sent[0].second;
    netGame.SendThingDestroy(mine);
    const NetMessage destroyMine = Sent(dp)[0].second;
    netGame.SendThingDestroy(theirs);
    const NetMessage destroyTheirs = Sent(dp)[0].second;
    mine->flags &= ~THING_FLAG_DESTROYED;
    theirs->flags &= ~THING_FLAG_DESTROYED;
    lamp->flags &= ~THING_FLAG_DESTROYED;

    BecomeClient(1);
    netGame.Local().pActor = mine;
    netGame.aPlayers[2].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[2].state = NETPLAYER_STATE_INGAME;
    netGame.aPlayers[2].pActor = theirs;
    ASSERT_EQ(Deliver(destroyLamp), 1);
    EXPECT_TRUE(lamp->IsDestroyed());
    EXPECT_EQ(Deliver(destroyMine), 0);
    EXPECT_FALSE(mine->IsDestroyed());
    EXPECT_TRUE(netGame.IsClient());
    ASSERT_EQ(Deliver(destroyTheirs), 1);
    EXPECT_FALSE(netGame.aPlayers[2].IsConnected());
    EXPECT_EQ(netGame.aPlayers[2].pActor, nullptr);
}

TEST_F(ThingReplication, AnActorTheHostTakesAwayAtItsTimeGoesOnTheClientsTooAndATimedPropStaysLocal)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    GameThing* corpse = Place("guard", hall, 0, At(70.0f));
    GameThing* lamp = Place("lamp", hall, 0, At(60.0f));
    const uint32_t corpseGuid = corpse->GetGUID();
    // A corpse's removal time, which only the host keeps; a template's
    // timer, which runs on every side alike.
    corpse->expireTime = stdClock.gameTime + 10;
    lamp->expireTime = stdClock.gameTime + 10;
    Sent(dp);
    stdClock.gameTime += 20;
    corpse->Update();
    lamp->Update();
    EXPECT_EQ(gameThing_FindByGUID(corpseGuid), nullptr);
    const Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].second.type, static_cast<uint32_t>(NETMSG_THING_DESTROY));
    uint32_t guid = 0;
    std::memcpy(&guid, sent[0].second.payload, 4);
    EXPECT_EQ(guid, corpseGuid);
}

TEST_F(ThingReplication, AQueryAboutAPlayersCharacterGetsItsInfoAndPositionAndOtherThingsTheirCreation)
{
    PlatNetSession* dp = Host();
    const uint32_t asker = AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    AddClient(dp, 2, NETPLAYER_STATE_INGAME, &crypt);
    const uint32_t late = AddClient(dp, 3, NETPLAYER_STATE_READY, &hall);
    GameThing* near = Place("lamp", hall, 1, At(120.0f));
    GameThing* far = Place("lamp", crypt, 1, At(120.0f));
    auto query = [&](uint32_t from, uint32_t guid) {
        NetMessage m = Received(NETMSG_THING_QUERY, NetPayloadWriter().U32(guid).Bytes());
        m.senderId = from;
        m.senderSlot = netGame.FindSlotById(from);
        return netGame.DispatchServer(m);
    };
    Sent(dp);
    ASSERT_EQ(query(asker, netGame.aPlayers[2].pActor->GetGUID()), 1);
    Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, asker);
    EXPECT_EQ(sent[0].second.type, NETMSG_PLAYER_INFO);
    EXPECT_EQ(sent[0].second.payload[0], 2);
    EXPECT_EQ(sent[1].second.type, NETMSG_THING_POSITION);
    ASSERT_EQ(query(asker, near->GetGUID()), 1);
    sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, asker);
    EXPECT_EQ(sent[0].second.type, NETMSG_THING_CREATE);
    // A coin another player carries in the asker's world: whose it is and
    // where. One it carries in another world, or keeps in its vault, is
    // none of the asker's business; the asker's own always is.
    GameActor* neighbour = netGame.aPlayers[3].pActor;
    auto* coin = static_cast<GameItem*>(Place("coin", hall, 0, At(30.0f)));
    ASSERT_EQ(neighbour->PickUpItem(coin, 0), 1);
    ASSERT_EQ(query(asker, coin->GetGUID()), 1);
    sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, asker);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].second.payload, sent[0].second.payload + sent[0].second.size),
              NetPayloadWriter()
                  .U32(neighbour->GetGUID())
                  .Name("coin")
                  .U32(coin->GetGUID())
                  .U32(0)
                  .U32(coin->curGrid)
                  .Bytes());
    EXPECT_NE(coin->curGrid, 0u);
    auto* farCoin = static_cast<GameItem*>(Place("coin", crypt, 0, At(30.0f)));
    ASSERT_EQ(netGame.aPlayers[2].pActor->PickUpItem(farCoin, 0), 1);
    auto* kept = static_cast<GameItem*>(Place("coin", hall, 0, At(40.0f)));
    ASSERT_EQ(neighbour->PlaceItemInGrid(kept, ITEM_SLOT_VAULT, 0), 1);
    auto* mine = static_cast<GameItem*>(Place("coin", hall, 0, At(50.0f)));
    ASSERT_EQ(netGame.aPlayers[1].pActor->PlaceItemInGrid(mine, ITEM_SLOT_VAULT, 0), 1);
    EXPECT_EQ(query(asker, farCoin->GetGUID()), 0);
    EXPECT_EQ(query(asker, kept->GetGUID()), 0);
    EXPECT_TRUE(Sent(dp).empty());
    ASSERT_EQ(query(asker, mine->GetGUID()), 1);
    EXPECT_EQ(Sent(dp).size(), 1u);
    // Another world's thing, a destroyed one, an unknown GUID, a sender not in game.
    EXPECT_EQ(query(asker, far->GetGUID()), 0);
    near->flags |= THING_FLAG_DESTROYED;
    EXPECT_EQ(query(asker, near->GetGUID()), 0);
    near->flags &= ~THING_FLAG_DESTROYED;
    EXPECT_EQ(query(asker, 0x7777), 0);
    EXPECT_EQ(query(late, near->GetGUID()), 0);
    EXPECT_TRUE(Sent(dp).empty());
    // A client may not make things.
    NetMessage make = Received(NETMSG_THING_CREATE_REQUEST, std::vector<uint8_t>(32 + 24 + 4, 0));
    make.senderId = asker;
    make.senderSlot = 1;
    EXPECT_EQ(netGame.DispatchServer(make), 0);
}

TEST_F(ThingReplication, VitalsGoToTheCharactersPlayerAndToWhoFeedsOnAnActor)
{
    PlatNetSession* dp = Host();
    const uint32_t wren = AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    const uint32_t ada = AddClient(dp, 2, NETPLAYER_STATE_INGAME, &hall);
    AddClient(dp, 3, NETPLAYER_STATE_INGAME, &hall);
    GameActor* mine = netGame.aPlayers[1].pActor;
    auto* guard = static_cast<GameActor*>(Place("guard", hall, 0, At(30.0f)));
    Sent(dp);
    netGame.SendActorVitals(guard, 0);  // an actor nobody feeds on: nobody hears
    EXPECT_TRUE(Sent(dp).empty());
    netGame.SendActorVitals(mine, 0);
    Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, wren);
    guard->actionMode = ACTION_FEDUPON;
    guard->actionTarget = netGame.aPlayers[2].pActor->GetGUID();
    guard->stats[RPG_STAT_BLOODPOOL] = 10.0f;
    guard->baseStats[RPG_STAT_BLOOD] = 2.0f;
    guard->health = 40.0f;
    netGame.SendActorVitals(guard, 0);
    sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, ada);
    const NetMessage vitals = sent[0].second;

    BecomeClient(2);
    guard->baseStats[RPG_STAT_BLOOD] = 9.0f;
    guard->health = 100.0f;
    ASSERT_EQ(Deliver(vitals), 1);
    EXPECT_EQ(guard->baseStats[RPG_STAT_BLOOD], 2.0f);
    EXPECT_EQ(guard->health, 40.0f);
    NetMessage bad = vitals;
    const float inf = INFINITY;
    std::memcpy(bad.payload + 16, &inf, 4);
    EXPECT_EQ(Deliver(bad), 0);
    EXPECT_EQ(guard->health, 40.0f);
}

TEST_F(ThingReplication, AWalkAndATrackMoveRepeatOnTheClient)
{
    PlatNetSession* dp = Host();
    AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    auto* guard = static_cast<GameActor*>(Place("guard", hall, 0, At(30.0f)));
    guard->moveType = THING_MOVE_WALK;
    guard->actionMode = ACTION_MOVE;
    GameThing* gate = Place("lamp", hall, 1, At(110.0f));
    gate->moveType = THING_MOVE_TRACK;
    gate->aFrames = new GameFrame[2]{{{0, 0, 0}, {110.0f, 50.0f, 0.0f}}, {{0, 0, 0}, {110.0f, 80.0f, 0.0f}}};
    gate->numFrames = 2;
    Sent(dp);
    netGame.SendWalkerMove(guard, Vector3{70.0f, 60.0f, 0.0f}, nullptr, 25.0f, 0);
    ASSERT_TRUE(gate->MoveToFrame(1, 10.0f, 0));
    const Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].second.type, NETMSG_WALKER_MOVE);
    EXPECT_EQ(sent[0].second.payload[sent[0].second.size - 1], 1);  // walking as its action
    EXPECT_EQ(sent[1].second.type, NETMSG_TRACK_START);

    BecomeClient(1);
    guard->actionMode = ACTION_NONE;
    gate->StopMoving();
    ASSERT_EQ(Deliver(sent[0].second), 1);
    EXPECT_TRUE(guard->IsMoving());
    EXPECT_EQ(guard->actionMode, ACTION_MOVE);
    EXPECT_NEAR(guard->WalkState().target.x, 70.0f, 1e-4f);
    ASSERT_EQ(Deliver(sent[1].second), 1);
    EXPECT_TRUE(gate->IsMoving());
    EXPECT_EQ(gate->TrackState().targetFrame, 1u);
    // A frame the client's track does not have is ignored.
    NetMessage past = sent[1].second;
    past.payload[4] = 2;
    EXPECT_EQ(Deliver(past), 0);
}

TEST_F(ThingReplication, AMotionNotToItsOwnerReachesTheOthersAndAnAttachmentRepeatsOnTheClient)
{
    PlatNetSession* dp = Host();
    const uint32_t wren = AddClient(dp, 1, NETPLAYER_STATE_INGAME, &hall);
    const uint32_t ada = AddClient(dp, 2, NETPLAYER_STATE_INGAME, &hall);
    AddClient(dp, 3, NETPLAYER_STATE_INGAME, &crypt);
    GameActor* mine = netGame.aPlayers[1].pActor;
    Sent(dp);
    netGame.SendMotion(mine, 145, 0, 30.0f, 1);
    Sends sent = Sent(dp);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, ada);
    EXPECT_EQ(sent[0].second.type, NETMSG_MOTION);
    netGame.SendMotion(mine, 145, 0, 30.0f, 0);
    sent = Sent(dp);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, wren);
    netGame.SendMotion(mine, 256, 0, 30.0f, 0);  // no room for it on the wire
    EXPECT_TRUE(Sent(dp).empty());
    // A script's motion that does not play here (no motion set) is not sent.
    EXPECT_EQ(script_PlayMotion(mine, 145, JNI_FALSE, 30.0f), -1);
    EXPECT_TRUE(Sent(dp).empty());

    GameThing* torch = Place("lamp", hall, 0, At(25.0f));
    netGame.SendAttach(torch, mine, -1, Vector3{0.0f, 0.0f, 12.0f}, Angles3{0.0f, 0.0f, 0.0f}, 0, 0);
    sent = Sent(dp);
    ASSERT_EQ(sent.size(), 2u);
    const NetMessage attach = sent[0].second;
    EXPECT_EQ(attach.size, 4u + 4 + 1 + 12 + 12 + 1);

    BecomeClient(2);
    ASSERT_EQ(Deliver(attach), 1);
    EXPECT_EQ(torch->pAttachedTo, mine);
    EXPECT_EQ(mine->GetNthAttachment(0), torch);
    // A node of a carrier without a model is refused.
    torch->pAttachedTo = nullptr;
    mine->DetachAll();
    NetMessage node = attach;
    node.payload[8] = 3;
    EXPECT_EQ(Deliver(node), 0);
    EXPECT_EQ(torch->pAttachedTo, nullptr);
}

}  // namespace
