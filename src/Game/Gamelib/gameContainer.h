#pragma once
// Containers: things that open (or break) and give out their contents.

#include "Game/Gamelib/gameThing.h"

constexpr uint32_t CONTAINER_FLAG_OPENED = 0x1;
constexpr uint32_t CONTAINER_FLAG_BREAKABLE = 0x2;

class GameContainer : public GameThing {
public:
    GameContainer();
    int ApplyModifier(const GameTemplateModifier* pModifier);

    float Damage(float amount);
    int Open(GameThing* pOpener);

    uint32_t containerFlags = 0;
    float containerHealth = 0.0f;
    GameTemplateRef pContentsTemplate;
    uint32_t treasureClass = 0;
};
