/*
 * Takes things through their life: made by type or from a template, numbered, linked into a world
 * and its sectors, hit, opened, destroyed and freed. The tests register templates as key and value
 * text, make things from them, and then read the links, flags and counters that the calls leave
 * behind. Much of that state is global: the GUID counter, the live count, the list of pending
 * things, the controlled actor and the clock. So the live count is often taken just before a step
 * and compared after it, and globals set by a test are put back before it goes on. Lights and
 * halos have a fixture of their own, built on the render data that their materials come from.
 */
#include <cstring>
#include "Game/Gamelib/gameThing.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameExplosion.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameTemplate.h"
#include "../../Render/renderTestSupport.h"
#include "base/stdFile.h"
#include "support/tempDataTree.h"
#include "Game/Sim/simControl.h"
#include "thingFixture.h"

namespace {

using Things = ThingTest;

// One counter runs through the whole test, so each step relies on the numbers the steps before it
// used up; a thing made in between would shift every number after it.
TEST_F(Things, GUIDsCountFromOneAndCarryTheHostBit) {
    Templates({{"rock", {{"type", "2"}}}});
    GameThing* a = Make("rock");
    GameThing* b = Make("rock");
    GameThing* c = Make("rock");
    EXPECT_EQ(a->guid, 1u);
    EXPECT_EQ(b->guid, 2u);
    EXPECT_EQ(c->guid, 3u);
    EXPECT_EQ(gameThing_FindByGUID(2), b);
    EXPECT_EQ(gameThing_FindByGUID(99), nullptr);
    EXPECT_EQ(gameThing_FindByGUID(0), nullptr);

    // A number some thing already holds is skipped, never shared.
    GameThing* d = gameThing_CreateByType(THING_TYPE_PROP);
    // Three rocks have used 1 to 3, and d, made by bare type, has no number yet. Giving it 4 by
    // hand puts it on the number the counter would hand out next, so e has to step over it to 5.
    d->SetGUID(4);
    GameThing* e = Make("rock");
    EXPECT_EQ(e->guid, 5u);

    // Taking a held number moves the holder to a fresh one.
    a->SetGUID(5);
    // The thing that asks wins: a leaves 1 and gets 5, while e, which held 5, moves on to 6. Both
    // lookups must follow, and 1 finds nothing since nobody holds it now.
    EXPECT_EQ(gameThing_FindByGUID(5), a);
    EXPECT_EQ(e->guid, 6u);
    EXPECT_EQ(gameThing_FindByGUID(6), e);
    EXPECT_EQ(gameThing_FindByGUID(1), nullptr);

    // While a game is read the holder keeps no number until the reader sets one.
    mainSave_bLoadingLocation = 1;
    // This is the same clash as before, with b taking 6 from e. With the loading flag set, e drops
    // to 0 instead of drawing a fresh number, and a thing made from a template stays at 0 too, so
    // no number the reader is still to set gets used up.
    b->SetGUID(6);
    EXPECT_EQ(e->guid, 0u);
    GameThing* f = Make("rock");
    EXPECT_EQ(f->guid, 0u);
    mainSave_bLoadingLocation = 0;

    for (GameThing* t : {a, b, c, d, e, f}) t->Delete();

    // The restart gives a new counter. Once the fixture is the host, the first number is
    // 0x40000001: bit 30 set, with the count starting from 1 below it. Peeking does not use the
    // number up, as h still gets it.
    gameThing_Shutdown();
    ASSERT_EQ(gameThing_Startup(), 1);
    MakeHost();
    EXPECT_EQ(gameThing_PeekNextGUID(), 0x40000001u);
    GameThing* h = Make("rock");
    EXPECT_EQ(h->guid, 0x40000001u);
    h->Delete();
}

// Kinds 0 to 8 and 10 can be made. 9 is a gap inside the range, 11 lies just past its end, and
// 0xFFFFFFFF would pass for -1 if the kind were compared as signed.
TEST_F(Things, FactoryMakesEachKindAndRefusesTheRest) {
    struct Case {
        uint32_t kind;
        bool made;
    } cases[] = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {5, true}, {6, true},
                 {7, true}, {8, true}, {9, false}, {10, true}, {11, false}, {0xFFFFFFFF, false}};
    for (const Case& c : cases) {
        GameThing* t = gameThing_CreateByType(c.kind);
        EXPECT_EQ(t != nullptr, c.made) << c.kind;
        if (!t) continue;
        EXPECT_EQ(t->GetType(), c.kind);
        // A thing made by bare type has no GUID; the rocks made from a template in the test above
        // did get one. The values that follow are defaults set with no template read.
        EXPECT_EQ(t->guid, 0u);
        EXPECT_FLOAT_EQ(t->haloSize, 32.0f);
        EXPECT_EQ(t->haloColor, 0x00FFFFFFu);
        EXPECT_EQ(t->soundType, t->IsActor() ? 0u : 1u);
        t->Delete();
    }
    // The refused kinds must not have been counted either.
    EXPECT_EQ(gameThing_numLive, 0u);
}

