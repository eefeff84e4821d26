#include "Game/Main/mainSequence.h"

#include "Game/AI/aiMain.h"
#include "Game/Main/mainSave.h"
#include "Game/Sim/simPlayer.h"
#include "Game/Codex/codexMain.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainVideo.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netMain.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/UI/cuiCredits.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiSp.h"
#include "Game/World/worldEffects.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Script/script.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMpChat.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Game/UI/cuiMpSelect.h"
#include "Game/UI/cuiRead.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiWonLogin.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Codex/codexMessage.h"
#include "Game/RPG/rpgParty.h"
#include "Game/World/worldRender.h"
#include "UI/uiCursor.h"
#include "UI/uiFloatText.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdFont.h"
#include "base/stdString.h"
#include "math/mathMatrix.h"
#include "math/mathMisc.h"
#include <cmath>
#include <cstdio>
#include <cstring>
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameVoice.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simThing.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simExplosion.h"
#include "Game/Sim/simKeyframe.h"
#include "Game/Sim/simParticle.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiMain.h"
#include "UI/uiResource.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdMemory.h"
#include "base/stdPath.h"
#include "base/stdInput.h"
#include "platform/platFile.h"
#include "platform/platTime.h"

MainSequence mainSequence;

RenderCanvas* mainSequence_pCanvas = nullptr;
uint32_t mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
UiFloatText* mainSequence_pMessage = nullptr;
StdFont* mainSequence_pTitleFont = nullptr;
namespace {
constexpr Matrix34 MAINSEQUENCE_LISTENER_START = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}};
}  // namespace
Matrix34 mainSequence_listener = MAINSEQUENCE_LISTENER_START;
uint32_t mainSequence_frameSteps = 0;
uint32_t gameLib_bStartup = 0;
// The load screen's layout is read once a run, at the first level loaded.
uint32_t mainSequence_bLoadScreenLaidOut = 0;

namespace {

// Scan codes of the keys the sequence reads.
constexpr int MAINSEQUENCE_KEY_ESCAPE = 0x01;
constexpr int MAINSEQUENCE_KEY_R = 0x13;
constexpr int MAINSEQUENCE_KEY_T = 0x14;
constexpr int MAINSEQUENCE_KEY_O = 0x18;
constexpr int MAINSEQUENCE_KEY_LCONTROL = 0x1D;
constexpr int MAINSEQUENCE_KEY_J = 0x24;
constexpr int MAINSEQUENCE_KEY_V = 0x2F;
constexpr int MAINSEQUENCE_KEY_M = 0x32;
constexpr int MAINSEQUENCE_KEY_SPACE = 0x39;
constexpr int MAINSEQUENCE_KEY_RCONTROL = 0x9D;

// The world camera at an entry's start point while no one is placed there.
constexpr float MAINSEQUENCE_START_PITCH = 350.0f;
constexpr float MAINSEQUENCE_START_EYE_HEIGHT = 64.0f;

bool mainSequence_Pressed(int key)
{
    return stdInput_aKeys[key].pressFrame == stdInput_frameCount && stdInput_frameCount != 0;
}

bool mainSequence_Down(int key)
{
    return (stdInput_aKeys[key].down & 0x80) != 0;
}

bool mainSequence_PlayFullScreen(const char* pName, uint32_t flags)
{
    return mainVideo_PlayFullScreen(pName, flags, nullptr, 0) != 0;
}

bool mainSequence_UpdateFullScreen()
{
    return mainVideo_UpdateFullScreen() != 0;
}

void mainSequence_CloseFullScreen()
{
    mainVideo_CloseFullScreen();
}

// Leaving the boot movies for the title screen.
void mainSequence_EnterTitle()
{
    mainSequence_bootStage = MAINSEQUENCE_BOOT_RUNNING;
    mainSequence.OpenGame();
    mainSequence_ReleaseMessage(0);
    if (pStatusBar) pStatusBar->CloseAll();
    mainSequence.frameFlags = MAINSEQUENCE_FLAGS_MENU;
    mainSequence.mode = MAINSEQUENCE_MODE_MENU;
    // "-auto": straight into a new game, once a run.
    if (mainPlatform_bAutoStart) {
        mainPlatform_bAutoStart = 0;
        cuiMainMenu_Close();
        mainSequence.request = MAINSEQUENCE_REQUEST_NEWGAME;
    }
}

}  // namespace

void mainSequence_ReleaseMessage(uint32_t bAlreadyFreed)
{
    if (mainSequence_pMessage && !bAlreadyFreed) delete mainSequence_pMessage;
    mainSequence_pMessage = nullptr;
}

namespace {

// Each frame: the message is drawn only while the game view's menu layer,
// the lowest, is on top. A screen opened over the game (loading, saving, the
// options) pushes a layer of its own, and the message is not drawn over it,
// whichever layer stood on top when it was shown: a network game goes on
// under a screen, and a layer is known by its place, never by its address,
// which a layer made later may take again.
void mainSequence_UpdateMessage()
{
    if (mainSequence_pMessage) mainSequence_pMessage->bHidden = uiMenu_pLayerStack && uiMenu_pLayerStack->pNext;
}

}  // namespace

void mainSequence_ShutdownGameModules()
{
    rpgAdvance_Shutdown();
    rpgClan_Shutdown();
    rpgQuest_Shutdown();
    rpgBuySell_Shutdown();
    rpgConversation_Shutdown();
    rpgTreasure_Shutdown();
    rpgCastList_Shutdown();
    rpgDiscipline_Shutdown();
    rpgEffects_Shutdown();
    rpgText_Shutdown();
    gameTeleport_Shutdown();
    gameMessage_Shutdown();
    simKeyframe_Shutdown();
    cui_Shutdown();
    gameFoley_Shutdown();
    simPlayer_Shutdown();
    mainSave_Shutdown();
}

int gameLib_Startup()
{
    STD_ASSERT(!gameLib_bStartup);
    int ok = 1;
    ok &= gameVoice_Startup();
    ok &= gameutilTemplate_Startup();
    ok &= gameMotion_Startup();
    ok &= gameThing_Startup();
    ok &= aiMain_Startup();
    gameLib_bStartup = 1;
    return ok;
}

void gameLib_Shutdown()
{
    STD_ASSERT(gameLib_bStartup);
    aiMain_Shutdown();
    gameThing_Shutdown();
    gameMotion_Shutdown();
    gameutilTemplate_Shutdown();
    gameVoice_Shutdown();
    gameLib_bStartup = 0;
}

int MainSequence::Startup()
{
    stdMemory_Startup();
    mathMisc_Startup();
    // No floating-point control word is set: the fast float conversions
    // round by their own code.
    gameOptions.Load();
    stdDebug_Startup();
    stdFile_Startup();
    gameString_Startup();
    // A start that fails takes back what it started (the renderer undoes its
    // own part), so a later Startup in the same process begins as the first.
    if (!mainPlatform_Start() || !renderMain_Startup()) {
        mainPlatform_Stop();
        gameString_Shutdown();
        stdFile_Shutdown();
        stdMemory_Shutdown();
        return 0;
    }
    mainSequence_pCanvas = renderMain_NewCanvas(0, 0.0f, 0.0f, renderOptions.savedScreenWidth,
                                                renderOptions.savedScreenHeight);
    simCamera_Startup();
    stdBitmap_Startup();
    mainVideo_Startup();
    stdInput_Startup();
    stdClock.Start();
    // Its result is not checked: without a device the game runs silent.
    gameMixer_Startup(mainPlatform_bSound ? 0 : 1);
    return 1;
}

