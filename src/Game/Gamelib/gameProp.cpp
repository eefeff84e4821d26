#include "Game/Gamelib/gameProp.h"

GameProp::GameProp() { type = THING_TYPE_PROP; }
