// Location changes and entering. The host decides where every player is:
// it tells the player's program where to go, that program loads the
// location on its own and reports it loaded, and the host then sends it the
// location's state, places its character at an entry point and tells every
// player there that it arrived. Every field a client sends is checked
// against the slot the message came from; what fails is dropped.

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameScene.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLocation.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgParty.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "Game/Sim/simAttachment.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiMpChat.h"
#include "UI/uiMenu.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"

namespace {

// The world's scene that a scene number names: 0 the static one, 1 the active one.
GameScene* SceneOf(GameWorld* w, uint32_t which)
{
    if (!w) return nullptr;
    return which == 0 ? w->pStaticScene : which == 1 ? w->pActiveScene : nullptr;
}

// What a client is told of a scene: the GUID its things start from, or,
// where the location is not loaded, the next GUID the host would give.
uint32_t SceneBase(const GameLocation& l, uint32_t which)
{
    if (!l.pWorld) return which == 0 ? gameThing_PeekNextGUID() : 0;
    const GameScene* s = SceneOf(l.pWorld, which);
    return s ? s->firstGUID : 0;
}

uint32_t SectorIdOf(const GameSector* pSector)
{
    const GameWorld* w = pSector ? pSector->pWorld : nullptr;
    if (!w || !w->aSectors || pSector < w->aSectors || pSector >= w->aSectors + w->numSectors) return 0;
    return w->locationNumber << 16 | static_cast<uint32_t>(pSector - w->aSectors);
}

// The portal thing at a teleporter's end (end 0 its out-portal, else its
// in-portal) when it stands in a world and sector.
GameThing* PortalAt(uint32_t teleporter, uint32_t end)
{
    if (teleporter >= MAX_TELEPORTS) return nullptr;
    const GameTeleport& t = gameTeleport_aTeleports[teleporter];
    GameThing* p = gameThing_FindByGUID(end ? t.inPortal : t.outPortal);
    return p && p->GetWorld() && p->GetSector() && !p->IsDestroyed() ? p : nullptr;
}

// Through a teleporter's first end the traveller who opened it closes it.
void CloseOwnTeleporter(const GameActor* pActor, uint32_t teleporter, uint32_t end)
{
    if (end != 0 || teleporter >= MAX_TELEPORTS || !pActor) return;
    if (gameTeleport_aTeleports[teleporter].owner != pActor->GetGUID()) return;
    gameTeleport_DestroyOutPortal(teleporter, 0);
    gameTeleport_ClearOwner(teleporter, 0);
}

bool Finite(const float* p, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(p[i])) return false;
    return true;
}

// The things a new player hears of in the state pass: not the players, not
// local things, not items carried or inside a container.
bool CarriedItem(const GameThing* t)
{
    if (!t->IsItem()) return false;
    const GameItem* it = static_cast<const GameItem*>(t);
    return it->pOwner || it->pHolder || (t->flags & THING_FLAG_HELD);
}

// An animation a newly arrived player should see: one that holds at its end.
const RenderKeyframe* HeldAnimation(const RenderKeyframeTrack& track)
{
    return track.pAnim && (track.flags & RENDERKEYFRAME_ENDPAUSE) ? track.pAnim : nullptr;
}

}  // namespace

// --- the host's moves ---------------------------------------------------------------

int NetGame::SendLocationChange(uint32_t slot, uint32_t location, int32_t entry, uint32_t teleporter, uint32_t end,
                                uint32_t id)
{
    GameLocation* l = gameChronicle.GetLocation(location);
    if (!IsServer() || !l || slot >= NETGAME_MAXPLAYERS) return 0;
    NetLocationChange m;
    m.slot = static_cast<uint8_t>(slot);
    m.location = location;
    m.entry = static_cast<uint32_t>(entry);
    m.teleporter = teleporter;
    m.teleporterEnd = static_cast<uint8_t>(end ? 1 : 0);
    std::memcpy(m.sceneFile, l->sceneFile, sizeof m.sceneFile);
    m.sceneFile[sizeof m.sceneFile - 1] = 0;
    m.firstScene = SceneBase(*l, 0);
    m.secondScene = SceneBase(*l, 1);
    NetMessageWriter w(outMessage, NETMSG_LOCATION_CHANGE);
    NetLocationChange_Fields(w, m);
    return id ? outMessage.SendToId(id, 1) : SendToAll(outMessage, Local().id, 1);
}

