#include "support/testGame.h"

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMessage.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgText.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simAnimate.h"
#include "Game/Sim/simExplosion.h"
#include "Game/UI/cui.h"
#include "Game/World/worldEffects.h"

void testGame_CloseGameModules()
{
    mainSequence.bGameOpened = 0;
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
    worldEffects_Shutdown();
    codexMain_Shutdown();
    simExplosion_Shutdown();
    simAnimate_Shutdown();
    gameLib_Shutdown();
}
