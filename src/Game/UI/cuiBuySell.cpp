/*
 * Shows the wares of the active trade, rpgBuySell_pActive, and turns clicks into its Buy and Sell.
 * A selection is either a ware (cuiBuySell_pBuyRecord) or an item of the customer
 * (cuiBuySell_pSellItem), and whichever is chosen first drops the other through ClearSelection.
 * The store lines carry treasure ids, which RecordOf looks up again in the trade at each use.
 * cuiBuySell_Open sets up the menu but leaves the list to cuiBuySell_Refresh. The done button and
 * the frame check end the trade itself, not the pane.
 */
#include "Game/UI/cuiBuySell.h"

#include <cstdio>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiButton.h"
#include "UI/uiIcon.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdBitmap.h"
#include "base/stdDebug.h"

int cuiBuySell_bOpen = 0;
UiMenu* cuiBuySell_pMenu = nullptr;
UiTextListBox* cuiBuySell_pStoreList = nullptr;
UiTextBox* cuiBuySell_pValue = nullptr;
UiElement* cuiBuySell_pDisplayBox = nullptr;
UiButton* cuiBuySell_pBuyButton = nullptr;
UiButton* cuiBuySell_pSellButton = nullptr;
GameItem* cuiBuySell_pSellItem = nullptr;
RpgTreasureProto* cuiBuySell_pBuyRecord = nullptr;

