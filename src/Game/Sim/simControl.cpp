#include "Game/Sim/simControl.h"

#include "Game/Gamelib/gameActor.h"

GameActor* simControl_pCurrentControl = nullptr;

GameActor* GetCurrentControl()
{
    return simControl_pCurrentControl;
}

GameThing* GetCurrentFocus()
{
    return simControl_pCurrentControl;
}
