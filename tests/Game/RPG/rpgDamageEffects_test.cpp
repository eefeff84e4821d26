// What a hurt or dying actor shows: the hurt reaction and its gate, blood at
// the bone a blow came from, the bone visuals of each damage type, gibs,
// beheading, bursting, the death motion, the skeleton of a dying Corvane,
// and what a corpse leaves behind. The random numbers are fixed by seed.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgActor.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simAttachment.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "math/mathMisc.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kedWriter.h"
#include "support/kmsWriter.h"
#include "support/kodWriter.h"
#include "support/kttWriter.h"
#include "support/motionModules.h"

namespace {

// A body of five bones in a chain (root, spine, neck, head, arm), each set
// off from its parent off every axis, so that their world places differ.
const float kRest[5][3] = {{0, 0, 0}, {1.5f, -0.5f, 20}, {-0.5f, 1, 18}, {0.5f, 0.5f, 8}, {12, -3, -6}};

KodModel Body(int numBones)
{
    KodModel m = kodWriter_MakeStrip("stone");
    m.bones.clear();
    for (int b = 0; b < numBones; ++b) {
        KodBone bone;
        for (int i = 0; i < 3; ++i) bone.rest[i] = kRest[b][i];
        bone.parent = static_cast<int16_t>(b - 1);
        m.bones.push_back(bone);
    }
    for (KodVertex& v : m.vertices) v.bone = 0;
    return m;
}

// The motions of the body's set, each 15 frames (500 ms at rate 30).
void PutMotionSet(const std::string& set, const std::vector<std::string>& motions)
{
    KmsWriter w = kmsWriter_OwnAnimations(motions);
    w.Tag("Neck", 2);
    w.Tag("Head", 3);
    kmsWriter_PutSet(set, w);
}

class DamageEffects : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        gameOptions = GameOptions{};
        ASSERT_TRUE(motionModules_Startup());
        rpgEffects_Shutdown();
        rpgEffects_bStartup = 1;
        KedWriter ked;
        ked.AddStandard();
        ked.Add({"ef_beheaded", "none", 0, "none", 8, 2, 5, 0, 1000, 0, 0, {1, 2, 3, 4, 5, 6}});
        ked.Add({"ef_grow", "none", 0, "none", 30, 0, 6, 0, 0, 0, 0, {0, 1.5f, 2, 0.5f, 0, 0}});
        rpgEffects_LoadText(ked.text.data(), ked.text.size());
        for (int n : {5, 1}) {
            std::vector<uint8_t> kod = kodWriter_Write(Body(n));
            const std::string name = "3D/Models/body" + std::to_string(n) + ".kod";
            platFile_AddMemoryFile(name.c_str(), kod.data(), kod.size());
        }
        PutMotionSet("body", {"stand", "hurt", "hurt_onehand", "deathslow", "deathquick", "deahtsun",
                              "deathdrained"});
        ModList body = {{"type", "0"}, {"model", "body5.kod"}, {"motionset", "body"}, {"ACTOR_GIBCLASS", "2"}};
        ModList thin = {{"type", "0"}, {"model", "body1.kod"}, {"motionset", "body"}, {"ACTOR_GIBCLASS", "2"}};
        ModList bare = {{"type", "0"}, {"ACTOR_GIBCLASS", "2"}};
        ModList flung = {{"type", "2"}, {"TEMPLATE_MOVETYPE", "3"}, {"PHYSICS_FLAGS", "1"}};
        std::vector<std::pair<std::string, ModList>> list = {
            {"victim", body},
            {"thin", thin},
            {"bare", bare},
            {"hero", {{"type", "7"}, {"model", "body5.kod"}, {"motionset", "body"}}},
            {"victim_head", flung},
            {"blood0", {{"type", "2"}}},
            {"syssfx_electricdamage", {{"type", "2"}}},
            {"syssfx_electricsparks", {{"type", "2"}}},
            {"syssfx_firedamage", {{"type", "2"}}},
            {"syssfx_firedynalight", {{"type", "2"}}},
            {"syssfx_colddamage", {{"type", "2"}}},
            {"skeleton_4", {{"type", "2"}, {"model", "body5.kod"}, {"motionset", "body"}}},
            {"corvDeathSmoke", {{"type", "2"}}},
            {"axe", {{"type", "5"}, {"WEAPON_TYPE1", "1"}, {"WEAPON_FLAGS", "64"}}},
            {"bolt", {{"type", "4"}}},
            {"vial", {{"type", "1"}}},
            {"GoldBag", {{"type", "1"}}},
        };
        for (int n = 0; n < 8; ++n) list.push_back({"gib_2_" + std::to_string(n), flung});
        Templates(list);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        gameOptions = GameOptions{};
        mainSequence.request = 0;
        mainSequence.endGameReason = 0;
        rpgTreasure_Shutdown();
        world.reset();
        rpgEffects_Shutdown();
        motionModules_Shutdown();
        ThingTest::TearDown();
    }

    // A thing of the template standing in the test world, turned a little
    // about z so that no bone lies on an axis.
    GameActor* Stand(const char* name, float x = 150.0f)
    {
        Matrix34 m;
        mathMatrix_FromAngles(&m, Angles3{0.0f, 0.0f, 30.0f});
        m.pos = {x, 40.0f, 5.0f};
        GameThing* t = gameThing_CreateAt(gameutilTemplate_Find(name), &world->world, &world->sectors[1], m);
        EXPECT_NE(t, nullptr) << name;
        return static_cast<GameActor*>(t);
    }
    // The things of a template in the world, oldest last.
    std::vector<GameThing*> Find(const char* name) const
    {
        std::vector<GameThing*> out;
        for (GameThing* t = world->world.pWorldThings; t; t = t->pNextInWorld)
            if (stdString_CompareNoCase(t->templateName, name) == 0 && !t->IsDestroyed()) out.push_back(t);
        return out;
    }
    // The bones the carrier carries things of a template at.
    static std::vector<int32_t> BonesOf(const GameThing* carrier, const char* name)
    {
        std::vector<int32_t> bones;
        for (const SimAttachment* r = carrier->pFirstAttachment; r; r = r->pNext)
            if (std::string(r->pThing->templateName) == name) bones.insert(bones.begin(), r->node);
        return bones;
    }
    // A bone's place in the world worked out by hand: the chain's rest
    // offsets turned and moved by the thing's matrix.
    static Vector3 BonePlace(const GameThing* t, int bone)
    {
        Vector3 model = {0, 0, 0};
        for (int b = 0; b <= bone; ++b) model = {model.x + kRest[b][0], model.y + kRest[b][1], model.z + kRest[b][2]};
        const Matrix34& m = t->matrix;
        return {m.pos.x + m.x.x * model.x + m.y.x * model.y + m.z.x * model.z,
                m.pos.y + m.x.y * model.x + m.y.y * model.y + m.z.y * model.z,
                m.pos.z + m.x.z * model.x + m.y.z * model.y + m.z.z * model.z};
    }
    static std::string Action(const GameThing* t)
    {
        const RenderKeyframeTrack& k = t->pRenderModel->pMixer->action;
        return k.pAnim ? k.pAnim->name : "";
    }
    // The first seed whose first draw, as a roll of 0..100, lies in [lo, hi].
    static uint32_t SeedRolling(float lo, float hi)
    {
        for (uint32_t s = 1; s < 100000; ++s) {
            mathMisc_SRand(s);
            const float r = static_cast<float>(mathMisc_Rand()) / 32767.0f * 100.0f;
            if (r >= lo && r <= hi) return s;
        }
        ADD_FAILURE() << "no seed";
        return 1;
    }
    // The draws a seed gives, as fractions.
    static std::vector<float> Draws(uint32_t seed, int n)
    {
        mathMisc_SRand(seed);
        std::vector<float> d;
        for (int i = 0; i < n; ++i) d.push_back(static_cast<float>(mathMisc_Rand()) / 32767.0f);
        mathMisc_SRand(seed);
        return d;
    }

    std::unique_ptr<TestWorld> world = std::make_unique<TestWorld>(3);
};

