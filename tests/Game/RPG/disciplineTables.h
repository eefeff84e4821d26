#pragma once
// The discipline tables a test needs for its length: one group, "blood", with
// "mend" and then "bolt" in it (both on oneself, with the writer's costs).

#include <string>

#include "Game/RPG/rpgDiscipline.h"
#include "support/kddWriter.h"

struct BloodDisciplines {
    BloodDisciplines()
    {
        rpgDiscipline_Startup();
        const std::string groups = KdgWriter().Add({"blood"}).text;
        rpgDiscipline_LoadGroupsText(groups.data(), groups.size());
        KddWriter d;
        for (const char* name : {"mend", "bolt"}) {
            KddRow r;
            r.name = name;
            r.group = "blood";
            d.Add(r);
        }
        rpgDiscipline_LoadEntriesText(d.text.data(), d.text.size());
    }
    ~BloodDisciplines() { rpgDiscipline_Shutdown(); }
    BloodDisciplines(const BloodDisciplines&) = delete;
    BloodDisciplines& operator=(const BloodDisciplines&) = delete;
};
