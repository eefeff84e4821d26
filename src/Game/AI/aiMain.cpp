#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "base/stdClock.h"

uint32_t aiMain_bStartup = 0;

int aiMain_Startup()
{
    aiMain_bStartup = 1;
    return 1;
}

void aiMain_Shutdown()
{
    aiMain_bStartup = 0;
}

uint32_t aiMain_dwMainFlags = 0;

// No AI class files are read yet, so no name finds a class.
AIClass* aiMain_GetClass(const char*) { return nullptr; }

void AIClass::Release(AIClass* pClass) {
    if (pClass && pClass->refCount) --pClass->refCount;
}

void AIPetList::ReleaseAll(AIPetList* pList) {
    if (pList) pList->pFirst = nullptr;
}

void GameActor::CreateAIState() {
    if (!pAIClass || pAIState) return;
    pAIState = new AIState();
    pAIState->pClass = pAIClass;
}

bool GameActor::AIIsFrenzied() const { return pAIState && pAIState->mode == AISTATE_MODE_FRENZY; }

void AIState::OnPathBlocked()
{
    // Actors that would make way hear of it once the AI's events exist; the
    // time is noted for the think loop.
    if (mode == 1) pathBlockedTime = stdClock.gameTime;
}
