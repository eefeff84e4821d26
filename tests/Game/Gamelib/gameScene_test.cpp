/*
 * Scene files are written in memory from editable descriptions, loaded into a world built from a
 * two-room level, and the result is compared with what was written, both in the scene and in the
 * world and sectors it fills. The world has to exist first, because the loader turns sector
 * numbers in the file into pointers to that world's sectors. A scene loaded straight from memory
 * belongs to the test, which destroys it before the world unless it hands it to pStaticScene.
 * Later tests bring up the thing, template, sound, model and AI systems around the same path, or
 * load a level by name from a data tree. Those systems keep global state, so they are started
 * before the world is loaded and shut down after it is gone.
 */
#include "Game/Gamelib/gameScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWorld.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdBytes.h"
#include "support/kilWriter.h"
#include "support/kotWriter.h"
#include "support/ksdWriter.h"
#include "support/tempDataTree.h"
#include "support/testTempDir.h"
#include "support/twoRooms.h"

namespace {

KilLevel TwoRooms() { return twoRooms_Level(); }

// Every part of a thing record, so that reading over it is tested in full.
KsdThing FullThing()
{
    KsdThing t;
    // Two modifiers of different shapes, text and three floats, so that a wrong size for one would
    // shift what is read next.
    t.modifiers = {KsdModifier::Text(99999, "crate"), KsdModifier::Floats(2, 1, 2, 3)};
    t.frames = {{0, 0, 90, 10, 20, 0}, {0, 0, 0, 50, 50, 0}};
    // The order matters to the refusal cases further down, which name parameters by index: param1
    // is the {1, 42} entry, and param2 is the one holding "hello", whose length is patched.
    t.params = {{0, 0, ""}, {1, 42, ""}, {7, 0, "hello"}, {6, 0, ""}, {11, 3, ""}};
    t.model = ksdWriter_BoxModel();
    t.regionSectors = {0, 1};
    t.lightValues = {0xFFFFFFFF, 0x80808080, 0};
    return t;
}

KsdScene FullScene()
{
    // Start points come from the surroundings call, as a default KsdScene has none. The volume,
    // far distance and sky are set after that call, so these values stand whatever it wrote.
    KsdScene s;
    s.version = 9;
    s.nameA = "hall";
    s.nameB = "night";
    // The second copy is found only if the first was read over to its exact end, which lets cases
    // spoil thing 1 as well as thing 0.
    s.things = {FullThing(), FullThing()};
    ksdWriter_AddTwoRoomSurroundings(s);
    s.musicVolume = 80;
    s.farDistance = 0;
    s.skyModel = "";
    return s;
}

class GameSceneTest : public testing::Test {
protected:
    // Owned by the fixture. A test that destroys the world itself must set this to null, or
    // TearDown would destroy it a second time.
    GameWorld* w = nullptr;
    void SetUp() override
    {
        // The assertion counter is global, so counts left by an earlier test would spoil the
        // comparisons with 0.
        stdDebug_nAssertions = 0;
        KilFile f = kilWriter_Write(TwoRooms());
        w = gameWorld_LoadFromMemory(f.bytes.data(), f.bytes.size(), "two.kil", 1, 0);
        // A fatal failure here makes gtest skip the test body but still run TearDown, hence the
        // null check there.
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        if (w) w->Destroy();
    }
    GameScene* Load(const KsdFile& f)
    {
        // Callers often pass a temporary KsdFile, whose bytes are gone once the calling statement
        // ends. A loaded scene is read long after that, so it must hold no pointer into them.
        return gameScene_LoadFromMemory(f.bytes.data(), f.bytes.size(), "two.ksd", w);
    }
};

TEST_F(GameSceneTest, AFullSceneIsReadInStepToItsEnvironment)
{
    // Names, fog and points are separate parts of the file. A part read at the wrong length would
    // put the following ones out of place, so right values in them vouch for the parts before.
    GameScene* s = Load(ksdWriter_Write(FullScene()));
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->fileName, "two.ksd");
    EXPECT_STREQ(s->nameA, "hall");
    EXPECT_STREQ(s->nameB, "night");
    EXPECT_STREQ(s->musicName, "theme");
    EXPECT_STREQ(s->ambientName, "hum");
    EXPECT_EQ(s->musicVolume, 80u);
    EXPECT_EQ(s->roomType, 3u);
    EXPECT_EQ(s->fogMode, 1u);
    EXPECT_FLOAT_EQ(s->fogColour[2], 30);
    EXPECT_FLOAT_EQ(s->fogStart, 100);
    EXPECT_FLOAT_EQ(s->fogEnd, 900);
    EXPECT_FLOAT_EQ(s->farDistance, 10000);  // 0 in the file
    ASSERT_EQ(w->numStartPoints, 2u);
    // The file stores a sector number, and the loader must turn it into the address of that entry
    // in the world's own array.
    EXPECT_EQ(w->aStartPoints[0].pInSector, &w->aSectors[1]);
    EXPECT_FLOAT_EQ(w->aStartPoints[0].matrix.pos.x, 150);
    // The last argument picks the table: 0 looks in aStartPoints and 1 in aConversationPoints.
    // That is why (4, 1) finds a different point here than it does below.
    EXPECT_EQ(w->FindStartPoint(4, 1, 0), &w->aStartPoints[0]);
    EXPECT_EQ(w->FindStartPoint(4, 2, 0), &w->aStartPoints[1]);
    ASSERT_EQ(w->numPlacedPoints, 1u);
    EXPECT_EQ(w->aPlacedPoints[0].pInSector, &w->aSectors[1]);
    EXPECT_FLOAT_EQ(w->aPlacedPoints[0].position.y, 60);
    // The point stands on the floor of its room.
    const GameSurface* floor = w->aPlacedPoints[0].pFloor;
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(floor->pGroup->pSector, &w->aSectors[1]);
    // A plane normal with nz of 1 points straight up, which tells the floor from the walls and the
    // ceiling.
    EXPECT_EQ(w->aSectors[1].aSurfacePlanes[floor->planeIndex].nz, 1.0f);
    ASSERT_EQ(w->numConversationPoints, 1u);
    EXPECT_EQ(w->FindStartPoint(4, 1, 1), &w->aConversationPoints[0]);
    gameScene_Destroy(s);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(GameSceneTest, CountsOfZeroKeepTheWorldsPointsAndARefusedSceneChangesNothing)
{
    GameScene* first = Load(ksdWriter_Write(FullScene()));
    ASSERT_NE(first, nullptr);
    // Kept to compare addresses: a scene without start points must leave the very same array in
    // place, not an equal copy of it.
    GameStartPoint* before = w->aStartPoints;
    KsdScene empty;
    GameScene* second = Load(ksdWriter_Write(empty));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(w->aStartPoints, before);
    EXPECT_EQ(w->numStartPoints, 2u);
    EXPECT_FLOAT_EQ(second->farDistance, 10000);

    // The new order is a valid edit and the conversation point's sector is not. The refusal must
    // come before anything is stored in the world, so order still reads 1 afterwards.
    KsdScene bad = FullScene();
    bad.startPoints[0].order = 2;
    bad.conversationPoints[0].sector = 2;  // no such sector
    EXPECT_EQ(Load(ksdWriter_Write(bad)), nullptr);
    EXPECT_EQ(w->aStartPoints, before);
    EXPECT_EQ(w->aStartPoints[0].order, 1u);
    gameScene_Destroy(first);
    gameScene_Destroy(second);
}

TEST_F(GameSceneTest, BadCountsIndicesAndLengthsAreRefused)
{
    // A case spoils the file in one of two ways. An edit changes the description before writing,
    // so the file is well formed but holds a bad value; a patch overwrites one number in the
    // finished bytes, so that number no longer agrees with the data around it. A null entry leaves
    // an empty std::function, which the loop skips.
    struct Case {
        const char* what;
        std::function<void(KsdScene&)> edit;
        std::function<void(KsdFile&)> patch;
    };
    // Several counts are picked to wrap a 32-bit size. Six 4-byte values make a frame of 24 bytes,
    // and 0x0AAAAAAB * 24 is 2^32 + 8, which wraps to 8 and would pass a naive check against the
    // bytes left. Likewise 0x40000000 * 4 wraps to 0, and a text length of 0xFFFFFFFF plus one
    // becomes 0. Sector 2 is the first number past the two rooms.
    const Case cases[] = {
        {"version 7", [](KsdScene& s) { s.version = 7; }, nullptr},
        {"nine template files", [](KsdScene& s) { s.templateFiles.assign(9, "a.kot"); }, nullptr},
        {"huge thing count", nullptr, [](KsdFile& f) { f.PatchU32("numThings", 0x10000000); }},
        {"no modifiers", [](KsdScene& s) { s.things[1].modifiers.clear(); }, nullptr},
        {"129 modifiers", [](KsdScene& s) { s.things[0].modifiers.assign(129, KsdModifier::Int(7, 0)); }, nullptr},
        {"huge frame count", nullptr, [](KsdFile& f) { f.PatchU32("thing0.numFrames", 0x0AAAAAAB); }},
        {"text length near 2^32", nullptr, [](KsdFile& f) { f.PatchU32("thing0.param2.length", 0xFFFFFFFF); }},
        {"text past the end", nullptr, [](KsdFile& f) { f.PatchU32("thing1.param2.length", 1u << 20); }},
        {"unknown parameter kind", nullptr, [](KsdFile& f) { f.PatchU32("thing0.param1.type", 12); }},
        {"huge parameter count", nullptr, [](KsdFile& f) { f.PatchU32("thing0.numParams", 0x40000000); }},
        {"10001 light values", [](KsdScene& s) { s.things[0].lightValues.assign(10001, 0); }, nullptr},
        {"huge region list", nullptr, [](KsdFile& f) { f.PatchU32("thing1.numRegionSectors", 0x7FFFFFFF); }},
        {"2000 sector sounds", nullptr, [](KsdFile& f) { f.PatchU32("numSectorSounds", 2000); }},
        {"sector sound in no sector", nullptr, [](KsdFile& f) { f.PatchU32("sectorSound0.sector1", 2); }},
        {"point sound in no sector", nullptr, [](KsdFile& f) { f.PatchU32("pointSound0.sector0", 99); }},
        {"start point in no sector", nullptr, [](KsdFile& f) { f.PatchU32("startPoint1.sector", 2); }},
        {"placed point in no sector", nullptr, [](KsdFile& f) { f.PatchU32("placedPoint0.sector", ~0u); }},
        {"huge start-point count", nullptr, [](KsdFile& f) { f.PatchU32("numStartPoints", 0x20000000); }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that one case's damage does not carry over into the next.
        KsdScene scene = FullScene();
        if (c.edit) c.edit(scene);
        KsdFile f = ksdWriter_Write(scene);
        if (c.patch) c.patch(f);
        GameScene* s = Load(f);
        EXPECT_EQ(s, nullptr) << c.what;
        // Reached just when a bad file was accepted; destroying the scene keeps that failure from
        // disturbing the cases after it.
        if (s) gameScene_Destroy(s);
        // No scene has been accepted by this world yet, so any start point here was stored by a
        // load that then failed.
        EXPECT_EQ(w->numStartPoints, 0u) << c.what;
    }
    stdDebug_nAssertions = 0;

    KsdFile f = ksdWriter_Write(FullScene());
    // Tries every proper prefix, from 0 bytes to one short of the whole. The buffer itself stays
    // full length, so a read past n would find valid data and cause no crash; the loader has to
    // notice the end from the size it was given.
    for (size_t n = 0; n < f.bytes.size(); ++n) {
        GameScene* s = gameScene_LoadFromMemory(f.bytes.data(), n, "cut.ksd", w);
        EXPECT_EQ(s, nullptr) << "cut at " << n;
        if (s) gameScene_Destroy(s);
    }
}

TEST(GameSceneFileTest, ALevelLoadsItsStaticSceneAndItsTemplateFiles)
{
    stdDebug_nAssertions = 0;
    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    ASSERT_TRUE(tree.Write("Levels/hall.kil", kilWriter_Write(TwoRooms()).bytes));
    KsdScene scene = FullScene();
    // Naming a template file makes the scene load it, which ties the file's lifetime to the scene
    // in the checks below.
    scene.templateFiles = {"props.kot"};
    ASSERT_TRUE(tree.Write("Scenes/hall.ksd", ksdWriter_Write(scene).bytes));
    KotWriter kot;
    kot.Add("crate").modifiers.push_back(KotModifier::Int(1, 1));
    ASSERT_TRUE(tree.Write("Misc/Templates/props.kot", kot.Build()));
    stdFile_Startup();
    gameutilTemplate_Startup();

    // The level's own name leads to its scene: hall.kil brings in Scenes/hall.ksd, and the world
    // then owns that scene through pStaticScene.
    GameWorld* w = gameWorld_Load("hall.kil", 0, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->pStaticScene, nullptr);
    EXPECT_STREQ(w->pStaticScene->fileName, "hall.ksd");
    EXPECT_EQ(w->pStaticScene->numTemplateFiles, 1u);
    EXPECT_NE(gameutilTemplate_FindFile("props.kot"), nullptr);
    EXPECT_EQ(w->numStartPoints, 2u);
    w->Destroy();
    // Destroying the world took the scene with it, and the scene unloaded the template file it had
    // loaded.
    EXPECT_EQ(gameutilTemplate_FindFile("props.kot"), nullptr);

    // A file loaded before the scene is not the scene's to unload.
    ASSERT_NE(gameutilTemplate_LoadFile("props.kot"), nullptr);
    w = gameWorld_Load("hall.kil", 0, 1);
    ASSERT_NE(w, nullptr);
    // The count covers files the scene loaded itself, not files it names: 1 in the first load, 0
    // here although the scene file is the same.
    EXPECT_EQ(w->pStaticScene->numTemplateFiles, 0u);
    w->Destroy();
    EXPECT_NE(gameutilTemplate_FindFile("props.kot"), nullptr);

    // Either flag by itself makes the level load without its static scene, so the points that
    // scene would bring are missing too.
    for (uint32_t flags : {1u, 2u}) {
        GameWorld* bare = gameWorld_Load("hall.kil", flags, 1);
        ASSERT_NE(bare, nullptr);
        EXPECT_EQ(bare->pStaticScene, nullptr);
        EXPECT_EQ(bare->numStartPoints, 0u);
        bare->Destroy();
    }
    gameutilTemplate_Shutdown();
    stdFile_Shutdown();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace

#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Render/renderBitmap.h"
#include "Render/renderMaterial.h"
#include "Render/renderModel.h"

namespace {

// Adds the systems that real things need. The base fixture's world is set up last and torn down
// first, so that things and models are released while those systems still run.
class GameSceneThingsTest : public GameSceneTest {
protected:
    void SetUp() override
    {
        netGame = NetGame{};
        ASSERT_EQ(gameutilTemplate_Startup(), 1);
        ASSERT_EQ(gameThing_Startup(), 1);
        renderModel_Startup();  // its ring frees the embedded models released
        GameSceneTest::SetUp();
    }
    void TearDown() override
    {
        GameSceneTest::TearDown();
        w = nullptr;
        // A leak check for each test of this fixture: with the world gone, a thing that neither
        // its scene nor the world deleted would still be counted.
        EXPECT_EQ(gameThing_numLive, 0u);
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        renderModel_Shutdown();
    }
    static KsdThing Thing(uint32_t kind, int32_t sector, float x)
    {
        // The smallest record that makes a thing: kind, sector and position. It names no template,
        // which is why messages about such things say "no template named". Nothing here checks
        // that x lies in the given sector.
        KsdThing t;
        t.modifiers = {KsdModifier::Int(TEMPLATE_MOD_TYPE, static_cast<int32_t>(kind)),
                       KsdModifier::Int(TEMPLATE_MOD_SECTOR, sector),
                       KsdModifier::Floats(TEMPLATE_MOD_POSITION, x, 50, 0)};
        return t;
    }
};

TEST_F(GameSceneThingsTest, PlacedThingsJoinTheWorldWithTheirFramesAndRegions)
{
    KsdScene scene;
    KsdThing prop = Thing(THING_TYPE_PROP, 1, 150);
    // A frame's position is its last three numbers, so frame 1 has x 160, as checked below.
    prop.frames = {{0, 0, 90, 150, 50, 0}, {0, 0, 0, 160, 50, 0}};
    prop.params = {{7, 0, "door"}, {1, 5, ""}};
    KsdThing region = Thing(THING_TYPE_REGION, 0, 100);
    region.regionSectors = {0, 1, 7};  // 7 is no sector: left out
    KsdThing nothing;                  // no type: no thing, but read in step
    nothing.modifiers = {KsdModifier::Floats(TEMPLATE_MOD_POSITION, 1, 2, 3)};
    nothing.frames = {{0, 0, 0, 0, 0, 0}};
    nothing.params = {{7, 0, "lost"}};
    nothing.regionSectors = {1};
    nothing.lightValues = {1, 2, 3};
    KsdThing last = Thing(THING_TYPE_PROP, 0, 20);
    scene.things = {prop, region, nothing, last};
    KsdStartPoint p;
    p.id = 9;
    scene.startPoints = {p};

    // Read before loading, since making things uses up GUIDs. The first thing must get this one,
    // and the scene must record it as firstGUID.
    uint32_t firstGUID = gameThing_PeekNextGUID();
    GameScene* s = Load(ksdWriter_Write(scene));
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numThings, 4u);
    EXPECT_EQ(s->firstGUID, firstGUID);
    GameThing* a = s->aThings[0];
    GameThing* r = s->aThings[1];
    ASSERT_NE(a, nullptr);
    ASSERT_NE(r, nullptr);
    // The slot of a thing that was not made stays in the array as null, so later things keep their
    // index from the file: the last one is still number 3.
    EXPECT_EQ(s->aThings[2], nullptr);
    ASSERT_NE(s->aThings[3], nullptr);
    EXPECT_EQ(a->pScene, s);
    EXPECT_EQ(s->aThings[3]->sceneIndex, 3u);
    EXPECT_EQ(a->GetWorld(), w);
    EXPECT_EQ(a->GetSector(), &w->aSectors[1]);
    EXPECT_EQ(a->guid, firstGUID);
    EXPECT_FLOAT_EQ(a->matrix.pos.x, 150);
    ASSERT_EQ(a->numFrames, 2u);
    EXPECT_FLOAT_EQ(a->aFrames[1].position[0], 160);
    EXPECT_EQ(w->aSectors[0].aRegions[0], r);
    EXPECT_EQ(w->aSectors[1].aRegions[0], r);
    // The record without a type also lists sector 1. A count of 1 shows that it left no region
    // behind.
    EXPECT_EQ(w->aSectors[1].numRegions, 1);
    EXPECT_EQ(w->numStartPoints, 1u);  // the sections after the things are in step
    int inWorld = 0;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) ++inWorld;
    // Four records less the one without a type: the prop, the region and the last prop.
    EXPECT_EQ(inWorld, 3);

    // A thing of no scene goes on a location change; the scene's stay.
    GameThing* loose = gameThing_CreateByType(THING_TYPE_PROP);
    ASSERT_NE(loose, nullptr);
    loose->AddToWorld(w);
    w->DestroyNonSceneThings();
    inWorld = 0;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) ++inWorld;
    EXPECT_EQ(inWorld, 3);

    // A thing added later belongs to the scene like the others.
    GameThing* added = gameThing_CreateByType(THING_TYPE_PROP);
    ASSERT_NE(added, nullptr);
    added->AddToWorld(w);
    // Returns the new number of things, so the added one sits at index 4. Growing the array must
    // keep the earlier entries, which the check of slot 0 confirms.
    EXPECT_EQ(gameScene_AddThing(s, added), 5u);
    EXPECT_EQ(added->sceneIndex, 4u);
    EXPECT_EQ(s->aThings[0], a);

    // Takes down the scene's things, the added one included, and their entries in the sectors'
    // region lists. Otherwise the world would be left with pointers to deleted things.
    gameScene_Destroy(s);
    EXPECT_EQ(w->pWorldThings, nullptr);
    EXPECT_EQ(w->aSectors[0].aRegions[0], nullptr);
    EXPECT_EQ(w->aSectors[1].numRegions, 0);
}

// A thing based on a template no file defines (a typo in a scene's source)
// is left out, and the program's output names the scene, the thing and the
// template; the things after it are read as before.
TEST_F(GameSceneThingsTest, AThingOfAnUnknownTemplateIsLeftOutAndNamed)
{
    KsdScene scene;
    KsdThing typo;
    typo.modifiers = {KsdModifier::Text(TEMPLATE_MOD_BASEDON, "crtae"), KsdModifier::Int(TEMPLATE_MOD_SECTOR, 0),
                      KsdModifier::Floats(TEMPLATE_MOD_POSITION, 40, 50, 0)};
    scene.things = {Thing(THING_TYPE_PROP, 0, 20), typo, Thing(THING_TYPE_PROP, 1, 150)};
    testing::internal::CaptureStderr();
    GameScene* s = Load(ksdWriter_Write(scene));
    // Fetched before the first ASSERT, because a failed ASSERT leaves the test at once and would
    // leave the capture of stderr running.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numThings, 3u);
    EXPECT_NE(s->aThings[0], nullptr);
    EXPECT_EQ(s->aThings[1], nullptr);
    EXPECT_NE(s->aThings[2], nullptr);
    // Things are numbered from 0 in the message, matching the index in aThings.
    EXPECT_NE(err.find("two.ksd(0): thing 1 (crtae) cannot be made"), std::string::npos) << err;
    gameScene_Destroy(s);
}

// A thing placed in a sector the level does not have (sectors counted from
// another level) stood in no sector at all, unseen and out of reach, and
// nothing said so: it is left out and named, the things after it read as before.
TEST_F(GameSceneThingsTest, AThingInASectorTheLevelLacksIsLeftOutAndNamed)
{
    KsdScene scene;
    // The sectors tried lie on both sides of the valid range 0 to 1: 9 is too high and -1 too low.
    // Good things stand before and after them to show that reading goes on.
    scene.things = {Thing(THING_TYPE_PROP, 1, 150), Thing(THING_TYPE_PROP, 9, 40), Thing(THING_TYPE_PROP, -1, 60),
                    Thing(THING_TYPE_PROP, 0, 20)};
    testing::internal::CaptureStderr();
    GameScene* s = Load(ksdWriter_Write(scene));
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numThings, 4u);
    ASSERT_NE(s->aThings[0], nullptr);
    EXPECT_EQ(s->aThings[0]->pSector, &w->aSectors[1]);
    EXPECT_EQ(s->aThings[1], nullptr);
    EXPECT_EQ(s->aThings[2], nullptr);
    ASSERT_NE(s->aThings[3], nullptr);
    EXPECT_EQ(s->aThings[3]->pSector, &w->aSectors[0]);
    EXPECT_NE(err.find("two.ksd(0): thing 1 (no template named) stands in sector 9, and the level has 2 sectors; it is left out"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("thing 2 (no template named) stands in sector -1"), std::string::npos) << err;
    int inWorld = 0;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) ++inWorld;
    // Things 0 and 3; the two left out must not be in the world's list either.
    EXPECT_EQ(inWorld, 2);
    gameScene_Destroy(s);
}

