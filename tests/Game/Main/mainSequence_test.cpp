#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "Game/Main/mainPlatform.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSector.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgText.h"
#include "Game/Sim/simCamera.h"
#include "Game/UI/cuiMainMenu.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderBitmap.h"
#include "Render/renderCamera.h"
#include "Render/renderMaterial.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiFloatText.h"
#include "UI/uiTextBox.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiResource.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdInput.h"
#include "base/stdRegistry.h"
#include "platform/platFile.h"
#include "platform/platTime.h"
#include "platform/platWindow.h"
#include "support/recordDriverControl.h"
#include "support/kilWriter.h"
#include "support/kscWriter.h"
#include "support/ksdWriter.h"
#include "support/testSandbox.h"
#include "support/twoRooms.h"
#include "support/tempDataTree.h"
#include "support/testGame.h"
#include "support/testTempDir.h"
#include "support/tgaWriter.h"

namespace {

// A clock that moves one millisecond each time it is read, so busy waits end.
uint32_t mainSequenceTest_now = 0;
uint32_t MovingClock()
{
    return mainSequenceTest_now++;
}

struct MainSequenceFixture : testing::Test {
    TestTempDir dir;
    TestScopedEnv xdg{"XDG_CONFIG_HOME", dir.Path().c_str()};

    void SetUp() override
    {
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        mainSequence = MainSequence{};
        mainSequence_bootStage = MAINSEQUENCE_BOOT_RUNNING;
        mainSequence_frameSteps = 0;
        gameOptions = GameOptions{};
        mainPlatform_bCutscenes = 1;
        mainPlatform_minFrameMs = 0;
        netGame = NetGame{};
        mainSequenceTest_now = 1000;
        platTime_SetSource(MovingClock);
        stdClock.Start();
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // A game left open would keep every module started for the next test.
        if (mainSequence.bGameOpened) mainSequence.Shutdown();
        // A session or developer mode a test set would change what the next
        // test's keys do (a host's pause is the session's).
        netGame = NetGame{};
        gameOptions = GameOptions{};
        platTime_SetSource(nullptr);
        StdIni::SetFilePath(testSandbox_IniPath());
        mainPlatform_minFrameMs = 0;
    }

    // The engine started through the recording driver on a data tree with
    // the fallback material (the world effects take their materials at the
    // game's opening) and the camera's fade and flash materials.
    void StartEngine()
    {
        if (!tree) {
            tree = std::make_unique<TempDataTree>();
            ASSERT_TRUE(tree->WriteText("Materials\\dflt.kam", "texture dflt.tga\n"));
            ASSERT_TRUE(tree->Write("Materials\\dflt.tga", tgaWriter_Write(tgaWriter_MakeImage(8, 8))));
            ASSERT_TRUE(testGame_WriteFrontEndLayouts(*tree));
            ASSERT_TRUE(tree->Enter());
            ASSERT_TRUE(driver.Open()) << RecordDriverControl::Path();
        }
        snprintf(renderOptions.driver, sizeof renderOptions.driver, "%s", "recorddriver.dll");
        const std::vector<uint8_t> tga = tgaWriter_Write(tgaWriter_MakeImage(2, 2, 0xFFFFFFFFu));
        platFile_AddMemoryFile("Materials/fade.tga", tga.data(), tga.size());
        platFile_AddMemoryFile("Materials/whiteFlash.tga", tga.data(), tga.size());
        ASSERT_EQ(mainSequence.Startup(), 1);
        platFile_RemoveMemoryFile("Materials/fade.tga");
        platFile_RemoveMemoryFile("Materials/whiteFlash.tga");
    }

    std::unique_ptr<TempDataTree> tree;
    RecordDriverControl driver;
};

constexpr uint32_t FRAME_STEP_BITS = 0x7F;

}  // namespace

TEST_F(MainSequenceFixture, ModesSetTheirFlagWords)
{
    struct Case {
        uint32_t mode;
        uint32_t flags;
    };
    for (Case c : {Case{1, 0x21}, Case{2, 0x19}, Case{3, 0x5F}, Case{4, 0x5B}, Case{5, 0x51}}) {
        mainSequence.SetMode(c.mode);
        EXPECT_EQ(mainSequence.mode, c.mode);
        EXPECT_EQ(mainSequence.frameFlags, c.flags) << c.mode;
    }
    for (uint32_t bad : {0u, 6u, 0xFFFFFFFFu}) {
        mainSequence.SetMode(bad);
        EXPECT_EQ(mainSequence.mode, 5u);
        EXPECT_EQ(mainSequence.frameFlags, 0x51u);
    }
}

