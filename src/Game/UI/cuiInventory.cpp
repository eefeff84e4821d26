/*
 * Fills the inventory pane's grids from the controlled actor's item list and turns presses on
 * icons and grids into item moves. A refresh empties the grids and places the icons again by the
 * grid id of each item and the cell kept in its icon. With an empty hand a press on an icon takes
 * its item up; with a full one it is passed to the grid beneath, which puts down, swaps or
 * refuses. A network client sends requests for vault moves and worn swaps instead of making them
 * here. Moves that may be refused note the old place first, so that the item can be put back.
 */
#include "Game/UI/cuiInventory.h"

#include <cstdio>
#include <cstdlib>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgInventory.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiVault.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiIcon.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

UiMenu* cuiInv_pMenu = nullptr;
// Startup fills entries 1 to 9 with weargrid objects only, and the casts in the loops below rely
// on that. An element that the menu lacks leaves its entry null.
UiIconGrid* cuiInv_apGrids[CUIINV_NUMGRIDS] = {};
UiTextBox* cuiInv_pGold = nullptr;
UiElement* cuiInv_pGoldButton = nullptr;

namespace {

// The actor the pane was last filled for: a pane whose actor is gone closes.
uint32_t g_shownGuid = 0;

// Pairs the name of a wear slot's element in the menu file with the grid id it is given at
// startup.
struct SlotName {
    const char* pName;
    uint32_t gridId;
};
// The wear slots in the pane's grid order after the inventory grid.
const SlotName kWearSlots[9] = {
    {"invHead", ITEM_SLOT_HEAD},          {"invNeck", ITEM_SLOT_NECK},
    {"invBody", ITEM_SLOT_BODY},          {"invRightWeapon", ITEM_SLOT_RIGHTWEAPON},
    {"invLeftWeapon", ITEM_SLOT_LEFTWEAPON}, {"invRightHand", ITEM_SLOT_RIGHTHAND},
    {"invLeftHand", ITEM_SLOT_LEFTHAND},  {"invRightArm", ITEM_SLOT_RIGHTARM},
    {"invLeftArm", ITEM_SLOT_LEFTARM},
};

GameItem* ItemOf(const UiIcon* pIcon) { return pIcon ? static_cast<GameItem*>(pIcon->pItemThing) : nullptr; }

bool IsWearSlot(const UiElement* p) { return p && p->type == CUIELEMENTTYPE_WEARGRID; }
bool IsGrid(const UiElement* p) { return p && (p->type == UIELEMENTTYPE_ICONGRID || IsWearSlot(p)); }

// The icon of the item in the controlled actor's hand: the item on the cursor.
UiIcon* HeldIcon()
{
    GameActor* a = GetCurrentControl();
    return a && a->pHandItem ? a->pHandItem->pIcon : nullptr;
}

void Negative()
{
    if (pCuiCursor) pCuiCursor->FlashNegative();
}

void Foley(GameThing* pThing, const char* pMode)
{
    const int mode = gameFoley_FindMode(pMode);
    // A negative mode index plays nothing.
    if (pThing && mode >= 0) pThing->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
}

// The grid the icon lies in: its parent grid, or the wear slot that holds it.
UiIconGrid* GridOf(UiIcon* pIcon)
{
    // A worn icon is no child of its slot, so when the parent is not a grid the wear slots are
    // searched for its item.
    if (pIcon->pParent && pIcon->pParent->type == UIELEMENTTYPE_ICONGRID)
        return static_cast<UiIconGrid*>(pIcon->pParent);
    return cuiInv_FindWearSlot(pIcon);
}

// Empties a grid of every icon the game placed in it.
void EmptyGrid(UiIconGrid* pGrid)
{
    if (!pGrid) return;
    if (IsWearSlot(pGrid)) {
        static_cast<weargrid*>(pGrid)->Remove();
        return;
    }
    for (UiElement* p = pGrid->pFirstChild; p;) {
        // The next sibling is read before Detach, which takes the icon out of the list being
        // walked.
        UiElement* pNextChild = p->pNext;
        if (p->type == UIELEMENTTYPE_ICON && !(p->flags & UIELEMENT_IN_TABLE)) p->Detach();
        p = pNextChild;
    }
    pGrid->Redraw();
}

UiIconGrid* GridOfLocation(uint32_t location)
{
    // The id must match exactly. For an id that no grid here bears the result is null, and
    // cuiInv_Refresh leaves that item out.
    for (UiIconGrid* g : cuiInv_apGrids)
        if (g && g->iconGridId == location) return g;
    return nullptr;
}

void SetButtonChecked(UiElement* p, int bOn)
{
    if (p && p->type == UIELEMENTTYPE_CHECKBOX) static_cast<UiCheckBox*>(p)->SetChecked(bOn);
}

void OnInvOpen(UiMenu*)
{
    if (pStatusBar) {
        if (pStatusBar->pCurMenu && !pStatusBar->pCurMenu->IsOpen()) pStatusBar->pCurMenu->Open();
        SetButtonChecked(pStatusBar->pInventoryButton, 1);
    }
    cuiInv_Refresh(GetCurrentControl());
    cui_UpdateViewport();
}

void OnInvClose(UiMenu*)
{
    // Runs from the menu's close callback, so the bar's button follows the pane whichever way it
    // was closed.
    if (pStatusBar) SetButtonChecked(pStatusBar->pInventoryButton, 0);
    cui_UpdateViewport();
}

// Each frame: with nobody under control the pane closes rather than show
// items no one holds; control gone to another actor shows that one's.
void OnInvFrame(UiMenu* pMenu)
{
    if (!GetCurrentControl()) {
        if (cuiVault_bOpen) cuiVault_Close();
        pMenu->Close();
        return;
    }
    cuiInv_FollowControl();
}

void OnCashEntered(CuiDialog* pDialog)
{
    if (!STD_ASSERT(pDialog) || !STD_ASSERT(pDialog->type == DIALOG_TYPE_INPUTBOX)) return;
    if (pDialog->result != CUIDIALOG_RESULT_OK || !pDialog->pEdit) return;
    // Text without a leading number reads as 0, so an empty entry ends at the test below with no
    // drop and no flash.
    const int amount = std::atoi(pDialog->pEdit->GetText());
    GameActor* a = GetCurrentControl();
    if (amount <= 0 || !a || !a->pWorld || !a->pSector) return;
    // More than the actor has is refused; the bag takes the sum only once it
    // lies on the floor.
    if (!a->DropCash(static_cast<uint32_t>(amount))) {
        Negative();
        return;
    }
    cuiInv_RefreshCash();
}

}  // namespace

