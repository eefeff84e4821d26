#include "Game/RPG/rpgParty.h"

#include <utility>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgCastList.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Game/World/worldEffects.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "base/stdDebug.h"
#include "math/mathMisc.h"

RpgParty rpgParty;

namespace {

void Voice(GameActor* a, const char* pMode)
{
    const int mode = gameFoley_FindMode(pMode);
    if (a && mode >= 0) a->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
}

bool Alive(const GamePlayer* p) { return p && !(p->actorFlags & ACTOR_FLAG_DEAD); }

// The walk-target marker shows where the controlled member is walking to.
void ShowWalkGoal(GamePlayer* p)
{
    if (p->moveType == THING_MOVE_WALK && p->IsMoving() && (p->WalkState().walkFlags & THING_WALKER_WALKING))
        worldEffects_SetWalkTarget(p->WalkState().finalGoal, p->WalkState().pFinalGoalSurf);
    else
        worldEffects_ClearWalkTarget();
}

// The member stands at the placement in the world, still.
void PlaceMember(GamePlayer* p, GameWorld* pWorld, GameSector* pSector, const Matrix34& m)
{
    GamePlacement place = {pSector, m};
    p->TeleportTo(pWorld, place);
    p->StopMoving();
}

}  // namespace

bool RpgParty::Add(GamePlayer* p)
{
    if (!STD_ASSERT(p) || !STD_ASSERT(p->IsPlayer())) return false;
    // A slot byte that points elsewhere is stale: that player is in no party.
    if (p->partySlot >= 0 && !SlotIsCurrent(p)) p->partySlot = -1;
    if (numMembers >= MAX_PARTY_SIZE || p->partySlot >= 0 || InParty(p)) return false;
    if (!STD_ASSERT(!aMembers[numMembers])) return false;
    aMembers[numMembers] = p;
    p->partySlot = static_cast<int8_t>(numMembers);
    p->actorFlags |= ACTOR_FLAG_INPARTY;
    ++numMembers;
    Refresh();
    return true;
}

int RpgParty::Remove(GamePlayer* p, int bNoNext)
{
    if (!STD_ASSERT(p)) return 0;
    const int slot = IndexOf(p);
    if (p->partySlot < 0 || slot < 0) {
        p->partySlot = -1;
        return 0;
    }
    for (uint32_t k = static_cast<uint32_t>(slot) + 1; k < numMembers; ++k) {
        aMembers[k - 1] = aMembers[k];
        aPartyModes[k - 1] = aPartyModes[k];
        if (aMembers[k - 1]) aMembers[k - 1]->partySlot = static_cast<int8_t>(k - 1);
    }
    --numMembers;
    aMembers[numMembers] = nullptr;
    aPartyModes[numMembers] = PARTYMODE_NEUTRAL;
    p->partySlot = -1;
    p->actorFlags &= ~ACTOR_FLAG_INPARTY;
    p->actorState &= ~ACTOR_STATE_SELECTED;
    if (pCurrent == p) {
        pCurrent = nullptr;
        if (GetCurrentControl() == p) SetCurrentControl(nullptr);
        bool found = false;
        if (!bNoNext) {
            for (uint32_t i = 0; i < numMembers && !found; ++i) found = Alive(aMembers[i]);
            if (found) NextPlayer(1);
        }
        // Nobody living takes over: the first remaining member is brought
        // back. Only a dead one is revived; a living one keeps its state.
        if (!found && numMembers && aMembers[0]) {
            GamePlayer* first = aMembers[0];
            if (first->actorFlags & ACTOR_FLAG_DEAD) first->Revive(0.1f, 0.1f, 0, 1);
            SetCurrentPlayer(first);
        }
    }
    Refresh();
    return 1;
}

void RpgParty::RemoveAll()
{
    const GameActor* local = netSession.Local().pActor;
    while (numMembers) {
        GamePlayer* p = aMembers[numMembers - 1];
        if (!p) {
            --numMembers;
            continue;
        }
        Remove(p, 1);
        if (GetCurrentControl() == p) SetCurrentControl(nullptr);
        // The local network character lives on past its session, in the
        // lobby and its file, whether or not the session is still open.
        if (static_cast<const GameActor*>(p) != local && p != netPlayer_pLocalPlayer) p->Delete();
    }
    pCurrent = nullptr;
}

