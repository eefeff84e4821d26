#include "Game/Sim/simThing.h"
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Net/netGame.h"
#include "base/stdClock.h"

void GameThing::Update() {
    if (expireTime && expireTime <= stdClock.gameTime && !IsDestroyed()) {
        flags |= THING_FLAG_LOCAL;
        // A thing nothing updates is freed by its destruction.
        bool freed = HasNoUpdater();
        Destroy(0);
        if (freed) return;
    }
    if (IsDestroyed()) {
        Delete();
        return;
    }
    if (pWorld) {
        UpdateDynamicLight();
        if (IsActor()) {
            GameActor* a = static_cast<GameActor*>(this);
            a->GameActor::Update();
            // Carried things expire and animate with their carrier.
            for (GameItem* it = a->pInventory; it;) {
                GameItem* next = it->pNextInInventory;
                it->GameThing::Update();
                it = next;
            }
            if (a->pHandItem) a->pHandItem->GameThing::Update();
        }
        UpdateAttachments();
    }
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
