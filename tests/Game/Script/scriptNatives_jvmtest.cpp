// Natives of the thing classes called from Java test classes on a real
// machine: on the right kind, a wrong kind, a GUID nobody has and a thing
// deleted since, each family a table of calls and their answers.
#include <gtest/gtest.h>

#include "Game/UI/cuiDialog.h"
#include "UI/uiButton.h"
#include "UI/uiMenu.h"
#include "base/stdFile.h"
#include "platform/platFile.h"
#include "Game/RPG/rpgCastList.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Main/mainSequence.h"
#include "base/stdClock.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Script/script.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "support/kilWriter.h"
#include "support/testTempDir.h"
#include "Game/Script/scriptNativesFixture.h"
#include "base/stdString.h"

namespace {

TEST_F(ScriptNatives, KindFlagWordsAndProjectileMembersOnTheirOwnKindAndFailureValuesElsewhere)
{
    auto* projectile = New<GameProjectile>(THING_TYPE_PROJECTILE);
    projectile->projectFlags = 0x8;
    projectile->damageType = 2;
    auto* prop = New<GameProp>(THING_TYPE_PROP);
    prop->propFlags = 0x1;
    auto* region = New<GameRegion>(THING_TYPE_REGION);
    region->regionFlags = 0x100;
    auto* item = New<GameItem>(THING_TYPE_WEAPON);
    item->itemFlags = 0x1;
    auto* actor = New<GameActor>(THING_TYPE_ACTOR);
    const uint32_t deleted = DeletedGuid();

    const char* const projectileFails = "0|0|0|0|0|0|-1|-1|-1|-1|0|0";
    const char* const flagFails = "0|0|0|0";
    struct Case { const char* method; uint32_t guid; const char* expected; };
    const Case cases[] = {
        // Damage types outside 0-9 are refused and keep the type; damage and owner are not checked.
        {"projectile", projectile->GetGUID(), "8|8|13|12|10|-3|-1|-1|2|9|0|77"},
        {"projectile", prop->GetGUID(), projectileFails},
        {"projectile", 987654, projectileFails},
        {"projectile", deleted, projectileFails},
        {"prop", prop->GetGUID(), "1|1|49|33"},
        {"prop", region->GetGUID(), flagFails},
        {"prop", deleted, flagFails},
        {"region", region->GetGUID(), "256|256|304|288"},
        {"region", prop->GetGUID(), flagFails},
        {"region", 987654, flagFails},
        {"itemFlags", item->GetGUID(), "1|1|7|5"},
        {"itemFlags", actor->GetGUID(), flagFails},
        {"itemFlags", deleted, flagFails},
    };
    for (const Case& c : cases) EXPECT_EQ(Kind(c.method, c.guid), c.expected) << c.method << " " << c.guid;
    EXPECT_EQ(projectile->ownerGUID, 77u);
    EXPECT_EQ(projectile->damage, static_cast<uint32_t>(-3));
    EXPECT_EQ(projectile->damageType, 9u);
    EXPECT_EQ(item->itemFlags, 5u);
    // Outside a network game nothing is marked for sending.
    EXPECT_EQ(item->flags & (THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED), 0u);

    // The host marks an item whose flags changed.
    MakeHost();
    EXPECT_EQ(Kind("itemFlags", item->GetGUID()), "5|5|7|5");
    EXPECT_EQ(item->flags & THING_FLAG_ACTORCHANGED, THING_FLAG_ACTORCHANGED);
    for (GameThing* t : {static_cast<GameThing*>(projectile), static_cast<GameThing*>(prop),
                         static_cast<GameThing*>(region), static_cast<GameThing*>(item),
                         static_cast<GameThing*>(actor)})
        t->Delete();
}

TEST_F(ScriptNatives, AnItemLeavesItsOwnersInventoryOrHandForTheGroundWhereTheOwnerStands)
{
    GameWorld* w = Room();
    ASSERT_NE(w, nullptr);
    auto* actor = New<GameActor>(THING_TYPE_ACTOR);
    auto* first = New<GameItem>(THING_TYPE_ITEM);
    auto* second = New<GameItem>(THING_TYPE_ITEM);
    auto* held = New<GameItem>(THING_TYPE_ITEM);
    actor->LinkInventoryItem(first, ICON_FLAGID_MAIN, 0);
    actor->LinkInventoryItem(second, ICON_FLAGID_MAIN, 0);  // the list is now second, first
    const std::string a = std::to_string(actor->GetGUID());

    // An owner in no room has no ground: the item stays where it was.
    EXPECT_EQ(Kind("itemInventory", first->GetGUID()), "0|" + std::to_string(second->GetGUID()) + "|0");
    EXPECT_EQ(first->pOwner, actor);

    ASSERT_EQ(actor->PlaceInWorld(w, &w->aSectors[0], At(30.0f, 40.0f, 1.0f)), 1);
    EXPECT_EQ(Kind("itemInventory", second->GetGUID()), std::to_string(first->GetGUID()) + "|0|" + a);
    EXPECT_EQ(second->pOwner, nullptr);
    EXPECT_EQ(actor->pInventory, first);
    EXPECT_EQ(second->GetWorld(), w);
    EXPECT_EQ(second->GetSector(), &w->aSectors[0]);
    EXPECT_FLOAT_EQ(second->matrix.pos.x, 30.0f);
    EXPECT_FLOAT_EQ(second->matrix.pos.y, 40.0f);

    // Lying in the world now, it is in no inventory; nor is an actor an item.
    EXPECT_EQ(Kind("itemInventory", second->GetGUID()), "0|0|0");
    EXPECT_EQ(Kind("itemInventory", actor->GetGUID()), "0|0|0");
    EXPECT_EQ(Kind("itemInventory", held->GetGUID()), "0|0|0");

    // Held in the hand rather than carried.
    actor->pHandItem = held;
    held->pHolder = actor;
    EXPECT_EQ(Kind("itemInventory", held->GetGUID()), "0|0|" + a);
    EXPECT_EQ(actor->pHandItem, nullptr);
    EXPECT_EQ(held->GetSector(), &w->aSectors[0]);

    first->RemoveFromInventory(0, 0);
    first->Delete();
    DestroyWorld(w);
}

TEST_F(ScriptNatives, ShapeFlagsNamesAndExpiryOfAThing)
{
    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("ScriptKey", "Stone of Ages");
    auto* prop = New<GameProp>(THING_TYPE_PROP);
    snprintf(prop->templateName, sizeof prop->templateName, "%s", "rock");
    prop->flags = 0x1;
    prop->collide = 1;
    prop->radius = 2.5f;
    prop->height = 3.0f;
    auto* ball = New<GameProp>(THING_TYPE_PROP);
    ball->moveType = THING_MOVE_PHYSICS;
    ball->move.physics.flags = 0x8;
    auto* walker = New<GameActor>(THING_TYPE_ACTOR);
    walker->moveType = THING_MOVE_WALK;
    walker->WalkState().walkFlags = 0x1;
    const uint32_t deleted = DeletedGuid();

    const std::string bad = "***ERR:Bad Thing***";
    const std::string shapeFails = "-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0|-1.0";
    const std::string flagFails = "0|0|0|0|0|0|0|0|0|0";
    const std::string nameFails = bad + "|" + bad + "|" + bad + "|false|" + bad + "|" + bad + "|0|0|0";
    struct Case { const char* method; uint32_t guid; std::string expected; };
    const Case cases[] = {
        // Move and collide types outside 0-3 and negative sizes are refused.
        {"shape", prop->GetGUID(), "2|0|0|-1|-1|0|3|3|1|-1|1|2|2.5|-1.0|2.5|0.0|-1.0|3.0|7.5"},
        {"shape", 987654, shapeFails},
        {"shape", deleted, shapeFails},
        // Physics flags belong to physics movers only, whatever a walker's flags are.
        {"flags", prop->GetGUID(), "1|1|17|17|0|6|4|0|0|0"},
        {"flags", ball->GetGUID(), "0|0|16|16|0|6|4|8|10|10"},
        {"flags", walker->GetGUID(), std::to_string(walker->flags) + "|" + std::to_string(walker->flags) + "|" +
                                         std::to_string(walker->flags | 0x10) + "|" +
                                         std::to_string(walker->flags | 0x10) + "|0|6|4|0|0|0"},
        {"flags", deleted, flagFails},
        {"names", prop->GetGUID(), "rock|rock|" + bad + "|true|ScriptKey|Stone of Ages|0|0|5000"},
        {"names", 987654, nameFails},
        {"names", deleted, nameFails},
    };
    for (const Case& c : cases) EXPECT_EQ(Thing(c.method, c.guid), c.expected) << c.method << " " << c.guid;
    EXPECT_EQ(prop->expireTime, 5000u);
    EXPECT_EQ(walker->WalkState().walkFlags, 0x1u);
    EXPECT_EQ(walker->moveType, static_cast<uint32_t>(THING_MOVE_WALK));

    // On the host every change marks the thing, so a clear of the send bit
    // leaves it set again; a client clears it.
    MakeHost();
    prop->flags = 0x1;
    Thing("flags", prop->GetGUID());
    EXPECT_EQ(prop->flags, 0x11u | THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED);
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    prop->flags = THING_FLAG_SENDSTATUS;
    Thing("flags", prop->GetGUID());
    EXPECT_EQ(prop->flags, 0x10u);

    for (GameThing* t : {static_cast<GameThing*>(prop), static_cast<GameThing*>(ball), static_cast<GameThing*>(walker)})
        t->Delete();
    gameString_Shutdown();
}

TEST_F(ScriptNatives, ListWalksSectorsAndLocationsOfPlacedThings)
{
    Templates({{"rock", {{"type", "2"}}}});
    TestWorld tw(2);
    tw.world.locationNumber = 2;
    tw.sectors[1].id = (2u << 16) | 1u;
    GameThing* a = gameThing_CreateAt(gameutilTemplate_Find("rock"), &tw.world, &tw.sectors[1], At(150.0f));
    GameThing* b = gameThing_CreateAt(gameutilTemplate_Find("rock"), &tw.world, &tw.sectors[1], At(160.0f));
    GameThing* c = gameThing_CreateAt(gameutilTemplate_Find("rock"), &tw.world, &tw.sectors[0], At(10.0f));
    ASSERT_TRUE(a && b && c);
    GameThing* loose = New<GameThing>(THING_TYPE_PROP);
    auto g = [](const GameThing* t) { return std::to_string(t ? t->GetGUID() : 0); };
    auto row = [&](GameThing* t) {
        return "2|" + std::to_string((2 << 16) | 1) + "|" + g(tw.sectors[1].pThings) + "|" + g(t->pNextInSector) + "|" +
               g(t->pPrevInSector) + "|" + g(tw.world.pWorldThings) + "|" + g(t->pNextInWorld) + "|" +
               g(t->pPrevInWorld);
    };
    EXPECT_EQ(Thing("lists", a->GetGUID()), row(a));
    EXPECT_EQ(Thing("lists", b->GetGUID()), row(b));
    // Both ends of the sector list are reached.
    EXPECT_NE(Thing("lists", a->GetGUID()), Thing("lists", b->GetGUID()));
    EXPECT_EQ(Split(Thing("lists", c->GetGUID()))[1], "0");  // sector 0 of location 0 in this world
    EXPECT_EQ(Thing("lists", loose->GetGUID()), "-1|0|0|0|0|0|0|0");
    EXPECT_EQ(Thing("lists", 987654), "-1|0|0|0|0|0|0|0");
    loose->Delete();
}

TEST_F(ScriptNatives, SpawningTriggeringAndRemovingThings)
{
    Templates({{"rock", {{"type", "2"}, {"radius", "1"}}}});
    GameWorld* w = Room();
    ASSERT_NE(w, nullptr);
    GameThing* t = gameThing_CreateAt(gameutilTemplate_Find("rock"), w, &w->aSectors[0], At(50.0f, 50.0f, 0.0f));
    ASSERT_NE(t, nullptr);

    std::vector<std::string> r = Split(Run("TestThingNatives", "life", t->GetGUID(), "rock"));
    ASSERT_EQ(r.size(), 7u);
    // A spawn at the thing, then one beside it; treasure classes outside 0-255 and an unknown cast name give 0.
    GameThing* spawned = gameThing_FindByGUID(static_cast<uint32_t>(std::stoul(r[0])));
    GameThing* near = gameThing_FindByGUID(static_cast<uint32_t>(std::stoul(r[1])));
    ASSERT_NE(spawned, nullptr);
    ASSERT_NE(near, nullptr);
    EXPECT_STREQ(spawned->templateName, "rock");
    EXPECT_EQ(spawned->GetSector(), &w->aSectors[0]);
    EXPECT_FLOAT_EQ(spawned->matrix.pos.x, 50.0f);
    EXPECT_EQ(near->GetWorld(), w);
    EXPECT_NEAR(std::hypot(near->matrix.pos.x - 50.0f, near->matrix.pos.y - 50.0f), 10.0f, 0.01f);
    EXPECT_EQ(r[2] + r[3] + r[4], "000");
    EXPECT_EQ(r[5] + r[6], "truetrue");
    // Removed, the thing is destroyed and still found until the frame frees it.
    EXPECT_EQ(gameThing_FindByGUID(t->GetGUID()), t);
    EXPECT_TRUE(t->IsDestroyed());

    GameThing* loose = New<GameThing>(THING_TYPE_PROP);
    const uint32_t things = gameThing_numLive;
    EXPECT_EQ(Run("TestThingNatives", "life", spawned->GetGUID(), "NoSuchTemplate"), "0|0|0|0|0|true|true");
    EXPECT_EQ(Run("TestThingNatives", "life", 987654, "rock"), "0|0|0|0|0|false|false");
    EXPECT_EQ(Run("TestThingNatives", "life", DeletedGuid(), "rock"), "0|0|0|0|0|false|false");
    // A thing in no room has nowhere to spawn beside.
    EXPECT_EQ(Run("TestThingNatives", "life", loose->GetGUID(), "rock"), "0|0|0|0|0|true|true");
    EXPECT_EQ(gameThing_numLive, things);
    // A name on the cast list gives its actor.
    auto* cast = New<GameActor>(THING_TYPE_ACTOR);
    cast->pCastName = "nobody";
    stdString_Copy(cast->castId, sizeof cast->castId, "nobody");
    ASSERT_EQ(rpgCastList_Startup(), 1);
    ASSERT_EQ(rpgCastList_Open(w), 1);
    ASSERT_EQ(rpgCastList_AddActor(cast), 1);
    r = Split(Run("TestThingNatives", "life", loose->GetGUID(), "rock"));
    ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(r[4], std::to_string(cast->GetGUID()));
    rpgCastList_Close();
    rpgCastList_Shutdown();
    cast->Delete();
    DestroyWorld(w);
}

TEST_F(ScriptNatives, ClockCalendarPanesAndConsole)
{
    EXPECT_EQ(Run("TestSystemNatives", "clock", 0), "1000|1.0|1.0|0.5|0.0");
    EXPECT_EQ(stdClock.gameScale, 0.0f);
    stdClock.SetGameScale(1.0f);

    const time_t before = time(nullptr);
    std::vector<std::string> c = Split(Run("TestSystemNatives", "calendar", 0));
    const time_t after = time(nullptr);
    ASSERT_EQ(c.size(), 8u);
    struct tm t {};
    localtime_r(&before, &t);
    if (before == after) {
        EXPECT_EQ(c[1], std::to_string(t.tm_year + 1900));
        EXPECT_EQ(c[2], std::to_string(t.tm_mon + 1));
        EXPECT_EQ(c[3], std::to_string(t.tm_mday));
        EXPECT_EQ(c[5], std::to_string(t.tm_hour));
        EXPECT_EQ(c[6], std::to_string(t.tm_min));
        const float seconds = std::stof(c[7]);
        EXPECT_GE(seconds, static_cast<float>(t.tm_sec));
        EXPECT_LT(seconds, static_cast<float>(t.tm_sec) + 1.0f);
    }
    EXPECT_EQ(c[0] + c[4], "33");

    EXPECT_EQ(Run("TestSystemNatives", "panes", 0), "false|false|false|false|false|false|false|false");
    {
        // A status bar whose pane opens and closes; the game's message box
        // titled "Note!" with the script's text cut to 79 characters.
        const std::string kui = "name=messageBox\ndialog=1\n"
                                "element textbox name=mbTitle pos=8,108 size=240,14\n"
                                "element textbox name=mbTextBox pos=8,28 size=240,76\n"
                                "element button name=mbOkButton pos=40,6 size=64,16\n"
                                "element button name=mbCancelButton pos=152,6 size=64,16\n";
        stdFile_Startup();
        platFile_AddMemoryFile("ui\\messageBox.kui", kui.data(), kui.size());
        cuiStatusBar_Startup();
        ASSERT_NE(pStatusBar, nullptr);
        auto* bar = new UiMenu();
        pStatusBar->pCurMenu = bar;
        EXPECT_EQ(Run("TestSystemNatives", "shownPanes", 0), "false|false|true|true|true|false|true|false");
        ASSERT_NE(cuiDialog_pMessageBox, nullptr);
        ASSERT_TRUE(cuiDialog_pMessageBox->pTitle && cuiDialog_pMessageBox->pTextBox);
        ASSERT_NE(cuiDialog_pMessageBox->pTitle->GetItem(0), nullptr);
        EXPECT_STREQ(cuiDialog_pMessageBox->pTitle->GetItem(0)->pText, "Note!");
        ASSERT_NE(cuiDialog_pMessageBox->pTextBox->GetItem(0), nullptr);
        EXPECT_EQ(std::string(cuiDialog_pMessageBox->pTextBox->GetItem(0)->pText),
                  std::string("Beware the crypt, it is dark and deep and very long ago someone was lost in it forever")
                      .substr(0, 79));
        EXPECT_TRUE(cuiDialog_pMessageBox->pCancelButton->IsHidden());
        cuiDialog_Shutdown();
        pStatusBar->pCurMenu = nullptr;
        bar->Destroy();
        cuiStatusBar_Shutdown();
        uiMenu_FlushDeleted();
        platFile_RemoveMemoryFile("ui\\messageBox.kui");
        stdFile_Shutdown();
    }

    ASSERT_EQ(gameString_Startup(), 1);
    gameString_Add("GreetKey", "Hello");
    gameString_Add("FormatKey", "Hi %A!");
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    auto lines = [&box] {
        std::vector<std::string> out;
        for (int32_t i = 0; UiTextItem* item = box.GetItem(i); ++i) out.emplace_back(item->pText ? item->pText : "");
        return out;
    };
    // A script's text is printed as it stands, never read as a format.
    Run("TestSystemNatives", "print", 0);
    std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "100% sure %s %n");
    EXPECT_EQ(got[1], "Hello");
    EXPECT_EQ(got[2], "Hi World!");
    EXPECT_EQ(got[3].rfind("Hi ", 0), 0u);
    EXPECT_EQ(box.GetItem(0)->color, 0xFF102030u);
    // A client prints nothing the host kept for itself (mode 1), and prints other modes.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_CLIENT;
    netGame.aPlayers[0].state = NETPLAYER_STATE_INGAME;
    Run("TestSystemNatives", "print", 1);
    EXPECT_EQ(lines().size(), 4u);
    Run("TestSystemNatives", "print", 0);
    EXPECT_EQ(lines().size(), 8u);
    Run("TestSystemNatives", "print", -1);
    EXPECT_TRUE(lines().empty());
    // On the host the session chooses. Every player (2): all four print here
    // too. The player of the thing (0), which here is no one's character:
    // the plain and the formatted print reach no one, the localized one and
    // the formatted one without arguments stay here.
    netGame.aPlayers[0].role = NETPLAYER_ROLE_SERVER;
    Run("TestSystemNatives", "print", 2);
    got = lines();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0], "100% sure %s %n");
    EXPECT_EQ(box.GetItem(0)->color, 0xFF102030u);
    Run("TestSystemNatives", "print", -1);
    Run("TestSystemNatives", "print", 0);
    got = lines();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "Hello");
    EXPECT_EQ(got[1].rfind("Hi ", 0), 0u);
    netGame = NetGame{};
    cuiStatusBar_pOutput = nullptr;
    gameString_Shutdown();
}