void RpgParty::Clear()
{
    for (GamePlayer*& m : aMembers) m = nullptr;
    for (uint32_t& m : aPartyModes) m = PARTYMODE_NEUTRAL;
    numMembers = 0;
    pCurrent = nullptr;
    cash = 0;
    bSceneActive = 0;
    rpgCastList_SetParty(nullptr, 0);
}

int RpgParty::IndexOf(const GamePlayer* p) const
{
    for (uint32_t i = 0; p && i < numMembers && i < MAX_PARTY_SIZE; ++i)
        if (aMembers[i] == p) return static_cast<int>(i);
    return -1;
}

bool RpgParty::InParty(const GamePlayer* p) const { return IndexOf(p) >= 0; }

bool RpgParty::SlotIsCurrent(GamePlayer* p)
{
    if (p->partySlot >= 0 && p->partySlot < MAX_PARTY_SIZE && aMembers[p->partySlot] == p) return true;
    p->partySlot = -1;
    return false;
}

void RpgParty::Refresh()
{
    cuiStatusBar_RefreshPartySlots();
    GameActor* list[MAX_PARTY_SIZE] = {};
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i) list[i] = aMembers[i];
    rpgCastList_SetParty(list, numMembers);
}

int RpgParty::AddLocalNetPlayer()
{
    STD_ASSERT(!bSceneActive);
    GamePlayer* p = netPlayer_pLocalPlayer;
    if (!STD_ASSERT(p) || !STD_ASSERT(p->IsPlayer())) return 0;
    if (!InParty(p) && !Add(p)) return 0;
    // The companions of a restored game came back before the player's own
    // character: it leads the party again, first at every entrance, as it
    // did when the game was saved.
    for (int k = IndexOf(p); k > 0; --k) {
        std::swap(aMembers[k], aMembers[k - 1]);
        std::swap(aPartyModes[k], aPartyModes[k - 1]);
        aMembers[k]->partySlot = static_cast<int8_t>(k);
        p->partySlot = static_cast<int8_t>(k - 1);
    }
    Refresh();
    SetCurrentPlayer(p);
    p->RestartEffectTicks();
    return 1;
}

int RpgParty::CreateDefaultPlayer(const char* pTemplate)
{
    STD_ASSERT(!bSceneActive);
    // A network game's characters come through the session: a chronicle
    // loaded for hosting or joining makes no starting character of its own.
    if (netLobby_IsOpen() || numMembers) return 0;
    const char* name = pTemplate ? pTemplate : (mainPlatform_bMd ? "borwenmod" : "player");
    GameTemplate* t = gameutilTemplate_Find(name);
    if (!t) {
        stdDebug_Printf(name, 0, "the party's starting character has no template\n");
        return 0;
    }
    GameThing* thing = gameThing_CreateFromTemplate(t);
    if (!thing) return 0;
    thing->Finalize();
    if (!thing->IsPlayer()) {
        stdDebug_Printf(name, 0, "the starting character's template makes no player\n");
        thing->Delete();
        return 0;
    }
    GamePlayer* p = static_cast<GamePlayer*>(thing);
    if (!Add(p)) {
        p->Delete();
        return 0;
    }
    SetCurrentPlayer(p);
    p->actorState |= ACTOR_STATE_SELECTED;
    Refresh();
    return 1;
}

bool RpgParty::SetCurrentPlayer(GamePlayer* p)
{
    if (!p || !p->IsPlayer()) return false;
    if (p == pCurrent && GetCurrentControl() == p) return true;
    if (!(p->actorFlags & ACTOR_FLAG_INPARTY) || !InParty(p)) return false;
    pCurrent = p;
    SetCurrentControl(p);
    SetCurrentFocus(p);
    cuiStatusBar_RefreshParty(p);
    cui_ResetCursor();
    ShowWalkGoal(p);
    return true;
}

bool RpgParty::SetCurrentPlayerByIndex(uint32_t slot)
{
    if (!STD_ASSERT(slot < MAX_PARTY_SIZE) || slot >= numMembers) return false;
    return aMembers[slot] ? SetCurrentPlayer(aMembers[slot]) : false;
}

