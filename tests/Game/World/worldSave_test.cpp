// Location state files: a location left and entered again keeps its moved and
// removed things, its scene and its sectors; a record whose template is gone
// is passed over with the rest in step; damaged files are refused whole and
// the location starts from its level.

#include "Game/World/worldSave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameContainer.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameRegion.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/disciplineTables.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "support/kilWriter.h"
#include "support/kotWriter.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/saveWriter.h"
#include "support/tempDataTree.h"
#include "support/twoRooms.h"
#include "support/worldModules.h"

namespace {

// Both suites' room: the two rooms with the scene a suite writes to
// "Scenes/a.ksd", the one location of a chronicle on them entered, and what
// play leaves of it taken down again (every thing freed).
class WorldSaveFixture : public ::testing::Test {
protected:
    void EnterLocation(const KsdScene& scene)
    {
        ASSERT_TRUE(tree.Write("Levels/rooms.kil", kilWriter_Write(twoRooms_Level()).bytes));
        ASSERT_TRUE(tree.Write("Scenes/a.ksd", ksdWriter_Write(scene).bytes));
        ASSERT_TRUE(tree.Write("SaveGames/__Current__/keep", std::vector<uint8_t>{}));
        stdFile_Startup();
        gameString_Startup();
        worldModules_Startup();
        gameChronicle.Clear();
        stdDebug_nAssertions = 0;
        KscWriter w;
        w.Location("Haven", "rooms", "a.ksd");
        ASSERT_TRUE(tree.WriteText("Chronicles/test.ksc", w.text));
        ASSERT_EQ(gameChronicle.Load("test.ksc", 0), 1);
        ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    }
    void TearDown() override
    {
        gameChronicle.Reset();
        gameThing_FreePending();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
        EXPECT_EQ(worldModules_Shutdown(), 0u);
        gameString_Shutdown();
        stdFile_Shutdown();
        tree.Leave();
    }
    GameScene* Scene() { return gameChronicle.aLocations[0].pScene; }
    // Leaves the location (its state written) and enters it again.
    void LeaveAndReturn()
    {
        ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
        ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
        gameThing_FreePending();
        ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    }

    TempDataTree tree;
};

class WorldSaveTest : public WorldSaveFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        KotWriter kot;
        kot.Add("crate").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROP));
        kot.Add("chest").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_CONTAINER));
        kot.Add("bolt").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROJECTILE));
        kot.Add("blast").modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_EXPLOSION));
        ASSERT_TRUE(tree.Write("Misc/Templates/props.kot", kot.Build()));
        KsdScene s;
        s.templateFiles = {"props.kot"};
        s.things = {ksdWriter_Placed("crate", 0, 40), ksdWriter_Placed("chest", 1, 150), ksdWriter_Placed("crate", 0, 60)};
        KsdStartPoint p;
        p.id = 0;
        p.order = 1;
        p.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 50, 50, 0};
        s.startPoints.push_back(p);
        s.farDistance = 2000;
        stdClock.gameTime = 1000;
        ASSERT_NO_FATAL_FAILURE(EnterLocation(s));
    }
};

