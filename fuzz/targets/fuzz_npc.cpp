// .npc character sheets: the sheet is applied to a fresh player made from a
// player template, beside templates of a weapon, an item and a prop that its
// item lines may name; the player and everything it carries are then freed.

#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdClock.h"
#include "fuzzTarget.h"
#include "support/kcdWriter.h"
#include "support/kddWriter.h"
#include "support/kotWriter.h"

namespace {

std::vector<uint8_t> g_templates;
std::string g_groups, g_disciplines, g_clans;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KotWriter w;
    const char* kinds[][2] = {{"hero", "7"}, {"knife", "5"}, {"potion", "1"}, {"statue", "2"}};
    for (const auto& k : kinds) w.Add(k[0]).modifiers.push_back(kotWriter_Make("type", k[1]));
    g_templates = w.Build();
    g_groups = KdgWriter().Add({"blood"}).text;
    KddRow d;
    d.name = "bloodmend";
    d.group = "blood";
    g_disciplines = KddWriter().Add(d).text;
    KcdRow c;
    c.name = "tolvek";
    g_clans = KcdWriter().Add(c).text;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    netGame = NetGame{};
    rpgParty = RpgParty{};
    mainSave_bRestoring = mainSave_bLoadingLocation = 0;
    stdClock.gameTime = 1000;
    gameutilTemplate_Startup();
    gameThing_Startup();
    rpgDiscipline_Startup();
    rpgDiscipline_LoadGroupsText(g_groups.data(), g_groups.size());
    rpgDiscipline_LoadEntriesText(g_disciplines.data(), g_disciplines.size());
    rpgClan_Startup();
    rpgClan_LoadText(g_clans.data(), g_clans.size());
    gameutilTemplate_LoadBuffer("sheets", g_templates.data(), g_templates.size());

    GamePlayer* player = static_cast<GamePlayer*>(gameThing_CreateByName("hero", 0));
    FUZZ_CHECK(player != nullptr);
    // What applying the sheet modifier does before a file is read.
    GameTemplateModifier m = kotWriter_MakeMod("PLAYER_RPGSTATS", "none");
    mainSave_bRestoring = 1;
    player->ApplyModifier(&m);
    mainSave_bRestoring = 0;

    player->ReadSheetText(reinterpret_cast<const char*>(data), size);
    player->AwardExperience(1000);
    player->GetRank();

    player->Delete();
    rpgClan_Shutdown();
    rpgDiscipline_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    return 0;
}
