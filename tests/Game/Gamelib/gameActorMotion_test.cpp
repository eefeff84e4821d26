// Which motion an actor plays, and how fast: stance, walk, idle and attack
// motions by weapon stance; the motions of weapons changing, of lost
// humanity, of a container opened and of a thing's first activation.

#include <cstring>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simParticle.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"
#include "support/kcoWriter.h"
#include "support/kedWriter.h"
#include "support/kmsWriter.h"
#include "support/kodWriter.h"
#include "support/kpdWriter.h"
#include "support/motionModules.h"
#include "thingFixture.h"

namespace {

// Each motion's animation is named after it and lasts 15 frames.
void PutMotions(const std::string& set, const std::vector<uint32_t>& ids, const std::vector<uint32_t>& special = {})
{
    KmsWriter w;
    auto put = [&](uint32_t id, bool isSpecial) {
        std::string name = gameMotion_GetMotionName(id);
        std::string file = name + (isSpecial ? "_special" : "");
        kmsWriter_PutAnimation(file);
        w.Motion(name, file, isSpecial ? std::vector<std::string>{"special"} : std::vector<std::string>{});
    };
    for (uint32_t id : ids) put(id, false);
    for (uint32_t id : special) put(id, true);
    w.Tag("weapon", 0);
    kmsWriter_PutSet(set, w);
}

class ActorMotions : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        ASSERT_TRUE(motionModules_Startup());
        std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip());
        platFile_AddMemoryFile("3D/Models/body.kod", kod.data(), kod.size());
        // stand, walk, run, limp, idle and their stance-2 forms; attacks.
        PutMotions("full", {33, 35, 1, 3, 17, 195, 49, 51, 66, 67, 95, 121, 122, 124, 125, 127, 132, 235});
        PutMotions("sparse", {4, 1});
        PutMotions("flagged", {66, 67}, {67});
        Templates({{"man", {{"type", "0"}, {"model", "body.kod"}, {"motionset", "full"}}},
                   {"odd", {{"type", "0"}, {"model", "body.kod"}, {"motionset", "sparse"}}},
                   {"fencer", {{"type", "0"}, {"model", "body.kod"}, {"motionset", "flagged"}}},
                   {"wolfform", {{"type", "0"}, {"motionset", "sparse"}}},
                   {"batform", {{"type", "0"}, {"motionset", "flagged"}}},
                   {"chest", {{"type", "8"}, {"model", "body.kod"}, {"motionset", "full"}}},
                   {"sword", {{"type", "5"}, {"WEAPON_TYPE1", "2"}, {"WEAPON_TYPE2", "2"}}},
                   {"torch", {{"type", "1"}, {"item_type", "10"}, {"item_flags", "2048"}}}});
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        mainSequence.request = 0;
        mainSequence.endGameReason = 0;
        motionModules_Shutdown();
        ThingTest::TearDown();
    }
    GameActor* Actor(const char* name) { return static_cast<GameActor*>(Make(name)); }
    // A player character of the full motion set, killed where it stands in
    // the world; null if it could not be made.
    GameActor* DeadPlayer(TestWorld& world)
    {
        Templates({{"hero", {{"type", "7"}, {"model", "body.kod"}, {"motionset", "full"}}}});
        GameActor* hero = static_cast<GameActor*>(
            gameThing_CreateAt(gameutilTemplate_Find("hero"), &world.world, &world.sectors[0], At(50.0f)));
        if (!hero) return nullptr;
        hero->actorType = 2;
        hero->health = 1.0f;
        EXPECT_EQ(hero->Kill(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 5.0f, 0), 1);
        return hero;
    }
    // A dead player's talk has just ended: its corpse's fade is set for five
    // seconds on, and once the model has played it the corpse is gone.
    static void ExpectFadesAfterTheTalk(GameActor* hero)
    {
        EXPECT_EQ(hero->fadeTime, stdClock.gameTime + 5000);
        stdClock.gameTime += 5000;
        hero->Update();
        hero->pRenderModel->Update(4.8f);
        EXPECT_EQ(hero->pRenderModel->fAlpha, 0.0f);
    }
    static std::string Base(const GameThing* t)
    {
        const RenderKeyframeTrack& k = t->pRenderModel->pMixer->base;
        return k.pAnim ? k.pAnim->name : "";
    }
    static std::string Action(const GameThing* t)
    {
        const RenderKeyframeTrack& k = t->pRenderModel->pMixer->action;
        return k.pAnim ? k.pAnim->name : "";
    }
    static float BaseRate(const GameThing* t) { return t->pRenderModel->pMixer->base.rate; }
    static float ActionRate(const GameThing* t) { return t->pRenderModel->pMixer->action.rate; }
    static void Walk(GameThing* t, uint32_t walkFlags, float speed)
    {
        t->moveType = THING_MOVE_WALK;
        std::memcpy(t->move.walk, &walkFlags, sizeof walkFlags);
        std::memcpy(t->move.walk + 32, &speed, sizeof speed);
    }
};

