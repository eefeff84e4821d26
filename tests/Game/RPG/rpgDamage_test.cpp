// Damage after soak, refusals, wounds, death once and revival, frenzy,
// humanity and shape-shifting, with the random numbers fixed.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Net/netTestMessages.h"
#include "Game/RPG/rpgActor.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiTextBox.h"
#include "Gameutil/gameString.h"
#include "math/mathMisc.h"
#include "support/kedWriter.h"

namespace {

// Stands in for the game's scripts: it writes down the name of each event in order and can answer
// two of them, reviving an actor from inside "killed" and replacing the amount of "damaged". Reset
// on the fixture leaves it alone, so a setting made here lasts until the test changes it.
struct Heard : CodexMessageListener {
    std::vector<std::string> events;
    GameActor* reviveOnKilled = nullptr;
    // The mark for "no answer" is negative because 0 is a real answer: a script may turn a blow
    // into nothing.
    float damagedResult = -1.0f;  // below 0: leave the amount
    void OnEvent(const char* e, GameThing*, GameThing*, uint32_t) override
    {
        events.push_back(e);
        // The revival runs while Kill is still waiting for its event to return, so Kill has to
        // look again afterwards at whether the actor is to die.
        if (reviveOnKilled && std::string(e) == "killed") reviveOnKilled->Revive(0.5f, 0.5f, 0, 0);
    }
    float OnAmount(const char* e, GameThing*, GameThing*, float amount) override
    {
        events.push_back(e);
        if (std::string(e) == "damaged" && damagedResult >= 0.0f) return damagedResult;
        return amount;
    }
    int Count(const char* e) const
    {
        int n = 0;
        for (const std::string& s : events) n += s == e;
        return n;
    }
};

// Holds one actor with known numbers and a listener. The actor is made once per test, and Reset
// puts it back between table rows, which lets rows run in any order without one wound or effect
// leaking into the next.
class Damage : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter w;
        w.AddStandard();
        // The six numbers are the effect's levels counted from 0, so level 1 armour weighs 8 in
        // the soak and level 2 weighs 12. The tables below rely on these values.
        w.Add({"ef_armour", "none", 0, "none", 16, 0, 5, 0, 0, 0, 0, {4, 8, 12, 16, 20, 24}});
        rpgEffects_LoadText(w.text.data(), w.text.size());
        Templates({{"man", {{"type", "0"}}}, {"wolf", {{"type", "0"}}}});
        actor = static_cast<GameActor*>(Make("man"));
        ASSERT_NE(actor, nullptr);
        // Done before the listener is set, so that nothing the clean-up raises is counted in a
        // test.
        Reset(0);
        codexMessage_SetListener(&heard);
    }
    void TearDown() override
    {
        // The listener is a member of the fixture and dies with it, so the global pointer is
        // cleared first; this also keeps the deletion below from reaching it.
        codexMessage_SetListener(nullptr);
        // The actor can be null here, since a failed assertion in SetUp ends SetUp but TearDown
        // still runs.
        if (actor) actor->Delete();
        rpgEffects_Shutdown();
        ThingTest::TearDown();
    }
    // Gives the actor full health, no effects, no flags and zeroed stats but for humanity and
    // blood pool. Clearing the flags also brings a dead actor back without Revive. It does not
    // touch pClan, so a test that sets a clan must put it back to null itself.
    void Reset(uint8_t kind)
    {
        // Effects go before the numbers are written, as taking one off can change a stat and would
        // otherwise disturb the fresh values.
        actor->DestroyEffects();
        actor->actorType = kind;
        actor->actorFlags = 0;
        actor->actorState = 0;
        actor->maxHealth = actor->health = 100.0f;
        for (int i = 0; i < ACTOR_NUMSTATS; ++i) actor->baseStats[i] = actor->stats[i] = 0.0f;
        for (int i = 0; i < DAMAGE_NUMTYPES; ++i) actor->baseSoaks[i] = actor->soaks[i] = 0.0f;
        actor->stats[RPG_STAT_HUMANITY] = actor->baseStats[RPG_STAT_HUMANITY] = 50.0f;
        // This is the size of the pool, not the blood in it. RPG_STAT_BLOOD stays at 0, which
        // gives the frenzy formula its full factor of 2.
        actor->stats[RPG_STAT_BLOODPOOL] = actor->baseStats[RPG_STAT_BLOODPOOL] = 100.0f;
    }
    // The two draws the soak roll will make after seeding.
    static void Draws(uint32_t seed, float* u1, float* u2)
    {
        // Seeds, takes two numbers and seeds again, so the next two draws inside Damage are the
        // same two. Nothing that draws may come between this call and the blow.
        mathMisc_SRand(seed);
        *u1 = static_cast<float>(mathMisc_Rand()) / 32767.0f;
        *u2 = static_cast<float>(mathMisc_Rand()) / 32767.0f;
        mathMisc_SRand(seed);
    }

    Heard heard;
    GameActor* actor = nullptr;
};

