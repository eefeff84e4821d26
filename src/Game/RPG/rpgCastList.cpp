/*
 * Keeps two tables of actor pointers, the party and the named actors of one open world, and looks
 * a name up in the party first. Opening walks the world's things and puts each actor outside the
 * party through the same add as later arrivals, so empty and repeated names are refused in one
 * place. Closing empties the world's table but leaves the party's. The tables don't own the
 * actors, so one that goes must be removed before its pointer is stale.
 */
#include "Game/RPG/rpgCastList.h"

#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWorld.h"
#include "base/stdString.h"

uint32_t rpgCastList_bStartup = 0;
uint32_t rpgCastList_bOpen = 0;

namespace {

GameActor* rpgCastList_apParty[RPGCAST_MAXPARTY];
uint32_t rpgCastList_numParty = 0;
GameActor* rpgCastList_apActors[RPGCAST_MAXACTORS];
uint32_t rpgCastList_numActors = 0;
const GameWorld* rpgCastList_pWorld = nullptr;   // the world the list is open for

// An actor's cast name is its cast id as the level gives it, not the id's
// text in the string table (which is for showing, and may be another name).
bool HasName(const GameActor* a) { return a && a->castId[0]; }

// Entries are read without a null check, so each table must stay packed below its count.
GameActor* FindIn(GameActor* const* list, uint32_t count, const char* name)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!stdString_CompareNoCase(list[i]->castId, name)) return list[i];   // the first entered wins
    return nullptr;
}

bool InParty(const GameActor* a)
{
    for (uint32_t i = 0; i < rpgCastList_numParty; ++i)
        if (rpgCastList_apParty[i] == a) return true;
    return false;
}

}  // namespace

int rpgCastList_Startup()
{
    if (rpgCastList_bStartup) return 0;
    rpgCastList_numParty = 0;
    rpgCastList_numActors = 0;
    rpgCastList_bStartup = 1;
    return 1;
}

void rpgCastList_Shutdown()
{
    std::memset(rpgCastList_apParty, 0, sizeof rpgCastList_apParty);
    std::memset(rpgCastList_apActors, 0, sizeof rpgCastList_apActors);
    rpgCastList_numParty = 0;
    rpgCastList_numActors = 0;
    rpgCastList_bOpen = 0;
    rpgCastList_pWorld = nullptr;
    rpgCastList_bStartup = 0;
}

int rpgCastList_Open(GameWorld* pWorld)
{
    if (!rpgCastList_bStartup || rpgCastList_bOpen || !pWorld) return 0;
    rpgCastList_numActors = 0;
    // Set before the walk, as AddActor refuses everything while the list is closed.
    rpgCastList_bOpen = 1;
    rpgCastList_pWorld = pWorld;
    for (GameThing* t = pWorld->pWorldThings; t && rpgCastList_numActors < RPGCAST_MAXACTORS; t = t->pNextInWorld) {
        if (!t->IsActor()) continue;
        GameActor* a = static_cast<GameActor*>(t);
        if (!InParty(a)) rpgCastList_AddActor(a);
    }
    return 1;
}

void rpgCastList_Close()
{
    rpgCastList_numActors = 0;
    rpgCastList_bOpen = 0;
    rpgCastList_pWorld = nullptr;
}

int rpgCastList_AddActor(GameActor* pActor)
{
    if (!rpgCastList_bOpen || !HasName(pActor) || rpgCastList_numActors >= RPGCAST_MAXACTORS) return 0;
    // Names that differ only in case count as the same, and the actor entered first keeps the
    // name.
    if (FindIn(rpgCastList_apActors, rpgCastList_numActors, pActor->castId)) return 0;
    rpgCastList_apActors[rpgCastList_numActors++] = pActor;
    return 1;
}

void rpgCastList_ActorEntered(GameActor* pActor, const GameWorld* pWorld)
{
    if (!rpgCastList_bOpen || !pWorld || pWorld != rpgCastList_pWorld || InParty(pActor)) return;
    // The flag keeps out an actor marked as a party member even while the party table has no entry
    // for it.
    if (pActor && (pActor->actorFlags & ACTOR_FLAG_INPARTY)) return;
    rpgCastList_AddActor(pActor);
}

void rpgCastList_RemoveActor(const GameActor* pActor)
{
    auto drop = [pActor](GameActor** list, uint32_t& count) {
        for (uint32_t i = 0; i < count; ++i) {
            if (list[i] != pActor) continue;
            // Closes the gap and keeps the order: with 5 entries and a match at 1, the pointers in
            // slots 2 to 4 move to 1 to 3, then slot 4 is cleared.
            std::memmove(&list[i], &list[i + 1], (count - i - 1) * sizeof(GameActor*));
            list[--count] = nullptr;
            return;
        }
    };
    if (!pActor) return;
    drop(rpgCastList_apParty, rpgCastList_numParty);
    drop(rpgCastList_apActors, rpgCastList_numActors);
}

GameActor* rpgCastList_FindActor(const char* pName)
{
    if (!rpgCastList_bStartup || !pName) return nullptr;
    char name[32];
    stdString_Copy(name, sizeof name, pName);
    if (GameActor* a = FindIn(rpgCastList_apParty, rpgCastList_numParty, name)) return a;
    return FindIn(rpgCastList_apActors, rpgCastList_numActors, name);
}

void rpgCastList_SetParty(GameActor* const* apMembers, uint32_t count)
{
    rpgCastList_numParty = 0;
    for (uint32_t i = 0; i < count && rpgCastList_numParty < RPGCAST_MAXPARTY; ++i) {
        GameActor* a = apMembers[i];
        // A skipped member takes no slot: a named actor, a null and another named actor fill slots
        // 0 and 1.
        if (!HasName(a) || FindIn(rpgCastList_apParty, rpgCastList_numParty, a->castId)) continue;
        rpgCastList_apParty[rpgCastList_numParty++] = a;
        // A new party member leaves the world's table, which frees its place and its name there
        // for another actor.
        for (uint32_t j = 0; j < rpgCastList_numActors; ++j) {
            if (rpgCastList_apActors[j] != a) continue;
            std::memmove(&rpgCastList_apActors[j], &rpgCastList_apActors[j + 1],
                         (rpgCastList_numActors - j - 1) * sizeof(GameActor*));
            --rpgCastList_numActors;
            break;
        }
    }
}