TEST_F(WorldSaveTest, ALocationLeftAndEnteredAgainKeepsMovedAndRemovedThings)
{
    ASSERT_NE(Scene(), nullptr);
    ASSERT_EQ(Scene()->numThings, 3u);
    GameThing* moved = Scene()->aThings[0];
    GameThing* removed = Scene()->aThings[2];
    GameThing* chest = Scene()->aThings[1];
    ASSERT_TRUE(moved && removed && chest);
    const uint32_t movedGuid = moved->GetGUID(), removedGuid = removed->GetGUID(), chestGuid = chest->GetGUID();
    moved->SetPos({70.0f, 30.0f, 0.0f});
    moved->expireTime = 1234;
    removed->Destroy(1);
    gameThing_FreePending();
    GameWorld* w = gameChronicle.aLocations[0].pWorld;
    w->aSectors[1].flags ^= 0x40;
    const uint32_t sectorFlags = w->aSectors[1].flags;
    ASSERT_EQ(w->numStartPoints, 1u);
    const ptrdiff_t startSector = w->aStartPoints[0].pInSector ? w->aStartPoints[0].pInSector - w->aSectors : -1;

    LeaveAndReturn();
    w = gameChronicle.aLocations[0].pWorld;
    ASSERT_NE(w, nullptr);
    ASSERT_NE(Scene(), nullptr);
    EXPECT_STREQ(Scene()->fileName, "a.ksd");
    ASSERT_EQ(Scene()->numThings, 3u);
    GameThing* back = gameThing_FindByGUID(movedGuid);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Scene()->aThings[0], back);
    EXPECT_FLOAT_EQ(back->matrix.pos.x, 70.0f);
    EXPECT_FLOAT_EQ(back->matrix.pos.y, 30.0f);
    EXPECT_EQ(back->expireTime, 1234u);
    EXPECT_EQ(back->GetSector(), &w->aSectors[0]);
    EXPECT_STREQ(back->templateName, "crate");
    EXPECT_EQ(gameThing_FindByGUID(removedGuid), nullptr);
    EXPECT_EQ(Scene()->aThings[2], nullptr);
    ASSERT_NE(gameThing_FindByGUID(chestGuid), nullptr);
    EXPECT_EQ(gameThing_FindByGUID(chestGuid)->GetType(), THING_TYPE_CONTAINER);
    EXPECT_EQ(w->aSectors[1].flags, sectorFlags);
    ASSERT_EQ(w->numStartPoints, 1u);
    EXPECT_EQ(w->aStartPoints[0].pInSector ? w->aStartPoints[0].pInSector - w->aSectors : -1, startSector);
    // Nothing of the scene file came back beside the saved things.
    uint32_t count = 0;
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) ++count;
    EXPECT_EQ(count, 2u);
}

// A missile in flight and a blast going off are no part of a location's
// state: left and entered again, the location has neither, and its other
// things are all there.
TEST_F(WorldSaveTest, MissilesInFlightAndBlastsAreNotKept)
{
    GameWorld* w = gameChronicle.aLocations[0].pWorld;
    ASSERT_NE(w, nullptr);
    Matrix34 m = mathMatrix_identity;
    m.pos = {50.0f, 50.0f, 20.0f};
    for (const char* name : {"bolt", "blast"}) {
        GameTemplate* t = gameutilTemplate_Find(name);
        ASSERT_NE(t, nullptr) << name;
        ASSERT_NE(gameThing_CreateAt(t, w, &w->aSectors[0], m), nullptr) << name;
    }
    auto kinds = [](GameWorld* world, uint32_t kind) {
        uint32_t n = 0;
        for (GameThing* t = world->pWorldThings; t; t = t->pNextInWorld) n += t->GetType() == kind;
        return n;
    };
    ASSERT_EQ(kinds(w, THING_TYPE_PROJECTILE), 1u);
    ASSERT_EQ(kinds(w, THING_TYPE_EXPLOSION), 1u);

    LeaveAndReturn();
    w = gameChronicle.aLocations[0].pWorld;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(kinds(w, THING_TYPE_PROJECTILE), 0u);
    EXPECT_EQ(kinds(w, THING_TYPE_EXPLOSION), 0u);
    EXPECT_EQ(kinds(w, THING_TYPE_PROP), 2u);
    EXPECT_EQ(kinds(w, THING_TYPE_CONTAINER), 1u);
}

