#include "Game/Net/netGame.h"

#include <cmath>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Sim/simControl.h"

NetGame netGame;

void NetGame::Close()
{
    for (NetPlayer& p : aPlayers) p = NetPlayer{};
    sessionState = 0;
}
GameActor* NetGame::CheckSenderActor(uint32_t senderSlot, uint32_t actorGuid) const
{
    if (senderSlot >= NETGAME_MAXPLAYERS || senderSlot == localSlot) return nullptr;
    const NetPlayer& sender = aPlayers[senderSlot];
    if (!sender.IsConnected() || !sender.pActor || !actorGuid) return nullptr;
    // A player drives its own character only: not another player's, not
    // the host's, not one whose GUID merely happens to resolve.
    GameThing* t = gameThing_FindByGUID(actorGuid);
    if (!t || t != sender.pActor || !t->IsActor() || t->IsDestroyed() || !t->GetWorld()) return nullptr;
    // Nor one the host has taken over.
    if (t == GetCurrentControl()) return nullptr;
    return static_cast<GameActor*>(t);
}

GameItem* NetGame::CheckHeldItem(const GameActor* pActor, uint32_t itemGuid) const
{
    if (!pActor || !itemGuid) return nullptr;
    GameThing* t = gameThing_FindByGUID(itemGuid);
    if (!t || !t->IsItem() || t->IsDestroyed()) return nullptr;
    GameItem* it = static_cast<GameItem*>(t);
    return it->pOwner == pActor || it->pHolder == pActor ? it : nullptr;
}

GameThing* NetGame::CheckTarget(const GameActor* pActor, uint32_t targetGuid) const
{
    if (!pActor || !targetGuid) return nullptr;
    GameThing* t = gameThing_FindByGUID(targetGuid);
    if (!t || t->IsDestroyed() || !t->GetWorld() || t->GetWorld() != pActor->GetWorld()) return nullptr;
    return t;
}

int NetGame::HandleActionRequest(uint32_t senderSlot, const NetActionRequest& r)
{
    GameActor* a = IsServer() ? CheckSenderActor(senderSlot, r.actorGuid) : nullptr;
    const bool pointOk = std::isfinite(r.point[0]) && std::isfinite(r.point[1]) && std::isfinite(r.point[2]);
    if (!a || !pointOk) {
        Refuse();
        return -1;
    }
    const Vector3 point = {r.point[0], r.point[1], r.point[2]};
    const uint32_t flags = r.flags & NETGAME_CLIENT_ACTIONFLAGS;
    GameSurface* pSurface = r.surfaceId == NETGAME_NOSURFACE ? nullptr : a->GetWorld()->GetSurfaceById(r.surfaceId);
    switch (r.code) {
    case ACTION_NONE:
        a->CancelAction(0, 0);
        a->StopMoving();
        return static_cast<int>(ACTION_RESULT_STARTED);
    case ACTION_MOVE:
        if (!pSurface) break;
        return static_cast<int>(a->ActionMove(point, pSurface, flags));
    case ACTION_PICKUP: {
        GameThing* t = CheckTarget(a, r.targetGuid);
        if (!t || !t->IsItem()) break;
        return static_cast<int>(a->ActionPickup(static_cast<GameItem*>(t), flags));
    }
    case ACTION_ACTIVATE: {
        GameThing* t = CheckTarget(a, r.targetGuid);
        if (!t) break;
        return static_cast<int>(a->ActionActivate(t, flags));
    }
    case ACTION_USEITEMATPOS: {
        GameItem* it = CheckHeldItem(a, r.itemGuid);
        if (!it || !pSurface) break;
        return static_cast<int>(a->ActionUseItemAtPos(point, pSurface, it, flags));
    }
    default: break;
    }
    Refuse();
    return -1;
}

void NetGame::RequestAction(uint32_t, GameActor*, GameThing*, const GameSurface*, const Vector3&, uint32_t) {}

void NetGame::SendThingCreate(GameThing*, int) {}
void NetGame::SendThingDestroy(GameThing*) {}
int NetGame::SendThingPosition(GameThing*, uint32_t) { return 1; }
void NetGame::SendThingStatus(GameThing*, int32_t, int) {}
void NetGame::SendActorVitals(GameActor*, int) {}
void NetGame::SendThingPath(GameThing*) {}
void NetGame::SendWalkerMove(GameThing*, const Vector3&, const GameSurface*, float, uint32_t) {}
void NetGame::SendTrackStart(GameThing*, uint32_t, float) {}
void NetGame::SendTrackUpdate(GameThing*, uint32_t, const Angles3&, float) {}
void NetGame::SendPlayerStats(GamePlayer*) {}
void NetGame::RequestContainerMove(GameItem*, GameItem*) {}
void NetGame::RequestWear(GameItem*, uint32_t) {}
void NetGame::SendVault(uint32_t) {}
void NetGame::SendChat(const char*) {}
void NetGame::DeliverChat(GameActor*, const char*, int, uint32_t) {}
void NetGame::SendPing() {}
void NetGame::ChangeLocationAll(uint32_t, uint32_t) {}
void NetGame::SendAction(GameActor*, uint32_t) {}
void NetGame::RequestDropCash(GameActor*, uint32_t) {}
void NetGame::SendAttack(GameActor*, GameThing*, const Vector3&, int) {}
int NetGame::SendMissile(GameActor* pShooter, GameThing* pProjectile, const Vector3&, const Vector3&, const Angles3&)
{
    return IsServer() && pShooter && pProjectile ? 1 : 0;
}
int NetGame::SendFoley(GameThing* pThing, GameThing* pTarget, uint32_t)
{
    return IsServer() && pThing && pTarget && pTarget->GetWorld() ? 1 : 0;
}

void NetGame::SendPause(uint32_t, uint32_t) {}
void NetGame::SendFloatText(const char*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, float) {}

bool NetGame::HoldsPlayerInWorld(const GameWorld* pWorld) const
{
    for (const NetPlayer& p : aPlayers)
        if (p.state == NETPLAYER_STATE_INGAME && p.pActor && p.pActor->GetWorld() == pWorld) return true;
    return false;
}

GameThing* NetGame::GetStoryteller() const
{
    return nullptr;
}
