#include "support/testGame.h"

#include "Game/Codex/codexMain.h"
#include "Game/Main/mainSequence.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simExplosion.h"
#include "Game/Sim/simParticle.h"
#include "Game/World/worldEffects.h"

void testGame_CloseGameModules()
{
    mainSequence.bGameOpened = 0;
    mainSequence_ShutdownGameModules();
    worldEffects_Shutdown();
    codexMain_Shutdown();
    simExplosion_Shutdown();
    simParticle_Shutdown();
    simAnimate_Shutdown();
    gameLib_Shutdown();
}