void NetGame::ChangeLocation(GameActor* pActor, uint32_t location, int32_t entry, uint32_t teleporter, uint32_t end)
{
    if (!STD_ASSERT(IsServer()) || !pActor || location >= gameChronicle.numLocations) return;
    const int slot = FindSlotByActor(pActor);

    if (slot < 0) {
        // An actor no player plays: only the one the host controls moves, by
        // the host's own hand, and is made again on the clients.
        if (pActor != GetCurrentControl()) return;
        // The host keeps control of what it moves: the storyteller's actor
        // does not take over when it leaves its world.
        struct MovingControl {
            uint32_t& flag;
            explicit MovingControl(uint32_t& f) : flag(f) { flag = 1; }
            ~MovingControl() { flag = 0; }
        } moving(bMovingControl);
        if (!gameChronicle.LoadLocation(location, 0)) return;
        GameWorld* w = gameChronicle.GetWorld(location);
        if (!w) return;
        if (entry == NETLOCATION_ENTRY_TELEPORT) {
            GameThing* portal = PortalAt(teleporter, end);
            if (!portal) return;
            SendThingDestroy(pActor);
            pActor->RemoveFromWorld();
            pActor->AddToWorld(portal->GetWorld());
            pActor->PlaceNear(portal, 0.0f, nullptr, nullptr, 3);
            pActor->UpdateFloor(1);
        } else {
            const GameStartPoint* p = entry >= 0 ? w->FindStartPoint(static_cast<uint32_t>(entry), 1, 0) : nullptr;
            if (!p || !p->pInSector) return;
            SendThingDestroy(pActor);
            pActor->RemoveFromWorld();
            // Beside whoever already stands on the point, as every arrival is.
            pActor->TeleportTo(w, gameThing_StartPlacement(pActor, GamePlacement{p->pInSector, p->matrix}));
            pActor->UpdateFloor(1);
            if (pActor == GetCurrentControl() && simCamera_pWorldCamera) simCamera_pWorldCamera->SetTarget(pActor);
        }
        SendThingCreate(pActor, 0);
        codexMessage_SendBeginScene(pActor->GetWorld(), pActor->GetGUID());
        pActor->AIFindInterestPoints();
        return;
    }

    // The host's own character takes the host's main sequence with it: the
    // location it leaves is written first, and one that cannot be written
    // keeps the party there, told so, as a single player's change does.
    if (static_cast<uint32_t>(slot) == localSlot && !mainSequence.SaveLocationLeft()) return;

    // A player's character: every client hears where it goes.
    if (!gameChronicle.LoadLocation(location, 0)) return;
    SendLocationChange(static_cast<uint32_t>(slot), location, entry, teleporter, end, 0);
    pActor->CancelAction(1, 1);
    pActor->StopMoving();
    if (AIState* ai = pActor->pAIState) {
        if (ai->mode == AIMODE_POSSESSING) {
            GameThing* t = ai->target ? gameThing_FindByGUID(ai->target) : nullptr;
            if (t && t->IsActor() && !gameActor_IsDead(t)) {
                GameActor* victim = static_cast<GameActor*>(t);
                if (victim->pAIState && (victim->pAIState->flags & AISTATE_POSSESSED))
                    victim->RemoveEffectsByType(28, 0, 999999.9f, 1);
            }
        }
        if (ai->flags & AISTATE_POSSESSED) pActor->RemoveEffectsByType(28, 0, 999999.9f, 1);
        if (!pActor->AIIsFrenzied()) ai->RestoreDefaultMode();
    }

    if (static_cast<uint32_t>(slot) == localSlot) {
        // The host's own character goes with the host's main sequence, and
        // the companions of its party with it: the clients that stay see
        // them go, as they see the host's character go. A client that
        // meets them again is sent them where they are.
        for (uint32_t i = 0; i < rpgParty.numMembers && i < MAX_PARTY_SIZE; ++i) {
            GamePlayer* m = rpgParty.aMembers[i];
            if (m && m != pActor && m->GetWorld() && m->GetWorld() == pActor->GetWorld() && FindSlotByActor(m) < 0)
                SendThingDestroy(m);
        }
        cui_CloseGamePanes();
        // Written again as it is left: should this fail, the file written
        // above stands.
        gameChronicle.SaveLocation(gameChronicle.curLocation, 0);
        mainSequence.ChangeLocation(location, entry, static_cast<int32_t>(teleporter), end);
        if (entry == NETLOCATION_ENTRY_TELEPORT) CloseOwnTeleporter(pActor, teleporter, end);
        return;
    }

    // A client's character leaves its world until its program has loaded
    // the new location.
    NetPlayer& p = aPlayers[slot];
    GameWorld* left = pActor->GetWorld();
    if (left) codexMessage_SendEndScene(left, 0);
    p.teleporter = teleporter;
    p.location = location;
    p.entry = entry;
    p.teleporterEnd = end ? 1 : 0;
    // The storyteller's actor takes over where the host was looking.
    if (pActor == GetCurrentControl() && pActor->GetSector()) MoveStoryteller(pActor);
    pActor->RemoveFromWorld();
    SaveLocationLeft(left);
    if (pActor == GetCurrentFocus()) pRememberedControl = GetCurrentControl();
    p.state = NETPLAYER_STATE_READY;
    if (p.pConversation) p.pConversation->Finish(1);
    p.pConversation = nullptr;
    if (p.pShop) p.pShop->End(0);
    p.pShop = nullptr;
}