// Works out the expected soak as first draw x primary + second draw x secondary and compares it
// with what Damage deals. For "normal, armoured", primary is stamina 10 + soak 2 = 12 and
// secondary is the level 1 armour, 8. For fire both are halved: 6 becomes 3 and 8 becomes 4.
TEST_F(Damage, HitsAgainstArmouredAndUnarmouredActorsAfterSoak)
{
    struct Case {
        const char* what;
        uint8_t kind;
        float stamina, soak;
        int armourLevel;  // -1: none
        uint32_t type;
        // Each amount is larger than primary + secondary, for example 40 against 12 + 8, so no
        // draw can bring the blow to zero and hide a wrong weight.
        float amount;
        float primary, secondary;  // what the roll weighs
    } cases[] = {
        {"normal, bare", 0, 10, 0, -1, DAMAGE_NORMAL, 30, 10, 0},
        {"normal, armoured", 0, 10, 2, 1, DAMAGE_NORMAL, 40, 12, 8},
        {"lethal on a Corvane adds stamina", 0, 10, 3, 0, DAMAGE_LETHAL, 30, 13, 4},
        {"lethal on a human does not", 2, 10, 3, 0, DAMAGE_LETHAL, 30, 3, 4},
        {"aggravated: soak and armour only", 0, 10, 5, 2, DAMAGE_AGGRAVATED, 30, 5, 12},
        {"fire: halves", 0, 10, 6, 1, DAMAGE_FIRE, 30, 3, 4},
        {"cold: halves", 0, 10, 6, -1, DAMAGE_COLD, 30, 3, 0},
        {"poison: no armour", 0, 10, 4, 3, DAMAGE_POISON, 30, 4, 0},
        {"disease, nothing to soak", 0, 10, 0, 3, DAMAGE_DISEASE, 30, 0, 0},
    };
    uint32_t seed = 7;
    for (const Case& c : cases) {
        Reset(c.kind);
        actor->stats[RPG_STAT_STAMINA] = c.stamina;
        actor->soaks[c.type] = c.soak;
        // The armour is put on before the seeding below, so that the two known draws are left for
        // the soak roll.
        if (c.armourLevel >= 0) actor->AddEffectByLevel("ef_armour", 0, c.armourLevel, 0, 0, 0, 0.0f);
        float u1, u2;
        // Every row gets its own seed, and with it another pair of draws, so a swap of the two
        // weights would not pass by luck on one pair.
        Draws(seed++, &u1, &u2);
        const float soak = (c.primary == 0 && c.secondary == 0) ? 0.0f : u1 * c.primary + u2 * c.secondary;
        const float dealt = actor->Damage(nullptr, DAMAGEKIND_MELEE, c.type, c.amount, 0, 0);
        EXPECT_NEAR(dealt, c.amount - soak, 1e-4f) << c.what;
        EXPECT_NEAR(actor->health, 100.0f - (c.amount - soak), 1e-4f) << c.what;
    }

    // A soak that covers the whole blow deals nothing.
    Reset(0);
    actor->soaks[DAMAGE_NORMAL] = 1000.0f;
    // With stamina 0 the soak is first draw x 1000, which covers a blow of 2 unless the draw is
    // below 0.002. The fixed seed keeps the draw from being one of those.
    mathMisc_SRand(3);
    EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 2.0f, 0, 0), 0.0f);
    EXPECT_FLOAT_EQ(actor->health, 100.0f);
    // Without a soak roll the blow lands whole; the script's result replaces it.
    EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 2.0f, 1, 0), 2.0f);
    heard.damagedResult = 7.0f;
    EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 2.0f, 1, 0), 7.0f);
    heard.damagedResult = 0.0f;
    EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 2.0f, 1, 0), 0.0f);
    // The three unsoaked blows add up: 100 - 2 - 7 - 0 = 91. Health follows the script's amount,
    // not the one passed in.
    EXPECT_FLOAT_EQ(actor->health, 91.0f);
}

// Checks the refusals by flag, by kind of actor and by type or amount. Two rows must do harm, as a
// Damage that refused everything would pass the others.
TEST_F(Damage, RefusedDamageChangesNothing)
{
    struct Case {
        const char* what;
        uint8_t kind;
        uint32_t actorFlags;
        uint32_t type;
        float amount;
        bool harms;
    } cases[] = {
        {"cannot be harmed", 0, ACTOR_FLAG_INVULNERABLE, DAMAGE_FIRE, 10, false},
        {"no physical harm: normal", 0, ACTOR_FLAG_NOPHYSICALDAMAGE, DAMAGE_NORMAL, 10, false},
        {"no physical harm: aggravated", 0, ACTOR_FLAG_NOPHYSICALDAMAGE, DAMAGE_AGGRAVATED, 10, false},
        {"no physical harm: fire still burns", 0, ACTOR_FLAG_NOPHYSICALDAMAGE, DAMAGE_FIRE, 10, true},
        {"ghoul in the sun", 1, 0, DAMAGE_SUN, 10, false},
        {"human and faith", 2, 0, DAMAGE_FAITH, 10, false},
        {"Corvane in the sun", 0, 0, DAMAGE_SUN, 10, true},
        {"type 10 from a script", 0, 0, 10, 10, false},
        {"type 255 from the network", 0, 0, 255, 10, false},
        {"not a number", 0, 0, DAMAGE_NORMAL, std::numeric_limits<float>::quiet_NaN(), false},
        {"negative", 0, 0, DAMAGE_NORMAL, -5, false},
    };
    for (const Case& c : cases) {
        Reset(c.kind);
        actor->actorFlags = c.actorFlags;
        // The soak roll is skipped, so a row that deals nothing was refused and not merely soaked.
        const float dealt = actor->Damage(nullptr, DAMAGEKIND_OTHER, c.type, c.amount, 1, 0);
        EXPECT_EQ(dealt > 0.0f, c.harms) << c.what;
        EXPECT_EQ(actor->health < 100.0f, c.harms) << c.what;
    }
}