TEST_F(ScriptNatives, PositionsVelocitiesAndFacing)
{
    TestWorld tw(2);
    auto* prop = New<GameProp>(THING_TYPE_PROP);
    ASSERT_EQ(prop->PlaceInWorld(&tw.world, &tw.sectors[0], At(10.0f)), 1);
    auto* ball = New<GameProp>(THING_TYPE_PROP);
    ball->moveType = THING_MOVE_PHYSICS;
    GameThing* loose = New<GameThing>(THING_TYPE_PROP);
    const uint32_t deleted = DeletedGuid();
    const std::string z = "0.0,0.0,0.0";
    struct Case { const char* method; uint32_t guid; std::string expected; };
    const Case cases[] = {
        // A move into the next sector's space takes the thing into that sector; facing stays level.
        {"place", prop->GetGUID(), "10.0,50.0,0.0|true|150.0,50.0,0.0|false|true|90|true|0|0"},
        {"place", deleted, z + "|false|" + z + "|false|false|0|false|0|0"},
        // Slower than 0.001 is standing still; a stop keeps the spin.
        {"physics", ball->GetGUID(), "true|false|true|true|true|true|" + z + "|0.0,0.0,5.0|true"},
        {"physics", prop->GetGUID(), "false|false|false|false|false|true|" + z + "|" + z + "|false"},
        {"physics", 987654, "false|false|false|false|false|false|" + z + "|" + z + "|false"},
    };
    for (const Case& c : cases) EXPECT_EQ(Run("TestMotionNatives", c.method, c.guid), c.expected) << c.method;
    EXPECT_EQ(prop->GetSector(), &tw.sectors[1]);
    // A thing in no sector cannot be moved: there is no room to start the
    // search from. Scripts reach such things in play (a carried item), so the
    // call is refused without an assertion.
    stdDebug_nAssertions = 0;
    EXPECT_EQ(Split(Run("TestMotionNatives", "place", loose->GetGUID()))[1], "false");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    stdDebug_nAssertions = 0;
    ball->Delete();
    loose->Delete();
}

