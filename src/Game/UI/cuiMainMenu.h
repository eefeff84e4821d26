#pragma once
// The main menu, single-player menu, credits and map screens.

#include <cstdint>

void cuiMainMenu_Open();
void cuiMainMenu_Close();
// Forgets everything of the screens (the game screens' shutdown).
void cuiMainMenu_Reset();

extern uint32_t cuiMainMenu_bOpen;
// The start named on the command line was asked for.
extern uint32_t cuiMainMenu_bStartPosted;
