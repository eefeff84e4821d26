#pragma once
// The vault: a second grid of the player's items kept out of the carried
// ones, open beside the inventory pane.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class GameActor;
class UiMenu;

extern UiMenu* cuiVault_pMenu;
extern int cuiVault_bOpen;
void cuiVault_Close();
