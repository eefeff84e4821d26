#include "Game/Sim/simCombat.h"

// No attack is ever under way yet, so the key-frame moments of one have
// nothing to release, show, repeat or land.
void GameActor::ReleaseWeapon() {}
void GameActor::ShowArrowMesh() {}
void GameActor::RepeatFire() {}
void GameActor::LandThrown() {}
