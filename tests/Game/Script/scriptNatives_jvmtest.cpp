// Natives of the thing classes called from Java test classes on a real
// machine: on the right kind, a wrong kind, a GUID nobody has and a thing
// deleted since, each family a table of calls and their answers.
#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameProjectile.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/thingFixture.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Script/script.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "support/kilWriter.h"

namespace {

template <class T>
T* New(uint32_t kind)
{
    GameThing* t = gameThing_CreateByType(kind);
    if (t && !t->GetGUID()) t->AssignGUID();
    return static_cast<T*>(t);
}

std::vector<std::string> Split(const std::string& s)
{
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, '|')) out.push_back(part);
    return out;
}

// A box room 100 units on a side with its floor at z 0.
GameWorld* Room()
{
    KilLevel level;
    KilRooms rooms;
    rooms.AddRoom(KilBoxRoom{});
    EXPECT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    return gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "room.kil", 1, 0);
}

void DestroyWorld(GameWorld* w)
{
    while (w->pWorldThings) w->pWorldThings->Delete();
    w->Destroy();
}

class ScriptNatives : public ThingTest {
protected:
    void SetUp() override
    {
        ThingTest::SetUp();
        snprintf(mainPlatform_userDir, sizeof mainPlatform_userDir, "%s", "..\\tests\\jvm");
        ASSERT_EQ(codexMain_Startup(), 1);
        ASSERT_EQ(script_RegisterAllNatives(), 1);
    }
    void TearDown() override
    {
        codexMain_Shutdown();
        mainPlatform_userDir[0] = 0;
        ThingTest::TearDown();
    }

    // The answers of a static method of a test class for a GUID (and a text).
    std::string Run(const char* cls, const char* method, uint32_t guid, const char* text = nullptr)
    {
        JNIEnv* env = codexMain_pJavaEnv;
        jclass c = env->FindClass(cls);
        EXPECT_NE(c, nullptr) << cls;
        if (!c) return "";
        jmethodID m = env->GetStaticMethodID(c, method, text ? "(ILjava/lang/String;)Ljava/lang/String;"
                                                             : "(I)Ljava/lang/String;");
        EXPECT_NE(m, nullptr) << method;
        jstring arg = text ? env->NewStringUTF(text) : nullptr;
        auto s = static_cast<jstring>(text ? env->CallStaticObjectMethod(c, m, static_cast<jint>(guid), arg)
                                           : env->CallStaticObjectMethod(c, m, static_cast<jint>(guid)));
        EXPECT_FALSE(env->ExceptionCheck());
        env->ExceptionClear();
        char out[1024];
        codexMain_CopyString(env, s, out, sizeof out);
        if (arg) env->DeleteLocalRef(arg);
        env->DeleteLocalRef(s);
        env->DeleteLocalRef(c);
        return out;
    }
    std::string Kind(const char* method, uint32_t guid) { return Run("TestKindNatives", method, guid); }
    std::string Thing(const char* method, uint32_t guid) { return Run("TestThingNatives", method, guid); }

    // A GUID that was a thing's and is no longer.
    static uint32_t DeletedGuid()
    {
        GameThing* gone = New<GameThing>(THING_TYPE_PROJECTILE);
        const uint32_t guid = gone->GetGUID();
        gone->Delete();
        return guid;
    }
};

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
    cuiStatusBar_pOutput = nullptr;
    gameString_Shutdown();
}

}  // namespace
