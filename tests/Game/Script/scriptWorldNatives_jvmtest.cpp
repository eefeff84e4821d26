// Natives of emitters, worlds, sectors and sphere queries called from Java
// test classes on a real machine, over a level of three rooms in a row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Script/scriptNativesFixture.h"
#include "Game/Sim/simParticle.h"

namespace {

// Rooms along x: [0, 100], [100, 200] and [200, 400], joined through
// openings in the walls between them.
GameWorld* Rooms()
{
    KilLevel level;
    KilRooms rooms;
    rooms.AddRoom(KilBoxRoom{});
    KilBoxRoom second;
    second.min = {100, 0, 0};
    second.max = {200, 100, 100};
    rooms.AddRoom(second);
    KilBoxRoom third;
    third.min = {200, 0, 0};
    third.max = {400, 100, 100};
    rooms.AddRoom(third);
    rooms.JoinRooms(0, 1, 0, 20, 80, 0, 80);
    rooms.JoinRooms(1, 2, 0, 20, 80, 0, 80);
    EXPECT_TRUE(rooms.Build(level));
    KilFile f = kilWriter_Write(level);
    return gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "rooms.kil", 1, 0);
}

class WorldNatives : public ScriptNatives {
protected:
    void SetUp() override
    {
        ScriptNatives::SetUp();
        gameChronicle.Clear();
    }
    void TearDown() override
    {
        if (world) DestroyWorld(world);
        gameChronicle.Clear();
        ScriptNatives::TearDown();
    }
    // The rooms as location 0, the current one, of a chronicle of two; the
    // second is not loaded.
    void Load()
    {
        world = Rooms();
        ASSERT_NE(world, nullptr);
        gameChronicle.numLocations = 2;
        gameChronicle.aLocations[0].pWorld = world;
        gameChronicle.curLocation = 0;
    }
    GameActor* ActorAt(float x)
    {
        auto* a = New<GameActor>(THING_TYPE_ACTOR);
        a->collide = 1;
        a->radius = 5.0f;
        EXPECT_EQ(a->PlaceInWorld(world, world->FindSectorOfPoint({x, 50.0f, 10.0f}), At(x, 50.0f, 10.0f)), 1);
        return a;
    }
    std::string W(const char* method, uint32_t guid, const char* text = nullptr)
    {
        return Run("TestWorldNatives", method, guid, text);
    }

    GameWorld* world = nullptr;
};

TEST_F(WorldNatives, EmitterMembersByTypeAndTheSwitch)
{
    struct Case { uint32_t type; const char* expected; };
    const Case cases[] = {
        // Member 2 keeps the magnitude; 520 is gas only, 540 fire only; 560 is
        // taken by a liquid and changes nothing; colours are set, never read.
        {EMITTER_TYPE_GAS, "1|smoke|100|true|1500|-1|-1|10.0|0.5|-1.0|false|-1.0|false|-1.0|true|false|-1,-1,-1|true|true|false"},
        {EMITTER_TYPE_FIRE, "2|smoke|100|true|1500|-1|-1|10.0|-1.0|0.25|false|-1.0|false|-1.0|true|false|-1,-1,-1|true|true|false"},
        {EMITTER_TYPE_LIQUID, "3|smoke|100|true|1500|4|-1|10.0|-1.0|-1.0|true|-1.0|true|4.0|true|false|-1,-1,-1|true|true|false"},
    };
    for (const Case& c : cases) {
        GameThing* t = New<GameThing>(THING_TYPE_PROP);
        SimEmitter* e = c.type == EMITTER_TYPE_LIQUID ? static_cast<SimEmitter*>(new SimEmitterLiquid())
                        : c.type == EMITTER_TYPE_FIRE ? static_cast<SimEmitter*>(new SimEmitterFire())
                                                      : static_cast<SimEmitter*>(new SimEmitterGas());
        snprintf(e->name, sizeof e->name, "%s", "smoke");
        e->drag = 0.5f;
        e->turbulence = 0.25f;
        e->numGroups = 4;
        e->startColor = 0x7F000000u;
        t->pEmitter = e;
        const uint32_t endColor = e->endColor;
        EXPECT_EQ(W("emitter", t->GetGUID()), c.expected) << c.type;
        EXPECT_EQ(e->lifespan, 1500u);
        // 127.6 rounds to 128; the top byte is the template's. A colour with
        // a component that is no number or infinite is refused.
        EXPECT_EQ(e->startColor, 0x7FFF8000u);
        EXPECT_EQ(e->endColor, endColor);
        EXPECT_EQ(e->flags & EMITTER_FLAG_NODRAW, 0u);
        t->Delete();
    }
    // Without an emitter or a thing: the failure values, and the vector
    // member still a new {-1, -1, -1}.
    GameThing* bare = New<GameThing>(THING_TYPE_PROP);
    const char* none = "0|***ERR:EmitterName***|-1|false|-1|-1|-1|-1.0|-1.0|-1.0|false|-1.0|false|-1.0|false|false|-1,-1,-1|false|false|false";
    EXPECT_EQ(W("emitter", bare->GetGUID()), none);
    EXPECT_EQ(W("emitter", 987654), none);
    bare->Delete();
}

