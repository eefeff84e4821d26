// Actors in a session, in the sample hall over the headless transport: a
// client's action requests as the host checks and carries them out, the
// host's action events as the clients replay them, effects routed by their
// definitions, revivals, reading boxes, sounds at things, dropped cash and
// actors' texts. One process plays both sides in turn.

#include <gtest/gtest.h>

#include "Game/Sim/simControl.h"
#include "Game/Sim/simPlayer.h"

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Net/netActor.h"
#include "Game/Net/netSidesFixture.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgText.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "base/stdIni.h"
#include "platform/platSound.h"
#include "support/kedWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/wavWriter.h"

namespace {

constexpr uint32_t kEffectPlain = 0;
constexpr uint32_t kEffectCancellable = EFFECT_FLAG_CANCELLABLE;

// The controlled actor for a test, given back to none at its end.
struct SimControlGuard {
    explicit SimControlGuard(GameActor* a) { simControl_pCurrentControl = a; }
    ~SimControlGuard() { simControl_pCurrentControl = nullptr; }
};

class ActorReplication : public NetSidesTest {
protected:
    void SetUp() override
    {
        NetSidesTest::SetUp();
        stdClock.gamePaused = 0;
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter k;
        // Stat changes that last: type 3 on strength.
        auto row = [](const char* name, unsigned flags) {
            return KedRow{name, "none", 0, "none", 3, 0, 5, flags, 0, 0, 0, {2, 3, 4, 5, 6, 7}};
        };
        k.Add(row("ef_plain", kEffectPlain));
        k.Add(row("ef_own", EFFECT_FLAG_PLAYERONLY));
        k.Add(row("ef_unsent", EFFECT_FLAG_NOTSENT));
        k.Add(row("ef_vow", kEffectCancellable));
        k.Add(row("ef_decreasefrenzy", kEffectPlain));
        rpgEffects_LoadText(k.text.data(), k.text.size());
        Templates({{"blade", {{"type", "5"}, {"collide", "0"}, {"WEAPON_MINDISTANCE", "0"}, {"WEAPON_MAXDISTANCE", "60"}}},
                   {"coin", {{"type", "1"}, {"collide", "0"}}},
                   {"GoldBag", {{"type", "1"}, {"collide", "0"}}}});
    }
    void TearDown() override
    {
        stdClock.gamePaused = 0;
        NetSidesTest::TearDown();
        rpgEffects_Shutdown();
    }

