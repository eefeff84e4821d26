#pragma once
// The single-player menu: a new game (asking first when an autosave would be
// overwritten), the load pane, and back to the main menu.

class UiElement;
class UiMenu;

void cuiSp_Open();
void cuiSp_Close();
void cuiSp_Release();
void cuiSp_OnNew(UiElement* pElement, int argument);
void cuiSp_OnLoad(UiElement* pElement, int argument);
void cuiSp_OnMainMenu(UiElement* pElement, int argument);
void cuiSp_OnKey(UiMenu* pMenu);

extern UiMenu* cuiSp_pMenu;