TEST_F(DamageEffects, HurtReactionsKeepTheirGateAndTheirWeaponsMotion)
{
    GameActor* v = Stand("victim");
    ASSERT_NE(v->pMotionSet, nullptr);
    ASSERT_NE(v->pRenderModel->pMixer, nullptr);
    const uint32_t t0 = stdClock.gameTime;

    // A hit of exactly 1.0 neither sounds nor reacts.
    v->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_POISON, 1.0f);
    EXPECT_EQ(v->lastReactionTime, 0u);
    EXPECT_NE(v->actionMode, ACTION_REACTING);

    // Amount 2 against STAMINA 30 still reacts at the lower limit, 5 in 100.
    v->stats[RPG_STAT_STAMINA] = 30.0f;
    mathMisc_SRand(SeedRolling(5.01f, 100.0f));
    v->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_POISON, 2.0f);
    EXPECT_EQ(v->lastReactionTime, 0u) << "a failed roll records nothing";
    mathMisc_SRand(SeedRolling(0.0f, 5.0f));
    v->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_POISON, 2.0f);
    EXPECT_EQ(v->lastReactionTime, t0);
    EXPECT_EQ(v->actionMode, ACTION_REACTING);
    EXPECT_EQ(v->busyUntil, t0 + 500);
    EXPECT_EQ(Action(v), "hurt");

    // For 3500 ms nothing reacts again, even once the reaction is over.
    stdClock.gameTime = t0 + 3500;
    v->actionMode = ACTION_NONE;
    mathMisc_SRand(SeedRolling(0.0f, 1.0f));
    v->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_POISON, 20.0f);
    EXPECT_EQ(v->lastReactionTime, t0);
    // After it the weapon's own hurt motion plays; a type the set lacks plays "hurt".
    GameWeapon* axe = static_cast<GameWeapon*>(Make("axe"));
    v->pWeapon = axe;
    stdClock.gameTime = t0 + 3501;
    mathMisc_SRand(SeedRolling(0.0f, 95.0f));
    v->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_POISON, 20.0f);
    EXPECT_EQ(v->lastReactionTime, t0 + 3501);
    EXPECT_EQ(Action(v), "hurt_onehand");
    axe->stance = 4;
    v->actionMode = ACTION_NONE;
    v->busyUntil = 0;
    v->PlayHurtReaction();
    EXPECT_EQ(Action(v), "hurt");
    v->pWeapon = nullptr;
    axe->Delete();

    // A busy actor reacts only in a swing or a cast; a staked one never,
    // and keeps its last reaction time.
    const uint32_t last = v->lastReactionTime;
    v->busyUntil = stdClock.gameTime + 1000;
    v->actionMode = ACTION_MOVE;
    v->PlayHurtReaction();
    EXPECT_EQ(v->lastReactionTime, last);
    v->actionMode = ACTION_SWING;
    stdClock.gameTime += 10;
    v->PlayHurtReaction();
    EXPECT_EQ(v->lastReactionTime, stdClock.gameTime);
    EXPECT_EQ(v->actionMode, ACTION_REACTING);
    v->actorFlags |= ACTOR_FLAG_STAKED;
    v->busyUntil = 0;
    stdClock.gameTime += 5000;
    v->PlayHurtReaction();
    EXPECT_EQ(v->lastReactionTime, stdClock.gameTime - 5000);
}