TEST_F(Damage, HugeBlowsKillOnceAndHealthStaysFinite)
{
    // The first value is huge but finite and the second is not, so a check for infinity alone
    // would not be enough to keep health at a clean 0.
    for (float huge : {1e30f, std::numeric_limits<float>::infinity()}) {
        Reset(0);
        // Reset does not empty the listener, and the count of one death below is meant for this
        // pass alone.
        heard.events.clear();
        // The killing blow deals nothing more than the death.
        EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_AGGRAVATED, huge, 1, 0), 0.0f);
        EXPECT_TRUE(std::isfinite(actor->health));
        EXPECT_FLOAT_EQ(actor->health, 0.0f);
        EXPECT_TRUE(actor->actorFlags & ACTOR_FLAG_DEAD);
        // The dead take nothing more and do not die again.
        EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 50.0f, 1, 0), 0.0f);
        // Kill answers 0 when no death took place, which is the case for an actor already dead; a
        // second "killed" would run scripts and rewards twice.
        EXPECT_EQ(actor->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f, 0), 0);
        EXPECT_EQ(heard.Count("killed"), 1);
    }
    Reset(0);
    actor->health = 50.0f;
    // Healing stops at maxHealth, so 50 + infinity ends at 100. Healing by something that is not a
    // number must leave health as it was.
    actor->Heal(std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(actor->health, 100.0f);
    actor->Heal(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(actor->health, 100.0f);
}

// Follows one actor through death by a killer with a conscience, revival, a second death, a death
// called off by script and the rules on a client. The steps build on each other: each starts from
// the health and flags the one before left.
TEST_F(Damage, DeathAndRevival)
{
    GameActor* killer = static_cast<GameActor*>(Make("wolf"));
    killer->actorType = 0;
    killer->actorFlags = ACTOR_FLAG_HUMANITYENDSGAME;  // a conscience
    killer->baseStats[RPG_STAT_HUMANITY] = killer->stats[RPG_STAT_HUMANITY] = 50.0f;
    actor->actorFlags |= ACTOR_FLAG_INNOCENT;
    // Set below 20 so that the floor applied by the revival can be seen: 5 has to become 20.
    actor->stats[RPG_STAT_HUMANITY] = actor->baseStats[RPG_STAT_HUMANITY] = 5.0f;
    actor->AddEffectByLevel("ef_armour", 0, 0, 0, 0, 0, 0.0f);
    // 99.5 from 100 leaves half a point of health, and that already counts as death. The result is
    // 0 because a killing blow reports nothing dealt.
    EXPECT_FLOAT_EQ(actor->Damage(killer, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 99.5f, 1, 0), 0.0f);
    EXPECT_TRUE(actor->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_EQ(heard.Count("killed"), 1);
    EXPECT_EQ(actor->FindEffectByName("ef_armour"), nullptr);  // death clears effects
    // Killing an innocent costs the killer 5 points of humanity, from 50 to 45.
    EXPECT_FLOAT_EQ(killer->stats[RPG_STAT_HUMANITY], 45.0f);
    EXPECT_EQ(actor->fadeTime, stdClock.gameTime + 30000);

    // The first two arguments are shares, of maxHealth and of the blood pool: 0.25 x 100 gives 25
    // health and 0.5 x 100 gives 50 blood.
    ASSERT_EQ(actor->Revive(0.25f, 0.5f, 0, 0), 1);
    EXPECT_FALSE(actor->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_FLOAT_EQ(actor->health, 25.0f);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_BLOOD], 50.0f);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_HUMANITY], 20.0f);  // revival leaves at least 20
    // Zero means that no fade is due. A time left over from the death would still apply to the
    // living actor.
    EXPECT_EQ(actor->fadeTime, 0u);
    EXPECT_NE(actor->FindEffectByName("ef_decreasefrenzy"), nullptr);
    // It can die again.
    EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 30.0f, 1, 0), 0.0f);
    EXPECT_EQ(heard.Count("killed"), 2);

    // A script that revives in "killed": no death.
    actor->Revive(1.0f, 1.0f, 0, 0);
    heard.reviveOnKilled = actor;
    // "killed" is raised before the death is final. The listener revives the actor in it, so Kill
    // gives up, answers 0 and leaves the dead flag off.
    EXPECT_EQ(actor->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f, 0), 0);
    EXPECT_FALSE(actor->actorFlags & ACTOR_FLAG_DEAD);
    heard.reviveOnKilled = nullptr;

    // On a client nothing dies but by the host's word.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    EXPECT_EQ(actor->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f, 0), 0);
    EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f, 1, 0), 0.0f);
    // The last argument marks a blow as sent by the host. Only with it does a client apply the
    // damage; the same blow without it deals 0 on the line above.
    EXPECT_FLOAT_EQ(actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f, 1, 1), 5.0f);
    // netGame is global, so the client role has to be taken back or later tests would run as a
    // client.
    netGame = NetGame{};
    killer->Delete();
}

