#pragma once
// The map of the running chronicle: the current location's map layout with a
// marker on every location the party knows, its name under the mouse; game
// time stands while it is open.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiElement;
class UiMenu;
class UiTextBox;

// Location flags that choose a map marker's images.
constexpr uint32_t CUIMAP_LOCATION_KNOWN = 0x8;
constexpr uint32_t CUIMAP_LOCATION_HAVEN = 0x10;
constexpr uint32_t CUIMAP_LOCATION_ABYSS = 0x400000;

void cuiMap_Close();
void cuiMap_OnKey(UiMenu* pMenu);
void cuiMap_Update(UiMenu* pMenu);
void cuiMap_OnClose(UiElement* pElement, int argument);
void cuiMap_OnRollover(UiElement* pElement);

extern UiMenu* cuiMap_pMenu;
extern UiTextBox* cuiMap_pLocations;
