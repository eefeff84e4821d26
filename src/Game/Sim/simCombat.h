#pragma once
// Attacks, hits and missiles. The actor's combat operations are declared
// with the actor (GameActor::ReleaseWeapon and its kin) and defined here.
#include "Game/Gamelib/gameActor.h"
