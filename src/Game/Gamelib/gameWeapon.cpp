/*
 * Spends and refills a weapon's ammunition, plays its attack sound and makes its projectiles. The
 * methods work through the owner and the current mode; spending the last round leads straight into
 * a reload from the owner's inventory.
 */
#include "Game/Gamelib/gameWeapon.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Services/netServices.h"
#include "UI/uiIcon.h"
#include "base/stdDebug.h"

// Runs after the base constructors, so this type replaces the one they left; IsWeapon and IsItem
// read it.
GameWeapon::GameWeapon() { type = THING_TYPE_WEAPON; }

void GameWeapon::ConsumeAmmo() {
    // The console's free-ammunition cheat, and actors that are no players,
    // never run out.
    if (mainPlatform_combatFlags & GAMEWEAPON_CHEAT_FREEAMMO) return;
    if (!pOwner || !pOwner->IsPlayer()) return;
    GameWeaponMode& cur = CurMode();
    // Modes that share an ammunition kind are spent together, each by the current mode's use. The
    // count stops at 0 instead of wrapping: 3 rounds with a use of 5 leave 0.
    uint32_t use = cur.ammoUse;
    uint32_t kind = cur.ammoType;
    for (int i = 0; i < 2; ++i) {
        if (modes[i].ammoType != kind) continue;
        modes[i].ammo = modes[i].ammo > use ? modes[i].ammo - use : 0;
    }
    if (CurMode().ammo == 0) ReloadFromInventory();
    if (netSession.IsServer()) netSession.SendThingStatus(this, -1, 0);
}

int GameWeapon::ReloadFromInventory() {
    if (!pOwner || !pOwner->IsActor()) return 0;
    GameWeaponMode& cur = CurMode();
    if (cur.maxAmmo == 0 || cur.ammo >= cur.maxAmmo) return 0;
    GameItem* best = nullptr;
    for (GameItem* it = pOwner->pInventory; it; it = it->pNextInInventory) {
        if (it->itemType != ITEM_TYPE_AMMO || it->curGrid == ICON_FLAGID_NORELOAD || it->itemId != cur.ammoType)
            continue;
        // The strict comparison keeps the first of several equally small stacks.
        if (!best || it->amount < best->amount) best = it;
    }
    if (!best) return 0;
    uint32_t kind = cur.ammoType;
    for (GameWeaponMode& m : modes) {
        if (m.ammoType != kind) continue;
        // Summed in 64 bits so that a huge stack can't wrap before the cap: 15 rounds plus a stack
        // of 10 with a maximum of 20 give 20.
        uint64_t v = static_cast<uint64_t>(m.ammo) + best->amount;
        m.ammo = v > m.maxAmmo ? m.maxAmmo : static_cast<uint32_t>(v);
    }
    // The whole stack is used up, even when only part was needed.
    best->PlayFoley(GAMEFOLEY_USE, pOwner, nullptr, 0);
    best->RemoveFromInventory(0, 1);
    // Destroy only marks the item, so its record is not freed here.
    best->Destroy(0);
    return 1;
}

int GameWeapon::UseAsOverride() {
    if (!pOwner) return 0;
    pOwner->OverrideWeapon(this, 1, 0);
    // Shown in the hand, it is not also shown lying in its grid.
    if (pIcon) pIcon->Hide();
    return 1;
}

int GameWeapon::PlayAttackFoley() {
    GameThing* at = pOwner ? static_cast<GameThing*>(pOwner) : this;
    if (curMode == 1 && PlayFoley(6, at, nullptr, 0)) return 1;
    return PlayFoley(5, at, nullptr, 0);
}

GameThing* GameWeapon::FireProjectile(const Matrix34& m) {
    // A missing owner, world or sector trips an assertion, while a mode without a projectile
    // quietly gives null.
    if (!STD_ASSERT(pOwner) || !STD_ASSERT(pOwner->GetWorld()) || !STD_ASSERT(pOwner->GetSector())) return nullptr;
    GameTemplate* t = CurMode().pProjectile;
    if (!t) return nullptr;
    GameThing* shot = gameThing_CreateAt(t, pOwner->GetWorld(), pOwner->GetSector(), m);
    if (shot) shot->flags |= THING_FLAG_LOCAL;
    return shot;
}