void MainSequence::OpenGame()
{
    uiMain_Startup();
    uiMain_SetScreenSize(renderOptions.savedScreenWidth, renderOptions.savedScreenHeight);
    cui_PreloadMenu("ui\\TitleScreen.kui");
    gameFoley_Startup();
    gameLib_Startup();
    mainSave_Startup();
    codexMain_Startup();
    script_RegisterAllNatives();
    simAnimate_Startup();
    simPlayer_Startup(gameChronicle.GetWorld(gameChronicle.curLocation));
    simParticle_Startup();
    simExplosion_Startup();
    gameTeleport_Startup();
    rpgText_Startup();
    rpgEffects_Startup();
    rpgDiscipline_Startup();
    rpgCastList_Startup();
    rpgTreasure_Startup();
    rpgConversation_Startup();
    rpgBuySell_Startup();
    rpgQuest_Startup();
    rpgClan_Startup();
    rpgAdvance_Startup();
    worldEffects_Startup();
    simKeyframe_Startup();
    gameMessage_Startup();
    cui_Startup();
    cuiMainMenu_Open();
    // A layout the screens just read that lost a line is named on the main
    // menu, where a modder lands first.
    cui_ShowDroppedLines();
    mainSequence_pTitleFont = uiResource_GetFont(MAINSEQUENCE_TITLE_FONT_SLOT);
    bGameOpened = 1;
}

void MainSequence::SetMode(uint32_t newMode)
{
    mainSequence_ReleaseMessage(0);
    switch (newMode) {
        case MAINSEQUENCE_MODE_MOVIE: frameFlags = MAINSEQUENCE_FLAGS_MOVIE; break;
        case MAINSEQUENCE_MODE_MENU:
            if (pStatusBar) pStatusBar->CloseAll();
            frameFlags = MAINSEQUENCE_FLAGS_MENU;
            break;
        case MAINSEQUENCE_MODE_GAME:
            if (gameMixer_pMixer) gameMixer_pMixer->ForgetListenerSector();
            frameFlags = MAINSEQUENCE_FLAGS_GAME;
            break;
        case MAINSEQUENCE_MODE_PAUSED: frameFlags = MAINSEQUENCE_FLAGS_PAUSED; break;
        case MAINSEQUENCE_MODE_NETWAIT: frameFlags = MAINSEQUENCE_FLAGS_NETWAIT; break;
        default: return;
    }
    mode = newMode;
}

void MainSequence::Pause()
{
    if (mode != MAINSEQUENCE_MODE_GAME) return;
    mainSequence_ReleaseMessage(0);
    mode = MAINSEQUENCE_MODE_PAUSED;
    frameFlags = MAINSEQUENCE_FLAGS_PAUSED;
}

void MainSequence::Resume()
{
    if (mode != MAINSEQUENCE_MODE_PAUSED) return;
    mainSequence_ReleaseMessage(0);
    frameFlags = MAINSEQUENCE_FLAGS_GAME;
    if (gameMixer_pMixer) gameMixer_pMixer->ForgetListenerSector();
    mode = MAINSEQUENCE_MODE_GAME;
}

void MainSequence::UpdateMovieSequence()
{
    if (mainSequence_bootStage == MAINSEQUENCE_BOOT_START) return;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_ESCAPE) || mainSequence_Pressed(MAINSEQUENCE_KEY_SPACE)) {
        stdInput_Reset();
        mainSequence_CloseFullScreen();
    } else if (mainSequence_UpdateFullScreen()) {
        return;  // the movie goes on
    }

    switch (mainSequence_bootStage) {
        case MAINSEQUENCE_BOOT_LOGO:
            if (mainPlatform_bCutscenes && mainSequence_PlayFullScreen("trailer.bik", 1)) {
                if (gameMixer_pMixer) gameMixer_pMixer->StopAll();
                mainSequence_ReleaseMessage(0);
                frameFlags = MAINSEQUENCE_FLAGS_MOVIE;
                mode = MAINSEQUENCE_MODE_MOVIE;
                mainSequence_bootStage = MAINSEQUENCE_BOOT_TRAILER;
                break;
            }
            mainSequence_EnterTitle();
            break;
        case MAINSEQUENCE_BOOT_TRAILER: mainSequence_EnterTitle(); break;
        case MAINSEQUENCE_BOOT_INTRO:
            mainSequence_bootStage = MAINSEQUENCE_BOOT_RUNNING;
            // The working save folder is emptied with saved games.
            mainSequence_ReleaseMessage(1);
            uiFloatText_ClearAll();
            if (simCamera_pWorldCamera) simCamera_pWorldCamera->ClearAllEffects();
            rpgQuest_Reset();
            rpgParty.Clear();
            stdClock.ResetGame();
            // A chronicle that does not start is told as a new game that
            // failed without the intro: never a game mode with no scene.
            if (!StartChronicle(mainPlatform_chronicleName) || !bSceneActive) {
                ReportNewGameFailed();
                break;
            }
            mainSequence_ReleaseMessage(0);
            frameFlags = MAINSEQUENCE_FLAGS_GAME;
            // The sector the listener stood in belonged to the game before.
            if (gameMixer_pMixer) gameMixer_pMixer->ForgetListenerSector();
            mode = MAINSEQUENCE_MODE_GAME;
            break;
        case MAINSEQUENCE_BOOT_RUNNING: SetMode(MAINSEQUENCE_MODE_GAME); break;
        default: break;
    }
}

void mainSequence_DebugKeys()
{
    if (netGame.IsClient()) return;
    if (!(gameOptions.flags[0] & GAMEOPTIONS_DEVMODE)) return;
    if (netGame.IsServer() && !(netGame.gameFlags & NETGAME_FLAG_STMODERATION)) return;
    if (!mainSequence_Down(MAINSEQUENCE_KEY_LCONTROL) && !mainSequence_Down(MAINSEQUENCE_KEY_RCONTROL)) return;

    if (mainSequence_Pressed(MAINSEQUENCE_KEY_V)) mainPlatform_debugFlags ^= 0x1;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_J)) {
        mainPlatform_debugFlags ^= 0x40;
        UiTextBox::Printf(cuiStatusBar_pOutput, "Sector freeze %d", static_cast<int>(mainPlatform_debugFlags & 0x40));
    }
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_O)) mainPlatform_debugFlags ^= 0x10;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_M)) mainPlatform_debugFlags ^= 0x8;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_R)) mainPlatform_debugFlags ^= 0x20;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_T)) {
        // The driver keeps one texture store and counts no uploads: unit 0
        // shows its bytes and textures, unit 1 and the transfers show 0.
        for (int unit = 0; unit < 2; ++unit) {
            const int mem = unit == 0 ? static_cast<int>(renderMain_stats.textureBytes) : 0;
            const int frame = unit == 0 ? static_cast<int>(renderMain_stats.numTextures) : 0;
            UiTextBox::Printf(cuiStatusBar_pOutput, "TMU %d: Mem: %d  Frame: %d  XFer: %d", unit, mem, frame, 0);
        }
    }
}

