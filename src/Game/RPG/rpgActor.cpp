/*
 * Picks the next motion of a feeding actor, tests whether an actor notices a thing, and finds the
 * action a thing offers the controlled actor. Only the first starts anything; the other two just
 * read state and return an answer.
 */
#include "Game/RPG/rpgActor.h"

#include "Game/Gamelib/gameContainer.h"
#include "Game/Services/netServices.h"
#include "Game/Sim/simControl.h"
#include "base/stdDebug.h"
#include "base/stdClock.h"

void GameActor::OnFeedAnimEvent() {
    // The end of one feeding motion starts the next of the sequence.
    uint32_t id = 0;
    switch (actionMode) {
    case 8: id = 128; break;   // feeding
    case 11: id = 136; break;  // feedingwrist
    case 9: id = 129; break;   // draining
    case 12: id = 137; break;  // drainingwrist
    // In any other mode the event starts no motion, so the sequence ends there.
    default: return;
    }
    PlayMotion(id, 0, 30.0f);
}

bool GameActor::CanPerceive(const GameThing* pThing) const {
    if (!STD_ASSERT(pThing)) return false;
    // Meeting the minimum exactly is enough.
    return static_cast<int32_t>(perception) >= pThing->GetMinPerception();
}

uint32_t GameThing::GetDefaultAction() const {
    const GameActor* c = GetCurrentControl();
    if (this == c) return ACTION_NONE;
    switch (type) {
        case THING_TYPE_ACTOR:
        case THING_TYPE_PLAYER: {
            const GameActor* a = static_cast<const GameActor*>(this);
            // Order decides here: death overrides every flag, and ACTOR_FLAG_ACTIVATE wins over
            // ACTOR_FLAG_NOCLICK.
            if (a->actorFlags & ACTOR_FLAG_DEAD) return ACTION_NONE;
            if (a->actorFlags & ACTOR_FLAG_ACTIVATE) return ACTION_ACTIVATE;
            if (!IsPlayer() && (a->actorFlags & ACTOR_FLAG_ACTIVATENPC)) return ACTION_ACTIVATE;
            if (a->actorFlags & ACTOR_FLAG_NOCLICK) return ACTION_NONE;
            // Without a controlled actor the ally test is skipped and the result is ACTION_ATTACK,
            // even for a staked actor.
            if (c && c->IsAlly(a)) return (a->actorFlags & ACTOR_FLAG_STAKED) ? ACTION_UNSTAKE : ACTION_NONE;
            return ACTION_ATTACK;
        }
        case THING_TYPE_ITEM:
        case THING_TYPE_WEAPON:
        case THING_TYPE_ARMOR: return ACTION_PICKUP;
        case THING_TYPE_PROP: return ACTION_ACTIVATE;
        case THING_TYPE_CONTAINER: {
            const uint32_t f = static_cast<const GameContainer*>(this)->containerFlags;
            // Tested first, so an opened breakable container offers nothing.
            if (f & CONTAINER_FLAG_OPENED) return ACTION_NONE;
            return (f & CONTAINER_FLAG_BREAKABLE) ? ACTION_ATTACK : ACTION_ACTIVATE;
        }
        default: return ACTION_NONE;
    }
}
