#pragma once
// The per-frame step of things: expiry, deletion, lights, the kinds' own
// updates and attached things; and the floor a thing stands on. Movement,
// regions and touch tests are the walk and track steps'.
#include "Game/Gamelib/gameThing.h"