namespace {

// The picture in the display box: an item's icon (borrowed) or a ware's
// icon bitmap (loaded for it and released with the selection).
StdBitmap* g_pDisplayImage = nullptr;
// True only while g_pDisplayImage was loaded for this pane and has to be released; a borrowed icon
// picture is left to its item.
bool g_bDisplayOwned = false;
// To tell when the chosen item or the customer is gone.
uint32_t g_sellGUID = 0;
// Taken when the pane opens; OnFrame looks it up, because the customer pointer alone cannot tell
// that the actor was deleted.
uint32_t g_customerGUID = 0;

// The old picture is released before the new one is taken, so the owned picture must not be passed
// in again. A null picture is recorded as not owned, which leaves nothing to release for a ware
// without an icon.
void SetDisplayImage(StdBitmap* pImage, bool bOwned)
{
    if (g_bDisplayOwned) uiResource_ReleaseBitmap(g_pDisplayImage);
    g_pDisplayImage = pImage;
    g_bDisplayOwned = bOwned && pImage;
    if (cuiBuySell_pDisplayBox) cuiBuySell_pDisplayBox->Redraw();
}

GameActor* Customer() { return rpgBuySell_pActive ? rpgBuySell_pActive->pCustomer : nullptr; }

// Reads the chosen item to unlight its icon, so the item must still exist; a caller that knows it
// is gone sets cuiBuySell_pSellItem to null first. Repeated calls do no harm, as each part is
// tested or simply set empty.
void ClearSelection()
{
    if (cuiBuySell_pSellItem && cuiBuySell_pSellItem->pIcon) cuiBuySell_pSellItem->pIcon->SetSelected(0);
    cuiBuySell_pSellItem = nullptr;
    cuiBuySell_pBuyRecord = nullptr;
    SetDisplayImage(nullptr, false);
    if (cuiBuySell_pBuyButton) cuiBuySell_pBuyButton->Disable();
    if (cuiBuySell_pSellButton) cuiBuySell_pSellButton->Disable();
    if (cuiBuySell_pValue) cuiBuySell_pValue->Clear();
}

// Null without a trade or for an id the store no longer holds, so an outdated line is noticed by
// the caller.
RpgTreasureProto* RecordOf(uint32_t id)
{
    RpgBuySellItem* e = rpgBuySell_pActive ? rpgBuySell_pActive->FindEntry(id) : nullptr;
    return e ? e->pRecord : nullptr;
}

void OnStoreSelect(int32_t, const char*, uint32_t data)
{
    RpgTreasureProto* pRecord = RecordOf(data);
    // A record also proves that a trade is active, which the price call below relies on.
    if (!STD_ASSERT(pRecord)) return;
    ClearSelection();
    cuiBuySell_pBuyRecord = pRecord;
    SetDisplayImage(pRecord->iconName[0] ? uiResource_LoadBitmap(pRecord->iconName, uiMain_GetCanvasPixelType()) : nullptr,
                    true);
    GameActor* pCustomer = Customer();
    const uint32_t price = rpgBuySell_pActive->GetBuyPrice(pRecord);
    // Exact cash is enough: at a price of 50, a customer with 50 can buy, while one with 49 sees
    // the price in red and the buy button stays as ClearSelection left it, disabled.
    const bool bAffordable = pCustomer && pCustomer->GetCash() >= price;
    if (cuiBuySell_pValue) {
        char text[32];
        std::snprintf(text, sizeof text, "%u", price);
        cuiBuySell_pValue->AddItem(text, 0, bAffordable ? cuiBuySell_pValue->defaultColor : CUIBUYSELL_PRICE_TOODEAR);
    }
    if (bAffordable && cuiBuySell_pBuyButton) cuiBuySell_pBuyButton->Enable();
}

void OnBuy(UiElement*, int)
{
    if (!rpgBuySell_pActive || !cuiBuySell_pStoreList) return;
    // Line, id and record are read before the purchase, because Buy changes the list they come
    // from.
    const int32_t line = cuiBuySell_pStoreList->GetSelectedIndex();
    const uint32_t id = cuiBuySell_pStoreList->GetSelectedData();
    RpgTreasureProto* pRecord = line >= 0 ? RecordOf(id) : nullptr;
    if (!pRecord) return;
    if (!rpgBuySell_pActive->Buy(id)) return;
    ClearSelection();
    // The purchase refilled the list and lit its first line: no line stays
    // lit but the one bought from, when the store had more than one.
    UiTextListBox* pList = cuiBuySell_pStoreList;
    if (pList->pSelected) {
        pList->pSelected = nullptr;
        pList->Redraw();
    }
    if (pList->GetItem(line) && RecordOf(pList->GetItemData(line)) == pRecord) pList->Select(line, 1);
}

void OnSell(UiElement*, int)
{
    if (!rpgBuySell_pActive || !cuiBuySell_pSellItem) return;
    if (!rpgBuySell_pActive->Sell(cuiBuySell_pSellItem->GetGUID())) return;
    ClearSelection();
    // Filling the list again works out every line's colour from the customer's present cash.
    cuiBuySell_Refresh();
}

void OnDone(UiElement*, int) { rpgBuySell_EndActive(); }

// Tells of the line under the mouse, which need not be the selected one.
void StoreHint(UiElement*, UiTextBox* pSmall, int)
{
    if (!pStatusBar) return;
    RpgTreasureProto* pRecord = nullptr;
    if (cuiBuySell_pStoreList && cuiBuySell_pStoreList->pCursorItem)
        pRecord = RecordOf(cuiBuySell_pStoreList->GetCursorData());
    if (!pRecord || !pSmall) {
        pStatusBar->HideDescription(0);
        return;
    }
    pStatusBar->ShowDescription(CUI_DESC_BOTH);
    pRecord->FillRollover(pSmall, pStatusBar->pDescription1);
}

// The hint depends on the line and not just on the element, so moving within the list has to ask
// for it again.
void StoreCursor(int32_t, const char*, uint32_t) { cui_RefreshRollover(); }

void DisplayHint(UiElement*, UiTextBox* pSmall, int)
{
    if (!pStatusBar || !pSmall) return;
    // Nothing chosen, nothing to tell: what the boxes told of the line the
    // mouse came from goes.
    if (!cuiBuySell_pSellItem && !cuiBuySell_pBuyRecord) {
        if (pStatusBar->bDescShown) pStatusBar->HideDescription(0);
        return;
    }
    pStatusBar->ShowDescription(CUI_DESC_BOTH);
    if (cuiBuySell_pSellItem) cuiBuySell_pSellItem->FillRollover(pSmall, pStatusBar->pDescription1);
    else cuiBuySell_pBuyRecord->FillRollover(pSmall, pStatusBar->pDescription1);
}

// Centres the picture on the box after each repaint. A box 64 wide with a picture of 32 gives dx =
// 16; a picture of 84 gives -10, so it sticks out equally on both sides.
void DrawDisplayBox(UiElement* pElement, int)
{
    if (!STD_ASSERT(pElement == cuiBuySell_pDisplayBox) || !g_pDisplayImage || !pElement->pSurface) return;
    const int dx = (pElement->width - g_pDisplayImage->width) / 2, dy = (pElement->height - g_pDisplayImage->height) / 2;
    uiElement_Blit(pElement->pSurface, dx, dy, g_pDisplayImage->width, g_pDisplayImage->height, g_pDisplayImage, 0, 0,
                   true);
}

// The keeper or the customer deleted ends the trade; a chosen item that is
// gone stops being the selection.
void OnFrame(UiMenu*)
{
    RpgBuySellPlace* pShop = rpgBuySell_pActive;
    if (!cuiBuySell_bOpen || !pShop) return;
    if (cuiBuySell_pSellItem && gameThing_FindByGUID(g_sellGUID) != cuiBuySell_pSellItem) {
        // Set to null before ClearSelection, which would otherwise read the icon of an item that
        // no longer exists.
        cuiBuySell_pSellItem = nullptr;
        ClearSelection();
    }
    const GameThing* pKeeper = gameThing_FindByGUID(pShop->keeperGUID);
    const GameActor* pCustomer = pShop->pCustomer;
    // The customer pointer is only compared here, not followed, since it may be stale.
    if (!pKeeper || (pKeeper->flags & THING_FLAG_DESTROYED) || !pCustomer ||
        gameThing_FindByGUID(g_customerGUID) != pCustomer)
        rpgBuySell_EndActive();
}

// Beside the pane the inventory pane, whose items are chosen for selling;
// the bar's pane buttons and the inventory's cash button wait meanwhile.
void OnOpen(UiMenu*)
{
    if (pStatusBar && pStatusBar->pCurMenu && !pStatusBar->pCurMenu->IsOpen()) pStatusBar->pCurMenu->Open();
    if (pStatusBar) pStatusBar->DisableButtons(1 | 4);
    cuiInv_Open();
    cui_UpdateViewport();
}

void OnClose(UiMenu*)
{
    if (pStatusBar) pStatusBar->EnableButtons();
    cuiInv_Close();
    cui_UpdateViewport();
}

// A line over 255 characters is cut at its end, so a very long name loses its price.
void AddLine(UiTextListBox* pList, const char* pName, uint32_t price, uint32_t data, uint32_t color)
{
    char line[256];
    std::snprintf(line, sizeof line, "%s (%u)", pName, price);
    pList->AddItem(line, data, color);
}

}  // namespace