TEST_F(Damage, WoundLevelsFollowTheHealthBands)
{
    struct Case {
        float fraction;
        int level;
    } cases[] = {{1.0f, 0}, {0.7f, 0}, {0.5f, 1}, {0.3f, 2}, {0.15f, 3}, {0.1f, 4}, {0.01f, 4}};
    for (const Case& c : cases) {
        // A human is used because a frenzied actor reports wound level 0, and humans cannot
        // frenzy.
        Reset(2);
        actor->health = c.fraction * 100.0f;
        EXPECT_EQ(actor->GetWoundLevel(), c.level) << c.fraction;
    }
    // A blow that takes a level applies its effects.
    Reset(2);
    actor->stats[RPG_STAT_DEXTERITY] = actor->baseStats[RPG_STAT_DEXTERITY] = 20.0f;
    // 75 from 100 leaves a quarter of the health, which lies between the rows for 0.3 and 0.15 and
    // still belongs to level 2.
    actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 75.0f, 1, 0);
    EXPECT_EQ(actor->GetEffectLevelByName("ef_dmg_dexterity"), 2);
    EXPECT_EQ(actor->GetEffectLevelByName("ef_dmg_movespeed"), 2);
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_DEXTERITY], 18.0f);
    actor->Heal(100.0f);
    EXPECT_EQ(actor->FindEffectByName("ef_dmg_dexterity"), nullptr);
    // The wound lowers the current stat and leaves the base at 20, so the full value returns once
    // the effect is gone.
    EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_DEXTERITY], 20.0f);
}

TEST_F(Damage, FrenzyStartsAndEndsUnderItsConditions)
{
    // The gain of a blow: WITS 20 leaves it, WITS 50 takes it to 0.6.
    for (float wits : {20.0f, 50.0f}) {
        Reset(0);
        actor->stats[RPG_STAT_WITS] = wits;
        actor->Damage(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 10.0f, 1, 0);
        // With rating and blood at 0 the two leading factors are 0.5 and 2, so a blow of 10 gives
        // 10 at WITS 20 and 10 x 0.6 = 6 at WITS 50.
        const float g = 0.5f * 2.0f * 10.0f * (wits > 20.0f ? 1.0f - 0.008f * wits : 1.0f);
        EXPECT_NEAR(actor->baseStats[RPG_STAT_FRENZY], g, 1e-4f) << wits;
    }

    Reset(0);
    actor->SetStat(RPG_STAT_FRENZY, 99.0f);
    EXPECT_EQ(actor->FindEffectByName("ef_frenzy"), nullptr);
    // The base is raised as well, since adding effects works the stat out again from its base and
    // a low base would pull it back under 100.
    actor->baseStats[RPG_STAT_FRENZY] = 100.0f;
    actor->SetStat(RPG_STAT_FRENZY, 100.0f);
    EXPECT_NE(actor->FindEffectByName("ef_frenzy"), nullptr);
    EXPECT_NE(actor->FindEffectByName("ef_decreasefrenzyfast"), nullptr);
    EXPECT_EQ(actor->GetWoundLevel(), 0);  // the frenzied feel no wounds
    // The fast decrease ticks it down on game time until it calms at 25.
    for (int i = 0; i < 40 && actor->FindEffectByName("ef_frenzy"); ++i) {
        stdClock.gameTime += 500;
        actor->UpdateEffects();
    }
    EXPECT_EQ(actor->FindEffectByName("ef_frenzy"), nullptr);
    EXPECT_LE(actor->stats[RPG_STAT_FRENZY], 25.0f);
    EXPECT_NE(actor->FindEffectByName("ef_decreasefrenzy"), nullptr);

    // A forced frenzy outlasts calming; only a revival ends it.
    actor->Frenzy(1);
    EXPECT_NE(actor->FindEffectByName("ef_frenzy"), nullptr);
    // A forced frenzy gets no fast decrease, so nothing ticks it down towards the point where an
    // ordinary one calms.
    EXPECT_EQ(actor->FindEffectByName("ef_decreasefrenzyfast"), nullptr);
    actor->Unfrenzy();
    EXPECT_NE(actor->FindEffectByName("ef_frenzy"), nullptr);
    actor->Revive(1.0f, 1.0f, 0, 0);
    EXPECT_EQ(actor->FindEffectByName("ef_frenzy"), nullptr);
    EXPECT_FALSE(actor->actorState & ACTOR_STATE_FORCEDFRENZY);

    // Humans and the staked never frenzy.
    Reset(2);
    actor->Frenzy(1);
    EXPECT_EQ(actor->FindEffectByName("ef_frenzy"), nullptr);
    Reset(0);
    actor->actorFlags |= ACTOR_FLAG_STAKED;
    actor->Frenzy(0);
    EXPECT_EQ(actor->FindEffectByName("ef_frenzy"), nullptr);
}

