#pragma once
// Items: things that can be carried, held in a hand or worn.

#include <cstdint>

#include "Game/Gamelib/gameThing.h"

class GameActor;
class UiIcon;
struct RpgDisciplineEntry;
struct RpgTextDocument;

constexpr uint32_t ITEM_TYPE_AMMO = 9;
constexpr uint32_t ITEM_TYPE_UTILITY = 10;
constexpr uint32_t ITEM_TYPE_SCROLL = 11;

constexpr uint32_t ITEM_FLAG_EFFECTPRICE = 0x2;
constexpr uint32_t ITEM_FLAG_FIXEDPRICE1 = 0x4;
constexpr uint32_t ITEM_FLAG_FIXEDPRICE2 = 0x8;
constexpr uint32_t ITEM_FLAG_UTILITYWEAPON = 0x800;
constexpr uint32_t ITEM_FLAG_NOTSAVED = 0x200000;

constexpr uint32_t ICON_FLAGID_RWEAPON = 8;
constexpr uint32_t ICON_FLAGID_BELT = 512;
constexpr uint32_t ICON_FLAGID_MAIN = 1024;
constexpr uint32_t ICON_FLAGID_NORELOAD = 16384;

constexpr int ITEM_MAXTAG = 44;

struct GameItemRestriction {
    uint32_t type = 0;
    uint32_t value = 0;
    GameItemRestriction* pNext = nullptr;
};

struct GameItemEffect {
    char name[32] = {};
    int32_t level = -1;
    uint32_t value = 0;  // the template's four bytes, kept unchanged
    uint32_t time = 0;
    uint32_t word = 0;
    GameItemEffect* pNext = nullptr;
};

class GameItem : public GameThing {
public:
    GameItem();
    void Delete() override;

    int ApplyModifier(const GameTemplateModifier* pModifier);
    uint32_t GetCost() const;
    void FreeEffectList();
    void FreeRestrictionList();
    // Unlinks the item from its owner's inventory or its holder's hand.
    int RemoveFromInventory(int bSound, int bFromHost);

    const char* pIdentifiedDesc = nullptr;
    const char* pSpecialDesc = nullptr;
    UiIcon* pIcon = nullptr;
    uint32_t itemFlags = 0;
    uint32_t itemType = 0;
    uint32_t itemId = 0;
    uint32_t itemTag = 0;
    uint32_t amount = 0;
    uint32_t baseCost = 0;
    uint32_t sellFlags = 0;
    uint32_t minPerception = 0;
    GameActor* pOwner = nullptr;
    GameActor* pHolder = nullptr;
    uint32_t curGrid = 0;
    RpgDisciplineEntry* pScrollDiscipline = nullptr;
    uint32_t scrollLevel = 0;
    GameItem* pNextInInventory = nullptr;
    GameItem* pPrevInInventory = nullptr;
    GameItemRestriction* pRestrictions = nullptr;
    GameItemEffect* pItemEffects = nullptr;
    RpgTextDocument* pText = nullptr;
};
