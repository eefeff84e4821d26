#pragma once
// The discipline tables tests need: one group, "blood", holding the rows a
// test gives, and the effects the test scripts of tests/Game/Codex/java start
// ("ef_testmend") and casts are paid with ("ef_decreaseblood").

#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "support/kddWriter.h"
#include "support/kedWriter.h"

// A row of the group "blood" cast by the given script class.
inline KddRow disciplineTables_Row(const char* name, const char* scriptClass = "DiscScript")
{
    KddRow r;
    r.name = name;
    r.group = "blood";
    r.scriptClass = scriptClass;
    return r;
}

// Starts the discipline rules with the group and the rows; the number of rows kept.
inline int disciplineTables_Load(const std::vector<KddRow>& rows)
{
    rpgDiscipline_Startup();
    const std::string groups = KdgWriter().Add({"blood"}).text;
    rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
    KddWriter d;
    for (const KddRow& r : rows) d.Add(r);
    return rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
}

inline void disciplineTables_LoadScriptEffects()
{
    KedWriter k;
    k.Add({"ef_decreaseblood", "none", 0, "none", 1, RPG_STAT_BLOOD, 5, 0, 0, 0, 0, {0, 0, 0, 0, 0, 0}});
    k.Add({"ef_testmend", "none", 0, "none", 3, RPG_STAT_STAMINA, 5, 0, 0, 0, 0, {1, 2, 3, 4, 5, 6}});
    rpgEffects_LoadText(k.text.data(), k.text.size());
}

// "mend" and then "bolt", both on oneself, for a test's length.
struct BloodDisciplines {
    BloodDisciplines() { disciplineTables_Load({disciplineTables_Row("mend"), disciplineTables_Row("bolt")}); }
    ~BloodDisciplines() { rpgDiscipline_Shutdown(); }
    BloodDisciplines(const BloodDisciplines&) = delete;
    BloodDisciplines& operator=(const BloodDisciplines&) = delete;
};