TEST_F(ActorMotions, WalkersWalkRunAndStandAsTheirWalksStartAndStop)
{
    GameActor* man = Actor("man");
    ASSERT_NE(man->pMotionSet, nullptr);
    Walk(man, 0, 0.0f);
    ASSERT_TRUE(man->WalkToward({100, 0, 0}, nullptr, 60.0f, 0, 0));
    EXPECT_EQ(Base(man), "walk");
    ASSERT_TRUE(man->WalkToward({100, 50, 0}, nullptr, 220.0f, 0, 0));
    EXPECT_EQ(Base(man), "run");
    man->PauseWalk(300);
    EXPECT_EQ(Base(man), "stand");
    man->ResumeWalk();
    EXPECT_EQ(Base(man), "run");
    man->StopWalk();
    EXPECT_EQ(Base(man), "stand");
    EXPECT_FALSE(man->IsMoving());
    man->Delete();
}

TEST_F(ActorMotions, StanceMotionsByMovementAndWeaponAtThirtyFrames)
{
    GameActor* man = Actor("man");
    ASSERT_NE(man->pMotionSet, nullptr);
    struct Case {
        const char* what;
        uint32_t walkFlags;
        float speed;
        uint32_t state;
        const char* motion;
    } cases[] = {
        {"standing", 0, 0.0f, 0, "stand"},
        {"walking", 0x1, 150.0f, 0, "walk"},
        {"walking at the run limit", 0x20, 200.0f, 0, "walk"},
        {"running", 0x1, 250.0f, 0, "run"},
        {"limping", 0x1, 100.0f, ACTOR_STATE_WOUNDED, "limp"},
        {"held walker", 0x2001, 150.0f, 0, "stand"},
    };
    for (const Case& c : cases) {
        Walk(man, c.walkFlags, c.speed);
        man->actorState = c.state;
        EXPECT_EQ(man->PlayStanceMotion(0), 500) << c.what;  // 15 frames at 30 a second
        EXPECT_EQ(Base(man), c.motion) << c.what;
        EXPECT_FLOAT_EQ(BaseRate(man), 30.0f) << c.what;
    }

    // A weapon's stance picks the form of the motion: stand + 2, walk + 2.
    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    ASSERT_TRUE(man->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0));
    Walk(man, 0, 0.0f);
    man->actorState = 0;
    man->SetWeapon(sword);  // replays the stance
    EXPECT_EQ(Base(man), gameMotion_GetMotionName(35));
    Walk(man, 0x1, 100.0f);
    man->PlayStanceMotion(0);
    EXPECT_EQ(Base(man), gameMotion_GetMotionName(3));
    Walk(man, 0x1, 300.0f);  // no run + 2: the plain run
    man->PlayStanceMotion(0);
    EXPECT_EQ(Base(man), "run");
    man->Delete();

    // A set with neither: stance + 1, then the plain walk; nothing at all gives -1.
    GameActor* odd = Actor("odd");
    GameWeapon* other = static_cast<GameWeapon*>(Make("sword"));
    other->stance = 3;
    odd->PlaceItemInGrid(other, ICON_FLAGID_MAIN, 0);
    odd->SetWeapon(other);
    EXPECT_EQ(Base(odd), gameMotion_GetMotionName(4));
    other->stance = 7;
    odd->PlayStanceMotion(0);
    EXPECT_EQ(Base(odd), "walk");
    odd->Delete();
    GameActor* bare = static_cast<GameActor*>(gameThing_CreateByType(THING_TYPE_ACTOR));
    EXPECT_EQ(bare->PlayStanceMotion(0), -1);
    bare->Delete();
}

