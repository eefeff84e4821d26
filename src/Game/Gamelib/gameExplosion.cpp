#include "Game/Gamelib/gameExplosion.h"

#include "Render/renderMaterial.h"
#include "base/stdClock.h"

GameExplosion::GameExplosion() {
    type = THING_TYPE_EXPLOSION;
    startTime = nextBlast = stdClock.gameTime;
}

void GameExplosion::Delete() {
    if (pWallmark) {
        pWallmark->Release();
        pWallmark = nullptr;
    }
    GameThing::Delete();
}

int GameExplosion::Save(uint32_t) { return 1; }
int GameExplosion::Load(uint32_t, GameWorld*, GameScene*) { return 1; }
