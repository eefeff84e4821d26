#pragma once
// The quest pane (the journal): the open quests in their slot order, each
// followed by its listed items, eight lines at most, each with the quest's
// or the item's picture once it shows one. The quest rules refill it
// whenever a quest or an item changes.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiElement;
class UiMenu;
class UiTextBox;

constexpr int MAX_QUEST_ITEMS = 8;

enum : uint32_t {
    CUIQUEST_LINE_NONE = 0,
    CUIQUEST_LINE_QUEST = 1,
    CUIQUEST_LINE_ITEM = 2,
};

struct CuiQuestLine {
    UiTextBox* pText = nullptr;
    UiElement* pIcon = nullptr;
    uintptr_t textData = 0;
    uint32_t textKind = CUIQUEST_LINE_NONE;
    uintptr_t iconData = 0;
    uint32_t iconKind = CUIQUEST_LINE_NONE;
};

extern UiMenu* cuiQuest_pMenu;
extern CuiQuestLine cuiQuest_aLines[MAX_QUEST_ITEMS];

// Loads "ui\questPane.kui" in the skin given; 0 when it cannot be had.
int cuiQuest_Startup(int bSkin);
void cuiQuest_Shutdown();
void cuiQuest_Open();
void cuiQuest_Close();