void RpgParty::NextPlayer(int bSkipDead)
{
    const int cur = IndexOf(pCurrent);
    const uint32_t n = numMembers < MAX_PARTY_SIZE ? numMembers : MAX_PARTY_SIZE;
    for (uint32_t k = 1; k <= n; ++k) {
        // From the slot after the current one round to the current one itself.
        const uint32_t i = (static_cast<uint32_t>(cur + 1) + k - 1) % (n ? n : 1);
        GamePlayer* p = aMembers[i];
        if (!p || (bSkipDead && !Alive(p))) continue;
        if (p != pCurrent || GetCurrentControl() != p) SetCurrentPlayer(p);
        return;
    }
    mainSequence.EndGame(MAINSEQUENCE_ENDGAME_PARTYDEAD);
}

void RpgParty::BeginScene(GameWorld* pWorld, int32_t entry)
{
    STD_ASSERT(!bSceneActive);
    if (!STD_ASSERT(pWorld)) return;
    if (entry == RPGPARTY_ENTRY_STAY || entry == RPGPARTY_ENTRY_STAY2) {
        // A member read back from a saved game is in no world yet: it stands
        // where it was saved, or at the first room's origin when that point
        // is in no room of this world.
        for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i) {
            GamePlayer* p = aMembers[i];
            if (!p || p->GetWorld()) continue;
            const Vector3 at = p->matrix.pos;
            GameSector* s = pWorld->FindSectorOfPoint({at.x, at.y, at.z + 1.0f});
            if (s) PlaceMember(p, pWorld, s, p->matrix);
            else if (pWorld->numSectors && pWorld->aSectors)
                PlaceMember(p, pWorld, &pWorld->aSectors[0], mathMatrix_identity);
        }
    } else {
        for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i) {
            GamePlayer* p = aMembers[i];
            if (!p) continue;
            const GameStartPoint* s =
                entry >= 0 ? pWorld->FindStartPoint(static_cast<uint32_t>(entry), i + 1, 0) : nullptr;
            if (s && s->pInSector) {
                // In a network game the start points after the first are the
                // client slots' too: a member never stands on a character
                // already there.
                const GamePlacement at = gameThing_StartPlacement(p, GamePlacement{s->pInSector, s->matrix});
                PlaceMember(p, pWorld, at.pSector, at.matrix);
            } else if (pWorld->numSectors && pWorld->aSectors) {
                // No start point for it: upright at the origin of the first room.
                PlaceMember(p, pWorld, &pWorld->aSectors[0], mathMatrix_identity);
            }
            // The clients in the location see the host's own character arrive.
            if (p == pCurrent && netSession.IsServer() && p->GetSector())
                netSession.SendPlayerEnter(p, GamePlacement{p->GetSector(), p->matrix}, pWorld->locationNumber, 1);
        }
    }
    Refresh();
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i)
        if (GamePlayer* p = aMembers[i]; p && p->pUtilityItem) p->SetUtilityItem(p->pUtilityItem);
    bSceneActive = 1;
}

void RpgParty::EndScene()
{
    STD_ASSERT(bSceneActive);
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i) {
        GamePlayer* p = aMembers[i];
        if (!p) continue;
        if (GameItem* u = p->pUtilityItem) {
            if (u->pAttachedTo) u->pAttachedTo->Detach(u);
            u->UnlinkFromSector();
            u->RemoveFromWorld();
        }
        // A staked member stays staked into the next scene.
        if (p->actionMode != ACTION_STAKED) {
            p->CancelAction(0, 1);
            p->actionMode = ACTION_NONE;
        }
        if (p->IsMoving()) p->StopMoving();
        p->RemoveFromWorld();
        if (p->pAIState && p->pAIState->pPets) p->pAIState->pPets->ReleaseAll();
    }
    bSceneActive = 0;
}

int RpgParty::Teleport(uint32_t startId, GamePlayer* pPlayer, int useConversationList)
{
    if (netSession.IsClient() || !mainSequence.bSceneActive) return 0;
    GameWorld* w = pCurrent ? pCurrent->GetWorld() : nullptr;
    if (!w) return 0;
    auto place = [&](GamePlayer* p, uint32_t order) {
        const GameStartPoint* s = w->FindStartPoint(startId, order, useConversationList);
        if (!s || !s->pInSector) return false;
        p->CancelAction(0, 1);
        PlaceMember(p, w, s->pInSector, s->matrix);
        return true;
    };
    if (netSession.IsServer()) return pPlayer && place(pPlayer, 1) ? 1 : 0;
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i)
        if (aMembers[i] && !place(aMembers[i], i + 1)) return 0;
    return 1;
}