void MainSequence::Frame(uint32_t bInactive)
{
    uint32_t steps = 0;
    stdClock.Tick();
    const uint32_t frameStart = stdClock.lastTime;

    if (mainSequence_bootStage == MAINSEQUENCE_BOOT_START) {
        if (mainPlatform_bCutscenes && mainSequence_PlayFullScreen("logo.bik", 0)) {
            if (gameMixer_pMixer) gameMixer_pMixer->StopAll();
            SetMode(MAINSEQUENCE_MODE_MOVIE);
            mainSequence_bootStage = MAINSEQUENCE_BOOT_LOGO;
        } else {
            mainSequence_EnterTitle();
        }
    }

    uint32_t flags = frameFlags;
    if (!bInactive && (flags & MAINSEQUENCE_FRAME_INPUT)) {
        stdInput_Poll();
        simControl_ProcessInput();
        mainSequence_DebugKeys();
        steps |= MAINSEQUENCE_FRAME_INPUT;
    }

    if (flags & MAINSEQUENCE_FRAME_MOVIE) {
        UpdateMovieSequence();
        steps |= MAINSEQUENCE_FRAME_MOVIE;
        flags = frameFlags;  // the movie step may change the mode
    }

    if (flags & MAINSEQUENCE_FRAME_SOUND) {
        // The listener takes the world camera's placement; in game the
        // controlled character's position and sector. Without a camera it
        // stays where it is and no sector is given.
        GameSector* pListenerSector = nullptr;
        if (simCamera_pWorldCamera) {
            mainSequence_listener = simCamera_pWorldCamera->matrix;
            GameActor* pControl = GetCurrentControl();
            if (pControl && (mode == MAINSEQUENCE_MODE_GAME || mode == MAINSEQUENCE_MODE_PAUSED)) {
                mainSequence_listener.pos = pControl->matrix.pos;
                pListenerSector = pControl->GetSector();
            }
        }
        if (gameMixer_pMixer) gameMixer_pMixer->Update(stdClock.realDeltaSec, &mainSequence_listener, pListenerSector);
        steps |= MAINSEQUENCE_FRAME_SOUND;
    }

    mainVideo_UpdatePlaybacks();  // always

    if (flags & MAINSEQUENCE_FRAME_CHRONICLE) {
        gameChronicle.Update();
        steps |= MAINSEQUENCE_FRAME_CHRONICLE;
    }

    if (flags & MAINSEQUENCE_FRAME_NETWORK) {
        netMain_Update();
        steps |= MAINSEQUENCE_FRAME_NETWORK;
    }

    if (!bInactive) {
        if (flags & MAINSEQUENCE_FRAME_WORLD) {
            GameWorld* pWorld = gameChronicle.GetWorld(gameChronicle.curLocation);
            if (pWorld && simCamera_pWorldCamera) {
                WorldRenderView view{simCamera_pWorldCamera->pRenderCamera, simCamera_pWorldCamera->pInSector};
                worldRender_Draw(pWorld, &view);
            }
            steps |= MAINSEQUENCE_FRAME_WORLD;
        }
        if (flags & MAINSEQUENCE_FRAME_SCREENS) {
            cui_Update();
            mainSequence_UpdateMessage();
            cui_Render();
            steps |= MAINSEQUENCE_FRAME_SCREENS;
        }
        if ((flags & MAINSEQUENCE_FRAME_WORLD) && simCamera_pWorldCamera) simCamera_pWorldCamera->DrawEffects();
        if (!(flags & MAINSEQUENCE_FRAME_MOVIE)) {
            renderMain_Present(1);
            steps |= MAINSEQUENCE_STEP_PRESENT;
        }
    }

    if (flags & MAINSEQUENCE_FRAME_NETWORK) netMain_Update();

    gameChronicle.ApplySceneChanges();
    ProcessRequest();
    // Destroyed things that nothing updates go at the end of the frame.
    if (gameThing_bStartup) gameThing_FreePending();

    // The cap is a busy wait on the millisecond clock, not a sleep: a sleep's
    // granularity would overshoot it.
    if (mainPlatform_minFrameMs) {
        while (static_cast<uint32_t>(platTime_GetMilliseconds() - frameStart) < mainPlatform_minFrameMs) {
        }
        steps |= MAINSEQUENCE_STEP_CAPPED;
    }
    mainSequence_frameSteps = steps;
}

int MainSequence::Teleport(uint32_t playerGuid, int32_t teleporter, uint32_t end)
{
    if (!STD_ASSERT(gameChronicle.bActive) || !STD_ASSERT(bSceneActive)) return 0;
    teleportPlayer = playerGuid;
    teleportIndex = teleporter;
    teleportEnd = end;
    request = MAINSEQUENCE_REQUEST_TELEPORT;
    return 1;
}


void MainSequence::Shutdown()
{
    // The end-game message goes while the floating texts it is one of are
    // still there; the interface's shutdown frees them all.
    mainSequence_ReleaseMessage(0);
    bGameOpened = 0;
    mainSequence_pTitleFont = nullptr;
    mainSequence_bLoadScreenLaidOut = 0;
    if (netGame.Local().state != 0) netGame.Close();
    if (gameChronicle.bActive) {
        if (bSceneActive) EndScene(gameChronicle.GetWorld(gameChronicle.curLocation));
        bSceneActive = 0;
        gameTeleport_Close();
        gameChronicle.Reset();
    }
    bSceneActive = 0;
    rpgParty.RemoveAll();
    rpgParty.Clear();
    // Pending things go while the modules their teardown calls still run.
    if (gameThing_bStartup) gameThing_FreePending();

    netLobby_Shutdown();
    netMain_Shutdown();
    mainSequence_ShutdownGameModules();
    gameMixer_Shutdown();
    // The mixer goes before the movies: mainVideo_Shutdown must close a movie
    // still open without reaching the mixer's sound driver once it is down.
    mainVideo_Shutdown();
    worldEffects_Shutdown();
    codexMain_Shutdown();
    simExplosion_Shutdown();
    simParticle_Shutdown();
    simAnimate_Shutdown();
    gameOptions.Save();
    gameLib_Shutdown();
    simCamera_Shutdown();
    simControl_Shutdown();
    renderMain_Shutdown();
    mainPlatform_Stop();
    gameString_Shutdown();
    stdFile_Shutdown();
    // The canvas is a plain record: freeing it after the renderer is shut down touches no driver.
    renderMain_FreeCanvas(mainSequence_pCanvas);
    mainSequence_pCanvas = nullptr;
    // Bitmaps are memory only: freeing them after the renderer is down reaches no driver.
    stdBitmap_Shutdown();
    mathMisc_Shutdown();
    stdMemory_Shutdown();
    // A later start begins as the first: with the boot movies, in the movie
    // mode, with no request of this run left to carry out, and the listener
    // at the origin rather than where this run's camera left it.
    mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
    mainSequence_listener = MAINSEQUENCE_LISTENER_START;
    mainSequence_frameSteps = 0;
    *this = MainSequence{};
}

// --- requests ------------------------------------------------------------------------

void MainSequence::RequestMainMenu(uint32_t bWithCredits)
{
    bCredits = bWithCredits;
    request = MAINSEQUENCE_REQUEST_MAINMENU;
}

int MainSequence::TakeExit(uint32_t exit, GameActor* pActor)
{
    if (!STD_ASSERT(pActor) || !STD_ASSERT(gameChronicle.bActive) || !STD_ASSERT(bSceneActive)) return 0;
    const GameLocation* l = gameChronicle.GetLocation(gameChronicle.curLocation);
    if (!STD_ASSERT(l)) return 0;
    if (exit >= l->numExits || exit >= GAMELOCATION_MAXEXITS) return 0;
    const GameLocationExit& e = l->aExits[exit];
    if ((e.flags & GAMELOCATION_EXIT_CLOSED) || e.toLocation < 0) return 0;
    // A host moves whoever takes the exit through the session.
    if (netGame.IsServer()) {
        netGame.ChangeLocationByExit(pActor, exit);
        return 1;
    }
    exitIndex = static_cast<int32_t>(exit);
    request = MAINSEQUENCE_REQUEST_TAKEEXIT;
    return 1;
}