// Two rules scale a blow after the soak. A missile that does not come from a player deals three
// quarters to a player, 13 x 0.75 = 9.75, and faith deals half as much again to clan 2, 7 x 1.5 =
// 10.5. When both apply they multiply: 7 x 1.5 x 0.75 = 7.875.
TEST_F(Damage, WhatLandsAfterTheSoakByKindOfBlowAndVictim)
{
    Templates({{"hero", {{"type", "7"}}}, {"bolt", {{"type", "4"}}}});
    GameActor* hero = static_cast<GameActor*>(Make("hero"));
    GameActor* other = static_cast<GameActor*>(Make("hero"));
    ASSERT_TRUE(hero && other && hero->IsPlayer());
    // Bolts as they strike: the projectile itself is the source.
    auto* playersBolt = static_cast<GameProjectile*>(Make("bolt"));
    auto* actorsBolt = static_cast<GameProjectile*>(Make("bolt"));
    ASSERT_TRUE(playersBolt && actorsBolt && playersBolt->type == THING_TYPE_PROJECTILE);
    // A bolt carries its shooter only as a GUID, so Damage has to look the owner up to tell a
    // player's bolt from an actor's.
    playersBolt->ownerGUID = other->GetGUID();
    actorsBolt->ownerGUID = actor->GetGUID();
    RpgClan isserin;
    isserin.id = 2;
    RpgClan tolvek;
    tolvek.id = 1;
    struct Case {
        const char* what;
        GameActor* victim;
        RpgClan* clan;
        GameThing* source;
        uint32_t kind, type;
        float amount, dealt;
    } cases[] = {
        {"a player and another's projectile", hero, nullptr, nullptr, DAMAGEKIND_MISSILE, DAMAGE_LETHAL, 13, 9.75f},
        {"a player and a player's projectile", hero, nullptr, other, DAMAGEKIND_MISSILE, DAMAGE_LETHAL, 13, 13},
        {"a player and a player's bolt", hero, nullptr, playersBolt, DAMAGEKIND_MISSILE, DAMAGE_LETHAL, 13, 13},
        {"a player and an actor's bolt", hero, nullptr, actorsBolt, DAMAGEKIND_MISSILE, DAMAGE_LETHAL, 13, 9.75f},
        {"a player and a blade", hero, nullptr, nullptr, DAMAGEKIND_MELEE, DAMAGE_LETHAL, 13, 13},
        {"no player and a projectile", actor, nullptr, nullptr, DAMAGEKIND_MISSILE, DAMAGE_LETHAL, 13, 13},
        {"faith on clan 2", actor, &isserin, nullptr, DAMAGEKIND_OTHER, DAMAGE_FAITH, 7, 10.5f},
        {"fire on clan 2", actor, &isserin, nullptr, DAMAGEKIND_OTHER, DAMAGE_FIRE, 7, 7},
        {"faith on clan 1", actor, &tolvek, nullptr, DAMAGEKIND_OTHER, DAMAGE_FAITH, 7, 7},
        {"both on a player of clan 2", hero, &isserin, nullptr, DAMAGEKIND_MISSILE, DAMAGE_FAITH, 7, 7.875f},
    };
    for (const Case& c : cases) {
        GameActor* v = c.victim;
        // Reset works on the fixture's actor alone, and the victim here may be the hero, so the
        // same clearing is done by hand.
        v->DestroyEffects();
        v->actorType = 0;
        v->actorFlags = 0;
        v->maxHealth = v->health = 100.0f;
        for (float& k : v->soaks) k = 0.0f;
        for (float& k : v->stats) k = 0.0f;
        v->pClan = c.clan;
        EXPECT_NEAR(v->Damage(c.source, c.kind, c.type, c.amount, 1, 0), c.dealt, 1e-4f) << c.what;
        EXPECT_NEAR(v->health, 100.0f - c.dealt, 1e-4f) << c.what;
        // The clans are locals of this test while the fixture's actor outlives it, so no pointer
        // to them may stay behind.
        v->pClan = nullptr;
    }
    playersBolt->Delete();
    actorsBolt->Delete();
    hero->Delete();
    other->Delete();
}

