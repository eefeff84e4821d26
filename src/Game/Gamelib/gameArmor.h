#pragma once
// Armor and shields: items an actor wears, shown as model parts.

#include "Game/Gamelib/gameItem.h"

class GameArmor : public GameItem {
public:
    GameArmor();
    int ApplyModifier(const GameTemplateModifier* pModifier);

    uint32_t word = 0;
    uint32_t armorType = 0;
    char armorModel[32] = {};
};