TEST_F(ScriptNatives, AScriptBuiltTrackOfFourFramesMovesAThing)
{
    TestWorld tw(1);
    auto* door = New<GameProp>(THING_TYPE_PROP);
    ASSERT_EQ(door->PlaceInWorld(&tw.world, &tw.sectors[0], At(10.0f)), 1);
    door->moveType = THING_MOVE_TRACK;
    const std::string z = "0.0,0.0,0.0";
    // Frames 1 and 513 are refused, 4 made once; indexes 4 and -1 are out of range.
    EXPECT_EQ(Run("TestMotionNatives", "track", door->GetGUID()),
              "0|false|false|true|false|4|true|" + z + "|" + z + "|true|false|true|0.0,0.0,1.0|false|false|true|3|true|"
              "true|false");
    EXPECT_TRUE(door->flags & THING_FLAG_SENDPATH);
    for (int i = 0; i < 100 && door->IsMoving(); ++i) door->UpdateTrack(0.1f);
    EXPECT_FALSE(door->IsMoving());
    EXPECT_NEAR(door->matrix.pos.x, 60.0f, 0.01f);
    EXPECT_EQ(Run("TestMotionNatives", "clearTrack", door->GetGUID()), "true|0|false|false|true|0");
    EXPECT_EQ(door->numFrames, 512u);
    EXPECT_EQ(Run("TestMotionNatives", "clearTrack", 987654), "false|-1|false|false|false|-1");
    EXPECT_EQ(Run("TestMotionNatives", "track", DeletedGuid()),
              "-1|false|false|false|false|-1|true|" + z + "|" + z + "|false|false|false|" + z +
                  "|false|false|false|-1|false|false|false");
}

