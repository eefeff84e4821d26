/*
 * Loads the group and discipline tables from text, gives actors their own instances of the
 * entries, and takes a cast from request to effect. Entries name their group, so groups are loaded
 * first; one list owns the entries, while the name map and group chains just point at them.
 * ActionCast checks, then commits, going through ActionCastApproach when the target is out of
 * range; ApplyDisciplineCast later runs the script and takes the cost. Permanent instances live in
 * the actor's list, temporary ones only in pActionItem or pCurDiscipline, so whoever drops a
 * temporary one must free it. The last part saves and restores an actor's instances.
 */
#include "Game/RPG/rpgDiscipline.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/AI/aiEvent.h"
#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/Sim/simKeyframe.h"
#include "Game/Services/cuiServices.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgTable.h"
#include "Gameutil/gameString.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "UI/uiIcon.h"
#include "UI/uiMain.h"
#include "UI/uiResource.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "math/mathVector.h"

uint32_t rpgDiscipline_bStartup = 0;
RpgDisciplineGroupTable* rpgDiscipline_pGroups = nullptr;

namespace {

// Finds entries by their KeyOf name but does not own them. It is filled and emptied together with
// g_pEntries, so the two must be kept in step.
std::unordered_map<std::string, RpgDisciplineEntry*> g_table;
// Head of the list that owns the entries, linked through pNext. New entries go to the front, so
// walking it gives the reverse of the file's order.
RpgDisciplineEntry* g_pEntries = nullptr;

// A name as the tables key it: cut to 31 characters and lower-cased.
void KeyOf(const char* pName, char out[DISCIPLINE_NAMELEN])
{
    stdString_Copy(out, DISCIPLINE_NAMELEN, pName);
    stdString_ToLower(out);
}

// With the UI resources down the tables still load, but without pictures.
bool UiUp() { return uiResource_bStartup != 0; }

// Leaves the map, the owning list and the group chain untouched, so the caller has to drop those
// pointers as well.
void FreeEntry(RpgDisciplineEntry* e)
{
    delete e->pIcon;
    if (e->pLargeIcon) uiResource_ReleaseBitmap(e->pLargeIcon);
    delete e;
}

// One line of the group table: name, icon, open cost, flags (hexadecimal).
const char* ParseGroup(char* line)
{
    // The line is lower-cased in place, so the stored group and icon names are lower case whatever
    // the file holds.
    stdString_ToLower(line);
    // Each reader moves p on past the word it took, so the calls below must stay in column order.
    const char* p = line;
    char name[DISCIPLINE_NAMELEN], icon[DISCIPLINE_NAMELEN];
    uint32_t openCost = 0, flags = 0;
    if (!rpgTable_Word(p, name, sizeof name)) return "group name missing or longer than 31 characters";
    if (!rpgTable_Word(p, icon, sizeof icon)) return "icon name missing or longer than 31 characters";
    if (!rpgTable_U32(p, &openCost, 10)) return "bad open cost";
    if (!rpgTable_U32(p, &flags, 16)) return "bad flags";
    RpgDisciplineGroupTable* t = rpgDiscipline_pGroups;
    if (t->numGroups >= DISCIPLINE_MAXGROUPS) return "more than 32 groups";
    if (t->FindGroup(name)) return "group already defined";
    // The slot is filled before it is counted. If the icon fails to load, the name is still empty,
    // so FindIndex skips the slot and the next good line reuses it.
    RpgDisciplineGroup& g = t->aGroups[t->numGroups];
    if (UiUp() && !g.SetIcon(icon)) return "icon does not load";
    // Kept even when the UI is down and no bitmap was loaded.
    stdString_Copy(g.iconName, sizeof g.iconName, icon);
    stdString_Copy(g.name, sizeof g.name, name);
    g.pText = gameString_Get(g.name);
    g.openCost = openCost;
    g.flags = flags;
    ++t->numGroups;
    return nullptr;
}

// One line of the discipline table: name, group, icon, script class, cast
// sound, target flags, AI category, a number, range, a number, cast motion,
// experience cost, five costs, five reload times, three requirement pairs.
const char* ParseEntry(char* line, RpgDisciplineEntry* e, char group[DISCIPLINE_NAMELEN],
                       char icon[DISCIPLINE_NAMELEN])
{
    // The entry is filled as the columns are read, so after an error it is half written and the
    // caller has to delete it. The group and icon go to separate buffers, since they are resolved
    // only once the line is accepted.
    const char* p = line;
    char name[DISCIPLINE_NAMELEN];
    if (!rpgTable_Word(p, name, sizeof name)) return "name missing or longer than 31 characters";
    if (!rpgTable_Word(p, group, DISCIPLINE_NAMELEN)) return "group name missing or longer than 31 characters";
    if (!rpgTable_Word(p, icon, DISCIPLINE_NAMELEN)) return "icon name missing or longer than 31 characters";
    if (!rpgTable_Word(p, e->scriptClass, sizeof e->scriptClass)) return "script class missing or longer than 31 characters";
    if (!rpgTable_Word(p, e->castSound, sizeof e->castSound)) return "cast sound missing or longer than 31 characters";
    if (!rpgTable_U32(p, &e->targetFlags, 16)) return "bad target flags";
    if (!rpgTable_U32(p, &e->aiCategory, 10)) return "bad AI category";
    if (!rpgTable_F32(p, &e->number1) || !rpgTable_F32(p, &e->range) || !rpgTable_F32(p, &e->number2))
        return "bad number";
    if (!rpgTable_U32(p, &e->castMotion, 10)) return "bad cast motion";
    if (!rpgTable_U32(p, &e->experienceCost, 10)) return "bad experience cost";
    for (uint32_t& c : e->costs)
        if (!rpgTable_U32(p, &c, 10)) return "bad cost";
    for (uint32_t& r : e->reloadTimes) {
        // Later added unscaled to stdClock.gameTime, so the table holds reload times in the
        // clock's own unit.
        if (!rpgTable_U32(p, &r, 10)) return "bad reload time";
        if (r > DISCIPLINE_MAXRELOAD) return "reload time longer than a day";
    }
    // Each pair must be present, even if unused. A stat of "-" marks an empty pair, whose value
    // word is read and ignored. The used ones are packed to the front: "- 0 5 20 - 0" gives
    // numRequirements 1 with reqStats[0] = 5 and reqValues[0] = 20, as long as 5 is a valid stat
    // index.
    for (uint32_t i = 0; i < DISCIPLINE_MAXREQUIREMENTS; ++i) {
        char stat[DISCIPLINE_NAMELEN], value[DISCIPLINE_NAMELEN];
        if (!rpgTable_Word(p, stat, sizeof stat) || !rpgTable_Word(p, value, sizeof value))
            return "requirement missing";
        if (std::strcmp(stat, "-") == 0) continue;
        const char* sp = stat;
        const char* vp = value;
        uint32_t index = 0;
        float v = 0.0f;
        if (!rpgTable_U32(sp, &index, 10) || !rpgTable_F32(vp, &v)) return "bad requirement";
        // An index beyond the actor's stats drops just this requirement and keeps the line, so
        // MeetsRequirements can index stats without a check of its own.
        if (index >= static_cast<uint32_t>(ACTOR_NUMSTATS)) continue;
        e->reqStats[e->numRequirements] = index;
        e->reqValues[e->numRequirements] = v;
        ++e->numRequirements;
    }
    if (!e->scriptClass[0] || std::strcmp(e->scriptClass, "-") == 0) return "no script class";
    if (e->castMotion >= DISCIPLINE_NUMCASTMOTIONS) return "cast motion out of range";
    // Written as a negated comparison so that a NaN, which fails every comparison, is refused too.
    if (!(e->range >= 0.0f)) return "range below 0";
    // Set last, in the form the map is keyed by. The duplicate test and the map insertion use this
    // stored name, not the spelling in the file.
    KeyOf(name, e->name);
    return nullptr;
}

// The icon element and the large picture of a discipline's icon name.
void LoadEntryIcons(RpgDisciplineEntry* e, const char* icon)
{
    // Needs e->name to be set already, for the message below. With the UI down both pictures stay
    // unset.
    if (!UiUp()) return;
    e->pIcon = new UiIcon();
    e->pIcon->Load(icon, 0, 0, 0, 0);
    // Dragged from the discipline pane, it is put down on a hot slot.
    e->pIcon->iconGrids |= CUIDISC_ICONGRID_SLOT;
    e->pIcon->SetCallback(UICALLBACK_DROP, cuiDiscipline_OnIconDrop);
    char base[DISCIPLINE_NAMELEN];
    stdString_Copy(base, sizeof base, icon);
    // The extension is cut off before the suffix is added, so "fire.tga" asks for "fire_L".
    if (char* dot = std::strrchr(base, '.')) *dot = 0;
    // Two more than a name buffer: 31 characters, "_L" and the terminator just fit.
    char large[DISCIPLINE_NAMELEN + 2];
    std::snprintf(large, sizeof large, "%s_L", base);
    e->pLargeIcon = uiResource_LoadBitmap(large, uiMain_GetCanvasPixelType());
    // A missing large picture is reported but does not cost the discipline its place in the
    // tables; pLargeIcon stays null, which FreeEntry tests for.
    if (!e->pLargeIcon) stdDebug_Printf("game.kdd", 0, "discipline %s has no large icon %s\n", e->name, large);
}

// Takes null, so the result of a lookup can be passed straight in. ScrollOf relies on it before
// casting a thing to GameItem.
bool IsItemKind(const GameThing* t)
{
    return t && (t->type == THING_TYPE_ITEM || t->type == THING_TYPE_WEAPON || t->type == THING_TYPE_ARMOR);
}

}  // namespace