// A table without ef_frenzy whose fast decrease raises the frenzy stat: the
// frenzy's own effects pushed the stat past 100 before anything marked the
// actor frenzied, and each started another frenzy until the stack ran out.
TEST_F(Damage, AFrenzyWhoseEffectsRaiseTheFrenzyStartsOnce)
{
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    KedWriter w;
    w.Add({"ef_decreasefrenzyfast", "none", 0, "none", 1, RPG_STAT_FRENZY, 5, 0x1, 500, 0, 0, {1, 500, 0, 0, 0, 0}});
    w.Add({"ef_frz_strength", "none", 0, "none", 3, 0, 5, 0, 0, 0, 0, {5, 6, 7, 8, 9, 10}});
    // The loader returns how many effects it read, which shows that both rows were accepted before
    // the test relies on them.
    ASSERT_EQ(rpgEffects_LoadText(w.text.data(), w.text.size()), 2);
    Reset(0);
    actor->baseStats[RPG_STAT_FRENZY] = 100.0f;
    actor->SetStat(RPG_STAT_FRENZY, 100.0f);
    int fast = 0, strength = 0;
    // The table has no ef_frenzy to look for, so the test counts the instances of the two effects
    // a frenzy brings. A second start would add a second copy of each.
    for (RpgEffectInstance* i = actor->pEffects; i; i = i->pNext) {
        fast += i->pEffect == rpgEffects_Find("ef_decreasefrenzyfast");
        strength += i->pEffect == rpgEffects_Find("ef_frz_strength");
    }
    EXPECT_EQ(fast, 1);
    EXPECT_EQ(strength, 1);
    // The stat is still at or past the threshold, so it was not a falling value that prevented the
    // second start.
    EXPECT_GE(actor->stats[RPG_STAT_FRENZY], 100.0f);
}

TEST_F(Damage, TheFrenzyABlowStirsByRatingBloodWitsAndFire)
{
    // The first three rows share rating 13 and blood 37, so fire (x 1.25) and 27 wits (x 0.784)
    // each show alone against the first. Exactly 20 wits does not yet count as above 20. Blood 120
    // brings its factor down to 2 - 1.8 = 0.2.
    struct Case {
        float rating, blood, wits;
        uint32_t type;
        float amount, gain;
    } cases[] = {
        // (0.015 x rating + 0.5) x (2 - 0.015 x blood) x amount, x 1.25 for fire,
        // x (1 - 0.008 x wits) above 20 wits.
        {13, 37, 20, DAMAGE_NORMAL, 7, 7.029925f},  // 0.695 x 1.445 x 7
        {13, 37, 20, DAMAGE_FIRE, 7, 8.787406f},
        {13, 37, 27, DAMAGE_NORMAL, 7, 5.511461f},  // x 0.784
        {41, 0, 33, DAMAGE_FIRE, 3, 6.1548f},       // 1.115 x 2 x 3 x 1.25 x 0.736
        {0, 120, 0, DAMAGE_LETHAL, 9, 0.9f},        // 0.5 x 0.2 x 9
    };
    for (const Case& c : cases) {
        Reset(0);
        actor->stats[RPG_STAT_FRENZYRATING] = c.rating;
        actor->stats[RPG_STAT_BLOOD] = c.blood;
        actor->stats[RPG_STAT_WITS] = c.wits;
        actor->Damage(nullptr, DAMAGEKIND_OTHER, c.type, c.amount, 1, 0);
        EXPECT_NEAR(actor->baseStats[RPG_STAT_FRENZY], c.gain, 1e-4f) << c.rating << " " << c.blood << " " << c.wits;
    }
    // Healing calms by the amount healed.
    Reset(0);
    // Health starts at half so that there is room for all 6.5 points to be healed.
    actor->health = 50.0f;
    actor->baseStats[RPG_STAT_FRENZY] = actor->stats[RPG_STAT_FRENZY] = 20.0f;
    actor->Heal(6.5f);
    EXPECT_NEAR(actor->baseStats[RPG_STAT_FRENZY], 13.5f, 1e-4f);
}

