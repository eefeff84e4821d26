#pragma once
// Quests.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgQuest_Startup();
void rpgQuest_Shutdown();
extern uint32_t rpgQuest_bStartup;

// Unloads every quest (none are kept yet).
void rpgQuest_Reset();
void rpgQuest_Clear();
// The quest part of the chronicle's saved section. With no quests kept there
// is nothing to write or read: both give 1.
int rpgQuest_Save(uint32_t file, uint32_t arg);
int rpgQuest_Restore(uint32_t file, uint32_t arg);
