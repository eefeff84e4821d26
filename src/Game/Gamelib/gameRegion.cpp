/*
 * Sets the type by which the save code picks a region's section.
 */
#include "Game/Gamelib/gameRegion.h"

GameRegion::GameRegion() { type = THING_TYPE_REGION; }