void cuiInv_EmptyGrid(UiIconGrid* pGrid) { EmptyGrid(pGrid); }

// --- the inventory pane ------------------------------------------------------------

int cuiInv_Startup(int bSkin)
{
    // A second call keeps the loaded pane and reports success.
    if (cuiInv_pMenu) return 1;
    UiMenu* pMenu = cui_LoadMenu("ui\\inventoryPane.kui", bSkin);
    if (!pMenu) {
        stdDebug_ReportMissingFile("ui\\inventoryPane.kui", "ui");
        return 0;
    }
    cuiInv_pMenu = pMenu;
    pMenu->pfnOpen = OnInvOpen;
    pMenu->pfnClose = OnInvClose;
    pMenu->pfnFrame = OnInvFrame;
    pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    UiIconGrid* pGrid = pMenu->FindIconGrid("invInventory");
    if (STD_ASSERT(pGrid)) {
        pGrid->iconGridId = ITEM_SLOT_INVENTORY;
        pGrid->SetCallback(UICALLBACK_LEFTPRESS, cuiItem_OnGridPress);
        cuiInv_apGrids[0] = pGrid;
    }
    // Name i goes to entry i + 1, since entry 0 is the carried grid: invRightWeapon, at i = 3,
    // lands in entry 4. An element that is missing or of another type is skipped.
    for (int i = 0; i < 9; ++i) {
        UiElement* p = pMenu->FindElement(kWearSlots[i].pName);
        weargrid* pWearGrid = IsWearSlot(p) ? static_cast<weargrid*>(p) : nullptr;
        if (!STD_ASSERT(pWearGrid)) continue;
        pWearGrid->iconGridId = kWearSlots[i].gridId;
        pWearGrid->pfnHint = cuiItem_WearSlotHint;
        cuiInv_apGrids[1 + i] = pWearGrid;
    }
    auto slot = [](int i) { return static_cast<weargrid*>(cuiInv_apGrids[i]); };
    // Entries 4 and 5 are the weapon slots, 8 and 9 the arms. The twin is where
    // cuiItem_OnGridPress turns when the pressed slot does not take the held item.
    if (slot(4) && slot(5)) slot(4)->LinkTwin(slot(5));
    if (slot(8) && slot(9)) slot(8)->LinkTwin(slot(9));
    cuiInv_pGold = pMenu->FindTextBox("invGold");
    STD_ASSERT(cuiInv_pGold);
    cuiInv_pGoldButton = pMenu->FindElement("invGoldbutton");
    if (STD_ASSERT(cuiInv_pGoldButton)) cuiInv_pGoldButton->SetCallback(UICALLBACK_LEFTCLICK, cuiInv_OnCashButton);
    if (pStatusBar) cuiInv_SetQuickUseGrid(pStatusBar->pQuickUse);
    return 1;
}