TEST_F(DamageEffects, AHurtReactionEndsWithItsMotion)
{
    // The hit breaks off a swing at a foe.
    GameActor* v = Stand("victim");
    GameActor* foe = Stand("thin");
    v->stats[RPG_STAT_STAMINA] = 0.0f;
    const uint32_t t0 = stdClock.gameTime;
    v->SetActionTarget(foe);
    v->actionMode = ACTION_SWING;
    v->busyUntil = t0 + 800;
    mathMisc_SRand(SeedRolling(0.0f, 5.0f));
    v->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_POISON, 2.0f);
    ASSERT_EQ(v->actionMode, ACTION_REACTING);
    ASSERT_EQ(v->busyUntil, t0 + 500);

    // While the motion plays the actor is still reacting; the frame its end
    // has come it stands idle, free to be given an order or to say a word.
    stdClock.gameTime = t0 + 499;
    v->UpdateAction();
    EXPECT_EQ(v->actionMode, ACTION_REACTING);
    stdClock.gameTime = t0 + 500;
    v->UpdateAction();
    EXPECT_EQ(v->actionMode, ACTION_NONE);
    EXPECT_EQ(v->GetActionTarget(), nullptr);
    EXPECT_FALSE(foe->flags & THING_FLAG_HELD) << "nobody aims at the foe any more";
}

