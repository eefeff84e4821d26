#pragma once
// Feeding and staking (the GameActor members are declared with the actor).
#include <cstdint>

class GameActor;

// A staked actor frees itself after this much game time.
constexpr uint32_t RPGFEED_STAKE_MS = 20000;
// The AI mode of a mesmerized actor: it is fed upon without a roll.
constexpr uint32_t AISTATE_MODE_MESMERIZED = 10;

// The feeder's chance in percent (5 to 95) of embracing the victim.
float rpgFeed_Chance(const GameActor* pFeeder, const GameActor* pVictim);