// Returns 1 when the pane was opened, 0 when it was open already or its layout cannot be read. The
// trade must be active with its customer set before the call, because the customer's GUID is taken
// here and OnFrame ends a trade that does not match it.
int cuiBuySell_Open(const char* pStoreName)
{
    if (cuiBuySell_bOpen) return 0;
    if (!cuiBuySell_pMenu) {
        cuiBuySell_pMenu = cui_LoadMenu("ui\\buySellPane.kui", cui_bAltSkin);
        if (!cuiBuySell_pMenu) {
            stdDebug_ReportMissingFile("ui\\buySellPane.kui", "ui");
            return 0;
        }
    }
    // The menu outlives a closing, but handlers and element pointers are set at every opening. An
    // element the layout lacks stays null, and its users test for that.
    UiMenu* m = cuiBuySell_pMenu;
    m->pfnOpen = OnOpen;
    m->pfnClose = OnClose;
    m->pfnFrame = OnFrame;
    m->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    g_customerGUID = Customer() ? Customer()->GetGUID() : 0;
    cuiBuySell_pStoreList = m->FindTextListBox("bsstorelist");
    if (cuiBuySell_pStoreList) {
        cuiBuySell_pStoreList->pfnSelect = OnStoreSelect;
        cuiBuySell_pStoreList->pfnCursor = StoreCursor;
        cuiBuySell_pStoreList->pfnHint = StoreHint;
    }
    cuiBuySell_pValue = m->FindTextBox("bsvalue");
    if (UiTextBox* pName = m->FindTextBox("bsstorename")) {
        pName->Clear();
        pName->AddText(pStoreName ? pStoreName : "", 0);
    }
    cuiBuySell_pDisplayBox = m->FindElement("bsdisplaybox");
    if (cuiBuySell_pDisplayBox) {
        cuiBuySell_pDisplayBox->SetCallback(UICALLBACK_REPAINTED, DrawDisplayBox);
        cuiBuySell_pDisplayBox->pfnHint = DisplayHint;
    }
    cuiBuySell_pBuyButton = m->FindButton("bsbuybutton");
    cuiBuySell_pSellButton = m->FindButton("bssellbutton");
    if (cuiBuySell_pBuyButton) cuiBuySell_pBuyButton->SetCallback(UICALLBACK_LEFTCLICK, OnBuy);
    if (cuiBuySell_pSellButton) cuiBuySell_pSellButton->SetCallback(UICALLBACK_LEFTCLICK, OnSell);
    if (UiButton* pDone = m->FindButton("bsdonebutton")) pDone->SetCallback(UICALLBACK_LEFTCLICK, OnDone);
    m->Open();
    cuiBuySell_bOpen = 1;
    mainSequence.Pause();
    return 1;
}

// Gives back the loaded picture and the hold on mainSequence taken by cuiBuySell_Open; the menu
// stays loaded for the next opening.
void cuiBuySell_Close()
{
    if (!STD_ASSERT(cuiBuySell_bOpen)) return;
    ClearSelection();
    cuiBuySell_bOpen = 0;
    if (cuiBuySell_pMenu) cuiBuySell_pMenu->Close();
    mainSequence.Resume();
    cui_ResetCursor();
}

