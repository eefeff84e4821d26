#pragma once
// Regions: trigger volumes whose scripts hear things enter and leave.

#include "Game/Gamelib/gameThing.h"

constexpr uint32_t REGION_FLAG_INACTIVE = 0x1;
constexpr uint32_t REGION_FLAG_HULL = 0x2;
constexpr uint32_t REGION_FLAG_DRAWN = 0x4;

class GameRegion : public GameThing {
public:
    GameRegion();

    uint32_t regionFlags = 0;
    uint32_t frameStamp = 0;  // not saved
};