TEST_F(Damage, AFrenzyIsToldFlashesRedForTheOneHereAndCanCostAClanItsLooks)
{
    gameString_Shutdown();
    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("RPG_FRENZY", "%P rages.");
    gameString_Add("RPG_UNFRENZY", "%P calms.");
    UiTextBox box;
    // The status bar and the camera are reached through global pointers to locals of this test;
    // both are set back to null at the end.
    cuiStatusBar_pOutput = &box;
    SimCamera camera;
    simCamera_pWorldCamera = &camera;
    auto shown = [&box] {
        std::vector<std::string> out;
        for (UiTextItem* i = box.pFirstItem; i; i = i->pNext) out.emplace_back(i->pText ? i->pText : "");
        return out;
    };
    auto flashes = [&camera] {
        std::vector<const SimCameraEffect*> out;
        // The camera keeps its effects in a fixed array, where a slot with handle 0 is not in use.
        for (const SimCameraEffect& e : camera.aEffects)
            if (e.handle && e.kind == SIMCAMERA_EFFECT_FLASH) out.push_back(&e);
        return out;
    };

    // Someone else's frenzy is told, but the screen stays.
    Reset(0);
    const std::string name = actor->GetName();
    SetCurrentControl(nullptr);
    actor->Frenzy(0);
    EXPECT_TRUE(flashes().empty());
    actor->Unfrenzy();
    EXPECT_EQ(shown(), (std::vector<std::string>{name + " rages.", name + " calms."}));

    // The one at this machine sees red: 0 to 255 and back over 800 ms.
    SetCurrentControl(actor);
    actor->Frenzy(0);
    ASSERT_EQ(flashes().size(), 1u);
    const SimCameraEffect* f = flashes()[0];
    EXPECT_EQ(f->returnOrColor, 0xFF0000u);
    EXPECT_FLOAT_EQ(f->startValue, 0.0f);
    EXPECT_FLOAT_EQ(f->endValue, 255.0f);
    EXPECT_EQ(f->durationOrColor, 400u);  // a returning flash spends half going up
    EXPECT_EQ(f->flashReturn, 1u);
    // Ends the frenzy and gives up control, so that the hundreds of frenzies below do not flash
    // this camera.
    actor->Unfrenzy();
    SetCurrentControl(nullptr);

    // A clan whose blood costs its looks loses a point of appearance in about
    // one frenzy of ten (a chance drawn from the standard random integer);
    // another clan never does.
    RpgClan vain;
    vain.flags3 = CLAN_FLAG3_FRENZYCOSTSAPPEARANCE;
    RpgClan plain;
    for (RpgClan* clan : {&vain, &plain}) {
        Reset(0);
        actor->pClan = clan;
        // High enough that even a loss in each of the 200 frenzies could not reach zero, where a
        // floor might hide further drops.
        actor->baseStats[RPG_STAT_APPEARANCE] = actor->stats[RPG_STAT_APPEARANCE] = 300.0f;
        mathMisc_dwRandomState = 12345u;
        int drops = 0;
        for (int i = 0; i < 200; ++i) {
            const float before = actor->baseStats[RPG_STAT_APPEARANCE];
            actor->Frenzy(0);
            // Each frenzy has to end before the next can start and take its own chance.
            actor->Unfrenzy();
            drops += actor->baseStats[RPG_STAT_APPEARANCE] < before;
        }
        EXPECT_FLOAT_EQ(actor->stats[RPG_STAT_APPEARANCE], actor->baseStats[RPG_STAT_APPEARANCE]);
        // The chance is the rules' own: the generator treasure and shops
        // share is as it was.
        EXPECT_EQ(mathMisc_dwRandomState, 12345u);
        if (clan == &vain) {
            // One in ten of 200 is 20, with a usual spread of about 4. The test does not seed the
            // generator that is drawn from, so the limits are wide.
            EXPECT_GT(drops, 8);
            EXPECT_LT(drops, 35);
            EXPECT_FLOAT_EQ(actor->baseStats[RPG_STAT_APPEARANCE], 300.0f - static_cast<float>(drops));
        } else {
            EXPECT_EQ(drops, 0);
        }
        actor->pClan = nullptr;
    }
    // A client replaying the host's frenzy leaves the looks and the shared
    // generator to the host.
    Reset(0);
    actor->pClan = &vain;
    actor->baseStats[RPG_STAT_APPEARANCE] = actor->stats[RPG_STAT_APPEARANCE] = 300.0f;
    netTest_BeClient(2, NETPLAYER_STATE_INGAME);
    mathMisc_dwRandomState = 12345u;
    for (int i = 0; i < 200; ++i) actor->Frenzy(0);
    EXPECT_FLOAT_EQ(actor->baseStats[RPG_STAT_APPEARANCE], 300.0f);
    EXPECT_EQ(mathMisc_dwRandomState, 12345u);
    netGame = NetGame{};
    actor->pClan = nullptr;
    simCamera_pWorldCamera = nullptr;
    cuiStatusBar_pOutput = nullptr;
    gameString_Shutdown();
}

// Numbers with a text of their own, the user's own text and numbers out of range. An unknown aura
// gives the text for "unknown", while a stat number without a text gives null, which callers have
// to check for.
TEST_F(Damage, AurasAndStatTexts)
{
    actor->SetPredefinedAura(3);
    EXPECT_STREQ(actor->GetAuraText(), gameString_Get("ACTOR_AURA_ANGRY"));
    actor->SetPredefinedAura(34);
    EXPECT_STREQ(actor->GetAuraText(), gameString_Get("ACTOR_AURA_USERDEFINED"));
    actor->SetAura("brooding");
    EXPECT_STREQ(actor->GetAuraText(), "brooding");
    actor->SetPredefinedAura(200);
    EXPECT_STREQ(actor->GetAuraText(), gameString_Get("ACTOR_AURA_UNKNOWN"));
    EXPECT_STREQ(rpgActor_GetStatText(RPG_STAT_WITS), gameString_Get("RPG_STAT_WITS"));
    EXPECT_EQ(rpgActor_GetStatText(19), nullptr);
    EXPECT_EQ(rpgActor_GetStatText(-1), nullptr);
}