TEST_F(DamageEffects, BloodSpraysAtTheBoneNearestTheShot)
{
    GameActor* v = Stand("victim");
    ASSERT_EQ(v->pRenderModel->pModel->numBones, 5);
    // Shots from places around the body: the spray hangs at the bone that
    // lies nearest, found here by trying every bone.
    const Vector3 shots[] = {{160, 30, 60}, {140, 52, 20}, {158, 47, 36}, {151, 41, 6}, {175, 70, 50}};
    for (const Vector3& at : shots) {
        GameThing* bolt = Make("bolt");
        bolt->matrix.pos = at;
        int best = -1;
        float bestD = 99999.0f;
        for (int b = 0; b < 5; ++b) {
            const Vector3 p = BonePlace(v, b);
            const float d = std::sqrt((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) +
                                      (p.z - at.z) * (p.z - at.z));
            if (d < bestD) bestD = d, best = b;
        }
        int32_t bone = -1;
        Vector3 offset = {1, 1, 1};
        Angles3 angles = {1, 1, 1};
        ASSERT_EQ(v->FindHitBone(bolt, &bone, &offset, &angles), 1);
        EXPECT_EQ(bone, best) << at.x << " " << at.y << " " << at.z;
        EXPECT_EQ(offset.x + offset.y + offset.z + angles.pitch + angles.roll + angles.yaw, 0.0f);
        ASSERT_EQ(v->SpawnBlood(bolt), 1);
        EXPECT_EQ(BonesOf(v, "blood0").back(), best);
        bolt->Delete();
    }
    ASSERT_EQ(Find("blood0").size(), 5u);
    EXPECT_EQ(Find("blood0")[0]->expireTime, stdClock.gameTime + 300);

    // A blow of an actor bleeds at bone 0; a source of another kind, or
    // none, gives no bone and the spray stands free.
    GameActor* other = Stand("hero", 120.0f);
    int32_t bone = -1;
    EXPECT_EQ(v->FindHitBone(other, &bone, nullptr, nullptr), 1);
    EXPECT_EQ(bone, 0);
    GameThing* vial = Make("vial");
    EXPECT_EQ(v->FindHitBone(vial, &bone, nullptr, nullptr), 0);
    EXPECT_EQ(v->FindHitBone(nullptr, &bone, nullptr, nullptr), 0);
    vial->Delete();
    ASSERT_EQ(v->SpawnBlood(nullptr), 1);
    EXPECT_EQ(Find("blood0").front()->pAttachedTo, nullptr);

    // Those that never bleed, and the NoBlood option, make none.
    const size_t before = Find("blood0").size();
    v->actorFlags |= ACTOR_FLAG_NOBLEED;
    EXPECT_EQ(v->SpawnBlood(other), 0);
    v->actorFlags = 0;
    gameOptions.flags[0] |= GAMEOPTIONS_NOBLOOD;
    EXPECT_EQ(v->SpawnBlood(other), 0);
    EXPECT_EQ(Find("blood0").size(), before);
}

TEST_F(DamageEffects, EachDamageTypeShowsOnTheBones)
{
    struct Case {
        uint32_t type;
        const char* perBone;   // spawned on a bone when its draw is below the chance
        const char* second;    // spawned with it, or on bone 0 once
        bool onceOnBoneZero;
    } cases[] = {
        {DAMAGE_ELECTRIC, "syssfx_electricdamage", "syssfx_electricsparks", false},
        {DAMAGE_FIRE, "syssfx_firedamage", "syssfx_firedynalight", true},
        {DAMAGE_SUN, "syssfx_firedamage", "syssfx_firedynalight", true},
        {DAMAGE_COLD, "syssfx_colddamage", nullptr, false},
    };
    for (bool death : {false, true}) {
        for (const Case& c : cases) {
            GameActor* v = Stand("victim");
            // Hits of 1.0 of no blow: the draws are the bones' own, in order.
            const std::vector<float> d = Draws(11 + c.type, 5);
            const float chance = death ? 0.33f : 0.25f;
            std::vector<int32_t> expected;
            const int first = death && c.type == DAMAGE_COLD ? 0 : 1;
            for (int b = first; b < 5; ++b)
                if (d[b - first] < chance) expected.push_back(b);
            if (death) {
                v->actorType = 2;
                v->PlayDeathEffects(nullptr, DAMAGEKIND_OTHER, c.type, 1.0f);
            } else {
                v->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, c.type, 1.0f);
            }
            EXPECT_EQ(BonesOf(v, c.perBone), expected) << c.type << " death " << death;
            if (c.second && !c.onceOnBoneZero) {
                EXPECT_EQ(BonesOf(v, c.second), expected);
            }
            if (c.onceOnBoneZero) {
                EXPECT_EQ(BonesOf(v, c.second), std::vector<int32_t>{0});
            }
            EXPECT_TRUE(BonesOf(v, "blood0").empty());
            // Burning and freezing last 80 ms a point; death's 8 s.
            for (const char* name : {c.perBone, c.second}) {
                if (!name || std::string(name) == "syssfx_electricdamage" || std::string(name) == "syssfx_electricsparks")
                    continue;
                for (GameThing* t : Find(name)) {
                    if (t->pAttachedTo == v) {
                        EXPECT_EQ(t->expireTime, stdClock.gameTime + (death ? 8000 : 80)) << name;
                    }
                }
            }
            v->DetachAll();
            v->Delete();
        }
    }
    // Poison, disease and faith show nothing; the other types bleed.
    for (uint32_t type : {DAMAGE_POISON, DAMAGE_DISEASE, DAMAGE_FAITH, DAMAGE_NORMAL, DAMAGE_AGGRAVATED}) {
        GameActor* v = Stand("victim");
        GameActor* hitter = Stand("hero", 120.0f);
        v->PlayDamageEffects(hitter, DAMAGEKIND_OTHER, type, 1.0f);
        const bool bleeds = type == DAMAGE_NORMAL || type == DAMAGE_AGGRAVATED;
        EXPECT_EQ(BonesOf(v, "blood0"), bleeds ? std::vector<int32_t>{0} : std::vector<int32_t>{}) << type;
        EXPECT_EQ(v->GetNumAttachments(), bleeds ? 1u : 0u) << type;
    }
    // A model of one bone gets no per-bone hit visuals; at death only cold
    // on bone 0 and the fire light can appear.
    GameActor* thin = Stand("thin");
    ASSERT_EQ(thin->pRenderModel->pModel->numBones, 1);
    mathMisc_SRand(SeedRolling(0.0f, 1.0f));
    thin->PlayDamageEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_COLD, 1.0f);
    EXPECT_EQ(thin->GetNumAttachments(), 0u);
    thin->actorType = 2;
    mathMisc_SRand(SeedRolling(0.0f, 1.0f));
    thin->PlayDeathEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_COLD, 1.0f);
    EXPECT_EQ(BonesOf(thin, "syssfx_colddamage"), std::vector<int32_t>{0});
}

