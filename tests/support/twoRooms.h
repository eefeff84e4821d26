#pragma once
// The level suites stand things in: two box rooms 100 wide, deep and high,
// side by side along x (0 to 100 and 100 to 200) with floors at z 0, joined
// by a doorway in their shared wall (y 30 to 70, z 0 to 80).

#include "support/kilWriter.h"

struct GameWorld;

// The rooms before they are built, for a suite to change.
KilRooms twoRooms_Rooms();
KilLevel twoRooms_Level();
// The level loaded as a world (the caller destroys it); null when refused.
GameWorld* twoRooms_Load();