// Destroying has two steps: Destroy marks the thing and leaves its debris at once, and the thing's
// own Update later unlinks and frees it. Code that runs between the two can still find the thing
// by its GUID.
TEST_F(Things, DestroyMarksOnceAndTheNextUpdateFreesInOrder) {
    Templates({{"crate", {{"type", "2"}, {"DESTROYTEMPLATE", "splinters"}}},
               {"splinters", {{"type", "2"}, {"radius", "1"}}},
               {"guard", {{"type", "0"}}},
               {"coin", {{"type", "1"}}}});
    TestWorld tw(2);
    GameThing* crate = gameThing_CreateAt(gameutilTemplate_Find("crate"), &tw.world, &tw.sectors[0], At(10.0f));
    ASSERT_NE(crate, nullptr);
    uint32_t guid = crate->guid;
    crate->Destroy(0);
    crate->Destroy(0);  // once only: one debris
    // The debris is linked into the same world by Destroy itself, so it can be counted before any
    // update has run. A second Destroy that was not ignored would make this 2.
    int debris = 0;
    for (GameThing* t = tw.world.pWorldThings; t; t = t->pNextInWorld)
        if (std::string(t->templateName) == "splinters") ++debris;
    EXPECT_EQ(debris, 1);
    // Still there until its update.
    EXPECT_EQ(gameThing_FindByGUID(guid), crate);
    EXPECT_TRUE(crate->IsDestroyed());
    // The count is taken after the debris was made, so the fall by one is the crate alone. Update
    // frees the crate, and from then on only the GUID saved earlier may be used, not the pointer.
    uint32_t live = gameThing_numLive;
    crate->Update();
    EXPECT_EQ(gameThing_FindByGUID(guid), nullptr);
    EXPECT_EQ(gameThing_numLive, live - 1);
    EXPECT_EQ(tw.sectors[0].pThings->pNextInSector, nullptr);  // only the debris is left

    // An actor takes what it carries with it.
    GameActor* guard = static_cast<GameActor*>(
        gameThing_CreateAt(gameutilTemplate_Find("guard"), &tw.world, &tw.sectors[1], At(150.0f)));
    ASSERT_NE(guard, nullptr);
    GameItem* coin = static_cast<GameItem*>(gameThing_CreateByName("coin", 1));
    ASSERT_TRUE(guard->PlaceItemInGrid(coin, ICON_FLAGID_MAIN, 0));
    uint32_t coinGUID = coin->guid;
    // Guard and coin are both counted here, so a fall of two shows that one update freed the pair.
    // Destroy alone leaves the coin findable in the inventory.
    live = gameThing_numLive;
    guard->Destroy(0);
    EXPECT_EQ(gameThing_FindByGUID(coinGUID), coin);
    static_cast<GameThing*>(guard)->Update();
    EXPECT_EQ(gameThing_numLive, live - 2);
    EXPECT_EQ(gameThing_FindByGUID(coinGUID), nullptr);
    EXPECT_EQ(tw.sectors[1].pThings, nullptr);
}

TEST_F(Things, ThingsNothingUpdatesAreFreedAtTheEndOfTheFrame) {
    // GoldBag is given type 2 here, where the items in these tests have type 1; the last part of
    // the test needs a bag that is not an item.
    Templates({{"loose", {{"type", "1"}}}, {"GoldBag", {{"type", "2"}}}});
    uint32_t live = gameThing_numLive;
    GameThing* t = Make("loose");
    uint32_t guid = t->guid;
    t->Destroy(0);  // in no world, carried by nobody: only marked
    EXPECT_EQ(gameThing_FindByGUID(guid), t);
    EXPECT_TRUE(t->IsPending());
    EXPECT_EQ(gameThing_NumPending(), 1u);
    // A loose thing has no world whose update would reach it, so it waits on the pending list
    // until this call empties the list.
    gameThing_FreePending();
    EXPECT_EQ(gameThing_FindByGUID(guid), nullptr);
    EXPECT_EQ(gameThing_numLive, live);
    EXPECT_EQ(gameThing_NumPending(), 0u);

    // Destroy then Delete, as the scene does: Delete takes it off the list.
    GameThing* u = Make("loose");
    u->Destroy(1);
    // If Delete left u on the pending list, the FreePending below would free it a second time and
    // the live count would end one too low.
    u->Delete();
    EXPECT_EQ(gameThing_NumPending(), 0u);
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, live);

    // A gold bag that is no item is not dropped, and not leaked.
    TestWorld tw(1);
    GameThing* owner = gameThing_CreateAt(gameutilTemplate_Find("loose"), &tw.world, &tw.sectors[0], At(20.0f));
    // The owner is already counted, so an equal count afterwards means the refused bag was freed
    // again.
    live = gameThing_numLive;
    EXPECT_EQ(gameThing_DropGoldBag(owner, 50), 0);
    EXPECT_EQ(gameThing_numLive, live);
}

