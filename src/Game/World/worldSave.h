#pragma once
// Location state files: the state of a location that was left, written to
// the working folder and read back when it is entered again. The file format
// comes with saved games; until then nothing is written (0: the state is
// not kept) and no file can be read back (0).

#include <cstdint>

struct GameWorld;

int worldSave_Write(const char* pPath, GameWorld* pWorld, int bSaveGame);
int worldSave_Read(const char* pPath, GameWorld* pWorld);

struct GameSector;
// The sector of a loaded location of the running chronicle from its id
// (location << 16 | index), as the script natives name sectors; null when
// the location is not loaded or the index is past its sectors.
GameSector* worldSave_GetSectorByID(uint32_t id);