TEST_F(WorldSaveTest, ARecordWhoseTemplateIsGoneIsPassedOverAndTheRestStaysInStep)
{
    const uint32_t chestGuid = Scene()->aThings[1]->GetGUID();
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    std::vector<uint8_t> bytes = tree.Read("SaveGames/__Current__/location_0.ksw");
    // The first record's template name, "crate", becomes one no file has.
    const std::string from = "crate";
    auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
    ASSERT_NE(at, bytes.end());
    *at = 'x';
    ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
    gameThing_FreePending();
    ASSERT_TRUE(tree.Write("SaveGames/__Current__/location_0.ksw", bytes));
    testing::internal::CaptureStderr();
    ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    // Told under the state file's name, with the template a modder would look for.
    EXPECT_NE(err.find("location_0.ksw(0): a saved thing of template xrate is passed over: its template is gone"),
              std::string::npos)
        << err;
    // One crate is gone; the records around it were read in step.
    EXPECT_NE((Scene()->aThings[0] == nullptr), (Scene()->aThings[2] == nullptr));
    EXPECT_NE(gameThing_FindByGUID(chestGuid), nullptr);
    EXPECT_EQ(Scene()->aThings[1], gameThing_FindByGUID(chestGuid));
}

TEST_F(WorldSaveTest, DamagedStateFilesAreRefusedWholeAndTheLevelLoadsAfresh)
{
    Scene()->aThings[0]->SetPos({70.0f, 30.0f, 0.0f});
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    const std::vector<uint8_t> good = tree.Read("SaveGames/__Current__/location_0.ksw");
    ASSERT_GT(good.size(), 64u);
    ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
    gameThing_FreePending();
    uint32_t refused = 0;
    for (uint32_t i = 0; i < 200; ++i) {
        ASSERT_TRUE(tree.Write("SaveGames/__Current__/location_0.ksw", saveWriter_Corrupt(good, i)));
        testing::internal::CaptureStderr();
        ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1) << "variant " << i;
        const std::string err = testing::internal::GetCapturedStderr();
        if (err.find("refused") != std::string::npos) {
            ++refused;
            // Refused: the level and its scene, as on a first visit.
            EXPECT_EQ(Scene()->numThings, 3u);
            EXPECT_NE(err.find("location_0.ksw"), std::string::npos) << err;
        }
        ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
        gameThing_FreePending();
        ASSERT_EQ(stdDebug_nAssertions, 0u) << "variant " << i;
    }
    EXPECT_GT(refused, 100u);
}