TEST_F(Things, WhatThePlayerMayPickAndHowHardThingsAreToNotice) {
    // Team 8 would take every actor for an ally.
    Templates({{"hero", {{"type", "0"}, {"ACTOR_TEAM", "2"}}},
               {"foe", {{"type", "0"}, {"ACTOR_TEAM", "3"}}},
               {"coin", {{"type", "1"}}},
               {"door", {{"type", "2"}}},
               {"zone", {{"type", "3"}}},
               {"chest", {{"type", "8"}}},
               {"urn", {{"type", "8"}, {"CONTAINERHEALTH", "5"}}}});
    GameActor* hero = static_cast<GameActor*>(Make("hero"));
    // Visibility is judged from the controlled actor, so the hero must be in control, with its
    // perception set, before the cases run. With perception 2, a door of stealth 2 is still seen
    // and a foe of stealth 3 is not; a coin that needs 1 is seen and one that needs 4 is not.
    simControl_pCurrentControl = hero;
    hero->perception = 2;
    struct Case {
        const char* name;
        uint32_t thingFlags;
        uint32_t actorFlags;
        uint8_t stealth;
        uint32_t action;
        int visible;
    } cases[] = {
        {"foe", 0, 0, 0, ACTION_ATTACK, 1},
        {"hero", 0, 0, 0, ACTION_NONE, 0},  // an ally of the same team
        {"hero", 0, ACTOR_FLAG_STAKED, 0, ACTION_UNSTAKE, 1},
        {"foe", 0, ACTOR_FLAG_DEAD, 0, ACTION_NONE, 0},
        {"foe", 0, ACTOR_FLAG_ACTIVATENPC, 0, ACTION_ACTIVATE, 1},
        {"foe", 0, ACTOR_FLAG_NOCLICK, 0, ACTION_NONE, 0},
        {"foe", 0, ACTOR_FLAG_NOTPICKABLE, 0, ACTION_ATTACK, 0},
        {"foe", 0, 0, 3, ACTION_ATTACK, 0},  // stealthier than the hero perceives
        {"coin", 0, 0, 0, ACTION_PICKUP, 1},
        {"coin", THING_FLAG_NOTPICKABLE, 0, 0, ACTION_PICKUP, 0},
        {"coin", THING_FLAG_NEEDSPERCEPTION1, 0, 0, ACTION_PICKUP, 1},
        {"coin", THING_FLAG_NEEDSPERCEPTION4, 0, 0, ACTION_PICKUP, 0},
        {"door", 0, 0, 2, ACTION_ACTIVATE, 1},
        {"zone", 0, 0, 0, ACTION_NONE, 0},
        {"chest", 0, 0, 0, ACTION_ACTIVATE, 1},
        {"urn", 0, 0, 0, ACTION_ATTACK, 1},
    };
    // Action and visibility are separate answers: a foe too stealthy to see still has attack as
    // its default action. Each case gets a fresh thing, so flags from one never reach the next.
    for (const Case& c : cases) {
        GameThing* t = Make(c.name);
        t->flags |= c.thingFlags;
        t->stealth = c.stealth;
        // Only actors have actorFlags, so the cast must stay behind the IsActor test.
        if (t->IsActor()) static_cast<GameActor*>(t)->actorFlags |= c.actorFlags;
        EXPECT_EQ(t->GetDefaultAction(), c.action) << c.name << " " << c.thingFlags << " " << c.actorFlags;
        EXPECT_EQ(t->IsVisibleToPlayer(), c.visible) << c.name << " " << c.thingFlags << " " << c.actorFlags;
        t->Delete();
    }
    // The controlled actor is never its own target; a destroyed thing and an
    // opened chest are none either.
    EXPECT_EQ(hero->IsVisibleToPlayer(), 0);
    GameThing* coin = Make("coin");
    coin->Destroy(1);
    EXPECT_EQ(coin->IsVisibleToPlayer(), 0);
    GameContainer* chest = static_cast<GameContainer*>(Make("chest"));
    chest->Open(nullptr);
    EXPECT_EQ(chest->GetDefaultAction(), ACTION_NONE);
    // The storyteller picks everything but its own focus.
    netGame.bStorytellerMode = 1;
    // The focus is named by GUID, apart from the control pointer. The opened chest has no default
    // action left and still counts as visible here, so this mode does not ask for one.
    simControl_focusGUID = hero->guid;
    EXPECT_EQ(chest->IsVisibleToPlayer(), 1);
    EXPECT_EQ(hero->IsVisibleToPlayer(), 0);
    netGame.bStorytellerMode = 0;
    simControl_focusGUID = 0;
    chest->Delete();

    // A moving actor is easier to notice than a still one; busy ones more so.
    GameActor* foe = static_cast<GameActor*>(Make("foe"));
    foe->stealth = 4;
    EXPECT_EQ(foe->GetMinPerception(), 4);
    foe->moveType = THING_MOVE_WALK;
    // The walk state is filled as raw bytes: its first four get the value 1, which is enough for
    // the actor to count as moving. The minimum then falls from 4 to 3, and feeding on top of that
    // brings it to 0.
    uint32_t walking = 0x1;
    std::memcpy(foe->move.walk, &walking, sizeof walking);
    EXPECT_EQ(foe->GetMinPerception(), 3);
    foe->actionMode = ACTION_FEEDING;
    EXPECT_EQ(foe->GetMinPerception(), 0);
    foe->Delete();
    // The global is cleared before the hero goes, so that it never points at freed memory.
    simControl_pCurrentControl = nullptr;
    hero->Delete();
}