TEST_F(DamageEffects, GibsFlyFromTheHeadAndBurstsScatterThem)
{
    GameActor* v = Stand("victim");
    v->health = 10.0f;
    // A melee hit of 8 against health 10 throws a gib whenever 16 > u x 10.
    v->lastReactionTime = stdClock.gameTime;  // no reaction roll
    v->PlayDamageEffects(nullptr, DAMAGEKIND_MELEE, DAMAGE_POISON, 8.0f);
    std::vector<GameThing*> gibs = Find("gib_2_0");
    ASSERT_EQ(gibs.size(), 1u);
    const Vector3 head = BonePlace(v, 3);
    EXPECT_NEAR(gibs[0]->matrix.pos.x, head.x, 1e-3f);
    EXPECT_NEAR(gibs[0]->matrix.pos.y, head.y, 1e-3f);
    EXPECT_NEAR(gibs[0]->matrix.pos.z, head.z, 1e-3f);
    EXPECT_GE(gibs[0]->move.physics.velocity.z, 0.0f);
    // Those that throw no gibs, missiles and the NoBlood option throw none.
    v->actorFlags |= ACTOR_FLAG_NOGIBS;
    v->PlayDamageEffects(nullptr, DAMAGEKIND_MELEE, DAMAGE_POISON, 8.0f);
    v->actorFlags = 0;
    v->PlayDamageEffects(nullptr, DAMAGEKIND_MISSILE, DAMAGE_POISON, 8.0f);
    gameOptions.flags[0] |= GAMEOPTIONS_NOBLOOD;
    v->PlayDamageEffects(nullptr, DAMAGEKIND_MELEE, DAMAGE_POISON, 8.0f);
    EXPECT_EQ(Find("gib_2_0").size(), 1u);
    gameOptions.flags[0] &= ~GAMEOPTIONS_NOBLOOD;
    EXPECT_EQ(v->SpawnGib(nullptr, 19), 0);
    EXPECT_EQ(stdDebug_nAssertions, 1u);
    stdDebug_nAssertions = 0;

    // An actor without a model puts its gibs at itself.
    GameActor* bare = Stand("bare", 250.0f);
    ASSERT_EQ(bare->pRenderModel, nullptr);
    ASSERT_EQ(bare->SpawnGib("gib_2_3", -1), 1);
    EXPECT_NEAR(Find("gib_2_3")[0]->matrix.pos.x, 250.0f, 1e-3f);

    // A burst: two of each of the eight pieces, and the actor is gone.
    EXPECT_EQ(v->BurstIntoGibs(), 1);
    EXPECT_TRUE(v->IsDestroyed());
    size_t pieces = 0;
    for (int n = 0; n < 8; ++n) pieces += Find(("gib_2_" + std::to_string(n)).c_str()).size();
    EXPECT_EQ(pieces, 1u + 1u + 16u);
    // With NoBlood a bursting actor simply disappears.
    gameOptions.flags[0] |= GAMEOPTIONS_NOBLOOD;
    GameActor* w = Stand("victim");
    EXPECT_EQ(w->BurstIntoGibs(), 1);
    EXPECT_TRUE(w->IsDestroyed());
    pieces = 0;
    for (int n = 0; n < 8; ++n) pieces += Find(("gib_2_" + std::to_string(n)).c_str()).size();
    EXPECT_EQ(pieces, 18u);
}