void cuiInv_Shutdown()
{
    if (cuiInv_pMenu) {
        // The callback is dropped first, so that closing here touches neither the status bar's
        // button nor the viewport.
        cuiInv_pMenu->pfnClose = nullptr;
        cuiInv_pMenu->Close();
    }
    // The icons belong to their items: out of the grids before the grids go.
    for (UiIconGrid* g : cuiInv_apGrids) EmptyGrid(g);
    delete cuiInv_pMenu;
    cuiInv_pMenu = nullptr;
    for (UiIconGrid*& g : cuiInv_apGrids) g = nullptr;
    cuiInv_pGold = nullptr;
    cuiInv_pGoldButton = nullptr;
    g_shownGuid = 0;
}

void cuiInv_SetQuickUseGrid(UiElement* pElement)
{
    // The old grid is emptied while it is still known here, or the items' icons would stay in it.
    // The new one is not filled here but by the next cuiInv_Refresh.
    if (cuiInv_apGrids[CUIINV_QUICKUSE] && cuiInv_apGrids[CUIINV_QUICKUSE] != pElement)
        EmptyGrid(cuiInv_apGrids[CUIINV_QUICKUSE]);
    cuiInv_apGrids[CUIINV_QUICKUSE] =
        pElement && pElement->type == UIELEMENTTYPE_ICONGRID ? static_cast<UiIconGrid*>(pElement) : nullptr;
}

void cuiInv_FollowControl()
{
    GameActor* a = GetCurrentControl();
    // The fill is skipped only when the GUID last shown is this actor's and still leads to this
    // very object. A GUID alone could belong to an earlier object.
    if (!a || (g_shownGuid == a->GetGUID() && gameThing_FindByGUID(g_shownGuid) == a)) return;
    cuiInv_Refresh(a);
    cuiVault_Refresh(a);
}

void cuiInv_ForgetShown() { g_shownGuid = 0; }

bool cuiInv_IsOpen() { return cuiInv_pMenu && (cuiInv_pMenu->flags & UIMENU_OPEN) && cuiInv_pMenu->IsOpen(); }

void cuiInv_Open()
{
    if (cuiInv_pMenu && !(cuiInv_pMenu->flags & UIMENU_OPEN) && GetCurrentControl()) cuiInv_pMenu->Open();
}

void cuiInv_Close()
{
    if (cuiInv_pMenu && (cuiInv_pMenu->flags & UIMENU_OPEN)) cuiInv_pMenu->Close();
}

void cuiInv_Toggle()
{
    if (cuiInv_IsOpen()) cuiInv_Close();
    else cuiInv_Open();
}

void cuiInv_Refresh(GameActor* pActor)
{
    // With no actor the grids keep what they show.
    if (!pActor || !STD_ASSERT(pActor->IsActor())) return;
    // All grids are emptied before any icon is placed, so that an icon's old cell cannot block
    // another's new one.
    for (UiIconGrid* g : cuiInv_apGrids) {
        if (g && STD_ASSERT(IsGrid(g))) EmptyGrid(g);
    }
    for (GameItem* i = pActor->pInventory; i; i = i->pNextInInventory) {
        UiIconGrid* g = GridOfLocation(i->curGrid);
        if (!g || !i->pIcon) continue;
        // The cell comes from the icon itself, so column and row must be right before a refresh;
        // cuiItem_PlaceItem writes them back for this reason.
        const int bResult = g->PlaceIcon(i->pIcon, i->pIcon->column, i->pIcon->row);
        STD_ASSERT(bResult);
    }
    if (pActor == GetCurrentControl()) g_shownGuid = pActor->GetGUID();
    cuiInv_RefreshCash();
}