TEST_F(MainSequenceFixture, PauseOnlyInGameAndResumeOnlyWhenPaused)
{
    for (uint32_t m : {1u, 2u, 5u}) {
        mainSequence.SetMode(m);
        mainSequence.Pause();
        EXPECT_EQ(mainSequence.mode, m);
    }
    mainSequence.SetMode(3);
    mainSequence.Resume();
    EXPECT_EQ(mainSequence.mode, 3u);
    mainSequence.Pause();
    EXPECT_EQ(mainSequence.mode, 4u);
    EXPECT_EQ(mainSequence.frameFlags, 0x5Bu);
    mainSequence.Pause();
    EXPECT_EQ(mainSequence.mode, 4u);
    mainSequence.Resume();
    EXPECT_EQ(mainSequence.mode, 3u);
    EXPECT_EQ(mainSequence.frameFlags, 0x5Fu);
}

TEST_F(MainSequenceFixture, TheModeFlagsDecideWhichFrameStepsRun)
{
    struct Case {
        uint32_t mode;
        uint32_t bInactive;
        uint32_t steps;
    };
    const Case cases[] = {
        {2, 0, 0x19 | MAINSEQUENCE_STEP_PRESENT},
        {3, 0, 0x5F | MAINSEQUENCE_STEP_PRESENT},
        {4, 0, 0x5B | MAINSEQUENCE_STEP_PRESENT},
        {5, 0, 0x51 | MAINSEQUENCE_STEP_PRESENT},
        // Inactive: no input, no drawing, no present.
        {3, 1, 0x4A},
        {2, 1, 0x08},
        // A movie ended during play: the movie step goes back to mode 3, and the
        // rest of the frame runs with the game's flags.
        {1, 0, 0x01 | 0x20 | 0x5F | MAINSEQUENCE_STEP_PRESENT},
    };
    for (const Case& c : cases) {
        mainSequence.SetMode(c.mode);
        mainSequence.Frame(c.bInactive);
        EXPECT_EQ(mainSequence_frameSteps & (FRAME_STEP_BITS | MAINSEQUENCE_STEP_PRESENT), c.steps)
            << "mode " << c.mode << " inactive " << c.bInactive;
    }
    EXPECT_EQ(mainSequence.mode, 3u);  // left by the last case
}

// A start after a shutdown goes through the boot as the first did: its first
// frame looks for the logo movie and, with none, opens the title screen.
TEST_F(MainSequenceFixture, AStartAfterAShutdownBootsAsTheFirst)
{
    mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
    StartEngine();
    mainSequence.Frame(0);
    ASSERT_EQ(mainSequence.bGameOpened, 1u);
    // This run's camera moved the listener away from the origin, and a
    // chronicle was asked for that this run never started.
    simCamera_pWorldCamera->matrix = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}};
    mainSequence.Frame(0);
    ASSERT_EQ(mainSequence_listener.pos.y, 20.0f);
    mainSequence.RequestMainMenu(0);
    mainSequence.ChangeChronicle("second");
    mainSequence.Shutdown();
    EXPECT_EQ(mainSequence_bootStage, MAINSEQUENCE_BOOT_START);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MOVIE);
    EXPECT_EQ(mainSequence.request, 0u);
    EXPECT_STREQ(mainSequence.chronicleName, "");
    const Matrix34 origin = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
    EXPECT_EQ(std::memcmp(&mainSequence_listener, &origin, sizeof origin), 0);
    EXPECT_EQ(mainSequence_frameSteps, 0u);

    StartEngine();
    cuiMainMenu_bOpen = 0;
    mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.bGameOpened, 1u);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(cuiMainMenu_bOpen, 1u);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceFixture, TheFirstFrameOpensTheGameWhenNoMoviePlays)
{
    // Each round is a whole run: a Startup after a finished run starts clean.
    for (uint32_t cutscenes : {0u, 1u}) {
        mainSequence = MainSequence{};
        StartEngine();
        mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
        mainPlatform_bCutscenes = cutscenes;
        cuiMainMenu_bOpen = 0;
        mainSequence.Frame(0);
        EXPECT_EQ(mainSequence_bootStage, MAINSEQUENCE_BOOT_RUNNING);
        EXPECT_EQ(mainSequence.bGameOpened, 1u);
        EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
        EXPECT_EQ(mainSequence.frameFlags, 0x19u);
        EXPECT_EQ(cuiMainMenu_bOpen, 1u);
        EXPECT_EQ(rpgText_bStartup, 1u);
        EXPECT_EQ(gameLib_bStartup, 1u);
        // The movie step did not run: the menu's flags were in force.
        EXPECT_EQ(mainSequence_frameSteps & 0x20, 0u);
        mainSequence.Shutdown();
        EXPECT_EQ(gameLib_bStartup, 0u);
        EXPECT_EQ(renderMain_bStartup, 0u);
    }
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceFixture, TheFrameCapHoldsFramesToAtLeastItsLength)
{
    mainSequence.SetMode(2);
    for (uint32_t start : {1000u, 0xFFFFFFF8u}) {  // also across the counter's wrap
        mainSequenceTest_now = start;
        stdClock.Start();
        mainPlatform_minFrameMs = 16;
        mainSequence.Frame(0);
        uint32_t end = mainSequenceTest_now;
        EXPECT_GE(end - stdClock.lastTime, 16u) << start;
        EXPECT_TRUE(mainSequence_frameSteps & MAINSEQUENCE_STEP_CAPPED);
    }

    mainPlatform_minFrameMs = 0;
    uint32_t before = mainSequenceTest_now;
    mainSequence.Frame(0);
    EXPECT_FALSE(mainSequence_frameSteps & MAINSEQUENCE_STEP_CAPPED);
    EXPECT_LT(mainSequenceTest_now - before, 16u);
}