// The move block is one place for a walker's, a tracker's or a physics
// thing's state: a script that changes the move type starts the new mover
// afresh, so a swing's figures are never taken for a walker's route.
TEST_F(ScriptNatives, AChangedMoveTypeStartsItsMoverAfresh)
{
    TestWorld tw(1);
    auto* door = New<GameProp>(THING_TYPE_PROP);
    ASSERT_EQ(door->PlaceInWorld(&tw.world, &tw.sectors[0], At(10.0f)), 1);
    door->moveType = THING_MOVE_TRACK;
    EXPECT_EQ(Run("TestMotionNatives", "retype", door->GetGUID()), "true|true|true|true|2|false|1|1|false");
    EXPECT_EQ(door->moveType, static_cast<uint32_t>(THING_MOVE_TRACK));
    EXPECT_EQ(door->TrackState().trackFlags, 0u);
    door->moveType = THING_MOVE_WALK;
    EXPECT_EQ(door->WalkState().aRoutePoints, nullptr);
    EXPECT_EQ(door->WalkState().numRoutePoints, 0u);
    // Deleted as a walker, it frees no route it does not have.
    door->Delete();
}

TEST_F(ScriptNatives, DynamicLightsAndAttachments)
{
    TestWorld tw(1);
    auto* carrier = New<GameProp>(THING_TYPE_PROP);
    auto* load = New<GameProp>(THING_TYPE_PROP);
    ASSERT_EQ(carrier->PlaceInWorld(&tw.world, &tw.sectors[0], At(10.0f)), 1);
    ASSERT_EQ(load->PlaceInWorld(&tw.world, &tw.sectors[0], At(20.0f)), 1);
    const uint32_t deleted = DeletedGuid();
    const std::string bad = "***ERR:Bad Thing***";
    // Radii and intensities are stored as their size, styles clamped to 0-23; a
    // material name that is a path is refused.
    EXPECT_EQ(Run("TestMotionNatives", "light", carrier->GetGUID()),
              "0.0|0|***ERR:Bad DynaLight***|false|true|false|200.0|200.0|255.0,255.0,255.0|true|300.0|true|50.0|"
              "true|23|true|0|true|1.0,2.0,3.0|false|***ERR:Bad Material***|true|0.0");
    EXPECT_EQ(carrier->flags & THING_FLAG_LIGHTON, 0u);
    EXPECT_EQ(Run("TestMotionNatives", "light", deleted),
              "-1.0|-1|" + bad + "|false|false|false|-1.0|-1.0|0.0,0.0,0.0|false|-1.0|false|-1.0|false|-1|false|-1|"
              "false|0.0,0.0,0.0|false|" + bad + "|false|-1.0");
    // A thing without a model carries at its origin only; one carried cannot be attached twice.
    const std::string other = std::to_string(load->GetGUID());
    EXPECT_EQ(Run("TestMotionNatives", "attach", carrier->GetGUID(), other.c_str()),
              "0|false|true|false|1|true|0|0|true|0|true|false|true|0|-1|-1|0.0,0.0,0.0");
    EXPECT_EQ(load->pAttachedTo, nullptr);
    EXPECT_EQ(Run("TestMotionNatives", "attach", 987654, other.c_str()),
              "-1|false|false|false|-1|false|0|0|false|-1|false|false|false|-1|-1|-1|0.0,0.0,0.0");
}

