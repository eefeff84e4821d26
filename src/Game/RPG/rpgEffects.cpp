#include "Game/RPG/rpgEffects.h"
#include "Game/Gamelib/gameActor.h"
#include "base/stdDebug.h"

uint32_t rpgEffects_bStartup = 0;

int rpgEffects_Startup()
{
    rpgEffects_bStartup = 1;
    return 1;
}

void rpgEffects_Shutdown()
{
    rpgEffects_bStartup = 0;
}

// With no effect table every name is unknown: nothing is added.
uint32_t GameActor::AddEffectByLevel(const char*, uint32_t, int32_t, uint32_t, uint32_t, int32_t, float) { return 0; }

void GameActor::ClearEffects(int) {
    while (pEffects) {
        RpgEffectInstance* next = pEffects->pNext;
        delete pEffects;
        pEffects = next;
    }
}

// No instance carries a name while nothing can be added.
int GameActor::RemoveEffectByName(const char* pEffect) { return STD_ASSERT(pEffect) ? 0 : 0; }

void GameActor::ReapplyEffects() {}

float GameActor::ComputeEffectsValue(uint32_t effectType, uint32_t) const {
    switch (effectType) {
        case 17: case 18: case 29: case 30: case 31: case 36: case 37: case 38: case 39: case 40: return 1.0f;
        default: return 0.0f;
    }
}