TEST_F(ActorMotions, IdleAndUtilityForms)
{
    GameActor* man = Actor("man");
    man->PlayIdleMotion();
    EXPECT_EQ(Base(man), "idle");
    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    man->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0);
    man->SetWeapon(sword);
    man->PlayIdleMotion();
    EXPECT_EQ(Base(man), gameMotion_GetMotionName(51));
    // A moving actor does not idle.
    Walk(man, 0x1, 100.0f);
    man->PlayStanceMotion(0);
    man->PlayIdleMotion();
    EXPECT_EQ(Base(man), gameMotion_GetMotionName(3));
    man->Delete();
}

TEST_F(ActorMotions, AttackMotionsFollowTheModeAndTheStrikeTime)
{
    GameActor* man = Actor("man");
    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    man->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0);
    man->SetWeapon(sword);
    GameWeaponMode& mode = sword->modes[0];
    // Attack type 2: motion 67, at 30 frames a second without a strike time.
    EXPECT_EQ(man->GetAttackMotion(), 500);
    EXPECT_EQ(Action(man), gameMotion_GetMotionName(67));
    EXPECT_FLOAT_EQ(ActionRate(man), 30.0f);
    // 15 frames over a strike time of 0.25 s, scaled by the attack speed
    // unless the mode says not to.
    mode.strikeTime = 0.25f;
    man->attackScale = 2.0f;
    EXPECT_EQ(man->GetAttackMotion(), 125);
    EXPECT_FLOAT_EQ(ActionRate(man), 120.0f);
    mode.flags |= WEAPON_MODE_UNSCALED;
    man->GetAttackMotion();
    EXPECT_FLOAT_EQ(ActionRate(man), 60.0f);
    // A motion the set lacks falls back to the sword slash.
    mode.attackType = 20;
    man->GetAttackMotion();
    EXPECT_EQ(Action(man), "swordslash");
    // Holding a utility item like a weapon: its own form of the slash.
    mode.attackType = 1;
    GameItem* torch = static_cast<GameItem*>(Make("torch"));
    man->SetUtilityItem(torch);
    man->GetAttackMotion();
    EXPECT_EQ(Action(man), gameMotion_GetMotionName(95));
    man->Delete();
    torch->Delete();

    // With mode flag 0x80 only the special forms count.
    GameActor* fencer = Actor("fencer");
    GameWeapon* foil = static_cast<GameWeapon*>(Make("sword"));
    fencer->PlaceItemInGrid(foil, ICON_FLAGID_MAIN, 0);
    fencer->SetWeapon(foil);
    fencer->GetAttackMotion();
    EXPECT_EQ(Action(fencer), gameMotion_GetMotionName(67));
    foil->modes[0].flags |= WEAPON_MODE_FLAGGEDVARIANTS;
    fencer->GetAttackMotion();
    EXPECT_EQ(Action(fencer), std::string(gameMotion_GetMotionName(67)) + "_special");
    foil->modes[0].attackType = 1;  // the slash has no special form: nothing plays
    EXPECT_EQ(fencer->GetAttackMotion(), -1);
    fencer->Delete();
}