TEST_F(GameSceneThingsTest, WalkersFindTheirFloorWhenTheSceneStarts)
{
    KsdScene scene;
    KsdThing walker = Thing(THING_TYPE_ACTOR, 0, 30);
    walker.modifiers.push_back(KsdModifier::Int(78, THING_MOVE_WALK));  // TEMPLATE_MOVETYPE
    // The prop is the counterexample: it has no walking move type, so it must end up without a
    // floor.
    scene.things = {walker, Thing(THING_TYPE_PROP, 0, 60)};
    GameScene* s = Load(ksdWriter_Write(scene));
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->aThings[0], nullptr);
    ASSERT_NE(s->aThings[0]->pFloor, nullptr);
    EXPECT_EQ(s->aThings[0]->pFloor->pGroup->pSector, &w->aSectors[0]);
    EXPECT_EQ(s->aThings[1]->pFloor, nullptr);  // only walkers look
    gameScene_Destroy(s);
}

TEST_F(GameSceneThingsTest, AWorldDeletesItsThingsAndAThingLeavingClearsItsSceneSlot)
{
    KsdScene scene;
    scene.things = {Thing(THING_TYPE_PROP, 0, 10), Thing(THING_TYPE_REGION, 1, 150)};
    scene.things[1].regionSectors = {1};
    GameScene* s = Load(ksdWriter_Write(scene));
    ASSERT_NE(s, nullptr);
    // Hands the scene over to the world, so w->Destroy() below releases it and the test must not
    // call gameScene_Destroy.
    w->pStaticScene = s;
    // One scene thing goes early; the scene and the sector must forget it.
    GameThing* r = s->aThings[1];
    ASSERT_NE(r, nullptr);
    // Deleting a thing has to clear its slot in the scene and in the sector's region list, or
    // destroying the scene later would reach a thing that is already gone.
    r->Delete();
    EXPECT_EQ(s->aThings[1], nullptr);
    EXPECT_EQ(w->aSectors[1].aRegions[0], nullptr);
    for (int i = 0; i < 3; ++i) {
        GameThing* t = gameThing_CreateByType(THING_TYPE_PROP);
        ASSERT_NE(t, nullptr);
        t->AddToWorld(w);
    }
    w->Destroy();  // the scene, its thing and the three others
    // Keeps TearDown from destroying the world twice. Its check that no things are live then
    // proves that both the scene's remaining thing and the three loose ones were deleted.
    w = nullptr;
}

}  // namespace

