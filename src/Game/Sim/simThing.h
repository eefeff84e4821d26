#pragma once
// The per-frame step of things. Movement, floors, regions and touch tests
// come with the collision queries; until then the step expires, deletes,
// lights and runs the kinds' own updates.
#include "Game/Gamelib/gameThing.h"
