// Requests and the chronicle flow: one request waits at a time and the later
// of two wins; exits, jumps and advances change location at the end of the
// frame they are run in; a new game starts the named chronicle or level; bad
// indices from scripts post nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simExplosion.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/AI/aiMain.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/World/worldEffects.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "math/mathMatrix.h"
#include "support/kilWriter.h"
#include "support/kotWriter.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/kuiWriter.h"
#include "support/tempDataTree.h"
#include "support/testGame.h"
#include "base/stdString.h"

namespace {

std::vector<uint8_t> RoomLevel(float x0)
{
    KilLevel level;
    KilRooms rooms;
    KilBoxRoom a;
    a.min = {x0, 0, 0};
    a.max = {x0 + 200, 200, 120};
    rooms.AddRoom(a);
    EXPECT_TRUE(rooms.Build(level));
    return kilWriter_Write(level).bytes;
}

std::vector<uint8_t> Scene(float x0, uint32_t entries, float farDistance)
{
    KsdScene s;
    for (uint32_t e = 0; e < entries; ++e) {
        KsdStartPoint p;
        p.id = e;
        p.order = 1;
        p.matrix = {1, 0, 0, 0, 1, 0, 0, 0, 1, x0 + 20 + 10 * e, 40, 0};
        s.startPoints.push_back(p);
    }
    s.farDistance = farDistance;
    return ksdWriter_Write(s).bytes;
}

struct MainSequenceRequestTest : testing::Test {
    TempDataTree tree;
    GameActor actor;

    void SetUp() override
    {
        ASSERT_TRUE(tree.Enter());
        ASSERT_TRUE(testGame_WriteFrontEndLayouts(tree));
        ASSERT_TRUE(tree.Write("Levels/hall.kil", RoomLevel(0)));
        ASSERT_TRUE(tree.Write("Levels/crypt.kil", RoomLevel(1000)));
        ASSERT_TRUE(tree.Write("Scenes/hall_s.ksd", Scene(0, 8, 3000)));
        ASSERT_TRUE(tree.Write("Scenes/crypt_s.ksd", Scene(1000, 8, 0)));
        ASSERT_TRUE(tree.Write("Scenes/crypt_night.ksd", Scene(1000, 1, 500)));
        KscWriter w;
        w.Location("Hall", "hall.kil", "hall_s.ksd")
            .Location("Crypt", "crypt", "crypt_s.ksd")
            .Location("Tower", "hall", "hall_s.ksd")
            .Exit("Hall", 3, "Crypt", 5)
            .Exit("Hall", 1, "Tower", 0, 0x1)
            .Exit("Crypt", 0, "Tower", 2, 0x100);
        ASSERT_TRUE(tree.WriteText("Chronicles/test.ksc", w.text));
        stdFile_Startup();
        gameString_Startup();
        gameutilTemplate_Startup();
        gameThing_Startup();
        gameTeleport_Startup();
        simAnimate_Startup();
        simExplosion_Startup();
        rpgCastList_Startup();
        netGame = NetGame{};
        gameChronicle.Clear();
        mainSequence = MainSequence{};
        mainSequence_bootStage = MAINSEQUENCE_BOOT_RUNNING;
        mainSequence.SetMode(MAINSEQUENCE_MODE_MENU);
        mainPlatform_bCutscenes = 0;
        mainPlatform_bStartChronicle = 1;
        mainPlatform_bStartLevel = mainPlatform_bStartScene = 0;
        std::snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "test.ksc");
        stdClock.gameTime = 1000;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        if (gameChronicle.bActive) mainSequence.EndChronicle();
        gameChronicle.Reset();
        mainSequence = MainSequence{};
        mainPlatform_bCutscenes = 1;
        mainPlatform_bStartChronicle = mainPlatform_bStartLevel = mainPlatform_bStartScene = 0;
        mainPlatform_chronicleName[0] = mainPlatform_levelName[0] = mainPlatform_sceneName[0] = 0;
        SetCurrentControl(nullptr);
        // A box the test ended waits on the menus' delete list, its text
        // boxes' surfaces with it, for the next frame: there is none here.
        uiMenu_FlushDeleted();
        rpgCastList_Shutdown();
        simExplosion_Shutdown();
        simAnimate_Shutdown();
        gameTeleport_Shutdown();
        gameThing_Shutdown();
        gameutilTemplate_Shutdown();
        gameString_Shutdown();
        stdFile_Shutdown();
        tree.Leave();
    }
    void NewGame()
    {
        mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
        mainSequence.ProcessRequest();
        ASSERT_EQ(mainSequence.bSceneActive, 1u);
    }
};

}  // namespace

