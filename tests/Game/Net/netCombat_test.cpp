// Fights in a session, in the sample hall over the headless transport: the
// host's swings, missiles, hits and deaths as the clients get them and
// replay them, equipment either way, and a client's cast requests as the
// host checks them. One process plays both sides in turn: the host's
// messages are taken off its transport and handed to the client's
// dispatcher.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Net/netCombat.h"
#include "Game/Net/netSidesFixture.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "base/stdString.h"
#include "support/kddWriter.h"
#include "support/kedWriter.h"

namespace {

// Makes the host act, takes the messages it sent, ends the session, puts the actors back as they
// were and dispatches those messages as the client, to see whether the same result comes out. Both
// sides share one set of actors, one netGame and one random state, so what the host's turn changed
// must be undone before the client's turn, or a check could pass without a replay. Equipment and
// cast requests also run the other way, through the host's dispatcher. A dispatcher's answer is 1
// for a message taken and 0 for one dropped. kSeed is the seed a host's hit is expected to carry
// under the fixture's clock.
constexpr uint32_t kSeed = netSides_kClock % 3600000u;

// Adds to the two-sided session a small rule set written here, one effect, two disciplines and a
// handful of templates, so the numbers the tests expect can be worked out from this class and not
// from game data.
class CombatReplication : public NetSidesTest {
protected:
    void SetUp() override
    {
        NetSidesTest::SetUp();
        // Instead of a normal startup the started flag is set by hand, and the effect table is
        // loaded from the single row written below.
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter k;
        k.Add({"ef_decreaseblood", "none", 0, "none", 1, RPG_STAT_BLOOD, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
        rpgEffects_LoadText(k.text.data(), k.text.size());
        rpgDiscipline_Startup();
        // Copied into a named string because the writer is a temporary that ends with this
        // statement, while the loader takes a pointer to the characters.
        const std::string groups = KdgWriter().Add({"blood", "discblood", 500, 0}).Add({"force", "discforce", 300, 0}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        KddWriter d;
        KddRow mend;
        mend.name = "mend";
        mend.group = "blood";
        // The same cost stands in all five places, so a cast takes 2 whichever of them applies: a
        // blood of 10 ends at 8.
        mend.costs = {2, 2, 2, 2, 2};
        d.Add(mend);
        // Of another group: learning mend does not open it.
        KddRow sight = mend;
        sight.name = "sight";
        sight.group = "force";
        d.Add(sight);
        rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
        // Some entries name others: the bow fires the dart, so both must be present for a shot,
        // and both scrolls hold sight, a discipline the cast tests do not teach to Wren.
        Templates({{"blade", {{"type", "5"}, {"collide", "0"}, {"WEAPON_MINDISTANCE", "0"}, {"WEAPON_MAXDISTANCE", "60"}}},
                   {"dart", {{"type", "4"}, {"collide", "1"}, {"radius", "2"}, {"TIMER", "3000"}}},
                   {"bow", {{"type", "5"}, {"collide", "0"}, {"WEAPON_FLAGS", "1"}, {"WEAPON_PROJECTILE", "dart"}}},
                   {"mail", {{"type", "6"}, {"collide", "0"}}},
                   {"keg", {{"type", "8"}, {"collide", "2"}, {"radius", "20"}, {"height", "40"}, {"CONTAINERHEALTH", "30"}}},
                   {"scroll", {{"type", "1"}, {"item_type", "11"}, {"ITEM_SCROLLDISC", "sight"}}},
                   // Only for creature kind 2.
                   {"oldscroll", {{"type", "1"}, {"item_type", "11"}, {"ITEM_SCROLLDISC", "sight"}, {"ITEM_RESTRTYPE0", "21"}}}});
    }
    void TearDown() override
    {
        // The base cleans up first, while the discipline tables still stand, because an actor's
        // current discipline points to its entry there.
        NetSidesTest::TearDown();
        rpgEffects_Shutdown();
        rpgDiscipline_Shutdown();
    }
};

// ---------------------------------------------------------------------------
// Hits and deaths.

TEST_F(CombatReplication, AClientTakesTheHostsHitWithoutASoakAndDrawsTheHostsNumbersAfterIt)
{
    Host();
    // The soak puts a random roll between the 40 asked for and the amount dealt, so a client that
    // worked out the damage by itself could end at another health.
    foe->soaks[0] = 20.0f;
    foe->stats[RPG_STAT_STAMINA] = 0.0f;
    mathMisc_SRand(3);
    const float dealt = foe->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 40.0f, 0, 0);
    ASSERT_GT(dealt, 0.0f);
    const float hostHealth = foe->health;
    // Taken before hostNext is drawn, since a draw moves the state on. The client must match the
    // state first and then the number drawn from it.
    const uint32_t hostState = mathMisc_dwRandomState;
    std::vector<NetMessage> hits = SentOfType(NETMSG_DAMAGE);
    ASSERT_EQ(hits.size(), 1u);
    NetMessageReader r(hits[0]);
    NetDamage m;
    ASSERT_TRUE(NetDamage_Fields(r, m));
    EXPECT_EQ(m.attackerGuid, hero->GetGUID());
    EXPECT_EQ(m.victimGuid, foe->GetGUID());
    EXPECT_FLOAT_EQ(m.amount, dealt);
    EXPECT_EQ(m.seed, kSeed);
    EXPECT_EQ(m.damageType, DAMAGE_NORMAL);
    EXPECT_EQ(m.damageKind, DAMAGEKIND_MELEE);
    const uint32_t hostNext = mathMisc_RandomNext();

    EndSession();
    BeClient();
    // The host's blow already lowered the health of this same foe; without going back to 100 it
    // would be counted twice.
    foe->health = 100.0f;
    // A state unlike the host's, so that the match with hostState below can come only from the
    // message.
    mathMisc_dwRandomState = 99;
    // Dispatching reads from the cursor on, so a message read before has to be wound back to the
    // start of its payload.
    hits[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(hits[0]), 1);
    // The soak of up to 20 is not rolled again: the host's amount is the change.
    EXPECT_FLOAT_EQ(foe->health, hostHealth);
    EXPECT_EQ(mathMisc_dwRandomState, hostState);
    EXPECT_EQ(mathMisc_RandomNext(), hostNext);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A hit on a proper victim with a known damage type leaves the generator at the message's seed,
// even at an amount of 0 or -5. A refused one must leave both the generator and the health alone.
TEST_F(CombatReplication, AClientsHitsSetTheGeneratorEvenWhenTheyDealNothing)
{
    BeClient();
    GameContainer* keg = static_cast<GameContainer*>(Place("keg", 120, 60));
    // Set by hand, since the template gives the keg its health but no flags.
    keg->containerFlags |= CONTAINER_FLAG_BREAKABLE;
    // The cases share one foe and run in order, so health carries over: 100 stays through the
    // first two, 100 - 12 = 88 after the third, and the refused ones must keep 88. A new case has
    // to allow for those before it.
    const struct {
        const char* what;
        uint32_t victim;
        float amount;
        uint8_t type;
        int result;
        bool seeded;
        float health;
    } cases[] = {
        {"nothing dealt", foe->GetGUID(), 0.0f, 0, 1, true, 100.0f},
        {"below nothing", foe->GetGUID(), -5.0f, 0, 1, true, 100.0f},
        {"a hit", foe->GetGUID(), 12.0f, 4, 1, true, 88.0f},
        {"no such victim", 0x7777, 12.0f, 0, 0, false, 88.0f},
        {"a damage type outside the table", foe->GetGUID(), 12.0f, 10, 0, false, 88.0f},
        {"a thing that takes no hits", Carried(wren, "mail")->GetGUID(), 12.0f, 0, 0, false, 88.0f},
    };
    for (const auto& c : cases) {
        // No case sends a seed of 1, so a generator left alone can be told from one set to 4242.
        mathMisc_dwRandomState = 1;
        NetDamage d;
        d.victimGuid = c.victim;
        d.amount = c.amount;
        d.seed = 4242;
        d.damageType = c.type;
        // The same field description writes the message here and reads it on dispatch, which is
        // why the lambda takes any io. The last argument is the sender's id: 1 in messages to the
        // client, wrenId in those to the host.
        NetMessage m = netSides_Message(NETMSG_DAMAGE, d, [](auto& io, NetDamage& x) { return NetDamage_Fields(io, x); }, 1);
        EXPECT_EQ(netGame.DispatchClient(m), c.result) << c.what;
        EXPECT_EQ(mathMisc_dwRandomState, c.seeded ? 4242u : 1u) << c.what;
        EXPECT_FLOAT_EQ(foe->health, c.health) << c.what;
    }
    // A container takes the hit as its own damage.
    NetDamage d;
    // The keg starts at the template's CONTAINERHEALTH of 30, so a hit of 10 leaves 20.
    d.victimGuid = keg->GetGUID();
    d.amount = 10.0f;
    NetMessage m = netSides_Message(NETMSG_DAMAGE, d, [](auto& io, NetDamage& x) { return NetDamage_Fields(io, x); }, 1);
    EXPECT_EQ(netGame.DispatchClient(m), 1);
    EXPECT_FLOAT_EQ(keg->containerHealth, 20.0f);
}

TEST_F(CombatReplication, TheKillingBlowTravelsAsADeathThatTheClientReplays)
{
    Host();
    // 150 against a health of 100, so this one blow kills.
    foe->Damage(hero, DAMAGEKIND_MELEE, DAMAGE_FIRE, 150.0f, 1, 0);
    ASSERT_TRUE(foe->actorFlags & ACTOR_FLAG_DEAD);
    // Sent() empties the transport, so it is called once and the list kept: the absence of a
    // damage message, the number of deaths and the receiver are all checked on it.
    const auto sent = Sent();
    std::vector<NetMessage> deaths;
    for (const auto& [id, m] : sent) {
        EXPECT_NE(m.type, static_cast<uint32_t>(NETMSG_DAMAGE));  // the blow that kills is the death
        if (m.type == NETMSG_ACTOR_HEALTH) deaths.push_back(m);
        EXPECT_EQ(id, wrenId);
    }
    ASSERT_EQ(deaths.size(), 1u);
    EndSession();
    // The foe died on the host's turn. If the flag stayed set, the check after the dispatch would
    // pass even if the client did nothing.
    foe->actorFlags &= ~ACTOR_FLAG_DEAD;
    foe->health = 100.0f;
    BeClient();
    deaths[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(deaths[0]), 1);
    EXPECT_TRUE(foe->actorFlags & ACTOR_FLAG_DEAD);
    // The replayed death leaves exactly 0, not 100 - 150 = -50.
    EXPECT_EQ(foe->health, 0.0f);
    // A death of something that is no actor is dropped.
    NetActorHealth h;
    h.victimGuid = Carried(wren, "mail")->GetGUID();
    NetMessage m = netSides_Message(NETMSG_ACTOR_HEALTH, h, [](auto& io, NetActorHealth& x) { return NetActorHealth_Fields(io, x); }, 1);
    EXPECT_EQ(netGame.DispatchClient(m), 0);
}

// ---------------------------------------------------------------------------
// Swings and missiles.

TEST_F(CombatReplication, AClientStartsTheHostsSwingWithTheNamedWeaponAndAttack)
{
    GameItem* blade = Carried(foe, "blade");
    foe->SetWeapon(static_cast<GameWeapon*>(blade));
    // Two modes with the second one chosen, so the attack index of 1 in the message cannot be a
    // mere default of 0.
    static_cast<GameWeapon*>(blade)->numModes = 2;
    static_cast<GameWeapon*>(blade)->curMode = 1;
    Host();
    // Set before the swing begins, because the message names the foe's action target.
    foe->SetActionTarget(wren);
    foe->BeginSwing(0, 0);
    std::vector<NetMessage> swings = SentOfType(NETMSG_ATTACK);
    ASSERT_EQ(swings.size(), 1u);
    NetAttack a;
    NetMessageReader r(swings[0]);
    ASSERT_TRUE(NetAttack_Fields(r, a));
    EXPECT_EQ(a.attackerGuid, foe->GetGUID());
    EXPECT_EQ(a.targetGuid, wren->GetGUID());
    EXPECT_EQ(a.weaponGuid, blade->GetGUID());
    EXPECT_EQ(a.attackIndex, 1);
    EXPECT_EQ(a.flag, 0);
    EndSession();

    BeClient();
    // The client's foe holds nothing: the host's blade is lent to it, and
    // an attack index above the last is the second.
    foe->SetWeapon(nullptr);
    // The host's swing left this same foe busy in mid-swing. Clearing the mode and the busy time
    // lets the client's swing start, and makes ACTION_SWING below its doing.
    foe->actionMode = ACTION_NONE;
    foe->busyUntil = 0;
    // Starts from the first mode so that the change shows: with two modes, the index 3 sent below
    // has to end as 1.
    static_cast<GameWeapon*>(blade)->curMode = 0;
    a.attackIndex = 3;
    NetMessage m = netSides_Message(NETMSG_ATTACK, a, [](auto& io, NetAttack& x) { return NetAttack_Fields(io, x); }, 1);
    ASSERT_EQ(netGame.DispatchClient(m), 1);
    EXPECT_EQ(foe->pWeapon, blade);
    EXPECT_TRUE(foe->actorState & ACTOR_STATE_WEAPONOVERRIDE);
    EXPECT_EQ(static_cast<GameWeapon*>(blade)->curMode, 1);
    EXPECT_EQ(foe->GetActionTarget(), wren);
    EXPECT_TRUE(wren->flags & THING_FLAG_HELD);
    EXPECT_EQ(foe->actionMode, ACTION_SWING);

    // At a point: no target, the point kept.
    foe->actionMode = ACTION_NONE;
    foe->busyUntil = 0;
    NetAttack p = a;
    // A target GUID of 0 means no target. The foe still has Wren from the swing before, so the
    // client must clear her and not just leave the target as it was.
    p.targetGuid = 0;
    p.point[0] = 100.0f, p.point[1] = 60.0f, p.point[2] = 0.0f;
    NetMessage at = netSides_Message(NETMSG_ATTACK, p, [](auto& io, NetAttack& x) { return NetAttack_Fields(io, x); }, 1);
    ASSERT_EQ(netGame.DispatchClient(at), 1);
    EXPECT_EQ(foe->GetActionTarget(), nullptr);
    EXPECT_FLOAT_EQ(foe->actionPoint.x, 100.0f);

    // Dropped: no such attacker, a target that is not fought, a point that
    // is no number, a weapon lying in the hall and one another carries (the
    // foe keeps the blade it swings).
    GameThing* loose = Place("blade", 120, 120);
    GameItem* wrens = Carried(wren, "blade");
    // Each entry is a message that was accepted above with one field spoiled. The third copies p,
    // the swing at a point, so that its NaN sits in a message that is aimed by the point.
    NetAttack bad[5] = {a, a, p, a, a};
    bad[0].attackerGuid = 0x7777;
    bad[1].targetGuid = blade->GetGUID();
    bad[2].point[1] = std::numeric_limits<float>::quiet_NaN();
    bad[3].weaponGuid = loose->GetGUID();
    bad[4].weaponGuid = wrens->GetGUID();
    for (NetAttack& b : bad) {
        NetMessage x = netSides_Message(NETMSG_ATTACK, b, [](auto& io, NetAttack& y) { return NetAttack_Fields(io, y); }, 1);
        EXPECT_EQ(netGame.DispatchClient(x), 0);
        EXPECT_EQ(foe->pWeapon, blade);
    }
}

TEST_F(CombatReplication, AClientFiresTheHostsMissileWhichTakesTheHostsGuid)
{
    GameItem* bow = Carried(foe, "bow");
    foe->SetWeapon(static_cast<GameWeapon*>(bow));
    Host();
    foe->SetActionTarget(wren);
    foe->FireMissile();
    std::vector<NetMessage> shots = SentOfType(NETMSG_MISSILE);
    ASSERT_EQ(shots.size(), 1u);
    NetMissile s;
    NetMessageReader r(shots[0]);
    ASSERT_TRUE(NetMissile_Fields(r, s));
    EXPECT_EQ(s.shooterGuid, foe->GetGUID());
    EXPECT_EQ(s.weaponGuid, bow->GetGUID());
    GameThing* hostDart = gameThing_FindByGUID(s.projectileGuid);
    ASSERT_NE(hostDart, nullptr);
    EXPECT_EQ(hostDart->type, static_cast<uint32_t>(THING_TYPE_PROJECTILE));
    // The client has no such dart: the host's goes before the client fires.
    hostDart->Destroy(1);
    hostDart->Delete();
    EndSession();

    BeClient();
    shots[0].cursor = 0;
    ASSERT_EQ(netGame.DispatchClient(shots[0]), 1);
    // The host's dart was deleted above, so a dart found under this GUID must be the one the
    // client made while dispatching.
    GameThing* dart = gameThing_FindByGUID(s.projectileGuid);
    ASSERT_NE(dart, nullptr);
    EXPECT_EQ(dart->type, static_cast<uint32_t>(THING_TYPE_PROJECTILE));
    // The dart starts where the message says; the small tolerance allows for rounding.
    EXPECT_NEAR(dart->matrix.pos.x, s.start[0], 1e-3f);
    // A weapon that is no weapon, a bow lying in the hall and one another
    // carries fire nothing (nor spend another's arrows); a second bow the
    // shooter carries fires, as the host may have changed bows since.
    GameThing* loose = Place("bow", 120, 120);
    GameItem* wrens = Carried(wren, "bow");
    GameItem* spare = Carried(foe, "bow");
    struct Shot {
        const char* what;
        uint32_t weapon;
        int fires;
    } cases[] = {{"no weapon", foe->GetGUID(), 0},
                 {"a bow in the hall", loose->GetGUID(), 0},
                 {"Wren's bow", wrens->GetGUID(), 0},
                 {"its own spare", spare->GetGUID(), 1}};
    // Raised before each use, so the cases get 0x4445 to 0x4448. With a GUID of its own, no case
    // can find a dart fired by an earlier one.
    uint32_t guid = 0x4444;
    for (const Shot& c : cases) {
        NetMissile bad = s;
        bad.weaponGuid = c.weapon;
        bad.projectileGuid = ++guid;
        NetMessage m =
            netSides_Message(NETMSG_MISSILE, bad, [](auto& io, NetMissile& x) { return NetMissile_Fields(io, x); }, 1);
        EXPECT_EQ(netGame.DispatchClient(m), c.fires) << c.what;
        EXPECT_EQ(gameThing_FindByGUID(guid) != nullptr, c.fires == 1) << c.what;
    }
}

// ---------------------------------------------------------------------------
// Equipment.

TEST_F(CombatReplication, TheHostTakesAClientsEquipmentOnlyWhenItIsAllItsOwn)
{
    GameItem* blade = Carried(wren, "blade");
    GameItem* mail = Carried(wren, "mail");
    GameItem* foesMail = Carried(foe, "mail");
    Host();
    const auto fields = [](auto& io, NetEquipment& x) { return NetEquipment_Fields(io, x); };
    NetEquipment e;
    e.actorGuid = wren->GetGUID();
    e.weaponGuid = blade->GetGUID();
    e.bodyArmorGuid = mail->GetGUID();
    // Refused whole: another's armour; a blade as a shield; an actor Wren does not play.
    NetEquipment other = e, kind = e, notHers = e;
    other.shieldGuid = foesMail->GetGUID();
    kind.shieldGuid = blade->GetGUID();
    notHers.actorGuid = hero->GetGUID();
    // The first two still name Wren's own blade and mail, so the checks that neither was put on
    // show that no part of a refused message is applied.
    for (const NetEquipment* b : {&other, &kind, &notHers}) {
        NetMessage m = netSides_Message(NETMSG_ACTOR_EQUIPMENT, *b, fields, wrenId);
        EXPECT_EQ(netGame.DispatchServer(m), 0);
        // Compared with the blade and not with null, so the check holds whatever weapon Wren has
        // without it.
        EXPECT_NE(wren->pWeapon, blade);
        EXPECT_EQ(wren->pBodyArmor, nullptr);
        EXPECT_EQ(hero->pBodyArmor, nullptr);
    }
    // What the host refuses must not be passed on either.
    EXPECT_TRUE(Sent().empty());
    NetMessage m = netSides_Message(NETMSG_ACTOR_EQUIPMENT, e, fields, wrenId);
    ASSERT_EQ(netGame.DispatchServer(m), 1);
    EXPECT_EQ(wren->pWeapon, blade);
    EXPECT_EQ(wren->pBodyArmor, mail);
    // Passed on unchanged to the clients in game.
    const auto sent = Sent();
    // Wren's is the one client in this session, so the message comes back to its sender.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].first, wrenId);
    EXPECT_EQ(std::vector<uint8_t>(sent[0].second.payload, sent[0].second.payload + sent[0].second.size),
              std::vector<uint8_t>(m.payload, m.payload + m.size));

    // The host's own news of an actor: to one id, the weapon it shows.
    netGame.SendEquipment(wren, wrenId);
    std::vector<NetMessage> told = SentOfType(NETMSG_ACTOR_EQUIPMENT);
    ASSERT_EQ(told.size(), 1u);
    NetEquipment got;
    NetMessageReader r(told[0]);
    ASSERT_TRUE(NetEquipment_Fields(r, got));
    EXPECT_EQ(got.weaponGuid, blade->GetGUID());
    EXPECT_EQ(got.bodyArmorGuid, mail->GetGUID());
    EXPECT_EQ(got.shieldGuid, 0u);

    // On a client a weapon of 0 puts the blade away.
    EndSession();
    BeClient();
    // The message still names the mail: it describes the whole equipment, 0 for an empty place, so
    // the weapon goes and the armour stays.
    got.weaponGuid = 0;
    NetMessage back = netSides_Message(NETMSG_ACTOR_EQUIPMENT, got, fields, 1);
    ASSERT_EQ(netGame.DispatchClient(back), 1);
    EXPECT_NE(wren->pWeapon, blade);
    EXPECT_EQ(wren->pBodyArmor, mail);
}

// ---------------------------------------------------------------------------
// Casting.

class CastRequests : public CombatReplication {
protected:
    void SetUp() override
    {
        CombatReplication::SetUp();
        for (GameActor* a : {hero, wren}) {
            auto* p = static_cast<GamePlayer*>(a);
            // The maximums go up first, so that neither the 100 nor the 10 set below lies above
            // its limit.
            for (int i = 0; i < ACTOR_NUMSTATS; ++i) p->SetStatMax(i, 1000.0f);
            p->SetBaseStat(RPG_STAT_BLOODPOOL, 100.0f, 0);
            p->SetStat(RPG_STAT_BLOODPOOL, 100.0f);
            p->SetBaseStat(RPG_STAT_BLOOD, 10.0f, 0);
            p->SetStat(RPG_STAT_BLOOD, 10.0f);
        }
        // Level 0 already counts as having the discipline. Only Wren learns mend and nobody learns
        // sight, which the refusals rely on; if this fails, the test's body does not run.
        ASSERT_EQ(wren->SetDisciplineLevel("mend", 0, 0), 1);
    }
    // Sends a request through the host's dispatcher as if it came from fromId, and gives back 1 if
    // it was cast or 0 if refused. The sender's id matters beside the caster's GUID: the host must
    // not cast for a character that the sender does not play.
    int Request(const NetDisciplineRequest& r, uint32_t fromId)
    {
        NetMessage m = netSides_Message(NETMSG_DISCIPLINE_REQUEST, r,
                               [](auto& io, NetDisciplineRequest& x) { return NetDisciplineRequest_Fields(io, x); }, fromId);
        return netGame.DispatchServer(m);
    }
    // Fills in the caster and the name and leaves target, item and flags at their defaults, so a
    // test can then change the one field it is about.
    static NetDisciplineRequest Named(GameActor* caster, const char* name)
    {
        NetDisciplineRequest r;
        r.casterGuid = caster->GetGUID();
        stdString_Copy(r.name, sizeof r.name, name);
        return r;
    }
};

TEST_F(CastRequests, TheHostCastsOnlyWhatTheSendersCharacterHas)
{
    Host();
    const struct {
        const char* what;
        NetDisciplineRequest r;
    } refused[] = {
        {"a discipline Wren does not have", Named(wren, "sight")},
        {"no discipline of that name", Named(wren, "nothing")},
        {"no name", Named(wren, "")},
        {"the host's own character", Named(hero, "mend")},
        {"a character of nobody", Named(foe, "mend")},
    };
    for (const auto& c : refused) {
        EXPECT_EQ(Request(c.r, wrenId), 0) << c.what;
        EXPECT_EQ(wren->actionMode, ACTION_NONE) << c.what;
        EXPECT_EQ(hero->actionMode, ACTION_NONE) << c.what;
    }
    // The same request without this target succeeds below, so the refusal can only be due to the
    // missing target.
    NetDisciplineRequest at = Named(wren, "mend");
    at.targetGuid = 0x7777;  // a target that is not there
    EXPECT_EQ(Request(at, wrenId), 0);
    // Five refusals from the table and the one for the missing target.
    EXPECT_EQ(netGame.numRefused, 6u);

    // Known: it becomes current and is cast.
    ASSERT_EQ(Request(Named(wren, "mend"), wrenId), 1);
    ASSERT_NE(wren->pCurDiscipline, nullptr);
    EXPECT_STREQ(wren->pCurDiscipline->pEntry->name, "mend");
    // The cost shows once the effects are updated: 10 - 2 = 8.
    wren->UpdateEffects();
    EXPECT_FLOAT_EQ(wren->stats[RPG_STAT_BLOOD], 8.0f);
}

TEST_F(CastRequests, AScrollTheCasterMayNotUseFallsBackToTheNamedDiscipline)
{
    // Both scrolls hold sight while the requests name mend, so what happens to the scroll and to
    // the current discipline tells which of the two the host went by.
    GameItem* usable = Carried(wren, "scroll");
    GameItem* old = Carried(wren, "oldscroll");
    ASSERT_FALSE(wren->CanUseItem(old));
    Host();
    NetDisciplineRequest r = Named(wren, "mend");
    r.itemGuid = old->GetGUID();
    ASSERT_EQ(Request(r, wrenId), 1);
    // A scroll that was not read must not be used up.
    EXPECT_FALSE(old->IsDestroyed());
    ASSERT_NE(wren->pCurDiscipline, nullptr);
    EXPECT_STREQ(wren->pCurDiscipline->pEntry->name, "mend");
    // One it may use is read, whatever the name says.
    wren->actionMode = ACTION_NONE;
    // The cast before leaves Wren busy, which could hold up the second request; both fields are
    // cleared to rule that out.
    wren->busyUntil = 0;
    r.itemGuid = usable->GetGUID();
    ASSERT_EQ(Request(r, wrenId), 1);
    // The scroll being used up is the sign that it was read, although the request still names
    // mend.
    EXPECT_TRUE(usable->IsDestroyed());
}

TEST_F(CastRequests, AClientAsksTheHostInsteadOfCasting)
{
    BeClient();
    RpgDisciplineInstance* mend = wren->FindDiscipline("mend");
    ASSERT_TRUE(wren->SetCurrentDiscipline(mend));
    // The caller is told that the action started, though on a client just a request has gone out.
    EXPECT_EQ(wren->ActionCast(nullptr, nullptr, nullptr, ACTION_FLAG_ONLYINREACH, nullptr), ACTION_RESULT_STARTED);
    // Run here as in the host's test, so that a cost wrongly taken on this side would show as 8.
    wren->UpdateEffects();
    EXPECT_FLOAT_EQ(wren->stats[RPG_STAT_BLOOD], 10.0f);  // the host pays for it
    EXPECT_EQ(wren->pActionItem, nullptr);
    // The request waits in the host's packet; it is the last message built.
    EXPECT_EQ(netMessage_aPackets[0].count, 1u);
    NetMessage m;
    NetMessageWriter w(m, NETMSG_DISCIPLINE_REQUEST);
    NetDisciplineRequest want = Named(wren, "mend");
    // The flag given to ActionCast has to travel with the request; the expected message would
    // differ without it.
    want.flags = ACTION_FLAG_ONLYINREACH;
    NetDisciplineRequest_Fields(w, want);
    // A reference to the one message that netGame builds in, so it must be looked at before
    // another message is built.
    NetMessage& sent = netGame.outMessage;
    EXPECT_EQ(sent.type, static_cast<uint32_t>(NETMSG_DISCIPLINE_REQUEST));
    // The expected message was written by hand, so its length is taken from how far the writer's
    // cursor got. Comparing the bytes covers every field at once, including the target and item
    // left at their defaults.
    EXPECT_EQ(std::vector<uint8_t>(sent.payload, sent.payload + sent.size),
              std::vector<uint8_t>(m.payload, m.payload + m.cursor));
}

}  // namespace