void NetGame::ChangeLocationByExit(GameActor* pActor, uint32_t exit)
{
    if (!STD_ASSERT(IsServer()) || !pActor) return;
    const int32_t from = gameChronicle.FindLocationByWorld(pActor->GetWorld());
    const GameLocation* l = from >= 0 ? gameChronicle.GetLocation(static_cast<uint32_t>(from)) : nullptr;
    if (!l) return;
    uint32_t entry = 0;
    const int32_t to = l->GetExit(exit, &entry);
    if (to < 0) return;
    ChangeLocation(pActor, static_cast<uint32_t>(to), static_cast<int32_t>(entry), 0, 0);
}

void NetGame::ChangeLocationAll(uint32_t location, uint32_t entry)
{
    if (!STD_ASSERT(IsServer())) return;
    for (uint32_t s = 1; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& p = aPlayers[s];
        if (p.state == NETPLAYER_STATE_FREE || p.state == NETPLAYER_STATE_JOINED || !p.pActor) continue;
        ChangeLocation(p.pActor, location, static_cast<int32_t>(entry), 0, 0);
    }
    if (aPlayers[0].pActor) ChangeLocation(aPlayers[0].pActor, location, static_cast<int32_t>(entry), 0, 0);
}

void NetGame::SendPlayerEnter(GameActor* pActor, const GamePlacement& placement, uint32_t location, uint32_t flag)
{
    if (!IsServer() || !pActor || !pActor->GetWorld()) return;
    NetPlayerEnter m;
    m.guid = pActor->GetGUID();
    m.flag = static_cast<uint16_t>(flag);
    m.location = location;
    m.sectorId = SectorIdOf(placement.pSector);
    const Matrix34& x = placement.matrix;
    const float values[12] = {x.x.x, x.x.y, x.x.z, x.y.x, x.y.y, x.y.z, x.z.x, x.z.y, x.z.z, x.pos.x, x.pos.y, x.pos.z};
    std::memcpy(m.matrix, values, sizeof m.matrix);
    NetMessageWriter w(outMessage, NETMSG_PLAYER_ENTER);
    NetPlayerEnter_Fields(w, m);
    SendToLocation(outMessage, pActor->GetWorld(), Local().id, 1);
}

