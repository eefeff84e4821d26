#pragma once
// Clans ("game.kcd"): a name and icon, three discipline groups of its own, a
// cap on each stat and the flag words that switch clan rules on. Fifteen
// names are built in and have fixed ids.

#include <cstddef>
#include <cstdint>

#include "Game/Gamelib/gameActor.h"

struct GameTemplate;
struct RpgDisciplineGroup;
struct StdBitmap;

constexpr size_t CLAN_NAMELEN = 32;
constexpr size_t CLAN_LINELEN = 511;
constexpr uint32_t CLAN_NUMGROUPS = 3;
constexpr uint32_t CLAN_ID_OTHER = 16;  // a loaded clan without a built-in name
constexpr float CLAN_NOCAP = -1.0f;

// flags
constexpr uint32_t CLAN_FLAG_NOTOFFERED = 0x1;
// flags 2
constexpr uint32_t CLAN_FLAG2_FIRSTOFEVERYGROUP = 0x1;
// flags 3
constexpr uint32_t CLAN_FLAG3_FRENZYCOSTSAPPEARANCE = 0x1;
constexpr uint32_t CLAN_FLAG3_OUTSIDERPRICE = 0x2;
constexpr uint32_t CLAN_FLAG3_NOAPPEARANCE = 0x4;

struct RpgClan {
    uint32_t id = 0;
    uint32_t flags = 0;
    char name[CLAN_NAMELEN] = {};
    const char* pText = nullptr;
    StdBitmap* pIcon = nullptr;
    GameTemplate* pTemplateA = nullptr;
    GameTemplate* pTemplateB = nullptr;
    float statLimits[ACTOR_NUMSTATS];
    uint32_t flags2 = 0;
    uint32_t flags3 = 0;
    RpgDisciplineGroup* apGroups[CLAN_NUMGROUPS] = {};
    RpgClan* pNext = nullptr;

    RpgClan();
};

int rpgClan_Startup();
void rpgClan_Shutdown();
extern uint32_t rpgClan_bStartup;
// Newest first.
extern RpgClan* rpgClan_pList;

// Reads a table from memory; the number of clans kept. Bad lines are refused
// with their line number on the error stream.
int rpgClan_LoadText(const char* pText, size_t size);
int rpgClan_LoadFile(const char* pFileName);
void rpgClan_FreeAll();
// The clan of that name (cut to 31 characters, without regard to case), or null.
RpgClan* rpgClan_Find(const char* pName);
// 1..15 for the built-in names, 16 for any other loaded clan, 0 otherwise.
uint32_t rpgClan_GetId(const char* pName);