TEST_F(Things, WorldAndSectorLinks) {
    TestWorld tw(2);
    TestWorld other(1);
    GameThing* a = gameThing_CreateByType(THING_TYPE_PROP);
    GameThing* b = gameThing_CreateByType(THING_TYPE_PROP);
    ASSERT_EQ(a->PlaceInWorld(&tw.world, &tw.sectors[0], At(150.0f)), 1);
    EXPECT_EQ(a->pSector, &tw.sectors[1]);  // the sector that holds the point
    EXPECT_EQ(a->PlaceInWorld(&tw.world, &tw.sectors[0], At(50.0f)), 0);  // already placed
    ASSERT_EQ(b->PlaceInWorld(&tw.world, &tw.sectors[1], At(120.0f)), 1);
    // New arrivals go in at the head of both the world's and the sector's list, so b, placed last,
    // comes before a.
    EXPECT_EQ(tw.world.pWorldThings, b);
    EXPECT_EQ(b->pNextInWorld, a);
    EXPECT_EQ(tw.sectors[1].pThings, b);
    EXPECT_EQ(a->PlaceInWorld(nullptr, &tw.sectors[0], At(0)), 0);

    // Moving to a sector of another world moves the thing between worlds.
    EXPECT_EQ(a->SetSector(&other.sectors[0]), 1);
    EXPECT_EQ(a->pWorld, &other.world);
    // Here a stood at the tail behind b in both old lists. Taking it out must end those lists at b
    // and leave their heads alone.
    EXPECT_EQ(tw.world.pWorldThings, b);
    EXPECT_EQ(b->pNextInWorld, nullptr);
    EXPECT_EQ(tw.sectors[1].pThings, b);
    EXPECT_EQ(b->pNextInSector, nullptr);

    // The result of TeleportTo tells whether a floor was found, not whether the thing moved. It
    // gives 0 here, and yet world, sector and position have all changed.
    GamePlacement p{&tw.sectors[0], At(30.0f)};
    EXPECT_EQ(a->TeleportTo(&tw.world, p), 0);  // these sectors have no floor to stand on
    EXPECT_EQ(a->pWorld, &tw.world);
    EXPECT_EQ(a->pSector, &tw.sectors[0]);
    EXPECT_EQ(other.world.pWorldThings, nullptr);
    EXPECT_FLOAT_EQ(a->matrix.pos.x, 30.0f);

    // Leaving the world leaves the scene slot too.
    GameScene scene{};
    // The link between scene and thing runs both ways: the slot points at b, and b holds the scene
    // and its slot index. Leaving the world must clear both sides, or the slot would still point
    // at b after it is deleted.
    GameThing* slots[2] = {nullptr, b};
    scene.numThings = 2;
    scene.aThings = slots;
    b->pScene = &scene;
    b->sceneIndex = 1;
    EXPECT_EQ(b->RemoveFromWorld(), 1);
    EXPECT_EQ(slots[1], nullptr);
    EXPECT_EQ(b->pScene, nullptr);
    EXPECT_EQ(b->RemoveFromWorld(), 0);
    EXPECT_EQ(tw.sectors[1].pThings, nullptr);
    b->Delete();
}

