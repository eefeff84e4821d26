/*
 * Loads the AI classes that tune how actors behave, shares them by name, and carries an actor's
 * state from creation through its mode changes to removal. aiMain_GetClass finds or reads a class
 * and counts a reference. CreateAIState builds a state that borrows the actor's class and picks a
 * starting mode; DeleteAIState gives both back. AIState::Think passes a row of gates, then hands
 * over to the think of the current mode, while SetTarget, Alert and RestoreDefaultMode set the
 * target and the time of the next think. aiMain_Startup must run before aiMain_GetClass, since it
 * creates the table of classes.
 */
#include "Game/AI/aiMain.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "Game/AI/aiCombat.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameMotion.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgTable.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"
#include "math/mathMisc.h"

uint32_t aiMain_bStartup = 0;
uint32_t aiMain_dwMainFlags = 0;

namespace {

// Keyed by the lower-case class name; null outside startup and shutdown, which AIClass::Release
// tests for.
StdHashtable* aiMain_pClasses = nullptr;
uint32_t aiMain_numClasses = 0;

// The motions a hidden actor lies in and wakes with.
constexpr uint32_t AIMOTION_AWAKEN = 149;
constexpr uint32_t AIMOTION_HIDDEN = 257;
constexpr uint32_t ACTOR_FLAG_HIDDEN = 0x100000;
constexpr uint32_t ACTOR_FLAG_NOTHINK = 0x4;

// Indexed directly by mode value, so the order must follow the AIMODE_ constants.
const char* const kModeNames[AIMODE_NUMMODES] = {
    "none",     "party",      "pet",   "enemy",  "enemysearch", "asleep",  "neutral",   "pedwander", "pedfly",
    "frenzied", "mesmerized", "dazed", "afraid", "posessing",   "majesty", "donothing", "pursue",
};

// The keys in the order the lookup table holds them.
const char* const kKeys[AICLASS_NUMKEYS] = {
    "attackType",    "attackFlags",    "attackRate",      "attackAlt",       "moveType",
    "moveFlags",     "moveDist",       "moveRate",        "chaseDist",       "chaseRate",
    "searchDist",    "searchRate",     "breakDist",       "behaviorClass",   "interestNum",
    "wanderRadius",  "wakeupDelay",    "searchStyle",     "verylowhealth",   "lowhealth",
    "lowblood",      "highdamage",     "discipline",      "discHealRate",    "discBuffRate",
    "discDamageRate", "discBuffPercent", "discDamagePercent", "itemHealRate", "itemBuffRate",
    "itemDamageRate", "itemBuffPercent", "itemDamagePercent", "itemBloodRate", "itemBloodPercent",
    "mindflags",     "discFeedRate",   "discFeedPercent", "feedDuration",
};

// A value word is at most 63 characters: no number of the table needs more.
constexpr size_t AICLASS_WORDLEN = 64;

// Seconds to milliseconds, truncated toward zero; a time below nothing or
// past the bound is refused rather than held at it.
const char* ReadSeconds(const char* s, uint32_t* out)
{
    float sec = 0.0f;
    if (!rpgTable_Fraction(s, &sec)) return "a time that is not a decimal number of seconds";
    // The upper bound also keeps the product in range: 1000000 seconds give 1000000000 ms, which
    // fits 32 bits. "1.5" gives 1500 and "0.0005" gives 0.
    if (sec < 0.0f || sec > AICLASS_MAXSECONDS) return "a time outside 0 to 1000000 seconds";
    *out = static_cast<uint32_t>(static_cast<double>(sec) * 1000.0);
    return nullptr;
}

// A threshold or a chance, held within 0 to 1.
const char* ReadFraction(const char* s, float* out)
{
    // Unlike times and distances, a number out of range is accepted and clamped: "1.5" stores 1
    // and "-0.2" stores 0. Only text that is no number is refused.
    float f = 0.0f;
    if (!rpgTable_Fraction(s, &f)) return "a fraction that is not a decimal number";
    *out = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return nullptr;
}

const char* ReadDistance(const char* s, float* out)
{
    float f = 0.0f;
    if (!rpgTable_Fraction(s, &f)) return "a distance that is not a decimal number";
    // Refused rather than clamped, so the class keeps the value it had before the line.
    if (f < 0.0f || f > AICLASS_MAXDISTANCE) return "a distance outside 0 to 1000000";
    *out = f;
    return nullptr;
}

const char* ReadInt(const char* s, int32_t* out)
{
    // Parsed in 64 bits against the 32-bit limits, so the cast below cannot lose anything. Whether
    // the number names a known type or style is not checked here.
    int64_t v = 0;
    if (!rpgTable_Decimal(s, INT32_MIN, INT32_MAX, &v)) return "a value that is not a decimal whole number";
    *out = static_cast<int32_t>(v);
    return nullptr;
}

const char* ReadHex(const char* s, uint32_t* out)
{
    return rpgTable_Hex(s, out) ? nullptr : "flags that are not a hexadecimal 32-bit word";
}

// Runs after the mode has changed: the new mode is read from the state, and the old one has to be
// passed in.
void Trace(AIState* s, uint32_t oldMode)
{
    if (!(aiMain_dwMainFlags & AIMAIN_TRACE) || !cuiStatusBar_HasOutput()) return;
    cuiStatusBar_Print("AI '%s' [%d] changed mode: '%s' to '%s'.", s->pActor->GetName(),
                      static_cast<int>(s->pActor->GetGUID()), aiMain_GetModeName(oldMode),
                      aiMain_GetModeName(s->mode));
}

AIClass* Insert(AIClass* c, const char* lowered)
{
    // The name must be in place before the insert, because it is the key; Release looks the class
    // up by the same field. The count of 1 belongs to the caller of aiMain_GetClass.
    stdString_Copy(c->name, sizeof c->name, lowered);
    c->refCount = 1;
    stdHashtable_Insert(aiMain_pClasses, c->name, c);
    ++aiMain_numClasses;
    return c;
}

}  // namespace

