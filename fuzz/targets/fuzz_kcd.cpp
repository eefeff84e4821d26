// Clan tables (game.kcd): the input is read beside a fixed group table, every
// kept clan is given to a player whose stats are then raised as far as the
// clan's caps and the player's experience allow; then everything is freed.

#include <string>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "fuzzTarget.h"
#include "support/kddWriter.h"
#include "support/kotWriter.h"

namespace {

// Built once and kept for the whole run; the tables are loaded from these again for each input.
std::vector<uint8_t> g_templates;
std::string g_groups;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KotWriter w;
    // The cast to GamePlayer further down relies on this type value.
    w.Add("hero").modifiers.push_back(kotWriter_Make("type", "7"));
    g_templates = w.Build();
    g_groups = KdgWriter().Add({"blood"}).Add({"force"}).text;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    // The globals start the same for each input, so a failure can be repeated from its bytes
    // alone.
    netGame = NetGame{};
    stdClock.gameTime = 1000;
    gameutilTemplate_Startup();
    gameThing_Startup();
    gameutilTemplate_LoadBuffer("fuzz", g_templates.data(), g_templates.size());
    rpgDiscipline_Startup();
    // The groups go in before the clan text, so they are already there when it is read.
    rpgDiscipline_LoadGroupsText(g_groups.data(), g_groups.size());
    rpgClan_Startup();
    rpgAdvance_Startup();
    rpgClan_LoadText(reinterpret_cast<const char*>(data), size);

    auto* hero = static_cast<GamePlayer*>(gameThing_CreateByName("hero", 0));
    FUZZ_CHECK(hero != nullptr);
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) hero->SetStatMax(i, 100.0f);
    int n = 0;
    // Stopping at 16 clans bounds the work a long table can cause.
    for (RpgClan* c = rpgClan_pList; c && n < 16; c = c->pNext, ++n) {
        // Looking up the name must lead back to this very record, so two kept clans may not answer
        // to the same name.
        FUZZ_CHECK(rpgClan_Find(c->name) == c && c->id == rpgClan_GetId(c->name));
        hero->SetClan(c);
        // Refilled for each clan, so spending under one does not starve the next; the stats of one
        // clan share the 5000.
        hero->experience = 5000;
        for (int s = 0; s < ACTOR_NUMSTATS; ++s) {
            // Cost and experience are taken first because a raise may change both. A raise at cost
            // 300 must leave 4700 of 5000, and a negative cost must never raise.
            const int32_t cost = rpgAdvance_GetStatCost(hero, s);
            const uint32_t before = hero->experience;
            const int raised = rpgAdvance_RaiseStat(hero, s);
            FUZZ_CHECK(!raised || (cost >= 0 && hero->experience == before - static_cast<uint32_t>(cost)));
        }
    }
    // The player goes before the clan table it was given a clan from, then the modules stop in the
    // reverse of their starting order.
    hero->Delete();
    rpgAdvance_Shutdown();
    rpgClan_Shutdown();
    rpgDiscipline_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    return 0;
}