// A load checks every state file of its slot before it touches the running
// game, with no level to read it into: the file the program wrote passes,
// and the same file cut anywhere, or with bytes after its end, is refused
// and named.
TEST_F(WorldSaveTest, AStateFileIsCheckedWholeWithoutItsLevel)
{
    Scene()->aThings[0]->SetPos({70.0f, 30.0f, 0.0f});
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    const char* path = "SaveGames/__Current__/location_0.ksw";
    const std::vector<uint8_t> good = tree.Read(path);
    ASSERT_GT(good.size(), 64u);
    EXPECT_FALSE(tree.Exists("SaveGames/__Current__/location_0.ksw.new"));
    EXPECT_EQ(worldSave_Check("SaveGames\\__Current__\\location_0.ksw"), 1) << mainSave_lastError;
    testing::internal::CaptureStderr();
    for (size_t cut = 0; cut < good.size(); cut += 3) {
        ASSERT_TRUE(tree.Write(path, std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut))));
        mainSave_lastError[0] = 0;
        EXPECT_EQ(worldSave_Check("SaveGames\\__Current__\\location_0.ksw"), 0) << "cut at " << cut;
        EXPECT_NE(std::string(mainSave_lastError).find("location_0.ksw"), std::string::npos) << mainSave_lastError;
    }
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    ASSERT_TRUE(tree.Write(path, longer));
    EXPECT_EQ(worldSave_Check("SaveGames\\__Current__\\location_0.ksw"), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(WorldSaveTest, ThingsOfEveryKindAreReadFromTheWriterAndWrittenBackAlike)
{
    ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
    gameThing_FreePending();
    const std::vector<uint8_t> kot = saveWriter_KindTemplates();
    ASSERT_NE(gameutilTemplate_LoadBuffer("kinds.kot", kot.data(), kot.size()), nullptr);
    SaveKswFile f;
    f.sectors.resize(2);
    f.things = saveWriter_ThingOfEveryKind(100);
    f.sectors[1].regionGuids = {103};
    ASSERT_TRUE(tree.Write("SaveGames/__Current__/location_0.ksw", saveWriter_Ksw(f)));
    ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    GameWorld* w = gameChronicle.aLocations[0].pWorld;
    ASSERT_NE(w, nullptr);
    auto check = [&]() {
        GameWorld* w = gameChronicle.aLocations[0].pWorld;
        ASSERT_NE(w, nullptr);
        const uint32_t kinds[] = {THING_TYPE_ACTOR, THING_TYPE_ITEM,   THING_TYPE_PROP,   THING_TYPE_REGION,
                                  THING_TYPE_WEAPON, THING_TYPE_ARMOR, THING_TYPE_PLAYER, THING_TYPE_CONTAINER};
        for (uint32_t i = 0; i < 8; ++i) {
            GameThing* t = gameThing_FindByGUID(100 + i);
            ASSERT_NE(t, nullptr) << i;
            EXPECT_EQ(t->GetType(), kinds[i]);
            EXPECT_EQ(t->GetSector(), &w->aSectors[i % 2]);
            EXPECT_FLOAT_EQ(t->matrix.pos.x, 20.0f + 10.0f * static_cast<float>(i));
        }
        EXPECT_FLOAT_EQ(static_cast<GameActor*>(gameThing_FindByGUID(100))->health, 42.0f);
        EXPECT_STREQ(static_cast<GameActor*>(gameThing_FindByGUID(100))->pAuraText, "glow");
        EXPECT_EQ(static_cast<GameItem*>(gameThing_FindByGUID(101))->amount, 3u);
        EXPECT_EQ(static_cast<GameRegion*>(gameThing_FindByGUID(103))->regionFlags, 0x4u);
        GameWeapon* weapon = static_cast<GameWeapon*>(gameThing_FindByGUID(104));
        EXPECT_EQ(weapon->numModes, 2u);
        EXPECT_EQ(weapon->modes[0].ammo, 12u);
        EXPECT_EQ(weapon->curMode, 1u);
        EXPECT_EQ(static_cast<GameArmor*>(gameThing_FindByGUID(105))->armorType, 2u);
        EXPECT_STREQ(static_cast<GamePlayer*>(gameThing_FindByGUID(106))->playerName, "Hero");
        EXPECT_FLOAT_EQ(static_cast<GameContainer*>(gameThing_FindByGUID(107))->containerHealth, 30.0f);
        EXPECT_EQ(w->aSectors[1].aRegions[0], gameThing_FindByGUID(103));


    };
    check();
    // Written and read again, every kind's fields come back the same.
    ASSERT_EQ(gameChronicle.SaveLocation(0, 0), 1);
    ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
    gameThing_FreePending();
    ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    check();
    EXPECT_EQ(static_cast<GameWeapon*>(gameThing_FindByGUID(104))->modes[1].ammo, 3u);
}

// Location 0 read from a state file of the format holding one actor (GUID
// 300) with the kind section given: the actor, or null with what was said.
GameActor* LoadOneActor(TempDataTree& tree, uint32_t fileVersion, const std::vector<uint8_t>& kindSection,
                        std::string* pErr)
{
    SaveKswFile f;
    f.version = fileVersion;
    f.sectors.resize(2);
    SaveKswThing actor;
    actor.kind = 0;
    actor.guid = 300;
    actor.templateName = "w_actor";
    actor.sector = 0;
    actor.position[0] = 30.0f;
    actor.position[1] = 50.0f;
    actor.kindSection = kindSection;
    f.things = {actor};
    EXPECT_TRUE(tree.Write("SaveGames/__Current__/location_0.ksw", saveWriter_Ksw(f)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    *pErr = testing::internal::GetCapturedStderr();
    return static_cast<GameActor*>(gameThing_FindByGUID(300));
}

void UnloadLocation0()
{
    ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
    gameThing_FreePending();
}

TEST_F(WorldSaveTest, AnOlderFormatIsReadWithoutItsLaterSectionsAndANewerOneIsRefused)
{
    UnloadLocation0();
    const std::vector<uint8_t> kot = saveWriter_KindTemplates();
    ASSERT_NE(gameutilTemplate_LoadBuffer("kinds.kot", kot.data(), kot.size()), nullptr);
    struct Case {
        uint32_t fileVersion, actorVersion;
        bool read;
    } cases[] = {{1, 1, true},  {2, 2, true},  {2, 1, false}, {1, 2, false}, {3, 2, false},
                 {0, 1, false}, {3, 3, true},  {4, 4, true},  {4, 3, false}, {5, 4, false},
                 {5, 5, true},  {6, 5, false}};
    for (const Case& c : cases) {
        std::string err;
        GameActor* a = LoadOneActor(tree, c.fileVersion, saveWriter_ActorSection(37.0f, "", {}, c.actorVersion), &err);
        if (c.read) {
            ASSERT_NE(a, nullptr) << c.fileVersion << "/" << c.actorVersion << ": " << err;
            EXPECT_FLOAT_EQ(a->health, 37.0f);
        } else {
            EXPECT_EQ(a, nullptr) << c.fileVersion << "/" << c.actorVersion;
            EXPECT_NE(err.find("refused"), std::string::npos) << err;
        }
        UnloadLocation0();
    }
}

TEST_F(WorldSaveTest, AnActorsDisciplinesComeBackAndABadOneRefusesItsRecord)
{
    UnloadLocation0();
    const std::vector<uint8_t> kot = saveWriter_KindTemplates();
    ASSERT_NE(gameutilTemplate_LoadBuffer("kinds.kot", kot.data(), kot.size()), nullptr);
    const BloodDisciplines tables;
    ASSERT_EQ(rpgDiscipline_CountEntries(), 2);

    // Levels, slots, use counts and the known flags come back; a discipline
    // the tables lack is passed over; the current one is named.
    const std::vector<SaveDisciplineRecord> known = {
        {"mend", DISCINST_FLAG_UNOPENED, -1, -1, 0, 0}, {"nosuch", 0, 2, 1, 4, 0}, {"bolt", 0x1 | 0x2, 3, 5, 7, 0}};
    std::string err;
    GameActor* a = LoadOneActor(tree, 4, saveWriter_ActorSection(37.0f, "", {}, 4, known, "bolt"), &err);
    ASSERT_NE(a, nullptr) << err;
    RpgDisciplineInstance* bolt = a->FindDiscipline("bolt");
    RpgDisciplineInstance* mend = a->FindDiscipline("mend");
    ASSERT_TRUE(bolt && mend);
    EXPECT_EQ(bolt->level, 3);
    EXPECT_EQ(bolt->slot, 5);
    EXPECT_EQ(bolt->useCount, 7u);
    EXPECT_EQ(bolt->flags, uint32_t{DISCINST_FLAG_FREE});  // never read back as temporary
    EXPECT_EQ(mend->level, -1);
    EXPECT_EQ(mend->flags, uint32_t{DISCINST_FLAG_UNOPENED});
    EXPECT_EQ(a->pCurDiscipline, bolt);
    EXPECT_EQ(a->FindDiscipline("nosuch"), nullptr);
    // Read in the order they were written.
    EXPECT_EQ(a->pDisciplines, bolt);
    EXPECT_EQ(a->pDisciplines->pNext, mend);
    UnloadLocation0();

    struct Bad {
        const char* what;
        SaveDisciplineRecord record;
        std::string current;
    } bad[] = {{"level 5", {"bolt", 0, 5, -1, 0, 0}, "..."},
               {"level -2", {"bolt", 0, -2, -1, 0, 0}, "..."},
               {"slot 6", {"bolt", 0, 0, 6, 0, 0}, "..."},
               {"a current name without its end", {"bolt", 0, 0, -1, 0, 0}, std::string(32, 'b')}};
    for (const Bad& b : bad) {
        EXPECT_EQ(LoadOneActor(tree, 4, saveWriter_ActorSection(37.0f, "", {}, 4, {b.record}, b.current), &err),
                  nullptr)
            << b.what;
        EXPECT_NE(err.find("refused"), std::string::npos) << b.what << ": " << err;
        UnloadLocation0();
    }
}

}  // namespace

#include "Game/Sim/simAttachment.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "support/kadWriter.h"
#include "support/kodWriter.h"

namespace {

// A room whose scene has a sky and a lamp post with a model; what play changes
// in them (a model swapped by a script, the action it plays, a thing hung on
// it) comes back with the location.
class WorldSaveModelTest : public WorldSaveFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        for (const char* m : {"post.kod", "bent.kod", "dome.kod", "lamp.kod"})
            ASSERT_TRUE(tree.Write(std::string("3D/Models/") + m, kodWriter_Write(kodWriter_MakeStrip())));
        ASSERT_TRUE(tree.Write("3D/Anims/sway.kad", kadWriter_Write(KadAnimation{})));
        ASSERT_TRUE(tree.Write("3D/Anims/spin.kad", kadWriter_Write(KadAnimation{})));
        KotWriter kot;
        auto& post = kot.Add("post");
        post.modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROP));
        post.modifiers.push_back(KotModifier::String(TEMPLATE_MOD_MODEL, "post.kod"));
        auto& lamp = kot.Add("lamp");
        lamp.modifiers.push_back(KotModifier::Int(TEMPLATE_MOD_TYPE, THING_TYPE_PROP));
        lamp.modifiers.push_back(KotModifier::String(TEMPLATE_MOD_MODEL, "lamp.kod"));
        ASSERT_TRUE(tree.Write("Misc/Templates/props.kot", kot.Build()));
        KsdScene s;
        s.templateFiles = {"props.kot"};
        // A statue whose model the scene file holds, lit by the scene, and a
        // lamp post whose lighting the scene bakes on the template's model.
        KsdThing statue = ksdWriter_Placed("lamp", 1, 150);
        statue.model = kodWriter_WriteEmbedded(kodWriter_MakeStrip(), {});
        statue.lightValues = {11, 12, 13, 14, 15, 16};
        KsdThing litPost = ksdWriter_Placed("post", 0, 60);
        litPost.lightValues = {21, 22, 23, 24, 25, 26};
        s.things = {ksdWriter_Placed("post", 0, 40), ksdWriter_Placed("lamp", 0, 90), statue, litPost};
        s.skyModel = "dome.kod";
        s.skyAnim = "spin.kad";
        ASSERT_NO_FATAL_FAILURE(EnterLocation(s));
    }
};

