/*
 * Prepares an item's icon: its cell size, the pixel size and mask of accepting grids (both read
 * the cells, so those must be set first), and its mouse and hint handlers.
 */
#include "Game/UI/cuiIcon.h"

#include "Game/UI/cuiInventory.h"
#include "UI/uiIcon.h"
#include "base/stdDebug.h"

namespace {

struct Shape {
    int32_t wide, high;
};
const Shape kShapes[8] = {{1, 1}, {1, 2}, {1, 3}, {1, 4}, {2, 2}, {2, 3}, {2, 4}, {2, 1}};

// Extra places by item type: 1 head, 2 neck, 4 body, 8 right weapon, 16 left
// weapon, 32 and 64 the arms, 128 and 256 the hands.
uint32_t ExtraPlaces(uint32_t itemType) {
    switch (itemType) {
        case 1: return 8;
        case 2: return 1;
        case 3: case 10: return 16;
        case 4: return 128 | 256;
        case 5: return 2;
        case 6: return 32 | 64;
        // This bit lies outside ICON_FLAGID_INVENTORYGRIDS, so it opens none of the inventory
        // grids to the item.
        case 7: return 0x800;
        case 8: return 4;
        default: return 0;
    }
}

}  // namespace

void cuiIcon_SetSize(UiIcon* pIcon, int32_t shape) {
    if (!STD_ASSERT(pIcon)) return;
    // A shape outside 0 to 7 falls back to one cell by one.
    const Shape& s = (shape >= 0 && shape < 8) ? kShapes[shape] : kShapes[0];
    pIcon->cellsWide = s.wide;
    pIcon->cellsHigh = s.high;
}

void cuiIcon_SetPixelSize(UiIcon* pIcon) {
    if (!pIcon) return;
    pIcon->width = CUIICON_CELLWIDTH * (pIcon->cellsWide > 0 ? pIcon->cellsWide : 0);
    pIcon->height = CUIICON_CELLHEIGHT * (pIcon->cellsHigh > 0 ? pIcon->cellsHigh : 0);
}

void cuiIcon_SetAcceptFlags(UiIcon* pIcon, uint32_t itemType) {
    if (!pIcon) return;
    // Type 4 in a single cell gets 0x4400 | 0x180 | 0x200 = 0x4780; a larger icon goes without the
    // 0x200.
    pIcon->iconGrids = 0x4400 | ExtraPlaces(itemType);
    if (pIcon->cellsWide == 1 && pIcon->cellsHigh == 1) pIcon->iconGrids |= 512;
}

void cuiIcon_BindItemHandler(UiIcon* pIcon)
{
    if (!pIcon) return;
    pIcon->SetCallback(UICALLBACK_LEFTPRESS, cuiItem_OnPickUp);
    pIcon->SetCallback(UICALLBACK_RIGHTPRESS, cuiItem_OnUse);
    pIcon->pfnHint = cuiItem_IconHint;
}