// ---------------------------------------------------------------------------
// Groups.

int RpgDisciplineGroup::SetIcon(const char* pName)
{
    // The new bitmap is loaded before the old one is released, so a name that does not load leaves
    // the present icon in place.
    StdBitmap* b = uiResource_LoadBitmap(pName, uiMain_GetCanvasPixelType());
    if (!b) return 0;
    if (pIcon) uiResource_ReleaseBitmap(pIcon);
    pIcon = b;
    return 1;
}

// Appends at the tail, so the chain keeps the order of the file. That order has a meaning: it is
// the order in which the disciplines of a group open up. The entry must not be in another group's
// chain, since its link is overwritten.
uint32_t RpgDisciplineGroup::AddEntry(RpgDisciplineEntry* pEntry)
{
    RpgDisciplineEntry** link = &pFirst;
    while (*link) link = &(*link)->pNextInGroup;
    *link = pEntry;
    pEntry->pNextInGroup = nullptr;
    pEntry->pGroup = this;
    return ++numEntries;
}

// Counts from 0 and gives null past the end: with three entries, n = 2 is the last one and n = 3
// is null.
RpgDisciplineEntry* RpgDisciplineGroup::GetEntry(uint32_t n) const
{
    RpgDisciplineEntry* e = pFirst;
    for (uint32_t i = 0; e && i < n; ++i) e = e->pNextInGroup;
    return e;
}

// Compares pointers, so the clan must refer to the groups of this very table. An empty slot in
// apGroups matches nothing, as this is not null.
bool RpgDisciplineGroup::IsClanGroup(const RpgClan* pClan) const
{
    if (!pClan) return false;
    for (const RpgDisciplineGroup* g : pClan->apGroups)
        if (g == this) return true;
    return false;
}

// Resets the group to its initial state, which also drops the chain without freeing its entries;
// they belong to the list at g_pEntries. A second call finds no icon and does no harm.
void RpgDisciplineGroup::Release()
{
    if (pIcon) uiResource_ReleaseBitmap(pIcon);
    *this = RpgDisciplineGroup{};
}

// The bound is the size of the array, not numGroups, so an index past the last loaded group gives
// an empty group and not null.
RpgDisciplineGroup* RpgDisciplineGroupTable::GetGroup(uint32_t index)
{
    return index < DISCIPLINE_MAXGROUPS ? &aGroups[index] : nullptr;
}

RpgDisciplineGroup* RpgDisciplineGroupTable::FindGroup(const char* pName)
{
    const int32_t i = FindIndex(pName);
    return i < 0 ? nullptr : &aGroups[i];
}

// Searches the whole array and skips slots without a name, ignoring case. A null or empty name
// gives -1, so an unused slot cannot be matched by an empty name.
int32_t RpgDisciplineGroupTable::FindIndex(const char* pName) const
{
    if (!pName || !pName[0]) return -1;
    for (uint32_t i = 0; i < DISCIPLINE_MAXGROUPS; ++i)
        if (aGroups[i].name[0] && stdString_CompareNoCase(aGroups[i].name, pName) == 0) return static_cast<int32_t>(i);
    return -1;
}

// Entries still alive would keep a pGroup pointing at an emptied group, so FreeAll frees them
// before it calls this.
void RpgDisciplineGroupTable::Clear()
{
    for (RpgDisciplineGroup& g : aGroups) g.Release();
    numGroups = 0;
}

// ---------------------------------------------------------------------------
// The tables.

int rpgDiscipline_Startup()
{
    // A second call returns 0 and keeps the tables. Further down, entries are read only if at
    // least one group was loaded, since without groups each entry line would be turned away for an
    // unknown group.
    if (rpgDiscipline_bStartup) return 0;
    rpgDiscipline_pGroups = new RpgDisciplineGroupTable();
    g_table.reserve(128);
    rpgDiscipline_bStartup = 1;
    // Without the file layer (tools, tests) the tables start empty.
    if (stdFile_bStartup && rpgDiscipline_LoadGroups("game.kdg")) rpgDiscipline_LoadEntries("game.kdd");
    return 1;
}

// Instances on actors point straight at the entries, so they have to be gone before this runs.
// Afterwards FindEntry answers null.
void rpgDiscipline_Shutdown()
{
    rpgDiscipline_FreeAll();
    delete rpgDiscipline_pGroups;
    rpgDiscipline_pGroups = nullptr;
    rpgDiscipline_bStartup = 0;
}

void rpgDiscipline_FreeAll()
{
    while (g_pEntries) {
        // Read before the entry is deleted, as the link goes with it.
        RpgDisciplineEntry* next = g_pEntries->pNext;
        FreeEntry(g_pEntries);
        g_pEntries = next;
    }
    g_table.clear();
    // Lets this be called while the module is not started.
    if (rpgDiscipline_pGroups) rpgDiscipline_pGroups->Clear();
}