void NetGame::SendSceneState(const GameScene* pScene, uint32_t which, uint32_t id)
{
    // Only a client's slot is sent to; any other id gets nothing.
    const int slot = FindSlotById(id);
    if (!IsServer() || !pScene || slot < 1 || static_cast<uint32_t>(slot) == localSlot) return;
    for (uint32_t first = 0; first < pScene->numThings && first <= 0xFFFF; first += NETLOCATION_SCENEBLOCK) {
        NetSceneStateHead h;
        h.which = static_cast<uint16_t>(which);
        h.first = static_cast<uint16_t>(first);
        NetMessageWriter w(outMessage, NETMSG_SCENE_STATE);
        NetSceneStateHead_Fields(w, h);
        for (uint32_t i = first; i < pScene->numThings && i < first + NETLOCATION_SCENEBLOCK; ++i) {
            const GameThing* t = pScene->aThings ? pScene->aThings[i] : nullptr;
            w.U32(t ? t->GetGUID() : 0);
        }
        outMessage.SendToId(id, 1);
    }
}

int NetPlayer::EnterLocation()
{
    if (!STD_ASSERT(netGame.IsServer()) || !pActor) return 0;
    const uint32_t slot = static_cast<uint32_t>(this - netGame.aPlayers);
    GameLocation* l = gameChronicle.GetLocation(location);
    if (slot >= NETGAME_MAXPLAYERS || !l || !l->pWorld) return 0;
    GamePlacement at{nullptr, mathMatrix_identity};
    if (entry == NETLOCATION_ENTRY_TELEPORT) {
        GameThing* portal = PortalAt(teleporter, teleporterEnd);
        if (!portal) return 0;
        at = GamePlacement{portal->GetSector(), portal->matrix};
    } else {
        const GameStartPoint* p = nullptr;
        if (entry >= 0) {
            p = l->pWorld->FindStartPoint(static_cast<uint32_t>(entry), slot + 1, 0);
            if (!p) p = l->pWorld->FindStartPoint(static_cast<uint32_t>(entry), 2, 0);
        }
        if (!p || !p->pInSector) return 0;
        // The host's companions take the start points after the first as
        // well, and the slots past the scene's points share the second: a
        // character already on the point has the newcomer beside it.
        at = gameThing_StartPlacement(pActor, GamePlacement{p->pInSector, p->matrix});
    }
    pActor->TeleportTo(at.pSector->pWorld, at);
    state = NETPLAYER_STATE_INGAME;
    // The session's log tells who arrived where.
    stdDebug_Printf(nullptr, 0, "player %u (%s) placed in %s\n", slot, pActor->GetName(), l->name);
    netGame.SendPlayerEnter(pActor, at, location, 1);
    if (entry == NETLOCATION_ENTRY_TELEPORT) CloseOwnTeleporter(pActor, teleporter, teleporterEnd);
    return 1;
}

// The animations a thing's model holds at their end on either track, to one
// player: they start again there from their end.
void NetGame::SendPlayingAnimations(GameThing* pThing, uint32_t id)
{
    const RenderKeyframeMixer* mixer = pThing->pRenderModel ? pThing->pRenderModel->pMixer : nullptr;
    if (!mixer) return;
    if (const RenderKeyframe* k = HeldAnimation(mixer->action))
        SendAnimation(pThing, k->name, 0, mixer->action.rate, mixer->action.flags | RENDERKEYFRAME_STARTATEND, id);
    if (const RenderKeyframe* k = HeldAnimation(mixer->base))
        SendAnimation(pThing, k->name, 1, mixer->base.rate, mixer->base.flags | RENDERKEYFRAME_STARTATEND, id);
}