float aiMain_Random()
{
    // A draw of 32767 gives exactly 1.0, so the upper end is included and a test such as "< 1.0f"
    // can fail.
    return static_cast<float>(mathMisc_Rand()) / 32767.0f;
}

const char* aiMain_GetModeName(uint32_t mode)
{
    return mode < AIMODE_NUMMODES ? kModeNames[mode] : "unknown";
}

// ---------------------------------------------------------------------------
// Classes.

void AIClass::SetDefaults()
{
    // Times here are in milliseconds, although the class file gives them in seconds. A key the
    // file leaves out keeps its value from here. The discipline pointer is overwritten without
    // being freed, so this belongs on a newly made class.
    behaviorClass = attackType = moveType = 0;
    attackFlags = moveFlags = 0;
    attackRate = 2000;
    attackAlt = 0.5f;
    moveRate = 2000;
    moveDist = 100.0f;
    chaseRate = 2000;
    chaseDist = 200.0f;
    searchStyle = 0;
    searchDist = 1000.0f;
    searchRate = 1000;
    breakDist = 500.0f;
    // A negative number means no interest points; AIFindInterestPoints stops on it.
    interestNum = -1;
    wanderRadius = 0.0f;
    wakeupDelay = 0;
    mindFlags = 0;
    discHealRate = 2000;
    discBuffRate = 20000;
    discDamageRate = 4000;
    discFeedRate = 12000;
    discBuffPercent = 0.75f;
    discDamagePercent = 0.5f;
    discFeedPercent = 0.5f;
    itemHealRate = 2000;
    itemBuffRate = 20000;
    itemDamageRate = 4000;
    itemBuffPercent = 0.75f;
    itemDamagePercent = 0.5f;
    itemBloodRate = 2000;
    itemBloodPercent = 0.75f;
    veryLowHealth = 0.3f;
    lowHealth = 0.15f;
    lowBlood = 0.3f;
    highDamage = 0.2f;
    feedDuration = 5000;
    numDisciplines = 0;
    aDisciplines = nullptr;
}

