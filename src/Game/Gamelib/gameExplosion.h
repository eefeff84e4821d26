#pragma once
// Explosion things: they run a timed explosion script (simExplosion) and,
// when the script sets damage, hurt what lies around them, once or at a
// repeat interval, less with distance and never through a wall. Never saved.

#include "Game/Gamelib/gameThing.h"

#include "Game/Sim/simExplosion.h"

constexpr uint32_t EXPLOSION_FLAG_SPAREOWNER = 0x1;
constexpr uint32_t EXPLOSION_FLAG_SPAREALLIES = 0x2;  // of an owner that is an actor
constexpr uint32_t EXPLOSION_FLAG_SPAREPLAYERS = 0x4;
constexpr uint32_t EXPLOSION_FLAG_SPAREACTORS = 0x8;
constexpr uint32_t EXPLOSION_FLAG_SPARECONTAINERS = 0x10;
constexpr uint32_t EXPLOSION_FLAG_SPAREPROJECTILES = 0x20;
constexpr uint32_t EXPLOSION_FLAG_SPAREPROPS = 0x40;
constexpr uint32_t EXPLOSION_FLAG_UNROTATED = 0x80;

class GameExplosion : public GameThing {
public:
    GameExplosion();
    void Delete() override;
    int Save(uint32_t file) override;
    int Load(GameSaveCursor& in, GameWorld* pWorld, GameScene* pScene) override;
    void Update() override;

    // One blast: the number of things examined.
    uint32_t Explode();
    int PlaceDecal(float size, uint32_t time);
    // Whether a blast along the ray reaches the target: only surfaces and
    // props flagged to block blasts stop it.
    int CanHit(GameSector* pSector, const Vector3& start, const Vector3& dir, float length, GameThing* pTarget);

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
    SimExplosionScript pExplosionData;
    uint32_t startTime = 0;
    uint32_t nextEventTime = 0;
    uint32_t nextEvent = 0;
    int32_t words[4] = {-1, 0, 0, 0};
};
