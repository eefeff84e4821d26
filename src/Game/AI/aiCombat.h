#pragma once
// The AI's fighting choices: health and blood thresholds scaled by a party
// member's stance, the fighting strength and the odds around an actor, the
// combat steps, and the choice among its disciplines and items.

#include <cstdint>

class GameActor;

// The lists a discipline or item pick fills; a pick beyond them keeps the first ones.
constexpr uint32_t AICOMBAT_MAXCANDIDATES = 128;
// The odds count the actors within this distance.
constexpr float AICOMBAT_ODDSRADIUS = 512.0f;

// Rows of the party-stance scale.
enum : int {
    AISCALE_HEALTH = 0,  // low blood, very low and low health
    AISCALE_DAMAGE = 1,  // high damage
    AISCALE_BUFF = 2,    // strengthening chance and blood reserve
    AISCALE_OFFENSE = 3, // offensive chance
};

// Discipline categories of the AI.
constexpr uint32_t AICAT_HEAL = 1;
constexpr uint32_t AICAT_BUFF = 2;
constexpr uint32_t AICAT_OFFENSE = 10;

void aiCombat_Startup();
void aiCombat_Shutdown();
// The party stance of a player that is a party member, else -1.
int aiCombat_PartyModeOf(const GameActor* pActor);
// The odds for own and enemy strength sums.
uint32_t aiCombat_OddsOf(int64_t own, int64_t enemy);
