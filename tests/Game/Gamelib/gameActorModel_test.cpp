// Actors show what they carry as parts of their model.

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgConversation.h"
#include "Render/renderKeyframe.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "support/kcoWriter.h"
#include "support/kodWriter.h"
#include "thingFixture.h"

namespace {

// Checks that what an actor wears or holds turns up as sub-models of its render instance, and that
// models, boxes, debris and visibility follow from thing templates. The fixture starts the file,
// material, keyframe and model layers in that order and stops them in reverse, with small
// in-memory models in place of game data. Tests make things from the templates, call the actor's
// own methods, then read the sub-model slots: 0 the armour's skin, 1 the weapon, 2 the shield, 3
// the fists. Some also capture stderr, because a part the data lacks must be named there in some
// cases and passed over in others.
class ActorModels : public ThingTest {
protected:
    void SetUp() override {
        ThingTest::SetUp();
        stdFile_Startup();
        renderMaterial_Startup();
        renderKeyframe_Startup();
        ASSERT_EQ(renderModel_Startup(), 1);
        // The list leaves gaps that tests rely on: there is no sword_1 or sword_3, no
        // guard_leatherH and no nosuchmodel. Adding one of these would take away the missing part
        // a test asks for.
        for (const char* n : {"guard", "sword_0", "sword_2", "buckler_0", "guard_F", "guard_leather",
                              "guard_leather_F"})
            Put(n);
        // The type number decides the class made, and so which casts in the tests are valid: 0 and
        // 7 are cast to actors, 7 also to a player, 5 to weapons, 6 to armour.
        Templates({{"guard", {{"type", "0"}, {"model", "guard.kod"}, {"modelflags", "0"}, {"MODELSCALE", "2"}}},
                   {"hero", {{"type", "7"}, {"model", "guard.kod"}, {"modelflags", "0"}}},
                   {"sword", {{"type", "5"}, {"WEAPON_MODEL", "sword"}}},
                   {"nomodel", {{"type", "5"}}},
                   {"buckler", {{"type", "6"}, {"ARMOR_MODEL", "buckler"}}},
                   {"leather", {{"type", "6"}, {"ARMOR_MODEL", "leather"}}},
                   {"ghost", {{"type", "2"}, {"model", "nosuchmodel"}}},
                   {"crate", {{"type", "2"}, {"model", "guard"}, {"collide", "3"}}},
                   {"chest", {{"type", "8"}, {"DESTROYTEMPLATE", "planks"}}},
                   {"planks", {{"type", "2"}, {"model", "guard"}}}});
        // Reset last, so that a test's final check counts only assertions raised after the set-up.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override {
        renderModel_Shutdown();
        renderKeyframe_Shutdown();
        renderMaterial_Shutdown();
        platFile_ClearMemoryFiles();
        stdFile_Shutdown();
        ThingTest::TearDown();
    }
    // Every name gets the same strip geometry, so only the model's name can tell one part from
    // another.
    static void Put(const std::string& name) {
        std::vector<uint8_t> bytes = kodWriter_Write(kodWriter_MakeStrip());
        platFile_AddMemoryFile(("3D/Models/" + name + ".kod").c_str(), bytes.data(), bytes.size());
    }
    // An empty slot gives "" and not null, so a string comparison fails with a readable message.
    // The actor must have a render model, which is not checked here.
    static const char* Part(const GameActor* a, int slot) {
        const RenderModelInstance* sub = a->pRenderModel->apSubModels[slot];
        return sub && sub->pModel ? sub->pModel->name : "";
    }
};

// A figure whose model has no fists part (the sample's people have none)
// shows its own hands when its fists are asked for, as a conversation does:
// nothing names the part, so nothing is told missing, while a weapon's part
// the data lacks is still named.
TEST_F(ActorModels, AFigureWithoutFistsShowsItsHandsAndNothingIsToldMissing) {
    GameActor* hero = static_cast<GameActor*>(Make("hero"));
    ASSERT_NE(hero->pRenderModel, nullptr);
    hero->skeletonId = 3;  // a skeleton no sword part is made for
    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    ASSERT_TRUE(hero->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0));
    // The set-up adds guard_F for every test, so it has to be taken away before the fists are
    // first asked for.
    platFile_RemoveMemoryFile("3D/Models/guard_F.kod");
    testing::internal::CaptureStderr();
    hero->ShowFists(1);
    const std::string fists = testing::internal::GetCapturedStderr();
    EXPECT_EQ(hero->pRenderModel->apSubModels[3], nullptr);
    // The state bit stays clear too: with no part to show, the actor does not count as showing
    // fists.
    EXPECT_FALSE(hero->actorState & ACTOR_STATE_FISTS);
    EXPECT_EQ(fists.find("guard_F"), std::string::npos) << fists;
    hero->ShowFists(0);
    // A second capture keeps the weapon's message apart from whatever the fists printed.
    testing::internal::CaptureStderr();
    // Equipping still starts although sword_3 cannot be found; the missing part costs only the
    // picture.
    EXPECT_EQ(hero->EquipItem(sword, ICON_FLAGID_RWEAPON, 0, 0), ACTION_RESULT_STARTED);
    const std::string weapon = testing::internal::GetCapturedStderr();
    EXPECT_NE(weapon.find("\"sword_3.kod\""), std::string::npos) << weapon;
    hero->Delete();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A player's head takes its armour's skin only where the data has one
// (the sample's heads have none): nothing names it, so nothing is told
// missing, while the body's skin is still taken.
TEST_F(ActorModels, AHeadWithoutAnArmourSkinStaysAsItIsAndNothingIsToldMissing) {
    GamePlayer* hero = static_cast<GamePlayer*>(Make("hero"));
    ASSERT_NE(hero->pRenderModel, nullptr);
    // The hero template names no head model, so the test gives the player one by hand.
    hero->pHeadModel = renderModel_CreateInstanceByName("guard");
    ASSERT_NE(hero->pHeadModel, nullptr);
    GameArmor* leather = static_cast<GameArmor*>(Make("leather"));
    ASSERT_TRUE(hero->PlaceItemInGrid(leather, ICON_FLAGID_MAIN, 0));
    testing::internal::CaptureStderr();
    hero->SetBodyArmor(leather);
    const std::string err = testing::internal::GetCapturedStderr();
    // The skin's name joins the body's model and the armour's: "guard" and "leather" give
    // guard_leather.
    EXPECT_STREQ(Part(hero, 0), "guard_leather");
    EXPECT_EQ(hero->pHeadModel->apSubModels[0], nullptr);
    EXPECT_EQ(err.find("guard_leatherH"), std::string::npos) << err;
    hero->Delete();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(ActorModels, EquippedWeaponShowsAsAModelPart) {
    GameActor* guard = static_cast<GameActor*>(Make("guard"));
    ASSERT_NE(guard->pRenderModel, nullptr);
    EXPECT_FLOAT_EQ(guard->pRenderModel->scale.x, 2.0f);
    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    ASSERT_TRUE(guard->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0));
    EXPECT_EQ(guard->EquipItem(sword, ICON_FLAGID_RWEAPON, 0, 0), ACTION_RESULT_STARTED);
    // The part's name is the template's WEAPON_MODEL, an underscore and the skeleton number, here
    // 0.
    EXPECT_STREQ(Part(guard, 1), "sword_0");

    // The skeleton number picks the part; a weapon without a model empties the slot.
    guard->skeletonId = 2;
    // The sword is taken off and put on again so that its part is chosen anew under skeleton 2.
    guard->SetWeapon(nullptr);
    guard->SetWeapon(sword);
    EXPECT_STREQ(Part(guard, 1), "sword_2");
    GameWeapon* bare = static_cast<GameWeapon*>(Make("nomodel"));
    guard->PlaceItemInGrid(bare, ICON_FLAGID_MAIN, 0);
    guard->SetWeapon(bare);
    // The slot must be empty here, or the actor would still show sword_2 while holding another
    // weapon.
    EXPECT_EQ(guard->pRenderModel->apSubModels[1], nullptr);
    guard->Delete();
}

TEST_F(ActorModels, ShieldArmorAndFists) {
    GameActor* guard = static_cast<GameActor*>(Make("guard"));
    GameArmor* buckler = static_cast<GameArmor*>(Make("buckler"));
    GameArmor* leather = static_cast<GameArmor*>(Make("leather"));
    guard->PlaceItemInGrid(buckler, ICON_FLAGID_MAIN, 0);
    guard->PlaceItemInGrid(leather, ICON_FLAGID_MAIN, 0);
    guard->SetShield(buckler);
    EXPECT_STREQ(Part(guard, 2), "buckler_0");
    guard->SetShield(nullptr);
    EXPECT_EQ(guard->pRenderModel->apSubModels[2], nullptr);

    // The longest name asked for, guard_leather_F, takes 16 bytes with its terminator.
    char name[32];
    guard->GetPartName(name, "F");
    EXPECT_STREQ(name, "guard_F");
    guard->ShowFists(1);
    EXPECT_STREQ(Part(guard, 3), "guard_F");
    EXPECT_TRUE(guard->actorState & ACTOR_STATE_FISTS);
    guard->ShowFists(0);
    EXPECT_EQ(guard->pRenderModel->apSubModels[3], nullptr);

    // Body armor re-skins the body, which is then hidden under its skin.
    guard->SetBodyArmor(leather);
    EXPECT_STREQ(Part(guard, 0), "guard_leather");
    EXPECT_TRUE(guard->pRenderModel->flags & RENDERINSTANCE_HIDDEN);
    // Part names follow the worn armour: the same "F" that gave guard_F now gives guard_leather_F.
    guard->GetPartName(name, "F");
    EXPECT_STREQ(name, "guard_leather_F");
    guard->SetBodyArmor(nullptr);
    EXPECT_EQ(guard->pRenderModel->apSubModels[0], nullptr);
    EXPECT_FALSE(guard->pRenderModel->flags & RENDERINSTANCE_HIDDEN);
    guard->Delete();
}

// A player character talks with empty hands: the conversation puts its
// weapon and shield parts away and shows its fists, and gives them back at
// its end; the flags keep the weapons in hand or the fists at the end.
TEST_F(ActorModels, AConversationPutsThePlayersWeaponAndShieldAway) {
    GameActor* hero = static_cast<GameActor*>(Make("hero"));
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->IsPlayer());
    ASSERT_NE(hero->pRenderModel, nullptr);
    GameWeapon* sword = static_cast<GameWeapon*>(Make("sword"));
    GameArmor* buckler = static_cast<GameArmor*>(Make("buckler"));
    ASSERT_TRUE(hero->PlaceItemInGrid(sword, ICON_FLAGID_MAIN, 0));
    ASSERT_TRUE(hero->PlaceItemInGrid(buckler, ICON_FLAGID_MAIN, 0));
    hero->SetWeapon(sword);
    hero->SetShield(buckler);
    // Both parts must exist, since the lambda below reads their flags without a null check.
    ASSERT_TRUE(hero->pRenderModel->apSubModels[1] && hero->pRenderModel->apSubModels[2]);
    RpgConversation* c = kcoWriter_StartPause();
    ASSERT_NE(c, nullptr);
    auto hidden = [&](int slot) { return (hero->pRenderModel->apSubModels[slot]->flags & RENDERINSTANCE_HIDDEN) != 0; };

