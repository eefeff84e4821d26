#include "Game/Gamelib/gameProjectile.h"

#include "Render/renderMaterial.h"

GameProjectile::GameProjectile() { type = THING_TYPE_PROJECTILE; }

void GameProjectile::Delete() {
    if (pWallmark) {
        pWallmark->Release();
        pWallmark = nullptr;
    }
    GameThing::Delete();
}

int GameProjectile::Save(uint32_t) { return 1; }
int GameProjectile::Load(uint32_t, GameWorld*, GameScene*) { return 1; }
