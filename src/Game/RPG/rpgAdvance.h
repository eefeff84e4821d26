#pragma once
// Advancement: one player at a time spends experience on base stats and
// discipline levels, with an undo back to the start of its turn; and ranks,
// gained by total experience.

#include <cstdint>

class GamePlayer;
struct RpgDisciplineInstance;

int rpgAdvance_Startup();
void rpgAdvance_Shutdown();
extern uint32_t rpgAdvance_bStartup;
// The player whose turn it is; null while advancement does not run.
extern GamePlayer* rpgAdvance_pPlayer;

// The state of the player as its turn began.
struct RpgAdvanceSnapshot {
    GamePlayer* pPlayer = nullptr;
    uint32_t experience = 0;
    uint32_t totalExperience = 0;
    float baseStats[19] = {};
    float stats[19] = {};
    RpgDisciplineInstance* pDisciplines = nullptr;  // copies, in list order
};
extern RpgAdvanceSnapshot rpgAdvance_snap;

void rpgAdvance_Begin(GamePlayer* pPlayer);
void rpgAdvance_BeginHost();
void rpgAdvance_End(int bFinish);
int rpgAdvance_Next();
// A player that goes takes its turn and its snapshot with it: the next
// player's turn begins, or advancement ends when none is left.
void rpgAdvance_PlayerGone(GamePlayer* pPlayer);

void rpgAdvance_TakeSnapshot(GamePlayer* pPlayer);
void rpgAdvance_DropSnapshot(GamePlayer* pPlayer);
void rpgAdvance_Undo(GamePlayer* pPlayer);

// Experience a raise costs; -1 when it cannot be made.
int32_t rpgAdvance_GetStatCost(const GamePlayer* pPlayer, int stat);
int rpgAdvance_RaiseStat(GamePlayer* pPlayer, int stat);
int32_t rpgAdvance_GetDisciplineCost(const GamePlayer* pPlayer, const char* pName);
int rpgAdvance_RaiseDiscipline(GamePlayer* pPlayer, const char* pName);
