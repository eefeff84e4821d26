#pragma once
// The effect table and effect instances.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgEffects_Startup();
void rpgEffects_Shutdown();
extern uint32_t rpgEffects_bStartup;

#include <cstdint>

struct RpgEffectInstance {
    uint32_t words[10] = {};
    RpgEffectInstance* pNext = nullptr;
};
