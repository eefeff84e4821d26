#pragma once
// The per-frame step of things (expiry, deletion, movement, touch tests, the
// kinds' own updates, attachments, the host's sends) and the placement that
// keeps a moved thing's sector, floor and regions right.
#include "Game/Gamelib/gameThing.h"

// Walkers of a scene just begun find the floor they stand on.
void simThing_FindFloors(GameWorld* pWorld);

// How far above a standing thing's feet the point lies that tells the sector
// it stands in: clear of the floor's plane by more than rounding.
constexpr float SIMTHING_FEET_LIFT = 0.01f;