// --- what the host hears ------------------------------------------------------------

int NetGame::OnLocationRequest(uint32_t senderSlot)
{
    if (!IsServer() || senderSlot == 0 || senderSlot >= NETGAME_MAXPLAYERS || senderSlot == localSlot) return 0;
    NetPlayer& p = aPlayers[senderSlot];
    // Only a player who joined and has not been sent anywhere yet asks.
    if (p.state != NETPLAYER_STATE_JOINED) return 0;
    const uint32_t location = gameChronicle.reviveLocation;
    const uint32_t entry = gameChronicle.reviveEntry;
    if (!gameChronicle.LoadLocation(location, 0)) return 0;
    p.location = location;
    p.entry = static_cast<int32_t>(entry);
    p.teleporter = 0;
    p.teleporterEnd = 0;
    p.state = NETPLAYER_STATE_ENTERING;
    return SendLocationChange(senderSlot, location, static_cast<int32_t>(entry), 0, 0, p.id);
}

int NetGame::HandleClientReady(uint32_t senderSlot, const NetClientReady& m)
{
    if (!IsServer() || m.location >= gameChronicle.numLocations) return 0;
    if (senderSlot == 0 || senderSlot >= NETGAME_MAXPLAYERS || senderSlot == localSlot) return 0;
    NetPlayer& p = aPlayers[senderSlot];
    // Only a player the host sent somewhere reports: not one still joining,
    // not one in game.
    if (p.state != NETPLAYER_STATE_ENTERING && p.state != NETPLAYER_STATE_READY) return 0;
    GameActor* a = p.pActor;
    if (!a || a->GetWorld()) return 0;
    if (m.location != p.location) {
        // It went somewhere else: it is sent again.
        ChangeLocation(a, p.location, p.entry, p.teleporter, p.teleporterEnd);
        return 1;
    }
    if (static_cast<int32_t>(m.entry) != p.entry) return 0;
    GameWorld* w = gameChronicle.GetWorld(m.location);
    if (!w) return 0;

    p.SetReady();
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& o = aPlayers[s];
        if (s != senderSlot && o.IsConnected() && o.pActor && o.pActor->GetWorld() == w)
            SendThingPosition(o.pActor, p.id);
    }
    for (uint32_t which = 0; which < 2; ++which)
        if (const GameScene* s = SceneOf(w, which)) SendSceneState(s, which, p.id);
    // One walk over the world's things: each is made on the new player's
    // machine (or placed, when its scene made it there already), then told
    // what it is doing: pedestrians and searchers that came back to life,
    // the texts actors were given, weapons held that are not their own
    // fists, the animations that play. The attachments wait for the end of
    // the walk, since a carried thing may come later in the list than its
    // carrier and must be made first.
    std::vector<std::pair<GameThing*, const SimAttachment*>> attachments;  // carrier, record
    for (GameThing* t = w->pWorldThings; t; t = t->pNextInWorld) {
        if (t->flags & THING_FLAG_LOCAL) continue;
        // The session's characters come with their slots; a player thing
        // that is nobody's character (a companion the host's party took
        // in) is made like any other thing, or the newcomer never sees it.
        const bool bSessionCharacter = t->IsPlayer() && FindSlotByActor(static_cast<GameActor*>(t)) >= 0;
        if (!bSessionCharacter && !CarriedItem(t)) {
            if (!t->pScene) {
                if (t->GetType() != THING_TYPE_EXPLOSION && t->GetType() != THING_TYPE_PROJECTILE)
                    SendThingCreate(t, p.id);
            } else if (t->moveType != THING_MOVE_NONE) {
                SendThingPosition(t, p.id);
            }
            if (t->flags & THING_FLAG_ACTORCHANGED) SendThingStatus(t, static_cast<int32_t>(p.id), 0);
        }
        if (t->IsActor()) {
            GameActor* actor = static_cast<GameActor*>(t);
            const AIState* ai = actor->pAIState;
            const bool comesBack = ai && (ai->defaultMode == AIMODE_PEDWANDER ||
                                          (ai->pClass && ai->pClass->searchStyle == AISEARCH_GUARD));
            if (t->GetType() == THING_TYPE_ACTOR && !gameActor_IsDead(actor) && comesBack)
                SendRevive(actor, 1.0f, 1.0f, p.id);
            SendThingText(actor, p.id);
            GameWeapon* weapon = actor->pWeapon;
            if (weapon && weapon != actor->pUnarmedWeapon) SendItemOwner(weapon, 0, NETLOCATION_WEAPONBITS, p.id);
        }
        SendPlayingAnimations(t, p.id);
        for (const SimAttachment* r = t->pFirstAttachment; r; r = r->pNext)
            if (r->pThing) attachments.emplace_back(t, r);
    }
    for (const auto& [carrier, r] : attachments) {
        Angles3 angles;
        mathMatrix_ToAngles(r->relative, &angles);
        SendAttach(r->pThing, carrier, r->node, r->relative.pos, angles, r->attachFlags, p.id);
    }
    if (!p.EnterLocation()) return 0;
    if (a->actorState & NETLOCATION_JOINEDMARK) {
        codexMessage_SendJoined(w, a);
        a->actorState &= ~NETLOCATION_JOINEDMARK;
    }
    codexMessage_SendBeginScene(w, a->GetGUID());
    return 1;
}