int MainSequence::Jump(uint32_t location, uint32_t entry, uint32_t, uint32_t)
{
    // Scripts, the console and the network name the location: out of range
    // it would index past the table. The host sends a client through a
    // teleporter with the teleporter's entry.
    const bool bTeleport = netGame.IsClient() && static_cast<int32_t>(entry) == MAINSEQUENCE_ENTRY_TELEPORT;
    if (!STD_ASSERT(gameChronicle.bActive) || location >= gameChronicle.numLocations ||
        (entry >= GAMELOCATION_MAXEXITS && !bTeleport))
        return 0;
    jumpLocation = static_cast<int32_t>(location);
    jumpEntry = static_cast<int32_t>(entry);
    request = MAINSEQUENCE_REQUEST_CHANGELOCATION;
    return 1;
}

void MainSequence::ChangeChronicle(const char* pName)
{
    stdString_Copy(chronicleName, sizeof chronicleName, pName ? pName : "");
    request = MAINSEQUENCE_REQUEST_CHANGECHRONICLE;
}

void MainSequence::RequestRestore(uint32_t slot)
{
    restoreSlotRequested = slot;
    request = MAINSEQUENCE_REQUEST_RESTORE;
}

void MainSequence::RequestSave(uint32_t slot)
{
    saveSlotRequested = slot;
    request = MAINSEQUENCE_REQUEST_SAVE;
}

void MainSequence::PlayVideo(const char* pName, uint32_t flags, CodexScript* pScript, uint32_t arg)
{
    stdString_Copy(videoName, sizeof videoName, pName ? pName : "");
    videoFlags = flags;
    videoScriptGuid = pScript ? pScript->guid : 0;
    videoScriptArg = arg;
    request = MAINSEQUENCE_REQUEST_PLAYVIDEO;
}

int MainSequence::SetupAdvance(uint32_t location, const char* pScene, int32_t entry)
{
    if (!STD_ASSERT(gameChronicle.bActive) || location >= gameChronicle.numLocations ||
        entry >= static_cast<int32_t>(GAMELOCATION_MAXEXITS))
        return 0;
    advanceLocation = static_cast<int32_t>(location);
    advanceEntry = entry;
    stdString_Copy(advanceScene, sizeof advanceScene, pScene ? pScene : "");
    return 1;
}

void MainSequence::Advance(uint32_t playerGuid)
{
    advancePlayer = playerGuid;
    request = MAINSEQUENCE_REQUEST_ADVANCE;
}

void MainSequence::FinishAdvance()
{
    if (advanceEntry >= 0) request = MAINSEQUENCE_REQUEST_ADVANCEJUMP;
}

void MainSequence::EndGame(uint32_t reason)
{
    endGameReason = reason;
    request = MAINSEQUENCE_REQUEST_ENDGAME;
}

void MainSequence::ProcessRequest()
{
    if (request < MAINSEQUENCE_REQUEST_MAINMENU || request > MAINSEQUENCE_REQUEST_ENDGAME) return;
    const uint32_t r = request;
    request = 0;
    switch (r) {
        case MAINSEQUENCE_REQUEST_MAINMENU:
            // Nothing of the game stays up over the menus: no pane, no first
            // person view, no cursor hidden by a cutscene.
            if (cui_bStartup) cui_CloseGamePanes();
            if (mode == MAINSEQUENCE_MODE_GAME || mode == MAINSEQUENCE_MODE_PAUSED) EndRunningGame();
            if (netLobby.IsOpen()) {
                // Back to the lobby, out of the game hosted or joined.
                if (netLobby.state != NETLOBBY_STATE_LOBBY) netLobby.LeaveGame();
                cuiMpChat_Open(netLobby.mode == NETLOBBY_MODE_LAN ? 1 : 0);
                SetMode(MAINSEQUENCE_MODE_MENU);
                bCredits = 0;
                break;
            }
            cuiMainMenu_Open();
            SetMode(MAINSEQUENCE_MODE_MENU);
            if (bCredits) cuiCredits_Open();
            bCredits = 0;
            break;
        case MAINSEQUENCE_REQUEST_SAVEPANE:
            // Saving needs a game to save.
            if (bSceneActive && !netGame.IsClient()) cuiSpSave_Open();
            break;
        case MAINSEQUENCE_REQUEST_LOADPANE: cuiSpLoad_Open(); break;
        case MAINSEQUENCE_REQUEST_MULTIPLAYER: cuiMpSelect_Open(); break;
        case MAINSEQUENCE_REQUEST_LOBBY:
            cuiMpChat_Open(1);
            cuiMpPlayerSelect_Open();
            break;
        case MAINSEQUENCE_REQUEST_ONLINELOGIN: cuiWonLogin_Open(); break;
        case MAINSEQUENCE_REQUEST_TAKEEXIT:
            if (exitIndex >= 0) DoTakeExit(static_cast<uint32_t>(exitIndex));
            exitIndex = -1;
            break;
        case MAINSEQUENCE_REQUEST_CHANGELOCATION:
            if (!STD_ASSERT(gameChronicle.bActive) || jumpLocation < 0 ||
                static_cast<uint32_t>(jumpLocation) >= gameChronicle.numLocations)
                break;
            if (const char* bad = LocationFault(static_cast<uint32_t>(jumpLocation))) {
                TellLocationRefused(bad);
                break;
            }
            if (!netGame.IsClient() && !SaveLocationLeft()) break;
            ChangeLocation(static_cast<uint32_t>(jumpLocation), jumpEntry, -1, 0);
            break;
        case MAINSEQUENCE_REQUEST_TELEPORT:
            DoTeleport(teleportPlayer, teleportIndex, teleportEnd);
            teleportIndex = -1;
            teleportPlayer = 0;
            break;
        case MAINSEQUENCE_REQUEST_CHANGECHRONICLE:
            if (gameChronicle.bActive) EndChronicle();
            StartChronicle(chronicleName);
            chronicleName[0] = 0;
            break;
        case MAINSEQUENCE_REQUEST_NEWGAME:
            gameMixer_StopMusic();
            if (mainPlatform_bStartChronicle) {
                mainSequence_bootStage = MAINSEQUENCE_BOOT_INTRO;
                if (PlayMovie("intro.bik", 1, nullptr, 0)) break;  // its end starts the chronicle
                NewChronicle(mainPlatform_chronicleName);
            } else {
                StartFromLevel(mainPlatform_levelName, mainPlatform_sceneName);
            }
            mainSequence_bootStage = MAINSEQUENCE_BOOT_RUNNING;
            if (bSceneActive) SetMode(MAINSEQUENCE_MODE_GAME);
            else ReportNewGameFailed();
            break;
        case MAINSEQUENCE_REQUEST_RESTORE: {
            const int bWasRunning = gameChronicle.bActive && bSceneActive;
            if (!RestoreGame()) TellRestoreRefused(bWasRunning);
            break;
        }
        case MAINSEQUENCE_REQUEST_SAVE:
            cuiSpSave_ReportSave(SaveGame());
            break;
        case MAINSEQUENCE_REQUEST_PLAYVIDEO: {
            CodexScript* pVideoScript = videoScriptGuid ? codexMain_FindScript(videoScriptGuid) : nullptr;
            if (mainPlatform_bCutscenes && mainVideo_PlayFullScreen(videoName, videoFlags, pVideoScript, videoScriptArg)) {
                if (gameMixer_pMixer) gameMixer_pMixer->StopAll();
                mainSequence_ReleaseMessage(0);
                frameFlags = MAINSEQUENCE_FLAGS_MOVIE;
                mode = MAINSEQUENCE_MODE_MOVIE;
            } else if (pVideoScript) {
                codexMessage_SendVideoEnded(pVideoScript, videoScriptArg);
            }
            videoName[0] = 0;
            videoFlags = 1;
            videoScriptGuid = 0;
            videoScriptArg = 0;
            break;
        }
        case MAINSEQUENCE_REQUEST_ADVANCE:
            if (advanceScene[0] && advanceLocation >= 0) {
                gameChronicle.SetLocationScene(static_cast<uint32_t>(advanceLocation), advanceScene);
                gameChronicle.ApplySceneChanges();
                advanceScene[0] = 0;
            }
            if (GameThing* t = advancePlayer ? gameThing_FindByGUID(advancePlayer) : nullptr; t && t->IsPlayer())
                rpgAdvance_Begin(static_cast<GamePlayer*>(t));
            advancePlayer = 0;
            break;
        case MAINSEQUENCE_REQUEST_ADVANCEJUMP:
            if (!STD_ASSERT(gameChronicle.bActive) || advanceLocation < 0 ||
                static_cast<uint32_t>(advanceLocation) >= gameChronicle.numLocations)
                break;
            jumpLocation = advanceLocation;
            jumpEntry = advanceEntry;
            request = MAINSEQUENCE_REQUEST_CHANGELOCATION;  // runs next frame
            advanceLocation = -1;
            advanceEntry = -1;
            break;
        case MAINSEQUENCE_REQUEST_ENDGAME:
            DoEndGame(endGameReason);
            endGameReason = 0;
            break;
        default: break;
    }
}

