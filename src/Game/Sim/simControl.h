#pragma once
// Which actor the local player controls and which thing the interface and
// the camera look after. Outside storyteller mode the focus is the
// controlled actor.

class GameActor;
class GameThing;

extern GameActor* simControl_pCurrentControl;

GameActor* GetCurrentControl();
GameThing* GetCurrentFocus();
