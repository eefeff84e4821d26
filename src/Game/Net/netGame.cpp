#include "Game/Net/netGame.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"

NetGame netGame;

void NetGame::Close()
{
    for (NetPlayer& p : aPlayers) p = NetPlayer{};
    sessionState = 0;
}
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
void NetGame::SendAction(GameActor*, uint32_t) {}
int NetGame::SendFoley(GameThing* pThing, GameThing* pTarget, uint32_t)
{
    return IsServer() && pThing && pTarget && pTarget->GetWorld() ? 1 : 0;
}

void NetGame::SendPause(uint32_t, uint32_t) {}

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
