#pragma once
// Items: things that can be carried, held in a hand or worn.

#include <cstdint>

#include "Game/Gamelib/gameThing.h"

class GameActor;
class UiIcon;
struct RpgDisciplineEntry;
struct RpgTextDocument;

constexpr uint32_t ITEM_TYPE_WEAPON = 1;
constexpr uint32_t ITEM_TYPE_SHIELD = 3;
constexpr uint32_t ITEM_TYPE_PICKUP = 7;  // gone as soon as it is picked up
constexpr uint32_t ITEM_TYPE_BODYARMOR = 8;
constexpr uint32_t ITEM_TYPE_AMMO = 9;
constexpr uint32_t ITEM_TYPE_NOUSE = 9;  // never used (ammunition among them)
constexpr uint32_t ITEM_TYPE_UTILITY = 10;
constexpr uint32_t ITEM_TYPE_SCROLL = 11;
constexpr uint32_t ITEM_TYPE_CHARGED = 12;  // using it only spends charges
constexpr uint32_t ITEM_TYPE_DOCUMENT = 13;

constexpr uint32_t ITEM_FLAG_DESTROYEMPTY = 0x1;
// Identified: the rollover tells its numbers and effects, its price counts its
// effects, and it sells without the quarter an unknown item fetches.
constexpr uint32_t ITEM_FLAG_IDENTIFIED = 0x2;
constexpr uint32_t ITEM_FLAG_FIXEDPRICE1 = 0x4;
constexpr uint32_t ITEM_FLAG_FIXEDPRICE2 = 0x8;
constexpr uint32_t ITEM_FLAG_CASH = 0x80;  // the low byte at this or above
constexpr uint32_t ITEM_FLAG_UTILITYWEAPON = 0x800;
constexpr uint32_t ITEM_FLAG_TWOHANDED = 0x8000;
constexpr uint32_t ITEM_FLAG_UNUSABLE = 0x100000;
constexpr uint32_t ITEM_FLAG_EQUIPPED = 0x200000;

// Where a carried item is: a wear slot, a grid, or nowhere (0).
constexpr uint32_t ITEM_SLOT_HEAD = 1;
constexpr uint32_t ITEM_SLOT_NECK = 2;
constexpr uint32_t ITEM_SLOT_BODY = 4;
constexpr uint32_t ITEM_SLOT_RIGHTWEAPON = 8;
constexpr uint32_t ITEM_SLOT_LEFTWEAPON = 16;
constexpr uint32_t ITEM_SLOT_RIGHTARM = 32;
constexpr uint32_t ITEM_SLOT_LEFTARM = 64;
constexpr uint32_t ITEM_SLOT_RIGHTHAND = 128;
constexpr uint32_t ITEM_SLOT_LEFTHAND = 256;
constexpr uint32_t ITEM_SLOT_WEARMASK = 0x1ff;
constexpr uint32_t ITEM_SLOT_QUICKUSE = 512;    // 5 x 1
constexpr uint32_t ITEM_SLOT_INVENTORY = 1024;  // 10 x 4
constexpr uint32_t ITEM_SLOT_VAULT = 16384;     // 10 x 9

constexpr uint32_t ICON_FLAGID_RWEAPON = 8;
constexpr uint32_t ICON_FLAGID_BELT = 512;
constexpr uint32_t ICON_FLAGID_MAIN = 1024;
constexpr uint32_t ICON_FLAGID_NORELOAD = 16384;

constexpr int ITEM_MAXTAG = 44;

struct GameItemRestriction {
    uint32_t type = 0;
    // The template's number (its four bytes are a float): the stat asked
    // for, or with a minus the most it may be.
    float value = 0.0f;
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
    // Inventory rules (rpgInventory).
    int Use(int32_t charges, int bFromHost);
    int SpendCharges(int32_t cost);
    int ApplyEquipEffects();
    int ApplyUseEffects();
    int RemoveEquipEffects();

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