TEST_F(WorldNatives, EmitterCountsPastTheTemplateFilesBoundsAreRefused)
{
    // A liquid makes its groups from numgroups at its next step: two
    // thousand million of them asked for more memory than there is, and a
    // birth rate of 0 or a lifespan of hours caught up that many births in
    // one frame. Refused as the template file refuses them; the member keeps
    // its value.
    GameThing* t = New<GameThing>(THING_TYPE_PROP);
    auto* e = new SimEmitterLiquid();
    snprintf(e->name, sizeof e->name, "%s", "spill");
    e->numGroups = 4;
    e->birthRate = 50;
    e->lifespan = 800;
    t->pEmitter = e;
    EXPECT_EQ(Run("TestWorldNatives", "emitterBounds", t->GetGUID()),
              "false|false|false|4|true|256|false|false|true|600000|false|false|800|true|0");
    EXPECT_EQ(e->numGroups, 256u);
    t->Delete();
}

TEST_F(WorldNatives, EmitterFloatsTheTemplateFileRefusesAreRefused)
{
    // A startsize or distance that is no number or infinite went into every
    // particle the emitter made or moved, and a rain box of no size wrapped
    // its drops by 0: they stood nowhere for good, and the rain was gone.
    // Refused as the template file refuses them; the member keeps its value.
    // Another kind takes a startsize of 0 or below, as its file does.
    struct Case { uint32_t type; const char* expected; float size; };
    const Case cases[] = {
        {EMITTER_TYPE_RAIN, "false|false|false|false|false|400.0|true|12.5", 400.0f},
        {EMITTER_TYPE_GAS, "false|false|false|true|true|-8.0|true|12.5", -8.0f},
    };
    for (const Case& c : cases) {
        GameThing* t = New<GameThing>(THING_TYPE_PROP);
        SimEmitter* e = c.type == EMITTER_TYPE_RAIN ? static_cast<SimEmitter*>(new SimEmitterRain())
                                                    : static_cast<SimEmitter*>(new SimEmitterGas());
        snprintf(e->name, sizeof e->name, "%s", "rain");
        e->startSize = 400.0f;
        e->minDist = 2.0f;
        t->pEmitter = e;
        EXPECT_EQ(Run("TestWorldNatives", "emitterFloats", t->GetGUID()), c.expected) << c.type;
        EXPECT_EQ(e->startSize, c.size);
        EXPECT_EQ(e->minDist, 2.0f);
        EXPECT_EQ(e->maxDist, 12.5f);
        t->Delete();
    }
}

TEST_F(WorldNatives, WorldsByLocationIndexOrTheCurrentOne)
{
    Load();
    GameActor* a = ActorAt(50.0f);
    // An explicit index and 12345678 name the same loaded world here.
    EXPECT_EQ(W("world", 0), "rooms.kil|0|0|48|32|3|1|0|0|0|true");
    EXPECT_EQ(W("world", 12345678), "rooms.kil|32|32|48|32|3|1|0|0|0|true");
    EXPECT_EQ(world->state, 32u);
    // Not loaded, out of the list, negative: no world.
    const char* none = "|-1|-1|-1|-1|-1|-1|-1|-1|-1|false";
    for (uint32_t index : {1u, 2u, 0xFFFFFFFFu, 12345677u}) EXPECT_EQ(W("world", index), none) << index;
    // The current location moved to an unloaded one: 12345678 follows it.
    gameChronicle.curLocation = 1;
    EXPECT_EQ(W("world", 12345678), none);
    EXPECT_EQ(W("world", 0).substr(0, 10), "rooms.kil|");
    a->Delete();
}

TEST_F(WorldNatives, ThingsAreMadeInTheRoomThatHoldsTheirPoint)
{
    Templates({{"crate", {{"type", "2"}}}});
    Load();
    const uint32_t before = gameThing_numLive;
    const std::vector<std::string> got = Split(W("create", 0, "crate"));
    ASSERT_EQ(got.size(), 9u);
    EXPECT_EQ(got[0], "true");
    EXPECT_EQ(got[1], "150,50,10");
    EXPECT_EQ(got[2], "90");
    EXPECT_EQ(got[3], "1");  // the second room's id: location 0, index 1
    EXPECT_EQ(got[4], "true");
    // Outside every room, an unknown template, a short array, a treasure class past the table.
    EXPECT_EQ(std::vector<std::string>(got.begin() + 5, got.end()), (std::vector<std::string>{"0", "0", "0", "0"}));
    EXPECT_EQ(gameThing_numLive, before + 1) << "a refused thing is left behind";
    // No loaded world: nothing is made.
    gameChronicle.curLocation = 1;
    EXPECT_EQ(Split(W("create", 0, "crate"))[0], "false");
    EXPECT_EQ(gameThing_numLive, before + 1);
}

