// Attacks in the sample level's hall and cellar: closing to reach, the swing,
// the blow with its to-hit margin, criticals and staking, damage dice, the
// missile's spread, projectiles striking, explosions hurting by distance and
// not through walls, and the combat log line.

#include "Game/Sim/simCombat.h"

#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/sampleLevelFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simThing.h"
#include "Game/UI/cui.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdInput.h"
#include "Gameutil/gameString.h"
#include "support/heardEvents.h"

namespace {

using Heard = HeardEvents;

// The next n uniform draws from a seed, the generator left at that seed.
std::vector<float> Draws(uint32_t seed, int n)
{
    mathMisc_SRand(seed);
    std::vector<float> r;
    for (int i = 0; i < n; ++i) r.push_back(static_cast<float>(mathMisc_Rand()) / 32767.0f);
    mathMisc_SRand(seed);
    return r;
}

void SetAccuracy(GameWeaponMode& m, float accuracy) { std::memcpy(&m.accuracy, &accuracy, sizeof accuracy); }

class Combat : public SampleLevelTest {
protected:
    void SetUp() override
    {
        SampleLevelTest::SetUp();
        ModList fighter = sampleLevel_WalkerMods("0");
        fighter.push_back({"ACTOR_WEAPON", "blade"});
        ModList archer = sampleLevel_WalkerMods("0");
        archer.push_back({"ACTOR_WEAPON", "longbow"});
        ModList duelist = sampleLevel_WalkerMods("7");
        duelist.push_back({"ACTOR_WEAPON", "blade"});
        Templates({{"fighter", fighter},
                   {"duelist", duelist},
                   {"archer", archer},
                   {"blade",
                    {{"type", "5"},
                     {"collide", "0"},
                     {"WEAPON_DAMAGE1", "25"},
                     {"WEAPON_RELOADTIME", "1"},
                     {"WEAPON_MINDISTANCE", "20"},
                     {"WEAPON_MAXDISTANCE", "60"}}},
                   {"dart",
                    {{"type", "4"},
                     {"collide", "1"},
                     {"radius", "2"},
                     {"TEMPLATE_MOVETYPE", "3"},
                     {"PHYSICS_VELOCITY", "0 600 0"},
                     {"PROJECT_DAMAGE", "25"},
                     {"TIMER", "3000"}}},
                   {"longbow",
                    {{"type", "5"},
                     {"collide", "0"},
                     {"WEAPON_FLAGS", "1"},
                     {"WEAPON_RELOADTIME", "1"},
                     {"WEAPON_MINDISTANCE", "20"},
                     {"WEAPON_MAXDISTANCE", "400"},
                     {"WEAPON_PROJECTILE", "dart"}}},
                   {"keg", {{"type", "8"}, {"collide", "2"}, {"radius", "20"}, {"height", "40"}, {"CONTAINERHEALTH", "30"}}},
                   {"wall", {{"type", "2"}, {"collide", "2"}, {"radius", "20"}, {"height", "40"}, {"thingflags", "0x4000"}}},
                   {"blast", {{"type", "10"}, {"collide", "0"}}}});
        codexMessage_SetListener(&heard);
        mainPlatform_combatFlags = 0;
    }
    void TearDown() override
    {
        codexMessage_SetListener(nullptr);
        mainPlatform_combatFlags = 0;
        SampleLevelTest::TearDown();
    }

    // A fighter that takes no soak and has the given dexterity and strength.
    GameActor* Fighter(const char* name, float x, float y, float dexterity = 0.0f, float strength = 0.0f)
    {
        GameThing* t = Place(name, x, y);
        simThing_FindFloors(w);
        EXPECT_NE(t, nullptr);
        GameActor* a = static_cast<GameActor*>(t);
        for (float& s : a->stats) s = 0.0f;
        for (float& s : a->soaks) s = 0.0f;
        a->stats[RPG_STAT_DEXTERITY] = dexterity;
        a->stats[RPG_STAT_STRENGTH] = strength;
        a->health = a->maxHealth = 1000.0f;
        return a;
    }
    // The gap between two things' shapes across the floor.
    static float Gap(const GameThing* a, const GameThing* b)
    {
        return std::hypot(a->matrix.pos.x - b->matrix.pos.x, a->matrix.pos.y - b->matrix.pos.y) - a->radius - b->radius;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) Frame(0.033f);
    }

    Heard heard;
};

// Damage dice: tens of the base are dice of 1 to 10, the rest one share.
TEST_F(Combat, DamageIsWholeDicePlusAShareOfTheRest)
{
    GameActor* a = Fighter("fighter", 40, 128, 0.0f, 0.0f);
    GameWeaponMode& m = a->pWeapon->CurMode();
    const struct {
        uint32_t damage, flags;
        float strength;
        int dice;
        float rest;
    } cases[] = {
        {9, 0, 0.0f, 0, 9.0f},
        {25, 0, 0.0f, 2, 5.0f},
        {5, 0, 20.0f, 2, 5.0f},                          // the strength counts
        {5, SIMCOMBAT_MODE_NOSTRENGTH, 20.0f, 0, 5.0f},  // unless the mode says not
    };
    for (const auto& c : cases) {
        m.damage = c.damage;
        m.flags = c.flags;
        a->stats[RPG_STAT_STRENGTH] = c.strength;
        const std::vector<float> r = Draws(11, c.dice + 1);
        float expected = 0.0f;
        for (int i = 0; i < c.dice; ++i) expected += 1.0f + 9.0f * r[i];
        expected += r[c.dice] * c.rest;
        EXPECT_FLOAT_EQ(simCombat_ComputeDamage(a, a->pWeapon), expected) << c.damage << " " << c.strength;
    }
}

