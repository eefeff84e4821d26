#pragma once
// The player's side of the simulation: its started flag (the camera asks for
// it), the refresh of the interface for the controlled character at every
// scene start, and section 9 of a saved game: the frame clock, the next thing
// GUID and the script GUID counter.

#include <cstdint>

struct GameWorld;
class GameThing;

extern uint32_t simPlayer_bStarted;

int simPlayer_Startup(GameWorld* pWorld);
void simPlayer_Shutdown();
void simPlayer_Close(GameWorld* pWorld);
void simPlayer_RefreshControl();
// The next-character key: with the storyteller's bar up the focus moves to
// the next network player standing in a world; a possessed body is let go;
// otherwise the party's next member takes control (in developer mode with
// Left Shift or Right held, the next player thing of the world, joining the
// party). Nothing more in a network session.
void simPlayer_SelectNextPlayer();
// The stop key: the controlled character's action is cancelled and it
// stands; a network client asks the host for action 0 on it instead.
void simPlayer_StopControlled();
// The next thing of kind player in the world's list after pAfter (from the
// head when null), wrapping once to the head; null when there is none.
GameThing* simPlayer_FindNextPlayerThing(GameWorld* pWorld, GameThing* pAfter);

int simPlayer_Save(uint32_t file, uint32_t arg);
int simPlayer_Restore(uint32_t file, uint32_t arg);
