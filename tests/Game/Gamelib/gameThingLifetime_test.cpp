// The end of a thing's life in every order it can come: destroyed, deleted,
// its world unloaded, the frame ended, the module shut down; and templates
// that outlive the scene file that brought them.

#include <random>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Sim/simAttachment.h"
#include "base/stdFile.h"
#include "support/ksdWriter.h"
#include "support/tempDataTree.h"
#include "support/twoRooms.h"
#include "thingFixture.h"

namespace {

Matrix34 InRoom(float x, float y)
{
    Matrix34 m = mathMatrix_identity;
    m.pos = {x, y, 10.0f};
    return m;
}

using Lifetime = ThingTest;

// A scene's template file goes with the scene; a thing made from it that
// lives on in another world keeps its templates whole.
TEST_F(Lifetime, TemplatesOutliveTheSceneThatLoadedThem)
{
    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    ASSERT_TRUE(tree.Write("Levels/hall.kil", kilWriter_Write(twoRooms_Level()).bytes));
    KsdScene scene;
    ksdWriter_AddTwoRoomSurroundings(scene);
    scene.templateFiles = {"props.kot"};
    ASSERT_TRUE(tree.Write("Scenes/hall.ksd", ksdWriter_Write(scene).bytes));
    KotWriter kot;
    auto add = [&kot](const char* name, const ModList& mods) {
        KotTemplate& t = kot.Add(name);
        for (const auto& [k, v] : mods) t.modifiers.push_back(kotWriter_Make(k, v));
    };
    add("urn", {{"type", "8"}, {"DESTROYTEMPLATE", "shards"}, {"DROPITEM", "coin"}});
    add("shards", {{"type", "2"}, {"radius", "3"}});
    add("coin", {{"type", "1"}, {"item_amount", "7"}});
    add("bow", {{"type", "5"}, {"WEAPON_PROJECTILE", "arrow"}, {"WEAPON_MUZZLEFLASH1", "shards"}});
    add("arrow", {{"type", "4"}, {"EXPLOSION", "shards"}});
    add("archer", {{"type", "0"}, {"ACTOR_WEAPON", "bow"}, {"DROPITEM", "coin"}});
    ASSERT_TRUE(tree.Write("Misc/Templates/props.kot", kot.Build()));
    stdFile_Startup();

    GameWorld* hall = gameWorld_Load("hall.kil", 0, 1);
    ASSERT_NE(hall, nullptr);
    ASSERT_NE(gameutilTemplate_FindFile("props.kot"), nullptr);
    GameWorld* other = twoRooms_Load();
    ASSERT_NE(other, nullptr);

    GameThing* urn = gameThing_CreateAt(gameutilTemplate_Find("urn"), hall, &hall->aSectors[0], InRoom(50, 50));
    ASSERT_NE(urn, nullptr);
    GameActor* archer = static_cast<GameActor*>(gameThing_CreateByName("archer", 1));
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(archer->pUnarmedWeapon, nullptr);
    GameThing* arrow = gameThing_CreateByName("arrow", 0);
    ASSERT_NE(arrow, nullptr);
    // The urn is carried off to another world; the archer and the arrow are
    // in none.
    urn->TeleportTo(other, GamePlacement{&other->aSectors[1], InRoom(150, 50)});
    ASSERT_EQ(urn->GetWorld(), other);

    hall->Destroy();  // unloads props.kot
    EXPECT_EQ(gameutilTemplate_FindFile("props.kot"), nullptr);
    EXPECT_EQ(gameutilTemplate_Find("shards"), nullptr);
    EXPECT_EQ(gameutilTemplate_NumHeldUnloaded(), 1u);

    // Every template the things hold still reads as it did.
    EXPECT_STREQ(archer->pDropTemplate->name, "coin");
    EXPECT_STREQ(archer->pUnarmedWeapon->modes[0].pProjectile->name, "arrow");
    EXPECT_STREQ(archer->pUnarmedWeapon->modes[0].pMuzzleFlash->name, "shards");
    EXPECT_STREQ(static_cast<GameProjectile*>(arrow)->pExplosionTemplate->name, "shards");
    // Opening the urn makes its contents and leaves its debris from the
    // templates of the unloaded file.
    ASSERT_EQ(static_cast<GameContainer*>(urn)->Open(nullptr), 1);
    int coins = 0, shards = 0;
    for (GameThing* t = other->pWorldThings; t; t = t->pNextInWorld) {
        if (std::string(t->templateName) == "coin") {
            ++coins;
            EXPECT_EQ(static_cast<GameItem*>(t)->amount, 7u);
        }
        if (std::string(t->templateName) == "shards") {
            ++shards;
            EXPECT_FLOAT_EQ(t->radius, 3.0f);
        }
    }
    EXPECT_EQ(coins, 1);
    EXPECT_EQ(shards, 1);

    archer->Delete();
    arrow->Delete();
    other->Destroy();
    gameThing_FreePending();
    // The last hold gone, the file's memory goes too.
    EXPECT_EQ(gameutilTemplate_NumHeldUnloaded(), 0u);
    EXPECT_EQ(gameThing_numLive, 0u);
    stdFile_Shutdown();
}

// A thing that nothing updates gets a list of its own; one destroyed while
// carried joins it when its carrier lets go.
TEST_F(Lifetime, ThingsLeftWithoutAnUpdaterWaitForTheEndOfTheFrame)
{
    Templates({{"pole", {{"type", "2"}}}, {"flag", {{"type", "2"}}}, {"coin", {{"type", "1"}}}, {"man", {{"type", "0"}}}});
    // Attachments left with no carrier and no world are not leaked.
    GameThing* pole = Make("pole");
    GameThing* flag = Make("flag");
    ASSERT_EQ(pole->Attach(flag, -1, {0, 0, 0}, {0, 0, 0}, 0), 1);
    pole->Delete();
    EXPECT_TRUE(flag->IsDestroyed());
    EXPECT_TRUE(flag->IsPending());
    gameThing_FreePending();
    EXPECT_EQ(gameThing_numLive, 0u);

    // A coin destroyed in a pocket goes when it leaves the pocket.
    GameWorld* w = twoRooms_Load();
    ASSERT_NE(w, nullptr);
    GameActor* man = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("man"), w, &w->aSectors[0], InRoom(50, 50)));
    GameItem* coin = static_cast<GameItem*>(Make("coin"));
    ASSERT_TRUE(man->PlaceItemInGrid(coin, ICON_FLAGID_MAIN, 0));
    coin->Destroy(0);
    EXPECT_FALSE(coin->IsPending());  // its carrier's update will delete it
    coin->RemoveFromInventory(0, 1);
    EXPECT_TRUE(coin->IsPending());
    // Shutdown frees what the frame did not.
    gameThing_Shutdown();
    EXPECT_EQ(gameThing_numLive, 1u);  // the man, still in his world
    ASSERT_EQ(gameThing_Startup(), 1);
    w->Destroy();
    EXPECT_EQ(gameThing_numLive, 0u);
}