    ASSERT_EQ(rpgConversation_Execute(hero->GetGUID(), 0, c, 0, nullptr, 0), 1);
    // The talk hides the parts and leaves them in their slots, unlike SetShield(nullptr), which
    // empties the slot.
    EXPECT_TRUE(hidden(1));
    EXPECT_TRUE(hidden(2));
    EXPECT_TRUE(hero->actorState & ACTOR_STATE_FISTS);
    EXPECT_TRUE(hero->pRenderModel->flags & RENDERINSTANCE_NOGLOW);
    rpgConversation_End();
    EXPECT_FALSE(hidden(1));
    EXPECT_FALSE(hidden(2));
    EXPECT_FALSE(hero->actorState & ACTOR_STATE_FISTS);
    EXPECT_FALSE(hero->pRenderModel->flags & RENDERINSTANCE_NOGLOW);

    ASSERT_EQ(rpgConversation_Execute(hero->GetGUID(), 0, c, CONVFLAG_KEEPWEAPONS, nullptr, 0), 1);
    EXPECT_FALSE(hidden(1));
    EXPECT_FALSE(hero->actorState & ACTOR_STATE_FISTS);
    rpgConversation_End();

    // Run last, because it leaves the weapon hidden and the fists out after the talk has ended.
    ASSERT_EQ(rpgConversation_Execute(hero->GetGUID(), 0, c, CONVFLAG_KEEPFISTS, nullptr, 0), 1);
    rpgConversation_End();
    EXPECT_TRUE(hidden(1));
    EXPECT_TRUE(hero->actorState & ACTOR_STATE_FISTS);
    rpgConversation_Shutdown();
    hero->Delete();
}

