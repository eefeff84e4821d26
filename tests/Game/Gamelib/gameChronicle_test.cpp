// The chronicle: reading chronicle files and metafiles, exits and their way
// back, refused lines named by file and line, loading and unloading locations
// by age, scene changes with the region slots they trim, flags, and the saved
// section with its refusals.

#include "Game/Gamelib/gameChronicle.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/World/worldSave.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "support/kilWriter.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/tempDataTree.h"
#include "support/twoRooms.h"

namespace {

// Builds a scene whose one start point carries the given id. The two scenes of the fixture differ
// in that id, 0 for a.ksd and 1 for b.ksd, which is how a test can tell which scene a world took
// its start points from. The matrix is an identity rotation followed by the position 50, 50, 0.
std::vector<uint8_t> SceneWithStart(uint32_t entry)
{
    KsdScene s;
    KsdStartPoint p;
    p.id = entry;
    p.order = 1;
    p.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, 50, 50, 0};
    s.startPoints.push_back(p);
    s.farDistance = 2000;
    return ksdWriter_Write(s).bytes;
}

// Gives each test a temporary data tree with one level and two scenes, and starts just the
// services a chronicle needs. gameChronicle and netGame are globals, so both are emptied before
// each test; otherwise the result would depend on the test order.
class GameChronicleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tree comes first, as the files have to be in place before anything opens them. The
        // services then start from files up to things and are shut down in the opposite order.
        ASSERT_TRUE(tree.Enter());
        ASSERT_TRUE(tree.Write("Levels/rooms.kil", kilWriter_Write(twoRooms_Level()).bytes));
        ASSERT_TRUE(tree.Write("Scenes/a.ksd", SceneWithStart(0)));
        ASSERT_TRUE(tree.Write("Scenes/b.ksd", SceneWithStart(1)));
        stdFile_Startup();
        gameString_Startup();
        gameutilTemplate_Startup();
        gameThing_Startup();
        netGame = NetGame{};
        gameChronicle.Clear();
        stdClock.gameTime = 1000;
        // Counted from zero, so that a test can end by checking that the bad input it fed in
        // raised no assertion.
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // Goes before the shutdowns, because the chronicle may still hold loaded worlds with
        // things in them.
        gameChronicle.Reset();
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        gameString_Shutdown();
        stdFile_Shutdown();
        tree.Leave();
    }
    // Loads a chronicle written into the tree; the text it printed goes to *pErr.
    int Load(const std::string& text, std::string* pErr = nullptr, const char* name = "test.ksc")
    {
        // Written anew on each call, so a test may load several versions under the same name.
        EXPECT_TRUE(tree.WriteText(std::string("Chronicles/") + name, text));
        // Googletest allows one capture of stderr at a time, so a caller must not have its own
        // running around this helper.
        testing::internal::CaptureStderr();
        int ok = gameChronicle.Load(name, 0);
        std::string err = testing::internal::GetCapturedStderr();
        if (pErr) *pErr = err;
        return ok;
    }

    TempDataTree tree;
};