TEST_F(WorldSaveModelTest, ASwappedModelItsActionAHungThingAndTheSkyComeBack)
{
    ASSERT_NE(Scene(), nullptr);
    GameThing* post = Scene()->aThings[0];
    GameThing* lamp = Scene()->aThings[1];
    ASSERT_TRUE(post && post->pRenderModel && lamp);
    const uint32_t postGuid = post->GetGUID(), lampGuid = lamp->GetGUID();
    post->pRenderModel = post->pRenderModel->SetModel("bent.kod");
    ASSERT_STREQ(post->pRenderModel->pModel->name, "bent.kod");
    ASSERT_TRUE(post->pRenderModel->pMixer || post->pRenderModel->CreateMixer(postGuid));
    RenderKeyframe* sway = renderKeyframe_Get("sway.kad", 0);
    ASSERT_NE(sway, nullptr);
    ASSERT_EQ(post->pRenderModel->pMixer->SetAction(sway, 30.0f, 0x10), 1);
    sway->Release();
    // Off the axes, so a matrix written or read in the wrong order shows.
    post->SetPos({41.5f, 52.25f, 3.0f});
    ASSERT_EQ(post->Attach(lamp, -1, Vector3{4.0f, -3.0f, 27.0f}, Angles3{10.0f, 35.0f, -5.0f}, 0), 1);
    const Matrix34 relative = post->pFirstAttachment->relative;

    LeaveAndReturn();
    ASSERT_NE(Scene(), nullptr);
    post = gameThing_FindByGUID(postGuid);
    lamp = gameThing_FindByGUID(lampGuid);
    ASSERT_TRUE(post && lamp);
    ASSERT_NE(post->pRenderModel, nullptr);
    EXPECT_STREQ(post->pRenderModel->pModel->name, "bent.kod");
    ASSERT_NE(post->pRenderModel->pMixer, nullptr);
    ASSERT_NE(post->pRenderModel->pMixer->action.pAnim, nullptr);
    EXPECT_STREQ(post->pRenderModel->pMixer->action.pAnim->name, "sway.kad");
    EXPECT_STREQ(lamp->pRenderModel->pModel->name, "lamp.kod");
    EXPECT_EQ(lamp->pAttachedTo, post);
    ASSERT_EQ(post->GetNumAttachments(), 1u);
    EXPECT_EQ(post->GetNthAttachment(0), lamp);
    const float* a = &post->pFirstAttachment->relative.x.x;
    const float* b = &relative.x.x;
    for (int i = 0; i < 12; ++i) EXPECT_FLOAT_EQ(a[i], b[i]) << i;
    ASSERT_NE(Scene()->pSkyModel, nullptr);
    EXPECT_STREQ(Scene()->pSkyModel->pModel->name, "dome.kod");
    ASSERT_NE(Scene()->pSkyAnim, nullptr);
    EXPECT_STREQ(Scene()->pSkyAnim->name, "spin.kad");

    // A carried thing gone before the return leaves its carrier with nothing.
    lamp->Destroy(1);
    gameThing_FreePending();
    EXPECT_EQ(post->GetNumAttachments(), 0u);
    LeaveAndReturn();
    post = gameThing_FindByGUID(postGuid);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->GetNumAttachments(), 0u);
}