// --- chronicle flow ------------------------------------------------------------------

GameWorld* mainSequence_LoadLevel(const char* pLevelFile, uint32_t loadFlags, uint32_t location)
{
    if (!mainSequence_bLoadScreenLaidOut) {
        cui_PreloadMenu("ui\\LoadScreen.kui");
        mainSequence_bLoadScreenLaidOut = 1;
    }
    if (!pLevelFile || !*pLevelFile) return nullptr;
    char name[64];
    stdString_Copy(name, sizeof name, pLevelFile);
    char* dot = std::strrchr(name, '.');
    if (dot) *dot = 0;
    std::strncat(name, ".KIL", sizeof name - std::strlen(name) - 1);
    return gameWorld_Load(name, loadFlags, location);
}

int MainSequence::StartChronicle(const char* pName)
{
    STD_ASSERT(!gameChronicle.bActive);
    STD_ASSERT(!bSceneActive);
    // A file refused by the game before is not this start's fault.
    locationFault[0] = '\0';
    mainSave_ResetCurrent();
    gameTeleport_Reset();
    rpgQuest_Clear();
    cui_ResetStatusBar();
    if (!gameChronicle.Load(pName, 0)) return 0;
    for (uint32_t i = 0; i < gameChronicle.numLocations; ++i)
        if (gameChronicle.aLocations[i].flags & GAMELOCATION_FLAG_PRELOAD) gameChronicle.LoadLocation(i, 0);
    if (mainPlatform_bStartLevel) {
        for (uint32_t i = 0; i < gameChronicle.numLocations; ++i) {
            GameLocation& l = gameChronicle.aLocations[i];
            if (stdString_CompareNoCase(l.levelFile, mainPlatform_levelName) != 0) continue;
            gameChronicle.startLocation = i;
            if (mainPlatform_bStartScene) stdString_Copy(l.sceneFile, sizeof l.sceneFile, mainPlatform_sceneName);
            break;
        }
    }
    if (LocationFault(gameChronicle.startLocation)) return 0;
    return EnterLocation(gameChronicle.startLocation, static_cast<int32_t>(gameChronicle.startEntry), 0, -1, 0);
}

int MainSequence::NewChronicle(const char* pName)
{
    STD_ASSERT(!gameChronicle.bActive);
    STD_ASSERT(!bSceneActive);
    mainSequence_ReleaseMessage(0);
    uiFloatText_ClearAll();
    if (simCamera_pWorldCamera) simCamera_pWorldCamera->ClearAllEffects();
    rpgQuest_Reset();
    rpgParty.Clear();
    // A new game's time starts at nought: its saves are titled by it.
    stdClock.ResetGame();
    const int ok = StartChronicle(pName);
    STD_ASSERT(!ok || (gameChronicle.bActive && bSceneActive));
    return ok;
}

namespace {

// The file at fault, as the player's %F, named as this system names files.
void AppendFileArgument(char* pArgs, size_t size, const char* pFile)
{
    char shown[STDFILE_PATH_LEN];
    stdPath_CopyForMessage(shown, sizeof shown, pFile);
    gameString_AppendArgument(pArgs, size, 'F', shown);
}

}  // namespace

// A new game that did not start (its chronicle or its first level is missing
// or damaged) leaves nothing of itself running: the player is back on the
// main menu with a box naming the file at fault, never on a blank screen.
void MainSequence::ReportNewGameFailed()
{
    char file[128];
    if (locationFault[0])
        stdString_Copy(file, sizeof file, locationFault);
    else if (gameChronicle.bActive && gameChronicle.startLocation < gameChronicle.numLocations)
        stdString_Copy(file, sizeof file, gameChronicle.aLocations[gameChronicle.startLocation].levelFile);
    else
        stdString_Copy(file, sizeof file, mainPlatform_bStartChronicle ? mainPlatform_chronicleName : mainPlatform_levelName);
    EndRunningGame();
    if (cui_bStartup) cui_CloseGamePanes();
    cuiSp_Close();
    cuiMainMenu_Open();
    SetMode(MAINSEQUENCE_MODE_MENU);
    char args[256] = "";
    AppendFileArgument(args, sizeof args, file);
    // A box naming a layout's dropped lines (up since the screens started)
    // would hide this one: its lines go under the reason the game did not start.
    cui_PutBackDroppedLines();
    if (CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, nullptr); d && d->pTextBox) {
        d->pTextBox->AddText(gameString_Format("UI_NEWGAMEFAILED", args), 0);
        cui_ShowDroppedLines(d);
    }
}

int MainSequence::StartFromLevel(const char* pLevel, const char* pScene)
{
    STD_ASSERT(!gameChronicle.bActive);
    STD_ASSERT(!bSceneActive);
    locationFault[0] = '\0';
    mainSave_ClearCurrent();
    stdClock.ResetGame();
    gameChronicle.Reset();
    GameLocation& l = gameChronicle.aLocations[0];
    stdString_Copy(l.name, sizeof l.name, pLevel ? pLevel : "");
    stdString_Copy(l.levelFile, sizeof l.levelFile, pLevel ? pLevel : "");
    stdString_Copy(l.sceneFile, sizeof l.sceneFile, pScene ? pScene : "");
    gameChronicle.numLocations = 1;
    stdString_Copy(gameChronicle.name, sizeof gameChronicle.name, "AutoChronicle");
    if (simCamera_pWorldCamera) {
        simCamera_pWorldCamera->Reset();
        simCamera_pWorldCamera->ClearAllEffects();
    }
    gameChronicle.bActive = 1;
    rpgParty.Clear();
    rpgParty.CreateDefaultPlayer(nullptr);
    return EnterLocation(0, 0, 0, -1, 0);
}

int MainSequence::LoadChronicle(const char* pName)
{
    if (gameChronicle.bActive || bSceneActive) return 0;
    return gameChronicle.Load(pName, 0);
}

int MainSequence::EndChronicle()
{
    if (bSceneActive) {
        GameWorld* w = gameChronicle.GetWorld(gameChronicle.curLocation);
        STD_ASSERT(w);
        EndScene(w);
    }
    gameTeleport_Close();
    gameChronicle.Reset();
    return 1;
}

int MainSequence::ChangeLocation(uint32_t location, int32_t entry, int32_t teleporter, uint32_t end)
{
    if (bSceneActive) EndScene(gameChronicle.GetWorld(gameChronicle.curLocation));
    return EnterLocation(location, entry, 0, teleporter, end);
}

