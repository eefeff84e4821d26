#pragma once
// The level suites stand things in: the writer's two rooms
// (kilWriter_TwoRooms: two box rooms side by side along x, joined by a doorway).

#include "support/kilWriter.h"

struct GameWorld;

// The rooms before they are built, for a suite to change.
KilRooms twoRooms_Rooms();
KilLevel twoRooms_Level();
// The level loaded as a world (the caller destroys it); null when refused.
GameWorld* twoRooms_Load();