TEST_F(ScriptNatives, ProjectilesLeaveTheShootersMuzzleTowardTheTargetsMiddleOrAPoint)
{
    Templates({{"bolt", {{"type", "4"}}}, {"crate", {{"type", "2"}}}});
    TestWorld tw(1);
    auto* shooter = New<GameActor>(THING_TYPE_ACTOR);
    auto* target = New<GameActor>(THING_TYPE_ACTOR);
    shooter->collide = 2;
    shooter->height = 40.0f;
    target->collide = 1;
    target->radius = 10.0f;
    // The shooter faces partly away from the target, so the muzzle's offset
    // and the shot's direction are not along one axis.
    Matrix34 facing;
    mathMatrix_FromAnglesPos(&facing, {0.0f, 0.0f, -60.0f}, {20.0f, 30.0f, 0.0f});
    ASSERT_EQ(shooter->PlaceInWorld(&tw.world, &tw.sectors[0], facing), 1);
    ASSERT_EQ(target->PlaceInWorld(&tw.world, &tw.sectors[0], At(80.0f, 70.0f)), 1);
    const uint32_t before = gameThing_numLive;
    const std::string other = std::to_string(target->GetGUID());
    const std::vector<std::string> got = Split(Run("TestMotionNatives", "fire", shooter->GetGUID(), other.c_str()));
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(got.begin() + 2, got.end()), std::vector<std::string>(6, "0"));
    EXPECT_EQ(gameThing_numLive, before + 2) << "a refused shot left a thing behind";

    // Half the shooter's height up, ten units along its own forward axis.
    const Vector3 f = shooter->matrix.y;
    const Vector3 muzzle = {20.0f + 10.0f * f.x, 30.0f + 10.0f * f.y, 20.0f + 10.0f * f.z};
    const Vector3 aims[] = {{80.0f, 70.0f, 5.0f}, {50.0f, 90.0f, 20.0f}};  // the target's middle: half its radius
    for (int i = 0; i < 2; ++i) {
        GameThing* p = gameThing_FindByGUID(static_cast<uint32_t>(std::stoul(got[i])));
        ASSERT_NE(p, nullptr) << i;
        ASSERT_EQ(p->GetType(), static_cast<uint32_t>(THING_TYPE_PROJECTILE));
        EXPECT_EQ(static_cast<GameProjectile*>(p)->ownerGUID, shooter->GetGUID());
        EXPECT_EQ(p->flags & THING_FLAG_LOCAL, 0u);  // no session: nothing is sent, nothing held back
        EXPECT_NEAR(p->matrix.pos.x, muzzle.x, 1e-4f);
        EXPECT_NEAR(p->matrix.pos.y, muzzle.y, 1e-4f);
        EXPECT_NEAR(p->matrix.pos.z, muzzle.z, 1e-4f);
        const Vector3 d = {aims[i].x - muzzle.x, aims[i].y - muzzle.y, aims[i].z - muzzle.z};
        const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        EXPECT_NEAR(p->matrix.y.x, d.x / len, 1e-4f) << i;
        EXPECT_NEAR(p->matrix.y.y, d.y / len, 1e-4f) << i;
        EXPECT_NEAR(p->matrix.y.z, d.z / len, 1e-4f) << i;
    }

    // On a host the shot is sent once and then flies on each machine alone;
    // from a thing in no world, or of a deleted thing, nothing is fired.
    MakeHost();
    const std::vector<std::string> hosted = Split(Run("TestMotionNatives", "fire", shooter->GetGUID(), other.c_str()));
    EXPECT_TRUE(gameThing_FindByGUID(static_cast<uint32_t>(std::stoul(hosted[0])))->flags & THING_FLAG_LOCAL);
    GameThing* loose = New<GameActor>(THING_TYPE_ACTOR);
    EXPECT_EQ(Split(Run("TestMotionNatives", "fire", loose->GetGUID(), other.c_str()))[0], "0");
    EXPECT_EQ(Split(Run("TestMotionNatives", "fire", DeletedGuid(), other.c_str()))[1], "0");
    loose->Delete();
}

