#include "Game/RPG/rpgInventory.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "base/stdDebug.h"

void GameActor::LinkInventoryItem(GameItem* pItem, uint32_t grid, int) {
    if (!STD_ASSERT(pItem) || !STD_ASSERT(pItem->IsItem()) || !STD_ASSERT(!pItem->pOwner)) return;
    pItem->pPrevInInventory = nullptr;
    pItem->pNextInInventory = pInventory;
    if (pInventory) pInventory->pPrevInInventory = pItem;
    pInventory = pItem;
    pItem->pOwner = this;
    pItem->curGrid = grid;
}

int GameActor::PlaceItemInGrid(GameItem* pItem, uint32_t grid, int flag) {
    if (!pItem || !pItem->IsItem() || pItem->pOwner) return 0;
    if (grid != ICON_FLAGID_BELT && grid != ICON_FLAGID_MAIN && grid != ICON_FLAGID_NORELOAD) return 0;
    LinkInventoryItem(pItem, grid, flag);
    return 1;
}

int GameActor::CanEquipItem(GameItem* pItem) const { return pItem && pItem->IsItem() ? 1 : 0; }

uint32_t GameActor::EquipItem(GameItem* pItem, uint32_t slotBits, int, int) {
    if (!pItem || !CanEquipItem(pItem)) return ACTION_RESULT_FAILED;
    if (pItem->pOwner && pItem->pOwner != this) return ACTION_RESULT_FAILED;
    if (!pItem->pOwner) LinkInventoryItem(pItem, slotBits, 0);
    pItem->curGrid = slotBits;
    if (slotBits == ICON_FLAGID_RWEAPON && pItem->IsWeapon()) SetWeapon(static_cast<GameWeapon*>(pItem));
    else if (pItem->IsArmor() && slotBits == 2) SetShield(static_cast<GameArmor*>(pItem));
    else if (pItem->IsArmor()) SetBodyArmor(static_cast<GameArmor*>(pItem));
    return ACTION_RESULT_STARTED;
}

int GameActor::PickUpItem(GameItem* pItem, int) {
    if (!pItem || pItem->pOwner) return 0;
    // A carried item no longer stands in a room.
    pItem->UnlinkFromSector();
    LinkInventoryItem(pItem, ICON_FLAGID_MAIN, 0);
    return 1;
}

int GameActor::DropItemAt(GameItem* pItem, const Vector3& point, GameSurface* pSurface) {
    if (!pItem || (pItem->pOwner != this && pItem->pHolder != this) || !pWorld) return 0;
    GameSector* s = pWorld->FindSectorOfPoint({point.x, point.y, point.z + 1.0f});
    if (!s) return 0;
    pItem->RemoveFromInventory(0, 0);
    pItem->UnlinkFromSector();
    Matrix34 m = mathMatrix_identity;
    m.pos = point;
    if (!pItem->PlaceInWorld(pWorld, s, m)) {
        // Nowhere to put it: it stays with the actor.
        LinkInventoryItem(pItem, ICON_FLAGID_MAIN, 0);
        return 0;
    }
    pItem->pFloor = pSurface;
    return 1;
}

int GameItem::RemoveFromInventory(int, int) {
    if (pOwner) {
        GameActor* a = pOwner;
        bool linked = a->pInventory == this || pPrevInInventory;
        if (linked) {
            if (pPrevInInventory) pPrevInInventory->pNextInInventory = pNextInInventory;
            else a->pInventory = pNextInInventory;
            if (pNextInInventory) pNextInInventory->pPrevInInventory = pPrevInInventory;
        }
        pNextInInventory = pPrevInInventory = nullptr;
        // The actor lets go of whatever it showed of this item.
        if (a->pWeapon == this) a->pWeapon = nullptr;
        if (a->pUnarmedWeapon == this) a->pUnarmedWeapon = nullptr;
        if (a->pOverriddenWeapon == this) a->pOverriddenWeapon = nullptr;
        if (a->pBodyArmor == this) a->pBodyArmor = nullptr;
        if (a->pShield == this) a->pShield = nullptr;
        if (a->pOverriddenShield == this) a->pOverriddenShield = nullptr;
        if (a->pUtilityItem == this) a->pUtilityItem = nullptr;
        pOwner = nullptr;
        curGrid = 0;
        // A destroyed item nobody carries any more waits for the end of the frame.
        gameThing_QueueIfOrphan(this);
        return 1;
    }
    if (pHolder) {
        if (pHolder->pHandItem == this) pHolder->pHandItem = nullptr;
        pHolder = nullptr;
        gameThing_QueueIfOrphan(this);
        return 1;
    }
    return 0;
}

void GameItem::FreeEffectList() {
    while (pItemEffects) {
        GameItemEffect* n = pItemEffects->pNext;
        delete pItemEffects;
        pItemEffects = n;
    }
}

void GameItem::FreeRestrictionList() {
    while (pRestrictions) {
        GameItemRestriction* n = pRestrictions->pNext;
        delete pRestrictions;
        pRestrictions = n;
    }
}