// Corpses in the sample hall: who is taken away, and where a revival
// leaves them.
class Corpses : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        Templates({{"walker", sampleLevel_WalkerMods("0")}});
    }
    // Places an actor at (40, 128) with 50 health and an AI state whose current and default mode
    // are the same. Returns null when placing fails. The default mode is what decides below
    // whether the corpse is taken away and where a revival puts it.
    GameActor* Walker(uint32_t defaultMode)
    {
        GameActor* a = static_cast<GameActor*>(Place("walker", 40, 128));
        if (!a) return nullptr;
        a->maxHealth = a->health = 50.0f;
        a->pAIState = new AIState;
        a->pAIState->pActor = a;
        a->pAIState->mode = a->pAIState->defaultMode = defaultMode;
        return a;
    }
    // Away from where the level put it, and caught up in a fight.
    static void Wander(GameActor* a, GameWorld* w)
    {
        a->matrix.pos = {140.0f, 128.0f, 0.0f};
        // Writing the position does not move the actor to another sector, so that is set by hand.
        // The point looked up lies one unit above the floor height of the position.
        a->SetSector(w->FindSectorOfPoint({140.0f, 128.0f, 1.0f}));
        // Differs from both default modes used below, so a return to the default can be told from
        // a mode that was never changed.
        a->pAIState->mode = AIMODE_AFRAID;
    }
};

TEST_F(Corpses, ARevivedActorIsNotTakenAwayAndTakesUpItsOwnWaysAgain)
{
    // A fighter's corpse is taken away 35 s after death; alive again, it stays.
    GameActor* fighter = Walker(AIMODE_ENEMYSEARCH);
    ASSERT_NE(fighter, nullptr);
    Wander(fighter, w);
    ASSERT_EQ(fighter->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 60.0f, 0), 1);
    // Death sets the time of removal 35000 ms ahead; 0 in expireTime means that no removal is due.
    EXPECT_EQ(fighter->expireTime, stdClock.gameTime + 35000);
    ASSERT_EQ(fighter->Revive(1.0f, 1.0f, 0, 0), 1);
    ASSERT_EQ(fighter->expireTime, 0u);
    EXPECT_EQ(fighter->pAIState->mode, AIMODE_ENEMYSEARCH);
    // It gets up where it fell.
    EXPECT_FLOAT_EQ(fighter->matrix.pos.x, 140.0f);
    // 40000 ms is past the 35000 set at death, so a removal that the revival failed to cancel
    // would happen in the next frame.
    stdClock.gameTime += 40000;
    Frame(0.05f);
    EXPECT_FALSE(fighter->IsDestroyed());

    // A pedestrian's corpse stays, and a revival puts it back where it was placed.
    GameActor* walker = Walker(AIMODE_PEDWANDER);
    ASSERT_NE(walker, nullptr);
    Wander(walker, w);
    ASSERT_EQ(walker->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 60.0f, 0), 1);
    EXPECT_EQ(walker->expireTime, 0u);
    ASSERT_EQ(walker->Revive(1.0f, 1.0f, 0, 0), 1);
    EXPECT_FLOAT_EQ(walker->matrix.pos.x, 40.0f);
    EXPECT_FLOAT_EQ(walker->matrix.pos.y, 128.0f);
    // The sector has to go back along with the position, or the actor would stand in one place and
    // be listed in another.
    EXPECT_EQ(walker->pSector, w->FindSectorOfPoint({40.0f, 128.0f, 1.0f}));
    EXPECT_EQ(walker->pAIState->mode, AIMODE_PEDWANDER);
}

}  // namespace

// An effect table whose frenzy effects raise the frenzy stat again as they
// are taken off: clearing the effects of the dying (and of the revived) ends,
// and a corpse does not frenzy.
TEST_F(Damage, ClearingEffectsThatRaiseTheFrenzyEnds)
{
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    KedWriter w;
    // With the base at 100 this brings the stat to 50, so the actor is calm only as long as the
    // effect lasts.
    w.Add({"ef_calm", "none", 0, "none", 3, RPG_STAT_FRENZY, 5, 0, 0, 0, 0, {-50, -50, -50, -50, -50, -50}});
    // Taking ef_calm off returns the stat to 100 and may start a frenzy, which adds this effect
    // and makes it 99. Taking this one off makes it 100 again, and so on: a clearing that ran
    // until the list was empty would not end.
    w.Add({"ef_decreasefrenzyfast", "none", 0, "none", 3, RPG_STAT_FRENZY, 5, 0, 0, 0, 0, {-1, -1, -1, -1, -1, -1}});
    ASSERT_EQ(rpgEffects_LoadText(w.text.data(), w.text.size()), 2);
    auto calm = [&] {
        Reset(0);
        actor->baseStats[RPG_STAT_FRENZY] = 100.0f;
        ASSERT_NE(actor->AddEffectByLevel("ef_calm", 0, 0, 0, 0, 0, 0.0f), 0u);
        ASSERT_EQ(actor->stats[RPG_STAT_FRENZY], 50.0f);
    };
    // Counts only live instances, since the list can also hold ones that are no longer live.
    auto live = [&] {
        int n = 0;
        for (RpgEffectInstance* i = actor->pEffects; i; i = i->pNext) n += i->IsLive() ? 1 : 0;
        return n;
    };
    calm();
    // Called directly with an amount of 0, so the death does not depend on a blow, which would
    // stir the frenzy by itself.
    EXPECT_EQ(actor->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 0.0f, 0), 1);
    EXPECT_TRUE(actor->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_EQ(live(), 0);

    calm();
    actor->ClearEffects(0);
    // The actor is alive here, so losing ef_calm may rightly start one frenzy, and the single
    // effect that it brings may remain.
    EXPECT_LE(live(), 1);
}