// Returns null when the line was taken, otherwise the reason for refusing it. Disciplines go to
// the caller's staging array instead of the class, because their number is known only after the
// last line.
const char* AIClass::ApplyLine(const char* pLine, AIClassDiscipline* aStaging, uint32_t* pNumStaged)
{
    const char* p = pLine;
    char key[AICLASS_WORDLEN];
    char v[AICLASS_WORDLEN];
    if (!rpgTable_Word(p, key, sizeof key)) return "a key longer than 63 characters";
    int k = -1;
    // The index found here is the case number in the switch below, so kKeys and the cases must
    // change together. "moveDist" stands at index 6 and reaches case 6, whatever its letter case.
    for (uint32_t i = 0; i < AICLASS_NUMKEYS && k < 0; ++i)
        if (stdString_CompareNoCase(key, kKeys[i]) == 0) k = static_cast<int>(i);
    if (k < 0) return "a key the class file does not have";
    // The word reader fails both for a missing word and for one too long; text left at p tells the
    // two apart.
    if (!rpgTable_Word(p, v, sizeof v)) return *p ? "a value longer than 63 characters" : "a key without a value";
    // A value is stored only when it reads whole: a refused line changes nothing.
    switch (k) {
        case 0: return ReadInt(v, &attackType);
        case 1: return ReadHex(v, &attackFlags);
        case 2: return ReadSeconds(v, &attackRate);
        case 3: return ReadFraction(v, &attackAlt);
        case 4: return ReadInt(v, &moveType);
        case 5: return ReadHex(v, &moveFlags);
        case 6: return ReadDistance(v, &moveDist);
        case 7: return ReadSeconds(v, &moveRate);
        case 8: return ReadDistance(v, &chaseDist);
        case 9: return ReadSeconds(v, &chaseRate);
        case 10: return ReadDistance(v, &searchDist);
        case 11: return ReadSeconds(v, &searchRate);
        case 12: return ReadDistance(v, &breakDist);
        case 13: return ReadInt(v, &behaviorClass);
        case 14: {
            float f = 0.0f;
            // Read as a fraction and then truncated toward zero, so "3.7" gives 3 and "-1.5" gives
            // -1. That is why the bounds below are exclusive and lie one step further out:
            // 1000000.5 still passes and becomes 1000000.
            if (!rpgTable_Fraction(v, &f)) return "an interest number that is not a decimal number";
            // -1 is none; no level has a million interest points.
            if (f <= -2.0f || f >= 1.0e6f + 1.0f) return "an interest number outside -1 to 1000000";
            interestNum = static_cast<int32_t>(f);
            return nullptr;
        }
        case 15: return ReadDistance(v, &wanderRadius);
        case 16: return ReadSeconds(v, &wakeupDelay);
        case 17: return ReadInt(v, &searchStyle);
        case 18: return ReadFraction(v, &veryLowHealth);
        case 19: return ReadFraction(v, &lowHealth);
        case 20: return ReadFraction(v, &lowBlood);
        case 21: return ReadFraction(v, &highDamage);
        case 22: {
            if (std::strlen(v) >= DISCIPLINE_NAMELEN) return "a discipline name longer than 31 characters";
            RpgDisciplineEntry* e = rpgDiscipline_FindEntry(v);
            if (!e) return "a discipline the discipline table does not have";
            // The level is optional and stays 0 when the line ends after the name.
            int32_t level = 0;
            char word[AICLASS_WORDLEN];
            if (rpgTable_Word(p, word, sizeof word)) {
                if (const char* why = ReadInt(word, &level)) return why;
            } else if (*p) {
                return "a level longer than 63 characters";
            }
            // Checked before the write, since the staging array has exactly this many places. A
            // discipline named on two lines takes two of them.
            if (*pNumStaged >= AICLASS_MAXDISCIPLINES) return "more than 64 disciplines in the class";
            // The level is held within the five a discipline has.
            level = level < 0 ? 0 : (level > 4 ? 4 : level);
            // Reached only once name and level have both been read, so a refused line leaves no
            // half-filled entry. A level of 7 is stored as 4 and -3 as 0.
            aStaging[(*pNumStaged)++] = {e, level};
            return nullptr;
        }
        case 23: return ReadSeconds(v, &discHealRate);
        case 24: return ReadSeconds(v, &discBuffRate);
        case 25: return ReadSeconds(v, &discDamageRate);
        case 26: return ReadFraction(v, &discBuffPercent);
        case 27: return ReadFraction(v, &discDamagePercent);
        case 28: return ReadSeconds(v, &itemHealRate);
        case 29: return ReadSeconds(v, &itemBuffRate);
        case 30: return ReadSeconds(v, &itemDamageRate);
        case 31: return ReadFraction(v, &itemBuffPercent);
        case 32: return ReadFraction(v, &itemDamagePercent);
        case 33: return ReadSeconds(v, &itemBloodRate);
        case 34: return ReadFraction(v, &itemBloodPercent);
        case 35: return ReadHex(v, &mindFlags);
        case 36: return ReadSeconds(v, &discFeedRate);
        case 37: return ReadFraction(v, &discFeedPercent);
        case 38: return ReadSeconds(v, &feedDuration);
        // A key added to kKeys without a case ends here: its lines are accepted and store nothing.
        default: return nullptr;
    }
}