TEST_F(ScriptNatives, TheSampleHallLiftsALitCrateBesideThePlayerAndNamesIt)
{
    GameThing* player = nullptr;
    GameWorld* w = SampleHall(200, &player);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(player, nullptr);
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    CodexScript* s = codexMain_CreateScript("SampleHall");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(codexMain_InstantiateScript(s), 1);
    gameChronicle.aScripts[0] = s;
    gameChronicle.numScripts = 1;
    codexMessage_SendBeginScene(w, player->GetGUID());

    GameThing* crate = nullptr;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld)
        if (!strcmp(t->templateName, "crate")) crate = t;
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->moveType, static_cast<uint32_t>(THING_MOVE_TRACK));
    EXPECT_EQ(crate->numFrames, 2u);
    EXPECT_TRUE(crate->IsMoving());
    ASSERT_NE(crate->pDynamicLight, nullptr);
    EXPECT_FLOAT_EQ(crate->pDynamicLight->light.range, 150.0f);
    const float startZ = crate->matrix.pos.z;
    for (int i = 0; i < 100 && crate->IsMoving(); ++i) crate->UpdateTrack(0.1f);
    EXPECT_NEAR(crate->matrix.pos.z, startZ + 40.0f, 0.01f);
    ASSERT_NE(box.GetItem(1), nullptr);
    EXPECT_STREQ(box.GetItem(1)->pText, "The crate rises, glowing.");

    gameChronicle.numScripts = 0;
    gameChronicle.aScripts[0] = nullptr;
    cuiStatusBar_pOutput = nullptr;
    DestroyWorld(w);
}

