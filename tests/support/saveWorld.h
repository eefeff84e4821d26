#pragma once
// A fresh two-room world whose template file has a template of every kind of
// thing a location state file can hold (the save writer's kind templates),
// with the modules that reading saved things needs: started for one input
// and shut down after it, by the damage tests and the save fuzz targets alike.

#include <cstdint>

struct GameWorld;

// Null when the level is refused (it never is).
GameWorld* saveWorld_Begin();
// Destroys the world (null is allowed) and stops the modules; returns how
// many things outlived it, which must be none.
uint32_t saveWorld_End(GameWorld* w);
