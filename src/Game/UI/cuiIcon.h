#pragma once
// Item icons: their size in inventory cells and the places that take them.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiIcon;

// Cells by the item's shape code 0-7 (other codes: 1 x 1).
void cuiIcon_SetSize(UiIcon* pIcon, int32_t shape);
void cuiIcon_SetPixelSize(UiIcon* pIcon);
// The inventory grid, the vault and the wear slots of the item type; the
// quick-use slot too for a 1 x 1 icon.
void cuiIcon_SetAcceptFlags(UiIcon* pIcon, uint32_t itemType);
// A left press picks the item up into the hand (or puts the held one down
// in its place), a right press uses it.
void cuiIcon_BindItemHandler(UiIcon* pIcon);