TEST_F(MainSequenceFixture, DeveloperKeysNeedDevModeAndControl)
{
    const int V = 0x2F, LCTRL = 0x1D;
    auto press = [&](bool ctrl) {
        stdInput_frameCount = 7;
        stdInput_aKeys[V].pressFrame = 7;
        stdInput_aKeys[LCTRL].down = ctrl ? 0x80 : 0;
        mainSequence_DebugKeys();
        stdInput_aKeys[V] = StdInputKey{};
        stdInput_aKeys[LCTRL] = StdInputKey{};
    };
    mainPlatform_debugFlags = 24;
    press(true);
    EXPECT_EQ(mainPlatform_debugFlags, 24u);  // no developer mode
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    press(false);
    EXPECT_EQ(mainPlatform_debugFlags, 24u);  // no Ctrl
    press(true);
    EXPECT_EQ(mainPlatform_debugFlags, 25u);
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    netGame.Local().role = NETPLAYER_ROLE_CLIENT;
    press(true);
    EXPECT_EQ(mainPlatform_debugFlags, 25u);  // never on a client
    netGame.Local().role = NETPLAYER_ROLE_SERVER;
    press(true);
    EXPECT_EQ(mainPlatform_debugFlags, 25u);  // a host needs player commands allowed
    netGame.gameFlags = NETGAME_FLAG_STMODERATION;
    press(true);
    EXPECT_EQ(mainPlatform_debugFlags, 24u);
    stdInput_frameCount = 0;
}

TEST_F(MainSequenceFixture, SectorFreezeAndTextureLinesGoToTheGameMessages)
{
    const int J = 0x24, T = 0x14, LCTRL = 0x1D;
    UiTextBox output;
    cuiStatusBar_pOutput = &output;
    gameOptions.flags[0] |= GAMEOPTIONS_DEVMODE;
    renderMain_stats.textureBytes = 4096;
    renderMain_stats.numTextures = 3;
    mainPlatform_debugFlags = 24;
    for (int key : {J, J, T}) {
        stdInput_frameCount = 9;
        stdInput_aKeys[key].pressFrame = 9;
        stdInput_aKeys[LCTRL].down = 0x80;
        mainSequence_DebugKeys();
        stdInput_aKeys[key] = StdInputKey{};
    }
    stdInput_aKeys[LCTRL] = StdInputKey{};
    stdInput_frameCount = 0;
    cuiStatusBar_pOutput = nullptr;
    renderMain_stats = RasterStats{};
    std::vector<std::string> lines;
    for (int32_t i = 0; i < output.numItems; ++i) lines.push_back(output.GetItem(i)->pText);
    EXPECT_EQ(lines, (std::vector<std::string>{"Sector freeze 64", "Sector freeze 0", "TMU 0: Mem: 4096  Frame: 3  XFer: 0",
                                               "TMU 1: Mem: 0  Frame: 0  XFer: 0"}));
}

