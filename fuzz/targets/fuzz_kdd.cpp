// Discipline tables (game.kdg and game.kdd): the input is read as a group
// table and then as a discipline table (beside two groups of a fixed table),
// an actor learns every kept discipline at a level, chooses it and casts it
// at itself, at another actor and at a point, and an advancement cost is
// asked for each; then the actors and the tables are freed.

#include <cmath>
#include <string>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "fuzzTarget.h"
#include "support/kddWriter.h"
#include "support/kotWriter.h"

namespace {

std::vector<uint8_t> g_templates;
std::string g_groups;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KotWriter w;
    w.Add("hero").modifiers.push_back(kotWriter_Make("type", "7"));
    w.Add("man").modifiers.push_back(kotWriter_Make("type", "0"));
    g_templates = w.Build();
    g_groups = KdgWriter().Add({"blood", "i", 300}).Add({"force", "i", 0, 1}).text;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    netGame = NetGame{};
    stdClock.gameTime = 1000;
    gameutilTemplate_Startup();
    gameThing_Startup();
    gameutilTemplate_LoadBuffer("fuzz", g_templates.data(), g_templates.size());
    rpgDiscipline_Startup();
    rpgAdvance_Startup();
    const char* text = reinterpret_cast<const char*>(data);
    rpgDiscipline_LoadGroupsText(g_groups.data(), g_groups.size());
    FUZZ_CHECK(rpgDiscipline_LoadGroupsText(text, size) >= 0);
    FUZZ_CHECK(rpgDiscipline_pGroups->numGroups <= DISCIPLINE_MAXGROUPS);
    const int kept = rpgDiscipline_LoadEntriesText(text, size);
    FUZZ_CHECK(kept == rpgDiscipline_CountEntries());

    auto* hero = static_cast<GamePlayer*>(gameThing_CreateByName("hero", 0));
    auto* man = static_cast<GameActor*>(gameThing_CreateByName("man", 0));
    FUZZ_CHECK(hero && man);
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) hero->SetStatMax(i, 100.0f);
    hero->SetBaseStat(RPG_STAT_BLOOD, 50.0f, 0);
    hero->experience = 100000;
    int n = 0;
    for (RpgDisciplineEntry* e = rpgDiscipline_FirstEntry(); e && n < 64; e = e->pNext, ++n) {
        FUZZ_CHECK(e->castMotion < DISCIPLINE_NUMCASTMOTIONS && e->numRequirements <= DISCIPLINE_MAXREQUIREMENTS);
        hero->SetDisciplineLevel(e->name, n % 6 - 1, 0);
        RpgDisciplineInstance* d = hero->FindDiscipline(e->name);
        FUZZ_CHECK(d != nullptr);
        hero->SetCurrentDiscipline(d);
        const Vector3 point = {10.0f, 20.0f, 0.0f};
        hero->ActionCast(nullptr, nullptr, nullptr, 0, nullptr);
        hero->ActionCast(man, nullptr, nullptr, 0x8, nullptr);
        hero->ActionCast(nullptr, &point, nullptr, 0, nullptr);
        hero->CancelAction(0, 1);
        hero->ResetDisciplineTimers();
        rpgAdvance_RaiseDiscipline(hero, e->name);
        FUZZ_CHECK(!std::isnan(hero->stats[RPG_STAT_BLOOD]));
    }
    hero->Delete();
    man->Delete();
    rpgAdvance_Shutdown();
    rpgDiscipline_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    return 0;
}
