#pragma once
// Props: scenery things.

#include "Game/Gamelib/gameThing.h"

class GameProp : public GameThing {
public:
    GameProp();

    uint32_t word = 0;
    uint32_t ownerGUID = 0;  // the actor that made the teleporter this prop is a portal of
};