int NetGame::OnReviveRequest(uint32_t senderSlot) { return ReviveAtReviveLocation(ClientCharacter(senderSlot)); }

int NetGame::ReviveAtReviveLocation(GameActor* pActor)
{
    if (!IsServer() || !pActor) return 0;
    if (!gameActor_IsDead(pActor) && pActor->stats[RPG_STAT_HUMANITY] != 0.0f) return 0;
    pActor->Revive(1.0f, 1.0f, 1, 1);
    ChangeLocation(pActor, gameChronicle.reviveLocation, static_cast<int32_t>(gameChronicle.reviveEntry), 0, 0);
    return 1;
}

// --- what a client sends and hears --------------------------------------------------

void NetGame::ReportLocationLoaded(uint32_t location, int32_t entry)
{
    GameWorld* w = gameChronicle.GetWorld(location);
    if (!STD_ASSERT(IsClient()) || !STD_ASSERT(w)) return;
    // What the level brought beside its scenes the host sends as it is.
    w->DestroyNonSceneThings();
    NetClientReady m;
    m.location = location;
    m.entry = static_cast<uint32_t>(entry);
    NetMessageWriter wr(outMessage, NETMSG_CLIENT_READY);
    NetClientReady_Fields(wr, m);
    SendToHost(outMessage, 1);
}

void NetGame::RequestRevive()
{
    // The host has no one to ask: it answers its own player's request.
    if (IsServer()) {
        GameActor* own = Local().pActor;
        if (!ReviveAtReviveLocation(own)) return;
        // Control comes back from a fallen companion to the character revived.
        if (own->IsPlayer() && (!rpgParty.pCurrent || gameActor_IsDead(rpgParty.pCurrent)))
            rpgParty.SetCurrentPlayer(static_cast<GamePlayer*>(own));
        return;
    }
    if (!IsClient()) return;
    NetReviveRequest m;
    m.guid = Local().pActor ? Local().pActor->GetGUID() : 0;
    NetMessageWriter w(outMessage, NETMSG_REVIVE_REQUEST);
    NetReviveRequest_Fields(w, m);
    SendToHost(outMessage, 1);
}