void RpgParty::SelectPlayer(int bSelect, GamePlayer* p, int bQuiet)
{
    if (!p) p = pCurrent;
    if (!p || !SlotIsCurrent(p)) return;
    if (bSelect) p->actorState |= ACTOR_STATE_SELECTED;
    else p->actorState &= ~ACTOR_STATE_SELECTED;
    cuiStatusBar_RefreshPartySlots();
    if (!bQuiet && p->CanAct()) Voice(p, bSelect ? "vox_startfollow" : "vox_stopfollow");
}

void RpgParty::SelectAll()
{
    GameActor* c = GetCurrentControl();
    if (c && !(c->actorFlags & ACTOR_FLAG_DEAD) && c->CanAct()) Voice(c, "vox_regroup");
    StopAll(0, 0);
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i)
        if (aMembers[i]) SelectPlayer(1, aMembers[i], 1);
}

void RpgParty::DeselectAll()
{
    if (GameActor* c = GetCurrentControl(); c && c->CanAct()) Voice(c, "vox_stopfollow");
    StopAll(0, 0);
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i)
        if (aMembers[i]) SelectPlayer(0, aMembers[i], 1);
}

void RpgParty::StopAll(int bSelectedOnly, int bForce)
{
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i) {
        GamePlayer* p = aMembers[i];
        if (!p || (bSelectedOnly && !(p->actorState & ACTOR_STATE_SELECTED))) continue;
        p->CancelAction(0, bForce);
        p->StopMoving();
        // Unless a power drives it, its mind lets go of the fight too.
        if (p->pAIState && !p->AIIsOutOfControl()) {
            p->pAIState->SetTarget(nullptr, 1);
            p->pAIState->nextThink = stdClock.gameTime + 100;
        }
    }
}

bool RpgParty::IsSelected(const GamePlayer* p) const
{
    return p && (p->actorState & ACTOR_STATE_SELECTED) && InParty(p);
}

void RpgParty::SetPartyMode(uint32_t mode, GamePlayer* p, int bOne)
{
    if (!bOne) {
        for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i) aPartyModes[i] = mode;
        return;
    }
    if (!p) p = pCurrent;
    const int slot = IndexOf(p);
    if (!STD_ASSERT(p) || !STD_ASSERT(slot >= 0)) return;
    aPartyModes[slot] = mode;
    // A rule's chance, the standard random integer: not a draw from the
    // generator that treasure and shops share.
    if (p->CanAct() && GetCurrentControl() != p &&
        static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX) < 0.5f)
        Voice(p, mode == PARTYMODE_ATTACK    ? "vox_attackmodeok"
                 : mode == PARTYMODE_DEFENSE ? "vox_defendmodeok"
                                             : "vox_neutralok");
}

uint32_t RpgParty::GetPartyMode(const GamePlayer* p) const
{
    const int slot = IndexOf(p);
    if (!STD_ASSERT(slot >= 0)) return PARTYMODE_NEUTRAL;
    return aPartyModes[slot];
}

void RpgParty::SetCash(uint32_t amount)
{
    cash = amount;
    cuiInv_RefreshCash();
}

void RpgParty::AddCash(int32_t amount)
{
    int64_t c = static_cast<int64_t>(cash) + amount;
    cash = c < 0 ? 0 : (c > 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<uint32_t>(c));
    cuiInv_RefreshCash();
}

void rpgParty_AwardPartyExperience(GamePlayer*, int32_t amount)
{
    if (netSession.IsClient() || amount == 0) return;
    // A host splits the award among the session's players; alone every
    // living member gets all of it.
    if (netSession.IsServer()) {
        netSession.AwardExperience(amount, nullptr);
        return;
    }
    for (uint32_t i = 0; i < rpgParty.numMembers && i < MAX_PARTY_SIZE; ++i)
        if (GamePlayer* p = rpgParty.aMembers[i]; Alive(p)) p->AwardExperience(amount);
}

// --- saved games ---------------------------------------------------------------------------------

namespace {

constexpr uint32_t RPGPARTY_SAVETAG = 12;

}  // namespace

namespace {

// A session's characters live in their players' character files and come
// back with the session; only the members a script brought into the party
// (a companion) are the saved game's to keep.
bool IsSessionCharacter(const GamePlayer* p)
{
    return p == netPlayer_pLocalPlayer || netSession.FindSlotByActor(p) >= 0;
}

}  // namespace