// Gives back one reference; the last one takes the class out of the table and deletes it with its
// disciplines. The pointer must not be used afterwards.
void AIClass::Release(AIClass* pClass)
{
    if (!STD_ASSERT(pClass) || !pClass->refCount) return;
    if (--pClass->refCount) return;
    // The entry is compared by pointer because, after a shutdown and a new startup, another class
    // may stand under the same name. The removal comes before the delete, as it still needs the
    // name.
    if (aiMain_pClasses && stdHashtable_Find(aiMain_pClasses, pClass->name) == pClass)
        stdHashtable_Remove(aiMain_pClasses, pClass->name);
    // Shutdown zeroes the count while actors may still hold classes, so a late release must not
    // wrap it below 0.
    if (aiMain_numClasses) --aiMain_numClasses;
    delete[] pClass->aDisciplines;
    delete pClass;
}

namespace {

// Reads the lines of a class file; a line refused is told with its file and
// line and the rest of the class reads on.
AIClass* BuildClass(const char* pText, size_t size, const char* pFileName)
{
    AIClass* c = new (std::nothrow) AIClass();
    if (!c) return nullptr;
    c->SetDefaults();
    c->name[0] = 0;
    // The class belongs to no table yet; Insert sets its name and first reference.
    c->refCount = 0;
    AIClassDiscipline staging[AICLASS_MAXDISCIPLINES];
    uint32_t staged = 0;
    RpgTableFormat format;
    rpgTable_ForEachLine(pText, size, AICLASS_LINELEN - 1, pFileName, format,
                         [&](char* line, uint32_t) { return c->ApplyLine(line, staging, &staged); });
    // The staged entries are copied into an array of the exact size. If that allocation fails, the
    // class is still returned, with no disciplines and a count of 0 that matches the null pointer.
    if (staged) {
        c->aDisciplines = new (std::nothrow) AIClassDiscipline[staged];
        if (c->aDisciplines) {
            std::memcpy(c->aDisciplines, staging, staged * sizeof staging[0]);
            c->numDisciplines = staged;
        }
    }
    return c;
}

}  // namespace

AIClass* aiMain_LoadClass(const char* pName)
{
    // The name comes from a template: only a plain name is looked for.
    if (!pName || !pName[0] || std::strchr(pName, '/') || std::strchr(pName, '\\') || std::strchr(pName, ':') ||
        std::strstr(pName, ".."))
        return nullptr;
    const StdFileHandle h = stdFile_Open(pName, "rb", FILE_CATEGORY_AI);
    if (!h) return nullptr;
    std::vector<uint8_t> bytes;
    // The result is looked at only after the handle is closed, so a failed read does not leave the
    // file open.
    const int read = stdFile_ReadAll(h, bytes, AICLASS_MAXFILEBYTES);
    stdFile_Close(h);
    if (!read) return nullptr;
    return BuildClass(reinterpret_cast<const char*>(bytes.data()), bytes.size(), pName);
}