void cuiBuySell_Refresh()
{
    if (!cuiBuySell_bOpen) return;
    ClearSelection();
    RpgBuySellPlace* pShop = rpgBuySell_pActive;
    GameActor* pCustomer = Customer();
    if (cuiBuySell_pStoreList) {
        cuiBuySell_pStoreList->Clear();
        for (size_t i = 0; pShop && i < pShop->items.size(); ++i) {
            const RpgTreasureProto* r = pShop->items[i].pRecord;
            // Entries without a record are skipped, so a line's index can differ from the index in
            // items. That is why lines are identified by treasureId.
            if (!r) continue;
            const uint32_t price = pShop->GetBuyPrice(r);
            const char* pName = r->GetName();
            const bool bAffordable = pCustomer && pCustomer->GetCash() >= price;
            AddLine(cuiBuySell_pStoreList, pName && pName[0] ? pName : "Missing description!!!", price, r->treasureId,
                    bAffordable ? CUIBUYSELL_AFFORDABLE : CUIBUYSELL_TOODEAR);
        }
    }
    if (cuiBuySell_pStoreList && cuiBuySell_pStoreList->numItems > 0) cuiBuySell_pStoreList->Select(0, 1);
}

// The icon must belong to an item: pItemThing is cast to GameItem without a check of its kind.
int cuiBuySell_SelectSellItem(UiIcon* pIcon)
{
    if (!STD_ASSERT(cuiBuySell_bOpen) || !STD_ASSERT(pIcon && pIcon->type == UIELEMENTTYPE_ICON)) return 0;
    GameItem* pItem = static_cast<GameItem*>(pIcon->pItemThing);
    if (!STD_ASSERT(pItem)) return 0;
    return cuiBuySell_SelectSellThing(pItem);
}

int cuiBuySell_SelectSellThing(GameItem* pItem)
{
    RpgBuySellPlace* pShop = rpgBuySell_pActive;
    if (!cuiBuySell_bOpen || !pShop || !pItem) return 0;
    constexpr uint32_t ITEM_FLAG_NOSALE = 0x10;
    // A sellMask of 0 accepts every kind; otherwise one common bit is enough. With mask 0x6, an
    // item with sellFlags 0x4 passes and one with 0x1 is refused. The no-sale flag refuses
    // whatever the mask. A refusal returns before ClearSelection, so the earlier choice stands.
    if ((pItem->itemFlags & ITEM_FLAG_NOSALE) || (pShop->sellMask && !(pItem->sellFlags & pShop->sellMask))) {
        if (pCuiCursor) pCuiCursor->FlashNegative();
        return 0;
    }
    ClearSelection();
    if (pItem->pIcon) {
        pItem->pIcon->SetSelected(1);
        // Borrowed from the icon, hence not owned. An item without an icon leaves the box empty
        // but can still be sold.
        SetDisplayImage(pItem->pIcon->pNormal, false);
    }
    cuiBuySell_pSellItem = pItem;
    g_sellGUID = pItem->GetGUID();
    if (cuiBuySell_pValue) {
        char text[32];
        std::snprintf(text, sizeof text, "%u", pShop->GetSellPrice(pItem));
        cuiBuySell_pValue->AddText(text, 0);
    }
    if (cuiBuySell_pSellButton) cuiBuySell_pSellButton->Enable();
    return 1;
}

// Has to be called while the item still exists, since ClearSelection reads its icon.
void cuiBuySell_ForgetItem(const GameItem* pItem)
{
    if (pItem && pItem == cuiBuySell_pSellItem) ClearSelection();
}

void cuiBuySell_Shutdown()
{
    if (cuiBuySell_bOpen) {
        ClearSelection();
        cuiBuySell_bOpen = 0;
    }
    // Comes before the menu is deleted, because it also asks the display box for a redraw.
    SetDisplayImage(nullptr, false);
    if (cuiBuySell_pMenu) {
        // Without its handler the menu closes quietly; OnClose would reach for the status bar, the
        // inventory and the world view during the teardown.
        cuiBuySell_pMenu->pfnClose = nullptr;
        cuiBuySell_pMenu->Close();
        delete cuiBuySell_pMenu;
    }
    cuiBuySell_pMenu = nullptr;
    // These were found in the deleted menu, and the functions here take any pointer that is not
    // null as usable.
    cuiBuySell_pStoreList = nullptr;
    cuiBuySell_pValue = nullptr;
    cuiBuySell_pDisplayBox = nullptr;
    cuiBuySell_pBuyButton = nullptr;
    cuiBuySell_pSellButton = nullptr;
}
