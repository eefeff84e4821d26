#include "Game/Sim/simThing.h"
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Net/netGame.h"
#include "Game/Gamelib/gameWorld.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

void GameThing::Update() {
    if (!UpdateStart()) return;
    UpdateFinish();
}

bool GameThing::UpdateStart() {
    if (expireTime && expireTime <= stdClock.gameTime && !IsDestroyed()) {
        flags |= THING_FLAG_LOCAL;
        Destroy(0);
    }
    if (IsDestroyed()) {
        Delete();
        return false;
    }
    if (pWorld) UpdateDynamicLight();
    return true;
}

void GameThing::UpdateFinish() {
    if (pWorld) UpdateAttachments();
    if (netGame.IsServer()) {
        if (flags & THING_FLAG_SENDSTATUS) {
            netGame.SendThingStatus(this, -1, 0);
            flags &= ~THING_FLAG_SENDSTATUS;
        }
        flags &= ~THING_FLAG_SENDPATH;
    }
    if (!guid) AssignGUID();
}

void GameThing::StopWalk()
{
    // Only characters walk; a stopped walker drops its walk bits and stands.
    if (!IsActor() || moveType != THING_MOVE_WALK || !IsMoving()) return;
    uint32_t walkFlags;
    std::memcpy(&walkFlags, move.walk, sizeof walkFlags);
    walkFlags &= ~0x202Fu;
    std::memcpy(move.walk, &walkFlags, sizeof walkFlags);
    static_cast<GameActor*>(this)->PlayStanceMotion(0);
}

void GameWorld::UpdateThings()
{
    // The next link is taken first: a thing may delete itself in its update.
    for (GameThing* t = pWorldThings; t;) {
        GameThing* next = t->pNextInWorld;
        if (!t->guid) t->AssignGUID();
        STD_ASSERT(t->guid != 0);
        t->Update();
        t = next;
    }
    state &= ~0x4u;
}
