/*
 * Turns text lines into clan records, each reachable through a linked list, which owns it, and
 * through a hash table keyed by its lower-case name. Startup loads the clan file when the file
 * layer is up; the file loader hands its bytes to the text loader, which parses line by line and
 * counts what was kept. Lookups by name go through the table, and the actor methods at the end
 * store a plain pointer to a record. Freeing empties list and table together.
 */
#include "Game/RPG/rpgClan.h"

#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgTable.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiMain.h"
#include "UI/uiResource.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"

uint32_t rpgClan_bStartup = 0;
RpgClan* rpgClan_pList = nullptr;

namespace {

std::unordered_map<std::string, RpgClan*> g_table;

const char* const kBuiltIn[] = {"tolvek",   "isserin", "orlethi", "valdrex", "seliane",
                                "khorvet",  "pellimor", "dravoth", "ysmeric", "tirekai",
                                "ombrane",  "halbrecht", "juvreska", "castimor", "olvenor"};

void KeyOf(const char* pName, char out[CLAN_NAMELEN])
{
    stdString_Copy(out, CLAN_NAMELEN, pName);
    stdString_ToLower(out);
}

bool IsNone(const char* w) { return std::strcmp(w, "none") == 0; }

// Only the icon is released with the clan; the text, templates and groups are borrowed pointers.
void FreeClan(RpgClan* c)
{
    if (c->pIcon) uiResource_ReleaseBitmap(c->pIcon);
    delete c;
}

// One line: name, icon, two templates, three flag words (hexadecimal), three
// discipline groups, the 19 stat caps.
const char* ParseClan(char* line, int* pKept)
{
    // Lower case throughout lets NONE pass for "none" and gives the table the same keys that KeyOf
    // builds for a lookup.
    stdString_ToLower(line);
    const char* p = line;
    char name[CLAN_NAMELEN], icon[CLAN_NAMELEN], templates[2][CLAN_NAMELEN], groups[CLAN_NUMGROUPS][CLAN_NAMELEN];
    uint32_t flags[3] = {};
    float caps[ACTOR_NUMSTATS];
    if (!rpgTable_Word(p, name, sizeof name)) return "name missing or longer than 31 characters";
    if (!rpgTable_Word(p, icon, sizeof icon)) return "icon name missing or longer than 31 characters";
    for (auto& t : templates)
        if (!rpgTable_Word(p, t, sizeof t)) return "template name missing or longer than 31 characters";
    for (uint32_t& f : flags)
        if (!rpgTable_U32(p, &f, 16)) return "bad flags";
    for (auto& g : groups)
        if (!rpgTable_Word(p, g, sizeof g)) return "group name missing or longer than 31 characters";
    for (float& c : caps)
        if (!rpgTable_F32(p, &c)) return "bad stat cap";
    // Tested before anything is allocated, so a refused line leaves nothing behind. The emplace
    // below would keep the old entry, and a second clan would be in the list but not in the table.
    if (g_table.count(name)) return "clan already defined";

    auto* c = new RpgClan();
    stdString_Copy(c->name, sizeof c->name, name);
    c->pText = gameString_Get(c->name);
    if (!IsNone(icon) && uiResource_bStartup) c->pIcon = uiResource_LoadBitmap(icon, uiMain_GetCanvasPixelType());
    if (!IsNone(templates[0])) c->pTemplateA = gameutilTemplate_Find(templates[0]);
    if (!IsNone(templates[1])) c->pTemplateB = gameutilTemplate_Find(templates[1]);
    c->flags = flags[0];
    c->flags2 = flags[1];
    c->flags3 = flags[2];
    for (uint32_t i = 0; i < CLAN_NUMGROUPS; ++i)
        if (!IsNone(groups[i]) && STD_ASSERT(rpgDiscipline_pGroups)) c->apGroups[i] = rpgDiscipline_pGroups->FindGroup(groups[i]);
    std::memcpy(c->statLimits, caps, sizeof caps);
    g_table.emplace(c->name, c);
    // Must follow the emplace: a name that isn't built in gets 16 only once rpgClan_Find sees it,
    // and would get 0 before.
    c->id = rpgClan_GetId(c->name);
    c->pNext = rpgClan_pList;
    rpgClan_pList = c;
    ++*pKept;
    return nullptr;
}

}  // namespace

RpgClan::RpgClan()
{
    for (float& l : statLimits) l = 99999.9f;
}

int rpgClan_Startup()
{
    if (rpgClan_bStartup) return 0;
    g_table.reserve(64);
    // Set before the load, since rpgClan_LoadText refuses to run without it.
    rpgClan_bStartup = 1;
    // Without the file layer (tools, tests) the table starts empty.
    if (stdFile_bStartup) rpgClan_LoadFile("game.kcd");
    return 1;
}

void rpgClan_Shutdown()
{
    rpgClan_FreeAll();
    rpgClan_bStartup = 0;
}

void rpgClan_FreeAll()
{
    while (rpgClan_pList) {
        RpgClan* next = rpgClan_pList->pNext;
        FreeClan(rpgClan_pList);
        rpgClan_pList = next;
    }
    g_table.clear();
}

int rpgClan_LoadText(const char* pText, size_t size)
{
    if (!STD_ASSERT(rpgClan_bStartup)) return 0;
    int kept = 0;
    rpgTable_ForEachLine(pText, size, CLAN_LINELEN, "game.kcd", [&kept](char* line) { return ParseClan(line, &kept); });
    return kept;
}

int rpgClan_LoadFile(const char* pFileName)
{
    std::vector<uint8_t> bytes;
    if (!rpgTable_LoadMiscFile(pFileName, bytes)) return 0;
    return rpgClan_LoadText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

RpgClan* rpgClan_Find(const char* pName)
{
    if (!pName || !rpgClan_bStartup) return nullptr;
    char key[CLAN_NAMELEN];
    KeyOf(pName, key);
    auto it = g_table.find(key);
    return it == g_table.end() ? nullptr : it->second;
}

uint32_t rpgClan_GetId(const char* pName)
{
    if (!pName) return 0;
    // Ids count from 1, so isserin at index 1 gives 2 and olvenor at index 14 gives 15, even when
    // no such clan is loaded.
    for (uint32_t i = 0; i < sizeof kBuiltIn / sizeof kBuiltIn[0]; ++i)
        if (stdString_CompareNoCase(kBuiltIn[i], pName) == 0) return i + 1;
    return rpgClan_Find(pName) ? CLAN_ID_OTHER : 0;
}

int GameActor::SetClan(RpgClan* pNewClan)
{
    pClan = pNewClan;
    return pNewClan ? 1 : 0;
}

int GameActor::SetClanByName(const char* pName)
{
    // An unknown name leaves the actor's present clan alone, whereas SetClan with null takes it
    // away.
    RpgClan* c = rpgClan_Find(pName);
    if (!c) return 0;
    return SetClan(c);
}

// False for an actor without a clan, even for id 0. Loaded clans without a built-in name share id
// 16, so this can't tell them apart.
bool GameActor::IsClan(uint32_t id) const { return pClan && pClan->id == id; }