void cuiInv_RefreshCash()
{
    // The sum shown is the controlled actor's, even when cuiInv_Refresh was given another. With
    // nobody under control the box stays blank.
    if (!cuiInv_pGold) return;
    cuiInv_pGold->Clear();
    GameActor* a = GetCurrentControl();
    if (a) UiTextBox::Printf(cuiInv_pGold, "%d", static_cast<int>(a->GetCash()));
}

weargrid* cuiInv_FindWearSlot(UiIcon* pIcon)
{
    if (!pIcon || !STD_ASSERT(pIcon->type == UIELEMENTTYPE_ICON)) return nullptr;
    GameItem* pItem = ItemOf(pIcon);
    for (int i = 1; i <= 9; ++i) {
        UiIconGrid* g = cuiInv_apGrids[i];
        // Both the grid id and the item must match, so an icon whose curGrid no longer names its
        // slot finds none. cuiItem_RemoveIcon goes by the item alone.
        if (!g || g->iconGridId != pIcon->curGrid) continue;
        auto* w = static_cast<weargrid*>(g);
        if (w->pItem == pItem) return w;
    }
    return nullptr;
}

void cuiInv_OnCashButton(UiElement*, int)
{
    GameActor* a = GetCurrentControl();
    if (!a || a->GetCash() == 0) return;
    CuiDialog* pDialog = cuiDialog_InputBox(gameString_Get("UI_INV_DROPCASH"), 1, 1, OnCashEntered);
    if (pDialog && pDialog->pEdit) {
        pDialog->pEdit->SetInputMode(UIEDIT_MODE_DIGITS);
        // Nine digits give at most 999,999,999, which fits the 32-bit int that OnCashEntered reads
        // it into.
        pDialog->pEdit->SetMaxLength(9);
    }
}

// --- item icons under the mouse ----------------------------------------------------------

void cuiItem_RemoveIcon(UiIcon* pIcon)
{
    if (!pIcon) return;
    if (pIcon->pParent && pIcon->pParent->type == UIELEMENTTYPE_ICONGRID) {
        pIcon->Detach();
        return;
    }
    // A wear slot does not hold the icon as a child, only its item.
    GameItem* pItem = ItemOf(pIcon);
    // The search goes on after a match, so an item held by more than one slot leaves them all.
    for (int i = 1; i <= 9; ++i) {
        auto* w = static_cast<weargrid*>(cuiInv_apGrids[i]);
        if (w && pItem && w->pItem == pItem) w->Remove();
    }
}

namespace {

// The item's rollover in the description boxes. On the bar (the quick-use
// slot) the details follow a moment later, as they do for an item in the
// world; on a pane both boxes show at once.
void ItemHint(const UiElement* pWhere, GameItem* pItem, UiTextBox* pTextBox)
{
    if (!pStatusBar) return;
    pStatusBar->ShowDescription(pStatusBar->IsCurrentMenu(pWhere) ? CUI_DESC_SMALLTHENLARGE : CUI_DESC_BOTH);
    pItem->FillRollover(pTextBox, pStatusBar->pDescription1);
}

}  // namespace

void cuiItem_IconHint(UiElement* pElement, UiTextBox* pTextBox, int)
{
    if (!STD_ASSERT(pElement) || !STD_ASSERT(pElement->type == UIELEMENTTYPE_ICON) || !STD_ASSERT(pTextBox)) return;
    GameItem* pItem = ItemOf(static_cast<UiIcon*>(pElement));
    if (!STD_ASSERT(pItem)) return;
    ItemHint(pElement, pItem, pTextBox);
}