    static int Server(NetMessage m) { return netGame.DispatchServer(m); }
    static int Client(NetMessage m) { return netGame.DispatchClient(m); }
    // A request as it comes from Wren's connection.
    NetMessage FromWren(NetActionRequest r)
    {
        return netSides_Message(NETMSG_ACTION_REQUEST, r, [](auto& io, NetActionRequest& x) { return NetActionRequest_Fields(io, x); },
                                wrenId);
    }
    NetActionRequest Req(uint32_t code, GameThing* target = nullptr)
    {
        NetActionRequest r;
        r.actorGuid = wren->GetGUID();
        r.code = code;
        r.targetGuid = target ? target->GetGUID() : 0;
        r.point[0] = 100.0f;
        r.point[1] = 160.0f;
        return r;
    }
    uint32_t FloorId(float x, float y)
    {
        GameSurface* f = hero->FindFloor({x, y, 0.0f});
        EXPECT_NE(f, nullptr);
        return f ? f->id : NETGAME_NOSURFACE;
    }
    // The transport ids each message of a type went to.
    std::vector<uint32_t> SentTo(uint32_t type)
    {
        std::vector<uint32_t> ids;
        for (auto& [id, m] : Sent())
            if (m.type == type) ids.push_back(id);
        return ids;
    }
    RpgEffectInstance* Live(GameActor* a, const char* name) { return a->FindEffectByName(name); }
};

// ---------------------------------------------------------------------------
// Action requests on the host.

TEST_F(ActorReplication, AnAttackWithAnotherWeaponTheClientWieldsTakesItUpAsAnOverride)
{
    // The client swings a blade it wields; its request names the blade and
    // the weapon's attack.
    GameItem* blade = Carried(wren, "blade");
    ASSERT_TRUE(blade->IsWeapon());
    BeClient();
    wren->OverrideWeapon(static_cast<GameWeapon*>(static_cast<GameThing*>(blade)), 1, 1);
    EXPECT_EQ(wren->ActionAttack(foe, 1, 0), ACTION_RESULT_STARTED);
    NetMessage sent = LastRequest();
    EXPECT_EQ(sent.type, static_cast<uint32_t>(NETMSG_ACTION_REQUEST));
    NetActionRequest m;
    NetMessageReader r(sent);
    ASSERT_TRUE(NetActionRequest_Fields(r, m));
    EXPECT_EQ(m.code, ACTION_ATTACK);
    EXPECT_EQ(m.targetGuid, foe->GetGUID());
    EXPECT_EQ(m.weaponGuid, blade->GetGUID());
    EXPECT_EQ(m.attackIndex, 1u);
    wren->CancelOverrideWeapon();
    EndSession();

    // The host's Wren wields another blade: it takes up the client's one
    // for the attack.
    Host();
    GameItem* other = Carried(wren, "blade");
    wren->SetWeapon(static_cast<GameWeapon*>(static_cast<GameThing*>(other)));
    EXPECT_EQ(Server(FromWren(m)), 1);
    EXPECT_EQ(wren->pWeapon, static_cast<GameThing*>(blade));
    EXPECT_TRUE(wren->actorState & ACTOR_STATE_WEAPONOVERRIDE);
    EXPECT_EQ(wren->pOverriddenWeapon, static_cast<GameThing*>(other));
    EXPECT_EQ(wren->GetActionTarget(), foe);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The stop key on a client asks the host for action 0 on its character,
// also when nothing runs here that a cancel would end.
TEST_F(ActorReplication, TheStopKeyOnAClientAsksTheHostToStopItsCharacter)
{
    BeClient();
    SimControlGuard control(wren);
    ASSERT_EQ(wren->actionMode, ACTION_NONE);
    netGame.outMessage = NetMessage{};
    simPlayer_StopControlled();
    NetMessage sent = LastRequest();
    ASSERT_EQ(sent.type, static_cast<uint32_t>(NETMSG_ACTION_REQUEST));
    NetActionRequest m;
    NetMessageReader r(sent);
    ASSERT_TRUE(NetActionRequest_Fields(r, m));
    EXPECT_EQ(m.code, ACTION_NONE);
    EXPECT_EQ(m.actorGuid, wren->GetGUID());
    EndSession();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(ActorReplication, AWeaponTheActorDoesNotCarryIsNotTakenUp)
{
    Host();
    GameThing* loose = Place("blade", 70, 160);
    NetActionRequest m = Req(ACTION_ATTACK, foe);
    m.weaponGuid = loose->GetGUID();
    Server(FromWren(m));
    EXPECT_NE(wren->pWeapon, loose);
    EXPECT_FALSE(wren->actorState & ACTOR_STATE_WEAPONOVERRIDE);
}

TEST_F(ActorReplication, APausedGameRefusesEveryRequestAndRunsNothing)
{
    Host();
    GameItem* coin = static_cast<GameItem*>(Place("coin", 90, 160));
    GameItem* mine = Carried(wren, "coin");
    stdClock.gamePaused = 1;
    const Vector3 before = wren->matrix.pos;
    uint32_t refused = 0;
    for (uint32_t code : {0u, 1u, 2u, 3u, 4u, 7u, 14u, 15u, 21u, 30u}) {
        GameThing* target = code == 14 ? static_cast<GameThing*>(mine) : code == 3 ? static_cast<GameThing*>(coin) : foe;
        NetActionRequest r = Req(code, target);
        r.surfaceId = FloorId(100, 160);
        EXPECT_EQ(Server(FromWren(r)), 0) << code;
        EXPECT_EQ(netGame.numRefused, ++refused) << code;
        EXPECT_EQ(wren->actionMode, ACTION_NONE) << code;
    }
    EXPECT_EQ(wren->matrix.pos.x, before.x);
    EXPECT_EQ(coin->pOwner, nullptr);
    EXPECT_EQ(mine->pOwner, wren);
    // Each refusal tells Wren why; so does one while the host moves her.
    stdClock.gamePaused = 0;
    simControl_pCurrentControl = wren;
    NetActionRequest taken = Req(ACTION_MOVE);
    taken.surfaceId = FloorId(100, 160);
    EXPECT_EQ(Server(FromWren(taken)), 0);
    simControl_pCurrentControl = nullptr;
    std::vector<std::string> keys;
    for (auto& [id, m] : Sent()) {
        EXPECT_EQ(id, wrenId);
        const char* key = reinterpret_cast<const char*>(m.payload);
        if (m.type == NETMSG_PRINT_KLS) keys.emplace_back(key, strnlen(key, NETMESSAGE_NAMESIZE));
    }
    std::vector<std::string> expected(10, "UI_STSBPAUSE");
    expected.push_back("UI_NET_POSSESSED");
    EXPECT_EQ(keys, expected);
    // Going on again, the same walk starts.
    NetActionRequest walk = Req(ACTION_MOVE);
    walk.surfaceId = FloorId(100, 160);
    EXPECT_EQ(Server(FromWren(walk)), 1);
    EXPECT_EQ(wren->actionMode, ACTION_MOVE);
}

TEST_F(ActorReplication, RequestsOutOfRangeOrNotTheSendersOwnAreDropped)
{
    Host();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        NetActionRequest r;
    } cases[] = {
        {"another actor", [&] { NetActionRequest r = Req(ACTION_MOVE); r.actorGuid = foe->GetGUID(); return r; }()},
        {"the host's character", [&] { NetActionRequest r = Req(ACTION_MOVE); r.actorGuid = hero->GetGUID(); return r; }()},
        {"a code above 30", Req(31)},
        {"a code that is no request", Req(9, foe)},
        {"a point that is no number", [&] { NetActionRequest r = Req(ACTION_MOVE); r.point[1] = nan; return r; }()},
        {"feeding on no actor", Req(ACTION_FEEDAPPROACH, Carried(wren, "coin"))},
        {"unstaking no actor", Req(ACTION_UNSTAKE)},
        {"stop feeding while not feeding", Req(NETACTOR_REQUEST_STOPFEEDING)},
    };
    uint32_t refused = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(Server(FromWren(c.r)), 0) << c.what;
        EXPECT_EQ(netGame.numRefused, ++refused) << c.what;
        EXPECT_EQ(foe->actionMode, ACTION_NONE) << c.what;
        EXPECT_EQ(wren->actionMode, ACTION_NONE) << c.what;
    }
    // A message cut short is refused before anything is looked at.
    NetMessage cut = FromWren(Req(ACTION_MOVE));
    cut.size = 10;
    EXPECT_EQ(netGame.DispatchServer(cut), 0);
    EXPECT_EQ(netGame.numRefused, ++refused);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(ActorReplication, AUseAtAPointOfAnItemTheHostNoLongerHasDestroysItOnTheClient)
{
    Host();
    GameItem* gone = Carried(wren, "coin");
    const uint32_t guid = gone->GetGUID();
    NetActionRequest r = Req(ACTION_USEITEMATPOS, gone);
    r.surfaceId = FloorId(100, 160);
    gone->RemoveFromInventory(0, 1);
    gone->Delete();
    gameThing_FreePending();
    EXPECT_EQ(Server(FromWren(r)), 0);
    std::vector<std::pair<uint32_t, NetMessage>> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, wrenId);
    EXPECT_EQ(sent[0].second.type, static_cast<uint32_t>(NETMSG_THING_DESTROY));
    NetMessage destroy = sent[0].second;
    EndSession();

    // The client still has it, and drops it on the host's word.
    BeClient();
    GameItem* copy = Carried(wren, "coin");
    copy->SetGUID(guid);
    destroy.cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(destroy), 1);
    EXPECT_TRUE(gameThing_FindByGUID(guid) == nullptr || gameThing_FindByGUID(guid)->IsDestroyed());
}