TEST_F(DamageEffects, BeheadingTakesTheHeadOnceAndNoBloodKillsInstead)
{
    GameActor* v = Stand("victim");
    GameActor* killer = Stand("hero", 120.0f);
    v->actorFlags |= ACTOR_FLAG_BEHEADABLE;
    ASSERT_EQ(v->Behead(killer), 1);
    ASSERT_EQ(Find("victim_head").size(), 1u);
    const Vector3 head = BonePlace(v, 3);
    EXPECT_NEAR(Find("victim_head")[0]->matrix.pos.z, head.z, 1e-3f);
    EXPECT_TRUE(v->actorState & ACTOR_STATE_BEHEADED);
    EXPECT_EQ(BonesOf(v, "blood0"), std::vector<int32_t>{2});  // the neck's spurt
    EXPECT_NE(v->FindEffectByName("ef_beheaded"), nullptr);
    EXPECT_EQ(v->Behead(killer), 0);
    EXPECT_EQ(Find("victim_head").size(), 1u);

    // A blow of a weapon made for it beheads when STRENGTH x 0.1 + amount
    // beats the roll: a roll of 0..100 below 10.5 with STRENGTH 5 and 10.
    GameActor* w = Stand("victim");
    w->actorFlags |= ACTOR_FLAG_BEHEADABLE | ACTOR_FLAG_NOGIBS;
    w->lastReactionTime = stdClock.gameTime;
    GameWeapon* axe = static_cast<GameWeapon*>(Make("axe"));
    killer->pWeapon = axe;
    killer->stats[RPG_STAT_STRENGTH] = 5.0f;
    mathMisc_SRand(SeedRolling(10.6f, 100.0f));
    w->PlayDamageEffects(killer, DAMAGEKIND_MELEE, DAMAGE_POISON, 10.0f);
    EXPECT_FALSE(w->actorState & ACTOR_STATE_BEHEADED);
    mathMisc_SRand(SeedRolling(0.0f, 10.4f));
    w->PlayDamageEffects(killer, DAMAGEKIND_MELEE, DAMAGE_POISON, 10.0f);
    EXPECT_TRUE(w->actorState & ACTOR_STATE_BEHEADED);
    // A missile never beheads.
    GameActor* x = Stand("victim");
    x->actorFlags |= ACTOR_FLAG_BEHEADABLE | ACTOR_FLAG_NOGIBS;
    x->lastReactionTime = stdClock.gameTime;
    mathMisc_SRand(SeedRolling(0.0f, 1.0f));
    x->PlayDamageEffects(killer, DAMAGEKIND_MISSILE, DAMAGE_POISON, 10.0f);
    EXPECT_FALSE(x->actorState & ACTOR_STATE_BEHEADED);

    // With NoBlood the blow kills at once and no head comes off.
    gameOptions.flags[0] |= GAMEOPTIONS_NOBLOOD;
    EXPECT_EQ(x->Behead(killer), 0);
    EXPECT_TRUE(x->actorFlags & ACTOR_FLAG_DEAD);
    EXPECT_EQ(Find("victim_head").size(), 2u);
    killer->pWeapon = nullptr;
    axe->Delete();
}

