#pragma once
// The console's commands for the world, the story and the characters, and
// the cheat switches they set that other modules read. Each handler gets the
// rest of the console line after its word (null when nothing follows) and
// prints into the status bar's message box; a command that acts on the
// controlled actor does nothing without one.

#include <cstddef>
#include <cstdint>

// Free casting: bit 0x1 makes casting cost nothing, bit 0x2 waives the stat
// requirements; the console sets or clears both together.
extern uint32_t gameCheats_dwCasting;
// Bit 0x1: items skip their stat requirements.
extern uint32_t gameCheats_bNoItemStatChecks;
// Bit 0x1 combat messages, bit 0x2 free ammunition: the one word combat and
// the weapons read as mainPlatform_combatFlags.
extern uint32_t& gameCheats_dwCombat;
constexpr uint32_t GAMECHEATS_COMBAT_MESSAGES = 0x1;
constexpr uint32_t GAMECHEATS_COMBAT_FREEAMMO = 0x2;

// Every switch and limit back to its start.
void gameCheats_Reset();

// The first word of a command's arguments (blanks and tabs end it), cut to
// the buffer; false when there is none.
bool gameCheats_GetWord(const char* pArgs, char* out, size_t size);

// World and story.
int gameCheats_AddThing(const char* pArgs);
int gameCheats_WhereIs(const char* pArgs);
int gameCheats_Jump(const char* pArgs);
int gameCheats_ChangeScene(const char* pArgs);
int gameCheats_SceneList(const char* pArgs);
int gameCheats_ChangeChronicle(const char* pArgs);
int gameCheats_GetCLS(const char* pArgs);
int gameCheats_GetChronFlag(const char* pArgs);
int gameCheats_SetChronFlag(const char* pArgs);
int gameCheats_ClearChronFlag(const char* pArgs);
int gameCheats_Advance(const char* pArgs);
int gameCheats_Read(const char* pArgs);
int gameCheats_EndGame(const char* pArgs);
int gameCheats_MaxOpenedLocs(const char* pArgs);
int gameCheats_Totals(const char* pArgs);
int gameCheats_EnemyCount(const char* pArgs);
int gameCheats_StCmd(const char* pArgs);
int gameCheats_StCmd2(const char* pArgs);

// Characters and rules.
int gameCheats_Cash(const char* pArgs);
int gameCheats_DropCash(const char* pArgs);
int gameCheats_God(const char* pArgs);
int gameCheats_AI(const char* pArgs);
int gameCheats_AITrace(const char* pArgs);
int gameCheats_FreeCasting(const char* pArgs);
int gameCheats_NoItemStatChecks(const char* pArgs);
int gameCheats_FreeAmmo(const char* pArgs);
int gameCheats_CombatMessages(const char* pArgs);
int gameCheats_AddDiscipline(const char* pArgs);
int gameCheats_AddAllDisciplines(const char* pArgs);
int gameCheats_CastDiscipline(const char* pArgs);
int gameCheats_Revive(const char* pArgs);
int gameCheats_StakeMe(const char* pArgs);
int gameCheats_FrenzyMe(const char* pArgs);
int gameCheats_KillMe(const char* pArgs);
int gameCheats_DamageMe(const char* pArgs);
int gameCheats_DiseaseMe(const char* pArgs);
int gameCheats_PoisonMe(const char* pArgs);
int gameCheats_EmbraceMe(const char* pArgs);
int gameCheats_ShapeShift(const char* pArgs);
int gameCheats_XP(const char* pArgs);
int gameCheats_Speed(const char* pArgs);
int gameCheats_Advancement(const char* pArgs);
int gameCheats_Aura(const char* pArgs);
int gameCheats_Vault(const char* pArgs);
int gameCheats_SetSoak(const char* pArgs);
int gameCheats_SetDetect(const char* pArgs);
int gameCheats_SetHide(const char* pArgs);
int gameCheats_Team(const char* pArgs);
int gameCheats_AutoSwitchTest(const char* pArgs);
int gameCheats_Pack(const char* pArgs);
int gameCheats_Rename(const char* pArgs);
int gameCheats_Humanity(const char* pArgs);
int gameCheats_Ping(const char* pArgs);