TEST_F(ActorMotions, CreationHumanityAndContainerMotions)
{
    // The first activation plays "create" once.
    GameActor* man = Actor("man");
    man->Finalize();
    EXPECT_EQ(Action(man), "create");
    EXPECT_FLOAT_EQ(ActionRate(man), 30.0f);

    // Losing the last humanity, where that ends the game.
    man->actorFlags |= ACTOR_FLAG_HUMANITYENDSGAME;
    man->SetStat(RPG_STAT_HUMANITY, 0.0f);
    EXPECT_EQ(Action(man), "humanitylost");
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_ENDGAME);
    EXPECT_EQ(mainSequence.endGameReason, 3u);
    man->Delete();

    // A container without debris stays, showing its quick death.
    GameContainer* chest = static_cast<GameContainer*>(Make("chest"));
    ASSERT_EQ(chest->Open(nullptr), 1);
    EXPECT_EQ(Action(chest), "deathquick");
    EXPECT_FALSE(chest->IsDestroyed());
    chest->Delete();
}

TEST_F(ActorMotions, DeathMotionsByHowTheActorDied)
{
    struct Case {
        const char* what;
        const char* actor;
        uint32_t type;
        float amount;
        uint32_t actorFlags;
        uint32_t actionMode;
        const char* motion;
    } cases[] = {
        {"a light blow", "man", DAMAGE_NORMAL, 19.0f, 0, 0, "deathslow"},
        {"a heavy blow", "man", DAMAGE_NORMAL, 19.5f, 0, 0, "deathquick"},
        {"the sun", "man", DAMAGE_SUN, 5.0f, 0, 0, "deahtsun"},
        {"staked", "man", DAMAGE_SUN, 50.0f, ACTOR_FLAG_STAKED, 0, "deathstaked"},
        {"drained while fed upon", "man", DAMAGE_FIRE, 50.0f, 0, 9, "deathdrained"},
        {"a set without the motion falls back", "odd", DAMAGE_NORMAL, 50.0f, 0, 0, ""},
    };
    // The death effects are played in a world.
    TestWorld world(1);
    for (const Case& c : cases) {
        GameActor* a = static_cast<GameActor*>(
            gameThing_CreateAt(gameutilTemplate_Find(c.actor), &world.world, &world.sectors[0], At(50.0f)));
        ASSERT_NE(a, nullptr);
        a->actorType = 2;
        a->actorFlags = c.actorFlags;
        a->actionMode = c.actionMode;
        a->health = 1.0f;
        ASSERT_EQ(a->Kill(nullptr, DAMAGEKIND_MELEE, c.type, c.amount, 0), 1) << c.what;
        EXPECT_EQ(Action(a), c.motion) << c.what;
        EXPECT_EQ(a->Kill(nullptr, DAMAGEKIND_MELEE, c.type, c.amount, 0), 0) << c.what;  // once
        // Revived, it stands again.
        ASSERT_EQ(a->Revive(1.0f, 1.0f, 0, 0), 1);
        EXPECT_FALSE(a->actorFlags & ACTOR_FLAG_DEAD);
        a->Delete();
    }
}

