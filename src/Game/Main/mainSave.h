#pragma once
// Saved games. For now only the two reading flags the object library asks
// about: set while a saved game, or a location state file, is being read.

#include <cstdint>

extern uint32_t mainSave_bRestoring;
extern uint32_t mainSave_bLoadingLocation;
