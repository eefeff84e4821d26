/*
 * Passes play from one player to the next, stops the actor under control, and saves and restores
 * the clock with the GUID counters. A switch request first tries the storyteller's focus, then the
 * release of a possessed body, and only then the party or, in developer mode, any player thing in
 * the world. Save and restore depend on one shared order of records, which must change in both
 * together.
 */
#include "Game/Sim/simPlayer.h"

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"

uint32_t simPlayer_bStarted = 0;

namespace {
constexpr uint32_t SIMPLAYER_SAVETAG = 9;
constexpr uint32_t SIMPLAYER_EFFECT_POSSESSION = 28;
constexpr int SIMPLAYER_KEY_LSHIFT = 42, SIMPLAYER_KEY_RIGHT = 205;

// The storyteller's Tab: the next connected player after the one in focus
// that stands in a world, else the host's own; false when there is none.
bool FocusNextNetPlayer()
{
    GameThing* pFocus = GetCurrentFocus();
    // Stays 0 when the focus is not a connected player, so the search starts at the first slot.
    // With the focus on slot 2 it starts at 3; it does not wrap through the lower slots but falls
    // back to slot 0.
    uint32_t from = 0;
    if (pFocus && pFocus->type == THING_TYPE_PLAYER)
        for (uint32_t i = 0; i < NETGAME_MAXPLAYERS; ++i)
            if (netSession.Player(i).pActor == pFocus) from = i + 1;
    GameActor* pNext = nullptr;
    for (uint32_t i = from; i < NETGAME_MAXPLAYERS && !pNext; ++i) {
        GameActor* a = netSession.Player(i).pActor;
        if (a && a->GetWorld()) pNext = a;
    }
    if (!pNext) pNext = netSession.Player(0).pActor;
    if (!pNext) return false;
    SetCurrentFocus(pNext);
    return true;
}

// Allows the switch to any player thing only in developer mode, never on a client, and on a server
// only with the moderation flag. One of the two keys must also be held down.
bool DevPlayerSwitch()
{
    if (netSession.IsClient() || !(gameOptions.flags[0] & GAMEOPTIONS_DEVMODE)) return false;
    if (netSession.IsServer() && !(netSession.gameFlags & NETGAME_FLAG_STMODERATION)) return false;
    return (stdInput_aKeys[SIMPLAYER_KEY_LSHIFT].down & 0x80) || (stdInput_aKeys[SIMPLAYER_KEY_RIGHT].down & 0x80);
}
}  // namespace

int simPlayer_Startup(GameWorld*)
{
    simPlayer_bStarted = 1;
    return 1;
}

void simPlayer_Shutdown()
{
    simPlayer_bStarted = 0;
}

void simPlayer_Close(GameWorld*) {}

void simPlayer_StopControlled()
{
    GameActor* pControl = GetCurrentControl();
    if (!STD_ASSERT(pControl)) return;
    if (netSession.IsClient()) {
        // A client sends the stop as a request and returns, leaving its own copy of the actor
        // untouched here.
        netSession.RequestAction(ACTION_NONE, pControl, nullptr, nullptr, pControl->matrix.pos, 0);
        return;
    }
    pControl->CancelAction(0, 0);
    // A walk of no action of its own (a busy actor's, a script's) stops too.
    pControl->StopWalk();
}

void simPlayer_RefreshControl() { cuiChar_Refresh(GetCurrentControl()); }

GameThing* simPlayer_FindNextPlayerThing(GameWorld* pWorld, GameThing* pAfter)
{
    if (!pWorld) return nullptr;
    // Starts behind pAfter only if it stands in this world, since its link would otherwise lead
    // through another world's list.
    GameThing* t = pAfter && pAfter->GetWorld() == pWorld ? pAfter->pNextInWorld : pWorld->pWorldThings;
    for (; t; t = t->pNextInWorld)
        if (t->type == THING_TYPE_PLAYER) return t;
    // The second pass from the head makes the search circular, so a lone player is found again as
    // its own successor.
    for (t = pWorld->pWorldThings; t; t = t->pNextInWorld)
        if (t->type == THING_TYPE_PLAYER) return t;
    return nullptr;
}

void simPlayer_SelectNextPlayer()
{
    if (netSession.bStorytellerMode && FocusNextNetPlayer()) return;
    // The storyteller's focus is handled above, so this state check does not hold it back.
    if (netSession.Local().state != NETPLAYER_STATE_FREE) return;
    GameActor* pControl = GetCurrentControl();
    GamePlayer* pCurrent = rpgParty.pCurrent;
    // Tab hands control back from a possessed body.
    if (pControl && pControl->AIIsPossessed() && pCurrent && pCurrent->pAIState) {
        pControl->RemoveEffectsByType(SIMPLAYER_EFFECT_POSSESSION, 0, 999999.9f, 1);
        return;
    }
    if (!DevPlayerSwitch()) {
        // With nobody in the party there is no one to pass to, and the game
        // goes on (the party's own pass would end it as lost).
        if (rpgParty.numMembers) rpgParty.NextPlayer(0);
        return;
    }
    GameWorld* pWorld = pCurrent ? pCurrent->GetWorld() : nullptr;
    GameThing* pNext = simPlayer_FindNextPlayerThing(pWorld, pCurrent);
    GamePlayer* p = pNext ? static_cast<GamePlayer*>(pNext) : nullptr;
    // Joining comes before the switch, so the player made current is already a member.
    if (p && !rpgParty.InParty(p)) rpgParty.Add(p);
    rpgParty.SetCurrentPlayer(p);
}

int simPlayer_Save(uint32_t file, uint32_t)
{
    // The chain stops at the first failed write. Restore reads the tag, clock, thing GUID and
    // codex counter in this same order.
    return mainSave_WriteTag(file, SIMPLAYER_SAVETAG) && stdClock.Write(file) && gameThing_SaveNextGUID(file) &&
                   codexMain_SaveGuidCounter(file)
               ? 1
               : 0;
}

int simPlayer_Restore(uint32_t file, uint32_t)
{
    if (!mainSave_ReadTag(file, SIMPLAYER_SAVETAG)) return 0;
    if (!stdClock.Read(file)) {
        mainSave_Refuse(nullptr, nullptr, "the clock's record");
        return 0;
    }
    if (!gameThing_LoadNextGUID(file)) {
        mainSave_Refuse(nullptr, nullptr, "the next thing GUID");
        return 0;
    }
    return codexMain_RestoreGuidCounter(file);
}
