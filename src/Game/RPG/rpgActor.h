#pragma once
// Rules on actors: stats from effects, actions, damage, death and frenzy.
#include "Game/Gamelib/gameActor.h"

// The display text of a stat (0..18), or null for any other index.
const char* rpgActor_GetStatText(int index);
