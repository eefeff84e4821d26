/*
 * Starts and stops the game inside a test process, and helps tests look into it.
 * testGame_StartSample sets the startup globals, runs Startup and then three frames;
 * testGame_StopSample undoes this and should follow a failed start too. These globals outlive a
 * test, so both ends reset them.
 */
#include "support/testGame.h"

#include <cstdio>
#include <cstring>

#include "support/kfdWriter.h"
#include "support/tempDataTree.h"

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simExplosion.h"
#include "Game/Sim/simParticle.h"
#include "Game/World/worldEffects.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"

void testGame_CloseGameModules()
{
    // testGame_StopSample reads this flag, so after this call an opened game alone no longer makes
    // it run Shutdown.
    mainSequence.bGameOpened = 0;
    mainSequence_ShutdownGameModules();
    worldEffects_Shutdown();
    codexMain_Shutdown();
    simExplosion_Shutdown();
    simParticle_Shutdown();
    simAnimate_Shutdown();
    gameLib_Shutdown();
}

GameActor* testGame_FindActor(GameWorld* w, const char* pTemplate)
{
    for (GameThing* t = w ? w->pWorldThings : nullptr; t; t = t->pNextInWorld)
        if (t->IsActor() && !std::strcmp(t->templateName, pTemplate)) return static_cast<GameActor*>(t);
    return nullptr;
}

bool testGame_StartSample(const char* pCommandLine, const char* pUserDir, void (*pfnBeforeFrame)())
{
    mainPlatform_ResetStartup();
    mainPlatform_ParseCommandLine(pCommandLine);
    mainPlatform_SetDefaultChronicle();
    // Past the main menu, straight into the new game, as "-auto" goes.
    mainPlatform_bAutoStart = 1;
    std::snprintf(mainPlatform_userDir, sizeof mainPlatform_userDir, "%s", pUserDir ? pUserDir : "");
    std::snprintf(renderOptions.driver, sizeof renderOptions.driver, "%s", "recorddriver.dll");
    // A fresh object drops whatever an earlier start left in it. The boot stage is a variable of
    // its own and has to be set back separately.
    mainSequence = MainSequence{};
    mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
    if (mainSequence.Startup() != 1) return false;
    // The first frame opens the game and posts the new game, which the
    // frame's end starts; the next frames run the first location.
    for (int i = 0; i < 3; ++i) {
        if (pfnBeforeFrame) pfnBeforeFrame();
        mainSequence.Frame(0);
    }
    return mainSequence.mode == MAINSEQUENCE_MODE_GAME;
}

void testGame_StopSample()
{
    // Either flag is enough: a start that failed after the renderer came up still has something to
    // shut down.
    if (mainSequence.bGameOpened || renderMain_bStartup) mainSequence.Shutdown();
    mainPlatform_bChronicleArg = 0;
    mainPlatform_userDir[0] = 0;
}

bool testGame_WriteFrontEndLayouts(TempDataTree& tree)
{
    // The version line floats in the default font.
    KfdFontSource font;
    font.lineHeight = 8;
    for (unsigned c = 33; c < 127; ++c) font.glyphs[c] = kfdWriter_MakeGlyph(4, 6, 255, 6);
    // The space has no glyph made for it, just an advance, so it takes up width without drawing.
    font.glyphs[' '].advance = 6;
    // The chain stops at the first file that cannot be written, and the result is then false.
    return tree.Write("Ui/DefaultFont15.kfd", kfdWriter_Write(font)) && tree.WriteText("Ui/MainMenu.kui", "name=MainMenu\n") && tree.WriteText("Ui/Sp.kui", "name=Sp\n") &&
           tree.WriteText("Ui/Credits.kui", "name=Credits\n");
}