// Every native of every class, called with what a script should never pass
// (null, short or non-finite arrays, texts that name files elsewhere, GUIDs
// and indexes out of range, non-finite numbers), on a thing of its own kind
// and on a GUID nobody has: each answers its failure value, none throws, and
// the game is still whole after it.
TEST_F(ScriptNatives, EveryNativeRefusesBadArgumentsWithoutACrash)
{
    Templates({{"man", {{"type", "0"}}}, {"hero", {{"type", "7"}}}, {"rock", {{"type", "2"}}},
               {"note", {{"type", "1"}}}, {"blade", {{"type", "5"}}}, {"coat", {{"type", "6"}}},
               {"zone", {{"type", "3"}}}, {"bolt", {{"type", "4"}}}});
    GameWorld* w = Room();
    ASSERT_NE(w, nullptr);
    gameChronicle.numLocations = 1;
    gameChronicle.aLocations[0].pWorld = w;
    gameChronicle.curLocation = 0;
    auto place = [&](const char* name, float x) {
        GameThing* t = gameThing_CreateAt(gameutilTemplate_Find(name), w, &w->aSectors[0], At(x, 50.0f, 0.0f));
        EXPECT_NE(t, nullptr) << name;
        return t ? t->GetGUID() : 0u;
    };
    struct Case { const char* cls; const char* tpl; };
    const Case cases[] = {
        {"Codex", nullptr},          {"CodexConsole", nullptr},   {"CodexSystem", nullptr},
        {"CodexSequence", nullptr},  {"CodexCamera", nullptr},    {"CodexSound", nullptr},
        {"CodexQuest", nullptr},     {"CodexCollision", nullptr}, {"CodexWorld", nullptr},
        {"CodexSector", nullptr},    {"CodexThing", "rock"},      {"CodexActor", "man"},
        {"CodexPlayer", "hero"},     {"CodexItem", "note"},       {"CodexItem", "blade"},
        {"CodexProp", "rock"},       {"CodexRegion", "zone"},     {"CodexProjectile", "bolt"},
    };
    // What the calls change beyond the things is given back for the tests after.
    const StdClock clock = stdClock;
    const uint32_t aiFlags = aiMain_dwMainFlags;
    float x = 10.0f;
    for (const Case& c : cases) {
        const uint32_t guid = c.tpl ? place(c.tpl, x += 4.0f) : 0u;
        for (uint32_t g : {guid, 987654u}) {
            const std::vector<std::string> r = Split(Run("TestBadArguments", "sweep", g, c.cls));
            ASSERT_EQ(r.size(), 2u) << c.cls;
            EXPECT_NE(r[0], "0") << c.cls;
            EXPECT_EQ(r[1], "0") << c.cls << " on " << g;
        }
    }
    gameChronicle.Clear();
    mainSequence = MainSequence{};
    stdClock = clock;
    aiMain_dwMainFlags = aiFlags;
    DestroyWorld(w);
}

// A static String field of a test class, read and written.
std::string StaticText(const char* cls, const char* field)
{
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass(cls);
    jfieldID f = env->GetStaticFieldID(c, field, "Ljava/lang/String;");
    auto s = static_cast<jstring>(env->GetStaticObjectField(c, f));
    char out[256];
    codexMain_CopyString(env, s, out, sizeof out);
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
    return out;
}
void SetStaticText(const char* cls, const char* field, const char* text)
{
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass(cls);
    jfieldID f = env->GetStaticFieldID(c, field, "Ljava/lang/String;");
    jstring s = env->NewStringUTF(text);
    env->SetStaticObjectField(c, f, s);
    env->DeleteLocalRef(s);
    env->DeleteLocalRef(c);
}