int NetGame::OnLocationChange(const NetLocationChange& m)
{
    if (!IsClient() || m.slot >= NETGAME_MAXPLAYERS || m.location >= gameChronicle.numLocations) return 0;
    NetPlayer& p = aPlayers[m.slot];
    const int32_t entry = static_cast<int32_t>(m.entry);
    if (m.slot != localSlot) {
        // Another player leaves: its character comes back where it arrives.
        GameActor* a = p.pActor;
        if (!p.IsConnected() || !a) return 0;
        a->CancelAction(1, 1);
        if (a->pRenderModel && a->pRenderModel->pMixer) a->pRenderModel->pMixer->StopAction();
        a->StopMoving();
        a->RemoveFromWorld();
        return 1;
    }
    // The scene file becomes a file name here: a plain name or none.
    if (m.sceneFile[0] && !stdPath_IsPlainName(m.sceneFile, sizeof m.sceneFile)) return 0;
    if (p.state == NETPLAYER_STATE_READY && p.location == m.location && p.entry == entry) return 1;
    p.teleporter = m.teleporter;
    p.location = m.location;
    p.entry = entry;
    p.teleporterEnd = m.teleporterEnd ? 1 : 0;
    if (p.pActor) p.pActor->CancelAction(1, 1);
    cui_CloseGamePanes();
    if (m.sceneFile[0]) gameChronicle.SetLocationScene(m.location, m.sceneFile);
    return mainSequence.Jump(m.location, m.entry, m.firstScene, m.secondScene);
}

int NetGame::OnPlayerEnter(const NetPlayerEnter& m)
{
    if (!IsClient()) return 0;
    GameWorld* w = gameChronicle.GetWorld(m.location);
    GameSector* s = w ? w->GetSectorById(m.sectorId) : nullptr;
    GameThing* t = gameThing_FindByGUID(m.guid);
    if (!s || !t || !t->IsActor() || !Finite(m.matrix, 12)) return 0;
    Matrix34 x;
    x.x = {m.matrix[0], m.matrix[1], m.matrix[2]};
    x.y = {m.matrix[3], m.matrix[4], m.matrix[5]};
    x.z = {m.matrix[6], m.matrix[7], m.matrix[8]};
    x.pos = {m.matrix[9], m.matrix[10], m.matrix[11]};
    t->TeleportTo(w, GamePlacement{s, x});
    if (t != rpgParty.pCurrent) return 1;
    // This program's own character is in: the lobby's screen gives way, the
    // host is asked to put what the character holds into its slots, and
    // its game starts there.
    Local().state = NETPLAYER_STATE_INGAME;
    cuiMpChat_Close();
    GameActor* a = static_cast<GameActor*>(t);
    GameItem* const held[] = {a->pWeapon, a->pShield, a->pBodyArmor, a->pUtilityItem};
    for (GameItem* it : held)
        if (it && it->pOwner == a) RequestInventoryAdd(a, it, it->curGrid);
    if (const GameLocation* l = gameChronicle.GetLocation(m.location))
        stdDebug_Printf(nullptr, 0, "in the game: %s placed in %s\n", t->GetName(), l->name);
    // The character's file keeps what it has at each arrival, as single
    // play saves at each: a client that ends without closing its session
    // loses no more than the way from the last location.
    if (a == netPlayer_pLocalPlayer && a->IsPlayer() && GetPlayerFilename())
        netPlayer_SaveCharacter(static_cast<GamePlayer*>(a));
    if (!mainSequence.bSceneActive) mainSequence.StartScene(w, -1);
    return 1;
}

int NetGame::OnSceneState(const NetSceneStateHead& head, const uint32_t* pGuids, uint32_t count)
{
    if (!IsClient() || count > NETLOCATION_SCENEBLOCK) return 0;
    GameScene* s = SceneOf(gameChronicle.GetWorld(gameChronicle.curLocation), head.which);
    if (!s || !s->aThings) return 0;
    for (uint32_t i = 0; i < count && head.first + i < s->numThings; ++i) {
        GameThing*& slot = s->aThings[head.first + i];
        if (pGuids[i]) {
            if (slot && slot->GetGUID() != pGuids[i]) slot->SetGUID(pGuids[i]);
        } else if (slot) {
            gameScene_DestroyThing(slot);
            slot = nullptr;
        }
    }
    return 1;
}

