#pragma once
// The inventory pane (the controlled character's wear slots, carried grid
// and cash) and the handling of item icons under the mouse (pick up into the
// hand, put down or swap, use); the vault pane is cuiVault's. The panes hold no rules:
// every move goes through the inventory rules, which keep the panes current.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class GameActor;
class UiElement;
class UiIcon;
class UiIconGrid;
class UiMenu;
class UiTextBox;
class weargrid;

// Every place an item icon may lie: the wear slots, the quick-use slot, the
// carried grid and the vault.
constexpr uint32_t ICON_FLAGID_INVENTORYGRIDS = 0x47ff;
constexpr uint32_t ICON_FLAGID_WEARSLOTS = 0x1ff;
// The grids in the pane's order: inventory, head, neck, body, right and left
// weapon, right and left hand, right and left arm, quick use.
constexpr int CUIINV_NUMGRIDS = 11;
constexpr int CUIINV_QUICKUSE = 10;

extern UiMenu* cuiInv_pMenu;
extern UiIconGrid* cuiInv_apGrids[CUIINV_NUMGRIDS];
extern UiTextBox* cuiInv_pGold;
extern UiElement* cuiInv_pGoldButton;

int cuiInv_Startup(int bSkin);
void cuiInv_Shutdown();
// The status bar's quick-use slot becomes the pane's eleventh grid.
void cuiInv_SetQuickUseGrid(UiElement* pElement);
// The grids show the controlled actor's items again when control has moved
// to another actor (or the shown one is gone); the status bar's frame runs it
// so that its quick-use slot follows too.
void cuiInv_FollowControl();
// A scene that starts anew (a restored game keeps its characters' GUIDs)
// has new items: the grids are filled again on the next frame.
void cuiInv_ForgetShown();
// The wear slot that holds the icon's item under its current grid id.
weargrid* cuiInv_FindWearSlot(UiIcon* pIcon);
void cuiInv_OnCashButton(UiElement* pElement, int argument);
void cuiInv_Open();
void cuiInv_Close();

// Mouse handling of item icons and the grids that take them.
void cuiItem_OnGridPress(UiElement* pGrid, int argument);
void cuiItem_OnPickUp(UiElement* pIcon, int argument);
void cuiItem_OnUse(UiElement* pIcon, int argument);
// The hint of an item icon: the item's name in the description box.
void cuiItem_IconHint(UiElement* pIcon, UiTextBox* pTextBox, int argument);
// The hint of a wear slot: its item's, or none while it is empty.
void cuiItem_WearSlotHint(UiElement* pSlot, UiTextBox* pTextBox, int argument);
// Puts the icon into the grid at a cell and the item into the actor's place
// of that grid (worn for a wear slot): 1 when the item went, else nothing
// changed.
int cuiItem_PlaceItem(GameActor* pActor, UiIconGrid* pGrid, UiIcon* pIcon, int32_t x, int32_t y);

// Empties a grid (or a wear slot) of every icon the game placed in it.
void cuiInv_EmptyGrid(UiIconGrid* pGrid);