TEST_F(Things, LeavingASectorLeavesItsRegions) {
    TestWorld tw(2);
    GameRegion* shared = static_cast<GameRegion*>(gameThing_CreateByType(THING_TYPE_REGION));
    GameRegion* only = static_cast<GameRegion*>(gameThing_CreateByType(THING_TYPE_REGION));
    tw.sectors[0].aRegions[0] = only;
    tw.sectors[0].aRegions[1] = shared;
    tw.sectors[0].numRegions = 2;
    // The count is 1 although the region sits in slot 3, so numRegions is no upper bound for the
    // slots: a search of only the first numRegions entries would look at slot 0 and miss it.
    tw.sectors[1].aRegions[3] = shared;  // after a hole left by a region that went
    tw.sectors[1].numRegions = 1;
    GameThing* t = gameThing_CreateByType(THING_TYPE_PROP);
    ASSERT_EQ(t->PlaceInWorld(&tw.world, &tw.sectors[0], At(10.0f)), 1);
    // Each bit stands for a slot in the current sector's region table, so the bits mean something
    // else after a move. Bits 0 and 1 stand for both regions of sector 0. On arrival the shared
    // one becomes bit 3, which is 0x8, and the other has no slot there and is dropped.
    t->regionBits = 0x3;
    t->SetSector(&tw.sectors[1]);
    EXPECT_EQ(t->regionBits, 0x8u);  // the shared region, at its slot in the new sector
    shared->Delete();
    only->Delete();
}

TEST_F(Things, DynamicLightTurnsWithTheThing) {
    GameThing* t = gameThing_CreateByType(THING_TYPE_PROP);
    // A thing holds one dynamic light at most: the second call gives 0 and leaves the first light
    // in place.
    ASSERT_EQ(t->AllocateDynamicLight(1), 1);
    EXPECT_EQ(t->AllocateDynamicLight(1), 0);
    EXPECT_FLOAT_EQ(t->pDynamicLight->light.intensity, 200.0f);
    EXPECT_FLOAT_EQ(t->pDynamicLight->light.range, 200.0f);
    EXPECT_EQ(t->pDynamicLight->bone, -1);
    t->pDynamicLight->offset = {0.0f, 10.0f, 0.0f};
    // A yaw of 90 degrees turns +y into -x, so the offset (0, 10, 0) becomes (-10, 0, 0). Added to
    // the place (5, 5, 5), this puts the light at (-5, 5, 5).
    Angles3 yaw = {0.0f, 0.0f, 90.0f};
    mathMatrix_FromAngles(&t->matrix, yaw);
    t->matrix.pos = {5.0f, 5.0f, 5.0f};
    t->UpdateDynamicLight();
    EXPECT_NEAR(t->pDynamicLight->light.position[0], -5.0f, 1e-3f);
    EXPECT_NEAR(t->pDynamicLight->light.position[1], 5.0f, 1e-3f);
    EXPECT_NEAR(t->pDynamicLight->light.position[2], 5.0f, 1e-3f);
    t->ClearDynamicLight();
    EXPECT_EQ(t->pDynamicLight, nullptr);
    EXPECT_EQ(t->flags & THING_FLAG_LIGHTON, 0u);
    t->Delete();
}

TEST_F(Things, ExpiredThingsDestroyThemselves) {
    Templates({{"flash", {{"type", "2"}, {"TIMER", "500"}}}});
    TestWorld tw(1);
    GameThing* t = gameThing_CreateAt(gameutilTemplate_Find("flash"), &tw.world, &tw.sectors[0], At(10.0f));
    // TIMER counts from the moment the thing is made: the clock stands at 1000, and 1000 + 500
    // gives 1500.
    EXPECT_EQ(t->expireTime, 1500u);
    tw.UpdateAll();
    EXPECT_EQ(tw.world.pWorldThings, t);
    // Reaching the expiry time exactly is enough, and a single round of updates both destroys the
    // thing and takes it out of the world.
    stdClock.gameTime = 1500;
    tw.UpdateAll();
    EXPECT_EQ(tw.world.pWorldThings, nullptr);
}