void cuiItem_WearSlotHint(UiElement* pElement, UiTextBox* pTextBox, int)
{
    if (!STD_ASSERT(pElement) || !STD_ASSERT(pElement->type == CUIELEMENTTYPE_WEARGRID)) return;
    GameItem* pItem = static_cast<weargrid*>(pElement)->pItem;
    // An item without an icon counts as an empty slot here.
    if (!pItem || !pItem->pIcon) {
        if (pStatusBar) pStatusBar->HideDescription(0);
        return;
    }
    // A worn item's icon lies in no menu: the slot tells where the hint is.
    if (STD_ASSERT(pTextBox)) ItemHint(pElement, pItem, pTextBox);
}

// The grid is asked first and the actor's rules second: PlaceIcon must accept the cell before the
// item is worn or linked. Outside the wear slots the item must have no owner yet, so a swap or
// pick-up has to take it out of the inventory beforehand. If either step refuses, the icon is
// taken out of the grid again; telling the player is mostly left to the caller.
int cuiItem_PlaceItem(GameActor* pActor, UiIconGrid* pGrid, UiIcon* pIcon, int32_t x, int32_t y)
{
    if (!STD_ASSERT(pGrid) || !STD_ASSERT(pIcon) || !pActor) return 0;
    if (!STD_ASSERT(GetCurrentControl() == pActor)) return 0;
    GameItem* pItem = ItemOf(pIcon);
    if (!pItem || !pGrid->PlaceIcon(pIcon, x, y)) return 0;
    const uint32_t id = pGrid->iconGridId;
    if (IsWearSlot(pGrid)) {
        const uint32_t r = pActor->EquipItem(pItem, id, 0, 0);
        if (r == ACTION_RESULT_STARTED) {
            pActor->PlayFoley(20, nullptr, nullptr, 0);
            // The hand is cleared only while it still holds this item, so nothing else held is
            // lost.
            if (pActor->pHandItem == pItem) pActor->ClearHeldItem();
            return 1;
        }
        if (r == ACTION_RESULT_FAILED && pActor->CanAct()) Foley(pActor, "vox_cannotwear");
    } else if (!pItem->pOwner) {
        // Into the carried grid, the quick-use slot or the vault, at the cell
        // the grid gave the icon.
        const int32_t col = pIcon->column, row = pIcon->row;
        // The cell was saved above and is written back below, so the refresh puts the icon where
        // it was pressed down, whatever the linking does to those fields.
        pActor->LinkInventoryItem(pItem, id, 0);
        // The item's owner tells whether the link was made.
        if (pItem->pOwner == pActor) {
            pIcon->column = col;
            pIcon->row = row;
            pIcon->curGrid = id;
            pActor->PlayFoley(20, nullptr, nullptr, 0);
            if (pActor->pHandItem == pItem) pActor->ClearHeldItem();
            cuiInv_Refresh(pActor);
            cuiVault_Refresh(pActor);
            return 1;
        }
    }
    cuiItem_RemoveIcon(pIcon);
    // Grid 0 and cell -1 mark an icon that lies nowhere.
    pIcon->curGrid = 0;
    pIcon->column = pIcon->row = -1;
    return 0;
}