#include "Render/renderModel.h"
#include "support/kodWriter.h"

namespace {

TEST_F(GameSceneThingsTest, EmbeddedModelsAndTheirBakedLighting)
{
    KsdScene scene;
    KsdThing lit = Thing(THING_TYPE_PROP, 0, 30);
    lit.model = kodWriter_WriteEmbedded(kodWriter_MakeStrip(), {});
    lit.lightValues = {1, 2, 3, 4, 5, 6};  // one per vertex of the strip
    KsdThing wrong = lit;
    wrong.lightValues = {7, 8, 9};  // not one per vertex: dropped, read over
    KsdThing dark = lit;
    dark.lightValues.clear();
    // Right count, wrong count, no lighting and no model, in that order. The start point added
    // next shows that the reader passed over the dropped values correctly.
    scene.things = {lit, wrong, dark, Thing(THING_TYPE_PROP, 1, 150)};
    KsdStartPoint p;
    p.id = 3;
    scene.startPoints = {p};
    GameScene* s = Load(ksdWriter_Write(scene));
    ASSERT_NE(s, nullptr);
    RenderModelInstance* m = s->aThings[0]->pRenderModel;
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->flags & RENDERINSTANCE_FROMLEVEL);
    EXPECT_TRUE(m->flags & RENDERINSTANCE_LIGHTING);
    ASSERT_NE(m->pLighting, nullptr);
    // The last of the six values, so the whole list arrived in order.
    EXPECT_EQ(m->pLighting[5], 6u);
    // Three values for six vertices, or none at all, cost a thing its baked lighting but not its
    // model.
    for (int i : {1, 2}) {
        RenderModelInstance* other = s->aThings[i]->pRenderModel;
        ASSERT_NE(other, nullptr) << i;
        EXPECT_FALSE(other->flags & RENDERINSTANCE_LIGHTING) << i;
        EXPECT_EQ(other->pLighting, nullptr) << i;
    }
    ASSERT_NE(s->aThings[3], nullptr);
    EXPECT_EQ(w->numStartPoints, 1u);

