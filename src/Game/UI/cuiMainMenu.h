#pragma once
// The main menu, single-player menu, credits and map screens.

#include <cstdint>

void cuiMainMenu_Open();
void cuiMainMenu_Close();

extern uint32_t cuiMainMenu_bOpen;
