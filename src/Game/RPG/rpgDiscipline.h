#pragma once
// Discipline groups ("game.kdg"), disciplines ("game.kdd") and the instances
// actors own of them; casting is an action whose motion's key-frame event
// applies the discipline through its script.

#include <cstddef>
#include <cstdint>

// The casting cheats are gameCheats_dwCasting's.
#include "Game/Gamelib/gameCheats.h"

class GameActor;
class GameThing;
class GameItem;
class UiIcon;
class GameSaveCursor;
class StdByteWriter;
class UiTextBox;
struct CodexScript;
struct RpgClan;
struct StdBitmap;
struct Vector3;

constexpr uint32_t DISCIPLINE_MAXGROUPS = 32;
constexpr int DISCIPLINE_NUMLEVELS = 5;
constexpr int DISCIPLINE_MAXLEVEL = 4;
// The longest reload a table row may give (ms): a day of game time, so that
// the end of a reload is never past what the game clock holds.
constexpr uint32_t DISCIPLINE_MAXRELOAD = 24u * 3600u * 1000u;
constexpr uint32_t DISCIPLINE_MAXREQUIREMENTS = 3;
constexpr uint32_t DISCIPLINE_NUMCASTMOTIONS = 5;
constexpr size_t DISCIPLINE_NAMELEN = 32;
constexpr size_t DISCIPLINE_LINELEN = 511;
constexpr int32_t DISCIPLINE_NUMHOTSLOTS = 6;
// The cast motions follow one another from "spell".
constexpr uint32_t DISCIPLINE_CASTMOTION_BASE = 145;

// Target flags of a discipline.
constexpr uint32_t DISCIPLINE_TARGET_SELF = 0x1;
constexpr uint32_t DISCIPLINE_TARGET_POINT = 0x2;
constexpr uint32_t DISCIPLINE_TARGET_ITEMS = 0x4;
constexpr uint32_t DISCIPLINE_TARGET_ENEMIES = 0x8;
constexpr uint32_t DISCIPLINE_TARGET_FRIENDS = 0x10;
constexpr uint32_t DISCIPLINE_TARGET_HOSTILE = 0x20;
constexpr uint32_t DISCIPLINE_TARGET_DEAD = 0x40;
constexpr uint32_t DISCIPLINE_TARGET_PARTY = 0x80;
constexpr uint32_t DISCIPLINE_TARGET_THINGS = 0xdc;  // the kinds that need a target thing
constexpr uint32_t DISCIPLINE_TARGET_NOTRESTRICTED = 0x8000;
constexpr uint32_t DISCIPLINE_TARGET_ALERTS = 0x10000;
constexpr uint32_t DISCIPLINE_TARGET_NOPARTYATTACK = 0x20000;

// Instance flags.
constexpr uint32_t DISCINST_FLAG_TEMPORARY = 0x1;
constexpr uint32_t DISCINST_FLAG_FREE = 0x2;
constexpr uint32_t DISCINST_FLAG_CHANGED = 0x4;
constexpr uint32_t DISCINST_FLAG_UNOPENED = 0x8;
constexpr uint32_t DISCINST_FLAG_FROMITEM = 0x10;
// Use counts of the instances that are cast and then let go.
constexpr uint32_t DISCINST_TEMPORARY_USES = 10000000;
constexpr uint32_t DISCINST_ITEM_USES = 100;

// Actor bits the casting rules read.
constexpr uint32_t ACTOR_FLAG_CANNOTCAST = 0x400000;
constexpr uint32_t ACTOR_FLAG_RESTRICTEDCAST = 0x800000;
constexpr uint32_t ACTOR_STATE_CASTINGITEM = 0x200;


struct RpgDisciplineEntry;

struct RpgDisciplineGroup {
    char name[DISCIPLINE_NAMELEN] = {};
    const char* pText = nullptr;
    char iconName[DISCIPLINE_NAMELEN] = {};
    StdBitmap* pIcon = nullptr;
    RpgDisciplineEntry* pFirst = nullptr;
    uint32_t numEntries = 0;
    uint32_t openCost = 0;
    uint32_t flags = 0;

    int SetIcon(const char* pName);
    uint32_t AddEntry(RpgDisciplineEntry* pEntry);
    RpgDisciplineEntry* GetEntry(uint32_t n) const;
    bool IsClanGroup(const RpgClan* pClan) const;
    void Release();
};

struct RpgDisciplineGroupTable {
    RpgDisciplineGroup aGroups[DISCIPLINE_MAXGROUPS];
    uint32_t numGroups = 0;

    RpgDisciplineGroup* GetGroup(uint32_t index);
    RpgDisciplineGroup* FindGroup(const char* pName);
    int32_t FindIndex(const char* pName) const;
    void Clear();
};
extern RpgDisciplineGroupTable* rpgDiscipline_pGroups;

