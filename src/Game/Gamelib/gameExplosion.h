#pragma once
// Explosion things: they run a timed explosion script and hurt what lies
// around them. The script and the blasts belong to the simulation; this is
// the record the templates fill. Explosions are never saved.

#include "Game/Gamelib/gameThing.h"

struct SimExplosionData;

constexpr uint32_t EXPLOSION_FLAG_UNROTATED = 0x80;

class GameExplosion : public GameThing {
public:
    GameExplosion();
    void Delete() override;
    int Save(uint32_t file) override;
    int Load(uint32_t file, GameWorld* pWorld, GameScene* pScene) override;

    int ApplyModifier(const GameTemplateModifier* pModifier);

    uint32_t explosionFlags = 0;
    RenderMaterial* pWallmark = nullptr;
    uint32_t damageType = 0;
    uint32_t minDamage = 0;
    uint32_t maxDamage = 0;
    float damageRadius = 100.0f;
    uint32_t repeatTime = 0;
    uint32_t nextBlast = 0;
    uint32_t ownerGUID = 0;
    SimExplosionData* pExplosionData = nullptr;
    uint32_t startTime = 0;
    uint32_t nextEventTime = 0;
    uint32_t nextEvent = 0;
    int32_t words[4] = {-1, 0, 0, 0};
};