TEST_F(Things, ContainersOpenOnceAndBreakOnlyWithHealth) {
    Templates({{"box", {{"type", "8"}, {"DROPITEM", "coin"}}},
               {"urn", {{"type", "8"}, {"CONTAINERHEALTH", "10"}}},
               {"coin", {{"type", "1"}}}});
    TestWorld tw(1);
    GameContainer* box = static_cast<GameContainer*>(
        gameThing_CreateAt(gameutilTemplate_Find("box"), &tw.world, &tw.sectors[0], At(50.0f)));
    // The box has no CONTAINERHEALTH, so damage neither wears it down nor opens it, and the result
    // is 0.
    EXPECT_FLOAT_EQ(box->Damage(5.0f), 0.0f);
    EXPECT_EQ(box->containerFlags & CONTAINER_FLAG_OPENED, 0u);
    EXPECT_EQ(box->Open(nullptr), 1);
    EXPECT_EQ(box->Open(nullptr), 0);
    EXPECT_TRUE(box->flags & THING_FLAG_NOTPICKABLE);
    // The drop is linked at the head of the world list, in front of the box. The check that the
    // head has changed comes first, since the name is read from whatever stands there.
    ASSERT_NE(tw.world.pWorldThings, box);
    EXPECT_STREQ(tw.world.pWorldThings->templateName, "coin");

    GameContainer* urn = static_cast<GameContainer*>(
        gameThing_CreateAt(gameutilTemplate_Find("urn"), &tw.world, &tw.sectors[0], At(20.0f)));
    // Damage returns the health that is left, not held at zero: 10 - 4 = 6, then 6 - 7 = -1, which
    // breaks the urn open. Once it is open, further damage does nothing and gives 0.
    EXPECT_FLOAT_EQ(urn->Damage(4.0f), 6.0f);
    EXPECT_FLOAT_EQ(urn->Damage(7.0f), -1.0f);
    EXPECT_TRUE(urn->containerFlags & CONTAINER_FLAG_OPENED);
    EXPECT_FLOAT_EQ(urn->Damage(7.0f), 0.0f);

    // Contents of a container in no world have nowhere to go and are freed.
    GameThing* loose = Make("box");
    // The loose box is counted, so the count comes back to this only if the coin made on opening
    // is freed. Opening still succeeds, though the coin cannot be placed.
    uint32_t live = gameThing_numLive;
    EXPECT_EQ(static_cast<GameContainer*>(loose)->Open(nullptr), 1);
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, live);
    loose->Delete();
}

TEST_F(Things, PhysicsBounceOffASurface) {
    TestWorld tw(1);
    // The plane's normal points straight up (+z), so only the z part of a velocity runs into it.
    GamePlane floorPlane{0.0f, 0.0f, 1.0f, 0.0f};
    tw.sectors[0].aSurfacePlanes = &floorPlane;
    tw.sectors[0].numSurfacePlanes = 1;
    GameSurface floor{};
    floor.planeIndex = 0;
    floor.id = 0;
    GameThing* t = gameThing_CreateByType(THING_TYPE_PROP);
    t->moveType = THING_MOVE_PHYSICS;
    t->move.physics.elasticity = 0.5f;
    ASSERT_EQ(t->PlaceInWorld(&tw.world, &tw.sectors[0], At(50.0f)), 1);
    t->move.physics.velocity = {10.0f, 0.0f, -20.0f};
    EXPECT_EQ(t->HitSurface(&floor, nullptr), 1);
    // (-(0.5 + 1) * -20 + 0.1) = 30.1 up, then 0.8 of it all.
    EXPECT_NEAR(t->move.physics.velocity.x, 8.0f, 1e-4f);
    // The push is added to the speed the thing came in with: -20 + 30.1 = 10.1, and 0.8 of that is
    // 8.08. The sideways 10 is only scaled, to 8.
    EXPECT_NEAR(t->move.physics.velocity.z, 8.08f, 1e-4f);
    EXPECT_EQ(t->move.physics.flags & PHYSICS_FLAG_ATREST, 0u);
    // It comes to rest once slow in every direction, whichever way it goes.
    struct Case {
        // The test for rest looks at the speed after the bounce. Coming in at -5 gives a push of
        // 7.6, so z leaves at 2.6 * 0.8 = 2.08 with 0.4 sideways, and the thing rests. Coming in
        // at -30 leaves 15.1 * 0.8 = 12.08, and it goes on. Negative sideways speeds are there so
        // that -8 is not taken for slow.
        Vector3 velocity;
        bool bRests;
    };
    const Case cases[] = {{{-10.0f, 0.0f, -20.0f}, false}, {{0.0f, -10.0f, -20.0f}, false},
                          {{0.0f, 0.0f, -30.0f}, false},   {{0.5f, -0.5f, -5.0f}, true},
                          {{-0.5f, 0.5f, -5.0f}, true}};
    for (const Case& c : cases) {
        // The flags are cleared so that each case sees only what its own hit has set.
        t->move.physics.flags = 0;
        t->move.physics.velocity = c.velocity;
        EXPECT_EQ(t->HitSurface(&floor, nullptr), 1);
        EXPECT_EQ((t->move.physics.flags & PHYSICS_FLAG_ATREST) != 0, c.bRests)
            << c.velocity.x << " " << c.velocity.y << " " << c.velocity.z;
    }
    t->move.physics.velocity = {0.5f, 0.5f, 2.0f};  // moving away: not a hit
    EXPECT_EQ(t->HitSurface(&floor, nullptr), 0);
    t->moveType = THING_MOVE_NONE;
    EXPECT_EQ(t->HitSurface(&floor, nullptr), 0);
}

}  // namespace

