#include "Game/Main/mainSequence.h"

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainVideo.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netMain.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/World/worldEffects.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Script/script.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "Game/Gamelib/gameChronicle.h"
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
#include "Game/Sim/simControl.h"
#include "Game/Sim/simExplosion.h"
#include "Game/Sim/simKeyframe.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiMain.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdMemory.h"
#include "base/stdInput.h"
#include "platform/platTime.h"

MainSequence mainSequence;

RenderCanvas* mainSequence_pCanvas = nullptr;
uint32_t mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
UiFloatText* mainSequence_pMessage = nullptr;
StdFont* mainSequence_pTitleFont = nullptr;
float mainSequence_listener[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
uint32_t mainSequence_frameSteps = 0;
uint32_t gameLib_bStartup = 0;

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
}

}  // namespace

void mainSequence_ReleaseMessage(uint32_t bAlreadyFreed)
{
    // Floating texts belong to the cursor module, not built yet; the pointer
    // stays null until then, so there is nothing to destroy.
    (void)bAlreadyFreed;
    mainSequence_pMessage = nullptr;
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
    // The x87 control words of the original build are not needed: the fast
    // float conversions round by their own code.
    gameOptions.Load();
    stdDebug_Startup();
    stdFile_Startup();
    gameString_Startup();
    if (!mainPlatform_Start()) return 0;
    if (!renderMain_Startup()) return 0;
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
    // mainSave_Startup
    codexMain_Startup();
    script_RegisterAllNatives();
    simAnimate_Startup();
    // simPlayer_Startup(current world), simParticle_Startup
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
    // mainSequence_pTitleFont = uiResource_GetFont(5)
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
            // Empty the working save folder, forget the message and the floating
            // texts, clear the camera's effects, reset quests and party and start
            // mainPlatform_chronicleName (the chronicle flow) here.
            mainSequence_ReleaseMessage(1);
            mainSequence_ReleaseMessage(0);
            frameFlags = MAINSEQUENCE_FLAGS_GAME;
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
        // "Sector freeze %d" (the bit's value) goes to the game-message box once the status bar is built.
    }
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_O)) mainPlatform_debugFlags ^= 0x10;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_M)) mainPlatform_debugFlags ^= 0x8;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_R)) mainPlatform_debugFlags ^= 0x20;
    if (mainSequence_Pressed(MAINSEQUENCE_KEY_T)) {
        // "TMU %d: Mem: %d  Frame: %d  XFer: %d" for units 0 and 1 goes to the
        // game-message box once the status bar is built.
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
        // simControl_ProcessInput (player control)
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
        if (gameMixer_pMixer) {
            Matrix34 listener = gameMixer_pMixer->listener;
            GameSector* pListenerSector = nullptr;
            if (simCamera_pWorldCamera) {
                listener = simCamera_pWorldCamera->matrix;
                GameActor* pControl = GetCurrentControl();
                if (pControl && (mode == MAINSEQUENCE_MODE_GAME || mode == MAINSEQUENCE_MODE_PAUSED)) {
                    listener.pos = pControl->matrix.pos;
                    pListenerSector = pControl->GetSector();
                }
            }
            gameMixer_pMixer->Update(stdClock.realDeltaSec, &listener, pListenerSector);
        }
        steps |= MAINSEQUENCE_FRAME_SOUND;
    }

    mainVideo_UpdatePlaybacks();  // always

    if (flags & MAINSEQUENCE_FRAME_CHRONICLE) {
        // GameChronicle::Update: the world's update ends with the camera's,
        // the chronicle's with the timed messages.
        if (simCamera_pWorldCamera) simCamera_pWorldCamera->Update();
        gameMessage_Update();
        steps |= MAINSEQUENCE_FRAME_CHRONICLE;
    }

    if (flags & MAINSEQUENCE_FRAME_NETWORK) {
        netMain_Update();
        steps |= MAINSEQUENCE_FRAME_NETWORK;
    }

    if (!bInactive) {
        if (flags & MAINSEQUENCE_FRAME_WORLD) {
            // worldRender_Draw(the current location's world, {the world camera's
            // render camera, its pInSector}) once the chronicle and the world
            // camera exist.
            steps |= MAINSEQUENCE_FRAME_WORLD;
        }
        if (flags & MAINSEQUENCE_FRAME_SCREENS) {
            cui_Update();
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

    // GameChronicle::ApplySceneChanges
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

void MainSequence::ProcessRequest()
{
    // The requests themselves (main menu, load, save, change location, ...)
    // come with the chronicle flow; until then a request is dropped.
    request = 0;
}

void MainSequence::Shutdown()
{
    bGameOpened = 0;
    mainSequence_pTitleFont = nullptr;
    if (netGame.Local().state != 0) netGame.Close();
    // With an active chronicle: end the running scene (MainSequence::EndScene),
    // bSceneActive = 0, close the teleporters, GameChronicle::Reset.
    bSceneActive = 0;
    // Pending things go while the modules their teardown calls still run.
    if (gameThing_bStartup) gameThing_FreePending();

    netMain_Shutdown();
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
    cui_Shutdown();
    gameFoley_Shutdown();
    gameMixer_Shutdown();
    // The mixer goes before the movies: mainVideo_Shutdown must close a movie
    // still open without reaching the mixer's sound driver once it is down.
    mainVideo_Shutdown();
    worldEffects_Shutdown();
    codexMain_Shutdown();
    simExplosion_Shutdown();
    // simParticle_Shutdown
    simAnimate_Shutdown();
    gameOptions.Save();
    gameLib_Shutdown();
    simCamera_Shutdown();
    renderMain_Shutdown();
    // mainSave_Shutdown
    mainPlatform_Stop();
    gameString_Shutdown();
    stdFile_Shutdown();
    // The canvas is a plain record: freeing it after the renderer is shut down touches no driver.
    renderMain_FreeCanvas(mainSequence_pCanvas);
    mainSequence_pCanvas = nullptr;
    // Bitmaps are memory only: freeing them after the renderer is down reaches no driver.
    stdBitmap_Shutdown();
    stdMemory_Shutdown();
}
