#pragma once
// Inventory rules: the wear slots, the quick-use, inventory and vault grids
// with each item's cells, the hand, picking up and dropping, equipping with
// the equip effects, who may use or wear what, and using items.
#include <cstdint>

#include "Game/Gamelib/gameItem.h"

class GameActor;

// Instance flags of the effects items add: equip effects survive the
// clearing of effects at death.
constexpr uint32_t RPGITEM_EFFECT_EQUIP = 0x1;
constexpr uint32_t RPGITEM_EFFECT_USE = 0x2;

// The cells of a grid location; false for a location that is no grid.
bool rpgInventory_GridSize(uint32_t location, int32_t* pWide, int32_t* pHigh);
// Whether the actor's grid has room for an item of that icon shape (the
// template's "iconsize"), before any such item exists.
int rpgInventory_HasFreeCell(const GameActor* pActor, int32_t iconShape, uint32_t location);
// Moves an item another actor carries or holds into this actor's grids (or
// hand): 1 when it went, else it stays where it was.
int rpgInventory_GiveItem(GameItem* pItem, GameActor* pTo);

// Where an item is, so that a move that fails half-way can put it back:
// its carrier or holder, its place and cell, and whether it was worn.
struct RpgItemPlace {
    GameActor* pOwner = nullptr;
    GameActor* pHolder = nullptr;
    uint32_t location = 0;
    int32_t x = -1, y = -1;
    bool bEquipped = false;
};
RpgItemPlace rpgInventory_PlaceOf(GameItem* pItem);
// The item, taken from wherever it went, goes back to the recorded place.
void rpgInventory_PutBack(GameItem* pItem, const RpgItemPlace& place);

// The actor's carried items and hand in its save stream: each item's own
// record with its place in the list.
class GameSaveCursor;
int rpgInventory_SaveItems(GameActor* pActor, uint32_t file);
int rpgInventory_RestoreItems(GameActor* pActor, GameSaveCursor& in);
