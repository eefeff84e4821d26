#pragma once
// The shop pane: the screen of an open trade with a shopkeeper. It lists the
// store's wares with their prices, shows the picture and price of the ware
// or the customer's item chosen, and has buy, sell and done buttons; the
// trade and its prices are rpgBuySell's. While it is open the world view is
// paused.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class GameItem;
class UiButton;
class UiElement;
class UiIcon;
class UiMenu;
class UiTextBox;
class UiTextListBox;
struct RpgTreasureProto;

// Line colours of the store list: a ware the customer can pay, one it cannot.
constexpr uint32_t CUIBUYSELL_AFFORDABLE = 0xFFFFFFFF;
constexpr uint32_t CUIBUYSELL_TOODEAR = 0xFF949494;
constexpr uint32_t CUIBUYSELL_PRICE_TOODEAR = 0xFFFF0000;

extern int cuiBuySell_bOpen;
extern UiMenu* cuiBuySell_pMenu;
extern UiTextListBox* cuiBuySell_pStoreList;
extern UiTextBox* cuiBuySell_pValue;
extern UiElement* cuiBuySell_pDisplayBox;
extern UiButton* cuiBuySell_pBuyButton;
extern UiButton* cuiBuySell_pSellButton;
extern GameItem* cuiBuySell_pSellItem;
extern RpgTreasureProto* cuiBuySell_pBuyRecord;

// An item of the customer picked in the inventory pane for selling: 1 when
// it is chosen, 0 (and the negative cursor) when the store will not buy it.
int cuiBuySell_SelectSellItem(UiIcon* pIcon);
int cuiBuySell_SelectSellThing(GameItem* pItem);
void cuiBuySell_Shutdown();