// ---------------------------------------------------------------------------
// Action events on the clients.

TEST_F(ActorReplication, TheHostsStakingReachesTheClientsAndTheyReplayIt)
{
    Host();
    wren->Stake(hero);
    std::vector<NetMessage> events = SentOfType(NETMSG_ACTION);
    ASSERT_EQ(events.size(), 1u);
    wren->Unstake();
    EndSession();

    BeClient();
    events[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(events[0]), 1);
    EXPECT_TRUE(wren->actorFlags & ACTOR_FLAG_STAKED);
    EXPECT_EQ(wren->actionMode, ACTION_STAKED);
    // The unstaking by the hero, the host's own character.
    NetActionEvent e{hero->GetGUID(), NETACTOR_EVENT_UNSTAKED, wren->GetGUID(), {0, 0, 0}, 0};
    auto fields = [](auto& io, NetActionEvent& x) { return NetActionEvent_Fields(io, x); };
    EXPECT_EQ(Client(netSides_Message(NETMSG_ACTION, e, fields, 1)), 1);
    EXPECT_FALSE(wren->actorFlags & ACTOR_FLAG_STAKED);

    const struct {
        const char* what;
        NetActionEvent e;
        int result;
        uint32_t refused;
    } cases[] = {
        {"an actor nobody knows", {0x7777, NETACTOR_EVENT_IDLE, 0, {0, 0, 0}, 0}, 0, 0},
        {"a code above 31", {wren->GetGUID(), 32, 0, {0, 0, 0}, 0}, 0, 1},
        {"a code that is no event", {wren->GetGUID(), 5, 0, {0, 0, 0}, 0}, 0, 1},
        {"feeding on nobody", {wren->GetGUID(), NETACTOR_EVENT_FEEDSTART, 0x7777, {0, 0, 0}, 0}, 0, 1},
        {"feeding stopped while not feeding", {wren->GetGUID(), NETACTOR_EVENT_FEEDSTOP, 0, {0, 0, 0}, 2}, 0, 1},
        {"a refusal for a character another machine plays", {foe->GetGUID(), NETACTOR_EVENT_REFUSED, 0, {0, 0, 0}, 0}, 0, 1},
        {"a cancel", {wren->GetGUID(), NETACTOR_EVENT_CANCEL, 0, {0, 0, 0}, 0}, 1, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Client(netSides_Message(NETMSG_ACTION, c.e, fields, 1)), c.result) << c.what;
        EXPECT_EQ(netGame.numRefused, c.refused) << c.what;
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(ActorReplication, AnEventOfAClientsCharacterBetweenLocationsGoesToItsSlot)
{
    Host();
    foe->Stake(nullptr);
    EXPECT_EQ(SentTo(NETMSG_ACTION), std::vector<uint32_t>{wrenId});
    // Out of every world, Wren still hears of its own character.
    wren->RemoveFromWorld();
    netGame.SendAction(wren, NETACTOR_EVENT_IDLE);
    EXPECT_EQ(SentTo(NETMSG_ACTION), std::vector<uint32_t>{wrenId});
    // A thing in no world that is nobody's character goes nowhere.
    foe->RemoveFromWorld();
    netGame.SendAction(foe, NETACTOR_EVENT_IDLE);
    EXPECT_TRUE(SentTo(NETMSG_ACTION).empty());
    EndSession();
    // Out of the hall they would outlive it.
    wren->Delete();
    foe->Delete();
    wren = foe = nullptr;
}

TEST_F(ActorReplication, AFeedingOnAClientsCharacterBetweenLocationsIsNotStartedThere)
{
    // The host's actor feeds on Wren's character, which on Wren's machine
    // has left the hall for another location and stands in no world.
    BeClient();
    wren->RemoveFromWorld();
    stdDebug_nAssertions = 0;
    NetActionEvent e{foe->GetGUID(), NETACTOR_EVENT_FEEDSTART, wren->GetGUID(), {0, 0, 0}, 0};
    auto fields = [](auto& io, NetActionEvent& x) { return NetActionEvent_Fields(io, x); };
    EXPECT_EQ(Client(netSides_Message(NETMSG_ACTION, e, fields, 1)), 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    EXPECT_NE(foe->actionMode, ACTION_FEEDING);
    EndSession();
    // Out of the hall it would outlive it.
    wren->Delete();
    wren = nullptr;
}

// The host's word that an actor pulled a stake from another draws the two
// together, so both stand in one world: a client's own character between
// locations stands in none, whether it pulls the stake or is freed.
TEST_F(ActorReplication, AnUnstakingWithAClientsCharacterBetweenLocationsIsNotDoneThere)
{
    BeClient();
    foe->Stake(nullptr);
    wren->Stake(nullptr);
    wren->RemoveFromWorld();
    stdDebug_nAssertions = 0;
    auto fields = [](auto& io, NetActionEvent& x) { return NetActionEvent_Fields(io, x); };
    NetActionEvent freed{foe->GetGUID(), NETACTOR_EVENT_UNSTAKED, wren->GetGUID(), {0, 0, 0}, 0};
    EXPECT_EQ(Client(netSides_Message(NETMSG_ACTION, freed, fields, 1)), 0);
    NetActionEvent pulls{wren->GetGUID(), NETACTOR_EVENT_UNSTAKED, foe->GetGUID(), {0, 0, 0}, 0};
    EXPECT_EQ(Client(netSides_Message(NETMSG_ACTION, pulls, fields, 1)), 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    EXPECT_EQ(wren->GetWorld(), nullptr);
    EXPECT_EQ(wren->pSector, nullptr);
    EXPECT_NE(wren->actorFlags & ACTOR_FLAG_STAKED, 0u);
    EXPECT_NE(foe->actorFlags & ACTOR_FLAG_STAKED, 0u);
    EndSession();
    // Out of the hall it would outlive it.
    wren->Delete();
    wren = nullptr;
}

// ---------------------------------------------------------------------------
// Effects.

TEST_F(ActorReplication, EffectsGoWhereTheirDefinitionsLetThem)
{
    Host();
    const struct {
        const char* what;
        GameActor* actor;
        const char* effect;
        std::vector<uint32_t> to;
    } cases[] = {
        {"an actor's to its world", foe, "ef_plain", {wrenId}},
        {"a player-only effect on an actor: never", foe, "ef_own", {}},
        {"an unsent effect", wren, "ef_unsent", {}},
        {"a player-only effect to its player", wren, "ef_own", {wrenId}},
        {"a player-only effect on the host's own character: never", hero, "ef_own", {}},
        {"a player's to every client", hero, "ef_plain", {wrenId}},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.actor->AddEffectByLevel(c.effect, 5000, 1, 0, 0, 0, 0.0f), 0u) << c.what;
        EXPECT_EQ(SentTo(NETMSG_EFFECT_ADD), c.to) << c.what;
        EXPECT_EQ(c.actor->RemoveEffectByName(c.effect), 1) << c.what;
        EXPECT_EQ(SentTo(NETMSG_EFFECT_CHANGE), c.to) << c.what;
    }
}

TEST_F(ActorReplication, AClientTakesTheHostsEffectWithItsIdAndEndsItOnTheHostsWord)
{
    Host();
    const uint32_t id = foe->AddEffectByLevel("ef_plain", 5000, 2, hero->GetGUID(), 0, 7, 0.5f);
    const float hostStrength = foe->stats[0];
    std::vector<NetMessage> adds = SentOfType(NETMSG_EFFECT_ADD);
    ASSERT_EQ(adds.size(), 1u);
    foe->RemoveEffect(id, 0);
    std::vector<NetMessage> ends = SentOfType(NETMSG_EFFECT_CHANGE);
    ASSERT_EQ(ends.size(), 1u);
    foe->ClearEffects(0);
    EndSession();

    BeClient();
    adds[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(adds[0]), 1);
    RpgEffectInstance* inst = foe->FindEffect(id);
    ASSERT_NE(inst, nullptr);
    EXPECT_EQ(inst->level, 2);
    EXPECT_EQ(inst->source, hero->GetGUID());
    EXPECT_EQ(inst->intParam, 7);
    EXPECT_FLOAT_EQ(inst->floatParam, 0.5f);
    EXPECT_FLOAT_EQ(foe->stats[0], hostStrength);
    // The same add again is the same instance.
    adds[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(adds[0]), 0);
    // A client does not end it alone; the host's word does.
    EXPECT_EQ(foe->RemoveEffect(id, 0), 0);
    ends[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(ends[0]), 1);
    EXPECT_EQ(foe->FindEffect(id), nullptr);
    ends[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(ends[0]), 0);

    NetEffectAdd bad;
    bad.actorGuid = foe->GetGUID();
    stdString_Copy(bad.name, sizeof bad.name, "ef_plain");
    bad.id = 900;
    bad.value = std::numeric_limits<float>::infinity();
    auto fields = [](auto& io, NetEffectAdd& x) { return NetEffectAdd_Fields(io, x); };
    EXPECT_EQ(Client(netSides_Message(NETMSG_EFFECT_ADD, bad, fields, 1)), 0);
    bad.value = 1.0f;
    bad.level = 99;
    EXPECT_EQ(Client(netSides_Message(NETMSG_EFFECT_ADD, bad, fields, 1)), 0);
    bad.level = 0;
    bad.actorGuid = 0x7777;
    EXPECT_EQ(Client(netSides_Message(NETMSG_EFFECT_ADD, bad, fields, 1)), 0);
    EXPECT_EQ(foe->FindEffect(900), nullptr);
    EXPECT_EQ(netGame.numRefused, 2u);
}

TEST_F(ActorReplication, APlayerCancelsOnlyItsOwnCharactersCancellableEffects)
{
    // The client asks; its own copy of the effect waits for the host.
    BeClient();
    NetEffectAdd add;
    add.actorGuid = wren->GetGUID();
    stdString_Copy(add.name, sizeof add.name, "ef_vow");
    add.id = 40;
    auto fields = [](auto& io, NetEffectAdd& x) { return NetEffectAdd_Fields(io, x); };
    ASSERT_EQ(Client(netSides_Message(NETMSG_EFFECT_ADD, add, fields, 1)), 1);
    RpgEffectInstance* mine = wren->FindEffect(40);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(wren->CancelEffect(mine), 1);
    EXPECT_TRUE(mine->IsLive());
    NetMessage asked = LastRequest();
    EXPECT_EQ(asked.type, static_cast<uint32_t>(NETMSG_EFFECT_CHANGE));
    wren->ClearEffects(0);
    EndSession();

    Host();
    const uint32_t vow = wren->AddEffectByLevel("ef_vow", 0, 0, 0, 0, 0, 0.0f);
    const uint32_t plain = wren->AddEffectByLevel("ef_plain", 0, 0, 0, 0, 0, 0.0f);
    const uint32_t foes = foe->AddEffectByLevel("ef_vow", 0, 0, 0, 0, 0, 0.0f);
    Sent();
    auto cancel = [&](uint32_t id) {
        NetEffectCancel c{id};
        return Server(
            netSides_Message(NETMSG_EFFECT_CHANGE, c, [](auto& io, NetEffectCancel& x) { return NetEffectCancel_Fields(io, x); }, wrenId));
    };
    EXPECT_EQ(cancel(plain), 0);
    EXPECT_EQ(cancel(foes), 0);
    EXPECT_EQ(netGame.numRefused, 2u);
    EXPECT_NE(wren->FindEffect(plain), nullptr);
    EXPECT_NE(foe->FindEffect(foes), nullptr);
    EXPECT_EQ(cancel(vow), 1);
    EXPECT_EQ(wren->FindEffect(vow), nullptr);
    // Everybody hears of the end.
    EXPECT_EQ(SentTo(NETMSG_EFFECT_CHANGE), std::vector<uint32_t>{wrenId});
}

// ---------------------------------------------------------------------------
// Revival, cash and texts.

TEST_F(ActorReplication, ARevivalOnTheHostRevivesTheClientsCopy)
{
    Host();
    foe->health = 0.0f;
    foe->actorFlags |= ACTOR_FLAG_DEAD;
    ASSERT_EQ(foe->Revive(0.5f, 1.0f, 0, 0), 1);
    const RpgEffectInstance* given = foe->FindEffectByName("ef_decreasefrenzy");
    ASSERT_NE(given, nullptr);
    const uint32_t givenId = given->id;
    std::vector<NetMessage> all;
    for (auto& [id, m] : Sent()) all.push_back(m);
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.front().type, static_cast<uint32_t>(NETMSG_ACTOR_REVIVE));
    foe->health = 0.0f;
    foe->actorFlags |= ACTOR_FLAG_DEAD;
    foe->ClearEffects(0);
    EndSession();

    BeClient();
    // Alone a client revives nobody.
    EXPECT_EQ(foe->Revive(1.0f, 1.0f, 0, 0), 0);
    // The host's messages in their order: the revival, then the effect it gave.
    for (NetMessage& m : all) {
        m.cursor = 0;
        netGame.DispatchClient(m);
    }
    EXPECT_FALSE(foe->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_FLOAT_EQ(foe->health, 50.0f);
    EXPECT_NE(foe->FindEffect(givenId), nullptr);
    NetActorRevive bad{foe->GetGUID(), std::numeric_limits<float>::quiet_NaN(), 1.0f};
    auto fields = [](auto& io, NetActorRevive& x) { return NetActorRevive_Fields(io, x); };
    EXPECT_EQ(Client(netSides_Message(NETMSG_ACTOR_REVIVE, bad, fields, 1)), 0);
    EXPECT_FLOAT_EQ(foe->health, 50.0f);
}

TEST_F(ActorReplication, AClientsCashIsDroppedByTheHostFromItsOwnCharacterOnly)
{
    BeClient();
    wren->SetCash(50);
    EXPECT_EQ(wren->DropCash(20), 1);
    NetMessage asked = LastRequest();
    EXPECT_EQ(asked.type, static_cast<uint32_t>(NETMSG_DROPCASH_REQUEST));
    // In the client's party, what the character has left shows at once, and
    // so does the sum the host's status gives it.
    ASSERT_TRUE(rpgParty.Add(static_cast<GamePlayer*>(wren)));
    wren->SetCash(50);
    EXPECT_EQ(wren->GetCash(), 50u);
    EXPECT_EQ(wren->DropCash(20), 1);
    EXPECT_EQ(wren->GetCash(), 30u);
    rpgParty.RemoveAll();
    EndSession();

    Host();
    wren->SetCash(50);
    EXPECT_EQ(Server(
                  netSides_Message(NETMSG_DROPCASH_REQUEST, NetDropCash{20}, [](auto& io, NetDropCash& x) { return NetDropCash_Fields(io, x); }, wrenId)),
              1);
    EXPECT_EQ(wren->GetCash(), 30u);
    // More than it has, nothing at all, or from a connection with no slot.
    for (auto [amount, from] : {std::pair{40u, wrenId}, std::pair{0u, wrenId}, std::pair{5u, 999u}}) {
        EXPECT_EQ(Server(netSides_Message(NETMSG_DROPCASH_REQUEST, NetDropCash{amount},
                                                          [](auto& io, NetDropCash& x) { return NetDropCash_Fields(io, x); }, from)),
                  0);
        EXPECT_EQ(wren->GetCash(), 30u);
    }
}

TEST_F(ActorReplication, AGivenNameTravelsAsTheActorsTextAndNoneWithout)
{
    Host();
    netGame.SendThingText(wren, wrenId);
    EXPECT_TRUE(Sent().empty());
    auto* p = static_cast<GamePlayer*>(static_cast<GameThing*>(hero));
    ASSERT_TRUE(p->IsPlayer());
    stdString_Copy(p->playerName, sizeof p->playerName, "Lady Morn");
    hero->actorState |= ACTOR_STATE_OWNNAME;
    netGame.SendThingText(hero, 0);
    std::vector<NetMessage> texts = SentOfType(NETMSG_THING_TEXT);
    ASSERT_EQ(texts.size(), 1u);
    // GUID, length byte, the text and its terminator.
    EXPECT_EQ(texts[0].size, 4u + 1u + 10u);
    EndSession();

    BeClient();
    stdString_Copy(p->playerName, sizeof p->playerName, "Hero");
    hero->actorState &= ~ACTOR_STATE_OWNNAME;
    texts[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(texts[0]), 1);
    EXPECT_STREQ(p->playerName, "Lady Morn");
    EXPECT_TRUE(hero->actorState & ACTOR_STATE_OWNNAME);
    // A length above 80 is refused.
    NetMessage longer;
    longer.Begin(NETMSG_THING_TEXT);
    longer.WriteU32(hero->GetGUID());
    longer.WriteU8(81);
    for (int i = 0; i < 81; ++i) longer.WriteU8('a');
    longer.End();
    longer.cursor = 0;
    longer.senderId = 1;
    EXPECT_EQ(netGame.DispatchClient(longer), 0);
    EXPECT_STREQ(p->playerName, "Lady Morn");
    // An actor that is no player's character is called by its given name too.
    longer.Begin(NETMSG_THING_TEXT);
    longer.WriteU32(foe->GetGUID());
    longer.WriteU8(6);
    longer.WriteBytes("Grim\0\0", 6);
    longer.End();
    longer.cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(longer), 1);
    EXPECT_STREQ(foe->GetName(), "Grim");
}

// In a network game a player's character goes by its player's name; a
// character of the party that is no player's (a companion), whose sheet left
// its player name at the default, goes by its own name, unless the
// storyteller gave it one.
TEST_F(ActorReplication, OnlyAPlayersCharacterOrAGivenNameGoesByThePlayerName)
{
    ASSERT_TRUE(wren->IsPlayer());
    GameActor* friendActor = Actor("hero", 70, 140);
    ASSERT_TRUE(friendActor && friendActor->IsPlayer());
    auto* companion = static_cast<GamePlayer*>(friendActor);
    stdString_Copy(static_cast<GamePlayer*>(wren)->playerName, sizeof static_cast<GamePlayer*>(wren)->playerName, "Wren");
    stdString_Copy(companion->playerName, sizeof companion->playerName, "Fumpfblumen");
    for (int side = 0; side < 2; ++side) {
        if (side == 0) Host();
        else BeClient();
        EXPECT_STREQ(wren->GetName(), "Wren") << side;
        EXPECT_STREQ(companion->GetName(), "hero") << side;
        companion->actorState |= ACTOR_STATE_OWNNAME;
        EXPECT_STREQ(companion->GetName(), "Fumpfblumen") << side;
        companion->actorState &= ~ACTOR_STATE_OWNNAME;
        EndSession();
    }
    EXPECT_STREQ(wren->GetName(), "hero");
}

// ---------------------------------------------------------------------------
// Reading boxes.

TEST_F(ActorReplication, ADocumentForAClientsCharacterOpensOnItsMachineAndItsCloseReachesTheHost)
{
    ASSERT_EQ(rpgText_Startup(), 1);
    Host();
    // The box is the client's: the host only tells Wren's slot.
    EXPECT_EQ(rpgText_Execute(0x51, wren->GetGUID(), 3, "letter", 0), 1);
    std::vector<std::pair<uint32_t, NetMessage>> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, wrenId);
    NetMessageReader r(sent[0].second);
    NetReadText m;
    ASSERT_TRUE(NetReadText_Fields(r, m));
    EXPECT_EQ(m.scriptGuid, 0x51u);
    EXPECT_EQ(m.playerGuid, wren->GetGUID());
    EXPECT_EQ(m.extra, 3u);
    EXPECT_STREQ(m.name, "letter");
    // A close from Wren about another character is refused.
    auto closed = [&](uint32_t player) {
        NetReadTextClosed c{player, 0x51};
        return Server(netSides_Message(
            NETMSG_READ_TEXT_CLOSED, c, [](auto& io, NetReadTextClosed& x) { return NetReadTextClosed_Fields(io, x); }, wrenId));
    };
    EXPECT_EQ(closed(hero->GetGUID()), 0);
    EXPECT_EQ(netGame.numRefused, 1u);
    EXPECT_EQ(closed(wren->GetGUID()), 1);
    EndSession();

    // The client tells the host when its reader closes the box.
    BeClient();
    rpgText_End(0x51, wren->GetGUID());
    NetMessage told = LastRequest();
    EXPECT_EQ(told.type, static_cast<uint32_t>(NETMSG_READ_TEXT_CLOSED));
    NetMessageReader rc(told);
    NetReadTextClosed c;
    ASSERT_TRUE(NetReadTextClosed_Fields(rc, c));
    EXPECT_EQ(c.playerGuid, wren->GetGUID());
    EXPECT_EQ(c.scriptGuid, 0x51u);
    // A document for a character another machine plays is not opened here.
    simControl_pCurrentControl = wren;
    m.playerGuid = foe->GetGUID();
    EXPECT_EQ(Client(netSides_Message(NETMSG_READ_TEXT, m, [](auto& io, NetReadText& x) { return NetReadText_Fields(io, x); }, 1)), 0);
    rpgText_Shutdown();
}

// ---------------------------------------------------------------------------
// Sounds at things.

class ThingSounds : public ActorReplication {
protected:
    void SetUp() override
    {
        ActorReplication::SetUp();
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdFile_Startup();
        ASSERT_TRUE(tree.Write("Sounds/Objects/chime.wav", wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(100, 1, 100))));
        ASSERT_EQ(stdFile_SetRoot(1, tree.Path().c_str(), 1), 1);
        platSound_SetLoopback(1);
        ASSERT_EQ(gameMixer_Startup(0), 1);
    }
    void TearDown() override
    {
        if (gameMixer_pMixer) gameMixer_pMixer->StopAll();
        ActorReplication::TearDown();
        gameMixer_Shutdown();
        platSound_SetLoopback(0);
        stdFile_Shutdown();
        StdIni::SetFilePath(nullptr);
    }
    int Playing()
    {
        int n = 0;
        for (const GameMixerChannel& c : gameMixer_pMixer->aChannels) n += c.pSound ? 1 : 0;
        return n;
    }
    TestTempDir dir;
    TempDataTree tree;
};