// The attachments a read meets are its own: one read and never made (a read
// refused after it) is not made by the next read, and the read that met it
// makes it.
TEST_F(WorldSaveModelTest, AnAttachmentWaitsInItsOwnReadAndNoOtherMakesIt)
{
    GameThing* post = Scene()->aThings[0];
    GameThing* lamp = Scene()->aThings[1];
    ASSERT_TRUE(post && lamp);
    ASSERT_EQ(post->Attach(lamp, -1, Vector3{4.0f, -3.0f, 27.0f}, Angles3{}, 0), 1);
    const uint32_t postGuid = post->GetGUID();
    const std::string path = tree.Abs("post.rec");
    StdFileHandle f = stdFile_OpenFullPath(path.c_str(), "wb");
    ASSERT_TRUE(f);
    ASSERT_EQ(gameSave_WriteThing(post, f), 1);
    stdFile_Close(f);
    ASSERT_EQ(post->Detach(lamp), 1);
    post->Destroy(1);
    gameThing_FreePending();

    f = stdFile_OpenFullPath(path.c_str(), "rb");
    ASSERT_TRUE(f);
    stdFile_Seek(f, 0, 2);
    const long end = stdFile_Tell(f);
    stdFile_Seek(f, 0, 0);
    GameSaveCursor first(f, end);
    int skipped = 0;
    GameThing* back = gameSave_RestoreThing(first, gameChronicle.GetWorld(0), nullptr, &skipped);
    stdFile_Close(f);
    ASSERT_NE(back, nullptr) << first.Error();
    ASSERT_EQ(back->GetGUID(), postGuid);
    EXPECT_EQ(first.Links().size(), 1u);
    {
        GameSaveCursor other(0, 0);
        gameSave_RelinkPending(other);
    }
    EXPECT_EQ(lamp->pAttachedTo, nullptr) << "another read made this read's attachment";
    gameSave_RelinkWorld(gameChronicle.GetWorld(0), 1, first);
    EXPECT_EQ(lamp->pAttachedTo, back);
    EXPECT_TRUE(first.Links().empty());
}

