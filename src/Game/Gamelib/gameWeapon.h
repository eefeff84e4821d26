#pragma once
// Weapons: items with up to two attack modes, ammunition and a model part.

#include "Game/Gamelib/gameItem.h"

constexpr uint32_t WEAPON_MODE_UNSCALED = 0x1;
constexpr uint32_t WEAPON_MODE_FLAGGEDVARIANTS = 0x80;
constexpr uint32_t WEAPON_MODE_BLADETRAIL = 0x200;    // wears a blade trail
constexpr uint32_t WEAPON_MODE_SWINGTRAIL = 0x2000;   // its swings draw the trail
constexpr uint32_t WEAPON_MODE_ACTORPART = 0x4000;

// mainPlatform_combatFlags bit 1: weapons spend no ammunition.
constexpr uint32_t GAMEWEAPON_CHEAT_FREEAMMO = 0x2;

struct GameWeaponMode {
    uint32_t attackType = 0;
    uint32_t flags = 0;
    uint32_t damage = 0;
    uint32_t damageType = 0;
    float strikeTime = 0.0f;
    uint32_t word = 0;
    uint32_t accuracy = 0;  // the template's four bytes
    uint32_t reloadTime = 0;  // ms
    uint32_t ammo = 20;
    uint32_t maxAmmo = 20;
    uint32_t ammoType = 0;
    uint32_t ammoUse = 1;
    GameTemplateRef pMuzzleFlash;
    float maxDistance = 50.0f;
    float minDistance = 20.0f;
    GameTemplateRef pProjectile;
};

class GameWeapon : public GameItem {
public:
    GameWeapon();
    int ApplyModifier(const GameTemplateModifier* pModifier);

    GameWeaponMode& CurMode() { return modes[curMode < 2 ? curMode : 0]; }
    const GameWeaponMode& CurMode() const { return modes[curMode < 2 ? curMode : 0]; }
    void ConsumeAmmo();
    // Refills the modes of the current mode's ammunition kind from the
    // owner's smallest stack of that kind (an item of kind 9 outside the
    // no-reload grid), used up whole; 1, or 0 when nothing was reloaded (no
    // owner, a mode that takes none or is full, no stack of the kind).
    int ReloadFromInventory();
    int UseAsOverride();
    // The sound of a swing: "swing2" for the second mode when it has one,
    // else "swing".
    int PlayAttackFoley();
    // The current mode's projectile, made at the matrix in the owner's world
    // and sector; null when there is none or it cannot be placed.
    GameThing* FireProjectile(const Matrix34& m);

    uint32_t stance = 1;
    uint32_t word = 0;
    uint32_t trailGUID = 0;
    uint32_t defenseType = 6;
    GameWeaponMode modes[2];
    uint8_t curMode = 0;
    uint8_t numModes = 1;
    Vector3 bladeStart = {0.0f, 0.0f, 0.0f};
    Vector3 bladeEnd = {0.0f, 0.0f, 0.0f};
    char bladeTrail[32] = {};
    Vector3 firePos = {0.0f, 0.0f, 0.0f};
    char weaponModel[32] = {};
    uint8_t throwType = 0;
    float throwDist = 200.0f;
    float throwChance = 0.5f;
};