// A model that cannot be found does not stop the thing from being made; it only leaves
// pRenderModel null, which callers must expect.
TEST_F(ActorModels, MissingModelsMakeNoInstance) {
    GameThing* ghost = Make("ghost");
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->pRenderModel, nullptr);
    ghost->Delete();
}

TEST_F(ActorModels, ABoxColliderTakesTheModelsBoxWhenActivated) {
    GameThing* crate = Make("crate");
    EXPECT_FLOAT_EQ(crate->box[3], 0.0f);
    crate->Finalize();
    const RenderModel* m = crate->pRenderModel->pModel;
    // The box holds the three minimums first and then the three maximums, so box[3] is the largest
    // x.
    const float want[6] = {m->boundsMin.x, m->boundsMin.y, m->boundsMin.z, m->boundsMax.x, m->boundsMax.y, m->boundsMax.z};
    // Guards the loop below: with an empty model box, zeros would match zeros and prove nothing.
    EXPECT_LT(want[0], want[3]);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(crate->box[i], want[i]) << i;
    crate->Delete();
}

}  // namespace

namespace {

TEST_F(ActorModels, BrokenContainersLeaveDebrisThatFadesAndGoes) {
    TestWorld tw(1);
    GameThing* chest = gameThing_CreateAt(gameutilTemplate_Find("chest"), &tw.world, &tw.sectors[0], At(50.0f));
    chest->Destroy(0);
    // The debris stands at the head of the world's list while the destroyed chest still awaits the
    // next update.
    GameThing* planks = tw.world.pWorldThings;
    ASSERT_NE(planks, chest);
    EXPECT_EQ(planks->expireTime, stdClock.gameTime + 10000);
    EXPECT_TRUE(planks->pRenderModel->flags & RENDERINSTANCE_FADING);
    EXPECT_FLOAT_EQ(planks->pRenderModel->fAlphaTarget, 0.0f);
    tw.UpdateAll();  // the chest goes now, the planks when they expire
    EXPECT_EQ(tw.world.pWorldThings, planks);
    // The clock lands exactly on expireTime, so a thing must go when its time is reached, not only
    // once it has passed.
    stdClock.gameTime += 10000;
    tw.UpdateAll();
    EXPECT_EQ(tw.world.pWorldThings, nullptr);
}

}  // namespace

