#pragma once
// Inventory rules: carried items, grids and equipping. Grid cells are not
// laid out yet: an item placed into a grid is linked with that grid.
#include "Game/Gamelib/gameItem.h"