// The flags of an exit decide two things: 0x1 closes it and 0x100 makes it one-way. Any exit that
// is not one-way also writes its counterpart in the target location, with the same closed mark.
TEST_F(GameChronicleTest, ReadsLocationsExitsAndTheirWayBack)
{
    // Names are mixed in case, and level files are given with and without their extension, so that
    // both forms go through the reader.
    KscWriter w;
    w.Raw("; a comment").Raw("# another")
        .Location("Haven", "rooms.kil", "a.ksd", "havenmap", "havenmap2", 0x84)
        .Location("Crypt", "rooms", "b.ksd")
        .Location("Tower", "rooms", "b.ksd")
        .Exit("haven", 3, "crypt", 5)
        .Exit("crypt", 0, "tower", 2, 0x101)   // closed and one-way
        .Exit("tower", 7, "haven", 1, 0x1)     // closed both ways
        .Portal("Tower", 4)
        .ReviveLoc("crypt", 0)
        .Metafile("none.kmf")
        .Flags(0x30);
    ASSERT_EQ(Load(w.text), 1);
    const GameChronicle& c = gameChronicle;
    EXPECT_EQ(c.bActive, 1u);
    ASSERT_EQ(c.numLocations, 3u);
    EXPECT_STREQ(c.aLocations[0].name, "Haven");
    EXPECT_STREQ(c.aLocations[0].levelFile, "rooms.kil");
    EXPECT_STREQ(c.aLocations[0].mapName2, "havenmap2");
    EXPECT_EQ(c.aLocations[0].flags, 0x84u);
    EXPECT_EQ(c.infoFlags, 0x30u);
    EXPECT_STREQ(c.metafile, "none.kmf");
    // The portal's name has become an index: Tower is the third location, hence 2.
    EXPECT_EQ(c.portalLocation, 2u);
    EXPECT_EQ(c.portalEntry, 4u);
    EXPECT_EQ(c.reviveLocation, 1u);

    // haven:3 -> crypt:5 makes crypt:5 -> haven:3.
    uint32_t entry = 99;
    // GetExit returns the index of the target location and writes the entry number there. The 99
    // set beforehand shows that the entry was really written.
    EXPECT_EQ(c.aLocations[0].GetExit(3, &entry), 1);
    EXPECT_EQ(entry, 5u);
    EXPECT_EQ(c.aLocations[1].GetExit(5, &entry), 0);
    EXPECT_EQ(entry, 3u);
    // The count is the highest exit number plus one, not the number of exits: the way back sits at
    // 5, so Crypt has 6. In the same way Haven's highest is 3, and exit 4 is already past its
    // count.
    EXPECT_EQ(c.aLocations[1].numExits, 6u);
    // A one-way exit sets no way back; a closed one is not taken.
    EXPECT_EQ(c.aLocations[1].GetExit(0, &entry), -1);
    // A closed exit keeps its target in the table; only GetExit refuses it. The -1 below is
    // different: there no way back was ever written.
    EXPECT_EQ(c.aLocations[1].aExits[0].toLocation, 2);
    EXPECT_EQ(c.aLocations[2].aExits[2].toLocation, -1);
    EXPECT_EQ(c.aLocations[2].GetExit(7, &entry), -1);
    EXPECT_EQ(c.aLocations[0].aExits[1].flags & GAMELOCATION_EXIT_CLOSED, GAMELOCATION_EXIT_CLOSED);
    // Past the exit count there is no exit.
    EXPECT_EQ(c.aLocations[0].GetExit(4, &entry), -1);
    EXPECT_EQ(c.FindLocation("CRYPT"), 1);
    EXPECT_EQ(c.FindLocation("nowhere"), -1);
    EXPECT_EQ(stdDebug_nAssertions, 0u);

    // Without scripts the file is read for its list only: not made active.
    ASSERT_TRUE(tree.WriteText("Chronicles/list.ksc", w.text));
    testing::internal::CaptureStderr();
    // The name is given without its extension, which the loader adds. This call does not use the
    // Load helper, because that one always passes 0 as the second argument.
    EXPECT_EQ(gameChronicle.Load("list", 1), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_EQ(gameChronicle.numLocations, 3u);
}

// A name too long for the file name is refused as a whole: its cut form
// (here a file that exists) is never opened in its place.
TEST_F(GameChronicleTest, ANameTooLongForAFileNameIsRefusedNotCut)
{
    // A file name may have 63 characters. Two files with shortened forms of the long name are put
    // in place as bait: if the loader cut the name, it would find a good chronicle and succeed.
    KscWriter w;
    w.Location("Haven", "rooms.kil", "a.ksd");
    const std::string longName(70, 'c');
    // The first bait is the plain cut to 63 characters, the second is 59 characters plus a
    // 4-character extension, again 63. Together they cover cutting before and after the extension
    // is added.
    ASSERT_TRUE(tree.WriteText("Chronicles/" + longName.substr(0, 63), w.text));
    ASSERT_TRUE(tree.WriteText("Chronicles/" + longName.substr(0, 59) + ".KSC", w.text));
    std::string err;
    // The helper writes the file under its full long name as well, so the refusal comes from the
    // length and not from a missing file.
    EXPECT_EQ(Load(w.text, &err, (longName + ".ksc").c_str()), 0);
    EXPECT_NE(err.find("name is too long"), std::string::npos) << err;
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_EQ(gameChronicle.numLocations, 0u);
    testing::internal::CaptureStderr();
    // No such metafile exists, so the message matters here: it must speak of the length and not of
    // a file that was not found.
    EXPECT_EQ(gameChronicle.LoadMetafile((longName + ".kmf").c_str()), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("name is too long"), std::string::npos);

    // A name that just fits opens.
    const std::string fits(59, 'd');
    // 59 characters plus ".ksc" make exactly 63, the longest name that is accepted.
    EXPECT_EQ(Load(w.text, &err, (fits + ".ksc").c_str()), 1) << err;
    EXPECT_EQ(gameChronicle.numLocations, 1u);
}

TEST_F(GameChronicleTest, BadLinesAreRefusedWithTheFileAndLineAndTheRestIsRead)
{
    struct Case {
        const char* what;
        std::string badLine;
        const char* message;
    };
    // The long line is "location " with 9 characters plus 591 more, 600 in all. Exits may name
    // only locations already defined, so "Later", which stands one line below the bad one, is
    // unknown at that point.
    const Case cases[] = {
        {"an exit to a location that does not exist", "exit Haven, 0, 500, 0", "unknown location"},
        {"an exit to a location defined later", "exit Haven, 0, Later, 0", "unknown location"},
        {"an exit number past 31", "exit Haven, 32, Crypt, 0", "outside 0..31"},
        {"an entry past 31", "exit Haven, 1, Crypt, 40", "outside 0..31"},
        {"a line of 600 characters", "location " + std::string(591, 'x'), "longer than 511"},
        {"a location with four names", "location Four, rooms, a.ksd, map", "five names"},
        {"a level name past 31 characters", "location Long, " + std::string(40, 'l') + ", a, m, m", "too long"},
        {"a portal at an unknown location", "portal Nowhere, 1", "unknown location"},
        {"a keyword misspelt", "locaton Lost, rooms, a.ksd, map, map2", "unknown keyword, line ignored \"locaton\""},
    };
    for (const Case& c : cases) {
        KscWriter w;
        w.Location("Haven", "rooms", "a.ksd").Location("Crypt", "rooms", "b.ksd").Raw(c.badLine)
            .Location("Later", "rooms", "b.ksd").Exit("Haven", 2, "Crypt", 2);
        std::string err;
        ASSERT_EQ(Load(w.text, &err), 1) << c.what;
        EXPECT_NE(err.find("test.ksc(3)"), std::string::npos) << c.what << ": " << err;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        // The lines after it are read as they stand.
        EXPECT_EQ(gameChronicle.numLocations, 3u) << c.what;
        EXPECT_STREQ(gameChronicle.aLocations[2].name, "Later") << c.what;
        // Exit 2 comes after the bad line, so finding it shows that reading went on.
        EXPECT_EQ(gameChronicle.aLocations[0].GetExit(2, nullptr), 1) << c.what;
        // The refused exits numbered 0 must leave no trace, not even a half-filled entry: the
        // target stays at -1.
        EXPECT_EQ(gameChronicle.aLocations[0].aExits[0].toLocation, -1) << c.what;
    }

    // 200 locations: the table keeps 128 and names the first line refused.
    KscWriter many;
    for (int i = 0; i < 200; ++i) many.Location("L" + std::to_string(i), "rooms", "a.ksd");
    std::string err;
    ASSERT_EQ(Load(many.text, &err), 1);
    EXPECT_EQ(gameChronicle.numLocations, GAMECHRONICLE_MAXLOCATIONS);
    EXPECT_NE(err.find("test.ksc(129): more than 128 locations"), std::string::npos) << err.substr(0, 200);

    // A misspelt keyword of a metafile is told the same way.
    ASSERT_TRUE(tree.WriteText("Chronicles/typo.kmf", "; the party\nspeakr anna\nplayer hero\n"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(gameChronicle.LoadMetafile("typo.kmf"), 1);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("typo.kmf(2): unknown keyword, line ignored \"speakr\""), std::string::npos) << err;
    EXPECT_STREQ(gameChronicle.playerTemplate, "hero");

    // A file that names no location, or does not exist, is no chronicle.
    EXPECT_EQ(Load("; nothing\nflags 3\n", &err), 0);
    EXPECT_NE(err.find("names no location"), std::string::npos);
    // The failed load also ends the chronicle that was active before it, so the old one does not
    // stay in use.
    EXPECT_EQ(gameChronicle.bActive, 0u);
    testing::internal::CaptureStderr();
    // Calls the loader directly, because the helper would first create the file that has to be
    // missing.
    EXPECT_EQ(gameChronicle.Load("missing.ksc", 0), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.ksc"), std::string::npos);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// At most six locations stay loaded. When a seventh is loaded, the one with the oldest time goes,
// leaving out the current location and those flagged to stay.
TEST_F(GameChronicleTest, TheSeventhLoadedLocationUnloadsTheLeastRecentlyUsed)
{
    KscWriter w;
    // Flag 0x4 on location 1 keeps it from being unloaded by age, though it is among the oldest.
    for (int i = 0; i < 8; ++i) w.Location("L" + std::to_string(i), "rooms", "a.ksd", "m", "m", i == 1 ? 0x4 : 0);
    ASSERT_EQ(Load(w.text), 1);
    GameChronicle& c = gameChronicle;
    // Location 0 is played; 1 never unloads by age.
    c.curLocation = 0;
    for (uint32_t i = 0; i < 6; ++i) {
        // Each location gets its own time, 1000 up to 1500, so the order of age is unambiguous.
        stdClock.gameTime = 1000 + 100 * i;
        ASSERT_EQ(c.LoadLocation(i, 0), 1) << i;
        ASSERT_NE(c.aLocations[i].pWorld, nullptr);
        EXPECT_NE(c.aLocations[i].pScene, nullptr);
        EXPECT_EQ(c.aLocations[i].pWorld->pActiveScene, c.aLocations[i].pScene);
        EXPECT_EQ(c.aLocations[i].flags & GAMELOCATION_FLAG_LOADED, GAMELOCATION_FLAG_LOADED);
    }
    EXPECT_EQ(c.numLoaded, 6u);
    // Loading a loaded location succeeds without a second world and without raising the count.
    EXPECT_EQ(c.LoadLocation(3, 0), 1);  // already loaded: nothing changes
    EXPECT_EQ(c.numLoaded, 6u);

    stdClock.gameTime = 5000;
    // Locations 0 (time 1000) and 1 (1100) are exempt, which leaves 2 to 5 with 1200 to 1500. The
    // oldest of these is 2, so it makes room for 6 and the count stays at six.
    ASSERT_EQ(c.LoadLocation(6, 0), 1);
    EXPECT_EQ(c.numLoaded, 6u);
    // 0 (current) and 1 (kept) stay; 2 was the least recently used of the rest.
    EXPECT_NE(c.aLocations[0].pWorld, nullptr);
    EXPECT_NE(c.aLocations[1].pWorld, nullptr);
    EXPECT_EQ(c.aLocations[2].pWorld, nullptr);
    EXPECT_EQ(c.aLocations[2].pScene, nullptr);
    EXPECT_EQ(c.aLocations[2].flags & GAMELOCATION_FLAG_LOADED, 0u);
    EXPECT_NE(c.aLocations[6].pWorld, nullptr);

    // A sector id names the location and the index; a location that is not
    // loaded or an index past the count gives none.
    EXPECT_EQ(c.GetSectorById(6u << 16 | 1), &c.aLocations[6].pWorld->aSectors[1]);
    // The upper 16 bits hold the location and the lower 16 the sector's index. Location 2 has just
    // been unloaded, so even its sector 0 cannot be found; the next check fails on the index, as
    // the level has two sectors.
    EXPECT_EQ(c.GetSectorById(2u << 16 | 0), nullptr);
    EXPECT_EQ(c.GetSectorById(6u << 16 | 2), nullptr);
    EXPECT_EQ(c.GetSectorById(500u << 16), nullptr);
    EXPECT_EQ(worldSave_GetSectorByID(6u << 16 | 1), &c.aLocations[6].pWorld->aSectors[1]);
    EXPECT_EQ(worldSave_GetSectorByID(0xFFFFFFFFu), nullptr);
    EXPECT_EQ(c.FindLocationByWorld(c.aLocations[6].pWorld), 6);
    EXPECT_EQ(c.UnloadLocation(6), 1);
    // Unloading twice is refused, and the count drops only once, from 6 to 5.
    EXPECT_EQ(c.UnloadLocation(6), 0);
    EXPECT_EQ(c.numLoaded, 5u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The level is required but the scene is not: a missing level makes the load fail and leaves
// nothing counted, while a missing scene is reported and the location still loads with a null
// pScene.
TEST_F(GameChronicleTest, ALevelThatDoesNotLoadLeavesTheLocationUnloaded)
{
    KscWriter w;
    w.Location("Haven", "nolevel", "a.ksd").Location("Crypt", "rooms", "noscene.ksd");
    ASSERT_EQ(Load(w.text), 1);
    // One capture spans both loads, so the text read at its end has to contain the names of both
    // missing files.
    testing::internal::CaptureStderr();
    EXPECT_EQ(gameChronicle.LoadLocation(0, 0), 0);
    EXPECT_EQ(gameChronicle.aLocations[0].pWorld, nullptr);
    EXPECT_EQ(gameChronicle.numLoaded, 0u);
    // A scene that does not load leaves the level with its own scene only.
    EXPECT_EQ(gameChronicle.LoadLocation(1, 0), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("nolevel"), std::string::npos) << err;
    EXPECT_NE(err.find("noscene.ksd"), std::string::npos) << err;
    EXPECT_EQ(gameChronicle.aLocations[1].pScene, nullptr);
}

// A location's saved state is looked for under its index in the current save folder. If it cannot
// be read, the load starts over from the level file instead of failing.
TEST_F(GameChronicleTest, AStateFileThatCannotBeReadIsReportedAndTheLevelLoadsAfresh)
{
    KscWriter w;
    w.Location("Haven", "rooms", "a.ksd");
    ASSERT_EQ(Load(w.text), 1);
    // Index 0 in the name matches the location loaded below; the content has no valid header on
    // purpose.
    ASSERT_TRUE(tree.WriteText("SaveGames/__Current__/location_0.ksw", "not a state file"));
    testing::internal::CaptureStderr();
    ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("location_0.ksw"), std::string::npos) << err;
    EXPECT_NE(err.find("cannot be read"), std::string::npos) << err;
    // The mark set while a state is read must also be cleared on the failing path, or later loads
    // would take place as if a state were still being restored.
    EXPECT_EQ(mainSave_bLoadingLocation, 0u);
    // One world, the level's, with the location's scene: nothing stale.
    EXPECT_EQ(gameChronicle.numLoaded, 1u);
    // The active scene is the one named in the chronicle, so nothing from the failed attempt has
    // stayed behind.
    ASSERT_NE(gameChronicle.aLocations[0].pScene, nullptr);
    EXPECT_STREQ(gameChronicle.aLocations[0].pScene->fileName, "a.ksd");
}

// ChangeScene only records a new name. For a loaded location it also raises bScenesChanged, and
// ApplySceneChanges does the reload later. SetLocationScene with ReloadScene does the same two
// steps by index and at once.
TEST_F(GameChronicleTest, SceneChangesRenameUnloadedLocationsAndReloadLoadedOnes)
{
    KscWriter w;
    w.Location("Haven", "rooms", "a.ksd").Location("Crypt", "rooms", "a.ksd");
    ASSERT_EQ(Load(w.text), 1);
    GameChronicle& c = gameChronicle;
    // Only Haven is loaded; Crypt stays unloaded, so both ways of handling a change can be seen in
    // one chronicle.
    ASSERT_EQ(c.LoadLocation(0, 0), 1);

    // The same name (any case) changes nothing.
    EXPECT_EQ(c.ChangeScene("haven", "A.KSD"), 1);
    EXPECT_EQ(c.bScenesChanged, 0u);
    // An unloaded location only takes the new name.
    EXPECT_EQ(c.ChangeScene("Crypt", "b.ksd"), 1);
    EXPECT_STREQ(c.aLocations[1].sceneFile, "b.ksd");
    EXPECT_EQ(c.bScenesChanged, 0u);
    EXPECT_EQ(c.ChangeScene("Nowhere", "b.ksd"), 0);

    // A loaded one reloads at the frame's end.
    GameScene* old = c.aLocations[0].pScene;
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(c.ChangeScene("Haven", "b.ksd"), 1);
    EXPECT_EQ(c.bScenesChanged, 1u);
    // Until this call the old scene is still in place. Afterwards both the chronicle's mark and
    // the location's flag must be clear, or the same reload would be done again.
    c.ApplySceneChanges();
    EXPECT_EQ(c.bScenesChanged, 0u);
    EXPECT_EQ(c.aLocations[0].flags & GAMELOCATION_FLAG_SCENECHANGED, 0u);
    ASSERT_NE(c.aLocations[0].pScene, nullptr);
    EXPECT_STREQ(c.aLocations[0].pScene->fileName, "b.ksd");
    EXPECT_EQ(c.aLocations[0].pWorld->pActiveScene, c.aLocations[0].pScene);
    ASSERT_EQ(c.aLocations[0].pWorld->numStartPoints, 1u);
    // Id 1 exists only in b.ksd, and there is exactly one start point: those of a.ksd were removed
    // and not merely added to.
    EXPECT_EQ(c.aLocations[0].pWorld->aStartPoints[0].id, 1u);

    // A scene file that is there but does not load marks the location.
    ASSERT_TRUE(tree.WriteText("Scenes/bad.ksd", "garbage"));
    EXPECT_EQ(c.SetLocationScene(0, "bad.ksd"), 1);
    // On a failed load the scene is gone and its file name is replaced by the invalid mark, so the
    // location no longer names a file that does not load.
    EXPECT_EQ(c.ReloadScene(0), 0);
    EXPECT_STREQ(c.aLocations[0].sceneFile, GAMELOCATION_INVALID_SCENE);
    EXPECT_EQ(c.aLocations[0].pScene, nullptr);
    // A missing one is not tried.
    EXPECT_EQ(c.SetLocationScene(0, "gone.ksd"), 1);
    EXPECT_EQ(c.ReloadScene(0), 0);

    // Exits from scripts by name; unknown names and exit numbers are refused.
    c.aLocations[0].numExits = 2;
    // With two exits the valid numbers are 0 and 1, so 1 is accepted and 2 below is the first one
    // refused.
    EXPECT_EQ(c.ChangeExit("Haven", 1, "Crypt", 4), 1);
    EXPECT_EQ(c.aLocations[0].aExits[1].toLocation, 1);
    EXPECT_EQ(c.ChangeExit("Haven", 2, "Crypt", 4), 0);
    EXPECT_EQ(c.ChangeExit("Haven", 1, "Nowhere", 4), 0);
    // SetExit takes indexes instead of names and checks both ends: first a target past the table,
    // then a source past it.
    EXPECT_EQ(c.SetExit(0, 1, 500, 0), 0);
    EXPECT_EQ(c.SetExit(500, 0, 0, 0), 0);
}

// A sector lists its regions in numbered slots, and each thing in it has one bit per slot it
// stands in. When a scene's regions are taken out, the rest move up, so the bits have to move with
// them.
TEST_F(GameChronicleTest, TrimmingAnInterleavedSceneCompactsTheRegionSlots)
{
    KscWriter w;
    w.Location("Haven", "rooms", "a.ksd");
    ASSERT_EQ(Load(w.text), 1);
    GameChronicle& c = gameChronicle;
    ASSERT_EQ(c.LoadLocation(0, 0), 1);
    GameWorld* world = c.aLocations[0].pWorld;
    // Region entries of the static scene and of the active one, interleaved.
    GameScene staticScene{};
    // The static scene and the things are local objects of this test. They must be unhooked from
    // the world before the test ends, or the tear-down would reach into them.
    world->pStaticScene = &staticScene;
    GameThing r1, r2, a1, a2, walker;
    r1.pScene = r2.pScene = &staticScene;
    a1.pScene = a2.pScene = c.aLocations[0].pScene;
    GameSector& sec = world->aSectors[0];
    // Scene regions come at slots 0 and 2, static ones at 1 and 3, so removing the first kind
    // leaves gaps that need closing.
    GameThing* slots[] = {&a1, &r1, &a2, &r2};
    for (uint32_t i = 0; i < 4; ++i) sec.aRegions[i] = slots[i];
    sec.numRegions = 4;
    walker.pSector = &sec;
    // All four bits set: the walker stands in every region before the change.
    walker.regionBits = 0xF;
    // Linked into the sector's list, because that is how the trimming finds the things whose bits
    // it has to adjust.
    sec.pThings = &walker;
    // The active scene's things are the test's own: the scene lets go of none.
    c.aLocations[0].pScene->numThings = 0;

    ASSERT_EQ(c.SetLocationScene(0, "b.ksd"), 1);
    // r1 moves from slot 1 to 0 and r2 from 3 to 1. The walker's bits 1 and 3 become bits 0 and 1,
    // so 0xF turns into 0x3.
    c.ApplySceneChanges();
    EXPECT_EQ(sec.numRegions, 2u);
    EXPECT_EQ(sec.aRegions[0], &r1);
    EXPECT_EQ(sec.aRegions[1], &r2);
    // The slots behind the new count must be null, not copies of regions that moved or were
    // removed.
    for (uint32_t i = 2; i < SECTOR_MAX_REGIONS; ++i) EXPECT_EQ(sec.aRegions[i], nullptr) << i;
    EXPECT_EQ(walker.regionBits, 0x3u);

    // Undoes the links made by hand, so that unloading the world meets none of the local objects.
    sec.pThings = nullptr;
    walker.pSector = nullptr;
    for (GameThing*& s : sec.aRegions) s = nullptr;
    sec.numRegions = 0;
    world->pStaticScene = nullptr;
}

// Setting, clearing and toggling a flag all return the value it had before. A number past the last
// flag changes nothing and reads as 0.
TEST_F(GameChronicleTest, FlagsStopAt1024)
{
    GameChronicle& c = gameChronicle;
    EXPECT_EQ(c.SetChronicleFlag(1023), 0u);
    EXPECT_EQ(c.GetChronicleFlag(1023), 1u);
    EXPECT_EQ(c.ToggleChronicleFlag(1023), 1u);
    EXPECT_EQ(c.GetChronicleFlag(1023), 0u);
    EXPECT_EQ(c.ToggleChronicleFlag(5), 0u);
    EXPECT_EQ(c.ClearChronicleFlag(5), 1u);
    // 1024 is the first number out of range, and 0xFFFFFFFF is what -1 becomes when passed as
    // unsigned.
    for (uint32_t n : {1024u, 5000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(c.SetChronicleFlag(n), 0u);
        EXPECT_EQ(c.GetChronicleFlag(n), 0u);
        EXPECT_EQ(c.ToggleChronicleFlag(n), 0u);
    }
    // The table is 32 words of 32 bits, which makes 1024 flags. Comparing it whole shows that no
    // other flag was touched either.
    uint32_t before[32];
    c.SetChronicleFlag(0);
    std::memcpy(before, c.aFlags, sizeof before);
    c.SetChronicleFlag(1024);
    EXPECT_EQ(std::memcmp(before, c.aFlags, sizeof before), 0);
    c.ClearAllChronicleFlags();
    EXPECT_EQ(c.GetChronicleFlag(0), 0u);
}

// Adds writing a section to a file and reading it back as bytes, so a test can change single
// values in a good section and offer it to Restore.
class GameChronicleSaveTest : public GameChronicleTest {
protected:
    std::vector<uint8_t> Saved()
    {
        // Opened by its absolute path, so the file is not looked up among the game's data.
        uint32_t out = stdFile_OpenFullPath(tree.Abs("chron.sav").c_str(), "wb");
        EXPECT_NE(out, 0u);
        EXPECT_EQ(gameChronicle.Save(out, 0), 1);
        // Closed before the bytes are read, since data still in a buffer would be missing from the
        // result.
        stdFile_Close(out);
        return tree.Read("chron.sav");
    }
    int Restore(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(tree.Write("in.sav", bytes));
        uint32_t in = stdFile_OpenFullPath(tree.Abs("in.sav").c_str(), "rb");
        EXPECT_NE(in, 0u);
        // The message of a refused restore is swallowed, as the tests here look only at the result
        // and the state left behind.
        testing::internal::CaptureStderr();
        int ok = gameChronicle.Restore(in, 0);
        testing::internal::GetCapturedStderr();
        stdFile_Close(in);
        return ok;
    }
};

// Offsets in the section: tag, name, bActive, infoFlags, numLocations, ...
constexpr size_t SAVE_ACTIVE = 4 + 32;
// Four bytes of tag, 32 of name and two words come first, so the count lies at 44 and the current
// location at 48.
constexpr size_t SAVE_NUMLOCATIONS = 4 + 32 + 8;
constexpr size_t SAVE_CURLOCATION = SAVE_NUMLOCATIONS + 4;
// Tag, name, eight words and another field of 32 bytes: 4 + 32 + 32 + 32 = 100.
constexpr size_t SAVE_FIRSTLOCATION = 4 + 32 + 8 * 4 + 32;
constexpr size_t SAVE_LOCATION_NAME = SAVE_FIRSTLOCATION + 4;
// Within a location come 4 bytes of flags, 128 of name, four fields of 32 and one more word: 100 +
// 264 = 364. These offsets must follow any change to what Save writes, or the test would patch
// other values than it says.
constexpr size_t SAVE_NUMEXITS = SAVE_FIRSTLOCATION + 4 + 128 + 4 * 32 + 4;

// Writes the value as four bytes, lowest first, as the section stores it: 200 becomes C8 00 00 00.
// The caller must leave room for four bytes at the offset.
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// One good section serves as the pattern. It must come back complete, give the same bytes when
// saved again, and be refused as a whole when a single value in it is wrong.
TEST_F(GameChronicleSaveTest, TheSectionRoundTripsAndBadCountsAndNamesAreRefused)
{
    KscWriter w;
    w.Location("Haven", "rooms", "a.ksd", "m", "m", 0x8).Location("Crypt", "rooms", "b.ksd")
        .Exit("Haven", 2, "Crypt", 1).Portal("Crypt", 3);
    ASSERT_EQ(Load(w.text), 1);
    // Loading Haven sets its loaded flag, so the saved section holds a mark that a restore must
    // not take over.
    ASSERT_EQ(gameChronicle.LoadLocation(0, 0), 1);
    gameChronicle.curLocation = 1;
    // A number far from the start, in word 21 of the flag table, so that more than the first word
    // has to be saved.
    gameChronicle.SetChronicleFlag(700);
    std::snprintf(gameChronicle.weather, sizeof gameChronicle.weather, "rain");
    const std::vector<uint8_t> good = Saved();

    ASSERT_EQ(Restore(good), 1);
    const GameChronicle& c = gameChronicle;
    EXPECT_STREQ(c.name, "test.ksc");
    EXPECT_EQ(c.numLocations, 2u);
    EXPECT_EQ(c.curLocation, 1u);
    EXPECT_EQ(c.portalLocation, 1u);
    EXPECT_EQ(c.portalEntry, 3u);
    EXPECT_STREQ(c.weather, "rain");
    EXPECT_STREQ(c.aLocations[1].sceneFile, "b.ksd");
    // Nothing is loaded after a restore, whatever the flags said.
    EXPECT_EQ(c.aLocations[0].flags, 0x8u);
    EXPECT_EQ(c.aLocations[0].pWorld, nullptr);
    // The exit and the way back that was derived from it are both stored, so both must be there
    // without reading the chronicle file again.
    EXPECT_EQ(c.aLocations[0].GetExit(2, nullptr), 1);
    EXPECT_EQ(c.aLocations[1].GetExit(1, nullptr), 0);
    EXPECT_EQ(c.GetChronicleFlag(700), 1u);
    // Saved again, only the loaded mark of location 0 differs.
    std::vector<uint8_t> again = Saved();
    ASSERT_EQ(again.size(), good.size());
    // The first save was made with Haven loaded and the second without. Putting that one bit back
    // makes the two sections equal, which proves that everything else survived.
    PutU32(again, SAVE_FIRSTLOCATION, 0x8 | GAMELOCATION_FLAG_LOADED);
    EXPECT_EQ(again, good);

    struct Bad {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The current location 2 equals the count and is thus the first bad index. An exit takes 12
    // bytes, so Haven's exit 2 begins at 364 + 4 + 24 = 392, with its target at 396 and its entry
    // at 400. An entry of 32 is one past the last valid one, 31.
    const Bad bads[] = {
        {"a chronicle not running", SAVE_ACTIVE, 0},
        {"200 locations", SAVE_NUMLOCATIONS, 200},
        {"no location", SAVE_NUMLOCATIONS, 0},
        {"the current location past the count", SAVE_CURLOCATION, 2},
        {"40 exits", SAVE_NUMEXITS, 40},
        {"an exit to location 500", SAVE_NUMEXITS + 4 + 2 * 12 + 4, 500},
        {"an exit entry of 32", SAVE_NUMEXITS + 4 + 2 * 12 + 8, 32},
    };
    for (const Bad& b : bads) {
        std::vector<uint8_t> bytes = good;
        PutU32(bytes, b.at, b.value);
        EXPECT_EQ(Restore(bytes), 0) << b.what;
        // After a refusal the chronicle is empty, not partly filled from the values read before
        // the bad one.
        EXPECT_EQ(gameChronicle.numLocations, 0u) << b.what;
    }
    // A name that fills its field to the last byte does not end in it.
    std::vector<uint8_t> unterminated = good;
    // All 128 bytes are filled, so no terminating zero is left. Such a name has to be refused, as
    // reading it as a string would run on into the next field.
    std::memset(&unterminated[SAVE_LOCATION_NAME], 'n', 128);
    EXPECT_EQ(Restore(unterminated), 0);
    // A section cut short.
    EXPECT_EQ(Restore(std::vector<uint8_t>(good.begin(), good.begin() + 300)), 0);
    // The first cut, at 300 bytes, falls inside the first location; this one drops just the last
    // two bytes, so the very last value read has to be checked for its full length as well.
    EXPECT_EQ(Restore(std::vector<uint8_t>(good.begin(), good.end() - 2)), 0);
}

}  // namespace