TEST_F(MainSequenceRequestTest, ANewGameStartsTheChronicleAtItsFirstLocation)
{
    NewGame();
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(mainSequence.frameFlags, MAINSEQUENCE_FLAGS_GAME);
    EXPECT_EQ(mainSequence_bootStage, MAINSEQUENCE_BOOT_RUNNING);
    EXPECT_EQ(gameChronicle.bActive, 1u);
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    GameLocation& hall = gameChronicle.aLocations[0];
    ASSERT_NE(hall.pWorld, nullptr);
    EXPECT_EQ(hall.flags & GAMELOCATION_FLAG_VISITED, GAMELOCATION_FLAG_VISITED);
    EXPECT_EQ(hall.pWorld->pActiveScene, hall.pScene);
    EXPECT_EQ(mainSequence.request, 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A game after another starts its own time, whether from a chronicle or
// from a level, so its saves are not titled with the game before's time.
TEST_F(MainSequenceRequestTest, ANewGameStartsItsGameTimeAnew)
{
    for (const uint32_t fromChronicle : {1u, 0u}) {
        if (gameChronicle.bActive) mainSequence.EndRunningGame();
        mainPlatform_bStartChronicle = fromChronicle;
        std::snprintf(mainPlatform_levelName, sizeof mainPlatform_levelName, "hall");
        std::snprintf(mainPlatform_sceneName, sizeof mainPlatform_sceneName, "hall_s.ksd");
        stdClock.gameTime = 3600000;
        NewGame();
        EXPECT_LT(stdClock.gameTime, 3600000u) << fromChronicle;
    }
}

TEST_F(MainSequenceRequestTest, AnExitChangesLocationWhenItsRequestRunsAndTheReverseExitLeadsBack)
{
    NewGame();
    EXPECT_EQ(mainSequence.TakeExit(3, &actor), 1);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_TAKEEXIT);
    EXPECT_EQ(gameChronicle.curLocation, 0u);  // nothing moves before the frame's end
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(mainSequence.exitIndex, -1);
    // The location left stays loaded.
    EXPECT_NE(gameChronicle.aLocations[0].pWorld, nullptr);
    EXPECT_EQ(gameChronicle.numLoaded, 2u);

    EXPECT_EQ(mainSequence.TakeExit(5, &actor), 1);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(gameChronicle.numLoaded, 2u);

    // A closed exit, one past the count and one leading nowhere post nothing.
    EXPECT_EQ(mainSequence.TakeExit(1, &actor), 0);
    EXPECT_EQ(mainSequence.TakeExit(4, &actor), 0);
    EXPECT_EQ(mainSequence.TakeExit(0, &actor), 0);
    EXPECT_EQ(mainSequence.TakeExit(500, &actor), 0);
    EXPECT_EQ(mainSequence.request, 0u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceRequestTest, OfTwoRequestsInOneFrameOnlyTheLaterRuns)
{
    NewGame();
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    ASSERT_EQ(mainSequence.Jump(2, 1, 0, 0), 1);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 2u);
    EXPECT_EQ(gameChronicle.aLocations[1].pWorld, nullptr);  // never entered, never loaded

    // An exit posted and then a jump: the jump runs.
    ASSERT_EQ(mainSequence.Jump(0, 0, 0, 0), 1);
    mainSequence.ProcessRequest();
    ASSERT_EQ(mainSequence.TakeExit(3, &actor), 1);
    ASSERT_EQ(mainSequence.Jump(2, 0, 0, 0), 1);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 2u);
    EXPECT_EQ(mainSequence.request, 0u);
}

