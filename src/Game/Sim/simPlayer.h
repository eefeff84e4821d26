#pragma once
// The player's side of the simulation: its started flag (the camera asks for
// it), the refresh of the interface for the controlled character at every
// scene start, and section 9 of a saved game: the frame clock, the next thing
// GUID and the script GUID counter.

#include <cstdint>

struct GameWorld;

extern uint32_t simPlayer_bStarted;

int simPlayer_Startup(GameWorld* pWorld);
void simPlayer_Shutdown();
void simPlayer_Close(GameWorld* pWorld);
void simPlayer_RefreshControl();

int simPlayer_Save(uint32_t file, uint32_t arg);
int simPlayer_Restore(uint32_t file, uint32_t arg);