int rpgDiscipline_LoadGroupsText(const char* pText, size_t size)
{
    if (!STD_ASSERT(rpgDiscipline_pGroups)) return 0;
    // Only the groups this text adds are counted. With 4 loaded and three lines of which one
    // repeats a name, numGroups goes from 4 to 6 and the result is 2.
    const uint32_t before = rpgDiscipline_pGroups->numGroups;
    rpgTable_ForEachLine(pText, size, DISCIPLINE_LINELEN, "game.kdg", ParseGroup);
    return static_cast<int>(rpgDiscipline_pGroups->numGroups - before);
}

int rpgDiscipline_LoadEntriesText(const char* pText, size_t size)
{
    if (!STD_ASSERT(rpgDiscipline_pGroups)) return 0;
    int kept = 0;
    rpgTable_ForEachLine(pText, size, DISCIPLINE_LINELEN, "game.kdd", [&kept](char* line) -> const char* {
        // Until every test has passed nothing else points at e, so a refused line is undone by a
        // single delete.
        auto* e = new RpgDisciplineEntry();
        char group[DISCIPLINE_NAMELEN] = {}, icon[DISCIPLINE_NAMELEN] = {};
        const char* why = ParseEntry(line, e, group, icon);
        RpgDisciplineGroup* g = nullptr;
        // ParseEntry stores the name only on success, which is why the lookup waits for why to be
        // null.
        if (!why && g_table.count(e->name)) why = "discipline already defined";
        if (!why && !(g = rpgDiscipline_pGroups->FindGroup(group))) why = "unknown group";
        if (why) {
            delete e;
            return why;
        }
        e->pText = e->pListText = gameString_Get(e->name);
        char key[DISCIPLINE_NAMELEN + 2];
        // The description is looked up under the discipline's name with "_L" added; the plain name
        // gives the title.
        std::snprintf(key, sizeof key, "%s_L", e->name);
        e->pDescription = gameString_Get(key);
        // Done after acceptance, so a refused line loads no bitmaps.
        LoadEntryIcons(e, icon);
        g->AddEntry(e);
        g_table.emplace(e->name, e);
        e->pNext = g_pEntries;
        g_pEntries = e;
        ++kept;
        return nullptr;
    });
    return kept;
}

int rpgDiscipline_LoadGroups(const char* pFileName)
{
    std::vector<uint8_t> bytes;
    if (!rpgTable_LoadMiscFile(pFileName, bytes)) return 0;
    // A file that yields no new group counts as a failure here, whereas LoadEntries succeeds as
    // soon as its file could be read. Startup uses this result to decide whether to read the
    // entries at all.
    return rpgDiscipline_LoadGroupsText(reinterpret_cast<const char*>(bytes.data()), bytes.size()) > 0 ? 1 : 0;
}

int rpgDiscipline_LoadEntries(const char* pFileName)
{
    std::vector<uint8_t> bytes;
    if (!rpgTable_LoadMiscFile(pFileName, bytes)) return 0;
    rpgDiscipline_LoadEntriesText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 1;
}

// Case does not matter, and a name longer than 31 characters is cut the same way as the keys, so
// it finds the entry that equals its first 31.
RpgDisciplineEntry* rpgDiscipline_FindEntry(const char* pName)
{
    if (!pName || !rpgDiscipline_bStartup) return nullptr;
    char key[DISCIPLINE_NAMELEN];
    KeyOf(pName, key);
    auto it = g_table.find(key);
    return it == g_table.end() ? nullptr : it->second;
}

RpgDisciplineEntry* rpgDiscipline_FirstEntry() { return g_pEntries; }

// The map and the owning list are filled and emptied together, so this is also the length of the
// list from FirstEntry.
int rpgDiscipline_CountEntries() { return static_cast<int>(g_table.size()); }

// ---------------------------------------------------------------------------
// Entries.

uint32_t RpgDisciplineEntry::CostOf(int32_t level) const
{
    // Level -1, a discipline known but not learned, falls outside the array and costs 0;
    // CanCastDiscipline refuses such a level by itself.
    return level >= 0 && level < DISCIPLINE_NUMLEVELS ? costs[level] : 0;
}

bool RpgDisciplineEntry::MeetsRequirements(const GameActor* pActor) const
{
    // Requirements bind players alone: null, any other actor and the cheat bit all pass.
    if (!pActor || !pActor->IsPlayer() || (gameCheats_dwCasting & 0x2)) return true;
    for (uint32_t i = 0; i < numRequirements && i < DISCIPLINE_MAXREQUIREMENTS; ++i) {
        const float stat = pActor->stats[reqStats[i]];
        const float v = reqValues[i];
        // The sign picks the direction. A value of 20 needs a stat of at least 20, while -30 needs
        // a stat of at most 30. A value of 0 takes the second branch and so needs a stat of 0 or
        // below.
        if (v > 0.0f ? stat < v : stat > -v) return false;
    }
    return true;
}

bool RpgDisciplineEntry::InRange(const Vector3& casterPos, const Vector3& point) const
{
    // Measured between the two positions, without regard to the size of either thing; a distance
    // equal to range still counts.
    return mathVector_Distance3(casterPos, point) <= range;
}

// Asked once when the cast starts and again when it takes effect, since the target may have moved,
// died or changed sides in between. Range is tested first, then things that are not actors, then
// the living and the dead by their own flags.
bool RpgDisciplineEntry::CanTarget(const GameActor* pCaster, const GameThing* pTarget) const
{
    if (!pCaster || !pTarget || !InRange(pCaster->matrix.pos, pTarget->matrix.pos)) return false;
    if (!pTarget->IsActor()) return IsItemKind(pTarget) && (targetFlags & DISCIPLINE_TARGET_ITEMS);
    const GameActor* a = static_cast<const GameActor*>(pTarget);
    if (a->actorFlags & (ACTOR_FLAG_ACTIVATENPC | ACTOR_FLAG_ACTIVATE)) return false;
    const bool ally = pCaster->IsAlly(a) != 0;
    if (!(a->actorFlags & ACTOR_FLAG_DEAD)) {
        if (ally) return (targetFlags & DISCIPLINE_TARGET_FRIENDS) != 0;
        if (!(targetFlags & DISCIPLINE_TARGET_ENEMIES)) return false;
        // Actors a click cannot start anything on take hostile casts only from a host.
        if ((a->actorFlags & ACTOR_FLAG_NOCLICK) && (targetFlags & DISCIPLINE_TARGET_HOSTILE))
            return netSession.IsServer();
        return true;
    }
    if (!(targetFlags & DISCIPLINE_TARGET_DEAD)) return false;
    // A dead actor other than a player counts as a target only while its fadeTime is set.
    if (!a->IsPlayer() && !a->fadeTime) return false;
    // A dead ally also needs the friends flag. A dead actor that is no ally needs no enemies flag,
    // the dead flag tested above is enough.
    return ally ? (targetFlags & DISCIPLINE_TARGET_FRIENDS) != 0 : true;
}

// ---------------------------------------------------------------------------
// Instances.