    // A model the reader refuses refuses the file: nothing after it could
    // be found.
    KsdScene bad = scene;
    // Cuts the embedded model down to its first 10 bytes.
    bad.things[0].model.resize(10);
    EXPECT_EQ(Load(ksdWriter_Write(bad)), nullptr);
    gameScene_Destroy(s);
}

}  // namespace

#include "Game/Gamelib/gameSound.h"

namespace {

// A short mono 16-bit WAVE file.
std::vector<uint8_t> Wave()
{
    StdByteWriter w;
    const uint32_t samples = 64;
    w.Bytes("RIFF", 4);
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36, plus 128 bytes of samples, 164 in all.
    w.U32(36 + samples * 2);
    w.Bytes("WAVE", 4);
    w.Bytes("fmt ", 4);
    w.U32(16);
    w.U16(1);
    w.U16(1);
    w.U32(22050);
    // Bytes per second: 22050 samples of 2 bytes each. The block size and the 16 bits written next
    // must agree with it.
    w.U32(44100);
    w.U16(2);
    w.U16(16);
    w.Bytes("data", 4);
    w.U32(samples * 2);
    w.Zeros(samples * 2);
    return w.Data();
}

TEST(GameSceneSoundTest, SoundsAreHeardInTheirSectorsAndAMissingOneDropsOnlyItsRecord)
{
    stdDebug_nAssertions = 0;
    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    ASSERT_TRUE(tree.Write("Sounds/Environment/wind.wav", Wave()));
    ASSERT_TRUE(tree.Write("Sounds/Environment/drip.wav", Wave()));
    stdFile_Startup();
    ASSERT_EQ(gameSound_Startup(), 1);
    KilFile lf = kilWriter_Write(TwoRooms());
    GameWorld* w = gameWorld_LoadFromMemory(lf.bytes.data(), lf.bytes.size(), "two.kil", 1, 0);
    ASSERT_NE(w, nullptr);

    KsdScene scene;
    // The second record names a file that is not there, and the third names the first one's file
    // without its extension. Two records must remain, so the third moves up to index 1.
    scene.sectorSounds = {{"wind.wav", 50, -100, 1, {0, 1}},
                          {"missing.wav", 100, 0, 0, {1}},
                          {"wind", 100, 100, 0, {1}}};
    scene.pointSounds = {{"drip.wav", 100, 100, 0, {150, 50, 10}, 5, 50, {1}}};
    KsdStartPoint p;
    p.id = 2;
    scene.startPoints = {p};
    KsdFile f = ksdWriter_Write(scene);
    GameScene* s = gameScene_LoadFromMemory(f.bytes.data(), f.bytes.size(), "two.ksd", w);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->numSectorSounds, 2u);
    const GameSectorSound& wind = s->aSectorSounds[0];
    ASSERT_NE(wind.pSound, nullptr);
    // Volume 50 becomes 0.5. Pan runs from -100 to 100 in the file and from 0 to 1 in the scene,
    // so -100 gives 0 here and 100 gives 1 below.
    EXPECT_FLOAT_EQ(wind.volume, 0.5f);
    EXPECT_FLOAT_EQ(wind.pan, 0.0f);
    EXPECT_FLOAT_EQ(s->aSectorSounds[1].pan, 1.0f);
    EXPECT_EQ(s->aSectorSounds[1].pSound, wind.pSound);  // one sound, two users
    ASSERT_EQ(s->numPointSounds, 1u);
    EXPECT_FLOAT_EQ(s->aPointSounds[0].position.x, 150);
    EXPECT_FLOAT_EQ(s->aPointSounds[0].maxDistance, 50);
    // Sector 1 hears both sector sounds (newest first) and the point sound.
    ASSERT_NE(w->aSectors[1].pSectorSounds, nullptr);
    EXPECT_EQ(w->aSectors[1].pSectorSounds->pRecord, &s->aSectorSounds[1]);
    EXPECT_EQ(w->aSectors[1].pSectorSounds->pNext->pRecord, &s->aSectorSounds[0]);
    // Just the first record lists sector 0, so its list ends after one entry.
    EXPECT_EQ(w->aSectors[0].pSectorSounds->pNext, nullptr);
    EXPECT_EQ(w->aSectors[1].pPointSounds->pRecord, &s->aPointSounds[0]);
    EXPECT_EQ(w->aSectors[0].pPointSounds, nullptr);
    EXPECT_EQ(w->numStartPoints, 1u);

