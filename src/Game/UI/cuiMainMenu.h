#pragma once
// The main menu with its version line. The single-player menu, the credits
// and the map have modules of their own (cuiSp, cuiCredits, cuiMap).

#include <cstdint>

class UiElement;
class UiMenu;

constexpr const char* CUIMAINMENU_VERSION = "1.1";
// Element ids of the main menu's buttons.
constexpr int32_t CUIMAINMENU_SINGLEPLAYER = 1;
constexpr int32_t CUIMAINMENU_MULTIPLAYER = 2;
constexpr int32_t CUIMAINMENU_OPTIONS = 3;
constexpr int32_t CUIMAINMENU_CREDITS = 4;
constexpr int32_t CUIMAINMENU_QUIT = 5;

void cuiMainMenu_Open();
void cuiMainMenu_Close();
void cuiMainMenu_Release();
void cuiMainMenu_OnButton(UiElement* pElement, int argument);
// Forgets everything of the screens (the game screens' shutdown).
void cuiMainMenu_Reset();

extern UiMenu* cuiMainMenu_pMenu;
extern uint32_t cuiMainMenu_bOpen;