// A location whose level or scene is missing or damaged has nowhere to put
// the party (a level without its scene has no start points): it is not
// entered, and the game goes on where it was.
// The box names the refused file whole: the fault holds the longest name a
// location's level or scene can have.
static_assert(sizeof MainSequence::locationFault >= sizeof GameLocation::levelFile &&
                  sizeof MainSequence::locationFault >= sizeof GameLocation::sceneFile,
              "a refused location's file name is cut for the box");

const char* MainSequence::LocationFault(uint32_t location)
{
    locationFault[0] = '\0';
    if (netGame.IsClient()) return nullptr;  // the host decides
    GameLocation* l = gameChronicle.GetLocation(location);
    if (!l) return locationFault;
    if (!gameChronicle.LoadLocation(location, 0)) {
        stdString_Copy(locationFault, sizeof locationFault, l->levelFile);
        return locationFault;
    }
    if (l->sceneFile[0] && !l->pScene) {
        stdString_Copy(locationFault, sizeof locationFault, l->sceneFile);
        // Nothing of the refused location is kept (nor saved with the game).
        if (!(gameChronicle.bActive && location == gameChronicle.curLocation && bSceneActive))
            gameChronicle.UnloadLocation(location);
        return locationFault;
    }
    return nullptr;
}

int MainSequence::SaveLocationLeft() { return SaveLocationOrTell(gameChronicle.curLocation); }

int MainSequence::SaveLocationOrTell(uint32_t location)
{
    // A game without a working folder (one started without saved games)
    // keeps no location states to lose.
    if (!platFile_IsFolder(mainSave_GetCurrentDir())) return 1;
    if (gameChronicle.SaveLocation(location, 0)) return 1;
    if (cuiStatusBar_pOutput) UiTextBox::Printf(cuiStatusBar_pOutput, "%s", gameString_Get("UI_LOCATIONNOTSAVED"));
    return 0;
}

void MainSequence::TellLocationRefused(const char* pFile)
{
    char args[256] = "";
    AppendFileArgument(args, sizeof args, pFile);
    if (cuiStatusBar_pOutput) UiTextBox::Printf(cuiStatusBar_pOutput, "%s", gameString_Format("UI_LOCATIONFAILED", args));
}

int MainSequence::DoTakeExit(uint32_t exit)
{
    if (!STD_ASSERT(gameChronicle.bActive) || !STD_ASSERT(bSceneActive)) return 0;
    const GameLocation* l = gameChronicle.GetLocation(gameChronicle.curLocation);
    if (!STD_ASSERT(l)) return 0;
    if (exit >= l->numExits || exit >= GAMELOCATION_MAXEXITS) return 0;
    const GameLocationExit e = l->aExits[exit];
    if (e.toLocation < 0 || static_cast<uint32_t>(e.toLocation) >= gameChronicle.numLocations) return 0;
    if (const char* bad = LocationFault(static_cast<uint32_t>(e.toLocation))) {
        TellLocationRefused(bad);
        return 0;
    }
    if (!netGame.IsClient() && !SaveLocationLeft()) return 0;
    if (bSceneActive) EndScene(gameChronicle.GetWorld(gameChronicle.curLocation));
    return EnterLocation(static_cast<uint32_t>(e.toLocation), static_cast<int32_t>(e.toEntry), 0, -1, 0);
}

int MainSequence::DoTeleport(uint32_t playerGuid, int32_t teleporter, uint32_t end)
{
    if (!STD_ASSERT(gameChronicle.bActive) || !STD_ASSERT(bSceneActive)) return 0;
    if (teleporter < 0 || static_cast<uint32_t>(teleporter) >= MAX_TELEPORTS) return 0;
    if (!STD_ASSERT(gameChronicle.GetLocation(gameChronicle.curLocation))) return 0;
    if (!SaveLocationLeft()) return 0;
    const uint32_t index = static_cast<uint32_t>(teleporter);
    const GameTeleport& t = gameTeleport_aTeleports[index];
    const uint32_t dest = end ? t.inLocation : t.outLocation;
    if (dest >= gameChronicle.numLocations || !gameChronicle.LoadLocation(dest, 0)) return 0;
    GameThing* portal = gameThing_FindByGUID(end ? t.inPortal : t.outPortal);
    if (!portal || !portal->GetWorld()) {
        gameTeleport_DestroyOutPortal(index, 0);
        gameTeleport_DestroyInPortal(index, 0);
        gameTeleport_ClearOwner(index, 1);
        return 0;
    }
    // A host moves the player through the session.
    if (netGame.IsServer()) {
        GameThing* traveller = gameThing_FindByGUID(playerGuid);
        if (!traveller || !traveller->IsActor()) return 0;
        netGame.ChangeLocation(static_cast<GameActor*>(traveller), dest, MAINSEQUENCE_ENTRY_TELEPORT, index, end);
        return 1;
    }
    if (bSceneActive) EndScene(gameChronicle.GetWorld(gameChronicle.curLocation));
    const int entered = EnterLocation(dest, MAINSEQUENCE_ENTRY_TELEPORT, 0, teleporter, end);
    // A one-way teleporter is used up by the trip back to its out-portal.
    if (entered && !end && (t.flags & GAMETELEPORT_FLAG_ONEWAY)) {
        gameTeleport_DestroyOutPortal(index, 0);
        gameTeleport_ClearOwner(index, 0);
    }
    return entered;
}

namespace {

// Until the party places its members, the world camera stands at the entry's
// start point, at eye height, looking the way the point faces.
void mainSequence_PlaceCameraAtStart(GameWorld* pWorld, int32_t entry)
{
    SimCamera* cam = simCamera_pWorldCamera;
    if (!cam || GetCurrentControl() || entry < 0) return;
    GameStartPoint* start = pWorld->FindStartPoint(static_cast<uint32_t>(entry), 1, 0);
    if (!start && pWorld->numStartPoints) start = &pWorld->aStartPoints[0];
    if (!start || !start->pInSector) return;
    Angles3 a;
    mathMatrix_ToAngles(start->matrix, &a);
    cam->angles = Angles3{MAINSEQUENCE_START_PITCH, a.yaw, 0.0f};
    cam->position = start->matrix.pos;
    cam->position.z += MAINSEQUENCE_START_EYE_HEIGHT;
    cam->pInSector = start->pInSector;
    cam->BuildMatrixFromAngles();
    if (cam->pRenderCamera) cam->pRenderCamera->SetMatrix(cam->matrix);
}

// The scene's fog colour in the renderer's word: red, green and blue in bits
// 16-23, 8-15 and 0-7, the fog start in the top byte.
uint32_t mainSequence_FogWord(const GameScene* s)
{
    auto byte = [](float v) {
        long n = std::lround(v);
        return static_cast<uint32_t>(n < 0 ? 0 : n > 255 ? 255 : n);
    };
    return byte(s->fogStart) << 24 | byte(s->fogColour[0]) << 16 | byte(s->fogColour[1]) << 8 | byte(s->fogColour[2]);
}

}  // namespace

namespace {

// An arrival through a teleporter: every member of the party stands next to
// the teleporter's arrival portal (its in-portal at end 1, else its
// out-portal), and a network host's clients there see it arrive.
void mainSequence_PlacePartyAtPortal(uint32_t location, int32_t teleporter, uint32_t end)
{
    if (teleporter < 0 || static_cast<uint32_t>(teleporter) >= MAX_TELEPORTS) return;
    const GameTeleport& t = gameTeleport_aTeleports[teleporter];
    GameThing* portal = gameThing_FindByGUID(end ? t.inPortal : t.outPortal);
    if (!STD_ASSERT(portal && portal->GetWorld() && portal->GetSector())) return;
    for (uint32_t i = 0; i < rpgParty.numMembers && i < MAX_PARTY_SIZE; ++i) {
        GamePlayer* p = rpgParty.aMembers[i];
        if (!p) continue;
        p->RemoveFromWorld();
        if (!p->PlaceNear(portal, 0.0f, nullptr, nullptr, GAMETHING_PLACE_PLACE | GAMETHING_PLACE_NOOUTPUT)) continue;
        p->UpdateFloor(1);
        if (netGame.IsServer()) netGame.SendPlayerEnter(p, GamePlacement{p->GetSector(), p->matrix}, location, 1);
    }
}

}  // namespace