// Death's motion holds the fallen pose to its end: a revived actor, and a
// player's face, leave it at once, standing up.
TEST_F(ActorMotions, ARevivedActorGetsUpFromItsDeathAtOnce)
{
    kmsWriter_PutSet("head", kmsWriter_OwnAnimations({"head_idle", "head_torpor"}));
    Templates({{"hero", {{"type", "7"}, {"model", "body.kod"}, {"motionset", "full"}, {"PLAYER_HEADMODEL", "body.kod"},
                         {"PLAYER_HEADMOTION", "head"}}}});
    TestWorld world(1);
    for (const char* name : {"man", "hero"}) {
        GameActor* a = static_cast<GameActor*>(
            gameThing_CreateAt(gameutilTemplate_Find(name), &world.world, &world.sectors[0], At(50.0f)));
        ASSERT_NE(a, nullptr) << name;
        a->actorType = 2;
        a->health = 1.0f;
        ASSERT_EQ(a->Kill(nullptr, DAMAGEKIND_MELEE, DAMAGE_NORMAL, 5.0f, 0), 1) << name;
        ASSERT_EQ(Action(a), "deathslow") << name;
        GamePlayer* p = a->IsPlayer() ? static_cast<GamePlayer*>(a) : nullptr;
        auto face = [p] {
            const RenderKeyframeTrack& k = p->pHeadModel->pMixer->action;
            return std::string(k.pAnim ? k.pAnim->name : "");
        };
        if (p) {
            ASSERT_EQ(face(), "head_torpor");
        }
        ASSERT_EQ(a->Revive(1.0f, 1.0f, 0, 0), 1) << name;
        EXPECT_EQ(Action(a), "") << name;
        EXPECT_EQ(Base(a), "stand") << name;
        if (p) {
            EXPECT_EQ(face(), "");
        }
        a->Delete();
    }
}

// A dead player character who takes part in a conversation stands up from
// its death pose and is seen whole, though its corpse had faded; it lies down
// again when the conversation ends, and its corpse fades once more.
TEST_F(ActorMotions, ADeadPlayerStandsForAConversationAndLiesDownAfter)
{
    TestWorld world(1);
    GameActor* hero = DeadPlayer(world);
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(Action(hero), "deathslow");
    // Its corpse fades five seconds after its death.
    stdClock.gameTime += 5000;
    hero->Update();
    hero->pRenderModel->Update(4.8f);
    ASSERT_EQ(hero->pRenderModel->fAlpha, 0.0f);
    RpgConversation* c = kcoWriter_StartPause();
    ASSERT_NE(c, nullptr);

    ASSERT_EQ(rpgConversation_Execute(hero->GetGUID(), 0, c, 0, nullptr, 0), 1);
    EXPECT_EQ(Action(hero), "");
    EXPECT_EQ(hero->pRenderModel->fAlpha, 1.0f);
    rpgConversation_End();
    EXPECT_EQ(Action(hero), "deathslow");
    EXPECT_TRUE(gameActor_IsDead(hero));
    // Its corpse fades again five seconds on, as after its death.
    ExpectFadesAfterTheTalk(hero);

    rpgConversation_Shutdown();
    hero->Delete();
}

// Spoken to within five seconds of its death, before its corpse has begun
// to fade, a dead player character stays seen whole through the talk; its
// fade comes after.
TEST_F(ActorMotions, ADeadPlayerSpokenToBeforeItsCorpseFadesStaysSeenThroughTheTalk)
{
    TestWorld world(1);
    GameActor* hero = DeadPlayer(world);
    ASSERT_NE(hero, nullptr);
    stdClock.gameTime += 1000;
    RpgConversation* c = kcoWriter_StartPause("20");
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(rpgConversation_Execute(hero->GetGUID(), 0, c, 0, nullptr, 0), 1);
    // Past the moment its death set for the fade, still talking.
    stdClock.gameTime += 5000;
    hero->Update();
    hero->pRenderModel->Update(4.8f);
    EXPECT_EQ(hero->pRenderModel->fAlpha, 1.0f) << "it faded out mid-talk";
    rpgConversation_End();
    ExpectFadesAfterTheTalk(hero);

    rpgConversation_Shutdown();
    hero->Delete();
}