// Builds a class from text in memory. It comes back outside the table, with an empty name and
// refCount 0; the file name is only handed to the line reader.
AIClass* aiMain_LoadClassText(const char* pText, size_t size, const char* pFileName)
{
    return BuildClass(pText, size, pFileName);
}

// Each successful call adds a reference, to be returned through AIClass::Release. Names differing
// only in case share one class, as they are lowered before the lookup.
AIClass* aiMain_GetClass(const char* pName)
{
    if (!STD_ASSERT(aiMain_bStartup) || !pName) return nullptr;
    char lowered[32];
    stdString_Copy(lowered, sizeof lowered, pName);
    stdString_ToLower(lowered);
    if (AIClass* c = static_cast<AIClass*>(stdHashtable_Find(aiMain_pClasses, lowered))) {
        ++c->refCount;
        return c;
    }
    AIClass* c = aiMain_LoadClass(lowered);
    // A failure is not remembered: the next call for the same name tries the file again.
    if (!c) return nullptr;
    return Insert(c, lowered);
}

uint32_t aiMain_CountClasses() { return aiMain_numClasses; }

int aiMain_Startup()
{
    // A second startup succeeds without touching the table, so classes already loaded stay.
    if (aiMain_bStartup) return 1;
    aiMain_pClasses = stdHashtable_Create(64, "aiMain");
    if (!aiMain_pClasses) return 0;
    aiCombat_Startup();
    aiMain_numClasses = 0;
    aiMain_bStartup = 1;
    return 1;
}

int aiMain_Shutdown()
{
    if (!aiMain_bStartup) return 0;
    // Classes still held stay with their actors; the table goes.
    stdHashtable_Destroy(aiMain_pClasses);
    // With the pointer null, a class released after the shutdown skips the lookup and is still
    // deleted.
    aiMain_pClasses = nullptr;
    aiCombat_Shutdown();
    aiMain_numClasses = 0;
    aiMain_dwMainFlags = 0;
    aiMain_bStartup = 0;
    return 1;
}

uint32_t aiMain_GetMainFlags() { return aiMain_dwMainFlags; }
// Adds bits instead of replacing the word, and returns the word as it was: with 0x1 set, adding
// 0x2 returns 0x1. Passing an old word back in does not clear newer bits; aiMain_ClearMainFlags
// does that.
uint32_t aiMain_SetMainFlags(uint32_t bits)
{
    const uint32_t old = aiMain_dwMainFlags;
    aiMain_dwMainFlags |= bits;
    return old;
}
uint32_t aiMain_ClearMainFlags(uint32_t bits)
{
    const uint32_t old = aiMain_dwMainFlags;
    aiMain_dwMainFlags &= ~bits;
    return old;
}
// This bit and the ST one are separate holds. Think stops while either is set, so lifting one does
// not lift the other.
void aiMain_Disable() { aiMain_dwMainFlags |= AIMAIN_DISABLED; }
void aiMain_Enable() { aiMain_dwMainFlags &= ~AIMAIN_DISABLED; }
void aiMain_STDisable() { aiMain_dwMainFlags |= AIMAIN_STDISABLED; }
void aiMain_STEnable() { aiMain_dwMainFlags &= ~AIMAIN_STDISABLED; }
void aiMain_SetTrace(int bOn)
{
    if (bOn) aiMain_dwMainFlags |= AIMAIN_TRACE;
    else aiMain_dwMainFlags &= ~AIMAIN_TRACE;
}

// ---------------------------------------------------------------------------
// The state.