TEST_F(MainSequenceFixture, AModeChangeDestroysTheMessageUnlessItWasFreedAlready)
{
    mainSequence_pMessage = new UiFloatText();
    mainSequence.SetMode(MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(mainSequence_pMessage, nullptr);  // destroyed: a leak would be reported at exit

    UiFloatText* kept = new UiFloatText();
    mainSequence_pMessage = kept;
    mainSequence_ReleaseMessage(1);
    EXPECT_EQ(mainSequence_pMessage, nullptr);
    delete kept;  // still ours: it was not destroyed
}

TEST_F(MainSequenceFixture, AFailedStartupLeavesNothingStartedAndTheNextOneWorks)
{
    snprintf(renderOptions.driver, sizeof renderOptions.driver, "%s", "no_such_driver.dll");
    EXPECT_EQ(mainSequence.Startup(), 0);
    EXPECT_EQ(renderMain_bStartup, 0u);
    EXPECT_EQ(renderBitmap_bStartup, 0u);
    EXPECT_EQ(renderMaterial_bStartup, 0u);
    EXPECT_EQ(stdRegistry_bOpen, 0u);
    StartEngine();
    EXPECT_EQ(renderMain_bStartup, 1u);
    mainSequence.OpenGame();
    mainSequence.Shutdown();
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceFixture, StartupFrameAndShutdownThroughTheRecordingDriver)
{
    StartEngine();
    EXPECT_EQ(renderMain_bStartup, 1u);
    ASSERT_NE(simCamera_pWorldCamera, nullptr);
    EXPECT_EQ(renderMain_pCurrentCamera, simCamera_GetRenderCamera());
    EXPECT_EQ(stdRegistry_bOpen, 1u);
    EXPECT_FALSE(driver.CallsStartingWith("funcMain_Open").empty());

    mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
    mainPlatform_bCutscenes = 0;
    // The camera placed off the origin and turned: the frame's sound step
    // hands its placement to the listener.
    simCamera_pWorldCamera->matrix = {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {10, 20, 30}};
    mainSequence.Frame(0);
    EXPECT_EQ(mainSequence.bGameOpened, 1u);
    EXPECT_EQ(mainSequence_pTitleFont, uiResource_GetFont(MAINSEQUENCE_TITLE_FONT_SLOT));
    EXPECT_EQ(mainSequence_listener.pos.y, 20.0f);
    EXPECT_EQ(mainSequence_listener.x.y, 1.0f);
    EXPECT_EQ(mainSequence_listener.y.x, -1.0f);
    EXPECT_EQ(driver.CallsStartingWith("funcMain_Swap 1").size(), 1u);

    gameOptions.flags[0] |= GAMEOPTIONS_FORCESUBTITLES;
    mainSequence.Shutdown();
    EXPECT_EQ(mainSequence.bGameOpened, 0u);
    EXPECT_EQ(renderMain_bStartup, 0u);
    EXPECT_EQ(simCamera_pWorldCamera, nullptr);
    EXPECT_EQ(gameLib_bStartup, 0u);
    EXPECT_EQ(rpgText_bStartup, 0u);
    EXPECT_EQ(stdRegistry_bOpen, 0u);
    EXPECT_NE(dir.Read("lirenne.ini").find("ForceSubtitles=1"), std::string::npos);
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}

TEST_F(MainSequenceFixture, AnInactiveWindowRunsNoFrameUnlessANetworkSessionRuns)
{
    platWindow_Reset();
    mainSequence.SetMode(3);
    int code = -1;

    mainPlatform_bActive = 0;
    uint32_t ticks = stdClock.tickCount;
    EXPECT_EQ(mainPlatform_RunLoopOnce(&code), 0);
    EXPECT_EQ(stdClock.tickCount, ticks);  // no frame

    netGame.Local().state = NETPLAYER_STATE_INGAME;
    mainSequence_frameSteps = 0;
    EXPECT_EQ(mainPlatform_RunLoopOnce(&code), 0);
    EXPECT_EQ(stdClock.tickCount, ticks + 1);
    EXPECT_EQ(mainSequence_frameSteps, 0x4Au);  // no input, drawing or present

    netGame = NetGame{};
    mainPlatform_bActive = 1;
    EXPECT_EQ(mainPlatform_RunLoopOnce(&code), 0);
    EXPECT_EQ(mainSequence_frameSteps, 0x5Fu | MAINSEQUENCE_STEP_PRESENT);
    mainPlatform_bActive = 0;
}

TEST_F(MainSequenceFixture, AQuitBeforeTheGameOpenedSkipsShutdown)
{
    platWindow_Reset();
    mainPlatform_bActive = 0;
    int code = -1;
    platWindow_PostQuitMessage(5);
    EXPECT_EQ(mainPlatform_RunLoopOnce(&code), 1);
    EXPECT_EQ(code, 5);
    EXPECT_EQ(mainPlatform_bQuit, 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.File("lirenne.ini")));  // nothing was saved

    // Once the game is open, the quit runs the shutdown, which saves the options.
    StartEngine();
    mainSequence.OpenGame();
    platWindow_PostQuitMessage(0);
    EXPECT_EQ(mainPlatform_RunLoopOnce(&code), 1);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(mainSequence.bGameOpened, 0u);
    EXPECT_TRUE(std::filesystem::exists(dir.File("lirenne.ini")));
    mainPlatform_bQuit = 0;
}