// A scripted thing of a saved game comes back with its script built from
// the parameters it saved, as the scene built it: a thing's record keeps its
// script's arguments, only the chronicle's scripts are rebuilt without them.
TEST_F(ScriptNatives, ASavedThingsScriptIsRebuiltWithItsOwnArguments)
{
    Templates({{"rock", {{"type", "2"}}}});
    GameWorld* w = Room();
    ASSERT_NE(w, nullptr);
    GameThing* t = gameThing_CreateAt(gameutilTemplate_Find("rock"), w, &w->aSectors[0], At(50.0f, 50.0f, 0.0f));
    ASSERT_NE(t, nullptr);
    t->pCodex = codexMain_CreateScript("TestCtor");
    ASSERT_NE(t->pCodex, nullptr);
    t->pCodex->pThing = t;
    CodexParam* p = t->pCodex->params;
    p[0].kind = CODEX_PARAM_INT;
    p[0].value[0] = 5;
    p[1].kind = CODEX_PARAM_FLOAT;
    const float f = 2.5f;
    memcpy(&p[1].value[0], &f, 4);
    p[2].kind = CODEX_PARAM_TEXT;
    p[2].pText = new char[3]{'a', 'b', 0};
    ASSERT_EQ(codexMain_InstantiateThing(t, nullptr, 0), 1);
    const uint32_t scriptGuid = t->pCodex->guid;
    const std::string built = std::to_string(scriptGuid) + ":5:2.5:ab";
    EXPECT_EQ(StaticText("TestCtor", "seen"), built);

    TestTempDir dir;
    const std::string path = dir.File("thing.bin");
    StdFileHandle out = stdFile_OpenFullPath(path.c_str(), "wb");
    ASSERT_TRUE(out);
    ASSERT_EQ(gameSave_WriteThing(t, out), 1);
    stdFile_Close(out);
    t->Delete();
    SetStaticText("TestCtor", "seen", "");

    StdFileHandle in = stdFile_OpenFullPath(path.c_str(), "rb");
    ASSERT_TRUE(in);
    stdFile_Seek(in, 0, 2);
    const long end = stdFile_Tell(in);
    stdFile_Seek(in, 0, 0);
    GameSaveCursor cursor(in, end);
    int skipped = 0;
    GameThing* back = gameSave_RestoreThing(cursor, w, nullptr, &skipped);
    stdFile_Close(in);
    ASSERT_NE(back, nullptr) << cursor.Error();
    ASSERT_NE(back->pCodex, nullptr);
    EXPECT_EQ(back->pCodex->guid, scriptGuid);
    EXPECT_EQ(StaticText("TestCtor", "seen"), built);
    DestroyWorld(w);
}

// On a single-player game a due timer of a thing's script fires only where
// the game is: a thing in another location's world drops it, a carried item
// is where its owner is; the host fires them all.
TEST_F(ScriptNatives, TimersFireForThingsOfTheCurrentWorldAndForItemsCarriedThere)
{
    Templates({{"man", {{"type", "0"}}}, {"rock", {{"type", "2"}}}, {"note", {{"type", "1"}}}});
    GameWorld* here = Room();
    GameWorld* there = Room();
    ASSERT_TRUE(here && there);
    gameChronicle.numLocations = 2;
    gameChronicle.aLocations[0].pWorld = here;
    gameChronicle.aLocations[1].pWorld = there;
    gameChronicle.curLocation = 0;
    GameThing* owner = gameThing_CreateAt(gameutilTemplate_Find("man"), here, &here->aSectors[0], At(50.0f));
    GameThing* away = gameThing_CreateAt(gameutilTemplate_Find("rock"), there, &there->aSectors[0], At(50.0f));
    auto* carried = static_cast<GameItem*>(Make("note"));
    ASSERT_TRUE(owner && away && carried && owner->IsActor());
    carried->AssignGUID();
    carried->pOwner = static_cast<GameActor*>(owner);
    UiTextBox box;
    cuiStatusBar_pOutput = &box;
    auto script = [](GameThing* t) {
        t->pCodex = codexMain_CreateScript("TestEvents");
        t->pCodex->pThing = t;
        EXPECT_EQ(codexMain_InstantiateThing(t, nullptr, 0), 1);
        return t->pCodex;
    };
    CodexScript* mine = script(owner);
    CodexScript* far = script(away);
    CodexScript* its = script(carried);
    ASSERT_TRUE(mine && far && its);
    const float v[4] = {};
    auto lines = [&] {
        std::string out;
        for (int32_t i = 0; box.GetItem(i); ++i) out += std::string(box.GetItem(i)->pText) + "|";
        box.Clear();
        return out;
    };
    // The calls the scripts of the class were told of.
    auto calls = [] {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass("TestEvents");
        const jint n = env->GetStaticIntField(c, env->GetStaticFieldID(c, "calls", "I"));
        env->DeleteLocalRef(c);
        return n;
    };
    for (bool host : {false, true}) {
        netGame = NetGame{};
        if (host) MakeHost();
        const jint before = calls();
        codexMain_AddTimer(mine, 1, stdClock.gameTime, v);
        codexMain_AddTimer(far, 2, stdClock.gameTime, v);
        codexMain_AddTimer(its, 3, stdClock.gameTime, v);
        codexMain_UpdateTimers();
        EXPECT_EQ(calls() - before, host ? 3 : 2);
        if (!host) {
            const std::string at = " at " + std::to_string(stdClock.gameTime) + "|";
            EXPECT_EQ(lines(), "timer 3" + at + "timer 1" + at);
        }
        EXPECT_EQ(far->numTimers, 0);
        EXPECT_EQ(codexMain_pTimers, nullptr);
    }
    netGame = NetGame{};
    cuiStatusBar_pOutput = nullptr;
    carried->pOwner = nullptr;
    carried->Delete();
    gameChronicle.Clear();
    DestroyWorld(there);
    DestroyWorld(here);
}

}  // namespace