int GameActor::CreateAIState()
{
    // Without a class there is nothing to build from; an existing state counts as success and is
    // left as it is.
    if (!pAIClass || pAIState) return pAIState ? 1 : 0;
    AIState* s = new (std::nothrow) AIState();
    if (!s) return 0;
    s->pActor = this;
    // The levels are set before the slots are numbered, because the loop below walks the actor's
    // own discipline list.
    for (uint32_t i = 0; i < pAIClass->numDisciplines; ++i)
        SetDisciplineLevel(pAIClass->aDisciplines[i].pEntry->name, pAIClass->aDisciplines[i].level, 0);
    if (!IsPlayer()) {
        int32_t slot = 0;
        // Numbers at most six disciplines and passes over those at level -1 without using up a
        // slot: levels 2, -1, 0 give slots 0, none, 1. The one in slot 0 becomes the current
        // discipline.
        for (RpgDisciplineInstance* d = pDisciplines; d && slot < 6; d = d->pNext) {
            if (d->level == -1) continue;
            d->slot = static_cast<decltype(d->slot)>(slot);
            if (slot == 0) pCurDiscipline = d;
            ++slot;
        }
    }
    pAIState = s;
    uint32_t start = AIMODE_PARTY;
    if (!IsPlayer()) {
        // Class 0, the default, and any number without a case start as searching enemies.
        switch (pAIClass->behaviorClass) {
            case 1: start = AIMODE_PEDWANDER; break;
            case 3: start = AIMODE_PEDFLY; break;
            case 4: start = AIMODE_DONOTHING; break;
            default: start = AIMODE_ENEMYSEARCH; break;
        }
    }
    // Sets the default mode too, so this is the mode RestoreDefaultMode comes back to.
    s->SetMode(start, 1);
    // Must precede AIFindInterestPoints, which reads the key through the state's class. The state
    // only borrows the pointer; the reference belongs to pAIClass.
    s->pClass = pAIClass;
    AIFindInterestPoints();
    if (actorFlags & ACTOR_FLAG_HIDDEN) PlayMotion(AIMOTION_HIDDEN, 0, 30.0f);
    return 1;
}

void GameActor::AIFindInterestPoints()
{
    if (!pWorld || !pAIState) return;
    // Cleared before the key is checked, so an actor without a key or a match ends with no points
    // instead of old ones.
    pAIState->numInterestPoints = 0;
    pAIState->firstInterestPoint = 0;
    const int32_t key = pAIState->pClass ? pAIState->pClass->interestNum : -1;
    if (key < 0) return;
    // The points of one key stand next to each other: the first run counts.
    const GameWorld* w = pWorld;
    // With placed keys 5, 7, 7, 2, 7 and interest number 7, the first point is 1 and the count 2;
    // the last 7 lies outside the run and is not counted.
    uint32_t i = 0;
    while (i < w->numPlacedPoints && w->aPlacedPoints[i].Key() != key) ++i;
    if (i == w->numPlacedPoints) return;
    pAIState->firstInterestPoint = i;
    while (i < w->numPlacedPoints && w->aPlacedPoints[i].Key() == key) ++i;
    pAIState->numInterestPoints = i - pAIState->firstInterestPoint;
}

void GameActor::DeleteAIState()
{
    if (pAIState) {
        // The state owns its pet list: the pets are released first, then the list is deleted.
        if (pAIState->pPets) {
            pAIState->pPets->ReleaseAll();
            delete pAIState->pPets;
        }
        // A pet that goes leaves its master's list a free slot.
        if ((pAIState->flags & AISTATE_PET) && pAIState->master) {
            // The master is held by GUID and may be gone or have no state by now, so every step of
            // the lookup is tested.
            GameThing* m = gameThing_FindByGUID(pAIState->master);
            AIState* ms = m && m->IsActor() ? static_cast<GameActor*>(m)->pAIState : nullptr;
            if (ms && ms->pPets)
                for (uint32_t& slot : ms->pPets->aPets)
                    if (slot == GetGUID()) slot = 0;
        }
        delete pAIState;
        pAIState = nullptr;
    }
    // Released after the state, which points at the class, and also when no state was ever
    // created.
    if (pAIClass) {
        AIClass::Release(pAIClass);
        pAIClass = nullptr;
    }
}