    // The sectors' lists point at records inside the scene's arrays, so destroying the scene must
    // unlink them while the world lives on.
    gameScene_Destroy(s);
    EXPECT_EQ(w->aSectors[0].pSectorSounds, nullptr);
    EXPECT_EQ(w->aSectors[1].pSectorSounds, nullptr);
    EXPECT_EQ(w->aSectors[1].pPointSounds, nullptr);
    w->Destroy();
    gameSound_Shutdown();
    stdFile_Shutdown();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

}  // namespace

namespace {

TEST(GameSceneSampleTest, TheFirstLevelPlacesItsThingsFromTheStandardTemplates)
{
    stdDebug_nAssertions = 0;
    netGame = NetGame{};
    // Game files are looked up from the working directory, so this test needs the sample data to
    // be present under the build directory.
    TestScopedCwd cwd(std::string(CORVANE_BINARY_DIR) + "/gamedata");
    stdFile_Startup();
    ASSERT_EQ(gameutilTemplate_Startup(), 1);
    ASSERT_EQ(gameThing_Startup(), 1);
    // Loaded before the level, because things whose templates are not found are left out of the
    // scene.
    ASSERT_NE(gameutilTemplate_LoadFile("global.kot"), nullptr);
    renderBitmap_Startup();
    renderMaterial_Startup();  // the light maps are materials
    aiMain_Startup();
    GameWorld* w = gameWorld_Load("level01.kil", 0, 1);
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->pStaticScene, nullptr);
    GameScene* s = w->pStaticScene;
    // The indices used below follow the order of things in this level's scene; adding or moving
    // one there means changing them here.
    ASSERT_EQ(s->numThings, 8u);
    for (uint32_t i = 0; i < 8; ++i) ASSERT_NE(s->aThings[i], nullptr) << i;
    // Last, the stairs down to the crypt in the cellar.
    EXPECT_STREQ(s->aThings[7]->templateName, "stairsdown");
    EXPECT_EQ(s->aThings[7]->GetSector(), &w->aSectors[1]);
    EXPECT_EQ(s->aThings[0]->GetSector(), &w->aSectors[0]);
    // The townsman who gives the quest stands in the hall, the brigand in
    // the cellar.
    EXPECT_EQ(s->aThings[2]->GetSector(), &w->aSectors[0]);
    EXPECT_TRUE(s->aThings[2]->IsActor());
    EXPECT_FLOAT_EQ(s->aThings[2]->matrix.pos.x, 205);
    EXPECT_EQ(s->aThings[3]->GetSector(), &w->aSectors[1]);
    // The cellar's brigand thinks by its class.
    ASSERT_TRUE(s->aThings[3]->IsActor());
    const GameActor* brigand = static_cast<const GameActor*>(s->aThings[3]);
    ASSERT_NE(brigand->pAIState, nullptr);
    EXPECT_EQ(brigand->pAIState->mode, AIMODE_ENEMYSEARCH);
    EXPECT_FLOAT_EQ(brigand->pAIClass->searchDist, 600.0f);
    // The hall's two townsfolk stroll between its three interest points.
    ASSERT_EQ(w->numPlacedPoints, 3u);
    for (uint32_t i = 4; i < 6; ++i) {
        ASSERT_TRUE(s->aThings[i]->IsActor()) << i;
        const GameActor* man = static_cast<const GameActor*>(s->aThings[i]);
        EXPECT_EQ(man->GetSector(), &w->aSectors[0]);
        ASSERT_NE(man->pAIState, nullptr);
        EXPECT_EQ(man->pAIState->mode, AIMODE_PEDWANDER);
        // The run of points starts at 0 and is 3 long, which covers all the world's placed points;
        // the loop below checks that they share the key 1.
        EXPECT_EQ(man->pAIState->numInterestPoints, 3u);
        EXPECT_EQ(man->pAIState->firstInterestPoint, 0u);
        EXPECT_NE(man->actorFlags & 0x80u, 0u) << "nobody's foe";
        EXPECT_EQ(man->team, 3u);
    }
    for (uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(w->aPlacedPoints[i].Key(), 1);
        EXPECT_NE(w->aPlacedPoints[i].pFloor, nullptr) << i;
    }
    EXPECT_EQ(w->numStartPoints, 2u);
    EXPECT_NE(w->FindStartPoint(1, 1, 0), nullptr);
    EXPECT_NE(w->FindStartPoint(1, 1, 1), nullptr);
    // The file's own distance, not the 10000 that stands in for 0.
    EXPECT_FLOAT_EQ(s->farDistance, 3000);
    w->Destroy();
    EXPECT_EQ(gameThing_numLive, 0u);
    // No AI class may outlive the actors that used it, and this is checked before the AI system is
    // shut down.
    EXPECT_EQ(aiMain_CountClasses(), 0u);
    aiMain_Shutdown();
    renderMaterial_Shutdown();
    renderBitmap_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    stdFile_Shutdown();
}

}  // namespace

