// AI class files: the file is a memory file in the AI classes' folder, asked
// for by name as a template would; every value kept must lie within its
// bounds, and the same bytes read from memory give the same class.

#include <cmath>
#include <cstring>
#include <string>

#include "Game/AI/aiMain.h"
#include "Game/RPG/rpgDiscipline.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/kddWriter.h"

namespace {

void CheckBounds(const AIClass* c)
{
    for (float f : {c->attackAlt, c->discBuffPercent, c->discDamagePercent, c->discFeedPercent, c->itemBuffPercent,
                    c->itemDamagePercent, c->itemBloodPercent, c->veryLowHealth, c->lowHealth, c->lowBlood,
                    c->highDamage})
        FUZZ_CHECK(f >= 0.0f && f <= 1.0f);
    for (float f : {c->moveDist, c->chaseDist, c->searchDist, c->breakDist, c->wanderRadius})
        FUZZ_CHECK(f >= 0.0f && f <= AICLASS_MAXDISTANCE);
    for (uint32_t ms : {c->attackRate, c->moveRate, c->chaseRate, c->searchRate, c->wakeupDelay, c->discHealRate,
                        c->discBuffRate, c->discDamageRate, c->discFeedRate, c->itemHealRate, c->itemBuffRate,
                        c->itemDamageRate, c->itemBloodRate, c->feedDuration})
        FUZZ_CHECK(ms <= static_cast<uint32_t>(AICLASS_MAXSECONDS * 1000.0f));
    FUZZ_CHECK(c->interestNum >= -1);
    FUZZ_CHECK(c->numDisciplines <= AICLASS_MAXDISCIPLINES);
    for (uint32_t i = 0; i < c->numDisciplines; ++i) {
        FUZZ_CHECK(c->aDisciplines[i].pEntry != nullptr);
        FUZZ_CHECK(c->aDisciplines[i].level >= 0 && c->aDisciplines[i].level <= 4);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    // The disciplines class files may name, kept for the whole run.
    rpgDiscipline_Startup();
    const std::string groups = KdgWriter().Add({"presence"}).text;
    rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
    KddWriter d;
    for (const char* name : {"awe", "cloak"}) {
        KddRow r;
        r.name = name;
        r.group = "presence";
        d.Add(r);
    }
    rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Misc/AI/fuzz", data, size);
    aiMain_Startup();
    AIClass* c = aiMain_GetClass("Fuzz");
    FUZZ_CHECK(c != nullptr);
    CheckBounds(c);
    AIClass* again = aiMain_GetClass("fuzz");
    FUZZ_CHECK(again == c && c->refCount == 2);
    // Text without an inner NUL reads the same from memory.
    if (!std::memchr(data, 0, size)) {
        AIClass* m = aiMain_LoadClassText(reinterpret_cast<const char*>(data), size);
        FUZZ_CHECK(m != nullptr);
        CheckBounds(m);
        FUZZ_CHECK(m->numDisciplines == c->numDisciplines && m->attackRate == c->attackRate &&
                   m->mindFlags == c->mindFlags);
        m->refCount = 1;
        AIClass::Release(m);
    }
    AIClass::Release(again);
    AIClass::Release(c);
    FUZZ_CHECK(aiMain_CountClasses() == 0);
    aiMain_Shutdown();
    platFile_RemoveMemoryFile("Misc/AI/fuzz");
    return 0;
}
