#pragma once
// Saved games. For now the two reading flags the object library asks
// about (set while a saved game, or a location state file, is being read)
// and the section tags every save stream starts its sections with.

#include <cstdint>

extern uint32_t mainSave_bRestoring;
extern uint32_t mainSave_bLoadingLocation;

// Writes a section's u32 tag; 1 when it was written.
int mainSave_WriteTag(uint32_t file, uint32_t tag);
// Reads a u32 tag; 1 when it is the expected one (a wrong or missing tag
// asserts and gives 0).
int mainSave_ReadTag(uint32_t file, uint32_t expectedTag);

// The working folder of the running game, where the location state files of
// the locations left are kept.
const char* mainSave_GetCurrentDir();