namespace {

TEST_F(ThingTest, NextGUIDRoundTripsThroughASaveStream) {
    TempDataTree tree;
    stdFile_Startup();
    gameThing_SetNextGUID(77);
    uint32_t out = stdFile_OpenFullPath(tree.Abs("guid.sav").c_str(), "wb");
    ASSERT_NE(out, 0u);
    EXPECT_EQ(gameThing_SaveNextGUID(out), 1);
    stdFile_Close(out);
    std::vector<uint8_t> bytes = tree.Read("guid.sav");
    // The stream is eight bytes: a first word whose low byte is 10, then the counter, low byte
    // first, from byte 4 on.
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[0], 10u);
    EXPECT_EQ(bytes[4], 77u);

    // The counter is moved off 77, so that reading 77 afterwards can only come from the file.
    gameThing_SetNextGUID(5);
    uint32_t in = stdFile_OpenFullPath(tree.Abs("guid.sav").c_str(), "rb");
    EXPECT_EQ(gameThing_LoadNextGUID(in), 1);
    stdFile_Close(in);
    EXPECT_EQ(gameThing_PeekNextGUID(), 77u);

    // A cut stream keeps the counter.
    ASSERT_TRUE(tree.Write("short.sav", bytes.data(), 6));
    in = stdFile_OpenFullPath(tree.Abs("short.sav").c_str(), "rb");
    // Six bytes hold the first word and just half of the counter. The load must fail without
    // storing that half.
    EXPECT_EQ(gameThing_LoadNextGUID(in), 0);
    stdFile_Close(in);
    EXPECT_EQ(gameThing_PeekNextGUID(), 77u);
    stdFile_Shutdown();
}

TEST_F(ThingTest, GoldBagWithNowhereToGoIsNotLeaked) {
    Templates({{"GoldBag", {{"type", "1"}}}, {"man", {{"type", "0"}}}});
    TestWorld tw(1);
    GameThing* man = gameThing_CreateAt(gameutilTemplate_Find("man"), &tw.world, &tw.sectors[0], At(50.0f));
    man->matrix.pos.x = 500.0f;  // outside every sector: no spot, not even its own
    // The man was moved by writing his matrix, so his links still name the old sector while his
    // position lies in none. The bag is a proper item this time, so it is the missing spot that
    // makes the drop fail.
    uint32_t live = gameThing_numLive;
    EXPECT_EQ(gameThing_DropGoldBag(man, 10), 0);
    EXPECT_EQ(gameThing_numLive, live);
    // The man is still alone in the world list: the bag was not left linked there after the failed
    // drop.
    EXPECT_EQ(tw.world.pWorldThings, man);
    EXPECT_EQ(man->pNextInWorld, nullptr);
}

}  // namespace

namespace {

// Lights and halos hold counted references to their materials and give them
// back when they go.
class ThingMaterials : public RenderDataTest {
protected:
    // Templates start before things and stop after them, and both live inside the span of the
    // render data, so materials are still there when things are shut down.
    void SetUp() override {
        RenderDataTest::SetUp();
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
    }
    void TearDown() override {
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        RenderDataTest::TearDown();
    }
};

TEST_F(ThingMaterials, LightAndHaloMaterialsAreReferencedAndReleased) {
    Tga("lightblob.tga");
    Tga("glow.tga");
    Tga("spark.tga");
    // The template is built as the bytes of a file and read by the loader, so both material names
    // come in as modifiers of a loaded template.
    KotWriter w;
    KotTemplate& t = w.Add("lantern");
    for (auto [k, v] : ModList{{"type", "2"}, {"HALO_MATERIAL", "glow"}, {"DYNA_INTENSITY", "90"},
                               {"DYNA_MATERIAL", "spark"}})
        t.modifiers.push_back(kotWriter_Make(k, v));
    std::vector<uint8_t> b = w.Build();
    ASSERT_NE(gameutilTemplate_LoadBuffer("lamps", b.data(), b.size()), nullptr);

    GameThing* lantern = gameThing_CreateByName("lantern", 1);
    ASSERT_NE(lantern->pHaloMaterial, nullptr);
    ASSERT_NE(lantern->pDynamicLight->pMaterial, nullptr);
    // The material pointers are kept because the lantern cannot be read after its Delete. A
    // material stays readable when its last reference goes, so its count can be checked at 0.
    RenderMaterial* glow = lantern->pHaloMaterial;
    RenderMaterial* spark = lantern->pDynamicLight->pMaterial;
    EXPECT_EQ(glow->refCount, 1u);
    EXPECT_EQ(spark->refCount, 1u);

    GameThing* bare = gameThing_CreateByType(THING_TYPE_PROP);
    ASSERT_EQ(bare->AllocateDynamicLight(1), 1);
    // A light made without a template gets a material as well, and clearing the light gives that
    // reference back before the thing itself goes.
    RenderMaterial* blob = bare->pDynamicLight->pMaterial;
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->refCount, 1u);
    bare->ClearDynamicLight();
    EXPECT_EQ(blob->refCount, 0u);