void cuiItem_OnGridPress(UiElement* pElement, int)
{
    // With an empty hand a press on a grid does nothing.
    UiIcon* pIcon = HeldIcon();
    GameItem* pItem = ItemOf(pIcon);
    if (!pIcon || !pItem) return;
    if (!STD_ASSERT(IsGrid(pElement))) return;
    auto* pGrid = static_cast<UiIconGrid*>(pElement);
    // The icon's mask must share a bit with the grid's id. A one-cell item of type 2 has 0x4400 |
    // 1 | 0x200 = 0x4601, so a grid with id 4 refuses it.
    if (!(pGrid->iconGridId & pIcon->iconGrids)) {
        // A wear slot that does not take the item may have a twin that does.
        weargrid* pTwin = IsWearSlot(pGrid) ? static_cast<weargrid*>(pGrid)->pTwin : nullptr;
        if (!pTwin || !(pTwin->iconGridId & pIcon->iconGrids)) {
            Negative();
            return;
        }
        pGrid = pTwin;
    }
    GameActor* a = GetCurrentControl();
    if (!a) {
        Negative();
        return;
    }
    if (!STD_ASSERT(pGrid->iconGridId & ICON_FLAGID_INVENTORYGRIDS)) return;
    const bool bWear = (pGrid->iconGridId & ICON_FLAGID_WEARSLOTS) != 0;
    if (bWear && !a->CanUseItem(pItem)) {
        Negative();
        return;
    }
    const bool bClient = netGame.IsClient();
    const bool bVault = pGrid->iconGridId == ITEM_SLOT_VAULT;
    int32_t x = 0, y = 0;
    pGrid->GetCursorCell(&x, &y);
    // The number of items the held one would cover decides the case: none puts it down, one is a
    // swap, and two or more are refused, as the hand can take only one back.
    const int n = pGrid->GetNumOverlaps(pIcon, x, y);
    if (n == 0) {
        // A client only asks for a vault move and changes nothing here. The null stands for no
        // item to swap.
        if (bClient && bVault) {
            netGame.RequestContainerMove(a, pItem, nullptr);
            return;
        }
        if (!cuiItem_PlaceItem(a, pGrid, pIcon, x, y) && !bClient) Negative();
        return;
    }
    if (n != 1) {
        Negative();
        return;
    }
    // A swap: the one item the held one would cover goes into the hand.
    UiIcon* pIconToSwap = nullptr;
    if (bWear) {
        auto* w = static_cast<weargrid*>(pGrid);
        GameItem* pCovered = w->pItem;
        // One overlap while this slot is empty means the twin's item is in the way, so that one is
        // swapped out.
        if (!pCovered && STD_ASSERT(w->pTwin) && STD_ASSERT(w->pTwin->pItem)) pCovered = w->pTwin->pItem;
        if (!pCovered) return;
        if (bClient) {
            netGame.RequestWear(a, pItem, pCovered, pGrid->iconGridId);
            return;
        }
        pIconToSwap = pCovered->pIcon;
    } else {
        // Searches the cells the held icon would cover and stops at the first icon found; with one
        // overlap it is the right one. An icon two wide and three high at cell (4, 1) looks at
        // columns 4 and 5, rows 1 to 3.
        for (int32_t i = x; i < x + pIcon->cellsWide && !pIconToSwap; ++i)
            for (int32_t j = y; j < y + pIcon->cellsHigh && !pIconToSwap; ++j) pIconToSwap = pGrid->GetIconAt(i, j);
    }
    GameItem* pSwap = ItemOf(pIconToSwap);
    if (!STD_ASSERT(pIconToSwap) || !STD_ASSERT(pSwap)) return;
    if (bClient && bVault) {
        netGame.RequestContainerMove(a, pItem, pSwap);
        return;
    }
    // Noted before the removal, since both ways of undoing the swap need the old place.
    const RpgItemPlace swapWas = rpgInventory_PlaceOf(pSwap);
    if (!pSwap->RemoveFromInventory(0, 0)) {
        Negative();
        return;
    }
    // The covered icon must leave the grid as well, or its cells would still be taken when the
    // held one is placed.
    cuiItem_RemoveIcon(pIconToSwap);
    if (!cuiItem_PlaceItem(a, pGrid, pIcon, x, y)) {
        // The held item did not go: the covered one goes back where it was.
        rpgInventory_PutBack(pSwap, swapWas);
        Negative();
        return;
    }
    // This has to follow cuiItem_PlaceItem, which empties the hand when the held item goes.
    if (!a->SetHeldItem(pSwap)) {
        // The covered item cannot come to the hand: the move is undone whole.
        const RpgItemPlace heldNow = rpgInventory_PlaceOf(pItem);
        // Undone in reverse: the held item comes out first to free the place, the covered one
        // returns to it, and the held one goes back to the hand. Its new place is used only if the
        // hand refuses.
        if (pItem->RemoveFromInventory(0, 0)) {
            cuiItem_RemoveIcon(pIcon);
            rpgInventory_PutBack(pSwap, swapWas);
            if (!a->SetHeldItem(pItem)) rpgInventory_PutBack(pItem, heldNow);
        }
        Negative();
        return;
    }
    pItem->PlayFoley(20, nullptr, nullptr, 0);
    cui_ResetCursor();
    cuiInv_Refresh(a);
    cuiVault_Refresh(a);
}