TEST_F(WorldNatives, SectorsByPackedIdAndTheirPortals)
{
    Load();
    GameActor* a = ActorAt(150.0f);
    GameSector& middle = world->aSectors[1];
    ASSERT_EQ(middle.numPortals, 2u);
    middle.flags = 0x1;
    const std::string counts = std::to_string(middle.numVertices) + "|" + std::to_string(middle.numSurfaces) + "|2|0|";
    EXPECT_EQ(W("sector", 1), "1|1|5|4|" + counts + std::to_string(a->GetGUID()) + "|true|true");
    EXPECT_EQ(middle.flags, 4u);
    for (uint32_t i = 0; i < middle.numPortals; ++i) EXPECT_EQ(middle.aPortals[i].flags & 1u, 0u);
    // A room where nothing stands has no first thing.
    EXPECT_EQ(Split(W("sector", 0))[8], "0");
    // No such sector: an index past the count, a location not loaded, another location.
    const char* none = "-1|-1|-1|-1|-1|-1|-1|-1|-1|false|false";
    for (uint32_t id : {3u, (1u << 16) | 0u, (7u << 16) | 1u}) EXPECT_EQ(W("sector", id), none) << id;

    // The hint first, then the first room of its world that holds the point,
    // else the hint itself.
    EXPECT_EQ(W("find", 0), "0|1|0");
    EXPECT_EQ(W("find", 2), "0|1|2");
    // A hint naming no loaded sector is a script's mistake: refused, with no
    // assertion (which would take the running game's display down).
    stdDebug_nAssertions = 0;
    EXPECT_EQ(W("find", 99), "0|0|0");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    a->Delete();
}

TEST_F(WorldNatives, SphereQueriesCollectTheKindsAcceptedWithinTheRadius)
{
    Load();
    GameActor* near = ActorAt(50.0f);
    GameActor* next = ActorAt(150.0f);   // 100 away, in the next room
    GameActor* far = ActorAt(350.0f);    // 300 away, two rooms on
    auto* crate = New<GameProp>(THING_TYPE_PROP);
    crate->collide = 1;
    crate->radius = 5.0f;
    ASSERT_EQ(crate->PlaceInWorld(world, &world->aSectors[0], At(55.0f, 50.0f, 10.0f)), 1);
    const std::string n = std::to_string(near->GetGUID());
    // Slot 0; nothing before the first search; within 20 only the near actor
    // (the crate is not accepted); 0 and 6000 become 256, 5000 stays; a centre
    // outside every room and a GUID nobody has fail; a freed slot answers nothing.
    EXPECT_EQ(W("query", near->GetGUID()), "0|0|0|1|" + n + "|0|0|2|2|3|-1|-1|0|-1");
    // A thing in no world names no world to search.
    GameActor* lost = New<GameActor>(THING_TYPE_ACTOR);
    EXPECT_EQ(Split(W("query", lost->GetGUID()))[3], "-1");
    // 128 slots; the 129th is refused; a slot out of range frees nothing.
    EXPECT_EQ(W("fill", 0), "128|-1|0");
    for (GameThing* t : {static_cast<GameThing*>(near), static_cast<GameThing*>(next), static_cast<GameThing*>(far),
                         static_cast<GameThing*>(crate), static_cast<GameThing*>(lost)})
        t->Delete();
}

TEST_F(WorldNatives, AQueryKeptPastItsThingsAndItsLocationReadsGuidsNotFreedThings)
{
    Load();
    GameActor* near = ActorAt(50.0f);
    const std::string n = std::to_string(near->GetGUID());
    EXPECT_EQ(W("keepQuery", near->GetGUID()), "1|" + n);
    // The thing goes while the script keeps its query for a later frame: the
    // query answers the GUID it found, which names nothing any more.
    near->Delete();
    EXPECT_EQ(W("readKept", 0), "1|" + n + "|0");
    EXPECT_EQ(gameThing_FindByGUID(static_cast<uint32_t>(std::stoul(n))), nullptr);
    // The location closes with the query still kept.
    DestroyWorld(world);
    world = nullptr;
    gameChronicle.aLocations[0].pWorld = nullptr;
    gameChronicle.curLocation = 1;
    EXPECT_EQ(W("readKept", 0), "1|" + n + "|0");
    W("freeKept", 0);
}

TEST_F(WorldNatives, TheEmitterCounterIsThatOfTheLastDrawingPass)
{
    simParticle_numDrawn = 7;
    EXPECT_EQ(Run("TestWorldNatives", "world", 0).substr(0, 1), "|");
    JNIEnv* env = codexMain_pJavaEnv;
    jclass c = env->FindClass("CodexWorld");
    ASSERT_NE(c, nullptr);
    jmethodID ctor = env->GetMethodID(c, "<init>", "(I)V");
    jmethodID count = env->GetMethodID(c, "GetLastEmitterRenderCount", "()I");
    jobject w = env->NewObject(c, ctor, -5);
    EXPECT_EQ(env->CallIntMethod(w, count), 7);
    simParticle_numDrawn = 0;
    env->DeleteLocalRef(w);
    env->DeleteLocalRef(c);
}

}  // namespace