TEST_F(Combat, AnAttackerClosesToReachSwingsAndItsBlowLands)
{
    GameActor* hero = Fighter("fighter", 40, 128);
    GameActor* foe = Fighter("fighter", 220, 128);
    ASSERT_EQ(hero->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(hero->actionMode, ACTION_ATTACK);
    EXPECT_TRUE(hero->IsMoving());
    EXPECT_TRUE(foe->flags & THING_FLAG_HELD);
    // Attacking the one already attacked changes nothing.
    EXPECT_EQ(hero->ActionAttack(foe, 0, 0), ACTION_RESULT_NONE);
    for (int i = 0; i < 300 && hero->actionMode == ACTION_ATTACK; ++i) Frames(1);
    ASSERT_EQ(hero->actionMode, ACTION_SWING);
    EXPECT_LT(Gap(hero, foe), 60.0f);
    EXPECT_GT(Gap(hero, foe), 40.0f);  // it stops as soon as it reaches
    EXPECT_FALSE(hero->IsMoving());
    EXPECT_EQ(heard.Count("beginswing"), 1);
    EXPECT_EQ(hero->busyUntil, stdClock.gameTime + 1000);

    // The key-frame moment of the swing: a margin of 30 and 25 points of dice.
    const std::vector<float> r = Draws(5, 5);
    SetAccuracy(hero->pWeapon->CurMode(), 30.5f / r[0]);
    const float expected = (1.0f + 9.0f * r[2]) + (1.0f + 9.0f * r[3]) + r[4] * 5.0f;
    hero->ReleaseWeapon();
    EXPECT_NEAR(foe->health, 1000.0f - expected, 1e-3f);
    EXPECT_EQ(heard.Count("hit"), 1);

    // The swing ends once the actor is free again.
    stdClock.gameTime = hero->busyUntil;
    Frames(1);
    EXPECT_EQ(hero->actionMode, ACTION_NONE);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The blow that kills tells the scripts of the death, and its hit deals
// nothing more (0); a blow whose foe another struck down while it was on
// its way strikes no one.
TEST_F(Combat, AKillingBlowDealsTheDeathAloneAndABlowAtTheFallenStrikesNoOne)
{
    GameActor* hero = Fighter("fighter", 40, 128);
    GameActor* foe = Fighter("fighter", 220, 128);
    GameActor* other = Fighter("fighter", 40, 60);
    auto swingAt = [&](GameActor* v) {
        ASSERT_EQ(hero->ActionAttack(v, 0, 0), ACTION_RESULT_STARTED);
        for (int i = 0; i < 300 && hero->actionMode == ACTION_ATTACK; ++i) Frames(1);
        ASSERT_EQ(hero->actionMode, ACTION_SWING);
    };
    auto hits = [&] {
        std::vector<float> dealt;
        for (const auto& [e, amount] : heard.amounts)
            if (e == "hit") dealt.push_back(amount);
        return dealt;
    };

    foe->health = 5.0f;
    ASSERT_NO_FATAL_FAILURE(swingAt(foe));
    const std::vector<float> r = Draws(5, 5);
    SetAccuracy(hero->pWeapon->CurMode(), 30.5f / r[0]);
    hero->ReleaseWeapon();
    EXPECT_TRUE(foe->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_TRUE(heard.Has("killed"));
    ASSERT_EQ(hits().size(), 1u);
    EXPECT_FLOAT_EQ(hits()[0], 0.0f);

    // The next foe falls to another's blow while hers is under way.
    stdClock.gameTime = hero->busyUntil;
    Frames(1);
    GameActor* second = Fighter("fighter", 120, 60);
    ASSERT_NO_FATAL_FAILURE(swingAt(second));
    second->Damage(other, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 2000.0f, 1, 0);
    ASSERT_TRUE(second->actorFlags & ACTOR_FLAG_DEAD);
    heard.list.clear();
    Draws(5, 5);
    hero->ReleaseWeapon();
    EXPECT_EQ(hits().size(), 1u) << "no blow lands on the fallen";
    EXPECT_FALSE(heard.Has("damaged"));
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The margin above 60 doubles the blow; a weapon that hurts its kind double
// doubles it again; a margin of 0 misses.
TEST_F(Combat, TheToHitMarginDecidesMissHitAndCritical)
{
    GameActor* hero = Fighter("fighter", 100, 128);
    GameActor* foe = Fighter("fighter", 150, 128);
    const struct {
        int32_t margin;
        uint32_t modeFlags, foeFlags;
        float factor;
    } cases[] = {
        {0, 0, 0, 0.0f},
        {1, 0, 0, 1.0f},
        {60, 0, 0, 1.0f},
        {61, 0, 0, 2.0f},
        {61, SIMCOMBAT_MODE_DOUBLEDAMAGE, SIMCOMBAT_ACTOR_WEAKTOWEAPON, 4.0f},
        {30, SIMCOMBAT_MODE_DOUBLEDAMAGE, SIMCOMBAT_ACTOR_WEAKTOWEAPON, 2.0f},
        {30, SIMCOMBAT_MODE_DOUBLEDAMAGE, 0, 1.0f},
    };
    for (const auto& c : cases) {
        hero->CancelAction(0, 1);
        hero->busyUntil = 0;
        foe->health = 1000.0f;
        foe->actorFlags = c.foeFlags;
        GameWeaponMode& m = hero->pWeapon->CurMode();
        m.flags = c.modeFlags;
        ASSERT_EQ(hero->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
        ASSERT_EQ(hero->actionMode, ACTION_SWING);  // within reach at once
        const std::vector<float> r = Draws(9, 5);
        SetAccuracy(m, (static_cast<float>(c.margin) + 0.5f) / r[0]);
        const float dice = (1.0f + 9.0f * r[2]) + (1.0f + 9.0f * r[3]) + r[4] * 5.0f;
        hero->ReleaseWeapon();
        EXPECT_NEAR(1000.0f - foe->health, dice * c.factor, 1e-3f) << c.margin << " " << c.modeFlags;
    }
}

TEST_F(Combat, AStakingCriticalLeavesTheWeaponInTheVictim)
{
    GameActor* hero = Fighter("fighter", 100, 128);
    GameActor* foe = Fighter("fighter", 150, 128);
    foe->actorType = 0;
    GameWeapon* blade = hero->pWeapon;
    blade->CurMode().flags = SIMCOMBAT_MODE_STAKE;
    ASSERT_EQ(hero->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
    const std::vector<float> r = Draws(21, 6);
    ASSERT_GT(static_cast<int>(r[5] * 100.0f), 0);  // the stake roll beats no resistance
    SetAccuracy(blade->CurMode(), 70.5f / r[0]);
    hero->ReleaseWeapon();
    EXPECT_TRUE(foe->actorFlags & ACTOR_FLAG_STAKED);
    EXPECT_EQ(foe->actionMode, ACTION_STAKED);
    EXPECT_EQ(foe->health, 1000.0f);
    EXPECT_TRUE(blade->IsDestroyed());
    EXPECT_NE(hero->pWeapon, blade);
}

// A melee attack on a moving target closes in to the middle of the band; a
// standing one, or any ranged attack, is struck from the far end.
TEST_F(Combat, ReachIsTheMiddleOfTheBandForAMovingTarget)
{
    const struct {
        const char* attacker;
        bool moving;
        uint32_t mode;
    } cases[] = {
        {"fighter", false, ACTION_SWING},
        {"fighter", true, ACTION_ATTACK},
        {"archer", true, ACTION_SWING},
    };
    for (const auto& c : cases) {
        GameActor* a = Fighter(c.attacker, 100, 128);
        GameActor* t = Fighter("fighter", 177, 128);  // a gap of 45
        if (c.moving) {
            ASSERT_TRUE(t->SendToPos({177, 200, 0}, t->FindFloor({177, 200, 0}), 20.0f));
        }
        EXPECT_EQ(a->ActionAttack(t, 0, 0), ACTION_RESULT_STARTED);
        EXPECT_EQ(a->actionMode, c.mode) << c.attacker << " " << c.moving;
        a->Destroy(1);
        t->Destroy(1);
        Frames(1);
    }
}

TEST_F(Combat, AMissileSpreadsByItsShootersAimAndFliesStraightWhenItIsSure)
{
    GameActor* archer = Fighter("archer", 40, 128, 20.0f);
    GameActor* foe = Fighter("fighter", 220, 128);
    GameWeaponMode& m = archer->pWeapon->CurMode();
    Vector3 aim;
    foe->GetAimPoint(&aim);
    EXPECT_FLOAT_EQ(aim.z, foe->matrix.pos.z + 36.0f);

    auto shoot = [&](float accuracy, uint32_t seed) -> GameProjectile* {
        archer->CancelAction(0, 1);
        archer->busyUntil = 0;
        SetAccuracy(m, accuracy);
        EXPECT_EQ(archer->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
        EXPECT_EQ(archer->actionMode, ACTION_SWING);
        GameThing* before = w->pWorldThings;
        mathMisc_SRand(seed);
        archer->ReleaseWeapon();
        for (GameThing* t = w->pWorldThings; t && t != before; t = t->pNextInWorld)
            if (t->type == THING_TYPE_PROJECTILE) return static_cast<GameProjectile*>(t);
        for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
            if (t->type == THING_TYPE_PROJECTILE && !t->IsDestroyed() && t->matrix.pos.x < 50.0f)
                return static_cast<GameProjectile*>(t);
        return nullptr;
    };

    // Accuracy and dexterity of 100: at the aim point exactly.
    GameProjectile* sure = shoot(80.0f, 3);
    ASSERT_NE(sure, nullptr);
    EXPECT_EQ(sure->ownerGUID, archer->guid);
    EXPECT_TRUE(sure->flags & THING_FLAG_LOCAL);
    Vector3 fire = archer->matrix.pos;
    Vector3 d = mathVector_Diff3(aim, fire);
    mathVector_Normalize3(&d);
    EXPECT_NEAR(mathVector_Dot3(sure->matrix.y, d), 1.0f, 1e-5f);
    const Vector3 v = sure->move.physics.velocity;
    EXPECT_NEAR(mathVector_Dot3(v, d), 600.0f, 0.05f);  // its speed along its facing
    sure->Destroy(1);

    // Accuracy 30 and dexterity 20: a = 100 - (100 r + 50), turned by up to
    // 15 degrees times a / 100 in pitch and yaw.
    uint32_t seed = 1;
    while (Draws(seed, 1)[0] > 0.3f) ++seed;
    const std::vector<float> r = Draws(seed, 3);
    const float a = 100.0f - (100.0f * r[0] + 50.0f);
    ASSERT_GT(a, 0.0f);
    Matrix34 expected;
    mathMatrix_LookAt(&expected, fire, aim, 0.0f);
    const float s = 0.01f * a;
    mathMatrix_RotateLocal(&expected, {(30.0f * r[2] - 15.0f) * s, 0.0f, (30.0f * r[1] - 15.0f) * s});
    GameProjectile* spread = shoot(30.0f, seed);
    ASSERT_NE(spread, nullptr);
    EXPECT_NEAR(spread->matrix.y.x, expected.y.x, 1e-5f);
    EXPECT_NEAR(spread->matrix.y.y, expected.y.y, 1e-5f);
    EXPECT_NEAR(spread->matrix.y.z, expected.y.z, 1e-5f);
    EXPECT_LT(mathVector_Dot3(spread->matrix.y, d), 1.0f - 1e-6f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(Combat, AShotAtAPointAndAShooterGoneInFlight)
{
    GameActor* archer = Fighter("archer", 40, 128, 100.0f);
    GameActor* foe = Fighter("fighter", 220, 128);
    // At a point: no target thing is ever read.
    ASSERT_EQ(archer->ActionAttackPos({200, 60, 30}, 0, 0), ACTION_RESULT_STARTED);
    EXPECT_EQ(archer->actionMode, ACTION_SWING);
    archer->ReleaseWeapon();
    int flying = 0;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) flying += t->type == THING_TYPE_PROJECTILE;
    EXPECT_EQ(flying, 1);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    // At the foe, and the shooter is gone before the missile lands: the hit
    // rolls without it and still lands.
    archer->CancelAction(0, 1);
    archer->busyUntil = 0;
    ASSERT_EQ(archer->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
    archer->ReleaseWeapon();
    archer->Destroy(1);
    for (int i = 0; i < 30 && foe->health == 1000.0f; ++i) Frames(1);
    EXPECT_LT(foe->health, 1000.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(Combat, AProjectileSparesItsOwnerAndThePartysOwn)
{
    GameActor* archer = Fighter("archer", 40, 128);
    GameActor* other = Fighter("fighter", 120, 128);
    GameProjectile* p =
        simCombat_CreateProjectile(gameutilTemplate_Find("dart"), &archer->matrix, archer, archer->guid);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(simCombat_ProjectileTouch(p, archer), 0);
    EXPECT_FALSE(p->IsDestroyed());
    // Two party members: the missile passes on.
    archer->type = other->type = THING_TYPE_PLAYER;
    archer->actorFlags |= ACTOR_FLAG_INPARTY;
    other->actorFlags |= ACTOR_FLAG_INPARTY;
    EXPECT_EQ(p->HitThing(other, nullptr), 0);
    EXPECT_FALSE(p->IsDestroyed());
    other->actorFlags &= ~ACTOR_FLAG_INPARTY;
    EXPECT_EQ(simCombat_ProjectileTouch(p, other), 1);
    EXPECT_TRUE(p->IsDestroyed());
    EXPECT_LT(other->health, 1000.0f);
    archer->type = other->type = THING_TYPE_ACTOR;
    // Something that is no projectile is not made as one.
    EXPECT_EQ(simCombat_CreateProjectile(gameutilTemplate_Find("keg"), &archer->matrix, archer, 0), nullptr);
}

TEST_F(Combat, TheLogLineNamesBothSidesAndFitsItsBuffer)
{
    GameActor* hero = Fighter("fighter", 40, 128);
    GameActor* foe = Fighter("fighter", 100, 128);
    ASSERT_EQ(gameString_Startup(), 1);
    hero->pName = "Anna";
    foe->pName = "Wolf";
    std::strcpy(hero->descriptionKey, "name_anna");
    std::strcpy(foe->descriptionKey, "name_wolf");
    gameString_Add("RPG_HIT", "%A hits %T.");
    EXPECT_EQ(std::string(simCombat_FormatHit(hero, foe, 12.0f, 9.0f, 0.0f)), "Anna hits Wolf. (12) - 3 = 9)");
    EXPECT_EQ(std::string(simCombat_FormatHit(hero, foe, 24.0f, 20.0f, 2.0f)), "Anna hits Wolf. (12.0 * 2) - 4 = 20)");
    // A projectile's line names its shooter; one without a shooter, none.
    GameProjectile* p = simCombat_CreateProjectile(gameutilTemplate_Find("dart"), &hero->matrix, hero, hero->guid);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::string(simCombat_FormatHit(p, foe, 48.0f, 48.0f, 4.0f)), "Anna hits Wolf. (12.0 * 4) - 0 = 48)");
    p->ownerGUID = 0;
    EXPECT_EQ(std::string(simCombat_FormatHit(p, foe, 1.0f, 1.0f, 0.0f)), "");
    // A thing that is no actor causes the hit without being named. Its text
    // as long as the line: cut so that the figures still end it.
    gameString_Add("RPG_NOCAUSEHIT", std::string(3000, 'x').c_str());
    const std::string line = simCombat_FormatHit(Place("keg", 60, 60), foe, 12.0f, 9.0f, 0.0f);
    EXPECT_EQ(line.size(), 1023u);
    EXPECT_EQ(line.substr(line.size() - 14), " (12) - 3 = 9)");
    gameString_Shutdown();
}

// ---------------------------------------------------------------------------
// Explosions.

class Blasts : public Combat {
protected:
    GameExplosion* Blast(float x, float y, uint32_t minDamage, uint32_t maxDamage, float radius)
    {
        GameExplosion* e = static_cast<GameExplosion*>(Place("blast", x, y));
        EXPECT_NE(e, nullptr);
        e->minDamage = minDamage;
        e->maxDamage = maxDamage;
        e->damageRadius = radius;
        return e;
    }
};

TEST_F(Blasts, AnExplosionHurtsLessWithDistance)
{
    GameExplosion* e = Blast(128, 128, 10, 50, 100.0f);
    GameActor* centre = Fighter("fighter", 128, 128);
    GameActor* half = Fighter("fighter", 178, 128);
    GameActor* far = Fighter("fighter", 128, 10);  // beyond the radius and its own
    GameContainer* keg = static_cast<GameContainer*>(Place("keg", 128, 203));
    e->Explode();
    EXPECT_NEAR(1000.0f - centre->health, 50.0f, 1e-3f);
    EXPECT_NEAR(1000.0f - half->health, 30.0f, 1e-3f);
    EXPECT_EQ(far->health, 1000.0f);
    // 75 away (the edge of its own shape inside the radius): 20 of 30.
    EXPECT_NEAR(keg->containerHealth, 30.0f - 20.0f, 1e-3f);
    // Flags spare kinds.
    e->explosionFlags = EXPLOSION_FLAG_SPAREACTORS | EXPLOSION_FLAG_SPARECONTAINERS;
    centre->health = 1000.0f;
    e->Explode();
    EXPECT_EQ(centre->health, 1000.0f);
    EXPECT_NEAR(keg->containerHealth, 10.0f, 1e-3f);
}

TEST_F(Blasts, NotThroughAWallNorPastAPropThatBlocksBlasts)
{
    // In the hall, 72 from the blast on either side of the wall to the cellar.
    GameExplosion* e = Blast(230, 40, 10, 50, 100.0f);
    GameActor* cellar = Fighter("fighter", 290, 80);
    GameActor* hall = Fighter("fighter", 230, 112);
    e->Explode();
    EXPECT_EQ(cellar->health, 1000.0f);
    EXPECT_NEAR(1000.0f - hall->health, 28.0f / 100.0f * 40.0f + 10.0f, 1e-3f);

    GameExplosion* f = Blast(60, 128, 10, 50, 100.0f);
    GameActor* behind = Fighter("fighter", 140, 128);
    GameThing* shield = Place("wall", 100, 128);
    f->Explode();
    EXPECT_EQ(behind->health, 1000.0f);
    shield->flags &= ~THING_FLAG_BLOCKSBLAST;
    f->Explode();
    EXPECT_LT(behind->health, 1000.0f);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// Without a repeat interval a blast goes off once, however long its
// explosion lives on; with one it goes off again at each interval.
TEST_F(Blasts, OneBlastWithoutARepeatIntervalAndOneAtEachIntervalWithOne)
{
    for (const uint32_t repeat : {0u, 100u}) {
        SCOPED_TRACE(repeat);
        GameExplosion* e = Blast(128, 128, 10, 10, 100.0f);
        e->repeatTime = repeat;
        e->nextEventTime = stdClock.gameTime + 1000000;  // its script's next event far off
        GameActor* near = Fighter("fighter", 150, 128);
        for (int i = 0; i < 5; ++i) {
            e->Update();
            stdClock.gameTime += 100;
        }
        EXPECT_NEAR(1000.0f - near->health, repeat ? 50.0f : 10.0f, 1e-3f);
        e->Destroy(1);
        near->Destroy(1);
        gameThing_FreePending();
    }
}

TEST_F(Blasts, AnExplosionWithoutAScriptGoesQuietly)
{
    GameExplosion* e = Blast(128, 128, 0, 0, 100.0f);
    const uint32_t guid = e->guid;
    Frames(2);
    EXPECT_EQ(gameThing_FindByGUID(guid), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace

// With the repeat option and the button held, the swing goes on at the thing
// under the mouse: for a body the player possesses, but not for a lead the
// AI drives.
TEST_F(Combat, AHeldButtonRepeatsTheAttackUnlessTheAIDrivesTheLead)
{
    GameActor* hero = Fighter("fighter", 100, 128);
    GameActor* foe = Fighter("fighter", 160, 128);
    hero->team = 1;  // sides apart: a foe, not an ally
    foe->team = 2;
    const uint32_t savedOptions = gameOptions.flags[0];
    gameOptions.flags[0] |= GAMEOPTIONS_REPEATATTACK;
    AIState state;
    state.pActor = hero;
    hero->pAIState = &state;
    SetCurrentControl(hero);
    cui_pRolloverThing = foe;
    stdInput_aKeys[STDINPUT_MOUSE_LEFT].down = 0x80;
    for (const auto& [flags, bLead, bRepeats] : {std::tuple{AISTATE_POSSESSED, false, true},
                                                 std::tuple{AISTATE_POSSESSED, true, false}}) {
        state.flags = flags;
        rpgParty.pCurrent = bLead ? static_cast<GamePlayer*>(static_cast<GameThing*>(hero)) : nullptr;
        hero->CancelAction(0, 1);
        hero->busyUntil = 0;
        ASSERT_EQ(hero->ActionAttack(foe, 0, ACTION_FLAG_ONLYINREACH), ACTION_RESULT_STARTED);
        ASSERT_EQ(hero->actionMode, ACTION_SWING);
        stdClock.gameTime = hero->busyUntil;
        Frames(1);
        EXPECT_EQ(hero->actionMode != ACTION_NONE, bRepeats) << bLead;
    }
    stdInput_aKeys[STDINPUT_MOUSE_LEFT].down = 0;
    cui_pRolloverThing = nullptr;
    rpgParty.pCurrent = nullptr;
    hero->pAIState = nullptr;
    SetCurrentControl(nullptr);
    gameOptions.flags[0] = savedOptions;
}

// The line of fire, off the axes, against a brute-force walk along the shot:
// an actor whose cylinder the line crosses blocks it, a prop never does.
TEST_F(Combat, TheLineOfFireIsBlockedByAnActorItCrossesAndNoOtherThing)
{
    GameActor* archer = Fighter("archer", 30, 40);
    GameActor* foe = Fighter("fighter", 222, 207);
    GameActor* blocker = Fighter("fighter", 20, 230);
    GameThing* prop = Place("wall", 20, 200);
    ASSERT_NE(prop, nullptr);
    Vector3 fire, aim;
    archer->GetFirePos(&fire);
    foe->GetAimPoint(&aim);
    ASSERT_TRUE(archer->HasLineOfFire(foe));
    int blocked = 0, clear = 0;
    for (float x = 37.0f; x < 250.0f; x += 13.0f)
        for (float y = 23.0f; y < 250.0f; y += 11.0f) {
            const float toShooter = std::hypot(x - fire.x, y - fire.y);
            const float toFoe = std::hypot(x - aim.x, y - aim.y);
            if (toShooter < 40.0f || toFoe < 40.0f) continue;
            // The nearest the shot comes to the blocker's axis, step by step.
            float nearest = 1e9f;
            for (int i = 0; i <= 4000; ++i) {
                const float k = static_cast<float>(i) / 4000.0f;
                nearest = std::fmin(nearest, std::hypot(fire.x + (aim.x - fire.x) * k - x,
                                                        fire.y + (aim.y - fire.y) * k - y));
            }
            if (std::fabs(nearest - blocker->radius) < 1.0f) continue;
            const bool bCrossed = nearest < blocker->radius;
            blocker->SetPos({x, y, 0.0f});
            prop->SetPos({x, y, 0.0f});
            EXPECT_EQ(archer->HasLineOfFire(foe), !bCrossed) << x << ", " << y;
            (bCrossed ? blocked : clear) += 1;
        }
    EXPECT_GT(blocked, 5);
    EXPECT_GT(clear, 50);
    EXPECT_FALSE(archer->HasLineOfFire(nullptr));
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A repeating attack that goes on from a client's word sets its motion back
// to the repeat tag, and the key cursors with it.
TEST_F(Combat, ARepeatingAttackGoesBackToItsRepeatTag)
{
    GameActor* archer = Fighter("archer", 40, 128, 100.0f);
    GameActor* foe = Fighter("fighter", 220, 128);
    archer->pWeapon->CurMode().flags |= SIMCOMBAT_MODE_REPEATING;
    ASSERT_EQ(archer->ActionAttack(foe, 0, ACTION_FLAG_ONLYINREACH), ACTION_RESULT_STARTED);
    ASSERT_EQ(archer->actionMode, ACTION_SWING);
    // The shot's motion has played past its repeat tag.
    RenderModelInstance model{};
    model.pMixer = renderKeyframe_CreateMixer(1, archer->guid, nullptr);
    ASSERT_NE(model.pMixer, nullptr);
    RenderKeyTag tags[] = {{3.0f, 4}, {6.0f, 17}, {8.0f, 5}};
    RenderKeyframeCurve curve{};
    RenderKeyframe shoot{};
    shoot.duration = 10.0f;
    shoot.numCurves = 1;
    shoot.pCurves = &curve;
    shoot.numKeyTags = 3;
    shoot.pKeyTags = tags;
    model.pMixer->action.pAnim = &shoot;
    model.pMixer->action.curFrame = 9.0f;
    model.pMixer->action.pCursors[0] = 1;
    archer->pRenderModel = &model;
    archer->ContinueAttack(foe, foe->matrix.pos);
    EXPECT_EQ(archer->actionMode, ACTION_SWING);
    EXPECT_FLOAT_EQ(model.pMixer->action.curFrame, 6.0f);
    EXPECT_EQ(model.pMixer->action.pCursors[0], 0u);
    archer->pRenderModel = nullptr;
    model.pMixer->action.pAnim = nullptr;
    renderKeyframe_FreeMixer(model.pMixer);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The defence of the to-hit roll, worked by hand: a defender that is
// disabled or feeding loses 30; a player striking from behind takes 20 x d
// off, d the dot product of the two facings, once d is above 0.2. The roll
// is set to fall 10.5 short of the defence (or 45.5 above it) before these.
TEST_F(Combat, TheDefenceFallsForTheDisabledTheFeedingAndABlowFromBehind)
{
    const struct {
        const char* attacker;
        float gap;       // attack - defence before the changes
        uint32_t state;  // the defender's actor state
        uint32_t action;
        float facing;    // the dot product of the facings
        float factor;    // 0 a miss, 1 a hit, 2 a critical
    } cases[] = {
        {"fighter", -10.5f, 0, ACTION_NONE, 1.0f, 0.0f},  // no player: the back does not count
        {"fighter", -10.5f, ACTOR_STATE_DISABLED, ACTION_NONE, -1.0f, 1.0f},   // margin 19
        {"fighter", -10.5f, 0, ACTION_FEEDING, -1.0f, 1.0f},
        {"fighter", -10.5f, 0, ACTION_FEEDINGALLY, -1.0f, 1.0f},
        {"fighter", 45.5f, ACTOR_STATE_DISABLED, ACTION_NONE, -1.0f, 2.0f},    // margin 75
        {"duelist", -10.5f, 0, ACTION_NONE, -1.0f, 0.0f},   // face to face
        {"duelist", -10.5f, 0, ACTION_NONE, 0.2f, 0.0f},    // not above 0.2
        {"duelist", -10.5f, 0, ACTION_NONE, 0.5f, 0.0f},    // margin trunc(-0.5) = 0
        {"duelist", -10.5f, 0, ACTION_NONE, 0.6f, 1.0f},    // margin trunc(1.5) = 1
        {"duelist", -10.5f, 0, ACTION_NONE, 1.0f, 1.0f},    // margin 9
        {"duelist", 45.5f, 0, ACTION_NONE, 1.0f, 2.0f},     // margin 65
    };
    for (const auto& c : cases) {
        GameActor* hero = Fighter(c.attacker, 100, 128);
        GameActor* foe = Fighter("fighter", 150, 128, 40.0f);
        ASSERT_EQ(hero->IsPlayer(), std::string(c.attacker) == "duelist");
        ASSERT_EQ(hero->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
        ASSERT_EQ(hero->actionMode, ACTION_SWING);
        ASSERT_NEAR(hero->matrix.y.x, 1.0f, 1e-5f);  // it faces the foe along x
        const float side = std::sqrt(1.0f - c.facing * c.facing);
        foe->matrix.y = {c.facing, side, 0.0f};
        foe->matrix.x = {side, -c.facing, 0.0f};
        foe->actorState |= c.state;
        foe->actionMode = c.action;
        const std::vector<float> r = Draws(17, 5);
        SetAccuracy(hero->pWeapon->CurMode(), (c.gap + r[1] * 40.0f) / r[0]);
        const float dice = (1.0f + 9.0f * r[2]) + (1.0f + 9.0f * r[3]) + r[4] * 5.0f;
        hero->ReleaseWeapon();
        EXPECT_NEAR(1000.0f - foe->health, dice * c.factor, 1e-3f)
            << c.attacker << " " << c.gap << " " << c.state << " " << c.action << " " << c.facing;
        foe->actionMode = ACTION_NONE;
        hero->Destroy(1);
        foe->Destroy(1);
        Frames(1);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The refusals of an attack, in the order they are tried.
TEST_F(Combat, AnAttackIsRefusedByWhatStandsInItsWay)
{
    enum Kind { Busy, Locked, Unarmed, DeadFoe, NoClickFoe, DestroyedFoe, Itself };
    const struct {
        Kind kind;
        uint32_t result;
    } cases[] = {
        {Busy, ACTION_RESULT_BUSY},  {Locked, ACTION_RESULT_FAILED},     {Unarmed, ACTION_RESULT_FAILED},
        {DeadFoe, ACTION_RESULT_FAILED}, {NoClickFoe, ACTION_RESULT_FAILED}, {DestroyedFoe, ACTION_RESULT_NONE},
        {Itself, ACTION_RESULT_FAILED},
    };
    for (const auto& c : cases) {
        GameActor* hero = Fighter("fighter", 100, 128);
        GameActor* foe = Fighter("fighter", 150, 128);
        GameWeapon* blade = hero->pWeapon;
        switch (c.kind) {
            case Busy: hero->busyUntil = stdClock.gameTime + 100; break;
            case Locked: hero->actorFlags |= ACTOR_FLAG_LOCKED; break;
            case Unarmed: hero->pWeapon = nullptr; break;
            case DeadFoe: foe->actorFlags |= ACTOR_FLAG_DEAD; break;
            case NoClickFoe: foe->actorFlags |= ACTOR_FLAG_NOCLICK; break;
            case DestroyedFoe: foe->flags |= THING_FLAG_DESTROYED; break;
            case Itself: break;
        }
        GameThing* target = c.kind == Itself ? static_cast<GameThing*>(hero) : foe;
        EXPECT_EQ(hero->ActionAttack(target, 0, 0), c.result) << c.kind;
        EXPECT_EQ(hero->actionMode, ACTION_NONE) << c.kind;
        EXPECT_EQ(hero->ActionAttackPos(foe->matrix.pos, 0, 0),
                  c.kind == Busy ? ACTION_RESULT_BUSY
                                 : (c.kind == Locked || c.kind == Unarmed ? ACTION_RESULT_FAILED : ACTION_RESULT_STARTED))
            << c.kind;
        hero->pWeapon = blade;
        hero->CancelAction(0, 1);
        foe->flags &= ~THING_FLAG_DESTROYED;
        foe->actorFlags &= ~(ACTOR_FLAG_DEAD | ACTOR_FLAG_NOCLICK);
        hero->actorFlags &= ~ACTOR_FLAG_LOCKED;
        hero->busyUntil = 0;
        hero->Destroy(1);
        foe->Destroy(1);
        Frames(1);
    }
}

// A missile's flight, off the axes, against a brute-force walk along its
// straight path: it strikes the actor whose cylinder (widened by its own
// radius) the path enters, and passes one it misses, over or beside.
TEST_F(Combat, AMissileStrikesWhatItsPathCrossesAndPassesWhatItMisses)
{
    GameActor* archer = Fighter("archer", 30, 40);
    GameActor* foe = Fighter("fighter", 170, 150);
    GameTemplate* dart = gameutilTemplate_Find("dart");
    ASSERT_NE(dart, nullptr);
    const Vector3 fire = {30.0f, 40.0f, 20.0f};
    const Vector3 axis = foe->matrix.pos;
    const float reach = foe->radius + 2.0f;
    int struck = 0, passed = 0;
    for (float dx = -41.0f; dx <= 41.0f; dx += 6.5f)
        for (const float z : {10.0f, 50.0f, 85.0f, 120.0f}) {
            const Vector3 aim = {axis.x + dx, axis.y - dx * 0.6f, z};
            Vector3 dir = mathVector_Diff3(aim, fire);
            mathVector_Normalize3(&dir);
            // How far the path keeps clear of the foe's widened cylinder.
            float clearance = 1e9f;
            for (int i = 0; i <= 20000; ++i) {
                const float s = 0.02f * static_cast<float>(i);
                const Vector3 p = {fire.x + dir.x * s, fire.y + dir.y * s, fire.z + dir.z * s};
                const float side = std::hypot(p.x - axis.x, p.y - axis.y) - reach;
                const float below = axis.z - 2.0f - p.z, above = p.z - (axis.z + foe->height + 2.0f);
                clearance = std::fmin(clearance, std::fmax(side, std::fmax(below, above)));
            }
            if (std::fabs(clearance) < 1.5f) continue;
            const bool bCrosses = clearance < 0.0f;
            foe->health = 1000.0f;
            Matrix34 m;
            mathMatrix_LookAt(&m, fire, aim, 0.0f);
            m.pos = fire;
            GameProjectile* p = simCombat_CreateProjectile(dart, &m, archer, archer->guid);
            ASSERT_NE(p, nullptr);
            const uint32_t guid = p->guid;
            // Half a second takes it past the foe and into a wall.
            for (int i = 0; i < 15; ++i) {
                Frames(1);
                if (GameThing* t = gameThing_FindByGUID(guid); !t || t->IsDestroyed()) break;
            }
            if (GameThing* t = gameThing_FindByGUID(guid); t && !t->IsDestroyed()) t->Destroy(1);
            EXPECT_EQ(foe->health < 1000.0f, bCrosses) << dx << ", " << z << " clearance " << clearance;
            (bCrosses ? struck : passed) += 1;
            Frames(1);
        }
    EXPECT_GT(struck, 5);
    EXPECT_GT(passed, 5);
    EXPECT_EQ(archer->health, 1000.0f);
}

// A swing of a throwable mode becomes a wrestling throw when both have the
// throw's motions: the victim is set down ahead of the thrower and both
// are free again once their motions are done; without the victim's motion
// the swing goes on as a blow.
TEST_F(Combat, AThrowSetsTheVictimDownAheadOfTheThrower)
{
    GameMotion throwing[] = {{238, nullptr, 0}};
    GameMotion thrown[] = {{243, nullptr, 0}};
    GameMotionSet thrower{}, victim{};
    thrower.numMotions = victim.numMotions = 1;
    thrower.aMotions = throwing;
    victim.aMotions = thrown;
    for (const bool bVictimMotion : {true, false}) {
        GameActor* hero = Fighter("fighter", 100, 128);
        GameActor* foe = Fighter("fighter", 150, 140);
        hero->pMotionSet = &thrower;
        foe->pMotionSet = bVictimMotion ? &victim : &thrower;
        GameWeapon* blade = hero->pWeapon;
        blade->CurMode().flags |= SIMCOMBAT_MODE_THROWABLE;
        blade->throwType = 1;
        blade->throwDist = 40.0f;
        blade->throwChance = 0.0f;  // never by chance: the swing below forces it
        ASSERT_EQ(hero->ActionAttack(foe, 0, 0), ACTION_RESULT_STARTED);
        ASSERT_EQ(hero->actionMode, ACTION_SWING);
        hero->busyUntil = stdClock.gameTime;
        hero->BeginSwing(0, 1);
        if (!bVictimMotion) {
            EXPECT_EQ(hero->actionMode, ACTION_SWING);
            EXPECT_EQ(foe->actionMode, ACTION_NONE);
        } else {
            EXPECT_EQ(hero->actionMode, ACTION_THROWING);
            EXPECT_EQ(foe->actionMode, ACTION_THROWN);
            const Vector3 at = {hero->matrix.pos.x + hero->matrix.y.x * 40.0f,
                                hero->matrix.pos.y + hero->matrix.y.y * 40.0f, hero->matrix.pos.z};
            EXPECT_NEAR(foe->matrix.pos.x, at.x, 1e-3f);
            EXPECT_NEAR(foe->matrix.pos.y, at.y, 1e-3f);
            // Each faces the other.
            EXPECT_GT(hero->matrix.y.y, 0.1f);
            EXPECT_NEAR(mathVector_Dot3(hero->matrix.y, foe->matrix.y), -1.0f, 1e-3f);
            Frames(1);
            EXPECT_EQ(hero->actionMode, ACTION_NONE);
            EXPECT_EQ(foe->actionMode, ACTION_NONE);
        }
        hero->pMotionSet = foe->pMotionSet = nullptr;
        hero->Destroy(1);
        foe->Destroy(1);
        Frames(1);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}