struct RpgDisciplineEntry {
    char name[DISCIPLINE_NAMELEN] = {};
    const char* pText = nullptr;
    const char* pListText = nullptr;
    const char* pDescription = nullptr;
    char scriptClass[DISCIPLINE_NAMELEN] = {};
    uint32_t targetFlags = 0;
    uint32_t aiCategory = 0;
    float number1 = 0.0f;
    float range = 0.0f;
    float number2 = 0.0f;
    uint32_t castMotion = 0;
    uint32_t experienceCost = 0;
    uint32_t costs[DISCIPLINE_NUMLEVELS] = {};
    uint32_t reloadTimes[DISCIPLINE_NUMLEVELS] = {};
    uint32_t numRequirements = 0;
    uint32_t reqStats[DISCIPLINE_MAXREQUIREMENTS] = {};
    float reqValues[DISCIPLINE_MAXREQUIREMENTS] = {};
    char castSound[DISCIPLINE_NAMELEN] = {};
    UiIcon* pIcon = nullptr;
    StdBitmap* pLargeIcon = nullptr;
    RpgDisciplineEntry* pNext = nullptr;
    RpgDisciplineGroup* pGroup = nullptr;
    RpgDisciplineEntry* pNextInGroup = nullptr;

    bool MeetsRequirements(const GameActor* pActor) const;
    // Whether the caster may cast the discipline on the thing.
    bool CanTarget(const GameActor* pCaster, const GameThing* pTarget) const;
    bool InRange(const Vector3& casterPos, const Vector3& point) const;
    // The blood (or mana) a level costs; 0 for a level out of 0..4.
    uint32_t CostOf(int32_t level) const;
};

struct RpgDisciplineInstance {
    GameActor* pOwner = nullptr;
    CodexScript* pCodex = nullptr;
    uint32_t flags = 0;
    uint32_t useCount = 0;
    int32_t level = -1;
    uint32_t timer = 0;
    int32_t slot = -1;  // hot-key slot 0..5, -1 none
    uint32_t reloadUntil = 0;
    uint32_t reserved = 0;  // 1 while an advancement snapshot shares its script
    uint32_t itemGUID = 0;
    RpgDisciplineEntry* pEntry = nullptr;
    RpgDisciplineInstance* pNext = nullptr;
    RpgDisciplineInstance* pPrev = nullptr;

    // The rollover lines of the discipline (rpgRollover).
    void FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const;
};

int rpgDiscipline_Startup();
void rpgDiscipline_Shutdown();
extern uint32_t rpgDiscipline_bStartup;

// The tables from text in memory, as the files hold them: the number of
// groups (or disciplines) kept. Bad lines are refused with their line
// number on the error stream.
int rpgDiscipline_LoadGroupsText(const char* pText, size_t size);
int rpgDiscipline_LoadEntriesText(const char* pText, size_t size);
// From data files: 1 when at least one group was read / when the file opened.
int rpgDiscipline_LoadGroups(const char* pFileName);
int rpgDiscipline_LoadEntries(const char* pFileName);
// Frees every discipline and empties the group table.
void rpgDiscipline_FreeAll();

// The entry of that name (cut to 31 characters, without regard to case), or null.
RpgDisciplineEntry* rpgDiscipline_FindEntry(const char* pName);
// The most recently read entry; the list runs on through pNext.
RpgDisciplineEntry* rpgDiscipline_FirstEntry();
int rpgDiscipline_CountEntries();

// A temporary instance for casting an item's discipline (item class 11).
RpgDisciplineInstance* rpgDiscipline_MakeItemInstance(RpgDisciplineEntry* pEntry, GameItem* pItem,
                                                      GameActor* pCaster);
// Frees one instance with its script; the chain form frees a list.
void rpgDiscipline_FreeInstance(RpgDisciplineInstance* pInstance);
void rpgDiscipline_FreeInstances(RpgDisciplineInstance* pFirst);

// The disciplines an actor knows in its saved record (the body after the
// section's tag): each instance's name, flags, level, hot-key slot, use count
// and script GUID, then the current one's name ("..." for none).
void rpgDiscipline_SaveInstances(const GameActor* pActor, StdByteWriter& w);
// Reads them back onto the actor its template made: a discipline no longer
// known is passed over; a level, slot or name out of its bounds refuses the
// record. 1 when read.
int rpgDiscipline_RestoreInstances(GameActor* pActor, GameSaveCursor& in);
// Walks the same section with the same bounds and refusals, nothing made.
int rpgDiscipline_CheckInstances(GameSaveCursor& in);
