#pragma once
// Projectiles: missiles and instant-hit rays fired by weapons, disciplines and
// explosion scripts. A missile flies as a physics mover; on hitting an actor,
// a container or a surface it rolls to hit, deals damage, may stake its
// victim, leaves a wall mark and spawns its explosion. Never saved.

#include "Game/Gamelib/gameThing.h"

class GameActor;

constexpr uint32_t PROJECT_FLAG_EXPLODEONEXPIRE = 0x1;
constexpr uint32_t PROJECT_FLAG_EXPLODEONTHING = 0x2;
constexpr uint32_t PROJECT_FLAG_EXPLODEONSURFACE = 0x4;
constexpr uint32_t PROJECT_FLAG_DETONATES = 0x10;
constexpr uint32_t PROJECT_FLAG_INSTANT = 0x20;
constexpr uint32_t PROJECT_FLAG_STAKES = 0x80;        // a critical hit may stake the victim
constexpr uint32_t PROJECT_FLAG_ROLLEDTYPE = 0x200;   // the hit roll picks the damage type

class GameProjectile : public GameThing {
public:
    GameProjectile();
    void Delete() override;
    int Save(uint32_t file) override;
    int Load(GameSaveCursor& in, GameWorld* pWorld, GameScene* pScene) override;
    int HitThing(GameThing* pHit, SimCollisionHit* pHitRecord) override;
    int HitSurface(GameSurface* pSurface, SimCollisionHit* pHitRecord) override;

    int HitActor(GameActor* pVictim);
    int32_t RollHit(GameThing* pVictim);
    float RollDamage();
    // The instant-hit ray along the projectile's facing; it ends destroyed.
    uint32_t HitScan();
    // A blast sets off a projectile flagged to detonate.
    void Detonate(float damage, uint32_t damageType);
    // Its explosion, here, owned by the projectile's owner.
    GameThing* SpawnExplosion();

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