namespace {

// An instance of the entry for the actor, with its script where the host runs:
// null when the host runs and the script class cannot be made.
RpgDisciplineInstance* NewInstance(RpgDisciplineEntry* e, GameActor* pOwner)
{
    auto* d = new RpgDisciplineInstance();
    d->pEntry = e;
    d->pOwner = pOwner;
    // Without the script host the instance works with a null pCodex, so each message to a script
    // is sent behind a test for it.
    if (!codexMain_bStartup) return d;
    char what[DISCIPLINE_NAMELEN + 16];
    std::snprintf(what, sizeof what, "discipline \"%s\"", e->name);
    const CodexNamer namer{"game.kdd", 0, what};
    d->pCodex = codexMain_CreateScript(e->scriptClass, &namer);
    // The two failures differ: a class that cannot be created gives no instance at all, whereas
    // one whose object cannot be made leaves an instance without a script.
    if (!d->pCodex) {
        delete d;
        return nullptr;
    }
    // Set before the script's object is made, so the object has its actor from the start.
    d->pCodex->pThing = pOwner;
    // The host destroys a script whose object it cannot make.
    if (!codexMain_InstantiateScript(d->pCodex)) d->pCodex = nullptr;
    return d;
}

}  // namespace

// The result belongs to the caller and is in no list. It is passed on to a cast, which frees it on
// refusal or when the cast is over.
RpgDisciplineInstance* rpgDiscipline_MakeItemInstance(RpgDisciplineEntry* pEntry, GameItem* pItem, GameActor* pCaster)
{
    if (!pEntry || !pItem || !pCaster || pItem->itemType != ITEM_TYPE_SCROLL) return nullptr;
    RpgDisciplineInstance* d = NewInstance(pEntry, pCaster);
    if (!d) return nullptr;
    // The flags steer the rest of the cast: temporary has it freed afterwards and skips the stat
    // requirements, free makes CastCost 0, and from item makes ApplyDisciplineCast look for the
    // scroll again.
    d->flags = DISCINST_FLAG_TEMPORARY | DISCINST_FLAG_FREE | DISCINST_FLAG_FROMITEM;
    // An id and not a pointer, because the scroll may be destroyed between the start of the motion
    // and the frame that applies the cast.
    d->itemGUID = pItem->guid;
    d->level = static_cast<int32_t>(pItem->scrollLevel > DISCIPLINE_MAXLEVEL ? DISCIPLINE_MAXLEVEL : pItem->scrollLevel);
    d->useCount = DISCINST_ITEM_USES;
    return d;
}

// The caller must first unlink the instance and clear the actor's pointers to it; nothing here
// touches the neighbours in the list or pActionItem.
void rpgDiscipline_FreeInstance(RpgDisciplineInstance* p)
{
    if (!p) return;
    // The UI lets go of the instance while it is still valid.
    cuiDiscipline_RemoveDiscipline(p);
    // While an advancement snapshot shares the script, its copy keeps it.
    if (p->pCodex && !p->reserved) codexMain_DestroyScript(p->pCodex);
    delete p;
}

// Frees the whole chain but cannot reset the caller's head pointer, which is left dangling.
void rpgDiscipline_FreeInstances(RpgDisciplineInstance* p)
{
    while (p) {
        RpgDisciplineInstance* next = p->pNext;
        rpgDiscipline_FreeInstance(p);
        p = next;
    }
}

// ---------------------------------------------------------------------------
// The disciplines an actor knows.

namespace {

// The status bar's slots show the controlled actor's disciplines.
void RefreshSlots(GameActor* a)
{
    // Only the controlled actor is on show, so changes to others cost nothing. While the
    // discipline pane shows this actor, the pane is refreshed in place of the status bar.
    if (a != GetCurrentControl()) return;
    if (cuiDiscipline_Shows(a)) cuiDiscipline_Refresh(a);
    else cuiStatusBar_SetDisciplines(a);
}

// The head is taken by reference because removing the first instance moves it. The links of d are
// cleared, so d no longer leads into the list.
void Unlink(RpgDisciplineInstance*& head, RpgDisciplineInstance* d)
{
    if (d->pPrev) d->pPrev->pNext = d->pNext;
    else if (head == d) head = d->pNext;
    if (d->pNext) d->pNext->pPrev = d->pPrev;
    d->pNext = d->pPrev = nullptr;
}

// Compares addresses and does not read through d. That makes it usable for asking whether an
// instance still exists after a script may have removed it.
bool Owns(const GameActor* a, const RpgDisciplineInstance* d)
{
    for (const RpgDisciplineInstance* p = a->pDisciplines; p; p = p->pNext)
        if (p == d) return true;
    return false;
}

float CostFactor(const GameActor* a) { return a->ComputeEffectsValue(31, 0); }

// The pool a cast is paid from: mana for humans, blood for the others.
float Pool(const GameActor* a) { return a->stats[a->actorType == 2 ? RPG_STAT_MANA : RPG_STAT_BLOOD]; }

// The table cost for the level times the actor's factor: a cost of 4 with a factor of 0.5 is 2. It
// is worked out when the cast starts and again when it applies, so an effect that changes the
// factor in between counts.
float CastCost(const GameActor* a, const RpgDisciplineInstance* d)
{
    if (d->flags & DISCINST_FLAG_FREE) return 0.0f;
    return static_cast<float>(d->pEntry->CostOf(d->level)) * CostFactor(a);
}

// Being either the owner or the holder is enough.
bool Carries(const GameActor* a, const GameItem* it) { return it->pOwner == a || it->pHolder == a; }

// The item a cast comes from, while it is still a scroll the caster carries.
GameItem* ScrollOf(const GameActor* a, const RpgDisciplineInstance* d)
{
    // The lookup may find nothing, or a thing that is no item, and IsItemKind turns both away
    // before the cast to GameItem.
    GameThing* t = gameThing_FindByGUID(d->itemGUID);
    if (!IsItemKind(t) || t->IsDestroyed()) return nullptr;
    GameItem* it = static_cast<GameItem*>(t);
    return it->itemType == ITEM_TYPE_SCROLL && Carries(a, it) ? it : nullptr;
}

// Whether the motion just started on the caster's action track has the
// frame at which a cast takes effect: a modder's motion may lack it.
bool MotionAppliesCast(const GameActor* a)
{
    // Looks at the motion now on the action track, so it has to be asked after PlayMotion. A
    // negative frame means the motion lacks the tag.
    const RenderKeyframeMixer* m = a->pRenderModel ? a->pRenderModel->pMixer : nullptr;
    return m && m->action.pAnim && m->action.pAnim->GetKeyTagFrame(SIMKEYFRAME_EVENT_CAST) >= 0.0f;
}

// A temporary instance that neither the action nor the current slot holds
// belongs to nobody once its cast did not start.
void FreeIfLoose(const GameActor* a, RpgDisciplineInstance* d)
{
    // After this d may be gone, so callers return without using it. Instances from the actor's
    // list lack the temporary flag and pass through untouched.
    if (d && (d->flags & DISCINST_FLAG_TEMPORARY) && d != a->pActionItem && d != a->pCurDiscipline)
        rpgDiscipline_FreeInstance(d);
}

// A hostile cast by the party's current player sends the party against the
// target, unless the discipline says otherwise.
void SendPartyAgainst(const GameActor* pCaster, const RpgDisciplineEntry* e, GameThing* pTarget)
{
    if (!(e->targetFlags & DISCIPLINE_TARGET_HOSTILE) || (e->targetFlags & DISCIPLINE_TARGET_NOPARTYATTACK)) return;
    if (!pTarget || !pTarget->IsActor() || pCaster != static_cast<const GameActor*>(rpgParty.pCurrent)) return;
    // One call, on the caster's state: the call itself goes through the
    // party, and only its caller answers from the defense stance or from afar.
    if (pCaster->pAIState) pCaster->pAIState->PartyAttack(static_cast<GameActor*>(pTarget), ACTION_FLAG_RUNCAST);
}

}  // namespace

