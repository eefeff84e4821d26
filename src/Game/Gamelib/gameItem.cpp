/*
 * Takes an item apart, unlinking it from its carrier before its icon and lists are freed, and
 * works out its price.
 */
#include "Game/Gamelib/gameItem.h"

#include "Game/RPG/rpgTreasure.h"
#include "Game/Services/cuiServices.h"
#include "UI/uiIcon.h"

GameItem::GameItem() { type = THING_TYPE_ITEM; }

void GameItem::Delete() {
    TellScriptsOfDeletion();
    RemoveFromInventory(0, 1);
    if (pIcon) {
        cuiItem_RemoveIcon(pIcon);
        pIcon->Detach();
        delete pIcon;
        pIcon = nullptr;
    }
    FreeRestrictionList();
    FreeEffectList();
    GameThing::Delete();
}

uint32_t GameItem::GetCost() const {
    if ((itemFlags & (ITEM_FLAG_FIXEDPRICE1 | ITEM_FLAG_FIXEDPRICE2)) || !(itemFlags & ITEM_FLAG_IDENTIFIED))
        return baseCost;
    // Summed in 64 bits so a large total is held at 0xFFFFFFFF instead of wrapping. The result
    // here is at least 1, while the early return can give 0.
    uint64_t cost = baseCost;
    for (const GameItemEffect* e = pItemEffects; e; e = e->pNext) cost += rpgTreasure_GetEffectPrice(e, amount);
    if (cost > 0xFFFFFFFFull) cost = 0xFFFFFFFFull;
    return cost < 1 ? 1 : static_cast<uint32_t>(cost);
}