TEST_F(DamageEffects, TheDeathMotionFollowsHowTheActorDied)
{
    struct Case {
        const char* what;
        uint32_t flags, actionMode, kind, type;
        float amount;
        const char* motion;
        size_t gibs;
    } cases[] = {
        {"a slow death", 0, ACTION_NONE, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 5.0f, "deathslow", 0},
        {"exactly 19 of melee", 0, ACTION_NONE, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 19.0f, "deathslow", 1},
        {"above 19", 0, ACTION_NONE, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 20.0f, "deathquick", 2},
        {"the sun", 0, ACTION_NONE, DAMAGEKIND_OTHER, DAMAGE_SUN, 5.0f, "deahtsun", 0},
        {"faith", 0, ACTION_NONE, DAMAGEKIND_OTHER, DAMAGE_FAITH, 5.0f, "deahtsun", 0},
        {"fed upon, whatever the type", 0, ACTION_FEDUPON, DAMAGEKIND_OTHER, DAMAGE_SUN, 50.0f, "deathdrained", 0},
        {"staked, and the set lacks it", ACTOR_FLAG_STAKED, ACTION_NONE, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f,
         "deathslow", 0},
    };
    for (const Case& c : cases) {
        GameActor* v = Stand("victim");
        v->actorType = 2;
        v->actorFlags |= c.flags;
        v->actionMode = c.actionMode;
        const size_t before = Find("gib_2_0").size();
        v->PlayDeathEffects(nullptr, c.kind, c.type, c.amount);
        EXPECT_EQ(Action(v), c.motion) << c.what;
        EXPECT_EQ(Find("gib_2_0").size() - before, c.gibs) << c.what;
    }
    // The weapon part is hidden even without a world.
    GameActor* loose = static_cast<GameActor*>(Make("victim"));
    ASSERT_EQ(loose->pRenderModel->SetSubModel("body5.kod", 1), 1);
    loose->PlayDeathEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f);
    EXPECT_TRUE(loose->pRenderModel->apSubModels[1]->flags & RENDERINSTANCE_HIDDEN);
    // Brought back to life, it shows its weapon again.
    ASSERT_EQ(loose->Revive(1.0f, 1.0f, 0, 0), 1);
    EXPECT_FALSE(loose->pRenderModel->apSubModels[1]->flags & RENDERINSTANCE_HIDDEN);
    loose->Delete();

    // Bursting: always with 0x20, and with 0x40 above 80 only.
    struct Burst {
        uint32_t flags;
        float amount;
        bool bursts;
    } bursts[] = {{ACTOR_FLAG_GIBSALWAYS, 1.0f, true}, {ACTOR_FLAG_GIBSHEAVY, 80.0f, false},
                  {ACTOR_FLAG_GIBSHEAVY, 81.0f, true}};
    for (const Burst& b : bursts) {
        GameActor* v = Stand("victim");
        v->actorType = 2;
        v->actorFlags |= b.flags | ACTOR_FLAG_NOGIBS;
        v->PlayDeathEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, b.amount);
        EXPECT_EQ(v->IsDestroyed(), b.bursts) << b.amount;
    }
}

TEST_F(DamageEffects, ADyingCorvaneLeavesASkeletonAndSmoke)
{
    GameActor* v = Stand("victim");
    v->skeletonId = 4;
    v->actorType = 0;
    v->fadeTime = 99;
    v->renderFlags = 0xF;
    mathMisc_SRand(5);
    v->PlayDeathEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f);
    std::vector<GameThing*> skeletons = Find("skeleton_4");
    ASSERT_EQ(skeletons.size(), 1u);
    EXPECT_EQ(skeletons[0]->expireTime, stdClock.gameTime + 5000);
    EXPECT_EQ(Action(skeletons[0]), "deathslow");
    EXPECT_EQ(v->renderFlags, 0x3u);
    EXPECT_EQ(v->fadeTime, 0u);
    EXPECT_EQ(v->pRenderModel->fAlphaTarget, 0.0f);
    // Smoke on bones 1 and up, none of the type's blood.
    for (int32_t b : BonesOf(v, "corvDeathSmoke")) EXPECT_GE(b, 1);
    EXPECT_TRUE(BonesOf(v, "blood0").empty());

    // A player, a creature of another kind, one marked to leave none, and
    // the NoBlood option leave no skeleton; they bleed instead (but with
    // NoBlood).
    struct Case {
        const char* name;
        uint8_t kind;
        uint32_t flags;
        bool noBlood;
        bool bleeds;
    } cases[] = {{"hero", 0, 0, false, true},
                 {"victim", 1, 0, false, true},
                 {"victim", 0, ACTOR_FLAG_NOSKELETON, false, true},
                 {"victim", 0, 0, true, false}};
    for (const Case& c : cases) {
        gameOptions.flags[0] = c.noBlood ? GAMEOPTIONS_NOBLOOD : 0;
        GameActor* a = Stand(c.name);
        a->skeletonId = 4;
        a->actorType = c.kind;
        a->actorFlags |= c.flags;
        a->PlayDeathEffects(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f);
        EXPECT_EQ(Find("skeleton_4").size(), 1u) << c.name << " " << int(c.kind);
        EXPECT_EQ(Find("blood0").size() == 1, c.bleeds) << c.name << " " << int(c.kind);
        for (GameThing* t : Find("blood0")) t->Delete();
    }
}

