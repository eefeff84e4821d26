/*
 * Stamps new armor with its thing type after GameItem's constructor has run.
 */
#include "Game/Gamelib/gameArmor.h"

GameArmor::GameArmor() { type = THING_TYPE_ARMOR; }
