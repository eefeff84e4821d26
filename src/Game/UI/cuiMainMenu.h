#pragma once
// The front-end screens: the main menu with its version line, and the map of
// the running chronicle with a marker on every location the party knows (the
// single-player menu is cuiSp's, the credits cuiCredits').

#include <cstdint>

class UiElement;
class UiMenu;
class UiTextBox;
struct StdFont;

constexpr const char* CUIMAINMENU_VERSION = "1.1";
// Element ids of the main menu's buttons.
constexpr int32_t CUIMAINMENU_SINGLEPLAYER = 1;
constexpr int32_t CUIMAINMENU_MULTIPLAYER = 2;
constexpr int32_t CUIMAINMENU_OPTIONS = 3;
constexpr int32_t CUIMAINMENU_CREDITS = 4;
constexpr int32_t CUIMAINMENU_QUIT = 5;

// Location flags that choose a map marker's images.
constexpr uint32_t CUIMAP_LOCATION_KNOWN = 0x8;
constexpr uint32_t CUIMAP_LOCATION_HAVEN = 0x10;
constexpr uint32_t CUIMAP_LOCATION_ABYSS = 0x400000;

void cuiMainMenu_Open();
void cuiMainMenu_Close();
void cuiMainMenu_Release();
void cuiMainMenu_OnButton(UiElement* pElement, int argument);
// Forgets everything of the screens (the game screens' shutdown).
void cuiMainMenu_Reset();

void cuiMap_Open();
void cuiMap_Close();
void cuiMap_OnKey(UiMenu* pMenu);
void cuiMap_Update(UiMenu* pMenu);
void cuiMap_OnClose(UiElement* pElement, int argument);
void cuiMap_OnRollover(UiElement* pElement);

extern UiMenu* cuiMainMenu_pMenu;
extern uint32_t cuiMainMenu_bOpen;
extern UiMenu* cuiMap_pMenu;
extern UiTextBox* cuiMap_pLocations;
