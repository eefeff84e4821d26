#pragma once
// Location state files: the state of a location that was left, written to
// the working folder and read back when it is entered again. The file format
// comes with saved games; until then nothing is written (0: the state is
// not kept) and no file can be read back (0).

#include <cstdint>

struct GameWorld;

int worldSave_Write(const char* pPath, GameWorld* pWorld, int bSaveGame);
int worldSave_Read(const char* pPath, GameWorld* pWorld);
