#pragma once
// Attacks, hits and missiles. The actor's combat operations are declared
// with the actor (GameActor::ActionAttack, ReleaseWeapon and their kin) and
// defined in simCombat.cpp, with the module functions below.

#include <cstdint>

#include "math/mathMatrix.h"

class GameActor;
class GameThing;
class GameWeapon;
class GameProjectile;
struct GameTemplate;

// Weapon mode flags the attacks read.
constexpr uint32_t SIMCOMBAT_MODE_RANGED = 0x1;
constexpr uint32_t SIMCOMBAT_MODE_REPEATING = 0x4;
constexpr uint32_t SIMCOMBAT_MODE_STAKE = 0x8;
constexpr uint32_t SIMCOMBAT_MODE_DOUBLEDAMAGE = 0x10;  // against actors with actor flag 0x400
constexpr uint32_t SIMCOMBAT_MODE_UTILITY = 0x20;
constexpr uint32_t SIMCOMBAT_MODE_THROWABLE = 0x1000;
constexpr uint32_t SIMCOMBAT_MODE_NOSTRENGTH = 0x10000;

// A to-hit margin above this is a critical: double damage, and a stake may strike.
constexpr int32_t SIMCOMBAT_CRITICAL_MARGIN = 60;

// Actor flag: weapons with SIMCOMBAT_MODE_DOUBLEDAMAGE deal it double.
constexpr uint32_t SIMCOMBAT_ACTOR_WEAKTOWEAPON = 0x400;

// mainPlatform_combatFlags bit 0 (console "combatmessages"): every hit
// prints its combat log line.
constexpr uint32_t SIMCOMBAT_FLAG_COMBATMESSAGES = 0x1;

// Foley modes of combat.
constexpr uint32_t SIMCOMBAT_FOLEY_SWING = 5;
constexpr uint32_t SIMCOMBAT_FOLEY_SWING2 = 6;
constexpr uint32_t SIMCOMBAT_FOLEY_IMPACT = 7;  // plus the sound type of what is struck
constexpr uint32_t SIMCOMBAT_FOLEY_EMPTY = 17;
constexpr uint32_t SIMCOMBAT_FOLEY_FIRE = 22;
constexpr uint32_t SIMCOMBAT_FOLEY_SURFACEHIT = 28;  // plus the surface material's sound
constexpr uint32_t SIMCOMBAT_FOLEY_ATTACKGRUNT = 86;

// A uniform draw in [0, 1] from the standard random integer.
float simCombat_Random();

float simCombat_ComputeDamage(GameActor* pAttacker, GameWeapon* pWeapon);
GameProjectile* simCombat_FireWeapon(GameWeapon* pWeapon, const Matrix34* pMatrix, GameActor* pOwner);
GameProjectile* simCombat_CreateProjectile(GameTemplate* pProjTemplate, const Matrix34* pMatrix,
                                           GameThing* pReferenceThing, uint32_t ownerGUID);
int simCombat_ProjectileTouch(GameProjectile* pProjectile, GameThing* pHit);
// The combat log line of a hit, while combat messages are on.
void simCombat_LogHit(GameThing* pSource, GameThing* pVictim, float damage, float dealt, float multiplier);
// The log line itself (empty when there is no attacker); tests read it.
const char* simCombat_FormatHit(GameThing* pSource, GameThing* pVictim, float damage, float dealt, float multiplier);