int RpgParty::Save(uint32_t file, uint32_t)
{
    const bool bSession = netSession.Local().IsConnected();
    GamePlayer* kept[MAX_PARTY_SIZE] = {};
    uint32_t modes[MAX_PARTY_SIZE] = {PARTYMODE_NEUTRAL, PARTYMODE_NEUTRAL, PARTYMODE_NEUTRAL, PARTYMODE_NEUTRAL};
    uint32_t count = 0;
    for (uint32_t i = 0; i < numMembers && i < MAX_PARTY_SIZE; ++i) {
        if (!aMembers[i]) return 0;
        if (bSession && IsSessionCharacter(aMembers[i])) continue;
        modes[count] = aPartyModes[i];
        kept[count++] = aMembers[i];
    }
    StdByteWriter w;
    w.U32(RPGPARTY_SAVETAG);
    w.U32(cash);
    for (int i = 0; i < 4; ++i) w.U32(0);
    for (uint32_t m : modes) w.U32(m);
    w.U32(count);
    STD_ASSERT(!numMembers || (pCurrent && pCurrent->guid));
    w.U32(pCurrent ? pCurrent->guid : 0);
    if (stdFile_Write(w.Data().data(), 1, w.Size(), file) != w.Size()) return 0;
    for (uint32_t i = 0; i < count; ++i)
        if (!gameSave_WriteThing(kept[i], file)) return 0;
    return 1;
}

int RpgParty::Restore(uint32_t file, uint32_t)
{
    for (GamePlayer*& m : aMembers) m = nullptr;
    numMembers = 0;
    pCurrent = nullptr;
    const long at = stdFile_Tell(file);
    long end = -1;
    if (at >= 0 && stdFile_Seek(file, 0, 2)) end = stdFile_Tell(file);
    if (end < 0 || !stdFile_Seek(file, at, 0)) {
        mainSave_Refuse(nullptr, nullptr, "the file cannot be read");
        return 0;
    }
    GameSaveCursor in(file, end);
    if (!in.Tag(RPGPARTY_SAVETAG)) {
        mainSave_Refuse(nullptr, nullptr, "a wrong tag");
        return 0;
    }
    const uint32_t savedCash = in.U32();
    for (int i = 0; i < 4; ++i) in.U32();
    uint32_t modes[MAX_PARTY_SIZE];
    for (uint32_t& m : modes) m = in.U32();
    const uint32_t count = in.U32();
    const uint32_t currentGuid = in.U32();
    if (!in.Ok() || count > MAX_PARTY_SIZE) {
        mainSave_Refuse(nullptr, nullptr, in.Ok() ? "more members than a party holds" : in.Error());
        return 0;
    }
    for (uint32_t m : modes)
        if (m > PARTYMODE_DEFENSE) {
            mainSave_Refuse(nullptr, nullptr, "an unknown party mode");
            return 0;
        }
    auto refuse = [&](const char* why) {
        // Nothing half read stays: the members read so far go.
        RemoveAll();
        mainSave_Refuse(nullptr, nullptr, why);
        return 0;
    };
    for (uint32_t i = 0; i < count; ++i) {
        int skipped = 0;
        GameThing* t = gameSave_RestoreThing(in, nullptr, nullptr, &skipped);
        if (!t) return refuse(skipped ? "a member that cannot be made again" : in.Error());
        if (!t->IsPlayer()) {
            t->Delete();
            return refuse("a member that is no player");
        }
        GamePlayer* p = static_cast<GamePlayer*>(t);
        p->actorFlags &= ~ACTOR_FLAG_INPARTY;
        p->partySlot = -1;
        p->RestoreVisuals();
        p->AIRestoreForcedModes();
        if (!Add(p)) {
            p->Delete();
            return refuse("a member the party refuses");
        }
    }
    // What the members' things carry is made among the party's own things:
    // a member's record holds no attachment of its own.
    gameSave_RelinkPending(in);
    cash = savedCash;
    for (uint32_t i = 0; i < MAX_PARTY_SIZE; ++i) aPartyModes[i] = modes[i];
    GamePlayer* current = nullptr;
    for (uint32_t i = 0; i < numMembers; ++i)
        if (aMembers[i] && aMembers[i]->guid == currentGuid) current = aMembers[i];
    if (!current && numMembers) current = aMembers[0];
    if (current) SetCurrentPlayer(current);
    for (uint32_t i = 0; i < numMembers; ++i)
        if (aMembers[i] && aMembers[i]->pCodex) codexMessage_SendRestored(aMembers[i]->pCodex, 1);
    return 1;
}