TEST_F(MainSequenceRequestTest, IndicesFromScriptsAreCheckedAndAnAdvanceJumpWaitsAFrame)
{
    NewGame();
    // A location or entry past the tables posts nothing.
    EXPECT_EQ(mainSequence.Jump(3, 0, 0, 0), 0);
    EXPECT_EQ(mainSequence.Jump(500, 0, 0, 0), 0);
    EXPECT_EQ(mainSequence.Jump(1, 32, 0, 0), 0);
    EXPECT_EQ(mainSequence.SetupAdvance(128, "x.ksd", 0), 0);
    EXPECT_EQ(mainSequence.request, 0u);
    // A change of location run with a bad target (as from the network) is refused.
    mainSequence.jumpLocation = 500;
    mainSequence.request = MAINSEQUENCE_REQUEST_CHANGELOCATION;
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    stdDebug_nAssertions = 0;

    // Without a target an advance's end posts nothing.
    mainSequence.FinishAdvance();
    EXPECT_EQ(mainSequence.request, 0u);
    ASSERT_EQ(mainSequence.SetupAdvance(1, "crypt_night.ksd", 0), 1);
    mainSequence.Advance(0);
    mainSequence.ProcessRequest();
    EXPECT_STREQ(gameChronicle.aLocations[1].sceneFile, "crypt_night.ksd");
    mainSequence.FinishAdvance();
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_ADVANCEJUMP);
    mainSequence.ProcessRequest();
    // It became a change of location, run at the next frame's end.
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_CHANGELOCATION);
    EXPECT_EQ(mainSequence.advanceLocation, -1);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    ASSERT_NE(gameChronicle.aLocations[1].pScene, nullptr);
    EXPECT_STREQ(gameChronicle.aLocations[1].pScene->fileName, "crypt_night.ksd");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceRequestTest, TheCommandLineCanPickTheStartLevelAndScene)
{
    // "-chron" with "-level": the location whose level that is, with "-scene" its scene.
    mainPlatform_bStartLevel = mainPlatform_bStartScene = 1;
    std::snprintf(mainPlatform_levelName, sizeof mainPlatform_levelName, "CRYPT");
    std::snprintf(mainPlatform_sceneName, sizeof mainPlatform_sceneName, "crypt_night.ksd");
    NewGame();
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    ASSERT_NE(gameChronicle.aLocations[1].pScene, nullptr);
    EXPECT_STREQ(gameChronicle.aLocations[1].pScene->fileName, "crypt_night.ksd");
    mainSequence.EndChronicle();
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_EQ(mainSequence.bSceneActive, 0u);

    // "-level" alone: a chronicle of one location made in place.
    mainPlatform_bStartChronicle = 0;
    std::snprintf(mainPlatform_levelName, sizeof mainPlatform_levelName, "hall");
    std::snprintf(mainPlatform_sceneName, sizeof mainPlatform_sceneName, "hall_s.ksd");
    NewGame();
    EXPECT_STREQ(gameChronicle.name, "AutoChronicle");
    EXPECT_EQ(gameChronicle.numLocations, 1u);
    EXPECT_NE(gameChronicle.aLocations[0].pWorld, nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceRequestTest, AChronicleThatDoesNotStartLeavesTheTitleUp)
{
    std::snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "missing.ksc");
    testing::internal::CaptureStderr();
    mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
    mainSequence.ProcessRequest();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("missing.ksc"), std::string::npos) << err;
    EXPECT_EQ(mainSequence.bSceneActive, 0u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(gameChronicle.bActive, 0u);
}