// A permanent discipline the actor already has is returned unchanged, so a repeated call adds
// nothing. A temporary one is made anew each time, stays out of the list and belongs to the
// caller.
RpgDisciplineInstance* GameActor::AddDiscipline(const char* pName, int bTemporary)
{
    if (!STD_ASSERT(pName) || !rpgDiscipline_bStartup) return nullptr;
    if (!bTemporary)
        if (RpgDisciplineInstance* d = FindDiscipline(pName)) return d;
    RpgDisciplineEntry* e = rpgDiscipline_FindEntry(pName);
    if (!e) return nullptr;
    RpgDisciplineInstance* d = NewInstance(e, this);
    if (!d) return nullptr;
    d->flags = DISCINST_FLAG_UNOPENED | (bTemporary ? DISCINST_FLAG_TEMPORARY : 0);
    d->useCount = bTemporary ? DISCINST_TEMPORARY_USES : 0;
    if (bTemporary) return d;
    d->pNext = pDisciplines;
    if (pDisciplines) pDisciplines->pPrev = d;
    pDisciplines = d;
    RefreshSlots(this);
    return d;
}

// Each pointer to the instance is cleared before it is freed: the action's, the current slot's and
// the list's. Temporary instances are not in the list, so they cannot be removed this way.
int GameActor::RemoveDiscipline(const char* pName)
{
    RpgDisciplineInstance* d = FindDiscipline(pName);
    if (!d) return 0;
    if (pActionItem == d) {
        // Cleared before ClearAction, so that ending the action finds no instance to deal with.
        pActionItem = nullptr;
        if (actionMode == ACTION_CAST || actionMode == ACTION_CASTAPPROACH) ClearAction();
    }
    if (pCurDiscipline == d) pCurDiscipline = nullptr;
    Unlink(pDisciplines, d);
    rpgDiscipline_FreeInstance(d);
    RefreshSlots(this);
    return 1;
}

RpgDisciplineInstance* GameActor::FindDiscipline(const char* pName) const
{
    if (!pName) return nullptr;
    char key[DISCIPLINE_NAMELEN];
    // Cut as the table names are, so an overlong name finds the same discipline here as in
    // FindEntry.
    KeyOf(pName, key);
    for (RpgDisciplineInstance* d = pDisciplines; d; d = d->pNext)
        if (d->pEntry && stdString_CompareNoCase(d->pEntry->name, key) == 0) return d;
    return nullptr;
}

RpgDisciplineInstance* GameActor::FindDisciplineByEntry(const RpgDisciplineEntry* pEntry) const
{
    for (RpgDisciplineInstance* d = pDisciplines; d; d = d->pNext)
        if (d->pEntry == pEntry) return d;
    return nullptr;
}

int32_t GameActor::GetDisciplineLevel(const char* pName) const
{
    const RpgDisciplineInstance* d = FindDiscipline(pName);
    // -2 means the actor lacks the discipline, which is distinct from -1, where it has it but has
    // not learned it.
    return d ? d->level : -2;
}

int GameActor::SetDisciplineLevel(const char* pName, int32_t level, int bTemporary)
{
    // A temporary level gets a new instance even if the actor knows the discipline, so the learned
    // level stays as it is.
    RpgDisciplineInstance* d = bTemporary ? nullptr : FindDiscipline(pName);
    if (!d) d = AddDiscipline(pName, bTemporary);
    if (!d) return 0;
    // Out-of-range levels are clamped, not refused, so that level can index the five costs and
    // reload times once it is 0 or more.
    if (level < -1) level = -1;
    if (level > DISCIPLINE_MAXLEVEL) level = DISCIPLINE_MAXLEVEL;
    d->level = level;
    // The flag is only taken away here; going back to -1 does not set it again.
    if (level != -1) d->flags &= ~DISCINST_FLAG_UNOPENED;
    // The instance is in no list, so making it current is what gives it an owner. This also frees
    // a temporary one that was current before.
    if (bTemporary) return SetCurrentDiscipline(d);
    if (level != -1) {
        // Learning a discipline opens the next one of its group.
        RpgDisciplineEntry* next = d->pEntry->pNextInGroup;
        // One step only: in a group of A, B and C, learning A adds B, and C waits until B is
        // learned. The new instance comes through AddDiscipline and not through this method, so
        // the chain does not run on.
        if (next && !FindDisciplineByEntry(next))
            if (RpgDisciplineInstance* n = AddDiscipline(next->name, 0)) n->flags &= ~DISCINST_FLAG_UNOPENED;
    }
    RefreshSlots(this);
    return 1;
}

// Goes by the last known entry and does not fill gaps: in A, B, C, D with A and C known it gives
// D. With none known it gives A, and with D known null.
RpgDisciplineEntry* GameActor::GetNextGroupDiscipline(const RpgDisciplineGroup* pGroup) const
{
    if (!pGroup) return nullptr;
    const RpgDisciplineEntry* last = nullptr;
    for (const RpgDisciplineEntry* e = pGroup->pFirst; e; e = e->pNextInGroup)
        if (FindDisciplineByEntry(e)) last = e;
    return last ? last->pNextInGroup : pGroup->pFirst;
}

int GameActor::SetCurrentDiscipline(RpgDisciplineInstance* pInstance)
{
    // A permanent instance must be in this actor's list. A temporary one is in no list and is
    // taken on the caller's word, passing its ownership to this actor.
    if (pInstance && !(pInstance->flags & DISCINST_FLAG_TEMPORARY) && !STD_ASSERT(Owns(this, pInstance))) return 0;
    if (pInstance == pCurDiscipline) return 0;
    if (pCurDiscipline && (pCurDiscipline->flags & DISCINST_FLAG_TEMPORARY)) {
        RpgDisciplineInstance* old = pCurDiscipline;
        // Both pointers are cleared before the old instance is freed, as a running cast may hold
        // the same one.
        pCurDiscipline = nullptr;
        if (pActionItem == old) pActionItem = nullptr;
        rpgDiscipline_FreeInstance(old);
    }
    pCurDiscipline = pInstance;
    RefreshSlots(this);
    return 1;
}

// Returns 0 when no discipline sits on the slot, but also when the one there is already current.
int GameActor::SetCurrentDisciplineBySlot(int32_t slot)
{
    if (slot < 0 || slot >= DISCIPLINE_NUMHOTSLOTS) return 0;
    for (RpgDisciplineInstance* d = pDisciplines; d; d = d->pNext)
        if (d->slot == slot) return SetCurrentDiscipline(d);
    return 0;
}

void GameActor::ResetDisciplineTimers()
{
    for (RpgDisciplineInstance* d = pDisciplines; d; d = d->pNext) d->timer = d->reloadUntil = 0;
}

void GameActor::SetActionDiscipline(RpgDisciplineInstance* pInstance)
{
    RpgDisciplineInstance* old = pActionItem;
    // The new instance is in place before the old one is freed. A temporary instance dies when it
    // leaves the action, even if it was still the current one, so passing null is how a cast's
    // instance is disposed of.
    pActionItem = pInstance;
    if (!old || old == pInstance || !(old->flags & DISCINST_FLAG_TEMPORARY)) return;
    if (pCurDiscipline == old) pCurDiscipline = nullptr;
    rpgDiscipline_FreeInstance(old);
}