TEST_F(ThingSounds, ASoundAtAThingIsHeardOnlyInTheWorldOfTheClientsCharacter)
{
    TestWorld other(1);
    GameThing* far = gameThing_CreateAt(gameutilTemplate_Find("coin"), &other.world, &other.sectors[0], At(50));
    ASSERT_NE(far, nullptr);
    Host();
    netGame.SendThingSound(foe, 0, 5000.0f, 200.0f, 0.75f, -1, "chime");
    netGame.SendThingSound(far, 0, 5000.0f, 200.0f, 0.75f, -1, "chime");
    std::vector<NetMessage> sounds = SentOfType(NETMSG_THING_SOUND);
    // Wren is in the hall: only the hall's sound goes to it.
    ASSERT_EQ(sounds.size(), 1u);
    EndSession();

    BeClient();
    simControl_pCurrentControl = wren;
    sounds[0].cursor = 0;
    EXPECT_EQ(netGame.DispatchClient(sounds[0]), 1);
    EXPECT_EQ(Playing(), 1);
    gameMixer_pMixer->StopAll();
    auto fields = [](auto& io, NetThingSound& x) { return NetThingSound_Fields(io, x); };
    NetThingSound m;
    m.thingGuid = far->GetGUID();
    m.farDistance = 5000.0f;
    m.volume = 1.0f;
    m.extra = -1;
    stdString_Copy(m.name, sizeof m.name, "chime");
    EXPECT_EQ(Client(netSides_Message(NETMSG_THING_SOUND, m, fields, 1)), 0);
    EXPECT_EQ(Playing(), 0);
    // A name that reaches outside the sounds, or a distance that is no number.
    m.thingGuid = foe->GetGUID();
    stdString_Copy(m.name, sizeof m.name, "../chime");
    EXPECT_EQ(Client(netSides_Message(NETMSG_THING_SOUND, m, fields, 1)), 0);
    stdString_Copy(m.name, sizeof m.name, "chime");
    m.farDistance = std::numeric_limits<float>::infinity();
    EXPECT_EQ(Client(netSides_Message(NETMSG_THING_SOUND, m, fields, 1)), 0);
    EXPECT_EQ(Playing(), 0);
    EXPECT_EQ(netGame.numRefused, 2u);
    far->Delete();
}

}  // namespace