// A chronicle whose first level is missing, or whose first scene is cut
// short (a modder's broken tree), leaves nothing of itself running: the main
// menu is back with a box naming the file, and the next new game starts as
// the first would.
TEST_F(MainSequenceRequestTest, ANewGameWhoseLevelDoesNotLoadReturnsToTheMenuWithAMessage)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/messageBox.kui", std::ios::binary);
    std::stringstream layout;
    layout << in.rdbuf();
    ASSERT_TRUE(tree.WriteText("Ui/messageBox.kui", layout.str()));
    gameString_Add("UI_NEWGAMEFAILED", "%F will not do.");
    const std::vector<uint8_t> whole = Scene(0, 8, 3000);
    ASSERT_GT(whole.size(), 40u);
    ASSERT_TRUE(tree.Write("Scenes/cut_s.ksd", std::vector<uint8_t>(whole.begin(), whole.begin() + 40)));
    // The last chronicle is not there at all: its box names it, not the
    // scene the game before it refused.
    const struct {
        const char* pChronicle;
        const char* pLevel;
        const char* pScene;
        const char* pTold;
    } cases[] = {{"broken.ksc", "nolevel.kil", "hall_s.ksd", "nolevel.kil will not do."},
                 {"broken.ksc", "hall.kil", "cut_s.ksd", "cut_s.ksd will not do."},
                 {"broken.ksc", "wing\\nolevel.kil", "hall_s.ksd", "wing/nolevel.kil will not do."},
                 {"missing.ksc", nullptr, nullptr, "missing.ksc will not do."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pTold);
        if (c.pLevel) {
            KscWriter w;
            w.Location("Hall", c.pLevel, c.pScene).Location("Crypt", "crypt", "crypt_s.ksd");
            ASSERT_TRUE(tree.WriteText(std::string("Chronicles/") + c.pChronicle, w.text));
        }
        std::snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "%s", c.pChronicle);
        testing::internal::CaptureStderr();
        mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
        mainSequence.ProcessRequest();
        const std::string err = testing::internal::GetCapturedStderr();
        // The output names the file too (an extension as the reader put it).
        EXPECT_NE(err.find(c.pTold, 0, std::strcspn(c.pTold, ".")), std::string::npos) << err;
        EXPECT_EQ(mainSequence.bSceneActive, 0u);
        EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
        EXPECT_EQ(gameChronicle.bActive, 0u);
        EXPECT_EQ(cuiMainMenu_bOpen, 1u);
        ASSERT_NE(cuiDialog_pMessageBox, nullptr);
        ASSERT_NE(cuiDialog_pMessageBox->pTextBox, nullptr);
        // The reason stands first; lines a layout dropped on the way follow it.
        ASSERT_NE(cuiDialog_pMessageBox->pTextBox->pFirstItem, nullptr);
        EXPECT_STREQ(cuiDialog_pMessageBox->pTextBox->pFirstItem->pText, c.pTold);
        cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
    }

    std::snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "test.ksc");
    NewGame();
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A location refused as the party goes there (its level in a folder of the
// tree, missing) is told on the status bar's line by its file named with
// "/", as the box of a new game names it; the party stays where it was.
TEST_F(MainSequenceRequestTest, ARefusedLocationsLineNamesItsFileInAFolderWithSlashes)
{
    KscWriter w;
    w.Location("Hall", "hall.kil", "hall_s.ksd").Location("Wing", "wing\\nolevel.kil", "hall_s.ksd");
    ASSERT_TRUE(tree.WriteText("Chronicles/wing.ksc", w.text));
    std::snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "wing.ksc");
    gameString_Add("UI_LOCATIONFAILED", "The party cannot go there: %F is missing.");
    UiTextBox output;
    cuiStatusBar_pOutput = &output;
    NewGame();
    ASSERT_EQ(mainSequence.Jump(1, 0, 0, 0), 1);
    testing::internal::CaptureStderr();
    mainSequence.ProcessRequest();
    testing::internal::GetCapturedStderr();
    cuiStatusBar_pOutput = nullptr;
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    ASSERT_NE(output.pLastItem, nullptr);
    EXPECT_STREQ(output.pLastItem->pText, "The party cannot go there: wing/nolevel.kil is missing.");
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A modder starting straight into a game (-auto) whose layout lost a line
// and whose chronicle does not start sees why the game did not start: the
// box naming the layout line, up since the screens started, gives way to it,
// and its line stands under the reason.
TEST_F(MainSequenceRequestTest, ALayoutsBoxGivesWayToTheBoxSayingTheGameDidNotStart)
{
    std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/messageBox.kui", std::ios::binary);
    std::stringstream layout;
    layout << in.rdbuf();
    ASSERT_TRUE(tree.WriteText("Ui/messageBox.kui", layout.str()));
    KuiLayout bad;
    bad.Property("name=broken");
    bad.Element("button", {"name=b1", "size=20,20", "buttnvalue=5"});
    bad.Element("button", {"name=b2", "size=20,20", "rolover=x.tga"});
    ASSERT_TRUE(tree.WriteText("Ui/broken.kui", kuiWriter_Write(bad)));
    gameString_Add("UI_NEWGAMEFAILED", "%F will not do.");
    cui_numDroppedLines = 0;
    testing::internal::CaptureStderr();
    UiMenu* pBroken = cui_LoadMenu("ui\\broken.kui", 0);
    ASSERT_NE(pBroken, nullptr);
    pBroken->Destroy();
    cui_ShowDroppedLines();
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    const CuiDialog* pLayoutBox = cuiDialog_pMessageBox;

    std::snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "missing.ksc");
    mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
    mainSequence.ProcessRequest();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    ASSERT_NE(cuiDialog_pMessageBox->pTextBox, nullptr);
    std::vector<std::string> shown;
    for (UiTextItem* p = cuiDialog_pMessageBox->pTextBox->pFirstItem; p; p = p->pNext) shown.emplace_back(p->pText);
    ASSERT_EQ(shown.size(), 3u) << (pLayoutBox == cuiDialog_pMessageBox ? "the layout's box is still the one up" : "");
    EXPECT_EQ(shown[0], "missing.ksc will not do.");
    EXPECT_EQ(shown[1].rfind("Ui/broken.kui(2): element key \"buttnvalue=5\" refused", 0), 0u) << shown[1];
    // Besides the layout's second line, the box's own layout here lacks a picture.
    EXPECT_NE(shown[2].find(" more layout lines dropped"), std::string::npos) << shown[2];
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
    // Told once: nothing waits for another box.
    EXPECT_EQ(cui_numDroppedLines, 0u);
    cui_ShowDroppedLines();
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceRequestTest, TheEndOfTheChronicleReturnsToTheMainMenuAndEndsTheGame)
{
    NewGame();
    mainSequence.EndGame(MAINSEQUENCE_ENDGAME_FINISHED);
    mainSequence.ProcessRequest();
    EXPECT_EQ(mainSequence.request, MAINSEQUENCE_REQUEST_MAINMENU);
    EXPECT_EQ(mainSequence.bCredits, 1u);
    EXPECT_EQ(mainSequence.endGameReason, 0u);
    mainSequence.ProcessRequest();
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(mainSequence.bCredits, 0u);
    EXPECT_EQ(cuiMainMenu_bOpen, 1u);
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_EQ(mainSequence.bSceneActive, 0u);
    EXPECT_EQ(gameChronicle.aLocations[0].pWorld, nullptr);

    // A change of chronicle by name starts it anew.
    mainSequence.ChangeChronicle("test");
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.bActive, 1u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(mainSequence.chronicleName[0], 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceRequestTest, ATeleporterTakesThePartyBetweenItsPortalsAndAOneWayOneIsUsedUp)
{
    KotWriter kot;
    kot.Add("portal").modifiers.push_back(kotWriter_Make("type", "2", nullptr));
    kot.Add("traveller").modifiers.push_back(kotWriter_Make("type", "7", nullptr));
    const std::vector<uint8_t> b = kot.Build();
    ASSERT_NE(gameutilTemplate_LoadBuffer("portals.kot", b.data(), b.size()), nullptr);
    NewGame();
    ASSERT_EQ(gameChronicle.LoadLocation(1, 0), 1);
    GameWorld* hall = gameChronicle.GetWorld(0);
    GameWorld* crypt = gameChronicle.GetWorld(1);
    GameThing* out = gameThing_CreateByName("portal", 0);
    GameThing* in = gameThing_CreateByName("portal", 0);
    ASSERT_TRUE(out && in);
    Matrix34 m = mathMatrix_identity;
    m.pos = {50, 50, 0};
    ASSERT_EQ(out->PlaceInWorld(hall, &hall->aSectors[0], m), 1);
    m.pos = {1050, 50, 0};
    ASSERT_EQ(in->PlaceInWorld(crypt, &crypt->aSectors[0], m), 1);
    gameTeleport_aTeleports[2] = {1, in->GetGUID(), 0, out->GetGUID(), GAMETELEPORT_FLAG_ONEWAY, 77, 0};
    GameThing* who = gameThing_CreateByName("traveller", 0);
    ASSERT_TRUE(who && who->IsPlayer());
    ASSERT_TRUE(rpgParty.Add(static_cast<GamePlayer*>(who)));
    m.pos = {60, 60, 0};
    ASSERT_EQ(who->PlaceInWorld(hall, &hall->aSectors[0], m), 1);

    // To the in-portal, then back to the out-portal, which that trip uses up.
    ASSERT_EQ(mainSequence.Teleport(0, 2, 1), 1);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(mainSequence.bSceneActive, 1u);
    EXPECT_EQ(gameTeleport_aTeleports[2].owner, 77u);
    // The party stands beside the portal it arrived at.
    EXPECT_EQ(who->GetWorld(), crypt);
    EXPECT_LT(mathVector_Distance3(who->matrix.pos, in->matrix.pos), 100.0f);
    ASSERT_EQ(mainSequence.Teleport(0, 2, 0), 1);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_TRUE(out->IsDestroyed());
    EXPECT_FALSE(in->IsDestroyed());
    EXPECT_EQ(gameTeleport_aTeleports[2].owner, 0u);

    // A teleporter whose portal is gone takes no one and is taken down; one
    // past the table is refused.
    gameTeleport_aTeleports[3] = {1, 0x7FFFFFF0u, 0, in->GetGUID(), 0, 78, 0};
    ASSERT_EQ(mainSequence.Teleport(0, 3, 1), 1);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(gameTeleport_aTeleports[3].owner, 0u);
    EXPECT_TRUE(in->IsDestroyed());
    EXPECT_EQ(mainSequence.DoTeleport(0, 16, 0), 0);
    EXPECT_EQ(mainSequence.DoTeleport(0, -1, 0), 0);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
    mainSequence.EndChronicle();
    rpgParty.RemoveAll();
    rpgParty.Clear();
}

namespace {

GameThing* PlaceIn(GameWorld* w, const char* tpl, float x)
{
    GameThing* t = gameThing_CreateByName(tpl, 0);
    if (!t) return nullptr;
    Matrix34 m = mathMatrix_identity;
    m.pos = {x, 50, 0};
    return t->PlaceInWorld(w, &w->aSectors[0], m) ? t : nullptr;
}

void LoadCast()
{
    KotWriter kot;
    kot.Add("lead").modifiers.push_back(kotWriter_Make("type", "7", nullptr));
    kot.Add("townsman").modifiers.push_back(kotWriter_Make("type", "0", nullptr));
    const std::vector<uint8_t> b = kot.Build();
    ASSERT_NE(gameutilTemplate_LoadBuffer("cast.kot", b.data(), b.size()), nullptr);
}

}  // namespace

// The actors of a location are its conversations' cast while its scene runs,
// and the lens-flare twinkle starts anew with every scene.
TEST_F(MainSequenceRequestTest, ASceneStartListsTheLocationsCastAndStartsTheTwinkleAnew)
{
    LoadCast();
    worldEffects_twinkle.bOn = 1;
    worldEffects_twinkle.nextStart = 99999999;
    NewGame();
    EXPECT_EQ(rpgCastList_bOpen, 1u);
    EXPECT_EQ(worldEffects_twinkle.bOn, 0u);
    EXPECT_EQ(worldEffects_twinkle.nextStart, stdClock.gameTime + 5000);
    GameThing* t = PlaceIn(gameChronicle.GetWorld(0), "townsman", 80);
    ASSERT_TRUE(t && t->IsActor());
    GameActor* townsman = static_cast<GameActor*>(t);
    townsman->pCastName = "townsman";
    stdString_Copy(townsman->castId, sizeof townsman->castId, "townsman");

    // In the crypt he is nobody's; back in the hall he speaks his lines.
    ASSERT_EQ(mainSequence.TakeExit(3, &actor), 1);
    mainSequence.ProcessRequest();
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(rpgCastList_FindActor("townsman"), nullptr);
    ASSERT_EQ(mainSequence.TakeExit(5, &actor), 1);
    mainSequence.ProcessRequest();
    ASSERT_EQ(gameChronicle.curLocation, 0u);
    EXPECT_EQ(rpgCastList_FindActor("Townsman"), t);
    // Once he is gone, his name finds nobody.
    t->RemoveFromWorld();
    t->Delete();
    EXPECT_EQ(rpgCastList_FindActor("townsman"), nullptr);
    mainSequence.EndChronicle();
    EXPECT_EQ(rpgCastList_bOpen, 0u);
    EXPECT_EQ(rpgCastList_FindActor("townsman"), nullptr);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// A possessed actor stays in its location: the party's lead takes control
// back when the party leaves or the actor is destroyed, and the end of the
// game holds no actor and no shop of the game it ended.
TEST_F(MainSequenceRequestTest, ControlComesBackToThePartyFromAnActorLeftOrDestroyedAndTheEndOfTheGameHoldsNothing)
{
    LoadCast();
    NewGame();
    GameWorld* hall = gameChronicle.GetWorld(0);
    GameThing* lead = PlaceIn(hall, "lead", 60);
    GameThing* victim = PlaceIn(hall, "townsman", 90);
    ASSERT_TRUE(lead && lead->IsPlayer() && victim && victim->IsActor());
    ASSERT_TRUE(rpgParty.Add(static_cast<GamePlayer*>(lead)));
    ASSERT_TRUE(rpgParty.SetCurrentPlayer(static_cast<GamePlayer*>(lead)));
    GameActor* leadActor = static_cast<GameActor*>(lead);
    GameActor* victimActor = static_cast<GameActor*>(victim);
    leadActor->pAIState = new AIState;
    leadActor->pAIState->pActor = leadActor;
    victimActor->pAIState = new AIState;
    victimActor->pAIState->pActor = victimActor;
    victimActor->pAIState->flags |= AISTATE_POSSESSED;
    SetCurrentControl(victimActor);

    ASSERT_EQ(mainSequence.TakeExit(3, &actor), 1);
    mainSequence.ProcessRequest();
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_EQ(GetCurrentControl(), leadActor);

    // A controlled actor that is destroyed hands control to the party.
    SetCurrentControl(victimActor);
    victim->Destroy(1);
    EXPECT_EQ(GetCurrentControl(), leadActor);

    GameThing* keeper = PlaceIn(gameChronicle.GetWorld(1), "townsman", 1080);
    ASSERT_TRUE(keeper);
    ASSERT_EQ(rpgBuySell_Startup(), 1);
    const char wares[] = "; nothing for sale\n";
    ASSERT_EQ(rpgBuySell_AddFromText("wares", wares, sizeof wares - 1, keeper, "t", 0, 2.0f, 1.0f, 0, 1, 0), 1);
    ASSERT_EQ(rpgBuySell_Count(), 1);
    SetCurrentControl(static_cast<GameActor*>(keeper));
    mainSequence.RequestMainMenu(0);
    mainSequence.ProcessRequest();
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_EQ(GetCurrentControl(), nullptr);
    EXPECT_EQ(rpgBuySell_Count(), 0);
    rpgBuySell_Shutdown();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

// The end of a game clears what scripts set in the AI's flags, but the
// player's casting and quick-use choices of the options stand for the next.
TEST_F(MainSequenceRequestTest, TheEndOfAGameKeepsThePlayersCastingChoices)
{
    const uint32_t options = gameOptions.flags[1];
    struct Restore {
        uint32_t word;
        ~Restore()
        {
            gameOptions.flags[1] = word;
            aiMain_dwMainFlags = 0;
        }
    } restore{options};
    gameOptions.flags[1] = GAMEOPTIONS_USEQUICKDISC | GAMEOPTIONS_CASTBUFF | GAMEOPTIONS_CASTDAMAGE;
    gameOptions.ApplyControls();
    NewGame();
    aiMain_dwMainFlags |= AIMAIN_NONPCHEAL;
    mainSequence.RequestMainMenu(0);
    mainSequence.ProcessRequest();
    ASSERT_EQ(gameChronicle.bActive, 0u);
    EXPECT_EQ(aiMain_dwMainFlags, AIMAIN_FLAG_QUICKDISC | AIMAIN_FLAG_NOCASTHEALING | AIMAIN_FLAG_NOCASTSPECIAL);
}
