#pragma once
// Treasure: the table "game.ktt" of treasure classes, and the items they make.
//
// A class lists items, each a category of templates with a chance and up to
// three alterations that add randomly rolled effects. A pick draws from the
// shared generator (mathMisc) and gives a prototype: the item's description
// before it exists as a thing. Shops keep prototypes as their wares;
// containers, dead actors and scripts spawn them at once.

#include <cstddef>
#include <cstdint>

#include "Gameutil/gameutilTemplate.h"

class GameThing;
class GameItem;
class StdByteReader;
class StdByteWriter;
struct GameItemEffect;
class UiTextBox;

constexpr uint32_t MAX_TREASURECLASSES = 256;
constexpr uint32_t TREASURE_MAXCLASSITEMS = 16;
constexpr uint32_t TREASURE_SAVE_TAG = 14;
constexpr uint32_t TREASURE_PROTO_TAG = 16;
constexpr uint32_t TREASURE_NAMELEN = 32;

struct RpgProtoRestriction {
    uint32_t kind = 0;
    float value = 0.0f;  // the template's number, as an item's restriction has it
};

struct RpgProtoEffect {
    char name[TREASURE_NAMELEN] = {};
    int32_t level = -1;
    float value = 0.0f;
    int32_t time = 0;
    uint32_t reserved = 0;
};

struct RpgTreasureProto {
    uint32_t treasureId = 0;
    GameTemplateRef pTemplate;
    uint32_t thingType = 9;
    char descriptionId[TREASURE_NAMELEN] = {};
    char identifiedDesc[TREASURE_NAMELEN] = {};
    char specialDesc[TREASURE_NAMELEN] = {};
    const char* pName = nullptr;
    const char* pIdentifiedText = nullptr;
    const char* pSpecialText = nullptr;
    uint32_t amount = 0, itemFlags = 0, itemType = 0;
    uint32_t damage = 0, damageType = 0, reloadMs = 0;
    float accuracy = 0.0f;
    uint32_t maxAmmo = 0, weaponFlags = 0;
    uint32_t baseCost = 0, sellFlags = 0, iconSize = 0;
    char iconName[TREASURE_NAMELEN] = {};  // empty: no icon
    // Both lists in the order an item made from the template has them.
    RpgProtoRestriction aRestrictions[16] = {};
    uint32_t numRestrictions = 0;
    RpgProtoEffect aEffects[16] = {};
    uint32_t numEffects = 0;

    // The item thing, not placed in a world, or null.
    GameItem* Spawn() const;
    void FreeContents();
    uint32_t GetPrice() const;
    void Save(StdByteWriter& w) const;
    // 0 when the record is cut short, has a wrong tag or too many entries;
    // -1 when it is whole but names a template that is not loaded.
    int Load(StdByteReader& r);
    const RpgProtoEffect* FindEffect(const char* pName) const;
    int AddEffect(const RpgProtoEffect& e);  // at the head; 0 when full
    // The shown name (the identified text when there is one) and the
    // rollover lines of the ware (rpgRollover).
    const char* GetName() const;
    void FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const;
};

int rpgTreasure_Startup();
void rpgTreasure_Shutdown();
extern uint32_t rpgTreasure_bStartup;
extern uint32_t rpgTreasure_nextId;

// Reads a table from memory (what Startup does with "game.ktt"); replaces
// the loaded one. The number of classes that got items.
int rpgTreasure_LoadText(const char* pText, size_t size);
int rpgTreasure_IsLoaded();
uint32_t rpgTreasure_ClassItemCount(uint32_t treasureClass);

RpgTreasureProto* rpgTreasure_PickProto(uint32_t treasureClass, int bAlwaysFirst, int bUseSeed, uint32_t seed);
RpgTreasureProto* rpgTreasure_BuildProto(GameTemplate* pTemplate);
// A new item thing of the class, or null.
GameThing* rpgTreasure_CreateTreasure(uint32_t treasureClass, int bFirst, int bUseSeed, uint32_t seed);
uint32_t rpgTreasure_GetEffectPrice(const GameItemEffect* pEffect, uint32_t amount);
uint32_t rpgTreasure_GetProtoEffectPrice(const RpgProtoEffect* pEffect, uint32_t amount);

// Saved-game section: the tag and the next treasure id.
void rpgTreasure_Save(StdByteWriter& w);
int rpgTreasure_Restore(StdByteReader& r);