bool GameActor::AIIsFrenzied() const { return pAIState && pAIState->mode == AIMODE_FRENZIED; }
bool GameActor::AIIsMesmerized() const { return pAIState && pAIState->mode == AIMODE_MESMERIZED; }
bool GameActor::AIIsDazed() const { return pAIState && pAIState->mode == AIMODE_DAZED; }
bool GameActor::AIIsAfraid() const { return pAIState && pAIState->mode == AIMODE_AFRAID; }
bool GameActor::AIIsPossessing() const { return pAIState && pAIState->mode == AIMODE_POSSESSING; }
bool GameActor::AIIsPet() const { return pAIState && (pAIState->flags & AISTATE_PET); }
bool GameActor::AIIsPossessed() const { return pAIState && (pAIState->flags & AISTATE_POSSESSED); }
// The mode test is a range, so it relies on frenzied, mesmerized, dazed and afraid standing next
// to each other. An actor that is possessing another lies outside it and counts only through its
// flags.
bool GameActor::AIIsOutOfControl() const
{
    if (!pAIState) return false;
    return (pAIState->mode >= AIMODE_FRENZIED && pAIState->mode <= AIMODE_AFRAID) ||
           (pAIState->flags & (AISTATE_PET | AISTATE_POSSESSED));
}

bool AIState::IsGuard() const { return pClass && pClass->searchStyle == AISEARCH_GUARD; }
// Tests the default mode, so a wandering pedestrian still counts as one while a forced mode is in
// effect.
bool AIState::IsPedestrian() const { return defaultMode == AIMODE_PEDWANDER; }

// Changes the mode alone; target, flags and timers are left to the caller. Without bDefaultToo the
// change is temporary, as the default mode remains to return to.
void AIState::SetMode(uint32_t newMode, int bDefaultToo)
{
    const uint32_t old = mode;
    mode = newMode;
    if (bDefaultToo) defaultMode = newMode;
    if (pActor) Trace(this, old);
}

void AIState::SetTarget(GameThing* pThing, int bQuiet)
{
    if (!STD_ASSERT(pActor)) return;
    // Choosing itself is ignored and the old target stays, whereas null or an invalid thing clears
    // the target to 0.
    if (pThing == pActor) return;
    const uint32_t guid = (pThing && IsValidTarget(pThing)) ? pThing->GetGUID() : 0;
    if (guid != target) cacheFlags &= ~1u;
    target = guid;
    targetTime = stdClock.gameTime;
    lastAttackTime = 0;
    nextThink = stdClock.gameTime;
    if (!bQuiet && pPets) pPets->SetTarget(pThing);
    // The first thing offered wakes the actor, even one refused as a target. This has to follow
    // the nextThink assignment above, because Alert may push that time back by the wake-up delay.
    if (!(flags & AISTATE_ALERTED) && pThing) Alert(pThing);
}

void AIState::Alert(GameThing* pThing)
{
    if (!STD_ASSERT(pActor)) return;
    const uint32_t now = stdClock.gameTime;
    // The actor stays busy for the longer of the class delay and the waking motion, but thinks
    // again after the class delay alone. With a delay of 500 and a motion of 1800, busyUntil is
    // now + 1800 and nextThink is now + 500.
    uint32_t delay = pClass ? pClass->wakeupDelay : 0;
    pActor->PlayStanceMotion(0);
    const int vox = gameFoley_FindMode("vox_wakeup");
    if (vox >= 0) pActor->PlayFoley(static_cast<uint32_t>(vox), nullptr, nullptr, 0);
    if (pActor->actorFlags & ACTOR_FLAG_HIDDEN) {
        const int32_t len = pActor->PlayMotion(AIMOTION_AWAKEN, 0, 30.0f);
        if (netSession.IsServer()) netSession.SendMotion(pActor, AIMOTION_AWAKEN, 0, 30.0f, 0);
        if (len > 0 && static_cast<uint32_t>(len) > delay) delay = static_cast<uint32_t>(len);
        pActor->actorFlags &= ~ACTOR_FLAG_HIDDEN;
        // The clients hear of it with the actor's next status.
        if (netSession.IsServer()) pActor->flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
    }
    if (delay) {
        pActor->busyUntil = now + delay;
        nextThink = now + (pClass ? pClass->wakeupDelay : 0);
    } else {
        nextThink = now;
    }
    codexMessage_SendAwaken(pActor, pThing);
    // SetTarget checks this flag, and RestoreDefaultMode keeps it, so the actor does not wake
    // again with every new target.
    flags |= AISTATE_ALERTED;
}

