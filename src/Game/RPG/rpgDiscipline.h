#pragma once
// Discipline groups, disciplines and casting.

#include <cstdint>

// Until the module is built these only keep its started flag.
int rpgDiscipline_Startup();
void rpgDiscipline_Shutdown();
extern uint32_t rpgDiscipline_bStartup;

#include <cstdint>

class GameActor;
class GameThing;

struct RpgDisciplineEntry {
    char name[32];

    // Whether the caster may cast the discipline on the thing.
    bool CanTarget(const GameActor* pCaster, const GameThing* pTarget) const;
};

struct RpgDisciplineInstance {
    uint32_t flags = 0;
    uint32_t useCount = 0;
    int32_t level = -1;
    uint32_t slot = 0;
    void* pCodex = nullptr;
    RpgDisciplineEntry* pEntry = nullptr;
    RpgDisciplineInstance* pNext = nullptr;
};

// The entry of that name (without regard to case), or null.
RpgDisciplineEntry* rpgDiscipline_FindEntry(const char* pName);
// Adds an entry to the table, as the discipline file reader does.
RpgDisciplineEntry* rpgDiscipline_AddEntry(const char* pName);
void rpgDiscipline_Reset();
void rpgDiscipline_FreeInstances(RpgDisciplineInstance* pFirst);
