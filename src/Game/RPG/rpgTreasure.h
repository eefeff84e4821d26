#pragma once
// Treasure classes and the items they make.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgTreasure_Startup();
void rpgTreasure_Shutdown();
extern uint32_t rpgTreasure_bStartup;

#include <cstdint>
class GameThing;
struct GameItemEffect;
// A new item thing of the class, or null (no classes are known yet).
GameThing* rpgTreasure_CreateTreasure(uint32_t treasureClass, int bFirst, int bUseSeed, uint32_t seed);
uint32_t rpgTreasure_GetEffectPrice(const GameItemEffect* pEffect, uint32_t amount);
