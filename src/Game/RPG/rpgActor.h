#pragma once
// Rules on actors: stats from effects, actions, death and frenzy.
#include "Game/Gamelib/gameActor.h"