// A stealthy actor is not drawn for a viewer who cannot perceive it, dimly
// for one just able to, and whole for the storyteller.
TEST_F(ActorModels, AStealthyActorIsSeenByPerceptionAndWholeByTheStoryteller) {
    GameActor* hidden = static_cast<GameActor*>(Make("guard"));
    GameActor* viewer = static_cast<GameActor*>(Make("guard"));
    ASSERT_TRUE(hidden->pRenderModel && viewer->pRenderModel);
    hidden->team = 2;  // not allies
    viewer->team = 1;
    hidden->stealth = 3;
    const struct {
        uint8_t perception;
        int drawn;
        float factor;
    } cases[] = {{2, 0, 1.0f}, {3, 1, 0.3f}, {4, 1, 0.5f}, {5, 1, 1.0f}};
    for (const auto& c : cases) {
        // Each case starts from 1, so a factor left by the case before cannot pass for this one's
        // result.
        hidden->pRenderModel->SetViewAlpha(1.0f);
        viewer->perception = c.perception;
        // Printed as an int, since a uint8_t would come out as a character in the failure message.
        EXPECT_EQ(hidden->IsVisibleTo(viewer), c.drawn) << int{c.perception};
        EXPECT_FLOAT_EQ(hidden->pRenderModel->fSeeThrough, c.factor) << int{c.perception};
    }
    viewer->perception = 0;
    netGame.bStorytellerMode = 1;
    // Starting from 0.3 shows that the call itself brings the factor back to 1 for the
    // storyteller, even at perception 0.
    hidden->pRenderModel->SetViewAlpha(0.3f);
    EXPECT_EQ(hidden->IsVisibleTo(viewer), 1);
    EXPECT_FLOAT_EQ(hidden->pRenderModel->fSeeThrough, 1.0f);
    // The mode is global and the fixture's own code does not reset it, so leaving it on could
    // change what later tests see.
    netGame.bStorytellerMode = 0;
    hidden->Delete();
    viewer->Delete();
}
