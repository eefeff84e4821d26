#pragma once
// Projectiles: missiles and instant-hit rays fired by weapons, disciplines and
// explosion scripts. Their flight and hits belong to combat; this is the
// record the templates fill. Projectiles are never saved.

#include "Game/Gamelib/gameThing.h"

constexpr uint32_t PROJECT_FLAG_EXPLODEONEXPIRE = 0x1;
constexpr uint32_t PROJECT_FLAG_EXPLODEONTHING = 0x2;
constexpr uint32_t PROJECT_FLAG_EXPLODEONSURFACE = 0x4;
constexpr uint32_t PROJECT_FLAG_DETONATES = 0x10;
constexpr uint32_t PROJECT_FLAG_INSTANT = 0x20;

class GameProjectile : public GameThing {
public:
    GameProjectile();
    void Delete() override;
    int Save(uint32_t file) override;
    int Load(uint32_t file, GameWorld* pWorld, GameScene* pScene) override;

    int ApplyModifier(const GameTemplateModifier* pModifier);

    uint32_t projectFlags = 0;
    float maxDist = 100.0f;
    uint32_t damage = 10;
    uint32_t damageType = 0;
    uint32_t word = 0;
    uint32_t ownerGUID = 0;
    RenderMaterial* pWallmark = nullptr;
    GameTemplateRef pExplosionTemplate;
};