TEST_F(MainSequenceFixture, TheMovieStepMovesTheBootStagesOn)
{
    const int ESCAPE = 0x01, SPACE = 0x39;
    struct Case {
        uint32_t stage;
        int key;  // pressed in this input frame, or -1
        uint32_t mode;
        uint32_t flags;
        uint32_t bOpened;
        const char* chronicle;  // the new game's, at the intro's end
    };
    // No movie opens here, so each stage ends at once; a skip key does the same
    // and clears the key table. A new game's chronicle that does not start
    // leaves the intro for the main menu, not for a game with no scene.
    const Case cases[] = {
        {MAINSEQUENCE_BOOT_LOGO, ESCAPE, 2, 0x19, 1, ""},
        {MAINSEQUENCE_BOOT_LOGO, -1, 2, 0x19, 1, ""},
        {MAINSEQUENCE_BOOT_TRAILER, SPACE, 2, 0x19, 1, ""},
        {MAINSEQUENCE_BOOT_INTRO, -1, 3, 0x5F, 1, "rooms.ksc"},
        {MAINSEQUENCE_BOOT_INTRO, -1, 2, 0x19, 1, "missing.ksc"},
        {MAINSEQUENCE_BOOT_RUNNING, -1, 3, 0x5F, 1, ""},
    };
    for (const Case& c : cases) {
        mainSequence = MainSequence{};
        StartEngine();
        KsdScene scene;
        ksdWriter_AddTwoRoomSurroundings(scene);
        KscWriter chronicle;
        chronicle.Location("Rooms", "rooms.kil", "rooms_s.ksd");
        ASSERT_TRUE(tree->Write("Levels/rooms.kil", kilWriter_Write(twoRooms_Level()).bytes));
        ASSERT_TRUE(tree->Write("Scenes/rooms_s.ksd", ksdWriter_Write(scene).bytes));
        ASSERT_TRUE(tree->WriteText("Chronicles/rooms.ksc", chronicle.text));
        std::snprintf(mainPlatform_chronicleName, sizeof mainPlatform_chronicleName, "%s", c.chronicle);
        // The intro of a new game and a movie during play come after the
        // game opened, as they do in the program.
        if (c.stage >= MAINSEQUENCE_BOOT_INTRO) mainSequence.OpenGame();
        mainSequence_bootStage = c.stage;
        // The listener's sector is the last game's when a new game's intro ends.
        static GameSector heard{};
        if (c.stage == MAINSEQUENCE_BOOT_INTRO) {
            ASSERT_NE(gameMixer_pMixer, nullptr);
            gameMixer_pMixer->pPrevListenerSector = gameMixer_pMixer->pCurListenerSector = &heard;
        }
        stdInput_frameCount = 3;
        if (c.key >= 0) stdInput_aKeys[c.key].pressFrame = 3;
        mainSequence.UpdateMovieSequence();
        EXPECT_EQ(mainSequence_bootStage, MAINSEQUENCE_BOOT_RUNNING) << c.stage;
        EXPECT_EQ(mainSequence.mode, c.mode) << c.stage;
        EXPECT_EQ(mainSequence.frameFlags, c.flags) << c.stage;
        EXPECT_EQ(mainSequence.bGameOpened, c.bOpened) << c.stage;
        EXPECT_EQ(mainSequence.bSceneActive, c.mode == MAINSEQUENCE_MODE_GAME && c.stage == MAINSEQUENCE_BOOT_INTRO ? 1u : 0u)
            << c.chronicle;
        if (c.stage == MAINSEQUENCE_BOOT_INTRO && c.mode == MAINSEQUENCE_MODE_GAME) {
            EXPECT_EQ(gameMixer_pMixer->pPrevListenerSector, nullptr);
            EXPECT_EQ(gameMixer_pMixer->pCurListenerSector, nullptr);
        }
        if (c.stage == MAINSEQUENCE_BOOT_INTRO && c.mode == MAINSEQUENCE_MODE_MENU) {
            EXPECT_EQ(cuiMainMenu_bOpen, 1u);
            EXPECT_EQ(gameChronicle.bActive, 0u);
        }
        if (c.key >= 0) {
            EXPECT_EQ(stdInput_aKeys[c.key].pressFrame, 0u) << c.stage;
        }
        mainSequence.Shutdown();
    }
    stdInput_frameCount = 0;
    mainPlatform_chronicleName[0] = 0;
    EXPECT_EQ(stdDebug_nAssertions, 0u);
}
