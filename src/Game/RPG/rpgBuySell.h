#pragma once
// Shops: a keeper's wares from a shop list file (fixed templates and random
// treasure classes, each with a stock count), prices that follow the shop's
// factors and the customer's MANIPULATION, and buying and selling in which
// the item and the money move together or not at all.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Game/RPG/rpgTreasure.h"

class GameActor;
class GameItem;
class GameThing;
struct CodexScript;
class StdByteReader;
class StdByteWriter;

constexpr uint32_t BUYSELL_SAVE_TAG = 15;

constexpr uint32_t BUYSELL_FLAG_NOTIFY = 0x4;  // the script is asked and told
constexpr uint32_t BUYSELL_UNLIMITED = 0xFFFFFFFFu;

struct RpgBuySellItem {
    int32_t countLeft = 0;
    uint32_t refillCount = 0;
    RpgTreasureProto* pRecord = nullptr;  // owned; null when sold out
    uint32_t kind = 0;                    // 1 a template, 2 a treasure class
    GameTemplateRef pTemplate;
    uint32_t treasureClass = 0;
};

struct RpgBuySellPlace {
    uint32_t keeperGUID = 0;
    char listFile[32] = {};
    char titleKey[32] = {};
    const char* pTitle = nullptr;
    uint32_t flags = 0;
    float buyFactor = 1.0f, sellFactor = 1.0f;
    uint32_t sellMask = 0;
    uint32_t seed = 0;
    GameActor* pCustomer = nullptr;
    CodexScript* pScript = nullptr;
    std::vector<RpgBuySellItem> items;

    ~RpgBuySellPlace();
    RpgBuySellItem* FindEntry(uint32_t recordId);
    uint32_t GetBuyPrice(const RpgTreasureProto* pRecord) const;
    uint32_t GetSellPrice(const GameItem* pItem) const;
    int Buy(uint32_t recordId);
    int DoBuy(uint32_t recordId, uint32_t guid);
    int Sell(uint32_t itemGUID);
    int DoSell(GameItem* pItem);
    void End(int result);
};

int rpgBuySell_Startup();
void rpgBuySell_Shutdown();
void rpgBuySell_Reset();
extern uint32_t rpgBuySell_bStartup;
extern RpgBuySellPlace* rpgBuySell_pActive;

// Reads the list file from the stores and adds or updates the keeper's shop.
int rpgBuySell_Add(const char* pListFile, GameThing* pKeeper, const char* pTitleKey, uint32_t flags, float buyFactor,
                   float sellFactor, uint32_t sellMask, int bFromHost, uint32_t seed);
// The same with the list's text at hand.
int rpgBuySell_AddFromText(const char* pListFile, const char* pText, size_t size, GameThing* pKeeper,
                           const char* pTitleKey, uint32_t flags, float buyFactor, float sellFactor, uint32_t sellMask,
                           int bFromHost, uint32_t seed);
void rpgBuySell_Refill(RpgBuySellPlace* pPlace);
void rpgBuySell_RefillAll();
RpgBuySellPlace* rpgBuySell_FindByKeeper(const GameThing* pKeeper);
int rpgBuySell_Execute(GameThing* pKeeper, uint32_t flags, uint32_t customerGUID, CodexScript* pScript, int bFromHost);
void rpgBuySell_EndActive();
// The shop open on this machine takes the controlled actor as its customer
// and its pane is filled again (its prices follow the customer's
// MANIPULATION); nothing when no shop is open here.
void rpgBuySell_SetCustomer();
int rpgBuySell_Count();
// Saved-game section: every shop in list order, with its wares. Loading
// replaces the list; 0 when the section is cut short or out of bounds.
void rpgBuySell_Save(StdByteWriter& w);
int rpgBuySell_Load(StdByteReader& r);
// Reads the section as rpgBuySell_Load does, keeping none of it: the shops
// there are stay as they are.
int rpgBuySell_Check(StdByteReader& r);
RpgBuySellPlace* rpgBuySell_At(int index);