// A record written by the writer (the form a saved game of this program
// holds) names its model and its links; a link to a thing that is not there
// is dropped.
TEST_F(WorldSaveModelTest, TheWritersModelAndLinksAreReadAndALinkToNothingIsDropped)
{
    ASSERT_EQ(gameChronicle.UnloadLocation(0), 1);
    gameThing_FreePending();
    // The state file's scene is written by the writer too: its templates
    // stand loaded, as a scene read from the file would have them.
    ASSERT_NE(gameutilTemplate_LoadFile("props.kot"), nullptr);
    SaveKswFile f;
    f.version = 3;
    f.sectors.resize(2);
    SaveKswThing post;
    post.templateName = "post";
    post.guid = 500;
    post.sector = 0;
    post.position[0] = 40;
    post.position[1] = 50;
    post.kindSection = saveWriter_PropSection(0, 0);
    post.modelName = "bent.kod";
    post.links = {{501, 0, -1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7}}, {777, 0, -1, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}}};
    SaveKswThing lamp = post;
    lamp.templateName = "lamp";
    lamp.guid = 501;
    lamp.modelName.clear();
    lamp.links.clear();
    lamp.attachedTo = 500;
    f.things = {post, lamp};
    ASSERT_TRUE(tree.Write("SaveGames/__Current__/location_0.ksw", saveWriter_Ksw(f)));
    ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    GameThing* p = gameThing_FindByGUID(500);
    GameThing* l = gameThing_FindByGUID(501);
    ASSERT_TRUE(p && l);
    EXPECT_STREQ(p->pRenderModel->pModel->name, "bent.kod");
    EXPECT_EQ(l->pAttachedTo, p);
    EXPECT_EQ(p->GetNumAttachments(), 1u);
    EXPECT_FLOAT_EQ(p->pFirstAttachment->relative.pos.z, 7.0f);
}

}  // namespace

