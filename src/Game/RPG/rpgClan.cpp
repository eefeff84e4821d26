#include "Game/RPG/rpgClan.h"
#include <memory>
#include <vector>
#include "base/stdString.h"

uint32_t rpgClan_bStartup = 0;

namespace {
std::vector<std::unique_ptr<RpgClan>> g_clans;
}

int rpgClan_Startup()
{
    rpgClan_bStartup = 1;
    return 1;
}

void rpgClan_Shutdown()
{
    rpgClan_Reset();
    rpgClan_bStartup = 0;
}


RpgClan* rpgClan_Find(const char* pName) {
    if (!pName) return nullptr;
    for (auto& c : g_clans)
        if (stdString_CompareNoCase(c->name, pName) == 0) return c.get();
    return nullptr;
}

RpgClan* rpgClan_Add(const char* pName) {
    if (!pName || !pName[0]) return nullptr;
    if (RpgClan* c = rpgClan_Find(pName)) return c;
    auto c = std::make_unique<RpgClan>();
    stdString_Copy(c->name, sizeof(c->name), pName);
    for (float& l : c->statLimits) l = -1.0f;
    g_clans.push_back(std::move(c));
    return g_clans.back().get();
}

void rpgClan_Reset() { g_clans.clear(); }

int GameActor::SetClanByName(const char* pName) {
    RpgClan* c = rpgClan_Find(pName);
    if (!c) return 0;
    pClan = c;
    return 1;
}