#include "Render/renderKeyframe.h"
#include "support/kadWriter.h"

namespace {

TEST(GameSceneSkyTest, TheSkyModelPlaysItsAnimationAndGoesWithTheScene)
{
    stdDebug_nAssertions = 0;
    TempDataTree tree;
    ASSERT_TRUE(tree.Enter());
    ASSERT_TRUE(tree.Write("3D/Models/dome.kod", kodWriter_Write(kodWriter_MakeStrip())));
    KadAnimation spin;
    ASSERT_TRUE(tree.Write("3D/Anims/spin.kad", kadWriter_Write(spin)));
    stdFile_Startup();
    renderModel_Startup();
    renderKeyframe_Startup();
    KilFile lf = kilWriter_Write(TwoRooms());
    GameWorld* w = gameWorld_LoadFromMemory(lf.bytes.data(), lf.bytes.size(), "two.kil", 1, 0);
    ASSERT_NE(w, nullptr);

    KsdScene scene;
    // The model and the animation are named separately, and both files exist in the tree, so this
    // first load must give the sky a mixer and an animation.
    scene.skyModel = "dome.kod";
    scene.skyAnim = "spin.kad";
    scene.fogMode = 2;
    scene.fogColour = {40, 50, 60};
    scene.fogStart = 50;
    scene.fogEnd = 500;
    KsdFile f = ksdWriter_Write(scene);
    GameScene* s = gameScene_LoadFromMemory(f.bytes.data(), f.bytes.size(), "two.ksd", w);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->pSkyModel, nullptr);
    EXPECT_TRUE(s->pSkyModel->flags & 0x2);
    ASSERT_NE(s->pSkyModel->pMixer, nullptr);
    ASSERT_NE(s->pSkyAnim, nullptr);
    EXPECT_EQ(s->fogMode, 2u);
    EXPECT_FLOAT_EQ(s->fogColour[1], 50);
    EXPECT_FLOAT_EQ(s->fogEnd, 500);
    gameScene_Destroy(s);

    // A sky that cannot be had leaves none, and no animation either.
    scene.skyModel = "nowhere";
    f = ksdWriter_Write(scene);
    s = gameScene_LoadFromMemory(f.bytes.data(), f.bytes.size(), "two.ksd", w);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pSkyModel, nullptr);
    EXPECT_EQ(s->pSkyAnim, nullptr);
    gameScene_Destroy(s);
    w->Destroy();
    renderKeyframe_Shutdown();
    renderModel_Shutdown();
    stdFile_Shutdown();
}

}  // namespace