namespace {

// A model the scene file holds and the lighting it bakes are read from the
// scene file again when the location comes back; a swapped model keeps no
// lighting that was baked for another.
TEST_F(WorldSaveModelTest, AModelAndLightingTheSceneFileHoldsComeBackFromIt)
{
    GameThing* statue = Scene()->aThings[2];
    GameThing* post = Scene()->aThings[3];
    ASSERT_TRUE(statue && statue->pRenderModel && post && post->pRenderModel);
    ASSERT_TRUE(statue->pRenderModel->flags & RENDERINSTANCE_FROMLEVEL);
    ASSERT_TRUE(post->pRenderModel->flags & RENDERINSTANCE_LIGHTING);
    const uint32_t statueGuid = statue->GetGUID(), postGuid = post->GetGUID();
    const uint32_t vertices = statue->pRenderModel->pModel->numVertices;
    statue->SetPos({155.0f, 48.0f, 0.0f});

    LeaveAndReturn();
    statue = gameThing_FindByGUID(statueGuid);
    post = gameThing_FindByGUID(postGuid);
    ASSERT_TRUE(statue && post);
    ASSERT_NE(statue->pRenderModel, nullptr);
    EXPECT_TRUE(statue->pRenderModel->flags & RENDERINSTANCE_FROMLEVEL);
    EXPECT_EQ(statue->pRenderModel->pModel->numVertices, vertices);
    ASSERT_TRUE(statue->pRenderModel->flags & RENDERINSTANCE_LIGHTING);
    ASSERT_NE(statue->pRenderModel->pLighting, nullptr);
    EXPECT_EQ(statue->pRenderModel->pLighting[5], 16u);
    EXPECT_FLOAT_EQ(statue->matrix.pos.x, 155.0f);
    ASSERT_TRUE(post->pRenderModel->flags & RENDERINSTANCE_LIGHTING);
    EXPECT_EQ(post->pRenderModel->pLighting[0], 21u);
    EXPECT_STREQ(post->pRenderModel->pModel->name, "post.kod");

    // Twice over, from the state file written by the restored things.
    post->pRenderModel = post->pRenderModel->SetModel("bent.kod");
    LeaveAndReturn();
    statue = gameThing_FindByGUID(statueGuid);
    post = gameThing_FindByGUID(postGuid);
    ASSERT_TRUE(statue && statue->pRenderModel && post && post->pRenderModel);
    EXPECT_EQ(statue->pRenderModel->pLighting ? statue->pRenderModel->pLighting[0] : 0u, 11u);
    EXPECT_STREQ(post->pRenderModel->pModel->name, "bent.kod");
}

}  // namespace