// --- the pause and loading screen ---------------------------------------------------

void NetGame::SendPause(uint32_t bPauseMenu, uint32_t bPaused)
{
    if (!IsServer()) return;
    NetPause m;
    m.bPauseMenu = bPauseMenu ? 1 : 0;
    m.bOn = bPaused ? 1 : 0;
    NetMessageWriter w(outMessage, NETMSG_PAUSE);
    NetPause_Fields(w, m);
    SendToAllInGame(outMessage, Local().id, 1);
}

int NetGame::OnPause(const NetPause& m)
{
    if (!IsClient()) return 0;
    UiMenu* shown = static_cast<UiMenu*>(pPauseScreen);
    if (!m.bOn) {
        if (shown) shown->Destroy();
        pPauseScreen = nullptr;
        return 1;
    }
    if (shown) return 1;
    UiMenu* menu = cui_LoadMenu(m.bPauseMenu ? "ui\\pausemenu.kui" : "ui\\NetworkLoadScreen.kui", cui_bAltSkin);
    if (!menu) return 0;
    menu->Open();
    pPauseScreen = menu;
    return 1;
}

// --- reading --------------------------------------------------------------------------

int NetGame::ReceiveLocationMessage(NetMessage& message)
{
    NetMessageReader r(message);
    const int from = FindSlotById(message.senderId);
    const uint32_t senderSlot = from < 0 ? NETGAME_MAXPLAYERS : static_cast<uint32_t>(from);
    switch (message.type) {
    case NETMSG_LOCATION_REQUEST:
        if (!OnLocationRequest(senderSlot)) return Refuse(message, "a location request out of turn");
        return 1;
    case NETMSG_CLIENT_READY: {
        NetClientReady m;
        if (!NetClientReady_Fields(r, m)) return Refuse(message, "a ready report that does not read");
        if (!HandleClientReady(senderSlot, m))
            return Refuse(message, "a ready report out of turn or of a place the player was not sent to");
        return 1;
    }
    case NETMSG_REVIVE_REQUEST: {
        NetReviveRequest m;
        if (!NetReviveRequest_Fields(r, m)) return Refuse(message, "a revive request that does not read");
        if (!OnReviveRequest(senderSlot)) return Refuse(message, "a revival of no fallen character of the sender");
        return 1;
    }
    case NETMSG_LOCATION_CHANGE: {
        NetLocationChange m;
        if (!NetLocationChange_Fields(r, m)) return Refuse(message, "a location change that does not read");
        if (!OnLocationChange(m)) return Refuse(message, "a location change of an unknown slot or location");
        return 1;
    }
    case NETMSG_PLAYER_ENTER: {
        NetPlayerEnter m;
        if (!NetPlayerEnter_Fields(r, m)) return Refuse(message, "an arrival that does not read");
        return OnPlayerEnter(m);
    }
    case NETMSG_SCENE_STATE: {
        NetSceneStateHead h;
        if (!NetSceneStateHead_Fields(r, h) || r.Left() % 4 != 0 || r.Left() / 4 > NETLOCATION_SCENEBLOCK)
            return Refuse(message, "a scene state that does not read");
        uint32_t guids[NETLOCATION_SCENEBLOCK] = {};
        const uint32_t count = r.Left() / 4;
        for (uint32_t i = 0; i < count; ++i) r.U32(guids[i]);
        return OnSceneState(h, guids, count);
    }
    case NETMSG_PAUSE: {
        NetPause m;
        if (!NetPause_Fields(r, m)) return Refuse(message, "a pause that does not read");
        return OnPause(m);
    }
    default: return 0;
    }
}
