#pragma once
// The multiplayer selection: the online lobby, the local-network lobby, or
// back to the main menu.

#include <cstdint>

class UiElement;
class UiMenu;

// Button values of the selection's layout.
constexpr int32_t CUIMPSELECT_ONLINE = 1;
constexpr int32_t CUIMPSELECT_LAN = 2;
constexpr int32_t CUIMPSELECT_MAINMENU = 3;

void cuiMpSelect_Open();
void cuiMpSelect_Close();
void cuiMpSelect_Shutdown();
void cuiMpSelect_OnButton(UiElement* pElement, int argument);
void cuiMpSelect_OnKey(UiMenu* pMenu);

extern UiMenu* cuiMpSelect_pMenu;