TEST_F(Lifetime, AnActorsUtilityItemIsAttachedAndGoesWithIt)
{
    Templates({{"man", {{"type", "0"}}}, {"torch", {{"type", "1"}, {"item_type", "10"}}}});
    GameWorld* w = twoRooms_Load();
    ASSERT_NE(w, nullptr);
    GameActor* man = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("man"), w, &w->aSectors[0], InRoom(50, 50)));
    GameItem* torch = static_cast<GameItem*>(Make("torch"));
    man->SetUtilityItem(torch);
    EXPECT_EQ(torch->pAttachedTo, man);
    EXPECT_EQ(torch->GetWorld(), w);
    EXPECT_EQ(torch->pOwner, man);
    EXPECT_TRUE(torch->flags & THING_FLAG_NOTPICKABLE);
    // Put away: detached and out of the world.
    man->SetUtilityItem(nullptr);
    EXPECT_EQ(torch->pAttachedTo, nullptr);
    EXPECT_EQ(torch->GetWorld(), nullptr);
    EXPECT_FALSE(torch->flags & THING_FLAG_NOTPICKABLE);
    man->SetUtilityItem(torch);

    // The man goes first: the torch must not point at him.
    man->Delete();
    EXPECT_EQ(torch->pOwner, nullptr);
    EXPECT_EQ(torch->pAttachedTo, nullptr);
    EXPECT_TRUE(torch->IsDestroyed());
    w->Destroy();  // reads every thing left in it
    EXPECT_EQ(gameThing_numLive, 0u);
}

TEST_F(Lifetime, AnActorsUpdateIsTheWholeThingUpdate)
{
    Templates({{"ghost", {{"type", "0"}, {"TIMER", "100"}}}});
    GameWorld* w = twoRooms_Load();
    ASSERT_NE(w, nullptr);
    GameActor* ghost = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("ghost"), w, &w->aSectors[0], InRoom(50, 50)));
    ASSERT_NE(ghost, nullptr);
    stdClock.gameTime += 200;
    ghost->Update();  // through the actor's own type: it expires and goes
    EXPECT_EQ(w->pWorldThings, nullptr);
    EXPECT_EQ(gameThing_numLive, 0u);
    w->Destroy();
}