void cuiItem_OnPickUp(UiElement* pElement, int)
{
    if (!pElement || pElement->type != UIELEMENTTYPE_ICON) return;
    auto* pIcon = static_cast<UiIcon*>(pElement);
    GameActor* a = GetCurrentControl();
    if (!a) return;
    const bool bDead = gameActor_IsDead(a);
    // The comparison is strict: with busyUntil at 1200 a press at game time 1000 is refused, while
    // one at 1200 is not. Death lifts this refusal and the one for a disabled actor.
    const bool bBusy = a->busyUntil > stdClock.gameTime || a->actionMode == ACTION_ATTACK;
    if ((bBusy || (a->actorState & ACTOR_STATE_DISABLED)) && !bDead) {
        Negative();
        return;
    }
    // While a trade is open, a press chooses the item to sell.
    if (rpgBuySell_pActive) {
        // With a trade active but its pane closed the press does nothing.
        if (cuiBuySell_bOpen) cuiBuySell_SelectSellItem(pIcon);
        return;
    }
    if (HeldIcon()) {
        // The icon gets the press in place of the grid it lies on, so a full hand passes it on and
        // the grid's handler decides between putting down and swapping.
        UiIconGrid* pGrid = GridOf(pIcon);
        if (pGrid) cuiItem_OnGridPress(pGrid, 0);
        return;
    }
    if (!STD_ASSERT(pIcon->curGrid & ICON_FLAGID_INVENTORYGRIDS)) return;
    GameItem* pItem = ItemOf(pIcon);
    // Only items the controlled actor owns can be taken up.
    if (!pItem || pItem->pOwner != a) return;
    if (netGame.IsClient() && pIcon->curGrid == ITEM_SLOT_VAULT) {
        netGame.RequestContainerMove(a, nullptr, pItem);
        return;
    }
    // Must be read before the removal and before the icon's grid and cell are cleared below.
    const RpgItemPlace was = rpgInventory_PlaceOf(pItem);
    if (!pItem->RemoveFromInventory(1, 0)) {
        Negative();
        return;
    }
    cuiItem_RemoveIcon(pIcon);
    pIcon->curGrid = 0;
    pIcon->column = pIcon->row = -1;
    if (!a->SetHeldItem(pItem)) {
        // The hand does not take it: it goes back where it lay.
        rpgInventory_PutBack(pItem, was);
        Negative();
    }
    // Runs after a refusal too, so an item that was put back shows again.
    cuiInv_Refresh(a);
    cuiVault_Refresh(a);
}

void cuiItem_OnUse(UiElement* pElement, int)
{
    if (rpgBuySell_pActive || !pElement || pElement->type != UIELEMENTTYPE_ICON) return;
    GameActor* a = GetCurrentControl();
    if (!a) return;
    auto* pIcon = static_cast<UiIcon*>(pElement);
    GameItem* pItem = ItemOf(pIcon);
    if (!STD_ASSERT(pItem && pItem->IsItem())) return;
    GameItem* pHand = a->pHandItem;
    // Three uses are tried in turn: a scroll in the hand that targets items, then the current
    // discipline if it targets items, then the item's own use. A cast that fails falls through to
    // the next, while any other result ends the press here.
    if (pHand && pHand->itemType == ITEM_TYPE_SCROLL && pHand->pScrollDiscipline &&
        (pHand->pScrollDiscipline->targetFlags & DISCIPLINE_TARGET_ITEMS)) {
        if (a->ActionCast(pItem, nullptr, nullptr, 0, pHand) != ACTION_RESULT_FAILED) return;
    }
    RpgDisciplineInstance* d = a->pCurDiscipline;
    if (d && d->pEntry && (d->pEntry->targetFlags & DISCIPLINE_TARGET_ITEMS)) {
        if (a->ActionCast(pItem, nullptr, nullptr, 8, nullptr) != ACTION_RESULT_FAILED) return;
    }
    // In the quick-use slot the icon's column says which place is used.
    if (pItem->curGrid == ITEM_SLOT_QUICKUSE) a->UseQuickUseItem(pIcon->column);
    else pItem->Use(1, 0);
    // If control has moved to another actor meanwhile, this one's items must not fill the pane;
    // cuiInv_FollowControl shows the new one's.
    if (a == GetCurrentControl()) cuiInv_Refresh(a);
}
