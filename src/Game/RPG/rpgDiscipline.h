#pragma once
// Discipline groups, disciplines and casting.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgDiscipline_Startup();
void rpgDiscipline_Shutdown();
extern uint32_t rpgDiscipline_bStartup;
