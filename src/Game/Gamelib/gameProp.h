#pragma once
// Props: scenery things.

#include "Game/Gamelib/gameThing.h"

class GameProp : public GameThing {
public:
    GameProp();
    // Struck by a blast: the prop's script hears it.
    void Damaged(GameThing* pAttacker, uint32_t damageType, float amount);

    uint32_t propFlags = 0;  // passed through for the scripts and the code that reads them
    uint32_t ownerGUID = 0;  // the actor that made the teleporter this prop is a portal of
};