int MainSequence::EnterLocation(uint32_t location, int32_t entry, int bRestoring, int32_t teleporter, uint32_t end)
{
    if (!STD_ASSERT(gameChronicle.bActive) || !STD_ASSERT(!bSceneActive)) return 0;
    if (location >= gameChronicle.numLocations) return 0;
    if (netGame.IsClient()) {
        if (!gameChronicle.LoadLocationClient(location)) return 0;
        gameChronicle.curLocation = location;
        // The map marks where this player has been, as the host's does.
        gameChronicle.aLocations[location].flags |= GAMELOCATION_FLAG_VISITED;
        mainSequence_ReleaseMessage(0);
        SetMode(MAINSEQUENCE_MODE_NETWAIT);
        // The scene starts when the host has placed this player's character.
        netGame.ReportLocationLoaded(location, entry);
        return 1;
    }
    // A possessed actor does not come along: the possession ends and control
    // goes back to the party's own player.
    if (GameActor* c = GetCurrentControl();
        c && c->AIIsPossessed() && rpgParty.pCurrent && rpgParty.pCurrent->pAIState) {
        c->RemoveEffectsByType(28, 0, 999999.9f, 1);
        SetCurrentControl(rpgParty.pCurrent);
    }
    if (!gameChronicle.LoadLocation(location, bRestoring)) return 0;
    GameLocation& l = gameChronicle.aLocations[location];
    if (!STD_ASSERT(l.pWorld)) return 0;
    gameChronicle.curLocation = location;
    // Restored games place the party themselves; the scene start places it
    // at any other entry.
    if (entry == MAINSEQUENCE_ENTRY_TELEPORT) mainSequence_PlacePartyAtPortal(location, teleporter, end);
    l.lastUsed = stdClock.gameTime;
    l.flags |= GAMELOCATION_FLAG_VISITED;
    StartScene(l.pWorld, entry);
    return 1;
}

void MainSequence::StartScene(GameWorld* pWorld, int32_t entry)
{
    if (!STD_ASSERT(pWorld) || !STD_ASSERT(!bSceneActive)) return;
    // The load is not a frame's time.
    stdClock.lastTime = platTime_GetMilliseconds();
    stdClock.gamePaused = 0;

    cui_EnterGame();
    worldEffects_ResetTwinkle();
    simAnimate_Open();
    simPlayer_RefreshControl();
    simExplosion_Open();
    rpgCastList_Open(pWorld);
    rpgParty.BeginScene(pWorld, entry);
    if (simCamera_pWorldCamera) simCamera_pWorldCamera->PlaceAtSceneStart(pWorld);
    mainSequence_PlaceCameraAtStart(pWorld, entry);
    rpgConversation_Open();
    if (gameMixer_pMixer) {
        gameMixer_pMixer->SetMusicMuted(0);
        gameMixer_pMixer->ForgetListenerSector();
    }

    GameScene* s = pWorld->pActiveScene ? pWorld->pActiveScene : pWorld->pStaticScene;
    if (s) {
        const float fogValues[3] = {s->fogColour[0], s->fogColour[1], s->fogColour[2]};
        if (funcMode_SetFog) funcMode_SetFog(s->fogMode, s->fogStart, s->fogEnd, fogValues);
        renderMain_fogColor = mainSequence_FogWord(s);
        if (RenderCamera* rc = simCamera_GetRenderCamera()) {
            rc->fFar = s->farDistance != 0.0f ? s->farDistance : 10000.0f;
            rc->BuildProjection();
        }
        if (s->musicName[0]) {
            if (GameSound* m = gameSound_Get(s->musicName, 1, 1)) {
                gameMixer_SetMusicVolume(static_cast<int32_t>(s->musicVolume));
                gameMixer_StartMusic(m);
                gameSound_Release(m, 0);  // the music holds its own reference
            }
        }
        if (s->ambientName[0]) {
            if (GameSound* a = gameSound_Get(s->ambientName, 1, 1)) {
                gameMixer_StartAmbient(a);
                gameSound_Release(a, 0);
                gameMixer_SetAmbientVolume(static_cast<int32_t>(s->ambientVolume));
            }
        }
    }

    mainSequence_ReleaseMessage(0);
    uiFloatText_ClearAll();
    // A document being read keeps the screen to itself.
    if (pWorld->pActiveScene && !cuiRead_IsOpen() && mainSequence_pTitleFont) {
        char key[40];
        stdString_Copy(key, sizeof key, pWorld->pActiveScene->fileName);
        if (char* dot = std::strrchr(key, '.')) *dot = 0;
        std::strncat(key, "S", sizeof key - std::strlen(key) - 1);
        const char* title = gameString_Get(key);
        if (title && std::strncmp(title, "<>", 2) != 0) {
            const int w = stdFont_GetStringWidth(mainSequence_pTitleFont, title);
            const uint32_t x = w > 0 && w < 640 ? static_cast<uint32_t>(640 - w) / 2 : 0;
            uiFloatText_Display(mainSequence_pTitleFont, title, 8000, 2000, 2000, 1, x, 400, 0.0f);
        }
    }
    GameScene* roomScene = pWorld->pStaticScene ? pWorld->pStaticScene : pWorld->pActiveScene;
    if (roomScene && gameMixer_pMixer) gameMixer_pMixer->SetRoomType(roomScene->roomType);

    mainSequence_ReleaseMessage(0);
    frameFlags = MAINSEQUENCE_FLAGS_GAME;
    if (gameMixer_pMixer) gameMixer_pMixer->ForgetListenerSector();
    mode = MAINSEQUENCE_MODE_GAME;
    // The panes show the character the player controls in this scene, and
    // an item held for a target comes back on the cursor.
    if (GameActor* pControl = GetCurrentControl()) {
        cui_RefreshPanes(pControl);
        if (pControl->pHandItem) cui_ResetCursor();
    }
    bSceneActive = 1;
    simThing_FindFloors(pWorld);
    // Every scene start of a single-player or hosted game saves into slot 0,
    // except the entry of a game just restored (it is that save already).
    if (!netGame.IsClient() && !mainSave_bRestoredEntry) {
        saveSlotRequested = 0;
        // A player whose autosave failed must not count on it.
        if (!SaveGame() && cuiStatusBar_pOutput)
            UiTextBox::Printf(cuiStatusBar_pOutput, "%s", gameString_Get("SPLOADSAVE_SAVEFAILED"));
        saveSlotRequested = UINT32_MAX;  // none
    }
    if (!netGame.IsClient()) codexMessage_SendBeginScene(pWorld, rpgParty.pCurrent ? rpgParty.pCurrent->guid : 0);
}

void MainSequence::EndScene(GameWorld* pWorld)
{
    STD_ASSERT(gameChronicle.bActive);
    STD_ASSERT(bSceneActive);
    worldEffects_ClearDecals();
    simParticle_Close();
    gameMixer_StopMusic();
    gameMixer_StopAmbient();
    if (gameMixer_pMixer) gameMixer_pMixer->StopAll();
    codexMessage_SendEndScene(pWorld, 0);
    if (simCamera_pWorldCamera) simCamera_pWorldCamera->ClearTargets();
    simPlayer_Close(pWorld);
    rpgConversation_Close();
    rpgParty.EndScene();
    rpgCastList_Close();
    simExplosion_Close();
    simAnimate_Close();
    // A jump made while the map is up leaves it behind with the location.
    cuiMap_Close();
    bSceneActive = 0;
}

