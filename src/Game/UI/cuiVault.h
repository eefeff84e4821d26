#pragma once
// The vault: a second grid of the player's items kept out of the carried
// ones, open beside the inventory pane.

#include <cstdint>

class GameActor;
class UiMenu;

extern UiMenu* cuiVault_pMenu;
extern int cuiVault_bOpen;
void cuiVault_Open(uint32_t playerGuid, int bFromNetwork, int bSkin);
void cuiVault_Close();
void cuiVault_Refresh(GameActor* pActor);