void AIState::RestoreDefaultMode()
{
    // Keeps the alerted bit and drops all others, including those for pet and possessed.
    flags &= AISTATE_ALERTED;
    SetMode(defaultMode, 0);
    // Not quiet, so the actor's own pets lose their target as well.
    SetTarget(nullptr, 0);
    pursueDeadline = 0;
    nextThink = stdClock.gameTime;
}

void AIState::Think()
{
    if (!STD_ASSERT(pActor)) return;
    GameActor* a = pActor;
    const uint32_t now = stdClock.gameTime;
    cacheFlags = 0;
    // Done once, on an early call, and ahead of the gates below, so even an actor that may not
    // think gets its home from its start position.
    if (!pHomeSurface) {
        home = a->startMatrix.pos;
        Vector3 out;
        pHomeSurface = simCollision_FindFloorSurface(home, a->pFloor, a->pSector, 20.0f, &out);
        // Without a floor the home is still known; the search is not repeated.
        if (!pHomeSurface) pHomeSurface = a->pFloor;
    }
    if ((a->actorFlags & ACTOR_FLAG_DEAD) || (a->actorState & ACTOR_STATE_BLOCKED)) return;
    // The idle motion is settled before the control and time gates, so an actor under the player's
    // control fidgets too. A free actor has one chance in five every 4 seconds, and waits 30
    // seconds after a motion.
    if (idleMotionTime <= now) {
        const bool busy = a->busyUntil > now || (a->actorState & ACTOR_STATE_DISABLED) || a->IsMoving();
        if (busy) {
            idleMotionTime = now + 4000;
        } else if (aiMain_Random() < 0.2f) {
            a->PlayIdleMotion();
            idleMotionTime = now + 30000;
        } else {
            idleMotionTime = now + 4000;
        }
    }
    // A controlled or possessed actor is driven from elsewhere, so its own thinking runs only in a
    // forced mode or as a pet.
    if (a == GetCurrentControl() || (flags & AISTATE_POSSESSED)) {
        const bool forced = mode >= AIMODE_FRENZIED && mode <= AIMODE_AFRAID;
        if (!forced && !(flags & AISTATE_PET)) return;
    }
    if (a->actorFlags & ACTOR_FLAG_NOTHINK) return;
    // A nextThink equal to now passes, so SetTarget lets the actor think on the very next call,
    // even within the same game time.
    if (nextThink > now) return;
    if (aiMain_dwMainFlags & (AIMAIN_DISABLED | AIMAIN_STDISABLED)) return;
    // A world whose scripts hold its AI (world flag 0x2) keeps its actors still.
    if (a->pWorld && (a->pWorld->state & 0x2)) return;
    usedSomething = attacked = 0;
    switch (mode) {
        case AIMODE_PARTY:
            if (a->actorFlags & ACTOR_FLAG_INPARTY) PartyThink();
            break;
        case AIMODE_ENEMY: EnemyThink(); break;
        // Without a class, or with any other search style, the actor does nothing on its turn.
        case AIMODE_ENEMYSEARCH:
            if (pClass && pClass->searchStyle == AISEARCH_HUNTER) HunterSearch();
            else if (pClass && pClass->searchStyle == AISEARCH_GUARD) GuardSearch();
            break;
        case AIMODE_PET: PetThink(); break;
        case AIMODE_PEDWANDER: PedWanderThink(); break;
        case AIMODE_PEDFLY: PedFlyThink(); break;
        case AIMODE_FRENZIED: FrenziedThink(); break;
        case AIMODE_MESMERIZED: MesmerizedThink(); break;
        case AIMODE_DAZED: DazedThink(); break;
        case AIMODE_AFRAID: AfraidThink(); break;
        case AIMODE_POSSESSING: PossessingThink(); break;
        case AIMODE_MAJESTY: MajestyThink(); break;
        case AIMODE_PURSUE: PursueThink(); break;
        // Modes without a think of their own end here. Nothing in this function moves nextThink
        // forward; that is left to the mode thinks.
        default: break;
    }
}
