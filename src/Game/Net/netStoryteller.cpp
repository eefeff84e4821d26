// The storyteller's own actor. The session keeps only its GUID: every step
// looks the actor up again, so an actor destroyed by other means is simply
// made again from its template the next time the host needs it.

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiSTActorPane.h"
#include "base/stdDebug.h"

namespace {

constexpr const char* STORYTELLER_TEMPLATE = "storyteller";

// The storyteller actor, made from its template when the kept GUID names
// none; null when the template is missing or makes no actor.
GameActor* EnsureStoryteller(NetGame& g)
{
    if (GameActor* st = g.GetStoryteller()) return st;
    GameThing* t = gameThing_CreateByName(STORYTELLER_TEMPLATE, 1);
    if (!t) return nullptr;
    if (!t->IsActor()) {
        t->Delete();
        return nullptr;
    }
    // It is the host's eye, no part of the story: neither a saved game nor
    // a location's state file keeps it.
    t->flags |= THING_FLAG_NOSAVE;
    g.storytellerGuid = t->GetGUID();
    return static_cast<GameActor*>(t);
}

}  // namespace

GameActor* NetGame::GetStoryteller()
{
    GameThing* t = storytellerGuid ? gameThing_FindByGUID(storytellerGuid) : nullptr;
    if (!t || !t->IsActor() || t->IsDestroyed()) {
        storytellerGuid = 0;
        return nullptr;
    }
    return static_cast<GameActor*>(t);
}

int NetGame::MoveStoryteller(GameThing* pCurThing)
{
    if (!STD_ASSERT(pCurThing) || !STD_ASSERT(pCurThing->GetSector())) return 0;
    GameActor* st = EnsureStoryteller(*this);
    if (!st || st == pCurThing) return 0;
    if (st->GetSector() != pCurThing->GetSector() && !st->SetSector(pCurThing->GetSector())) return 0;
    st->SetMatrix(pCurThing->matrix);
    SetCurrentFocus(st);
    SetCurrentControl(st);
    return GetCurrentControl() == st ? 1 : 0;
}

int NetGame::PlaceStoryteller(const Vector3& pos, GameSector* pSector)
{
    if (!STD_ASSERT(pSector)) return 0;
    GameActor* st = EnsureStoryteller(*this);
    if (!st) return 0;
    if (!st->SetSector(pSector)) return 0;
    st->SetPos(pos);
    SetCurrentControl(st);
    SetCurrentFocus(st);
    return 1;
}

void NetGame::RemoveStoryteller()
{
    GameActor* st = GetStoryteller();
    if (!st) return;
    st->RemoveFromWorld();
    cuiSTActorPane_Refresh();
}

int NetGame::StorytellerTakesOver(GameThing* pLeaving, int bForGood)
{
    if (!pLeaving || !IsServer() || !bStorytellerMode || bMovingControl) return 0;
    if (pLeaving != GetCurrentControl() || !pLeaving->GetSector()) return 0;
    if (pLeaving->GetGUID() == storytellerGuid) return 0;
    // A player slot's character that only leaves its world is left alone:
    // the host's own travels with its party, a client's leaves by the
    // location change, which moves the storyteller itself.
    if (!bForGood && FindSlotByActor(static_cast<GameActor*>(pLeaving)) >= 0) return 0;
    return MoveStoryteller(pLeaving);
}