TEST_F(ActorMotions, ShapeShiftingTakesAFormAndGivesItBack)
{
    GameActor* man = Actor("man");
    GameMotionSet* own = man->pMotionSet;
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(man->EndShapeShift(), 0);  // not shifted
    EXPECT_EQ(man->ShapeShift("nosuchform", 0, 0), 0);
    ASSERT_EQ(man->ShapeShift("wolfform", 0, 0), 1);
    GameMotionSet* wolf = man->pMotionSet;
    EXPECT_NE(wolf, own);
    EXPECT_EQ(man->ShapeShift("batform", 0, 0), 0);  // already shifted
    EXPECT_EQ(man->pMotionSet, wolf);
    // Forced into a second form, it still comes back to its own. The wolf's
    // set is freed as it goes, and the bat's may take its memory: told apart
    // by name.
    ASSERT_EQ(man->ShapeShift("batform", 0, 1), 1);
    ASSERT_NE(man->pMotionSet, nullptr);
    EXPECT_STREQ(man->pMotionSet->name, "flagged");
    EXPECT_EQ(man->EndShapeShift(), 1);
    EXPECT_EQ(man->pMotionSet, own);
    EXPECT_EQ(man->EndShapeShift(), 0);
    // Death and revival end a form as well.
    ASSERT_EQ(man->ShapeShift("wolfform", 0, 0), 1);
    man->health = 1.0f;
    man->Kill(nullptr, DAMAGEKIND_OTHER, DAMAGE_NORMAL, 5.0f, 0);
    man->Revive(1.0f, 1.0f, 0, 0);
    EXPECT_EQ(man->pMotionSet, own);
    EXPECT_EQ(man->pShapeShift, nullptr);
    man->Delete();
}