// Every kind, placed loose, in a world, in a pocket or on a carrier, meets
// destruction, deletion, updates, the frame's end, its world's unloading and
// shutdown in random orders; under the sanitizers each is freed exactly once.
TEST_F(Lifetime, EveryKindIsFreedOnceInAnyOrder)
{
    Templates({{"k0", {{"type", "0"}, {"DESTROYTEMPLATE", "k2"}}},
               {"k1", {{"type", "1"}}},
               {"k2", {{"type", "2"}}},
               {"k3", {{"type", "3"}}},
               {"k4", {{"type", "4"}}},
               {"k5", {{"type", "5"}}},
               {"k6", {{"type", "6"}}},
               {"k7", {{"type", "7"}}},
               {"k8", {{"type", "8"}, {"DROPITEM", "k1"}}},
               {"k10", {{"type", "10"}}},
               {"torch", {{"type", "1"}, {"item_type", "10"}}}});
    const char* const kinds[] = {"k0", "k1", "k2", "k3", "k4", "k5", "k6", "k7", "k8", "k10"};
    std::mt19937 rng(19);
    auto pick = [&rng](size_t n) { return static_cast<size_t>(rng() % n); };

    for (int round = 0; round < 150; ++round) {
        GameWorld* w = twoRooms_Load();
        ASSERT_NE(w, nullptr);
        std::vector<uint32_t> guids;
        for (int i = 0; i < 8; ++i) {
            const char* name = kinds[pick(std::size(kinds))];
            GameThing* t = nullptr;
            switch (pick(4)) {
                case 0: t = Make(name); break;  // loose
                case 1: t = gameThing_CreateAt(gameutilTemplate_Find(name), w, &w->aSectors[pick(2)], InRoom(20.0f + 150.0f * pick(2), 50)); break;
                case 2: {  // in an actor's pocket, or on a carrier
                    t = Make(name);
                    GameThing* carrier = guids.empty() ? nullptr : gameThing_FindByGUID(guids[pick(guids.size())]);
                    if (!carrier) break;
                    if (carrier->IsActor() && t->IsItem()) static_cast<GameActor*>(carrier)->PlaceItemInGrid(static_cast<GameItem*>(t), ICON_FLAGID_MAIN, 0);
                    else carrier->Attach(t, -1, {0, 0, 0}, {0, 0, 0}, pick(2) ? SIMATTACH_DESTROY : 0);
                    break;
                }
                default: {  // an actor with a utility item
                    GameActor* a = static_cast<GameActor*>(gameThing_CreateAt(gameutilTemplate_Find("k0"), w, &w->aSectors[0], InRoom(50, 50)));
                    ASSERT_NE(a, nullptr);
                    a->SetUtilityItem(static_cast<GameItem*>(Make("torch")));
                    t = a;
                    break;
                }
            }
            if (t) guids.push_back(t->guid);
        }
        // Random steps on whatever is still alive; a GUID that no longer
        // finds its thing means the thing is gone.
        for (int step = 0; step < 12 && !guids.empty(); ++step) {
            GameThing* t = gameThing_FindByGUID(guids[pick(guids.size())]);
            switch (pick(5)) {
                case 0: if (t) t->Destroy(static_cast<int>(pick(2))); break;
                case 1: if (t) t->Delete(); break;
                case 2: if (t) t->Update(); break;
                case 3: gameThing_FreePending(); break;
                default: if (t && t->GetWorld()) t->RemoveFromWorld(); break;
            }
        }
        // The end, in a random order: loose things are deleted by whoever
        // made them, the world unloads, the frame ends, the module stops.
        int order[3] = {0, 1, 2};
        std::shuffle(order, order + 3, rng);
        for (int e : order) {
            if (e == 0) {
                for (uint32_t g : guids) {
                    GameThing* t = gameThing_FindByGUID(g);
                    if (t && !t->GetWorld() && !t->IsDestroyed() && !t->pAttachedTo &&
                        !(t->IsItem() && static_cast<GameItem*>(t)->pOwner))
                        t->Delete();
                }
            } else if (e == 1) {
                if (w) w->Destroy();
                w = nullptr;
            } else {
                gameThing_FreePending();
            }
        }
        gameThing_Shutdown();
        ASSERT_EQ(gameThing_numLive, 0u) << "round " << round;
        ASSERT_EQ(gameThing_Startup(), 1);
    }
}

TEST(GameMessageLifetime, StartupFreesMessagesAShutdownLeft)
{
    ASSERT_EQ(gameMessage_Startup(), 1);
    gameMessage_AddSystem(3, 0, 1000, 0, 0);
    ASSERT_NE(gameMessage_apMessages[0], nullptr);
    gameMessage_Shutdown();
    // Under the leak checker a forgotten message would show at exit.
    ASSERT_EQ(gameMessage_Startup(), 1);
    EXPECT_EQ(gameMessage_apMessages[0], nullptr);
    EXPECT_EQ(gameMessage_highestSlot, -1);
    gameMessage_Shutdown();
}

}  // namespace
