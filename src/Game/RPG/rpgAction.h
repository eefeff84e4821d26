#pragma once
// Actor actions: the start operations, their per-frame steps, cancelling.
// They are members of GameActor (declared with it) and defined here.
#include "Game/Gamelib/gameActor.h"