TEST_F(ActorMotions, AFormBringsItsOwnModelWeaponAndHead)
{
    std::vector<uint8_t> kod = kodWriter_Write(kodWriter_MakeStrip("fur"));
    platFile_AddMemoryFile("3D/Models/wolf.kod", kod.data(), kod.size());
    platFile_AddMemoryFile("3D/Models/wolfhead.kod", kod.data(), kod.size());
    PutMotions("head", {4});
    Templates({{"claws", {{"type", "5"}, {"WEAPON_TYPE1", "0"}}},
               {"wolfman", {{"type", "7"}, {"model", "wolf.kod"}, {"motionset", "sparse"}, {"ACTOR_WEAPON", "claws"},
                            {"PLAYER_HEADMODEL", "wolfhead.kod"}, {"PLAYER_HEADMOTION", "head"}}},
               {"hero", {{"type", "7"}, {"model", "body.kod"}, {"motionset", "full"}, {"PLAYER_HEADMODEL", "body.kod"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    sword->pOwner = hero;
    hero->SetWeapon(sword);
    RenderModelInstance* ownModel = hero->pRenderModel;
    RenderModelInstance* ownHead = hero->pHeadModel;
    ASSERT_NE(ownHead, nullptr);

    ASSERT_EQ(hero->ShapeShift("wolfman", 0, 0), 1);
    EXPECT_NE(hero->pRenderModel, ownModel);
    EXPECT_STREQ(hero->pRenderModel->pModel->name, "wolf.kod");
    EXPECT_NE(hero->pRenderModel->pMixer, nullptr);
    ASSERT_NE(hero->pWeapon, nullptr);
    EXPECT_STREQ(hero->pWeapon->templateName, "claws");
    EXPECT_EQ(hero->pWeapon->pOwner, hero);
    EXPECT_STREQ(hero->pHeadModel->pModel->name, "wolfhead.kod");
    EXPECT_NE(hero->pHeadMotionSet, nullptr);
    ASSERT_EQ(hero->EndShapeShift(), 1);
    EXPECT_EQ(hero->pRenderModel, ownModel);
    EXPECT_EQ(hero->pWeapon, sword);
    EXPECT_EQ(hero->pHeadModel, ownHead);
    EXPECT_EQ(hero->pHeadMotionSet, nullptr);

    // Flag 0x1 keeps the weapon, 0x2 the head; 0x8 fights unarmed.
    ASSERT_EQ(hero->ShapeShift("wolfman", 0x1 | 0x2, 0), 1);
    EXPECT_EQ(hero->pWeapon, sword);
    EXPECT_EQ(hero->pHeadModel, ownHead);
    ASSERT_EQ(hero->ShapeShift("wolfman", 0x8, 1), 1);  // forced over the first form
    EXPECT_EQ(hero->pWeapon, hero->pUnarmedWeapon);
    EXPECT_STREQ(hero->pHeadModel->pModel->name, "wolfhead.kod");
    ASSERT_EQ(hero->EndShapeShift(), 1);
    EXPECT_EQ(hero->pRenderModel, ownModel);
    EXPECT_EQ(hero->pWeapon, sword);
    EXPECT_EQ(hero->pHeadModel, ownHead);
    // A shifted actor that goes takes its form's parts with it.
    ASSERT_EQ(hero->ShapeShift("wolfman", 0, 0), 1);
    sword->pOwner = nullptr;
    hero->Delete();
    sword->Delete();
}

TEST_F(ActorMotions, PlayersHeadsIdleHurtAndShowTheirState)
{
    kmsWriter_PutSet("head", kmsWriter_OwnAnimations({"head_idle", "head_hurt", "head_torpor", "head_staked"}));
    Templates({{"hero", {{"type", "7"}, {"model", "body.kod"}, {"PLAYER_HEADMODEL", "body.kod"}, {"PLAYER_HEADMOTION", "head"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_NE(hero->pHeadMotionSet, nullptr);
    const RenderKeyframeMixer* head = hero->pHeadModel->pMixer;
    auto name = [](const RenderKeyframeTrack& k) { return std::string(k.pAnim ? k.pAnim->name : ""); };
    hero->PlayHeadIdle();
    EXPECT_EQ(name(head->base), "head_idle");
    EXPECT_FLOAT_EQ(head->base.rate, 30.0f);
    hero->actorState |= ACTOR_STATE_WOUNDED;
    hero->PlayStanceMotion(0);  // a player's stance starts with its head
    EXPECT_EQ(name(head->base), "head_hurt");
    // Restored visuals show a dead or staked player's state on its face.
    hero->actorFlags |= ACTOR_FLAG_DEAD;
    hero->RestoreVisuals();
    EXPECT_EQ(name(head->action), "head_torpor");
    hero->actorFlags = ACTOR_FLAG_STAKED;
    hero->RestoreVisuals();
    EXPECT_EQ(name(head->action), "head_staked");
    // A head motion stretched to a duration: 500 ms of motion over 1000 ms.
    EXPECT_EQ(hero->PlayHeadMotion(3, 1000), 1000);
    EXPECT_FLOAT_EQ(head->action.rate, 15.0f);
    EXPECT_EQ(hero->PlayHeadMotion(8, 0), -1);  // not in the set
    hero->Delete();
}

// When the humanity of the party is lost, the member whose humanity is gone
// shows the frenzy on its face; the others do not.
TEST_F(ActorMotions, LostHumanityShowsTheFrenzyOnTheFaceOfWhoLostIt)
{
    kmsWriter_PutSet("head", kmsWriter_OwnAnimations({"head_idle", "head_frenzy"}));
    Templates({{"hero", {{"type", "7"}, {"model", "body.kod"}, {"PLAYER_HEADMODEL", "body.kod"}, {"PLAYER_HEADMOTION", "head"}}}});
    GamePlayer* lost = static_cast<GamePlayer*>(Make("hero"));
    GamePlayer* kept = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_TRUE(lost && kept && lost->pHeadModel && kept->pHeadModel);
    ASSERT_TRUE(rpgParty.Add(lost) && rpgParty.Add(kept));
    lost->stats[RPG_STAT_HUMANITY] = 0.0f;
    kept->stats[RPG_STAT_HUMANITY] = 4.0f;
    auto face = [](const GamePlayer* p) {
        const RenderKeyframeTrack& k = p->pHeadModel->pMixer->action;
        return std::string(k.pAnim ? k.pAnim->name : "");
    };
    EXPECT_EQ(mainSequence.DoEndGame(MAINSEQUENCE_ENDGAME_HUMANITY), 1);
    EXPECT_EQ(face(lost), "head_frenzy");
    EXPECT_EQ(face(kept), "");
    EXPECT_TRUE(kept->actorFlags & ACTOR_FLAG_DEAD);
    rpgParty.Clear();
    lost->Delete();
    kept->Delete();
}

// A frenzy shows on a player's face until it ends.
TEST_F(ActorMotions, AFrenzyLeavesThePlayersFaceWhenItEnds)
{
    rpgEffects_Shutdown();
    rpgEffects_bStartup = 1;
    KedWriter w;
    w.AddStandard();
    ASSERT_TRUE(rpgEffects_LoadText(w.text.data(), w.text.size()));
    kmsWriter_PutSet("head", kmsWriter_OwnAnimations({"head_idle", "head_frenzy"}));
    Templates({{"hero", {{"type", "7"}, {"model", "body.kod"}, {"PLAYER_HEADMODEL", "body.kod"}, {"PLAYER_HEADMOTION", "head"}}}});
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_TRUE(hero && hero->pHeadModel);
    hero->actorType = 0;
    auto face = [hero] {
        const RenderKeyframeTrack& k = hero->pHeadModel->pMixer->action;
        return std::string(k.pAnim ? k.pAnim->name : "");
    };
    hero->Frenzy(0);
    ASSERT_EQ(face(), "head_frenzy");
    hero->Unfrenzy();
    EXPECT_EQ(face(), "");
    hero->Delete();
    rpgEffects_Shutdown();
}

TEST_F(ActorMotions, ABladeTrailWithoutAStreakIsNotKept)
{
    Templates({{"blade", {{"type", "5"}, {"WEAPON_FLAGS1", "512"}, {"WEAPON_BLADETRAIL", "trail"}}},
               {"trail", {{"type", "2"}}}});
    GameActor* man = Actor("man");
    GameWeapon* blade = static_cast<GameWeapon*>(Make("blade"));
    man->PlaceItemInGrid(blade, ICON_FLAGID_MAIN, 0);
    uint32_t live = gameThing_numLive;
    man->SetWeapon(blade);
    EXPECT_EQ(man->pWeapon, blade);
    EXPECT_EQ(man->pFirstAttachment, nullptr);
    EXPECT_EQ(gameThing_numLive, live);
    man->SetWeapon(nullptr);  // taking it off finds no trail to detach
    man->Delete();
}

TEST_F(ActorMotions, ABladeTrailRunsBetweenTheWeaponsBladePoints)
{
    const std::string kpd = KpdWriter().Template("trail", "streak").Key("lifespan", 200).End().text;
    platFile_AddMemoryFile("Misc/game.kpd", kpd.data(), kpd.size());
    ASSERT_EQ(simParticle_Startup(), 1);
    Templates({{"blade", {{"type", "5"}, {"WEAPON_FLAGS1", "512"}, {"WEAPON_BLADETRAIL", "trail"},
                          {"WEAPON_BLADESTART", "0 0 30"}, {"WEAPON_BLADEEND", "0 0 5"}}},
               {"trail", {{"type", "2"}, {"PARTICLENAME", "streak"}}}});
    GameActor* man = Actor("man");
    GameWeapon* blade = static_cast<GameWeapon*>(Make("blade"));
    man->PlaceItemInGrid(blade, ICON_FLAGID_MAIN, 0);
    man->SetWeapon(blade);
    ASSERT_NE(man->pFirstAttachment, nullptr);
    GameThing* trail = man->GetNthAttachment(0);
    ASSERT_NE(trail->pEmitter, nullptr);
    EXPECT_EQ(trail->pEmitter->GetType(), static_cast<uint32_t>(EMITTER_TYPE_TRAIL));
    EXPECT_FLOAT_EQ(trail->pEmitter->startPos.z, 30.0f);
    EXPECT_FLOAT_EQ(trail->pEmitter->endPos.z, 5.0f);
    man->SetWeapon(nullptr);
    man->Delete();
    simParticle_Shutdown();
}

}  // namespace