void MainSequence::EndRunningGame()
{
    gameMixer_StopMusic();
    gameMixer_StopAmbient();
    if (pStatusBar) pStatusBar->CloseAll();
    // None of this game's messages or chat goes on into the next one, which a
    // network player may join without a chronicle start of its own.
    cui_ResetStatusBar();
    if (netLobby.IsOpen()) netLobby.LeaveGame();
    if (gameChronicle.bActive) {
        if (bSceneActive) EndScene(gameChronicle.GetWorld(gameChronicle.curLocation));
        gameTeleport_Close();
        gameChronicle.Reset();
    }
    STD_ASSERT(!gameChronicle.bActive && !bSceneActive);
    rpgParty.RemoveAll();
    rpgParty.Clear();
    // A possessed actor held is gone with its world.
    SetCurrentControl(nullptr);
    uiCursor_pCurIcon = nullptr;
    rpgQuest_Clear();
    rpgConversation_Reset();
    if (rpgBuySell_bStartup) rpgBuySell_Reset();
    // The timed messages of a game that ends are not printed into a game
    // loaded after it, nor into the next new one.
    gameMessage_Clear();
    // Nor does a location's title, or any floating text of the game, stand
    // over the menus that follow it (a saved game refused as it was entered
    // showed its title over the main menu).
    uiFloatText_ClearAll();
    // What scripts set goes with the game; the player's own casting and
    // quick-use choices stand for the next one.
    aiMain_dwMainFlags = 0;
    gameOptions.ApplyControls();
    mainSave_ClearCurrent();
    mainSave_bTimersPending = 0;
}

int MainSequence::RestartAtReviveLocation()
{
    mainSequence_bootStage = MAINSEQUENCE_BOOT_RUNNING;
    // The game begins with no location state of another, except a restored
    // saved game's, which the working folder holds.
    if (!(netGame.gameFlags & NETGAME_FLAG_SAVEDGAME)) mainSave_ResetCurrent();
    cui_ResetStatusBar();
    stdClock.ResetGame();
    if (!STD_ASSERT(!bSceneActive)) return 0;
    if (simCamera_pWorldCamera) {
        simCamera_pWorldCamera->Reset();
        simCamera_pWorldCamera->ClearAllEffects();
    }
    if (netPlayer_pLocalPlayer && netGame.Local().IsConnected()) rpgParty.AddLocalNetPlayer();
    if (netGame.IsServer()) {
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        netGame.sessionState = NETGAME_SESSION_INPROGRESS;
        netGame.SendPlayerTable(0);
    }
    return EnterLocation(gameChronicle.reviveLocation, static_cast<int32_t>(gameChronicle.reviveEntry), 0, -1, 0);
}

int MainSequence::PlayMovie(const char* pName, uint32_t flags, CodexScript* pScript, uint32_t arg)
{
    if (mainPlatform_bCutscenes && mainVideo_PlayFullScreen(pName, flags, pScript, arg)) {
        if (gameMixer_pMixer) gameMixer_pMixer->StopAll();
        mainSequence_ReleaseMessage(0);
        frameFlags = MAINSEQUENCE_FLAGS_MOVIE;
        mode = MAINSEQUENCE_MODE_MOVIE;
        return 1;
    }
    if (pScript) codexMessage_SendVideoEnded(pScript, arg);
    return 0;
}

namespace {

// An end-game message: a floating text in the default font for two hours,
// with the line that tells the player how to go on.
void mainSequence_ShowEndGame(const char* pText, const char* pPressKey)
{
    uiFloatText_ClearAll();
    StdFont* font = uiFloatText_pDefaultFont;
    if (!font || !pText) return;
    // A floating text is as wide as the text it is made with: made with both
    // lines (split at the line feed), it is wide enough for the second line
    // too, which a longer key would otherwise have cut short. The message is
    // copied first: both texts may come from the one string buffer.
    char both[512];
    const int n = std::snprintf(both, sizeof both, "%s\n", pText);
    if (n > 0 && static_cast<size_t>(n) < sizeof both)
        std::snprintf(both + n, sizeof both - static_cast<size_t>(n), "%s", gameString_Get(pPressKey));
    // It stands at (20, 430), its box a line taller than its two lines; in a
    // type so tall that the box would reach past the top of the screen it is
    // lowered just enough that its first line shows whole.
    const uint32_t boxHeight = 3u * font->lineHeight;
    const uint32_t top = static_cast<uint32_t>(UIMAIN_HEIGHT);
    const uint32_t y = boxHeight + 430u <= top ? 430u : (boxHeight < top ? top - boxHeight : 0u);
    mainSequence_pMessage = uiFloatText_Display(font, both, 7200000, 500, 0, 2, 20, y, 0.0f);
    // The credits, a script or a scene change may clear every floating text
    // while the message stands: the handle then forgets it.
    if (mainSequence_pMessage) mainSequence_pMessage->ppHandle = &mainSequence_pMessage;
}

}  // namespace

int MainSequence::DoEndGame(uint32_t reason)
{
    const bool bSession = netGame.Local().state != 0;
    switch (reason) {
        case MAINSEQUENCE_ENDGAME_FINISHED:
            if (!bSession) {
                RequestMainMenu(1);
                return 1;
            }
            mainSequence_ShowEndGame(gameString_Get("RPG_ENDGAME_MULTIPLAYER"), "RPG_ENDGAME_PRESSESC");
            return 1;
        case MAINSEQUENCE_ENDGAME_PARTYDEAD:
            if (!bSession && !mainSequence_pMessage)
                mainSequence_ShowEndGame(gameString_Get("RPG_ENDGAME_PARTYDEAD"), "RPG_ENDGAME_PRESSESC");
            return 1;
        case MAINSEQUENCE_ENDGAME_HUMANITY: {
            char names[256] = "";
            if (bSession) {
                // In a session the game goes on: the host sends every player
                // whose humanity is gone into frenzy, and the one at this
                // machine is told.
                auto lost = [](const GameActor* a) {
                    return a && (a->actorType == 0 || a->actorType == 1) && a->stats[RPG_STAT_HUMANITY] == 0.0f;
                };
                if (netGame.IsServer()) {
                    for (NetPlayer& p : netGame.aPlayers) {
                        if (!p.IsConnected() || !lost(p.pActor)) continue;
                        p.pActor->ClearEffects(1);
                        p.pActor->Frenzy(0);
                    }
                }
                GameActor* me = netGame.Local().pActor;
                if (!lost(me)) return 0;
                gameString_AppendArgument(names, sizeof names, 'P', me->GetName());
                mainSequence_ShowEndGame(gameString_Format("RPG_ENDGAME_HUMANITYLOST", names), "RPG_ENDGAME_PRESSESCMP");
                return 0;
            }
            for (uint32_t i = 0; i < rpgParty.numMembers; ++i) {
                GamePlayer* p = rpgParty.aMembers[i];
                if (!p) continue;
                p->actorFlags |= ACTOR_FLAG_DEAD;
                if (p->stats[RPG_STAT_HUMANITY] != 0.0f) continue;
                gameString_AppendArgument(names, sizeof names, 'P', p->GetName());
                p->PlayHeadMotion(6, 0);  // the frenzy on its face
            }
            mainSequence_ShowEndGame(gameString_Format("RPG_ENDGAME_HUMANITYLOST", names), "RPG_ENDGAME_PRESSESC");
            return 1;
        }
        default: return 0;
    }
}
