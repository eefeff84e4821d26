#include "Game/RPG/rpgDiscipline.h"
#include <memory>
#include <vector>
#include "Game/Gamelib/gameActor.h"
#include "base/stdString.h"

uint32_t rpgDiscipline_bStartup = 0;

int rpgDiscipline_Startup()
{
    rpgDiscipline_bStartup = 1;
    return 1;
}

namespace {
std::vector<std::unique_ptr<RpgDisciplineEntry>> g_entries;
}

void rpgDiscipline_Shutdown()
{
    g_entries.clear();
    rpgDiscipline_bStartup = 0;
}

RpgDisciplineEntry* rpgDiscipline_FindEntry(const char* pName) {
    if (!pName) return nullptr;
    for (auto& e : g_entries)
        if (stdString_CompareNoCase(e->name, pName) == 0) return e.get();
    return nullptr;
}

RpgDisciplineEntry* rpgDiscipline_AddEntry(const char* pName) {
    if (!pName || !pName[0]) return nullptr;
    if (RpgDisciplineEntry* e = rpgDiscipline_FindEntry(pName)) return e;
    auto e = std::make_unique<RpgDisciplineEntry>();
    stdString_Copy(e->name, sizeof(e->name), pName);
    g_entries.push_back(std::move(e));
    return g_entries.back().get();
}

void rpgDiscipline_Reset() { g_entries.clear(); }

void rpgDiscipline_FreeInstances(RpgDisciplineInstance* p) {
    while (p) {
        RpgDisciplineInstance* next = p->pNext;
        delete p;
        p = next;
    }
}

RpgDisciplineInstance* GameActor::AddDiscipline(const char* pName, int flag) {
    RpgDisciplineEntry* e = rpgDiscipline_FindEntry(pName);
    if (!e) return nullptr;
    RpgDisciplineInstance* d = new RpgDisciplineInstance();
    d->pEntry = e;
    d->flags = static_cast<uint32_t>(flag);
    d->pNext = pDisciplines;
    pDisciplines = d;
    return d;
}

void GameActor::SetDisciplineLevel(const char* pName, int32_t level, int) {
    if (level < -1) level = -1;
    if (level > 4) level = 4;
    for (RpgDisciplineInstance* d = pDisciplines; d; d = d->pNext)
        if (d->pEntry && stdString_CompareNoCase(d->pEntry->name, pName) == 0) d->level = level;
}

bool RpgDisciplineEntry::CanTarget(const GameActor*, const GameThing*) const
{
    // No discipline has its target rules yet: none may be cast on a thing.
    return false;
}
