#include "Game/RPG/rpgActor.h"

#include "Game/Net/netGame.h"
#include "base/stdClock.h"

void GameActor::RecomputeStats() {
    // No effects change stats yet: the current stats are the base ones.
    for (int i = 0; i < ACTOR_NUMSTATS; ++i) stats[i] = baseStats[i];
}

void GameActor::CancelAction(int, int bForce) {
    // A busy, dead or held actor keeps its action unless forced.
    if (!bForce && (busyUntil > stdClock.gameTime || (actorFlags & ACTOR_FLAG_DEAD) || (actorState & ACTOR_STATE_BUSY)))
        return;
    actionMode = ACTION_NONE;
    busyUntil = 0;
    for (uint32_t& w : actionFields) w = 0;
}

void GameActor::Kill(GameThing*, uint32_t, uint32_t, float, int bFromHost) {
    if (netGame.IsClient() && !bFromHost) return;
    if (actorFlags & ACTOR_FLAG_INVULNERABLE) return;
    actorFlags |= ACTOR_FLAG_DEAD;
    flags |= THING_FLAG_SENDSTATUS | THING_FLAG_ACTORCHANGED;
}

void GameActor::CheckFrenzy(float) {}

void GameActor::EndShapeShift() {}

void GameActor::ApplyDisciplineCast() {
    // Disciplines have no effects to apply yet.
}

void GameActor::OnFeedAnimEvent() {
    // The end of one feeding motion starts the next of the sequence.
    uint32_t id = 0;
    switch (actionMode) {
    case 8: id = 128; break;   // feeding
    case 11: id = 136; break;  // feedingwrist
    case 9: id = 129; break;   // draining
    case 12: id = 137; break;  // drainingwrist
    default: return;
    }
    PlayMotion(id, 0, 30.0f);
}
