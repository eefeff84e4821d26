#pragma once
// The per-frame step of things (expiry, deletion, movement, touch tests, the
// kinds' own updates, attachments, the host's sends) and the placement that
// keeps a moved thing's sector, floor and regions right.
#include "Game/Gamelib/gameThing.h"

// Walkers of a scene just begun find the floor they stand on.
void simThing_FindFloors(GameWorld* pWorld);