bool GameActor::CanCastDiscipline(const RpgDisciplineInstance* pInstance) const
{
    if (!STD_ASSERT(pInstance) || !STD_ASSERT(pInstance->pEntry)) return false;
    const RpgDisciplineEntry* e = pInstance->pEntry;
    if (actorFlags & ACTOR_FLAG_CANNOTCAST) return false;
    if ((actorFlags & ACTOR_FLAG_RESTRICTEDCAST) && (e->targetFlags & DISCIPLINE_TARGET_NOTRESTRICTED)) return false;
    if (pShapeShift || (actorState & ACTOR_STATE_BEHEADED)) return false;
    // Temporary instances, scrolls among them, are exempt from the stat requirements.
    if (!(pInstance->flags & DISCINST_FLAG_TEMPORARY) && !e->MeetsRequirements(this)) return false;
    // The cast is allowed again at the very tick reloadUntil names.
    if (pInstance->reloadUntil > stdClock.gameTime) return false;
    if (pInstance->level < 0) return false;
    // This cheat bit lifts the cost alone; reload, level and the actor's state have been checked
    // above it.
    if (gameCheats_dwCasting & 0x1) return true;
    // A cost equal to the pool passes, so a cast may empty it.
    if (CastCost(this, pInstance) <= Pool(this)) return true;
    // Reached only when the pool is too small. The complaint is kept to the controlled actor, so
    // others fail in silence.
    if (this == GetCurrentControl() && CanAct() && (actorType == 0 || actorType == 1)) {
        const int mode = gameFoley_FindMode("vox_notenoughblood");
        if (mode >= 0) const_cast<GameActor*>(this)->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Casting.

uint32_t GameActor::ActionCast(GameThing* pTarget, const Vector3* pPoint, RpgDisciplineInstance* pInstance,
                               uint32_t actionFlags, GameItem* pItem)
{
    // Nothing is changed before the cast is sure to start: a refused cast
    // (busy, too little blood, no fit target, the script's no) leaves the
    // running action, the reload time and any scroll as they were.
    if (ActionGate() == ACTION_RESULT_BUSY) {
        // A refusal also disposes of a temporary instance that was passed in, so the caller must
        // not use it after this call.
        FreeIfLoose(this, pInstance);
        return ACTION_RESULT_BUSY;
    }
    if (this == GetCurrentControl() && stdClock.gamePaused > 0) {
        if (cuiStatusBar_HasOutput()) cuiStatusBar_Print("%s", gameString_Get("RPG_CANTDOACTION"));
        FreeIfLoose(this, pInstance);
        return ACTION_RESULT_BUSY;
    }
    RpgDisciplineInstance* d = pInstance;
    // Order of choice: the instance passed in, then a scroll the caster carries, then the current
    // discipline. From here on d may be a new temporary one, so failures have to go through
    // refuse.
    if (!d && pItem && pItem->itemType == ITEM_TYPE_SCROLL && pItem->pScrollDiscipline && Carries(this, pItem))
        d = rpgDiscipline_MakeItemInstance(pItem->pScrollDiscipline, pItem, this);
    if (!d) d = pCurDiscipline;
    if (!d || !STD_ASSERT(d->pEntry)) return ACTION_RESULT_FAILED;
    auto refuse = [&](uint32_t result) {
        FreeIfLoose(this, d);
        return result;
    };
    const RpgDisciplineEntry* e = d->pEntry;
    if (!CanCastDiscipline(d)) return refuse(ACTION_RESULT_FAILED);

    GameThing* target = nullptr;
    Vector3 point = {0.0f, 0.0f, 0.0f};
    bool hasPoint = false;
    // A point discipline uses a target only for where it stands now and does not follow it. If the
    // point flag is set, the things flag is not looked at.
    if (e->targetFlags & DISCIPLINE_TARGET_POINT) {
        if (pTarget) point = pTarget->matrix.pos;
        else if (pPoint) point = *pPoint;
        else return refuse(ACTION_RESULT_FAILED);
        hasPoint = true;
    } else if (e->targetFlags & DISCIPLINE_TARGET_THINGS) {
        if (!pTarget) return refuse(ACTION_RESULT_FAILED);
        // Being too far is not a failure unless the caller asked for it; the approach takes over
        // d, including its release.
        if (!e->InRange(matrix.pos, pTarget->matrix.pos)) {
            if (actionFlags & ACTION_FLAG_ONLYINREACH) return refuse(ACTION_RESULT_FAILED);
            return ActionCastApproach(pTarget, d, actionFlags);
        }
        if (!e->CanTarget(this, pTarget)) return refuse(ACTION_RESULT_FAILED);
        target = pTarget;
    }
    // The last test, as it runs script code. An instance without a script has no say and goes
    // ahead.
    if (d->pCodex &&
        !codexMessage_SendCanCast(d->pCodex, d->level, this, target, hasPoint ? &point.x : nullptr, hasPoint ? 1 : 0))
        return refuse(ACTION_RESULT_FAILED);

    // Committed.
    if (actionMode != ACTION_NONE) {
        // Recasting the instance that is already in the action: it is detached first, so
        // cancelling that action cannot free the one about to be cast.
        if (pActionItem == d) pActionItem = nullptr;
        if (CancelForStart() == ACTION_RESULT_BUSY) return refuse(ACTION_RESULT_BUSY);
    }
    StopMoving();
    if (hasPoint) {
        SetActionTarget(nullptr);
        actionPoint = point;
        LookAtPos(point, 0);
    } else if (target) {
        SetActionTarget(target);
        if (target != this) LookAtPos(target->matrix.pos, 0);
    } else {
        SetActionTarget(nullptr);
        actionPoint = matrix.pos;
    }
    // The reload runs from the start of the cast, not from its effect, so a cast broken off midway
    // still has to wait. At time 10000 with a reload of 3000, the next cast is possible from
    // 13000.
    d->reloadUntil = stdClock.gameTime + (d->level >= 0 ? e->reloadTimes[d->level] : 0);
    // A client only shows the cast: the host decides and applies it.
    const bool client = netSession.IsClient();
    if (client) netSession.RequestDiscipline(this, pTarget, pPoint, d, actionFlags, pItem);
    // Mode and instance are in place before the motion starts, since ApplyDisciplineCast needs
    // both.
    actionMode = ACTION_CAST;
    SetActionDiscipline(d);
    const int32_t ms = PlayMotion(DISCIPLINE_CASTMOTION_BASE + e->castMotion, 0, 30.0f * attackScale);
    if (client) {
        // A negative length means the motion did not play, so there is nothing to be busy with.
        if (ms >= 0) busyUntil = stdClock.gameTime + static_cast<uint32_t>(ms);
        else actionMode = ACTION_NONE;
        // The client is done with the instance; a temporary one is freed here and d must not be
        // used any more.
        SetActionDiscipline(nullptr);
        return ACTION_RESULT_STARTED;
    }
    // A caster's own client plays its cast as it asks for it.
    if (netSession.IsServer())
        netSession.SendMotion(this, DISCIPLINE_CASTMOTION_BASE + e->castMotion, 0, 30.0f * attackScale, 1);
    if (ms < 0 || !MotionAppliesCast(this)) {
        // Without the motion, or with one that has no frame applying the
        // cast, there is no key frame to wait for: the cast takes effect
        // now, and is over once the motion, if any, has played out. It is
        // applied before the caster is made busy, since its script may send
        // the caster on to another action (a feed does).
        const uint32_t start = stdClock.gameTime;
        ApplyDisciplineCast();
        // Only a cast that applied and left the caster in this mode is finished here; an action
        // the script started keeps its own timing. With start 10000 and a motion of 800, the
        // caster is busy until 10800.
        if (actionMode == ACTION_CAST && !pActionItem) {
            if (ms > 0) busyUntil = start + static_cast<uint32_t>(ms);
            else actionMode = ACTION_NONE;
        }
        return ACTION_RESULT_STARTED;
    }
    busyUntil = stdClock.gameTime + static_cast<uint32_t>(ms);
    return ACTION_RESULT_STARTED;
}

uint32_t GameActor::ActionCastApproach(GameThing* pTarget, RpgDisciplineInstance* pInstance, uint32_t actionFlags)
{
    (void)actionFlags;
    if (!STD_ASSERT(pTarget)) return ACTION_RESULT_FAILED;
    auto refuse = [&](uint32_t result) {
        FreeIfLoose(this, pInstance);
        return result;
    };
    if (ActionGate() == ACTION_RESULT_BUSY) return refuse(ACTION_RESULT_BUSY);
    // A repeated order for the same target and instance changes nothing, and returns without
    // refuse because the running approach is using the instance.
    if (SameAction(ACTION_CASTAPPROACH, pTarget) && pActionItem == pInstance) return ACTION_RESULT_NONE;
    if ((actorFlags & ACTOR_FLAG_LOCKED) || !pInstance) return refuse(ACTION_RESULT_FAILED);
    if (pTarget->IsDestroyed()) return refuse(ACTION_RESULT_NONE);
    // Detached for the same reason as in ActionCast: cancelling the old action must not free the
    // instance being handed over.
    if (pActionItem == pInstance) pActionItem = nullptr;
    if (CancelForStart() == ACTION_RESULT_BUSY) return refuse(ACTION_RESULT_BUSY);
    // A client's caster walks up only on the host.
    if (netSession.IsClient()) {
        netSession.RequestDiscipline(this, pTarget, nullptr, pInstance, actionFlags, nullptr);
        // The host works from the request, so a temporary instance here has no further use.
        FreeIfLoose(this, pInstance);
        return ACTION_RESULT_STARTED;
    }
    // The party is sent off as the walk begins, without waiting for the caster to get in range.
    if (pInstance->pEntry) SendPartyAgainst(this, pInstance->pEntry, pTarget);
    StopMoving();
    SetActionDiscipline(pInstance);
    SetActionTarget(pTarget);
    actionMode = ACTION_CASTAPPROACH;
    nextStepTime = 0;
    busyUntil = stdClock.gameTime;
    pTarget->UpdateFloor(0);
    actionSpeed = runSpeed * moveScale;
    // The first step is taken at once. It can already cast or give up, so the caster need not be
    // in the approach mode afterwards, though the result still says started.
    UpdateCastApproach();
    return ACTION_RESULT_STARTED;
}

void GameActor::UpdateCastApproach()
{
    GameThing* t = GetActionTarget();
    RpgDisciplineInstance* d = pActionItem;
    if (!t || !d || !d->pEntry) {
        StopMoving();
        CancelAction(0, 1);
        return;
    }
    if (d->pEntry->InRange(matrix.pos, t->matrix.pos)) {
        // The cast takes the instance over from the approach.
        pActionItem = nullptr;
        ClearAction();
        StopMoving();
        // ActionCast makes the same range test that has just passed, which keeps the two from
        // handing the cast back and forth. If it refuses, it frees a temporary instance itself.
        ActionCast(t, nullptr, d, 0, nullptr);
        return;
    }
    // The walk goes on only while the target is perceived and can be approached, with the next
    // step due 250 later on the game clock; otherwise the action is cancelled.
    if (CanPerceive(t) && ApproachTarget()) {
        nextStepTime = stdClock.gameTime + 250;
        return;
    }
    StopMoving();
    CancelAction(0, 1);
}

void GameActor::ApplyDisciplineCast()
{
    // A client leaves the effect to the host, and without an instance there is nothing to apply.
    if (netSession.IsClient() || !pActionItem) {
        CancelAction(0, 1);
        return;
    }
    if (actionMode != ACTION_CAST) return;
    RpgDisciplineInstance* d = pActionItem;
    const RpgDisciplineEntry* e = d->pEntry;
    GameItem* scroll = nullptr;
    if (d->flags & DISCINST_FLAG_FROMITEM) {
        // The scroll may have been dropped, passed on or destroyed during the motion; then the
        // cast is called off and nothing is paid.
        scroll = ScrollOf(this, d);
        if (!scroll) {
            CancelAction(0, 1);
            return;
        }
    }
    const float cost = CastCost(this, d);
    const bool free = (gameCheats_dwCasting & 0x1) != 0;
    const bool temporary = (d->flags & DISCINST_FLAG_TEMPORARY) != 0;
    // The pool was enough at the start but may have shrunk since, for instance through a hit
    // during the motion.
    if (!free && cost > Pool(this)) {
        CancelAction(0, 1);
        return;
    }
    GameThing* target = nullptr;
    if (!(e->targetFlags & DISCIPLINE_TARGET_POINT) && (e->targetFlags & DISCIPLINE_TARGET_THINGS)) {
        target = GetActionTarget();
        // The target is judged afresh: one that has walked out of range or died since the start
        // may no longer fit.
        if (!target || !e->CanTarget(this, target)) {
            CancelAction(0, 1);
            return;
        }
    }
    if ((e->targetFlags & DISCIPLINE_TARGET_ALERTS) && pAIState) pAIState->Broadcast(AIEVENT_HOSTILE, this, 1000.0f);
    // The scroll is used up only now that the cast goes ahead.
    if (scroll) scroll->Destroy(0);
    // From here on scroll serves only as a yes or no, since the item has been destroyed. The state
    // bit is set just for the length of the script messages, so scripts can tell a cast from an
    // item.
    const uint32_t castingItem = scroll ? ACTOR_STATE_CASTINGITEM : 0;
    actorState |= castingItem;
    if (d->pCodex) {
        // One message at most, with the point first, then the target, then the caster itself. With
        // none of these flags the script hears nothing, yet the cast still counts and is paid for.
        if (e->targetFlags & DISCIPLINE_TARGET_POINT) {
            codexMessage_SendCastAtPos(d->pCodex, d->level, this, &actionPoint.x);
        } else if (target) {
            codexMessage_SendCastAtThing(d->pCodex, d->level, this, target);
        } else if (e->targetFlags & DISCIPLINE_TARGET_SELF) {
            codexMessage_SendCast(d->pCodex, d->level, this);
        }
    }
    actorState &= ~castingItem;
    if (target && target->IsActor() && (e->targetFlags & DISCIPLINE_TARGET_HOSTILE)) {
        SendPartyAgainst(this, e, target);
        if (GameActor* victim = static_cast<GameActor*>(target); victim->pAIState) victim->pAIState->OnAttacked(this);
    }
    // The script may have sent the caster on to another action (a feed
    // does), which still leaves the cast made and paid for; but a temporary
    // instance that left the action was freed with it, and so was one the
    // script took from the caster.
    if (temporary ? pActionItem != d : !Owns(this, d)) return;
    // The amount goes in negative, so a cost of 2 becomes an effect value of -2.
    if (!free && !(d->flags & DISCINST_FLAG_FREE) && cost > 0.0f)
        AddEffectByValue(actorType == 2 ? "ef_decreasemana" : "ef_decreaseblood", 1, -cost, 0, 0, 0, 0.0f);
    if (std::strcmp(e->castSound, "-") != 0 && gameMixer_pMixer) {
        if (GameSound* s = gameSound_Get(e->castSound, 0, 0)) {
            gameMixer_pMixer->PlayAtThing(s, this, 5000.0f, 200.0f, 0.75f, 512, nullptr, 0);
            gameSound_Release(s, 0);
        }
    }
    // Sent apart from the local playback, so a host without a mixer still lets its clients hear
    // the cast.
    if (std::strcmp(e->castSound, "-") != 0 && netSession.IsServer())
        netSession.SendThingSound(this, 512, 5000.0f, 200.0f, 0.75f, 0, e->castSound);
    // Counted before it is reported, so the first cast of a newly added permanent discipline
    // reports 1.
    ++d->useCount;
    codexMessage_SendActorCast(this, e->name, d->level, static_cast<int32_t>(d->useCount));
    // Applied once: a second key frame of the same motion finds no cast.
    if (pActionItem == d) SetActionDiscipline(nullptr);
    // A temporary d has been freed by the line above, so only the noted flag is used. The slots
    // may have been showing it.
    if (temporary) RefreshSlots(this);
}

// ---------------------------------------------------------------------------
// Saved records.

namespace {

// Stands for no current discipline in the saved name field, and is compared exactly on reading.
constexpr char kNoCurrent[] = "...";
// What an instance keeps of its flags across a save: the temporary kinds are
// never in the list that is saved.
constexpr uint32_t kSavedFlags = DISCINST_FLAG_FREE | DISCINST_FLAG_CHANGED | DISCINST_FLAG_UNOPENED;
// The name field and five 4-byte values: flags, level, slot, use count and script id. With a
// 32-byte name that makes 52 bytes a record, and it must follow any change to what SaveInstances
// writes.
constexpr uint32_t kSavedRecord = DISCIPLINE_NAMELEN + 5 * 4;

}  // namespace

void rpgDiscipline_SaveInstances(const GameActor* a, StdByteWriter& w)
{
    // Written from the list's tail, so that reading it back (each instance
    // put at the head) gives the same order.
    std::vector<const RpgDisciplineInstance*> list;
    // Instances without an entry have no name to be found by later. They are left out before the
    // count is written, so the count matches the records.
    for (const RpgDisciplineInstance* d = a->pDisciplines; d; d = d->pNext)
        if (d->pEntry) list.push_back(d);
    w.U32(static_cast<uint32_t>(list.size()));
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        const RpgDisciplineInstance* d = *it;
        w.FixedString(d->pEntry->name, DISCIPLINE_NAMELEN);
        w.U32(d->flags & kSavedFlags);
        w.I32(d->level);
        w.I32(d->slot);
        w.U32(d->useCount);
        // 0 stands for an instance without a script, and the reader then leaves the id alone.
        w.U32(d->pCodex ? d->pCodex->guid : 0);
    }
    const RpgDisciplineInstance* cur = a->pCurDiscipline;
    // A temporary discipline is not among the records, so as the current one it is saved as none.
    const bool named = cur && cur->pEntry && !(cur->flags & DISCINST_FLAG_TEMPORARY);
    w.FixedString(named ? cur->pEntry->name : kNoCurrent, DISCIPLINE_NAMELEN);
}

namespace {

// The section as the stream has it, each instance handed to apply once its
// bounds are checked: the reader and the check walk it through this one
// routine, so what one takes the other takes.
template <typename Apply>
int WalkInstances(GameSaveCursor& in, Apply apply)
{
    uint32_t count = 0;
    if (!in.Count(count, kSavedRecord, 0xFFFFFFFFu)) return 0;
    for (uint32_t n = 0; n < count; ++n) {
        char name[DISCIPLINE_NAMELEN];
        // The fields are read in the order SaveInstances writes them.
        if (!in.Name(name, sizeof name)) return 0;
        const uint32_t flags = in.U32();
        const int32_t level = in.I32();
        const int32_t slot = in.I32();
        const uint32_t uses = in.U32();
        const uint32_t scriptGuid = in.U32();
        // One test covers the five reads above, before any of their values is used.
        if (!in.Ok()) return 0;
        // The level later indexes the cost and reload arrays, so it is bounded here; -1 is a
        // discipline not yet learned. For the slot below, -1 means no hot key.
        if (level < -1 || level > DISCIPLINE_MAXLEVEL) return in.Fail("a discipline level out of range"), 0;
        if (slot < -1 || slot >= DISCIPLINE_NUMHOTSLOTS) return in.Fail("a discipline hot-key slot out of range"), 0;
        // Records are applied as they are read, so a bad one further on leaves the earlier ones in
        // place. CheckInstances can find that out beforehand without touching an actor.
        apply(name, flags, level, slot, uses, scriptGuid);
    }
    return 1;
}

}  // namespace

int rpgDiscipline_RestoreInstances(GameActor* a, GameSaveCursor& in)
{
    const int walked = WalkInstances(in, [a](const char* name, uint32_t flags, int32_t level, int32_t slot, uint32_t uses,
                                             uint32_t scriptGuid) {
        RpgDisciplineInstance* d = a->AddDiscipline(name, 0);
        if (!d) return;  // a discipline the tables no longer have
        // May also add the next discipline of the group. If that one has a record of its own later
        // on, AddDiscipline returns the same instance and its values are then overwritten.
        a->SetDisciplineLevel(name, level, 0);
        // Comes after the level, because setting a level can clear the unopened flag and the saved
        // state has to win. Bits outside the mask keep what the new instance has.
        d->flags = (d->flags & ~kSavedFlags) | (flags & kSavedFlags);
        d->slot = slot;
        d->useCount = uses;
        if (d->pCodex && scriptGuid) codexMain_SetGuid(d->pCodex, scriptGuid);
    });
    if (!walked) return 0;
    char current[DISCIPLINE_NAMELEN];
    if (!in.Name(current, sizeof current)) return 0;
    // A name the actor does not know is passed over, leaving the current discipline as it was.
    if (std::strcmp(current, kNoCurrent) != 0)
        if (RpgDisciplineInstance* d = a->FindDiscipline(current)) a->SetCurrentDiscipline(d);
    return in.Ok() ? 1 : 0;
}

// Reads the same bytes as RestoreInstances but applies nothing, and so leaves the cursor at the
// same place when both succeed.
int rpgDiscipline_CheckInstances(GameSaveCursor& in)
{
    if (!WalkInstances(in, [](const char*, uint32_t, int32_t, int32_t, uint32_t, uint32_t) {})) return 0;
    char current[DISCIPLINE_NAMELEN];
    return in.Name(current, sizeof current) && in.Ok() ? 1 : 0;
}