TEST_F(DamageEffects, ACorpseLeavesItsDropAndItsKillerGainsExperience)
{
    ASSERT_EQ(rpgTreasure_Startup(), 1);
    KttWriter ktt;
    ktt.Categ("vials", "vial");
    ktt.Class(3).Item("vials", 100);
    ASSERT_EQ(rpgTreasure_LoadText(ktt.text.data(), ktt.text.size()), 1);
    Templates({{"looter", {{"type", "0"}, {"TREASURECLASS", "3"}, {"ACTOR_XP", "40"}}},
               {"carrier", {{"type", "0"}, {"DROPITEM", "GoldBag"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Stand("hero", 110.0f));
    ASSERT_TRUE(rpgParty.Add(hero));
    const uint32_t xp = hero->experience;

    GameActor* v = Stand("looter");
    GameThing* bolt = Make("bolt");
    static_cast<GameProjectile*>(bolt)->ownerGUID = hero->guid;
    ASSERT_EQ(v->Kill(bolt, DAMAGEKIND_MISSILE, DAMAGE_NORMAL, 30.0f, 0), 1);
    bolt->Delete();
    ASSERT_EQ(Find("vial").size(), 1u);  // the treasure of its class, next to the corpse
    EXPECT_LT(std::fabs(Find("vial")[0]->matrix.pos.x - v->matrix.pos.x), 100.0f);
    EXPECT_EQ(hero->experience, xp + 40u);
    EXPECT_EQ(v->expireTime, stdClock.gameTime + 35000);
    EXPECT_EQ(v->fadeTime, stdClock.gameTime + 30000);

    // The death-drop thing goes before the class; nobody's experience grows
    // when no player killed it.
    GameActor* c = Stand("carrier");
    const uint32_t xp2 = hero->experience;
    ASSERT_EQ(c->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 30.0f, 0), 1);
    EXPECT_EQ(Find("GoldBag").size(), 1u);
    EXPECT_EQ(hero->experience, xp2);
    rpgParty.Remove(hero, 1);
}

TEST_F(DamageEffects, DroppingCashNeedsTheCash)
{
    GameActor* v = Stand("victim");
    v->cash = 50;
    EXPECT_EQ(v->DropCash(60), 0);
    EXPECT_TRUE(Find("GoldBag").empty());
    EXPECT_EQ(v->DropCash(20), 1);
    ASSERT_EQ(Find("GoldBag").size(), 1u);
    EXPECT_EQ(static_cast<GameItem*>(Find("GoldBag")[0])->amount, 20u);
    EXPECT_EQ(v->cash, 30u);
    // A client asks the host and lowers its cash at once.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    EXPECT_EQ(v->DropCash(10), 1);
    EXPECT_EQ(v->cash, 20u);
    EXPECT_EQ(Find("GoldBag").size(), 1u);
    netGame = NetGame{};
    // An actor in no world drops nothing and keeps its cash.
    GameActor* loose = static_cast<GameActor*>(Make("victim"));
    loose->cash = 5;
    EXPECT_EQ(loose->DropCash(5), 0);
    EXPECT_EQ(loose->cash, 5u);
    loose->Delete();
}

// The model-scale effect (type 30) sets the model's scale at once: the
// product of the live instances, 1 when it comes to 0 or none is left.
TEST_F(DamageEffects, TheModelScaleEffectScalesAtOnce)
{
    GameActor* v = Stand("victim");
    const uint32_t grow = v->AddEffectByLevel("ef_grow", 0, 1, 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(v->pRenderModel->scale.x, 1.5f);
    EXPECT_FALSE(v->pRenderModel->flags & RENDERINSTANCE_SCALING);
    const uint32_t shrink = v->AddEffectByLevel("ef_grow", 0, 3, 0, 0, 0, 0.0f);
    EXPECT_FLOAT_EQ(v->pRenderModel->scale.z, 0.75f);
    v->RemoveEffect(grow, 0);
    EXPECT_FLOAT_EQ(v->pRenderModel->scale.y, 0.5f);
    v->RemoveEffect(shrink, 0);
    EXPECT_FLOAT_EQ(v->pRenderModel->scale.x, 1.0f);
    v->AddEffectByLevel("ef_grow", 0, 0, 0, 0, 0, 0.0f);  // a value of 0 leaves the size
    EXPECT_FLOAT_EQ(v->pRenderModel->scale.x, 1.0f);
}

}  // namespace