    lantern->Delete();
    EXPECT_EQ(glow->refCount, 0u);
    EXPECT_EQ(spark->refCount, 0u);
    bare->Delete();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace


namespace {

TEST_F(ThingTest, SpawnedShotsAndBlastsKnowTheirSource) {
    Templates({{"bolt", {{"type", "4"}, {"PROJECT_DAMAGE", "25"}, {"PROJECT_MAXDIST", "-5"}, {"EXPLOSION", "boom"},
                         {"PROJECT_FLAGS", "0x21"}, {"EXPLOSION_FLAGS", "1"}}},
               {"boom", {{"type", "10"}, {"EXPLOSION_FLAGS", "0x80"}, {"PROJECT_DAMAGE", "3"}}},
               {"archer", {{"type", "0"}, {"orientation", "0 0 45"}}},
               {"bow", {{"type", "5"}}}});
    TestWorld tw(1);
    GameThing* archer = gameThing_CreateAt(gameutilTemplate_Find("archer"), &tw.world, &tw.sectors[0], At(50.0f));
    static_cast<GameActor*>(archer)->PlaceItemInGrid(static_cast<GameItem*>(Make("bow")), ICON_FLAGID_MAIN, 0);
    // The bow now lies in the archer's inventory and has no place in the world itself. Spawning
    // from it must therefore use the archer's place, and name the archer, not the bow, as owner.
    GameItem* bow = static_cast<GameActor*>(archer)->pInventory;
    // A carried item fires from its carrier's place.
    GameProjectile* bolt = static_cast<GameProjectile*>(gameThing_Spawn(bow, gameutilTemplate_Find("bolt"), 0));
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->ownerGUID, archer->guid);
    EXPECT_EQ(bolt->damage, 25u);
    // The template's distance of -5 is not kept: a negative value becomes 0.
    EXPECT_FLOAT_EQ(bolt->maxDist, 0.0f);
    EXPECT_EQ(bolt->projectFlags, 0x21u);
    EXPECT_EQ(bolt->pExplosionTemplate, gameutilTemplate_Find("boom"));
    GameExplosion* boom = static_cast<GameExplosion*>(gameThing_Spawn(archer, bolt->pExplosionTemplate, 0));
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->explosionFlags, 0x80u);
    // The archer is turned by 45 degrees, so a copy of his rotation would give about 0.707 here; 1
    // shows that only his position was taken.
    EXPECT_FLOAT_EQ(boom->matrix.y.y, 1.0f);  // made unrotated
    EXPECT_FLOAT_EQ(boom->matrix.pos.x, 50.0f);
    EXPECT_EQ(boom->startTime, 1000u);
    // A weapon fires its mode's projectile from its owner's sector, as a local thing.
    GameWeapon* weapon = static_cast<GameWeapon*>(bow);
    EXPECT_EQ(weapon->FireProjectile(At(60.0f)), nullptr);  // no projectile template
    // The projectile comes from the weapon's mode, not from the weapon's own template, so the same
    // call that gave null above now makes a shot.
    weapon->modes[0].pProjectile = gameutilTemplate_Find("bolt");
    GameThing* shot = weapon->FireProjectile(At(60.0f));
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->pSector, &tw.sectors[0]);
    EXPECT_TRUE(shot->flags & THING_FLAG_LOCAL);
    // A place outside every world spawns nothing.
    GameThing* loose = gameThing_CreateByType(THING_TYPE_PROP);
    // This thing was never placed, so there is no world or sector to spawn into, and the result is
    // null.
    EXPECT_EQ(gameThing_Spawn(loose, bolt->pExplosionTemplate, 0), nullptr);
    loose->Delete();
}

}  // namespace
